// Raw grid and 8-bit image readers for files of known layout, and the
// conversion of stored samples to display bytes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gen_io.h"
#include "record_stream.h"
#include "sgy_io.h"
#include "zr_util1.h"

// Indexed by the status GetGprSubGrid returns. Status 3 also covers a negative first_trace,
// num_cols or file_header_bytes, and status 4 covers a negative total_samps.
const char* const GetGprSubGridMsg[9] = {
    "GetGprSubGrid(): No errors.",
    "GetGprSubGrid() Error: fopen() of GPR data file failed.",
    "GetGprSubGrid() Error: Short count from fread().",
    "GetGprSubGrid() Error: EOF encountered -- grid rows exceed number of scans.",
    "GetGprSubGrid() Error: Number of samples exceeds number of grid rows.",
    "GetGprSubGrid() Error: Unable to allocate temporaray storage.",
    "GetGprSubGrid() Error: NULL pointer in argument list.",
    "GetGprSubGrid() Error: Invalid datatype.",
    "GetGprSubGrid() Error: trace header not multiple of sample size.",
};

// Indexed by the status GetSubImage8 returns. Status 3 also covers a negative first_trace or
// header size and a num_cols below 1.
const char* const GetSubImage8Msg[9] = {
    "GetSubImage8(): No errors.",
    "GetSubImage8() Error: Unable to open input data file.",
    "GetSubImage8() Error: Short count from fread().",
    "GetSubImage8() Error: EOF encountered -- image cols exceed number of scans.",
    "GetSubImage8() Error: Last scan sample exceeds number of image rows.",
    "GetSubImage8() Error: Unable to allocate temporaray storage.",
    "GetSubImage8() Error: Invalid data type specified.",
    "GetSubImage8() Error: NULL pointer in argument list.",
    "GetSubImage8() Error: Max and min values must be given for float point data.",
};

// ---------------------------------------------------------------- conversion
namespace {

// Linear scaling of [lo, hi] onto 0..255, clamped and truncated, in the
// precision R.  NaN takes the byte of value 0.
template <typename R>
struct Scale {
  // range falls back to 1 when hi is not above lo, so the division never divides by zero. For
  // example lo = -1 and hi = 1 give range 2, and v = 0 gives (0 + 1) / 2 * 255 = 127.5, which
  // truncates to 127.
  R lo, hi, range;
  uint8_t zero_byte;
  // zero_byte is set in the body because it calls operator(), which needs lo, hi and range already
  // in place.
  Scale(double min_val, double max_val) : lo(R(min_val)), hi(R(max_val)), range(hi > lo ? hi - lo : R(1)) {
    zero_byte = (*this)(R(0));
  }
  uint8_t operator()(R v) const {
    // NaN fails every comparison, so std::clamp would hand it through unchanged; it is mapped to
    // the byte of 0 before that can happen.
    if (std::isnan(v)) return zero_byte;
    v = std::clamp(v, lo, hi);
    // Divided before the product, so the range ends map exactly to 0 and 255.
    R y = (v - lo) / range * R(255);
    // The outer clamp keeps y inside 0..255 before the conversion to int, which truncates: 254.9
    // becomes 254.
    return uint8_t(int(std::clamp(y, R(0), R(255))));
  }
};

// Runs `conv` over every sample: the type is fixed at compile time, so the
// loop has no call through a pointer.
template <typename Load, typename Conv>
void ConvertRun(const uint8_t* src, int bytes, int64_t n, uint8_t* out, int64_t out_stride, Load load,
                Conv conv) {
  // src advances one stored sample per step and out advances by out_stride. A stride of 1 fills
  // consecutive bytes (an image row); a stride of the image width walks down a column.
  for (int64_t i = 0; i < n; ++i, src += bytes, out += out_stride) *out = uint8_t(conv(load(src)));
}

}  // namespace

