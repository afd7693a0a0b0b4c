// FORMSWAP's outputs are never left half-written and never written in
// place: a conversion that fails (the file-size limit stands for a full
// disk) or is interrupted leaves neither an output nor a temporary; an input
// whose name looks like a temporary is only read; an output that is a
// symbolic link is written through it.
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include "converted_files.h"
#include "output_safety.h"
#include "testsupport.h"

namespace {

// Builds a batch command file for one input and one output; `extra` is appended after the output
// list.
std::string Job(const std::string& in, const std::string& out, const std::string& extra = "") {
  return "batch = \"TRUE\"\nnum_input_files = 1\ninput_filelist[] = " + in + "\noutput_filelist[] = " + out +
         "\n" + extra;
}

void Generate(const TempDir& dir, const std::string& format, int traces, const std::string& name) {
  // A fixed seed keeps the generated input the same on every run.
  RunResult g = RunProgram("surveygen", {"--format=" + format, "--traces=" + std::to_string(traces),
                                         "--samples=512", "--seed=9", name},
                           dir.path);
  // This ASSERT only leaves this helper, so callers wrap Generate in ASSERT_NO_FATAL_FAILURE to
  // stop the test too.
  ASSERT_EQ(g.status, 0) << g.out << g.err;
}

struct ConversionCase {
  const char* name;
  const char* output;
  const char* extra;      // command-file lines
  const char* watched;    // the output whose temporary exists while the scans are streamed
  // Files written beforehand with "an earlier result". An empty folder diff proves they survive a
  // failed or interrupted run unchanged.
  std::vector<std::string> old_outputs;
};
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class FormswapOutputSafety : public testing::TestWithParam<ConversionCase> {
 protected:
  TempDir dir;

  void Prepare(int traces) {
    const ConversionCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Generate(dir, "dzt", traces, "IN.DZT"));
    // Writes the earlier results before the command file, so both are part of the folder snapshot
    // taken next.
    for (const std::string& old : c.old_outputs) WriteFileText(dir.File(old), "an earlier result\n");
    WriteFileText(dir.File("job.cmd"), Job("IN.DZT", c.output, c.extra));
  }
};

TEST_P(FormswapOutputSafety, ConversionBeyondTheFileSizeLimitLeavesNothingBehind) {
  // 3000 traces of 512 samples take at least 1536000 bytes even at one byte per sample. That is
  // more than the 1 MiB limit set below, so the write must fail partway.
  ASSERT_NO_FATAL_FAILURE(Prepare(3000));
  const FolderFiles before = ReadFolderFiles(dir.path);
  ChildResult r = RunUnderFileLimit("formswap", {"job.cmd"}, dir.path, 1 << 20);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 6) << r.out << r.err;  // a conversion that failed
  EXPECT_NE(r.out.find("Short count from fwrite()"), std::string::npos) << r.out;
  EXPECT_EQ(FolderChanges(before, ReadFolderFiles(dir.path)), "");
}

