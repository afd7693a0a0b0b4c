// Range gain, moveout correction, velocity spectrum and stack on small
// hand-made gathers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "velocity_nmo.h"

namespace {

// ------------------------------------------------------------ range gain
struct GainCase {
  // One call of ChangeRangeGain16u: a trace of num_samps samples, the window start..stop, num_on
  // gain points of which the first two are g0 and g1 dB, and status, the return the call must give
  // (0 when it is taken).
  const char* name;
  long num_samps;
  int start, stop;
  int num_on;
  double g0, g1;
  int status;
};
// Lets gtest name a failing case by its name instead of printing the struct's bytes.
void PrintTo(const GainCase& c, std::ostream* os) { *os << c.name; }

class RangeGainStatusTest : public testing::TestWithParam<GainCase> {};

TEST_P(RangeGainStatusTest, RefusesBadWindowsAndCounts) {
  const GainCase& c = GetParam();
  // The trace has at least one sample even for a count below 1, so data() points somewhere; 40000
  // (7232 above the middle value 32768) makes any change a gain makes show.
  std::vector<uint16_t> trace(size_t(std::max(c.num_samps, 1L)), 40000);
  std::vector<double> off(trace.size()), on(trace.size());
  const double gains[2] = {c.g0, c.g1};
  EXPECT_EQ(ChangeRangeGain16u(c.num_samps, c.start, c.stop, 0, nullptr, c.num_on, gains, off.data(), on.data(),
                               trace.data()),
            c.status);
  // Only refusals are checked for an untouched trace; WholeTrace is taken and gained.
  if (c.status != 0) {
    for (uint16_t s : trace) EXPECT_EQ(s, 40000);  // a refused call changes nothing
  }
}

// The codes pinned are 1 for a one-sample trace, 2 for fewer than two gain points (a negative
// count too), 4 for a window that is empty or starts before sample 0, and 5 for a stop past the
// last sample; stop 63 on 64 samples is the last sample and is taken.
INSTANTIATE_TEST_SUITE_P(
    Statuses, RangeGainStatusTest,
    testing::Values(GainCase{"OneSample", 1, 0, 0, 2, 6, 6, 1},
                    GainCase{"OneGainPoint", 64, 0, 10, 1, 6, 6, 2},
                    GainCase{"NegativeCount", 64, 0, 10, -2, 6, 6, 2},
                    GainCase{"StartEqualsStop", 64, 10, 10, 2, 6, 6, 4},
                    GainCase{"NegativeStart", 64, -1, 10, 2, 6, 6, 4},
                    GainCase{"StopIsTraceLength", 64, 0, 64, 2, 6, 6, 5},
                    GainCase{"WholeTrace", 64, 0, 63, 2, 6, 6, 0}),
    [](const testing::TestParamInfo<GainCase>& i) { return std::string(i.param.name); });

TEST(RangeGainTest, SixDecibelsScaleAroundTheMiddleValue) {
  // Samples are amplitudes around 32768, so 32768 itself stays; 60000 (27232 up) nearly doubles to
  // past 65535 and 1000 (31768 down) to below 0, so both are limited. For 40000 the product
  // 14429.7 is truncated before 32768 is added back.
  std::vector<uint16_t> trace = {40000, 32768, 60000, 1000, 40000, 40000, 40000, 40000};
  std::vector<double> off(8), on(8);
  const double gains[2] = {6, 6};
  ASSERT_EQ(ChangeRangeGain16u(8, 0, 7, 0, nullptr, 2, gains, off.data(), on.data(), trace.data()), 0);
  EXPECT_EQ(trace[0], 47197);  // 32768 + 7232 x 10^0.3
  EXPECT_EQ(trace[1], 32768);
  EXPECT_EQ(trace[2], 65535);  // limited
  EXPECT_EQ(trace[3], 0);      // limited
}

TEST(RangeGainTest, TwoSampleWindowTakesItsOwnGains) {
  // Work arrays reused from an earlier trace must not leak into a window
  // whose interpolation step is 0.
  std::vector<double> off(16, 0.0), on(16, 20.0);
  // on is filled with 20 dB and off with 0 to stand for such reused arrays; the window of samples
  // 4..5 must still give both samples 6 dB and leave 3 and 6 alone.
  std::vector<uint16_t> trace(16, 40000);
  const double gains[2] = {6, 6};
  ASSERT_EQ(ChangeRangeGain16u(16, 4, 5, 0, nullptr, 2, gains, off.data(), on.data(), trace.data()), 0);
  EXPECT_EQ(trace[4], 47197);
  EXPECT_EQ(trace[5], 47197);
  EXPECT_EQ(trace[3], 40000);
  EXPECT_EQ(trace[6], 40000);
}

// The window 100..600 runs past the 512 samples and is cut at 511. The gain rises from 0 dB at 100
// to 20 dB at 600, so it reaches 20 x (511 - 100) / 500 = 16.44 dB at the cut, and the last two
// samples both end with that value in on.
TEST(RangeGainTest, CutWindowEndsWithTheInterpolatedGain) {
  VelocitySettings s;
  s.rg_num_on = 2;
  s.rg_on[0] = 0;
  s.rg_on[1] = 20;
  s.rg_start_samp = 100;
  s.rg_stop_samp = 600;
  std::vector<uint16_t> trace(512, 33768);  // amplitude 1000
  uint16_t* traces[] = {trace.data()};
  std::vector<double> off(512), on(512);
  ASSERT_EQ(RangeGainPass(s, traces, 1, 512, off.data(), on.data()), 0);
  EXPECT_NEAR(on[511], 16.44, 1e-9);
  EXPECT_NEAR(on[510], 16.44, 1e-9);
  // Amplitude 1000 times 10^(16.44 / 20), added back to 32768 and truncated.
  EXPECT_EQ(trace[511], uint16_t(32768 + 1000 * std::pow(10.0, 16.44 * 0.05)));
  EXPECT_EQ(trace[99], 33768);  // before the window
  EXPECT_EQ(trace[100], 33768);  // 0 dB at the start
}

// Trace k's window is samples 2 + 3k .. 5 + 3k, so trace 1 is gained over 5..8 and trace 2 over
// 8..11. Trace 0 lies before rg_start_trace and stays as it was.
TEST(RangeGainTest, WindowMovesDownByTheStepPerTrace) {
  VelocitySettings s;
  s.rg_num_on = 2;
  s.rg_on[0] = s.rg_on[1] = 6;
  s.rg_start_trace = 1;
  s.rg_start_samp = 2;
  s.rg_stop_samp = 5;
  s.rg_step = 3;
  std::vector<std::vector<uint16_t>> data(3, std::vector<uint16_t>(16, 40000));
  uint16_t* traces[] = {data[0].data(), data[1].data(), data[2].data()};
  std::vector<double> off(16), on(16);
  ASSERT_EQ(RangeGainPass(s, traces, 3, 16, off.data(), on.data()), 0);
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 16; ++j) {
      bool inside = k >= 1 && j >= k * 3 + 2 && j <= k * 3 + 5;
      EXPECT_EQ(data[size_t(k)][size_t(j)], inside ? 47197 : 40000) << "trace " << k << " sample " << j;
    }
}

