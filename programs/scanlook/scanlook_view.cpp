// SCANLOOK's viewer: drawing the screen and the actions on the image (see
// scanlook_view.h).  The key loop and the dialogues are in scanlook_keys.cpp.
#include "scanlook_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "numconv.h"
#include "plotkit.h"
#include "scanlook_dump.h"
#include "scanlook_ops.h"
#include "scanlook_screen.h"

// ---------------------------------------------------------------- geometry
int ScanColumn(const ScanlookInfo& info, int64_t scan) {
  return int(int64_t(info.data_left) + scan - info.first_scan);
}

int64_t ShownScanCount(const ScanlookInfo& info) {
  return std::max<int64_t>(0, std::min<int64_t>(info.data_width, info.num_scans));
}

namespace {

int64_t LastScan(const ScanlookInfo& info) { return info.first_scan + info.num_scans - 1; }

GreyScale Grey(const ScanlookInfo& info) { return GreyScale{info.mid_value, info.mid_value == 7 ? 15 : 255}; }

// Rows of the image that hold data (display rows 0 .. D - 1).
unsigned char* const* DataRows(const ScanImage& image, const ScanlookInfo& info) {
  return image.rows.data() + info.zero_rows;
}

int DataRowCount(const ScanlookInfo& info, const ScanImage& image) {
  return std::clamp(info.scale.displayed_rows, 0, std::max(image.num_rows - info.zero_rows, 0));
}

// The marks as a list (the image keeps an array and a count).
std::vector<int> MarkList(const ScanImage& image) {
  const size_t n = std::min(size_t(std::max(image.mark_count, 0)), image.marks.size());
  return std::vector<int>(image.marks.begin(), image.marks.begin() + long(n));
}
void StoreMarks(ScanImage& image, const std::vector<int>& list) {
  if (image.marks.size() < list.size()) image.marks.resize(list.size());
  std::copy(list.begin(), list.end(), image.marks.begin());
  image.mark_count = int(list.size());
}

}  // namespace

// ---------------------------------------------------------------- image actions
void ToggleBackground(ScanlookInfo& info, ScanImage& image) {
  info.view.background = !info.view.background;
  const int rows = std::min<int>(DataRowCount(info, image), int(image.avgscan.size()));
  const int c1 = std::min(image.end_col, image.num_cols);
  ShiftRowsByAverage(DataRows(image, info), std::span<const int>(image.avgscan.data(), size_t(rows)),
                     info.data_left, c1, info.view.background ? -1 : +1, Grey(info));
}

bool AddMark(ScanlookInfo& info, ScanImage& image, int column) {
  if (column < info.data_left || column >= std::min(image.end_col, image.num_cols)) return false;
  std::vector<int> marks = MarkList(image);
  if (!InsertMark(marks, column)) return false;
  StoreMarks(image, marks);
  const int end = MarkBarEnd(info.scale.rows_per_sample, info.scale.samples_per_row, DataRowCount(info, image));
  for (int r = 2; r < end; ++r) DataRows(image, info)[r][column] = 0;
  image.mark_state = MarkStateAfterAdd(image.mark_state, image.mark_count);
  return true;
}

bool RemoveMark(ScanlookInfo& info, ScanImage& image, int column) {
  std::vector<int> marks = MarkList(image);
  if (!EraseMark(marks, column)) return false;
  StoreMarks(image, marks);
  if (column >= 0 && column < image.num_cols) {
    const int end = MarkBarEnd(info.scale.rows_per_sample, info.scale.samples_per_row, DataRowCount(info, image));
    for (int r = 2; r < end; ++r) DataRows(image, info)[r][column] = (unsigned char)info.mid_value;
  }
  return true;
}

bool LateralCorrection(ScanlookInfo& info, ScanImage& image) {
  if (image.mark_state == kMarksReference) {
    if (image.mark_count >= 2) info.mark_spacing = std::abs(image.marks[1] - image.marks[0]);
    image.mark_state = kMarksNone;
    return false;
  }
  if (image.mark_state != kMarksPresent) return false;
  image.mark_state = kMarksNone;
  std::string debug;
  const int old_end = std::min(image.end_col, image.num_cols);
  // The interval sizes and the column plan.
  if (!MemoryAvailableFor((uint64_t(std::max(image.mark_count, 0)) + 2 * uint64_t(std::max(old_end, 0))) * sizeof(int))) {
    close_graphics();
    std::printf("Malloc problem in mdif.  You need more memory.\n");
    std::fflush(stdout);
    RemoveUncommittedOutputs();
    std::exit(kScanlookExitError);
  }
  const LateralPlan plan = PlanLateralCorrection(MarkList(image), old_end, info.mark_spacing,
                                                 info.format == ScanFormat::Dzt, int(info.num_scans), &debug);
  info.mark_spacing = plan.reference;
  if (plan.almost_all_marked) info.view.spacing = 0.02;
  WriteDebugText(info, debug);
  if (!plan.moved) return false;
  ApplyLateralPlan(plan, image.rows.data(), image.num_rows, old_end, image.new_to_old);
  StoreMarks(image, plan.marks);
  image.end_col = plan.new_end;
  return true;
}

void ApplyGain(ScanlookInfo& info, ScanImage& image) {
  const int rows = DataRowCount(info, image);
  const std::vector<double> g = GainRowFactors(info.view.gain_m, info.view.gain_e, info.scale.time_zero_row,
                                               info.scale.time_per_row, rows);
  ApplyGainRows(DataRows(image, info), g, info.data_left, std::min(image.end_col, image.num_cols), Grey(info));
}

double InitialHyperbolaSpacing(const ScanlookInfo& info) {
  if (info.format == ScanFormat::Dzt || info.format == ScanFormat::User) return 1.0;
  return info.trace_interval >= 0.01 ? info.trace_interval : 1.0;
}

