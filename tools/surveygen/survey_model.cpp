/*
 * Computes synthetic radar traces from a small model. BuildSurveyModel draws four undulating
 * layers and a set of point targets from the seed once. SurveyTrace then sums Ricker wavelets for
 * the direct wave and every reflector at one trace's position, and adds noise and a baseline
 * drift. Each trace seeds its own noise generator from the seed and its trace number, so traces
 * can be computed in any order and repeat exactly. Gather modes replace the layers and targets
 * with the flat events of kGatherEvents at hyperbolic moveout, and site lines use the fixed pipe
 * and dipping layer instead of the model's own reflectors.
 */
#include "survey_model.h"

#include <cmath>

namespace {

// Advances the state in place by a fixed step and mixes the result with two xor-shift-multiply
// rounds, so consecutive outputs of one state look unrelated.
uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Ricker wavelet of centre frequency f (MHz) at time t (ns).
double Ricker(double f_mhz, double t_ns) {
  // The 1e-3 turns MHz x ns into cycles, and a becomes (pi f t)^2, so the wavelet is 1 at t = 0
  // and crosses zero where 2a = 1.
  double a = M_PI * f_mhz * t_ns * 1e-3;
  a *= a;
  return (1.0 - 2.0 * a) * std::exp(-a);
}

}  // namespace

// Keeps the top 53 bits of the mixed value and scales them by 2^-53, so the result lies in [0, 1)
// and is exact in a double.
double SurveyUniform(uint64_t& state) { return double(SplitMix(state) >> 11) * (1.0 / 9007199254740992.0); }

// The line's midpoint, length / 2 along, lands on (length / 2, site_y_m) whatever the heading;
// heading 90 runs the line along +Y with x fixed at length / 2.
void SurveySitePosition(const SurveyParams& p, double along, double* x, double* y) {
  const double length = double(p.traces) * p.trace_step_m;
  const double h = p.heading_deg * M_PI / 180.0;
  *x = length / 2 + (along - length / 2) * std::cos(h);
  *y = p.site_y_m + (along - length / 2) * std::sin(h);
}

SurveyModel BuildSurveyModel(const SurveyParams& p) {
  SurveyModel m;
  m.p = p;
  if (p.site) return m;  // a site line has the site's reflectors only
  // Gives the layout its own sequence, apart from the per-trace noise in SurveyTrace, which starts
  // from seed << 32 mixed with the trace number.
  uint64_t st = p.seed * 7919 + 17;
  double window = p.time_window_ns;
  double length = double(p.traces) * p.trace_step_m;
  int nlayers = 4;
  for (int i = 0; i < nlayers; ++i) {
    SurveyModel::Layer l;
    // Layer i starts at 0.2 + 0.17 i of the window plus up to 0.05 more: with 50 ns, near 10,
    // 18.5, 27 and 35.5 ns. The gap of at least 0.12 of the window exceeds two undulations of at
    // most 0.04 each, so layers never cross.
    l.t0_ns = window * (0.2 + 0.17 * i + 0.05 * SurveyUniform(st));
    // Signs alternate and magnitudes shrink by 15 % per layer: 0.45, -0.2975, 0.315, -0.1925.
    l.amplitude = (i % 2 == 0 ? 0.45 : -0.35) * (1.0 - 0.15 * i);
    l.undulation_ns = window * (0.01 + 0.03 * SurveyUniform(st));
    // A zero length would make the wavelength 0 and divide by zero in SurveyTrace's sine, so 1 m
    // is used instead.
    l.wavelength_m = (length > 0 ? length : 1.0) * (0.3 + 0.7 * SurveyUniform(st));
    l.phase = 2 * M_PI * SurveyUniform(st);
    m.layers.push_back(l);
  }
  // About one point target per 40 traces, at least three.
  int ntargets = int(p.traces / 40);
  // With the default 200 traces, 200 / 40 gives 5 targets; the clamp to 3..400 keeps hyperbolas on
  // short lines and bounds the per-trace loop on long ones.
  if (ntargets < 3) ntargets = 3;
  if (ntargets > 400) ntargets = 400;
  for (int i = 0; i < ntargets; ++i) {
    SurveyModel::Target t;
    // Target i sits in the middle of the i-th of ntargets equal slots, moved by at most 0.2 of a
    // slot, so targets stay in order and on the line.
    t.x_m = length * (i + 0.5 + 0.4 * (SurveyUniform(st) - 0.5)) / ntargets;
    t.t0_ns = window * (0.25 + 0.6 * SurveyUniform(st));
    t.amplitude = 0.5 + 0.4 * SurveyUniform(st);
    m.targets.push_back(t);
  }
  return m;
}

