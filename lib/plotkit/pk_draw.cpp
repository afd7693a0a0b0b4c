// Coordinates, pens, line types, the move/draw primitive and the screen line.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "numconv.h"
#include "pk_state.h"

namespace {

// Screen segments are cut to this many pixels around the origin before
// they are drawn, so that a far-away end costs no endless pixel walk.
constexpr double kGuardBand = 1048576.0;

constexpr uint32_t kDashMasks[8] = {0xFFFFFFFFu, 0x88888888u, 0xF0F0F0F0u, 0xFFF0FFF0u,
                                    0x7FF27FF2u, 0xFFF6FFF6u, 0x7F367F36u, 0xF666F666u};
constexpr const char* kEpsDashes[8] = {
    "[] 0 setdash\n",      "[1 15] 0 setdash\n",     "[4 4] 0 setdash\n",      "[12 4] 0 setdash\n",
    "[11 2 1 2] 0 setdash\n", "[12 1 2 1] 0 setdash\n", "[7 2 3 1 3] 0 setdash\n", "[6 1 4 1 4] 0 setdash\n"};

int NonNegativeRemainder(long long n, long long m) {
  const long long r = n % m;
  return int(r < 0 ? r + m : r);
}

// EPS coordinates stay finite numbers PostScript can read.
double PointLimit(double v) { return std::clamp(v, -1e15, 1e15); }

bool Finite4(double a, double b, double c, double d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// Writes "<op><x>,<y>;" to the HP-GL stream.
void HpglPoint(const char* op, int x, int y) {
  char buf[48];
  buf[0] = op[0];
  buf[1] = op[1];
  char* p = std::to_chars(buf + 2, buf + 16, x).ptr;
  *p++ = ',';
  p = std::to_chars(p, p + 16, y).ptr;
  *p++ = ';';
  PkWrite(buf, size_t(p - buf));
}

void HpglMove(int x, int y) {
  PkState& g = Pk();
  HpglPoint("PU", x, y);
  g.hp_at_x = x;
  g.hp_at_y = y;
}

// A drawn line from (fx, fy); the pen is first brought there when a
// clipped segment left it elsewhere.
void HpglLine(int fx, int fy, int x, int y) {
  PkState& g = Pk();
  if (g.hp_at_x != fx || g.hp_at_y != fy) HpglPoint("PU", fx, fy);
  HpglPoint("PD", x, y);
  g.hp_at_x = x;
  g.hp_at_y = y;
}

void EpsMove(double x, double y) {
  PkState& g = Pk();
  PkEpsStroke();
  PkWriteEpsPoint(x, y, "moveto");
  g.eps_has_point = true;
  g.eps_at_x = x;
  g.eps_at_y = y;
}

void EpsLine(double fx, double fy, double x, double y) {
  PkState& g = Pk();
  // After a stroke the PostScript current point is gone, and after a
  // clipped segment it is not where the line starts.
  if (!g.eps_has_point || g.eps_at_x != fx || g.eps_at_y != fy) PkWriteEpsPoint(fx, fy, "moveto");
  PkWriteEpsPoint(x, y, "lineto");
  g.eps_path_open = true;
  g.eps_has_point = true;
  g.eps_at_x = x;
  g.eps_at_y = y;
}

// Moves the dash bit one pixel and tells whether that pixel is drawn.
struct Dash {
  uint32_t mask, bit;
  bool Forward() {
    if (bit == 0) bit = 0x80000000u;
    const bool on = (mask & bit) != 0;
    bit >>= 1;
    return on;
  }
  bool Backward() {
    if (bit == 0) bit = 1;
    const bool on = (mask & bit) != 0;
    bit <<= 1;
    return on;
  }
};

// A horizontal or vertical run from (x0, y0) to (x1, y1): the dash bit
// walks from the top bit when the run goes up or right, from the low bit
// when it goes down or left.
void RunStraight(const PkRaster& r, Dash& dash, int x0, int y0, int x1, int y1) {
  const bool backwards = x1 < x0 || y1 < y0;
  const int sx = x1 > x0 ? 1 : x1 < x0 ? -1 : 0, sy = y1 > y0 ? 1 : y1 < y0 ? -1 : 0;
  const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0, x = x0, y = y0; i <= n; ++i, x += sx, y += sy)
    if (backwards ? dash.Backward() : dash.Forward()) PkPut(r, x, y);
}

// Cuts the segment to the guard band; false when nothing of it is inside.
bool CutToGuardBand(long long& x0, long long& y0, long long& x1, long long& y1) {
  const double lim = kGuardBand;
  if (std::llabs(x0) <= lim && std::llabs(y0) <= lim && std::llabs(x1) <= lim && std::llabs(y1) <= lim)
    return true;
  double t0 = 0, t1 = 1;
  const double dx = double(x1 - x0), dy = double(y1 - y0);
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {double(x0) + lim, lim - double(x0), double(y0) + lim, lim - double(y0)};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
  }
  if (t0 > t1) return false;
  const double ax = double(x0), ay = double(y0);
  x0 = std::llround(ax + t0 * dx);
  y0 = std::llround(ay + t0 * dy);
  x1 = std::llround(ax + t1 * dx);
  y1 = std::llround(ay + t1 * dy);
  return true;
}

}  // namespace

