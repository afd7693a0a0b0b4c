// The keyword-program frame: log and banner, closing texts, memory advice.
#include "cmd_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "gen_io.h"
#include "testsupport.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// The strings are static because CmdProgram keeps only their c_str pointers, which must outlive
// this call; each call overwrites them, so only the latest program stays valid. An empty name
// becomes nullptr: no log, or no fallback log.
CmdProgram TestProgram(const std::string& log, const std::string& fallback) {
  static std::string log_s, fallback_s;
  log_s = log;
  fallback_s = fallback;
  CmdProgram p;
  p.name = "TESTPROG";
  p.version = "9.01.02.03";
  p.log_name = log_s.empty() ? nullptr : log_s.c_str();
  p.fallback_log_name = fallback_s.empty() ? nullptr : fallback_s.c_str();
  p.credit = "credit line";
  return p;
}

// The clock is pinned in SetUp so the banner's time text is predictable, and unpinned with nullopt
// in TearDown so later tests see the real clock.
class FrameLogTest : public testing::Test {
 protected:
  void SetUp() override { PinClockForTest(LocalTime{2024, 3, 5, 7, 8, 9}); }
  void TearDown() override { PinClockForTest(std::nullopt); }
  TempDir dir;
};

// The texts passed in end with "\n", but every log line must end with "\r\n", while the console
// keeps "\n". The banner's hour has no leading zero ("7:08:09").
TEST_F(FrameLogTest, BannerAndClosingLinesWithDosLineEnds) {
  CmdProgram p = TestProgram(dir.File("prog.log"), "");
  CmdFrame f;
  FrameStart(f, p);
  ASSERT_TRUE(f.log.IsOpen());
  CaptureStdout();
  // FrameFinish writes the closing lines and the extra text to the log, then tells the console
  // which file holds the messages.
  int status = FrameFinish(f, "extra line\n");
  std::string out = GetCapturedStdout();
  EXPECT_EQ(status, kFrameExitOk);
  EXPECT_EQ(ReadFileText(dir.File("prog.log")),
            "\r\n" + std::string(74, '*') +
                "\r\nMessages from program TESTPROG v. 9.01.02.03: March 5, 2024 at 7:08:09\r\n"
                "credit line\r\nEnd of messages. Program terminated normally.\r\nextra line\r\n");
  EXPECT_EQ(out, "\nFile " + dir.File("prog.log") + " on disk contains messages.\nTESTPROG finished.\n");
}

TEST_F(FrameLogTest, LogIsAppendedToAndFallsBackToTheSecondName) {
  WriteFileText(dir.File("second.log"), "old\n");
  // The first log name lies in a folder that does not exist, so FrameStart falls back to the
  // second name and records it in f.log_name.
  CmdProgram p = TestProgram(dir.File("no/such/folder/prog.log"), dir.File("second.log"));
  CmdFrame f;
  FrameStart(f, p);
  EXPECT_EQ(f.log_name, dir.File("second.log"));
  FrameLog(f, "hello %d\n", 5);
  // The log is closed before it is read so everything written through it is in the file.
  f.log.Close();
  std::string text = ReadFileText(dir.File("second.log"));
  // rfind with position 0 tests that the file still starts with its old text, so the log was
  // appended to rather than replaced.
  EXPECT_EQ(text.rfind("old\n", 0), 0u);
  EXPECT_NE(text.find("hello 5\r\n"), std::string::npos);
}

