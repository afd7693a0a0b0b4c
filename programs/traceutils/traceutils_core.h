// traceutils_core: the frame the trace utilities (TRACEMIX, TRACEPACK,
// FLIPLINE, THINOUT) share: the input's layout as records, the storage-format
// dispatch and its FORMSWAP lines, open-failure reasons, the same-file test of
// outputs against inputs, the group/keep loop over a run of records, the
// chunked reversal engine, and the rebuilding of DZT, HD and SEG-Y headers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "radarfile.h"

// ---------------------------------------------------------------- dispatch
enum class TuPath { kOther, kDzt, kDt1, kSegy };
// The path a storage format takes: DZT and MOD_DZT, DT1, SEG-Y, or none.
TuPath TuPathOf(int storage_format);
// The three lines that send the user to FORMSWAP ("\n<PROGRAM> - ERROR: ...").
void PrintFormswapLines(const char* program);
// The reason line after a failed open of `name`, from the error number of
// the open: missing file or folder, access denied ("Read"/"Write"), a name
// too long (saying which part and the limit), or unknown; with `indent` the
// line starts with 18 blanks.
void PrintOpenReason(int err, std::string_view name, bool write_access, bool indent);

// ---------------------------------------------------------------- the input
// A radar input as the utilities read it: `records` records of
// `record_bytes` from byte `data_offset` (a DZT record is one scan of every
// channel; a DT1 or SEG-Y record is one trace with its header).  The chosen
// channel's trace lies `channel_offset` bytes into its record.
struct TuInput {
  std::string name;
  TuPath path = TuPath::kOther;
  GprFileFacts facts;         // of the chosen channel
  int64_t file_size = 0;
  int64_t data_offset = 0;
  int64_t record_bytes = 0;
  int64_t records = 0;        // whole records the program works on
  int64_t file_records = 0;   // whole records the file holds
  int64_t trace_bytes = 0;    // one channel's trace (header and samples)
  int64_t channel_offset = 0;
  int bytes_per_sample = 0;
  int samples = 0;
  bool big_endian = false;    // a SEG-Y file stored big-endian
  int segy_format = 0;        // sample-format code of a SEG-Y file
  DztMarkConvention marks;    // of the marker words (ReadGprMarkConvention; none outside DZT)
};

// Statuses of LoadTuInput.
enum TuLoadStatus : int {
  kTuLoaded = 0,
  kTuNotRecognised = 1,  // GetGprFileType failed: facts.type_status
  kTuOtherFormat = 2,    // user-defined or unrecognised storage format
  kTuHeaderFailed = 3,   // the format's header reader failed: facts.header_status
  kTuBadLayout = 4,      // no sample, no whole record, a trace larger than the file, or a DT1 whose HD
                         // gives other points than its trace headers
  kTuBadSegyFormat = 5,  // a SEG-Y sample-format code other than 1-5
};
// Reads what `name` is and lays out its records for channel `channel`.
int LoadTuInput(const std::string& name, int channel, TuInput* in);
// The header value that disagrees with the file (kTuBadLayout), as a line
// of its own; nothing when the layout failed otherwise.
void PrintTuLayoutDisagreement(const TuInput& in);
// A DT1 whose HD states more traces than the file holds: a WARNING line
// naming both counts ("<PROGRAM> - WARNING: X.DT1 holds 40 whole traces,
// its HD file says 60; the traces present are used."); nothing otherwise.
void WarnTuTracesShort(const char* program, const std::string& name, const TuInput& in);
// After the message of an input that was not recognised: the file that
// could not be opened, and what of a DT1 file's HD disagrees with it, each
// as a line of its own when there is one.
void PrintTuUnrecognisedInput(const TuInput& in);
// The library's message for a failed header reader of the input's format.
const char* TuHeaderMessage(const TuInput& in);

// Opens the input's records for the trace reader: each record (a DZT scan
// of every channel, a DT1 or SEG-Y trace with its header) is one trace,
// delivered little-endian (a big-endian SEG-Y record has its header fields
// reversed by width and its samples by size).  Status of
// GprTraceReader::Open.
int OpenTuRecords(const TuInput& in, GprTraceReader* reader);
// Reads the next `count` records of `record_bytes` into `block`; false when
// they cannot be read whole.
bool ReadTuRecords(GprTraceReader& reader, int64_t record_bytes, uint8_t* block, int64_t count);

// ---------------------------------------------------------------- names
// The HD name of a DT1 output: CompanionHdName, else the name with its last
// component cut at its first '.' and ".hd" appended.
std::string TuOutputHdName(const std::string& out_name);
// True when any of `outputs` is, or on a disk that ignores letter case would
// be, any of `inputs` (empty names are passed over).
bool TuOutputsClash(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs);

