// WAVEWORK's parameters: command line, command file, processing queue, summary.
#include "wavework_params.h"

#include <climits>
#include <cstdio>
#include <span>

#include "wavework_steps.h"
#include "zr_util1.h"

// Turns the command line and the keyword command file into the WaveworkInfo record. GetParameters
// resets the defaults and runs each keyword of kKeywords through RunCmdSettings. It then checks
// the file lists and name clashes. Each keyword that asks for processing appends a step to three
// parallel vectors (type, parameter, array), so the queue follows the command file's order. Paired
// keywords (the FFT cutoffs, the gain counts and lists) keep state in the record until their
// partner arrives. DisplayParameters shows the queue, SelectInputFile picks each file for the grid
// reader, and DeallocInfoStruct releases the step arrays.
const CmdProgram kWaveworkProgram = [] {
  CmdProgram p;
  p.name = "WAVEWORK";
  p.version = "1.05.02.01";
  p.revision_date = "May 2, 2001";
  p.revision_time = "15:20:01";
  p.log_name = "wavework_s.log";
  p.fallback_log_name = "c:\\wavework_s.log";
  return p;
}();

// Indexed by the status GetParameters returns: 1 for missing arguments, 2, 3, 4 and 7 from
// GetCmdFileArgs, and 5, 6 and 8 from the name-clash check.
const char* const GetParametersMsg[9] = {
    "GetParameters(): No errors.",
    "GetParameters() ERROR:  Insufficient command line arguments.",
    "GetCmdFileArgs() ERROR: Unable to open input command file.",
    "GetCmdFileArgs() ERROR: Output file not specified.",
    "GetCmdFileArgs() ERROR: Input file(s) not specified.",
    "GetParameters() ERROR: Input filename is incorrectly duplicated in output list.",
    "GetParameters() ERROR: Filename is duplicated in output list.",
    "GetCmdFileArgs() ERROR: More than 100 processing steps requested.",
    "GetParameters() ERROR: Output filename is the command file or the log file.",
};

// An unknown code gives an empty tag, never null.
const char* ProcStepTag(int code) {
  const ProcStepRecord* step = FindProcStep(code);
  return step != nullptr ? step->tag : "";
}

