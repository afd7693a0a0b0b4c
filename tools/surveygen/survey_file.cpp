#include "survey_file.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "radarfile.h"

namespace {

// Amplitude 1 (the direct wave's peak) spans this share of half the range.
constexpr double kUnitShare = 0.35;

// The file name without folders and extension, as the header keeps it.
std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = base.find('.');
  return dot == std::string::npos ? base : base.substr(0, dot);
}

// The antenna name a unit writes for its antenna's centre frequency:
// "400MHz", "1.5GHz".
std::string AntennaName(double mhz) {
  return mhz >= 1000.0 ? FormatText("%gGHz", mhz / 1000.0) : FormatText("%gMHz", mhz);
}

DztDateStruct Today() {
  LocalTime t = CurrentLocalTime();
  return DztDateStruct{unsigned(t.second / 2), unsigned(t.minute), unsigned(t.hour), unsigned(t.day),
                       unsigned(t.month), t.year >= 1980 ? unsigned(t.year - 1980) : 0u};
}

// The header layout of a current unit's 32-bit file: the range-gain block
// (one point) beyond the 1024 header bytes, in the extended header after
// every channel's header (rh_rgain 2048 for one channel; counted, like every
// offset, from the start of the channel's header), and an empty text area
// at byte 512.  The file's data offset is kRecentDztHeaderKb kilobytes.
void SetRecentDztLayout(DztHdr* h, int channels) {
  std::fill(h->bytes.begin() + ptrdiff_t(dzt_off::range_gain), h->bytes.end(), uint8_t(0));
  h->set_rh_data(uint16_t(kRecentDztHeaderKb));
  h->set_rh_rgain(uint16_t((channels + 1) * int(DZT_HDR_BYTES)));
  h->set_rh_nrgain(6);
  h->set_rh_text(512);
  h->set_rh_ntext(0);
  h->set_rh_proc(512);
  h->set_rh_nproc(0);
  h->set_rh_chksum(DztHdrChecksum(*h));
}

}  // namespace

double SurveyModelPeak(const std::vector<SurveyModel>& models, int first) {
  double peak = 0.0;
  for (const SurveyModel& m : models) {
    std::vector<double> v(static_cast<size_t>(m.p.samples));
    for (int64_t t = 0; t < m.p.traces; ++t) {
      SurveyTrace(m, t, v.data());
      for (size_t i = size_t(std::max(first, 0)); i < v.size(); ++i) peak = std::max(peak, std::abs(v[i]));
    }
  }
  return peak;
}

double SurveyStoredUnit(const std::vector<SurveyModel>& models, int first, double amplitude) {
  if (!(amplitude > 0.0)) return 0.0;
  const double peak = SurveyModelPeak(models, first);
  return peak > 0.0 ? amplitude / peak : amplitude;
}

void SurveyTraceStored(const SurveyModel& m, int64_t trace, int bits, uint32_t* out, bool is_signed,
                       double unit) {
  const int n = m.p.samples;
  std::vector<double> v(static_cast<size_t>(n));
  SurveyTrace(m, trace, v.data());
  const double zero = std::ldexp(1.0, bits - 1), top = 2 * zero - 1;
  const double scale = unit > 0.0 ? unit : kUnitShare * zero;
  for (int i = 0; i < n; ++i) {
    const double stored = std::clamp(std::round(zero + v[size_t(i)] * scale), 0.0, top);
    // Two's complement of (stored - zero): the same bits with the top one flipped.
    out[i] = is_signed ? uint32_t(int64_t(stored) - int64_t(zero)) : uint32_t(stored);
  }
  const uint32_t high = uint32_t(bits - 8);
  out[0] = uint32_t(top);
  if (n > 1) out[1] = (SurveyTraceMarked(m, trace) ? 0xE8u : 0xF1u) << high;
}

