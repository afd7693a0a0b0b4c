// SCANLOOK's image operations that need no screen (see scanlook_ops.h).
#include "scanlook_ops.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform.h"

// ---------------------------------------------------------------- time axis
double TimeTickInterval(double window_ns) {
  // Picks the largest of 10000, 1000, 100, 10 and 1 that the window exceeds, or 0.1 if none, then
  // refines it by how many of those fit: a 350 window gives decade 100 and n = 3, so ticks every
  // 20; a 1200 window gives n = 1 and ticks every 100.
  double decade = 0.1;
  if (window_ns > 10000) decade = 10000;
  else if (window_ns > 1000) decade = 1000;
  else if (window_ns > 100) decade = 100;
  else if (window_ns > 10) decade = 10;
  else if (window_ns > 1) decade = 1;
  const double ratio = std::trunc(window_ns / decade);
  // Capping at 100 keeps the int conversion in range for huge windows and sends NaN to the
  // plain-decade case, since the comparison fails for it.
  const int n = ratio < 100 ? int(ratio) : 100;
  if (n == 1) return decade / 10;
  if (n == 2 || n == 3) return decade / 5;
  if (n == 4 || n == 5) return decade / 2;
  return decade;
}

// Returns how many ticks apart numbers go so that a blank row separates them: spacing 5 and height
// 12 need 14 rows, floor(14 / 5) + 1 = 3, so every third tick, 15 pixels apart.
int TimeNumberEvery(double spacing, double number_height) {
  constexpr int kNoSecond = 1 << 20;  // more ticks than any axis has
  // A zero, negative or NaN spacing or a non-finite height yields a step no axis reaches, so only
  // the first tick is numbered.
  if (!(spacing > 0) || !std::isfinite(number_height)) return kNoSecond;
  // A number's strokes land on the pixel rows their points fall in, from
  // the row of its box's bottom to the row of its top.  A blank row stays
  // between two numbers only where the upper one's box starts two rows
  // past the row the lower one's box ends in: its height and two pixels.
  const double need = std::max(number_height, 0.0) + 2;
  const double n = std::floor(need / spacing) + 1;
  return n < kNoSecond ? int(n) : kNoSecond;
}

// ---------------------------------------------------------------- grey levels
GreyScale GreyScaleFor(int max_color) {
  // Palettes under 254 colors get the 7/15 pair and all others 127/255; the operations below treat
  // mid as the zero level and max as the clamp ceiling.
  if (max_color < 254) return GreyScale{7, 15};
  return GreyScale{127, 255};
}

namespace {

// Applies a 256-entry table to a run of bytes.
void MapRun(unsigned char* p, int n, const std::array<unsigned char, 256>& table) {
  for (int i = 0; i < n; ++i) p[i] = table[p[i]];
}

}  // namespace

// Adds sign × average[r] to every byte of row r in columns [c0, c1), clamped to 0..grey.max; rows
// must hold at least average.size() pointers.
void ShiftRowsByAverage(unsigned char* const* rows, std::span<const int> average, int c0, int c1, int sign,
                        const GreyScale& grey) {
  if (c1 <= c0) return;
  std::array<unsigned char, 256> table{};
  for (size_t r = 0; r < average.size(); ++r) {
    // Done in long so a large average times sign cannot overflow int before clamping.
    const long delta = long(sign) * long(average[r]);
    // One table per row turns the per-pixel work into a lookup: with max 255, average 10 and sign
    // -1, value 5 maps to 0 and 200 to 190.
    for (int v = 0; v < 256; ++v) table[size_t(v)] = (unsigned char)std::clamp(long(v) + delta, 0L, long(grey.max));
    MapRun(rows[r] + c0, c1 - c0, table);
  }
}

// Entry k - 1 holds row k's factor m × ((k - tz_row) × dt)^e; rows up to tz_row stay 0, e.g. m =
// 2, e = 1, tz_row = 3, dt = 0.5 gives row 5 a factor of 2. Negative rows give an empty vector.
std::vector<double> GainRowFactors(double m, double e, int tz_row, double dt, int rows) {
  std::vector<double> g(size_t(std::max(rows, 0)), 0.0);
  for (int k = 1; k <= rows; ++k) {
    if (k <= tz_row) continue;
    const double f = m * std::pow(double(k - tz_row) * dt, e);
    // An infinite or NaN power, such as dt = 0 with negative e, becomes 0 rather than poisoning
    // the table.
    g[size_t(k - 1)] = std::isfinite(f) ? f : 0.0;
  }
  return g;
}