namespace {

using Info = WaveworkInfo;

// Both tracers report under this program's record.
void TraceInt(const char* keyword, int value) { CmdTraceInt(&kWaveworkProgram, keyword, value); }
void TraceReal(const char* keyword, double value) { CmdTraceReal(&kWaveworkProgram, keyword, value); }

// Keeps the three queue vectors the same length and num_proc equal to it; a step given no values
// gets an empty array.
void QueueStep(Info& in, int code, double value, std::vector<double> array = {}) {
  in.proc_type.push_back(code);
  in.proc_param.push_back(value);
  in.proc_array.push_back(std::move(array));
  in.num_proc = int(in.proc_type.size());
}

// Takes step k out of the queue; the steps after it keep their order, and a
// pending gain step behind it moves down with it.
void WithdrawStep(Info& in, int k) {
  in.proc_type.erase(in.proc_type.begin() + k);
  in.proc_param.erase(in.proc_param.begin() + k);
  in.proc_array.erase(in.proc_array.begin() + k);
  in.num_proc = int(in.proc_type.size());
  // E.g. withdrawing step 2 while pending_gain_on is 4 leaves it at 3. A pending index equal to k
  // lost its own step, so it clears to -1.
  for (int* pending : {&in.pending_gain_off, &in.pending_gain_on}) {
    if (*pending == k) *pending = -1;
    else if (*pending > k) --*pending;
  }
}

// ---------------------------------------------------------------- FFT pair
void ReadCutoff(const CmdReader& rd, Info& in, const std::string& value, bool high) {
  // A negative value draws a warning and is not stored, but it still marks this cutoff as seen.
  double v = ParseCmdReal(value);
  if (v < 0) WarnCmdRefused(rd, value, CmdValueKind::kReal, kCmdNonNegative, nullptr);
  double& mine = high ? in.hi_freq_cutoff : in.lo_freq_cutoff;
  bool& mine_seen = high ? in.hi_cutoff_seen : in.lo_cutoff_seen;
  bool other_seen = high ? in.lo_cutoff_seen : in.hi_cutoff_seen;
  // Once seen, a cutoff keeps its value until the pair is queued. Values are scaled by one
  // million, so 25 becomes 25000000.
  if (v >= 0 && !mine_seen) mine = v * 1000000.0;
  mine_seen = true;
  TraceReal(high ? "hi_freq_cutoff" : "lo_freq_cutoff", mine);
  // The pair queues FFT_FILTER with parameter 2 and the array {low, high}, whichever came first.
  // Both seen flags then reset so the next pair starts afresh: low 10 then high 100 queue {1e7,
  // 1e8}.
  if (mine >= 0 && other_seen) {
    QueueStep(in, FFT_FILTER, 2.0, {in.lo_freq_cutoff, in.hi_freq_cutoff});
    in.lo_cutoff_seen = in.hi_cutoff_seen = false;
  }
}

// ---------------------------------------------------------------- gain lists
void ReadGainCount(const CmdReader& rd, Info& in, const std::string& value, bool on) {
  int n = ParseCmdInt(value);
  int& count = on ? in.num_gain_on : in.num_gain_off;
  int& pending = on ? in.pending_gain_on : in.pending_gain_off;
  // 1 and negative counts are refused, and the earlier count stays.
  if (n == 0 || n >= 2) count = n;
  else WarnCmdOutsideDomain(rd, value, CmdValueKind::kInt, " (it must be 0 or from 2 to 2147483647)");
  TraceInt(on ? "num_gain_on" : "num_gain_off", count);
  // Only one step per kind waits for its list: a second count before the list changes count but
  // queues nothing new. The queued parameter is the count until the list arrives.
  if (count >= 2 && pending < 0) {
    QueueStep(in, on ? RG_ON : RG_OFF, count);
    pending = in.num_proc - 1;
  }
}

void ReadGainList(CmdReader& rd, Info& in, std::string& value, bool on) {
  int& pending = on ? in.pending_gain_on : in.pending_gain_off;
  // A list with no step waiting for it is ignored.
  if (pending < 0) return;
  int& count = on ? in.num_gain_on : in.num_gain_off;
  std::vector<double> gains;
  // A count below 2 cannot take a list, so it counts as short.
  const CmdListRead read =
      count >= 2 ? ReadCmdRealList(rd, value, count, gains,
                                   FormatText("%s = %d", on ? "num_gain_on" : "num_gain_off", count))
                 : CmdListRead::kShort;
  // A refused list was never given: the step still waits for its list.
  if (read == CmdListRead::kRefused) return;
  const int k = pending;
  pending = -1;
  // A list shorter than the count withdraws the waiting step and zeroes the count.
  if (read == CmdListRead::kShort) {
    WithdrawStep(in, k);
    count = 0;
    if (DebugMode()) std::printf(on ? "\noff_found < num_gain_on" : "\noff_found < num_gain_off");
    return;
  }
  if (DebugMode())
    for (double g : gains) std::printf("%s=%g\n", on ? "gain_on" : "gain_off", g);
  // The step takes the count in force now, which a later count keyword may have changed since the
  // step was queued.
  in.proc_param[size_t(k)] = count;
  in.proc_array[size_t(k)] = std::move(gains);
}

// ---------------------------------------------------------------- other steps
// Windowed background/foreground removal: values up to 1 switch it off, even
// widths are raised to the next odd one.
void ReadWindow(Info& in, const std::string& value, int& setting, int code, const char* name) {
  int n = ParseCmdInt(value);
  if (n <= 1) {
    setting = 0;
  } else {
    // E.g. 4 becomes 5; 0, 1 and negative values store 0 and queue nothing.
    if (n % 2 == 0) ++n;
    setting = n;
    QueueStep(in, code, n);
  }
  TraceInt(name, setting);
}

// A value below 0 is refused with a warning; the step is still queued with
// the setting in force (a keyword queues a step each time it is given).
void ReadMedian(const CmdReader& rd, Info& in, const std::string& value, int& setting, int code, const char* name) {
  SetCmdIntIf(rd, value, setting, kCmdNonNegative, nullptr);
  if (setting > 0) {
    // The raised odd width stays in the setting. So after 4 was given, a later refused value
    // queues 5 again.
    if (setting % 2 == 0) ++setting;
    QueueStep(in, code, setting);
  }
  TraceInt(name, setting);
}

void ReadSmooth(const CmdReader& rd, Info& in, const std::string& value, int& setting, int code, const char* name) {
  SetCmdIntIf(rd, value, setting, kCmdNonNegative, nullptr);
  TraceInt(name, setting);
  // Serves vsmooth, hsmooth and stack. A setting of 0 queues nothing, and a refused value queues
  // the setting in force again.
  if (setting > 0) QueueStep(in, code, setting);
}

void ReadFlagStep(Info& in, const std::string& value, int& setting, int code, const char* name) {
  setting = ParseCmdBool(value);
  TraceInt(name, setting);
  // The step's parameter is always 1; a false value stores 0 and queues nothing.
  if (setting) QueueStep(in, code, 1.0);
}

// The two attributes exclude each other: the second one asked for is
// refused with a warning and the first stays.
void ReadInstant(const CmdReader& rd, Info& in, const std::string& value, bool power) {
  int& mine = power ? in.inst_pow : in.inst_amp;
  int other = power ? in.inst_amp : in.inst_pow;
  // Asking for the second attribute while the first is on draws a warning only when the value is
  // true; either way the second stays 0.
  if (other == 1) {
    if (ParseCmdBool(value))
      rd.Warn(FormatText("%s is not taken while %s is on (only one of them can be applied); it is ignored.",
                         power ? "inst_pow" : "inst_amp", power ? "inst_amp" : "inst_pow"));
    mine = 0;
  } else {
    mine = ParseCmdBool(value);
    if (mine) QueueStep(in, power ? INST_POW : INST_AMP, 1.0);
  }
  TraceInt(power ? "inst_pow" : "inst_amp", mine);
}

using K = CmdValueKind;

constexpr CmdKeyword<Info> kKeywords[] = {
    CmdDebugKeyword<Info>(),
    CmdBatchKeyword<Info>(),
    CmdInputCountKeyword<Info>(),
    CmdInputListKeyword<Info>(),
    CmdOutputListKeyword<Info>(),
    {"channel", [](CmdReader&, Info& in, std::string& v) {
       // Given from 1 and stored from 0, so channel 2 stores 1; DisplayParameters adds the 1 back.
       in.channel = ParseCmdInt(v) - 1;
       TraceInt("channel", in.channel);
     }, K::kInt, CmdIntRange(1, INT_MAX)},
    {"vsmooth", [](CmdReader& rd, Info& in, std::string& v) { ReadSmooth(rd, in, v, in.vsmooth, VSMOOTH, "vsmooth"); }, K::kInt},
    {"hsmooth", [](CmdReader& rd, Info& in, std::string& v) { ReadSmooth(rd, in, v, in.hsmooth, HSMOOTH, "hsmooth"); }, K::kInt},
    {"high_freq_cutoff", [](CmdReader& rd, Info& in, std::string& v) { ReadCutoff(rd, in, v, true); }, K::kReal},
    {"low_freq_cutoff", [](CmdReader& rd, Info& in, std::string& v) { ReadCutoff(rd, in, v, false); }, K::kReal},
    {"preprocFFT", [](CmdReader&, Info& in, std::string& v) {
       in.preprocFFT = ParseCmdBool(v);
       TraceInt("preprocFFT", in.preprocFFT);
     }, K::kBool},
    {"amp_adjust", [](CmdReader&, Info& in, std::string& v) {
       // INVALID_VALUE, the default, means no adjustment step.
       ParseCmdRealOrInvalid(v, in.amp_adjust);
       TraceReal("amp_adjust", in.amp_adjust);
       if (in.amp_adjust != INVALID_VALUE) QueueStep(in, AMP_ADJUST, in.amp_adjust);
     }, K::kRealOrInvalid},
    {"glob_bckgrnd_rem", [](CmdReader&, Info& in, std::string& v) {
       ReadFlagStep(in, v, in.glob_bckgrnd_rem, GLOB_REM, "glob_bckgrnd_rem");
     }, K::kBool},
    {"wind_bckgrnd_rem", [](CmdReader&, Info& in, std::string& v) {
       ReadWindow(in, v, in.wind_bckgrnd_rem, WIND_REM, "wind_bckgrnd_rem");
     }, K::kInt},
    {"amp_scale", [](CmdReader& rd, Info& in, std::string& v) {
       SetCmdRealIf(rd, v, in.amp_scale, kCmdAnyValue, "amp_scale");
       // 0 and 1 are stored but queue no step.
       if (in.amp_scale != 0.0 && in.amp_scale != 1.0) QueueStep(in, AMP_SCALE, in.amp_scale);
     }, K::kReal},
    {"stack", [](CmdReader& rd, Info& in, std::string& v) { ReadSmooth(rd, in, v, in.stack, STACK, "stack"); }, K::kInt},
    {"spatial_median", [](CmdReader& rd, Info& in, std::string& v) {
       ReadMedian(rd, in, v, in.spatial_median, SPAT_MED, "spatial_median");
     }, K::kInt},
    {"temporal_median", [](CmdReader& rd, Info& in, std::string& v) {
       ReadMedian(rd, in, v, in.temporal_median, TEMP_MED, "temporal_median");
     }, K::kInt},
    {"num_gain_off", [](CmdReader& rd, Info& in, std::string& v) { ReadGainCount(rd, in, v, false); }, K::kInt},
    {"gain_off[]", [](CmdReader& rd, Info& in, std::string& v) { ReadGainList(rd, in, v, false); }, K::kRealList},
    {"num_gain_on", [](CmdReader& rd, Info& in, std::string& v) { ReadGainCount(rd, in, v, true); }, K::kInt},
    {"gain_on[]", [](CmdReader& rd, Info& in, std::string& v) { ReadGainList(rd, in, v, true); }, K::kRealList},
    {"samp_slide", [](CmdReader&, Info& in, std::string& v) {
       in.samp_slide = ParseCmdInt(v);
       TraceInt("samp_slide", in.samp_slide);
       // A slide of 0 queues nothing; FitQueueToFile bounds any other slide by each file's sample
       // count.
       if (in.samp_slide != 0) QueueStep(in, SAMP_SLIDE, in.samp_slide);
     }, K::kInt},
    {"trace_equalize", [](CmdReader&, Info& in, std::string& v) {
       in.trace_equalize = ParseCmdInt(v);
       TraceInt("trace_equalize", in.trace_equalize);
       // -1, the default from InitParameters, queues nothing; other negative values go into the
       // queue for FitQueueToFile to resolve.
       if (in.trace_equalize != -1) QueueStep(in, TRACE_EQUALIZE, in.trace_equalize);
     }, K::kInt},
    {"inst_amp", [](CmdReader& rd, Info& in, std::string& v) { ReadInstant(rd, in, v, false); }, K::kBool},
    {"inst_pow", [](CmdReader& rd, Info& in, std::string& v) { ReadInstant(rd, in, v, true); }, K::kBool},
    {"wind_forgrnd_rem", [](CmdReader&, Info& in, std::string& v) {
       ReadWindow(in, v, in.wind_forgrnd_rem, WIND_DIFF, "wind_forgrnd_rem");
     }, K::kInt},
    {"glob_forgrnd_rem", [](CmdReader&, Info& in, std::string& v) {
       ReadFlagStep(in, v, in.glob_forgrnd_rem, GLOB_DIFF, "glob_forgrnd_rem");
     }, K::kBool},
};

void TraceSetting(int found, const std::string&, const std::string& value) {
  // Prints each setting found with its value; the keyword parameter is unused.
  std::printf("found=%d cp=%s\n", found, value.c_str());
}

}  // namespace

