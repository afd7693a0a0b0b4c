// TRACEWARP's outputs against independent tools: SciPy's natural cubic
// splines and NumPy bin means on a line with uneven ticks at UTM-sized
// coordinates, and segyio reading a resampled big-endian SEG-Y file (its
// samples and the bins its trace headers state).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "fixtures.h"
#include "python_check.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

// Prefixes each script so it runs in the test folder and can open files by their bare names.
std::string InFolder(const TempDir& d) { return "import os\nos.chdir(r'" + d.path + "')\n"; }

TEST(TracewarpCheck, SplinePositionsAndBinMeansMatchScipy) {
  if (!PythonHasModules("numpy, scipy.interpolate")) GTEST_SKIP() << "python3, numpy or scipy missing";
  TempDir d;
  ASSERT_EQ(RunProgram("surveygen", {"--traces=1500", "--ticks=100", "--samples=128", "--seed=4", "--mrk=line.mrk",
                                     "--xyz=line.xyz", "--utm", "line.dzt"},
                       d.path)
                .status,
            0);
  int n = 0;
  std::vector<std::array<double, 3>> ticks;
  ASSERT_EQ(GetXyzData(d.File("line.xyz").c_str(), &n, &ticks), 0);
  // Start inside the second tick interval, stop a whole number of steps on
  // inside the last but one.
  const double step = 0.05;
  // The start is put 0.3 past tick 1's x and rounded to hundredths. For example, x = 486500.123
  // gives round(48650042.3)/100 = 486500.42.
  const double start = std::round((ticks[1][0] + 0.3) * 100) / 100;
  // The stop is a whole number of steps from the start and at least 0.3 before tick n−2. If that
  // tick were at 486560.0, floor(59.28 / 0.05) = 1185 steps would put it at 486559.67.
  const double stop = start + step * std::floor((ticks[size_t(n - 2)][0] - 0.3 - start) / step);
  // %.17g writes each double so it reads back to the same value, so TRACEWARP and the script use
  // identical bounds.
  WriteFileText(d.File("job.cmd"), FormatText("batch = 1\ndat_infilename = \"line.dzt\"\nmrk_infilename = \"line.mrk\"\n"
                                              "xyz_infilename = \"line.xyz\"\ndat_outfilename = \"warp.dzt\"\n"
                                              "spatial_start = %.17g\nspatial_stop = %.17g\nspatial_step = %.17g\n",
                                              start, stop, step));
  RunResult r = RunProgram("tracewarp", {"job.cmd"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  // The script builds natural splines over the marked traces from tick 1 to tick n−2. Each bin is
  // a half-open interval (c−h, c+h], found with searchsorted on ascending positions. An empty bin
  // is expected to be filled with 32768. The script prints the bin count, the mismatched bins, the
  // largest x/y/z differences and the number of empty bins.
  const std::string script = InFolder(d) + FormatText(R"PY(
import numpy as np
from scipy.interpolate import CubicSpline
start, stop, step = %.17g, %.17g, %.17g
def side(name):
    lines = open(name).read().split('\n')
    return [l.split() for l in lines[1:1 + int(lines[0].split()[0])]]
tt = np.array([int(l[0]) for l in side('line.mrk')])
txyz = np.array([[float(v) for v in l] for l in side('line.xyz')])
def dzt(name):
    raw = open(name, 'rb').read()
    data = int.from_bytes(raw[2:4], 'little')
    ns = int.from_bytes(raw[4:6], 'little')
    return np.frombuffer(raw[data:], dtype='<u2').reshape(-1, ns).astype(np.float64)
src, out = dzt('line.dzt'), dzt('warp.dzt')
first, last = tt[1], tt[-2]
cols = np.arange(first, last + 1)
xyz = [CubicSpline(tt, txyz[:, k], bc_type='natural')(cols) for k in range(3)]
p = xyz[0]
nb = int(round((stop - start) / step)) + 1
centres = start + step * np.arange(nb); centres[-1] = stop
h = step / 2
lo = np.searchsorted(p, centres - h, side='right')
hi = np.searchsorted(p, centres + h, side='right')
bad = 0
assert out.shape[0] == nb, (out.shape, nb)
for b in range(nb):
    g = src[first + lo[b]:first + hi[b], 2:]
    want = np.trunc(g.sum(axis=0) / len(g)) if len(g) else np.full(g.shape[1], 32768.0)
    bad += int(not np.array_equal(out[b, 2:], want))
idx = np.arange(len(cols), dtype=float)
col_loc = CubicSpline(p, idx, bc_type='natural')(centres)
y = CubicSpline(idx, xyz[1], bc_type='natural')(col_loc)
z = CubicSpline(idx, xyz[2], bc_type='natural')(col_loc)
got = np.array([[float(v) for v in l] for l in side('warp.XYZ')])
print(nb, bad, np.abs(got[:, 0] - centres).max(), np.abs(got[:, 1] - y).max(), np.abs(got[:, 2] - z).max(),
      int((hi - lo == 0).sum()))
)PY",
                                                      start, stop, step);
  std::string py;
  ASSERT_TRUE(RunPython(d, script, &py));
  long nb = 0, bad = 0, empty = 0;
  double dx = 1, dy = 1, dz = 1;
  ASSERT_EQ(std::sscanf(py.c_str(), "%ld %ld %lg %lg %lg %ld", &nb, &bad, &dx, &dy, &dz, &empty), 6) << py;
  // Over 300 bins make sure the walk's uneven spacing is exercised across many intervals.
  EXPECT_GT(nb, 300);
  EXPECT_EQ(bad, 0) << py;
  // The centres are exact; the suite's splines solve their curvatures
  // iteratively (to 1e-6), so the other coordinates agree to a fraction of
  // a millimetre.
  EXPECT_EQ(dx, 0.0) << py;
  EXPECT_LT(dy, 5e-4) << py;
  EXPECT_LT(dz, 5e-4) << py;
  // The uneven walk leaves some bins empty at this step.
  EXPECT_TRUE(r.out.find(empty > 0 ? "Empty bin number(s):" : "There are no empty bins") != std::string::npos);
}

TEST(TracewarpCheck, SegyioReadsTheResampledSegy) {
  if (!PythonHasModules("segyio, numpy")) GTEST_SKIP() << "python3, segyio or numpy missing";
  TempDir d;
  SegyFixture s;
  s.big_endian = true;
  s.format = 2;
  s.samples = 48;
  s.traces = 90;
  WriteFileBytes(d.File("line.sgy"), MakeSegyFile(s));
  // Ticks on a straight line: trace t at x = 0.03 t.
  WriteFileText(d.File("line.mrk"), "3\n0\n50\n89\n");
  WriteFileText(d.File("line.xyz"), "3\n0 0 0\n1.5 0 0\n2.67 0 0\n");
  WriteFileText(d.File("job.cmd"), "batch = 1\ndat_infilename = \"line.sgy\"\nmrk_infilename = \"line.mrk\"\n"
                                   "xyz_infilename = \"line.xyz\"\ndat_outfilename = \"warp.sgy\"\n"
                                   "spatial_start = 0.1\nspatial_stop = 2.5\nspatial_step = 0.1\nbin_size = 0.15\n");
  RunResult r = RunProgram("tracewarp", {"job.cmd"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  std::string py;
  // The input is read big-endian and the output little-endian, so this test also requires
  // TRACEWARP to write little-endian output while keeping format 2.
  ASSERT_TRUE(RunPython(d, InFolder(d) + R"PY(
import numpy as np, segyio
with segyio.open('line.sgy', ignore_geometry=True, endian='big') as f:
    src = segyio.tools.collect(f.trace[:]).astype(np.float64)
with segyio.open('warp.sgy', ignore_geometry=True, endian='little') as f:
    out = segyio.tools.collect(f.trace[:]).astype(np.float64)
    fmt = int(f.bin[segyio.BinField.Format])
    ns = len(f.samples)
    n = f.tracecount
    th = [f.header[i] for i in range(n)]
p = 0.03 * np.arange(src.shape[0])
centres = 0.1 + 0.1 * np.arange(25)
bad = 0
for b, c in enumerate(centres):
    m = (p > c - 0.075) & (p <= c + 0.075)
    want = np.trunc(src[m].sum(axis=0) / m.sum())
    bad += int(not np.array_equal(out[b], want))
# Each trace header states its bin: number and source X under the scalar.
T = segyio.TraceField
def place(h):
    sc = h[T.SourceGroupScalar]
    x = h[T.SourceX]
    return x / -sc if sc < 0 else x * sc if sc > 0 else x
off = sum(int(th[b][T.TRACE_SEQUENCE_LINE] != b or th[b][T.FieldRecord] != b or abs(place(th[b]) - c) > 5e-4)
          for b, c in enumerate(centres))
print(n, ns, fmt, bad, off)
)PY",
                        &py));
  int n = 0, ns = 0, fmt = 0, bad = -1, off = -1;
  ASSERT_EQ(std::sscanf(py.c_str(), "%d %d %d %d %d", &n, &ns, &fmt, &bad, &off), 5) << py;
  // Centres from 0.1 to 2.5 by 0.1 give 25 bins.
  EXPECT_EQ(n, 25);
  EXPECT_EQ(ns, 48);
  EXPECT_EQ(fmt, 2);
  EXPECT_EQ(bad, 0) << py;
  EXPECT_EQ(off, 0) << py;
}

}  // namespace
