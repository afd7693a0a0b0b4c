// MARKFIND: lists the tick marks of a DZT file and saves their scan numbers
// as an MRK file.  The first header comes from dzt_io's header block reader
// and the scans from the trace reader; MARKFIND checks the layout itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace markfind {

// True when the second sample of a scan (at `sample`, `bits` wide) carries
// a tick mark: 8-bit low nibble 8, 16-bit bits 8-11 equal to 8, 32-bit the
// exact value E8000000h.  Other sample sizes never mark.
bool IsTickMark(const uint8_t* sample, int bits);

// What the scan of a file found.
struct MarkScan {
  std::vector<int64_t> marks;  // scan numbers (from 0)
  int64_t scans_read = 0;
  bool reached_max = false;
};
// Reads whole scans of `scan_bytes` of `filename` from byte `data_offset`
// until the file ends or `max_ticks` marks are found; the mark sample lies
// at `mark_offset` within each scan.  False when the scans cannot be opened
// or no buffer could be had.
bool FindMarks(const char* filename, int64_t data_offset, int64_t scan_bytes, int64_t mark_offset, int bits,
               int64_t max_ticks, MarkScan* out);

// The MRK file's text (LF line ends; written as CR LF).
std::string MrkText(const std::vector<int64_t>& marks);

// The name an MRK file gets from a typed or given name: the last path
// component cut at its first '.', plus ".MRK".
std::string MrkName(const std::string& name);

// The whole program; returns the exit status.
int RunMarkfind(int argc, char** argv);

}  // namespace markfind
