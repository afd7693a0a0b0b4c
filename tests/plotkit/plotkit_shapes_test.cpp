// Shapes (through their HP-GL instructions and on the page), images into
// the viewport, clearing it, screen save and restore, row tables.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pk_state.h"
#include "plotkit_fixture.h"
#include "testsupport.h"

namespace {

constexpr double kPi = std::numbers::pi;

// One HP-GL instruction: "PU" or "PD" with its point.
struct Step {
  std::string op;
  int x = 0, y = 0;
};

// The PU/PD instructions of the shape drawn by `draw` on a square plotting
// area (user unit 100 plotter units, origin at 0).
template <class F>
std::vector<Step> HpglSteps(F draw) {
  TempDir dir;
  const std::string path = dir.File("shape.plt");
  pk_p1p2[0] = 0, pk_p1p2[1] = 0, pk_p1p2[2] = 10000, pk_p1p2[3] = 10000;
  init_graphics(18, path.c_str());
  viewport(0, 100, 0, 100);
  window(0, 100, 0, 100);
  draw();
  close_graphics();
  std::vector<Step> steps;
  std::stringstream in(ReadFileText(path));
  std::string item;
  while (std::getline(in, item, ';')) {
    if (item.size() < 3 || (item.compare(0, 2, "PU") != 0 && item.compare(0, 2, "PD") != 0)) continue;
    Step s;
    s.op = item.substr(0, 2);
    std::sscanf(item.c_str() + 2, "%d,%d", &s.x, &s.y);
    steps.push_back(s);
  }
  return steps;
}

size_t Count(const std::vector<Step>& steps, const char* op) {
  size_t n = 0;
  for (const Step& s : steps) n += s.op == op;
  return n;
}

TEST_F(PlotkitTest, CircleIsAPolygonFromTheTopPointBackToIt) {
  const auto steps = HpglSteps([] { circle(50, 50, 40, 2 * kPi / 36); });
  ASSERT_GE(steps.size(), 2u);
  EXPECT_EQ(steps.front().op, "PU");
  EXPECT_EQ(steps.front().x, 5000);
  EXPECT_EQ(steps.front().y, 9000);
  EXPECT_EQ(Count(steps, "PD"), 36u);
  EXPECT_EQ(steps.back().x, 5000);
  EXPECT_EQ(steps.back().y, 9000);
  // The quarter point lies at (x + r, y): clockwise from the top.
  EXPECT_EQ(steps[9].x, 9000);
  EXPECT_NEAR(steps[9].y, 5000, 1);
}

TEST_F(PlotkitTest, ArcVisitsItsStepsAndLeavesThePenDown) {
  const auto steps = HpglSteps([] {
    arc(50, 50, 40, 0, kPi / 2, kPi / 4);
    plot(10, 10, 0);  // the pen is still down
  });
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].op, "PU");
  EXPECT_EQ(steps[0].y, 9000);
  EXPECT_EQ(steps[1].op, "PD");
  EXPECT_EQ(steps[1].x, 5000 + int(4000 * std::sin(kPi / 4)));
  EXPECT_EQ(steps[2].op, "PD");
  EXPECT_EQ(steps[2].x, 9000);
  EXPECT_EQ(steps[3].op, "PD");
  EXPECT_EQ(steps[3].x, 1000);
}

TEST_F(PlotkitTest, WedgeFillAddsSpokes) {
  const auto outline = HpglSteps([] { wedge(50, 50, 40, 0, kPi / 2, kPi / 8); });
  EXPECT_EQ(Count(outline, "PU"), 1u);
  EXPECT_EQ(Count(outline, "PD"), 6u);  // 3 steps after the first, the end, back to the centre
  EXPECT_EQ(outline.back().x, 5000);
  const auto filled = HpglSteps([] {
    fill();
    wedge(50, 50, 40, 0, kPi / 2, kPi / 8);
  });
  EXPECT_EQ(Count(filled, "PU"), 1u + 4u);
  EXPECT_EQ(Count(filled, "PD"), 6u + 4u);
}

TEST_F(PlotkitTest, EllipseStartsAtItsRotatedTopAndCloses) {
  const auto steps = HpglSteps([] { ellipse(50, 50, 30, 10, kPi / 2, 2 * kPi / 8); });
  ASSERT_FALSE(steps.empty());
  // t = 0: u = 0, v = b; rotated a quarter turn: (x - b, y).
  EXPECT_EQ(steps.front().op, "PU");
  EXPECT_EQ(steps.front().x, 4000);
  EXPECT_EQ(steps.front().y, 5000);
  EXPECT_NEAR(steps.back().x, 4000, 1);
  EXPECT_EQ(Count(steps, "PD"), 9u);
}

