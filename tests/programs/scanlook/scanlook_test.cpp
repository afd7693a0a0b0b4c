// SCANLOOK's pure parts: the command line, the trial names, the vertical
// scale, the data area, the display values, and the format readers and the
// image reader on small files.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "fixtures.h"
#include "ramac_builder.h"
#include "scanlook_info.h"
#include "segy_builder.h"
#include "testsupport.h"

namespace {

// ---------------------------------------------------------------- command line
struct ArgsCase {
  // Doubles as the generated test name through the lambda at the end of the table, so each must be
  // unique and contain only letters and digits.
  const char* name;
  std::vector<std::string> options;  // after the file name
  int status;
  int video;  // 0: not given
  int64_t first;  // -1: not given
  int64_t last;   // -1: not given
  // Whether -y must have been seen, wherever it stood among the options.
  bool segy;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const ArgsCase& c, std::ostream* os) { *os << c.name; }

class ScanlookArgsTable : public testing::TestWithParam<ArgsCase> {};

// The argv pointers come from the strings in words, so words must stay alive and unchanged in size
// until the parse returns.
TEST_P(ScanlookArgsTable, ReadsOptionsByPosition) {
  const ArgsCase& c = GetParam();
  std::vector<std::string> words{"scanlook", "line"};
  words.insert(words.end(), c.options.begin(), c.options.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  ScanlookArgs a;
  ASSERT_EQ(ParseScanlookArgs(int(argv.size()), argv.data(), a), c.status);
  // Fields are compared only for accepted lines; after a refusal the parsed struct is not
  // inspected.
  if (c.status != kArgsOk) return;
  EXPECT_EQ(a.file_arg, "line");
  // A zero video in the case stands for no -g, so the flag must be false and the mode is not
  // compared.
  EXPECT_EQ(a.video_given, c.video != 0);
  if (c.video != 0) {
    EXPECT_EQ(a.video_mode, c.video);
  }
  EXPECT_EQ(a.first_given, c.first >= 0);
  if (c.first >= 0) {
    EXPECT_EQ(a.first, c.first);
  }
  EXPECT_EQ(a.last_given, c.last >= 0);
  if (c.last >= 0) {
    EXPECT_EQ(a.last, c.last);
  }
  EXPECT_EQ(a.segy, c.segy);
}

// The table shows the rules: the first two plain numbers are the first and last scans; -gN and -y
// may stand anywhere among the first four words, and anything from the fifth word on is skipped. A
// third number is refused when it is among the first three words, yet with -g as the fourth word
// it is passed over. The video mode must be a positive whole number with no tail, a scan number
// must be whole, and a leading plus sign is accepted.
INSTANTIATE_TEST_SUITE_P(
    Positions, ScanlookArgsTable,
    testing::Values(ArgsCase{"None", {}, kArgsOk, 0, -1, -1, false},
                    ArgsCase{"OneVideo", {"-g261"}, kArgsOk, 261, -1, -1, false},
                    ArgsCase{"OneSegy", {"-y"}, kArgsOk, 0, -1, -1, true},
                    ArgsCase{"OneFirst", {"10"}, kArgsOk, 0, 10, -1, false},
                    ArgsCase{"VideoFirst", {"-g261", "10"}, kArgsOk, 261, 10, -1, false},
                    ArgsCase{"VideoSegy", {"-g261", "-y"}, kArgsOk, 261, -1, -1, true},
                    ArgsCase{"FirstVideo", {"10", "-g56"}, kArgsOk, 56, 10, -1, false},
                    ArgsCase{"FirstLast", {"10", "200"}, kArgsOk, 0, 10, 200, false},
                    ArgsCase{"FirstSegy", {"10", "-y"}, kArgsOk, 0, 10, -1, true},
                    ArgsCase{"VideoFirstLast", {"-g261", "10", "200"}, kArgsOk, 261, 10, 200, false},
                    ArgsCase{"VideoFirstSegy", {"-g261", "10", "-y"}, kArgsOk, 261, 10, -1, true},
                    ArgsCase{"FirstVideoLast", {"10", "-g261", "200"}, kArgsOk, 261, 10, 200, false},
                    ArgsCase{"FirstLastVideo", {"10", "200", "-g261"}, kArgsOk, 261, 10, 200, false},
                    ArgsCase{"FirstLastSegy", {"10", "200", "-y"}, kArgsOk, 0, 10, 200, true},
                    ArgsCase{"ThreeNumbers", {"10", "200", "300"}, kArgsTooMany, 0, -1, -1, false},
                    ArgsCase{"FourVideoFirst", {"-g261", "10", "200", "-y"}, kArgsOk, 261, 10, 200, true},
                    ArgsCase{"FourVideoSecond", {"10", "-g261", "200", "-y"}, kArgsOk, 261, 10, 200, true},
                    ArgsCase{"FourVideoThird", {"10", "200", "-g261", "-y"}, kArgsOk, 261, 10, 200, true},
                    ArgsCase{"FourVideoFourth", {"10", "200", "300", "-g261"}, kArgsOk, 261, 10, 200, false},
                    ArgsCase{"FourNoVideo", {"10", "200", "300", "400"}, kArgsTooMany, 0, -1, -1, false},
                    ArgsCase{"FifthIgnored", {"-g261", "1", "2", "-y", "junk"}, kArgsOk, 261, 1, 2, true},
                    ArgsCase{"VideoNotNumber", {"-gabc"}, kArgsBadVideo, 0, -1, -1, false},
                    ArgsCase{"VideoZero", {"-g0"}, kArgsBadVideo, 0, -1, -1, false},
                    ArgsCase{"VideoEmpty", {"-g"}, kArgsBadVideo, 0, -1, -1, false},
                    ArgsCase{"VideoNegative", {"-g-5"}, kArgsBadVideo, 0, -1, -1, false},
                    ArgsCase{"VideoWithTail", {"-g261x"}, kArgsBadVideo, 0, -1, -1, false},
                    ArgsCase{"FirstWord", {"abc"}, kArgsBadScan, 0, -1, -1, false},
                    ArgsCase{"FirstWithTail", {"10abc", "200"}, kArgsBadScan, 0, -1, -1, false},
                    ArgsCase{"LastFraction", {"-g261", "10", "20.5"}, kArgsBadScan, 0, -1, -1, false},
                    ArgsCase{"SignedFirst", {"+10", "-y"}, kArgsOk, 0, 10, -1, true}),
    [](const testing::TestParamInfo<ArgsCase>& i) { return std::string(i.param.name); });

// "-3" begins with a dash but is neither -g nor -y, so it is taken as the first scan number and
// kept negative.
TEST(ScanlookArgs, NegativeFirstIsReadAsGiven) {
  char prog[] = "scanlook", file[] = "line", first[] = "-3";
  char* argv[] = {prog, file, first};
  ScanlookArgs a;
  ASSERT_EQ(ParseScanlookArgs(3, argv, a), kArgsOk);
  EXPECT_TRUE(a.first_given);
  EXPECT_EQ(a.first, -3);  // clamped into the file later, by the range
}

// With only the program name there is no file to open, and the parser asks for the usage text
// instead.
TEST(ScanlookArgs, NoArgumentAsksForTheUsage) {
  char prog[] = "scanlook";
  char* argv[] = {prog};
  ScanlookArgs a;
  EXPECT_EQ(ParseScanlookArgs(1, argv, a), kArgsUsage);
}

// ---------------------------------------------------------------- trial names
struct TrialCase {
  const char* arg;
  // Candidate names in the order the opener tries them.
  std::vector<std::string> names;
};

void PrintTo(const TrialCase& c, std::ostream* os) { *os << c.arg; }

class ScanlookTrialNamesTable : public testing::TestWithParam<TrialCase> {};

TEST_P(ScanlookTrialNamesTable, TriesTheUsualExtensionsThenTheNameAsGiven) {
  EXPECT_EQ(ScanlookTrialNames(GetParam().arg), GetParam().names);
}

// The table shows that a name whose extension is dt1 in any case is tried as given first, while
// any other name first gets .dzt appended. Then the extension is replaced by .dt1, .rd3 and .dzt,
// and the name as given is tried last. A dot in a directory, as in "d.v2/a", does not start an
// extension, so ".dt1" is appended to the whole path there.
INSTANTIATE_TEST_SUITE_P(
    Names, ScanlookTrialNamesTable,
    testing::Values(TrialCase{"line7", {"line7.dzt", "line7.dt1", "line7.rd3", "line7.dzt", "line7"}},
                    TrialCase{"line7.DT1", {"line7.DT1", "line7.dt1", "line7.rd3", "line7.dzt", "line7.DT1"}},
                    TrialCase{"line.segy", {"line.segy.dzt", "line.dt1", "line.rd3", "line.dzt", "line.segy"}},
                    TrialCase{"d.v2/a", {"d.v2/a.dzt", "d.v2/a.dt1", "d.v2/a.rd3", "d.v2/a.dzt", "d.v2/a"}},
                    TrialCase{"ab", {"ab.dzt", "ab.dt1", "ab.rd3", "ab.dzt", "ab"}}));

// ---------------------------------------------------------------- vertical scale
struct ScaleCase {
  // The trace length, the screen's last row index and the time-zero sample.
  int samples, max_y, time_zero;
  // Expected: how many rows each sample fills or how many samples share a row, the rows drawn, and
  // the row of time zero.
  int rows_per_sample, samples_per_row, displayed_rows, time_zero_row;
  int panel_top = 0;  // the gain and velocity panels' frame row, 0 for none
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
  *os << c.samples << " samples, max_y " << c.max_y << ", panels up to row " << c.panel_top;
}

class ScanlookScaleTable : public testing::TestWithParam<ScaleCase> {};

// The time window is fixed at 100, so each case also checks that the window is spread over the
// gaps between rows: with 320 rows, 100 / 319 per row.
TEST_P(ScanlookScaleTable, FillsAtLeastAThirdAndAtMostThreeQuartersOfTheHeight) {
  const ScaleCase& c = GetParam();
  const VerticalScale vs = ComputeVerticalScale(c.samples, c.max_y, c.time_zero, 100.0, c.panel_top);
  EXPECT_EQ(vs.rows_per_sample, c.rows_per_sample);
  EXPECT_EQ(vs.samples_per_row, c.samples_per_row);
  EXPECT_EQ(vs.displayed_rows, c.displayed_rows);
  EXPECT_EQ(vs.time_zero_row, c.time_zero_row);
  EXPECT_DOUBLE_EQ(vs.time_per_row, 100.0 / (c.displayed_rows - 1));
}

// Short traces are stretched while samples × rows stays under trunc(0.36 × max_y); for 64 samples
// on 767 rows that limit is 276, so 64 × 4 = 256 gives 5 rows per sample and 320 rows. Long traces
// are thinned until they fit trunc(0.73 × max_y) = 559: 1500 / 2 = 750 is too many, and 1500 / 3 =
// 500 fits. The time-zero sample is divided the same way: sample 10 at 5 rows per sample lands on
// row 50, and sample 5 at 2 samples per row lands on row 2.
INSTANTIATE_TEST_SUITE_P(Scales, ScanlookScaleTable,
                         testing::Values(ScaleCase{64, 767, 10, 5, 1, 320, 50},   // 64 × 4 < trunc(0.36 × 767)
                                         ScaleCase{512, 767, 7, 1, 1, 512, 7},
                                         ScaleCase{1500, 767, 3, 1, 3, 500, 1},  // 750 > 559 >= 500
                                         ScaleCase{600, 479, 5, 1, 2, 300, 2},
                                         ScaleCase{276, 767, 0, 1, 1, 276, 0},
                                         ScaleCase{275, 767, 1, 2, 1, 550, 2},
                                         ScaleCase{10, 767, 1, 28, 1, 280, 28},
                                         ScaleCase{65535, 767, 0, 1, 118, 555, 0},
                                         // A time-zero point outside the trace (a header's
                                         // -1e308 held at INT_MIN) puts time zero on the top row.
                                         ScaleCase{64, 767, INT_MIN, 5, 1, 320, 0},
                                         ScaleCase{64, 767, INT_MAX, 5, 1, 320, 0},
                                         ScaleCase{64, 767, 64, 5, 1, 320, 0},
                                         // 320 x 200, whose panels reach up to row 43: at
                                         // most 134 rows, so that the bottom margin (two
                                         // thirds of 66 free rows) keeps the data above them.
                                         ScaleCase{1500, 199, 0, 1, 11, 136, 0},
                                         ScaleCase{1500, 199, 0, 1, 12, 125, 0, 43},
                                         ScaleCase{1000, 199, 0, 1, 8, 125, 0, 43},
                                         ScaleCase{800, 199, 0, 1, 6, 133, 0, 43},
                                         ScaleCase{68, 199, 0, 1, 1, 68, 0, 43},
                                         ScaleCase{64, 199, 0, 2, 1, 128, 0, 43},
                                         // 320 x 240 and 640 x 480: the panels stand under
                                         // the bottom margin already.
                                         ScaleCase{1500, 239, 0, 1, 9, 166, 0, 43},
                                         ScaleCase{600, 479, 5, 1, 2, 300, 2, 81}));

// ---------------------------------------------------------------- data area
struct AreaCase {
  int max_x, max_y;
  int64_t scans;
  int rows;
  // Expected left column and width in columns, and bottom and top rows of the data area.
  int left, width, bottom, top;
};

void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.scans << " scans, " << c.rows << " rows"; }

class ScanlookAreaTable : public testing::TestWithParam<AreaCase> {};

// The vertical cases follow top = max_y − (max_y − rows) / 3 and bottom = top − rows. For example,
// 320 rows on 767 leave 447 free rows, so the top margin is 149 and the area runs from row 298 to
// row 618, with a bottom margin of 298.
TEST_P(ScanlookAreaTable, CentresOnThirtySevenPercentWithTwiceTheTopMarginBelow) {
  const AreaCase& c = GetParam();
  const ScanDataArea a = ComputeScanDataArea(c.max_x, c.max_y, c.scans, c.rows);
  EXPECT_EQ(a.left, c.left);
  EXPECT_EQ(a.width, c.width);
  EXPECT_EQ(a.bottom, c.bottom);
  EXPECT_EQ(a.top, c.top);
}

// The width is one column per scan while the scans fit, and 100000 scans are cut to 716 columns,
// 70 % of 1023.
INSTANTIATE_TEST_SUITE_P(Areas, ScanlookAreaTable,
                         testing::Values(AreaCase{1023, 767, 200, 320, 279, 200, 298, 618},
                                         AreaCase{1023, 767, 100000, 512, 81, 716, 170, 682},  // 70 % shown, room for the time axis
                                         AreaCase{639, 479, 10, 300, 232, 10, 120, 420},
                                         AreaCase{1023, 767, 1, 555, 378, 1, 142, 697}));  // 18 % floor

// ---------------------------------------------------------------- display values
struct ShiftCase {
  // The number of grey levels, the sample width in bits, and the expected right shift.
  int colours, bits, shift;
};

void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.bits << " bits, " << c.colours << " colours"; }

