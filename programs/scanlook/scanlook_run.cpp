// SCANLOOK's driver: from the command line to the viewer.
#include <cstdio>

#include "plotkit.h"
#include "scanlook_info.h"

int RunScanlook(int argc, char** argv) {
  ScanlookArgs args;
  const int parsed = ParseScanlookArgs(argc, argv, args);
  if (parsed == kArgsUsage) {
    PrintScanlookUsage();
    return kScanlookExitError;
  }
  if (parsed != kArgsOk) {
    std::printf("Type SCANLOOK with no parameters to see usage.\n");
    return kScanlookExitError;
  }
  return kScanlookExitOk;
}
