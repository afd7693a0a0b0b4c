// What SPEEDFIT and MIDGATHER share around their files: the output names,
// the DZT header facts of the input, the one output DZT file (header, then
// the traces exactly as the grids hold them), text reports, the range-gain
// keywords and the closing of a failed step.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cmd_files.h"
#include "cmd_frame.h"
#include "cmd_reader.h"
#include "velocity_nmo.h"

struct CmdFrame;

// The frame settings SPEEDFIT and MIDGATHER share (credit, closing log lines,
// error tones, closing order), with the program's name, version and log.
CmdProgram VelocityProgram(const char* name, const char* version, const char* revision_date,
                           const char* revision_time, const char* log_name, const char* fallback_log_name);

// dzt_outfilename as written: when its last component holds no ".DZT" (any
// letter case) it is cut at that component's first '.' and ".DZT" appended.
std::string VelocityDztName(const std::string& written);
// The report beside it: the last component cut at its first '.', ".INF".
std::string VelocityInfName(const std::string& dzt_name);

// Recognition of `name`, filling the layout of the record (status 4 when it fails, 5 when it is no DZT file).
int VelocityRecognise(CmdFrame& f, const std::string& name, VelocitySettings* in);
// The header of channel `channel`: status 6 (fatal header status, printed
// and logged with "Fatal error."), 7 (no such channel), else 0 with the
// samples, element type, time window, sample interval and antenna frequency.
int VelocityReadHeader(CmdFrame& f, const std::string& name, int channel, VelocitySettings* in);

// The checks ReadVelocityTraces makes of the file before it reads: 0, or
// its status (8 the channel's header, 7 no 16-bit samples, 4 too few rows,
// 10 traces the channel does not hold).  Callers make them before they
// take the storage the traces go into.
int CheckVelocityTraces(const std::string& name, int channel, int64_t first_trace, int64_t num_cols,
                        int64_t num_rows);

// Traces first_trace.. of `channel` of a DZT file into the first num_cols
// columns of `grid` (16-bit samples, num_rows of them at least as many as
// a trace holds), read with the library's trace reader.  Status of
// GetDztChSubGrid16Msg: 8 the channel's header, 7 no 16-bit samples, 4 too
// few rows, 10 traces the channel does not hold, 1 open, 6 memory, 2 a
// short read, 5 the end of the file.
int ReadVelocityTraces(const std::string& name, int channel, int64_t first_trace, int64_t num_cols,
                       int64_t num_rows, const GprGridView& grid);

// Marker words of a trace: 0xFFFF, then 0xE800 unless the moveout left the
// trace empty (kVelMutedMark stays).
void MarkVelocityTraces(GprGrid<uint16_t>& grid);

// The history text's first line: "\n<NAME> v<version> (HALVERN-ZR) on Mon d, yyyy at h:mm\n".
std::string VelocityHistoryHead(const char* name, const char* version);

// The output DZT file: one SetDzt5xHeader header made from the input's
// header of `channel` (rh_mpm = pos_step) with `history` added to its text,
// then every block of `blocks` in order, written under a temporary name and
// renamed when complete.  Statuses of the programs' save tables: 2 the
// input header, 3 the output cannot be opened, 4 the header, 5 the data.
// With `pending` the file is written into it and left for the caller to
// commit (together with another output).
int WriteVelocityDzt(const std::string& out_name, const std::string& in_name, int channel, double pos_step,
                     const std::string& history, std::span<const GprGrid<uint16_t>* const> blocks,
                     OutputFile* pending = nullptr);

// A text report written with DOS line ends under a temporary name; false
// when it cannot be opened, written or closed.  With `pending` it is left
// uncommitted there.
bool WriteVelocityText(const std::string& name, const std::string& text, OutputFile* pending = nullptr);

// The end of the history both programs write: the range-gain line when both
// gains are on, then the whole cut to 599 characters into `in.history`.
void EndVelocityHistory(std::string& h, VelocitySettings& in);
// A failed save of the output DZT: its message on screen and in the log.
// Returns 2, the programs' save-failure status.
int VelocitySaveFailure(const char* message);
// The report's first lines: the program, its version and the run's time,
// the credit, an empty line and the command file.
void AppendVelocityInfoHead(std::string& s, const CmdProgram& program, const std::string& cmd_filename);

