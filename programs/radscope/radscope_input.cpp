// RADSCOPE's input: the description of a viewport's data file and the
// reading of its selection into the 8-bit image.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "cmd_frame.h"
#include "radarfile.h"
#include "radscope_info.h"

void ReportText(const char* text) {
  std::printf("\n%s\n", text);
  FrameLog(ProgramFrame(), "%s\n", text);
}

namespace {

constexpr double kFeetToMeters = 0.3048;

// Step, start and final positions in metres; traces per metre.
void SetPositions(InfoStruct& in, double start, double final_pos, double step, const std::string& units) {
  const std::string u = UpperCopy(units);
  const bool feet = u.find("FEET") != std::string::npos || u.find("FT") != std::string::npos;
  if (step != 0.0 && feet) {
    step *= kFeetToMeters;
    start *= kFeetToMeters;
    final_pos *= kFeetToMeters;
  }
  in.trace_per_m = step != 0.0 ? 1.0 / step : 0.0;
  in.start_pos = start;
  in.final_pos = final_pos;
  in.step_size = step;
}

void DebugDescription(const InfoStruct& in, bool positions) {
  if (!DebugMode()) return;
  std::printf("total_traces = %ld\n", in.total_traces);
  std::printf("total_samps = %ld   total_time = %g\n", in.total_samps, in.total_time);
  std::printf("first_samp = %ld  last_samp = %ld\n", in.first_samp, in.last_samp);
  std::printf("ns_per_samp = %g  trace_per_sec = %g\n", in.ns_per_samp, in.trace_per_sec);
  std::printf("datatype = %d\n", in.input_datatype);
  if (positions)
    std::printf("trace_per_m=%g start_pos=%g final_pos=%g step_size=%g\n", in.trace_per_m, in.start_pos,
                in.final_pos, in.step_size);
  DebugPause();
}

int DescribeDzt(InfoStruct& in, const GprFileFacts& f) {
  const DztHdr& h = f.dzt_hdr;
  if (f.header_bytes < 1024) {
    std::printf("This DZT header is not consistent with version 5.x SIR-10A software.\n");
    FrameLog(ProgramFrame(), "This DZT header is not consistent with version 5.x SIR-10A software.\n");
  }
  if (f.data_type == ELEM_UNKNOWN) return 4;
  in.input_datatype = f.data_type;
  in.total_traces = long(f.traces);
  in.total_samps = h.rh_nsamp();
  const double range = h.rh_range();
  if (!in.lock_first_samp) {
    long first = 0;
    if (range != 0.0 && std::isfinite(range)) {
      const double x = -h.rh_position() / range * double(in.total_samps - 1) + 0.5;
      if (x > 0.0 && x < 2e9) first = long(x);
    }
    in.first_samp = first;
  }
  if (in.last_samp == 0) in.last_samp = in.total_samps - 1;
  in.total_time = std::isfinite(range) ? range : 0.0;
  in.ns_per_samp = NsPerSample(in.total_time, in.total_samps);
  in.ant_freq = f.frequency_mhz;
  if (!(in.trace_per_sec > 0.0) || in.trace_per_sec == INVALID_VALUE) in.trace_per_sec = h.rh_sps();
  in.trace_per_m = h.rh_spm();
  in.start_pos = in.final_pos = in.step_size = 0.0;
  DebugDescription(in, true);
  return 0;
}

int DescribeDt1(InfoStruct& in, const GprFileFacts& f) {
  const SsHdInfo& hd = f.hd;
  if (DebugMode()) PrintSsHdInfo("stdout", f.hd_filename.c_str(), &hd, SsHdPrintStyle::kLabelled);
  in.input_datatype = f.data_type;
  // The HD file's count never reaches beyond the traces the data file holds.
  in.total_traces = long(std::min<int64_t>({f.traces, f.traces_held, 0x7fffffff}));
  in.total_samps = f.samples;
  in.total_time = std::isfinite(f.time_window_ns) ? f.time_window_ns : 0.0;
  in.ns_per_samp = NsPerSample(in.total_time, in.total_samps);
  if (!in.lock_first_samp) in.first_samp = f.timezero_sample;
  in.ant_freq = f.frequency_mhz;
  // The HD's TRACES PER SECOND where the command file gives no rate.
  if ((!(in.trace_per_sec > 0.0) || in.trace_per_sec == INVALID_VALUE) && f.traces_per_sec > 0.0)
    in.trace_per_sec = f.traces_per_sec;
  SetPositions(in, f.start_pos, f.final_pos, f.step_size, f.position_units);
  DebugDescription(in, true);
  return 0;
}

// The window of a SEG-Y file as RADSCOPE takes it: a card's where one
// states a window above 0, else the traces' whole nanoseconds.
double SegyWindow(const GprFileFacts& f) {
  return f.card_window_ns > 0.0 ? f.card_window_ns : std::trunc(f.time_window_ns);
}

int DescribeSegy(InfoStruct& in, const GprFileFacts& f) {
  const SegyReelHdr& r = *f.reel;
  if (DebugMode()) PrintSegyReelHdr(f.byte_order, f.traces, "stdout", in.dat_infilename.c_str(), &r);
  if (f.data_type == ELEM_UNKNOWN) return 19;
  in.input_datatype = f.data_type;
  // A card may lower the count; the samples per trace are the binary
  // header's, which lays out the traces.
  in.total_traces = long(f.survey_traces);
  in.total_samps = f.samples;
  // The survey values are the cards' as the library reads them: a window,
  // frequency or rate only where a card states one above 0, the time-zero
  // sample where a card states it.
  in.total_time = SegyWindow(f);
  if (!in.lock_first_samp && f.card_timezero) in.first_samp = f.timezero_sample;
  if (f.frequency_mhz > 0) in.ant_freq = f.frequency_mhz;
  if (f.traces_per_sec > 0.0) in.trace_per_sec = f.traces_per_sec;
  SetPositions(in, f.start_pos, f.final_pos, f.step_size, f.position_units);
  in.ns_per_samp = NsPerSample(in.total_time, in.total_samps);
  DebugDescription(in, true);
  return 0;
}

// ReadSegyReelHdr's status for a header read whole whose sample format
// code is not one the reader lists.
constexpr int kReelFormatNotListed = 7;

// True for a file the recogniser leaves unnamed that is SEG-Y all the same:
// its reel header reads whole, its format code is a small one the reader
// does not list, and the bytes after the header are whole traces of its
// sample count for some sample size.
bool SegyWithUnlistedFormat(const std::string& name) {
  auto reel = std::make_unique<SegyReelHdr>();
  int order = 0;
  int64_t traces = -1;
  if (ReadSegyReelHdr(name.c_str(), &order, &traces, reel.get()) != kReelFormatNotListed) return false;
  const int code = reel->FormatCode(), samples = reel->SamplesPerTrace();
  const int64_t size = FileSize(name);
  if (code < 1 || code > 255 || samples <= 0 || size <= kSegyReelHdrBytes) return false;
  for (int bytes : {1, 2, 3, 4, 8})
    if ((size - kSegyReelHdrBytes) % (kSegyTraceHdrBytes + int64_t(samples) * bytes) == 0) return true;
  return false;
}

}  // namespace

