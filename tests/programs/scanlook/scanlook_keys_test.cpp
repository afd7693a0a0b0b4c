// The viewer's key loop driven by piped keys over the probe's generated
// file: each key group's picture is compared with the data area computed
// here from the file's pattern, and the files it writes are read back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <csignal>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "output_safety.h"
#include "platform.h"
#include "plotkit.h"
#include "scanlook_help.h"
#include "scanlook_ops.h"
#include "testsupport.h"
#include "vdev.h"
#include "scanlook_screen_fixture.h"
#include "viewprobe_pattern.h"

namespace {

// Key sequences as a terminal or pipe sends them.
const std::string kEsc = "\033";
const std::string kF1 = "\033OP";
const std::string kF2 = "\033OQ";
const std::string kShiftEnter = "\033[15~";  // F5 stands for Shift-Enter
const std::string kHome = "\033[H";
const std::string kRight = "\033[C";
const std::string kCtrlRight = "\033[1;5C";

using Png = RgbPicture;

// Where the probe put its data area (it prints it at the end).
struct Geometry {
  int left = 0, top = 0, rows = 0, width = 0, end = 0, marks = 0, state = 0, ref = 0;
  double spacing = 0;
};

struct ProbeRun {
  ChildResult child;
  Geometry g;
  std::string dir;
  Png Shot(int n) const {
    char name[32];
    std::snprintf(name, sizeof name, "/s-%04d.png", n);
    return ReadPngPicture(dir + name);
  }
};

ProbeRun RunProbe(const TempDir& dir, const std::vector<std::string>& args, const std::string& keys,
                  const EnvChanges& extra_env = {}, const ChildControl& control = {}, bool shots = true) {
  ProbeRun run;
  run.dir = dir.path;
  EnvChanges env = {"GPR_HEADLESS=1", shots ? "GPR_SCREENSHOT=" + dir.path + "/s" : std::string("GPR_SCREENSHOT")};
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  run.child = RunChild(GPR_VIEWPROBE, args, InputKind::kPipe, keys, env, 60, dir.path, control);
  std::sscanf(run.child.out.c_str(), "data_left=%d data_top=%d rows=%d width=%d end=%d marks=%d state=%d spacing=%lf ref=%d",
              &run.g.left, &run.g.top, &run.g.rows, &run.g.width, &run.g.end, &run.g.marks, &run.g.state,
              &run.g.spacing, &run.g.ref);
  return run;
}

// The probe's image of a run: scans × rows of display values as read.
struct Image {
  int scans = 0, rows = 0;
  std::vector<int> v;  // v[r * scans + k]
  int& at(int k, int r) { return v[size_t(r) * size_t(scans) + size_t(k)]; }
  int at(int k, int r) const { return v[size_t(r) * size_t(scans) + size_t(k)]; }
};

Image ReadImage(int scans, int rows, const std::vector<int>& marks) {
  Image im{scans, rows, std::vector<int>(size_t(scans) * size_t(rows))};
  for (int k = 0; k < scans; ++k)
    for (int r = 0; r < rows; ++r) {
      const bool notch = std::find(marks.begin(), marks.end(), k) != marks.end() && r >= 3 && r <= 20;
      im.at(k, r) = notch ? 0 : (r == 1 && std::find(marks.begin(), marks.end(), k) != marks.end()) ? 0xE8
                                                                                                   : ViewProbeValue(k, r);
    }
  return im;
}

// Compares the data area of a picture with the expected image (scans from
// `view_first`), skipping the cursor's row and column.  Returns the number
// of differing pixels and reports the first.
int CompareDataArea(const Png& shot, const Geometry& g, const Image& want, int view_first, int cursor_scan,
                    int cursor_row, const std::function<uint32_t(int)>& colour = DataColour) {
  int bad = 0;
  const int shown = std::min(g.width, want.scans);
  for (int r = 0; r < g.rows; ++r) {
    if (r == cursor_row) continue;
    for (int k = 0; k < shown; ++k) {
      const int scan = view_first + k;
      if (scan == cursor_scan) continue;
      const uint32_t got = Packed(shot, g.left + k, g.top + r);
      const uint32_t exp = colour(scan < want.scans ? want.at(scan, r) : 0);
      if (got != exp && bad++ == 0)
        ADD_FAILURE() << "scan " << scan << " row " << r << ": got " << std::hex << got << " want " << exp;
    }
  }
  return bad;
}

constexpr int kScans = 300, kRows = 300, kCursor = kScans / 2, kCursorRow = 2;

TEST(ScanlookKeys, FirstPictureShowsTheImageAndEscQuitsCleanly) {
  TempDir dir;
  const std::vector<int> marks = {30, 60, 90};
  const ProbeRun run = RunProbe(dir, {"marks=30,60,90"}, kEsc);
  ASSERT_EQ(run.child.status, 0) << run.child.err;
  ASSERT_EQ(run.g.rows, kRows);
  const Png shot = run.Shot(1);
  ASSERT_TRUE(shot.ok);
  EXPECT_EQ(CompareDataArea(shot, run.g, ReadImage(kScans, kRows, marks), 0, kCursor, kCursorRow), 0);
  // The cursors are drawn in the brightest colour.
  EXPECT_EQ(Packed(shot, run.g.left + kCursor, run.g.top + 100), DataColour(255));
  EXPECT_EQ(Packed(shot, run.g.left + 10, run.g.top + kCursorRow), DataColour(255));
  // Esc finishes the debug file with the column map of the shown columns.
  const std::string debug = ReadFileText(dir.File("gpdebug.txt"));
  EXPECT_EQ(debug.substr(0, 15), "num_scans=300\r\n");
  EXPECT_NE(debug.find("n2o[" + std::to_string(run.g.left + 299) + "] = "), std::string::npos);
  EXPECT_EQ(debug.find("n2o[" + std::to_string(run.g.left + 300) + "]"), std::string::npos);
}

TEST(ScanlookKeys, BackgroundSubtractsTheAverageTraceAndTwiceRestores) {
  TempDir dir;
  const ProbeRun run = RunProbe(dir, {}, "bb" + kEsc);
  ASSERT_EQ(run.child.status, 0) << run.child.err;
  const Image read = ReadImage(kScans, kRows, {});
  Image sub = read, back = read;
  for (int r = 0; r < kRows; ++r) {
    long sum = 0;
    for (int k = 0; k < kScans; ++k) sum += read.at(k, r);
    const int avg = int(sum / kScans) - 127;
    for (int k = 0; k < kScans; ++k) {
      sub.at(k, r) = std::clamp(read.at(k, r) - avg, 0, 255);
      back.at(k, r) = std::clamp(sub.at(k, r) + avg, 0, 255);
    }
  }
  EXPECT_EQ(CompareDataArea(run.Shot(2), run.g, sub, 0, kCursor, kCursorRow), 0);
  EXPECT_EQ(CompareDataArea(run.Shot(3), run.g, back, 0, kCursor, kCursorRow), 0);
}

TEST(ScanlookKeys, GainDoublesDistancesFromMidAndEscCancels) {
  TempDir dir;
  // G, Home (M = 2), Enter; then G, Home, Esc (nothing applied).
  const ProbeRun run = RunProbe(dir, {}, "g" + kHome + "\r" + "g" + kHome + kEsc + kEsc);
  ASSERT_EQ(run.child.status, 0) << run.child.err;
  Image want = ReadImage(kScans, kRows, {});
  for (int& v : want.v) v = int(std::trunc(std::clamp((v - 127) * 2.0, -127.0, 128.0) + 127));
  // Shots: 1 first picture, 2 panel, 3 panel with M = 2, 4 after Enter.
  EXPECT_EQ(CompareDataArea(run.Shot(4), run.g, want, 0, kCursor, kCursorRow), 0);
  // Shot 7 follows the cancelled dialogue: the data are as after the first.
  EXPECT_EQ(CompareDataArea(run.Shot(7), run.g, want, 0, kCursor, kCursorRow), 0);
}

TEST(ScanlookKeys, AddAndRemoveMarkPaintTheBarAndFollowTheList) {
  TempDir dir;
  // A at the cursor twice and R twice (each second one does nothing), then
  // the cursor one scan to the right and R on that unlisted scan.
  const ProbeRun run = RunProbe(dir, {"marks=30,60,90"}, "aa" + std::string("rr") + kRight + "r" + kEsc);
  ASSERT_EQ(run.child.status, 0) << run.child.err;
  // After the removal the bar's rows hold mid grey; the shot after the
  // last R shows the column with the cursor moved one scan to the right.
  Image removed = ReadImage(kScans, kRows, {30, 60, 90});
  for (int r = 2; r <= 20; ++r) removed.at(kCursor, r) = 127;
  const int cursor_after = kCursor + 1;
  const Png last = run.Shot(7);
  EXPECT_EQ(CompareDataArea(last, run.g, removed, 0, cursor_after, kCursorRow), 0);
  EXPECT_EQ(run.g.marks, 3);
  EXPECT_EQ(run.g.state, 1);
}

TEST(ScanlookKeys, MarkBarShowsWhenTheCursorMovesAway) {
  TempDir dir;
  const ProbeRun run = RunProbe(dir, {"marks=30,60,90"}, "a" + kRight + kEsc);
  ASSERT_EQ(run.child.status, 0) << run.child.err;
  Image want = ReadImage(kScans, kRows, {30, 60, 90});
  for (int r = 2; r <= 20; ++r) want.at(kCursor, r) = 0;
  EXPECT_EQ(CompareDataArea(run.Shot(3), run.g, want, 0, kCursor + 1, kCursorRow), 0);
  EXPECT_EQ(run.g.marks, 4);
  EXPECT_EQ(run.g.state, 1);
}

TEST(ScanlookKeys, LateralCorrectionHalvesTheLongIntervalOnScreen) {
  TempDir dir;
  const std::vector<int> marks = {20, 40, 60, 100, 120};
  const ProbeRun run = RunProbe(dir, {"marks=20,40,60,100,120"}, "l" + kEsc);
  ASSERT_EQ(run.child.status, 0) << run.child.err;
  const Image read = ReadImage(kScans, kRows, marks);
  std::vector<int> source;
  for (int k = 0; k < 60; ++k) source.push_back(k);
  for (int k = 60; k < 100; k += 2) source.push_back(k);
  for (int k = 100; k < kScans; ++k) source.push_back(k);
  Image want = read;
  for (int k = 0; k < kScans; ++k)
    for (int r = 0; r < kRows; ++r) want.at(k, r) = k < int(source.size()) ? read.at(source[size_t(k)], r) : 0;
  EXPECT_EQ(CompareDataArea(run.Shot(2), run.g, want, 0, kCursor, kCursorRow), 0);
  EXPECT_EQ(run.g.end - run.g.left, int(source.size()));
  EXPECT_EQ(run.g.ref, 20);
  const std::string debug = ReadFileText(dir.File("gpdebug.txt"));
  EXPECT_NE(debug.find("mcnt=5  mindif=20\r\n"), std::string::npos);
  EXPECT_NE(debug.find("algo=15"), std::string::npos);
  // The column map at the end names the source column of shown column 70.
  EXPECT_NE(debug.find(FormatText("n2o[%d] = %d\r\n", run.g.left + 70, run.g.left + 80)), std::string::npos);
}

TEST(ScanlookKeys, ShiftEnterBringsBackTheFirstPicture) {
  TempDir dir;
  // Background, gain and a lateral correction, then Shift-Enter (F5).
  const ProbeRun run = RunProbe(dir, {"marks=20,40,60,100,120"}, "bl" + std::string("g") + kHome + "\r" + kShiftEnter + "b" + kEsc);
  ASSERT_EQ(run.child.status, 0) << run.child.err;
  const Image read = ReadImage(kScans, kRows, {20, 40, 60, 100, 120});
  // Shots: 1 first, 2 B, 3 L, 4-5 gain panel, 6 after gain, 7 after re-read.
  EXPECT_EQ(CompareDataArea(run.Shot(7), run.g, read, 0, kCursor, kCursorRow), 0);
  // The background flag was cleared: the next B subtracts again.
  Image sub = read;
  for (int r = 0; r < kRows; ++r) {
    long sum = 0;
    for (int k = 0; k < kScans; ++k) sum += read.at(k, r);
    for (int k = 0; k < kScans; ++k) sub.at(k, r) = std::clamp(read.at(k, r) - (int(sum / kScans) - 127), 0, 255);
  }
  EXPECT_EQ(CompareDataArea(run.Shot(8), run.g, sub, 0, kCursor, kCursorRow), 0);
  // Marks were rebuilt from the file, not appended again.
  EXPECT_EQ(run.g.marks, 5);
}

TEST(ScanlookKeys, ScrollingShowsLaterScansAndMovesTheCursorAlong) {
  TempDir dir;
  // A file wider than the data area: Ctrl-Right scrolls by one scan.
  const ProbeRun run = RunProbe(dir, {"scans=900"}, kCtrlRight + kEsc);
  ASSERT_EQ(run.child.status, 0) << run.child.err;
  ASSERT_LT(run.g.width, 900);
  const Image read = ReadImage(900, kRows, {});
  const int cursor = run.g.width / 2;
  EXPECT_EQ(CompareDataArea(run.Shot(1), run.g, read, 0, cursor, kCursorRow), 0);
  EXPECT_EQ(CompareDataArea(run.Shot(2), run.g, read, 1, cursor + 1, kCursorRow), 0);
}

TEST(ScanlookKeys, PaletteKeyChangesColoursNotIndexes) {
  TempDir dir;
  // F2 loads the grey, default, spectrum, reversed spectrum and data palettes in turn.
  const ProbeRun run = RunProbe(dir, {}, kF2 + kF2 + kF2 + kF2 + kF2 + kEsc);
  ASSERT_EQ(run.child.status, 0) << run.child.err;
  // The colours each palette gives, from PLOTKIT in this process.
  ResetVideoAdapterProfile();
  ASSERT_EQ(init_graphics(261, "CRT"), 261);
  auto colours_of = [](void (*load)()) {
    load();
    std::vector<uint32_t> c(256);
    for (int i = 0; i < 256; ++i) {
      VDev().framebuffer[0] = uint8_t(i);
      uint8_t rgb[3];
      VDevPixelRgb(0, 0, rgb);
      c[size_t(i)] = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
    return c;
  };
  const std::vector<uint32_t> shape = colours_of(spectrum);
  close_graphics();
  const Image read = ReadImage(kScans, kRows, {});
  // Shots: 1 data palette, 2 grey, 3 default, 4 spectrum, 5 reversed, 6 data again.
  EXPECT_EQ(CompareDataArea(run.Shot(4), run.g, read, 0, kCursor, kCursorRow,
                            [&](int i) { return shape[size_t(i)]; }),
            0);
  EXPECT_EQ(CompareDataArea(run.Shot(6), run.g, read, 0, kCursor, kCursorRow), 0);
  EXPECT_NE(run.Shot(4).px, run.Shot(1).px);
}

TEST(ScanlookKeys, HelpPageIsDrawnOverTheScreenAndRestoresItExactly) {
  TempDir dir;
  const ProbeRun run = RunProbe(dir, {}, kF1 + " " + kEsc);
  ASSERT_EQ(run.child.status, 0) << run.child.err;
  const Png before = run.Shot(1), help = run.Shot(2), after = run.Shot(3);
  ASSERT_TRUE(before.ok && help.ok && after.ok);
  EXPECT_NE(help.px, before.px);
  EXPECT_EQ(after.px, before.px);
}

TEST(ScanlookKeys, SixteenColourModeIgnoresHelpAndEpsAndKeepsGainInRange) {
  TempDir dir;
  const ProbeRun run = RunProbe(dir, {"mode=18"}, kF1 + "p" + "g" + kHome + kHome + "\r" + kEsc,
                                {"GPR_ADAPTER=vga"});
  ASSERT_EQ(run.child.status, 0) << run.child.err;
  const Png first = run.Shot(1);
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.w, 640);
  EXPECT_FALSE(PathExists(dir.File("probe.eps")));
  // Values are sample >> 12, mid 7; M = 3 keeps them in 0..15.
  Image want = ReadImage(kScans, kRows, {});
  for (int& v : want.v) {
    const int raw = (v << 8) >> 12;
    v = int(std::trunc(std::clamp((raw - 7) * 3.0, -7.0, 8.0) + 7));
  }
  // Colours of the 16-colour attribute palette through the DAC, from PLOTKIT here.
  SetVideoAdapterProfile(VideoAdapterProfileFromList("vga"));
  ASSERT_EQ(init_graphics(18, "CRT"), 18);
  static const signed char kEga[16] = {0, 8, 40, 33, 49, 1, 35, 10, 34, 54, 38, 52, 60, 44, 37, 63};
  set_ega_palette(kEga);
  std::vector<uint32_t> c(16);
  for (int i = 0; i < 16; ++i) {
    VDev().framebuffer[0] = uint8_t(i);
    uint8_t rgb[3];
    VDevPixelRgb(0, 0, rgb);
    c[size_t(i)] = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
  }
  close_graphics();
  ResetVideoAdapterProfile();
  // Shots: 1 first, 2 and 3 after the ignored F1 and P, 4-6 gain panel, 7 after Enter.
  const Png after = run.Shot(7);
  ASSERT_TRUE(after.ok);
  EXPECT_EQ(CompareDataArea(after, run.g, want, 0, kCursor, kCursorRow, [&](int i) {
              return i >= 0 && i < 16 ? c[size_t(i)] : 0xDEADu;
            }),
            0);
}

TEST(ScanlookKeys, ScanDumpHoldsTheShownScansBytesOfTheFile) {
  TempDir dir;
  const ProbeRun run = RunProbe(dir, {}, "d" + kEsc);
  ASSERT_EQ(run.child.status, 0) << run.child.err;
  const std::vector<uint8_t> data = ReadFileBytes(dir.File("probe.dzt"));
  const std::vector<uint8_t> want(data.begin() + 1024, data.begin() + 1024 + 299 * kRows * 2);
  EXPECT_EQ(ReadFileBytes(dir.File("scanlk.dmp")), want);
}

TEST(ScanlookKeys, EpsPictureIsWrittenAfterTheBoxAndEscKeepsAnOlderFile) {
  TempDir dir;
  ProbeRun run = RunProbe(dir, {}, "p " + kEsc);
  ASSERT_EQ(run.child.status, 0) << run.child.err;
  const std::string eps = ReadFileText(dir.File("probe.eps"));
  ASSERT_GT(eps.size(), 1000000u);
  EXPECT_EQ(eps.substr(0, 24), "%!PS-Adobe-2.0 EPSF-1.2\n");
  // The box was shown over the screen, which came back afterwards.
  EXPECT_NE(run.Shot(2).px, run.Shot(1).px);
  EXPECT_EQ(run.Shot(3).px, run.Shot(1).px);

  WriteFileText(dir.File("probe.eps"), "older");
  run = RunProbe(dir, {}, "p" + kEsc + kEsc);
  ASSERT_EQ(run.child.status, 0) << run.child.err;
  EXPECT_EQ(ReadFileText(dir.File("probe.eps")), "older");
  // End of input in the box writes nothing either.
  run = RunProbe(dir, {}, "p");
  EXPECT_EQ(run.child.status, 0);
  EXPECT_EQ(ReadFileText(dir.File("probe.eps")), "older");
}

// The names of the files in a folder, the probe's screenshots left out.
std::set<std::string> FileNamesBesideShots(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : ReadFolderFiles(dir)) {
    int n = 0;
    char tail = 0;
    if (std::sscanf(name.c_str(), "s-%4d.pn%c", &n, &tail) == 2 && name.size() == 10 && tail == 'g') continue;
    names.insert(name);
  }
  return names;
}

