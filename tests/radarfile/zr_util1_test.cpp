/*
 * Checks the platform helpers of the radar-file library. TrimStr cuts bytes from both ends of C
 * text and of std::string. CreateDir makes every level of a drive-letter or relative path and
 * returns a numbered status, whose texts are in CreateDirMsg. Sound clamps a tone and rounds it to
 * whole timer ticks, and a probe program reports whether colour is used. Drive letters reach real
 * directories through GPR_DRIVE_ environment variables, which each test unsets again before its
 * expectations run. Tones are seen through an observer hook that must be cleared after each call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <unistd.h>

#include "child_process.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

// ------------------------------------------------ TrimStr
struct TrimCase {
  const char* label;
  std::string in;
  std::string out;
};
// gtest prints the label instead of the raw bytes, so a failing case with control bytes keeps a
// readable name.
void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.label; }

class TrimStrTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimStrTest, RemovesNonPrintableAtBothEnds) {
  const auto& c = GetParam();
  // The char* overload trims in place, so it needs a writable, NUL-terminated copy of the input.
  std::vector<char> buf(c.in.begin(), c.in.end());
  buf.push_back('\0');
  // The char* overload hands back its own argument rather than a pointer into the text.
  EXPECT_EQ(TrimStr(buf.data()), buf.data());
  EXPECT_STREQ(buf.data(), c.out.c_str());
  std::string s = c.in;
  // The std::string overload both changes its argument and returns the result.
  EXPECT_EQ(TrimStr(s), c.out);
  EXPECT_EQ(s, c.out);
}

// Bytes 0x00 to 0x20 and DEL 0x7f are cut at the ends; '!' to '~' and every byte from 0x80 up are
// kept. For example, " OUT\xc3\xa9\r\n" loses its leading space and its CR and LF, but keeps both
// UTF-8 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrimStrTest,
    ::testing::Values(TrimCase{"BlanksAndLineEnd", "  abc \r\n", "abc"},
                      TrimCase{"OnlyBlanks", "     ", ""},
                      TrimCase{"SinglePrintable", "x", "x"},
                      TrimCase{"Empty", "", ""},
                      TrimCase{"InnerBlanksKept", "\t a b \t", "a b"},
                      TrimCase{"DelIsOutside", "\x7f" "abc\x7f", "abc"},
                      TrimCase{"HighBytesAreKept", "\x80\xff" "abc\xc3\xa9", "\x80\xff" "abc\xc3\xa9"},
                      TrimCase{"Utf8EndsKeptBlanksCut", " OUT\xc3\xa9\r\n", "OUT\xc3\xa9"},
                      TrimCase{"RangeEndsAreInside", "~!", "~!"},
                      TrimCase{"LeadingOnly", "\x01\x1f" "ab", "ab"},
                      TrimCase{"QuotedValue", " \"TRUE\"\r", "\"TRUE\""}),
    [](const auto& info) { return std::string(info.param.label); });

// A null pointer comes back unchanged instead of being dereferenced.
TEST(TrimStr, NullPointerIsReturned) { EXPECT_EQ(TrimStr(static_cast<char*>(nullptr)), nullptr); }

// ------------------------------------------------ CreateDir
struct StatusCase {
  const char* label;
  std::string path;
  // The status CreateDir is expected to return for this path.
  int status;
};
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.label; }

class CreateDirRefusal : public ::testing::TestWithParam<StatusCase> {};

TEST_P(CreateDirRefusal, StatusAndNothingCreated) {
  TempDir t;
  setenv("GPR_DRIVE_D", t.path.c_str(), 1);
  // Q is left unmapped so the UnmappedDrive case reaches status 6.
  unsetenv("GPR_DRIVE_Q");
  std::string p = GetParam().path;
  int status = CreateDir(p);
  unsetenv("GPR_DRIVE_D");
  EXPECT_EQ(status, GetParam().status);
  // Every refusal leaves the mapped directory empty, so no level was made before the path was
  // rejected.
  EXPECT_TRUE(std::filesystem::is_empty(t.path));
}

// The statuses are 1 for empty, 3 for drives A and B, 4 for doubled separators, 7 for too long and
// 6 for an unmapped drive. "D:\\" plus 256 characters is 259 long, one more than the longest path
// that still takes a separator.
INSTANTIATE_TEST_SUITE_P(
    Statuses, CreateDirRefusal,
    ::testing::Values(StatusCase{"Empty", "", 1},
                      StatusCase{"DriveA", "a:\\x", 3},
                      StatusCase{"DriveB", "B:\\x", 3},
                      StatusCase{"DriveBForwardSlash", "b:/x", 3},
                      StatusCase{"DoubledBackslash", "D:\\A\\\\B", 4},
                      StatusCase{"DoubledSlash", "D:/A//B", 4},
                      StatusCase{"DoubledAtEnd", "D:\\A\\\\", 4},
                      StatusCase{"TooLong", "D:\\" + std::string(256, 'x'), 7},
                      StatusCase{"UnmappedDrive", "Q:\\OUT", 6}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CreateDir, LongestPathThatTakesASeparator) {
  TempDir t;
  setenv("GPR_DRIVE_D", t.path.c_str(), 1);
  std::string p = "D:\\" + std::string(255, 'x');  // 258 characters
  int status = CreateDir(p);
  unsetenv("GPR_DRIVE_D");
  EXPECT_EQ(status, 0);
  // With the separator added, the 258-character path grows to 259.
  EXPECT_EQ(p.size(), 259u);
  EXPECT_EQ(p.back(), '\\');
}

TEST(CreateDir, CreatesEveryLevelAndAddsTheSeparator) {
  TempDir t;
  std::string p = t.path + "/NEW/SUB";
  EXPECT_EQ(CreateDir(p), 0);
  EXPECT_EQ(p, t.path + "/NEW/SUB/");
  EXPECT_TRUE(std::filesystem::is_directory(t.path + "/NEW/SUB"));
  p = t.path + "/NEW/SUB";
  // An existing directory gives -1, yet the missing trailing separator is still added.
  EXPECT_EQ(CreateDir(p), -1);
  EXPECT_EQ(p, t.path + "/NEW/SUB/");
  p = t.path + "/NEW/SUB/";
  EXPECT_EQ(CreateDir(p), -1);
  EXPECT_EQ(p, t.path + "/NEW/SUB/");
  // A level that exists in another letter case is used, not doubled.
  p = t.path + "/new/sub/DEEP";
  EXPECT_EQ(CreateDir(p), 0);
  EXPECT_TRUE(std::filesystem::is_directory(t.path + "/NEW/SUB/DEEP"));
  EXPECT_FALSE(std::filesystem::exists(t.path + "/new"));
}

TEST(CreateDir, NonDirectoryInTheWayFails) {
  TempDir t;
  WriteFileText(t.path + "/file", "x");
  std::string p = t.path + "/file/sub";
  // A regular file blocks both as a middle level and as the last level.
  EXPECT_EQ(CreateDir(p), 6);
  p = t.path + "/file";
  EXPECT_EQ(CreateDir(p), 6);
}

TEST(CreateDir, CreationFailureFails) {
  TempDir t;
  // A level name longer than the file system allows cannot be made, and the
  // levels before it stay.
  std::string p = t.path + "/made/" + std::string(300, 'n') + "/";
  EXPECT_EQ(CreateDir(p), 6);
  EXPECT_TRUE(std::filesystem::is_directory(t.path + "/made"));
  // The kernel refuses new entries under /proc, so the first level fails.
  p = "/proc/gprsuite_no_such_level/x";
  EXPECT_EQ(CreateDir(p), 6);
}

TEST(CreateDir, DriveLetterMapsToItsDirectory) {
  TempDir t;
  setenv("GPR_DRIVE_D", t.path.c_str(), 1);
  std::string p = "D:\\OUT\\X";
  int created = CreateDir(p);
  std::string after = p;
  p = "d:\\out\\x";
  // The drive letter and the levels match regardless of case, so the lowercase path finds the
  // directory already made and returns -1.
  int again = CreateDir(p);
  unsetenv("GPR_DRIVE_D");
  EXPECT_EQ(created, 0);
  // The added separator follows the path's own style, here a backslash.
  EXPECT_EQ(after, "D:\\OUT\\X\\");
  EXPECT_EQ(again, -1);
  EXPECT_TRUE(std::filesystem::is_directory(t.path + "/OUT/X"));
}

TEST(CreateDir, PathWithoutDriveIsTakenFromTheCurrentFolderWhichStays) {
  TempDir t;
  char old[4096];
  // The working directory is saved and restored because relative paths resolve against it.
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(t.path.c_str()), 0);
  std::string p = "OUT\\";
  int status = CreateDir(p);
  std::string p2 = "rel/a";
  int status2 = CreateDir(p2);
  char now[4096];
  ASSERT_NE(getcwd(now, sizeof now), nullptr);
  ASSERT_EQ(chdir(old), 0);
  EXPECT_EQ(status, 0);
  // A path that already ends in a backslash is left as it is.
  EXPECT_EQ(p, "OUT\\");
  EXPECT_EQ(status2, 0);
  EXPECT_EQ(p2, "rel/a/");
  EXPECT_TRUE(std::filesystem::is_directory(t.path + "/OUT"));
  EXPECT_TRUE(std::filesystem::is_directory(t.path + "/rel/a"));
  // CreateDir must not leave the process in another directory. canonical resolves any symlink in
  // the temp path so it compares with getcwd's result.
  EXPECT_EQ(std::string(now), std::filesystem::canonical(t.path).string());
}

TEST(CreateDirMsg, TextsByStatus) {
  // The index into CreateDirMsg is the status itself, from 0 to 7. The -1 status for an existing
  // directory has no entry here.
  const char* const expected[8] = {
      "CreateDir(): No errors.",
      "CreateDir() ERROR: pathname is empty.",
      "CreateDir() ERROR: drive letter missing.",
      "CreateDir() ERROR: drives A and B are not allowed.",
      "CreateDir() ERROR: improper path; doubled backslashes",
      "CreateDir() ERROR: unable to count number of directories.",
      "CreateDir() ERROR: unable to make ALL the directories (some may exist).",
      "CreateDir() ERROR: directory path too long to add backslash.",
  };
  for (int i = 0; i < 8; ++i) EXPECT_STREQ(CreateDirMsg[i], expected[i]) << "status " << i;
}

// ------------------------------------------------ Sound
// The tone handed to the speaker is checked exactly through the platform's
// observer; one case below also times the real wait.
struct SoundCase {
  const char* label;
  double frequency, duration;
  double played_hz, played_seconds;  // played_seconds < 0: only silenced
};
void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.label; }

class SoundTest : public ::testing::TestWithParam<SoundCase> {};

// The observer is a plain function pointer and cannot capture, so the tones go to a global.
std::vector<std::pair<double, double>> g_tones;
void RecordTone(double hz, double seconds) { g_tones.emplace_back(hz, seconds); }

// One timer tick in seconds, about 0.0549.
constexpr double kTick = 1.0 / 18.206508;

TEST_P(SoundTest, ClampsAndLastsWholeTicks) {
  const auto& c = GetParam();
  g_tones.clear();
  ObserveTonesForTest(RecordTone);
  Sound(c.frequency, c.duration);
  // The observer is cleared so later calls, such as the timed test below, play for real.
  ObserveTonesForTest(nullptr);
  ASSERT_EQ(g_tones.size(), 1u);
  if (c.played_seconds < 0) {
    EXPECT_LE(g_tones[0].first, 0.0) << "only silences";
    return;
  }
  EXPECT_DOUBLE_EQ(g_tones[0].first, c.played_hz);
  EXPECT_NEAR(g_tones[0].second, c.played_seconds, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundTest,
    ::testing::Values(SoundCase{"ShortIsOneTick", 5, 0.01, 20, kTick},
                      SoundCase{"NegativeFrequencyIsLowest", -100, 0.01, 20, kTick},
                      SoundCase{"HighFrequencyIsClamped", 30000, 0.2, 20000, 3 * kTick},
                      SoundCase{"RoundsDownToWholeTicks", 1000, 0.16, 1000, 2 * kTick},
                      SoundCase{"NaNDurationIsOneTick", 1000, std::nan(""), 1000, kTick},
                      SoundCase{"ZeroFrequencyOnlySilences", 0, 1, 0, -1}),
    [](const auto& info) { return std::string(info.param.label); });

// With no observer set, the real wait must last at least about one tick (0.054 s), even when the
// frequency is NaN.
TEST(Sound, RealToneWaitsItsTicksAndNaNFrequencyStillWaits) {
  for (double hz : {5.0, std::nan("")}) {
    double t0 = MonotonicSeconds();
    Sound(hz, 0.01);
    double dt = MonotonicSeconds() - t0;
    EXPECT_GE(dt, 0.054) << hz;
    EXPECT_LT(dt, 5.0) << hz;
  }
}

// ------------------------------------------------ GetDosVersion and colour
TEST(GetDosVersion, FixedVersionAtLeastFourAndModeZero) {
  // The start values differ from the expected ones, so a call that writes nothing fails.
  int mode = -1, major_ver = 0, minor_ver = -1;
  GetDosVersion(&mode, &major_ver, &minor_ver);
  EXPECT_EQ(mode, 0);
  EXPECT_GE(major_ver, 4);
  EXPECT_GE(minor_ver, 0);
}

struct ColourCase {
  const char* label;
  bool terminal;
  EnvChanges env;
  bool colour;
};
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.label; }

class AnsiDriverPresentTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(AnsiDriverPresentTest, ColourOnlyOnAColourTerminal) {
  const auto& c = GetParam();
  std::string out;
  // Colour needs a real terminal, so these cases run the probe under a pseudo-terminal and are
  // skipped where none exists.
  if (c.terminal) {
    if (!TerminalChild::Available()) GTEST_SKIP() << "no pseudo-terminal on this machine";
    TerminalChild child;
    ASSERT_TRUE(child.Start(GPR_PLATFORMPROBE, {"colour"}, c.env));
    int status = -1;
    ASSERT_TRUE(child.WaitExit(status));
    EXPECT_EQ(status, 0);
    out = child.Text();
  } else {
    // Piped output with stdin from /dev/null is not a terminal, so even TERM=xterm must give no
    // colour.
    ChildResult r = RunChild(GPR_PLATFORMPROBE, {"colour"}, InputKind::kDevNull, "", c.env);
    ASSERT_FALSE(r.timed_out);
    out = r.out;
  }
  EXPECT_NE(out.find(c.colour ? "ansi: 1\n" : "ansi: 0\n"), std::string::npos) << out;
  // With colour, the first escape sequence in the output must be the green sample; without colour,
  // there must be no escape sequence at all.
  EXPECT_EQ(out.find("\033["), c.colour ? out.find("\033[32;40mgreen\033[37;40m") : std::string::npos)
      << out;
}

// Colour is expected only for a terminal whose TERM is set, not empty and not dumb, and with no
// NO_COLOR value given.
INSTANTIATE_TEST_SUITE_P(
    Console, AnsiDriverPresentTest,
    ::testing::Values(ColourCase{"TerminalXterm", true, {"TERM=xterm", "NO_COLOR"}, true},
                      ColourCase{"TerminalLinuxConsole", true, {"TERM=linux", "NO_COLOR"}, true},
                      ColourCase{"TerminalDumb", true, {"TERM=dumb", "NO_COLOR"}, false},
                      ColourCase{"TerminalWithoutTerm", true, {"TERM", "NO_COLOR"}, false},
                      ColourCase{"TerminalEmptyTerm", true, {"TERM=", "NO_COLOR"}, false},
                      ColourCase{"TerminalNoColor", true, {"TERM=xterm", "NO_COLOR=1"}, false},
                      ColourCase{"PipedXterm", false, {"TERM=xterm", "NO_COLOR"}, false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
