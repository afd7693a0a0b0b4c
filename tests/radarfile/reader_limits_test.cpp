// Inputs that once made the readers slow or run into undefined arithmetic:
// end-of-file padding after an HD text, numbers too long for any integer,
// time windows no int holds, and the read buffer of small files.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "fixtures.h"
#include "numconv.h"
#include "radarfile.h"
#include "record_stream.h"
#include "reel_header_fixture.h"
#include "testsupport.h"
#include "text_scan.h"

namespace {

// ---------------------------------------------------------------- HD padding

struct PaddingCase {
  const char* name;
  bool last_line_ends;  // the text before the padding ends with a line feed
  // This is the lines after the known keys, kept with the line feeds they had.
  std::string proc_hist;
};
void PrintTo(const PaddingCase& c, std::ostream* os) { *os << c.name; }

class HdPaddingTest : public testing::TestWithParam<PaddingCase> {};

// Megabytes of end-of-file marks used to take seconds (the end was searched
// back one byte at a time); now the padding is not even read.
TEST_P(HdPaddingTest, GetSsHdFile_ReadsTextBeforeLongEndOfFilePaddingQuickly) {
  TempDir dir;
  Dt1Fixture layout;
  layout.hd_lines = {"JOB 4", "24/06/21", "NUMBER OF TRACES   = 10", "NUMBER OF PTS/TRC  = 200",
                   "SURVEY MODE        = Reflection", "first step", "last step"};
  std::string text = MakeHdText(layout);
  // This drops the final line feed, so the padding directly follows "last step" in the open-line
  // case.
  if (!GetParam().last_line_ends) text.pop_back();
  // 32 MiB of 0x1A bytes follow the text.
  WriteFileText(dir.File("PAD.HD"), text + std::string(size_t(32) << 20, '\x1A'));

  SsHdInfo info;
  InitSsHdInfo(&info);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(GetSsHdFile(0, &info, dir.File("PAD.HD").c_str()), 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 1.0);
  EXPECT_EQ(info.num_traces, 10);
  EXPECT_EQ(info.num_samples, 200);
  // When the last line is open, the history ends without a line feed; none is added.
  EXPECT_EQ(info.proc_hist, GetParam().proc_hist);
}

INSTANTIATE_TEST_SUITE_P(Padding, HdPaddingTest,
                         testing::Values(PaddingCase{"LastLineEnded", true, "first step\nlast step\n"},
                                         PaddingCase{"LastLineOpen", false, "first step\nlast step"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The keys and lines after the first 0x1A are ignored: PTS/TRC stays 0 and "lost" is not in the
// history.
TEST(GetSsHdFile, TextAfterAnEndOfFileMarkIsNotRead) {
  TempDir dir;
  WriteFileText(dir.File("MARK.HD"),
                "24/06/21\nNUMBER OF TRACES = 7\nSURVEY MODE = x\nkept\n\x1A" "NUMBER OF PTS/TRC = 9\nlost\n");
  SsHdInfo info;
  InitSsHdInfo(&info);
  ASSERT_EQ(GetSsHdFile(0, &info, dir.File("MARK.HD").c_str()), 0);
  EXPECT_EQ(info.num_traces, 7);
  EXPECT_EQ(info.num_samples, 0);
  EXPECT_EQ(info.proc_hist, "kept\n");
}

// ---------------------------------------------------------------- long numbers

struct ScanCase {
  const char* text;
  std::optional<int64_t> value;
};

TEST(ScanLeadingInteger, HoldsAnyNumberOfDigitsAtTheBound) {
  // Results are clamped to plus or minus 10^18 however many digits follow. Leading blanks are
  // skipped and trailing words ignored. An empty text, or a sign not directly followed by a digit,
  // gives no value.
  const int64_t bound = 1000000000000000000LL;
  const ScanCase cases[] = {
      {"  42 marks", 42},
      {"-17", -17},
      {"999999999999999999", 999999999999999999LL},
      {"1000000000000000000", bound},
      {"1000000000000000001", bound},
      {"99999999999999999999", bound},  // 20 digits: the product passed 2^63 before
      {"100000000000000000000000000000", bound},
      {"-184467440737095516160", -bound},
      {"", std::nullopt},
      {"- 5", std::nullopt},
  };
  for (const ScanCase& c : cases) EXPECT_EQ(ScanLeadingInteger(c.text), c.value) << '"' << c.text << '"';
  bool out_of_range = false;
  // The int scanner refuses the text instead of clamping it, and reports that through
  // out_of_range.
  EXPECT_EQ(ScanLeadingInt("123456789012345678901234567890", &out_of_range), std::nullopt);
  EXPECT_TRUE(out_of_range);
}

struct MrkCase {
  const char* name;
  const char* text;
  int status;
};
void PrintTo(const MrkCase& c, std::ostream* os) { *os << c.name; }

class MrkLongNumberTest : public testing::TestWithParam<MrkCase> {};

TEST_P(MrkLongNumberTest, GetMrkData_RefusesNumbersNoIntHolds) {
  TempDir dir;
  WriteFileText(dir.File("A.MRK"), GetParam().text);
  int count = -1;
  // count and marks start out filled, so the checks below show that a refusal clears both.
  std::vector<int> marks{1, 2};
  // A count no int holds gives status 2; a mark no int holds gives status 6.
  EXPECT_EQ(GetMrkData(dir.File("A.MRK").c_str(), &count, &marks), GetParam().status);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(marks.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, MrkLongNumberTest,
    testing::Values(MrkCase{"CountOfTwentyFiveDigits", "1234567890123456789012345\n1\n2\n", 2},
                    // A mark no int holds is a word refused by name (status 6).
                    MrkCase{"MarkOfTwentyFiveDigits", "2\n1\n1234567890123456789012345\n", 6},
                    MrkCase{"NegativeMarkOfTwentyDigits", "2\n1\n-99999999999999999999\n", 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExtractSsInfoFromSegy, CardNumbersOfTwentyDigitsLeaveTheirFields) {
  GprFileInfo info;
  InitGprFileInfo(&info);
  info.total_traces = 12;
  info.in_samps_per_trace = 256;
  info.number_of_stacks = 4;
  // Each card's number is too large for its field, so the values set above stay, and num_gain_pts
  // ends at 0.
  const SegyReelHdr reel =
      CardsReelHeader({"NUMBER OF TRACES = 99999999999999999999", "NUMBER OF PTS/TRC = 123456789012345678901234",
                       "NUMBER OF STACKS = -99999999999999999999", "NUMBER OF GAIN PTS = 99999999999999999999"});
  ExtractSsInfoFromSegy(&info, &reel);
  EXPECT_EQ(info.total_traces, 12);
  EXPECT_EQ(info.in_samps_per_trace, 256);
  EXPECT_EQ(info.number_of_stacks, 4);
  EXPECT_EQ(info.num_gain_pts, 0);
}

// ---------------------------------------------------------------- time windows

TEST(CheckedIntCast, TakesFiniteValuesInRangeOnly) {
  // Values are cut toward zero before the range check, so -2147483648.9 and 2147483647.5 are
  // taken, while 2147483648.0 is refused.
  EXPECT_EQ(CheckedIntCast<int>(450.7), 450);
  EXPECT_EQ(CheckedIntCast<int>(-2147483648.9), std::numeric_limits<int>::min());
  EXPECT_EQ(CheckedIntCast<int>(2147483647.5), std::numeric_limits<int>::max());
  for (double v : {2147483648.0, 4294967296.0, 1e23, 3e9, -2147483649.0, double(INFINITY), -double(INFINITY),
                   double(NAN)})
    EXPECT_EQ(CheckedIntCast<int>(v), std::nullopt) << v;
}

class DztRangeTest : public testing::TestWithParam<float> {};

TEST_P(DztRangeTest, GetGprFileType_GivesNoTimeWindowForARangeNoIntHolds) {
  TempDir dir;
  DztFixture layout;
  layout.range_ns = GetParam();
  WriteFileBytes(dir.File("R.DZT"), MakeDztFile(layout));
  // window starts at -1, so 0 shows that a time window was written.
  int header_bytes, num_hdrs, trace_header_bytes, samples, channels, traces, type, window = -1, format;
  ASSERT_EQ(GetGprFileType(&header_bytes, &num_hdrs, &trace_header_bytes, &samples, &channels, &traces, &type,
                           &window, &format, dir.File("R.DZT").c_str()),
            0);
  EXPECT_EQ(format, DZT);
  EXPECT_EQ(window, 0);
}

// 3e9 exceeds the largest int, 2147483647, and so does -3e9 in the other direction. Recognition
// must still succeed for these ranges and for the non-finite ones.
INSTANTIATE_TEST_SUITE_P(Ranges, DztRangeTest, testing::Values(3e9f, -3e9f, float(INFINITY), float(NAN)));

// ---------------------------------------------------------------- read buffer

TEST(RecordReader, BufferOfASmallFileHoldsOnlyItsRecords) {
  TempDir dir;
  // This is a 10-byte header followed by three 100-byte records, each byte set to its index times
  // 7, so each record's bytes are distinct.
  std::vector<uint8_t> bytes(10 + 3 * 100);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);
  WriteFileBytes(dir.File("R.BIN"), bytes);
  RecordReader in;
  ASSERT_TRUE(in.Open(dir.File("R.BIN").c_str(), 10, 100));
  ASSERT_TRUE(in.Reserve());
  // The buffer is sized to the 300 record bytes the file holds, not to a larger default block.
  EXPECT_EQ(in.block_bytes, 300u);
  ASSERT_TRUE(in.SeekRecord(0));
  for (int r = 0; r < 3; ++r) {
    const uint8_t* rec = in.Next();
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(rec, rec + 100),
              std::vector<uint8_t>(bytes.begin() + 10 + 100 * r, bytes.begin() + 110 + 100 * r));
  }
  // After the third record, Next gives null and sets at_eof.
  EXPECT_EQ(in.Next(), nullptr);
  EXPECT_TRUE(in.at_eof);
}

TEST(RecordReader, BufferOfAnEmptyFileHoldsOneRecord) {
  TempDir dir;
  WriteFileBytes(dir.File("E.BIN"), {});
  RecordReader in;
  ASSERT_TRUE(in.Open(dir.File("E.BIN").c_str(), 0, 64));
  ASSERT_TRUE(in.Reserve());
  // An empty file still gets a buffer of one 64-byte record, so the buffer is never zero-sized.
  EXPECT_EQ(in.block_bytes, 64u);
  EXPECT_EQ(in.Next(), nullptr);
}

}  // namespace
