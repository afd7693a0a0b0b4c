/*
 * Checks DosTextFile and ReadTextLine against files in a temporary folder. Writing turns each lone
 * LF into CRLF, keeps CRLF that is already there, even when split over two writes, keeps long
 * formatted text whole, appends in "a+t" mode and reports a failed open or write. Reading splits
 * lines at CRLF or LF, keeps empty lines and stops at Ctrl-Z.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "platform.h"
#include "testsupport.h"

namespace {

TEST(DosTextFile, WritesCrLfLineEnds) {
  TempDir t;
  DosTextFile f;
  ASSERT_TRUE(f.Open(t.File("out.txt"), "w"));
  // The "\r\n" already in the text must stay one line end, not become "\r\r\n".
  f.Printf("a %d\nb\r\n", 5);
  f.Write("\n");
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(ReadFileText(t.File("out.txt")), "a 5\r\nb\r\n\r\n");
}

TEST(DosTextFile, CrLfSplitOverTwoWritesStaysOneLineEnd) {
  TempDir t;
  DosTextFile f;
  ASSERT_TRUE(f.Open(t.File("out.txt"), "w"));
  // The CR at the end of this write pairs with the LF that starts the next one, so no second CR is
  // added.
  f.Write("x\r");
  f.Write("\ny\n");
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(ReadFileText(t.File("out.txt")), "x\r\ny\r\n");
}

TEST(DosTextFile, LongFormattedTextIsConvertedWhole) {
  TempDir t;
  // Two lines of 5000 characters each make over 10000 bytes of formatted text, and all of it must
  // come out with both LFs converted.
  std::string long_word(5000, 'w');
  DosTextFile f;
  ASSERT_TRUE(f.Open(t.File("out.txt"), "w"));
  f.Printf("%s\n%s\n", long_word.c_str(), long_word.c_str());
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(ReadFileText(t.File("out.txt")), long_word + "\r\n" + long_word + "\r\n");
}

TEST(DosTextFile, AppendKeepsWhatWasThere) {
  TempDir t;
  WriteFileText(t.File("wavework_s.log"), "old\r\n");
  {
    DosTextFile f;
    // The name differs in case from the file on disk, and the check reads the lower-case name, so
    // the open must find the existing file and append to it.
    ASSERT_TRUE(f.Open(t.File("WAVEWORK_S.LOG"), "a+t"));
    f.Printf("Messages from program %s\n", "WAVEWORK");
  }  // closed by its destructor
  EXPECT_EQ(ReadFileText(t.File("wavework_s.log")), "old\r\nMessages from program WAVEWORK\r\n");
}

TEST(DosTextFile, FailedOpenIsReportedAndWritesAreHarmless) {
  TempDir t;
  DosTextFile f;
  EXPECT_FALSE(f.Open(t.path + "/no/such/folder/x.txt", "w"));
  EXPECT_FALSE(f.IsOpen());
  // Writing to a file that failed to open must do nothing, not fail.
  f.Printf("ignored %d\n", 1);
}

TEST(DosTextFile, WriteErrorIsReportedAtClose) {
  DosTextFile f;
  if (!f.Open("/dev/full", "w")) GTEST_SKIP() << "/dev/full is not available";
  // Writes to /dev/full fail, and the test expects Close to report the failure.
  f.Write(std::string(100000, 'x') + "\n");
  EXPECT_FALSE(f.Close());
}

struct ReadCase {
  const char* label;
  std::string bytes;
  std::vector<std::string> lines;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }

class ReadTextLineTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadTextLineTest, SplitsLines) {
  TempDir t;
  WriteFileText(t.File("in.txt"), GetParam().bytes);
  // Binary mode lets the CR bytes reach ReadTextLine unchanged.
  FILE* fp = OpenFile(t.File("in.txt"), "rb");
  ASSERT_NE(fp, nullptr);
  std::string line;
  std::vector<std::string> lines;
  while (ReadTextLine(fp, line)) lines.push_back(line);
  std::fclose(fp);
  EXPECT_EQ(lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTextLineTest,
    ::testing::Values(
        ReadCase{"MixedLineEnds", "one\r\ntwo\nthree", {"one", "two", "three"}},
        ReadCase{"StopsAtCtrlZ", std::string("one\r\nthree\x1a" "four\n"), {"one", "three"}},
        ReadCase{"CtrlZAtLineStart", std::string("one\r\n\x1a" "junk\r\n"), {"one"}},
        ReadCase{"EmptyLinesKept", "a\r\n\r\n\nb\r\n", {"a", "", "", "b"}},
        ReadCase{"LastLineWithoutEnd", "a\r\nb", {"a", "b"}},
        ReadCase{"EmptyFile", "", {}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
