// RADSCOPE's axes and labels: one side's annotated axis in the strip of page
// between a viewport and the page edge, the number format of an annotation,
// and the user's label files (a small language of PLOTKIT drawing commands).
// Everything draws through PLOTKIT on the device that is open.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "radarfile.h"

// Axis sides.
constexpr int DA_RIGHT = 1;
constexpr int DA_LEFT = -1;
constexpr int DA_BOTTOM = -2;
constexpr int DA_TOP = 2;
constexpr int DA_TITLE = 0;

// Ticks one axis walks at most, however far its start lies from its range.
constexpr int kMaxAxisTicks = 10000;

// A side whose frame lies less than kThinStripDepth page units from the
// page's edge (on it, or almost) has its strip reach inward over the frame
// to kEdgeStripDepth page units deep.
constexpr double kThinStripDepth = 1;
constexpr double kEdgeStripDepth = 10;

// Chooses the number format of an annotation and writes it into `text`.
// `left` is the count of integer digits (0: counted from the value; negative
// for a negative value), `right` the count of decimals (-1: the decimals the
// value needs, at most 3).  Both are updated.  Returns 1, leaving `text` as it
// was, when the integer part needs more than 6 digits (counted from the value
// whatever `left` says), else 0.
int SetLabel(int& left, int& right, double value, std::string& text);

// The interval of ticks rounded up to the next value of 1, 2, 2.5, 5 or 10
// times a power of ten (its sign kept).  False when the interval cannot be
// formatted (more than 6 integer digits).
bool NiceTickInterval(double& tick_int);

// The count of tick intervals halved until ticks `axis_length` page units
// long at `pixels_per_unit` lie at least 5 pixels apart.
int ThinTickCount(int tick_num, double axis_length, double pixels_per_unit);

// One tick of an axis: its value, its length in the strip's window units
// (negative when ticks point inwards) and, when annotated, the text.
struct AxisTick {
  double value = 0;
  double length = 0;
  bool annotated = false;
  std::string text;
};

// What DrawAxis draws for one side, worked out without drawing.
struct AxisPlan {
  int status = 0;           // DrawAxis's status
  double page_width = 0;    // P = 100 × vcols / vrows
  double strip_vp[4] = {0, 0, 0, 0};   // viewport of the strip (page units)
  double strip_win[4] = {0, 0, 0, 0};  // its window
  bool edge_strip = false;  // the side lies on the page's edge (or almost): its
                            // strip reaches inward, and ticks end at the edge
  double tick_size = 0;     // t (negative inwards)
  double ano_offset = 0;    // o
  double ano_csize = 0;     // ca
  double ano_width = 0;     // aw
  double title_csize = 0;   // ct
  int tick_num = 0;         // after the defaults and the thinning
  double tick_int = 0;      // after the nice rounding
  double tick_start = 0;
  int ano_lorg = 0;
  std::vector<AxisTick> ticks;
  bool ticks_asked = false; // the side shows ticks (tick_show, a count left after
                            // the thinning): `ticks` empty then means none falls
                            // in the range, or (status 4) none can be written
  bool has_title = false;   // a title (or the display title) is written
  double title_x = 0, title_y = 0;
  int title_lorg = 0;
  double title_angle = 0;   // radians
};

// A line for a text the page does not show as asked: the words that name
// the text (one text, one name: the same text on another page of the run
// has the same one) and the whole line.
struct TextNote {
  std::string text;
  std::string line;
};