// Returns false for a datatype it does not know and writes nothing. Integer types without a given
// range map by fixed shifts or offsets, for example U16 0xABCD becomes 0xAB. Float types always go
// through Scale with min_val and max_val.
bool SamplesToImage8(int datatype, int if_image, double min_val, double max_val, const uint8_t* src,
                     int64_t n, uint8_t* out, int64_t out_stride) {
  auto u8 = [](const uint8_t* p) { return uint32_t(*p); };
  auto u16 = [](const uint8_t* p) { return uint32_t(GetLeU16(p)); };
  auto u32 = [](const uint8_t* p) { return GetLeU32(p); };
  auto s32 = [](const uint8_t* p) { return GetLeI32(p); };
  switch (datatype) {
    case ELEM_U8: ConvertRun(src, 1, n, out, out_stride, u8, [](uint32_t v) { return v; }); return true;
    case ELEM_S8:
      // The signed byte is offset by 128, so -128 maps to 0 and 127 maps to 255.
      ConvertRun(src, 1, n, out, out_stride, u8, [](uint32_t v) { return int(int8_t(v)) + 128; });
      return true;
    case ELEM_U16: ConvertRun(src, 2, n, out, out_stride, u16, [](uint32_t v) { return v >> 8; }); return true;
    case ELEM_S16:
      // -32768 maps to 0 / 256 = 0, and 32767 maps to 65535 / 256 = 255.
      ConvertRun(src, 2, n, out, out_stride, u16, [](uint32_t v) { return (int(int16_t(v)) + 32768) / 256; });
      return true;
    // Twelve significant bits: 4095 >> 4 = 255.
    case ELEM_U12: ConvertRun(src, 2, n, out, out_stride, u16, [](uint32_t v) { return v >> 4; }); return true;
    // A 24-bit value held in 4 bytes: 0xFFFFFF >> 16 = 255.
    case ELEM_U24: ConvertRun(src, 4, n, out, out_stride, u32, [](uint32_t v) { return v >> 16; }); return true;
    case ELEM_U32:
      if (if_image) {
        ConvertRun(src, 4, n, out, out_stride, u32, [](uint32_t v) { return v >> 24; });
      } else {
        // Without a usable min/max pair, the full unsigned 32-bit range is scaled onto 0..255.
        Scale<double> s = min_val < max_val ? Scale<double>(min_val, max_val) : Scale<double>(0.0, 4294967295.0);
        ConvertRun(src, 4, n, out, out_stride, u32, [&](uint32_t v) { return s(double(v)); });
      }
      return true;
    case ELEM_S32:
      if (if_image) {
        // Offsetting by 2^31 moves the value into 0..4294967295, and 4294967295 / 16843009 = 255
        // exactly, so the top value maps to 255 and -2147483648 maps to 0.
        ConvertRun(src, 4, n, out, out_stride, s32,
                   [](int32_t v) { return (int64_t(v) + 2147483648LL) / 16843009LL; });
      } else {
        Scale<double> s =
            min_val < max_val ? Scale<double>(min_val, max_val) : Scale<double>(-2147483648.0, 2147483647.0);
        ConvertRun(src, 4, n, out, out_stride, s32, [&](int32_t v) { return s(double(v)); });
      }
      return true;
    case ELEM_F32: {
      // Scaled in float precision. GetSubImage8 refuses float data unless min_data_val <
      // max_data_val.
      Scale<float> s(min_val, max_val);
      ConvertRun(src, 4, n, out, out_stride, [](const uint8_t* p) { return GetLeF32(p); },
                 [&](float v) { return s(v); });
      return true;
    }
    case ELEM_F64: {
      Scale<double> s(min_val, max_val);
      ConvertRun(src, 8, n, out, out_stride, [](const uint8_t* p) { return GetLeF64(p); },
                 [&](double v) { return s(v); });
      return true;
    }
    default: return false;
  }
}

