// TRACEWARP's parameters: command line, command file, the input's layout,
// its tick marks, the checks, the trace range and the parameter display.
#include <algorithm>
#include <cfloat>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "cmd_files.h"
#include "numconv.h"
#include "tracewarp_info.h"

namespace {

// Fills in the program's identity, its log names and the flags the shared command-frame code
// reads; it runs once, to initialise kTracewarpProgram.
CmdProgram MakeProgram() {
  CmdProgram p;
  p.name = "TRACEWARP";
  p.version = "1.04.17.01";
  p.revision_date = "April 17, 2001";
  p.revision_time = "09:52:21";
  p.log_name = "tracewarp.log";
  p.fallback_log_name = "c:\\tracewarp.log";
  p.end_log_line = "End of error messages.  Program terminated normally.\n";
  p.error_tones = true;
  p.params_erase_blanks = 42;
  p.esc_erase_blanks = 68;
  return p;
}

}  // namespace

// A namespace-scope constant, so every routine below that hands &kTracewarpProgram to the frame or
// the command reader sees the same settings.
const CmdProgram kTracewarpProgram = MakeProgram();

// Indexed by the status GetParameters returns, and also by the codes TwarpBinCount gives (16, 27,
// 28, 30), so each message must stay at its index; a new status needs its text at that index and
// the array size raised.
const char* const GetParametersMsg[31] = {
    "GetParameters(): No errors.",
    "GetParameters() ERROR:  Insufficient command line arguments.",
    "GetCmdFileArgs() ERROR: Unable to open input command file.",
    "GetCmdFileArgs() ERROR: Output file not specified.",
    "GetCmdFileArgs() ERROR: Input file(s) not specified.",
    "GetParameters() ERROR: Problem getting information about input data file.",
    "GetParameters() ERROR: Invalid channel selection for DZT file.",
    "GetParameters() ERROR: Problem getting info from HD file.",
    "GetParameters() ERROR: Problem getting info from SGY file.",
    "GetParameters() ERROR: Problem determining user-defined parameters.",
    "GetParameters() ERROR: No recognizable data/info input files specified.",
    "GetParameters() ERROR: Invalid input data element type .",
    "GetParameters() ERROR: Less than two traces in file.",
    "GetParameters() ERROR: Less than two samples per trace.",
    "GetParameters() ERROR: nanoseconds per sample is <= 0.0.",
    "GetParameters() ERROR: trace_header_size must be a multiple of sample size.",
    "GetParameters() ERROR: spatial distance must be a multiple of spatial_step.",
    "GetParameters() ERROR: MRK and XYZ files must be specified for this GPR file.",
    "GetParameters() ERROR: Problem getting data from MRK file.",
    "GetParameters() ERROR: Problem getting data from XYZ file.",
    "GetParameters() ERROR: Number of tick marks not same in MRK and XYZ files.",
    "GetParameters() ERROR: Not able to allocate sufficient temporary storage.",
    "GetParameters() ERROR: Less than two samples per trace for transformed data.",
    "GetParameters() ERROR: New total_time or ns_per_samp <= 0.0.",
    "GetParameters() ERROR: Storage format not recognized.  Must define in CMD file.",
    "GetParameters() ERROR: Problem in subroutine GetTwarpRanges().",
    "GetParameters() ERROR: Number of bins exceeds number of input traces.",
    "GetParameters() ERROR: Spatial_step direction must match start->stop direction",
    "GetParameters() ERROR: spatial_step must not be 0.",
    "GetParameters() ERROR: No HD file name can be derived from the DT1 output file name.",
    "GetParameters() ERROR: spatial_step is too small for the distance from spatial_start to spatial_stop.",
};

// Indexed by the status of GetTwarpRanges (0 to 6); GetParameters prints the text and then returns
// 25 in its place.
const char* const GetTwarpRangesMsg[7] = {
    "GetTwarpRanges() No error.",
    "GetTwarpRanges() ERROR: Number of marked traces < 2.",
    "GetTwarpRanges() ERROR: Marked traces outside data range.",
    "GetTwarpRanges() ERROR: spatial_start/_stop are the reverse of data direction.",
    "GetTwarpRanges() ERROR: Problem splining data topography.",
    "GetTwarpRanges() ERROR: Not able to allocate sufficient temporary storage.",
    "GetTwarpRanges() ERROR: Marked trace numbers must be in ascending order.",
};

// ---------------------------------------------------------------- small helpers

double TwarpZeroLevel(int datatype) {
  // The unsigned types give the middle of their range, 2 to the power bits-1 (16 bits: 32768), as
  // the value of no amplitude; every other type, signed or float, falls to the default of 0.
  switch (datatype) {
    case ELEM_U8: return 128.0;
    case ELEM_U16: return 32768.0;
    case ELEM_U32: return 2147483648.0;
    case ELEM_U12: return 2048.0;
    case ELEM_U24: return 8388608.0;
    default: return 0.0;
  }
}

// Negative counts are clamped to 0 before the unsigned product, so an unset grid reports 0 bytes;
// 1000 columns of 528 two-byte rows give 1,056,000 bytes.
uint64_t TwarpGridBytes(const TwarpInfo& in) {
  return uint64_t(std::max<int64_t>(in.num_cols, 0)) * uint64_t(std::max<int64_t>(in.num_rows, 0)) *
         uint64_t(DataElementBytes(in.input_datatype));
}

// The view's columns are the input traces first_trace..last_trace; grid must already be sized to
// num_cols x num_rows elements, as GetGprDataAsGrid does before reading.
GprGridView TwarpInfo::GridView() {
  return {grid.data(), num_cols, num_rows, DataElementBytes(input_datatype)};
}

// Same rows and element size as the input grid, but num_bins columns, so out_grid must be sized
// for num_bins traces before this view is written through.
GprGridView TwarpInfo::OutGridView() {
  return {out_grid.data(), num_bins, num_rows, DataElementBytes(input_datatype)};
}

