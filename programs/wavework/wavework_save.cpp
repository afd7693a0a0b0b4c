// WAVEWORK's output: the history text and the DZT, DT1+HD and SEG-Y writers.
#include "wavework_save.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "radarfile.h"
#include "wavework_steps.h"
#include "zr_util1.h"

const char* const SaveGprDataMsg[3] = {
    "SaveGprData(): No errors.",
    "SaveGprData() ERROR: Invalid/unknown file storage format.",
    "SaveGprData() ERROR: Data/information was not saved to disk.",
};

const char* const SaveDztDataMsg[4] = {
    "SaveDztData(): No errors.",
    "SaveDztData() ERROR: Invalid datatype for output DZT file.",
    "SaveDztData() ERROR: Problem getting input file header.",
    "SaveDztData() ERROR: Problem saving data.",
};

const char* const SaveDt1DataMsg[6] = {
    "SaveDt1Data(): No errors.",
    "SaveDt1Data() ERROR: Invalid datatype for output DT1 file.",
    "SaveDt1Data() ERROR: Problem getting input file header.",
    "SaveDt1Data() ERROR: Problem saving HD file.",
    "SaveDt1Data() ERROR: Unable to open output DT1 file.",
    "SaveDt1Data() ERROR: Problem saving DT1 file.",
};

const char* const SaveSgyDataMsg[6] = {
    "SaveSgyData(): No errors.",
    "SaveSgyData() ERROR: Invalid datatype for output SGY file.",
    "SaveSgyData() ERROR: Problem getting input file header.",
    "SaveSgyData() ERROR: Unable to open output SGY file.",
    "SaveSgyData() ERROR: Problem saving SGY file header.",
    "SaveSgyData() ERROR: Problem saving SGY file data.",
};

namespace {

using Info = WaveworkInfo;

constexpr const char* kHistVersion = "1.05.02.01";
// Step lines are added only while the text stays within this many
// characters, so the closing newline keeps it within kHistTextMax.
constexpr size_t kHistStepLimit = kHistTextMax - 1;
// Size of the stream buffer of the binary writers.
constexpr size_t kWriterBufferBytes = 64512;


void DebugLine(const char* text) {
  if (DebugMode()) std::printf("%s\n", text);
}

// The history line of one queued step, "" for a code that is not a step.
std::string StepLine(int code, double value, const std::vector<double>& array) {
  const ProcStepRecord* step = FindProcStep(code);
  return step != nullptr && step->history != nullptr ? step->history(value, array) : "";
}

const std::string& OutputName(const Info& in) { return in.dat_outfilename[size_t(in.file_index)]; }
const std::string& InputName(const Info& in) { return in.dat_infilename[size_t(in.file_index)]; }

// The output named and with the history of the file being saved, over the
// grid's traces and samples from an input of geometry `input` (none for a
// DZT).  Stacked traces come as many times less often, so a stacked output
// states the spacing and rates of its traces (SetTraceGroups).
GprWriteLike WriteLikeOf(const Info& in, const GprOutputGeometry& input = {}) {
  GprWriteLike w;
  w.out_name = OutputName(in);
  w.history = in.hist_text;
  w.geometry = input;
  if (in.traces_stacked > 1) SetTraceGroups(input, {in.first_trace, in.last_trace, in.traces_stacked}, &w);
  w.geometry.traces = in.num_cols;
  w.geometry.samples = in.total_samps;
  return w;
}

// Bytes of the grid's num_cols traces of num_rows elements.
size_t GridBytes(Info& in) {
  GprGridView g = in.GridView();
  size_t bytes = size_t(g.num_cols) * size_t(g.num_rows) * size_t(g.elem_bytes);
  GPR_ASSERT(bytes <= in.grid.size(), "wavework_save");
  return bytes;
}

}  // namespace

