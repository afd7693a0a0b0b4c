// Files of the velocity programs: names, input header, output DZT, reports.
#include "velocity_files.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>

#include "cmd_frame.h"
#include "radarfile.h"

namespace {

// Cap of the DZT text and coded history an output copies from its input.
constexpr size_t kVelocityDztTextMax = 599;

// The part after the last '/', '\' or ':', or the whole name when it has none; 'runs/cmp1.dzt'
// gives 'cmp1.dzt'.
std::string LastComponent(const std::string& name) {
  size_t slash = name.find_last_of("/\\:");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

// printf-style formatting appended to out, used to build the history and report text.
void Appendf(std::string& out, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  out += VFormatText(fmt, ap);
  va_end(ap);
}

// A name whose last component contains '.DZT' anywhere, in any letter case, is kept as written;
// 'cmp1.dzt' stays, while 'cmp1.out' goes through ReplaceExtension.
std::string VelocityDztName(const std::string& written) {
  if (UpperCopy(LastComponent(written)).find(".DZT") != std::string::npos) return written;
  return ReplaceExtension(written, ".DZT");
}

// The report's name follows the DZT name, differing only in extension.
std::string VelocityInfName(const std::string& dzt_name) { return ReplaceExtension(dzt_name, ".INF"); }

// One keyword sets both output names; an empty value leaves both as they were, and the derived
// report name is traced as if it had been given.
void ReadVelocityOutName(const CmdReader& rd, const std::string& value, std::string& dzt_name,
                         std::string& inf_name) {
  std::string name;
  SetCmdFileName(rd, value, name, 79, "dzt_outfilename");
  if (name.empty()) return;
  dzt_name = VelocityDztName(name);
  inf_name = VelocityInfName(dzt_name);
  CmdTraceText(rd.program, "inf_outfilename", UpperCopy(inf_name));
}

// Indices 0 to 3 take only values of 0 and up, index 4 only the value 2, so rg_num_on is either
// unchanged or 2; 5 sets rg_on[0] and any other index rg_on[1], unchecked. A refused value leaves
// the setting as it was.
void ReadVelocityRg(const std::string& value, VelocitySettings& s, int which) {
  int n = ParseCmdInt(value);
  switch (which) {
    case 0: if (n >= 0) s.rg_start_trace = n; break;
    case 1: if (n >= 0) s.rg_start_samp = n; break;
    case 2: if (n >= 0) s.rg_stop_samp = n; break;
    case 3: if (n >= 0) s.rg_step = n; break;
    case 4: if (n == 2) s.rg_num_on = n; break;
    case 5: s.rg_on[0] = n; break;
    default: s.rg_on[1] = n; break;
  }
}

// Indices 10 to 14 are the shared named settings; every other index is a range-gain value passed
// to ReadVelocityRg.
void ReadVelocityKeyword(const CmdReader& rd, const std::string& value, VelocitySettings& s, int which) {
  switch (which) {
    case 10:
      s.display_none = ParseCmdBool(value);
      CmdTraceInt(rd.program, "display_none", s.display_none);
      break;
    case 11: ReadVelocityOutName(rd, value, s.dzt_outfilename, s.inf_outfilename); break;
    case 12: SetCmdIntAbove(rd, value, s.channel, -1, "channel"); break;
    case 13:
      s.samp_first = ParseCmdInt(value);
      CmdTraceInt(rd.program, "samp_first", int(s.samp_first));
      break;
    case 14: SetCmdRealAbove(rd, value, s.mute, "mute"); break;
    default: ReadVelocityRg(value, s, which); break;
  }
}

void AppendVelocityInputInfo(std::string& s, const VelocitySettings& in) {
  Appendf(s, "\nInput CMP file information:\n");
  Appendf(s, "traces/channel = %ld\n", in.total_traces);
  Appendf(s, "samples/trace  = %ld\n", in.total_samps);
  Appendf(s, "time/trace     = %g (ns)\n", in.total_time);
  Appendf(s, "ns_per_samp    = %g\n", in.ns_per_samp);
  Appendf(s, "channel        = %d\n", in.channel);
  Appendf(s, "ant_freq       = %d MHz\n", in.ant_freq);
}

void AppendVelocityTraceInfo(std::string& s, const VelocitySettings& in) {
  Appendf(s, "samp_first (T0)= %ld\n", in.samp_first);
  Appendf(s, "trace_first    = %ld\n", in.trace_first);
  Appendf(s, "trace_last     = %ld\n", in.trace_last);
  Appendf(s, "trace_num      = %ld\n", in.trace_num);
  Appendf(s, "pos_start      = %g\n", in.pos_start);
  Appendf(s, "pos_final      = %g\n", in.pos_final);
  Appendf(s, "pos_step       = %g\n", in.pos_step);
}

void AppendVelocityRangeGainInfo(std::string& s, const VelocitySettings& in) {
  Appendf(s, "\nRange Gain:\n");
  Appendf(s, "num_on         = %d [%g][%g] dB\n", in.rg_num_on, in.rg_on[0], in.rg_on[1]);
  Appendf(s, "rg_start_trace = %d\n", in.rg_start_trace);
  Appendf(s, "rg_start_samp  = %d\n", in.rg_start_samp);
  Appendf(s, "rg_stop_samp   = %d\n", in.rg_stop_samp);
  Appendf(s, "rg_step        = %d\n", in.rg_step);
}

// First look at the input: status 4 when its layout cannot be read, 5 when it is not DZT; the
// interval is the window over samples - 1, so 50 ns over 501 samples gives 0.1 ns, and 0 for fewer
// than two samples.
int VelocityRecognise(CmdFrame& f, const std::string& name, VelocitySettings* in) {
  GprFileFacts facts;
  if (GetGprFileLayout(name.c_str(), &facts) != 0) {
    FrameReport(f, "%s\n", MsgText(GetGprFileTypeMsg, facts.type_status));
    return 4;
  }
  // The layout as recognition finds it; the header of the channel used
  // (VelocityReadHeader) refines samples, window and sample type.
  const GprFileLayout& layout = facts.layout;
  if (!IsDztFormat(layout.format)) return 5;
  in->storage_format = layout.format;
  in->header_bytes = layout.header_bytes;
  in->trace_header_bytes = layout.trace_header_bytes;
  in->total_traces = layout.num_traces;
  in->total_samps = layout.samples;
  in->total_time = layout.time_window;
  in->data_type = layout.data_type;
  in->ns_per_samp = layout.samples > 1 ? double(layout.time_window) / double(layout.samples - 1) : 0.0;
  return 0;
}

namespace {

// Reports a header status other than 0; false when it is fatal (printed
// with "Fatal error."), true for a warning.
bool ReportVelocityHeader(CmdFrame& f, int status) {
  if (status <= 0) return true;
  const char* message = MsgText(ReadOneDztHeaderMsg, status);
  FrameReport(f, "%s\n", message);
  // A message counts as a warning when it contains 'WARNING' in any letter case.
  if (UpperCopy(message).find("WARNING") != std::string::npos) return true;
  std::printf("Fatal error.\n");
  return false;
}

}  // namespace

// Channel 0's header is always read, for the channel count and the header-size check; another
// channel's header is read only when chosen, and the chosen header supplies samples, sample type,
// window and antenna frequency. Returns 6 for a fatal header status and 7 for a channel past the
// count.
int VelocityReadHeader(CmdFrame& f, const std::string& name, int channel, VelocitySettings* in) {
  GprFileFacts first, chosen;
  if (!ReportVelocityHeader(f, GetDztChannelFacts(name.c_str(), 0, &first))) return 6;
  if (first.header_bytes < 1024)
    FrameReport(f, "This DZT header is not consistent with version 5.x SIR-10A software.\n");
  // Channels count from 0, so with two headers only 0 and 1 are accepted.
  if (channel >= first.num_hdrs) return 7;
  const GprFileFacts* h = &first;
  if (channel > 0) {
    if (!ReportVelocityHeader(f, GetDztChannelFacts(name.c_str(), channel, &chosen))) return 6;
    h = &chosen;
  }
  in->total_samps = h->samples;
  // Bits per sample map to the negative data types SpfitSaveDztData checks; an unlisted size keeps
  // the type found by recognition.
  switch (h->bits_per_sample) {
    case 8: in->data_type = -1; break;
    case 16: in->data_type = -2; break;
    case 32: in->data_type = -3; break;
    default: break;
  }
  in->total_time = h->time_window_ns;
  // Too few samples, or a window that places no sample in time (named
  // here), give no interval (status 13 follows).
  const bool placed = TimeWindowPlacesSamples(h->time_window_ns);
  if (!placed) FrameReport(f, "%s\n", TimeWindowFaultText(name, h->time_window_ns).c_str());
  // Divided in float, then widened: a 100 ns window over 1024 samples gives about 0.0978 ns.
  in->ns_per_samp =
      in->total_samps > 1 && placed ? double(float(h->time_window_ns) / float(in->total_samps - 1)) : 0.0;
  in->ant_freq = h->frequency_mhz;
  if (DebugMode()) {
    std::printf("header_bytes=%d num_hdrs=%d traces=%ld samples=%ld range=%g\n", h->header_bytes, h->num_hdrs,
                long(h->traces), in->total_samps, in->total_time);
    WaitKeyIsEsc();
  }
  return 0;
}

namespace {

// GetDztChSubGrid16's statuses of the trace reader's: open, memory, no
// readable traces, short read, end of file.
constexpr int kGridStatusOfReader[6] = {0, 1, 6, 2, 2, 5};

}  // namespace

namespace {

// Checks in order: usable header (else 8), 16-bit samples (7), a num_rows holding every sample of
// a trace (4), then the trace range inside the file (10); a file of 200 traces with first_trace
// 150 and 60 columns fails with 10.
int CheckFacts(const std::string& name, int channel, int64_t first_trace, int64_t num_cols, int64_t num_rows,
               GprFileFacts& facts) {
  const int rs = GetDztChannelFacts(name.c_str(), channel, &facts);
  if (rs != 0 && DebugMode()) std::printf("ReadOneDztHeader() return %d\n", rs);
  if (!DztHeaderUsable(rs)) return 8;
  if (facts.bits_per_sample != 16) return 7;
  if (num_rows < facts.samples) return 4;
  if (first_trace < 0 || num_cols < 0 || first_trace + num_cols > facts.traces) return 10;
  return 0;
}

}  // namespace

// Runs the reader's checks without reading, so a caller can refuse before allocating.
int CheckVelocityTraces(const std::string& name, int channel, int64_t first_trace, int64_t num_cols,
                        int64_t num_rows) {
  GprFileFacts facts;
  return CheckFacts(name, channel, first_trace, num_cols, num_rows, facts);
}

// The checks run again on a fresh header, then the reader seeks to first_trace and fills columns 0
// to num_cols - 1; reader statuses 0 to 5 go through kGridStatusOfReader (2 becomes 6) and any
// other becomes 2.
int ReadVelocityTraces(const std::string& name, int channel, int64_t first_trace, int64_t num_cols,
                       int64_t num_rows, const GprGridView& grid) {
  GprFileFacts facts;
  const int checked = CheckFacts(name, channel, first_trace, num_cols, num_rows, facts);
  if (checked != 0) return checked;
  GprTraceReader reader;
  int status = reader.Open(name.c_str(), facts);
  if (status == 0) {
    reader.Seek(first_trace);
    status = reader.ReadGrid(grid, 0, num_cols);
  }
  return status >= 0 && status < 6 ? kGridStatusOfReader[status] : 2;
}

// Sets sample 0 of every column, CMP and NMO panels alike, to 0xFFFF and sample 1 to 0xE800 unless
// it holds kVelMutedMark, which leaves muted traces unmarked; a grid with fewer than two samples
// is left alone.
void MarkVelocityTraces(GprGrid<uint16_t>& grid) {
  if (grid.num_rows < 2) return;
  for (int64_t c = 0; c < grid.num_cols; ++c) {
    uint16_t* tr = grid[c];
    tr[0] = 0xFFFF;
    if (tr[1] != kVelMutedMark) tr[1] = 0xE800;
  }
}

// The month name is cut to its first three letters.
std::string VelocityHistoryHead(const char* name, const char* version) {
  LocalTime t = CurrentLocalTime();
  std::string month = std::string(MonthName(t.month)).substr(0, 3);
  std::string out;
  Appendf(out, "\n%s v%s (HALVERN-ZR) on %s %d, %d at %d:%02d\n", name, version, month.c_str(), t.day, t.year,
          t.hour, t.minute);
  return out;
}

// The header comes from the input's channel header, its text capped at kVelocityDztTextMax and the
// history added; the blocks follow it back to back. With a pending file the caller commits,
// otherwise the file is committed here. Returns 2 for an unusable input header, 3 for open, 4 for
// the header write, 5 for data or commit.
int WriteVelocityDzt(const std::string& out_name, const std::string& in_name, int channel, double pos_step,
                     const std::string& history, std::span<const GprGrid<uint16_t>* const> blocks,
                     OutputFile* pending) {
  int num_hdrs = 0, traces = 0, header_bytes = 0;
  DztHdr in;
  int status = ReadOneDztHeader(in_name.c_str(), &num_hdrs, &traces, channel, &header_bytes, &in);
  if (!DztHeaderUsable(status)) {
    FrameLog(ProgramFrame(), "%s\n", MsgText(ReadOneDztHeaderMsg, status));
    return 2;
  }
  GprWriteLike w;
  w.out_name = out_name;
  w.history = history;
  // The blocks are 16-bit samples spaced pos_step apart.
  GprDztLike opt = DztLikeOf(in, kVelocityDztTextMax);
  opt.sps = 0.0f;
  opt.spm = 0.0f;
  opt.mpm = float(pos_step);
  opt.dtype = DZT_DTYPE_U16;
  const DztHdr out = BuildDztHeaderLike(in, header_bytes, w, opt);
  OutputFile own;
  OutputFile& file = pending != nullptr ? *pending : own;
  if (!file.Open(out_name)) return 3;
  if (!file.Write(out.data(), DZT_HDR_BYTES)) return 4;
  std::vector<uint16_t> swapped;
  for (const GprGrid<uint16_t>* g : blocks) {
    const uint16_t* data = g->data.data();
    size_t count = g->data.size();
    // The file is written little-endian: on a big-endian host each block is byte-swapped into a
    // copy, leaving the grid as it was.
    if constexpr (std::endian::native != std::endian::little) {
      swapped.assign(data, data + count);
      for (uint16_t& w : swapped) w = uint16_t((w >> 8) | (w << 8));
      data = swapped.data();
    }
    if (!WriteTraceRecords(file, reinterpret_cast<const uint8_t*>(data), count * sizeof(uint16_t))) return 5;
  }
  if (pending == nullptr && !file.Commit()) return 5;
  return 0;
}

// Text goes out with DOS line endings; as with the DZT writer, only a file opened here is
// committed here.
bool WriteVelocityText(const std::string& name, const std::string& text, OutputFile* pending) {
  OutputFile own;
  OutputFile& file = pending != nullptr ? *pending : own;
  if (!file.Open(name)) return false;
  std::string dos;
  bool last_was_cr = false;
  AppendDosText(dos, text, last_was_cr);
  if (!file.Write(dos.data(), dos.size())) return false;
  return pending != nullptr || file.Commit();
}

// Names per line are 80 / (longest + 1), kept between 1 and 5: names of 12 characters give 80 / 13
// = 6, clamped to 5. Names after the last full line form the final line.
std::vector<std::string> VelocityNameLines(const std::vector<std::string>& names) {
  size_t longest = 0;
  for (const auto& n : names) longest = std::max(longest, n.size());
  size_t k = 80 / (longest + 1);
  k = std::clamp<size_t>(k, 1, 5);
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < names.size(); ++i) {
    line += names[i] + " ";
    if (i > 0 && (i + 1) % k == 0) {
      lines.push_back(line);
      line.clear();
    }
  }
  lines.push_back(line);
  return lines;
}

// The error ending of a step: writes the error line and closes the log, prints the finished line
// and sounds the error tones; status comes back unchanged for main to return.
int VelocityStepFailure(CmdFrame& f, int status, bool blank_line) {
  ConsoleColour(kColourGreen);
  if (f.log.IsOpen()) {
    FrameLog(f, "End of messages.  Program terminated with an ERROR.\n");
    f.log.Close();
    std::printf("%s\n", FrameLogNote(f).c_str());
  }
  std::printf("%s%s finished.\n", blank_line ? "\n" : "", f.program->name);
  ConsoleResetColour();
  std::fflush(stdout);
  FrameErrorTones(f);
  return status;
}

// FirstOutputRefusal gives an empty text when both names are accepted; otherwise the refusal is
// reported and the run ends with status, which the caller then returns.
bool VelocityOutputsRefused(CmdFrame& f, const VelocitySettings& in, int status) {
  const std::string refusal = FirstOutputRefusal({in.dzt_outfilename, in.inf_outfilename});
  if (refusal.empty()) return false;
  FrameReport(f, "\n%s\n", refusal.c_str());
  VelocityStepFailure(f, status, true);
  return true;
}

// The outputs are committed only when the report was written; if it was not, or the commit fails,
// both pending files are discarded and the report's message, else the DZT one, is shown.
bool CommitVelocityOutputs(VelocitySettings& in, const char* info_message, const char* dzt_message) {
  if (info_message == nullptr && CommitOutputs({in.pending_dzt, in.pending_inf})) return true;
  for (OutputFile* out : {in.pending_dzt, in.pending_inf})
    if (out != nullptr) out->Discard();
  VelocitySaveFailure(info_message != nullptr ? info_message : dzt_message);
  return false;
}

// Settings common to the velocity programs: fixed log end lines, error tones and ' = ' in traced
// settings.
CmdProgram VelocityProgram(const char* name, const char* version, const char* revision_date,
                           const char* revision_time, const char* log_name, const char* fallback_log_name) {
  CmdProgram p;
  p.name = name;
  p.version = version;
  p.revision_date = revision_date;
  p.revision_time = revision_time;
  p.log_name = log_name;
  p.fallback_log_name = fallback_log_name;
  p.end_log_line = "End of messages.  Program terminated normally.\n";
  p.user_quit_log_line = "End of messages.  Program terminated by user.\n";
  p.error_tones = true;
  p.finished_before_log_note = true;
  p.trace_equals = " = ";
  return p;
}

// The range-gain line is added only when rg_num_on is 2; the stored history is cut to 599
// characters, the same cap as the DZT text copied from the input.
void EndVelocityHistory(std::string& h, VelocitySettings& in) {
  if (in.rg_num_on == 2)
    Appendf(h, " RG[%g][%g]: 1st-trace=%d 1st-samp=%d stopsamp=%d step=%d \n", in.rg_on[0], in.rg_on[1],
            in.rg_start_trace, in.rg_start_samp, in.rg_stop_samp, in.rg_step);
  in.history = h.substr(0, 599);
}

// Prints and logs the message; the result is always 2, the SpfitSaveGprDataMsg entry for an
// unsaved output.
int VelocitySaveFailure(const char* message) {
  std::printf("\n%s\n", message);
  FrameLog(ProgramFrame(), "%s\n", message);
  return 2;
}

// Opening of each report: program, version and run time, the credit line, then the command file.
void AppendVelocityInfoHead(std::string& s, const CmdProgram& program, const std::string& cmd_filename) {
  LocalTime t = CurrentLocalTime();
  Appendf(s, "%s v. %s (run time: %02d:%02d:%02d on %s %d, %d)\n", program.name, program.version, t.hour, t.minute,
          t.second, MonthName(t.month), t.day, t.year);
  Appendf(s, "%s\n\n", program.credit);
  Appendf(s, "cmd_filename      = %s\n", UpperCopy(cmd_filename).c_str());
}
