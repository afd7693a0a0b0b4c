// TRACEWARP's resampling: bins spatial_step apart from spatial_start to
// spatial_stop, their positions and coordinates, and the mean of the input
// traces in each.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "guarded_alloc.h"
#include "tracewarp_info.h"

// Indexed by the status that TransformGprData returns: 1 for an element type with no byte size, 2
// when the bins or the output grid cannot be allocated, 4 when the work arrays do not fit, 5 when
// Spline2 fails.
const char* const TransformGprDataMsg[6] = {
    "TransformGprData(): No errors.",
    "TransformGprData() ERROR: Invalid input data element type .",
    "TransformGprData() ERROR: Not able to allocate storage for bin array.",
    "TransformGprData() ERROR: At least one empty bin was found. See log file.",
    "TransformGprData() ERROR: Not able to allocate temporary storage.",
    "TransformGprData() ERROR: Problem splining data.  See log file.",
};

// ---------------------------------------------------------------- elements
namespace {

// The value is copied out with memcpy, so the buffer need not be aligned for T. The index counts
// elements, not bytes: index 3 of an int16_t buffer reads bytes 6 and 7.
template <typename T>
T Load(const uint8_t* buffer, int64_t index) {
  T v;
  std::memcpy(&v, buffer + size_t(index) * sizeof(T), sizeof(T));
  return v;
}

template <typename T>
void Store(uint8_t* buffer, int64_t index, T v) {
  std::memcpy(buffer + size_t(index) * sizeof(T), &v, sizeof(T));
}

// Truncation toward zero through 64 bits; values beyond them saturate (a
// mean of stored samples never is).
int64_t Truncated(double v) {
  // NaN is the only value unequal to itself, so it maps to 0. The two bounds below stay just
  // inside the int64_t range (about 9.223e18), which keeps the final cast defined.
  if (!(v == v)) return 0;
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return int64_t(v);
}

}  // namespace

// Widens one element to double. ELEM_U12 is read from 16 bits and ELEM_U24 from 32 bits. An
// unknown type reads as 0.0.
double TwarpLoadElement(int datatype, const uint8_t* buffer, int64_t index) {
  switch (datatype) {
    case ELEM_S8: return Load<int8_t>(buffer, index);
    case ELEM_U8: return Load<uint8_t>(buffer, index);
    case ELEM_S16: return Load<int16_t>(buffer, index);
    case ELEM_U16:
    case ELEM_U12: return Load<uint16_t>(buffer, index);
    case ELEM_S32: return Load<int32_t>(buffer, index);
    case ELEM_U32:
    case ELEM_U24: return Load<uint32_t>(buffer, index);
    case ELEM_F32: return Load<float>(buffer, index);
    case ELEM_F64: return Load<double>(buffer, index);
    default: return 0.0;
  }
}

// Integer widths keep the low bits of the value truncated through int64_t, so one store serves
// signed and unsigned types alike. For example, -3 in 2 bytes becomes 0xFFFD. Of the 4-byte types
// only ELEM_F32 is stored as float.
void TwarpStoreElement(int datatype, double v, uint8_t* buffer, int64_t index) {
  const uint64_t bits = uint64_t(Truncated(v));
  switch (DataElementBytes(datatype)) {
    case 1: Store<uint8_t>(buffer, index, uint8_t(bits)); break;
    case 2: Store<uint16_t>(buffer, index, uint16_t(bits)); break;
    case 4:
      if (datatype == ELEM_F32) Store<float>(buffer, index, float(v));
      else Store<uint32_t>(buffer, index, uint32_t(bits));
      break;
    case 8: Store<double>(buffer, index, v); break;
    default: break;
  }
}

