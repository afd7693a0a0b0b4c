// The rule for narrowing the signed 32-bit samples of recent units' DZT
// files: the divisor from the channel's range, the one-pass range itself,
// which files take the rule, and the scaled image of such a channel.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

struct FactorCase {
  const char* name;
  int32_t min, max;
  int bits;
  int64_t factor;
};

class NarrowingFactor : public ::testing::TestWithParam<FactorCase> {};

TEST_P(NarrowingFactor, IsTheSmallestPowerOfTwoThatFits) {
  const FactorCase& c = GetParam();
  Signed32Range r;
  r.min = c.min, r.max = c.max, r.count = 100;
  EXPECT_EQ(Signed32NarrowingFactor(r, c.bits), c.factor);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, NarrowingFactor,
    ::testing::Values(FactorCase{"NoSignal", 0, 0, 16, 1}, FactorCase{"Fits16Bits", -32768, 32767, 16, 1},
                      FactorCase{"OneAboveTheTop", -5, 32768, 16, 2}, FactorCase{"OneBelowTheBottom", -32769, 5, 16, 2},
                      FactorCase{"CurrentUnit", -2000000, 2000000, 16, 64},
                      FactorCase{"CurrentUnitTo8Bits", -2000000, 2000000, 8, 16384},
                      // Truncation toward zero decides at the edges.
                      FactorCase{"TopOf64", -100, 2097151, 16, 64}, FactorCase{"PastTheTopOf64", -100, 2097152, 16, 128},
                      FactorCase{"BottomOf64", -2097215, 100, 16, 64},
                      FactorCase{"PastTheBottomOf64", -2097216, 100, 16, 128},
                      FactorCase{"Fits8Bits", -128, 127, 8, 1}, FactorCase{"NegativeOnly8Bits", -129, -3, 8, 2},
                      FactorCase{"FullRange16", INT32_MIN, INT32_MAX, 16, 65536},
                      FactorCase{"FullRange8", INT32_MIN, INT32_MAX, 8, 16777216}),
    [](const ::testing::TestParamInfo<FactorCase>& i) { return std::string(i.param.name); });

TEST(NarrowSigned32, TruncatesTowardZero) {
  const struct {
    int32_t v;
    int64_t f, want;
  } cases[] = {{127, 64, 1}, {-127, 64, -1}, {-63, 64, 0}, {2000000, 64, 31250}, {-2000001, 64, -31250},
               {INT32_MIN, 65536, -32768}, {7, 1, 7}};
  for (const auto& c : cases) EXPECT_EQ(NarrowSigned32(c.v, c.f), c.want) << c.v << " / " << c.f;
  EXPECT_EQ(Signed32NarrowingText(64), "samples divided by 64");
}

// A two-channel file with the extended header whose channel 1 holds known
// extremes; the marker words and channel 0 hold larger values that must not
// count.
std::vector<uint8_t> TwoChannelSigned32(const DztFixture& s) {
  std::vector<uint8_t> file = MakeDztFile(s);
  const size_t start = size_t(s.extended_header_kb) * 1024, block = size_t(4 * s.samples);
  auto at = [&](int trace, int channel, int sample) {
    return &file[start + (size_t(trace) * size_t(s.channels) + size_t(channel)) * block + size_t(4 * sample)];
  };
  for (int t = 0; t < s.traces; ++t) {
    PutLeI32(at(t, 1, 1), int32_t(0xE8000000u));  // a mark word, hugely negative as a signed value
    PutLeI32(at(t, 0, 9), 2100000000);
  }
  PutLeI32(at(3, 1, 5), -1234567);
  PutLeI32(at(1, 1, 7), 987654);
  PutLeI32(at(s.traces - 1, 1, s.samples - 1), -1234568);
  return file;
}

TEST(ScanSigned32Range, OnePassOverTheChannelLeavesOutTheMarkerWords) {
  TempDir d;
  DztFixture s;
  s.channels = 2, s.bits = 32, s.samples = 40, s.traces = 11, s.extended_header_kb = 16;
  WriteFileBytes(d.File("R.DZT"), TwoChannelSigned32(s));
  GprFileFacts f;
  ASSERT_EQ(GetGprFileFacts(d.File("R.DZT").c_str(), 1, nullptr, &f), 0);
  ASSERT_TRUE(DztSamplesNarrowedByRange(f));
  Signed32Range r;
  ASSERT_EQ(ScanSigned32Range(d.File("R.DZT").c_str(), f, &r), 0);
  EXPECT_EQ(r.min, -1234568);
  EXPECT_EQ(r.max, 987654);
  EXPECT_EQ(r.count, int64_t(11) * 38);
  EXPECT_EQ(Signed32NarrowingFactor(r, 16), 64);
  // Channel 0's large values are its own.
  ASSERT_EQ(GetGprFileFacts(d.File("R.DZT").c_str(), 0, nullptr, &f), 0);
  ASSERT_EQ(ScanSigned32Range(d.File("R.DZT").c_str(), f, &r), 0);
  EXPECT_EQ(r.max, 2100000000);
  EXPECT_EQ(Signed32NarrowingFactor(r, 16), 65536);
}

