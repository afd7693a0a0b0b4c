/*
 * Writes SEG-Y files for tests from little-endian headers and sample bytes. WriteSegyTestFile
 * copies the reel header, then each trace's header and samples, into one buffer. For a big-endian
 * file it reverses every field in place, using fixed runs of field widths. TextToEbcdic recodes
 * the text part of a header. WriteEbcdicSegyFile builds a header, recodes it, builds the traces
 * and writes the file.
 */
#include "segy_builder.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <gtest/gtest.h>

#include "testsupport.h"

namespace {

void Reverse(uint8_t* p, int width) { std::reverse(p, p + width); }

// Each field is reversed on its own: for count 3 and width 4, the 12 bytes are swapped as three
// separate 4-byte words.
void ReverseRun(uint8_t* p, int count, int width) {
  for (int i = 0; i < count; ++i) Reverse(p + i * width, width);
}

}  // namespace

std::vector<uint8_t> SegyTestSamples(int format_code, int num_samples, int trace) {
  // Format 3 samples take 2 bytes; every other format takes 4.
  int width = format_code == 3 ? 2 : 4;
  std::vector<uint8_t> out(size_t(num_samples) * size_t(width));
  for (int i = 0; i < num_samples; ++i) {
    // For sample 0, trace 0 gives -7 and trace 2 gives 193, so both negative and positive values
    // occur.
    int v = trace * 100 + i - 7;
    uint8_t* p = out.data() + size_t(i) * size_t(width);
    if (format_code == 3) PutLeI16(p, int16_t(v));
    else if (format_code == 2) PutLeI32(p, v);
    else PutLeF32(p, float(v) * 0.5f);
  }
  return out;
}

void WriteSegyTestFile(const std::string& path, const SegyReelHdr& reel,
                       const std::vector<SegyTestTrace>& traces, int format_code,
                       bool big_endian) {
  std::vector<uint8_t> bytes(reel.b, reel.b + kSegyReelHdrBytes);
  if (big_endian) {
    // The three runs are contiguous: 3 fields of 4 bytes end at 3212, 24 of 2 end at 3260, and 170
    // of 2 end at 3600.
    ReverseRun(bytes.data() + 3200, 3, 4);     // job, line, reel numbers
    ReverseRun(bytes.data() + 3212, 24, 2);    // 16-bit fields
    ReverseRun(bytes.data() + 3260, 170, 2);   // extension, as 16-bit words
  }
  // Trace-header field widths in order: (count, width).
  const int runs[][2] = {{7, 4}, {4, 2}, {8, 4}, {2, 2}, {4, 4}, {46, 2}, {30, 2}};
  int width = format_code == 3 ? 2 : 4;
  for (const SegyTestTrace& t : traces) {
    std::vector<uint8_t> h(t.hdr.b, t.hdr.b + kSegyTraceHdrBytes);
    std::vector<uint8_t> s = t.samples;
    if (big_endian) {
      uint8_t* p = h.data();
      // The runs together span 28 + 8 + 32 + 4 + 16 + 92 + 60 = 240 bytes of the trace header,
      // walked in order by p.
      for (const auto& r : runs) {
        ReverseRun(p, r[0], r[1]);
        p += r[0] * r[1];
      }
      // Samples are reversed in units of the format's width, 2 or 4 bytes, to match
      // SegyTestSamples.
      ReverseRun(s.data(), int(s.size()) / width, width);
    }
    bytes.insert(bytes.end(), h.begin(), h.end());
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  WriteFileBytes(path, bytes);
}

void TextToEbcdic(uint8_t* text, size_t n) {
  static const std::pair<char, uint8_t> kMarks[] = {
      {' ', 0x40}, {'.', 0x4B}, {'<', 0x4C}, {'(', 0x4D}, {'+', 0x4E}, {'&', 0x50}, {'*', 0x5C},
      {')', 0x5D}, {';', 0x5E}, {'-', 0x60}, {'/', 0x61}, {',', 0x6B}, {'%', 0x6C}, {'_', 0x6D},
      {'>', 0x6E}, {':', 0x7A}, {'=', 0x7E}};
  for (size_t i = 0; i < n; ++i) {
    const char c = char(text[i]);
    uint8_t e = 0;
    if (c == 0) e = 0x40;
    else if (c >= 'A' && c <= 'I') e = uint8_t(0xC1 + (c - 'A'));
    else if (c >= 'J' && c <= 'R') e = uint8_t(0xD1 + (c - 'J'));
    else if (c >= 'S' && c <= 'Z') e = uint8_t(0xE2 + (c - 'S'));
    else if (c >= 'a' && c <= 'i') e = uint8_t(0x81 + (c - 'a'));
    else if (c >= 'j' && c <= 'r') e = uint8_t(0x91 + (c - 'j'));
    else if (c >= 's' && c <= 'z') e = uint8_t(0xA2 + (c - 's'));
    else if (c >= '0' && c <= '9') e = uint8_t(0xF0 + (c - '0'));
    else
      for (const auto& [a, code] : kMarks)
        if (a == c) e = code;
    // A value of 0 here means no branch or table entry matched. The 0 is still written, and the
    // test is marked failed but keeps running.
    if (e == 0) ADD_FAILURE() << "no EBCDIC code for character " << int(text[i]) << " at " << i;
    text[i] = e;
  }
}

void WriteEbcdicSegyFile(const std::string& path, int traces, int samples) {
  SegyReelHdr reel;
  GprHeaderValues v;
  v.day = 15, v.month = 6, v.year = 2024;
  // Claims 999 traces while only `traces` are written, so the header's count and the file
  // disagree.
  v.num_traces = 999, v.num_samples = samples, v.total_time_ns = 10;
  v.start_pos = 0.0, v.final_pos = 7.0, v.step_size = 1.0, v.pos_units = "m";
  v.ant_freq = 250.0, v.ant_sep = 0.5, v.pulser_voltage = 400.0, v.num_stacks = 1;
  v.survey_mode = "Reflection", v.proc_hist = "DEWOW APPLIED\n", v.source_filename = "raw.sgy";
  v.job_number = "J42", v.title1 = "NORTH LINE", v.title2 = "SECOND";
  EXPECT_EQ(SetSgyFileHeader(v, nullptr, kSgyFormatInt16, &reel), 0);
  // Set directly in the binary header after the builder has run.
  reel.SetI16(kSgySampleInterval, 100);
  // Recodes only the text part, and only once the header is complete, so the binary fields keep
  // their values.
  TextToEbcdic(reel.b, kSegyTextBytes);
  std::vector<SegyTestTrace> t(static_cast<size_t>(traces));
  for (int k = 0; k < traces; ++k) {
    SetSgyTraceHeader(k + 1, 0.5, 0.0, k, 0, samples, 100, &t[size_t(k)].hdr);
    t[size_t(k)].samples = SegyTestSamples(kSgyFormatInt16, samples, k);
  }
  WriteSegyTestFile(path, reel, t, kSgyFormatInt16, false);
}
