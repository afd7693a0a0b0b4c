// dzt_marks: the tick-mark conventions of DZT marker words, read and
// written alike by every program that looks at or moves marks.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "dzt_io.h"
#include "gpr_format.h"
#include "sgy_io.h"

uint32_t DztAllOnes(int bytes_per_sample) {
  return bytes_per_sample >= 4 ? 0xFFFFFFFFu : (1u << (8 * bytes_per_sample)) - 1;
}

// The marked word of the suite's convention puts 0xE8 in the sample's top byte, so 1 byte gives
// 0xE8, 2 give 0xE800 and 4 give 0xE8000000.
uint32_t DztSuiteMarkValue(int bytes_per_sample) { return 0xE8u << (8 * (bytes_per_sample - 1)); }

// The default mark word of the scan-counter style uses the same placement, so 2-byte samples give
// 0x6400.
uint32_t DztCounterMarkValue(int bytes_per_sample) { return 0x64u << (8 * (bytes_per_sample - 1)); }

// Sample `index` of a block is read little-endian, and any width other than 1 or 2 is read as 4
// bytes; that is why each entry point below checks MarkWidth first.
uint32_t DztBlockSample(const uint8_t* block, int bytes_per_sample, int index) {
  const uint8_t* p = block + size_t(index) * size_t(bytes_per_sample);
  return bytes_per_sample == 1 ? p[0] : bytes_per_sample == 2 ? GetLeU16(p) : GetLeU32(p);
}

