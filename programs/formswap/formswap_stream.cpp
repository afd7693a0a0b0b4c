// Block sizing and the DZT trace former.
#include "formswap_stream.h"

#include <algorithm>

#include "gen_io.h"
#include "platform.h"

ConversionSizes SizeConversion(const ScanLayout& layout) {
  ConversionSizes s;
  int bytes = DataElementBytes(layout.in_type);
  s.disk_trace_bytes = int64_t(bytes) * layout.samples + layout.trace_header_bytes;
  s.disk_chunk_bytes = s.disk_trace_bytes * std::max(layout.channels, 1);
  s.file_bytes = layout.total_traces * s.disk_chunk_bytes;
  s.data_offset = layout.storage_format == SEGY  ? 3600
                  : layout.storage_format == DT1 ? 0
                                               : int64_t(std::max(layout.channels, 1)) * layout.file_header_bytes;
  if (layout.data_offset >= 0) s.data_offset = layout.data_offset;
  s.total_file_bytes = s.data_offset + s.file_bytes;
  if (s.disk_chunk_bytes <= 0) return s;
  int64_t scans = std::max<int64_t>(1, kBlockBytes / s.disk_chunk_bytes);
  s.block_bytes = std::min(scans * s.disk_chunk_bytes, std::max(s.file_bytes, s.disk_chunk_bytes));
  s.num_blocks = (s.file_bytes + s.block_bytes - 1) / s.block_bytes;
  s.progress_step = std::max<int64_t>(1, s.num_blocks / 10);
  return s;
}

void ConvertTraceSamples(const ScanLayout& layout, const uint8_t* src, size_t n, SampleTarget target, void* out) {
  const int64_t divisor = target == SampleTarget::kDzt8 ? layout.divisor8 : layout.divisor16;
  if (divisor > 0)
    ConvertDividedSamples(src, n, divisor, target, out);
  else
    ConvertSamples(layout.in_type, layout.big_endian, src, n, target, out);
}

// ---------------------------------------------------------------- DZT traces
int DztOutputSamples(int in_samples) {
  if (in_samples > 32768 || in_samples < 1) return 0;
  int n = 2;
  while (n < in_samples) n *= 2;
  return n;
}

void InitDztTraceForm(DztTraceForm& form, int output_datatype, int in_samples,
                      const std::vector<int>* marks) {
  bool eight = output_datatype == ELEM_S8 || output_datatype == ELEM_U8;
  form.target = eight ? SampleTarget::kDzt8 : SampleTarget::kDzt16;
  form.mid_value = eight ? 128 : 32768;
  form.in_samples = in_samples;
  form.out_samples = DztOutputSamples(in_samples);
  form.marks = marks;
  form.next_mark = 0;
  form.trace_index = 0;
  size_t width = eight ? 1 : 2;
  form.trace.assign(size_t(form.out_samples) * width, 0);
  form.words.assign(eight ? 0 : size_t(in_samples), 0);
  for (int i = in_samples; i < form.out_samples; ++i) {
    if (eight) form.trace[size_t(i)] = uint8_t(form.mid_value);
    else PutLeU16(&form.trace[size_t(i) * 2], uint16_t(form.mid_value));
  }
}

namespace {

// True when the trace index is the next MRK entry.  The list is read as
// ascending trace indices counted from 0: entries below the index are past
// and skipped, an entry above it ends the search.
bool TraceIsMarked(DztTraceForm& form) {
  const std::vector<int>& m = *form.marks;
  while (form.next_mark < m.size() && m[form.next_mark] < form.trace_index) ++form.next_mark;
  if (form.next_mark < m.size() && m[form.next_mark] == form.trace_index) {
    ++form.next_mark;
    return true;
  }
  return false;
}

}  // namespace

int DztMarkerBytes(const ScanLayout& layout) {
  return layout.in_type == ELEM_U8 ? 1 : layout.in_type == ELEM_U16 ? 2 : 4;
}

const std::vector<uint8_t>& FormDztTrace(DztTraceForm& form, const ScanLayout& layout,
                                         const uint8_t* samples, const uint8_t* marker_source) {
  bool eight = form.target == SampleTarget::kDzt8;
  if (eight) {
    ConvertTraceSamples(layout, samples, size_t(form.in_samples), form.target, form.trace.data());
  } else {
    // Converted in host order, then stored little-endian.
    ConvertTraceSamples(layout, samples, size_t(form.in_samples), form.target, form.words.data());
    for (int i = 0; i < form.in_samples; ++i) PutLeU16(&form.trace[size_t(i) * 2], form.words[size_t(i)]);
  }
  const int in_elem = DztMarkerBytes(layout);
  const bool from_mrk = form.marks && !form.marks->empty();
  uint32_t marker;
  if (from_mrk) {
    marker = TraceIsMarked(form) ? (eight ? kDztMarked8 : kDztMarked16)
                                 : (eight ? kDztUnmarked8 : kDztUnmarked16);
  } else if (marker_source && form.in_samples > 1) {
    const int elem = in_elem;
    uint8_t one[2] = {};
    uint16_t wide = 0;
    // A marker word is a bit pattern (0xE8 or 0xF1 in its high byte), not
    // a sample: signed 32-bit ones keep their high bits as unsigned ones do.
    const int marker_type = layout.in_type == ELEM_S32 ? ELEM_U32 : layout.in_type;
    ConvertSamples(marker_type, false, marker_source + elem, 1, form.target,
                   eight ? static_cast<void*>(one) : static_cast<void*>(&wide));
    marker = eight ? one[0] : wide;
  } else {
    marker = eight ? kDztUnmarked8 : kDztUnmarked16;
  }
  if (!from_mrk && CountsScans(form.mark_convention.style) && form.out_samples > 1) {
    // The scan counter goes on as the input's; a mark keeps its value
    // where the conversion leaves one.
    const bool marked = marker_source && DztBlockMarked(marker_source, in_elem, form.mark_convention.style);
    PutDztMarkWords(form.trace.data(), eight ? 1 : 2, form.mark_convention, form.trace_index, marked, marker);
  } else if (eight) {
    form.trace[0] = 0xFF;
    if (form.out_samples > 1) form.trace[1] = uint8_t(marker);
  } else {
    PutLeU16(&form.trace[0], 0xFFFF);
    if (form.out_samples > 1) PutLeU16(&form.trace[2], uint16_t(marker));
  }
  ++form.trace_index;
  return form.trace;
}
