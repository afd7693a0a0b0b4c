#include "gen_io.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "dzt_io.h"
#include "gpr_format.h"
#include "numconv.h"
#include "sgy_io.h"
#include "ss_io.h"
#include "zr_util1.h"

int DataElementBytes(int type) {
  switch (type) {
    case ELEM_S8:
    case ELEM_U8: return 1;
    case ELEM_S16:
    case ELEM_U16:
    case ELEM_U12: return 2;
    case ELEM_S32:
    case ELEM_U32:
    case ELEM_U24:
    case ELEM_F32: return 4;
    case ELEM_F64: return 8;
    default: return 0;
  }
}

const char* const GetGprFileTypeMsg[9] = {
    "GetGprFileType(): No errors.",
    "GetGprFileType() ERROR: One or more function arguments is NULL.",
    "GetGprFileType() ERROR opening input GPR file: file or path name not found.",
    "GetGprFileType() ERROR opening input GPR file: read access denied.",
    "GetGprFileType() ERROR : Unable to open input GPR file.",
    "GetGprFileType() ERROR: Short count from fread().",
    "GetGprFileType() ERROR opening input *.HD file: file or path name not found.",
    "GetGprFileType() ERROR opening input *.HD file: read access denied.",
    "GetGprFileType() ERROR : Unable to open input info file.",
};

namespace {

// A file named as DT1 data: "DT1" in its own name, whatever the letter case
// (the folders it sits in are not its name: a SEG-Y line in a folder called
// DT1OUT is no DT1 file).
bool NamedAsDt1(const char* filename) { return UpperCopy(LastComponent(filename)).find("DT1") != std::string::npos; }

constexpr int kShortRead = 5;

// Status for a failed open, by the reason the system gives: not found,
// access denied, anything else.
int OpenFailureStatus(int err, int not_found, int denied, int other) {
  if (err == ENOENT || err == ENOTDIR) return not_found;
  if (err == EACCES || err == EPERM) return denied;
  return other;
}

int ClampToInt(int64_t v) { return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : int(v)); }

// The layout that classification finds.
using Layout = GprFileLayout;

using Test = GprIdentifyResult;

// Element type of DZT samples of `bits` bits: unsigned, except the signed
// 32-bit samples of a file with the extended header.
int DztElementType(int bits, bool extended_header) {
  if (bits == 32) return extended_header ? ELEM_S32 : ELEM_U32;
  return bits == 8 ? ELEM_U8 : bits == 16 ? ELEM_U16 : ELEM_UNKNOWN;
}

Test TestDzt(FILE* fp, Layout& out) {
  if (gpr_debug) std::printf("Checking DZT header format\n");
  DztHdr hdr;
  if (std::fread(hdr.data(), 1, DZT_HDR_BYTES, fp) != DZT_HDR_BYTES) return Test::kShortRead;
  unsigned bits = hdr.rh_bits(), nsamp = hdr.rh_nsamp(), nchan = hdr.rh_nchan();
  bool modified = !(bits == 8 || bits == 16 || bits == 32) || !IsDztSampleCountPowerOfTwo(nsamp);
  if (nchan < 1 || nchan > 16) return Test::kNoMatch;
  // A header without whole bytes per sample or without samples describes
  // no layout that could be read.
  if (bits < 8 || nsamp == 0) return Test::kNoMatch;
  int header_bytes = int(DZT_HDR_BYTES);
  if (!modified) {
    header_bytes = DztZeroTailHeaderBytes(fp, int(nchan));
    if (header_bytes < 0) return Test::kShortRead;
    if (header_bytes == 0) return Test::kNoMatch;
  }
  out.header_bytes = header_bytes;
  out.num_hdrs = int(nchan);
  out.trace_header_bytes = 0;
  out.samples = int(nsamp);
  out.channels = int(nchan);
  const int64_t size = StreamSize(fp);
  out.data_offset = DztDataOffset(hdr, nchan, header_bytes, size);
  out.num_traces = ClampToInt(DztScansPerChannel(size, out.data_offset, nchan, bits, nsamp));
  out.data_type = DztElementType(int(bits), DztHasExtendedHeader(hdr, nchan, header_bytes, size));
  double range = hdr.rh_range();
  out.time_window = std::isfinite(range) && std::fabs(range) < 2e9 ? int(range) : 0;
  out.format = modified ? MOD_DZT : DZT;
  return Test::kMatch;
}

// Reads the three layout values of an HD file through the describer's key
// reader (TakeHdKeyLine), so that the layout recognised is the one
// described; a value stays as given when the HD has no line of its key.
// Returns 0 or the open failure status.
int ReadHdLayout(const std::string& hd_name, int& traces, int& samples, int& time_window) {
  errno = 0;
  FileHandle hd{OpenFile(hd_name, "rb")};
  if (hd.fp == nullptr) return OpenFailureStatus(errno, 6, 7, 8);
  HdLines text;
  try {
    text = ReadHdLines(hd.fp);
  } catch (const std::bad_alloc&) {
    return 8;
  }
  SsHdInfo info;
  for (const std::string& line : text.lines) {
    const int which = TakeHdKeyLine(0, line, info);
    if (which == kKeyTraces) {
      traces = info.num_traces;
      if (gpr_debug) std::printf("num_traces = %d\n", traces);
    } else if (which == kKeySamples) {
      samples = info.num_samples;
      if (gpr_debug) std::printf("num_samples = %d\n", samples);
    } else if (which == kKeyWindow) {
      time_window = info.total_time_ns;
      if (gpr_debug) std::printf("total_time_ns = %d\n", time_window);
    }
  }
  return 0;
}