double HyperbolaScanDistance(const ScanlookInfo& info, const ScanImage& image) {
  if (info.mark_spacing >= 2 && image.mark_count >= 2) return info.view.spacing / info.mark_spacing;
  return info.view.spacing;
}

int RereadScanImage(ScanlookInfo& info, ScanImage& image, ScanImageReader reader) {
  const int status = reader(info, image, false);
  info.view.background = false;
  // The mark state the first reading gives: marks present with more than
  // two marks, and a DZT file without any gets its stand-in at column 0.
  const bool marker_words = CarriesMarkerWords(info.dzt_marks);
  if (marker_words && image.mark_count == 0) StoreMarks(image, {0});
  image.mark_state = image.mark_count > 2 || (marker_words && image.mark_count == 1 &&
                                             image.marks[0] == 0)
                         ? kMarksPresent
                         : kMarksNone;
  return status;
}

// ---------------------------------------------------------------- drawing
namespace {

// The notes on texts the screen does not show as asked, each once.
std::vector<std::string> g_text_notes;

// A gain or velocity panel is on the screen: from its first drawing to
// the whole screen's redraw when it closes.  Meanwhile the read-out
// stands where it stands above the panel, and the status lines, which
// the panel takes the place of, are not drawn.
bool g_panel_open = false;

}  // namespace

PkPlacedText PlaceInRoom(double x, double y, const char* text, const double room[4]) {
  PkPlaceRule rule{};
  for (int i = 0; i < 4; ++i) rule.room[i] = room[i];
  rule.gap = 1;
  PkPlacedText placed{};
  pk_place_label(x, y, text, &rule, &placed);
  return placed;
}

std::string ScreenTextNote(const std::string& text, const PkPlacedText& placed, double asked) {
  if (placed.status != PK_SHRUNK && placed.status != PK_LEFT_OUT) return "";
  const std::string met = placed.met[0] != '\0' ? placed.met : "other text";
  return placed.status == PK_SHRUNK
             ? FormatText("\"%s\" drawn at %.0f %% of its size: at its size it meets %s.", text.c_str(),
                          100 * placed.size / asked, met.c_str())
             : FormatText("\"%s\" left out: it meets %s, and no free place is left for it down to the smallest "
                          "legible size.",
                          text.c_str(), met.c_str());
}

void NoteScreenText(const std::string& text, const PkPlacedText& placed, double asked) {
  const std::string note = ScreenTextNote(text, placed, asked);
  if (!note.empty() && std::find(g_text_notes.begin(), g_text_notes.end(), note) == g_text_notes.end())
    g_text_notes.push_back(note);
}

const std::vector<std::string>& ScreenTextNotes() { return g_text_notes; }

