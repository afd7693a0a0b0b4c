// Every program that takes DT1 files says what is wrong with a DT1 file and
// its HD beyond its usual refusal: the HD value that disagrees with what the
// file holds (an HD one trace longer than its file, from a unit that repeats
// the trace number in word 6 and from one that does not), and the name of
// the DT1 or HD file that is not there.  Nothing is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

#include "child_process.h"
#include "example_commands.h"
#include "fixtures.h"
#include "output_safety.h"
#include "testsupport.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A program's run over LINE.DT1 (with LINE.HD); TRACEMIX's second input is
// the sound B.DT1.
struct DtRun {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  std::string job;  // job.cmd, when the program reads one
};

std::vector<DtRun> Runs() {
  const std::vector<std::string> cmd = {"job.cmd"};
  return {
      {"Probefile", "probefile", {"LINE.DT1"}, ""},
      {"Headshow", "headshow", {"LINE.DT1"}, ""},
      {"Flipline", "flipline", {"LINE.DT1", "OUT.DT1"}, ""},
      {"Thinout", "thinout", {"LINE.DT1", "OUT.DT1", "-1", "-1", "2"}, ""},
      {"Tracepack", "tracepack", {"LINE.DT1", "OUT.DT1", "-1", "-1", "2"}, ""},
      {"Tracemix", "tracemix", {"LINE.DT1", "B.DT1", "OUT.DT1"}, ""},
      {"Wavework", "wavework", cmd,
       ExampleCommands("WAVEWORK.CMD",
                       {{"num_input_files", "1"}, {"input_filelist[]", "LINE.DT1"}, {"output_filelist[]", "OUT.DT1"}})},
      {"Formswap", "formswap", cmd,
       ExampleCommands("FORMSWAP.CMD",
                       {{"num_input_files", "1"}, {"input_filelist[]", "LINE.DT1"}, {"output_filelist[]", "OUT.DZT"}})},
      {"Tracewarp", "tracewarp", cmd,
       ExampleCommands("TRACEWARP.CMD", {{"dat_infilename", "\"LINE.DT1\""}, {"dat_outfilename", "\"OUT.DT1\""}})},
      {"Radscope", "radscope", cmd,
       ExampleCommands("RADSCOPE.CMD", {{"data_infilename", "\"LINE.DT1\""}, {"eps_outfilename", "\"OUT.EPS\""},
                                        {"pcx_outfilename", "\"\""}, {"next_cmd_filename", "\"\""}})},
      {"Depthcut", "depthcut", cmd,
       ExampleCommands("DEPTHCUT.CMD", {{"num_input_files", "1"}, {"input_filelist[]", "LINE.DT1"},
                                        {"out_directory", "\".\""}, {"slice_direction", "\"Z\""}})},
      {"Scanlook", "scanlook", {"LINE.DT1"}, ""},
  };
}

// 12 traces of 200 points (528 bytes a trace): field-like amplitudes.
Dt1Fixture Line() {
  Dt1Fixture d;
  d.traces = 12;
  d.samples = 200;
  d.time_window_ns = 250;
  return d;
}

// LINE.DT1 with LINE.HD as `hd` states it, the sound B.DT1, the positions
// DEPTHCUT takes and the job.
void WriteInputs(const TempDir& dir, const DtRun& run, const Dt1Fixture& line, const Dt1Fixture& hd) {
  WriteFileBytes(dir.File("LINE.DT1"), MakeDt1File(line));
  WriteFileText(dir.File("LINE.HD"), MakeHdText(hd));
  WriteDt1Files(dir.File("B.DT1"), line);
  WriteFileText(dir.File("LINE.MRK"), "2\n0\n11\n");
  WriteFileText(dir.File("LINE.XYZ"), "2\n0.000000 0.000000 0.000000\n2.750000 0.000000 0.000000\n");
  if (!run.job.empty()) WriteFileText(dir.File("job.cmd"), run.job);
}