// ---------------------------------------------------------------- the group/keep loop
// Rounds over traces start..end in steps of k: each round covers the records
// pos..pos+k-1, except the round that reaches `end` (end - pos < k), which
// covers pos..end and is the last.  (end - start) / k + 1 rounds.
struct TuRound {
  int64_t index = 0;   // output index
  int64_t first = 0;   // first record of the round
  int64_t count = 0;   // records in the round
  bool last = false;   // the round that reaches end: its output is trace end
};
int64_t TuRoundCount(int64_t start, int64_t end, int64_t k);
std::vector<TuRound> TuRounds(int64_t start, int64_t end, int64_t k);

// A number argument of TRACEPACK or THINOUT (START, END, SKIP, STACK) read
// whole by the checked reader: a sign and digits.  A word that is none is
// named ("THINOUT: argument 3 (START): the value abc is no whole number.")
// and false returned.
bool TuWholeArgument(const char* program, int index, const char* name, const char* word, int64_t* value);

// The range rules of TRACEPACK and THINOUT for an input of n traces:
// start below 1 becomes 0; end becomes n - 1 when below 1, not above start
// or not below n; false when end - start is then below 1.  A stack below 1
// becomes 1 and one not below end - start becomes end - start - 1 (at least
// 1); a skip (`k_is_skip`) below 1 becomes 0 and one not below end - start
// becomes end - start - 1.
bool TuApplyRange(int64_t n, int64_t* start, int64_t* end, int64_t* k, bool k_is_skip);

// Reads records start..end of the input in large blocks, in host order, and
// hands them to the visitor round by round: `record(round, i, rec)` for the
// i-th record of each round, then `done(round)`.  `done` returns false to
// stop (a write failed).  Status 0;
// 1 when the records cannot be read whole; 2 when `done` stopped; 3 when the
// block cannot be had.
struct TuRoundVisitor {
  std::function<void(const TuRound&, int64_t, const uint8_t*)> record;
  std::function<bool(const TuRound&)> done;
};
int RunTuRounds(const TuInput& in, int64_t start, int64_t end, int64_t k, const TuRoundVisitor& visit,
                int64_t* rounds_done);

// ---------------------------------------------------------------- reversal
// Chunks of a reversal: records of record_bytes in data_bytes (a trailing
// partial record is left out), read backwards in chunks of whole records of
// at most `cap` bytes (one record when a record is larger).
struct TuChunkPlan {
  int64_t records = 0;
  int64_t partial_bytes = 0;     // bytes of a trailing partial record
  int64_t chunk_bytes = 0;
  int64_t records_per_chunk = 0;
  int64_t chunks = 0;
  int64_t last_chunk_records = 0;  // records of the chunk that holds record 0
};
constexpr int64_t kTuChunkCap = 65536;
TuChunkPlan PlanTuChunks(int64_t data_bytes, int64_t record_bytes, int64_t cap = kTuChunkCap);

// Writes the records of `plan` from `in` (opened with each record one
// trace, as OpenTuRecords does) in reverse order through `write`, after `renumber(record, out_index)`.
// `progress` is called after each chunk with its index.  Status 0; 1 read
// failed, 2 write failed, 3 no memory; *records_written and *chunk_at tell
// where it stopped.
int ReverseTuRecords(GprTraceReader& in, int64_t record_bytes, const TuChunkPlan& plan,
                     const std::function<void(uint8_t*, int64_t)>& renumber,
                     const std::function<bool(const uint8_t*, size_t)>& write,
                     const std::function<void(int64_t)>& progress, int64_t* records_written, int64_t* chunk_at);

// ---------------------------------------------------------------- headers
// Bits of a DZT sample-type code for TRACEPACK's arithmetic, and the code an
// output keeps: the input's code when not 0, else 0, 2 or 5 by width.
uint8_t TuDztOutputType(const DztHdr& hdr);

// The one-channel header of TRACEPACK and THINOUT for the chosen channel:
// the input's header (its blocks as DztHeaderWithBlocksInside keeps them)
// as BuildDztHeaderLike carries it, with at most `max_text` text characters
// and coded-history bytes and `lines` as the added history.  Each output scan made of `group` input scans, the scans
// per second and per meter are the input's divided by `group`.
DztHdr BuildTuDztHeader(const TuInput& in, const std::string& out_name, size_t max_text, const std::string& lines,
                        int64_t group = 1);