namespace {

// The pixel row of the image's top (pixel units, y up).
int TopY(const ScanlookInfo& info) { return info.data_top; }

// A box of the full-screen pixel window (x0, x1, y0, y1).
struct PixelRoom {
  double x0, x1, y0, y1;
};

// Draws a text of the screen through PLOTKIT's placement rule: where it
// meets nothing it is drawn as label() draws it; otherwise it moves to the
// nearest free place inside `room` (its band of the screen), then shrinks
// to the legible size, then is left out; what is shrunk or left out is
// noted for the user.
void Text(double x, double y, int origin, const std::string& text, const PixelRoom& room) {
  lorg(origin);
  const double asked = std::max(pk_csize, pk_legible_size(0));
  const double r[4] = {room.x0, room.x1, room.y0, room.y1};
  NoteScreenText(text, PlaceInRoom(x, y, text.c_str(), r), asked);
}

// The pixel box a text would take (x0, x1, y0, y1) under the full-screen
// pixel window, with the size and direction in force.
struct TextBox {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool any = false;
  bool Overlaps(const TextBox& b, double gap) const {
    return any && b.any && x0 < b.x1 + gap && b.x0 < x1 + gap && y0 < b.y1 + gap && b.y0 < y1 + gap;
  }
};
TextBox Measure(double x, double y, int origin, const std::string& text) {
  lorg(origin);
  double b[4];
  TextBox box;
  box.any = label_extent(x, y, text.c_str(), b) != 0;
  box.x0 = b[0], box.x1 = b[1], box.y0 = b[2], box.y1 = b[3];
  return box;
}

// Erases a rectangle of pixels (x0..x1, y0..y1, y up) to colour 0.  The
// clearing takes the viewport's columns up to the one before its right
// edge but its rows up to the top edge's own row.
void ClearPixels(int x0, int x1, int y0, int y1) {
  viewport(PixelUnits(x0), PixelUnits(x1 + 1), PixelUnits(y0), PixelUnits(y1));
  clear_viewport();
}

// The cursor read-out's left edge (defined with the read-out below).
double ReadOutLeft(const ScanlookInfo& info);

// The scan scale's rows (pixels, y up): its line 4 pixels over the data,
// the ticks up from it, the first and last scan numbers on a row above the
// ticks and the cursor's number a row higher.  Where the titles leave no
// room for that higher row, or the screen's top edge none, the cursor's
// number joins the row of the others and its tick stops under them.
struct ScaleRows {
  int line = 0;         // the scale line
  int numbers = 0;      // bottom of the first and last numbers
  int cursor = 0;       // bottom of the cursor's number
  int cursor_tick = 0;  // top of the cursor's tick
  double top = 0;       // the highest pixel the numbers reach
};
ScaleRows PlanScaleRowsAt(const ScanlookInfo& info, bool one_row) {
  ScaleRows r;
  r.line = TopY(info) + 4;
  r.numbers = r.line + 8;
  r.cursor = one_row ? r.numbers : r.line + 14;
  r.cursor_tick = one_row ? r.line + 6 : r.line + 10;
  FullPixelWindow();
  pk_select_font("pk");
  csize(pk_legible_size(0.6));
  const TextBox digits = Measure(0, r.cursor, 6, "0123456789");
  r.top = digits.any ? digits.y1 : r.cursor;
  return r;
}
ScaleRows PlanScaleRows(const ScanlookInfo& info, bool one_row) {
  const ScaleRows r = PlanScaleRowsAt(info, one_row);
  return !one_row && r.top > pk_max_y ? PlanScaleRowsAt(info, true) : r;
}

// The two title lines at the top of the screen, centred.  Where the second
// would reach the scan scale's numbers, the scale keeps its numbers on one
// row and the titles share one line between it and the screen's top edge,
// without the words that name the values ("Field File:", "Creation Date:",
// "Antenna:") where the whole line is wider than the screen.  Where even
// that line is too high for the room, it goes under the data area, left of
// the cursor read-out, between the status lines and the data.
ScanTitlePlan PlanTitles(const ScanlookInfo& info) {
  ScanTitlePlan t;
  const bool named = info.title[0].size() >= 3;
  const std::string line1 = named ? info.title[0].substr(0, kScanlookTitleMax)
                                  : FormatText("Field File: %s", info.data_name.c_str());
  const std::string line2 = !info.title[1].empty()
                                ? info.title[1].substr(0, kScanlookTitleMax)
                                : FormatText("Creation Date: %s      Antenna: %s", info.date_text.c_str(),
                                             info.antenna_text.c_str());
  const std::string short1 = named ? line1 : info.data_name;
  const std::string short2 = !info.title[1].empty()
                                 ? line2
                                 : FormatText("%s  %s", info.date_text.c_str(), info.antenna_text.c_str());
  const double scale_top = PlanScaleRows(info, false).top;
  t.x = (pk_max_x + 1) / 2.0;
  pk_select_font("eqnsmplx");
  t.size = pk_legible_size(t.size);
  csize(t.size);
  // On a low screen (640 x 350) the second line would reach the first:
  // it goes down until a blank row parts them.
  const double y1 = pk_max_y - 0.018 * pk_max_y;
  double y2 = pk_max_y - 0.047 * pk_max_y;
  const TextBox first = Measure(t.x, y1, 5, line1);
  TextBox second = Measure(t.x, y2, 5, line2);
  if (first.any && second.any && second.y1 > first.y0 - 0.5) {
    y2 -= second.y1 - (first.y0 - 1.5);
    second = Measure(t.x, y2, 5, line2);
  }
  const int64_t shown = ShownScanCount(info);
  const bool over_scale = second.x0 < info.data_left + double(shown) && second.x1 > info.data_left;
  if (!(second.any && over_scale && second.y0 < scale_top + 2)) {
    t.lines = {line1, line2};
    t.y = {y1, y2};
    pk_select_font("pk");
    return t;
  }
  // Measured in the titles' own font (planning the scale selected the
  // built-in one).
  auto measure = [&](const std::string& text, double x = 0, double y = 0) {
    pk_select_font("eqnsmplx");
    csize(t.size);
    return Measure(x, y, 5, text);
  };
  const double low = PlanScaleRows(info, true).top + 2, high = pk_max_y - 1.0;
  const std::string line =
      FirstTextThatFits({line1 + "      " + line2, short1 + "  " + short2, short1}, measure,
                        [&](const TextBox& b) { return !b.any || b.x1 - b.x0 <= pk_max_x - 4.0; });
  TextBox box = measure(line);
  if (!box.any || box.y1 - box.y0 <= high - low) {
    t.one_row_scale = true;
    t.lines = {line};
    t.y = {(low + high) / 2 - (box.y0 + box.y1) / 2};
    pk_select_font("pk");
    return t;
  }
  // Under the data area: from the screen's left edge to the read-out.
  const double left = 2, right = ReadOutLeft(info) - 4;
  const double under_low = StatusBandTop() + 2, under_high = info.data_top - std::max(info.scale.displayed_rows - 1, 1) - 2;
  const std::string under = FirstTextThatFits({line1 + "      " + line2, short1 + "  " + short2, short1}, measure,
                                              [&](const TextBox& b) { return !b.any || b.x1 - b.x0 <= right - left; });
  box = measure(under);
  if (box.any && box.y1 - box.y0 <= under_high - under_low) {
    t.under_data = true;
    t.lines = {under};
    t.x = left - box.x0;
    t.y = {(under_low + under_high) / 2 - (box.y0 + box.y1) / 2};
    const TextBox placed = measure(under, t.x, t.y[0]);
    t.under_box_any = placed.any;
    t.under_box = {placed.x0, placed.x1, placed.y0, placed.y1};
  }
  pk_select_font("pk");
  return t;
}

// The plan the whole screen was drawn with (planned afresh before it has
// been drawn).
ScanTitlePlan PlannedTitles(const ScanlookInfo& info) { return info.titles.planned ? info.titles : PlanTitles(info); }

void DrawTitles(const ScanlookInfo& info) {
  const ScanTitlePlan t = PlannedTitles(info);
  // Their band: over the scan scale's numbers up to the screen's top edge,
  // or under the data area left of the read-out.
  const PixelRoom band =
      t.under_data ? PixelRoom{2, ReadOutLeft(info) - 4, StatusBandTop() + 2.0,
                               info.data_top - std::max(info.scale.displayed_rows - 1, 1) - 2.0}
                   : PixelRoom{0, double(pk_max_x), PlanScaleRows(info, t.one_row_scale).top + 2, double(pk_max_y)};
  FullPixelWindow();
  pk_select_font("eqnsmplx");
  pen(pk_max_color);
  csize(t.size);
  for (size_t i = 0; i < t.lines.size(); ++i) Text(t.x, t.y[i], 5, t.lines[i], band);
  pk_select_font("pk");
}

// The height of the time axis's numbers, in pixels, with the size in force.
double NumberHeight() {
  const TextBox box = Measure(0, 0, 8, "0123456789");
  return box.any ? box.y1 - box.y0 : 0;
}

void DrawTimeAxis(const ScanlookInfo& info) {
  const int rows = info.scale.displayed_rows;
  const double dt = info.scale.time_per_row;
  if (rows <= 1 || !(dt > 0)) return;
  FullPixelWindow();
  pen(pk_max_color);
  csize(pk_legible_size(0.6));
  const int top = TopY(info), x = info.data_left - 4;
  plot(x, top, -2);
  plot(x, top - (rows - 1), -1);
  pk_reserve(PK_SHAPE_TICK, x, x, top - (rows - 1), top);
  const double step = TimeTickInterval(info.time_window);
  const double tz = info.scale.time_zero_row;
  const double t_first = -tz * dt, t_last = (rows - 1 - tz) * dt;
  const std::optional<long> first_tick = CheckedIntCast<long>(std::ceil(t_first / step - 1e-9));
  const std::optional<long> last_tick = CheckedIntCast<long>(std::floor(t_last / step + 1e-9));
  if (!first_tick || !last_tick) return;
  const long k0 = *first_tick, k1 = *last_tick;
  if (k1 - k0 > 400) return;  // a tick per pixel at most
  double text_left = x - 8;  // the leftmost pixel the annotations reach
  // The gain and velocity panels clear the band under the data area up to
  // their frame's row.  A number that would reach into it (at 320 x 240 the
  // band comes up close under the data area) is lifted by whole pixels, so
  // that a blank row stays between the frame and it.  Where the numbers
  // stand closer than that lift (320 x 200), the lifted number meets the
  // one above it, and the placement rule moves it or leaves it out (named):
  // a panel never cuts it, and its leftover never pushes the panel's texts
  // out of their rows.
  const int band_top = DialoguePanelTop();
  // Numbers one above the other keep a blank row between them: where the
  // ticks stand closer than that (a 340 ns line at 320 x 200), only every
  // n-th tick, 0 among them, is numbered, and each number left out is
  // named.  A number never moves beside another, where the two would read
  // as one ("20" beside "0" reads "200").
  const int every = TimeNumberEvery(step / dt, NumberHeight());
  for (long k = k0; k <= k1; ++k) {
    const double t = double(k) * step;
    const double y = top - (tz + t / dt);
    plot(x - 5, y, -2);
    plot(x, y, -1);
    pk_reserve(PK_SHAPE_TICK, x - 5, x, y, y);
    const std::string text = FormatText(t >= 0 ? "%4.0f" : "%5.0f", t);
    if (k % every != 0) {
      PkPlacedText out{};
      out.status = PK_LEFT_OUT;
      std::snprintf(out.met, sizeof out.met, "the time axis's numbers");
      NoteScreenText(FormatText("%.0f", t), out, pk_csize);
      continue;
    }
    TextBox box = Measure(x - 8, y, 8, text);
    double text_y = y;
    if (box.any) {
      const int lift = band_top + 2 - int(std::floor(box.y0));
      if (lift > 0) {
        text_y += lift;
        box = Measure(x - 8, text_y, 8, text);
      }
      text_left = std::min(text_left, box.x0);
    }
    // Where it meets something it may go half its height up or down while
    // it stays above the band, in its own columns.
    const double h = box.y1 - box.y0;
    Text(x - 8, text_y, 8, text, {box.x0, box.x1, std::max(box.y0 - h / 2, band_top + 1.0), box.y1 + h / 2});
  }
  // The title keeps its place unless it would reach the annotations; it
  // then goes just left of them, and never past the screen's left edge.
  // Where it is longer than the axis, the unit is abbreviated, then the
  // kind of time (the axis shows times) goes; where the annotations leave
  // it no room inside the screen (four-digit times at 320 x 240), it is
  // left out.
  ldir(std::acos(-1.0) / 2);
  csize(pk_legible_size(0.5));
  double tx = std::max(x - 70, 10);
  const double ty = top - (rows - 1) / 2.0;
  const std::string title =
      FirstTextThatFits({"Two-way time in nanoseconds", "Two-way time (ns)", "Time (ns)"},
                        [&](const std::string& t) { return Measure(tx, ty, 5, t); },
                        [&](const TextBox& b) { return !b.any || b.y1 - b.y0 <= rows - 1; });
  const TextBox box = Measure(tx, ty, 5, title);
  bool room = true;
  if (box.any) {
    double shift = 0;
    if (box.x1 > text_left - 4) shift = text_left - 4 - box.x1;
    if (box.x0 + shift < 0) {
      shift = -box.x0;
      room = box.x1 + shift <= text_left - 0.5;
    }
    tx += shift;
  }
  if (room) {
    // Left of the numbers, along the axis.
    Text(tx, ty, 5, title, {0, text_left - 4, top - (rows - 1.0), double(top)});
  } else {
    PkPlacedText out{};
    out.status = PK_LEFT_OUT;
    std::snprintf(out.met, sizeof out.met, "the time axis's numbers");
    NoteScreenText(title, out, pk_csize);
  }
  ldir(0);
}

void DrawScanScale(const ScanlookInfo& info) {
  const int64_t shown = ShownScanCount(info);
  if (shown <= 0) return;
  const ScaleRows rows = PlanScaleRows(info, PlannedTitles(info).one_row_scale);
  // The rows the scale draws on, from its line to its numbers' top, right
  // of the time axis's annotations (which end 12 pixels left of the data
  // and may reach above it); the titles may be close above the numbers.
  // The numbers' highest row is cleared whole: on high screens (1280 x
  // 1024) they reach more than 30 pixels over the data.
  const int clear_x0 = std::max(info.data_left - 11, 0);
  const int clear_x1 = std::min(info.data_left + info.data_width + int(0.03 * pk_max_x), pk_max_x);
  const int clear_y1 = std::min(int(std::ceil(rows.top)), pk_max_y);
  FullPixelWindow();
  ClearPixels(clear_x0, clear_x1, rows.line, clear_y1);
  FullPixelWindow();
  pen(pk_max_color);
  pk_select_font("pk");
  csize(pk_legible_size(0.6));
  const int y = rows.line, x0 = info.data_left;
  plot(x0, y, -2);
  plot(x0 + int(shown) - 1, y, -1);
  pk_reserve(PK_SHAPE_TICK, x0, x0 + int(shown) - 1, y, y);
  const double step = std::max(1.0, TimeTickInterval(double(shown)));
  for (double s = std::ceil(double(info.view.view_first) / step) * step; s <= double(info.view.view_last);
       s += step) {
    const double x = x0 + (s - double(info.view.view_first));
    plot(x, y, -2);
    plot(x, y + 4, -1);
    pk_reserve(PK_SHAPE_TICK, x, x, y, y + 4);
  }
  const double xc = x0 + double(info.view.cursor_scan - info.view.view_first);
  plot(xc, y, -2);
  plot(xc, rows.cursor_tick, -1);
  pk_reserve(PK_SHAPE_TICK, xc, xc, y, rows.cursor_tick);
  // The cursor's number always shows; the first and last scan numbers are
  // left out where they would run into it or into each other.
  const std::string first = FormatText("%ld", long(info.view.view_first));
  const std::string last = FormatText("%ld", long(info.view.view_last));
  const std::string cursor = FormatText("%ld", long(info.view.cursor_scan));
  const double x_last = x0 + double(shown) - 1;
  // The cursor's number stays inside the cleared rows, which the next
  // redraw clears again: at the first or last scan it stands a little in
  // from its tick.
  double xn = xc;
  const TextBox centred = Measure(xc, rows.cursor, 6, cursor);
  if (centred.any && centred.x0 < clear_x0 + 1) xn += clear_x0 + 1 - centred.x0;
  if (centred.any && centred.x1 > clear_x1 - 1) xn -= centred.x1 - (clear_x1 - 1);
  const TextBox cursor_box = Measure(xn, rows.cursor, 6, cursor);
  const TextBox first_box = Measure(x0, rows.numbers, 3, first);
  const TextBox last_box = Measure(x_last, rows.numbers, 9, last);
  // Numbers that share pixel rows keep half a character of blank columns
  // between their strokes ("73" 5 columns from "119" reads "73119"); ones
  // on rows of their own a blank row.  Strokes land on the pixel their
  // points fall in, so boxes g apart leave at least floor(g) - 1 blank
  // columns (rows) between them.
  const TextBox one = Measure(0, 0, 1, "0"), two = Measure(0, 0, 1, "00");
  const double half_char = one.any && two.any ? (two.x1 - one.x1) / 2 : 1;
  auto apart = [&](const TextBox& a, const TextBox& b) {
    if (!a.any || !b.any) return true;
    const double gx = std::max(b.x0 - a.x1, a.x0 - b.x1), gy = std::max(b.y0 - a.y1, a.y0 - b.y1);
    return gy >= 2 || gx >= std::ceil(std::max(half_char, 1.0)) + 1;
  };
  const bool show_first = apart(first_box, cursor_box);
  const bool show_last = apart(last_box, cursor_box) && !(show_first && !apart(last_box, first_box));
  const PixelRoom band{clear_x0 + 1.0, clear_x1 - 1.0, rows.line + 1.0, double(clear_y1)};
  if (show_first) Text(x0, rows.numbers, 3, first, band);
  if (show_last) Text(x_last, rows.numbers, 9, last, band);
  Text(xn, rows.cursor, 6, cursor, band);
}

// The cursor-scan panel's pixel rectangle.
struct Panel {
  int x0, x1, y0, y1;
};
Panel CursorPanel(const ScanlookInfo& info) {
  const int top = TopY(info);
  const int x0 = std::min(info.data_left + info.data_width + int(0.04 * pk_max_x), pk_max_x - 20);
  const int x1 = std::min(x0 + int(0.14 * pk_max_x), pk_max_x - 2);
  return Panel{x0, x1, top - std::max(info.scale.displayed_rows - 1, 1), top};
}

// The read-out of the horizontal cursor: its name 20 and its value 40
// pixels under the cursor-scan panel, from the panel's left edge.  Where
// the value would reach the status lines (or, while a dialogue panel is
// open, the panel's band), the two lines close up under the cursor-scan
// panel; where even that is too low, they become one line ("Cursor Sample
// 2"), shrunk when the gap is lower than the text.  Text that would pass
// the screen's right edge ends 2 pixels inside it.
struct ReadOutPlan {
  double x = 0, size = 0.6;
  std::vector<std::pair<double, std::string>> lines;  // centre row (lorg 2), text
  double y0 = 0, y1 = 0;                              // the rows the lines take
  double low = 0;                                     // the lowest row the lines may take
  bool moved = false;                                 // not 20 and 40 pixels under the panel
};
ReadOutPlan PlanReadOut(const ScanlookInfo& info, const Panel& p, bool over_dialogue) {
  FullPixelWindow();
  pk_select_font("pk");
  ReadOutPlan r;
  r.size = pk_legible_size(r.size);
  csize(r.size);
  const double tcur = (info.view.cursor_row - info.scale.time_zero_row) * info.scale.time_per_row;
  const std::string value = info.view.show_time ? FormatText("%4.2lf", tcur) : FormatText("%d", info.view.cursor_row);
  const std::string name = info.view.show_time ? "Cursor Time" : "Cursor Sample";
  // The place depends on neither the name nor the value shown, so a new
  // read-out covers the last one: the widest name and a wide value.
  constexpr const char* kWidestName = "Cursor Sample";
  constexpr const char* kWideValue = "-0000.00";
  auto x_within = [&](const std::string& widest) {
    const TextBox b = Measure(p.x0, 0, 2, widest);
    return b.any ? std::min<double>(p.x0, pk_max_x - 2 - (b.x1 - p.x0)) : p.x0;
  };
  const double low = (over_dialogue ? DialoguePanelTop() : StatusBandTop()) + 2, high = p.y0 - 2;
  const TextBox name_box = Measure(p.x0, p.y0 - 20, 2, kWidestName);
  const TextBox value_box = Measure(p.x0, p.y0 - 40, 2, kWideValue);
  if (value_box.y0 >= low) {
    r.x = std::min(x_within(kWidestName), x_within(kWideValue));
    r.lines = {{p.y0 - 20, name}, {p.y0 - 40, value}};
  } else if (high - low >= (name_box.y1 - name_box.y0) + (value_box.y1 - value_box.y0) + 2) {
    r.x = std::min(x_within(kWidestName), x_within(kWideValue));
    const double name_y = p.y0 - 20 + (high - name_box.y1);
    const double value_y = p.y0 - 40 + (name_box.y0 + (name_y - (p.y0 - 20)) - 2 - value_box.y1);
    r.lines = {{name_y, name}, {value_y, value}};
    r.moved = true;
  } else {
    // Lower than the text at a legible size: no read-out there.
    const std::string widest = std::string(kWidestName) + "  " + kWideValue;
    const TextBox box = Measure(p.x0, 0, 2, widest);
    r.x = x_within(widest);
    if (!box.any || box.y1 - box.y0 <= high - low)
      r.lines = {{(low + high) / 2 - (box.y0 + box.y1) / 2, name + "  " + value}};
    r.moved = true;
  }
  // The rows the lines take; a line with the name takes those of the
  // widest name too (a "Cursor Time" line drawn where a "Cursor Sample"
  // line was has no descender of its own).
  r.y0 = high, r.y1 = low, r.low = low;
  for (const auto& [y, text] : r.lines)
    for (const std::string& t : {text, text.rfind("Cursor", 0) == 0 ? std::string(kWidestName) : text}) {
      const TextBox b = Measure(r.x, y, 2, t);
      if (b.any) r.y0 = std::min(r.y0, b.y0), r.y1 = std::max(r.y1, b.y1);
    }
  csize(0.6);
  return r;
}

void DrawReadOut(const ReadOutPlan& r, const Panel& p) {
  if (r.lines.empty()) return;
  // The earlier read-out stood in the same place, and a longer value may
  // have reached further right: its rows are cleared whole, from the
  // read-out's left edge to the screen's right edge, under the cursor-scan
  // panel's frame.
  ClearPixels(int(r.x) - 1, pk_max_x, std::max(int(std::floor(r.y0)) - 1, int(r.low) - 1),
              std::min(int(std::ceil(r.y1)) + 1, p.y0 - 1));
  FullPixelWindow();
  pen(pk_max_color);
  pk_select_font("pk");
  csize(r.size);
  for (const auto& [y, text] : r.lines) Text(r.x, y, 2, text, {r.x, double(pk_max_x), r.low, p.y0 - 1.0});
  csize(0.6);
}

double ReadOutLeft(const ScanlookInfo& info) { return PlanReadOut(info, CursorPanel(info), false).x; }

void DrawCursorPanel(const ScanlookInfo& info, const ScanImage& image) {
  const Panel p = CursorPanel(info);
  // The panel, its name over it and the read-out under it; not higher
  // than its name, which may stand close to the titles.  A name wider
  // than the room right of the data area loses the word "Cursor".
  FullPixelWindow();
  pk_select_font("pk");
  csize(pk_legible_size(0.6));
  const double xc = (p.x0 + p.x1) / 2.0;
  // Right of the scan scale's clearing and inside the screen.
  const double room = info.data_left + info.data_width + int(0.03 * pk_max_x) + 1;
  const std::string text = FirstTextThatFits(
      {"Cursor Scan", "Scan"}, [&](const std::string& t) { return Measure(xc, p.y1 + 6, 6, t); },
      [&](const TextBox& b) { return !b.any || (b.x1 <= pk_max_x - 1 && b.x0 >= room); });
  const TextBox name = Measure(xc, p.y1 + 6, 6, text);
  const int clear_y1 = std::min(p.y1 + 30, int(std::ceil(name.y1)) + 2);
  // A name wider than the panel (512 x 384) reaches left of it: its rows
  // are cleared whole first, or what is left of the last one would stand
  // in the way of the new one, the same text in the same place.
  if (name.any && int(std::floor(name.x0)) - 1 < p.x0 - 1)
    ClearPixels(int(std::floor(name.x0)) - 1, pk_max_x, int(std::floor(name.y0)) - 1, clear_y1);
  ClearPixels(p.x0 - 1, pk_max_x, p.y0 - 60, clear_y1);
  FullPixelWindow();
  pen(pk_max_color);
  Text(xc, p.y1 + 6, 6, text, {room, double(pk_max_x), p.y1 + 1.0, double(clear_y1)});
  const int rows = DataRowCount(info, image);
  const int col = ScanColumn(info, info.view.cursor_scan);
  if (rows > 0 && col >= 0 && col < image.num_cols && pk_max_color > 0) {
    // Across the panel the display values the image holds (0..15 or
    // 0..255), not the device's colours: a direct-colour mode counts
    // millions of those, and the trace would lie on the frame's left side.
    viewport(PixelUnits(p.x0), PixelUnits(p.x1 + 1), PixelUnits(p.y0), PixelUnits(p.y1 + 1));
    window(0, Grey(info).max, rows - 1, 0);
    pen(pk_max_color);
    frame();
    pen(pk_max_color - 2);
    plot(info.mid_value, 0, -2);
    plot(info.mid_value, rows - 1, -1);
    pen(pk_max_color - 3);
    for (int r = 0; r < rows; ++r) plot(image.rows[size_t(info.zero_rows + r)][col], r, r == 0 ? -2 : -1);
  }
  DrawReadOut(PlanReadOut(info, p, g_panel_open), p);
}

// The status lines: the key reminders centred on two lines and the view
// keys at the left and right of a third, at 10 %, 7 % and 3.5 % of the
// height.  A line wider than the screen loses its repeated words and
// padding; where the lines would run into each other they stand one over
// the other from the screen's bottom edge up, and the band they take
// grows to hold them.
struct StatusPlan {
  std::string line1, line2, left, right;
  double y1 = 0, y2 = 0, y3 = 0;
  int top = 0;  // the band's top pixel row
};
StatusPlan PlanStatusLines() {
  StatusPlan p;
  FullPixelWindow();
  pk_select_font("pk");
  csize(pk_legible_size(0.6));
  const double x = (pk_max_x + 1) / 2.0, xl = 0.02 * pk_max_x, xr = 0.98 * pk_max_x;
  auto centred = [&](const std::string& t) { return Measure(x, 0, 5, t); };
  auto narrow = [&](const TextBox& b) { return !b.any || b.x1 - b.x0 <= pk_max_x - 4.0; };
  p.line1 = FirstTextThatFits({"Arrow keys=Cursor up/down/left/right        Num lock arrow keys=Jump",
                               "Arrow keys=Cursor   Num lock arrow keys=Jump", "Arrows=Cursor  Num lock=Jump"},
                              centred, narrow);
  p.line2 = FirstTextThatFits({"  F1=Help                                                 ESC=Quit  ",
                               "F1=Help          ESC=Quit"},
                              centred, narrow);
  p.left = "HOME, PG-UP, CTRL<-- = View left", p.right = "END, PG-DN, CTRL--> = View right";
  if (Measure(xl, 0, 2, p.left).x1 + 8 > Measure(xr, 0, 8, p.right).x0)
    p.left = "HOME, PG-UP, CTRL<--", p.right = "END, PG-DN, CTRL-->";
  p.y1 = 0.10 * pk_max_y, p.y2 = 0.07 * pk_max_y, p.y3 = 0.035 * pk_max_y;
  auto third = [&](double y) {
    TextBox a = Measure(xl, y, 2, p.left);
    const TextBox b = Measure(xr, y, 8, p.right);
    a.y0 = std::min(a.y0, b.y0), a.y1 = std::max(a.y1, b.y1);
    return a;
  };
  TextBox b1 = Measure(x, p.y1, 5, p.line1), b2 = Measure(x, p.y2, 5, p.line2), b3 = third(p.y3);
  if (b1.y0 < b2.y1 + 1 || b2.y0 < b3.y1 + 1) {
    p.y3 += 1 - b3.y0;
    b3 = third(p.y3);
    p.y2 += b3.y1 + 2 - b2.y0;
    b2 = Measure(x, p.y2, 5, p.line2);
    p.y1 += b2.y1 + 2 - b1.y0;
    b1 = Measure(x, p.y1, 5, p.line1);
  }
  p.top = std::max(int(0.12 * pk_max_y), int(std::ceil(b1.y1)) + 1);
  return p;
}

void DrawStatusLines(const ScanlookInfo& info) {
  ClearStatusLines();
  const StatusPlan p = PlanStatusLines();
  pen(pk_max_color);
  const double x = (pk_max_x + 1) / 2.0;
  const PixelRoom band{0, double(pk_max_x), 0, double(p.top)};
  Text(x, p.y1, 5, p.line1, band);
  Text(x, p.y2, 5, p.line2, band);
  if (info.view.view_first > info.first_scan) Text(0.02 * pk_max_x, p.y3, 2, p.left, band);
  if (info.view.view_last < LastScan(info)) Text(0.98 * pk_max_x, p.y3, 8, p.right, band);
}

}  // namespace

