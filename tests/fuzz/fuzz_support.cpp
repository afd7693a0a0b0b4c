/*
 * Gives each fuzz target a work folder of its own process, helpers that write inputs there by
 * name, and the redirections of standard input that targets need. The folder is made on the first
 * call to FuzzWorkDir and removed with everything in it at exit. FuzzSplit cuts one input into
 * views into the caller's bytes. FuzzWithKeys swaps standard input to a key file around one body,
 * then restores the empty input and batch mode.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include <unistd.h>

#include "platform.h"

namespace {

// The process id in the name keeps parallel fuzzing processes apart; filesystem errors go to ec
// instead of throwing.
std::string MakeWorkDir() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const char* env = std::getenv("GPR_FUZZ_WORKDIR");
  fs::path base = env != nullptr && *env != '\0' ? fs::path(env) : fs::temp_directory_path(ec);
  fs::path dir = base / ("gpr-fuzz-" + std::to_string(getpid()));
  fs::create_directories(dir, ec);
  return dir.string();
}

void RemoveWorkDir() {
  std::error_code ec;
  std::filesystem::remove_all(FuzzWorkDir(), ec);
}

}  // namespace

const std::string& FuzzWorkDir() {
  // Never destroyed, so the removal at exit can still read it.
  static const std::string* dir = [] {
    auto* d = new std::string(MakeWorkDir());
    std::atexit(RemoveWorkDir);
    return d;
  }();
  return *dir;
}

std::string FuzzWriteFile(const std::string& name, const uint8_t* data, size_t size) {
  std::string path = FuzzWorkDir() + "/" + name;
  // "wb" truncates, so a shorter input never keeps the tail of an earlier one; if opening fails,
  // the path is still returned.
  if (FILE* fp = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, fp);
    std::fclose(fp);
  }
  return path;
}

std::string FuzzWriteFile(const std::string& name, std::string_view text) {
  return FuzzWriteFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

FuzzParts FuzzSplit(const uint8_t* data, size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  FuzzParts parts;
  // Only the first marker splits: "AB\n==HD==\nX" gives data "AB" (at 2) and hd "X" (from 2 + 8).
  size_t at = all.find(kFuzzHdMarker);
  if (at == std::string_view::npos) {
    parts.data = all;
    return parts;
  }
  parts.data = all.substr(0, at);
  parts.hd = all.substr(at + kFuzzHdMarker.size());
  parts.has_hd = true;
  return parts;
}

void FuzzQuietStart() {
  // The function-local static runs this once per process.
  static const bool started = [] {
    // No key can come: a prompt that a command file turns back on meets
    // the end of input at once.
    if (std::freopen("/dev/null", "r", stdin) == nullptr) std::fclose(stdin);
    SetBatchMode(true);
    return true;
  }();
  (void)started;
}

void FuzzWithKeys(std::string_view keys, const std::function<void()>& body) {
  FuzzQuietStart();
  const std::string path = FuzzWriteFile("keys.txt", keys);
  if (std::freopen(path.c_str(), "r", stdin) == nullptr) std::abort();
  RestartKeyInputForTest();
  SetBatchMode(false);
  body();
  SetBatchMode(true);
  if (std::freopen("/dev/null", "r", stdin) == nullptr) std::abort();
  RestartKeyInputForTest();
}

std::string FuzzWriteRadarFile(const FuzzParts& parts) {
  const std::string hd = FuzzWorkDir() + "/in.HD";
  if (!parts.has_hd) {
    // Readers find an HD by name, so a leftover one would pair with the new data.
    std::remove(hd.c_str());
    return FuzzWriteFile("in.dat", parts.data);
  }
  FuzzWriteFile("in.HD", parts.hd);
  return FuzzWriteFile("in.DT1", parts.data);
}

int FuzzRunMain(int (*main_function)(int, char**), std::vector<std::string> args) {
  std::vector<char*> argv;
  // argv points into args, which outlives the call; the null entry ends it as C expects.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return main_function(int(args.size()), argv.data());
}
