// SCANLOOK's image operations that need no screen: the time-axis tick rule,
// background removal and time-variable gain over rows of display values,
// tick marks and the lateral correction between them, and the diffraction
// hyperbola.  They work on rows of bytes (image[row][column]) and plain
// numbers, so the viewer and the tests call them alike.
#pragma once

#include <span>
#include <string>
#include <vector>

// ---------------------------------------------------------------- time axis
// Interval between the ticks of a time axis spanning `window_ns`.
double TimeTickInterval(double window_ns);
// Which ticks of the time axis carry their number, as every n-th: 1 where
// ticks `spacing` pixels apart leave a blank pixel row between the strokes
// of numbers `number_height` pixels high, wherever the ticks fall on the
// pixel grid, else the least n that does (at most one
// number per axis for a spacing of 0 or less, or one that is no number).
int TimeNumberEvery(double spacing, double number_height);

// ---------------------------------------------------------------- grey levels
// The grey scale of the image: mid value and largest value (127 and 255 in
// the 256-colour modes, 7 and 15 in the 16-colour modes).
struct GreyScale {
  int mid = 127;
  int max = 255;
};
GreyScale GreyScaleFor(int max_color);

// Adds (sign +1) or subtracts (sign -1) average[r] from rows[r][c0..c1) for
// every row r of `average`, clamped to 0..max.
void ShiftRowsByAverage(unsigned char* const* rows, std::span<const int> average, int c0, int c1, int sign,
                        const GreyScale& grey);

// The gain factor of each displayed row k = 1 .. rows (element k - 1):
// m × ((k - tz) × dt)^e below time zero, 0 at and above it.  A factor that
// is not a finite number is 0.
std::vector<double> GainRowFactors(double m, double e, int tz_row, double dt, int rows);
// Applies the factors: value = trunc(clamp((value - mid) × g, -mid, max - mid) + mid)
// over rows[k][c0..c1).
void ApplyGainRows(unsigned char* const* rows, std::span<const double> factors, int c0, int c1,
                   const GreyScale& grey);

// ---------------------------------------------------------------- marks
enum ScanlookMarkState : int {
  kMarksNone = 0,       // nothing pending
  kMarksPresent = 1,    // marks present: a lateral correction is possible
  kMarksReference = 2,  // exactly two marks set by hand: they give the reference spacing
};

// Inserts `column` into the ascending list; a lone mark at column 0 (the
// reader's stand-in) is replaced.  False (nothing changed) when listed.
bool InsertMark(std::vector<int>& marks, int column);
// Removes `column` from the list; false when it is not listed.
bool EraseMark(std::vector<int>& marks, int column);
// The mark state after A with `count` marks: 1 above one mark, 2 for
// exactly two, else `state` unchanged.
int MarkStateAfterAdd(int state, int count);
// The last display row (exclusive) of a mark bar that starts two rows
// below the first data row: 20 rows per sample-per-row unit, clipped to the
// displayed rows.  Rows are counted from the first data row.
int MarkBarEnd(int rows_per_sample, int samples_per_row, int displayed_rows);

// ---------------------------------------------------------------- lateral correction
inline constexpr int kLateralPatterns = 32;
struct KeepSkip {
  int keep;
  int skip;
};
// The (keep, skip) pairs of pattern `index` (0..31).
std::span<const KeepSkip> LateralPattern(int index);
// The pattern for a ratio of reference spacing to interval size: 1 + the
// largest j with table[j] < ratio, 0 for a ratio of at most 0.1.  The debug
// lines for each j tried go to `debug` when given.
int PatternIndex(double ratio, std::string* debug = nullptr);

struct LateralPlan {
  bool moved = false;          // columns were rearranged
  bool almost_all_marked = false;  // DZT: nearly every scan carries a mark
  int reference = 0;           // the reference spacing afterwards
  int out_begin = 0;           // first output column (the first mark)
  std::vector<int> source;     // source column of output column out_begin + i
  std::vector<int> marks;      // the marks at their output columns
  int new_end = 0;             // image end column afterwards (exclusive)
};
// Plans the correction of columns [marks[0], image_end) for marks in
// ascending order: each interval between marks keeps the columns its
// pattern selects, the columns from the last mark on are kept.  `dzt` and
// `scans_read` give the almost-all-marked rule.  The debug lines go to `debug`.
LateralPlan PlanLateralCorrection(std::span<const int> marks, int image_end, int reference, bool dzt,
                                  int scans_read, std::string* debug);
// Moves the columns of `rows` (each at least old_end wide) as the plan says
// and sets columns new_end .. old_end - 1 to 0.  `column_map` gets the
// source's entry for every output column.
void ApplyLateralPlan(const LateralPlan& plan, unsigned char* const* rows, int row_count, int old_end,
                      std::vector<int>& column_map);

// ---------------------------------------------------------------- hyperbola
struct HyperbolaShape {
  double permittivity = 4.0;  // relative
  double radius = 0.01;       // target radius, m
  double offset = 0.0;        // source-receiver offset, m
};
// Two-way time (ns) at horizontal distance x (m) from the apex of a target
// whose top reflection comes at `cursor_time` ns.
double HyperbolaTime(const HyperbolaShape& shape, double cursor_time, double x);
// Depth (m) of a reflection at `cursor_time` ns for the permittivity.
double HyperbolaDepth(double permittivity, double cursor_time);
// Times of the curve at scan offsets i = 0, 1, ... (i × spacing metres)
// while they do not exceed `time_end` and i <= max_offset.
std::vector<double> HyperbolaCurve(const HyperbolaShape& shape, double cursor_time, double spacing,
                                   double time_end, int max_offset);
