// Numbers given on the command line of the programs that take them there
// (THINOUT, TRACEPACK, SCANLOOK), read whole by the checked reader: a word
// that is no whole number is refused, naming the argument and the word,
// before anything is written; a sound word still runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "fixtures.h"
#include "testsupport.h"

namespace {

struct NumberArgumentCase {
  const char* name;
  const char* program;
  std::vector<std::string> args;  // LINE.DZT is there; OUT.DZT must appear only on status 0
  // 1 when the word is refused, 0 when the run goes ahead.
  int status;
  // Text the output must hold; refusals include the leading newline, so the message must begin a
  // line.
  std::string said;
};
void PrintTo(const NumberArgumentCase& c, std::ostream* os) { *os << c.name; }

class NumberArgument : public testing::TestWithParam<NumberArgumentCase> {};

TEST_P(NumberArgument, IsReadWholeOrRefusedNamingIt) {
  const NumberArgumentCase& c = GetParam();
  TempDir dir;
  DztFixture line;
  line.traces = 20;
  // A 20-trace DZT, the only file in the folder before the run.
  WriteFileBytes(dir.File("LINE.DZT"), MakeDztFile(line));
  const RunResult r = RunProgram(c.program, c.args, dir.path, "", {"GPR_HEADLESS=1"});
  EXPECT_EQ(r.status, c.status) << r.out;
  EXPECT_NE(r.out.find(c.said), std::string::npos) << c.said << "\n---\n" << r.out;
  // OUT.DZT may exist only after a run that succeeded, so a refusal must come before the output is
  // made.
  EXPECT_EQ(PathExists(dir.File("OUT.DZT")), c.status == 0);
}

// Shared prefixes of the refusal lines; they name the argument's position and its role.
const std::string kThinStart = "\nTHINOUT: argument 3 (START): the value ";
const std::string kPackStack = "\nTRACEPACK: argument 5 (STACK): the value ";

// Worked cases: "2/b" is read as a SKIP of 2 followed by a switch; a missing SKIP is shown as 0;
// "+0" is accepted; "1e1" is refused although its value is whole; an empty word is shown as "".
INSTANTIATE_TEST_SUITE_P(
    Words, NumberArgument,
    testing::Values(
        NumberArgumentCase{"ThinoutStartWord", "thinout", {"LINE.DZT", "OUT.DZT", "abc", "10", "/b"}, 1,
                     kThinStart + "abc is no whole number.\n"},
        NumberArgumentCase{"ThinoutStartFraction", "thinout", {"LINE.DZT", "OUT.DZT", "2.5", "10", "/b"}, 1,
                     kThinStart + "2.5 is no whole number.\n"},
        NumberArgumentCase{"ThinoutEndWithExponent", "thinout", {"LINE.DZT", "OUT.DZT", "0", "1e1", "/b"}, 1,
                     "\nTHINOUT: argument 4 (END): the value 1e1 is no whole number.\n"},
        NumberArgumentCase{"ThinoutSkipWithTail", "thinout", {"LINE.DZT", "OUT.DZT", "0", "10", "2x", "/b"}, 1,
                     "\nTHINOUT: argument 5 (SKIP): the value 2x is no whole number.\n"},
        NumberArgumentCase{"ThinoutSkipBeforeASwitch", "thinout", {"LINE.DZT", "OUT.DZT", "0", "10", "2/b"}, 0,
                     "start = 0  end = 10  skip = 2\n"},
        NumberArgumentCase{"ThinoutFirstAndLast", "thinout", {"LINE.DZT", "OUT.DZT", "-1", "-1", "/b"}, 0,
                     "start = -1  end = -1  skip = 0\n"},
        NumberArgumentCase{"TracepackStackNan", "tracepack", {"LINE.DZT", "OUT.DZT", "0", "10", "nan", "/b"}, 1,
                     kPackStack + "nan is no whole number.\n"},
        NumberArgumentCase{"TracepackStackEmpty", "tracepack", {"LINE.DZT", "OUT.DZT", "0", "10", "", "/b"}, 1,
                     kPackStack + "\"\" is no whole number.\n"},
        NumberArgumentCase{"TracepackEndWord", "tracepack", {"LINE.DZT", "OUT.DZT", "0", "end", "2", "/b"}, 1,
                     "\nTRACEPACK: argument 4 (END): the value end is no whole number.\n"},
        NumberArgumentCase{"TracepackSound", "tracepack", {"LINE.DZT", "OUT.DZT", "+0", "10", "2", "/b"}, 0, "Stacking file"},
        NumberArgumentCase{"ScanlookFirstWord", "scanlook", {"LINE.DZT", "abc"}, 1,
                     "\nSCANLOOK: the first scan abc is no whole number.\n"},
        NumberArgumentCase{"ScanlookLastWithExponent", "scanlook", {"LINE.DZT", "-g261", "0", "1e3"}, 1,
                     "\nSCANLOOK: the last scan 1e3 is no whole number.\n"}),
    [](const testing::TestParamInfo<NumberArgumentCase>& i) { return std::string(i.param.name); });

}  // namespace
