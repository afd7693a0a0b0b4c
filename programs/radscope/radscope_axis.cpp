// RADSCOPE's axes, annotation formats and label files.
#include "radscope_axis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "cmd_reader.h"
#include "platform.h"
#include "plotkit.h"

// ---------------------------------------------------------------- SetLabel
int SetLabel(int& left, int& right, double value, std::string& text) {
  if (DebugMode()) std::printf("SetLabel(): left=%d right=%d val=%g\n", left, right, value);
  if (!std::isfinite(value)) return 1;
  // Integer digits of the value itself: the check below holds whatever
  // count the caller asked for, so no annotation can grow beyond 6 digits.
  int digits = 1;
  if (value > 0) {
    digits = int(std::ceil(std::log10(std::fabs(value) + 0.001)));
  } else if (value < 0 && std::fabs(value) > 0.001) {
    digits = int(std::ceil(std::log10(std::fabs(value) - 0.001)));
  }
  if (digits < 1) digits = 1;
  if (digits > 6) return 1;
  if (left == 0) left = value < 0 ? -digits : digits;
  if (left > 0 && value < 0) left = -left;
  if (left > 6 || left < -6) return 1;
  if (right < 0) {
    right = 0;
    double whole = 0;
    double fr = std::modf(std::fabs(value), &whole);
    for (int pos = 1; pos <= 3; ++pos) {
      const double t = fr * 10 + 1e-7;
      const int digit = int(t);
      fr = t - digit;
      if (digit != 0) right = pos;
    }
  }
  if (right > 3) right = 3;
  if (right == 0) {
    text = FormatText("%d", value > 0 ? int(value + 1e-6) : int(value - 1e-6));
  } else {
    const int w = left < 0 ? 1 - left : left;
    text = FormatText("%*.*f", right + w + 1, right, value);
    if (DebugMode()) std::printf("   fmt=%%%d.%df  str=%s\n", right + w + 1, right, text.c_str());
  }
  return 0;
}

// ---------------------------------------------------------------- ticks
bool NiceTickInterval(double& tick_int) {
  int left = 0, right = -1;
  std::string text;
  if (SetLabel(left, right, tick_int, text) != 0) return false;
  double a = std::fabs(tick_int);
  double mult = std::pow(10.0, std::abs(left) - 1);
  if (std::abs(left) == 1 && a < 1) {
    if (a >= 0.001) mult = 0.001;
    if (a >= 0.01) mult = 0.01;
    if (a >= 0.1) mult = 0.1;
  }
  static constexpr double kNice[5] = {1, 2, 2.5, 5, 10};
  for (int k = 1; k <= 4; ++k) {
    if (kNice[k - 1] * mult <= a && a < kNice[k] * mult) {
      a = kNice[k] * mult;
      break;
    }
  }
  tick_int = tick_int > 0 ? a : -a;
  return true;
}

int ThinTickCount(int tick_num, double axis_length, double pixels_per_unit) {
  while (tick_num != 0 && axis_length / tick_num * pixels_per_unit < 5) tick_num /= 2;
  return tick_num;
}

