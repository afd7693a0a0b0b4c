// The viewer's recognisers in the library: the DZT name-and-header test
// with its tag and checksum statuses, the DT1 + HD test with its 79-column
// HD lines, and the viewer's forms of the DZT date and antenna texts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>

#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

// The statuses the tests share: accepted, not this format, companion missing.
constexpr int kAccepted = 0;
constexpr int kRejected = 1;
constexpr int kNoCompanion = 2;

// ---------------------------------------------------------------- DZT texts
constexpr DztDateTextOptions kViewerDate{.month_zero_alone = false, .two_digit_hour = true};

// Formats a packed DZT date the viewer's way: a zero month is followed by the day and year rather
// than standing alone, and the hour always has two digits.
std::string ViewerDate(uint32_t packed) { return DztDateText(DztDateStruct::Unpack(packed), kViewerDate); }
std::string AntennaText(std::string_view name) {
  const char* text = DztAntennaFrequencyText(name);
  // The frequency lookup returns null for a name it does not know, and this maps that to an empty
  // string so the expectations can compare text directly.
  return text != nullptr ? text : "";
}

TEST(DztViewTexts, DateAndAntennaFromTheHeader) {
  // Builds a packed date field by field: years since 1980 from bit 25, month from bit 21, day from
  // bit 16, hour from bit 11, minute from bit 5, and halved seconds in the low bits, so 15 reads
  // back as 30 seconds.
  const uint32_t packed = (uint32_t(2021 - 1980) << 25) | (6u << 21) | (24u << 16) | (13u << 11) | (45u << 5) | 15u;
  EXPECT_EQ(ViewerDate(packed), "Jun 24, 2021 (13:45:30)");
  // An all-zero word has month 0, so the viewer form prints "no date" and then still gives day 0,
  // year 1980 and a zero time.
  EXPECT_EQ(ViewerDate(0), "no date 0, 1980 (00:00:00)");
  // Only month 13 is set here, which is beyond the twelve months, so the month text becomes
  // "error" while the other fields stay at zero.
  EXPECT_EQ(ViewerDate(13u << 21), "error 0, 1980 (00:00:00)");
  EXPECT_EQ(AntennaText("3101D"), "900 MHz");
  EXPECT_EQ(AntennaText("ant 3100"), "1000 MHz");
  EXPECT_EQ(AntennaText("3112/3207"), "80 MHz");  // the table's first match wins
  // No table entry matches this name, so the lookup gives null and the helper turns it into an
  // empty string.
  EXPECT_EQ(AntennaText("400MHz"), "");
  DztHdr h;
  std::memcpy(&h.bytes[1000], "tail of the header", 18);
  EXPECT_EQ(DztHeaderString(h, 1000, 1040), "tail of the header");  // ends at the header's end
  EXPECT_EQ(DztHeaderString(h, 5000, 1040), "");                    // an offset past the header gives nothing
}

TEST(DztViewTexts, TheListingFormKeepsItsOwnDates) {
  const uint32_t packed = (uint32_t(2021 - 1980) << 25) | (6u << 21) | (24u << 16) | (9u << 11) | (5u << 5) | 15u;
  // With the default options the hour has no leading zero (9:05:30), while the viewer options
  // below pad it to 09:05:30.
  EXPECT_EQ(DztDateText(DztDateStruct::Unpack(packed)), "Jun 24, 2021 (9:05:30)");
  EXPECT_EQ(DztDateText(DztDateStruct::Unpack(packed), kViewerDate), "Jun 24, 2021 (09:05:30)");
  // Under the default options a zero month stands alone as "no date", with no day, year or time
  // after it.
  EXPECT_EQ(DztDateText(DztDateStruct::Unpack(0)), "no date");
}

// The models the viewer's own table lacked: every caller now names them.
TEST(DztViewTexts, AntennaTableHoldsEveryModel) {
  EXPECT_EQ(AntennaText("4208"), "1 GHz");
  EXPECT_EQ(AntennaText("4205"), "2.5 GHz");
  EXPECT_EQ(AntennaText("5103"), "400 MHz");
  EXPECT_EQ(AntennaText("5106"), "200 MHz");
  EXPECT_EQ(AntennaText("3224"), "15/45/80 MHz");
  // Unlike an unmatched name, this model has a table entry of its own whose text is "unknown".
  EXPECT_EQ(AntennaText("0000"), "unknown");
}

