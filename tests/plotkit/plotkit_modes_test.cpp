// Opening screen modes: the mode table under each adapter, the fallbacks,
// kept framebuffers and the colour registers a mode starts with.
#include <string>

#include "plotkit_fixture.h"

namespace {

// Each value names one adapter setup that ProfileFor turns into a profile; TsengAndSpeedStar is
// the only one that carries two BIOS signatures at once.
enum class Board { Default, NoVesa, Tseng, Ati, AtiNoQuery, Paradise, SpeedStar, GraphicsStation, Ibm8514, TsengAndSpeedStar };

// Starts from the default profile on every call and changes only what the board needs: NoVesa
// clears the VESA flag, Ibm8514 sets the 8514 flag, and the other boards add their family's
// signature.
VideoAdapterProfile ProfileFor(Board b) {
  VideoAdapterProfile p = DefaultVideoAdapterProfile();
  switch (b) {
    case Board::Default: break;
    case Board::NoVesa: p.vesa = false; break;
    case Board::Tseng: AddAdapterSignature(p, AdapterFamily::Tseng); break;
    case Board::Ati: AddAdapterSignature(p, AdapterFamily::Ati); break;
    // The ATI signature is present but the mode query is off, so asking for mode 99 ends in text
    // mode 3 at 80 × 25 (case Ati99QueryUnanswered).
    case Board::AtiNoQuery:
      AddAdapterSignature(p, AdapterFamily::Ati);
      p.ati_mode_query = false;
      break;
    case Board::Paradise: AddAdapterSignature(p, AdapterFamily::Paradise); break;
    case Board::SpeedStar: AddAdapterSignature(p, AdapterFamily::SpeedStar); break;
    case Board::GraphicsStation: AddAdapterSignature(p, AdapterFamily::GraphicsStation); break;
    case Board::Ibm8514: p.has_8514 = true; break;
    // With both signatures present, the Tseng table decides: mode 96 exists only on the SpeedStar,
    // so asking for it falls back to 18 (case SpeedStarModeOnTsengAndSpeedStar).
    case Board::TsengAndSpeedStar:
      AddAdapterSignature(p, AdapterFamily::Tseng);
      AddAdapterSignature(p, AdapterFamily::SpeedStar);
      break;
  }
  return p;
}

struct ModeCase {
  const char* name;
  Board board;
  // What init_graphics is given. It differs from mode when the call falls back: to 18 for a mode
  // the board lacks, to 3 when the mode ends in text, or from 1000 to 1024 on the Graphics
  // Station.
  int asked;
  int mode;  // mode set
  int width, height, colours;
  VideoPixelFormat format;
};

// Short aliases keep each table row on one line.
constexpr VideoPixelFormat I8 = VideoPixelFormat::Index8;
constexpr VideoPixelFormat R15 = VideoPixelFormat::Rgb15;
constexpr VideoPixelFormat R32 = VideoPixelFormat::Rgb32;

// Text mode is given as width 80, height 25, colours 1.
const ModeCase kModeCases[] = {
    {"Ega16", Board::Default, 16, 16, 640, 350, 16, I8},
    {"Vga18", Board::Default, 18, 18, 640, 480, 16, I8},
    {"Vga19", Board::Default, 19, 19, 320, 200, 256, I8},
    {"ModeX20", Board::Default, 20, 20, 320, 240, 256, I8},
    {"Tseng41", Board::Tseng, 41, 41, 800, 600, 16, I8},
    {"Tseng46", Board::Tseng, 46, 46, 640, 480, 256, I8},
    {"Tseng48", Board::Tseng, 48, 48, 800, 600, 256, I8},
    {"Tseng55", Board::Tseng, 55, 55, 1024, 768, 16, I8},
    {"Tseng56", Board::Tseng, 56, 56, 1024, 768, 256, I8},
    {"Mode56OnPlainVga", Board::Default, 56, 18, 640, 480, 16, I8},
    {"Ati84", Board::Ati, 84, 84, 800, 600, 16, I8},
    {"Ati85", Board::Ati, 85, 85, 1024, 768, 16, I8},
    {"Ati98", Board::Ati, 98, 98, 640, 480, 256, I8},
    {"Ati99", Board::Ati, 99, 99, 800, 600, 256, I8},
    {"Ati101", Board::Ati, 101, 101, 1024, 768, 16, I8},
    {"Ati99QueryUnanswered", Board::AtiNoQuery, 99, 3, 80, 25, 1, I8},
    {"Ati99OnTseng", Board::Tseng, 99, 18, 640, 480, 16, I8},
    {"Paradise88", Board::Paradise, 88, 88, 800, 600, 16, I8},
    {"Paradise93", Board::Paradise, 93, 93, 1024, 768, 16, I8},
    {"Paradise95", Board::Paradise, 95, 95, 640, 480, 256, I8},
    {"SpeedStarOnly92OnParadise", Board::Paradise, 92, 18, 640, 480, 16, I8},
    {"SpeedStar92", Board::SpeedStar, 92, 92, 800, 600, 256, I8},
    {"SpeedStar95", Board::SpeedStar, 95, 95, 640, 480, 256, I8},
    {"SpeedStar96", Board::SpeedStar, 96, 96, 1024, 768, 256, I8},
    {"SpeedStar102", Board::SpeedStar, 102, 102, 640, 400, 256, I8},
    {"SpeedStar103", Board::SpeedStar, 103, 103, 1024, 768, 4, I8},
    {"SpeedStarModeOnTsengAndSpeedStar", Board::TsengAndSpeedStar, 96, 18, 640, 480, 16, I8},
    {"Vesa257", Board::Default, 257, 257, 640, 480, 256, I8},
    {"Vesa258", Board::Default, 258, 258, 800, 600, 16, I8},
    {"Vesa259", Board::Default, 259, 259, 800, 600, 256, I8},
    {"Vesa260", Board::Default, 260, 260, 1024, 768, 16, I8},
    {"Vesa261", Board::Default, 261, 261, 1024, 768, 256, I8},
    {"Vesa262", Board::Default, 262, 262, 1280, 1024, 16, I8},
    {"Vesa263EndsInText", Board::Default, 263, 3, 80, 25, 1, I8},
    {"Vesa263WithoutVesa", Board::NoVesa, 263, 18, 640, 480, 16, I8},
    {"Vesa261WithoutVesa", Board::NoVesa, 261, 18, 640, 480, 16, I8},
    {"Vesa272", Board::Default, 272, 272, 640, 480, 32768, R15},
    {"Vesa274", Board::Default, 274, 274, 640, 480, 16777216, R32},
    {"Vesa275", Board::Default, 275, 275, 800, 600, 32768, R15},
    {"Station384", Board::GraphicsStation, 384, 384, 512, 384, 16777216, R32},
    {"Station512", Board::GraphicsStation, 512, 512, 512, 480, 16777216, R32},
    {"Station640", Board::GraphicsStation, 640, 640, 640, 480, 256, I8},
    {"Station800", Board::GraphicsStation, 800, 800, 800, 600, 256, I8},
    {"Station1000Is1024", Board::GraphicsStation, 1000, 1024, 1024, 768, 256, I8},
    {"Station1024", Board::GraphicsStation, 1024, 1024, 1024, 768, 256, I8},
    {"Station6402", Board::GraphicsStation, 6402, 6402, 640, 480, 32768, R15},
    {"Mode1024OnPlainVga", Board::Default, 1024, 18, 640, 480, 16, I8},
    {"Ibm8514", Board::Ibm8514, 8514, 8514, 1024, 768, 256, I8},
    {"Ibm8514Absent", Board::Default, 8514, 18, 640, 480, 16, I8},
    {"HostPort102432", Board::Default, 102432, 102432, 1024, 768, 16777216, R32},
    // Under the default profile (VGA with VESA) every board mode falls back.
    {"Mode41OnPlainVga", Board::Default, 41, 18, 640, 480, 16, I8},
    {"Mode46OnPlainVga", Board::Default, 46, 18, 640, 480, 16, I8},
    {"Mode48OnPlainVga", Board::Default, 48, 18, 640, 480, 16, I8},
    {"Mode55OnPlainVga", Board::Default, 55, 18, 640, 480, 16, I8},
    {"Mode84OnPlainVga", Board::Default, 84, 18, 640, 480, 16, I8},
    {"Mode85OnPlainVga", Board::Default, 85, 18, 640, 480, 16, I8},
    {"Mode88OnPlainVga", Board::Default, 88, 18, 640, 480, 16, I8},
    {"Mode92OnPlainVga", Board::Default, 92, 18, 640, 480, 16, I8},
    {"Mode93OnPlainVga", Board::Default, 93, 18, 640, 480, 16, I8},
    {"Mode95OnPlainVga", Board::Default, 95, 18, 640, 480, 16, I8},
    {"Mode96OnPlainVga", Board::Default, 96, 18, 640, 480, 16, I8},
    {"Mode98OnPlainVga", Board::Default, 98, 18, 640, 480, 16, I8},
    {"Mode99OnPlainVga", Board::Default, 99, 18, 640, 480, 16, I8},
    {"Mode101OnPlainVga", Board::Default, 101, 18, 640, 480, 16, I8},
    {"Mode102OnPlainVga", Board::Default, 102, 18, 640, 480, 16, I8},
    {"Mode103OnPlainVga", Board::Default, 103, 18, 640, 480, 16, I8},
    {"Mode384OnPlainVga", Board::Default, 384, 18, 640, 480, 16, I8},
    {"Mode512OnPlainVga", Board::Default, 512, 18, 640, 480, 16, I8},
    {"Mode640OnPlainVga", Board::Default, 640, 18, 640, 480, 16, I8},
    {"Mode800OnPlainVga", Board::Default, 800, 18, 640, 480, 16, I8},
    {"Mode1000OnPlainVga", Board::Default, 1000, 18, 640, 480, 16, I8},
    {"Mode6402OnPlainVga", Board::Default, 6402, 18, 640, 480, 16, I8},
};

// Names a failing case by its name in gtest messages instead of dumping the struct's bytes.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class ModeTable : public PlotkitTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeTable, SetsModeSizeColoursAndPixelFormat) {
  const ModeCase& c = GetParam();
  // The profile must be set before init_graphics, because the call chooses and falls back by the
  // adapter it finds.
  SetVideoAdapterProfile(ProfileFor(c.board));
  EXPECT_EQ(init_graphics(c.asked, "CRT"), c.mode);
  EXPECT_EQ(pk_mode, c.mode);
  // Limits are one less than the size: 640 gives 639, 16777216 colours give 16777215, and text
  // mode's 1 colour gives 0.
  EXPECT_EQ(pk_max_x, c.width - 1);
  EXPECT_EQ(pk_max_y, c.height - 1);
  EXPECT_EQ(pk_max_color, c.colours - 1);
  EXPECT_EQ(pk_fp, nullptr);
  const VideoDevice& d = VDev();
  // Text mode has no graphics size to compare, so only the flag is checked.
  if (c.mode == 3) {
    EXPECT_TRUE(d.text_mode);
    return;
  }
  EXPECT_FALSE(d.text_mode);
  EXPECT_EQ(d.mode, c.mode);
  EXPECT_EQ(d.width, c.width);
  EXPECT_EQ(d.height, c.height);
  EXPECT_EQ(d.format, c.format);
  // The buffer holds exactly width × height pixels at the format's byte width; for example,
  // Vesa272 expects 640 × 480 × VideoBytesPerPixel(Rgb15).
  EXPECT_EQ(d.framebuffer.size(), size_t(c.width) * size_t(c.height) * size_t(VideoBytesPerPixel(c.format)));
  // Default viewport: the whole device.
  EXPECT_EQ(pk_vp_pixels[0], 0);
  EXPECT_EQ(pk_vp_pixels[2], 0);
  // The expected top is 100 units of (height − 1) / 100 pixels each. It is computed in the same
  // double order and then truncated, so a 480-row mode expects whatever 479 / 100.0 × 100
  // truncates to.
  EXPECT_EQ(pk_vp_pixels[3], int((c.height - 1) / 100.0 * 100));
}

