// SCANLOOK end to end: the program runs headless with piped keys, its
// screens are read back from the GPR_SCREENSHOT pictures and the data area
// is compared value by value with the samples of the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>
#include <ostream>

#include "fixtures.h"
#include "mark_lines.h"
#include "output_safety.h"
#include "png_picture.h"
#include "ramac_builder.h"
#include "scanlook_info.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

using Picture = RgbPicture;
RgbPicture ReadPicture(const std::string& path) { return ReadPngPicture(path); }

// The colour a display value shows with the data palette through the 6-bit
// colour registers of mode 261.
std::array<int, 3> DataColour(int v) {
  static constexpr int kBright[7][3] = {{85, 85, 255},  {85, 255, 85},  {85, 255, 255}, {255, 85, 85},
                                        {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
  auto six = [](int c) { return ((c >> 2) << 2) | ((c >> 2) >> 4); };
  if (v < 249) return {six(v), six(v), six(v)};
  return {six(kBright[v - 249][0]), six(kBright[v - 249][1]), six(kBright[v - 249][2])};
}

RunResult Scanlook(const TempDir& dir, const std::vector<std::string>& args, const std::string& keys,
                   std::vector<std::string> env = {}) {
  env.push_back("GPR_SCREENSHOT=" + dir.File("shot"));
  return RunProgram("scanlook", args, dir.path, keys, env);
}

// Visits the data area of a picture of a max_x + 1 by max_y + 1 mode: scan
// k of the range in column left + k, sample s in the rows of display row
// s × m (one sample per row at these sizes); checks that it is black around.
void VisitDataArea(const Picture& pic, int max_x, int max_y, int samples, int64_t scans,
                   const std::function<void(int, int, const std::array<int, 3>&)>& visit) {
  ASSERT_TRUE(pic.ok);
  ASSERT_EQ(pic.w, max_x + 1);
  ASSERT_EQ(pic.h, max_y + 1);
  const VerticalScale vs = ComputeVerticalScale(samples, max_y, 0, 1.0);
  ASSERT_EQ(vs.samples_per_row, 1);
  const ScanDataArea a = ComputeScanDataArea(max_x, max_y, scans, vs.displayed_rows);
  const int top = max_y - a.top;  // picture row of the first data row
  // The viewer's cursors cross the data area at display row 2 and at the
  // middle scan; the data shows everywhere else.
  const int cursor_scan = a.width / 2, cursor_row = 2;
  for (int k = 0; k < a.width; ++k)
    for (int s = 0; s < samples; ++s)
      for (int j = 0; j < vs.rows_per_sample; ++j)
        if (k != cursor_scan && s * vs.rows_per_sample + j != cursor_row)
          visit(k, s, pic.At(a.left + k, top + s * vs.rows_per_sample + j));
  for (int s = 0; s < vs.displayed_rows; ++s) EXPECT_EQ(pic.At(a.left - 1, top + s), (std::array<int, 3>{0, 0, 0}));
  for (int k = 0; k < a.width; ++k) EXPECT_EQ(pic.At(a.left + k, top - 1), (std::array<int, 3>{0, 0, 0}));
}

// The same for mode 261 (1024 × 768, 256 colours) and display values `value`.
void ExpectDataArea(const Picture& pic, int samples, int64_t scans, const std::function<int(int, int)>& value) {
  int wrong = 0;
  VisitDataArea(pic, 1023, 767, samples, scans, [&](int k, int s, const std::array<int, 3>& rgb) {
    if (rgb != DataColour(value(k, s)) && wrong++ < 5)
      ADD_FAILURE() << "scan " << k << " sample " << s << ": value " << value(k, s);
  });
  EXPECT_EQ(wrong, 0);
}

std::string Shot(const TempDir& dir, int n) { return dir.File(FormatText("shot-%04d.png", n)); }

// 16-bit samples that cover the whole display range.
uint16_t Pattern(int scan, int s) { return uint16_t(scan * 1543 + s * 517 + 300); }

// A 16-bit DZT whose channel ch holds Pattern(scan + 100 × ch, sample).
void WritePatternDzt(const std::string& path, int traces, int samples, int channels = 1) {
  DztFixture shape;
  shape.traces = traces;
  shape.samples = samples;
  shape.channels = channels;
  std::vector<uint8_t> bytes = MakeDztFile(shape);
  const size_t block = size_t(samples) * 2;
  uint8_t* p = bytes.data() + 1024 * size_t(channels);
  for (int t = 0; t < traces; ++t)
    for (int ch = 0; ch < channels; ++ch, p += block)
      for (int s = 0; s < samples; ++s) PutLeU16(p + size_t(s) * 2, Pattern(t + 100 * ch, s));
  WriteFileBytes(path, bytes);
}

// ---------------------------------------------------------------- formats
TEST(ScanlookShows, DztScansAsTheirHighBytes) {
  TempDir dir;
  WritePatternDzt(dir.File("line.dzt"), 40, 64);
  const RunResult r = Scanlook(dir, {"line", "-g261"}, " ");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("========= line.dzt =========="), std::string::npos);
  EXPECT_NE(r.out.find("Number of traces: 40\n"), std::string::npos);
  EXPECT_NE(r.out.find("Samples per trace: 64     Bits per sample: 16\n"), std::string::npos);
  EXPECT_NE(r.out.find("Number of bytes per trace: 128       Graphics mode: 261\n"), std::string::npos);
  EXPECT_EQ(r.out.find("Checksum for DZT format failed."), std::string::npos);
  ExpectDataArea(ReadPicture(Shot(dir, 1)), 64, 40, [](int k, int s) { return Pattern(k, s) >> 8; });
  EXPECT_TRUE(fs::exists(dir.File("gpdebug.txt")));
}

TEST(ScanlookShows, SixteenColourModeShiftsByTwelve) {
  TempDir dir;
  WritePatternDzt(dir.File("line.dzt"), 40, 64);
  // A plain VGA: the probe ends in mode 18, 640 × 480 with 16 colours.
  const RunResult r = Scanlook(dir, {"line"}, " ", {"GPR_ADAPTER=vga"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Graphics mode: 18\n"), std::string::npos) << r.out;
  // Each display value (the sample's top four bits) shows one colour of its
  // own, whatever colours the attribute registers select.
  std::map<int, std::array<int, 3>> colour_of;
  int wrong = 0;
  VisitDataArea(ReadPicture(Shot(dir, 1)), 639, 479, 64, 40, [&](int k, int s, const std::array<int, 3>& rgb) {
    const auto [it, added] = colour_of.emplace(Pattern(k, s) >> 12, rgb);
    if (!added && it->second != rgb && wrong++ < 5) ADD_FAILURE() << "scan " << k << " sample " << s;
  });
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(colour_of.size(), 16u);
  std::set<std::array<int, 3>> distinct;
  for (const auto& [v, rgb] : colour_of) distinct.insert(rgb);
  EXPECT_EQ(distinct.size(), 16u) << "the 16 values show 16 colours";
}

// DT1 scans offset to unsigned, for the trace headers of older units (word
// 6 repeats the trace number, word 8 holds the window) and of recent ones
// (neither: the HD describes the file, so it opens from its name as well).
struct Dt1FormCase {
  const char* name;
  bool trace_num_and_window;
};

void PrintTo(const Dt1FormCase& c, std::ostream* os) { *os << c.name; }

class ScanlookDt1Forms : public testing::TestWithParam<Dt1FormCase> {};

TEST_P(ScanlookDt1Forms, Dt1ScansOffsetToUnsigned) {
  TempDir dir;
  Dt1Fixture shape;
  shape.traces = 30;
  shape.samples = 100;
  shape.aux_trace_num = GetParam().trace_num_and_window;
  std::vector<uint8_t> bytes = MakeDt1File(shape);
  for (int t = 0; t < 30; ++t) {
    if (!GetParam().trace_num_and_window) PutLeF32(&bytes[size_t(t) * 328 + 32], 0.0f);
    for (int s = 0; s < 100; ++s) PutLeU16(&bytes[size_t(t) * 328 + 128 + size_t(s) * 2], Pattern(t, s));
  }
  WriteDt1Files(dir.File("line1.dt1"), shape, ".HD");
  WriteFileBytes(dir.File("line1.dt1"), bytes);
  const RunResult r = Scanlook(dir, {"line1", "-g261"}, " ");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("OK? (y or n)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Acquired on: 24/06/21     Antenna frequency: 100 MHz\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Range in nanoseconds: 100.000000    Number of traces: 30\n"), std::string::npos);
  EXPECT_NE(r.out.find("Trace interval distance: 1.000000\n"), std::string::npos);
  ExpectDataArea(ReadPicture(Shot(dir, 1)), 100, 30, [](int k, int s) {
    return std::clamp((int(int16_t(Pattern(k, s))) + 32767) >> 8, 0, 255);
  });
}

INSTANTIATE_TEST_SUITE_P(Forms, ScanlookDt1Forms,
                         testing::Values(Dt1FormCase{"TraceNumberRepeated", true}, Dt1FormCase{"RecentUnit", false}),
                         [](const testing::TestParamInfo<Dt1FormCase>& i) { return std::string(i.param.name); });

// The HD's date line is shown whole, in either form the HD reader knows.
struct DateCase {
  const char* name;
  const char* line;
  const char* shown;
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

class ScanlookHdDate : public testing::TestWithParam<DateCase> {};

TEST_P(ScanlookHdDate, ShowsTheDateWhole) {
  TempDir dir;
  Dt1Fixture shape;
  shape.hd_lines = {"1234", "Test line", GetParam().line, "NUMBER OF TRACES   = 10", "NUMBER OF PTS/TRC  = 200",
                    "TOTAL TIME WINDOW  = 100.000", "NOMINAL FREQUENCY  = 100.0"};
  WriteDt1Files(dir.File("line1.dt1"), shape, ".HD");
  const RunResult r = Scanlook(dir, {"line1", "-g261"}, "\x1b");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(std::string("Acquired on: ") + GetParam().shown + "     Antenna frequency: 100 MHz\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Comment: \nTest line\n"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Lines, ScanlookHdDate,
                         testing::Values(DateCase{"TwoDigitYear", "24/06/21", "24/06/21"},
                                         DateCase{"FourDigitYear", "13/12/2026", "13/12/2026"},
                                         DateCase{"SuiteWritten", "13/12/2026  (DD/MM/YY)", "13/12/2026"},
                                         DateCase{"Iso", "2017-04-11 ", "2017-04-11"}),
                         [](const testing::TestParamInfo<DateCase>& i) { return std::string(i.param.name); });

// Every HD text the library's readers take opens in SCANLOOK too: keys
// before or without a date line, lines joined by bare carriage returns,
// keys padded past 79 characters.
struct HdTextCase {
  const char* name;
  std::vector<std::string> lines;
  const char* line_end;
};

void PrintTo(const HdTextCase& c, std::ostream* os) { *os << c.name; }

class ScanlookHdText : public testing::TestWithParam<HdTextCase> {};

TEST_P(ScanlookHdText, OpensTheDt1ItsHdDescribes) {
  TempDir dir;
  Dt1Fixture shape;
  shape.traces = 12;
  shape.samples = 120;
  shape.aux_trace_num = false;  // a recent unit's file: the HD must describe it exactly
  WriteFileBytes(dir.File("line1.dt1"), MakeDt1File(shape));
  std::string text;
  for (const std::string& l : GetParam().lines) text += l + GetParam().line_end;
  WriteFileText(dir.File("line1.HD"), text);
  const RunResult r = Scanlook(dir, {"line1", "-g261"}, "\x1b");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Range in nanoseconds: 100.000000    Number of traces: 12\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Samples per trace: 120     Bits per sample: 16\n"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ScanlookHdText,
    testing::Values(
        HdTextCase{"NoDateLine",
                   {"NUMBER OF TRACES   = 12", "NUMBER OF PTS/TRC  = 120", "TOTAL TIME WINDOW  = 100.000",
                    "NOMINAL FREQUENCY  = 100.0"},
                   "\n"},
        HdTextCase{"KeysBeforeTheDate",
                   {"1234", "NUMBER OF TRACES   = 12", "NUMBER OF PTS/TRC  = 120", "TOTAL TIME WINDOW  = 100.000",
                    "13/12/2026", "NOMINAL FREQUENCY  = 100.0"},
                   "\r\n"},
        HdTextCase{"BareCarriageReturns",
                   {"1234", "2017-04-10", "NUMBER OF TRACES   = 12", "NUMBER OF PTS/TRC  = 120",
                    "TOTAL TIME WINDOW  = 100.000", "SURVEY MODE = Reflection"},
                   " \r\r"},
        HdTextCase{"KeysPaddedPast79",
                   {"1234", "Test line", "24/06/21", "NUMBER OF TRACES" + std::string(70, ' ') + "= 12",
                    "NUMBER OF PTS/TRC" + std::string(80, ' ') + "= 120", "TOTAL TIME WINDOW  = 100.000"},
                   "\n"}),
    [](const testing::TestParamInfo<HdTextCase>& i) { return std::string(i.param.name); });

// A number an HD or .rad states as a word that is no finite number: a
// window that places no sample in time is refused naming what the file
// states (and the line of a word that is no number); any other such value
// is named with its file, line and word and taken as 0.
struct HeaderWordCase {
  const char* name;
  bool ramac;
  std::string key;   // the line of the header that starts so is replaced
  std::string line;  // by this one
  int status;
  std::vector<std::string> said;
};
void PrintTo(const HeaderWordCase& c, std::ostream* os) { *os << c.name; }

class ScanlookHeaderWord : public testing::TestWithParam<HeaderWordCase> {};

std::vector<std::string> Replaced(std::vector<std::string> lines, const std::string& key, const std::string& line) {
  for (std::string& l : lines)
    if (l.rfind(key, 0) == 0) l = line;
  return lines;
}

TEST_P(ScanlookHeaderWord, IsNamedAndAWindowOfNoTimeRefused) {
  const HeaderWordCase& c = GetParam();
  TempDir dir;
  std::string data;
  if (c.ramac) {
    RamacFixture shape;
    std::vector<std::string> lines;
    const std::string text = MakeRadText(shape);
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(text.substr(at, end - at));
    shape.rad_lines = Replaced(lines, c.key, c.line);
    data = "r.rd3";
    WriteRamacFiles(dir.File(data), shape);
  } else {
    Dt1Fixture shape;
    shape.hd_lines = Replaced({"1234", "Test line", "24/06/21", "NUMBER OF TRACES   = 10", "NUMBER OF PTS/TRC  = 200",
                               "TOTAL TIME WINDOW  = 100.000", "NOMINAL FREQUENCY  = 100.0"},
                              c.key, c.line);
    data = "line1.dt1";
    WriteDt1Files(dir.File(data), shape, ".HD");
  }
  const RunResult r = Scanlook(dir, {data, "-g261"}, "\x1b");
  EXPECT_EQ(r.status, c.status) << r.out;
  for (const std::string& text : c.said) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n---\n" << r.out;
}

std::string NoTime(const std::string& data, const std::string& word) {
  return "\nERROR: " + data + " states a time window of " + word + " ns, which places no sample in time.\n";
}

INSTANTIATE_TEST_SUITE_P(
    Words, ScanlookHeaderWord,
    testing::Values(
        HeaderWordCase{"HdWindowNan", false, "TOTAL TIME WINDOW", "TOTAL TIME WINDOW  = nan", 1,
                       {"\nERROR: line1.hd line 6: the TOTAL TIME WINDOW nan is no finite number.",
                        NoTime("line1.dt1", "nan")}},
        HeaderWordCase{"HdWindowInf", false, "TOTAL TIME WINDOW", "TOTAL TIME WINDOW  = inf", 1,
                       {"line 6: the TOTAL TIME WINDOW inf is no finite number.", NoTime("line1.dt1", "inf")}},
        HeaderWordCase{"HdWindowNegative", false, "TOTAL TIME WINDOW", "TOTAL TIME WINDOW  = -3", 1,
                       {NoTime("line1.dt1", "-3")}},
        HeaderWordCase{"HdWindowZero", false, "TOTAL TIME WINDOW", "TOTAL TIME WINDOW  = 0.000", 1,
                       {NoTime("line1.dt1", "0.000")}},
        HeaderWordCase{"HdWindowWord", false, "TOTAL TIME WINDOW", "TOTAL TIME WINDOW  = abc", 1,
                       {"line 6: the TOTAL TIME WINDOW abc is no finite number.", NoTime("line1.dt1", "abc")}},
        HeaderWordCase{"HdFrequencyNan", false, "NOMINAL FREQUENCY", "NOMINAL FREQUENCY  = nan", 0,
                       {"\nWARNING: line1.hd line 7: the NOMINAL FREQUENCY nan is no finite number.",
                        "Antenna frequency: 0 MHz\n", "Range in nanoseconds: 100.000000"}},
        HeaderWordCase{"HdStepWord", false, "NOMINAL FREQUENCY", "STEP SIZE USED     = 0,25", 0,
                       {"\nWARNING: line1.hd line 7: the STEP SIZE USED 0,25 is no finite number.",
                        "Trace interval distance: 0.000000\n"}},
        HeaderWordCase{"RadAntennasNan", true, "ANTENNAS", "ANTENNAS:nan", 0,
                       {"\nWARNING: r.rad line 5: the ANTENNAS nan is no finite number.", "Antenna frequency: 0 MHz\n"}},
        HeaderWordCase{"RadAntennasInf", true, "ANTENNAS", "ANTENNAS:-inf MHz", 0,
                       {"\nWARNING: r.rad line 5: the ANTENNAS -inf is no finite number.", "Antenna frequency: 0 MHz\n"}},
        HeaderWordCase{"RadAntennasWithoutABlank", true, "ANTENNAS", "ANTENNAS:500MHz", 0,
                       {"Antenna frequency: 500 MHz\n"}},
        HeaderWordCase{"RadWindowNan", true, "TIMEWINDOW", "TIMEWINDOW:nan", 1,
                       {"\nERROR: r.rad line 11: the TIMEWINDOW nan is no finite number.", NoTime("r.rd3", "nan")}},
        HeaderWordCase{"RadWindowNegative", true, "TIMEWINDOW", "TIMEWINDOW:-3", 1, {NoTime("r.rd3", "-3")}},
        HeaderWordCase{"RadIntervalWord", true, "DISTANCE INTERVAL", "DISTANCE INTERVAL:x", 0,
                       {"\nWARNING: r.rad line 4: the DISTANCE INTERVAL x is no finite number.",
                        "Trace interval time (sec): 0.000000\n"}}),
    [](const testing::TestParamInfo<HeaderWordCase>& i) { return std::string(i.param.name); });

TEST(ScanlookShows, SegyWithTheFlag) {
  TempDir dir;
  std::vector<uint8_t> bytes = MakeSegyFile(SegyFixture{false, 3, 128, 100, 25});
  for (int t = 0; t < 25; ++t) {
    PutLeI32(&bytes[3600 + size_t(t) * 496 + 72], 2000 + 500 * t);
    for (int s = 0; s < 128; ++s) PutLeU16(&bytes[3600 + size_t(t) * 496 + 240 + size_t(s) * 2], Pattern(t, s));
  }
  WriteFileBytes(dir.File("line.segy"), bytes);
  const RunResult r = Scanlook(dir, {"line.segy", "-g261", "-y"}, " ");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Range in nanoseconds: 12.700000    Number of traces: 25\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Trace interval distance: 0.500000\n"), std::string::npos);
  EXPECT_NE(r.out.find("C 1 TEST LINE"), std::string::npos);
  ExpectDataArea(ReadPicture(Shot(dir, 1)), 128, 25, [](int k, int s) {
    return std::clamp((int(int16_t(Pattern(k, s))) + 32767) >> 8, 0, 255);
  });
}

TEST(ScanlookShows, RamacWithGigahertzAndMicroseconds) {
  TempDir dir;
  RamacFixture shape;
  shape.antennas = "1.2 GHz";
  shape.time_window = 0.05;
  shape.last_trace = 99;  // past the end: the scans the file holds
  shape.distance_flag = 0;
  shape.time_flag = 1;
  WriteRamacFiles(dir.File("r.rd3"), shape);
  const RunResult r = Scanlook(dir, {"r.rd3", "-g261"}, " ");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Antenna frequency: 1200 MHz\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Range in nanoseconds: 50.000000    Number of traces: 12\n"), std::string::npos);
  EXPECT_NE(r.out.find("Trace interval time (sec): 0.100000\n"), std::string::npos);
  ExpectDataArea(ReadPicture(Shot(dir, 1)), 64, 12, [](int k, int s) {
    return std::clamp((int(RamacSample(k, s)) + 32767) >> 8, 0, 255);
  });
}

TEST(ScanlookShows, RawFileThroughTheMenu) {
  TempDir dir;
  std::vector<uint8_t> bytes(10240);
  for (int t = 0; t < 10; ++t)
    for (int s = 0; s < 512; ++s) PutLeU16(&bytes[size_t(t) * 1024 + size_t(s) * 2], Pattern(t, s));
  WriteFileBytes(dir.File("raw.bin"), bytes);
  // OK, then b (unsigned), Enter to accept, a key at the summary.
  const RunResult r = Scanlook(dir, {"raw.bin", "-g261"}, "y\nb\r ");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("c) number of samples per trace = 512\n"), std::string::npos);
  EXPECT_NE(r.out.find("Data is unsigned (no negative values)."), std::string::npos);
  EXPECT_NE(r.out.find("Number of traces: 10\n"), std::string::npos);
  EXPECT_NE(r.out.find("Parameters calculated from user input.  Data format not recognized.\n"), std::string::npos);
  ExpectDataArea(ReadPicture(Shot(dir, 1)), 512, 10, [](int k, int s) { return Pattern(k, s) >> 8; });
}

TEST(ScanlookShows, RawFileWithHeadersAndTwelveBits) {
  TempDir dir;
  // A 100-byte file header, 16-byte trace headers, 12-bit signed samples.
  std::vector<uint8_t> bytes(100 + 8 * (16 + 2 * 40), 0xEE);
  auto sample = [](int t, int s) { return int16_t((t * 300 + s * 97) % 4096 - 2048); };
  for (int t = 0; t < 8; ++t)
    for (int s = 0; s < 40; ++s) PutLeI16(&bytes[100 + size_t(t) * 96 + 16 + size_t(s) * 2], sample(t, s));
  WriteFileBytes(dir.File("raw12.dat"), bytes);
  const RunResult r = Scanlook(dir, {"raw12.dat", "-g261"}, "y\na12\nc40\nd100\ne16\n\r ");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Number of traces: 8\n"), std::string::npos) << r.out;
  ExpectDataArea(ReadPicture(Shot(dir, 1)), 40, 8,
                 [&](int k, int s) { return std::clamp((sample(k, s) + 2047) >> 4, 0, 255); });
}

// ---------------------------------------------------------------- channels, range
TEST(ScanlookShows, SecondDatasetOfTwo) {
  TempDir dir;
  WritePatternDzt(dir.File("two.dzt"), 30, 64, 2);
  const RunResult r = Scanlook(dir, {"two.dzt", "-g261"}, "3\n0\n2\n ");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Which of the 2 datasets do you want?\nValid numbers: 1,2 Valid numbers: 1,2 Valid numbers: 1,2 "
                       "Dataset 2 of 2 in this file."),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("========= two.dzt  Dataset 2 of 2 =========="), std::string::npos);
  EXPECT_NE(r.out.find("Number of traces: 30\n"), std::string::npos);
  ExpectDataArea(ReadPicture(Shot(dir, 1)), 64, 30, [](int k, int s) { return Pattern(k + 100, s) >> 8; });
}

// Each channel of a DZT has a header of its own: the samples and bits of
// the chosen dataset are those of its header, not of the first.
struct ChosenHeaderCase {
  const char* name;
  std::function<void(DztHdr&, int)> edit;
  std::string keys;  // the dataset's number, then the summary's key
  int status;
  const char* said;
};
void PrintTo(const ChosenHeaderCase& c, std::ostream* os) { *os << c.name; }
class ScanlookChosenHeader : public testing::TestWithParam<ChosenHeaderCase> {};

TEST_P(ScanlookChosenHeader, GivesSamplesAndBits) {
  const ChosenHeaderCase& c = GetParam();
  TempDir dir;
  DztFixture shape;
  shape.channels = 2;
  shape.traces = 8;
  shape.edit = c.edit;
  WriteFileBytes(dir.File("two.dzt"), MakeDztFile(shape));
  const RunResult r = Scanlook(dir, {"two.dzt"}, c.keys);
  EXPECT_EQ(r.status, c.status) << r.out;
  EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Datasets, ScanlookChosenHeader,
    testing::Values(
        ChosenHeaderCase{"FewerSamplesInTheSecond", [](DztHdr& h, int ch) { if (ch == 1) h.SetU16At(4, 32); },
                         "2\n\x1b", 0, "Samples per trace: 32     Bits per sample: 16\nNumber of bytes per trace: 128 "},
        // The scans are counted in the chosen layout: 2048 bytes of data
        // hold four scans of two 128-sample traces.
        ChosenHeaderCase{"MoreSamplesInTheSecond", [](DztHdr& h, int ch) { if (ch == 1) h.SetU16At(4, 128); },
                         "2\n ", 0, "Number of traces: 4\nSamples per trace: 128     Bits per sample: 16\n"},
        ChosenHeaderCase{"FirstKeepsItsOwnSamples", [](DztHdr& h, int ch) { if (ch == 1) h.SetU16At(4, 32); },
                         "1\n\x1b", 0, "Samples per trace: 64     Bits per sample: 16\nNumber of bytes per trace: 256 "},
        ChosenHeaderCase{"EightBitsInTheSecond", [](DztHdr& h, int ch) { if (ch == 1) h.SetU16At(6, 8); },
                         "2\n\x1b", 0, "Samples per trace: 64     Bits per sample: 8\nNumber of bytes per trace: 128 "},
        ChosenHeaderCase{"NoSamplesInTheFirstOnly", [](DztHdr& h, int ch) { if (ch == 0) h.SetU16At(4, 0); },
                         "2\n\x1b", 0, "Samples per trace: 64     Bits per sample: 16\n"},
        ChosenHeaderCase{"ThirtyTwoBitsInTheSecond", [](DztHdr& h, int ch) { if (ch == 1) h.SetU16At(6, 32); },
                         "2\n", 1, "\nOnly 8- and 16-bit DZT data can be shown.\n"}),
    [](const testing::TestParamInfo<ChosenHeaderCase>& i) { return std::string(i.param.name); });

TEST(ScanlookShows, RangeFromTheCommandLineAndWindowDivisor) {
  TempDir dir;
  WritePatternDzt(dir.File("r.dzt"), 40, 128);
  // Scans 10 to 20, the upper half of every trace.
  const RunResult r = Scanlook(dir, {"r", "-g261", "10", "20"}, "w0\n2\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Window divisor?\n"), std::string::npos);
  ExpectDataArea(ReadPicture(Shot(dir, 1)), 64, 11, [](int k, int s) { return Pattern(k + 10, s) >> 8; });
}