// Calls visit(x, y) for each pixel of the line in drawing order: runs and
// exact diagonals step both coordinates alike from end to end; other lines
// step along the longer axis, the error term moving the other one before
// the pixel is set.
template <class Visit>
void WalkLine(int x0, int y0, int x1, int y1, Visit visit) {
  const int d = std::abs(x1 - x0), e = std::abs(y1 - y0);
  const int sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
  const int n = std::max(d, e), m = std::min(d, e);
  int x = x0, y = y0;
  if (m == 0 || d == e) {
    const int step_x = d == 0 ? 0 : sx, step_y = e == 0 ? 0 : sy;
    for (int i = 0; i <= n; ++i, x += step_x, y += step_y) visit(x, y);
    return;
  }
  const bool x_major = d > e;
  int& major = x_major ? x : y;
  int& minor = x_major ? y : x;
  const int step_major = x_major ? sx : sy, step_minor = x_major ? sy : sx;
  int err = 0;
  for (int i = 0; i <= n; ++i) {
    err += m;
    if (err >= n) {
      err -= n;
      minor += step_minor;
    }
    visit(x, y);
    major += step_major;
  }
}

// A solid line; `put` stores one pixel known to be visible.
template <class Put>
void SolidWalk(const PkRaster& r, int x0, int y0, int x1, int y1, Put put) {
  WalkLine(x0, y0, x1, y1, [&r, &put](int x, int y) {
    if (x >= r.xmin && x <= r.xmax && y >= r.ymin && y <= r.ymax) put(x, y);
  });
}

void SolidLine(const PkRaster& r, int x0, int y0, int x1, int y1) {
  const size_t width = size_t(r.width);
  const int max_y = r.max_y;
  switch (r.kind) {
    case PkRaster::Fb8: {
      uint8_t* fb = r.fb;
      const uint8_t v = uint8_t(r.value);
      SolidWalk(r, x0, y0, x1, y1, [=](int x, int y) { fb[size_t(max_y - y) * width + size_t(x)] = v; });
      break;
    }
    case PkRaster::Arr8: {
      unsigned char** rows = pk_array_8;
      const uint8_t v = uint8_t(r.value);
      SolidWalk(r, x0, y0, x1, y1, [=](int x, int y) { rows[max_y - y][x] = v; });
      break;
    }
    default:
      SolidWalk(r, x0, y0, x1, y1, [&r](int x, int y) { PkPut(r, x, y); });
      break;
  }
}

