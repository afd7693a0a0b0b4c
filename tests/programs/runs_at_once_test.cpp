// Runs of one program at once, writing the same outputs: every run that
// ends with 0 put its whole output in place (the last one to do so stands),
// a set of outputs (MIDGATHER's DZT and report, DEPTHCUT's slices, volumes
// and report) is always one run's whole set, never a mix, and nothing else
// is left beside them (no temporary, no kept older file).  The order that
// went wrong is tried on purpose, holding a run between two steps of its
// commit (GPR_OUTPUT_HOLD); the loops start the runs together round after
// round.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "held_runs.h"
#include "testsupport.h"

namespace {

// The date the outputs carry, the same for every run.
const char kFixedTime[] = "GPR_FIXED_TIME=2024-03-05 07:08:09";

// A job that up to three runs do at once: each run's inputs and command
// differ, so each run's outputs are its own bytes; they write the same
// output names.
struct Job {
  const char* name;
  const char* program;
  void (*setup)(const std::string& dir);  // the inputs and command files of all runs
  std::vector<std::string> (*args)(int run);
  std::vector<std::string> outputs;  // the names of the set every run writes
};
void PrintTo(const Job& j, std::ostream* os) { *os << j.name; }

// A DZT line whose first scan carries `seed`, so that no two are alike.
void WriteSeededDzt(const std::string& path, int traces, int samples, int seed) {
  DztFixture d;
  d.samples = samples;
  d.traces = traces;
  d.range_ns = 38.5f;
  d.antname = "400MHz";
  std::vector<uint8_t> bytes = MakeDztFile(d);
  for (size_t i = 1024 + 8; i < 1024 + 64 && i < bytes.size(); ++i) bytes[i] = uint8_t(seed * 37 + int(i));
  WriteFileBytes(path, bytes);
}

void FliplineSetup(const std::string& dir) {
  for (int run = 0; run < 3; ++run) WriteSeededDzt(dir + "/IN" + std::to_string(run) + ".DZT", 40, 128, run + 1);
}

// Three common-offset lines; the runs stack them at velocities of their own.
void MidgatherSetup(const std::string& dir) {
  for (int line = 0; line < 3; ++line) WriteSeededDzt(dir + "/OFF" + std::to_string(line) + ".DZT", 12, 128, line);
  for (int run = 0; run < 3; ++run)
    WriteFileText(dir + "/job" + std::to_string(run) + ".cmd",
                  "batch = \"TRUE\"\nnum_input_files = 3\ninput_filelist[] = OFF0.DZT OFF1.DZT OFF2.DZT\n"
                  "dzt_outfilename = \"STACK.DZT\"\noffset_first = 0.2\noffset_incr = 0.3\npos_step = 0.05\n"
                  "velocity = 0.1" +
                      std::to_string(run) + "\n");
}

// Two positioned profiles along X; the runs cut volumes of their own
// lengths.
void DepthcutSetup(const std::string& dir) {
  for (int p = 0; p < 2; ++p) {
    const std::string stem = dir + "/L" + std::to_string(p);
    WriteSeededDzt(stem + ".DZT", 9, 32, p + 5);
    WriteFileText(stem + ".MRK", "2\n0\n8\n");
    WriteFileText(stem + ".XYZ", "2\n0.000000 " + std::to_string(p) + ".000000 0.000000\n2.000000 " +
                                     std::to_string(p) + ".000000 0.000000\n");
  }
  for (int run = 0; run < 3; ++run)
    WriteFileText(dir + "/job" + std::to_string(run) + ".cmd",
                  "batch = 1\noverwrite_protect = \"FALSE\"\nnum_input_files = 2\ninput_filelist[] = L0.DZT L1.DZT\n"
                  "txt_outfilename = \"slice\"\npcx_outfilename = \"slice\"\n"
                  "t3d_outfilename = \"vol\"\nsld_outfilename = \"vol\"\n"
                  "x_first = 0\nx_last = " +
                      std::string(run == 0 ? "2" : run == 1 ? "1.8" : "1.6") +
                      "\nx_columns = 4\ny_first = -0.5\ny_last = 1.5\ny_rows = 2\n"
                      "z_first = 0\nz_last = 32\nz_layers = 4\n");
}

std::vector<std::string> CommandArgs(int run) { return {"job" + std::to_string(run) + ".cmd"}; }

const Job kJobs[] = {
    {"Flipline", "flipline", FliplineSetup, [](int run) { return std::vector<std::string>{"IN" + std::to_string(run) + ".DZT", "X.DZT"}; },
     {"X.DZT"}},
    {"Midgather", "midgather", MidgatherSetup, CommandArgs, {"STACK.DZT", "STACK.INF"}},
    {"Depthcut", "depthcut", DepthcutSetup, CommandArgs,
     {"SLICE01.TXT", "SLICE02.TXT", "SLICE03.TXT", "SLICE04.TXT", "SLICE01.PCX", "SLICE02.PCX", "SLICE03.PCX",
      "SLICE04.PCX", "vol.T3D", "vol.SLD", "L0.INF"}},
};

// What one run's set of outputs holds, name by name (a missing file: empty).
using OutputSet = std::map<std::string, std::vector<uint8_t>>;

// The names in `dir` (without reading the files: the logs grow run by run).
std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  return names;
}