// ------------------------------------------------------------ moveout
std::vector<uint16_t> Ramp(long n) {
  // Each sample holds 1000 + 100 s, so an interpolated value tells which two source samples and
  // which fraction were used; 400 samples stay below 65535.
  std::vector<uint16_t> t(static_cast<size_t>(n));
  for (long s = 0; s < n; ++s) t[size_t(s)] = uint16_t(1000 + 100 * s);
  return t;
}

TEST(NmoTest, FarOffsetIsMutedWholeAndMarked) {
  std::vector<uint16_t> src = Ramp(400), dst(400, kVelUnwritten);
  // Offset 1.0 over velocity 0.1 gives x^2/v^2 = 100, so at sample 11 (t0 = 0.1 ns) tx is about
  // 10.0005 and the stretch (tx - t0) / t0 is past the mute of 50.
  ASSERT_EQ(NmoCorrectTrace(src.data(), dst.data(), 400, 10, 0.1, 1.0, 0.1, 50.0), 0);
  EXPECT_EQ(dst[1], kVelMutedMark);  // stretch 99 at sample 11
  // The correction stops at the first muted sample, so no later sample is written either; only the
  // mark in sample 1 tells the trace was muted.
  for (size_t s = 2; s < dst.size(); ++s) ASSERT_EQ(dst[s], kVelUnwritten);
}

