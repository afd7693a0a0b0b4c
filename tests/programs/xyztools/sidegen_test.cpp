// PATHGEN and TICKGEN end to end: the files byte for byte, the counts a
// file can hold, refused arguments, unwritable outputs, and the files read
// back through the suite's XYZ and MRK readers.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "gen_io.h"
#include "output_safety.h"
#include "platform.h"
#include "sidegen.h"
#include "testsupport.h"

namespace {

// Substring test used for the checks on the captured output.
bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// A run that must succeed silently and leave exactly the file in bytes.
struct FileCase {
  const char* name;
  const char* program;
  std::vector<std::string> args;  // the output file is "out"
  const char* bytes;              // the file as it must be on disk
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class SideGenFileTest : public testing::TestWithParam<FileCase> {};

// Success prints nothing at all; any text on the output fails the case.
TEST_P(SideGenFileTest, WritesTheFileByteForByteWithDosLineEnds) {
  const FileCase& c = GetParam();
  TempDir dir;
  RunResult r = RunProgram(c.program, c.args, dir.path);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadFileText(dir.File("out")), c.bytes);
  // Only "out" remains, so a temporary file used while writing must be gone.
  EXPECT_EQ(ReadFolderFiles(dir.path).size(), 1u);  // no temporary left behind
}

// pathgen takes filename, count, xstart, xstep, ystart, ystep and zelev. The count is
// right-aligned in 5 columns and coordinates get three decimals. A zero or negative count writes
// only the header, negatives as they are. tickgen takes start, step, count and filename. A
// fractional step is accepted while every written value is whole, as with a single value.
INSTANTIATE_TEST_SUITE_P(
    Cases, SideGenFileTest,
    testing::Values(
        FileCase{"PathThreeStations", "pathgen", {"out", "3", "0", "1.5", "10", "0", "2"},
                 "    3\r\n   0.000   10.000    2.000\r\n   1.500   10.000    2.000\r\n"
                 "   3.000   10.000    2.000\r\n"},
        FileCase{"PathZeroStations", "pathgen", {"out", "0", "0", "1", "0", "1", "0"}, "    0\r\n"},
        FileCase{"PathNegativeCount", "pathgen", {"out", "-3", "0", "1", "0", "1", "0"}, "   -3\r\n"},
        FileCase{"PathExtraArgumentsIgnored", "pathgen", {"out", "1", "2", "1", "3", "1", "4", "extra"},
                 "    1\r\n   2.000    3.000    4.000\r\n"},
        FileCase{"PathWideCoordinateKeepsOneBlank", "pathgen", {"out", "2", "-1234.5", "1", "0", "0", "7"},
                 "    2\r\n-1234.500    0.000    7.000\r\n-1233.500    0.000    7.000\r\n"},
        FileCase{"TickMillionStepHasNoExponent", "tickgen", {"0", "1e6", "3", "out"},
                 "3\r\n0\r\n1000000\r\n2000000\r\n"},
        FileCase{"TickSevenDigitsWrittenWhole", "tickgen", {"1234567", "1000000", "2", "out"},
                 "2\r\n1234567\r\n2234567\r\n"},
        FileCase{"TickWholeValuesOfAFractionalStep", "tickgen", {"1", "0.5", "1", "out"}, "1\r\n1\r\n"},
        FileCase{"TickSignedCountWord", "tickgen", {"+3", "+2", "+2", "out"}, "2\r\n3\r\n5\r\n"},
        FileCase{"TickZeroCount", "tickgen", {"5", "5", "0", "out"}, "0\r\n"},
        FileCase{"TickNegativeCount", "tickgen", {"5", "5", "-3", "out"}, "-3\r\n"}),
    [](const testing::TestParamInfo<FileCase>& i) { return std::string(i.param.name); });

// The case with the largest count is checked by its size and ends, not its bytes.
TEST(SideGenTest, LargestCountWritesEveryLine) {
  // The largest count a file can hold is 32767.
  TempDir dir;
  ASSERT_EQ(RunProgram("tickgen", {"0", "1", "32767", "out"}, dir.path).status, 0);
  std::string text = ReadFileText(dir.File("out"));
  // The header "32767\r\n" and the first value "0\r\n" make the first 10 characters.
  EXPECT_EQ(text.substr(0, 10), "32767\r\n0\r\n");
  EXPECT_EQ(text.substr(text.size() - 7), "32766\r\n");
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  // 32767 values plus the header line give 32768 line ends.
  EXPECT_EQ(lines, 32768u);
}

// A run that must fail with status 1, print message somewhere in its output and create nothing.
struct RefusedCase {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  std::string message;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class SideGenRefusedTest : public testing::TestWithParam<RefusedCase> {};

// A refused argument says what is wrong: the usage when arguments are
// missing, else the limit the value breaks.
TEST_P(SideGenRefusedTest, SaysWhatIsWrongExitsOneAndCreatesNoFile) {
  const RefusedCase& c = GetParam();
  TempDir dir;
  RunResult r = RunProgram(c.program, c.args, dir.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.out, c.message)) << r.out;
  // The folder starts empty, so any file at all means something was written before the refusal.
  EXPECT_TRUE(ReadFolderFiles(dir.path).empty());
}

// A missing argument prints the full usage; its head and tail are checked apart.
const char kPathUsageHead[] =
    "\n###############################################################################\n"
    "  Usage:  PATHGEN filename num_stations xstart xstep ystart ystep zelev\n\n";
const char kPathUsageTail[] =
    "  This program creates a simple XYZ file.\n"
    "  Example: PATHGEN file1.xyz 5 0.0 1.0 11.0 0.0 0.0\n"
    "  The output XYZ file would look like:\n"
    "    5\n"
    "  0.0 11.0 0.0\n  1.0 11.0 0.0\n  2.0 11.0 0.0\n  3.0 11.0 0.0\n  4.0 11.0 0.0\n"
    "  Version 1.0 - Last Revision Date: March 13, 2000 at 10:55:44      \n"
    "###############################################################################\n";
const char kTickUsage[] = "\nUsage: TICKGEN start step num filename\n";
// Shown when a parsed, finite coordinate or a station it implies lies beyond 1e15 in size, as
// opposed to a word that is no finite number.
const char kPathValues[] = "\nPATHGEN: every coordinate must be a finite number of at most 1e15; no file made.\n";
// A tick value the MRK readers would refuse, named.
std::string TickValue(const char* value) {
  return std::string("\nTICKGEN: the tick value ") + value +
         " is no whole number from 0 to 2147483647, as an MRK file holds; no file made.\n";
}
// An argument that is no number of its kind, named with its place.
std::string Argument(const char* program, int index, const char* name, const std::string& word, const char* kind) {
  return std::string("\n") + program + ": argument " + std::to_string(index) + " (" + name + "): the value " + word +
         " is no " + kind + "; no file made.\n";
}

// Counts must lie from -32768 to 32767; 99999999999 is named as typed. 310 nines overflow a double
// and are "no finite number", while 1 followed by 308 zeros is finite and breaks the 1e15 limit.
// With ystart 9e14 and ystep 1e14 the third station's 1.1e15 is refused. Tick values follow the
// sums: 0 + 3 × 1e9 = 3000000000, 2147483646 + 2 = 2147483648 and 1234567 − 2469134 = −1234567.
INSTANTIATE_TEST_SUITE_P(
    Cases, SideGenRefusedTest,
    testing::Values(
        RefusedCase{"PathSixArguments", "pathgen", {"out", "3", "0", "1", "0", "1"}, kPathUsageHead},
        RefusedCase{"PathUsageTail", "pathgen", {}, kPathUsageTail},
        RefusedCase{"PathCount32768", "pathgen", {"out", "32768", "0", "1", "0", "1", "0"},
                    "\nPATHGEN: the number of stations (32768) must lie within -32768 ... 32767; no file made.\n"},
        RefusedCase{"PathCount40000", "pathgen", {"out", "40000", "0", "1", "0", "1", "0"},
                    "\nPATHGEN: the number of stations (40000) must lie within -32768 ... 32767; no file made.\n"},
        RefusedCase{"PathCountBelowRange", "pathgen", {"out", "-32769", "0", "1", "0", "1", "0"},
                    "\nPATHGEN: the number of stations (-32769) must lie within -32768 ... 32767; no file made.\n"},
        RefusedCase{"TickThreeArguments", "tickgen", {"0", "1", "3"}, kTickUsage},
        RefusedCase{"TickCount40000", "tickgen", {"0", "1", "40000", "out"},
                    "\nTICKGEN: the number of tick values (40000) must lie within -32768 ... 32767; no file made.\n"},
        RefusedCase{"TickCount65536", "tickgen", {"0", "1", "65536", "out"},
                    "\nTICKGEN: the number of tick values (65536) must lie within -32768 ... 32767; no file made.\n"},
        RefusedCase{"TickCountBeyondInt", "tickgen", {"0", "1", "99999999999", "out"},
                    "\nTICKGEN: the number of tick values (99999999999) must lie within -32768 ... 32767; no file made.\n"},
        RefusedCase{"PathNotANumber", "pathgen", {"out", "3", "nan", "1", "0", "1", "0"},
                    Argument("PATHGEN", 3, "xstart", "nan", "finite number")},
        RefusedCase{"PathInfiniteStep", "pathgen", {"out", "3", "0", "inf", "0", "1", "0"},
                    Argument("PATHGEN", 4, "xstep", "inf", "finite number")},
        RefusedCase{"PathHugeElevation", "pathgen", {"out", "3", "0", "1", "0", "1", "1e308"}, kPathValues},
        RefusedCase{"PathLastStationBeyondTheLimit", "pathgen", {"out", "3", "0", "1", "9e14", "1e14", "0"},
                    kPathValues},
        RefusedCase{"TickNotANumber", "tickgen", {"nan", "1", "3", "out"},
                    Argument("TICKGEN", 1, "start", "nan", "finite number")},
        RefusedCase{"TickHugeStart", "tickgen", {"-1e308", "1", "3", "out"}, TickValue("-1e+308")},
        RefusedCase{"TickLastBeyondInt", "tickgen", {"0", "1e9", "4", "out"}, TickValue("3000000000")},
        // Numbers of 310 digits (beyond every double) and of 309 (a double
        // that no line of the file holds).
        RefusedCase{"PathStartOf310Digits", "pathgen", {"out", "3", std::string(310, '9'), "1", "0", "1", "0"},
                    Argument("PATHGEN", 3, "xstart", std::string(310, '9'), "finite number")},
        RefusedCase{"PathNegativeStepOf310Digits", "pathgen",
                    {"out", "3", "0", "1", "0", "-" + std::string(310, '9'), "0"},
                    Argument("PATHGEN", 6, "ystep", "-" + std::string(310, '9'), "finite number")},
        RefusedCase{"PathElevationOf309Digits", "pathgen", {"out", "3", "0", "1", "0", "1", "1" + std::string(308, '0')},
                    kPathValues},
        RefusedCase{"PathNotANumberNorth", "pathgen", {"out", "3", "0", "1", "-nan", "1", "0"},
                    Argument("PATHGEN", 5, "ystart", "-nan", "finite number")},
        RefusedCase{"TickInfiniteStep", "tickgen", {"0", "inf", "3", "out"},
                    Argument("TICKGEN", 2, "step", "inf", "finite number")},
        RefusedCase{"TickStartOf310Digits", "tickgen", {std::string(310, '9'), "1", "3", "out"},
                    Argument("TICKGEN", 1, "start", std::string(310, '9'), "finite number")},
        RefusedCase{"TickStepOf309Digits", "tickgen", {"0", "-1" + std::string(308, '0'), "3", "out"},
                    TickValue("-1e+308")},
        // Words that are no number, or no number of the argument's kind,
        // and values the MRK readers refuse: nothing is read as 0.
        RefusedCase{"PathWordForAStep", "pathgen", {"P.XYZ", "5", "0", "abc", "0", "0", "0"},
                    Argument("PATHGEN", 4, "xstep", "abc", "finite number")},
        RefusedCase{"PathWordForElevation", "pathgen", {"out", "2", "abc", "1", "x", "0.25", "z"},
                    Argument("PATHGEN", 3, "xstart", "abc", "finite number")},
        RefusedCase{"PathDecimalComma", "pathgen", {"out", "2", "0", "1", "0", "1", "2,5"},
                    Argument("PATHGEN", 7, "zelev", "2,5", "finite number")},
        RefusedCase{"PathCountWithExponent", "pathgen", {"out", "1e1", "0", "1", "0", "1", "0"},
                    Argument("PATHGEN", 2, "num_stations", "1e1", "whole number")},
        RefusedCase{"PathCountWithTrailingText", "pathgen", {"out", "12abc", "0", "1", "0", "1", "0"},
                    Argument("PATHGEN", 2, "num_stations", "12abc", "whole number")},
        RefusedCase{"PathEmptyCount", "pathgen", {"out", "", "0", "1", "0", "1", "0"},
                    Argument("PATHGEN", 2, "num_stations", "\"\"", "whole number")},
        RefusedCase{"TickWordForAStep", "tickgen", {"0", "x", "3", "T.MRK"},
                    Argument("TICKGEN", 2, "step", "x", "finite number")},
        RefusedCase{"TickWordForStart", "tickgen", {"abc", "2", "3", "out"},
                    Argument("TICKGEN", 1, "start", "abc", "finite number")},
        RefusedCase{"TickCountWithExponent", "tickgen", {"0", "1", "1e1", "out"},
                    Argument("TICKGEN", 3, "num", "1e1", "whole number")},
        RefusedCase{"TickCountAsDecimal", "tickgen", {"0", "1", "3.0", "out"},
                    Argument("TICKGEN", 3, "num", "3.0", "whole number")},
        RefusedCase{"TickFractionalStep", "tickgen", {"0", "2.5", "3", "F.MRK"}, TickValue("2.5")},
        RefusedCase{"TickHalfStart", "tickgen", {"0.5", "1", "2", "out"}, TickValue("0.5")},
        RefusedCase{"TickSixSignificantDigits", "tickgen", {"123.4567", "0", "1", "out"}, TickValue("123.4567")},
        RefusedCase{"TickNegativeStart", "tickgen", {"-10", "5", "3", "F.MRK"}, TickValue("-10")},
        RefusedCase{"TickStepsBelowZero", "tickgen", {"1234567", "-2469134", "2", "out"}, TickValue("-1234567")},
        RefusedCase{"TickPastTheLargestTraceNumber", "tickgen", {"2147483646", "1", "3", "out"},
                    TickValue("2147483648")}),
    [](const testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.name); });