TEST_F(PlotkitTest, FrameOutlinesTheWindowAndLiftsThePen) {
  const auto steps = HpglSteps([] {
    window(10, 20, 30, 40);
    frame();
    plot(15, 35, 0);
  });
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_EQ(steps[0].op, "PU");
  EXPECT_EQ(steps[2].x, 10000);
  EXPECT_EQ(steps[2].y, 10000);
  EXPECT_EQ(steps[4].op, "PD");
  EXPECT_EQ(steps[4].x, 0);
  EXPECT_EQ(steps[5].op, "PU");
}

TEST_F(PlotkitTest, FilledRectangleHatchesAlongItsLongerSide) {
  ArrayPage page(100, 100, 8);
  viewport(0, 100, 0, 100);
  window(0, 99, 0, 99);  // one unit per pixel
  fill();
  rectangle(10, 10, 2, 10);  // h 2, w 10: horizontal lines
  for (int y = 10; y <= 12; ++y)
    for (int x = 10; x <= 20; ++x) EXPECT_EQ(page.AtXY(x, y), 1u) << x << "," << y;
  rectangle(50, 50, 10, 2);  // vertical lines
  for (int y = 50; y <= 60; ++y)
    for (int x = 50; x <= 52; ++x) EXPECT_EQ(page.AtXY(x, y), 1u) << x << "," << y;
  const size_t lit = page.Lit();
  unfill();
  rectangle(70, 70, 10, 10);
  EXPECT_EQ(page.Lit(), lit + 40);  // the outline only
}

TEST_F(PlotkitTest, UnusableStepsDrawNothingAndTinyStepsAreBounded) {
  for (double step : {0.0, -1.0, std::nan("")}) {
    const auto steps = HpglSteps([step] {
      circle(50, 50, 10, step);
      arc(50, 50, 10, 0, 1, step);
      wedge(50, 50, 10, 0, 1, step);
      ellipse(50, 50, 10, 5, 0, step);
    });
    EXPECT_TRUE(steps.empty()) << step;
  }
  const auto tiny = HpglSteps([] { circle(50, 50, 10, 1e-12); });
  EXPECT_LE(Count(tiny, "PD"), 100001u);
  EXPECT_GE(Count(tiny, "PD"), 100000u);
}

// A step too fine for the segment bound is widened, not cut short: the
// whole shape is drawn (a circle of step 1e-5 drew one radian of arc and a
// chord back to its top), in no more segments than the bound allows.
struct FineStepCase {
  const char* name;
  void (*draw)();
  std::vector<std::pair<int, int>> visited;  // plotter points the outline passes (within 2 units)
};
void PrintTo(const FineStepCase& c, std::ostream* os) { *os << c.name; }
class FineStepShape : public PlotkitTest, public ::testing::WithParamInterface<FineStepCase> {};

TEST_P(FineStepShape, IsDrawnWholeWithinTheSegmentBound) {
  const FineStepCase& c = GetParam();
  const auto steps = HpglSteps(c.draw);
  EXPECT_LE(Count(steps, "PD"), 100003u);
  for (const auto& [x, y] : c.visited) {
    bool near = false;
    for (const Step& s : steps) near = near || (s.op == "PD" && std::abs(s.x - x) <= 2 && std::abs(s.y - y) <= 2);
    EXPECT_TRUE(near) << "(" << x << ", " << y << ") not reached";
  }
}