namespace {

bool Given(double v) { return v != INVALID_VALUE; }

// The annotation's digit counts for the axis title: the given counts, or
// those of the value when either is left to be chosen; a negative count
// takes one place more for the sign.
void TitleDigits(const AxisArgs& a, double value, int& l, int& r) {
  l = a.ano_left;
  r = a.ano_right;
  if (a.ano_left == 0 || a.ano_right == -1) {
    std::string text;
    SetLabel(l, r, value, text);
  }
  if (l < 0) l = 1 - l;
  if (r < 0) r = 1 - r;
}

// True when v lies before the range (is passed over), for the direction of
// the interval.
bool BeforeRange(double v, const AxisArgs& a) {
  return a.tick_int > 0 ? (v < a.axis_min || v < a.tick_abs_min) : (v > a.axis_min || v > a.tick_abs_min);
}
// True when v lies beyond the range (ends the walk).
bool BeyondRange(double v, const AxisArgs& a) {
  return a.tick_int > 0 ? (v > a.axis_max || v > a.tick_abs_max) : (v < a.axis_max || v < a.tick_abs_max);
}
double SnapZero(double v) { return std::fabs(v) <= 0.0001 ? 0.0 : v; }

// The digits an annotation takes along a level axis: its format's counts,
// or the digits its text holds where a whole number has more than the
// count of integer digits given (`ano_left` 1 writes 120 whole).
int AnnotationDigits(int left, int right, const std::string& text) {
  const int digits = int(std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
  return std::max(std::abs(std::abs(left) + right), digits);
}

}  // namespace

AxisPlan PlanAxis(const AxisArgs& in) {
  AxisArgs a = in;
  AxisPlan p;
  if (a.vx1 == a.vx2 || a.vy1 == a.vy2 || a.vx1 > a.vx2 || a.vy1 > a.vy2 || a.vcols <= 0 || a.vrows <= 0) {
    p.status = 3;
    return p;
  }
  if (a.tick_num == 0) a.tick_num = 9;
  if (a.side == DA_TITLE || a.tick_show == 0) a.tick_num = 0;
  const bool inwards = a.tick_show < 0;
  if (a.title_size == 0 || a.title_size == INVALID_VALUE) a.title_size = a.side == DA_TITLE ? 1.1 : 0.85;
  if (a.ano_size == 0 || a.ano_size == INVALID_VALUE) a.ano_size = 0.8;
  if (a.ano_left > 6) a.ano_left = 6;
  if (a.ano_right > 3) a.ano_right = 3;
  const double P = 100.0 * a.vcols / a.vrows;
  p.page_width = P;
  const double range = std::fabs(a.axis_max - a.axis_min);
  if (!(range > 0) || !std::isfinite(range)) {
    p.status = 3;  // an axis of no length has no scale to draw with
    return p;
  }

  // D: the depth of page between the frame and the page's edge on this
  // side; A: the length of the axis.
  double D = 0, A = 0, pv = 0;
  switch (a.side) {
    case DA_RIGHT:
      D = P - a.vx2;
      A = a.vy2 - a.vy1;
      pv = a.vrows / 100.0;
      break;
    case DA_LEFT:
      D = a.vx1;
      A = a.vy2 - a.vy1;
      pv = a.vrows / 100.0;
      break;
    case DA_TOP:
    case DA_TITLE:
      D = 100 - a.vy2;
      A = a.vx2 - a.vx1;
      pv = a.vcols / P;
      break;
    case DA_BOTTOM:
      D = a.vy1;
      A = a.vx2 - a.vx1;
      pv = a.vcols / P;
      break;
    default:
      p.status = 1;
      return p;
  }
  const double F = D / A * range;
  // The strip's window runs with the axis along it and, across it, a
  // page unit is `range / A` window units, measured from the frame's
  // line.  A side on the page's edge, or within a hundredth of it, has a
  // strip a pixel deep or none: the texts measured in it would have no
  // height (or width) and could be neither placed nor named.  Its strip
  // reaches inward over the frame instead, at the same scale, so that its
  // texts are measured at their size and go through the placement rule
  // like any other (with no room outside the frame, they are left out and
  // named).
  const double E = D < kThinStripDepth ? kEdgeStripDepth - D : 0;
  const double inward = E * range / A;
  p.edge_strip = E > 0;
  switch (a.side) {
    case DA_RIGHT: {
      const double vp[4] = {a.vx2 - E, P, a.vy1, a.vy2}, win[4] = {a.vx2 - inward, a.vx2 + F, a.axis_min, a.axis_max};
      std::copy(vp, vp + 4, p.strip_vp);
      std::copy(win, win + 4, p.strip_win);
      break;
    }
    case DA_LEFT: {
      const double vp[4] = {0, a.vx1 + E, a.vy1, a.vy2}, win[4] = {a.vx1 - F, a.vx1 + inward, a.axis_min, a.axis_max};
      std::copy(vp, vp + 4, p.strip_vp);
      std::copy(win, win + 4, p.strip_win);
      break;
    }
    case DA_BOTTOM: {
      const double vp[4] = {a.vx1, a.vx2, 0, a.vy1 + E}, win[4] = {a.axis_min, a.axis_max, a.vy1 - F, a.vy1 + inward};
      std::copy(vp, vp + 4, p.strip_vp);
      std::copy(win, win + 4, p.strip_win);
      break;
    }
    default: {
      const double vp[4] = {a.vx1, a.vx2, a.vy2 - E, 100}, win[4] = {a.axis_min, a.axis_max, a.vy2 - inward, a.vy2 + F};
      std::copy(vp, vp + 4, p.strip_vp);
      std::copy(win, win + 4, p.strip_win);
      break;
    }
  }

  const double u = range / A;
  const double L = std::max(D + E, A);
  double t = 0.9 * u;
  double o = t;
  if (inwards) {
    t = -t;
    o = o / 2;
  }
  p.ano_csize = a.ano_size * 100 / L;
  p.ano_width = p.ano_csize * 0.02 * L * u;
  p.title_csize = a.title_size * 100 / L;
  p.tick_size = t;
  p.ano_offset = o;
  const double aw = p.ano_width;
  double min_sep = 1.5 * aw;

  a.tick_num = ThinTickCount(a.tick_num, A, pv);
  p.tick_num = a.tick_num;

  if (a.side == DA_TITLE) {
    p.has_title = true;
    p.title_lorg = 6;
    p.title_angle = 0;
    p.title_x = (a.axis_min + a.axis_max) / 2;
    p.title_y = a.vy2 + (a.title_offset + 4) * o;
    return p;
  }

  p.ticks_asked = a.tick_num != 0;
  if (a.tick_num != 0 && (!Given(a.tick_int) || !Given(a.tick_start) || a.tick_int == 0)) {
    if (!Given(a.tick_int) || a.tick_int == 0) a.tick_int = (a.axis_max - a.axis_min) / a.tick_num;
    // An interval that cannot be written draws no tick; the title belongs
    // to the axis and is still drawn.
    if (!NiceTickInterval(a.tick_int)) {
      p.status = 4;
      a.tick_num = 0;
    }
    if (!Given(a.tick_start)) {
      double ip = 0;
      const double fr = std::modf(a.axis_min / a.tick_int, &ip);
      a.tick_start = std::fabs(fr) < 0.0001 ? a.axis_min : ip * a.tick_int;
    }
  }
  p.tick_int = a.tick_int;
  p.tick_start = a.tick_start;

  bool any_annotation = false;
  double first = INVALID_VALUE, last_annotated = INVALID_VALUE;
  if (a.tick_num != 0 && std::isfinite(a.tick_int) && a.tick_int != 0 && std::isfinite(a.tick_start)) {
    switch (a.side) {
      case DA_RIGHT: p.ano_lorg = 2; break;
      case DA_LEFT: p.ano_lorg = 8; break;
      case DA_TOP: p.ano_lorg = 6; break;
      default: p.ano_lorg = 4; break;
    }
    const bool across = a.side == DA_TOP || a.side == DA_BOTTOM;
    const int major = a.tick_skip + 1;
    const int middle = a.tick_mid_skip + 1;
    if (across && a.tick_ano) {
      int l = a.ano_left, r = a.ano_right;
      std::string text;
      SetLabel(l, r, a.axis_min, text);
      min_sep = AnnotationDigits(l, r, text) * 1.5 * aw;
    }
    double last = a.tick_int > 0 ? a.tick_start - 2 * min_sep : a.tick_start + 2 * min_sep;
    // Ticks by index: the first k whose value is not before the range is
    // found directly, so a start far from the axis costs nothing.
    const double lo = a.tick_int > 0 ? std::max(a.axis_min, a.tick_abs_min) : std::min(a.axis_min, a.tick_abs_min);
    double k_first = std::floor((lo - a.tick_start) / a.tick_int) - 1;
    if (!(k_first > 0)) k_first = 0;
    if (k_first > 1e15) k_first = 1e15;
    long long k = (long long)k_first;
    for (int n = 0; n < kMaxAxisTicks; ++n, ++k) {
      const double v = SnapZero(a.tick_start + double(k) * a.tick_int);
      if (BeforeRange(v, a)) continue;
      if (BeyondRange(v, a)) break;
      const long long count = k;
      AxisTick tick;
      tick.value = v;
      const bool is_major = major != 0 && count % major == 0;
      if (is_major) tick.length = t;
      else if (middle > 0 && count % middle == 0) tick.length = 0.75 * t;
      else tick.length = 0.5 * t;
      if (is_major && a.tick_ano) {
        int l = a.ano_left, r = a.ano_right;
        std::string text;
        if (SetLabel(l, r, v, text) == 0) {
          double sep = min_sep;
          if (across) sep = AnnotationDigits(l, r, text) * 1.5 * aw;
          if (std::fabs(v - last) > sep) {
            tick.annotated = true;
            tick.text = text;
            last = v;
            last_annotated = v;
            if (first == INVALID_VALUE) first = v;
            any_annotation = true;
          }
        }
      }
      p.ticks.push_back(std::move(tick));
    }
  }

  if (!a.title.empty()) {
    p.has_title = true;
    const double mid = (a.axis_min + a.axis_max) / 2;
    if (a.side == DA_RIGHT || a.side == DA_LEFT) {
      int wl = 0, wr = 0, l1 = 0, r1 = 0, l2 = 0, r2 = 0;
      if (any_annotation) {
        TitleDigits(a, first, l1, r1);
        TitleDigits(a, last_annotated, l2, r2);
        wl = std::max(l1, l2);
        wr = std::max(r1, r2);
      }
      if (DebugMode()) std::printf("left1=%d left2=%d left=%d right1=%d right2=%d right=%d\n", l1, l2, wl, r1, r2, wr);
      p.title_angle = std::numbers::pi / 2;
      p.title_y = mid;
      if (a.side == DA_RIGHT) {
        p.title_lorg = 4;
        p.title_x = a.vx2 + (wl + wr + 1.5 + a.title_offset) * aw;
      } else {
        p.title_lorg = 6;
        p.title_x = a.vx1 - (wl + wr + 2.5 + a.title_offset) * aw;
      }
    } else if (a.side == DA_TOP) {
      p.title_lorg = 6;
      p.title_x = mid;
      p.title_y = a.vy2 + (a.title_offset + 3) * aw;
    } else {
      p.title_lorg = 4;
      p.title_x = mid;
      p.title_y = a.vy1 - (a.title_offset + 3) * aw;
    }
  }
  return p;
}

namespace {

const char* SideName(int side) {
  switch (side) {
    case DA_RIGHT: return "DA_RIGHT";
    case DA_TITLE:
    case DA_TOP: return "DA_TITLE or DA_TOP";
    case DA_LEFT: return "DA_LEFT";
    case DA_BOTTOM: return "DA_BOTTOM";
    default: return "";
  }
}

void PrintAxisDebug(const AxisArgs& a, const AxisPlan& p) {
  std::printf("\nDrawAxis: xmin=%g xmax=%g ymin=%g ymax=%g\n", 0.0, p.page_width, 0.0, 100.0);
  std::printf("            VX1=%G VX2=%G VY1=%G VY2=%G\n", a.vx1, a.vx2, a.vy1, a.vy2);
  std::printf("            axis_min=%g  axis_max=%g  axis_range=%g\n", a.axis_min, a.axis_max,
              std::fabs(a.axis_max - a.axis_min));
  std::printf("            vcols = %d  vrows = %d  tick_ano = %d tick_skip = %d ano_left = %d  ano_right = %d\n",
              a.vcols, a.vrows, a.tick_ano, a.tick_skip, a.ano_left, a.ano_right);
  std::printf("            tick_start = %g tick_num = %d  tick_int = %g  tick_abs_min = %g  tick_abs_max = %g\n",
              a.tick_start, a.tick_num, a.tick_int, a.tick_abs_min, a.tick_abs_max);
  std::printf("%s\n", SideName(a.side));
  if (p.status != 0) return;
  const double L = std::max(std::fabs(p.strip_vp[1] - p.strip_vp[0]), std::fabs(p.strip_vp[3] - p.strip_vp[2]));
  std::printf("side=%d tick_num=%d chr_size=%g max_axis=%g user_per_vp=%g\ntick_size=%g ano_width=%g ano_size=%g\n",
              a.side, p.tick_num, p.ano_csize, L, p.ano_width / (2 * (a.ano_size > 0 ? a.ano_size : 0.8)),
              p.tick_size, p.ano_width, a.ano_size);
  std::printf("tick_int=%g  tick_start=%g  tick_skip=%d  tick_ano=%d\n", p.tick_int, p.tick_start, a.tick_skip,
              a.tick_ano);
  DebugPause();
  const char* name = a.side == DA_RIGHT ? "RIGHT" : a.side == DA_LEFT ? "LEFT" : a.side == DA_TOP ? "TOP" : "BOTTOM";
  for (size_t i = 0; i < p.ticks.size(); ++i)
    std::printf("%s tick: count=%d dtemp=%g\n", name, int(i), p.ticks[i].value);
  if (p.has_title) std::printf("label at x=%g y=%g\n", p.title_x, p.title_y);
}

}  // namespace

namespace {

// The strip's mapping between its window (user units) and the page (page
// units: 0-P across, 0-100 up).
struct StripMap {
  const double* vp;
  const double* win;
  double UserX(double page_x) const { return win[0] + (page_x - vp[0]) * (win[1] - win[0]) / (vp[1] - vp[0]); }
  double UserY(double page_y) const { return win[2] + (page_y - vp[2]) * (win[3] - win[2]) / (vp[3] - vp[2]); }
  double PageX(double user_x) const { return vp[0] + (user_x - win[0]) * (vp[1] - vp[0]) / (win[1] - win[0]); }
  double PageY(double user_y) const { return vp[2] + (user_y - win[2]) * (vp[3] - vp[2]) / (win[3] - win[2]); }
};

// A text box in user units; `any` false while nothing is in it.
struct TextBox {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool any = false;
  void Add(const TextBox& b) {
    if (!b.any) return;
    if (!any) {
      *this = b;
      return;
    }
    x0 = std::min(x0, b.x0), x1 = std::max(x1, b.x1), y0 = std::min(y0, b.y0), y1 = std::max(y1, b.y1);
  }
  bool Overlaps(const TextBox& b) const { return any && b.any && x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1; }
};

TextBox MeasureText(double x, double y, const std::string& text) {
  double b[4];
  TextBox box;
  box.any = label_extent(x, y, text.c_str(), b) != 0;
  box.x0 = std::min(b[0], b[1]), box.x1 = std::max(b[0], b[1]);
  box.y0 = std::min(b[2], b[3]), box.y1 = std::max(b[2], b[3]);
  return box;
}

// Where an annotation goes on its side.
void AnnotationPoint(const AxisArgs& a, double o, double v, double& x, double& y) {
  switch (a.side) {
    case DA_RIGHT: x = a.vx2 + o, y = v; break;
    case DA_LEFT: x = a.vx1 - o, y = v; break;
    case DA_TOP: x = v, y = a.vy2 + 2 * o; break;
    default: x = v, y = a.vy1 - 2 * o; break;
  }
}

// The strip's user units on the device's pixels (y up), as PLOTKIT maps
// its window onto the viewport in force.
struct PixelMap {
  double sx = 1, ox = 0, sy = 1, oy = 0;
  explicit PixelMap(const double* win) {
    sx = (pk_vp_pixels[1] - pk_vp_pixels[0]) / (win[1] - win[0]);
    ox = pk_vp_pixels[0] - sx * win[0];
    sy = (pk_vp_pixels[3] - pk_vp_pixels[2]) / (win[3] - win[2]);
    oy = pk_vp_pixels[2] - sy * win[2];
  }
  double UserX(double px) const { return (px - ox) / sx; }
  double UserY(double py) const { return (py - oy) / sy; }
  // A pixel box (x0, x1, y0, y1) as a box of user units.
  TextBox User(double x0, double x1, double y0, double y1) const {
    TextBox b;
    b.any = true;
    b.x0 = std::min(UserX(x0), UserX(x1)), b.x1 = std::max(UserX(x0), UserX(x1));
    b.y0 = std::min(UserY(y0), UserY(y1)), b.y1 = std::max(UserY(y0), UserY(y1));
    return b;
  }
  double Pixels(double user_height) const { return std::fabs(user_height * sy); }
  double PixX(double user_x) const { return ox + sx * user_x; }
  double PixY(double user_y) const { return oy + sy * user_y; }
};

// A box in pixels (y up), as PLOTKIT keeps labels and shapes.
struct PixelBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
PixelBox ToPixels(const PixelMap& px, const TextBox& b) {
  const double ax = px.PixX(b.x0), bx = px.PixX(b.x1), ay = px.PixY(b.y0), by = px.PixY(b.y1);
  return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}
TextBox ToUser(const PixelMap& px, const PixelBox& b) { return px.User(b.x0, b.x1, b.y0, b.y1); }

// How far apart two boxes lie, in pixels (0 where they meet).
double Apart(const PixelBox& a, const PixelBox& b) {
  const double dx = std::max({b.x0 - a.x1, a.x0 - b.x1, 0.0}), dy = std::max({b.y0 - a.y1, a.y0 - b.y1, 0.0});
  return std::hypot(dx, dy);
}

// The frames of the page's viewports in pixels, as PLOTKIT keeps them: the
// side's own viewport and every other one.
struct ViewportFrames {
  PixelBox own;
  std::vector<PixelBox> others;
};
ViewportFrames FramesOfPage(const AxisArgs& a, const StripMap& m, const PixelMap& px) {
  ViewportFrames f;
  TextBox own;
  own.any = true;
  own.x0 = m.UserX(a.vx1), own.x1 = m.UserX(a.vx2), own.y0 = m.UserY(a.vy1), own.y1 = m.UserY(a.vy2);
  const PixelBox place = ToPixels(px, own);
  f.own = place;
  // A frame within a few pixels of the viewport's own place is its own
  // (kept once before the page is decorated and again as it is drawn).
  auto off = [&](const PkShapeRecord& s) {
    return std::fabs(s.x0 - place.x0) + std::fabs(s.x1 - place.x1) + std::fabs(s.y0 - place.y0) +
           std::fabs(s.y1 - place.y1);
  };
  double nearest = HUGE_VAL;
  for (int i = 0; i < pk_recorded_shape_count(); ++i) {
    const PkShapeRecord& s = *pk_recorded_shape(i);
    if (s.kind == PK_SHAPE_FRAME && off(s) < nearest) {
      nearest = off(s);
      f.own = {s.x0, s.y0, s.x1, s.y1};
    }
  }
  for (int i = 0; i < pk_recorded_shape_count(); ++i) {
    const PkShapeRecord& s = *pk_recorded_shape(i);
    const double apart = std::fabs(s.x0 - f.own.x0) + std::fabs(s.x1 - f.own.x1) + std::fabs(s.y0 - f.own.y0) +
                         std::fabs(s.y1 - f.own.y1);
    if (s.kind == PK_SHAPE_FRAME && apart > 4) f.others.push_back({s.x0, s.y0, s.x1, s.y1});
  }
  return f;
}

// Cuts back the room (pixels) of a moved text of `side`, so that it stays
// nearer its own viewport than any other: beyond the side it is on, its
// middle keeps on its own viewport's half of the way to the next viewport
// (`thickness`: the text's own across the side at the smallest size it may
// take); along the side, the whole text keeps on that half.
void KeepNearOwnViewport(int side, const ViewportFrames& f, double thickness, PixelBox& r) {
  const PixelBox& o = f.own;
  const double h = thickness / 2;
  const bool upright = side == DA_LEFT || side == DA_RIGHT;
  for (const PixelBox& v : f.others) {
    const bool over_x = v.x0 < r.x1 && r.x0 < v.x1, over_y = v.y0 < r.y1 && r.y0 < v.y1;
    // Beyond an end of the side: beside the way from the viewport to the
    // room.
    const bool beside_x = v.x0 < std::max(r.x1, o.x1) && std::min(r.x0, o.x0) < v.x1;
    const bool beside_y = v.y0 < std::max(r.y1, o.y1) && std::min(r.y0, o.y0) < v.y1;
    switch (side) {
      case DA_LEFT:
        if (over_y && v.x1 <= o.x0) r.x0 = std::max(r.x0, (o.x0 + v.x1) / 2 - h + 0.5);
        break;
      case DA_RIGHT:
        if (over_y && v.x0 >= o.x1) r.x1 = std::min(r.x1, (o.x1 + v.x0) / 2 + h - 0.5);
        break;
      case DA_BOTTOM:
        if (over_x && v.y1 <= o.y0) r.y0 = std::max(r.y0, (o.y0 + v.y1) / 2 - h + 0.5);
        break;
      default:
        if (over_x && v.y0 >= o.y1) r.y1 = std::min(r.y1, (o.y1 + v.y0) / 2 + h - 0.5);
        break;
    }
    if (upright && beside_x && v.y1 <= o.y0) r.y0 = std::max(r.y0, (o.y0 + v.y1) / 2);
    if (upright && beside_x && v.y0 >= o.y1) r.y1 = std::min(r.y1, (o.y1 + v.y0) / 2);
    if (!upright && beside_y && v.x1 <= o.x0) r.x0 = std::max(r.x0, (o.x0 + v.x1) / 2);
    if (!upright && beside_y && v.x0 >= o.x1) r.x1 = std::min(r.x1, (o.x1 + v.x0) / 2);
  }
}

// Why a text of `side` moved to `b` (pixels) would not be read as its
// viewport's: it must lie on its own side of its viewport, its middle
// beside the viewport, nearer its own viewport than any other, and, an
// axis title, out of the row (or, upright, the column) of its axis's
// numbers.  Empty when it would be read as its viewport's.
std::string MovedTextFault(int side, const ViewportFrames& f, const std::vector<PixelBox>& numbers,
                           const PixelBox& b) {
  const PixelBox& o = f.own;
  const double mx = (b.x0 + b.x1) / 2, my = (b.y0 + b.y1) / 2;
  bool beside = true;
  switch (side) {
    case DA_LEFT: beside = b.x1 <= o.x0 + 0.5 && my >= o.y0 && my <= o.y1; break;
    case DA_RIGHT: beside = b.x0 >= o.x1 - 0.5 && my >= o.y0 && my <= o.y1; break;
    case DA_BOTTOM: beside = b.y1 <= o.y0 + 0.5 && mx >= o.x0 && mx <= o.x1; break;
    default: beside = b.y0 >= o.y1 - 0.5 && mx >= o.x0 && mx <= o.x1; break;
  }
  if (!beside) return "is not beside its viewport";
  const double own = Apart(b, o);
  for (const PixelBox& v : f.others)
    if (Apart(b, v) <= own) return "lies as near another viewport as its own";
  const bool upright = side == DA_LEFT || side == DA_RIGHT;
  for (const PixelBox& n : numbers)
    if (upright ? n.x0 < b.x1 - 0.5 && b.x0 < n.x1 - 0.5 : n.y0 < b.y1 - 0.5 && b.y0 < n.y1 - 0.5)
      return upright ? "is in the column of its axis's numbers" : "is in the row of its axis's numbers";
  return "";
}

// Everything on the page now that a text keeps clear of, in the strip's
// user units, each with the words that name it: the labels, and the
// frames' sides, the tick marks and the data areas PLOTKIT keeps.
struct PageThing {
  TextBox box;
  std::string name;
};
std::vector<PageThing> ThingsOnPage(const PixelMap& px) {
  std::vector<PageThing> out;
  for (int i = 0; i < pk_recorded_label_count(); ++i) {
    const PkLabelRecord& l = *pk_recorded_label(i);
    out.push_back({px.User(l.x0, l.x1, l.y0, l.y1), FormatText("the text \"%s\"", l.text.c_str())});
  }
  for (int i = 0; i < pk_recorded_shape_count(); ++i) {
    const PkShapeRecord& s = *pk_recorded_shape(i);
    if (s.kind == PK_SHAPE_FRAME) {
      out.push_back({px.User(s.x0, s.x1, s.y0, s.y0), "a frame"});
      out.push_back({px.User(s.x0, s.x1, s.y1, s.y1), "a frame"});
      out.push_back({px.User(s.x0, s.x0, s.y0, s.y1), "a frame"});
      out.push_back({px.User(s.x1, s.x1, s.y0, s.y1), "a frame"});
    } else {
      out.push_back({px.User(s.x0, s.x1, s.y0, s.y1), s.kind == PK_SHAPE_TICK ? "a tick mark" : "the data"});
    }
  }
  return out;
}

// What a moved text of one side is weighed against: the strip's pixels,
// the page's frames and the side's numbers as drawn.
struct StrayContext {
  int side = DA_LEFT;
  const PixelMap* px = nullptr;
  const ViewportFrames* frames = nullptr;
  const std::vector<PixelBox>* numbers = nullptr;
  // The room (user units) where it is read as its viewport's.
  TextBox room;
};

// The words of a note for a text drawn smaller or left out.
void NoteText(const AxisArgs& a, const std::string& what, const PkPlacedText& placed, double asked) {
  if (a.notes == nullptr || (placed.status != PK_SHRUNK && placed.status != PK_LEFT_OUT)) return;
  const std::string met = placed.met[0] != '\0' ? placed.met : "other text";
  if (placed.flat != 0)
    a.notes->push_back({what, FormatText("%s left out: it would be drawn at no width.", what.c_str())});
  else if (placed.status == PK_SHRUNK)
    a.notes->push_back({what, FormatText("%s drawn at %.0f %% of its size: at its size it meets %s.", what.c_str(),
                                         100 * placed.size / asked, met.c_str())});
  else
    a.notes->push_back(
        {what, FormatText("%s left out: it meets %s, and no free place is left for it down to the smallest legible size.",
                          what.c_str(), met.c_str())});
}

// The note of a text left out because the nearest free place for it would
// not be read as its viewport's (`why`, from MovedTextFault).
void NoteStrayText(const AxisArgs& a, const std::string& what, const PkPlacedText& placed, const std::string& why) {
  if (a.notes == nullptr) return;
  const std::string met = placed.met[0] != '\0' ? placed.met : "other text";
  a.notes->push_back({what, FormatText("%s left out: it meets %s, and the nearest free place for it %s.", what.c_str(),
                                       met.c_str(), why.c_str())});
}

std::string Trimmed(const std::string& text) {
  const size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text.substr(start);
}

const char* SideWord(int side) {
  switch (side) {
    case DA_RIGHT: return "right";
    case DA_LEFT: return "left";
    case DA_TOP: return "top";
    default: return "bottom";
  }
}

// The note of a side that shows ticks and draws none: no tick falls in its
// range, or its interval cannot be written (status 4).  Its title, when it
// has one, is drawn (or named) all the same.
void NoteNoTicks(const AxisArgs& a, const AxisPlan& p) {
  if (a.notes == nullptr) return;
  std::string what = FormatText("%s axis of viewport %d", SideWord(a.side), a.viewport_number);
  what[0] = char(std::toupper(static_cast<unsigned char>(what[0])));
  // An interval given against the range's direction steps away from it.
  const double run = a.axis_max - a.axis_min;
  const bool against = Given(a.tick_int) && a.tick_int != 0 && run != 0 && (a.tick_int > 0) != (run > 0);
  const std::string line =
      p.status == 4 ? FormatText("%s draws no tick: its tick interval %.10g has more than 6 integer digits.",
                                 what.c_str(), p.tick_int)
      : against     ? FormatText("%s draws no tick: its tick interval %.10g is %s and its range %.10g to %.10g runs %s.",
                                 what.c_str(), a.tick_int, a.tick_int > 0 ? "positive" : "negative", a.axis_min,
                                 a.axis_max, run > 0 ? "up" : "down")
                    : FormatText("%s draws no tick: no tick falls in its range %.10g to %.10g (tick interval %.10g).",
                                 what.c_str(), a.axis_min, a.axis_max, p.tick_int);
  a.notes->push_back({"Ticks of the " + what, line});
}

// The width in pixels of a figure at the legible size, the label settings
// otherwise in force.
double FigurePixels(const PixelMap& px) {
  const double asked = pk_csize;
  pk_csize = pk_legible_size(0);
  const TextBox b = MeasureText(0, 0, "0");
  pk_csize = asked;
  return b.any ? std::fabs((b.x1 - b.x0) * px.sx) : 0;
}

// The page's edges for PlaceText, in the strip's user units (`px`): its
// first and last columns and rows as a device of the page's size (the PCX
// page) bounds a text, so that a text reaches past the page on a wider
// screen exactly where it would leave that device.  A box meets another
// only where it takes more than half a pixel of it: the edges lie half a
// pixel inside the page.
TextBox PageEdge(const AxisArgs& a, const PixelMap& px) {
  return px.User(0.5, a.vcols - 1.5, 0.5, a.vrows - 1.5);
}

// Places and draws one text through PLOTKIT's rule, in `room` (user units
// of the strip), noting what the page does not show as asked.  With `page`
// given, the screen beyond the page's edges is no place for it either: a
// portrait page drawn on a wider screen ends before the screen does, and
// what lies past its edge is not on the EPS or PCX page.
//
// With `stray` given, a text that cannot keep the place asked is weighed
// before it is drawn: where the place `room` gives it would not be read as
// its viewport's (MovedTextFault), it is placed again in the room of
// `stray` and nowhere outside it; where that place is not read as its
// viewport's either, it is left out and the note says why.
//
// `way` says which ways and how far the text may move (PkPlaceRule's
// `moves` and `reach`).
struct PlaceWay {
  int moves = PK_MOVES_ANY_WAY;
  double reach = 0;
};
void PlaceText(const AxisArgs& a, const std::string& what, double x, double y, const std::string& text,
               const TextBox& room, double gap, std::vector<double> others = {}, const TextBox* page = nullptr,
               const StrayContext* stray = nullptr, PlaceWay way = {}) {
  bool off_page = false;
  // The box the text starts from: PLOTKIT sets a text asked below the
  // legible size at that size.
  const double asked_size = pk_csize;
  pk_csize = std::max(asked_size, pk_legible_size(0));
  const TextBox t = MeasureText(x, y, text);
  pk_csize = asked_size;
  const double far = page != nullptr ? 1e6 * std::max(page->x1 - page->x0, page->y1 - page->y0) : 0;
  if (page != nullptr) {
    auto beyond = [&](double x0, double x1, double y0, double y1) {
      const TextBox strip{x0, x1, y0, y1, true};
      if (!t.Overlaps(strip)) return;
      others.insert(others.end(), {x0, x1, y0, y1});
      off_page = true;
    };
    beyond(page->x1, page->x1 + far, page->y0 - far, page->y1 + far);
    beyond(page->x0 - far, page->x0, page->y0 - far, page->y1 + far);
    beyond(page->x0 - far, page->x1 + far, page->y1, page->y1 + far);
    beyond(page->x0 - far, page->x1 + far, page->y0 - far, page->y0);
  }
  PkPlaceRule rule{};
  rule.room[0] = room.x0, rule.room[1] = room.x1, rule.room[2] = room.y0, rule.room[3] = room.y1;
  rule.gap = gap;
  rule.moves = way.moves;
  rule.reach = way.reach;
  auto set_others = [&](PkPlaceRule& r, const std::vector<double>& boxes) {
    r.others = boxes.empty() ? nullptr : boxes.data();
    r.other_count = int(boxes.size() / 4);
  };
  set_others(rule, others);
  PkPlacedText placed{};
  const double asked = pk_csize;
  auto name_met = [&](PkPlacedText& p) {
    if (off_page && std::string(p.met) == "another text") std::snprintf(p.met, sizeof p.met, "the edge of the page");
  };
  std::vector<double> bounded;
  if (stray != nullptr && page != nullptr) {
    // Where the text would go, and whether it is read there as its
    // viewport's.
    auto weigh = [&](const PkPlaceRule& place_rule, PkPlacedText& result) {
      PkPlaceRule trial_rule = place_rule;
      trial_rule.measure_only = 1;
      const int status = pk_place_label(x, y, text.c_str(), &trial_rule, &result);
      if (status != PK_MOVED && status != PK_SHRUNK) return std::string();
      pk_csize = result.size;
      const TextBox b = MeasureText(result.x, result.y, text);
      pk_csize = asked;
      return b.any ? MovedTextFault(stray->side, *stray->frames, *stray->numbers, ToPixels(*stray->px, b))
                   : std::string();
    };
    PkPlacedText as_asked{};
    if (!weigh(rule, as_asked).empty()) {
      name_met(as_asked);
      // Outside the room is no place for it: a pixel beyond each of its
      // sides (the text keeps its gap from them) starts a box to the end
      // of everything.
      const TextBox& r = stray->room;
      const double gx = 1 / std::fabs(stray->px->sx), gy = 1 / std::fabs(stray->px->sy);
      bounded = others;
      bounded.insert(bounded.end(), {r.x0 - far, r.x0 - gx, r.y0 - far, r.y1 + far});
      bounded.insert(bounded.end(), {r.x1 + gx, r.x1 + far, r.y0 - far, r.y1 + far});
      bounded.insert(bounded.end(), {r.x0 - far, r.x1 + far, r.y0 - far, r.y0 - gy});
      bounded.insert(bounded.end(), {r.x0 - far, r.x1 + far, r.y1 + gy, r.y1 + far});
      rule.room[0] = r.x0, rule.room[1] = r.x1, rule.room[2] = r.y0, rule.room[3] = r.y1;
      set_others(rule, bounded);
      PkPlacedText trial{};
      const std::string why = weigh(rule, trial);
      if (!why.empty()) {
        NoteStrayText(a, what, as_asked, why);
        return;
      }
      pk_place_label(x, y, text.c_str(), &rule, &placed);
      std::snprintf(placed.met, sizeof placed.met, "%s", as_asked.met);
      NoteText(a, what, placed, asked);
      return;
    }
  }
  pk_place_label(x, y, text.c_str(), &rule, &placed);
  name_met(placed);
  NoteText(a, what, placed, asked);
}

// The room (user units) of a moved text of `side` cut back to its own
// viewport's share of the page (KeepNearOwnViewport), for the text as
// thick as it is at the smallest size it may take (label settings in
// force).
TextBox NearOwnViewport(int side, const ViewportFrames& f, const PixelMap& px, const TextBox& room, double x, double y,
                        const std::string& text) {
  const double asked = pk_csize;
  pk_csize = pk_legible_size(0);
  const PixelBox smallest = ToPixels(px, MeasureText(x, y, text));
  pk_csize = asked;
  const bool upright = side == DA_LEFT || side == DA_RIGHT;
  PixelBox r = ToPixels(px, room);
  KeepNearOwnViewport(side, f, upright ? smallest.x1 - smallest.x0 : smallest.y1 - smallest.y0, r);
  TextBox out = ToUser(px, r);
  // A room cut to nothing keeps the place asked only (the rule's ranges
  // always hold it).
  if (out.x0 > out.x1) out.x1 = out.x0;
  if (out.y0 > out.y1) out.y1 = out.y0;
  return out;
}

// How far an axis title may move away from the data: up to the page's
// edge, or to the nearest frame or data area on that side (it never jumps
// over another viewport).  A title asked partly beyond the page's edge
// (its offset takes it past a narrow margin) may also come back towards
// its own frame, up to the frame's line, or to the side's numbers
// (`numbers`, the box round them, when it has any): it never comes into
// their row.
TextBox AxisTitleRoom(const AxisArgs& a, const TextBox& t, const TextBox& page, const std::vector<PageThing>& things,
                      const TextBox& numbers) {
  TextBox room = t;
  room.any = true;
  switch (a.side) {
    case DA_LEFT:
      room.x0 = page.x0;
      if (t.x0 < page.x0) room.x1 = std::max(t.x1, numbers.any ? std::min(a.vx1, numbers.x0) : a.vx1);
      break;
    case DA_RIGHT:
      room.x1 = page.x1;
      if (t.x1 > page.x1) room.x0 = std::min(t.x0, numbers.any ? std::max(a.vx2, numbers.x1) : a.vx2);
      break;
    case DA_BOTTOM:
      room.y0 = page.y0;
      if (t.y0 < page.y0) room.y1 = std::max(t.y1, numbers.any ? std::min(a.vy1, numbers.y0) : a.vy1);
      break;
    default:
      room.y1 = page.y1;
      if (t.y1 > page.y1) room.y0 = std::min(t.y0, numbers.any ? std::max(a.vy2, numbers.y1) : a.vy2);
      break;
  }
  for (const PageThing& o : things) {
    if (o.name != "a frame" && o.name != "the data") continue;
    const TextBox& b = o.box;
    const bool across = b.y0 < t.y1 && t.y0 < b.y1, along = b.x0 < t.x1 && t.x0 < b.x1;
    if (a.side == DA_LEFT && across && b.x1 <= t.x0) room.x0 = std::max(room.x0, b.x1);
    if (a.side == DA_RIGHT && across && b.x0 >= t.x1) room.x1 = std::min(room.x1, b.x0);
    if (a.side == DA_BOTTOM && along && b.y1 <= t.y0) room.y0 = std::max(room.y0, b.y1);
    if (a.side == DA_TOP && along && b.y0 >= t.y1) room.y1 = std::min(room.y1, b.y0);
  }
  return room;
}

// Places and draws the viewport's title: above its frame (and the text of
// its top side), below the nearest thing above it, its middle over the
// viewport, as PLOTKIT's rule finds room for it.
void PlaceViewportTitle(const AxisArgs& a, const AxisPlan& p, const StripMap& m, const TextBox& page,
                        const std::string& what) {
  const PixelMap px(p.strip_win);
  const TextBox t = MeasureText(p.title_x, p.title_y, a.title);
  if (!t.any) return;
  const double frame_top = m.UserY(a.vy2);
  const double floor = std::isfinite(a.text_floor) ? std::max(frame_top, m.UserY(a.text_floor)) : frame_top;
  // The nearest thing above: over the viewport's width and the title's.
  const double band0 = std::min({t.x0, a.axis_min, a.axis_max}), band1 = std::max({t.x1, a.axis_min, a.axis_max});
  double ceiling = page.y1;
  if (std::isfinite(a.text_ceiling)) ceiling = std::min(ceiling, m.UserY(a.text_ceiling));
  const double pixel = std::fabs(1 / px.sy);
  for (const PageThing& o : ThingsOnPage(px))
    if (o.box.x0 < band1 && band0 < o.box.x1 && o.box.y0 >= std::max(floor, t.y0) - pixel / 2)
      ceiling = std::min(ceiling, o.box.y0);
  TextBox room;
  room.any = true;
  // Sideways it keeps its middle over its viewport, so that it is read as
  // that viewport's title.
  const double half = (t.x1 - t.x0) / 2;
  room.x0 = std::max(page.x0, std::min(a.axis_min, a.axis_max) - half);
  room.x1 = std::min(page.x1, std::max(a.axis_min, a.axis_max) + half);
  // Upwards it goes no farther than its own height above that text: higher
  // up it would stand by the texts of another viewport as much as its own.
  const double reach_top = std::max(floor + pixel + 2 * (t.y1 - t.y0), t.y1);
  room.y0 = floor + pixel, room.y1 = std::max(std::min(ceiling - pixel, reach_top), floor);
  // Above the ceiling is no place for it, nor below the top of the text of
  // its top side: among the side's numbers it would read as one of them.
  std::vector<double> above;
  if (ceiling < page.y1) above = {page.x0, page.x1, ceiling, page.y1};
  if (floor > frame_top) above.insert(above.end(), {page.x0, page.x1, frame_top, floor});
  // Moved, it stays over its own viewport, nearer it than any other.
  const ViewportFrames frames = FramesOfPage(a, m, px);
  const std::vector<PixelBox> no_numbers;
  const StrayContext stray{DA_TITLE, &px, &frames, &no_numbers,
                           NearOwnViewport(DA_TITLE, frames, px, room, p.title_x, p.title_y, a.title)};
  // A quarter of its height clear of what it moves away from.
  const TextBox edge = PageEdge(a, px);
  PlaceText(a, what, p.title_x, p.title_y, a.title, room, 0.25 * px.Pixels(t.y1 - t.y0), above, &edge, &stray);
}

}  // namespace

TickLine AxisTickLine(const AxisArgs& a, const AxisTick& tick) {
  const double v = tick.value, len = tick.length;
  switch (a.side) {
    case DA_RIGHT: return {a.vx2, v, a.vx2 + len, v};
    case DA_LEFT: return {a.vx1, v, a.vx1 - len, v};
    case DA_TOP: return {v, a.vy2, v, a.vy2 + len};
    default: return {v, a.vy1, v, a.vy1 - len};
  }
}

namespace {

// The tick line as far as it lies on the page.  On a side at the page's
// edge (or within a hundredth of it) an outward tick is cut at the edge,
// and one with nothing left on the page is not drawn: false.
bool TickOnPage(const AxisArgs& a, const AxisPlan& p, TickLine& l) {
  if (!p.edge_strip) return true;
  const double* w = p.strip_win;
  switch (a.side) {
    case DA_RIGHT: l.x0 = std::min(l.x0, w[1]), l.x1 = std::min(l.x1, w[1]); break;
    case DA_LEFT: l.x0 = std::max(l.x0, w[0]), l.x1 = std::max(l.x1, w[0]); break;
    case DA_TOP: l.y0 = std::min(l.y0, w[3]), l.y1 = std::min(l.y1, w[3]); break;
    default: l.y0 = std::max(l.y0, w[2]), l.y1 = std::max(l.y1, w[2]); break;
  }
  return l.x0 != l.x1 || l.y0 != l.y1;
}

// Keeps the side's tick marks with PLOTKIT, in the strip's window (in force).
void ReserveTicks(const AxisArgs& a, const AxisPlan& p) {
  for (const AxisTick& tick : p.ticks) {
    TickLine l = AxisTickLine(a, tick);
    if (!TickOnPage(a, p, l)) continue;
    pk_reserve(PK_SHAPE_TICK, std::min(l.x0, l.x1), std::max(l.x0, l.x1), std::min(l.y0, l.y1), std::max(l.y0, l.y1));
  }
}

}  // namespace

void ReserveAxisTicks(const AxisArgs& a) {
  if (a.side == DA_TITLE || DebugMode()) return;
  const AxisPlan p = PlanAxis(a);
  if (p.status != 0 || p.ticks.empty()) return;
  viewport(p.strip_vp[0], p.strip_vp[1], p.strip_vp[2], p.strip_vp[3]);
  window(p.strip_win[0], p.strip_win[1], p.strip_win[2], p.strip_win[3]);
  ReserveTicks(a, p);
}

std::vector<PageRect> AxisTickBoxes(const AxisArgs& a) {
  std::vector<PageRect> boxes;
  if (a.side == DA_TITLE) return boxes;
  const AxisPlan p = PlanAxis(a);
  if (p.status != 0) return boxes;
  const StripMap m{p.strip_vp, p.strip_win};
  boxes.reserve(p.ticks.size());
  for (const AxisTick& tick : p.ticks) {
    TickLine l = AxisTickLine(a, tick);
    if (!TickOnPage(a, p, l)) continue;
    const double x0 = m.PageX(l.x0), x1 = m.PageX(l.x1), y0 = m.PageY(l.y0), y1 = m.PageY(l.y1);
    boxes.push_back({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)});
  }
  return boxes;
}

