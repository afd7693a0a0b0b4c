// WAVEWORK's processing pipeline: the way into doubles and back for every
// element type, the rows that must come back untouched, the queue's
// dispatch and its failures, and whole runs on files of the three input
// formats checked against a plain computation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "gpr_dfx.h"
#include "testsupport.h"
#include "wavework_grid.h"
#include "wavework_params.h"
#include "wavework_process.h"
#include "wavework_test_util.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The nine element type codes, as the back-conversion cases label them. 1, 2 and 3 are signed 8,
// 16 and 32 bits, and -1, -2 and -3 their unsigned forms. -5 and -6 are unsigned 12 and 24 bits
// held in 16 and 32, and 4 is a 32-bit float.
const int kAllTypes[] = {1, -1, 2, -2, -5, 3, -3, -6, 4};

// ---------------------------------------------------------------- back-conversion

struct BackCase {
  int type;
  AttribScaling scaling;
  double x;         // the processed value
  double expected;  // the stored value
};
// Indexes a name list with the scaling, which assumes kNone, kAmplitude and kPower convert to 0, 1
// and 2.
void PrintTo(const BackCase& c, std::ostream* os) {
  const char* s[] = {"plain", "amplitude", "power"};
  *os << "type " << c.type << " " << s[int(c.scaling)] << " x=" << c.x;
}

constexpr AttribScaling kPlain = AttribScaling::kNone, kAmp = AttribScaling::kAmplitude,
                        kPow = AttribScaling::kPower;
// Plain values truncate toward zero (-5.7 to -5) and clamp to the type's range. NaN is stored as
// zero for signed types and as the middle value for unsigned ones. Unsigned types add that middle
// first, so 5.7 in unsigned 8 bits becomes 133.7 and is stored as 133. In these cases amplitude
// divides by √2 for signed types (100 to 70) and multiplies by √2 for unsigned ones (100 to 141,
// negatives to 0). Power divides by 255 for signed 8 bits (25500 to 100) and by 127 for unsigned 8
// bits (12700 to 100). Floats are only rounded to float and clamped to ±FLT_MAX.
const BackCase kBackCases[] = {
    // signed 8-bit
    {1, kPlain, 5.7, 5}, {1, kPlain, -5.7, -5}, {1, kPlain, 127.9, 127}, {1, kPlain, 200, 127},
    {1, kPlain, -200, -128}, {1, kPlain, kNaN, 0}, {1, kPlain, kInf, 127}, {1, kPlain, -kInf, -128},
    {1, kAmp, 100, 70}, {1, kAmp, -100, -70}, {1, kAmp, kNaN, 0}, {1, kPow, 25500, 100}, {1, kPow, 40000, 127},
    // unsigned 8-bit
    {-1, kPlain, 5.7, 133}, {-1, kPlain, -128.5, 0}, {-1, kPlain, 127.9, 255}, {-1, kPlain, kNaN, 128},
    {-1, kPlain, kInf, 255}, {-1, kPlain, -kInf, 0}, {-1, kAmp, 100, 141}, {-1, kAmp, 200, 255},
    {-1, kAmp, -5, 0}, {-1, kAmp, kNaN, 0}, {-1, kAmp, kInf, 255}, {-1, kPow, 12700, 100}, {-1, kPow, kNaN, 0},
    // signed 16-bit
    {2, kPlain, 40000, 32767}, {2, kPlain, -40000, -32768}, {2, kPlain, -3.9, -3}, {2, kAmp, 1000, 707},
    {2, kPow, 200000, 3}, {2, kPow, -kInf, -32768},
    // unsigned 16-bit
    {-2, kPlain, -1, 32767}, {-2, kPlain, 0, 32768}, {-2, kPlain, 40000, 65535}, {-2, kPlain, kNaN, 32768},
    {-2, kAmp, 1000, 1414}, {-2, kPow, 163835, 5}, {-2, kPow, kInf, 65535},
    // unsigned 12-bit in 16
    {-5, kPlain, 0, 2048}, {-5, kPlain, 1.5, 2049}, {-5, kPlain, 5000, 4095}, {-5, kPlain, -3000, 0},
    {-5, kAmp, 1000, 1414}, {-5, kAmp, 3000, 4095}, {-5, kPow, 65534, 2}, {-5, kPow, kNaN, 0},
    // signed 32-bit
    {3, kPlain, 3e9, 2147483647}, {3, kPlain, -3e9, -2147483648.0}, {3, kPlain, 123.9, 123},
    {3, kPlain, -123.9, -123}, {3, kPlain, kNaN, 0}, {3, kAmp, 1e9, 707106781}, {3, kPow, 8589934590.0, 2},
    // unsigned 32-bit
    {-3, kPlain, 0, 2147483648.0}, {-3, kPlain, 2147483647, 4294967295.0}, {-3, kPlain, 3e9, 4294967295.0},
    {-3, kPlain, -2147483648.5, 0}, {-3, kPlain, kNaN, 2147483648.0}, {-3, kAmp, 1e9, 1414213562},
    {-3, kAmp, kInf, 4294967295.0}, {-3, kPow, 4294967294.0, 2},
    // unsigned 24-bit in 32
    {-6, kPlain, 0, 8388608}, {-6, kPlain, 100.5, 8388708}, {-6, kPlain, 1e8, 16777215}, {-6, kPlain, -1e8, 0},
    {-6, kAmp, 1e6, 1414213}, {-6, kPow, 6442450941.0, 3},
    // 32-bit float
    {4, kPlain, 1.5, 1.5}, {4, kPlain, 0.1, double(0.1f)}, {4, kPlain, 1e39, double(FLT_MAX)},
    {4, kPlain, -kInf, -double(FLT_MAX)}, {4, kPlain, kNaN, 0}, {4, kAmp, 3.0, 3.0}, {4, kPow, -2.5, -2.5},
};