TEST(NmoTest, NearOffsetIsInterpolatedBetweenTheRightSamples) {
  std::vector<uint16_t> src = Ramp(400), dst(400, kVelUnwritten);
  ASSERT_EQ(NmoCorrectTrace(src.data(), dst.data(), 400, 10, 0.1, 0.4, 0.1, 50.0), 0);
  // t0 = 10 ns, tx = sqrt(100 + 16) = 10.770 ns: between samples 117 and 118 at 0.70.
  double tx = std::sqrt(116.0);
  // Sample 117 lies at (117 - 10) x 0.1 = 10.7 ns after time zero, so the fraction is the distance
  // from it counted in sample steps.
  double frac = (tx - 10.7) / 0.1;
  EXPECT_NEAR(frac, 0.70, 0.005);
  // The interpolated value is truncated, as uint16_t(...) does here.
  EXPECT_EQ(dst[110], uint16_t(src[117] + frac * (src[118] - src[117])));
  EXPECT_EQ(dst[1], kVelUnwritten);  // not marked
  // Samples up to time zero (s0 = 10) have t0 <= 0 and are never written.
  for (int s = 0; s <= 10; ++s) EXPECT_EQ(dst[size_t(s)], kVelUnwritten);
  EXPECT_NE(dst[11], kVelUnwritten);
  // The source runs out before the end: the last samples stay unwritten.
  EXPECT_EQ(dst[399], kVelUnwritten);
}

TEST(NmoTest, ZeroOffsetCopiesFromTheSampleAfterTimeZero) {
  std::vector<uint16_t> src = Ramp(64), dst(64, kVelUnwritten);
  // At zero offset tx equals t0, so i0 is the sample itself and the fraction is 0: the source
  // value is copied.
  ASSERT_EQ(NmoCorrectTrace(src.data(), dst.data(), 64, 5, 0.2, 0.0, 0.1, 50.0), 0);
  for (int s = 0; s <= 5; ++s) EXPECT_EQ(dst[size_t(s)], kVelUnwritten);
  for (int s = 6; s < 63; ++s) EXPECT_EQ(dst[size_t(s)], src[size_t(s)]) << s;
  EXPECT_EQ(dst[63], kVelUnwritten);  // the last sample has no neighbour below
}

TEST(NmoTest, NegativeTimeZeroWritesFromTheFirstSample) {
  std::vector<uint16_t> src = Ramp(64), dst(64, kVelUnwritten);
  // With s0 = -3 the loop starts at sample 0, whose t0 is 3 x 0.2 = 0.6 ns.
  ASSERT_EQ(NmoCorrectTrace(src.data(), dst.data(), 64, -3, 0.2, 0.0, 0.1, 50.0), 0);
  for (int s = 0; s < 63; ++s) EXPECT_EQ(dst[size_t(s)], src[size_t(s)]) << s;
}

// Reference: the correction sample by sample, as described, with every test
// made at every sample.
std::vector<uint16_t> RefNmo(const std::vector<uint16_t>& src, long s0, double dt, double x, double v, double mute) {
  long n = long(src.size());
  std::vector<uint16_t> dst(src.size(), kVelUnwritten);
  double a = x * x / (v * v);
  bool any = false;
  for (long s = std::max(s0 + 1, 0L); s < n; ++s) {
    double t0 = (s - s0) * dt, tx = std::sqrt(t0 * t0 + a);
    long i0 = long(s0 + tx / dt), i1 = i0 + 1;
    // A break, not a skip: every sample after it stays kVelUnwritten.
    if (i0 < 0 || i1 > n - 1) break;
    double tau0 = (i0 - s0) * dt, tau1 = (i1 - s0) * dt;
    double y = (tx - tau0) / (tau1 - tau0) * (double(src[size_t(i1)]) - src[size_t(i0)]) + src[size_t(i0)];
    // Tested after the interpolation and before the write; t0 > 0 keeps the division away from
    // zero.
    if (t0 > 0 && (tx - t0) / t0 >= mute) break;
    dst[size_t(s)] = y <= 0 ? 0 : y >= 65535 ? 65535 : uint16_t(y);
    // A written value that happens to equal kVelUnwritten counts as nothing written.
    any |= dst[size_t(s)] != kVelUnwritten;
  }
  if (!any) dst[1] = kVelMutedMark;
  return dst;
}