OutputSet ReadSet(const std::string& dir, const Job& job) {
  OutputSet set;
  for (const std::string& name : job.outputs)
    set[name] = PathExists(dir + "/" + name) ? ReadFileBytes(dir + "/" + name) : std::vector<uint8_t>{};
  return set;
}

// A folder with the job's inputs, and each run's outputs as it writes them
// alone.
struct JobFolder {
  const Job& job;
  TempDir dir, aside;  // the run's folder; the runs' screen output and holds
  std::vector<OutputSet> alone;
  std::string given;  // the folder's files before any run

  explicit JobFolder(const Job& j) : job(j) {
    job.setup(dir.path);
    for (const std::string& name : NamesIn(dir.path)) given += name + " ";
    for (int run = 0; run < 3; ++run) {
      BackgroundRun r;
      EXPECT_TRUE(Start(r, run, {}) && r.Wait()) << job.program;
      EXPECT_EQ(r.status, 0) << r.Output();
      alone.push_back(ReadSet(dir.path, job));
    }
    for (int run = 1; run < 3; ++run) EXPECT_NE(alone[size_t(run)], alone[0]) << "two runs write the same bytes";
  }
  bool Start(BackgroundRun& r, int run, std::vector<std::string> env) {
    env.push_back(kFixedTime);
    return r.Start(ProgramBinDir() + "/" + job.program, job.args(run), dir.path, env,
                   aside.File("screen" + std::to_string(run)));
  }
  // The run whose whole set the folder holds, or -1 when it holds none (a
  // mix, a file missing).
  int WholeSetOf() const {
    const OutputSet now = ReadSet(dir.path, job);
    for (size_t run = 0; run < alone.size(); ++run)
      if (now == alone[run]) return int(run);
    return -1;
  }
  // The names that are neither the job's given files, its outputs nor its
  // log: a temporary or a kept older file left behind.
  std::string LeftBehind() const {
    std::string left;
    for (const std::string& name : NamesIn(dir.path)) {
      const bool known = given.find(name + " ") != std::string::npos ||
                         std::find(job.outputs.begin(), job.outputs.end(), name) != job.outputs.end() ||
                         UpperCopy(name).find(".LOG") != std::string::npos;
      if (!known) left += name + " ";
    }
    return left;
  }
};

class HeldCommit : public testing::TestWithParam<Job> {};

