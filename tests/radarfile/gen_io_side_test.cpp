/*
 * Tests the readers of mark and point side files and the check of a mark list. Each parameterized
 * suite writes one file into a temporary directory and calls a reader whose output arguments are
 * pre-filled with stale values. It then compares the status, the count and the contents; on any
 * failure status the outputs must come back emptied. The RefusedWord cases also check the fault
 * record and the message built from it. The last tests cover a missing file, an absurd count, a
 * name in another letter case and the prefixes of the message tables.
 */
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
  // head must be at most 200 characters; the callers pass at most 5. LongLine("12", "345") is 205
  // characters with "345" starting at index 200, so a reader that keeps only a line's first
  // characters sees "12" and blanks.
  return head + std::string(200 - head.size(), ' ') + tail;
}

// The name is also the gtest test name through the generator at the instantiation, so each must be
// a unique identifier within its suite.
struct MrkCase {
  std::string name;
  std::string content;
  int status;
  // Compared only when status is 0; on other statuses the reader must leave marks empty.
  std::vector<int> marks;  // expected on status 0
};
// gtest finds this PrintTo by argument-dependent lookup, so a failure names the case instead of
// dumping its bytes.
void PrintTo(const MrkCase& c, std::ostream* os) { *os << c.name; }

class MrkReading : public ::testing::TestWithParam<MrkCase> {};

