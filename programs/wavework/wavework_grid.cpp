// WAVEWORK: the current input file as a grid, and the queue fitted to it.
#include "wavework_grid.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "guarded_alloc.h"
#include "numconv.h"
#include "radarfile.h"
#include "wavework_steps.h"

// Reads the input file picked by file_index into a grid of samples and fits the processing queue
// to that file. GetGprDataAsGrid gets the file's facts from GetGprFileFacts. It then hands them to
// DztFacts, Dt1Facts or SegyFacts by storage format; each fills the shared WaveworkInfo record
// with sample type, counts, time window, ns per sample, first processed sample, header words and
// trace range. After checking those facts it sizes the grid, calls FitQueueToFile and fills the
// grid through FillGrid. Each status it returns indexes this table, and every failure after the
// grid is sized frees it again.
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

// Chosen for a DZT file of ELEM_U32 samples, with kSorrySigned32 for ELEM_S32; either goes to the
// console and to the log, followed by the kConvert32 advice.
constexpr const char* kSorry32 = "Sorry, only 8-bit and 16-bit GSSI data supported at this time.";
constexpr const char* kSorrySigned32 =
    "Sorry, 32-bit GSSI data (signed samples after an extended header) are not supported; only 8-bit and 16-bit "
    "GSSI data are.";
// Appended to "<name> holds 32-bit samples: " to make the advice line.
constexpr const char* kConvert32 = "convert it to 16 bits with FORMSWAP first.";
// Fewer samples leave an operator nothing to work on after a DZT trace's two
// tick-mark samples.
constexpr int kMinSamples = 3;


// Debug dump of the facts just set. With headers_line the DZT header count is printed before the
// pause marker; otherwise the marker follows the second line directly. DebugPause then waits
// before returning.
void PrintFacts(const WaveworkInfo& in, bool headers_line, int num_hdrs) {
  std::printf("total_traces = %u total_samps = %u total_time = %g\n", unsigned(in.total_traces),
              unsigned(in.total_samps), in.total_time);
  std::printf("ns_per_samp=%g  datatype=%d  first_proc_samp=%d  header_samps=%d\n%s", in.ns_per_samp,
              in.datatype, in.first_proc_samp, in.header_samps, headers_line ? "" : "***paused***\n");
  if (headers_line) std::printf("num_hdrs = %d\n***paused***\n", num_hdrs);
  DebugPause();
}

// Each format's facts function calls this only after total_time and total_samps are final, because
// GetGprDataAsGrid refuses any file whose rate is not above zero.
void SetNsPerSamp(WaveworkInfo& in) { in.ns_per_samp = NsPerSample(in.total_time, in.total_samps); }

// Shows and logs a DZT header status; true when it is an error (a warning
// is only shown, and the file is read on).
bool DztHeaderFails(int status) {
  // Statuses of zero or below are neither shown nor errors.
  if (status <= 0) return false;
  FrameReport(ProgramFrame(), "%s\n", MsgText(ReadOneDztHeaderMsg, status));
  // DztHeaderUsable decides which positive statuses are only warnings.
  return !DztHeaderUsable(status);
}

// Status 4 for a failed header, 5 when GetGprFileFacts found the channel selection invalid, else
// 0. Processing starts at sample 2, past the two tick-mark samples, and no header words are kept
// in the grid.
int DztFacts(WaveworkInfo& in, const GprFileFacts& f, int facts_status) {
  if (DztHeaderFails(f.dzt_first_status)) return 4;
  if (facts_status == 4) return 5;
  // A short header is only logged, and only while the log is open; it does not stop the read.
  if (f.header_bytes < int(DZT_HDR_BYTES) && ProgramFrame().log.IsOpen())
    FrameLog(ProgramFrame(), "This DZT header is not consistent with version 5.x SIR-10A software.\n");
  // For any channel after the first, that channel's own header status is checked as well.
  if (in.channel > 0 && DztHeaderFails(f.header_status)) return 4;
  in.datatype = f.data_type;
  in.total_traces = int(f.traces);
  in.total_samps = f.samples;
  in.total_time = f.time_window_ns;
  SetNsPerSamp(in);
  in.first_proc_samp = 2;
  in.header_samps = 0;
  in.first_trace = 0;
  // The whole file is selected, e.g. 500 traces give first_trace 0 and last_trace 499; the other
  // formats do the same.
  in.last_trace = in.total_traces - 1;
  if (DebugMode()) PrintFacts(in, true, f.num_hdrs);
  return 0;
}