// ---------------------------------------------------------------- readers
struct OpenFileForTest {
  FileHandle f;
  // Holds the opened handle for the test's scope; the tests pass `f.get()` to the readers, which
  // must leave the stream where they found it.
  explicit OpenFileForTest(const std::string& path) : f(OpenFile(path, "rb")) {}
};

// The viewer's rule of the DZT header-block reader for the file `path`.
DztHeaderOptions ViewerRule(const std::string& path) {
  DztHeaderOptions o;
  // The viewer rule makes the reader check the file name as well as the header bytes, which is why
  // the name is passed along; the OtherExtension case is turned away by name alone.
  o.viewer_rule = true;
  o.file_name = path;
  return o;
}

struct DztCase {
  const char* name;
  const char* file;
  std::function<void(DztFixture&)> change;
  int status;
  int channels;
  // Checked only when the viewer takes the block; for the other statuses the channel and scan
  // values are not compared.
  int64_t scans;  // counted over all channels
};

void PrintTo(const DztCase& c, std::ostream* os) { *os << c.name; }

class DztViewTest : public testing::TestWithParam<DztCase> {};

TEST_P(DztViewTest, AcceptsByExtensionTagsAndChecksum) {
  const DztCase& c = GetParam();
  TempDir dir;
  DztFixture shape;
  shape.traces = 30;
  // Each case edits the default fixture shape of 30 traces before the file bytes are built from
  // it.
  c.change(shape);
  std::vector<uint8_t> bytes = MakeDztFile(shape);
  // Cutting 10 bytes leaves the last scan incomplete, and the expected count of 29 shows that a
  // partial scan is not counted.
  if (std::string(c.name) == "TruncatedScan") bytes.resize(bytes.size() - 10);
  const std::string path = dir.File(c.file);
  WriteFileBytes(path, bytes);
  OpenFileForTest f(path);
  DztHeaderBlock headers;
  EXPECT_EQ(ReadDztHeaderBlock(f.f.get(), ViewerRule(path), &headers), c.status);
  // The viewer takes a block that is accepted or only has a wrong checksum, but not one with a
  // wrong tag, a bad name or a bad channel count.
  EXPECT_EQ(DztViewerTakesBlock(c.status), c.status == kAccepted || c.status == kDztBlockWrongChecksum);
  if (DztViewerTakesBlock(c.status)) {
    EXPECT_EQ(headers.hdrs[0].rh_nchan(), c.channels);
    EXPECT_EQ(headers.num_hdrs, c.channels);
    EXPECT_EQ(headers.num_scans, c.scans);
    // The wrong_checksum flag must be set exactly when the status reports a wrong checksum, so a
    // block with a good checksum keeps it clear.
    EXPECT_EQ(headers.wrong_checksum, c.status == kDztBlockWrongChecksum);
  }
  // Whatever the outcome, the reader must seek back to the start of the stream before it returns.
  EXPECT_EQ(std::ftell(f.f.get()), 0L) << "the stream is rewound";
}