TEST_P(FormswapOutputSafety, InterruptedConversionLeavesNothingBehind) {
  // 50000 traces keep the conversion running long enough to be interrupted while its temporary
  // exists.
  ASSERT_NO_FATAL_FAILURE(Prepare(50000));
  const FolderFiles before = ReadFolderFiles(dir.path);
  InterruptedRun run = RunAndInterrupt("formswap", {"job.cmd"}, dir.path, dir.File(GetParam().watched));
  ASSERT_TRUE(run.signalled) << "the conversion never showed its temporary: " << run.child.out;
  ASSERT_FALSE(run.child.timed_out);
  EXPECT_EQ(run.child.status, 3) << run.child.out << run.child.err;
  EXPECT_EQ(FolderChanges(before, ReadFolderFiles(dir.path)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, FormswapOutputSafety,
    testing::Values(ConversionCase{"ToSegy", "OUT.SGY", "", "OUT.SGY", {"OUT.SGY"}},
                    ConversionCase{"ToDt1", "OUT.DT1", "", "OUT.DT1", {"OUT.DT1", "OUT.HD"}},
                    ConversionCase{"ToDzt8", "OUT.DZT", "output_datatype = -1\n", "OUT.DZT", {"OUT.DZT"}}),
    [](const testing::TestParamInfo<ConversionCase>& i) { return std::string(i.param.name); });

// Inputs named like the temporary of the output (or of its HD) are read,
// never written: the conversion succeeds and the input keeps its bytes.
struct LookalikeCase {
  const char* name;
  const char* format;
  const char* input;
  const char* output;
};
void PrintTo(const LookalikeCase& c, std::ostream* os) { *os << c.name; }

class FormswapTemporaryLookalike : public testing::TestWithParam<LookalikeCase> {};

TEST_P(FormswapTemporaryLookalike, InputStaysAsItWas) {
  const LookalikeCase& c = GetParam();
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(Generate(dir, c.format, 40, "SOURCE"));
  // The input is generated under a plain name, then renamed to look like a temporary.
  ASSERT_EQ(rename(dir.File("SOURCE").c_str(), dir.File(c.input).c_str()), 0);
  const std::vector<uint8_t> input = ReadFileBytes(dir.File(c.input));
  WriteFileText(dir.File("job.cmd"), Job(c.input, c.output));
  RunResult r = RunProgram("formswap", {"job.cmd"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadFileBytes(dir.File(c.input)), input);
  const std::string out = c.output;
  if (out.ends_with(".SGY")) {
    SegyContent s = ReadSegyContent(dir.File(out));
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.traces.size(), 40u);
  } else {
    Dt1Content t = ReadDt1Content(dir.File(out));
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(t.traces.size(), 40u);
  }
  for (const auto& [name, bytes] : ReadFolderFiles(dir.path))
    EXPECT_FALSE(name.ends_with("~") && name != c.input) << "temporary left: " << name;
}

INSTANTIATE_TEST_SUITE_P(Names, FormswapTemporaryLookalike,
                         testing::Values(LookalikeCase{"SegyNamedAsItsOutputsTemporary", "segy", ".q.SGY.part~", "q.SGY"},
                                         LookalikeCase{"DztNamedAsTheHdTemporary", "dzt", ".w.HD.part~", "w.DT1"}),
                         [](const testing::TestParamInfo<LookalikeCase>& i) { return std::string(i.param.name); });

TEST(FormswapOutputLink, IsWrittenThroughAndStays) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(Generate(dir, "dzt", 40, "IN.DZT"));
  ASSERT_EQ(mkdir(dir.File("results").c_str(), 0755), 0);
  WriteFileText(dir.File("results/LINE.SGY"), "an earlier result\n");
  ASSERT_EQ(symlink("results/LINE.SGY", dir.File("LINK.SGY").c_str()), 0);
  WriteFileText(dir.File("job.cmd"), Job("IN.DZT", "LINK.SGY"));
  ASSERT_EQ(RunProgram("formswap", {"job.cmd"}, dir.path).status, 0);
  // A second conversion to a plain file gives the bytes the link's target must hold.
  WriteFileText(dir.File("job.cmd"), Job("IN.DZT", "PLAIN.SGY"));
  ASSERT_EQ(RunProgram("formswap", {"job.cmd"}, dir.path).status, 0);

  // readlink does not write a terminating null. The zeroed buffer and sizeof to - 1 keep `to` a
  // valid C string.
  char to[256] = {};
  ASSERT_GT(readlink(dir.File("LINK.SGY").c_str(), to, sizeof to - 1), 0) << "the link was replaced";
  EXPECT_STREQ(to, "results/LINE.SGY");
  EXPECT_EQ(ReadFileBytes(dir.File("results/LINE.SGY")), ReadFileBytes(dir.File("PLAIN.SGY")));
  EXPECT_EQ(ReadFolderFiles(dir.File("results")).size(), 1u);  // no temporary beside the target
}

}  // namespace
