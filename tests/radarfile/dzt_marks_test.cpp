// The two conventions of DZT marker words: the suite's all ones and E8h/F1h,
// and the scan counter of later units with a non-zero second sample on a
// marked scan; which one a line keeps, told by the evidence of its first
// scans.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

constexpr DztMarkConvention kSuiteMarks{};
constexpr DztMarkConvention kCounterFrom0{DztMarkStyle::kScanCounter, 0};

TEST(DztMarks, SuiteMarkerWordsByWidth) {
  for (int bytes : {1, 2, 4}) {
    std::vector<uint8_t> t(8 * size_t(bytes), 0x55);
    PutDztMarkWords(t.data(), bytes, kSuiteMarks, 7, true);
    EXPECT_TRUE(DztBlockMarked(t.data(), bytes, DztMarkStyle::kSuite));
    for (int b = 0; b < bytes; ++b) EXPECT_EQ(t[size_t(b)], 0xFF);
    EXPECT_EQ(t[size_t(2 * bytes - 1)], 0xE8);
    EXPECT_EQ(DztMarkConventionOfScans(t.data(), 1, 2 * bytes, bytes).style, DztMarkStyle::kSuite);
    PutDztMarkWords(t.data(), bytes, kSuiteMarks, 7, false);
    EXPECT_FALSE(DztBlockMarked(t.data(), bytes, DztMarkStyle::kSuite));
    EXPECT_EQ(t[size_t(2 * bytes - 1)], 0xF1);
    EXPECT_EQ(t[size_t(2 * bytes)], 0x55) << "samples after the marker words are kept";
  }
}

// Scans of two samples each: the first words given, the first scan's second
// word `word1`, every other second word 0.
std::vector<uint8_t> ScansOf(int bytes, const std::vector<uint32_t>& word0s, uint32_t word1) {
  std::vector<uint8_t> scans(word0s.size() * 2 * size_t(bytes), 0);
  for (size_t s = 0; s < word0s.size(); ++s)
    for (int b = 0; b < bytes; ++b) scans[s * 2 * size_t(bytes) + size_t(b)] = uint8_t(word0s[s] >> (8 * b));
  for (int b = 0; b < bytes && !scans.empty(); ++b) scans[size_t(bytes + b)] = uint8_t(word1 >> (8 * b));
  return scans;
}

// `n` first words counting from `start` by one, cut to 16 bits.
std::vector<uint32_t> Counting(uint32_t start, int n) {
  std::vector<uint32_t> w;
  for (int i = 0; i < n; ++i) w.push_back((start + uint32_t(i)) & 0xFFFF);
  return w;
}
std::vector<uint32_t> Without(std::vector<uint32_t> w, size_t at) {
  w.erase(w.begin() + long(at));
  return w;
}
std::vector<uint32_t> Then(std::vector<uint32_t> w, const std::vector<uint32_t>& more) {
  w.insert(w.end(), more.begin(), more.end());
  return w;
}

// The first words of a line's first scans, and what the rule makes of them
// and of the first scan's mark.
struct EvidenceCase {
  const char* name;
  int bytes;
  std::vector<uint32_t> word0s;  // one per scan
  uint32_t word1;                // the first scan's second word
  DztMarkStyle style;
  uint32_t first_count;          // a counting line's; 0 for the suite's
  bool exact, pattern;           // the first scan marked under the line's style, by each suite test
};
void PrintTo(const EvidenceCase& c, std::ostream* os) { *os << c.name; }
class DztMarkEvidence : public testing::TestWithParam<EvidenceCase> {};

TEST_P(DztMarkEvidence, ConventionAndMarkOfTheFirstScan) {
  const EvidenceCase& c = GetParam();
  const std::vector<uint8_t> scans = ScansOf(c.bytes, c.word0s, c.word1);
  const DztMarkConvention m = DztMarkConventionOfScans(scans.data(), int64_t(c.word0s.size()), 2 * c.bytes, c.bytes);
  EXPECT_EQ(m.style, c.style);
  EXPECT_EQ(m.first_count, c.first_count);
  EXPECT_EQ(DztBlockMarked(scans.data(), c.bytes, m.style, DztSuiteMarkTest::kExact), c.exact);
  EXPECT_EQ(DztBlockMarked(scans.data(), c.bytes, m.style, DztSuiteMarkTest::kPattern), c.pattern);
}

