// GRIDFILL's arithmetic: straight-line interpolation, the interpolation of
// every coordinate against the chosen independent value, and refusals of
// input that has no answer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <limits>
#include <string>
#include <vector>

#include "gridfill.h"
#include "gridfill_points.h"
#include "zr_util1.h"

namespace {

// One straight-line case: the input abscissae and ordinates, the output abscissae, LinearInterp's
// expected status, and the expected outputs, which are read only when that status is 0.
struct LinearCase {
  const char* name;
  std::vector<double> x, y, xo;
  int status;
  std::vector<double> yo;
};
// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const LinearCase& c, std::ostream* os) { *os << c.name; }

// Straight lines through the points, by the plain formula per segment: the
// segment of an output is the one whose abscissae enclose it, or the first
// or last one beyond the ends.
double RefLinear(const std::vector<double>& x, const std::vector<double>& y, double t) {
  size_t n = x.size();
  bool inc = x[n - 1] > x[0];
  // The direction comes from the first and last abscissae alone. k moves on while the next knot
  // still lies before t in that direction, but never past n-2, so an output beyond either end uses
  // the end segment. For x {0,10,20}, y {0,10,30} and t 30, k stops at 1 and gives 10 + 20 x 20 /
  // 10 = 50. Needs at least two points.
  size_t k = 0;
  while (k + 2 < n && (inc ? x[k + 1] < t : x[k + 1] > t)) ++k;
  return y[k] + (t - x[k]) * (y[k + 1] - y[k]) / (x[k + 1] - x[k]);
}

class LinearInterpTest : public testing::TestWithParam<LinearCase> {};

TEST_P(LinearInterpTest, GivesTheLineOfTheEnclosingSegment) {
  const LinearCase& c = GetParam();
  // Every slot starts at -777, a value no expected table holds, so an output LinearInterp leaves
  // unwritten fails the comparison rather than passing as zero.
  std::vector<double> yo(c.xo.size(), -777.0);
  int status = LinearInterp(int(c.x.size()), int(c.xo.size()), c.x.data(), c.y.data(), c.xo.data(), yo.data());
  ASSERT_EQ(status, c.status) << LinearInterpMsg[status];
  // Refused cases stop here; their expected outputs are empty.
  if (status != 0) return;
  ASSERT_EQ(yo.size(), c.yo.size());
  for (size_t j = 0; j < yo.size(); ++j) {
    EXPECT_NEAR(yo[j], c.yo[j], 1e-12) << "output " << j;
    // Each output is checked twice, against the hand table and against RefLinear, so a slip in the
    // hand table shows too.
    EXPECT_NEAR(yo[j], RefLinear(c.x, c.y, c.xo[j]), 1e-12) << "output " << j;
  }
}

// Status 1 comes for fewer than two points or no outputs. Status 3 comes for abscissae that are
// not strictly monotonic, which covers a repeat, a flat run, a zigzag and a NaN. Worked case: for
// the decreasing input {30,20,10,0} the output 12 falls on the segment from 20 to 10, where y goes
// from 0 to 10, giving 0 + (12 - 20) x 10 / (10 - 20) = 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinearInterpTest,
    testing::Values(
        LinearCase{"QuarterSteps", {0, 50, 100}, {0, 10, 30}, {0, 25, 50, 75, 100}, 0, {0, 5, 10, 20, 30}},
        LinearCase{"ExactKnotsGiveTheirValues", {1, 2, 4, 8}, {3, -1, 7, 2}, {1, 2, 4, 8}, 0, {3, -1, 7, 2}},
        LinearCase{"ReversedOutputs", {0, 10, 20}, {0, 10, 0}, {20, 15, 5, 0}, 0, {0, 5, 5, 0}},
        LinearCase{"UnorderedOutputsEachFindTheirSegment", {0, 10, 20, 30}, {0, 10, 0, 10},
                   {25, 5, 15, 29, 1}, 0, {5, 5, 5, 9, 1}},
        LinearCase{"DecreasingInput", {30, 20, 10, 0}, {10, 0, 10, 0}, {0, 5, 15, 25, 30}, 0, {0, 5, 5, 5, 10}},
        LinearCase{"DecreasingInputUnorderedOutputs", {30, 20, 10, 0}, {10, 0, 10, 0}, {25, 5, 12}, 0,
                   {5, 5, 8}},
        LinearCase{"BeyondTheEndsExtendsTheEndSegments", {0, 10, 20}, {0, 10, 30}, {-10, 30}, 0, {-10, 50}},
        LinearCase{"DecreasingBeyondTheEnds", {20, 10, 0}, {30, 10, 0}, {-10, 30}, 0, {-10, 50}},
        LinearCase{"TwoPoints", {0, 4}, {1, 9}, {1, 3}, 0, {3, 7}},
        LinearCase{"OnePoint", {0}, {1}, {0}, 1, {}},
        LinearCase{"NoOutput", {0, 1}, {1, 2}, {}, 1, {}},
        LinearCase{"DuplicatePoint", {0, 10, 10, 20}, {0, 1, 2, 3}, {5}, 3, {}},
        LinearCase{"FlatInput", {5, 5, 5}, {0, 1, 2}, {5}, 3, {}},
        LinearCase{"ZigZag", {0, 10, 5, 20}, {0, 1, 2, 3}, {7}, 3, {}},
        LinearCase{"NotANumber", {0, std::nan(""), 20}, {0, 1, 2}, {7}, 3, {}}),
    [](const testing::TestParamInfo<LinearCase>& i) { return std::string(i.param.name); });

