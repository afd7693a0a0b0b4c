// Shared set-up of the PLOTKIT tests: the library's settings back at their
// program-start values, the default adapter profile, and in-memory pages.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "plotkit.h"
#include "vdev.h"

// Puts every public setting back to its initial value.
inline void ResetPlotkitSettings() {
  close_graphics();
  const int p1p2[4] = {280, 320, 9880, 7520};
  const int bbox[4] = {72, 423, 468, 720};
  std::memcpy(pk_p1p2, p1p2, sizeof p1p2);
  std::memcpy(pk_bbox, bbox, sizeof bbox);
  pk_rotate = 0;
  pk_copies = 1;
  pk_postscript = 0;
  pk_array_8 = nullptr;
  pk_array_16 = nullptr;
  pk_array_32 = nullptr;
  pk_array_cols = 0;
  pk_array_rows = 0;
  pk_max_x = pk_max_y = pk_max_color = 0;
  ResetVideoAdapterProfile();
}

class PlotkitTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPlotkitSettings(); }
  void TearDown() override { ResetPlotkitSettings(); }
};

// An in-memory page of w × h pixels of 8, 15 or 24-bit colour, opened as
// the array device (mode 0).  Rows are top row first.
struct ArrayPage {
  int w = 0, h = 0, bits = 8;
  std::vector<uint8_t> bytes8;
  std::vector<uint16_t> words16;
  std::vector<uint32_t> words32;
  std::vector<unsigned char*> rows8;
  std::vector<uint16_t*> rows16;
  std::vector<uint32_t*> rows32;

  // `cols`, `rows`: the real array size when smaller than the device.
  ArrayPage(int width, int height, int colour_bits, int cols = 0, int rows = 0)
      : w(width), h(height), bits(colour_bits) {
    const int ac = cols > 0 ? cols : w, ar = rows > 0 ? rows : h;
    pk_max_x = w - 1;
    pk_max_y = h - 1;
    pk_array_cols = cols;
    pk_array_rows = rows;
    if (bits == 8) {
      pk_max_color = 255;
      bytes8.assign(size_t(ac) * size_t(ar), 0);
      for (int r = 0; r < ar; ++r) rows8.push_back(&bytes8[size_t(r) * size_t(ac)]);
      pk_array_8 = rows8.data();
    } else if (bits == 15) {
      pk_max_color = 32767;
      words16.assign(size_t(ac) * size_t(ar), 0);
      for (int r = 0; r < ar; ++r) rows16.push_back(&words16[size_t(r) * size_t(ac)]);
      pk_array_16 = rows16.data();
    } else {
      pk_max_color = 16777215;
      words32.assign(size_t(ac) * size_t(ar), 0);
      for (int r = 0; r < ar; ++r) rows32.push_back(&words32[size_t(r) * size_t(ac)]);
      pk_array_32 = rows32.data();
    }
    init_graphics(0, "ARRAY");
  }
  int Cols() const { return pk_array_cols > 0 ? pk_array_cols : w; }
  // The stored value at column x, row `row` from the top.
  uint32_t At(int x, int row) const {
    const size_t i = size_t(row) * size_t(Cols()) + size_t(x);
    return bits == 8 ? bytes8[i] : bits == 15 ? words16[i] : words32[i];
  }
  // Value at pixel (x, y) with y up.
  uint32_t AtXY(int x, int y) const { return At(x, h - 1 - y); }
  // Count of nonzero values.
  size_t Lit() const {
    size_t n = 0;
    for (size_t i = 0; i < bytes8.size(); ++i) n += bytes8[i] != 0;
    for (size_t i = 0; i < words16.size(); ++i) n += words16[i] != 0;
    for (size_t i = 0; i < words32.size(); ++i) n += words32[i] != 0;
    return n;
  }
};

// Index of the framebuffer pixel (x, y up) of the current screen mode.
inline uint8_t ScreenAt(int x, int y) {
  const VideoDevice& d = VDev();
  return d.framebuffer[size_t(d.height - 1 - y) * size_t(d.width) + size_t(x)];
}

inline VideoAdapterProfile ProfileWith(AdapterFamily family) {
  VideoAdapterProfile p = DefaultVideoAdapterProfile();
  AddAdapterSignature(p, family);
  return p;
}

// The whole 401 x 301 page as the viewport, a window of its pixels, and
// the built-in font set for labels from their lower left at `size`.
inline void StartLabelPage(double size = 1) {
  viewport(0, 133.3, 0, 100);
  window(0, 400, 0, 300);
  pk_select_font("pk");
  lorg(3);
  ldir(0);
  csize(size);
  pen(1);
}