class ScanlookShiftTable : public testing::TestWithParam<ShiftCase> {};

// Each case equals bits − log2(colours): 16 bits into 16 colours is 16 − 4 = 12, and 8 bits into
// 256 is 0.
TEST_P(ScanlookShiftTable, LowersTheShiftForNarrowSamples) {
  EXPECT_EQ(ScanGreyShift(GetParam().colours, GetParam().bits), GetParam().shift);
}

INSTANTIATE_TEST_SUITE_P(Shifts, ScanlookShiftTable,
                         testing::Values(ShiftCase{256, 16, 8}, ShiftCase{16, 16, 12}, ShiftCase{256, 12, 4},
                                         ShiftCase{16, 12, 8}, ShiftCase{256, 8, 0}, ShiftCase{16, 8, 4}));

struct ValueCase {
  int bits;
  bool is_signed;
  int shift;
  int sample;
  int value;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << c.bits << (c.is_signed ? " signed" : " unsigned") << " >> " << c.shift << ": " << c.sample;
}

class ScanlookValueTable : public testing::TestWithParam<ValueCase> {};

TEST_P(ScanlookValueTable, ConvertsBySizeAndSign) {
  const ValueCase& c = GetParam();
  EXPECT_EQ(int(ScanDisplayValue(c.sample, c.bits, c.is_signed, c.shift)), c.value);
}