const std::vector<uint32_t> kOnes(64, 0xFFFF);
// Mid-level data in the first word: two steps by one by chance, then none.
const std::vector<uint32_t> kMidLevel = {0x7FFF, 0x8000, 0x7FFE, 0x8003, 0x7FFF, 0x8000, 0x7FFD, 0x8002, 0x7FF9,
                                         0x8001, 0x7FFC, 0x8004, 0x7FFF, 0x7FFE, 0x8002, 0x7FFB};

INSTANTIATE_TEST_SUITE_P(
    Lines, DztMarkEvidence,
    testing::Values(
        EvidenceCase{"Suite16Marked", 2, {0xFFFF, 0xFFFF}, 0xE800, DztMarkStyle::kSuite, 0, true, true},
        EvidenceCase{"Suite16Unmarked", 2, {0xFFFF, 0xFFFF}, 0xF100, DztMarkStyle::kSuite, 0, false, false},
        EvidenceCase{"Suite16PatternOnly", 2, {0xFFFF, 0xFFFF}, 0xE8FF, DztMarkStyle::kSuite, 0, false, true},
        EvidenceCase{"Suite8PatternOnly", 1, {0xFF}, 0xD8, DztMarkStyle::kSuite, 0, false, true},
        EvidenceCase{"SuiteLongLine", 2, kOnes, 0xE800, DztMarkStyle::kSuite, 0, true, true},
        EvidenceCase{"Counter16FieldMark", 2, {0x0000, 0x0001}, 0x6400, DztMarkStyle::kScanCounter, 0, true, true},
        EvidenceCase{"Counter16Unmarked", 2, {0x0001, 0x0002}, 0x0000, DztMarkStyle::kScanCounter, 1, false, false},
        EvidenceCase{"Counter16CutLine", 2, {0x03E8, 0x03E9}, 0x0001, DztMarkStyle::kScanCounter, 0x03E8, true, true},
        EvidenceCase{"Counter16Wraps", 2, {0xFFFE, 0xFFFF}, 0x6400, DztMarkStyle::kScanCounter, 0xFFFE, true, true},
        EvidenceCase{"Counter16OneScan", 2, {0x0000}, 0x6400, DztMarkStyle::kScanCounter, 0, true, true},
        EvidenceCase{"Counter8Mark", 1, {0x05, 0x06}, 0x64, DztMarkStyle::kScanCounter, 5, true, true},
        EvidenceCase{"Counter8WrapsAt256", 1, {0xFE, 0xFF, 0x00, 0x01}, 0x64, DztMarkStyle::kScanCounter, 0xFE, true,
                     true},
        EvidenceCase{"Counter32Mark", 4, {0x2A, 0x2B}, 0x64000000u, DztMarkStyle::kScanCounter, 0x2A, true, true},
        // A long line counting from any start, across the wrap to 0, or
        // with a scan the unit dropped.
        EvidenceCase{"CounterFrom37", 2, Counting(37, 64), 0, DztMarkStyle::kScanCounter, 37, false, false},
        EvidenceCase{"CounterFromAllOnes", 2, Counting(0xFFFF, 64), 0x6400, DztMarkStyle::kScanCounter, 0xFFFF,
                     true, true},
        EvidenceCase{"CounterDropsOneScan", 2, Without(Counting(0, 65), 20), 0, DztMarkStyle::kScanCounter, 0,
                     false, false},
        EvidenceCase{"ShortCounterDropsOneScan", 2, {10, 11, 13}, 0x6400, DztMarkStyle::kScanCounter, 10, true,
                     true},
        // Three of four steps by one are enough; the evidence ends after
        // the first 64 scans.
        EvidenceCase{"CounterMostSteps", 2, Then(Counting(100, 49), Counting(7, 15)), 0,
                     DztMarkStyle::kScanCounter, 100, false, false},
        EvidenceCase{"CounterThenOther", 2, Then(Counting(5, 64), kOnes), 0, DztMarkStyle::kScanCounter, 5, false,
                     false},
        // Words that do not count the scans keep the suite's reading.
        EvidenceCase{"NoCount16", 2, {0x1234, 0x9876}, 0xE800, DztMarkStyle::kSuite, 0, true, true},
        EvidenceCase{"NoCount16Unmarked", 2, {0x0000, 0x0000}, 0x6400, DztMarkStyle::kSuite, 0, false, false},
        EvidenceCase{"NoCountOneScan", 2, {0x0005}, 0x6400, DztMarkStyle::kSuite, 0, false, false},
        EvidenceCase{"SuiteMidLevelFirstWords", 2, kMidLevel, 0xE800, DztMarkStyle::kSuite, 0, true, true},
        EvidenceCase{"SuiteStepsByChanceThenOnes", 2, Then({0x7FFF, 0x8000}, kOnes), 0xF100, DztMarkStyle::kSuite, 0,
                     false, false},
        EvidenceCase{"HalfTheStepsCount", 2, Then(Counting(0, 32), kOnes), 0, DztMarkStyle::kSuite, 0, false, false},
        EvidenceCase{"TwoDroppedScansInFour", 2, {0, 2, 4, 5}, 0x6400, DztMarkStyle::kSuite, 0, false, false}),
    [](const testing::TestParamInfo<EvidenceCase>& i) { return std::string(i.param.name); });

