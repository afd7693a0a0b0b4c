// RADSCOPE run end to end: the chain of command files, the override file,
// the exit statuses and the log.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <unistd.h>
#include <tuple>
#include <vector>

#include "child_process.h"
#include "fixtures.h"
#include "testsupport.h"
#include "unreadable_files.h"

namespace {

bool Contains(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct Survey {
  TempDir dir;
  explicit Survey(int traces = 8) {
    DztFixture s;
    s.traces = traces;
    WriteFileBytes(dir.File("line.dzt"), MakeDztFile(s));
  }
  void Cmd(const std::string& name, const std::string& text) const { WriteFileText(dir.File(name), text); }
  RunResult Run(const std::vector<std::string>& args, const std::string& keys = "",
                std::vector<std::string> env = {}) const {
    env.push_back("GPR_HEADLESS=1");
    return RunProgram("radscope", args, dir.path, keys, env);
  }
  std::string Log() const { return ReadFileText(dir.File("RADSCOPE.LOG")); }
};

const std::string kData = "data_infilename = \"line.dzt\"\n";
const std::string kBatch = "batch = \"TRUE\"\n";

TEST(RadscopeRunTest, NoArgumentsPrintsUsage) {
  Survey s;
  RunResult r = s.Run({});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.out, "  Usage: RADSCOPE cmd_filename [override_cmd_filename]\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "  Version 2.11.06.01 - Last Revision Date: November 6, 2001 at 15:49:40\n"));
}

TEST(RadscopeRunTest, MissingDataEndsWithStatus1) {
  Survey s;
  s.Cmd("view.cmd", "data_infilename = \"absent.dzt\"\n" + kBatch);
  RunResult r = s.Run({"view.cmd"});
  EXPECT_EQ(r.status, 1);
  const char* text = "GetParameters() ERROR: Problem getting information about input data file.";
  EXPECT_TRUE(Contains(r.out, text)) << r.out;
  EXPECT_TRUE(Contains(s.Log(), std::string(text) + "\r\nEnd of messages.  Program terminated with an ERROR.\r\n"));
}

TEST(RadscopeRunTest, ImageBeyondMemoryGivesTheAdvice) {
  // 20000 traces of 64 16-bit samples; an image of 1.28 MB with 1 MB free.
  Survey s(20000);
  s.Cmd("view.cmd", kData + kBatch);
  RunResult r = s.Run({"view.cmd"}, "", {"GPR_MEMORY_MB=1"});
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_TRUE(Contains(r.out, "Size of GPR data file (2560000 bytes) exceeds memory (1048576 bytes).")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Try increasing skip_traces to 4 or higher.")) << r.out;
  EXPECT_TRUE(Contains(s.Log(), "GetDataAsImage8() ERROR: Not able to allocate storage for GPR image[][]."));
}

TEST(RadscopeRunTest, EscAtThePromptEndsWithStatus3) {
  Survey s;
  s.Cmd("view.cmd", kData);
  RunResult r = s.Run({"view.cmd"}, "x\x1b");
  EXPECT_EQ(r.status, 3) << r.out;
  EXPECT_TRUE(Contains(r.out, "Program terminated by user.")) << r.out;
  EXPECT_TRUE(Contains(s.Log(), "End of messages.  Program terminated by user.\r\n"));
}

TEST(RadscopeRunTest, EndOfKeysContinues) {
  Survey s;
  s.Cmd("view.cmd", kData);
  RunResult r = s.Run({"view.cmd"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Contains(s.Log(), "End of messages.  Program terminated normally.\r\n"));
}

TEST(RadscopeRunTest, ChainStopsAtTwentyViewports) {
  Survey s;
  for (int i = 1; i <= 25; ++i)
    s.Cmd("v" + std::to_string(i) + ".cmd", kData + kBatch + "next_cmd_filename = \"v" + std::to_string(i + 1) + "\"\n");
  RunResult r = s.Run({"v1.cmd"});
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string log = s.Log();
  EXPECT_EQ(CountOf(log, "Processing command file: "), 20u) << log;
  EXPECT_TRUE(Contains(log, "Processing command file: v20\r\n"));
  EXPECT_FALSE(Contains(log, "ERROR"));
}

TEST(RadscopeRunTest, MissingNextFileEndsTheChain) {
  Survey s;
  s.Cmd("v1.cmd", kData + kBatch + "next_cmd_filename = \"gone.cmd\"\n");
  RunResult r = s.Run({"v1.cmd"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(Contains(r.out, "ERROR: unable to open next command file gone.cmd\n")) << r.out;
  EXPECT_TRUE(Contains(s.Log(), "ERROR: unable to open next command file gone.cmd\r\n"));
}

// An XYZ file whose coordinate is written as a number no double holds is
// refused, naming the file, its line (blank lines counted) and the number;
// nothing is drawn on positions made up from it.
struct XyzCoordinateCase {
  const char* name;
  const char* xyz;
  const char* said;
};
void PrintTo(const XyzCoordinateCase& c, std::ostream* os) { *os << c.name; }
class RadscopeXyzCoordinateTest : public testing::TestWithParam<XyzCoordinateCase> {};

TEST_P(RadscopeXyzCoordinateTest, IsRefusedNamingFileAndLine) {
  const XyzCoordinateCase& c = GetParam();
  Survey s(41);
  WriteFileText(s.dir.File("line.mrk"), "3\n0\n20\n40\n");
  WriteFileText(s.dir.File("line.xyz"), c.xyz);
  s.Cmd("view.cmd", kData + kBatch +
                        "coord_mode = 4\nhoriz_mode = 1\nmrk_infilename = \"line.mrk\"\nxyz_infilename = \"line.xyz\"\n");
  RunResult r = s.Run({"view.cmd"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(Contains(r.out, std::string(c.said) + "\n")) << r.out;
  EXPECT_TRUE(Contains(s.Log(), std::string(c.said) + "\r\n")) << s.Log();
  EXPECT_TRUE(Contains(s.Log(), "GetParameters() ERROR: Problem getting data from XYZ file.\r\n")) << s.Log();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RadscopeXyzCoordinateTest,
    testing::Values(
        XyzCoordinateCase{"NotANumber", "3\n0 0 0\nnan 0 10\n200 0 0\n",
                          "ERROR: line.xyz line 3: the coordinate nan is no finite number."},
        XyzCoordinateCase{"BeyondTheDoubles", "3\n0 0 0\n100 0 10\n200 0 1e309\n",
                          "ERROR: line.xyz line 4: the coordinate 1e309 is no finite number."},
        // Blank lines and CR LF line ends count as the lines they are.
        XyzCoordinateCase{"AfterABlankLine", "3\r\n0 0 0\r\n\r\n100 -inf 10\r\n200 0 0\r\n",
                          "ERROR: line.xyz line 4: the coordinate -inf is no finite number."},
        // The first of several is named.
        XyzCoordinateCase{"FirstOfMany", "3\nnan 0 0\nnan 0 10\nnan 0 0\n",
                          "ERROR: line.xyz line 2: the coordinate nan is no finite number."}),
    [](const auto& info) { return std::string(info.param.name); });

// A next command file or label file that is an endless device, a FIFO no
// one writes to or a file beyond 16 MB is refused by name, at once; the
// viewport that named it is still drawn and the run ends well.
struct SideFileCase {
  const char* keyword;
  const char* name;     // the file the keyword names
  const char* refusal;  // the message, before the reason
};
using SideFileRun = std::tuple<SideFileCase, UnreadableFile>;

class RadscopeSideFileTest : public testing::TestWithParam<SideFileRun> {};

TEST_P(RadscopeSideFileTest, IsRefusedWithItsReasonWithoutWaiting) {
  const auto& [c, kind] = GetParam();
  Survey s;
  ASSERT_TRUE(MakeUnreadableFile(kind, s.dir.File(c.name)));
  s.Cmd("v1.cmd", kData + kBatch + c.keyword + " = \"" + c.name + "\"\n");
  const ChildResult r = RunChild(std::string(GPR_BIN_DIR) + "/radscope", {"v1.cmd"}, InputKind::kPipe, "",
                                 {"GPR_HEADLESS=1"}, 30, s.dir.path);
  ASSERT_FALSE(r.timed_out) << "waited on " << c.name;
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string said = std::string(c.refusal) + c.name + " is not read: " + kind.reason + ".";
  EXPECT_TRUE(Contains(r.out, said + "\n")) << r.out;
  EXPECT_TRUE(Contains(s.Log(), said + "\r\n")) << s.Log();
  EXPECT_EQ(CountOf(s.Log(), "Processing command file: "), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RadscopeSideFileTest,
    testing::Combine(testing::Values(SideFileCase{"next_cmd_filename", "next.cmd", "ERROR: next command file "},
                                     SideFileCase{"lbl_infilename", "page.lbl", "INPUT ERROR: label file "}),
                     testing::ValuesIn(kUnreadableFiles)),
    [](const testing::TestParamInfo<SideFileRun>& i) {
      return std::string(std::get<0>(i.param).keyword[0] == 'n' ? "NextCmdFile" : "LabelFile") +
             std::get<1>(i.param).name;
    });

TEST(RadscopeRunTest, FailingLaterViewportKeepsTheEarlierOnes) {
  Survey s;
  s.Cmd("v1.cmd", kData + kBatch + "next_cmd_filename = \"v2.cmd\"\n");
  s.Cmd("v2.cmd", "data_infilename = \"absent.dzt\"\nnext_cmd_filename = \"v3.cmd\"\n");
  s.Cmd("v3.cmd", kData);
  RunResult r = s.Run({"v1.cmd"});
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string log = s.Log();
  EXPECT_TRUE(Contains(log, "GetParameters() ERROR: Problem getting information about input data file.\r\n"));
  EXPECT_EQ(CountOf(log, "Processing command file: "), 2u);
  EXPECT_TRUE(Contains(log, "End of messages.  Program terminated normally.\r\n"));
}

TEST(RadscopeRunTest, OverrideReachesEveryViewport) {
  Survey s;
  s.Cmd("v1.cmd", kData + kBatch + "display_all = \"TRUE\"\nnext_cmd_filename = \"v2.cmd\"\n");
  s.Cmd("v2.cmd", kData + "vx1 = 30\nnext_cmd_filename = \"v3.cmd\"\n");
  s.Cmd("v3.cmd", kData);
  s.Cmd("over.cmd", "vx1 = 20\n");
  RunResult r = s.Run({"v1.cmd", "over.cmd"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(CountOf(r.out, "Viewport: vx1 = 20 "), 3u) << r.out;
  EXPECT_EQ(CountOf(r.out, "Override command file = over.cmd"), 3u);
}

TEST(RadscopeRunTest, DisplayAllInALaterFileAloneShowsNothing) {
  Survey s;
  s.Cmd("v1.cmd", kData + kBatch + "next_cmd_filename = \"v2.cmd\"\n");
  s.Cmd("v2.cmd", kData + "display_all = \"TRUE\"\n");
  RunResult r = s.Run({"v1.cmd"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(CountOf(r.out, "Data file = "), 1u) << r.out;
}

TEST(RadscopeRunTest, DisplayNoneSuppressesSummaryAndPrompt) {
  Survey s;
  s.Cmd("v1.cmd", kData + "display_none = \"TRUE\"\n");
  RunResult r = s.Run({"v1.cmd"}, "\x1b");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(Contains(r.out, "Data file = "));
}

// Debug mode waits for keys at many points; at the end of the keys it goes on.
TEST(RadscopeRunTest, DebugRunEndsWithoutKeys) {
  Survey s;
  s.Cmd("v1.cmd", kData + "debug = \"TRUE\"\nbatch = \"TRUE\"\nrange = 0\n");
  RunResult r = s.Run({"v1.cmd"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Contains(r.out, "In TESTing mode.  No graphics")) << r.out;
  EXPECT_TRUE(Contains(r.out, "range = 0\n")) << r.out;
  EXPECT_TRUE(Contains(s.Log(), "Program in Debug mode - no graphics\r\n"));
  EXPECT_FALSE(Contains(s.Log(), "Program in Batch mode"));
}

TEST(RadscopeRunTest, OutputOverAnInputIsRefused) {
  Survey s;
  s.Cmd("view.cmd", kData + kBatch + "pcx_outfilename = \"VIEW.CMD\"\n");
  RunResult r = s.Run({"view.cmd"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.out, "GetParameters() ERROR: Output file is the same as an input file.")) << r.out;

  // Command files named without their ".cmd" are compared as the reader
  // opens them: the first file, the override file and the next file.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string view;  // the text of view.cmd after the data and batch lines
    std::string clobbered;
  };
  const Case cases[] = {
      {"first file", {"view"}, "pcx_outfilename = \"view.cmd\"\n", "view.cmd"},
      {"override file", {"view.cmd", "over"}, "eps_outfilename = \"over.cmd\"\n", "over.cmd"},
      {"next file", {"view.cmd"}, "pcx_outfilename = \"v2.cmd\"\nnext_cmd_filename = \"v2\"\n", "v2.cmd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Survey t;
    t.Cmd("view.cmd", kData + kBatch + c.view);
    t.Cmd("over.cmd", "vx1 = 20\n");
    t.Cmd("v2.cmd", kData);
    const std::string before = ReadFileText(t.dir.File(c.clobbered));
    RunResult run = t.Run(c.args);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(Contains(run.out, "GetParameters() ERROR: Output file is the same as an input file.")) << run.out;
    EXPECT_TRUE(ReadFileText(t.dir.File(c.clobbered)) == before) << c.clobbered << " was overwritten";
  }
}

// A later viewport whose inputs include the run's page file ends the chain,
// and the page is then written to no file: neither a later viewport's input
// nor a command file further down the chain is overwritten.
TEST(RadscopeRunTest, LaterViewportReadingThePageFileStopsTheChain) {
  struct Case {
    const char* what;
    std::string v2;          // the text of v2.cmd
    std::string kept;        // the run's EPS name: a file the page must not replace
  };
  const Case cases[] = {
      {"label file of the second viewport", kData + "lbl_infilename = \"PAGE.EPS\"\n", "page.eps"},
      {"command file two links down", kData + "next_cmd_filename = \"v3\"\n", "v3.cmd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Survey s;
    s.Cmd("v1.cmd", kData + kBatch + "eps_outfilename = \"" + c.kept + "\"\nnext_cmd_filename = \"v2.cmd\"\n");
    s.Cmd("v2.cmd", c.v2);
    s.Cmd("v3.cmd", kData);
    s.Cmd("page.eps", "% a label file\n");
    const std::string before = ReadFileText(s.dir.File(c.kept));
    RunResult r = s.Run({"v1.cmd"});
    EXPECT_EQ(r.status, 7) << r.out;
    EXPECT_TRUE(Contains(s.Log(), "GetParameters() ERROR: Output file is the same as an input file.\r\n"));
    EXPECT_TRUE(Contains(r.out, "page files not written")) << r.out;
    EXPECT_TRUE(ReadFileText(s.dir.File(c.kept)) == before) << c.kept << " was overwritten";
  }
}

// The log is the run's own file: no page may be written over it, whatever
// the letter case or a link that leads to it.
struct LogNameCase {
  const char* name;
  const char* setting;
  bool link;  // the name is a symbolic link to the log
};
void PrintTo(const LogNameCase& c, std::ostream* os) { *os << c.name; }
class RadscopeLogName : public testing::TestWithParam<LogNameCase> {};

TEST_P(RadscopeLogName, IsNoPageFile) {
  const LogNameCase& c = GetParam();
  Survey s;
  WriteFileText(s.dir.File("RADSCOPE.LOG"), "messages of an earlier run\r\n");
  if (c.link) {
    ASSERT_EQ(symlink("RADSCOPE.LOG", s.dir.File("page.eps").c_str()), 0);
  }
  s.Cmd("view.cmd", kData + kBatch + c.setting);
  RunResult r = s.Run({"view.cmd"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(Contains(r.out, "GetParameters() ERROR: Output file is the same as an input file.")) << r.out;
  const std::string log = s.Log();
  EXPECT_EQ(log.rfind("messages of an earlier run\r\n", 0), 0u) << "the log was written over";
  EXPECT_TRUE(Contains(log, "GetParameters() ERROR: Output file is the same as an input file.\r\n"));
  EXPECT_FALSE(Contains(log, "%!PS")) << "a page went into the log";
}

INSTANTIATE_TEST_SUITE_P(
    Names, RadscopeLogName,
    testing::Values(LogNameCase{"EpsAsLogged", "eps_outfilename = \"RADSCOPE.LOG\"\n", false},
                    LogNameCase{"EpsInLowerCase", "eps_outfilename = \"radscope.log\"\n", false},
                    LogNameCase{"PcxInMixedCase", "pcx_outfilename = \"Radscope.Log\"\n", false},
                    LogNameCase{"EpsThroughALink", "eps_outfilename = \"page.eps\"\n", true}),
    [](const testing::TestParamInfo<LogNameCase>& i) { return std::string(i.param.name); });

// Ctrl-C while the run waits at its first prompt, before any page file is
// opened, ends it as everywhere else: status 3.
TEST(RadscopeRunTest, CtrlCBeforeAnyOutputEndsWithStatus3) {
  Survey s;
  s.Cmd("view.cmd", kData);
  bool sent = false;
  int seen_for = 0;
  ChildControl control;
  control.while_running = [&](pid_t pid) {
    if (sent || !PathExists(s.dir.File("RADSCOPE.LOG")) || ++seen_for < 300) return;
    kill(pid, SIGINT);
    sent = true;
  };
  const ChildResult r = RunChild(std::string(GPR_BIN_DIR) + "/radscope", {"view.cmd"}, InputKind::kPipeHeldOpen, "",
                                 {"GPR_HEADLESS=1"}, 20, s.dir.path, control);
  ASSERT_TRUE(sent);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 3) << r.out;
}

}  // namespace
