// FORMSWAP's command file, parameter checks and derived names.
#include <gtest/gtest.h>

#include <string>

#include "formswap_params.h"
#include "testsupport.h"

namespace {

// Holds the result of one GetParameters call: the status it returned and the parameters it filled
// in.
struct Parsed {
  int status;
  FormswapParams p;
};

// Writes text as a command file named name in dir and runs GetParameters on it as the program's
// only argument, so argc is 2 and argv ends in a null pointer. Standard output is captured and
// dropped so the test log stays quiet. Batch and debug modes are switched off afterwards because a
// command file may turn them on, and they would otherwise carry into the next test.
Parsed Parse(const TempDir& dir, const std::string& text, const std::string& name = "job.cmd") {
  WriteFileText(dir.File(name), text);
  std::string arg = dir.File(name);
  char prog[] = "formswap";
  char* argv[] = {prog, arg.data(), nullptr};
  Parsed r;
  testing::internal::CaptureStdout();
  r.status = GetParameters(2, argv, &r.p);
  testing::internal::GetCapturedStdout();
  FrameSetBatch(0);
  FrameSetDebug(0);
  return r;
}

// The smallest set of list keywords that lets a command file pass: one input and one output. Tests
// append their own keywords after it.
const std::string kLists = "num_input_files = 1\ninput_filelist[] = A.DZT\noutput_filelist[] = B.SGY\n";

// Every keyword is set once and read back. Keyword names are matched without regard to case
// ("Channel"), and a comment after a semicolon outside the quotes is dropped.
TEST(FormswapParamsTest, KeywordsFillTheirValues) {
  TempDir dir;
  Parsed r = Parse(dir, kLists +
                            "Channel = 2\nother_format = \"true\"\ninput_datatype = -5\n"
                            "file_header_bytes = 400\ntrace_header_bytes = 20\nin_samps_per_trace = 250\n"
                            "in_time_window = 49.5\noutput_datatype = -1\ntimezero_sample = 20\n"
                            "traces_per_sec = 32\nnumber_of_stacks = 4\nnominal_frequency = 500\n"
                            "pulser_voltage = 400\nantenna_separation = 0.5\n"
                            "antenna_name = \"model 3101d antenna x\" ; comment\n"
                            "traces_per_meter = 20\nmeters_per_mark = 1\nstarting_position = -3\n"
                            "final_position = 17\nposition_step_size = 0.05\nposition_units = \"Metres\"\n"
                            "year_created = 1997\nmonth_created = 12\nday_created = 25\nhour_created = 13\n"
                            "minute_created = 45\nsurvey_mode = \"Reflection\"\nnominal_rdp = 9\n"
                            "use_mark_file = 1\nuse_xyz_file = \"TRUE\"\n");
  ASSERT_EQ(r.status, 0);
  const FormswapCmdValues& v = r.p.values;
  // The command file's channel 2 is stored 0-based, as 1.
  EXPECT_EQ(v.channel, 1);
  // A true other_format, given in any case, selects input format 4, the user-defined layout.
  EXPECT_EQ(v.input_format, 4);
  EXPECT_EQ(v.input_datatype, -5);
  EXPECT_EQ(v.file_header_bytes, 400);
  EXPECT_EQ(v.trace_header_bytes, 20);
  EXPECT_EQ(v.in_samps_per_trace, 250);
  EXPECT_DOUBLE_EQ(v.in_time_window, 49.5);
  EXPECT_EQ(v.output_datatype, -1);
  EXPECT_EQ(v.timezero_sample, 20);
  EXPECT_DOUBLE_EQ(v.traces_per_sec, 32);
  EXPECT_EQ(v.number_of_stacks, 4);
  EXPECT_EQ(v.nominal_frequency, 500);
  EXPECT_DOUBLE_EQ(v.pulser_voltage, 400);
  EXPECT_DOUBLE_EQ(v.antenna_separation, 0.5);
  // The name is put in capitals and cut to 15 characters, so "MODEL 3101D ANTENNA X" keeps only
  // "MODEL 3101D ANT".
  EXPECT_EQ(v.antenna_name, "MODEL 3101D ANT");
  EXPECT_DOUBLE_EQ(v.starting_position, -3);
  EXPECT_DOUBLE_EQ(v.final_position, 17);
  EXPECT_EQ(v.position_units, "Metres");
  // Years are stored counted from 1980, so 1997 - 1980 = 17. With 1979 and 2108 refused below, the
  // accepted years run from 1980 to 2107.
  EXPECT_EQ(v.time_date_created.year, 17u);
  EXPECT_EQ(v.time_date_created.month, 12u);
  EXPECT_EQ(v.time_date_created.day, 25u);
  EXPECT_EQ(v.time_date_created.hour, 13u);
  EXPECT_EQ(v.time_date_created.min, 45u);
  EXPECT_EQ(v.survey_mode, "Reflection");
  EXPECT_DOUBLE_EQ(v.nominal_rdp, 9);
  EXPECT_EQ(r.p.use_mark_file, 1);
  // Both side-file flags accept a bare 1 and a quoted TRUE.
  EXPECT_EQ(r.p.use_xyz_file, 1);
}

// One refused value: a test name and the single command line that carries it.
struct RejectCase {
  const char* name;
  const char* line;
};
// Prints only the name, so gtest's messages show the case readably.
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class FormswapRejectTest : public testing::TestWithParam<RejectCase> {};

// A value that fails its check leaves the setting at its default.
TEST_P(FormswapRejectTest, FailedCheckKeepsDefault) {
  TempDir dir;
  // The bad line comes after the lists, so the run still ends with status 0 and only that one
  // setting is dropped.
  Parsed r = Parse(dir, kLists + GetParam().line + "\n");
  ASSERT_EQ(r.status, 0);
  // A freshly built FormswapParams supplies the defaults to compare with.
  FormswapParams defaults;
  const FormswapCmdValues& v = r.p.values;
  const FormswapCmdValues& d = defaults.values;
  EXPECT_EQ(v.channel, d.channel);
  EXPECT_EQ(v.input_datatype, d.input_datatype);
  EXPECT_EQ(v.in_samps_per_trace, d.in_samps_per_trace);
  EXPECT_EQ(v.in_time_window, d.in_time_window);
  EXPECT_EQ(v.number_of_stacks, d.number_of_stacks);
  EXPECT_EQ(v.time_date_created, d.time_date_created);
  EXPECT_EQ(v.num_gain_pts, d.num_gain_pts);
  EXPECT_EQ(v.antenna_name, d.antenna_name);
  EXPECT_EQ(v.has_proc_hist, d.has_proc_hist);
}

// Each case sits just outside its range or form: channel 0, zero stacks, month 13, hour 24, minute
// 60, a single gain point, an unquoted antenna name, and a history that is empty or lacks its
// closing quote.
INSTANTIATE_TEST_SUITE_P(
    Values, FormswapRejectTest,
    testing::Values(RejectCase{"ChannelZero", "channel = 0"},
                    RejectCase{"DatatypeFiveStoresZero", "input_datatype = 5"},
                    RejectCase{"NoSamples", "in_samps_per_trace = 0"},
                    RejectCase{"TooManySamples", "in_samps_per_trace = 70000"},
                    RejectCase{"NegativeWindow", "in_time_window = -1"},
                    RejectCase{"ZeroStacks", "number_of_stacks = 0"},
                    RejectCase{"YearBefore1980", "year_created = 1979"},
                    RejectCase{"YearAfter2107", "year_created = 2108"},
                    RejectCase{"Hour24", "hour_created = 24"},
                    RejectCase{"Minute60", "minute_created = 60"},
                    RejectCase{"Month13", "month_created = 13"},
                    RejectCase{"OneGainPoint", "num_gain_pts = 1"},
                    RejectCase{"UnquotedName", "antenna_name = 3101"},
                    RejectCase{"HistoryWithoutClosingQuote", "proc_hist = \"filtered"},
                    RejectCase{"EmptyHistory", "proc_hist = \"\""}),
    [](const testing::TestParamInfo<RejectCase>& i) { return std::string(i.param.name); });

// A block may continue on indented lines and on lines with text before the quote ("x = "). A line
// without quotes, or with only an opening quote, is skipped but does not end the block. A
// semicolon inside the quotes is kept, not read as a comment. The next keyword ends the block.
// proc_hist collects its lines the same way.
TEST(FormswapParamsTest, TextBlockCollectsQuotedLinesUntilAKeyword) {
  TempDir dir;
  Parsed r = Parse(dir, kLists +
                            "text = \"first; line\"\n"
                            "  \"second\"\n"
                            "no quotes here\n"
                            "x = \"third\"\n"
                            "\"open only\n"
                            "nominal_rdp = 4\n"
                            "proc_hist = \"hist one\"\n\"hist two\"\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.p.values.has_text);
  // Each kept line ends with a newline; the three skipped lines leave no trace.
  EXPECT_EQ(r.p.values.text, "first; line\nsecond\nthird\n");
  EXPECT_DOUBLE_EQ(r.p.values.nominal_rdp, 4);  // the line that ended the block was read
  EXPECT_EQ(r.p.values.proc_hist, "hist one\nhist two\n");
}

// The block as written would be 4 x 301 = 1204 characters (300 letters and a newline per line). It
// stops at 639, and the later "after" line is never added.
TEST(FormswapParamsTest, TextBlockStopsAt639Characters) {
  TempDir dir;
  std::string text = "text = \"" + std::string(300, 'a') + "\"\n";
  for (int i = 0; i < 3; ++i) text += "\"" + std::string(300, 'b') + "\"\n";
  Parsed r = Parse(dir, kLists + text + "\"after\"\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.p.values.text.size(), 639u);
  EXPECT_EQ(r.p.values.text.find("after"), std::string::npos);
}

// The gain list may run over several lines. Its length is checked against num_gain_pts, which must
// come first.
TEST(FormswapParamsTest, GainPointsNeedTheirCountAndAFullList) {
  TempDir dir;
  Parsed full = Parse(dir, kLists + "num_gain_pts = 3\ngain_pts[] = 1.5 2\n 7.25\n");
  ASSERT_EQ(full.status, 0);
  EXPECT_EQ(full.p.values.num_gain_pts, 3);
  EXPECT_EQ(full.p.values.gain_pts, (std::vector<double>{1.5, 2, 7.25}));
  // Only two values follow a count of 3 before the next keyword, so both the count and the list
  // fall back to 0 and empty.
  Parsed shorter = Parse(dir, kLists + "num_gain_pts = 3\ngain_pts[] = 1.5 2\nbatch = 1\n");
  ASSERT_EQ(shorter.status, 0);
  EXPECT_EQ(shorter.p.values.num_gain_pts, 0);
  EXPECT_TRUE(shorter.p.values.gain_pts.empty());
  // Without a count the list is not taken, and the count stays 0.
  Parsed no_count = Parse(dir, kLists + "gain_pts[] = 1 2 3\n");
  EXPECT_EQ(no_count.p.values.num_gain_pts, 0);
}

// One whole command file and the status GetParameters should return for it.
struct StatusCase {
  const char* name;
  std::string text;
  int status;
  // With the default "", find returns 0 for any refused text, so cases that expect no refusal
  // always pass this check.
  const char* refused = "";  // the refused setting the run ends on, if any
};
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class FormswapStatusTest : public testing::TestWithParam<StatusCase> {};

TEST_P(FormswapStatusTest, ListsAndNamesAreChecked) {
  TempDir dir;
  WriteFileText(dir.File("a.dzt"), "x");
  // The refused setting lives in the program frame across calls. It is cleared before and after
  // each run so one case's refusal cannot satisfy the next case's check.
  ProgramFrame().refused_setting.clear();
  EXPECT_EQ(Parse(dir, GetParam().text).status, GetParam().status);
  EXPECT_NE(ProgramFrame().refused_setting.find(GetParam().refused), std::string::npos)
      << ProgramFrame().refused_setting;
  ProgramFrame().refused_setting.clear();
}

// The statuses shown are 2 for an output list before the count, 3 for no input list, 5 for an
// output that is an input (directly or as a derived HD), 6 for a repeated input, 7 for a repeated
// output, and 8 for an output whose last component does not select exactly one of DZT, DT1 or SGY.
// Names are compared without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormswapStatusTest,
    testing::Values(
        StatusCase{"Fine", kLists, 0},
        StatusCase{"OutputListBeforeCount",
                   "output_filelist[] = B.SGY\nnum_input_files = 1\ninput_filelist[] = A.DZT\n", 2},
        StatusCase{"NoInputList", "num_input_files = 1\noutput_filelist[] = B.SGY\n", 3},
        // Refused for its length (the run's one message), not reported missing.
        StatusCase{"ShortInputListIsRefused",
                   "num_input_files = 2\ninput_filelist[] = A.DZT\nbatch = 1\noutput_filelist[] = B.SGY C.SGY\n", 0,
                   "num_input_files = 2, but input_filelist[] names 1 file"},
        StatusCase{"InputAsOutput", "num_input_files = 1\ninput_filelist[] = A.DZT\noutput_filelist[] = A.DZT\n", 5},
        StatusCase{"InputAsOutputOtherCase",
                   "num_input_files = 1\ninput_filelist[] = a.dzt\noutput_filelist[] = A.DZT\n", 5},
        StatusCase{"Dt1OutputOverItsInputAndHd",
                   "num_input_files = 1\ninput_filelist[] = l.dt1\noutput_filelist[] = L.DT1\n", 5},
        StatusCase{"DerivedHdIsAnInput",
                   "num_input_files = 2\ninput_filelist[] = X.HD Y.DZT\noutput_filelist[] = X.DT1 Z.SGY\n", 5},
        StatusCase{"InputRepeated",
                   "num_input_files = 2\ninput_filelist[] = A.DZT A.DZT\noutput_filelist[] = B.SGY C.SGY\n", 6},
        StatusCase{"OutputRepeated",
                   "num_input_files = 2\ninput_filelist[] = A.DZT B.DZT\noutput_filelist[] = A.SGY A.SGY\n", 7},
        StatusCase{"OutputRepeatedOtherCase",
                   "num_input_files = 2\ninput_filelist[] = A.DZT B.DZT\noutput_filelist[] = c.sgy C.SGY\n", 7},
        StatusCase{"OutputSelectsNothing",
                   "num_input_files = 1\ninput_filelist[] = A.DZT\noutput_filelist[] = X.DAT\n", 8},
        StatusCase{"OutputSelectsOnlySg2",
                   "num_input_files = 1\ninput_filelist[] = A.DZT\noutput_filelist[] = X.SG2\n", 8},
        StatusCase{"OutputSelectsTwoFormats",
                   "num_input_files = 1\ninput_filelist[] = A.DZT\noutput_filelist[] = X.DT1.SGY\n", 8},
        StatusCase{"ExtensionInFolderDoesNotCount",
                   "num_input_files = 1\ninput_filelist[] = A.DZT\noutput_filelist[] = d.sgy/X.DAT\n", 8}),
    [](const testing::TestParamInfo<StatusCase>& i) { return std::string(i.param.name); });

// Only CONV.cmd exists. "CONV" gains the .cmd extension and "CONV.TXT" has its extension replaced,
// so both find it. A name with no such file gives status 1.
TEST(FormswapParamsTest, MissingCommandFileIsStatusOneAndFixUpsFindIt) {
  TempDir dir;
  WriteFileText(dir.File("CONV.cmd"), kLists);
  for (const char* given : {"CONV", "CONV.TXT"}) {
    std::string arg = dir.File(given);
    char prog[] = "formswap";
    char* argv[] = {prog, arg.data(), nullptr};
    FormswapParams p;
    EXPECT_EQ(GetParameters(2, argv, &p), 0) << given;
  }
  std::string missing = dir.File("NONE.cmd");
  char prog[] = "formswap";
  char* argv[] = {prog, missing.data(), nullptr};
  FormswapParams p;
  EXPECT_EQ(GetParameters(2, argv, &p), 1);
}

// Only the last component's extension is replaced, so the dot in "v1.2" stays and
// "../v1.2/line.dt1" gives "../v1.2/line.hd". The mark name appears because use_mark_file is 1.
// The XYZ name stays empty with use_xyz_file at 0. Each output name fills only the slot of its own
// format.
TEST(FormswapNamesTest, CompanionsReplaceTheLastComponentsExtension) {
  FormswapParams p;
  p.num_input_files = 2;
  p.dat_infilename = {"../v1.2/line.dt1", "Data/LONGNAME.DZT"};
  p.dat_outfilename = {"out/x.dzt", "Y.DT1"};
  p.use_mark_file = 1;
  FormswapFileNames a = DeriveFileNames(p, 0);
  EXPECT_EQ(a.dat_infilename, "../v1.2/line.dt1");
  EXPECT_EQ(a.inf_infilename, "../v1.2/line.hd");
  EXPECT_EQ(a.mrk_filename, "../v1.2/line.MRK");
  EXPECT_EQ(a.xyz_filename, "");
  EXPECT_EQ(a.dzt_outfilename, "out/x.dzt");
  EXPECT_EQ(a.dt1_outfilename, "");
  FormswapFileNames b = DeriveFileNames(p, 1);
  EXPECT_EQ(b.inf_infilename, "");  // nothing of the earlier file's names is left
  EXPECT_EQ(b.mrk_filename, "Data/LONGNAME.MRK");
  EXPECT_EQ(b.dt1_outfilename, "Y.DT1");
  // A DT1 output brings its HD companion, so "Y.DT1" gives "Y.HD".
  EXPECT_EQ(b.hd_outfilename, "Y.HD");
  EXPECT_EQ(b.dzt_outfilename, "");
}

}  // namespace
