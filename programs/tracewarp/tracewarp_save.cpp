// TRACEWARP's outputs: the XYZ and MRK files of the output traces and the
// resampled data in the input's format.  Every output is written under a
// temporary name and put in place only when all of them are complete.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tracewarp_info.h"

const char* const TwarpSaveMrkXyzDataMsg[4] = {
    "TwarpSaveMrkXyzData(): No errors.",
    "TwarpSaveMrkXyzData() ERROR: Data/information was not saved to disk.",
    "TwarpSaveMrkXyzData() ERROR: Unable to open output MRK file.",
    "TwarpSaveMrkXyzData() ERROR: Problem saving MRK file.",
};

const char* const TwarpSaveGprDataMsg[3] = {
    "TwarpSaveGprData(): No errors.",
    "TwarpSaveGprData() ERROR: Invalid/unknown file storage format.",
    "TwarpSaveGprData() ERROR: Data/information was not saved to disk.",
};

const char* const TwarpSaveDztDataMsg[4] = {
    "TwarpSaveDztData(): No errors.",
    "TwarpSaveDztData() ERROR: Invalid datatype for output DZT file.",
    "TwarpSaveDztData() ERROR: Problem getting input file header.",
    "TwarpSaveDztData() ERROR: Problem saving data.",
};

const char* const TwarpSaveDt1DataMsg[6] = {
    "TwarpSaveDt1Data(): No errors.",
    "TwarpSaveDt1Data() ERROR: Invalid datatype for output DT1 file.",
    "TwarpSaveDt1Data() ERROR: Problem getting input file header.",
    "TwarpSaveDt1Data() ERROR: Problem saving HD file.",
    "TwarpSaveDt1Data() ERROR: Unable to open output DT1 file.",
    "TwarpSaveDt1Data() ERROR: Problem saving DT1 file.",
};

const char* const TwarpSaveSgyDataMsg[6] = {
    "TwarpSaveSgyData(): No errors.",
    "TwarpSaveSgyData() ERROR: Invalid datatype for output SGY file.",
    "TwarpSaveSgyData() ERROR: Problem getting input file header.",
    "TwarpSaveSgyData() ERROR: Unable to open output DT1 file.",
    "TwarpSaveSgyData() ERROR: Problem saving SGY file header.",
    "TwarpSaveSgyData() ERROR: Problem saving SGY file data.",
};

const char* const TwarpSaveUsrDataMsg[6] = {
    "TwarpSaveUsrData(): No errors.",
    "TwarpSaveUsrData() ERROR: Invalid datatype for output user-defined file.",
    "TwarpSaveUsrData() ERROR: Problem getting input file header.",
    "TwarpSaveUsrData() ERROR: Unable to open output GPR file.",
    "TwarpSaveUsrData() ERROR: Problem saving GPR file header.",
    "TwarpSaveUsrData() ERROR: Problem saving GPR file data.",
};