TEST_F(FrameLogTest, ClosingTextsNameTheLogOnlyWhenOneIsOpen) {
  struct Case { bool with_log; bool expect_named; };
  // Run once with a log and once without: the failure text and the finish line always reach the
  // console, and the "contains messages" note appears only when a log was open.
  for (Case c : {Case{true, true}, Case{false, false}}) {
    CmdProgram p = TestProgram(c.with_log ? dir.File("p.log") : "", "");
    CmdFrame f;
    FrameStart(f, p);
    CaptureStdout();
    int status = FrameParameterFailure(f, "GetParameters() ERROR: something.");
    std::string out = GetCapturedStdout();
    EXPECT_EQ(status, kFrameExitParameters);
    EXPECT_NE(out.find("\nGetParameters() ERROR: something.\n"), std::string::npos);
    EXPECT_NE(out.find("TESTPROG finished.\n"), std::string::npos);
    EXPECT_EQ(out.find("contains messages") != std::string::npos, c.expect_named) << c.with_log;
    // FrameParameterFailure closes the log in both cases.
    EXPECT_FALSE(f.log.IsOpen());
  }
  // After the loop the log of the first case holds the failure text with a DOS line end.
  EXPECT_NE(ReadFileText(dir.File("p.log")).find("GetParameters() ERROR: something.\r\n"), std::string::npos);
}

TEST(FrameMemoryTest, SkipAdviceNeverDividesByZeroAndIsAtLeastTwo) {
  struct Case { uint64_t need, avail, skip; };
  const Case cases[] = {
      {100, 1000, 2}, {3000, 1000, 5}, {uint64_t(6) << 32, uint64_t(1) << 30, 26}, {500, 0, 502}};
  for (const auto& c : cases) EXPECT_EQ(FrameSkipAdvice(c.need, c.avail), c.skip) << c.need << "/" << c.avail;
}

TEST(FrameMemoryTest, AdviceNamesTheMemoryCapAndLogsBytes) {
  TempDir dir;
  CmdProgram p = TestProgram(dir.File("m.log"), "");
  CmdFrame f;
  FrameStart(f, p);
  CaptureStdout();
  // 3 MB needed against 1 MB available: the console speaks in MB, the log in bytes (3 × 1048576 =
  // 3145728), and both advise a skip_traces of 5.
  FrameGridMemoryAdvice(f, 3u * 1048576u, 1048576u);
  std::string out = GetCapturedStdout();
  f.log.Close();
  EXPECT_NE(out.find("Size of GPR data file (3 MB) exceeds memory (1 MB)."), std::string::npos);
  EXPECT_NE(out.find("skip_traces set to 5 or higher."), std::string::npos);
  EXPECT_NE(out.find("GPR_MEMORY_MB"), std::string::npos);
  EXPECT_EQ(out.find("MODXCONF"), std::string::npos);
  std::string log = ReadFileText(dir.File("m.log"));
  EXPECT_NE(log.find("(3145728 bytes) exceeds memory (1048576 bytes).\r\n"), std::string::npos);
  EXPECT_NE(log.find("skip_traces set 5 or higher.\r\n"), std::string::npos);
}

TEST(FrameMemoryTest, ElementSizes) {
  struct Case { int type, bytes; };
  // The type codes are signed; ±1 give 1 byte, ±2 and -5 give 2, ±3, -6 and 4 give 4, 8 gives 8,
  // and an unknown code such as 7 gives 0.
  for (Case c : {Case{1, 1}, Case{-1, 1}, Case{2, 2}, Case{-2, 2}, Case{-5, 2}, Case{3, 4}, Case{-3, 4},
                 Case{-6, 4}, Case{4, 4}, Case{8, 8}, Case{7, 0}})
    EXPECT_EQ(DataElementBytes(c.type), c.bytes) << c.type;
}