// Each instance is named after its case, so case names must stay unique and contain only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Modes, ModeTable, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Mode 7 is in no table, so the call prints it as 0x7 and 7d and opens 640 × 480 at 16 colours,
// which gives limits 639, 479 and 15.
TEST_F(PlotkitTest, UnsupportedModePrintsItInHexAndDecimalAndFallsBackTo18) {
  // Capture has to begin before the call; GetCapturedStdout ends it and returns the text.
  testing::internal::CaptureStdout();
  const int mode = init_graphics(7, "CRT");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unsupported graphics mode 0x7 7d\n");
  EXPECT_EQ(mode, 18);
  EXPECT_EQ(pk_max_x, 639);
  EXPECT_EQ(pk_max_y, 479);
  EXPECT_EQ(pk_max_color, 15);
}

// The precedence shown here is: Graphics Station (1) beats Paradise (3), Paradise beats Tseng (4),
// and Tseng beats SpeedStar. With no signature the result is −1.
TEST_F(PlotkitTest, DetectAdapterFindsSignaturesAnywhereInOrder) {
  EXPECT_EQ(detect_adapter(), -1);
  VideoAdapterProfile p = DefaultVideoAdapterProfile();
  // The 9-byte text at 471 ends on the image's last byte.
  PutVideoBiosText(p, 480 - 9, "Tseng Lab");  // the last place a signature fits
  SetVideoAdapterProfile(p);
  EXPECT_EQ(detect_adapter(), 4);
  PutVideoBiosText(p, 0, "SpeedStar");
  SetVideoAdapterProfile(p);
  EXPECT_EQ(detect_adapter(), 4);  // Tseng is looked for first
  PutVideoBiosText(p, 200, "PARADISE");
  SetVideoAdapterProfile(p);
  EXPECT_EQ(detect_adapter(), 3);
  PutVideoBiosText(p, 300, "Hercules");
  SetVideoAdapterProfile(p);
  // Only the text "Graphics Station" counts; "Hercules" leaves the Paradise result standing.
  EXPECT_EQ(detect_adapter(), 3);  // Hercules alone is no Graphics Station
  PutVideoBiosText(p, 320, "Graphics Station");
  SetVideoAdapterProfile(p);
  EXPECT_EQ(detect_adapter(), 1);
  // A fresh profile drops every signature placed above.
  p = DefaultVideoAdapterProfile();
  // From 475 only five bytes fit, so the text is cut and nothing matches.
  PutVideoBiosText(p, 475, "Tseng Lab");  // cut by the image's end
  SetVideoAdapterProfile(p);
  EXPECT_EQ(detect_adapter(), -1);
}