int StageDztSurvey(const char* filename, const SurveyFileOptions& opt, OutputFile& out, std::string* error) {
  const SurveyParams& p = opt.model;
  auto refuse = [&](const char* why) {
    if (error) *error = why;
    return -1;
  };
  if (opt.bits != 8 && opt.bits != 16 && opt.bits != 32) return refuse("bits must be 8, 16 or 32");
  if (opt.recent && opt.bits == 8) return refuse("a recent unit's DZT is written with 16 or 32 bits");
  // A current unit's 16-bit line counts its scans in the marker words; its
  // 32-bit line has the extended header (and keeps its marks apart).
  const bool extended = opt.recent && opt.bits == 32;
  if (opt.channels < 1 || opt.channels > 4) return refuse("channels must be 1 to 4");
  if (!(opt.amplitude >= 0.0) || opt.amplitude >= std::ldexp(1.0, opt.bits - 1))
    return refuse("the amplitude must lie within half the sample range");
  if (p.samples < 2 || p.samples > 32768) return refuse("samples must be 2 to 32768");
  if (p.traces < 1) return refuse("traces must be at least 1");

  std::vector<SurveyModel> models;
  std::vector<DztHdr> hdrs(size_t(opt.channels));
  std::vector<const DztHdr*> hdr_ptrs;
  const std::string name = BaseName(filename);
  const DztDateStruct created = Today();
  // rh_zero is a 16-bit field: the mid value of 8 and 16-bit samples, 0 for 32 bits.
  const uint16_t zero = opt.bits == 32 ? 0 : uint16_t(1u << (opt.bits - 1));
  const uint8_t dtype = opt.bits == 8 ? DZT_DTYPE_U8 : opt.bits == 16 ? DZT_DTYPE_U16
                        : extended ? DZT_DTYPE_S32 : DZT_DTYPE_U32;
  for (int c = 0; c < opt.channels; ++c) {
    SurveyParams pc = p;
    pc.seed = p.seed + uint64_t(c);
    models.push_back(BuildSurveyModel(pc));
    std::string text = "SURVEYGEN synthetic line: seed " + std::to_string(pc.seed) + ", " +
                       std::to_string(p.frequency_mhz) + " MHz, " + std::to_string(p.velocity_m_ns) + " m/ns\n";
    float spm = p.trace_step_m > 0 ? float(1.0 / p.trace_step_m) : 0.0f;
    float epsr = float((0.2998 / p.velocity_m_ns) * (0.2998 / p.velocity_m_ns));
    DztHeaderValues v;
    v.hdr_num = c + 1;
    v.rh_nsamp = uint16_t(p.samples), v.rh_bits = uint16_t(opt.bits), v.rh_zero = int16_t(zero);
    v.rh_sps = 64.0f, v.rh_spm = spm, v.rh_mpm = float(p.trace_step_m * p.tick_every), v.rh_position = 0.0f;
    v.rh_range = float(p.time_window_ns), v.rh_npass = 0, v.rh_nchan = uint16_t(opt.channels);
    v.rh_epsr = epsr, v.rh_top = 0.0f, v.rh_depth = float(p.velocity_m_ns * p.time_window_ns / 2);
    v.rh_dtype = dtype;
    v.antname = AntennaName(p.frequency_mhz), v.name = name, v.text = text;
    v.create_date = created;
    if (extended) v.text.clear();  // a current unit's 32-bit header holds no text
    SetDzt5xHeader(v, &hdrs[size_t(c)]);
    if (extended) SetRecentDztLayout(&hdrs[size_t(c)], opt.channels);
    hdr_ptrs.push_back(&hdrs[size_t(c)]);
  }

  const double unit = SurveyStoredUnit(models, 2, opt.amplitude);
  if (!out.Open(filename)) return 3;
  DztTraceWriter w;
  int status = w.Open(out, p.samples, opt.bits, opt.channels, hdr_ptrs.data());
  if (status != 0) return status;
  if (opt.recent && !extended) w.marks.style = DztMarkStyle::kScanCounter;
  if (extended) {
    // The rest of the extended header, up to the first scan, with each
    // channel's range-gain block where its header places it.
    const size_t headers = size_t(opt.channels) * DZT_HDR_BYTES;
    std::vector<uint8_t> rest(size_t(kRecentDztHeaderKb) * 1024 - headers, 0);
    for (int c = 0; c < opt.channels; ++c) {
      uint8_t* block = &rest[size_t(c) * DZT_HDR_BYTES + hdrs[size_t(c)].rh_rgain() - headers];
      PutLeU16(block, 1);
      PutLeF32(block + 2, kRecentDztGainDb);
    }
    if (!out.Write(rest.data(), rest.size())) return 4;
  }
  // One run of scans at a time: the channels of a scan are consecutive columns.
  const int64_t run = std::max<int64_t>(1, (int64_t(4) << 20) / (int64_t(p.samples) * opt.bits / 8 * opt.channels));
  std::vector<uint32_t> values(size_t(p.samples));
  GprGrid<uint8_t> g8;
  GprGrid<uint16_t> g16;
  GprGrid<uint32_t> g32;
  for (int64_t first = 0; first < p.traces && status == 0; first += run) {
    const int64_t n = std::min(run, p.traces - first);
    const int64_t cols = n * opt.channels;
    if (opt.bits == 8) g8.Resize(cols, p.samples); else if (opt.bits == 16) g16.Resize(cols, p.samples);
    else g32.Resize(cols, p.samples);
    for (int64_t t = 0; t < n; ++t)
      for (int c = 0; c < opt.channels; ++c) {
        SurveyTraceStored(models[size_t(c)], first + t, opt.bits, values.data(), extended, unit);
        // A scan counter's mark (the writer numbers the scans).
        if (w.marks.style == DztMarkStyle::kScanCounter)
          values[1] = SurveyTraceMarked(models[size_t(c)], first + t) ? DztCounterMarkValue(opt.bits / 8) : 0;
        int64_t col = t * opt.channels + c;
        if (opt.bits == 8)
          std::copy(values.begin(), values.end(), g8[col]);
        else if (opt.bits == 16)
          std::copy(values.begin(), values.end(), g16[col]);
        else
          std::copy(values.begin(), values.end(), g32[col]);
      }
    status = opt.bits == 8 ? w.WriteTraces(ViewOf(g8), 0, cols)
             : opt.bits == 16 ? w.WriteTraces(ViewOf(g16), 0, cols) : w.WriteTraces(ViewOf(g32), 0, cols);
  }
  if (status == 0) status = w.Close();
  // An unfinished file is removed when it is not committed.
  if (status == 0 && !out.Finish()) status = 5;
  return status;
}