// ---------------------------------------------------------------- grid reader
int GetGprSubGrid(const char* filename, int datatype, int64_t file_header_bytes, int64_t trace_header_bytes,
                  int64_t first_trace, int64_t total_samps, int64_t num_cols, int64_t num_rows,
                  const GprGridView& grid) {
  if (gpr_debug) {
    std::printf(
        "GetGprSubGrid():  filename = %s datatype = %ld  first_trace = %ld\n\t\t\ttotal_samps = %ld num_cols = "
        "%ld  num_rows = %ld\n\t\t\tfile_header_bytes = %ld  trace_header_bytes = %ld",
        filename ? filename : "", long(datatype), long(first_trace), long(total_samps), long(num_cols),
        long(num_rows), long(file_header_bytes), long(trace_header_bytes));
    DebugPause();
  }
  // The null checks come before the datatype checks, so a null argument reports 6 even when the
  // datatype is also bad.
  if (grid.data == nullptr || filename == nullptr) return 6;
  const int size = DataElementBytes(datatype);
  // The grid must store elements of exactly the file's sample size, because records are copied
  // byte for byte.
  if (size == 0 || grid.elem_bytes != size) return 7;
  // The trace header is stored in the grid as leading rows of samples, so it must be a whole
  // number of samples.
  if (trace_header_bytes < 0 || trace_header_bytes % size != 0) return 8;
  const int64_t header_samps = trace_header_bytes / size;
  // A column must hold the header samples plus the trace samples. For example, 512 samples of 2
  // bytes with a 240-byte header give 120 header samples and need at least 632 rows.
  if (total_samps < 0 || num_rows < total_samps + header_samps) return 4;
  if (first_trace < 0 || num_cols < 0 || file_header_bytes < 0) return 3;
  GPR_ASSERT(grid.num_cols >= num_cols && grid.num_rows >= num_rows, "gen_io");

  const int64_t record_bytes = (total_samps + header_samps) * size;
  // Nothing to read returns 0 before any file is opened.
  if (record_bytes == 0 || num_cols == 0) return 0;
  RecordReader in;
  in.record_bytes = record_bytes;
  // Reserve is called before Open; a failed reservation gives 5 and a failed open gives 1.
  if (!in.Reserve()) return 5;
  if (!in.Open(filename, file_header_bytes, record_bytes)) return 1;
  in.SeekRecord(first_trace);
  int64_t done = 0;
  // When a grid column is exactly one record, all columns are read in one call. Otherwise each
  // record is copied into the top of its column, and the rows below it are left as they were.
  if (grid.num_rows * size == record_bytes) {
    done = in.ReadInto(grid.data, num_cols);
  } else {
    for (; done < num_cols; ++done) {
      const uint8_t* rec = in.Next();
      if (rec == nullptr) break;
      std::memcpy(grid.Col(done), rec, size_t(record_bytes));
    }
  }
  if (done == num_cols) return 0;
  // Running out at the end of the file reports 3; any other short read reports 2.
  return in.at_eof ? 3 : 2;
}