int DialoguePanelTop() {
  const double size = pk_csize;
  const int origin = pk_lorg;
  FullPixelWindow();
  pk_select_font("pk");
  csize(pk_legible_size(0.5));
  const TextBox row = Measure(0, 0, 2, "Hp");
  // The panels' tallest texts: brackets reach past the capitals and the
  // descenders.
  const TextBox tall = Measure(0, 0, 2, "Hp()[]");
  csize(size);
  lorg(origin);
  const int usual = int(0.17 * pk_max_y);
  if (!row.any || !tall.any) return usual;
  // Four rows inside the frame lines, spaced evenly (3.5 pixels under the
  // lowest, 1.5 over the highest, as the panels place them), the tallest
  // texts of two neighbouring rows a pixel apart even where a row moves
  // half a pixel to draw its "=" right.
  const double hp = row.y1 - row.y0, th = tall.y1 - tall.y0;
  return std::max(usual, int(std::ceil(3 * (th + 1.5) + hp + 5)));
}

int StatusBandTop() {
  const double size = pk_csize;
  const int origin = pk_lorg;
  const int top = PlanStatusLines().top;
  csize(size);
  lorg(origin);
  return top;
}

void ClearStatusLines() {
  FullPixelWindow();
  ClearPixels(0, pk_max_x, 0, StatusBandTop());
}