int GetOtherInfo(InfoStruct* InfoPtr) {
  InfoStruct& in = *InfoPtr;
  const int bytes = DataElementBytes(in.input_datatype);
  if (bytes == 0 || in.total_samps < 1 || in.file_header_bytes < 0 || in.trace_header_bytes < 0 ||
      in.first_samp < 0)
    return 1;
  in.ns_per_samp = NsPerSample(in.total_time, in.total_samps);
  if (in.last_samp == 0) in.last_samp = in.total_samps - 1;
  FileHandle file{OpenFile(in.dat_infilename, "rb")};
  const int64_t size = file.fp != nullptr ? StreamSize(file.fp) : -1;
  if (size < 0) {
    FrameReport(ProgramFrame(), "ERROR occurred attempting to open file %s\n", in.dat_infilename.c_str());
    return 1;
  }
  const int64_t record = int64_t(bytes) * in.total_samps + in.trace_header_bytes;
  const int64_t traces = size > in.file_header_bytes ? (size - in.file_header_bytes) / record : 0;
  in.total_traces = long(std::min<int64_t>(traces, 0x7fffffff));
  if (DebugMode()) {
    std::printf("After GetOtherInfo(): total_traces = %ld\n", in.total_traces);
    DebugDescription(in, false);
  }
  return 0;
}