class BackConversion : public testing::TestWithParam<BackCase> {};

// 0xAB fills the element first, so a byte that DoublesToGrid failed to write would change the
// value read back. The header and first processed row are 0, and the single column's source is
// itself.
TEST_P(BackConversion, ScalesClampsAndTruncatesIntoTheStorageType) {
  const BackCase& c = GetParam();
  GprGrid<double> work(1, 1);
  work[0][0] = c.x;
  std::vector<uint8_t> bytes(size_t(DataElementBytes(c.type)), 0xAB);
  GprGridView view{bytes.data(), 1, 1, DataElementBytes(c.type)};
  DoublesToGrid(work, c.type, 0, 0, c.scaling, {0}, view);
  EXPECT_EQ(ReadElem(bytes.data(), c.type), c.expected);
}

INSTANTIATE_TEST_SUITE_P(AllTypes, BackConversion, testing::ValuesIn(kBackCases));

// ---------------------------------------------------------------- unchanged rows

// Stored values that reach the ends of each type's range.
double RangeValue(int type, int c, int r) {
  // step mixes column and row so that neighbouring cells differ. Each fmod spans its type's whole
  // range, and the float case spreads values to a few times ±1e32, well inside FLT_MAX.
  const double step = c * 37 + r * 11;
  switch (type) {
    case 1: return std::fmod(step, 256) - 128;
    case -1: return std::fmod(step, 256);
    case 2: return std::fmod(step * 997, 65536) - 32768;
    case -2: return std::fmod(step * 997, 65536);
    case -5: return std::fmod(step * 97, 4096);
    case 3: return std::fmod(step * 99990001, 4294967296.0) - 2147483648.0;
    case -3: return std::fmod(step * 99990001, 4294967296.0);
    case -6: return std::fmod(step * 99991, 16777216.0);
    default: return (step - 300) * 1.0e30 + 0.125;
  }
}

// With nothing queued, every type must come back with its exact stored bits, the ends of the range
// included. The grid has 7 traces of 40 rows, with 3 header rows and 2 more before processing
// starts.
TEST(ProcessGprData, AnEmptyQueueWritesEveryTypeBackAsItWasRead) {
  for (int type : kAllTypes) {
    WaveworkInfo in = GridInfo(type, 7, 40, 3, 2, [type](int c, int r) { return RangeValue(type, c, r); });
    FitQueueToFile(&in);
    const auto before = in.grid;
    ASSERT_EQ(ProcessGprData(&in), 0);
    EXPECT_EQ(in.grid, before) << "type " << type;
  }
}

TEST(ProcessGprData, HeaderRowsComeBackByteForByteWhateverTheirBitsMeanAsSamples) {
  // Header words of a float SEG-Y grid may be signalling NaNs or infinities
  // when read as floats; a trip through doubles must not touch them.
  const uint32_t odd_words[] = {0x7F800001u, 0xFFC00123u, 0x7F800000u, 0x00000001u};
  // A float grid of 3 traces with 4 header rows; the odd words, each raised by its trace number,
  // are then written over those rows.
  WaveworkInfo in = GridInfo(4, 3, 10, 4, 0, [](int c, int r) { return double(c * 10 + r); });
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 4; ++r) PutLeU32(in.GridView().Col(c) + 4 * r, odd_words[r] + uint32_t(c));
  std::vector<uint8_t> headers;
  for (int c = 0; c < 3; ++c) headers.insert(headers.end(), in.GridView().Col(c), in.GridView().Col(c) + 16);
  // The INST_POW step makes the samples actually pass through doubles, and the header rows must
  // still equal the bytes saved above.
  Queue(in, INST_POW, 1);
  FitQueueToFile(&in);
  ASSERT_EQ(ProcessGprData(&in), 0);
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(std::vector<uint8_t>(in.GridView().Col(c), in.GridView().Col(c) + 16),
              std::vector<uint8_t>(headers.begin() + 16 * c, headers.begin() + 16 * c + 16));
}