// The screen line from the last pixel point to (x1, y1).
void PkScreenLine(int ax0, int ay0, int ax1, int ay1) {
  PkState& g = Pk();
  long long lx0 = ax0, ly0 = ay0, lx1 = ax1, ly1 = ay1;
  if (!g.drawable || !CutToGuardBand(lx0, ly0, lx1, ly1)) return;
  const int x0 = int(lx0), y0 = int(ly0), x1 = int(lx1), y1 = int(ly1);
  const PkRaster r = PkCurrentRaster(pk_clip == 1);
  if (x0 == x1 && y0 == y1) {
    if (!g.text_strokes) return;
    PkPut(r, x0, y0);
    if (r.kind == PkRaster::Fb8 || r.kind == PkRaster::Fb16 || r.kind == PkRaster::Fb32) VDevTouch();
    return;
  }
  if (g.dash_mask == 0xFFFFFFFFu) {
    // Solid: every pixel is set, and the walking bit does not matter, as
    // linetype resets it before another mask is used.
    SolidLine(r, x0, y0, x1, y1);
    if (r.kind == PkRaster::Fb8 || r.kind == PkRaster::Fb16 || r.kind == PkRaster::Fb32) VDevTouch();
    return;
  }
  Dash dash{g.dash_mask, g.dash_bit};
  if (y0 == y1 || x0 == x1) {
    RunStraight(r, dash, x0, y0, x1, y1);
  } else {
    WalkLine(x0, y0, x1, y1, [&](int x, int y) {
      if (dash.Forward()) PkPut(r, x, y);
    });
  }
  g.dash_bit = dash.bit;
  if (r.kind == PkRaster::Fb8 || r.kind == PkRaster::Fb16 || r.kind == PkRaster::Fb32) VDevTouch();
}

uint16_t PkPack15(int r, int g, int b, int a) {
  return uint16_t(((a >> 7) & 1) << 15 | ((r >> 3) & 31) << 10 | ((g >> 3) & 31) << 5 | ((b >> 3) & 31));
}

uint32_t PkPack32(int r, int g, int b, int a) {
  return uint32_t(a & 255) << 24 | uint32_t(b & 255) << 16 | uint32_t(r & 255) << 8 | uint32_t(g & 255);
}

uint32_t PkPixelValue(int index) {
  const VideoDevice& d = VDev();
  const PkState& g = Pk();
  auto packed = [&](bool fifteen) -> uint32_t {
    const uint8_t* c = &g.shadow[size_t(index & 255) * 3];
    return fifteen ? PkPack15(c[0], c[1], c[2], 0) : PkPack32(c[0], c[1], c[2], 0);
  };
  if (pk_mode == 0) {
    if (pk_max_color == 32767) return packed(true);
    if (pk_max_color == 16777215) return packed(false);
    return uint32_t(index & 255);
  }
  switch (d.format) {
    case VideoPixelFormat::Rgb15:
      return packed(true);
    case VideoPixelFormat::Rgb32:
      return packed(false);
    case VideoPixelFormat::Index8:
      break;
  }
  return uint32_t(d.colours <= 16 ? index & 15 : index & 255);
}

PkRaster PkCurrentRaster(bool clip_to_viewport) {
  const PkState& g = Pk();
  PkRaster r;
  r.max_y = pk_max_y;
  if (!g.drawable) return r;
  if (pk_mode == 0) {
    if (pk_max_color == 255 && pk_array_8 != nullptr) {
      r.kind = PkRaster::Arr8;
      r.value = uint32_t(pk_color) & 255;
    } else if (pk_max_color == 32767 && pk_array_16 != nullptr) {
      r.kind = PkRaster::Arr16;
      r.value = g.color15;
    } else if (pk_max_color == 16777215 && pk_array_32 != nullptr) {
      r.kind = PkRaster::Arr32;
      r.value = g.color32;
    } else {
      return r;
    }
    r.xmax = pk_max_x;
    r.ymax = pk_max_y;
    if (pk_array_cols > 0) r.xmax = std::min(r.xmax, pk_array_cols - 1);
    if (pk_array_rows > 0) r.ymin = std::max(0, pk_max_y - pk_array_rows + 1);
  } else {
    VideoDevice& d = VDev();
    if (d.text_mode || d.framebuffer.empty()) return r;
    r.fb = d.framebuffer.data();
    r.width = d.width;
    r.xmax = std::min(pk_max_x, d.width - 1);
    r.ymax = pk_max_y;
    r.ymin = std::max(0, pk_max_y - (d.height - 1));
    switch (d.format) {
      case VideoPixelFormat::Index8:
        r.kind = PkRaster::Fb8;
        r.value = d.colours <= 16 ? uint32_t(pk_color) & 15 : uint32_t(pk_color) & 255;
        break;
      case VideoPixelFormat::Rgb15:
        r.kind = PkRaster::Fb16;
        r.value = g.color15;
        break;
      case VideoPixelFormat::Rgb32:
        r.kind = PkRaster::Fb32;
        r.value = g.color32;
        break;
    }
    if (d.scissor_active) {
      r.xmin = std::max(r.xmin, d.scissor.left);
      r.xmax = std::min(r.xmax, d.scissor.right);
      r.ymin = std::max(r.ymin, pk_max_y - d.scissor.bottom);
      r.ymax = std::min(r.ymax, pk_max_y - d.scissor.top);
    }
  }
  if (clip_to_viewport) {
    r.xmin = std::max(r.xmin, pk_vp_pixels[0]);
    r.xmax = std::min(r.xmax, pk_vp_pixels[1]);
    r.ymin = std::max(r.ymin, pk_vp_pixels[2]);
    r.ymax = std::min(r.ymax, pk_vp_pixels[3]);
  }
  return r;
}

