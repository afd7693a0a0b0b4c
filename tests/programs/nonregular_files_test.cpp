// Every program refuses, by name and without waiting, a data file, an HD
// file or an output name that is there but is not a regular file: a FIFO
// (opening it waits for a writer or a reader that never comes) or a link
// to an endless device.  Nothing is written and the FIFO is left as it was.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "child_process.h"
#include "example_commands.h"
#include "fixtures.h"
#include "output_safety.h"
#include "testsupport.h"

namespace {

// A program's run over LINE.<ext> (DT1 with LINE.HD, or DZT) writing OUT.<ext>.
struct ProgramRun {
  // Instance-name prefix, joined with a Kind's name.
  const char* name;
  const char* program;
  // Chooses which LINE file kDataFifo replaces, and whether the HD cases apply (DT1 only).
  const char* input_ext;  // "DT1" or "DZT"
  std::vector<std::string> args;
  // "" for programs that write nothing, which NotAFileRuns then gives no output case.
  const char* output;     // the output's name
  // Empty when `args` name the files directly.
  std::string job;        // job.cmd, when the program reads one
};

std::string Job(const char* example, const std::vector<std::pair<std::string, std::string>>& set) {
  return ExampleCommands(example, set);
}

std::vector<ProgramRun> Runs() {
  // The arguments of every program that takes its files from job.cmd.
  const std::vector<std::string> cmd = {"job.cmd"};
  return {
      {"Probefile", "probefile", "DT1", {"LINE.DT1"}, "", ""},
      {"Headshow", "headshow", "DZT", {"LINE.DZT"}, "", ""},
      {"Flipline", "flipline", "DT1", {"LINE.DT1", "OUT.DT1"}, "OUT.DT1", ""},
      {"FliplineDzt", "flipline", "DZT", {"LINE.DZT", "OUT.DZT"}, "OUT.DZT", ""},
      {"Thinout", "thinout", "DT1", {"LINE.DT1", "OUT.DT1", "-1", "-1", "2"}, "OUT.DT1", ""},
      {"Tracepack", "tracepack", "DT1", {"LINE.DT1", "OUT.DT1", "-1", "-1", "2"}, "OUT.DT1", ""},
      {"Tracemix", "tracemix", "DT1", {"LINE.DT1", "B.DT1", "OUT.DT1"}, "OUT.DT1", ""},
      {"Scanlook", "scanlook", "DT1", {"LINE.DT1"}, "", ""},
      {"Wavework", "wavework", "DT1", cmd, "OUT.DT1",
       Job("WAVEWORK.CMD", {{"num_input_files", "1"}, {"input_filelist[]", "LINE.DT1"}, {"output_filelist[]", "OUT.DT1"}})},
      {"Formswap", "formswap", "DT1", cmd, "OUT.DZT",
       Job("FORMSWAP.CMD", {{"num_input_files", "1"}, {"input_filelist[]", "LINE.DT1"}, {"output_filelist[]", "OUT.DZT"}})},
      {"Tracewarp", "tracewarp", "DT1", cmd, "OUT.DT1",
       Job("TRACEWARP.CMD", {{"dat_infilename", "\"LINE.DT1\""}, {"dat_outfilename", "\"OUT.DT1\""}})},
      {"Radscope", "radscope", "DT1", cmd, "OUT.EPS",
       Job("RADSCOPE.CMD", {{"data_infilename", "\"LINE.DT1\""}, {"eps_outfilename", "\"OUT.EPS\""},
                            {"pcx_outfilename", "\"\""}, {"next_cmd_filename", "\"\""}})},
      {"Speedfit", "speedfit", "DZT", cmd, "OUT.DZT",
       Job("SPEEDFIT.CMD", {{"dzt_infilename", "\"LINE.DZT\""}, {"dzt_outfilename", "\"OUT.DZT\""}})},
      {"Midgather", "midgather", "DZT", cmd, "OUT.DZT",
       Job("MIDGATHER.CMD", {{"num_input_files", "3"}, {"input_filelist[]", "LINE.DZT B.DZT C.DZT"},
                             {"dzt_outfilename", "\"OUT.DZT\""}})},
  };
}

// The inputs: LINE and B (and C) as DT1 with HD and as DZT, field-like.
void WriteInputs(const std::string& dir, const ProgramRun& run) {
  Dt1Fixture d;
  d.traces = 12;
  d.samples = 64;
  DztFixture z;
  z.traces = 12;
  z.samples = 64;
  // All three stems are written in both formats for every run, so that programs reading several
  // inputs find B and C.
  for (const char* stem : {"LINE", "B", "C"}) {
    WriteDt1Files(dir + "/" + stem + ".DT1", d, ".HD");
    WriteFileBytes(dir + "/" + stem + ".DZT", MakeDztFile(z));
  }
  // job.cmd is written before the special file is made, so it is a regular file in every case.
  if (!run.job.empty()) WriteFileText(dir + "/job.cmd", run.job);
}

// Which name becomes non-regular, and how: a FIFO in place of the data file, the HD file or the
// output, or the HD file as a link to /dev/zero.
enum class What { kDataFifo, kHdFifo, kHdEndless, kOutputFifo };
struct Kind {
  const char* name;
  What what;
};

struct NotAFileRun {
  ProgramRun run;
  Kind kind;
};
void PrintTo(const NotAFileRun& r, std::ostream* os) { *os << r.run.name << r.kind.name; }

class NotARegularFile : public testing::TestWithParam<NotAFileRun> {};

TEST_P(NotARegularFile, IsRefusedWithoutWaitingAndNothingIsWritten) {
  const ProgramRun& run = GetParam().run;
  const What what = GetParam().kind.what;
  TempDir dir;
  WriteInputs(dir.path, run);
  std::string special;
  switch (what) {
    case What::kDataFifo: special = std::string("LINE.") + run.input_ext; break;
    case What::kHdFifo:
    case What::kHdEndless: special = "LINE.HD"; break;
    case What::kOutputFifo: special = run.output; break;
  }
  // Removes the regular file so the special one can take its name; for an output that does not
  // exist yet, the call simply fails and is ignored.
  unlink(dir.File(special).c_str());
  if (what == What::kHdEndless) {
    // Reads from /dev/zero never end, so a program that read the link as a header would never
    // reach end of file; the peak RSS check below bounds what it may take.
    ASSERT_EQ(symlink("/dev/zero", dir.File(special).c_str()), 0);
  } else {
    // No process holds the FIFO's other end, so a program opening it for read or write would block
    // until the 20-second limit.
    ASSERT_EQ(mkfifo(dir.File(special).c_str(), 0600), 0);
  }
  const FolderFiles before = ReadFolderFiles(dir.path);
  const ChildResult r = RunChild(std::string(GPR_BIN_DIR) + "/" + run.program, run.args, InputKind::kDevNull, "",
                                 {"GPR_MEMORY_MB=200"}, 20, dir.path);
  ASSERT_FALSE(r.timed_out) << run.program << " waited on " << special << "\n" << r.out;
  EXPECT_NE(r.status, 0) << r.out;
  // A status of 128 or more is taken as an end by a signal, not as a refusal.
  EXPECT_LT(r.status, 128) << "ended by a signal\n" << r.out << r.err;
  EXPECT_LT(r.peak_rss_kb, kHostileRunPeakKb) << run.program << " on " << special;
  struct stat st{};
  // lstat, not stat, so that the link itself is checked rather than /dev/zero.
  ASSERT_EQ(lstat(dir.File(special).c_str(), &st), 0);
  EXPECT_EQ(what == What::kHdEndless ? S_ISLNK(st.st_mode) : S_ISFIFO(st.st_mode), true) << special << " was replaced";
  const FolderFiles after = ReadFolderFiles(dir.path);
  // Any new name other than logs and gpdebug.txt is reported as written.
  for (const auto& [name, bytes] : after)
    if (!before.count(name) && name.find(".LOG") == std::string::npos && name.find(".log") == std::string::npos &&
        name != "gpdebug.txt")
      ADD_FAILURE() << "written: " << name;
}

std::vector<NotAFileRun> NotAFileRuns() {
  const Kind data{"DataFifo", What::kDataFifo}, hd{"HdFifo", What::kHdFifo}, endless{"HdLinkedToDevZero", What::kHdEndless},
      output{"OutputFifo", What::kOutputFifo};
  std::vector<NotAFileRun> v;
  for (const ProgramRun& run : Runs()) {
    // Every run gets the data case, DT1 runs the two HD cases, and runs with an output the FIFO
    // case: 14 + 20 + 11 = 45 instances.
    v.push_back({run, data});
    if (std::string(run.input_ext) == "DT1") {
      v.push_back({run, hd});
      v.push_back({run, endless});
    }
    // Tests the first character: an empty output name means the program writes nothing.
    if (*run.output != '\0') v.push_back({run, output});
  }
  return v;
}

INSTANTIATE_TEST_SUITE_P(Programs, NotARegularFile, testing::ValuesIn(NotAFileRuns()),
                         [](const testing::TestParamInfo<NotAFileRun>& i) {
                           // For example, "ThinoutHdLinkedToDevZero".
                           return std::string(i.param.run.name) + i.param.kind.name;
                         });

}  // namespace