// The HD file of a DT1 name by the rule the programs use: the last ".DT1"
// of the name becomes ".HD" (LINE.2023.DT1 goes with LINE.2023.HD).  A name
// without that extension is cut at its first '.' as before, so that such a
// file is still told apart, though the programs find no HD name for it.
std::string Dt1HdName(const char* filename) {
  std::string hd_name = CompanionHdName(filename);
  if (hd_name.empty()) hd_name = ReplaceExtension(filename, ".HD");
  return hd_name;
}

// Whether the HD's layout describes a DT1 file exactly: the first trace
// header's points and bytes per point and the file's size.  The trace
// numbers are not asked for: the suite's own outputs number their traces
// from 0, and a resampled line's first trace keeps the number of the trace
// it was made from.  Status of Dt1HdCheckMsg (0 when it does, with the
// bytes per point).
int HdDescribesDt1(const uint8_t* trace_hdr, int traces, int samples, int64_t file_size, int& bytes_per_point) {
  const float points = GetLeF32(trace_hdr + 4 * kSsSamples);
  const float bytes = GetLeF32(trace_hdr + 4 * kSsBytesPerSample);
  if (samples < 1 || points != float(samples)) return kDt1HdPoints;
  if (bytes != 2.0f && bytes != 4.0f) return kDt1HdBytesPerPoint;
  bytes_per_point = int(bytes);
  const int64_t trace_bytes = kSsTraceHdrBytes + int64_t(samples) * bytes_per_point;
  if (traces < 1 || int64_t(traces) * trace_bytes != file_size) return kDt1HdFileSize;
  return 0;
}

// CheckDt1AgainstHd; with `repeat_is_enough` false the HD must describe
// the file exactly even when word 6 repeats the trace number.
int CompareDt1WithHd(const char* filename, const char* hd_filename, bool repeat_is_enough) {
  if (filename == nullptr) return kDt1HdNullArgument;
  FileHandle file{OpenFile(filename, "rb")};
  if (file.fp == nullptr) return kDt1HdNoDataFile;
  const std::string hd_name = hd_filename != nullptr ? std::string(hd_filename) : Dt1HdName(filename);
  int traces = -1, samples = -1, time_window = 0;
  if (ReadHdLayout(hd_name, traces, samples, time_window) != 0) return kDt1HdNoHdFile;
  uint8_t trace_hdr[kSsTraceHdrBytes];
  if (std::fread(trace_hdr, 1, sizeof trace_hdr, file.fp) != sizeof trace_hdr) return kDt1HdShortFile;
  if (repeat_is_enough && GetLeF32(trace_hdr + 4 * kSsTraceNum) == GetLeF32(trace_hdr + 4 * kSsAuxTraceNum))
    return kDt1HdDescribes;
  int bytes_per_point = 0;
  return HdDescribesDt1(trace_hdr, traces, samples, StreamSize(file.fp), bytes_per_point);
}

// DT1 test.  Returns 0 with `result` set, or a failure status.  A file
// whose first trace header repeats its trace number in word 6 is a DT1
// file; one that does not is a DT1 file only when its HD describes it
// exactly (HdDescribesDt1).
int TestDt1(FILE* fp, const char* filename, Layout& out, Test& result) {
  result = Test::kNoMatch;
  if (!NamedAsDt1(filename)) return 0;
  const std::string hd_name = Dt1HdName(filename);
  if (gpr_debug) std::printf("Checking S&S HD format\n");
  int traces = -1, samples = -1, time_window = 0;
  int status = ReadHdLayout(hd_name, traces, samples, time_window);
  if (status != 0) return status;
  if (gpr_debug) std::printf("Checking S&S DT1 file\n");
  uint8_t trace_hdr[128];
  std::rewind(fp);
  if (std::fread(trace_hdr, 1, sizeof trace_hdr, fp) != sizeof trace_hdr) return kShortRead;
  float trace_num = GetLeF32(trace_hdr), aux_trace_num = GetLeF32(trace_hdr + 24);
  if (gpr_debug) std::printf("trace_num = %g  aux_trace_num = %g\n", double(trace_num), double(aux_trace_num));
  int bytes_per_point = 2;
  if (trace_num != aux_trace_num) {
    if (HdDescribesDt1(trace_hdr, traces, samples, StreamSize(fp), bytes_per_point) != 0) return 0;
  }
  out.header_bytes = 0;
  out.num_hdrs = 0;
  out.trace_header_bytes = 128;
  out.samples = samples;
  out.channels = 1;
  out.num_traces = traces;
  out.data_type = bytes_per_point == 4 ? ELEM_S32 : ELEM_S16;
  out.time_window = time_window;
  out.format = DT1;
  result = Test::kMatch;
  return 0;
}

