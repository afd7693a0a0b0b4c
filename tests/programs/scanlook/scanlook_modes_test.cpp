// SCANLOOK on every kind of screen mode it can be given: the summary names
// the mode the screen shows, the cursor-scan panel holds the trace of the
// cursor scan (in the direct-colour modes too, where the colours count in
// the millions but the image's values do not), the panel keeps its name
// whole over it after a redraw, and the texts of each screen stand clear
// of each other as a reader needs them: glyphs of a text apart by a blank
// column, lines of the dialogue panels by a pixel, numbers on one row by
// half a character.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "label_log.h"
#include "platform.h"
#include "png_picture.h"
#include "testsupport.h"

namespace {

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const std::string kArrowRight = "\033[C";

// A 16-bit DZT line whose every scan is one slow wave over the whole
// display range, shifted along the line: its trace crosses the panel.
void WriteWaveDzt(const std::string& path, int traces, int samples) {
  DztFixture shape;
  shape.traces = traces;
  shape.samples = samples;
  std::vector<uint8_t> bytes = MakeDztFile(shape);
  uint8_t* p = bytes.data() + 1024;
  for (int t = 0; t < traces; ++t, p += size_t(samples) * 2)
    for (int s = 2; s < samples; ++s)
      PutLeU16(p + size_t(s) * 2, uint16_t(32768 + 30000 * std::sin((s + t) * 0.11)));
  WriteFileBytes(path, bytes);
}

struct Screens {
  RunResult run;
  std::vector<LoggedScreen> screens;  // those with texts, in order
};
Screens RunAt(const TempDir& dir, const std::vector<std::string>& args, const std::string& keys,
              const std::string& adapter) {
  std::vector<std::string> env{"GPR_HEADLESS=1", "GPR_SCREENSHOT=" + dir.File("s"),
                               "GPR_LABEL_LOG=" + dir.File("labels.log")};
  if (!adapter.empty()) env.push_back("GPR_ADAPTER=" + adapter);
  Screens s;
  s.run = RunProgram("scanlook", args, dir.path, keys, env);
  for (const LoggedScreen& screen : ParseLabelLog(ReadFileText(dir.File("labels.log"))))
    if (!screen.labels.empty() && screen.name.find(".png") != std::string::npos) s.screens.push_back(screen);
  return s;
}

const LoggedShape* PanelFrame(const LoggedScreen& s) {
  for (const LoggedShape& sh : s.shapes)
    if (sh.kind == "frame") return &sh;
  return nullptr;
}

// The pixel columns inside a frame (a pixel in from its sides) that hold
// anything but the colour most of its inside has.
int InkColumns(const RgbPicture& pic, const LoggedShape& frame) {
  const int x0 = int(frame.x0) + 2, x1 = int(frame.x1) - 2;
  const int top = pic.h - 1 - int(frame.y1) + 2, bottom = pic.h - 1 - int(frame.y0) - 2;
  std::vector<std::array<int, 3>> seen;
  std::vector<int> count;
  for (int y = top; y <= bottom; ++y)
    for (int x = x0; x <= x1; ++x) {
      const auto c = pic.At(x, y);
      const auto it = std::find(seen.begin(), seen.end(), c);
      if (it == seen.end()) seen.push_back(c), count.push_back(1);
      else ++count[size_t(it - seen.begin())];
    }
  if (seen.empty()) return 0;
  const auto background = seen[size_t(std::max_element(count.begin(), count.end()) - count.begin())];
  int columns = 0;
  for (int x = x0; x <= x1; ++x) {
    bool ink = false;
    for (int y = top; y <= bottom && !ink; ++y) ink = pic.At(x, y) != background;
    columns += ink;
  }
  return columns;
}

// ---------------------------------------------------------------- modes
struct ModeCase {
  const char* name;
  int mode;
  const char* adapter;  // GPR_ADAPTER, "" for the default one
  int shown;            // the mode the screen shows
  int width, height;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class ScanlookModes : public testing::TestWithParam<ModeCase> {};

TEST_P(ScanlookModes, ShowTheTraceAndItsPanelWholeAndNameTheModeShown) {
  const ModeCase& c = GetParam();
  TempDir dir;
  WriteWaveDzt(dir.File("wave.dzt"), 150, 256);
  // The summary's key, T (the read-out as time: the panel drawn again), Esc.
  const Screens s = RunAt(dir, {"wave", "-g" + std::to_string(c.mode)}, " t\033", c.adapter);
  ASSERT_EQ(s.run.status, 0) << s.run.out;
  EXPECT_TRUE(Holds(s.run.out, FormatText("Graphics mode: %d\n", c.shown))) << s.run.out;
  ASSERT_GE(s.screens.size(), 2u) << "a screen before and after T";
  for (size_t i = 0; i < 2; ++i) {
    const LoggedScreen& screen = s.screens[i];
    const RgbPicture pic = ReadPngPicture(screen.name);
    ASSERT_TRUE(pic.ok) << screen.name;
    EXPECT_EQ(pic.w, c.width) << screen.name;
    EXPECT_EQ(pic.h, c.height) << screen.name;
    const LoggedShape* frame = PanelFrame(screen);
    ASSERT_NE(frame, nullptr) << screen.name << ": no cursor-scan panel";
    // The wave crosses most of the panel's width (its centre line alone
    // takes one column).
    EXPECT_GT(InkColumns(pic, *frame), int(0.5 * (frame->x1 - frame->x0))) << screen.name;
    // The panel's name, whole, over the panel.
    const auto name = std::find_if(screen.labels.begin(), screen.labels.end(), [](const LoggedLabel& l) {
      return l.text == "Cursor Scan" || l.text == "Scan";
    });
    ASSERT_NE(name, screen.labels.end()) << screen.name << ": the panel has no name";
    EXPECT_GT(name->y0, frame->y1) << screen.name;
    EXPECT_GT((name->x0 + name->x1) / 2, frame->x0) << screen.name << ": the name is off its panel";
    EXPECT_LT((name->x0 + name->x1) / 2, frame->x1) << screen.name << ": the name is off its panel";
    EXPECT_EQ(LabelFaults(screen), "");
    EXPECT_EQ(CrowdedLabels(screen), "");
  }
  EXPECT_FALSE(Holds(s.run.out, "\"Cursor Scan\" left out")) << s.run.out;
  EXPECT_FALSE(Holds(s.run.out, "\"Scan\" left out")) << s.run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScanlookModes,
    testing::Values(ModeCase{"Vesa261", 261, "", 261, 1024, 768}, ModeCase{"Vesa272", 272, "", 272, 640, 480},
                    ModeCase{"Vesa274", 274, "", 274, 640, 480}, ModeCase{"Vesa275", 275, "", 275, 800, 600},
                    ModeCase{"HostPort102432", 102432, "", 102432, 1024, 768},
                    ModeCase{"Gstation6402", 6402, "gstation", 6402, 640, 480},
                    ModeCase{"Gstation384", 384, "gstation", 384, 512, 384},
                    ModeCase{"Gstation512", 512, "gstation", 512, 512, 480},
                    ModeCase{"Tseng56", 56, "tseng", 56, 1024, 768},
                    ModeCase{"Tseng56OnDefaultAdapter", 56, "", 18, 640, 480},
                    ModeCase{"Gstation1024OnDefaultAdapter", 1024, "", 18, 640, 480},
                    ModeCase{"Vga18", 18, "", 18, 640, 480}, ModeCase{"Vga19", 19, "", 19, 320, 200},
                    ModeCase{"Vga20", 20, "", 20, 320, 240}),
    [](const testing::TestParamInfo<ModeCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- scan numbers
// The cursor's scan number, moved right scan by scan past the last scan's
// number on the scan scale: numbers that share pixel rows keep half a
// character of blank columns between their strokes (boxes that end and
// start in pixels c and d leave d - c - 1 blank columns), or the last
// scan's number is left out.  "73" 5 columns from "119" read "73119".
TEST(ScanlookScanNumbers, CursorNumberKeepsHalfACharacterFromTheOthers) {
  TempDir dir;
  const RunResult g =
      RunProgram("surveygen", {"--traces=120", "--samples=128", "--ticks=20", "--seed=3", "L2.DZT"}, dir.path);
  ASSERT_EQ(g.status, 0) << g.out << g.err;
  std::string keys = " ";
  for (int i = 0; i < 40; ++i) keys += kArrowRight;
  keys += "\033";
  const Screens s = RunAt(dir, {"L2.DZT", "-g261"}, keys, "");
  ASSERT_EQ(s.run.status, 0) << s.run.out;
  ASSERT_GE(s.screens.size(), 30u);
  int pairs = 0;
  for (const LoggedScreen& screen : s.screens) {
    const auto data = std::find_if(screen.shapes.begin(), screen.shapes.end(),
                                   [](const LoggedShape& sh) { return sh.kind == "data"; });
    ASSERT_NE(data, screen.shapes.end()) << screen.name;
    std::vector<LoggedLabel> numbers;
    for (const LoggedLabel& l : screen.labels)
      if (l.y0 > data->y1 && l.x0 >= data->x0 - 12 && !l.text.empty() &&
          std::all_of(l.text.begin(), l.text.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        numbers.push_back(l);
    std::sort(numbers.begin(), numbers.end(), [](const LoggedLabel& a, const LoggedLabel& b) { return a.x0 < b.x0; });
    for (size_t i = 0; i + 1 < numbers.size(); ++i) {
      const LoggedLabel& a = numbers[i];
      const LoggedLabel& b = numbers[i + 1];
      if (std::floor(a.y1) < std::floor(b.y0) || std::floor(b.y1) < std::floor(a.y0)) continue;  // rows apart
      ++pairs;
      const double half = std::min(a.ch, b.ch) / 2;
      ASSERT_GT(half, 0) << "the log gives no character width";
      EXPECT_GE(std::floor(b.x0) - std::floor(a.x1) - 1, half)
          << screen.name << ": \"" << a.text << "\" and \"" << b.text << "\" read as one";
    }
  }
  EXPECT_GT(pairs, 0) << "no numbers shared a row";
}

// ---------------------------------------------------------------- 320 x 200, 320 x 240
// On the smallest screens every glyph of the title's file name stands
// apart from the next by a blank column ("XLINE07" never reads "XUNE07"),
// and the lines of the gain and velocity panels keep at least a pixel
// between them.
class ScanlookSmallScreen : public testing::TestWithParam<int> {};

TEST_P(ScanlookSmallScreen, GlyphsAndPanelLinesStandApart) {
  const int mode = GetParam();
  TempDir dir;
  Dt1Fixture f;
  f.traces = 120;
  f.samples = 256;
  f.time_window_ns = 60;
  WriteDt1Files(dir.File("XLINE07.DT1"), f, ".HD");
  // The viewer, the gain panel (Esc leaves it), the velocity panel.
  const Screens s = RunAt(dir, {"XLINE07.DT1", "-g" + std::to_string(mode)}, " g\033v\033\033", "");
  ASSERT_EQ(s.run.status, 0) << s.run.out;
  ASSERT_GE(s.screens.size(), 3u);
  // The name's glyphs: as many groups of ink columns inside its box as
  // it has glyphs.
  const LoggedScreen& viewer = s.screens[0];
  const auto name = std::find_if(viewer.labels.begin(), viewer.labels.end(),
                                 [](const LoggedLabel& l) { return Holds(l.text, "XLINE07.DT1"); });
  ASSERT_NE(name, viewer.labels.end()) << viewer.name;
  const RgbPicture pic = ReadPngPicture(viewer.name);
  ASSERT_TRUE(pic.ok);
  // Every glyph of its label (the name may share it with the date).
  int groups = 0;
  bool before = false;
  for (int x = int(name->x0); x <= int(name->x1) + 1 && x < pic.w; ++x) {
    bool ink = false;
    for (int y = pic.h - 1 - int(name->y1); y <= pic.h - 1 - int(name->y0) && !ink; ++y)
      ink = pic.At(x, y) != std::array<int, 3>{0, 0, 0};
    groups += ink && !before;
    before = ink;
  }
  const int glyphs = int(std::count_if(name->text.begin(), name->text.end(), [](char ch) { return ch != ' '; }));
  EXPECT_EQ(groups, glyphs) << "\"" << name->text << "\" on " << viewer.name;
  // Lines of texts over each other in a panel: at least a pixel apart.
  for (const LoggedScreen& panel : s.screens) {
    for (size_t a = 0; a < panel.labels.size(); ++a)
      for (size_t b = a + 1; b < panel.labels.size(); ++b) {
        const LoggedLabel& p = panel.labels[a];
        const LoggedLabel& q = panel.labels[b];
        const double ox = std::min(p.x1, q.x1) - std::max(p.x0, q.x0);
        const double gy = std::max(q.y0 - p.y1, p.y0 - q.y1);
        if (ox > 0.5 && gy > -0.5) {
          EXPECT_GE(gy, 1.0) << panel.name << ": \"" << p.text << "\" and \"" << q.text << "\"";
        }
      }
    EXPECT_EQ(LabelFaults(panel), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScanlookSmallScreen, testing::Values(19, 20),
                         [](const testing::TestParamInfo<int>& i) { return "Mode" + std::to_string(i.param); });

}  // namespace
