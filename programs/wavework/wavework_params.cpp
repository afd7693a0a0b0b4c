// WAVEWORK's parameters: command line, command file, processing queue, summary.
#include "wavework_params.h"

#include <cstdio>
#include <span>

#include "numconv.h"
#include "zr_util1.h"

const CmdProgram kWaveworkProgram = [] {
  CmdProgram p;
  p.name = "WAVEWORK";
  p.version = "1.05.02.01";
  p.revision_date = "May 2, 2001";
  p.revision_time = "15:20:01";
  p.log_name = "wavework_s.log";
  p.fallback_log_name = "c:\\wavework_s.log";
  p.credit = "  Written for the GPR radar-survey suite; contact: gpr-suite@survey.example.org";
  return p;
}();

CmdFrame wavework_frame = [] {
  CmdFrame f;
  f.program = &kWaveworkProgram;
  return f;
}();

const char* const GetParametersMsg[8] = {
    "GetParameters(): No errors.",
    "GetParameters() ERROR:  Insufficient command line arguments.",
    "GetCmdFileArgs() ERROR: Unable to open input command file.",
    "GetCmdFileArgs() ERROR: Output file not specified.",
    "GetCmdFileArgs() ERROR: Input file(s) not specified.",
    "GetParameters() ERROR: Input filename is incorrectly duplicated in output list.",
    "GetParameters() ERROR: Filename is duplicated in output list.",
    "GetCmdFileArgs() ERROR: More than 100 processing steps requested.",
};

const char* ProcStepTag(int code) {
  switch (code) {
    case FFT_FILTER: return "FFT_FILTER";
    case AMP_ADJUST: return "AMP_ADJUST";
    case GLOB_REM: return "GLOB_REM";
    case WIND_REM: return "WIND_REM";
    case HSMOOTH: return "HSMOOTH";
    case VSMOOTH: return "VSMOOTH";
    case RG_OFF: return "RG_OFF";
    case AMP_SCALE: return "AMP_SCALE";
    case STACK: return "STACK";
    case TEMP_MED: return "TEMP_MED";
    case SPAT_MED: return "SPAT_MED";
    case RG_ON: return "RG_ON";
    case SAMP_SLIDE: return "SAMP_SLIDE";
    case TRACE_EQUALIZE: return "TRACE_EQUALIZE";
    case INST_AMP: return "INST_AMP";
    case INST_POW: return "INST_POW";
    case GLOB_DIFF: return "GLOB_DIFF";
    case WIND_DIFF: return "WIND_DIFF";
    default: return "";
  }
}

namespace {

using Info = WaveworkInfo;

bool Debug() { return wavework_frame.debug != 0; }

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
  for (int* pending : {&in.pending_gain_off, &in.pending_gain_on}) {
    if (*pending == k) *pending = -1;
    else if (*pending > k) --*pending;
  }
}

void TraceInt(const char* keyword, int value) {
  if (Debug()) std::printf("%s=%d\n", keyword, value);
}
void TraceReal(const char* keyword, double value) {
  if (Debug()) std::printf("%s=%g\n", keyword, value);
}

// ---------------------------------------------------------------- file lists
void ReadNameList(CmdReader& rd, Info& in, std::string& value, bool input) {
  if (in.num_input_files <= 0) return;
  std::vector<std::string>& list = input ? in.dat_infilename : in.dat_outfilename;
  bool& complete = input ? in.input_list_complete : in.output_list_complete;
  std::vector<std::string> items;
  bool full = ReadCmdList(rd, value, in.num_input_files, items);
  if (Debug())
    for (size_t i = 0; i < items.size(); ++i) std::printf("file_found=%d =%s\n", int(i + 1), items[i].c_str());
  if (!full) {
    list.clear();
    complete = false;
    in.num_input_files = 0;
    if (Debug()) std::printf("\nfile_found < num_input_files");
    FrameLog(wavework_frame, "GetCmdFileArgs(): files found < num_input_files\n");
    return;
  }
  list = std::move(items);
  complete = true;
  if (Debug())
    for (size_t i = 0; i < list.size(); ++i) std::printf("File %3d: %s\n", int(i), list[i].c_str());
}

