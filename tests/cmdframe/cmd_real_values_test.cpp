// Reals no setting takes, given to the real keywords of the programs: a
// huge number, its negative, nan or inf is refused with a warning that names
// the file, the line and the keyword, and the run is the run without that
// line (the same outputs, reports and summary), with no "inf" or "nan" in
// what it writes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "output_safety.h"
#include "testsupport.h"

namespace {

struct ProgramJob {
  const char* program;
  // One argument list per input file, run through surveygen in order.
  std::vector<std::vector<std::string>> inputs;  // surveygen arguments
  std::string cmd;                               // the base command file
};

// Built once on first call and keyed by program name; the test looks jobs up with at(), so a
// program missing here throws.
const std::map<std::string, ProgramJob>& Jobs() {
  static const std::map<std::string, ProgramJob> jobs = {
      {"wavework",
       {"wavework",
        {{"--traces=32", "--samples=64", "SURVEY.DZT"}},
        "batch = \"TRUE\"\nnum_input_files = 1\ninput_filelist[] = SURVEY.DZT\noutput_filelist[] = PROC.DZT\n"
        "low_freq_cutoff = 100\nhigh_freq_cutoff = 800\namp_adjust = 5\namp_scale = 1.5\n"}},
      {"midgather",
       {"midgather",
        {{"--offset=0.2", "--traces=16", "--samples=64", "--window=60", "--ticks=0", "--seed=1", "OFFSET0.DZT"},
         {"--offset=0.5", "--traces=16", "--samples=64", "--window=60", "--ticks=0", "--seed=2", "OFFSET1.DZT"},
         {"--offset=0.8", "--traces=16", "--samples=64", "--window=60", "--ticks=0", "--seed=3", "OFFSET2.DZT"}},
        "batch = \"TRUE\"\ndisplay_none = \"TRUE\"\nnum_input_files = 3\n"
        "input_filelist[] = OFFSET0.DZT OFFSET1.DZT OFFSET2.DZT\ndzt_outfilename = \"STACK.DZT\"\n"
        "offset_first = 0.2\noffset_incr = 0.3\npos_start = 0.5\npos_step = 0.05\nvelocity = 0.1\nmute = 1000\n"}},
  };
  return jobs;
}

// The base command file with `keyword = value` after the keyword's own line.
std::string WithSetting(const std::string& cmd, const std::string& keyword, const std::string& value) {
  // Uses the first match of `keyword = ` and inserts the new line after that line's newline, so
  // the refused setting comes after the valid one; for example, with amp_adjust and nan,
  // "amp_adjust = 5\namp_scale" becomes "amp_adjust = 5\namp_adjust = nan\namp_scale". If the
  // keyword is absent, `at` is npos, `end` wraps to 0 and the setting is put first.
  const size_t at = cmd.find(keyword + " = ");
  const size_t end = cmd.find('\n', at) + 1;
  return cmd.substr(0, end) + keyword + " = " + value + "\n" + cmd.substr(end);
}

struct JobRun {
  RunResult result;
  FolderFiles files;  // every file of the folder after the run, inputs included
};

// The runs compared read the clock as the same time.
const std::vector<std::string> kFixedTime = {"GPR_FIXED_TIME=2026-12-13 09:00:00"};

// The job's input files, made once.
const FolderFiles& Inputs(const ProgramJob& job) {
  // Cached per program for the whole test process, so every parameter of one program copies the
  // same input bytes; a failed surveygen run is reported with EXPECT and still cached.
  static std::map<std::string, FolderFiles> made;
  if (!made.count(job.program)) {
    TempDir dir;
    for (const auto& args : job.inputs) {
      // The fixed clock keeps generated inputs identical between calls.
      const RunResult r = RunProgram("surveygen", args, dir.path, "", kFixedTime);
      EXPECT_EQ(r.status, 0) << r.out << r.err;
    }
    // The folder is read while `dir` is still in scope.
    made[job.program] = ReadFolderFiles(dir.path);
  }
  return made[job.program];
}

JobRun RunJob(const ProgramJob& job, const std::string& cmd) {
  TempDir dir;
  // Each run starts in a fresh folder holding only the cached inputs and the command file.
  for (const auto& [name, bytes] : Inputs(job)) WriteFileBytes(dir.File(name), bytes);
  WriteFileText(dir.File("job.cmd"), cmd);
  JobRun run;
  run.result = RunProgram(job.program, {"job.cmd"}, dir.path, "", kFixedTime);
  run.files = ReadFolderFiles(dir.path);
  // The command file differs between the base run and the modified run, so it is left out of the
  // comparison.
  run.files.erase("job.cmd");
  return run;
}

// The text without the lines that hold `mark`.
std::string WithoutLinesHolding(const std::string& text, const std::string& mark) {
  std::string kept;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(start, end - start);
    if (line.find(mark) == std::string::npos) kept += line;
    start = end;
  }
  return kept;
}

