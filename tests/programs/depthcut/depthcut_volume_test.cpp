// DEPTHCUT's volume building: sample conversion, trace positions, stacking
// into cells with their box edges, transforms, envelope and the final cell
// values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "depthcut.h"
#include "depthcut_fixture.h"
#include "radarfile.h"

namespace {

// ---------------------------------------------------------------- samples
struct SampleCase {
  const char* name;
  int type;
  uint32_t raw;  // stored little-endian in the type's width
  uint16_t value;
};

class SampleConversion : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleConversion, GivesSixteenBitsWithZeroAt32768) {
  const SampleCase& c = GetParam();
  uint8_t bytes[4];
  // On a little-endian host the low bytes of raw come first. A narrower type therefore reads its
  // own value from the start of the buffer.
  std::memcpy(bytes, &c.raw, 4);  // the host is little-endian, as the reader's output
  EXPECT_EQ(SampleToU16(c.type, bytes), c.value);
}

// Unsigned types keep their top 16 bits, so U8 255 becomes 65280 and U12 4095 becomes 65520.
// Signed types are first moved up by half their range, so S8 -128 becomes 0 and S32 -1 becomes
// 32767. U12 and U24 values above their range clamp at 65520 and 65535.
INSTANTIATE_TEST_SUITE_P(
    Types, SampleConversion,
    ::testing::Values(SampleCase{"U8Mid", ELEM_U8, 128, 32768}, SampleCase{"U8Top", ELEM_U8, 255, 65280},
                      SampleCase{"S8Zero", ELEM_S8, 0, 32768}, SampleCase{"S8Lowest", ELEM_S8, 0x80, 0},
                      SampleCase{"S8Top", ELEM_S8, 0x7F, 65280}, SampleCase{"U16", ELEM_U16, 1234, 1234},
                      SampleCase{"S16Zero", ELEM_S16, 0, 32768}, SampleCase{"S16Lowest", ELEM_S16, 0x8000, 0},
                      SampleCase{"S16Top", ELEM_S16, 0x7FFF, 65535}, SampleCase{"U12Mid", ELEM_U12, 2048, 32768},
                      SampleCase{"U12Top", ELEM_U12, 4095, 65520},
                      SampleCase{"U12OutOfRangeClamped", ELEM_U12, 0xFFFF, 65520},
                      SampleCase{"U32Mid", ELEM_U32, 0x80000000u, 32768},
                      SampleCase{"S32Zero", ELEM_S32, 0, 32768}, SampleCase{"S32MinusOne", ELEM_S32, 0xFFFFFFFFu, 32767},
                      SampleCase{"S32Lowest", ELEM_S32, 0x80000000u, 0},
                      SampleCase{"U24Mid", ELEM_U24, 0x800000u, 32768},
                      SampleCase{"U24OutOfRangeClamped", ELEM_U24, 0xFFFFFFFFu, 65535}),
    [](const ::testing::TestParamInfo<SampleCase>& i) { return std::string(i.param.name); });

// Facts of a 4-sample DZT file and a one-trace grid to read it into, for
// the checks that refuse a file before opening it.
GprFileFacts OneTraceDzt(ProfileGrid& g) {
  // Only the fields checked before the file is opened are set, so each test changes one field and
  // reads the status it causes.
  GprFileFacts facts;
  facts.storage_format = DZT;
  facts.samples = 4;
  g.traces = 1;
  g.first_trace = g.last_trace = 0;
  return facts;
}

TEST(SampleConversion, FloatingPointTypesCannotBeRead) {
  ProfileGrid g;
  GprFileFacts facts = OneTraceDzt(g);
  for (int type : {ELEM_F32, ELEM_F64}) {
    facts.data_type = type;
    // F32 and F64 are refused with status 11 before the name is used.
    EXPECT_EQ(GetGprDataAsGridU16(0, "x", facts, &g), 11) << type;
  }
  // A 24-bit sample sits in a 4-byte word: a 6-byte trace header is not a
  // whole number of samples, an 8-byte one is (the missing file is next).
  facts.data_type = ELEM_U24;
  facts.trace_header_bytes = 6;
  EXPECT_EQ(GetGprDataAsGridU16(0, "x", facts, &g), 6);
  facts.trace_header_bytes = 8;
  EXPECT_EQ(GetGprDataAsGridU16(0, "x", facts, &g), 8);
}

