// SCANLOOK's key loop and its dialogues: gain, hyperbola, the EPS picture
// box and the scan dump (see scanlook_view.h).
#include <algorithm>
#include <array>
#include <string>
#include <vector>
#include <cctype>
#include <cmath>
#include <optional>
#include <span>

#include "plotkit.h"
#include "scanlook_dump.h"
#include "scanlook_help.h"
#include "scanlook_ops.h"
#include "scanlook_screen.h"
#include "scanlook_view.h"

namespace {

// Scan codes of the extended keys the viewer knows.
constexpr int kScanF1 = 59, kScanF2 = 60;
constexpr int kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75, kScanRight = 77;
constexpr int kScanEnd = 79, kScanDown = 80, kScanPgDn = 81;
constexpr int kScanCtrlLeft = 115, kScanCtrlRight = 116, kScanCtrlUp = 141, kScanCtrlDown = 145;
constexpr int kKeyTab = 9;

// One key: an ordinary character (lower-cased), or an extended key's scan code.
struct ViewKey {
  bool end = false;       // the input ended
  bool extended = false;  // `code` is a scan code
  int code = 0;
  uint8_t shift = 0;
};

ViewKey NextViewKey() {
  ViewKey k;
  int c = ReadKey();
  if (c == KEY_END_OF_INPUT) {
    k.end = true;
    return k;
  }
  if (c == 0 || c == 224) {
    c = ReadKey();
    if (c == KEY_END_OF_INPUT) {
      k.end = true;
      return k;
    }
    k.extended = true;
  } else if (c < 256) {
    c = std::tolower(c);
  }
  k.code = c;
  k.shift = KeyShiftState();
  return k;
}

bool Ext(const ViewKey& k, int scan) { return k.extended && k.code == scan; }
bool Char(const ViewKey& k, int ch) { return !k.extended && k.code == ch; }

// The step the Home/Up/PgUp (positive) and End/Down/PgDn (negative) keys
// give, 0 for other keys.
double ParameterStep(const ViewKey& k) {
  if (!k.extended) return 0;
  switch (k.code) {
    case kScanHome: return 1.0;
    case kScanUp: return 0.1;
    case kScanPgUp: return 0.01;
    case kScanEnd: return -1.0;
    case kScanDown: return -0.1;
    case kScanPgDn: return -0.01;
    default: return 0;
  }
}

// A dialogue panel in the band below the data area: cleared and framed,
// the window in pixels.  The status lines under it give way to it first,
// so that no piece of them shows beside the panel, and so does the cursor
// read-out where the panel would reach it (the caller draws it again
// above the panel with DrawReadOutOverPanel).
void OpenPanel(const ScanlookInfo& info, int y1) {
  ClearStatusLines();
  ClearReadOutForPanel(info);
  const int x0 = int(0.03 * pk_max_x), x1 = int(0.97 * pk_max_x);
  viewport(PixelUnits(x0), PixelUnits(x1), PixelUnits(2), PixelUnits(y1));
  clear_viewport();
  window(0, 1, 0, 1);
  pen(pk_max_color);
  frame();
  FullPixelWindow();
  pk_select_font("pk");
  csize(0.6);
}

// The pixels inside a dialogue panel's frame lines (x0, x1, y0, y1, y up)
// reaching up to row y1 + 1.
std::array<int, 4> PanelInside(int y1) { return {int(0.03 * pk_max_x) + 1, int(0.97 * pk_max_x) - 1, 3, y1 - 1}; }

// A line of a box's text, through the placement rule within its band of
// the box (`room`: the box's inside, x0, x1, y0, y1, in pixels; the band
// `band` pixels high round y).
void PanelText(double x, double y, const std::string& text, int colour, const std::array<int, 4>& room, double band) {
  pen(colour);
  lorg(2);
  const double r[4] = {double(room[0]), double(room[1]), std::max(y - band / 2, double(room[2])),
                       std::min(y + band / 2, double(room[3]))};
  PlaceScanlookText(x, y, text.c_str(), r);
}

bool HelpModes() { return ScreenCopyModeActive(pk_mode); }

// One text of a dialogue panel: where it stands (lorg `origin`) and its pen.
struct PanelItem {
  double x, y;
  int origin;
  std::string text;
  int colour;
  bool operator==(const PanelItem&) const = default;
};

// A panel on the screen: its texts as asked, where each was drawn (the
// placement rule may move or shrink one, or leave it out) and the panel's
// top row and text size.
struct PanelOnScreen {
  bool open = false;
  int top = 0;
  double size = 0;
  std::vector<PanelItem> items;
  std::vector<PkPlacedText> placed;
};

// True when every text of a panel reaching up to row h lies inside its
// frame and clear of the others, at the size in force.
bool PanelItemsFit(const std::vector<PanelItem>& items, int h) {
  std::vector<std::array<double, 4>> boxes;
  for (const PanelItem& it : items) {
    lorg(it.origin);
    std::array<double, 4> b{};
    if (label_extent(it.x, it.y, it.text.c_str(), b.data()) == 0) continue;
    if (b[0] < int(0.03 * pk_max_x) + 1 || b[1] > int(0.97 * pk_max_x) - 2 || b[2] < 3 || b[3] > h - 1) return false;
    for (const auto& o : boxes)
      if (b[0] < o[1] - 0.5 && o[0] < b[1] - 0.5 && b[2] < o[3] - 0.5 && o[2] < b[3] - 0.5) return false;
    boxes.push_back(b);
  }
  return true;
}

// The first of the layouts whose texts fit the panel, else the last.
const std::vector<PanelItem>& FittingPanelItems(const std::vector<PanelItem>& usual,
                                                const std::vector<PanelItem>& compact, int h) {
  return PanelItemsFit(usual, h) ? usual : compact;
}

// Draws one text of the panel through the placement rule, inside the
// panel's frame lines, and keeps where it went.
void DrawPanelItem(const PanelOnScreen& panel, const PanelItem& it, PkPlacedText& placed) {
  FullPixelWindow();
  pk_select_font("pk");
  csize(panel.size);
  pen(it.colour);
  lorg(it.origin);
  const std::array<int, 4> in = PanelInside(panel.top);
  const double room[4] = {double(in[0]), in[1] + 0.5, in[2] - 0.5, in[3] + 0.5};
  PlaceScanlookText(it.x, it.y, it.text.c_str(), room, &placed);
}

// The pixels (x0, x1, y0, y1) a drawn text of the panel may have lit,
// a pixel more each way within the frame lines; false for a text left out.
bool PanelItemPixels(const PanelOnScreen& panel, size_t i, std::array<int, 4>& px) {
  const PkPlacedText& at = panel.placed[i];
  if (at.status == PK_LEFT_OUT) return false;
  FullPixelWindow();
  pk_select_font("pk");
  csize(at.size);
  lorg(panel.items[i].origin);
  double b[4];
  if (label_extent(at.x, at.y, panel.items[i].text.c_str(), b) == 0) return false;
  const std::array<int, 4> in = PanelInside(panel.top);
  px = {std::max(int(std::floor(b[0])) - 1, in[0]), std::min(int(std::floor(b[1])) + 1, in[1]),
        std::max(int(std::floor(b[2])) - 1, in[2]), std::min(int(std::floor(b[3])) + 1, in[3])};
  return px[0] <= px[1] && px[2] <= px[3];
}

void ErasePixels(const std::array<int, 4>& px) {
  viewport(PixelUnits(px[0]), PixelUnits(px[1] + 1), PixelUnits(px[2]), PixelUnits(px[3]));
  clear_viewport();
  FullPixelWindow();
}

// Erases the texts of the panel on the screen, each over its own pixels
// (so that a clearing of the whole panel afterwards finds none of them).
void ErasePanelTexts(PanelOnScreen& panel) {
  if (!panel.open) return;
  std::array<int, 4> px{};
  for (size_t i = 0; i < panel.items.size(); ++i)
    if (PanelItemPixels(panel, i, px)) ErasePixels(px);
  panel.open = false;
}

// Brings the panel on the screen to `items` at text size `size` with its
// top at row `top`: a panel not open yet (or of another size or layout) is
// opened and drawn whole, the cursor read-out drawn over it; an open one
// has only its changed texts erased and drawn again, with any text whose
// pixels the erasing reached.
void ShowPanel(const ScanlookInfo& info, PanelOnScreen& panel, int top, double size,
               const std::vector<PanelItem>& items) {
  const bool whole = !panel.open || panel.top != top || panel.size != size || panel.items.size() != items.size();
  if (whole) {
    ErasePanelTexts(panel);
    OpenPanel(info, top);
    panel.open = true;
    panel.top = top;
    panel.size = size;
    panel.items = items;
    panel.placed.assign(items.size(), PkPlacedText{});
    for (size_t i = 0; i < items.size(); ++i) DrawPanelItem(panel, items[i], panel.placed[i]);
    DrawReadOutOverPanel(info);
    return;
  }
  std::vector<bool> again(items.size());
  for (size_t i = 0; i < items.size(); ++i) again[i] = !(items[i] == panel.items[i]);
  // What the erasing reaches: the changed texts, and the texts whose
  // pixels meet what is erased, until no more are reached.
  std::vector<std::array<int, 4>> px(items.size());
  std::vector<bool> lit(items.size());
  for (size_t i = 0; i < items.size(); ++i) lit[i] = PanelItemPixels(panel, i, px[i]);
  auto meet = [](const std::array<int, 4>& a, const std::array<int, 4>& b) {
    return a[0] <= b[1] && b[0] <= a[1] && a[2] <= b[3] && b[2] <= a[3];
  };
  for (bool more = true; more;) {
    more = false;
    for (size_t i = 0; i < items.size(); ++i)
      for (size_t j = 0; j < items.size(); ++j)
        if (again[i] && !again[j] && lit[i] && lit[j] && meet(px[i], px[j])) again[j] = more = true;
  }
  for (size_t i = 0; i < items.size(); ++i)
    if (again[i] && lit[i]) ErasePixels(px[i]);
  for (size_t i = 0; i < items.size(); ++i)
    if (again[i]) {
      panel.items[i] = items[i];
      DrawPanelItem(panel, items[i], panel.placed[i]);
    }
}

// True when an "=" centred (lorg 2) on row y, at the size in force under
// the full-screen pixel window, draws its two bars on neighbouring pixel
// rows, where it reads as "-" (a point lands on the pixel row below it).
bool EqualsBarsMeet(double y) {
  lorg(2);
  double b[4];
  return label_extent(0, y, "=", b) != 0 && std::floor(b[3]) - std::floor(b[2]) < 2;
}

// The centres (lorg 2) of four even rows of text between a panel's frame
// lines (rows 2 and h), at the size in force, top row first.  At a small
// size (320 x 240) two strokes that lie close, as the bars of an "=", land
// on neighbouring pixel rows or with a blank row between them according to
// where within its pixel a row falls: a row whose "=" would read as "-"
// moves to a whole number of pixels from the nearest row that reads it
// right, and so draws its strokes as that row does.
std::array<double, 4> PanelRows(int h) {
  lorg(2);
  double b[4];
  label_extent(0, 0, "Hp", b);
  const double bottom = 3.5 - b[2], row = (h - 1.5 - b[3] - bottom) / 3;
  const std::array<double, 4> even = {bottom + 3 * row, bottom + 2 * row, bottom + row, bottom};
  std::array<double, 4> rows = even;
  for (int i = 0; i < 4; ++i) {
    if (!EqualsBarsMeet(even[size_t(i)])) continue;
    for (int d = 1; d < 4; ++d) {
      const int j = i - d >= 0 && !EqualsBarsMeet(even[size_t(i - d)]) ? i - d
                    : i + d < 4 && !EqualsBarsMeet(even[size_t(i + d)]) ? i + d
                                                                          : -1;
      if (j < 0) continue;
      rows[size_t(i)] = even[size_t(j)] + std::round(even[size_t(i)] - even[size_t(j)]);
      break;
    }
  }
  return rows;
}

// Puts the cursor read-out on a compact panel's last row where it has no
// room above the panel: at the right, clear of the row's text at the left
// (`left`), that text and then the read-out losing the word "Cursor" where
// they would meet.
void AddReadOutToRow(const ScanlookInfo& info, std::vector<PanelItem>& items, PanelItem left, const std::string& left_short,
                     double y, double size) {
  const bool above = ReadOutOverPanelShown(info);
  FullPixelWindow();
  csize(size);
  if (above) {
    items.push_back(left);
    return;
  }
  const double rx = int(0.97 * pk_max_x) - 5;
  PanelItem readout{rx, y, 8, ReadOutText(info, true), pk_max_color};
  auto apart = [&](const PanelItem& a, const PanelItem& b) {
    double ba[4], bb[4];
    lorg(a.origin);
    const bool any_a = label_extent(a.x, a.y, a.text.c_str(), ba) != 0;
    lorg(b.origin);
    const bool any_b = label_extent(b.x, b.y, b.text.c_str(), bb) != 0;
    return !any_a || !any_b || ba[1] + 6 <= bb[0];
  };
  if (!apart(left, readout)) left.text = left_short;
  if (!apart(left, readout)) readout.text = ReadOutText(info, false);
  items.push_back(left);
  items.push_back(readout);
}

// The width of a text at the size in force (0 for blanks).
double TextWidth(const std::string& text) {
  double b[4];
  return label_extent(0, 0, text.c_str(), b) != 0 ? b[1] - b[0] : 0;
}

int64_t LastScan(const ScanlookInfo& info) { return info.first_scan + info.num_scans - 1; }

// ---------------------------------------------------------------- gain
// The texts on the left and the key legend on the right; where they do
// not fit at a legible size (320x240), four lines: the keys without their
// repeated words, M and E with the legend's increases beside them, the
// formula, and the decreases.
void ShowGainPanel(const ScanlookInfo& info, int active, PanelOnScreen& panel) {
  const int h = DialoguePanelTop();
  FullPixelWindow();
  pk_select_font("pk");
  csize(0.6);
  const double size = pk_legible_size(0.55);
  csize(size);
  const double x = 0.05 * pk_max_x, line = h / 6.0;
  const int bright = pk_max_color, dim = std::max(pk_max_color - 4, 1);
  const std::string m = FormatText("M=%5.1lf", info.view.gain_m), e = FormatText("E=%4.1lf", info.view.gain_e);
  const int m_pen = active == 0 ? bright : dim, e_pen = active == 1 ? bright : dim;
  const char* formula = "Amp(time)=InitAmp*M*[time(ns)^^E]";
  const double lx = 0.66 * pk_max_x;
  const std::vector<PanelItem> usual = {
      {x, h - line * 0.8, 2, "Enter=Accept   TAB=Switch Param.   ESC=Cancel", bright},
      {x, h - line * 2, 2, m, m_pen},
      {x + 0.12 * pk_max_x, h - line * 2, 2, e, e_pen},
      {x, h - line * 3.2, 2, formula, bright},
      {lx, h - line * 0.8, 2, "HOME   UP-AR   PG-UP", bright},
      {lx, h - line * 1.8, 2, "+1.0   +0.1    +0.01", bright},
      {lx, h - line * 2.8, 2, " END   DN-AR   PG-DN", bright},
      {lx, h - line * 3.8, 2, "-1.0   -0.1    -0.01", bright}};
  const std::array<double, 4> y = PanelRows(h);
  const double rx = int(0.97 * pk_max_x) - 5;
  std::vector<PanelItem> compact = {
      {x, y[0], 2, "Enter=Accept  TAB=Switch  ESC=Cancel", bright},
      {x, y[1], 2, m, m_pen},
      {x + TextWidth(m) + TextWidth("MM"), y[1], 2, e, e_pen},
      {rx, y[1], 8, "HOME,UP,PG-UP:+1,.1,.01", bright},
      {x, y[2], 2, formula, bright}};
  std::vector<PanelItem> compact_with_readout = compact;
  AddReadOutToRow(info, compact_with_readout, {x, y[3], 2, "END,DN,PG-DN:-1,.1,.01", bright}, "END,DN,PG-DN:-1,.1,.01",
                  y[3], size);
  ShowPanel(info, panel, h, size, FittingPanelItems(usual, compact_with_readout, h));
}

// ---------------------------------------------------------------- hyperbola
struct HyperParam {
  double* value;
  double low;
  const char* name;
  const char* short_name;  // without the words the other names repeat
};

void DrawHyperbola(ScanlookInfo& info, const ScanImage& image) {
  const int rows = std::min(info.scale.displayed_rows, image.num_rows - info.zero_rows);
  const double dt = info.scale.time_per_row;
  if (rows <= 1 || !(dt > 0)) return;
  const DataPixelMap m = DataPixels(info);
  // The data area as the window, in pixels; drawing clipped to it.
  SetScanDataViewport(info);
  window(pk_vp_pixels[0], pk_vp_pixels[1], pk_vp_pixels[2], pk_vp_pixels[3]);
  clip();
  pen(std::max(pk_max_color - 2, 1));
  const int tz = info.scale.time_zero_row;
  const double cursor_time = (info.view.cursor_row - tz) * dt;
  const double time_end = (rows - 1 - tz) * dt;
  const int max_offset = int(std::max(info.view.cursor_scan - info.view.view_first,
                                      info.view.view_last - info.view.cursor_scan));
  const HyperbolaShape shape{info.view.permittivity, info.view.target_radius, info.view.src_rec_offset};
  const std::vector<double> t =
      HyperbolaCurve(shape, cursor_time, HyperbolaScanDistance(info, image), time_end, max_offset);
  const double xc = m.x0 + ScanColumn(info, info.view.cursor_scan) - m.c0;
  auto y_of = [&](double time) { return m.Y(info.zero_rows + tz) - time / dt; };
  for (int side : {1, -1}) {
    for (size_t i = 0; i < t.size(); ++i) plot(xc + side * double(i), y_of(t[i]), i == 0 ? -2 : -1);
  }
  unclip();
}

// The keys, the four parameters in two columns and the cursor's depth;
// where they do not fit at a legible size (320x240), on four even rows,
// the keys and the names shortened.
void ShowHyperbolaPanel(const ScanlookInfo& info, std::span<const HyperParam> params, int active,
                        PanelOnScreen& panel) {
  const int h = DialoguePanelTop();
  FullPixelWindow();
  pk_select_font("pk");
  csize(0.6);
  const double size = pk_legible_size(0.5);
  csize(size);
  const double x = 0.05 * pk_max_x, line = h / 5.0;
  const std::array<double, 4> y = PanelRows(h);
  const int bright = pk_max_color, dim = std::max(pk_max_color - 4, 1);
  const double cursor_time = (info.view.cursor_row - info.scale.time_zero_row) * info.scale.time_per_row;
  const std::string depth = FormatText("Cursor Depth: %5.2lfm", HyperbolaDepth(info.view.permittivity, cursor_time));
  std::vector<PanelItem> usual = {
      {x, h - line * 0.8, 2, "F1=Help     CTRL-Arrow to move curve     TAB to set active param.     ESC to Quit",
       bright},
      {x, h - line * 4.2, 2, depth, bright}};
  std::vector<PanelItem> compact = {{x, y[0], 2, "CTRL-Arrow=Curve  TAB=Param  ESC=Quit", bright}};
  AddReadOutToRow(info, compact, {x, y[3], 2, depth, bright},
                  FormatText("Depth: %5.2lfm", HyperbolaDepth(info.view.permittivity, cursor_time)), y[3], size);
  for (size_t i = 0; i < params.size(); ++i) {
    const double px = x + double(i % 2) * 0.4 * pk_max_x;
    const int colour = int(i) == active ? bright : dim;
    usual.push_back({px, h - line * double(2 + i / 2), 2, FormatText("%s%5.2lf", params[i].name, *params[i].value),
                     colour});
    compact.push_back({px, y[1 + i / 2], 2,
                       FormatText("%s%5.2lf", params[i].short_name, *params[i].value), colour});
  }
  ShowPanel(info, panel, h, size, FittingPanelItems(usual, compact, h));
}

}  // namespace

