// Outlined and filled shapes built on plot.
#include <cmath>
#include <numbers>

#include "pk_state.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// No shape draws more segments than this (a tiny step from a label file
// would otherwise take without end).
constexpr long kMaxSegments = 100000;

bool UsableStep(double step) { return std::isfinite(step) && step > 0; }

// Calls `f(t)` for t = from, from + step, ... while t < to, at most
// kMaxSegments times.  A step that would take more calls than that to reach
// `to` is widened to (to - from) / kMaxSegments, so the whole range is
// still covered, in coarser steps, instead of stopping part-way.
template <class F>
void Steps(double from, double to, double step, F f) {
  const double span = to - from;
  if (std::isfinite(span) && span / step > double(kMaxSegments)) step = span / double(kMaxSegments);
  for (long i = 0; i < kMaxSegments; ++i) {
    const double t = from + double(i) * step;
    if (!(t < to)) break;
    f(t, i);
  }
}

}  // namespace

extern "C" void frame(void) {
  const double* w = Pk().win;
  plot(w[0], w[2], -2);
  plot(w[0], w[3], -1);
  plot(w[1], w[3], -1);
  plot(w[1], w[2], -1);
  plot(w[0], w[2], 2);
  pk_reserve(PK_SHAPE_FRAME, w[0], w[1], w[2], w[3]);
  PkLabelsFramed(pk_vp_pixels[0], pk_vp_pixels[1] - 1, pk_vp_pixels[2], pk_vp_pixels[3]);
}

extern "C" void circle(double x, double y, double r, double step) {
  if (!UsableStep(step)) return;
  plot(x, y + r, -2);
  Steps(step, kTwoPi, step, [&](double t, long) { plot(x + r * std::sin(t), y + r * std::cos(t), -1); });
  plot(x, y + r, -1);
}

extern "C" void arc(double x, double y, double r, double a0, double a1, double step) {
  if (!UsableStep(step)) return;
  Steps(a0, a1, step, [&](double t, long i) { plot(x + r * std::sin(t), y + r * std::cos(t), i == 0 ? -2 : -1); });
  plot(x + r * std::sin(a1), y + r * std::cos(a1), -1);
}

extern "C" void wedge(double x, double y, double r, double a0, double a1, double step) {
  if (!UsableStep(step)) return;
  plot(x, y, -2);
  Steps(a0, a1, step, [&](double t, long) { plot(x + r * std::sin(t), y + r * std::cos(t), -1); });
  plot(x + r * std::sin(a1), y + r * std::cos(a1), -1);
  plot(x, y, -1);
  if (pk_fill == 1) {
    Steps(a0, a1, step, [&](double t, long) {
      plot(x, y, -2);
      plot(x + r * std::sin(t), y + r * std::cos(t), -1);
    });
  }
}

extern "C" void ellipse(double x, double y, double a, double b, double rot, double step) {
  if (!UsableStep(step)) return;
  const double cr = std::cos(rot), sr = std::sin(rot);
  auto at = [&](double t, int pen_code) {
    const double u = a * std::sin(t), v = b * std::cos(t);
    plot(x + u * cr - v * sr, y + u * sr + v * cr, pen_code);
  };
  at(0, -2);
  Steps(0, kTwoPi, step, [&](double t, long) { at(t, -1); });
  at(kTwoPi, -1);
}

extern "C" void rectangle(double x, double y, double h, double w) {
  plot(x, y, -2);
  plot(x + w, y, -1);
  plot(x + w, y + h, -1);
  plot(x, y + h, -1);
  plot(x, y, -1);
  if (pk_fill != 1) return;
  // Hatching one pixel apart; none when the viewport has no pixel extent.
  // Horizontal lines when the rectangle is wider than high, else vertical.
  const PkState& g = Pk();
  const bool rows = h < w;
  const int pixels = rows ? pk_vp_pixels[3] - pk_vp_pixels[2] : pk_vp_pixels[1] - pk_vp_pixels[0];
  if (pixels == 0) return;
  const double along = rows ? h : w, start = rows ? y : x;
  const double delta = std::abs((rows ? g.win[3] - g.win[2] : g.win[1] - g.win[0]) / pixels);
  Steps(0, along + delta * 0.5, delta, [&](double t, long) {
    const double v = start + t;
    if (v > start + along) return;
    if (rows) {
      plot(x, v, -2);
      plot(x + w, v, -1);
    } else {
      plot(v, y, -2);
      plot(v, y + h, -1);
    }
  });
}
