#include <gtest/gtest.h>

#include "platform.h"
#include "testsupport.h"

namespace {

struct ExtCase {
  std::string name, ext, out;
};
class ReplaceExtensionTest : public ::testing::TestWithParam<ExtCase> {};
TEST_P(ReplaceExtensionTest, WorksOnLastComponent) {
  EXPECT_EQ(ReplaceExtension(GetParam().name, GetParam().ext), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceExtensionTest,
    ::testing::Values(ExtCase{"../data/LINE1.DT1", ".HD", "../data/LINE1.HD"},
                      ExtCase{"../v1.2/LINE1.DT1", ".HD", "../v1.2/LINE1.HD"},
                      ExtCase{"./LINE1", ".cmd", "./LINE1.cmd"},
                      ExtCase{"a.b.c", ".x", "a.x"},
                      ExtCase{"..\\v1.2\\LINE", ".MRK", "..\\v1.2\\LINE.MRK"}));

struct HdCase {
  std::string dt1, hd;
};
class CompanionHdNameTest : public ::testing::TestWithParam<HdCase> {};
TEST_P(CompanionHdNameTest, DerivesFromLastDt1OfLastComponent) {
  EXPECT_EQ(CompanionHdName(GetParam().dt1), GetParam().hd);
}
INSTANTIATE_TEST_SUITE_P(Cases, CompanionHdNameTest,
                         ::testing::Values(HdCase{"./LINE1.DT1", "./LINE1.HD"},
                                           HdCase{"../v1.2/LINE1.DT1", "../v1.2/LINE1.HD"},
                                           HdCase{"x.dt1", "x.hd"},
                                           HdCase{"A.DT1.DT1", "A.DT1.HD"},
                                           HdCase{"d.DT1/LINE.DZT", ""},
                                           HdCase{"LINE.DZT", ""}));

TEST(ResolvePath, FindsNameWhateverItsLetterCase) {
  TempDir t;
  WriteFileText(t.File("Line1.HD"), "x");
  EXPECT_EQ(ResolvePath(t.path + "/LINE1.HD"), t.path + "/Line1.HD");
  EXPECT_EQ(ResolvePath(t.path + "\\line1.hd"), t.path + "/Line1.HD");
  FILE* fp = OpenFile(t.path + "/line1.HD", "rb");
  ASSERT_NE(fp, nullptr);
  std::fclose(fp);
  // A missing name keeps its own spelling so it can be created.
  EXPECT_EQ(ResolvePath(t.path + "/NEW.DZT"), t.path + "/NEW.DZT");
}

TEST(ResolvePath, AmbiguousCaseMatchIsNotGuessed) {
  TempDir t;
  WriteFileText(t.File("a.hd"), "1");
  WriteFileText(t.File("A.HD"), "2");
  EXPECT_EQ(ResolvePath(t.path + "/a.Hd"), t.path + "/a.Hd");
}

TEST(MapDosName, DriveLettersMapToDirectories) {
  setenv("GPR_DRIVE_E", "/tmp/edrive", 1);
  EXPECT_EQ(MapDosName("E:\\DATA\\X.DZT"), "/tmp/edrive/DATA/X.DZT");
  EXPECT_EQ(MapDosName("e:X.DZT"), "/tmp/edrive/X.DZT");
  unsetenv("GPR_DRIVE_E");
  unsetenv("GPR_DRIVE_R");
  EXPECT_EQ(MapDosName("R:\\X"), "");
  EXPECT_EQ(OpenFile("R:\\X", "rb"), nullptr);
}

TEST(SameFile, DifferentSpellingsOfOneFile) {
  TempDir t;
  WriteFileText(t.File("A.DZT"), "x");
  EXPECT_TRUE(SameFile(t.File("A.DZT"), t.path + "/./A.DZT"));
  EXPECT_TRUE(SameFile(t.File("A.DZT"), t.File("a.dzt")));
  EXPECT_FALSE(SameFile(t.File("A.DZT"), t.File("B.DZT")));
  EXPECT_TRUE(SameFile(t.File("N.DZT"), t.path + "/sub/../N.DZT"));
}

TEST(DosTextFile, WritesCrLfLineEnds) {
  TempDir t;
  DosTextFile f;
  ASSERT_TRUE(f.Open(t.File("out.txt"), "w"));
  f.Printf("a %d\nb\r\n", 5);
  f.Write("\n");
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(ReadFileText(t.File("out.txt")), "a 5\r\nb\r\n\r\n");
}

TEST(ReadTextLine, AcceptsLfCrLfAndStopsAtCtrlZ) {
  TempDir t;
  WriteFileText(t.File("in.txt"), std::string("one\r\ntwo\nthree\x1a" "four\n"));
  FILE* fp = OpenFile(t.File("in.txt"), "rb");
  ASSERT_NE(fp, nullptr);
  std::string line;
  std::vector<std::string> lines;
  while (ReadTextLine(fp, line)) lines.push_back(line);
  std::fclose(fp);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
}

TEST(FreeMemory, CapLimitsTheFigure) {
  setenv("GPR_MEMORY_MB", "3", 1);
  EXPECT_LE(FreeMemoryBytes(), 3u << 20);
  EXPECT_FALSE(MemoryAvailableFor(4u << 20));
  EXPECT_TRUE(MemoryAvailableFor(1u << 20));
  unsetenv("GPR_MEMORY_MB");
  EXPECT_GT(FreeMemoryBytes(), 3u << 20);
}

}  // namespace
