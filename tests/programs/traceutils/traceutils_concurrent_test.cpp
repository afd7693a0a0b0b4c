// Two runs of FLIPLINE in one folder, one of them writing an output named
// like a temporary of the other's: neither run ever removes, takes or
// replaces the other's finished file, whether the first is stopped by a
// signal or a file-size limit while the second finishes, or both write at
// the same time.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_process.h"
#include "fixtures.h"
#include "output_safety.h"
#include "testsupport.h"

extern char** environ;

namespace {

std::string Flipline() { return ProgramBinDir() + "/flipline"; }

// The date the outputs' headers carry, the same for every run.
const char kFixedTime[] = "GPR_FIXED_TIME=2024-03-05 07:08:09";

// A DZT of `traces` scans whose first scan's samples carry `seed`, so that
// two inputs never give the same output.
void WriteInput(const std::string& path, int traces, int samples, int seed) {
  DztFixture d;
  d.samples = samples;
  d.traces = traces;
  d.antname = "3101D";
  std::vector<uint8_t> bytes = MakeDztFile(d);
  for (size_t i = 1024 + 8; i < 1024 + 64 && i < bytes.size(); ++i) bytes[i] = uint8_t(seed + int(i));
  WriteFileBytes(path, bytes);
}

// The scans of a DZT file written by FLIPLINE (its header names the input
// and the time, which differ from run to run); empty when there is no file.
std::vector<uint8_t> Scans(const std::string& path) {
  std::vector<uint8_t> bytes = PathExists(path) ? ReadFileBytes(path) : std::vector<uint8_t>{};
  return bytes.size() > 1024 ? std::vector<uint8_t>(bytes.begin() + 1024, bytes.end()) : std::vector<uint8_t>{};
}

// The scans FLIPLINE writes for `input`, made once in a folder of its own.
std::vector<uint8_t> FlippedAlone(const std::string& input) {
  TempDir alone;
  RunResult r = RunProgram("flipline", {input, "ALONE.DZT"}, alone.path, "", {kFixedTime});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  return Scans(alone.File("ALONE.DZT"));
}

// ------------------------------------------------ a stopped run and a finished one
// The name of the hidden file a run writing `output` in `dir` works in (any
// file named "." `output` "." and more), or "" while there is none.
std::string HiddenFileOf(const std::string& dir, const std::string& output) {
  const std::string start = "." + output + ".";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, start.size(), start) == 0) return name;
  }
  return "";
}

// Run A (`flipline BIG.DZT X.DZT`) is held still while its temporary
// exists; run B writes the file named exactly as that temporary and ends;
// then A is ended by a signal or runs on into a file-size limit.  B's
// finished file must stay as B wrote it, and A leaves nothing of its own.
struct StoppedRunCase {
  const char* name;
  int sig;             // sent to A once B has finished (0: none)
  int64_t limit;       // A's file-size limit in bytes (-1: none)
  int status;          // A's exit status
};
void PrintTo(const StoppedRunCase& c, std::ostream* os) { *os << c.name; }

class RunStoppedWhileAnotherFinishes : public testing::TestWithParam<StoppedRunCase> {};

TEST_P(RunStoppedWhileAnotherFinishes, LeavesTheOthersFileInPlace) {
  const StoppedRunCase& c = GetParam();
  TempDir dir;
  WriteInput(dir.File("BIG.DZT"), 20000, 512, 1);  // some 20 MB: A is still writing when stopped
  WriteInput(dir.File("SMALL.DZT"), 30, 512, 2);
  const std::vector<uint8_t> b_data = FlippedAlone(dir.File("SMALL.DZT"));
  ASSERT_FALSE(b_data.empty());

  std::string b_name;
  RunResult b;
  ChildResult a;
  // A run that ends before its temporary was seen (a very fast machine, or
  // one busy elsewhere) is tried again.
  for (int attempt = 0; attempt < 3 && b_name.empty(); ++attempt) {
    ChildControl control;
    control.file_size_limit = c.limit;
    control.while_running = [&](pid_t pid) {
      if (!b_name.empty()) return;
      const std::string temp = HiddenFileOf(dir.path, "X.DZT");
      if (temp.empty()) return;
      kill(pid, SIGSTOP);
      b_name = temp;
      b = RunProgram("flipline", {"SMALL.DZT", b_name}, dir.path, "", {kFixedTime});
      if (c.sig != 0) kill(pid, c.sig);
      kill(pid, SIGCONT);
    };
    a = RunChild(Flipline(), {"BIG.DZT", "X.DZT"}, InputKind::kDevNull, "", {kFixedTime}, 120, dir.path, control);
    if (b_name.empty()) unlink(dir.File("X.DZT").c_str());
  }
  ASSERT_FALSE(b_name.empty()) << "A's temporary was never seen: " << a.out;
  ASSERT_FALSE(a.timed_out);
  EXPECT_EQ(b.status, 0) << b.out << b.err;
  EXPECT_EQ(a.status, c.status) << a.out << a.err;
  ASSERT_TRUE(PathExists(dir.File(b_name))) << "B's finished output " << b_name << " was removed";
  EXPECT_TRUE(Scans(dir.File(b_name)) == b_data) << "B's output " << b_name << " does not hold B's data";
  EXPECT_FALSE(PathExists(dir.File("X.DZT")));
  EXPECT_EQ(ReadFolderFiles(dir.path).size(), 3u);  // the inputs and B's output
}

