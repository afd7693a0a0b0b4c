// The grid operators against plain reference implementations of their
// definitions, their refusals and statuses, and the faults they must not
// have (stacked headers and marks, wide windows, dead traces).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "gpr_dfx.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

using Grid = GprGrid<double>;

// Where processing starts: `first` unprocessed samples after `header` rows.
struct Layout {
  const char* name;
  int first;
  int header;
  // Index of the first processed row. For HeaderAndTicks it is 2 + 3 = 5, so rows 0 to 4 of every
  // trace must come through each operator unchanged.
  int64_t Start() const { return first + header; }
};
// Lets gtest print a layout by its name in failure messages and parameter lists, instead of
// dumping its bytes.
void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }
// Every operator case and both FFT suites run against each of these four layouts. Each routine is
// therefore checked with nothing skipped, with skipped samples only, with header rows only, and
// with both together.
const Layout kLayouts[] = {
    {"Plain", 0, 0}, {"Dzt", 2, 0}, {"Dt1Like", 0, 4}, {"HeaderAndTicks", 2, 3}};

// Reproducible values in -500 .. 500 with fractions; header rows hold
// recognisable values so that any change to them shows.
Grid MakeGrid(int64_t cols, int64_t rows, unsigned seed = 1) {
  Grid g(cols, rows);
  // Unsigned arithmetic wraps, so the sequence is the same on every platform, and neighbouring
  // seeds start from well separated states.
  uint32_t s = seed * 2654435761u + 12345u;
  for (auto& v : g.data) {
    s = s * 1664525u + 1013904223u;
    // The top 24 bits of the state divided by 2^24 give a value in [0, 1), so every entry lands in
    // [-500, 500). The same seed and size always give the same grid.
    v = double(s >> 8) / double(1u << 24) * 1000.0 - 500.0;
  }
  return g;
}

// Shape is compared first, so a grid whose trace count changed, as after stacking, fails before
// any element is read.
void ExpectGridsNear(const Grid& got, const Grid& want) {
  ASSERT_EQ(got.num_cols, want.num_cols);
  ASSERT_EQ(got.num_rows, want.num_rows);
  ASSERT_EQ(got.data.size(), want.data.size());
  // The tolerance is relative: about 4e-7 for an expected 400, and 1e-9 for values near zero.
  // ASSERT stops at the first mismatch and reports its trace and row.
  for (int64_t t = 0; t < want.num_cols; ++t)
    for (int64_t r = 0; r < want.num_rows; ++r)
      ASSERT_NEAR(got[t][r], want[t][r], 1e-9 * (1.0 + std::fabs(want[t][r])))
          << "trace " << t << " row " << r;
}

// ---------------------------------------------------------------- reference implementations

// Plain per-row sequences across traces: reads row r of every trace.
std::vector<double> RowOf(const Grid& g, int64_t r) {
  // A row is gathered trace by trace because each g[t] points at one trace's contiguous samples,
  // so a row is strided in memory.
  std::vector<double> v;
  for (int64_t t = 0; t < g.num_cols; ++t) v.push_back(g[t][r]);
  return v;
}
std::vector<double> SamplesOf(const Grid& g, int64_t t, int64_t start) {
  // Copies samples start through the end of trace t. With start equal to Start(), this is exactly
  // the processed part of the trace.
  return std::vector<double>(g[t] + start, g[t] + g.num_rows);
}

// Definition of the global removals. For each processed row, the mean over all traces is either
// subtracted from every trace (background) or written into every trace (foreground). Rows before
// Start() are left alone.
void RefGlobal(Grid& g, const Layout& l, bool background) {
  for (int64_t r = l.Start(); r < g.num_rows; ++r) {
    double sum = 0;
    for (int64_t t = 0; t < g.num_cols; ++t) sum += g[t][r];
    // The mean is fixed before any entry of the row is written, so every trace sees the same m.
    const double m = sum / double(g.num_cols);
    for (int64_t t = 0; t < g.num_cols; ++t) g[t][r] = background ? g[t][r] - m : m;
  }
}

// A window of w = 2h+1 entries slides along x; before the start it holds the
// mean of x[0..h]; past the end each new entry is `after_end(previous
// entries, output)`.  Returns the weighted window sums for every position.
std::vector<double> RefSlidingWindow(const std::vector<double>& x, int64_t h,
                                     const std::vector<double>& weights,
                                     const std::function<double(const std::vector<double>&, double)>& after_end) {
  // Requires x to hold at least h+1 values, since the padding mean reads x[0..h], and weights to
  // hold 2h+1 values.
  const int64_t n = int64_t(x.size());
  double pad = 0;
  for (int64_t j = 0; j <= h; ++j) pad += x[j];
  pad /= double(h + 1);
  // The window for position 0 is h copies of the pad followed by x[0..h]. Example with h = 1 and x
  // = {2, 4, 6}: pad = (2 + 4) / 2 = 3, so entries = {3, 2, 4}.
  std::vector<double> entries(size_t(h), pad);
  for (int64_t j = 0; j <= h; ++j) entries.push_back(x[j]);
  std::vector<double> out;
  for (int64_t i = 0; i < n; ++i) {
    double s = 0;
    // The window for position i is entries[i .. i+2h]. Entries only ever grow, so every earlier
    // index stays valid.
    for (int64_t k = 0; k <= 2 * h; ++k) s += weights[k] * entries[i + k];
    out.push_back(s);
    // rest holds every entry after the one leaving the window, that is, the 2h entries that stay
    // for the next position. It goes to after_end together with this position's output s.
    const std::vector<double> rest(entries.begin() + i + 1, entries.end());
    // In the example, after i = 0 the value x[2] = 6 is appended. After i = 1, index 3 lies past
    // the end, so after_end supplies the new entry.
    entries.push_back(i + h + 1 < n ? x[i + h + 1] : after_end(rest, s));
  }
  return out;
}

void RefWindowed(Grid& g, const Layout& l, int win, bool background) {
  // An even window is narrowed to the odd one below it: 4 becomes 3 (h = 1), while 9 stays 9 (h =
  // 4).
  if (win % 2 == 0) --win;
  const int64_t h = (win - 1) / 2;
  const std::vector<double> weights(size_t(win), 1.0 / win);
  // Past the end of a row, the new entry is the sum of the 2h entries staying in the window
  // divided by the full width win, not by 2h.
  auto pad_with_mean = [win](const std::vector<double>& rest, double) {
    double s = 0;
    for (double v : rest) s += v;
    return s / win;
  };
  for (int64_t r = l.Start(); r < g.num_rows; ++r) {
    // Each row is copied before anything is written into g, so the background case subtracts the
    // window means from the original values.
    const auto x = RowOf(g, r);
    const auto m = RefSlidingWindow(x, h, weights, pad_with_mean);
    for (int64_t t = 0; t < g.num_cols; ++t) g[t][r] = background ? x[t] - m[t] : m[t];
  }
}

// Weights are 0.5 - 0.5 cos(2 pi (k+1) / (2h+2)) for k = 0..2h, which skips the two zero end
// points; they are then scaled to sum to 1. For h = 2 the raw values are 0.25, 0.75, 1, 0.75,
// 0.25, summing to 3.
std::vector<double> HannWeights(int64_t h) {
  std::vector<double> w;
  double sum = 0;
  for (int64_t k = 0; k <= 2 * h; ++k) {
    w.push_back(0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(k + 1) / double(2 * h + 2)));
    sum += w.back();
  }
  for (double& v : w) v /= sum;
  return w;
}
// For smoothing, each entry past the end of a sequence is the output just computed at the previous
// position, so the tail is built from the results themselves.
auto FeedBackOutput = [](const std::vector<double>&, double y) { return y; };

// Rows before Start() keep their values. Each processed row is smoothed across traces with the
// normalised Hann weights.
void RefSmoothHorizontally(Grid& g, const Layout& l, int h) {
  for (int64_t r = l.Start(); r < g.num_rows; ++r) {
    const auto y = RefSlidingWindow(RowOf(g, r), h, HannWeights(h), FeedBackOutput);
    for (int64_t t = 0; t < g.num_cols; ++t) g[t][r] = y[t];
  }
}

// Smooths each trace along its processed samples only, so neither the window nor its mean padding
// reaches into header or tick rows.
void RefSmoothVertically(Grid& g, const Layout& l, int h) {
  for (int64_t t = 0; t < g.num_cols; ++t) {
    const auto y = RefSlidingWindow(SamplesOf(g, t, l.Start()), h, HannWeights(h), FeedBackOutput);
    // Writes back from Start(), leaving the first Start() samples of each trace as they were.
    std::copy(y.begin(), y.end(), g[t] + l.Start());
  }
}