// The display programs try their lists of modes in order and keep the
// first result of 20 or more.
int FirstHighResolutionMode(std::initializer_list<int> list) {
  // An empty list returns 0. If no entry reaches 20, the list returns the result of its last
  // entry.
  int got = 0;
  for (int m : list) {
    got = init_graphics(m, "CRT");
    if (got >= 20) break;
  }
  return got;
}

TEST_F(PlotkitTest, ProbeListsOfTheDisplayProgramsLandOnVesa261) {
  // On the default board, 263 ends in text mode 3 and then 261 opens. In the second list, 56 and
  // 1024 both fall back to 18 before 261 opens.
  EXPECT_EQ(FirstHighResolutionMode({263, 261, 56, 1024, 8514, 259, 48, 800, 99, 46, 257, 640, 98, 95, 20}), 261);
  EXPECT_EQ(FirstHighResolutionMode({56, 1024, 261, 8514, 48, 800, 99, 259, 46, 640, 98, 257, 18}), 261);
  SetVideoAdapterProfile(ProfileFor(Board::Tseng));
  // With the Tseng signature, 56 is a real mode and the first list entry wins.
  EXPECT_EQ(FirstHighResolutionMode({56, 1024, 261, 8514, 48, 800, 99, 259, 46, 640, 98, 257, 18}), 56);
  // The Tseng profile keeps VESA on, so 263 still ends in text.
  EXPECT_EQ(init_graphics(263, "CRT"), 3);
}