int DrawAxis(const AxisArgs& a, double* text_top, double* text_bottom) {
  const AxisPlan p = PlanAxis(a);
  if (DebugMode()) {
    PrintAxisDebug(a, p);
    return p.status;
  }
  if (p.status == 3) return 3;
  if (!a.measure_only) {
    unclip();
    pen(a.ink);
  }
  if (p.status != 0 && p.status != 4) return p.status;
  viewport(p.strip_vp[0], p.strip_vp[1], p.strip_vp[2], p.strip_vp[3]);
  window(p.strip_win[0], p.strip_win[1], p.strip_win[2], p.strip_win[3]);
  const StripMap m{p.strip_vp, p.strip_win};
  const double page_x0 = std::min(m.UserX(0), m.UserX(p.page_width));
  const double page_x1 = std::max(m.UserX(0), m.UserX(p.page_width));
  const double page_y0 = std::min(m.UserY(0), m.UserY(100)), page_y1 = std::max(m.UserY(0), m.UserY(100));
  TextBox page;
  page.any = true;
  page.x0 = page_x0, page.x1 = page_x1, page.y0 = page_y0, page.y1 = page_y1;
  // Annotations that would leave the page are drawn smaller, by the one
  // factor that keeps the farthest of them on it (never below half size).
  lorg(p.ano_lorg);
  ldir(0);
  csize(p.ano_csize);
  const double o = p.ano_offset;
  double shrink = 1;
  for (const AxisTick& tick : p.ticks) {
    if (!tick.annotated) continue;
    double x = 0, y = 0;
    AnnotationPoint(a, o, tick.value, x, y);
    const TextBox b = MeasureText(x, y, tick.text);
    if (!b.any) continue;
    if (b.x0 < page_x0 && x > page_x0) shrink = std::min(shrink, (x - page_x0) / (x - b.x0));
    if (b.x1 > page_x1 && x < page_x1) shrink = std::min(shrink, (page_x1 - x) / (b.x1 - x));
    if (b.y0 < page_y0 && y > page_y0) shrink = std::min(shrink, (y - page_y0) / (y - b.y0));
    if (b.y1 > page_y1 && y < page_y1) shrink = std::min(shrink, (page_y1 - y) / (b.y1 - y));
  }
  const double ano_csize = p.ano_csize * std::max(shrink, 0.5);
  csize(ano_csize);
  // The text of the side, as asked.
  TextBox others;
  for (const AxisTick& tick : p.ticks) {
    if (!tick.annotated) continue;
    double x = 0, y = 0;
    AnnotationPoint(a, o, tick.value, x, y);
    others.Add(MeasureText(x, y, tick.text));
  }
  TextBox title;
  if (p.has_title && !a.title.empty()) {
    lorg(p.title_lorg);
    ldir(a.side == DA_TITLE ? 0 : p.title_angle);
    csize(p.title_csize);
    title = MeasureText(p.title_x, p.title_y, a.title);
    ldir(0);
  }
  TextBox all = others;
  all.Add(title);
  if (text_top != nullptr) *text_top = all.any ? std::max(m.PageY(all.y0), m.PageY(all.y1)) : -HUGE_VAL;
  if (text_bottom != nullptr) *text_bottom = all.any ? std::min(m.PageY(all.y0), m.PageY(all.y1)) : HUGE_VAL;
  if (a.measure_only) return p.status;
  if (a.side == DA_TITLE) {
    lorg(p.title_lorg);
    ldir(0);
    csize(p.title_csize);
    if (!a.title.empty())
      PlaceViewportTitle(a, p, m, page, FormatText("Title \"%s\" of viewport %d", a.title.c_str(), a.viewport_number));
    return 0;
  }
  if (p.ticks_asked && p.ticks.empty()) NoteNoTicks(a, p);
  // The tick marks are kept first, for every text to keep clear of.
  ReserveTicks(a, p);
  lorg(p.ano_lorg);
  ldir(0);
  csize(ano_csize);
  const TextBox edge = PageEdge(a, PixelMap(p.strip_win));
  // A number moves only along its tick, and no farther than a figure's
  // width at the legible size: beside another tick, or round the frame's
  // corner, it would be read as that one's.
  PlaceWay number_way;
  number_way.moves = a.side == DA_LEFT || a.side == DA_RIGHT ? PK_MOVES_ALONG_X : PK_MOVES_ALONG_Y;
  number_way.reach = FigurePixels(PixelMap(p.strip_win));
  // The numbers as drawn, in pixels.
  std::vector<PixelBox> numbers;
  for (const AxisTick& tick : p.ticks) {
    TickLine line = AxisTickLine(a, tick);
    if (TickOnPage(a, p, line)) {
      plot(line.x0, line.y0, -2);
      plot(line.x1, line.y1, -1);
    }
    if (tick.annotated) {
      // A number stays by its tick: smaller where it meets something, or left out.
      double x = 0, y = 0;
      AnnotationPoint(a, o, tick.value, x, y);
      const TextBox asked = MeasureText(x, y, tick.text);
      const int drawn = pk_recorded_label_count();
      PlaceText(a,
                FormatText("Number \"%s\" of the %s axis of viewport %d", Trimmed(tick.text).c_str(), SideWord(a.side),
                           a.viewport_number),
                x, y, tick.text, asked, 0, {}, &edge, nullptr, number_way);
      if (pk_recorded_label_count() > drawn) {
        const PkLabelRecord& l = *pk_recorded_label(pk_recorded_label_count() - 1);
        numbers.push_back({l.x0, l.y0, l.x1, l.y1});
      }
    }
  }
  if (p.has_title) {
    lorg(p.title_lorg);
    ldir(p.title_angle);
    csize(p.title_csize);
    const TextBox t = MeasureText(p.title_x, p.title_y, a.title);
    if (t.any) {
      // A side's title moves away from the data, clear of its numbers.
      const PixelMap px(p.strip_win);
      TextBox numbers_box;
      for (const PixelBox& n : numbers) numbers_box.Add(ToUser(px, n));
      const ViewportFrames frames = FramesOfPage(a, m, px);
      // Moved, it stays beside its own viewport, nearer it than any other,
      // out of the row of its numbers.
      const std::vector<PageThing> things = ThingsOnPage(px);
      const TextBox room = AxisTitleRoom(a, t, page, things, TextBox{});
      const StrayContext stray{
          a.side, &px, &frames, &numbers,
          NearOwnViewport(a.side, frames, px, AxisTitleRoom(a, t, page, things, numbers_box), p.title_x, p.title_y,
                          a.title)};
      const bool upright = a.side == DA_LEFT || a.side == DA_RIGHT;
      const double thickness = upright ? std::fabs((t.x1 - t.x0) * px.sx) : px.Pixels(t.y1 - t.y0);
      std::string what = FormatText("%s axis title \"%s\" of viewport %d", SideWord(a.side), a.title.c_str(),
                                    a.viewport_number);
      what[0] = char(std::toupper(static_cast<unsigned char>(what[0])));
      PlaceText(a, what, p.title_x, p.title_y, a.title, room, std::max(1.0, 0.25 * thickness), {}, &edge, &stray);
    }
    ldir(0);
  }
  return p.status;
}