// ---------------------------------------------------------------- history
void BuildHistText(WaveworkInfo* InfoPtr, const LocalTime& now) {
  GPR_ASSERT(InfoPtr != nullptr, "wavework_save");
  Info& in = *InfoPtr;
  std::string& h = in.hist_text;
  h = FormatText("\nWAVEWORK v.%s (HALVERN-ZR) %d/%d/%02d [%02d:%02d]\n", kHistVersion, now.month, now.day,
             now.year - 2000, now.hour, now.minute);
  // The steps as they ran on this file (fitted by the reading step); the
  // queue as given when the file was not fitted.
  std::vector<ProcStep> queued;
  const std::vector<ProcStep>* steps = &in.file_proc;
  if (in.file_proc.empty()) {
    for (int k = 0; k < in.num_proc && k < int(in.proc_type.size()); ++k)
      queued.push_back({in.proc_type[size_t(k)], k < int(in.proc_param.size()) ? in.proc_param[size_t(k)] : 0.0,
                        k < int(in.proc_array.size()) ? in.proc_array[size_t(k)] : std::vector<double>{}});
    steps = &queued;
  }
  static constexpr char kNotProcessed[] = "DATA NOT PROCESSED\n";
  // The name is cut so that the input line, and the line saying nothing was
  // done when that follows it, keep the text within its limit.
  std::string name = in.file_index < int(in.dat_infilename.size()) ? InputName(in) : std::string();
  const size_t input_frame =
      std::strlen("INPUT: \n") + (steps->empty() ? std::strlen(kNotProcessed) : size_t(0));
  if (h.size() + input_frame + name.size() > kHistStepLimit)
    name.resize(kHistStepLimit - h.size() - input_frame);
  h += "INPUT: " + name + "\n";
  if (steps->empty()) {
    h += kNotProcessed;
  } else {
    for (const ProcStep& step : *steps) {
      std::string line = StepLine(step.type, step.param, step.array);
      if (h.size() + line.size() <= kHistStepLimit) h += line;
    }
  }
  h += "\n";
}

// ---------------------------------------------------------------- dispatch
int SaveGprData(WaveworkInfo* InfoPtr) {
  GPR_ASSERT(InfoPtr != nullptr, "wavework_save");
  DebugLine("Start of SaveGprData()");
  BuildHistText(InfoPtr, CurrentLocalTime());
  int status = 0;
  const char* message = nullptr;
  std::string reasoned;  // a message that also says why
  switch (InfoPtr->storage_format) {
    case DZT:
      status = SaveDztData(InfoPtr);
      message = MsgText(SaveDztDataMsg, status);
      break;
    case DT1:
      status = SaveDt1Data(InfoPtr);
      message = MsgText(SaveDt1DataMsg, status);
      // A DT1 input is written as a DT1 file and its HD file, whose name is
      // the output's with .DT1 made .HD: an output named otherwise (OUT.SGY)
      // gives no HD name, and the user is told so, not only that it failed.
      if (status == 3 && InfoPtr->hd_outfilename.empty()) {
        reasoned = FormatText("SaveDt1Data() ERROR: Problem saving HD file: no HD file name can be derived from "
                              "%s, as it holds no .DT1 (WAVEWORK writes a DT1 input as a DT1 file and its HD file).",
                              OutputName(*InfoPtr).c_str());
        message = reasoned.c_str();
      }
      break;
    case SEGY:
      status = SaveSgyData(InfoPtr);
      message = MsgText(SaveSgyDataMsg, status);
      break;
    default: return 1;
  }
  if (status > 0) {
    std::printf("\n%s\n", message);
    FrameLog(ProgramFrame(), "%s\n", message);
    return 2;
  }
  return 0;
}

// ---------------------------------------------------------------- DZT
int SaveDztData(WaveworkInfo* InfoPtr) {
  GPR_ASSERT(InfoPtr != nullptr, "wavework_save");
  Info& in = *InfoPtr;
  DebugLine("Start of SaveDztData()");
  if (in.datatype != ELEM_U8 && in.datatype != ELEM_U16) return 1;

  DebugLine("    SaveDztData(): before ReadOneDztHeader()");
  int num_hdrs = 0, num_traces = 0, header_bytes = 0;
  DztHdr inhdr;
  int status = ReadOneDztHeader(InputName(in).c_str(), &num_hdrs, &num_traces, in.channel, &header_bytes, &inhdr);
  if (status > 0 && status < 9) {
    FrameLog(ProgramFrame(), "%s\n", MsgText(ReadOneDztHeaderMsg, status));
    return 2;
  }

  DebugLine("    SaveDztData(): start of set/copy values");
  GprWriteLike w = WriteLikeOf(in);
  GprDztLike opt = DztLikeOf(inhdr, kHistTextMax);
  opt.trim_text = true;
  opt.samples = uint16_t(in.total_samps);
  DebugLine("    SaveDztData(): before SetDzt5xHeader()");
  bool history_kept = true;
  DztHdr outhdr = BuildDztHeaderLike(inhdr, header_bytes, w, opt, &history_kept);
  if (!history_kept)
    FrameLog(ProgramFrame(),
             "SaveDztData(): processing history of %s left out: it does not fit in the DZT header text.\n",
             OutputName(in).c_str());

  DebugLine("    SaveDztData(): before SaveDztFile()");
  const DztHdr* hdrs[1] = {&outhdr};
  status = SaveDztFile(OutputName(in).c_str(), in.num_cols, in.total_samps, inhdr.rh_bits(), 1, hdrs,
                       in.GridView(), in.marks);
  if (DebugMode()) {
    std::printf("    SaveDztData(): after SaveDztFile(); itemp=%d\n", status);
    DebugPause();
  }
  if (status > 0) {
    FrameLog(ProgramFrame(), "%s\n", MsgText(SaveDztFileMsg, status));
    return 3;
  }
  return 0;
}