// Centre (50, 50), radius 40: right (9000, 5000), bottom (5000, 1000), left
// (1000, 5000) in plotter units, clockwise from the top.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FineStepShape,
    ::testing::Values(
        FineStepCase{"Circle", [] { circle(50, 50, 40, 1e-5); }, {{9000, 5000}, {5000, 1000}, {1000, 5000}}},
        FineStepCase{"Arc", [] { arc(50, 50, 40, 0, 1.75 * kPi, 1e-6); }, {{9000, 5000}, {5000, 1000}, {1000, 5000}}},
        FineStepCase{"Wedge", [] { wedge(50, 50, 40, 0, 1.75 * kPi, 1e-7); }, {{9000, 5000}, {5000, 1000}, {1000, 5000}}},
        // Semi-axes 40 across and 20 up: right (9000, 5000), bottom (5000, 3000).
        FineStepCase{"Ellipse", [] { ellipse(50, 50, 40, 20, 0, 1e-5); }, {{9000, 5000}, {5000, 3000}, {1000, 5000}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlotkitTest, HatchingEndsInAnInvertedWindowAndNeedsAPixelExtent) {
  ArrayPage page(100, 100, 8);
  viewport(0, 100, 0, 100);
  window(99, 0, 99, 0);  // inverted: the hatching still steps one pixel at a time
  fill();
  rectangle(10, 10, 5, 60);
  for (int x = 30; x <= 60; x += 10)
    for (int y = 10; y <= 15; ++y) EXPECT_EQ(page.AtXY(99 - x, 99 - y), 1u) << x << "," << y;
  const size_t lit = page.Lit();
  viewport(10, 10.001, 10, 10.001);  // no pixel extent: the outline only
  window(0, 1, 0, 1);
  rectangle(0, 0, 1, 2);
  EXPECT_LE(page.Lit(), lit + 1);
}

// ---------------------------------------------------------------- images
// An image whose bytes tell their row and column.
struct TestImage {
  int w, h;
  std::vector<unsigned char> bytes;
  std::vector<unsigned char*> rows;
  TestImage(int width, int height) : w(width), h(height), bytes(size_t(width) * size_t(height)) {
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) bytes[size_t(r) * size_t(w) + size_t(c)] = Value(r, c);
    for (int r = 0; r < h; ++r) rows.push_back(&bytes[size_t(r) * size_t(w)]);
  }
  static unsigned char Value(int r, int c) { return uint8_t(1 + (r * 7 + c * 3) % 250); }
};

// Checks the screen against put_image's placement: image row rs + k on
// the viewport's top row minus k, image column cs + j on column vx0 + j.
void ExpectPlaced(int cs, int rs, int width, int height) {
  const VideoDevice& d = VDev();
  const int vx0 = pk_vp_pixels[0], vy1 = pk_vp_pixels[3];
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) {
      const int j = x - vx0, k = vy1 - y;
      const bool inside = j >= 0 && j < width && k >= 0 && k < height;
      ASSERT_EQ(ScreenAt(x, y), inside ? TestImage::Value(rs + k, cs + j) : 0) << x << "," << y;
    }
}

TEST_F(PlotkitTest, PutImageDropsImageColumnsAndRowsBelowTheViewportStart) {
  init_graphics(19, "CRT");
  viewport(10, 60, 5, 45);
  const int vx0 = pk_vp_pixels[0], vx1 = pk_vp_pixels[1], vy0 = pk_vp_pixels[2], vy1 = pk_vp_pixels[3];
  TestImage image(300, 190);
  put_image(image.rows.data(), 0, 300, 0, 190);
  ExpectPlaced(vx0, vy0, vx1 - vx0, vy1 - vy0);
}

TEST_F(PlotkitTest, PutImageColumnEndIsNotIncludedAndEmptyRangesDrawNothing) {
  init_graphics(19, "CRT");
  viewport(10, 60, 5, 45);
  const int vy0 = pk_vp_pixels[2];
  TestImage image(300, 190);
  put_image(image.rows.data(), 40, 50, 0, 190);
  ExpectPlaced(40, vy0, 10, pk_vp_pixels[3] - vy0);
  init_graphics(19, "CRT");
  viewport(10, 60, 5, 45);
  put_image(image.rows.data(), 50, 40, 0, 190);
  put_image(image.rows.data(), 40, 50, 100, 90);
  ExpectPlaced(0, 0, 0, 0);
}

TEST_F(PlotkitTest, PutImageOnAZeroBandImageStartsAtTheViewportRow) {
  // SCANLOOK's image: zero rows above the data so that row vy0 is the first shown.
  init_graphics(257, "CRT");
  viewport(20, 120, 0, 80);
  const int vy0 = pk_vp_pixels[2], vy1 = pk_vp_pixels[3];
  TestImage image(700, vy0 + vy1 + 10);
  put_image(image.rows.data(), 0, 700, 0, pk_max_y);
  ExpectPlaced(pk_vp_pixels[0], vy0, pk_vp_pixels[1] - pk_vp_pixels[0], vy1 - vy0);
}

TEST_F(PlotkitTest, PutImageClampsAnOversizedViewportToTheDevice) {
  TestImage image(1000, 1000);
  init_graphics(19, "CRT");
  viewport(0, 500, 0, 50);  // far wider than the 320 × 200 screen
  put_image(image.rows.data(), 0, 1000, 0, 1000);
  ExpectPlaced(0, 0, 319, pk_vp_pixels[3]);  // the width is cut to pk_max_x
  init_graphics(19, "CRT");
  viewport(0, 50, 0, 500);  // its top far above the screen: the rows placed there are dropped
  put_image(image.rows.data(), 0, 1000, 0, 1000);
  ExpectPlaced(0, 0, 0, 0);
}

