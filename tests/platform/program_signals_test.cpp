// Signals that end a program: a Ctrl-C or SIGTERM that comes while a
// program is still being loaded (its libraries' initialisers running,
// before its main) ends it with status 3 like one that comes later, not by
// the signal; and every signal whose default action would end a program
// (the user's, the timers', a CPU-time limit's) ends each program with its
// own stopped status, leaving no temporary of an output behind.  And how
// every writer puts its outputs in place: each file synced to the disk
// before its rename and its folder after, and a folder that cannot be
// locked said so.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_process.h"
#include "example_commands.h"
#include "output_safety.h"
#include "platform.h"
#include "testsupport.h"

namespace {

// The environment that loads the signal hooks ahead of a program, with
// their `settings` ("GPR_SIGNAL_AT_LOAD=2", ...).
// The environment with `option` added to the address sanitizer's options
// (in the sanitizer build; unchanged in the others).
EnvChanges WithSanitizerOption([[maybe_unused]] const char* option, EnvChanges settings) {
#if defined(__SANITIZE_ADDRESS__)
  const char* had = std::getenv("ASAN_OPTIONS");
  settings.push_back(std::string("ASAN_OPTIONS=") + (had != nullptr && *had ? std::string(had) + ":" : std::string()) +
                     option);
#endif
  return settings;
}

// The environment that loads `library` ahead of a program, with its
// `settings`.
EnvChanges Preloading(const char* library, EnvChanges settings) {
  settings.push_back(std::string("LD_PRELOAD=") + library);
  // The sanitizer runtime would refuse a library loaded ahead of it.
  return WithSanitizerOption("verify_asan_link_order=0", settings);
}

EnvChanges WithSignalHooks(EnvChanges settings) { return Preloading(GPR_SIGNAL_HOOKS_LIB, settings); }

// A watcher that does nothing, so that the child starts with the signals
// at their default actions, as from a shell.
ChildControl FromAShell() {
  ChildControl control;
  control.while_running = [](pid_t) {};
  return control;
}

std::string EndedBy(const ChildResult& r) {
  return r.status > 128 ? "ended by signal " + std::to_string(r.status - 128) : r.out + r.err;
}

// ------------------------------------------------ the signals caught
// Whether signal `sig` at its default action ends a process: a child raises
// it (no core file is written) and is seen ended by it, or not.
bool EndsAProcessByDefault(int sig) {
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    signal(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    sigprocmask(SIG_UNBLOCK, &one, nullptr);
    raise(sig);
    _exit(0);
  }
  int st = 0;
  waitpid(pid, &st, WUNTRACED);
  if (WIFSTOPPED(st)) {  // a stop signal: stopped, not ended
    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
    return false;
  }
  return WIFSIGNALED(st) && WTERMSIG(st) == sig;
}

// The signals of a fault in the program itself, left to the system; SIGKILL
// and SIGSTOP cannot be caught; SIGXFSZ is ignored instead.
bool LeftAlone(int sig) {
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS, SIGKILL, SIGXFSZ})
    if (s == sig) return true;
  return false;
}

// Checked on the system the tests run on: EndingSignals holds exactly the
// signals whose default action ends a process, but for those left alone.
TEST(EndingSignals, AreEverySignalThatEndsAProcessButTheFaults) {
  const std::span<const int> caught = EndingSignals();
  for (int sig = 1; sig <= SIGRTMAX; ++sig) {
    if (sig > SIGSYS && sig < SIGRTMIN) continue;  // the C library's own
    const bool listed = std::find(caught.begin(), caught.end(), sig) != caught.end();
    const bool ends = EndsAProcessByDefault(sig);
    EXPECT_EQ(listed, ends && !LeftAlone(sig)) << "signal " << sig << " (" << strsignal(sig) << ")";
  }
}

