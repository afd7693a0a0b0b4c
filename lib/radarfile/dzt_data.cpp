// DZT channel readers (grid and 8-bit image) and the DZT writer.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dzt_io.h"
#include "gen_io.h"
#include "record_stream.h"
#include "sgy_io.h"
#include "zr_util1.h"

// Reads one channel of a multi-channel DZT file into a caller's 8- or 16-bit grid, or into an
// 8-bit image column by column, and writes grids back out as DZT files. Both readers first call
// ReadDztHeaderAt for the channel's header, trace count and data start. They then open a
// RecordReader whose records are whole scans of every channel (nsamp times sample bytes times
// num_hdrs) and take the selected channel's block from each. The writer pads each trace to a
// power-of-two sample count and buffers traces, flushing when the block fills and on Close;
// SaveDztFile runs Open, WriteTraces and Close in that order. Each message table has one entry per
// status code its function returns.
const char* const GetDztChSubGrid8Msg[11] = {
    "GetDztChSubGrid8(): No error.",
    "GetDztChSubGrid8() Error: fopen() failed.",
    "GetDztChSubGrid8() Error: Short count from fread().",
    "GetDztChSubGrid8() Error: Inconsistency -- first scan sample not 0xFF.",
    "GetDztChSubGrid8() Error: Number scan samples exceed number of grid rows.",
    "GetDztChSubGrid8() Error: EOF encountered -- grid cols exceed number of scans.",
    "GetDztChSubGrid8() Error: Unable to allocate temporary storage.",
    "GetDztChSubGrid8() Error: Data do not consist of 8-bit samples.",
    "GetDztChSubGrid8() Error: Error value returned by ReadFirstDztHeader().",
    "GetDztChSubGrid8() Error: Invalid channel selected.",
    "GetDztChSubGrid8() Error: Number traces exceeds number of grid columns.",
};

const char* const GetDztChSubGrid16Msg[11] = {
    "GetDztChSubGrid16(): No error.",
    "GetDztChSubGrid16() Error: fopen() failed.",
    "GetDztChSubGrid16() Error: Short count from fread().",
    "GetDztChSubGrid16() Error: Inconsistency -- first scan sample not 0xFFFF.",
    "GetDztChSubGrid16() Error: Number scan samples exceed number of grid rows.",
    "GetDztChSubGrid16() Error: EOF encountered -- grid cols exceed number of scans.",
    "GetDztChSubGrid16() Error: Unable to allocate temporary storage.",
    "GetDztChSubGrid16() Error: Data do not consist of 16-bit samples.",
    "GetDztChSubGrid16() Error: Error value returned by ReadFirstDztHeader().",
    "GetDztChSubGrid16() Error: Invalid channel selected.",
    "GetDztChSubGrid16() Error: Number traces exceeds number of grid columns.",
};

const char* const GetDztChSubImage8Msg[11] = {
    "GetDztChSubImage8(): No error.",
    "GetDztChSubImage8() Error: Unable to open input DZT file.",
    "GetDztChSubImage8() Error: Short count from fread().",
    "GetDztChSubImage8() Error: Inconsistency -- first trace sample not 0xFFFF.",
    "GetDztChSubImage8() Error: requested trace samples exceed number of image rows.",
    "GetDztChSubImage8() Error: EOF encountered; image cols exceed number of traces.",
    "GetDztChSubImage8() Error: Unable to allocate temporary storage.",
    "GetDztChSubImage8() Error: Datatype not 8, 16, or 32 bits in size.",
    "GetDztChSubImage8() Error: Invalid function argument.",
    "GetDztChSubImage8() Error: Requested channel not present in file.",
    "GetDztChSubImage8() Error: Error value returned by ReadFirstDztHeader().",
};