// ---------------------------------------------------------------- positions
TEST(SplineXyzData, TwoTicksPlaceTracesOnTheLineBetweenThem) {
  ProfileGrid g;
  // Ticks on traces 2 and 6 at (1, 10, 0) and (3, 2, 4) span 4 trace steps. Each step therefore
  // moves (0.5, -2, 1), and the grid holds traces 2 to 6 inclusive.
  ASSERT_EQ(SplineXyzData({2, 6}, {{{1.0, 10.0, 0.0}, {3.0, 2.0, 4.0}}}, 10, &g), 0);
  EXPECT_EQ(g.first_trace, 2);
  EXPECT_EQ(g.last_trace, 6);
  ASSERT_EQ(g.traces, 5);
  for (int c = 0; c < 5; ++c) {
    EXPECT_DOUBLE_EQ(g.x[c], 1.0 + 0.5 * c);
    EXPECT_DOUBLE_EQ(g.y[c], 10.0 - 2.0 * c);
    EXPECT_DOUBLE_EQ(g.z[c], 1.0 * c);
  }
}

TEST(SplineXyzData, ThreeTicksPassThroughEveryTick) {
  ProfileGrid g;
  // With three ticks, the spline must reproduce each tick's position at its trace. Grid index
  // equals trace number here because the first tick is on trace 0.
  ASSERT_EQ(SplineXyzData({0, 4, 10}, {{{0.0, 0.0, 0.0}, {2.0, 1.0, 0.5}, {3.0, 5.0, 0.0}}}, 11, &g), 0);
  ASSERT_EQ(g.traces, 11);
  EXPECT_NEAR(g.x[4], 2.0, 1e-9);
  EXPECT_NEAR(g.y[4], 1.0, 1e-9);
  EXPECT_NEAR(g.z[4], 0.5, 1e-9);
  EXPECT_NEAR(g.x[10], 3.0, 1e-9);
  EXPECT_NEAR(g.y[10], 5.0, 1e-9);
}

struct TickCase {
  const char* name;
  std::vector<int> ticks;
  int64_t traces;
  int status;
};

class SplineXyzDataRefuses : public ::testing::TestWithParam<TickCase> {};

TEST_P(SplineXyzDataRefuses, TicksThatPlaceNoTraces) {
  const TickCase& c = GetParam();
  // Each tick gets a distinct X so that positions alone never cause a refusal.
  std::vector<std::array<double, 3>> xyz(c.ticks.size(), {0.0, 0.0, 0.0});
  for (size_t i = 0; i < xyz.size(); ++i) xyz[i][0] = double(i);
  ProfileGrid g;
  EXPECT_EQ(SplineXyzData(c.ticks, xyz, c.traces, &g), c.status);
}

