// Values outside a keyword's domain: every checked setter and every range in
// a table row refuses them with a warning naming the file, the line, the
// keyword and what it takes, and the setting keeps its value.
#include "cmd_reader.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "cmd_files.h"
#include "testsupport.h"

namespace {

struct DomainSettings {
  int above = 7;        // SetCmdIntAbove(.., 0)
  int in_range = 2;     // SetCmdIntInRange(.., 1, 5)
  double positive = 3;  // SetCmdRealAbove
  double at_least = 4;  // SetCmdRealAtLeast
  int ranged = 9;       // SetCmdIntIf with a CmdRange check
  long count = 11;      // SetCmdLongIf with a CmdRange check
  double given = 1.5;   // SetCmdRealOrInvalidIf with kCmdPositive
  int coded = 1;        // SetCmdCoded, 0..2
  int row_int = 6;      // a row range from 1 up, the handler takes what comes
  double row_real = 8;  // a row range above 0, the handler takes what comes
  int type = 2;         // ReadCmdSampleType
  int unset = 0;        // SetCmdIntAbove(.., 0), 0 meaning "not given"
};

constexpr CmdWordCode kDomainWords[] = {{"ONE", 1}, {"TWO", 2}};

constexpr CmdKeyword<DomainSettings> kDomainTable[] = {
    {"above", [](CmdReader& rd, DomainSettings& s, std::string& v) { SetCmdIntAbove(rd, v, s.above, 0, nullptr); },
     CmdValueKind::kInt},
    {"in_range", [](CmdReader& rd, DomainSettings& s, std::string& v) { SetCmdIntInRange(rd, v, s.in_range, 1, 5, nullptr); },
     CmdValueKind::kInt},
    {"positive", [](CmdReader& rd, DomainSettings& s, std::string& v) { SetCmdRealAbove(rd, v, s.positive, nullptr); },
     CmdValueKind::kReal},
    {"at_least", [](CmdReader& rd, DomainSettings& s, std::string& v) { SetCmdRealAtLeast(rd, v, s.at_least, nullptr); },
     CmdValueKind::kReal},
    {"ranged", [](CmdReader& rd, DomainSettings& s, std::string& v) { SetCmdIntIf(rd, v, s.ranged, CmdIntRange(-3, 3), nullptr); },
     CmdValueKind::kInt},
    {"count", [](CmdReader& rd, DomainSettings& s, std::string& v) { SetCmdLongIf(rd, v, s.count, kCmdNonNegative, nullptr); },
     CmdValueKind::kInt},
    {"given", [](CmdReader& rd, DomainSettings& s, std::string& v) { SetCmdRealOrInvalidIf(rd, v, s.given, kCmdPositive, nullptr); },
     CmdValueKind::kRealOrInvalid},
    {"coded", [](CmdReader& rd, DomainSettings& s, std::string& v) { SetCmdCoded(rd, v, s.coded, kDomainWords, 1, 0, 2, nullptr); }},
    {"row_int", [](CmdReader&, DomainSettings& s, std::string& v) { s.row_int = ParseCmdInt(v); }, CmdValueKind::kInt,
     CmdIntRange(1, INT_MAX)},
    {"row_real", [](CmdReader&, DomainSettings& s, std::string& v) { s.row_real = ParseCmdReal(v); }, CmdValueKind::kReal,
     kCmdPositive},
    {"type", [](CmdReader& rd, DomainSettings& s, std::string& v) { s.type = ReadCmdSampleType(rd, v); }, CmdValueKind::kInt},
    {"unset", [](CmdReader& rd, DomainSettings& s, std::string& v) { SetCmdIntAbove(rd, v, s.unset, 0, nullptr); },
     CmdValueKind::kInt},
};

struct DomainCase {
  const char* name;
  const char* line;      // one setting line
  const char* field;     // the setting it is about
  double expected;       // its value afterwards
  const char* warning;   // after "WARNING: <file> line 1: "; nullptr: none
};
void PrintTo(const DomainCase& c, std::ostream* os) { *os << c.name; }

double DomainField(const DomainSettings& s, const std::string& f) {
  if (f == "above") return s.above;
  if (f == "in_range") return s.in_range;
  if (f == "positive") return s.positive;
  if (f == "at_least") return s.at_least;
  if (f == "ranged") return s.ranged;
  if (f == "count") return double(s.count);
  if (f == "given") return s.given;
  if (f == "coded") return s.coded;
  if (f == "row_int") return s.row_int;
  if (f == "row_real") return s.row_real;
  if (f == "unset") return s.unset;
  return s.type;
}

class CmdDomainTest : public testing::TestWithParam<DomainCase> {};

TEST_P(CmdDomainTest, RefusesWithAWarningAndKeepsTheSetting) {
  const DomainCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File("job.cmd");
  WriteFileText(path, std::string(c.line) + "\n");
  CmdReader reader;
  ASSERT_TRUE(reader.Open(const_cast<std::string&>(path)));
  DomainSettings s;
  testing::internal::CaptureStdout();
  RunCmdSettings<DomainSettings>(reader, kDomainTable, s);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(DomainField(s, c.field), c.expected);
  EXPECT_EQ(out, c.warning ? "WARNING: " + path + " line 1: " + c.warning + "\n" : "");
}

#define GT0 "(it must be greater than 0 and at most 1e+15); it is ignored."
INSTANTIATE_TEST_SUITE_P(
    Setters, CmdDomainTest,
    testing::Values(
        DomainCase{"AboveTaken", "above = 1", "above", 1, nullptr},
        // A default written out (0 for "not given") changes nothing: no word.
        DomainCase{"DefaultWrittenOut", "unset = 0", "unset", 0, nullptr},
        DomainCase{"UnsetNegative", "unset = -1", "unset", 0,
                   "the value \"-1\" of unset cannot be read (it must lie from 1 to 2147483647); it is ignored."},
        DomainCase{"AboveZero", "above = 0", "above", 7,
                   "the value \"0\" of above cannot be read (it must lie from 1 to 2147483647); it is ignored."},
        DomainCase{"InRangeTaken", "in_range = 5", "in_range", 5, nullptr},
        DomainCase{"InRangeTooBig", "in_range = 6", "in_range", 2,
                   "the value \"6\" of in_range cannot be read (it must lie from 1 to 5); it is ignored."},
        DomainCase{"InRangeTooSmall", "in_range = -1", "in_range", 2,
                   "the value \"-1\" of in_range cannot be read (it must lie from 1 to 5); it is ignored."},
        DomainCase{"PositiveTaken", "positive = 0.001", "positive", 0.001, nullptr},
        DomainCase{"PositiveZero", "positive = 0", "positive", 3, "the value \"0\" of positive cannot be read " GT0},
        DomainCase{"AtLeastZeroTaken", "at_least = 0", "at_least", 0, nullptr},
        DomainCase{"AtLeastNegative", "at_least = -0.5", "at_least", 4,
                   "the value \"-0.5\" of at_least cannot be read (it must lie from 0 to 1e+15); it is ignored."},
        DomainCase{"RangedCheck", "ranged = 4", "ranged", 9,
                   "the value \"4\" of ranged cannot be read (it must lie from -3 to 3); it is ignored."},
        DomainCase{"LongCheck", "count = -2", "count", 11,
                   "the value \"-2\" of count cannot be read (it must lie from 0 to 2147483647); it is ignored."},
        DomainCase{"RealOrInvalidNumber", "given = -2", "given", 1.5, "the value \"-2\" of given cannot be read " GT0},
        DomainCase{"RealOrInvalidWord", "given = \"INVALID_VALUE\"", "given", INVALID_VALUE, nullptr},
        DomainCase{"CodedNumber", "coded = 3", "coded", 1,
                   "the value \"3\" of coded cannot be read (it must lie from 0 to 2); it is ignored."},
        DomainCase{"CodedWord", "coded = \"two\"", "coded", 2, nullptr},
        // A word holding no number is named once, as read as 0.
        DomainCase{"WordReadAsZero", "at_least = none", "at_least", 0,
                   "the value \"none\" of at_least cannot be read; it is read as 0."},
        DomainCase{"SampleTypeTaken", "type = -6", "type", -6, nullptr},
        DomainCase{"SampleTypeNone", "type = 0", "type", 0, nullptr},
        DomainCase{"SampleTypeUnknown", "type = 7", "type", 0,
                   "the value \"7\" of type cannot be read (it must be one of 1, -1, 2, -2, 3, -3, -5, -6, 4 and "
                   "8); it is ignored."}),
    [](const testing::TestParamInfo<DomainCase>& i) { return std::string(i.param.name); });

// A range in the table row refuses before the handler runs; a word that
// reads as 0 is refused too where 0 lies outside the row's range.
INSTANTIATE_TEST_SUITE_P(
    Rows, CmdDomainTest,
    testing::Values(
        DomainCase{"IntRowTaken", "row_int = 1", "row_int", 1, nullptr},
        DomainCase{"IntRowZero", "row_int = 0", "row_int", 6,
                   "the value \"0\" of row_int cannot be read (it must lie from 1 to 2147483647); it is ignored."},
        DomainCase{"IntRowWord", "row_int = abc", "row_int", 6,
                   "the value \"abc\" of row_int cannot be read (it must lie from 1 to 2147483647); it is ignored."},
        DomainCase{"RealRowOpenEnd", "row_real = 0", "row_real", 8, "the value \"0\" of row_real cannot be read " GT0},
        DomainCase{"RealRowWord", "row_real = x", "row_real", 8, "the value \"x\" of row_real cannot be read " GT0},
        DomainCase{"RealRowSmallestTaken", "row_real = 1e-300", "row_real", 1e-300, nullptr}),
    [](const testing::TestParamInfo<DomainCase>& i) { return std::string(i.param.name); });
#undef GT0

// The range a row gives is the check its setters use: both ends of an
// integer range, and the open end of a real one.
TEST(CmdRangeCheck, HoldsItsEndsAndLeavesOutAnOpenOne) {
  EXPECT_TRUE(CmdIntRange(1, 5)(1));
  EXPECT_TRUE(CmdIntRange(1, 5)(5));
  EXPECT_FALSE(CmdIntRange(1, 5)(0));
  EXPECT_FALSE(CmdIntRange(1, 5)(6));
  EXPECT_FALSE(kCmdPositive(0.0));
  EXPECT_TRUE(kCmdPositive(1e-300));
  EXPECT_TRUE(kCmdNonNegative(0.0));
  EXPECT_FALSE(kCmdNonNegative(-1e-300));
  EXPECT_EQ(CmdRangeText(CmdValueKind::kReal, kCmdPositive), " (it must be greater than 0 and at most 1e+15)");
  EXPECT_EQ(CmdRangeText(CmdValueKind::kInt, CmdAtLeast(2)), " (it must lie from 2 to 2147483647)");
}

}  // namespace