// The part of the first trace header the viewer's rule looks at: up to the
// window.
constexpr size_t kViewTraceHdrBytes = 100;

// The viewer's rule (Dt1RecogniseOptions::viewer_rule), from the start of
// the stream.  Returns 0 with `result` set, or 6 when no HD file is beside
// the data file.
int ViewerDt1(FILE* fp, const char* filename, SsHdView& hd, std::string& hd_name, Layout& out, Test& result) {
  uint8_t th[kViewTraceHdrBytes];
  if (std::fread(th, 1, sizeof th, fp) != sizeof th) return 0;
  if (GetLeF32(th + 4 * kSsBytesPerSample) != 2.0f) return 0;
  hd_name = ReplaceExtension(filename, ".hd");
  FileHandle f(OpenFile(hd_name, "rb"));
  if (!f || !IsRegularFile(hd_name)) return 6;
  ReadSsHdView(f.get(), hd);
  const float header_samples = GetLeF32(th + 4 * kSsSamples);
  const float header_window = GetLeF32(th + 4 * kSsTimeWindow);
  if (!std::isfinite(header_samples) || std::fabs(header_samples) > 1e9f) return 0;
  // The window compared as the trace header holds it, in single precision.
  bool match = hd.samples == int(header_samples) && std::fabs(hd.time_window) <= FLT_MAX &&
               float(hd.time_window) == header_window;
  // Recent units leave the window out of the trace headers, and the suite's
  // own outputs may state it to more places than the HD: such a file is a
  // DT1 file when its HD describes it exactly, as the registry's rule takes
  // it, whatever its trace numbers.
  if (!match) match = CompareDt1WithHd(filename, hd_name.c_str(), false) == kDt1HdDescribes;
  if (!match) return 0;
  out.header_bytes = 0;
  out.num_hdrs = 0;
  out.trace_header_bytes = kSsTraceHdrBytes;
  out.samples = hd.samples;
  out.channels = 1;
  out.num_traces = ClampToInt(hd.num_scans);
  out.data_type = ELEM_S16;
  out.time_window = std::isfinite(hd.time_window) ? ClampToInt(int64_t(std::clamp(hd.time_window, -1e18, 1e18))) : 0;
  out.format = DT1;
  result = Test::kMatch;
  return 0;
}

Test TestSegy(FILE* fp, Layout& out) {
  if (gpr_debug) std::printf("Checking SEG-Y format\n");
  uint8_t reel[3600];
  std::rewind(fp);
  if (std::fread(reel, 1, sizeof reel, fp) != sizeof reel) return Test::kShortRead;
  int format = GetLeI16(reel + 3224);
  bool big_endian = format > 255;
  auto word = [&](int off) { return int(big_endian ? GetBeI16(reel + off) : GetLeI16(reel + off)); };
  auto uword = [&](int off) { return int(uint16_t(word(off))); };
  format = word(3224);
  // Codes 1 (the suite's own IEEE-float convention) to 5 (the standard's
  // IEEE float, which the suite's writers put out).
  if (format < 1 || format > kSgyFormatIeeeFloat) return Test::kNoMatch;
  // The sample count is unsigned, as the reel-header reader takes it.
  int samples = uword(3220), interval_ps = word(3216);
  // Without samples there is no trace length to count traces by.
  if (samples <= 0) return Test::kNoMatch;
  int64_t trace_bytes = 240 + int64_t(samples) * (format == 3 ? 2 : 4);
  out.header_bytes = 3600;
  out.num_hdrs = 1;
  out.trace_header_bytes = 240;
  out.samples = samples;
  out.channels = 1;
  int64_t size = StreamSize(fp);
  out.num_traces = ClampToInt(size > 3600 ? (size - 3600) / trace_bytes : 0);
  static const int kTypeByFormat[6] = {0, ELEM_F32, ELEM_S32, ELEM_S16, ELEM_S32, ELEM_F32};
  out.data_type = kTypeByFormat[format];
  out.time_window = int(double(samples - 1) * interval_ps / 1000.0 + 0.5);
  out.format = SEGY;
  out.data_offset = 3600;
  return Test::kMatch;
}