// ------------------------------------------------ a signal while loading
struct StartCase {
  const char* name;
  const char* program;
  int sig;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class SignalWhileLoading : public testing::TestWithParam<StartCase> {};

TEST_P(SignalWhileLoading, EndsTheProgramWithStatus3) {
  TempDir dir;
  const ChildResult r =
      RunChild(ProgramBinDir() + "/" + GetParam().program, {"job.cmd"}, InputKind::kDevNull, "",
               WithSignalHooks({"GPR_SIGNAL_AT_LOAD=" + std::to_string(GetParam().sig)}), 60, dir.path, FromAShell());
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 3) << EndedBy(r);
  EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Programs, SignalWhileLoading,
                         testing::Values(StartCase{"WaveworkTerminated", "wavework", SIGTERM},
                                         StartCase{"WaveworkInterrupted", "wavework", SIGINT},
                                         StartCase{"RadscopeTerminated", "radscope", SIGTERM},
                                         StartCase{"RadscopeInterrupted", "radscope", SIGINT}),
                         [](const testing::TestParamInfo<StartCase>& i) { return std::string(i.param.name); });

// ------------------------------------------------ a signal while working
// A run of a program over the survey of WriteSurvey, and the step at which
// the signal comes: once the program opened a file whose name ends in
// `opened` (".part~": as soon as the temporary of its first output exists;
// the input's name, for a program that writes nothing).
struct StopRun {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  std::string job;     // job.cmd, for a program that reads one
  const char* opened;
  int stopped;         // the status the program lists for a run stopped by a signal
};
struct StopSignal {
  const char* name;
  int sig;
};
struct StopCase {
  StopRun run;
  StopSignal signal;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.run.name << c.signal.name; }

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

const char kTemporary[] = ".part~";

std::vector<StopRun> StopRuns() {
  const std::vector<std::string> cmd = {"job.cmd"};
  return {
      {"Wavework", "wavework", cmd,
       ExampleCommands("WAVEWORK.CMD", {{"num_input_files", "1"}, {"input_filelist[]", "LINE.DZT"},
                                        {"output_filelist[]", "OUT.DZT"}}),
       kTemporary, 3},
      {"Formswap", "formswap", cmd,
       ExampleCommands("FORMSWAP.CMD", {{"num_input_files", "1"}, {"input_filelist[]", "LINE.DZT"},
                                        {"output_filelist[]", "OUT.SGY"}}),
       kTemporary, 3},
      {"Speedfit", "speedfit", cmd,
       ExampleCommands("SPEEDFIT.CMD", {{"dzt_infilename", Quoted("CMP.DZT")}, {"dzt_outfilename", Quoted("OUT.DZT")}}),
       kTemporary, 3},
      {"Midgather", "midgather", cmd,
       ExampleCommands("MIDGATHER.CMD", {{"num_input_files", "3"}, {"input_filelist[]", "LINE.DZT B.DZT C.DZT"},
                                         {"dzt_outfilename", Quoted("OUT.DZT")}}),
       kTemporary, 3},
      {"Radscope", "radscope", cmd,
       ExampleCommands("RADSCOPE.CMD", {{"data_infilename", Quoted("LINE.DZT")}, {"eps_outfilename", Quoted("OUT.EPS")},
                                        {"pcx_outfilename", Quoted("")}, {"next_cmd_filename", Quoted("")}}),
       kTemporary, 3},
      {"Tracewarp", "tracewarp", cmd,
       ExampleCommands("TRACEWARP.CMD", {{"dat_infilename", Quoted("LINE.DT1")}, {"dat_outfilename", Quoted("OUT.DT1")},
                                         {"spatial_stop", "2.3"}}),
       kTemporary, 3},
      {"Gridfill", "gridfill", cmd,
       ExampleCommands("GRIDFILL.CMD", {{"xyz_infilename", Quoted("STATIONS.XYZ")},
                                        {"xyz_outfilename", Quoted("OUT.XYZ")},
                                        {"out_stop", "7.5"},
                                        {"out_step", "0.75"}}),
       kTemporary, 3},
      {"Depthcut", "depthcut", cmd,
       "batch = 1\nnum_input_files = 1\ninput_filelist[] = LINE.DZT\ntxt_outfilename = \"slice\"\n"
       "x_first = 0\nx_last = 2\nx_columns = 4\ny_first = -0.5\ny_last = 0.5\ny_rows = 2\n"
       "z_first = 0\nz_last = 30\nz_layers = 2\n",
       kTemporary, 3},
      {"Tracemix", "tracemix", {"LINE.DZT", "B.DZT", "OUT.DZT"}, "", kTemporary, 10},
      {"Tracepack", "tracepack", {"LINE.DZT", "OUT.DZT", "-1", "-1", "2"}, "", kTemporary, 7},
      {"Flipline", "flipline", {"LINE.DZT", "OUT.DZT"}, "", kTemporary, 3},
      {"Thinout", "thinout", {"LINE.DZT", "OUT.DZT", "-1", "-1", "2"}, "", kTemporary, 7},
      {"Pathgen", "pathgen", {"OUT.XYZ", "5", "0", "1", "0", "0", "0"}, "", kTemporary, 3},
      {"Tickgen", "tickgen", {"0", "1", "5", "OUT.MRK"}, "", kTemporary, 3},
      {"Probefile", "probefile", {"LINE.DZT"}, "", "LINE.DZT", 3},
      {"Headshow", "headshow", {"LINE.DZT"}, "", "LINE.DZT", 7},
      {"Headedit", "headedit", {"LINE.DZT", "5", "64"}, "", "LINE.DZT", 6},
      {"Markfind", "markfind", {"LINE.DZT", "10", "OUT.MRK"}, "", kTemporary, 6},
      {"Scanlook", "scanlook", {"LINE.DZT"}, "", "LINE.DZT", 4},
      {"Surveygen", "surveygen", {"--traces=50", "--samples=64", "OUT.DZT"}, "", kTemporary, 3},
  };
}

