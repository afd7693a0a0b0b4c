// Every radar file a program of the suite writes, given to every program
// that reads its format.  One case per writer, input form and reader: the
// writer's output must be recognised as the format it is, its samples as the
// library reads them must equal a plain byte reading of the file, its survey
// values (window, time zero, positions, step, units, antenna frequency,
// rates, metres per mark, gain points, date) must be the input's or those
// the writer recomputes, and the reader must take the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>
#include <unistd.h>

#include "converted_files.h"
#include "example_commands.h"
#include "fixtures.h"
#include "radarfile.h"
#include "segy_builder.h"
#include "testsupport.h"

namespace {

// ---------------------------------------------------------------- the survey of every generated input
// Field-like values: a 100 MHz line of 24 traces a quarter metre apart,
// 64 traces a second, a mark every 0.1 m, three gain points, a 127 ns
// window over 128 samples (1 ns a sample), time zero at sample 4.
constexpr int kTraces = 24;
constexpr int kSamples = 128;
constexpr double kWindow = 127.0;
constexpr int kTimeZero = 4;
constexpr double kStart = 0.5, kStep = 0.25, kFinal = kStart + (kTraces - 1) * kStep;
constexpr double kTracesPerSec = 64.0, kMetersPerMark = 0.1;
const std::vector<double> kGains = {-2.5, 18.25, 36.5};
constexpr int kYear = 2024, kMonth = 3, kDay = 5;

// Sample i of trace t: a wavelet moving down the line, at `amplitude`.
double Wave(int t, int i, double amplitude) {
  return amplitude * std::sin(0.21 * (i - kTimeZero) - 0.3 * t) * std::exp(-0.01 * i);
}

// ---------------------------------------------------------------- inputs
struct InputForm {
  const char* name;
  const char* file;  // the input's name in the case's folder
  int format;
  std::function<bool(const std::string& dir)> write;  // false: skipped (field recording absent)
};

// Where a current unit keeps the gain block: beyond the header, in the
// extended header, with an empty text area at byte 512.
constexpr size_t kGainBeyondAt = 2048;

DztHdr SurveyDztHeader(int bits, bool extended, bool gain_beyond) {
  DztFixture s;
  s.bits = bits;
  s.samples = kSamples;
  s.traces = kTraces;
  s.range_ns = float(kWindow);
  s.extended_header_kb = extended ? (gain_beyond ? 4 : 2) : 0;
  s.antname = "3207";
  if (!gain_beyond) s.text = "North field, line 7";
  s.range_gain_at = gain_beyond ? int(kGainBeyondAt) : 128;
  for (double g : kGains) s.range_gain.push_back(float(g));
  s.edit = [gain_beyond](DztHdr& h, int) {
    if (gain_beyond) h.set_rh_text(512), h.set_rh_proc(512);
    h.set_rh_sps(float(kTracesPerSec));
    h.set_rh_spm(float(1.0 / kStep));
    h.set_rh_mpm(float(kMetersPerMark));
    h.set_rh_position(float(-kTimeZero * kWindow / (kSamples - 1)));
    h.set_rh_create(DztDateStruct{0, 15, 9, unsigned(kDay), unsigned(kMonth), unsigned(kYear - 1980)});
    if (h.rh_bits() == 32) h.bytes[dzt_off::rh_dtype] = DZT_DTYPE_S32;
  };
  return MakeDztHeader(s, 0);
}

// A DZT line: 16-bit unsigned samples about mid scale, or a current unit's
// signed 32-bit samples (about +-2,000,000) after its extended header, which
// may hold the gain block (`gain_beyond`).
bool WriteSurveyDzt(const std::string& path, int bits, bool gain_beyond = false) {
  const bool extended = bits == 32;
  const DztHdr h = SurveyDztHeader(bits, extended, gain_beyond);
  std::vector<uint8_t> bytes(h.bytes.begin(), h.bytes.end());
  if (extended) bytes.resize(size_t(h.rh_data()) * 1024, 0xA5);
  if (gain_beyond) {
    PutLeU16(&bytes[kGainBeyondAt], uint16_t(kGains.size()));
    for (size_t k = 0; k < kGains.size(); ++k) PutLeF32(&bytes[kGainBeyondAt + 2 + 4 * k], float(kGains[k]));
  }
  const int sb = bits / 8;
  for (int t = 0; t < kTraces; ++t)
    for (int i = 0; i < kSamples; ++i) {
      uint8_t word[4];
      if (bits == 16) {
        const uint16_t v = i == 0 ? 0xFFFF : i == 1 ? 0xF100 : uint16_t(32768 + std::lround(Wave(t, i, 9000.0)));
        PutLeU16(word, v);
      } else {
        const uint32_t v = i == 0   ? 0xFFFFFFFFu
                           : i == 1 ? 0xF1000000u
                                    : uint32_t(int32_t(std::lround(Wave(t, i, 2.0e6))));
        PutLeU32(word, v);
      }
      bytes.insert(bytes.end(), word, word + sb);
    }
  WriteFileBytes(path, bytes);
  return true;
}

// The header values of the generated DT1 and SEG-Y lines.
GprHeaderValues SurveyValues() {
  GprHeaderValues v = MakeHeaderValues();
  v.day = kDay, v.month = kMonth, v.year = kYear;
  v.num_traces = kTraces, v.num_samples = kSamples, v.time_zero_sample = kTimeZero;
  v.total_time_ns = int(kWindow);
  v.start_pos = kStart, v.final_pos = kFinal, v.step_size = kStep;
  v.ant_freq = 100.0;
  v.traces_per_sec = kTracesPerSec;
  v.meters_per_mark = kMetersPerMark;
  v.gain_pts = kGains;
  return v;
}

// A DT1 line: `recent` as current units write it (an ISO date, no second
// trace number and no window in the trace headers, traces numbered from
// 1), else as the suite writes it (its HD writer, traces numbered from 0 in
// words 0 and 6, the window in every trace header).
bool WriteSurveyDt1(const std::string& dir, bool recent) {
  std::vector<uint8_t> bytes;
  for (int t = 0; t < kTraces; ++t) {
    uint8_t hdr[128] = {};
    PutLeF32(hdr + 0, float(recent ? t + 1 : t));
    PutLeF32(hdr + 4, float(kStart + t * kStep));
    PutLeF32(hdr + 8, float(kSamples));
    PutLeF32(hdr + 20, 2.0f);
    PutLeF32(hdr + 24, recent ? 0.0f : float(t));
    PutLeF32(hdr + 28, 8.0f);
    PutLeF32(hdr + 32, recent ? 0.0f : float(kWindow));
    bytes.insert(bytes.end(), hdr, hdr + 128);
    for (int i = 0; i < kSamples; ++i) {
      uint8_t w[2];
      PutLeU16(w, uint16_t(int16_t(std::lround(Wave(t, i, 12000.0)))));
      bytes.insert(bytes.end(), w, w + 2);
    }
  }
  WriteFileBytes(dir + "/IN.DT1", bytes);
  if (!recent) return SaveSsHdFile(SurveyValues(), (dir + "/IN.HD").c_str(), SsHdLayout::kLabelled) == 0;
  WriteFileText(dir + "/IN.HD",
                "1234\r\nData Collected with a current unit\r\n2024-03-05\r\n"
                "NUMBER OF TRACES   = 24\r\nNUMBER OF PTS/TRC  = 128\r\nTIMEZERO AT POINT  = 4\r\n"
                "TOTAL TIME WINDOW  = 127.000\r\nSTARTING POSITION  = 0.5000\r\nFINAL POSITION     = 6.2500\r\n"
                "STEP SIZE USED     = 0.2500\r\nPOSITION UNITS     = metres\r\nNOMINAL FREQUENCY  = 100.00\r\n"
                "ANTENNA SEPARATION = 1.0000\r\nPULSER VOLTAGE (V) = 400\r\nNUMBER OF STACKS   = 8\r\n"
                "SURVEY MODE        = Reflection\r\nTRACES PER SECOND  = 64.000\r\nMETERS PER MARK    = 0.100\r\n"
                "NUMBER OF GAIN PTS = 3\r\nGAIN POINTS (db) = -2.500 18.250 36.500\r\n");
  return true;
}

// A SEG-Y line of 16-bit samples with the survey's cards, in either byte order.
bool WriteSurveySegy(const std::string& path, bool big_endian) {
  SegyReelHdr reel;
  if (SetSgyFileHeader(SurveyValues(), "", kSgyFormatInt16, &reel) != 0) return false;
  std::vector<SegyTestTrace> traces(kTraces);
  for (int t = 0; t < kTraces; ++t) {
    SegyTestTrace& tr = traces[size_t(t)];
    PutLeI32(tr.hdr.b + kStrTraceSeqLine, t + 1);
    PutLeU16(tr.hdr.b + 114, uint16_t(kSamples));
    PutLeU16(tr.hdr.b + 116, 1000);
    for (int i = 0; i < kSamples; ++i) {
      uint8_t w[2];
      PutLeU16(w, uint16_t(int16_t(std::lround(Wave(t, i, 12000.0)))));
      tr.samples.insert(tr.samples.end(), w, w + 2);
    }
  }
  WriteSegyTestFile(path, reel, traces, kSgyFormatInt16, big_endian);
  return true;
}

bool CopyField(const std::string& dir, const std::string& name, const std::string& as) {
  const std::string field = FieldDataDir();
  if (field.empty()) return false;
  WriteFileBytes(dir + "/" + as, ReadFileBytes(field + "/" + name));
  return true;
}

const std::vector<InputForm>& Inputs() {
  static const std::vector<InputForm> forms = {
      {"Dzt16", "IN.DZT", DZT, [](const std::string& d) { return WriteSurveyDzt(d + "/IN.DZT", 16); }},
      {"Dzt32", "IN.DZT", DZT, [](const std::string& d) { return WriteSurveyDzt(d + "/IN.DZT", 32); }},
      {"Dzt32GainBeyond", "IN.DZT", DZT, [](const std::string& d) { return WriteSurveyDzt(d + "/IN.DZT", 32, true); }},
      {"Dt1Recent", "IN.DT1", DT1, [](const std::string& d) { return WriteSurveyDt1(d, true); }},
      {"Dt1Suite", "IN.DT1", DT1, [](const std::string& d) { return WriteSurveyDt1(d, false); }},
      {"SegyLittle", "IN.SGY", SEGY, [](const std::string& d) { return WriteSurveySegy(d + "/IN.SGY", false); }},
      {"SegyBig", "IN.SGY", SEGY, [](const std::string& d) { return WriteSurveySegy(d + "/IN.SGY", true); }},
      {"FieldDt1", "IN.DT1", DT1,
       [](const std::string& d) {
         return CopyField(d, "XLINE00.DT1", "IN.DT1") && CopyField(d, "XLINE00.HD", "IN.HD");
       }},
      {"FieldDzt", "IN.DZT", DZT, [](const std::string& d) { return CopyField(d, "FILE____032.DZT", "IN.DZT"); }},
  };
  return forms;
}

// ---------------------------------------------------------------- survey values
// What a file's headers state, in common terms.  Positions, step and units
// only where the format has a place for them (DT1 and SEG-Y), scans per
// metre only in a DZT.
struct Survey {
  int format = 0;
  int64_t traces = 0;
  int samples = 0;
  double window = 0.0;
  int timezero = 0;
  std::optional<double> start, final_pos, step;
  std::string units;
  int freq = 0;
  double tps = 0.0, mpm = 0.0;
  std::optional<double> spm;
  std::vector<double> gains;
  int year = 0, month = 0, day = 0;
};

std::string Trim(std::string s) { return TrimStr(s); }

Survey ReadSurvey(const std::string& path) {
  Survey s;
  GprFileFacts f;
  if (GetGprFileFacts(path.c_str(), 0, nullptr, &f) != 0) return s;
  s.format = f.storage_format;
  s.traces = f.traces;
  s.samples = f.samples;
  s.timezero = f.timezero_sample;
  s.freq = f.frequency_mhz;
  if (IsDztFormat(f.storage_format)) {
    const DztHdr& h = f.dzt_hdr;
    s.window = h.rh_range();
    s.tps = h.rh_sps();
    s.spm = h.rh_spm();
    s.mpm = h.rh_mpm();
    // The gain block in the header, or (a current unit's) beyond it in the
    // extended header, before the first scan.
    const size_t at = h.rh_rgain();
    const std::vector<uint8_t> bytes =
        at + 2 <= DZT_HDR_BYTES ? std::vector<uint8_t>(h.bytes.begin(), h.bytes.end()) : ReadFileBytes(path);
    const size_t end = std::min(bytes.size(), std::max(DZT_HDR_BYTES, size_t(f.data_offset)));
    if (at > 0 && at + 2 <= end)
      for (size_t k = 0; k < GetLeU16(&bytes[at]) && at + 6 + 4 * k <= end; ++k)
        s.gains.push_back(GetLeF32(&bytes[at + 2 + 4 * k]));
    const DztDateStruct d = h.rh_create();
    s.year = int(d.year) + 1980, s.month = int(d.month), s.day = int(d.day);
  } else if (f.storage_format == DT1) {
    const SsHdInfo& h = f.hd;
    s.window = h.total_time_ns;
    s.start = h.start_pos, s.final_pos = h.final_pos, s.step = h.step_size;
    s.units = Trim(h.pos_units);
    s.tps = h.traces_per_sec, s.mpm = h.meters_per_mark, s.gains = h.gain_pts;
    s.year = h.year_digits == 4 ? 1900 + h.year : h.year < 70 ? 2000 + h.year : 1900 + h.year;
    s.month = h.month, s.day = h.day;
  } else if (f.storage_format == SEGY && f.reel) {
    GprFileInfo c;
    InitGprFileInfo(&c);
    ExtractSsInfoFromSegy(&c, f.reel.get());
    s.window = c.in_time_window;
    s.start = c.starting_position, s.final_pos = c.final_position, s.step = c.position_step_size;
    s.units = Trim(c.position_units);
    s.tps = c.traces_per_sec, s.mpm = c.meters_per_mark, s.gains = c.gain_pts;
    s.year = int(c.time_date_created.year) + 1980;
    s.month = int(c.time_date_created.month), s.day = int(c.time_date_created.day);
  }
  return s;
}

// Where the expected and the stated survey differ, one line each.
std::string SurveyDifferences(const Survey& want, const Survey& got) {
  std::string out;
  auto num = [&](const char* what, double a, double b, double tol) {
    if (!(std::fabs(a - b) <= tol * std::max(1.0, std::fabs(a))))
      out += std::string(what) + ": want " + std::to_string(a) + ", got " + std::to_string(b) + "\n";
  };
  num("window", want.window, got.window, 1e-3);
  num("time zero", want.timezero, got.timezero, 0.0);
  if (want.start && got.start) {
    num("start", *want.start, *got.start, 1e-4);
    num("final", *want.final_pos, *got.final_pos, 1e-4);
    num("step", *want.step, *got.step, 1e-4);
    if (want.units != got.units) out += "units: want " + want.units + ", got " + got.units + "\n";
  }
  num("frequency", want.freq, got.freq, 0.0);
  num("traces per second", want.tps, got.tps, 1e-5);
  if (want.spm && got.spm) num("scans per metre", *want.spm, *got.spm, 1e-5);
  num("metres per mark", want.mpm, got.mpm, 1e-5);
  if (want.gains.size() != got.gains.size()) {
    out +=
        "gain points: want " + std::to_string(want.gains.size()) + ", got " + std::to_string(got.gains.size()) + "\n";
  } else {
    for (size_t k = 0; k < want.gains.size(); ++k) num("gain point", want.gains[k], got.gains[k], 1e-3);
  }
  if (want.year != got.year || want.month != got.month || want.day != got.day)
    out += "date: want " + std::to_string(want.day) + "/" + std::to_string(want.month) + "/" +
           std::to_string(want.year) + ", got " + std::to_string(got.day) + "/" + std::to_string(got.month) + "/" +
           std::to_string(got.year) + "\n";
  return out;
}

// ---------------------------------------------------------------- samples read byte by byte
// The samples of a DZT, DT1 or SEG-Y file by the layout its own headers
// state, read without the library's readers; marker words included.
TraceValues PlainSamples(const std::string& path, int format) {
  const std::vector<uint8_t> b = ReadFileBytes(path);
  TraceValues out;
  if (IsDztFormat(format) && b.size() >= 1024) {
    DztHdr h;
    std::memcpy(h.data(), b.data(), DZT_HDR_BYTES);
    const int nsamp = h.rh_nsamp(), bits = h.rh_bits(), data = h.rh_data();
    const int nchan = std::max<int>(h.rh_nchan(), 1);
    // rh_data in kilobytes after a current unit's extended header, else the headers' bytes.
    const size_t offset = data > 0 && data < 64 ? size_t(data) * 1024 : size_t(nchan) * 1024;
    const bool is_signed = h.rh_dtype() == DZT_DTYPE_S32 || h.rh_dtype() == DZT_DTYPE_S16;
    const int type = bits == 8    ? ELEM_U8
                     : bits == 16 ? (is_signed ? ELEM_S16 : ELEM_U16)
                                  : (is_signed ? ELEM_S32 : ELEM_U32);
    const size_t scan = size_t(nsamp) * size_t(bits / 8) * size_t(nchan);
    for (size_t at = offset; scan > 0 && at + scan <= b.size(); at += scan)
      out.push_back(DecodeSamples(type, &b[at], size_t(nsamp)));
  } else if (format == DT1) {
    // Every trace as long as the first trace header says.
    const int n = b.size() >= 128 ? int(GetLeF32(&b[8])) : 0, bytes = b.size() >= 128 ? int(GetLeF32(&b[20])) : 0;
    const size_t len = n > 0 && (bytes == 2 || bytes == 4) ? size_t(n) * size_t(bytes) : 0;
    for (size_t at = 0; len > 0 && at + 128 + len <= b.size(); at += 128 + len)
      out.push_back(DecodeSamples(bytes == 2 ? ELEM_S16 : ELEM_S32, &b[at + 128], size_t(n)));
  } else if (format == SEGY && b.size() >= 3600) {
    const bool big = GetLeU16(&b[3224]) > 255;
    auto u16 = [&](size_t at) { return big ? uint16_t(b[at] << 8 | b[at + 1]) : GetLeU16(&b[at]); };
    const int n = u16(3220), code = u16(3224);
    const int bytes = code == 3 ? 2 : 4;
    const size_t len = size_t(n) * size_t(bytes);
    for (size_t at = 3600; n > 0 && at + 240 + len <= b.size(); at += 240 + len) {
      std::vector<int64_t> trace;
      for (int i = 0; i < n; ++i) {
        const uint8_t* p = &b[at + 240 + size_t(i) * size_t(bytes)];
        uint32_t v = 0;
        for (int k = 0; k < bytes; ++k) v |= uint32_t(p[big ? bytes - 1 - k : k]) << (8 * k);
        trace.push_back(bytes == 2 ? int64_t(int16_t(v)) : int64_t(int32_t(v)));
      }
      out.push_back(trace);
    }
  }
  return out;
}

// The samples as the library's readers give them.
TraceValues LibrarySamples(const std::string& path, int format) {
  if (IsDztFormat(format)) return ReadDztContent(path).traces;
  if (format == DT1) return ReadDt1Content(path).traces;
  return ReadSegyContent(path).traces;
}

// ---------------------------------------------------------------- writers
struct Writer {
  const char* name;
  std::vector<const char*> inputs;  // names of the input forms it takes
  int out_format;                   // 0: the input's
  // Runs the writer on `in` in `dir`, writing `out`.
  std::function<RunResult(const std::string& dir, const std::string& in, const std::string& out)> run;
  // The survey the output states, from the input's.
  std::function<Survey(Survey)> expect;
};

std::string Ext(int format) { return IsDztFormat(format) ? "DZT" : format == DT1 ? "DT1" : "SGY"; }

RunResult Formswap(const std::string& dir, const std::string& in, const std::string& out) {
  WriteFileText(dir + "/FS.CMD", "batch = \"TRUE\"\nnum_input_files = 1\ninput_filelist[] = " + in +
                                     "\noutput_filelist[] = " + out + "\n");
  return RunProgram("formswap", {"FS.CMD"}, dir);
}

// WAVEWORK's run of `steps` (command-file lines) on `in`.
RunResult WaveworkSteps(const std::string& steps, const std::string& dir, const std::string& in,
                        const std::string& out) {
  WriteFileText(dir + "/WW.CMD", "batch = \"TRUE\"\nnum_input_files = 1\ninput_filelist[] = " + in +
                                     "\noutput_filelist[] = " + out + "\n" + steps);
  return RunProgram("wavework", {"WW.CMD"}, dir);
}
RunResult Wavework(const std::string& dir, const std::string& in, const std::string& out) {
  return WaveworkSteps("amp_scale = 0.5\n", dir, in, out);
}

// An MRK and an XYZ file placing the first and the last trace of `name`
// (a file of `traces` traces) at the survey's start and final positions.
void WriteMarks(const std::string& dir, const std::string& base, int64_t traces, double start, double final_pos) {
  // Three marks: the splines that spread them to every trace need three.
  const int64_t mid = (traces - 1) / 2;
  const double mid_pos = start + (final_pos - start) * double(mid) / double(std::max<int64_t>(traces - 1, 1));
  WriteFileText(dir + "/" + base + ".MRK",
                "3\n0\n" + std::to_string(mid) + "\n" + std::to_string(traces - 1) + "\n");
  WriteFileText(dir + "/" + base + ".XYZ", "3\n" + std::to_string(start) + " 0 0\n" + std::to_string(mid_pos) +
                                                " 0 0\n" + std::to_string(final_pos) + " 0 0\n");
}

// TRACEWARP's bins for a line: from its first trace in the data's direction,
// twice its trace spacing apart (so never more bins than traces).  A DT1 or
// SEG-Y header's non-zero step places trace i at i x step; a line without
// one (DZT, or a header step of 0) is placed by marks from the survey's
// start at the survey's spacing.
struct WarpPlan {
  bool by_header_step = false;
  double first = 0.0, spacing = 0.0;    // where trace 0 lies, and the next one after it
  double start = 0.0, stop = 0.0, step = 0.0;  // step negative on a line placed backwards
  double bin = 0.0;                      // the bins' width
};
WarpPlan PlanWarp(const Survey& s) {
  WarpPlan w;
  w.by_header_step = s.step && *s.step != 0.0;
  w.first = w.by_header_step ? 0.0 : kStart;
  w.spacing = w.by_header_step ? *s.step : kStep;
  w.bin = 2.0 * std::fabs(w.spacing);
  w.step = std::copysign(w.bin, w.spacing);
  const double length = double(s.traces - 1) * std::fabs(w.spacing);
  w.start = w.first;
  w.stop = w.first + std::copysign(std::floor(length / w.bin) * w.bin, w.spacing);
  return w;
}

RunResult Tracewarp(const std::string& dir, const std::string& in, const std::string& out) {
  const Survey s = ReadSurvey(dir + "/" + in);
  const WarpPlan w = PlanWarp(s);
  std::string marks = "mrk_infilename = \"\"\nxyz_infilename = \"\"\n";
  if (!w.by_header_step) {
    WriteMarks(dir, "TW", s.traces, w.first, w.first + double(s.traces - 1) * w.spacing);
    marks = "mrk_infilename = \"TW.MRK\"\nxyz_infilename = \"TW.XYZ\"\n";
  }
  WriteFileText(dir + "/TW.CMD", "batch = \"TRUE\"\ndat_infilename = \"" + in + "\"\n" + marks + "dat_outfilename = \"" +
                                     out + "\"\nspatial_dir = 0\nspatial_start = " + std::to_string(w.start) +
                                     "\nspatial_stop = " + std::to_string(w.stop) + "\nspatial_step = " +
                                     std::to_string(w.step) + "\nbin_size = " + std::to_string(w.bin) + "\n");
  return RunProgram("tracewarp", {"TW.CMD"}, dir);
}

RunResult Speedfit(const std::string& dir, const std::string& in, const std::string& out) {
  WriteFileText(dir + "/SF.CMD", ExampleCommands("SPEEDFIT.CMD", {{"display_none", "\"TRUE\""},
                                                                  {"dzt_infilename", "\"" + in + "\""},
                                                                  {"dzt_outfilename", "\"" + out + "\""},
                                                                  {"vel_num", "3"}}));
  return RunProgram("speedfit", {"SF.CMD"}, dir);
}

RunResult Midgather(const std::string& dir, const std::string& in, const std::string& out) {
  std::string list;
  for (const char* copy : {"MG1.DZT", "MG2.DZT", "MG3.DZT"}) {
    WriteFileBytes(dir + "/" + copy, ReadFileBytes(dir + "/" + in));
    list += std::string(" ") + copy;
  }
  WriteFileText(dir + "/MG.CMD", ExampleCommands("MIDGATHER.CMD", {{"num_input_files", "3"},
                                                                   {"input_filelist[]", list},
                                                                   {"dzt_outfilename", "\"" + out + "\""}}));
  return RunProgram("midgather", {"MG.CMD"}, dir);
}

// Copies `from` (and its HD) to `to`.
void CopyRadarFile(const std::string& dir, const std::string& from, const std::string& to) {
  WriteFileBytes(dir + "/" + to, ReadFileBytes(dir + "/" + from));
  if (from.size() > 4 && from.substr(from.size() - 4) == ".DT1")
    WriteFileBytes(dir + "/" + to.substr(0, to.size() - 4) + ".HD",
                   ReadFileBytes(dir + "/" + from.substr(0, from.size() - 4) + ".HD"));
}

Survey Same(Survey s) { return s; }
Survey Flipped(Survey s) {
  if (s.start) {
    std::swap(*s.start, *s.final_pos);
    *s.step = -*s.step;
  }
  return s;
}
// Every second trace kept or two traces stacked: half the rate (a DZT's
// scans per metre too), twice the step.
Survey Halved(Survey s) {
  s.tps /= 2.0;
  if (s.spm) *s.spm /= 2.0;
  if (s.step) *s.step *= 2.0;
  return s;
}

const std::vector<const char*> kAllForms = {"Dzt16",      "Dzt32",   "Dt1Recent", "Dt1Suite",
                                            "SegyLittle", "SegyBig", "FieldDt1",  "FieldDzt"};
// FLIPLINE and TRACEMIX copy the input's header: every form, and a current
// unit's file whose gain block lies beyond its header.
const std::vector<const char*> kHeaderCopyForms = {"Dzt16",   "Dzt32",    "Dzt32GainBeyond", "Dt1Recent",
                                                     "Dt1Suite", "SegyLittle", "SegyBig",       "FieldDt1",
                                                     "FieldDzt"};
// WAVEWORK and TRACEWARP read 8- and 16-bit DZT only.
const std::vector<const char*> kGridForms = {"Dzt16",      "Dt1Recent", "Dt1Suite", "SegyLittle",
                                             "SegyBig",    "FieldDt1",  "FieldDzt"};
const std::vector<const char*> kUnsigned16 = {"Dzt16",   "Dt1Recent", "Dt1Suite", "SegyLittle",
                                              "SegyBig", "FieldDt1",  "FieldDzt"};

// A FORMSWAP output of format `to`: the values each format has a place for.
Survey Converted(Survey s, int to) {
  const bool from_dzt = IsDztFormat(s.format);
  if (IsDztFormat(to) || from_dzt) s.start.reset(), s.final_pos.reset(), s.step.reset();
  if (!IsDztFormat(to)) s.spm.reset();
  // A DZT's samples are raised to a power of two at the input's interval.
  int n = 1;
  while (n < s.samples) n *= 2;
  if (IsDztFormat(to) && n != s.samples && s.samples > 1) s.window = s.window / (s.samples - 1) * (n - 1);
  // A DZT states its frequency by an antenna model's name: a frequency no
  // model has has no place there.
  if (IsDztFormat(to) && !from_dzt && DztAntennaModelOfFrequency(s.freq) == nullptr) s.freq = 0;
  s.format = to;
  return s;
}

const std::vector<Writer>& Writers() {
  static const std::vector<Writer> writers = {
      {"FormswapDzt", kAllForms, DZT, Formswap, [](Survey s) { return Converted(s, DZT); }},
      {"FormswapDt1", kAllForms, DT1, Formswap, [](Survey s) { return Converted(s, DT1); }},
      {"FormswapSegy", kAllForms, SEGY, Formswap, [](Survey s) { return Converted(s, SEGY); }},
      {"Wavework", kGridForms, 0, Wavework, Same},
      {"WaveworkStack", kGridForms, 0,
       [](const std::string& d, const std::string& in, const std::string& out) {
         return WaveworkSteps("stack = 2\n", d, in, out);
       },
       Halved},
      {"Flipline", kHeaderCopyForms, 0,
       [](const std::string& d, const std::string& in, const std::string& out) {
         return RunProgram("flipline", {in, out}, d);
       },
       Flipped},
      {"Thinout", kUnsigned16, 0,
       [](const std::string& d, const std::string& in, const std::string& out) {
         return RunProgram("thinout", {in, out, "-1", "-1", "1"}, d);
       },
       Halved},
      {"Tracepack", kUnsigned16, 0,
       [](const std::string& d, const std::string& in, const std::string& out) {
         return RunProgram("tracepack", {in, out, "-1", "-1", "2"}, d);
       },
       Halved},
      {"Tracemix", kHeaderCopyForms, 0,
       [](const std::string& d, const std::string& in, const std::string& out) {
         CopyRadarFile(d, in, "IN2." + in.substr(in.size() - 3));
         return RunProgram("tracemix", {in, "IN2." + in.substr(in.size() - 3), out, "/a"}, d);
       },
       Same},
      {"Tracewarp", kGridForms, 0, Tracewarp,
       [](Survey s) {
         const WarpPlan w = PlanWarp(s);
         // The bins' ends, and the step between them (negative on a line
         // placed backwards), whether the positions came from the header's
         // step or from the MRK and XYZ files.
         if (s.start) *s.start = w.start;
         if (s.final_pos) *s.final_pos = w.stop;
         if (s.step) *s.step = w.step;
         // Binned by distance: no rate in time; the bin width per mark, a
         // DZT's bins per metre.
         s.tps = 0.0;
         s.mpm = w.bin;
         if (s.spm) *s.spm = 1.0 / w.bin;
         return s;
       }},
      {"Speedfit", {"Dzt16", "FieldDzt"}, DZT, Speedfit, nullptr},
      {"Midgather", {"Dzt16", "FieldDzt"}, DZT, Midgather, nullptr},
  };
  return writers;
}

// ---------------------------------------------------------------- readers
struct Pair {
  std::string dir;
  std::string out;  // the writer's output, in `dir`
  Survey survey;    // as its headers state it
  TraceValues samples;
  std::string File(const std::string& name) const { return dir + "/" + name; }
};

struct Reader {
  const char* name;
  std::function<bool(const Pair&)> takes;
  std::function<void(const Pair&)> check;
};

void ExpectRun(const RunResult& r) { EXPECT_EQ(r.status, 0) << r.out << r.err; }

// The output of a trace utility run on the pair's file: recognised as the
// same format, with `want` as its samples.
void ExpectSamples(const Pair& p, const std::string& name, const TraceValues& want) {
  const Survey s = ReadSurvey(p.File(name));
  EXPECT_EQ(s.format, p.survey.format);
  TraceValues got = LibrarySamples(p.File(name), s.format), expected = want;
  // A DZT trace's two marker words are the writer's own (its unmarked value).
  if (IsDztFormat(s.format))
    for (TraceValues* v : {&got, &expected})
      for (std::vector<int64_t>& trace : *v) trace.erase(trace.begin(), trace.begin() + std::min<size_t>(2, trace.size()));
  EXPECT_EQ(got, expected);
}

bool IsDt1OrSegy(const Pair& p) { return p.survey.format == DT1 || p.survey.format == SEGY; }
bool Unsigned16(const Pair& p) {
  GprFileFacts f;
  return GetGprFileFacts(p.File(p.out).c_str(), 0, nullptr, &f) == 0 &&
         (f.data_type == ELEM_U16 || f.data_type == ELEM_S16 || f.data_type == ELEM_U8);
}
bool Any(const Pair&) { return true; }
// WAVEWORK's and TRACEWARP's grid readers take every DZT but one of 32-bit samples.
bool GridReaderTakes(const Pair& p) {
  GprFileFacts f;
  return GetGprFileFacts(p.File(p.out).c_str(), 0, nullptr, &f) == 0 &&
         !(IsDztFormat(p.survey.format) && f.bits_per_sample == 32);
}

std::string RadscopeCmd(const Pair& p, int mode) {
  return "batch = \"TRUE\"\ndisplay_none = \"TRUE\"\nvideo_mode = 257\ndata_infilename = \"" + p.out +
         "\"\npcx_outfilename = \"PAGE.PCX\"\ncoord_mode = " + std::to_string(mode) + "\n";
}

void RadscopeReads(const Pair& p, int mode) {
  WriteFileText(p.File("RS.CMD"), RadscopeCmd(p, mode));
  const RunResult r = RunProgram("radscope", {"RS.CMD"}, p.dir);
  ExpectRun(r);
  EXPECT_EQ(r.out.find("insufficient information"), std::string::npos) << r.out;
  EXPECT_GT(ReadFileBytes(p.File("PAGE.PCX")).size(), 128u);
}

const std::vector<Reader>& Readers() {
  static const std::vector<Reader> readers = {
      {"Probefile", Any,
       [](const Pair& p) {
         const RunResult r = RunProgram("probefile", {p.out}, p.dir);
         ExpectRun(r);
         EXPECT_NE(r.out.find(StorageFormatName(p.survey.format, GprNameStyle::kReport)), std::string::npos) << r.out;
       }},
      {"Headshow", Any, [](const Pair& p) { ExpectRun(RunProgram("headshow", {p.out}, p.dir, "\n\n\n\n")); }},
      {"Formswap", Any,
       [](const Pair& p) {
         // To the other format of the same sample form, read back whole.
         const std::string to = p.survey.format == DT1 ? "R.SGY" : "R.DT1";
         ExpectRun(Formswap(p.dir, p.out, to));
         const Survey s = ReadSurvey(p.File(to));
         EXPECT_EQ(s.format, p.survey.format == DT1 ? SEGY : DT1);
         EXPECT_EQ(s.traces, p.survey.traces);
         GprFileFacts a, b;
         const bool same_type = GetGprFileFacts(p.File(p.out).c_str(), 0, nullptr, &a) == 0 &&
                                GetGprFileFacts(p.File(to).c_str(), 0, nullptr, &b) == 0 && a.data_type == b.data_type;
         if (!IsDztFormat(p.survey.format) && same_type) {
           EXPECT_EQ(LibrarySamples(p.File(to), s.format), p.samples);
         }
       }},
      {"Wavework", GridReaderTakes,
       [](const Pair& p) {
         const std::string to = "R." + Ext(p.survey.format);
         ExpectRun(Wavework(p.dir, p.out, to));
         EXPECT_EQ(ReadSurvey(p.File(to)).traces, p.survey.traces);
       }},
      {"Flipline", Any,
       [](const Pair& p) {
         const std::string to = "R." + Ext(p.survey.format);
         ExpectRun(RunProgram("flipline", {p.out, to}, p.dir));
         ExpectSamples(p, to, TraceValues(p.samples.rbegin(), p.samples.rend()));
       }},
      {"Thinout", Unsigned16,
       [](const Pair& p) {
         const std::string to = "R." + Ext(p.survey.format);
         ExpectRun(RunProgram("thinout", {p.out, to, "-1", "-1", "0"}, p.dir));
         ExpectSamples(p, to, p.samples);
       }},
      {"Tracepack", Unsigned16,
       [](const Pair& p) {
         const std::string to = "R." + Ext(p.survey.format);
         ExpectRun(RunProgram("tracepack", {p.out, to, "-1", "-1", "1"}, p.dir));
         ExpectSamples(p, to, p.samples);
       }},
      {"Tracemix", Any,
       [](const Pair& p) {
         const std::string ext = Ext(p.survey.format), to = "R." + ext;
         CopyRadarFile(p.dir, p.out, "MIX." + ext);
         ExpectRun(RunProgram("tracemix", {p.out, "MIX." + ext, to}, p.dir));
         const Survey s = ReadSurvey(p.File(to));
         EXPECT_EQ(s.format, p.survey.format);
         EXPECT_EQ(s.traces, p.survey.traces);
       }},
      {"RadscopeTraceTime", Any, [](const Pair& p) { RadscopeReads(p, 1); }},
      {"RadscopeTraceTimeInSeconds", [](const Pair& p) { return p.survey.tps > 0.0; },
       [](const Pair& p) { RadscopeReads(p, 3); }},
      {"RadscopeDistance", [](const Pair& p) { return IsDt1OrSegy(p) && p.survey.step && *p.survey.step != 0.0; },
       [](const Pair& p) { RadscopeReads(p, 4); }},
      {"RadscopeSampleNumbers", Any, [](const Pair& p) { RadscopeReads(p, 5); }},
      {"Scanlook",
       [](const Pair& p) {
         // The viewer shows 8- and 16-bit DZT and DT1, and 16-bit little-endian SEG-Y.
         GprFileFacts f;
         if (GetGprFileFacts(p.File(p.out).c_str(), 0, nullptr, &f) != 0) return false;
         if (p.survey.format == SEGY) return f.byte_order == 0 && f.data_type == ELEM_S16;
         return f.bits_per_sample <= 16;
       },
       [](const Pair& p) {
         std::vector<std::string> args = {p.out};
         if (p.survey.format == SEGY) args.push_back("-y");
         const RunResult r = RunProgram("scanlook", args, p.dir, "\x1b", {"GPR_HEADLESS=1"});
         ExpectRun(r);
         EXPECT_EQ(r.out.find("Unknown"), std::string::npos) << r.out;
       }},
      {"Tracewarp", GridReaderTakes,
       [](const Pair& p) {
         const std::string to = "W." + Ext(p.survey.format);
         ExpectRun(Tracewarp(p.dir, p.out, to));
         const Survey s = ReadSurvey(p.File(to));
         EXPECT_EQ(s.format, p.survey.format);
         // The first position and the steps give the last, in either
         // direction (FLIPLINE's lines run backwards), however the bins were
         // placed.
         if (s.start && s.final_pos && s.step) {
           EXPECT_NEAR(*s.start + double(s.traces - 1) * *s.step, *s.final_pos, 1e-3)
               << "start " << *s.start << ", step " << *s.step << ", " << s.traces << " traces";
         }
       }},
      {"Depthcut", Any,
       [](const Pair& p) {
         const std::string base = p.out.substr(0, p.out.size() - 4);
         const double start = p.survey.start.value_or(0.0);
         WriteMarks(p.dir, base, p.survey.traces, start, start + 2.0);
         WriteFileText(p.File("DC.CMD"), ExampleCommands("DEPTHCUT.CMD", {{"num_input_files", "1"},
                                                                          {"input_filelist[]", p.out},
                                                                          {"x_first", std::to_string(start)},
                                                                          {"x_last", std::to_string(start + 2.0)},
                                                                          {"x_columns", "8"},
                                                                          {"y_first", "-0.5"},
                                                                          {"y_last", "0.5"},
                                                                          {"y_rows", "2"},
                                                                          {"z_last", "20"},
                                                                          {"z_layers", "2"}}));
         ExpectRun(RunProgram("depthcut", {"DC.CMD"}, p.dir));
       }},
      {"Speedfit", [](const Pair& p) { return IsDztFormat(p.survey.format) && Unsigned16(p); },
       [](const Pair& p) { ExpectRun(Speedfit(p.dir, p.out, "SF_OUT.DZT")); }},
      {"Midgather", [](const Pair& p) { return IsDztFormat(p.survey.format) && Unsigned16(p); },
       [](const Pair& p) { ExpectRun(Midgather(p.dir, p.out, "MG_OUT.DZT")); }},
  };
  return readers;
}

// ---------------------------------------------------------------- the table
struct PairCase {
  const Writer* writer;
  const InputForm* input;
  const Reader* reader;
};
void PrintTo(const PairCase& c, std::ostream* os) {
  *os << c.writer->name << "_" << c.input->name << "_" << c.reader->name;
}

std::vector<PairCase> AllPairs() {
  std::vector<PairCase> cases;
  for (const Writer& w : Writers())
    for (const InputForm& in : Inputs())
      for (const char* taken : w.inputs)
        if (std::string(taken) == in.name)
          for (const Reader& r : Readers()) cases.push_back({&w, &in, &r});
  return cases;
}

// ---------------------------------------------------------------- the writers' runs, kept
// A writer's run on an input form is the same for every reader of its
// output, so the first case of a writer and form keeps the folder the run
// left (input, command file, output) and the later cases start from a copy
// of it instead of running the writer again.  The kept folder is named by
// the identity of this test program, of the programs and of the example
// command files, so that a rebuild never starts from an older run, and it
// appears whole (renamed into place) or not at all, as cases may run side by
// side.  Only a run that succeeded is kept.
std::string FileStamp(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  const auto time = std::filesystem::last_write_time(path, ec);
  return path.filename().string() + ":" + std::to_string(ec ? 0 : size) + ":" +
         std::to_string(time.time_since_epoch().count()) + ";";
}

const std::string& RunStamp() {
  static const std::string stamp = [] {
    std::string all = FileStamp(std::filesystem::read_symlink("/proc/self/exe"));
    const std::string bin = ProgramBinDir();
    all += bin + ";";
    std::vector<std::string> names;
    std::error_code ec;
    for (const std::string& folder : {bin, std::string(GPR_SOURCE_DIR "/examples")})
      for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.is_regular_file()) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) all += FileStamp(n);
    return FormatText("%016zx", std::hash<std::string>{}(all));
  }();
  return stamp;
}

