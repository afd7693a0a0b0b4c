#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "radarfile.h"
#include "testsupport.h"

namespace {

struct TrimCase {
  std::string in;
  std::string out;
};

class TrimStrTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimStrTest, RemovesNonPrintableAtBothEnds) {
  const auto& c = GetParam();
  std::vector<char> buf(c.in.begin(), c.in.end());
  buf.push_back('\0');
  EXPECT_EQ(TrimStr(buf.data()), buf.data());
  EXPECT_STREQ(buf.data(), c.out.c_str());
  std::string s = c.in;
  EXPECT_EQ(TrimStr(s), c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrimStrTest,
    ::testing::Values(TrimCase{"  abc \r\n", "abc"}, TrimCase{"     ", ""}, TrimCase{"x", "x"},
                      TrimCase{"", ""}, TrimCase{"\t a b \t", "a b"},
                      TrimCase{"\x80\xff" "abc\x7f", "abc"}, TrimCase{"~!", "~!"}));

TEST(TrimStr, NullPointerIsReturned) { EXPECT_EQ(TrimStr(static_cast<char*>(nullptr)), nullptr); }

TEST(CreateDir, StatusesAndTrailingSeparator) {
  TempDir t;
  std::string p;
  EXPECT_EQ(CreateDir(p), 1);
  p = "a:\\x";
  EXPECT_EQ(CreateDir(p), 3);
  p = "B:\\x";
  EXPECT_EQ(CreateDir(p), 3);
  p = t.path + "/A//B";
  EXPECT_EQ(CreateDir(p), 4);
  p = std::string(300, 'x');
  EXPECT_EQ(CreateDir(p), 7);

  p = t.path + "/NEW/SUB";
  EXPECT_EQ(CreateDir(p), 0);
  EXPECT_EQ(p, t.path + "/NEW/SUB/");
  EXPECT_TRUE(std::filesystem::is_directory(t.path + "/NEW/SUB"));
  p = t.path + "/NEW/SUB";
  EXPECT_EQ(CreateDir(p), -1);

  WriteFileText(t.path + "/file", "x");
  p = t.path + "/file/sub";
  EXPECT_EQ(CreateDir(p), 6);
}

TEST(CreateDir, DriveLetterMapsToItsDirectory) {
  TempDir t;
  setenv("GPR_DRIVE_D", t.path.c_str(), 1);
  std::string p = "D:\\OUT\\X";
  EXPECT_EQ(CreateDir(p), 0);
  EXPECT_EQ(p, "D:\\OUT\\X\\");
  EXPECT_TRUE(std::filesystem::is_directory(t.path + "/OUT/X"));
  unsetenv("GPR_DRIVE_D");
  p = "Q:\\OUT";
  unsetenv("GPR_DRIVE_Q");
  EXPECT_EQ(CreateDir(p), 6);
}

TEST(CreateDirMsg, TextsByStatus) {
  EXPECT_STREQ(CreateDirMsg[0], "CreateDir(): No errors.");
  EXPECT_STREQ(CreateDirMsg[4], "CreateDir() ERROR: improper path; doubled backslashes");
  EXPECT_STREQ(CreateDirMsg[7], "CreateDir() ERROR: directory path too long to add backslash.");
}

TEST(Sound, ClampsToOneTickAndReturns) {
  double t0 = MonotonicSeconds();
  Sound(5, 0.01);
  double dt = MonotonicSeconds() - t0;
  EXPECT_GE(dt, 0.05);
  EXPECT_LT(dt, 1.0);
  t0 = MonotonicSeconds();
  Sound(0, 1);
  EXPECT_LT(MonotonicSeconds() - t0, 0.05);
}

TEST(AnsiDriverPresent, NoColourWhenOutputIsNotATerminal) {
  // Test output is captured by the runner, never a terminal.
  if (isatty(1)) GTEST_SKIP() << "standard output is a terminal";
  EXPECT_EQ(AnsiDriverPresent(), 0);
}

}  // namespace
