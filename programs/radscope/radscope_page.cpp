// RADSCOPE's page output: decorations, EPS, PCX, the key loop and the help.
#include "radscope_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "cmd_frame.h"
#include "pcx_io.h"
#include "platform.h"
#include "plotkit.h"
#include "radscope_axis.h"
#include "radscope_draw.h"

const char* const LabelViewportsEPSMsg[4] = {
    "LabelViewportsEPS(): No errors.",
    "LabelViewportsEPS() ERROR: Invalid function argument.",
    "LabelViewportsEPS() ERROR: fprintf() to EPS file returned EOF.",
    "LabelViewportsEPS() ERROR: unable to open EPS file.",
};
const char* const LabelViewportsPCXMsg[4] = {
    "LabelViewportsPCX(): No errors.",
    "LabelViewportsPCX() ERROR: Invalid function argument.",
    "LabelViewportsPCX() ERROR: unable to open output PCX file.",
    "LabelViewportsPCX() ERROR: short count from fwrite() to PCX file.",
};

namespace {

// Most overlay lines one viewport draws in each direction.
constexpr int kMaxOverlayLines = 10000;

bool ValidArguments(int vcols, int vrows, int count, InfoStruct** records) {
  if (records == nullptr || count < 1 || count > kRadscopeMaxViewports || vcols <= 0 || vrows <= 0) return false;
  for (int i = 0; i < count; ++i)
    if (records[i] == nullptr) return false;
  return true;
}

// ---------------------------------------------------------------- decorations
void SetViewportFrame(const InfoStruct& info, const InfoStruct& first, int ink) {
  viewport(info.vx1, info.vx2, info.vy1, info.vy2);
  window(info.left, info.right, info.bottom, info.top);
  pen(ink);
  linetype(0);
  pk_select_font(first.pk_select_font.c_str());
}

// Lines at start, start + interval, ... up to stop (0.001 beyond it), by
// index and at most kMaxOverlayLines of them.
template <typename Draw>
void OverlayLines(double start, double interval, double stop, Draw draw) {
  const bool up = stop > start && interval > 0;
  const bool down = stop < start && interval < 0;
  if (!up && !down) return;
  for (int k = 0; k < kMaxOverlayLines; ++k) {
    const double v = start + k * interval;
    if (up ? !(v < stop + 0.001) : !(v > stop - 0.001)) break;
    draw(v);
  }
}

void DrawOverlayLines(const InfoStruct& info) {
  if (info.add_hlines) {
    clip();
    linetype(info.hline_style);
    OverlayLines(info.hline_start, info.hline_int, info.hline_stop, [&](double y) {
      plot(info.left, y, -2);
      plot(info.right, y, -1);
    });
    linetype(0);
    unclip();
  }
  if (info.add_vlines) {
    clip();
    linetype(info.vline_style);
    OverlayLines(info.vline_start, info.vline_int, info.vline_stop, [&](double x) {
      plot(x, info.bottom, -2);
      plot(x, info.top, -1);
    });
    linetype(0);
    unclip();
  }
}

// Axis limits not given take the window's; tick limits not given the axis's.
void CompleteAxis(AxisInfo& a, double lo, double hi) {
  if (a.min == INVALID_VALUE) a.min = lo;
  if (a.max == INVALID_VALUE) a.max = hi;
  if (a.tick_abs_min == INVALID_VALUE) a.tick_abs_min = a.min;
  if (a.tick_abs_max == INVALID_VALUE) a.tick_abs_max = a.max;
}

// The limits of the title's place and the reach of the text drawn, as
// DrawAxis takes and gives them; `measure_only` draws nothing.
struct AxisText {
  double floor = -HUGE_VAL, ceiling = HUGE_VAL;
  double* top = nullptr;
  double* bottom = nullptr;
  bool measure_only = false;
};

// The arguments of DrawAxis for one side of a viewport.
AxisArgs AxisArgsOf(int side, int ink, int vcols, int vrows, const AxisInfo& a, const InfoStruct& info,
                    const std::string& title) {
  AxisArgs args;
  args.side = side;
  args.ink = ink;
  args.vcols = vcols;
  args.vrows = vrows;
  args.tick_show = a.tick_show;
  args.tick_num = a.tick_num;
  args.tick_ano = a.tick_ano;
  args.tick_skip = a.tick_skip;
  args.tick_mid_skip = a.tick_mid_skip;
  args.ano_left = a.ano_left;
  args.ano_right = a.ano_right;
  args.axis_min = a.min;
  args.axis_max = a.max;
  args.tick_start = a.tick_start;
  args.tick_int = a.tick_int;
  args.tick_abs_min = a.tick_abs_min;
  args.tick_abs_max = a.tick_abs_max;
  args.title_size = a.title_size;
  args.title_offset = a.title_offset;
  args.ano_size = a.ano_size;
  args.vx1 = info.vx1;
  args.vx2 = info.vx2;
  args.vy1 = info.vy1;
  args.vy2 = info.vy2;
  args.title = title;
  return args;
}

int DrawOneAxis(int side, int ink, int vcols, int vrows, const AxisInfo& a, const InfoStruct& info,
                const std::string& title, const AxisText& text = {}, int number = 0,
                std::vector<TextNote>* notes = nullptr) {
  AxisArgs args = AxisArgsOf(side, ink, vcols, vrows, a, info, title);
  args.text_floor = text.floor;
  args.text_ceiling = text.ceiling;
  args.measure_only = text.measure_only;
  args.viewport_number = number;
  args.notes = notes;
  const int status = DrawAxis(args, text.top, text.bottom);
  if (status != 0 && DebugMode()) std::printf("DrawAxis() ERROR %d\n", status);
  return status;
}

// True when DrawAxis drew (or measured) the side's text: with status 4 its
// ticks are left out and its title is drawn all the same.
bool AxisTextDrawn(int status) { return status == 0 || status == 4; }

void CompleteAxes(InfoStruct& info) {
  CompleteAxis(info.laxis, info.bottom, info.top);
  CompleteAxis(info.raxis, info.bottom, info.top);
  CompleteAxis(info.taxis, info.left, info.right);
  CompleteAxis(info.baxis, info.left, info.right);
}

// The four sides of a viewport that carry an axis, in the order they are
// drawn, each with its axis.
std::array<std::pair<int, const AxisInfo*>, 4> SidesOf(const InfoStruct& r) {
  return {{{DA_RIGHT, &r.raxis}, {DA_LEFT, &r.laxis}, {DA_BOTTOM, &r.baxis}, {DA_TOP, &r.taxis}}};
}

// For each viewport, the page height its title keeps below: the lowest
// text of the bottom side of the viewports above it (overlapping it across
// the page), or HUGE_VAL.  Measured without drawing; the label settings
// are as they were.
std::vector<double> TitleCeilings(int count, InfoStruct** records, int ink, int vcols, int vrows) {
  std::vector<double> ceilings(size_t(count), HUGE_VAL);
  const int lorg_was = pk_lorg;
  const double sin_was = pk_ldir_sin, cos_was = pk_ldir_cos, csize_was = pk_csize;
  pk_select_font(records[0]->pk_select_font.c_str());
  for (int v = 0; v < count; ++v) {
    const InfoStruct& below = *records[v];
    for (int u = 0; u < count; ++u) {
      InfoStruct& above = *records[u];
      if (u == v || above.vy1 < below.vy2 || !(above.vx1 < below.vx2 && below.vx1 < above.vx2)) continue;
      CompleteAxes(above);
      double low = HUGE_VAL;
      AxisText text;
      text.bottom = &low;
      text.measure_only = true;
      if (AxisTextDrawn(DrawOneAxis(DA_BOTTOM, ink, vcols, vrows, above.baxis, above, above.baxis.title, text)))
        ceilings[size_t(v)] = std::min(ceilings[size_t(v)], low);
    }
  }
  pk_lorg = lorg_was;
  pk_ldir_sin = sin_was, pk_ldir_cos = cos_was;
  pk_csize = csize_was;
  return ceilings;
}

// The frame, the data area and the tick marks of every viewport, kept by
// PLOTKIT before any is decorated, so that no text of one viewport is
// placed where a viewport or a tick mark drawn later lies.  Only the
// viewport and window are set: the page's stream gets nothing from it.
void ReserveViewports(int count, InfoStruct** records, int ink, int vcols, int vrows) {
  for (int v = 0; v < count; ++v) {
    InfoStruct& r = *records[v];
    viewport(r.vx1, r.vx2, r.vy1, r.vy2);
    window(r.left, r.right, r.bottom, r.top);
    pk_reserve(PK_SHAPE_FRAME, r.left, r.right, r.bottom, r.top);
    pk_reserve(PK_SHAPE_DATA, r.left, r.right, r.bottom, r.top);
  }
  for (int v = 0; v < count; ++v) {
    InfoStruct& r = *records[v];
    CompleteAxes(r);
    for (const auto& [side, axis] : SidesOf(r)) ReserveAxisTicks(AxisArgsOf(side, ink, vcols, vrows, *axis, r, axis->title));
  }
}

// Label file, frame and axes of viewport `number` (counted from 1; the
// overlay lines are drawn by the caller that wants them); its title keeps
// below `title_ceiling`.  `notes`, when given, gets a line for every text
// drawn smaller or left out.
void DecorateViewport(InfoStruct& info, const InfoStruct& first, int ink, int vcols, int vrows, bool overlay,
                      double title_ceiling, int number = 0, std::vector<TextNote>* notes = nullptr) {
  SetViewportFrame(info, first, ink);
  if (overlay) DrawOverlayLines(info);
  if (!info.lbl_infilename.empty()) DrawLabelFile(info.lbl_infilename.c_str(), notes);
  SetViewportFrame(info, first, ink);
  frame();
  pk_reserve(PK_SHAPE_DATA, info.left, info.right, info.bottom, info.top);
  CompleteAxes(info);
  DrawOneAxis(DA_RIGHT, ink, vcols, vrows, info.raxis, info, info.raxis.title, {}, number, notes);
  DrawOneAxis(DA_LEFT, ink, vcols, vrows, info.laxis, info, info.laxis.title, {}, number, notes);
  DrawOneAxis(DA_BOTTOM, ink, vcols, vrows, info.baxis, info, info.baxis.title, {}, number, notes);
  // The viewport title keeps above whatever text the top side drew, and
  // below the text of a viewport above.
  double top_text = -HUGE_VAL;
  AxisText top;
  top.top = &top_text;
  if (!AxisTextDrawn(DrawOneAxis(DA_TOP, ink, vcols, vrows, info.taxis, info, info.taxis.title, top, number, notes)))
    top_text = -HUGE_VAL;
  AxisText title;
  title.floor = top_text;
  title.ceiling = title_ceiling;
  DrawOneAxis(DA_TITLE, ink, vcols, vrows, info.taxis, info, info.title, title, number, notes);
  SetViewportFrame(info, first, ink);
}

// True while the console's last line is the progress line of a viewport
// (cleared but not ended): the page's first message starts a line of its
// own.
bool g_progress_line_open = false;

// One message of the page, on the screen and in the log, on a line of its
// own.
void ReportPageMessage(const std::string& line) {
  if (g_progress_line_open) std::printf("\n");
  g_progress_line_open = false;
  FrameReport(ProgramFrame(), "%s\n", line.c_str());
}

// Says each text the page does not show as asked, on the screen and in the
// log, once a run: the screen with the EPS page and the PCX page mostly
// give the same notes, and a text is named by the first of them (the two
// say "the edge of the screen" and "the edge of the page" for one edge).
void ReportPageNotes(const std::vector<TextNote>& notes) {
  static std::vector<std::string> said;
  for (const TextNote& n : notes) {
    if (std::find(said.begin(), said.end(), n.text) != said.end()) continue;
    said.push_back(n.text);
    ReportPageMessage(n.line);
  }
  std::fflush(stdout);
}

// ---------------------------------------------------------------- EPS stream
// Writes to PLOTKIT's EPS stream, remembering the first failure.
struct EpsWriter {
  FILE* fp = nullptr;
  bool failed = false;

