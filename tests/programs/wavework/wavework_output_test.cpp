// WAVEWORK's saves are never left half-written: a save that fails (the
// file-size limit stands for a full disk) or is interrupted leaves neither
// an output nor a temporary, and the inputs and any older output untouched.
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>

#include "output_safety.h"
#include "testsupport.h"

namespace {

struct FormatCase {
  const char* name;
  const char* format;     // surveygen's format
  const char* input;      // input name (a DT1 has its HD beside it)
  const char* output;
  const char* watched;    // the output whose temporary exists while the traces are saved
  std::vector<std::string> old_outputs;  // outputs of an earlier run, kept on failure
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class WaveworkOutputSafety : public testing::TestWithParam<FormatCase> {
 protected:
  TempDir dir;

  // Generates the input, an earlier run's outputs and the command file.
  void Prepare(int traces) {
    const FormatCase& c = GetParam();
    RunResult g = RunProgram("surveygen", {std::string("--format=") + c.format, "--traces=" + std::to_string(traces),
                                           "--samples=512", "--seed=5", c.input},
                             dir.path);
    ASSERT_EQ(g.status, 0) << g.out << g.err;
    for (const std::string& old : c.old_outputs) WriteFileText(dir.File(old), "an earlier result\n");
    WriteFileText(dir.File("job.cmd"), std::string("batch = \"TRUE\"\nnum_input_files = 1\ninput_filelist[] = ") +
                                           c.input + "\noutput_filelist[] = " + c.output + "\n");
  }
};

TEST_P(WaveworkOutputSafety, SaveBeyondTheFileSizeLimitLeavesNothingBehind) {
  ASSERT_NO_FATAL_FAILURE(Prepare(3000));  // about 3 MB
  const FolderFiles before = ReadFolderFiles(dir.path);
  ChildResult r = RunUnderFileLimit("wavework", {"job.cmd"}, dir.path, 1 << 20);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_EQ(FolderChanges(before, ReadFolderFiles(dir.path), {"wavework_s.log"}), "");
  EXPECT_NE(ReadFileText(dir.File("wavework_s.log")).find("NOT"), std::string::npos);
}

TEST_P(WaveworkOutputSafety, InterruptedSaveLeavesNothingBehind) {
  ASSERT_NO_FATAL_FAILURE(Prepare(50000));  // about 50 MB: the save takes a while
  const FolderFiles before = ReadFolderFiles(dir.path);
  InterruptedRun run = RunAndInterrupt("wavework", {"job.cmd"}, dir.path, dir.File(GetParam().watched));
  ASSERT_TRUE(run.signalled) << "the save never showed its temporary: " << run.child.out;
  ASSERT_FALSE(run.child.timed_out);
  EXPECT_EQ(run.child.status, 3) << run.child.out << run.child.err;
  EXPECT_EQ(FolderChanges(before, ReadFolderFiles(dir.path), {"wavework_s.log"}), "");
}

INSTANTIATE_TEST_SUITE_P(
    Formats, WaveworkOutputSafety,
    testing::Values(FormatCase{"Dzt", "dzt", "IN.DZT", "OUT.DZT", "OUT.DZT", {"OUT.DZT"}},
                    FormatCase{"Dt1", "dt1", "IN.DT1", "OUT.DT1", "OUT.DT1", {"OUT.DT1", "OUT.HD"}},
                    FormatCase{"Segy", "segy", "IN.SGY", "OUT.SGY", "OUT.SGY", {"OUT.SGY"}}),
    [](const testing::TestParamInfo<FormatCase>& i) { return std::string(i.param.name); });

}  // namespace
