// dzt_marks: the tick-mark conventions of DZT marker words, read and
// written alike by every program that looks at or moves marks.
#include <cstdio>

#include "dzt_io.h"
#include "gpr_format.h"

uint32_t DztAllOnes(int bytes_per_sample) {
  return bytes_per_sample >= 4 ? 0xFFFFFFFFu : (1u << (8 * bytes_per_sample)) - 1;
}

uint32_t DztSuiteMarkValue(int bytes_per_sample) { return 0xE8u << (8 * (bytes_per_sample - 1)); }

uint32_t DztCounterMarkValue(int bytes_per_sample) { return 0x64u << (8 * (bytes_per_sample - 1)); }

uint32_t DztBlockSample(const uint8_t* block, int bytes_per_sample, int index) {
  const uint8_t* p = block + size_t(index) * size_t(bytes_per_sample);
  return bytes_per_sample == 1 ? p[0] : bytes_per_sample == 2 ? GetLeU16(p) : GetLeU32(p);
}

namespace {

bool MarkWidth(int bytes_per_sample) { return bytes_per_sample == 1 || bytes_per_sample == 2 || bytes_per_sample == 4; }

void PutBlockSample(uint8_t* block, int bytes_per_sample, int index, uint32_t v) {
  uint8_t* p = block + size_t(index) * size_t(bytes_per_sample);
  if (bytes_per_sample == 1)
    p[0] = uint8_t(v);
  else if (bytes_per_sample == 2)
    PutLeU16(p, uint16_t(v));
  else
    PutLeU32(p, v);
}

}  // namespace

DztMarkStyle DztMarkStyleOf(const uint8_t* first_block, const uint8_t* second_block, int bytes_per_sample) {
  if (!MarkWidth(bytes_per_sample)) return DztMarkStyle::kSuite;
  const uint32_t ones = DztAllOnes(bytes_per_sample);
  const uint32_t first = DztBlockSample(first_block, bytes_per_sample, 0);
  if (first == ones) return DztMarkStyle::kSuite;
  const uint32_t next = second_block ? DztBlockSample(second_block, bytes_per_sample, 0) : 0;
  const bool counts = second_block ? next == ((first + 1) & ones) : first == 0;
  return counts ? DztMarkStyle::kScanCounter : DztMarkStyle::kSuite;
}

DztMarkStyle ReadDztMarkStyle(const char* filename, int64_t data_offset, int64_t scan_bytes, int bytes_per_sample) {
  const int64_t pair = 2 * int64_t(bytes_per_sample);
  if (!MarkWidth(bytes_per_sample) || data_offset < 0 || scan_bytes < pair) return DztMarkStyle::kSuite;
  FileHandle file(OpenFile(filename, "rb"));
  uint8_t first[8] = {}, second[8] = {};
  if (!file || std::fseek(file.get(), long(data_offset), SEEK_SET) != 0 ||
      std::fread(first, 1, size_t(pair), file.get()) != size_t(pair))
    return DztMarkStyle::kSuite;
  // The second scan, when the file holds its pair of samples.
  const bool two = std::fseek(file.get(), long(data_offset + scan_bytes), SEEK_SET) == 0 &&
                   std::fread(second, 1, size_t(pair), file.get()) == size_t(pair);
  return DztMarkStyleOf(first, two ? second : nullptr, bytes_per_sample);
}

DztMarkStyle ReadGprMarkStyle(const char* filename, const GprFileFacts& facts) {
  if (!IsDztFormat(facts.storage_format)) return DztMarkStyle::kSuite;
  return ReadDztMarkStyle(filename, facts.data_offset, GprScanBytes(facts), facts.dzt_hdr.rh_bits() / 8);
}

bool DztMarkWordMarked(uint32_t word, int bytes_per_sample, DztMarkStyle style, DztSuiteMarkTest test) {
  if (!MarkWidth(bytes_per_sample)) return false;
  if (style == DztMarkStyle::kScanCounter) return word != 0;
  if (test == DztSuiteMarkTest::kPattern) {
    if (bytes_per_sample == 1) return (word & 0x0F) == 0x08;
    if (bytes_per_sample == 2) return (word & 0x0F00) == 0x0800;
  }
  return word == DztSuiteMarkValue(bytes_per_sample);
}

bool DztBlockMarked(const uint8_t* block, int bytes_per_sample, DztMarkStyle style, DztSuiteMarkTest test) {
  return MarkWidth(bytes_per_sample) &&
         DztMarkWordMarked(DztBlockSample(block, bytes_per_sample, 1), bytes_per_sample, style, test);
}

void PutDztMarkWords(uint8_t* block, int bytes_per_sample, DztMarkStyle style, int64_t scan, bool marked,
                     uint32_t counter_mark) {
  if (!MarkWidth(bytes_per_sample)) return;
  if (style == DztMarkStyle::kScanCounter) {
    PutBlockSample(block, bytes_per_sample, 0, uint32_t(uint64_t(scan) & DztAllOnes(bytes_per_sample)));
    PutBlockSample(block, bytes_per_sample, 1,
                   !marked ? 0u : counter_mark != 0 ? counter_mark : DztCounterMarkValue(bytes_per_sample));
    return;
  }
  PutBlockSample(block, bytes_per_sample, 0, DztAllOnes(bytes_per_sample));
  PutBlockSample(block, bytes_per_sample, 1, (marked ? 0xE8u : 0xF1u) << (8 * (bytes_per_sample - 1)));
}
