// What the trace utilities say and write about a line whose header and file
// disagree, a line of no step and a name they cannot open: one warning for
// an HD that states more traces than its DT1 holds, in every program that
// reads such a line; a reversed step of 0 written as 0; a failed output
// named as the user gave it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "platform.h"
#include "testsupport.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A DT1 of 8 traces, 0.5 m apart, whose HD says it holds 12, as a unit
// leaves a line whose last traces were never written.
void WriteShortLine(const TempDir& dir) {
  Dt1Fixture held;
  held.traces = 8;
  held.samples = 240;
  held.time_window_ns = 60;
  held.step = 0.5;
  Dt1Fixture stated = held;
  stated.traces = 12;
  WriteFileBytes(dir.File("LINE.DT1"), MakeDt1File(held));
  WriteFileText(dir.File("LINE.HD"), MakeHdText(stated));
}

struct ShortLineCase {
  const char* program;
  std::vector<std::string> args;
  const char* name;  // as the program names itself
};
void PrintTo(const ShortLineCase& c, std::ostream* os) { *os << c.program; }

class ShortDt1Line : public testing::TestWithParam<ShortLineCase> {};

// The traces present are used, and the user is told, in the same words by
// each program.
TEST_P(ShortDt1Line, IsUsedWithTheOneWarningNamingBothCounts) {
  const ShortLineCase& c = GetParam();
  TempDir dir;
  WriteShortLine(dir);
  const RunResult r = RunProgram(c.program, c.args, dir.path);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, std::string("\n") + c.name +
                             " - WARNING: LINE.DT1 holds 8 whole traces, its HD file says 12; the traces present "
                             "are used.\n"))
      << r.out;
  EXPECT_TRUE(IsRegularFile(dir.File("OUT.DT1")));
}

INSTANTIATE_TEST_SUITE_P(Programs, ShortDt1Line,
                         testing::Values(ShortLineCase{"thinout", {"LINE.DT1", "OUT.DT1", "0", "6", "1", "/b"}, "THINOUT"},
                                         ShortLineCase{"tracepack", {"LINE.DT1", "OUT.DT1", "0", "6", "2", "/b"},
                                                       "TRACEPACK"},
                                         ShortLineCase{"flipline", {"LINE.DT1", "OUT.DT1"}, "FLIPLINE"}),
                         [](const testing::TestParamInfo<ShortLineCase>& i) { return std::string(i.param.program); });

struct ReversedStepCase {
  const char* name;
  double step;
  const char* written;  // the output HD's step line
};
void PrintTo(const ReversedStepCase& c, std::ostream* os) { *os << c.name; }

class FliplineStep : public testing::TestWithParam<ReversedStepCase> {};

// The reversed line's step is the input's negated; a line of no step (a
// stationary antenna) keeps a step of 0, not "-0".
TEST_P(FliplineStep, IsTheInputsNegatedAndZeroStaysZero) {
  const ReversedStepCase& c = GetParam();
  TempDir dir;
  Dt1Fixture f;
  f.traces = 6;
  f.samples = 240;
  f.time_window_ns = 60;
  f.step = c.step;
  WriteDt1Files(dir.File("LINE.DT1"), f, ".HD");
  const RunResult r = RunProgram("flipline", {"LINE.DT1", "REV.DT1"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string hd = ReadFileText(dir.File("REV.HD"));
  EXPECT_TRUE(Has(hd, c.written)) << hd;
  EXPECT_FALSE(Has(hd, "-0.000000")) << hd;
}

INSTANTIATE_TEST_SUITE_P(Steps, FliplineStep,
                         testing::Values(ReversedStepCase{"NoStep", 0.0, "STEP SIZE USED       = 0.000000\r\n"},
                                         ReversedStepCase{"Forward", 0.5, "STEP SIZE USED       = -0.500000\r\n"},
                                         ReversedStepCase{"Backward", -1.5, "STEP SIZE USED       = 1.500000\r\n"}),
                         [](const testing::TestParamInfo<ReversedStepCase>& i) { return std::string(i.param.name); });

// An output TRACEMIX cannot make is named as given: on this system
// "survey/x.dzt" and "SURVEY/X.DZT" are two names.
TEST(TracemixOutput, ThatCannotBeMadeIsNamedAsGiven) {
  TempDir dir;
  DztFixture f;
  f.traces = 6;
  f.samples = 256;
  WriteFileBytes(dir.File("a.dzt"), MakeDztFile(f));
  WriteFileBytes(dir.File("b.dzt"), MakeDztFile(f));
  const RunResult r = RunProgram("tracemix", {"a.dzt", "b.dzt", "gone/x.dzt"}, dir.path);
  EXPECT_EQ(r.status, 5) << r.out;
  EXPECT_TRUE(Has(r.out, "\ngone/x.dzt cannot be written: the folder gone does not exist.\n")) << r.out;
}

}  // namespace