// ---------------------------------------------------------------- image reader
int GetSubImage8(const char* filename, int datatype, int if_image, double min_data_val, double max_data_val,
                 int64_t file_header_bytes, int64_t trace_header_bytes, int64_t first_trace, int64_t last_trace,
                 int64_t skip_traces, int64_t first_samp, int64_t total_samps, int64_t num_cols,
                 int64_t num_rows, GprImage8* image) {
  if (gpr_debug) {
    std::printf(
        "GetSubImage8():  filename = %s datatype = %ld  first_trace = %ld\n\rfirst_samp = %ld  total_samps = %ld  "
        "num_cols = %ld  num_rows = %ld\n\rfile_header_bytes = %ld  trace_header_bytes = %ld  skip_traces = "
        "%ld\n\rmin_data_val = %g  max_data_val = %g  if_image = %d  last_trace = %ld\n",
        filename ? filename : "", long(datatype), long(first_trace), long(first_samp), long(total_samps),
        long(num_cols), long(num_rows), long(file_header_bytes), long(trace_header_bytes), long(skip_traces),
        min_data_val, max_data_val, if_image, long(last_trace));
    DebugPause();
  }
  if (filename == nullptr || image == nullptr) return 7;
  // The row window must lie inside the trace. For example, first_samp 10 with num_rows 100 needs
  // total_samps of at least 110.
  if (first_samp < 0 || num_rows < 1 || first_samp + num_rows > total_samps) return 4;
  const int size = DataElementBytes(datatype);
  if (size == 0) return 6;
  // Float data has no natural range to scale from, so both ends must be given.
  if ((datatype == ELEM_F32 || datatype == ELEM_F64) && !(min_data_val < max_data_val)) return 8;
  // A negative skip is treated as no skip.
  if (skip_traces < 0) skip_traces = 0;
  // In image mode a record is one image row of num_cols samples, so the
  // columns cannot start further in than its first sample.
  const int64_t record_samps = if_image ? num_cols : total_samps;
  if (if_image && first_samp > 0) return 4;
  if (first_trace < 0 || num_cols < 1 || file_header_bytes < 0 || trace_header_bytes < 0) return 3;
  GPR_ASSERT(image->num_rows >= num_rows && image->num_cols >= num_cols, "gen_io");
  // For example, 512 two-byte samples behind a 240-byte header give 1264-byte records.
  const int64_t record_bytes = record_samps * size + trace_header_bytes;
  if (gpr_debug) {
    std::printf("samp_size = %ld  disk_trace_size = %ld  total_samps = %ld\n", long(size), long(record_bytes),
                long(record_samps));
    DebugPause();
    if (if_image) std::printf("image data selected\n");
  }

  RecordReader in;
  in.record_bytes = record_bytes;
  if (!in.Reserve()) return 5;
  if (!in.Open(filename, file_header_bytes, record_bytes)) return 1;
  in.SeekRecord(first_trace);

  int status = 0;
  // In image mode each record fills one image row; otherwise it fills one image column.
  const int64_t outer = if_image ? num_rows : num_cols;
  for (int64_t k = 0; k < outer; ++k) {
    if (if_image) status = 0;
    const uint8_t* rec = in.Next();
    // The loop stops at the first missing record: status 3 at the end of the file, otherwise 2.
    if (rec == nullptr) {
      status = in.at_eof ? 3 : 2;
      if (gpr_debug)
        std::printf(if_image ? "fread error - get trace loop. row=%ld error=%d traces_read=%ld\n"
                             : "fread error - get trace loop. col=%ld error=%d traces_read=%ld\n",
                    long(k), status, long(in.next_index - first_trace));
      break;
    }
    // A successful read clears a status of 2 left by the previous skip, so that status survives
    // only when the skip came after the last row or column.
    status = 0;
    // The first wanted sample lies past the trace header and first_samp samples.
    const uint8_t* samples = rec + trace_header_bytes + first_samp * size;
    // A column is written from (*image)[0] + k with stride image->num_cols, which assumes the
    // image rows follow one another in memory.
    if (if_image)
      SamplesToImage8(datatype, 1, min_data_val, max_data_val, samples, num_cols, (*image)[k], 1);
    else
      SamplesToImage8(datatype, 0, min_data_val, max_data_val, samples, num_rows, (*image)[0] + k,
                      image->num_cols);
    // Pass over up to skip_traces records, never beyond last_trace; a skip
    // that meets the end of the file continues at record last_trace.
    int64_t skip = std::clamp<int64_t>(last_trace - in.next_index, 0, skip_traces);
    if (gpr_debug && skip < skip_traces)
      std::printf("traces_read = %ld  last_trace = %ld\n", long(in.next_index - first_trace), long(last_trace));
    // With no skip, the next loop pass reads the following record directly.
    if (skip == 0) continue;
    if (in.next_index + skip > in.file_records) {
      status = 2;
      if (gpr_debug)
        std::printf(if_image ? "EOF found in skip loop;  ltemp = %ld  ftell = %ld\n"
                             : "EOF found - skip loop; ltemp=%ld ftell=%ld traces_read=%ld\n",
                    long(in.file_records - in.next_index), long(in.data_start + in.file_records * record_bytes),
                    long(in.file_records - first_trace));
      in.SeekRecord(last_trace);
    } else {
      in.Skip(skip);
    }
  }
  // Returns 0, 2 when the final skip ran past the file, or the 2 or 3 of a failed read.
  return status;
}