// DT1 facts come from the companion HD file. Status 6 when no HD name was derived or when reading
// it failed; then the HD reader's message is logged and any unopened file is reported.
int Dt1Facts(WaveworkInfo& in, const GprFileFacts& f, int facts_status) {
  if (in.hd_infilename.empty()) {
    FrameLog(ProgramFrame(), "GetGprDataAsGrid(): no HD file name can be derived from %s.\n",
             in.dat_infilename[size_t(in.file_index)].c_str());
    return 6;
  }
  if (facts_status != 0) {
    const char* msg = MsgText(GetSsHdFileMsg, f.header_status);
    if (DebugMode()) std::printf("%s\n", msg);
    FrameLog(ProgramFrame(), "%s\n", msg);
    if (!f.unopened.empty()) FrameReport(ProgramFrame(), "%s\n", UnopenedFileLine(f.unopened).c_str());
    return 6;
  }
  // In debug mode the HD contents are printed before a key is awaited.
  if (DebugMode()) {
    PrintSsHdInfo("stdout", f.hd_filename.c_str(), &f.hd, SsHdPrintStyle::kLabelled);
    WaitKeyIsEsc();
  }
  in.datatype = f.data_type;
  in.total_traces = int(f.traces);
  in.total_samps = f.samples;
  in.total_time = f.time_window_ns;
  SetNsPerSamp(in);
  in.first_proc_samp = 0;
  // Trace-header words sit at the top of each grid column, so processing starts at row 0 of the
  // header count taken from the facts.
  in.header_samps = TraceHeaderSamples(f);
  in.first_trace = 0;
  in.last_trace = in.total_traces - 1;
  if (DebugMode()) PrintFacts(in, false, 0);
  return 0;
}

// Takes the time window of the text cards (whole ns).  The layout is the
// binary header's and the file's, so a card that disagrees with it is
// logged and the layout kept.
void TakeSegyCards(WaveworkInfo& in, const GprFileFacts& f) {
  if (DebugMode()) {
    for (const SegyCardSetting& c : SegyCardSettings(*f.reel)) {
      std::printf("string[%d]=%s\n", c.index, c.card.c_str());
      DebugPause();
      if (c.card.find('=') != std::string::npos) std::printf("cmdstr = %s\ncp=%s\n", c.key.c_str(), c.value.c_str());
    }
  }
  // The file's trace count, not the card's, sets how many traces are read.
  if (f.card_traces > 0 && f.card_traces != in.total_traces)
    FrameLog(ProgramFrame(), "GetGprDataAsGrid(): SEG-Y text card gives %ld traces, the file holds %d; %d are read.\n",
             long(f.card_traces), in.total_traces, in.total_traces);
  if (f.card_samples > 0 && f.card_samples != in.total_samps)
    FrameLog(ProgramFrame(),
             "GetGprDataAsGrid(): SEG-Y text card gives %ld samples per trace, the binary header %d; "
             "the binary header is used.\n",
             long(f.card_samples), in.total_samps);
  // Truncated toward zero, e.g. 50.7 ns becomes 50. A window of 0 or below, or one past the int
  // range, leaves the binary header's value.
  const double window = std::trunc(f.card_window_ns);
  if (window > 0.0 && window <= 0x7FFFFFFF) in.total_time = window;
}

// Status 7 when the facts failed, with the reel-header message logged. The trace count is capped
// at the int maximum so the int fields hold it.
int SegyFacts(WaveworkInfo& in, const char* name, const GprFileFacts& f, int facts_status) {
  if (facts_status != 0) {
    FrameLog(ProgramFrame(), "%s\n", MsgText(ReadSegyReelHdrMsg, f.header_status));
    return 7;
  }
  if (DebugMode()) PrintSegyReelHdr(f.byte_order, f.traces, "stdout", name, f.reel.get());
  in.datatype = f.data_type;
  in.total_traces = int(std::min<int64_t>(f.traces, 0x7FFFFFFF));
  in.total_samps = f.samples;
  in.total_time = f.time_window_ns;
  // Cards are taken before SetNsPerSamp, so ns_per_samp follows a card's window.
  TakeSegyCards(in, f);
  SetNsPerSamp(in);
  in.first_proc_samp = 0;
  in.header_samps = TraceHeaderSamples(f);
  in.first_trace = 0;
  in.last_trace = in.total_traces - 1;
  if (DebugMode()) PrintFacts(in, false, 0);
  return 0;
}

// True when the file holds the header and every trace the facts promise.
bool RawFileHoldsTraces(const WaveworkInfo& in, const char* name) {
  const int64_t size = FileSize(name);
  // Whole records are counted after the file header. E.g. a 3600-byte file header, 240-byte trace
  // headers and 500 two-byte samples give 1240-byte records, so 3600 + 124000 bytes hold exactly
  // 100 traces. num_cols must already be set.
  const int64_t record = int64_t(in.trace_header_bytes) + int64_t(in.total_samps) * DataElementBytes(in.datatype);
  // A file shorter than its own header, or a record of no bytes, holds no trace.
  if (size < in.file_header_bytes || record <= 0) return false;
  return (size - in.file_header_bytes) / record >= int64_t(in.num_cols);
}