TEST(SideGenTest, TickgenUsageIsItsOnlyText) {
  TempDir dir;
  // With no arguments the usage is the whole output.
  RunResult r = RunProgram("tickgen", {}, dir.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kTickUsage);
}

TEST(SideGenTest, MissingFolderExitsTwo) {
  TempDir dir;
  // Each program gets a file in the folder "nodir", which does not exist.
  for (const auto& [program, args] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"pathgen", {"nodir/a.xyz", "3", "0", "1", "0", "1", "0"}},
           {"tickgen", {"0", "1", "3", "nodir/a.xyz"}}}) {
    RunResult r = RunProgram(program, args, dir.path);
    // An unwritable output exits with 2, unlike a refused argument's 1.
    EXPECT_EQ(r.status, 2) << program;
    EXPECT_EQ(r.out, "\nnodir/a.xyz cannot be written: the folder nodir does not exist.\n") << program;
    // Nothing may be created, not even the folder.
    EXPECT_TRUE(ReadFolderFiles(dir.path).empty());
  }
}

// A file cut short by a full disk is reported and removed; an older file
// of the same name stays as it was.
TEST(SideGenTest, WriteFailureExitsTwoAndLeavesNoPartialFile) {
  TempDir dir;
  // An older MRK file that the third run tries to replace.
  WriteFileText(dir.File("old.mrk"), "2\r\n1\r\n2\r\n");
  // 5000 lines exceed the limit of 4096, so every run fails partway through the file.
  for (const auto& [program, args] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"pathgen", {"new.xyz", "5000", "0", "1", "0", "1", "0"}},
           {"tickgen", {"0", "1", "5000", "new.xyz"}},
           {"tickgen", {"0", "1", "5000", "old.mrk"}}}) {
    ChildResult r = RunUnderFileLimit(program, args, dir.path, 4096);
    EXPECT_EQ(r.status, 2) << program;
    EXPECT_TRUE(Has(r.out, "\nUnable to write output file ")) << r.out;
    FolderFiles files = ReadFolderFiles(dir.path);
    // Only old.mrk remains after each run, whether or not the run targeted it.
    EXPECT_EQ(files.size(), 1u) << program;
    // A failed rewrite of old.mrk still leaves its bytes as they were.
    EXPECT_EQ(ReadFileText(dir.File("old.mrk")), "2\r\n1\r\n2\r\n");
  }
}