  void Print(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    if (failed || fp == nullptr) return;
    va_list ap;
    va_start(ap, fmt);
    if (std::vfprintf(fp, fmt, ap) < 0) failed = true;
    va_end(ap);
  }
  void Write(const char* data, size_t n) {
    if (failed || fp == nullptr) return;
    if (std::fwrite(data, 1, n, fp) != n) failed = true;
  }
};

// The page raster as hexadecimal digits, "\r\n" after every 72nd byte
// counted over the whole image.
void WriteHexRaster(EpsWriter& w, unsigned char** rows, int vcols, int vrows) {
  static const char kHex[] = "0123456789ABCDEF";
  std::vector<char> buf;
  buf.reserve(size_t(1) << 16);
  long long count = 0;
  for (int r = 0; r < vrows && !w.failed; ++r) {
    const unsigned char* row = rows[r];
    for (int c = 0; c < vcols; ++c) {
      buf.push_back(kHex[row[c] >> 4]);
      buf.push_back(kHex[row[c] & 15]);
      if (++count % 72 == 0) {
        buf.push_back('\r');
        buf.push_back('\n');
      }
    }
    if (buf.size() > (size_t(1) << 15)) {
      w.Write(buf.data(), buf.size());
      buf.clear();
    }
  }
  w.Write(buf.data(), buf.size());
}

// A box in points: what the page's own texts must keep clear of (the
// viewports' data and frames, their tick marks and every label PLOTKIT
// draws), the box a text takes, or the area it must stay in.
struct TextBox {
  double x0, y0, x1, y1;
  // A label's box also its direction on the plot (degrees counter-clockwise
  // from the plot's level) and its character width in points.
  bool label = false;
  double dir = 0, ch = 0;
  bool Meets(const TextBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};
using TextArea = TextBox;

// The EPS page has two frames: the page's own, the one the file starts in
// and its BoundingBox is given in, and the plot's, after the page translate
// and rotate (turned by 90 degrees on a turned page), in which the raster
// and PLOTKIT's drawing lie.  A point (u, v) of the plot's frame lies at
// (tx - v, ty + u) of the page's own on a turned page.
TextBox PageFrameBox(const EpsPreset& p, const TextBox& b) {
  if (p.rotate != 90) return b;
  const double tx = p.translate[0], ty = p.translate[1];
  TextBox out = b;
  out.x0 = tx - b.y1, out.y0 = ty + b.x0, out.x1 = tx - b.y0, out.y1 = ty + b.x1;
  return out;
}
TextBox PlotFrameBox(const EpsPreset& p, const TextBox& b) {
  if (p.rotate != 90) return b;
  const double tx = p.translate[0], ty = p.translate[1];
  TextBox out = b;
  out.x0 = b.y0 - ty, out.y0 = tx - b.x1, out.x1 = b.y1 - ty, out.y1 = tx - b.x0;
  return out;
}

// What a text of the page written in `size` points keeps clear of: `taken`,
// each label of one direction with it (the same or opposite, on the plot)
// widened along their line by half a character's width of the smaller (its
// own reckoned at 0.6 em), so that two texts on one line never read as one;
// a turned label and every other thing keep the point of margin their boxes
// have.  `turned`: the text is written in the plot's frame, else in the
// page's own (across the paper as it lies, turned against the plot on a
// turned page).  Boxes in the page's own frame.
std::vector<TextBox> ClearanceBoxes(const EpsPreset& p, bool turned, int size, const std::vector<TextBox>& taken) {
  const double text_dir = p.rotate == 90 && !turned ? 90 : 0;
  // Along the paper's x axis, or (written in the plot's frame of a turned
  // page) its y axis.
  const bool along_x = !(p.rotate == 90 && turned);
  std::vector<TextBox> out = taken;
  for (TextBox& t : out) {
    if (!t.label || std::fabs(std::sin((t.dir - text_dir) * std::numbers::pi / 180)) >= 1e-3) continue;
    const double c = std::min(t.ch, 0.6 * size) / 2;
    if (along_x) t.x0 -= c, t.x1 += c;
    else t.y0 -= c, t.y1 += c;
  }
  return out;
}
// The BoundingBox in the page's own frame.
TextBox BoundingBoxOf(const EpsPreset& p) {
  return {double(p.box[0]), double(p.box[1]), double(p.box[2]), double(p.box[3])};
}

// A block of text lines set in a standard PostScript face of `size` points,
// its lowest baseline at (x, y) and `above` points from it to the highest,
// moved only as far as it takes to keep it inside the area.  Widths are
// reckoned at 0.72 em a character, wider than text in these faces runs;
// descenders reach a quarter em below the baseline, capitals 0.8 em above.
void KeepTextInside(const TextArea& area, size_t chars, int size, double above, int& x, int& y) {
  const double width = 0.72 * size * double(chars);
  if (x + width > area.x1) x = ClampToInt(std::floor(area.x1 - width));
  if (x < area.x0) x = ClampToInt(std::ceil(area.x0));
  if (y + above + 0.8 * size > area.y1) y = ClampToInt(std::floor(area.y1 - above - 0.8 * size));
  if (y - 0.25 * size < area.y0) y = ClampToInt(std::ceil(area.y0 + 0.25 * size));
}

// The box a block of text lines takes at (x, y) (the lowest baseline),
// `above` points from it to the highest, reckoned at 0.6 em a character
// (the standard faces run narrower, all capitals aside), descenders a
// quarter em below the baseline and capitals 0.8 em above.
TextBox TextBlockBox(int x, int y, size_t chars, int size, double above) {
  return {double(x), y - 0.25 * size, x + 0.6 * size * double(chars), y + above + 0.8 * size};
}

// Moves a block of text that meets one of `taken` to the nearest place
// inside the area, on a grid of `step` points, where it meets none.  False,
// leaving it where it was asked, when no place is free.
bool KeepTextClear(const TextArea& area, const std::vector<TextBox>& taken, size_t chars, int size, double above,
                   int& x, int& y) {
  auto clear = [&](int cx, int cy) {
    const TextBox b = TextBlockBox(cx, cy, chars, size, above);
    return std::none_of(taken.begin(), taken.end(), [&](const TextBox& t) { return b.Meets(t); });
  };
  if (clear(x, y)) return true;
  const double width = 0.72 * size * double(chars);
  const int step = 4;
  const int xlo = ClampToInt(std::ceil(area.x0)), xhi = ClampToInt(std::floor(area.x1 - width));
  const int ylo = ClampToInt(std::ceil(area.y0 + 0.25 * size)), yhi = ClampToInt(std::floor(area.y1 - above - 0.8 * size));
  double best = HUGE_VAL;
  int bx = x, by = y;
  for (int cy = ylo; cy <= yhi; cy += step)
    for (int cx = xlo; cx <= xhi; cx += step) {
      const double d = std::hypot(double(cx - x), double(cy - y));
      if (d < best && clear(cx, cy)) {
        best = d;
        bx = cx;
        by = cy;
      }
    }
  x = bx;
  y = by;
  return best < HUGE_VAL;
}

// Where a block of text lines (the caption, or the one line of the page
// number) is written: its lowest baseline and its size in points.
struct TextPlace {
  int x = 0, y = 0, size = 0;
  double spacing = 0;  // from one baseline to the next
  double above = 0;    // from the lowest baseline to the highest
  // False when the page had no free place for it even at half size: it
  // stays where asked (inside the area), over what it meets there.
  bool clear = true;
  // The largest size at which it fits inside the area, and the smallest
  // size tried.
  int fit = 0, smallest = 0;
};

// The largest size, `size` at most and 1 at least, at which a block of
// `lines` lines of at most `chars` characters fits inside the area, as
// KeepTextInside reckons it.
int LargestFittingSize(const TextArea& area, size_t chars, long lines, int size) {
  const double width = area.x1 - area.x0, height = area.y1 - area.y0;
  int s = size;
  if (chars > 0) s = int(std::min(double(s), std::floor(width / (0.72 * double(chars)))));
  auto fits_high = [&](int t) {
    return double(std::max(lines - 1, 0L)) * std::trunc(t * 1.2) + 1.05 * t <= height;
  };
  while (s > 1 && !fits_high(s)) --s;
  return std::max(s, 1);
}

// Places a block of `lines` lines of at most `chars` characters asked at
// (x, y) in `size` points: inside the area, and at the nearest place where
// it meets nothing of `taken`.  A block too large for the area at its size
// starts from the largest size at which it fits.  Where the page has no
// free place at that size, it is set smaller step by step, down to half
// its size (or the size it fits at, when smaller), at the nearest place
// free at the largest size that has one; where none is free even then it
// keeps the size it started from and the place asked (inside the area).
// The steps are a point each up to 16 points and at most eight otherwise,
// so that a size of any value costs a few searches of the page.  The box
// it takes joins `taken`.  Area and boxes in one frame.
TextPlace PlaceTextBlock(const TextArea& area, std::vector<TextBox>& taken, size_t chars, long lines, int x, int y,
                         int size) {
  auto inside = [&](int s) {
    TextPlace t{x, y, s, std::trunc(s * 1.2), 0};
    t.above = double(std::max(lines - 1, 0L)) * t.spacing;
    KeepTextInside(area, chars, s, t.above, t.x, t.y);
    return t;
  };
  const int fit = LargestFittingSize(area, chars, lines, size), start = std::min(size, fit);
  const int half = std::min(std::max(size - size / 2, 1), start), step = std::max((start - half + 7) / 8, 1);
  TextPlace place = inside(start);
  place.clear = false;
  for (int s = start;; s = std::max(s - step, half)) {
    TextPlace t = inside(s);
    if (KeepTextClear(area, taken, chars, s, t.above, t.x, t.y)) {
      place = t;
      place.clear = true;
      break;
    }
    if (s <= half) break;
  }
  place.fit = fit;
  place.smallest = half;
  taken.push_back(TextBlockBox(place.x, place.y, chars, place.size, place.above));
  return place;
}

// PlaceTextBlock for a text written in the plot's frame when `turned`, else
// in the page's own, inside the BoundingBox; `taken` is in the page's own
// frame whichever frame the text is written in.
TextPlace PlaceOnPage(const EpsPreset& p, bool turned, std::vector<TextBox>& taken, size_t chars, long lines, int x,
                      int y, int size) {
  std::vector<TextBox> clear = ClearanceBoxes(p, turned, size, taken);
  if (!turned) {
    const TextPlace place = PlaceTextBlock(BoundingBoxOf(p), clear, chars, lines, x, y, size);
    taken.push_back(clear.back());
    return place;
  }
  std::vector<TextBox> plot;
  plot.reserve(clear.size() + 1);
  for (const TextBox& t : clear) plot.push_back(PlotFrameBox(p, t));
  const TextPlace place = PlaceTextBlock(PlotFrameBox(p, BoundingBoxOf(p)), plot, chars, lines, x, y, size);
  taken.push_back(PageFrameBox(p, plot.back()));
  return place;
}

// The caption's place: its widest line and its count of lines.
TextPlace PlaceCaption(const InfoStruct& first, const EpsPreset& p, bool turned, std::vector<TextBox>& taken) {
  const long n = std::count(first.captions.begin(), first.captions.end(), '\n');
  size_t widest = 0;
  for (size_t start = 0, nl = 0; (nl = first.captions.find('\n', start)) != std::string::npos; start = nl + 1)
    widest = std::max(widest, nl - start);
  return PlaceOnPage(p, turned, taken, widest, n, ClampToInt(first.caption_left_edge * 72),
                     ClampToInt(first.caption_bottom_edge * 72), first.caption_font_size);
}

// How a message names the caption (by its first line) and the page number.
std::string CaptionName(const InfoStruct& first) {
  return "caption \"" + first.captions.substr(0, first.captions.find('\n')) + "\"";
}
std::string PageNumberName(const InfoStruct& first) { return "page number \"" + first.pagenum + "\""; }

// One line on the screen and in the log for a text of the page not printed
// as asked: set smaller than its size, or left where asked over the
// drawing of the page.
void ReportTextPlace(const std::string& name, const TextPlace& place, int asked_size) {
  if (!place.clear && place.size < asked_size) {
    ReportPageMessage(FormatText("RADSCOPE: %s set in %d points instead of %d, the largest size at which it fits "
                                 "inside the BoundingBox, and printed where asked, over the data, a frame, a tick or a "
                                 "label: the page has no free place for it, even at %d points.",
                                 name.c_str(), place.size, asked_size, place.smallest));
  } else if (!place.clear) {
    ReportPageMessage(FormatText("RADSCOPE: %s printed where asked, over the data, a frame, a tick or a label: the page "
                                 "has no free place for it, even at half its size.",
                                 name.c_str()));
  } else if (place.size < asked_size && place.size == place.fit) {
    ReportPageMessage(FormatText("RADSCOPE: %s set in %d points instead of %d: at a larger size it runs past the "
                                 "page's BoundingBox.",
                                 name.c_str(), place.size, asked_size));
  } else if (place.size < asked_size) {
    ReportPageMessage(FormatText("RADSCOPE: %s set in %d points instead of %d: the page has no free place for it at "
                                 "its size.",
                                 name.c_str(), place.size, asked_size));
  }
}

// The caption's lines from `place` up, the first line highest.
void WriteCaptionLines(EpsWriter& w, const InfoStruct& first, const TextPlace& place) {
  const long n = std::count(first.captions.begin(), first.captions.end(), '\n');
  size_t start = 0;
  for (long i = 0; i < n; ++i) {
    const size_t nl = first.captions.find('\n', start);
    const std::string line = first.captions.substr(start, nl - start);
    // The first line highest, the last on the bottom edge.
    const int y = ClampToInt(place.y + double(n - 1 - i) * place.spacing);
    w.Print("%d %d moveto\r\n(%s) show\r\n", place.x, y, EpsEscapeText(line).c_str());
    start = nl + 1;
  }
}

void WritePageFrame(EpsWriter& w, const EpsPreset& p) {
  w.Print("%d %d translate\r\n", p.translate[0], p.translate[1]);
  w.Print("%d rotate\r\n", p.rotate);
  w.Print("%f setlinewidth\r\n", 0.25);
}

// Header, raster, caption and page number of the EPS page, written from the
// start of PLOTKIT's stream over the header the device wrote; the caption
// and the page number keep clear of `taken` and of each other.
void WriteEpsPage(EpsWriter& w, const InfoStruct& first, const EpsPreset& p, int vcols, int vrows,
                  std::vector<TextBox> taken) {
  std::fflush(w.fp);
  const long device_bytes = std::ftell(w.fp);
  std::rewind(w.fp);
  w.Print("%sPS-Adobe-3.0 EPSF-3.0\r\n", "%!");
  w.Print("%sBoundingBox: %d %d %d %d\r\n", "%%", p.box[0], p.box[1], p.box[2], p.box[3]);
  w.Print("%sCreator: GPR survey suite RADSCOPE (program by J.L. and M.R.) with PLOTKIT\r\n", "%%");
  w.Print("%sEndComments\r\n", "%%");
  w.Print("%sBeginSetup\r\n", "%%");
  w.Print("/#copies %d def\r\n", first.eps_copies);
  w.Print("%sEndSetup\r\n", "%%");
  w.Print("gsave\r\n");
  w.Print("gsave\r\n");
  // Should the device's own opening lines have been longer, blanks cover
  // what is left of them.
  const long here = std::ftell(w.fp);
  if (device_bytes > here) {
    const std::string blanks(size_t(device_bytes - here), ' ');
    w.Write(blanks.data(), blanks.size());
  }
  WritePageFrame(w, p);
  const int W = ClampToInt(double(p.image[2]) - p.image[0] + 1);
  const int H = ClampToInt(double(p.image[3]) - p.image[1] + 1);
  w.Print("%d %d translate\r\n", p.image[0], p.image[1]);
  w.Print("%d %d scale\r\n", W, H);
  w.Print("/picstr %d string def\r\n", vcols);
  w.Print("%d %d 8\r\n", vcols, vrows);
  w.Print("[%d 0 0 -%d 0 %d]\r\n", vcols, vrows, vrows);
  w.Print("{currentfile picstr readhexstring pop}\r\n");
  w.Print("image\r\n");
  WriteHexRaster(w, pk_array_8, vcols, vrows);
  w.Print("grestore\r\n");
  w.Print("gsave\r\n");
  const std::string font = EpsFontName(first.eps_select_font);
  const bool caption = !first.captions.empty();
  // On a turned page the page number turns with the plot; the caption is
  // written across the page as the paper lies, unless it is asked along
  // the long edge.
  const bool turned = p.rotate != 0;
  if (first.caption_long_edge == 0 && caption) {
    const TextPlace place = PlaceCaption(first, p, false, taken);
    ReportTextPlace(CaptionName(first), place, first.caption_font_size);
    w.Print("/%s findfont\r\n", font.c_str());
    w.Print("%d scalefont\r\n", place.size);
    w.Print("setfont\r\n");
    w.Print("0.0 0.0 0.0 setrgbcolor\r\n");
    WriteCaptionLines(w, first, place);
  }
  if (!first.pagenum.empty()) {
    if (turned) {
      w.Print("gsave\n");
      WritePageFrame(w, p);
    }
    const TextPlace place =
        PlaceOnPage(p, turned, taken, first.pagenum.size(), 1, ClampToInt(first.pagenum_left_edge * 72),
                    ClampToInt(first.pagenum_bottom_edge * 72), first.pagenum_font_size);
    ReportTextPlace(PageNumberName(first), place, first.pagenum_font_size);
    w.Print("/%s findfont\n", font.c_str());
    w.Print("%d scalefont\r\n", place.size);
    w.Print("setfont\r\n");
    w.Print("0.0 0.0 0.0 setrgbcolor\r\n");
    w.Print("%d %d moveto\r\n(%s) show\r\n", place.x, place.y, EpsEscapeText(first.pagenum).c_str());
    if (turned) w.Print("grestore\r\n");
  }
  if (first.portrait == 0 && first.caption_long_edge == 1 && caption) {
    w.Print("gsave\n");
    WritePageFrame(w, p);
    const TextPlace place = PlaceCaption(first, p, true, taken);
    ReportTextPlace(CaptionName(first), place, first.caption_font_size);
    w.Print("0.0 0.0 0.0 setrgbcolor\r\n");
    w.Print("/%s findfont\r\n", font.c_str());
    w.Print("%d scalefont\r\n", place.size);
    w.Print("setfont\r\n");
    w.Print("0 0 0 setrgbcolor\r\n");
    WriteCaptionLines(w, first, place);
    w.Print("grestore\r\n");
  }
  if (first.portrait != 0 && first.caption_long_edge == 1 && caption)
    ReportPageMessage(FormatText("RADSCOPE: %s not printed: caption_long_edge is on, and a portrait page has no "
                                 "caption along its long edge.",
                                 CaptionName(first).c_str()));
  WritePageFrame(w, p);
  w.Print("0.0 0.0 0.0 setrgbcolor\r\n");
}

// The viewports, their tick marks and the labels of the page as TextBoxes
// of the EPS page, in the page's own frame: the decorations drawn once on a
// scratch page array with PLOTKIT keeping their labels, the ticks as the
// axes draw them.  The data lie where the raster puts their pixels, while
// PLOTKIT's EPS device draws the frames, ticks and labels as lines at their
// page units (the BoundingBox's lower-left corner, points a unit the box's
// shorter side / 100), which runs apart from the raster's pixels by up to a
// few points; each box is taken where either puts it.
std::vector<TextBox> PageTextObstacles(const EpsPreset& p, int vcols, int vrows, int ink, int count,
                                       InfoStruct** records) {
  std::vector<TextBox> taken;
  const double W = double(p.image[2]) - p.image[0] + 1, H = double(p.image[3]) - p.image[1] + 1;
  const double ppu = PagePixelsPerUnit();
  const double epu = std::min(std::fabs(double(p.box[2]) - p.box[0]), std::fabs(double(p.box[3]) - p.box[1])) / 100.0;
  // Page units to points where the EPS device draws its lines, a point of
  // margin round the box (wider than half the line width).
  auto add_drawn = [&](double u0, double v0, double u1, double v1) {
    taken.push_back(PageFrameBox(p, {p.box[0] + u0 * epu - 1, p.box[1] + v0 * epu - 1, p.box[0] + u1 * epu + 1,
                                     p.box[1] + v1 * epu + 1}));
  };
  // Pixels (y up) to points where the raster puts them, a point of margin
  // round each box.
  auto add_raster = [&](double x0, double y0, double x1, double y1) {
    taken.push_back(PageFrameBox(p, {p.image[0] + x0 * W / vcols - 1, p.image[1] + y0 * H / vrows - 1,
                                     p.image[0] + (x1 + 1) * W / vcols + 1, p.image[1] + (y1 + 1) * H / vrows + 1}));
  };
  // A label PLOTKIT logged in pixels: where the raster puts them, and where
  // the device draws it (its pixels and its points may lie a pixel apart
  // either way, from the viewport's corners rounded to whole pixels).
  auto add_label = [&](double x0, double y0, double x1, double y1, double dir, double ch) {
    const size_t from = taken.size();
    add_raster(x0, y0, x1, y1);
    if (ppu > 0) add_drawn((x0 - 1) / ppu, (y0 - 1) / ppu, (x1 + 2) / ppu, (y1 + 2) / ppu);
    // Its character width in points along its line (pixels are as wide as
    // high on the page array, within a hair).
    for (size_t i = from; i < taken.size(); ++i) taken[i].label = true, taken[i].dir = dir, taken[i].ch = ch * W / vcols;
  };
  // The data on their pixels, the frame at its units.
  for (int v = 0; v < count; ++v) {
    const InfoStruct& r = *records[v];
    add_raster(std::trunc(r.vx1 * ppu), std::trunc(r.vy1 * ppu), std::trunc(r.vx2 * ppu), std::trunc(r.vy2 * ppu));
    add_drawn(r.vx1, r.vy1, r.vx2, r.vy2);
  }
  // The scratch page spans the whole page the EPS device lays its labels
  // out on (the screen's), which may reach past the raster's columns: a
  // label the device draws beyond the raster is kept as well.
  const int cols = std::max(vcols, pk_max_x + 1), nrows = std::max(vrows, pk_max_y + 1);
  std::vector<unsigned char> bytes(size_t(cols) * size_t(nrows));
  std::vector<unsigned char*> rows;
  for (int r = 0; r < nrows; ++r) rows.push_back(bytes.data() + size_t(r) * size_t(cols));
  unsigned char** page = pk_array_8;
  const int page_cols = pk_array_cols, page_rows = pk_array_rows;
  pk_array_8 = rows.data();
  pk_array_cols = cols;
  pk_array_rows = nrows;
  pk_record_labels(1);
  const std::vector<double> ceilings = TitleCeilings(count, records, ink, vcols, vrows);
  // The viewports reserved first, as the page itself has them, so that its
  // texts are placed here where they will be drawn.
  ReserveViewports(count, records, ink, vcols, vrows);
  for (int v = 0; v < count; ++v) DecorateViewport(*records[v], *records[0], ink, vcols, vrows, true, ceilings[size_t(v)]);
  // A label takes every pixel its box reaches into.
  for (int i = 0; i < pk_recorded_label_count(); ++i) {
    const PkLabelRecord& l = *pk_recorded_label(i);
    add_label(std::floor(l.x0), std::floor(l.y0), std::floor(l.x1), std::floor(l.y1), l.dir, l.ch);
  }
  // The tick marks, on the pixels their lines light and at their units.
  for (int v = 0; v < count; ++v) {
    const InfoStruct& r = *records[v];
    for (const auto& [side, axis] : SidesOf(r))
      for (const PageRect& t : AxisTickBoxes(AxisArgsOf(side, ink, vcols, vrows, *axis, r, axis->title))) {
        add_raster(std::floor(t.x0 * ppu), std::floor(t.y0 * ppu), std::floor(t.x1 * ppu), std::floor(t.y1 * ppu));
        add_drawn(t.x0, t.y0, t.x1, t.y1);
      }
  }
  // Nothing of the scratch page stays listed or drawn on.
  pk_record_labels(0);
  pk_array_8 = page;
  pk_array_cols = page_cols;
  pk_array_rows = page_rows;
  return taken;
}

// A name PLOTKIT takes as a file, never as its screen or printer.
std::string EpsDeviceName(const std::string& name) {
  if (name == "CRT" || name == "PRINTER" || name == "PLOTTER" || name == "ARRAY") return "./" + name;
  return name;
}

bool HelpMode(int mode) { return mode == 1024 || mode == 56 || mode == 261; }

// Reads a key; a two-code key gives its second code in `second`.
int ReadPageKey(int& second) {
  second = -1;
  const int code = ReadKey();
  if (code == 0 || code == 0xE0 || code == 0xF0) second = ReadKey();
  return code;
}

void ShowHelp(int video_mode, int vrows) {
  const int width = pk_max_x + 1;  // the screen's rows, as save_screen copies them
  unsigned char** rows = alloc_rows(vrows, std::max(width, 1024));
  if (rows == nullptr) return;
  save_screen(rows);
  close_graphics();
  HelpScreen();
  int second = 0;
  ReadPageKey(second);
  init_graphics(video_mode, "CRT");
  grey();
  restore_screen(rows);
  free_rows(rows, vrows);
}

}  // namespace

// ---------------------------------------------------------------- pieces
EpsPreset ChooseEpsPreset(const InfoStruct& first, int vcols, int vrows) {
  EpsPreset p;
  auto set_box = [&](int x1, int y1, int x2, int y2) {
    p.box[0] = x1;
    p.box[1] = y1;
    p.box[2] = x2;
    p.box[3] = y2;
  };
  if (first.use_11x17) {
    if (first.portrait) {
      set_box(24, 120, 1008, 1432);
    } else {
      set_box(19, 109, 774, 1115);
      p.translate[0] = 882;
      p.translate[1] = 90;
      p.rotate = 90;
    }
  } else if (first.use_designjet750) {
    const int x1 = ClampToInt(first.hp_xoff * 72), y1 = ClampToInt(first.hp_yoff * 72);
    set_box(x1, y1, ClampToInt(first.hp_x * 72 + x1), ClampToInt(first.hp_y * 72 + y1));
  } else if (first.portrait) {
    set_box(96, 96, 687, 884);
  } else {
    set_box(72, 72, 540, 696);
    p.translate[0] = 612;
    p.rotate = 90;
  }
  const int x1 = p.box[0], y1 = p.box[1], x2 = p.box[2], y2 = p.box[3];
  if (first.use_designjet750 && !first.use_11x17) {
    // The raster where PLOTKIT's EPS device puts the page: from the box's
    // lower-left corner, page units × the shorter side / 100.
    // A plotter page other than 4:3 would put the raster's right (or top)
    // edge past the box: it stops at the box's edge.
    const double unit = std::min(std::fabs(double(x2) - x1), std::fabs(double(y2) - y1)) / 100.0;
    p.image[0] = x1;
    p.image[1] = y1;
    p.image[2] = std::min(ClampToInt(x1 + 100.0 * vcols / vrows * unit), std::max(x1, x2));
    p.image[3] = std::min(ClampToInt(y1 + 100.0 * unit), std::max(y1, y2));
  } else if (first.portrait) {
    p.image[0] = x1;
    p.image[1] = y1;
    p.image[2] = int(0.75 * (x2 - x1) + x1);
    p.image[3] = int(0.75 * (y2 - y1) + y1);
  } else if (first.use_11x17) {
    p.image[0] = y1 - 90;
    p.image[1] = x1 + 90;
    p.image[2] = y2 - 90;
    p.image[3] = x2 + 90;
  } else {
    p.image[0] = y1;
    p.image[1] = x1;
    p.image[2] = y2;
    p.image[3] = x2;
  }
  return p;
}

std::string EpsEscapeText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string EpsFontName(const std::string& name) {
  if (name.empty()) return "Times-Roman";
  for (unsigned char c : name)
    if (c <= 0x20 || c >= 0x7F || std::strchr("()<>[]{}/%", c) != nullptr) return "Times-Roman";
  return name;
}

PcxPalette GreyRampPalette() {
  PcxPalette p{};
  for (int i = 0; i < 256; ++i) p[size_t(i) * 3] = p[size_t(i) * 3 + 1] = p[size_t(i) * 3 + 2] = uint8_t(i);
  return p;
}
PcxPalette ReversedGreyPalette() {
  PcxPalette p{};
  for (int i = 0; i < 256; ++i) p[size_t(i) * 3] = p[size_t(i) * 3 + 1] = p[size_t(i) * 3 + 2] = uint8_t(255 - i);
  return p;
}

PageKey ClassifyPageKey(int code, int second) {
  if (code == KEY_END_OF_INPUT || code == KEY_ESC) return PageKey::Quit;
  if ((code == 0 || code == 0xE0 || code == 0xF0) && second == 59) return PageKey::Help;
  switch (code) {
    case 'g': case 'G': return PageKey::Grey;
    case 's': case 'S': return PageKey::Spectrum;
    case 'r': case 'R': return PageKey::SpectrumRev;
    case '1': return PageKey::Custom1;
    case '2': return PageKey::Custom2;
    case '3': return PageKey::Custom3;
    case 59: return PageKey::Help;
    default: return PageKey::None;
  }
}

void RunPageKeyLoop(int video_mode, int vrows, PcxPalette* pcx) {
  DiscardKeys();
  PcxPalette scratch{};
  PcxPalette& table = pcx != nullptr ? *pcx : scratch;
  for (;;) {
    int second = -1;
    const int code = ReadPageKey(second);
    switch (ClassifyPageKey(code, second)) {
      case PageKey::Quit: return;
      case PageKey::Grey:
        grey();
        table = GreyRampPalette();
        break;
      case PageKey::Spectrum: spectrum(); break;
      case PageKey::SpectrumRev:
        spectrum_rev();
        table = ReversedGreyPalette();
        break;
      case PageKey::Custom1: custom_palette1(table.data()); break;
      case PageKey::Custom2: custom_palette2(table.data()); break;
      case PageKey::Custom3: custom_palette3(table.data()); break;
      case PageKey::Help:
        if (HelpMode(pk_mode)) ShowHelp(video_mode, vrows);
        break;
      case PageKey::None: break;
    }
  }
}

void HelpScreen() {
  static const char* const kLines[] = {
      "\n                         Program RADSCOPE HELP Screen\n",
      "Key        Usage\n",
      "g or G     calls grey()",
      "s or S     calls spectrum()",
      "r or R     calls spectrum_rev()",
      "1 to 3     calls custom palletes (PCX files will store colors)",
      "  F1       to get this help screen",
      "<Esc>      to end program",
      "\nFollowing options not implemented yet.",
      "alt-I      increase image contrast",
      "alt-D      decrease image contrast",
      "alt-W      whiten (brighten) image",
      "alt-B      blacken (darken) image",
      "\n\n\nPress a key to return to image.",
  };
  for (const char* line : kLines) std::printf("%s\n", line);
  std::fflush(stdout);
}

int SavePagePcx(const std::string& name, int vcols, int vrows, unsigned char** rows, const PcxPalette& palette,
                std::string* log_line) {
  OutputFile out;
  if (!out.Open(name)) return 2;
  PcxHdr hdr;
  SetPcxHeader(8, 0, 0, vcols - 1, vrows - 1, vcols, vrows, 1, vcols, 1, vcols, vrows, &hdr);
  if (!out.Write(hdr.bytes.data(), hdr.bytes.size())) {
    if (log_line != nullptr) *log_line = "ERROR encountered saving PCX header\n";
    return 3;
  }
  std::vector<uint8_t> encoded;
  encoded.reserve(size_t(1) << 17);
  for (int r = 0; r < vrows; ++r) {
    PcxEncodeLine(rows[r], encoded, size_t(vcols));
    if (encoded.size() >= (size_t(1) << 16) || r == vrows - 1) {
      if (!out.Write(encoded.data(), encoded.size())) {
        if (log_line != nullptr) *log_line = "ERROR encountered saving PCX image data\n";
        return 3;
      }
      encoded.clear();
    }
  }
  const uint8_t mark = kPcxPaletteMark;
  if (!out.Write(&mark, 1) || !out.Write(palette.data(), palette.size())) {
    if (log_line != nullptr) *log_line = "ERROR encountered saving PCX palette\n";
    return 3;
  }
  if (!out.Commit()) {
    if (log_line != nullptr) *log_line = "ERROR encountered saving PCX palette\n";
    return 3;
  }
  return 0;
}

// ---------------------------------------------------------------- the page
int LabelViewportsEPS(int vcols, int vrows, int array_flag, int count, InfoStruct** records) {
  if (!ValidArguments(vcols, vrows, count, records)) return 1;
  const int ink = array_flag == 1 ? 0 : 255;
  if (DebugMode()) {
    std::printf("LabelViewportsEPS() Debug: no graphics.\n");
    return 0;
  }
  const InfoStruct& first = *records[0];
  int status = 0;
  EpsPreset preset;
  EpsWriter w;
  const bool eps = first.save_eps == 1 && !first.eps_outfilename.empty();
  std::vector<TextBox> taken;
  if (eps && (!first.captions.empty() || !first.pagenum.empty()) && pk_array_8 != nullptr) {
    // The page's own texts keep clear of what the decorations will draw.
    taken = PageTextObstacles(ChooseEpsPreset(first, vcols, vrows), vcols, vrows, ink, count, records);
  }
  close_graphics();
  if (!eps) {
    init_graphics(first.video_mode, "CRT");
  } else {
    preset = ChooseEpsPreset(first, vcols, vrows);
    std::copy(preset.box, preset.box + 4, pk_bbox);
    pk_copies = 1;
    pk_postscript = 1;
    init_graphics(first.video_mode, EpsDeviceName(first.eps_outfilename).c_str());
    if (pk_fp == nullptr) {
      status = 3;
      FrameLog(ProgramFrame(), "%s\n", LabelViewportsEPSMsg[3]);
    } else {
      w.fp = pk_fp;
    }
  }
  grey();
  put_image(pk_array_8, 0, vcols - 1, 0, vrows - 1);
  if (w.fp != nullptr) WriteEpsPage(w, first, preset, vcols, vrows, taken);
  const std::vector<double> ceilings = TitleCeilings(count, records, ink, vcols, vrows);
  ReserveViewports(count, records, ink, vcols, vrows);
  std::vector<TextNote> notes;
  for (int v = 0; v < count; ++v)
    DecorateViewport(*records[v], first, ink, vcols, vrows, true, ceilings[size_t(v)], v + 1, &notes);
  ReportPageNotes(notes);
  if (w.fp != nullptr) {
    w.Print("\r\ngrestore\r\n");
    w.Print("showpage\r\n");
    w.Print("grestore\r\n");
    w.Print("%sTrailer\r\n", "%%");
    if (std::fflush(w.fp) != 0 || std::ferror(w.fp)) w.failed = true;
    pk_postscript = 0;  // the page's own trailer is written: none from the device
    const bool written = pk_close_stream() == 1;
    if (w.failed || !written) {
      close_graphics();
      FrameLog(ProgramFrame(), "LabelViewportsEPS() ERROR writing image to EPS file.\n");
      return 2;
    }
  }
  if (!BatchMode()) RunPageKeyLoop(first.video_mode, vrows, nullptr);
  close_graphics();
  return status;
}

int LabelViewportsPCX(int vcols, int vrows, int array_flag, int count, InfoStruct** records) {
  if (!ValidArguments(vcols, vrows, count, records)) return 1;
  const int ink = array_flag == 1 ? 0 : 255;
  if (DebugMode()) {
    std::printf("LabelViewportsPCX() Debug: no graphics.\n");
    return 0;
  }
  const InfoStruct& first = *records[0];
  close_graphics();
  // The page scale is the screen's; the array keeps its own size.
  pk_max_color = 255;
  init_graphics(0, "ARRAY");
  grey();
  const std::vector<double> ceilings = TitleCeilings(count, records, ink, vcols, vrows);
  ReserveViewports(count, records, ink, vcols, vrows);
  std::vector<TextNote> notes;
  for (int v = 0; v < count; ++v) {
    DecorateViewport(*records[v], first, ink, vcols, vrows, false, ceilings[size_t(v)], v + 1, &notes);
    pen(ink);
    linetype(0);
  }
  ReportPageNotes(notes);
  init_graphics(first.video_mode, "CRT");
  grey();
  put_image(pk_array_8, 0, vcols - 1, 0, vrows - 1);
  PcxPalette palette = GreyRampPalette();
  if (!BatchMode()) RunPageKeyLoop(first.video_mode, vrows, &palette);
  close_graphics();
  std::printf("\n\n\n\n\n\n\n\n\n\n                          SAVING PCX FILE ...");
  std::fflush(stdout);
  std::string log_line;
  const int status = SavePagePcx(first.pcx_outfilename, vcols, vrows, pk_array_8, palette, &log_line);
  if (status == 2) return 2;
  if (status != 0) {
    FrameLog(ProgramFrame(), "%s", log_line.c_str());
    std::printf("ERRORS encountered saving PCX file!\n");
    FrameLog(ProgramFrame(), "ERRORS encountered saving PCX file!\n");
    return status;
  }
  std::printf("\n\n\nPCX file %s saved to disk.\n", first.pcx_outfilename.c_str());
  FrameLog(ProgramFrame(), "PCX file %s saved to disk.\n", first.pcx_outfilename.c_str());
  return 0;
}

// ---------------------------------------------------------------- the run
namespace {

// The closing lines of a first viewport that failed: the log closed and
// the note naming it.
void CloseRunLog() {
  CmdFrame& f = ProgramFrame();
  const bool had_log = f.log.IsOpen();
  f.log.Close();
  ConsoleColour(kColourGreen);
  std::printf("\nRADSCOPE finished.\n");
  if (had_log) std::printf("%s\n", FrameLogNote(f).c_str());
  ConsoleResetColour();
  std::fflush(stdout);
}

// A first viewport that failed after the graphics opened: graphics closed,
// the text, the log's ERROR line, the closing lines and the error tones.
int FailFirstViewport(PageRunState& page, const char* text, int status) {
  CmdFrame& f = ProgramFrame();
  if (page.open) TerminateGraphicsARRAY(page.vrows);
  page.open = false;
  std::printf("\n%s\n", text);
  if (f.program != nullptr && f.program->error_log_line != nullptr) FrameLog(f, "%s", f.program->error_log_line);
  CloseRunLog();
  if (f.program != nullptr) FrameErrorTones(f);
  return status;
}

// A failed drawing step: the record's lists go and the text is logged; a
// later viewport ends the loop, the first one the run.
int DrawStepFailed(PageRunState& page, InfoStruct* rec, bool first, const char* text, int status) {
  DeallocInfoStruct(rec);
  FrameLog(ProgramFrame(), "%s\n", text);
  return first ? FailFirstViewport(page, text, status) : -1;
}

}  // namespace

int DrawViewportOnPage(PageRunState& page, InfoStruct* rec, const InfoStruct& lead, bool first) {
  if (first) {
    page.array_flag = lead.save_eps == 1 || lead.save_pcx == 1 ? 1 : 0;
    if (InitGraphicsARRAY(page.array_flag, lead.video_mode, lead.portrait, &page.vcols, &page.vrows) != 0) {
      static const char* const kNoArray = "InitGraphicsARRAY() ERROR: unable to allocate the page array.";
      DeallocInfoStruct(rec);
      FrameReport(ProgramFrame(), "%s\n", kNoArray);
      CloseRunLog();
      return 4;
    }
    page.open = true;
  }
  const bool debug = DebugMode();
  if (rec->coord_mode == kCoordDepth) {
    const int status = SetDataViewport(page.vcols, page.vrows, rec->vert_exag, rec->left, rec->right, rec->bottom,
                                       rec->top, &rec->vx1, &rec->vx2, &rec->vy1, &rec->vy2);
    if (status > 0) return DrawStepFailed(page, rec, first, MsgText(SetDataViewportMsg, status), 5);
  } else if (!debug) {
    pk_select_font(rec->pk_select_font.c_str());
    viewport(rec->vx1, rec->vx2, rec->vy1, rec->vy2);
    window(rec->left, rec->right, rec->bottom, rec->top);
    clip();
  }
  if (!debug) std::printf("\n\n\n\n\n\n\n\n        PROCESSING AND COPYING DATA TO IMAGE, PLEASE BE PATIENT ...");
  g_progress_line_open = !debug;
  std::fflush(stdout);
  if (!rec->display_wiggle) {
    int status = DisplayImage8(page.vcols, page.vrows, rec);
    if (status > 0) return DrawStepFailed(page, rec, first, MsgText(DisplayImage8Msg, status), 6);
    if (!debug) std::printf("\r%77s\r", "");
    else std::printf("Back from DisplayImage8() and about to free storage");
    if (rec->num_wiggles > 0) {
      status = PlotSelectWiggles8(page.vrows, rec);
      if (status > 0) return DrawStepFailed(page, rec, first, MsgText(PlotSelectWiggles8Msg, status), 6);
    }
  } else {
    const int status = DisplayWiggle8(page.vrows, rec);
    if (status > 0) return DrawStepFailed(page, rec, first, MsgText(DisplayWiggle8Msg, status), 6);
  }
  if (rec->plot_hyperbola) {
    const int status = PlotHyperbola8(rec);
    if (status > 0) {
      FrameLog(ProgramFrame(), "%s\n", MsgText(PlotHyperbola8Msg, status));
      std::printf("\n%s\n", MsgText(PlotHyperbola8Msg, status));
      g_progress_line_open = false;
    }
    if (debug) std::printf("Back from PlotHyperbola()");
  }
  std::fflush(stdout);
  return 0;
}

namespace {

// A page file whose name the system refuses for its length: said on the
// screen and in the log, after the message of the failure.
void ReportLongPageName(const std::string& name) {
  const std::string text = NameTooLongText(name);
  if (!text.empty()) FrameReport(ProgramFrame(), "%s\n", text.c_str());
}

}  // namespace

int FinishPage(PageRunState& page, int count, InfoStruct** records) {
  int exit_status = 0;
  if (count > 0 && page.open) {
    const InfoStruct& first = *records[0];
    if (first.save_eps || !first.save_pcx) {
      const int status = LabelViewportsEPS(page.vcols, page.vrows, page.array_flag, count, records);
      if (status > 0) {
        std::printf("%s\n", MsgText(LabelViewportsEPSMsg, status));
        FrameLog(ProgramFrame(), "%s\n", MsgText(LabelViewportsEPSMsg, status));
        if (first.save_eps) ReportLongPageName(first.eps_outfilename);
        if (first.save_eps) exit_status = kRadscopeExitPageNotWritten;
      }
    }
    if (first.save_pcx) {
      const int status = LabelViewportsPCX(page.vcols, page.vrows, page.array_flag, count, records);
      if (status > 0) {
        std::printf("%s\n", MsgText(LabelViewportsPCXMsg, status));
        FrameLog(ProgramFrame(), "%s\n", MsgText(LabelViewportsPCXMsg, status));
        ReportLongPageName(first.pcx_outfilename);
        exit_status = kRadscopeExitPageNotWritten;
      }
    }
  }
  if (page.open) TerminateGraphicsARRAY(page.vrows);
  page.open = false;
  std::fflush(stdout);
  return exit_status;
}
