// The HD file's keys are read by one line reader wherever they are read: the
// registry's recogniser, the describer and the viewer's recogniser take the
// same values from every form of HD text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

// ---------------------------------------------------------------- line ends

struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
  bool last_ended;
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class HdLineSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(HdLineSplit, OneLineEndPerLfCrLfOrCrRun) {
  const HdLines got = SplitHdLines(GetParam().text);
  EXPECT_EQ(got.lines, GetParam().lines);
  EXPECT_EQ(got.last_ended, GetParam().last_ended);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HdLineSplit,
    testing::Values(SplitCase{"Lf", "A\nB\n", {"A", "B"}, true}, SplitCase{"CrLf", "A\r\nB\r\n", {"A", "B"}, true},
                    SplitCase{"FieldCrCrLf", "A \r\r\nB \r\r\n", {"A ", "B "}, true},
                    SplitCase{"BareCrCr", "A \r\rB \r\rC\n", {"A ", "B ", "C"}, true},
                    SplitCase{"BareCr", "A\rB", {"A", "B"}, false},
                    SplitCase{"BlankLinesStay", "A\n\nB\r\n\r\nC\r\r\n\r\r\nD", {"A", "", "B", "", "C", "", "D"}, false},
                    SplitCase{"LongLineWhole", std::string(300, 'x') + "\n", {std::string(300, 'x')}, true},
                    SplitCase{"Empty", "", {}, false}),
    [](const testing::TestParamInfo<SplitCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- the readers agree

// A recent unit's DT1 of 20 traces of 100 points (no second trace number, so
// the HD must describe the file exactly) with an HD text of a given form.
constexpr int kTraces = 20;
constexpr int kSamples = 100;

std::string Padded(const std::string& key, size_t width) { return key + std::string(width - key.size(), ' '); }

struct HdFormCase {
  const char* name;
  std::string hd_text;
};
void PrintTo(const HdFormCase& c, std::ostream* os) { *os << c.name; }

std::string Lines(const std::vector<std::string>& lines, const char* end) {
  std::string text;
  for (const std::string& l : lines) text += l + end;
  return text;
}

const std::vector<std::string> kKeyLines = {"NUMBER OF TRACES   = 20", "NUMBER OF PTS/TRC  = 100",
                                            "TIMEZERO AT POINT  = 12", "TOTAL TIME WINDOW  = 250",
                                            "NOMINAL FREQUENCY  = 100.0", "SURVEY MODE        = Reflection"};

const std::string kHistory = "gain 1\ngain 2\nfilter 3\nstack 4\n";

std::vector<std::string> WithHead(std::vector<std::string> keys) {
  keys.insert(keys.begin(), {"1234", "Line 7 north", "13/12/2026"});
  return keys;
}

class HdReadersAgree : public testing::TestWithParam<HdFormCase> {};

TEST_P(HdReadersAgree, RecognisedDescribedAndViewedAlike) {
  TempDir dir;
  Dt1Fixture shape;
  shape.traces = kTraces;
  shape.samples = kSamples;
  shape.time_window_ns = 250;
  shape.aux_trace_num = false;
  const std::string path = dir.File("LINE7.DT1");
  WriteFileBytes(path, MakeDt1File(shape));
  WriteFileText(dir.File("LINE7.HD"), GetParam().hd_text);

  GprFileFacts f;
  ASSERT_EQ(GetGprFileFacts(path.c_str(), 0, nullptr, &f), 0);
  ASSERT_EQ(f.storage_format, DT1);
  EXPECT_EQ(f.layout.num_traces, kTraces);
  EXPECT_EQ(f.layout.samples, kSamples);
  EXPECT_EQ(f.layout.time_window, 250);
  EXPECT_EQ(f.hd.num_traces, kTraces);
  EXPECT_EQ(f.hd.num_samples, kSamples);
  EXPECT_EQ(f.hd.total_time_ns, 250);
  EXPECT_EQ(f.hd.time_zero_sample, 12);
  EXPECT_EQ(f.hd.survey_mode, "Reflection");

  // The viewer's rule (its own test first, then the HD rule) reads the same.
  Dt1RecogniseOptions viewer;
  viewer.viewer_rule = true;
  SsHdView view;
  viewer.view = &view;
  FileHandle fp(OpenFile(path, "rb"));
  ASSERT_TRUE(fp);
  GprFileLayout layout;
  GprIdentifyResult result = GprIdentifyResult::kNoMatch;
  ASSERT_EQ(RecogniseDt1File(fp.get(), path.c_str(), viewer, layout, result), 0);
  EXPECT_EQ(result, GprIdentifyResult::kMatch);
  EXPECT_EQ(view.num_scans, kTraces);
  EXPECT_EQ(view.samples, kSamples);
  EXPECT_EQ(view.time_zero, 12);
  EXPECT_DOUBLE_EQ(view.time_window, 250.0);
  EXPECT_DOUBLE_EQ(view.frequency, 100.0);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, HdReadersAgree,
    testing::Values(
        HdFormCase{"Lf", Lines(WithHead(kKeyLines), "\n")},
        HdFormCase{"FieldCrCrLf", Lines(WithHead(kKeyLines), " \r\r\n")},
        // Current units join lines with bare CR CR, one LF at the end.
        HdFormCase{"BareCrCr", Lines(WithHead(kKeyLines), " \r\r") + "\n"},
        // A 79-character line with a key after it on the same line is one
        // line: the key inside it is no key line.
        HdFormCase{"KeyInsideALongLine",
                   Lines(WithHead(kKeyLines), "\n") + std::string(79, 'x') + "NUMBER OF PTS/TRC = 17\n"},
        HdFormCase{"KeysPaddedPast79",
                   Lines(WithHead({Padded("NUMBER OF TRACES", 85) + "= 20", Padded("NUMBER OF PTS/TRC", 120) + "= 100",
                                   "TIMEZERO AT POINT  = 12", Padded("TOTAL TIME WINDOW", 90) + "= 250",
                                   "NOMINAL FREQUENCY  = 100.0", "SURVEY MODE        = Reflection"}),
                         "\r\n")},
        // Without a date line a header runs on past its first 10 lines (a
        // shorter one was cut short before its date).
        HdFormCase{"NoDateLine", Lines(kKeyLines, "\n") + kHistory},
        HdFormCase{"JobAndTitleButNoDate", "1234\nLine 7 north\n" + Lines(kKeyLines, "\n") + kHistory},
        HdFormCase{"LowerCaseKeys", Lines(WithHead({"number of traces = 20", "Number Of Pts/Trc = 100",
                                                     "timezero at point = 12", "total time window = 250",
                                                     "nominal frequency = 100", "SURVEY MODE = Reflection"}),
                                           "\n")}),
    [](const testing::TestParamInfo<HdFormCase>& i) { return std::string(i.param.name); });

// A field HD whose lines after SURVEY MODE are joined by bare CRs keeps
// every one of them as a line of the history, and the survey mode alone.
TEST(GetSsHdFile, BareCrsEndLines) {
  TempDir dir;
  WriteFileText(dir.File("F.HD"), "1234 \r\r\n2017-04-10 \r\r\nNUMBER OF TRACES   = 531 \r\r\n"
                                  "SURVEY MODE = Reflection \r\rODOMETER CAL (t/m) = 980.25 \r\r"
                                  "STACKING TYPE = F1, P8, DynaQ OFF \r\r\n");
  SsHdInfo hd;
  InitSsHdInfo(&hd);
  ASSERT_EQ(GetSsHdFile(0, &hd, dir.File("F.HD").c_str()), 0);
  EXPECT_EQ(hd.survey_mode, "Reflection");
  EXPECT_EQ(hd.proc_hist, "ODOMETER CAL (t/m) = 980.25 \nSTACKING TYPE = F1, P8, DynaQ OFF \n");
  EXPECT_EQ(hd.num_traces, 531);
  EXPECT_EQ(hd.year, 117);
}

}  // namespace
