// The two conventions of DZT marker words: the suite's all ones and E8h/F1h,
// and the scan counter of later units with a non-zero second sample on a
// marked scan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

TEST(DztMarks, SuiteMarkerWordsByWidth) {
  for (int bytes : {1, 2, 4}) {
    std::vector<uint8_t> t(8 * size_t(bytes), 0x55);
    PutDztMarkWords(t.data(), bytes, DztMarkStyle::kSuite, 7, true);
    EXPECT_TRUE(DztBlockMarked(t.data(), bytes, DztMarkStyle::kSuite));
    for (int b = 0; b < bytes; ++b) EXPECT_EQ(t[size_t(b)], 0xFF);
    EXPECT_EQ(t[size_t(2 * bytes - 1)], 0xE8);
    EXPECT_EQ(DztMarkStyleOf(t.data(), nullptr, bytes), DztMarkStyle::kSuite);
    PutDztMarkWords(t.data(), bytes, DztMarkStyle::kSuite, 7, false);
    EXPECT_FALSE(DztBlockMarked(t.data(), bytes, DztMarkStyle::kSuite));
    EXPECT_EQ(t[size_t(2 * bytes - 1)], 0xF1);
    EXPECT_EQ(t[size_t(2 * bytes)], 0x55) << "samples after the marker words are kept";
  }
}

// The marker words of a file's first two scans and what each reading makes
// of the first scan.
struct PairCase {
  const char* name;
  int bytes;
  uint32_t word0, word1;
  int64_t next_word0;       // the second scan's first word; -1: a file of one scan
  DztMarkStyle style;       // of a file whose first scans hold these words
  bool exact, pattern;      // the first scan marked under the file's style, by each suite test
};
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }
class DztMarkPairs : public testing::TestWithParam<PairCase> {};

TEST_P(DztMarkPairs, StyleAndMarkOfTheFirstScan) {
  const PairCase& c = GetParam();
  std::vector<uint8_t> first(4 * size_t(c.bytes), 0), second(4 * size_t(c.bytes), 0);
  for (int b = 0; b < c.bytes; ++b) {
    first[size_t(b)] = uint8_t(c.word0 >> (8 * b));
    first[size_t(c.bytes + b)] = uint8_t(c.word1 >> (8 * b));
    second[size_t(b)] = uint8_t(uint64_t(c.next_word0) >> (8 * b));
  }
  const DztMarkStyle style = DztMarkStyleOf(first.data(), c.next_word0 < 0 ? nullptr : second.data(), c.bytes);
  EXPECT_EQ(style, c.style);
  EXPECT_EQ(DztBlockMarked(first.data(), c.bytes, style, DztSuiteMarkTest::kExact), c.exact);
  EXPECT_EQ(DztBlockMarked(first.data(), c.bytes, style, DztSuiteMarkTest::kPattern), c.pattern);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, DztMarkPairs,
    testing::Values(PairCase{"Suite16Marked", 2, 0xFFFF, 0xE800, 0xFFFF, DztMarkStyle::kSuite, true, true},
                    PairCase{"Suite16Unmarked", 2, 0xFFFF, 0xF100, 0xFFFF, DztMarkStyle::kSuite, false, false},
                    PairCase{"Suite16PatternOnly", 2, 0xFFFF, 0xE8FF, 0xFFFF, DztMarkStyle::kSuite, false, true},
                    PairCase{"Suite8PatternOnly", 1, 0xFF, 0xD8, -1, DztMarkStyle::kSuite, false, true},
                    PairCase{"Counter16FieldMark", 2, 0x0000, 0x6400, 0x0001, DztMarkStyle::kScanCounter, true, true},
                    PairCase{"Counter16Unmarked", 2, 0x0001, 0x0000, 0x0002, DztMarkStyle::kScanCounter, false, false},
                    PairCase{"Counter16CutLine", 2, 0x03E8, 0x0001, 0x03E9, DztMarkStyle::kScanCounter, true, true},
                    PairCase{"Counter16Wraps", 2, 0xFFFE, 0x6400, 0xFFFF, DztMarkStyle::kScanCounter, true, true},
                    PairCase{"Counter16OneScan", 2, 0x0000, 0x6400, -1, DztMarkStyle::kScanCounter, true, true},
                    PairCase{"Counter8Mark", 1, 0x05, 0x64, 0x06, DztMarkStyle::kScanCounter, true, true},
                    PairCase{"Counter32Mark", 4, 0x2A, 0x64000000u, 0x2B, DztMarkStyle::kScanCounter, true, true},
                    // Words that do not count the scans keep the suite's reading.
                    PairCase{"NoCount16", 2, 0x1234, 0xE800, 0x9876, DztMarkStyle::kSuite, true, true},
                    PairCase{"NoCount16Unmarked", 2, 0x0000, 0x6400, 0x0000, DztMarkStyle::kSuite, false, false},
                    PairCase{"NoCountOneScan", 2, 0x0005, 0x6400, -1, DztMarkStyle::kSuite, false, false}),
    [](const testing::TestParamInfo<PairCase>& i) { return std::string(i.param.name); });