TEST(ScanlookKeys, EpsPictureThatCannotBeWrittenLeavesNoFile) {
  const std::set<std::string> kOwn = {"probe.dzt", "gpdebug.txt"};
  // The box as it shows when the picture can be written.
  TempDir plain_dir;
  const ProbeRun plain = RunProbe(plain_dir, {}, "p" + kEsc + kEsc);
  ASSERT_EQ(plain.child.status, 0) << plain.child.err;
  const Png plain_box = plain.Shot(2);
  ASSERT_TRUE(plain_box.ok);

  TempDir dir;
  // The name is taken by a folder: the box asks as usual, then says that
  // the file cannot be opened, and nothing is written.
  ASSERT_EQ(::mkdir(dir.File("probe.eps").c_str(), 0755), 0);
  ProbeRun run = RunProbe(dir, {}, "p " + kEsc);
  ASSERT_EQ(run.child.status, 0) << run.child.err;
  EXPECT_FALSE(IsRegularFile(dir.File("probe.eps")));
  EXPECT_EQ(FileNamesBesideShots(dir.path), kOwn);
  EXPECT_EQ(run.Shot(2).px, plain_box.px) << "the question comes first";
  const Png error_box = run.Shot(3);
  ASSERT_TRUE(error_box.ok);
  EXPECT_NE(error_box.px, run.Shot(1).px) << "the box is shown";
  EXPECT_NE(error_box.px, plain_box.px) << "the box says the file cannot be opened";
  EXPECT_EQ(run.Shot(4).px, run.Shot(1).px) << "the screen comes back after the box";
  ::rmdir(dir.File("probe.eps").c_str());
  // A disk that fills up while writing: no file and no temporary are left.
  ChildControl small;
  small.file_size_limit = 200000;
  run = RunProbe(dir, {}, "p  " + kEsc, {}, small, false);
  ASSERT_EQ(run.child.status, 0) << run.child.err;
  EXPECT_FALSE(PathExists(dir.File("probe.eps")));
  EXPECT_EQ(FileNamesBesideShots(dir.path), kOwn);
}