const char* const SaveDztFileMsg[7] = {
    "SaveDztFile(): No errors.",
    "SaveDztFile() Error: Function argument list contains a NULL pointer.",
    "SaveDztFile() Error: Function argument list contains an invalid value.",
    "SaveDztFile() Error: Problem opening output file.",
    "SaveDztFile() Error: Short count from fwrite saving header(s).",
    "SaveDztFile() Error: Short count from fwrite saving data.",
    "SaveDztFile() Error: Unable to allocate temporary storage.",
};

// Decides whether the first header announces an extended header. For channel 0 the passed header
// already is the first one; for other channels the first header is read again from the start of
// the file. It returns false when the file cannot be opened or that read is short.
bool DztFirstHeaderExtended(const char* filename, int channel, const DztHdr& hdr, int num_hdrs, int header_bytes) {
  FileHandle file{OpenFile(filename, "rb")};
  if (file.fp == nullptr) return false;
  DztHdr first = hdr;
  if (channel != 0 && std::fread(first.data(), 1, DZT_HDR_BYTES, file.fp) != DZT_HDR_BYTES) return false;
  return DztHasExtendedHeader(first, num_hdrs, header_bytes, StreamSize(file.fp));
}

namespace {

// ---------------------------------------------------------------- grid readers
template <typename T>
int GetDztChSubGrid(const char* filename, int channel, int64_t first_trace, int64_t num_cols, int64_t num_rows,
                    const GprGridView& grid) {
  // Compared with the header's rh_bits, so the uint16_t instantiation accepts only 16-bit files
  // and the uint8_t one only 8-bit files.
  constexpr unsigned kBits = 8 * sizeof(T);
  int num_hdrs = 0, num_traces = 0, header_bytes = 0;
  DztHdr hdr;
  int64_t data_offset = 0;
  int rs = ReadDztHeaderAt(filename, &num_hdrs, &num_traces, channel, &header_bytes, &hdr, &data_offset);
  // Header statuses above 8 are only warnings (wrong tag, wrong checksum, a sample count that is
  // not a power of two) and do not stop the read.
  if (rs != 0 && gpr_debug) std::printf("ReadOneDztHeader() return %d\n", rs);
  // Every error of the header reader (a channel not in the file or a bit
  // width it does not know included) is reported as its failure.
  if (rs >= 1 && rs <= 8) return 8;
  if (hdr.rh_bits() != kBits) return 7;
  if (channel < 0 || channel >= num_hdrs) return 9;
  const int64_t nsamp = hdr.rh_nsamp();
  // The grid must hold a whole trace: a channel with nsamp 512 and a request for num_rows 256
  // returns 4.
  if (num_rows < nsamp) return 4;
  // The requested span must lie inside the channel: first_trace 100 with num_cols 50 needs
  // num_traces of at least 150.
  if (first_trace < 0 || num_cols < 0 || first_trace + num_cols > num_traces) return 10;
  GPR_ASSERT(grid.elem_bytes == int(sizeof(T)) && grid.num_cols >= num_cols && grid.num_rows >= num_rows &&
                 (grid.data != nullptr || num_cols == 0),
             "dzt_io");

  // One channel's trace; a scan record holds num_hdrs such blocks one after another, with channel
  // k starting at k * block_bytes.
  const int64_t block_bytes = nsamp * int64_t(sizeof(T));
  RecordReader in;
  // Records start at data_offset, so an extended header is stepped over as well as the channel
  // headers.
  if (!in.Open(filename, data_offset, block_bytes * num_hdrs)) return 1;
  if (!in.Reserve()) return 6;
  in.SeekRecord(first_trace);

  int64_t done = 0;
  if (num_hdrs == 1 && grid.num_rows == nsamp) {
    // One channel stored exactly as the grid holds it: read straight in.
    done = in.ReadInto(grid.data, num_cols);
  } else {
    // With several channels per scan, or grid columns taller than nsamp, each column is copied on
    // its own from its scan's channel block.
    for (; done < num_cols; ++done) {
      const uint8_t* scan = in.Next();
      if (scan == nullptr) break;
      std::memcpy(grid.Col(done), scan + channel * block_bytes, size_t(block_bytes));
    }
  }
  if (done == num_cols) return 0;
  // Running out of scans after at least one was read means more columns were asked for than the
  // file has (5); nothing read, or a read failure, gives 2.
  return done > 0 && in.at_eof ? 5 : 2;
}

// ---------------------------------------------------------------- image reader
// The high byte of each of `n` samples of `bytes` bytes, down an image column.
void HighBytesDown(const uint8_t* samples, int bytes, int64_t n, GprImage8& image, int64_t col) {
  // Rows are num_cols apart, so the image is row-major. Each sample's last byte is taken as its
  // high byte: for 2-byte samples at offsets 0, 2, 4 the bytes read are 1, 3, 5, while 8-bit
  // samples are copied unchanged.
  uint8_t* out = image[0] + col;
  const size_t stride = size_t(image.num_cols);
  const uint8_t* p = samples + bytes - 1;
  for (int64_t r = 0; r < n; ++r, p += bytes, out += stride) *out = *p;
}

}  // namespace

