// WAVEWORK run end to end: usage, the Esc prompt, batch mode, paging, the log.
#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"
#include "testsupport.h"

namespace {

// Counts matches that may overlap, since each search restarts one byte after the last hit:
// Count("aaa", "aa") is 2. An empty `what` matches at every position, so Count("abc", "") is 4.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string CommandFile(const std::string& extra) {
  return "num_input_files = 2\ninput_filelist[] = A.DZT B.DZT\noutput_filelist[] = C.DZT D.DZT\n" + extra;
}

// With no command-file argument the program prints its usage and version lines and the
// GetParameters() error, then exits with status 1.
TEST(WaveworkRunTest, NoArgumentsPrintsUsageAndFails) {
  TempDir dir;
  RunResult r = RunProgram("wavework", {}, dir.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("  Usage: WAVEWORK cmd_filename\n"), std::string::npos);
  EXPECT_NE(r.out.find("  Version 1.05.02.01 - Last Revision Date: May 2, 2001 at 15:20:01\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nGetParameters() ERROR:  Insufficient command line arguments.\n"), std::string::npos);
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);  // no colours into a file
}

// `keys` is piped to the program's standard input as key presses. `status` is the expected exit
// status. `files_reached` says whether the run gets as far as the per-file report for A.DZT.
struct KeyCase {
  const char* name;
  const char* extra;   // more command-file lines
  std::string keys;
  int status;
  bool files_reached;
};
// Lets gtest print a failing case by its name rather than by the struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class WaveworkKeyTest : public testing::TestWithParam<KeyCase> {};

// The argument is the bare name "run", yet the file written is run.cmd, and the cases expect the
// run to go ahead on it. Status 3 must go together with the termination message, both on screen
// and, with DOS line ends, in the log.
TEST_P(WaveworkKeyTest, PromptDecidesWhetherFilesAreReached) {
  const KeyCase& c = GetParam();
  TempDir dir;
  WriteFileText(dir.File("run.cmd"), CommandFile(c.extra));
  RunResult r = RunProgram("wavework", {"run"}, dir.path, c.keys);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out.find("File #0 A.DZT NOT PROCESSED") != std::string::npos, c.files_reached) << r.out;
  EXPECT_EQ(r.out.find("Program terminated by user.") != std::string::npos, c.status == 3);
  std::string log = ReadFileText(dir.File("wavework_s.log"));
  EXPECT_EQ(log.find("Program terminated by user.\r\n") != std::string::npos, c.status == 3);
}