// Scales each pixel's distance from grey.mid by its row's factor; a zero factor, as GainRowFactors
// gives rows up to tz_row, turns the whole row mid grey.
void ApplyGainRows(unsigned char* const* rows, std::span<const double> factors, int c0, int c1,
                   const GreyScale& grey) {
  if (c1 <= c0) return;
  std::array<unsigned char, 256> table{};
  const double lo = -grey.mid, hi = grey.max - grey.mid;
  for (size_t k = 0; k < factors.size(); ++k) {
    for (int v = 0; v < 256; ++v) {
      // With 127/255 and factor 2, value 200 gives 146, clamped to hi = 128, then 255; value 100
      // gives -54, hence 73.
      double x = double(v - grey.mid) * factors[k];
      // An infinite factor times a zero distance is NaN; treating it as 0 maps the mid level to
      // itself.
      if (std::isnan(x)) x = 0;
      table[size_t(v)] = (unsigned char)std::clamp(std::trunc(std::clamp(x, lo, hi) + grey.mid), 0.0,
                                                   double(grey.max));
    }
    MapRun(rows[k] + c0, c1 - c0, table);
  }
}

// ---------------------------------------------------------------- marks
bool InsertMark(std::vector<int>& marks, int column) {
  // A lone 0 stands for an empty list, so the first real column replaces it instead of being
  // inserted after it; adding 0 then reports a duplicate.
  if (marks.size() == 1 && marks[0] == 0) {
    if (column == 0) return false;
    marks[0] = column;
    return true;
  }
  // marks must be sorted ascending; the insert keeps it sorted and free of duplicates.
  auto at = std::lower_bound(marks.begin(), marks.end(), column);
  if (at != marks.end() && *at == column) return false;
  marks.insert(at, column);
  return true;
}

// Returns false when the column is absent; removing the last mark leaves the vector empty, not
// holding the 0 placeholder.
bool EraseMark(std::vector<int>& marks, int column) {
  auto at = std::lower_bound(marks.begin(), marks.end(), column);
  if (at == marks.end() || *at != column) return false;
  marks.erase(at);
  return true;
}

// Two marks make the reference state, more than two the marks-present state; a lower count keeps
// the state as given.
int MarkStateAfterAdd(int state, int count) {
  if (count == 2) return kMarksReference;
  if (count > 1) return kMarksPresent;
  return state;
}

int MarkBarEnd(int rows_per_sample, int samples_per_row, int displayed_rows) {
  // Rows 2 .. 20 × rows per sample / samples per row, inclusive; the
  // quotient is taken as a real number, so that data with several samples
  // per row still shows its bar.
  const double per = samples_per_row > 0 ? double(rows_per_sample) / double(samples_per_row) : 0.0;
  // rows_per_sample 1 and samples_per_row 4 give per 0.25, last 5 and end 6; a zero
  // samples_per_row gives per 0 and end 2.
  const long last = long(std::trunc(20.0 * per));
  // The end is held to at least 2 and to at most displayed_rows, or 2 when fewer rows show.
  return int(std::clamp(last + 1, 2L, long(std::max(displayed_rows, 2))));
}