TEST(DztMarks, CounterWordsRenumberAndKeepTheMark) {
  std::vector<uint8_t> t(16, 0x33);
  PutDztMarkWords(t.data(), 2, DztMarkStyle::kScanCounter, 70000, true, 0x6401);
  EXPECT_EQ(GetLeU16(t.data()), 70000 - 65536) << "the counter is cut to the sample width";
  EXPECT_EQ(GetLeU16(t.data() + 2), 0x6401);
  PutDztMarkWords(t.data(), 2, DztMarkStyle::kScanCounter, 12, true);
  EXPECT_EQ(GetLeU16(t.data()), 12);
  EXPECT_EQ(GetLeU16(t.data() + 2), 0x6400) << "a mark without its own value gets the units' one";
  PutDztMarkWords(t.data(), 2, DztMarkStyle::kScanCounter, 13, false, 0x6400);
  EXPECT_EQ(GetLeU16(t.data() + 2), 0);
  EXPECT_EQ(t[4], 0x33);
  // Sample widths that carry no marks are left alone.
  std::vector<uint8_t> odd(8, 0x44);
  PutDztMarkWords(odd.data(), 3, DztMarkStyle::kSuite, 1, true);
  EXPECT_EQ(odd, std::vector<uint8_t>(8, 0x44));
  EXPECT_FALSE(DztBlockMarked(odd.data(), 3, DztMarkStyle::kScanCounter));
}

// The style is read from the first scans of a file, after its headers.
TEST(DztMarks, StyleIsReadFromTheFirstScans) {
  TempDir d;
  DztFixture f;
  f.bits = 16, f.samples = 32, f.traces = 3;
  std::vector<uint8_t> file = MakeDztFile(f);
  WriteFileBytes(d.File("suite.dzt"), file);
  EXPECT_EQ(ReadDztMarkStyle(d.File("suite.dzt").c_str(), 1024, 64, 2), DztMarkStyle::kSuite);
  for (int t = 0; t < 3; ++t) PutLeU16(file.data() + 1024 + 64 * t, uint16_t(t));
  PutLeU16(file.data() + 1026, 0x6400);
  WriteFileBytes(d.File("counter.dzt"), file);
  EXPECT_EQ(ReadDztMarkStyle(d.File("counter.dzt").c_str(), 1024, 64, 2), DztMarkStyle::kScanCounter);
  // Read at another scan length, the second word is not one more.
  EXPECT_EQ(ReadDztMarkStyle(d.File("counter.dzt").c_str(), 1024, 32, 2), DztMarkStyle::kSuite);
  // One scan: its counter starts at 0.
  file.resize(1024 + 64);
  WriteFileBytes(d.File("one.dzt"), file);
  EXPECT_EQ(ReadDztMarkStyle(d.File("one.dzt").c_str(), 1024, 64, 2), DztMarkStyle::kScanCounter);
  // No first scan to look at: the suite's, which every reader takes as before.
  file.resize(1025);
  WriteFileBytes(d.File("cut.dzt"), file);
  EXPECT_EQ(ReadDztMarkStyle(d.File("cut.dzt").c_str(), 1024, 64, 2), DztMarkStyle::kSuite);
  EXPECT_EQ(ReadDztMarkStyle(d.File("none.dzt").c_str(), 1024, 64, 2), DztMarkStyle::kSuite);
}

}  // namespace