void ReportReader(const char* msg, int status) {
  // The reader's message is printed in debug mode even on success, but logged only for a failure.
  if (DebugMode()) std::printf("\n%s\n", msg);
  if (status > 0) FrameLog(ProgramFrame(), "%s\n", msg);
}

// Fills the allocated grid with the traces of the current file, in host
// byte order.  0 or a reader failure (positive).
int FillGrid(WaveworkInfo& in, const char* name, const GprFileFacts& f) {
  if (DebugMode()) std::printf("At start of get data section\n");
  GprTraceReader reader;
  // Only an opened reader is positioned and read: num_cols traces from first_trace, into grid
  // columns from 0.
  int status = reader.Open(name, f);
  if (status == 0) {
    reader.Seek(in.first_trace);
    status = reader.ReadGrid(in.GridView(), 0, in.num_cols);
  }
  // The marker words stay as the file holds them; stacking reads them and
  // the output is written in the file's convention.
  in.marks = status == 0 ? ReadGprMarkConvention(name, f) : DztMarkConvention{};
  // On failure in.marks has already been reset to a default DztMarkConvention, so no earlier
  // file's convention survives.
  ReportReader(MsgText(GprTraceReaderMsg, status), status);
  return status;
}

void FreeGrid(WaveworkInfo& in) {
  // shrink_to_fit hands the capacity back, so a freed grid holds no memory between files. Clearing
  // grid_allocated lets the next read allocate again.
  in.grid.clear();
  in.grid.shrink_to_fit();
  in.grid_allocated = 0;
}

}  // namespace

int64_t TracesAfterStack(int64_t traces, int64_t stack) {
  // Rounds up, so a short last group still counts: 10 traces stacked by 3 give 4. A stack of 0 or
  // 1 leaves the count.
  return stack > 1 ? (traces + stack - 1) / stack : traces;
}

void FitQueueToFile(WaveworkInfo* InfoPtr) {
  WaveworkInfo& in = *InfoPtr;
  // A fresh per-file copy, so a fit never alters proc_type, proc_param or proc_array, and each
  // file starts from the parsed values. A negative num_proc gives an empty queue.
  in.file_proc.assign(size_t(std::max(in.num_proc, 0)), ProcStep{});
  int64_t traces = in.num_cols;  // the grid's width when each step runs
  for (size_t k = 0; k < in.file_proc.size(); ++k) {
    ProcStep& s = in.file_proc[k];
    // Where the parallel vectors are shorter than num_proc, the step's type and parameter stay 0
    // and its array stays empty.
    s.type = k < in.proc_type.size() ? in.proc_type[k] : 0;
    s.param = k < in.proc_param.size() ? in.proc_param[k] : 0.0;
    if (k < in.proc_array.size()) s.array = in.proc_array[k];
    const ProcStepRecord* step = FindProcStep(s.type);
    // Steps with no record or no fit function run as queued.
    if (step != nullptr && step->fit != nullptr) step->fit(s, traces, in.total_samps, in.ns_per_samp);
    // The width changes only after the stack step itself was fitted, e.g. 100 traces and stack 3
    // leave 34 traces for the later steps.
    if (s.type == STACK && s.param > 1) traces = TracesAfterStack(traces, int64_t(s.param));
  }
}

