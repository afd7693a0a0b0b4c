// Builds SEG-Y files for tests: a reel header and traces written in either
// byte order, the big-endian form made field by field from the widths of
// the standard layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "radarfile.h"

struct SegyTestTrace {
  SegyTraceHdr hdr;
  std::vector<uint8_t> samples;  // little-endian sample bytes
};

// Little-endian samples of a trace: 16-bit integers for format 3, 32-bit
// integers for 2, floats for 1 and 5; sample i of trace t is t * 100 + i - 7
// (times 0.5 for floats).
std::vector<uint8_t> SegyTestSamples(int format_code, int num_samples, int trace);

// Writes the file; with big_endian the binary header, the extension (as
// 16-bit words), every trace-header field and every sample are reversed.
void WriteSegyTestFile(const std::string& path, const SegyReelHdr& reel,
                       const std::vector<SegyTestTrace>& traces, int format_code,
                       bool big_endian);
