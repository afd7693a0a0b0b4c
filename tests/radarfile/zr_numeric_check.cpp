// The transforms, band-pass, envelope and natural spline compared with
// numpy and scipy under the system Python.  Data go both ways through text
// files in a temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "radarfile.h"
#include "testsupport.h"

namespace {

// Fixed interpreter path; the tests skip when it is absent or lacks numpy and scipy.
constexpr const char* kPython = "/usr/bin/python3";

bool PythonHasModules() {
  // The static initializer runs the probe once per process, and later calls return the stored
  // result.
  static const bool ok = [] {
    if (access(kPython, X_OK) != 0) return false;
    std::string cmd = std::string(kPython) +
                      " -c 'import numpy, scipy.signal, scipy.interpolate' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
  }();
  return ok;
}

// Expands to an if statement whose GTEST_SKIP returns from the test body, so it must stand as a
// whole statement before any work.
#define SKIP_WITHOUT_PYTHON()                                                        \
  if (!PythonHasModules()) GTEST_SKIP() << kPython << " with numpy and scipy is missing"

// %.17g prints enough digits for each double to read back exactly, so Python sees the same inputs.
// A failed ASSERT_NE returns only from this void helper, not from the calling test.
void WriteArray(const std::string& path, const std::vector<double>& v) {
  FILE* fp = std::fopen(path.c_str(), "w");
  ASSERT_NE(fp, nullptr);
  for (double d : v) std::fprintf(fp, "%.17g\n", d);
  std::fclose(fp);
}

// Reads numbers until end of file or the first token that fails to parse; a missing file gives an
// empty vector, which ExpectClose reports as a size mismatch.
std::vector<double> ReadArray(const std::string& path) {
  std::vector<double> v;
  std::ifstream in(path);
  double d;
  while (in >> d) v.push_back(d);
  return v;
}

// Runs a Python script in `dir` (numpy as np imported, `d` the folder);
// returns false when Python fails.
bool RunPython(const TempDir& dir, const std::string& body) {
  // atleast_1d keeps a one-number file an array. save flattens column-stacked results row by row,
  // so complex outputs come out interleaved real, imaginary, the same order ComplexFft uses.
  std::string script =
      "import sys, numpy as np\n"
      "import scipy.signal, scipy.interpolate\n"
      "d = sys.argv[1]\n"
      "def load(name): return np.atleast_1d(np.loadtxt(d + '/' + name))\n"
      "def save(name, v): np.savetxt(d + '/' + name, np.asarray(v, dtype=float).ravel(), fmt='%.17g')\n" +
      body;
  WriteFileText(dir.File("job.py"), script);
  // The folder is passed as the script's first argument, which the script reads back as d.
  std::string cmd = std::string(kPython) + " " + dir.File("job.py") + " " + dir.path;
  return std::system(cmd.c_str()) == 0;
}

// The same generator and distribution as in the transform tests, so a seed gives the same trace in
// both files.
std::vector<double> RandomTrace(int n, unsigned seed, double offset = 0.0) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> v(static_cast<size_t>(n));
  for (double& x : v) x = offset + u(gen);
  return v;
}

// Sizes must match before any element is compared; the first element off by more than tol ends the
// check.
void ExpectClose(const std::vector<double>& got, const std::vector<double>& want, double tol,
                 const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], tol) << what << " [" << i << "]";
}

// numpy's forward transform has the negative exponent: the suite's forward
// transform is numpy's inverse times N, and its inverse numpy's forward / N.
TEST(NumpyFft, ComplexTransformBothDirections) {
  SKIP_WITHOUT_PYTHON();
  TempDir dir;
  for (int nn : {8, 256, 4096}) {
    std::vector<double> z = RandomTrace(2 * nn, unsigned(nn));
    WriteArray(dir.File("z.txt"), z);
    ASSERT_TRUE(RunPython(dir,
                          "z = load('z.txt'); c = z[0::2] + 1j * z[1::2]; n = len(c)\n"
                          "f = np.fft.ifft(c) * n; i = np.fft.fft(c) / n\n"
                          "save('f.txt', np.column_stack([f.real, f.imag]))\n"
                          "save('i.txt', np.column_stack([i.real, i.imag]))\n"));
    std::vector<double> fwd = z, inv = z;
    ComplexFft(fwd.data(), nn, 1);
    ComplexFft(inv.data(), nn, -1);
    // The forward transform sums nn terms without dividing, so its tolerance grows as 1e-10 * nn;
    // the inverse divides by nn and keeps a fixed 1e-12.
    ExpectClose(fwd, ReadArray(dir.File("f.txt")), 1e-10 * nn, "forward " + std::to_string(nn));
    ExpectClose(inv, ReadArray(dir.File("i.txt")), 1e-12, "inverse " + std::to_string(nn));
  }
}

TEST(NumpyFft, RealTransformPackedSpectrum) {
  SKIP_WITHOUT_PYTHON();
  TempDir dir;
  for (int n : {4, 512, 8192}) {
    std::vector<double> x = RandomTrace(n, unsigned(n) + 1, 2.0);
    WriteArray(dir.File("x.txt"), x);
    // conj(rfft) turns numpy's negative exponent into the suite's positive one. p rebuilds the
    // packed layout: bin 0 and the real Nyquist bin first, then real, imaginary pairs for bins 1
    // .. n/2 - 1.
    ASSERT_TRUE(RunPython(dir,
                          "x = load('x.txt'); n = len(x); h = np.conj(np.fft.rfft(x))\n"
                          "p = np.empty(n); p[0] = h[0].real; p[1] = h[n // 2].real\n"
                          "p[2::2] = h[1:n // 2].real; p[3::2] = h[1:n // 2].imag\n"
                          "save('p.txt', p)\n"));
    std::vector<double> p = x;
    RealFft(p.data(), n, 1);
    ExpectClose(p, ReadArray(dir.File("p.txt")), 1e-10 * n, "packed " + std::to_string(n));
  }
}