INSTANTIATE_TEST_SUITE_P(Endings, RunStoppedWhileAnotherFinishes,
                         testing::Values(StoppedRunCase{"Terminated", SIGTERM, -1, 3},
                                         StoppedRunCase{"Interrupted", SIGINT, -1, 3},
                                         StoppedRunCase{"HungUp", SIGHUP, -1, 3},
                                         StoppedRunCase{"FileSizeLimit", 0, 8 << 20, 7}),
                         [](const testing::TestParamInfo<StoppedRunCase>& i) { return std::string(i.param.name); });

// ------------------------------------------------ two runs at the same time
// Starts flipline with `args` in `dir`, its screen output thrown away.
pid_t StartFlipline(const std::string& dir, const std::vector<std::string>& args) {
  const std::string exe = Flipline();
  std::vector<std::string> words{exe};
  for (const std::string& a : args) words.push_back(dir + "/" + a);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "GPR_FIXED_TIME=", 15) != 0) envp.push_back(*e);
  std::string fixed = kFixedTime;
  envp.push_back(fixed.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int WaitStatus(pid_t pid) {
  int st = 0;
  if (pid < 0 || waitpid(pid, &st, 0) != pid) return -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

// Run A writes `a_output`; run B, at the same moment, writes `b_output`, a
// name of the form A's temporary would have if it were made by a fixed
// rule.  Every round both must end with status 0, each output holding its
// own run's data.
struct SimultaneousCase {
  const char* name;
  std::string a_output;
  std::string b_output;
};
void PrintTo(const SimultaneousCase& c, std::ostream* os) { *os << c.name; }

class RunsAtTheSameTime : public testing::TestWithParam<SimultaneousCase> {};

TEST_P(RunsAtTheSameTime, NeverSwapOrLoseTheirOutputs) {
  const SimultaneousCase& c = GetParam();
  TempDir dir;
  WriteInput(dir.File("A.DZT"), 300, 256, 1);
  WriteInput(dir.File("B.DZT"), 301, 256, 2);
  const std::vector<uint8_t> a_data = FlippedAlone(dir.File("A.DZT"));
  const std::vector<uint8_t> b_data = FlippedAlone(dir.File("B.DZT"));
  ASSERT_FALSE(a_data.empty());
  ASSERT_FALSE(b_data.empty());
  constexpr int kRounds = 100;
  int bad_rounds = 0;
  std::string first_bad;
  for (int round = 0; round < kRounds; ++round) {
    unlink(dir.File(c.a_output).c_str());
    unlink(dir.File(c.b_output).c_str());
    const pid_t a = StartFlipline(dir.path, {"A.DZT", c.a_output});
    const pid_t b = StartFlipline(dir.path, {"B.DZT", c.b_output});
    const int a_status = WaitStatus(a), b_status = WaitStatus(b);
    std::string wrong;
    if (a_status != 0 || b_status != 0)
      wrong = "statuses " + std::to_string(a_status) + " and " + std::to_string(b_status);
    else if (Scans(dir.File(c.a_output)) != a_data)
      wrong = PathExists(dir.File(c.a_output)) ? "A's output holds other data" : "A's output is missing";
    else if (Scans(dir.File(c.b_output)) != b_data)
      wrong = PathExists(dir.File(c.b_output)) ? "B's output holds other data" : "B's output is missing";
    else if (ReadFolderFiles(dir.path).size() != 4u)
      wrong = "files left beside the outputs";
    if (!wrong.empty() && bad_rounds++ == 0) first_bad = "round " + std::to_string(round) + ": " + wrong;
  }
  EXPECT_EQ(bad_rounds, 0) << "of " << kRounds << " rounds; first " << first_bad;
}

INSTANTIATE_TEST_SUITE_P(
    Names, RunsAtTheSameTime,
    testing::Values(SimultaneousCase{"OutputNamedLikeAHiddenTemporary", "X.DZT", ".X.DZT.part~"},
                    // A 255-byte name, and the name its temporary would be
                    // if cut short to make room for the marks.
                    SimultaneousCase{"LongNamesWhoseCutTemporariesMeet", std::string(251, 'N') + ".DZT",
                                     "." + std::string(248, 'N') + ".part~"}),
    [](const testing::TestParamInfo<SimultaneousCase>& i) { return std::string(i.param.name); });

}  // namespace
