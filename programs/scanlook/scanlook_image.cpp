// SCANLOOK's image reader: the chosen scans of the file become the columns of
// an 8-bit image, one display row per sample (or per few samples), with the
// DT1 marker scans, the DZT tick marks and the average trace.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "guarded_alloc.h"
#include "plotkit.h"
#include "scanlook_info.h"

namespace {

// Scans converted together: their columns are written row by row, so the
// image block is filled in long runs rather than one byte per row.  The
// chunk's bytes stay near a few megabytes whatever the scan length.
constexpr int64_t kScansPerChunk = 256;
constexpr int64_t kChunkBytes = int64_t(4) << 20;
// Ranges of at least twice this many scans are read on several threads.
constexpr int64_t kScansPerThread = 8192;
constexpr int64_t kMaxReadThreads = 4;

int64_t ChunkScans(const ScanlookInfo& info) {
  const int64_t by_bytes = std::max<int64_t>(1, kChunkBytes / std::max<int64_t>(info.bytes_per_scan, 1));
  return std::max<int64_t>(1, std::min({kScansPerChunk, by_bytes, info.num_scans}));
}

// The display values of every raw sample word (or byte) of the file's kind.
std::vector<unsigned char> ValueTable(int bits, bool is_signed, int shift) {
  std::vector<unsigned char> table(bits == 8 ? 256 : 65536);
  for (size_t raw = 0; raw < table.size(); ++raw) {
    const int sample = bits == 8 ? (is_signed ? int(int8_t(uint8_t(raw))) : int(raw))
                                 : (is_signed ? int(int16_t(uint16_t(raw))) : int(raw));
    table[raw] = ScanDisplayValue(sample, bits, is_signed, shift);
  }
  return table;
}

const char* ScanBufferName(const ScanlookInfo& info) {
  if (info.format == ScanFormat::Segy) return "s16bitgscan";
  if (info.bits == 8) return info.is_signed ? "ones8bitscan" : "oneu8bitscan";
  return info.is_signed ? "ones16bitscan" : "oneu16bitscan";
}

// Countdown step: how many scans between two updates of the status line.
int CountdownStep(const ScanlookInfo& info) {
  if (info.bits == 8) return 50;
  return info.is_signed ? 20 : 100;
}

// The failures close the display, so that the message is read in text
// mode, and leave the ending to the caller.
int MallocFailed(const char* what) {
  close_graphics();
  std::printf("Malloc problem in %s.  You need more memory.\n", what);
  std::fflush(stdout);
  return kReadFailed;
}

int ReadFailed(int64_t scan) {
  close_graphics();
  if (scan == 0) std::printf("Problem reading 1st scan");
  else std::printf("Problem reading scan #%d\n", int(scan));
  std::fflush(stdout);
  return kReadFailed;
}

// The scans of the file as the library's trace reader delivers them: each
// scan one record of bytes as stored, after the file header (every layout
// shown here is little-endian, so nothing is reversed).
GprFileFacts ScanRecordFacts(const ScanlookInfo& info) {
  GprFileFacts facts;
  facts.data_type = ELEM_U8;
  facts.channels = 1;
  facts.data_offset = info.file_header_bytes;
  facts.trace_bytes = info.bytes_per_scan;
  return facts;
}

// What the reading of one part of the range needs.
struct ReadPlan {
  const ScanlookInfo* info = nullptr;
  unsigned char** rows = nullptr;
  int left = 0, zero_rows = 0, rows_shown = 0, per_row = 1, rows_per_sample = 1, bps = 2;
  int64_t sample0 = 0;  // byte offset of the chosen channel's samples within a scan
  int samples = 0, sample_rows = 0, notch_last = 0;
  bool dt1_markers = false, dzt_marks = false;
  DztMarkStyle dzt_style = DztMarkStyle::kSuite;  // the DZT file's marker words (info.dzt_marks)
  const unsigned char* table = nullptr;
  int64_t chunk = 1;
};

struct PartResult {
  int64_t failed_at = -1;      // the scan whose read failed
  std::vector<int64_t> sums;   // per displayed row
  std::vector<int> marks;      // image columns of marked scans, ascending
};

// The display column of one scan's samples `s`.
void ConvertScan(const ReadPlan& p, const uint8_t* s, unsigned char* col) {
  // Locals, not the plan's fields: the byte stores below could alias them.
  const int sample_rows = p.sample_rows, bps = p.bps;
  const int rows_per_sample = p.rows_per_sample, per_row = p.per_row;
  const unsigned char* const table = p.table;
  if (rows_per_sample == 1 && per_row == 1) {
    // One display row per sample: the common case, kept to a plain loop.
    if (bps == 2)
      for (int r = 0; r < sample_rows; ++r) col[r] = table[GetLeU16(s + 2 * r)];
    else
      for (int r = 0; r < sample_rows; ++r) col[r] = table[s[r]];
    return;
  }
  int row = 0;
  for (int r = 0; r < sample_rows; ++r) {
    const size_t at = size_t(r) * size_t(per_row) * size_t(bps);
    const unsigned char v = bps == 2 ? table[GetLeU16(s + at)] : table[s[at]];
    for (int j = 0; j < rows_per_sample; ++j) col[row++] = v;
  }
}

// Reads scans k_begin .. k_end - 1 of the range with `reader` into their
// image columns.  `progress` (the calling thread's part only) is told the
// scans done by all parts before and after each chunk.
void ReadPart(const ReadPlan& p, GprTraceReader& reader, int64_t k_begin, int64_t k_end, PartResult& out,
              std::atomic<int64_t>& done, const std::function<void(int64_t, int64_t)>* progress) {
  const ScanlookInfo& info = *p.info;
  out.sums.assign(size_t(p.rows_shown), 0);
  if (k_begin >= k_end) return;
  if (reader.status() != 0) {
    out.failed_at = k_begin;
    return;
  }
  reader.Seek(info.first_scan + k_begin);
  const int rows_shown = p.rows_shown, bps = p.bps;
  std::vector<unsigned char> columns(size_t(p.chunk) * size_t(rows_shown));
  const size_t scan_bytes = size_t(info.bytes_per_scan);
  std::vector<uint8_t> marked;  // a copy of a marked scan, to cut its notch into
  for (int64_t k0 = k_begin; k0 < k_end; k0 += p.chunk) {
    const int n = int(std::min<int64_t>(p.chunk, k_end - k0));
    int k = 0;
    while (k < n) {
      const uint8_t* block = nullptr;
      const int got = int(reader.NextBlock(n - k, &block));
      if (got == 0) {
        out.failed_at = k0 + k;
        return;
      }
      for (int j = 0; j < got; ++j, ++k) {
        const uint8_t* scan = block + size_t(j) * scan_bytes;
        unsigned char* col = columns.data() + size_t(k) * size_t(rows_shown);
        const uint8_t* s = scan + p.sample0;
        if (p.dt1_markers && GetLeF32(scan + 84) == 1.0f) {
          std::memset(col, 127, size_t(rows_shown));
          continue;
        }
        if (p.dzt_marks && p.samples > 1 && DztBlockMarked(s, bps, p.dzt_style)) {
          // A tick mark: a black notch over samples 3 to 20, inside the trace.
          out.marks.push_back(p.left + int(k0 + k));
          if (p.notch_last >= 3) {
            marked.assign(scan, scan + scan_bytes);
            std::memset(marked.data() + p.sample0 + 3 * bps, 0, size_t(p.notch_last - 2) * size_t(bps));
            s = marked.data() + p.sample0;
          }
        }
        ConvertScan(p, s, col);
      }
    }
    // The chunk's columns into the image, row by row, summing each row.
    const unsigned char* const cols = columns.data();
    int64_t* const sums = out.sums.data();
    for (int r = 0; r < rows_shown; ++r) {
      unsigned char* const dst = p.rows[size_t(p.zero_rows + r)] + p.left + k0;
      const unsigned char* src = cols + r;
      int64_t sum = 0;
      for (int k = 0; k < n; ++k, src += rows_shown) {
        const unsigned char v = *src;
        dst[k] = v;
        sum += v;
      }
      sums[r] += sum;
    }
    const int64_t after = done.fetch_add(n) + n;
    if (progress != nullptr) (*progress)(after - n, after);
  }
}

}  // namespace

