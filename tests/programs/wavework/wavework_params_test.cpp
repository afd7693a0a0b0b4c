// WAVEWORK's command file: the processing queue and the parameter checks.
#include "wavework_params.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "testsupport.h"

namespace {

// Batch and debug modes are switched off before each test, and batch again after it. A test that
// turns batch on, as SummaryShowsValuesBeyondAnyInt does, therefore leaves the next test starting
// from the same modes.
class WaveworkParamsTest : public testing::Test {
 protected:
  void SetUp() override {
    FrameSetBatch(0);
    FrameSetDebug(0);
  }
  void TearDown() override { FrameSetBatch(0); }

  // Writes a command file ("%D" stands for the temporary folder) and runs
  // GetParameters on it.
  int Run(std::string text, WaveworkInfo& info) {
    // Each pass replaces the first %D still left. The four placeholders in kLists all become the
    // fixture's folder, so every name is an absolute path inside it.
    for (size_t at; (at = text.find("%D")) != std::string::npos;) text.replace(at, 2, dir.path);
    WriteFileText(dir.File("run.cmd"), text);
    std::string path = dir.File("run.cmd");
    char prog[] = "wavework";
    // argv is laid out the way main receives it: the program name, then the command file, then a
    // terminating null, with argc 2. path is a named string so that its buffer lives through the
    // call.
    char* argv[] = {prog, path.data(), nullptr};
    return GetParameters(2, argv, &info);
  }
  TempDir dir;
};

// Two inputs and two outputs with matching counts make a list part that passes every check. Queue
// tests append their keywords to it and expect status 0.
const char kLists[] =
    "num_input_files = 2\n"
    "input_filelist[] = %D/A.DZT %D/B.DZT\n"
    "output_filelist[] = %D/C.DZT %D/D.DZT\n";

// One queued step as GetParameters leaves it across proc_type, proc_param and proc_array. The
// defaulted == compares all three, so gain values must also match in order.
struct Step {
  int code;
  double value;
  std::vector<double> array;
  bool operator==(const Step&) const = default;
};
// Lets a failing comparison show each step by its tag, its value and its array.
std::ostream& operator<<(std::ostream& os, const Step& s) {
  os << ProcStepTag(s.code) << "(" << s.value;
  for (double a : s.array) os << " " << a;
  return os << ")";
}

// body is appended after kLists; steps is the whole queue expected, in order.
struct QueueCase {
  const char* name;
  const char* body;
  std::vector<Step> steps;
};
void PrintTo(const QueueCase& c, std::ostream* os) { *os << c.name; }

class WaveworkQueueTest : public WaveworkParamsTest, public testing::WithParamInterface<QueueCase> {};

// Rebuilds the queue from the three parallel arrays, after checking that num_proc equals their
// length. A step that is counted but not stored, or stored but not counted, fails here.
TEST_P(WaveworkQueueTest, QueuesStepsInKeywordOrder) {
  WaveworkInfo info;
  ASSERT_EQ(Run(std::string(kLists) + GetParam().body, info), 0);
  std::vector<Step> got;
  ASSERT_EQ(info.num_proc, int(info.proc_type.size()));
  for (int k = 0; k < info.num_proc; ++k)
    got.push_back({info.proc_type[k], info.proc_param[k], info.proc_array[k]});
  EXPECT_EQ(got, GetParam().steps);
}

// Cutoffs queue one FFT_FILTER only when the partner keyword arrives, with both values times 1e6
// in low, high order. For example, low 10 then high 100 gives {1e7, 1e8}, queued after a VSMOOTH
// that stood between them. Even windows and spatial medians are raised by one (10 to 11, 4 to 5),
// while the odd temporal median 7 stays. An out-of-range vsmooth of -1 queues the stored 3 again.
// A gain list may run over several lines, and one shorter than its count withdraws the pending
// step.
INSTANTIATE_TEST_SUITE_P(
    Keywords, WaveworkQueueTest,
    testing::Values(
        QueueCase{"SmoothingTwiceRunsTwice", "vsmooth = 4\nhsmooth = 2\nvsmooth = 4\n",
                  {{VSMOOTH, 4, {}}, {HSMOOTH, 2, {}}, {VSMOOTH, 4, {}}}},
        QueueCase{"OutOfRangeValueRequeuesStoredOne", "vsmooth = 3\nvsmooth = -1\n", {{VSMOOTH, 3, {}}, {VSMOOTH, 3, {}}}},
        QueueCase{"LowCutoffAloneQueuesNothing", "low_freq_cutoff = 10\n", {}},
        QueueCase{"FftPairQueuedAtSecondKeyword", "low_freq_cutoff = 10\nvsmooth = 2\nhigh_freq_cutoff = 100\n",
                  {{VSMOOTH, 2, {}}, {FFT_FILTER, 2.0, {1e7, 1e8}}}},
        QueueCase{"TwoPairsTwoFilters",
                  "high_freq_cutoff = 100\nlow_freq_cutoff = 10\nlow_freq_cutoff = 20\nhigh_freq_cutoff = 200\n",
                  {{FFT_FILTER, 2.0, {1e7, 1e8}}, {FFT_FILTER, 2.0, {2e7, 2e8}}}},
        QueueCase{"SecondValueBeforePartnerIgnored", "low_freq_cutoff = 10\nlow_freq_cutoff = 20\nhigh_freq_cutoff = 100\n",
                  {{FFT_FILTER, 2.0, {1e7, 1e8}}}},
        QueueCase{"WindowOfOneQueuesNothing", "wind_bckgrnd_rem = 1\n", {}},
        QueueCase{"EvenWindowRaised", "wind_bckgrnd_rem = 10\nwind_forgrnd_rem = 4\n", {{WIND_REM, 11, {}}, {WIND_DIFF, 5, {}}}},
        QueueCase{"EvenMedianRaised", "spatial_median = 4\ntemporal_median = 7\n", {{SPAT_MED, 5, {}}, {TEMP_MED, 7, {}}}},
        QueueCase{"GainListOverLines", "num_gain_off = 3\ngain_off[] = 1\n 2.5\n3\n", {{RG_OFF, 3, {1, 2.5, 3}}}},
        QueueCase{"ShortGainListWithdrawsStep", "vsmooth = 1\nnum_gain_off = 3\ngain_off[] = 1 2\nhsmooth = 2\n",
                  {{VSMOOTH, 1, {}}, {HSMOOTH, 2, {}}}},
        QueueCase{"CountGivenAgainWhilePendingReplacesIt", "num_gain_on = 2\nnum_gain_on = 3\ngain_on[] = 4 5 6\n",
                  {{RG_ON, 3, {4, 5, 6}}}},
        QueueCase{"WithdrawnStepDoesNotShiftAnotherPendingList",
                  "num_gain_off = 2\nnum_gain_on = 2\ngain_off[] = 1\ngain_on[] = 4 5\n", {{RG_ON, 2, {4, 5}}}},
        QueueCase{"GainCountWithoutListWithdrawn", "num_gain_on = 2\nstack = 3\n", {{STACK, 3, {}}}},
        QueueCase{"GainListWithoutCountIgnored", "gain_on[] = 4 5\n", {}},
        QueueCase{"InstAmpBlocksInstPow", "inst_amp = \"TRUE\"\ninst_pow = \"TRUE\"\n", {{INST_AMP, 1, {}}}},
        QueueCase{"AmpAdjustAndInvalidValue",
                  "amp_adjust = 0.5\namp_adjust = \"other\"\namp_adjust = \"INVALID_VALUE\"\n",
                  {{AMP_ADJUST, 0.5, {}}, {AMP_ADJUST, 0.5, {}}}},
        QueueCase{"NeutralValuesQueueNothing",
                  "amp_scale = 1\nstack = 0\nsamp_slide = 0\ntrace_equalize = -1\nglob_bckgrnd_rem = \"FALSE\"\n", {}},
        QueueCase{"MixedOrderKept",
                  "trace_equalize = -2\nglob_forgrnd_rem = 1\namp_scale = 2\nsamp_slide = -3\n"
                  "glob_bckgrnd_rem = \"true\" ; on\nstack = 3\ninst_pow = 1\n",
                  {{TRACE_EQUALIZE, -2, {}}, {GLOB_DIFF, 1, {}}, {AMP_SCALE, 2, {}}, {SAMP_SLIDE, -3, {}},
                   {GLOB_REM, 1, {}}, {STACK, 3, {}}, {INST_POW, 1, {}}}}),
    [](const testing::TestParamInfo<QueueCase>& i) { return std::string(i.param.name); });

// Keyword names are read in any case, and GetParameters resets the record. The second run on the
// same info gets preprocFFT 1 back, although the first run set it to 0.
TEST_F(WaveworkParamsTest, DefaultsAndSimpleSettings) {
  WaveworkInfo info;
  ASSERT_EQ(Run(std::string(kLists) + "CHANNEL = 2\nPREPROCFFT = \"false\"\n", info), 0);
  // CHANNEL = 2 is stored as 1, one below the written value, while channel = 0 below stays 0.
  EXPECT_EQ(info.channel, 1);
  EXPECT_EQ(info.preprocFFT, 0);
  EXPECT_EQ(info.first_trace, -1);
  EXPECT_EQ(info.trace_equalize, -1);
  EXPECT_EQ(info.amp_adjust, INVALID_VALUE);
  EXPECT_EQ(info.dat_infilename, (std::vector<std::string>{dir.File("A.DZT"), dir.File("B.DZT")}));
  ASSERT_EQ(Run(std::string(kLists) + "channel = 0\n", info), 0);
  EXPECT_EQ(info.channel, 0);
  EXPECT_EQ(info.preprocFFT, 1);
}

// An empty refused string is found at position 0 of any text, so cases that give none check only
// the status.
struct StatusCase {
  const char* name;
  const char* text;
  int status;
  const char* refused = "";  // the refused setting the run ends on, if any
};
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class WaveworkStatusTest : public WaveworkParamsTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(WaveworkStatusTest, ChecksListsAndNames) {
  // Existing inputs, so that different spellings resolve to the same file.
  WriteFileText(dir.File("A.DZT"), "a");
  WriteFileText(dir.File("B.DZT"), "b");
  // L.DT1 with its L.HD lets an output named l.hd be caught as the input's HD companion.
  WriteFileText(dir.File("L.DT1"), "l");
  WriteFileText(dir.File("L.HD"), "h");
  // sub has to exist for %D/sub/../a.dzt to resolve to the folder that holds A.DZT.
  std::filesystem::create_directory(dir.File("sub"));
  WaveworkInfo info;
  // refused_setting lives in the shared program frame. It is cleared before the run so it holds
  // only this case's refusal, and again after so that no later test sees it.
  ProgramFrame().refused_setting.clear();
  EXPECT_EQ(Run(GetParam().text, info), GetParam().status);
  EXPECT_NE(ProgramFrame().refused_setting.find(GetParam().refused), std::string::npos)
      << ProgramFrame().refused_setting;
  ProgramFrame().refused_setting.clear();
}

// Status 3 and 4 mark a missing or short output and input list. Status 5 marks an output that
// names an input or an input DT1's HD file, and 6 two outputs that name one file. Lower case, '.'
// and '..' spellings count as the same name, and Y.DT1 clashes with y.hd through its HD companion.
// A count raised after both lists fails on the output list, and one raised between them fails on
// the input list. A short input list is refused with a message and still returns 0.
INSTANTIATE_TEST_SUITE_P(
    Checks, WaveworkStatusTest,
    testing::Values(
        StatusCase{"Good", kLists, 0},
        StatusCase{"NoOutputList", "num_input_files = 1\ninput_filelist[] = %D/A.DZT\n", 3},
        StatusCase{"NoInputList", "num_input_files = 1\noutput_filelist[] = %D/C.DZT\n", 4},
        // Refused for its length (the run's one message), not reported missing.
        StatusCase{"ShortInputListIsRefused", "num_input_files = 2\ninput_filelist[] = %D/A.DZT\noutput_filelist[] = %D/C.DZT %D/D.DZT\n", 0,
                   "num_input_files = 2, but input_filelist[] names 1 file"},
        StatusCase{"CountRaisedAfterLists", "num_input_files = 1\ninput_filelist[] = %D/A.DZT\noutput_filelist[] = %D/C.DZT\nnum_input_files = 3\n", 3},
        StatusCase{"CountRaisedBetweenLists", "num_input_files = 1\ninput_filelist[] = %D/A.DZT\nnum_input_files = 2\noutput_filelist[] = %D/C.DZT %D/D.DZT\n", 4},
        StatusCase{"InputInOutputList", "num_input_files = 2\ninput_filelist[] = %D/A.DZT %D/B.DZT\noutput_filelist[] = %D/B.DZT %D/C.DZT\n", 5},
        StatusCase{"InputAsOtherSpelling", "num_input_files = 1\ninput_filelist[] = %D/A.DZT\noutput_filelist[] = %D/sub/../a.dzt\n", 5},
        StatusCase{"OutputOverInputHd", "num_input_files = 1\ninput_filelist[] = %D/L.DT1\noutput_filelist[] = %D/l.hd\n", 5},
        StatusCase{"OutputTwice", "num_input_files = 2\ninput_filelist[] = %D/A.DZT %D/B.DZT\noutput_filelist[] = %D/C.DZT %D/C.DZT\n", 6},
        StatusCase{"OutputTwiceOtherSpelling", "num_input_files = 2\ninput_filelist[] = %D/A.DZT %D/B.DZT\noutput_filelist[] = %D/X.DZT %D/./x.dzt\n", 6},
        StatusCase{"OutputHdCompanionsClash", "num_input_files = 2\ninput_filelist[] = %D/A.DZT %D/B.DZT\noutput_filelist[] = %D/Y.DT1 %D/y.hd\n", 6}),
    [](const testing::TestParamInfo<StatusCase>& i) { return std::string(i.param.name); });

// The expected status is computed from MAX_PROC_FUNCS, while the message checked below states the
// limit as 100.
TEST_F(WaveworkParamsTest, MoreThanOneHundredStepsIsRefused) {
  for (int n : {100, 101}) {
    std::string text = kLists;
    for (int i = 0; i < n; ++i) text += "stack = 2\n";
    WaveworkInfo info;
    EXPECT_EQ(Run(text, info), n > MAX_PROC_FUNCS ? 7 : 0) << n;
  }
  EXPECT_STREQ(GetParametersMsg[7], "GetCmdFileArgs() ERROR: More than 100 processing steps requested.");
}

// A command file name without an extension gets .cmd added, and when that file is absent the
// status is 2. With argc 1 the status is 1 and the usage line goes to stdout.
TEST_F(WaveworkParamsTest, MissingCommandFileAndMissingArgument) {
  WaveworkInfo info;
  char prog[] = "wavework";
  std::string missing = dir.File("nothing");
  char* argv[] = {prog, missing.data(), nullptr};
  EXPECT_EQ(GetParameters(2, argv, &info), 2);
  EXPECT_EQ(info.cmd_filename, dir.File("nothing.cmd"));
  testing::internal::CaptureStdout();
  EXPECT_EQ(GetParameters(1, argv, &info), 1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("  Usage: WAVEWORK cmd_filename\n"), std::string::npos);
}

// Multipliers and shifts beyond any int (a command file's reals go up to
// 1e15) are shown as they were read; the summary never turns them into an
// int.
TEST_F(WaveworkParamsTest, SummaryShowsValuesBeyondAnyInt) {
  // 3e9 is above the largest 32-bit int, 2147483647, and -1e15 is far below the smallest, so any
  // int conversion in the summary would show.
  WaveworkInfo info;
  ASSERT_EQ(Run(std::string(kLists) + "amp_scale = 3e9\namp_adjust = -1e15\n", info), 0);
  // DisplayParameters runs with batch on; TearDown switches it off again.
  FrameSetBatch(1);
  testing::internal::CaptureStdout();
  DisplayParameters(&info);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Amplitude scaling multiplier = 3e+09\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Trace amplitudes will be adjusted (shifted) by -1e+15\n"), std::string::npos) << out;
}

TEST_F(WaveworkParamsTest, HdNamesFollowEachDt1File) {
  WaveworkInfo info;
  info.dat_infilename = {"LONGNAME.DT1", "B.DT1", "C.DZT", "d.dt1", "run.DT1/x.DT1.DT1", "E.DT1"};
  info.dat_outfilename = {"OUTLONG.DT1", "O.DT1", "P.DZT", "q.Dt1", "out/y.dt1", "F.SGY"};
  struct Case { int index; const char* hd_in; const char* hd_out; };
  for (Case c : {Case{0, "LONGNAME.HD", "OUTLONG.HD"}, Case{1, "B.HD", "O.HD"}, Case{2, "", ""},
                 Case{3, "d.hd", "q.HD"}, Case{4, "run.DT1/x.DT1.HD", "out/y.hd"}, Case{5, "E.HD", ""}}) {
    // SelectInputFile also records the index it was given in file_index.
    SelectInputFile(&info, c.index);
    EXPECT_EQ(info.file_index, c.index);
    EXPECT_EQ(info.hd_infilename, c.hd_in);
    EXPECT_EQ(info.hd_outfilename, c.hd_out);
  }
}

}  // namespace