// Trace positions are trace x trace_step_m, and dt places the first and last samples at 0 and
// time_window_ns.
void SurveyTrace(const SurveyModel& m, int64_t trace, double* out) {
  const SurveyParams& p = m.p;
  int n = p.samples;
  double dt = n > 1 ? p.time_window_ns / double(n - 1) : p.time_window_ns;
  double x = double(trace) * p.trace_step_m;
  // One wavelet cycle in ns, 2.5 ns at 400 MHz; a non-positive frequency uses the whole window
  // instead.
  double period = p.frequency_mhz > 0 ? 1000.0 / p.frequency_mhz : p.time_window_ns;
  // Amplitudes decay with time as the wave spreads and is absorbed.
  double tau = p.time_window_ns * 0.35;
  double direct_t = p.time_window_ns * 0.06;
  uint64_t st = (p.seed << 32) ^ uint64_t(trace) * 0x9E3779B97F4A7C15ULL;
  double wow_phase = 2 * M_PI * x / (p.trace_step_m * 500.0);
  for (int i = 0; i < n; ++i) out[i] = 0.0;

  // Adds the wavelet only within 1.5 periods of its centre, clamped to samples 0..n-1; a centre
  // far outside the window gives an empty range and adds nothing.
  auto add_wavelet = [&](double t_center, double amp) {
    // Sample range in double first: a wavelet far longer than the window
    // reaches sample numbers no int holds.
    double lo_d = std::trunc((t_center - 1.5 * period) / dt), hi_d = std::trunc((t_center + 1.5 * period) / dt) + 1;
    int lo = lo_d < 0 ? 0 : lo_d > n ? n : int(lo_d);
    int hi = hi_d > n - 1 ? n - 1 : hi_d < -1 ? -1 : int(hi_d);
    for (int i = lo; i <= hi; ++i) out[i] += amp * Ricker(p.frequency_mhz, i * dt - t_center);
  };

  if (p.gather != SurveyParams::Gather::kLine) {
    // Time zero is sample 0; every event arrives at sqrt(t0^2 + X^2 / v^2).
    double sep = p.gather == SurveyParams::Gather::kCmp ? p.offset_start_m + double(trace) * p.offset_step_m
                                                        : p.offset_m;
    // The direct air wave travels at 0.3 m/ns, so a 1.5 m separation puts it at 5 ns.
    add_wavelet(sep / 0.3, 1.0);
    for (const GatherEvent& e : kGatherEvents) {
      double t0 = e.t0_fraction * p.time_window_ns;
      // With t0 = 0.25 x 50 = 12.5 ns, 1 m separation and 0.12 m/ns: sqrt(156.25 + 69.4) is about
      // 15.0 ns.
      double t = std::sqrt(t0 * t0 + sep * sep / (e.velocity_m_ns * e.velocity_m_ns));
      add_wavelet(t, e.amplitude);
    }
    // Three uniforms minus 1.5 give zero-mean, bell-shaped noise in (-1.5, 1.5), scaled by
    // p.noise; gathers get no baseline drift.
    for (int i = 0; i < n; ++i) out[i] += p.noise * (SurveyUniform(st) + SurveyUniform(st) + SurveyUniform(st) - 1.5);
    return;
  }
  add_wavelet(direct_t, 1.0);
  if (p.site) {
    double sx, sy;
    SurveySitePosition(p, x, &sx, &sy);
    const double length = double(p.traces) * p.trace_step_m;
    const double a = kSitePipeAngleDeg * M_PI / 180.0;
    // Horizontal distance to the pipe's axis.
    const double d = std::fabs((sx - length / 2) * std::sin(a) - sy * std::cos(a));
    const double t0 = kSitePipeT0 * p.time_window_ns;
    // The factor 4 makes the time two-way, covering distance d down and back.
    const double t = std::sqrt(t0 * t0 + 4.0 * d * d / (p.velocity_m_ns * p.velocity_m_ns));
    if (t <= p.time_window_ns + period) add_wavelet(t, kSitePipeAmplitude * std::exp(-t / tau) * t0 / t);
    // The layer deepens by kSiteLayerDip of the window per metre of Y: at Y = 2 m it lies at 0.55
    // + 0.08 = 0.63 of the window.
    const double tl = p.time_window_ns * (kSiteLayerT0 + kSiteLayerDip * sy);
    add_wavelet(tl, kSiteLayerAmplitude * std::exp(-tl / tau));
  }
  for (const auto& l : m.layers) {
    double t = l.t0_ns + l.undulation_ns * std::sin(2 * M_PI * x / l.wavelength_m + l.phase);
    add_wavelet(t, l.amplitude * std::exp(-t / tau));
  }
  for (const auto& tg : m.targets) {
    double dx = x - tg.x_m;
    // With t0 = 20 ns, 0.5 m away and 0.1 m/ns: sqrt(400 + 100) is about 22.4 ns; arrivals more
    // than a period past the window are skipped.
    double t = std::sqrt(tg.t0_ns * tg.t0_ns + 4.0 * dx * dx / (p.velocity_m_ns * p.velocity_m_ns));
    if (t > p.time_window_ns + period) continue;
    // Limbs fade with distance from the apex.
    double amp = tg.amplitude * std::exp(-t / tau) * tg.t0_ns / t;
    add_wavelet(t, amp);
  }
  for (int i = 0; i < n; ++i) {
    double t = i * dt;
    // The drift repeats every 1.3 windows in time, its phase turns once every 500 traces, and its
    // strength varies between 0.2 and 1.0 of p.wow along the line.
    double wow = p.wow * std::sin(2 * M_PI * t / (p.time_window_ns * 1.3) + wow_phase) *
                 (0.6 + 0.4 * std::sin(wow_phase * 0.37));
    double noise = p.noise * (SurveyUniform(st) + SurveyUniform(st) + SurveyUniform(st) - 1.5);
    out[i] += wow + noise;
  }
}

bool SurveyTraceMarked(const SurveyModel& m, int64_t trace) {
  // Trace 0 is marked whenever ticks are on; a tick_every of 0 or less marks none, and the test
  // skips the modulo by zero.
  return m.p.tick_every > 0 && trace % m.p.tick_every == 0;
}