// Example: start 0, stop 10, step 2.5 gives q 4, n 4 and 5 bins; step -2.5 gives q -4 and 27; step
// 3 gives q 3.33, 0.33 steps off a whole number, and 16.
int TwarpBinCount(double start, double stop, double step, double* steps, int64_t* num_bins) {
  *steps = 0.0;
  // Checked before the division, which would otherwise give an infinite or NaN quotient.
  if (step == 0.0) return 28;
  // A NaN quotient (infinite start and stop) fails the q < 0 test and also the later q <=
  // kTwarpMaxSteps test, so it ends with 30.
  const double q = (stop - start) / step;
  if (q < 0.0) {
    *steps = q;
    return 27;
  }
  // A step so small that the count of steps overflows, or lies beyond the
  // integers a double holds exactly, gives no count to check or to
  // compare with the traces.
  if (!(q <= kTwarpMaxSteps)) return 30;
  *steps = q;
  // Rounded to the nearest whole step count; the gap q - n is what the tolerance below is held
  // against.
  const double n = std::nearbyint(q);
  // The distance may miss a whole number of steps by 1e-6 of one step (a
  // gap that does not grow with the number of steps), beside what the
  // doubles of start and stop cannot tell apart (a few units in their last
  // place, in steps): 1 mm steps along a northing of 8786823.78 m are
  // rounded by more than 1e-6 of a step.
  const double rounding = 4.0 * DBL_EPSILON * (std::fabs(start) + std::fabs(stop)) / std::fabs(step);
  // With start 8786823.78, stop 8786833.78 and step 0.001 the rounding term is about 4 x 2.2e-16 x
  // 1.76e7 / 0.001, roughly 1.6e-5 steps, so a miss of 1e-5 steps is accepted though it exceeds
  // 1e-6.
  if (std::fabs(q - n) > 1e-6 + rounding) return 16;
  // A step longer than a non-zero distance is no whole number of steps
  // either, however small the distance is in steps: a step of 1e15 over
  // 0.6 m would make one bin of every trace.
  if (n == 0.0 && stop != start) return 16;
  *num_bins = int64_t(n) + 1;
  // Both end points count, so n steps give n + 1 bins; num_bins is written only on success, and
  // GetParameters zeroes it on every failure.
  return 0;
}