// ---------------------------------------------------------------- FFT pair
void ReadCutoff(Info& in, const std::string& value, bool high) {
  double v = ParseCmdReal(value);
  double& mine = high ? in.hi_freq_cutoff : in.lo_freq_cutoff;
  bool& mine_seen = high ? in.hi_cutoff_seen : in.lo_cutoff_seen;
  bool other_seen = high ? in.lo_cutoff_seen : in.hi_cutoff_seen;
  if (v >= 0 && !mine_seen) mine = v * 1000000.0;
  mine_seen = true;
  TraceReal(high ? "hi_freq_cutoff" : "lo_freq_cutoff", mine);
  if (mine >= 0 && other_seen) {
    QueueStep(in, FFT_FILTER, 2.0, {in.lo_freq_cutoff, in.hi_freq_cutoff});
    in.lo_cutoff_seen = in.hi_cutoff_seen = false;
  }
}

// ---------------------------------------------------------------- gain lists
void ReadGainCount(Info& in, const std::string& value, bool on) {
  int n = ParseCmdInt(value);
  int& count = on ? in.num_gain_on : in.num_gain_off;
  int& pending = on ? in.pending_gain_on : in.pending_gain_off;
  if (n == 0 || n >= 2) count = n;
  TraceInt(on ? "num_gain_on" : "num_gain_off", count);
  if (count >= 2 && pending < 0) {
    QueueStep(in, on ? RG_ON : RG_OFF, count);
    pending = in.num_proc - 1;
  }
}

void ReadGainList(CmdReader& rd, Info& in, std::string& value, bool on) {
  int& pending = on ? in.pending_gain_on : in.pending_gain_off;
  if (pending < 0) return;
  int& count = on ? in.num_gain_on : in.num_gain_off;
  int k = pending;
  pending = -1;
  std::vector<std::string> items;
  if (count < 2 || !ReadCmdList(rd, value, count, items)) {
    WithdrawStep(in, k);
    count = 0;
    if (Debug()) std::printf(on ? "\noff_found < num_gain_on" : "\noff_found < num_gain_off");
    return;
  }
  std::vector<double> gains;
  gains.reserve(items.size());
  for (const auto& item : items) gains.push_back(ParseCmdReal(item));
  if (Debug())
    for (double g : gains) std::printf("%s=%g\n", on ? "gain_on" : "gain_off", g);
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
    if (n % 2 == 0) ++n;
    setting = n;
    QueueStep(in, code, n);
  }
  TraceInt(name, setting);
}

void ReadMedian(Info& in, const std::string& value, int& setting, int code, const char* name) {
  int n = ParseCmdInt(value);
  if (n >= 0) setting = n;
  if (setting > 0) {
    if (setting % 2 == 0) ++setting;
    QueueStep(in, code, setting);
  }
  TraceInt(name, setting);
}

void ReadSmooth(Info& in, const std::string& value, int& setting, int code, const char* name) {
  int n = ParseCmdInt(value);
  if (n >= 0) setting = n;
  TraceInt(name, setting);
  if (setting > 0) QueueStep(in, code, setting);
}

void ReadFlagStep(Info& in, const std::string& value, int& setting, int code, const char* name) {
  setting = ParseCmdBool(value);
  TraceInt(name, setting);
  if (setting) QueueStep(in, code, 1.0);
}

void ReadInstant(Info& in, const std::string& value, bool power) {
  int& mine = power ? in.inst_pow : in.inst_amp;
  int other = power ? in.inst_amp : in.inst_pow;
  if (other == 1) {
    mine = 0;
  } else {
    mine = ParseCmdBool(value);
    if (mine) QueueStep(in, power ? INST_POW : INST_AMP, 1.0);
  }
  TraceInt(power ? "inst_pow" : "inst_amp", mine);
}