extern "C" void viewport(double x0, double x1, double y0, double y1) {
  PkState& g = Pk();
  if (!Finite4(x0, x1, y0, y1)) return;
  if (x0 <= 0) x0 = 0;
  if (y0 <= 0) y0 = 0;
  if (x0 == x1 || y0 == y1) return;
  g.hp_vp[0] = SaturateCast<int>(pk_p1p2[0] + std::trunc(x0 * g.hpu));
  g.hp_vp[1] = SaturateCast<int>(pk_p1p2[0] + std::trunc(x1 * g.hpu));
  g.hp_vp[2] = SaturateCast<int>(pk_p1p2[1] + std::trunc(y0 * g.hpu));
  g.hp_vp[3] = SaturateCast<int>(pk_p1p2[1] + std::trunc(y1 * g.hpu));
  pk_vp_pixels[0] = SaturateCast<int>(x0 * g.ppu);
  pk_vp_pixels[1] = SaturateCast<int>(x1 * g.ppu);
  pk_vp_pixels[2] = SaturateCast<int>(y0 * g.ppu);
  pk_vp_pixels[3] = SaturateCast<int>(y1 * g.ppu);
  g.eps_vp[0] = pk_bbox[0] + x0 * g.epu;
  g.eps_vp[1] = pk_bbox[0] + x1 * g.epu;
  g.eps_vp[2] = pk_bbox[1] + y0 * g.epu;
  g.eps_vp[3] = pk_bbox[1] + y1 * g.epu;
  g.vp_aspect = (x1 - x0) / (y1 - y0);
  if (g.hpgl_state == 1) PkPrintf("IP%d,%d,%d,%d;", g.hp_vp[0], g.hp_vp[2], g.hp_vp[1], g.hp_vp[3]);
}

extern "C" void window(double x0, double x1, double y0, double y1) {
  PkState& g = Pk();
  if (!Finite4(x0, x1, y0, y1) || x0 == x1 || y0 == y1) return;
  const double dx = x1 - x0, dy = y1 - y0;
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  g.win[0] = x0;
  g.win[1] = x1;
  g.win[2] = y0;
  g.win[3] = y1;
  auto map = [&](double L, double R, double B, double T, double& sx, double& ox, double& sy, double& oy) {
    sx = (R - L) / dx;
    ox = L - (R - L) * x0 / dx;
    sy = (T - B) / dy;
    oy = B - (T - B) * y0 / dy;
  };
  map(pk_vp_pixels[0], pk_vp_pixels[1], pk_vp_pixels[2], pk_vp_pixels[3], g.psx, g.pox, g.psy, g.poy);
  map(g.hp_vp[0], g.hp_vp[1], g.hp_vp[2], g.hp_vp[3], g.hsx, g.hox, g.hsy, g.hoy);
  map(g.eps_vp[0], g.eps_vp[1], g.eps_vp[2], g.eps_vp[3], g.esx, g.eox, g.esy, g.eoy);
}