TEST_F(PlotkitTest, NegativeModeShowsTheKeptFramebufferAgain) {
  init_graphics(18, "CRT");
  // The colour index written here is what ScreenAt reads back.
  pk_color = 9;
  plot_pixel(5, 6);
  close_graphics();
  EXPECT_TRUE(VDev().text_mode);
  EXPECT_EQ(ScreenAt(5, 6), 9);  // text mode keeps the pixels
  // The call returns the positive mode, and the framebuffer kept since closing is shown unchanged.
  EXPECT_EQ(init_graphics(-18, "CRT"), 18);
  EXPECT_EQ(ScreenAt(5, 6), 9);
  init_graphics(18, "CRT");
  EXPECT_EQ(ScreenAt(5, 6), 0);  // a plain opening clears
}

TEST_F(PlotkitTest, KeptFramebufferNeedsTheSameSizeAndModes20And8514AlwaysClear) {
  init_graphics(19, "CRT");
  pk_color = 7;
  plot_pixel(1, 1);
  // Mode 19 is 320 × 200 and mode 257 is 640 × 480, so the kept pixels cannot be reused and are
  // cleared.
  init_graphics(-257, "CRT");  // another size
  EXPECT_EQ(ScreenAt(1, 1), 0);
  init_graphics(20, "CRT");
  plot_pixel(1, 1);
  // Mode 20 keeps its own size, yet a negative opening still clears it.
  init_graphics(-20, "CRT");
  EXPECT_EQ(ScreenAt(1, 1), 0);
  // Without this profile, 8514 would fall back to 18 and the clear below would test a different
  // mode.
  SetVideoAdapterProfile(ProfileFor(Board::Ibm8514));
  init_graphics(261, "CRT");
  pk_color = 7;
  plot_pixel(1, 1);
  EXPECT_EQ(ScreenAt(1, 1), 7);
  // Mode 261 and mode 8514 are both 1024 × 768, yet the pixel is still cleared.
  init_graphics(-8514, "CRT");
  EXPECT_EQ(ScreenAt(1, 1), 0);
}

