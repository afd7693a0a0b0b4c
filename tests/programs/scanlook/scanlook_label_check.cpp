// SCANLOOK's screens read as a user would: at every video mode the viewer
// offers, over a wide file and a narrow view of 10 scans, every screen the
// keys bring up (the first screen, the help pages, the gain and velocity
// panels, the screen after the lateral correction) has its labels clear of
// each other and inside the screen, none of them cut by a clearing or
// lying under a panel drawn later (the cursor read-out under the gain and
// velocity panels), and every text is tall enough to be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "label_log.h"
#include "png_picture.h"
#include "testsupport.h"

namespace {

const std::string kEsc = "\033";
const std::string kF1 = "\033OP";
// The lowest capitals a stroke-font text on the screen can be read at, in
// pixels.
constexpr double kLegibleCap = 7;

struct ScreenCase {
  int mode;
  int scans;
  bool dt1 = false;  // a DT1 with a long window: four-digit times on the axis
  // The DZT's window and the DT1's time-zero point.  At 50 ns, and with
  // time zero at the DT1's first point, the axis's last number (50, 1200)
  // stands on the data area's bottom row, right over the panels' band at
  // 320 x 240.
  float range_ns = 48;
  int time_zero = 10;
  // The two lines of a title file (line.tle), none where empty: long
  // titles of wide letters, which the viewer puts on one line, are
  // measured in the font they are drawn in.
  std::string title = "";
  // The DT1's window: at 320 ns on 320 x 200 the axis's numbers stand
  // closer than the lowest one's lift over the panels' band.
  int window_ns = 1200;
  int samples = 512;
};
void PrintTo(const ScreenCase& c, std::ostream* os) {
  *os << "mode " << c.mode << ", " << c.scans << " scans";
  if (c.dt1) *os << ", DT1 of " << c.samples << " samples in " << c.window_ns << " ns with time zero at point " << c.time_zero;
  else *os << ", " << c.range_ns << " ns";
  if (!c.title.empty()) *os << ", wide titles";
}

class ScanlookLabelCheck : public testing::TestWithParam<ScreenCase> {};

// Titles of the letter widest in the titles' font ("m"): at 320 x 240 they
// go on one line under the data area, cut to the room there.
const std::string kWideTitles = "mmmm " + std::string(37, 'm') + "\n" + "mmmmm " + std::string(27, 'm') + "\n";

TEST_P(ScanlookLabelCheck, EveryScreenHasItsLabelsApartAndOnTheScreen) {
  const ScreenCase& c = GetParam();
  TempDir dir;
  if (c.dt1) {
    Dt1Fixture f;
    f.traces = c.scans;
    f.samples = c.samples;
    f.time_window_ns = c.window_ns;
    std::istringstream hd(MakeHdText(f));
    for (std::string line; std::getline(hd, line);)
      f.hd_lines.push_back(line.rfind("TIMEZERO", 0) == 0 ? "TIMEZERO AT POINT  = " + std::to_string(c.time_zero) : line);
    WriteDt1Files(dir.File("line.dt1"), f, ".HD");
  } else {
    DztFixture f;
    f.traces = c.scans;
    f.samples = 512;
    f.range_ns = c.range_ns;
    WriteFileBytes(dir.File("line.dzt"), MakeDztFile(f));
  }
  if (!c.title.empty()) WriteFileText(dir.File("line.tle"), c.title);
  // The summary's key; help; the gain panel with its help; the velocity
  // panel with its help; the lateral correction; Esc.
  const std::string x = "x";
  const std::string keys = " " + kF1 + x + "g" + kF1 + x + kEsc + "v" + kF1 + x + kEsc + "l" + kEsc;
  const RunResult r = RunProgram("scanlook", {"line", "-g" + std::to_string(c.mode)}, dir.path, keys,
                                 {"GPR_HEADLESS=1", "GPR_SCREENSHOT=" + dir.File("s"),
                                  "GPR_LABEL_LOG=" + dir.File("labels.log")});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<LoggedScreen> screens = ParseLabelLog(ReadFileText(dir.File("labels.log")));
  ASSERT_GE(screens.size(), 4u) << "the keys bring up at least four screens";
  size_t with_text = 0, viewer_screens = 0;
  for (const LoggedScreen& s : screens) {
    with_text += !s.labels.empty();
    EXPECT_EQ(LabelFaults(s), "");
    EXPECT_EQ(SmallLabels(s, kLegibleCap), "");
    // No text over a frame, a tick mark or the data area: a panel or help
    // page that clears part of a frame leaves only the pieces still drawn.
    EXPECT_EQ(ShapeFaults(s), "");
    // Every point of every text shown lights its pixel: a help page over
    // the viewer takes the texts it covers out of those shown.
    if (s.name != "screen" && s.name != "page") {
      const RgbPicture pic = ReadPngPicture(s.name);
      ASSERT_TRUE(pic.ok) << s.name;
      EXPECT_EQ(UnlitPoints(s, pic, {0, 0, 0}), "");
    }
    // Every screen of the viewer (not a help page) shows the read-out.
    auto shows = [&](const std::string& start) {
      return std::any_of(s.labels.begin(), s.labels.end(),
                         [&](const LoggedLabel& l) { return l.text.rfind(start, 0) == 0; });
    };
    // (The cursor-scan panel's name is "Scan" where "Cursor Scan" is too wide.)
    if (!(shows("Cursor Scan") || shows("Scan")) || shows("Press any key to return")) continue;
    ++viewer_screens;
    EXPECT_TRUE(shows("Cursor Sample")) << s.name << " has no cursor read-out";
    // The data area and the axes' tick marks are kept for texts to keep
    // clear of.
    auto kept = [&](const std::string& kind) {
      return std::count_if(s.shapes.begin(), s.shapes.end(), [&](const LoggedShape& sh) { return sh.kind == kind; });
    };
    EXPECT_EQ(kept("data"), 1) << s.name;
    EXPECT_GE(kept("tick"), 4) << s.name;
    // The velocity panel shows every value the user edits, under its long
    // or its short name.
    if (shows("Rel.Perm.=")) {
      for (const char* value : {"Radius(m)=", "Offset(m)=", "Spacing(m)="})
        EXPECT_TRUE(std::any_of(s.labels.begin(), s.labels.end(),
                                [&](const LoggedLabel& l) { return l.text.find(value) != std::string::npos; }))
            << s.name << " does not show " << value;
    }
  }
  EXPECT_GE(with_text, 4u) << "screens with text";
  EXPECT_GE(viewer_screens, 3u) << "the first screen and the two panels";
}

// The log as the check reads it: a label cut by a clearing and one under a
// panel are faults of their screen even where nothing overlaps.
TEST(ScanlookLabelLog, CutAndCoveredLabelsAreFaults) {
  const std::vector<LoggedScreen> screens = ParseLabelLog(
      "screen a.png 1\n"
      "10 10 50 20 319 239 7.04 Cursor Scan\n"
      "screen b.png 1\n"
      "10 10 50 20 319 239 7.04 Cursor Scan\n"
      "cut 10 30 50 40 319 239 7.04 Cursor Sample\n"
      "covered 60 30 70 40 319 239 7.04 2\n");
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(LabelFaults(screens[0]), "");
  EXPECT_EQ(screens[0].labels[0].cap, 7.04);
  ASSERT_EQ(screens[1].labels.size(), 1u);
  ASSERT_EQ(screens[1].hidden.size(), 2u);
  EXPECT_EQ(screens[1].hidden[0].text, "Cursor Sample");
  EXPECT_EQ(screens[1].hidden[1].x0, 60);
  EXPECT_EQ(LabelFaults(screens[1]),
            "b.png: \"Cursor Sample\" (10, 30) - (50, 40) is cut off by a clearing\n"
            "b.png: \"2\" (60, 30) - (70, 40) is covered by a panel\n");
}

// The "strokes" line after a label lists its points; a point whose pixel
// has the background's colour in the picture is unlit.
TEST(ScanlookLabelLog, PointsOfALabelAreReadAndCheckedAgainstThePicture) {
  const std::vector<LoggedScreen> screens = ParseLabelLog(
      "screen d.png 2\n"
      "1 1 3 3 3 3 7.04 1.5\n"
      "strokes 1 2 2 0\n"
      "0 0 1 1 3 3 7.04 1\n"
      "strokes\n"
      "over 0 0 1 1 3 3 7.04 :\n"
      "strokes 3 3\n"
      "0 0 1 1 3 3 7.04 :\n"
      "strokes 3 3\n");
  ASSERT_EQ(screens.size(), 1u);
  ASSERT_EQ(screens[0].labels.size(), 3u);
  ASSERT_EQ(screens[0].hidden.size(), 1u);
  EXPECT_EQ(screens[0].labels[0].points, (std::vector<std::pair<int, int>>{{1, 2}, {2, 0}}));
  EXPECT_TRUE(screens[0].labels[1].points.empty());
  EXPECT_EQ(screens[0].hidden[0].points, (std::vector<std::pair<int, int>>{{3, 3}}));
  EXPECT_EQ(screens[0].labels[2].points, (std::vector<std::pair<int, int>>{{3, 3}}));
  // A 4 x 4 picture, rows from the top: (1, 2) y up is row 1, (2, 0) row 3;
  // the ":" drawn over another is left aside.
  RgbPicture pic;
  pic.w = pic.h = 4;
  pic.ok = true;
  pic.px.assign(4 * 4 * 3, 0);
  auto light = [&](int x, int row) { pic.px[(size_t(row) * 4 + size_t(x)) * 3] = 255; };
  light(1, 1);
  EXPECT_EQ(UnlitPoints(screens[0], pic, {0, 0, 0}), "d.png: \"1.5\" has its point at (2, 0) unlit\n");
  light(2, 3);
  EXPECT_EQ(UnlitPoints(screens[0], pic, {0, 0, 0}), "");
  EXPECT_EQ(UnlitPoints(screens[0], pic, {255, 0, 0}), "d.png: \"1.5\" has its point at (1, 2) unlit\n"
                                                        "d.png: \"1.5\" has its point at (2, 0) unlit\n");
}

// A text whose capitals stand under the legible height is a fault; the
// numbers of a screen are texts too.
TEST(ScanlookLabelLog, TextsUnderTheLegibleHeightAreFaults) {
  const std::vector<LoggedScreen> screens = ParseLabelLog(
      "screen c.png 3\n"
      "10 10 50 17 319 239 7.04 Cursor Scan\n"
      "20 55 27 59 319 239 3.84   25\n"
      "78 233 239 238 319 239 4.00 Field File: line.dzt\n");
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0].labels[1].text, "25");
  EXPECT_EQ(SmallLabels(screens[0], 7),
            "c.png: \"25\" has capitals 3.84 pixels high, under 7\n"
            "c.png: \"Field File: line.dzt\" has capitals 4 pixels high, under 7\n");
  EXPECT_EQ(SmallLabels(screens[0], 3.5), "");
}