namespace {

constexpr const char* kHistVersion = "1.04.17.01";
constexpr size_t kHistMax = 400;
// Stream buffer of the binary writers.
constexpr size_t kWriterBufferBytes = 64512;
// Cap of the DZT text and coded history copied into the output.
constexpr size_t kDztTextMax = 399;

// The output traces, trace headers and samples, as one block.
bool WriteOutputTraces(TwarpInfo& in, OutputFile& out, const SegyReelHdr* reel = nullptr) {
  const GprGridView g = in.OutGridView();
  const size_t bytes = size_t(g.num_cols) * size_t(g.num_rows) * size_t(g.elem_bytes);
  GPR_ASSERT(bytes <= in.out_grid.size(), "tracewarp");
  // SEG-Y: a trace header that states no interval (an empty bin's among
  // them) states the reel header's.
  if (reel != nullptr)
    return WriteSegyTraceRecords(out, *reel, in.out_grid.data(), bytes, size_t(g.num_rows) * size_t(g.elem_bytes));
  return WriteTraceRecords(out, in.out_grid.data(), bytes);
}

// Each output trace's header states its own bin: the trace number (the
// bin's, as the MRK file numbers it) and the bin's position along the
// resampled direction (as the XYZ file and the header's start and step
// give it), in place of the last member's, which it kept from the means.
void StateBinPlaces(TwarpInfo& in, void (*set_place)(uint8_t*, int64_t, double), size_t header_bytes) {
  const GprGridView g = in.OutGridView();
  if (size_t(g.num_rows) * size_t(g.elem_bytes) < header_bytes) return;
  for (int64_t b = 0; b < g.num_cols && size_t(b) < in.bin.size(); ++b) {
    const TwarpBin& bin = in.bin[size_t(b)];
    set_place(g.Col(b), b, in.spatial_dir == 0 ? bin.x : bin.y);
  }
}

bool WriteDosText(OutputFile& out, const std::string& text) {
  std::string dos;
  bool last_was_cr = false;
  AppendDosText(dos, text, last_was_cr);
  return out.Write(dos.data(), dos.size());
}

void DebugLine(const char* text) {
  if (DebugMode()) std::printf("%s\n", text);
}

// The output's count, samples, positions and step in its header.  Its
// traces are the bins from spatial_start to spatial_stop, wherever the
// positions of the input's traces came from (its header's step or the MRK
// and XYZ files): the header states those ends and the step from the first
// to the last, negative for a line binned towards smaller positions (as
// FLIPLINE states the step of a line it turns round), so that the first
// position plus the steps gives the last.
void SetOutputSpacing(const TwarpInfo& in, GprWriteLike* w) {
  w->geometry.traces = in.num_bins;
  w->geometry.samples = in.data_samps;
  w->geometry.start_pos = in.spatial_start;
  w->geometry.final_pos = in.spatial_stop;
  w->geometry.step = std::copysign(std::fabs(in.spatial_step), in.spatial_stop - in.spatial_start);
}

// The output named, with the run's history line after the input's history
// (without the key lines the writers state anew) and the bin width as the
// distance per mark.  Traces binned by distance follow no rate in time: the
// output states no traces per second.
GprWriteLike WriteLikeOf(const TwarpInfo& in) {
  GprWriteLike w;
  w.out_name = in.dat_outfilename;
  w.history = in.proc_hist;
  w.carry = GprHistoryCarry::kWithoutWrittenKeys;
  w.meters_per_mark = std::fabs(in.bin_size);
  w.traces_per_sec = 0.0;
  return w;
}

}  // namespace

std::string TwarpNumberText(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v + 0.0);
  return std::string(buf, r.ptr);
}

std::string TwarpXyzText(const TwarpInfo& in) {
  std::string text = std::to_string(in.num_bins) + "\n";
  for (int64_t i = 0; i < in.num_bins && size_t(i) < in.bin.size(); ++i) {
    const TwarpBin& b = in.bin[size_t(i)];
    text += TwarpNumberText(b.x) + "  " + TwarpNumberText(b.y) + "  " + TwarpNumberText(b.z) + "\n";
  }
  return text;
}

std::string TwarpMrkText(const TwarpInfo& in) {
  std::string text = std::to_string(in.num_bins) + "\n";
  char line[32];
  for (int64_t i = 0; i < in.num_bins; ++i) {
    int len = std::snprintf(line, sizeof line, "%6lld\n", (long long)i);
    text.append(line, size_t(len));
  }
  return text;
}

int TwarpSaveMrkXyzData(TwarpInfo* InfoPtr) {
  TwarpInfo& in = *InfoPtr;
  TwarpOutputs& o = in.outputs;
  if (in.xyz_outfilename.empty() || !o.xyz.Open(in.xyz_outfilename, 0)) return 1;
  if (!WriteDosText(o.xyz, TwarpXyzText(in))) return 1;
  if (in.mrk_outfilename.empty() || !o.mrk.Open(in.mrk_outfilename, 0)) return 2;
  if (!WriteDosText(o.mrk, TwarpMrkText(in))) return 3;
  return 0;
}

