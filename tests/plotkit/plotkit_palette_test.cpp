// Palette tables, the shadow palette, the colour registers and their
// 6-bit quantisation.
#include <functional>
#include <string>
#include <vector>

#include "pk_state.h"
#include "plotkit_fixture.h"

namespace {

// One palette index with the red, green and blue bytes the shadow must hold for it once the
// palette is loaded.
struct Entry {
  int index, r, g, b;
};

// A named palette loader and the entries it must produce; only the listed indices are checked, in
// any order.
struct PaletteCase {
  const char* name;
  std::function<void(unsigned char*)> load;  // fills the caller's table where the palette takes one
  std::vector<Entry> entries;
};

// Lets gtest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const PaletteCase& c, std::ostream* os) { *os << c.name; }

// Spectrum and SpectrumReversed mirror each other: index i of one matches index 256 - i of the
// other, e.g. 1 and 255 both give (252, 0, 0), and 193 and 63 both give (0, 248, 252).
const PaletteCase kPalettes[] = {
    {"Default", [](unsigned char*) { default_palette(); },
     {{0, 0, 0, 0}, {6, 170, 85, 0}, {15, 255, 255, 255}, {16, 0, 0, 0}, {17, 10, 10, 10}, {18, 21, 21, 21},
      {39, 244, 244, 244}, {40, 0, 0, 0}, {41, 0, 0, 52}, {46, 0, 52, 0}, {76, 52, 0, 0}, {255, 244, 244, 244}}},
    {"Grey", [](unsigned char*) { grey(); }, {{0, 0, 0, 0}, {77, 77, 77, 77}, {255, 255, 255, 255}}},
    {"Spectrum", [](unsigned char*) { spectrum(); },
     {{0, 0, 0, 0}, {1, 252, 0, 0}, {64, 252, 252, 0}, {65, 252, 252, 0}, {128, 0, 252, 0}, {129, 0, 252, 0},
      {192, 0, 252, 252}, {193, 0, 248, 252}, {255, 0, 0, 252}}},
    {"SpectrumReversed", [](unsigned char*) { spectrum_rev(); },
     {{0, 0, 0, 0}, {255, 252, 0, 0}, {192, 252, 252, 0}, {191, 252, 252, 0}, {128, 0, 252, 0},
      {64, 0, 252, 252}, {63, 0, 248, 252}, {1, 0, 0, 252}}},
    {"Custom1", [](unsigned char* t) { custom_palette1(t); },
     {{0, 0, 0, 0}, {1, 251, 4, 0}, {63, 3, 252, 0}, {64, 0, 255, 0}, {127, 0, 3, 252}, {128, 0, 0, 255},
      {191, 0, 252, 3}, {192, 0, 255, 0}, {254, 248, 7, 0}, {255, 255, 255, 255}}},
    {"Custom2", [](unsigned char* t) { custom_palette2(t); },
     {{0, 0, 0, 0}, {1, 253, 2, 0}, {127, 1, 254, 0}, {128, 0, 255, 0}, {254, 0, 3, 252}, {255, 255, 255, 255}}},
    {"Custom3", [](unsigned char* t) { custom_palette3(t); },
     {{0, 0, 0, 0}, {1, 255, 5, 0}, {50, 255, 250, 0}, {51, 255, 255, 0}, {101, 5, 255, 0}, {102, 0, 255, 0},
      {152, 0, 255, 250}, {153, 0, 255, 255}, {203, 0, 5, 255}, {204, 0, 0, 255}, {254, 250, 0, 255},
      {255, 255, 255, 255}}},
};

class Palettes : public PlotkitTest, public ::testing::WithParamInterface<PaletteCase> {};

// Mode 102432 keeps all eight bits in the shadow and the registers.
TEST_P(Palettes, BuildsTheTableEntries) {
  // The mode is set before loading so that the palette lands in this mode's shadow and registers.
  init_graphics(102432, "CRT");
  // 0xEE marks the table as untouched. The three custom loaders write entry 0 as black, so a
  // changed table[0] shows the loader filled the caller's table.
  std::vector<unsigned char> table(768, 0xEE);
  GetParam().load(table.data());
  const auto& shadow = Pk().shadow;
  for (const Entry& e : GetParam().entries) {
    SCOPED_TRACE("entry " + std::to_string(e.index));
    // The shadow holds three bytes per index in red, green, blue order, so index 6 starts at byte
    // 18.
    EXPECT_EQ(shadow[size_t(e.index) * 3], e.r);
    EXPECT_EQ(shadow[size_t(e.index) * 3 + 1], e.g);
    EXPECT_EQ(shadow[size_t(e.index) * 3 + 2], e.b);
    // Only green is compared in the registers; in this mode they hold the full byte, equal to the
    // shadow's.
    EXPECT_EQ(VDev().dac[size_t(e.index) * 3 + 1], e.g);
    if (table[0] != 0xEE) {
      EXPECT_EQ(table[size_t(e.index) * 3 + 2], e.b);  // the caller's table too
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, Palettes, ::testing::ValuesIn(kPalettes),
                         [](const auto& info) { return std::string(info.param.name); });

struct QuantCase {
  int value, shadow, reg;
};

class Quantisation : public PlotkitTest, public ::testing::WithParamInterface<QuantCase> {};

// Mode 261 keeps six bits: the register gets value >> 2 and the shadow gets value & 0xFC. For
// example, 170 gives register 42 and shadow 168, while 3 drops to 0 in both.
TEST_P(Quantisation, VgaRegistersKeepSixBitsAndTheShadowFollows) {
  init_graphics(261, "CRT");
  std::vector<unsigned char> table(768, uint8_t(GetParam().value));
  set_palette(table.data());
  for (int i : {0, 100, 255}) {
    EXPECT_EQ(Pk().shadow[size_t(i) * 3 + 2], GetParam().shadow);
    EXPECT_EQ(VDev().dac[size_t(i) * 3 + 2], GetParam().reg);
  }
}

INSTANTIATE_TEST_SUITE_P(Values, Quantisation,
                         ::testing::Values(QuantCase{0, 0, 0}, QuantCase{3, 0, 0}, QuantCase{4, 4, 1},
                                           QuantCase{170, 168, 42}, QuantCase{255, 252, 63}));

// In mode 18 only the first 16 registers change: register 15's red is 255 >> 2 = 63, and every
// byte from index 16 on, in both registers and shadow, keeps its earlier value.
TEST_F(PlotkitTest, SixteenColourModeLoadsOnlyItsSixteenRegisters) {
  init_graphics(18, "CRT");
  const auto dac_before = VDev().dac;
  const auto shadow_before = Pk().shadow;
  std::vector<unsigned char> white(768, 255);
  set_palette(white.data());
  EXPECT_EQ(VDev().dac[15 * 3], 63);
  for (size_t i = 16 * 3; i < 768; ++i) {
    EXPECT_EQ(VDev().dac[i], dac_before[i]) << i;
    EXPECT_EQ(Pk().shadow[i], shadow_before[i]) << i;
  }
}

// Neither a direct colour mode nor an array page writes the registers, yet the shadow is still cut
// to six bits: byte 767 is uint8_t(5369) = 249, stored as 248.
TEST_F(PlotkitTest, DirectColourModeAndPageTouchOnlyTheShadow) {
  std::vector<unsigned char> table(768);
  for (size_t i = 0; i < 768; ++i) table[i] = uint8_t(i * 7);
  init_graphics(274, "CRT");
  const auto dac_before = VDev().dac;
  set_palette(table.data());
  EXPECT_EQ(VDev().dac, dac_before);
  EXPECT_EQ(Pk().shadow[767], uint8_t(767 * 7) & 0xFC);
  close_graphics();
  ArrayPage page(8, 8, 24);
  set_palette(table.data());
  EXPECT_EQ(Pk().shadow[300], uint8_t(300 * 7) & 0xFC);
  EXPECT_EQ(VDev().dac, dac_before);
}

// With the GraphicsStation profile and 8514 support, mode 8514 writes 201 >> 2 = 50 to the last
// register and keeps 201 in the shadow, while mode 640 writes 201 unchanged.
TEST_F(PlotkitTest, Ibm8514AndGraphicsStationLoadAllRegisters) {
  std::vector<unsigned char> table(768, 201);
  VideoAdapterProfile p = ProfileWith(AdapterFamily::GraphicsStation);
  p.has_8514 = true;
  SetVideoAdapterProfile(p);
  init_graphics(8514, "CRT");
  set_palette(table.data());
  EXPECT_EQ(VDev().dac[767], 201 >> 2);
  EXPECT_EQ(Pk().shadow[767], 201);
  init_graphics(640, "CRT");
  set_palette(table.data());
  EXPECT_EQ(VDev().dac[767], 201);
}

}  // namespace