int GetDztChSubGrid8(const char* filename, int channel, int64_t first_trace, int64_t num_cols,
                     int64_t num_rows, GprGrid<uint8_t>* grid) {
  // A null grid pointer fails the assertion; otherwise the grid is read through its view.
  GPR_ASSERT(grid != nullptr, "dzt_io");
  return GetDztChSubGrid<uint8_t>(filename, channel, first_trace, num_cols, num_rows, ViewOf(*grid));
}

int GetDztChSubGrid16(const char* filename, int channel, int64_t first_trace, int64_t num_cols,
                      int64_t num_rows, GprGrid<uint16_t>* grid) {
  GPR_ASSERT(grid != nullptr, "dzt_io");
  return GetDztChSubGrid<uint16_t>(filename, channel, first_trace, num_cols, num_rows, ViewOf(*grid));
}

// The view forms leave all size checks to the shared template's assertion.
int GetDztChSubGrid8(const char* filename, int channel, int64_t first_trace, int64_t num_cols,
                     int64_t num_rows, const GprGridView& grid) {
  return GetDztChSubGrid<uint8_t>(filename, channel, first_trace, num_cols, num_rows, grid);
}

int GetDztChSubGrid16(const char* filename, int channel, int64_t first_trace, int64_t num_cols,
                      int64_t num_rows, const GprGridView& grid) {
  return GetDztChSubGrid<uint16_t>(filename, channel, first_trace, num_cols, num_rows, grid);
}