int DescribeInput(InfoStruct* InfoPtr) {
  InfoStruct& in = *InfoPtr;
  int status = 0;
  if (in.input_format == 0) {
    in.swapped_facts.reset();
    GprFileFacts f;
    const char* hd = in.inf_infilename.empty() ? nullptr : in.inf_infilename.c_str();
    int facts = GetGprFileFacts(in.dat_infilename.c_str(), in.channel, hd, &f);
    // A file named as DT1 data that recognition did not take (too short for
    // its tests) is described by its HD file unless the DT1 test finds a
    // value of the HD that disagrees with it.
    if (!in.inf_infilename.empty() && (facts == 2 || (facts == 0 && f.storage_format == USER_DEFINED)) &&
        IsRegularFile(in.dat_infilename)) {
      const int check = CheckDt1AgainstHd(in.dat_infilename.c_str(), hd);
      if (check >= kDt1HdPoints) {
        ReportText(Dt1HdCheckMsg[check]);
        ReportText(Dt1HdDisagreement(in.dat_infilename.c_str(), hd).c_str());
        return 21;
      }
      facts = GetDt1FileFacts(in.dat_infilename.c_str(), hd, &f);
    }
    if (facts == 2) {
      ReportText(GetGprFileTypeMsg[f.type_status]);
      if (!f.unopened.empty()) ReportText(UnopenedFileLine(f.unopened).c_str());
      if (!f.disagreement.empty()) ReportText(f.disagreement.c_str());
      return 4;
    }
    if (facts == 0 && f.storage_format == USER_DEFINED && SegyWithUnlistedFormat(in.dat_infilename)) {
      ReportText(ReadSegyReelHdrMsg[kReelFormatNotListed]);
      return 19;
    }
    if (facts == 0 && f.storage_format == USER_DEFINED) {
      FrameLog(ProgramFrame(), "ERROR: Storage format not recognized.  User must define in CMD file.\n");
      if (!f.disagreement.empty()) ReportText(f.disagreement.c_str());
      return 21;
    }
    // DZT header warnings are reported and the file is used.
    if (IsDztFormat(f.storage_format) && f.dzt_first_status != 0)
      ReportText(ReadOneDztHeaderMsg[f.dzt_first_status]);
    if (IsDztFormat(f.storage_format) && in.channel > 0 && f.header_status != 0 &&
        f.header_status != f.dzt_first_status)
      ReportText(ReadOneDztHeaderMsg[f.header_status]);
    switch (facts) {
      case 0: break;
      case 3: std::printf("Fatal error.\n"); return 4;
      case 4: return 5;
      case 5:
        ReportText(GetSsHdFileMsg[f.header_status]);
        if (!f.unopened.empty()) ReportText(UnopenedFileLine(f.unopened).c_str());
        return 13;
      case 6: ReportText(ReadSegyReelHdrMsg[f.header_status]); return 19;
      case 7:
        ReportText(GetGprFileFactsMsg[facts]);
        ReportText(f.disagreement.c_str());
        return 4;
      default: ReportText(GetGprFileFactsMsg[facts]); return 4;
    }
    for (const std::string& warning : HeaderNumberWarnings(f)) ReportText(warning.c_str());
    in.input_format = f.storage_format;
    in.file_header_bytes = f.header_bytes;
    in.trace_header_bytes = f.trace_header_bytes;
    // Every mode but sample numbers places the samples in time: a window
    // the file states as 0, nan or inf would draw them all at one time or
    // none.
    const double stated_window = f.storage_format == SEGY ? SegyWindow(f) : f.time_window_ns;
    if (in.coord_mode != kCoordSampleNumbers && !TimeWindowPlacesSamples(stated_window)) {
      ReportText(("ERROR: " + TimeWindowFaultText(in.dat_infilename, stated_window, f.time_window_word)).c_str());
      return 4;
    }
    switch (f.storage_format) {
      case DZT:
      case MOD_DZT: status = DescribeDzt(in, f); break;
      case DT1: status = DescribeDt1(in, f); break;
      case SEGY:
        status = DescribeSegy(in, f);
        if (status == 0 && f.byte_order == 1) in.swapped_facts = std::make_shared<const GprFileFacts>(std::move(f));
        break;
      default: status = 6; break;
    }
  } else if (in.input_format == USER_DEFINED) {
    status = GetOtherInfo(InfoPtr) != 0 ? 4 : 0;
  } else {
    status = 6;
  }
  if (status != 0) return status;
  // Nothing to show: no traces, or traces without a time axis.
  if (in.total_traces < 1 || in.total_samps < 2) return 4;
  return 0;
}