// Signed samples are offset by 2^(bits−1) − 1 before the shift and clamped to 0–255. For 16 bits,
// −32768 becomes −1 and then 0, 0 becomes 32767 >> 8 = 127, and 32767 becomes 65534 >> 8 = 255.
// Unsigned samples are only shifted, so 5000 >> 4 = 312 is held at 255.
INSTANTIATE_TEST_SUITE_P(
    Values, ScanlookValueTable,
    testing::Values(ValueCase{16, false, 8, 0, 0}, ValueCase{16, false, 8, 0x8000, 128},
                    ValueCase{16, false, 8, 0xFFFF, 255}, ValueCase{16, false, 12, 0xFFFF, 15},
                    ValueCase{16, true, 8, -32768, 0}, ValueCase{16, true, 8, 0, 127},
                    ValueCase{16, true, 8, 32767, 255}, ValueCase{16, true, 12, 0, 7},
                    ValueCase{12, true, 4, -2048, 0}, ValueCase{12, true, 4, 0, 127},
                    ValueCase{12, true, 4, 2047, 255}, ValueCase{12, false, 4, 4095, 255},
                    ValueCase{12, false, 4, 5000, 255},  // beyond 12 bits: clamped, never wrapped
                    ValueCase{8, true, 0, -128, 0},     // the lowest signed byte is black
                    ValueCase{8, true, 0, 0, 127}, ValueCase{8, true, 0, 127, 254},
                    ValueCase{8, true, 4, 127, 15}, ValueCase{8, false, 0, 200, 200},
                    ValueCase{8, false, 4, 255, 15}));