TEST(DztMarks, CounterWordsRenumberAndKeepTheMark) {
  std::vector<uint8_t> t(16, 0x33);
  PutDztMarkWords(t.data(), 2, kCounterFrom0, 70000, true, 0x6401);
  EXPECT_EQ(GetLeU16(t.data()), 70000 - 65536) << "the counter is cut to the sample width";
  EXPECT_EQ(GetLeU16(t.data() + 2), 0x6401);
  PutDztMarkWords(t.data(), 2, kCounterFrom0, 12, true);
  EXPECT_EQ(GetLeU16(t.data()), 12);
  EXPECT_EQ(GetLeU16(t.data() + 2), 0x6400) << "a mark without its own value gets the units' one";
  PutDztMarkWords(t.data(), 2, kCounterFrom0, 13, false, 0x6400);
  EXPECT_EQ(GetLeU16(t.data() + 2), 0);
  EXPECT_EQ(t[4], 0x33);
  // Sample widths that carry no marks are left alone.
  std::vector<uint8_t> odd(8, 0x44);
  PutDztMarkWords(odd.data(), 3, kSuiteMarks, 1, true);
  EXPECT_EQ(odd, std::vector<uint8_t>(8, 0x44));
  EXPECT_FALSE(DztBlockMarked(odd.data(), 3, DztMarkStyle::kScanCounter));
}

// Output scans are numbered on from the input's first count, wrapping at
// the sample width.
TEST(DztMarks, CounterWordsCountOnFromTheFirstCount) {
  struct Case {
    int bytes;
    uint32_t first;
    int64_t scan;
    uint32_t written;
  };
  for (const Case& c : {Case{2, 37, 0, 37}, Case{2, 37, 5, 42}, Case{2, 0xFFFF, 0, 0xFFFF}, Case{2, 0xFFFF, 1, 0},
                        Case{2, 0xFFF0, 0x20, 0x10}, Case{1, 250, 10, 4}, Case{4, 0xFFFFFFFFu, 2, 1}}) {
    std::vector<uint8_t> t(16, 0x33);
    PutDztMarkWords(t.data(), c.bytes, {DztMarkStyle::kScanCounter, c.first}, c.scan, false);
    EXPECT_EQ(DztBlockSample(t.data(), c.bytes, 0), c.written) << c.first << " + " << c.scan;
  }
}