int GainDialogue(ScanlookInfo& info, ScanImage& image) {
  int active = 0;
  int result = KEY_ESC;
  PanelOnScreen panel;
  for (;;) {
    ShowGainPanel(info, active, panel);
    const ViewKey k = NextViewKey();
    if (k.end || Char(k, KEY_ESC)) {
      info.view.gain_m = 1.0;
      info.view.gain_e = 0.0;
      result = k.end ? KEY_END_OF_INPUT : KEY_ESC;
      break;
    }
    if (Char(k, KEY_ENTER)) {
      ApplyGain(info, image);
      result = KEY_ENTER;
      break;
    }
    if (Char(k, kKeyTab) || Ext(k, kScanRight) || Ext(k, kScanLeft)) {
      active ^= 1;
    } else if (Ext(k, kScanF1)) {
      if (HelpModes() && ShowHelpPage(ScanlookHelpPage::Gain, info.screen_copy.data()) == KEY_END_OF_INPUT) {
        info.view.gain_m = 1.0;
        info.view.gain_e = 0.0;
        result = KEY_END_OF_INPUT;
        break;
      }
    } else if (const double step = ParameterStep(k); step != 0) {
      if (active == 0) {
        info.view.gain_m += step;
        if (info.view.gain_m <= 0) info.view.gain_m = 1.0;
      } else {
        info.view.gain_e = std::max(info.view.gain_e + step, 0.0);
      }
    }
  }
  DrawScanlookScreen(info, image);
  return result;
}

