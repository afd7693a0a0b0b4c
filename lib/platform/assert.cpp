/*
 * Reports a failed assertion on stderr, removes unfinished outputs, restores the terminal and ends
 * with _exit, skipping atexit handlers.
 */
#include "platform.h"

#include <unistd.h>

void AssertionFailed(const char* expr, const char* module, int line) {
  std::fflush(stdout);
  std::fprintf(stderr, "Assertion failed: (%s), file %s, line %d\n", expr, module, line);
  std::fprintf(stderr, "abnormal program termination\n");
  std::fflush(stderr);
  RemoveUncommittedOutputs();
  RestoreTerminal();
  _exit(kAssertionFailedStatus);
}