// The "=" signs a label shows in a picture: runs of at least three
// neighbouring columns each holding, within the label's rows, exactly two
// lit pixels with a blank row between them (two bars, not the one
// thick bar of a "-").
int EqualsSignsShown(const RgbPicture& pic, const LoggedLabel& l) {
  const int top = l.max_y - int(std::floor(l.y1)), bottom = l.max_y - int(std::floor(l.y0));
  int signs = 0, run = 0;
  for (int x = std::max(int(std::floor(l.x0)), 0); x <= std::min(int(std::floor(l.x1)), pic.w - 1); ++x) {
    std::vector<int> lit;
    for (int y = std::max(top, 0); y <= std::min(bottom, pic.h - 1); ++y)
      if (pic.At(x, y) != std::array<int, 3>{0, 0, 0}) lit.push_back(y);
    const bool bars = lit.size() == 2 && lit[1] - lit[0] == 2;
    run = bars ? run + 1 : 0;
    signs += run == 3;
  }
  return signs;
}

// The labels of a screen cut by a clearing or covered by a panel drawn
// after them, one line each: a text of an earlier value left under a panel.
std::string CutOrCovered(const LoggedScreen& s) {
  LoggedScreen hidden_only;
  hidden_only.name = s.name;
  for (const LoggedLabel& h : s.hidden)
    if (h.hidden == "cut" || h.hidden == "covered") hidden_only.hidden.push_back(h);
  return LabelFaults(hidden_only);
}