TEST(FramePagingTest, PausesEveryTwentyOneLinesUnlessBatch) {
  // The pauses read their keys from an empty input, which continues them.
  StdinFromFile empty("/dev/null");
  // The line count starts at 4, so the first pause comes after 17 calls (4 + 17 = 21), the second
  // after 21 more (call 38), leaving the count at 2 after 40 calls. Batch mode skips the prompts
  // but the count ends at 2 as well.
  for (bool batch : {false, true}) {
    CmdFrame f;
    SetBatchMode(batch);
    int lines = 4;
    CaptureStdout();
    for (int i = 0; i < 40; ++i) FramePageLine(f, lines);
    std::string out = GetCapturedStdout();
    // Batch mode is global, so it is switched off again before the checks, so that a failure
    // cannot leave it on for later tests.
    SetBatchMode(false);
    size_t prompts = 0;
    // Counts each occurrence of the prompt text in the captured output.
    for (size_t at = out.find("Press a key"); at != std::string::npos; at = out.find("Press a key", at + 1)) ++prompts;
    EXPECT_EQ(prompts, batch ? 0u : 2u);  // after 17 lines, then after 21 more
    EXPECT_EQ(lines, 2);
  }
}

}  // namespace

namespace {

// A message never continues a text a program left open on the console's
// line (a progress text without its line end): it starts a line of its own,
// once, and a line erased or ended is not ended again.
struct OpenLineCase {
  // name labels the case, run prints through the frame, printed is the exact console text
  // expected.
  const char* name;
  void (*run)(CmdFrame& f);
  const char* printed;
};
void PrintTo(const OpenLineCase& c, std::ostream* os) { *os << c.name; }

class FrameOpenLineTest : public testing::TestWithParam<OpenLineCase> {};

TEST_P(FrameOpenLineTest, MessageStartsOnALineOfItsOwn) {
  CmdFrame f;
  testing::internal::CaptureStdout();
  GetParam().run(f);
  // printf output may still sit in stdout's buffer; it is flushed so the capture holds everything
  // before it is compared.
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), GetParam().printed);
}

// Prints a text without its line end and marks the console line as open, as a progress message
// would.
void Open(const char* text) {
  std::printf("%s", text);
  ConsoleLeaveLineOpen();
}

// Only the first message after an open line gets the added "\n"; PrintErrorText and
// EraseConsoleLine (a carriage return, blanks, a carriage return) leave no open line behind, so
// nothing is added after them; with no open line, texts without line ends run together.
INSTANTIATE_TEST_SUITE_P(
    Messages, FrameOpenLineTest,
    testing::Values(
        OpenLineCase{"ReportAfterProgress",
                     [](CmdFrame& f) {
                       Open("Slicing file W0.DZT ");
                       FrameReport(f, "W0.DZT states a time window of 0 ns.\n");
                       FrameReport(f, "second\n");
                     },
                     "Slicing file W0.DZT \nW0.DZT states a time window of 0 ns.\nsecond\n"},
        OpenLineCase{"WarningAfterProgress",
                     [](CmdFrame& f) {
                       Open("Getting user parameters and data limits ...");
                       FrameWarning(f, "ERROR: N.LBL line 1: bad\n");
                     },
                     "Getting user parameters and data limits ...\nERROR: N.LBL line 1: bad\n"},
        OpenLineCase{"ErrorTextEndsItItself",
                     [](CmdFrame& f) {
                       Open("Getting ...");
                       PrintErrorText("failed");
                       FrameReport(f, "after\n");
                     },
                     "Getting ...\nfailed\nafter\n"},
        OpenLineCase{"ErasedLineIsNotEnded",
                     [](CmdFrame& f) {
                       Open("Getting ...");
                       EraseConsoleLine(3);
                       FrameReport(f, "next\n");
                     },
                     "Getting ...\r   \rnext\n"},
        OpenLineCase{"EndedOnce",
                     [](CmdFrame&) {
                       Open("Calculating ... ");
                       ConsoleEndOpenLine();
                       ConsoleEndOpenLine();
                     },
                     "Calculating ... \n"},
        OpenLineCase{"NothingOpenNothingAdded",
                     [](CmdFrame& f) {
                       FrameReport(f, "Empty bin number(s):");
                       FrameReport(f, " 3");
                     },
                     "Empty bin number(s): 3"}),
    [](const testing::TestParamInfo<OpenLineCase>& i) { return std::string(i.param.name); });

}  // namespace
