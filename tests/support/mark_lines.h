// Lines of both tick-mark conventions and their edge forms (a counter that
// starts late, starts at all ones and wraps, drops a scan; the suite's words
// with first words that step by one by chance; two channels), shared by the
// tests of every program that reads or writes marks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testsupport.h"

enum class MarkLineKind {
  kCounterFrom0,        // a current unit's 16-bit line as it records it
  kCounterFrom37,       // the same with its first 37 scans cut off
  kCounterFromAllOnes,  // a counter that starts at 0xFFFF and wraps to 0
  kCounterDropsScan,    // a counter that skips one scan the unit dropped
  kSuiteStepsByChance,  // the suite's words, the first two scans' first words 0x7FFF and 0x8000
  kCounterTwoChannels,  // a current unit's line of two channels
  kFieldFrom37,         // the field recording FILE____032.DZT from its scan 37 on
};

struct MarkLine {
  const char* name;
  MarkLineKind kind;
};
void PrintTo(const MarkLine& l, std::ostream* os);
// Every kind, named for a table of cases (the field line among them unless
// `with_field` is false: the 128-sample lines of surveygen alone).
std::vector<MarkLine> AllMarkLines(bool with_field = true);

// What a line written by WriteMarkLine holds, read from its bytes alone.
struct MarkLineFacts {
  bool absent = false;        // a field line without the field recordings: nothing written
  bool counts = false;        // word 0 counts the scans
  uint32_t first_count = 0;   // the first scan's count
  int64_t scans = 0;
  int channels = 1;
  int64_t data_offset = 0;
  int64_t scan_bytes = 0;     // every channel's block
  std::vector<int> marks;     // the marked scans (0-based), by the line's own convention
};

// Writes the line `kind` (16-bit samples, 128 per trace, a mark every 10th
// scan) as `name` in `dir` with surveygen, edited where the kind asks; the
// field line is a copy of the recording, cut.
MarkLineFacts WriteMarkLine(const TempDir& dir, MarkLineKind kind, const std::string& name);

// True when word 0 of the first channel block of every scan of the 16-bit
// DZT file `path` counts up from `first` by one (modulo 65,536).
bool DztCountsFrom(const std::string& path, uint32_t first, int64_t* scans = nullptr);
// True when word 0 of the first channel block of every scan is 0xFFFF.
bool DztHoldsSuiteWords(const std::string& path, int64_t* scans = nullptr);