// Classification shared by GetGprFileType and GetGprFileFacts: the
// registry's recognisers in turn.  Status of GetGprFileTypeMsg; `layout` as
// far as it was found.
int ClassifyFile(const char* filename, Layout& layout) {
  errno = 0;
  FileHandle file{OpenFile(filename, "rb")};
  if (file.fp == nullptr) return OpenFailureStatus(errno, 2, 3, 4);
  // A file too short for one recogniser's header may still be another
  // format's (a DT1 of one short trace is smaller than a DZT header): the
  // later recognisers are asked whether they take it whole, and the short
  // read is the answer only when none does.
  bool short_read = false;
  for (const GprFormatDriver& driver : GprFormatDrivers()) {
    if (driver.identify == nullptr) continue;
    Test t = Test::kNoMatch;
    const int status = driver.identify(file.fp, filename, layout, t);
    if (short_read) {
      if (status == 0 && t == Test::kMatch) return 0;
      continue;
    }
    if (status != 0) return status;
    if (t == Test::kShortRead) short_read = true;
    if (t == Test::kMatch) return 0;
  }
  if (short_read) return kShortRead;
  layout.format = USER_DEFINED;
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- recognisers of the registry
int IdentifyDztFile(FILE* fp, const char*, GprFileLayout& layout, GprIdentifyResult& result) {
  result = TestDzt(fp, layout);
  return 0;
}

int IdentifyDt1File(FILE* fp, const char* filename, GprFileLayout& layout, GprIdentifyResult& result) {
  return RecogniseDt1File(fp, filename, Dt1RecogniseOptions{}, layout, result);
}

int RecogniseDt1File(FILE* fp, const char* filename, const Dt1RecogniseOptions& options, GprFileLayout& layout,
                     GprIdentifyResult& result, std::string* hd_name) {
  result = GprIdentifyResult::kNoMatch;
  if (!options.viewer_rule) return TestDt1(fp, filename, layout, result);
  SsHdView local;
  SsHdView& hd = options.view != nullptr ? *options.view : local;
  hd = SsHdView{};
  std::string name;
  int status = 0;
  if (fp != nullptr && filename != nullptr) {
    std::rewind(fp);
    status = ViewerDt1(fp, filename, hd, name, layout, result);
    std::rewind(fp);
  }
  if (hd_name != nullptr) *hd_name = name;
  return status;
}

int IdentifySegyFile(FILE* fp, const char*, GprFileLayout& layout, GprIdentifyResult& result) {
  result = TestSegy(fp, layout);
  return 0;
}

int GetGprFileType(int* header_bytes, int* num_hdrs, int* trace_header_bytes, int* samples,
                   int* channels, int* num_traces, int* data_type, int* time_window_ns,
                   int* storage_format, const char* filename) {
  if (!header_bytes || !num_hdrs || !trace_header_bytes || !samples || !channels || !num_traces ||
      !data_type || !time_window_ns || !storage_format || !filename)
    return 1;
  Layout layout;
  const int status = ClassifyFile(filename, layout);
  if (status >= 2 && status <= 4) return status;  // not opened: nothing is set
  *header_bytes = layout.header_bytes;
  *num_hdrs = layout.num_hdrs;
  *trace_header_bytes = layout.trace_header_bytes;
  *samples = layout.samples;
  *channels = layout.channels;
  *num_traces = layout.num_traces;
  *data_type = layout.data_type;
  *time_window_ns = layout.time_window;
  *storage_format = layout.format;
  return status;
}

const char* const Dt1HdCheckMsg[8] = {
    "CheckDt1AgainstHd(): No errors.",
    "CheckDt1AgainstHd() ERROR: One or more function arguments is NULL.",
    "CheckDt1AgainstHd() ERROR: Unable to open the DT1 file.",
    "CheckDt1AgainstHd() ERROR: Unable to open the HD file.",
    "CheckDt1AgainstHd() ERROR: The DT1 file is shorter than one trace header.",
    "The DT1 file is not described by its HD file: the first trace header's point count (word 2) is not the HD's "
    "NUMBER OF PTS/TRC.",
    "The DT1 file is not described by its HD file: the first trace header's bytes per point (word 5) is neither 2 "
    "nor 4.",
    "The DT1 file is not described by its HD file: its size is not the HD's NUMBER OF TRACES x (128 + points x "
    "bytes per point).",
};


int CheckDt1AgainstHd(const char* filename, const char* hd_filename) {
  return CompareDt1WithHd(filename, hd_filename, true);
}

// ---------------------------------------------------------------- card keys
int HdKeyOf(std::string_view key) {
  for (int k = 0; k < kHdKeyCount; ++k)
    if (key == kGprCardKeys[k]) return k;
  return -1;
}

int CardKeyIn(std::string_view key_text) {
  for (int k = 0; k < kGprCardKeyCount; ++k)
    if (key_text.find(kGprCardKeys[k]) != std::string_view::npos) return k;
  return -1;
}

std::string CardKeyPrefix(int key, int width) {
  std::string text = key >= 0 && key < kGprCardKeyCount ? kGprCardKeys[key] : "";
  if (int(text.size()) < width) text.append(size_t(width) - text.size(), ' ');
  return text + "= ";
}

bool IsWrittenKeyLine(std::string_view line) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  std::string key(line.substr(0, eq));
  key = UpperCopy(TrimPrintable(key));
  if (key == "SOURCE DATA FILE") return true;
  const int which = CardKeyIn(key);
  return which >= kHdKeyCount;
}

