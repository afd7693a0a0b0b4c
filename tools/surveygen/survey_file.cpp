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

DztDateStruct Today() {
  LocalTime t = CurrentLocalTime();
  return DztDateStruct{unsigned(t.second / 2), unsigned(t.minute), unsigned(t.hour), unsigned(t.day),
                       unsigned(t.month), t.year >= 1980 ? unsigned(t.year - 1980) : 0u};
}

}  // namespace

void SurveyTraceStored(const SurveyModel& m, int64_t trace, int bits, uint32_t* out) {
  const int n = m.p.samples;
  std::vector<double> v(static_cast<size_t>(n));
  SurveyTrace(m, trace, v.data());
  const double zero = std::ldexp(1.0, bits - 1), top = 2 * zero - 1;
  for (int i = 0; i < n; ++i)
    out[i] = uint32_t(std::clamp(std::round(zero + v[size_t(i)] * kUnitShare * zero), 0.0, top));
  const uint32_t high = uint32_t(bits - 8);
  out[0] = uint32_t(top);
  if (n > 1) out[1] = (SurveyTraceMarked(m, trace) ? 0xE8u : 0xF1u) << high;
}

int WriteDztSurvey(const char* filename, const SurveyFileOptions& opt, std::string* error) {
  const SurveyParams& p = opt.model;
  auto refuse = [&](const char* why) {
    if (error) *error = why;
    return -1;
  };
  if (opt.bits != 8 && opt.bits != 16) return refuse("bits must be 8 or 16");
  if (opt.channels < 1 || opt.channels > 4) return refuse("channels must be 1 to 4");
  if (p.samples < 2 || p.samples > 32768) return refuse("samples must be 2 to 32768");
  if (p.traces < 1) return refuse("traces must be at least 1");

  std::vector<SurveyModel> models;
  std::vector<DztHdr> hdrs(size_t(opt.channels));
  std::vector<const DztHdr*> hdr_ptrs;
  const std::string name = BaseName(filename);
  const DztDateStruct created = Today();
  const uint16_t zero = uint16_t(1u << (opt.bits - 1));
  for (int c = 0; c < opt.channels; ++c) {
    SurveyParams pc = p;
    pc.seed = p.seed + uint64_t(c);
    models.push_back(BuildSurveyModel(pc));
    std::string text = "SURVEYGEN synthetic line: seed " + std::to_string(pc.seed) + ", " +
                       std::to_string(p.frequency_mhz) + " MHz, " + std::to_string(p.velocity_m_ns) + " m/ns\n";
    float spm = p.trace_step_m > 0 ? float(1.0 / p.trace_step_m) : 0.0f;
    float epsr = float((0.2998 / p.velocity_m_ns) * (0.2998 / p.velocity_m_ns));
    SetDzt5xHeader(c + 1, uint16_t(p.samples), uint16_t(opt.bits), int16_t(zero), 64.0f, spm,
                   float(p.trace_step_m * p.tick_every), 0.0f, float(p.time_window_ns), 0, uint16_t(opt.channels),
                   epsr, 0.0f, float(p.velocity_m_ns * p.time_window_ns / 2), opt.bits == 8 ? DZT_DTYPE_U8 : DZT_DTYPE_U16,
                   "SYNTH", name.c_str(), text.c_str(), 0, nullptr, 0, nullptr, &created, &hdrs[size_t(c)]);
    hdr_ptrs.push_back(&hdrs[size_t(c)]);
  }

  DztTraceWriter w;
  int status = w.Open(filename, p.samples, opt.bits, opt.channels, hdr_ptrs.data());
  if (status != 0) return status;
  // One run of scans at a time: the channels of a scan are consecutive columns.
  const int64_t run = std::max<int64_t>(1, (int64_t(4) << 20) / (int64_t(p.samples) * opt.bits / 8 * opt.channels));
  std::vector<uint32_t> values(size_t(p.samples));
  GprGrid<uint8_t> g8;
  GprGrid<uint16_t> g16;
  for (int64_t first = 0; first < p.traces && status == 0; first += run) {
    const int64_t n = std::min(run, p.traces - first);
    const int64_t cols = n * opt.channels;
    if (opt.bits == 8) g8.Resize(cols, p.samples); else g16.Resize(cols, p.samples);
    for (int64_t t = 0; t < n; ++t)
      for (int c = 0; c < opt.channels; ++c) {
        SurveyTraceStored(models[size_t(c)], first + t, opt.bits, values.data());
        int64_t col = t * opt.channels + c;
        if (opt.bits == 8)
          std::copy(values.begin(), values.end(), g8[col]);
        else
          std::copy(values.begin(), values.end(), g16[col]);
      }
    status = opt.bits == 8 ? w.WriteTraces(ViewOf(g8), 0, cols) : w.WriteTraces(ViewOf(g16), 0, cols);
  }
  int close_status = w.Close();
  return status != 0 ? status : close_status;
}
