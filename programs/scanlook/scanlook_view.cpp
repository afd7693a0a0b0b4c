// SCANLOOK's viewer: drawing the screen and the actions on the image (see
// scanlook_view.h).  The key loop and the dialogues are in scanlook_keys.cpp.
#include "scanlook_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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
  if (info.format == ScanFormat::Dzt && image.mark_count == 0) StoreMarks(image, {0});
  image.mark_state = image.mark_count > 2 || (info.format == ScanFormat::Dzt && image.mark_count == 1 &&
                                             image.marks[0] == 0)
                         ? kMarksPresent
                         : kMarksNone;
  return status;
}

// ---------------------------------------------------------------- drawing
namespace {

// The pixel row of the image's top (pixel units, y up).
int TopY(const ScanlookInfo& info) { return info.data_top; }

void Text(double x, double y, int origin, const std::string& text) {
  lorg(origin);
  label(x, y, text.c_str());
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

// Erases a rectangle of pixels (x0..x1, y0..y1, y up) to colour 0.
void ClearPixels(int x0, int x1, int y0, int y1) {
  viewport(PixelUnits(x0), PixelUnits(x1 + 1), PixelUnits(y0), PixelUnits(y1 + 1));
  clear_viewport();
}

void DrawTitles(const ScanlookInfo& info) {
  FullPixelWindow();
  pk_select_font("eqnsmplx");
  pen(pk_max_color);
  csize(0.75);
  const double x = (pk_max_x + 1) / 2.0;
  const std::string line1 = info.title[0].size() >= 3 ? info.title[0].substr(0, kScanlookTitleMax)
                                                      : FormatText("Field File: %s", info.data_name.c_str());
  const std::string line2 = !info.title[1].empty()
                                ? info.title[1].substr(0, kScanlookTitleMax)
                                : FormatText("Creation Date: %s      Antenna: %s", info.date_text.c_str(),
                                             info.antenna_text.c_str());
  Text(x, pk_max_y - 0.018 * pk_max_y, 5, line1);
  Text(x, pk_max_y - 0.047 * pk_max_y, 5, line2);
  pk_select_font("pk");
}

void DrawTimeAxis(const ScanlookInfo& info) {
  const int rows = info.scale.displayed_rows;
  const double dt = info.scale.time_per_row;
  if (rows <= 1 || !(dt > 0)) return;
  FullPixelWindow();
  pen(pk_max_color);
  csize(0.6);
  const int top = TopY(info), x = info.data_left - 4;
  plot(x, top, -2);
  plot(x, top - (rows - 1), -1);
  const double step = TimeTickInterval(info.time_window);
  const int tz = info.scale.time_zero_row;
  const double t_first = -tz * dt, t_last = (rows - 1 - tz) * dt;
  const long k0 = long(std::ceil(t_first / step - 1e-9)), k1 = long(std::floor(t_last / step + 1e-9));
  if (k1 - k0 > 400) return;  // a tick per pixel at most
  double text_left = x - 8;  // the leftmost pixel the annotations reach
  for (long k = k0; k <= k1; ++k) {
    const double t = double(k) * step;
    const double y = top - (tz + t / dt);
    plot(x - 5, y, -2);
    plot(x, y, -1);
    const std::string text = FormatText(t >= 0 ? "%4.0f" : "%5.0f", t);
    const TextBox box = Measure(x - 8, y, 8, text);
    if (box.any) text_left = std::min(text_left, box.x0);
    Text(x - 8, y, 8, text);
  }
  // The title keeps its place unless it would reach the annotations; it
  // then goes just left of them, and never past the screen's left edge.
  ldir(std::acos(-1.0) / 2);
  csize(0.5);
  const char* title = "Two-way time in nanoseconds";
  double tx = std::max(x - 70, 10);
  const double ty = top - (rows - 1) / 2.0;
  const TextBox box = Measure(tx, ty, 5, title);
  if (box.any) {
    double shift = 0;
    if (box.x1 > text_left - 4) shift = text_left - 4 - box.x1;
    if (box.x0 + shift < 0) shift = -box.x0;
    tx += shift;
  }
  Text(tx, ty, 5, title);
  ldir(0);
}

void DrawScanScale(const ScanlookInfo& info) {
  const int64_t shown = ShownScanCount(info);
  if (shown <= 0) return;
  const int top = TopY(info);
  FullPixelWindow();
  ClearPixels(0, std::min(info.data_left + info.data_width + int(0.03 * pk_max_x), pk_max_x), top + 2, top + 30);
  FullPixelWindow();
  pen(pk_max_color);
  csize(0.6);
  const int y = top + 4, x0 = info.data_left;
  plot(x0, y, -2);
  plot(x0 + int(shown) - 1, y, -1);
  const double step = std::max(1.0, TimeTickInterval(double(shown)));
  for (double s = std::ceil(double(info.view.view_first) / step) * step; s <= double(info.view.view_last);
       s += step) {
    const double x = x0 + (s - double(info.view.view_first));
    plot(x, y, -2);
    plot(x, y + 4, -1);
  }
  const double xc = x0 + double(info.view.cursor_scan - info.view.view_first);
  plot(xc, y, -2);
  plot(xc, y + 10, -1);
  // The cursor's number always shows; the first and last scan numbers are
  // left out where they would run into it or into each other.
  const std::string first = FormatText("%ld", long(info.view.view_first));
  const std::string last = FormatText("%ld", long(info.view.view_last));
  const std::string cursor = FormatText("%ld", long(info.view.cursor_scan));
  const double x_last = x0 + double(shown) - 1;
  const TextBox cursor_box = Measure(xc, y + 14, 6, cursor);
  const TextBox first_box = Measure(x0, y + 8, 3, first);
  const TextBox last_box = Measure(x_last, y + 8, 9, last);
  const bool show_first = !first_box.Overlaps(cursor_box, 2);
  const bool show_last = !last_box.Overlaps(cursor_box, 2) && !(show_first && last_box.Overlaps(first_box, 2));
  if (show_first) Text(x0, y + 8, 3, first);
  if (show_last) Text(x_last, y + 8, 9, last);
  Text(xc, y + 14, 6, cursor);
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

void DrawCursorPanel(const ScanlookInfo& info, const ScanImage& image) {
  const Panel p = CursorPanel(info);
  ClearPixels(p.x0 - 1, pk_max_x, p.y0 - 60, p.y1 + 30);
  FullPixelWindow();
  pen(pk_max_color);
  csize(0.6);
  Text((p.x0 + p.x1) / 2.0, p.y1 + 6, 6, "Cursor Scan");
  const int rows = DataRowCount(info, image);
  const int col = ScanColumn(info, info.view.cursor_scan);
  if (rows > 0 && col >= 0 && col < image.num_cols && pk_max_color > 0) {
    viewport(PixelUnits(p.x0), PixelUnits(p.x1 + 1), PixelUnits(p.y0), PixelUnits(p.y1 + 1));
    window(0, pk_max_color, rows - 1, 0);
    pen(pk_max_color);
    frame();
    pen(pk_max_color - 2);
    plot(info.mid_value, 0, -2);
    plot(info.mid_value, rows - 1, -1);
    pen(pk_max_color - 3);
    for (int r = 0; r < rows; ++r) plot(image.rows[size_t(info.zero_rows + r)][col], r, r == 0 ? -2 : -1);
  }
  // The read-out of the horizontal cursor.
  FullPixelWindow();
  pen(pk_max_color);
  csize(0.6);
  const double tcur = (info.view.cursor_row - info.scale.time_zero_row) * info.scale.time_per_row;
  const std::string value = info.view.show_time ? FormatText("%4.2lf", tcur) : FormatText("%d", info.view.cursor_row);
  Text(p.x0, p.y0 - 20, 2, info.view.show_time ? "Cursor Time" : "Cursor Sample");
  Text(p.x0, p.y0 - 40, 2, value);
}

void DrawStatusLines(const ScanlookInfo& info) {
  FullPixelWindow();
  ClearPixels(0, pk_max_x, 0, int(0.12 * pk_max_y));
  FullPixelWindow();
  pen(pk_max_color);
  pk_select_font("pk");
  csize(0.6);
  const double x = (pk_max_x + 1) / 2.0;
  Text(x, 0.10 * pk_max_y, 5, "Arrow keys=Cursor up/down/left/right        Num lock arrow keys=Jump");
  Text(x, 0.07 * pk_max_y, 5, "  F1=Help                                                 ESC=Quit  ");
  if (info.view.view_first > info.first_scan) Text(0.02 * pk_max_x, 0.035 * pk_max_y, 2, "HOME, PG-UP, CTRL<-- = View left");
  if (info.view.view_last < LastScan(info))
    Text(0.98 * pk_max_x, 0.035 * pk_max_y, 8, "END, PG-DN, CTRL--> = View right");
}

}  // namespace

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
  DrawStatusLines(info);
}

void RedrawDataArea(ScanlookInfo& info, const ScanImage& image) {
  DrawScanData(info, image);
  DrawCursorParts(info, image);
}

void DrawScanlookScreen(ScanlookInfo& info, const ScanImage& image) {
  FullPixelWindow();
  clear_viewport();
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
