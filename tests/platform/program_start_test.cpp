// A Ctrl-C or SIGTERM that comes while a program is still being loaded (its
// libraries' initialisers running, before its main) ends the program with
// status 3 like one that comes later, not by the signal.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ostream>
#include <string>

#include "child_process.h"
#include "testsupport.h"

namespace {

struct StartCase {
  const char* name;
  const char* program;
  int sig;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class SignalWhileLoading : public testing::TestWithParam<StartCase> {};

TEST_P(SignalWhileLoading, EndsTheProgramWithStatus3) {
  TempDir dir;
  EnvChanges env{std::string("LD_PRELOAD=") + GPR_SIGNAL_AT_LOAD_LIB,
                 "GPR_SIGNAL_AT_LOAD=" + std::to_string(GetParam().sig)};
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer runtime would refuse a library loaded ahead of it.
  const char* had = std::getenv("ASAN_OPTIONS");
  env.push_back(std::string("ASAN_OPTIONS=") + (had != nullptr && *had ? std::string(had) + ":" : std::string()) +
                "verify_asan_link_order=0");
#endif
  // A watcher starts the child with the signals at their default actions,
  // as from a shell.
  ChildControl control;
  control.while_running = [](pid_t) {};
  const ChildResult r = RunChild(ProgramBinDir() + "/" + GetParam().program, {"job.cmd"}, InputKind::kDevNull, "",
                                 env, 60, dir.path, control);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 3) << (r.status > 128 ? "ended by signal " + std::to_string(r.status - 128) : r.out + r.err);
  EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Programs, SignalWhileLoading,
                         testing::Values(StartCase{"WaveworkTerminated", "wavework", SIGTERM},
                                         StartCase{"WaveworkInterrupted", "wavework", SIGINT},
                                         StartCase{"RadscopeTerminated", "radscope", SIGTERM},
                                         StartCase{"RadscopeInterrupted", "radscope", SIGINT}),
                         [](const testing::TestParamInfo<StartCase>& i) { return std::string(i.param.name); });

}  // namespace