namespace {

// What the velocity panel's screen shows: the curve's parameters, the
// active one and the cursor.
struct HyperbolaScreen {
  std::array<double, 4> values{};
  int active = 0;
  int64_t cursor_scan = 0;
  int cursor_row = 0;
  bool operator==(const HyperbolaScreen&) const = default;
};

HyperbolaScreen HyperbolaScreenNow(const ScanlookInfo& info, std::span<const HyperParam> params, int active) {
  HyperbolaScreen s;
  for (size_t i = 0; i < params.size() && i < s.values.size(); ++i) s.values[i] = *params[i].value;
  s.active = active;
  s.cursor_scan = info.view.cursor_scan;
  s.cursor_row = info.view.cursor_row;
  return s;
}

// Brings the screen from what `shown` shows (nothing yet when null) to
// `now`, redrawing only the parts that change: the data area with the
// cursors and the curve where the curve moves, the cursor's panel, scale
// and read-out where the cursor moves, and the panel where any of its
// texts change.  A key that changes nothing draws nothing.
void ShowHyperbolaScreen(ScanlookInfo& info, const ScanImage& image, std::span<const HyperParam> params,
                         const HyperbolaScreen* shown, const HyperbolaScreen& now, PanelOnScreen& panel) {
  if (shown != nullptr && *shown == now) return;
  const bool cursor_moved =
      shown == nullptr || shown->cursor_scan != now.cursor_scan || shown->cursor_row != now.cursor_row;
  if (cursor_moved) {
    // The status lines come back with the data area: the panel is drawn
    // whole after it.
    ErasePanelTexts(panel);
    RedrawDataArea(info, image);
    DrawHyperbola(info, image);
  } else if (shown->values != now.values) {
    // The same cursor: only the picture under the curve and the cursors
    // over it are drawn again before the curve.
    DrawScanData(info, image);
    DrawCursors(info, image);
    DrawHyperbola(info, image);
  }
  ShowHyperbolaPanel(info, params, now.active, panel);
}

}  // namespace