// A DZT header of the input as a 1024-byte header of an output whose scans
// follow the headers: its blocks as DztHeaderWithBlocksInside keeps them and
// rh_data 1024.  Signed samples (an input with the extended header) keep
// that form: rh_data then counts the kilobytes of the headers.  The header's identifier
// is that of its place in the output (`header_index` from 0: 0x00FF,
// 0x01FF, ...), whatever the input's header held there.
DztHdr TuOutputDztHeader(const TuInput& in, const DztHdr& hdr, int header_bytes, int header_index);

// Writes the output HD from the input's HD values with the given count,
// positions and step, the input's history followed by `added`, and the
// output's name.  Every other value (rates, metres per mark, gain points)
// is the input's.  Status of SaveSsHdFile.
int WriteTuHd(const TuInput& in, OutputFile& hd, const std::string& out_name, long traces, double start_pos,
              double final_pos, double step, const std::string& added, SsHdLayout layout);
// The same for an output made of the input's traces in `groups`: its count,
// positions, step and traces per second by SetTraceGroups.
int WriteTuHd(const TuInput& in, OutputFile& hd, const std::string& out_name, const GprTraceGroups& groups,
              const std::string& added, SsHdLayout layout);
// Rebuilds the SEG-Y reel header from the input's cards with the given count,
// positions and step (as WriteTuHd) and the history followed by `added`;
// the sample interval, samples per trace and format code stay the input's,
// and so do the other cards.  Status of SetSgyFileHeader.
int BuildTuReel(const TuInput& in, const std::string& out_name, long traces, double start_pos,
                double final_pos, double step, const std::string& added, SegyReelHdr* out);
// The same for an output made of the input's traces in `groups`.
int BuildTuReel(const TuInput& in, const std::string& out_name, const GprTraceGroups& groups,
                const std::string& added, SegyReelHdr* out);
// The SEG-Y survey values of the input's cards.
GprFileInfo TuSegyCards(const TuInput& in);

// Sets the DT1 trace number (word 0, and word 6 where the record repeats it
// there: SetSsTraceNumber) or the three SEG-Y trace-number fields (bytes 0,
// 4, 8) of a record; a DZT record is left alone.
void TuRenumberTrace(TuPath path, uint8_t* record, int64_t index);
// In a DZT file that counts its scans, gives every channel block of a
// record the count of output scan `to` (counted on from the input's first
// count, so the output counts up as the input did), its mark kept; the
// suite's marker words stay as they are.
void TuRenumberDztScan(const TuInput& in, uint8_t* record, int64_t to);

// ---------------------------------------------------------------- shrinking
// What TRACEPACK and THINOUT do alike: one output trace per round of the
// group/keep loop, in the input's format, with the header rebuilt.
struct TuShrinkJob {
  const char* program = "";   // "TRACEPACK", "THINOUT"
  bool average = false;       // TRACEPACK: the mean of the round; THINOUT: its first trace
  size_t max_text = 399;      // DZT text and coded-history bytes taken
  std::string dzt_lines;      // history lines of each format
  std::string hd_lines;
  std::string segy_lines;
  SsHdLayout hd_layout = SsHdLayout::kLabelled;
};
// Writes `out_name` (and its HD for a DT1 input) from records start..end in
// rounds of k.  Prints its own messages.  Status 0; 4 no memory; 5 an
// output cannot be opened; 6 a read, write, header or commit failure (no
// output is left).
int RunTuShrink(const TuInput& in, const std::string& out_name, int64_t start, int64_t end, int64_t k,
                const TuShrinkJob& job);

// TRACEPACK's and THINOUT's channel prompt for a DZT file of `num_hdrs`
// headers: the 0-based channel typed, or -1 when no key will come.
int TuChooseChannel(int num_hdrs);

// The front TRACEPACK and THINOUT share after their arguments: the name
// test, recognition (the FORMSWAP lines), the channel prompt, the header
// reader, the range rules and the same-file test of the outputs.  `k` is the
// stack or step.  Status 0 with the input loaded and the range settled, or
// the program's status after its message (2 same file, 3 recognition or
// header, 4 range or layout).  `k` is a skip when `k_is_skip`.  `announce` prints the program's lines after
// recognition.
// A recognition failure ends with status 1, or (`formswap_on_failure`)
// with the FORMSWAP lines and status 3.
int TuShrinkFront(const char* program, const std::string& in_name, const std::string& out_name, bool batch,
                  bool refuse_signed, bool formswap_on_failure, bool k_is_skip, const std::function<void()>& announce, TuInput* in, int64_t* start,
                  int64_t* end, int64_t* k);

// The dated history line "\n<who> on <Month> <day>, <year> at <h>:<mm> ->\n".
std::string TuDatedLine(const char* who);