void InitParameters(WaveworkInfo* InfoPtr) {
  *InfoPtr = WaveworkInfo{};
  // The trace range stays -1 until a file's facts set it. The cutoffs start at -1 so neither
  // counts as given. preprocFFT starts on, and amp_adjust and trace_equalize start at their
  // no-step values.
  InfoPtr->first_trace = -1;
  InfoPtr->last_trace = -1;
  InfoPtr->lo_freq_cutoff = -1.0;
  InfoPtr->hi_freq_cutoff = -1.0;
  InfoPtr->preprocFFT = 1;
  InfoPtr->amp_adjust = INVALID_VALUE;
  InfoPtr->trace_equalize = -1;
}

int GetCmdFileArgs(WaveworkInfo* InfoPtr) {
  WaveworkInfo& in = *InfoPtr;
  CmdReader reader;
  reader.frame = &ProgramFrame();
  reader.program = &kWaveworkProgram;
  // Status 2 when the command file cannot be opened; nothing is parsed then.
  if (!reader.Open(in.cmd_filename)) return 2;
  RunCmdSettings<Info>(reader, std::span<const CmdKeyword<Info>>(kKeywords), in, TraceSetting);
  reader.Close();
  // A gain count whose list never came leaves a step without values.
  for (int* pending : {&in.pending_gain_off, &in.pending_gain_on}) {
    if (*pending < 0) continue;
    bool on = pending == &in.pending_gain_on;
    // Off is withdrawn first, and WithdrawStep then lowers pending_gain_on if it lay behind, so
    // the second pass withdraws the right step.
    WithdrawStep(in, *pending);
    (on ? in.num_gain_on : in.num_gain_off) = 0;
  }
  // Outputs are checked before inputs, giving 3 and then 4.
  if (CmdFileListMissing(in, false)) return 3;
  if (CmdFileListMissing(in, true)) return 4;
  // The step limit is checked after the withdrawals, so a withdrawn step does not count.
  if (in.num_proc > MAX_PROC_FUNCS) return 7;
  return 0;
}