// The logs the programs keep; a stopped run may have written to them.
const std::set<std::string> kLogs = {"wavework_s.log", "SPEEDFIT.LOG", "MIDGATHER.LOG", "RADSCOPE.LOG",
                                     "tracewarp.log",  "DEPTHCUT.LOG", "gpdebug.txt"};

// The survey every run works on, made once: a DZT line with tick marks and
// their MRK and XYZ files (B and C are copies of it), the line as DT1 with
// its HD, a common-midpoint gather and surveyed stations.
const FolderFiles& Survey() {
  static const FolderFiles files = [] {
    TempDir dir;
    const std::vector<std::vector<std::string>> made = {
        {"--traces=120", "--samples=128", "--ticks=40", "--mrk=LINE.MRK", "--xyz=LINE.XYZ", "LINE.DZT"},
        {"--format=dt1", "--traces=120", "--samples=128", "--seed=3", "LINE.DT1"},
        {"--cmp", "--traces=48", "--samples=128", "--window=60", "--offset-step=0.05", "--ticks=0", "CMP.DZT"}};
    for (const std::vector<std::string>& args : made) {
      const RunResult r = RunProgram("surveygen", args, dir.path);
      EXPECT_EQ(r.status, 0) << r.out << r.err;
    }
    WriteFileBytes(dir.File("B.DZT"), ReadFileBytes(dir.File("LINE.DZT")));
    WriteFileBytes(dir.File("C.DZT"), ReadFileBytes(dir.File("LINE.DZT")));
    WriteFileText(dir.File("STATIONS.XYZ"), "4\n512034.25 4102877.5 101.3\n512036.75 4102878.0 101.1\n"
                                            "512039.5 4102878.25 100.8\n512042.0 4102879.0 100.9\n");
    return ReadFolderFiles(dir.path);
  }();
  return files;
}

class StoppedBySignal : public testing::TestWithParam<StopCase> {};

TEST_P(StoppedBySignal, LeavesNoTemporaryAndEndsWithTheProgramsStoppedStatus) {
  const StopRun& run = GetParam().run;
  TempDir dir;
  for (const auto& [name, bytes] : Survey()) WriteFileBytes(dir.File(name), bytes);
  if (!run.job.empty()) WriteFileText(dir.File("job.cmd"), run.job);
  const FolderFiles before = ReadFolderFiles(dir.path);
  const ChildResult r = RunChild(ProgramBinDir() + "/" + run.program, run.args, InputKind::kDevNull, "",
                                 WithSignalHooks({"GPR_SIGNAL_ON_OPEN=" + std::to_string(GetParam().signal.sig),
                                                  std::string("GPR_SIGNAL_ON_OPEN_NAME=") + run.opened}),
                                 60, dir.path, FromAShell());
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, run.stopped) << EndedBy(r);
  // Every file as it was: no temporary, no output, no input changed.
  EXPECT_EQ(FolderChanges(before, ReadFolderFiles(dir.path), kLogs), "");
}