// Returns the half-open index range [first, end) of sorted positions lying in the bin. For
// example, rising p = {0, 1, 2, 3} with left 0.5 and right 2 gives first 1 and end 3, that is,
// traces 1 and 2. Falling p = {3, 2, 1, 0} with left 2.5 and right 1.5 gives first 1 and end 2.
void TwarpBinMembers(const double* p, int64_t n, bool increasing, double left, double right, int64_t* first,
                     int64_t* end) {
  if (increasing) {
    // left < p <= right
    *first = std::upper_bound(p, p + n, left) - p;
    *end = std::upper_bound(p, p + n, right) - p;
  } else {
    // right <= p < left, p falling
    auto falls_below = [](double bound, double v) { return v < bound; };
    *first = std::upper_bound(p, p + n, left, [&](double b, double v) { return falls_below(b, v); }) - p;
    *end = std::upper_bound(p, p + n, right, [&](double b, double v) { return falls_below(b, v); }) - p;
  }
  // A bin whose edges are given in the wrong order can yield end before first; clamping leaves the
  // range empty.
  if (*end < *first) *end = *first;
}

namespace {

// Adds samples [from, to) of one trace to `acc`.
template <typename T>
void AddSamples(const uint8_t* trace, int64_t from, int64_t to, double* acc) {
  // acc is indexed from the first added sample, and sums are kept in double so that no element
  // type overflows.
  for (int64_t r = from; r < to; ++r) acc[r - from] += double(Load<T>(trace, r));
}

// An unknown datatype adds nothing to acc.
void AddTrace(int datatype, const uint8_t* trace, int64_t from, int64_t to, double* acc) {
  switch (datatype) {
    case ELEM_S8: AddSamples<int8_t>(trace, from, to, acc); break;
    case ELEM_U8: AddSamples<uint8_t>(trace, from, to, acc); break;
    case ELEM_S16: AddSamples<int16_t>(trace, from, to, acc); break;
    case ELEM_U16:
    case ELEM_U12: AddSamples<uint16_t>(trace, from, to, acc); break;
    case ELEM_S32: AddSamples<int32_t>(trace, from, to, acc); break;
    case ELEM_U32:
    case ELEM_U24: AddSamples<uint32_t>(trace, from, to, acc); break;
    case ELEM_F32: AddSamples<float>(trace, from, to, acc); break;
    case ELEM_F64: AddSamples<double>(trace, from, to, acc); break;
    default: break;
  }
}

// Stores acc[r] / k as samples [from, from + n) of one output trace.
template <typename T>
void StoreMeans(const double* acc, double k, uint8_t* trace, int64_t from, int64_t n) {
  // Integer types truncate toward zero: the mean of 3 and 4 stores 3, and the mean of -3 and -4
  // stores -3.
  for (int64_t r = 0; r < n; ++r) {
    const double mean = acc[r] / k;
    if constexpr (std::is_floating_point_v<T>) {
      Store<T>(trace, from + r, T(mean));
    } else {
      // A mean of stored values lies inside the type's range.
      Store<T>(trace, from + r, T(int64_t(mean)));
    }
  }
}

void StoreMeanTrace(int datatype, const double* acc, double k, uint8_t* trace, int64_t from, int64_t n) {
  switch (datatype) {
    case ELEM_S8: StoreMeans<int8_t>(acc, k, trace, from, n); break;
    case ELEM_U8: StoreMeans<uint8_t>(acc, k, trace, from, n); break;
    case ELEM_S16: StoreMeans<int16_t>(acc, k, trace, from, n); break;
    case ELEM_U16:
    case ELEM_U12: StoreMeans<uint16_t>(acc, k, trace, from, n); break;
    case ELEM_S32: StoreMeans<int32_t>(acc, k, trace, from, n); break;
    case ELEM_U32:
    case ELEM_U24: StoreMeans<uint32_t>(acc, k, trace, from, n); break;
    case ELEM_F32: StoreMeans<float>(acc, k, trace, from, n); break;
    case ELEM_F64: StoreMeans<double>(acc, k, trace, from, n); break;
    default: break;
  }
}

// Equal neighbours fail the test. An empty or one-element vector counts as monotonic.
bool StrictlyMonotonic(const std::vector<double>& p, bool increasing) {
  for (size_t i = 1; i < p.size(); ++i)
    if (increasing ? !(p[i - 1] < p[i]) : !(p[i - 1] > p[i])) return false;
  return true;
}

// number tells which Spline2 call failed: 1 or 2 for trace locations along x or y, 3 or 4 for the
// other coordinate, 5 for height.
void SplineFailure(int number, int status) {
  const char* text = MsgText(Spline2Msg, status);
  std::printf("%d: %s\n", number, text);
  FrameLog(ProgramFrame(), "%d: %s\n", number, text);
}

void DebugBins(const TwarpInfo& in, const char* title, const char* right_word) {
  if (!DebugMode()) return;
  std::printf("\n%s", title);
  for (int64_t i = 0; i < in.num_bins; ++i) {
    const TwarpBin& b = in.bin[size_t(i)];
    std::printf("bin #%d: x=%g left=%g %s=%g num_items=%ld item_size=%ld\n", int(i), b.x, b.left, right_word,
                b.right, long(b.num_items), long(in.num_rows));
  }
  DebugPause();
}

// The other coordinate (or the height) of every bin from its col_loc: a
// spline through the grid traces inside, straight lines through the first
// two or last two traces outside.
int InterpolateAtColumns(TwarpInfo& in, const std::vector<double>& values, std::vector<double>& index,
                         std::vector<double>& col, std::vector<double>& out, int failure_number,
                         const char* empty_text, double TwarpBin::*field) {
  // Spline2 runs over the trace index 0..n-1. Bins whose col lies outside that span are then
  // overwritten by a straight line through the end pair of traces. For example, values starting
  // 10, 12 with c = -0.5 give -0.5 * 2 + 10 = 9. values needs at least two entries.
  const int64_t n = in.num_cols, nb = in.num_bins;
  std::vector<double> v = values;
  for (int64_t i = 0; i < nb; ++i) out[size_t(i)] = in.bin[size_t(i)].*field;
  int s = Spline2(int(n), int(nb), index.data(), v.data(), col.data(), out.data());
  if (s != 0) {
    SplineFailure(failure_number, s);
    return 5;
  }
  for (int64_t i = 0; i < nb; ++i) {
    const double c = col[size_t(i)];
    double& o = out[size_t(i)];
    if (c < 0) o = c * (values[1] - values[0]) + values[0];
    else if (c > double(n - 1))
      o = (c - double(n - 2)) * (values[size_t(n - 1)] - values[size_t(n - 2)]) + values[size_t(n - 2)];
    in.bin[size_t(i)].*field = o;
    // A result equal to INVALID_VALUE is reported with its bin number but does not stop the run.
    if (o == INVALID_VALUE) FrameReport(ProgramFrame(), empty_text, int(i));
  }
  return 0;
}

}  // namespace