INSTANTIATE_TEST_SUITE_P(
    Headers, DztViewTest,
    testing::Values(
        DztCase{"Sound", "a.dzt", [](DztFixture&) {}, kAccepted, 1, 30},
        DztCase{"UpperCaseExtension", "a.DZT", [](DztFixture&) {}, kAccepted, 1, 30},
        DztCase{"CztExtension", "a.czt", [](DztFixture&) {}, kAccepted, 1, 30},
        DztCase{"OtherExtension", "a.DTZ", [](DztFixture&) {}, kDztBlockNotDztName, 0, 0},
        DztCase{"BadChecksum", "a.dzt", [](DztFixture& s) { s.valid_checksum = false; }, kDztBlockWrongChecksum, 1, 30},
        DztCase{"BadTagGoodChecksum", "a.dzt", [](DztFixture& s) { s.first_tag = 0x0700; }, kDztBlockWrongTag, 1, 30},
        DztCase{"BadTagBadChecksum", "a.dzt",
                [](DztFixture& s) {
                  s.first_tag = 0x0700;
                  // With both the tag and the checksum wrong, the status reported is the checksum
                  // one, so the viewer still takes the block.
                  s.valid_checksum = false;
                },
                kDztBlockWrongChecksum, 1, 30},
        DztCase{"TwoChannels", "a.dzt", [](DztFixture& s) { s.channels = 2; }, kAccepted, 2, 60},
        DztCase{"SecondHeadersTagWrong", "a.dzt",
                [](DztFixture& s) {
                  s.channels = 2;
                  // The edit is called once per channel header, so only the second header gets a
                  // wrong tag; the status shows the reader checks the tag of every header.
                  s.edit = [](DztHdr& h, int channel) {
                    if (channel == 1) h.set_rh_tag(0x00FF);
                  };
                },
                kDztBlockWrongTag, 2, 60},
        DztCase{"EightBit", "a.dzt", [](DztFixture& s) { s.bits = 8; }, kAccepted, 1, 30},
        DztCase{"NoChannel", "a.dzt", [](DztFixture& s) { s.edit = [](DztHdr& h, int) { h.SetU16At(52, 0); }; },
                kDztBlockChannelCount, 0, 0},
        DztCase{"FiveChannels", "a.dzt",
                [](DztFixture& s) { s.edit = [](DztHdr& h, int) { h.SetU16At(52, 5); }; }, kDztBlockChannelCount, 0,
                0},
        DztCase{"NoSamples", "a.dzt", [](DztFixture& s) { s.edit = [](DztHdr& h, int) { h.SetU16At(4, 0); }; },
                kAccepted, 1, 0},
        DztCase{"TruncatedScan", "a.dzt", [](DztFixture&) {}, kAccepted, 1, 29}),
    [](const testing::TestParamInfo<DztCase>& i) { return std::string(i.param.name); });

TEST(DztView, ShortHeaderIsNoDztFile) {
  TempDir dir;
  const std::string path = dir.File("short.dzt");
  WriteFileBytes(path, std::vector<uint8_t>(700, 0));
  OpenFileForTest f(path);
  DztHeaderBlock headers;
  // Seven hundred zero bytes are fewer than a header needs, and the reader returns status 2 for
  // such a file.
  EXPECT_EQ(ReadDztHeaderBlock(f.f.get(), ViewerRule(path), &headers), 2);
}

// DT1 + HD: the DT1 recogniser by the viewer's rule, its outcome as
// accepted, rejected or no HD file beside the data.
int ViewDt1(const std::string& path, FILE* fp, SsHdView* hd, std::string* hd_name) {
  Dt1RecogniseOptions viewer;
  viewer.viewer_rule = true;
  viewer.view = hd;
  GprFileLayout layout;
  // Starts as kShortRead so that the EXPECT_NE below fails if the recogniser reports success
  // without ever setting the result.
  GprIdentifyResult result = GprIdentifyResult::kShortRead;
  const int status = RecogniseDt1File(fp, path.c_str(), viewer, layout, result, hd_name);
  EXPECT_EQ(std::ftell(fp), 0L) << "the stream is rewound";
  if (status != 0) {
    // The only nonzero status expected from the recogniser is 6, which stands for a missing HD
    // companion; any other nonzero value fails the test.
    EXPECT_EQ(status, 6) << "no HD file is reported as not found";
    return kNoCompanion;
  }
  EXPECT_NE(result, GprIdentifyResult::kShortRead);
  if (result != GprIdentifyResult::kMatch) return kRejected;
  EXPECT_EQ(layout.format, DT1);
  EXPECT_EQ(layout.data_type, ELEM_S16);
  // A matched file takes its sample count from the HD view rather than from a separate value, and
  // is always read as signed 16-bit DT1 data.
  EXPECT_EQ(layout.samples, hd->samples);
  return kAccepted;
}