// The inputs of DrawAxis, in its argument order.
struct AxisArgs {
  int side = DA_LEFT;
  int ink = 0;
  int vcols = 0, vrows = 0;
  int tick_show = 0, tick_num = 9, tick_ano = 0, tick_skip = 0, tick_mid_skip = -1;
  int ano_left = 0, ano_right = -1;
  double axis_min = 0, axis_max = 1;
  double tick_start = 0, tick_int = 0, tick_abs_min = 0, tick_abs_max = 0;
  double title_size = 0, title_offset = 0, ano_size = 0;
  double vx1 = 0, vx2 = 0, vy1 = 0, vy2 = 0;
  std::string title;
  // DA_TITLE only: the page height the title keeps above (the top of the
  // text the top side drew), or -HUGE_VAL for none.
  double text_floor = -HUGE_VAL;
  // DA_TITLE only: the page height the title keeps below (the bottom of
  // the text of a viewport above not drawn yet), or HUGE_VAL for none.
  // Whatever is already on the page above the title (text, a frame, a
  // tick, a data area) is a ceiling too.  A title that must move under it
  // keeps above the viewport's frame, and where it does not fit is drawn
  // smaller (down to the legible size on a screen or page, half size with
  // an EPS file open) or left out.
  double text_ceiling = HUGE_VAL;
  // Works out where the text goes (for `text_top` and `text_bottom`) and
  // draws nothing.
  bool measure_only = false;
  // The viewport's number (counted from 1), for the notes below.
  int viewport_number = 0;
  // When given, gets one line for each text of the side that the page does
  // not show as asked (drawn smaller or left out), naming it and why.
  std::vector<TextNote>* notes = nullptr;
};

// Works out the strip, sizes, ticks, annotations and title of one side.
// An interval that cannot be written (status 4) leaves the side without
// ticks; its title is still worked out, as for a side whose ticks all fall
// outside its range.
AxisPlan PlanAxis(const AxisArgs& a);

// The line of one tick as DrawAxis draws it, from the frame outwards (or
// inwards), in the units of the side's strip window.
struct TickLine {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
TickLine AxisTickLine(const AxisArgs& a, const AxisTick& tick);

// A box on the page, in page units (0-P across, 0-100 up).
struct PageRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// The box of every tick line one side draws, in page units; none when the
// side draws no axis (its status is not 0, or it is the title).
std::vector<PageRect> AxisTickBoxes(const AxisArgs& a);

// Keeps the tick marks one side draws with PLOTKIT (pk_reserve), so that
// texts placed before the side is drawn keep clear of them; nothing is
// drawn.  Leaves the strip's viewport and window set when there are any.
void ReserveAxisTicks(const AxisArgs& a);

// Draws one side's axis.  Returns 0 drawn (a text with no room on the page
// is left out and noted), 1 unrecognised side, 3 degenerate viewport
// (or an axis of no length), 4 the interval cannot be formatted.  Leaves
// clipping off and the strip's viewport and window set.
int DrawAxis(int side, int ink, int vcols, int vrows, int tick_show, int tick_num, int tick_ano,
             int tick_skip, int tick_mid_skip, int ano_left, int ano_right, double axis_min,
             double axis_max, double tick_start, double tick_int, double tick_abs_min,
             double tick_abs_max, double title_size, double title_offset, double ano_size, double vx1,
             double vx2, double vy1, double vy2, const char* title);
// `text_top` and `text_bottom`, when given, get the page heights of the top
// and the bottom of the text drawn (-HUGE_VAL and HUGE_VAL when none).
int DrawAxis(const AxisArgs& a, double* text_top = nullptr, double* text_bottom = nullptr);

// Longest line of a label file kept; the rest of a longer line is dropped.
constexpr size_t kLabelLineChars = 163;

// One statement of a label file, parsed: the command's index in the table
// (or -1 when the statement is passed over), its numbers and its text.
struct LabelStatement {
  int command = -1;
  double num[6] = {0, 0, 0, 0, 0, 0};
  std::string text;
};
// The commands of the label language, in table order.
const std::vector<std::string>& LabelCommandNames();
// Splits one line (comment dropped) into its statements; statements that are
// passed over are left out.  Every number goes through the side-file word
// reader: a real must be a finite decimal number, an integer a whole number
// an int holds; a statement with any other word is passed over, and the
// first such word is named in `fault` (its line left 0) when it is given.
std::vector<LabelStatement> ParseLabelLine(std::string line, std::optional<SideFileFault>* fault = nullptr);
// True when every number of the label file `name` is one of its kind (or
// the file cannot be opened); else false, `fault` naming the first word that
// is none and its line.
bool CheckLabelFile(const char* name, SideFileFault* fault);
// Executes a label file on the current device.  1 when it cannot be opened.
// `notes`, when given, gets a line for each of its texts that reaches past
// the page's edge (cut there).
int DrawLabelFile(const char* name, std::vector<TextNote>* notes = nullptr);