int HyperbolaDialogue(ScanlookInfo& info, ScanImage& image) {
  const HyperParam params[4] = {{&info.view.permittivity, 1.0, "Rel.Perm.=", "Rel.Perm.="},
                                {&info.view.target_radius, 0.0, "Target Radius(m)=", "Radius(m)="},
                                {&info.view.src_rec_offset, 0.0, "Sou-Rec Offset(m)=", "Offset(m)="},
                                {&info.view.spacing, 0.01, "Spacing(m)=", "Spacing(m)="}};
  int active = 0;
  int result = KEY_ESC;
  std::optional<HyperbolaScreen> shown;
  PanelOnScreen panel;
  for (;;) {
    const HyperbolaScreen now = HyperbolaScreenNow(info, params, active);
    ShowHyperbolaScreen(info, image, params, shown ? &*shown : nullptr, now, panel);
    shown = now;
    const ViewKey k = NextViewKey();
    if (k.end || Char(k, KEY_ESC)) {
      result = k.end ? KEY_END_OF_INPUT : KEY_ESC;
      break;
    }
    if (Char(k, kKeyTab) || Ext(k, kScanRight)) {
      active = (active + 1) % 4;
    } else if (Ext(k, kScanLeft)) {
      active = (active + 3) % 4;
    } else if (Ext(k, kScanCtrlLeft)) {
      if (info.view.cursor_scan > info.view.view_first) --info.view.cursor_scan;
    } else if (Ext(k, kScanCtrlRight)) {
      if (info.view.cursor_scan < info.view.view_last) ++info.view.cursor_scan;
    } else if (Ext(k, kScanCtrlUp)) {
      info.view.cursor_row = std::max(info.view.cursor_row - 1, 2);
    } else if (Ext(k, kScanCtrlDown)) {
      info.view.cursor_row = std::min(info.view.cursor_row + 1, std::max(info.scale.displayed_rows - 2, 2));
    } else if (Char(k, 'p')) {
      if (HelpModes()) WriteEpsDump(info, image);
      shown.reset();  // drawn afresh after the box
    } else if (Ext(k, kScanF1)) {
      if (HelpModes() && ShowHelpPage(ScanlookHelpPage::Velocity, info.screen_copy.data()) == KEY_END_OF_INPUT) {
        result = KEY_END_OF_INPUT;
        break;
      }
      shown.reset();  // drawn afresh after the help page
    } else if (const double step = ParameterStep(k); step != 0) {
      double& v = *params[active].value;
      v = std::max(v + step, params[active].low);
    }
  }
  DrawScanlookScreen(info, image);
  return result;
}