void ClearReadOutForPanel(const ScanlookInfo& info) {
  g_panel_open = true;
  const Panel p = CursorPanel(info);
  const ScanTitlePlan t = PlannedTitles(info);
  if (t.under_data && t.under_box_any) {
    // The rows its strokes take (a point lands on the pixel row below it),
    // up to its top row and no higher: the lowest time-axis number may
    // stand on the row above it.
    const std::array<double, 4>& b = t.under_box;
    ClearPixels(std::max(int(std::floor(b[0])) - 1, 0), int(std::ceil(b[1])) + 1, int(std::floor(b[2])) - 1,
                std::min(int(std::floor(b[3])), p.y0 - 1));
    FullPixelWindow();
  }
  const ReadOutPlan above = PlanReadOut(info, p, true);
  if (!above.moved) return;
  const ReadOutPlan under = PlanReadOut(info, p, false);
  // Both places, whole: the read-out may stand at either.
  const double x0 = std::min(above.x, under.x), y0 = std::min(above.y0, under.y0);
  ClearPixels(int(x0) - 1, pk_max_x, std::max(int(std::floor(y0)) - 1, 0), p.y0 - 1);
  FullPixelWindow();
}

void DrawReadOutOverPanel(const ScanlookInfo& info) {
  const Panel p = CursorPanel(info);
  const ReadOutPlan above = PlanReadOut(info, p, true);
  if (above.moved) DrawReadOut(above, p);
  FullPixelWindow();
}

