// Axes (tick rules, annotations, sides without room), annotation formats and
// the label-file language of RADSCOPE, checked as plans and on small pages.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "../../plotkit/plotkit_fixture.h"
#include "cmd_reader.h"
#include "platform.h"
#include "plotkit.h"
#include "radscope_axis.h"
#include "testsupport.h"

namespace {

// ------------------------------------------------------------ SetLabel
struct LabelCase {
  const char* name;
  int left, right;
  double value;
  int status;
  const char* text;
  int left_out, right_out;
};
void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.name; }

class SetLabelTest : public testing::TestWithParam<LabelCase> {};

TEST_P(SetLabelTest, ChoosesDigitsAndFormats) {
  const LabelCase& c = GetParam();
  int l = c.left, r = c.right;
  std::string text = "unchanged";
  EXPECT_EQ(SetLabel(l, r, c.value, text), c.status);
  EXPECT_EQ(text, c.text);
  if (c.status == 0) {
    EXPECT_EQ(l, c.left_out);
    EXPECT_EQ(r, c.right_out);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, SetLabelTest,
    testing::Values(LabelCase{"ThreeDecimals", 0, -1, 0.105, 0, "0.105", 1, 3},
                    LabelCase{"OneDecimal", 0, -1, 0.5, 0, "0.5", 1, 1},
                    LabelCase{"SevenDigitsFail", 0, -1, 1234567, 1, "unchanged", 0, 0},
                    LabelCase{"SevenDigitsFailEvenWithGivenLeft", 2, -1, 1234567, 1, "unchanged", 0, 0},
                    LabelCase{"SixDigitsFit", 0, -1, 999999, 0, "999999", 6, 0},
                    LabelCase{"Whole", 0, -1, 5, 0, "5", 1, 0},
                    LabelCase{"Ten", 0, -1, 10, 0, "10", 2, 0},
                    LabelCase{"Zero", 0, -1, 0, 0, "0", 1, 0},
                    LabelCase{"NegativeDecimal", 0, -1, -2.5, 0, "-2.5", -1, 1},
                    LabelCase{"NegativeWhole", 0, -1, -40, 0, "-40", -2, 0},
                    LabelCase{"GivenDecimals", 0, 2, 3.14159, 0, "3.14", 1, 2},
                    LabelCase{"GivenLeftPadsWidth", 3, 1, 2.5, 0, "  2.5", 3, 1},
                    LabelCase{"DecimalsCappedAtThree", 0, 5, 1.23456, 0, "1.235", 1, 3},
                    LabelCase{"GivenLeftTooWide", 7, 0, 1, 1, "unchanged", 0, 0},
                    LabelCase{"AlmostWholeRounds", 0, 0, 2.9999999, 0, "3", 1, 0}),
    [](const testing::TestParamInfo<LabelCase>& i) { return std::string(i.param.name); });

// ------------------------------------------------------------ nice interval
struct NiceCase {
  const char* name;
  double in, out;
};
void PrintTo(const NiceCase& c, std::ostream* os) { *os << c.name; }
class NiceIntervalTest : public testing::TestWithParam<NiceCase> {};

TEST_P(NiceIntervalTest, RoundsUpToNextNiceValue) {
  double v = GetParam().in;
  ASSERT_TRUE(NiceTickInterval(v));
  EXPECT_NEAR(v, GetParam().out, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Values, NiceIntervalTest,
    testing::Values(NiceCase{"ElevenToTwenty", 11.1, 20}, NiceCase{"NegativeKeepsSign", -11.1, -20},
                    NiceCase{"TwoToTwoAndAHalf", 2, 2.5}, NiceCase{"FiveToTen", 5, 10},
                    NiceCase{"ThreeToFive", 3, 5}, NiceCase{"TenthsUseTenthMultiple", 0.111, 0.2},
                    NiceCase{"NegativeTenths", -0.111, -0.2}, NiceCase{"Hundredths", 0.034, 0.05},
                    NiceCase{"Thousands", 1200, 2000}, NiceCase{"TinyStays", 0.0005, 0.0005}),
    [](const testing::TestParamInfo<NiceCase>& i) { return std::string(i.param.name); });

TEST(NiceIntervalTest, SevenDigitIntervalCannotBeFormatted) {
  double v = 2500000;
  EXPECT_FALSE(NiceTickInterval(v));
}

TEST(ThinTickCountTest, HalvesUntilFivePixelsApart) {
  EXPECT_EQ(ThinTickCount(9, 80, 7.68), 9);  // 68 pixels apart
  EXPECT_EQ(ThinTickCount(9, 10, 2), 4);     // 2.2 pixels apart -> 4 intervals: 5 pixels
  EXPECT_EQ(ThinTickCount(9, 1, 1), 0);      // no room for any
  EXPECT_EQ(ThinTickCount(-3, 50, 7), 0);    // a negative count ends too
}

// ------------------------------------------------------------ axis plans
// A 1000 × 750 page (P = 133.33) with the data viewport 20..110 by 20..90.
AxisArgs BaseAxis(int side, double amin, double amax) {
  AxisArgs a;
  a.side = side;
  a.vcols = 1000;
  a.vrows = 750;
  a.tick_show = 1;
  a.tick_num = 9;
  a.tick_ano = 1;
  a.axis_min = amin;
  a.axis_max = amax;
  a.tick_start = INVALID_VALUE;
  a.tick_int = INVALID_VALUE;
  a.tick_abs_min = amin;
  a.tick_abs_max = amax;
  a.vx1 = 20;
  a.vx2 = 110;
  a.vy1 = 20;
  a.vy2 = 90;
  return a;
}

std::vector<double> TickValues(const AxisPlan& p) {
  std::vector<double> v;
  for (const AxisTick& t : p.ticks) v.push_back(t.value);
  return v;
}
std::vector<std::string> Annotations(const AxisPlan& p) {
  std::vector<std::string> v;
  for (const AxisTick& t : p.ticks)
    if (t.annotated) v.push_back(t.text);
  return v;
}

// A text without the spaces a number format puts before it.
std::string Trimmed(const std::string& text) {
  const size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text.substr(start);
}

struct TickCase {
  const char* name;
  int side;
  double amin, amax;
  int tick_num;
  double interval;
  std::vector<double> ticks;
  std::vector<std::string> texts;
};
void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }
class AxisTicksTest : public testing::TestWithParam<TickCase> {};

TEST_P(AxisTicksTest, NiceIntervalStartAndAnnotations) {
  const TickCase& c = GetParam();
  AxisArgs a = BaseAxis(c.side, c.amin, c.amax);
  a.tick_num = c.tick_num;
  const AxisPlan p = PlanAxis(a);
  ASSERT_EQ(p.status, 0);
  EXPECT_NEAR(p.tick_int, c.interval, 1e-12);
  const std::vector<double> got = TickValues(p);
  ASSERT_EQ(got.size(), c.ticks.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.ticks[i], 1e-9) << i;
  EXPECT_EQ(Annotations(p), c.texts);
}

INSTANTIATE_TEST_SUITE_P(
    Axes, AxisTicksTest,
    testing::Values(
        // Time growing downwards on a left axis: 0 ns at the top, 100 ns at the bottom.
        TickCase{"TimeDownLeft", DA_LEFT, 100, 0, 9, -20, {100, 80, 60, 40, 20, 0},
                 {"100", "80", "60", "40", "20", "0"}},
        TickCase{"ZeroToTenRight", DA_RIGHT, 0, 10, 5, 2.5, {0, 2.5, 5, 7.5, 10},
                 {"0", "2.5", "5", "7.5", "10"}},
        TickCase{"ZeroToOneBottom", DA_BOTTOM, 0, 1, 9, 0.2, {0, 0.2, 0.4, 0.6, 0.8, 1},
                 {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
        TickCase{"OneToZeroTop", DA_TOP, 1, 0, 9, -0.2, {1, 0.8, 0.6, 0.4, 0.2, 0},
                 {"1", "0.8", "0.6", "0.4", "0.2", "0"}},
        // Start not on a multiple: the first multiple at or before the
        // minimum, passed over when outside.
        TickCase{"StartOffMultiple", DA_BOTTOM, 3, 47, 4, 20, {20, 40}, {"20", "40"}}),
    [](const testing::TestParamInfo<TickCase>& i) { return std::string(i.param.name); });

TEST(AxisPlanTest, SkipAndMiddleTicksSetLengths) {
  AxisArgs a = BaseAxis(DA_RIGHT, 0, 10);
  a.tick_num = 5;
  a.tick_skip = 1;
  AxisPlan p = PlanAxis(a);
  ASSERT_EQ(p.ticks.size(), 5u);
  const double t = p.tick_size;
  EXPECT_GT(t, 0);
  const double halves[5] = {1, 0.5, 1, 0.5, 1};
  for (int i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(p.ticks[size_t(i)].length, halves[i] * t) << i;
    EXPECT_EQ(p.ticks[size_t(i)].annotated, i % 2 == 0) << i;
  }
  a.tick_mid_skip = 0;  // every tick a middle one, unless major
  p = PlanAxis(a);
  ASSERT_EQ(p.ticks.size(), 5u);
  EXPECT_DOUBLE_EQ(p.ticks[1].length, 0.75 * t);
  EXPECT_DOUBLE_EQ(p.ticks[2].length, t);
}

TEST(AxisPlanTest, InwardTicksAreNegativeWithHalfOffset) {
  AxisArgs a = BaseAxis(DA_LEFT, 0, 70);
  const AxisPlan out = PlanAxis(a);
  a.tick_show = -1;
  const AxisPlan in = PlanAxis(a);
  ASSERT_EQ(out.status, 0);
  ASSERT_EQ(in.status, 0);
  // 70 units over 70 page units: 0.9 page units of tick.
  EXPECT_NEAR(out.tick_size, 0.9, 1e-12);
  EXPECT_NEAR(in.tick_size, -0.9, 1e-12);
  EXPECT_NEAR(in.ano_offset, out.ano_offset / 2, 1e-12);
}

TEST(AxisPlanTest, CrowdedBottomAnnotationsAreLeftOutTicksKept) {
  // Values of four integer digits and one decimal: width unit 1.6 × 10/90,
  // separation 5 × 1.5 × that = 0.833 ... per 10 units spread over 90 page units.
  AxisArgs a = BaseAxis(DA_BOTTOM, 1000, 1010);
  a.vx1 = 20;
  a.vx2 = 30;  // 10 page units long: separation 5 × 1.5 × 1.6 = 12 units
  a.tick_start = 1000.5;
  a.tick_int = 1;
  a.tick_num = 1;
  a.vcols = 10000;  // enough pixels that no thinning interferes
  a.vrows = 7500;
  AxisPlan p = PlanAxis(a);
  ASSERT_EQ(p.status, 0);
  EXPECT_EQ(p.ticks.size(), 10u);
  EXPECT_EQ(Annotations(p), (std::vector<std::string>{"1000.5"}));
  a.vx2 = 110;  // 90 page units: separation 1.33 units
  p = PlanAxis(a);
  EXPECT_EQ(p.ticks.size(), 10u);
  EXPECT_EQ(Annotations(p), (std::vector<std::string>{"1000.5", "1002.5", "1004.5", "1006.5", "1008.5"}));
}

struct RoomCase {
  const char* name;
  int side;
  double vx1, vx2, vy1, vy2;
  int status;
};
void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.name; }
class AxisRoomTest : public testing::TestWithParam<RoomCase> {};

TEST_P(AxisRoomTest, SidesOnThePageEdgeAndBadViewports) {
  const RoomCase& c = GetParam();
  AxisArgs a = BaseAxis(c.side, 0, 10);
  a.vx1 = c.vx1;
  a.vx2 = c.vx2;
  a.vy1 = c.vy1;
  a.vy2 = c.vy2;
  const AxisPlan p = PlanAxis(a);
  EXPECT_EQ(p.status, c.status);
  if (p.status != 0) return;
  // The strip has depth on the page (on the page's edge it reaches inward
  // over the frame) and maps the frame's line where the frame lies.
  EXPECT_GE(p.strip_vp[1] - p.strip_vp[0], kThinStripDepth);
  EXPECT_GE(p.strip_vp[3] - p.strip_vp[2], kThinStripDepth);
  const bool upright = c.side == DA_LEFT || c.side == DA_RIGHT;
  const double frame = c.side == DA_LEFT ? c.vx1 : c.side == DA_RIGHT ? c.vx2 : c.side == DA_BOTTOM ? c.vy1 : c.vy2;
  const double* vp = upright ? p.strip_vp : p.strip_vp + 2;
  const double* win = upright ? p.strip_win : p.strip_win + 2;
  EXPECT_NEAR(win[0] + (frame - vp[0]) * (win[1] - win[0]) / (vp[1] - vp[0]), frame, 1e-9);
  // Its tick marks end at the page's edge.
  const double width = 100.0 * a.vcols / a.vrows;
  for (const PageRect& t : AxisTickBoxes(a)) {
    EXPECT_GE(t.x0, -1e-9);
    EXPECT_LE(t.x1, width + 1e-9);
    EXPECT_GE(t.y0, -1e-9);
    EXPECT_LE(t.y1, 100 + 1e-9);
  }
}

constexpr double kP = 100.0 * 1000 / 750;
INSTANTIATE_TEST_SUITE_P(
    Sides, AxisRoomTest,
    testing::Values(RoomCase{"RightAtPageEdge", DA_RIGHT, 20, kP, 20, 90, 0},
                    RoomCase{"LeftStillDrawn", DA_LEFT, 20, kP, 20, 90, 0},
                    RoomCase{"LeftAtZero", DA_LEFT, 0, 100, 20, 90, 0},
                    RoomCase{"TopAtHundred", DA_TOP, 20, 100, 20, 100, 0},
                    RoomCase{"TitleAtHundred", DA_TITLE, 20, 100, 20, 100, 0},
                    RoomCase{"BottomAtZero", DA_BOTTOM, 20, 100, 0, 90, 0},
                    RoomCase{"BottomAFifthFromTheEdge", DA_BOTTOM, 20, 100, 0.2, 90, 0},
                    RoomCase{"RightAHundredthFromTheEdge", DA_RIGHT, 20, kP - 0.01, 20, 90, 0},
                    RoomCase{"UnknownSide", 7, 20, 100, 20, 90, 1},
                    RoomCase{"EqualX", DA_LEFT, 20, 20, 20, 90, 3},
                    RoomCase{"ReversedY", DA_LEFT, 20, 100, 90, 20, 3}),
    [](const testing::TestParamInfo<RoomCase>& i) { return std::string(i.param.name); });

// A side on the page's edge, or a fraction of a page unit from it, on a
// 640 x 480 page: each of its texts (the numbers and the title) is either
// drawn whole and legible (a box with height and width, capitals of 7
// pixels at least) or named in a note, never both, and no text is counted
// as drawn with an empty box.  (Such a side drew nothing and said nothing,
// or, a fifth of a page unit from the edge, listed its numbers as drawn
// with boxes of no height.)
struct EdgeCase {
  const char* name;
  int side;
  double vx1, vx2, vy1, vy2;
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }
class EdgeSideTest : public PlotkitTest, public testing::WithParamInterface<EdgeCase> {};

TEST_P(EdgeSideTest, EveryTextDrawnLegibleOrNamed) {
  const EdgeCase& c = GetParam();
  ArrayPage page(640, 480, 8);
  pk_select_font("pk");
  pk_record_labels(1);
  AxisArgs a = BaseAxis(c.side, 0, 10);
  a.vcols = 640;
  a.vrows = 480;
  a.vx1 = c.vx1, a.vx2 = c.vx2, a.vy1 = c.vy1, a.vy2 = c.vy2;
  a.ink = 9;
  a.title = c.side == DA_TITLE ? "Viewport 2" : "Time (ns)";
  a.viewport_number = 2;
  std::vector<TextNote> notes;
  a.notes = &notes;
  std::vector<std::string> texts = {a.title};
  if (c.side != DA_TITLE)
    for (const std::string& t : Annotations(PlanAxis(a))) texts.push_back(Trimmed(t));
  ASSERT_GT(texts.size(), c.side == DA_TITLE ? 0u : 3u);
  ASSERT_EQ(DrawAxis(a), 0);

  for (int i = 0; i < pk_recorded_label_count(); ++i) {
    const PkLabelRecord& l = *pk_recorded_label(i);
    EXPECT_GT(l.x1 - l.x0, 1) << "\"" << l.text << "\" drawn with no width";
    EXPECT_GT(l.y1 - l.y0, 1) << "\"" << l.text << "\" drawn with no height";
    EXPECT_GE(l.cap, kLegibleCapPixels - 0.01) << "\"" << l.text << "\" drawn below the legible size";
  }
  for (const std::string& text : texts) {
    int drawn = 0, named = 0;
    for (int i = 0; i < pk_recorded_label_count(); ++i) drawn += Trimmed(pk_recorded_label(i)->text) == text;
    for (const TextNote& n : notes) named += n.line.find("\"" + text + "\" of ") != std::string::npos;
    EXPECT_EQ(drawn + named, 1) << "\"" << text << "\" drawn " << drawn << " times, named " << named << " times";
  }
}

constexpr double kP640 = 100.0 * 640 / 480;
INSTANTIATE_TEST_SUITE_P(
    Sides, EdgeSideTest,
    testing::Values(EdgeCase{"TopOnTheEdge", DA_TOP, 20, 110, 20, 100},
                    EdgeCase{"TitleOnTheEdge", DA_TITLE, 20, 110, 20, 100},
                    EdgeCase{"LeftOnTheEdge", DA_LEFT, 0, 110, 20, 90},
                    EdgeCase{"BottomOnTheEdge", DA_BOTTOM, 20, 110, 0, 90},
                    EdgeCase{"BottomAFifthFromTheEdge", DA_BOTTOM, 20, 110, 0.2, 90},
                    EdgeCase{"RightOnTheEdge", DA_RIGHT, 20, kP640, 20, 90},
                    EdgeCase{"RightNearTheEdge", DA_RIGHT, 20, 133.3, 20, 90},
                    // With room, every text drawn where asked.
                    EdgeCase{"LeftWithRoom", DA_LEFT, 20, 110, 20, 90}),
    [](const testing::TestParamInfo<EdgeCase>& i) { return std::string(i.param.name); });

TEST(AxisPlanTest, WalkFromFarStartIsBounded) {
  AxisArgs a = BaseAxis(DA_LEFT, 0, 10);
  a.tick_start = -1e6;
  a.tick_int = 0.25;
  const auto t0 = std::chrono::steady_clock::now();
  AxisPlan p = PlanAxis(a);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  ASSERT_FALSE(p.ticks.empty());
  EXPECT_EQ(p.ticks.front().value, 0);
  EXPECT_EQ(p.ticks.size(), 41u);
  // An axis that would need more ticks than the bound stops at the bound.
  a = BaseAxis(DA_LEFT, 0, 1e6);
  a.tick_start = 0;
  a.tick_int = 1;
  p = PlanAxis(a);
  EXPECT_EQ(p.ticks.size(), size_t(kMaxAxisTicks));
}

TEST(AxisPlanTest, AbsoluteLimitsNarrowTheTicks) {
  AxisArgs a = BaseAxis(DA_RIGHT, 0, 10);
  a.tick_num = 5;
  a.tick_abs_min = 3;
  a.tick_abs_max = 8;
  const AxisPlan p = PlanAxis(a);
  EXPECT_EQ(TickValues(p), (std::vector<double>{5, 7.5}));
}

TEST(AxisPlanTest, TitlePositions) {
  AxisArgs a = BaseAxis(DA_TITLE, 0, 10);
  a.title = "Profile";
  AxisPlan p = PlanAxis(a);
  ASSERT_EQ(p.status, 0);
  EXPECT_TRUE(p.ticks.empty());
  EXPECT_NEAR(p.title_x, 5, 1e-12);
  EXPECT_NEAR(p.title_y, 90 + 4 * p.ano_offset, 1e-12);
  EXPECT_EQ(p.title_lorg, 6);

  a = BaseAxis(DA_LEFT, 0, 70);
  a.title = "Depth";
  p = PlanAxis(a);
  ASSERT_EQ(p.status, 0);
  // Annotations "0" .. "70": one integer... two digits at most, no decimals.
  EXPECT_NEAR(p.title_x, 20 - (2 + 0 + 2.5) * p.ano_width, 1e-9);
  EXPECT_NEAR(p.title_angle, std::acos(-1.0) / 2, 1e-12);
  a.tick_ano = 0;  // no annotation: the title sits next to the ticks
  p = PlanAxis(a);
  EXPECT_NEAR(p.title_x, 20 - 2.5 * p.ano_width, 1e-9);
}

// ------------------------------------------------------------ drawn axes
class DrawnAxisTest : public PlotkitTest {};

// Ink pixels of colour `ink` in the page's pixel columns x0..x1 (inclusive).
int InkInColumns(const ArrayPage& page, int x0, int x1, int ink) {
  int n = 0;
  for (int y = 0; y < page.h; ++y)
    for (int x = x0; x <= x1; ++x) n += int(page.AtXY(x, y)) == ink;
  return n;
}

TEST_F(DrawnAxisTest, OutwardTicksStayInTheStripInwardOnesEnterTheViewport) {
  for (int show : {1, -1}) {
    ArrayPage page(400, 300, 8);
    pk_select_font("pk");
    // The data viewport from x = 40 to 120 page units (pixels 120..360).
    EXPECT_EQ(DrawAxis(DA_LEFT, 9, 400, 300, show, 5, 0, 0, -1, 0, -1, 0, 10, INVALID_VALUE, INVALID_VALUE, 0, 10,
                       0, 0, 0, 40, 120, 10, 90, ""),
              0);
    const int edge = int(40 * 2.99);
    const int outside = InkInColumns(page, 0, edge - 1, 9);
    const int inside = InkInColumns(page, edge + 2, 399, 9);
    if (show > 0) {
      EXPECT_GT(outside, 0);
      EXPECT_EQ(inside, 0);
    } else {
      EXPECT_EQ(outside, 0);
      EXPECT_GT(inside, 0);
    }
  }
}

// A viewport title under the text of a viewport above (`text_ceiling`):
// kept where it is asked when it clears that text, else moved under it and
// above its own frame at its size, drawn smaller where the room is too low
// (never below the legible size on the page), and left out, with a note
// naming it, where even that does not fit.
enum class TitleFate { Kept, Moved, Smaller, LeftOut };
struct CeilingCase {
  const char* name;
  double title_offset;
  double ceiling;  // above the frame, in heights of the full-size title
  TitleFate fate;
};
void PrintTo(const CeilingCase& c, std::ostream* os) { *os << c.name; }
class TitleCeilingTest : public PlotkitTest, public testing::WithParamInterface<CeilingCase> {};

TEST_P(TitleCeilingTest, TitleLiesBetweenTheTextAboveAndItsFrame) {
  const CeilingCase& c = GetParam();
  ArrayPage page(800, 600, 8);
  pk_select_font("pk");
  pk_record_labels(1);
  AxisArgs a = BaseAxis(DA_TITLE, 0, 10);
  a.vcols = 800;
  a.vrows = 600;
  a.vy1 = 10;
  a.vy2 = 50;
  a.title = "Viewport";
  a.viewport_number = 4;
  a.title_offset = c.title_offset;
  a.measure_only = true;
  double free_top = 0, free_bottom = 0;
  ASSERT_EQ(DrawAxis(a, &free_top, &free_bottom), 0);
  const double h = free_top - free_bottom;
  ASSERT_GT(h, 1);
  ASSERT_GT(free_bottom, a.vy2) << "the title asked for lies above its frame";

  // Drawn alone, the title as asked: its box on the page.
  a.measure_only = false;
  a.ink = 9;
  ASSERT_EQ(DrawAxis(a), 0);
  ASSERT_EQ(pk_recorded_label_count(), 1);
  const PkLabelRecord asked = *pk_recorded_label(0);
  pk_record_labels(1);
  std::fill(page.bytes8.begin(), page.bytes8.end(), uint8_t(0));

  a.text_ceiling = a.vy2 + c.ceiling * h;
  std::vector<TextNote> notes;
  a.notes = &notes;
  ASSERT_EQ(DrawAxis(a), 0);
  const PkLabelRecord* drawn = pk_recorded_label_count() == 1 ? pk_recorded_label(0) : nullptr;
  switch (c.fate) {
    case TitleFate::Kept:
      ASSERT_NE(drawn, nullptr);
      EXPECT_DOUBLE_EQ(drawn->y0, asked.y0);
      EXPECT_DOUBLE_EQ(drawn->x0, asked.x0);
      EXPECT_TRUE(notes.empty());
      break;
    case TitleFate::Moved:
      ASSERT_NE(drawn, nullptr);
      EXPECT_LT(drawn->y0, asked.y0);
      EXPECT_NEAR(drawn->cap, asked.cap, 0.01);
      EXPECT_TRUE(notes.empty());
      break;
    case TitleFate::Smaller:
      ASSERT_NE(drawn, nullptr);
      EXPECT_LT(drawn->cap, asked.cap - 0.5);
      EXPECT_GE(drawn->cap, kLegibleCapPixels - 0.01);
      ASSERT_EQ(notes.size(), 1u);
      EXPECT_EQ(notes[0].line.rfind("Title \"Viewport\" of viewport 4 drawn at ", 0), 0u) << notes[0].line;
      break;
    case TitleFate::LeftOut:
      EXPECT_EQ(drawn, nullptr);
      ASSERT_EQ(notes.size(), 1u);
      EXPECT_EQ(notes[0].line.rfind("Title \"Viewport\" of viewport 4 left out: ", 0), 0u) << notes[0].line;
      break;
  }
  // Drawn, the title's ink lies between the frame's top line and the
  // lowest row of the text above (and the page is blank when it is left
  // out).  A page unit is a hundredth of the last row's number in pixels.
  const double ppu = (page.h - 1) / 100.0;
  const int frame_row = int(a.vy2 * ppu), ceiling_row = int(a.text_ceiling * ppu);
  int ink = 0, outside = 0;
  for (int y = 0; y < page.h; ++y)
    for (int x = 0; x < page.w; ++x) {
      if (page.AtXY(x, y) != 9) continue;
      ++ink;
      outside += y <= frame_row || y >= ceiling_row;
    }
  EXPECT_EQ(ink > 0, c.fate != TitleFate::LeftOut);
  EXPECT_EQ(outside, 0) << "title ink on the frame's rows or among the text above";
  pk_record_labels(0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TitleCeilingTest,
    testing::Values(CeilingCase{"FarBelowTheTextAboveStaysPut", 0, 3, TitleFate::Kept},
                    CeilingCase{"RaisedTitleMovesUnderTheTextAbove", 3, 2, TitleFate::Moved},
                    CeilingCase{"LowRoomDrawsItSmaller", 0, 1.0, TitleFate::Smaller},
                    CeilingCase{"LowerRoomDrawsItNoSmallerThanLegible", 0, 0.8, TitleFate::Smaller},
                    CeilingCase{"NoRoomForTheLegibleSizeLeavesItOut", 0, 0.45, TitleFate::LeftOut}),
    [](const testing::TestParamInfo<CeilingCase>& i) { return std::string(i.param.name); });

// ------------------------------------------------------------ label files
struct ParseCase {
  const char* name;
  const char* line;
  std::vector<std::string> commands;
};
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
class LabelLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(LabelLineTest, StatementsKeptAndPassedOver) {
  std::vector<std::string> got;
  for (const LabelStatement& st : ParseLabelLine(GetParam().line))
    got.push_back(LabelCommandNames()[size_t(st.command)]);
  EXPECT_EQ(got, GetParam().commands);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LabelLineTest,
    testing::Values(ParseCase{"PenLabelComment", "pen(2); label(1,2,\"Hi\"); /* pen(3); */", {"pen", "label"}},
                    ParseCase{"CapitalIsUnknown", "Pen(2)", {}},
                    ParseCase{"SemicolonInTextCuts", "label(1,2,\"a;b\")", {}},
                    ParseCase{"TooFewArguments", "plot(1,2); circle(1,2,3)", {}},
                    ParseCase{"NoParenthesis", "frame; fill", {}},
                    ParseCase{"NoClosingParenthesis", "frame(", {}},
                    ParseCase{"EmptyArguments", "frame(); clip();unclip() ;fill(); unfill()",
                              {"frame", "clip", "unclip", "fill", "unfill"}},
                    ParseCase{"BlanksAroundName", "  \tlinetype (3)", {"linetype"}},
                    ParseCase{"TooLongName", "aaaaaaaaaaaaaaaaaaaaaaaaa(1)", {}},
                    ParseCase{"ExtraTextIgnored", "rectangle(1,2,3,4,5,6) junk", {"rectangle"}},
                    ParseCase{"TextWithoutQuotes", "pk_select_font(romtrplx)", {}}),
    [](const testing::TestParamInfo<ParseCase>& i) { return std::string(i.param.name); });

TEST(LabelLineTest, ArgumentsAreConverted) {
  const auto st = ParseLabelLine("arc( 1.5, -2 ,3e1,0.25,1,0.1); label(4,5 , \"A, (b)\") ; plot(1,2,-1)");
  ASSERT_EQ(st.size(), 3u);
  EXPECT_DOUBLE_EQ(st[0].num[0], 1.5);
  EXPECT_DOUBLE_EQ(st[0].num[1], -2);
  EXPECT_DOUBLE_EQ(st[0].num[2], 30);
  EXPECT_DOUBLE_EQ(st[0].num[5], 0.1);
  EXPECT_EQ(st[1].text, "A, (b)");
  EXPECT_DOUBLE_EQ(st[1].num[1], 5);
  EXPECT_DOUBLE_EQ(st[2].num[2], -1);
}

// Every number of a label file goes through the side-file word reader: a
// statement with a word that is none is passed over and the word named.
struct LabelWordCase {
  const char* name;
  const char* line;
  std::vector<std::string> commands;  // the statements kept
  bool refused;
  std::string word;  // the first word refused
  SideFileFault::What what;
};
void PrintTo(const LabelWordCase& c, std::ostream* os) { *os << c.name; }
class LabelWordTest : public testing::TestWithParam<LabelWordCase> {};

TEST_P(LabelWordTest, RefusedWordIsNamedAndItsStatementPassedOver) {
  const LabelWordCase& c = GetParam();
  std::optional<SideFileFault> fault;
  std::vector<std::string> got;
  for (const LabelStatement& st : ParseLabelLine(c.line, &fault)) got.push_back(LabelCommandNames()[size_t(st.command)]);
  EXPECT_EQ(got, c.commands);
  ASSERT_EQ(fault.has_value(), c.refused);
  if (fault) {
    EXPECT_EQ(fault->word, c.word);
    EXPECT_EQ(fault->what, c.what);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Words, LabelWordTest,
    testing::Values(
        LabelWordCase{"SoundNumbers", "csize(0.35); plot( 1.5e1 , -2 , 1 )", {"csize", "plot"}, false, "", SideFileFault::kValue},
        LabelWordCase{"NanReal", "pen(2); csize(nan); lorg(5)", {"pen", "lorg"}, true, "nan", SideFileFault::kValue},
        LabelWordCase{"InfInViewport", "viewport(0, inf, 0, 1)", {}, true, "inf", SideFileFault::kValue},
        LabelWordCase{"BeyondTheDoubles", "label(1e309, 2, \"x\")", {}, true, "1e309", SideFileFault::kValue},
        LabelWordCase{"DecimalComma", "ldir(0,5)", {"ldir"}, false, "", SideFileFault::kValue},
        LabelWordCase{"WordForAReal", "circle(1, 2, radius, 5)", {}, true, "radius", SideFileFault::kValue},
        LabelWordCase{"FractionForAnInteger", "plot(1, 2, -1.9)", {}, true, "-1.9", SideFileFault::kWholeValue},
        LabelWordCase{"TailOnAnInteger", "pen(3abc)", {}, true, "3abc", SideFileFault::kWholeValue},
        LabelWordCase{"IntegerNoIntHolds", "linetype(2147483648)", {}, true, "2147483648", SideFileFault::kWholeValue},
        LabelWordCase{"EmptyInteger", "pen()", {}, true, "", SideFileFault::kWholeValue},
        LabelWordCase{"FirstOfTwo", "csize(x); ldir(y)", {}, true, "x", SideFileFault::kValue}),
    [](const testing::TestParamInfo<LabelWordCase>& i) { return std::string(i.param.name); });

class LabelFileTest : public PlotkitTest {};

TEST_F(LabelFileTest, DrawsWithThePenItSets) {
  TempDir dir;
  WriteFileText(dir.File("a.lbl"), "window(0,10,0,10); pen(7); plot(1,5,-2); plot(9,5,-1); /* pen(8) */\n"
                                   "Pen(9); plot(1,2,-2); plot(9,2,-1);\r\n");
  ArrayPage page(101, 101, 8);
  ASSERT_EQ(DrawLabelFile(dir.File("a.lbl").c_str()), 0);
  EXPECT_EQ(page.AtXY(50, 50), 7u);
  EXPECT_EQ(page.AtXY(50, 20), 7u);  // "Pen" is no command: still pen 7
  EXPECT_EQ(InkInColumns(page, 0, 100, 8), 0);
}

TEST_F(LabelFileTest, LongLineKeepsItsStartAndDropsTheRest) {
  TempDir dir;
  // The second statement starts beyond the 163 characters kept; were the
  // rest of the line read as a new line it would set origin 7.
  WriteFileText(dir.File("b.lbl"), "lorg(3);" + std::string(160, ' ') + "lorg(7);\n");
  ArrayPage page(50, 50, 8);
  pk_lorg = 1;
  ASSERT_EQ(DrawLabelFile(dir.File("b.lbl").c_str()), 0);
  EXPECT_EQ(pk_lorg, 3);
}

TEST_F(LabelFileTest, MissingFileReturnsOne) {
  TempDir dir;
  EXPECT_EQ(DrawLabelFile(dir.File("none.lbl").c_str()), 1);
}

}  // namespace