TEST_P(MrkReading, GivesMarksOrStatus) {
  const MrkCase& c = GetParam();
  TempDir d;
  WriteFileText(d.File("LINE.MRK"), c.content);
  // count and marks start with values no reader would produce. A pass therefore shows the reader
  // wrote both: the size on success, or 0 and an empty vector on failure.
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

// Status 0 covers LF, CRLF, bare CR and CR runs, a UTF-8 byte order mark, comments after ';',
// tabs, a '+' sign and lines past the count. Status 4 covers fewer marks than counted, or a 0x1A
// byte ending the data early. Status 5 is a count below 2, status 6 a count that is no number, and
// status 2 an empty file or a count beyond int.
INSTANTIATE_TEST_SUITE_P(
    Files, MrkReading,
    ::testing::Values(
        MrkCase{"LineFeeds", "3\n10\n20\n30\n", 0, {10, 20, 30}},
        MrkCase{"CrLf", "3\r\n10\r\n20\r\n30\r\n", 0, {10, 20, 30}},
        MrkCase{"MarkerListWithComments",
                "2 ; number of markers found\r\n    10 ;diff from previous =      0\r\n"
                "    35 ;diff from previous =     25\r\n",
                0, {10, 35}},
        MrkCase{"ByteOrderMarkBeforeTheCount", "\xEF\xBB\xBF" "3\r\n10\r\n20\r\n30\r\n", 0, {10, 20, 30}},
        MrkCase{"CommentRightAfterTheCount", "2;markers\n4\n8\n", 0, {4, 8}},
        MrkCase{"TabsAroundTheNumber", "2\n\t4\n \t+6\tx\n", 0, {4, 6}},
        MrkCase{"BareCr", "3\r10\r20\r30\r", 0, {10, 20, 30}},
        MrkCase{"CrRunsWithLf", "3\r\r\n10\r\r\n20\r30", 0, {10, 20, 30}},
        MrkCase{"LargestTraceNumber", "2\n0\n2147483647\n", 0, {0, 2147483647}},
        MrkCase{"LastLineWithoutLineEnd", "2\n1\n2", 0, {1, 2}},
        MrkCase{"LinesBeyondCountIgnored", "2\n1\n2\n3\n", 0, {1, 2}},
        MrkCase{"OverLongLineIsOneMark", "2\n" + LongLine("12", "345") + "\n9\n", 0, {12, 9}},
        MrkCase{"OnlyTheFirstCharactersAreRead", "2\n" + LongLine("3", "5") + "\n6\n", 0, {3, 6}},
        MrkCase{"EndOfFileByteEndsData", "3\n1\n2\n\x1a" "3\n", 4, {}},
        MrkCase{"FewerLinesThanCount", "5\n1\n2\n3\n4\n", 4, {}},
        MrkCase{"CountOfOne", "1\n7\n", 5, {}},
        MrkCase{"CountOfZero", "0\n", 5, {}},
        MrkCase{"NegativeCount", "-4\n1\n2\n", 5, {}},
        MrkCase{"CountNotANumber", "marks\n1\n2\n", 6, {}},
        MrkCase{"EmptyCountLine", "\n1\n2\n", 5, {}},
        MrkCase{"CountBeyondInt", "99999999999\n1\n2\n", 2, {}},
        MrkCase{"EmptyFile", "", 2, {}}),
    [](const ::testing::TestParamInfo<MrkCase>& info) { return info.param.name; });

// Each point is compared as three exact doubles, so the expected values must be ones the text
// parses to exactly.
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
  // A stale point that a pass proves the reader discards, whatever the status.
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

// "4294967298" is 2^32 + 2. A count cut to 32 bits would read as 2, the number of points present,
// so status 2 there shows the count is range-checked before any narrowing. Blank lines between
// points are skipped but do not count as points.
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
        XyzCase{"BareCr", "2\r1 2 3\r4 5 6\r", 0, {{1, 2, 3}, {4, 5, 6}}},
        XyzCase{"BareCrWithoutLastEnd", "2\r\r1 2 3\r4 5 6", 0, {{1, 2, 3}, {4, 5, 6}}},
        XyzCase{"LargestDoubleIsFinite", "2\n1e308 2 3\n4 5 -1e308\n", 0, {{1e308, 2, 3}, {4, 5, -1e308}}},
        XyzCase{"LinesAfterThePointsAreNotRead", "2\n1 2 3\n4 5 6\nnan 0 0\n", 0, {{1, 2, 3}, {4, 5, 6}}},
        XyzCase{"MissingValue", "2\n1 2\n4 5 6\n", 6, {}},
        XyzCase{"ByteOrderMarkBeforeTheCount", "\xEF\xBB\xBF" "2\n1 2 3\n4 5 6\n", 0, {{1, 2, 3}, {4, 5, 6}}},
        XyzCase{"FewerPointsThanCount", "3\n1 2 3\n4 5 6\n", 4, {}},
        XyzCase{"CountOfOne", "1\n1 2 3\n", 5, {}},
        XyzCase{"CountNotANumber", "points\n1 2 3\n4 5 6\n", 6, {}},
        XyzCase{"CountBeyondInt", "4294967298\n1 2 3\n4 5 6\n", 2, {}},
        XyzCase{"EmptyFile", "", 2, {}}),
    [](const ::testing::TestParamInfo<XyzCase>& info) { return info.param.name; });

// A word of a side file that is no value of its kind is refused (status 6),
// naming its line (the count's line is 1; blank lines count, whatever their
// line ends) and the word as written; nothing is kept.
enum class SideKind { kMrk, kXyz, kXyzp };
// line is 1-based, counts the count's own line and every blank line, and treats CRLF as one line
// end. word is the refused text exactly as written, including any tab or control byte inside it.
struct RefusedWordCase {
  std::string name;
  SideKind kind;
  std::string content;
  long line;
  std::string word;
  std::string message;  // for a file named LINE.MRK, LINE.XYZ or LINE.XYZP
};
void PrintTo(const RefusedWordCase& c, std::ostream* os) { *os << c.name; }

class RefusedWord : public ::testing::TestWithParam<RefusedWordCase> {};