constexpr CmdKeyword<Info> kKeywords[] = {
    {"debug", [](CmdReader&, Info&, std::string& v) {
       FrameSetDebug(wavework_frame, ParseCmdBool(v));
       TraceInt("debug", wavework_frame.debug);
     }},
    {"batch", [](CmdReader&, Info&, std::string& v) {
       FrameSetBatch(wavework_frame, ParseCmdBool(v));
       TraceInt("batch", wavework_frame.batch);
     }},
    {"num_input_files", [](CmdReader&, Info& in, std::string& v) {
       int n = ParseCmdInt(v);
       if (n >= 0) in.num_input_files = n;
       TraceInt("num_input_files", in.num_input_files);
     }},
    {"input_filelist[]", [](CmdReader& rd, Info& in, std::string& v) { ReadNameList(rd, in, v, true); }},
    {"output_filelist[]", [](CmdReader& rd, Info& in, std::string& v) { ReadNameList(rd, in, v, false); }},
    {"channel", [](CmdReader&, Info& in, std::string& v) {
       int n = ParseCmdInt(v);
       if (n >= 1) in.channel = n - 1;
       TraceInt("channel", in.channel);
     }},
    {"vsmooth", [](CmdReader&, Info& in, std::string& v) { ReadSmooth(in, v, in.vsmooth, VSMOOTH, "vsmooth"); }},
    {"hsmooth", [](CmdReader&, Info& in, std::string& v) { ReadSmooth(in, v, in.hsmooth, HSMOOTH, "hsmooth"); }},
    {"high_freq_cutoff", [](CmdReader&, Info& in, std::string& v) { ReadCutoff(in, v, true); }},
    {"low_freq_cutoff", [](CmdReader&, Info& in, std::string& v) { ReadCutoff(in, v, false); }},
    {"preprocFFT", [](CmdReader&, Info& in, std::string& v) {
       in.preprocFFT = ParseCmdBool(v);
       TraceInt("preprocFFT", in.preprocFFT);
     }},
    {"amp_adjust", [](CmdReader&, Info& in, std::string& v) {
       ParseCmdRealOrInvalid(v, in.amp_adjust);
       TraceReal("amp_adjust", in.amp_adjust);
       if (in.amp_adjust != INVALID_VALUE) QueueStep(in, AMP_ADJUST, in.amp_adjust);
     }},
    {"glob_bckgrnd_rem", [](CmdReader&, Info& in, std::string& v) {
       ReadFlagStep(in, v, in.glob_bckgrnd_rem, GLOB_REM, "glob_bckgrnd_rem");
     }},
    {"wind_bckgrnd_rem", [](CmdReader&, Info& in, std::string& v) {
       ReadWindow(in, v, in.wind_bckgrnd_rem, WIND_REM, "wind_bckgrnd_rem");
     }},
    {"amp_scale", [](CmdReader&, Info& in, std::string& v) {
       in.amp_scale = ParseCmdReal(v);
       TraceReal("amp_scale", in.amp_scale);
       if (in.amp_scale != 0.0 && in.amp_scale != 1.0) QueueStep(in, AMP_SCALE, in.amp_scale);
     }},
    {"stack", [](CmdReader&, Info& in, std::string& v) { ReadSmooth(in, v, in.stack, STACK, "stack"); }},
    {"spatial_median", [](CmdReader&, Info& in, std::string& v) {
       ReadMedian(in, v, in.spatial_median, SPAT_MED, "spatial_median");
     }},
    {"temporal_median", [](CmdReader&, Info& in, std::string& v) {
       ReadMedian(in, v, in.temporal_median, TEMP_MED, "temporal_median");
     }},
    {"num_gain_off", [](CmdReader&, Info& in, std::string& v) { ReadGainCount(in, v, false); }},
    {"gain_off[]", [](CmdReader& rd, Info& in, std::string& v) { ReadGainList(rd, in, v, false); }},
    {"num_gain_on", [](CmdReader&, Info& in, std::string& v) { ReadGainCount(in, v, true); }},
    {"gain_on[]", [](CmdReader& rd, Info& in, std::string& v) { ReadGainList(rd, in, v, true); }},
    {"samp_slide", [](CmdReader&, Info& in, std::string& v) {
       in.samp_slide = ParseCmdInt(v);
       TraceInt("samp_slide", in.samp_slide);
       if (in.samp_slide != 0) QueueStep(in, SAMP_SLIDE, in.samp_slide);
     }},
    {"trace_equalize", [](CmdReader&, Info& in, std::string& v) {
       in.trace_equalize = ParseCmdInt(v);
       TraceInt("trace_equalize", in.trace_equalize);
       if (in.trace_equalize != -1) QueueStep(in, TRACE_EQUALIZE, in.trace_equalize);
     }},
    {"inst_amp", [](CmdReader&, Info& in, std::string& v) { ReadInstant(in, v, false); }},
    {"inst_pow", [](CmdReader&, Info& in, std::string& v) { ReadInstant(in, v, true); }},
    {"wind_forgrnd_rem", [](CmdReader&, Info& in, std::string& v) {
       ReadWindow(in, v, in.wind_forgrnd_rem, WIND_DIFF, "wind_forgrnd_rem");
     }},
    {"glob_forgrnd_rem", [](CmdReader&, Info& in, std::string& v) {
       ReadFlagStep(in, v, in.glob_forgrnd_rem, GLOB_DIFF, "glob_forgrnd_rem");
     }},
};

