// SCANLOOK's screen-free image operations: tick rule, background and gain
// rows, marks, the lateral correction and the diffraction hyperbola.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "scanlook_ops.h"

namespace {

// A small image of rows × cols bytes with per-row pointers.
struct Rows {
  int rows = 0, cols = 0;
  std::vector<unsigned char> bytes;
  std::vector<unsigned char*> ptr;
  Rows(int r, int c) : rows(r), cols(c), bytes(size_t(r) * size_t(c)) {
    for (int i = 0; i < r; ++i) ptr.push_back(&bytes[size_t(i) * size_t(c)]);
  }
  unsigned char& at(int r, int c) { return ptr[size_t(r)][c]; }
};

// ---------------------------------------------------------------- tick rule
struct TickCase {
  double window;
  double interval;
};
class TimeTick : public ::testing::TestWithParam<TickCase> {};
TEST_P(TimeTick, FollowsTheDecadeRule) {
  EXPECT_DOUBLE_EQ(TimeTickInterval(GetParam().window), GetParam().interval);
}
// Decade 0.1 with 5 of them; 10 with 4; 100 with 4; 10000 with 1; the
// boundaries (exactly 100 is still decade 10) and the "otherwise" branch.
INSTANTIATE_TEST_SUITE_P(Windows, TimeTick,
                         ::testing::Values(TickCase{0.5, 0.05}, TickCase{48, 5}, TickCase{422, 50},
                                           TickCase{15000, 1000}, TickCase{100, 10}, TickCase{250, 20},
                                           TickCase{2000, 200}, TickCase{5000, 500}, TickCase{700, 100}, TickCase{1, 0.1}));

// Every n-th tick keeps its number: the least n whose n ticks span more
// than a number's height and two pixel rows, so that whatever rows the two
// boxes' edges fall in, a blank row parts their strokes.
struct NumberEveryCase {
  double spacing, height;
  int every;
};
class TimeNumberEveryTest : public ::testing::TestWithParam<NumberEveryCase> {};
TEST_P(TimeNumberEveryTest, LeavesABlankRowBetweenNumbers) {
  const NumberEveryCase& c = GetParam();
  const int n = TimeNumberEvery(c.spacing, c.height);
  EXPECT_EQ(n, c.every);
  if (c.spacing > 0 && n < (1 << 20)) {
    EXPECT_GT(n * c.spacing, c.height + 2);
    if (n > 1) {
      EXPECT_LE((n - 1) * c.spacing, c.height + 2);
    }
    // The strokes of a number whose box starts at y0 take the pixel rows
    // floor(y0) .. floor(y0 + height); at any place on the pixel grid a
    // row is left blank between it and the next number shown.
    for (double y0 = 0; y0 < 1; y0 += 0.0625) {
      const double upper = y0 + n * c.spacing;
      EXPECT_GE(std::floor(upper) - std::floor(y0 + c.height), 2) << "bottom at " << y0;
    }
  }
}
// A 340 ns line at 320 x 200 (ticks 6.18 pixels apart, numbers 7.04 high):
// every second; a 300 ns line of 256 samples at 320 x 240 (8.47 apart: the
// boxes 1.43 pixels apart, their strokes on neighbouring rows): every
// second; wide ticks: every one; a blank row and a pixel short of the
// next: the next; ticks on one row or no spacing at all: one number.
INSTANTIATE_TEST_SUITE_P(Spacings, TimeNumberEveryTest,
                         ::testing::Values(NumberEveryCase{6.18, 7.04, 2}, NumberEveryCase{24.7, 7.04, 1},
                                           NumberEveryCase{8.47, 7.04, 2}, NumberEveryCase{9.05, 7.04, 1},
                                           NumberEveryCase{8.04, 7.04, 2}, NumberEveryCase{2.5, 7.04, 4},
                                           NumberEveryCase{0, 7.04, 1 << 20}, NumberEveryCase{-1, 7.04, 1 << 20},
                                           NumberEveryCase{NAN, 7.04, 1 << 20}));

// ---------------------------------------------------------------- background
TEST(ScanlookBackground, SubtractThenAddRestoresAllButClampedValues) {
  Rows img(3, 6);
  const std::vector<int> avg = {10, -20, 0};
  const unsigned char start[3][6] = {{5, 10, 100, 250, 255, 0}, {0, 240, 236, 235, 100, 9}, {1, 2, 3, 4, 5, 6}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 6; ++c) img.at(r, c) = start[r][c];
  const GreyScale grey = GreyScaleFor(255);
  ShiftRowsByAverage(img.ptr.data(), avg, 1, 5, -1, grey);
  // Column 0 and 5 lie outside the columns worked on.
  EXPECT_EQ(img.at(0, 0), 5);
  EXPECT_EQ(img.at(0, 5), 0);
  EXPECT_EQ(img.at(0, 1), 0);    // 10 - 10
  EXPECT_EQ(img.at(1, 2), 255);  // 236 + 20 clamps
  ShiftRowsByAverage(img.ptr.data(), avg, 1, 5, +1, grey);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 6; ++c) {
      const int sub = std::clamp(int(start[r][c]) - avg[size_t(r)], 0, 255);
      const bool clamped = c >= 1 && c < 5 && sub != int(start[r][c]) - avg[size_t(r)];
      if (!clamped) EXPECT_EQ(img.at(r, c), start[r][c]) << r << "," << c;
      else EXPECT_NE(img.at(r, c), start[r][c]) << r << "," << c;
    }
}