TEST_P(RefusedWord, NamesTheLineAndTheWord) {
  const RefusedWordCase& c = GetParam();
  TempDir d;
  // The file name is embedded in the expected message, so each case's message assumes the name
  // chosen here for its kind.
  const char* file = c.kind == SideKind::kMrk ? "LINE.MRK" : c.kind == SideKind::kXyz ? "LINE.XYZ" : "LINE.XYZP";
  WriteFileText(d.File(file), c.content);
  int count = -1;
  SideFileFault fault{99, "earlier", SideFileFault::kValue};
  int status = -1;
  bool kept = true;
  if (c.kind == SideKind::kMrk) {
    std::vector<int> marks = {1, 2};
    status = GetMrkData(d.File(file).c_str(), &count, &marks, &fault);
    // kept stays true if any stale element survives the failed read.
    kept = !marks.empty();
    // The status-6 text is pinned for the two readers with message tables; the XYZP branch checks
    // only status, fault and fault text.
    EXPECT_STREQ(MsgText(GetMrkDataMsg, status), "GetMrkData() Error: A trace number is no whole number in range.");
  } else if (c.kind == SideKind::kXyz) {
    std::vector<std::array<double, 3>> points = {{9, 9, 9}};
    status = GetXyzData(d.File(file).c_str(), &count, &points, &fault);
    kept = !points.empty();
    EXPECT_STREQ(MsgText(GetXyzDataMsg, status), "GetXyzData() Error: A value is no finite number.");
  } else {
    std::vector<std::array<double, 4>> points = {{9, 9, 9, 9}};
    status = ReadXyzpPoints(d.File(file).c_str(), &count, &points, &fault);
    kept = !points.empty();
  }
  // Checked after all three branches, so every reader must give 6, zero the count and drop every
  // stale element.
  ASSERT_EQ(status, 6);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(kept);
  EXPECT_EQ(fault.line, c.line);
  EXPECT_EQ(fault.word, c.word);
  // Only the bare file name is passed, so the message never depends on the temporary directory.
  EXPECT_EQ(SideFileFaultText(file, fault), c.message);
}

