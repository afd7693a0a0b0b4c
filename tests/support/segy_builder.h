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

// Turns the ASCII text of a reel header into EBCDIC (code page 037), as
// SEG-Y files of other software hold their cards: letters, digits and the
// characters " .(+-/,_:=<>*%&;" are coded, zero bytes become EBCDIC blanks;
// any other character fails the test.
void TextToEbcdic(uint8_t* text, size_t n);

// A little-endian 16-bit SEG-Y file whose cards are EBCDIC, as other
// software writes them: job "J42", titles "NORTH LINE" and "SECOND", a
// NUMBER OF TRACES card of 999 (the file holds `traces`), the history line
// "DEWOW APPLIED", samples at 100 ps.
void WriteEbcdicSegyFile(const std::string& path, int traces, int samples);