std::vector<StopCase> StopCases() {
  // The signals no program caught before, and Ctrl-C where the stopped
  // status is not the 3 it was.
  const StopSignal kSignals[] = {{"User1", SIGUSR1},         {"User2", SIGUSR2},    {"Alarm", SIGALRM},
                                 {"VirtualAlarm", SIGVTALRM}, {"Profiling", SIGPROF}, {"CpuTimeLimit", SIGXCPU}};
  std::vector<StopCase> cases;
  for (const StopRun& run : StopRuns()) {
    for (const StopSignal& s : kSignals) cases.push_back({run, s});
    if (run.stopped != 3) cases.push_back({run, {"Interrupt", SIGINT}});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, StoppedBySignal, testing::ValuesIn(StopCases()),
                         [](const testing::TestParamInfo<StopCase>& i) {
                           return std::string(i.param.run.name) + i.param.signal.name;
                         });

// ------------------------------------------------ how every writer puts its outputs in place
// Every program that writes files, with the sets of several outputs: a DT1
// and its HD, surveygen's line with its MRK and XYZ files; and pkdemo's
// pages.
std::vector<StopRun> WriterRuns() {
  std::vector<StopRun> runs;
  for (const StopRun& run : StopRuns())
    if (std::string(run.opened) == kTemporary) runs.push_back(run);
  runs.push_back({"FliplinePair", "flipline", {"LINE.DT1", "OUT.DT1"}, "", kTemporary, 3});
  runs.push_back({"SurveygenSet", "surveygen",
                  {"--format=dt1", "--traces=120", "--samples=64", "--ticks=40", "--mrk=OUT.MRK", "--xyz=OUT.XYZ", "OUT.DT1"}, "",
                  kTemporary, 3});
  runs.push_back({"Pkdemo", "pkdemo", {"."}, "", kTemporary, 3});
  return runs;
}

std::string RunName(const testing::TestParamInfo<StopRun>& i) { return i.param.name; }
void PrintTo(const StopRun& r, std::ostream* os) { *os << r.name; }

// A folder with the survey and the run's command file.
void PrepareRun(const TempDir& dir, const StopRun& run) {
  for (const auto& [name, bytes] : Survey()) WriteFileBytes(dir.File(name), bytes);
  if (!run.job.empty()) WriteFileText(dir.File("job.cmd"), run.job);
}

std::string StraceProgram() {
  for (const char* path : {"/usr/bin/strace", "/bin/strace", "/usr/local/bin/strace"})
    if (access(path, X_OK) == 0) return path;
  return "";
}

// One call of strace's log (-y: a descriptor followed by the path it
// stands for): its name and the paths it names, in order.
struct TracedCall {
  std::string call;
  std::vector<std::string> paths;
};

std::string Normal(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

std::vector<TracedCall> ReadTrace(const std::string& log) {
  std::vector<TracedCall> calls;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    // "PID name(args) = result", or its first part "PID name(args <unfinished ...>";
    // the process number is padded with blanks to a width of its own.
    const size_t space = line.find(' '), open = line.find('(');
    if (space == std::string::npos || open == std::string::npos || open < space || line.find("resumed>") != line.npos)
      continue;
    const size_t name = line.find_first_not_of(' ', space);
    TracedCall c{line.substr(name, open - name), {}};
    const bool syncs = c.call == "fsync" || c.call == "fdatasync";
    const char first = syncs ? '<' : '"', last = syncs ? '>' : '"';
    for (size_t at = line.find(first, open); at != std::string::npos; at = line.find(first, at + 1)) {
      const size_t end = line.find(last, at + 1);
      if (end == std::string::npos) break;
      c.paths.push_back(Normal(line.substr(at + 1, end - at - 1)));
      at = end;
    }
    calls.push_back(c);
  }
  return calls;
}

class CommitReachesTheDisk : public testing::TestWithParam<StopRun> {};

// Each output's temporary is synced before it is renamed onto its name,
// and the folder it was renamed into is synced after that rename.
TEST_P(CommitReachesTheDisk, FileSyncedBeforeItsRenameFolderAfter) {
  const std::string strace = StraceProgram();
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  const StopRun& run = GetParam();
  TempDir dir, aside;
  PrepareRun(dir, run);
  std::vector<std::string> args = {"-f", "-qq", "-y", "-s", "4096", "-e", "signal=none", "-e",
                                   "trace=fsync,fdatasync,rename,renameat,renameat2", "-o", aside.File("trace"),
                                   ProgramBinDir() + "/" + run.program};
  args.insert(args.end(), run.args.begin(), run.args.end());
  // The leak check cannot run under a tracer.
  const ChildResult r =
      RunChild(strace, args, InputKind::kDevNull, "", WithSanitizerOption("detect_leaks=0", {}), 120, dir.path);
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<TracedCall> calls = ReadTrace(ReadFileText(aside.File("trace")));
  int renames = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    const TracedCall& c = calls[i];
    if (c.call.rfind("rename", 0) != 0 || c.paths.size() < 2 || !c.paths[0].ends_with(".part~")) continue;
    ++renames;
    const std::string& temp = c.paths[0];
    const std::string folder = std::filesystem::path(c.paths[1]).parent_path().string();
    const auto syncs = [](const TracedCall& s, const std::string& path) {
      return (s.call == "fsync" || s.call == "fdatasync") && !s.paths.empty() && s.paths[0] == path;
    };
    EXPECT_TRUE(std::any_of(calls.begin(), calls.begin() + long(i), [&](const TracedCall& s) { return syncs(s, temp); }))
        << temp << " was renamed onto " << c.paths[1] << " without being synced first";
    EXPECT_TRUE(std::any_of(calls.begin() + long(i) + 1, calls.end(), [&](const TracedCall& s) { return syncs(s, folder); }))
        << "the folder " << folder << " was not synced after " << c.paths[1] << " took its name";
  }
  EXPECT_GT(renames, 0) << "no output was put in place by a rename";
}