// ---------------------------------------------------------------- image
namespace {

// A big-endian SEG-Y file: its traces come from the trace reader in host
// order and are converted sample by sample.
int ReadSwappedImage(const InfoStruct& in, const GprFileFacts& f, GprImage8& image) {
  GprTraceReader reader;
  if (reader.Open(in.dat_infilename.c_str(), f) != 0) return 1;
  const int64_t trace_bytes = reader.trace_bytes();
  const int bytes = DataElementBytes(in.input_datatype);
  if (bytes == 0 || in.first_samp + in.num_rows > f.samples) return 1;
  std::vector<uint8_t> trace(static_cast<size_t>(trace_bytes));
  GprGridView view{trace.data(), 1, trace_bytes, 1};
  for (long c = 0; c < in.num_cols; ++c) {
    reader.Seek(ColumnTrace(in, c));
    if (reader.ReadGrid(view, 0, 1) != 0) return 1;
    const uint8_t* samples = trace.data() + f.trace_header_bytes + int64_t(in.first_samp) * bytes;
    if (!SamplesToImage8(in.input_datatype, 0, in.min_data_val, in.max_data_val, samples, in.num_rows,
                         image[0] + c, image.num_cols))
      return 1;
  }
  return 0;
}

}  // namespace

int GetDataAsImage8(InfoStruct* InfoPtr) {
  InfoStruct& in = *InfoPtr;
  if (in.image_allocated) return 3;
  const uint64_t bytes = uint64_t(std::max(in.num_rows, 0L)) * uint64_t(std::max(in.num_cols, 0L));
  if (in.num_rows < 1 || in.num_cols < 1 || !MemoryAvailableFor(bytes)) return 1;
  try {
    in.image.Resize(in.num_rows, in.num_cols);
  } catch (const std::bad_alloc&) {
    in.image = GprImage8{};
    return 1;
  }
  in.image_allocated = 1;
  int status = 0;
  const char* reader_text = nullptr;
  switch (in.input_format) {
    case DZT:
    case MOD_DZT:
      // Signed 32-bit samples are scaled from the limits, else from the file's range.
      status = GetDztChSubImage8(in.dat_infilename.c_str(), in.channel, in.first_samp, in.first_trace,
                                 in.last_trace, in.skip_traces, in.num_cols, in.num_rows, &in.image,
                                 in.min_data_val, in.max_data_val);
      if (status > 0) reader_text = GetDztChSubImage8Msg[status];
      break;
    case SEGY:
    case DT1:
    case USER_DEFINED: {
      if (in.input_format == SEGY && in.swapped_facts != nullptr) {
        status = ReadSwappedImage(in, *in.swapped_facts, in.image);
        if (status > 0) reader_text = GetDataAsImage8Msg[2];
      } else {
        status = GetSubImage8(in.dat_infilename.c_str(), in.input_datatype, in.row_by_row, in.min_data_val,
                              in.max_data_val, in.file_header_bytes, in.trace_header_bytes, in.first_trace,
                              in.last_trace, in.skip_traces, in.first_samp, in.total_samps, in.num_cols,
                              in.num_rows, &in.image);
        if (status > 0) reader_text = GetSubImage8Msg[status];
      }
      break;
    }
    default: return 2;
  }
  if (status > 0) {
    ReportText(reader_text);
    return 2;
  }
  return 0;
}