TEST_F(PlotkitTest, PutImageKeepsFourBitsInSixteenColoursAndPacksDirectColour) {
  TestImage image(64, 64);
  init_graphics(18, "CRT");
  put_image(image.rows.data(), 0, 64, 0, 64);
  EXPECT_EQ(ScreenAt(5, 479), TestImage::Value(0, 5) & 15);
  init_graphics(274, "CRT");
  put_image(image.rows.data(), 0, 64, 0, 64);
  uint8_t rgb[3];
  VDevPixelRgb(1, 0, rgb);  // value 4: red (170 → 168)
  EXPECT_EQ(TestImage::Value(0, 1), 4);
  EXPECT_EQ(rgb[0], 168);
  EXPECT_EQ(rgb[1], 0);
}

TEST_F(PlotkitTest, ClearViewportClearsItsColumnsUpToTheRightEdge) {
  init_graphics(19, "CRT");
  TestImage image(320, 200);
  put_image(image.rows.data(), 0, 320, 0, 200);
  viewport(10, 60, 5, 45);
  clear_viewport();
  const int* vp = pk_vp_pixels;
  EXPECT_EQ(ScreenAt(vp[0], vp[2]), 0);
  EXPECT_EQ(ScreenAt(vp[1] - 1, vp[3]), 0);
  EXPECT_NE(ScreenAt(vp[1], vp[3]), 0);
  EXPECT_NE(ScreenAt(vp[0] - 1, vp[2]), 0);
  EXPECT_NE(ScreenAt(vp[0], vp[3] + 1), 0);
}

TEST_F(PlotkitTest, ClearViewportDoesNothingWhileAStreamIsOpen) {
  TempDir dir;
  init_graphics(19, dir.File("x.plt").c_str());
  plot(0, 0, -2);
  plot(100, 0, -1);
  clear_viewport();
  EXPECT_EQ(ScreenAt(50, 0), 1);
}

// pk_postscript only says what format the next page file gets: with the
// screen as the device the viewport is cleared whatever it holds.
TEST_F(PlotkitTest, ClearViewportClearsTheScreenWhateverPageFormatIsSet) {
  for (int postscript : {0, 1}) {
    SCOPED_TRACE(postscript);
    pk_postscript = postscript;
    init_graphics(19, "CRT");
    TestImage image(320, 200);
    put_image(image.rows.data(), 0, 320, 0, 200);
    viewport(10, 60, 5, 45);
    ASSERT_NE(ScreenAt(pk_vp_pixels[0] + 1, pk_vp_pixels[2] + 1), 0);
    clear_viewport();
    EXPECT_EQ(ScreenAt(pk_vp_pixels[0] + 1, pk_vp_pixels[2] + 1), 0);
    close_graphics();
  }
  pk_postscript = 0;
}

