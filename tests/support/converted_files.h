// Radar files with chosen sample values, and the files a conversion wrote
// read back through the suite's own readers, for tests of format conversion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "radarfile.h"

// Samples as the element type holds them (0..255 for unsigned 8-bit,
// -32768..32767 for signed 16-bit, ...), trace by trace.
using TraceValues = std::vector<std::vector<int64_t>>;

// Element bytes of `values` in the type's width, little- or big-endian.
std::vector<uint8_t> EncodeSamples(int type, const std::vector<int64_t>& values, bool big_endian = false);
// The values of `n` little-endian elements of `type` at `p`.
std::vector<int64_t> DecodeSamples(int type, const uint8_t* p, size_t n);

// A DZT file: `headers` (one per channel, 1024 bytes each), then the scans;
// `channels[c][t]` is the block of channel c in scan t (markers included).
void WriteDztValues(const std::string& path, const std::vector<DztHdr>& headers, int type,
                    const std::vector<TraceValues>& channels);
// A raw file: `file_header_bytes` bytes of 0x5A, then per trace
// `trace_header_bytes` bytes of 0xA5 and the samples.
void WriteRawValues(const std::string& path, int type, int file_header_bytes, int trace_header_bytes,
                    const TraceValues& traces);

// Outputs are read back through the library's file facts and trace reader.
// A file recognised as another format (or not at all) gets status 200 +
// GetGprFileType's status.

// A DZT file read back: its header, and per trace the whole block of the
// selected channel (markers first).
struct DztContent {
  int status = -1;  // ReadOneDztHeader, or the trace reader's status + 100
  int num_traces = 0;
  DztHdr hdr;
  TraceValues traces;
};
DztContent ReadDztContent(const std::string& path, int channel = 0);

// A DT1 file with its HD file read back (taken as DT1 whatever its size).
struct Dt1Content {
  int status = -1;  // GetSsHdFile, or the trace reader's status + 100
  SsHdInfo hd;
  std::vector<SsTraceHdr> headers;
  TraceValues traces;
};
Dt1Content ReadDt1Content(const std::string& dt1_path);

// A SEG-Y file read back (16- or 32-bit integer samples, either byte order).
struct SegyContent {
  int status = -1;  // ReadSegyReelHdr, or 100 when the traces cannot be read
  int byte_order = 0;
  SegyReelHdr reel;
  std::vector<SegyTraceHdr> headers;  // little-endian
  TraceValues traces;
};
SegyContent ReadSegyContent(const std::string& path);