// ---------------------------------------------------------------- DZT
int TwarpSaveDztData(TwarpInfo* InfoPtr) {
  TwarpInfo& in = *InfoPtr;
  DebugLine("Start of TwarpSaveDztData()");
  if (in.input_datatype != ELEM_U8 && in.input_datatype != ELEM_U16) return 1;
  int num_hdrs = 0, num_traces = 0, header_bytes = 0;
  DztHdr inhdr;
  int64_t data_offset = 0;
  int status = ReadDztHeaderAt(in.dat_infilename.c_str(), &num_hdrs, &num_traces, in.channel, &header_bytes, &inhdr,
                               &data_offset);
  if (!DztHeaderUsable(status)) {
    FrameLog(ProgramFrame(), "%s\n", MsgText(ReadOneDztHeaderMsg, status));
    return 2;
  }
  const double width = std::fabs(in.bin_size);
  GprDztLike opt = DztLikeOf(inhdr, kDztTextMax);
  opt.sps = 0.0f;
  opt.spm = float(1.0 / width);
  opt.mpm = float(width);
  const DztHdr outhdr = BuildDztHeaderLike(inhdr, header_bytes, WriteLikeOf(in), opt);
  // Every output trace is a tick mark, in the input's convention (a scan
  // counter's input counts the output's traces).
  const int bytes = in.input_datatype == ELEM_U8 ? 1 : 2;
  const DztMarkConvention marks = ReadGprMarkConvention(in.dat_infilename.c_str(), inhdr, num_hdrs, data_offset);
  GprGridView g = in.OutGridView();
  for (int64_t b = 0; b < g.num_cols && g.num_rows >= 2; ++b) PutDztMarkWords(g.Col(b), bytes, marks, b, true);
  const DztHdr* hdrs[1] = {&outhdr};
  DztTraceWriter w;
  status = in.outputs.dat.Open(in.dat_outfilename, kWriterBufferBytes) ? 0 : 3;
  if (status == 0) status = w.Open(in.outputs.dat, in.num_rows, inhdr.rh_bits(), 1, hdrs);
  w.marks = marks;
  if (status == 0) status = w.WriteTraces(g, 0, g.num_cols);
  if (status == 0) status = w.Close();
  if (status != 0) {
    FrameLog(ProgramFrame(), "%s\n", MsgText(SaveDztFileMsg, status));
    return 3;
  }
  return 0;
}

// ---------------------------------------------------------------- DT1 + HD
int TwarpSaveDt1Data(TwarpInfo* InfoPtr) {
  TwarpInfo& in = *InfoPtr;
  DebugLine("Start of TwarpSaveDt1Data()");
  if (in.input_datatype != ELEM_S16) return 1;
  SsHdInfo hd;
  InitSsHdInfo(&hd);
  int status = GetSsHdFile(DebugMode() ? 1 : 0, &hd, in.inf_infilename.c_str());
  if (status != 0) {
    FrameLog(ProgramFrame(), "%s\n", MsgText(GetSsHdFileMsg, status));
    return 2;
  }
  GprWriteLike w = WriteLikeOf(in);
  w.geometry = HdGeometry(hd);
  SetOutputSpacing(in, &w);
  if (!in.outputs.hd.Open(in.inf_outfilename, kWriterBufferBytes)) {
    FrameLog(ProgramFrame(), "%s\n", SaveSsHdFileMsg[2]);
    return 3;
  }
  status = WriteHdLike(hd, w, in.outputs.hd, SsHdLayout::kLabelled);
  if (status != 0) {
    FrameLog(ProgramFrame(), "%s\n", MsgText(SaveSsHdFileMsg, status));
    return 3;
  }
  StateBinPlaces(in, SetSsTracePlace, kSsTraceHdrBytes);
  if (!in.outputs.dat.Open(in.dat_outfilename, kWriterBufferBytes)) return 4;
  if (!WriteOutputTraces(in, in.outputs.dat)) return 5;
  return 0;
}

// ---------------------------------------------------------------- SEG-Y
int TwarpSaveSgyData(TwarpInfo* InfoPtr) {
  TwarpInfo& in = *InfoPtr;
  DebugLine("Start of TwarpSaveSgyData()");
  const int format = SegyFormatOfElement(in.input_datatype);  // the code of what is written
  if (format == 0) return 1;
  int byte_order = 0;
  int64_t num_traces = 0;
  SegyReelHdr inreel;
  int status = ReadSegyReelHdr(in.dat_infilename.c_str(), &byte_order, &num_traces, &inreel);
  if (status != 0) {
    FrameLog(ProgramFrame(), "%s\n", MsgText(ReadSegyReelHdrMsg, status));
    return 2;
  }
  GprFileInfo cards;
  InitGprFileInfo(&cards);
  ExtractSsInfoFromSegy(&cards, &inreel);
  GprWriteLike w = WriteLikeOf(in);
  w.geometry = CardGeometry(cards);
  w.geometry.window_ns = in.total_time;
  SetOutputSpacing(in, &w);
  SegyReelHdr outreel;
  status = BuildSegyReelLike(cards, w, format, &outreel);
  if (status != 0) {
    FrameLog(ProgramFrame(), "%s\n", MsgText(SetSgyFileHeaderMsg, status));
    return 4;
  }
  // The samples keep their spacing: the output states the input's interval.
  SetSegyReelInterval(inreel, in.total_time, in.data_samps, &outreel);
  StateBinPlaces(in, SetSegyTracePlace, kSegyTraceHdrBytes);
  if (!in.outputs.dat.Open(in.dat_outfilename, kWriterBufferBytes)) return 3;
  if (!in.outputs.dat.Write(outreel.b, kSegyReelHdrBytes)) return 4;
  if (!WriteOutputTraces(in, in.outputs.dat, &outreel)) return 5;
  return 0;
}