// ---------------------------------------------------------------- lateral correction
namespace {

constexpr std::array<double, 31> kPatternBrackets = {
    0.1,   0.111, 0.125, 0.143, 0.167, 0.2,   0.222, 0.25,  0.286, 0.3,   0.333,
    0.375, 0.4,   0.428, 0.444, 0.5,   0.555, 0.571, 0.6,   0.625, 0.667, 0.7,
    0.714, 0.75,  0.777, 0.8,   0.833, 0.857, 0.875, 0.888, 0.9};

// Every pattern's pairs, and where each pattern starts and ends in the list.
constexpr KeepSkip kPairs[] = {
    {1, 9},                                  // 0
    {1, 8},                                  // 1
    {1, 7},                                  // 2
    {1, 6},                                  // 3
    {1, 5},                                  // 4
    {1, 4},                                  // 5
    {1, 4}, {1, 3},                          // 6
    {1, 3},                                  // 7
    {1, 3}, {1, 2},                          // 8
    {1, 3}, {1, 2}, {1, 2},                  // 9
    {1, 2},                                  // 10
    {1, 2}, {1, 2}, {1, 1},                  // 11
    {1, 2}, {1, 1},                          // 12
    {1, 2}, {1, 1}, {1, 1},                  // 13
    {1, 2}, {1, 1}, {1, 1}, {1, 1},          // 14
    {1, 1},                                  // 15
    {2, 1}, {1, 1}, {1, 1}, {1, 1},          // 16
    {2, 1}, {1, 1}, {1, 1},                  // 17
    {2, 1}, {1, 1},                          // 18
    {2, 1}, {2, 1}, {1, 1},                  // 19
    {2, 1},                                  // 20
    {3, 1}, {2, 1}, {2, 1},                  // 21
    {3, 1}, {2, 1},                          // 22
    {3, 1},                                  // 23
    {4, 1}, {3, 1},                          // 24
    {4, 1},                                  // 25
    {5, 1},                                  // 26
    {6, 1},                                  // 27
    {7, 1},                                  // 28
    {8, 1},                                  // 29
    {9, 1},                                  // 30
    {1, 0},                                  // 31
};
// Pair counts per pattern, in the order of kPairs; the static_assert below checks they add up to
// its length.
constexpr int kPairCounts[kLateralPatterns] = {1, 1, 1, 1, 1, 1, 2, 1, 2, 3, 1, 3, 2, 3, 4, 1,
                                               4, 3, 2, 3, 1, 3, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1};

// Prefix sum of the counts, constexpr so the static_assert can evaluate it.
constexpr int PairStart(int index) {
  int at = 0;
  for (int i = 0; i < index; ++i) at += kPairCounts[i];
  return at;
}
static_assert(PairStart(kLateralPatterns) == int(sizeof kPairs / sizeof kPairs[0]),
              "every pattern's pairs are listed");

}  // namespace

std::span<const KeepSkip> LateralPattern(int index) {
  // Out-of-range indices fall back to the first or last pattern rather than reading past the
  // table.
  index = std::clamp(index, 0, kLateralPatterns - 1);
  return std::span<const KeepSkip>(kPairs + PairStart(index), size_t(kPairCounts[index]));
}

int PatternIndex(double ratio, std::string* debug) {
  for (int j = 30; j >= 0; --j) {
    if (debug != nullptr) *debug += FormatText("\n j=%d  alch=%lf", j, kPatternBrackets[size_t(j)]);
    // Strict less-than: a ratio exactly 0.3 skips that bracket and lands on pattern 9.
    if (kPatternBrackets[size_t(j)] < ratio) return j + 1;
  }
  return 0;
}

// Compresses each span between consecutive marks toward the smallest span so marks end evenly
// spaced; columns before the first mark stay, columns after the last are copied unchanged.
LateralPlan PlanLateralCorrection(std::span<const int> marks_in, int image_end, int reference, bool dzt,
                                  int scans_read, std::string* debug) {
  LateralPlan plan;
  plan.reference = reference;
  plan.new_end = image_end;
  // Only marks inside the image take part.
  std::vector<int> marks;
  for (int m : marks_in)
    if (m >= 0 && m < image_end && (marks.empty() || m > marks.back())) marks.push_back(m);
  plan.marks = marks;
  if (marks.size() <= 1) return plan;
  // When almost every scan carries a mark there is nothing to even out: the plan keeps moved
  // unset.
  if (dzt && std::abs(scans_read - int(marks.size())) < 2) {
    plan.reference = 1;
    plan.almost_all_marked = true;
    return plan;
  }
  const int count = int(marks.size());
  int mindif = reference;
  for (int i = 0; i + 1 < count; ++i) {
    const int mdif = marks[size_t(i) + 1] - marks[size_t(i)];
    // Gaps under 10 columns are ignored when finding the target, and the passed reference caps it.
    if (mdif >= 10) {
      if (debug != nullptr) *debug += FormatText("i=%d  mdif=%d  marks=%d\n", i, mdif, marks[size_t(i)]);
      mindif = std::min(mindif, mdif);
    }
  }
  plan.reference = mindif;
  if (debug != nullptr) *debug += FormatText("mcnt=%d  mindif=%d\n", count, mindif);

  plan.moved = true;
  plan.out_begin = marks[0];
  plan.source.reserve(size_t(image_end - marks[0]));
  for (int i = 0; i + 1 < count; ++i) {
    const int begin = marks[size_t(i)], next = marks[size_t(i) + 1];
    plan.marks[size_t(i)] = plan.out_begin + int(plan.source.size());
    // With reference 20, a 40-column gap gives ratio 0.5, pattern 15 ({1, 1}), keeping 20 columns;
    // a gap of 20 or less gives pattern 31, keeping all.
    const double ratio = double(plan.reference) / double(next - begin);
    const int algo = PatternIndex(ratio, debug);
    if (debug != nullptr) *debug += FormatText("\n i=%d  mratio=%lf  algo=%d\n", i, ratio, algo);
    const std::span<const KeepSkip> pattern = LateralPattern(algo);
    size_t q = 0;
    int col = begin;
    while (col < next) {
      const KeepSkip pair = pattern[q];
      // The keep loop stops at the next mark; a skip may overshoot it, which only ends the loop,
      // as the next span restarts at its own mark.
      for (int k = 0; k < pair.keep && col < next; ++k) plan.source.push_back(col++);
      col += pair.skip;
      q = (q + 1) % pattern.size();
    }
  }
  plan.marks[size_t(count) - 1] = plan.out_begin + int(plan.source.size());
  for (int col = marks[size_t(count) - 1]; col < image_end; ++col) plan.source.push_back(col);
  plan.new_end = plan.out_begin + int(plan.source.size());
  return plan;
}

