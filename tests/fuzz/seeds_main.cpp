// Writes the seed corpus of each named fuzz target into <folder>/<target>/.
#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz_seeds.h"
#include "testsupport.h"

// Takes the output folder first and one or more target names after it; each target's seeds are
// written as files named after each seed, in a subfolder named after the target.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fuzz_seeds folder target...\n");
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    std::filesystem::path dir = std::filesystem::path(argv[1]) / argv[i];
    std::filesystem::create_directories(dir);
    // The target's subfolder is created before this check, so an unknown target still leaves an
    // empty folder, and the run stops with status 1 without handling later targets.
    auto seeds = FuzzSeedsFor(argv[i]);
    if (seeds.empty()) {
      std::fprintf(stderr, "no seeds for target %s\n", argv[i]);
      return 1;
    }
    for (const FuzzSeed& s : seeds) WriteFileText((dir / s.name).string(), s.bytes);
  }
  return 0;
}