// ---------------------------------------------------------------- trace reader
const char* const ReadRawFileHeaderMsg[5] = {
    "ReadRawFileHeader(): No errors.",
    "ReadRawFileHeader() ERROR: Unable to open the input file.",
    "ReadRawFileHeader() ERROR: The file is shorter than its file header.",
    "ReadRawFileHeader() ERROR: Unable to allocate temporary storage.",
    "ReadRawFileHeader() ERROR: Short count from fread().",
};

// The header is cleared first, so returns of 1, 2 and 3 leave it empty. A return of 4 leaves it
// sized to bytes, holding whatever was read.
int ReadRawFileHeader(const char* filename, int64_t bytes, std::vector<uint8_t>* header) {
  GPR_ASSERT(filename != nullptr && header != nullptr && bytes >= 0, "gen_io");
  header->clear();
  // A zero-byte header returns 0 without opening the file.
  if (bytes == 0) return 0;
  FileHandle file{OpenFile(filename, "rb")};
  if (!file) return 1;
  // A file shorter than the header is reported before any memory is asked for.
  if (StreamSize(file.get()) < bytes) return 2;
  if (!MemoryAvailableFor(uint64_t(bytes))) return 3;
  header->resize(size_t(bytes));
  if (std::fread(header->data(), 1, header->size(), file.get()) != header->size()) return 4;
  return 0;
}

// Indexed by GprTraceReader::status(), which Open, ReadGrid and NextBlock set.
const char* const GprTraceReaderMsg[6] = {
    "GprTraceReader: No errors.",
    "GprTraceReader ERROR: Unable to open the input file.",
    "GprTraceReader ERROR: Unable to allocate temporary storage.",
    "GprTraceReader ERROR: The file facts describe no readable traces.",
    "GprTraceReader ERROR: Short count from fread().",
    "GprTraceReader ERROR: End of file before the traces asked for.",
};

// Shared state of one GprTraceReader. Open fills it, and ReadGrid and NextBlock read traces
// through in.
struct GprTraceReaderState {
  RecordReader in;
  int64_t trace_bytes = 0;  // one channel's trace as delivered
  int64_t skip_bytes = 0;   // where the channel's trace starts in a record
  int elem_bytes = 0;
  int64_t trace_header_bytes = 0;
  bool big_endian = false;
  bool segy = false;
  // Starts at 3, so a reader that was never opened reports that no traces are readable.
  int status = 3;
  std::vector<uint8_t> out;  // a block of the channel's traces, when they must be gathered
};

// The destructor is defaulted here, where GprTraceReaderState is complete, as std::unique_ptr
// needs for deletion.
GprTraceReader::GprTraceReader() : s_(std::make_unique<GprTraceReaderState>()) {}
GprTraceReader::~GprTraceReader() = default;

int GprTraceReader::status() const { return s_->status; }
int64_t GprTraceReader::trace_bytes() const { return s_->trace_bytes; }

int GprTraceReader::Open(const char* filename, const GprFileFacts& facts) {
  GprTraceReaderState& s = *s_;
  // Any earlier file is closed first, so a failed Open leaves no file open.
  s.in.Close();
  s.elem_bytes = DataElementBytes(facts.data_type);
  s.trace_bytes = facts.trace_bytes;
  s.trace_header_bytes = facts.trace_header_bytes;
  // A record holds the traces of every channel side by side. For example, 2 channels of 1024-byte
  // traces give 2048-byte records, and channel 1 starts 1024 bytes in.
  const int64_t channels = std::max(facts.channels, 1);
  // The trace header must be whole samples, so that TraceToHost can swap the remaining samples as
  // a unit.
  if (filename == nullptr || s.elem_bytes == 0 || s.trace_bytes <= 0 || facts.channel < 0 ||
      facts.channel >= channels || facts.data_offset < 0 || facts.trace_header_bytes % s.elem_bytes != 0)
    return s.status = 3;
  s.skip_bytes = facts.channel * s.trace_bytes;
  s.segy = facts.storage_format == SEGY;
  // Only SEG-Y data with byte_order 1 is byte-swapped; every other storage format is read as it
  // stands.
  s.big_endian = s.segy && facts.byte_order == 1;
  s.in.record_bytes = s.trace_bytes * channels;
  if (!s.in.Reserve()) return s.status = 2;
  if (!s.in.Open(filename, facts.data_offset, s.trace_bytes * channels)) return s.status = 1;
  s.in.SeekRecord(0);
  return s.status = 0;
}

