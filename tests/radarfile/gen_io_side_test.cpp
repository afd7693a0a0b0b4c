#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "radarfile.h"
#include "testsupport.h"

namespace {

// An over-long line: `head`, then blanks out to 200 characters, then `tail`.
std::string LongLine(const std::string& head, const std::string& tail) {
  return head + std::string(200 - head.size(), ' ') + tail;
}

struct MrkCase {
  std::string name;
  std::string content;
  int status;
  std::vector<int> marks;  // expected on status 0
};
void PrintTo(const MrkCase& c, std::ostream* os) { *os << c.name; }

class MrkReading : public ::testing::TestWithParam<MrkCase> {};

TEST_P(MrkReading, GivesMarksOrStatus) {
  const MrkCase& c = GetParam();
  TempDir d;
  WriteFileText(d.File("LINE.MRK"), c.content);
  int count = -1;
  std::vector<int> marks = {99, 98};  // stale contents never survive
  int status = GetMrkData(d.File("LINE.MRK").c_str(), &count, &marks);
  ASSERT_EQ(status, c.status) << GetMrkDataMsg[status];
  if (c.status == 0) {
    EXPECT_EQ(marks, c.marks);
    EXPECT_EQ(count, int(c.marks.size()));
  } else {
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(marks.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, MrkReading,
    ::testing::Values(
        MrkCase{"LineFeeds", "3\n10\n20\n30\n", 0, {10, 20, 30}},
        MrkCase{"CrLf", "3\r\n10\r\n20\r\n30\r\n", 0, {10, 20, 30}},
        MrkCase{"MarkerListWithComments",
                "2 ; number of markers found\r\n    10 ;diff from previous =      0\r\n"
                "    35 ;diff from previous =     25\r\n",
                0, {10, 35}},
        MrkCase{"BlankLineIsMarkZero", "3\n5\n\n7\n", 0, {5, 0, 7}},
        MrkCase{"TextLineIsMarkZero", "2\nabc\n4\n", 0, {0, 4}},
        MrkCase{"TabsAndSigns", "2\n\t4\n \t-6 x\n", 0, {4, -6}},
        MrkCase{"LastLineWithoutLineEnd", "2\n1\n2", 0, {1, 2}},
        MrkCase{"LinesBeyondCountIgnored", "2\n1\n2\n3\n", 0, {1, 2}},
        MrkCase{"GeneratedValuesReadAsLeadingIntegers", "3\n0.5\n1e+06\n12\n", 0, {0, 1, 12}},
        MrkCase{"OverLongLineIsOneMark", "2\n" + LongLine("12", "345") + "\n9\n", 0, {12, 9}},
        MrkCase{"OnlyTheFirstCharactersAreRead", "2\n" + LongLine("", "5") + "\n6\n", 0, {0, 6}},
        MrkCase{"EndOfFileByteEndsData", "3\n1\n2\n\x1a" "3\n", 4, {}},
        MrkCase{"FewerLinesThanCount", "5\n1\n2\n3\n4\n", 4, {}},
        MrkCase{"CountOfOne", "1\n7\n", 5, {}},
        MrkCase{"CountOfZero", "0\n", 5, {}},
        MrkCase{"NegativeCount", "-4\n1\n2\n", 5, {}},
        MrkCase{"CountNotANumber", "marks\n1\n2\n", 5, {}},
        MrkCase{"CountBeyondInt", "99999999999\n1\n2\n", 2, {}},
        MrkCase{"MarkBeyondInt", "2\n1\n99999999999\n", 2, {}},
        MrkCase{"EmptyFile", "", 2, {}}),
    [](const ::testing::TestParamInfo<MrkCase>& info) { return info.param.name; });

struct XyzCase {
  std::string name;
  std::string content;
  int status;
  std::vector<std::array<double, 3>> points;  // expected on status 0
};
void PrintTo(const XyzCase& c, std::ostream* os) { *os << c.name; }

class XyzReading : public ::testing::TestWithParam<XyzCase> {};

TEST_P(XyzReading, GivesPointsOrStatus) {
  const XyzCase& c = GetParam();
  TempDir d;
  WriteFileText(d.File("LINE.XYZ"), c.content);
  int count = -1;
  std::vector<std::array<double, 3>> points = {{9, 9, 9}};
  int status = GetXyzData(d.File("LINE.XYZ").c_str(), &count, &points);
  ASSERT_EQ(status, c.status) << GetXyzDataMsg[status];
  if (c.status == 0) {
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(count, int(c.points.size()));
  } else {
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(points.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, XyzReading,
    ::testing::Values(
        XyzCase{"LineFeeds", "2\n1 2 3\n4 5 6\n", 0, {{1, 2, 3}, {4, 5, 6}}},
        XyzCase{"CrLf", "2\r\n1 2 3\r\n4 5 6\r\n", 0, {{1, 2, 3}, {4, 5, 6}}},
        XyzCase{"StationListLayout", "    2\r\n   0.000   10.000    2.000\r\n   1.500   10.000    2.000\r\n",
                0, {{0, 10, 2}, {1.5, 10, 2}}},
        XyzCase{"RunsOfBlanks", "2\n  10.0   20.0 3.5  \n-1e3 +2.5E-1 .5\n", 0,
                {{10, 20, 3.5}, {-1000, 0.25, 0.5}}},
        XyzCase{"BlankLinesSkipped", "2\n\n1 2 3\n   \r\n\t\n4 5 6\n", 0, {{1, 2, 3}, {4, 5, 6}}},
        XyzCase{"TrailingTextIgnored", "2\n1 2 3 station A\n4 5 6\n", 0, {{1, 2, 3}, {4, 5, 6}}},
        XyzCase{"OverLongLineIsOnePoint", "2\n" + LongLine("1 2 3", "4 5 6") + "\n7 8 9\n", 0,
                {{1, 2, 3}, {7, 8, 9}}},
        XyzCase{"TabIsNoSeparator", "2\n1\t2 3\n4 5 6\n", 4, {}},
        XyzCase{"MissingValue", "2\n1 2\n4 5 6\n", 4, {}},
        XyzCase{"FewerPointsThanCount", "3\n1 2 3\n4 5 6\n", 4, {}},
        XyzCase{"CountOfOne", "1\n1 2 3\n", 5, {}},
        XyzCase{"CountNotANumber", "points\n1 2 3\n4 5 6\n", 5, {}},
        XyzCase{"CountBeyondInt", "4294967298\n1 2 3\n4 5 6\n", 2, {}},
        XyzCase{"EmptyFile", "", 2, {}}),
    [](const ::testing::TestParamInfo<XyzCase>& info) { return info.param.name; });

// A coordinate written as a number no double holds is read as 0, as a word
// is; a caller that asks is told the line (the count's line is 1, blank
// lines count) and the number as written of the first one.
struct XyzNonFiniteCase {
  std::string name;
  std::string content;
  std::vector<std::array<double, 3>> points;
  long line;
  std::string word;
};
void PrintTo(const XyzNonFiniteCase& c, std::ostream* os) { *os << c.name; }

class XyzNonFinite : public ::testing::TestWithParam<XyzNonFiniteCase> {};

TEST_P(XyzNonFinite, NamesTheFirstOne) {
  const XyzNonFiniteCase& c = GetParam();
  TempDir d;
  WriteFileText(d.File("LINE.XYZ"), c.content);
  int count = -1;
  std::vector<std::array<double, 3>> points;
  NonFiniteCoordinate found{99, "earlier"};
  ASSERT_EQ(GetXyzData(d.File("LINE.XYZ").c_str(), &count, &points, &found), 0);
  EXPECT_EQ(points, c.points);
  EXPECT_EQ(found.line, c.line);
  EXPECT_EQ(found.word, c.word);
}

INSTANTIATE_TEST_SUITE_P(
    Files, XyzNonFinite,
    ::testing::Values(
        XyzNonFiniteCase{"NanInX", "2\nnan 2 3\n4 5 6\n", {{0, 2, 3}, {4, 5, 6}}, 2, "nan"},
        XyzNonFiniteCase{"BeyondTheDoublesInZ", "2\n1 2 3\n4 5 1e309\n", {{1, 2, 3}, {4, 5, 0}}, 3, "1e309"},
        XyzNonFiniteCase{"BlankLinesAndCrLfCount", "2\r\n\r\n1 -inf 3\r\n4 5 6\r\n", {{1, 0, 3}, {4, 5, 6}}, 3,
                         "-inf"},
        XyzNonFiniteCase{"FirstOfTwo", "2\nNAN 2 3\n4 INF 6\n", {{0, 2, 3}, {4, 0, 6}}, 2, "NAN"},
        XyzNonFiniteCase{"WordIsNoNumber", "2\nabc 2 3\n4 5 6\n", {{0, 2, 3}, {4, 5, 6}}, 0, ""},
        XyzNonFiniteCase{"LargestDoubleIsFinite", "2\n1e308 2 3\n4 5 -1e308\n", {{1e308, 2, 3}, {4, 5, -1e308}}, 0,
                         ""},
        XyzNonFiniteCase{"LinesAfterThePointsAreNotRead", "2\n1 2 3\n4 5 6\nnan 0 0\n", {{1, 2, 3}, {4, 5, 6}}, 0,
                         ""}),
    [](const ::testing::TestParamInfo<XyzNonFiniteCase>& info) { return info.param.name; });

TEST(SideFiles, MissingFileGivesStatusOne) {
  TempDir d;
  int count = -1;
  std::vector<int> marks;
  std::vector<std::array<double, 3>> points;
  EXPECT_EQ(GetMrkData(d.File("NONE.MRK").c_str(), &count, &marks), 1);
  EXPECT_EQ(count, 0);
  count = -1;
  EXPECT_EQ(GetXyzData(d.File("NONE.XYZ").c_str(), &count, &points), 1);
  EXPECT_EQ(count, 0);
}

// A count far beyond what the file holds is refused at once, before any
// storage is taken for it (it would otherwise need gigabytes).
TEST(SideFiles, AbsurdCountRefusedWithoutAllocating) {
  TempDir d;
  WriteFileText(d.File("BIG.MRK"), "2147483647\n1\n2\n");
  WriteFileText(d.File("BIG.XYZ"), "2147483647\n1 2 3\n4 5 6\n");
  auto start = std::chrono::steady_clock::now();
  int count = -1;
  std::vector<int> marks;
  std::vector<std::array<double, 3>> points;
  EXPECT_EQ(GetMrkData(d.File("BIG.MRK").c_str(), &count, &marks), 4);
  EXPECT_EQ(marks.capacity(), 0u);
  EXPECT_EQ(GetXyzData(d.File("BIG.XYZ").c_str(), &count, &points), 4);
  EXPECT_EQ(points.capacity(), 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(SideFiles, DosNamesAreResolved) {
  TempDir d;
  WriteFileText(d.File("line1.mrk"), "2\r\n3\r\n8\r\n");
  int count = 0;
  std::vector<int> marks;
  ASSERT_EQ(GetMrkData((d.path + "/LINE1.MRK").c_str(), &count, &marks), 0);
  EXPECT_EQ(marks, (std::vector<int>{3, 8}));
}

TEST(SideFiles, MessagesNameTheReader) {
  for (const char* m : GetMrkDataMsg) EXPECT_EQ(std::string(m).rfind("GetMrkData() ", 0), 0u) << m;
  for (const char* m : GetXyzDataMsg) EXPECT_EQ(std::string(m).rfind("GetXyzData() ", 0), 0u) << m;
  EXPECT_STREQ(GetMrkDataMsg[4], "GetMrkData() Error: EOF reached or error before all ticks retreived.");
  EXPECT_STREQ(GetXyzDataMsg[5], "GetXyzData() Error: Less than two ticks in file.");
}

}  // namespace
