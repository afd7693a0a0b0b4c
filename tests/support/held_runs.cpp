/*
 * Starts one of the suite's programs with fork and execv, with its input read from a file and its
 * screen output sent to a log, then polls it without blocking until it ends or a deadline passes.
 * HoldPoint makes a FIFO that a run given Env(step) stops on. Reached finds out whether the run
 * stands there by trying to open the FIFO for writing without waiting. Release closes that end,
 * which lets the run go on. ReleaseUntilEnd repeats this until the run ends.
 */
#include "held_runs.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform.h"
#include "testsupport.h"

namespace {

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// A short pause between two looks at a run (the outcome never depends on it).
void Pause() { usleep(500); }

}  // namespace

BackgroundRun::~BackgroundRun() {
  // Only a run that was started and not yet reaped is killed; the waitpid reaps it so no zombie is
  // left behind.
  if (pid > 0 && status < 0) {
    kill(pid, SIGKILL);
    int st = 0;
    waitpid(pid, &st, 0);
  }
}

bool BackgroundRun::Start(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd,
                          const std::vector<std::string>& env, const std::string& log_path,
                          const std::string& input_path) {
  log = log_path;
  status = -1;
  pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // In the child, _exit(127) runs no atexit handlers of the test process, and it reports any
    // setup failure as exit status 127.
    if (chdir(cwd.c_str()) != 0) _exit(127);
    const int in = open(input_path.c_str(), O_RDONLY);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(127);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    close(in);
    close(out);
    // The `env` entries are applied after this. An entry without '=' unsets its name.
    setenv("GPR_HEADLESS", "1", 1);
    for (const std::string& e : env) {
      const size_t eq = e.find('=');
      if (eq == std::string::npos)
        unsetenv(e.c_str());
      else
        setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    // Signals ignored in the test process would stay ignored across execv, so these are put back
    // to their defaults.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) signal(sig, SIG_DFL);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  return true;
}

bool BackgroundRun::Ended() {
  if (status >= 0) return true;
  if (pid <= 0) return true;
  int st = 0;
  if (waitpid(pid, &st, WNOHANG) != pid) return false;
  // A run killed by SIGKILL (9), for example, gets status 137.
  status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return true;
}

bool BackgroundRun::Wait(double timeout_seconds) {
  const double deadline = Now() + timeout_seconds;
  while (!Ended()) {
    if (Now() > deadline) {
      kill(pid, SIGKILL);
      int st = 0;
      waitpid(pid, &st, 0);
      status = 128 + SIGKILL;
      return false;
    }
    Pause();
  }
  return true;
}

std::string BackgroundRun::Output() const { return PathExists(log) ? ReadFileText(log) : ""; }

HoldPoint::HoldPoint(const std::string& path) : fifo(path) { mkfifo(fifo.c_str(), 0600); }

HoldPoint::~HoldPoint() {
  Release();
  unlink(fifo.c_str());
}

std::string HoldPoint::Env(const char* step) const { return std::string("GPR_OUTPUT_HOLD=") + step + ":" + fifo; }

bool HoldPoint::Reached(BackgroundRun& run, double timeout_seconds) {
  // Closes the writer left open by an earlier hold, which lets that held run go on first.
  Release();
  const double deadline = Now() + timeout_seconds;
  // A run standing at the step has the FIFO open for reading (it waits in
  // that open for a writer), so an open for writing that does not wait
  // succeeds only then.
  while (Now() < deadline) {
    // With O_NONBLOCK, this open fails with ENXIO while no process has the FIFO open for reading.
    // O_CLOEXEC keeps programs started later from inheriting the writer.
    writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) return true;
    if (errno != ENXIO || run.Ended()) return false;
    Pause();
  }
  return false;
}

void HoldPoint::Release() {
  if (writer >= 0) close(writer);
  writer = -1;
}

bool HoldPoint::ReleaseUntilEnd(BackgroundRun& run, double timeout_seconds) {
  const double deadline = Now() + timeout_seconds;
  while (Reached(run, deadline - Now())) Release();
  // Waits at least a second, even when the deadline has passed, so a run that has just ended is
  // still reaped.
  return run.Wait(std::max(1.0, deadline - Now()));
}
