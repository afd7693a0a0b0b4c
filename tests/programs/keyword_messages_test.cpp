// What the programs say about what they were given: a command file that is
// not there, values outside a keyword's domain, lists shorter than their
// count, trace ranges the trace utilities adjust, and arguments refused by
// name.  Each program is run as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "example_commands.h"
#include "fixtures.h"
#include "testsupport.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const std::vector<std::string> kHeadless = {"GPR_HEADLESS=1"};

// ---------------------------------------------------------------- a missing command file
class MissingCommandFile : public testing::TestWithParam<const char*> {};

// Each keyword program is started in an empty temporary folder with a command file name that is
// not there. The run must end with status 1, and the message must give both the name as typed and
// the form with the lower-case extension.
TEST_P(MissingCommandFile, IsNamedWithTheReasonAndIsAParameterError) {
  TempDir dir;
  // Nothing is written into dir before the run, so NOJOB.CMD cannot be found there. kHeadless is
  // passed as extra environment, as in the other keyword runs.
  const RunResult r = RunProgram(GetParam(), {"NOJOB.CMD"}, dir.path, "", kHeadless);
  // The whole output is added to the failure message, so a wrong status shows what the program
  // printed.
  EXPECT_EQ(r.status, 1) << r.out;
  // The other form of the name the reader tried is named too.
  EXPECT_TRUE(Has(r.out, "ERROR: the command file NOJOB.CMD cannot be opened: there is no such file (nor can "
                         "NOJOB.cmd).\n"))
      << r.out;
}

// The parameter is only the program name. No name generator is given, so gtest names the eight
// instances by their index.
INSTANTIATE_TEST_SUITE_P(EveryKeywordProgram, MissingCommandFile,
                         testing::Values("wavework", "formswap", "radscope", "tracewarp", "depthcut", "speedfit",
                                         "midgather", "gridfill"));