// ---------------------------------------------------------------- file facts
const char* const GetGprFileFactsMsg[8] = {
    "GetGprFileFacts(): No errors.",
    "GetGprFileFacts() ERROR: NULL pointer in argument list.",
    "GetGprFileFacts() ERROR: Unable to recognize the input file (GetGprFileType).",
    "GetGprFileFacts() ERROR: Problem reading the DZT header (ReadOneDztHeader).",
    "GetGprFileFacts() ERROR: Channel not present in the DZT file.",
    "GetGprFileFacts() ERROR: Problem reading the HD file (GetSsHdFile).",
    "GetGprFileFacts() ERROR: Problem reading the SEG-Y reel header (ReadSegyReelHdr).",
    "GetGprFileFacts() ERROR: The header describes more than the file holds.",
};

namespace {

void SetTraceBytes(GprFileFacts& f) {
  f.trace_bytes = int64_t(f.trace_header_bytes) + int64_t(f.samples) * DataElementBytes(f.data_type);
}

// What every format's facts end with: the trace length, the traces the
// file's size holds, and the traces of the survey.
void FinishFacts(const char* filename, GprFileFacts& f) {
  SetTraceBytes(f);
  const int64_t size = FileSize(filename);
  const int64_t scan_bytes = GprScanBytes(f);
  f.traces_held = scan_bytes > 0 && size > f.data_offset ? (size - f.data_offset) / scan_bytes : 0;
  f.survey_traces = f.card_traces > 0 && f.card_traces < f.traces ? f.card_traces : f.traces;
}

// Positions along the line; the traces per meter follow from the step.
void SetPositions(GprFileFacts& f, double start, double final_pos, double step) {
  f.start_pos = start;
  f.final_pos = final_pos;
  f.step_size = step;
  f.traces_per_meter = step != 0.0 ? 1.0 / step : 0.0;
}

// The facts of the DZT channel whose header is `f.dzt_hdr`: its layout
// (samples `extended` marks signed 32-bit ones; the traces and the first
// scan as the header reader counted them) and its survey values.
void TakeDztChannelHeader(GprFileFacts& f, bool extended, int num_traces, int64_t offset, int header_bytes) {
  const DztHdr& h = f.dzt_hdr;
  f.bits_per_sample = h.rh_bits();
  f.data_type = DztElementType(h.rh_bits(), extended);
  f.type_code_not_read = DztTypeCodeIsSigned(h.rh_dtype()) && f.data_type != ELEM_S32;
  f.samples = h.rh_nsamp();
  f.traces = num_traces;
  f.trace_header_bytes = 0;
  f.data_offset = offset;
  f.time_window_ns = h.rh_range();
  f.antenna_name = h.rh_antname();
  f.frequency_mhz = DztAntennaFrequencyMHz(f.antenna_name);
  f.traces_per_meter = h.rh_spm();
  f.meters_per_mark = h.rh_mpm();
  f.traces_per_sec = h.rh_sps();
  f.timezero_sample = DztTimezeroSample(h.rh_position(), h.rh_range(), h.rh_nsamp());
  // The coded history, when the header holds all of it.
  const int proc = h.rh_proc(), nproc = h.rh_nproc();
  const int limit = std::min(header_bytes, int(DZT_HDR_BYTES));
  if (proc > 0 && nproc > 0 && proc + nproc <= limit)
    f.history.assign(reinterpret_cast<const char*>(h.data() + proc), size_t(nproc));
}

}  // namespace

namespace {

constexpr int kFactsLayoutDisagrees = 7;

// The header's name for a format's points per trace.
const char* SamplesKey(const GprFileFacts& f) {
  if (f.storage_format == DT1) return "NUMBER OF PTS/TRC";
  if (IsDztFormat(f.storage_format)) return "rh_nsamp";
  return "samples per trace";
}

// The HD's NUMBER OF TRACES against the DT1 file's size: the count, what
// that many traces take, and what the file holds.
std::string Dt1TraceCountText(int64_t traces, const std::string& hd_name, const char* filename, int64_t trace_bytes,
                              int64_t file_size) {
  return FormatText("NUMBER OF TRACES = %lld in %s: %lld traces of %lld bytes take %lld bytes, %s holds %lld (%lld "
                    "traces).",
                    (long long)traces, hd_name.c_str(), (long long)traces, (long long)trace_bytes,
                    (long long)(traces * trace_bytes), filename, (long long)file_size,
                    (long long)(trace_bytes > 0 ? file_size / trace_bytes : 0));
}

// Whether the described layout claims more than the file holds; if so the
// disagreement is named in the facts.  Checked before any trace is
// allocated or read, so that memory asked for stays bounded by the file.
bool LayoutDisagreement(const char* filename, GprFileFacts& f) {
  const int64_t size = FileSize(filename);
  const std::string where = f.storage_format == DT1 ? " in " + f.hd_filename : std::string(" in ") + filename;
  if (f.storage_format == DT1 && size >= kSsTraceHdrBytes) {
    // The trace headers state their points too: a HD that gives another
    // count would read every trace out of step.
    FileHandle file{OpenFile(filename, "rb")};
    uint8_t th[kSsTraceHdrBytes];
    if (file.fp != nullptr && std::fread(th, 1, sizeof th, file.fp) == sizeof th) {
      const float points = GetLeF32(th + 4 * kSsSamples);
      if (std::isfinite(points) && points >= 1.0f && points != float(f.samples)) {
        f.disagreement = FormatText("NUMBER OF PTS/TRC = %lld%s, but the first trace header of %s gives %g points.",
                                    (long long)f.samples, where.c_str(), filename, double(points));
        return true;
      }
    }
  }
  const int64_t scan_bytes = GprScanBytes(f);
  // A file with no data after its header claims no trace (its trace count
  // comes from its size); one with data shorter than one trace does.
  if (f.samples > 0 && scan_bytes > 0 && size > f.data_offset && f.data_offset + scan_bytes > size) {
    f.disagreement = FormatText("%s = %lld%s: one trace takes %lld bytes, the file holds %lld after its header.",
                                SamplesKey(f), (long long)f.samples, where.c_str(), (long long)scan_bytes,
                                (long long)std::max<int64_t>(0, size - f.data_offset));
    return true;
  }
  // A DT1 file shorter than its HD states (a recording cut short) is no
  // refusal here: its traces may be used as far as they go.  The count is
  // named for a caller that needs them all.
  if (f.storage_format == DT1 && f.traces > f.traces_held)
    f.disagreement = Dt1TraceCountText(f.traces, f.hd_filename, filename, scan_bytes, size);
  return false;
}

}  // namespace

