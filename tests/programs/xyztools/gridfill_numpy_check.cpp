// GRIDFILL's outputs recomputed independently on generated tracks: numpy's
// interp for the straight lines and scipy's natural CubicSpline for the
// spline.  Straight lines must agree to the three printed decimals; the
// spline within 2e-3 (its second derivatives are found by iteration).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "platform.h"
#include "python_check.h"
#include "testsupport.h"

namespace {

enum class Track { kIncreasingX, kDecreasingX, kWinding };

struct CheckCase {
  const char* name;
  int method;  // 1 linear, 2 spline
  int indep;   // 1 X, 2 Y, 4 traverse, 5 P
  Track track;
  int num_out;
  double start, stop;  // as fractions of the input's range, from its first value
  double tolerance;
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// 60 surveyed points: X moves on in uneven steps (or back), Y wanders, Z
// is a terrain with bumps, P is the point's time in seconds.
std::string MakeTrack(Track track, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> step(0.5, 3.0), wobble(-0.4, 0.4);
  const int n = 60;
  std::string text = std::to_string(n) + "\r\n";
  double x = track == Track::kDecreasingX ? 200.0 : 0.0, y = 50.0, t = 1000.0;
  for (int i = 0; i < n; ++i) {
    const double z = 120.0 + 3.0 * std::sin(i * 0.3) + wobble(gen);
    text += FormatText("%.4f %.4f %.4f %.3f\r\n", x, y, z, t);
    const double s = step(gen);
    if (track == Track::kWinding) {
      x += s * std::cos(i * 0.2);
      y += s * std::sin(i * 0.2);
    } else {
      x += track == Track::kDecreasingX ? -s : s;
      y += wobble(gen);
    }
    t += step(gen);
  }
  return text;
}

class GridfillNumpyCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(GridfillNumpyCheck, AgreesWithTheIndependentInterpolation) {
  if (!PythonHasModules("numpy, scipy.interpolate"))
    GTEST_SKIP() << kCheckPython << " with numpy and scipy is missing";
  const CheckCase& c = GetParam();
  TempDir dir;
  WriteFileText(dir.File("in.xyz"), MakeTrack(c.track, 11u + unsigned(c.indep)));
  // Positions are given as fractions of the range; Python turns them into
  // values with the same rounding as the command file's text.
  const std::string script_head =
      "import numpy as np\n"
      "from scipy.interpolate import CubicSpline\n"
      "d = '" + dir.path + "'\n"
      "pts = np.loadtxt(d + '/in.xyz', skiprows=1)\n"
      "indep = " + std::to_string(c.indep) + "\n"
      "if indep == 4:\n"
      "    a = np.concatenate([[0.0], np.cumsum(np.sqrt((np.diff(pts[:, :3], axis=0) ** 2).sum(axis=1)))])\n"
      "else:\n"
      "    a = pts[:, {1: 0, 2: 1, 3: 2, 5: 3}[indep]]\n";
  std::string out;
  ASSERT_TRUE(RunPython(dir,
                        script_head + FormatText("lo, hi = a[0] + %.17g * (a[-1] - a[0]), a[0] + %.17g * (a[-1] - a[0])\n"
                                                 "print('%%.10f %%.10f' %% (lo, hi))\n",
                                                 c.start, c.stop),
                        &out));
  double lo = 0, hi = 0;
  ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf", &lo, &hi), 2) << out;
  WriteFileText(dir.File("job.cmd"),
                FormatText("xyz_infilename = \"in.xyz\"\nxyz_outfilename = \"out.xyz\"\ninterp_method = %d\n"
                           "indep_value = %d\nnum_out = %d\nout_start = %.10f\nout_stop = %.10f\n",
                           c.method, c.indep, c.num_out, lo, hi));
  RunResult r = RunProgram("gridfill", {"job.cmd"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out;

  ASSERT_TRUE(RunPython(
      dir,
      script_head + FormatText("xo = np.linspace(%.10f, %.10f, %d)\nmethod = %d\n", lo, hi, c.num_out, c.method) +
          "got = np.loadtxt(d + '/out.xyz', skiprows=1, ndmin=2)\n"
          "order = np.argsort(a)\n"
          "worst = 0.0\n"
          "for col in range(3):\n"
          "    if indep in (1, 2, 3) and col == indep - 1:\n"
          "        want = xo\n"
          "    elif method == 1:\n"
          "        want = np.interp(xo, a[order], pts[order, col])\n"
          "    else:\n"
          "        want = CubicSpline(a[order], pts[order, col], bc_type='natural')(xo)\n"
          "    worst = max(worst, float(np.max(np.abs(got[:, col] - want))))\n"
          "print('%d %.9f' % (len(got), worst))\n",
      &out));
  int rows = 0;
  double worst = 1e9;
  ASSERT_EQ(std::sscanf(out.c_str(), "%d %lf", &rows, &worst), 2) << out;
  EXPECT_EQ(rows, c.num_out);
  EXPECT_LE(worst, c.tolerance) << c.name;
}

// Half a unit of the third decimal, and a hair for the binary value printed.
constexpr double kPrinted = 0.0005 + 1e-9;

INSTANTIATE_TEST_SUITE_P(
    Tracks, GridfillNumpyCheck,
    testing::Values(CheckCase{"LinearAgainstX", 1, 1, Track::kIncreasingX, 97, 0.0, 1.0, kPrinted},
                    CheckCase{"LinearAgainstDecreasingX", 1, 1, Track::kDecreasingX, 50, 0.1, 0.9, kPrinted},
                    CheckCase{"LinearReversedOutputs", 1, 1, Track::kIncreasingX, 33, 1.0, 0.0, kPrinted},
                    CheckCase{"LinearAgainstTraverse", 1, 4, Track::kWinding, 200, 0.001, 0.999, kPrinted},
                    CheckCase{"LinearAgainstP", 1, 5, Track::kWinding, 41, 0.05, 0.95, kPrinted},
                    CheckCase{"SplineAgainstX", 2, 1, Track::kIncreasingX, 97, 0.0, 1.0, 2e-3},
                    CheckCase{"SplineAgainstDecreasingX", 2, 1, Track::kDecreasingX, 50, 0.1, 0.9, 2e-3},
                    CheckCase{"SplineAgainstTraverse", 2, 4, Track::kWinding, 200, 0.001, 0.999, 2e-3},
                    CheckCase{"SplineAgainstPReversed", 2, 5, Track::kWinding, 41, 0.95, 0.05, 2e-3}),
    [](const testing::TestParamInfo<CheckCase>& i) { return std::string(i.param.name); });

}  // namespace
