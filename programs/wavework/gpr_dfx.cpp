// gpr_dfx: WAVEWORK's grid operators (see gpr_dfx.h for the conventions).
#include "gpr_dfx.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

#include "platform.h"
#include "radarfile.h"

namespace {

constexpr const char* kModule = "gpr_dfx";

// The processed rows of every trace: [first, first + count).
struct ProcRows {
  int64_t first = 0;
  int64_t count = 0;
};

ProcRows ProcessedRows(const GprGrid<double>& grid, int first_samp, int header_samps) {
  ProcRows rows;
  rows.first = int64_t(first_samp) + int64_t(header_samps);
  rows.count = std::max<int64_t>(0, grid.num_rows - rows.first);
  return rows;
}

void AssertGrid(const GprGrid<double>& grid) {
  GPR_ASSERT(grid.num_cols >= 0 && grid.num_rows >= 0 &&
                 grid.data.size() == size_t(grid.num_cols) * size_t(grid.num_rows),
             kModule);
}

// Requests up to this many doubles have been vouched for by a live
// OperatorStorageGrant on this thread.
thread_local int64_t granted_doubles = 0;

// The range-gain factors of the last curves built under a grant (n = 0:
// none kept).
struct GainCurves {
  int64_t n = 0;
  std::vector<double> off_db, on_db, factor;
};
thread_local GainCurves last_gain_curves;

// Takes `count` doubles of temporary storage, asking the platform first so
// that an over-committing system does not hand out memory it cannot back
// (unless a grant covers the request: asking reads several /proc files).
bool TakeStorage(std::vector<double>& storage, int64_t count) {
  if (count < 0) return false;
  if (count > granted_doubles && !MemoryAvailableFor(uint64_t(count) * sizeof(double))) return false;
  try {
    storage.assign(size_t(count), 0.0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool GridArgsBad(const GprGrid<double>& grid, int first_samp, int header_samps) {
  return grid.Empty() || grid.num_cols == 0 || grid.num_rows == 0 || first_samp < 0 ||
         header_samps < 0;
}

// ---------------------------------------------------------------- FFT helpers

constexpr int64_t kMaxFftLength = 65536;

// The FFT length for traces of n rows after the header: the smallest power
// of two not below n, at least 4 (the shortest the real transform takes).
int64_t FftLength(int64_t n) {
  int64_t length = 4;
  while (length < n) length *= 2;
  return length;
}

// Copies rows header_samps.. of a trace into the buffer and pads it with 0.
void FillFftBuffer(const double* trace, int64_t header_samps, int64_t n, std::vector<double>& buf) {
  std::copy(trace + header_samps, trace + header_samps + n, buf.begin());
  std::fill(buf.begin() + n, buf.end(), 0.0);
}

// Copies buffer elements first_samp .. n-1 back into the processed rows.
void StoreFftBuffer(const std::vector<double>& buf, int64_t first_samp, int64_t header_samps,
                    int64_t n, double* trace) {
  if (first_samp >= n) return;
  std::copy(buf.begin() + first_samp, buf.begin() + n, trace + header_samps + first_samp);
}

// ---------------------------------------------------------------- running windows

// A ring of `width` copies of `len` doubles each, oldest first from `oldest`.
struct Ring {
  std::vector<double> store;
  int64_t width = 0;
  int64_t len = 0;
  int64_t oldest = 0;
  double* Slot(int64_t k) { return store.data() + size_t((oldest + k) % width) * size_t(len); }
  double* Oldest() { return store.data() + size_t(oldest) * size_t(len); }
  void Advance() { oldest = (oldest + 1) % width; }
};

// With slots h .. 2h of a window of half-width h holding positions 0 .. h,
// sets slots 0 .. h-1 to their mean, over `count` values from `first` of
// each slot (slot(k) gives slot k).
template <typename SlotOf>
void PadRingWithMean(SlotOf slot, int64_t h, int64_t first, int64_t count) {
  double* mean = slot(0) + first;
  std::fill(mean, mean + count, 0.0);
  for (int64_t k = 0; k <= h; ++k) {
    const double* x = slot(h + k) + first;
    for (int64_t r = 0; r < count; ++r) mean[r] += x[r];
  }
  for (int64_t r = 0; r < count; ++r) mean[r] /= double(h + 1);
  for (int64_t k = 1; k < h; ++k) std::copy(mean, mean + count, slot(k) + first);
}

// Fills the ring for a window of half-width h centred on position 0: slots
// h .. 2h take positions 0 .. h (from `get`), slots 0 .. h-1 their mean.
template <typename Get>
void PrimeRing(Ring& ring, int64_t h, Get get) {
  for (int64_t k = 0; k <= h; ++k) {
    const double* src = get(k);
    std::copy(src, src + ring.len, ring.Slot(h + k));
  }
  PadRingWithMean([&](int64_t k) { return ring.Slot(k); }, h, 0, ring.len);
}

// Global mean of every processed row over all traces into `mean`.
void RowMeans(const GprGrid<double>& grid, const ProcRows& rows, std::vector<double>& mean) {
  std::fill(mean.begin(), mean.end(), 0.0);
  for (int64_t t = 0; t < grid.num_cols; ++t) {
    const double* x = grid[t] + rows.first;
    for (int64_t r = 0; r < rows.count; ++r) mean[r] += x[r];
  }
  for (int64_t r = 0; r < rows.count; ++r) mean[r] /= double(grid.num_cols);
}

enum class Removal { kBackground, kForeground };

// One trace's n values less the background `mean` (or replaced by it).
void RemoveMean(double* x, const double* mean, int64_t n, Removal what) {
  if (what == Removal::kBackground) {
    for (int64_t r = 0; r < n; ++r) x[r] -= mean[r];
  } else {
    std::copy(mean, mean + n, x);
  }
}

int RemoveGlobal(int first_samp, int header_samps, Removal what, GprGrid<double>& grid) {
  AssertGrid(grid);
  if (GridArgsBad(grid, first_samp, header_samps)) return 1;
  const ProcRows rows = ProcessedRows(grid, first_samp, header_samps);
  std::vector<double> mean;
  if (!TakeStorage(mean, rows.count)) return 2;
  RowMeans(grid, rows, mean);
  for (int64_t t = 0; t < grid.num_cols; ++t) RemoveMean(grid[t] + rows.first, mean.data(), rows.count, what);
  return 0;
}

// The windowed removal's output from the window's sum: x less (or
// replaced by) sum / w, n values.
void RemoveWindowMean(double* x, const double* sum, int64_t n, double inv_w, Removal what) {
  if (what == Removal::kBackground) {
    for (int64_t r = 0; r < n; ++r) x[r] -= sum[r] * inv_w;
  } else {
    for (int64_t r = 0; r < n; ++r) x[r] = sum[r] * inv_w;
  }
}

// Slides the window's sum: `slot` leaves, `in` enters (and takes the slot).
void SlideWindowSum(double* sum, double* slot, const double* in, int64_t n) {
  for (int64_t r = 0; r < n; ++r) {
    sum[r] += in[r] - slot[r];
    slot[r] = in[r];
  }
}

// Past the last trace the window is padded with its own mean.
void PadWindowSum(double* sum, double* slot, int64_t n, double inv_w) {
  for (int64_t r = 0; r < n; ++r) {
    double rest = sum[r] - slot[r];
    slot[r] = rest * inv_w;
    sum[r] = rest + slot[r];
  }
}

// Running-mean removal over a window of traces.  The running sum of the ring
// is updated as each trace leaves and enters, so the cost per trace does not
// depend on the window.
int RemoveWindowed(int first_samp, int header_samps, int win_length, Removal what,
                   GprGrid<double>& grid) {
  AssertGrid(grid);
  if (GridArgsBad(grid, first_samp, header_samps) || win_length < 3) return 1;
  // A window that spans the whole grid has the global mean everywhere.
  if (win_length >= grid.num_cols) return RemoveGlobal(first_samp, header_samps, what, grid);
  if (win_length % 2 == 0) --win_length;
  const int64_t w = win_length;
  const int64_t h = (w - 1) / 2;
  const ProcRows rows = ProcessedRows(grid, first_samp, header_samps);
  const int64_t len = rows.count;

  Ring ring;
  std::vector<double> sum;
  if (!TakeStorage(sum, len) || !TakeStorage(ring.store, w * len)) return 2;
  ring.width = w;
  ring.len = len;
  PrimeRing(ring, h, [&](int64_t k) { return grid[k] + rows.first; });
  for (int64_t k = 0; k < w; ++k) {
    const double* s = ring.Slot(k);
    for (int64_t r = 0; r < len; ++r) sum[r] += s[r];
  }

  const double inv_w = 1.0 / double(w);
  int64_t next = h + 1;
  for (int64_t t = 0; t < grid.num_cols; ++t, ++next) {
    RemoveWindowMean(grid[t] + rows.first, sum.data(), len, inv_w, what);
    if (next < grid.num_cols) SlideWindowSum(sum.data(), ring.Oldest(), grid[next] + rows.first, len);
    else PadWindowSum(sum.data(), ring.Oldest(), len, inv_w);
    ring.Advance();
  }
  return 0;
}

// ---------------------------------------------------------------- Hann smoothing

// The Hann weights W[k] = 0.5 - 0.5 cos(2 pi (k+1) / (2h+2)), k = 0 .. 2h,
// each divided by their sum S, so that an output is the plain weighted sum
// of its window's 2h + 1 entries.  Both smoothings take that sum directly,
// one weight at a time over a whole trace (across: over every row of the
// ring's traces; along: over every sample), so each pass runs over
// contiguous values and costs the same whatever the grid's length.
bool HannWeights(int64_t h, std::vector<double>& weights) {
  const int64_t w = 2 * h + 1;
  if (!TakeStorage(weights, w)) return false;
  const double step = 2.0 * std::numbers::pi / double(2 * h + 2);
  double sum = 0;
  for (int64_t k = 0; k < w; ++k) {
    weights[k] = 0.5 - 0.5 * std::cos(step * double(k + 1));
    sum += weights[k];
  }
  for (double& v : weights) v /= sum;
  return true;
}

// out[i] = sum over k of weights[k] * entry(k)[i] for i = 0 .. n-1.
template <typename Entry>
void WeightedSum(const std::vector<double>& weights, Entry entry, int64_t n, double* out) {
  const double w0 = weights[0];
  const double* e0 = entry(0);
  for (int64_t i = 0; i < n; ++i) out[i] = w0 * e0[i];
  for (size_t k = 1; k < weights.size(); ++k) {
    const double wk = weights[k];
    const double* ek = entry(int64_t(k));
    for (int64_t i = 0; i < n; ++i) out[i] += wk * ek[i];
  }
}

int SmoothAcross(int first_samp, int header_samps, int h, GprGrid<double>& grid) {
  AssertGrid(grid);
  if (GridArgsBad(grid, first_samp, header_samps) || h < 2 || h >= grid.num_cols / 2) return 1;
  const int64_t w = 2 * int64_t(h) + 1;
  const ProcRows rows = ProcessedRows(grid, first_samp, header_samps);
  const int64_t len = rows.count;
  Ring ring;
  std::vector<double> weights;
  if (!HannWeights(h, weights) || !TakeStorage(ring.store, w * len)) return 2;
  ring.width = w;
  ring.len = len;
  PrimeRing(ring, h, [&](int64_t k) { return grid[k] + rows.first; });
  for (int64_t i = 0; i < grid.num_cols; ++i) {
    double* out = grid[i] + rows.first;  // trace i as read is in the ring
    WeightedSum(weights, [&](int64_t k) { return ring.Slot(k); }, len, out);
    // The oldest entry makes room for trace i + h + 1 as read, or past the
    // end for the output just computed.
    const int64_t next = i + h + 1;
    const double* in = next < grid.num_cols ? grid[next] + rows.first : out;
    std::copy(in, in + len, ring.Oldest());
    ring.Advance();
  }
  return 0;
}

// Along a trace the window's entries are known in advance: before the first
// sample the mean of samples 0 .. h, then the samples as read, and past the
// last sample the outputs fed back.  So each trace is laid out once as that
// sequence e (e[j] in ext[j + h]); only the last h outputs, whose windows
// hold fed-back outputs, are taken one by one.
int SmoothAlong(int first_samp, int header_samps, int h, GprGrid<double>& grid) {
  AssertGrid(grid);
  if (GridArgsBad(grid, first_samp, header_samps) || h < 2 || h >= grid.num_rows / 2) return 1;
  const int64_t w = 2 * int64_t(h) + 1;
  const ProcRows rows = ProcessedRows(grid, first_samp, header_samps);
  const int64_t n = rows.count;
  // The window must fit in the processed rows to be primed from them.
  if (n < h + 1) return 1;
  std::vector<double> weights, ext;
  if (!HannWeights(h, weights) || !TakeStorage(ext, n + 2 * h)) return 2;
  const int64_t direct = n - h;  // outputs whose window holds no fed-back value
  for (int64_t t = 0; t < grid.num_cols; ++t) {
    double* x = grid[t] + rows.first;
    double mean = 0;
    for (int64_t k = 0; k <= h; ++k) mean += x[k];
    mean /= double(h + 1);
    std::fill(ext.begin(), ext.begin() + h, mean);
    std::copy(x, x + n, ext.begin() + h);
    const double* e = ext.data();
    WeightedSum(weights, [&](int64_t k) { return e + k; }, direct, x);
    for (int64_t i = direct; i < n; ++i) {
      ext[i + 2 * h] = x[i - 1];  // entry i + h: the output h + 1 places back
      double s = weights[0] * e[i];
      for (int64_t k = 1; k < w; ++k) s += weights[k] * e[i + k];
      x[i] = s;
    }
  }
  return 0;
}

// ---------------------------------------------------------------- medians

// The medians keep each window as a sorted array and slide it: the value
// leaving is found by binary search and removed, the value entering is
// inserted in order, and the median is read off the middle.  That costs two
// searches and two short moves per output instead of a selection over the
// whole window.

// Inserts v into the ascending values a[0 .. n-1].
void SortedInsert(double* a, int64_t n, double v) {
  double* pos = std::upper_bound(a, a + n, v);
  std::memmove(pos + 1, pos, size_t(a + n - pos) * sizeof(double));
  *pos = v;
}

// Removes one value equal to v from the ascending values a[0 .. n-1].
void SortedErase(double* a, int64_t n, double v) {
  double* pos = std::lower_bound(a, a + n, v);
  if (pos == a + n) pos = a + n - 1;  // only a NaN is not found
  std::memmove(pos, pos + 1, size_t(a + n - pos - 1) * sizeof(double));
}

// The values x[r] enter (leave) the sorted windows of the rows r = 0 ..
// len-1, row r's window at sorted + r * w holding `count` values.
void EnterRowWindows(double* sorted, int64_t w, int64_t len, int64_t& count, const double* x) {
  for (int64_t r = 0; r < len; ++r) SortedInsert(sorted + r * w, count, x[r]);
  ++count;
}
void LeaveRowWindows(double* sorted, int64_t w, int64_t len, int64_t& count, const double* x) {
  for (int64_t r = 0; r < len; ++r) SortedErase(sorted + r * w, count, x[r]);
  --count;
}

// Medians of 3 and 5 values by min/max networks.  Without NaN they give
// exactly the middle element of the sorted values, ties included, and over
// contiguous samples they compile to vector min/max instructions.
inline double Median3(double a, double b, double c) {
  return std::max(std::min(a, b), std::min(std::max(a, b), c));
}
inline double Median5(double a, double b, double c, double d, double e) {
  return Median3(e, std::max(std::min(a, b), std::min(c, d)), std::min(std::max(a, b), std::max(c, d)));
}

// Element count/2 of the ascending order of v[0 .. count-1] (count <= 5).
double SortedMiddle(const double* v, int64_t count) {
  double s[5];
  for (int64_t i = 0; i < count; ++i) {
    int64_t j = i;
    for (; j > 0 && v[i] < s[j - 1]; --j) s[j] = s[j - 1];
    s[j] = v[i];
  }
  return s[count / 2];
}

// Temporal median of window 2h + 1 (h = 1 or 2) over the `len` >= 2h + 1
// values c into y: the networks inside, the shortened windows at the ends.
void SmallTempMedian(const double* c, int64_t len, int64_t h, double* y) {
  for (int64_t r = 0; r < h; ++r) {
    y[r] = SortedMiddle(c, r + h + 1);
    y[len - 1 - r] = SortedMiddle(c + len - 1 - r - h, r + h + 1);
  }
  if (h == 1) {
    for (int64_t r = 1; r + 1 < len; ++r) y[r] = Median3(c[r - 1], c[r], c[r + 1]);
  } else {
    for (int64_t r = 2; r + 2 < len; ++r) y[r] = Median5(c[r - 2], c[r - 1], c[r], c[r + 1], c[r + 2]);
  }
}

}  // namespace

// ================================================================= filters, gains, amplitudes

const char* const FftFilterGridTracesMsg[3] = {
    "FftFilterGridTraces(): No errors.",
    "FftFilterGridTraces() ERROR: Number of samples greater than 65536.",
    "FftFilterGridTraces() ERROR: Unable to allocate temporary storage.",
};

const char* const ChangeGridRangeGainMsg[6] = {
    "ChangeGridRangeGain(): No errors.",
    "ChangeGridRangeGain() ERROR: Invalid number of columns or rows.",
    "ChangeGridRangeGain() ERROR: num_gain_off and num_gain_on must be 0 or >=2.",
    "ChangeGridRangeGain() ERROR: NULL pointer passed to function.",
    "ChangeGridRangeGain() ERROR: Unable to allocate temporary storage.",
    "ChangeGridRangeGain() ERROR: Invalid data type for grid.",
};

const char* const InstAttribGridTracesMsg[3] = {
    "InstAttribGridTraces(): No errors.",
    "InstAttribGridTraces() ERROR: Number of samples greater then 65536.",
    "InstAttribGridTraces() ERROR: Unable to allocate temporary storage.",
};

const char* const EqualizeGridTracesMsg[2] = {
    "EqualizeGridTraces(): No errors.",
    "EqualizeGridTraces() WARNING: Base trace holds only zeros; traces not equalized.",
};

int FftFilterGridTraces(int first_samp, int header_samps, int /*datatype*/, int preprocFFT,
                        double ns_per_samp, double low_cutoff, double high_cutoff,
                        GprGrid<double>& grid) {
  AssertGrid(grid);
  GPR_ASSERT(first_samp >= 0 && header_samps >= 0 && grid.num_rows > 0 && grid.num_cols > 0 &&
                 ns_per_samp > 0,
             kModule);
  const int64_t n = grid.num_rows - header_samps;
  if (n > kMaxFftLength) return 1;
  if (n <= 0) return 0;
  const int64_t length = FftLength(n);

  // Cut-offs to bin numbers, with the bin spacing taken over length - 1.
  const int64_t half = length / 2;
  const double nyquist = 1e9 / (2.0 * ns_per_samp);
  const double df = 1e9 / (double(length - 1) * ns_per_samp);
  // Clamped before the conversion so that no cut-off can overflow an int;
  // the clamps keep every comparison below as it would be unclamped.
  auto to_bin = [&](double hz) {
    return int64_t(std::clamp(hz / df + 0.5, -1.0, double(half + 1)));
  };
  int64_t low = low_cutoff > df ? to_bin(low_cutoff) : 0;
  int64_t high = high_cutoff < nyquist ? to_bin(high_cutoff) : half;
  if (low < 0) low = 0;
  if (high > half) high = half;
  if (low > high) {
    low = 0;
    high = half;
  }
  if (low < 1 && high >= half) return 0;  // the band passes everything

  std::vector<double> buf;
  if (!TakeStorage(buf, length)) return 2;
  for (int64_t t = 0; t < grid.num_cols; ++t) {
    FillFftBuffer(grid[t], header_samps, n, buf);
    FftFilterTrace(int(length), preprocFFT, int(low), int(high), buf.data());
    StoreFftBuffer(buf, first_samp, header_samps, n, grid[t]);
  }
  return 0;
}

OperatorStorageGrant::OperatorStorageGrant(int64_t doubles) : previous_(granted_doubles) {
  granted_doubles = std::max(previous_, doubles);
  if (previous_ == 0) last_gain_curves.n = 0;
}

OperatorStorageGrant::~OperatorStorageGrant() {
  granted_doubles = previous_;
  if (previous_ == 0) last_gain_curves = GainCurves();
}

int InstAttribGridTraces(int first_samp, int header_samps, int /*datatype*/, int attribute,
                         GprGrid<double>& grid) {
  AssertGrid(grid);
  GPR_ASSERT(first_samp >= 0 && header_samps >= 0 && grid.num_rows > 0 && grid.num_cols > 0,
             kModule);
  if (attribute == 0) return 0;
  if (attribute != 1) attribute = 2;
  const int64_t n = grid.num_rows - header_samps;
  if (n > kMaxFftLength) return 1;
  if (n <= 0) return 0;
  const int64_t length = FftLength(n);
  std::vector<double> buf, work;
  if (!TakeStorage(buf, length) || !TakeStorage(work, 2 * length)) return 2;
  for (int64_t t = 0; t < grid.num_cols; ++t) {
    FillFftBuffer(grid[t], header_samps, n, buf);
    InstAttribTrace(int(length), 1, attribute, buf.data(), work.data());
    StoreFftBuffer(buf, first_samp, header_samps, n, grid[t]);
  }
  return 0;
}

namespace {

bool BuildGainFactors(int64_t n, const std::vector<double>& gain_off, const std::vector<double>& gain_on,
                      std::vector<double>& factor) {
  std::vector<double> off, on;
  if (!TakeStorage(off, n) || !TakeStorage(on, n)) return false;

  // Spreads m dB values evenly over the n rows as a piecewise-linear curve.
  auto build_curve = [n](int m, const double* g, std::vector<double>& curve) {
    if (m < 2) return;
    const double s = double(n - 1) / double(m - 1);
    for (int i = 0; i + 1 < m; ++i) {
      const int64_t from = int64_t(double(i) * s);
      const int64_t to = int64_t(double(i + 1) * s);
      for (int64_t j = from; j < to && j < n; ++j)
        curve[j] = g[i] + double(j - from) * (g[i + 1] - g[i]) / s;
    }
    curve[0] = g[0];
    curve[n - 1] = g[m - 1];
  };
  build_curve(int(gain_off.size()), gain_off.data(), off);
  build_curve(int(gain_on.size()), gain_on.data(), on);
  // One amplitude factor per row, then a plain multiply over every trace.
  for (int64_t j = 0; j < n; ++j) off[j] = std::pow(10.0, (on[j] - off[j]) * 0.05);
  factor = std::move(off);
  return true;
}

}  // namespace

int ChangeGridRangeGain(int first_samp, int header_samps, int num_gain_off,
                        const double* gain_off, int num_gain_on, const double* gain_on,
                        int datatype, GprGrid<double>& grid) {
  AssertGrid(grid);
  GPR_ASSERT(first_samp >= 0 && header_samps >= 0, kModule);
  if (grid.num_cols < 1 || grid.num_rows < 2) return 1;
  if (num_gain_off < 0 || num_gain_off == 1 || num_gain_on < 0 || num_gain_on == 1) return 2;
  if ((num_gain_off >= 2 && gain_off == nullptr) || (num_gain_on >= 2 && gain_on == nullptr))
    return 3;
  switch (datatype) {
    case 1: case -1: case 2: case -2: case -5: case 3: case -3: case -6: case 4: case 8:
      break;
    default:
      return 5;
  }
  const int64_t n = grid.num_rows - header_samps;
  if (n < 1) return 0;
  auto values = [](int m, const double* g) {
    return m >= 2 ? std::vector<double>(g, g + m) : std::vector<double>();
  };
  std::vector<double> off_db = values(num_gain_off, gain_off), on_db = values(num_gain_on, gain_on);
  // Under a grant the factors of the last curves are kept: the pipeline
  // runs the step over many blocks of traces with the same curves, and
  // building them costs a power per row.
  GainCurves& last = last_gain_curves;
  if (granted_doubles == 0 || last.n != n || last.off_db != off_db || last.on_db != on_db) {
    last.n = 0;
    if (!BuildGainFactors(n, off_db, on_db, last.factor)) return 4;
    if (granted_doubles > 0) {
      last.n = n;
      last.off_db = std::move(off_db);
      last.on_db = std::move(on_db);
    }
  }
  const std::vector<double>& factor = last.factor;
  if (first_samp >= n) return 0;
  for (int64_t t = 0; t < grid.num_cols; ++t) {
    double* x = grid[t] + header_samps;
    for (int64_t j = first_samp; j < n; ++j) x[j] *= factor[j];
  }
  return 0;
}


void AdjustGridAmps(int first_samp, int header_samps, int /*datatype*/, double shift,
                    GprGrid<double>& grid) {
  AssertGrid(grid);
  GPR_ASSERT(first_samp >= 0 && header_samps >= 0, kModule);
  const ProcRows rows = ProcessedRows(grid, first_samp, header_samps);
  if (rows.count == 0) return;
  for (int64_t t = 0; t < grid.num_cols; ++t) {
    double* x = grid[t] + rows.first;
    double sum = 0;
    for (int64_t r = 0; r < rows.count; ++r) sum += x[r];
    const double delta = shift - sum / double(rows.count);
    for (int64_t r = 0; r < rows.count; ++r) x[r] += delta;
  }
}

void ScaleGridAmps(int first_samp, int header_samps, int /*datatype*/, double factor,
                   GprGrid<double>& grid) {
  AssertGrid(grid);
  GPR_ASSERT(first_samp >= 0 && header_samps >= 0, kModule);
  const ProcRows rows = ProcessedRows(grid, first_samp, header_samps);
  for (int64_t t = 0; t < grid.num_cols; ++t) {
    double* x = grid[t] + rows.first;
    for (int64_t r = 0; r < rows.count; ++r) x[r] *= factor;
  }
}

namespace {

// The equalisation's base trace fitted to traces 0 .. last.
int64_t EqualizeBase(int base_trace, int64_t last) {
  int64_t base = base_trace;
  if (base_trace == -2) base = last / 2;
  else if (base_trace == -3 || base > last) base = last;
  else if (base < 0) base = 0;
  return base;
}

double AbsSum(const double* x, int64_t n) {
  double s = 0;
  for (int64_t r = 0; r < n; ++r) s += std::fabs(x[r]);
  return s;
}

// Scales the n values x so that their absolute values sum to b.
void EqualizeTrace(double* x, int64_t n, double b) {
  const double s = AbsSum(x, n);
  if (s == 0) return;  // a dead trace stays dead
  const double factor = b / s;
  for (int64_t r = 0; r < n; ++r) x[r] *= factor;
}

}  // namespace

int EqualizeGridTraces(int first_samp, int header_samps, int /*datatype*/, int base_trace,
                       GprGrid<double>& grid) {
  AssertGrid(grid);
  GPR_ASSERT(first_samp >= 0 && header_samps >= 0 && grid.num_cols > 0, kModule);
  if (base_trace == -1) return 0;
  const int64_t last = grid.num_cols - 1;
  const int64_t base = EqualizeBase(base_trace, last);
  const ProcRows rows = ProcessedRows(grid, first_samp, header_samps);
  const double b = AbsSum(grid[base] + rows.first, rows.count);
  if (b == 0) return 1;
  for (int64_t t = 0; t <= last; ++t) EqualizeTrace(grid[t] + rows.first, rows.count, b);
  return 0;
}

void SlideGridSamples(int first_samp, int header_samps, int /*datatype*/, int shift,
                      GprGrid<double>& grid) {
  AssertGrid(grid);
  GPR_ASSERT(first_samp >= 0 && header_samps >= 0, kModule);
  const ProcRows rows = ProcessedRows(grid, first_samp, header_samps);
  const int64_t d = shift;
  const int64_t keep = rows.count - std::min<int64_t>(rows.count, d < 0 ? -d : d);
  if (d == 0) return;
  for (int64_t t = 0; t < grid.num_cols; ++t) {
    double* x = grid[t] + rows.first;
    if (d > 0) {
      std::memmove(x + (rows.count - keep), x, size_t(keep) * sizeof(double));
      std::fill(x, x + (rows.count - keep), 0.0);
    } else {
      std::memmove(x, x + (rows.count - keep), size_t(keep) * sizeof(double));
      std::fill(x + keep, x + rows.count, 0.0);
    }
  }
}

// ================================================================= background, smoothing, medians, stacking

const char* const RemGridGlobBckgrndMsg[3] = {
    "RemGridGlobBckgrnd(): No errors.",
    "RemGridGlobBckgrnd() ERROR: Invalid function arguments.",
    "RemGridGlobBckgrnd() ERROR: Unable to allocate temporary storage.",
};
const char* const RemGridGlobForgrndMsg[3] = {
    "RemGridGlobForgrnd(): No errors.",
    "RemGridGlobForgrnd() ERROR: Invalid function arguments.",
    "RemGridGlobForgrnd() ERROR: Unable to allocate temporary storage.",
};
const char* const RemGridWindBckgrndMsg[3] = {
    "RemGridWindBckgrnd(): No errors.",
    "RemGridWindBckgrnd() ERROR: Invalid function arguments.",
    "RemGridWindBckgrnd() ERROR: Unable to allocate temporary storage.",
};
const char* const RemGridWindForgrndMsg[3] = {
    "RemGridWindForgrnd(): No errors.",
    "RemGridWindForgrnd() ERROR: Invalid function arguments.",
    "RemGridWindForgrnd() ERROR: Unable to allocate temporary storage.",
};
const char* const SmoothGridHorizontallyMsg[3] = {
    "SmoothGridHorizontally(): No errors.",
    "SmoothGridHorizontally() ERROR: Invalid function arguments.",
    "SmoothGridHorizontally() ERROR: Unable to allocate temporary storage.",
};
const char* const SmoothGridVerticallyMsg[3] = {
    "SmoothGridVertically(): No errors.",
    "SmoothGridVertically() ERROR: Invalid function arguments.",
    "SmoothGridVertically() ERROR: Unable to allocate temporary storage.",
};
const char* const ApplyGridSpatMedFilterMsg[3] = {
    "ApplyGridSpatMedFilter(): No errors.",
    "ApplyGridSpatMedFilter() ERROR: Unable to allocate temporary storage.",
    "ApplyGridSpatMedFilter() ERROR: Input parameters are bad.",
};
const char* const ApplyGridTempMedFilterMsg[3] = {
    "ApplyGridTempMedFilter(): No errors.",
    "ApplyGridTempMedFilter() ERROR: Unable to allocate temporary storage.",
    "ApplyGridTempMedFilter() ERROR: Input parameters are bad.",
};
const char* const StackGridMsg[2] = {
    "StackGrid(): No errors.",
    "StackGrid() ERROR: Invalid function arguments.",
};

int RemGridGlobBckgrnd(int first_samp, int header_samps, int /*datatype*/, GprGrid<double>& grid) {
  return RemoveGlobal(first_samp, header_samps, Removal::kBackground, grid);
}

int RemGridGlobForgrnd(int first_samp, int header_samps, int /*datatype*/, GprGrid<double>& grid) {
  return RemoveGlobal(first_samp, header_samps, Removal::kForeground, grid);
}

int RemGridWindBckgrnd(int first_samp, int header_samps, int /*datatype*/, int win_length,
                       GprGrid<double>& grid) {
  return RemoveWindowed(first_samp, header_samps, win_length, Removal::kBackground, grid);
}

int RemGridWindForgrnd(int first_samp, int header_samps, int /*datatype*/, int win_length,
                       GprGrid<double>& grid) {
  return RemoveWindowed(first_samp, header_samps, win_length, Removal::kForeground, grid);
}

int SmoothGridHorizontally(int first_samp, int header_samps, int /*datatype*/, int half_width,
                           GprGrid<double>& grid) {
  return SmoothAcross(first_samp, header_samps, half_width, grid);
}

int SmoothGridVertically(int first_samp, int header_samps, int /*datatype*/, int half_width,
                         GprGrid<double>& grid) {
  return SmoothAlong(first_samp, header_samps, half_width, grid);
}

int ApplyGridSpatMedFilter(int first_samp, int header_samps, int /*datatype*/, int win_length,
                           GprGrid<double>& grid) {
  AssertGrid(grid);
  if (win_length < 2 || header_samps < 0 || first_samp < 0 || grid.Empty() ||
      grid.num_cols < win_length || grid.num_rows == 0)
    return 2;
  if (win_length % 2 == 0) ++win_length;
  const int64_t h = win_length / 2;
  const int64_t w = win_length;
  const ProcRows rows = ProcessedRows(grid, first_samp, header_samps);
  // Per processed row a sorted window of the original values of traces
  // t-h .. t+h; the originals themselves stay in a ring (trace j in slot
  // j mod w) so that the value leaving a window can be found again after
  // its trace has been overwritten.
  const int64_t len = rows.count;
  std::vector<double> copies, sorted;
  if (!TakeStorage(copies, w * len) || !TakeStorage(sorted, w * len)) return 1;
  auto slot_of = [&](int64_t j) { return copies.data() + size_t(j % w) * size_t(len); };
  int64_t count = 0;  // values in every row's window
  auto enter = [&](int64_t j) {
    double* slot = slot_of(j);
    std::copy(grid[j] + rows.first, grid[j] + grid.num_rows, slot);
    EnterRowWindows(sorted.data(), w, len, count, slot);
  };
  auto leave = [&](int64_t j) { LeaveRowWindows(sorted.data(), w, len, count, slot_of(j)); };
  for (int64_t j = 0; j < h && j < grid.num_cols; ++j) enter(j);
  for (int64_t t = 0; t < grid.num_cols; ++t) {
    if (t - h - 1 >= 0) leave(t - h - 1);
    if (t + h < grid.num_cols) enter(t + h);
    double* out = grid[t] + rows.first;
    for (int64_t r = 0; r < len; ++r) out[r] = sorted[r * w + count / 2];
  }
  return 0;
}

int ApplyGridTempMedFilter(int first_samp, int header_samps, int /*datatype*/, int win_length,
                           GprGrid<double>& grid) {
  AssertGrid(grid);
  if (win_length < 2 || first_samp < 0 || header_samps < 0 || grid.Empty() ||
      grid.num_rows < win_length || grid.num_rows == 0)
    return 2;
  if (win_length % 2 == 0) ++win_length;
  const int64_t h = win_length / 2;
  const ProcRows rows = ProcessedRows(grid, first_samp, header_samps);
  const int64_t len = rows.count;
  std::vector<double> copy, sorted;
  if (!TakeStorage(copy, len) || !TakeStorage(sorted, win_length)) return 1;
  const bool small = (win_length == 3 || win_length == 5) && len >= win_length;
  for (int64_t t = 0; t < grid.num_cols; ++t) {
    double* x = grid[t] + rows.first;
    std::copy(x, x + len, copy.begin());
    if (small) {
      SmallTempMedian(copy.data(), len, h, x);
      continue;
    }
    int64_t count = 0;
    for (int64_t k = 0; k < h && k < len; ++k) SortedInsert(sorted.data(), count++, copy[k]);
    for (int64_t r = 0; r < len; ++r) {
      if (r - h - 1 >= 0) SortedErase(sorted.data(), count--, copy[r - h - 1]);
      if (r + h < len) SortedInsert(sorted.data(), count++, copy[r + h]);
      x[r] = sorted[count / 2];
    }
  }
  return 0;
}

bool IsMarkedTickValue(double value) {
  // Stored marks less the mid value of unsigned 8-, 16- and 32-bit samples.
  constexpr double kMarks[] = {0xE8 - 128.0, 0xE800 - 32768.0, 0xE8000000 - 2147483648.0};
  return std::find(std::begin(kMarks), std::end(kMarks), value) != std::end(kMarks);
}

bool IsMarkedTickValue(double value, DztMarkStyle style, int datatype) {
  const int bytes = datatype == ELEM_U8 ? 1 : datatype == ELEM_U16 ? 2 : datatype == ELEM_U32 ? 4 : 0;
  if (bytes == 0 || !CarriesMarkerWords(style)) return IsMarkedTickValue(value);
  const double stored = value + std::ldexp(1.0, 8 * bytes - 1);
  return stored >= 0.0 && stored <= double(DztAllOnes(bytes)) && DztMarkWordMarked(uint32_t(stored), bytes, style);
}

int StackGrid(int first_samp, int header_samps, int datatype, int stack, GprGrid<double>& grid) {
  return StackGridByMarks(first_samp, header_samps, datatype, stack, grid, DztMarkStyle::kSuite, 0);
}

int StackGridByMarks(int first_samp, int header_samps, int /*datatype*/, int stack, GprGrid<double>& grid,
                     DztMarkStyle style, int storage_type) {
  const auto marked = [&](double v) { return storage_type == 0 ? IsMarkedTickValue(v) : IsMarkedTickValue(v, style, storage_type); };
  AssertGrid(grid);
  if (stack < 2) return 0;
  if (GridArgsBad(grid, first_samp, header_samps)) return 1;
  const ProcRows rows = ProcessedRows(grid, first_samp, header_samps);
  const int64_t k = stack;
  const int64_t groups = (grid.num_cols + k - 1) / k;
  const int64_t header_rows = std::min<int64_t>(header_samps, grid.num_rows);
  const int64_t tick_end = std::min<int64_t>(rows.first, grid.num_rows);
  const int64_t mark_row = int64_t(header_samps) + 1;
  for (int64_t g = 0; g < groups; ++g) {
    const int64_t lo = g * k;
    const int64_t hi = std::min(lo + k, grid.num_cols);
    double* out = grid[g];
    // Trace g < lo has been used already (it belongs to an earlier group).
    if (g != lo) std::copy(grid[lo], grid[lo] + grid.num_rows, out);
    double* sum = out + rows.first;
    for (int64_t j = lo + 1; j < hi; ++j) {
      const double* x = grid[j] + rows.first;
      for (int64_t r = 0; r < rows.count; ++r) sum[r] += x[r];
    }
    const double count = double(hi - lo);
    for (int64_t r = 0; r < rows.count; ++r) sum[r] /= count;
    // The stacked trace is marked when any trace of its group is.
    if (mark_row < tick_end && !marked(out[mark_row])) {
      for (int64_t j = lo + 1; j < hi; ++j) {
        if (marked(grid[j][mark_row])) {
          std::copy(grid[j] + header_rows, grid[j] + tick_end, out + header_rows);
          break;
        }
      }
    }
  }
  grid.num_cols = groups;
  grid.data.resize(size_t(groups) * size_t(grid.num_rows));
  return 0;
}

// ================================================================= steps across traces, a trace at a time

namespace {

// A run of rows [r0, r1) of a stream's traces: the rows before the
// processed ones [h0, h1) and the processed ones [p0, p1), these counted
// from the first processed row (as the sums and sorted windows are).
struct RowRun {
  int64_t h0 = 0, h1 = 0, p0 = 0, p1 = 0;
  int64_t Count() const { return p1 - p0; }
};

RowRun RunOf(const TraceStream& s, int64_t r0, int64_t r1) {
  GPR_ASSERT(0 <= r0 && r0 <= r1 && r1 <= s.rows, kModule);
  RowRun run;
  run.h0 = std::min(r0, s.first);
  run.h1 = std::min(r1, s.first);
  run.p0 = std::max(r0, s.first) - s.first;
  run.p1 = std::max(r1, s.first) - s.first;
  return run;
}

double* StreamSlot(TraceStream& s, const TraceStreamPos& pos, int64_t k) {
  return s.ring.data() + size_t((pos.oldest + k) % s.w) * size_t(s.rows);
}

// A stacked trace is marked when any trace of its group is: the first
// marked trace's tick-mark rows replace those of an unmarked first trace.
void TakeGroupMark(const TraceStream& s, double* acc, const double* x) {
  const auto marked = [&](double v) {
    return s.mark_storage_type == 0 ? IsMarkedTickValue(v) : IsMarkedTickValue(v, s.mark_style, s.mark_storage_type);
  };
  if (s.mark_row < s.tick_end && !marked(acc[s.mark_row]) && marked(x[s.mark_row]))
    std::copy(x + s.header_rows, x + s.tick_end, acc + s.header_rows);
}

// Takes storage for the stream; false (and no_storage set) when it cannot.
bool TakeStreamStorage(TraceStream& s, std::vector<double>& v, int64_t count) {
  if (TakeStorage(v, count)) return true;
  s.no_storage = true;
  return false;
}

// The window's output for the trace in slot h (windowed removal and
// horizontal smoothing): its rows before the processed ones as they are.
void WindowOutput(TraceStream& s, const TraceStreamPos& pos, double* out, const RowRun& run) {
  const double* centre = StreamSlot(s, pos, s.h);
  std::copy(centre + run.h0, centre + run.h1, out + run.h0);
  const int64_t o = s.first + run.p0;
  double* y = out + o;
  if (s.kind == TraceStreamKind::kSmoothHorizontally) {
    WeightedSum(s.weights, [&](int64_t k) { return StreamSlot(s, pos, k) + o; }, run.Count(), y);
  } else {
    std::copy(centre + o, centre + o + run.Count(), y);
    RemoveWindowMean(y, s.sum.data() + run.p0, run.Count(), 1.0 / double(s.w),
                     s.kind == TraceStreamKind::kWindowedBackground ? Removal::kBackground : Removal::kForeground);
  }
}

double* MedianSlot(TraceStream& s, int64_t t) { return s.ring.data() + size_t(t % s.w) * size_t(s.rows); }

// The spatial median's sorted windows of the run's rows.
double* SortedRun(TraceStream& s, const RowRun& run) { return s.sorted.data() + size_t(run.p0 * s.w); }

void MedianOutput(TraceStream& s, const TraceStreamPos& pos, int64_t t, double* out, const RowRun& run) {
  const double* x = MedianSlot(s, t);
  std::copy(x + run.h0, x + run.h1, out + run.h0);
  for (int64_t r = run.p0; r < run.p1; ++r) out[s.first + r] = s.sorted[size_t(r * s.w + pos.count / 2)];
}

}  // namespace

int OpenTraceStream(TraceStreamKind kind, int first_samp, int header_samps, int value, int64_t cols, int64_t rows,
                    TraceStream& s) {
  s = TraceStream();
  s.cols = cols;
  s.rows = rows;
  s.first = std::min<int64_t>(int64_t(first_samp) + int64_t(header_samps), rows);
  s.len = rows - s.first;
  const bool args_bad = cols <= 0 || rows <= 0 || first_samp < 0 || header_samps < 0;
  using K = TraceStreamKind;
  switch (kind) {
    case K::kNone: return 0;
    case K::kWindowedBackground:
    case K::kWindowedForeground:
      if (args_bad || value < 3) return 1;
      if (value >= cols) {
        kind = kind == K::kWindowedBackground ? K::kGlobalBackground : K::kGlobalForeground;
        break;
      }
      if (value % 2 == 0) --value;
      s.w = value;
      s.h = (s.w - 1) / 2;
      s.doubles = s.len + s.w * rows;
      if (!TakeStreamStorage(s, s.sum, s.len) || !TakeStreamStorage(s, s.ring, s.w * rows)) return 2;
      break;
    case K::kSmoothHorizontally:
      if (args_bad || value < 2 || value >= cols / 2) return 1;
      s.h = value;
      s.w = 2 * s.h + 1;
      s.doubles = s.w + s.w * rows;
      if (!HannWeights(s.h, s.weights) || !TakeStreamStorage(s, s.ring, s.w * rows)) {
        s.no_storage = true;
        return 2;
      }
      break;
    case K::kSpatialMedian:
      if (value < 2 || args_bad || cols < value) return 2;
      if (value % 2 == 0) ++value;
      s.w = value;
      s.h = value / 2;
      s.doubles = s.w * rows + s.w * s.len;
      if (!TakeStreamStorage(s, s.ring, s.w * rows) || !TakeStreamStorage(s, s.sorted, s.w * s.len)) return 1;
      break;
    case K::kStack:
      if (value < 2) kind = K::kNone;
      else if (args_bad) return 1;
      s.w = value;
      s.header_rows = std::min<int64_t>(header_samps, rows);
      s.tick_end = s.first;
      s.mark_row = int64_t(header_samps) + 1;
      s.doubles = rows;
      if (kind == K::kStack && !TakeStreamStorage(s, s.sum, rows)) return 1;
      break;
    case K::kEqualize:
      GPR_ASSERT(first_samp >= 0 && header_samps >= 0 && cols > 0, kModule);
      if (value == -1) kind = K::kNone;
      s.base = EqualizeBase(value, cols - 1);
      break;
    case K::kGlobalBackground:
    case K::kGlobalForeground: break;
  }
  if (kind == K::kGlobalBackground || kind == K::kGlobalForeground) {
    if (args_bad) return 1;
    s.doubles = s.len;
    if (!TakeStreamStorage(s, s.sum, s.len)) return 2;
  }
  s.kind = kind;
  return 0;
}

void RestartTraceStream(TraceStream& s) {
  s.pos = TraceStreamPos();
  if (TraceStreamLags(s)) std::fill(s.sum.begin(), s.sum.end(), 0.0);
}

bool TraceStreamReduces(const TraceStream& s) {
  return s.kind == TraceStreamKind::kGlobalBackground || s.kind == TraceStreamKind::kGlobalForeground ||
         s.kind == TraceStreamKind::kEqualize;
}

bool TraceStreamLags(const TraceStream& s) {
  return s.kind != TraceStreamKind::kNone && !TraceStreamReduces(s);
}

bool TraceStreamReducesByRows(const TraceStream& s) {
  return s.kind == TraceStreamKind::kGlobalBackground || s.kind == TraceStreamKind::kGlobalForeground;
}

void TraceStreamRowRun(const TraceStream& s, int part, int parts, int64_t& r0, int64_t& r1) {
  GPR_ASSERT(parts > 0 && part >= 0 && part < parts, kModule);
  auto cut = [&](int p) { return s.first + s.len * p / parts; };
  r0 = part == 0 ? 0 : cut(part);
  r1 = cut(part + 1);
}

bool ReduceTraceStream(TraceStream& s, TraceStreamPos& pos, const GprGrid<double>& block, int64_t r0, int64_t r1) {
  if (s.kind == TraceStreamKind::kEqualize) {
    for (int64_t c = 0; c < block.num_cols; ++c, ++pos.taken) {
      if (pos.taken == s.base) {
        s.base_sum = AbsSum(block[c] + s.first, s.len);
        ++pos.taken;
        return true;
      }
    }
    return pos.taken > s.base;
  }
  const RowRun run = RunOf(s, r0, r1);
  double* sum = s.sum.data() + run.p0;
  for (int64_t c = 0; c < block.num_cols; ++c) {
    const double* x = block[c] + s.first + run.p0;
    for (int64_t r = 0; r < run.Count(); ++r) sum[r] += x[r];
  }
  pos.taken += block.num_cols;
  return false;
}

int EndTraceStreamReduction(TraceStream& s) {
  if (s.kind == TraceStreamKind::kEqualize) {
    if (s.base_sum != 0) return 0;
    s.kind = TraceStreamKind::kNone;
    return 1;
  }
  for (int64_t r = 0; r < s.len; ++r) s.sum[r] /= double(s.cols);
  return 0;
}

void ApplyTraceStream(const TraceStream& s, GprGrid<double>& block, int64_t c0, int64_t c1) {
  for (int64_t c = c0; c < c1; ++c) {
    double* x = block[c] + s.first;
    switch (s.kind) {
      case TraceStreamKind::kEqualize: EqualizeTrace(x, s.len, s.base_sum); break;
      case TraceStreamKind::kGlobalBackground: RemoveMean(x, s.sum.data(), s.len, Removal::kBackground); break;
      case TraceStreamKind::kGlobalForeground: RemoveMean(x, s.sum.data(), s.len, Removal::kForeground); break;
      default: break;
    }
  }
}

bool PutTraceStream(TraceStream& s, TraceStreamPos& pos, const double* x, double* out, int64_t r0, int64_t r1) {
  const RowRun run = RunOf(s, r0, r1);
  const int64_t j = pos.taken++;
  switch (s.kind) {
    case TraceStreamKind::kWindowedBackground:
    case TraceStreamKind::kWindowedForeground:
    case TraceStreamKind::kSmoothHorizontally: {
      const bool smooth = s.kind == TraceStreamKind::kSmoothHorizontally;
      const int64_t o = s.first + run.p0;
      if (j <= s.h) {
        // Traces 0 .. h fill slots h .. 2h; with the last, the slots before
        // take their mean (and the removal its window's sum).
        std::copy(x + r0, x + r1, StreamSlot(s, pos, s.h + j) + r0);
        if (j == s.h) {
          PadRingWithMean([&](int64_t k) { return StreamSlot(s, pos, k); }, s.h, o, run.Count());
          if (!smooth) {
            double* sum = s.sum.data() + run.p0;
            for (int64_t k = 0; k < s.w; ++k) {
              const double* v = StreamSlot(s, pos, k) + o;
              for (int64_t r = 0; r < run.Count(); ++r) sum[r] += v[r];
            }
          }
        }
        return false;
      }
      WindowOutput(s, pos, out, run);
      double* slot = StreamSlot(s, pos, 0);
      if (smooth) {
        std::copy(x + r0, x + r1, slot + r0);
      } else {
        std::copy(x + run.h0, x + run.h1, slot + run.h0);
        SlideWindowSum(s.sum.data() + run.p0, slot + o, x + o, run.Count());
      }
      pos.oldest = (pos.oldest + 1) % s.w;
      ++pos.given;
      return true;
    }
    case TraceStreamKind::kSpatialMedian: {
      double* sorted = SortedRun(s, run);
      if (j >= s.h && j - 2 * s.h - 1 >= 0)
        LeaveRowWindows(sorted, s.w, run.Count(), pos.count, MedianSlot(s, j - 2 * s.h - 1) + s.first + run.p0);
      double* slot = MedianSlot(s, j);
      std::copy(x + r0, x + r1, slot + r0);
      EnterRowWindows(sorted, s.w, run.Count(), pos.count, slot + s.first + run.p0);
      if (j < s.h) return false;
      MedianOutput(s, pos, pos.given++, out, run);
      return true;
    }
    case TraceStreamKind::kStack: {
      const int64_t at = j % s.w;
      double* acc = s.sum.data();
      if (at == 0) {
        std::copy(x + r0, x + r1, acc + r0);
      } else {
        for (int64_t r = s.first + run.p0; r < s.first + run.p1; ++r) acc[r] += x[r];
        // The tick-mark rows go with the run that holds them all.
        if (r0 == 0 && r1 >= s.tick_end) TakeGroupMark(s, acc, x);
      }
      if (at + 1 < s.w && j + 1 < s.cols) return false;
      const double count = double(at + 1);
      std::copy(acc + run.h0, acc + run.h1, out + run.h0);
      for (int64_t r = s.first + run.p0; r < s.first + run.p1; ++r) out[r] = acc[r] / count;
      ++pos.given;
      return true;
    }
    default:
      std::copy(x + r0, x + r1, out + r0);
      ++pos.given;
      return true;
  }
}

bool FinishTraceStream(TraceStream& s, TraceStreamPos& pos, double* out, int64_t r0, int64_t r1) {
  if (!TraceStreamLags(s) || s.kind == TraceStreamKind::kStack || pos.given >= s.cols) return false;
  const RowRun run = RunOf(s, r0, r1);
  const int64_t t = pos.given++;
  if (s.kind == TraceStreamKind::kSpatialMedian) {
    if (t - s.h - 1 >= 0)
      LeaveRowWindows(SortedRun(s, run), s.w, run.Count(), pos.count, MedianSlot(s, t - s.h - 1) + s.first + run.p0);
    MedianOutput(s, pos, t, out, run);
    return true;
  }
  WindowOutput(s, pos, out, run);
  double* slot = StreamSlot(s, pos, 0);
  if (s.kind == TraceStreamKind::kSmoothHorizontally) std::copy(out + r0, out + r1, slot + r0);
  else PadWindowSum(s.sum.data() + run.p0, slot + s.first + run.p0, run.Count(), 1.0 / double(s.w));
  pos.oldest = (pos.oldest + 1) % s.w;
  return true;
}