// ---------------------------------------------------------------- filled rectangles
// Filling a rectangle a row at a time stores the same values in the same
// pixels as storing each of its pixels by itself: in every pixel format,
// with the raster limited by the viewport, by the 8514/A scissor and by an
// array smaller than the device, for random rectangles and colours, many
// of the rectangles reaching past the raster's edges or lying outside it.
struct FillCase {
  const char* name;
  int mode;         // 0: the array device
  int array_bits;   // its colour depth
  bool scissor;     // mode 8514 with a scissor inside the screen
  bool to_viewport; // the raster limited to a viewport inside the screen
};
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FillByRows : public PlotkitTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillByRows, StoresWhatPixelByPixelStores) {
  const FillCase& c = GetParam();
  std::unique_ptr<ArrayPage> page;
  if (c.mode == 0) {
    page = std::make_unique<ArrayPage>(200, 150, c.array_bits, 170, 120);
  } else {
    VideoAdapterProfile p = DefaultVideoAdapterProfile();
    p.has_8514 = c.mode == 8514;
    SetVideoAdapterProfile(p);
    ASSERT_EQ(init_graphics(c.mode, "CRT"), c.mode);
  }
  if (c.scissor) pk_scissor(100, 700, 150, 600);
  if (c.to_viewport) viewport(10, 60, 15, 80);
  // The device's memory.
  uint8_t* at = VDev().framebuffer.data();
  size_t n = VDev().framebuffer.size();
  if (page != nullptr) {
    at = page->bits == 8 ? page->bytes8.data()
         : page->bits == 15 ? reinterpret_cast<uint8_t*>(page->words16.data())
                            : reinterpret_cast<uint8_t*>(page->words32.data());
    n = page->bits == 8 ? page->bytes8.size() : page->bits == 15 ? page->words16.size() * 2 : page->words32.size() * 4;
  }
  std::mt19937 rng(12345u + unsigned(c.mode) + unsigned(c.array_bits));
  std::vector<uint8_t> pattern(n), by_pixels(n);
  for (uint8_t& b : pattern) b = uint8_t(rng());
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const PkRaster bounds = PkCurrentRaster(c.to_viewport);
  ASSERT_NE(bounds.kind, PkRaster::None);
  int cut = 0, inside = 0, outside = 0;
  for (int round = 0; round < 150; ++round) {
    pen(pick(0, 255));
    const PkRaster r = PkCurrentRaster(c.to_viewport);
    const int x0 = pick(r.xmin - 60, r.xmax + 10), x1 = x0 + pick(-3, 80);
    const int y0 = pick(r.ymin - 60, r.ymax + 10), y1 = y0 + pick(-3, 80);
    std::memcpy(at, pattern.data(), n);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) PkPut(r, x, y);
    std::memcpy(by_pixels.data(), at, n);
    std::memcpy(at, pattern.data(), n);
    PkFillRect(r, x0, x1, y0, y1);
    ASSERT_EQ(std::memcmp(at, by_pixels.data(), n), 0)
        << "columns " << x0 << ".." << x1 << ", rows " << y0 << ".." << y1;
    const bool within = x0 >= r.xmin && x1 <= r.xmax && y0 >= r.ymin && y1 <= r.ymax;
    const bool apart = x1 < r.xmin || x0 > r.xmax || y1 < r.ymin || y0 > r.ymax;
    cut += x0 <= x1 && y0 <= y1 && !within && !apart;
    inside += x0 <= x1 && y0 <= y1 && within;
    outside += apart;
  }
  EXPECT_GE(cut, 20) << "rectangles cut by the raster's edges";
  EXPECT_GE(inside, 5) << "rectangles inside the raster";
  EXPECT_GE(outside, 5) << "rectangles outside the raster";
}

INSTANTIATE_TEST_SUITE_P(
    Rasters, FillByRows,
    ::testing::Values(FillCase{"Index256", 20, 0, false, false}, FillCase{"Index16", 18, 0, false, false},
                      FillCase{"Rgb15", 272, 0, false, false}, FillCase{"Rgb32", 274, 0, false, false},
                      FillCase{"Index256InAViewport", 19, 0, false, true},
                      FillCase{"Rgb15InAViewport", 272, 0, false, true}, FillCase{"Scissor8514", 8514, 0, true, false},
                      FillCase{"Array8", 0, 8, false, false}, FillCase{"Array15", 0, 15, false, false},
                      FillCase{"Array24InAViewport", 0, 24, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlotkitTest, SaveAndRestoreScreenRoundTrip) {
  init_graphics(261, "CRT");
  TestImage image(1024, 768);
  put_image(image.rows.data(), 0, 1024, 0, 768);
  const std::vector<uint8_t> drawn = VDev().framebuffer;
  unsigned char** rows = alloc_rows(768, 1024);
  ASSERT_NE(rows, nullptr);
  save_screen(rows);
  clear_viewport();
  EXPECT_NE(VDev().framebuffer, drawn);
  restore_screen(rows);
  EXPECT_EQ(VDev().framebuffer, drawn);
  // Modes without a screen copy leave both sides alone.
  init_graphics(18, "CRT");
  rows[0][0] = 77;
  save_screen(rows);
  EXPECT_EQ(rows[0][0], 77);
  restore_screen(rows);
  EXPECT_EQ(ScreenAt(0, 479), 0);
  free_rows(rows, 768);
}

TEST_F(PlotkitTest, AllocRowsRefusesWhatCannotBeHad) {
  EXPECT_EQ(alloc_rows(0, 10), nullptr);
  EXPECT_EQ(alloc_rows(10, 0), nullptr);
  EXPECT_EQ(alloc_rows(1 << 30, 1 << 30), nullptr);
  unsigned char** rows = alloc_rows(3, 5);
  ASSERT_NE(rows, nullptr);
  rows[2][4] = 1;
  free_rows(rows, 3);
  free_rows(nullptr, 3);
}

}  // namespace
