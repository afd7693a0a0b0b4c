// RADSCOPE's colour tables and image operators.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numeric>

#include "cmd_frame.h"
#include "gpr_ifx.h"
#include "radscope_enhance.h"
#include "radscope_input_fixture.h"

namespace {

// Builds the table where every entry holds its own index; a table that maps each grey to itself is
// the baseline many cases compare against.
ColourTable Identity() {
  ColourTable t;
  std::iota(t.begin(), t.end(), 0);
  return t;
}

// ---------------------------------------------------------------- tables
struct TableCase {
  const char* name;
  std::function<void(ColourTable&)> build;
  std::function<void(const ColourTable&)> check;
};
// Lets googletest print a case by its name instead of dumping the struct's bytes when a case
// fails.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }
class RadscopeTableTest : public testing::TestWithParam<TableCase> {};

TEST_P(RadscopeTableTest, BuildsTheTable) {
  const TableCase& c = GetParam();
  ColourTable t;
  // Starting every entry at -1 means any entry the build leaves unwritten fails the 0..255 range
  // check below.
  t.fill(-1);
  c.build(t);
  for (int v : t) ASSERT_TRUE(v >= 0 && v <= 255) << v;
  c.check(t);
}

void Gray(ColourTable& t, int range, int threshold = 5, int contrast = 255, int sign = 0, double gain = 2.0) {
  GrayScaleTable(t.data(), 256, range, threshold, contrast, sign, gain);
}

const TableCase kTableCases[] = {
    {"DefaultRangeIsIdentity", [](ColourTable& t) { Gray(t, 255); }, [](const ColourTable& t) { EXPECT_EQ(t, Identity()); }},
    {"NegativeRangeCountsAs255", [](ColourTable& t) { Gray(t, -4); }, [](const ColourTable& t) { EXPECT_EQ(t, Identity()); }},
    {"Range100", [](ColourTable& t) { Gray(t, 100); },
     [](const ColourTable& t) {
       // With range 100 the ramp runs over 100 entries centred on 127: entries up to 77 are black,
       // 178 and above white, and each step is 255 / 100.
       EXPECT_EQ(t[76], 0);
       EXPECT_EQ(t[77], 0);
       EXPECT_EQ(t[127], 127);
       EXPECT_EQ(t[177], int(100 * (255.0 / 100)));
       EXPECT_EQ(t[178], 255);
       // Entry 100 lies 23 steps above the ramp's start at 77, so it reads int(23 x 2.55) = 58.
       EXPECT_EQ(t[100], int(23 * 2.55));
     }},
    {"Range510", [](ColourTable& t) { Gray(t, 510); },
     [](const ColourTable& t) {
       // A range wider than 255 squeezes the greys inward: the table's ends map to 63 and 190
       // while the middle stays near 127.
       EXPECT_EQ(t[0], 63);
       EXPECT_EQ(t[255], 190);
       EXPECT_EQ(t[128], 127);
     }},
    {"EpcDefaults", [](ColourTable& t) { Gray(t, 0); },
     [](const ColourTable& t) {
       // Range 0 gives the EPC shape: a white band of nine entries round 127, falling away on both
       // sides to black at 62 and 192 and staying black beyond.
       for (int i = 123; i <= 131; ++i) EXPECT_EQ(t[i], 255) << i;
       EXPECT_EQ(t[132], 250);
       EXPECT_EQ(t[122], 250);
       EXPECT_EQ(t[192], 0);
       for (int i = 133; i <= 192; ++i) EXPECT_LE(t[i], t[i - 1]) << i;
       for (int i = 193; i <= 255; ++i) EXPECT_EQ(t[i], 0) << i;
       for (int i = 0; i <= 62; ++i) EXPECT_EQ(t[i], 0) << i;
     }},
    {"EpcPositiveSignBlanksNegatives", [](ColourTable& t) { Gray(t, 0, 5, 200, 3); },
     [](const ColourTable& t) {
       // A positive sign turns every entry below the middle white, and the top entry only falls to
       // 55 with a contrast of 200.
       for (int i = 0; i <= 126; ++i) EXPECT_EQ(t[i], 255) << i;
       EXPECT_EQ(t[255], 55);
     }},
    {"EpcNegativeSignBlanksPositives", [](ColourTable& t) { Gray(t, 0, 5, 255, -1); },
     [](const ColourTable& t) {
       // A negative sign is the mirror case: every entry from 128 up is white and entry 0 still
       // reaches black.
       for (int i = 128; i <= 255; ++i) EXPECT_EQ(t[i], 255) << i;
       EXPECT_EQ(t[0], 0);
     }},
    // A band this wide leaves no room for the whole ramp: it stops at the
    // table's ends.
    {"EpcWideThresholdStopsAtTheEnds", [](ColourTable& t) { Gray(t, 0, 100, 255, 0, 1.0); },
     [](const ColourTable& t) {
       // Threshold 100 whitens 127 plus or minus 99; with gain 1.0 the first step outside the band
       // drops by 255 / 100.
       for (int i = 28; i <= 226; ++i) EXPECT_EQ(t[i], 255) << i;
       EXPECT_EQ(t[227], int(255 - 255.0 / 100));
       EXPECT_EQ(t[255], 0);
       EXPECT_EQ(t[27], int(255 - 255.0 / 100));
     }},
    {"LocalStretch", [](ColourTable& t) { t = Identity(); LocalStretchTable(t.data(), 256, 28, 20); },
     [](const ColourTable& t) {
       // Offset 28 puts the band at 100..156; change 20 lowers its bottom to 80 and raises its top
       // to 176, while 128 stays put.
       EXPECT_EQ(t[0], 0);
       EXPECT_EQ(t[100], 80);
       EXPECT_EQ(t[128], 128);
       EXPECT_EQ(t[156], 176);
       // The last segment steps by (255 - 176) / 100 from 176 at 157.
       EXPECT_EQ(t[255], int(176 + 98 * 79 / 100.0));
       // Every segment between the fixed points must keep the table non-decreasing.
       for (int i = 1; i < 256; ++i) EXPECT_GE(t[i], t[i - 1]) << i;
     }},
    {"LocalStretchWithoutChangeDoesNothing", [](ColourTable& t) { t = Identity(); LocalStretchTable(t.data(), 256, 28, 0); },
     [](const ColourTable& t) { EXPECT_EQ(t, Identity()); }},
    // An offset of 127.5 leaves the first segment empty: no step is taken.
    {"LocalStretchOverTheWholeTable", [](ColourTable& t) { t = Identity(); LocalStretchTable(t.data(), 256, 127.5, 10); },
     [](const ColourTable& t) {
       // The ends of the table stay fixed even when the band covers it all.
       EXPECT_EQ(t[0], 0);
       EXPECT_EQ(t[255], 255);
       for (int i = 1; i < 256; ++i) EXPECT_GE(t[i], t[i - 1]) << i;
     }},
    {"Brighten", [](ColourTable& t) { t = Identity(); BrightenTable(t.data(), 256, 100); },
     [](const ColourTable& t) {
       // Brightening adds 100 and clips: 155 + 100 is exactly 255, and anything above saturates.
       EXPECT_EQ(t[0], 100);
       EXPECT_EQ(t[155], 255);
       EXPECT_EQ(t[200], 255);
     }},
    {"Darken", [](ColourTable& t) { t = Identity(); BrightenTable(t.data(), 256, -128); },
     [](const ColourTable& t) {
       // Darkening by 128 clips 100 - 128 to 0 and takes 255 down to 127.
       EXPECT_EQ(t[100], 0);
       EXPECT_EQ(t[255], 127);
     }},
    {"Reverse", [](ColourTable& t) { t = Identity(); ReverseTable(t.data(), 256); },
     [](const ColourTable& t) {
       for (int i = 0; i < 256; ++i) EXPECT_EQ(t[i], 255 - i);
     }},
};
// Names each instance after its case, so a failure reads as Cases/RadscopeTableTest.Range100 and
// so on.
INSTANTIATE_TEST_SUITE_P(Cases, RadscopeTableTest, testing::ValuesIn(kTableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The local stretch lands on whole greys where the exact line through a
// band's ends does: the band's own ends, and entries whose value is a whole
// number. Each row gives the grey table's range, the stretch and one entry.
struct StretchEntryCase {
  const char* name;
  int range;
  double local_offset;
  double local_change;
  int index;
  int expected;
};
void PrintTo(const StretchEntryCase& c, std::ostream* os) { *os << c.name; }
class RadscopeLocalStretchEntryTest : public testing::TestWithParam<StretchEntryCase> {};

// Each case builds the grey table first and then stretches it, so the stretch acts on whatever the
// range left in the table.
TEST_P(RadscopeLocalStretchEntryTest, EntryIsTheExactGrey) {
  const StretchEntryCase& c = GetParam();
  ColourTable t;
  Gray(t, c.range);
  LocalStretchTable(t.data(), 256, c.local_offset, c.local_change);
  EXPECT_EQ(t[c.index], c.expected);
}

const StretchEntryCase kStretchEntryCases[] = {
    // range 100: entry 178 is 255, + 40 held at 255; the band 78..178 ends there.
    {"Range100TopOfBandIsWhite", 100, 50, 40, 178, 255},
    {"Range100BottomOfBandIsBlack", 100, 50, 40, 78, 0},
    // Identity, band 91..165 from 50 to 206: its middle (128) is zero amplitude.
    {"SymmetricBandKeepsZeroAmplitude", 255, 37, 41, 128, 128},
    {"SymmetricBandTopIsRaised", 255, 37, 41, 165, 206},
    // Identity, band from 124 (lowered to 84): entry 93 is 93 x 84 / 124 = 63.
    {"FirstSegmentWholeGrey", 255, 4, 40, 93, 63},
};
INSTANTIATE_TEST_SUITE_P(Cases, RadscopeLocalStretchEntryTest, testing::ValuesIn(kStretchEntryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- image operators
GprImage8 ImageOf(long rows, long cols, const std::function<int(long, long)>& value) {
  // Fills the image row by row; each value is cut to a byte, so callers must keep them within
  // 0..255.
  GprImage8 img(rows, cols);
  for (long r = 0; r < rows; ++r)
    for (long c = 0; c < cols; ++c) img[r][c] = uint8_t(value(r, c));
  return img;
}

struct PixelCase {
  const char* name;
  // The operator takes columns first, then rows, then the image it changes in place.
  void (*op)(long, long, GprImage8*);
  std::vector<std::pair<int, int>> map;  // byte in, byte out
};
void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }
class RadscopePixelOperatorTest : public testing::TestWithParam<PixelCase> {};

TEST_P(RadscopePixelOperatorTest, MapsEveryPixel) {
  const PixelCase& c = GetParam();
  const long n = long(c.map.size());
  // One column per map entry and two identical rows, so both rows must come out the same.
  GprImage8 img = ImageOf(2, n, [&](long, long col) { return c.map[size_t(col)].first; });
  c.op(n, 2, &img);
  for (long r = 0; r < 2; ++r)
    for (long col = 0; col < n; ++col) EXPECT_EQ(img[r][col], c.map[size_t(col)].second) << c.map[size_t(col)].first;
}

const PixelCase kPixelCases[] = {
    {"AbsoluteValue", AbsValImage8u, {{0, 255}, {1, 254}, {127, 2}, {128, 0}, {200, 144}, {255, 254}}},
    {"Square", SquareImage8u, {{0, 255}, {1, 252}, {120, 1}, {128, 0}, {136, 1}, {255, 252}}},
};
INSTANTIATE_TEST_SUITE_P(Cases, RadscopePixelOperatorTest, testing::ValuesIn(kPixelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RadscopeImageOperatorTest, BackgroundRemovalCentresEveryRow) {
  // Row 0 holds 100, 110, 120 and 130; row 1 is flat at 250; row 2 is flat at 128.
  GprImage8 img = ImageOf(3, 4, [](long r, long c) { return r == 0 ? 100 + 10 * int(c) : r == 1 ? 250 : 128; });
  BackgroundRemoval8u(4, 3, &img);
  // Row 0: mean 115, shift -13.
  EXPECT_EQ(img[0][0], 113);
  EXPECT_EQ(img[0][3], 143);
  // A flat row lands on 128 whatever its level, and a row already at 128 keeps it.
  EXPECT_EQ(img[1][0], 128);
  EXPECT_EQ(img[2][2], 128);
}

struct GainCase {
  const char* name;
  long cols, rows;
  std::vector<double> off, on;
  int num_off, num_on;
  bool pass_lists;
  int status;
};
void PrintTo(const GainCase& c, std::ostream* os) { *os << c.name; }
class RadscopeGainTest : public testing::TestWithParam<GainCase> {};

TEST_P(RadscopeGainTest, RefusesWhatItCannotDo) {
  const GainCase& c = GetParam();
  // The image gets at least one row and one column, so the cases with no columns or one row still
  // have a buffer to pass.
  GprImage8 img(std::max(c.rows, 1L), std::max(c.cols, 1L));
  // Without pass_lists the counts go in with null lists, which must be refused rather than read.
  EXPECT_EQ(ChangeRangeGain8u(c.cols, c.rows, c.num_off, c.pass_lists ? c.off.data() : nullptr, c.num_on,
                              c.pass_lists ? c.on.data() : nullptr, &img),
            c.status);
}

// The status codes as the cases expect them: 1 for fewer than two rows or no columns, 2 for a
// count of one or a negative count, 3 for a count without a list, 0 when both counts are zero.
const GainCase kGainCases[] = {
    {"OneRow", 4, 1, {}, {0, 6}, 0, 2, true, 1},
    {"NoColumns", 0, 4, {}, {0, 6}, 0, 2, true, 1},
    {"CountOfOne", 4, 4, {}, {0}, 0, 1, true, 2},
    {"NegativeCount", 4, 4, {}, {}, -2, 0, true, 2},
    {"CountWithoutList", 4, 4, {}, {0, 6}, 0, 2, false, 3},
    {"NothingToDo", 4, 4, {}, {}, 0, 0, true, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, RadscopeGainTest, testing::ValuesIn(kGainCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RadscopeGainTest, TwentyDecibelsOverTheRows) {
  // Columns deviate from 128 by 10, -8 and 72; gain rises from 0 dB at row 0 to 20 dB, a factor of
  // 10, at row 100.
  GprImage8 img = ImageOf(101, 3, [](long, long c) { return c == 0 ? 138 : c == 1 ? 120 : 200; });
  const double on[] = {0.0, 20.0};
  ASSERT_EQ(ChangeRangeGain8u(3, 101, 0, nullptr, 2, on, &img), 0);
  EXPECT_EQ(img[0][0], 138);
  EXPECT_EQ(img[0][1], 120);
  EXPECT_EQ(img[100][0], 228);  // deviation 10 becomes 100
  // The deviation -8 becomes -80, giving 128 - 80 = 48.
  EXPECT_EQ(img[100][1], 48);
  EXPECT_EQ(img[100][2], 255);  // clipped
  // Halfway down the rows the gain is 10 dB, a factor of the square root of 10.
  EXPECT_EQ(img[50][0], int(10 * std::pow(10.0, 0.5) + 128));
}

TEST(RadscopeGainTest, RemovedGainCancelsAppliedGain) {
  GprImage8 img = ImageOf(11, 2, [](long r, long) { return 100 + int(r); });
  const double gain[] = {3.0, 9.0, -4.0};
  // The same three-point list is removed and applied, so every pixel must come back to its
  // starting value.
  ASSERT_EQ(ChangeRangeGain8u(2, 11, 3, gain, 3, gain, &img), 0);
  for (long r = 0; r < 11; ++r) EXPECT_EQ(img[r][1], 100 + r);
}

struct StretchCase {
  const char* name;
  std::function<int(long, long)> value;
  int percent;
  int status;
  std::function<void(const GprImage8&)> check;
};
void PrintTo(const StretchCase& c, std::ostream* os) { *os << c.name; }
class RadscopeStretchTest : public testing::TestWithParam<StretchCase> {};

TEST_P(RadscopeStretchTest, StretchesAroundThePeak) {
  const StretchCase& c = GetParam();
  // 16 x 16 pixels give 256, one per grey level when each pixel differs.
  GprImage8 img = ImageOf(16, 16, c.value);
  ASSERT_EQ(HistStretchImage8u(16, 16, c.percent, &img), c.status);
  // Cases that only expect a refusal carry no check.
  if (c.check) c.check(img);
}

const StretchCase kStretchCases[] = {
    {"FlatImageGoesToThePeak", [](long, long) { return 128; }, 50, 0,
     [](const GprImage8& img) {
       for (uint8_t v : img.data) EXPECT_EQ(v, 126);
     }},
    // Every grey level once: no bin falls to the level, the range stays whole.
    {"EvenHistogramKeepsTheFullRange", [](long r, long c) { return int(r * 16 + c); }, 50, 0,
     [](const GprImage8& img) {
       for (long i = 0; i < 256; ++i) EXPECT_EQ(img.data[size_t(i)], i);
     }},
    {"PercentTooSmall", [](long, long) { return 1; }, 0, 1, nullptr},
    {"PercentTooLarge", [](long, long) { return 1; }, 100, 1, nullptr},
    // One level with a few outliers: everything ends between lo = 125 and
    // hi = 131 around the smoothed peak at 126.
    {"OutliersEndAtTheEndsOfTheStretch",
     [](long r, long c) { return r == 0 && c < 3 ? 0 : r == 15 && c > 12 ? 255 : 128; }, 50, 0,
     [](const GprImage8& img) {
       EXPECT_EQ(img[0][0], 125);
       EXPECT_EQ(img[15][15], 131);
       EXPECT_EQ(img[7][7], 126);
     }},
};
INSTANTIATE_TEST_SUITE_P(Cases, RadscopeStretchTest, testing::ValuesIn(kStretchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RadscopeEnvelopeTest, PassesThroughTheMaxima) {
  // The envelope keeps both end samples and passes through the local maxima 3, 5 and 6.
  const double x[] = {1, 3, 2, 0, 5, 4, 4, 6, 1};
  double e[9];
  ASSERT_EQ(EnvelopeTrace(9, x, e), 0);
  EXPECT_DOUBLE_EQ(e[0], 1);
  EXPECT_DOUBLE_EQ(e[1], 3);
  EXPECT_DOUBLE_EQ(e[4], 5);
  EXPECT_DOUBLE_EQ(e[7], 6);
  EXPECT_DOUBLE_EQ(e[8], 1);
}

TEST(RadscopeInstAttributeTest, FlatColumnsHaveNoAmplitude) {
  // A column that never changes has nothing to oscillate, so its amplitude is zero everywhere.
  GprImage8 img = ImageOf(64, 3, [](long, long) { return 90; });
  ASSERT_EQ(InstAmpImage8u(3, 64, 0, &img), 0);
  for (uint8_t v : img.data) EXPECT_EQ(v, 0);
}

TEST(RadscopeInstAttributeTest, PowerIsTheSquareOfTheAmplitudeScaled) {
  // A cosine of amplitude 40 round 128 with a period of 16 rows; 64 rows hold four whole periods.
  auto wave = [](long r, long) { return 128 + int(std::lround(40 * std::cos(2 * M_PI * double(r) / 16))); };
  GprImage8 amp = ImageOf(64, 2, wave), pow = ImageOf(64, 2, wave);
  ASSERT_EQ(InstAmpImage8u(2, 64, 0, &amp), 0);
  ASSERT_EQ(InstPowImage8u(2, 64, 0, &pow), 0);
  // Away from the tapered ends the amplitude is about 40 x sqrt 2 and the
  // power about 40^2 / 128.
  for (long r = 16; r < 48; ++r) {
    EXPECT_NEAR(amp[r][0], 40 * std::sqrt(2.0), 2.0) << r;
    EXPECT_NEAR(pow[r][1], 1600.0 / 128.0, 1.5) << r;
  }
}

// ---------------------------------------------------------------- the chain
TEST(RadscopeChainTest, DefaultsLeaveImageAndIdentityTable) {
  ScopeFolder folder;
  InfoStruct in;
  in.num_cols = 3;
  in.num_rows = 2;
  in.image = ImageOf(2, 3, [](long r, long c) { return int(r * 50 + c); });
  in.image_allocated = 1;
  // The copy lets the test show that the image bytes are untouched.
  const GprImage8 before = in.image;
  ColourTable t;
  // With every operator left at its default, the table comes back as the identity and the image as
  // it was.
  EnhanceViewportImage(&in, t);
  EXPECT_EQ(t, Identity());
  EXPECT_EQ(in.image.data, before.data);
}

TEST(RadscopeChainTest, OperatorsRunInOrder) {
  ScopeFolder folder;
  InfoStruct in;
  in.num_cols = 2;
  in.num_rows = 2;
  in.image = ImageOf(2, 2, [](long, long c) { return c == 0 ? 0 : 136; });
  in.image_allocated = 1;
  in.abs_val = 1;  // 0 -> 255, 136 -> 16
  in.square = 1;   // 255 -> 252, 16 -> 196
  in.negative = 1;
  in.brightness = 10;
  ColourTable t;
  EnhanceViewportImage(&in, t);
  EXPECT_EQ(in.image[0][0], 252);
  EXPECT_EQ(in.image[0][1], 196);
  // Reversal comes before brightening: entry 0 reverses to 255 and stays clipped there, 255
  // becomes 0 + 10, and 100 becomes 155 + 10.
  EXPECT_EQ(t[0], 255);
  EXPECT_EQ(t[255], 10);
  EXPECT_EQ(t[100], 165);
}

TEST(RadscopeChainTest, AttributesOfAOneRowImageAreSkippedWithALogLine) {
  ScopeFolder folder;
  // The log is opened in append mode and closed before it is read, so the skip line is in the file
  // when the test searches for it.
  CmdFrame& f = ProgramFrame();
  const std::string log = folder.dir.File("chain.log");
  ASSERT_TRUE(f.log.Open(log, "a"));
  InfoStruct in;
  in.num_cols = 4;
  in.num_rows = 1;
  // A single row of 0, 60, 120 and 180.
  in.image = ImageOf(1, 4, [](long, long c) { return int(c * 60); });
  in.image_allocated = 1;
  in.inst_amp = 1;
  ColourTable t;
  EnhanceViewportImage(&in, t);
  f.log.Close();
  // With the attribute skipped, the pixel keeps its value of 3 x 60.
  EXPECT_EQ(in.image[0][3], 180);
  EXPECT_NE(ReadFileText(log).find("InstAmpImage8u() skipped"), std::string::npos);
}

}  // namespace