TEST(ScanlookKeys, EpsBoxWaitsBeforeAnyOutputIsMade) {
  TempDir dir;
  // The box waits on a pipe that stays open; the viewer is killed as soon
  // as its picture is taken, the way a closed terminal or a crash ends it.
  std::set<std::string> while_waiting;
  bool killed = false;
  ChildControl control;
  control.while_running = [&](pid_t pid) {
    if (killed || !PathExists(dir.File("s-0002.png"))) return;
    while_waiting = FileNamesBesideShots(dir.path);
    ::kill(pid, SIGKILL);
    killed = true;
  };
  const ChildResult child = RunChild(GPR_VIEWPROBE, {}, InputKind::kPipeHeldOpen, "p",
                                     {"GPR_HEADLESS=1", "GPR_SCREENSHOT=" + dir.path + "/s"}, 60, dir.path, control);
  ASSERT_TRUE(killed) << child.out << child.err;
  EXPECT_EQ(child.status, 128 + SIGKILL);
  for (const std::set<std::string>& names : {while_waiting, FileNamesBesideShots(dir.path)})
    for (const std::string& name : names) EXPECT_NE(name.rfind("probe.eps", 0), 0u) << name;
  EXPECT_EQ(while_waiting.count("probe.dzt"), 1u);
}