// The shared tail of every mark-word message; the range is the non-negative span of a 32-bit int.
const std::string kNoMark = " is no whole number from 0 to 2147483647.";

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedWord,
    ::testing::Values(
        RefusedWordCase{"XyzNanInX", SideKind::kXyz, "4\n0 0 0\n1 0 0\nnan 0 0\n3 0 0\n", 4, "nan",
                        "ERROR: LINE.XYZ line 4: the coordinate nan is no finite number."},
        RefusedWordCase{"XyzInfInY", SideKind::kXyz, "2\n1 inf 3\n4 5 6\n", 2, "inf",
                        "ERROR: LINE.XYZ line 2: the coordinate inf is no finite number."},
        RefusedWordCase{"XyzBeyondTheDoublesInZ", SideKind::kXyz, "2\n1 2 3\n4 5 1e309\n", 3, "1e309",
                        "ERROR: LINE.XYZ line 3: the coordinate 1e309 is no finite number."},
        RefusedWordCase{"XyzWord", SideKind::kXyz, "2\nabc 2 3\n4 5 6\n", 2, "abc",
                        "ERROR: LINE.XYZ line 2: the coordinate abc is no finite number."},
        RefusedWordCase{"XyzDecimalComma", SideKind::kXyz, "2\n1 2,5 3\n4 5 6\n", 2, "2,5",
                        "ERROR: LINE.XYZ line 2: the coordinate 2,5 is no finite number."},
        RefusedWordCase{"XyzNumberWithTail", SideKind::kXyz, "2\n1 2 3m\n4 5 6\n", 2, "3m",
                        "ERROR: LINE.XYZ line 2: the coordinate 3m is no finite number."},
        RefusedWordCase{"XyzHexNumber", SideKind::kXyz, "2\n0x10 2 3\n4 5 6\n", 2, "0x10",
                        "ERROR: LINE.XYZ line 2: the coordinate 0x10 is no finite number."},
        RefusedWordCase{"XyzFirstOfTwo", SideKind::kXyz, "2\nNAN 2 3\n4 INF 6\n", 2, "NAN",
                        "ERROR: LINE.XYZ line 2: the coordinate NAN is no finite number."},
        RefusedWordCase{"XyzTabInsideAWord", SideKind::kXyz, "2\n1\t2 3\n4 5 6\n", 2, "1\t2",
                        "ERROR: LINE.XYZ line 2: the coordinate 1\t2 is no finite number."},
        RefusedWordCase{"XyzBlankLinesCrLf", SideKind::kXyz, "2\r\n\r\n1 -inf 3\r\n4 5 6\r\n", 3, "-inf",
                        "ERROR: LINE.XYZ line 3: the coordinate -inf is no finite number."},
        RefusedWordCase{"XyzBlankLinesBareCr", SideKind::kXyz, "2\r1 2 3\r\n\n4 5 nan\r", 4, "nan",
                        "ERROR: LINE.XYZ line 4: the coordinate nan is no finite number."},
        RefusedWordCase{"XyzpValue", SideKind::kXyzp, "2\n1 2 3 nan\n4 5 6 7\n", 2, "nan",
                        "ERROR: LINE.XYZP line 2: the value nan is no finite number."},
        RefusedWordCase{"XyzpCoordinate", SideKind::kXyzp, "2\r1 2 3 4\r4 abc 6 7\r", 3, "abc",
                        "ERROR: LINE.XYZP line 3: the coordinate abc is no finite number."},
        RefusedWordCase{"MrkFraction", SideKind::kMrk, "3\n10\n20.9\n30\n", 3, "20.9",
                        "ERROR: LINE.MRK line 3: the trace number 20.9" + kNoMark},
        RefusedWordCase{"MrkNumberWithTail", SideKind::kMrk, "3\r\n10\r\n20abc\r\n30\r\n", 3, "20abc",
                        "ERROR: LINE.MRK line 3: the trace number 20abc" + kNoMark},
        RefusedWordCase{"MrkWord", SideKind::kMrk, "2\nabc\n4\n", 2, "abc",
                        "ERROR: LINE.MRK line 2: the trace number abc" + kNoMark},
        RefusedWordCase{"MrkNegative", SideKind::kMrk, "2\n4\n-6\n", 3, "-6",
                        "ERROR: LINE.MRK line 3: the trace number -6" + kNoMark},
        RefusedWordCase{"MrkBeyondInt", SideKind::kMrk, "2\n1\n2147483648\n", 3, "2147483648",
                        "ERROR: LINE.MRK line 3: the trace number 2147483648" + kNoMark},
        RefusedWordCase{"MrkExponent", SideKind::kMrk, "3\r0\r1e+06\r12\r", 3, "1e+06",
                        "ERROR: LINE.MRK line 3: the trace number 1e+06" + kNoMark},
        RefusedWordCase{"MrkNanAfterBareCrLines", SideKind::kMrk, "3\r5\r6\rnan ;diff\n", 4, "nan",
                        "ERROR: LINE.MRK line 4: the trace number nan" + kNoMark},
        // A line without a mark, and a mark word holding a control byte,
        // are refused rather than read as 0 or cut short at the byte.
        RefusedWordCase{"MrkBlankLine", SideKind::kMrk, "3\n5\n\n7\n", 3, "",
                        "ERROR: LINE.MRK line 3: the trace number \"\"" + kNoMark},
        RefusedWordCase{"MrkBlankLineBetweenBareCrEnds", SideKind::kMrk, "3\r5\n\r7\r", 3, "",
                        "ERROR: LINE.MRK line 3: the trace number \"\"" + kNoMark},
        RefusedWordCase{"MrkBlanksOnly", SideKind::kMrk, "2\n" + LongLine("", "5") + "\n6\n", 2, "",
                        "ERROR: LINE.MRK line 2: the trace number \"\"" + kNoMark},
        RefusedWordCase{"MrkNulInsideTheWord", SideKind::kMrk, std::string("2\n6\0 0\n9\n", 9), 2,
                        std::string("6\0", 2), "ERROR: LINE.MRK line 2: the trace number 6\\x00" + kNoMark},
        RefusedWordCase{"MrkControlByteInsideTheWord", SideKind::kMrk, "2\n4\n1\x01" "2\n", 3, "1\x01" "2",
                        "ERROR: LINE.MRK line 3: the trace number 1\\x012" + kNoMark},
        // The count: a whole number in digits, whatever the reader.
        RefusedWordCase{"MrkCountWithExponent", SideKind::kMrk, "1e1\n1\n2\n", 1, "1e1",
                        "ERROR: LINE.MRK line 1: the count 1e1 is no whole number."},
        RefusedWordCase{"MrkCountAsDecimal", SideKind::kMrk, "2.0\r\n1\r\n2\r\n", 1, "2.0",
                        "ERROR: LINE.MRK line 1: the count 2.0 is no whole number."},
        RefusedWordCase{"MrkByteOrderMarkAfterBlank", SideKind::kMrk, " \xEF\xBB\xBF" "2\n1\n2\n", 1, "\xEF\xBB\xBF" "2",
                        "ERROR: LINE.MRK line 1: the count \xEF\xBB\xBF" "2 is no whole number."},
        RefusedWordCase{"XyzCountWithExponent", SideKind::kXyz, "1e1\n1 2 3\n4 5 6\n", 1, "1e1",
                        "ERROR: LINE.XYZ line 1: the count 1e1 is no whole number."},
        RefusedWordCase{"XyzpCountWord", SideKind::kXyzp, "two\n1 2 3 4\n4 5 6 7\n", 1, "two",
                        "ERROR: LINE.XYZP line 1: the count two is no whole number."},
        // A point line with too few numbers names the line.
        RefusedWordCase{"XyzTwoNumbers", SideKind::kXyz, "2\n1 2\n4 5 6\n", 2, "1 2",
                        "ERROR: LINE.XYZ line 2: the point 1 2 holds 2 of its 3 numbers."},
        RefusedWordCase{"XyzOneNumberAfterBlankLines", SideKind::kXyz, "2\r\n1 2 3\r\n\r\n  7  \r\n", 4, "7",
                        "ERROR: LINE.XYZ line 4: the point 7 holds 1 of its 3 numbers."},
        RefusedWordCase{"XyzpThreeNumbers", SideKind::kXyzp, "2\n1 2 3 4\n4 5 6\n", 3, "4 5 6",
                        "ERROR: LINE.XYZP line 3: the point 4 5 6 holds 3 of its 4 numbers."}),
    [](const ::testing::TestParamInfo<RefusedWordCase>& info) { return info.param.name; });