// Fills num_cols image columns from the channel, starting at scan first_trace and taking num_rows
// samples from first_samp on in each column. Up to skip_traces scans are passed over between
// columns, never beyond last_trace. Plain samples keep only their high byte, while signed 32-bit
// samples are scaled between the two data limits. On a read failure the columns already filled
// stay in the image and the status says why the loop stopped.
int GetDztChSubImage8(const char* filename, int channel, int64_t first_samp, int64_t first_trace,
                      int64_t last_trace, int64_t skip_traces, int64_t num_cols, int64_t num_rows,
                      GprImage8* image, double min_data_val, double max_data_val) {
  if (filename == nullptr || image == nullptr || channel < 0 || num_cols < 1 || num_rows < 1 ||
      first_samp < 0 || first_trace < 0 || image->num_cols < num_cols || image->num_rows < num_rows)
    return 8;
  // A negative skip count means reading consecutive scans.
  if (skip_traces < 0) skip_traces = 0;
  int num_hdrs = 0, num_traces = 0, header_bytes = 0;
  DztHdr hdr;
  int64_t data_offset = 0;
  int rs = ReadDztHeaderAt(filename, &num_hdrs, &num_traces, channel, &header_bytes, &hdr, &data_offset);
  if (rs != 0 && gpr_debug) std::printf("ReadOneDztHeader() returned %d\n", rs);
  if (rs >= 1 && rs <= 8) return 10;
  const int bits = hdr.rh_bits();
  if (bits != 8 && bits != 16 && bits != 32) return 7;
  if (channel >= num_hdrs) return 9;
  const int64_t nsamp = hdr.rh_nsamp();
  // The sample window must fit in the trace: first_samp 100 with num_rows 400 needs nsamp of at
  // least 500.
  if (first_samp + num_rows > nsamp) return 4;

  const int bytes = bits / 8;
  const int64_t block_bytes = nsamp * bytes;
  // Signed 32-bit samples take the scaled conversion of the raw image reader,
  // over the caller's limits or else the channel's own range.
  const bool signed32 = bits == 32 && DztFirstHeaderExtended(filename, channel, hdr, num_hdrs, header_bytes);
  // Caller limits count only when min is below max, so equal, reversed or NaN limits trigger a
  // scan of the whole channel for its range.
  if (signed32 && !(min_data_val < max_data_val)) {
    GprFileFacts facts;
    Signed32Range range;
    if (!DztHeaderUsable(GetDztChannelFacts(filename, channel, &facts)) || facts.data_type != ELEM_S32) return 10;
    const int rs32 = ScanSigned32Range(filename, facts, &range);
    // The range scan's statuses map onto this function's codes: 1 is an open failure, 2 is a
    // storage failure and anything else is a read error.
    if (rs32 == 1) return 1;
    if (rs32 == 2) return 6;
    if (rs32 != 0) return 2;
    min_data_val = range.min;
    max_data_val = range.max;
  }
  RecordReader in;
  if (!in.Open(filename, data_offset, block_bytes * num_hdrs)) return 1;
  if (!in.Reserve()) return 6;
  in.SeekRecord(first_trace);

  int status = 0;
  for (int64_t col = 0; col < num_cols; ++col) {
    // Used only in the debug message.
    int64_t read_before = in.next_index - first_trace;
    const uint8_t* scan = in.Next();
    if (scan == nullptr) {
      status = in.at_eof ? 5 : 2;
      if (gpr_debug) {
        std::printf("fread error - get trace loop. col=%ld error=%d traces_read=%ld\n", long(col), status,
                    long(read_before));
        DebugPause();
      }
      break;
    }
    // The channel's block within the scan, then first_samp samples into it.
    const uint8_t* samples = scan + channel * block_bytes + first_samp * bytes;
    if (signed32)
      SamplesToImage8(ELEM_S32, 0, min_data_val, max_data_val, samples, num_rows, (*image)[0] + col, image->num_cols);
    else
      HighBytesDown(samples, bytes, num_rows, *image, col);
    // Pass over up to skip_traces traces, never beyond last_trace.
    int64_t skip = std::clamp<int64_t>(last_trace - in.next_index, 0, skip_traces);
    if (gpr_debug && skip < skip_traces)
      std::printf("traces_read = %ld  last_trace = %ld\n", long(in.next_index - first_trace), long(last_trace));
    if (skip == 0) continue;
    // A skip that would run past the file's records instead places the reader at last_trace, so
    // the next column reads that scan or ends at end of file.
    if (in.next_index + skip > in.file_records) {
      if (gpr_debug) {
        std::printf("EOF found - skip loop; skip counter=%ld ftell=%ld bytes traces_read=%ld\n", long(skip),
                    long(in.data_start + in.file_records * in.record_bytes), long(in.file_records - first_trace));
        std::printf("File rewound and fseeked to (last_trace * disk_chunk_size)\n");
      }
      in.SeekRecord(last_trace);
    } else {
      in.Skip(skip);
    }
  }
  return status;
}

