// WAVEWORK: the current input file as a grid, and the queue fitted to it.
#include "wavework_grid.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "guarded_alloc.h"
#include "numconv.h"
#include "radarfile.h"
#include "wavework_steps.h"

const char* const GetGprDataAsGridMsg[16] = {
    "GetGprDataAsGrid(): No errors.",
    "GetGprDataAsGrid() ERROR: Attemp made to de-allocate storage before allocating.",
    "GetGprDataAsGrid() ERROR: Attemp made to re-allocate storage.  De-allocate first.",
    "GetGprFileType() ERROR: Problem getting information about input data file.",
    "ReadOneDztHeader() ERROR: Problem getting information about input data file.",
    "ReadOneDztHeader() ERROR: Invalid channel selection for GSSI DZT file.",
    "GetSsHdFile() ERROR: Problem getting info from S&S HD file.",
    "ReadSegyReelHdr() ERROR: Problem getting info from SGY file.",
    "GetGprDataAsGrid() ERROR: No recognizable data/info input files specified.",
    "GetGprDataAsGrid() ERROR: Invalid input data element type .",
    "GetGprDataAsGrid() ERROR: Less than one trace in file.",
    "GetGprDataAsGrid() ERROR: Less than two samples per trace.",
    "GetGprDataAsGrid() ERROR: nanoseconds per sample is <= 0.0.",
    "GetGprDataAsGrid() ERROR: trace_header_size must be a multiple of sample size.",
    "GetGprDataAsGrid() ERROR: Not able to allocate storage for grid.",
    "GetGprDataAsGrid() ERROR: Problem getting data from input file.",
};