TEST(ScanlookBackground, SixteenColourModesClampToFifteen) {
  Rows img(1, 3);
  img.at(0, 0) = 14;
  img.at(0, 1) = 7;
  img.at(0, 2) = 1;
  const std::vector<int> avg = {-5};
  ShiftRowsByAverage(img.ptr.data(), avg, 0, 3, -1, GreyScaleFor(15));
  EXPECT_EQ(img.at(0, 0), 15);
  EXPECT_EQ(img.at(0, 1), 12);
  EXPECT_EQ(img.at(0, 2), 6);
}

// ---------------------------------------------------------------- gain
// The gain of one value computed the long way.
int RefGain(int v, double m, double e, int k, int tz, double dt, const GreyScale& g) {
  if (k <= tz) return g.mid;
  const double f = m * std::pow((k - tz) * dt, e);
  const double x = std::clamp((v - g.mid) * f, double(-g.mid), double(g.max - g.mid));
  return int(std::trunc(x + g.mid));
}

struct GainCase {
  const char* name;
  double m, e;
  int tz;
  double dt;
  int max_color;
};
void PrintTo(const GainCase& c, std::ostream* os) { *os << c.name; }
class ScanlookGain : public ::testing::TestWithParam<GainCase> {};
TEST_P(ScanlookGain, EveryValueFollowsTheGainFormula) {
  const GainCase& gc = GetParam();
  const GreyScale grey = GreyScaleFor(gc.max_color);
  const int rows = 12, cols = 40;
  Rows img(rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) img.at(r, c) = (unsigned char)((r * 37 + c * 11) % (grey.max + 1));
  Rows before = img;
  before.ptr.clear();
  for (int i = 0; i < rows; ++i) before.ptr.push_back(&before.bytes[size_t(i) * size_t(cols)]);
  const std::vector<double> g = GainRowFactors(gc.m, gc.e, gc.tz, gc.dt, rows);
  ApplyGainRows(img.ptr.data(), g, 3, cols, grey);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const int want = c < 3 ? before.at(r, c) : RefGain(before.at(r, c), gc.m, gc.e, r + 1, gc.tz, gc.dt, grey);
      ASSERT_EQ(img.at(r, c), want) << gc.name << " row " << r << " col " << c;
    }
}
INSTANTIATE_TEST_SUITE_P(
    Settings, ScanlookGain,
    ::testing::Values(GainCase{"double", 2, 0, 0, 0.5, 255}, GainCase{"doubleBelowTimeZero", 2, 0, 4, 0.5, 255},
                      GainCase{"timePowerWithTimeZero", 1.3, 0.7, 3, 0.8, 255},
                      GainCase{"sixteenColours", 2.5, 0.5, 2, 1.0, 15}, GainCase{"identity", 1, 0, 0, 0.4, 255}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScanlookGain, DoublingSetsRowsAtAndAboveTimeZeroToMid) {
  Rows img(4, 2);
  const unsigned char v[4][2] = {{0, 200}, {100, 130}, {127, 255}, {120, 140}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 2; ++c) img.at(r, c) = v[r][c];
  ApplyGainRows(img.ptr.data(), GainRowFactors(2, 0, 2, 1.0, 4), 0, 2, GreyScaleFor(255));
  EXPECT_EQ(img.at(0, 0), 127);
  EXPECT_EQ(img.at(1, 1), 127);
  EXPECT_EQ(img.at(2, 0), 127);
  EXPECT_EQ(img.at(2, 1), 255);  // 127 + 2 × 128 clamps at 128 above mid
  EXPECT_EQ(img.at(3, 0), 113);  // 127 - 2 × 7
  EXPECT_EQ(img.at(3, 1), 153);  // 127 + 2 × 13
}

TEST(ScanlookGain, FactorsThatAreNotFiniteBecomeZero) {
  const std::vector<double> g = GainRowFactors(1e300, 40, 0, 1e10, 3);
  for (double f : g) EXPECT_EQ(f, 0.0);
  Rows img(3, 1);
  img.at(0, 0) = 200;
  ApplyGainRows(img.ptr.data(), g, 0, 1, GreyScaleFor(255));
  EXPECT_EQ(img.at(0, 0), 127);
}

// ---------------------------------------------------------------- marks
TEST(ScanlookMarks, ListKeepsAscendingOrderAndRefusesDuplicates) {
  std::vector<int> marks;
  EXPECT_TRUE(InsertMark(marks, 50));
  EXPECT_TRUE(InsertMark(marks, 45));
  EXPECT_TRUE(InsertMark(marks, 70));
  EXPECT_FALSE(InsertMark(marks, 45));
  EXPECT_EQ(marks, (std::vector<int>{45, 50, 70}));
  EXPECT_FALSE(EraseMark(marks, 60));
  EXPECT_TRUE(EraseMark(marks, 50));
  EXPECT_EQ(marks, (std::vector<int>{45, 70}));
}

TEST(ScanlookMarks, TheReadersStandInAtColumnZeroIsReplaced) {
  std::vector<int> marks = {0};
  EXPECT_TRUE(InsertMark(marks, 90));
  EXPECT_EQ(marks, (std::vector<int>{90}));
  EXPECT_TRUE(InsertMark(marks, 80));
  EXPECT_EQ(marks, (std::vector<int>{80, 90}));
}

TEST(ScanlookMarks, StateAfterAddingFollowsTheCount) {
  EXPECT_EQ(MarkStateAfterAdd(kMarksNone, 1), kMarksNone);
  EXPECT_EQ(MarkStateAfterAdd(kMarksPresent, 1), kMarksPresent);
  EXPECT_EQ(MarkStateAfterAdd(kMarksNone, 2), kMarksReference);
  EXPECT_EQ(MarkStateAfterAdd(kMarksReference, 3), kMarksPresent);
}

TEST(ScanlookMarks, BarEndsAtTwentyUnitsClippedToTheRows) {
  EXPECT_EQ(MarkBarEnd(1, 1, 500), 21);   // rows 2..20
  EXPECT_EQ(MarkBarEnd(3, 1, 500), 61);   // rows 2..60
  EXPECT_EQ(MarkBarEnd(3, 1, 40), 40);    // clipped to the displayed rows
  EXPECT_EQ(MarkBarEnd(1, 2, 500), 11);   // half a row per sample
}

// ---------------------------------------------------------------- lateral correction
struct PatternCase {
  double ratio;
  int index;
};
class ScanlookPattern : public ::testing::TestWithParam<PatternCase> {};
TEST_P(ScanlookPattern, IndexIsOneAboveTheLargestSmallerBracket) {
  EXPECT_EQ(PatternIndex(GetParam().ratio), GetParam().index);
}
INSTANTIATE_TEST_SUITE_P(Ratios, ScanlookPattern,
                         ::testing::Values(PatternCase{0.1, 0}, PatternCase{0.05, 0}, PatternCase{0.5, 15},
                                           PatternCase{1.0, 31}, PatternCase{0.9, 30}, PatternCase{0.625, 19},
                                           PatternCase{0.63, 20}, PatternCase{0.1001, 1}));

TEST(ScanlookPattern, EveryPatternKeepsTheFractionOfItsBracket) {
  // Pattern j + 1 keeps a fraction of columns between bracket j and j + 1
  // (the upper end included); pattern 0 keeps one in ten, 31 every column.
  const double brackets[] = {0.1,   0.111, 0.125, 0.143, 0.167, 0.2,   0.222, 0.25,  0.286, 0.3,   0.333,
                             0.375, 0.4,   0.428, 0.444, 0.5,   0.555, 0.571, 0.6,   0.625, 0.667, 0.7,
                             0.714, 0.75,  0.777, 0.8,   0.833, 0.857, 0.875, 0.888, 0.9};
  for (int index = 0; index < kLateralPatterns; ++index) {
    int keep = 0, all = 0;
    for (const KeepSkip& p : LateralPattern(index)) {
      keep += p.keep;
      all += p.keep + p.skip;
    }
    const double kept = double(keep) / all;
    if (index == 0) EXPECT_DOUBLE_EQ(kept, 0.1);
    else if (index == 31) EXPECT_DOUBLE_EQ(kept, 1.0);
    else {
      EXPECT_GT(kept, brackets[index - 1] - 0.002) << index;
      EXPECT_LT(kept, (index < 31 ? brackets[index] : 1.0) + 0.002) << index;
    }
  }
  // The worked example: index 19 keeps 5 of 8.
  int keep = 0, all = 0;
  for (const KeepSkip& p : LateralPattern(19)) {
    keep += p.keep;
    all += p.keep + p.skip;
  }
  EXPECT_EQ(keep, 5);
  EXPECT_EQ(all, 8);
}

// The columns an interval keeps, from a mask of one pattern cycle.
std::vector<int> RefKeptColumns(int begin, int next, int index) {
  std::vector<bool> mask;
  for (const KeepSkip& p : LateralPattern(index)) {
    mask.insert(mask.end(), size_t(p.keep), true);
    mask.insert(mask.end(), size_t(p.skip), false);
  }
  std::vector<int> out;
  for (int c = begin; c < next; ++c)
    if (mask[size_t(c - begin) % mask.size()]) out.push_back(c);
  return out;
}

struct LateralCase {
  const char* name;
  std::vector<int> marks;
  int end;
  int reference_in;
  int reference_out;
  std::vector<int> patterns;  // per interval
};
void PrintTo(const LateralCase& c, std::ostream* os) { *os << c.name; }
class ScanlookLateral : public ::testing::TestWithParam<LateralCase> {};
TEST_P(ScanlookLateral, ColumnsMoveAsThePatternsSay) {
  const LateralCase& lc = GetParam();
  const int rows = 3;
  Rows img(rows, lc.end);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < lc.end; ++c) img.at(r, c) = (unsigned char)(c % 251 + 1);
  std::vector<int> map(size_t(lc.end));
  std::iota(map.begin(), map.end(), 0);
  std::string debug;
  const LateralPlan plan = PlanLateralCorrection(lc.marks, lc.end, lc.reference_in, false, lc.end, &debug);
  ASSERT_TRUE(plan.moved);
  EXPECT_EQ(plan.reference, lc.reference_out);

  std::vector<int> want;
  for (int c = 0; c < lc.marks[0]; ++c) want.push_back(c);
  std::vector<int> want_marks;
  for (size_t i = 0; i + 1 < lc.marks.size(); ++i) {
    want_marks.push_back(int(want.size()));
    const std::vector<int> kept = RefKeptColumns(lc.marks[i], lc.marks[i + 1], lc.patterns[i]);
    want.insert(want.end(), kept.begin(), kept.end());
  }
  want_marks.push_back(int(want.size()));
  for (int c = lc.marks.back(); c < lc.end; ++c) want.push_back(c);

  ApplyLateralPlan(plan, img.ptr.data(), rows, lc.end, map);
  EXPECT_EQ(plan.new_end, int(want.size()));
  EXPECT_EQ(plan.marks, want_marks);
  for (int r = 0; r < rows; ++r) {
    for (size_t o = 0; o < want.size(); ++o)
      ASSERT_EQ(img.at(r, int(o)), want[o] % 251 + 1) << lc.name << " output column " << o;
    for (int c = int(want.size()); c < lc.end; ++c) ASSERT_EQ(img.at(r, c), 0) << lc.name << " column " << c;
  }
  for (size_t o = 0; o < want.size(); ++o) EXPECT_EQ(map[o], want[o]) << lc.name << " map " << o;
  for (size_t i = 0; i + 1 < lc.marks.size(); ++i)
    EXPECT_NE(debug.find("algo=" + std::to_string(lc.patterns[i])), std::string::npos) << lc.name;
}
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanlookLateral,
    ::testing::Values(
        // Marks every 10 scans except one interval of 20: half of it is kept.
        LateralCase{"oneLongInterval", {5, 15, 25, 45, 55}, 70, 32767, 10, {31, 31, 15, 31}},
        // A keep run of (2,1) that meets the next mark: no empty column follows.
        LateralCase{"keepRunEndsOnMark", {0, 20, 51}, 60, 32767, 20, {31, 20}},
        // Intervals below 10 do not set the reference; a smaller present one stays.
        LateralCase{"shortIntervalsKeepReference", {2, 6, 30, 42}, 50, 12, 12, {31, 15, 31}},
        LateralCase{"everyColumnKept", {1, 11, 21}, 30, 32767, 10, {31, 31}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScanlookLateral, OneMarkOrAlmostEveryScanMarkedMovesNothing) {
  const std::vector<int> one = {12};
  LateralPlan p = PlanLateralCorrection(one, 40, 32767, true, 40, nullptr);
  EXPECT_FALSE(p.moved);
  EXPECT_EQ(p.reference, 32767);
  std::vector<int> many(39);
  std::iota(many.begin(), many.end(), 1);
  p = PlanLateralCorrection(many, 40, 32767, true, 40, nullptr);
  EXPECT_FALSE(p.moved);
  EXPECT_TRUE(p.almost_all_marked);
  EXPECT_EQ(p.reference, 1);
  // Not a DZT file: the same marks are corrected.
  p = PlanLateralCorrection(many, 40, 32767, false, 40, nullptr);
  EXPECT_TRUE(p.moved);
}

TEST(ScanlookLateral, DebugLinesNameIntervalsAndTriedBrackets) {
  const std::vector<int> marks = {0, 10, 30};
  std::string debug;
  PlanLateralCorrection(marks, 40, 32767, false, 40, &debug);
  EXPECT_NE(debug.find("i=0  mdif=10  marks=0\n"), std::string::npos);
  EXPECT_NE(debug.find("i=1  mdif=20  marks=10\n"), std::string::npos);
  EXPECT_NE(debug.find("mcnt=3  mindif=10\n"), std::string::npos);
  EXPECT_NE(debug.find("\n j=30  alch=0.900000"), std::string::npos);
  EXPECT_NE(debug.find("\n i=1  mratio=0.500000  algo=15\n"), std::string::npos);
}

// ---------------------------------------------------------------- hyperbola
TEST(ScanlookHyperbola, ApexLiesAtTheCursorTime) {
  for (double t : {0.0, 12.5, 80.0}) {
    EXPECT_NEAR(HyperbolaTime({4.0, 0.0, 0.0}, t, 0.0), t, 1e-9);
    EXPECT_NEAR(HyperbolaTime({9.0, 0.2, 0.0}, t, 0.0), t, 1e-9);
  }
}

TEST(ScanlookHyperbola, FlanksFollowTheTwoWayTravelTime) {
  // Permittivity 4: 0.15 m/ns one way, so 6.667 ns per metre two way.
  const double t0 = 30, x = 1.5;
  const double s = 3.33333333 * 2;
  EXPECT_NEAR(HyperbolaTime({4.0, 0.0, 0.0}, t0, x), 2 * std::sqrt(s * s * x * x + t0 * t0 / 4), 1e-9);
  EXPECT_NEAR(HyperbolaTime({4.0, 0.0, 0.0}, t0, -x), HyperbolaTime({4.0, 0.0, 0.0}, t0, x), 1e-9);
  // A source-receiver offset lifts the apex above the cursor.
  EXPECT_GT(HyperbolaTime({4.0, 0.0, 1.0}, t0, 0), t0);
  EXPECT_NEAR(HyperbolaDepth(4.0, 20.0), 1.5, 1e-12);
  EXPECT_NEAR(HyperbolaDepth(-9.0, 20.0), 1.0, 1e-12);
}

TEST(ScanlookHyperbola, CurveEndsAtTheWindowOrTheDataEdge) {
  const std::vector<double> c = HyperbolaCurve({4.0, 0.0, 0.0}, 20, 0.5, 40, 1000);
  ASSERT_FALSE(c.empty());
  EXPECT_LE(c.back(), 40);
  EXPECT_GT(HyperbolaTime({4.0, 0.0, 0.0}, 20, 0.5 * double(c.size())), 40);
  // Spacing 0 never leaves the apex: the data edge ends the curve.
  const std::vector<double> flat = HyperbolaCurve({4.0, 0.0, 0.0}, 20, 0.0, 40, 300);
  EXPECT_EQ(flat.size(), 301u);
}

}  // namespace
