// Runs of one program at once, writing the same outputs: every run that
// ends with 0 put its whole output in place (the last one to do so stands),
// a set of outputs (MIDGATHER's DZT and report, DEPTHCUT's slices, volumes
// and report, surveygen's DT1, HD, MRK and XYZ) is always one run's whole
// set, never a mix, and nothing else is left beside them (no temporary, no
// kept older file).  HEADEDIT runs that change one file's header at once
// each keep their change.  A run stopped while it puts its outputs in place
// leaves every older file as it was.  The order that went wrong is tried
// on purpose, holding a run between two steps of its commit
// (GPR_OUTPUT_HOLD); the loops start the runs together round after round.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dzt_io.h"
#include "fixtures.h"
#include "held_runs.h"
#include "output_safety.h"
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

// A surveyed DT1 line with its HD, MRK and XYZ files; each run's line has
// a length, tick interval and seed of its own, so each of its four files
// differs from the other runs'.
std::vector<std::string> SurveygenArgs(int run) {
  return {"--format=dt1", "--samples=32", "--traces=" + std::to_string(30 + 2 * run),
          "--ticks=" + std::to_string(8 + run), "--seed=" + std::to_string(run + 1), "--mrk=OUT.MRK",
          "--xyz=OUT.XYZ", "OUT.DT1"};
}