std::string KeptRunFolder(const PairCase& c) {
  return std::string(GPR_BIN_DIR) + "/../writer_runs/" + c.writer->name + "_" + c.input->name + "_" + RunStamp();
}

void CopyFolderFiles(const std::string& from, const std::string& to) {
  for (const auto& e : std::filesystem::directory_iterator(from))
    if (e.is_regular_file()) std::filesystem::copy_file(e.path(), to + "/" + e.path().filename().string());
}

void KeepRun(const std::string& kept, const PairCase& c, const std::string& dir) {
  std::error_code ec;
  if (std::filesystem::exists(kept, ec)) return;
  const std::string parent = std::filesystem::path(kept).parent_path().string();
  std::filesystem::create_directories(parent, ec);
  // Older runs of this writer and form are of an older build.
  const std::string prefix = std::string(c.writer->name) + "_" + c.input->name + "_";
  for (const auto& e : std::filesystem::directory_iterator(parent, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() == prefix.size() + 16 && name.compare(0, prefix.size(), prefix) == 0)
      std::filesystem::remove_all(e.path(), ec);
  }
  const std::string part = kept + FormatText(".%d.part", int(getpid()));
  std::filesystem::create_directory(part, ec);
  if (ec) return;
  CopyFolderFiles(dir, part);
  std::filesystem::rename(part, kept, ec);  // a case beside this one may have kept its own first
  if (ec) std::filesystem::remove_all(part, ec);
}

