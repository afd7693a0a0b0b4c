#include "segy_builder.h"

#include <algorithm>
#include <cstring>

#include "testsupport.h"

namespace {

void Reverse(uint8_t* p, int width) { std::reverse(p, p + width); }

void ReverseRun(uint8_t* p, int count, int width) {
  for (int i = 0; i < count; ++i) Reverse(p + i * width, width);
}

}  // namespace

std::vector<uint8_t> SegyTestSamples(int format_code, int num_samples, int trace) {
  int width = format_code == 3 ? 2 : 4;
  std::vector<uint8_t> out(size_t(num_samples) * size_t(width));
  for (int i = 0; i < num_samples; ++i) {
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
      for (const auto& r : runs) {
        ReverseRun(p, r[0], r[1]);
        p += r[0] * r[1];
      }
      ReverseRun(s.data(), int(s.size()) / width, width);
    }
    bytes.insert(bytes.end(), h.begin(), h.end());
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  WriteFileBytes(path, bytes);
}