namespace {

// Notes a file asked for in the window that was not written: `refusal`
// when it was refused before it was opened, else the reason `err` gives.
void NoteUnwritten(ScanlookInfo& info, const std::string& name, const std::string& refusal, int err) {
  info.unwritten.push_back(!refusal.empty() ? refusal
                                            : FormatText("%s cannot be written: %s.", name.c_str(),
                                                         WhyNotWritable(name, err).c_str()));
}

}  // namespace

void WriteEpsDump(ScanlookInfo& info, const ScanImage& image) {
  (void)image;
  if (!HelpModes() || info.screen_copy.size() < size_t(kEpsHeight)) return;
  save_screen(info.screen_copy.data());
  const std::string name = EpsDumpName(info.data_name);
  const bool is_data = SameFileIgnoringCase(name, info.file_name);
  // The box in the middle of the screen.
  const int x0 = int(0.2 * pk_max_x), x1 = int(0.8 * pk_max_x);
  const int y0 = int(0.4 * pk_max_y), y1 = int(0.6 * pk_max_y);
  auto box = [&]() {
    viewport(PixelUnits(x0), PixelUnits(x1), PixelUnits(y0), PixelUnits(y1));
    clear_viewport();
    window(0, 1, 0, 1);
    pen(pk_max_color);
    frame();
    FullPixelWindow();
    pk_select_font("pk");
    csize(0.6);
  };
  const double tx = x0 + 0.03 * pk_max_x, line = (y1 - y0) / 5.0;
  const std::array<int, 4> inside = {x0 + 1, x1 - 1, y0 + 1, y1 - 1};
  auto failure = [&](const std::string& text) {
    box();
    PanelText(tx, y1 - 2 * line, text, pk_max_color, inside, line);
    PanelText(tx, y1 - 4 * line, "Press any key to continue", pk_max_color, inside, line);
    NextViewKey();
  };
  const std::string cannot_open = FormatText("Cannot open file %s", name.c_str());
  box();
  PanelText(tx, y1 - line, "EPS format image will be written to file:", pk_max_color, inside, line);
  PanelText(tx, y1 - 2 * line, is_data ? cannot_open : name, pk_max_color, inside, line);
  PanelText(tx, y1 - 4 * line, "Press Esc to quit, any other key to continue", pk_max_color, inside, line);
  // Nothing is made before the answer: a run ended while the box waits
  // leaves no temporary behind.
  const ViewKey k = NextViewKey();
  if (!k.end && !Char(k, KEY_ESC) && !is_data) {
    OutputFile out;
    if (const std::string refusal = OutputRefusal(name); !refusal.empty() || !out.Open(name)) {
      NoteUnwritten(info, name, refusal, errno);
      failure(cannot_open);
    } else {
      box();
      PanelText(tx, y1 - 2 * line, FormatText("Writing EPS format image to %s ...", name.c_str()), pk_max_color,
                inside, line);
      if (!(WriteEpsImage(out, info.screen_copy.data()) && out.Commit())) {
        NoteUnwritten(info, name, "", errno);
        out.Discard();
        failure(FormatText("Error writing file %s", name.c_str()));
      }
    }
  }
  restore_screen(info.screen_copy.data());
  info.view.palette_index = 3;
  LoadScanDataPalette();
}