bool ReadOutOverPanelShown(const ScanlookInfo& info) {
  return !PlanReadOut(info, CursorPanel(info), true).lines.empty();
}

std::string ReadOutText(const ScanlookInfo& info, bool named) {
  const double tcur = (info.view.cursor_row - info.scale.time_zero_row) * info.scale.time_per_row;
  const std::string value = info.view.show_time ? FormatText("%4.2lf", tcur) : FormatText("%d", info.view.cursor_row);
  if (!named) return info.view.show_time ? "Time  " + value : "Sample  " + value;
  return (info.view.show_time ? "Cursor Time  " : "Cursor Sample  ") + value;
}

DataPixelMap DataPixels(const ScanlookInfo& info) {
  // put_image puts image row max(r0, bottom pixel) on the viewport's top row.
  SetScanDataViewport(info);
  DataPixelMap m;
  m.c0 = ScanColumn(info, info.view.view_first);
  m.x0 = pk_vp_pixels[0];
  m.r0 = std::max(info.zero_rows, pk_vp_pixels[2]);
  m.y_top = pk_vp_pixels[3];
  return m;
}

void DrawCursors(const ScanlookInfo& info, const ScanImage& image) {
  const DataPixelMap m = DataPixels(info);
  const int rows = DataRowCount(info, image);
  const int shown = int(ShownScanCount(info));
  pen(pk_max_color);
  const int x = m.x0 + ScanColumn(info, info.view.cursor_scan) - m.c0;
  const int y = m.Y(info.zero_rows + info.view.cursor_row);
  for (int r = 0; r < rows; ++r) plot_pixel(x, m.Y(info.zero_rows + r));
  for (int k = 0; k < shown; ++k) plot_pixel(m.x0 + k, y);
}

