/*
 * Checks the path helpers of platform.h on a real temporary folder: extension replacement,
 * deriving an HD name from a DT1 name, resolving names whose letter case differs from the disk,
 * mapping DOS drive letters through GPR_DRIVE_ environment variables, and telling whether two
 * spellings name one file. Each test gets its own TempDir. ScopedEnv puts back any variable a test
 * changes when the test's scope ends, so one test's drive mappings never reach another.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <unistd.h>

#include "platform.h"
#include "testsupport.h"

namespace {

// Sets an environment variable for one test and puts the old value back.
struct ScopedEnv {
  std::string name;
  std::optional<std::string> old;
  ScopedEnv(const char* n, const char* value) : name(n) {
    // The old value is copied into a string before setenv or unsetenv runs, because those calls
    // may overwrite the buffer getenv points into.
    if (const char* o = std::getenv(n)) old = o;
    if (value)
      setenv(n, value, 1);
    else
      unsetenv(n);
  }
  // A variable that was unset before stays unset; it is not restored as an empty value.
  ~ScopedEnv() {
    if (old)
      setenv(name.c_str(), old->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
};

struct ExtCase {
  const char* label;
  std::string name, ext, out;
};
// Lets gtest print the label in failure messages instead of the struct's raw bytes.
void PrintTo(const ExtCase& c, std::ostream* os) { *os << c.label; }

class ReplaceExtensionTest : public ::testing::TestWithParam<ExtCase> {};
TEST_P(ReplaceExtensionTest, WorksOnLastComponent) {
  EXPECT_EQ(ReplaceExtension(GetParam().name, GetParam().ext), GetParam().out);
}
// Only the last component's dots count, and the cut is at its first dot: "a.b.c" with ".x" gives
// "a.x", while "../v1.2/LINE1.DT1" keeps "v1.2". The labels become test names, so each must be
// unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceExtensionTest,
    ::testing::Values(ExtCase{"DotDotFolder", "../data/LINE1.DT1", ".HD", "../data/LINE1.HD"},
                      ExtCase{"DottedFolder", "../v1.2/LINE1.DT1", ".HD", "../v1.2/LINE1.HD"},
                      ExtCase{"NoExtension", "./LINE1", ".cmd", "./LINE1.cmd"},
                      ExtCase{"CutAtFirstDot", "a.b.c", ".x", "a.x"},
                      ExtCase{"BackslashFolders", "..\\v1.2\\LINE", ".MRK", "..\\v1.2\\LINE.MRK"},
                      ExtCase{"DriveAndDottedFolder", "C:\\GPR.DAT\\L1.DZT", ".MRK",
                              "C:\\GPR.DAT\\L1.MRK"}),
    [](const auto& info) { return std::string(info.param.label); });

struct HdCase {
  const char* label;
  std::string dt1, hd;
};
void PrintTo(const HdCase& c, std::ostream* os) { *os << c.label; }

class CompanionHdNameTest : public ::testing::TestWithParam<HdCase> {};
TEST_P(CompanionHdNameTest, DerivesFromLastDt1OfLastComponent) {
  EXPECT_EQ(CompanionHdName(GetParam().dt1), GetParam().hd);
}
// The last ".DT1" of the last component is replaced in either case, so "A.DT1.DT1" gives
// "A.DT1.HD". If only a folder holds ".DT1", the result is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompanionHdNameTest,
    ::testing::Values(HdCase{"Upper", "./LINE1.DT1", "./LINE1.HD"},
                      HdCase{"DottedFolder", "../v1.2/LINE1.DT1", "../v1.2/LINE1.HD"},
                      HdCase{"DottedDosFolder", "..\\V1.DT1\\LINE1.DT1", "..\\V1.DT1\\LINE1.HD"},
                      HdCase{"LowerCase", "x.dt1", "x.hd"},
                      HdCase{"TwiceInName", "A.DT1.DT1", "A.DT1.HD"},
                      HdCase{"OnlyInFolder", "d.DT1/LINE.DZT", ""},
                      HdCase{"NoDt1", "LINE.DZT", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// ResolvePath returns the spelling found on disk and turns backslashes into slashes. OpenFile,
// PathExists and FileSize find the file under any case.
TEST(ResolvePath, FindsNameWhateverItsLetterCase) {
  TempDir t;
  WriteFileText(t.File("Line1.HD"), "x");
  EXPECT_EQ(ResolvePath(t.path + "/LINE1.HD"), t.path + "/Line1.HD");
  EXPECT_EQ(ResolvePath(t.path + "\\line1.hd"), t.path + "/Line1.HD");
  FILE* fp = OpenFile(t.path + "/line1.HD", "rb");
  ASSERT_NE(fp, nullptr);
  std::fclose(fp);
  EXPECT_TRUE(PathExists(t.path + "/LINE1.hd"));
  EXPECT_EQ(FileSize(t.path + "/LINE1.hd"), 1);
  // A missing name keeps its own spelling so it can be created.
  EXPECT_EQ(ResolvePath(t.path + "/NEW.DZT"), t.path + "/NEW.DZT");
  EXPECT_FALSE(PathExists(t.path + "/NEW.DZT"));
}

// Each folder is matched on its own. A new file keeps its own spelling inside the folder found.
TEST(ResolvePath, FoldersResolveToo) {
  TempDir t;
  std::filesystem::create_directories(t.path + "/Survey/day1");
  WriteFileText(t.path + "/Survey/day1/File1.dzt", "x");
  EXPECT_EQ(ResolvePath(t.path + "\\SURVEY\\DAY1\\FILE1.DZT"), t.path + "/Survey/day1/File1.dzt");
  // A new file in an existing folder spelled in another case.
  EXPECT_EQ(ResolvePath(t.path + "/SURVEY/DAY1/OUT.DZT"), t.path + "/Survey/day1/OUT.DZT");
}

// An exact match is preferred. When only case-folded matches exist and there are several of them,
// the name comes back unchanged, so it names nothing.
TEST(ResolvePath, ExactNameWinsOverOtherCases) {
  TempDir t;
  WriteFileText(t.File("a.hd"), "1");
  WriteFileText(t.File("A.HD"), "2");
  EXPECT_EQ(ResolvePath(t.File("A.HD")), t.File("A.HD"));
  EXPECT_EQ(ResolvePath(t.File("a.hd")), t.File("a.hd"));
  // Two candidates ignoring case: none is guessed.
  EXPECT_EQ(ResolvePath(t.path + "/a.Hd"), t.path + "/a.Hd");
  EXPECT_FALSE(PathExists(t.path + "/a.Hd"));
}

// "e:X.DZT" has no backslash after the drive, yet it is still joined with a slash. An unset drive
// maps to "", and OpenFile and PathExists both fail on it.
TEST(MapDosName, DriveLettersMapToDirectories) {
  ScopedEnv e("GPR_DRIVE_E", "/tmp/edrive");
  EXPECT_EQ(MapDosName("E:\\DATA\\X.DZT"), "/tmp/edrive/DATA/X.DZT");
  EXPECT_EQ(MapDosName("e:X.DZT"), "/tmp/edrive/X.DZT");
  ScopedEnv r("GPR_DRIVE_R", nullptr);
  EXPECT_EQ(MapDosName("R:\\X"), "");
  EXPECT_EQ(OpenFile("R:\\X", "rb"), nullptr);
  EXPECT_FALSE(PathExists("R:\\X"));
  EXPECT_EQ(MapDosName("..\\a\\b.DZT"), "../a/b.DZT");
}

// c2 is declared after c, so its destructor runs first and the unset state is restored before the
// original value.
TEST(MapDosName, DriveCIsTheHomeFolderUnlessMapped) {
  ScopedEnv home("HOME", "/home/surveyor");
  ScopedEnv c("GPR_DRIVE_C", nullptr);
  EXPECT_EQ(MapDosName("C:\\wavework_s.log"), "/home/surveyor/wavework_s.log");
  ScopedEnv c2("GPR_DRIVE_C", "/srv/c");
  EXPECT_EQ(MapDosName("c:\\wavework_s.log"), "/srv/c/wavework_s.log");
}

TEST(OpenFile, DriveLetterFindsFileInItsFolder) {
  TempDir t;
  WriteFileText(t.File("Line.dzt"), "abc");
  ScopedEnv e("GPR_DRIVE_G", t.path.c_str());
  FILE* fp = OpenFile("g:\\LINE.DZT", "rb");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(StreamSize(fp), 3);
  std::fclose(fp);
}

// Existing files compare equal through dot segments, case, backslashes, hard links and symbolic
// links. Names that do not exist yet are equal only when they spell the same path after
// normalising.
TEST(SameFile, DetectsOutputThatWouldOverwriteInput) {
  TempDir t;
  WriteFileText(t.File("A.DZT"), "x");
  WriteFileText(t.File("B.DZT"), "x");
  std::filesystem::create_directory(t.path + "/sub");
  ASSERT_EQ(link(t.File("A.DZT").c_str(), t.File("hard.dzt").c_str()), 0);
  std::filesystem::create_symlink(t.File("A.DZT"), t.File("soft.dzt"));
  EXPECT_TRUE(SameFile(t.File("A.DZT"), t.path + "/./A.DZT"));
  EXPECT_TRUE(SameFile(t.File("A.DZT"), t.path + "/sub/../A.DZT"));
  EXPECT_TRUE(SameFile(t.File("A.DZT"), t.File("a.dzt")));
  EXPECT_TRUE(SameFile(t.File("A.DZT"), t.path + "\\a.DZT"));
  EXPECT_TRUE(SameFile(t.File("A.DZT"), t.File("hard.dzt")));
  EXPECT_TRUE(SameFile(t.File("A.DZT"), t.File("soft.dzt")));
  EXPECT_FALSE(SameFile(t.File("A.DZT"), t.File("B.DZT")));
  EXPECT_FALSE(SameFile(t.File("A.DZT"), t.File("NEW.DZT")));
  // Two spellings of one file that does not exist yet.
  EXPECT_TRUE(SameFile(t.File("N.DZT"), t.path + "/sub/../N.DZT"));
  EXPECT_FALSE(SameFile(t.File("N.DZT"), t.File("M.DZT")));
}

// Both results are taken before the working folder is restored and checked only afterwards, so no
// failing check can leave the process in the temporary folder.
TEST(SameFile, RelativeAndAbsoluteNames) {
  TempDir t;
  WriteFileText(t.File("IN.DT1"), "x");
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(t.path.c_str()), 0);
  bool same = SameFile("in.dt1", t.File("IN.DT1"));
  bool other = SameFile("in.dt1", "OUT.DT1");
  ASSERT_EQ(chdir(old), 0);
  EXPECT_TRUE(same);
  EXPECT_FALSE(other);
}

// Both calls resolve case first. RemoveFile returns false when nothing matches.
TEST(RenameAndRemove, WorkThroughResolvedNames) {
  TempDir t;
  WriteFileText(t.File("Old.Tmp"), "x");
  EXPECT_TRUE(RenameFile(t.File("OLD.TMP"), t.File("NEW.TMP")));
  EXPECT_TRUE(std::filesystem::exists(t.File("NEW.TMP")));
  EXPECT_TRUE(RemoveFile(t.File("new.tmp")));
  EXPECT_FALSE(std::filesystem::exists(t.File("NEW.TMP")));
  EXPECT_FALSE(RemoveFile(t.File("new.tmp")));
}

// UpperCopy returns a new string, and the argument stays lowercase.
TEST(UpperCopy, LeavesTheOriginal) {
  std::string name = "line1.dt1";
  EXPECT_EQ(UpperCopy(name), "LINE1.DT1");
  EXPECT_EQ(name, "line1.dt1");
}

}  // namespace