// Takes the vector by value so sorting leaves the caller's data alone. For an even count it picks
// the upper of the two middle values: {1, 9} gives 9.
double RefMedian(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void RefSpatMedian(Grid& g, const Layout& l, int win) {
  // An even window is widened to the odd one above it: 2 becomes 3 (h = 1) and 4 becomes 5 (h =
  // 2). Windows 3 and 7 give h = 1 and h = 3.
  const int64_t h = (win % 2 == 0 ? win + 1 : win) / 2;
  for (int64_t r = l.Start(); r < g.num_rows; ++r) {
    // The row is copied first, so every median is taken over input values rather than over medians
    // already written.
    const auto x = RowOf(g, r);
    for (int64_t t = 0; t < g.num_cols; ++t) {
      std::vector<double> v;
      // Near the edges the window is cut short, not padded. With h = 1, trace 0 takes the median
      // of only two values.
      for (int64_t j = t - h; j <= t + h; ++j)
        if (j >= 0 && j < g.num_cols) v.push_back(x[j]);
      g[t][r] = RefMedian(v);
    }
  }
}

// Applies the same window rule as the spatial median, down each trace's processed samples, and
// cuts the window short at both ends of that range.
void RefTempMedian(Grid& g, const Layout& l, int win) {
  const int64_t h = (win % 2 == 0 ? win + 1 : win) / 2;
  for (int64_t t = 0; t < g.num_cols; ++t) {
    const auto x = SamplesOf(g, t, l.Start());
    const int64_t n = int64_t(x.size());
    for (int64_t r = 0; r < n; ++r) {
      std::vector<double> v;
      for (int64_t j = r - h; j <= r + h; ++j)
        if (j >= 0 && j < n) v.push_back(x[j]);
      g[t][l.Start() + r] = RefMedian(v);
    }
  }
}

// Stacking without marks: header and tick rows of trace g*k, means below.
void RefStack(Grid& g, const Layout& l, int k) {
  // The group count rounds up. Ten traces in groups of 4 give 3 groups (0-3, 4-7, 8-9), and the
  // last averages only 2 traces; k = 15 gives one group of all 10.
  const int64_t groups = (g.num_cols + k - 1) / k;
  Grid out(groups, g.num_rows);
  for (int64_t grp = 0; grp < groups; ++grp) {
    const int64_t lo = grp * k, hi = std::min<int64_t>(lo + k, g.num_cols);
    for (int64_t r = 0; r < g.num_rows; ++r) {
      if (r < l.Start()) {
        // These rows skip the averaging entirely; the other traces' values in them are dropped.
        out[grp][r] = g[lo][r];
        continue;
      }
      double s = 0;
      for (int64_t t = lo; t < hi; ++t) s += g[t][r];
      out[grp][r] = s / double(hi - lo);
    }
  }
  // Replaces the whole grid, so num_cols shrinks to the group count while num_rows stays the same.
  g = out;
}

// Scales each trace's processed samples by b / s, so that its sum of absolute values equals that
// of trace base; the base itself is scaled by 1. Requires base to be a valid trace index.
void RefEqualize(Grid& g, const Layout& l, int64_t base) {
  auto abs_sum = [&](int64_t t) {
    double s = 0;
    for (int64_t r = l.Start(); r < g.num_rows; ++r) s += std::fabs(g[t][r]);
    return s;
  };
  // b is read once before the loop, so rescaling the base trace inside the loop does not move the
  // target for later traces.
  const double b = abs_sum(base);
  for (int64_t t = 0; t < g.num_cols; ++t) {
    const double s = abs_sum(t);
    for (int64_t r = l.Start(); r < g.num_rows; ++r) g[t][r] *= b / s;
  }
}

void RefSlide(Grid& g, const Layout& l, int d) {
  for (int64_t t = 0; t < g.num_cols; ++t) {
    const auto x = SamplesOf(g, t, l.Start());
    const int64_t n = int64_t(x.size());
    for (int64_t i = 0; i < n; ++i) {
      // A positive d moves samples down: with d = 3, position i takes x[i - 3] and the first three
      // positions become 0. When |d| is at least the processed length, the whole processed part
      // becomes 0.
      const int64_t from = i - d;
      g[t][l.Start() + i] = (from >= 0 && from < n) ? x[from] : 0.0;
    }
  }
}

void RefAdjust(Grid& g, const Layout& l, double shift) {
  for (int64_t t = 0; t < g.num_cols; ++t) {
    double s = 0;
    for (int64_t r = l.Start(); r < g.num_rows; ++r) s += g[t][r];
    // The mean covers only the processed rows, so header and tick values neither shift nor count
    // toward it.
    const double m = s / double(g.num_rows - l.Start());
    for (int64_t r = l.Start(); r < g.num_rows; ++r) g[t][r] += shift - m;
  }
}

void RefScale(Grid& g, const Layout& l, double factor) {
  for (int64_t t = 0; t < g.num_cols; ++t)
    for (int64_t r = l.Start(); r < g.num_rows; ++r) g[t][r] *= factor;
}

// The gain curve of m dB values over n rows, segment by segment.
std::vector<double> RefGainCurve(int64_t n, const std::vector<double>& g) {
  // With fewer than two points the curve is 0 dB everywhere, which the range gain turns into a
  // factor of 1.
  std::vector<double> c(size_t(n), 0.0);
  if (g.size() < 2) return c;
  const int64_t m = int64_t(g.size());
  // s is the number of rows per segment. Example with n = 101 and g = {0, 20}: s = 100, so rows
  // 0..99 ramp up by 0.2 dB per row and row 50 gets 10 dB.
  const double s = double(n - 1) / double(m - 1);
  for (int64_t i = 0; i + 1 < m; ++i) {
    // Segment ends are truncated to integers. With more points than rows, s < 1, so many segments
    // are empty and each row is written by the segment whose truncated range contains it.
    const int64_t from = int64_t(i * s), to = int64_t((i + 1) * s);
    for (int64_t j = from; j < to && j < n; ++j) c[j] = g[i] + (j - from) * (g[i + 1] - g[i]) / s;
  }
  // Both ends are pinned to the first and last point, so in the example row 100 gets exactly 20
  // dB.
  c[0] = g[0];
  c[n - 1] = g[m - 1];
  return c;
}

void RefRangeGain(Grid& g, const Layout& l, const std::vector<double>& off,
                  const std::vector<double>& on) {
  // The curves span every row after the header, including the first unprocessed samples, but the
  // gain is applied only from first on. Skipped samples still take up their place on the curve.
  const int64_t n = g.num_rows - l.header;
  const auto coff = RefGainCurve(n, off), con = RefGainCurve(n, on);
  // The factor is 10^((on - off) / 20): a 20 dB difference multiplies by 10, and 10 dB multiplies
  // by sqrt(10).
  for (int64_t t = 0; t < g.num_cols; ++t)
    for (int64_t j = l.first; j < n; ++j)
      g[t][l.header + j] *= std::pow(10.0, (con[j] - coff[j]) / 20.0);
}

// ---------------------------------------------------------------- operators against their definitions

struct OpCase {
  // Becomes part of the gtest test name, so it must be unique and use only letters, digits and
  // underscores.
  std::string name;
  int64_t cols, rows;
  std::function<int(Grid&, const Layout&)> op;  // returns the status (0 when it has none)
  // Applies the reference definition to a copy of the same input. An empty lambda means the
  // operator must leave the grid unchanged.
  std::function<void(Grid&, const Layout&)> ref;
};
void PrintTo(const OpCase& c, std::ostream* os) { *os << c.name; }

std::vector<OpCase> AllOpCases() {
  std::vector<OpCase> cases;
  // Both callables have deduced types, so each lambda converts into its std::function member at
  // push_back.
  auto add = [&](std::string name, int64_t cols, int64_t rows, auto op, auto ref) {
    cases.push_back({std::move(name), cols, rows, op, ref});
  };
  for (bool bg : {true, false}) {
    const std::string kind = bg ? "Bckgrnd" : "Forgrnd";
    // The global pair runs on a 9 x 14 grid. bg is captured by value, so the two passes of the
    // loop build separate cases.
    add("Glob" + kind, 9, 14,
        [bg](Grid& g, const Layout& l) {
          return bg ? RemGridGlobBckgrnd(l.first, l.header, 8, g) : RemGridGlobForgrnd(l.first, l.header, 8, g);
        },
        [bg](Grid& g, const Layout& l) { RefGlobal(g, l, bg); });
    for (int win : {3, 4, 5, 9}) {
      // Each window is tried on a grid just one trace wider than it and on a 31-trace grid.
      for (int64_t cols : {int64_t(win) + 1, int64_t(31)}) {
        add("Wind" + kind + "Win" + std::to_string(win) + "Cols" + std::to_string(cols), cols, 12,
            [bg, win](Grid& g, const Layout& l) {
              return bg ? RemGridWindBckgrnd(l.first, l.header, 8, win, g)
                        : RemGridWindForgrnd(l.first, l.header, 8, win, g);
            },
            [bg, win](Grid& g, const Layout& l) { RefWindowed(g, l, win, bg); });
      }
    }
  }
  for (int h : {2, 3, 7}) {
    // A trace count of 2h + 13 keeps the half width well below half the traces. The refusals show
    // that condition is required: h = 5 on 10 traces is refused.
    add("SmoothHorizHalf" + std::to_string(h), 2 * h + 2 + 11, 10,
        [h](Grid& g, const Layout& l) { return SmoothGridHorizontally(l.first, l.header, 8, h, g); },
        [h](Grid& g, const Layout& l) { RefSmoothHorizontally(g, l, h); });
    // The row count grows with h, so every layout leaves more processed rows than the window
    // spans.
    add("SmoothVertHalf" + std::to_string(h), 5, 2 * h + 2 + 4 + 40,
        [h](Grid& g, const Layout& l) { return SmoothGridVertically(l.first, l.header, 8, h, g); },
        [h](Grid& g, const Layout& l) { RefSmoothVertically(g, l, h); });
  }
  // Long enough that the running sums are refreshed on the way.
  add("SmoothHorizLongGrid", 700, 6,
      [](Grid& g, const Layout& l) { return SmoothGridHorizontally(l.first, l.header, 8, 4, g); },
      [](Grid& g, const Layout& l) { RefSmoothHorizontally(g, l, 4); });
  // A 900-sample trace, the vertical counterpart of the long horizontal case.
  add("SmoothVertLongTrace", 3, 900,
      [](Grid& g, const Layout& l) { return SmoothGridVertically(l.first, l.header, 8, 5, g); },
      [](Grid& g, const Layout& l) { RefSmoothVertically(g, l, 5); });
  // Even windows 2 and 4 are included because the reference widens them to 3 and 5.
  for (int win : {2, 3, 4, 7}) {
    add("SpatMedWin" + std::to_string(win), 12, 9,
        [win](Grid& g, const Layout& l) { return ApplyGridSpatMedFilter(l.first, l.header, 8, win, g); },
        [win](Grid& g, const Layout& l) { RefSpatMedian(g, l, win); });
    // 25 rows keep even the widest temporal window inside the processed samples when 5 rows are
    // skipped.
    add("TempMedWin" + std::to_string(win), 4, 25,
        [win](Grid& g, const Layout& l) { return ApplyGridTempMedFilter(l.first, l.header, 8, win, g); },
        [win](Grid& g, const Layout& l) { RefTempMedian(g, l, win); });
  }
  // On 10 traces, k = 3 and 4 leave a short final group, 10 stacks every trace into one, and 15
  // asks for more traces than exist.
  for (int k : {2, 3, 4, 10, 15}) {
    add("StackBy" + std::to_string(k), 10, 8,
        [k](Grid& g, const Layout& l) { return StackGrid(l.first, l.header, 8, k, g); },
        [k](Grid& g, const Layout& l) { RefStack(g, l, k); });
  }
  // A group of one trace is the mean of one value and keeps its own header, so the grid must come
  // back unchanged.
  add("StackBy1ChangesNothing", 10, 8,
      [](Grid& g, const Layout& l) { return StackGrid(l.first, l.header, 8, 1, g); },
      [](Grid&, const Layout&) {});
  // Non-negative base values name the base trace directly.
  for (int base : {0, 4, 6}) {
    add("EqualizeBase" + std::to_string(base), 7, 11,
        [base](Grid& g, const Layout& l) { return EqualizeGridTraces(l.first, l.header, 8, base, g); },
        [base](Grid& g, const Layout& l) { RefEqualize(g, l, base); });
  }
  // Negative base values select a trace by position. -2 picks the middle (trace 3 of 8), -3 the
  // last, -1 turns equalisation off, and values below -3 fall back to the first trace.
  add("EqualizeMiddle", 8, 11,
      [](Grid& g, const Layout& l) { return EqualizeGridTraces(l.first, l.header, 8, -2, g); },
      [](Grid& g, const Layout& l) { RefEqualize(g, l, 3); });
  add("EqualizeLast", 8, 11,
      [](Grid& g, const Layout& l) { return EqualizeGridTraces(l.first, l.header, 8, -3, g); },
      [](Grid& g, const Layout& l) { RefEqualize(g, l, 7); });
  // A base past the last trace is clamped to the last one, trace 7 of 8.
  add("EqualizePastLastIsLast", 8, 11,
      [](Grid& g, const Layout& l) { return EqualizeGridTraces(l.first, l.header, 8, 500, g); },
      [](Grid& g, const Layout& l) { RefEqualize(g, l, 7); });
  add("EqualizeBelowMinus3IsFirst", 8, 11,
      [](Grid& g, const Layout& l) { return EqualizeGridTraces(l.first, l.header, 8, -9, g); },
      [](Grid& g, const Layout& l) { RefEqualize(g, l, 0); });
  add("EqualizeOff", 8, 11,
      [](Grid& g, const Layout& l) { return EqualizeGridTraces(l.first, l.header, 8, -1, g); },
      [](Grid&, const Layout&) {});
  // Runs from -100 to 100, covering shifts both ways, no shift, and shifts longer than the
  // processed length under every layout.
  for (int d : {-100, -11, -4, -1, 0, 1, 3, 11, 100}) {
    // Negative shifts are named Up and the others Down, so d = 0 appears as Down0.
    add("Slide" + std::string(d < 0 ? "Up" : "Down") + std::to_string(std::abs(d)), 3, 16,
        [d](Grid& g, const Layout& l) {
          // The slide reports no status, so the wrapper returns 0 to pass the common status check.
          SlideGridSamples(l.first, l.header, 8, d, g);
          return 0;
        },
        [d](Grid& g, const Layout& l) { RefSlide(g, l, d); });
  }
  for (double shift : {0.0, 12.5, -300.0}) {
    // Names truncate the shift to an integer, so 12.5 appears as Adjust12 and -300 as
    // AdjustMinus300.
    add("Adjust" + std::string(shift < 0 ? "Minus" : "") + std::to_string(int(std::fabs(shift))), 4, 13,
        [shift](Grid& g, const Layout& l) {
          AdjustGridAmps(l.first, l.header, 8, shift, g);
          return 0;
        },
        [shift](Grid& g, const Layout& l) { RefAdjust(g, l, shift); });
  }
  for (double factor : {0.5, -2.0, 0.0}) {
    // Names use ten times the magnitude: 0.5 gives Scale5, -2 gives ScaleMinus20, and 0 gives
    // Scale0.
    add("Scale" + std::string(factor < 0 ? "Minus" : "") + std::to_string(int(std::fabs(factor) * 10)), 4, 13,
        [factor](Grid& g, const Layout& l) {
          ScaleGridAmps(l.first, l.header, 8, factor, g);
          return 0;
        },
        [factor](Grid& g, const Layout& l) { RefScale(g, l, factor); });
  }
  struct Gains {
    const char* name;
    std::vector<double> off, on;
  };
  // Cases with only an on curve, only an off curve, both at different lengths, and 60 points on a
  // trace of at most 37 rows.
  const Gains gains[] = {{"On2", {}, {0, 20}},
                         {"Off3", {-6, 10, 30}, {}},
                         {"OffAndOn", {0, 12, 18, 40}, {3, 3, 9}},
                         {"MorePointsThanRows", {}, std::vector<double>(60, 1.5)}};
  for (const auto& gn : gains) {
    add(std::string("RangeGain") + gn.name, 3, 37,
        [gn](Grid& g, const Layout& l) {
          // Each count is passed with its array. An empty vector gives count 0, matching the
          // reference's flat 0 dB curve for it.
          return ChangeGridRangeGain(l.first, l.header, int(gn.off.size()), gn.off.data(),
                                     int(gn.on.size()), gn.on.data(), 8, g);
        },
        [gn](Grid& g, const Layout& l) { RefRangeGain(g, l, gn.off, gn.on); });
  }
  return cases;
}

class OperatorMatchesDefinition
    : public ::testing::TestWithParam<std::tuple<OpCase, Layout>> {};

TEST_P(OperatorMatchesDefinition, OnSmallGrid) {
  const auto& [c, layout] = GetParam();
  // The seed depends on the case size, so different cases see different data while each run stays
  // reproducible.
  Grid got = MakeGrid(c.cols, c.rows, unsigned(c.cols * 31 + c.rows));
  Grid want = got;
  // Every case must report status 0; operators that return no status get 0 from their wrapper.
  EXPECT_EQ(c.op(got, layout), 0);
  c.ref(want, layout);
  ExpectGridsNear(got, want);
}

// Combines every operator case with each of the four layouts.
INSTANTIATE_TEST_SUITE_P(
    Operators, OperatorMatchesDefinition,
    ::testing::Combine(::testing::ValuesIn(AllOpCases()), ::testing::ValuesIn(kLayouts)),
    [](const ::testing::TestParamInfo<std::tuple<OpCase, Layout>>& info) {
      // Joins both names with an underscore, for example GlobBckgrnd_Dzt.
      return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
    });

// ---------------------------------------------------------------- refusals and statuses

struct Refusal {
  std::string name;
  int64_t cols, rows;
  int first, header;
  // Called with the grid and the case's first and header values, so one table covers operators
  // with different signatures.
  std::function<int(Grid&, int, int)> op;
  // The operator's message table; the test reads the entry at the expected status.
  const char* const* messages;
  // Codes differ between operators. The median filters report bad parameters as 2 and missing
  // storage as 1. The others report bad arguments as 1 and missing storage as 2, or 4 for the
  // range gain.
  int status;
  const char* text;
  bool no_memory = false;  // the platform reports no free memory
  std::function<void(Grid&)> prepare = nullptr;  // sets the grid up before the call
};
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

// Caps the free-memory figure at 0 MB for the life of the object.
struct NoFreeMemory {
  // The final 1 overwrites any value already set.
  NoFreeMemory() { setenv("GPR_MEMORY_MB", "0", 1); }
  // Destruction removes the variable outright; it does not restore an earlier value.
  ~NoFreeMemory() { unsetenv("GPR_MEMORY_MB"); }
};

std::vector<Refusal> AllRefusals() {
  // Adapts an operator taking (first, header, 8, extra, grid) to the Refusal signature. Equalize
  // and Stack use it too, where extra is the base trace or the group size.
  auto win_op = [](auto fn, int win) {
    return [fn, win](Grid& g, int f, int h) { return fn(f, h, 8, win, g); };
  };
  // The same adapter for operators without the extra integer.
  auto glob_op = [](auto fn) { return [fn](Grid& g, int f, int h) { return fn(f, h, 8, g); }; };
  const double gains[] = {0, 6, 12};
  // Builds a range-gain call whose counts and array pointers are chosen separately, so a count can
  // disagree with its pointer. The gain array is copied into the lambda.
  auto gain_op = [gains](int noff, bool off_array, int non, bool on_array, int type) {
    return [=](Grid& g, int f, int h) {
      return ChangeGridRangeGain(f, h, noff, off_array ? gains : nullptr, non,
                                 on_array ? gains : nullptr, type, g);
    };
  };
  // In SmoothVertWindowPastProcessedRows, first 2 and header 4 leave only 4 of 10 rows processed.
  // So h = 4 is refused even though it is below half the rows.
  return {
      {"GlobBckgrndEmptyGrid", 0, 0, 0, 0, glob_op(RemGridGlobBckgrnd), RemGridGlobBckgrndMsg, 1,
       "RemGridGlobBckgrnd() ERROR: Invalid function arguments."},
      {"GlobBckgrndNegativeFirst", 4, 6, -1, 0, glob_op(RemGridGlobBckgrnd), RemGridGlobBckgrndMsg, 1,
       "RemGridGlobBckgrnd() ERROR: Invalid function arguments."},
      {"GlobBckgrndNoMemory", 4, 6, 0, 0, glob_op(RemGridGlobBckgrnd), RemGridGlobBckgrndMsg, 2,
       "RemGridGlobBckgrnd() ERROR: Unable to allocate temporary storage.", true},
      {"GlobForgrndNegativeHeader", 4, 6, 0, -2, glob_op(RemGridGlobForgrnd), RemGridGlobForgrndMsg, 1,
       "RemGridGlobForgrnd() ERROR: Invalid function arguments."},
      {"GlobForgrndNoMemory", 4, 6, 0, 0, glob_op(RemGridGlobForgrnd), RemGridGlobForgrndMsg, 2,
       "RemGridGlobForgrnd() ERROR: Unable to allocate temporary storage.", true},
      {"WindBckgrndWindow2", 8, 6, 0, 0, win_op(RemGridWindBckgrnd, 2), RemGridWindBckgrndMsg, 1,
       "RemGridWindBckgrnd() ERROR: Invalid function arguments."},
      {"WindBckgrndEmptyGrid", 0, 0, 0, 0, win_op(RemGridWindBckgrnd, 3), RemGridWindBckgrndMsg, 1,
       "RemGridWindBckgrnd() ERROR: Invalid function arguments."},
      {"WindBckgrndNoMemory", 8, 6, 0, 0, win_op(RemGridWindBckgrnd, 3), RemGridWindBckgrndMsg, 2,
       "RemGridWindBckgrnd() ERROR: Unable to allocate temporary storage.", true},
      {"WindForgrndNegativeFirst", 8, 6, -1, 0, win_op(RemGridWindForgrnd, 3), RemGridWindForgrndMsg, 1,
       "RemGridWindForgrnd() ERROR: Invalid function arguments."},
      {"WindForgrndNoMemory", 8, 6, 0, 0, win_op(RemGridWindForgrnd, 5), RemGridWindForgrndMsg, 2,
       "RemGridWindForgrnd() ERROR: Unable to allocate temporary storage.", true},
      {"SmoothHorizHalf1", 20, 6, 0, 0, win_op(SmoothGridHorizontally, 1), SmoothGridHorizontallyMsg, 1,
       "SmoothGridHorizontally() ERROR: Invalid function arguments."},
      {"SmoothHorizHalfNotBelowHalfTraces", 10, 6, 0, 0, win_op(SmoothGridHorizontally, 5),
       SmoothGridHorizontallyMsg, 1, "SmoothGridHorizontally() ERROR: Invalid function arguments."},
      {"SmoothHorizNoMemory", 10, 6, 0, 0, win_op(SmoothGridHorizontally, 2), SmoothGridHorizontallyMsg,
       2, "SmoothGridHorizontally() ERROR: Unable to allocate temporary storage.", true},
      {"SmoothVertHalf1", 3, 20, 0, 0, win_op(SmoothGridVertically, 1), SmoothGridVerticallyMsg, 1,
       "SmoothGridVertically() ERROR: Invalid function arguments."},
      {"SmoothVertHalfNotBelowHalfRows", 3, 10, 0, 0, win_op(SmoothGridVertically, 5),
       SmoothGridVerticallyMsg, 1, "SmoothGridVertically() ERROR: Invalid function arguments."},
      {"SmoothVertWindowPastProcessedRows", 3, 10, 2, 4, win_op(SmoothGridVertically, 4),
       SmoothGridVerticallyMsg, 1, "SmoothGridVertically() ERROR: Invalid function arguments."},
      {"SmoothVertNoMemory", 3, 20, 0, 0, win_op(SmoothGridVertically, 2), SmoothGridVerticallyMsg, 2,
       "SmoothGridVertically() ERROR: Unable to allocate temporary storage.", true},
      {"SpatMedWindow1", 8, 6, 0, 0, win_op(ApplyGridSpatMedFilter, 1), ApplyGridSpatMedFilterMsg, 2,
       "ApplyGridSpatMedFilter() ERROR: Input parameters are bad."},
      {"SpatMedFewerTracesThanWindow", 4, 6, 0, 0, win_op(ApplyGridSpatMedFilter, 5),
       ApplyGridSpatMedFilterMsg, 2, "ApplyGridSpatMedFilter() ERROR: Input parameters are bad."},
      {"SpatMedNegativeHeader", 8, 6, 0, -1, win_op(ApplyGridSpatMedFilter, 3), ApplyGridSpatMedFilterMsg,
       2, "ApplyGridSpatMedFilter() ERROR: Input parameters are bad."},
      {"SpatMedNoMemory", 8, 6, 0, 0, win_op(ApplyGridSpatMedFilter, 3), ApplyGridSpatMedFilterMsg, 1,
       "ApplyGridSpatMedFilter() ERROR: Unable to allocate temporary storage.", true},
      {"TempMedWindowPastRows", 3, 6, 0, 0, win_op(ApplyGridTempMedFilter, 7), ApplyGridTempMedFilterMsg,
       2, "ApplyGridTempMedFilter() ERROR: Input parameters are bad."},
      {"TempMedNegativeFirst", 3, 6, -2, 0, win_op(ApplyGridTempMedFilter, 3), ApplyGridTempMedFilterMsg,
       2, "ApplyGridTempMedFilter() ERROR: Input parameters are bad."},
      {"TempMedNoMemory", 3, 6, 0, 0, win_op(ApplyGridTempMedFilter, 3), ApplyGridTempMedFilterMsg, 1,
       "ApplyGridTempMedFilter() ERROR: Unable to allocate temporary storage.", true},
      {"StackEmptyGrid", 0, 0, 0, 0, win_op(StackGrid, 2), StackGridMsg, 1,
       "StackGrid() ERROR: Invalid function arguments."},
      {"StackNegativeHeader", 6, 5, 0, -1, win_op(StackGrid, 2), StackGridMsg, 1,
       "StackGrid() ERROR: Invalid function arguments."},
      {"RangeGainOneRow", 3, 1, 0, 0, gain_op(0, false, 2, true, 8), ChangeGridRangeGainMsg, 1,
       "ChangeGridRangeGain() ERROR: Invalid number of columns or rows."},
      {"RangeGainNoTraces", 0, 0, 0, 0, gain_op(0, false, 2, true, 8), ChangeGridRangeGainMsg, 1,
       "ChangeGridRangeGain() ERROR: Invalid number of columns or rows."},
      {"RangeGainOneOnValue", 3, 9, 0, 0, gain_op(0, false, 1, true, 8), ChangeGridRangeGainMsg, 2,
       "ChangeGridRangeGain() ERROR: num_gain_off and num_gain_on must be 0 or >=2."},
      {"RangeGainNegativeOffCount", 3, 9, 0, 0, gain_op(-2, true, 0, false, 8), ChangeGridRangeGainMsg, 2,
       "ChangeGridRangeGain() ERROR: num_gain_off and num_gain_on must be 0 or >=2."},
      {"RangeGainOffWithoutValues", 3, 9, 0, 0, gain_op(3, false, 0, false, 8), ChangeGridRangeGainMsg, 3,
       "ChangeGridRangeGain() ERROR: NULL pointer passed to function."},
      {"RangeGainOnWithoutValues", 3, 9, 0, 0, gain_op(0, false, 2, false, 8), ChangeGridRangeGainMsg, 3,
       "ChangeGridRangeGain() ERROR: NULL pointer passed to function."},
      {"RangeGainNoMemory", 3, 9, 0, 0, gain_op(0, false, 2, true, 8), ChangeGridRangeGainMsg, 4,
       "ChangeGridRangeGain() ERROR: Unable to allocate temporary storage.", true},
      {"RangeGainUnknownType", 3, 9, 0, 0, gain_op(0, false, 2, true, 7), ChangeGridRangeGainMsg, 5,
       "ChangeGridRangeGain() ERROR: Invalid data type for grid."},
      {"EqualizeDeadBaseTrace", 4, 9, 2, 0, win_op(EqualizeGridTraces, 1), EqualizeGridTracesMsg, 1,
       "EqualizeGridTraces() WARNING: Base trace holds only zeros; traces not equalized.", false,
       [](Grid& g) { std::fill(g[1] + 2, g[1] + g.num_rows, 0.0); }},
  };
}

class OperatorRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(OperatorRefuses, WithStatusAndTextLeavingGridAlone) {
  const Refusal& c = GetParam();
  // Seed 7 for every refusal, so each grid depends only on the case size.
  Grid g = MakeGrid(c.cols, c.rows, 7);
  // prepare runs before the copy, so the expected grid includes its changes.
  if (c.prepare) c.prepare(g);
  const Grid before = g;
  int status;
  {
    // The cap exists only inside this block, so the variable is cleared before the comparisons and
    // before the next case.
    std::optional<NoFreeMemory> cap;
    if (c.no_memory) cap.emplace();
    status = c.op(g, c.first, c.header);
  }
  // A refusal must leave the shape and every value as they were.
  ExpectGridsNear(g, before);
  EXPECT_EQ(status, c.status);
  // The message at the expected status index must match the text exactly.
  EXPECT_STREQ(c.messages[c.status], c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, OperatorRefuses, ::testing::ValuesIn(AllRefusals()),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST(GridOperatorMessages, SuccessTextsNameTheOperator) {
  // Index 0 of each message table holds the success text.
  const std::pair<const char* const*, const char*> tables[] = {
      {FftFilterGridTracesMsg, "FftFilterGridTraces(): No errors."},
      {ChangeGridRangeGainMsg, "ChangeGridRangeGain(): No errors."},
      {InstAttribGridTracesMsg, "InstAttribGridTraces(): No errors."},
      {EqualizeGridTracesMsg, "EqualizeGridTraces(): No errors."},
      {RemGridGlobBckgrndMsg, "RemGridGlobBckgrnd(): No errors."},
      {RemGridGlobForgrndMsg, "RemGridGlobForgrnd(): No errors."},
      {RemGridWindBckgrndMsg, "RemGridWindBckgrnd(): No errors."},
      {RemGridWindForgrndMsg, "RemGridWindForgrnd(): No errors."},
      {SmoothGridHorizontallyMsg, "SmoothGridHorizontally(): No errors."},
      {SmoothGridVerticallyMsg, "SmoothGridVertically(): No errors."},
      {ApplyGridSpatMedFilterMsg, "ApplyGridSpatMedFilter(): No errors."},
      {ApplyGridTempMedFilterMsg, "ApplyGridTempMedFilter(): No errors."},
      {StackGridMsg, "StackGrid(): No errors."},
  };
  for (const auto& [table, text] : tables) EXPECT_STREQ(table[0], text);
}

// ---------------------------------------------------------------- worked values

// ---------------------------------------------------------------- storage grants

TEST(OperatorStorageGrant, CoversTheRequestsItVouchesForAndOnlyWhileItLives) {
  // 6 traces of 40 rows; window 5 fits well inside each trace.
  const Grid input = MakeGrid(6, 40);
  Grid want = input;
  // The expected result is computed before the cap is set, with normal free memory.
  ASSERT_EQ(ApplyGridTempMedFilter(0, 0, 8, 5, want), 0);
  // From here to the end of the test the platform reports no free memory.
  NoFreeMemory cap;
  Grid g = input;
  EXPECT_EQ(ApplyGridTempMedFilter(0, 0, 8, 5, g), 1);  // no storage for the trace's copy
  {
    // A grant of 39 is one short of the 40-row trace, so the call is still refused.
    OperatorStorageGrant too_small(39);
    EXPECT_EQ(ApplyGridTempMedFilter(0, 0, 8, 5, g), 1);
    // Both grants are alive here. With the grant of 40 the call succeeds and must give the
    // uncapped result bit for bit.
    OperatorStorageGrant enough(40);
    ASSERT_EQ(ApplyGridTempMedFilter(0, 0, 8, 5, g), 0);
    EXPECT_EQ(g.data, want.data);
  }
  // Once both grants leave scope, the same call on fresh input is refused again.
  g = input;
  EXPECT_EQ(ApplyGridTempMedFilter(0, 0, 8, 5, g), 1);
}

// Under a grant the range gain keeps the factors of its last curves; each
// call must still get those of its own curves and trace length.
TEST(OperatorStorageGrant, RangeGainFollowsEachCallsCurvesUnderAGrant) {
  struct Call {
    int64_t rows;
    std::vector<double> off, on;
  };
  // The sequence changes the point count, off versus on, the trace length and a single value, and
  // it repeats identical calls. Any factors kept from an earlier call would therefore show up as a
  // mismatch.
  const Call calls[] = {
      {40, {}, {0, 6}}, {40, {}, {0, 6, 12}}, {40, {0, 6}, {}}, {30, {0, 6}, {}},
      {30, {}, {0, 6}}, {30, {}, {0, 6}},     {30, {}, {0, 7}}, {40, {}, {0, 6}},
  };
  // first = 1 and header 0. Each run starts from the seed-1 grid of its size, so equal calls see
  // equal input.
  auto run = [](const Call& c) {
    Grid g = MakeGrid(3, c.rows);
    EXPECT_EQ(ChangeGridRangeGain(1, 0, int(c.off.size()), c.off.data(), int(c.on.size()), c.on.data(), 8, g), 0);
    return g.data;
  };
  // Uses the grid's own allocator type, so the vectors compare directly with g.data.
  std::vector<std::vector<double, GridAllocator<double>>> want;
  // Reference results come from calls made without any grant.
  for (const Call& c : calls) want.push_back(run(c));
  // The grant of 1000 lasts to the end of the test and covers every call below.
  OperatorStorageGrant grant(1000);
  // Exact equality: a call under the grant must produce the same doubles as without it.
  for (size_t i = 0; i < std::size(calls); ++i) EXPECT_EQ(run(calls[i]), want[i]) << "call " << i;
}

TEST(ChangeGridRangeGain, TwentyDbRampGivesTenAtTheEndAndTenDbInTheMiddle) {
  // A single trace of ones makes each output equal to the gain factor at its row.
  Grid g(1, 101);
  std::fill(g.data.begin(), g.data.end(), 1.0);
  const double on[] = {0, 20};
  // No off curve (count 0, null pointer) and a two-point on curve from 0 to 20 dB.
  ASSERT_EQ(ChangeGridRangeGain(0, 0, 0, nullptr, 2, on, 8, g), 0);
  EXPECT_DOUBLE_EQ(g[0][0], 1.0);
  // Row 50 lies halfway along the 100-row ramp, so it gets 10 dB, a factor of 10^(10/20) =
  // sqrt(10).
  EXPECT_NEAR(g[0][50], std::sqrt(10.0), 1e-12);
  EXPECT_NEAR(g[0][100], 10.0, 1e-12);
}

TEST(ChangeGridRangeGain, SameCurveOffAndOnChangesNothing) {
  Grid g = MakeGrid(3, 40);
  const Grid before = g;
  const double curve[] = {0, 9, 30, 12};
  // Uses first 2 and header 4. Identical curves give a 0 dB difference on every row, a factor of
  // 1.
  ASSERT_EQ(ChangeGridRangeGain(2, 4, 4, curve, 4, curve, 8, g), 0);
  ExpectGridsNear(g, before);
}

TEST(SmoothGridHorizontally, ImpulseSpreadsWithHannWeightsOfHalfWidthTwo) {
  // The impulse sits far from both ends of the 20 traces, so the padding and the fed-back tail
  // stay 0.
  Grid g(20, 1);
  g[10][0] = 3.0;
  ASSERT_EQ(SmoothGridHorizontally(0, 0, 8, 2, g), 0);
  const double want[] = {0.25, 0.75, 1.0, 0.75, 0.25};  // weights over their sum 3, times 3
  // Trace t sums weights over traces t-2..t+2, so only traces 8 to 12 reach the impulse at 10.
  for (int64_t t = 0; t < 20; ++t)
    EXPECT_NEAR(g[t][0], (t >= 8 && t <= 12) ? want[t - 8] : 0.0, 1e-12) << t;
}

TEST(Smoothing, IdenticalTracesAndConstantTracesComeBackUnchanged) {
  // Twelve copies of one 30-sample trace make every row constant across traces. With weights
  // summing to 1, the mean padding and the fed-back outputs equal that same constant.
  Grid g(12, 30);
  const Grid one = MakeGrid(1, 30);
  for (int64_t t = 0; t < 12; ++t) std::copy(one[0], one[0] + 30, g[t]);
  const Grid before = g;
  ASSERT_EQ(SmoothGridHorizontally(2, 0, 8, 3, g), 0);
  ExpectGridsNear(g, before);
  Grid flat(4, 50);
  std::fill(flat.data.begin(), flat.data.end(), -7.25);
  // h = 6 on 50 rows keeps the half width below half the rows. A constant trace must stay
  // constant, up to rounding.
  ASSERT_EQ(SmoothGridVertically(0, 0, 8, 6, flat), 0);
  for (double v : flat.data) EXPECT_NEAR(v, -7.25, 1e-12);
}

TEST(ApplyGridSpatMedFilter, FirstTraceTakesTheLargerOfTwo) {
  // Five traces, one row, window 3 (h = 1). Trace 0 sees {1, 9}, whose upper middle is 9. Traces 1
  // to 3 see {1, 9, 4}, {9, 4, 2} and {4, 2, 8}, each with median 4. Trace 4 sees {2, 8} and gets
  // 8.
  Grid g(5, 1);
  const double v[] = {1, 9, 4, 2, 8};
  std::copy(std::begin(v), std::end(v), g.data.begin());
  ASSERT_EQ(ApplyGridSpatMedFilter(0, 0, 8, 3, g), 0);
  const double want[] = {9, 4, 4, 4, 8};
  // Exact equality holds because a median picks one of the input values.
  for (int t = 0; t < 5; ++t) EXPECT_EQ(g[t][0], want[t]) << t;
}

TEST(MedianFilters, ManyEqualValuesMatchTheSortedWindow) {
  Grid spat(17, 23), temp;
  // A fixed formula puts values in -2..2, so every window holds many equal values.
  for (int64_t t = 0; t < 17; ++t)
    for (int64_t r = 0; r < 23; ++r) spat[t][r] = double((t * 7 + r * 3 + (t * r) % 4) % 5) - 2.0;
  temp = spat;
  const Layout l{"HeaderAndTicks", 2, 3};
  // The reference widens window 6 to 7 (h = 3).
  for (int win : {3, 6, 9}) {
    Grid got = spat, want = spat;
    ASSERT_EQ(ApplyGridSpatMedFilter(l.first, l.header, 8, win, got), 0);
    RefSpatMedian(want, l, win);
    ExpectGridsNear(got, want);
    got = temp;
    want = temp;
    ASSERT_EQ(ApplyGridTempMedFilter(l.first, l.header, 8, win, got), 0);
    RefTempMedian(want, l, win);
    ExpectGridsNear(got, want);
  }
}

// Windows of 3 and 5 take a shorter path than wider ones; on random values
// with many ties, and on traces from just too short for the window to long,
// every window must still give the middle of the sorted window.
TEST(ApplyGridTempMedFilter, ShortWindowsMatchTheSortedWindowWithTies) {
  const Layout l{"HeaderAndTicks", 2, 3};
  // One generator state runs across all windows and lengths, so every grid differs.
  uint32_t s = 77;
  for (int win : {2, 3, 4, 5, 6}) {
    for (int64_t processed : {1, 2, 3, 4, 5, 6, 7, 11, 64}) {
      const int64_t rows = l.Start() + processed;
      // The skip uses the total row count, header and skipped samples included. So win 6 with 1
      // processed sample (6 rows) still runs, with a window far longer than its processed range.
      if (rows < win) continue;  // refused: covered with the refusals
      Grid got(6, rows);
      for (auto& v : got.data) {
        s = s * 1664525u + 1013904223u;
        // (s >> 16) % 4 gives 0 to 3, shifted to -1.5, -0.5, 0.5 or 1.5.
        v = double((s >> 16) % 4) - 1.5;  // four values: ties everywhere
      }
      Grid want = got;
      ASSERT_EQ(ApplyGridTempMedFilter(l.first, l.header, 8, win, got), 0);
      RefTempMedian(want, l, win);
      // Compares every row exactly, the header and skipped samples included.
      for (int64_t t = 0; t < got.num_cols; ++t)
        for (int64_t r = 0; r < rows; ++r)
          ASSERT_EQ(got[t][r], want[t][r]) << "win " << win << " rows " << rows << " trace " << t << " row " << r;
    }
  }
}

TEST(SlideGridSamples, DztTicksStayAndFirstThreeSamplesClear) {
  // first 2 and header 0, as in the Dzt layout.
  Grid g = MakeGrid(2, 12);
  const Grid before = g;
  SlideGridSamples(2, 0, 8, 3, g);
  for (int64_t t = 0; t < 2; ++t) {
    EXPECT_EQ(g[t][0], before[t][0]);
    EXPECT_EQ(g[t][1], before[t][1]);
    for (int r = 2; r < 5; ++r) EXPECT_EQ(g[t][r], 0.0);
    // Rows 5 to 11 hold original rows 2 to 8; original rows 9 to 11 fall off the end.
    for (int r = 5; r < 12; ++r) EXPECT_EQ(g[t][r], before[t][r - 3]);
  }
}

// ---------------------------------------------------------------- windows as wide as the grid

struct WideWindow {
  bool background;
  int win;
  int64_t cols;
};
class WindowedRemovalWideWindow : public ::testing::TestWithParam<WideWindow> {};

TEST_P(WindowedRemovalWideWindow, RemovesTheGlobalMean) {
  const auto& c = GetParam();
  Grid got = MakeGrid(c.cols, 10, 3);
  Grid want = got;
  const int status = c.background ? RemGridWindBckgrnd(2, 0, 8, c.win, got)
                                  : RemGridWindForgrnd(2, 0, 8, c.win, got);
  EXPECT_EQ(status, 0);
  // With a window at least as wide as the grid, every window covers all traces, so the global
  // reference applies to every trace.
  RefGlobal(want, Layout{"Dzt", 2, 0}, c.background);
  ExpectGridsNear(got, want);
}

// Windows run from exactly the trace count up to 500 on 200 traces. Window 4 on 3 traces is
// narrowed to 3, still equal to the count.
INSTANTIATE_TEST_SUITE_P(Cases, WindowedRemovalWideWindow,
                         ::testing::Values(WideWindow{true, 5, 5}, WideWindow{true, 500, 200},
                                           WideWindow{true, 4, 3}, WideWindow{false, 5, 5},
                                           WideWindow{false, 9, 6}, WideWindow{false, 3, 2}),
                         [](const ::testing::TestParamInfo<WideWindow>& info) {
                           // Builds names such as BckgrndWin500Cols200 from the side, window and
                           // trace count.
                           return std::string(info.param.background ? "Bckgrnd" : "Forgrnd") + "Win" +
                                  std::to_string(info.param.win) + "Cols" +
                                  std::to_string(info.param.cols);
                         });

// ---------------------------------------------------------------- stacking headers and marks

TEST(StackGrid, StackedTraceCarriesTheHeaderOfTheFirstTraceOfItsGroup) {
  Grid g = MakeGrid(10, 9);
  // Header rows get 100t + r, so each header value identifies its trace and row.
  for (int64_t t = 0; t < 10; ++t)
    for (int r = 0; r < 4; ++r) g[t][r] = double(100 * t + r);
  // Header 4, first 0, groups of 4: the 10 traces become 3.
  ASSERT_EQ(StackGrid(0, 4, 8, 4, g), 0);
  ASSERT_EQ(g.num_cols, 3);
  ASSERT_EQ(g.data.size(), size_t(3 * 9));
  // Group grp takes its header from trace 4 grp, giving 0, 400 and 800 in row 0.
  for (int64_t grp = 0; grp < 3; ++grp)
    for (int r = 0; r < 4; ++r) EXPECT_EQ(g[grp][r], double(100 * 4 * grp + r)) << grp;
}

// Marks as the pipeline holds them: stored value less the unsigned mid value.
struct MarkCase {
  const char* name;
  double all_ones, marked, unmarked;
};
class StackGridMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(StackGridMarks, GroupIsMarkedWhenAnyTraceIsMarked) {
  const MarkCase& m = GetParam();
  Grid g = MakeGrid(10, 8);
  const bool marked[10] = {false, false, true, false,   // group 0: third trace marked
                           true, false, false, false,   // group 1: first trace marked
                           false, false};               // group 2: none
  for (int64_t t = 0; t < 10; ++t) {
    // Row 0 holds the same value in every trace; row 1 holds the mark.
    g[t][0] = m.all_ones;
    g[t][1] = marked[t] ? m.marked : m.unmarked;
  }
  // With first 2, rows 0 and 1 are the skipped samples. Groups of 4 give 3 groups, the last of 2
  // traces.
  ASSERT_EQ(StackGrid(2, 0, 8, 4, g), 0);
  ASSERT_EQ(g.num_cols, 3);
  const double want[] = {m.marked, m.marked, m.unmarked};
  for (int64_t grp = 0; grp < 3; ++grp) {
    EXPECT_EQ(g[grp][0], m.all_ones);
    EXPECT_EQ(g[grp][1], want[grp]) << "group " << grp;
    // IsMarkedTickValue must classify each stacked row 1 the same way the expected value does.
    EXPECT_EQ(IsMarkedTickValue(g[grp][1]), want[grp] == m.marked);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Widths, StackGridMarks,
    ::testing::Values(MarkCase{"Bits8", 255 - 128.0, 0xE8 - 128.0, 0xF1 - 128.0},
                      MarkCase{"Bits16", 65535 - 32768.0, 0xE800 - 32768.0, 0xF100 - 32768.0},
                      MarkCase{"Bits32", 4294967295.0 - 2147483648.0, 0xE8000000 - 2147483648.0,
                               0xF1000000 - 2147483648.0}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- equalisation

TEST(EqualizeGridTraces, AllZeroTraceStaysZeroAndOthersMatchTheBase) {
  Grid g = MakeGrid(5, 12);
  // Trace 3 holds zeros in all 12 rows.
  std::fill(g[3], g[3] + 12, 0.0);
  // Base 1, with first 0 and header 0, so all 12 rows are processed.
  ASSERT_EQ(EqualizeGridTraces(0, 0, 8, 1, g), 0);
  auto abs_sum = [&](int64_t t) {
    double s = 0;
    for (int r = 0; r < 12; ++r) s += std::fabs(g[t][r]);
    return s;
  };
  // A zero trace must come back as exact zeros.
  for (int r = 0; r < 12; ++r) EXPECT_EQ(g[3][r], 0.0);
  // Every other trace must end with the same absolute sum as the base.
  for (int64_t t : {0, 1, 2, 4}) EXPECT_NEAR(abs_sum(t), abs_sum(1), 1e-9);
}

struct EqualizeAfterStack {
  int base_trace;
  int64_t want_base;  // in the stacked grid of 3 traces
};
class EqualizeAfterStackTest : public ::testing::TestWithParam<EqualizeAfterStack> {};

TEST_P(EqualizeAfterStackTest, BaseIsFittedToTheStackedGrid) {
  Grid got = MakeGrid(10, 12);
  // Stacking 10 traces by 4 leaves 3 traces, so the position rules apply to 3.
  ASSERT_EQ(StackGrid(2, 0, 8, 4, got), 0);
  Grid want = got;
  EXPECT_EQ(EqualizeGridTraces(2, 0, 8, GetParam().base_trace, got), 0);
  // want_base is the position in the stacked grid. -2 picks the middle of 3, which is 1; -3 picks
  // the last, 2; 9 lies past the end and is clamped to 2.
  RefEqualize(want, Layout{"Dzt", 2, 0}, GetParam().want_base);
  ExpectGridsNear(got, want);
}

INSTANTIATE_TEST_SUITE_P(Cases, EqualizeAfterStackTest,
                         ::testing::Values(EqualizeAfterStack{-2, 1}, EqualizeAfterStack{-3, 2},
                                           EqualizeAfterStack{9, 2}),
                         [](const ::testing::TestParamInfo<EqualizeAfterStack>& info) {
                           // Adding 3 keeps minus signs out of the names: Base1, Base0 and Base12.
                           return "Base" + std::to_string(info.param.base_trace + 3);
                         });

// ---------------------------------------------------------------- FFT-based operators

// The trace from the first row after the header, zero-padded to `length`,
// through `transform`, copied back from element `first` on.
void RefThroughBuffer(Grid& g, const Layout& l, int64_t length,
                      const std::function<void(std::vector<double>&)>& transform) {
  // n includes the first unprocessed samples, so the transform sees them, but only elements from
  // first onward are copied back.
  const int64_t n = g.num_rows - l.header;
  for (int64_t t = 0; t < g.num_cols; ++t) {
    // The zeros past n form the padding, so length must be at least n.
    std::vector<double> buf(size_t(length), 0.0);
    for (int64_t i = 0; i < n; ++i) buf[i] = g[t][l.header + i];
    transform(buf);
    for (int64_t i = l.first; i < n; ++i) g[t][l.header + i] = buf[i];
  }
}

// Bins worked out by hand: df = 1e9 / ((length - 1) ns), Nyquist 1e9 / (2 ns).
struct FilterCase {
  const char* name;
  int64_t samples;  // rows after the header
  double ns, low_hz, high_hz;
  int preprocess;
  int64_t length;
  int low_bin, high_bin;  // -1: the grid must come back unchanged
};

const FilterCase kFilterCases[] = {
    // 512 points, 0.1 ns: df = 19569471.6 Hz; 107.5 MHz -> 5.99 -> 5 (a spacing
    // over 512 points would give 6), 1 GHz -> 51.6 -> 51.
    {"Length512", 512, 0.1, 107.5e6, 1e9, 0, 512, 5, 51},
    // 500 samples pad to 512, tapered ends.
    {"Pad500To512Tapered", 500, 0.1, 100e6, 1e9, 1, 512, 5, 51},
    // 300 samples pad to 512, 0.2 ns: df = 9784735.8 Hz; 50 MHz -> 5.61 -> 5, high open.
    {"LowCutOnly", 300, 0.2, 50e6, 5e9, 0, 512, 5, 256},
    // 0.2 ns, 256 points: df = 19607843.1 Hz; low below df -> 0; 597 MHz -> 30.95
    // -> 30 (a spacing over 256 points would give 31).
    {"HighCutOnly", 256, 0.2, 10e6, 597e6, 1, 256, 0, 30},
    // Low above high: the band opens fully, nothing changes.
    {"CrossedCutoffsChangeNothing", 256, 0.2, 900e6, 100e6, 1, 256, -1, -1},
    // 0 Hz and Nyquist: the band covers everything.
    {"FullBandChangesNothing", 200, 0.5, 0, 1e9, 1, 256, -1, -1},
};
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class FftFilterGridTracesTest : public ::testing::TestWithParam<std::tuple<FilterCase, Layout>> {};

TEST_P(FftFilterGridTracesTest, FiltersPaddedTracesBetweenTheRightBins) {
  const auto& [c, l] = GetParam();
  // Three traces of the case's sample count below the header; seed 11.
  Grid got = MakeGrid(3, c.samples + l.header, 11);
  Grid want = got;
  EXPECT_EQ(FftFilterGridTraces(l.first, l.header, 8, c.preprocess, c.ns, c.low_hz, c.high_hz, got), 0);
  // With bins given, the reference runs FftFilterTrace on each padded buffer with the hand-worked
  // bins. With -1 the expected grid stays as input.
  if (c.low_bin >= 0) {
    RefThroughBuffer(want, l, c.length, [&](std::vector<double>& b) {
      FftFilterTrace(int(c.length), c.preprocess, c.low_bin, c.high_bin, b.data());
    });
  }
  ExpectGridsNear(got, want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FftFilterGridTracesTest,
    ::testing::Combine(::testing::ValuesIn(kFilterCases), ::testing::ValuesIn(kLayouts)),
    [](const ::testing::TestParamInfo<std::tuple<FilterCase, Layout>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

struct AttribCase {
  const char* name;
  int attribute;  // as passed
  int mode;       // as the trace routine must see it; 0: unchanged
  int64_t samples, length;
};
// Attribute 7 must reach the trace routine as mode 2, the same as attribute 2, and 0 must leave
// the grid alone. Lengths of 500 and 300 samples pad to 512; 256 and 128 stay as they are.
const AttribCase kAttribCases[] = {
    {"AmplitudePadded", 1, 1, 500, 512},   {"Amplitude", 1, 1, 256, 256},
    {"Power", 2, 2, 300, 512},             {"OtherValueIsPower", 7, 2, 128, 128},
    {"NoneChangesNothing", 0, 0, 128, 128},
};
void PrintTo(const AttribCase& c, std::ostream* os) { *os << c.name; }

class InstAttribGridTracesTest : public ::testing::TestWithParam<std::tuple<AttribCase, Layout>> {};

TEST_P(InstAttribGridTracesTest, ReplacesTracesByTheirAttribute) {
  const auto& [c, l] = GetParam();
  Grid got = MakeGrid(3, c.samples + l.header, 13);
  Grid want = got;
  EXPECT_EQ(InstAttribGridTraces(l.first, l.header, 8, c.attribute, got), 0);
  if (c.mode != 0) {
    RefThroughBuffer(want, l, c.length, [&](std::vector<double>& b) {
      // The work buffer is twice the padded length.
      std::vector<double> work(b.size() * 2);
      InstAttribTrace(int(c.length), 1, c.mode, b.data(), work.data());
    });
  }
  ExpectGridsNear(got, want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstAttribGridTracesTest,
    ::testing::Combine(::testing::ValuesIn(kAttribCases), ::testing::ValuesIn(kLayouts)),
    [](const ::testing::TestParamInfo<std::tuple<AttribCase, Layout>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

TEST(InstAttribGridTraces, PowerIsTheSquareOfTheAmplitude) {
  Grid amp = MakeGrid(2, 200, 5);
  Grid pow = amp;
  // first = 2, so rows 0 and 1 are not compared below.
  ASSERT_EQ(InstAttribGridTraces(2, 0, 8, 1, amp), 0);
  ASSERT_EQ(InstAttribGridTraces(2, 0, 8, 2, pow), 0);
  for (int64_t t = 0; t < 2; ++t) {
    for (int64_t r = 2; r < 200; ++r) {
      // Amplitude must be non-negative, and power its square within a relative tolerance.
      EXPECT_GE(amp[t][r], 0.0);
      EXPECT_NEAR(pow[t][r], amp[t][r] * amp[t][r], 1e-9 * (1 + pow[t][r]));
    }
  }
}

struct LongTraceCase {
  const char* name;
  int64_t rows;
  int header;
  int status;
};
class FftOperatorsTraceLength : public ::testing::TestWithParam<LongTraceCase> {};

// Traces of more than 65536 samples after the header are refused untouched;
// exactly 65536 is accepted.
TEST_P(FftOperatorsTraceLength, RefusedAbove65536Samples) {
  const auto& c = GetParam();
  Grid g = MakeGrid(1, c.rows, 17);
  const Grid before = g;
  // Both FFT operators get the same trace; the filter arguments are fixed valid ones.
  const int filter = FftFilterGridTraces(0, c.header, 8, 0, 0.1, 100e6, 1e9, g);
  EXPECT_EQ(filter, c.status);
  // Only refusals are compared with the input, since accepted calls change the grid.
  if (c.status != 0) ExpectGridsNear(g, before);
  // The second operator starts from the original input again.
  g = before;
  const int attrib = InstAttribGridTraces(0, c.header, 8, 1, g);
  EXPECT_EQ(attrib, c.status);
  if (c.status != 0) ExpectGridsNear(g, before);
  // The message tables are checked in every case, whatever the status.
  EXPECT_STREQ(FftFilterGridTracesMsg[1], "FftFilterGridTraces() ERROR: Number of samples greater than 65536.");
  EXPECT_STREQ(InstAttribGridTracesMsg[1], "InstAttribGridTraces() ERROR: Number of samples greater then 65536.");
}

// The limit counts only samples after the header: 65536 + 64 rows with 64 header rows are
// accepted, and one more is refused.
INSTANTIATE_TEST_SUITE_P(Cases, FftOperatorsTraceLength,
                         ::testing::Values(LongTraceCase{"Samples65537", 65537, 0, 1},
                                           LongTraceCase{"Samples65536", 65536, 0, 0},
                                           LongTraceCase{"Samples65536AfterHeader", 65536 + 64, 64, 0},
                                           LongTraceCase{"Samples65537AfterHeader", 65537 + 64, 64, 1}),
                         [](const ::testing::TestParamInfo<LongTraceCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(FftOperators, NoMemoryForTheBuffersIsReported) {
  // Two traces of 100 rows.
  Grid g = MakeGrid(2, 100, 19);
  const Grid before = g;
  // The cap lasts until the end of the test.
  NoFreeMemory cap;
  EXPECT_EQ(FftFilterGridTraces(0, 0, 8, 0, 0.1, 100e6, 1e9, g), 2);
  // Runs on the grid left by the first refusal, which must still equal the input.
  EXPECT_EQ(InstAttribGridTraces(0, 0, 8, 1, g), 2);
  ExpectGridsNear(g, before);
  EXPECT_STREQ(FftFilterGridTracesMsg[2], "FftFilterGridTraces() ERROR: Unable to allocate temporary storage.");
  EXPECT_STREQ(InstAttribGridTracesMsg[2], "InstAttribGridTraces() ERROR: Unable to allocate temporary storage.");
}

}  // namespace