class WriterReader : public ::testing::TestWithParam<PairCase> {};

TEST_P(WriterReader, OutputIsReadWholeByTheReader) {
  const PairCase& c = GetParam();
  TempDir dir;
  const int out_format = c.writer->out_format != 0 ? c.writer->out_format : c.input->format;
  Pair p;
  p.dir = dir.path;
  p.out = "OUT." + Ext(out_format);
  const std::string kept = KeptRunFolder(c);
  std::error_code ec;
  if (std::filesystem::is_directory(kept, ec)) {
    CopyFolderFiles(kept, dir.path);
  } else {
    if (!c.input->write(dir.path)) GTEST_SKIP() << FieldDataAbsent();
    const RunResult w = c.writer->run(dir.path, c.input->file, p.out);
    ASSERT_EQ(w.status, 0) << w.out << w.err;
    KeepRun(kept, c, dir.path);
  }
  p.survey = ReadSurvey(p.File(p.out));
  if (p.survey.format != out_format) {
    GprFileFacts f;
    const int status = GetGprFileFacts(p.File(p.out).c_str(), 0, nullptr, &f);
    FAIL() << "the output is not recognised as " << Ext(out_format) << ": facts status " << status
           << " (recognition " << f.type_status << ", format " << f.storage_format << "), "
           << ReadFileBytes(p.File(p.out)).size() << " bytes, read again as format " << ReadSurvey(p.File(p.out)).format;
  }
  p.samples = LibrarySamples(p.File(p.out), out_format);
  ASSERT_FALSE(p.samples.empty());
  EXPECT_EQ(p.samples, PlainSamples(p.File(p.out), out_format));
  if (c.writer->expect) {
    const Survey in = ReadSurvey(dir.File(c.input->file));
    // The input must still read as it did before the writer ran (a writer
    // that touched its input would show here, not as a list of survey values).
    GprFileFacts again;
    ASSERT_NE(in.format, 0)
        << c.input->file << " is no longer read as its format after the writer ran: facts status "
        << GetGprFileFacts(dir.File(c.input->file).c_str(), 0, nullptr, &again) << ", "
        << ReadFileBytes(dir.File(c.input->file)).size() << " bytes";
    EXPECT_EQ(SurveyDifferences(c.writer->expect(in), p.survey), "");
  }
  if (!c.reader->takes(p)) GTEST_SKIP() << c.reader->name << " does not take this form of file";
  c.reader->check(p);
}

INSTANTIATE_TEST_SUITE_P(Pairs, WriterReader, ::testing::ValuesIn(AllPairs()), [](const auto& info) {
  const PairCase& c = info.param;
  return std::string(c.writer->name) + "_" + c.input->name + "_" + c.reader->name;
});

}  // namespace