struct Dt1Case {
  const char* name;
  std::function<void(Dt1Fixture&)> change;
  const char* hd_ext;  // the HD written beside "line1.dt1"
  int status;
};

void PrintTo(const Dt1Case& c, std::ostream* os) { *os << c.name; }

class Dt1HdViewTest : public testing::TestWithParam<Dt1Case> {};

TEST_P(Dt1HdViewTest, JoinsTheTraceHeaderWithTheHdFile) {
  const Dt1Case& c = GetParam();
  TempDir dir;
  Dt1Fixture shape;
  c.change(shape);
  const std::string path = dir.File("line1.dt1");
  WriteDt1Files(path, shape, c.hd_ext);
  OpenFileForTest f(path);
  SsHdView hd;
  // ASSERT rather than EXPECT stops the test here, because the HD fields checked below only mean
  // something after a match.
  ASSERT_EQ(ViewDt1(path, f.f.get(), &hd, nullptr), c.status);
  if (c.status != kAccepted) return;
  EXPECT_EQ(hd.samples, shape.samples);
  EXPECT_EQ(hd.num_scans, shape.traces);
  EXPECT_EQ(hd.time_zero, 10);
  EXPECT_DOUBLE_EQ(hd.time_window, shape.time_window_ns);
  EXPECT_DOUBLE_EQ(hd.frequency, 100.0);
  EXPECT_DOUBLE_EQ(hd.step, 1.0);
  EXPECT_EQ(hd.date, "24/06/21");
  // The comment keeps the free text and the lines the reader does not parse, such as the survey
  // mode.
  EXPECT_NE(hd.comment.find("Test line\n"), std::string::npos);
  EXPECT_NE(hd.comment.find("SURVEY MODE        = Reflection"), std::string::npos);
  // The comment drops the trace-count line the reader parses, so that line does not appear in it.
  EXPECT_EQ(hd.comment.find("NUMBER OF TRACES"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Dt1HdViewTest,
    testing::Values(
        Dt1Case{"Sound", [](Dt1Fixture&) {}, ".hd", kAccepted},
        Dt1Case{"UpperCaseHdBesideLowerCaseDt1", [](Dt1Fixture&) {}, ".HD", kAccepted},
        Dt1Case{"CrLfWithBlankLines",
                [](Dt1Fixture& s) {
                  // CRLF line ends, blank and space-only lines, an indented note, a remark line
                  // and a stray carriage return on the point-count line must all still be read as
                  // a matching HD.
                  s.crlf = true;
                  s.samples = 512;
                  s.hd_lines = {"1234", "", "Test line", " ", "  indented note", "/* remark", "24/06/21",
                                "NUMBER OF TRACES   = 10", "NUMBER OF PTS/TRC  = 512\r", "TIMEZERO AT POINT  = 10",
                                "TOTAL TIME WINDOW  = 100.000", "STEP SIZE USED     = 1.0",
                                "NOMINAL FREQUENCY  = 100.0", "SURVEY MODE        = Reflection"};
                },
                ".hd", kAccepted},
        Dt1Case{"SampleCountsDiffer",
                [](Dt1Fixture& s) {
                  s.samples = 512;
                  // The trace headers state 512 points per trace but the HD states 500, and this
                  // disagreement alone is enough for the file to be rejected.
                  s.hd_lines = {"1234", "Test line", "24/06/21", "NUMBER OF PTS/TRC  = 500",
                                "TOTAL TIME WINDOW  = 100.000"};
                },
                ".hd", kRejected},
        Dt1Case{"WindowsDiffer",
                [](Dt1Fixture& s) {
                  // A window 0.001 ns away from the one in the trace headers is enough to reject
                  // the file, so the two windows are compared to the HD's three decimal places.
                  s.hd_lines = {"1234", "Test line", "24/06/21", "NUMBER OF PTS/TRC  = 200",
                                "TOTAL TIME WINDOW  = 100.001"};
                },
                ".hd", kRejected}),
    [](const testing::TestParamInfo<Dt1Case>& i) { return std::string(i.param.name); });

// Recent units: word 6 holds no second trace number and word 8 no window.
// Such a file is a DT1 file when its HD describes it exactly, whatever its
// trace numbers; the window test comes first.
struct RecentDt1Case {
  const char* name;
  bool aux_trace_num;
  // Each change is applied after the window word has been zeroed in every trace header.
  std::function<void(std::vector<uint8_t>&)> change;  // after every window is zeroed
  int status;
};

void PrintTo(const RecentDt1Case& c, std::ostream* os) { *os << c.name; }

class RecentDt1ViewTest : public testing::TestWithParam<RecentDt1Case> {};

TEST_P(RecentDt1ViewTest, TakesTheFileItsHdDescribes) {
  const RecentDt1Case& c = GetParam();
  TempDir dir;
  Dt1Fixture shape;
  shape.aux_trace_num = c.aux_trace_num;
  const std::string path = dir.File("line1.dt1");
  WriteDt1Files(path, shape, ".hd");
  std::vector<uint8_t> bytes = MakeDt1File(shape);
  // Each trace is a 128-byte header followed by 2 bytes per point; offset 32 is word 8, the
  // window, which is zeroed in every trace.
  const size_t trace_bytes = 128 + 2 * size_t(shape.samples);
  for (int t = 0; t < shape.traces; ++t) PutLeF32(&bytes[size_t(t) * trace_bytes + 32], 0.0f);
  c.change(bytes);
  WriteFileBytes(path, bytes);
  OpenFileForTest f(path);
  SsHdView hd;
  ASSERT_EQ(ViewDt1(path, f.f.get(), &hd, nullptr), c.status);
  if (c.status != kAccepted) return;
  EXPECT_EQ(hd.samples, shape.samples);
  EXPECT_EQ(hd.num_scans, shape.traces);
  EXPECT_DOUBLE_EQ(hd.time_window, shape.time_window_ns);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RecentDt1ViewTest,
    testing::Values(RecentDt1Case{"RecentUnit", false, [](std::vector<uint8_t>&) {}, kAccepted},
                    // The trace utilities' outputs: numbers repeated from
                    // 0, the window not in the trace headers (or to more
                    // places than the HD's).
                    RecentDt1Case{"TraceNumberRepeatedWindowDiffers", true, [](std::vector<uint8_t>&) {}, kAccepted},
                    RecentDt1Case{"TraceNumberRepeatedFromZero", true,
                                  [](std::vector<uint8_t>& b) {
                                    // The step hard-codes 200 points per trace, so this edit lands
                                    // on trace headers only for files of that size.
                                    for (size_t at = 0; at < b.size(); at += 128 + 2 * 200) {
                                      PutLeF32(&b[at], GetLeF32(&b[at]) - 1.0f);
                                      // Reads word 0 back after it has been lowered by one, so
                                      // word 6 repeats the new number and the numbering then
                                      // starts from 0.
                                      PutLeF32(&b[at + 24], GetLeF32(&b[at]));
                                    }
                                  },
                                  kAccepted},
                    RecentDt1Case{"TraceNumberRepeatedWindowDiffersOneByteShort", true,
                                  [](std::vector<uint8_t>& b) { b.pop_back(); }, kRejected},
                    RecentDt1Case{"RecentUnitOneByteShort", false, [](std::vector<uint8_t>& b) { b.pop_back(); },
                                  kRejected},
                    RecentDt1Case{"RecentUnitFirstTraceNotOne", false,
                                  [](std::vector<uint8_t>& b) { PutLeF32(&b[0], 7.0f); }, kAccepted},
                    RecentDt1Case{"RecentUnitPointCountDiffers", false,
                                  [](std::vector<uint8_t>& b) { PutLeF32(&b[8], 199.0f); }, kRejected}),
    [](const testing::TestParamInfo<RecentDt1Case>& i) { return std::string(i.param.name); });

// The HD's date line, in either form the HD reader knows, is shown whole.
struct HdDateCase {
  const char* name;
  const char* line;
  HdDateForm form;
  const char* date;  // what the viewer shows
};

void PrintTo(const HdDateCase& c, std::ostream* os) { *os << c.name; }

class HdDateViewTest : public testing::TestWithParam<HdDateCase> {};

TEST_P(HdDateViewTest, ShowsTheDateLineWhole) {
  const HdDateCase& c = GetParam();
  // The line's form and its shown text are checked on their own first, and then again through a
  // full read of the HD file.
  EXPECT_EQ(HdDateLineForm(c.line), c.form);
  EXPECT_EQ(HdDateText(c.line), c.date);
  TempDir dir;
  Dt1Fixture shape;
  shape.hd_lines = {"1234", "Test line", c.line, "NUMBER OF TRACES   = 10", "NUMBER OF PTS/TRC  = 200",
                    "TOTAL TIME WINDOW  = 100.000"};
  const std::string path = dir.File("line1.dt1");
  WriteDt1Files(path, shape, ".hd");
  OpenFileForTest f(path);
  SsHdView hd;
  ASSERT_EQ(ViewDt1(path, f.f.get(), &hd, nullptr), kAccepted);
  EXPECT_EQ(hd.date, c.date);
  // The comment holds only the free text line: the date line and the parsed count, point and
  // window lines are all left out of it.
  EXPECT_EQ(hd.comment, "Test line\n");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HdDateViewTest,
    testing::Values(HdDateCase{"TwoDigitYear", "24/06/21", HdDateForm::kSlashed, "24/06/21"},
                    HdDateCase{"FourDigitYear", "13/12/2026", HdDateForm::kSlashed, "13/12/2026"},
                    HdDateCase{"SingleDigitDay", "3/12/2026", HdDateForm::kSlashed, "3/12/2026"},
                    HdDateCase{"IsoWithTrailingBlank", "2017-04-11 ", HdDateForm::kIso, "2017-04-11"},
                    HdDateCase{"IsoIndented", " 2017-04-11", HdDateForm::kIso, "2017-04-11"},
                    HdDateCase{"SuiteWritten", "13/12/2026  (DD/MM/YY)", HdDateForm::kSlashed, "13/12/2026"},
                    HdDateCase{"AfterALabel", "Date: 13/12/2026 10:30", HdDateForm::kSlashed, "13/12/2026"},
                    HdDateCase{"TwoDigitYearWithTime", "24/06/21 10:30", HdDateForm::kSlashed, "24/06/21"}),
    [](const testing::TestParamInfo<HdDateCase>& i) { return std::string(i.param.name); });

TEST(HdDateLineForm, OtherLinesAreNoDate) {
  // Each of these lines must be rejected: an ISO date with a one-digit month, mixed separators, a
  // date after a key's "=", and a bracketed number inside text.
  for (const char* line : {"", "Test line", "2017-4-11", "2017/04-11 = x", "NUMBER OF TRACES = 2017-04-11",
                           "Data Collected with pE PRO (2011-00114-00)"}) {
    EXPECT_EQ(HdDateLineForm(line), HdDateForm::kNone) << line;
    EXPECT_EQ(HdDateText(line), "") << line;
  }
}

TEST(Dt1HdView, MissingHdAndOtherPointSizes) {
  TempDir dir;
  const std::string path = dir.File("lone.dt1");
  WriteFileBytes(path, MakeDt1File(Dt1Fixture{}));
  {
    OpenFileForTest f(path);
    SsHdView hd;
    std::string hd_name;
    EXPECT_EQ(ViewDt1(path, f.f.get(), &hd, &hd_name), kNoCompanion);
    // Even when the HD file is missing, its expected name beside the data file is reported, with
    // the .hd extension and the same stem.
    EXPECT_EQ(hd_name, dir.File("lone.hd"));
  }
  std::vector<uint8_t> bytes = MakeDt1File(Dt1Fixture{});
  // Offset 20 is word 5, the bytes per point; setting it to 4 makes the file one this 16-bit
  // reader rejects, instead of reporting a missing HD.
  PutLeF32(&bytes[20], 4.0f);  // four bytes per point: not this reader's data
  WriteFileBytes(path, bytes);
  OpenFileForTest f(path);
  SsHdView hd;
  EXPECT_EQ(ViewDt1(path, f.f.get(), &hd, nullptr), kRejected);
}

}  // namespace
