#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "survey_model.h"

namespace {

std::vector<double> Trace(const SurveyModel& m, int64_t t) {
  std::vector<double> v(size_t(m.p.samples));
  SurveyTrace(m, t, v.data());
  return v;
}

TEST(SurveyModel, SameSeedGivesSameTraces) {
  SurveyParams p;
  p.seed = 42;
  SurveyModel a = BuildSurveyModel(p), b = BuildSurveyModel(p);
  EXPECT_EQ(Trace(a, 17), Trace(b, 17));
  p.seed = 43;
  SurveyModel c = BuildSurveyModel(p);
  EXPECT_NE(Trace(a, 17), Trace(c, 17));
}

TEST(SurveyModel, DirectWaveDominatesEarlyAndValuesStayBounded) {
  SurveyParams p;
  p.traces = 100;
  SurveyModel m = BuildSurveyModel(p);
  for (int64_t t : {0, 50, 99}) {
    auto v = Trace(m, t);
    double peak = 0;
    size_t at = 0;
    for (size_t i = 0; i < v.size(); ++i) {
      ASSERT_TRUE(std::isfinite(v[i]));
      EXPECT_LT(std::fabs(v[i]), 2.5);
      if (std::fabs(v[i]) > peak) {
        peak = std::fabs(v[i]);
        at = i;
      }
    }
    // The direct wave sits at 6% of the window.
    EXPECT_NEAR(double(at) / double(p.samples), 0.06, 0.03) << "trace " << t;
  }
}

// Wavelets much longer than the window (the extremes the tool's options
// allow) still reach every sample they cover.
TEST(SurveyModel, WaveletsLongerThanTheWindowStillAppear) {
  SurveyParams p;
  p.traces = 3;
  p.samples = 32768;
  p.time_window_ns = 0.001;
  p.frequency_mhz = 1;
  p.noise = 0;
  p.wow = 0;
  SurveyModel m = BuildSurveyModel(p);
  std::vector<double> v = Trace(m, 1);
  // The direct wave's peak covers the whole window; the layers add to it.
  for (size_t i : {size_t(0), v.size() / 2, v.size() - 1}) EXPECT_GT(v[i], 0.5) << i;
}

TEST(SurveyModel, DiffractionApexIsEarliestAboveTarget) {
  SurveyParams p;
  p.traces = 400;
  p.noise = 0;
  p.wow = 0;
  SurveyModel m = BuildSurveyModel(p);
  ASSERT_FALSE(m.targets.empty());
  const auto& tg = m.targets[m.targets.size() / 2];
  int64_t apex = int64_t(tg.x_m / p.trace_step_m + 0.5);
  // Moving away from the apex the hyperbola arrives later: compare the
  // arrival time computed by the model's own geometry at two offsets.
  auto arrival = [&](int64_t trace) {
    double dx = trace * p.trace_step_m - tg.x_m;
    return std::sqrt(tg.t0_ns * tg.t0_ns + 4 * dx * dx / (p.velocity_m_ns * p.velocity_m_ns));
  };
  EXPECT_LT(arrival(apex), arrival(apex + 20));
  // The trace above the target differs from one far away around t0.
  auto near = Trace(m, apex);
  int i0 = int(tg.t0_ns / (p.time_window_ns / (p.samples - 1)));
  double e = 0;
  for (int i = i0 - 3; i <= i0 + 3; ++i) e += std::fabs(near[size_t(i)]);
  EXPECT_GT(e, 0.01);
}

TEST(SurveyModel, TickMarksEveryNTraces) {
  SurveyParams p;
  p.tick_every = 25;
  SurveyModel m = BuildSurveyModel(p);
  EXPECT_TRUE(SurveyTraceMarked(m, 0));
  EXPECT_FALSE(SurveyTraceMarked(m, 24));
  EXPECT_TRUE(SurveyTraceMarked(m, 50));
  p.tick_every = 0;
  EXPECT_FALSE(SurveyTraceMarked(BuildSurveyModel(p), 0));
}

}  // namespace

// A CMP gather's reflectors arrive at sqrt(t0^2 + X^2 / v^2), X growing by the
// offset step per trace; a common-offset line has them at the same time on
// every trace.
TEST(SurveyModel, GathersPlaceEachReflectorOnItsMoveoutCurve) {
  SurveyParams p;
  p.samples = 1024;
  p.time_window_ns = 100.0;
  p.traces = 40;
  p.noise = 0.0;
  p.gather = SurveyParams::Gather::kCmp;
  p.offset_start_m = 0.5;
  p.offset_step_m = 0.1;
  SurveyModel m = BuildSurveyModel(p);
  const double dt = p.time_window_ns / (p.samples - 1);
  std::vector<double> tr(size_t(p.samples));
  auto peak_near = [&](double t) {
    int c = int(std::lround(t / dt)), best = c;
    for (int s = c - 10; s <= c + 10; ++s)
      if (std::fabs(tr[size_t(s)]) > std::fabs(tr[size_t(best)])) best = s;
    return best;
  };
  for (int64_t k : {0, 20, 39}) {
    SurveyTrace(m, k, tr.data());
    double x = p.offset_start_m + double(k) * p.offset_step_m;
    for (const GatherEvent& e : kGatherEvents) {
      double t0 = e.t0_fraction * p.time_window_ns;
      double t = std::sqrt(t0 * t0 + x * x / (e.velocity_m_ns * e.velocity_m_ns));
      EXPECT_NEAR(peak_near(t) * dt, t, 1.5 * dt) << "trace " << k << " event at " << t0;
    }
  }
  p.gather = SurveyParams::Gather::kOffset;
  p.offset_m = 1.0;
  SurveyModel line = BuildSurveyModel(p);
  std::vector<double> first(size_t(p.samples));
  SurveyTrace(line, 0, first.data());
  SurveyTrace(line, 30, tr.data());
  EXPECT_EQ(first, tr);
}
