// Colour palettes: the shadow palette, the colour registers and the
// library's palette tables.
#include <algorithm>

#include "pk_state.h"

namespace {

constexpr uint8_t kEga16[16][3] = {
    {0, 0, 0},      {0, 0, 170},    {0, 170, 0},    {0, 170, 170},  {170, 0, 0},    {170, 0, 170},
    {170, 85, 0},   {170, 170, 170}, {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},  {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

constexpr uint8_t kCubeLevels[6] = {0, 52, 100, 148, 196, 244};

void Put(unsigned char rgb[768], int i, int r, int g, int b) {
  rgb[i * 3] = uint8_t(r);
  rgb[i * 3 + 1] = uint8_t(g);
  rgb[i * 3 + 2] = uint8_t(b);
}

int Mod256(int v) { return ((v % 256) + 256) % 256; }

// The four ramps of the spectrum, entry i of 1..255.
void SpectrumEntry(int i, int& r, int& g, int& b) {
  if (i <= 64) {
    r = 252, g = 4 * (i - 1), b = 0;
  } else if (i <= 128) {
    r = Mod256(-4 * i), g = 252, b = 0;
  } else if (i <= 192) {
    r = 0, g = 252, b = Mod256(4 * (i + 127));
  } else {
    r = 0, g = Mod256(4 * (-1 - i)), b = 252;
  }
}

bool IsDirectColourScreen() {
  return pk_mode != 0 && VDev().format != VideoPixelFormat::Index8;
}

}  // namespace

void PkDefaultPaletteTable(unsigned char rgb[768]) {
  for (int i = 0; i < 16; ++i) Put(rgb, i, kEga16[i][0], kEga16[i][1], kEga16[i][2]);
  for (int i = 16; i < 40; ++i) {
    const int v = (i - 16) * 255 / 24;
    Put(rgb, i, v, v, v);
  }
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) Put(rgb, 40 + 36 * r + 6 * g + b, kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]);
}

extern "C" void set_palette(const unsigned char rgb[768]) {
  if (rgb == nullptr) return;
  PkState& g = Pk();
  VideoDevice& d = VDev();
  if (pk_mode <= 300) {
    // Six bits per component reach the colour registers; the shadow keeps
    // what they hold.
    const int last = std::min(pk_max_color, 255);
    const bool registers = pk_mode != 0 && !IsDirectColourScreen();
    for (int i = 0; i <= last; ++i) {
      for (int c = 0; c < 3; ++c) {
        const uint8_t v = uint8_t(rgb[i * 3 + c] >> 2);
        g.shadow[size_t(i) * 3 + size_t(c)] = uint8_t(v << 2);
        if (registers) d.dac[size_t(i) * 3 + size_t(c)] = v;
      }
    }
  } else {
    std::copy(rgb, rgb + 768, g.shadow.begin());
    for (size_t i = 0; i < 768; ++i) d.dac[i] = pk_mode == 8514 ? uint8_t(rgb[i] >> 2) : rgb[i];
  }
  if (pk_mode != 0) VDevTouch();
}

extern "C" void default_palette(void) {
  unsigned char rgb[768];
  PkDefaultPaletteTable(rgb);
  set_palette(rgb);
}

extern "C" void grey(void) {
  unsigned char rgb[768];
  for (int i = 0; i < 256; ++i) Put(rgb, i, i, i, i);
  set_palette(rgb);
}

namespace {

// The spectrum from entry 1 upwards, or from entry 255 downwards.
void LoadSpectrum(bool reversed) {
  unsigned char rgb[768];
  Put(rgb, 0, 0, 0, 0);
  for (int i = 1; i < 256; ++i) {
    int r, g, b;
    SpectrumEntry(i, r, g, b);
    Put(rgb, reversed ? 256 - i : i, r, g, b);
  }
  set_palette(rgb);
}

}  // namespace

extern "C" void spectrum(void) { LoadSpectrum(false); }
extern "C" void spectrum_rev(void) { LoadSpectrum(true); }

extern "C" void custom_palette1(unsigned char rgb[768]) {
  if (rgb == nullptr) return;
  for (int i = 0; i < 64; ++i) Put(rgb, i, 255 - 4 * i, 4 * i, 0);
  for (int i = 64; i < 128; ++i) Put(rgb, i, 0, 255 - 4 * (i - 64), 4 * (i - 64));
  for (int i = 128; i < 192; ++i) Put(rgb, i, 0, 4 * (i - 128), 255 - 4 * (i - 128));
  for (int i = 192; i < 255; ++i) Put(rgb, i, 4 * (i - 192), 255 - 4 * (i - 192), 0);
  Put(rgb, 0, 0, 0, 0);
  Put(rgb, 255, 255, 255, 255);
  set_palette(rgb);
}

extern "C" void custom_palette2(unsigned char rgb[768]) {
  if (rgb == nullptr) return;
  for (int i = 0; i < 128; ++i) Put(rgb, i, 255 - 2 * i, 2 * i, 0);
  for (int i = 128; i < 255; ++i) Put(rgb, i, 0, 255 - 2 * (i - 128), 2 * (i - 128));
  Put(rgb, 0, 0, 0, 0);
  Put(rgb, 255, 255, 255, 255);
  set_palette(rgb);
}

extern "C" void custom_palette3(unsigned char rgb[768]) {
  if (rgb == nullptr) return;
  for (int i = 0; i <= 50; ++i) Put(rgb, i, 255, 5 * i, 0);
  for (int i = 51; i <= 101; ++i) Put(rgb, i, 255 - 5 * (i - 51), 255, 0);
  for (int i = 102; i <= 152; ++i) Put(rgb, i, 0, 255, 5 * (i - 102));
  for (int i = 153; i <= 203; ++i) Put(rgb, i, 0, 255 - 5 * (i - 153), 255);
  for (int i = 204; i <= 254; ++i) Put(rgb, i, 5 * (i - 204), 0, 255);
  Put(rgb, 0, 0, 0, 0);
  Put(rgb, 255, 255, 255, 255);
  set_palette(rgb);
}

extern "C" void set_ega_palette(const signed char regs[16]) {
  if (regs == nullptr) return;
  VideoDevice& d = VDev();
  for (int i = 0; i < 16; ++i) d.attribute[size_t(i)] = uint8_t(regs[i]) & 63;
  VDevTouch();
}
