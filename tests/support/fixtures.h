// Builders of small radar files for tests: a DZT, a DT1 with its HD, or a
// SEG-Y file of any layout in a few lines.  Each description starts from a sound
// file; a test changes only what it is about.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dzt_io.h"
#include "ss_io.h"

// ---------------------------------------------------------------- DZT
struct DztFixture {
  int channels = 1;
  int bits = 16;             // rh_bits; samples take max(bits / 8, 1) bytes
  int samples = 64;          // rh_nsamp
  int header_bytes = 1024;   // 1024, or 512 for the older layout
  // A recent unit's extended header: rh_data holds this many kilobytes and
  // the scans start there (the bytes between the headers and the scans are
  // 0xA5).  0: rh_data is the header bytes and the scans follow them.
  int extended_header_kb = 0;
  int traces = 4;            // scans in the file
  float range_ns = 48.0f;    // rh_range
  int first_tag = 0x00FF;    // rh_tag of the first header; header n gets (n-1)*256+0xFF
  bool valid_checksum = true;  // false stores the right checksum plus one
  std::string text;            // comment text after the range-gain block
  std::string antname;
  std::vector<float> range_gain;     // dB per gain point, at byte 128
  // Where the range-gain block lies, from the start of its header: 128, or
  // as current units keep it, beyond the header in the extended header
  // (2048; it must lie after every header and before the scans), the text
  // then starting at byte 128.
  int range_gain_at = 128;
  std::vector<uint8_t> proc_hist;    // coded history after the text
  // Called on each channel's header (channel 0-based) before its checksum.
  std::function<void(DztHdr&, int)> edit;
};

// One channel's header as the file holds it (always the full 1024 bytes).
DztHdr MakeDztHeader(const DztFixture& desc, int channel);
// The whole file: the headers, then `traces` scans of every channel.  The
// samples are non-zero (the first two of each channel block are the mark
// words), so data right after 512-byte headers never looks like a zero tail.
std::vector<uint8_t> MakeDztFile(const DztFixture& desc);

// A current unit's line: signed 32-bit samples after a 128 KB extended
// header that holds the range-gain block `gain` beyond the 1024 header bytes
// (rh_rgain 2048), with an empty text area and coded history at byte 512.
DztFixture CurrentUnitDzt32(int samples, int traces, const std::vector<float>& gain);

// ---------------------------------------------------------------- DT1 + HD
struct Dt1Fixture {
  int traces = 10;  // the defaults make a file over 3600 bytes
  int samples = 200;
  int time_window_ns = 100;
  bool crlf = false;          // HD line ends: CR LF, or LF alone
  bool aux_trace_num = true;  // word 6 repeats the trace number (recent units leave it 0)
  double step = 1.0;          // the HD's step; positions run from 0 by it
  // HD lines; empty means the usual header built from the values above.
  std::vector<std::string> hd_lines;
};

std::vector<uint8_t> MakeDt1File(const Dt1Fixture& desc);
std::string MakeHdText(const Dt1Fixture& desc);
// Writes `dt1_path` and its HD file (the name cut at the first '.' of its
// last component, with `hd_ext` appended).
void WriteDt1Files(const std::string& dt1_path, const Dt1Fixture& desc, const std::string& hd_ext = ".HD");
// Writes `dt1_path` and its HD file under the name the programs look for
// (CompanionHdName: "LINE.2023.DT1" goes with "LINE.2023.HD").
void WriteDt1WithCompanionHd(const std::string& dt1_path, const Dt1Fixture& desc);

// ---------------------------------------------------------------- SEG-Y
struct SegyFixture {
  bool big_endian = false;
  int format = 1;         // sample-format code at byte 3224 (1 float, 2 and 4 int32, 3 int16)
  int samples = 128;      // at byte 3220
  int interval_ps = 100;  // at byte 3216
  int traces = 3;
  int trace_interval_ps = -1;  // at byte 116 of every trace header; -1 for interval_ps
};

std::vector<uint8_t> MakeSegyFile(const SegyFixture& desc);

// ---------------------------------------------------------------- header values
// The values an HD file or a SEG-Y reel header is written from: a sound
// survey line with titles and a history, no gain points.
GprHeaderValues MakeHeaderValues();