int DrawAxis(int side, int ink, int vcols, int vrows, int tick_show, int tick_num, int tick_ano, int tick_skip,
             int tick_mid_skip, int ano_left, int ano_right, double axis_min, double axis_max, double tick_start,
             double tick_int, double tick_abs_min, double tick_abs_max, double title_size, double title_offset,
             double ano_size, double vx1, double vx2, double vy1, double vy2, const char* title) {
  AxisArgs a;
  a.side = side;
  a.ink = ink;
  a.vcols = vcols;
  a.vrows = vrows;
  a.tick_show = tick_show;
  a.tick_num = tick_num;
  a.tick_ano = tick_ano;
  a.tick_skip = tick_skip;
  a.tick_mid_skip = tick_mid_skip;
  a.ano_left = ano_left;
  a.ano_right = ano_right;
  a.axis_min = axis_min;
  a.axis_max = axis_max;
  a.tick_start = tick_start;
  a.tick_int = tick_int;
  a.tick_abs_min = tick_abs_min;
  a.tick_abs_max = tick_abs_max;
  a.title_size = title_size;
  a.title_offset = title_offset;
  a.ano_size = ano_size;
  a.vx1 = vx1;
  a.vx2 = vx2;
  a.vy1 = vy1;
  a.vy2 = vy2;
  a.title = title != nullptr ? title : "";
  return DrawAxis(a);
}

