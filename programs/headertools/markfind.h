// MARKFIND: lists the tick marks of a DZT file and saves their scan numbers
// as an MRK file.  The header comes from dzt_io's header reader, which
// refuses what every other program refuses, and the scans from the trace
// reader.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dzt_io.h"

namespace markfind {

// What the scan of a file found.
struct MarkScan {
  std::vector<int64_t> marks;  // scan numbers (from 0)
  int64_t scans_read = 0;
  bool reached_max = false;
};
// Reads whole scans of `scan_bytes` of `filename` from byte `data_offset`
// until the file ends or `max_ticks` marks are found.  A scan is marked by
// the marker words of its first channel block, in the file's convention
// `style` (DztBlockMarked, the suite's values tested by MARKFIND's pattern).
// False when the scans cannot be opened or no buffer could be had.
bool FindMarks(const char* filename, int64_t data_offset, int64_t scan_bytes, int bits, DztMarkStyle style,
               int64_t max_ticks, MarkScan* out);

// The MRK file's text (LF line ends; written as CR LF).
std::string MrkText(const std::vector<int64_t>& marks);

// The name an MRK file gets from a typed or given name: the last path
// component cut at its first '.', plus ".MRK".
std::string MrkName(const std::string& name);

// The whole program; returns the exit status.
int RunMarkfind(int argc, char** argv);

}  // namespace markfind