int WriteDztSurvey(const char* filename, const SurveyFileOptions& opt, std::string* error) {
  OutputFile out;
  const int status = StageDztSurvey(filename, opt, out, error);
  return status == 0 && !CommitOutputs({&out}) ? 5 : status;
}

void SurveyTraceSigned16(const SurveyModel& m, int64_t trace, int16_t* out, double unit) {
  std::vector<double> v(static_cast<size_t>(m.p.samples));
  SurveyTrace(m, trace, v.data());
  const double scale = unit > 0.0 ? unit : kUnitShare * 32768.0;
  for (int i = 0; i < m.p.samples; ++i)
    out[i] = int16_t(std::clamp(std::round(v[size_t(i)] * scale), -32768.0, 32767.0));
}

namespace {

// Checks shared by the trace-header formats; empty when writable.
const char* SingleChannelRefusal(const SurveyFileOptions& opt) {
  if (opt.bits != 16) return "DT1 and SEG-Y surveys are written with 16 bits";
  if (opt.channels != 1) return "DT1 and SEG-Y surveys have one channel";
  if (opt.model.samples < 2 || opt.model.samples > 32767) return "samples must be 2 to 32767";
  if (opt.model.traces < 1) return "traces must be at least 1";
  if (!(opt.amplitude >= 0.0) || opt.amplitude >= 32768.0) return "the amplitude must lie within half the sample range";
  return nullptr;
}

// Streams trace header + samples for every trace through one buffer.
template <typename MakeHeader>
int StreamTraces(OutputFile& out, const SurveyModel& m, double amplitude, int header_bytes, MakeHeader make_header) {
  const double unit = SurveyStoredUnit({m}, 0, amplitude);
  const size_t n = size_t(std::max(m.p.samples, 0));
  std::vector<uint8_t> rec(size_t(std::max(header_bytes, 0)) + 2 * n);
  std::vector<int16_t> s(n);
  for (int64_t t = 0; t < m.p.traces; ++t) {
    make_header(t, rec.data());
    SurveyTraceSigned16(m, t, s.data(), unit);
    for (size_t i = 0; i < n; ++i) PutLeI16(&rec[size_t(header_bytes) + 2 * i], s[i]);
    if (!out.Write(rec.data(), rec.size())) return kSurveyWriteFailed;
  }
  return 0;
}

// The HD values and SEG-Y cards of a survey line: dated today, traces
// `step` apart with a tick every `tick_every` traces, 400 V pulser, 0.1 m
// separation, one stack, no history.
GprHeaderValues SurveyHeaderValues(const SurveyParams& p, const char* filename) {
  const LocalTime now = CurrentLocalTime();
  GprHeaderValues v;
  v.day = now.day;
  v.month = now.month;
  v.year = now.year;
  v.num_traces = long(p.traces);
  v.num_samples = p.samples;
  v.total_time_ns = int(p.time_window_ns);
  v.final_pos = double(p.traces - 1) * p.trace_step_m;
  v.step_size = p.trace_step_m;
  v.pos_units = "m";
  v.ant_freq = p.frequency_mhz;
  v.ant_sep = 0.1;
  v.pulser_voltage = 400.0;
  v.num_stacks = 1;
  v.survey_mode = "Reflection";
  v.source_filename = filename;
  v.job_number = "0000";
  v.title1 = "SURVEYGEN synthetic line";
  v.traces_per_sec = 64.0;
  v.meters_per_mark = p.trace_step_m * p.tick_every;
  return v;
}

// Closes a complete file, to be put in place with the rest of its set; an
// unfinished one is removed.
int FinishWritten(OutputFile& out, int status) {
  if (status != 0) {
    out.Discard();
    return status;
  }
  return out.Finish() ? 0 : kSurveyWriteFailed;
}

}  // namespace