int WriteScanDump(ScanlookInfo& info, const ScanImage& image) {
  if (info.format != ScanFormat::Dzt || info.bits != 16) return 0;
  if (SameFileIgnoringCase(kScanDumpName, info.file_name)) {
    ShowScanlookStatus(info, FormatText("Cannot open file %s", kScanDumpName));
    return 0;
  }
  const std::vector<int> scans =
      ShownDumpScans(image.new_to_old, info.data_left, int(info.view.view_first), int(info.first_scan),
                     int(info.view.view_last - info.view.view_first + 1), image.end_col);
  OutputFile out;
  if (const std::string refusal = OutputRefusal(kScanDumpName); !refusal.empty() || !out.Open(kScanDumpName)) {
    NoteUnwritten(info, kScanDumpName, refusal, errno);
    ShowScanlookStatus(info, FormatText("Cannot open file %s", kScanDumpName));
    return 0;
  }
  const ScanDumpLayout layout{info.file_header_bytes, info.bytes_per_scan, int64_t(info.channel) * info.samples * 2,
                              info.samples};
  int failed = -1;
  const int status = CopyDumpScans(info.file_name.c_str(), layout, scans, out, &failed);
  if (status == 1) {
    out.Discard();
    close_graphics();
    PrintErrorText(FormatText("Problem reading scan %d", failed).c_str());
    return kScanlookExitError;
  }
  if (status != 0 || !out.Commit()) {
    NoteUnwritten(info, kScanDumpName, "", errno);
    ShowScanlookStatus(info, FormatText("Cannot write file %s", kScanDumpName));
  }
  return 0;
}

