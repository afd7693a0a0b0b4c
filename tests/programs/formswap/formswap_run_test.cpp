// FORMSWAP run end to end: usage, parameter refusals, the summary and the Esc prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "child_process.h"
#include "fixtures.h"
#include "platform.h"
#include "testsupport.h"

namespace {

// Substring search, so each check passes wherever the expected text falls in the captured output
// rather than only at its start.
bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// With no command file named, the run must stop while reading parameters with status 1, print the
// usage and revision lines, and leave no log file behind.
TEST(FormswapRunTest, NoArgumentsPrintsUsageAndFails) {
  TempDir dir;
  RunResult r = RunProgram("formswap", {}, dir.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.out, "  Usage: FORMSWAP cmd_filename\n"));
  EXPECT_TRUE(Has(r.out, "  Version 2.08.15.01 - Last Revision Date: August 15, 2001 at 13:10:31\n"));
  EXPECT_TRUE(Has(r.out, "\nGetParameters() ERROR: Insufficient command line arguments.\n"));
  EXPECT_FALSE(PathExists(dir.File("formswap_s.log")));  // FORMSWAP keeps no log
}

// One command file that must be refused: name labels the test instance, cmd is written verbatim to
// job.cmd, and message is the whole line the program must print.
struct RefuseCase {
  const char* name;
  const char* cmd;
  const char* message;
};
// Lets gtest print only the case name, instead of the struct's raw bytes, when a case fails.
void PrintTo(const RefuseCase& c, std::ostream* os) { *os << c.name; }

class FormswapRefuseTest : public testing::TestWithParam<RefuseCase> {};

// The argument "job" carries no extension, yet every case expects job.cmd to be read. Status 1, no
// Esc prompt, no finished line, and a.dzt and job.cmd unchanged byte for byte together show that
// the refusal comes before any file is written.
TEST_P(FormswapRefuseTest, ParameterFailureExitsOneBeforeAnyFileIsTouched) {
  const RefuseCase& c = GetParam();
  TempDir dir;
  WriteFileText(dir.File("a.dzt"), "input bytes");
  WriteFileText(dir.File("job.cmd"), c.cmd);
  RunResult r = RunProgram("formswap", {"job"}, dir.path, "x");
  EXPECT_EQ(r.status, 1);
  // The message is wrapped in newlines so that it must match a whole line, not a fragment of a
  // longer one.
  EXPECT_TRUE(Has(r.out, std::string("\n") + c.message + "\n")) << r.out;
  EXPECT_FALSE(Has(r.out, "Press <Esc>"));
  EXPECT_FALSE(Has(r.out, "FORMSWAP finished"));  // a parameter failure ends with its message
  EXPECT_EQ(ReadFileText(dir.File("a.dzt")), "input bytes");
  EXPECT_EQ(ReadFileText(dir.File("job.cmd")), c.cmd);
}

// Names are compared without regard to case (a.dzt against A.DZT, JOB.CMD against job.cmd). An
// output extension outside DZT, DT1 and SGY is refused. A missing output list is reported by the
// command-file reader rather than the parameter check.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormswapRefuseTest,
    testing::Values(
        RefuseCase{"SameFileOtherSpelling",
                   "num_input_files = 1\ninput_filelist[] = a.dzt\noutput_filelist[] = A.DZT\n",
                   "GetParameters() ERROR: Input filename found in output list."},
        RefuseCase{"OutputSelectsNoFormat",
                   "num_input_files = 1\ninput_filelist[] = a.dzt\noutput_filelist[] = X.DAT\n",
                   "GetParameters() ERROR: Output filename must select one of the formats DZT, DT1 or SGY."},
        RefuseCase{"NoOutputList", "num_input_files = 1\ninput_filelist[] = a.dzt\n",
                   "GetCmdFileArgs() ERROR: Output file(s) not specified."},
        RefuseCase{"OutputIsTheCommandFile",
                   "num_input_files = 1\ninput_filelist[] = a.dzt\noutput_filelist[] = JOB.CMD\n",
                   "GetParameters() ERROR: Output filename is the command file or the log file."}),
    [](const testing::TestParamInfo<RefuseCase>& i) { return std::string(i.param.name); });

