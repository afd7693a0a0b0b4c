// Lines on the 3-D site: where their ticks lie, and that the pipe and the
// dipping layer appear where the site puts them whatever the line's heading.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "survey_model.h"
#include "survey_side.h"

namespace {

SurveyParams SiteLine(double site_y, double heading) {
  SurveyParams p;
  p.traces = 200;
  p.samples = 256;
  p.tick_every = 50;
  p.noise = 0.0;
  p.wow = 0.0;
  p.site = true;
  p.site_y_m = site_y;
  p.heading_deg = heading;
  return p;
}

std::vector<double> Trace(const SurveyParams& p, int64_t t) {
  const SurveyModel m = BuildSurveyModel(p);
  std::vector<double> v(size_t(p.samples));
  SurveyTrace(m, t, v.data());
  return v;
}

// The trace (of every trace of the line) and sample of the largest value in
// a time range.
struct Peak {
  int64_t trace;
  int sample;
};
Peak Strongest(const SurveyParams& p, double t_from, double t_to) {
  const SurveyModel m = BuildSurveyModel(p);
  const double dt = p.time_window_ns / (p.samples - 1);
  std::vector<double> v(size_t(p.samples));
  Peak best{-1, -1};
  double top = -1;
  for (int64_t t = 0; t < p.traces; ++t) {
    SurveyTrace(m, t, v.data());
    for (int s = int(t_from / dt); s <= int(t_to / dt) && s < p.samples; ++s)
      if (v[size_t(s)] > top) {
        top = v[size_t(s)];
        best = {t, s};
      }
  }
  return best;
}

TEST(SurveySite, TicksRunStraightThroughTheSitePointInTheLinesDirection) {
  for (double heading : {0.0, 180.0, 90.0}) {
    const SurveyParams p = SiteLine(1.5, heading);
    const std::vector<SurveyTick> ticks = SurveyTickPath(p, false);
    ASSERT_EQ(ticks.size(), 4u);
    const double length = 200 * 0.02, step = 50 * 0.02;
    const double c = std::cos(heading * M_PI / 180), s = std::sin(heading * M_PI / 180);
    for (size_t i = 0; i < ticks.size(); ++i) {
      const double along = double(i) * step - length / 2;
      EXPECT_NEAR(ticks[i].x, length / 2 + along * c, 1e-4) << heading << " tick " << i;
      EXPECT_NEAR(ticks[i].y, 1.5 + along * s, 1e-4) << heading << " tick " << i;
      EXPECT_EQ(ticks[i].z, 0.0);
    }
  }
}

TEST(SurveySite, OppositeHeadingsRecordTheSameGround) {
  const SurveyParams out = SiteLine(0.7, 0.0), back = SiteLine(0.7, 180.0);
  // Trace k going out is at X = k step; trace 200 - k coming back too.
  for (int64_t k : {1, 37, 100, 163, 199}) {
    const std::vector<double> a = Trace(out, k), b = Trace(back, 200 - k);
    for (size_t s = 0; s < a.size(); ++s) ASSERT_NEAR(a[s], b[s], 1e-9) << "trace " << k << " sample " << s;
  }
}

TEST(SurveySite, ThePipeApexMovesAlongXWithTheLinesY) {
  // The pipe runs through (2, 0) at 60 degrees: a line at Y crosses it at
  // X = 2 + Y / tan 60.
  const double window = 50.0, t0 = kSitePipeT0 * window;
  for (double y : {0.0, 0.8, 1.6}) {
    const Peak apex = Strongest(SiteLine(y, 0.0), t0 - 3, t0 + 3);
    const double x = 2.0 + y / std::tan(kSitePipeAngleDeg * M_PI / 180);
    // Near the apex the arrival hardly changes from trace to trace, so the
    // strongest sample may lie a few traces aside; the lines' apexes are
    // 0.46 m apart.
    EXPECT_NEAR(apex.trace * 0.02, x, 0.12) << "line at Y = " << y;
  }
}

TEST(SurveySite, TheLayerDipsAlongY) {
  // Trace 5 of lines along X (X = 0.1 m), away from the pipe.
  const double window = 50.0, dt = window / 255;
  for (double y : {0.0, 2.0}) {
    const std::vector<double> v = Trace(SiteLine(y, 0.0), 5);
    const double expected = (kSiteLayerT0 + kSiteLayerDip * y) * window;
    int best = -1;
    for (int s = int((expected - 4) / dt); s <= int((expected + 4) / dt); ++s)
      if (best < 0 || v[size_t(s)] > v[size_t(best)]) best = s;
    EXPECT_NEAR(best * dt, expected, 0.3) << "line at Y = " << y;
    EXPECT_GT(v[size_t(best)], 0.05);
  }
}

}  // namespace