// ---------------------------------------------------------------- describers of the registry
int DescribeDztFile(const char* filename, int channel, const char*, GprFileFacts& f) {
  int num_hdrs = 0, num_traces = 0, header_bytes = 0;
  int64_t offset = 0;
  f.dzt_first_status =
      ReadDztHeaderAt(filename, &num_hdrs, &num_traces, 0, &header_bytes, &f.dzt_hdr, &offset);
  f.header_status = f.dzt_first_status;
  const bool extended = DztHeaderUsable(f.dzt_first_status) &&
                        DztHasExtendedHeader(f.dzt_hdr, num_hdrs, header_bytes, FileSize(filename));
  f.header_bytes = header_bytes;
  f.num_hdrs = f.channels = num_hdrs;
  if (channel != 0)
    f.header_status = ReadDztHeaderAt(filename, &num_hdrs, &num_traces, channel, &header_bytes, &f.dzt_hdr,
                                      &offset);
  if (!DztHeaderUsable(f.dzt_first_status)) return 3;
  if (channel < 0 || channel >= num_hdrs) return 4;
  if (!DztHeaderUsable(f.header_status)) return 3;
  TakeDztChannelHeader(f, extended, num_traces, offset, header_bytes);
  return 0;
}

int GetDztChannelFacts(const char* filename, int channel, GprFileFacts* facts) {
  if (facts == nullptr) return 1;
  GprFileFacts& f = *facts;
  f = GprFileFacts{};
  f.storage_format = DZT;
  f.channel = channel;
  int num_hdrs = 0, num_traces = 0, header_bytes = 0;
  int64_t offset = 0;
  f.header_status = ReadDztHeaderAt(filename, &num_hdrs, &num_traces, channel, &header_bytes, &f.dzt_hdr, &offset);
  f.header_bytes = header_bytes;
  f.num_hdrs = f.channels = num_hdrs;
  if (!DztHeaderUsable(f.header_status)) return f.header_status;
  const bool extended = DztFirstHeaderExtended(filename, channel, f.dzt_hdr, num_hdrs, header_bytes);
  TakeDztChannelHeader(f, extended, num_traces, offset, header_bytes);
  FinishFacts(filename, f);
  return f.header_status;
}

int DescribeDt1File(const char* filename, int, const char* hd_filename, GprFileFacts& f) {
  f.hd_filename = hd_filename != nullptr ? std::string(hd_filename) : CompanionHdName(filename);
  InitSsHdInfo(&f.hd);
  if (hd_filename == nullptr && f.hd_filename.empty()) {
    f.header_status = 2;  // no HD file goes with the name
    return 5;
  }
  f.header_status = GetSsHdFile(gpr_debug ? 1 : 0, &f.hd, f.hd_filename.c_str());
  if (f.header_status == 2) f.unopened = f.hd_filename;  // GetSsHdFile could not open it
  if (f.header_status != 0) return 5;
  const SsHdInfo& hd = f.hd;
  // Four bytes a point only where recognition found them (a file whose HD
  // describes it so); every other DT1 file holds 16-bit points.
  if (f.data_type != ELEM_S32) f.data_type = ELEM_S16;
  f.bits_per_sample = 8 * DataElementBytes(f.data_type);
  f.samples = hd.num_samples;
  f.traces = hd.num_traces;
  f.channels = 1;
  f.header_bytes = 0;
  f.num_hdrs = 0;
  f.trace_header_bytes = kSsTraceHdrBytes;
  f.data_offset = 0;
  f.time_window_ns = hd.total_time_ns;
  if (hd.refused_time_window) f.time_window_word = hd.refused_time_window->empty() ? "\"\"" : *hd.refused_time_window;
  // A frequency no int holds is no frequency the outputs can carry.
  f.frequency_mhz = CheckedIntCast<int>(hd.ant_freq).value_or(0);
  f.antenna_separation = hd.ant_sep;
  SetPositions(f, hd.start_pos, hd.final_pos, hd.step_size);
  f.traces_per_sec = hd.traces_per_sec;
  f.meters_per_mark = hd.meters_per_mark;
  f.timezero_sample = hd.time_zero_sample;
  f.num_stacks = hd.num_stacks;
  f.position_units = hd.pos_units;
  f.history = hd.proc_hist;
  return 0;
}