// A record as GetParameters leaves it, for the points given.
GridfillParams Record(int method, int indep, const std::vector<std::array<double, 4>>& points,
                      const std::vector<double>& out) {
  // Builds the record by hand, so these tests reach GridFill without a command file.
  GridfillParams p;
  p.interp_method = method;
  p.indep_value = indep;
  p.num_in = int(points.size());
  p.in_xyzp = points;
  // Only against the traverse (indep 4) is the cumulative straight-line distance through X, Y and
  // Z filled in. The points (0,0,0), (3,4,0) and (3,4,12) give 0, 5, 17.
  if (indep == 4) {
    p.traverse.assign(points.size(), 0.0);
    for (size_t i = 1; i < points.size(); ++i) {
      double dx = points[i][0] - points[i - 1][0], dy = points[i][1] - points[i - 1][1],
             dz = points[i][2] - points[i - 1][2];
      p.traverse[i] = p.traverse[i - 1] + std::sqrt(dx * dx + dy * dy + dz * dz);
    }
  }
  p.num_out = int(out.size());
  p.out_indep = out;
  // The work arrays get one slot per input point, the size the params tests check GetParameters
  // leaves them.
  p.work_x.assign(points.size(), 0.0);
  p.work_y.assign(points.size(), 0.0);
  return p;
}

// One GridFill case; expected holds X, Y and Z per output position and is read only when the
// status is 0.
struct FillCase {
  const char* name;
  int method, indep;
  std::vector<std::array<double, 4>> points;
  std::vector<double> out;
  int status;
  std::vector<std::array<double, 3>> expected;
};
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class GridFillTest : public testing::TestWithParam<FillCase> {};

TEST_P(GridFillTest, SetsTheIndependentCoordinateAndInterpolatesTheOthers) {
  const FillCase& c = GetParam();
  GridfillParams p = Record(c.method, c.indep, c.points, c.out);
  std::vector<std::array<double, 3>> made;
  // GridFillAll appends every block GridFill hands on, so made holds all outputs in order.
  ASSERT_EQ(GridFillAll(p, made), c.status);
  if (c.status != 0) return;
  ASSERT_EQ(made.size(), c.expected.size());
  for (size_t j = 0; j < c.expected.size(); ++j)
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(made[j][k], c.expected[j][k], 1e-9) << j << "," << k;
}

constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, GridFillTest,
    testing::Values(
        FillCase{"AgainstX", 1, 1, {{0, 0, 0, 0}, {10, 20, 30, 0}}, {5}, 0, {{5, 10, 15}}},
        FillCase{"AgainstY", 1, 2, {{0, 0, 0, 0}, {10, 20, 30, 0}}, {5}, 0, {{2.5, 5, 7.5}}},
        FillCase{"AgainstZ", 1, 3, {{0, 0, 0, 0}, {10, 20, 30, 0}}, {15}, 0, {{5, 10, 15}}},
        FillCase{"AgainstTraverse", 1, 4, {{0, 0, 0, 0}, {3, 4, 0, 0}, {3, 4, 12, 0}}, {2.5, 11}, 0,
                 {{1.5, 2, 0}, {3, 4, 6}}},
        FillCase{"AgainstP", 1, 5, {{0, 0, 0, 100}, {10, 20, 30, 200}}, {150}, 0, {{5, 10, 15}}},
        FillCase{"SplineThroughALine", 2, 1, {{0, 0, 1, 0}, {1, 2, 1, 0}, {2, 4, 1, 0}, {3, 6, 1, 0}},
                 {0.5, 2.5}, 0, {{0.5, 1, 1}, {2.5, 5, 1}}},
        FillCase{"SplineNeedsThreePoints", 2, 1, {{0, 0, 0, 0}, {1, 1, 1, 0}}, {0.5}, 1, {}},
        FillCase{"SplineRefusesAMiddleValueBeyondTheEnds", 2, 1,
                 {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 4, 4, 0}}, {0, 3, 2}, 1, {}},
        FillCase{"RepeatedPointOnTheTraverse", 1, 4, {{0, 0, 0, 0}, {3, 4, 0, 0}, {3, 4, 0, 0}, {6, 8, 0, 0}},
                 {4}, 1, {}},
        FillCase{"InfiniteValue", 1, 1, {{0, 0, 0, 0}, {10, kInf, 0, 0}}, {5}, 1, {}},
        FillCase{"ResultOverflows", 1, 1, {{0, -1e308, 0, 0}, {1, 1e308, 0, 0}}, {0.5}, 1, {}}),
    [](const testing::TestParamInfo<FillCase>& i) { return std::string(i.param.name); });

// The points are made a block at a time; every point is the one the
// interpolation gives over all positions at once, bit for bit, on both
// sides of every block boundary and in either direction.
struct BlockCase {
  const char* name;
  int method;
  double start, stop;  // evenly spaced positions against X
  // The number of positions; the step is derived from it.
  int count;
};
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class GridFillBlockTest : public testing::TestWithParam<BlockCase> {};

TEST_P(GridFillBlockTest, PointsEqualTheWholeInterpolation) {
  const BlockCase& c = GetParam();
  std::vector<std::array<double, 4>> points;
  // Forty points whose X rises by 2.5 each while the sine term moves at most 0.3 either way. X is
  // therefore strictly increasing from 0 to about 97.8, and every position from 0.5 to 97.0 lies
  // inside.
  for (int i = 0; i < 40; ++i) points.push_back({i * 2.5 + std::sin(i) * 0.3, std::cos(i * 0.7) * 9, i * 0.1, 0});
  // The list of positions is left empty, so the positions come from start, stop and step below.
  GridfillParams p = Record(c.method, 1, points, {});
  p.out_start = c.start;
  p.out_stop = c.stop;
  // count positions span count - 1 gaps; last_is_stop makes the last position the given stop
  // exactly.
  p.out_step = (c.stop - c.start) / double(c.count - 1);
  p.last_is_stop = true;
  p.num_out = c.count;
  std::vector<std::array<double, 3>> made;
  ASSERT_EQ(GridFillAll(p, made), 0);
  ASSERT_EQ(made.size(), size_t(c.count));
  // xo is the whole run of positions at once, as GridfillPosition gives them one index at a time.
  std::vector<double> x, xo = GridfillPositions(p);
  for (const auto& pt : points) x.push_back(pt[0]);
  // Columns 1 and 2 are interpolated; column 0 is the position itself, compared with xo below.
  for (size_t k = 1; k < 3; ++k) {
    std::vector<double> y, yo(xo.size());
    for (const auto& pt : points) y.push_back(pt[k]);
    // The reference runs the same LinearInterp or Spline over all positions in a single call.
    const int status = c.method == 1 ? LinearInterp(int(x.size()), c.count, x.data(), y.data(), xo.data(), yo.data())
                                     : Spline(int(x.size()), c.count, x.data(), y.data(), xo.data(), yo.data());
    ASSERT_EQ(status, 0);
    for (size_t j = 0; j < xo.size(); ++j) {
      // ASSERT_EQ, not a tolerance: the points made a block at a time must match the single call
      // bit for bit.
      ASSERT_EQ(made[j][0], xo[j]) << j;
      ASSERT_EQ(made[j][k], yo[j]) << j << "," << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GridFillBlockTest,
                         testing::Values(BlockCase{"LinesRising", 1, 0.5, 97.0, 40000},
                                         BlockCase{"LinesFalling", 1, 97.0, 0.5, 33000},
                                         BlockCase{"SplineRising", 2, 0.5, 97.0, 40000},
                                         BlockCase{"SplineFalling", 2, 97.0, 0.5, 16385}),
                         [](const testing::TestParamInfo<BlockCase>& i) { return std::string(i.param.name); });

// The spline's refusals come in its own order for the whole run, though the
// positions are made as they are needed: not monotonic before outside.
struct SplineRefusalCase {
  const char* name;
  std::vector<double> out;
  const char* message;
};
void PrintTo(const SplineRefusalCase& c, std::ostream* os) { *os << c.name; }

class GridFillSplineRefusalTest : public testing::TestWithParam<SplineRefusalCase> {};

TEST_P(GridFillSplineRefusalTest, NamesTheFirstFaultOfTheWholeRun) {
  const SplineRefusalCase& c = GetParam();
  // Three points with X 0, 1, 2, so any position below 0 or above 2 is outside.
  GridfillParams p = Record(2, 1, {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 4, 4, 0}}, c.out);
  std::vector<std::array<double, 3>> made;
  // The refusal is printed on standard output, which is captured here so its text can be compared.
  testing::internal::CaptureStdout();
  const int status = GridFillAll(p, made);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
  // No point is handed on before the refusal.
  EXPECT_TRUE(made.empty());
  // The message must stand between two newlines, with nothing else printed.
  EXPECT_EQ(out, std::string("\n") + c.message + "\n");
}

// {0, 3, 2} is outside at 3 and not monotonic, and {-1, 1, 1} is outside first with a repeat
// later; both get the monotonic message. {0, 1, 3} is monotonic with only its last value beyond 2,
// and {2.5, 1, 0} falls monotonically with its first value beyond 2; both get the limits message.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridFillSplineRefusalTest,
    testing::Values(
        SplineRefusalCase{"OutsideAndNotMonotonic", {0, 3, 2},
                          "Spline() ERROR: interpolated independent variable array not strictly monotonic."},
        SplineRefusalCase{"FirstOutsideAndARepeatLater", {-1, 1, 1},
                          "Spline() ERROR: interpolated independent variable array not strictly monotonic."},
        SplineRefusalCase{"LastOutside", {0, 1, 3},
                          "Spline() ERROR: interpolated independent variable array exceed limits."},
        SplineRefusalCase{"FallingFirstOutside", {2.5, 1, 0},
                          "Spline() ERROR: interpolated independent variable array exceed limits."}),
    [](const testing::TestParamInfo<SplineRefusalCase>& i) { return std::string(i.param.name); });