namespace {

// Only these widths carry marker words; every public function in this file returns early, empty or
// false for any other width.
bool MarkWidth(int bytes_per_sample) { return bytes_per_sample == 1 || bytes_per_sample == 2 || bytes_per_sample == 4; }

// The mirror of DztBlockSample; a value wider than the sample keeps only its low bytes.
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

DztMarkConvention DztMarkConventionOfScans(const uint8_t* scans, int64_t count, int64_t scan_bytes,
                                           int bytes_per_sample) {
  const int64_t pair = 2 * int64_t(bytes_per_sample);
  // A scan must hold both marker words; null data, no scans or an unhandled width yields the
  // value-initialised convention.
  if (!MarkWidth(bytes_per_sample) || scans == nullptr || count < 1 || scan_bytes < pair) return {};
  // Only the first kDztMarkEvidenceScans scans are weighed, however many the data holds.
  count = std::min(count, kDztMarkEvidenceScans);
  const uint32_t ones = DztAllOnes(bytes_per_sample);
  const uint32_t first = DztBlockSample(scans, bytes_per_sample, 0);
  const DztMarkConvention counting{DztMarkStyle::kScanCounter, first};
  // One scan gives no step to measure, so it counts as a counter only when its first word is 0.
  if (count == 1) return first == 0 ? counting : DztMarkConvention{};
  // Steps of sample 0 from one scan to the next, modulo the sample width.
  int64_t by_one = 0, dropped = 0;
  uint32_t previous = first;
  for (int64_t i = 1; i < count; ++i) {
    const uint32_t word = DztBlockSample(scans + i * scan_bytes, bytes_per_sample, 0);
    // Masking makes the step wrap with the sample width: in 2-byte samples, 0xFFFF followed by
    // 0x0000 is a step of 1.
    const uint32_t step = (word - previous) & ones;
    by_one += step == 1;
    dropped += step == 2;
    previous = word;
  }
  const int64_t steps = count - 1;
  // Counting is accepted when at least three quarters of the steps are exactly 1, or when all
  // steps but one are 1 and that one is 2 (one scan skipped). With 9 scans there are 8 steps: 6
  // ones pass (24 >= 24) but 5 fail (20 < 24), and 7 ones plus one 2 pass by the second rule.
  const bool counts = (by_one > 0 && 4 * by_one >= 3 * steps) || (by_one == steps - 1 && dropped == 1);
  return counts ? counting : DztMarkConvention{};
}

namespace {

// The convention of a file whose scans of `scan_bytes` start at
// `data_offset`, from the first scans it holds whole (none: the suite's).
DztMarkConvention ReadDztMarkConvention(const char* filename, int64_t data_offset, int64_t scan_bytes,
                                        int bytes_per_sample) {
  const int64_t pair = 2 * int64_t(bytes_per_sample);
  if (!MarkWidth(bytes_per_sample) || data_offset < 0 || scan_bytes < pair) return {};
  FileHandle file(OpenFile(filename, "rb"));
  if (!file) return {};
  // The first pair of samples of each of the first scans the file holds
  // whole, packed one pair after the other.
  std::vector<uint8_t> pairs;
  pairs.reserve(size_t(kDztMarkEvidenceScans * pair));
  // Only the first two samples of each scan are read; reading stops at the first failed seek or
  // short read, so a file cut inside the early scans gives fewer pairs.
  for (int64_t i = 0; i < kDztMarkEvidenceScans; ++i) {
    // Eight bytes hold one pair at the widest width, 4 bytes.
    uint8_t one[8] = {};
    if (std::fseek(file.get(), long(data_offset + i * scan_bytes), SEEK_SET) != 0 ||
        std::fread(one, 1, size_t(pair), file.get()) != size_t(pair))
      break;
    pairs.insert(pairs.end(), one, one + pair);
  }
  // The packed pairs are passed as scans of `pair` bytes, so sample 0 is found at the right
  // stride; when no pair was read the count is 0 and the default convention comes back.
  return DztMarkConventionOfScans(pairs.data(), int64_t(pairs.size()) / pair, pair, bytes_per_sample);
}

}  // namespace

DztMarkConvention ReadGprMarkConvention(const char* filename, const GprFileFacts& facts) {
  // Formats other than DZT get kNone, which makes PutDztMarkWords write nothing and every mark
  // test false.
  if (!IsDztFormat(facts.storage_format)) return {DztMarkStyle::kNone, 0};
  return ReadDztMarkConvention(filename, facts.data_offset, GprScanBytes(facts), facts.dzt_hdr.rh_bits() / 8);
}

DztMarkConvention ReadGprMarkConvention(const char* filename, const DztHdr& hdr, int num_hdrs, int64_t data_offset) {
  GprFileFacts facts;
  facts.storage_format = DZT;
  facts.dzt_hdr = hdr;
  facts.channels = num_hdrs;
  facts.data_offset = data_offset;
  // Only the fields the overload above uses are filled: format, header, channels, data offset and
  // trace size, e.g. 16 bits and 512 samples give 1024 bytes.
  facts.trace_bytes = int64_t(hdr.rh_bits() / 8) * hdr.rh_nsamp();
  return ReadGprMarkConvention(filename, facts);
}

bool DztMarkWordMarked(uint32_t word, int bytes_per_sample, DztMarkStyle style, DztSuiteMarkTest test) {
  if (!MarkWidth(bytes_per_sample) || style == DztMarkStyle::kNone) return false;
  // Under the counter style, any nonzero second word is a mark, whatever its value.
  if (style == DztMarkStyle::kScanCounter) return word != 0;
  // The pattern test reads one nibble: for 1 byte the low nibble must be 8 (0xE8 passes, 0xF1 does
  // not), for 2 bytes bits 8 to 11 (0xE800 passes); 4-byte words fall through to the exact test.
  if (test == DztSuiteMarkTest::kPattern) {
    if (bytes_per_sample == 1) return (word & 0x0F) == 0x08;
    if (bytes_per_sample == 2) return (word & 0x0F00) == 0x0800;
  }
  return word == DztSuiteMarkValue(bytes_per_sample);
}

// The mark lives in sample 1 of the block; sample 0 holds the counter or the all-ones word.
bool DztBlockMarked(const uint8_t* block, int bytes_per_sample, DztMarkStyle style, DztSuiteMarkTest test) {
  return MarkWidth(bytes_per_sample) &&
         DztMarkWordMarked(DztBlockSample(block, bytes_per_sample, 1), bytes_per_sample, style, test);
}

void PutDztMarkWords(uint8_t* block, int bytes_per_sample, const DztMarkConvention& marks, int64_t scan,
                     bool marked, uint32_t counter_mark) {
  if (!MarkWidth(bytes_per_sample) || marks.style == DztMarkStyle::kNone) return;
  if (marks.style == DztMarkStyle::kScanCounter) {
    // Counts continue from the first scan's count and wrap with the width: first_count 0xFFFE plus
    // scan 3 in 2-byte samples writes 0x0001.
    const uint64_t count = uint64_t(marks.first_count) + uint64_t(scan);
    PutBlockSample(block, bytes_per_sample, 0, uint32_t(count & DztAllOnes(bytes_per_sample)));
    PutBlockSample(block, bytes_per_sample, 1,
                   !marked ? 0u : counter_mark != 0 ? counter_mark : DztCounterMarkValue(bytes_per_sample));
    return;
  }
  PutBlockSample(block, bytes_per_sample, 0, DztAllOnes(bytes_per_sample));
  // For 2-byte samples this writes 0xFFFF, then 0xE800 when marked or 0xF100 when not; 0xF100
  // fails both the exact test and the pattern test.
  PutBlockSample(block, bytes_per_sample, 1, (marked ? 0xE8u : 0xF1u) << (8 * (bytes_per_sample - 1)));
}
