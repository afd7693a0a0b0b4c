// The layout of texts: the shapes a text keeps clear of (frames, tick
// marks, data areas), kept beside the labels, and the one rule by which a
// text is placed among them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "pk_state.h"

namespace {

// The shapes on the screen or page now; `g_saved_shapes` goes with save_screen.
std::vector<PkShapeRecord> g_shapes, g_saved_shapes;

const char* ShapeName(int kind) {
  switch (kind) {
    case PK_SHAPE_FRAME: return "frame";
    case PK_SHAPE_TICK: return "tick";
    case PK_SHAPE_LINE: return "line";
    default: return "data";
  }
}

bool SameShape(const PkShapeRecord& a, const PkShapeRecord& b) {
  return a.kind == b.kind && a.x0 == b.x0 && a.x1 == b.x1 && a.y0 == b.y0 && a.y1 == b.y1;
}

}  // namespace

void PkShapesForget() { g_shapes.clear(); }

namespace {

// How far the cleared pixels lo..hi (the span lo to hi + 1) reach into a
// shape's span a0..a1; a line's span (a0 == a1) is its pixel, a0 to a0 + 1.
double Overlap(double a0, double a1, int lo, int hi) {
  return std::min(std::max(a1, a0 + 1), hi + 1.0) - std::max(a0, double(lo));
}

// True when the cleared pixels take more than half a pixel of the shape
// both ways: a clearing that only touches a data area's edge leaves it whole.
bool Touched(const PkShapeRecord& s, int x0, int x1, int y0, int y1) {
  return Overlap(s.x0, s.x1, x0, x1) > 0.5 && Overlap(s.y0, s.y1, y0, y1) > 0.5;
}

// The pieces of shape `s` outside the cleared pixels x0..x1, y0..y1, of
// its kind: what lies left and right of the clearing, then below and
// above it.
void AddPiecesOutside(const PkShapeRecord& s, int x0, int x1, int y0, int y1, std::vector<PkShapeRecord>& out) {
  auto piece = [&](double a0, double a1, double b0, double b1) {
    PkShapeRecord p = s;
    p.x0 = a0, p.x1 = a1, p.y0 = b0, p.y1 = b1;
    out.push_back(p);
  };
  if (s.x0 < x0 - 0.5) piece(s.x0, std::min(s.x1, x0 - 0.5), s.y0, s.y1);
  if (s.x1 > x1 + 1.5) piece(std::max(s.x0, x1 + 1.0), s.x1, s.y0, s.y1);
  const double mx0 = std::max(s.x0, double(x0)), mx1 = std::min(s.x1, x1 + 1.0);
  if (mx0 > mx1) return;
  if (s.y0 < y0 - 0.5) piece(mx0, mx1, s.y0, std::min(s.y1, y0 - 0.5));
  if (s.y1 > y1 + 1.5) piece(mx0, mx1, std::max(s.y0, y1 + 1.0), s.y1);
}

}  // namespace

void PkShapesErased(int x0, int x1, int y0, int y1, bool over_saved_screen) {
  std::vector<PkShapeRecord> kept;
  kept.reserve(g_shapes.size());
  for (const PkShapeRecord& s : g_shapes) {
    // Gone whole.
    if (s.x0 >= x0 - 1 && s.x1 <= x1 + 1 && s.y0 >= y0 - 1 && s.y1 <= y1 + 1) continue;
    // A tick mark or data area cleared in part stays whole (a text keeps
    // clear of all of it), but over a screen saved to be restored (a box
    // over the picture) only its pieces around the box are kept; a frame
    // cleared in part leaves the pieces of its sides still drawn, and a
    // piece the pieces of it still drawn.
    const bool stays_whole = (s.kind == PK_SHAPE_TICK || s.kind == PK_SHAPE_DATA) && !over_saved_screen;
    if (stays_whole || !Touched(s, x0, x1, y0, y1)) {
      kept.push_back(s);
      continue;
    }
    if (s.kind == PK_SHAPE_FRAME) {
      for (const auto& [a0, a1, b0, b1] : {std::array<double, 4>{s.x0, s.x0, s.y0, s.y1}, {s.x1, s.x1, s.y0, s.y1},
                                           {s.x0, s.x1, s.y0, s.y0}, {s.x0, s.x1, s.y1, s.y1}}) {
        PkShapeRecord side = s;
        side.kind = PK_SHAPE_LINE;
        side.x0 = a0, side.x1 = a1, side.y0 = b0, side.y1 = b1;
        if (side.x0 >= x0 - 1 && side.x1 <= x1 + 1 && side.y0 >= y0 - 1 && side.y1 <= y1 + 1) continue;
        if (Touched(side, x0, x1, y0, y1)) AddPiecesOutside(side, x0, x1, y0, y1, kept);
        else kept.push_back(side);
      }
    } else {
      AddPiecesOutside(s, x0, x1, y0, y1, kept);
    }
  }
  g_shapes = std::move(kept);
}

