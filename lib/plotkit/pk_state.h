// PLOTKIT's own state and the helpers its modules share (not for callers).
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "plotkit.h"
#include "vdev.h"

enum class PkStream { None, Hpgl, Eps };

struct PkState {
  // Device.
  bool drawable = false;        // a screen mode or the array device is open
  bool graphics_station = false;
  int pixel_class = 0;
  int granularity_shift = 16;

  // Output stream.
  PkStream stream = PkStream::None;
  int hpgl_state = 0;           // 0 none, 1 open, -1 open failed
  bool eps_path_open = false;   // a lineto written and no stroke since
  bool eps_has_point = false;   // the PostScript current point exists
  double eps_at_x = 0, eps_at_y = 0;  // ... and where it is
  int hp_at_x = 0, hp_at_y = 0;       // where the plotter pen is

  // Pen.
  int pen_down = 0;
  int last_px = 0, last_py = 0;
  int last_hx = 0, last_hy = 0;
  // True while a label's glyphs are drawn: a stroke whose ends fall on one
  // pixel then sets that pixel (the point of '.', ':' or 'i'), where a
  // plain line of no length draws nothing.
  bool text_strokes = false;
  double last_ex = 0, last_ey = 0;

  // Scale factors (device units per viewport unit).
  double hpu = 0, ppu = 0, epu = 0;
  int hp_vp[4] = {0, 0, 0, 0};         // left, right, bottom, top
  double eps_vp[4] = {0, 0, 0, 0};     // left, right, bottom, top
  double vp_aspect = 1;

  // Window and the three mappings device = o + s × user.
  double win[4] = {0, 1, 0, 1};        // x0, x1, y0, y1
  double psx = 1, pox = 0, psy = 1, poy = 0;
  double hsx = 1, hox = 0, hsy = 1, hoy = 0;
  double esx = 1, eox = 0, esy = 1, eoy = 0;
  // Whole pixels the glyph being drawn is moved by on the screen or page
  // (not in an HP-GL or EPS stream), to keep a blank column from the glyph
  // before it; 0 outside a label.
  int glyph_dx = 0, glyph_dy = 0;

  // Line type and colours.
  int line_type = 0;
  int line_type_asked = 0;      // the number `linetype` was last given
  uint32_t dash_mask = 0xFFFFFFFFu;
  uint32_t dash_bit = 0x80000000u;
  uint16_t color15 = 0;
  uint32_t color32 = 0;
  std::array<uint8_t, 768> shadow{};
};

extern PkState g_pk_state;
inline PkState& Pk() { return g_pk_state; }

// Writes to the open HP-GL or EPS stream.
void PkWrite(const char* text, size_t n);
void PkPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// "%.3f %.3f <op>\n", as printf would write it.
void PkWriteEpsPoint(double x, double y, const char* op);
// Closes an EPS path that is open ("stroke\n").
void PkEpsStroke();

// Where the screen line and the pixel routines store pixels: the visible
// rectangle (pixels, y up) and one pixel format.
struct PkRaster {
  enum Kind { None, Fb8, Fb16, Fb32, Arr8, Arr16, Arr32 } kind = None;
  int xmin = 0, xmax = -1, ymin = 0, ymax = -1;
  int max_y = 0;
  uint8_t* fb = nullptr;
  int width = 0;
  uint32_t value = 0;
};
// The raster for the current device and pk_color; with `clip_to_viewport`
// also limited to pk_vp_pixels.
PkRaster PkCurrentRaster(bool clip_to_viewport);
// Stores one pixel when it is visible.
inline void PkPut(const PkRaster& r, int x, int y) {
  if (x < r.xmin || x > r.xmax || y < r.ymin || y > r.ymax) return;
  const int row = r.max_y - y;
  switch (r.kind) {
    case PkRaster::Fb8:
      r.fb[size_t(row) * size_t(r.width) + size_t(x)] = uint8_t(r.value);
      break;
    case PkRaster::Fb16: {
      const uint16_t v = uint16_t(r.value);
      std::memcpy(r.fb + (size_t(row) * size_t(r.width) + size_t(x)) * 2, &v, 2);
      break;
    }
    case PkRaster::Fb32:
      std::memcpy(r.fb + (size_t(row) * size_t(r.width) + size_t(x)) * 4, &r.value, 4);
      break;
    case PkRaster::Arr8:
      pk_array_8[row][x] = uint8_t(r.value);
      break;
    case PkRaster::Arr16:
      pk_array_16[row][x] = uint16_t(r.value);
      break;
    case PkRaster::Arr32:
      pk_array_32[row][x] = r.value;
      break;
    case PkRaster::None:
      break;
  }
}