// ---------------------------------------------------------------- label files
namespace {

enum LabelCmd {
  kViewport, kWindow, kPen, kLdir, kCsize, kLorg, kPlot, kLabel, kSelectFont, kFrame,
  kClip, kUnclip, kLinetype, kCircle, kArc, kWedge, kEllipse, kFill, kUnfill, kRectangle,
};

// Argument kinds of each command: 'r' real, 'i' integer, 't' quoted text.
struct LabelCmdRow {
  const char* name;
  const char* args;
};
constexpr LabelCmdRow kLabelCmds[] = {
    {"viewport", "rrrr"}, {"window", "rrrr"}, {"pen", "i"},      {"ldir", "r"},
    {"csize", "r"},       {"lorg", "i"},      {"plot", "rri"},   {"label", "rrt"},
    {"pk_select_font", "t"}, {"frame", ""},   {"clip", ""},      {"unclip", ""},
    {"linetype", "i"},    {"circle", "rrrr"}, {"arc", "rrrrrr"}, {"wedge", "rrrrrr"},
    {"ellipse", "rrrrrr"}, {"fill", ""},      {"unfill", ""},    {"rectangle", "rrrr"},
};

// One numeric argument: the text from `at` to `end`, blanks and control
// characters around it dropped, read through the side-file word reader (a
// real a finite decimal number, an integer a whole number an int holds).
// False, with `fault` naming the word, for anything else.
bool ParseNumberArgument(const std::string& s, size_t at, size_t end, bool integer, double& out,
                         std::optional<SideFileFault>& fault) {
  std::string word = s.substr(at, end - at);
  TrimPrintable(word);
  const SideFileFault::What what = integer ? SideFileFault::kWholeValue : SideFileFault::kValue;
  const std::optional<double> v = SideFileNumber(word, what);
  if (!v) {
    fault = SideFileFault{0, word, what};
    return false;
  }
  out = *v;
  return true;
}

// Parses one statement; false when it is passed over (`fault` then names an
// argument that is no number of its kind, when that is why).
bool ParseStatement(const std::string& s, LabelStatement& out, std::optional<SideFileFault>& fault) {
  const size_t open = s.find('(');
  if (open == std::string::npos) return false;
  std::string name = s.substr(0, open);
  TrimPrintable(name);
  if (name.size() > 19) return false;
  const size_t close = s.find(')', open + 1);
  if (close == std::string::npos) return false;
  int cmd = -1;
  for (size_t i = 0; i < std::size(kLabelCmds); ++i)
    if (name == kLabelCmds[i].name) cmd = int(i);
  if (cmd < 0) return false;
  const char* kinds = kLabelCmds[cmd].args;
  const size_t nargs = std::strlen(kinds);
  // Each argument starts after '(' or after the previous separator and runs
  // to the next separator (the last one to ')').
  size_t at = open + 1;
  for (size_t k = 0; k < nargs; ++k) {
    if (k > 0) {
      const size_t comma = s.find(',', at);
      if (comma == std::string::npos) return false;
      at = comma + 1;
    }
    if (kinds[k] == 't') {
      const size_t q1 = s.find('"', at);
      if (q1 == std::string::npos) return false;
      const size_t q2 = s.find('"', q1 + 1);
      if (q2 == std::string::npos) return false;
      out.text = s.substr(q1 + 1, q2 - q1 - 1);
    } else {
      const size_t end = std::min(s.find(',', at), close);
      if (!ParseNumberArgument(s, at, end, kinds[k] == 'i', out.num[k], fault)) return false;
    }
  }
  out.command = cmd;
  return true;
}

// The note of a label-file text that reaches past the page's edge, read
// from the label just logged (the page's last column and row with it).
void NoteLabelOffPage(const char* file, const std::string& text, int drawn, std::vector<TextNote>* notes) {
  if (notes == nullptr || pk_recorded_label_count() <= drawn) return;
  const PkLabelRecord& l = *pk_recorded_label(pk_recorded_label_count() - 1);
  const bool wholly = l.x1 < -0.5 || l.y1 < -0.5 || l.x0 > l.max_x + 0.5 || l.y0 > l.max_y + 0.5;
  const bool partly = l.x0 < -0.5 || l.y0 < -0.5 || l.x1 > l.max_x + 0.5 || l.y1 > l.max_y + 0.5;
  if (!partly) return;
  const std::string what = FormatText("Label \"%s\" of label file %s", text.c_str(), file);
  notes->push_back(
      {what, FormatText("%s cut: it lies %s off the page.", what.c_str(), wholly ? "wholly" : "partly")});
}

void ExecuteStatement(const LabelStatement& st, const char* file, std::vector<TextNote>* notes) {
  const double* n = st.num;
  const bool debug = DebugMode();
  switch (st.command) {
    case kViewport:
      if (debug) std::printf("viewport(%g,%g,%g,%g)\n", n[0], n[1], n[2], n[3]);
      else viewport(n[0], n[1], n[2], n[3]);
      break;
    case kWindow:
      if (debug) std::printf("window(%g,%g,%g,%g)\n", n[0], n[1], n[2], n[3]);
      else window(n[0], n[1], n[2], n[3]);
      break;
    case kPen:
      if (debug) std::printf("pen(%d)\n", int(n[0]));
      else pen(int(n[0]));
      break;
    case kLdir:
      if (debug) std::printf("ldir(%g)\n", n[0]);
      else ldir(n[0]);
      break;
    case kCsize:
      if (debug) std::printf("csize(%g)\n", n[0]);
      csize(n[0]);
      break;
    case kLorg:
      if (debug) std::printf("lorg(%d)\n", int(n[0]));
      lorg(int(n[0]));
      break;
    case kPlot:
      if (debug) std::printf("plot(%g,%g,%d)\n", n[0], n[1], int(n[2]));
      else plot(n[0], n[1], int(n[2]));
      break;
    case kLabel:
      if (debug) std::printf("label(%g,%g,\"%s\")\n", n[0], n[1], st.text.c_str());
      else {
        const int drawn = pk_recorded_label_count();
        label(n[0], n[1], st.text.c_str());
        NoteLabelOffPage(file, st.text, drawn, notes);
      }
      break;
    case kSelectFont:
      if (debug) std::printf("pk_select_font(\"%s\")\n", st.text.c_str());
      else pk_select_font(st.text.c_str());
      break;
    case kFrame:
      if (debug) std::printf("frame()");
      else frame();
      break;
    case kClip:
      if (debug) std::printf("clip()");
      else clip();
      break;
    case kUnclip:
      if (debug) std::printf("unclip()");
      else unclip();
      break;
    case kLinetype:
      if (debug) std::printf("linetype(%d)\n", int(n[0]));
      else linetype(int(n[0]));
      break;
    case kCircle:
      if (debug) std::printf("circle(%g,%g,%g,%g)\n", n[0], n[1], n[2], n[3]);
      else circle(n[0], n[1], n[2], n[3]);
      break;
    case kArc:
      if (debug) std::printf("arc(%g,%g,%g,%g,%g,%g)\n", n[0], n[1], n[2], n[3], n[4], n[5]);
      else arc(n[0], n[1], n[2], n[3], n[4], n[5]);
      break;
    case kWedge:
      if (debug) std::printf("wedge(%g,%g,%g,%g,%g,%g)\n", n[0], n[1], n[2], n[3], n[4], n[5]);
      else wedge(n[0], n[1], n[2], n[3], n[4], n[5]);
      break;
    case kEllipse:
      if (debug) std::printf("ellipse(%g,%g,%g,%g,%g,%g)\n", n[0], n[1], n[2], n[3], n[4], n[5]);
      else ellipse(n[0], n[1], n[2], n[3], n[4], n[5]);
      break;
    case kFill:
      if (debug) std::printf("fill()");
      else fill();
      break;
    case kUnfill:
      if (debug) std::printf("unfill()");
      else unfill();
      break;
    case kRectangle:
      if (debug) std::printf("rectangle(%g,%g,%g,%g)\n", n[0], n[1], n[2], n[3]);
      else rectangle(n[0], n[1], n[2], n[3]);
      break;
    default:
      break;
  }
}

// Reads one line, keeping its first kLabelLineChars characters; the rest of
// a longer line is read and dropped.  False at the end of the file.
bool ReadLabelLine(FILE* fp, std::string& line) {
  line.clear();
  int c = std::getc(fp);
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    if (line.size() < kLabelLineChars) line.push_back(char(c));
    c = std::getc(fp);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

const std::vector<std::string>& LabelCommandNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const LabelCmdRow& row : kLabelCmds) v.emplace_back(row.name);
    return v;
  }();
  return names;
}

