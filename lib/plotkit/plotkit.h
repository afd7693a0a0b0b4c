// PLOTKIT: the plotting and video library of the display programs.
//
// One device at a time: a screen mode of the virtual display adapter
// (vdev.h), the in-memory page ("array device", mode 0), and, beside the
// screen, an HP-GL or EPS stream.  The caller sets the public `pk_`
// settings, opens with `init_graphics`, draws, and closes with
// `close_graphics`.  Nothing here reports errors by status: `init_graphics`
// returns the mode actually set and falls back silently.
//
// Coordinates: the viewport is in hundredths of the device's shorter side,
// the window maps user units onto it, y grows upwards on every device.
//
// Files: an output file is written under a temporary name beside it and
// renamed to its own name by `close_graphics` (or by the next opening);
// when a write failed the temporary file is removed instead.  The printer
// ("PRINTER", "PLOTTER") is the file or device that GPR_PRINTER names; with
// GPR_PRINTER unset the printer cannot be opened.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" {

// ---------------------------------------------------------------- settings
// Written by the caller before `init_graphics`.
extern int pk_p1p2[4];     // HP-GL plotting area P1x, P1y, P2x, P2y (plotter units)
extern int pk_rotate;      // 1: wrap HP-GL for a PCL printer, rotated by 90 degrees
extern int pk_copies;      // EPS copies
extern int pk_bbox[4];     // EPS bounding box x1, y1, x2, y2 (points)
extern int pk_postscript;  // 1: the output file (or printer) gets EPS, 0: HP-GL; -1 after a failed open
extern char pk_font_dir[260];  // folder of the stroke fonts (the suite's own, or GPR_FONT_DIR)

// The array device (mode 0): size and colour count are the caller's (or
// those of the previous opening); rows are the caller's, one pointer per
// row, top row first: bytes when pk_max_color is 255, 15-bit packed colours
// when 32767, 32-bit packed colours when 16777215.
extern unsigned char** pk_array_8;
extern uint16_t** pk_array_16;
extern uint32_t** pk_array_32;
// Columns and rows the array rows really have (0: the device size).  The
// scale still comes from pk_max_x and pk_max_y; drawing beyond these is dropped.
extern int pk_array_cols;
extern int pk_array_rows;

// Results of `init_graphics`.
extern int pk_mode;       // mode actually set; 0 = array device
extern int pk_max_x;      // device width - 1
extern int pk_max_y;      // device height - 1
extern int pk_max_color;  // colours - 1 (0 in text mode)
extern FILE* pk_fp;       // the HP-GL or EPS stream, or null
extern int pk_vp_pixels[4];  // viewport in pixels: x0, x1, y0, y1 (y up)
extern int pk_color;      // current colour index (callers may store into it before plot_pixel)

// Drawing and label settings.
extern int pk_clip;       // 1: screen drawing limited to the viewport
extern int pk_fill;       // 1: rectangle and wedge are filled
extern int pk_lorg;
extern double pk_ldir_sin;
extern double pk_ldir_cos;
extern double pk_csize;

// ---------------------------------------------------------------- devices
// Opens `device` ("CRT", "PRINTER", "PLOTTER", a file name; any name with
// mode 0) in screen mode |mode|; a negative mode keeps the framebuffer when
// it has the new mode's size and format.  Returns the mode set.
int init_graphics(int mode, const char* device);
// Finishes and closes the HP-GL or EPS stream and returns to text mode.
void close_graphics(void);
// Finishes the HP-GL or EPS stream now and puts its file in place, keeping
// the screen: the trailer as close_graphics writes it (the EPS trailer only
// while pk_postscript is 1, so a caller that wrote its own clears it
// first).  1 when the file was written, 0 when a write, the close or the
// rename failed (the file is then removed) or no stream was open.
int pk_close_stream(void);
// 1 Graphics Station, 2 ATI, 3 Paradise, 4 Tseng, 5 SpeedStar, -1 none.
int detect_adapter(void);
// 1 when |mode| is a screen mode of the table init_graphics sets (the
// adapter may still lack it), 0 for a code it does not know.
int pk_mode_known(int mode);

// ---------------------------------------------------------------- drawing
void viewport(double x0, double x1, double y0, double y1);
void window(double x0, double x1, double y0, double y1);
void pen(int n);
void linetype(int n);
// pen < 0: the pen goes down (odd) or up (even) before the move; pen > 0:
// likewise after it; 0 keeps the pen state.
void plot(double x, double y, int pen);
void plot_pixel(int x, int y);
void clip(void);
void unclip(void);
void fill(void);
void unfill(void);
// Loads the 8514/A scissor with a pixel rectangle (y up); no effect in
// other modes.
void pk_scissor(int x0, int x1, int y0, int y1);