int GetParameters(int argc, char** argv, WaveworkInfo* InfoPtr) {
  if (DebugMode()) std::printf("Start of GetParameters()\n");
  // With no command file name the usage is printed and 1 returned before InitParameters runs.
  if (argc < 2) {
    PrintUsageMsg();
    return 1;
  }
  InitParameters(InfoPtr);
  InfoPtr->cmd_filename = argv[1];
  int status = GetCmdFileArgs(InfoPtr);
  if (status > 0) return status;
  // Any other clash is reported as a duplicated output name (6).
  switch (CheckCmdFileNames(*InfoPtr, false, FrameJobFiles(ProgramFrame(), InfoPtr->cmd_filename))) {
    case CmdNameClash::kNone: return 0;
    case CmdNameClash::kInputInOutputs: return 5;
    case CmdNameClash::kOutputIsJobFile: return 8;
    default: return 6;
  }
}

void DisplayParameters(WaveworkInfo* InfoPtr) {
  WaveworkInfo& in = *InfoPtr;
  const CmdFrame& f = ProgramFrame();
  if (DebugMode()) std::printf("DisplayParameters()\n");
  FramePrintTitle(kWaveworkProgram);
  // The stored command file name itself is upper-cased, not only its display.
  in.cmd_filename = UpperCopy(in.cmd_filename);
  std::printf("cmd_filename = %s\n", in.cmd_filename.c_str());
  std::printf("input data files [%d]:\n", in.num_input_files);
  // Running count of console lines, handed to the name columns and to every FramePageLine call.
  int lines = 4;
  FramePrintNameColumns(f, in.dat_infilename, lines);
  // The output count printed is num_input_files, one output per input.
  std::printf("output data files [%d]:\n", in.num_input_files);
  FramePageLine(f, lines);
  FramePrintNameColumns(f, in.dat_outfilename, lines);
  std::printf("For DZT files only: channel = %d \n", in.channel + 1);
  FramePageLine(f, lines);
  ConsoleColour(kColourCyan);
  std::printf("USER INPUT FOR PROCESSING PARAMETERS:\n");
  ConsoleResetColour();
  FramePageLine(f, lines);
  if (in.num_proc == 0) {
    std::printf("No data processing was requested.\n");
    FramePageLine(f, lines);
  }
  for (int k = 0; k < in.num_proc; ++k) {
    const ProcStepRecord* step = FindProcStep(in.proc_type[size_t(k)]);
    // A step with no record or no show function is not displayed.
    if (step == nullptr || step->show == nullptr) continue;
    step->show(in, in.proc_param[size_t(k)], in.proc_array[size_t(k)], lines);
    FramePageLine(f, lines);
  }
  if (DebugMode()) std::printf("In TESTing mode.\n");
  else if (BatchMode()) std::printf("In Batch processing mode.\n");
  std::fflush(stdout);
}