// The band-pass as gains on numpy's real spectrum: zero below the low ramp,
// raised-cosine ramps over the taper, zero above the high ramp.
TEST(NumpyFft, BandPassAt512) {
  SKIP_WITHOUT_PYTHON();
  TempDir dir;
  const int n = 512;
  std::vector<double> x = RandomTrace(n, 77, 1.5);
  WriteArray(dir.File("x.txt"), x);
  // g[:low - t + 1] zeroes bins 0 .. low - t and the loop ramps bins low - t + 1 .. low - 1. The
  // high side multiplies into g, so its ramp can overlap the low one.
  ASSERT_TRUE(RunPython(dir,
                        "x = load('x.txt'); n = len(x)\n"
                        "def bandpass(low, high, t=8):\n"
                        "    g = np.ones(n // 2 + 1)\n"
                        "    if low:\n"
                        "        g[:low - t + 1] = 0\n"
                        "        for j in range(1, t): g[low - t + j] = 0.5 - 0.5 * np.cos(j * np.pi / t)\n"
                        "    if high:\n"
                        "        g[high + t:] = 0\n"
                        "        for j in range(1, t): g[high + t - j] *= 0.5 - 0.5 * np.cos(j * np.pi / t)\n"
                        "    return np.fft.irfft(np.fft.rfft(x) * g, n)\n"
                        "save('low.txt', bandpass(20, 0))\n"
                        "save('band.txt', bandpass(20, 100))\n"
                        "save('filt.txt', bandpass(30, 150) + x.mean())\n"));
  std::vector<double> low = x, band = x, filt = x;
  FftBandPass(n, 8, 20, 0, low.data());
  FftBandPass(n, 8, 20, 100, band.data());
  // With an end-taper flag of 0, the trace filter must equal the band-pass with edges 30 and 150
  // plus the trace mean, which is what 'filt.txt' holds.
  FftFilterTrace(n, 0, 30, 150, filt.data());
  ExpectClose(low, ReadArray(dir.File("low.txt")), 1e-12, "low cut");
  ExpectClose(band, ReadArray(dir.File("band.txt")), 1e-12, "band");
  ExpectClose(filt, ReadArray(dir.File("filt.txt")), 1e-12, "trace filter");
}

TEST(ScipyHilbert, EnvelopeAndPower) {
  SKIP_WITHOUT_PYTHON();
  TempDir dir;
  for (int n : {64, 1024, 4096}) {
    std::vector<double> x = RandomTrace(n, unsigned(n) * 3, 10.0);
    WriteArray(dir.File("x.txt"), x);
    // scipy.signal.hilbert returns the analytic signal; the magnitude of the demeaned trace's
    // analytic signal is the envelope that mode 1 must match, and mode 2 must match its square.
    ASSERT_TRUE(RunPython(dir,
                          "x = load('x.txt'); e = np.abs(scipy.signal.hilbert(x - x.mean()))\n"
                          "save('e.txt', e)\n"));
    std::vector<double> env = x, pow = x, work(2 * size_t(n));
    InstAttribTrace(n, 0, 1, env.data(), work.data());
    InstAttribTrace(n, 0, 2, pow.data(), work.data());
    std::vector<double> want = ReadArray(dir.File("e.txt"));
    ExpectClose(env, want, 1e-10, "envelope " + std::to_string(n));
    for (double& w : want) w *= w;
    // Squaring roughly doubles the relative error, so the power check allows 1e-9.
    ExpectClose(pow, want, 1e-9, "power " + std::to_string(n));
  }
}

// 60 knots with gaps of 0.2 to 2.0 and random heights, evaluated every 0.173 from the first knot
// plus exactly at the last, so every point lies inside the data range.
TEST(ScipyCubicSpline, NaturalEnds) {
  SKIP_WITHOUT_PYTHON();
  TempDir dir;
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> u(0.2, 2.0), v(-10.0, 10.0);
  std::vector<double> x{0.0}, y{v(gen)};
  for (int i = 1; i < 60; ++i) {
    x.push_back(x.back() + u(gen));
    y.push_back(v(gen));
  }
  std::vector<double> xi;
  for (double t = x.front(); t < x.back(); t += 0.173) xi.push_back(t);
  xi.push_back(x.back());
  WriteArray(dir.File("x.txt"), x);
  WriteArray(dir.File("y.txt"), y);
  WriteArray(dir.File("xi.txt"), xi);
  ASSERT_TRUE(RunPython(dir,
                        "s = scipy.interpolate.CubicSpline(load('x.txt'), load('y.txt'), bc_type='natural')\n"
                        "save('yi.txt', s(load('xi.txt')))\n"));
  std::vector<double> yi(xi.size());
  ASSERT_EQ(Spline(int(x.size()), int(xi.size()), x.data(), y.data(), xi.data(), yi.data()), 0);
  ExpectClose(yi, ReadArray(dir.File("yi.txt")), 1e-5, "spline");
  // Descending data through Spline2 agree as well.
  std::reverse(x.begin(), x.end());
  std::reverse(y.begin(), y.end());
  std::vector<double> yi2(xi.size());
  // Reversed x and y describe the same curve, so Spline2 must give the same values at the
  // unchanged ascending xi.
  ASSERT_EQ(Spline2(int(x.size()), int(xi.size()), x.data(), y.data(), xi.data(), yi2.data()), 0);
  ExpectClose(yi2, ReadArray(dir.File("yi.txt")), 1e-5, "spline2");
}

}  // namespace
