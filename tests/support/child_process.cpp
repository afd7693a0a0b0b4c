#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include "platform.h"

namespace {

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void ApplyEnv(const EnvChanges& env) {
  // A developer's desktop never makes a test wait on a window: children
  // run headless unless the test's own changes say otherwise.
  setenv("GPR_HEADLESS", "1", 1);
  for (const auto& e : env) {
    size_t eq = e.find('=');
    if (eq == std::string::npos)
      unsetenv(e.c_str());
    else
      setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }
}

[[noreturn]] void Exec(const std::string& exe, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(exe.c_str(), argv.data());
  _exit(127);
}

int DecodeStatus(int st) { return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st); }

// Appends what `fd` has now; false at its end.
bool ReadSome(int fd, std::string& to) {
  char buf[4096];
  ssize_t n = read(fd, buf, sizeof buf);
  if (n > 0) {
    to.append(buf, size_t(n));
    return true;
  }
  return n < 0 && (errno == EINTR || errno == EAGAIN);
}

}  // namespace

ChildResult RunChild(const std::string& exe, const std::vector<std::string>& args, InputKind kind,
                     const std::string& input, const EnvChanges& env, double timeout_seconds,
                     const std::string& cwd, const ChildControl& control) {
  ChildResult r;
  int in_pipe[2] = {-1, -1}, out_pipe[2], err_pipe[2];
  // The pipes close on exec, so that a child started from another thread
  // of the test at the same time holds no end of this child's pipes (its
  // output would not end while that other child runs); dup2 gives the
  // child's own standard descriptors without the flag.
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) return r;
  bool piped = kind == InputKind::kPipe || kind == InputKind::kPipeHeldOpen;
  if (piped && pipe2(in_pipe, O_CLOEXEC) != 0) return r;
  // A reader that goes away at a chosen text must see that text before the
  // child gets much further: the child shares the test's processor at the
  // lowest priority, so the test runs as soon as the text arrives.
  const bool stops_reading = !control.stop_reading_after.empty();
  cpu_set_t test_cpus;
  CPU_ZERO(&test_cpus);
  const bool pinned = stops_reading && sched_getaffinity(0, sizeof test_cpus, &test_cpus) == 0;
  if (pinned) {
    cpu_set_t one;
    CPU_ZERO(&one);
    const int cpu = sched_getcpu();
    CPU_SET(cpu >= 0 ? cpu : 0, &one);
    sched_setaffinity(0, sizeof one, &one);
  }
  // The signals a watcher's child starts with at their default actions
  // (looked up before the fork: the child calls only what is safe there).
  const std::span<const int> ending = EndingSignals();
  pid_t pid = fork();
  if (pid == 0) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    for (const std::string& step : control.cwd_below)
      if (chdir(step.c_str()) != 0) _exit(127);
    if (control.run_as_uid >= 0 &&
        (setgroups(0, nullptr) != 0 || setgid(gid_t(control.run_as_uid)) != 0 || setuid(uid_t(control.run_as_uid)) != 0))
      _exit(127);
    if (piped) {
      dup2(in_pipe[0], STDIN_FILENO);
      close(in_pipe[0]);
      close(in_pipe[1]);
    } else if (kind == InputKind::kDevNull) {
      int fd = open("/dev/null", O_RDONLY);
      dup2(fd, STDIN_FILENO);
      close(fd);
    } else {
      close(STDIN_FILENO);
    }
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
    ApplyEnv(env);
    if (control.file_size_limit >= 0) {
      signal(SIGXFSZ, control.size_signal_ignored ? SIG_IGN : SIG_DFL);
      rlimit lim{rlim_t(control.file_size_limit), rlim_t(control.file_size_limit)};
      if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(127);
    }
    if (control.memory_limit_mb > 0) {
#if defined(__SANITIZE_ADDRESS__)
      const char* had = getenv("ASAN_OPTIONS");
      const std::string opts = std::string(had ? had : "") + (had && *had ? ":" : "") +
                               "allocator_may_return_null=1:max_allocation_size_mb=" +
                               std::to_string(control.memory_limit_mb);
      setenv("ASAN_OPTIONS", opts.c_str(), 1);
#else
      const rlim_t bytes = rlim_t(control.memory_limit_mb) * 1024 * 1024;
      rlimit lim{bytes, bytes};
      if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(127);
#endif
    }
    if (control.while_running)
      for (int sig : ending) signal(sig, SIG_DFL);
    if (stops_reading) {
      signal(SIGPIPE, SIG_DFL);
      if (setpriority(PRIO_PROCESS, 0, 19) != 0) _exit(127);
    }
    Exec(exe, args);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (piped) {
    close(in_pipe[0]);
    // Small inputs fit in the pipe buffer, so this never waits on the child.
    signal(SIGPIPE, SIG_IGN);
    ssize_t ignored = write(in_pipe[1], input.data(), input.size());
    (void)ignored;
    if (kind == InputKind::kPipe) {
      close(in_pipe[1]);
      in_pipe[1] = -1;
    }
  }
  double deadline = Now() + timeout_seconds;
  bool out_open = true, err_open = true;
  while (out_open || err_open) {
    double left = deadline - Now();
    if (left <= 0) {
      r.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    if (control.while_running) control.while_running(pid);
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int n = poll(fds, 2, control.while_running ? 1 : int(left * 1000) + 1);
    if (n < 0 && errno != EINTR) break;
    if (out_open && (fds[0].revents & (POLLIN | POLLHUP))) out_open = ReadSome(out_pipe[0], r.out);
    if (out_open && stops_reading &&
        r.out.find(control.stop_reading_after) != std::string::npos) {
      // Held still while its reader goes, so that it cannot finish first.
      kill(pid, SIGSTOP);
      close(out_pipe[0]);
      out_pipe[0] = -1;
      out_open = false;
      kill(pid, SIGCONT);
    }
    if (err_open && (fds[1].revents & (POLLIN | POLLHUP))) err_open = ReadSome(err_pipe[0], r.err);
  }
  int st = 0;
  rusage usage{};
  wait4(pid, &st, 0, &usage);
  if (pinned) sched_setaffinity(0, sizeof test_cpus, &test_cpus);
  r.status = DecodeStatus(st);
  r.peak_rss_kb = int64_t(usage.ru_maxrss);
  if (out_pipe[0] >= 0) close(out_pipe[0]);
  close(err_pipe[0]);
  if (in_pipe[1] >= 0) close(in_pipe[1]);
  return r;
}

