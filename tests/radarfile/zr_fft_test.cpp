/*
 * Checks the library's complex FFT, packed real FFT, raised-cosine band-pass, trace filter and
 * instantaneous-attribute transform against reference code written here. RecurrenceComplexFft and
 * RecurrenceRealFft serve as a numerical baseline for the transforms, and a direct O(n^2) sum pins
 * down the sign of the exponent and the scaling. Band-pass gains are read back by filtering a
 * trace whose packed spectrum is flat and transforming it forward again. Death tests expect bad
 * lengths or null arrays to end the process with exit code 70 and an assertion message naming the
 * failed condition.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "radarfile.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The same n and seed always give the same samples, each uniform in [offset - 1, offset + 1), so
// every test sees the same data on every run.
std::vector<double> RandomTrace(int n, unsigned seed, double offset = 0.0) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> v(static_cast<size_t>(n));
  for (double& x : v) x = offset + u(gen);
  return v;
}

// The transforms written out the plain way: twiddles advanced by the
// trigonometric recurrence inside the butterfly loops, no tables.  The
// library's transforms must stay within 1e-12 of these.
void RecurrenceComplexFft(double* data, int nn, int isign) {
  // n counts doubles, with real and imaginary parts interleaved; j walks the bit-reversed position
  // in 1-based indexing, and swapping only when j > i exchanges each pair once.
  int n = nn << 1, j = 1;
  // With d[1] aliasing data[0], d[i] and d[i + 1] are the real and imaginary parts of complex
  // sample (i - 1) / 2.
  double* d = data - 1;  // 1-based
  for (int i = 1; i < n; i += 2) {
    if (j > i) {
      std::swap(d[j], d[i]);
      std::swap(d[j + 1], d[i + 1]);
    }
    // Bit-reversed increment: the top set bits of j are cleared while m halves, then the first
    // clear bit is set. For nn = 4 (n = 8), j is 1, 5, 3, 7 as i runs 1, 3, 5, 7, which is complex
    // order 0, 2, 1, 3.
    int m = nn;
    while (m >= 2 && j > m) {
      j -= m;
      m >>= 1;
    }
    j += m;
  }
  // mmax is the length in doubles of the sub-transforms being merged; it doubles from 2 each pass
  // until it reaches n.
  for (int mmax = 2; n > mmax;) {
    int step = mmax << 1;
    // Dividing by isign * mmax gives the forward direction (isign = 1) the positive exponent; for
    // mmax = 2, theta = +-pi, the two-point twiddle.
    double theta = 2 * kPi / (isign * mmax);
    double wtemp = std::sin(0.5 * theta);
    // wpr is cos(theta) - 1, written as -2 sin^2(theta / 2) so it keeps its precision when theta
    // is small; (wr, wi) starts at 1 + 0i.
    double wpr = -2.0 * wtemp * wtemp, wpi = std::sin(theta), wr = 1.0, wi = 0.0;
    for (int m = 1; m < mmax; m += 2) {
      // Each butterfly pairs element i with the element mmax doubles later, half a block away, in
      // every block of step doubles.
      for (int i = m; i <= n; i += step) {
        int k = i + mmax;
        double tr = wr * d[k] - wi * d[k + 1];
        double ti = wr * d[k + 1] + wi * d[k];
        d[k] = d[i] - tr;
        d[k + 1] = d[i + 1] - ti;
        d[i] += tr;
        d[i + 1] += ti;
      }
      // Rotates (wr, wi) by e^{i theta}, i.e. multiplies by (1 + wpr) + i wpi; wtemp keeps the old
      // wr because the new wi needs it.
      wtemp = wr;
      wr += wr * wpr - wi * wpi;
      wi += wi * wpr + wtemp * wpi;
    }
    mmax = step;
  }
  // Only the inverse divides by nn, so a forward pass followed by an inverse pass returns the
  // input.
  if (isign < 0)
    for (int i = 0; i < n; ++i) data[i] /= nn;
}

// Treats the n reals as n/2 complex samples. The forward direction runs the complex transform
// first and then separates the two interleaved spectra; the inverse recombines them first and then
// runs the inverse complex transform. For n = 2 the loop body never runs.
void RecurrenceRealFft(double* data, int n, int isign) {
  // theta = pi / (n/2) = 2 pi / n, the spacing between bins of the length-n spectrum; the inverse
  // flips the signs of c2 and theta.
  double theta = kPi / double(n >> 1), c1 = 0.5, c2;
  if (isign == 1) {
    c2 = -0.5;
    RecurrenceComplexFft(data, n >> 1, 1);
  } else {
    c2 = 0.5;
    theta = -theta;
  }
  double wtemp = std::sin(0.5 * theta);
  double wpr = -2.0 * wtemp * wtemp, wpi = std::sin(theta);
  // The loop starts at bin 1, so the twiddle starts one step on: wr = 1 + wpr = cos(theta), wi =
  // sin(theta).
  double wr = 1.0 + wpr, wi = wpi;
  // Bin i (i1, i2) is handled together with its mirror n/2 - i (i3 = n - 2i, i4). h1 is the
  // even-sample part and h2 the odd-sample part, and both are recombined with the twiddle; bins 1
  // .. n/4 - 1 and their mirrors are covered.
  for (int i = 1; i < n / 4; ++i) {
    int i1 = 2 * i, i2 = i1 + 1, i3 = n - i1, i4 = i3 + 1;
    double h1r = c1 * (data[i1] + data[i3]), h1i = c1 * (data[i2] - data[i4]);
    double h2r = -c2 * (data[i2] + data[i4]), h2i = c2 * (data[i1] - data[i3]);
    data[i1] = h1r + wr * h2r - wi * h2i;
    data[i2] = h1i + wr * h2i + wi * h2r;
    data[i3] = h1r - wr * h2r + wi * h2i;
    data[i4] = -h1i + wr * h2i + wi * h2r;
    wtemp = wr;
    wr += wr * wpr - wi * wpi;
    wi += wi * wpr + wtemp * wpi;
  }
  // Bin 0 and the Nyquist bin are both real, so the forward direction stores them in data[0] and
  // data[1] as the sum and difference of the complex result's first pair. The inverse undoes this
  // with the factor c1 = 1/2 before the inverse complex transform.
  double h1r = data[0];
  if (isign == 1) {
    data[0] = h1r + data[1];
    data[1] = h1r - data[1];
  } else {
    data[0] = c1 * (h1r + data[1]);
    data[1] = c1 * (h1r - data[1]);
    RecurrenceComplexFft(data, n >> 1, -1);
  }
}

// Largest elementwise absolute difference over a's length; b must be at least that long, and an
// empty a gives 0.
double MaxAbsDiff(const std::vector<double>& a, const std::vector<double>& b) {
  double m = 0;
  for (size_t i = 0; i < a.size(); ++i) m = std::max(m, std::fabs(a[i] - b[i]));
  return m;
}

// nn runs over the powers of two from 1 to 16384 in both directions, and each size is seeded with
// its own nn.
TEST(ComplexFft, MatchesTheRecurrenceTransformWithin1e12) {
  for (int nn = 1; nn <= (1 << 14); nn <<= 1) {
    for (int isign : {1, -1}) {
      std::vector<double> data = RandomTrace(2 * nn, unsigned(nn));
      std::vector<double> ref = data;
      ComplexFft(data.data(), nn, isign);
      RecurrenceComplexFft(ref.data(), nn, isign);
      EXPECT_LE(MaxAbsDiff(data, ref), 1e-12) << "nn=" << nn << " isign=" << isign;
    }
  }
}

// n runs over the powers of two from 2 to 32768 in both directions, and the + 7 gives different
// seeds from the complex sweep.
TEST(RealFft, MatchesTheRecurrenceTransformWithin1e12) {
  for (int n = 2; n <= (1 << 15); n <<= 1) {
    for (int isign : {1, -1}) {
      std::vector<double> data = RandomTrace(n, unsigned(n) + 7);
      std::vector<double> ref = data;
      RealFft(data.data(), n, isign);
      RecurrenceRealFft(ref.data(), n, isign);
      EXPECT_LE(MaxAbsDiff(data, ref), 1e-12) << "n=" << n << " isign=" << isign;
    }
  }
}

// Direct sum with the positive exponent in the forward direction.
std::vector<std::complex<double>> Dft(const std::vector<std::complex<double>>& x, int sign) {
  // Reducing j * k modulo n before scaling keeps the angle below 2 pi, so large products don't
  // cost precision inside polar.
  const size_t n = x.size();
  std::vector<std::complex<double>> out(n);
  for (size_t k = 0; k < n; ++k)
    for (size_t j = 0; j < n; ++j)
      out[k] += x[j] * std::polar(1.0, sign * 2 * kPi * double(j * k % n) / double(n));
  return out;
}

// The forward transform must equal the direct sum with sign +1 and no scaling. The inverse that
// follows must restore the input to 1e-13, which requires it to divide by nn.
TEST(ComplexFft, ForwardUsesPositiveExponentAndInverseDividesByN) {
  for (int nn : {2, 8, 64}) {
    std::vector<double> data = RandomTrace(2 * nn, 3);
    std::vector<std::complex<double>> z(size_t(nn), 0.0);
    for (int i = 0; i < nn; ++i) z[size_t(i)] = {data[2 * i], data[2 * i + 1]};
    std::vector<std::complex<double>> want = Dft(z, +1);
    std::vector<double> orig = data;
    ComplexFft(data.data(), nn, 1);
    for (int k = 0; k < nn; ++k) {
      EXPECT_NEAR(data[2 * k], want[size_t(k)].real(), 1e-12) << nn << " bin " << k;
      EXPECT_NEAR(data[2 * k + 1], want[size_t(k)].imag(), 1e-12) << nn << " bin " << k;
    }
    ComplexFft(data.data(), nn, -1);
    EXPECT_LE(MaxAbsDiff(data, orig), 1e-13) << nn;
  }
}

// Checks the packed layout: data[0] holds bin 0, data[1] holds the real Nyquist bin n/2, and
// data[2k], data[2k + 1] hold bin k for 1 <= k < n/2, all with the positive exponent.
TEST(RealFft, ForwardPacksBinZeroNyquistAndPositiveExponentBins) {
  const int n = 32;
  std::vector<double> x = RandomTrace(n, 11);
  std::vector<std::complex<double>> z(x.begin(), x.end());
  std::vector<std::complex<double>> want = Dft(z, +1);
  std::vector<double> data = x;
  RealFft(data.data(), n, 1);
  EXPECT_NEAR(data[0], want[0].real(), 1e-12);
  EXPECT_NEAR(data[1], want[n / 2].real(), 1e-12);
  for (int k = 1; k < n / 2; ++k) {
    EXPECT_NEAR(data[2 * k], want[size_t(k)].real(), 1e-12) << k;
    EXPECT_NEAR(data[2 * k + 1], want[size_t(k)].imag(), 1e-12) << k;
  }
}

// The 5.0 offset gives the trace a nonzero mean, so bin 0 carries real weight through both
// directions.
TEST(RealFft, ForwardThenInverseReturnsTheTrace) {
  for (int n = 2; n <= 8192; n <<= 1) {
    std::vector<double> x = RandomTrace(n, unsigned(n), 5.0);
    std::vector<double> data = x;
    RealFft(data.data(), n, 1);
    RealFft(data.data(), n, 0);  // any value other than 1 is the inverse
    EXPECT_LE(MaxAbsDiff(data, x), 1e-12) << n;
  }
}

// A trace whose packed spectrum has every bin at 1 + 1i (bin 0 and the
// Nyquist bin at 1), so the band-pass leaves each bin's gain in place.
std::vector<double> FlatSpectrumTrace(int n) {
  // A forward transform of the result recovers the all-ones packed array, which BandPassGains uses
  // as its unit input.
  std::vector<double> v(size_t(n), 1.0);
  RealFft(v.data(), n, -1);
  return v;
}

// Gains per bin 0 .. n/2 read back from the filtered flat-spectrum trace.
std::vector<double> BandPassGains(int n, int taper, int low, int high) {
  // Every input bin is 1 + 1i, so after filtering and transforming forward, the real part of bin k
  // is that bin's gain.
  std::vector<double> v = FlatSpectrumTrace(n);
  FftBandPass(n, taper, low, high, v.data());
  RealFft(v.data(), n, 1);
  // g holds n/2 + 1 gains: g[0] comes from data[0] and g[n/2] from the Nyquist slot data[1].
  std::vector<double> g(size_t(n / 2 + 1));
  g[0] = v[0];
  g[size_t(n / 2)] = v[1];
  for (int k = 1; k < n / 2; ++k) {
    // Equal real and imaginary parts mean the filter scaled the bin by a real number and left its
    // phase alone.
    EXPECT_NEAR(v[2 * k], v[2 * k + 1], 1e-12) << "bin " << k << " changed its phase";
    g[size_t(k)] = v[2 * k];
  }
  return g;
}

// Raised-cosine weight: 0 at j = 0, 0.5 at j = taper / 2 and 1 at j = taper; Ramp(4, 8) = 0.5.
double Ramp(int j, int taper) { return 0.5 - 0.5 * std::cos(j * kPi / taper); }

// With low = 20 and taper 8, bins 0 .. 12 (= low - taper) are zero, bins 13 .. 19 rise as Ramp(1
// .. 7, 8), and bins 20 .. 256 keep gain 1, so the mean in bin 0 is removed too.
TEST(FftBandPass, LowCutAt512ZeroesRampsAndKeeps) {
  std::vector<double> g = BandPassGains(512, 8, 20, 0);
  EXPECT_NEAR(g[0], 0.0, 1e-12);
  for (int k = 1; k <= 12; ++k) EXPECT_NEAR(g[size_t(k)], 0.0, 1e-12) << k;
  for (int j = 1; j <= 7; ++j) EXPECT_NEAR(g[size_t(12 + j)], Ramp(j, 8), 1e-12) << 12 + j;
  for (int k = 20; k <= 256; ++k) EXPECT_NEAR(g[size_t(k)], 1.0, 1e-12) << k;
}

// With high = 100 and taper 8, bins 0 .. 100 pass, bin 108 - j gets Ramp(j, 8) for j = 1 .. 7, and
// bins 108 .. 256 are zero; low = 0 keeps bin 0 at gain 1.
TEST(FftBandPass, HighCutAt512RampsDownAndZeroesUpToNyquist) {
  std::vector<double> g = BandPassGains(512, 8, 0, 100);
  for (int k = 0; k <= 100; ++k) EXPECT_NEAR(g[size_t(k)], 1.0, 1e-12) << k;
  for (int j = 1; j <= 7; ++j) EXPECT_NEAR(g[size_t(108 - j)], Ramp(j, 8), 1e-12) << 108 - j;
  for (int k = 108; k <= 256; ++k) EXPECT_NEAR(g[size_t(k)], 0.0, 1e-12) << k;
}

// low_taper and high_taper are the edge widths the filter is expected to use, which can differ
// from the requested taper.
struct TaperCase {
  const char* name;
  int n, taper, low, high;
  int low_taper;   // effective low edge width (0: low end open)
  int high_taper;  // effective high edge width (0: high end open)
};

class FftBandPassTaper : public ::testing::TestWithParam<TaperCase> {};

// The expected gain multiplies both edges, so where the two ramps overlap they combine as a
// product. For example, LowBinBelowTaper (low 5, taper 8) expects width 5, so only bin 0 is zero;
// HighBinNearNyquist (high 124) expects width 4, reaching zero at bin 128 = n/2.
TEST_P(FftBandPassTaper, EdgesFollowTheEffectiveTaper) {
  const TaperCase& c = GetParam();
  std::vector<double> g = BandPassGains(c.n, c.taper, c.low, c.high);
  for (int k = 0; k <= c.n / 2; ++k) {
    double want = 1.0;
    if (c.low_taper > 0) {
      if (k <= c.low - c.low_taper) want = 0.0;
      else if (k < c.low) want = Ramp(k - (c.low - c.low_taper), c.low_taper);
    }
    if (c.high_taper > 0) {
      if (k >= c.high + c.high_taper) want = 0.0;
      else if (k > c.high) want *= Ramp(c.high + c.high_taper - k, c.high_taper);
    }
    EXPECT_NEAR(g[size_t(k)], want, 1e-12) << "bin " << k;
  }
}

// The cases expect an odd taper of 5 to act as 6, a zero or negative taper to act as 8, and bins
// too close to the Nyquist bin (127 of 128) to leave both ends open.
INSTANTIATE_TEST_SUITE_P(
    Cases, FftBandPassTaper,
    ::testing::Values(TaperCase{"OddTaperRaised", 256, 5, 30, 90, 6, 6},
                      TaperCase{"ZeroTaperIsEight", 256, 0, 30, 90, 8, 8},
                      TaperCase{"NegativeTaperIsEight", 256, -3, 30, 90, 8, 8},
                      TaperCase{"LowBinBelowTaper", 256, 8, 5, 0, 5, 0},
                      TaperCase{"HighBinNearNyquist", 256, 8, 0, 124, 0, 4},
                      TaperCase{"BothOpen", 256, 8, 0, 0, 0, 0},
                      TaperCase{"BinsTooCloseToNyquistAreOpen", 256, 8, 127, 127, 0, 0},
                      TaperCase{"WideTaper", 1024, 20, 100, 300, 20, 20}),
    [](const ::testing::TestParamInfo<TaperCase>& info) { return std::string(info.param.name); });

// With low = 0 and high = 0 every bin, bin 0 included, keeps gain 1, so the trace, with its mean
// of 3, comes back within rounding.
TEST(FftBandPass, OpenBandReturnsTheTrace) {
  std::vector<double> x = RandomTrace(512, 21, 3.0);
  std::vector<double> v = x;
  FftBandPass(512, 8, 0, 0, v.data());
  EXPECT_LE(MaxAbsDiff(v, x), 1e-12);
}

// The mean plus cosines with a whole number of periods over n samples, so each one falls on a
// single bin of the real transform.
std::vector<double> Sinusoids(int n, const std::vector<std::pair<int, double>>& bins, double mean) {
  std::vector<double> v(size_t(n), mean);
  for (auto [bin, amp] : bins)
    for (int i = 0; i < n; ++i) v[size_t(i)] += amp * std::cos(2 * kPi * bin * i / n);
  return v;
}

// With band edges of width 8, bin 4 falls in the zero region below bin 12 and bin 200 above bin
// 128, while bin 60 stays at gain 1. The mean of 100 must survive even though the band-pass alone
// zeroes bin 0.
TEST(FftFilterTrace, RemovesBandsOutsidePassAndKeepsTheMean) {
  const int n = 512;
  std::vector<double> v = Sinusoids(n, {{4, 2.0}, {60, 1.0}, {200, 0.5}}, 100.0);
  FftFilterTrace(n, 0, 20, 120, v.data());
  std::vector<double> want = Sinusoids(n, {{60, 1.0}}, 100.0);
  EXPECT_LE(MaxAbsDiff(v, want), 1e-10);
}

// A constant trace is all mean, so neither the band-pass nor the end taper (flag 0 or 1) has
// anything left to change once the mean is removed and restored.
TEST(FftFilterTrace, ConstantTraceStaysConstant) {
  for (int taper : {0, 1}) {
    std::vector<double> v(512, 1234.5);
    FftFilterTrace(512, taper, 20, 100, v.data());
    for (double s : v) EXPECT_NEAR(s, 1234.5, 1e-9) << "taper " << taper;
  }
}

// The end taper on any trace length: samples i and n-1-i of the demeaned
// trace are weighted by 0.5 - 0.5 cos(i*2pi/24), for at most 12 samples and
// at most half the trace at each end, and nothing outside the trace moves.
TEST(FftFilterTrace, EndTaperStaysInsideShortTraces) {
  const double guard = -777.0;
  for (int n : {2, 4, 8, 16, 32, 64}) {
    std::vector<double> x = RandomTrace(n, unsigned(n), 10.0);
    double mean = 0;
    for (double s : x) mean += s;
    mean /= n;
    // The trace sits 24 doubles into a buffer filled with the guard value, so any write past
    // either end changes a guard.
    std::vector<double> buf(size_t(n) + 48, guard);
    std::copy(x.begin(), x.end(), buf.begin() + 24);
    FftFilterTrace(n, 1, 0, 0, buf.data() + 24);
    for (int i = 0; i < 24; ++i) {
      EXPECT_EQ(buf[size_t(i)], guard) << "n=" << n << " before the trace";
      EXPECT_EQ(buf[size_t(24 + n + i)], guard) << "n=" << n << " after the trace";
    }
    // For n = 2, count is 1 and both samples get weight 0, becoming the mean; for n = 16 the two
    // 8-sample tapers meet in the middle.
    const int count = std::min(12, n / 2);
    for (int i = 0; i < n; ++i) {
      int from_end = std::min(i, n - 1 - i);
      double w = from_end < count ? 0.5 - 0.5 * std::cos(from_end * 2 * kPi / 24) : 1.0;
      EXPECT_NEAR(buf[size_t(24 + i)], mean + (x[size_t(i)] - mean) * w, 1e-12)
          << "n=" << n << " sample " << i;
    }
  }
}

// A call expected to end the process, and a regex its output must match.
struct AssertCase {
  const char* name;
  void (*call)();
  const char* pattern;
};

class NumericAssertions : public ::testing::TestWithParam<AssertCase> {};

TEST_P(NumericAssertions, EndTheProgramWithTheAssertionStatus) {
  // The threadsafe style re-runs the test binary for the child instead of forking the running
  // process; 70 is the exit code the cases expect.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(GetParam().call(), ::testing::ExitedWithCode(70), GetParam().pattern);
}

// Globals, so the captureless lambdas below can reach them; they are large enough for every length
// the cases pass.
double g_trace[1024];
double g_work[2048];

// Patterns are regular expressions, so literal parentheses are escaped; the doubled space in the
// band-pass message is part of the expected text.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumericAssertions,
    ::testing::Values(
        AssertCase{"BandPassTooShort", [] { FftBandPass(1, 8, 0, 0, g_trace); },
                   "Assertion failed: \\(data_length > 1  && data\\), file zr_util1, line"},
        AssertCase{"BandPassNoData", [] { FftBandPass(512, 8, 0, 0, nullptr); },
                   "Assertion failed: \\(data_length > 1  && data\\), file zr_util1"},
        AssertCase{"BandPassNotPowerOfTwo", [] { FftBandPass(500, 8, 20, 0, g_trace); },
                   "Assertion failed: .*data_length.*file zr_util1"},
        AssertCase{"FilterTooShort", [] { FftFilterTrace(1, 0, 0, 0, g_trace); },
                   "Assertion failed: \\(trace_length > 1 && dscan\\), file zr_util1"},
        AssertCase{"FilterNotPowerOfTwo", [] { FftFilterTrace(1000, 1, 20, 0, g_trace); },
                   "Assertion failed: .*trace_length.*file zr_util1"},
        AssertCase{"AttribNoWorkArray", [] { InstAttribTrace(512, 0, 1, g_trace, nullptr); },
                   "Assertion failed: \\(length > 1 && dscan && cscan\\), file zr_util1"},
        AssertCase{"AttribTooShort", [] { InstAttribTrace(1, 0, 1, g_trace, g_work); },
                   "Assertion failed: \\(length > 1 && dscan && cscan\\), file zr_util1"},
        AssertCase{"ComplexNotPowerOfTwo", [] { ComplexFft(g_work, 3, 1); },
                   "Assertion failed: .*file zr_util1"},
        AssertCase{"RealNotPowerOfTwo", [] { RealFft(g_trace, 12, 1); },
                   "Assertion failed: .*file zr_util1"}),
    [](const ::testing::TestParamInfo<AssertCase>& info) { return std::string(info.param.name); });

// Each case must return with the trace unchanged: mode 0 at a power-of-two length, and lengths
// 500, 3, 70000 and 100000, which are not powers of two, in any mode.
TEST(InstAttribTrace, LeavesTraceAloneForModeZeroAndOtherLengths) {
  struct Case {
    int n, mode;
  };
  // 100000 and 70000 lie above 65536: still not powers of two.
  for (Case c : {Case{512, 0}, Case{500, 1}, Case{3, 2}, Case{70000, 1}, Case{100000, 1}}) {
    std::vector<double> x = RandomTrace(c.n, 5, 2.0);
    std::vector<double> v = x;
    std::vector<double> work(2 * size_t(c.n), 0.0);
    InstAttribTrace(c.n, 1, c.mode, v.data(), work.data());
    EXPECT_EQ(v, x) << "n=" << c.n << " mode=" << c.mode;
  }
}

// The mean of 7 is removed, so mode 1 is expected to give the amplitude 3 at every sample, and
// mode 2 and mode -1 its square 9. n = 131072 shows that powers of two above 65536 are processed.
TEST(InstAttribTrace, EnvelopeOfWholePeriodCosineIsItsAmplitude) {
  struct Case {
    int n, bin, mode;
    double want;
  };
  for (Case c : {Case{512, 8, 1, 3.0}, Case{512, 8, 2, 9.0}, Case{131072, 1000, 1, 3.0},
                 Case{64, 5, -1, 9.0}}) {
    std::vector<double> v = Sinusoids(c.n, {{c.bin, 3.0}}, 7.0);
    std::vector<double> work(2 * size_t(c.n));
    InstAttribTrace(c.n, 0, c.mode, v.data(), work.data());
    for (int i = 0; i < c.n; ++i) ASSERT_NEAR(v[size_t(i)], c.want, 1e-9) << "n=" << c.n << " i=" << i;
  }
}

// The taper flag tapers the demeaned trace before the transform on traces of
// 24 samples and more, and is ignored below.  The trace is odd about its
// centre (plus an offset), so the demeaned trace keeps a zero mean after the
// symmetric taper and the untapered call sees it unchanged.
TEST(InstAttribTrace, TaperAppliesFrom24Samples) {
  for (int n : {16, 32, 256}) {
    std::vector<double> x = RandomTrace(n, 9);
    // Mirroring with a sign flip makes samples i and n - 1 - i sum to zero, so after the +4 shift
    // the mean is 4 up to rounding.
    for (int i = 0; i < n / 2; ++i) x[size_t(n - 1 - i)] = -x[size_t(i)];
    for (double& s : x) s += 4.0;
    double mean = 0;
    for (double s : x) mean += s;
    mean /= n;
    std::vector<double> pre(x);
    for (double& s : pre) s -= mean;
    // Below 24 samples pre stays untapered, so the two calls agree only if the flag is ignored
    // there.
    if (n >= 24)
      for (int i = 0; i < 12; ++i) {
        double w = 0.5 - 0.5 * std::cos(i * 2 * kPi / 24);
        pre[size_t(i)] *= w;
        pre[size_t(n - 1 - i)] *= w;
      }
    std::vector<double> work(2 * size_t(n));
    std::vector<double> tapered = x;
    InstAttribTrace(n, 1, 1, tapered.data(), work.data());
    // pre is already demeaned and its symmetric taper keeps its sum at zero, so the untapered call
    // demeans it to itself and then runs the same transform.
    InstAttribTrace(n, 0, 1, pre.data(), work.data());
    EXPECT_LE(MaxAbsDiff(tapered, pre), 1e-12) << n;
  }
}

}  // namespace