// Screenshot `n` of a run in `dir` (GPR_SCREENSHOT=dir/s).
RgbPicture ShotPicture(const TempDir& dir, int n) {
  char name[32];
  std::snprintf(name, sizeof name, "s-%04d.png", n);
  return ReadPngPicture(dir.File(name));
}

// Runs SCANLOOK on a line of 400 scans of 50 ns in screen mode `mode` with
// `keys`, in `dir`, and gives the screens its label log lists.
std::vector<LoggedScreen> RunOn400Scans(const TempDir& dir, int mode, const std::string& keys) {
  DztFixture f;
  f.traces = 400;
  f.samples = 512;
  f.range_ns = 50;
  WriteFileBytes(dir.File("line.dzt"), MakeDztFile(f));
  const RunResult r = RunProgram("scanlook", {"line", "-g" + std::to_string(mode)}, dir.path, keys,
                                 {"GPR_HEADLESS=1", "GPR_SCREENSHOT=" + dir.File("s"),
                                  "GPR_LABEL_LOG=" + dir.File("labels.log")});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  return ParseLabelLog(ReadFileText(dir.File("labels.log")));
}

// Texts drawn again as the keys move the cursors and the view: every
// screen of the run has its labels whole and apart (none drawn over its
// own earlier value, none cut by the clearing before a redraw), clear of
// the tick marks, frames and data area.
struct RedrawCase {
  const char* name;
  int mode;
  std::string keys;  // after the summary's key
};
void PrintTo(const RedrawCase& c, std::ostream* os) { *os << c.name; }