namespace {

constexpr const char* kSorry32 = "Sorry, only 8-bit and 16-bit GSSI data supported at this time.";
// Fewer samples leave an operator nothing to work on after a DZT trace's two
// tick-mark samples.
constexpr int kMinSamples = 3;


bool ContainsWarning(const char* text) { return UpperCopy(text).find("WARNING") != std::string::npos; }

void PrintFacts(const WaveworkInfo& in, bool headers_line, int num_hdrs) {
  std::printf("total_traces = %u total_samps = %u total_time = %g\n", unsigned(in.total_traces),
              unsigned(in.total_samps), in.total_time);
  std::printf("ns_per_samp=%g  datatype=%d  first_proc_samp=%d  header_samps=%d\n%s", in.ns_per_samp,
              in.datatype, in.first_proc_samp, in.header_samps, headers_line ? "" : "***paused***\n");
  if (headers_line) std::printf("num_hdrs = %d\n***paused***\n", num_hdrs);
  DebugPause();
}

void SetNsPerSamp(WaveworkInfo& in) {
  in.ns_per_samp = in.total_samps > 1 && in.total_time > 0.0 ? in.total_time / (in.total_samps - 1) : 0.0;
}

// Reads one DZT header the way the facts need it: a failure that is only a
// warning is shown and logged, and the file is read on.
int ReadDztHeaderOrWarn(const char* name, int channel, int* num_hdrs, int* num_traces, int* header_bytes,
                        DztHdr* hdr) {
  int status = ReadOneDztHeader(name, num_hdrs, num_traces, channel, header_bytes, hdr);
  if (status > 0) {
    const char* msg = MsgText(ReadOneDztHeaderMsg, status);
    FrameReport(ProgramFrame(), "%s\n", msg);
    if (!ContainsWarning(msg)) return 4;
  }
  return 0;
}

int DztFacts(WaveworkInfo& in, const char* name) {
  int num_hdrs = 0, num_traces = 0, header_bytes = 0;
  DztHdr hdr;
  if (int s = ReadDztHeaderOrWarn(name, 0, &num_hdrs, &num_traces, &header_bytes, &hdr)) return s;
  if (in.channel < 0 || in.channel >= num_hdrs) return 5;
  if (header_bytes < int(DZT_HDR_BYTES) && ProgramFrame().log.IsOpen())
    FrameLog(ProgramFrame(), "This DZT header is not consistent with version 5.x SIR-10A software.\n");
  if (in.channel > 0) {
    if (int s = ReadDztHeaderOrWarn(name, in.channel, &num_hdrs, &num_traces, &header_bytes, &hdr)) return s;
  }
  const int bits = hdr.rh_bits();
  in.datatype = bits == 8 ? ELEM_U8 : bits == 16 ? ELEM_U16 : bits == 32 ? ELEM_U32 : ELEM_UNKNOWN;
  in.total_traces = num_traces;
  in.total_samps = hdr.rh_nsamp();
  in.total_time = hdr.rh_range();
  SetNsPerSamp(in);
  in.first_proc_samp = 2;
  in.header_samps = 0;
  in.first_trace = 0;
  in.last_trace = num_traces - 1;
  if (DebugMode()) PrintFacts(in, true, num_hdrs);
  return 0;
}

int Dt1Facts(WaveworkInfo& in) {
  if (in.hd_infilename.empty()) {
    FrameLog(ProgramFrame(), "GetGprDataAsGrid(): no HD file name can be derived from %s.\n",
             in.dat_infilename[size_t(in.file_index)].c_str());
    return 6;
  }
  SsHdInfo hd;
  InitSsHdInfo(&hd);
  int status = GetSsHdFile(DebugMode() ? 1 : 0, &hd, in.hd_infilename.c_str());
  if (status > 0) {
    const char* msg = MsgText(GetSsHdFileMsg, status);
    if (DebugMode()) std::printf("%s\n", msg);
    FrameLog(ProgramFrame(), "%s\n", msg);
    return 6;
  }
  if (DebugMode()) {
    PrintSsHdInfo("stdout", in.hd_infilename.c_str(), &hd, SsHdPrintStyle::kLabelled);
    WaitKeyIsEsc();
  }
  in.datatype = ELEM_S16;
  in.total_traces = hd.num_traces;
  in.total_samps = hd.num_samples;
  in.total_time = hd.total_time_ns;
  SetNsPerSamp(in);
  in.first_proc_samp = 0;
  in.header_samps = in.trace_header_bytes / 2;
  in.first_trace = 0;
  in.last_trace = hd.num_traces - 1;
  if (DebugMode()) PrintFacts(in, false, 0);
  return 0;
}

// The card keys of a SEG-Y text header, in the order they are tried.
constexpr const char* kSegyCardKeys[] = {
    "NUMBER OF TRACES",   "NUMBER OF PTS/TRC",  "TIMEZERO AT POINT",  "TOTAL TIME WINDOW",
    "STARTING POSITION",  "FINAL POSITION",     "STEP SIZE USED",     "POSITION UNITS",
    "NOMINAL FREQUENCY",  "ANTENNA SEPARATION", "PULSER VOLTAGE (V)", "NUMBER OF STACKS",
    "SURVEY MODE",        "TRACES PER SECOND",  "METERS PER MARK",    "NUMBER OF GAIN PTS",
    "GAIN POINTS"};
constexpr int kCardTraces = 0, kCardSamples = 1, kCardTimeWindow = 3;

// Takes the trace count, sample count and time window of the text cards.
// The trace and sample counts decide where every trace lies, so a card that
// disagrees with the file's own layout is logged and the layout kept.
void ScanSegyCards(WaveworkInfo& in, const SegyReelHdr& reel) {
  for (int k = 1; k <= kSegyCardCount; ++k) {
    std::string card(reel.Card(k), kSegyCardWidth - 1);
    card = card.substr(0, card.find('\0'));
    if (DebugMode()) {
      std::printf("string[%d]=%s\n", k - 1, card.c_str());
      DebugPause();
    }
    size_t eq = card.find('=');
    if (eq == std::string::npos) continue;
    std::string key = card.substr(0, eq), value = card.substr(eq + 1);
    key = UpperCopy(TrimStr(key));
    TrimStr(value);
    if (DebugMode()) std::printf("cmdstr = %s\ncp=%s\n", key.c_str(), value.c_str());
    int which = -1;
    for (int i = 0; i < int(std::size(kSegyCardKeys)); ++i)
      if (key.find(kSegyCardKeys[i]) != std::string::npos) {
        which = i;
        break;
      }
    const long v = std::strtol(value.c_str(), nullptr, 10);
    if (v <= 0 || v > 0x7FFFFFFF) continue;
    if (which == kCardTraces && v != in.total_traces) {
      FrameLog(ProgramFrame(),
               "GetGprDataAsGrid(): SEG-Y text card gives %ld traces, the file holds %d; %d are read.\n", v,
               in.total_traces, in.total_traces);
    } else if (which == kCardSamples && v != in.total_samps) {
      FrameLog(ProgramFrame(),
               "GetGprDataAsGrid(): SEG-Y text card gives %ld samples per trace, the binary header %d; "
               "the binary header is used.\n",
               v, in.total_samps);
    } else if (which == kCardTimeWindow) {
      in.total_time = double(v);
    }
  }
}

int SegyFacts(WaveworkInfo& in, const char* name, int* byte_order) {
  SegyReelHdr reel;
  int64_t traces = -1;
  int status = ReadSegyReelHdr(name, byte_order, &traces, &reel);
  if (status > 0) {
    FrameLog(ProgramFrame(), "%s\n", MsgText(ReadSegyReelHdrMsg, status));
    return 7;
  }
  if (DebugMode()) PrintSegyReelHdr(*byte_order, traces, "stdout", name, &reel);
  const int format = reel.FormatCode();
  // Codes 1 and 5 are both IEEE floats (1 by the suite's own convention).
  static constexpr int kTypeByFormat[] = {ELEM_UNKNOWN, ELEM_F32, ELEM_S32, ELEM_S16, ELEM_S32, ELEM_F32};
  in.datatype = format >= 1 && format <= kSgyFormatIeeeFloat ? kTypeByFormat[format] : ELEM_UNKNOWN;
  in.total_traces = int(std::min<int64_t>(traces, 0x7FFFFFFF));
  in.total_samps = reel.SamplesPerTrace();
  // The sample interval of radar SEG-Y files is in picoseconds.
  in.total_time = double(in.total_samps - 1) * reel.I16(kSgySampleInterval) / 1000.0;
  ScanSegyCards(in, reel);
  SetNsPerSamp(in);
  in.first_proc_samp = 0;
  in.header_samps = in.trace_header_bytes / SegyBytesPerSample(format);
  in.first_trace = 0;
  in.last_trace = in.total_traces - 1;
  if (DebugMode()) PrintFacts(in, false, 0);
  return 0;
}

// True when the file holds the header and every trace the facts promise.
bool RawFileHoldsTraces(const WaveworkInfo& in, const char* name) {
  const int64_t size = FileSize(name);
  const int64_t record = int64_t(in.trace_header_bytes) + int64_t(in.total_samps) * DataElementBytes(in.datatype);
  if (size < in.file_header_bytes || record <= 0) return false;
  return (size - in.file_header_bytes) / record >= int64_t(in.num_cols);
}

void ReportReader(const char* msg, int status) {
  if (DebugMode()) std::printf("\n%s\n", msg);
  if (status > 0) FrameLog(ProgramFrame(), "%s\n", msg);
}

// Fills the allocated grid.  0 or a reader failure (positive).
int FillGrid(WaveworkInfo& in, const char* name, int byte_order) {
  if (DebugMode()) std::printf("At start of get data section\n");
  if (in.storage_format == DZT) {
    // The channel is read straight into the grid's block.
    const GprGridView view = in.GridView();
    const bool eight = in.datatype == ELEM_U8;
    int status = eight ? GetDztChSubGrid8(name, in.channel, in.first_trace, in.num_cols, in.num_rows, view)
                       : GetDztChSubGrid16(name, in.channel, in.first_trace, in.num_cols, in.num_rows, view);
    ReportReader(MsgText(eight ? GetDztChSubGrid8Msg : GetDztChSubGrid16Msg, status), status);
    return status;
  }
  const GprGridView view = in.GridView();
  int status = GetGprSubGrid(name, in.datatype, in.file_header_bytes, in.trace_header_bytes, in.first_trace,
                             in.total_samps, in.num_cols, in.num_rows, view);
  ReportReader(MsgText(GetGprSubGridMsg, status), status);
  if (status != 0) return status;
  if (in.storage_format == SEGY && byte_order == 1) {
    // Headers by their field widths, samples by their size.
    const int elem = view.elem_bytes;
    for (int64_t c = 0; c < view.num_cols; ++c) {
      uint8_t* trace = view.Col(c);
      SwapSegyTraceHdrBytes(trace);
      SwapBytesInPlace(trace + in.trace_header_bytes, uint64_t(in.total_samps), elem);
    }
  }
  return 0;
}

void FreeGrid(WaveworkInfo& in) {
  in.grid.clear();
  in.grid.shrink_to_fit();
  in.grid_allocated = 0;
}

}  // namespace

