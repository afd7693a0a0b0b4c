// The conversion loop of FORMSWAP.
#include "formswap_convert.h"

#include <algorithm>
#include <new>

#include "gen_io.h"
#include "gpr_write.h"
#include "platform.h"

// Little-endian signed 16-bit SEG-Y input already matches the output samples, so whole trace
// records can be copied without converting.
bool SegyRawCopy(const ScanLayout& layout) {
  return layout.storage_format == SEGY && layout.in_type == ELEM_S16 && !layout.big_endian;
}

namespace {

bool IsDzt(const ScanLayout& l) { return l.storage_format == DZT || l.storage_format == MOD_DZT; }

// Packs the samples as little-endian 16-bit values into the reused byte buffer and reports whether
// the write succeeded.
bool WriteSamples16(OutputFile& out, const std::vector<int16_t>& samples, std::vector<uint8_t>& bytes) {
  bytes.resize(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) PutLeI16(&bytes[i * 2], samples[i]);
  return out.Write(bytes.data(), bytes.size());
}

}  // namespace

// The reader treats each scan, disk_chunk_bytes long and starting at data_offset, as one record.
int OpenScans(const char* filename, const ConversionSizes& sizes, GprTraceReader* reader) {
  return reader->Open(filename, GprRecordFacts(sizes.data_offset, sizes.disk_chunk_bytes));
}

int StreamScans(const ScanLayout& layout, const ConversionSizes& sizes, GprTraceReader& in,
                ConversionOutputs& outs) {
  if (!ConvertibleInputType(layout.in_type)) return 13;
  // A block must hold at least one whole scan; this and a failed allocation both return 1.
  if (sizes.block_bytes < sizes.disk_chunk_bytes || sizes.disk_chunk_bytes <= 0) return 1;
  std::vector<uint8_t> block;
  try {
    block.resize(size_t(sizes.block_bytes));
  } catch (const std::bad_alloc&) {
    return 1;
  }
  // Any other nonzero reader status returns 9; Seek(0) starts at the first scan.
  if (in.status() == 2) return 1;  // the reader's own block
  if (in.status() != 0) return 9;
  in.Seek(0);

  const bool dzt_input = IsDzt(layout);
  const bool dt1_raw = layout.storage_format == DT1;
  const bool sgy_raw = SegyRawCopy(layout);
  const size_t n = size_t(layout.samples);
  // Sized once so that every trace reuses the buffers.
  if (outs.dt1_form) outs.dt1_form->samples.assign(n, 0);
  if (outs.sgy_form) outs.sgy_form->samples.assign(n, 0);
  std::vector<uint8_t> bytes;
  bool short_write = false;
  int64_t position = sizes.data_offset;

  for (int64_t k = 0; k < sizes.num_blocks; ++k) {
    if (k % sizes.progress_step == 0) {
      std::fputc('.', stdout);
      std::fflush(stdout);
    }
    // The last block may be shorter; scans counts only the whole scans in it.
    int64_t want = std::min(sizes.block_bytes, sizes.total_file_bytes - position);
    if (want <= 0) break;
    int64_t scans = want / sizes.disk_chunk_bytes;
    const GprGridView view{block.data(), scans, sizes.disk_chunk_bytes, 1};
    if (in.ReadGrid(view, 0, scans) != 0) return 9;
    position += want;

    // Each output tracks its own success. Raw DT1 and SEG-Y copies are written as a whole block,
    // and the rest trace by trace.
    bool dzt_ok = outs.dzt != nullptr, dt1_ok = outs.dt1 != nullptr, sgy_ok = outs.sgy != nullptr;
    if (dt1_ok && dt1_raw) dt1_ok = outs.dt1->Write(block.data(), size_t(scans * sizes.disk_chunk_bytes));
    if (sgy_ok && sgy_raw)
      sgy_ok = WriteSegyTraceRecords(*outs.sgy, outs.sgy_form->reel, block.data(),
                                     size_t(scans * sizes.disk_chunk_bytes), size_t(sizes.disk_chunk_bytes));

    // The DZT mark convention is detected from the first block only.
    if (k == 0 && dzt_ok && dzt_input && scans > 0 && layout.samples > 1)
      outs.dzt_form->mark_convention =
          DztMarkConventionOfScans(block.data(), scans, sizes.disk_chunk_bytes, DztMarkerBytes(layout));
    for (int64_t j = 0; j < scans; ++j) {
      const uint8_t* scan = block.data() + j * sizes.disk_chunk_bytes;
      // The selected channel's trace, its samples, and the trace header.
      const uint8_t* trace = scan + (dzt_input ? layout.channel * sizes.disk_trace_bytes : 0);
      const uint8_t* samples = trace + layout.trace_header_bytes;
      if (dzt_ok) {
        const auto& t = FormDztTrace(*outs.dzt_form, layout, samples, dzt_input ? scan : nullptr);
        dzt_ok = outs.dzt->Write(t.data(), t.size());
      }
      if (dt1_ok && !dt1_raw) {
        Dt1TraceForm& d = *outs.dt1_form;
        ConvertTraceSamples(layout, samples, n, SampleTarget::kSigned16, d.samples.data());
        SetSsTraceHdr(d.trace_num, d.position, float(n), d.elevation, 2.0f, d.trace_num,
                      d.num_stacks, d.time_window, 0.0f, 0.0f, 0.0f, 0.0f, nullptr, &d.hdr);
        dt1_ok = outs.dt1->Write(d.hdr.b, kSsTraceHdrBytes) && WriteSamples16(*outs.dt1, d.samples, bytes);
        // The DT1 trace number is kept as a float and advanced once per written trace.
        d.trace_num += 1.0f;
      }
      if (sgy_ok && !sgy_raw) {
        SgyTraceForm& s = *outs.sgy_form;
        double elevation = 0.0, pos = 0.0;
        if (layout.storage_format == DT1) {  // the DT1 trace's own position and elevation
          pos = GetLeF32(trace + 4 * kSsPosition);
          elevation = GetLeF32(trace + 4 * kSsElevation);
        }
        ConvertTraceSamples(layout, samples, n, SampleTarget::kSigned16, s.samples.data());
        SetSgyTraceHeader(s.trace_num, s.ant_sep, elevation, pos, s.lag, int(n), s.sample_interval,
                          &s.hdr);
        // The trace's sample interval is passed into the reel state.
        StateSegyTraceInterval(s.reel, s.hdr.b);
        sgy_ok = outs.sgy->Write(s.hdr.b, kSegyTraceHdrBytes) && WriteSamples16(*outs.sgy, s.samples, bytes);
        ++s.trace_num;
      }
    }
    // A failed write on any open output ends the loop after the block, and the function returns
    // 10.
    if ((outs.dzt && !dzt_ok) || (outs.dt1 && !dt1_ok) || (outs.sgy && !sgy_ok)) short_write = true;
    if (short_write) break;
  }
  return short_write ? 10 : 0;
}