void TraceSetting(int found, const std::string&, const std::string& value) {
  std::printf("found=%d cp=%s\n", found, value.c_str());
}

// A list is whole when it was read in full with the count in force at the end.
bool ListComplete(const Info& in, bool input) {
  const auto& list = input ? in.dat_infilename : in.dat_outfilename;
  bool complete = input ? in.input_list_complete : in.output_list_complete;
  return complete && in.num_input_files > 0 && int(list.size()) == in.num_input_files;
}

// The name and, for a DT1 name, its HD companion: the files a name stands for.
std::vector<std::string> FilesOfName(const std::string& name) {
  std::vector<std::string> files{name};
  std::string hd = CompanionHdName(name);
  if (!hd.empty()) files.push_back(hd);
  return files;
}

bool NamesShareFile(const std::string& a, const std::string& b) {
  for (const auto& fa : FilesOfName(a))
    for (const auto& fb : FilesOfName(b))
      if (SameFileIgnoringCase(fa, fb)) return true;
  return false;
}

}  // namespace

void InitParameters(WaveworkInfo* InfoPtr) {
  *InfoPtr = WaveworkInfo{};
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
  reader.frame = &wavework_frame;
  if (!reader.Open(in.cmd_filename)) return 2;
  RunCmdSettings<Info>(reader, std::span<const CmdKeyword<Info>>(kKeywords), in, TraceSetting);
  reader.Close();
  // A gain count whose list never came leaves a step without values.
  for (int* pending : {&in.pending_gain_off, &in.pending_gain_on}) {
    if (*pending < 0) continue;
    bool on = pending == &in.pending_gain_on;
    WithdrawStep(in, *pending);
    (on ? in.num_gain_on : in.num_gain_off) = 0;
  }
  if (!ListComplete(in, false)) return 3;
  if (!ListComplete(in, true)) return 4;
  if (in.num_proc > MAX_PROC_FUNCS) return 7;
  return 0;
}

int GetParameters(int argc, char** argv, WaveworkInfo* InfoPtr) {
  if (Debug()) std::printf("Start of GetParameters()\n");
  if (argc < 2) {
    PrintUsageMsg();
    return 1;
  }
  InitParameters(InfoPtr);
  InfoPtr->cmd_filename = argv[1];
  int status = GetCmdFileArgs(InfoPtr);
  if (status > 0) return status;
  const auto& ins = InfoPtr->dat_infilename;
  const auto& outs = InfoPtr->dat_outfilename;
  for (const auto& in : ins)
    for (const auto& out : outs)
      if (NamesShareFile(out, in)) return 5;
  for (size_t i = 0; i < outs.size(); ++i)
    for (size_t j = i + 1; j < outs.size(); ++j)
      if (NamesShareFile(outs[i], outs[j])) return 6;
  return 0;
}