std::vector<LabelStatement> ParseLabelLine(std::string line, std::optional<SideFileFault>* fault) {
  std::vector<LabelStatement> out;
  const size_t comment = line.find("/*");
  if (comment != std::string::npos) line.resize(comment);
  size_t start = 0;
  while (start <= line.size()) {
    size_t end = line.find(';', start);
    if (end == std::string::npos) end = line.size();
    LabelStatement st;
    std::optional<SideFileFault> found;
    if (ParseStatement(line.substr(start, end - start), st, found)) out.push_back(std::move(st));
    else if (found && fault != nullptr && !*fault) *fault = found;
    start = end + 1;
  }
  return out;
}

bool CheckLabelFile(const char* name, SideFileFault* fault) {
  FileHandle file(OpenFile(name != nullptr ? name : "", "r"));
  if (!file) return true;
  std::string line;
  long line_number = 0;
  while (ReadLabelLine(file.get(), line)) {
    ++line_number;
    std::optional<SideFileFault> found;
    ParseLabelLine(line, &found);
    if (!found) continue;
    found->line = line_number;
    if (fault != nullptr) *fault = *found;
    return false;
  }
  return true;
}

int DrawLabelFile(const char* name, std::vector<TextNote>* notes) {
  FileHandle file(OpenFile(name != nullptr ? name : "", "r"));
  if (!file) return 1;
  std::string line;
  while (ReadLabelLine(file.get(), line))
    for (const LabelStatement& st : ParseLabelLine(line)) ExecuteStatement(st, name, notes);
  return 0;
}