// What the run wrote beyond its log.
std::string Written(const FolderFiles& before, const FolderFiles& after) {
  std::string written;
  for (const auto& [name, bytes] : after) {
    const std::string upper = UpperCopy(name);
    if (!before.count(name) && upper.find(".LOG") == std::string::npos && upper != "GPDEBUG.TXT")
      written += name + " ";
  }
  return written;
}

ChildResult RunIn(const TempDir& dir, const DtRun& run) {
  return RunChild(ProgramBinDir() + "/" + run.program, run.args, InputKind::kPipe, "\x1b\x1b\x1b\x1b",
                  {"GPR_FIXED_TIME=1"}, 30, dir.path);
}

// ---------------------------------------------------------------- an HD one trace longer than its file
struct OffByOne {
  DtRun run;
  bool repeats;  // word 6 repeats the trace number: recognised by that alone
};
void PrintTo(const OffByOne& c, std::ostream* os) { *os << c.run.name << (c.repeats ? "Repeating" : "Recent"); }

class HdOneTraceLonger : public testing::TestWithParam<OffByOne> {};

TEST_P(HdOneTraceLonger, NamesTheCountAndWhatTheFileHolds) {
  const OffByOne& c = GetParam();
  TempDir dir;
  Dt1Fixture line = Line(), hd = Line();
  line.aux_trace_num = c.repeats;
  hd.traces = 13;
  WriteInputs(dir, c.run, line, hd);
  const FolderFiles before = ReadFolderFiles(dir.path);
  const ChildResult r = RunIn(dir, c.run);
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_LT(r.status, 128) << r.out << r.err;
  EXPECT_TRUE(Contains(r.out, "NUMBER OF TRACES = 13 in LINE.HD: 13 traces of 528 bytes take 6864 bytes, LINE.DT1 "
                              "holds 6336 (12 traces)."))
      << r.out << r.err;
  EXPECT_EQ(Written(before, ReadFolderFiles(dir.path)), "");
}

std::vector<OffByOne> OffByOneCases() {
  // A recognised DT1 file that holds fewer traces than its HD states is a
  // recording cut short: HEADSHOW shows its HD as it is, and the trace
  // utilities, RADSCOPE and DEPTHCUT use the traces it holds.  PROBEFILE
  // names the count below its listing; the others need every trace.
  const std::vector<std::string> traces_present = {"headshow", "flipline", "thinout", "tracepack",
                                                    "tracemix", "radscope", "depthcut"};
  std::vector<OffByOne> v;
  for (const DtRun& run : Runs()) {
    // SCANLOOK shows the traces the file holds whatever its HD states.
    if (std::string(run.program) == "scanlook") continue;
    v.push_back({run, false});
    if (std::find(traces_present.begin(), traces_present.end(), run.program) == traces_present.end())
      v.push_back({run, true});
  }
  return v;
}

INSTANTIATE_TEST_SUITE_P(Programs, HdOneTraceLonger, testing::ValuesIn(OffByOneCases()),
                         [](const testing::TestParamInfo<OffByOne>& i) {
                           return std::string(i.param.run.name) + (i.param.repeats ? "Repeating" : "Recent");
                         });

// ---------------------------------------------------------------- a missing DT1 or HD file
struct Missing {
  DtRun run;
  const char* removed;  // LINE.HD or LINE.DT1
  const char* text;     // the line naming it
};
void PrintTo(const Missing& c, std::ostream* os) { *os << c.run.name << c.removed; }

class MissingCompanion : public testing::TestWithParam<Missing> {};

TEST_P(MissingCompanion, IsNamed) {
  const Missing& c = GetParam();
  TempDir dir;
  WriteInputs(dir, c.run, Line(), Line());
  ASSERT_EQ(unlink(dir.File(c.removed).c_str()), 0);
  const FolderFiles before = ReadFolderFiles(dir.path);
  const ChildResult r = RunIn(dir, c.run);
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_LT(r.status, 128) << r.out << r.err;
  EXPECT_TRUE(Contains(r.out, c.text)) << r.out << r.err;
  EXPECT_EQ(Written(before, ReadFolderFiles(dir.path)), "");
}

