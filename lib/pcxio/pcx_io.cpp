#include "pcx_io.h"

#include <algorithm>

namespace {

void PutU16(uint8_t* p, int v) {
  p[0] = uint8_t(v & 0xFF);
  p[1] = uint8_t((v >> 8) & 0xFF);
}

// The decoder's pending run: `count` more copies of `value`.
struct PendingRun {
  int count = 0;
  uint8_t value = 0;
};
PendingRun pending;

// The next byte of the stream, or -1 at its end or on a read failure (a
// failed stream is cleared so that the caller can go on using it).
int ReadByte(std::istream& stream) {
  const int b = stream.get();
  if (b != std::char_traits<char>::eof()) return b;
  if (stream.bad()) stream.clear();
  return -1;
}

}  // namespace

void SetPcxHeader(int bits_per_pixel, int xmin, int ymin, int xmax, int ymax, int hres,
                  int vres, int planes, int bytes_per_line, int palette_info, int hscreen,
                  int vscreen, PcxHdr* hdr) {
  uint8_t* b = hdr->bytes.data();
  hdr->bytes.fill(0);
  b[0] = 10;  // manufacturer
  b[1] = 5;   // version
  b[2] = 1;   // run-length encoding
  b[3] = uint8_t(bits_per_pixel);
  PutU16(b + 4, xmin);
  PutU16(b + 6, ymin);
  PutU16(b + 8, xmax);
  PutU16(b + 10, ymax);
  PutU16(b + 12, hres);
  PutU16(b + 14, vres);
  b[65] = uint8_t(planes);
  PutU16(b + 66, bytes_per_line);
  PutU16(b + 68, palette_info);
  PutU16(b + 70, hscreen);
  PutU16(b + 72, vscreen);
}

std::size_t PcxEncodeLine(const uint8_t* row, std::vector<uint8_t>& out, std::size_t n) {
  const std::size_t start = out.size();
  // Room for the worst case, grown geometrically so that a file built row
  // by row in one vector is not copied again for every row.
  if (out.capacity() < start + 2 * n) out.reserve(std::max(start + 2 * n, 2 * out.capacity()));
  std::size_t i = 0;
  while (i < n) {
    const uint8_t v = row[i];
    std::size_t run = 1;
    while (i + run < n && row[i + run] == v && run < std::size_t(kPcxMaxRun)) ++run;
    if (run > 1 || v >= 0x40) out.push_back(uint8_t(0xC0 | run));
    out.push_back(v);
    i += run;
  }
  return out.size() - start;
}

int PcxReadRun(uint8_t* buffer, int n, std::istream& stream) {
  int stored = 0;
  while (stored < n) {
    const int take = std::min(pending.count, n - stored);
    std::fill_n(buffer + stored, take, pending.value);
    stored += take;
    pending.count -= take;
    if (stored == n) break;
    // The buffer has room left: read the next run.
    const int b = ReadByte(stream);
    if (b < 0) return -1;
    if ((b & 0xC0) == 0xC0) {
      const int value = ReadByte(stream);
      if (value < 0) return -1;
      pending.count = b & 0x3F;
      pending.value = uint8_t(value);
    } else {
      pending.count = 1;
      pending.value = uint8_t(b);
    }
  }
  return stored;
}

void PcxResetRun() { pending = PendingRun{}; }