extern "C" void pen(int n) {
  PkState& g = Pk();
  pk_color = NonNegativeRemainder(n, (long long)pk_max_color + 1);
  if (g.hpgl_state == 1) PkPrintf("SP%d;", n);
  if (g.stream == PkStream::Eps || pk_postscript == 1 || pk_max_color > 256) {
    const uint8_t* c = &g.shadow[size_t(NonNegativeRemainder(n, 256)) * 3];
    if (g.stream == PkStream::Eps) {
      PkEpsStroke();
      PkPrintf("%f %f %f setrgbcolor\n", c[0] / 255.0, c[1] / 255.0, c[2] / 255.0);
    }
    g.color15 = PkPack15(c[0], c[1], c[2], 0);
    g.color32 = PkPack32(c[0], c[1], c[2], 0);
  }
}

extern "C" void linetype(int n) {
  PkState& g = Pk();
  g.line_type = NonNegativeRemainder(n, 8);
  g.line_type_asked = n;
  g.dash_mask = kDashMasks[g.line_type];
  g.dash_bit = 0x80000000u;
  if (g.stream == PkStream::Eps) {
    PkEpsStroke();
    const char* dash = n >= 1 && n <= 7 ? kEpsDashes[n] : kEpsDashes[0];
    PkWrite(dash, std::strlen(dash));
  }
  if (g.hpgl_state == 1) {
    if (n == 0) PkWrite("LT;", 3);
    else PkPrintf("LT%d;", n);
  }
}

namespace {

// Where the segment from L to N enters or leaves the rectangle (left,
// right, bottom, top), seen from the side of `side`: its y-side first,
// then its x-side.
void BoundaryPoint(double lx, double ly, double nx, double ny, double sx, double sy, const double rect[4],
                   double& x, double& y) {
  const double left = rect[0], right = rect[1], bottom = rect[2], top = rect[3];
  const double m = nx != lx ? (ny - ly) / (nx - lx) : 0;
  const double k = ny != ly ? (nx - lx) / (ny - ly) : 0;
  if (sy < bottom || sy > top) {
    y = sy < bottom ? bottom : top;
    x = lx + (y - ly) * k;
    if (x < left || x > right) {
      x = x < left ? left : right;
      y = ly + (x - lx) * m;
    }
  } else {
    x = sx < left ? left : right;
    y = ly + (x - lx) * m;
  }
}

bool Inside(double x, double y, const double rect[4]) {
  return x >= rect[0] && x <= rect[1] && y >= rect[2] && y <= rect[3];
}

// The visible part of the segment L..N: `move` is set when the pen must
// first move to (ax, ay); the draw goes to (bx, by).  False when nothing
// of the segment is inside.
bool ClipSegment(double lx, double ly, double nx, double ny, const double rect[4], bool& move, double& ax,
                 double& ay, double& bx, double& by) {
  const bool l_in = Inside(lx, ly, rect), n_in = Inside(nx, ny, rect);
  move = false;
  if (l_in && n_in) {
    bx = nx;
    by = ny;
    return true;
  }
  if (l_in) {
    BoundaryPoint(lx, ly, nx, ny, nx, ny, rect, bx, by);
    return true;
  }
  // L outside: both ends on the same outer side never cross.
  if ((lx < rect[0] && nx < rect[0]) || (lx > rect[1] && nx > rect[1]) || (ly < rect[2] && ny < rect[2]) ||
      (ly > rect[3] && ny > rect[3]))
    return false;
  BoundaryPoint(lx, ly, nx, ny, lx, ly, rect, ax, ay);
  move = true;
  if (n_in) {
    bx = nx;
    by = ny;
    return true;
  }
  // Both outside: the entry must lie on the rectangle's edge.
  const double tol = 1e-9 * (1 + std::abs(rect[1] - rect[0]) + std::abs(rect[3] - rect[2]));
  const double grown[4] = {rect[0] - tol, rect[1] + tol, rect[2] - tol, rect[3] + tol};
  if (!Inside(ax, ay, grown)) return false;
  BoundaryPoint(lx, ly, nx, ny, nx, ny, rect, bx, by);
  return true;
}

}  // namespace

