// What every fuzz target shares: a work folder for the files the readers
// open by name, and the split of one input into a data file and its HD
// companion.  Each target defines FuzzOne(data, size) with GPR_FUZZ_TARGET;
// the same source builds a libFuzzer target (clang) or a replay program that
// runs the target's seeds and the inputs named on its command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Marker between a data file and its HD text in the inputs of targets
// that read both ("data ==HD== text").
constexpr std::string_view kFuzzHdMarker = "\n==HD==\n";

// The folder the target writes its files to: $GPR_FUZZ_WORKDIR, else the
// system's temporary folder, with a folder of this process's own below it
// (made on first use, removed at exit).
const std::string& FuzzWorkDir();
// Writes `size` bytes to `name` in the work folder; returns the path.
std::string FuzzWriteFile(const std::string& name, const uint8_t* data, size_t size);
std::string FuzzWriteFile(const std::string& name, std::string_view text);

// The parts of an input: the bytes before the first marker and the text
// after it (has_hd false and hd empty when there is no marker).
struct FuzzParts {
  std::string_view data;
  std::string_view hd;
  bool has_hd = false;
};
FuzzParts FuzzSplit(const uint8_t* data, size_t size);

// Puts the suite in batch mode (no key is ever read) once per process.
void FuzzQuietStart();

// Runs `body` as a user who pipes `keys` would: batch mode off and standard
// input reading the keys from a file in the work folder; afterwards the
// empty input and batch mode are back.
void FuzzWithKeys(std::string_view keys, const std::function<void()>& body);

// Calls a program's main function with `args` (the program's name first).
int FuzzRunMain(int (*main_function)(int, char**), std::vector<std::string> args);

// Defines the target's entry point.
#define GPR_FUZZ_TARGET()                                               \
  void FuzzOne(const uint8_t* data, size_t size);                       \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
    FuzzQuietStart();                                                   \
    FuzzOne(data, size);                                                \
    return 0;                                                           \
  }                                                                     \
  void FuzzOne(const uint8_t* data, size_t size)

// Writes the parts as a radar file for the readers that find a DT1's HD by
// name: with an HD part "in.DT1" and "in.HD", else "in.dat" (and no HD
// file is left from an earlier input).  Returns the data file's path.
std::string FuzzWriteRadarFile(const FuzzParts& parts);