// ---------------------------------------------------------------- DT1 + HD
int SaveDt1Data(WaveworkInfo* InfoPtr) {
  GPR_ASSERT(InfoPtr != nullptr, "wavework_save");
  Info& in = *InfoPtr;
  DebugLine("Start of SaveDt1Data()");
  if (in.datatype != ELEM_S16) return 1;

  if (in.hd_infilename.empty()) {
    FrameLog(ProgramFrame(), "SaveDt1Data(): no HD file name can be derived from %s.\n", InputName(in).c_str());
    return 2;
  }
  SsHdInfo hd;
  InitSsHdInfo(&hd);
  int status = GetSsHdFile(DebugMode() ? 1 : 0, &hd, in.hd_infilename.c_str());
  if (status > 0) {
    FrameLog(ProgramFrame(), "%s\n", MsgText(GetSsHdFileMsg, status));
    return 2;
  }

  // SaveGprData's message names the output the HD name cannot be made from.
  if (in.hd_outfilename.empty()) return 3;
  // The HD and the DT1 are written under temporary names and appear
  // together only when both were written whole.
  OutputFile hd_out, dt1_out;
  if (!hd_out.Open(in.hd_outfilename, kWriterBufferBytes)) {
    FrameLog(ProgramFrame(), "%s\n", SaveSsHdFileMsg[2]);
    return 3;
  }
  const GprWriteLike w = WriteLikeOf(in, HdGeometry(hd));
  status = WriteHdLike(hd, w, hd_out, SsHdLayout::kLabelled);
  if (status > 0) {
    FrameLog(ProgramFrame(), "%s\n", MsgText(SaveSsHdFileMsg, status));
    return 3;
  }

  if (!dt1_out.Open(OutputName(in), kWriterBufferBytes)) return 4;
  // Each trace is its 64 header words followed by its samples, as the grid
  // holds it; the grid is one block, so it goes out in large writes.
  if (!WriteTraceRecords(dt1_out, in.grid.data(), GridBytes(in)) || !CommitOutputs({&dt1_out, &hd_out})) return 5;
  return 0;
}

// ---------------------------------------------------------------- SEG-Y
int SaveSgyData(WaveworkInfo* InfoPtr) {
  GPR_ASSERT(InfoPtr != nullptr, "wavework_save");
  Info& in = *InfoPtr;
  DebugLine("Start of SaveSgyData()");
  const int format = SegyFormatOfElement(in.datatype);  // the code of what is written
  if (format == 0) return 1;

  int byte_order = 0;
  int64_t num_traces = 0;
  SegyReelHdr inreel;
  int status = ReadSegyReelHdr(InputName(in).c_str(), &byte_order, &num_traces, &inreel);
  if (status > 0) {
    FrameLog(ProgramFrame(), "%s\n", MsgText(ReadSegyReelHdrMsg, status));
    return 2;
  }
  GprFileInfo facts;
  InitGprFileInfo(&facts);
  ExtractSsInfoFromSegy(&facts, &inreel);

  // Samples per trace and the time window are those of the data read.
  GprWriteLike w = WriteLikeOf(in, CardGeometry(facts));
  w.geometry.window_ns = in.total_time;
  SegyReelHdr outreel;
  status = BuildSegyReelLike(facts, w, format, &outreel);
  if (status > 0) {
    FrameLog(ProgramFrame(), "%s\n", MsgText(SetSgyFileHeaderMsg, status));
    return 4;
  }
  // The samples keep their spacing: the output states the input's interval.
  SetSegyReelInterval(inreel, in.total_time, in.total_samps, &outreel);

  OutputFile out;
  if (!out.Open(OutputName(in), kWriterBufferBytes)) return 3;
  if (!out.Write(outreel.b, kSegyReelHdrBytes)) return 4;
  // Each trace is its 240-byte header followed by its samples, as the grid
  // holds it; a trace header that states no interval states the reel's.
  const GprGridView g = in.GridView();
  if (!WriteSegyTraceRecords(out, outreel, in.grid.data(), GridBytes(in), size_t(g.num_rows) * size_t(g.elem_bytes)) ||
      !out.Commit())
    return 5;
  return 0;
}