namespace {

using Info = TwarpInfo;
using K = CmdValueKind;

// Prints only in debug mode; `fmt` must take exactly one string.
void DebugEcho(const char* fmt, const std::string& v) {
  if (DebugMode()) std::printf(fmt, v.c_str());
}

// A type is usable when DataElementBytes knows its size.
bool ValidType(int t) { return DataElementBytes(t) != 0; }

// An integer setting within `range`, echoed in debug mode in the program's
// own form.
void SetInt(const CmdReader& rd, const std::string& v, int& setting, const CmdRange& range, const char* echo) {
  // The range check and any warning are left to SetCmdIntIf.
  SetCmdIntIf(rd, v, setting, range, nullptr);
  // The echo prints `setting` as it stands after the call, so it shows the value held, not the
  // text read.
  if (echo && DebugMode()) std::printf(echo, setting);
}

// Header byte counts must be at least 1 when given in a command file; sample count and channel may
// be 0.
constexpr CmdRange kPositiveCount = CmdIntRange(1, INT_MAX);
constexpr CmdRange kCount = CmdIntRange(0, INT_MAX);

// The output names that follow from the data output's name.
void SetOutputNames(Info& in) {
  // Recomputed each time dat_outfilename is set; CompanionHdName may give an empty name, which
  // GetParameters turns into status 29 for DT1 input.
  in.inf_outfilename = CompanionHdName(in.dat_outfilename);
  in.xyz_outfilename = ReplaceExtension(in.dat_outfilename, ".XYZ");
  in.mrk_outfilename = ReplaceExtension(in.dat_outfilename, ".MRK");
}

// RunCmdSettings dispatches each setting read to the handler of its keyword; the order here is the
// order TracewarpKeywordNames and TracewarpKeywordKinds report, and the count in the type must
// match the entries.
constexpr std::array<CmdKeyword<Info>, 19> kKeywords{{
    {"debug", [](CmdReader&, Info&, std::string& v) { FrameSetDebug(ParseCmdBool(v)); }, K::kBool},
    {"batch", [](CmdReader&, Info&, std::string& v) { FrameSetBatch(ParseCmdBool(v)); }, K::kBool},
    {"dat_infilename", [](CmdReader& rd, Info& in, std::string& v) {
       // Names are capped at 79 characters; the HD name is derived afresh from each
       // dat_infilename, and an empty result later makes GetParameters pass nullptr for it to
       // GetGprFileFacts.
       SetCmdFileName(rd, v, in.dat_infilename, 79, "dat_infilename", false);
       in.inf_infilename = CompanionHdName(in.dat_infilename);
       if (!in.inf_infilename.empty()) DebugEcho("info file = %s\n", in.inf_infilename);
       DebugEcho("data=%s\n", in.dat_infilename);
     }, K::kString},
    {"mrk_infilename", [](CmdReader& rd, Info& in, std::string& v) {
       // Only stored here; TicksFromFiles requires both this and the XYZ name when a layout asks
       // for tick files.
       SetCmdFileName(rd, v, in.mrk_infilename, 79, "mrk_infilename", false);
       DebugEcho("data=%s\n", in.mrk_infilename);
     }, K::kString},
    {"xyz_infilename", [](CmdReader& rd, Info& in, std::string& v) {
       SetCmdFileName(rd, v, in.xyz_infilename, 79, "xyz_infilename", false);
       DebugEcho("data=%s\n", in.xyz_infilename);
     }, K::kString},
    {"file_header_bytes", [](CmdReader& rd, Info& in, std::string& v) {
       // These two are used only on the user-defined path; for recognised formats GetParameters
       // overwrites them from the headers.
       SetInt(rd, v, in.file_header_bytes, kPositiveCount, "file_header_bytes = %d\n");
     }, K::kInt},
    {"trace_header_bytes", [](CmdReader& rd, Info& in, std::string& v) {
       SetInt(rd, v, in.trace_header_bytes, kPositiveCount, "trace_header_bytes = %d\n");
     }, K::kInt},
    {"samples_per_trace", [](CmdReader& rd, Info& in, std::string& v) {
       // Like the other layout settings, overwritten by the header's count when the format is read
       // from the file.
       SetInt(rd, v, in.data_samps, kCount, "data_samps = %d\n");
     }, K::kInt},
    {"total_time", [](CmdReader& rd, Info& in, std::string& v) {
       // total_time must be positive; the echo shows the held value.
       SetCmdRealIf(rd, v, in.total_time, kCmdPositive, nullptr);
       if (DebugMode()) std::printf("total_time = %g\n", in.total_time);
     }, K::kReal, kCmdRealRange},
    {"input_datatype", [](CmdReader& rd, Info& in, std::string& v) {
       // An unrecognised type is replaced by 0 rather than kept, and the type check in
       // GetParameters sees that value.
       int n = ReadCmdSampleType(rd, v);
       if (DebugMode()) std::printf("itemp (input_datatype) = %d\n", n);
       in.input_datatype = ValidType(n) ? n : 0;
       if (DebugMode()) std::printf("input_datatype = %d\n", in.input_datatype);
     }, K::kInt},
    {"dat_outfilename", [](CmdReader& rd, Info& in, std::string& v) {
       // The MRK, XYZ and HD output names follow the data output name, so they change whenever it
       // is set again.
       SetCmdFileName(rd, v, in.dat_outfilename, 79, "dat_outfilename", false);
       SetOutputNames(in);
     }, K::kString},
    {"channel", [](CmdReader& rd, Info& in, std::string& v) {
       // A channel above 0 also makes DztLayout check the status of that channel's header.
       SetInt(rd, v, in.channel, kCount, nullptr);
     }, K::kInt},
    {"spatial_dir", [](CmdReader& rd, Info& in, std::string& v) {
       // 0 selects X positions and 1 selects Y positions in GetTwarpRanges.
       SetInt(rd, v, in.spatial_dir, CmdIntRange(0, 1), nullptr);
     }, K::kInt},
    {"spatial_start", [](CmdReader&, Info& in, std::string& v) { ParseCmdRealOrInvalid(v, in.spatial_start); },
     K::kRealOrInvalid, kCmdRealRange},
    {"spatial_stop", [](CmdReader&, Info& in, std::string& v) { ParseCmdRealOrInvalid(v, in.spatial_stop); },
     K::kRealOrInvalid, kCmdRealRange},
    {"spatial_step", [](CmdReader&, Info& in, std::string& v) { ParseCmdRealOrInvalid(v, in.spatial_step); },
     K::kRealOrInvalid, kCmdRealRange},
    {"bin_size", [](CmdReader& rd, Info& in, std::string& v) {
       // A zero width is refused with a warning and the earlier value kept; a bin_size still 0 at
       // the end of GetParameters becomes the step's magnitude.
       double x = ParseCmdReal(v);
       if (x != 0.0) in.bin_size = x;
       else WarnCmdOutsideDomain(rd, v, K::kReal, " (it must not be 0)");
     }, K::kReal, kCmdRealRange},
    {"other_format", [](CmdReader&, Info& in, std::string& v) {
       // Only a true value acts: false leaves storage_format as it is, normally 0, so the headers
       // are read to find the format.
       if (ParseCmdBool(v)) in.storage_format = USER_DEFINED;
       if (DebugMode()) std::printf("storage_format = %d\n", in.storage_format);
     }, K::kBool},
    {"show_stats", [](CmdReader&, Info& in, std::string& v) {
       // Set once, never cleared by a later false.
       if (ParseCmdBool(v)) in.show_stats = 1;
       if (DebugMode()) std::printf("show_stats = %d\n", in.show_stats);
     }, K::kBool},
}};

// Passed to RunCmdSettings as its trace callback; only the value is printed, the index and key are
// ignored.
void TraceSetting(int, const std::string&, const std::string& value) { std::printf("cp = %s\n", value.c_str()); }

// The same text goes to the screen in `screen_fmt` and to the log with a newline.
void Report(const char* screen_fmt, const char* text) {
  std::printf(screen_fmt, text);
  FrameLog(ProgramFrame(), "%s\n", text);
}

// ---------------------------------------------------------------- layout by format
void DebugFacts(const Info& in, bool headers_line, int num_hdrs) {
  // Nothing is printed or paused for outside debug mode.
  if (!DebugMode()) return;
  std::printf("total_traces = %u data_samps = %u total_time = %g\n", unsigned(in.total_traces),
              unsigned(in.data_samps), in.total_time);
  std::printf("ns_per_samp = %g  datatype = %d  first_proc_samp = %d\n", in.ns_per_samp, in.input_datatype,
              in.first_proc_samp);
  if (headers_line) std::printf("num_hdrs = %d\n", num_hdrs);
  DebugPause();
}

// Non-positive or NaN results are caught later by the ns_per_samp check in GetParameters (status
// 14).
double NsPerSamp(const Info& in) { return NsPerSample(in.total_time, in.data_samps); }

// A DZT header status: a warning is shown and the run goes on.
bool DztStatusFails(int status) {
  // Returns true only when the status makes the header unusable; a usable status is reported and
  // the run goes on.
  if (status == 0) return false;
  const char* text = MsgText(ReadOneDztHeaderMsg, status);
  FrameReport(ProgramFrame(), "%s\n", text);
  if (DztHeaderUsable(status)) return false;
  std::printf("Fatal error.\n");
  return true;
}

// Maps header faults to status 5 and an invalid channel (facts status 4) to 6; on success it
// returns 0, which GetParameters turns into -1, so DZT input always takes its positions from MRK
// and XYZ files.
int DztLayout(Info& in, int facts_status) {
  const GprFileFacts& f = in.facts;
  if (DztStatusFails(f.dzt_first_status)) return 5;
  // A short header is only reported; reading continues.
  if (f.header_bytes < int(DZT_HDR_BYTES)) {
    FrameReport(ProgramFrame(), "This DZT header is not consistent with version 5.x SIR-10A software.\n");
  }
  if (facts_status == 4) return 6;
  // The chosen channel's header status is checked only when a channel above 0 was asked for.
  if (in.channel > 0 && DztStatusFails(f.header_status)) return 5;
  if (facts_status != 0) return 5;
  in.data_samps = f.samples;
  in.input_datatype = f.data_type;
  in.total_traces = f.traces;
  in.total_time = f.time_window_ns;
  in.ns_per_samp = NsPerSamp(in);
  // With no separate trace header bytes, num_rows in GetParameters comes out equal to data_samps
  // for DZT input.
  in.first_proc_samp = 2;
  in.trace_header_bytes = 0;
  DebugFacts(in, true, f.num_hdrs);
  return 0;
}

// True when the data file holds the traces its headers claim, as the facts
// lay them out; checked before anything is sized by that count.
bool FileHoldsClaimedTraces(const Info& in) {
  // A negative scan count (unusable file or layout) fails the check too.
  const int64_t scans = ScansInDataFile(in);
  return scans >= 0 && in.total_traces <= scans;
}

// One tick per trace, `step` apart along X from 0.
int TicksFromStep(Info& in, double step, bool single_precision) {
  // The header's step gives the positions: tick files and a direction given
  // in the command file are left unused, and the user is told so.
  if (!in.mrk_infilename.empty() || !in.xyz_infilename.empty() || in.spatial_dir != 0) {
    // Builds the list of settings the warning names; spatial_dir is listed even when it is 0.
    std::string unused;
    if (!in.mrk_infilename.empty()) unused += "mrk_infilename = " + UpperCopy(in.mrk_infilename) + ", ";
    if (!in.xyz_infilename.empty()) unused += "xyz_infilename = " + UpperCopy(in.xyz_infilename) + ", ";
    unused += FormatText("spatial_dir = %d", in.spatial_dir);
    // Only a warning: the run continues with positions from the header's step.
    FrameWarning(ProgramFrame(),
                 FormatText("WARNING: %s gives a step size of %g in its header: positions run along X from it; "
                            "%s not used.\n",
                            UpperCopy(in.dat_infilename).c_str(), step, unused.c_str()));
  }
  // Checks room for one int64 trace number and three doubles per trace before resizing, e.g.
  // 10,000 traces need 320,000 bytes; failure is status 21.
  if (!MemoryAvailableFor(uint64_t(in.total_traces) * (sizeof(int64_t) + 3 * sizeof(double)))) {
    FrameLog(ProgramFrame(), "GetParameters(): malloc failed for tick_tracenum[]");
    return 21;
  }
  // One tick per trace numbered 0..total_traces-1, so every trace is marked.
  in.num_ticks = in.total_traces;
  in.tick_tracenum.resize(size_t(in.num_ticks));
  in.tick_xyz.resize(size_t(in.num_ticks));
  for (int64_t i = 0; i < in.num_ticks; ++i) {
    in.tick_tracenum[size_t(i)] = i;
    // With single_precision the product is formed in float and widened, so the positions carry
    // float rounding; otherwise it is a double product.
    const double x = single_precision ? double(float(i) * float(step)) : double(i) * step;
    in.tick_xyz[size_t(i)] = {x, 0.0, 0.0};
  }
  // The positions lie along X with Y zero, so the direction is forced to X whatever the command
  // file gave.
  in.spatial_dir = 0;
  return 0;
}

// Returns 7 on any HD problem, -1 when the HD file gives no step (positions from MRK and XYZ),
// otherwise the status of TicksFromStep.
int Dt1Layout(Info& in, int facts_status) {
  const GprFileFacts& f = in.facts;
  if (in.inf_infilename.empty()) {
    FrameReport(ProgramFrame(), "No HD file name can be derived from %s.\n", in.dat_infilename.c_str());
    return 7;
  }
  if (facts_status != 0) {
    Report("%s\n", MsgText(GetSsHdFileMsg, f.header_status));
    if (!f.unopened.empty()) Report("%s\n", UnopenedFileLine(f.unopened).c_str());
    return 7;
  }
  if (DebugMode()) {
    PrintSsHdInfo("stdout", f.hd_filename.c_str(), &f.hd, SsHdPrintStyle::kLabelled);
    DebugPause();
  }
  in.input_datatype = f.data_type;
  in.total_traces = f.traces;
  in.data_samps = f.samples;
  in.total_time = f.time_window_ns;
  in.ns_per_samp = NsPerSamp(in);
  in.first_proc_samp = TraceHeaderSamples(f);
  in.trace_header_bytes = f.trace_header_bytes;
  DebugFacts(in, false, 0);
  // A step of 0 means the HD file gives no trace spacing.
  if (f.hd.step_size == 0.0) return -1;  // ticks from MRK and XYZ
  // Held against the file's size before total_traces sizes the tick arrays in TicksFromStep.
  if (!FileHoldsClaimedTraces(in)) {
    FrameReport(ProgramFrame(), "%s holds fewer traces than the %lld its HD file states.\n", in.dat_infilename.c_str(),
                (long long)in.total_traces);
    if (!f.disagreement.empty()) FrameReport(ProgramFrame(), "%s\n", f.disagreement.c_str());
    return 7;
  }
  if (DebugMode()) std::printf("getting distance info from HD1 file\n");
  return TicksFromStep(in, f.hd.step_size, true);
}

// The text cards as the debug output lists them.
void DebugSegyCards(const SegyReelHdr& reel) {
  // Cards are listed only in debug mode, with a pause after each and the key and value shown for
  // cards holding '='.
  if (!DebugMode()) return;
  for (const SegyCardSetting& c : SegyCardSettings(reel)) {
    std::printf("string[%d]=%s\n", c.index, c.card.c_str());
    DebugPause();
    if (c.card.find('=') != std::string::npos) std::printf("cmdstr = %s\ncp=%s\n", c.key.c_str(), c.value.c_str());
  }
}

// Returns 8 on a header or trace-count fault, -1 when no step is known (positions from MRK and
// XYZ), otherwise the status of TicksFromStep.
int SegyLayout(Info& in, int facts_status) {
  const GprFileFacts& f = in.facts;
  if (facts_status != 0) {
    Report("%s\n", MsgText(ReadSegyReelHdrMsg, f.header_status));
    return 8;
  }
  if (DebugMode()) PrintSegyReelHdr(f.byte_order, f.traces, "stdout", in.dat_infilename.c_str(), f.reel.get());
  DebugSegyCards(*f.reel);
  // The layout is the binary header's and the file's; the cards give the
  // survey: a smaller trace count, the time window (whole ns) and the step.
  in.input_datatype = f.data_type;
  // The survey count from the cards is used, not the file's own count of traces.
  in.total_traces = f.survey_traces;
  in.data_samps = f.samples;
  // A card window of 99.7 ns becomes 99; a card value below 1 truncates to 0 or less and the
  // binary header's window is used instead.
  const double card_window = std::trunc(f.card_window_ns);
  in.total_time = card_window > 0.0 ? card_window : f.time_window_ns;
  const double step = f.step_size;
  in.ns_per_samp = NsPerSamp(in);
  in.first_proc_samp = TraceHeaderSamples(f);
  in.trace_header_bytes = f.trace_header_bytes;
  DebugFacts(in, false, 0);
  if (step == 0.0) return -1;
  // Checked before total_traces sizes the tick arrays.
  if (!FileHoldsClaimedTraces(in)) {
    FrameReport(ProgramFrame(), "%s holds fewer traces than the %lld its cards state.\n", in.dat_infilename.c_str(),
                (long long)in.total_traces);
    return 8;
  }
  if (DebugMode()) std::printf("getting distance info from SGY file\n");
  return TicksFromStep(in, step, false);
}

// Returns 17 when either name is missing, 18 for an unreadable or faulty MRK file, 19 for the XYZ
// file and 20 when their counts differ.
int TicksFromFiles(Info& in) {
  if (in.mrk_infilename.empty() || in.xyz_infilename.empty()) return 17;
  int n_mrk = 0, n_xyz = 0;
  std::vector<int> marks;
  SideFileFault fault;
  int status = GetMrkData(in.mrk_infilename.c_str(), &n_mrk, &marks, &fault);
  if (status != 0) {
    Report("\n%s\n", SideFileStatusText(GetMrkDataMsg, status, in.mrk_infilename, fault).c_str());
    return 18;
  }
  MarkListFault list_fault;
  // Marks are checked against the trace count before the XYZ file is read.
  if (CheckMarkList(marks, in.total_traces, &list_fault) != 0) {
    Report("\n%s\n", MarkListFaultText(in.mrk_infilename, list_fault).c_str());
    return 18;
  }
  status = GetXyzData(in.xyz_infilename.c_str(), &n_xyz, &in.tick_xyz, &fault);
  if (status != 0) {
    Report("\n%s\n", SideFileStatusText(GetXyzDataMsg, status, in.xyz_infilename, fault).c_str());
    return 19;
  }
  // tick_xyz already holds the XYZ points here even when the counts differ and 20 is returned.
  if (n_mrk != n_xyz) return 20;
  in.num_ticks = n_mrk;
  // The int marks are widened into the int64 trace numbers.
  in.tick_tracenum.assign(marks.begin(), marks.end());
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- command file
void InitParameters(TwarpInfo* InfoPtr) {
  // Only the range and transform settings are reset; -1 and INVALID_VALUE mean not given, and
  // GetParameters or GetTwarpRanges fill them from the data.
  TwarpInfo& in = *InfoPtr;
  in.first_trace = in.last_trace = -1;
  in.spatial_start = in.spatial_stop = INVALID_VALUE;
  in.spatial_step = 0.0;
  in.zero_level = INVALID_VALUE;
  in.spatial_dir = 0;
  in.bin_size = 0.0;
}

int GetCmdFileArgs(TwarpInfo* InfoPtr) {
  TwarpInfo& in = *InfoPtr;
  CmdReader reader;
  reader.frame = &ProgramFrame();
  reader.program = &kTracewarpProgram;
  // Status 2 when the command file cannot be opened.
  if (!reader.Open(in.cmd_filename)) return 2;
  RunCmdSettings<Info>(reader, std::span<const CmdKeyword<Info>>(kKeywords.data(), kKeywords.size()), in,
                       TraceSetting);
  reader.Close();
  // The output name is checked first, so a file naming neither file gives 3.
  if (in.dat_outfilename.empty()) return 3;
  if (in.dat_infilename.empty()) return 4;
  return 0;
}

int GetOtherInfo(TwarpInfo* InfoPtr) {
  TwarpInfo& in = *InfoPtr;
  // Status 1 for an unknown type, fewer than two samples or negative header sizes, before any file
  // is opened.
  const int size = DataElementBytes(in.input_datatype);
  if (size == 0 || in.data_samps < 2 || in.file_header_bytes < 0 || in.trace_header_bytes < 0) return 1;
  in.ns_per_samp = NsPerSamp(in);
  // Truncating: 32 header bytes of 2-byte elements give 16; a count that is no whole number of
  // elements is refused later with status 15.
  in.first_proc_samp = in.trace_header_bytes / size;
  if (!SetUserDefinedFacts(in.dat_infilename.c_str(), in.input_datatype, in.file_header_bytes,
                           in.trace_header_bytes, in.data_samps, in.total_time, &in.facts)) {
    Report("%s", FormatText("ERROR occurred attempting to open file %s", in.dat_infilename.c_str()).c_str());
    return 1;
  }
  // The trace count comes from SetUserDefinedFacts, which sees the file.
  in.total_traces = in.facts.traces;
  return 0;
}

// Runs in order: command file, header facts, layout by format, tick marks, checks, trace range,
// rows and bin count; each failure returns its index in GetParametersMsg.
int GetParameters(int argc, char** argv, TwarpInfo* InfoPtr) {
  if (argc < 2) {
    PrintUsageMsg();
    return 1;
  }
  TwarpInfo& in = *InfoPtr;
  InitParameters(InfoPtr);
  // Only the first 79 characters of the argument are kept.
  in.cmd_filename = std::string(argv[1]).substr(0, 79);
  int status = GetCmdFileArgs(InfoPtr);
  if (status != 0) return status;
  CmdFrame& f = ProgramFrame();
  // A refused setting ends the run before any file is read (the caller
  // reports it).
  if (FrameSettingRefused(f)) return 0;

  // The layout of the input.
  int facts_status = 0;
  // Format 0 means other_format was not set, so the format and layout are read from the headers.
  if (in.storage_format == 0) {
    facts_status = GetGprFileFacts(in.dat_infilename.c_str(), in.channel,
                                   in.inf_infilename.empty() ? nullptr : in.inf_infilename.c_str(), &in.facts);
    // Statuses 1 and 2 mean the file's type could not be found.
    if (facts_status == 1 || facts_status == 2) {
      Report("%s\n", MsgText(GetGprFileTypeMsg, in.facts.type_status));
      if (!in.facts.unopened.empty()) Report("%s\n", UnopenedFileLine(in.facts.unopened).c_str());
      if (!in.facts.disagreement.empty()) Report("%s\n", in.facts.disagreement.c_str());
      return 5;
    }
    if (facts_status == 7) {  // the header claims more than the file holds
      Report("%s\n", MsgText(GetGprFileFactsMsg, facts_status));
      Report("%s\n", in.facts.disagreement.c_str());
      return 5;
    }
    // Headers that name no known format end the run; other_format must then be set in the command
    // file.
    if (in.facts.storage_format == USER_DEFINED) {
      FrameLog(f, "ERROR: Storage format not recognized.  User must define in CMD file.\n");
      if (!in.facts.disagreement.empty()) Report("%s\n", in.facts.disagreement.c_str());
      return 24;
    }
    for (const std::string& warning : HeaderNumberWarnings(in.facts)) Report("%s\n", warning.c_str());
    // The header facts are copied first; the per-format layout below may overwrite them.
    in.storage_format = in.facts.storage_format;
    in.file_header_bytes = in.facts.header_bytes;
    in.trace_header_bytes = in.facts.trace_header_bytes;
    in.data_samps = in.facts.samples;
    in.total_traces = in.facts.traces;
    in.input_datatype = in.facts.data_type;
    in.total_time = in.facts.time_window_ns;
    in.ns_per_samp = NsPerSamp(in);
  }

  // Per format; -1 from a layout asks for the ticks of the MRK and XYZ files.
  int layout = 0;
  switch (in.storage_format) {
    case DZT:
    // A DZT success becomes -1 so its ticks come from the MRK and XYZ files.
    case MOD_DZT: layout = DztLayout(in, facts_status); if (layout == 0) layout = -1; break;
    case DT1: layout = Dt1Layout(in, facts_status); break;
    case SEGY: layout = SegyLayout(in, facts_status); break;
    case USER_DEFINED:
      status = GetOtherInfo(InfoPtr);
      if (DebugMode()) {
        std::printf("After GetOtherInfo():\n");
        DebugFacts(in, false, 0);
      }
      if (status != 0) return 9;
      layout = -1;
      break;
    default: return 10;
  }
  // A positive layout result is already a GetParameters status and ends the run.
  if (layout > 0) return layout;
  // Ticks from the MRK and XYZ files.
  if (layout < 0 && (status = TicksFromFiles(in)) != 0) return status;
  // A DT1 output needs its HD companion, whose name comes from dat_outfilename.
  if (in.storage_format == DT1 && in.inf_outfilename.empty()) return 29;

  // Checks and the trace range.
  if (DebugMode()) std::printf("Start of initialize and check section\n");
  if (!ValidType(in.input_datatype)) return 11;
  if (in.total_traces < 2) return 12;
  if (in.data_samps < 2) return 13;
  // The negated test also sends NaN to 14; the window fault is explained only when the time window
  // cannot place samples.
  if (!(in.ns_per_samp > 0.0)) {
    if (!TimeWindowPlacesSamples(in.total_time))
      FrameReport(ProgramFrame(), "%s\n", TimeWindowFaultText(in.dat_infilename, in.total_time, in.facts.time_window_word).c_str());
    return 14;
  }
  // With 100 traces: first -1 becomes 0 and last -1 becomes 99; first 50 with last 30 gives last
  // 99; first 120 leaves last 99 at or below it, so first drops to 0.
  if (in.first_trace < 0) in.first_trace = 0;
  if (in.last_trace < 0 || in.last_trace <= in.first_trace || in.last_trace > in.total_traces - 1)
    in.last_trace = in.total_traces - 1;
  if (in.last_trace <= in.first_trace) in.first_trace = 0;

  // Where the needed traces lie.
  status = GetTwarpRanges(InfoPtr);
  if (status != 0) {
    Report("\n%s\n", MsgText(GetTwarpRangesMsg, status));
    return 25;
  }
  // Rows of a grid trace.
  const int size = DataElementBytes(in.input_datatype);
  // Trace headers must hold whole elements; otherwise status 15.
  if (in.trace_header_bytes % size != 0) return 15;
  // E.g. 32 header bytes of 2-byte elements and 512 samples give 16 + 512 = 528 rows.
  in.num_rows = in.trace_header_bytes / size + in.data_samps;
  // The direction along which the positions run.
  if (in.spatial_dir != 0 && in.spatial_dir != 1) in.spatial_dir = 0;
  // Bin count.
  double steps = 0.0;
  // Used only in the log line for status 16.
  const double distance = in.spatial_stop - in.spatial_start;
  status = TwarpBinCount(in.spatial_start, in.spatial_stop, in.spatial_step, &steps, &in.num_bins);
  // Status 28 returns below without a log line.
  if (status == 27 || status == 30) {
    FrameLog(f, "%s", GetParametersMsg[status]);
    FrameLog(f, "\nstart=%g  stop=%g  step=%g\n", in.spatial_start, in.spatial_stop, in.spatial_step);
  } else if (status == 16) {
    FrameLog(f, "%s", GetParametersMsg[16]);
    FrameLog(f, "\nstop=%g  start=%g  stop-start=%g\nnum_steps=%g step=%g num_steps*step=%g diff=%g\n",
             in.spatial_stop, in.spatial_start, distance, steps, in.spatial_step, steps * in.spatial_step,
             distance - std::nearbyint(steps) * in.spatial_step);
  }
  if (status != 0) {
    // Cleared so nothing later counts bins on a failed run.
    in.num_bins = 0;
    return status;
  }
  // More bins than grid traces is refused with status 26.
  if (in.num_bins > in.num_cols) {
    FrameLog(f, "num_bins = %" PRId64 "\n", in.num_bins);
    return 26;
  }
  // A bin as wide as the step unless given.
  if (in.bin_size == 0.0) in.bin_size = std::fabs(in.spatial_step);
  // Held with the run for later stages.
  in.zero_level = TwarpZeroLevel(in.input_datatype);
  return 0;
}

// ---------------------------------------------------------------- trace range
int GetTwarpRanges(TwarpInfo* InfoPtr) {
  // Needs num_ticks marks with trace numbers and points, first_trace and last_trace defaulted, and
  // total_traces; it sets the trace range, num_cols, the splined positions and the separations.
  TwarpInfo& in = *InfoPtr;
  GPR_ASSERT(in.tick_tracenum.size() == size_t(in.num_ticks) && in.tick_xyz.size() == size_t(in.num_ticks),
             "tracewarp");
  // At least two marks are needed for a direction and a spline.
  if (in.num_ticks < 2) return 1;
  const int64_t nt = in.num_ticks;
  for (int64_t k = 0; k < nt; ++k)
    if (in.tick_tracenum[size_t(k)] < 0 || in.tick_tracenum[size_t(k)] > in.total_traces - 1) return 2;
  // Marks follow the traces: a mark on an earlier trace than the one before
  // it leaves no trace range (and no spline through the marks).
  for (int64_t k = 1; k < nt; ++k)
    if (in.tick_tracenum[size_t(k)] < in.tick_tracenum[size_t(k - 1)]) return 6;
  // Status 2 also when the marks lie wholly outside first_trace..last_trace.
  if (in.last_trace < in.tick_tracenum[0] || in.tick_tracenum[size_t(nt - 1)] < in.first_trace) return 2;
  // Any spatial_dir other than 1 reads X.
  const int dir = in.spatial_dir == 1 ? 1 : 0;
  auto p = [&](int64_t k) { return in.tick_xyz[size_t(k)][size_t(dir)]; };
  // Equal end positions count as decreasing.
  in.increasing = p(0) < p(nt - 1) ? 1 : 0;
  // Unset ends default to the first and last mark's positions.
  if (in.spatial_start == INVALID_VALUE) in.spatial_start = p(0);
  if (in.spatial_stop == INVALID_VALUE) in.spatial_stop = p(nt - 1);
  // Start and stop must run the way the marks do; equal start and stop pass only when the marks
  // count as decreasing.
  if ((in.spatial_start < in.spatial_stop) != (in.increasing != 0)) return 3;

  const double start = in.spatial_start, stop = in.spatial_stop;
  // Marks at traces 0, 100, 200 with X 0, 10, 20 and start 5, stop 15: start lies in [0, 10), so
  // first_trace is 0; stop lies in (10, 20], so last_trace is 200, so the range covers the ends.
  if (in.increasing) {
    // A start beyond every mark matches no bracket, leaving first_trace as GetParameters set it.
    if (p(0) < start) {
      for (int64_t i = 1; i < nt; ++i)
        if (p(i - 1) <= start && start < p(i)) in.first_trace = in.tick_tracenum[size_t(i - 1)];
    } else {
      in.first_trace = in.tick_tracenum[0];
    }
    if (stop < p(nt - 1)) {
      for (int64_t i = 1; i < nt; ++i)
        if (p(i - 1) < stop && stop <= p(i)) in.last_trace = in.tick_tracenum[size_t(i)];
    } else {
      in.last_trace = in.tick_tracenum[size_t(nt - 1)];
    }
  } else {
    // The mirror of the increasing case, with brackets taken on falling positions.
    if (start < p(0)) {
      for (int64_t i = 1; i < nt; ++i)
        if (start <= p(i - 1) && p(i) < start) in.first_trace = in.tick_tracenum[size_t(i - 1)];
    } else {
      in.first_trace = in.tick_tracenum[0];
    }
    if (p(nt - 1) < stop) {
      for (int64_t i = 1; i < nt; ++i)
        if (stop < p(i - 1) && p(i) <= stop) in.last_trace = in.tick_tracenum[size_t(i)];
    } else {
      in.last_trace = in.tick_tracenum[size_t(nt - 1)];
    }
  }

  // One grid column per trace in the range.
  in.num_cols = in.last_trace - in.first_trace + 1;
  // Spline takes int counts, so both are held to INT_MAX; memory is checked for four doubles per
  // column and per mark, e.g. 10,000 columns and 50 marks need 321,600 bytes.
  if (in.num_cols < 1 || nt > INT_MAX || in.num_cols > INT_MAX ||
      !MemoryAvailableFor(uint64_t(in.num_cols) * 4 * sizeof(double) + uint64_t(nt) * 4 * sizeof(double))) {
    // Clamped so the display and TwarpGridBytes never see a negative count.
    in.num_cols = std::max<int64_t>(in.num_cols, 0);
    return 5;
  }
  std::vector<double> knots(static_cast<size_t>(nt)), values(static_cast<size_t>(nt)),
      at(static_cast<size_t>(in.num_cols));
  // Knots are trace numbers; positions between marks are splined over trace index.
  for (int64_t k = 0; k < nt; ++k) knots[size_t(k)] = double(in.tick_tracenum[size_t(k)]);
  // One evaluation point per grid trace, first_trace + c.
  for (int64_t c = 0; c < in.num_cols; ++c) at[size_t(c)] = double(std::min(in.first_trace + c, in.last_trace));
  std::vector<double>* out[3] = {&in.trace_Xval, &in.trace_Yval, &in.trace_Zval};
  static const char* const kLabels[3] = {"\ntrace_Xval (X): %s\n", "\ntrace_Yval (Y): %s\n",
                                         "\ntrace_Zval (Z): %s\n"};
  int result = 0;
  // A spline failure sets status 4 but the remaining axes are still splined and reported.
  for (int axis = 0; axis < 3; ++axis) {
    for (int64_t k = 0; k < nt; ++k) values[size_t(k)] = in.tick_xyz[size_t(k)][size_t(axis)];
    out[axis]->assign(size_t(in.num_cols), 0.0);
    int s = Spline(int(nt), int(in.num_cols), knots.data(), values.data(), at.data(), out[axis]->data());
    if (s != 0) {
      std::printf(kLabels[axis], MsgText(SplineMsg, s));
      FrameLog(ProgramFrame(), "%s\n", MsgText(SplineMsg, s));
      result = 4;
    }
  }
  // Separations of neighbouring grid traces, from the first pair.
  const std::vector<double>& pos = dir == 0 ? in.trace_Xval : in.trace_Yval;
  // With a single column the loop does not run and both stay 0.
  in.min_trace_sep = in.max_trace_sep = 0.0;
  for (int64_t c = 1; c < in.num_cols; ++c) {
    const double d = std::fabs(pos[size_t(c)] - pos[size_t(c - 1)]);
    // The first pair seeds both extremes.
    if (c == 1 || d < in.min_trace_sep) in.min_trace_sep = d;
    if (c == 1 || d > in.max_trace_sep) in.max_trace_sep = d;
  }
  return result;
}

// ---------------------------------------------------------------- usage and display
void PrintUsageMsg() {
  std::printf("\n");
  // Printed through the frame with the program's credit line.
  FramePrintUsage(kTracewarpProgram,
                  {"  Usage: TRACEWARP cmd_filename", kTracewarpProgram.credit,
                   "  This program transforms radar data by converting traces equally spaced in",
                   "    in time to equally spaced in location or distance.",
                   "    The new file is saved to disk along with matching MRK and XYZ files.",
                   "  Required command line arguments:",
                   "    cmd_filename - name of text file that follows the \"CMD\" format.",
                   "  Look at \"examples/TRACEWARP.CMD\" and README.md for keyword file format, valid",
                   "    keywords, and documentation.",
                   "  Example call: TRACEWARP xfile1.cmd"});
}

namespace {

// Falls back to a fixed text when the format has no name.
std::string FormatLine(int format) {
  const char* name = StorageFormatName(format, GprNameStyle::kParameters);
  return name != nullptr ? std::string("data storage format is ") + name : "unrecognized data storage format";
}

// Falls back to a fixed text when the type has no name.
std::string TypeLine(int type) {
  const char* name = DataElementTypeName(type, GprNameStyle::kParameters);
  return name != nullptr ? std::string("data element type is ") + name : "unknown data element type";
}

}  // namespace

// Prints to the screen only; nothing is changed.
void DisplayParameters(TwarpInfo* InfoPtr) {
  const TwarpInfo& in = *InfoPtr;
  if (DebugMode()) std::printf("DisplayParameters()\n");
  LocalTime t = CurrentLocalTime();
  ConsoleColour(kColourRed);
  std::printf("\nTRACEWARP version %s (run time: %02d:%02d:%02d on %s %d, %d)\n", kTracewarpProgram.version,
              t.hour, t.minute, t.second, MonthName(t.month), t.day, t.year);
  std::printf("%s\n", kTracewarpProgram.credit);
  ConsoleResetColour();
  // Only formats with HD companions show the info file names.
  const bool hd = in.storage_format == DT1 || in.storage_format == RAMAC;
  std::printf("cmd_filename          = %s\n", UpperCopy(in.cmd_filename).c_str());
  std::printf("dat_infilename        = %s", UpperCopy(in.dat_infilename).c_str());
  if (hd) std::printf("  inf_infilename = %s\n", UpperCopy(in.inf_infilename).c_str());
  else std::printf("\n");
  std::printf("mrk_infilename        = %s\n", UpperCopy(in.mrk_infilename).c_str());
  std::printf("xyz_infilename        = %s\n", UpperCopy(in.xyz_infilename).c_str());
  std::printf("dat_outfilename       = %s", UpperCopy(in.dat_outfilename).c_str());
  if (hd) std::printf("  inf_outfilename = %s\n", UpperCopy(in.inf_outfilename).c_str());
  else std::printf("\n");
  std::printf("%s\n", FormatLine(in.storage_format).c_str());
  if (in.storage_format == USER_DEFINED)
    std::printf("file_header_bytes = %d  trace_header_bytes = %d\n", in.file_header_bytes, in.trace_header_bytes);
  std::printf("%s\n", TypeLine(in.input_datatype).c_str());
  if (in.storage_format == DZT || in.storage_format == MOD_DZT) std::printf("DZT channel = %d \n", in.channel);
  std::printf("first_trace = %" PRId64 "  last_trace = %" PRId64 "  total_traces = %" PRId64 "\n", in.first_trace,
              in.last_trace, in.total_traces);
  std::printf("data_samps  = %d  first_proc_samp = %d\n", in.data_samps, in.first_proc_samp);
  std::printf("ns_per_samp = %g   total_time = %g (ns)\n", in.ns_per_samp, in.total_time);
  // The grid as it will be allocated, from num_cols and num_rows set by GetParameters.
  const uint64_t bytes = TwarpGridBytes(in);
  std::printf("num_cols = %" PRId64 "  num_rows = %" PRId64 "  est. grid size = %" PRIu64 " bytes (%g MB)\n",
              in.num_cols, in.num_rows, bytes, double(bytes) / 1048576.0);
  ConsoleColour(kColourCyan);
  std::printf("\nTRANSFORMING PARAMETERS:");
  ConsoleResetColour();
  std::printf("\n");
  // Any value other than 0 or 1 is reported as invalid.
  if (in.spatial_dir == 0) std::printf("spatial_dir   = X direction\n");
  else if (in.spatial_dir == 1) std::printf("spatial_dir   = Y direction\n");
  else std::printf("invalid spatial_dir selected\n");
  std::printf("spatial_start = %g  spatial_stop = %g  spatial_step = %g\n", in.spatial_start, in.spatial_stop,
              in.spatial_step);
  std::printf("bin size = %g  num bins = %" PRId64 "\n", in.bin_size, in.num_bins);
  std::printf("smallest trace separation = %g  largest trace separation = %g\n", in.min_trace_sep,
              in.max_trace_sep);
  if (DebugMode()) std::printf("In TESTing mode.\n");
  else if (BatchMode()) std::printf("In Batch processing mode.\n");
  // Flushed so the display appears before long reads or transforms.
  std::fflush(stdout);
}

// Swapping with empty vectors releases their storage; the input grid is left to GetGprDataAsGrid
// command 1.
void DeallocInfoStruct(TwarpInfo* InfoPtr) {
  TwarpInfo& in = *InfoPtr;
  std::vector<int64_t>().swap(in.tick_tracenum);
  std::vector<std::array<double, 3>>().swap(in.tick_xyz);
  in.num_ticks = 0;
  std::vector<TwarpBin>().swap(in.bin);
  in.num_bins = 0;
  std::vector<double>().swap(in.trace_Xval);
  std::vector<double>().swap(in.trace_Yval);
  std::vector<double>().swap(in.trace_Zval);
  in.out_grid.clear();
  in.out_grid.shrink_to_fit();
}

// Both lists come from the same table, so names and kinds stay in step.
std::vector<std::string> TracewarpKeywordNames() { return CmdKeywordNames<TwarpInfo>(std::span<const CmdKeyword<TwarpInfo>>(kKeywords.data(), kKeywords.size())); }
std::vector<CmdValueKind> TracewarpKeywordKinds() { return CmdKeywordKinds<TwarpInfo>(std::span<const CmdKeyword<TwarpInfo>>(kKeywords.data(), kKeywords.size())); }