// ---------------------------------------------------------------- readers
struct OpenFileForTest {
  FileHandle f;
  // Opens the path in binary read mode; the readers get the raw handle through f.get().
  explicit OpenFileForTest(const std::string& path) : f(OpenFile(path, "rb")) {}
};

// SEG-Y.
struct SegyCase {
  const char* name;
  // Built with MakeSegyFile: the first field chooses big-endian bytes, the second is the format
  // code, and the last is the trace count.
  SegyFixture shape;
  size_t cut;  // bytes dropped from the end
  int status;
  bool swap;
  // Scans the reader should count: whole traces only.
  int64_t scans;
};

void PrintTo(const SegyCase& c, std::ostream* os) { *os << c.name; }

class ScanlookSegyTest : public testing::TestWithParam<SegyCase> {};

TEST_P(ScanlookSegyTest, TellsTheFormatCodeAndTheScans) {
  const SegyCase& c = GetParam();
  TempDir dir;
  std::vector<uint8_t> bytes = MakeSegyFile(c.shape);
  // The min keeps a cut larger than the file from wrapping the size; such a file simply becomes
  // empty.
  bytes.resize(bytes.size() - std::min(c.cut, bytes.size()));
  const std::string path = dir.File("s.sgy");
  WriteFileBytes(path, bytes);
  OpenFileForTest f(path);
  bool swap = false;
  // Starts at −1 so that a reader leaving the count untouched fails the comparison.
  int64_t scans = -1;
  SegyReelHdr reel;
  EXPECT_EQ(TestSegyFile(swap, scans, reel, f.f.get()), c.status);
  if (c.status != kScanTestAccepted) return;
  EXPECT_EQ(swap, c.swap);
  EXPECT_EQ(scans, c.scans);
  // Byte 3220 of the reel header is the samples-per-trace field of the SEG-Y binary header.
  // Reading it as little-endian for the big-endian case too checks that the reader swapped the
  // header in place.
  EXPECT_EQ(GetLeU16(&reel.b[3220]), uint16_t(c.shape.samples)) << "the reel header is kept in host order";
}