void PkShapesSaved() { g_saved_shapes = g_shapes; }
void PkShapesRestored() { g_shapes = g_saved_shapes; }
bool PkShapesAny() { return !g_shapes.empty(); }

void PkShapesLogged(std::FILE* log) {
  for (const PkShapeRecord& s : g_shapes)
    std::fprintf(log, "shape %s %.2f %.2f %.2f %.2f %d %d\n", ShapeName(s.kind), s.x0, s.y0, s.x1, s.y1, s.max_x,
                 s.max_y);
}

extern "C" void pk_reserve(int kind, double x0, double x1, double y0, double y1) {
  if (!Pk().drawable || kind < PK_SHAPE_FRAME || kind > PK_SHAPE_DATA) return;
  const PkPixelBox b = PkUserToPixels(x0, x1, y0, y1);
  if (!std::isfinite(b.x0) || !std::isfinite(b.x1) || !std::isfinite(b.y0) || !std::isfinite(b.y1)) return;
  PkShapeRecord s{};
  s.kind = kind;
  s.x0 = b.x0;
  s.x1 = b.x1;
  s.y0 = b.y0;
  s.y1 = b.y1;
  s.max_x = PkLastColumn();
  s.max_y = PkLastRow();
  // The same shape kept again in the same place is one shape.
  for (const PkShapeRecord& old : g_shapes)
    if (SameShape(old, s)) return;
  g_shapes.push_back(s);
}

extern "C" int pk_recorded_shape_count(void) { return int(g_shapes.size()); }

extern "C" const PkShapeRecord* pk_recorded_shape(int i) {
  return i >= 0 && size_t(i) < g_shapes.size() ? &g_shapes[size_t(i)] : nullptr;
}