TEST(ScanlookShows, RangeDialogueUnderLittleMemory) {
  TempDir dir;
  WritePatternDzt(dir.File("long.dzt"), 3000, 64);
  // 1 MB holds trunc(1048576 / 512.4 - 100) = 1946 scans.  First 0 is
  // refused; Last 5000 becomes the last scan, too many; then 5 to 100.
  const RunResult r = Scanlook(dir, {"long.dzt", "-g261"}, " 0\n5\n5000\n100\ny\n", {"GPR_MEMORY_MB=1"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\nYou have enough memory to hold 1946 scans.\nPlease enter first and last scan for this run.\n"
                       "First? First? Last? Last? 96 scans will be read from 5 to 100.  Okay? (y or n)\n"),
            std::string::npos)
      << r.out;
  ExpectDataArea(ReadPicture(Shot(dir, 1)), 64, 96, [](int k, int s) { return Pattern(k + 5, s) >> 8; });
}

// ---------------------------------------------------------------- statuses
struct StatusCase {
  const char* name;
  std::function<void(const TempDir&)> files;
  std::vector<std::string> args;
  std::string keys;
  int status;
  const char* said;  // a text the output holds
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class ScanlookStatusTable : public testing::TestWithParam<StatusCase> {};

TEST_P(ScanlookStatusTable, EndsWithTheStatusAndMessage) {
  const StatusCase& c = GetParam();
  TempDir dir;
  c.files(dir);
  // A failed run leaves the debug file of an earlier run as it was.
  const std::string older_debug = "num_scans=12\r\nan earlier run's lines\r\n";
  const bool keeps_debug = c.status != 0 && !fs::exists(dir.File("gpdebug.txt"));
  if (keeps_debug) WriteFileText(dir.File("gpdebug.txt"), older_debug);
  const FolderFiles before = ReadFolderFiles(dir.path);
  const RunResult r = Scanlook(dir, c.args, c.keys);
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
  if (keeps_debug) {
    EXPECT_EQ(ReadFileText(dir.File("gpdebug.txt")), older_debug) << "a failed run changed it";
  }
  // Nothing but the debug file (and the pictures of a shown screen) is left.
  FolderFiles after = ReadFolderFiles(dir.path);
  for (auto it = after.begin(); it != after.end();)
    it = it->first.rfind("shot-", 0) == 0 ? after.erase(it) : std::next(it);
  EXPECT_EQ(FolderChanges(before, after, {"gpdebug.txt"}), "");
  if (c.status != 0) {
    EXPECT_FALSE(fs::exists(Shot(dir, 1))) << "no screen before the viewer";
  }
}

void SoundDzt(const TempDir& d) { WriteFileBytes(d.File("a.dzt"), MakeDztFile(DztFixture{})); }

// gpdebug.txt that is there but is no regular file: refused with the
// status of an unopened file, saying what it is; it is left as it was.
struct DebugFileKind {
  const char* name;
  std::function<int(const char*)> make;
  bool (*is)(const fs::file_status&);
  const char* why;
};
void PrintTo(const DebugFileKind& k, std::ostream* os) { *os << k.name; }
class ScanlookDebugFileNotRegular : public testing::TestWithParam<DebugFileKind> {};

TEST_P(ScanlookDebugFileNotRegular, IsRefusedSayingWhy) {
  const DebugFileKind& k = GetParam();
  TempDir dir;
  SoundDzt(dir);
  ASSERT_EQ(k.make(dir.File("gpdebug.txt").c_str()), 0);
  const RunResult r = Scanlook(dir, {"a"}, "");
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find(std::string("\nUnable to open dbfile gpdebug.txt\ngpdebug.txt cannot be written: ") + k.why +
                       ".\n"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(k.is(fs::symlink_status(dir.File("gpdebug.txt"))));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ScanlookDebugFileNotRegular,
    testing::Values(DebugFileKind{"Folder", [](const char* p) { return mkdir(p, 0700); },
                                  [](const fs::file_status& s) { return fs::is_directory(s); }, "it is a folder"},
                    DebugFileKind{"Fifo", [](const char* p) { return mkfifo(p, 0600); },
                                  [](const fs::file_status& s) { return fs::is_fifo(s); }, "it is a FIFO (named pipe)"}),
    [](const testing::TestParamInfo<DebugFileKind>& i) { return std::string(i.param.name); });
void TwoChannelDzt(const TempDir& d) {
  DztFixture s;
  s.channels = 2;
  WriteFileBytes(d.File("a.dzt"), MakeDztFile(s));
}
void RawFile(const TempDir& d) { WriteFileBytes(d.File("raw.bin"), std::vector<uint8_t>(4096, 1)); }
void DztWith(const TempDir& d, std::function<void(DztHdr&, int)> edit) {
  DztFixture s;
  s.edit = std::move(edit);
  WriteFileBytes(d.File("a.dzt"), MakeDztFile(s));
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, ScanlookStatusTable,
    testing::Values(
        StatusCase{"Usage", [](const TempDir&) {}, {}, "", 1, "Usage is: scanlook filename [-gxxx] [first] [last]\n"},
        StatusCase{"MissingFile", [](const TempDir&) {}, {"nofile"}, "", 2, "\nUnable to open file named: nofile\n"},
        StatusCase{"UnknownFormat", [](const TempDir& d) { WriteFileBytes(d.File("tiny.xyz"), std::vector<uint8_t>(510, 1)); },
                   {"tiny.xyz"}, "", 3, "\nData format unknown.  Unable to continue with this file.\n"},
        StatusCase{"EscAtSummary", SoundDzt, {"a"}, "\x1b", 0, "Esc to exit, any other key to proceed\n"},
        StatusCase{"EndOfInputAtSummaryShows", SoundDzt, {"a", "-g261"}, "", 0, "Esc to exit"},
        StatusCase{"ThreeNumbers", SoundDzt, {"a", "1", "2", "3"}, "", 1,
                   "Type SCANLOOK with no parameters to see usage.\n"},
        StatusCase{"VideoNotNumber", SoundDzt, {"a", "-gx"}, "", 1, "Type SCANLOOK with no parameters to see usage.\n"},
        StatusCase{"NoSamples", [](const TempDir& d) { DztWith(d, [](DztHdr& h, int) { h.SetU16At(4, 0); }); },
                   {"a"}, "", 1, "\nNo samples.  Bad data set.\n"},
        StatusCase{"NegativeSamplesInDt1AndHd",
                   [](const TempDir& d) {
                     Dt1Fixture s;
                     s.hd_lines = {"1234", "Test line", "24/06/21", "NUMBER OF TRACES   = 10",
                                   "NUMBER OF PTS/TRC  = -64", "TOTAL TIME WINDOW  = 100.000"};
                     WriteDt1Files(d.File("neg.dt1"), s, ".hd");
                     std::vector<uint8_t> bytes = MakeDt1File(s);
                     PutLeF32(&bytes[8], -64.0f);  // the trace header agrees
                     WriteFileBytes(d.File("neg.dt1"), bytes);
                   },
                   {"neg"}, "", 1, "\nNo samples.  Bad data set.\n"},
        StatusCase{"ThirtyTwoBits", [](const TempDir& d) { DztWith(d, [](DztHdr& h, int) { h.SetU16At(6, 32); }); },
                   {"a"}, "", 1, "\nOnly 8- and 16-bit DZT data can be shown.\n"
                   "This file holds 32-bit samples: convert it to 16 bits with FORMSWAP first.\n"},
        StatusCase{"RecentThirtyTwoBitDzt",
                   [](const TempDir& d) {
                     const RunResult g = RunProgram("surveygen", {"--recent", "--bits=32", "--traces=20", "a.dzt"}, d.path);
                     ASSERT_EQ(g.status, 0) << g.out;
                   },
                   {"a"}, "", 1, "\nOnly 8- and 16-bit DZT data can be shown.\n"
                   "This file holds 32-bit samples: convert it to 16 bits with FORMSWAP first.\n"},
        StatusCase{"HeaderOnly", [](const TempDir& d) {
                     DztFixture s;
                     s.traces = 0;
                     WriteFileBytes(d.File("a.dzt"), MakeDztFile(s));
                   },
                   {"a"}, "", 1, "\nNo complete scan in this file.\n"},
        StatusCase{"BigEndianSegy", [](const TempDir& d) { WriteFileBytes(d.File("s.sgy"), MakeSegyFile(SegyFixture{true, 3, 64, 100, 3})); },
                   {"s.sgy", "-y"}, "", 1, "still structured for a Unix machine.  It needs to\n"},
        StatusCase{"OneTraceSegy", [](const TempDir& d) { WriteFileBytes(d.File("s.sgy"), MakeSegyFile(SegyFixture{false, 3, 64, 100, 1})); },
                   {"s.sgy", "-g261", "-y"}, " ", 0, "Number of traces: 1\nSamples per trace: 64     Bits per sample: 16\n"
                   "Number of bytes per trace: 368       Graphics mode: 261\nTrace interval distance: 0.000000\n"},
        StatusCase{"FloatSegy", [](const TempDir& d) { WriteFileBytes(d.File("s.sgy"), MakeSegyFile(SegyFixture{false, 1, 64, 100, 3})); },
                   {"s.sgy", "-y"}, "", 1, "\nThis program can only handle 16-bit (2-byte) fixed point SEGY data,\n"},
        StatusCase{"SegyFlagOnRaw", RawFile, {"raw.bin", "-y"}, "", 1,
                   "\nSEGY flag specified, but file fails SEGY format check.\n"},
        StatusCase{"Dt1WithoutHd", [](const TempDir& d) { WriteFileBytes(d.File("l.dt1"), MakeDt1File(Dt1Fixture{})); },
                   {"l"}, "", 2, "\npulseEKKO format should have separate header file.\nUnable to open "},
        StatusCase{"Rd3WithoutRad", [](const TempDir& d) { WriteFileBytes(d.File("m.rd3"), MakeRd3File(RamacFixture{})); },
                   {"m"}, "", 2, "\nMala data should have separate header file.\nUnable to open "},
        StatusCase{"DataFileIsTheDebugFile", [](const TempDir& d) { WriteFileBytes(d.File("gpdebug.txt"), std::vector<uint8_t>(4096, 1)); },
                   {"gpdebug.txt"}, "", 2, "\nUnable to open dbfile gpdebug.txt\n"},
        StatusCase{"RawRefused", RawFile, {"raw.bin"}, "n\n", 1, "this program will try to read it anyway.  OK? (y or n) "},
        StatusCase{"RawEndOfInput", RawFile, {"raw.bin"}, "", 1, "OK? (y or n) "},
        StatusCase{"MenuEsc", RawFile, {"raw.bin"}, "y\n\x1b", 1, "Only a-e control reading of data, f-h are for labels.\n"},
        StatusCase{"MenuEndOfInput", RawFile, {"raw.bin"}, "y\n", 1, "a) bits per value = 16\n"},
        StatusCase{"MenuQuestionEndOfInput", RawFile, {"raw.bin"}, "y\nc5\n", 1, "\nNumber of samples per trace? "},
        StatusCase{"DatasetEndOfInput", TwoChannelDzt, {"a"}, "7\n", 1, "Valid numbers: 1,2 Valid numbers: 1,2 "},
        StatusCase{"DivisorEndOfInput", SoundDzt, {"a"}, "w", 1, "Window divisor?\n"},
        StatusCase{"RangeEndOfInput", SoundDzt, {"a", "3", "1"}, " ", 1, "Please enter first and last scan for this run.\nFirst? "}),
    [](const testing::TestParamInfo<StatusCase>& i) { return std::string(i.param.name); });

// gpdebug.txt on a full disk: a run that went well (it showed the scans and
// wrote its debug lines) fails with the no-file status.
TEST(ScanlookStatus, UnwrittenDebugFileIsAFailure) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "/dev/full is not available";
  TempDir dir;
  SoundDzt(dir);
  fs::create_symlink("/dev/full", dir.File("gpdebug.txt"));
  const RunResult r = Scanlook(dir, {"a", "-g261"}, " ");
  EXPECT_EQ(r.status, kScanlookExitNoFile) << r.out << r.err;
  // A debug file name that leads to a device is refused before it is opened.
  EXPECT_NE(r.out.find("\nUnable to open dbfile gpdebug.txt\n"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::is_symlink(dir.File("gpdebug.txt"))) << "the device's link is never replaced";
}

// A file asked for in the window that cannot be written whole (the disk
// full, here a limit on the size of the files written) or is refused for
// what its name is: said on the console when the window closes, with the
// reason, and the run fails with the no-file status; nothing of it is left.
enum class WindowFileFault { kFullDisk, kFolder, kFifo };
struct WindowFileCase {
  const char* name;
  const char* keys;  // after the summary
  const char* file;
  WindowFileFault fault = WindowFileFault::kFullDisk;
  const char* reason = "";  // the reason said, when known beforehand
};
void PrintTo(const WindowFileCase& c, std::ostream* os) { *os << c.name; }

class ScanlookWindowFile : public testing::TestWithParam<WindowFileCase> {};

TEST_P(ScanlookWindowFile, ThatFailsIsSaidOnTheConsoleAndInTheStatus) {
  const WindowFileCase& c = GetParam();
  TempDir dir;
  DztFixture big;
  big.traces = 600;
  big.samples = 512;
  WriteFileBytes(dir.File("a.dzt"), MakeDztFile(big));
  ChildControl limit;
  if (c.fault == WindowFileFault::kFullDisk) limit.file_size_limit = 20000;
  if (c.fault == WindowFileFault::kFolder) {
    ASSERT_TRUE(fs::create_directory(dir.File(c.file)));
  }
  if (c.fault == WindowFileFault::kFifo) {
    ASSERT_EQ(mkfifo(dir.File(c.file).c_str(), 0644), 0);
  }
  const ChildResult r = RunChild(ProgramBinDir() + "/scanlook", {"a", "-g261"}, InputKind::kPipe,
                                 std::string(" ") + c.keys + "\x1b", {"GPR_HEADLESS=1"}, 60, dir.path, limit);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, kScanlookExitNoFile) << r.out << r.err;
  const std::string said = std::string(c.file) + " cannot be written: " + c.reason;
  const size_t at = r.out.find(said);
  ASSERT_NE(at, std::string::npos) << r.out;
  if (*c.reason != '\0') {
    EXPECT_EQ(r.out.find('\n', at), at + said.size()) << "not one line\n" << r.out;
  } else {
    EXPECT_GT(r.out.find('\n', at), at + said.size() + 3) << "no reason given\n" << r.out;
  }
  if (c.fault == WindowFileFault::kFullDisk) {
    EXPECT_FALSE(fs::exists(dir.File(c.file)));
  } else {
    EXPECT_EQ(fs::symlink_status(dir.File(c.file)).type(),
              c.fault == WindowFileFault::kFolder ? fs::file_type::directory : fs::file_type::fifo);
  }
  EXPECT_EQ(TemporaryOf(dir.path, c.file), "");
}

INSTANTIATE_TEST_SUITE_P(Files, ScanlookWindowFile,
                         testing::Values(WindowFileCase{"EpsPicture", "p ", "a.eps"},
                                         WindowFileCase{"ScanDump", "d", "scanlk.dmp"},
                                         WindowFileCase{"EpsPictureIsAFolder", "p ", "a.eps", WindowFileFault::kFolder,
                                                        "it is a folder."},
                                         WindowFileCase{"ScanDumpIsAFifo", "d", "scanlk.dmp", WindowFileFault::kFifo,
                                                        "it is a FIFO (named pipe)."}),
                         [](const testing::TestParamInfo<WindowFileCase>& i) { return std::string(i.param.name); });

TEST(ScanlookStatus, ModeThatOpensAsTextModeIsRefused) {
  TempDir dir;
  SoundDzt(dir);
  // An ATI board whose BIOS does not answer the mode query leaves mode 98
  // in text mode.
  const RunResult r = Scanlook(dir, {"a", "-g98"}, " ", {"GPR_ADAPTER=ati-noquery"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("\nGraphics mode 98 cannot be used.\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Esc to exit"), std::string::npos) << "refused before the dialogue";
}

TEST(ScanlookStatus, ProbeTakesTheFirstHighResolutionMode) {
  TempDir dir;
  SoundDzt(dir);
  // A plain VGA: none of the probe list's high-resolution modes opens, and
  // the probe ends with the last entry, 18 (640 × 480, 16 colours).
  const RunResult r = Scanlook(dir, {"a"}, "\x1b", {"GPR_ADAPTER=vga"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Graphics mode: 18\n"), std::string::npos) << r.out;
  const RunResult v = Scanlook(dir, {"a"}, "\x1b", {"GPR_ADAPTER=vesa"});
  EXPECT_NE(v.out.find("Graphics mode: 261\n"), std::string::npos) << v.out;
}

// ---------------------------------------------------------------- field files
TEST(ScanlookField, DztOpensWithTheChecksumNote) {
  const std::string field = FieldDataDir();
  if (field.empty()) GTEST_SKIP() << FieldDataAbsent();
  TempDir dir;
  fs::copy_file(field + "/FILE____032.DZT", dir.File("FILE____032.DZT"));
  const RunResult r = Scanlook(dir, {"FILE____032.DZT", "-g261"}, " ");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Checksum for DZT format failed.\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Number of traces: 1040\n"), std::string::npos);
  EXPECT_NE(r.out.find("Samples per trace: 512     Bits per sample: 16\n"), std::string::npos);
  const std::vector<uint8_t> bytes = ReadFileBytes(dir.File("FILE____032.DZT"));
  ExpectDataArea(ReadPicture(Shot(dir, 1)), 512, 1040, [&](int k, int s) {
    const size_t at = 1024 + size_t(k) * 1024 + size_t(s) * 2;
    // Marked scans show a notch over samples 3 to 20: the unit counts its
    // scans in the first word and marks one by a second word that is not 0.
    const bool marked = GetLeU16(&bytes[1024 + size_t(k) * 1024 + 2]) != 0;
    return marked && s >= 3 && s <= 20 ? 0 : GetLeU16(&bytes[at]) >> 8;
  });
}

// The antenna frequency of a DZT: the model's text, or else the frequency
// the name states, as a current unit names its antenna.
struct ScanlookAntennaCase {
  const char* label;
  const char* antname;
  const char* shown;
};
void PrintTo(const ScanlookAntennaCase& c, std::ostream* os) { *os << c.label; }
class ScanlookAntenna : public testing::TestWithParam<ScanlookAntennaCase> {};

TEST_P(ScanlookAntenna, ShowsTheFrequency) {
  TempDir dir;
  DztFixture shape;
  shape.traces = 30;
  shape.samples = 128;
  shape.antname = GetParam().antname;
  WriteFileBytes(dir.File("line.dzt"), MakeDztFile(shape));
  const RunResult r = Scanlook(dir, {"line", "-g261"}, " ");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(std::string("     Antenna frequency: ") + GetParam().shown + "\n"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Names, ScanlookAntenna,
                         testing::Values(ScanlookAntennaCase{"UnitName", "400MHz", "400 MHz"},
                                         ScanlookAntennaCase{"Gigahertz", "1.5GHz", "1500 MHz"},
                                         ScanlookAntennaCase{"Model", "3101D", "900 MHz"},
                                         ScanlookAntennaCase{"NoFrequency", "SYNTH", ""}),
                         [](const testing::TestParamInfo<ScanlookAntennaCase>& i) {
                           return std::string(i.param.label);
                         });

TEST(ScanlookField, Dt1FromItsName) {
  const std::string field = FieldDataDir();
  if (field.empty()) GTEST_SKIP() << FieldDataAbsent();
  TempDir dir;
  fs::copy_file(field + "/XLINE00.DT1", dir.File("XLINE00.DT1"));
  fs::copy_file(field + "/XLINE00.HD", dir.File("XLINE00.HD"));
  const RunResult r = Scanlook(dir, {"XLINE00", "-g261"}, " ");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("OK? (y or n)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Acquired on: 2017-04-10     Antenna frequency: 50 MHz\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Range in nanoseconds: 1200.000000"), std::string::npos);
  EXPECT_NE(r.out.find("Number of traces: 531\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Number of bytes per trace: 3128"), std::string::npos);
  EXPECT_TRUE(fs::exists(Shot(dir, 1)));
}

// ---------------------------------------------------------------- panels
// The gain and velocity panels take the band under the data area: opening
// one leaves every pixel from the data area's last row up as it was (the
// velocity panel adds its curve in the data area, in its own colour), and
// closing it brings back the screen as it was before.
struct PanelCase {
  const char* name;
  int mode, max_x, max_y;
  bool dt1;
  int samples;  // 512 puts the read-out close under the data area
};
void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }

class ScanlookPanels : public testing::TestWithParam<PanelCase> {};

TEST_P(ScanlookPanels, KeepEveryPixelAboveTheirBand) {
  const PanelCase& c = GetParam();
  TempDir dir;
  const int samples = c.samples;
  int scans = 0;
  std::string name;
  if (c.dt1) {
    Dt1Fixture shape;
    shape.traces = scans = 400;
    shape.samples = samples;
    shape.time_window_ns = 120;
    WriteDt1Files(dir.File("xline07.dt1"), shape, ".HD");
    name = "xline07";
  } else {
    DztFixture shape;
    shape.traces = scans = 2000;
    shape.samples = samples;
    shape.range_ns = 63.5f;
    shape.antname = "3101D";
    WriteFileBytes(dir.File("file_017.dzt"), MakeDztFile(shape));
    name = "file_017";
  }
  // Shots: 1 the viewer, 2 the gain panel, 3 the viewer again, 4 the
  // velocity panel, 5 the viewer again.
  const RunResult r = Scanlook(dir, {name, "-g" + std::to_string(c.mode)}, " g" + std::string("\033v\033\033"));
  ASSERT_EQ(r.status, 0) << r.out;
  const VerticalScale vs = ComputeVerticalScale(samples, c.max_y, 0, 1.0);
  const ScanDataArea a = ComputeScanDataArea(c.max_x, c.max_y, scans, vs.displayed_rows);
  // The data area's last row (y up) is the band's upper neighbour; picture
  // rows count from the top.
  const int last_row = c.max_y - (a.bottom + 1);
  const Picture before = ReadPicture(Shot(dir, 1));
  ASSERT_TRUE(before.ok);
  ASSERT_EQ(before.w, c.max_x + 1);
  ASSERT_EQ(before.h, c.max_y + 1);
  for (int shot : {2, 4}) {
    const Picture open = ReadPicture(Shot(dir, shot)), closed = ReadPicture(Shot(dir, shot + 1));
    ASSERT_TRUE(open.ok && closed.ok);
    EXPECT_NE(open.px, before.px) << "shot " << shot << " shows a panel";
    EXPECT_EQ(closed.px, before.px) << "shot " << shot + 1;
    // The curve's colour: the pixels the velocity panel changes in the
    // data area all have one colour, the curve's, which the screen before
    // does not show there.
    std::set<std::array<int, 3>> curve;
    int changed = 0;
    for (int y = 0; y <= last_row; ++y)
      for (int x = 0; x <= c.max_x; ++x) {
        if (open.At(x, y) == before.At(x, y)) continue;
        const bool in_data = x >= a.left && x < a.left + a.width && y >= c.max_y - a.top;
        if (shot == 4 && in_data) {
          curve.insert(open.At(x, y));
          continue;
        }
        if (changed++ < 5)
          ADD_FAILURE() << "shot " << shot << ": pixel (" << x << ", " << y << ") above the panel's band changed";
      }
    EXPECT_EQ(changed, 0) << "shot " << shot;
    EXPECT_LE(curve.size(), 1u) << "only the curve's colour is new in the data area";
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ScanlookPanels,
                         testing::Values(PanelCase{"Mode20Dzt", 20, 319, 239, false, 512},
                                         PanelCase{"Mode20Dt1", 20, 319, 239, true, 512},
                                         PanelCase{"Mode20ShortDt1", 20, 319, 239, true, 200},
                                         PanelCase{"Mode261Dzt", 261, 1023, 767, false, 512},
                                         PanelCase{"Mode261Dt1", 261, 1023, 767, true, 512},
                                         PanelCase{"Mode261ShortDt1", 261, 1023, 767, true, 200},
                                         PanelCase{"Mode18Dzt", 18, 639, 479, false, 512}),
                         [](const testing::TestParamInfo<PanelCase>& i) { return std::string(i.param.name); });


// ---------------------------------------------------------------- tick marks
// A marked scan shows a black notch over samples 3 to 20, in the line's own
// convention, over every convention and its edge lines.
class ScanlookMarks : public testing::TestWithParam<MarkLine> {};

TEST_P(ScanlookMarks, NotchTheLinesMarkedScans) {
  TempDir dir;
  const MarkLineFacts line = WriteMarkLine(dir, GetParam().kind, "IN.DZT");
  ASSERT_FALSE(line.marks.empty());
  const RunResult r = Scanlook(dir, {"IN.DZT", "-g261"}, line.channels > 1 ? "1\n " : " ");
  ASSERT_EQ(r.status, 0) << r.out;
  const VerticalScale vs = ComputeVerticalScale(128, 767, 0, 1.0);
  const ScanDataArea a = ComputeScanDataArea(1023, 767, line.scans, vs.displayed_rows);
  std::map<int, int> black;  // samples 3 to 20 shown black, by scan
  VisitDataArea(ReadPicture(Shot(dir, 1)), 1023, 767, 128, line.scans,
                [&](int k, int s, const std::array<int, 3>& rgb) {
                  if (s >= 3 && s <= 20 && rgb == DataColour(0)) ++black[k];
                });
  std::vector<int> notched, expected;
  for (const auto& [k, n] : black)
    if (n == 18 * vs.rows_per_sample) notched.push_back(k);
  // The middle scan is crossed by the cursor and not looked at.
  for (int m : line.marks)
    if (m != a.width / 2) expected.push_back(m);
  EXPECT_EQ(notched, expected);
}

// The field line is shown whole by ScanlookField above: the lines here are
// the 128-sample ones.
INSTANTIATE_TEST_SUITE_P(Lines, ScanlookMarks, testing::ValuesIn(AllMarkLines(false)),
                         [](const testing::TestParamInfo<MarkLine>& i) { return std::string(i.param.name); });

}  // namespace