TEST(SideGenTest, OutputsReadBackThroughTheSuiteReaders) {
  TempDir dir;
  // The steps 2.5 and 0.125 are exact in binary and fit in three decimals, so the values read back
  // exactly.
  ASSERT_EQ(RunProgram("pathgen", {"p.xyz", "4", "100", "-2.5", "7", "0.125", "-3"}, dir.path).status, 0);
  int n = 0;
  std::vector<std::array<double, 3>> xyz;
  ASSERT_EQ(GetXyzData(dir.File("p.xyz").c_str(), &n, &xyz), 0);
  ASSERT_EQ(n, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(xyz[size_t(i)][0], 100 - 2.5 * i);
    EXPECT_DOUBLE_EQ(xyz[size_t(i)][1], 7 + 0.125 * i);
    EXPECT_DOUBLE_EQ(xyz[size_t(i)][2], -3);
  }
  // n is reused; the ticks 250000 apart run to 1250000 for six values.
  ASSERT_EQ(RunProgram("tickgen", {"0", "250000", "6", "t.mrk"}, dir.path).status, 0);
  std::vector<int> ticks;
  ASSERT_EQ(GetMrkData(dir.File("t.mrk").c_str(), &n, &ticks), 0);
  EXPECT_EQ(ticks, (std::vector<int>{0, 250000, 500000, 750000, 1000000, 1250000}));
}

