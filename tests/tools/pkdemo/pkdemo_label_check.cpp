// pkdemo's pages read as a user would: on the default screen mode, on the
// smallest one (320 x 240) and on the low ones (640 x 350, 320 x 200), the
// test page and the text page on the screen, as EPS and as HP-GL, and the
// test page shown with --screen, have their labels clear of each other and
// inside the page, none cut, and every text tall enough to be read.  The text page still shows each of its
// samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "label_log.h"
#include "testsupport.h"

namespace {

// The lowest capitals a stroke-font text on the screen can be read at, in
// pixels.
constexpr double kLegibleCap = 7;

struct PagesCase {
  const char* name;
  std::vector<std::string> args;  // before the output folder, if any
  bool screen = false;            // --screen: the test page alone, shown
  bool no_font_files = false;     // GPR_FONT_DIR an empty folder: the built-in font throughout
  // The beginnings of the console lines that name a text not drawn as
  // asked; none when empty: every text drawn where and as large as asked.
  std::vector<std::string> notes = {};
};
void PrintTo(const PagesCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kCsize3Moved = "Text \"csize 3\" moved on the screen: at its place it meets label \"ldir 30\".";
constexpr const char* kCaptionMoved = "Text \"eqnsmplx: radargram, left\" moved on the screen: at its place it meets a frame.";

class PkdemoLabelCheck : public testing::TestWithParam<PagesCase> {};

bool Shows(const LoggedScreen& s, const std::string& text) {
  return std::any_of(s.labels.begin(), s.labels.end(), [&](const LoggedLabel& l) { return l.text == text; });
}

TEST_P(PkdemoLabelCheck, EveryPageHasItsLabelsApartAndLegible) {
  const PagesCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> args = c.args;
  if (!c.screen) args.push_back(dir.path);
  std::vector<std::string> env = {"GPR_HEADLESS=1", "GPR_SCREENSHOT=" + dir.File("s"),
                                   "GPR_LABEL_LOG=" + dir.File("labels.log")};
  if (c.no_font_files) {
    std::filesystem::create_directory(dir.File("nofonts"));
    env.push_back("GPR_FONT_DIR=" + dir.File("nofonts"));
  }
  const RunResult r = RunProgram("pkdemo", args, dir.path, "", env);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const std::string& note : c.notes) EXPECT_NE(("\n" + r.out).find("\n" + note), std::string::npos) << note << "\n" << r.out;
  if (c.notes.empty()) {
    EXPECT_EQ(r.out.find("Text \""), std::string::npos) << r.out;
  }
  std::vector<LoggedScreen> screens = ParseLabelLog(ReadFileText(dir.File("labels.log")));
  // A screenshot of the emptied screen as the window closes lists nothing.
  std::erase_if(screens, [](const LoggedScreen& s) { return s.labels.empty() && s.hidden.empty(); });
  // Each page is drawn on the screen, as EPS and as HP-GL, in that order;
  // --screen shows the test page, logged at its screenshot and as the
  // screen closes.
  ASSERT_EQ(screens.size(), c.screen ? 2u : 6u);
  for (const LoggedScreen& s : screens) {
    EXPECT_EQ(LabelFaults(s), "");
    EXPECT_EQ(SmallLabels(s, kLegibleCap), "");
    EXPECT_EQ(ShapeFaults(s), "");
  }
  // The test page on the screen keeps its radargram as a data area.
  EXPECT_EQ(std::count_if(screens[0].shapes.begin(), screens[0].shapes.end(),
                          [](const LoggedShape& sh) { return sh.kind == "data"; }),
            1);
  if (c.screen) return;
  // The text page: every font name, origin, direction and at least four
  // sizes, each a label of its own.
  for (size_t page = 3; page < 6; ++page) {
    const LoggedScreen& s = screens[page];
    std::vector<std::string> texts = {"Built-in font", "romtrplx.fon", "eqnsmplx.fon",
                                      "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789", "abcdefghijklmnopqrstuvwxyz",
                                      "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", "ldir 0", "ldir 30", "ldir 90",
                                      "csize 1.5", "csize 2", "csize 3"};
    for (int n = 1; n <= 9; ++n) texts.push_back("lorg " + std::to_string(n));
    for (const std::string& text : texts)
      EXPECT_TRUE(Shows(s, text)) << "text page " << page - 3 << " lacks \"" << text << "\"";
    const auto sizes = std::count_if(s.labels.begin(), s.labels.end(),
                                     [](const LoggedLabel& l) { return l.text.rfind("csize ", 0) == 0; });
    EXPECT_GE(sizes, 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, PkdemoLabelCheck,
                         testing::Values(PagesCase{"DefaultMode", {}},
                                         // On 320 x 240 and 320 x 200 the glyphs of the
                                         // sizes' column keep a blank pixel column
                                         // between them, which makes their texts wider:
                                         // "csize 3" is set smaller on 320 x 240, and on
                                         // 320 x 200 the column makes way for the
                                         // directions and the frame.
                                         PagesCase{"Mode20",
                                                   {"--mode=20"},
                                                   false,
                                                   false,
                                                   {"Text \"csize 3\" drawn at 87 % of its size on the screen: at its "
                                                    "size it meets label \"ldir 30\"."}},
                                         // The low screens: 640 x 350 and 320 x 200, where
                                         // the sizes' column stands tight: a size whose
                                         // text came within a pixel of the row below moves
                                         // to keep that pixel, on every page.
                                         PagesCase{"Mode16",
                                                   {"--mode=16"},
                                                   false,
                                                   false,
                                                   {"Text \"csize 1\" moved on the screen: at its place it meets label "
                                                    "\"csize 0.53\".",
                                                    "Text \"csize 1\" moved on the EPS page: ",
                                                    "Text \"csize 1\" moved on the HP-GL page: "}},
                                         PagesCase{"Mode19",
                                                   {"--mode=19"},
                                                   false,
                                                   false,
                                                   {"Text \"csize 1.5\" moved on the screen: at its place it meets "
                                                    "label \"ldir 30\".",
                                                    "Text \"csize 2\" moved on the screen: at its place it meets label "
                                                    "\"ldir 30\".",
                                                    "Text \"csize 3\" moved on the screen: at its place it meets a "
                                                    "frame."}},
                                         PagesCase{"ScreenDefaultMode", {"--screen"}, true},
                                         PagesCase{"ScreenMode20", {"--mode=20", "--screen"}, true},
                                         // Without the font files every text is in the
                                         // built-in font, wider than the files' fonts:
                                         // "csize 3" meets "ldir 30" where it was asked
                                         // (it was drawn over it) and moves, ...
                                         PagesCase{"BuiltInFontDefaultMode", {}, false, true, {kCsize3Moved}},
                                         PagesCase{"BuiltInFontMode18", {"--mode=18"}, false, true, {kCsize3Moved}},
                                         PagesCase{"BuiltInFontMode259", {"--mode=259"}, false, true, {kCsize3Moved}},
                                         PagesCase{"BuiltInFontMode262", {"--mode=262"}, false, true, {kCsize3Moved}},
                                         // ... on 320 x 240 the radargram's caption,
                                         // asked across the right edge, moves inside
                                         // the frame ...
                                         PagesCase{"BuiltInFontMode20",
                                                   {"--mode=20"},
                                                   false,
                                                   true,
                                                   {kCaptionMoved, kCsize3Moved}},
                                         // ... and on 320 x 200 the sizes' column makes
                                         // way for the directions, "csize 3" set smaller.
                                         PagesCase{"BuiltInFontMode19",
                                                   {"--mode=19"},
                                                   false,
                                                   true,
                                                   {kCaptionMoved, "Text \"csize 2\" moved on the screen: ",
                                                    "Text \"csize 3\" drawn at "}}),
                         [](const testing::TestParamInfo<PagesCase>& i) { return std::string(i.param.name); });

}  // namespace