int GetGprDataAsGrid(int command, WaveworkInfo* InfoPtr) {
  WaveworkInfo& in = *InfoPtr;
  if (DebugMode()) std::printf("Start of GetGprDataAsGrid()\n");

  // Freeing with no grid is status 1; reading again without freeing is status 2.
  if (command == 1) {
    if (!in.grid_allocated) return 1;
    FreeGrid(in);
    return 0;
  }
  if (in.grid_allocated) return 2;
  // An index outside the input list is treated like no recognizable file (8).
  if (in.file_index < 0 || size_t(in.file_index) >= in.dat_infilename.size()) return 8;
  const std::string& file = in.dat_infilename[size_t(in.file_index)];
  const char* name = file.c_str();

  GprFileFacts facts;
  // No HD name is passed when none was derived.
  const char* hd_name = in.hd_infilename.empty() ? nullptr : in.hd_infilename.c_str();
  const int facts_status = GetGprFileFacts(name, in.channel, hd_name, &facts);
  // A file named as DT1 data that its HD does not describe: what disagrees.
  if (facts_status == 2 || facts.storage_format == USER_DEFINED) {
    if (facts_status == 2) FrameReport(ProgramFrame(), "%s\n", MsgText(GetGprFileTypeMsg, facts.type_status));
    if (!facts.unopened.empty()) FrameReport(ProgramFrame(), "%s\n", UnopenedFileLine(facts.unopened).c_str());
    if (!facts.disagreement.empty()) FrameReport(ProgramFrame(), "%s\n", facts.disagreement.c_str());
    // A file-type problem gives 3; USER_DEFINED storage gives 8.
    return facts_status == 2 ? 3 : 8;
  }
  if (facts_status == 7) {  // the header claims more than the file holds: no data to get
    FrameReport(ProgramFrame(), "%s\n%s\n", MsgText(GetGprFileFactsMsg, facts_status), facts.disagreement.c_str());
    return 15;
  }
  for (const std::string& warning : HeaderNumberWarnings(facts)) FrameReport(ProgramFrame(), "%s\n", warning.c_str());
  // From here on MOD_DZT is read as DZT, so the switch and the 32-bit check see only DZT, DT1 or
  // SEGY.
  in.storage_format = facts.storage_format == MOD_DZT ? DZT : facts.storage_format;
  in.file_header_bytes = facts.header_bytes;
  in.trace_header_bytes = facts.trace_header_bytes;

  int status = 0;
  switch (in.storage_format) {
    case DZT: status = DztFacts(in, facts, facts_status); break;
    case DT1: status = Dt1Facts(in, facts, facts_status); break;
    case SEGY: status = SegyFacts(in, name, facts, facts_status); break;
    // Any other format returns 8 before the grid is touched.
    default: return 8;
  }
  if (status != 0) return status;

  const int elem = DataElementBytes(in.datatype);
  if (elem == 0) return 9;
  if (in.total_traces < 1) return 10;
  if (in.total_samps < kMinSamples) return 11;
  // Written as !(x > 0.0) so that a NaN rate is refused too. The fault text is shown only when the
  // window itself cannot place the samples.
  if (!(in.ns_per_samp > 0.0)) {
    if (!TimeWindowPlacesSamples(in.total_time))
      FrameReport(ProgramFrame(), "%s\n", TimeWindowFaultText(name, in.total_time, facts.time_window_word).c_str());
    return 12;
  }
  // The saved headers carry the window as a whole number of ns in an int.
  if (!CheckedIntCast<int>(in.total_time)) {
    FrameLog(ProgramFrame(), "GetGprDataAsGrid(): the time window of %g ns is too large.\n", in.total_time);
    return 12;
  }
  // Header bytes that are not a whole number of samples are refused, e.g. 6 bytes with 4-byte
  // samples.
  if (in.trace_header_bytes > 0 && in.trace_header_bytes % elem != 0) return 13;

  // Header words and samples together must still count as an int.
  if (int64_t(in.header_samps) + in.total_samps > INT_MAX) {
    FrameLog(ProgramFrame(), "GetGprDataAsGrid(): %s claims %d samples per trace, too many to read.\n", name,
             in.total_samps);
    return 15;
  }
  // Each grid column is one trace, its header words and then its samples: 64 header words and 512
  // samples make 576 rows.
  in.num_rows = in.header_samps + in.total_samps;
  in.num_cols = in.last_trace - in.first_trace + 1;
  // Fitted only once num_cols and total_samps are final.
  FitQueueToFile(&in);

  if (in.storage_format == DZT && (in.datatype == ELEM_U32 || in.datatype == ELEM_S32)) {
    // Refused on the console as well as in the log, with the way on.
    const char* sorry = in.datatype == ELEM_S32 ? kSorrySigned32 : kSorry32;
    const std::string advice = std::string(name) + " holds 32-bit samples: " + kConvert32;
    std::printf("\n%s\n%s\n", sorry, advice.c_str());
    FrameLog(ProgramFrame(), "%s\n%s\n", sorry, advice.c_str());
    return 15;
  }
  // DZT files skip this length check.
  if (in.storage_format != DZT && !RawFileHoldsTraces(in, name)) {
    FrameLog(ProgramFrame(), "GetGprDataAsGrid(): %s is shorter than its %d traces of %d samples.\n", name,
             in.num_cols, in.total_samps);
    if (!facts.disagreement.empty()) FrameReport(ProgramFrame(), "%s\n", facts.disagreement.c_str());
    return 15;
  }
  // AllocationBytes fails when columns × rows × element size overflows, so no wrapped size reaches
  // GuardedResize. Either failure is status 14, kGridNoMemory, for which main prints memory
  // advice.
  uint64_t bytes = 0;
  if (!AllocationBytes(uint64_t(in.num_cols) * uint64_t(in.num_rows), uint64_t(elem), bytes) ||
      !GuardedResize(in.grid, bytes)) {
    FreeGrid(in);
    return 14;
  }
  // A failed fill frees the grid, so no grid is held after a failure.
  if (FillGrid(in, name, facts) != 0) {
    FreeGrid(in);
    return 15;
  }
  // Set last, so grid_allocated marks only a fully read grid.
  in.grid_allocated = 1;
  return 0;
}