// A sine of period about 17 samples around 32768 is corrected at time zeros before, at and after
// sample 0, at offsets from zero upward, and with a tight and a loose mute. Each output must match
// the reference sample for sample.
TEST(NmoTest, MatchesTheSampleBySampleDescription) {
  std::vector<uint16_t> src(512);
  for (size_t s = 0; s < src.size(); ++s) src[s] = uint16_t(32768 + 20000 * std::sin(double(s) * 0.37));
  for (long s0 : {-4L, 0L, 7L})
    for (double x : {0.0, 0.3, 1.1, 4.0})
      for (double mute : {0.5, 50.0}) {
        std::vector<uint16_t> dst(512, kVelUnwritten);
        ASSERT_EQ(NmoCorrectTrace(src.data(), dst.data(), 512, s0, 0.1953, x, 0.09, mute), 0);
        EXPECT_EQ(dst, RefNmo(src, s0, 0.1953, x, 0.09, mute)) << s0 << " " << x << " " << mute;
      }
}

// ------------------------------------------------------------ spectrum
SpfitInfo SmallGather(int traces, int samps, int vel_num) {
  SpfitInfo in;
  in.num_traces = traces;
  in.num_samps = samps;
  in.vel_num = vel_num;
  in.num_grids = vel_num + 2;
  in.grid.Resize(int64_t(in.num_grids) * traces, samps);
  std::fill(in.grid.data.begin(), in.grid.data.end(), kVelUnwritten);
  in.grid_allocated = 1;
  return in;
}

// Windows are 5 samples long (0..4, 5..9 and the short 10..11). A row holds each window's mean
// absolute amplitude per usable trace, averaged over those traces. The rows are then scaled
// between the smallest and largest mean and turned over, so the largest energy gives 0.
TEST(SpectrumTest, WindowMeansOverUsableTracesScaledSoEnergyIsLow) {
  SpfitInfo in = SmallGather(3, 12, 2);
  // Velocity 0: amplitude 100 in every sample of trace 0 and 300 of trace 1;
  // trace 2 is muted and not counted.
  for (int s = 0; s < 12; ++s) {
    in.GridTrace(2, 0)[s] = 32768 + 100;
    in.GridTrace(2, 1)[s] = 32768 - 300;
  }
  in.GridTrace(2, 2)[1] = kVelMutedMark;
  // Velocity 1: amplitude 50 only in the last, short window (samples 10, 11).
  in.GridTrace(3, 0)[11] = 32768 + 100;
  ASSERT_EQ(SpfitCalcVelSpectrum(0, &in), 0);
  // Before scaling: row 0 holds 200 everywhere (the mean over 2 traces);
  // row 1 is 0 except samples 10 and 11: (50 + 0 + 0) / 3 = 16.
  EXPECT_EQ(in.spectrum[0][0], 0);
  EXPECT_EQ(in.spectrum[0][11], 0);
  EXPECT_EQ(in.spectrum[1][0], 65535);
  EXPECT_EQ(in.spectrum[1][10], uint16_t(65535 - (16.0 * 65535 / 200)));
  // The returns of later calls depend on the argument and on the call before; the test pins 2,
  // then 0 and 1 for argument 1.
  EXPECT_EQ(SpfitCalcVelSpectrum(0, &in), 2);
  EXPECT_EQ(SpfitCalcVelSpectrum(1, &in), 0);
  EXPECT_EQ(SpfitCalcVelSpectrum(1, &in), 1);
}

TEST(SpectrumTest, LongGatherIsCoveredToItsLastSample) {
  // 1024 is not a multiple of 5, so the last window is samples 1020..1023. Row 1 stays
  // kVelUnwritten, so its zeros set the minimum 0 against the maximum 500.
  SpfitInfo in = SmallGather(1, 1024, 2);
  for (int s = 0; s < 1024; ++s) in.GridTrace(2, 0)[s] = uint16_t(32768 + (s >= 1000 ? 500 : 10));
  ASSERT_EQ(SpfitCalcVelSpectrum(0, &in), 0);
  EXPECT_EQ(in.spectrum[0][1023], 0);  // highest energy
  EXPECT_EQ(in.spectrum[0][600], uint16_t(65535 - 10.0 * 65535 / 500));
}

