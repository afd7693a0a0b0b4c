// SCANLOOK's display: opening the screen, the vertical scale, the data area
// and the status line under it.
#include <algorithm>
#include <cmath>

#include "numconv.h"
#include "guarded_alloc.h"
#include "plotkit.h"
#include "scanlook_info.h"
#include "scanlook_screen.h"
#include "scanlook_view.h"

namespace {

// The attribute registers of the 16-colour modes: colour indexes 0-15
// select these EGA colours.
constexpr signed char kEgaCodes[16] = {0, 8, 40, 33, 49, 1, 35, 10, 34, 54, 38, 52, 60, 44, 37, 63};

// Viewport units of a pixel column or row (hundredths of the shorter side).
double UnitsOfPixel(int pixel) {
  const double ppu = std::min(pk_max_x, pk_max_y) / 100.0;
  return (pixel + 0.5) / ppu;
}

}  // namespace

VerticalScale ComputeVerticalScale(int samples, int max_y, int time_zero_sample, double time_window, int panel_top) {
  VerticalScale vs;
  if (samples < 1) return vs;
  const int64_t low = int64_t(0.36 * max_y);
  // Rows that leave a bottom margin (two thirds of the rows free) clear of
  // the panels' frame.
  const int64_t under_panels = int64_t(max_y) + 1 - (3 * (int64_t(panel_top) + 1) + 1) / 2;
  const int64_t tall = int64_t(0.73 * max_y);
  const int64_t high = std::max<int64_t>(1, panel_top > 0 ? std::min(tall, under_panels) : tall);
  vs.rows_per_sample = int(std::max<int64_t>(1, (low + samples - 1) / samples));
  // The smallest d with samples / d (whole division) at most `high`.
  int d = int(std::max<int64_t>(1, samples / (high + 1)));
  while (samples / d > high) ++d;
  while (d > 1 && samples / (d - 1) <= high) --d;
  vs.samples_per_row = d;
  // A short trace drawn on several rows a sample keeps under the cap too.
  while (vs.rows_per_sample > 1 && int64_t(samples / d) * vs.rows_per_sample > high) --vs.rows_per_sample;
  vs.displayed_rows = (samples / d) * vs.rows_per_sample;
  // A time-zero point outside the trace's samples marks no row of it: time
  // zero is then the top row, as for a header without one.
  const int tz = time_zero_sample >= 0 && time_zero_sample < samples ? time_zero_sample : 0;
  vs.time_zero_row = CheckedIntCast<int>(double(tz) * vs.rows_per_sample / d).value_or(0);
  vs.time_per_row = vs.displayed_rows > 1 ? time_window / (vs.displayed_rows - 1) : 0.0;
  return vs;
}

ScanDataArea ComputeScanDataArea(int max_x, int max_y, int64_t scans, int displayed_rows) {
  ScanDataArea a;
  const int screen_w = max_x + 1;
  const int screen_h = max_y + 1;
  a.width = int(std::min<int64_t>(scans, int64_t(0.70 * screen_w)));
  // Left of the data area the time axis needs room for its ticks, its
  // annotations of up to four digits and its title, all sized by the width.
  const int time_axis_room = int(0.06 * screen_w) + 20;
  a.left = std::max(time_axis_room, int(std::lround(0.37 * screen_w - a.width / 2.0)));
  // Bottom margin twice the top margin, and at least 18 % of the height.
  const int free_rows = std::max(0, screen_h - displayed_rows);
  a.bottom = std::max(2 * free_rows / 3, int(std::ceil(0.18 * screen_h)));
  a.bottom = std::min(a.bottom, free_rows);
  a.top = a.bottom + displayed_rows;
  return a;
}