// The processed rows of `in` after one instantaneous-attribute step per
// entry of `attributes`, computed on a copy, then scaled as `scaling`.
std::vector<double> ExpectedAttributes(WaveworkInfo& in, const std::vector<int>& attributes, AttribScaling scaling) {
  // Builds the reference: the stored values less the type's middle, each attribute run over the
  // whole copy, then scaled. Amplitude is multiplied by √2, power divided by 127, and plain values
  // get the middle added back. Every value is then clamped to 0..255 and truncated. These factors
  // and bounds are those of unsigned 8 bits, the one type it is used with.
  GprGrid<double> g(in.num_cols, in.num_rows);
  const double mid = MidValue(in.datatype);
  for (int c = 0; c < in.num_cols; ++c)
    for (int r = 0; r < in.num_rows; ++r) g[c][r] = Stored(in, c, r) - mid;
  for (int a : attributes) EXPECT_EQ(InstAttribGridTraces(in.first_proc_samp, in.header_samps, 8, a, g), 0);
  std::vector<double> out;
  for (int c = 0; c < in.num_cols; ++c)
    for (int r = in.header_samps + in.first_proc_samp; r < in.num_rows; ++r) {
      const double x = g[c][r];
      double v = scaling == AttribScaling::kAmplitude ? x * std::sqrt(2.0)
                 : scaling == AttribScaling::kPower   ? x / 127
                                                      : x + mid;
      out.push_back(std::trunc(std::clamp(v, 0.0, 255.0)));
    }
  return out;
}

struct ScalingCase {
  const char* name;
  std::vector<int> queue;  // INST_AMP / INST_POW steps, in order
  int inst_amp, inst_pow;  // the keyword values left in the record
  AttribScaling scaling;
};
void PrintTo(const ScalingCase& c, std::ostream* os) { *os << c.name; }

// The scaling follows the last INST_AMP or INST_POW step actually queued, not the inst_amp and
// inst_pow fields. Keyword values with no step give plain conversion, and a step whose keyword was
// later turned off is still scaled for.
const ScalingCase kScalingCases[] = {
    {"AmplitudeStep", {INST_AMP}, 1, 0, AttribScaling::kAmplitude},
    {"PowerStep", {INST_POW}, 0, 1, AttribScaling::kPower},
    // inst_amp set TRUE then FALSE: the step stays queued and is scaled for.
    {"AmplitudeStepWithTheKeywordTurnedOff", {INST_AMP}, 0, 0, AttribScaling::kAmplitude},
    {"LastAttributeStepWins", {INST_POW, INST_AMP}, 0, 1, AttribScaling::kAmplitude},
    {"KeywordWithoutStep", {}, 1, 0, AttribScaling::kNone},
};

class AttributeScaling : public testing::TestWithParam<ScalingCase> {};