INSTANTIATE_TEST_SUITE_P(Programs, CommitReachesTheDisk, testing::ValuesIn(WriterRuns()), RunName);

// A file system that keeps no locks (every flock fails, as on some network
// mounts): the run writes its outputs and says once, naming the folder,
// that it writes them there without a lock and what that risks.
struct LocklessCase {
  const char* name;
  int err;
};
struct LocklessRun {
  StopRun run;
  LocklessCase fs;
};
void PrintTo(const LocklessRun& c, std::ostream* os) { *os << c.run.name << c.fs.name; }
class FolderWithoutLocks : public testing::TestWithParam<LocklessRun> {};

TEST_P(FolderWithoutLocks, IsWrittenSayingSoOnce) {
  const StopRun& run = GetParam().run;
  TempDir dir;
  PrepareRun(dir, run);
  const EnvChanges env =
      Preloading(GPR_LOCKLESS_HOOKS_LIB, {"GPR_FLOCK_ERRNO=" + std::to_string(GetParam().fs.err)});
  const ChildResult r = RunChild(ProgramBinDir() + "/" + run.program, run.args, InputKind::kDevNull, "", env, 60,
                                 dir.path);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string line = "The folder " + dir.path + " cannot be locked (" + std::strerror(GetParam().fs.err) +
                           "): its outputs are put in place without a lock, and the outputs of another run written "
                           "there at the same time may be mixed with them.\n";
  size_t count = 0;
  for (size_t at = r.out.find(line); at != std::string::npos; at = r.out.find(line, at + 1)) ++count;
  EXPECT_EQ(count, 1u) << r.out;
}

std::vector<LocklessRun> LocklessRuns() {
  const LocklessCase kinds[] = {{"NoLocks", ENOLCK}, {"NotSupported", EOPNOTSUPP}};
  std::vector<LocklessRun> cases;
  for (const StopRun& run : WriterRuns()) {
    const std::string name = run.name;
    if (name == "FliplinePair" || name == "Midgather" || name == "Tracewarp" || name == "Depthcut" ||
        name == "SurveygenSet")
      for (const LocklessCase& k : kinds) cases.push_back({run, k});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, FolderWithoutLocks, testing::ValuesIn(LocklessRuns()),
                         [](const testing::TestParamInfo<LocklessRun>& i) {
                           return std::string(i.param.run.name) + i.param.fs.name;
                         });

}  // namespace