// Ignored when no file is open.
void GprTraceReader::Seek(int64_t trace) {
  if (s_->in.file) s_->in.SeekRecord(trace);
}

namespace {

// A trace as stored becomes host order.
void TraceToHost(GprTraceReaderState& s, uint8_t* trace) {
  // For example, a 1264-byte trace with a 240-byte header and 2-byte samples has its header fields
  // swapped and then 512 samples of 2 bytes.
  if (!s.big_endian) return;
  SwapSegyTraceHdrBytes(trace);
  SwapBytesInPlace(trace + s.trace_header_bytes, uint64_t((s.trace_bytes - s.trace_header_bytes) / s.elem_bytes),
                   s.elem_bytes);
}

}  // namespace

int GprTraceReader::ReadGrid(const GprGridView& grid, int64_t first_col, int64_t count) {
  GprTraceReaderState& s = *s_;
  // Without an open file, an earlier nonzero status from Open is kept; otherwise 3 is reported.
  if (!s.in.file) return s.status = s.status != 0 ? s.status : 3;
  GPR_ASSERT(grid.data != nullptr && first_col >= 0 && count >= 0 && first_col + count <= grid.num_cols &&
                 grid.num_rows * grid.elem_bytes >= s.trace_bytes,
             "gen_io");
  int64_t done = 0;
  // A direct read needs a single channel and a grid column exactly one trace long.
  const bool same_layout = s.in.record_bytes == s.trace_bytes && grid.num_rows * grid.elem_bytes == s.trace_bytes;
  if (same_layout) {
    // One channel stored exactly as the grid holds it: read straight in.
    done = s.in.ReadInto(grid.Col(first_col), count);
  } else {
    for (; done < count; ++done) {
      const uint8_t* rec = s.in.Next();
      if (rec == nullptr) break;
      std::memcpy(grid.Col(first_col + done), rec + s.skip_bytes, size_t(s.trace_bytes));
    }
  }
  // Swapping happens after the copy, on the grid columns themselves, for every trace that was
  // read.
  for (int64_t c = 0; c < done; ++c) TraceToHost(s, grid.Col(first_col + c));
  if (done == count) return s.status = 0;
  // Status 5 at the end of the file and 4 for any other short read; columns already read stay
  // filled and swapped.
  return s.status = s.in.at_eof ? 5 : 4;
}

int64_t GprTraceReader::NextBlock(int64_t max_traces, const uint8_t** traces) {
  GprTraceReaderState& s = *s_;
  if (!s.in.file || traces == nullptr) return 0;
  // As many traces as fit in kRecordBlockBytes, but at least one even when a trace is larger.
  const int64_t per_block = std::max<int64_t>(1, int64_t(kRecordBlockBytes) / s.trace_bytes);
  // A max_traces of zero or less asks for a full block.
  const int64_t want = max_traces > 0 ? std::min(max_traces, per_block) : per_block;
  // The buffer is reused and only grows, so the data behind *traces changes with the next call.
  if (s.out.size() < size_t(want * s.trace_bytes)) s.out.resize(size_t(want * s.trace_bytes));
  int64_t n = 0;
  for (; n < want; ++n) {
    const uint8_t* rec = s.in.Next();
    if (rec == nullptr) break;
    uint8_t* t = s.out.data() + n * s.trace_bytes;
    std::memcpy(t, rec + s.skip_bytes, size_t(s.trace_bytes));
    TraceToHost(s, t);
  }
  // Stopping at the end of the file is not an error (status 0); the returned count tells how many
  // traces came back.
  s.status = n < want && !s.in.at_eof ? 4 : 0;
  *traces = s.out.data();
  return n;
}