TEST_P(AttributeScaling, FollowsTheLastAttributeStepInTheQueueAndKeepsTheTickRows) {
  const ScalingCase& c = GetParam();
  // An 8-bit DZT grid: rows 0 and 1 are the tick words, trace 2 marked.
  WaveworkInfo in = GridInfo(-1, 4, 34, 0, 2, [](int col, int r) {
    // Rows 0 and 1 hold the tick words: 255, then 241 (0xF1), with 232 (0xE8) marking trace 2.
    // Samples swing by 60 around 128.
    if (r == 0) return 255.0;
    if (r == 1) return col == 2 ? 232.0 : 241.0;
    return 128 + 60 * std::sin(0.7 * r + col);
  });
  // Steps are queued first and the keyword fields set afterwards, so the two can disagree as the
  // cases require.
  for (int step : c.queue) Queue(in, step, 1);
  in.inst_amp = c.inst_amp;
  in.inst_pow = c.inst_pow;
  FitQueueToFile(&in);
  std::vector<int> attributes;
  // Attribute code 1 is amplitude and 2 is power, the same mapping StepByStep uses.
  for (int step : c.queue) attributes.push_back(step == INST_AMP ? 1 : 2);
  const std::vector<double> expected = ExpectedAttributes(in, attributes, c.scaling);

  ASSERT_EQ(ProcessGprData(&in), 0);
  // k walks expected in the order ExpectedAttributes filled it: trace by trace, rows from 2 on.
  size_t k = 0;
  for (int col = 0; col < 4; ++col) {
    EXPECT_EQ(Stored(in, col, 0), 255);
    EXPECT_EQ(Stored(in, col, 1), col == 2 ? 0xE8 : 0xF1);
    for (int r = 2; r < 34; ++r, ++k) ASSERT_EQ(Stored(in, col, r), expected[k]) << "trace " << col << " row " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(Queues, AttributeScaling, testing::ValuesIn(kScalingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- stacking, equalisation, failures

TEST(ProcessGprData, StackingKeepsTheHeaderOfEachGroupsFirstTraceAndShrinksTheGrid) {
  // DT1-like: 4 header words per trace, then 6 samples.
  WaveworkInfo in = GridInfo(2, 10, 10, 4, 0, [](int c, int r) { return r < 4 ? 1000.0 * c + r : 10.0 * c + r; });
  // 10 traces stacked by 4 give 3 groups of 4, 4 and 2 traces, and the last, partial group
  // averages only its 2.
  Queue(in, STACK, 4);
  FitQueueToFile(&in);
  ASSERT_EQ(ProcessGprData(&in), 0);
  ASSERT_EQ(in.num_cols, 3);
  // The grid bytes shrink to 3 traces of 10 two-byte rows.
  EXPECT_EQ(in.grid.size(), size_t(3 * 10 * 2));
  const int first[] = {0, 4, 8}, count[] = {4, 4, 2};
  for (int g = 0; g < 3; ++g) {
    // Header rows keep the values of the group's first trace, 1000 times its number plus the row.
    for (int r = 0; r < 4; ++r) EXPECT_EQ(Stored(in, g, r), 1000 * first[g] + r) << "group " << g;
    // Group 2 averages traces 8 and 9, mean 8.5, so row 4 holds trunc(85 + 4) = 89.
    double mean_col = 0;
    for (int j = 0; j < count[g]; ++j) mean_col += first[g] + j;
    mean_col /= count[g];
    for (int r = 4; r < 10; ++r) EXPECT_EQ(Stored(in, g, r), std::trunc(10.0 * mean_col + r)) << "group " << g;
  }
}

// In row 1, 59392 (0xE800) marks trace 5 and 61696 (0xF100) leaves the others plain. Trace 5 falls
// in group 1 (traces 4 to 7), so only that group must come out marked.
TEST(ProcessGprData, AStackedDztTraceIsMarkedWhenAnyTraceOfItsGroupIs) {
  WaveworkInfo in = GridInfo(-2, 10, 8, 0, 2, [](int c, int r) {
    if (r == 0) return 65535.0;
    if (r == 1) return c == 5 ? 59392.0 : 61696.0;
    return 32768.0 + c;
  });
  Queue(in, STACK, 4);
  FitQueueToFile(&in);
  ASSERT_EQ(ProcessGprData(&in), 0);
  ASSERT_EQ(in.num_cols, 3);
  for (int g = 0; g < 3; ++g) {
    EXPECT_EQ(Stored(in, g, 0), 65535);
    EXPECT_EQ(Stored(in, g, 1), g == 1 ? 0xE800 : 0xF100) << "group " << g;
  }
}

// Sums the magnitudes over the processed rows, the quantity that equalisation is checked on.
double AbsSum(WaveworkInfo& in, int col) {
  double s = 0;
  for (int r = in.header_samps + in.first_proc_samp; r < in.num_rows; ++r) s += std::fabs(Stored(in, col, r));
  return s;
}

TEST(ProcessGprData, EqualisationToTheMiddleTraceAfterStackingUsesTheStackedGrid) {
  // 10 float traces whose sizes grow with the trace number; stacked by 4
  // into 3, the middle one is stacked trace 1 (not the last).
  WaveworkInfo in = GridInfo(4, 10, 12, 0, 0, [](int c, int r) { return (c + 1) * (r % 3 == 0 ? 1.0 : -0.5); });
  Queue(in, STACK, 4);
  Queue(in, TRACE_EQUALIZE, -2);
  FitQueueToFile(&in);
  // Stacked trace 1 averages traces 4..7: sizes 5..8, mean 6.5.
  const double base = 6.5 * (4 * 1.0 + 8 * 0.5);
  ASSERT_EQ(ProcessGprData(&in), 0);
  ASSERT_EQ(in.num_cols, 3);
  for (int g = 0; g < 3; ++g) EXPECT_NEAR(AbsSum(in, g), base, 1e-4) << "trace " << g;
}

TEST(ProcessGprData, ADeadBaseTraceSkipsEqualisationWithALogLine) {
  LogCapture log;
  // Trace 0 is all zeros, so equalising to it (value 0) cannot scale anything. The step is skipped
  // with a warning, the status stays 0 and the grid is unchanged.
  WaveworkInfo in = GridInfo(2, 4, 10, 0, 0, [](int c, int r) { return c == 0 ? 0.0 : c * 10.0 + r; });
  const auto before = in.grid;
  Queue(in, TRACE_EQUALIZE, 0);
  FitQueueToFile(&in);
  EXPECT_EQ(ProcessGprData(&in), 0);
  EXPECT_EQ(in.grid, before);
  EXPECT_NE(log.Text().find("TRACE_EQUALIZE: EqualizeGridTraces() WARNING"), std::string::npos) << log.Text();
}

TEST(ProcessGprData, AFailingStepStopsTheFileAndLeavesTheGridAsRead) {
  LogCapture log;
  // Trace 0 is dead, so equalising to it would log if the step ran.
  WaveworkInfo in = GridInfo(2, 10, 10, 0, 0, [](int c, int r) { return c == 0 ? 0.0 : c * 10.0 + r; });
  const auto before = in.grid;
  Queue(in, AMP_SCALE, 2);
  Queue(in, STACK, 2);
  Queue(in, HSMOOTH, 1);  // refused: a half-width below 2
  Queue(in, AMP_SCALE, 3);
  Queue(in, TRACE_EQUALIZE, 0);
  FitQueueToFile(&in);
  // The refused HSMOOTH stops the file with status 1, even though AMP_SCALE and STACK came before
  // it. num_cols and the grid stay as read, and the steps after it, TRACE_EQUALIZE included, never
  // run.
  EXPECT_EQ(ProcessGprData(&in), 1);
  EXPECT_EQ(in.num_cols, 10);
  EXPECT_EQ(in.grid, before);
  const std::string text = log.Text();
  EXPECT_NE(text.find("HSMOOTH: SmoothGridHorizontally() ERROR: Invalid function arguments.\r\n"), std::string::npos)
      << text;
  // Its own message is the caller's to print and log, with the file's name.
  EXPECT_EQ(text.find("ProcessGprData() ERROR"), std::string::npos) << text;
  EXPECT_EQ(text.find("TRACE_EQUALIZE"), std::string::npos) << text;
}

// Under a memory cap of 1 MB a 300 x 1000 grid (2.4 MB in doubles) is
// streamed through steps along and across traces; only a window of traces
// wider than the cap is refused, before any trace is written.
struct MemoryCase {
  // status is the result expected from ProcessGprData under the 1 MB cap.
  const char* name;
  int step;
  double value;
  int status;
};
void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

const MemoryCase kMemoryCases[] = {
    {"PerTraceStep", AMP_SCALE, 2, 0},
    {"GlobalRemoval", GLOB_REM, 1, 0},
    {"NarrowWindow", WIND_REM, 51, 0},
    {"WindowWiderThanTheCap", WIND_REM, 201, 2},
    {"SpatialMedianWiderThanTheCap", SPAT_MED, 151, 2},
};

class UnderAMemoryCap : public testing::TestWithParam<MemoryCase> {};

TEST_P(UnderAMemoryCap, OnlyAWindowThatCannotBeHeldIsStatus2WithTheGridAsRead) {
  const MemoryCase& c = GetParam();
  // 300 one-byte traces of 1000 rows, 2 of them tick rows, so the grid as read is 300000 bytes.
  WaveworkInfo in = GridInfo(-1, 300, 1000, 0, 2, [](int col, int r) { return double((col * 7 + r) % 256); });
  Queue(in, c.step, c.value);
  FitQueueToFile(&in);
  // The copy is run without a cap first and gives the result that a capped run must match.
  WaveworkInfo uncapped = in;
  ASSERT_EQ(ProcessGprData(&uncapped), 0);
  const auto before = in.grid;
  // The cap is read from GPR_MEMORY_MB. It is set only for the capped run and the
  // ProcessBytesNeeded call, then removed so that later tests run uncapped.
  setenv("GPR_MEMORY_MB", "1", 1);
  const int status = ProcessGprData(&in);
  const uint64_t need = ProcessBytesNeeded(&in);
  unsetenv("GPR_MEMORY_MB");
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(in.grid, c.status == 0 ? uncapped.grid : before);
  // What the run needs: the grid as read, a block of 65 traces in doubles,
  // and a window's traces with their block of outputs (where the window
  // fits, less than the grid and a whole copy of it in doubles).
  EXPECT_GE(need, uint64_t(300000 + 8 * 65 * 1000 + (c.step == AMP_SCALE ? 0 : 8 * 998))) << need;
  // A window that fits stays below the grid plus a whole double copy of it. A refused one needs
  // more than the grid, the block and 200 traces of doubles.
  if (c.status == 0) EXPECT_LT(need, uint64_t(300000 + 8 * 300 * 1000)) << need;
  else EXPECT_GT(need, uint64_t(300000 + 8 * 65 * 1000 + 8 * 200 * 1000)) << need;
}

INSTANTIATE_TEST_SUITE_P(Steps, UnderAMemoryCap, testing::ValuesIn(kMemoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- whole runs on files

struct RunCase {
  const char* name;
  std::string file;
  std::function<void(const std::string&)> write;
  std::function<std::vector<uint8_t>()> reference;  // the file as little-endian bytes
  // type is the element code, and header_rows and tick_rows count rows in elements of that type
  // before the samples start.
  int type;
  int64_t first_offset, stride;  // where trace t starts, bytes per trace in the file
  int header_rows, tick_rows, samples;
};
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// Offsets and strides follow each fixture. DZT traces start at byte 1024 with 64 bytes each. DT1
// traces have 128 header bytes (64 two-byte rows) plus 600 bytes of samples. SEG-Y traces start
// 3600 bytes in, with 240 header bytes (60 floats) plus 200 bytes of samples.
std::vector<RunCase> RunCases() {
  DztFixture dzt;
  dzt.bits = 16;
  dzt.samples = 32;
  dzt.traces = 4;
  Dt1Fixture dt1;
  dt1.traces = 4;
  dt1.samples = 300;
  SegyFixture sgy;
  sgy.format = 1;
  sgy.big_endian = true;
  sgy.samples = 50;
  sgy.traces = 4;
  // The reference is the little-endian build of the same SEG-Y fixture, because the grid is
  // compared as little-endian bytes whatever order the file used.
  SegyFixture sgy_le = sgy;
  sgy_le.big_endian = false;
  return {
      {"Dzt16", "LINE.DZT", [dzt](const std::string& p) { WriteFileBytes(p, MakeDztFile(dzt)); },
       [dzt] { return MakeDztFile(dzt); }, -2, 1024, 2 * 32, 0, 2, 32},
      {"Dt1", "LINE.DT1", [dt1](const std::string& p) { WriteDt1Files(p, dt1); }, [dt1] { return MakeDt1File(dt1); },
       2, 0, 128 + 2 * 300, 64, 0, 300},
      {"SegyBigEndianFloat", "LINE.SGY", [sgy](const std::string& p) { WriteFileBytes(p, MakeSegyFile(sgy)); },
       [sgy_le] { return MakeSegyFile(sgy_le); }, 4, 3600, 240 + 4 * 50, 60, 0, 50},
  };
}

class WholeRun : public testing::TestWithParam<RunCase> {};

// Queue: global background removal, amplitudes times 3, samples slid one
// row down, traces stacked in pairs.  Over 4 traces every step is exact in
// binary, so the plain computation below must agree to the last bit.
TEST_P(WholeRun, ProcessesTheFileAsAPlainComputationDoes) {
  const RunCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File(c.file);
  c.write(path);
  WaveworkInfo in;
  InitParameters(&in);
  in.num_input_files = 1;
  in.dat_infilename = {path};
  in.dat_outfilename = {dir.File("OUT")};
  SelectInputFile(&in, 0);
  Queue(in, GLOB_REM, 1);
  Queue(in, AMP_SCALE, 3);
  Queue(in, SAMP_SLIDE, 1);
  Queue(in, STACK, 2);
  // Reads the file chosen by SelectInputFile, index 0, into the grid of in.
  ASSERT_EQ(GetGprDataAsGrid(0, &in), 0);
  ASSERT_EQ(ProcessGprData(&in), 0);
  ASSERT_EQ(in.num_cols, 2);

  const std::vector<uint8_t> file = c.reference();
  const int eb = DataElementBytes(c.type);
  const double mid = MidValue(c.type);
  const int first = c.header_rows + c.tick_rows;
  // Sample t, r of the reference bytes with the type's middle removed, the form the steps work on.
  auto sample = [&](int t, int r) { return ReadElem(file.data() + c.first_offset + t * c.stride + r * eb, c.type) - mid; };
  for (int g = 0; g < 2; ++g) {
    // Header words and tick words: those of the group's first trace.
    const auto at = file.begin() + c.first_offset + 2 * g * c.stride;
    EXPECT_EQ(std::vector<uint8_t>(in.GridView().Col(g), in.GridView().Col(g) + first * eb),
              std::vector<uint8_t>(at, at + first * eb));
    for (int r = first; r < c.header_rows + c.samples; ++r) {
      double stacked = 0;
      for (int t = 2 * g; t < 2 * g + 2; ++t) {
        double v = 0;
        // After the slide by one, row r holds what row r - 1 held. The first processed row has
        // nothing above it and becomes 0.
        if (r > first) {
          double mean = 0;
          for (int u = 0; u < 4; ++u) mean += sample(u, r - 1);
          // Background removal subtracts the mean of all four traces, and the scale then
          // multiplies by 3.
          v = 3 * (sample(t, r - 1) - mean / 4);
        }
        stacked += v;
      }
      // The pair average gets the middle restored, then float rounding for type 4 or truncation
      // for the integer types.
      double want = stacked / 2 + mid;
      want = c.type == 4 ? double(float(want)) : std::trunc(want);
      ASSERT_EQ(Stored(in, g, r), want) << "trace " << g << " row " << r;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, WholeRun, testing::ValuesIn(RunCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- per-trace steps run by blocks

// The fitted queue run the plain way: the whole grid into doubles, each
// step's operator called over the whole grid in queue order, the result
// stored back with the header rows of each stacked group's first trace.
std::vector<uint8_t> StepByStep(WaveworkInfo in) {
  GprGrid<double> g(in.num_cols, in.num_rows);
  GridToDoubles(in.GridView(), in.datatype, g);
  std::vector<int64_t> source(size_t(in.num_cols));
  for (size_t c = 0; c < source.size(); ++c) source[c] = int64_t(c);
  AttribScaling scaling = AttribScaling::kNone;
  const int fs = in.first_proc_samp, hs = in.header_samps;
  for (const ProcStep& s : in.file_proc) {
    const int n = int(s.param);
    int status = 0;
    switch (s.type) {
      case FFT_FILTER:
        status = FftFilterGridTraces(fs, hs, 8, in.preprocFFT, in.ns_per_samp, s.array[0], s.array[1], g);
        break;
      case AMP_ADJUST: AdjustGridAmps(fs, hs, 8, s.param, g); break;
      case AMP_SCALE: ScaleGridAmps(fs, hs, 8, s.param, g); break;
      case SAMP_SLIDE: SlideGridSamples(fs, hs, 8, n, g); break;
      case VSMOOTH: status = SmoothGridVertically(fs, hs, 8, n, g); break;
      case HSMOOTH: status = SmoothGridHorizontally(fs, hs, 8, n, g); break;
      case RG_ON: status = ChangeGridRangeGain(fs, hs, 0, nullptr, n, s.array.data(), 8, g); break;
      case RG_OFF: status = ChangeGridRangeGain(fs, hs, n, s.array.data(), 0, nullptr, 8, g); break;
      case TEMP_MED: status = ApplyGridTempMedFilter(fs, hs, 8, n, g); break;
      case SPAT_MED: status = ApplyGridSpatMedFilter(fs, hs, 8, n, g); break;
      case GLOB_REM: status = RemGridGlobBckgrnd(fs, hs, 8, g); break;
      case GLOB_DIFF: status = RemGridGlobForgrnd(fs, hs, 8, g); break;
      case WIND_REM: status = RemGridWindBckgrnd(fs, hs, 8, n, g); break;
      case WIND_DIFF: status = RemGridWindForgrnd(fs, hs, 8, n, g); break;
      case TRACE_EQUALIZE: status = EqualizeGridTraces(fs, hs, 8, n, g); break;
      case INST_AMP:
      case INST_POW:
        status = InstAttribGridTraces(fs, hs, 8, s.type == INST_AMP ? 1 : 2, g);
        scaling = s.type == INST_AMP ? AttribScaling::kAmplitude : AttribScaling::kPower;
        break;
      case STACK:
        status = StackGrid(fs, hs, 8, n, g);
        // Column c of the stacked grid starts at old column c·n, so source[c] = source[c·n].
        // Filling in place works because c·n ≥ c, so no entry is read after being overwritten.
        // Stacking 450 traces by 3 and then by 2 leaves column c headed by original trace 6c.
        for (int64_t c = 0; c < g.num_cols; ++c) source[size_t(c)] = source[size_t(c * n)];
        source.resize(size_t(g.num_cols));
        break;
      default: ADD_FAILURE() << "step " << s.type;
    }
    EXPECT_EQ(status, 0) << ProcStepTag(s.type);
  }
  GprGridView view = in.GridView();
  view.num_cols = g.num_cols;
  DoublesToGrid(g, in.datatype, hs, fs, scaling, source, view);
  // The bytes are cut to the stacked column count before being returned.
  in.grid.resize(size_t(g.num_cols) * size_t(in.num_rows) * size_t(view.elem_bytes));
  return {in.grid.begin(), in.grid.end()};
}

struct BlockLayout {
  const char* name;
  int type, header_samps, first_proc_samp, rows;
};
struct BlockQueue {
  const char* name;
  std::vector<ProcStep> steps;
};
struct BlockCase {
  BlockLayout layout;
  BlockQueue queue;
};
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.layout.name << "_" << c.queue.name; }

// Grids of several hundred traces: more than one block of the per-trace
// steps, the last block a partial one.
const BlockLayout kBlockLayouts[] = {
    {"Dzt16", -2, 0, 2, 514},
    {"SegyFloat", 4, 60, 0, 360},
};

// Mixes per-trace steps with cross-trace steps, and places stacks between and at the ends. Runs of
// per-trace steps thus begin and end beside every kind of neighbour.
const BlockQueue kBlockQueues[] = {
    {"BenchQueue",
     {{FFT_FILTER, 2, {1e8, 4e8}}, {GLOB_REM, 1, {}}, {WIND_REM, 51, {}}, {VSMOOTH, 2, {}}, {HSMOOTH, 2, {}},
      {RG_ON, 3, {0, 12, 24}}, {TEMP_MED, 5, {}}}},
    {"PerTraceOnly",
     {{AMP_ADJUST, 3, {}}, {FFT_FILTER, 2, {5e7, 3e8}}, {SAMP_SLIDE, -3, {}}, {RG_OFF, 2, {0, 6}},
      {RG_ON, 4, {0, 6, 18, 30}}, {VSMOOTH, 3, {}}, {TEMP_MED, 7, {}}, {AMP_SCALE, 1.5, {}}, {INST_AMP, 1, {}}}},
    {"StacksBetweenRuns",
     {{TEMP_MED, 5, {}}, {VSMOOTH, 2, {}}, {STACK, 3, {}}, {RG_ON, 3, {0, 10, 20}}, {SPAT_MED, 3, {}},
      {TRACE_EQUALIZE, -2, {}}, {SAMP_SLIDE, 4, {}}, {INST_POW, 1, {}}, {STACK, 2, {}}}},
    {"CrossTraceFirstAndLast",
     {{WIND_DIFF, 9, {}}, {AMP_ADJUST, 0, {}}, {STACK, 2, {}}, {VSMOOTH, 2, {}}, {INST_AMP, 1, {}},
      {AMP_SCALE, 0.5, {}}, {GLOB_DIFF, 1, {}}}},
};

std::vector<BlockCase> BlockCases() {
  std::vector<BlockCase> cases;
  for (const BlockLayout& l : kBlockLayouts)
    for (const BlockQueue& q : kBlockQueues) cases.push_back({l, q});
  return cases;
}

class BlockRun : public testing::TestWithParam<BlockCase> {};

TEST_P(BlockRun, GivesTheBitsOfRunningEachStepOverTheWholeGrid) {
  const BlockLayout& l = GetParam().layout;
  const int cols = 450;
  const double mid = MidValue(l.type);
  WaveworkInfo in = GridInfo(l.type, cols, l.rows, l.header_samps, l.first_proc_samp, [&](int c, int r) {
    // Header rows get exact eighths. Tick row 1 gets 0xE800 on every seventh trace from trace 3,
    // and the other tick values are 0xF000 plus a small count. Samples are two sine waves plus a
    // noise term around the middle, truncated to whole values.
    if (r < l.header_samps) return double((c * 131 + r * 17) % 1000) / 8;
    if (r < l.header_samps + l.first_proc_samp) return r == 1 && c % 7 == 3 ? 0xE800 : 0xF000 + double(c % 5);
    const double noise = double((c * 7919 + r * 104729) % 2001) - 1000;
    return std::trunc(mid + 6000 * std::sin(r * 0.11 + c * 0.013) + 900 * std::sin(r * 0.7) + noise);
  });
  for (const ProcStep& s : GetParam().queue.steps) Queue(in, s.type, s.param, s.array);
  FitQueueToFile(&in);
  // Fitting must keep every step of these queues.
  ASSERT_EQ(in.file_proc.size(), GetParam().queue.steps.size());
  const std::vector<uint8_t> want = StepByStep(in);

  ASSERT_EQ(ProcessGprData(&in), 0);
  ASSERT_EQ(in.grid.size(), want.size());
  const int eb = DataElementBytes(l.type);
  // Compares element by element with memcmp, so floats must agree in every bit. A failure names
  // the trace and row worked out from the byte offset.
  for (size_t i = 0; i < want.size(); i += size_t(eb)) {
    ASSERT_EQ(std::memcmp(in.grid.data() + i, want.data() + i, size_t(eb)), 0)
        << "trace " << i / size_t(eb) / size_t(l.rows) << " row " << i / size_t(eb) % size_t(l.rows);
  }
}

INSTANTIATE_TEST_SUITE_P(Queues, BlockRun, testing::ValuesIn(BlockCases()), [](const auto& info) {
  return std::string(info.param.layout.name) + "_" + info.param.queue.name;
});

// The eight steps that combine traces are not per-trace, and the ten others act on each trace
// alone.
TEST(IsPerTraceStep, SeparatesTheStepsAcrossTraces) {
  for (int type : {GLOB_REM, WIND_REM, HSMOOTH, STACK, SPAT_MED, TRACE_EQUALIZE, GLOB_DIFF, WIND_DIFF})
    EXPECT_FALSE(IsPerTraceStep(type)) << ProcStepTag(type);
  for (int type : {FFT_FILTER, AMP_ADJUST, VSMOOTH, RG_OFF, RG_ON, AMP_SCALE, TEMP_MED, SAMP_SLIDE, INST_AMP, INST_POW})
    EXPECT_TRUE(IsPerTraceStep(type)) << ProcStepTag(type);
}

// ---------------------------------------------------------------- the step table
const int kStepCodes[] = {FFT_FILTER, AMP_ADJUST, GLOB_REM, WIND_REM,       HSMOOTH,  VSMOOTH,
                          RG_OFF,     AMP_SCALE,  STACK,    TEMP_MED,       SPAT_MED, RG_ON,
                          SAMP_SLIDE, TRACE_EQUALIZE, INST_AMP, INST_POW,   GLOB_DIFF, WIND_DIFF};

TEST(ProcStepTable, EveryQueuedCodeHasAWholeRecord) {
  // Each of the 18 codes needs a record with its own code, a non-empty tag and keyword, and run,
  // show and history functions. history(3, {100e6, 200e6}) must give some text.
  for (int code : kStepCodes) {
    const ProcStepRecord* step = FindProcStep(code);
    ASSERT_NE(step, nullptr) << code;
    EXPECT_EQ(step->code, code);
    EXPECT_STRNE(step->tag, "") << code;
    EXPECT_STRNE(step->keyword, "") << code;
    EXPECT_NE(step->run, nullptr) << step->tag;
    EXPECT_NE(step->show, nullptr) << step->tag;
    ASSERT_NE(step->history, nullptr) << step->tag;
    EXPECT_FALSE(step->history(3, {100e6, 200e6}).empty()) << step->tag;
  }
}

TEST(ProcStepTable, ACodeThatIsNotAStepIsNeitherDescribedNorPerTrace) {
  // Codes outside the table, negative and large ones included, find no record, are not per-trace
  // and have an empty tag.
  for (int code : {0, 8, 9, 10, 22, -1, 31, 32, 1000}) {
    EXPECT_EQ(FindProcStep(code), nullptr) << code;
    EXPECT_FALSE(IsPerTraceStep(code)) << code;
    EXPECT_STREQ(ProcStepTag(code), "") << code;
  }
}

// A queue holding a code that is not a step is refused before any step runs,
// wherever the code stands, and the grid stays as read.
TEST(ProcStepTable, AQueueWithACodeThatIsNotAStepDoesNotRun) {
  // Code 9 goes first, then between the two steps, then after STACK, and nothing runs in any of
  // these positions.
  for (size_t at : {size_t(0), size_t(1), size_t(2)}) {
    LogCapture log;
    WaveworkInfo in = GridInfo(2, 8, 12, 0, 0, [](int c, int r) { return c * 10.0 + r; });
    const auto before = in.grid;
    Queue(in, AMP_SCALE, 2);
    Queue(in, STACK, 2);
    // The code is inserted at the same place in all three parallel arrays, and num_proc is set to
    // their new length.
    in.proc_type.insert(in.proc_type.begin() + std::ptrdiff_t(at), 9);
    in.proc_param.insert(in.proc_param.begin() + std::ptrdiff_t(at), 3.0);
    in.proc_array.insert(in.proc_array.begin() + std::ptrdiff_t(at), std::vector<double>{});
    in.num_proc = int(in.proc_type.size());
    FitQueueToFile(&in);
    // Stdout is captured and dropped, keeping the refusal's screen output out of the test log.
    testing::internal::CaptureStdout();
    EXPECT_EQ(ProcessGprData(&in), 1) << at;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(in.num_cols, 8);
    EXPECT_EQ(in.grid, before);
    EXPECT_NE(log.Text().find("ProcessGprData(): step code 9 is not a processing step.\r\n"), std::string::npos)
        << log.Text();
  }
}

}  // namespace