// ---------------------------------------------------------------- user-defined
int TwarpSaveUsrData(TwarpInfo* InfoPtr) {
  TwarpInfo& in = *InfoPtr;
  DebugLine("Start of TwarpSaveUsrData()");
  if (DataElementBytes(in.input_datatype) == 0) return 1;
  // The input's file header is copied as it is.
  std::vector<uint8_t> header;
  if (in.file_header_bytes > 0) {
    const int status = ReadRawFileHeader(in.dat_infilename.c_str(), in.file_header_bytes, &header);
    if (status != 0) {
      FrameLog(ProgramFrame(), status == 1 ? "TwarpSaveUsrData() ERROR: unable to open input GPR file.\n"
                                           : "TwarpSaveUsrData() ERROR: unable to allocate temporary storage.\n");
      return 2;
    }
  }
  if (!in.outputs.dat.Open(in.dat_outfilename, kWriterBufferBytes)) return 3;
  if (!header.empty() && !in.outputs.dat.Write(header.data(), header.size())) return 4;
  if (!WriteOutputTraces(in, in.outputs.dat)) return 5;
  return 0;
}

// ---------------------------------------------------------------- dispatch
int TwarpSaveGprData(TwarpInfo* InfoPtr) {
  TwarpInfo& in = *InfoPtr;
  LocalTime t = CurrentLocalTime();
  const char* month = t.month >= 1 && t.month <= 12 ? MonthName(t.month) : "Jan";
  in.proc_hist = FormatText("\nTRACEWARP v%s (HALVERN-ZR) on %.3s %d, %d at %d:%02d\n", kHistVersion, month, t.day,
                            t.year, t.hour, t.minute);
  in.proc_hist += FormatText("TRACEWARP Parameters: start=%g stop=%g step=%g bin_size=%g\n", in.spatial_start,
                             in.spatial_stop, in.spatial_step, in.bin_size);
  if (in.proc_hist.size() > kHistMax) in.proc_hist.resize(kHistMax);
  int status = 0;
  const char* text = nullptr;
  switch (in.storage_format) {
    case DZT:
    case MOD_DZT:
      status = TwarpSaveDztData(InfoPtr);
      text = MsgText(TwarpSaveDztDataMsg, status);
      break;
    case DT1:
      status = TwarpSaveDt1Data(InfoPtr);
      text = MsgText(TwarpSaveDt1DataMsg, status);
      break;
    case SEGY:
      status = TwarpSaveSgyData(InfoPtr);
      text = MsgText(TwarpSaveSgyDataMsg, status);
      break;
    case USER_DEFINED:
      status = TwarpSaveUsrData(InfoPtr);
      text = MsgText(TwarpSaveUsrDataMsg, status);
      break;
    default: return 1;
  }
  if (status != 0) {
    std::printf("\n%s\n", text);
    FrameLog(ProgramFrame(), "%s\n", text);
    return 2;
  }
  return 0;
}

// ---------------------------------------------------------------- commit
bool TwarpCommitOutputs(TwarpInfo* InfoPtr) {
  TwarpOutputs& o = InfoPtr->outputs;
  return CommitOutputs({&o.xyz, &o.mrk, &o.hd, &o.dat});
}

void TwarpDiscardOutputs(TwarpInfo* InfoPtr) {
  TwarpOutputs& o = InfoPtr->outputs;
  for (OutputFile* out : {&o.xyz, &o.mrk, &o.hd, &o.dat})
    if (out->IsOpen()) out->Discard();
}