// Copies each kept column into place per row and zeroes [new_end, old_end) so no stale data
// lingers past the new end.
void ApplyLateralPlan(const LateralPlan& plan, unsigned char* const* rows, int row_count, int old_end,
                      std::vector<int>& column_map) {
  if (!plan.moved) return;
  const int n = int(plan.source.size());
  for (int r = 0; r < row_count; ++r) {
    unsigned char* row = rows[r];
    // Output columns never lie right of their source, so a forward copy is safe.
    for (int i = 0; i < n; ++i) row[plan.out_begin + i] = row[plan.source[size_t(i)]];
    if (old_end > plan.new_end) std::fill(row + plan.new_end, row + old_end, (unsigned char)0);
  }
  const size_t need = size_t(std::max(old_end, plan.new_end));
  // column_map grows as identity so untouched columns map to themselves.
  if (column_map.size() < need) {
    const size_t had = column_map.size();
    column_map.resize(need);
    for (size_t c = had; c < need; ++c) column_map[c] = int(c);
  }
  // Composes with earlier plans: each output column inherits its source's original column; sources
  // are increasing and never left of their target, so no entry is read after being overwritten.
  for (int i = 0; i < n; ++i)
    column_map[size_t(plan.out_begin + i)] = column_map[size_t(plan.source[size_t(i)])];
}

// ---------------------------------------------------------------- hyperbola
double HyperbolaTime(const HyperbolaShape& shape, double cursor_time, double x) {
  // 3.333... is 1 / 0.3; z adds half the cursor time to the radius term, so with radius 0 and
  // offset 0 the apex at x = 0 returns cursor_time, e.g. 20 for 20. A negative cursor time clamps
  // z to d, giving 0 at the apex.
  const double s = 3.33333333 * std::sqrt(std::fabs(shape.permittivity));
  const double d = shape.radius * s;
  const double z = std::max(0.5 * cursor_time + d, d);
  const double h = shape.offset / 2;
  return std::sqrt(s * s * (x - h) * (x - h) + z * z) + std::sqrt(s * s * (x + h) * (x + h) + z * z) - 2 * d;
}

double HyperbolaDepth(double permittivity, double cursor_time) {
  // 0.15 is half the 0.3 behind HyperbolaTime's constant, turning the two-way time into one-way
  // depth: time 20 with permittivity 9 gives 1.0.
  return cursor_time * 0.15 / std::sqrt(std::fabs(permittivity));
}

std::vector<double> HyperbolaCurve(const HyperbolaShape& shape, double cursor_time, double spacing,
                                   double time_end, int max_offset) {
  std::vector<double> times;
  // Samples offsets 0 to max_offset at the given spacing, stopping at the first time past time_end
  // or not finite, so the result can be shorter or empty.
  for (int i = 0; i <= max_offset; ++i) {
    const double t = HyperbolaTime(shape, cursor_time, double(i) * spacing);
    if (!std::isfinite(t) || t > time_end) break;
    times.push_back(t);
  }
  return times;
}
