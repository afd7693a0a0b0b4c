// FORMSWAP's streaming core: the block sizing and the forming of every
// output trace from the scans of a block.  The outputs are the platform's
// OutputFile (written under a temporary name and renamed when complete).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formswap_samples.h"
#include "radarfile.h"
#include "platform.h"

// Where the scans of an input lie and what their samples are.
struct ScanLayout {
  int storage_format = 0;       // 1 or 8 DZT, 2 DT1, 3 SEG-Y, 4 user-defined
  int in_type = 0;              // element type of the samples
  bool big_endian = false;      // SEG-Y input stored big-endian
  int channels = 1;
  int channel = 0;              // selected channel, 0-based
  int64_t file_header_bytes = 0;   // per channel
  int64_t trace_header_bytes = 0;  // before the samples of each trace
  int samples = 0;              // per trace
  int64_t total_traces = 0;     // scans
  int64_t data_offset = -1;     // first byte of the scans when not right after the headers
  // Signed 32-bit DZT samples: divisors for 16-bit and 8-bit outputs (0:
  // the fixed conversion of the element type).
  int64_t divisor16 = 0, divisor8 = 0;
};

// Converts `n` samples of the input's trace into `out` (as ConvertSamples):
// by the layout's divisor for the target's width when it has one.
void ConvertTraceSamples(const ScanLayout& layout, const uint8_t* src, size_t n, SampleTarget target, void* out);

// Block sizing of one conversion (bytes).
struct ConversionSizes {
  int64_t disk_trace_bytes = 0;
  int64_t disk_chunk_bytes = 0;  // one scan: a trace of every channel
  int64_t file_bytes = 0;
  int64_t total_file_bytes = 0;
  int64_t data_offset = 0;       // first byte of the first scan
  int64_t block_bytes = 0;
  int64_t num_blocks = 0;
  int64_t progress_step = 1;
};

constexpr int64_t kBlockBytes = 65536;

// Sizes for a layout.  A block holds as many whole scans as fit in 64 KB,
// and at least one: a scan larger than 64 KB is read one at a time.
ConversionSizes SizeConversion(const ScanLayout& layout);

// The DZT output's trace former: unsigned 8- or 16-bit traces of a power-of-
// two length with the two marker samples in front.
struct DztTraceForm {
  SampleTarget target = SampleTarget::kDzt16;
  int in_samples = 0;
  int out_samples = 0;
  uint32_t mid_value = 32768;
  std::vector<uint8_t> trace;       // out_samples elements, little-endian
  std::vector<uint16_t> words;      // converted 16-bit samples in host order
  const std::vector<int>* marks = nullptr;  // MRK trace indices, or none
  size_t next_mark = 0;
  int64_t trace_index = 0;
  // A DZT input's marker-word convention, from its first scans (set by the
  // caller): a scan counter's input gives a scan counter's output (without
  // an MRK file), counting on from the input's first count.
  DztMarkConvention mark_convention;
};

// Output sample count of a DZT output: the input count when it is a power of
// two, else the next power of two; 0 when the input has more than 32768.
int DztOutputSamples(int in_samples);
// Sets up the former: `output_datatype` 1 or -1 gives 8-bit, anything else
// 16-bit.  `marks` (may be null or empty) stays owned by the caller.
void InitDztTraceForm(DztTraceForm& form, int output_datatype, int in_samples,
                      const std::vector<int>* marks);
// Bytes of a DZT input's marker words.
int DztMarkerBytes(const ScanLayout& layout);
// Forms the DZT trace of one scan.  `samples` is the input trace's first
// sample; `marker_source` the first-channel trace's first sample of a DZT
// input (null for other inputs).  Returns the bytes to write.
const std::vector<uint8_t>& FormDztTrace(DztTraceForm& form, const ScanLayout& layout,
                                         const uint8_t* samples, const uint8_t* marker_source);

// Marker values of a DZT output trace.
constexpr uint16_t kDztMarked16 = 0xE800, kDztUnmarked16 = 0xF000;
constexpr uint8_t kDztMarked8 = 0xE8, kDztUnmarked8 = 0xF0;