// HalfLastTrace drops 100 bytes from the fifth trace, which is then not counted, leaving 4. A zero
// sample count is refused like an unknown format code, and ShortReel's 400-byte cut ends the file
// inside the reel header.
INSTANTIATE_TEST_SUITE_P(
    Reels, ScanlookSegyTest,
    testing::Values(SegyCase{"LittleEndianInt16", SegyFixture{false, 3, 128, 100, 5}, 0, kScanTestAccepted, false, 5},
                    SegyCase{"LittleEndianFloat", SegyFixture{false, 1, 128, 100, 5}, 0, kScanTestAccepted, false, 5},
                    SegyCase{"BigEndianInt16", SegyFixture{true, 3, 64, 100, 4}, 0, kScanTestAccepted, true, 4},
                    SegyCase{"OneTrace", SegyFixture{false, 3, 32, 100, 1}, 0, kScanTestAccepted, false, 1},
                    SegyCase{"HalfLastTrace", SegyFixture{false, 3, 128, 100, 5}, 100, kScanTestAccepted, false, 4},
                    SegyCase{"UnknownFormat", SegyFixture{false, 9, 128, 100, 2}, 0, kSegyFormatUnknown, false, 0},
                    SegyCase{"NoSamples", SegyFixture{false, 3, 0, 100, 2}, 0, kSegyFormatUnknown, false, 0},
                    SegyCase{"ShortReel", SegyFixture{false, 3, 16, 100, 1}, 400, kSegyReelUnreadable, false, 0}),
    [](const testing::TestParamInfo<SegyCase>& i) { return std::string(i.param.name); });

// 510 bytes are refused and 511 accepted, and in both cases the size in bytes is reported.
TEST(ScanlookSize, FiveHundredElevenBytesAreEnough) {
  TempDir dir;
  for (size_t n : {size_t(510), size_t(511)}) {
    const std::string path = dir.File("raw" + std::to_string(n));
    WriteFileBytes(path, std::vector<uint8_t>(n, 7));
    OpenFileForTest f(path);
    int64_t bytes = 0;
    EXPECT_EQ(TestFileSize(bytes, f.f.get()), n >= 511 ? kScanTestAccepted : kScanTestRejected);
    EXPECT_EQ(bytes, int64_t(n));
  }
}

// ---------------------------------------------------------------- image reader
// A state as the display would leave it, without opening one.
void LayOut(ScanlookInfo& info, int left, int zero_rows, int max_y = 767) {
  // Needs samples and time_window already set. Time zero goes on sample 0, and the screen defaults
  // to 767 rows with no panels.
  info.scale = ComputeVerticalScale(info.samples, max_y, 0, info.time_window);
  info.data_left = left;
  info.zero_rows = zero_rows;
  // One column per scan, so the data columns run from left to left + num_scans − 1.
  info.data_width = int(info.num_scans);
  // For 256 colours this gives shift 8 for 16-bit samples and 0 for 8-bit ones.
  info.grey_shift = ScanGreyShift(256, info.bits);
  // Subtracted from each row's mean to give avgscan.
  info.mid_value = 127;
}

