// The one rule for narrowing the signed 32-bit samples of recent units'
// DZT files: a power-of-two divisor found from the channel's range.
#include <algorithm>
#include <cstdint>
#include <string>

#include "gen_io.h"
#include "platform.h"

// Only 32-bit signed samples of the two DZT formats are narrowed by this rule.
bool DztSamplesNarrowedByRange(const GprFileFacts& facts) {
  return (facts.storage_format == DZT || facts.storage_format == MOD_DZT) && facts.data_type == ELEM_S32;
}

int ScanSigned32Range(const char* filename, const GprFileFacts& facts, Signed32Range* range) {
  Signed32Range r;
  if (range != nullptr) *range = r;
  // `range` is reset before anything else, so a failed call leaves it empty; status 3 covers a
  // null `range` and samples that are not signed 32-bit.
  if (range == nullptr || facts.data_type != ELEM_S32) return 3;
  GprTraceReader in;
  int status = in.Open(filename, facts);
  if (status != 0) return status;
  const int64_t header = facts.trace_header_bytes;
  const int64_t samples = (in.trace_bytes() - header) / 4;
  int32_t lo = INT32_MAX, hi = INT32_MIN;
  const uint8_t* block = nullptr;
  for (int64_t n; (n = in.NextBlock(0, &block)) > 0;) {
    for (int64_t t = 0; t < n; ++t) {
      const uint8_t* p = block + t * in.trace_bytes() + header;
      // Samples 0 and 1 are the marker words.
      for (int64_t i = 2; i < samples; ++i) {
        const int32_t v = int32_t(GetLeU32(p + 4 * i));
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
      // Samples 0 and 1 are excluded, so a trace of two or fewer samples adds nothing to the
      // count.
      r.count += std::max<int64_t>(samples - 2, 0);
    }
  }
  // With nothing counted, min and max keep Signed32Range's defaults rather than the loop's
  // sentinels.
  if (r.count > 0) r.min = lo, r.max = hi;
  *range = r;
  return in.status();
}

int64_t Signed32NarrowingFactor(const Signed32Range& range, int out_bits) {
  // Bounds of the output width: 16 bits give 32767 and -32768.
  const int64_t top = (int64_t(1) << (out_bits - 1)) - 1, bottom = -top - 1;
  int64_t f = 1;
  while (NarrowSigned32(range.max, f) > top || NarrowSigned32(range.min, f) < bottom) f *= 2;
  return f;
}

std::string Signed32NarrowingText(int64_t factor) { return "samples divided by " + std::to_string(factor); }