TEST_F(PlotkitTest, ArrayDeviceKeepsSizeAndColourCount) {
  init_graphics(261, "CRT");
  close_graphics();
  // ARRAY returns 0 and keeps the limits of the last opened mode, 261 at 1024 × 768 with 256
  // colours.
  EXPECT_EQ(init_graphics(0, "ARRAY"), 0);
  EXPECT_EQ(pk_max_x, 1023);
  EXPECT_EQ(pk_max_y, 767);
  EXPECT_EQ(pk_max_color, 255);
  EXPECT_EQ(pk_fp, nullptr);
  // Limits set by hand survive an opening with mode 0 and a file name, and the default viewport is
  // scaled from them.
  pk_max_x = 99;
  pk_max_y = 49;
  init_graphics(0, "whatever.eps");
  EXPECT_EQ(pk_max_x, 99);
  EXPECT_EQ(pk_max_y, 49);
  EXPECT_EQ(pk_fp, nullptr);
  EXPECT_NEAR(pk_vp_pixels[1], 98, 1);  // viewport 0..200 units of 0.49 pixels
}

TEST_F(PlotkitTest, SixteenColourModesStartWithEgaColoursAndIdentityAttributes) {
  init_graphics(18, "CRT");
  const VideoDevice& d = VDev();
  EXPECT_EQ(d.dac_bits, 6);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(d.attribute[size_t(i)], i);
  // Entries 16-63 hold the EGA's 64 colours, 42 per primary and 21 per secondary bit.
  auto dac = [&](int e) { return std::vector<int>{d.dac[size_t(e) * 3], d.dac[size_t(e) * 3 + 1], d.dac[size_t(e) * 3 + 2]}; };
  // Entry 40 is binary 101000, with the secondary red and blue bits set, so 21 + 0 + 21. Entry 20
  // is binary 010100, with red (42) and secondary green (21).
  EXPECT_EQ(dac(40), (std::vector<int>{21, 0, 21}));
  EXPECT_EQ(dac(63), (std::vector<int>{63, 63, 63}));
  EXPECT_EQ(dac(20), (std::vector<int>{42, 21, 0}));
  // Entries 0-15 the default palette, in 6 bits.
  EXPECT_EQ(dac(6), (std::vector<int>{42, 21, 0}));
  EXPECT_EQ(dac(9), (std::vector<int>{21, 21, 63}));
  // Attribute i is mapped to EGA colour scanlook[i]: 15 maps to 63 (white) and 2 maps to 40.
  const signed char scanlook[16] = {0, 8, 40, 33, 49, 1, 35, 10, 34, 54, 38, 52, 60, 44, 37, 63};
  set_ega_palette(scanlook);
  pk_color = 15;
  plot_pixel(0, 0);
  uint8_t rgb[3];
  // Row 479 of the device is y = 0, because y counts up from the bottom. The 6-bit value 63 reads
  // back as 255, and 21 reads back as 85 (21 × 255 / 63).
  VDevPixelRgb(0, 479, rgb);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[1], 255);
  EXPECT_EQ(rgb[2], 255);
  pk_color = 2;  // attribute 40: secondary red and blue
  plot_pixel(1, 0);
  VDevPixelRgb(1, 479, rgb);
  EXPECT_EQ(rgb[0], 85);
  EXPECT_EQ(rgb[1], 0);
  EXPECT_EQ(rgb[2], 85);
}