const Job kJobs[] = {
    {"Flipline", "flipline", FliplineSetup, [](int run) { return std::vector<std::string>{"IN" + std::to_string(run) + ".DZT", "X.DZT"}; },
     {"X.DZT"}},
    {"Midgather", "midgather", MidgatherSetup, CommandArgs, {"STACK.DZT", "STACK.INF"}},
    {"Depthcut", "depthcut", DepthcutSetup, CommandArgs,
     {"SLICE01.TXT", "SLICE02.TXT", "SLICE03.TXT", "SLICE04.TXT", "SLICE01.PCX", "SLICE02.PCX", "SLICE03.PCX",
      "SLICE04.PCX", "vol.T3D", "vol.SLD", "L0.INF"}},
    {"Surveygen", "surveygen", [](const std::string&) {}, SurveygenArgs, {"OUT.DT1", "OUT.HD", "OUT.MRK", "OUT.XYZ"}},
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
INSTANTIATE_TEST_SUITE_P(Surveygen, RunsAtOnce,
                         testing::Values(LoopCase{kJobs[3], 2, 300}, LoopCase{kJobs[3], 3, 200}), LoopName);

// ------------------------------------------------ a signal while the outputs are put in place
// A run stands at a step of putting its outputs in place (just before an
// older file is kept aside, or just after an output took its name) and is
// sent a signal that ends it: it ends with its stopped status and leaves
// the folder as it was, every older file of its outputs' names in place and
// nothing new, as a stopped run does at any other moment.
struct StopWriter {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  std::vector<std::string> outputs;  // older files of these names are there before
  int stopped;                       // the status the program lists for a run stopped by a signal
};
struct StopStep {
  const char* name;
  const char* step;
  int sig;
};
struct StopInCommitCase {
  StopWriter writer;
  StopStep when;
};
void PrintTo(const StopInCommitCase& c, std::ostream* os) { *os << c.writer.name << c.when.name; }
class StopWhilePuttingInPlace : public testing::TestWithParam<StopInCommitCase> {};

TEST_P(StopWhilePuttingInPlace, LeavesEveryOlderFileAndEndsStopped) {
  const StopWriter& w = GetParam().writer;
  TempDir dir, aside;
  const RunResult made = RunProgram("surveygen", {"--traces=60", "--samples=64", "--ticks=20", "LINE.DZT"}, dir.path);
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  ASSERT_EQ(RunProgram("surveygen", {"--format=dt1", "--traces=40", "--samples=64", "LINE.DT1"}, dir.path).status, 0);
  for (const std::string& name : w.outputs) WriteFileText(dir.File(name), "older " + name + "\r\n");
  const FolderFiles before = ReadFolderFiles(dir.path);
  HoldPoint hold(aside.File("hold"));
  BackgroundRun run;
  ASSERT_TRUE(run.Start(ProgramBinDir() + "/" + w.program, w.args, dir.path,
                        {kFixedTime, hold.Env(GetParam().when.step)}, aside.File("screen")));
  ASSERT_TRUE(hold.Reached(run)) << "the run never stood at " << GetParam().when.step << ": " << run.Output();
  ASSERT_EQ(kill(run.pid, GetParam().when.sig), 0);
  ASSERT_TRUE(hold.ReleaseUntilEnd(run));
  EXPECT_EQ(run.status, w.stopped) << run.Output();
  EXPECT_EQ(FolderChanges(before, ReadFolderFiles(dir.path)), "");
}

std::vector<StopInCommitCase> StopInCommitCases() {
  const StopWriter writers[] = {
      {"Markfind", "markfind", {"LINE.DZT", "10", "OUT.MRK"}, {"OUT.MRK"}, 6},
      {"MarkfindFirstOfItsName", "markfind", {"LINE.DZT", "10", "OUT.MRK"}, {}, 6},
      {"FliplinePair", "flipline", {"LINE.DT1", "OUT.DT1"}, {"OUT.DT1", "OUT.HD"}, 3},
      {"SurveygenSet", "surveygen", SurveygenArgs(0), {"OUT.DT1", "OUT.HD", "OUT.MRK", "OUT.XYZ"}, 3},
  };
  const StopStep steps[] = {
      {"KeepingTerminated", "keeping", SIGTERM}, {"KeepingInterrupted", "keeping", SIGINT},
      {"KeepingHungUp", "keeping", SIGHUP},      {"RenamedTerminated", "renamed", SIGTERM},
      {"RenamedInterrupted", "renamed", SIGINT}, {"RenamedHungUp", "renamed", SIGHUP},
  };
  std::vector<StopInCommitCase> cases;
  for (const StopWriter& w : writers)
    for (const StopStep& s : steps) cases.push_back({w, s});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, StopWhilePuttingInPlace, testing::ValuesIn(StopInCommitCases()),
                         [](const testing::TestParamInfo<StopInCommitCase>& i) {
                           return std::string(i.param.writer.name) + i.param.when.name;
                         });

// ------------------------------------------------ HEADEDIT runs at once on one file
// Run k sets its own field of the one header (5 rh_sps, 6 rh_spm, 7 rh_mpm)
// to a value of its own in each round (each round's values differ from the
// round before's, and scans per second stay within HEADEDIT's 0.1 to 128);
// a run that wrote back a copy of the header it read before another run's
// save would put that run's field back.
constexpr int kEditFields[3] = {5, 6, 7};

float EditValue(int round, int run) { return float(round % 100 + 1) + 0.25f * float(run); }

float FieldOf(const DztHdr& h, int field) { return field == 5 ? h.rh_sps() : field == 6 ? h.rh_spm() : h.rh_mpm(); }

struct EditFolder {
  TempDir dir, aside;
  EditFolder() { WriteSeededDzt(dir.File("LINE.DZT"), 20, 64, 7); }
  bool Start(BackgroundRun& r, int run, int round, std::vector<std::string> env = {}) {
    env.push_back(kFixedTime);
    char value[32];
    std::snprintf(value, sizeof value, "%g", double(EditValue(round, run)));
    return r.Start(ProgramBinDir() + "/headedit", {"LINE.DZT", std::to_string(kEditFields[run]), value}, dir.path,
                   env, aside.File("screen" + std::to_string(run)));
  }
  // The runs whose change the header does not hold, as text ("" when it
  // holds every one's).
  std::string Lost(int runs, int round) const {
    const std::vector<uint8_t> bytes = ReadFileBytes(dir.File("LINE.DZT"));
    DztHdr h;
    if (bytes.size() < DZT_HDR_BYTES) return "the file is cut short";
    std::copy_n(bytes.begin(), DZT_HDR_BYTES, h.bytes.begin());
    std::string lost;
    for (int run = 0; run < runs; ++run)
      if (FieldOf(h, kEditFields[run]) != EditValue(round, run)) lost += "run " + std::to_string(run) + "'s field; ";
    return lost;
  }
  std::string LeftBehind() const {
    std::string left;
    for (const std::string& name : NamesIn(dir.path))
      if (name != "LINE.DZT") left += name + " ";
    return left;
  }
};

// Run 0 stands with its folder's lock taken; run 1, started then, waits for
// it and edits the header run 0 saved: both changes are kept.
TEST(HeldEdit, SecondRunWaitsAndBothChangesStay) {
  EditFolder folder;
  HoldPoint first_hold(folder.aside.File("hold0")), second_hold(folder.aside.File("hold1"));
  BackgroundRun first, second;
  ASSERT_TRUE(folder.Start(first, 0, 0, {first_hold.Env("locked")}));
  ASSERT_TRUE(first_hold.Reached(first)) << "run 0 never stood with the lock taken: " << first.Output();
  ASSERT_TRUE(folder.Start(second, 1, 0, {second_hold.Env("waiting")}));
  const bool waited = second_hold.Reached(second);
  second_hold.Release();
  ASSERT_TRUE(first_hold.ReleaseUntilEnd(first));
  ASSERT_TRUE(second_hold.ReleaseUntilEnd(second));
  EXPECT_TRUE(waited) << "run 1 read the header while run 0 was changing it";
  EXPECT_EQ(first.status, 0) << first.Output();
  EXPECT_EQ(second.status, 0) << second.Output();
  EXPECT_EQ(folder.Lost(2, 0), "");
  EXPECT_EQ(folder.LeftBehind(), "");
}

// A dialogue reads the header while a batch run stands with the lock
// taken; the batch run saves its field, then the dialogue, which waited for
// the lock to save, reads the header again and writes nothing over the
// batch run's change.
TEST(HeldEdit, DialogueDoesNotWriteOverAChangeMadeMeanwhile) {
  EditFolder folder;
  HoldPoint batch_hold(folder.aside.File("hold0")), dialogue_hold(folder.aside.File("hold1"));
  BackgroundRun batch, dialogue;
  ASSERT_TRUE(folder.Start(batch, 0, 0, {batch_hold.Env("locked")}));
  ASSERT_TRUE(batch_hold.Reached(batch)) << batch.Output();
  // The listing's pauses, field 6 set to 44, done, save.
  WriteFileText(folder.aside.File("keys"), "...6\n44\nd\ns");
  ASSERT_TRUE(dialogue.Start(ProgramBinDir() + "/headedit", {"LINE.DZT"}, folder.dir.path,
                             {kFixedTime, dialogue_hold.Env("waiting")}, folder.aside.File("screen1"),
                             folder.aside.File("keys")));
  const bool waited = dialogue_hold.Reached(dialogue);
  dialogue_hold.Release();
  ASSERT_TRUE(batch_hold.ReleaseUntilEnd(batch));
  ASSERT_TRUE(dialogue_hold.ReleaseUntilEnd(dialogue));
  EXPECT_TRUE(waited) << "the dialogue saved without waiting for the lock: " << dialogue.Output();
  EXPECT_EQ(batch.status, 0) << batch.Output();
  EXPECT_EQ(dialogue.status, 5) << dialogue.Output();
  EXPECT_NE(dialogue.Output().find("ERROR: the header of LINE.DZT was changed by another run while it was edited.  "
                                   "Changes not saved to disk."),
            std::string::npos)
      << dialogue.Output();
  EXPECT_EQ(folder.Lost(1, 0), "");
  EXPECT_EQ(folder.LeftBehind(), "");
}

class EditsAtOnce : public testing::TestWithParam<int> {};

TEST_P(EditsAtOnce, LoseNoChange) {
  const int runs = GetParam(), rounds = runs == 2 ? 300 : 200;
  EditFolder folder;
  int bad_rounds = 0;
  std::string first_bad;
  for (int round = 0; round < rounds; ++round) {
    std::vector<std::unique_ptr<BackgroundRun>> started;
    for (int run = 0; run < runs; ++run) {
      started.push_back(std::make_unique<BackgroundRun>());
      ASSERT_TRUE(folder.Start(*started.back(), run, round));
    }
    std::string wrong;
    for (int run = 0; run < runs; ++run) {
      ASSERT_TRUE(started[size_t(run)]->Wait()) << "run " << run << " did not end";
      if (started[size_t(run)]->status != 0)
        wrong += "run " + std::to_string(run) + " ended with " + std::to_string(started[size_t(run)]->status) + "; ";
    }
    wrong += folder.Lost(runs, round);
    const std::string left = folder.LeftBehind();
    if (!left.empty()) wrong += "left behind: " + left;
    if (!wrong.empty() && bad_rounds++ == 0) first_bad = "round " + std::to_string(round) + ": " + wrong;
  }
  EXPECT_EQ(bad_rounds, 0) << "of " << rounds << " rounds; first " << first_bad;
}

INSTANTIATE_TEST_SUITE_P(Headedit, EditsAtOnce, testing::Values(2, 3),
                         [](const testing::TestParamInfo<int>& i) { return i.param == 2 ? "TwoRuns" : "ThreeRuns"; });

}  // namespace