struct EndCase {
  const char* name;
  std::string keys;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
class ScanlookEndOfInput : public ::testing::TestWithParam<EndCase> {};
TEST_P(ScanlookEndOfInput, EndsTheViewerLikeEsc) {
  TempDir dir;
  const ProbeRun run = RunProbe(dir, {"format=ramac", "interval=0"}, GetParam().keys);
  EXPECT_FALSE(run.child.timed_out);
  EXPECT_EQ(run.child.status, 0) << run.child.err;
  EXPECT_EQ(ReadFileText(dir.File("gpdebug.txt")).substr(0, 10), "num_scans=");
}
INSTANTIATE_TEST_SUITE_P(Dialogues, ScanlookEndOfInput,
                         ::testing::Values(EndCase{"viewer", ""}, EndCase{"gain", "g"},
                                           EndCase{"gainHelp", "g" + kF1}, EndCase{"hyperbola", "v"},
                                           EndCase{"hyperbolaHelp", "v" + kF1}, EndCase{"help", kF1},
                                           EndCase{"epsBox", "p"}, EndCase{"hyperbolaEps", "vp"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScanlookKeys, HyperbolaOnTimeModeRamacDataStartsAtOneMetreAndEnds) {
  TempDir dir;
  const ProbeRun run = RunProbe(dir, {"format=ramac", "interval=0"}, "v" + kHome + kEsc + kEsc);
  EXPECT_FALSE(run.child.timed_out);
  ASSERT_EQ(run.child.status, 0) << run.child.err;
  EXPECT_DOUBLE_EQ(run.g.spacing, 1.0);
  // A distance interval of a pulseEKKO-like file is taken as it is.
  const ProbeRun ekko = RunProbe(dir, {"format=ekko", "interval=0.05"}, "v" + kEsc + kEsc);
  ASSERT_EQ(ekko.child.status, 0) << ekko.child.err;
  EXPECT_DOUBLE_EQ(ekko.g.spacing, 0.05);
}

TEST(ScanlookKeys, HyperbolaCurvePassesThroughTheCursorAndStaysInTheDataArea) {
  TempDir dir;
  // Cursor row 2 + 10 % jumps: the apex lies on the cursor intersection.
  const ProbeRun run = RunProbe(dir, {"format=ekko", "interval=0.05"}, "22v" + kEsc + kEsc);
  ASSERT_EQ(run.child.status, 0) << run.child.err;
  const Png with = run.Shot(4);  // the dialogue's first picture
  ASSERT_TRUE(with.ok);
  const int row = 2 + 2 * 30, x = run.g.left + kCursor;
  // The curve's colour (pk_max_color - 2) just beside the apex, on both
  // sides, at the cursor row or the one below it.
  const uint32_t curve = DataColour(253);
  for (int side : {-1, 1}) {
    const int px = x + side;
    EXPECT_TRUE(Packed(with, px, run.g.top + row) == curve || Packed(with, px, run.g.top + row + 1) == curve) << side;
    // And far out the flanks are below the apex, symmetric about the cursor.
    int low_left = -1, low_right = -1;
    for (int r = row; r < run.g.rows; ++r) {
      if (low_left < 0 && Packed(with, x - 60, run.g.top + r) == curve) low_left = r;
      if (low_right < 0 && Packed(with, x + 60, run.g.top + r) == curve) low_right = r;
    }
    EXPECT_NEAR(low_left, low_right, 1);
    // Two-way time at 3 m (60 scans of 0.05 m) in ground of permittivity 4
    // (6.667 ns per metre each way) from a target 0.01 m in radius.
    const double dt = 50.0 / 299, ct = row * dt, s = 20.0 / 3, d = 0.01 * s, z = ct / 2 + d;
    const double t = 2 * std::sqrt(s * s * 9 + z * z) - 2 * d;
    EXPECT_NEAR(low_left, t / dt, 1.5);
  }
  // Nothing of the curve outside the data area's rows.
  for (int dx = -150; dx < 150; ++dx) EXPECT_NE(Packed(with, x + dx, run.g.top + run.g.rows + 1), curve);
}

// A text of a box or panel through the placement rule: on a 1024 x 768
// screen whose window is its pixels, inside a framed box of 300 x 100
// pixels, a text placed as asked where it fits, set smaller where it is
// wider than the box, and left out, named in one line on the console,
// where even the legible size leaves it no room (a frame standing up
// through the box leaves two narrow parts).
struct BoxTextCase {
  const char* name;
  double width;  // the text's width at the size asked, in pixels
  double wall;   // the column of a frame through the box (0: none)
  int status;
};
void PrintTo(const BoxTextCase& c, std::ostream* os) { *os << c.name; }

class ScanlookBoxText : public testing::TestWithParam<BoxTextCase> {};

TEST_P(ScanlookBoxText, FitsShrinksOrIsLeftOutAndNamed) {
  const BoxTextCase& c = GetParam();
  const char* text = "A line of a help page wider than it";
  ResetVideoAdapterProfile();
  ASSERT_EQ(init_graphics(261, "CRT"), 261);
  pk_record_labels(1);
  viewport(0, 1024 / 7.67, 0, 100);
  window(0, 1024 / 7.67 * 7.67, 0, 767);
  pen(pk_max_color);
  pk_reserve(PK_SHAPE_FRAME, 100, 400, 100, 200);
  if (c.wall > 0) pk_reserve(PK_SHAPE_FRAME, c.wall, c.wall + 10, 0, 767);
  pk_select_font("pk");
  lorg(2);
  // The size at which the text is `width` pixels wide.
  csize(1);
  double b[4];
  ASSERT_EQ(label_extent(0, 0, text, b), 1);
  const double size = c.width / (b[1] - b[0]);
  csize(size);
  const double legible = pk_legible_size(0);
  ASSERT_LT((b[1] - b[0]) * legible, 280) << "the text fits the box at the legible size";
  ASSERT_GT((b[1] - b[0]) * legible, 200) << "but not either part of it beside the wall";
  const double room[4] = {101, 399, 120, 180};
  testing::internal::CaptureStdout();
  PkPlacedText placed{};
  const int status = PlaceScanlookText(105, 150, text, room, &placed);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(placed.status, c.status);
  EXPECT_DOUBLE_EQ(pk_csize, size) << "the size in force is left as it was";
  if (c.status == PK_LEFT_OUT) {
    EXPECT_EQ(said, std::string("SCANLOOK: \"") + text +
                        "\" left out: it meets a frame, and no free place is left for it down to the smallest legible "
                        "size.\n");
    EXPECT_EQ(pk_recorded_label_count(), 0) << "nothing drawn";
  } else {
    EXPECT_EQ(said, "");
    ASSERT_EQ(pk_recorded_label_count(), 1);
    const PkLabelRecord& r = *pk_recorded_label(0);
    EXPECT_GT(r.x0, 100.5);
    EXPECT_LT(r.x1, 399.5) << "inside the box";
    EXPECT_EQ(placed.size < size, c.status == PK_SHRUNK);
  }
  pk_record_labels(0);
  close_graphics();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanlookBoxText,
    testing::Values(BoxTextCase{"NarrowerThanTheBoxIsPlacedAsAsked", 280, 0, PK_PLACED},
                    BoxTextCase{"WiderThanTheBoxIsSetSmaller", 420, 0, PK_SHRUNK},
                    BoxTextCase{"NoRoomEvenAtTheLegibleSizeIsLeftOut", 420, 200, PK_LEFT_OUT}),
    [](const testing::TestParamInfo<BoxTextCase>& i) { return std::string(i.param.name); });

}  // namespace