// A single tick gives 1, and a tick list that does not strictly rise gives 2. Ticks that start
// below 0, start on trace 8 of 10, or end past the last trace give 3; ticks 0 to 9 are accepted.
INSTANTIATE_TEST_SUITE_P(
    Ticks, SplineXyzDataRefuses,
    ::testing::Values(TickCase{"OneTick", {3}, 10, 1}, TickCase{"Repeated", {0, 4, 4}, 10, 2},
                      TickCase{"Descending", {5, 2}, 10, 2}, TickCase{"FirstNegative", {-1, 5}, 10, 3},
                      TickCase{"FirstTooLate", {8, 9}, 10, 3}, TickCase{"LastBeyondTraces", {0, 10}, 10, 3},
                      TickCase{"LastOnLastTrace", {0, 9}, 10, 0}),
    [](const ::testing::TestParamInfo<TickCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- reading traces
TEST(GetGprDataAsGridU16, ReadsTheTickRangeWithDztMarksNeutral) {
  TempDir dir;
  std::vector<std::vector<uint16_t>> traces;
  // Samples 0 and 1 of every trace carry extreme values that must read as the neutral 32768.
  for (int t = 0; t < 6; ++t) traces.push_back({0xFFFF, 0xF100, uint16_t(1000 + t), uint16_t(2000 + t)});
  WriteDcProfile(dir, "P", traces, 3.0f, {{1, 0, 0, 0}, {4, 1, 0, 0}});
  GprFileFacts facts;
  ASSERT_EQ(GetGprFileFacts(dir.File("P.DZT").c_str(), 0, nullptr, &facts), 0);
  ProfileGrid g;
  // Ticks on traces 1 and 4 select file traces 1 to 4, so grid trace c is file trace c + 1.
  ASSERT_EQ(SplineXyzData({1, 4}, {{{0, 0, 0}, {1, 0, 0}}}, facts.traces, &g), 0);
  ASSERT_EQ(GetGprDataAsGridU16(0, dir.File("P.DZT"), facts, &g), 0);
  // A grid that already holds data is refused with status 2.
  EXPECT_EQ(GetGprDataAsGridU16(0, dir.File("P.DZT"), facts, &g), 2);  // held already
  ASSERT_EQ(g.samples, 4);
  for (int c = 0; c < 4; ++c) {
    const uint16_t* t = g.Trace(c);
    EXPECT_EQ(t[0], 32768);
    EXPECT_EQ(t[1], 32768);
    EXPECT_EQ(t[2], 1001 + c) << "grid trace " << c << " is file trace " << c + 1;
    EXPECT_EQ(t[3], 2001 + c);
  }
  EXPECT_EQ(GetGprDataAsGridU16(1, "", facts, &g), 0);
  EXPECT_EQ(GetGprDataAsGridU16(1, "", facts, &g), 1);
}

TEST(GetGprDataAsGridU16, AFileShorterThanTheTickRangeAllocatesNothing) {
  TempDir dir;
  WriteDcProfile(dir, "P", DcFlatTraces(6, 4, 100), 3.0f, {{0, 0, 0, 0}, {5, 1, 0, 0}});
  GprFileFacts facts;
  ASSERT_EQ(GetGprFileFacts(dir.File("P.DZT").c_str(), 0, nullptr, &facts), 0);
  ProfileGrid g;
  ASSERT_EQ(SplineXyzData({0, 5}, {{{0, 0, 0}, {1, 0, 0}}}, facts.traces, &g), 0);
  // The tick range now claims far more traces than the file has. The reader must return 10 without
  // allocating the grid.
  g.last_trace = 1000000;  // as a tick list claiming far more traces than the file holds
  g.traces = 1000001;
  EXPECT_EQ(GetGprDataAsGridU16(0, dir.File("P.DZT"), facts, &g), 10);
  EXPECT_TRUE(g.data.empty());
}

// The grid of the tick range from `file`, ticks on traces 1 and 4.
ProfileGrid ReadTickRange(const TempDir& dir, const std::string& name, const std::vector<uint8_t>& file) {
  WriteFileBytes(dir.File(name), file);
  GprFileFacts facts;
  EXPECT_EQ(GetGprFileFacts(dir.File(name).c_str(), 0, nullptr, &facts), 0);
  ProfileGrid g;
  EXPECT_EQ(SplineXyzData({1, 4}, {{{0, 0, 0}, {1, 0, 0}}}, facts.traces, &g), 0);
  EXPECT_EQ(GetGprDataAsGridU16(0, dir.File(name), facts, &g), 0);
  return g;
}

TEST(GetGprDataAsGridU16, SegyOfEitherByteOrderGivesTheSameSamples) {
  for (bool big : {false, true}) {
    TempDir dir;
    SegyFixture shape;
    shape.big_endian = big;
    shape.format = 3;  // 16-bit integers
    shape.samples = 16;
    shape.traces = 6;
    // The fixture's sample i of file trace t is (i * 13 + t) % 200 - 100. Both byte orders must
    // give that value plus 32768.
    const ProfileGrid g = ReadTickRange(dir, "S.SGY", MakeSegyFile(shape));
    ASSERT_EQ(g.traces, 4);
    ASSERT_EQ(g.samples, 16);
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i < 16; ++i)
        ASSERT_EQ(g.Trace(c)[i], (i * 13 + c + 1) % 200 - 100 + 32768) << (big ? "big" : "little") << " endian, trace "
                                                                       << c << " sample " << i;
  }
}

TEST(GetGprDataAsGridU16, ReadsTheFirstChannelOfAMultiChannelDzt) {
  TempDir dir;
  DztFixture shape;
  shape.channels = 2;
  shape.samples = 16;
  shape.traces = 6;
  const ProfileGrid g = ReadTickRange(dir, "M.DZT", MakeDztFile(shape));
  ASSERT_EQ(g.traces, 4);
  for (int c = 0; c < 4; ++c) {
    // Sample 0 of each trace is read as the neutral 32768, so only samples from 2 onward are
    // compared with the fixture pattern.
    EXPECT_EQ(g.Trace(c)[0], 32768);
    for (int i = 2; i < 16; ++i) ASSERT_EQ(g.Trace(c)[i], 1 + ((c + 1) * 7 + i) % 250) << "trace " << c << " sample " << i;
  }
}

TEST(GetGprDataAsGridU16, RefusesTypesItCannotConvert) {
  ProfileGrid g;
  GprFileFacts facts = OneTraceDzt(g);
  facts.data_type = ELEM_F32;
  EXPECT_EQ(GetGprDataAsGridU16(0, "x", facts, &g), 11);
  facts.data_type = ELEM_UNKNOWN;
  // An unknown type gives 3, while the float types give 11.
  EXPECT_EQ(GetGprDataAsGridU16(0, "x", facts, &g), 3);
  facts.data_type = ELEM_S32;
  facts.trace_header_bytes = 6;
  // A 6-byte trace header is not a whole number of 4-byte S32 samples, so it is refused with 6.
  EXPECT_EQ(GetGprDataAsGridU16(0, "x", facts, &g), 6);
  facts.storage_format = USER_DEFINED;
  // The storage format is checked before header alignment: with the same 6-byte header,
  // USER_DEFINED gives 4.
  EXPECT_EQ(GetGprDataAsGridU16(0, "x", facts, &g), 4);
}

TEST(RemoveBackground, SubtractsEachSampleRowsMeanAroundMidLevel) {
  // Three traces of two samples.
  std::vector<uint16_t> grid = {32768, 100, 32868, 200, 32968, 65535};
  RemoveBackground(3, 2, grid.data());
  // Row 0: mean 32868, so every sample moves down by 100.
  EXPECT_EQ(grid[0], 32668);
  EXPECT_EQ(grid[2], 32768);
  EXPECT_EQ(grid[4], 32868);
  // Row 1: mean 21945 (truncated after the subtraction), clamped at 0 and 65535.
  const double shift = (100.0 + 200.0 + 65535.0) / 3.0 - 32768.0;
  // The row-1 shift is -10823, so 100 rises to 10923. 65535 would rise past the top and clamps.
  EXPECT_EQ(grid[1], uint16_t(100 - shift));
  EXPECT_EQ(grid[5], 65535);
}

// ---------------------------------------------------------------- transforms
struct LengthCase {
  int n, L;
};
class TransformLengthTable : public ::testing::TestWithParam<LengthCase> {};
TEST_P(TransformLengthTable, IsTheSmallestPowerOfTwoAtLeastN) {
  EXPECT_EQ(TransformLength(GetParam().n), GetParam().L);
}
// A non-power-of-two n rounds up, as 513 to 1024 and 65537 to 131072 show.
INSTANTIATE_TEST_SUITE_P(Lengths, TransformLengthTable,
                         ::testing::Values(LengthCase{1, 1}, LengthCase{2, 2}, LengthCase{3, 4}, LengthCase{24, 32},
                                           LengthCase{512, 512}, LengthCase{513, 1024}, LengthCase{65536, 65536},
                                           LengthCase{65537, 131072}));

struct TransformCase {
  const char* name;
  int method;
  double in;
  double out;
};

class TransformOfConstant : public ::testing::TestWithParam<TransformCase> {};

TEST_P(TransformOfConstant, GivesTheExpectedValueEverywhere) {
  const TransformCase& c = GetParam();
  constexpr int L = 64;
  // The work buffer is twice the transform length, matching what TransformStack is given
  // elsewhere.
  std::vector<double> stack(L, c.in), out(L), work(2 * L);
  TransformStack(c.method, L, stack.data(), out.data(), work.data());
  for (int i = 0; i < L; ++i) ASSERT_NEAR(out[i], c.out, 1e-6) << "sample " << i;
}

// ABS gives twice the distance from 32768: 32668 gives 200. SQR of 128 above or below mid-level
// gives 1 either way. INST and POWR of a constant give 0 even when it sits off mid-level, as 41000
// does.
INSTANTIATE_TEST_SUITE_P(
    Methods, TransformOfConstant,
    ::testing::Values(TransformCase{"NoneCopies", kTwarpNone, 40000, 40000},
                      TransformCase{"AbsOfZeroAmplitude", kTwarpAbs, 32768, 0},
                      TransformCase{"AbsDoublesTheDistance", kTwarpAbs, 32668, 200},
                      TransformCase{"SqrOf128Above", kTwarpSqr, 32768 + 128, 1},
                      TransformCase{"SqrOf128Below", kTwarpSqr, 32768 - 128, 1},
                      TransformCase{"InstOfAFlatStack", kTwarpInst, 41000, 0},
                      TransformCase{"PowrOfAFlatStack", kTwarpPowr, 41000, 0}),
    [](const ::testing::TestParamInfo<TransformCase>& i) { return std::string(i.param.name); });

TEST(TransformStack, InstantaneousAmplitudeOfASineIsItsPeakTimesRootTwo) {
  constexpr int L = 256;
  std::vector<double> stack(L), out(L), work(2 * L);
  // The test signal is a sine of amplitude 1000 about mid-level, with 16 cycles across 256
  // samples.
  for (int i = 0; i < L; ++i) stack[i] = 32768.0 + 1000.0 * std::sin(2 * std::numbers::pi * 16 * i / L);
  TransformStack(kTwarpInst, L, stack.data(), out.data(), work.data());
  // Only samples at least 40 from either end are checked. INST must be 1000 * sqrt 2 within 20,
  // and POWR must be 1000^2 / 32767 (about 30.5) within 1.
  for (int i = 40; i < L - 40; ++i) EXPECT_NEAR(out[i], 1000.0 * std::sqrt(2.0), 20.0) << i;
  TransformStack(kTwarpPowr, L, stack.data(), out.data(), work.data());
  for (int i = 40; i < L - 40; ++i) EXPECT_NEAR(out[i], 1000.0 * 1000.0 / 32767.0, 1.0) << i;
}

// ---------------------------------------------------------------- envelope
TEST(EnvelopeOverTrace, AFlatTraceGivesAFlatEnvelope) {
  const std::vector<double> trace(50, 7000.0);
  std::vector<double> env(50);
  ASSERT_EQ(EnvelopeOverTrace(50, trace.data(), env.data()), 0);
  for (double v : env) EXPECT_DOUBLE_EQ(v, 7000.0);
}

TEST(EnvelopeOverTrace, AMonotonicTraceGivesTheLineBetweenItsEnds) {
  std::vector<double> trace(20), env(20);
  // The trace 100 + i^2 rises throughout, so it has no interior peak and its envelope is the
  // straight line from 100 to 461.
  for (int i = 0; i < 20; ++i) trace[i] = 100.0 + i * i;
  ASSERT_EQ(EnvelopeOverTrace(20, trace.data(), env.data()), 0);
  for (int i = 0; i < 20; ++i) EXPECT_NEAR(env[i], 100.0 + 361.0 * i / 19.0, 1e-9) << i;
}

TEST(EnvelopeOverTrace, PassesThroughThePeaks) {
  std::vector<double> trace(64), env(64);
  for (int i = 0; i < 64; ++i) trace[i] = 5000.0 + 3000.0 * std::sin(i * 0.7) * std::exp(-i / 40.0);
  ASSERT_EQ(EnvelopeOverTrace(64, trace.data(), env.data()), 0);
  int peaks = 0;
  for (int i = 1; i + 1 < 64; ++i)
    if (trace[i] >= trace[i - 1] && trace[i] > trace[i + 1]) {
      EXPECT_NEAR(env[i], trace[i], 1e-6) << "peak at " << i;
      ++peaks;
    }
  // At least five peaks must be found so the check above is not passed vacuously. Both end samples
  // must also lie on the envelope.
  EXPECT_GE(peaks, 5);
  EXPECT_NEAR(env[0], trace[0], 1e-9);
  EXPECT_NEAR(env[63], trace[63], 1e-9);
}

TEST(EnvelopeOverTrace, OneSampleIsItsOwnEnvelope) {
  const double t = 123.0;
  double e = 0;
  // A single-sample trace must succeed, and its envelope is that sample.
  EXPECT_EQ(EnvelopeOverTrace(1, &t, &e), 0);
  EXPECT_EQ(e, 123.0);
}

// ---------------------------------------------------------------- stacking
// Traces along X at the given positions (Y 0), each of `n` samples of its
// own constant value.
ProfileGrid Line(const std::vector<double>& xs, const std::vector<uint16_t>& values, int n, double y = 0.0) {
  ProfileGrid g;
  g.samples = n;
  g.traces = int(xs.size());
  g.x = xs;
  g.y.assign(xs.size(), y);
  g.z.assign(xs.size(), 0.0);
  // Each trace contributes n copies of its value, trace after trace.
  for (uint16_t v : values) g.data.insert(g.data.end(), size_t(n), v);
  return g;
}

TEST(StackProfile, ATraceOnTheLowXEdgeBelongsToTheCellOnTheHighEdgeToTheNext) {
  // Columns [0,1) and [1,2); rows [-1,0) and [0,1); one layer [0,4) ns.
  SliceInfo in = DcVolume({0, 2, 2}, {-1, 1, 2}, {0, 4, 1});
  in.twarp_method = kTwarpNone;
  const ProfileGrid g = Line({0.0, 1.0, 2.0}, {1000, 3000, 9000}, 4);
  // With a 1.0 ns sample interval, all four samples of a trace fall into the one layer, so weight
  // is 4 and sum is 4 times the trace value.
  ASSERT_EQ(StackProfile(in, g, 1.0), 0);
  const SliceCell& a = in.cells[in.VolumeIndex(0, 1, 0)];
  const SliceCell& b = in.cells[in.VolumeIndex(1, 1, 0)];
  EXPECT_EQ(a.weight, 4.0f);
  EXPECT_EQ(a.sum, 4000.0f);  // only the trace at x = 0
  EXPECT_EQ(b.weight, 4.0f);
  EXPECT_EQ(b.sum, 12000.0f);  // only the trace at x = 1; x = 2 lies outside
  EXPECT_EQ(in.cells[in.VolumeIndex(0, 0, 0)].weight, 0.0f);  // y = 0 is row 1's low edge
}

TEST(StackProfile, CellsAverageTheirMembersBeforeAddingSamples) {
  // One column [0,2), rows [-1,0) and [0,1), layers [0,1) and [1,2) ns.
  SliceInfo in = DcVolume({0, 2, 1}, {-1, 1, 2}, {0, 2, 2}, kSliceX);
  in.twarp_method = kTwarpAbs;
  // Two traces 100 above and 300 below zero amplitude: the stack is 100
  // below, ABS gives 200 (not the mean of 200 and 600).
  const ProfileGrid g = Line({0.5, 1.5}, {32868, 32468}, 2);
  ASSERT_EQ(StackProfile(in, g, 1.0), 0);
  for (int k = 0; k < 2; ++k) {
    const SliceCell& c = in.cells[in.VolumeIndex(0, 1, k)];
    EXPECT_EQ(c.weight, 1.0f) << "layer " << k;
    EXPECT_EQ(c.sum, 200.0f) << "layer " << k;
  }
}

TEST(StackProfile, ASampleAtTheHighZEdgeGoesToTheNextLayer) {
  // Layers [0,2) and [2,4) ns with 1 ns samples starting at 0: samples 0-1,
  // then 2-3; sample 4 (t = 4) lies beyond both.
  SliceInfo in = DcVolume({0, 1, 1}, {-1, 1, 2}, {0, 4, 2}, kSliceX);
  in.twarp_method = kTwarpNone;
  ProfileGrid g = Line({0.5}, {0}, 5);
  // The five samples are 100 to 500. Layer 0 takes 100 + 200 = 300 and layer 1 takes 300 + 400 =
  // 700; the sample at t = 4 lies past both layers.
  for (int s = 0; s < 5; ++s) g.data[size_t(s)] = uint16_t(100 * (s + 1));
  ASSERT_EQ(StackProfile(in, g, 1.0), 0);
  const SliceCell* c = &in.cells[in.VolumeIndex(0, 1, 0)];
  EXPECT_EQ(c[0].weight, 2.0f);
  EXPECT_EQ(c[0].sum, 300.0f);
  EXPECT_EQ(c[1].weight, 2.0f);
  EXPECT_EQ(c[1].sum, 700.0f);
}

TEST(StackProfile, StartTimeShiftsSamplesIntoLaterLayers) {
  SliceInfo in = DcVolume({0, 1, 1}, {-1, 1, 2}, {0, 4, 2}, kSliceX);
  in.twarp_method = kTwarpNone;
  in.start_time = 2.0;  // samples 0-1 fall at 2 and 3 ns
  ProfileGrid g = Line({0.5}, {500}, 4);
  ASSERT_EQ(StackProfile(in, g, 1.0), 0);
  EXPECT_EQ(in.cells[in.VolumeIndex(0, 1, 0)].weight, 0.0f);
  // With the 2 ns start time, both samples land in layer 1.
  EXPECT_EQ(in.cells[in.VolumeIndex(0, 1, 1)].weight, 2.0f);
}

TEST(StackProfile, EnvelopeOfAMonotonicStackDoesNotStopTheRun) {
  SliceInfo in = DcVolume({0, 1, 1}, {-1, 1, 2}, {0, 8, 2}, kSliceX);
  in.twarp_method = kTwarpNone;
  in.envelope = 1;
  ProfileGrid g = Line({0.5}, {0}, 8);
  for (int s = 0; s < 8; ++s) g.data[size_t(s)] = uint16_t(1000 * (s + 1));
  // An envelope run over a rising trace must still succeed. The trace here is 1000 to 8000.
  ASSERT_EQ(StackProfile(in, g, 1.0), 0);
  // The line through the ends is the trace itself: 1000..4000, 5000..8000.
  EXPECT_EQ(in.cells[in.VolumeIndex(0, 1, 0)].sum, 10000.0f);
  EXPECT_EQ(in.cells[in.VolumeIndex(0, 1, 1)].sum, 26000.0f);
}

// ---------------------------------------------------------------- final values
TEST(FinishVolume, EmptyCellsKeepTheirInitialValueAndAreCounted) {
  for (int method : {kTwarpNone, kTwarpAbs}) {
    SliceInfo in = DcVolume({0, 2, 2}, {0, 2, 2}, {0, 2, 2});
    in.twarp_method = method;
    // This cell's mean is 4002 / 4 = 1000.5, stored truncated. The other 7 cells stay empty.
    in.cells[in.VolumeIndex(1, 0, 1)] = {4.0f, 4002.0f};
    FinishVolume(&in);
    EXPECT_EQ(in.empty_cells, 7);
    EXPECT_EQ(in.Vol(1, 0, 1), 1000);  // 1000.5 truncated
    // Empty cells take 32768 with no transform and 0 with ABS. The limits come only from filled
    // cells.
    EXPECT_EQ(in.Vol(0, 0, 0), method == kTwarpNone ? 32768 : 0);
    EXPECT_EQ(in.volume_min, 1000.0);
    EXPECT_EQ(in.volume_max, 1000.0);
  }
}

TEST(FinishVolume, EveryCellEmptyLeavesTheLimitsUnset) {
  SliceInfo in = DcVolume({0, 2, 2}, {0, 2, 2}, {0, 2, 2});
  in.envelope = 1;
  in.twarp_method = kTwarpNone;
  FinishVolume(&in);
  EXPECT_EQ(in.empty_cells, 8);
  EXPECT_EQ(in.Vol(1, 1, 1), 0);  // an envelope run starts from 0
  // With no filled cell, volume_min and volume_max keep their starting values, 65536 and 0.
  EXPECT_EQ(in.volume_min, 65536.0);
  EXPECT_EQ(in.volume_max, 0.0);
}

struct ScaleCase {
  const char* name;
  int expand;
  double multiply;
  std::vector<float> means;  // cell values (weight 1); NaN: empty
  std::vector<uint16_t> result;
};

class VolumeScaling : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(VolumeScaling, StretchesAndMultipliesFilledCellsOnly) {
  const ScaleCase& c = GetParam();
  // Only row 0 of the four columns is filled where the case gives a number.
  SliceInfo in = DcVolume({0, 4, 4}, {0, 1, 2}, {0, 1, 1}, kSliceZ);
  in.twarp_method = kTwarpNone;
  in.expand = c.expand;
  in.multiply = c.multiply;
  for (int i = 0; i < 4; ++i)
    if (!std::isnan(c.means[size_t(i)])) in.cells[in.VolumeIndex(i, 0, 0)] = {1.0f, c.means[size_t(i)]};
  FinishVolume(&in);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(in.Vol(i, 0, 0), c.result[size_t(i)]) << "column " << i;
}

// NaN marks a column left empty. Every case expects such a column to come out as 32768, untouched
// by stretching or multiplying.
const float kEmpty = std::numeric_limits<float>::quiet_NaN();

// Expand maps the filled minimum and maximum to 0 and 65535: 100, 200 and 300 become 0, 32767 and
// 65535, and a single value stays unchanged. Multiply truncates and clamps: 101 * 0.5 gives 50,
// and 300 * 300 gives 65535. When both apply, stretching comes first, so 32767 * 0.5 gives 16383.
INSTANTIATE_TEST_SUITE_P(
    Cases, VolumeScaling,
    ::testing::Values(
        ScaleCase{"Neither", 0, 1.0, {100, 200, kEmpty, 300}, {100, 200, 32768, 300}},
        ScaleCase{"ExpandStretches", 1, 1.0, {100, 200, kEmpty, 300}, {0, 32767, 32768, 65535}},
        ScaleCase{"ExpandWithOneValueChangesNothing", 1, 1.0, {500, 500, kEmpty, 500}, {500, 500, 32768, 500}},
        ScaleCase{"MultiplyClamps", 0, 300.0, {100, 300, kEmpty, 0}, {30000, 65535, 32768, 0}},
        ScaleCase{"MultiplyBelowOne", 0, 0.5, {101, 300, kEmpty, 1}, {50, 150, 32768, 0}},
        ScaleCase{"ExpandThenMultiply", 1, 0.5, {100, 200, kEmpty, 300}, {0, 16383, 32768, 32767}}),
    [](const ::testing::TestParamInfo<ScaleCase>& i) { return std::string(i.param.name); });

}  // namespace