// Each output line is the one printf's "%9.3f  %9.3f  %9.3f" gives, with a
// DOS line end: narrow and wide numbers, halves that round either way,
// negative numbers that round to zero, and the largest the file can hold.
TEST(GridfillLineTest, EqualsPrintfsLine) {
  // Zeros of either sign, values at or near a half of the third decimal, negatives that round to
  // minus zero, the smallest denormal, and values with hundreds of digits.
  const double values[] = {0.0,       -0.0,      1.0,        -1.0,        0.0005,     0.0015,    0.0625,
                           -0.0004,   -0.0005,   2.675,      123456.789,  -99999.9995, 1e15,     -1e15,
                           1e300,     -1e-300,   5e-324,     1.0 / 3.0,   99999.9994, 999999.9995, 12.3456,
                           -12.3455,  4503599627370495.5};
  // A fixed seed keeps the 30000 extra values the same on every run.
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> wide(-1e7, 1e7);
  std::vector<double> all(std::begin(values), std::end(values));
  // Odd steps draw uniformly from minus to plus 1e7. Even steps take a 53-bit random integer,
  // which a double holds exactly, and scale it by 2^-20 to a non-negative value below 2^33 with
  // twenty binary fractional digits.
  for (int i = 0; i < 30000; ++i) all.push_back(i % 2 ? wide(gen) : std::ldexp(double(gen() >> 11), -20));
  // A sliding window of three, so each value is tried in every column.
  for (size_t i = 0; i + 2 < all.size(); ++i) {
    const std::array<double, 3> point{all[i], all[i + 1], all[i + 2]};
    std::string line;
    AppendGridfillLine(line, point);
    // 1e300 alone prints as 301 integer digits plus ".000", 305 characters, so three such fields
    // with their gaps and line end still fit in 1200.
    char expected[1200];
    std::snprintf(expected, sizeof expected, "%9.3f  %9.3f  %9.3f\r\n", point[0], point[1], point[2]);
    ASSERT_EQ(line, expected) << i;
  }
}

}  // namespace
