// A synthetic radar line for tests, benchmarks and the demo: a direct wave,
// layered reflectors that undulate along the line, diffraction hyperbolas
// from buried point targets, random noise and a slow drift of the trace
// baseline ("wow").  Every trace is computed on its own from the seed, so a
// survey of any length can be streamed to disk trace by trace and the same
// seed always gives the same numbers.
#pragma once

#include <cstdint>
#include <vector>

struct SurveyParams {
  int64_t traces = 200;          // traces along the line
  int samples = 512;             // samples per trace
  double time_window_ns = 50.0;  // time window of a trace
  double frequency_mhz = 400.0;  // centre frequency of the wavelet
  double trace_step_m = 0.02;    // distance between traces
  double velocity_m_ns = 0.1;    // wave speed in the ground
  double noise = 0.02;           // noise level relative to the direct wave
  double wow = 0.15;             // amplitude of the baseline drift
  int tick_every = 50;           // a tick mark every so many traces (0: none)
  uint64_t seed = 1;
  // Gathers for velocity analysis instead of a survey line: a common-midpoint
  // gather whose trace k is recorded at separation offset_start_m + k x
  // offset_step_m, or a common-offset line recorded at offset_m.  Both show
  // the direct air wave and the flat reflectors of kGatherEvents.
  enum class Gather { kLine, kCmp, kOffset };
  Gather gather = Gather::kLine;
  double offset_start_m = 0.0;
  double offset_step_m = 0.05;
  double offset_m = 0.0;
  // A line on a 3-D site instead of the line's own layers and targets: the
  // line runs straight at constant speed through the site point
  // (length / 2, site_y_m) with heading heading_deg (0: towards +X, 90:
  // towards +Y), over a pipe crossing the site obliquely and a layer dipping
  // along Y (kSite*).  Lines with other site_y_m or the opposite heading
  // cover the same site.
  bool site = false;
  double site_y_m = 0.0;
  double heading_deg = 0.0;
};

// The site: a pipe through (length / 2, 0) running at kSitePipeAngleDeg to
// the X axis at zero-offset time kSitePipeT0 x window; a layer at
// kSiteLayerT0 x window where Y = 0, later by kSiteLayerDip x window per
// metre of Y.
constexpr double kSitePipeAngleDeg = 60.0;
constexpr double kSitePipeT0 = 0.3;
constexpr double kSitePipeAmplitude = 0.9;
constexpr double kSiteLayerT0 = 0.55;
constexpr double kSiteLayerDip = 0.04;
constexpr double kSiteLayerAmplitude = 0.6;

// Where on the site a line of the survey is `along` metres from its start.
void SurveySitePosition(const SurveyParams& p, double along, double* x, double* y);

// Reflectors of the gathers: zero-offset time as a fraction of the window,
// RMS velocity (m/ns) and amplitude.
struct GatherEvent {
  double t0_fraction, velocity_m_ns, amplitude;
};
constexpr GatherEvent kGatherEvents[] = {{0.25, 0.12, 0.8}, {0.45, 0.10, -0.7}, {0.65, 0.085, 0.6}};

struct SurveyModel {
  SurveyParams p;
  struct Layer {
    double t0_ns, amplitude, undulation_ns, wavelength_m, phase;
  };
  struct Target {
    double x_m, t0_ns, amplitude;
  };
  std::vector<Layer> layers;
  std::vector<Target> targets;
};

// The next number of the generator's random sequence `state`, uniform in
// [0, 1).
double SurveyUniform(uint64_t& state);

// Lays out layers and targets from the parameters and the seed.
SurveyModel BuildSurveyModel(const SurveyParams& p);

// Fills `out` (p.samples values) with trace `trace` of the survey, in units
// where the direct wave peaks near 1.
void SurveyTrace(const SurveyModel& m, int64_t trace, double* out);

// True when trace `trace` carries a tick mark.
bool SurveyTraceMarked(const SurveyModel& m, int64_t trace);
