// Runs of the suite's programs started side by side, and the test seam that
// holds a run between two steps of its commit (GPR_OUTPUT_HOLD), so that
// what two runs at once do is tried in a chosen order instead of by luck.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A program run in the background, its standard output and error written to
// a file (standard input is /dev/null, or a file of keys).
struct BackgroundRun {
  pid_t pid = -1;
  int status = -1;  // exit status or 128 + signal, once ended
  std::string log;  // where its screen output goes

  BackgroundRun() = default;
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;
  ~BackgroundRun();  // kills a run still going

  // Starts `exe` with `args` in folder `cwd`, with the test's environment
  // changed by `env` ("NAME=value"; GPR_HEADLESS=1 always).  False when it
  // could not be started.
  bool Start(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd,
             const std::vector<std::string>& env, const std::string& log_path,
             const std::string& input_path = "/dev/null");
  // True once the run has ended (its status is then known).
  bool Ended();
  // Waits for the end; kills the run and returns false after `timeout_seconds`.
  bool Wait(double timeout_seconds = 60);
  // What it wrote on its screen.
  std::string Output() const;
};

// A FIFO on which a run started with Env(step) stands still each time its
// commit reaches `step`, until the test has opened and closed the FIFO.
struct HoldPoint {
  std::string fifo;
  int writer = -1;

  explicit HoldPoint(const std::string& path);  // makes the FIFO
  HoldPoint(const HoldPoint&) = delete;
  HoldPoint& operator=(const HoldPoint&) = delete;
  ~HoldPoint();

  // The environment entry that holds a run at `step` ("waiting", "locked",
  // "keeping", "renamed": see HoldAt in lib/platform/output_file.cpp).
  std::string Env(const char* step) const;
  // Waits until `run` stands at the step (true) or has ended (false);
  // false after `timeout_seconds` too.
  bool Reached(BackgroundRun& run, double timeout_seconds = 60);
  // Lets the run that stands at the step go on.
  void Release();
  // Lets `run` go on from every hold until it ends; false on timeout.
  bool ReleaseUntilEnd(BackgroundRun& run, double timeout_seconds = 60);
};