int StageDt1Survey(const char* filename, const SurveyFileOptions& opt, OutputFile& out, OutputFile& hd_out,
                   std::string* error) {
  if (const char* why = SingleChannelRefusal(opt)) {
    if (error) *error = why;
    return -1;
  }
  const SurveyParams& p = opt.model;
  std::string hd = CompanionHdName(filename);
  if (hd.empty()) {
    if (error) *error = "a DT1 file name must end in .DT1";
    return -1;
  }
  if (!hd_out.Open(hd)) return kSurveyHeaderStatusBase + 2;
  int status = SaveSsHdFile(SurveyHeaderValues(p, filename), hd_out, SsHdLayout::kLabelled);
  if (status == 0 && !hd_out.Finish()) status = 3;
  if (status != 0) return kSurveyHeaderStatusBase + status;
  if (!out.Open(filename)) return kSurveyWriteFailed;
  SurveyModel m = BuildSurveyModel(p);
  status = StreamTraces(out, m, opt.amplitude, kSsTraceHdrBytes, [&](int64_t t, uint8_t* rec) {
    SsTraceHdr h;
    if (opt.recent)
      SetSsTraceHdr(float(t + 1), float(double(t) * p.trace_step_m), float(p.samples), 0.0f, 2.0f,
                    kRecentDt1Word6, 8.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, nullptr, &h);
    else
      SetSsTraceHdr(float(t + 1), float(double(t) * p.trace_step_m), float(p.samples), 0.0f, 2.0f, float(t + 1),
                    1.0f, float(p.time_window_ns), 0.0f, 0.0f, 0.0f, 0.0f, nullptr, &h);
    std::copy(h.b, h.b + kSsTraceHdrBytes, rec);
  });
  return FinishWritten(out, status);
}

int WriteDt1Survey(const char* filename, const SurveyFileOptions& opt, std::string* error) {
  OutputFile out, hd;
  const int status = StageDt1Survey(filename, opt, out, hd, error);
  return status == 0 && !CommitOutputs({&out, &hd}) ? kSurveyWriteFailed : status;
}

int StageSegySurvey(const char* filename, const SurveyFileOptions& opt, OutputFile& out, std::string* error) {
  if (const char* why = SingleChannelRefusal(opt)) {
    if (error) *error = why;
    return -1;
  }
  const SurveyParams& p = opt.model;
  SegyReelHdr reel;
  int status = SetSgyFileHeader(SurveyHeaderValues(p, filename), nullptr, kSgyFormatInt16, &reel);
  if (status != 0) return kSurveyHeaderStatusBase + status;
  if (!out.Open(filename)) return kSurveyWriteFailed;
  status = out.Write(reel.b, kSegyReelHdrBytes) ? 0 : kSurveyWriteFailed;
  const int interval_ps = int(p.time_window_ns * 1000.0 / (p.samples - 1));
  SurveyModel m = BuildSurveyModel(p);
  if (status == 0)
    status = StreamTraces(out, m, opt.amplitude, kSegyTraceHdrBytes, [&](int64_t t, uint8_t* rec) {
      SegyTraceHdr h;
      SetSgyTraceHeader(long(t + 1), 0.1, 0.0, double(t) * p.trace_step_m, 0, p.samples, interval_ps, &h);
      std::copy(h.b, h.b + kSegyTraceHdrBytes, rec);
    });
  return FinishWritten(out, status);
}

int WriteSegySurvey(const char* filename, const SurveyFileOptions& opt, std::string* error) {
  OutputFile out;
  const int status = StageSegySurvey(filename, opt, out, error);
  return status == 0 && !CommitOutputs({&out}) ? kSurveyWriteFailed : status;
}
