/*
 * Tests the natural cubic spline routines Spline and Spline2 and the weighted straight-line fit
 * LinFit. DirectSpline solves the natural-spline equations by tridiagonal elimination and serves
 * as the reference for the values. Other tests cover input orderings, the status codes and their
 * message tables, and check that arrays come back in the caller's order. A child process under an
 * alarm checks that Spline finishes on huge values, and the LinFit tests work the weighted sums
 * out by hand for each weight mode and for degenerate and failing inputs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unistd.h>
#include <vector>

#include "radarfile.h"

namespace {

// Natural cubic spline solved directly (tridiagonal elimination) and
// evaluated by the textbook formula, to check the iterative solution.
std::vector<double> DirectSpline(const std::vector<double>& x, const std::vector<double>& y,
                                 const std::vector<double>& xi) {
  // m holds the second derivatives, kept at 0 at both ends for the natural spline; c and d are the
  // eliminated superdiagonal and right-hand side of rows 1 .. n-2.
  const size_t n = x.size();
  std::vector<double> m(n, 0.0), c(n, 0.0), d(n, 0.0);
  // Row i reads h0 m[i-1] + 2 (h0 + h1) m[i] + h1 m[i+1] = 6 (right slope - left slope); lower is
  // 0 on the first row because m[0] is fixed at 0.
  for (size_t i = 1; i + 1 < n; ++i) {
    double h0 = x[i] - x[i - 1], h1 = x[i + 1] - x[i];
    double diag = 2 * (h0 + h1), rhs = 6 * ((y[i + 1] - y[i]) / h1 - (y[i] - y[i - 1]) / h0);
    double lower = i > 1 ? h0 : 0.0;
    double denom = diag - lower * c[i - 1];
    c[i] = h1 / denom;
    d[i] = (rhs - lower * d[i - 1]) / denom;
  }
  // Back substitution from row n-2 down to row 1 leaves m[n-1] at 0; when i reaches 1, --i makes
  // it 0 and the condition ends the loop.
  for (size_t i = n - 2; i >= 1; --i) m[i] = d[i] - c[i] * m[i + 1];
  std::vector<double> out;
  for (double t : xi) {
    // k ends at the first knot at or above t, clamped to 1 .. n-1, so t lies in (x[k-1], x[k]].
    size_t k = 1;
    while (k < n - 1 && x[k] < t) ++k;
    // a and b are the linear weights of the interval's two ends, and the cubic terms add the
    // second-derivative correction.
    double h = x[k] - x[k - 1], a = (x[k] - t) / h, b = (t - x[k - 1]) / h;
    out.push_back(a * y[k - 1] + b * y[k] +
                  ((a * a * a - a) * m[k - 1] + (b * b * b - b) * m[k]) * h * h / 6);
  }
  return out;
}

// The only interior row gives 4 m1 = 6 (-1 - 1), so m1 = -3. At t = 0.5, a = b = 0.5, giving 0.5 +
// (0.125 - 0.5)(-3)(1/6) = 0.5 + 0.1875 = 0.6875, and the same holds at 1.5 by symmetry.
TEST(Spline, ThreePointArch) {
  std::vector<double> x{0, 1, 2}, y{0, 1, 0}, xi{0.5, 1.5}, yi(2, -1.0);
  ASSERT_EQ(Spline(3, 2, x.data(), y.data(), xi.data(), yi.data()), 0);
  EXPECT_NEAR(yi[0], 0.6875, 1e-6);
  EXPECT_NEAR(yi[1], 0.6875, 1e-6);
}

// The sine term spaces the knots unevenly; 1e-6 is the allowed gap between Spline's result and the
// direct elimination.
TEST(Spline, MatchesDirectSolutionOnUnevenData) {
  std::vector<double> x, y, xi;
  for (int i = 0; i < 40; ++i) {
    x.push_back(i * 1.3 + 0.4 * std::sin(i * 0.9));
    y.push_back(5 * std::sin(i * 0.45) + 0.1 * i * i);
  }
  for (double t = x.front(); t <= x.back(); t += 0.37) xi.push_back(t);
  xi.push_back(x.back());
  std::vector<double> yi(xi.size());
  ASSERT_EQ(Spline(int(x.size()), int(xi.size()), x.data(), y.data(), xi.data(), yi.data()), 0);
  std::vector<double> want = DirectSpline(x, y, xi);
  for (size_t j = 0; j < xi.size(); ++j) EXPECT_NEAR(yi[j], want[j], 1e-6) << "xi=" << xi[j];
  // At the knots the spline passes through the data.
  std::vector<double> at(x.size());
  // At t = x[k] one of a and b is 0 and the other is 1, so both cubic terms vanish and the value
  // must be y to 1e-12.
  ASSERT_EQ(Spline(int(x.size()), int(x.size()), x.data(), y.data(), x.data(), at.data()), 0);
  for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(at[i], y[i], 1e-12) << i;
}

struct OrderCase {
  const char* name;
  bool data_descending, points_descending;
};

class SplineOrder : public ::testing::TestWithParam<OrderCase> {};

// want comes from ascending data and points. Reversing want together with xi keeps each value
// paired with its point, and both functions must also leave x, y and xi in the order the caller
// gave them.
TEST_P(SplineOrder, GivesTheSameValuesAndRestoresCallerOrder) {
  const OrderCase& c = GetParam();
  std::vector<double> x{0, 1, 2.5, 3, 4.5, 6}, y{1, 3, 2, -1, 0.5, 2};
  std::vector<double> xi{0, 0.7, 2.5, 3.3, 5.9, 6};
  std::vector<double> want(xi.size());
  ASSERT_EQ(Spline(6, 6, x.data(), y.data(), xi.data(), want.data()), 0);
  if (c.data_descending) {
    std::reverse(x.begin(), x.end());
    std::reverse(y.begin(), y.end());
  }
  if (c.points_descending) {
    std::reverse(xi.begin(), xi.end());
    std::reverse(want.begin(), want.end());
  }
  const std::vector<double> x0 = x, y0 = y, xi0 = xi;
  // Spline and Spline2 share one signature; xi includes both ends 0 and 6, so Spline2 skips none
  // of the points.
  for (auto fn : {Spline, Spline2}) {
    std::vector<double> yi(xi.size(), 0.0);
    ASSERT_EQ(fn(6, 6, x.data(), y.data(), xi.data(), yi.data()), 0);
    for (size_t j = 0; j < yi.size(); ++j) EXPECT_NEAR(yi[j], want[j], 1e-12) << j;
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
    EXPECT_EQ(xi, xi0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SplineOrder,
                         ::testing::Values(OrderCase{"DataDescending", true, false},
                                           OrderCase{"PointsDescending", false, true},
                                           OrderCase{"BothDescending", true, true}),
                         [](const ::testing::TestParamInfo<OrderCase>& i) { return std::string(i.param.name); });

// Expected status for each function; per the cases, the two differ only for points beyond the data
// range.
struct StatusCase {
  const char* name;
  std::vector<double> x, y, xi;
  int spline_status, spline2_status;
};

class SplineStatus : public ::testing::TestWithParam<StatusCase> {};

// On failure yi stays as the caller had it and every array is back in the
// caller's order.
TEST_P(SplineStatus, ReportsAndLeavesArraysAlone) {
  const StatusCase& c = GetParam();
  struct Fn {
    int (*fn)(int, int, double*, double*, double*, double*);
    int want;
    const char* const* msg;
  };
  // The message tables are indexed by status, so a failure prints the text for the status actually
  // returned.
  for (Fn f : {Fn{Spline, c.spline_status, SplineMsg}, Fn{Spline2, c.spline2_status, Spline2Msg}}) {
    std::vector<double> x = c.x, y = c.y, xi = c.xi;
    // The extra slot catches a write past xi.size() values, because it too must stay 99 on
    // failure.
    std::vector<double> yi(xi.size() + 1, 99.0);
    int status = f.fn(int(x.size()), int(xi.size()), x.data(), y.data(), xi.data(), yi.data());
    EXPECT_EQ(status, f.want) << f.msg[status];
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(xi, c.xi);
    if (status != 0) {
      for (double v : yi) EXPECT_EQ(v, 99.0);
    }
  }
}

// Per the cases: fewer than 3 knots or no points give 1, repeated or unordered x give 2, and
// repeated or unordered xi give 3. Points outside the data give 4 from Spline but 0 from Spline2,
// and points exactly on the ends count as inside.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplineStatus,
    ::testing::Values(
        StatusCase{"TwoPoints", {0, 1}, {0, 1}, {0.5}, 1, 1},
        StatusCase{"NoPoints", {0, 1, 2}, {0, 1, 0}, {}, 1, 1},
        StatusCase{"EqualX", {0, 1, 1, 2}, {0, 1, 1, 0}, {0.5}, 2, 2},
        StatusCase{"XNotMonotonic", {3, 1, 2, 0}, {0, 1, 1, 0}, {0.5}, 2, 2},
        StatusCase{"EqualXi", {0, 1, 2}, {0, 1, 0}, {0.5, 0.5}, 3, 3},
        StatusCase{"XiNotMonotonic", {2, 1, 0}, {0, 1, 0}, {1.5, 0.2, 0.9}, 3, 3},
        StatusCase{"XiBeyondRange", {0, 1, 2}, {0, 1, 0}, {0.5, 2.0000001}, 4, 0},
        StatusCase{"XiBelowRange", {2, 1, 0}, {0, 1, 0}, {-0.1, 0.5}, 4, 0},
        StatusCase{"XiOnTheEnds", {0, 1, 2}, {0, 1, 0}, {2, 0}, 0, 0}),
    [](const ::testing::TestParamInfo<StatusCase>& i) { return std::string(i.param.name); });

// Points -1 and 2.5 lie outside 0 .. 2 and keep their 7, while the inner points get the
// three-point arch value 0.6875.
TEST(Spline2, SkipsPointsOutsideTheData) {
  std::vector<double> x{0, 1, 2}, y{0, 1, 0}, xi{-1, 0.5, 1.5, 2.5}, yi{7, 7, 7, 7};
  ASSERT_EQ(Spline2(3, 4, x.data(), y.data(), xi.data(), yi.data()), 0);
  EXPECT_EQ(yi[0], 7);
  EXPECT_NEAR(yi[1], 0.6875, 1e-6);
  EXPECT_NEAR(yi[2], 0.6875, 1e-6);
  EXPECT_EQ(yi[3], 7);
}

// Values near 1e10: rounding moves the second derivatives by more than the
// stopping tolerance on every sweep (the plain iteration runs on for more
// than 1e9 sweeps).  The spline must still finish (checked in a child
// process under an alarm): the child exits 0 when Spline returns status 0
// with the direct solution's values.
void SplineHugeValuesChild() {
  // If Spline runs longer than 5 seconds, SIGALRM kills the child, which EXPECT_EXIT counts as not
  // exiting with code 0.
  alarm(5);
  std::vector<double> x, y, xi, yi(8);
  for (int i = 0; i < 12; ++i) {
    x.push_back(i);
    y.push_back(1e10 * ((i * 7) % 5 - 2) + 3e9 * (i % 3));
  }
  for (int j = 0; j < 8; ++j) xi.push_back(0.3 + 1.4 * j);
  int status = Spline(12, 8, x.data(), y.data(), xi.data(), yi.data());
  std::vector<double> want = DirectSpline(x, y, xi);
  bool ok = status == 0;
  // The tolerance scales with the data's magnitude: 1e-9 * 3e10 = 30.
  for (size_t j = 0; j < 8; ++j) ok = ok && std::fabs(yi[j] - want[j]) < 1e-9 * 3e10;
  // _exit ends the child at once, without running static destructors or flushing stdio.
  _exit(ok ? 0 : 1);
}

TEST(Spline, FinishesOnHugeValues) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(SplineHugeValuesChild(), ::testing::ExitedWithCode(0), "");
}

// Each table is indexed by status code; the indices used show Spline has at least 6 entries,
// Spline2 at least 5 and LinFit at least 4.
TEST(SplineMsg, TextsByStatus) {
  EXPECT_STREQ(SplineMsg[0], "Spline(): No errors.");
  EXPECT_STREQ(SplineMsg[4], "Spline() ERROR: interpolated independent variable array exceed limits.");
  EXPECT_STREQ(SplineMsg[5], "Spline() ERROR: unable to allocate temporary storage.");
  EXPECT_STREQ(Spline2Msg[3],
               "Spline2() ERROR: interpolated independent variable array not strictly monotonic.");
  EXPECT_STREQ(Spline2Msg[4], "Spline2() ERROR: unable to allocate temporary storage.");
  EXPECT_STREQ(LinFitMsg[1], "LinFit() ERROR: Number of data pairs less than 3.");
  EXPECT_STREQ(LinFitMsg[2], "LinFit() ERROR: NULL pointer sent to function.");
  EXPECT_EQ(std::string(LinFitMsg[3]).rfind("LinFit() ERROR: ", 0), 0u);
}

// Outputs start at -1 so a test can tell whether LinFit wrote them.
struct Fit {
  double a = -1, siga = -1, b = -1, sigb = -1, r = -1;
};

// An empty sig is passed as null, the way the modes that need no sigma are called; x, y and sig
// are taken by value.
int RunLinFit(std::vector<double> x, std::vector<double> y, std::vector<double> sig, int mode, Fit& f) {
  return LinFit(int(x.size()), mode, x.data(), y.data(), sig.empty() ? nullptr : sig.data(), &f.a,
                &f.siga, &f.b, &f.sigb, &f.r);
}

// S = 3, Sx = 3, Sy = 6, Sxx = 5, Sxy = 7 and Delta = 6 give a = 1.5 and b = 0.5. The residuals
// -0.5, 1, -0.5 give 1.5 / (n - 2) = 1.5 as the variance factor, so siga^2 = 5/6 * 1.5 and sigb^2
// = 3/6 * 1.5; r = 1 / sqrt(2 * 2).
TEST(LinFit, ThreePointsEqualWeights) {
  Fit f;
  ASSERT_EQ(RunLinFit({0, 1, 2}, {1, 3, 2}, {}, 0, f), 0);
  EXPECT_NEAR(f.a, 1.5, 1e-14);
  EXPECT_NEAR(f.b, 0.5, 1e-14);
  EXPECT_NEAR(f.siga, std::sqrt(1.25), 1e-14);
  EXPECT_NEAR(f.sigb, std::sqrt(0.75), 1e-14);
  EXPECT_NEAR(f.r, 0.5, 1e-14);
}

TEST(LinFit, WeightModes) {
  // Mode 1: weights 1/sig^2 = 4, 1, 1 and a variance factor of 1.
  Fit f;
  // Mode 7 is expected to weigh like mode 1 and mode -3 like mode -1: only the sign of the mode is
  // meant to matter.
  ASSERT_EQ(RunLinFit({0, 1, 2}, {1, 3, 2}, {0.5, 1, 1}, 7, f), 0);
  // S = 6, Sx = 3, Sy = 9, Sxx = 5, Sxy = 7, Delta = 21.
  EXPECT_NEAR(f.a, (5.0 * 9 - 3.0 * 7) / 21, 1e-14);
  EXPECT_NEAR(f.b, (6.0 * 7 - 3.0 * 9) / 21, 1e-14);
  // siga^2 = Sxx / Delta = 5/21 and sigb^2 = S / Delta = 6/21, since the variance factor is 1.
  EXPECT_NEAR(f.siga, std::sqrt(5.0 / 21), 1e-14);
  EXPECT_NEAR(f.sigb, std::sqrt(6.0 / 21), 1e-14);
  // Mode -1: weights 1/|y|, 1 where y is 0; no sig array needed.
  Fit g;
  ASSERT_EQ(RunLinFit({0, 1, 2}, {0, -2, 4}, {}, -3, g), 0);
  // w = 1, 0.5, 0.25: S = 1.75, Sx = 1, Sy = 0, Sxx = 1.5, Sxy = 1, Delta = 1.625.
  EXPECT_NEAR(g.a, (1.5 * 0 - 1.0 * 1) / 1.625, 1e-14);
  EXPECT_NEAR(g.b, (1.75 * 1 - 1.0 * 0) / 1.625, 1e-14);
  EXPECT_NEAR(g.sigb, std::sqrt(1.75 / 1.625), 1e-14);
}

// Exact lines whose expanded residual formula cancels below zero: the
// standard deviations must come out 0, not NaN.
TEST(LinFit, ExactLinesGiveZeroDeviations) {
  struct Line {
    double a, b, x0;
  };
  for (Line l : {Line{0.1, 0.7, 0.2}, Line{0.3, -3.3, 0.0}, Line{0.1, 0.7, 1000.3}, Line{0.1, 0.1, 1000.3}}) {
    std::vector<double> x, y;
    for (int i = 0; i < 3; ++i) {
      x.push_back(l.x0 + i * 0.3);
      y.push_back(l.a + l.b * x.back());
    }
    Fit f;
    ASSERT_EQ(RunLinFit(x, y, {}, 0, f), 0);
    EXPECT_NEAR(f.b, l.b, 1e-9);
    EXPECT_NEAR(f.siga, 0.0, 1e-9) << l.b;
    EXPECT_NEAR(f.sigb, 0.0, 1e-9) << l.b;
    // A perfect line has r = +1 or -1, following the sign of its slope.
    EXPECT_NEAR(f.r, l.b > 0 ? 1.0 : -1.0, 1e-12);
  }
}

// Points of equal y: the fit is their level line.  a, b, siga and sigb
// follow the plain-sum formulas (Delta = S*Sxx - Sx^2; in mode 0 the
// residuals, and so the deviations, are 0; in modes +-1 the variance factor
// is 1); only r would be 0/0 and is 0.
struct LevelCase {
  const char* name;
  std::vector<double> x;
  double y;
  std::vector<double> sig;
  int mode;
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class LinFitLevelTest : public testing::TestWithParam<LevelCase> {};

TEST_P(LinFitLevelTest, EqualYFitTheirLevelLineWithZeroCorrelation) {
  const LevelCase& c = GetParam();
  const size_t n = c.x.size();
  double s = 0, sx = 0, sxx = 0;
  for (size_t i = 0; i < n; ++i) {
    // The same weight rule as the modes: 1 in mode 0, 1/sig^2 for positive modes, and 1/|y| for
    // negative modes, or 1 where y is 0.
    const double w = c.mode == 0 ? 1.0 : c.mode > 0 ? 1.0 / (c.sig[i] * c.sig[i]) : (c.y == 0 ? 1.0 : 1.0 / std::fabs(c.y));
    s += w;
    sx += w * c.x[i];
    sxx += w * c.x[i] * c.x[i];
  }
  const double delta = s * sxx - sx * sx;
  const double variance = c.mode == 0 ? 0.0 : 1.0;
  Fit f;
  ASSERT_EQ(RunLinFit(c.x, std::vector<double>(n, c.y), c.sig, c.mode, f), 0);
  // Exact comparisons: a must equal y and b must be exactly 0.
  EXPECT_EQ(f.a, c.y);
  EXPECT_EQ(f.b, 0.0);
  EXPECT_NEAR(f.siga, std::sqrt(sxx * variance / delta), 1e-13);
  EXPECT_NEAR(f.sigb, std::sqrt(s * variance / delta), 1e-13);
  EXPECT_EQ(f.r, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinFitLevelTest,
    testing::Values(LevelCase{"EqualWeights", {0, 1, 3, 4}, 2.5, {}, 0},
                    // 0.1 is not held exactly: the mean of the sums would round.
                    LevelCase{"EqualWeightsInexactY", {0.2, 1.7, 2.9}, 0.1, {}, 0},
                    LevelCase{"SigmaWeights", {0, 1, 3}, -4, {0.5, 1, 2}, 1},
                    LevelCase{"WeightsOneOverY", {0, 1, 3}, -2, {}, -1},
                    LevelCase{"WeightsOneOverZeroY", {1, 2, 5, 9}, 0, {}, -1},
                    LevelCase{"DescendingX", {1000.3, 1000.0, 999.7}, 7.25, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each failing case must leave f.a at -1. Fewer than 3 pairs give 1, and a missing sig in a
// positive mode gives 2. All-equal x, or a zero sig used as a weight, gives 3, and mode 0 ignores
// sig.
TEST(LinFit, Statuses) {
  struct Case {
    const char* name;
    std::vector<double> x, y, sig;
    int mode, want;
  };
  const std::vector<Case> cases{
      {"TwoPairs", {0, 1}, {0, 1}, {}, 0, 1},
      {"NoSigmaInMode1", {0, 1, 2}, {0, 1, 3}, {}, 1, 2},
      {"AllXEqual", {0.1, 0.1, 0.1}, {0, 1, 3}, {}, 0, 3},
      {"ZeroSigma", {0, 1, 2}, {0, 1, 3}, {1, 0, 1}, 1, 3},
      {"ZeroSigmaUnusedInMode0", {0, 1, 2}, {0, 1, 3}, {1, 0, 1}, 0, 0},
  };
  for (const Case& c : cases) {
    Fit f;
    EXPECT_EQ(RunLinFit(c.x, c.y, c.sig, c.mode, f), c.want) << c.name;
    if (c.want != 0) {
      EXPECT_EQ(f.a, -1) << c.name << ": outputs left alone";
    }
  }
  // A null x, y, a or r pointer each gives status 2.
  double x[3] = {0, 1, 2}, y[3] = {0, 1, 3}, v[5];
  EXPECT_EQ(LinFit(3, 0, nullptr, y, nullptr, &v[0], &v[1], &v[2], &v[3], &v[4]), 2);
  EXPECT_EQ(LinFit(3, 0, x, nullptr, nullptr, &v[0], &v[1], &v[2], &v[3], &v[4]), 2);
  EXPECT_EQ(LinFit(3, 0, x, y, nullptr, nullptr, &v[1], &v[2], &v[3], &v[4]), 2);
  EXPECT_EQ(LinFit(3, 0, x, y, nullptr, &v[0], &v[1], &v[2], &v[3], nullptr), 2);
}

}  // namespace
