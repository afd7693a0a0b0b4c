// Running a program of the build as a child process with a chosen kind of
// standard input (pipe, /dev/null, closed) or on a pseudo-terminal, always
// under a time limit so that a program that would hang fails the test
// instead of stopping the test run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// How the child's standard input is given.
enum class InputKind {
  kPipe,          // a pipe: the bytes are written, then the writer closes it
  kPipeHeldOpen,  // a pipe: the bytes are written, the writer stays open
  kDevNull,       // /dev/null
  kClosed,        // descriptor 0 closed
};

// The most memory a run on a hostile file may take, in kilobytes.
constexpr int64_t kHostileRunPeakKb = 200 * 1024;

struct ChildResult {
  int status = -1;         // exit status, or 128 + signal
  bool timed_out = false;  // killed after the time limit
  std::string out;         // standard output
  std::string err;         // standard error
  int64_t peak_rss_kb = 0; // the child's peak resident memory, in kilobytes
};

// Environment changes for a child: "NAME=value" sets NAME; a bare "NAME"
// removes it.  Children run with GPR_HEADLESS=1 (no display window) unless
// the changes remove or set it.
using EnvChanges = std::vector<std::string>;

// More control over a child: a limit on the size of the files it writes
// (SIGXFSZ ignored unless asked, so that a write past it fails as on a full
// disk), and a
// watcher the test calls every millisecond or so while the child runs, with
// the child's process id (to send it a signal when something happened).
// With a watcher the child starts with Ctrl-C, SIGTERM, SIGHUP, SIGPIPE and
// every other signal the programs catch (EndingSignals) at their default
// actions, as from a shell, even when the test run ignores them.
struct ChildControl {
  int64_t file_size_limit = -1;  // bytes; negative: no limit
  // A bound on the memory the child may take, in megabytes (0: none): its
  // address space in a plain build; under the address sanitizer, whose
  // shadow memory needs a far larger address space, the largest single
  // allocation (a larger request fails as it would against the limit).
  int64_t memory_limit_mb = 0;
  // False: SIGXFSZ is left at its default action (the process ends), as a
  // shell's `ulimit -f` leaves it, so the program must ignore it itself.
  bool size_signal_ignored = true;
  std::function<void(pid_t)> while_running;
  // Not empty: a reader of the child's standard output that goes away, as
  // `| head` does, at a moment the test picks.  Once the output shows this
  // text the child is stopped, the reading end of its standard output is
  // closed, and the child goes on: its next write there meets a broken
  // pipe.  The child starts with SIGPIPE at its default action, as from a
  // shell, even when the test run ignores it, and runs at the lowest
  // priority on the test's processor, so that the test sees the text before
  // the child gets much further.
  std::string stop_reading_after;
  // Not negative: the child runs as this user (and group of the same
  // number), without supplementary groups; the test must run as root.
  int run_as_uid = -1;
  // Folders the child enters one after another below `cwd` before it
  // starts the program: a working folder deeper than a path can name.
  std::vector<std::string> cwd_below;
};

// Runs `exe` (a path) with `args`, giving `input` on standard input as
// `kind` says, in folder `cwd` (empty: the test's own).  Standard output
// and error are pipes (never a terminal).
ChildResult RunChild(const std::string& exe, const std::vector<std::string>& args, InputKind kind,
                     const std::string& input = "", const EnvChanges& env = {},
                     double timeout_seconds = 20, const std::string& cwd = "",
                     const ChildControl& control = {});

// A child whose standard input, output and error are a pseudo-terminal of
// which it is the session leader, so that a typed Ctrl-C interrupts it.
// The test keeps the terminal's other end and can look at its settings.
struct TerminalChild {
  pid_t pid = -1;
  int master = -1;
  int slave = -1;      // kept open by the test to read the terminal's settings
  std::string output;  // everything the child wrote, line ends as sent ("\r\n")

  TerminalChild() = default;
  TerminalChild(const TerminalChild&) = delete;
  TerminalChild& operator=(const TerminalChild&) = delete;
  ~TerminalChild();  // kills a child still running

  // True when this machine can make pseudo-terminals at all (a container
  // without /dev/pts cannot); tests that need one skip otherwise.
  static bool Available();
  // Starts the child; false when the terminal or the process cannot be made.
  // `typed_ahead` is typed on the terminal before the child starts.
  bool Start(const std::string& exe, const std::vector<std::string>& args, const EnvChanges& env = {},
             const std::string& typed_ahead = "");
  // Waits until the terminal is in single-key mode (no line editing), which
  // is when the child is waiting for a key.  False on timeout.
  bool WaitForKeyMode(double timeout_seconds = 20);
  // Types bytes on the terminal's keyboard.
  void Type(const std::string& bytes);
  // Waits for the child to end, collecting its output; kills it and returns
  // false on timeout.  `status` is the exit status or 128 + signal.
  bool WaitExit(int& status, double timeout_seconds = 20);
  // True when the terminal has line editing and echo on, as a shell leaves it.
  bool TerminalIsCooked() const;
  // Output with the terminal's "\r\n" turned into "\n".
  std::string Text() const;

 private:
  void Drain();
};