// ---------------------------------------------------------------- placing texts
namespace {

// A box in pixels, y up.
struct PixBox {
  double x0, x1, y0, y1;
  // More than touching: sharing more than a row or column of pixels.
  bool Meets(const PixBox& o) const {
    return x0 < o.x1 - 0.5 && o.x0 < x1 - 0.5 && y0 < o.y1 - 0.5 && o.y0 < y1 - 0.5;
  }
  PixBox Moved(double dx, double dy) const { return {x0 + dx, x1 + dx, y0 + dy, y1 + dy}; }
  PixBox Grown(double g) const { return {x0 - g, x1 + g, y0 - g, y1 + g}; }
};

PixBox UserToPixels(double x0, double x1, double y0, double y1) {
  const PkPixelBox b = PkUserToPixels(x0, x1, y0, y1);
  return {b.x0, b.x1, b.y0, b.y1};
}

// Something a text keeps clear of, and how a message names it; a label
// also its direction (degrees) and its character width (pixels).  A frame's
// side and a data area (`line`) keep a whole pixel between them and a text,
// so that no row or column of the text's strokes lies on their pixels.
struct Obstacle {
  PixBox box;
  std::string name;
  bool text = false;
  double dir = 0, ch = 0;
  bool line = false;
};

// The text being placed: its direction and, at the size tried, its
// character width.
struct Placing {
  double dir = 0, ch = 0;
};

// Two directions along one line (the same, or opposite).
bool Parallel(double a, double b) { return std::fabs(std::sin((a - b) * std::numbers::pi / 180)) < 1e-3; }
// A direction level or upright.
bool Level(double a) { return std::fabs(std::sin(a * std::numbers::pi / 180)) < 1e-3; }
bool Upright(double a) { return std::fabs(std::cos(a * std::numbers::pi / 180)) < 1e-3; }

// The gaps between two boxes along x and along y (negative where they
// share columns or rows).
double GapX(const PixBox& a, const PixBox& b) { return std::max(b.x0 - a.x1, a.x0 - b.x1); }
double GapY(const PixBox& a, const PixBox& b) { return std::max(b.y0 - a.y1, a.y0 - b.y1); }

// True when `b`, a text of `t`, stands too near the text `o` to be read
// apart from it: two texts of one direction on one line (level ones
// sharing more than half a pixel row, upright ones as much of a column)
// keep half a character's width of the smaller text between them; any
// other two texts (on neighbouring lines, of different directions, or
// turned alike at a slant) keep a pixel between them.
bool TooNear(const PixBox& b, const Placing& t, const Obstacle& o) {
  const double gx = GapX(b, o.box), gy = GapY(b, o.box);
  if (Parallel(t.dir, o.dir) && (Level(t.dir) || Upright(t.dir))) {
    const bool level = Level(t.dir);
    const double across = level ? gy : gx, along = level ? gx : gy;
    if (across < -0.5) return along < std::min(t.ch, o.ch) / 2 - 1e-9;  // on one line
  }
  return std::max(gx, gy) < 1 - 1e-9;
}

// The distances a text keeps from a label, along and across its line, for
// the candidate places beside it.
double Clearance(const Placing& t, const Obstacle& o) {
  if (Parallel(t.dir, o.dir) && (Level(t.dir) || Upright(t.dir))) return std::min(t.ch, o.ch) / 2;
  return 1;
}

// True when box `b` of the text `t`, grown by `gap`, meets `o`, or stands
// too near it as a text, or within a pixel of it as a frame's side or data.
bool Blocked(const PixBox& b, const Placing& t, double gap, const Obstacle& o) {
  if (b.Grown(gap).Meets(o.box)) return true;
  if (o.text) return TooNear(b, t, o);
  return o.line && std::max(GapX(b, o.box), GapY(b, o.box)) < 1 - 1e-9;
}

// The distances a text may keep from `o` that free a place beside it: the
// gap asked, and the clearance `o` itself asks (a text's, or a pixel).
std::vector<double> KeptDistances(const Placing& t, const Obstacle& o, double gap) {
  std::vector<double> d{gap};
  if (o.text) d.push_back(Clearance(t, o));
  if (o.text || o.line) d.push_back(1);
  std::erase_if(d, [&](double c) { return c < gap; });
  return d;
}

// Everything on the screen or page now, and the caller's own boxes.  A
// frame is its four sides.
std::vector<Obstacle> Obstacles(const PkPlaceRule* rule) {
  std::vector<Obstacle> out;
  for (int i = 0; i < pk_recorded_label_count(); ++i) {
    const PkLabelRecord& l = *pk_recorded_label(i);
    out.push_back({{l.x0, l.x1, l.y0, l.y1}, std::string("label \"") + l.text + "\"", true, l.dir, l.ch});
  }
  for (const PkShapeRecord& s : g_shapes) {
    if (s.kind == PK_SHAPE_FRAME) {
      for (const PixBox& side : {PixBox{s.x0, s.x0, s.y0, s.y1}, PixBox{s.x1, s.x1, s.y0, s.y1},
                                 PixBox{s.x0, s.x1, s.y0, s.y0}, PixBox{s.x0, s.x1, s.y1, s.y1}})
        out.push_back({side, "a frame", false, 0, 0, true});
    } else {
      out.push_back({{s.x0, s.x1, s.y0, s.y1}, s.kind == PK_SHAPE_TICK   ? "a tick mark"
                                               : s.kind == PK_SHAPE_LINE ? "a frame"
                                                                         : "the data area",
                     false, 0, 0, s.kind != PK_SHAPE_TICK});
    }
  }
  if (rule != nullptr && rule->others != nullptr)
    for (int i = 0; i < rule->other_count; ++i) {
      const double* b = rule->others + 4 * i;
      out.push_back({UserToPixels(b[0], b[1], b[2], b[3]), "another text", false, 0, 0});
    }
  return out;
}

// The box of `text` at (x, y) in pixels at size `size`, and the text's
// direction and character width there; false when it has no stroke.
bool TextPixels(double x, double y, const char* text, double size, PixBox& box, Placing* t = nullptr) {
  const double asked = pk_csize;
  pk_csize = size;
  double b[4];
  const bool any = label_extent(x, y, text, b) != 0;
  if (t != nullptr) *t = {PkTextAngle(), PkCharPixels()};
  pk_csize = asked;
  box = UserToPixels(b[0], b[1], b[2], b[3]);
  return any;
}

// True when a figure drawn at (x, y) at `size` with the label settings in
// force would take less than half a pixel one way or the other.
bool FlatText(double x, double y, double size) {
  PixBox figure{};
  return !TextPixels(x, y, "0", size, figure) || figure.x1 - figure.x0 < 0.5 || figure.y1 - figure.y0 < 0.5;
}

// The nearest offset (dx, dy) within the ranges at which `box`, grown by
// `gap`, meets none of `obstacles`; false when there is none.  The
// candidates are the offsets that put the box's sides against an
// obstacle's sides (or the ends of the ranges): the nearest free place,
// when there is one, lies at such an offset.
bool NearestFree(const PixBox& box, const Placing& t, const std::vector<Obstacle>& obstacles, double gap,
                 const PixBox& page, const double range[4], double& dx, double& dy) {
  double reach_gap = std::max(gap, 1.0) + 1;
  for (const Obstacle& o : obstacles)
    if (o.text) reach_gap = std::max(reach_gap, Clearance(t, o) + 1);
  const PixBox reach{box.x0 + range[0] - reach_gap, box.x1 + range[1] + reach_gap, box.y0 + range[2] - reach_gap,
                     box.y1 + range[3] + reach_gap};
  std::vector<const Obstacle*> near;
  for (const Obstacle& o : obstacles)
    if (reach.Meets(o.box)) near.push_back(&o);
  std::vector<double> xs{0, range[0], range[1]}, ys{0, range[2], range[3]};
  for (const Obstacle* ob : near) {
    const PixBox* o = &ob->box;
    for (const double c : KeptDistances(t, *ob, gap)) {
      xs.push_back(o->x1 + c - box.x0), xs.push_back(o->x0 - c - box.x1);
      ys.push_back(o->y1 + c - box.y0), ys.push_back(o->y0 - c - box.y1);
    }
  }
  auto within = [](std::vector<double>& v, double lo, double hi) {
    std::erase_if(v, [&](double d) { return !(d >= lo - 1e-9 && d <= hi + 1e-9); });
    std::sort(v.begin(), v.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
    v.erase(std::unique(v.begin(), v.end()), v.end());
  };
  within(xs, range[0], range[1]);
  within(ys, range[2], range[3]);
  double best = HUGE_VAL;
  for (double cx : xs) {
    if (std::fabs(cx) >= best) break;
    for (double cy : ys) {
      const double d = std::hypot(cx, cy);
      if (d >= best) break;
      const PixBox moved = box.Moved(cx, cy);
      if (!(moved.x0 >= page.x0 - 1e-9 && moved.x1 <= page.x1 + 1e-9 && moved.y0 >= page.y0 - 1e-9 &&
            moved.y1 <= page.y1 + 1e-9))
        continue;
      if (std::none_of(near.begin(), near.end(), [&](const Obstacle* o) { return Blocked(moved, t, gap, *o); })) {
        best = d;
        dx = cx, dy = cy;
      }
    }
  }
  return best < HUGE_VAL;
}

}  // namespace

extern "C" int pk_place_label(double x, double y, const char* text, const PkPlaceRule* rule, PkPlacedText* placed) {
  PkPlacedText result{};
  result.status = PK_PLACED;
  result.x = x, result.y = y, result.size = pk_csize;
  const PkState& g = Pk();
  const double asked = pk_csize;
  const bool draw = rule == nullptr || rule->measure_only == 0;
  PixBox box{};
  Placing t{};
  if (text == nullptr || !g.drawable || !TextPixels(x, y, text, asked, box)) {
    if (draw) label(x, y, text);
    if (placed != nullptr) *placed = result;
    return PK_PLACED;
  }
  // The smallest size the text may take, and the size it starts from: the
  // pixels drawn are what is read, on the screen, the PCX page and the
  // picture an EPS or HP-GL page is made from alike.
  const double floor_size = pk_legible_size(0), start = std::max(asked, floor_size);
  const std::vector<Obstacle> obstacles = Obstacles(rule);
  const PixBox page{0, double(PkLastColumn()), 0, double(PkLastRow())};
  auto on_page = [&](const PixBox& b) {
    return b.x0 >= page.x0 - 1e-9 && b.x1 <= page.x1 + 1e-9 && b.y0 >= page.y0 - 1e-9 && b.y1 <= page.y1 + 1e-9;
  };
  TextPixels(x, y, text, start, box, &t);
  // A text whose strokes would all fall on one row or column of pixels (a
  // window of next to no extent one way) cannot be read: it is left out.
  if (FlatText(x, y, start)) {
    result.status = PK_LEFT_OUT;
    result.flat = 1;
    if (placed != nullptr) *placed = result;
    return PK_LEFT_OUT;
  }
  // What the place asked meets (or, a text, stands too near), for the
  // caller's message.
  for (const Obstacle& o : obstacles)
    if (Blocked(box, t, 0, o)) {
      std::snprintf(result.met, sizeof result.met, "%s", o.name.c_str());
      break;
    }
  if (result.met[0] == '\0' && !on_page(box))
    std::snprintf(result.met, sizeof result.met, "the edge of the %s", pk_mode == 0 ? "page" : "screen");
  if (result.met[0] == '\0') {
    const double keep = pk_csize;
    pk_csize = start;
    if (draw) label(x, y, text);
    pk_csize = keep;
    result.size = start;
    if (placed != nullptr) *placed = result;
    return PK_PLACED;
  }
  // The room the caller allows, in pixels, within the screen or page.
  PixBox room = page;
  if (rule != nullptr) {
    const PixBox r = UserToPixels(rule->room[0], rule->room[1], rule->room[2], rule->room[3]);
    room = {std::max(r.x0, page.x0), std::min(r.x1, page.x1), std::max(r.y0, page.y0), std::min(r.y1, page.y1)};
  }
  const double gap = rule != nullptr ? std::max(rule->gap, 0.0) : 1.0;
  // Sizes from the start down to the floor, a tenth of the start at a time.
  const double step = std::max((start - floor_size) / 5, start / 10);
  for (double s = start;; s = std::max(s - step, floor_size)) {
    PixBox b{};
    Placing ts{};
    TextPixels(x, y, text, s, b, &ts);
    // The offsets that keep the box inside the room (the place asked is
    // always among them); the screen or page bounds every place.
    double range[4] = {std::min(room.x0 - b.x0, 0.0), std::max(room.x1 - b.x1, 0.0), std::min(room.y0 - b.y0, 0.0),
                       std::max(room.y1 - b.y1, 0.0)};
    // One way only, and no farther than the caller's reach: a text moved
    // far from what it names, or round a corner, reads as another's.
    if (rule != nullptr && rule->moves == PK_MOVES_ALONG_X) range[2] = range[3] = 0;
    if (rule != nullptr && rule->moves == PK_MOVES_ALONG_Y) range[0] = range[1] = 0;
    if (rule != nullptr && rule->reach > 0)
      for (int k = 0; k < 4; ++k) range[k] = std::clamp(range[k], -rule->reach, rule->reach);
    // The gap shrinks with the text; where the full gap leaves no place, a
    // third of it (a pixel at least) will do.
    const double gap_s = gap * s / start;
    double dx = 0, dy = 0;
    if (NearestFree(b, ts, obstacles, gap_s, page, range, dx, dy) ||
        NearestFree(b, ts, obstacles, std::max(gap_s / 3, 1.0), page, range, dx, dy)) {
      result.x = x + dx / g.psx;
      result.y = y + dy / g.psy;
      result.size = s;
      result.status = s < start ? PK_SHRUNK : PK_MOVED;
      const double keep = pk_csize;
      pk_csize = s;
      if (draw) label(result.x, result.y, text);
      pk_csize = keep;
      if (placed != nullptr) *placed = result;
      return result.status;
    }
    if (s <= floor_size) break;
  }
  result.status = PK_LEFT_OUT;
  if (placed != nullptr) *placed = result;
  return PK_LEFT_OUT;
}