using RealRun = std::tuple<const char*, const char*, const char*>;  // program, keyword, value

class CmdRealValuesTest : public testing::TestWithParam<RealRun> {};

TEST_P(CmdRealValuesTest, IsRefusedAndChangesNothing) {
  const auto& [program, keyword, value] = GetParam();
  const ProgramJob& job = Jobs().at(program);
  // The unmodified run of each program is made once and reused by all its parameters.
  static std::map<std::string, JobRun> bases;
  if (!bases.count(program)) bases[program] = RunJob(job, job.cmd);
  const JobRun& base = bases[program];
  // Without a clean base run, nothing else here can be compared.
  ASSERT_EQ(base.result.status, 0) << base.result.out;
  const JobRun run = RunJob(job, WithSetting(job.cmd, keyword, value));

  // The exact refusal text; the separate check on the prefix holds the file and line part, whose
  // number is not matched.
  const std::string warning = std::string("the value \"") + value + "\" of " + keyword +
                              " cannot be read (it must lie from -1e+15 to 1e+15); it is ignored.\n";
  EXPECT_NE(run.result.out.find("WARNING: job.cmd line "), std::string::npos) << run.result.out;
  EXPECT_NE(run.result.out.find(warning), std::string::npos) << run.result.out;
  EXPECT_EQ(run.result.status, base.result.status);
  // Apart from the warning lines, standard output must equal the base run's output exactly.
  EXPECT_EQ(WithoutLinesHolding(run.result.out, "WARNING: job.cmd line "), base.result.out);
  // Equal counts together with at() on each name mean the modified run has exactly the base run's
  // file names.
  ASSERT_EQ(run.files.size(), base.files.size());
  for (const auto& [name, bytes] : run.files) {
    // Files whose names hold .LOG or .log may repeat the warning and are compared without those
    // lines; all other files must match byte for byte.
    const bool log = name.find(".LOG") != std::string::npos || name.find(".log") != std::string::npos;
    const std::string text(bytes.begin(), bytes.end());
    if (log) {
      EXPECT_EQ(WithoutLinesHolding(text, "WARNING: job.cmd line "),
                std::string(base.files.at(name).begin(), base.files.at(name).end()))
          << name;
    } else {
      EXPECT_TRUE(bytes == base.files.at(name)) << name << " differs from the run without " << keyword;
    }
    // Any file whose name holds .INF is also searched for the texts "inf\r", "nan" and "e+300".
    if (name.find(".INF") != std::string::npos) {
      EXPECT_EQ(text.find("inf\r"), std::string::npos) << text;
      EXPECT_EQ(text.find("nan"), std::string::npos) << text;
      EXPECT_EQ(text.find("e+300"), std::string::npos) << text;
    }
  }
}

// Each value is combined with each keyword of a program.
const char* const kRefused[] = {"1e300", "-1e300", "nan", "inf"};

std::string RunName(const testing::TestParamInfo<RealRun>& i) {
  const std::string value = std::get<2>(i.param);
  // Any value other than the first three is named Inf; for example, amp_scale with nan gives
  // "amp_scale_NaN".
  const char* word = value == "1e300" ? "Huge" : value == "-1e300" ? "HugeNegative" : value == "nan" ? "NaN" : "Inf";
  return std::string(std::get<1>(i.param)) + "_" + word;
}

// Four keywords times four values give 16 cases.
INSTANTIATE_TEST_SUITE_P(
    Wavework, CmdRealValuesTest,
    testing::Combine(testing::Values("wavework"),
                     testing::Values("low_freq_cutoff", "high_freq_cutoff", "amp_adjust", "amp_scale"),
                     testing::ValuesIn(kRefused)),
    RunName);
// Three keywords times four values give 12 cases.
INSTANTIATE_TEST_SUITE_P(Midgather, CmdRealValuesTest,
                         testing::Combine(testing::Values("midgather"),
                                          testing::Values("pos_start", "pos_step", "mute"),
                                          testing::ValuesIn(kRefused)),
                         RunName);

}  // namespace
