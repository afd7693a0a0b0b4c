// Runs a fuzz target without libFuzzer: first over the target's seeds, then
// over every file named on the command line (a folder: every file in it).
// A fault shows as a crash or, in the sanitizer build, a sanitizer report.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "testsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void Run(const std::string& bytes) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void RunFile(const std::filesystem::path& p, int& count) {
  std::vector<uint8_t> bytes = ReadFileBytes(p.string());
  Run(std::string(bytes.begin(), bytes.end()));
  ++count;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  int seeds = 0, files = 0;
  for (const FuzzSeed& s : FuzzSeedsFor(GPR_FUZZ_TARGET_NAME)) {
    Run(s.bytes);
    ++seeds;
  }
  for (int i = 1; i < argc; ++i) {
    fs::path p(argv[i]);
    if (fs::is_directory(p)) {
      for (const auto& e : fs::directory_iterator(p))
        if (e.is_regular_file()) RunFile(e.path(), files);
    } else if (fs::exists(p)) {
      RunFile(p, files);
    } else {
      std::fprintf(stderr, "no such input: %s\n", argv[i]);
      return 2;
    }
  }
  std::fprintf(stderr, "%s: ran %d seeds and %d inputs\n", GPR_FUZZ_TARGET_NAME, seeds, files);
  return seeds > 0 ? 0 : 1;
}