void FillDztInfo(ScanlookInfo& info, const std::string& path, const DztFixture& shape) {
  info.file_name = path;
  info.data.reset(OpenFile(path, "rb"));
  info.format = ScanFormat::Dzt;
  info.dzt_marks = DztMarkStyle::kSuite;  // as the fixture writes them
  info.bits = shape.bits;
  info.is_signed = 0;
  info.channels = shape.channels;
  info.samples = shape.samples;
  // Each channel adds 1024 header bytes, so two channels put the first scan at byte 2048.
  info.file_header_bytes = 1024 * shape.channels;
  // A scan holds every channel's samples: 16 bits × 64 samples × 1 channel = 128 bytes, the stride
  // the tests use.
  info.bytes_per_scan = int64_t(shape.bits / 8) * shape.samples * shape.channels;
  info.first_scan = 0;
  info.num_scans = shape.traces;
  info.time_window = 48;
}

TEST(ScanlookImage, DztMarksNotchAndAverage) {
  TempDir dir;
  DztFixture shape;
  shape.traces = 50;
  shape.samples = 64;
  std::vector<uint8_t> bytes = MakeDztFile(shape);
  // Byte offset 2 is sample 1 of the scan; 0xE800 there is the mark word in the style set by
  // FillDztInfo.
  for (int scan : {10, 20, 40}) PutLeU16(&bytes[1024 + size_t(scan) * 128 + 2], 0xE800);
  const std::string path = dir.File("m.dzt");
  WriteFileBytes(path, bytes);
  ScanlookInfo info;
  FillDztInfo(info, path, shape);
  LayOut(info, 7, 3);
  ScanImage img;
  ASSERT_EQ(ReadScanImage(info, img, true), kReadOk);
  const int m = info.scale.rows_per_sample;
  // 64 × 4 = 256 is under 276, so each sample fills 5 rows.
  ASSERT_EQ(m, 5);
  // 7 margin columns plus 50 scans.
  EXPECT_EQ(img.num_cols, 57);
  EXPECT_EQ(img.num_rows, 3 + 320);
  ASSERT_EQ(img.mark_count, 3);
  // A mark's column is data_left plus the scan: 7 + 10, 7 + 20 and 7 + 40.
  EXPECT_EQ(std::vector<int>(img.marks.begin(), img.marks.begin() + 3), (std::vector<int>{17, 27, 47}));
  EXPECT_EQ(img.mark_state, 1);
  for (int scan = 0; scan < 50; ++scan) {
    const bool marked = scan == 10 || scan == 20 || scan == 40;
    for (int s = 0; s < 64; ++s) {
      const uint16_t raw = GetLeU16(&bytes[1024 + size_t(scan) * 128 + size_t(s) * 2]);
      // A marked scan is notched black from sample 3 through sample 20, while its other samples
      // show the raw value >> 8.
      const int want = marked && s >= 3 && s <= 20 ? 0 : raw >> 8;
      // Every one of the m rows of a sample must carry the same value.
      for (int j = 0; j < m; ++j)
        ASSERT_EQ(int(img.rows[size_t(3 + s * m + j)][7 + scan]), want) << "scan " << scan << " sample " << s;
    }
  }
  // The zero rows above the data stay black across the whole width.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < img.num_cols; ++c) ASSERT_EQ(img.rows[size_t(r)][c], 0);
  // The left margin columns stay black on every row, zero rows included.
  for (int r = 0; r < img.num_rows; ++r)
    for (int c = 0; c < 7; ++c) ASSERT_EQ(img.rows[size_t(r)][c], 0);
  // The average of each display row less the mid value.
  for (int s : {0, 2, 5, 30}) {
    int64_t sum = 0;
    for (int c = 7; c < 57; ++c) sum += img.rows[size_t(3 + s * m)][c];
    EXPECT_EQ(img.avgscan[size_t(s * m)], int(sum / 50) - 127);
  }
  // No columns are rearranged, so each column maps to itself.
  for (int c = 0; c < img.num_cols; ++c) EXPECT_EQ(img.new_to_old[size_t(c)], c);
}