// ---------------------------------------------------------------- writer
namespace {

// The smallest power of two not below n (n >= 2).
int64_t PaddedCount(int64_t n) {
  // Starting at 2 means n of 2 or less gives 2; 500 gives 512, and 512 stays 512.
  int64_t p = 2;
  while (p < n) p *= 2;
  return p;
}

void PutSample(uint8_t* p, int bytes, uint32_t v) {
  // Least significant byte first, to match the little-endian samples.
  for (int i = 0; i < bytes; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Opens the writer on `output`: made here under `filename`, or already
// open when `filename` is null.
int OpenDztTraceWriter(DztTraceWriter& w, OutputFile& output, const char* filename, int64_t num_samps, int bits,
                       int num_hdrs, const DztHdr* const* hdrs) {
  // Status codes follow SaveDztFileMsg: 1 for a null header pointer, 2 for bad counts or widths, 3
  // to 6 for open, header, data and storage failures.
  if (hdrs == nullptr) return 1;
  if (num_hdrs < 1 || num_samps < 2 || (bits != 8 && bits != 16 && bits != 32)) return 2;
  for (int i = 0; i < num_hdrs; ++i)
    if (hdrs[i] == nullptr) return 1;
  w.samples = num_samps;
  w.padded = PaddedCount(num_samps);
  // 20000 samples pad to 32768 and are accepted; 40000 samples would pad to 65536 and are refused.
  if (w.padded > 32768) return 2;  // rh_nsamp could not hold it
  w.bytes_per_sample = bits / 8;
  const size_t trace_bytes = size_t(w.padded) * size_t(w.bytes_per_sample);
  // The largest whole number of traces that fits in kRecordBlockBytes, but never less than one
  // trace: a limit of 10000 with 3000-byte traces gives 9000.
  const size_t block_bytes = std::max(trace_bytes, kRecordBlockBytes / trace_bytes * trace_bytes);
  if (!MemoryAvailableFor(block_bytes)) return 6;
  try {
    w.block.assign(block_bytes, 0);
  } catch (const std::bad_alloc&) {
    return 6;
  }
  // Resets the buffer and counters, so a writer that is opened again starts empty.
  w.used = 0;
  w.channels = num_hdrs;
  w.columns_written = 0;
  // With a filename the writer's own file is opened; without one the caller's output must already
  // be open.
  if (filename != nullptr && !output.Open(filename, kStreamBufferBytes)) return 3;
  if (!output.IsOpen()) return 3;
  w.out = &output;
  for (int i = 0; i < num_hdrs; ++i) {
    DztHdr h = *hdrs[i];
    if (w.padded != w.samples) {
      // The file holds the padded traces; the header says so and keeps the
      // sample interval.
      h.set_rh_nsamp(uint16_t(w.padded));
      // Keeps the sample interval: 500 samples over range 50 padded to 512 gives 50 * 511 / 499,
      // about 51.2.
      h.set_rh_range(float(double(h.rh_range()) * double(w.padded - 1) / double(w.samples - 1)));
      // Recomputed after the edits so the written header still passes DztHdrChecksum.
      h.set_rh_chksum(DztHdrChecksum(h));
    }
    // One header per channel is written, in order, before any trace.
    if (!output.Write(h.data(), DZT_HDR_BYTES)) return 4;
  }
  return 0;
}

}  // namespace

int DztTraceWriter::Open(const char* filename, int64_t num_samps, int bits, int num_hdrs,
                         const DztHdr* const* hdrs) {
  // Refuses a null filename here, since the shared opener treats a null name as the already-open
  // form.
  if (filename == nullptr) return 1;
  return OpenDztTraceWriter(*this, own, filename, num_samps, bits, num_hdrs, hdrs);
}

// Headers go to the caller's stream at its current position.
int DztTraceWriter::Open(OutputFile& output, int64_t num_samps, int bits, int num_hdrs,
                         const DztHdr* const* hdrs) {
  return OpenDztTraceWriter(*this, output, nullptr, num_samps, bits, num_hdrs, hdrs);
}

// Writes grid columns first_col to first_col + count - 1 in order; a count of 0 or less writes
// nothing. The scan number given to the mark words is columns_written / channels, so with 2
// channels columns 0 and 1 share scan 0.
int DztTraceWriter::WriteTraces(const GprGridView& grid, int64_t first_col, int64_t count) {
  if (out == nullptr || grid.data == nullptr) return 1;
  if (grid.elem_bytes != bytes_per_sample || grid.num_rows < samples || first_col < 0 ||
      first_col + count > grid.num_cols)
    return 2;
  const int b = bytes_per_sample;
  // Midscale of the sample width: 0x80 for 8 bits, 0x8000 for 16 bits and 0x80000000 for 32 bits,
  // used to fill the padding.
  const uint32_t mid = 0x80u << (8 * (b - 1));
  const size_t sample_bytes = size_t(samples) * size_t(b), trace_bytes = size_t(padded) * size_t(b);
  // A DZT file always carries marker words: a grid of no convention gets the suite's.
  const DztMarkConvention written_marks = marks.style == DztMarkStyle::kNone ? DztMarkConvention{} : marks;
  for (int64_t c = first_col; c < first_col + count; ++c) {
    // Because the block holds a whole number of traces, it is flushed when the next trace would
    // not fit, and no trace is ever split.
    if (used + trace_bytes > block.size()) {
      if (!out->Write(block.data(), used)) return 5;
      used = 0;
    }
    uint8_t* dst = block.data() + used;
    // Only the first samples rows are taken; any grid rows beyond them are ignored.
    std::memcpy(dst, grid.Col(c), sample_bytes);
    // Marked by the grid's words in the output's convention: the suite's
    // exact mark, or a scan counter's sample 1 kept under its new number.
    PutDztMarkWords(dst, b, written_marks, columns_written / channels, DztBlockMarked(dst, b, written_marks.style),
                    DztBlockSample(dst, b, 1));
    ++columns_written;
    // Padding is written after the mark words, so it never holds marks.
    for (int64_t i = samples; i < padded; ++i) PutSample(dst + i * b, b, mid);
    used += trace_bytes;
  }
  return 0;
}

// Flushes the buffered traces and finishes the output. The out pointer is cleared, so a second
// Close returns 1.
int DztTraceWriter::Close() {
  if (out == nullptr) return 1;
  int status = 0;
  if (used > 0 && !out->Write(block.data(), used)) status = 5;
  used = 0;
  if (out == &own) {
    // The writer's own file appears only when everything reached it.
    if (status == 0 && !own.Commit()) status = 5;
    own.Discard();
  } else if (status == 0 && std::fflush(out->Stream()) != 0) {
    status = 5;
  }
  out = nullptr;
  return status;
}

// The grid's element size must equal bits; the sample count and header checks are left to Open.
int SaveDztFile(const char* filename, int64_t num_traces, int64_t num_samps, int bits, int num_hdrs,
                const DztHdr* const* hdrs, const GprGridView& grid, const DztMarkConvention& marks) {
  if (filename == nullptr || hdrs == nullptr || grid.data == nullptr) return 1;
  if (num_traces < 1 || grid.num_cols < num_traces || grid.num_rows < num_samps ||
      grid.elem_bytes * 8 != bits)
    return 2;
  DztTraceWriter w;
  int status = w.Open(filename, num_samps, bits, num_hdrs, hdrs);
  // WriteTraces reads the mark convention, so it has to be set before WriteTraces and not before
  // Open.
  w.marks = marks;
  if (status == 0) status = w.WriteTraces(grid, 0, num_traces);
  // A writer that is not closed removes its unfinished file.
  if (status == 0) status = w.Close();
  return status;
}

// Writes the marks in the default DztMarkConvention.
int SaveDztFile(const char* filename, int64_t num_traces, int64_t num_samps, int bits, int num_hdrs,
                const DztHdr* const* hdrs, const GprGridView& grid) {
  return SaveDztFile(filename, num_traces, num_samps, bits, num_hdrs, hdrs, grid, DztMarkConvention{});
}