class ScanlookRedraws : public testing::TestWithParam<RedrawCase> {};

TEST_P(ScanlookRedraws, EveryScreenHasItsTextsWholeAndApart) {
  const RedrawCase& c = GetParam();
  TempDir dir;
  const std::vector<LoggedScreen> screens = RunOn400Scans(dir, c.mode, " " + c.keys + kEsc);
  ASSERT_GE(screens.size(), 2u);
  for (const LoggedScreen& s : screens) {
    EXPECT_EQ(LabelFaults(s), "");
    EXPECT_EQ(ShapeFaults(s), "");
  }
}

const std::string kUp = "\033[A", kDown = "\033[B", kRight = "\033[C", kLeft = "\033[D";

INSTANTIATE_TEST_SUITE_P(
    Keys, ScanlookRedraws,
    testing::Values(
        // 320 x 200: the read-out is one line under the cursor-scan panel,
        // lower than that panel's clearing; times, samples, the panels.
        RedrawCase{"ReadOutAt320x200", 19, "t" + kDown + kDown + "s" + kUp + "t" + "g" + kEsc + "t" + "v" + kEsc + "t"},
        // 320 x 200: the time axis's lowest number stands right over the
        // title under the data area, which a panel erases.
        RedrawCase{"TimeAxisOverTheTitleAPanelErasesAt320x200", 19, "g" + kEsc + "v" + kEsc},
        RedrawCase{"ReadOutAt320x240", 20, "t" + kDown + "s" + kUp + "t" + "g" + kEsc + "t" + "v" + kEsc + "s"},
        // 640 x 350: the two title lines.
        RedrawCase{"TitlesAt640x350", 16, kDown},
        // 1280 x 1024: the scan numbers over the data reach more than 30
        // pixels over it; the cursor moves under them.
        RedrawCase{"ScanNumbersAt1280x1024", 262, kRight + kRight + "6" + kLeft + "4"}),
    [](const testing::TestParamInfo<RedrawCase>& i) { return std::string(i.param.name); });