// A command file that does not exist fails at the open with status 1, before any parameter is
// checked.
TEST(FormswapRunTest, MissingCommandFileExitsOne) {
  TempDir dir;
  RunResult r = RunProgram("formswap", {"nothing.cmd"}, dir.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.out, "\nGetCmdFileArgs() ERROR: Unable to open input command file.\n"));
}

// Two user-defined raw inputs with every option given; Esc at the prompt ends the run with status
// 3, after the whole summary has been shown and with "FORMSWAP finished." still printed.
TEST(FormswapRunTest, SummaryThenEscQuitsWithThree) {
  TempDir dir;
  WriteFileText(dir.File("job.cmd"),
                "num_input_files = 2\ninput_filelist[] = a.raw b.raw\noutput_filelist[] = A.DT1 B.SGY\n"
                "other_format = \"TRUE\"\ninput_datatype = -6\nfile_header_bytes = 400\n"
                "trace_header_bytes = 20\nin_samps_per_trace = 250\nin_time_window = 50\n"
                "channel = 2\nuse_mark_file = 1\nnum_gain_pts = 3\ngain_pts[] = 0 6 12\n"
                "text = \"line one\"\n");
  // The first key answers the page pause after 17 summary lines, Esc the prompt.
  RunResult r = RunProgram("formswap", {"job.cmd"}, dir.path, "x\x1b");
  EXPECT_EQ(r.status, 3);
  // Type -6 is echoed as 32 bits per sample. With 250 samples and 3 gain points, the listed
  // positions follow k*249/2 truncated, so k=1 gives 124 and k=2 gives 249.
  for (const char* line :
       {"cmd_filename = ", "input data files [2]:\na.raw b.raw \n", "output data files [2]:\nA.DT1 B.SGY \n",
        "For DZT files only: channel = 2 \n", "Marker files will be used\n", "XYZ files will not be used\n",
        "USER INPUT FOR CONVERSIONS:", "file header bytes = 400       trace header bytes = 20\n",
        "samples per trace = 250       bits per sample = 32\n",
        "total time window = 50 ns    timezero at sample 0\n",
        "Input data type = -6 (4-byte unsigned long integers)\n", "num_gain_pts = 3\n",
        "     124          6.00\n", "     249         12.00\n", "size of text = 10 bytes\n",
        "    text =\nline one\n\n", "Press a key to continue ...", "\nProgram terminated by user.\n", "FORMSWAP finished.\n"})
    EXPECT_TRUE(Has(r.out, line)) << line << "\n---\n" << r.out;
  // The page pause is erased with 34 blanks.
  EXPECT_TRUE(Has(r.out, "Press a key to continue ...\r" + std::string(34, ' ') + "\r")) << r.out;
}

// Into a pipe the progress texts are plain lines; the prompt is erased with
// its own width; the prompt follows the summary's last line directly; an
// antenna name not given is shown as its blanks.
TEST(FormswapRunTest, ProgressSummaryAndPromptBytes) {
  TempDir dir;
  WriteFileText(dir.File("job.cmd"),
                "num_input_files = 1\ninput_filelist[] = a.dzt\noutput_filelist[] = b.sgy\nnominal_rdp = 4\n");
  // "x" answers the Esc prompt with a non-Esc key, so the run goes on to gather file facts and
  // fails there.
  RunResult r = RunProgram("formswap", {"job.cmd"}, dir.path, "x");
  EXPECT_EQ(r.status, 2);  // a.dzt does not exist
  // blanks15 is how an antenna name the command file leaves out is shown; blanks57 is the erase of
  // the 57-column Esc prompt.
  const std::string blanks15(15, ' '), blanks57(57, ' ');
  for (const std::string& bytes :
       {std::string("Getting user parameters ...\n\nFORMSWAP v. "),
        "\nUSER INPUT FOR CONVERSIONS:\nantenna name = " + blanks15 + "\nposition units are in not specified\n",
        "survey_mode = not specified\nnominal RDP = 4\nPress <Esc> to quit or other key to continue ... \r" +
            blanks57 + "\rGetting Information ...\n"})
    EXPECT_TRUE(Has(r.out, bytes)) << bytes << "\n---\n" << r.out;
  // The prompt ends "... " with a space before its carriage return, so any "...\r" would mean a
  // progress text was erased in place, which must not happen on a pipe.
  EXPECT_FALSE(Has(r.out, "...\r")) << r.out;
}

