// SCANLOOK's files besides its data: the EPS picture of the screen, the raw
// dump of the shown scans ("scanlk.dmp") and the end of the debug file.
// The parts that need no screen (names, bytes, scan lists, texts) are
// plain functions here; the dialogues that use them are in the viewer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform.h"

inline constexpr int kEpsWidth = 1024;
inline constexpr int kEpsHeight = 768;
inline constexpr const char* kScanDumpName = "scanlk.dmp";

// The EPS name for a data file name: "scanlook.eps" for an empty name,
// else the name with what follows the first '.' of its last component
// replaced by "eps" (".eps" appended when that component has no '.').
std::string EpsDumpName(const std::string& data_name);

// Writes the EPS picture of a 1024 × 768 screen copy (rows from the top,
// palette indexes) to `out`; false when a write failed.
bool WriteEpsImage(OutputFile& out, const unsigned char* const* screen_rows);

// Scans the D key dumps, in screen order: for shown column k (0 .. shown
// - 2), image column c = left + view_first - first_scan + k holds scan
// column_map[c] - left + first_scan.  Columns at or past `image_end` hold
// no data and end the list.
std::vector<int> ShownDumpScans(std::span<const int> column_map, int left, int view_first, int first_scan,
                                int shown, int image_end);

// Where the scan dump reads from: the data file's layout.
struct ScanDumpLayout {
  int64_t file_header = 0;     // bytes before scan 0
  int64_t bytes_per_scan = 0;  // every channel and trace header of one scan
  int64_t sample_offset = 0;   // bytes from the scan's start to the channel's first sample
  int samples = 0;             // 16-bit samples per trace
};
// Copies the 16-bit samples of each listed scan of the file `data_name`
// into `out`.  Status 0, 1 when a scan cannot be read (its number in
// `failed_scan`), 2 when a write failed.
int CopyDumpScans(const char* data_name, const ScanDumpLayout& layout, std::span<const int> scans, OutputFile& out,
                  int* failed_scan);

// The debug file's closing lines: "num_scans=%ld" and the column map of the
// shown columns left .. left + shown - 1 ("n2o[%d] = %d"), each with "\n".
std::string DebugFileEnd(long num_scans, std::span<const int> column_map, int left, int shown);