// printf into a std::string.
void Appendf(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// The names laid out in columns as the summaries show them: each name and a
// blank, 80 / (longest + 1) names per line (1..5), a line end after the list.
std::vector<std::string> VelocityNameLines(const std::vector<std::string>& names);

// A failed work step after its message: logs the error end, closes the log
// and names it, prints "<NAME> finished." (after an empty line when
// `blank_line`), sounds the tones unless in batch mode, returns `status`.
int VelocityStepFailure(CmdFrame& f, int status, bool blank_line = false);
// Puts the DZT file and the report the save steps left pending in place
// together.  The report belongs to the output: when it could not be written
// (`info_message`, null when it was) or either file cannot be completed
// (`dzt_message`), neither is put in place, every older file of those names
// is kept, the message is shown and logged, and the result is false.
bool CommitVelocityOutputs(VelocitySettings& in, const char* info_message, const char* dzt_message);
// The DZT file and the report checked before any work: when one cannot be
// written it is named with the reason (screen and log), the run is closed
// as a failed save and true returned (the caller ends with `status`).
bool VelocityOutputsRefused(CmdFrame& f, const VelocitySettings& in, int status);

// The report's blocks both programs write: the input file's layout
// ("traces/channel" ... "ant_freq") and the range gain.
void AppendVelocityInputInfo(std::string& s, const VelocitySettings& in);
void AppendVelocityRangeGainInfo(std::string& s, const VelocitySettings& in);
// The traces used: time zero, first/last/count and their positions.
void AppendVelocityTraceInfo(std::string& s, const VelocitySettings& in);

// Keyword handlers shared by both tables.
void ReadVelocityOutName(const CmdReader& rd, const std::string& value, std::string& dzt_name, std::string& inf_name);
void ReadVelocityRg(const std::string& value, VelocitySettings& s, int which);
void ReadVelocityKeyword(const CmdReader& rd, const std::string& value, VelocitySettings& s, int which);

// The keywords both programs read, for a record derived from VelocitySettings.
template <class Record>
constexpr std::array<CmdKeyword<Record>, 14> VelocitySharedKeywords() {
  using K = CmdValueKind;
#define VELOCITY_KEYWORD(name, which, kind) \
  CmdKeyword<Record> { name, [](CmdReader& rd, Record& r, std::string& v) { ReadVelocityKeyword(rd, v, r, which); }, kind }
  return {CmdDebugKeyword<Record>(), CmdBatchKeyword<Record>(),
          VELOCITY_KEYWORD("display_none", 10, K::kBool), VELOCITY_KEYWORD("dzt_outfilename", 11, K::kString),
          VELOCITY_KEYWORD("channel", 12, K::kInt), VELOCITY_KEYWORD("samp_first", 13, K::kInt),
          VELOCITY_KEYWORD("mute", 14, K::kReal), VELOCITY_KEYWORD("rg_start_trace", 0, K::kInt),
          VELOCITY_KEYWORD("rg_start_samp", 1, K::kInt), VELOCITY_KEYWORD("rg_stop_samp", 2, K::kInt),
          VELOCITY_KEYWORD("rg_step", 3, K::kInt), VELOCITY_KEYWORD("rg_num_on", 4, K::kInt),
          VELOCITY_KEYWORD("rg_on[0]", 5, K::kInt), VELOCITY_KEYWORD("rg_on[1]", 6, K::kInt)};
#undef VELOCITY_KEYWORD
}

// A program's table: the shared keywords, then its own.
template <class Record, size_t N, size_t M>
constexpr std::array<CmdKeyword<Record>, N + M> JoinKeywords(const std::array<CmdKeyword<Record>, N>& a,
                                                             const std::array<CmdKeyword<Record>, M>& b) {
  std::array<CmdKeyword<Record>, N + M> out{};
  for (size_t i = 0; i < N; ++i) out[i] = a[i];
  for (size_t i = 0; i < M; ++i) out[N + i] = b[i];
  return out;
}