TEST(ScanlookImage, LongRangeReadInPartsKeepsOrderMarksAndAverage) {
  TempDir dir;
  DztFixture shape;
  shape.traces = 20000;  // long enough to be read in parts on several threads
  shape.samples = 16;
  std::vector<uint8_t> bytes = MakeDztFile(shape);
  for (int t = 0; t < shape.traces; ++t)
    for (int s = 2; s < 16; ++s) PutLeU16(&bytes[1024 + size_t(t) * 32 + size_t(s) * 2], uint16_t(t * 37 + s * 4099));
  const std::vector<int> marked = {5, 9999, 10000, 19999};
  // Marks near both ends of the range and at 9999 and 10000, on either side of its middle.
  for (int scan : marked) PutLeU16(&bytes[1024 + size_t(scan) * 32 + 2], 0xE800);
  const std::string path = dir.File("long.dzt");
  WriteFileBytes(path, bytes);
  ScanlookInfo info;
  FillDztInfo(info, path, shape);
  info.first_scan = 1;  // the parts start from the first scan of the range
  // Covers scans 1 through 19999, the last scan of the file.
  info.num_scans = shape.traces - 1;
  LayOut(info, 2, 1);
  ScanImage img;
  ASSERT_EQ(ReadScanImage(info, img, true), kReadOk);
  const int m = info.scale.rows_per_sample;
  ASSERT_EQ(img.mark_count, 4);
  // Columns count from the range start: left 2 + scan − first_scan 1.
  for (size_t i = 0; i < marked.size(); ++i) EXPECT_EQ(img.marks[i], 2 + marked[i] - 1);
  std::vector<int64_t> sums(16, 0);
  for (int k = 0; k < shape.traces - 1; ++k) {
    const int scan = k + 1;
    const bool notch = std::find(marked.begin(), marked.end(), scan) != marked.end();
    for (int s = 0; s < 16; ++s) {
      // With only 16 samples the notch reaches the end of the trace, from sample 3 on.
      const int want = notch && s >= 3 ? 0 : GetLeU16(&bytes[1024 + size_t(scan) * 32 + size_t(s) * 2]) >> 8;
      ASSERT_EQ(int(img.rows[size_t(1 + s * m)][2 + k]), want) << "scan " << scan << " sample " << s;
      sums[size_t(s)] += want;
    }
  }
  // The mean over all 19999 columns, each summed per display row.
  for (int s = 0; s < 16; ++s) EXPECT_EQ(img.avgscan[size_t(s * m)], int(sums[size_t(s)] / (shape.traces - 1)) - 127);
}

TEST(ScanlookImage, ImageBeyondTheMemoryIsRefusedWithItsName) {
  TempDir dir;
  DztFixture shape;
  shape.traces = 3000;
  shape.samples = 512;
  const std::string path = dir.File("big.dzt");
  WriteFileBytes(path, MakeDztFile(shape));
  ScanlookInfo info;
  FillDztInfo(info, path, shape);
  LayOut(info, 10, 5);
  // 3000 columns of 513 rows do not fit in 1 MB; the smaller arrays do.
  ::setenv("GPR_MEMORY_MB", "1", 1);
  ScanImage img;
  // The refusal is printed to stdout, so it is captured to compare the exact text.
  testing::internal::CaptureStdout();
  const int status = ReadScanImage(info, img, true);
  const std::string said = testing::internal::GetCapturedStdout();
  ::unsetenv("GPR_MEMORY_MB");
  EXPECT_EQ(status, kReadFailed);
  EXPECT_EQ(said, "Malloc problem in image.  You need more memory.\n");
  // A refused image must be left marked as not allocated.
  EXPECT_FALSE(img.allocated);
}

// A file that ends before the scans its counts promise (cut short after
// the checks): the reader says which scan of the range it could not read.
struct ShortFileCase {
  const char* name;
  size_t scans_kept;   // whole scans left in the file
  size_t extra_bytes;  // and part of the next one
  const char* said;
};
void PrintTo(const ShortFileCase& c, std::ostream* os) { *os << c.name; }
class ScanlookShortFile : public testing::TestWithParam<ShortFileCase> {};

TEST_P(ScanlookShortFile, NamesTheScanThatCouldNotBeRead) {
  const ShortFileCase& c = GetParam();
  TempDir dir;
  DztFixture shape;
  shape.traces = 12;
  std::vector<uint8_t> bytes = MakeDztFile(shape);
  // Header plus whole scans plus part of the next, at the 128 bytes per scan that the offsets
  // assume.
  bytes.resize(1024 + c.scans_kept * 128 + c.extra_bytes);
  const std::string path = dir.File("cut.dzt");
  WriteFileBytes(path, bytes);
  ScanlookInfo info;
  FillDztInfo(info, path, shape);
  LayOut(info, 4, 0);
  ScanImage img;
  testing::internal::CaptureStdout();
  const int status = ReadScanImage(info, img, true);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, kReadFailed);
  EXPECT_EQ(said, c.said);
}

