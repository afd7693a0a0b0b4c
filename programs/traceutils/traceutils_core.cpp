// traceutils_core: the shared frame of the trace utilities.
#include "traceutils_core.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "numconv.h"
#include "text_scan.h"

namespace {

// Records are read in blocks of about this size.
constexpr size_t kTuBlockBytes = size_t(1) << 20;

// A buffer of `bytes`, or empty when the memory cannot be had.
bool TryReserve(std::vector<uint8_t>& buf, size_t bytes) {
  // The memory check comes before the resize, and a bad_alloc is caught, so a failed reservation
  // returns false instead of throwing; the callers turn false into status 3.
  if (!MemoryAvailableFor(bytes)) return false;
  try {
    buf.resize(bytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- dispatch
TuPath TuPathOf(int storage_format) {
  // DZT and MOD_DZT share one path; any other code is kOther, which LoadTuInput refuses as an
  // unsupported format.
  switch (storage_format) {
    case DZT:
    case MOD_DZT: return TuPath::kDzt;
    case DT1: return TuPath::kDt1;
    case SEGY: return TuPath::kSegy;
    default: return TuPath::kOther;
  }
}

void PrintFormswapLines(const char* program) {
  std::printf("\n%s - ERROR: GPR file storage format is not recognized.\n", program);
  std::printf("           Use program FORMSWAP to convert user-defined or unrecognized\n");
  std::printf("           format to the GSSI DZT, S&S DT1/HD, or SEG-Y format.\n");
}

// Maps errno to one line of text. `pad` is 18 spaces so the line sits under an indented message.
// ENAMETOOLONG uses NameTooLongText only when that returns text; otherwise it falls through to the
// unknown error line.
void PrintOpenReason(int err, std::string_view name, bool write_access, bool indent) {
  const char* pad = indent ? "                  " : "";
  const std::string too_long = err == ENAMETOOLONG ? NameTooLongText(name) : std::string();
  if (err == ENOENT || err == ENOTDIR)
    std::printf("%sFile or path name not found.\n", pad);
  else if (err == EACCES || err == EPERM || err == EROFS)
    std::printf("%s%s Access denied.\n", pad, write_access ? "Write" : "Read");
  else if (!too_long.empty())
    std::printf("%s%s\n", pad, too_long.c_str());
  else
    std::printf("%sUnknown access error.\n", pad);
}

// ---------------------------------------------------------------- the input
int LoadTuInput(const std::string& name, int channel, TuInput* in) {
  // The order of the checks matters: statuses 1 and 2 mean no format is known, so they come first;
  // the path is set before statuses 7 and others are checked, so an unsupported format is reported
  // even when its header also failed.
  in->name = name;
  GprFileFacts& f = in->facts;
  const int status = GetGprFileFacts(name.c_str(), channel, nullptr, &f);
  if (status == 1 || status == 2) return kTuNotRecognised;
  in->path = TuPathOf(f.storage_format);
  if (in->path == TuPath::kOther) return kTuOtherFormat;
  if (status == 7) return kTuBadLayout;  // the header claims more than the file holds
  if (status != 0) return kTuHeaderFailed;
  for (const std::string& warning : HeaderNumberWarnings(f)) std::printf("\n%s\n", warning.c_str());

  in->file_size = FileSize(name);
  in->data_offset = f.data_offset;
  switch (in->path) {
    case TuPath::kDzt:
      in->samples = f.dzt_hdr.rh_nsamp();
      in->bytes_per_sample = f.dzt_hdr.rh_bits() / 8;
      // A DZT record is one scan across all channels. For example, 512 samples of 16 bits give
      // 1024 trace bytes; with 2 channels the record is 2048 bytes and channel 1 starts at byte
      // 1024. A channel count under 1 is taken as 1.
      in->trace_bytes = int64_t(in->samples) * in->bytes_per_sample;
      in->record_bytes = in->trace_bytes * std::max(f.channels, 1);
      in->channel_offset = int64_t(f.channel) * in->trace_bytes;
      break;
    case TuPath::kDt1:
      in->samples = f.hd.num_samples;
      in->bytes_per_sample = 2;
      // A DT1 trace is a fixed trace header followed by 16-bit samples.
      in->trace_bytes = kSsTraceHdrBytes + 2 * int64_t(in->samples);
      in->record_bytes = in->trace_bytes;
      break;
    case TuPath::kSegy:
      in->segy_format = f.reel->FormatCode();
      // The format code is range-checked before SegyBytesPerSample sees it.
      if (in->segy_format < 1 || in->segy_format > kSgyFormatIeeeFloat) return kTuBadSegyFormat;
      in->samples = f.reel->SamplesPerTrace();
      in->bytes_per_sample = SegyBytesPerSample(in->segy_format);
      in->trace_bytes = kSegyTraceHdrBytes + int64_t(in->samples) * in->bytes_per_sample;
      in->record_bytes = in->trace_bytes;
      // A byte order of 1 is the only case that OpenTuRecords treats as big-endian.
      in->big_endian = f.byte_order == 1;
      break;
    case TuPath::kOther: break;
  }
  // A trace of no samples, or larger than the data the file holds, is
  // refused before anything is allocated.
  if (in->samples <= 0 || in->bytes_per_sample <= 0 || in->file_size < 0 || in->data_offset < 0 ||
      in->record_bytes > in->file_size - in->data_offset)
    return kTuBadLayout;
  // Only whole records count, and trailing bytes are ignored: a 10000-byte file with a 1024-byte
  // offset and 2048-byte records holds 4 records.
  in->file_records = (in->file_size - in->data_offset) / in->record_bytes;
  in->records = in->file_records;
  in->marks = ReadGprMarkConvention(name.c_str(), f);
  // A non-negative trace count in the HD file caps the records used, but never raises them above
  // what the file holds; WarnTuTracesShort reports when the file is the shorter of the two.
  if (in->path == TuPath::kDt1 && f.hd.num_traces >= 0) in->records = std::min<int64_t>(in->records, f.hd.num_traces);
  return kTuLoaded;
}

void WarnTuTracesShort(const char* program, const std::string& name, const TuInput& in) {
  if (in.path == TuPath::kDt1 && in.records < in.facts.hd.num_traces)
    std::printf("\n%s - WARNING: %s holds %lld whole traces, its HD file says %d; the traces present are used.\n",
                program, name.c_str(), (long long)in.records, int(in.facts.hd.num_traces));
}

void PrintTuLayoutDisagreement(const TuInput& in) {
  if (!in.facts.disagreement.empty()) std::printf("%s\n", in.facts.disagreement.c_str());
}

void PrintTuUnrecognisedInput(const TuInput& in) {
  if (!in.facts.unopened.empty()) std::printf("%s\n", UnopenedFileLine(in.facts.unopened).c_str());
  PrintTuLayoutDisagreement(in);
}

// The message table is chosen by path. For DZT, a header that is usable means the failure was the
// channel lookup, which is message 4 of GetGprFileFactsMsg.
const char* TuHeaderMessage(const TuInput& in) {
  const GprFileFacts& f = in.facts;
  switch (in.path) {
    case TuPath::kDzt:
      if (!DztHeaderUsable(f.header_status)) return MsgText(ReadOneDztHeaderMsg, f.header_status);
      return MsgText(GetGprFileFactsMsg, 4);  // the channel asked for is not there
    case TuPath::kDt1: return MsgText(GetSsHdFileMsg, f.header_status);
    case TuPath::kSegy: return MsgText(ReadSegyReelHdrMsg, f.header_status);
    case TuPath::kOther: break;
  }
  // An unrecognised format falls back to the file-type status.
  return MsgText(GetGprFileTypeMsg, f.type_status);
}

int OpenTuRecords(const TuInput& in, GprTraceReader* reader) {
  // The records are read as plain fixed-size blocks from the data offset. Only big-endian input
  // also gets SEG-Y format, byte order 1, an element type from the sample width (2 gives S16, 4
  // gives S32, any other gives S8) and the trace header size.
  GprFileFacts f = GprRecordFacts(in.data_offset, in.record_bytes);
  if (in.big_endian) {
    f.storage_format = SEGY;
    f.byte_order = 1;
    f.data_type = in.bytes_per_sample == 2 ? ELEM_S16 : in.bytes_per_sample == 4 ? ELEM_S32 : ELEM_S8;
    f.trace_header_bytes = kSegyTraceHdrBytes;
  }
  return reader->Open(in.name.c_str(), f);
}

bool ReadTuRecords(GprTraceReader& reader, int64_t record_bytes, uint8_t* block, int64_t count) {
  // The block is seen as `count` rows of one record each, and the read succeeds only when ReadGrid
  // returns 0.
  const GprGridView view{block, count, record_bytes, 1};
  return reader.ReadGrid(view, 0, count) == 0;
}

// ---------------------------------------------------------------- names
std::string TuOutputHdName(const std::string& out_name) {
  // The companion name is preferred; when it is empty, the output's extension is replaced with
  // ".hd".
  std::string hd = CompanionHdName(out_name);
  return hd.empty() ? ReplaceExtension(out_name, ".hd") : hd;
}

// Empty names on either side are skipped. Any output that is the same file as any input, ignoring
// case, counts as a clash.
bool TuOutputsClash(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs) {
  for (const std::string& out : outputs) {
    if (out.empty()) continue;
    for (const std::string& in : inputs)
      if (!in.empty() && SameFileIgnoringCase(out, in)) return true;
  }
  return false;
}

// ---------------------------------------------------------------- the group/keep loop
int64_t TuRoundCount(int64_t start, int64_t end, int64_t k) {
  // The count matches TuRounds. For example, start 0, end 9 and k 4 give 9/4+1 = 3 rounds of 4, 4
  // and 2 records.
  if (k < 1 || end < start) return 0;
  return (end - start) / k + 1;
}

namespace {

// Round i, starting at record pos: k records, or the rest up to `end` when
// fewer than k are left (the last round).
TuRound RoundAt(int64_t i, int64_t pos, int64_t end, int64_t k) {
  // A round is full while at least k records remain after pos. With end 7 and k 4, pos 4 has 7-4 =
  // 3 < 4, so it becomes the last round with its full count of 4.
  if (end - pos >= k) return {i, pos, k, false};
  return {i, pos, end - pos + 1, true};
}

}  // namespace

// Follows the same stepping as RunTuRounds, so the list matches the rounds that run visits; it is
// empty when k < 1 or end < start.
std::vector<TuRound> TuRounds(int64_t start, int64_t end, int64_t k) {
  std::vector<TuRound> rounds;
  if (k < 1) return rounds;
  int64_t i = 0;
  for (int64_t pos = start; pos <= end; pos += k, ++i) {
    rounds.push_back(RoundAt(i, pos, end, k));
    if (rounds.back().last) break;
  }
  return rounds;
}

bool TuWholeArgument(const char* program, int index, const char* name, const char* word, int64_t* value) {
  // The whole int64 range is accepted. On failure, the fault line names the program, the argument
  // index and its name.
  const std::optional<int64_t> v = ScanWholeWord(word, INT64_MIN, INT64_MAX);
  if (v) {
    *value = *v;
    return true;
  }
  const std::string where = FormatText("%s: argument %d (%s)", program, index, name);
  std::printf("\n%s.\n", NumberFaultText(where, "value", word, "is no whole number").c_str());
  return false;
}

// Any start below 1 becomes 0, so -1 and 0 both mean the first trace. An end below 1, at or before
// start, or past the last trace becomes n-1. For example, n 100, start -1, end -1 and stack 2 give
// 0 to 99, span 99, stack 2. Fewer than two traces (span < 1) fail.
bool TuApplyRange(int64_t n, int64_t* start, int64_t* end, int64_t* k, bool k_is_skip) {
  if (*start < 1) *start = 0;
  if (*end < 1 || *end <= *start || *end >= n) *end = n - 1;
  const int64_t span = *end - *start;
  if (span < 1) return false;
  if (k_is_skip) {
    if (*k < 1) *k = 0;
    // A skip is clamped to the range 0 to span-1.
    if (*k >= span) *k = span - 1;
  } else {
    // A stack of 1 is the only group that fits a range of one step.
    if (*k < 1) *k = 1;
    // With a span of 1, span-1 is 0, so the max keeps the stack at 1.
    if (*k >= span) *k = std::max<int64_t>(1, span - 1);
  }
  return true;
}

int RunTuRounds(const TuInput& in, int64_t start, int64_t end, int64_t k, const TuRoundVisitor& visit,
                int64_t* rounds_done) {
  *rounds_done = 0;
  // The block holds whole records, and at least one even when a record exceeds 1 MiB; 2048-byte
  // records give 512 per block.
  const int64_t R = in.record_bytes;
  std::vector<uint8_t> block;
  const size_t per_block = std::max<size_t>(1, kTuBlockBytes / size_t(R));
  // The return codes are 3 for no memory or reader status 2, 1 for other open failures and for
  // read failures, 2 when the visitor's done() refuses a round, and 0 otherwise.
  if (!TryReserve(block, per_block * size_t(R))) return 3;
  GprTraceReader reader;
  const int open_status = OpenTuRecords(in, &reader);
  if (open_status == 2) return 3;
  if (open_status != 0) return 1;
  // Seek takes a record index, so reading begins at record `start`.
  reader.Seek(start);

  int64_t left = end - start + 1;  // records still to read
  size_t have = 0, used = 0;       // records in the block, records handed out
  // Hands out one record at a time from the block and refills it only when every record has been
  // used. A returned pointer stays valid only until the next refill. The lambda returns null when
  // nothing is left to read or a read fails.
  auto next = [&]() -> const uint8_t* {
    if (used == have) {
      const size_t want = size_t(std::min<int64_t>(left, int64_t(per_block)));
      if (want == 0 || !ReadTuRecords(reader, R, block.data(), int64_t(want))) return nullptr;
      left -= int64_t(want);
      have = want;
      used = 0;
    }
    return block.data() + used++ * size_t(R);
  };

  int64_t i = 0;
  // Every record of a round goes to record() before done() sees the round; rounds_done counts only
  // completed rounds, so on failure it tells how far the run got.
  for (int64_t pos = start; pos <= end; pos += k, ++i) {
    const TuRound round = RoundAt(i, pos, end, k);
    for (int64_t r = 0; r < round.count; ++r) {
      const uint8_t* rec = next();
      if (rec == nullptr) return 1;
      visit.record(round, r, rec);
    }
    if (!visit.done(round)) return 2;
    *rounds_done = i + 1;
    if (round.last) break;
  }
  return 0;
}

// ---------------------------------------------------------------- reversal
TuChunkPlan PlanTuChunks(int64_t data_bytes, int64_t record_bytes, int64_t cap) {
  // For example, 10000 data bytes, 2048-byte records and a cap of 4096 give 4 records with 1808
  // partial bytes. Since 8192 is not below the cap, that means 2 records per chunk, 2 chunks, and
  // 2 records in the last chunk. A cap smaller than one record still gives 1 record per chunk.
  TuChunkPlan p;
  if (record_bytes <= 0 || data_bytes <= 0) return p;
  p.records = data_bytes / record_bytes;
  p.partial_bytes = data_bytes % record_bytes;
  if (p.records == 0) return p;
  const int64_t whole = p.records * record_bytes;
  p.records_per_chunk = whole < cap ? p.records : std::max<int64_t>(1, cap / record_bytes);
  p.chunk_bytes = p.records_per_chunk * record_bytes;
  p.chunks = (p.records + p.records_per_chunk - 1) / p.records_per_chunk;
  p.last_chunk_records = p.records - (p.chunks - 1) * p.records_per_chunk;
  return p;
}

// Walks the chunks from the end of the file back to its start and reverses the records within each
// chunk, so the output is the input in reverse order. For example, 5 records with 2 per chunk are
// read as 3-4, 1-2 and 0, and written as 4,3,2,1,0.
int ReverseTuRecords(GprTraceReader& in, int64_t record_bytes, const TuChunkPlan& plan,
                     const std::function<void(uint8_t*, int64_t)>& renumber,
                     const std::function<bool(const uint8_t*, size_t)>& write,
                     const std::function<void(int64_t)>& progress, int64_t* records_written, int64_t* chunk_at) {
  *records_written = 0;
  *chunk_at = 0;
  if (plan.records == 0) return 0;
  std::vector<uint8_t> chunk, reversed;
  // Two buffers of one chunk each: one for the records as read, one for their reversed order.
  if (!TryReserve(chunk, size_t(plan.chunk_bytes)) || !TryReserve(reversed, size_t(plan.chunk_bytes))) return 3;
  const size_t R = size_t(record_bytes);
  int64_t remaining = plan.records;
  for (int64_t j = 0; remaining > 0; ++j) {
    *chunk_at = j;
    const int64_t n = std::min(plan.records_per_chunk, remaining);
    const int64_t first = remaining - n;
    in.Seek(first);
    if (!ReadTuRecords(in, record_bytes, chunk.data(), n)) return 1;
    for (int64_t r = 0; r < n; ++r) {
      uint8_t* dst = reversed.data() + size_t(r) * R;
      std::memcpy(dst, chunk.data() + size_t(n - 1 - r) * R, R);
      // Each record is renumbered by its output position, so the output numbers ascend from 0.
      renumber(dst, *records_written + r);
    }
    // The return codes are 3 for no memory, 1 for a failed read and 2 for a failed write; chunk_at
    // then holds the chunk that failed, and records_written holds what was written before it.
    if (!write(reversed.data(), size_t(n) * R)) return 2;
    *records_written += n;
    remaining = first;
    if (progress) progress(j);
  }
  return 0;
}

// ---------------------------------------------------------------- headers
uint8_t TuDztOutputType(const DztHdr& hdr) { return DztLikeOf(hdr, 0).dtype; }

DztHdr BuildTuDztHeader(const TuInput& in, const std::string& out_name, size_t max_text, const std::string& lines,
                        int64_t group) {
  GprWriteLike w;
  w.out_name = out_name;
  w.history = lines;
  w.group = group;
  // header_bytes is passed by pointer to DztHeaderWithBlocksInside, and the value it leaves is the
  // one BuildDztHeaderLike gets.
  int header_bytes = in.facts.header_bytes;
  const DztHdr h = DztHeaderWithBlocksInside(in.name.c_str(), in.facts.dzt_hdr, in.facts.channel, in.facts.num_hdrs,
                                             in.data_offset, &header_bytes);
  DztHdr out = BuildDztHeaderLike(h, header_bytes, w, DztLikeOf(h, max_text));
  // One channel is written: one header, in the form that keeps the samples' type.
  SetDztDataOffsetForm(&out, in.facts.data_type, 1, out.rh_data());
  return out;
}

// Unlike BuildTuDztHeader, this keeps every channel. It stores header_index in field 0 and sets
// the offset form for rh_nchan() channels, with the data at DZT_HDR_BYTES.
DztHdr TuOutputDztHeader(const TuInput& in, const DztHdr& hdr, int header_bytes, int header_index) {
  DztHdr out =
      DztHeaderWithBlocksInside(in.name.c_str(), hdr, header_index, in.facts.num_hdrs, in.data_offset, &header_bytes);
  const uint16_t place = uint16_t(header_index);
  SetDztHeaderField(0, &place, &out);
  SetDztDataOffsetForm(&out, in.facts.data_type, out.rh_nchan(), uint16_t(DZT_HDR_BYTES));
  return out;
}

namespace {

// The output named, with the input's history lines followed by `added`.
GprWriteLike TuWriteLike(const std::string& out_name, const std::string& added) {
  GprWriteLike w;
  w.out_name = out_name;
  w.history = added;
  return w;
}

// The output named, with its count, positions and step.
GprWriteLike TuWriteLike(const std::string& out_name, const GprOutputGeometry& input, long traces,
                         double start_pos, double final_pos, double step, const std::string& added) {
  GprWriteLike w = TuWriteLike(out_name, added);
  w.geometry = input;
  w.geometry.traces = traces;
  w.geometry.start_pos = start_pos;
  w.geometry.final_pos = final_pos;
  w.geometry.step = step;
  return w;
}

// The output named, made of the input's traces in `groups`.
GprWriteLike TuWriteLike(const std::string& out_name, const GprOutputGeometry& input, const GprTraceGroups& groups,
                         const std::string& added) {
  GprWriteLike w = TuWriteLike(out_name, added);
  SetTraceGroups(input, groups, &w);
  return w;
}

// The geometry of the input's traces as stored, with the positions and step
// of its cards.
GprOutputGeometry TuStoredGeometry(const TuInput& in, const GprFileInfo& c) {
  // Samples come from the input as stored; positions and step come from the cards.
  GprOutputGeometry stored = CardGeometry(c);
  stored.samples = in.samples;
  // The window the input's card states (the interval kept in the binary
  // header is whole picoseconds: 196 ps x 255 gives 49.98 for a 50 ns card);
  // the interval's window only when no card gives one.
  // A card window no int holds cannot be written: the binary header's
  // window is written instead.
  const bool card_window = c.in_time_window > 0.0 && CheckedIntCast<int>(c.in_time_window).has_value();
  stored.window_ns = card_window ? c.in_time_window : in.facts.time_window_ns;
  return stored;
}

}  // namespace

int WriteTuHd(const TuInput& in, OutputFile& hd, const std::string& out_name, long traces, double start_pos,
              double final_pos, double step, const std::string& added, SsHdLayout layout) {
  const SsHdInfo& h = in.facts.hd;
  // This overload gives the output an explicit trace count, positions and step; the other derives
  // them from trace groups.
  return WriteHdLike(h, TuWriteLike(out_name, HdGeometry(h), traces, start_pos, final_pos, step, added), hd, layout);
}

int WriteTuHd(const TuInput& in, OutputFile& hd, const std::string& out_name, const GprTraceGroups& groups,
              const std::string& added, SsHdLayout layout) {
  const SsHdInfo& h = in.facts.hd;
  return WriteHdLike(h, TuWriteLike(out_name, HdGeometry(h), groups, added), hd, layout);
}

GprFileInfo TuSegyCards(const TuInput& in) {
  GprFileInfo cards;
  InitGprFileInfo(&cards);
  // The cards start from InitGprFileInfo's defaults and are filled from the reel header only when
  // one is present.
  if (in.facts.reel) ExtractSsInfoFromSegy(&cards, in.facts.reel.get());
  return cards;
}

int BuildTuReel(const TuInput& in, const std::string& out_name, long traces, double start_pos, double final_pos,
                double step, const std::string& added, SegyReelHdr* out) {
  const GprFileInfo c = TuSegyCards(in);
  // The traces are copied as stored, so the gain the cards state is still theirs.
  return BuildSegyReelOfStored(
      c, TuWriteLike(out_name, TuStoredGeometry(in, c), traces, start_pos, final_pos, step, added), *in.facts.reel, out);
}

int BuildTuReel(const TuInput& in, const std::string& out_name, const GprTraceGroups& groups,
                const std::string& added, SegyReelHdr* out) {
  const GprFileInfo c = TuSegyCards(in);
  return BuildSegyReelOfStored(c, TuWriteLike(out_name, TuStoredGeometry(in, c), groups, added), *in.facts.reel, out);
}

// DT1 traces are renumbered through SetSsTraceNumber. SEG-Y gets the index in three trace-header
// fields as a little-endian 32-bit value truncated to int32. Other paths are left unchanged.
void TuRenumberTrace(TuPath path, uint8_t* record, int64_t index) {
  if (path == TuPath::kDt1) {
    SetSsTraceNumber(record, index);
  } else if (path == TuPath::kSegy) {
    PutLeI32(record + kStrTraceSeqLine, int32_t(index));
    PutLeI32(record + kStrTraceSeqReel, int32_t(index));
    PutLeI32(record + kStrFieldRecord, int32_t(index));
  }
}

void TuRenumberDztScan(const TuInput& in, uint8_t* record, int64_t to) {
  // Works only when the mark style counts scans. The loop steps through each channel's block in
  // the record and stops once fewer than two samples' bytes remain.
  if (!CountsScans(in.marks.style)) return;
  const int bps = in.bytes_per_sample;
  for (int64_t at = 0; at + 2 * bps <= in.record_bytes; at += in.trace_bytes) {
    uint8_t* block = record + at;
    // Each block's mark words get the new scan number `to`, while whether the block was marked and
    // its sample 1 are kept.
    PutDztMarkWords(block, bps, in.marks, to, DztBlockMarked(block, bps, in.marks.style),
                    DztBlockSample(block, bps, 1));
  }
}

std::string TuDatedLine(const char* who) {
  const LocalTime t = CurrentLocalTime();
  // The minute is zero-padded to two digits, and the line starts with a newline and ends with
  // "->".
  return FormatText("\n%s on %s %d, %d at %d:%02d ->\n", who, MonthName(t.month), t.day, t.year, t.hour, t.minute);
}

// ---------------------------------------------------------------- channel prompt
int TuChooseChannel(int num_hdrs) {
  // Returns a zero-based header index: key '1' gives 0. End of input returns -1, and any other key
  // clears the line and asks again.
  std::printf("\n\nSelect SIR-10A header to use.\n");
  for (;;) {
    std::printf("\r                                    \r");
    std::printf("Enter a number from 1 to %d --->", num_hdrs);
    std::fflush(stdout);
    const int key = ReadKey();
    if (key == KEY_END_OF_INPUT) {
      std::printf("\n");
      return -1;
    }
    if (key >= '1' && key < '1' + num_hdrs) {
      std::printf("\n");
      return key - '1';
    }
  }
}