void EraseCursors(const ScanlookInfo& info, const ScanImage& image) {
  const DataPixelMap m = DataPixels(info);
  const int rows = DataRowCount(info, image);
  const int shown = int(ShownScanCount(info));
  const int col = ScanColumn(info, info.view.cursor_scan);
  const int row = info.zero_rows + info.view.cursor_row;
  if (col >= 0 && col < image.num_cols)
    for (int r = 0; r < rows; ++r) {
      pk_color = image.rows[size_t(info.zero_rows + r)][col];
      plot_pixel(m.x0 + col - m.c0, m.Y(info.zero_rows + r));
    }
  if (row >= 0 && row < image.num_rows)
    for (int k = 0; k < shown && m.c0 + k < image.num_cols; ++k) {
      pk_color = image.rows[size_t(row)][m.c0 + k];
      plot_pixel(m.x0 + k, m.Y(row));
    }
}

void DrawCursorParts(ScanlookInfo& info, const ScanImage& image) {
  DrawCursors(info, image);
  DrawCursorPanel(info, image);
  DrawScanScale(info);
  if (!g_panel_open) DrawStatusLines(info);
}

void RedrawDataArea(ScanlookInfo& info, const ScanImage& image) {
  DrawScanData(info, image);
  DrawCursorParts(info, image);
}