// A text the screen cannot show is named, once, on the console when the
// display closes (the debug file keeps its own lines): on a low screen the time axis's
// four-digit numbers (a DT1 of 1200 ns) leave its title no room.
struct UnshownCase {
  int mode;
  std::string title;  // the axis title's form that is left out
};
void PrintTo(const UnshownCase& c, std::ostream* os) { *os << "mode " << c.mode; }

class ScanlookUnshownText : public testing::TestWithParam<UnshownCase> {};

TEST_P(ScanlookUnshownText, IsNamedOnceOnTheConsole) {
  const UnshownCase& c = GetParam();
  TempDir dir;
  Dt1Fixture f;
  f.traces = 400;
  f.samples = 512;
  f.time_window_ns = 1200;
  WriteDt1Files(dir.File("line.dt1"), f, ".HD");
  const RunResult r = RunProgram("scanlook", {"line.dt1", "-g" + std::to_string(c.mode)}, dir.path,
                                 " \033[B\033[B" + kEsc,
                                 {"GPR_HEADLESS=1", "GPR_SCREENSHOT=" + dir.File("s"),
                                  "GPR_LABEL_LOG=" + dir.File("labels.log")});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Not on the screen...
  for (const LoggedScreen& s : ParseLabelLog(ReadFileText(dir.File("labels.log"))))
    for (const LoggedLabel& l : s.labels) EXPECT_EQ(l.text.find("(ns)"), std::string::npos) << s.name << ": " << l.text;
  // ...and named once, with why, where the user reads it.
  const std::string note = "\"" + c.title + "\" left out: it meets the time axis's numbers";
  const size_t at = r.out.find(note);
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(note, at + 1), std::string::npos) << "named more than once:\n" << r.out;
  EXPECT_EQ(ReadFileText(dir.File("gpdebug.txt")).find("left out"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(LowScreens, ScanlookUnshownText,
                         testing::Values(UnshownCase{20, "Two-way time (ns)"}, UnshownCase{19, "Two-way time (ns)"}),
                         [](const testing::TestParamInfo<UnshownCase>& i) { return "Mode" + std::to_string(i.param.mode); });

// At 320 x 240 the gain and velocity panels stand their texts in four even
// rows; every "=" in them shows its two bars apart in the picture.
TEST(ScanlookPanelText, EqualsSignsShowTwoBarsAt320x240) {
  TempDir dir;
  // Shots: 1 the viewer, 2 the gain panel, 3 the viewer, 4 the velocity
  // panel, 5 the viewer.
  const std::vector<LoggedScreen> screens = RunOn400Scans(dir, 20, " g" + kEsc + "v" + kEsc + kEsc);
  for (const std::string shot : {"-0002.png", "-0004.png"}) {
    const auto s = std::find_if(screens.begin(), screens.end(), [&](const LoggedScreen& s) {
      return s.name.size() >= shot.size() && s.name.compare(s.name.size() - shot.size(), shot.size(), shot) == 0;
    });
    ASSERT_NE(s, screens.end()) << "no screen " << shot;
    const RgbPicture pic = ReadPngPicture(s->name);
    ASSERT_TRUE(pic.ok) << s->name;
    int signs = 0;
    for (const LoggedLabel& l : s->labels) {
      const int written = int(std::count(l.text.begin(), l.text.end(), '='));
      if (written == 0) continue;
      signs += written;
      EXPECT_EQ(EqualsSignsShown(pic, l), written) << s->name << ": \"" << l.text << "\"";
    }
    EXPECT_GE(signs, 6) << s->name << ": the panel's texts with \"=\"";
  }
}

// The EPS picture's box over the viewer at 1024 x 768 shows its lines
// whole, inside the box and clear of what the box leaves of the screen
// under it (the data area it covers in part among them).
TEST(ScanlookEpsBox, ItsLinesStandInsideItClearOfTheScreenUnderIt) {
  TempDir dir;
  // Shots: 1 the viewer, 2 the box, 3 the viewer again.
  const std::vector<LoggedScreen> screens = RunOn400Scans(dir, 261, " p" + kEsc + "x" + kEsc);
  const auto box = std::find_if(screens.begin(), screens.end(), [](const LoggedScreen& s) {
    return std::any_of(s.labels.begin(), s.labels.end(),
                       [](const LoggedLabel& l) { return l.text == "EPS format image will be written to file:"; });
  });
  ASSERT_NE(box, screens.end()) << "no screen shows the box";
  std::vector<std::string> texts;
  for (const LoggedLabel& l : box->labels) texts.push_back(l.text);
  for (const std::string want : {"line.eps", "Press Esc to quit, any other key to continue"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
  EXPECT_EQ(LabelFaults(*box), "");
  EXPECT_EQ(ShapeFaults(*box), "");
}

// The points of '.', ':' and the like show on the screen: every point
// the label log lists for a text has its pixel lit in the screenshot, and
// the texts with points the gain and velocity panels and the cursor
// read-out show at this size list theirs.
struct PointsCase {
  int mode;
  std::vector<std::string> texts;  // texts (or their starts) whose points must be listed
};
void PrintTo(const PointsCase& c, std::ostream* os) { *os << "mode " << c.mode; }

class ScanlookPoints : public testing::TestWithParam<PointsCase> {};

TEST_P(ScanlookPoints, EveryPointOfEveryTextIsLit) {
  const PointsCase& c = GetParam();
  TempDir dir;
  // The read-out in times ("t", negative above time zero); the gain
  // panel; the velocity panel; Esc.
  const std::vector<LoggedScreen> screens = RunOn400Scans(dir, c.mode, " tg" + kEsc + "v" + kEsc + kEsc);
  ASSERT_GE(screens.size(), 3u);
  std::vector<std::string> found;
  for (const LoggedScreen& s : screens) {
    if (s.name == "screen" || s.name == "page") continue;
    const RgbPicture pic = ReadPngPicture(s.name);
    ASSERT_TRUE(pic.ok) << s.name;
    EXPECT_EQ(UnlitPoints(s, pic, {0, 0, 0}), "");
    for (const LoggedLabel& l : s.labels)
      if (!l.points.empty()) found.push_back(l.text);
  }
  for (const std::string& text : c.texts)
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const std::string& t) { return t.rfind(text, 0) == 0; }))
        << "no points listed for \"" << text << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ScanlookPoints,
    testing::Values(PointsCase{20, {"HOME,UP,PG-UP:+1,.1,.01", "Rel.Perm.=", "Radius(m)= 0.01", "Cursor Time"}},
                    PointsCase{257, {"+1.0   +0.1    +0.01", "-1.0   -0.1    -0.01", "Target Radius(m)= 0.01", "Rel.Perm.=",
                                     "Cursor Depth:", "Cursor Time"}},
                    PointsCase{259, {"+1.0   +0.1    +0.01", "-1.0   -0.1    -0.01", "Target Radius(m)= 0.01", "Rel.Perm.=",
                                     "Cursor Depth:", "Cursor Time"}}),
    [](const testing::TestParamInfo<PointsCase>& i) { return "Mode" + std::to_string(i.param.mode); });

// The velocity panel redraws only what a key changes; the screen after each
// key is the one the whole panel drawn afresh gives: the panel left with
// Esc and opened again (which draws everything, the first parameter
// active) and the parameter made active again with Tab.
class ScanlookVelocityKeys : public testing::TestWithParam<int> {};

TEST_P(ScanlookVelocityKeys, EachKeyLeavesTheScreenAFreshPanelDraws) {
  const std::string up = "\033[A", down = "\033[B", left = "\033[D", pg_up = "\033[5~", pg_dn = "\033[6~";
  const std::string home = "\033[H", end = "\033[F", ctrl_right = "\033[1;5C", ctrl_down = "\033[1;5B";
  // Each key and the parameter active after it.
  const std::vector<std::pair<std::string, int>> steps = {
      {up, 0},   {"\t", 1},       {pg_up, 1}, {home, 1},      {left, 0}, {ctrl_right, 0}, {down, 0},
      {"x", 0},  {ctrl_down, 0}, {"\t", 1},  {"\t", 2},      {end, 2},  {left, 1},       {pg_dn, 1}};
  // Shot 1 is the summary; each key read afterwards leaves one more.
  std::string keys = " v";
  int shot = 3;
  std::vector<std::pair<int, int>> same;  // (after the key, after the fresh panel)
  for (const auto& [key, active] : steps) {
    keys += key;
    const int after_key = shot++;
    keys += kEsc + "v" + std::string(size_t(active), '\t');
    shot += 2 + active;
    same.emplace_back(after_key, shot - 1);
  }
  TempDir dir;
  const std::vector<LoggedScreen> screens = RunOn400Scans(dir, GetParam(), keys + kEsc + kEsc);
  ASSERT_FALSE(screens.empty());
  // No text of an earlier value is left listed under the panel.
  for (const LoggedScreen& s : screens) EXPECT_EQ(CutOrCovered(s), "");
  auto picture = [&](int n) { return ShotPicture(dir, n); };
  size_t step = 0;
  for (const auto& [after_key, fresh] : same) {
    const RgbPicture a = picture(after_key), b = picture(fresh);
    ASSERT_TRUE(a.ok && b.ok) << "shots " << after_key << " and " << fresh;
    EXPECT_TRUE(a.px == b.px) << "step " << step << ": shot " << after_key << " differs from the fresh panel's "
                              << fresh;
    ++step;
  }
  // The keys changed the screen: the first and the last differ.
  EXPECT_FALSE(picture(same.front().first).px == picture(same.back().first).px);
}

// The gain panel redraws only what a key changes: every screen whose M,
// E and active parameter are the same is the same picture, whatever keys
// led there, and no text of an earlier value stays listed (covered by the
// panel or cut) after a key.
class ScanlookGainKeys : public testing::TestWithParam<int> {};

TEST_P(ScanlookGainKeys, ScreensOfTheSameValuesAreTheSamePicture) {
  const std::string up = "\033[A", down = "\033[B", left = "\033[D", right = "\033[C", pg_up = "\033[5~",
                    pg_dn = "\033[6~", home = "\033[H", end = "\033[F";
  // Each key: the step it gives the active parameter, or 0 for a switch.
  const std::vector<std::pair<std::string, double>> steps = {
      {up, 0.1},    {down, -0.1}, {"\t", 0},    {up, 0.1},  {home, 1},    {"\t", 0}, {pg_up, 0.01}, {down, -0.1},
      {up, 0.1},    {pg_dn, -0.01}, {left, 0}, {end, -1},  {right, 0},   {down, -0.1}, {end, -1},   {"\t", 0},
      {home, 1},    {"\t", 0},    {up, 0.1},  {"\t", 0}, {end, -1},    {"\t", 0}};
  // The texts the panel shows and the active parameter, after the panel
  // opens (shot 2) and after each key (shots 3 on).
  double m = 1.0, e = 0.0;
  int active = 0;
  auto state = [&] {
    char text[64];
    std::snprintf(text, sizeof text, "M=%5.1f E=%4.1f %d", m, e, active);
    return std::string(text);
  };
  std::vector<std::string> states = {state()};
  std::string keys = " g";
  for (const auto& [key, step] : steps) {
    keys += key;
    if (step == 0) active ^= 1;
    else if (active == 0) m = m + step <= 0 ? 1.0 : m + step;
    else e = std::max(e + step, 0.0);
    states.push_back(state());
  }
  TempDir dir;
  const std::vector<LoggedScreen> screens = RunOn400Scans(dir, GetParam(), keys + kEsc + "x" + kEsc);
  ASSERT_FALSE(screens.empty());
  for (const LoggedScreen& s : screens) EXPECT_EQ(CutOrCovered(s), "");
  auto picture = [&](size_t n) { return ShotPicture(dir, int(n)); };
  std::map<std::string, size_t> first_shot;
  size_t compared = 0, different = 0;
  const RgbPicture opened = picture(2);
  ASSERT_TRUE(opened.ok);
  for (size_t i = 0; i < states.size(); ++i) {
    const RgbPicture now = picture(2 + i);
    ASSERT_TRUE(now.ok) << "shot " << 2 + i;
    different += !(now.px == opened.px);
    const auto [at, fresh] = first_shot.emplace(states[i], 2 + i);
    if (fresh) continue;
    ++compared;
    EXPECT_TRUE(picture(at->second).px == now.px)
        << "shot " << 2 + i << " (" << states[i] << ") differs from shot " << at->second << " of the same values";
  }
  EXPECT_GE(compared, 8u) << "screens of values seen before";
  EXPECT_GE(different, 8u) << "screens that differ from the panel as it opened";
}

INSTANTIATE_TEST_SUITE_P(Modes, ScanlookGainKeys, testing::Values(16, 20, 257, 261),
                         [](const testing::TestParamInfo<int>& i) { return "Mode" + std::to_string(i.param); });

INSTANTIATE_TEST_SUITE_P(Modes, ScanlookVelocityKeys, testing::Values(16, 20, 257, 261),
                         [](const testing::TestParamInfo<int>& i) { return "Mode" + std::to_string(i.param); });

INSTANTIATE_TEST_SUITE_P(Modes, ScanlookLabelCheck,
                         testing::Values(ScreenCase{20, 2000}, ScreenCase{20, 10}, ScreenCase{261, 2000},
                                         ScreenCase{261, 10}, ScreenCase{56, 2000},
                                         ScreenCase{1024, 2000}, ScreenCase{259, 2000}, ScreenCase{259, 10},
                                         ScreenCase{257, 2000}, ScreenCase{257, 10}, ScreenCase{18, 2000},
                                         ScreenCase{18, 10}, ScreenCase{98, 2000},
                                         ScreenCase{99, 2000}, ScreenCase{101, 2000}, ScreenCase{46, 2000},
                                         ScreenCase{48, 2000}, ScreenCase{95, 2000}, ScreenCase{640, 2000},
                                         ScreenCase{800, 2000}, ScreenCase{8514, 2000}, ScreenCase{20, 400, true},
                                         ScreenCase{261, 400, true}, ScreenCase{20, 400, false, 50},
                                         ScreenCase{20, 10, false, 50}, ScreenCase{20, 400, true, 48, 0},
                                         ScreenCase{20, 2000, false, 48, 10, kWideTitles},
                                         ScreenCase{20, 10, false, 48, 10, kWideTitles}, ScreenCase{19, 2000},
                                         ScreenCase{19, 10}, ScreenCase{19, 400, true}, ScreenCase{19, 400, false, 50},
                                         ScreenCase{19, 10, false, 50}, ScreenCase{19, 400, true, 48, 0},
                                         ScreenCase{19, 2000, false, 48, 10, kWideTitles},
                                         ScreenCase{19, 200, true, 48, 0, "", 322, 800}, ScreenCase{19, 200, true, 48, 0, "", 323, 1000},
                                         ScreenCase{19, 200, true, 48, 0, "", 320, 1500}, ScreenCase{20, 200, true, 48, 0, "", 320, 1500}),
                         [](const testing::TestParamInfo<ScreenCase>& i) {
                           const ScreenCase& c = i.param;
                           return "Mode" + std::to_string(c.mode) + "Scans" + std::to_string(c.scans) +
                                  (c.dt1 ? "Dt1" : "") + (!c.dt1 && c.range_ns != 48 ? "At" + std::to_string(int(c.range_ns)) + "ns" : "") +
                                  (c.dt1 && c.window_ns != 1200 ? "Of" + std::to_string(c.window_ns) + "ns" : "") +
                                  (c.samples != 512 ? "In" + std::to_string(c.samples) + "Samples" : "") +
                                  (c.dt1 && c.time_zero != 10 ? "TimeZeroAt" + std::to_string(c.time_zero) : "") +
                                  (c.title.empty() ? "" : "WideTitles");
                         });

}  // namespace