int64_t TracesAfterStack(int64_t traces, int64_t stack) {
  return stack > 1 ? (traces + stack - 1) / stack : traces;
}

void FitQueueToFile(WaveworkInfo* InfoPtr) {
  WaveworkInfo& in = *InfoPtr;
  in.file_proc.assign(size_t(std::max(in.num_proc, 0)), ProcStep{});
  int64_t traces = in.num_cols;  // the grid's width when each step runs
  for (size_t k = 0; k < in.file_proc.size(); ++k) {
    ProcStep& s = in.file_proc[k];
    s.type = k < in.proc_type.size() ? in.proc_type[k] : 0;
    s.param = k < in.proc_param.size() ? in.proc_param[k] : 0.0;
    if (k < in.proc_array.size()) s.array = in.proc_array[k];
    const ProcStepRecord* step = FindProcStep(s.type);
    if (step != nullptr && step->fit != nullptr) step->fit(s, traces, in.total_samps, in.ns_per_samp);
    if (s.type == STACK && s.param > 1) traces = TracesAfterStack(traces, int64_t(s.param));
  }
}

int GetGprDataAsGrid(int command, WaveworkInfo* InfoPtr) {
  WaveworkInfo& in = *InfoPtr;
  if (DebugMode()) std::printf("Start of GetGprDataAsGrid()\n");

  if (command == 1) {
    if (!in.grid_allocated) return 1;
    FreeGrid(in);
    return 0;
  }
  if (in.grid_allocated) return 2;
  if (in.file_index < 0 || size_t(in.file_index) >= in.dat_infilename.size()) return 8;
  const std::string& file = in.dat_infilename[size_t(in.file_index)];
  const char* name = file.c_str();

  int header_bytes = 0, num_hdrs = 0, trace_header_bytes = 0, samples = 0, channels = 0, traces = 0;
  int data_type = 0, time_window = 0, format = 0;
  int status = GetGprFileType(&header_bytes, &num_hdrs, &trace_header_bytes, &samples, &channels, &traces,
                              &data_type, &time_window, &format, name);
  if (status > 0) {
    FrameReport(ProgramFrame(), "%s\n", MsgText(GetGprFileTypeMsg, status));
    return 3;
  }
  in.storage_format = format == MOD_DZT ? DZT : format;
  in.file_header_bytes = header_bytes;
  in.trace_header_bytes = trace_header_bytes;

  int byte_order = 0;
  switch (in.storage_format) {
    case DZT: status = DztFacts(in, name); break;
    case DT1: status = Dt1Facts(in); break;
    case SEGY: status = SegyFacts(in, name, &byte_order); break;
    default: return 8;
  }
  if (status != 0) return status;

  const int elem = DataElementBytes(in.datatype);
  if (elem == 0) return 9;
  if (in.total_traces < 1) return 10;
  if (in.total_samps < kMinSamples) return 11;
  if (!(in.ns_per_samp > 0.0)) return 12;
  // The saved headers carry the window as a whole number of ns in an int.
  if (!CheckedIntCast<int>(in.total_time)) {
    FrameLog(ProgramFrame(), "GetGprDataAsGrid(): the time window of %g ns is too large.\n", in.total_time);
    return 12;
  }
  if (in.trace_header_bytes > 0 && in.trace_header_bytes % elem != 0) return 13;

  // Header words and samples together must still count as an int.
  if (int64_t(in.header_samps) + in.total_samps > INT_MAX) {
    FrameLog(ProgramFrame(), "GetGprDataAsGrid(): %s claims %d samples per trace, too many to read.\n", name,
             in.total_samps);
    return 15;
  }
  in.num_rows = in.header_samps + in.total_samps;
  in.num_cols = in.last_trace - in.first_trace + 1;
  FitQueueToFile(&in);

  if (in.storage_format == DZT && in.datatype == ELEM_U32) {
    if (DebugMode()) std::printf("\n%s\n", kSorry32);
    FrameLog(ProgramFrame(), "%s\n", kSorry32);
    return 15;
  }
  if (in.storage_format != DZT && !RawFileHoldsTraces(in, name)) {
    FrameLog(ProgramFrame(), "GetGprDataAsGrid(): %s is shorter than its %d traces of %d samples.\n", name,
             in.num_cols, in.total_samps);
    return 15;
  }
  uint64_t bytes = 0;
  if (!AllocationBytes(uint64_t(in.num_cols) * uint64_t(in.num_rows), uint64_t(elem), bytes) ||
      !GuardedResize(in.grid, bytes)) {
    FreeGrid(in);
    return 14;
  }
  if (FillGrid(in, name, byte_order) != 0) {
    FreeGrid(in);
    return 15;
  }
  in.grid_allocated = 1;
  return 0;
}