// Lays out the bins, finds their trace locations, coordinates and heights, then fills each output
// trace with the mean of its member traces. Each output trace's header keeps the header of its
// last member.
int TransformGprData(TwarpInfo* InfoPtr) {
  TwarpInfo& in = *InfoPtr;
  const int size = DataElementBytes(in.input_datatype);
  if (size == 0) return 1;
  const int64_t nb = in.num_bins, n = in.num_cols, rows = in.num_rows;
  const bool inc = in.increasing != 0;
  const bool along_x = in.spatial_dir == 0;
  // Bins and the output traces they become.
  uint64_t out_bytes = 0;
  // At least one bin is required. The output grid of nb traces by rows samples is sized before
  // anything is written.
  if (nb < 1 || !MemoryAvailableFor(uint64_t(nb) * sizeof(TwarpBin)) ||
      !AllocationBytes(uint64_t(nb) * uint64_t(rows), uint64_t(size), out_bytes) ||
      !GuardedResize(in.out_grid, out_bytes))
    return 2;
  try {
    in.bin.assign(size_t(nb), TwarpBin{});
  } catch (const std::bad_alloc&) {
    return 2;
  }
  // Centres and edges; the end centres sit exactly on start and stop.
  const double h = std::fabs(in.bin_size) / 2.0;
  // For a falling line, left and right swap, so left is always the edge the line enters from. For
  // example, start 0, step 0.5 and bin_size 1 put bin 2's centre at 1.0, with left 0.5 and right
  // 1.5.
  for (int64_t i = 0; i < nb; ++i) {
    TwarpBin& b = in.bin[size_t(i)];
    double c = in.spatial_start + double(i) * in.spatial_step;
    b.left = inc ? c - h : c + h;
    b.right = inc ? c + h : c - h;
    // The end centres are pinned so that rounding in start + i * step cannot move them off start
    // and stop.
    if (i == 0) c = in.spatial_start;
    if (i == nb - 1 && nb > 1) c = in.spatial_stop;
    (along_x ? b.x : b.y) = c;
  }
  // Work arrays.
  if (!MemoryAvailableFor(uint64_t(n + nb) * 4 * sizeof(double) + uint64_t(rows) * sizeof(double))) return 4;
  const std::vector<double>& pos = along_x ? in.trace_Xval : in.trace_Yval;
  const std::vector<double>& other = along_x ? in.trace_Yval : in.trace_Xval;
  std::vector<double> p = pos, index(static_cast<size_t>(n)), centre(static_cast<size_t>(nb)),
      col(static_cast<size_t>(nb));
  // Pairing each position with its trace number lets the spline turn a position into a fractional
  // trace index.
  for (int64_t c = 0; c < n; ++c) index[size_t(c)] = double(c);
  for (int64_t i = 0; i < nb; ++i) centre[size_t(i)] = along_x ? in.bin[size_t(i)].x : in.bin[size_t(i)].y;

  // Fractional trace index of every centre.
  for (int64_t i = 0; i < nb; ++i) {
    const double c = centre[size_t(i)];
    double& loc = in.bin[size_t(i)].col_loc;
    // A centre beyond the first or last trace gets a straight-line location from the end pair of
    // traces. For example, positions 0, 1, ... and a centre of -0.5 give loc -0.5. Other centres
    // keep the bin's current col_loc.
    if (n >= 2 && (inc ? c < pos[0] : c > pos[0]) && pos[1] != pos[0]) {
      loc = (c - pos[0]) / (pos[1] - pos[0]);
    } else if (n >= 2 && (inc ? c > pos[size_t(n - 1)] : c < pos[size_t(n - 1)]) &&
               pos[size_t(n - 1)] != pos[size_t(n - 2)]) {
      loc = (c - pos[size_t(n - 2)]) / (pos[size_t(n - 1)] - pos[size_t(n - 2)]) + double(n - 2);
    }
    col[size_t(i)] = loc;
  }
  int s = Spline2(int(n), int(nb), p.data(), index.data(), centre.data(), col.data());
  if (s != 0) {
    SplineFailure(along_x ? 1 : 2, s);
    return 5;
  }
  for (int64_t i = 0; i < nb; ++i) {
    TwarpBin& b = in.bin[size_t(i)];
    b.col_loc = col[size_t(i)];
    // INVALID_VALUE marks a centre the spline could not place; it is reported, not fatal.
    if (b.col_loc == INVALID_VALUE) {
      if (along_x) FrameReport(ProgramFrame(), "X_DIR: Empty bin.col_loc found at %d\n", int(i));
      else FrameReport(ProgramFrame(), "Y_DIR: Empty bin.col_loc found at %d: x=%g y=%g\n", int(i), b.x, b.y);
    }
  }
  // The other horizontal coordinate and the height.
  std::vector<double> out(static_cast<size_t>(nb));
  // Along x the other coordinate is y (failure number 3); along y it is x (failure number 4).
  s = InterpolateAtColumns(in, other, index, col, out, along_x ? 3 : 4,
                           along_x ? "X_DIR: Empty bin.y found at %d\n" : "Y_DIR: Empty bin.x found at %d\n",
                           along_x ? &TwarpBin::y : &TwarpBin::x);
  if (s != 0) return s;
  s = InterpolateAtColumns(in, in.trace_Zval, index, col, out, 5, "Z_DIR: Empty bin.z found at %d\n", &TwarpBin::z);
  if (s != 0) return s;
  DebugBins(in, "After initialization:\n", "roght");

  // The members of every bin and their mean.  Once the positions are
  // strictly monotonic the members of a bin are one run of traces, found by
  // binary search; otherwise every trace is looked at.
  const bool monotonic = StrictlyMonotonic(pos, inc);
  // Samples before first_proc_samp form the trace header, which is copied rather than averaged. It
  // is clamped to rows, so a larger value makes every sample header.
  const int64_t first_sample = std::min<int64_t>(in.first_proc_samp, rows);
  const int64_t samples = rows - first_sample;
  const size_t header_bytes = size_t(first_sample) * size_t(size);
  std::vector<double> acc(static_cast<size_t>(samples));
  const GprGridView grid = in.GridView();
  const GprGridView outg = in.OutGridView();
  // Prints about ten progress dots in all; with fewer than ten bins it prints one dot per bin.
  const int64_t dot_every = std::max<int64_t>(1, nb / 10);
  for (int64_t i = 0; i < nb; ++i) {
    if (i % dot_every == 0) {
      std::printf(".");
      std::fflush(stdout);
    }
    TwarpBin& b = in.bin[size_t(i)];
    int64_t lo = 0, hi = n;
    // Without monotonic positions, lo..hi spans every trace, and the test below applies the same
    // half-open rule as TwarpBinMembers.
    if (monotonic) TwarpBinMembers(pos.data(), n, inc, b.left, b.right, &lo, &hi);
    std::fill(acc.begin(), acc.end(), 0.0);
    uint8_t* dst = outg.Col(i);
    for (int64_t j = lo; j < hi; ++j) {
      const double pj = pos[size_t(j)];
      if (!monotonic && !(inc ? (b.left < pj && pj <= b.right) : (b.right <= pj && pj < b.left))) continue;
      if (b.num_items == 0) b.first_item = j;
      ++b.num_items;
      const uint8_t* src = grid.Col(j);
      // Each member overwrites the header, so the last member's header is the one that stays.
      std::memcpy(dst, src, header_bytes);
      AddTrace(in.input_datatype, src, first_sample, rows, acc.data());
    }
    // Means; an empty bin is zero_level throughout.
    if (b.num_items == 0) {
      // An empty bin is zero_level in every sample, its header region included.
      for (int64_t r = 0; r < rows; ++r) TwarpStoreElement(in.input_datatype, in.zero_level, dst, r);
    } else {
      StoreMeanTrace(in.input_datatype, acc.data(), double(b.num_items), dst, first_sample, samples);
    }
  }
  DebugBins(in, "After filling bins:\n", "right");

  // Separations and empty bins.
  CmdFrame& f = ProgramFrame();
  std::printf("\n\nTrace separation: minimum = %g   maximum = %g\n", in.min_trace_sep, in.max_trace_sep);
  bool any_empty = false;
  for (int64_t i = 0; i < nb; ++i) {
    if (in.bin[size_t(i)].num_items != 0) continue;
    if (!any_empty) FrameReport(f, "Empty bin number(s):");
    any_empty = true;
    FrameReport(f, " %" PRId64, i);
  }
  if (any_empty) {
    // The list of empty bins ends its line in the log as on the screen.
    FrameLog(f, "\nTo avoid empty bins, increase bin size or spatial step.\n");
    std::printf("\n");
  } else {
    std::printf("There are no empty bins\n");
  }
  // Statistics of the hits, from the first bin's.
  int64_t lo_hits = in.bin[0].num_items, hi_hits = lo_hits;
  double s1 = 0.0, s2 = 0.0;
  for (const TwarpBin& b : in.bin) {
    lo_hits = std::min(lo_hits, b.num_items);
    hi_hits = std::max(hi_hits, b.num_items);
    s1 += double(b.num_items);
    s2 += double(b.num_items) * double(b.num_items);
  }
  const double count = double(nb);
  const double mean = s1 / count;
  // This is the sample standard deviation, with count - 1 in the divisor, and max() stops rounding
  // from going negative. For example, hits {1, 3} give s1 = 4 and s2 = 10, so (2 * 10 - 16) / 2 =
  // 2, sd ≈ 1.414 and mean 2.
  const double sd = nb < 2 ? 0.0 : std::sqrt(std::max(0.0, (count * s2 - s1 * s1) / (count * (count - 1.0))));
  std::printf("Bin items: miniumum hits = %d  maximum hits = %d\n", int(lo_hits), int(hi_hits));
  std::printf("           standard dev. = %g  mean = %g\n", sd, mean);
  std::fflush(stdout);
  return 0;
}