void DrawScanlookScreen(ScanlookInfo& info, const ScanImage& image) {
  g_panel_open = false;
  FullPixelWindow();
  clear_viewport();
  info.titles = PlanTitles(info);
  info.titles.planned = true;
  DrawTitles(info);
  DrawTimeAxis(info);
  RedrawDataArea(info, image);
}

// ---------------------------------------------------------------- palettes
void LoadCyclePalette(int index) {
  switch (index) {
    case 0: default_palette(); break;
    case 1: spectrum(); break;
    case 2: spectrum_rev(); break;
    case 4: grey(); break;
    default: LoadScanDataPalette(); break;
  }
}

void NextPalette(ScanlookInfo& info) {
  info.view.palette_index = (info.view.palette_index + 1) % 5;
  LoadCyclePalette(info.view.palette_index);
}

// ---------------------------------------------------------------- debug file
void WriteDebugText(ScanlookInfo& info, const std::string& text) {
  if (!text.empty()) ScanlookDebugPrintf(info, "%s", text.c_str());
}

void FinishDebugFile(ScanlookInfo& info, const ScanImage& image) {
  WriteDebugText(info, DebugFileEnd(long(info.file_scans), image.new_to_old, info.data_left,
                                    int(info.view.view_last - info.view.view_first + 1)));
  FinishScanlookDebug(info);
}