// A NUL followed by Esc is read as one two-code key, so its Esc does not quit. In batch mode no
// key is read at all, so the piped Esc has no effect and the run goes on to the missing files.
INSTANTIATE_TEST_SUITE_P(
    Keys, WaveworkKeyTest,
    // The input files do not exist: a run that reaches them ends with 2.
    testing::Values(KeyCase{"EscQuits", "", "\x1b", 3, false},
                    KeyCase{"OtherKeyContinues", "", "x", 2, true},
                    KeyCase{"TwoCodeKeyReadWhole", "", std::string("\0\x1b", 2), 2, true},
                    KeyCase{"BatchReadsNoKey", "batch = \"TRUE\"\n", "\x1b", 2, true}),
    [](const testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

// Forty vsmooth lines make a summary long enough to need paging. The keys "abc" give more presses
// than the two pauses need. The batch line comes after the steps, and a numeric 1 is enough to
// switch batch mode on. Worked numbers: 9 leading lines plus 12 steps make a 21-line first page.
// The second page then holds steps 13 to 33, and a third page takes the rest.
TEST(WaveworkRunTest, SummaryPagesEveryTwentyOneLinesUnlessBatch) {
  std::string steps;
  for (int i = 0; i < 40; ++i) steps += "vsmooth = 3\n";
  for (bool batch : {false, true}) {
    TempDir dir;
    WriteFileText(dir.File("run.cmd"), CommandFile(steps + (batch ? "batch = 1\n" : "")));
    RunResult r = RunProgram("wavework", {"run.cmd"}, dir.path, "abc");
    EXPECT_EQ(r.status, 2);  // the input files do not exist
    EXPECT_EQ(Count(r.out, "Press a key to continue ..."), batch ? 0u : 2u);
    if (!batch) {
      // Nine lines precede the steps; the first pause follows the twelfth step.
      std::string first_page = r.out.substr(0, r.out.find("Press a key to continue ..."));
      EXPECT_EQ(Count(first_page, "Vertical (temporal) smoothing value = 3\n"), 12u);
    }
  }
}

TEST(WaveworkRunTest, LogBannerUsesTheClockAndDosLineEnds) {
  TempDir dir;
  WriteFileText(dir.File("run.cmd"), CommandFile("batch = 1\n"));
  RunResult r = RunProgram("wavework", {"run.cmd"}, dir.path, "", {"GPR_FIXED_TIME=2024-03-05 07:08:09"});
  EXPECT_EQ(r.status, 2);  // the input files do not exist
  std::string log = ReadFileText(dir.File("wavework_s.log"));
  std::string head = "\r\n" + std::string(74, '*') +
                     "\r\nMessages from program WAVEWORK v. 1.05.02.01: March 5, 2024 at 7:08:09\r\n";
  EXPECT_EQ(log.substr(0, head.size()), head);
  EXPECT_NE(log.find("Processing command file: run.cmd\r\nProgram in Batch mode.\r\n"), std::string::npos);
  std::string tail =
      "End of messages. Program terminated normally.\r\nWAVEWORK finished. Not every file was processed and saved.\r\n";
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
  EXPECT_EQ(Count(log, "\n"), Count(log, "\r\n"));
  EXPECT_NE(r.out.find("(run time: 07:08:09 on March 5, 2024)"), std::string::npos);
  EXPECT_NE(r.out.find("\nFile wavework_s.log on disk contains messages.\nWAVEWORK finished.\n"), std::string::npos);
}

// The output "./A.DZT" names the input A.DZT with a "./" prefix and is still caught as a
// duplicate. A.DZT is created so that the input itself exists.
TEST(WaveworkRunTest, ParameterErrorExitsOneWithItsMessage) {
  TempDir dir;
  WriteFileText(dir.File("run.cmd"), "num_input_files = 1\ninput_filelist[] = A.DZT\noutput_filelist[] = ./A.DZT\n");
  WriteFileText(dir.File("A.DZT"), "x");
  RunResult r = RunProgram("wavework", {"run.cmd"}, dir.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\nGetParameters() ERROR: Input filename is incorrectly duplicated in output list.\n"),
            std::string::npos);
  EXPECT_NE(ReadFileText(dir.File("wavework_s.log"))
                .find("GetParameters() ERROR: Input filename is incorrectly duplicated in output list.\r\n"),
            std::string::npos);
}

// ---------------------------------------------------------------- unreadable command lines
// A command line the program cannot use gets one warning naming the file,
// the line and the keyword or value, on screen and in the log; the run is
// otherwise exactly the run without that line.
struct WarnCase {
  const char* name;
  const char* bad_line;  // placed as line 4 of the command file
  const char* warning;
};
void PrintTo(const WarnCase& c, std::ostream* os) { *os << c.name; }

class WaveworkWarnTest : public testing::TestWithParam<WarnCase> {};

// What one run leaves behind: its exit status and screen text, its log, and the bytes of OUT.DZT,
// which stay empty if none was written.
struct JobRun {
  RunResult r;
  std::string log;
  std::vector<uint8_t> output;
};

JobRun RunJob(const std::string& extra_line) {
  TempDir dir;
  DztFixture layout;
  layout.traces = 12;
  WriteFileBytes(dir.File("IN.DZT"), MakeDztFile(layout));
  WriteFileText(dir.File("run.cmd"), "batch = 1\nnum_input_files = 1\ninput_filelist[] = IN.DZT\n" + extra_line +
                                         "output_filelist[] = OUT.DZT\nhsmooth = 2\n");
  JobRun j;
  j.r = RunProgram("wavework", {"run.cmd"}, dir.path, "x", {"GPR_FIXED_TIME=2024-03-05 07:08:09"});
  j.log = ReadFileText(dir.File("wavework_s.log"));
  j.output = ReadFileBytes(dir.File("OUT.DZT"));
  return j;
}

// Removes only the first occurrence and returns the text unchanged if `part` is absent. That is
// enough here, because the count check has already shown exactly one warning.
std::string Without(std::string text, const std::string& part) {
  size_t at = text.find(part);
  if (at != std::string::npos) text.erase(at, part.size());
  return text;
}

// The bad line must change nothing but the added warning: same status, same log and screen text
// once the warning is removed, and an identical non-empty output file.
TEST_P(WaveworkWarnTest, WarnsWithFileAndLineAndRunsAsWithoutTheLine) {
  const WarnCase& c = GetParam();
  JobRun bad = RunJob(std::string(c.bad_line) + "\n");
  JobRun plain = RunJob("");
  const std::string warning = std::string("WARNING: run.cmd line 4: ") + c.warning;
  EXPECT_EQ(bad.r.status, plain.r.status);
  EXPECT_EQ(bad.r.status, 0) << bad.r.out;
  EXPECT_EQ(Count(bad.r.out, warning + "\n"), 1u) << bad.r.out;
  EXPECT_EQ(Count(bad.log, warning + "\r\n"), 1u) << bad.log;
  EXPECT_EQ(Without(bad.log, warning + "\r\n"), plain.log);
  EXPECT_EQ(Without(bad.r.out, warning + "\n"), plain.r.out);
  EXPECT_FALSE(bad.output.empty());
  EXPECT_EQ(bad.output, plain.output);
}

// Keywords appear lowercased in warnings (preprocFFT becomes preprocfft). An unreadable flag is
// read as FALSE and an unreadable number as 0. An over-long keyword is reported in full.
INSTANTIATE_TEST_SUITE_P(
    Lines, WaveworkWarnTest,
    testing::Values(
        WarnCase{"MisspeltKeyword", "vsmoth = 3", "unknown keyword \"vsmoth\" is ignored."},
        WarnCase{"UnquotedTrue", "preprocFFT = TRUE",
                 "the value \"TRUE\" of preprocfft cannot be read; it is read as FALSE."},
        WarnCase{"BadNumber", "vsmooth = three", "the value \"three\" of vsmooth cannot be read; it is read as 0."},
        WarnCase{"BadReal", "amp_scale = x2", "the value \"x2\" of amp_scale cannot be read; it is read as 0."},
        WarnCase{"KeywordTooLong", "a_keyword_far_longer_than_any_in_the_table = 1",
                 "unknown keyword \"a_keyword_far_longer_than_any_in_the_table\" is ignored."}),
    [](const testing::TestParamInfo<WarnCase>& i) { return std::string(i.param.name); });

// `batch = TRUE` without quotes is read as FALSE, as always: the run stops
// at the prompt (the piped Esc quits it), after one warning.
TEST(WaveworkRunTest, UnquotedBatchTrueWarnsAndLeavesBatchOff) {
  TempDir dir;
  WriteFileText(dir.File("run.cmd"), "batch = TRUE\n" + CommandFile(""));
  RunResult r = RunProgram("wavework", {"run.cmd"}, dir.path, "\x1b");
  EXPECT_EQ(r.status, 3);
  const std::string warning =
      "WARNING: run.cmd line 1: the value \"TRUE\" of batch cannot be read; it is read as FALSE.";
  EXPECT_EQ(Count(r.out, warning + "\n"), 1u) << r.out;
  EXPECT_EQ(Count(ReadFileText(dir.File("wavework_s.log")), warning + "\r\n"), 1u);
}

// An output may not overwrite the job's own command file or its log.
TEST(WaveworkRunTest, OutputNamedLikeTheCommandFileOrTheLogIsRefused) {
  for (const char* output : {"RUN.CMD", "Wavework_S.log", "./run.cmd"}) {
    TempDir dir;
    WriteFileText(dir.File("A.DZT"), "x");
    const std::string job =
        std::string("batch = 1\nnum_input_files = 1\ninput_filelist[] = A.DZT\noutput_filelist[] = ") + output + "\n";
    WriteFileText(dir.File("run.cmd"), job);
    RunResult r = RunProgram("wavework", {"run.cmd"}, dir.path);
    EXPECT_EQ(r.status, 1) << output;
    EXPECT_NE(r.out.find("\nGetParameters() ERROR: Output filename is the command file or the log file.\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(ReadFileText(dir.File("run.cmd")), job);
    EXPECT_NE(ReadFileText(dir.File("wavework_s.log")).find("Output filename is the command file"), std::string::npos);
  }
}

}  // namespace