TerminalChild::~TerminalChild() {
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (master >= 0) close(master);
  if (slave >= 0) close(slave);
}

bool TerminalChild::Available() {
  int m = -1, sl = -1;
  if (openpty(&m, &sl, nullptr, nullptr, nullptr) != 0) return false;
  close(m);
  close(sl);
  return true;
}

bool TerminalChild::Start(const std::string& exe, const std::vector<std::string>& args,
                          const EnvChanges& env, const std::string& typed_ahead) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return false;
  Type(typed_ahead);
  pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(master);
    // New session with the terminal as its controlling terminal, on 0, 1, 2.
    if (login_tty(dup(slave)) != 0) _exit(126);
    close(slave);
    ApplyEnv(env);
    Exec(exe, args);
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  return true;
}

void TerminalChild::Drain() {
  char buf[4096];
  for (;;) {
    ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) {
      output.append(buf, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;  // nothing more for now, or the terminal is gone
  }
}

bool TerminalChild::WaitForKeyMode(double timeout_seconds) {
  double deadline = Now() + timeout_seconds;
  while (Now() < deadline) {
    Drain();
    termios t{};
    if (tcgetattr(slave, &t) == 0 && !(t.c_lflag & ICANON)) return true;
    usleep(2000);
  }
  return false;
}

void TerminalChild::Type(const std::string& bytes) {
  ssize_t ignored = write(master, bytes.data(), bytes.size());
  (void)ignored;
}

bool TerminalChild::WaitExit(int& status, double timeout_seconds) {
  double deadline = Now() + timeout_seconds;
  for (;;) {
    Drain();
    int st = 0;
    pid_t w = waitpid(pid, &st, WNOHANG);
    if (w == pid) {
      pid = -1;
      Drain();
      status = DecodeStatus(st);
      return true;
    }
    if (Now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
      pid = -1;
      status = DecodeStatus(st);
      return false;
    }
    usleep(2000);
  }
}

bool TerminalChild::TerminalIsCooked() const {
  termios t{};
  return tcgetattr(slave, &t) == 0 && (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
}

std::string TerminalChild::Text() const {
  std::string s;
  for (size_t i = 0; i < output.size(); ++i)
    if (!(output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n')) s.push_back(output[i]);
  return s;
}