TEST(SpectrumTest, SamplesBeforeTimeZeroAreHighest) {
  SpfitInfo in = SmallGather(1, 20, 1);
  // Samples 0..4 lie before time zero: they take no part in the minimum and maximum and end at
  // 65535, while sample 19 (amplitude 200, the largest) gives 0.
  in.samp_first = 5;
  for (int s = 0; s < 20; ++s) in.GridTrace(2, 0)[s] = uint16_t(32768 + 10 * (s + 1));
  ASSERT_EQ(SpfitCalcVelSpectrum(0, &in), 0);
  for (int s = 0; s < 5; ++s) EXPECT_EQ(in.spectrum[0][s], 65535);
  EXPECT_EQ(in.spectrum[0][19], 0);
}

TEST(SpectrumTest, AllMutedOrConstantGathersStoreTheHighestValue) {
  // When the largest mean does not exceed the smallest, every value is 65535. That holds whether
  // no trace is usable or every amplitude is the same 232.
  for (bool muted : {true, false}) {
    SpfitInfo in = SmallGather(2, 16, 2);
    for (int g = 2; g < 4; ++g)
      for (int k = 0; k < 2; ++k)
        if (muted) in.GridTrace(g, k)[1] = kVelMutedMark;
        else std::fill_n(in.GridTrace(g, k), 16, uint16_t(33000));
    ASSERT_EQ(SpfitCalcVelSpectrum(0, &in), 0);
    for (uint16_t v : in.spectrum.data) ASSERT_EQ(v, 65535) << muted;
  }
}

// ------------------------------------------------------------ stack
MidgInfo SmallSection(int gathers, int files, int samps) {
  // num_vgrids = 2 x gathers grids of `files` rows each. The tests put the uncorrected gather g in
  // grid g and its corrected copy in grid gathers + g; grid is the stacked section, one row per
  // gather.
  MidgInfo in;
  in.num_gathers = gathers;
  in.num_files = files;
  in.num_samps = samps;
  in.num_vgrids = 2 * gathers;
  in.vgrid.Resize(int64_t(in.num_vgrids) * files, samps);
  std::fill(in.vgrid.data.begin(), in.vgrid.data.end(), kVelUnwritten);
  in.grid.Resize(gathers, samps);
  return in;
}

TEST(StackTest, MeansOfTheCorrectedGathersScaledToTheFullRange) {
  // Gather 0's corrected copy averages 31000 + s over the three files and gather 1's averages
  // 40000 + s. The stack is scaled from the minimum 31000 to the maximum 40007, a span of 9007.
  MidgInfo in = SmallSection(2, 3, 8);
  for (int i = 0; i < 3; ++i)
    for (int s = 0; s < 8; ++s) {
      in.VTrace(2, i)[s] = uint16_t(30000 + 1000 * i + s);  // mean 31000 + s
      in.VTrace(3, i)[s] = uint16_t(40000 + s);
      in.VTrace(0, i)[s] = 1;  // uncorrected gathers take no part
    }
  ASSERT_EQ(MidgCalcCmpStackedSection(&in), 0);
  EXPECT_EQ(in.grid[0][0], 0);
  EXPECT_EQ(in.grid[1][7], 65535);
  EXPECT_EQ(in.grid[0][4], uint16_t(4.0 * 65535 / 9007));
}

TEST(StackTest, TimeZeroMovesToSampleZeroAndTheTailStaysOutOfTheRange) {
  MidgInfo in = SmallSection(1, 3, 10);
  in.samp_first = 4;
  for (int i = 0; i < 3; ++i)
    for (int s = 0; s < 10; ++s) in.VTrace(1, i)[s] = uint16_t(33000 + 100 * s);
  ASSERT_EQ(MidgCalcCmpStackedSection(&in), 0);
  EXPECT_EQ(in.grid[0][0], 0);       // input sample 4, the smallest
  EXPECT_EQ(in.grid[0][5], 65535);   // input sample 9, the largest
  // Samples 6..9 lie past the traces: unwritten (32768) before scaling, and
  // scaled with the rest: below the minimum 33400, so 0.
  for (int j = 6; j < 10; ++j) EXPECT_EQ(in.grid[0][j], 0);
}