// On a terminal each progress text is erased with FORMSWAP's own widths: 42
// blanks after the parameters, 28 after a file's facts, 64 after converting.
TEST(FormswapRunTest, ProgressIsErasedWithItsWidthsOnATerminal) {
  // The erase-in-place behaviour appears only when output is a terminal, so the test is skipped
  // where no pseudo-terminal can be opened.
  if (!TerminalChild::Available()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  TempDir dir;
  // The default DZT fixture and the output are named by full path, so the result does not depend
  // on the child's working folder.
  WriteFileBytes(dir.File("a.dzt"), MakeDztFile(DztFixture{}));
  WriteFileText(dir.File("job.cmd"), "batch = \"TRUE\"\nnum_input_files = 1\ninput_filelist[] = " +
                                         dir.File("a.dzt") + "\noutput_filelist[] = " + dir.File("b.sgy") + "\n");
  TerminalChild child;
  ASSERT_TRUE(child.Start(std::string(GPR_BIN_DIR) + "/formswap", {dir.File("job.cmd")}, {"NO_COLOR=1"}));
  int status = -1;
  ASSERT_TRUE(child.WaitExit(status));
  // Status 0 means the conversion ran to the end; the captured terminal text is shown on failure.
  EXPECT_EQ(status, 0) << child.Text();
  for (const std::string& bytes :
       {"Getting user parameters ...\r" + std::string(42, ' ') + "\r",
        "Getting Information ...\r" + std::string(28, ' ') + "\r",
        "\r" + std::string(64, ' ') + "\rFORMSWAP finished."})
    EXPECT_TRUE(Has(child.output, bytes)) << child.output;
}

}  // namespace

namespace {

// An older unit's DT1 of 640 bytes whose HD claims 2,147,483,647 points:
// refused with the value before any storage is taken for its traces: the
// run never holds more than 200 MB, and is bounded there.
TEST(FormswapHeaderClaims, MorePointsThanTheFileHoldsAreRefusedBeforeStorageIsTaken) {
  TempDir dir;
  Dt1Fixture s;
  s.traces = 2;
  s.samples = 96;
  WriteFileBytes(dir.File("OLD.DT1"), MakeDt1File(s));
  // The HD text is built after the DT1 bytes, so the DT1 still holds 2 traces of 96 samples while
  // its HD claims 2147483647 points per trace.
  s.hd_lines = {"1234", "Line 3", "13/12/2026", "NUMBER OF TRACES   = 2", "NUMBER OF PTS/TRC  = 2147483647",
                "TOTAL TIME WINDOW  = 60", "SURVEY MODE        = Reflection"};
  WriteFileText(dir.File("OLD.HD"), MakeHdText(s));
  WriteFileText(dir.File("job.cmd"),
                "batch = \"TRUE\"\nnum_input_files = 1\ninput_filelist[] = OLD.DT1\noutput_filelist[] = OUT.SGY\n");
  // A 200 MB cap on the child makes an allocation sized by the claimed point count fail instead of
  // succeeding quietly.
  ChildControl bounded;
  bounded.memory_limit_mb = 200;
  // Standard input is /dev/null, so no key can be read, and the run is given 60 seconds before it
  // counts as timed out.
  const ChildResult r = RunChild(std::string(GPR_BIN_DIR) + "/formswap", {"job.cmd"}, InputKind::kDevNull, "", {}, 60,
                                 dir.path, bounded);
  ASSERT_FALSE(r.timed_out);
  // A positive status below 128 is an ordinary error exit, distinct from the 128-and-up range in
  // which signal deaths are commonly reported.
  EXPECT_GT(r.status, 0) << r.out;
  EXPECT_LT(r.status, 128) << r.out << r.err;
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
  // Peak resident memory must stay under the bound shared by runs fed hostile headers, showing the
  // refusal happens before trace storage is sized.
  EXPECT_LT(r.peak_rss_kb, kHostileRunPeakKb);
  EXPECT_NE(r.out.find("NUMBER OF PTS/TRC = 2147483647 in OLD.HD"), std::string::npos) << r.out;
  // The refusal must leave no partial output file.
  EXPECT_FALSE(std::filesystem::exists(dir.File("OUT.SGY")));
}

}  // namespace
