/*
 * Tests the binning of a line of traces into evenly spaced bins by TransformGprData, together with
 * the element store/load helpers and TwarpBinCount that it relies on. A Line describes a synthetic
 * survey, and MakeInfo turns it into a TwarpInfo whose header words, samples and coordinates are
 * all known formulas of the trace index. RefMembers recomputes each bin's members by brute force,
 * so the parameterised Binning test can rebuild every expected output word from those members.
 * Further tests check bin coordinates, exact end centres, the printed hit statistics, the status
 * for too few traces, header bit preservation, truncation and wrap on store, and bin count
 * tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tracewarp_info.h"

namespace {

// A grid of `positions.size()` traces of `rows` elements of `datatype`:
// `header` header words (value 1000 + trace) then samples (trace * 10 +
// row, negated on odd rows for signed types).
struct Line {
  int datatype = ELEM_S16;
  int rows = 6;
  int header = 2;
  // One along-line coordinate per trace; its size is the number of traces.
  std::vector<double> positions;
  // Bin centres run from start to stop by step; a bin_size of 0 makes each bin |step| wide.
  double start = 0, stop = 0, step = 1, bin_size = 0;
  // When set, positions go to trace_Yval and the synthetic other coordinate to trace_Xval.
  bool along_y = false;
};

// For example, trace 3 row 5 as S16 gives 35 negated to -35, and as F32 gives -34.75; unsigned
// types are never negated, so they stay in range.
double SampleValue(const Line& l, int64_t trace, int64_t row) {
  double v = double(trace * 10 + row);
  const bool is_signed = l.datatype == ELEM_S8 || l.datatype == ELEM_S16 || l.datatype == ELEM_S32 ||
                         l.datatype == ELEM_F32 || l.datatype == ELEM_F64;
  if (is_signed && row % 2 == 1) v = -v;
  if (l.datatype == ELEM_F32 || l.datatype == ELEM_F64) v += 0.25;
  return v;
}

// Fills every TwarpInfo field that TransformGprData reads, so a test only adds extras such as the
// trace separations.
void MakeInfo(const Line& l, TwarpInfo& in) {
  in.input_datatype = l.datatype;
  in.num_cols = int64_t(l.positions.size());
  in.num_rows = l.rows;
  in.first_proc_samp = l.header;
  const int size = DataElementBytes(l.datatype);
  in.grid.assign(size_t(in.num_cols * in.num_rows * size), 0);
  // Each trace is a contiguous column of rows * size bytes starting at c * rows * size, the layout
  // the tests also assume for out_grid.
  for (int64_t c = 0; c < in.num_cols; ++c)
    for (int64_t r = 0; r < l.rows; ++r)
      TwarpStoreElement(l.datatype, r < l.header ? 1000.0 + double(c) : SampleValue(l, c, r),
                        in.grid.data() + size_t(c * l.rows * size), r);
  in.grid_allocated = 1;
  // The other coordinate and the height are linear in the trace index, so interpolated bin
  // coordinates have exact expected values.
  std::vector<double> other(l.positions.size()), z(l.positions.size());
  for (size_t c = 0; c < l.positions.size(); ++c) {
    other[c] = 100.0 + 2.0 * double(c);
    z[c] = 50.0 - double(c);
  }
  in.trace_Xval = l.along_y ? other : l.positions;
  in.trace_Yval = l.along_y ? l.positions : other;
  in.trace_Zval = z;
  in.spatial_dir = l.along_y ? 1 : 0;
  // Equal start and stop count as not increasing.
  in.increasing = l.start < l.stop ? 1 : 0;
  in.spatial_start = l.start;
  in.spatial_stop = l.stop;
  in.spatial_step = l.step;
  in.bin_size = l.bin_size != 0 ? l.bin_size : std::fabs(l.step);
  double steps = 0;
  // A spacing that is not a whole number of steps fails the test here rather than inside
  // TransformGprData.
  EXPECT_EQ(TwarpBinCount(l.start, l.stop, l.step, &steps, &in.num_bins), 0);
  // Empty bins are expected to be filled with this value throughout.
  in.zero_level = TwarpZeroLevel(l.datatype);
}

// Members of each bin by the plain rule, every trace looked at.
std::vector<std::vector<int64_t>> RefMembers(const Line& l) {
  double steps = 0;
  int64_t nb = 0;
  TwarpBinCount(l.start, l.stop, l.step, &steps, &nb);
  const bool inc = l.start < l.stop;
  // h is half the bin width, so with bin_size 3 and step 2 the bins overlap and a trace can fall
  // in two bins.
  const double h = std::fabs(l.bin_size != 0 ? l.bin_size : l.step) / 2;
  std::vector<std::vector<int64_t>> members(static_cast<size_t>(nb));
  for (int64_t i = 0; i < nb; ++i) {
    const double c = l.start + double(i) * l.step;
    for (size_t j = 0; j < l.positions.size(); ++j) {
      const double p = l.positions[j];
      // Rising bins take (c-h, c+h] and falling bins take [c-h, c+h), so a trace on an edge joins
      // the bin earlier in bin order; with start 0 and step 2, the trace at 1 lands in bin 0.
      if (inc ? (c - h < p && p <= c + h) : (c - h <= p && p < c + h)) members[size_t(i)].push_back(int64_t(j));
    }
  }
  return members;
}

struct BinCase {
  const char* name;
  Line line;
  // An empty list means RefMembers alone sets the expectation.
  std::vector<std::vector<int64_t>> members;  // expected, when given
};

// Lets gtest show the case name instead of raw bytes.
void PrintTo(const BinCase& c, std::ostream* os) { *os << c.name; }

class Binning : public testing::TestWithParam<BinCase> {};

// Every bin holds the traces of the plain rule, its samples are their
// mean (truncated for integers), its header the last member's, an empty
// bin is zero_level throughout.
TEST_P(Binning, BinsHoldTheMeanOfTheirMembers) {
  const BinCase& c = GetParam();
  const Line& l = c.line;
  TwarpInfo in;
  MakeInfo(l, in);
  ASSERT_EQ(TransformGprData(&in), 0);
  std::vector<std::vector<int64_t>> ref = RefMembers(l);
  if (!c.members.empty()) {
    // Guards the reference rule itself against the hand-written table.
    ASSERT_EQ(ref, c.members) << "the table's own expectation";
  }
  ASSERT_EQ(int64_t(ref.size()), in.num_bins);
  const int size = DataElementBytes(l.datatype);
  for (int64_t b = 0; b < in.num_bins; ++b) {
    const auto& m = ref[size_t(b)];
    EXPECT_EQ(in.bin[size_t(b)].num_items, int64_t(m.size())) << "bin " << b;
    // Output columns follow the input layout, one column of rows * size bytes per bin.
    const uint8_t* out = in.out_grid.data() + size_t(b * l.rows * size);
    for (int64_t r = 0; r < l.rows; ++r) {
      double want = in.zero_level;
      if (!m.empty()) {
        if (r < l.header) {
          uint8_t word[8] = {};
          // The expected header is passed through the element type so that it carries that type's
          // precision.
          TwarpStoreElement(l.datatype, 1000.0 + double(m.back()), word, 0);
          want = TwarpLoadElement(l.datatype, word, 0);
        } else {
          double sum = 0;
          for (int64_t j : m) sum += SampleValue(l, j, r);
          want = sum / double(m.size());
          // Integer means are truncated toward zero, so a mean of -7.5 is expected as -7, not -8.
          if (l.datatype != ELEM_F32 && l.datatype != ELEM_F64) want = std::trunc(want);
          // F32 output holds only float precision.
          if (l.datatype == ELEM_F32) want = double(float(want));
        }
      }
      EXPECT_EQ(TwarpLoadElement(l.datatype, out, r), want) << "bin " << b << " row " << r;
    }
  }
}

// Builds an S16 line of 6 rows with 2 header words.
Line Steps(std::vector<double> p, double start, double stop, double step, double bin_size = 0) {
  Line l;
  l.positions = std::move(p);
  l.start = start;
  l.stop = stop;
  l.step = step;
  l.bin_size = bin_size;
  return l;
}

std::vector<double> Range(int n, double from = 0, double by = 1) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(from + by * i);
  return v;
}

Line WithType(Line l, int type) {
  l.datatype = type;
  return l;
}

Line AlongY(Line l) {
  l.along_y = true;
  return l;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Binning,
    testing::Values(
        // Bin 0 (edges -1, 1) takes the traces at 0 and 1, bin 1 those at 2 and 3.
        BinCase{"IncreasingEdgesBelongToTheBinNearerStart", Steps(Range(10), 0, 8, 2),
                {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}}},
        // Falling bins over rising traces: bin at 2 (left 3, right 1) takes 1 and 2.
        BinCase{"DecreasingBinsOverRisingTraces", Steps(Range(10), 10, 0, -2),
                {{9}, {7, 8}, {5, 6}, {3, 4}, {1, 2}, {0}}},
        BinCase{"DecreasingTracesAndBins", Steps(Range(10, 9, -1), 8, 0, -2), {}},
        BinCase{"EmptyBinBetweenDistantTraces", Steps({0, 1, 2, 6, 7, 8}, 0, 8, 1),
                {{0}, {1}, {2}, {}, {}, {}, {3}, {4}, {5}}},
        BinCase{"WideBinsShareTraces", Steps(Range(12), 0, 10, 2, 3),
                {{0, 1}, {1, 2, 3}, {3, 4, 5}, {5, 6, 7}, {7, 8, 9}, {9, 10, 11}}},
        BinCase{"FinerBinsThanUnevenTraces", Steps({0, 0.4, 1.1, 1.5, 1.9, 2.8, 3.3, 3.9, 4.4, 5.0}, 0, 5, 0.5), {}},
        BinCase{"BinsBeyondBothEnds", Steps(Range(6, 2, 1), 0, 9, 1), {}},
        BinCase{"EightBitUnsigned", WithType(Steps(Range(9, 0, 0.5), 0, 4, 1), ELEM_U8), {}},
        BinCase{"SixteenBitUnsigned", WithType(Steps(Range(9, 0, 0.5), 0, 4, 1), ELEM_U16), {}},
        BinCase{"ThirtyTwoBitSigned", WithType(Steps(Range(9, 0, 0.5), 0, 4, 1), ELEM_S32), {}},
        BinCase{"Float", WithType(Steps(Range(9, 0, 0.5), 0, 4, 1), ELEM_F32), {}},
        BinCase{"Double", WithType(Steps(Range(9, 0, 0.5), 0, 4, 1), ELEM_F64), {}},
        BinCase{"AlongY", AlongY(Steps(Range(9, 0, 0.7), 0.5, 4.5, 0.5)), {}}));

// Traces sit one per metre from x = 2, so bin b at x = b has column b - 2; that is -2 for bin 0
// and 7 for bin 9, beyond the last column 5, and y and z follow the same straight lines there.
TEST(TransformGprData, CoordinatesInsideFollowTheTracesAndExtendStraightOutside) {
  // Traces along X at 2..7, the other coordinate 100 + 2c, height 50 - c.
  Line l = Steps(Range(6, 2, 1), 0, 9, 1);
  TwarpInfo in;
  MakeInfo(l, in);
  ASSERT_EQ(TransformGprData(&in), 0);
  ASSERT_EQ(in.num_bins, 10);
  for (int64_t b = 0; b < 10; ++b) {
    const TwarpBin& bin = in.bin[size_t(b)];
    const double col = double(b) - 2.0;  // the traces lie one per metre from x = 2
    EXPECT_DOUBLE_EQ(bin.x, double(b));
    EXPECT_NEAR(bin.col_loc, col, 1e-12) << b;
    EXPECT_NEAR(bin.y, 100.0 + 2.0 * col, 1e-9) << b;
    EXPECT_NEAR(bin.z, 50.0 - col, 1e-9) << b;
  }
  // Outside the traces the bins are empty.
  EXPECT_EQ(in.bin[0].num_items, 0);
  EXPECT_EQ(in.bin[9].num_items, 0);
  // The bin at x = 4 takes only the trace at 4.
  EXPECT_EQ(in.bin[4].num_items, 1);
}

TEST(TransformGprData, EndCentresSitExactlyOnStartAndStop) {
  // 0 -> 0.3 in steps of 0.1: 0.1 * 3 is not exactly 0.3.
  Line l = Steps(Range(40, 0, 0.01), 0, 0.3, 0.1);
  TwarpInfo in;
  MakeInfo(l, in);
  ASSERT_EQ(TransformGprData(&in), 0);
  ASSERT_EQ(in.num_bins, 4);
  // Exact equality: the centres must land on start and stop, not on an accumulated 0.1 * 3.
  EXPECT_EQ(in.bin[0].x, 0.0);
  EXPECT_EQ(in.bin[3].x, 0.3);
  EXPECT_EQ(TwarpNumberText(in.bin[3].x), "0.3");
}

// Runs TransformGprData with fixed trace separations and looks for a fragment of what it prints.
struct StatsCase {
  const char* name;
  Line line;
  const char* report;  // what the run prints after the bins are filled
};
void PrintTo(const StatsCase& c, std::ostream* os) { *os << c.name; }
class HitStatistics : public testing::TestWithParam<StatsCase> {};

TEST_P(HitStatistics, EmptyBinsListedAndHitsSummed) {
  const StatsCase& c = GetParam();
  TwarpInfo in;
  MakeInfo(c.line, in);
  // Fixed separations make the report's separation line predictable.
  in.min_trace_sep = 0.5;
  in.max_trace_sep = 4;
  testing::internal::CaptureStdout();
  const int status = TransformGprData(&in);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, 0);
  // A substring match, so the text around the fragment is free.
  EXPECT_NE(out.find(c.report), std::string::npos) << out;
}

// In EmptyBinsListed, 9 bins hold 6 traces, giving a mean of 6/9 = 0.666667; the squared
// deviations sum to 6*(1/9) + 3*(4/9) = 2, and 2/8 = 0.25 gives a standard deviation of 0.5, so
// the divisor is n - 1. The one bin of OneBinHasNoSpread holds only the trace at 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitStatistics,
    testing::Values(
        StatsCase{"OneBinHasNoSpread", Steps(Range(6), 2, 2, 1),
                  "There are no empty bins\nBin items: miniumum hits = 1  maximum hits = 1\n"
                  "           standard dev. = 0  mean = 1\n"},
        StatsCase{"EmptyBinsListed", Steps({0, 1, 2, 6, 7, 8}, 0, 8, 1),
                  "\n\nTrace separation: minimum = 0.5   maximum = 4\nEmpty bin number(s): 3 4 5\n"
                  "Bin items: miniumum hits = 0  maximum hits = 1\n           standard dev. = 0.5  mean = 0.666667\n"}),
    [](const testing::TestParamInfo<StatsCase>& i) { return std::string(i.param.name); });

TEST(TransformGprData, TwoTracesCannotBeSplined) {
  Line l = Steps({0, 1}, 0, 1, 1);
  TwarpInfo in;
  MakeInfo(l, in);
  // Two traces end the transform with status 5.
  EXPECT_EQ(TransformGprData(&in), 5);
}

TEST(TransformGprData, HeaderWordsKeepTheirBitsThroughTheMean) {
  // A float trace header word holding a signalling-NaN pattern comes out
  // bit for bit.
  Line l = WithType(Steps(Range(6), 0, 4, 2), ELEM_F32);
  TwarpInfo in;
  MakeInfo(l, in);
  const uint32_t snan = 0x7FA00001u;
  // Header word 0 of each trace is overwritten by raw copy, so no float conversion touches the
  // pattern on the way in.
  for (int64_t c = 0; c < 6; ++c) std::memcpy(in.grid.data() + size_t(c * l.rows * 4), &snan, 4);
  ASSERT_EQ(TransformGprData(&in), 0);
  for (int64_t b = 0; b < in.num_bins; ++b) {
    uint32_t got = 0;
    std::memcpy(&got, in.out_grid.data() + size_t(b * l.rows * 4), 4);
    // Any arithmetic on the header as a float could alter these bits, so the header must reach
    // out_grid by copy.
    EXPECT_EQ(got, snan) << b;
  }
}

struct StoreCase {
  int datatype;
  double value;
  double stored;
};

class StoreElement : public testing::TestWithParam<StoreCase> {};

TEST_P(StoreElement, TruncatesTowardZeroAndKeepsLowBits) {
  const StoreCase& c = GetParam();
  uint8_t buf[16] = {};
  // Index 1 checks that the element offset scales with the type's size; 16 bytes fits the second
  // F64.
  TwarpStoreElement(c.datatype, c.value, buf, 1);
  EXPECT_EQ(TwarpLoadElement(c.datatype, buf, 1), c.stored);
}

// Stored values truncate toward zero (-2.5 becomes -2) and keep only the low bits on overflow:
// 65536 as U16 becomes 0 and 32768 as S16 becomes -32768.
INSTANTIATE_TEST_SUITE_P(Values, StoreElement,
                         testing::Values(StoreCase{ELEM_S16, -2.5, -2}, StoreCase{ELEM_U16, 32767.9, 32767},
                                         StoreCase{ELEM_U8, 255.99, 255}, StoreCase{ELEM_S8, -128.7, -128},
                                         StoreCase{ELEM_S32, -7.9, -7}, StoreCase{ELEM_U32, 4294967295.5, 4294967295.0},
                                         StoreCase{ELEM_U12, 4095.5, 4095}, StoreCase{ELEM_U16, 65536.0, 0},
                                         StoreCase{ELEM_S16, 32768.0, -32768},
                                         StoreCase{ELEM_F32, 1.1, double(1.1f)}, StoreCase{ELEM_F64, 1.1, 1.1}));

struct CountCase {
  double start, stop, step;
  int status;
  int64_t bins;
};

class BinCount : public testing::TestWithParam<CountCase> {};

TEST_P(BinCount, WholeStepsWithinToleranceElseRefused) {
  const CountCase& c = GetParam();
  double steps = 0;
  // Starts at -1 so that a missing write shows.
  int64_t bins = -1;
  EXPECT_EQ(TwarpBinCount(c.start, c.stop, c.step, &steps, &bins), c.status);
  if (c.status == 0) {
    EXPECT_EQ(bins, c.bins);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, BinCount,
                         testing::Values(CountCase{0, 0.9, 0.3, 0, 4}, CountCase{0, 0.3, 0.1, 0, 4},
                                         CountCase{10, 0, -2, 0, 6}, CountCase{5, 5, 1, 0, 1},
                                         CountCase{4178496.4, 4178506.4, 0.05, 0, 201},
                                         CountCase{0, 1, 0.3, 16, 0}, CountCase{0, 1, -0.1, 27, 0},
                                         CountCase{1, 0, 0.5, 27, 0}, CountCase{0, 1, 0, 28, 0},
                                         // The gap allowed is 1e-6 of one step, however many
                                         // steps: 5e-5 of a step after 100 steps, 0.45 of a
                                         // step after 600,000 (the last two centres 1.45 steps
                                         // apart) are refused; 5e-7 of a step is within.
                                         CountCase{0, 10.000005, 0.1, 16, 0}, CountCase{0, 600000.45, 1, 16, 0},
                                         CountCase{0, 1000.001, 1, 16, 0}, CountCase{0, 600000.0000005, 1, 0, 600001},
                                         CountCase{0, 700000, 1, 0, 700001}, CountCase{0, -10.00000001, -0.1, 0, 101},
                                         // 1 mm steps along a northing: the doubles of start and
                                         // stop miss 452 whole steps by 1.4e-6 of a step.
                                         CountCase{8786823.78, 8786824.232, 0.001, 0, 453},
                                         // A step longer than a non-zero distance is no whole
                                         // number of steps (it made one bin of every trace); a
                                         // zero distance is one bin at any step.
                                         CountCase{0, 0.6, 1e15, 16, 0}, CountCase{3, 2.4, -1e9, 16, 0},
                                         CountCase{0, 0.6, 0.6000001, 0, 2}, CountCase{5, 5, 1e15, 0, 1}));

}  // namespace