TEST(StackTest, ConstantSectionKeepsItsValues) {
  // A section with no span between its minimum and maximum is left unscaled, unlike the spectrum,
  // which turns flat input into 65535.
  MidgInfo in = SmallSection(2, 3, 6);
  for (int g = 2; g < 4; ++g)
    for (int i = 0; i < 3; ++i) std::fill_n(in.VTrace(g, i), 6, uint16_t(40000));
  ASSERT_EQ(MidgCalcCmpStackedSection(&in), 0);
  for (uint16_t v : in.grid.data) EXPECT_EQ(v, 40000);
}

// ------------------------------------------------------------ program steps
TEST(PerformNmoTest, SpeedfitGainsTheCopyAndCorrectsEveryVelocity) {
  // Grid 0 keeps the input, grid 1 becomes the range-gained copy (6 dB throughout), and grid 2 + v
  // the copy corrected at vel_start + v x vel_step. Trace k lies at offset pos_start + k x
  // pos_step.
  SpfitInfo in = SmallGather(2, 64, 2);
  in.ns_per_samp = 0.5;
  in.pos_start = 0.0;
  in.pos_step = 0.2;
  in.vel_start = 0.1;
  in.vel_step = 0.05;
  in.rg_num_on = 2;
  in.rg_on[0] = in.rg_on[1] = 6;
  in.rg_start_samp = 0;
  in.rg_stop_samp = 63;
  for (int k = 0; k < 2; ++k)
    for (int s = 0; s < 64; ++s) in.GridTrace(0, k)[s] = in.GridTrace(1, k)[s] = 40000;
  ASSERT_EQ(SpfitPerformNMO(&in), 0);
  EXPECT_EQ(in.GridTrace(0, 0)[10], 40000);
  EXPECT_EQ(in.GridTrace(1, 0)[10], 47197);
  EXPECT_EQ(in.GridTrace(2, 0)[10], 47197);  // offset 0 copies the gained trace
  std::vector<uint16_t> expect(64, kVelUnwritten);
  // Trace 1 at offset 0.2 and velocity index 1 (0.15), corrected from the gained copy with time
  // zero 0 and mute 50.
  NmoCorrectTrace(in.GridTrace(1, 1), expect.data(), 64, 0, 0.5, 0.2, 0.15, 50.0);
  EXPECT_TRUE(std::equal(expect.begin(), expect.end(), in.GridTrace(3, 1)));
  in.ns_per_samp = 0.0;
  // A sample interval of 0 is refused with 1.
  EXPECT_EQ(SpfitPerformNMO(&in), 1);
}

TEST(PerformNmoTest, MidgatherCorrectsEachFileAtItsOffset) {
  MidgInfo in = SmallSection(2, 3, 64);
  in.ns_per_samp = 0.5;
  in.velocity = 0.1;
  in.offset_first = -1.0;  // left out: file i lies at -(i + 1) m
  in.offset_incr = -1.0;
  for (int g = 0; g < 2; ++g)
    for (int i = 0; i < 3; ++i)
      for (int s = 0; s < 64; ++s) in.VTrace(g, i)[s] = uint16_t(1000 * s + g);
  ASSERT_EQ(MidgPerformNMO(&in), 0);
  for (int g = 0; g < 2; ++g)
    for (int i = 0; i < 3; ++i) {
      std::vector<uint16_t> expect(64, kVelUnwritten);
      // File i is corrected at offset -(i + 1) from grid g into grid 2 + g.
      NmoCorrectTrace(in.VTrace(g, i), expect.data(), 64, 0, 0.5, -(i + 1.0), 0.1, 50.0);
      EXPECT_TRUE(std::equal(expect.begin(), expect.end(), in.VTrace(2 + g, i))) << g << " " << i;
    }
  in.velocity = 0.0;
  // A velocity of 0 is refused with 2.
  EXPECT_EQ(MidgPerformNMO(&in), 2);
}

}  // namespace