// A file of no marker words: nothing is marked, nothing is written.
TEST(DztMarks, NoMarkerWordsAreNeitherReadNorWritten) {
  std::vector<uint8_t> t = ScansOf(2, {0xFFFF}, 0xE800);
  const std::vector<uint8_t> before = t;
  EXPECT_FALSE(DztBlockMarked(t.data(), 2, DztMarkStyle::kNone));
  PutDztMarkWords(t.data(), 2, {DztMarkStyle::kNone, 0}, 3, true);
  EXPECT_EQ(t, before);
}

// The convention is read from the first scans of a file, a scan being a
// block of every channel.
TEST(DztMarks, ConventionIsReadFromTheFirstScans) {
  TempDir d;
  DztFixture f;
  f.bits = 16, f.samples = 32, f.traces = 3;
  std::vector<uint8_t> file = MakeDztFile(f);
  WriteFileBytes(d.File("suite.dzt"), file);
  GprFileFacts facts;
  ASSERT_EQ(GetGprFileFacts(d.File("suite.dzt").c_str(), 0, nullptr, &facts), 0);
  EXPECT_EQ(ReadGprMarkConvention(d.File("suite.dzt").c_str(), facts).style, DztMarkStyle::kSuite);
  for (int t = 0; t < 3; ++t) PutLeU16(file.data() + 1024 + 64 * t, uint16_t(40 + t));
  PutLeU16(file.data() + 1026, 0x6400);
  WriteFileBytes(d.File("counter.dzt"), file);
  const DztMarkConvention counter = ReadGprMarkConvention(d.File("counter.dzt").c_str(), facts);
  EXPECT_EQ(counter.style, DztMarkStyle::kScanCounter);
  EXPECT_EQ(counter.first_count, 40u);
  // Read at another scan length, the second word is not one more.
  facts.trace_bytes = 32;
  EXPECT_EQ(ReadGprMarkConvention(d.File("counter.dzt").c_str(), facts).style, DztMarkStyle::kSuite);
  facts.trace_bytes = 64;
  // The same from the headers a program read itself.
  EXPECT_EQ(ReadGprMarkConvention(d.File("counter.dzt").c_str(), facts.dzt_hdr, 1, 1024).first_count, 40u);
  // One scan: its counter starts at 0.
  PutLeU16(file.data() + 1024, 0);
  file.resize(1024 + 64);
  WriteFileBytes(d.File("one.dzt"), file);
  EXPECT_EQ(ReadGprMarkConvention(d.File("one.dzt").c_str(), facts).style, DztMarkStyle::kScanCounter);
  // No first scan to look at: the suite's, which every reader takes as before.
  file.resize(1025);
  WriteFileBytes(d.File("cut.dzt"), file);
  EXPECT_EQ(ReadGprMarkConvention(d.File("cut.dzt").c_str(), facts).style, DztMarkStyle::kSuite);
  EXPECT_EQ(ReadGprMarkConvention(d.File("none.dzt").c_str(), facts).style, DztMarkStyle::kSuite);
  // Other formats carry no marker words.
  facts.storage_format = DT1;
  EXPECT_EQ(ReadGprMarkConvention(d.File("counter.dzt").c_str(), facts).style, DztMarkStyle::kNone);
}

// Two channels: each scan holds a block of each, and the counter is found
// from scan to scan, not from channel to channel.
TEST(DztMarks, TwoChannelCounterStepsFromScanToScan) {
  TempDir d;
  DztFixture f;
  f.channels = 2, f.bits = 16, f.samples = 16, f.traces = 12;
  std::vector<uint8_t> file = MakeDztFile(f);
  const size_t block = 32, data = 2 * 1024;
  for (int t = 0; t < f.traces; ++t)
    for (int c = 0; c < 2; ++c) PutLeU16(file.data() + data + (2 * size_t(t) + size_t(c)) * block, uint16_t(t));
  WriteFileBytes(d.File("two.dzt"), file);
  for (int channel : {0, 1}) {
    GprFileFacts facts;
    ASSERT_EQ(GetGprFileFacts(d.File("two.dzt").c_str(), channel, nullptr, &facts), 0);
    EXPECT_EQ(ReadGprMarkConvention(d.File("two.dzt").c_str(), facts).style, DztMarkStyle::kScanCounter)
        << "channel " << channel;
  }
}

}  // namespace