// A command file: the example of `example` with `lines` added at its end;
// `first_line` receives the line number of the first one added.
std::string JobWith(const char* example, const std::vector<std::string>& lines, int& first_line) {
  // The example is taken with an empty override list. The test lines are then appended, so the run
  // reads the example's own keywords first.
  std::string text = ExampleCommands(example, {});
  // Without this newline the first added line would join the example's last line. It would then be
  // read as part of that keyword, and the line number reported back would be off by one.
  if (!text.empty() && text.back() != '\n') text += '\n';
  // Lines are counted from 1, so the first added line is the newline count plus one. For example,
  // an example of 40 lines ending in a newline holds 40 newlines, so first_line is 41. An empty
  // example gives 1.
  first_line = int(std::count(text.begin(), text.end(), '\n')) + 1;
  // Every added line gets its own newline, so the line numbers of later added lines are first_line
  // plus their index.
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// ---------------------------------------------------------------- values outside a domain
struct DomainCase {
  // This name becomes the gtest instance name and is also what PrintTo shows. It must therefore be
  // unique and made only of letters, digits and underscores.
  const char* name;
  const char* program;
  const char* example;
  std::vector<std::string> lines;  // added at the end of the example
  int warned_line;                 // which of them the warning is about (0: the first)
  const char* warning;             // after "WARNING: job.cmd line N: "
};
// Without this overload, gtest would print the case as raw bytes in failure messages. With it, the
// case is named.
void PrintTo(const DomainCase& c, std::ostream* os) { *os << c.name; }

class OutOfDomain : public testing::TestWithParam<DomainCase> {};

// The status is not checked, because an ignored value does not have to end the run. Only the
// warning line, with the file, the absolute line and the full text, is required somewhere in the
// output.
TEST_P(OutOfDomain, IsWarnedWithFileLineKeywordAndRange) {
  const DomainCase& c = GetParam();
  TempDir dir;
  int first = 0;
  WriteFileText(dir.File("job.cmd"), JobWith(c.example, c.lines, first));
  const RunResult r = RunProgram(c.program, {"job.cmd"}, dir.path, "", kHeadless);
  const std::string expected =
      "WARNING: job.cmd line " + std::to_string(first + c.warned_line) + ": " + c.warning + "\n";
  EXPECT_TRUE(Has(r.out, expected)) << "expected: " << expected << "\n" << r.out;
}

// The pieces are joined by string literal concatenation, so every argument must be a string
// literal. NOT_INT("0", "channel", "1", "2147483647") becomes: the value "0" of channel cannot be
// read (it must lie from 1 to 2147483647); it is ignored. The same shape also serves real bounds
// such as 0.01 to 0.3.
#define NOT_INT(v, k, lo, hi) "the value \"" v "\" of " k " cannot be read (it must lie from " lo " to " hi "); it is ignored."
// This one is for keywords whose value must be above 0 and at most 1e+15, such as vel_step,
// multiply and total_time.
#define NOT_ABOVE_0(v, k) \
  "the value \"" v "\" of " k " cannot be read (it must be greater than 0 and at most 1e+15); it is ignored."
// Keywords whose domain is not a simple range give the full text instead. Examples are
// num_gain_off, which must be 0 or at least 2, bin_size, the input_datatype set, and inst_pow
// after inst_amp.
INSTANTIATE_TEST_SUITE_P(
    Programs, OutOfDomain,
    testing::Values(
        DomainCase{"WaveworkChannel0", "wavework", "WAVEWORK.CMD", {"channel = 0"}, 0,
                   NOT_INT("0", "channel", "1", "2147483647")},
        DomainCase{"WaveworkStackNegative", "wavework", "WAVEWORK.CMD", {"stack = -3"}, 0,
                   NOT_INT("-3", "stack", "0", "2147483647")},
        DomainCase{"WaveworkMedianNegative", "wavework", "WAVEWORK.CMD", {"spatial_median = -1"}, 0,
                   NOT_INT("-1", "spatial_median", "0", "2147483647")},
        DomainCase{"WaveworkGainCountOne", "wavework", "WAVEWORK.CMD", {"num_gain_off = 1"}, 0,
                   "the value \"1\" of num_gain_off cannot be read (it must be 0 or from 2 to 2147483647); it is "
                   "ignored."},
        DomainCase{"WaveworkCutoffNegative", "wavework", "WAVEWORK.CMD", {"low_freq_cutoff = -5"}, 0,
                   NOT_INT("-5", "low_freq_cutoff", "0", "1e+15")},
        DomainCase{"WaveworkPowerAfterAmplitude", "wavework", "WAVEWORK.CMD",
                   {"inst_amp = \"TRUE\"", "inst_pow = \"TRUE\""}, 1,
                   "inst_pow is not taken while inst_amp is on (only one of them can be applied); it is ignored."},
        DomainCase{"TracewarpSpatialDir2", "tracewarp", "TRACEWARP.CMD", {"spatial_dir = 2"}, 0,
                   NOT_INT("2", "spatial_dir", "0", "1")},
        DomainCase{"TracewarpBinSize0", "tracewarp", "TRACEWARP.CMD", {"bin_size = 0"}, 0,
                   "the value \"0\" of bin_size cannot be read (it must not be 0); it is ignored."},
        DomainCase{"TracewarpTotalTime0", "tracewarp", "TRACEWARP.CMD", {"total_time = -1"}, 0,
                   NOT_ABOVE_0("-1", "total_time")},
        DomainCase{"TracewarpDataType7", "tracewarp", "TRACEWARP.CMD", {"input_datatype = 7"}, 0,
                   "the value \"7\" of input_datatype cannot be read (it must be one of 1, -1, 2, -2, 3, -3, -5, -6, "
                   "4 and 8); it is ignored."},
        DomainCase{"FormswapYear1970", "formswap", "FORMSWAP.CMD", {"year_created = 1970"}, 0,
                   NOT_INT("1970", "year_created", "1980", "2107")},
        DomainCase{"FormswapMonth13", "formswap", "FORMSWAP.CMD", {"month_created = 13"}, 0,
                   NOT_INT("13", "month_created", "0", "12")},
        DomainCase{"FormswapChannel0", "formswap", "FORMSWAP.CMD", {"channel = 0"}, 0,
                   NOT_INT("0", "channel", "1", "2147483647")},
        DomainCase{"FormswapStacks0", "formswap", "FORMSWAP.CMD", {"number_of_stacks = -2"}, 0,
                   NOT_INT("-2", "number_of_stacks", "1", "2147483647")},
        DomainCase{"GridfillMethod3", "gridfill", "GRIDFILL.CMD", {"interp_method = 3"}, 0,
                   NOT_INT("3", "interp_method", "0", "2")},
        DomainCase{"GridfillCount0", "gridfill", "GRIDFILL.CMD", {"num_out = 0"}, 0,
                   NOT_INT("0", "num_out", "1", "2147483647")},
        DomainCase{"RadscopeVelocity", "radscope", "RADSCOPE.CMD", {"hyp_vel = 0.5"}, 0,
                   NOT_INT("0.5", "hyp_vel", "0.01", "0.3")},
        DomainCase{"RadscopeLayers11", "radscope", "RADSCOPE.CMD", {"num_layers = 11"}, 0,
                   NOT_INT("11", "num_layers", "0", "10")},
        DomainCase{"RadscopeChannel0", "radscope", "RADSCOPE.CMD", {"channel = 0"}, 0,
                   NOT_INT("0", "channel", "1", "2147483647")},
        DomainCase{"SpeedfitVelocityStep0", "speedfit", "SPEEDFIT.CMD", {"vel_step = 0"}, 0,
                   NOT_ABOVE_0("0", "vel_step")},
        DomainCase{"DepthcutMultiply0", "depthcut", "DEPTHCUT.CMD", {"multiply = 0"}, 0,
                   NOT_ABOVE_0("0", "multiply")}),
    [](const testing::TestParamInfo<DomainCase>& i) { return std::string(i.param.name); });
#undef NOT_INT
#undef NOT_ABOVE_0

// ---------------------------------------------------------------- lists shorter than their count
struct ShortListCase {
  // This is the instance name used by gtest and PrintTo, so it must be unique and a valid
  // identifier.
  const char* name;
  const char* program;
  const char* example;
  std::vector<std::string> lines;  // the count, then the list (its line is the second)
  const char* error;               // after "ERROR: job.cmd line N: "
  const char* misleading;          // what the run said instead
};
void PrintTo(const ShortListCase& c, std::ostream* os) { *os << c.name; }

class ShortList : public testing::TestWithParam<ShortListCase> {};

// The run must stop with status 1 at the list line and name both the count and the items it found.
// The text the run prints when the short list goes unnoticed must not appear.
TEST_P(ShortList, IsTheRunsMessageNamingCountAndItems) {
  const ShortListCase& c = GetParam();
  TempDir dir;
  int first = 0;
  WriteFileText(dir.File("job.cmd"), JobWith(c.example, c.lines, first));
  const RunResult r = RunProgram(c.program, {"job.cmd"}, dir.path, "", kHeadless);
  EXPECT_EQ(r.status, 1) << r.out;
  const std::string expected = "ERROR: job.cmd line " + std::to_string(first + 1) + ": " + c.error + "\n";
  EXPECT_TRUE(Has(r.out, expected)) << "expected: " << expected << "\n" << r.out;
  // This text comes from a later step. It would appear only if the program had run on with the
  // short list.
  EXPECT_FALSE(Has(r.out, c.misleading)) << r.out;
}

// Several cases put the missing items on note lines starting with ';' right after the list. For
// example, layer_rdp[] = 9 followed by "; and 16" must still count as 1 item against num_layers =
// 2.
INSTANTIATE_TEST_SUITE_P(
    Programs, ShortList,
    testing::Values(
        // The note lines after the list are not taken as its items.
        ShortListCase{"WaveworkGainOn", "wavework", "WAVEWORK.CMD",
                      {"num_gain_on = 3", "gain_on[] = 0 10", "; the third point", ";"},
                      "num_gain_on = 3, but gain_on[] holds 2 items: 0 10", "No data processing was requested."},
        ShortListCase{"GridfillPositions", "gridfill", "GRIDFILL.CMD", {"num_out = 3", "out_indep[] = 0 1"},
                      "num_out = 3, but out_indep[] holds 2 items: 0 1", "out_start or out_stop are invalid."},
        ShortListCase{"RadscopeLayers", "radscope", "RADSCOPE.CMD", {"num_layers = 2", "layer_rdp[] = 9", "; and 16"},
                      "num_layers = 2, but layer_rdp[] holds 1 item: 9",
                      "Depth correction requested but no model given."},
        ShortListCase{"RadscopeLayerModes", "radscope", "RADSCOPE.CMD",
                      {"num_layers = 2", "layer_mode[] = \"D\"", "; \"E\""},
                      "num_layers = 2, but layer_mode[] holds 1 item: \"D\"",
                      "Depth correction requested but no model given."},
        ShortListCase{"FormswapGainPoints", "formswap", "FORMSWAP.CMD", {"num_gain_pts = 3", "gain_pts[] = 0 6"},
                      "num_gain_pts = 3, but gain_pts[] holds 2 items: 0 6", "FORMSWAP finished."}),
    [](const testing::TestParamInfo<ShortListCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- THINOUT and TRACEPACK ranges
struct RangeCase {
  const char* name;
  const char* program;
  std::vector<std::string> range;  // START END and, for TRACEPACK, STACK
  // This is the expected exit status: 0 when END is adjusted or taken as given, and 4 when START
  // leaves no trace after it.
  int status;
  const char* said;  // a line the run prints; nullptr: no line about END
};
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class ShrinkRange : public testing::TestWithParam<RangeCase> {};

// The program gets the input, the output, the range and then "/b", with no kHeadless environment.
// It must adjust an END that is not usable and report this.
TEST_P(ShrinkRange, EndReplacedByTheLastTraceIsSaid) {
  const RangeCase& c = GetParam();
  TempDir dir;
  DztFixture f;
  // With ten traces every adjusting message names 9 as the last trace. The cases rely on that
  // number.
  f.traces = 10;
  WriteFileBytes(dir.File("LINE.DZT"), MakeDztFile(f));
  std::vector<std::string> args = {"LINE.DZT", "OUT.DZT"};
  // The range words follow the two file names, in the order the case lists them.
  args.insert(args.end(), c.range.begin(), c.range.end());
  args.push_back("/b");
  const RunResult r = RunProgram(c.program, args, dir.path);
  EXPECT_EQ(r.status, c.status) << r.out;
  // When no line is expected, no message about END may appear at all. This covers END 9 and END
  // -1, which must be taken without comment.
  if (c.said != nullptr)
    EXPECT_TRUE(Has(r.out, c.said)) << r.out;
  else
    EXPECT_FALSE(Has(r.out, "is taken as END")) << r.out;
}

// An END not after START, such as 5 after 5 or 3 after 8, or an END past 9, such as 50, is
// replaced by 9 with status 0. START 9 with END -1, and TRACEPACK's START 12 with END -1, end with
// status 4 and the (end - start) error.
INSTANTIATE_TEST_SUITE_P(
    Programs, ShrinkRange,
    testing::Values(
        RangeCase{"ThinoutEndAtStart", "thinout", {"5", "5"}, 0,
                  " ...\nTHINOUT: END 5 is not after START; the last trace, 9, is taken as END.\n"},
        RangeCase{"ThinoutEndBeforeStart", "thinout", {"8", "3"}, 0,
                  " ...\nTHINOUT: END 3 is not after START; the last trace, 9, is taken as END.\n"},
        RangeCase{"ThinoutEndPastTheLast", "thinout", {"0", "50"}, 0,
                  " ...\nTHINOUT: END 50 is past the last trace; the last trace, 9, is taken as END.\n"},
        RangeCase{"ThinoutEndIsTheLast", "thinout", {"0", "9"}, 0, nullptr},
        RangeCase{"ThinoutEndMinusOne", "thinout", {"2", "-1"}, 0, nullptr},
        RangeCase{"ThinoutStartAtTheLast", "thinout", {"9", "-1"}, 4, "THINOUT - ERROR: (end - start) is less than 1.\n"},
        RangeCase{"TracepackEndAtStart", "tracepack", {"5", "5", "2"}, 0,
                  " ...\nTRACEPACK: END 5 is not after START; the last trace, 9, is taken as END.\n"},
        RangeCase{"TracepackEndBeforeStart", "tracepack", {"6", "1", "2"}, 0,
                  " ...\nTRACEPACK: END 1 is not after START; the last trace, 9, is taken as END.\n"},
        RangeCase{"TracepackEndPastTheLast", "tracepack", {"0", "10", "2"}, 0,
                  " ...\nTRACEPACK: END 10 is past the last trace; the last trace, 9, is taken as END.\n"},
        RangeCase{"TracepackEndMinusOne", "tracepack", {"0", "-1", "3"}, 0, nullptr},
        RangeCase{"TracepackStartPastTheLast", "tracepack", {"12", "-1", "2"}, 4,
                  "TRACEPACK - ERROR: (end - start) is less than 1.\n"}),
    [](const testing::TestParamInfo<RangeCase>& i) { return std::string(i.param.name); });

// An input that is not there is no matter of format: both programs end with
// status 1 and send no one to FORMSWAP.
class ShrinkMissingInput : public testing::TestWithParam<std::vector<std::string>> {};

// The folder is left empty, so the named input is absent. Both programs get the same words, -1 -1
// 2 /b, after the file names.
TEST_P(ShrinkMissingInput, EndsWithOneStatusAndNoConversionAdvice) {
  TempDir dir;
  // Element 0 of the parameter is the program and element 1 is the missing input name.
  const RunResult r = RunProgram(GetParam()[0], {GetParam()[1], "OUT.DZT", "-1", "-1", "2", "/b"}, dir.path);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(Has(r.out, "file or path name not found")) << r.out;
  // Any mention of FORMSWAP would send the user to convert a file that does not exist, so it must
  // be absent.
  EXPECT_FALSE(Has(r.out, "FORMSWAP")) << r.out;
}

// Each program is tried with a missing name of each of the two extensions.
INSTANTIATE_TEST_SUITE_P(Programs, ShrinkMissingInput,
                         testing::Values(std::vector<std::string>{"thinout", "NONE.DZT"},
                                         std::vector<std::string>{"tracepack", "NONE.DZT"},
                                         std::vector<std::string>{"thinout", "NONE.DT1"},
                                         std::vector<std::string>{"tracepack", "NONE.DT1"}));

// ---------------------------------------------------------------- arguments named when refused
struct ArgumentCase {
  const char* name;
  const char* program;
  std::vector<std::string> args;  // after the data file LINE.DZT
  // This is the expected exit status: 4 for markfind's max_ticks and 1 for scanlook's graphics
  // mode.
  int status;
  // The expected text is searched for anywhere in the output. The scanlook texts begin with a
  // newline, so they must start a line.
  const char* said;
};
void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class RefusedArgument : public testing::TestWithParam<ArgumentCase> {};

// A twelve-trace LINE.DZT comes first, then the case's arguments. Each run gets kHeadless, and the
// refused argument must be named as the user typed it.
TEST_P(RefusedArgument, IsNamed) {
  const ArgumentCase& c = GetParam();
  TempDir dir;
  DztFixture f;
  f.traces = 12;
  WriteFileBytes(dir.File("LINE.DZT"), MakeDztFile(f));
  std::vector<std::string> args = {"LINE.DZT"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const RunResult r = RunProgram(c.program, args, dir.path, "", kHeadless);
  EXPECT_EQ(r.status, c.status) << r.out;
  EXPECT_TRUE(Has(r.out, c.said)) << r.out;
}

// markfind refuses a max_ticks of 0 or a word with the same message. scanlook refuses a -g code it
// does not list, a word, or 0.
INSTANTIATE_TEST_SUITE_P(
    Programs, RefusedArgument,
    testing::Values(
        ArgumentCase{"MarkfindMaxTicks0", "markfind", {"0", "M.MRK"}, 4,
                     "ERROR: max_ticks \"0\" is not a whole number of at least 1.\n"},
        ArgumentCase{"MarkfindMaxTicksWord", "markfind", {"abc", "M.MRK"}, 4,
                     "ERROR: max_ticks \"abc\" is not a whole number of at least 1.\n"},
        ArgumentCase{"ScanlookUnknownMode", "scanlook", {"-g999"}, 1,
                     "\nGraphics mode 999 cannot be used: it is no video code of the usage's table"},
        ArgumentCase{"ScanlookModeWord", "scanlook", {"-gabc"}, 1,
                     "\nThe video code of -gabc is not a whole number above 0.\n"},
        ArgumentCase{"ScanlookMode0", "scanlook", {"-g0"}, 1, "\nThe video code of -g0 is not a whole number above 0.\n"}),
    [](const testing::TestParamInfo<ArgumentCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- names as given
// WAVEWORK names the file it is writing, and a failed step's message once.
TEST(WaveworkMessages, SavingNamesTheOutput) {
  // The job is the WAVEWORK example with one input and one output named. The run must end with
  // status 0 and announce the output, not the input, as the file being saved.
  TempDir dir;
  DztFixture f;
  f.traces = 8;
  WriteFileBytes(dir.File("line.dzt"), MakeDztFile(f));
  // The three pairs set the file count and the two lists, so the job reads line.dzt from dir and
  // writes out.dzt there.
  WriteFileText(dir.File("job.cmd"),
                ExampleCommands("WAVEWORK.CMD",
                                {{"num_input_files", "1"}, {"input_filelist[]", "line.dzt"}, {"output_filelist[]", "out.dzt"}}));
  const RunResult r = RunProgram("wavework", {"job.cmd"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "Saving file out.dzt ...")) << r.out;
  EXPECT_FALSE(Has(r.out, "Saving file line.dzt")) << r.out;
}

// A step that fails the file: ProcessGprData's message once on the console
// and once in the log, beside the step's own line.
TEST(WaveworkMessages, FailedStepIsReportedOnce) {
  // This is the same one-file job with hsmooth set to 1, which here makes a processing step fail
  // the file. The run must then end with status 2.
  TempDir dir;
  DztFixture f;
  f.traces = 8;
  WriteFileBytes(dir.File("line.dzt"), MakeDztFile(f));
  WriteFileText(dir.File("job.cmd"), ExampleCommands("WAVEWORK.CMD", {{"num_input_files", "1"},
                                                                      {"input_filelist[]", "line.dzt"},
                                                                      {"output_filelist[]", "out.dzt"},
                                                                      {"hsmooth", "1"}}));
  const RunResult r = RunProgram("wavework", {"job.cmd"}, dir.path);
  EXPECT_EQ(r.status, 2) << r.out;
  // The message must appear exactly once in each place. The console count and the log count are
  // checked separately below.
  const std::string message = "ProcessGprData() ERROR: Processing function reported error. See log file.";
  // Each search starts one character after the last match, so overlapping matches would also be
  // counted. Text that lacks the message gives 0.
  auto count = [&](const std::string& text) {
    size_t n = 0;
    for (size_t at = text.find(message); at != std::string::npos; at = text.find(message, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(r.out), 1u) << r.out;
  // The log is read from the working folder under the name wavework_s.log.
  const std::string log = ReadFileText(dir.File("wavework_s.log"));
  EXPECT_EQ(count(log), 1u) << log;
  // The step's own line must stand in the log beside the single copy of the general message.
  EXPECT_TRUE(Has(log, "HSMOOTH: ")) << log;
}

// PROBEFILE shows the name the user gave, letter case and all.
TEST(ProbefileMessages, ShowsTheNameAsGiven) {
  // The input is written under a mixed-case name. The output must show it exactly like that, and
  // never in the all-capitals form.
  TempDir dir;
  DztFixture f;
  WriteFileBytes(dir.File("Line_a.dzt"), MakeDztFile(f));
  const RunResult r = RunProgram("probefile", {"Line_a.dzt"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "Line_a.dzt")) << r.out;
  EXPECT_FALSE(Has(r.out, "LINE_A.DZT")) << r.out;
}

}  // namespace