std::vector<Missing> MissingCases() {
  std::vector<Missing> v;
  for (const DtRun& run : Runs()) {
    const bool scanlook = std::string(run.program) == "scanlook";
    v.push_back({run, "LINE.HD", scanlook ? "Unable to open LINE.hd." : "File not opened: LINE.HD"});
    v.push_back({run, "LINE.DT1", scanlook ? "Unable to open file named: LINE.DT1" : "File not opened: LINE.DT1"});
  }
  return v;
}

INSTANTIATE_TEST_SUITE_P(Programs, MissingCompanion, testing::ValuesIn(MissingCases()),
                         [](const testing::TestParamInfo<Missing>& i) {
                           std::string removed = i.param.removed;
                           return std::string(i.param.run.name) + "Without" + removed.substr(removed.find('.') + 1);
                         });

// ---------------------------------------------------------------- an HD cut short
// An HD file that ends within its first 10 lines before its date line (a
// job line and two key lines) was cut short: the HD reader says "Unexpected
// EOF." and every program reports it as it reports an HD file that is no HD
// file at all (no key line): the same status, nothing written.
class HdEndingBeforeItsDate : public testing::TestWithParam<DtRun> {};

TEST_P(HdEndingBeforeItsDate, IsReportedAsOtherHdReadErrors) {
  const DtRun& run = GetParam();
  struct Hd {
    const char* text;
    const char* said;
  };
  const Hd no_keys{"LINE 7\n24/06/21\nfree text\n", "GetSsHdFile() ERROR: This file not recognized as a S&S HD file."};
  const Hd cut_short{"LINE 7\nNUMBER OF TRACES = 12\nNUMBER OF PTS/TRC = 200\n", "GetSsHdFile() ERROR: Unexpected EOF."};
  int statuses[2] = {-1, -1};
  for (int k = 0; k < 2; ++k) {
    const Hd& hd = k == 0 ? no_keys : cut_short;
    TempDir dir;
    WriteInputs(dir, run, Line(), Line());
    WriteFileText(dir.File("LINE.HD"), hd.text);
    const FolderFiles before = ReadFolderFiles(dir.path);
    const ChildResult r = RunIn(dir, run);
    ASSERT_FALSE(r.timed_out) << r.out;
    statuses[k] = r.status;
    // On the screen, or in the log of a program that reports there.
    const FolderFiles after = ReadFolderFiles(dir.path);
    std::string said = r.out;
    for (const auto& [name, bytes] : after)
      if (UpperCopy(name).find(".LOG") != std::string::npos) said += std::string(bytes.begin(), bytes.end());
    // DEPTHCUT names the failing read, not the reader's reason, for every
    // HD it cannot read.
    const std::string want = std::string(run.program) == "depthcut"
                                 ? "GetGprFileFacts() ERROR: Problem reading the HD file (GetSsHdFile)."
                                 : hd.said;
    EXPECT_TRUE(Contains(said, want)) << hd.text << said << r.err;
    EXPECT_EQ(Written(before, after), "") << hd.text;
  }
  EXPECT_NE(statuses[0], 0);
  EXPECT_LT(statuses[0], 128);
  EXPECT_EQ(statuses[1], statuses[0]);
}

std::vector<DtRun> HdReadingRuns() {
  // PROBEFILE lists what recognition finds and reads no HD values; SCANLOOK
  // reads the HD file by its own rules.
  std::vector<DtRun> v;
  for (const DtRun& run : Runs())
    if (std::string(run.program) != "scanlook" && std::string(run.program) != "probefile") v.push_back(run);
  return v;
}

INSTANTIATE_TEST_SUITE_P(Programs, HdEndingBeforeItsDate, testing::ValuesIn(HdReadingRuns()),
                         [](const testing::TestParamInfo<DtRun>& i) { return std::string(i.param.name); });

}  // namespace