// A failure on the first scan prints its own message, with no newline. A failure on any later scan
// gives its zero-based index, so 5 whole scans followed by a partial one name scan #5.
INSTANTIATE_TEST_SUITE_P(Cut, ScanlookShortFile,
                         testing::Values(ShortFileCase{"BeforeTheFirstScan", 0, 100, "Problem reading 1st scan"},
                                         ShortFileCase{"InsideTheSixthScan", 5, 60, "Problem reading scan #5\n"}),
                         [](const testing::TestParamInfo<ShortFileCase>& i) { return std::string(i.param.name); });

TEST(ScanlookImage, DztWithoutMarksGetsOneAtColumnZero) {
  TempDir dir;
  DztFixture shape;
  shape.traces = 12;
  const std::string path = dir.File("n.dzt");
  WriteFileBytes(path, MakeDztFile(shape));
  ScanlookInfo info;
  FillDztInfo(info, path, shape);
  LayOut(info, 4, 0);
  ScanImage img;
  ASSERT_EQ(ReadScanImage(info, img, true), kReadOk);
  ASSERT_EQ(img.mark_count, 1);
  // A file with no marks gets one mark at column 0, not at data_left.
  EXPECT_EQ(img.marks[0], 0);
  EXPECT_EQ(img.mark_state, 1);
}

TEST(ScanlookImage, SecondChannelAndRangeOfEightBitScans) {
  TempDir dir;
  DztFixture shape;
  shape.traces = 20;
  shape.channels = 2;
  shape.bits = 8;
  shape.samples = 32;
  const std::vector<uint8_t> bytes = MakeDztFile(shape);
  const std::string path = dir.File("c.dzt");
  WriteFileBytes(path, bytes);
  ScanlookInfo info;
  FillDztInfo(info, path, shape);
  info.channel = 1;
  info.first_scan = 5;
  info.num_scans = 10;
  LayOut(info, 2, 1);
  ScanImage img;
  ASSERT_EQ(ReadScanImage(info, img, true), kReadOk);
  const int m = info.scale.rows_per_sample;
  for (int k = 0; k < 10; ++k)
    for (int s = 0; s < 32; ++s) {
      // Header 2048 bytes (two channels), then scan 5 + k at 64 bytes each (8 bits × 32 samples ×
      // 2 channels). The final 32 skips channel 0's samples, so the channels lie one after the
      // other inside each scan.
      const uint8_t raw = bytes[2048 + size_t(5 + k) * 64 + 32 + size_t(s)];
      ASSERT_EQ(int(img.rows[size_t(1 + s * m)][2 + k]), int(raw)) << k << " " << s;  // shift 0 for 8 bits
    }
}

TEST(ScanlookImage, Dt1MarkerScansAndSignedSamples) {
  TempDir dir;
  Dt1Fixture shape;
  shape.samples = 100;
  shape.traces = 6;
  std::vector<uint8_t> bytes = MakeDt1File(shape);
  // 128 header bytes plus 100 16-bit samples per trace; the file has no header ahead of the first
  // trace.
  const size_t scan_bytes = 128 + 200;
  // Byte 84 of the trace header is the field the reader checks for a marker trace.
  PutLeF32(&bytes[3 * scan_bytes + 84], 1.0f);  // scan 3 is a marker trace
  const std::string path = dir.File("k.dt1");
  WriteFileBytes(path, bytes);
  ScanlookInfo info;
  info.file_name = path;
  info.data.reset(OpenFile(path, "rb"));
  info.format = ScanFormat::PulseEkko;
  info.bits = 16;
  // Signed samples, so the value uses the offset-and-clamp rule of the display-value table.
  info.is_signed = 1;
  info.samples = 100;
  info.trace_header_bytes = 128;
  info.bytes_per_scan = int64_t(scan_bytes);
  info.num_scans = 6;
  info.time_window = 100;
  LayOut(info, 3, 2);
  ScanImage img;
  ASSERT_EQ(ReadScanImage(info, img, true), kReadOk);
  const int m = info.scale.rows_per_sample;
  for (int k = 0; k < 6; ++k)
    for (int s = 0; s < 100; ++s) {
      const int sample = GetLeI16(&bytes[size_t(k) * scan_bytes + 128 + size_t(s) * 2]);
      // The marker trace is drawn flat at 127 across all samples, and the other traces follow
      // (sample + 32767) >> 8 clamped to 0–255.
      const int want = k == 3 ? 127 : std::clamp((sample + 32767) >> 8, 0, 255);
      ASSERT_EQ(int(img.rows[size_t(2 + s * m)][3 + k]), want) << k << " " << s;
    }
  // Marker traces add no mark, and this format gets no default mark at column 0.
  EXPECT_EQ(img.mark_count, 0);
}

}  // namespace
