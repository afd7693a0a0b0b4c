// Stroke-font text: the built-in font, font files (".fon") and `label`.
#include "pk_font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "numconv.h"
#include "pk_state.h"
#include "platform.h"

namespace {

constexpr int16_t kBuiltinFont[] = {
#include "builtin_font.inc"
};
constexpr size_t kBuiltinLength = sizeof kBuiltinFont / sizeof kBuiltinFont[0];
constexpr int kGlyphEnd = 999;

// The font file in force; `file_font_selected` is false while the
// built-in font is.
const std::vector<uint16_t>* g_file_font = nullptr;
bool g_file_font_selected = false;

// GPR_FONT_DIR, when set, replaces the fonts folder the library was built with.
const bool g_font_dir_from_environment = [] {
  const char* dir = std::getenv("GPR_FONT_DIR");
  if (dir == nullptr || *dir == '\0' || std::strlen(dir) >= sizeof pk_font_dir) return false;
  std::strcpy(pk_font_dir, dir);
  return true;
}();

// ---------------------------------------------------------------- font files
constexpr size_t kIndexWords = 256;
constexpr size_t kReadBlockBytes = size_t(1) << 16;

bool HasDot(const std::string& name) { return FirstDotOfLastComponent(name) != std::string::npos; }

// True when every index lies inside the words and every record an index
// points to that is not empty ends with its 0 word inside them.
bool FontWordsSound(const std::vector<uint16_t>& f) {
  if (f.size() < kIndexWords) return false;
  size_t last_zero = 0;
  bool any_zero = false;
  for (size_t i = f.size(); i-- > 0;)
    if (f[i] == 0) {
      last_zero = i;
      any_zero = true;
      break;
    }
  for (size_t k = 0; k < kIndexWords; ++k) {
    const size_t g = f[k];
    if (g >= f.size()) return false;
    if (f[g] != 0 && (!any_zero || last_zero <= g)) return false;
  }
  return true;
}

// Reads the words of an open font file.  Reading stops early once every
// record the index points to is complete, so a large file picked as a font
// by mistake is not read whole.  An odd last byte is not a word.
bool ReadFontWords(FILE* fp, std::vector<uint16_t>& words) {
  const int64_t size = StreamSize(fp);
  if (size < int64_t(kIndexWords * 2)) return false;
  const uint64_t total = uint64_t(size) / 2;
  std::vector<uint8_t> block(kReadBlockBytes);
  size_t max_index = 0, searched_from = 0;
  try {
    while (words.size() < total) {
      const size_t want = size_t(std::min<uint64_t>(block.size() / 2, total - words.size()));
      if (!MemoryAvailableFor((uint64_t(words.size()) + want) * 2)) return false;
      const size_t got = std::fread(block.data(), 2, want, fp);
      for (size_t i = 0; i < got; ++i) words.push_back(uint16_t(block[2 * i] | block[2 * i + 1] << 8));
      if (got < want) break;
      if (words.size() < kIndexWords) continue;
      if (searched_from == 0) {
        max_index = *std::max_element(words.begin(), words.begin() + kIndexWords);
        searched_from = max_index + 1;
      }
      // Complete when a 0 word follows the last record start.
      bool complete = false;
      for (; searched_from < words.size(); ++searched_from)
        if (words[searched_from] == 0) {
          complete = true;
          break;
        }
      if (complete) break;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return std::ferror(fp) == 0;
}

// Opens a regular file for reading ("rb"); null for a folder, a device or a
// name that does not exist.
FILE* OpenFontFile(const std::string& name) {
  if (!IsRegularFile(name)) return nullptr;
  return OpenFile(name, "rb");
}

// The search: the name, the name with ".fon", the same two in pk_font_dir.
FILE* FindFontFile(const std::string& name) {
  const std::string dir_name = std::string(pk_font_dir) + "\\" + name;
  for (const std::string& base : {name, dir_name}) {
    if (FILE* fp = OpenFontFile(base)) return fp;
    if (!HasDot(base))
      if (FILE* fp = OpenFontFile(base + ".fon")) return fp;
  }
  return nullptr;
}

// ---------------------------------------------------------------- labels
// Where a point of a glyph goes: font units (u, v) from the label point,
// turned by the text direction, scaled to user units and corrected for the
// viewport's aspect so that the cell stays square.
struct LabelFrame {
  double x, y;      // the label point
  double sx, sy;    // user units per font unit
  double cos, sin;  // text direction
  double aspect;    // viewport width / height
};

// The box of the points a label visits, in user units.
struct PointBox {
  double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
  void Add(double x, double y) {
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  bool Empty() const { return !(x0 <= x1 && y0 <= y1); }
};
// While a label is measured its points widen this box instead of being drawn.
PointBox* g_measuring = nullptr;

// The pixels of a label's strokes shorter than two pixels (its points),
// each listed once, gathered while it is measured when `g_points` is set;
// `g_point_px`, `g_point_py` follow the pen's pixel as plot moves it.
using LabelPixels = std::vector<std::array<int, 2>>;
LabelPixels* g_points = nullptr;
int g_point_px = 0, g_point_py = 0;

// Follows the pen as plot would for (x, y) and pen code `pen_code` (the
// codes of glyphs are never positive), and lists the pixel a short drawn
// stroke ends on.
void FollowPen(double x, double y, int pen_code) {
  PkState& g = Pk();
  if (pen_code < 0) g.pen_down = int((-(long long)pen_code) % 2);
  if (std::isnan(x) || std::isnan(y)) return;
  const int px = PkShiftedPixel(SaturateCast<int>(x * g.psx + g.pox), g.glyph_dx);
  const int py = PkShiftedPixel(SaturateCast<int>(y * g.psy + g.poy), g.glyph_dy);
  if (g.pen_down && std::llabs(int64_t(px) - g_point_px) < 2 && std::llabs(int64_t(py) - g_point_py) < 2) {
    const std::array<int, 2> p{px, py};
    if (std::find(g_points->begin(), g_points->end(), p) == g_points->end()) g_points->push_back(p);
  }
  g_point_px = px;
  g_point_py = py;
}

// Draws to (or, while measuring, visits) the point (x, y) in user units.
// A glyph moved on the screen or page (glyph_dx, glyph_dy) is measured
// where it lands there.
void PlotFontPoint(double x, double y, int pen_code) {
  if (g_measuring == nullptr) {
    plot(x, y, pen_code);
    return;
  }
  const PkState& g = Pk();
  const double mx = g.glyph_dx != 0 ? x + g.glyph_dx / g.psx : x;
  const double my = g.glyph_dy != 0 ? y + g.glyph_dy / g.psy : y;
  g_measuring->Add(mx, my);
  if (g_points != nullptr) FollowPen(x, y, pen_code);
}

// Vertical offset of the origin codes: the top for 1, 4, 7, the middle for
// 2, 5, 8, the baseline for 3, 6, 9 and any other code.
double OriginY(int lorg) {
  switch (lorg) {
    case 1: case 4: case 7: return 48;
    case 2: case 5: case 8: return 24;
    default: return 0;
  }
}

// Horizontal class of the origin codes: 0 left (1-3 and any other code),
// 1 centre (4-6), 2 right (7-9).
int OriginColumn(int lorg) { return lorg >= 4 && lorg <= 9 ? (lorg - 1) / 3 : 0; }

// One point of a glyph's strokes: font units from the label point (the
// origin offsets taken off) and the pen code plot gets.
struct GlyphPoint {
  double u, v;
  int pen;
};
using GlyphStrokes = std::vector<GlyphPoint>;

// The user coordinates of font point (u, v).
void FontPointUser(const LabelFrame& f, double u, double v, double& x, double& y) {
  double X = (u * f.cos - v * f.sin) * f.sx;
  double Y = (v * f.cos + u * f.sin) * f.sy;
  if (f.aspect <= 1) X = X / f.aspect;
  else Y = Y * f.aspect;
  x = f.x + X;
  y = f.y + Y;
}

// Along which pixel axis a text runs (the one its advance moves it most
// along) and which way: glyphs follow one another along it.
struct TextAxis {
  bool rows = false;  // false: columns (x), true: rows (y)
  int sign = 1;
};
TextAxis AxisOfText(const LabelFrame& f) {
  const PkState& g = Pk();
  double x0, y0, x1, y1;
  FontPointUser(f, 0, 0, x0, y0);
  FontPointUser(f, 48, 0, x1, y1);
  const double dx = (x1 - x0) * g.psx, dy = (y1 - y0) * g.psy;
  TextAxis a;
  a.rows = std::abs(dy) > std::abs(dx);
  a.sign = (a.rows ? dy : dx) < 0 ? -1 : 1;
  return a;
}

// The pixels a glyph's strokes land on, along the text's axis and counted
// the way the text runs (a point lands on the pixel it falls in, as plot
// puts it): false for a glyph that draws nothing.
bool GlyphInk(const LabelFrame& f, const TextAxis& axis, const GlyphStrokes& glyph, int64_t& lo, int64_t& hi) {
  const PkState& g = Pk();
  bool any = false, down = false;
  int64_t last = 0;
  for (size_t j = 0; j < glyph.size(); ++j) {
    double x, y;
    FontPointUser(f, glyph[j].u, glyph[j].v, x, y);
    const int px = axis.rows ? SaturateCast<int>(y * g.psy + g.poy) : SaturateCast<int>(x * g.psx + g.pox);
    const int64_t at = int64_t(axis.sign) * px;
    if (glyph[j].pen < 0) down = (-(long long)glyph[j].pen) % 2 != 0;
    if (down && j > 0) {
      for (int64_t p : {last, at}) {
        lo = any ? std::min(lo, p) : p;
        hi = any ? std::max(hi, p) : p;
        any = true;
      }
    }
    last = at;
  }
  return any;
}

// Draws (or measures) the glyphs of a text one after another.  On the
// screen or page, glyphs whose strokes would land on neighbouring pixel
// columns (rows, for a text running up or down) move apart along the text
// by whole pixels until a blank column parts them: at small sizes "LI"
// would otherwise read "U".  A text placed by its middle or end keeps its
// middle or end there (to the pixel).  An HP-GL or EPS stream, drawn in
// its own finer units, gets the glyphs where the font puts them; the
// text's box on the screen holds them there too.
void DrawGlyphs(const LabelFrame& f, const std::vector<GlyphStrokes>& glyphs, int column) {
  PkState& g = Pk();
  // Pixel counts held far inside int (a text far off the device lands on
  // saturated pixels, and moves nothing that is seen).
  constexpr int64_t kMostMoved = int64_t(1) << 30;
  std::vector<int64_t> shift(glyphs.size(), 0);
  TextAxis axis;
  if (g.drawable && std::isfinite(g.psx) && std::isfinite(g.psy) && g.psx != 0 && g.psy != 0) {
    axis = AxisOfText(f);
    bool before = false;
    int64_t end = 0, moved = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
      int64_t lo = 0, hi = 0;
      if (GlyphInk(f, axis, glyphs[i], lo, hi)) {
        if (before && lo + moved < end + 2) moved = std::min(end + 2 - lo, kMostMoved);
        end = hi + moved;
        before = true;
      }
      shift[i] = moved;
    }
    const int64_t back = column == 1 ? moved / 2 : column == 2 ? moved : 0;
    for (int64_t& d : shift) d -= back;
  }
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const int by = int(axis.sign * std::clamp(shift[i], -kMostMoved, kMostMoved));
    g.glyph_dx = axis.rows ? 0 : by;
    g.glyph_dy = axis.rows ? by : 0;
    for (const GlyphPoint& p : glyphs[i]) {
      double x, y;
      FontPointUser(f, p.u, p.v, x, y);
      PlotFontPoint(x, y, p.pen);
    }
    g.pen_down = 0;
  }
  g.glyph_dx = g.glyph_dy = 0;
}

void LabelBuiltin(const LabelFrame& f, const unsigned char* text, size_t length) {
  const double n = double(length - 1);
  const int column = OriginColumn(pk_lorg);
  const double xo = column == 1 ? n * 24 + 16 : column == 2 ? n * 48 + 32 : 0;
  const double yo = OriginY(pk_lorg);
  std::vector<GlyphStrokes> glyphs(length);
  for (size_t i = 0; i < length; ++i) {
    const int code = std::clamp(int(text[i]), 32, 126);
    bool move = true;
    for (size_t j = size_t(kBuiltinFont[code]); j + 1 < kBuiltinLength && kBuiltinFont[j] != kGlyphEnd; j += 2) {
      const int gx = kBuiltinFont[j], gy = kBuiltinFont[j + 1];
      if (gx < 0) move = true;
      glyphs[i].push_back({std::abs(gx) + 48.0 * double(i) - xo, gy - yo, move ? -2 : -1});
      move = false;
    }
  }
  DrawGlyphs(f, glyphs, column);
}

void LabelFile(const LabelFrame& f, const unsigned char* text, size_t length) {
  const std::vector<uint16_t>& F = *g_file_font;
  auto width = [](unsigned char c) {
    const std::vector<uint16_t>& W = *g_file_font;
    return W[W[c]] == 0 ? 20.0 : double(W[W[c]]);
  };
  // Centres go as they are needed; the whole width first, for the offsets.
  double centre = width(text[0]) / 2;
  for (size_t i = 1; i < length; ++i) centre += (width(text[i - 1]) + width(text[i])) / 2;
  const double total = centre + width(text[length - 1]) / 2;
  const int column = OriginColumn(pk_lorg);
  const double xo = column == 1 ? total * 1.2 : column == 2 ? total * 2.4 : 0;
  const double yo = OriginY(pk_lorg);
  centre = width(text[0]) / 2;
  std::vector<GlyphStrokes> glyphs(length);
  for (size_t i = 0; i < length; ++i) {
    if (i > 0) centre += (width(text[i - 1]) + width(text[i])) / 2;
    const size_t glyph = F[text[i]];
    if (F[glyph] != 0) {
      for (size_t j = glyph + 1; F[j] != 0; ++j) {
        const unsigned w = F[j];
        const int a = int((w & 0xFE00u) >> 9) - 44, b = int((w & 0x01FCu) >> 2) - 44;
        glyphs[i].push_back({(a + centre) * 2.4 - xo - 32, b * 2.4 - yo - 27, -int(w & 3)});
      }
    }
  }
  DrawGlyphs(f, glyphs, column);
}

}  // namespace

std::span<const int16_t> PkBuiltinFont() { return {kBuiltinFont, kBuiltinLength}; }

std::span<const uint16_t> PkFileFont() {
  if (!g_file_font_selected) return {};
  return {g_file_font->data(), g_file_font->size()};
}

void PkSelectDefaultFont() { g_file_font_selected = false; }

namespace {

// The font files read so far: each name (with the fonts folder it was
// looked for in) is read once, as programs select their fonts anew for
// every text they measure or draw.
struct LoadedFont {
  std::string name, folder;
  std::vector<uint16_t> words;
};
std::list<LoadedFont> g_loaded_fonts;  // a list: g_file_font points into it

}  // namespace

extern "C" void pk_select_font(const char* name) {
  g_file_font_selected = false;
  // A name that holds "pk" names the built-in font; folders on its path
  // are not part of the name.
  if (name == nullptr || LastComponent(name).find("pk") != std::string_view::npos) return;
  auto known = std::find_if(g_loaded_fonts.begin(), g_loaded_fonts.end(),
                            [&](const LoadedFont& f) { return f.name == name && f.folder == pk_font_dir; });
  if (known == g_loaded_fonts.end()) {
    FILE* fp = FindFontFile(name);
    if (fp == nullptr) return;
    std::vector<uint16_t> words;
    const bool read = ReadFontWords(fp, words);
    std::fclose(fp);
    if (!read || !FontWordsSound(words)) return;
    known = g_loaded_fonts.insert(g_loaded_fonts.end(), LoadedFont{name, pk_font_dir, std::move(words)});
  }
  g_file_font = &known->words;
  g_file_font_selected = true;
}

namespace {

// Walks the strokes of `text` at (x, y) in the font, origin, direction and
// size in force.
void WalkLabel(double x, double y, const char* text) {
  PkState& g = Pk();
  const double f = pk_csize * 0.02 / 48;
  const LabelFrame frame{x, y, (g.win[1] - g.win[0]) * f, (g.win[3] - g.win[2]) * f, pk_ldir_cos, pk_ldir_sin,
                         g.vp_aspect};
  const auto* codes = reinterpret_cast<const unsigned char*>(text);
  const size_t length = std::strlen(text);
  if (g_file_font_selected) LabelFile(frame, codes, length);
  else LabelBuiltin(frame, codes, length);
}

// The box of a label's strokes; with `points`, also the pixels of its
// points (see g_points).
PointBox MeasureLabel(double x, double y, const char* text, LabelPixels* points = nullptr) {
  PointBox box;
  if (text == nullptr || *text == '\0') return box;
  PkState& g = Pk();
  const int pen_down = g.pen_down;
  g_measuring = &box;
  g_points = points;
  g_point_px = g.last_px;
  g_point_py = g.last_py;
  WalkLabel(x, y, text);
  g_measuring = nullptr;
  g_points = nullptr;
  g.pen_down = pen_down;
  return box;
}

// The labels on the screen or page now (texts placed later keep clear of
// them); `g_saved_labels` goes with save_screen.
std::vector<PkLabelRecord> g_label_records, g_saved_labels;

// The points of the labels listed above, kept while GPR_LABEL_LOG is set
// for its "strokes" lines.
struct LabelPoints {
  PkLabelRecord label;
  LabelPixels points;
};
std::vector<LabelPoints> g_label_points;

// Labels that are drawn but no longer readable: hidden under a panel (a
// cleared viewport then framed), cut by a clearing that took part of
// them, or drawn over a label already there.  The first two stay until
// the whole screen is cleared, the device opens, or the label is drawn
// again whole in its place; a label drawn over another stays one until it
// or every label under it is cleared away.
enum class Unreadable { Covered = 0, Cut = 1, Over = 2 };
struct HiddenLabel {
  PkLabelRecord label;
  Unreadable how;
};
std::vector<HiddenLabel> g_hidden, g_saved_hidden;
// The labels the last clear_viewport took whole, and its pixel rectangle:
// a frame round that same rectangle makes it a panel over them.
std::vector<PkLabelRecord> g_wiped;
int g_wiped_rect[4] = {0, -1, 0, -1};
// Between save_screen and restore_screen the screen underneath is kept
// aside: whatever is drawn then is a page of its own and hides nothing.
bool g_screen_saved = false;

// GPR_LABEL_LOG names a file that gets, at each screenshot and when the
// device closes, the labels then on the screen or page.
std::FILE* LabelLog() {
  static std::FILE* log = [] {
    const char* name = std::getenv("GPR_LABEL_LOG");
    return name != nullptr && *name != '\0' ? std::fopen(name, "a") : nullptr;
  }();
  return log;
}

bool SameRecord(const PkLabelRecord& a, const PkLabelRecord& b) {
  return a.x0 == b.x0 && a.x1 == b.x1 && a.y0 == b.y0 && a.y1 == b.y1 && a.text == b.text;
}

// Two labels whose strokes share more than a row or column of pixels:
// labels that merely touch can both be read.
bool Overlap(const PkLabelRecord& a, const PkLabelRecord& b) {
  return a.x0 < b.x1 - 0.5 && b.x0 < a.x1 - 0.5 && a.y0 < b.y1 - 0.5 && b.y0 < a.y1 - 0.5;
}

// True when a listed label other than `r` lies under it.
bool OverAnother(const PkLabelRecord& r) {
  return std::any_of(g_label_records.begin(), g_label_records.end(),
                     [&](const PkLabelRecord& o) { return !SameRecord(o, r) && Overlap(o, r); });
}

bool Listed(const HiddenLabel& h, Unreadable how, const PkLabelRecord& r) {
  return h.how == how && SameRecord(h.label, r);
}

int LastColumn() { return PkLastColumn(); }
int LastRow() { return PkLastRow(); }

// The height in pixels of an upright capital "H" in the font and size in
// force: the size a reader sees, whatever the label's direction (the cell
// is square on the screen).
double CapPixels() {
  const double s = pk_ldir_sin, c = pk_ldir_cos;
  pk_ldir_sin = 0, pk_ldir_cos = 1;
  const PointBox h = MeasureLabel(0, 0, "H");
  pk_ldir_sin = s, pk_ldir_cos = c;
  return h.Empty() ? 0 : (h.y1 - h.y0) * std::abs(Pk().psy);
}

}  // namespace

double PkCharPixels() {
  const int lorg = pk_lorg;
  pk_lorg = 1;
  const PointBox one = MeasureLabel(0, 0, "0"), two = MeasureLabel(0, 0, "00");
  pk_lorg = lorg;
  if (one.Empty() || two.Empty()) return 0;
  // The second figure lies one advance along the line: each side of the
  // box moves by the advance's share that way, or stays.
  const double dx = (two.x1 - one.x1) + (two.x0 - one.x0), dy = (two.y1 - one.y1) + (two.y0 - one.y0);
  return std::hypot(dx * Pk().psx, dy * Pk().psy);
}

double PkTextAngle() { return std::atan2(pk_ldir_sin, pk_ldir_cos) * 180 / std::numbers::pi; }

namespace {

void RecordLabel(const PointBox& box, const char* text, LabelPixels points) {
  if (box.Empty() || !Pk().drawable) return;
  const PkPixelBox b = PkUserToPixels(box.x0, box.x1, box.y0, box.y1);
  PkLabelRecord r{};
  r.x0 = b.x0;
  r.x1 = b.x1;
  r.y0 = b.y0;
  r.y1 = b.y1;
  r.max_x = LastColumn();
  r.max_y = LastRow();
  r.cap = CapPixels();
  r.dir = PkTextAngle();
  r.ch = PkCharPixels();
  r.text = text;
  if (LabelLog() != nullptr) {
    const auto known = std::find_if(g_label_points.begin(), g_label_points.end(),
                                    [&](const LabelPoints& p) { return SameRecord(p.label, r); });
    if (known != g_label_points.end()) known->points = std::move(points);
    else g_label_points.push_back(LabelPoints{r, std::move(points)});
  }
  // Only a frame drawn right after the clearing makes a panel of it.
  g_wiped.clear();
  // A hidden label drawn again whole in its place can be read again,
  // unless it is drawn over another.
  std::erase_if(g_hidden, [&](const HiddenLabel& h) { return h.how != Unreadable::Over && SameRecord(h.label, r); });
  const bool over = OverAnother(r) && !std::any_of(g_hidden.begin(), g_hidden.end(), [&](const HiddenLabel& h) {
    return Listed(h, Unreadable::Over, r);
  });
  if (over && !g_screen_saved) g_hidden.push_back(HiddenLabel{r, Unreadable::Over});
  // A label reaching more than half a pixel past the screen's or page's
  // edge is cut there (its strokes are clipped to the device).
  const bool off = r.x0 < -0.5 || r.y0 < -0.5 || r.x1 > r.max_x + 0.5 || r.y1 > r.max_y + 0.5;
  if (off && !g_screen_saved && !std::any_of(g_hidden.begin(), g_hidden.end(), [&](const HiddenLabel& h) {
        return Listed(h, Unreadable::Cut, r);
      }))
    g_hidden.push_back(HiddenLabel{r, Unreadable::Cut});
  // The same label drawn again in the same place is one label.
  for (const PkLabelRecord& old : g_label_records)
    if (SameRecord(old, r)) return;
  g_label_records.push_back(r);
}

void ForgetHiddenLabels() {
  g_hidden.clear();
  g_wiped.clear();
  g_wiped_rect[0] = g_wiped_rect[2] = 0;
  g_wiped_rect[1] = g_wiped_rect[3] = -1;
}

// A label's line, then the line of its points: "strokes" and the column
// and row (y up) of each.
void LogLabel(std::FILE* log, const char* prefix, const PkLabelRecord& r) {
  std::fprintf(log, "%s%.2f %.2f %.2f %.2f %d %d %.2f %s\n", prefix, r.x0, r.y0, r.x1, r.y1, r.max_x, r.max_y, r.cap,
               r.text.c_str());
  std::fputs("strokes", log);
  const auto p = std::find_if(g_label_points.begin(), g_label_points.end(),
                              [&](const LabelPoints& q) { return SameRecord(q.label, r); });
  if (p != g_label_points.end())
    for (const std::array<int, 2>& xy : p->points) std::fprintf(log, " %d %d", xy[0], xy[1]);
  std::fputc('\n', log);
  std::fprintf(log, "dir %.2f %.2f\n", r.dir, r.ch);
}

// Forgets the points of labels no longer listed anywhere.
void ForgetUnlistedPoints() {
  auto listed = [](const PkLabelRecord& r) {
    auto same = [&](const PkLabelRecord& o) { return SameRecord(o, r); };
    auto same_hidden = [&](const HiddenLabel& h) { return SameRecord(h.label, r); };
    return std::any_of(g_label_records.begin(), g_label_records.end(), same) ||
           std::any_of(g_saved_labels.begin(), g_saved_labels.end(), same) ||
           std::any_of(g_hidden.begin(), g_hidden.end(), same_hidden) ||
           std::any_of(g_saved_hidden.begin(), g_saved_hidden.end(), same_hidden);
  };
  std::erase_if(g_label_points, [&](const LabelPoints& p) { return !listed(p.label); });
}

}  // namespace

void PkLabelsClosing() {
  if (!g_label_records.empty() || !g_hidden.empty() || PkShapesAny()) PkLabelsLogged(pk_mode == 0 ? "page" : "screen");
  g_label_records.clear();
  PkShapesForget();
  ForgetHiddenLabels();
  g_screen_saved = false;
  ForgetUnlistedPoints();
}

void PkLabelsErased(int x0, int x1, int y0, int y1) {
  PkShapesErased(x0, x1, y0, y1, g_screen_saved);
  if (x0 <= 0 && y0 <= 0 && x1 >= LastColumn() && y1 >= LastRow()) ForgetHiddenLabels();
  g_wiped.clear();
  g_wiped_rect[0] = x0, g_wiped_rect[1] = x1, g_wiped_rect[2] = y0, g_wiped_rect[3] = y1;
  std::erase_if(g_label_records, [&](const PkLabelRecord& r) {
    if (r.x0 >= x0 - 1 && r.x1 <= x1 + 1 && r.y0 >= y0 - 1 && r.y1 <= y1 + 1) {
      // Gone whole: no longer a cut label, nor one over another.
      std::erase_if(g_hidden, [&](const HiddenLabel& h) { return h.how != Unreadable::Covered && SameRecord(h.label, r); });
      g_wiped.push_back(r);
      return true;
    }
    // Part of the label cleared: it stays listed, and what is left of it
    // cannot be read.
    // (Positions land on pixels by truncation.)
    const bool touched = std::floor(r.x0) <= x1 && std::floor(r.x1) >= x0 && std::floor(r.y0) <= y1 &&
                         std::floor(r.y1) >= y0;
    // Over a screen saved to be restored (a help page, a box that asks a
    // question), what is left of it is not shown as a text until the
    // screen comes back, restore_screen listing it again.
    if (touched && g_screen_saved) return true;
    const bool known = std::any_of(g_hidden.begin(), g_hidden.end(),
                                   [&](const HiddenLabel& h) { return Listed(h, Unreadable::Cut, r); });
    if (touched && !known && !g_screen_saved) g_hidden.push_back(HiddenLabel{r, Unreadable::Cut});
    return false;
  });
  // A label whose every underlying label went is no longer drawn over one.
  std::erase_if(g_hidden, [](const HiddenLabel& h) { return h.how == Unreadable::Over && !OverAnother(h.label); });
}

void PkLabelsFramed(int x0, int x1, int y0, int y1) {
  const bool panel = x0 == g_wiped_rect[0] && x1 == g_wiped_rect[1] && y0 == g_wiped_rect[2] && y1 == g_wiped_rect[3];
  if (panel && !g_screen_saved)
    for (const PkLabelRecord& r : g_wiped) g_hidden.push_back(HiddenLabel{r, Unreadable::Covered});
  g_wiped.clear();
}

void PkLabelsSaved() {
  g_saved_labels = g_label_records;
  g_saved_hidden = g_hidden;
  PkShapesSaved();
  g_screen_saved = true;
}

void PkLabelsRestored() {
  g_label_records = g_saved_labels;
  g_hidden = g_saved_hidden;
  PkShapesRestored();
  g_wiped.clear();
  g_screen_saved = false;
}

void PkLabelsLogged(const char* what) {
  std::FILE* log = LabelLog();
  if (log == nullptr) return;
  std::fprintf(log, "screen %s %zu\n", what, g_label_records.size());
  for (const PkLabelRecord& r : g_label_records) LogLabel(log, "", r);
  static const char* const kPrefix[] = {"covered ", "cut ", "over "};
  for (const HiddenLabel& h : g_hidden) LogLabel(log, kPrefix[int(h.how)], h.label);
  PkShapesLogged(log);
  std::fflush(log);
  ForgetUnlistedPoints();
}

namespace {
}  // namespace

extern "C" int label_extent(double x, double y, const char* text, double box[4]) {
  const PointBox b = MeasureLabel(x, y, text);
  if (b.Empty()) {
    box[0] = box[1] = x;
    box[2] = box[3] = y;
    return 0;
  }
  box[0] = b.x0;
  box[1] = b.x1;
  box[2] = b.y0;
  box[3] = b.y1;
  return 1;
}

extern "C" double pk_legible_size(double size) {
  const double asked = pk_csize;
  csize(1);
  const double cap = CapPixels();
  csize(asked);
  if (!(cap > 0)) return size;
  return std::max(size, std::ceil(kLegibleCapPixels / cap * 100) / 100);
}

extern "C" void pk_record_labels(int) {
  g_label_records.clear();
  PkShapesForget();
  ForgetHiddenLabels();
}

extern "C" int pk_recorded_label_count(void) { return int(g_label_records.size()); }

extern "C" const PkLabelRecord* pk_recorded_label(int i) {
  return i >= 0 && size_t(i) < g_label_records.size() ? &g_label_records[size_t(i)] : nullptr;
}

extern "C" int pk_hidden_label_count(void) { return int(g_hidden.size()); }

extern "C" const PkLabelRecord* pk_hidden_label(int i, int* cut) {
  if (i < 0 || size_t(i) >= g_hidden.size()) return nullptr;
  if (cut != nullptr) *cut = int(g_hidden[size_t(i)].how);
  return &g_hidden[size_t(i)].label;
}

extern "C" void label(double x, double y, const char* text) {
  if (text == nullptr || *text == '\0') return;
  PkState& g = Pk();
  LabelPixels points;
  const PointBox box = MeasureLabel(x, y, text, LabelLog() != nullptr ? &points : nullptr);
  RecordLabel(box, text, std::move(points));
  const int line_type = g.line_type_asked;
  linetype(0);
  g.text_strokes = true;
  WalkLabel(x, y, text);
  g.text_strokes = false;
  g.pen_down = 0;
  linetype(line_type);
}

extern "C" void lorg(int n) { pk_lorg = n; }

extern "C" void ldir(double angle) {
  pk_ldir_sin = std::sin(angle);
  pk_ldir_cos = std::cos(angle);
}

extern "C" void csize(double size) { pk_csize = size; }