void DisplayParameters(WaveworkInfo* InfoPtr) {
  WaveworkInfo& in = *InfoPtr;
  const CmdFrame& f = wavework_frame;
  if (Debug()) std::printf("DisplayParameters()\n");
  FramePrintTitle(f);
  in.cmd_filename = UpperCopy(in.cmd_filename);
  std::printf("cmd_filename = %s\n", in.cmd_filename.c_str());
  std::printf("input data files [%d]:\n", in.num_input_files);
  int lines = 4;
  FramePrintNameColumns(f, in.dat_infilename, lines);
  std::printf("output data files [%d]:\n", in.num_input_files);
  FramePageLine(f, lines);
  FramePrintNameColumns(f, in.dat_outfilename, lines);
  std::printf("For DZT files only: channel = %d \n", in.channel + 1);
  FramePageLine(f, lines);
  FrameColour(f, kColourCyan);
  std::printf("USER INPUT FOR PROCESSING PARAMETERS:\n");
  FrameColour(f, kColourWhite);
  FramePageLine(f, lines);
  if (in.num_proc == 0) {
    std::printf("No data processing was requested.\n");
    FramePageLine(f, lines);
  }
  auto gains = [&](const char* label, int k) {
    std::printf("%s = %d [", label, int(in.proc_param[size_t(k)]));
    for (double g : in.proc_array[size_t(k)]) std::printf(" %g", g);
    std::printf("] db\n");
  };
  for (int k = 0; k < in.num_proc; ++k) {
    double value = in.proc_param[size_t(k)];
    // Steps whose value is a count show it as an int; a multiplier or shift
    // of any size is shown as a real and never needs it.
    int ivalue = SaturateCast<int>(value);
    switch (in.proc_type[size_t(k)]) {
      case FFT_FILTER: {
        const auto& a = in.proc_array[size_t(k)];
        std::printf("Low frequency cutoff = %9.3f MHz\n", a[0] / 1000000.0);
        FramePageLine(f, lines);
        std::printf("High frequency cutoff = %9.3f MHz\n", a[1] / 1000000.0);
        FramePageLine(f, lines);
        std::printf("preprocFFT = %s\n", in.preprocFFT ? "TRUE" : "FALSE");
        break;
      }
      case AMP_ADJUST: std::printf("Trace amplitudes will be adjusted (shifted) by %g\n", value); break;
      case GLOB_REM: std::printf("Global background removal = TRUE\n"); break;
      case WIND_REM: std::printf("Windowed background removal = %d\n", ivalue); break;
      case HSMOOTH: std::printf("Horizontal (spatial) smoothing value = %d\n", ivalue); break;
      case VSMOOTH: std::printf("Vertical (temporal) smoothing value = %d\n", ivalue); break;
      case RG_OFF: gains("Gain-off points", k); break;
      case AMP_SCALE: std::printf("Amplitude scaling multiplier = %g\n", value); break;
      case STACK: std::printf("Trace stacking = %d\n", ivalue); break;
      case TEMP_MED: std::printf("Temperal (vertical) median filter value = %d\n", ivalue); break;
      case SPAT_MED: std::printf("Spatial (horizontal) median filter value = %d\n", ivalue); break;
      case RG_ON: gains("Gain-on points", k); break;
      case SAMP_SLIDE:
        std::printf("Sample slide = %d [positions move %s]\n", ivalue, ivalue < 0 ? "up" : "down");
        break;
      case TRACE_EQUALIZE: std::printf("Traces will be equalized to trace #%d\n", ivalue); break;
      case INST_AMP: std::printf("Trace values will be converted to instantaneous amplitude\n"); break;
      case INST_POW: std::printf("Trace values will be converted to instantaneous power\n"); break;
      case GLOB_DIFF: std::printf("Global foreground removal = TRUE\n"); break;
      case WIND_DIFF: std::printf("Windowed foreground removal = %d\n", ivalue); break;
      default: break;
    }
    FramePageLine(f, lines);
  }
  if (f.debug) std::printf("In TESTing mode.\n");
  else if (f.batch) std::printf("In Batch processing mode.\n");
  std::fflush(stdout);
}

void DeallocInfoStruct(WaveworkInfo* InfoPtr) {
  if (Debug()) std::printf("Start of DeallocInfoStruct(); InfoPtr->num_proc=%d\n", InfoPtr->num_proc);
  for (int k = 0; k < InfoPtr->num_proc && size_t(k) < InfoPtr->proc_array.size(); ++k) {
    InfoPtr->proc_array[size_t(k)].clear();
    InfoPtr->proc_array[size_t(k)].shrink_to_fit();
  }
  if (Debug()) std::printf("End of DeallocInfoStruct()\n");
}

void PrintUsageMsg() {
  FramePrintUsage(wavework_frame,
                  {"  Usage: WAVEWORK cmd_filename", kWaveworkProgram.credit,
                   "  This program processes radar data and saves the result to disk.",
                   "  Required command line arguments:",
                   "     cmd_filename - name of a text keyword file that follows the \"CMD\" format.",
                   "  Look at \"examples/WAVEWORK.CMD\" and README.md for keyword file format, valid",
                   "    keywords, and documentation.",
                   "  Example call: WAVEWORK pfile1.cmd"});
}

void SelectInputFile(WaveworkInfo* InfoPtr, int index) {
  InfoPtr->file_index = index;
  // Derived afresh for every file, so nothing of an earlier file's name is
  // carried over; empty when the name holds no ".DT1".
  InfoPtr->hd_infilename = CompanionHdName(InfoPtr->dat_infilename[size_t(index)]);
  InfoPtr->hd_outfilename = CompanionHdName(InfoPtr->dat_outfilename[size_t(index)]);
}