int ScanGreyShift(int colours, int bits) {
  int shift = colours < 254 ? 12 : 8;
  if (bits == 12) shift -= 4;
  if (bits == 8) shift -= 8;
  return shift;
}

unsigned char ScanDisplayValue(int sample, int bits, bool is_signed, int shift) {
  int v;
  if (bits == 8) {
    // Signed bytes: -128 shows as black, 127 as 254 before the shift.
    v = is_signed ? std::clamp(sample + 127, 0, 255) : (sample & 255);
    v >>= shift;
  } else if (is_signed) {
    const int offset = (1 << (bits - 1)) - 1;
    v = (sample + offset) >> shift;
  } else {
    v = sample >> shift;
  }
  return (unsigned char)std::clamp(v, 0, 255);
}

int ReadScanImage(ScanlookInfo& info, ScanImage& img, bool first_time) {
  const VerticalScale& vs = info.scale;
  const int left = info.data_left;
  const int64_t scans = info.num_scans;
  const int zero_rows = info.zero_rows;
  const int rows_shown = vs.displayed_rows;
  const int per_row = std::max(1, vs.samples_per_row);
  const int rows_per_sample = std::max(1, vs.rows_per_sample);
  const int bps = info.bits == 8 ? 1 : 2;

  if (first_time || !img.allocated) {
    img.num_cols = int(int64_t(left) + scans);  // the range is capped well below INT_MAX
    img.num_rows = zero_rows + rows_shown;
    if (!GuardedResize(img.new_to_old, uint64_t(img.num_cols))) return MallocFailed("new_to_old");
    if (!GuardedResize(img.avgscan, uint64_t(rows_shown))) return MallocFailed("avgscan");
    if (!GuardedResize(img.davgscan, uint64_t(rows_shown))) return MallocFailed("davgscan");
    if (CarriesMarkerWords(info.dzt_marks) && !GuardedResize(img.marks, uint64_t(img.num_cols)))
      return MallocFailed("marks");
    const uint64_t chunk_bytes = uint64_t(info.bytes_per_scan) * uint64_t(ChunkScans(info));
    if (!GuardedResize(img.scan_buffer, chunk_bytes)) return MallocFailed(ScanBufferName(info));
    if (!GuardedResize(img.block, (uint64_t(rows_shown) + 1) * uint64_t(img.num_cols))) return MallocFailed("image");
    img.rows.assign(size_t(img.num_rows), img.block.data());  // the zero band shares block row 0
    for (int r = 0; r < rows_shown; ++r)
      img.rows[size_t(zero_rows + r)] = img.block.data() + size_t(r + 1) * size_t(img.num_cols);
    img.allocated = true;
  }
  const int cols = img.num_cols;
  for (int c = 0; c < cols; ++c) img.new_to_old[size_t(c)] = c;
  img.mark_count = 0;
  img.end_col = cols;
  std::fill(img.davgscan.begin(), img.davgscan.end(), 0.0);
  // The zero band above the data and the columns left of the data area.
  std::memset(img.block.data(), 0, size_t(cols));
  for (int r = zero_rows; r < img.num_rows; ++r) std::memset(img.rows[size_t(r)], 0, size_t(left));

  // Where the samples of the chosen channel start within a scan.
  const int64_t channels = std::max(1, info.channels);
  const int64_t file_samples = (info.bytes_per_scan - info.trace_header_bytes) / bps / channels;
  const std::vector<unsigned char> table = ValueTable(info.bits, info.is_signed != 0, info.grey_shift);
  ReadPlan plan;
  plan.info = &info;
  plan.rows = img.rows.data();
  plan.left = left;
  plan.zero_rows = zero_rows;
  plan.rows_shown = rows_shown;
  plan.per_row = per_row;
  plan.rows_per_sample = rows_per_sample;
  plan.bps = bps;
  plan.sample0 = info.trace_header_bytes + int64_t(info.channel) * file_samples * bps;
  plan.samples = int(std::min<int64_t>(info.samples, file_samples));
  plan.sample_rows = plan.samples / per_row;
  plan.dt1_markers = info.format == ScanFormat::PulseEkko && info.trace_header_bytes >= 88;
  plan.dzt_marks = CarriesMarkerWords(info.dzt_marks);
  plan.dzt_style = info.dzt_marks;
  plan.notch_last = std::min(20, plan.samples - 1);
  plan.table = table.data();
  plan.chunk = ChunkScans(info);

  // Long ranges are read in parts, each on its own thread with its own
  // reader; the calling thread reads the first part and keeps the
  // countdown.  A part that cannot be set up leaves its scans to fewer.
  int parts = 1;
  if (!info.file_name.empty() && scans >= kScansPerThread * 2)
    parts = int(std::min<int64_t>({WorkerThreadsAllowed(), kMaxReadThreads, scans / kScansPerThread}));
  const GprFileFacts facts = ScanRecordFacts(info);
  std::vector<std::unique_ptr<GprTraceReader>> readers;
  readers.push_back(std::make_unique<GprTraceReader>());
  readers[0]->Open(info.file_name.c_str(), facts);
  for (int p = 1; p < parts; ++p) {
    auto reader = std::make_unique<GprTraceReader>();
    if (reader->Open(info.file_name.c_str(), facts) != 0) break;
    readers.push_back(std::move(reader));
  }
  parts = int(readers.size());

  ShowScanlookStatus(info, "Reading data ....");
  std::vector<PartResult> results(static_cast<size_t>(parts));
  std::atomic<int64_t> done{0};
  const int step = CountdownStep(info);
  const std::function<void(int64_t, int64_t)> countdown = [&](int64_t before, int64_t after) {
    if (after < scans && after / step != before / step)
      ShowScanlookStatus(info, FormatText("Countdown to 0:  %d", int(scans - after)));
  };
  {
    std::vector<std::thread> workers;
    for (int p = 1; p < parts; ++p)
      workers.emplace_back([&, p] {
        ReadPart(plan, *readers[size_t(p)], scans * p / parts, scans * (p + 1) / parts, results[size_t(p)], done,
                 nullptr);
      });
    ReadPart(plan, *readers[0], 0, scans / parts, results[0], done, &countdown);
    for (std::thread& t : workers) t.join();
  }
  std::vector<int64_t> sums(size_t(rows_shown), 0);
  for (const PartResult& r : results) {
    if (r.failed_at >= 0) return ReadFailed(r.failed_at);
    for (int row = 0; row < rows_shown; ++row) sums[size_t(row)] += r.sums[size_t(row)];
    for (int col : r.marks) {
      if (img.mark_count >= cols) {
        close_graphics();
        std::printf("Marks array size exceeded with %d.\n", img.mark_count);
        std::fflush(stdout);
        return kReadFailed;
      }
      img.marks[size_t(img.mark_count++)] = col;
    }
  }
  const bool dzt_marks = plan.dzt_marks;
  for (int r = 0; r < rows_shown; ++r) {
    img.davgscan[size_t(r)] = double(sums[size_t(r)]);
    img.avgscan[size_t(r)] = int(img.davgscan[size_t(r)] / double(std::max<int64_t>(scans, 1))) - info.mid_value;
  }
  if (dzt_marks) {
    if (first_time && img.mark_count == 0) {
      // A file without marks gets one at column 0, so that marks set by hand
      // have a start.
      img.marks[0] = 0;
      img.mark_count = 1;
      img.mark_state = 1;
    } else if (img.mark_count > 2) {
      img.mark_state = 1;
    }
  }
  ShowScanlookStatus(info, "");
  return kReadOk;
}