// ---------------------------------------------------------------- shapes
// Angles in radians clockwise from +y; steps below or equal to 0 draw nothing.
void frame(void);
void circle(double x, double y, double r, double step);
void arc(double x, double y, double r, double a0, double a1, double step);
void wedge(double x, double y, double r, double a0, double a1, double step);
void ellipse(double x, double y, double a, double b, double rot, double step);
void rectangle(double x, double y, double h, double w);

// ---------------------------------------------------------------- text
// Writes `text` at (x, y) in user units in the selected stroke font, placed
// by pk_lorg (1 upper left, 2 middle left, 3 lower left, 4-6 centred, 7-9
// right), turned by pk_ldir_sin/pk_ldir_cos, in cells of pk_csize × 2 % of
// the viewport's longer side.  Restores the line type; leaves the pen up.
void label(double x, double y, const char* text);
// A name containing "pk" selects the built-in font; any other name is
// looked for as given, with ".fon", and both again in pk_font_dir.  A font
// file that is missing or damaged selects the built-in font.
void pk_select_font(const char* name);
void lorg(int n);
void ldir(double angle);  // radians, counter-clockwise from the x axis
void csize(double size);
// The box `label(x, y, text)` would draw in, in user units (x0, x1, y0,
// y1), with the font, origin, direction and size in force; nothing is
// drawn.  Returns 0, and the point as the box, when the text has no stroke.
int label_extent(double x, double y, const char* text, double box[4]);
// The lowest capitals a stroke-font text on the screen can be read at, in
// pixels: a text lower than that cannot be read.  Where a text does not
// fit at that size it is shortened, never shrunk.
constexpr double kLegibleCapPixels = 7;
// `size`, or the smallest larger size (to a hundredth) at which a capital
// "H" of the font in force stands kLegibleCapPixels high on the device in
// the viewport and window in force.  The label settings are left as they
// were.
double pk_legible_size(double size);

// Test seam: the labels on the screen or the in-memory page, each as its
// pixel box (y up) with the device's last column and row.  A label cleared
// or painted over by clear_viewport or put_image leaves the list; opening a
// device empties it; save_screen and restore_screen take it along.
// The list is kept whenever a screen or the in-memory page is open (texts
// placed by pk_place_label keep clear of it); pk_record_labels empties it
// (and the shapes), whatever its argument.
// GPR_LABEL_LOG, when set, names a file that gets the list at every
// screenshot and when the in-memory page closes, followed by the labels
// drawn but no longer readable: "cut" where a clearing took part of one
// (over a screen saved to be restored, such a label leaves the list until
// restore_screen brings it back) or where one reaches more than half a
// pixel past the screen's or page's edge,
// "covered" where a panel lies over one (a viewport cleared and then
// framed, unless the screen was saved to be restored), "over" where one
// was drawn over a label already there.  Cut and covered labels stay
// listed until the whole screen is cleared or the label is drawn again
// whole; a label over another until it, or every label under it, is
// cleared away.
// Each line of the log reads "x0 y0 x1 y1 max_x max_y cap text"; after
// its "strokes" line a line "dir ANGLE CHAR" gives the label's direction
// (degrees counter-clockwise from level) and its character width.
struct PkLabelRecord {
  double x0, x1, y0, y1;
  int max_x, max_y;
  double cap;  // pixels a capital "H" of the label's font and size stands high
  double dir;  // degrees counter-clockwise from level, -180 to 180
  double ch;   // pixels a character of the label's font and size takes along its line (the advance of "0")
  std::string text;  // the whole text, however long
};
void pk_record_labels(int on);
int pk_recorded_label_count(void);
const PkLabelRecord* pk_recorded_label(int i);
// The labels no longer readable, as the log lists them; `*cut` (when not
// null) becomes 1 for a cut label, 0 for one under a panel, 2 for one
// drawn over another label.
int pk_hidden_label_count(void);
const PkLabelRecord* pk_hidden_label(int i, int* cut);

// ---------------------------------------------------------------- layout
// Beside its labels, the library keeps the shapes on the screen or the
// in-memory page that a text must keep clear of: the frames (every
// `frame()` is kept by itself: its four sides are lines, its inside free),
// and the tick marks and data areas a caller reserves.  They live as the
// labels do: opening a device empties the list, a clearing or an image
// that takes one whole removes it, save_screen and restore_screen take them
// along, pk_record_labels starts both lists afresh.  GPR_LABEL_LOG lists
// them under each screen, one line each:
// "shape KIND x0 y0 x1 y1 max_x max_y" with KIND "frame", "tick", "data"
// or "line" (pixel boxes, y up, as the label lines give theirs).  A
// clearing that takes part of a frame leaves the pieces of its sides still
// drawn, each a "line" (the box of a piece of a side); a tick mark or data
// area cleared in part stays whole, except over a screen saved to be
// restored, where the boxes of its pieces around the clearing stay.
constexpr int PK_SHAPE_FRAME = 1;
constexpr int PK_SHAPE_TICK = 2;
constexpr int PK_SHAPE_DATA = 3;
constexpr int PK_SHAPE_LINE = 4;  // a piece of a frame's side (kept by PLOTKIT only)
// Keeps a shape of `kind` over x0..x1, y0..y1 in user units of the window
// in force (a tick mark: the box of its line).  Nothing is drawn.
void pk_reserve(int kind, double x0, double x1, double y0, double y1);
struct PkShapeRecord {
  int kind;
  double x0, x1, y0, y1;  // pixels, y up
  int max_x, max_y;
};
int pk_recorded_shape_count(void);
const PkShapeRecord* pk_recorded_shape(int i);