int DescribeSegyFile(const char* filename, int, const char*, GprFileFacts& f) {
  f.reel = std::make_unique<SegyReelHdr>();
  int64_t traces = -1;
  f.header_status = ReadSegyReelHdr(filename, &f.byte_order, &traces, f.reel.get());
  if (f.header_status != 0) return 6;
  const SegyReelHdr& r = *f.reel;
  const int format = r.FormatCode();
  // Codes 1 and 5 are both IEEE floats (1 by the suite's own convention).
  static constexpr int kTypeByFormat[] = {ELEM_UNKNOWN, ELEM_F32, ELEM_S32, ELEM_S16, ELEM_S32, ELEM_F32};
  f.data_type = format >= 1 && format <= kSgyFormatIeeeFloat ? kTypeByFormat[format] : ELEM_UNKNOWN;
  f.bits_per_sample = 8 * SegyBytesPerSample(format);
  f.samples = r.SamplesPerTrace();
  f.traces = traces;
  f.channels = 1;
  f.header_bytes = kSegyReelHdrBytes;
  f.num_hdrs = 1;
  f.trace_header_bytes = kSegyTraceHdrBytes;
  f.data_offset = kSegyReelHdrBytes;
  // The sample interval of radar SEG-Y files is in picoseconds.
  f.time_window_ns = (f.samples - 1) * double(GetLeU16(r.b + kSgySampleInterval)) / 1000.0;
  // The survey values of the cards, read quietly: a program that lists the
  // cards in its debug output reads them into its own record.
  GprFileInfo cards;
  InitGprFileInfo(&cards);
  cards.timezero_sample = -1;  // no card takes a negative value: -1 tells that none stated it
  const int debug = gpr_debug;
  gpr_debug = 0;
  ExtractSsInfoFromSegy(&cards, &r);
  gpr_debug = debug;
  f.frequency_mhz = cards.nominal_frequency;
  f.antenna_separation = cards.antenna_separation;
  SetPositions(f, cards.starting_position, cards.final_position, cards.position_step_size);
  f.meters_per_mark = cards.meters_per_mark;
  f.traces_per_sec = cards.traces_per_sec;
  f.card_timezero = cards.timezero_sample >= 0;
  f.timezero_sample = std::max(cards.timezero_sample, 0);
  f.num_stacks = cards.number_of_stacks;
  f.position_units = cards.position_units;
  f.history = cards.proc_hist;
  // What the cards state of the layout; the layout itself stays the binary
  // header's (FinishFacts lets a smaller trace count make the survey).
  f.card_traces = cards.total_traces;
  f.card_samples = cards.in_samps_per_trace;
  f.card_window_ns = cards.in_time_window;
  return 0;
}

int OpenGprTraceReader(GprTraceReader& reader, const char* filename, const GprFileFacts& facts) {
  return reader.Open(filename, facts);
}

int GetGprFileLayout(const char* filename, GprFileFacts* facts) {
  if (filename == nullptr || facts == nullptr) return 1;
  GprFileFacts& f = *facts;
  f = GprFileFacts{};
  Layout& layout = f.layout;
  f.type_status = ClassifyFile(filename, layout);
  if (f.type_status != 0) return 2;
  // The layout recognition found; the format's own header reader refines it.
  f.storage_format = layout.format;
  f.data_type = layout.data_type;
  f.samples = std::max(layout.samples, 0);
  f.traces = std::max(layout.num_traces, 0);
  f.channels = std::max(layout.channels, 0);
  f.header_bytes = std::max(layout.header_bytes, 0);
  f.num_hdrs = std::max(layout.num_hdrs, 0);
  f.trace_header_bytes = std::max(layout.trace_header_bytes, 0);
  f.data_offset = layout.data_offset;
  f.time_window_ns = layout.time_window;
  return 0;
}

std::string GprFileTypeUnopened(int type_status, const char* filename) {
  if (filename == nullptr) return "";
  if (type_status >= 2 && type_status <= 4) return filename;
  if (type_status >= 6 && type_status <= 8) return Dt1HdName(filename);
  return "";
}

std::string UnopenedFileLine(const std::string& name) { return name.empty() ? "" : "File not opened: " + name; }