void LoadScanDataPalette() {
  static constexpr unsigned char kBright[7][3] = {{85, 85, 255},  {85, 255, 85},  {85, 255, 255}, {255, 85, 85},
                                                  {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
  unsigned char rgb[768];
  for (int i = 0; i < 249; ++i) rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = (unsigned char)i;
  for (int i = 0; i < 7; ++i)
    for (int c = 0; c < 3; ++c) rgb[(249 + i) * 3 + c] = kBright[i][c];
  set_palette(rgb);
}

void SetScanDataViewport(const ScanlookInfo& info) {
  viewport(UnitsOfPixel(info.data_left), UnitsOfPixel(info.data_left + info.data_width),
           UnitsOfPixel(info.zero_rows), UnitsOfPixel(info.data_top));
}

void ShowScanlookStatus(const ScanlookInfo& info, const std::string& text) {
  if (pk_max_color <= 0) return;
  (void)info;
  const int rows = std::max(2, (pk_max_y + 1) / 25);
  viewport(UnitsOfPixel(0), UnitsOfPixel(pk_max_x / 2), UnitsOfPixel(1), UnitsOfPixel(1 + rows));
  window(0, 1, 0, 1);
  clear_viewport();
  if (!text.empty()) {
    pen(pk_max_color);
    pk_lorg = 2;
    pk_csize = 0.8;
    // Inside its cleared band, through PLOTKIT's placement rule.
    const double band[4] = {0, 1, 0, 1};
    const double asked = std::max(pk_csize, pk_legible_size(0));
    NoteScreenText(text, PlaceInRoom(0.02, 0.5, text.c_str(), band), asked);
  }
}

void DrawScanData(const ScanlookInfo& info, const ScanImage& image) {
  if (image.rows.empty() || info.data_width <= 0) return;
  SetScanDataViewport(info);
  const int c0 = info.data_left + int(info.view.view_first - info.first_scan);
  put_image(const_cast<unsigned char**>(image.rows.data()), c0, c0 + info.data_width, 0, image.num_rows);
  // The data area, which texts keep clear of (the image took the one kept
  // before); the data viewport stays in force for the caller.
  const int x0 = pk_vp_pixels[0], x1 = pk_vp_pixels[1] - 1, y0 = pk_vp_pixels[2], y1 = pk_vp_pixels[3];
  FullPixelWindow();
  pk_reserve(PK_SHAPE_DATA, x0, x1, y0, y1);
  SetScanDataViewport(info);
}

int OpenScanlookDisplay(ScanlookInfo& info) {
  const int mode = init_graphics(info.video_mode, "CRT");
  if (pk_max_color <= 0) {
    close_graphics();
    std::printf("\nGraphics mode %d cannot be used.\n", info.video_mode);
    return kScanlookExitError;
  }
  info.video_mode = mode;
  info.aspect = (pk_max_x + 1.0) / (pk_max_y + 1.0);
  if (pk_max_color + 1 < 254) {
    set_ega_palette(kEgaCodes);
    info.mid_value = 7;
  } else {
    LoadScanDataPalette();
    info.mid_value = 127;
  }
  info.grey_shift = ScanGreyShift(pk_max_color + 1, info.bits);
  info.scale = ComputeVerticalScale(info.samples, pk_max_y, info.time_zero_sample, info.time_window, DialoguePanelTop());
  const ScanDataArea area = ComputeScanDataArea(pk_max_x, pk_max_y, info.num_scans, info.scale.displayed_rows);
  info.data_left = area.left;
  info.data_width = area.width;
  info.zero_rows = area.bottom;
  info.data_top = area.top;
  info.view.view_first = info.first_scan;
  info.view.view_last = info.first_scan + area.width - 1;
  info.view.cursor_scan = info.first_scan + area.width / 2;
  info.view.cursor_row = 2;

  const uint64_t cols = uint64_t(pk_max_x) + 1, rows = uint64_t(pk_max_y) + 1;
  if (!GuardedResize(info.screen_copy_block, cols * rows)) {
    close_graphics();
    std::printf("Malloc problem in %s.  You need more memory.\n", "screen copy");
    return kScanlookExitError;
  }
  info.screen_copy.assign(size_t(rows), nullptr);
  for (size_t r = 0; r < rows; ++r) info.screen_copy[r] = info.screen_copy_block.data() + r * cols;
  return kScanlookExitOk;
}