// count is the expected value only when result is kOk.
struct CountCase {
  const char* text;
  SideCount result;
  int count;
};

TEST(SideGenTest, CountArgumentsAreWholeNumbersOfSixteenBits) {
  for (const CountCase& c :
       {CountCase{"0", SideCount::kOk, 0}, CountCase{"-3", SideCount::kOk, -3}, CountCase{"32767", SideCount::kOk, 32767},
        CountCase{"-32768", SideCount::kOk, -32768}, CountCase{"+7", SideCount::kOk, 7},
        CountCase{"32768", SideCount::kOutOfRange, 0}, CountCase{"40000", SideCount::kOutOfRange, 0},
        CountCase{"65536", SideCount::kOutOfRange, 0}, CountCase{"  12abc", SideCount::kNotWhole, 0},
        CountCase{"12abc", SideCount::kNotWhole, 0}, CountCase{"abc", SideCount::kNotWhole, 0},
        CountCase{"1e1", SideCount::kNotWhole, 0}, CountCase{"", SideCount::kNotWhole, 0},
        CountCase{"3.0", SideCount::kNotWhole, 0}}) {
    // The marker 99 shows a refused word leaves the output untouched.
    int count = 99;
    // Leading blanks, trailing text, exponents, a decimal point and the empty string are all
    // refused as not whole.
    EXPECT_EQ(ParseSideCount(c.text, &count), c.result) << c.text;
    EXPECT_EQ(count, c.result == SideCount::kOk ? c.count : 99) << c.text;
  }
}

TEST(SideGenTest, RealArgumentsAreFiniteNumbersWrittenWhole) {
  // Only a complete decimal word parses. Blanks, commas, hex, trailing text, overflow (1e309), nan
  // and infinities give no value.
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"1.5", 1.5},          {"-2e3", -2000.0},       {"+.25", 0.25},         {"abc", std::nullopt},
      {"nan", std::nullopt}, {"inf", std::nullopt},   {"-inf", std::nullopt}, {"1e309", std::nullopt},
      {"2,5", std::nullopt}, {"1.5x", std::nullopt},  {"", std::nullopt},     {" 1", std::nullopt},
      {"0x10", std::nullopt}};
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseSideReal(text), value) << text;
}

TEST(SideGenTest, TickValuesNeverCarryAnExponent) {
  // Values are written whole or in fixed decimals, never with an exponent. 1e-5 becomes "0" and
  // 2.5e7 "25000000".
  const std::pair<double, const char*> cases[] = {
      {0.5, "0.5"},         {1e6, "1000000"},  {-1e6, "-1000000"}, {999999, "999999"},
      {1234567, "1234567"}, {2.5e7, "25000000"}, {1e-5, "0"},      {42, "42"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(TickValueText(value), text) << value;
}

}  // namespace