void PkScreenLine(int x0, int y0, int x1, int y1);

extern "C" void plot(double x, double y, int pen_code) {
  PkState& g = Pk();
  const int a = int((pen_code < 0 ? -(long long)pen_code : (long long)pen_code) % 2);
  if (pen_code < 0) g.pen_down = a;
  if (std::isnan(x) || std::isnan(y)) {
    if (pen_code > 0) g.pen_down = a;
    return;
  }
  const int px = PkShiftedPixel(SaturateCast<int>(x * g.psx + g.pox), g.glyph_dx);
  const int py = PkShiftedPixel(SaturateCast<int>(y * g.psy + g.poy), g.glyph_dy);
  if (g.pen_down) PkScreenLine(g.last_px, g.last_py, px, py);

  if (g.hpgl_state == 1) {
    const int hx = SaturateCast<int>(x * g.hsx + g.hox);
    const int hy = SaturateCast<int>(y * g.hsy + g.hoy);
    if (!g.pen_down) {
      HpglMove(hx, hy);
    } else if (pk_clip != 1) {
      HpglLine(g.last_hx, g.last_hy, hx, hy);
    } else {
      const double rect[4] = {double(g.hp_vp[0]), double(g.hp_vp[1]), double(g.hp_vp[2]), double(g.hp_vp[3])};
      bool move = false;
      double ax, ay, bx, by;
      if (ClipSegment(g.last_hx, g.last_hy, hx, hy, rect, move, ax, ay, bx, by)) {
        int fx = g.last_hx, fy = g.last_hy;
        if (move) {
          fx = SaturateCast<int>(ax);
          fy = SaturateCast<int>(ay);
          HpglMove(fx, fy);
        }
        HpglLine(fx, fy, SaturateCast<int>(bx), SaturateCast<int>(by));
      }
    }
    g.last_hx = hx;
    g.last_hy = hy;
  }
  if (g.stream == PkStream::Eps) {
    const double ex = PointLimit(x * g.esx + g.eox);
    const double ey = PointLimit(y * g.esy + g.eoy);
    if (!g.pen_down) {
      EpsMove(ex, ey);
    } else if (pk_clip != 1) {
      EpsLine(g.last_ex, g.last_ey, ex, ey);
    } else {
      bool move = false;
      double ax, ay, bx, by;
      if (ClipSegment(g.last_ex, g.last_ey, ex, ey, g.eps_vp, move, ax, ay, bx, by)) {
        if (move) {
          EpsMove(ax, ay);
          EpsLine(ax, ay, bx, by);
        } else {
          EpsLine(g.last_ex, g.last_ey, bx, by);
        }
      }
    }
    g.last_ex = ex;
    g.last_ey = ey;
  }
  g.last_px = px;
  g.last_py = py;
  if (pen_code > 0) g.pen_down = a;
}

extern "C" void plot_pixel(int x, int y) {
  const PkRaster r = PkCurrentRaster(pk_clip == 1);
  if (r.kind == PkRaster::None) return;
  PkPut(r, x, y);
  if (pk_mode != 0) VDevTouch();
}

extern "C" void clip(void) {
  pk_clip = 1;
  pk_scissor(pk_vp_pixels[0], pk_vp_pixels[1], pk_vp_pixels[2], pk_vp_pixels[3]);
}

extern "C" void unclip(void) {
  pk_clip = 0;
  VideoDevice& d = VDev();
  if (pk_mode == 8514 && d.scissor_active) d.scissor = VideoScissor{};
}

extern "C" void pk_scissor(int x0, int x1, int y0, int y1) {
  VideoDevice& d = VDev();
  if (pk_mode != 8514 || !d.scissor_active) return;
  // Rows count from the top of the 768-row screen; the registers span 0..1023.
  auto reg = [](long long v) { return int(std::clamp(v, 0LL, 1023LL)); };
  d.scissor.top = reg(767LL - y1);
  d.scissor.left = reg(x0);
  d.scissor.bottom = reg(767LL - y0);
  d.scissor.right = reg(x1);
}

extern "C" void fill(void) { pk_fill = 1; }
extern "C" void unfill(void) { pk_fill = 0; }