int RunScanlookKeys(ScanlookInfo& info, ScanImage& image, ScanImageReader reader) {
  ScanView& v = info.view;
  const int64_t shown = std::max<int64_t>(ShownScanCount(info), 1);
  const int64_t last = LastScan(info);
  v.spacing = InitialHyperbolaSpacing(info);
  const int row_max = std::max(info.scale.displayed_rows - 2, 2);
  DrawScanlookScreen(info, image);

  // Moves the view by `delta` scans within the range, the cursor with it.
  auto scroll = [&](int64_t delta) {
    delta = std::clamp(delta, info.first_scan - v.view_first, last - v.view_last);
    v.view_first += delta;
    v.view_last += delta;
    v.cursor_scan = std::clamp(v.cursor_scan + delta, v.view_first, v.view_last);
    return delta != 0;
  };
  auto move_cursor = [&](int64_t scan, int row) {
    EraseCursors(info, image);
    v.cursor_scan = std::clamp(scan, v.view_first, v.view_last);
    v.cursor_row = std::clamp(row, 2, row_max);
    DrawCursorParts(info, image);
  };

  for (;;) {
    const ViewKey k = NextViewKey();
    if (k.end || Char(k, KEY_ESC)) break;
    const int jump = std::max(int(0.1 * info.scale.displayed_rows), 1);
    if (k.extended) {
      switch (k.code) {
        case kScanLeft: move_cursor(v.cursor_scan - 1, v.cursor_row); break;
        case kScanRight: move_cursor(v.cursor_scan + 1, v.cursor_row); break;
        case kScanUp: move_cursor(v.cursor_scan, v.cursor_row - 1); break;
        case kScanDown: move_cursor(v.cursor_scan, v.cursor_row + 1); break;
        case kScanCtrlLeft: scroll(-1); RedrawDataArea(info, image); break;
        case kScanCtrlRight: scroll(+1); RedrawDataArea(info, image); break;
        case kScanPgUp: scroll(-shown / 2); RedrawDataArea(info, image); break;
        case kScanPgDn: scroll(shown / 2); RedrawDataArea(info, image); break;
        case kScanHome: scroll(info.first_scan - v.view_first); RedrawDataArea(info, image); break;
        case kScanEnd: scroll(last - v.view_last); RedrawDataArea(info, image); break;
        case kScanF2: NextPalette(info); break;
        case kScanF1:
          if (HelpModes() && ShowHelpPage(ScanlookHelpPage::Viewer, info.screen_copy.data()) == KEY_END_OF_INPUT)
            goto quit;
          break;
        default: break;
      }
      continue;
    }
    switch (k.code) {
      case '4': move_cursor(v.cursor_scan - 10, v.cursor_row); break;
      case '6': move_cursor(v.cursor_scan + 10, v.cursor_row); break;
      case '8': move_cursor(v.cursor_scan, v.cursor_row - jump); break;
      case '2': move_cursor(v.cursor_scan, v.cursor_row + jump); break;
      case '0':
        info.scale.time_zero_row = v.cursor_row;
        DrawScanlookScreen(info, image);
        break;
      case 's':
      case 't':
        v.show_time = k.code == 't';
        DrawCursorParts(info, image);
        break;
      case 'b':
        ToggleBackground(info, image);
        RedrawDataArea(info, image);
        break;
      case 'a':
        if (AddMark(info, image, ScanColumn(info, v.cursor_scan))) RedrawDataArea(info, image);
        break;
      case 'r':
        if (RemoveMark(info, image, ScanColumn(info, v.cursor_scan))) RedrawDataArea(info, image);
        break;
      case 'l':
        LateralCorrection(info, image);
        RedrawDataArea(info, image);
        break;
      case 'g':
        if (GainDialogue(info, image) == KEY_END_OF_INPUT) goto quit;
        break;
      case 'v':
        if (image.mark_state != kMarksNone) {
          LateralCorrection(info, image);
          RedrawDataArea(info, image);
        }
        if (HyperbolaDialogue(info, image) == KEY_END_OF_INPUT) goto quit;
        break;
      case 'd':
        if (const int status = WriteScanDump(info, image); status != 0) return status;
        break;
      case 'p': WriteEpsDump(info, image); break;
      case KEY_ENTER:
        if ((k.shift & 0x03) != 0) {
          if (RereadScanImage(info, image, reader) != kReadOk) return kScanlookExitError;
          DrawScanlookScreen(info, image);
        }
        break;
      default: break;
    }
  }
quit:
  FinishDebugFile(info, image);
  return kScanlookExitOk;
}