void DeallocInfoStruct(WaveworkInfo* InfoPtr) {
  if (DebugMode()) std::printf("Start of DeallocInfoStruct(); InfoPtr->num_proc=%d\n", InfoPtr->num_proc);
  // Only the step arrays are released, bounded both by num_proc and by the array count; the grid
  // is freed by GetGprDataAsGrid(1).
  for (int k = 0; k < InfoPtr->num_proc && size_t(k) < InfoPtr->proc_array.size(); ++k) {
    InfoPtr->proc_array[size_t(k)].clear();
    InfoPtr->proc_array[size_t(k)].shrink_to_fit();
  }
  if (DebugMode()) std::printf("End of DeallocInfoStruct()\n");
}

void PrintUsageMsg() {
  FramePrintUsage(kWaveworkProgram,
                  {"  Usage: WAVEWORK cmd_filename", kWaveworkProgram.credit,
                   "  This program processes radar data and saves the result to disk.",
                   "  Required command line arguments:",
                   "     cmd_filename - name of a text keyword file that follows the \"CMD\" format.",
                   "  Look at \"examples/WAVEWORK.CMD\" and README.md for keyword file format, valid",
                   "    keywords, and documentation.",
                   "  Example call: WAVEWORK pfile1.cmd"});
}

void SelectInputFile(WaveworkInfo* InfoPtr, int index) {
  // Must come before GetGprDataAsGrid for that file, which reads file_index and hd_infilename.
  InfoPtr->file_index = index;
  // Derived afresh for every file, so nothing of an earlier file's name is
  // carried over; empty when the name holds no ".DT1".
  InfoPtr->hd_infilename = CompanionHdName(InfoPtr->dat_infilename[size_t(index)]);
  // The output's HD name is derived the same way; main checks it together with the data output
  // before the file is read.
  InfoPtr->hd_outfilename = CompanionHdName(InfoPtr->dat_outfilename[size_t(index)]);
}

// Both lists come from kKeywords, so names and kinds stay in the table's order, index for index.
std::vector<std::string> WaveworkKeywordNames() { return CmdKeywordNames<WaveworkInfo>(kKeywords); }
std::vector<CmdValueKind> WaveworkKeywordKinds() { return CmdKeywordKinds<WaveworkInfo>(kKeywords); }