// Placing a text among what is on the screen or page.  pk_place_label
// draws `text` as label(x, y, text) would, with the label settings in
// force, where its box meets nothing: no label, no frame's side, tick mark
// or data area kept on the screen or page, none of the caller's `others`,
// and stays on the screen or page.  It keeps half a character from a text
// of its direction on its line, and a pixel from any other text, frame
// side or data area.  Where the place asked meets something,
// the text moves to the nearest free place inside `room` (the box, in user
// units, its box may take: the caller says so which ways and how far it
// may go), `gap` pixels clear of what it meets (a third of that, a pixel
// at least, where the full gap leaves no place; the gap shrinks with the
// text); where none is free, it is
// set smaller a step at a time and placed likewise, down to the smallest
// size it may take: the legible size (pk_legible_size), with an HP-GL or
// EPS stream open too.  Where even that size has no free place, nothing is
// drawn.  A text placed as asked draws exactly as label() does; a text
// asked smaller than the legible size is set at the legible size.  The library says nothing:
// the caller tells the user what was moved, shrunk or left out.  With
// `measure_only` set, it works out the same place, size and status and
// draws nothing (a caller that weighs the place before the text is drawn).
// With `moves` set it moves along that axis only, and with `reach` no
// farther than that each way; a text that would be drawn flat (a figure of
// it less than half a pixel wide or high) is left out with `flat` set.
enum { PK_PLACED = 0, PK_MOVED = 1, PK_SHRUNK = 2, PK_LEFT_OUT = 3 };
enum { PK_MOVES_ANY_WAY = 0, PK_MOVES_ALONG_X = 1, PK_MOVES_ALONG_Y = 2 };
struct PkPlaceRule {
  double room[4];           // x0, x1, y0, y1 in user units
  double gap;               // pixels between a moved text and what it keeps clear of
  const double* others;     // more boxes to keep clear of, 4 user units each (x0, x1, y0, y1)
  int other_count;
  int measure_only;         // nonzero: work out the place only, draw nothing
  int moves;                // PK_MOVES_ANY_WAY, or along x (or y) only: the way the text reads as what it names
  double reach;             // pixels at most the text moves from its place each way; 0: as far as the room goes
};
struct PkPlacedText {
  int status;               // PK_PLACED, PK_MOVED, PK_SHRUNK or PK_LEFT_OUT
  double x, y, size;        // the point and pk_csize it was drawn at (or asked, when left out)
  char met[112];            // what the place asked met: "label \"TEXT\"", "a frame", "a tick mark",
                            // "the data area", "another text", "the edge of the page"; empty when nothing
  int flat;                 // left out as drawn at no width or height (less than half a pixel one way)
};
// Returns the status.  Without a screen or page open the text is drawn as asked.
int pk_place_label(double x, double y, const char* text, const PkPlaceRule* rule, PkPlacedText* placed);

// ---------------------------------------------------------------- raster
// Copies image rows r0.. and columns c0.. into the viewport, from its top
// left pixel, one byte per pixel; c1 and r1 end the ranges (not included).
void put_image(unsigned char** rows, int c0, int c1, int r0, int r1);
void clear_viewport(void);
// Whole-screen copies, 1024 bytes per row, top row first (modes 1024, 261, 56).
void save_screen(unsigned char** rows);
void restore_screen(unsigned char** rows);
// A table of n rows of `bytes` bytes each; null when it cannot be allocated.
unsigned char** alloc_rows(int n, int bytes);
void free_rows(unsigned char** rows, int n);

// ---------------------------------------------------------------- palettes
void set_palette(const unsigned char rgb[768]);
void default_palette(void);
void grey(void);
void spectrum(void);
void spectrum_rev(void);
void custom_palette1(unsigned char rgb[768]);
void custom_palette2(unsigned char rgb[768]);
void custom_palette3(unsigned char rgb[768]);
// Loads the 16 attribute registers of the 16-colour modes.
void set_ega_palette(const signed char regs[16]);

}  // extern "C"
