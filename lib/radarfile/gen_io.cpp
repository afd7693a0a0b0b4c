#include "gen_io.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dzt_io.h"
#include "sgy_io.h"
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
struct Layout {
  int header_bytes = -1, num_hdrs = -1, trace_header_bytes = -1, samples = -1, channels = -1;
  int num_traces = -1, data_type = ELEM_UNKNOWN, time_window = 0, format = 0;
};

enum class Test { kMatch, kNoMatch, kShortRead };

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
  out.num_traces = ClampToInt(DztTracesPerChannel(StreamSize(fp), header_bytes, nchan, bits, nsamp));
  out.data_type = bits == 8 ? ELEM_U8 : bits == 16 ? ELEM_U16 : bits == 32 ? ELEM_U32 : ELEM_UNKNOWN;
  double range = hdr.rh_range();
  out.time_window = std::isfinite(range) && std::fabs(range) < 2e9 ? int(range) : 0;
  out.format = modified ? MOD_DZT : DZT;
  return Test::kMatch;
}

// The integer that starts a value text: optional sign, decimal digits.
int LeadingInt(const std::string& text) {
  long v = std::strtol(text.c_str(), nullptr, 10);
  return ClampToInt(v);
}

// Reads the three layout values of an HD file.  Returns 0 or the open
// failure status.
int ReadHdLayout(const std::string& hd_name, int& traces, int& samples, int& time_window) {
  errno = 0;
  FileHandle hd{OpenFile(hd_name, "r")};
  if (hd.fp == nullptr) return OpenFailureStatus(errno, 6, 7, 8);
  std::string line;
  while (ReadTextLine(hd.fp, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    key = UpperCopy(TrimStr(key));
    TrimStr(value);
    if (key == "NUMBER OF TRACES") {
      traces = LeadingInt(value);
      if (gpr_debug) std::printf("num_traces = %d\n", traces);
    } else if (key == "NUMBER OF PTS/TRC") {
      samples = LeadingInt(value);
      if (gpr_debug) std::printf("num_samples = %d\n", samples);
    } else if (key == "TOTAL TIME WINDOW") {
      time_window = LeadingInt(value);
      if (gpr_debug) std::printf("total_time_ns = %d\n", time_window);
    }
  }
  return 0;
}

// DT1 test.  Returns 0 with `result` set, or a failure status.
int TestDt1(FILE* fp, const char* filename, Layout& out, Test& result) {
  result = Test::kNoMatch;
  if (UpperCopy(filename).find("DT1") == std::string::npos) return 0;
  if (gpr_debug) std::printf("Checking S&S HD format\n");
  int traces = -1, samples = -1, time_window = 0;
  int status = ReadHdLayout(ReplaceExtension(filename, ".HD"), traces, samples, time_window);
  if (status != 0) return status;
  if (gpr_debug) std::printf("Checking S&S DT1 file\n");
  uint8_t trace_hdr[128];
  std::rewind(fp);
  if (std::fread(trace_hdr, 1, sizeof trace_hdr, fp) != sizeof trace_hdr) return kShortRead;
  float trace_num = GetLeF32(trace_hdr), aux_trace_num = GetLeF32(trace_hdr + 24);
  if (gpr_debug) std::printf("trace_num = %g  aux_trace_num = %g\n", double(trace_num), double(aux_trace_num));
  if (trace_num != aux_trace_num) return 0;
  out.header_bytes = 0;
  out.num_hdrs = 0;
  out.trace_header_bytes = 128;
  out.samples = samples;
  out.channels = 1;
  out.num_traces = traces;
  out.data_type = ELEM_S16;
  out.time_window = time_window;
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
  format = word(3224);
  // Codes 1 (the suite's own IEEE-float convention) to 5 (the standard's
  // IEEE float, which the suite's writers put out).
  if (format < 1 || format > kSgyFormatIeeeFloat) return Test::kNoMatch;
  int samples = word(3220), interval_ps = word(3216);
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
  return Test::kMatch;
}

}  // namespace

int GetGprFileType(int* header_bytes, int* num_hdrs, int* trace_header_bytes, int* samples,
                   int* channels, int* num_traces, int* data_type, int* time_window_ns,
                   int* storage_format, const char* filename) {
  if (!header_bytes || !num_hdrs || !trace_header_bytes || !samples || !channels || !num_traces ||
      !data_type || !time_window_ns || !storage_format || !filename)
    return 1;
  errno = 0;
  FileHandle file{OpenFile(filename, "rb")};
  if (file.fp == nullptr) return OpenFailureStatus(errno, 2, 3, 4);

  Layout layout;
  int status = 0;
  auto publish = [&] {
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
  };
  publish();

  Test t = TestDzt(file.fp, layout);
  if (t == Test::kShortRead) return status = kShortRead, publish();
  if (t == Test::kMatch) return publish();

  status = TestDt1(file.fp, filename, layout, t);
  if (status != 0 || t == Test::kMatch) return publish();

  t = TestSegy(file.fp, layout);
  if (t == Test::kShortRead) return status = kShortRead, publish();
  if (t == Test::kMatch) return publish();

  layout.format = USER_DEFINED;
  return publish();
}