// The one check of a mark list: strictly increasing, within the line.
struct MarkListCase {
  // One case for CheckMarkList; the line count passed in is traces.
  std::string name;
  std::vector<int> marks;
  int64_t traces;
  int status;
  // Checked only on a failure status.
  size_t index;         // of the mark at fault
  std::string message;  // for LINE.MRK
};
void PrintTo(const MarkListCase& c, std::ostream* os) { *os << c.name; }

class MarkListCheck : public ::testing::TestWithParam<MarkListCase> {};

TEST_P(MarkListCheck, TakesIncreasingMarksOnTheLineOnly) {
  const MarkListCase& c = GetParam();
  // Every fault field starts at 7, so a pass shows CheckMarkList set status, and on failure index,
  // line and mark too.
  MarkListFault fault{7, 7, 7, 7, 7, 7};
  ASSERT_EQ(CheckMarkList(c.marks, c.traces, &fault), c.status);
  EXPECT_EQ(fault.status, c.status);
  // On success only the fault's status is checked; its other fields are left unchecked.
  if (c.status == 0) return;
  EXPECT_EQ(fault.index, c.index);
  EXPECT_EQ(fault.line, long(c.index) + 2);
  EXPECT_EQ(fault.mark, c.marks[c.index]);
  EXPECT_EQ(MarkListFaultText("LINE.MRK", fault), c.message);
}

