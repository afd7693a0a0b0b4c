// ramac_io: RAMAC data sets.  The .rd3 file holds the traces one after the
// other, each `samples` signed 16-bit little-endian samples without a trace
// header; the .rad file beside it is a text header of "KEY:value" lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

#include "text_scan.h"

struct GprFileFacts;

// The values of a .rad file as written (the unit rules are applied by
// RamacFrequencyMHz and RamacTimeWindowNs).
struct RamacHeader {
  int64_t last_trace = 0;          // LAST TRACE
  int samples = 0;                 // SAMPLES
  double time_window = 0;          // TIMEWINDOW (ns, or microseconds below 1)
  double frequency = 0;            // ANTENNAS (MHz, or GHz below 10)
  double antenna_separation = 0;   // ANTENNA SEPARATION
  double distance_interval = 0;    // DISTANCE INTERVAL (0 in time mode)
  double time_interval = 0;        // TIME INTERVAL (0 in distance mode)
  std::string comment;             // COMMENT values; a line feed for each unknown line
  // Numbers that are no finite number (the value stays 0), and the
  // TIMEWINDOW word of a file whose window is no positive number.
  std::vector<HeaderNumberFault> number_faults;
  std::optional<std::string> refused_time_window;
};
// Characters of comment text kept.
constexpr size_t kRamacCommentMax = 1040;

// True for a data name whose extension (from the first '.' of the last
// path component) starts with ".RD3" or ".rd3".
bool IsRamacDataName(std::string_view filename);
// The .rad file of a data file: its extension replaced by ".rad".
std::string RamacHeaderName(std::string_view filename);

// Recognises a RAMAC data set by its name and its header file.  Status 0
// (RAMAC, the header read into `hdr`), 1 (not a RAMAC name) or 2 (no .rad
// file beside it); `rad_name` (when given) receives the header name looked for.
int IdentifyRamacFile(const char* filename, RamacHeader* hdr, std::string* rad_name);
extern const char* const IdentifyRamacFileMsg[3];

// Reads a .rad file: lines cut to 79 characters, skipped lines as the
// other text headers; the first word before '=' or ':' is the key.  TIME
// FLAG and DISTANCE FLAG choose the interval that stays.  Status 0, 1 when
// the file cannot be opened.
int ReadRamacHeader(const char* rad_filename, RamacHeader* hdr);

// Units of the header values: a frequency below 10 is in GHz, a window
// below 1 in microseconds.
double RamacFrequencyMHz(const RamacHeader& hdr);
double RamacTimeWindowNs(const RamacHeader& hdr);

// The facts of a RAMAC data set from its header and the data file's size:
// RAMAC, one channel of signed 16-bit samples, no file or trace headers,
// traces the smaller of LAST TRACE and the whole traces the file holds.
// Status 0, 1 when the data file cannot be opened (facts then unchanged).
int GetRamacFileFacts(const char* filename, const RamacHeader& hdr, GprFileFacts* facts);
