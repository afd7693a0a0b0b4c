// The screen line with its dashes, the array device in its three colour
// depths, clipping on the screen, coordinates and the 8514/A scissor.
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "plotkit_fixture.h"

namespace {

// ---------------------------------------------------------------- reference
// A plain rendition of the screen line: runs for horizontal and vertical
// lines (the dash bit walking from the low end when they run backwards),
// exact diagonals from end to end, and otherwise the error-term walk that
// sets its pixel after the error step.
struct RefCanvas {
  std::set<std::pair<int, int>> lit;
  uint32_t bit = 0x80000000u;
  uint32_t mask = 0xFFFFFFFFu;

  void Pixel(int x, int y, bool backwards) {
    if (bit == 0) bit = backwards ? 1u : 0x80000000u;
    if (mask & bit) lit.insert({x, y});
    bit = backwards ? bit << 1 : bit >> 1;
  }
  void Line(int x0, int y0, int x1, int y1) {
    const int dx = x1 - x0, dy = y1 - y0;
    if (dx == 0 && dy == 0) return;
    if (dy == 0) {
      for (int i = 0; i <= std::abs(dx); ++i) Pixel(x0 + (dx > 0 ? i : -i), y0, dx < 0);
      return;
    }
    if (dx == 0) {
      for (int i = 0; i <= std::abs(dy); ++i) Pixel(x0, y0 + (dy > 0 ? i : -i), dy < 0);
      return;
    }
    const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    const int d = std::abs(dx), e = std::abs(dy);
    if (d == e) {
      for (int i = 0; i <= d; ++i) Pixel(x0 + i * sx, y0 + i * sy, false);
      return;
    }
    int x = x0, y = y0, err = 0;
    if (d > e) {
      for (int i = 0; i <= d; ++i, x += sx) {
        err += e;
        if (err >= d) err -= d, y += sy;
        Pixel(x, y, false);
      }
    } else {
      for (int i = 0; i <= e; ++i, y += sy) {
        err += d;
        if (err >= e) err -= e, x += sx;
        Pixel(x, y, false);
      }
    }
  }
};

constexpr uint32_t kMasks[8] = {0xFFFFFFFFu, 0x88888888u, 0xF0F0F0F0u, 0xFFF0FFF0u,
                                0x7FF27FF2u, 0xFFF6FFF6u, 0x7F367F36u, 0xF666F666u};

struct LineCase {
  const char* name;
  int type;
  std::vector<int> path;  // x, y pairs; the pen moves to the first and draws through the rest
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

const LineCase kLineCases[] = {
    {"HorizontalRight", 0, {3, 5, 40, 5}},
    {"HorizontalLeftDashed", 1, {40, 5, 3, 5}},
    {"VerticalUpDashed", 2, {7, 2, 7, 45}},
    {"VerticalDownDashed", 4, {7, 45, 7, 2}},
    {"Shallow", 0, {2, 3, 57, 20}},
    {"ShallowBackwards", 3, {57, 20, 2, 3}},
    {"Steep", 0, {5, 1, 17, 46}},
    {"SteepBackwardsDashed", 6, {17, 46, 5, 1}},
    {"DiagonalUpRight", 0, {1, 1, 30, 30}},
    {"DiagonalDownLeftDashed", 7, {40, 40, 10, 10}},
    {"DiagonalUpLeft", 0, {50, 2, 10, 42}},
    {"OneStep", 0, {9, 9, 10, 10}},
    {"ZeroLength", 0, {9, 9, 9, 9}},
    // The dash bit carries over from line to line and direction to direction.
    {"PolylineCarriesTheDash", 5, {2, 2, 50, 2, 50, 40, 10, 40, 10, 3, 45, 30}},
    {"PartlyOffThePage", 0, {-20, 10, 80, 30, 30, -15}},
};

class ScreenLine : public PlotkitTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ScreenLine, SetsThePixelsOfTheReference) {
  const LineCase& c = GetParam();
  ArrayPage page(64, 48, 8);
  window(pk_vp_pixels[0], pk_vp_pixels[1], pk_vp_pixels[2], pk_vp_pixels[3]);  // user units = pixels
  pen(3);
  linetype(c.type);
  RefCanvas ref;
  ref.mask = kMasks[c.type];
  plot(c.path[0], c.path[1], -2);
  for (size_t i = 2; i + 1 < c.path.size(); i += 2) {
    plot(c.path[i], c.path[i + 1], -1);
    ref.Line(c.path[i - 2], c.path[i - 1], c.path[i], c.path[i + 1]);
  }
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      EXPECT_EQ(page.AtXY(x, y), ref.lit.count({x, y}) ? 3u : 0u) << "pixel " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Lines, ScreenLine, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlotkitTest, BackwardsDashStartsFromTheLowBit) {
  ArrayPage page(64, 8, 8);
  window(pk_vp_pixels[0], pk_vp_pixels[1], pk_vp_pixels[2], pk_vp_pixels[3]);
  linetype(1);  // 88888888h: bits 3, 7, 11, ... and 31
  plot(40, 2, -2);
  plot(20, 2, -1);
  std::vector<int> lit;
  for (int x = 0; x < 64; ++x)
    if (page.AtXY(x, 2)) lit.push_back(x);
  // The first pixel takes the top bit that linetype left; the run then
  // reloads the low bit and walks left from it.
  EXPECT_EQ(lit, (std::vector<int>{20, 24, 28, 32, 36, 40}));
}

TEST_F(PlotkitTest, FourPenCodesMoveMoveDrawDraw) {
  ArrayPage page(32, 32, 8);
  window(pk_vp_pixels[0], pk_vp_pixels[1], pk_vp_pixels[2], pk_vp_pixels[3]);
  plot(2, 2, -2);   // lift and move
  plot(2, 10, 1);   // move, then lower
  plot(20, 10, 1);  // draw
  plot(20, 25, 2);  // draw, then lift
  plot(2, 25, 0);   // move
  EXPECT_EQ(page.AtXY(2, 5), 0u);
  EXPECT_EQ(page.AtXY(10, 10), 1u);
  EXPECT_EQ(page.AtXY(20, 20), 1u);
  EXPECT_EQ(page.AtXY(10, 25), 0u);
}

struct DepthCase {
  int bits;
  uint32_t red;  // pen 4 of the default palette, (168, 0, 0) after the 6-bit registers
};

class ArrayDepth : public PlotkitTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(ArrayDepth, StoresIndexOrPackedColourWithTheTopRowFirst) {
  ArrayPage page(16, 8, GetParam().bits);
  pen(4);
  plot_pixel(3, 7);  // top row
  plot_pixel(15, 0);
  plot_pixel(16, 0);  // off the page
  plot_pixel(-1, 3);
  EXPECT_EQ(page.At(3, 0), GetParam().red);
  EXPECT_EQ(page.At(15, 7), GetParam().red);
  EXPECT_EQ(page.Lit(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Depths, ArrayDepth,
                         ::testing::Values(DepthCase{8, 4}, DepthCase{15, 21u << 10}, DepthCase{24, 168u << 8}),
                         [](const auto& info) { return "Bits" + std::to_string(info.param.bits); });

TEST_F(PlotkitTest, ArrayColumnsAndRowsBoundThePageNotTheScale) {
  ArrayPage page(100, 60, 8, 40, 30);  // a portrait page inside a landscape device
  window(pk_vp_pixels[0], pk_vp_pixels[1], pk_vp_pixels[2], pk_vp_pixels[3]);
  EXPECT_GT(pk_vp_pixels[1], 40);  // the scale is the device's
  for (int y = 0; y < 60; ++y) {
    plot(0, y, -2);
    plot(99, y, -1);
  }
  for (int y = 0; y < 60; ++y) plot_pixel(99, y);
  // Row 0 of the array is the device's top row; its 30 rows hold y 59..30.
  EXPECT_EQ(page.Lit(), 40u * 30u);
  std::vector<unsigned char> image(100, 9);
  std::vector<unsigned char*> rows(60, image.data());
  put_image(rows.data(), 0, 100, 0, 60);
  EXPECT_EQ(page.At(39, 29), 9u);
  clear_viewport();
  EXPECT_EQ(page.Lit(), 0u);
}

TEST_F(PlotkitTest, ScreenClipsPixelByPixelToTheViewport) {
  init_graphics(19, "CRT");  // 320 × 200
  viewport(10, 50, 10, 50);
  window(0, 1, 0, 1);
  clip();
  const int* vp = pk_vp_pixels;
  plot(-1, -1, -2);
  plot(2, 2, -1);  // both ends outside, crossing the viewport
  int lit = 0, outside = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (ScreenAt(x, y)) {
        ++lit;
        outside += x < vp[0] || x > vp[1] || y < vp[2] || y > vp[3];
      }
  EXPECT_GT(lit, vp[1] - vp[0] - 2);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(ScreenAt(vp[0], vp[2]), 1);
  EXPECT_EQ(ScreenAt(vp[1], vp[3]), 1);
}

TEST_F(PlotkitTest, PenNumbersWrapToTheColourCount) {
  init_graphics(18, "CRT");
  pen(17);
  EXPECT_EQ(pk_color, 1);
  pen(-1);
  EXPECT_EQ(pk_color, 15);
  pen(std::numeric_limits<int>::min());
  EXPECT_EQ(pk_color, 0);
  linetype(-7);  // type 1
  linetype(std::numeric_limits<int>::min());
}

TEST_F(PlotkitTest, DirectColourScreenStoresPackedPaletteColours) {
  init_graphics(274, "CRT");
  pen(12);  // (255, 85, 85) → 6-bit registers → (252, 84, 84)
  plot_pixel(0, 479);
  uint32_t v = 0;
  std::memcpy(&v, VDev().framebuffer.data(), 4);
  EXPECT_EQ(v, (84u << 16) | (252u << 8) | 84u);
  uint8_t rgb[3];
  VDevPixelRgb(0, 0, rgb);
  EXPECT_EQ(rgb[0], 252);
  init_graphics(272, "CRT");
  pen(12);
  plot_pixel(0, 479);
  uint16_t w = 0;
  std::memcpy(&w, VDev().framebuffer.data(), 2);
  EXPECT_EQ(w, (31 << 10) | (10 << 5) | 10);
}

TEST_F(PlotkitTest, ViewportIgnoresNegativeStartsAndEmptyRanges) {
  init_graphics(261, "CRT");
  viewport(-5, 50, 10, 60);
  EXPECT_EQ(pk_vp_pixels[0], 0);
  EXPECT_EQ(pk_vp_pixels[1], int(50 * 7.67));
  const std::vector<int> before(pk_vp_pixels, pk_vp_pixels + 4);
  viewport(30, 30, 0, 10);
  viewport(0, 10, 5, 5);
  viewport(std::nan(""), 10, 0, 10);
  EXPECT_EQ(std::vector<int>(pk_vp_pixels, pk_vp_pixels + 4), before);
}

TEST_F(PlotkitTest, NotANumberDrawsNothingAndFarPointsEndQuickly) {
  ArrayPage page(64, 48, 8);
  window(pk_vp_pixels[0], pk_vp_pixels[1], pk_vp_pixels[2], pk_vp_pixels[3]);
  plot(5, 5, -2);
  plot(std::nan(""), 20, -1);
  plot(20, std::nan(""), -1);
  EXPECT_EQ(page.Lit(), 0u);
  plot(5, 10, -1);  // from the last real point
  EXPECT_EQ(page.AtXY(5, 7), 1u);
  window(0, 1e-300, 0, 1e-300);
  plot(-1e300, 0, -2);
  plot(1e300, 0, -1);
  plot(1e300, 1e300, -1);
  plot(-HUGE_VAL, 5, -1);
  window(pk_vp_pixels[0], pk_vp_pixels[1], pk_vp_pixels[2], pk_vp_pixels[3]);
  plot(-1e12, 20, -2);
  plot(1e12, 20, -1);
  for (int x = 0; x < 64; ++x) EXPECT_EQ(page.AtXY(x, 20), 1u) << x;
}

TEST_F(PlotkitTest, ScissorOf8514LimitsEveryWrite) {
  VideoAdapterProfile p = DefaultVideoAdapterProfile();
  p.has_8514 = true;
  SetVideoAdapterProfile(p);
  ASSERT_EQ(init_graphics(8514, "CRT"), 8514);
  window(pk_vp_pixels[0], pk_vp_pixels[1], pk_vp_pixels[2], pk_vp_pixels[3]);
  pk_scissor(100, 200, 300, 400);
  EXPECT_EQ(VDev().scissor.top, 767 - 400);
  EXPECT_EQ(pk_clip, 0);
  plot(0, 350, -2);
  plot(1000, 350, -1);
  plot_pixel(50, 350);
  EXPECT_EQ(ScreenAt(99, 350), 0);
  EXPECT_EQ(ScreenAt(100, 350), 1);
  EXPECT_EQ(ScreenAt(200, 350), 1);
  EXPECT_EQ(ScreenAt(201, 350), 0);
  EXPECT_EQ(ScreenAt(50, 350), 0);
  unclip();
  plot_pixel(50, 350);
  EXPECT_EQ(ScreenAt(50, 350), 1);
  viewport(0, 10, 0, 10);
  clip();  // loads the scissor with the viewport
  EXPECT_EQ(VDev().scissor.left, 0);
  EXPECT_EQ(VDev().scissor.right, pk_vp_pixels[1]);
  EXPECT_EQ(VDev().scissor.bottom, 767);
}

}  // namespace