std::string Dt1HdDisagreement(const char* filename, const char* hd_filename) {
  if (filename == nullptr || !NamedAsDt1(filename)) return "";
  const int check = CheckDt1AgainstHd(filename, hd_filename);
  if (check < kDt1HdPoints) return "";
  const std::string hd_name = hd_filename != nullptr ? std::string(hd_filename) : Dt1HdName(filename);
  int traces = -1, samples = -1, time_window = 0;
  FileHandle file{OpenFile(filename, "rb")};
  uint8_t th[kSsTraceHdrBytes];
  if (ReadHdLayout(hd_name, traces, samples, time_window) != 0 || file.fp == nullptr ||
      std::fread(th, 1, sizeof th, file.fp) != sizeof th)
    return "";
  const int64_t size = StreamSize(file.fp);
  const float points = GetLeF32(th + 4 * kSsSamples), bytes = GetLeF32(th + 4 * kSsBytesPerSample);
  switch (check) {
    case kDt1HdPoints:
      if (samples < 1) return FormatText("%s states no NUMBER OF PTS/TRC; the first trace header of %s gives %g points.",
                                         hd_name.c_str(), filename, double(points));
      return FormatText("NUMBER OF PTS/TRC = %d in %s, but the first trace header of %s gives %g points.", samples,
                        hd_name.c_str(), filename, double(points));
    case kDt1HdBytesPerPoint:
      return FormatText("The first trace header of %s gives %g bytes per point, not 2 or 4.", filename, double(bytes));
    case kDt1HdFileSize:
      if (traces < 0) return FormatText("%s states no NUMBER OF TRACES; %s holds %lld bytes.", hd_name.c_str(), filename,
                                        (long long)size);
      return Dt1TraceCountText(traces, hd_name, filename, kSsTraceHdrBytes + int64_t(samples) * int64_t(bytes), size);
    default:
      return MsgText(Dt1HdCheckMsg, check);
  }
}

int GetGprFileFacts(const char* filename, int channel, const char* hd_filename, GprFileFacts* facts) {
  const int recognised = GetGprFileLayout(filename, facts);
  if (recognised == 1) return 1;
  GprFileFacts& f = *facts;
  f.channel = channel;
  // A file named as DT1 data that recognition did not take: what of its HD
  // disagrees with it, for the caller's refusal.
  if (recognised == 2 || f.storage_format == USER_DEFINED) f.disagreement = Dt1HdDisagreement(filename, hd_filename);
  if (recognised == 2) f.unopened = GprFileTypeUnopened(f.type_status, filename);
  if (recognised != 0) return recognised;
  if (!IsDztFormat(f.storage_format)) f.channel = 0;  // one channel
  const GprFormatDriver* driver = FindGprFormat(f.storage_format);
  if (driver == nullptr || driver->describe == nullptr) return 0;  // user-defined: the caller gives the layout
  const int status = driver->describe(filename, channel, hd_filename, f);
  if (status != 0) return status;
  FinishFacts(filename, f);
  return LayoutDisagreement(filename, f) ? kFactsLayoutDisagrees : 0;
}

int GetDt1FileFacts(const char* filename, const char* hd_filename, GprFileFacts* facts) {
  if (filename == nullptr || facts == nullptr) return 1;
  *facts = GprFileFacts{};
  facts->storage_format = DT1;
  const int status = DescribeDt1File(filename, 0, hd_filename, *facts);
  if (status != 0) return status;
  FinishFacts(filename, *facts);
  return LayoutDisagreement(filename, *facts) ? kFactsLayoutDisagrees : 0;
}

GprFileFacts GprRecordFacts(int64_t data_offset, int64_t record_bytes) {
  GprFileFacts f;
  f.storage_format = USER_DEFINED;
  f.data_type = ELEM_U8;
  f.bits_per_sample = 8;
  f.samples = int(std::clamp<int64_t>(record_bytes, 0, INT_MAX));
  f.channels = 1;
  f.data_offset = data_offset;
  f.trace_bytes = record_bytes;
  return f;
}

bool SetUserDefinedFacts(const char* filename, int data_type, int64_t file_header_bytes,
                         int64_t trace_header_bytes, int samples, double time_window_ns, GprFileFacts* facts) {
  if (filename == nullptr || facts == nullptr) return false;
  const int bytes = DataElementBytes(data_type);
  if (bytes == 0 || file_header_bytes < 0 || trace_header_bytes < 0 || samples < 1) return false;
  FileHandle file{OpenFile(filename, "rb")};
  const int64_t size = file.fp != nullptr ? StreamSize(file.fp) : -1;
  if (size < 0) return false;
  GprFileFacts& f = *facts;
  f.storage_format = USER_DEFINED;
  f.data_type = data_type;
  f.bits_per_sample = 8 * bytes;
  f.samples = samples;
  f.channels = 1;
  f.header_bytes = int(std::min<int64_t>(file_header_bytes, INT_MAX));
  f.num_hdrs = file_header_bytes > 0 ? 1 : 0;
  f.trace_header_bytes = int(std::min<int64_t>(trace_header_bytes, INT_MAX));
  f.data_offset = file_header_bytes;
  f.time_window_ns = time_window_ns;
  SetTraceBytes(f);
  f.traces = std::max<int64_t>(0, (size - file_header_bytes) / f.trace_bytes);
  f.traces_held = f.survey_traces = f.traces;
  return true;
}
