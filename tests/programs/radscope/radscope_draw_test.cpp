// Drawing one viewport into RADSCOPE's page array: image placement, gap
// fill, column blend, bad traces, markers, mirrors, layered depth, wiggles,
// the hyperbola, and pages whose viewports reach beyond the array.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../plotkit/plotkit_fixture.h"
#include "gpr_ifx.h"
#include "platform.h"
#include "plotkit.h"
#include "radscope_axis.h"
#include "radscope_draw.h"
#include "radscope_info.h"

namespace {

// A 101 × 101 page: one page unit is one pixel, so a viewport 10..90
// covers pixels 10..90 and a window of 80 units one pixel per unit.
constexpr int kPage = 101;

class DrawTest : public PlotkitTest {
 protected:
  void SetUp() override {
    PlotkitTest::SetUp();
    SetDebugMode(false);
  }
  void TearDown() override {
    TerminateGraphicsARRAY(PageArrayRows());
    PlotkitTest::TearDown();
  }
  static int At(int x, int y) {
    return pk_array_8[PageArrayRows() - 1 - y][x];
  }
};

// A time-like viewport: columns at the given window x, rows at the given
// window y (pixels on the 101 × 101 page), image bytes from `value(j, i)`.
InfoStruct TimeViewport(const std::vector<double>& xs, const std::vector<double>& ys, int (*value)(long, long)) {
  InfoStruct info;
  info.coord_mode = kCoordRawTraces;
  info.vx1 = 10;
  info.vx2 = 90;
  info.vy1 = 10;
  info.vy2 = 90;
  info.left = 0;
  info.right = 80;
  info.bottom = 0;
  info.top = 80;
  info.num_cols = long(xs.size());
  info.num_rows = long(ys.size());
  info.Hvals = xs;
  info.Vvals = ys;
  info.image.Resize(info.num_rows, info.num_cols);
  for (long j = 0; j < info.num_rows; ++j)
    for (long i = 0; i < info.num_cols; ++i) info.image[j][i] = uint8_t(value(j, i));
  return info;
}

std::vector<double> Range(double from, double step, int n) {
  std::vector<double> v;
  for (int k = 0; k < n; ++k) v.push_back(from + step * k);
  return v;
}

TEST_F(DrawTest, TwoTracesOnOnePixelColumnFirstWins) {
  ASSERT_TRUE(OpenPageArray(kPage, kPage, 255));
  InfoStruct info = TimeViewport({5.2, 5.7, 6.0}, Range(0, 1, 10),
                                 [](long, long i) { return i == 0 ? 40 : i == 1 ? 90 : 140; });
  ASSERT_EQ(DisplayImage8(kPage, kPage, &info), 0);
  EXPECT_EQ(At(15, 14), 40);   // first trace kept
  EXPECT_EQ(At(16, 14), 140);  // next pixel column: the third trace
  EXPECT_EQ(At(17, 14), 255);  // background
  // Positions converted to pixels stay in the record.
  EXPECT_DOUBLE_EQ(info.Hvals[0], 15.2);
  EXPECT_DOUBLE_EQ(info.Vvals[3], 13);
}

// The image's pixel rectangle ends where the page's columns put the
// viewport's right edge; PLOTKIT frames it at the screen's pixels per unit
// (a hundredth of its shorter side), in portrait as in landscape.  On a
// 1024 × 768 page the rectangle ends at column 959 for an edge at 125
// while the frame is at 958: the column right of the frame keeps the
// page's background.  A portrait page of a 1024 × 768 screen (576 columns)
// ends at column 575 for an edge at 75, as does its frame: the image
// reaches it.
struct FrameEdgeCase {
  const char* name;
  int cols, page_cols;
  double vx1, vx2;
  int last_column;  // Hvals of the last trace
  int frame;        // the frame's column, the last one the image fills
};
void PrintTo(const FrameEdgeCase& c, std::ostream* os) { *os << c.name; }
class FrameEdgeTest : public DrawTest, public testing::WithParamInterface<FrameEdgeCase> {};

TEST_P(FrameEdgeTest, LastColumnReachesTheFrameAndNoFurther) {
  const FrameEdgeCase& c = GetParam();
  ASSERT_TRUE(OpenPageArray(c.cols, 768, 255, c.page_cols, 768));
  InfoStruct info = TimeViewport(Range(0, 1, 11), Range(0, 1, 10), [](long, long) { return 77; });
  info.vx1 = c.vx1;
  info.vx2 = c.vx2;
  info.right = 10;
  ASSERT_EQ(DisplayImage8(c.cols, 768, &info), 0);
  const int y = int(info.Vvals[5]);
  EXPECT_DOUBLE_EQ(info.Hvals[10], c.last_column);
  EXPECT_EQ(At(c.frame - 1, y), 77);
  EXPECT_EQ(At(c.frame, y), 77);  // under the frame line
  if (c.frame + 1 < c.cols) {
    EXPECT_EQ(At(c.frame + 1, y), 255);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, FrameEdgeTest,
                         testing::Values(FrameEdgeCase{"Landscape", 1024, 1024, 115, 125, 959, 958},
                                         FrameEdgeCase{"Portrait", 576, 1024, 65, 75, 575, 575},
                                         FrameEdgeCase{"PortraitInside", 576, 1024, 50, 60, 460, 460}),
                         [](const testing::TestParamInfo<FrameEdgeCase>& i) { return std::string(i.param.name); });

// The blend of a uniform column of `a` at prev_x and of `b` at x, n pixels
// apart, at column k between, for a row with q full rows on either side.
int RefBlend(int a, int b, int n, int k) {
  const int q = n / 4, m = q + n;
  const int wp = m - k, wc = k + q;
  long sum = long(a) * wp + long(b) * wc, wsum = wp + wc;
  for (int l = 1; l <= q; ++l) {
    sum += 2 * (long(a) * (wp - l) + long(b) * (wc - l));
    wsum += 2 * (wp - l + wc - l);
  }
  return int(sum / wsum);
}

TEST_F(DrawTest, ColumnsEightPixelsApartAreBlended) {
  ASSERT_TRUE(OpenPageArray(kPage, kPage, 255));
  InfoStruct info = TimeViewport({10, 18}, Range(0, 1, 40), [](long, long i) { return i == 0 ? 0 : 200; });
  ASSERT_EQ(DisplayImage8(kPage, kPage, &info), 0);
  const int y = 30;  // well inside the rows: the whole 2q + 1 window counts
  EXPECT_EQ(At(20, y), 0);
  EXPECT_EQ(At(28, y), 200);
  for (int k = 1; k < 8; ++k) EXPECT_EQ(At(20 + k, y), RefBlend(0, 200, 8, k)) << k;
  // The values rise from one column to the other.
  EXPECT_LT(At(21, y), At(27, y));
}

TEST_F(DrawTest, SamplesFourRowsApartAreFilledStepwise) {
  ASSERT_TRUE(OpenPageArray(kPage, kPage, 255));
  // Rows 10, 14, 18 (window 0, 4, 8) with colours 0, 100, 200; time grows
  // upwards here (bottom < top), so the fill runs below each sample.
  InfoStruct info = TimeViewport({10}, {0, 4, 8}, [](long j, long) { return int(j) * 100; });
  ASSERT_EQ(DisplayImage8(kPage, kPage, &info), 0);
  const int x = 20;
  EXPECT_EQ(At(x, 10), 0);
  EXPECT_EQ(At(x, 14), 100);
  EXPECT_EQ(At(x, 18), 200);
  // From 100 at row 14 towards 0 at row 10: 100 + (-100) k / 4.
  EXPECT_EQ(At(x, 13), 75);
  EXPECT_EQ(At(x, 12), 50);
  EXPECT_EQ(At(x, 11), 25);
  // From 200 at row 18 towards 100 at row 14.
  EXPECT_EQ(At(x, 17), 175);
  EXPECT_EQ(At(x, 15), 125);
}

TEST_F(DrawTest, ReversedWindowMirrorsThePage) {
  auto value = [](long j, long i) { return int(j * 20 + i * 3); };
  std::vector<int> up, down;
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(OpenPageArray(kPage, kPage, 255));
    InfoStruct info = TimeViewport(Range(2, 2, 30), Range(3, 3, 12), value);
    if (pass == 1) std::swap(info.bottom, info.top);
    ASSERT_EQ(DisplayImage8(kPage, kPage, &info), 0);
    std::vector<int>& out = pass == 0 ? up : down;
    for (int y = 10; y <= 90; ++y)
      for (int x = 10; x <= 90; ++x) out.push_back(At(x, y));
  }
  int differ = 0, lit = 0;
  for (int y = 0; y <= 80; ++y)
    for (int x = 0; x <= 80; ++x) {
      lit += up[size_t(y * 81 + x)] != 255;
      differ += up[size_t(y * 81 + x)] != down[size_t((80 - y) * 81 + x)];
    }
  EXPECT_GT(lit, 1000);
  EXPECT_EQ(differ, 0);
}

// Without the first trace, the next one blends from the background column
// just before the first trace's place.
struct BadCase {
  const char* name;
  std::vector<long> bad;
  int column_15;  // colour at pixel column 15 (window 5), row 14
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
class BadTraceTest : public DrawTest, public testing::WithParamInterface<BadCase> {};

TEST_P(BadTraceTest, BadColumnsAreLeftToBlendOrBackground) {
  ASSERT_TRUE(OpenPageArray(kPage, kPage, 255));
  // Traces 100, 101, 102 at window 5, 6, 7: pixel columns 15, 16, 17.
  InfoStruct info = TimeViewport({5, 6, 7}, Range(0, 1, 10), [](long, long i) { return int(i) * 100; });
  info.first_trace = 100;
  info.bad_traces = GetParam().bad;
  info.num_bad = long(info.bad_traces.size());
  ASSERT_EQ(DisplayImage8(kPage, kPage, &info), 0);
  EXPECT_EQ(At(15, 14), GetParam().column_15);
  if (GetParam().bad == std::vector<long>{101}) {
    // The middle column is the blend of its neighbours (n = 2, q = 0).
    EXPECT_EQ(At(16, 14), RefBlend(0, 200, 2, 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Bad, BadTraceTest,
                         testing::Values(BadCase{"None", {}, 0}, BadCase{"Middle", {101}, 0},
                                         BadCase{"FirstBlendsWithBackground", {100}, RefBlend(255, 100, 2, 1)}),
                         [](const testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

struct MarkerCase {
  const char* name;
  int show_markers, width;
  long skip, tick;
  int column;       // pixel column of the bar, -1 none
  int colour;
};
void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }
class MarkerTest : public DrawTest, public testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerTest, BarsStartJustInsideTheFirstSample) {
  const MarkerCase& c = GetParam();
  ASSERT_TRUE(OpenPageArray(kPage, kPage, 255));
  // 20 columns one pixel apart from pixel 20, rows from 30 (window 20) up.
  InfoStruct info = TimeViewport(Range(10, 1, 20), Range(20, 1, 30), [](long, long) { return 128; });
  info.first_trace = 50;
  info.skip_traces = c.skip;
  info.show_markers = c.show_markers;
  info.show_marker_width = c.width;
  info.tick_tracenum = {c.tick};
  info.num_ticks = 1;
  ASSERT_EQ(DisplayImage8(kPage, kPage, &info), 0);
  int bar = 0;
  for (int y = 30; y <= 59; ++y)
    for (int x = 20; x <= 39; ++x) bar += At(x, y) == c.colour;
  if (c.column < 0) {
    EXPECT_EQ(bar, 0);
    return;
  }
  const int length = std::abs(c.show_markers);
  EXPECT_EQ(bar, length * c.width);
  for (int w = 0; w < c.width; ++w) {
    EXPECT_EQ(At(c.column + w, 31), c.colour);
    EXPECT_EQ(At(c.column + w, 30 + length), c.colour);
    EXPECT_EQ(At(c.column + w, 31 + length), 128);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Markers, MarkerTest,
    testing::Values(MarkerCase{"WhiteFiveByThree", -5, 3, 0, 54, 24, 255},
                    MarkerCase{"BlackFive", 5, 1, 0, 54, 24, 0},
                    MarkerCase{"SkipOneTickTenOnColumnFive", 4, 1, 1, 60, 25, 0},
                    MarkerCase{"OutsideShownRange", 5, 1, 0, 49, -1, 0},
                    MarkerCase{"BeyondLastColumn", 5, 1, 0, 70, -1, 0}),
    [](const testing::TestParamInfo<MarkerCase>& i) { return std::string(i.param.name); });

TEST_F(DrawTest, TwoLayerDepthModelStepsBySpeedInEachLayer) {
  ASSERT_TRUE(OpenPageArray(kPage, kPage, 255));
  InfoStruct info;
  info.coord_mode = kCoordDepth;
  info.vx1 = 0;
  info.vx2 = 100;
  info.vy1 = 0;
  info.vy2 = 100;
  info.left = 0;
  info.right = 10;
  info.bottom = 0;
  info.top = 10;  // 10 pixels per metre
  info.num_cols = 1;
  info.num_rows = 8;
  info.Hvals = {5};
  info.Zvals = {10};
  info.num_layers = 2;
  info.layer_rdp = {9, 4};
  info.layer_mode = {kLayerDepth, kLayerInfinite};
  info.layer_val = {1.5, INVALID_VALUE};
  info.ns_per_samp = 6 / 0.2998;  // 1 m per sample in the first layer, 1.5 m in the second
  info.image.Resize(8, 1);
  for (long j = 0; j < 8; ++j) info.image[j][0] = uint8_t(10 + 30 * j);
  ASSERT_EQ(DisplayImage8(kPage, kPage, &info), 0);
  // Elevations 10, 9 (layer 1 ends at 8.5), then 8, 6.5, 5, 3.5, 2, 0.5.
  const int rows[8] = {100, 90, 80, 65, 50, 35, 20, 5};
  for (int j = 0; j < 8; ++j) EXPECT_EQ(At(50, rows[j]), 10 + 30 * j) << j;
  // The rows between are filled from each sample towards the one above.
  EXPECT_EQ(At(50, 95), 10 + 30 - 30 * 5 / 10);
}

TEST_F(DrawTest, UnknownLayerModeStopsWithStatusFour) {
  ASSERT_TRUE(OpenPageArray(kPage, kPage, 255));
  InfoStruct info = TimeViewport({5}, {0, 1}, [](long, long) { return 1; });
  info.coord_mode = kCoordDepth;
  info.Zvals = {10};
  info.num_layers = 2;
  info.layer_rdp = {9, 4};
  info.layer_mode = {1, 7};
  info.layer_val = {1, INVALID_VALUE};
  info.ns_per_samp = 1;
  EXPECT_EQ(DisplayImage8(kPage, kPage, &info), 4);
}

struct StatusCase {
  const char* name;
  void (*spoil)(InfoStruct&);
  int image, wiggle;
};
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }
class DrawStatusTest : public DrawTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(DrawStatusTest, RefusedRecords) {
  ASSERT_TRUE(OpenPageArray(kPage, kPage, 255));
  InfoStruct info = TimeViewport({1, 2}, {1, 2}, [](long, long) { return 1; });
  GetParam().spoil(info);
  InfoStruct copy = info;
  EXPECT_EQ(DisplayImage8(kPage, kPage, &info), GetParam().image);
  EXPECT_EQ(DisplayWiggle8(kPage, &copy), GetParam().wiggle);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, DrawStatusTest,
    testing::Values(StatusCase{"NoHorizontal", [](InfoStruct& i) { i.Hvals.clear(); }, 1, 1},
                    StatusCase{"NoVertical", [](InfoStruct& i) { i.Vvals.clear(); }, 1, 1},
                    StatusCase{"ShortVertical", [](InfoStruct& i) { i.Vvals.resize(1); }, 1, 1},
                    StatusCase{"ImageOfOtherSize", [](InfoStruct& i) { i.image.Resize(1, 2); }, 1, 1},
                    StatusCase{"UnknownMode", [](InfoStruct& i) { i.coord_mode = 9; }, 3, 3},
                    StatusCase{"Sound", [](InfoStruct&) {}, 0, 0}),
    [](const testing::TestParamInfo<StatusCase>& i) { return std::string(i.param.name); });

TEST_F(DrawTest, DebugModeDrawsNothing) {
  SetDebugMode(true);
  ASSERT_TRUE(OpenPageArray(kPage, kPage, 255));
  InfoStruct info = TimeViewport({1, 2}, {1, 2}, [](long, long) { return 7; });
  testing::internal::CaptureStdout();
  EXPECT_EQ(DisplayImage8(kPage, kPage, &info), 0);
  info.plot_hyperbola = 1;
  info.coord_mode = kCoordRubberSheet;
  EXPECT_EQ(PlotHyperbola8(&info), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  SetDebugMode(false);
  EXPECT_NE(out.find("Debug mode: no plot_pixel() etc."), std::string::npos);
  for (int y = 0; y < kPage; ++y)
    for (int x = 0; x < kPage; ++x) ASSERT_EQ(At(x, y), 255);
}

TEST_F(DrawTest, ViewportsBeyondTheArrayDrawOnlyInsideIt) {
  // A portrait page: 75 columns of array under a page 133 columns wide,
  // and viewports reaching past every edge of it.
  ASSERT_TRUE(OpenPageArray(75, 100, 255, 133, 100));
  for (double shift : {-60.0, 0.0, 60.0}) {
    InfoStruct info = TimeViewport(Range(-20, 1, 200), Range(-30, 1, 160), [](long j, long i) { return int((i + j) % 200); });
    info.vx1 = 10 + shift;
    info.vx2 = 123 + shift;
    info.vy1 = -20 + shift / 2;
    info.vy2 = 120 + shift / 2;
    info.left = -20;
    info.right = 180;
    info.bottom = -30;
    info.top = 130;
    info.show_markers = -8;
    info.show_marker_width = 40;
    info.tick_tracenum = {0, 100, 199};
    info.num_ticks = 3;
    InfoStruct wiggles = info;
    EXPECT_EQ(DisplayImage8(75, 100, &info), 0);
    // Lines, hatches, a hyperbola and an axis reaching past the array.
    wiggles.wiggle_fill = 1;
    wiggles.wiggle_width = 50;
    wiggles.wiggle_color = 3;
    EXPECT_EQ(DisplayWiggle8(100, &wiggles), 0);
    wiggles.coord_mode = kCoordRubberSheet;
    wiggles.horiz_start = -20;
    wiggles.horiz_stop = 180;
    wiggles.obj_loc = 80;
    wiggles.obj_depth = 2;
    wiggles.obj_radius = 0.001;
    wiggles.hyp_vel = 0.1;
    EXPECT_EQ(PlotHyperbola8(&wiggles), 0);
    DrawAxis(DA_RIGHT, 4, 75, 100, 1, 9, 1, 0, -1, 0, -1, -30, 130, INVALID_VALUE, INVALID_VALUE, -30, 130, 0, 0,
             0, info.vx1, info.vx2, 10, 90, "Right title");
  }
  // Something was drawn inside the array.
  int drawn = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 75; ++x) drawn += At(x, y) != 255;
  EXPECT_GT(drawn, 1000);
}

TEST(SetDataViewportTest, FitsTrueScaleAboutTheCentre) {
  SetDebugMode(true);  // no PLOTKIT calls: only the limits
  testing::internal::CaptureStdout();
  double vx1 = 10, vx2 = 110, vy1 = 10, vy2 = 90;
  // 50 m across, 10 m deep: relatively wider than the viewport, so its
  // height shrinks: 100 units for 50 m is 2 per metre, 20 units for 10 m.
  EXPECT_EQ(SetDataViewport(1000, 750, 1, 0, 50, -10, 0, &vx1, &vx2, &vy1, &vy2), 0);
  EXPECT_DOUBLE_EQ(vx1, 10);
  EXPECT_DOUBLE_EQ(vx2, 110);
  EXPECT_DOUBLE_EQ(vy1, 40);
  EXPECT_DOUBLE_EQ(vy2, 60);
  // Exaggerated twice: twice as tall.
  vx1 = 10, vx2 = 110, vy1 = 10, vy2 = 90;
  EXPECT_EQ(SetDataViewport(1000, 750, 2, 0, 50, -10, 0, &vx1, &vx2, &vy1, &vy2), 0);
  EXPECT_DOUBLE_EQ(vy1, 30);
  EXPECT_DOUBLE_EQ(vy2, 70);
  // An exaggeration of 0 counts as 1.
  vx1 = 10, vx2 = 110, vy1 = 10, vy2 = 90;
  EXPECT_EQ(SetDataViewport(1000, 750, 0, 0, 50, -10, 0, &vx1, &vx2, &vy1, &vy2), 0);
  EXPECT_DOUBLE_EQ(vy1, 40);
  // Data taller than the viewport: its width shrinks.
  vx1 = 10, vx2 = 110, vy1 = 10, vy2 = 90;
  EXPECT_EQ(SetDataViewport(1000, 750, 1, 0, 10, -40, 0, &vx1, &vx2, &vy1, &vy2), 0);
  EXPECT_DOUBLE_EQ(vx1, 50);
  EXPECT_DOUBLE_EQ(vx2, 70);
  // Degenerate viewport or window: statuses 1 and 2, limits kept.
  vx1 = 10, vx2 = 10;
  EXPECT_EQ(SetDataViewport(1000, 750, 1, 0, 10, -40, 0, &vx1, &vx2, &vy1, &vy2), 1);
  vx2 = 110;
  EXPECT_EQ(SetDataViewport(1000, 750, 1, 5, 5, -40, 0, &vx1, &vx2, &vy1, &vy2), 2);
  EXPECT_DOUBLE_EQ(vx1, 10);
  EXPECT_DOUBLE_EQ(vx2, 110);
  testing::internal::GetCapturedStdout();
  SetDebugMode(false);
}

// ------------------------------------------------------------ wiggles
// Columns of the page holding colour `c` in row y.
std::vector<int> ColumnsOf(int y, int c) {
  std::vector<int> xs;
  if (y < 0 || y >= kPage) return xs;
  for (int x = 0; x < kPage; ++x)
    if (pk_array_8[kPage - 1 - y][x] == c) xs.push_back(x);
  return xs;
}

struct WiggleCase {
  const char* name;
  double width, clip;
  int fill;
  int value;             // every sample's byte
  std::vector<int> row;  // pixel columns lit in a middle row
};
void PrintTo(const WiggleCase& c, std::ostream* os) { *os << c.name; }
class WiggleTest : public DrawTest, public testing::WithParamInterface<WiggleCase> {};

TEST_P(WiggleTest, SpanClipAndFill) {
  const WiggleCase& c = GetParam();
  ASSERT_TRUE(OpenPageArray(kPage, kPage, 255));
  // Window 0..100 over pixels 0..100: one trace at x = 50.
  InfoStruct info = TimeViewport({50}, Range(10, 1, 81), [](long, long) { return 0; });
  info.vx1 = 0;
  info.vx2 = 100;
  info.vy1 = 0;
  info.vy2 = 100;
  info.left = 0;
  info.right = 100;
  info.bottom = 0;
  info.top = 100;
  const int value = c.value;
  for (long j = 0; j < info.num_rows; ++j) info.image[j][0] = uint8_t(value);
  info.wiggle_width = c.width;
  info.wiggle_clip = c.clip;
  info.wiggle_fill = c.fill;
  info.wiggle_color = 3;
  ASSERT_EQ(DisplayWiggle8(kPage, &info), 0);
  EXPECT_EQ(ColumnsOf(50, 3), c.row);
}

INSTANTIATE_TEST_SUITE_P(
    Wiggles, WiggleTest,
    testing::Values(
        // Span 10 around the trace: byte 255 at 50 + 5, byte 0 at 45.
        WiggleCase{"SpanPositive", 10, 100, 0, 255, {55}},
        WiggleCase{"SpanNegative", 10, 100, 0, 0, {45}},
        // Clip 50 % of the span: cut at +-2.5.
        WiggleCase{"ClipPositive", 10, 50, 0, 255, {52}},
        WiggleCase{"ClipNegative", 10, 50, 0, 0, {47}},
        // Fill of the right half hatches from the trace to the wiggle.
        WiggleCase{"FillRight", 10, 100, 1, 255, {50, 51, 52, 53, 54, 55}},
        WiggleCase{"FillRightLeavesLeft", 10, 100, 1, 0, {45}},
        WiggleCase{"FillLeft", 10, 100, -1, 0, {45, 46, 47, 48, 49, 50}}),
    [](const testing::TestParamInfo<WiggleCase>& i) { return std::string(i.param.name); });

TEST_F(DrawTest, SelectWigglesReadTheImageBack) {
  ASSERT_TRUE(OpenPageArray(kPage, kPage, 255));
  InfoStruct info = TimeViewport(Range(0, 1, 81), Range(0, 1, 81), [](long, long) { return 255; });
  info.wiggle_traceval = {{40, 0}};
  info.num_wiggles = 1;
  info.wiggle_width = 10;
  info.wiggle_color = 3;
  ASSERT_EQ(DisplayImage8(kPage, kPage, &info), 0);
  EXPECT_DOUBLE_EQ(info.wiggle_traceval[0][1], 50);  // its pixel column
  ASSERT_EQ(PlotSelectWiggles8(kPage, &info), 0);
  // Byte 255 read back: the wiggle runs 4 units (5 pixels on this window of
  // 80 units over 80 pixels... 10 % of 80 = 8 units wide) right of x = 40.
  const std::vector<int> lit = ColumnsOf(50, 3);
  ASSERT_EQ(lit.size(), 1u);
  EXPECT_EQ(lit[0], 54);
  info.coord_mode = kCoordDepth;
  EXPECT_EQ(PlotSelectWiggles8(kPage, &info), 3);
  info.wiggle_traceval.clear();
  EXPECT_EQ(PlotSelectWiggles8(kPage, &info), 1);
}

TEST_F(DrawTest, SelectWiggleHatchVisitsOnlyTheWindow) {
  ASSERT_TRUE(OpenPageArray(kPage, kPage, 255));
  // Rows 100 pixels apart from far below to far above the viewport (pixel
  // rows 10..90, window 0..80): each segment spans 100 window units while
  // only the one crossing the window shows.  The page is background 255, so
  // every sample lies right of the trace and the right half is filled.
  InfoStruct info = TimeViewport({0}, Range(-4990, 100, 101), [](long, long) { return 0; });
  info.wiggle_traceval = {{40, 50}};
  info.num_wiggles = 1;
  info.wiggle_width = 10;
  info.wiggle_fill = 1;
  info.wiggle_color = 3;
  const long before = HatchLinesDrawn();
  ASSERT_EQ(PlotSelectWiggles8(kPage, &info), 0);
  const long drawn = HatchLinesDrawn() - before;
  // One line a window unit inside 0..80 (a segment's end may repeat one).
  EXPECT_GE(drawn, 81);
  EXPECT_LE(drawn, 83);
  // The hatch still fills from the trace (x = 40) to the wiggle (x = 44).
  EXPECT_EQ(ColumnsOf(50, 3), (std::vector<int>{50, 51, 52, 53, 54}));
}

TEST_F(DrawTest, WiggleHatchOfANarrowWindowStaysSmall) {
  ASSERT_TRUE(OpenPageArray(kPage, kPage, 255));
  // A window 0.0001 units high over samples 0..80: one hatch line a page
  // pixel would be 800,000 lines a segment, nearly all off the page.
  InfoStruct info = TimeViewport(Range(10, 10, 7), Range(0, 1, 81), [](long, long) { return 255; });
  info.bottom = 0;
  info.top = 0.0001;
  info.wiggle_width = 50;
  info.wiggle_fill = 1;
  info.wiggle_color = 3;
  const long before = HatchLinesDrawn();
  ASSERT_EQ(DisplayWiggle8(kPage, &info), 0);
  const long drawn = HatchLinesDrawn() - before;
  // Only the first segment of each trace (0..1) meets the window: at most
  // one line a pixel row of the viewport, plus its end.
  EXPECT_GT(drawn, 0);
  EXPECT_LE(drawn, 7 * 82);
}

// ------------------------------------------------------------ hyperbola
TEST(HyperbolaTest, ApexAtTwiceDepthLessRadiusOverVelocity) {
  InfoStruct info;
  info.obj_depth = 1.5;
  info.obj_radius = 0.001;
  info.ant_sep = 0;
  info.obj_loc = 20;
  info.hyp_vel = 0.1;
  EXPECT_NEAR(HyperbolaTime(info, 20), 2 * (1.5 - 0.001) / 0.1, 1e-12);
  EXPECT_GT(HyperbolaTime(info, 22), HyperbolaTime(info, 20));
  EXPECT_NEAR(HyperbolaTime(info, 18), HyperbolaTime(info, 22), 1e-12);
  // Separated antennas: each leg from its own antenna.
  info.ant_sep = 1;
  EXPECT_NEAR(HyperbolaTime(info, 20), 2 * (std::hypot(0.5, 1.5) - 0.001) / 0.1, 1e-12);
}

TEST_F(DrawTest, HyperbolaDrawsItsApexAndOnlyInModeFour) {
  ASSERT_TRUE(OpenPageArray(kPage, kPage, 255));
  InfoStruct info = TimeViewport({0, 1}, {0, 1}, [](long, long) { return 0; });
  info.coord_mode = kCoordRawTraces;
  EXPECT_EQ(PlotHyperbola8(&info), 1);
  info.coord_mode = kCoordRubberSheet;
  info.vx1 = 0, info.vx2 = 100, info.vy1 = 0, info.vy2 = 100;
  info.left = 0, info.right = 100, info.bottom = 1000, info.top = 0;  // 10 ns a row, growing downwards
  info.horiz_start = 100;  // drawn from right to left
  info.horiz_stop = 0;
  info.obj_loc = 50;
  info.obj_depth = 20.001;
  info.obj_radius = 0.001;
  info.hyp_vel = 0.1;  // apex at 400 ns: pixel row 60
  info.hyp_color = 5;
  ASSERT_EQ(PlotHyperbola8(&info), 0);
  EXPECT_EQ(pk_array_8[kPage - 1 - 60][50], 5);
  // The curve reaches both ends of the profile.
  const int row5 = 100 - int(HyperbolaTime(info, 5) / 10);
  ASSERT_GE(row5, 0);
  // The curve is symmetric about the object: the row of x = 5 is crossed
  // again near x = 95.
  const std::vector<int> cols = ColumnsOf(row5, 5);
  ASSERT_FALSE(cols.empty());
  EXPECT_LE(cols.front(), 8);
  EXPECT_GE(cols.back(), 92);
}

// A gather of 51 traces stretched over 826 page columns: every pixel of
// the columns between two drawn traces lies within the range the two
// traces have on its row, whatever the traces hold.
struct StretchCase {
  const char* name;
  int (*value)(long j, long i);
};
void PrintTo(const StretchCase& c, std::ostream* os) { *os << c.name; }
class StretchTest : public DrawTest, public testing::WithParamInterface<StretchCase> {};

TEST_P(StretchTest, ColumnsBetweenTracesStayWithinTheirRange) {
  ASSERT_TRUE(OpenPageArray(1024, 768, 255));
  // 51 traces over window 0..50 and 200 samples over rows three apart.
  InfoStruct info = TimeViewport(Range(0, 1, 51), Range(0, 1, 200), GetParam().value);
  info.vx1 = 10;
  info.vx2 = 10 + 826 / 7.6725;
  info.vy1 = 10;
  info.vy2 = 88;
  info.right = 50;
  info.bottom = 199;
  info.top = 0;
  ASSERT_EQ(DisplayImage8(1024, 768, &info), 0);
  std::vector<int> cols;
  for (double h : info.Hvals) cols.push_back(int(h));
  ASSERT_GT(cols.back() - cols.front(), 800);
  const int y_lo = int(std::min(info.Vvals.front(), info.Vvals.back())), y_hi = int(std::max(info.Vvals.front(), info.Vvals.back()));
  std::vector<int> outside_at(40, 0);
  int outside = 0, checked = 0;
  for (size_t t = 0; t + 1 < cols.size(); ++t)
    for (int x = cols[t] + 1; x < cols[t + 1]; ++x)
      for (int y = y_lo; y <= y_hi; ++y) {
        const int a = At(cols[t], y), b = At(cols[t + 1], y), v = At(x, y);
        ++checked;
        if (v < std::min(a, b) || v > std::max(a, b)) {
          ++outside;
          ++outside_at[size_t(std::min(x - cols[t], 39))];
        }
      }
  EXPECT_GT(checked, 100000);
  std::string where;
  for (size_t k = 0; k < outside_at.size(); ++k)
    if (outside_at[k] > 0) where += " +" + std::to_string(k) + ": " + std::to_string(outside_at[k]);
  EXPECT_EQ(outside, 0) << "pixels outside their traces' range, by column after the trace:" << where;
}

INSTANTIATE_TEST_SUITE_P(
    Gathers, StretchTest,
    testing::Values(StretchCase{"Layers", [](long j, long i) { return int(128 + 100 * std::sin(j * 0.3 + i * 0.7)); }},
                    StretchCase{"AlternatingTraces", [](long j, long i) { return i % 2 == 0 ? 60 : int(150 + j % 50); }},
                    StretchCase{"Smooth", [](long j, long i) { return int(40 + j / 2 + i); }}),
    [](const testing::TestParamInfo<StretchCase>& i) { return std::string(i.param.name); });

}  // namespace