// Stores the raster's value in every pixel of columns x0..x1 and rows
// y0..y1 (y up) that it shows, a row at a time: the same pixels as PkPut
// on each of them, without a call per pixel.
void PkFillRect(const PkRaster& r, int x0, int x1, int y0, int y1);

// The colour a byte of an image or a colour index stands for in the
// current device's pixel format.
uint32_t PkPixelValue(int index);
// Packs 8-bit red, green, blue and alpha into the 15-bit and 32-bit forms.
uint16_t PkPack15(int r, int g, int b, int a);
uint32_t PkPack32(int r, int g, int b, int a);

// Palette tables.
void PkDefaultPaletteTable(unsigned char rgb[768]);

// Selects the built-in stroke font (pk_font.cpp).
void PkSelectDefaultFont();

// The labels kept for the test seam (pk_font.cpp): the device opened
// afresh, pixels cleared or painted over (x0..x1, y0..y1, y up), a frame
// drawn round the viewport (x0..x1, y0..y1), the screen saved and
// restored, and the labels on it written to GPR_LABEL_LOG.
void PkLabelsClosing();  // logs the labels of a screen or page drawn on, then forgets them
void PkLabelsErased(int x0, int x1, int y0, int y1);
void PkLabelsFramed(int x0, int x1, int y0, int y1);
void PkLabelsSaved();
void PkLabelsRestored();
void PkLabelsLogged(const char* what);
// The pixels a character of the font, size and direction in force takes
// along its line (the advance of "0"), and the direction in degrees
// counter-clockwise from level (pk_font.cpp).
double PkCharPixels();
double PkTextAngle();

// A box of user units (x0..x1, y0..y1) in pixels of the viewport in force
// (y up), as x0, x1, y0, y1 in order.
struct PkPixelBox {
  double x0, x1, y0, y1;
};
inline PkPixelBox PkUserToPixels(double x0, double x1, double y0, double y1) {
  const PkState& g = Pk();
  const double ax = x0 * g.psx + g.pox, bx = x1 * g.psx + g.pox;
  const double ay = y0 * g.psy + g.poy, by = y1 * g.psy + g.poy;
  return {ax < bx ? ax : bx, ax < bx ? bx : ax, ay < by ? ay : by, ay < by ? by : ay};
}

// The device's last column and row that can be drawn on.
inline int PkLastColumn() { return pk_array_cols > 0 && pk_mode == 0 ? pk_array_cols - 1 : pk_max_x; }
inline int PkLastRow() { return pk_array_rows > 0 && pk_mode == 0 ? pk_array_rows - 1 : pk_max_y; }

// The shapes kept beside the labels (pk_layout.cpp), following them: all
// forgotten, those inside a cleared rectangle (pixels, y up) forgotten, the
// list saved and restored with the screen, and the list written to the
// label log.
void PkShapesForget();
void PkShapesErased(int x0, int x1, int y0, int y1, bool over_saved_screen);
void PkShapesSaved();
void PkShapesRestored();
bool PkShapesAny();
void PkShapesLogged(std::FILE* log);

// A pixel coordinate moved by `by` whole pixels, held inside int.
inline int PkShiftedPixel(int at, int by) {
  return int(std::clamp<long long>((long long)at + by, INT_MIN, INT_MAX));
}