// Run 0 stands just after its first output took its name; run 1 is
// started then and comes to its own commit.  Run 1 waits for run 0's whole
// output to be in place, then puts its own: both end with 0, the folder
// holds run 1's whole set, and nothing else is left.
TEST_P(HeldCommit, SecondRunWaitsAndLeavesItsWholeOutput) {
  JobFolder folder(GetParam());
  HoldPoint first_hold(folder.aside.File("hold0")), second_hold(folder.aside.File("hold1"));
  BackgroundRun first, second;
  ASSERT_TRUE(folder.Start(first, 0, {first_hold.Env("renamed")}));
  ASSERT_TRUE(first_hold.Reached(first)) << "run 0 never stood after a rename: " << first.Output();
  const std::string& first_name = GetParam().outputs[0];
  ASSERT_EQ(ReadFileBytes(folder.dir.File(first_name)), folder.alone[0].at(first_name));
  ASSERT_TRUE(folder.Start(second, 1, {second_hold.Env("waiting")}));
  const bool waited = second_hold.Reached(second);
  second_hold.Release();
  ASSERT_TRUE(first_hold.ReleaseUntilEnd(first));
  ASSERT_TRUE(second_hold.ReleaseUntilEnd(second));
  EXPECT_TRUE(waited) << "run 1 put its output in place while run 0 stood between its steps";
  EXPECT_EQ(first.status, 0) << first.Output();
  EXPECT_EQ(second.status, 0) << second.Output();
  EXPECT_EQ(folder.WholeSetOf(), 1);
  EXPECT_EQ(folder.LeftBehind(), "");
}

INSTANTIATE_TEST_SUITE_P(Programs, HeldCommit, testing::ValuesIn(kJobs),
                         [](const testing::TestParamInfo<Job>& i) { return std::string(i.param.name); });

// Two or three runs started together, round after round, over the outputs
// of the round before.
struct LoopCase {
  Job job;
  int runs;
  int rounds;
};
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.job.name << c.runs; }
class RunsAtOnce : public testing::TestWithParam<LoopCase> {};

TEST_P(RunsAtOnce, LoseNothingAndLeaveNothing) {
  const LoopCase& c = GetParam();
  JobFolder folder(c.job);
  int bad_rounds = 0;
  std::string first_bad;
  for (int round = 0; round < c.rounds; ++round) {
    std::vector<std::unique_ptr<BackgroundRun>> runs;
    for (int run = 0; run < c.runs; ++run) {
      runs.push_back(std::make_unique<BackgroundRun>());
      ASSERT_TRUE(folder.Start(*runs.back(), run, {}));
    }
    std::string wrong;
    for (int run = 0; run < c.runs; ++run) {
      ASSERT_TRUE(runs[size_t(run)]->Wait()) << "run " << run << " did not end";
      if (runs[size_t(run)]->status != 0)
        wrong += "run " + std::to_string(run) + " ended with " + std::to_string(runs[size_t(run)]->status) + "; ";
    }
    const int whole = folder.WholeSetOf();
    if (whole < 0 || whole >= c.runs) wrong += "the outputs are no run's whole set; ";
    const std::string left = folder.LeftBehind();
    if (!left.empty()) wrong += "left behind: " + left;
    if (!wrong.empty() && bad_rounds++ == 0) first_bad = "round " + std::to_string(round) + ": " + wrong;
  }
  EXPECT_EQ(bad_rounds, 0) << "of " << c.rounds << " rounds; first " << first_bad;
}

std::string LoopName(const testing::TestParamInfo<LoopCase>& i) { return i.param.runs == 2 ? "TwoRuns" : "ThreeRuns"; }

// One suite per program, so that the loops of the three programs can run
// side by side.
INSTANTIATE_TEST_SUITE_P(Flipline, RunsAtOnce, testing::Values(LoopCase{kJobs[0], 2, 300}, LoopCase{kJobs[0], 3, 200}),
                         LoopName);
INSTANTIATE_TEST_SUITE_P(Midgather, RunsAtOnce,
                         testing::Values(LoopCase{kJobs[1], 2, 300}, LoopCase{kJobs[1], 3, 200}), LoopName);
INSTANTIATE_TEST_SUITE_P(Depthcut, RunsAtOnce, testing::Values(LoopCase{kJobs[2], 2, 300}, LoopCase{kJobs[2], 3, 200}),
                         LoopName);

}  // namespace