TEST(ScanSigned32Range, RefusesWhatIsNotSigned32BitAndAMissingFile) {
  TempDir d;
  DztFixture s;
  WriteFileBytes(d.File("S.DZT"), MakeDztFile(s));
  GprFileFacts f;
  ASSERT_EQ(GetGprFileFacts(d.File("S.DZT").c_str(), 0, nullptr, &f), 0);
  Signed32Range r;
  r.count = 5;
  EXPECT_NE(ScanSigned32Range(d.File("S.DZT").c_str(), f, &r), 0);
  EXPECT_EQ(r.count, 0);
  f.data_type = ELEM_S32;
  f.trace_bytes = 4 * 64;
  EXPECT_EQ(ScanSigned32Range(d.File("NONE.DZT").c_str(), f, &r), 1);
}

// Only the DZT files whose samples the library reads as signed 32-bit (the
// extended header) take the rule; the older 32-bit DZT and raw user data of
// signed 32-bit samples keep their fixed factors.
TEST(DztSamplesNarrowedByRange, OnlyExtendedHeaderDzt) {
  TempDir d;
  struct Case {
    const char* name;
    int bits, extended_kb;
    bool narrowed;
  } cases[] = {{"CURRENT.DZT", 32, 128, true}, {"SIR10A.DZT", 32, 0, false}, {"SIXTEEN.DZT", 16, 128, false}};
  for (const Case& c : cases) {
    DztFixture s;
    s.bits = c.bits, s.extended_header_kb = c.extended_kb;
    WriteFileBytes(d.File(c.name), MakeDztFile(s));
    GprFileFacts f;
    ASSERT_EQ(GetGprFileFacts(d.File(c.name).c_str(), 0, nullptr, &f), 0) << c.name;
    EXPECT_EQ(DztSamplesNarrowedByRange(f), c.narrowed) << c.name;
  }
  WriteFileBytes(d.File("RAW.DAT"), std::vector<uint8_t>(4 * 64 * 10, 1));
  GprFileFacts raw;
  ASSERT_TRUE(SetUserDefinedFacts(d.File("RAW.DAT").c_str(), ELEM_S32, 0, 0, 64, 30.0, &raw));
  EXPECT_FALSE(DztSamplesNarrowedByRange(raw));
}

// The image of a signed 32-bit channel is scaled over the channel's own
// range when no limits are given, else over the limits.
TEST(GetDztChSubImage8, Signed32BitSamplesScaledOverTheRangeOrTheLimits) {
  TempDir d;
  DztFixture s;
  s.channels = 2, s.bits = 32, s.samples = 40, s.traces = 11, s.extended_header_kb = 16;
  WriteFileBytes(d.File("R.DZT"), TwoChannelSigned32(s));
  GprImage8 img(s.samples - 2, s.traces);
  ASSERT_EQ(GetDztChSubImage8(d.File("R.DZT").c_str(), 1, 2, 0, s.traces - 1, 0, s.traces, s.samples - 2, &img), 0);
  // Over [-1234568, 987654]: the minimum is black, the maximum white.
  EXPECT_EQ(img[s.samples - 3][s.traces - 1], 0);
  EXPECT_EQ(img[5][1], 255);
  EXPECT_EQ(img[3][3], int((-1234567.0 + 1234568.0) / (987654.0 + 1234568.0) * 255));
  // The fixture's sample 2 of trace 0, channel 1 (1..250: near the zero level).
  const double first = 1 + (0 * 7 + 1 * 3 + 2) % 250;
  EXPECT_EQ(img[0][0], int((first + 1234568.0) / (987654.0 + 1234568.0) * 255));
  ASSERT_EQ(GetDztChSubImage8(d.File("R.DZT").c_str(), 1, 2, 0, s.traces - 1, 0, s.traces, s.samples - 2, &img,
                              -1000.0, 1000.0),
            0);
  EXPECT_EQ(img[s.samples - 3][s.traces - 1], 0);
  EXPECT_EQ(img[5][1], 255);
  EXPECT_EQ(img[0][0], int((first + 1000.0) / 2000.0 * 255));
}

}  // namespace