// Status 1 is a mark not above the one before it and status 2 a mark outside 0 to traces - 1. With
// 120 traces the last trace is 119, so 120 fails. In FirstOfTwoFaults, {5, 4, 5000} reports index
// 1 with status 1 although 5000 is also out of range, so marks are checked in order and the first
// fault wins. Zero traces has its own message.
INSTANTIATE_TEST_SUITE_P(
    Lists, MarkListCheck,
    ::testing::Values(
        MarkListCase{"Increasing", {0, 60, 119}, 120, 0, 0, ""},
        MarkListCase{"TwoNeighbours", {118, 119}, 120, 0, 0, ""},
        MarkListCase{"Empty", {}, 120, 0, 0, ""},
        MarkListCase{"OutOfOrder", {0, 120, 60}, 200, 1, 2,
                     "ERROR: LINE.MRK line 4: the mark 60 does not follow the mark 120 before it; marks must increase."},
        MarkListCase{"Repeated", {0, 60, 60, 90}, 120, 1, 2,
                     "ERROR: LINE.MRK line 4: the mark 60 does not follow the mark 60 before it; marks must increase."},
        MarkListCase{"FirstOfTwoFaults", {5, 4, 5000}, 120, 1, 1,
                     "ERROR: LINE.MRK line 3: the mark 4 does not follow the mark 5 before it; marks must increase."},
        MarkListCase{"PastTheLastTrace", {0, 60, 5000}, 120, 2, 2,
                     "ERROR: LINE.MRK line 4: the mark 5000 lies past the last trace of the line, 119."},
        MarkListCase{"OneTracePast", {0, 120}, 120, 2, 1,
                     "ERROR: LINE.MRK line 3: the mark 120 lies past the last trace of the line, 119."},
        MarkListCase{"FirstMarkPast", {2147483647, 2}, 3, 2, 0,
                     "ERROR: LINE.MRK line 2: the mark 2147483647 lies past the last trace of the line, 2."},
        MarkListCase{"NegativeMark", {-1, 2}, 3, 2, 0,
                     "ERROR: LINE.MRK line 2: the mark -1 lies before the first trace of the line, 0."},
        MarkListCase{"LineWithoutTraces", {0, 1}, 0, 2, 0,
                     "ERROR: LINE.MRK line 2: the mark 0 lies past the end of a line of no traces."}),
    [](const ::testing::TestParamInfo<MarkListCase>& info) { return info.param.name; });

// count is reset to -1 between the two calls, so each reader's zeroing of count is checked on its
// own.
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
  // Only two marks or points follow a count of 2147483647, so the status is 4. A capacity of 0
  // shows no storage was reserved for the count, and the two-second bound catches any large
  // allocation.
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

// Only line1.mrk exists, yet asking for LINE1.MRK reads it, so the reader finds the file despite
// the differing letter case of the name.
TEST(SideFiles, DosNamesAreResolved) {
  TempDir d;
  WriteFileText(d.File("line1.mrk"), "2\r\n3\r\n8\r\n");
  int count = 0;
  std::vector<int> marks;
  ASSERT_EQ(GetMrkData((d.path + "/LINE1.MRK").c_str(), &count, &marks), 0);
  EXPECT_EQ(marks, (std::vector<int>{3, 8}));
}

// rfind(prefix, 0) == 0 is a starts-with test; each table entry must begin with its reader's name.
// Entries 4 and 5 are pinned word for word, spelling included.
TEST(SideFiles, MessagesNameTheReader) {
  for (const char* m : GetMrkDataMsg) EXPECT_EQ(std::string(m).rfind("GetMrkData() ", 0), 0u) << m;
  for (const char* m : GetXyzDataMsg) EXPECT_EQ(std::string(m).rfind("GetXyzData() ", 0), 0u) << m;
  EXPECT_STREQ(GetMrkDataMsg[4], "GetMrkData() Error: EOF reached or error before all ticks retreived.");
  EXPECT_STREQ(GetXyzDataMsg[5], "GetXyzData() Error: Less than two ticks in file.");
}

}  // namespace
