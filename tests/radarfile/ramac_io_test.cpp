// The RAMAC driver: the data-set name, the .rad keys and their unit rules,
// the facts of a data set and its traces read through the trace reader.
#include <gtest/gtest.h>

#include "radarfile.h"
#include "ramac_builder.h"
#include "testsupport.h"

namespace {

// IdentifyRamacFile returns 0 for a .rd3 whose .rad lies beside it, gives that .rad's name through
// its third argument, and fills the header from the keys the fixture writes by default.
TEST(RamacHeaderTest, ReadsTheRadKeys) {
  TempDir dir;
  RamacFixture shape;
  shape.comment = "field note";
  const std::string path = dir.File("r1.rd3");
  WriteRamacFiles(path, shape);
  RamacHeader rad;
  std::string rad_name;
  ASSERT_EQ(IdentifyRamacFile(path.c_str(), &rad, &rad_name), 0);
  EXPECT_EQ(rad_name, dir.File("r1.rad"));
  EXPECT_EQ(rad.samples, 64);
  EXPECT_EQ(rad.last_trace, 12);
  EXPECT_DOUBLE_EQ(rad.frequency, 250.0);
  EXPECT_DOUBLE_EQ(rad.time_window, 120.0);
  EXPECT_DOUBLE_EQ(rad.antenna_separation, 0.3);
  EXPECT_DOUBLE_EQ(rad.distance_interval, 0.05);
  EXPECT_DOUBLE_EQ(rad.time_interval, 0.0);  // DISTANCE FLAG 1 drops the time interval
  // The comment is matched as a substring, so anything the reader keeps around the note does not
  // fail the test.
  EXPECT_NE(rad.comment.find("field note"), std::string::npos);
}

// Every number a .rad states, over words that are no finite number: listed
// with the line, key and word, the value left at 0 (no word reaches an int
// conversion); a negative number is a number. A TIMEWINDOW that is no
// number above 0 is kept as written for the refusal.
struct RadNumberCase {
  const char* key;
  // This is counted from 1, so the test reads lines[line - 1]; it must follow the builder's key
  // order.
  int line;  // of the key in the builder's .rad
};
void PrintTo(const RadNumberCase& c, std::ostream* os) { *os << c.key; }

class RadNumberWords : public ::testing::TestWithParam<RadNumberCase> {};

TEST_P(RadNumberWords, AreListedAndLeftAtZero) {
  const RadNumberCase& c = GetParam();
  TempDir dir;
  // The first five words are refused: nan, inf and -inf are not finite, abc is no number, and
  // 1e999 lies beyond any double. -3 must be taken as a number and listed nowhere.
  for (const std::string word : {"nan", "inf", "-inf", "abc", "1e999", "-3"}) {
    RamacFixture shape;
    std::vector<std::string> lines;
    const std::string text = MakeRadText(shape);
    // The builder's text is split at each CRLF; only pieces that end in CRLF are kept as lines.
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(text.substr(at, end - at));
    // This checks that the case's line still starts with its key, so a change in the builder's
    // order stops the test here instead of letting it edit another key.
    ASSERT_EQ(lines[size_t(c.line - 1)].rfind(c.key, 0), 0u) << lines[size_t(c.line - 1)];
    lines[size_t(c.line - 1)] = std::string(c.key) + ":" + word;
    shape.rad_lines = lines;
    WriteRamacFiles(dir.File("r.rd3"), shape);
    RamacHeader rad;
    ASSERT_EQ(ReadRamacHeader(dir.File("r.rad").c_str(), &rad), 0);
    const std::string key = c.key;
    // The key picks the header field it fills; LAST TRACE is the one key left for the final
    // branch.
    const double value = key == "SAMPLES" ? rad.samples
                         : key == "DISTANCE INTERVAL" ? rad.distance_interval
                         : key == "ANTENNAS" ? rad.frequency
                         : key == "ANTENNA SEPARATION" ? rad.antenna_separation
                         : key == "TIME INTERVAL" ? rad.time_interval
                         : key == "TIMEWINDOW" ? rad.time_window
                                              : double(rad.last_trace);
    if (word == "-3") {
      EXPECT_TRUE(rad.number_faults.empty()) << key;
      EXPECT_EQ(value, key == "TIME INTERVAL" ? 0.0 : -3.0) << key;  // DISTANCE FLAG 1 drops the time interval
    } else {
      ASSERT_EQ(rad.number_faults.size(), 1u) << key << " " << word;
      EXPECT_EQ(rad.number_faults[0].line, c.line);
      EXPECT_EQ(rad.number_faults[0].key, key);
      EXPECT_EQ(rad.number_faults[0].word, word);
      EXPECT_EQ(value, 0.0) << key << " " << word;
    }
    // Each of the six words, -3 included, is refused as a TIMEWINDOW, since none is a number above
    // 0; every other key leaves refused_time_window empty.
    EXPECT_EQ(rad.refused_time_window.has_value(), key == "TIMEWINDOW") << word;
    GprFileFacts facts;
    // The facts are still built from a .rad with a refused number, and the refused TIMEWINDOW word
    // is carried into time_window_word.
    ASSERT_EQ(GetRamacFileFacts(dir.File("r.rd3").c_str(), rad, &facts), 0);
    EXPECT_EQ(facts.time_window_word, key == "TIMEWINDOW" ? word : "");
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, RadNumberWords,
                         ::testing::Values(RadNumberCase{"SAMPLES", 1}, RadNumberCase{"DISTANCE INTERVAL", 4},
                                           RadNumberCase{"ANTENNAS", 5}, RadNumberCase{"ANTENNA SEPARATION", 6},
                                           RadNumberCase{"TIME INTERVAL", 7}, RadNumberCase{"TIMEWINDOW", 11},
                                           RadNumberCase{"LAST TRACE", 12}),
                         [](const ::testing::TestParamInfo<RadNumberCase>& info) {
                           // Spaces are dropped for the test name, so "DISTANCE INTERVAL" becomes
                           // "DISTANCEINTERVAL".
                           std::string name;
                           for (const char ch : std::string(info.param.key))
                             if (ch != ' ') name += ch;
                           return name;
                         });

// This mirrors the first test: with TIME FLAG 1 and DISTANCE FLAG 0 the distance interval is
// dropped instead. An upper-case .RD3 also finds its upper-case .RAD.
TEST(RamacHeaderTest, TimeFlagDropsTheDistanceInterval) {
  TempDir dir;
  RamacFixture shape;
  shape.distance_flag = 0;
  shape.time_flag = 1;
  const std::string path = dir.File("r2.RD3");
  WriteRamacFiles(path, shape, ".RAD");
  RamacHeader rad;
  ASSERT_EQ(IdentifyRamacFile(path.c_str(), &rad, nullptr), 0);
  EXPECT_DOUBLE_EQ(rad.time_interval, 0.1);
  EXPECT_DOUBLE_EQ(rad.distance_interval, 0.0);
}

// Status 1 is refused extensions such as .rd4; status 2 is a .rd3 with no .rad, and rad_name is
// still set to the .rad that was looked for.
TEST(RamacHeaderTest, OtherExtensionsAndMissingRad) {
  TempDir dir;
  const std::string other = dir.File("r3.rd4");
  WriteFileBytes(other, MakeRd3File(RamacFixture{}));
  RamacHeader rad;
  std::string rad_name;
  EXPECT_EQ(IdentifyRamacFile(other.c_str(), &rad, &rad_name), 1);
  const std::string lone = dir.File("r3.rd3");
  WriteFileBytes(lone, MakeRd3File(RamacFixture{}));
  EXPECT_EQ(IdentifyRamacFile(lone.c_str(), &rad, &rad_name), 2);
  EXPECT_EQ(rad_name, dir.File("r3.rad"));
}

TEST(RamacHeaderTest, LongLinesAreCutAt79Characters) {
  TempDir dir;
  RamacFixture shape;
  // The value of a cut line ends at the cut: the digits after column 79 are lost.
  shape.rad_lines = {"SAMPLES:64", "LAST TRACE:12", std::string("COMMENT:") + std::string(71, 'x') + "tail"};
  const std::string path = dir.File("r4.rd3");
  WriteRamacFiles(path, shape);
  RamacHeader rad;
  ASSERT_EQ(IdentifyRamacFile(path.c_str(), &rad, nullptr), 0);
  EXPECT_EQ(rad.comment, std::string(71, 'x'));
}

struct UnitCase {
  double frequency, window;
  double mhz, ns;
};

TEST(RamacHeaderTest, SmallValuesAreGigahertzAndMicroseconds) {
  // The first case is scaled: frequency 0.5 gives 500 MHz and window 0.2 gives 200 ns. Frequency
  // 10 and window 1 are kept as written, so the scaling limits lie between these values.
  for (const UnitCase& c : {UnitCase{0.5, 0.2, 500, 200}, UnitCase{250, 120, 250, 120}, UnitCase{10, 1, 10, 1}}) {
    RamacHeader h;
    h.frequency = c.frequency;
    h.time_window = c.window;
    EXPECT_DOUBLE_EQ(RamacFrequencyMHz(h), c.mhz) << c.frequency;
    EXPECT_DOUBLE_EQ(RamacTimeWindowNs(h), c.ns) << c.window;
  }
}

// Writes a data set and describes it as a caller would: recognised, then its facts.
bool WriteAndDescribe(const std::string& path, const RamacFixture& shape, GprFileFacts& facts) {
  WriteRamacFiles(path, shape);
  RamacHeader rad;
  // This gives true only when both recognition and facts return 0. A failed recognition skips
  // GetRamacFileFacts, which leaves facts untouched.
  return IdentifyRamacFile(path.c_str(), &rad, nullptr) == 0 && GetRamacFileFacts(path.c_str(), rad, &facts) == 0;
}

struct FactsCase {
  const char* name;
  int traces_written;
  int last_trace;
  // The expected count is the smaller of the header's LAST TRACE and the whole traces written: 5
  // of 12, or 7 when 20 are claimed. A LAST TRACE of 0 gives 0, and -1 leaves all 12.
  int64_t traces;
};

class RamacFactsTest : public testing::TestWithParam<FactsCase> {};

TEST_P(RamacFactsTest, CountsTheWholeTracesTheHeaderAllows) {
  const FactsCase& c = GetParam();
  TempDir dir;
  RamacFixture shape;
  shape.traces = c.traces_written;
  shape.last_trace = c.last_trace;
  GprFileFacts facts;
  ASSERT_TRUE(WriteAndDescribe(dir.File("f.rd3"), shape, facts));
  EXPECT_EQ(facts.storage_format, RAMAC);
  EXPECT_EQ(facts.data_type, ELEM_S16);
  EXPECT_EQ(facts.samples, shape.samples);
  // RAMAC traces carry no header: each is only its 16-bit samples, and they start at byte 0 of the
  // .rd3.
  EXPECT_EQ(facts.trace_bytes, 2 * shape.samples);
  EXPECT_EQ(facts.data_offset, 0);
  EXPECT_EQ(facts.traces, c.traces);
  EXPECT_EQ(facts.frequency_mhz, 250);
  EXPECT_DOUBLE_EQ(facts.time_window_ns, 120.0);
}

INSTANTIATE_TEST_SUITE_P(Counts, RamacFactsTest,
                         testing::Values(FactsCase{"AsWritten", 12, -1, 12},
                                         FactsCase{"HeaderCountsFewer", 12, 5, 5},
                                         FactsCase{"FileHoldsFewer", 7, 20, 7},
                                         FactsCase{"ZeroCount", 7, 0, 0}),
                         [](const testing::TestParamInfo<FactsCase>& i) { return std::string(i.param.name); });

TEST(RamacTraceTest, TheTraceReaderDeliversTheSamples) {
  TempDir dir;
  RamacFixture shape;
  const std::string path = dir.File("t.rd3");
  GprFileFacts facts;
  ASSERT_TRUE(WriteAndDescribe(path, shape, facts));
  GprTraceReader reader;
  ASSERT_EQ(reader.Open(path.c_str(), facts), 0);
  // After Seek(3), the block starts at trace 3, counted from 0 as RamacSample is.
  reader.Seek(3);
  const uint8_t* traces = nullptr;
  // NextBlock returns how many traces it delivered and points traces at them laid end to end, so
  // trace t's sample k lies at byte (t * samples + k) * 2.
  ASSERT_EQ(reader.NextBlock(2, &traces), 2);
  for (int t = 0; t < 2; ++t)
    for (int k = 0; k < shape.samples; ++k)
      ASSERT_EQ(GetLeI16(traces + (t * shape.samples + k) * 2), RamacSample(3 + t, k)) << t << " " << k;
}

}  // namespace