// VESA 261 and the 8514 use 6-bit registers. The host-port mode and the Graphics Station use 8
// bits, so the Graphics Station holds white's red as 255, where the 8514 holds 63.
TEST_F(PlotkitTest, ColourRegisterWidthFollowsTheBoard) {
  init_graphics(261, "CRT");
  EXPECT_EQ(VDev().dac_bits, 6);
  init_graphics(102432, "CRT");
  EXPECT_EQ(VDev().dac_bits, 8);
  SetVideoAdapterProfile(ProfileFor(Board::GraphicsStation));
  init_graphics(1024, "CRT");
  EXPECT_EQ(VDev().dac_bits, 8);
  EXPECT_EQ(VDev().dac[15 * 3], 255);  // unshifted
  SetVideoAdapterProfile(ProfileFor(Board::Ibm8514));
  init_graphics(8514, "CRT");
  EXPECT_EQ(VDev().dac_bits, 6);
  EXPECT_EQ(VDev().dac[15 * 3], 63);
}

TEST_F(PlotkitTest, CloseReturnsToTextModeAndKeepsTheSizes) {
  init_graphics(257, "CRT");
  // The change counter has to grow, which shows that closing updated the device.
  const uint64_t before = VDev().changes;
  close_graphics();
  EXPECT_TRUE(VDev().text_mode);
  EXPECT_GT(VDev().changes, before);
  // Closing leaves the mode number and limits as they were.
  EXPECT_EQ(pk_mode, 257);
  EXPECT_EQ(pk_max_x, 639);
  // Drawing after closing changes no pixel.
  pk_color = 5;
  plot_pixel(3, 3);
  plot(0, 0, -2);
  plot(100, 100, -1);
  // (479 − 3) × 640 + 3 is pixel (3, 3) of the 640-wide mode, counted from the bottom row.
  EXPECT_EQ(VDev().framebuffer[size_t(479 - 3) * 640 + 3], 0);
}

TEST_F(PlotkitTest, DrawingBeforeAnyOpeningOrWithoutRowsChangesStateOnly) {
  // Before any opening, these calls must change no pixel.
  plot(10, 10, -1);
  plot_pixel(0, 0);
  put_image(nullptr, 0, 1, 0, 1);
  ArrayPage page(8, 8, 8);
  // With the row pointer cleared, drawing on the array device must leave the page with no lit
  // pixel.
  pk_array_8 = nullptr;
  plot(0, 0, -2);
  plot(7, 7, -1);
  plot_pixel(1, 1);
  EXPECT_EQ(page.Lit(), 0u);
}

}  // namespace
