// RADSCOPE's pages read as a reader would: every label of the page (axis
// annotations and titles on every side, viewport titles) clear of every
// other and inside the page, on the screen the EPS page is drawn with and
// on the PCX page, for landscape and portrait pages of one to four
// viewports on letter, 11 x 17 and plotter pages; each viewport's title
// above its frame and at least half the size of the largest; the EPS
// page's ink (caption and page number included) inside its BoundingBox as
// Ghostscript's bbox device finds it, and the caption and the page number
// on blank paper, clear of the data, the frames and every label, down to
// the box of each of their glyphs as Ghostscript sets them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "child_process.h"
#include "eps_glyphs.h"
#include "label_log.h"
#include "ppm_image.h"
#include "testsupport.h"

namespace {

struct PageCase {
  const char* name;
  bool portrait;
  // Viewports as vx1 vx2 vy1 vy2; later ones are chained command files.
  std::vector<std::array<double, 4>> viewports;
  // Extra keywords of the first viewport.
  const char* extra = "";
  // Axes on the left and bottom sides only (else on all four).
  bool left_and_bottom = false;
  // The caption's value lines.
  const char* caption = "\"A caption of the page\"";
  // Viewports (counted from 1) whose title has no room even at half size.
  std::vector<size_t> titles_left_out = {};
  // The axis keywords of each viewport in place of Axes() (empty: Axes()).
  std::vector<std::string> axes = {};
  // The first viewport's title in place of "Viewport 1".
  std::string first_title = "";
  // Texts each named by a line on the console and in RADSCOPE.LOG (the
  // beginning of the line: what the page does not show as asked).
  std::vector<std::string> notes = {};
  // Texts every page (the screen the EPS page is drawn with, the PCX page)
  // shows.
  std::vector<std::string> shown = {};
};
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

// Every side (or the left and bottom ones) annotated and titled, and a
// viewport title.
std::string Axes(int index, bool left_and_bottom) {
  std::string text = "title = \"Viewport " + std::to_string(index) + "\"\n";
  for (const char* side : {"l", "r", "t", "b"}) {
    if (left_and_bottom && (*side == 'r' || *side == 't')) continue;
    const std::string p = std::string(side) + "axis_";
    text += p + "tick_show = \"TRUE\"\n" + p + "tick_ano = \"TRUE\"\n";
  }
  text += "laxis_title = \"Time (ns)\"\nbaxis_title = \"Distance (m)\"\n";
  if (!left_and_bottom) text += "raxis_title = \"Depth (m)\"\ntaxis_title = \"Trace\"\n";
  return text;
}

// A caption of two lines.
constexpr const char* kTwoLineCaption = "\"Line 7 of the survey, three windows\"\n\"in time and trace number\"";

// A viewport with a time axis on its left and nothing under it.
constexpr const char* kTimeAxisOnly =
    "title = \"Viewport 1\"\nlaxis_tick_show = \"TRUE\"\nlaxis_tick_ano = \"TRUE\"\nlaxis_title = \"Time (ns)\"\n";

// A caption line of 99 characters.
constexpr const char* kCaption99 =
    "Line 7 of the northern field survey, from the old well to the fence by the road, October 2026 okay.";
// The same as the value of the caption keyword.
constexpr const char* kCaption99Value =
    "\"Line 7 of the northern field survey, from the old well to the fence by the road, October 2026 okay.\"";

// A title of 93 characters.
constexpr const char* kLongTitle =
    "Line 7 of the northern field survey, from the old well to the fence by the road, October 2026";

// A plotter page of 10 x 7.5 inches, half an inch from the paper's corner.
constexpr const char* kPlotter = "use_designjet750 = \"TRUE\"\nhp_x = 10\nhp_y = 7.5\nhp_xoff = 0.5\nhp_yoff = 0.5\n";

// Tick marks without numbers on the left side, and the bottom side
// annotated and titled.
std::string LeftTicksOnly(int index) {
  return "title = \"Viewport " + std::to_string(index) +
         "\"\nlaxis_tick_show = \"TRUE\"\nbaxis_tick_show = \"TRUE\"\nbaxis_tick_ano = \"TRUE\"\n"
         "baxis_title = \"Distance (m)\"\n";
}

// Tick marks without numbers on the top side, and the left side annotated.
std::string TopTicksOnly(int index) {
  return "title = \"Viewport " + std::to_string(index) +
         "\"\ntaxis_tick_show = \"TRUE\"\nlaxis_tick_show = \"TRUE\"\nlaxis_tick_ano = \"TRUE\"\n"
         "laxis_title = \"Time (ns)\"\n";
}

// The title of viewport `index` (counted from 1) as Axes() names it.
std::string ViewportTitle(size_t index) { return "Viewport " + std::to_string(index); }

// The titles a viewport's command text asks for (its title, the last one
// given, and its axis titles), as (what, text): `what` the words a note
// naming the text starts with.
std::vector<std::pair<std::string, std::string>> AskedTitles(const std::string& cmd, size_t viewport) {
  std::vector<std::pair<std::string, std::string>> out;
  std::string title;
  std::istringstream lines(cmd);
  const std::string of = " of viewport " + std::to_string(viewport);
  for (std::string line; std::getline(lines, line);) {
    const size_t open = line.find(" = \""), close = line.rfind('"');
    if (open == std::string::npos || close <= open + 4) continue;
    const std::string key = line.substr(0, open), text = line.substr(open + 4, close - open - 4);
    if (key == "title") title = text;
    for (const auto& [prefix, side] : {std::pair{"laxis_", "Left"}, {"raxis_", "Right"}, {"taxis_", "Top"}, {"baxis_", "Bottom"}})
      if (key == std::string(prefix) + "title") out.push_back({std::string(side) + " axis title \"" + text + "\"" + of, text});
  }
  if (!title.empty()) out.push_back({"Title \"" + title + "\"" + of, title});
  return out;
}

// Every text that every screen or page of the log shows whole (a box with
// width and height) or that the run names as left out, on the console and
// in RADSCOPE.LOG: each of `asked` missing from a screen without a word is
// one line, as is each label drawn with an empty box.
std::string UnnamedTexts(const std::vector<LoggedScreen>& screens,
                         const std::vector<std::pair<std::string, std::string>>& asked, const std::string& console,
                         const std::string& log) {
  std::ostringstream out;
  for (const LoggedScreen& s : screens) {
    for (const LoggedLabel& l : s.labels)
      if (!(l.x1 - l.x0 > 1 && l.y1 - l.y0 > 1))
        out << s.name << ": \"" << l.text << "\" counted as drawn with an empty box (" << l.x0 << ", " << l.y0
            << ") - (" << l.x1 << ", " << l.y1 << ")\n";
    for (const auto& [what, text] : asked) {
      if (std::any_of(s.labels.begin(), s.labels.end(), [&](const LoggedLabel& l) { return l.text == text; })) continue;
      const std::string note = what + " left out: ";
      if (console.find(note) == std::string::npos || log.find(note) == std::string::npos)
        out << s.name << ": \"" << text << "\" neither shown nor named (\"" << note << "\")\n";
    }
  }
  return out.str();
}

// Every label over one of the viewports (frame or data) of `viewports`, as
// the page's geometry puts them: a page unit is a hundredth of the last
// row's number in pixels.  Touching a frame does not count.
std::string FrameFaults(const LoggedScreen& s, const std::vector<std::array<double, 4>>& viewports) {
  std::ostringstream out;
  for (const LoggedLabel& l : s.labels) {
    const double ppu = l.max_y / 100.0;
    for (size_t v = 0; v < viewports.size(); ++v) {
      const auto& f = viewports[v];
      const double x0 = std::floor(f[0] * ppu), x1 = std::floor(f[1] * ppu);
      const double y0 = std::floor(f[2] * ppu), y1 = std::floor(f[3] * ppu);
      if (l.x0 < x1 - 0.5 && x0 < l.x1 - 0.5 && l.y0 < y1 - 0.5 && y0 < l.y1 - 0.5)
        out << s.name << ": \"" << l.text << "\" (" << l.x0 << ", " << l.y0 << ") - (" << l.x1 << ", " << l.y1
            << ") lies over viewport " << v + 1 << " (" << x0 << ", " << y0 << ") - (" << x1 << ", " << y1 << ")\n";
    }
  }
  return out.str();
}

// Each viewport's title on the screen or page: there (unless listed in
// `left_out`, and then nowhere), wholly above its frame's top line (none of
// its strokes on the line or inside the frame) and at least half as large
// as the largest of them.
std::string TitleFaults(const LoggedScreen& s, const std::vector<std::array<double, 4>>& viewports,
                        const std::vector<size_t>& left_out, const std::string& first_title = "") {
  std::ostringstream out;
  auto title_of = [&](size_t index) {
    return index == 1 && !first_title.empty() ? first_title : ViewportTitle(index);
  };
  double largest = 0;
  for (const LoggedLabel& l : s.labels)
    for (size_t v = 0; v < viewports.size(); ++v) largest = std::max(largest, l.text == title_of(v + 1) ? l.cap : 0.0);
  for (size_t v = 0; v < viewports.size(); ++v) {
    const std::string title = title_of(v + 1);
    const auto l = std::find_if(s.labels.begin(), s.labels.end(), [&](const LoggedLabel& x) { return x.text == title; });
    const bool drawn = l != s.labels.end();
    if (drawn != (std::find(left_out.begin(), left_out.end(), v + 1) == left_out.end())) {
      out << s.name << ": \"" << title << "\" " << (drawn ? "drawn, with no room for it" : "left out") << "\n";
      continue;
    }
    if (!drawn) continue;
    // The frame's top line lies on the pixel row of its page height (a
    // page unit is a hundredth of the last row's number in pixels).
    const double frame_row = std::floor(viewports[v][3] * l->max_y / 100.0);
    if (l->y0 < frame_row + 1)
      out << s.name << ": \"" << title << "\" reaches down to " << l->y0 << ", into its frame (top line on row "
          << frame_row << ")\n";
    // Capitals are measured over the pixels of each title's own strip of
    // page, whose ends lie on whole pixels: a short strip (a title near the
    // page's top) measures up to 3 % large.
    if (l->cap < 0.5 * 0.97 * largest)
      out << s.name << ": \"" << title << "\" has capitals " << l->cap << " pixels high, under half of " << largest
          << "\n";
  }
  return out.str();
}

// The glyphs the EPS file shows (its caption and page number: the labels
// are strokes), each as the box of its outline on the paper, as
// Ghostscript sets them.
std::vector<std::pair<char, PaperBox>> ShownGlyphs(const TempDir& dir, const std::string& eps) {
  std::string error;
  std::vector<std::pair<char, PaperBox>> glyphs;
  for (const ShownText& t : ShownTexts(dir.path, eps, error)) glyphs.insert(glyphs.end(), t.glyphs.begin(), t.glyphs.end());
  EXPECT_EQ(error, "");
  return glyphs;
}

// Every glyph of the caption and the page number clear of every label's
// pixels (axis numbers and titles alike) on the screen the EPS page was
// drawn with.
void CheckShownTextClearOfLabels(const TempDir& dir, const std::string& eps, const LoggedScreen& screen) {
  EpsRaster raster;
  ASSERT_TRUE(ReadEpsRaster(eps, raster)) << "the EPS file does not say where its raster lies";
  const std::vector<std::pair<char, PaperBox>> glyphs = ShownGlyphs(dir, eps);
  EXPECT_GT(glyphs.size(), 4u) << "no glyphs of the caption or the page number found";
  for (const LoggedLabel& l : screen.labels) {
    // The pixels the label's strokes light.
    double ax = 0, ay = 0, bx = 0, by = 0;
    raster.ToPaper(std::floor(l.x0), std::floor(l.y0), ax, ay);
    raster.ToPaper(std::floor(l.x1) + 1, std::floor(l.y1) + 1, bx, by);
    const PaperBox label{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
    for (const auto& [c, g] : glyphs)
      EXPECT_FALSE(g.Meets(label)) << "glyph '" << c << "' (" << g.x0 << ", " << g.y0 << ") - (" << g.x1 << ", "
                                   << g.y1 << ") meets \"" << l.text << "\" (" << label.x0 << ", " << label.y0
                                   << ") - (" << label.x1 << ", " << label.y1 << ")";
  }
}

// The page a run left in `dir` (PAGE.EPS, and the label log labels.log)
// read as a reader would, with at least `least_labels` labels on it; the
// titles of `viewports` (when given) above their frames.  The label log
// holds the screen the EPS page is drawn with and the PCX page.
void CheckPage(const TempDir& dir, size_t least_labels, const std::vector<std::array<double, 4>>& viewports = {},
               const std::vector<size_t>& titles_left_out = {}, const std::string& first_title = "") {
  const std::vector<LoggedScreen> screens = ParseLabelLog(ReadFileText(dir.File("labels.log")));
  ASSERT_FALSE(screens.empty()) << "no page was logged";
  size_t labels = 0;
  const LoggedScreen* eps_screen = nullptr;
  bool pcx_page = false;
  for (const LoggedScreen& s : screens) {
    EXPECT_EQ(LabelFaults(s), "");
    EXPECT_EQ(TitleFaults(s, viewports, titles_left_out, first_title), "");
    // Clear of every frame, tick mark and data area, as the log lists them
    // and as the page's geometry puts the viewports; every viewport's frame
    // listed.
    EXPECT_EQ(ShapeFaults(s), "");
    EXPECT_EQ(FrameFaults(s, viewports), "");
    EXPECT_GE(size_t(std::count_if(s.shapes.begin(), s.shapes.end(), [](const LoggedShape& f) { return f.kind == "frame"; })),
              viewports.size())
        << s.name << ": a viewport's frame is not listed";
    // The PCX page is read on a screen: no text on it below the legible size.
    if (s.name == "page") {
      EXPECT_EQ(SmallLabels(s, 7 - 0.01), "");
    }
    labels += s.labels.size();
    if (s.name == "screen") eps_screen = &s;
    pcx_page = pcx_page || s.name == "page";
  }
  EXPECT_GE(labels, least_labels);
  EXPECT_TRUE(pcx_page) << "the PCX page was not logged";
  ASSERT_NE(eps_screen, nullptr) << "the screen the EPS page is drawn with was not logged";

  if (!std::filesystem::exists("/usr/bin/gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  const ChildResult gs = RunChild("/usr/bin/gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", "PAGE.EPS"},
                                  InputKind::kDevNull, "", {}, 120, dir.path);
  ASSERT_EQ(gs.status, 0) << gs.err;
  const std::string eps = ReadFileText(dir.File("PAGE.EPS"));
  const size_t stated_at = eps.find("%%BoundingBox:");
  ASSERT_NE(stated_at, std::string::npos);
  double sx1, sy1, sx2, sy2, bx1, by1, bx2, by2;
  std::istringstream(eps.substr(stated_at + 14)) >> sx1 >> sy1 >> sx2 >> sy2;
  const size_t found_at = gs.err.find("%%HiResBoundingBox:");
  ASSERT_NE(found_at, std::string::npos) << gs.err;
  std::istringstream(gs.err.substr(found_at + 19)) >> bx1 >> by1 >> bx2 >> by2;
  // Two points for the raster's overhang, as the page check allows.
  const double tol = 2.05;
  EXPECT_GE(bx1, sx1 - tol);
  EXPECT_GE(by1, sy1 - tol);
  EXPECT_LE(bx2, sx2 + tol);
  EXPECT_LE(by2, sy2 + tol);

  // The page rendered as it is and without its caption and page number
  // (their strings popped instead of shown): where the two differ is the
  // ink of those texts, and the page without them is blank paper there and
  // a pixel round.
  std::string bare = eps;
  for (size_t at = 0; (at = bare.find(") show\r\n", at)) != std::string::npos;) bare.replace(at, 7, ") pop ");
  WriteFileText(dir.File("BARE.EPS"), bare);
  PnmImage with, without;
  for (const auto& [in, out, img] : {std::tuple{"PAGE.EPS", "with.pgm", &with}, std::tuple{"BARE.EPS", "without.pgm", &without}}) {
    const ChildResult g = RunChild("/usr/bin/gs",
                                   {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r144", "-dFIXEDMEDIA",
                                    "-dDEVICEWIDTHPOINTS=1600", "-dDEVICEHEIGHTPOINTS=1600",
                                    std::string("-sOutputFile=") + out, in},
                                   InputKind::kDevNull, "", {}, 120, dir.path);
    ASSERT_EQ(g.status, 0) << g.err;
    ASSERT_TRUE(ParsePnm(ReadFileText(dir.File(out)), img));
  }
  ASSERT_EQ(with.w, without.w);
  int text_ink = 0, on_other = 0;
  for (int y = 1; y + 1 < with.h; ++y)
    for (int x = 1; x + 1 < with.w; ++x) {
      if (with.At(x, y) == without.At(x, y)) continue;
      ++text_ink;
      bool blank = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) blank = blank && without.At(x + dx, y + dy) == 255;
      on_other += !blank;
    }
  EXPECT_GT(text_ink, 50) << "no caption or page number on the page";
  EXPECT_EQ(on_other, 0) << "pixels of the caption or the page number on or next to other ink";
  CheckShownTextClearOfLabels(dir, eps, *eps_screen);
}

class RadscopeLabelCheck : public testing::TestWithParam<PageCase> {};

TEST_P(RadscopeLabelCheck, LabelsApartInsideThePageAndTheBox) {
  const PageCase& c = GetParam();
  TempDir dir;
  const RunResult gen = RunProgram("surveygen", {"--traces=120", "--samples=128", "LINE.DZT"}, dir.path);
  ASSERT_EQ(gen.status, 0) << gen.out << gen.err;
  for (size_t i = 0; i < c.viewports.size(); ++i) {
    const auto& v = c.viewports[i];
    std::ostringstream cmd;
    cmd << "data_infilename = \"LINE.DZT\"\ndisplay_none = \"TRUE\"\nvideo_mode = 257\nbatch = \"TRUE\"\n";
    if (i == 0) {
      cmd << "eps_outfilename = \"PAGE.EPS\"\npcx_outfilename = \"PAGE.PCX\"\n";
      cmd << "portrait = \"" << (c.portrait ? "TRUE" : "FALSE") << "\"\n";
      cmd << "pagenum = \"p. 3\"\ncaption = " << c.caption << "\n" << c.extra;
    }
    cmd << "vx1 = " << v[0] << "\nvx2 = " << v[1] << "\nvy1 = " << v[2] << "\nvy2 = " << v[3] << "\n";
    cmd << (i < c.axes.size() && !c.axes[i].empty() ? c.axes[i] : Axes(int(i) + 1, c.left_and_bottom));
    if (i == 0 && !c.first_title.empty()) cmd << "title = \"" << c.first_title << "\"\n";
    if (i + 1 < c.viewports.size()) cmd << "next_cmd_filename = \"V" << i + 2 << ".CMD\"\n";
    WriteFileText(dir.File("V" + std::to_string(i + 1) + ".CMD"), cmd.str());
  }
  const RunResult r = RunProgram("radscope", {"V1.CMD"}, dir.path, "", {"GPR_LABEL_LOG=" + dir.File("labels.log")});
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  // Every viewport shows its title, its axis titles and annotations.
  CheckPage(dir, c.viewports.size() * 9, c.viewports, c.titles_left_out, c.first_title);
  for (const LoggedScreen& s : ParseLabelLog(ReadFileText(dir.File("labels.log"))))
    for (const std::string& text : c.shown)
      EXPECT_TRUE(std::any_of(s.labels.begin(), s.labels.end(), [&](const LoggedLabel& l) { return l.text == text; }))
          << s.name << " does not show \"" << text << "\"";

  // What the page does not show as asked is said, on the console and in
  // the log alike: each title left out, and the texts the case names.
  const std::string log = ReadFileText(dir.File("RADSCOPE.LOG"));
  std::vector<std::pair<std::string, std::string>> asked;
  for (size_t i = 0; i < c.viewports.size(); ++i) {
    std::string cmd = i < c.axes.size() && !c.axes[i].empty() ? c.axes[i] : Axes(int(i) + 1, c.left_and_bottom);
    if (i == 0 && !c.first_title.empty()) cmd += "title = \"" + c.first_title + "\"\n";
    for (const auto& t : AskedTitles(cmd, i + 1)) asked.push_back(t);
  }
  EXPECT_EQ(UnnamedTexts(ParseLabelLog(ReadFileText(dir.File("labels.log"))), asked, r.out, log), "");
  std::vector<std::string> said = c.notes;
  for (size_t v : c.titles_left_out)
    said.push_back("Title \"" + (v == 1 && !c.first_title.empty() ? c.first_title : ViewportTitle(v)) +
                   "\" of viewport " + std::to_string(v) + " left out: ");
  for (const std::string& n : said) {
    EXPECT_NE(r.out.find(n), std::string::npos) << "not said on the console: " << n << "\n" << r.out;
    EXPECT_NE(log.find(n), std::string::npos) << "not said in RADSCOPE.LOG: " << n << "\n" << log;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, RadscopeLabelCheck,
    testing::Values(PageCase{"LandscapeOne", false, {{20, 110, 15, 80}}},
                    PageCase{"PortraitOne", true, {{15, 60, 15, 80}}},
                    PageCase{"LandscapeTwo", false, {{15, 60, 20, 80}, {80, 125, 20, 80}}},
                    PageCase{"PortraitFour", true, {{10, 25, 12, 40}, {45, 60, 12, 40}, {10, 25, 58, 85}, {45, 60, 58, 85}}},
                    // A narrow left margin and four-digit annotations.
                    PageCase{"NarrowLeftMargin", false, {{12, 110, 15, 80}}, "laxis_min = 1000\nlaxis_max = 5000\n"},
                    PageCase{"TabloidLandscape", false, {{20, 110, 15, 80}}, "use_11x17 = \"TRUE\"\n"},
                    PageCase{"TabloidPortrait", true, {{15, 60, 15, 80}}, "use_11x17 = \"TRUE\"\n"},
                    PageCase{"PlotterLandscape", false, {{20, 110, 15, 80}}, kPlotter},
                    PageCase{"PlotterPortrait", true, {{15, 60, 15, 80}}, kPlotter},
                    // Three viewports one above the other, so close that the
                    // axis of one leaves no room under it for the title of
                    // the next even at half size: those titles are left out
                    // (they were drawn into the data).
                    PageCase{"PortraitThreeStacked",
                             true,
                             {{15, 60, 70, 90}, {15, 60, 40, 62}, {15, 60, 10, 32}},
                             "",
                             true,
                             PageCase{}.caption,
                             {2, 3}},
                    PageCase{"TabloidPortraitThreeStacked",
                             true,
                             {{15, 60, 70, 90}, {15, 60, 40, 62}, {15, 60, 10, 32}},
                             "use_11x17 = \"TRUE\"\n",
                             true,
                             PageCase{}.caption,
                             {2, 3}},
                    // Three viewports the page's width with little room
                    // between: each title drawn smaller to fit under the
                    // trace axis of the one above, and a caption of two
                    // lines that finds no free place at its size on the
                    // landscape page.
                    PageCase{"LandscapeThreeClose",
                             false,
                             {{12, 125, 72, 95}, {12, 125, 40, 63}, {12, 125, 8, 31}},
                             "video_mode = 261\n",
                             true,
                             kTwoLineCaption},
                    PageCase{"TabloidPortraitThreeClose",
                             true,
                             {{12, 125, 72, 95}, {12, 125, 40, 63}, {12, 125, 8, 31}},
                             "use_11x17 = \"TRUE\"\nvideo_mode = 261\n",
                             true,
                             kTwoLineCaption},
                    // Two viewports stacked, the upper with a time axis only:
                    // the lower title keeps under the upper frame (it was
                    // drawn across it into the data).
                    PageCase{"TitleUnderAViewportWithATimeAxisOnly",
                             false,
                             {{15, 120, 50, 90}, {15, 120, 8, 46}},
                             "",
                             true,
                             PageCase{}.caption,
                             {},
                             {kTimeAxisOnly, ""}},
                    // A title of 93 characters on a landscape letter page:
                    // set smaller, or left out, never off the page or over
                    // the left axis's numbers; either way it is said.
                    PageCase{"LongTitle",
                             false,
                             {{20, 110, 15, 80}},
                             "video_mode = 261\n",
                             false,
                             PageCase{}.caption,
                             {},
                             {},
                             kLongTitle,
                             {"Title \"" + std::string(kLongTitle) + "\" of viewport 1 "}},
                    // Viewports 5 % of the page apart: the upper trace axis's
                    // title keeps off the lower frame.
                    // No room is left for the lower title.
                    PageCase{"TightGapBetweenStacked",
                             false,
                             {{15, 120, 52, 90}, {15, 120, 10, 47}},
                             "",
                             true,
                             PageCase{}.caption,
                             {2}},
                    // A bottom viewport at 4 % of the page: its trace axis's
                    // title keeps clear of its own numbers.
                    PageCase{"LowBottomViewport", false, {{20, 110, 4, 80}}, "", true},
                    // Three viewports close together on a 640 x 480 page: no
                    // title below the legible size, on the PCX page nor on
                    // the picture the EPS page is made from (the lower
                    // titles have no room at that size and are left out).
                    PageCase{"SmallScreenTitles",
                             false,
                             {{12, 125, 72, 95}, {12, 125, 40, 63}, {12, 125, 8, 31}},
                             "",
                             true,
                             PageCase{}.caption,
                             {2, 3}},
                    // Side by side with little room between: the right axis's
                    // numbers of one viewport against the next one's left
                    // axis numbers and title.
                    PageCase{"SideBySideNumbers", false, {{12, 60, 20, 80}, {72, 120, 20, 80}}},
                    // Tick marks are among what the caption and the page
                    // number keep clear of.  Three viewports stacked on a
                    // portrait plotter page, the caption asked over the
                    // bottom viewport's trace-axis numbers: the band between
                    // its frame and its numbers is free of text but crossed
                    // by the ticks (the caption was put there, a tick
                    // through "lines").
                    PageCase{"PlotterPortraitCaptionClearOfTicks",
                             true,
                             {{15, 60, 70, 90}, {15, 60, 40, 62}, {15, 60, 10, 32}},
                             "use_designjet750 = \"TRUE\"\ncaption_left_edge = 4.75\ncaption_bottom_edge = 2.0833\n",
                             true,
                             "\"Survey lines 1 to 3\"",
                             {2, 3}},
                    // A landscape plotter page whose page number, asked over
                    // the data, finds its nearest free place at the lower
                    // left corner of the frame, between the frame and its
                    // "50" (the ticks of "50" and "0" ran into the "P").
                    PageCase{"PlotterLandscapePageNumberClearOfTicks",
                             false,
                             {{44, 120, 62, 90}},
                             "use_designjet750 = \"TRUE\"\npagenum = \"Page 12\"\n",
                             true,
                             "\"Cap\""},
                    // A tabloid portrait page whose viewport reaches the
                    // right edge of the raster (three quarters of the box):
                    // its right axis numbers and title lie past the raster's
                    // columns, on the rest of the page the device draws on.
                    // The page number, asked over the data, keeps clear of
                    // them (it was put over a number: the numbers past the
                    // raster were not among what it keeps clear of).
                    PageCase{"TabloidPortraitPageNumberClearOfNumbersPastTheRaster",
                             true,
                             {{15, 74.99, 15, 80}},
                             "use_11x17 = \"TRUE\"\npagenum = \"Page 62\"\npagenum_font_size = 22\n"
                             "pagenum_left_edge = 10.1\npagenum_bottom_edge = 10.75\n"},
                    // A large landscape plotter page: the device draws the
                    // frame at the viewport's own limits (x = 1451.6), some
                    // two points right of the pixel column the raster ends
                    // the viewport on.  The page number, asked just right of
                    // that column, keeps clear of the frame as drawn (it was
                    // printed on it, at x = 1451).
                    PageCase{"PlotterLandscapePageNumberClearOfTheFrameAsDrawn",
                             false,
                             {{20, 124.83, 20, 80}},
                             "use_designjet750 = \"TRUE\"\nhp_x = 21\nhp_y = 15.75\nhp_xoff = 0.5\nhp_yoff = 0.5\n"
                             "pagenum_left_edge = 20.16\npagenum_bottom_edge = 8\n",
                             true},
                    // A viewport 3 % of the page above the bottom edge with
                    // no bottom axis: its trace-axis title, asked below the
                    // page's edge, comes up towards the frame (it was left
                    // out).
                    PageCase{"BottomTitleAskedBelowThePage",
                             false,
                             {{20, 110, 3, 80}},
                             "",
                             true,
                             PageCase{}.caption,
                             {},
                             {"title = \"Viewport 1\"\nlaxis_tick_show = \"TRUE\"\nlaxis_tick_ano = \"TRUE\"\n"
                              "laxis_title = \"Time (ns)\"\nbaxis_title = \"Distance (m)\"\n"},
                             "",
                             {},
                             {"Distance (m)"}},
                    // A title keeps clear of the tick marks of a viewport
                    // drawn after it: side by side, the left viewport's
                    // right-axis title against the right one's left ticks
                    // (it was drawn over them) ...
                    PageCase{"RightTitleClearOfTheNextViewportsTicks",
                             true,
                             {{15.2, 40.8, 53.5, 95.9}, {45.2, 70.8, 53.5, 95.9}},
                             "",
                             true,
                             PageCase{}.caption,
                             {},
                             {Axes(1, true) + "raxis_title = \"Depth (m)\"\n", LeftTicksOnly(2)}},
                    // ... and stacked, the upper viewport's trace-axis title
                    // against the lower one's top ticks; under it no room is
                    // left for the lower title.
                    PageCase{"BottomTitleClearOfTheNextViewportsTicks",
                             false,
                             {{14.4, 130.4, 71.8, 85.4}, {14.4, 130.4, 50.2, 63.9}},
                             "use_11x17 = \"TRUE\"\nvideo_mode = 261\n",
                             true,
                             PageCase{}.caption,
                             {2},
                             {Axes(1, true), TopTicksOnly(2)}},
                    // A portrait page on an 800 x 600 screen ends at column
                    // 450: a right-axis title without numbers, asked just
                    // past the page's right edge, comes in onto the page
                    // (it was drawn on the screen beyond the page, off the
                    // PCX and EPS pages).
                    PageCase{"RightTitlePastAPortraitPage",
                             true,
                             {{14.4, 73.1, 52.9, 89.9}},
                             "video_mode = 259\n",
                             true,
                             PageCase{}.caption,
                             {},
                             {Axes(1, true) + "raxis_title = \"R1 Line east\"\n"},
                             "",
                             {"Right axis title \"R1 Line east\" of viewport 1 drawn at "},
                             {"R1 Line east"}},
                    // A side on the page's edge has no room for its numbers
                    // and titles outside the frame: each is left out and
                    // named (none was drawn, and none named).  The top side
                    // and the viewport title ...
                    PageCase{"TopOnThePageEdge",
                             false,
                             {{20, 110, 15, 100}},
                             "video_mode = 261\n",
                             false,
                             PageCase{}.caption,
                             {1},
                             {},
                             "",
                             {"Top axis title \"Trace\" of viewport 1 left out: ",
                              "Number \"0\" of the top axis of viewport 1 left out: ",
                              "Number \"100\" of the top axis of viewport 1 left out: "}},
                    // ... the left side ...
                    PageCase{"LeftOnThePageEdge",
                             false,
                             {{0, 110, 15, 80}},
                             "",
                             false,
                             PageCase{}.caption,
                             {},
                             {},
                             "",
                             {"Left axis title \"Time (ns)\" of viewport 1 left out: ",
                              "Number \"50\" of the left axis of viewport 1 left out: ",
                              "Number \"0\" of the left axis of viewport 1 left out: "}},
                    // ... the bottom side ...
                    PageCase{"BottomOnThePageEdge",
                             false,
                             {{20, 110, 0, 80}},
                             "",
                             false,
                             PageCase{}.caption,
                             {},
                             {},
                             "",
                             {"Bottom axis title \"Distance (m)\" of viewport 1 left out: ",
                              "Number \"20\" of the bottom axis of viewport 1 left out: ",
                              "Number \"100\" of the bottom axis of viewport 1 left out: "}},
                    // ... a bottom side a fifth of a page unit above the
                    // edge (its numbers were listed as drawn, with boxes of
                    // no height and capitals of 0 pixels) ...
                    PageCase{"BottomAFifthAboveThePageEdge",
                             false,
                             {{20, 110, 0.2, 80}},
                             "",
                             false,
                             PageCase{}.caption,
                             {},
                             {},
                             "",
                             {"Bottom axis title \"Distance (m)\" of viewport 1 left out: ",
                              "Number \"20\" of the bottom axis of viewport 1 left out: ",
                              "Number \"100\" of the bottom axis of viewport 1 left out: "}},
                    // ... and the left side of a portrait page.
                    PageCase{"PortraitLeftOnThePageEdge",
                             true,
                             {{0, 60, 15, 80}},
                             "",
                             false,
                             PageCase{}.caption,
                             {},
                             {},
                             "",
                             {"Left axis title \"Time (ns)\" of viewport 1 left out: ",
                              "Number \"50\" of the left axis of viewport 1 left out: "}},
                    // A viewport to 133.3 on a 4 x 3 screen lies on the page
                    // (100 x 4 / 3 = 133.33...); it was refused ("Viewport
                    // limits invalid") in every 4 x 3 mode.  Its right side
                    // has no room outside the frame.
                    PageCase{"ToThePagesWidth640",
                             false,
                             {{20, 133.3, 15, 80}},
                             "video_mode = 257\n",
                             false,
                             PageCase{}.caption,
                             {},
                             {},
                             "",
                             {"Right axis title \"Depth (m)\" of viewport 1 left out: ",
                              "Number \"50\" of the right axis of viewport 1 left out: "}},
                    PageCase{"ToThePagesWidth800",
                             false,
                             {{20, 133.3, 15, 80}},
                             "video_mode = 259\n",
                             false,
                             PageCase{}.caption,
                             {},
                             {},
                             "",
                             {"Right axis title \"Depth (m)\" of viewport 1 left out: ",
                              "Number \"50\" of the right axis of viewport 1 left out: "}},
                    PageCase{"ToThePagesWidth1024",
                             false,
                             {{20, 133.3, 15, 80}},
                             "video_mode = 261\n",
                             false,
                             PageCase{}.caption,
                             {},
                             {},
                             "",
                             {"Right axis title \"Depth (m)\" of viewport 1 left out: ",
                              "Number \"50\" of the right axis of viewport 1 left out: "}},
                    // A caption of 99 characters at 15 points, asked at
                    // 9.45 inches across a landscape letter page (the box
                    // is 468 points wide): it is set at the size it fits
                    // at (it was printed from x = 72 at full size, about
                    // 400 points past the box's right edge) ...
                    PageCase{"CaptionWiderThanTheBox",
                             false,
                             {{20, 110, 15, 80}},
                             "caption_font_size = 15\ncaption_left_edge = 9.45\n",
                             false,
                             kCaption99Value,
                             {},
                             {},
                             "",
                             {"RADSCOPE: caption \"" + std::string(kCaption99) + "\" set in "}},
                    // ... and asked over the data, where no place is free at
                    // any size up to half its own: set smaller all the same
                    // (it was "printed where asked", past the box).
                    PageCase{"CaptionWiderThanTheBoxOverTheData",
                             false,
                             {{20, 110, 15, 80}},
                             "caption_font_size = 15\ncaption_left_edge = 9.45\ncaption_bottom_edge = 5\n",
                             false,
                             kCaption99Value,
                             {},
                             {},
                             "",
                             {"RADSCOPE: caption \"" + std::string(kCaption99) + "\" set in "}}),
    [](const testing::TestParamInfo<PageCase>& i) { return std::string(i.param.name); });

// A viewport over the whole page, or beyond it.  Over the whole page
// (every side on the page's edge) no text has room outside the frame:
// every title and number is named as left out, on the console and in
// RADSCOPE.LOG, and nothing is counted as drawn with an empty box (the
// texts of such sides were dropped without a word).  Beyond the page the
// run stops with a message that says so (it said the limits were in the
// wrong order, and took 133.3 on a 4 x 3 screen as beyond it).
struct EdgeRunCase {
  const char* name;
  const char* page;  // page keywords
  std::array<double, 4> viewport;
  bool refused;
  // Lines the console and RADSCOPE.LOG hold (their beginnings).
  std::vector<std::string> notes;
};
void PrintTo(const EdgeRunCase& c, std::ostream* os) { *os << c.name; }
class RadscopeEdgeViewportCheck : public testing::TestWithParam<EdgeRunCase> {};

TEST_P(RadscopeEdgeViewportCheck, EveryTextNamedOrTheViewportRefused) {
  const EdgeRunCase& c = GetParam();
  TempDir dir;
  const RunResult gen = RunProgram("surveygen", {"--traces=120", "--samples=128", "LINE.DZT"}, dir.path);
  ASSERT_EQ(gen.status, 0) << gen.out << gen.err;
  std::ostringstream cmd;
  cmd << "data_infilename = \"LINE.DZT\"\ndisplay_none = \"TRUE\"\nbatch = \"TRUE\"\n"
      << "eps_outfilename = \"PAGE.EPS\"\npcx_outfilename = \"PAGE.PCX\"\n" << c.page << "vx1 = " << c.viewport[0]
      << "\nvx2 = " << c.viewport[1] << "\nvy1 = " << c.viewport[2] << "\nvy2 = " << c.viewport[3] << "\n"
      << Axes(1, false);
  WriteFileText(dir.File("V1.CMD"), cmd.str());
  const RunResult r = RunProgram("radscope", {"V1.CMD"}, dir.path, "", {"GPR_LABEL_LOG=" + dir.File("labels.log")});
  const std::string log = ReadFileText(dir.File("RADSCOPE.LOG"));
  for (const std::string& n : c.notes) {
    EXPECT_NE(r.out.find(n), std::string::npos) << "not said on the console: " << n << "\n" << r.out;
    EXPECT_NE(log.find(n), std::string::npos) << "not said in RADSCOPE.LOG: " << n << "\n" << log;
  }
  if (c.refused) {
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out.find("Check VX2 > VX1"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir.File("PAGE.PCX")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("PAGE.EPS")));
    return;
  }
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<LoggedScreen> screens = ParseLabelLog(ReadFileText(dir.File("labels.log")));
  ASSERT_FALSE(screens.empty()) << "no page was logged";
  for (const LoggedScreen& s : screens) {
    EXPECT_EQ(LabelFaults(s), "");
    EXPECT_EQ(SmallLabels(s, 7 - 0.01), "");
  }
  EXPECT_EQ(UnnamedTexts(screens, AskedTitles(Axes(1, false), 1), r.out, log), "");
}

// The message of a viewport beyond the page.
constexpr const char* kBeyondThePage = "GetParameters() ERROR: Viewport beyond the page; ";

INSTANTIATE_TEST_SUITE_P(
    Pages, RadscopeEdgeViewportCheck,
    testing::Values(EdgeRunCase{"WholeLandscapePage",
                                "video_mode = 261\n",
                                {0, 133.33333, 0, 100},
                                false,
                                {"Title \"Viewport 1\" of viewport 1 left out: ",
                                 "Number \"0\" of the left axis of viewport 1 left out: ",
                                 "Number \"50\" of the right axis of viewport 1 left out: ",
                                 "Number \"100\" of the top axis of viewport 1 left out: ",
                                 "Number \"20\" of the bottom axis of viewport 1 left out: "}},
                    EdgeRunCase{"WholePortraitPage",
                                "video_mode = 257\nportrait = \"TRUE\"\n",
                                {0, 75, 0, 100},
                                false,
                                {"Title \"Viewport 1\" of viewport 1 left out: ",
                                 "Number \"50\" of the left axis of viewport 1 left out: ",
                                 "Number \"20\" of the bottom axis of viewport 1 left out: "}},
                    EdgeRunCase{"PastThePagesWidth", "video_mode = 261\n", {20, 133.34, 15, 80}, true, {kBeyondThePage}},
                    EdgeRunCase{"AboveThePage", "video_mode = 257\n", {20, 110, 15, 100.5}, true, {kBeyondThePage}}),
    [](const testing::TestParamInfo<EdgeRunCase>& i) { return std::string(i.param.name); });

// Where the caption's glyphs lie on the paper, as Ghostscript sets them:
// with caption_long_edge off across the page as the paper lies (the page's
// own frame, before its translate and rotate), on landscape pages too;
// with it on, along the long edge, turned with the plot.  The caption
// "Top" over "Bottom" in 10 points, asked at an inch from the left and the
// bottom edges: the lines 12 points apart, the lowest lifted just far
// enough for its descenders to stay inside the BoundingBox.
struct CaptionFrameCase {
  const char* name;
  const char* page;  // page keywords
  bool across;       // the lines run across the page as the paper lies
  // The lower left of "Bottom"'s B (across) or its lower right (turned: its
  // baseline runs up the page), in points of the page's own frame.
  double bx, by;
};
void PrintTo(const CaptionFrameCase& c, std::ostream* os) { *os << c.name; }
class RadscopeCaptionFrameCheck : public testing::TestWithParam<CaptionFrameCase> {};

TEST_P(RadscopeCaptionFrameCheck, CaptionLinesLieAsTheSwitchSays) {
  if (!std::filesystem::exists("/usr/bin/gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  const CaptionFrameCase& c = GetParam();
  TempDir dir;
  const RunResult gen = RunProgram("surveygen", {"--traces=120", "--samples=128", "LINE.DZT"}, dir.path);
  ASSERT_EQ(gen.status, 0) << gen.out << gen.err;
  WriteFileText(dir.File("V.CMD"), std::string("data_infilename = \"LINE.DZT\"\ndisplay_none = \"TRUE\"\n"
                                               "video_mode = 257\nbatch = \"TRUE\"\neps_outfilename = \"PAGE.EPS\"\n"
                                               "vx1 = 40\nvx2 = 70\nvy1 = 40\nvy2 = 80\ncaption = \"Top\"\n\"Bottom\"\n"
                                               "caption_font_size = 10\ncaption_left_edge = 1\ncaption_bottom_edge = 1\n") +
                                       c.page);
  const RunResult r = RunProgram("radscope", {"V.CMD"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<std::pair<char, PaperBox>> glyphs = ShownGlyphs(dir, ReadFileText(dir.File("PAGE.EPS")));
  auto glyph = [&](char ch) {
    const auto g = std::find_if(glyphs.begin(), glyphs.end(), [&](const auto& x) { return x.first == ch; });
    return g == glyphs.end() ? PaperBox{NAN, NAN, NAN, NAN} : g->second;
  };
  const PaperBox t = glyph('T'), b = glyph('B'), m = glyph('m');
  ASSERT_TRUE(std::isfinite(b.x0) && std::isfinite(m.x0) && std::isfinite(t.x0)) << "the caption's glyphs not found";
  // B and T sit on their baselines, m follows B along its line.
  const double tol = 0.75;
  if (c.across) {
    EXPECT_NEAR(b.x0, c.bx, tol);
    EXPECT_NEAR(b.y0, c.by, tol);
    EXPECT_NEAR(t.y0, c.by + 12, tol) << "the upper line one spacing above";
    EXPECT_NEAR(m.y0, b.y0, tol);
    EXPECT_GT(m.x0, b.x1) << "the line runs across the page";
  } else {
    EXPECT_NEAR(b.x1, c.bx, tol);
    EXPECT_NEAR(b.y0, c.by, tol);
    EXPECT_NEAR(t.x1, c.bx - 12, tol) << "the upper line one spacing above, in the turned frame";
    EXPECT_NEAR(m.x1, b.x1, tol);
    EXPECT_GT(m.y0, b.y1) << "the line runs up the page, turned with the plot";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, RadscopeCaptionFrameCheck,
    testing::Values(
        // Letter, landscape (box 72 72 540 696): at (72, 72), lifted to 75.
        CaptionFrameCase{"LetterLandscapeAcross", "", true, 72, 75},
        // 11 x 17, landscape (box 19 109 774 1115): lifted into the box.
        CaptionFrameCase{"TabloidLandscapeAcross", "use_11x17 = \"TRUE\"\n", true, 72, 112},
        // Letter, portrait (box 96 96 687 884): moved into the box.
        CaptionFrameCase{"LetterPortraitAcross", "portrait = \"TRUE\"\n", true, 96, 99},
        // Along the long edge of a landscape letter page: (72, 75) of the
        // turned frame is (612 - 75, 72) of the page's own.
        CaptionFrameCase{"LetterLandscapeAlongTheLongEdge", "caption_long_edge = \"TRUE\"\n", false, 537, 72}),
    [](const testing::TestParamInfo<CaptionFrameCase>& i) { return std::string(i.param.name); });

// The example chain of examples/ (an image and a wiggle viewport with a
// caption) on the demo line its test makes.
TEST(RadscopeExampleLabelCheck, ExampleChainReadsWell) {
  TempDir dir;
  const RunResult gen = RunProgram(
      "surveygen", {"--traces=400", "--samples=512", "--seed=5", "--mrk=PAGE.MRK", "--xyz=PAGE.XYZ", "PAGE.DZT"}, dir.path);
  ASSERT_EQ(gen.status, 0) << gen.out << gen.err;
  for (const char* name : {"RADSCOPE.CMD", "RADWIGL.CMD"})
    WriteFileBytes(dir.File(name), ReadFileBytes(std::string(GPR_SOURCE_DIR) + "/examples/" + name));
  const RunResult r = RunProgram("radscope", {"RADSCOPE.CMD"}, dir.path, "", {"GPR_LABEL_LOG=" + dir.File("labels.log")});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  CheckPage(dir, 2 * 5);
}

// ---------------------------------------------------------------- moved titles
// A page of viewports, each from its command file: the keywords every
// viewport has, the page's own on the first one, the viewport's and the
// chain to the next.
std::vector<std::string> ChainOfViewports(const std::vector<std::array<double, 4>>& viewports, const std::string& page,
                                          const std::vector<std::string>& own) {
  std::vector<std::string> files;
  for (size_t i = 0; i < viewports.size(); ++i) {
    const auto& v = viewports[i];
    std::ostringstream cmd;
    cmd << "data_infilename = \"LINE.DZT\"\ndisplay_none = \"TRUE\"\nvideo_mode = 257\nbatch = \"TRUE\"\n";
    if (i == 0) cmd << "eps_outfilename = \"PAGE.EPS\"\npcx_outfilename = \"PAGE.PCX\"\n" << page;
    cmd << "vx1 = " << v[0] << "\nvx2 = " << v[1] << "\nvy1 = " << v[2] << "\nvy2 = " << v[3] << "\n";
    cmd << (i < own.size() ? own[i] : "");
    if (i + 1 < viewports.size()) cmd << "next_cmd_filename = \"V" << i + 2 << ".CMD\"\n";
    files.push_back(cmd.str());
  }
  return files;
}

// Runs RADSCOPE over the chain in `dir` on a line of its own, the labels
// logged to labels.log.
RunResult RunChain(const TempDir& dir, const std::vector<std::string>& files) {
  const RunResult gen = RunProgram("surveygen", {"--traces=120", "--samples=128", "LINE.DZT"}, dir.path);
  EXPECT_EQ(gen.status, 0) << gen.out << gen.err;
  for (size_t i = 0; i < files.size(); ++i) WriteFileText(dir.File("V" + std::to_string(i + 1) + ".CMD"), files[i]);
  return RunProgram("radscope", {"V1.CMD"}, dir.path, "", {"GPR_LABEL_LOG=" + dir.File("labels.log")});
}

// A title of the page and what it names: its viewport (counted from 1)
// and the side it belongs on.
enum class TitleSide { Viewport, Left, Right, Top, Bottom };
struct NamedTitle {
  std::string text;
  size_t viewport;
  TitleSide side;
};

// How a line of RADSCOPE names the title.
std::string TitleWords(const NamedTitle& t) {
  static const char* const kWhat[] = {"Title", "Left axis title", "Right axis title", "Top axis title",
                                      "Bottom axis title"};
  return std::string(kWhat[int(t.side)]) + " \"" + t.text + "\" of viewport " + std::to_string(t.viewport);
}

struct PixelRect {
  double x0, y0, x1, y1;
};
// How far apart two boxes lie, in pixels (0 where they meet).
double Apart(const PixelRect& a, const PixelRect& b) {
  const double dx = std::max({b.x0 - a.x1, a.x0 - b.x1, 0.0}), dy = std::max({b.y0 - a.y1, a.y0 - b.y1, 0.0});
  return std::hypot(dx, dy);
}
// True for an axis number ("0", "-2.5", "0.050").
bool IsNumber(const std::string& text) {
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return false;
  char* end = nullptr;
  std::strtod(text.c_str() + start, &end);
  return end != text.c_str() + start && *end == '\0';
}

// Why label `l` of screen `s` does not read as title `t`: it must lie on
// its own side of its viewport with its middle beside the viewport,
// nearer its own viewport than any other, and out of the row (an upright
// title: the column) of any axis numbers of its side.  Empty when it
// reads as the title.
std::string StrayTitle(const LoggedScreen& s, const LoggedLabel& l, const NamedTitle& t,
                       const std::vector<std::array<double, 4>>& viewports) {
  // A page unit is a hundredth of the last row's number in pixels.
  const double ppu = l.max_y / 100.0;
  auto frame = [&](size_t v) {
    const auto& f = viewports[v];
    return PixelRect{std::floor(f[0] * ppu), std::floor(f[2] * ppu), std::floor(f[1] * ppu), std::floor(f[3] * ppu)};
  };
  const PixelRect o = frame(t.viewport - 1), b{l.x0, l.y0, l.x1, l.y1};
  const double mx = (b.x0 + b.x1) / 2, my = (b.y0 + b.y1) / 2;
  const bool along_x = mx >= o.x0 && mx <= o.x1, along_y = my >= o.y0 && my <= o.y1;
  bool beside = false;
  switch (t.side) {
    case TitleSide::Left: beside = b.x1 <= o.x0 + 0.5 && along_y; break;
    case TitleSide::Right: beside = b.x0 >= o.x1 - 0.5 && along_y; break;
    case TitleSide::Bottom: beside = b.y1 <= o.y0 + 0.5 && along_x; break;
    default: beside = b.y0 >= o.y1 - 0.5 && along_x; break;
  }
  std::ostringstream out;
  out << s.name << ": \"" << t.text << "\" (" << b.x0 << ", " << b.y0 << ") - (" << b.x1 << ", " << b.y1 << ") ";
  if (!beside) return out.str() + "is not beside viewport " + std::to_string(t.viewport);
  for (size_t v = 0; v < viewports.size(); ++v)
    if (v + 1 != t.viewport && Apart(b, frame(v)) <= Apart(b, o))
      return out.str() + "lies as near viewport " + std::to_string(v + 1) + " as its own";
  const bool upright = t.side == TitleSide::Left || t.side == TitleSide::Right;
  for (const LoggedLabel& n : s.labels) {
    const double nx = (n.x0 + n.x1) / 2, ny = (n.y0 + n.y1) / 2;
    bool of_side = false;
    switch (t.side) {
      case TitleSide::Left: of_side = nx < o.x0 && ny >= o.y0 - 1 && ny <= o.y1 + 1; break;
      case TitleSide::Right: of_side = nx > o.x1 && ny >= o.y0 - 1 && ny <= o.y1 + 1; break;
      case TitleSide::Bottom: of_side = ny < o.y0 && nx >= o.x0 - 1 && nx <= o.x1 + 1; break;
      case TitleSide::Top: of_side = ny > o.y1 && nx >= o.x0 - 1 && nx <= o.x1 + 1; break;
      case TitleSide::Viewport: break;
    }
    // A viewport title stands above its top side's numbers too.
    if (t.side == TitleSide::Viewport) of_side = ny > o.y1 && nx >= o.x0 - 1 && nx <= o.x1 + 1;
    if (!of_side || !IsNumber(n.text)) continue;
    if (upright ? n.x0 < b.x1 - 0.5 && b.x0 < n.x1 - 0.5 : n.y0 < b.y1 - 0.5 && b.y0 < n.y1 - 0.5)
      return out.str() + "shares a row with the number \"" + n.text + "\"";
  }
  return "";
}

struct MovedTitleCase {
  const char* name;
  std::vector<std::array<double, 4>> viewports;
  std::string page;              // keywords of the page (first file)
  std::vector<std::string> own;  // each viewport's own keywords
  std::vector<NamedTitle> titles;
};
void PrintTo(const MovedTitleCase& c, std::ostream* os) { *os << c.name; }
class RadscopeMovedTitleCheck : public testing::TestWithParam<MovedTitleCase> {};

// Every title the page draws, on the screen the EPS page is drawn with and
// on the PCX page, reads as its viewport's; a title with no such place is
// left out and named.
TEST_P(RadscopeMovedTitleCheck, TitlesStayBesideTheirViewports) {
  const MovedTitleCase& c = GetParam();
  TempDir dir;
  const RunResult r = RunChain(dir, ChainOfViewports(c.viewports, c.page, c.own));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string log = ReadFileText(dir.File("RADSCOPE.LOG"));
  const std::vector<LoggedScreen> screens = ParseLabelLog(ReadFileText(dir.File("labels.log")));
  size_t pictures = 0;
  for (const LoggedScreen& s : screens) {
    if (s.labels.empty()) continue;
    ++pictures;
    for (const NamedTitle& t : c.titles) {
      const auto l = std::find_if(s.labels.begin(), s.labels.end(), [&](const LoggedLabel& x) { return x.text == t.text; });
      if (l != s.labels.end())
        EXPECT_EQ(StrayTitle(s, *l, t, c.viewports), "");
      else
        EXPECT_NE(log.find(TitleWords(t) + " left out: "), std::string::npos)
            << s.name << " does not show \"" << t.text << "\", and RADSCOPE.LOG does not say so:\n" << log;
    }
  }
  EXPECT_EQ(pictures, 2u) << "the screen the EPS page is drawn with and the PCX page";
}

// Time axes with numbers on the left of every viewport.
constexpr const char* kLeftNumbers = "laxis_tick_show = \"TRUE\"\nlaxis_tick_ano = \"TRUE\"\n";
// A top axis of two intervals over 0 to 200 with numbers, and its title.
constexpr const char* kTopAxisFewNumbers =
    "taxis_tick_show = \"TRUE\"\ntaxis_tick_ano = \"TRUE\"\ntaxis_tick_num = 2\ntaxis_min = 0\ntaxis_max = 200\n"
    "taxis_title = \"T3: (a) an\"\n";

INSTANTIATE_TEST_SUITE_P(
    Pages, RadscopeMovedTitleCheck,
    testing::Values(
        // Four viewports stacked 2.5 % of the page apart, titled, without
        // axes: a title moved under the viewport above keeps nearer its own
        // (they were drawn against the frame of the one above).
        MovedTitleCase{"FourStackedViewports",
                       {{30, 100, 75.875, 96}, {30, 100, 53.25, 73.375}, {30, 100, 30.625, 50.75}, {30, 100, 8, 28.125}},
                       "",
                       {"title = \"Viewport 1\"\n", "title = \"Viewport 2\"\n", "title = \"Viewport 3\"\n",
                        "title = \"Line 7 north, migrated\"\n"},
                       {{"Viewport 1", 1, TitleSide::Viewport},
                        {"Viewport 2", 2, TitleSide::Viewport},
                        {"Viewport 3", 3, TitleSide::Viewport},
                        {"Line 7 north, migrated", 4, TitleSide::Viewport}}},
        // A left-axis title longer than its viewport is high, set smaller
        // to stay on the page: it keeps beside its own viewport (it ran
        // down beside the viewport under it).
        MovedTitleCase{"LeftTitleLongerThanItsViewport",
                       {{20, 110, 62, 85}, {20, 110, 10, 55}},
                       "",
                       {std::string(kLeftNumbers) + "laxis_title = \"Two-way travel time in nanoseconds, migrated\"\n",
                        std::string(kLeftNumbers) + "laxis_title = \"Time (ns)\"\n"},
                       {{"Two-way travel time in nanoseconds, migrated", 1, TitleSide::Left},
                        {"Time (ns)", 2, TitleSide::Left}}},
        // A top-axis title asked past the page's top edge comes back
        // towards its frame no further than its numbers (it came down
        // between "0" and "200", into their row).
        MovedTitleCase{"TopTitlePastThePageTop", {{20, 110, 15, 94}}, "", {kTopAxisFewNumbers},
                       {{"T3: (a) an", 1, TitleSide::Top}}},
        MovedTitleCase{"TopTitleFurtherPastThePageTop", {{20, 110, 15, 96}}, "", {kTopAxisFewNumbers},
                       {{"T3: (a) an", 1, TitleSide::Top}}},
        // A one-letter title of a portrait page over a top axis with numbers
        // and a title: it stands above them (it was placed between two of
        // the numbers, in their row, and read as one).
        MovedTitleCase{"ShortTitleOverTopNumbersOfAPortraitPage",
                       {{15, 60, 15, 80}},
                       "portrait = \"TRUE\"\n",
                       {"title = \"A\"\ntaxis_tick_show = \"TRUE\"\ntaxis_tick_ano = \"TRUE\"\ntaxis_title = \"1\"\n"},
                       {{"A", 1, TitleSide::Viewport}}}),
    [](const testing::TestParamInfo<MovedTitleCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- messages
// The key of a line of RADSCOPE.LOG that names a text of the page (a
// title, an axis title or number, the caption, the page number): the words
// that name it, without what happened to it; empty for any other line.
std::string NamedText(const std::string& line) {
  const size_t open = line.find('"'), close = open == std::string::npos ? open : line.find('"', open + 1);
  const size_t of = close == std::string::npos ? close : line.find(" of viewport ", close);
  if (of != std::string::npos && line.rfind("RADSCOPE: ", 0) != 0) {
    const size_t end = std::min(line.find(" drawn at ", of), line.find(" left out: ", of));
    return end == std::string::npos ? "" : line.substr(0, end);
  }
  for (const char* head : {"RADSCOPE: caption \"", "RADSCOPE: page number \""}) {
    if (line.rfind(head, 0) != 0) continue;
    const size_t close = line.find("\" ", std::strlen(head));
    return close == std::string::npos ? "" : line.substr(0, close + 1);
  }
  return "";
}

struct MessageCase {
  const char* name;
  std::vector<std::array<double, 4>> viewports;
  std::string page;
  std::vector<std::string> own;
  // Texts the run names (NamedText of their lines).
  std::vector<std::string> named;
};
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }
class RadscopePageMessageCheck : public testing::TestWithParam<MessageCase> {};

// Each text the page does not show as asked is named once a run (the
// screen the EPS page is drawn with and the PCX page give the same text),
// on the console on a line of its own and in RADSCOPE.LOG; a caption set
// smaller is written at the size its line gives.
TEST_P(RadscopePageMessageCheck, EachTextNamedOnceOnALineOfItsOwn) {
  const MessageCase& c = GetParam();
  TempDir dir;
  const RunResult r = RunChain(dir, ChainOfViewports(c.viewports, c.page, c.own));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string log = ReadFileText(dir.File("RADSCOPE.LOG"));
  std::map<std::string, int> count;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string key = NamedText(line);
    if (key.empty()) continue;
    ++count[key];
    // On the console, the same line, starting a line.
    const size_t at = r.out.find(line);
    ASSERT_NE(at, std::string::npos) << "not said on the console: " << line << "\n" << r.out;
    EXPECT_TRUE(at == 0 || r.out[at - 1] == '\n')
        << "does not start a line of the console: " << line << "\nafter: "
        << testing::PrintToString(r.out.substr(at >= 80 ? at - 80 : 0, std::min<size_t>(at, 80)));
    // The size a caption line gives is the size it is written at.
    const size_t set = line.find("\" set in ");
    if (line.rfind("RADSCOPE: caption \"", 0) == 0 && set != std::string::npos) {
      const std::string eps = ReadFileText(dir.File("PAGE.EPS"));
      const size_t font = eps.find(" scalefont");
      ASSERT_NE(font, std::string::npos);
      const size_t start = eps.rfind('\n', font) + 1;
      EXPECT_EQ(std::atoi(eps.c_str() + start), std::atoi(line.c_str() + set + 9)) << line;
    }
  }
  for (const auto& [key, n] : count) EXPECT_EQ(n, 1) << key << " is named " << n << " times:\n" << log;
  for (const std::string& text : c.named) EXPECT_EQ(count.count(text), 1u) << text << " is not named:\n" << log;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, RadscopePageMessageCheck,
    testing::Values(
        // Two viewports side by side on a 320 x 240 screen: the left one's
        // number "40" meets the screen's edge and the page's, its long
        // left-axis title finds no place; each is named once (the number
        // was named for the screen and again for the page), and the first
        // line is a line of its own (it followed the progress line).
        MessageCase{"SmallScreenTwoViewports",
                    {{6, 60, 20, 80}, {75, 125, 20, 80}},
                    "video_mode = 20\n",
                    {"title = \"Viewport 1\"\nvideo_mode = 20\nlaxis_tick_show = \"TRUE\"\nlaxis_tick_ano = \"TRUE\"\n"
                     "laxis_title = \"Two-way travel time (ns)\"\nlaxis_title_size = 2\nbaxis_tick_show = \"TRUE\"\n"
                     "baxis_tick_ano = \"TRUE\"\nbaxis_title = \"Distance (m)\"\n",
                     "title = \"Viewport 2\"\nvideo_mode = 20\n" + std::string(kLeftNumbers)},
                    {"Number \"40\" of the left axis of viewport 1",
                     "Left axis title \"Two-way travel time (ns)\" of viewport 1"}},
        // A top axis at the page's top edge: its numbers are left out, and
        // each is named once.
        MessageCase{"TopNumbersAtThePageTop",
                    {{20, 110, 15, 97}},
                    "",
                    {kTopAxisFewNumbers},
                    {"Number \"0\" of the top axis of viewport 1", "Number \"200\" of the top axis of viewport 1"}},
        // The caption's line starts a line of its own.
        MessageCase{"CaptionSetSmaller",
                    {{20, 110, 15, 80}},
                    "caption = \"" + std::string(kCaption99) +
                        "\"\ncaption_font_size = 15\ncaption_left_edge = 9.45\ncaption_bottom_edge = 5\n",
                    {"title = \"Viewport 1\"\n"},
                    {"RADSCOPE: caption \"" + std::string(kCaption99) + "\""}}),
    [](const testing::TestParamInfo<MessageCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// ---------------------------------------------------------------- texts apart
// Pages whose numbers crowd: a level axis asked for many more numbers than
// their widths allow, and two viewports so close that the right axis of
// one and the left axis of the next number the same gap.  On every picture
// (the screen the EPS page is drawn with, the PCX page) two texts of one
// direction on one line stand half a character's width apart, a turned one
// and a level one a pixel (CrowdedLabels), whatever was moved, set smaller
// or left out (and named) for it.
struct ApartCase {
  const char* name;
  std::vector<std::string> surveygen;  // each line's arguments, one line a list
  std::vector<std::string> command_files;
  // The level axis's numbers are thinned: each is drawn at its size, none
  // named as set smaller or left out.
  bool thinned = false;
  // GPR_ADAPTER of the run (empty: the default adapter).
  std::string adapter = "";
  // The numbers the pictures show at least, all told.
  size_t numbers = 5;
};
void PrintTo(const ApartCase& c, std::ostream* os) { *os << c.name; }

class RadscopeTextsApartCheck : public testing::TestWithParam<ApartCase> {};

TEST_P(RadscopeTextsApartCheck, TextsOnALineReadApart) {
  const ApartCase& c = GetParam();
  TempDir dir;
  for (const std::string& line : c.surveygen) {
    std::istringstream words(line);
    const std::vector<std::string> args{std::istream_iterator<std::string>(words), {}};
    const RunResult gen = RunProgram("surveygen", args, dir.path);
    ASSERT_EQ(gen.status, 0) << gen.out << gen.err;
  }
  for (size_t i = 0; i < c.command_files.size(); ++i)
    WriteFileText(dir.File("V" + std::to_string(i + 1) + ".CMD"), c.command_files[i]);
  std::vector<std::string> env = {"GPR_LABEL_LOG=" + dir.File("labels.log")};
  if (!c.adapter.empty()) env.push_back("GPR_ADAPTER=" + c.adapter);
  const RunResult r = RunProgram("radscope", {"V1.CMD"}, dir.path, "", env);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<LoggedScreen> screens = ParseLabelLog(ReadFileText(dir.File("labels.log")));
  size_t numbers = 0;
  for (const LoggedScreen& s : screens) {
    EXPECT_EQ(CrowdedLabels(s), "");
    EXPECT_EQ(LabelFaults(s), "");
    numbers += size_t(std::count_if(s.labels.begin(), s.labels.end(), [](const LoggedLabel& l) { return IsNumber(l.text); }));
  }
  EXPECT_GE(numbers, c.numbers) << "the axes' numbers are not on the page";
  if (c.thinned) {
    EXPECT_EQ(r.out.find("Number \""), std::string::npos) << r.out;
  }
}

constexpr const char* kSideBySidePage =
    "batch = \"TRUE\"\ndisplay_none = \"TRUE\"\neps_outfilename = \"P.EPS\"\npcx_outfilename = \"P.PCX\"\n";
constexpr const char* kRightAxis = "raxis_tick_show = \"TRUE\"\nraxis_tick_ano = \"TRUE\"\n"
                                   "raxis_title = \"Left vp right axis g2\"\nbaxis_tick_show = \"TRUE\"\n"
                                   "baxis_tick_ano = \"TRUE\"\nbaxis_title = \"Left vp bottom\"\n";
constexpr const char* kLeftAxis = "laxis_tick_show = \"TRUE\"\nlaxis_tick_ano = \"TRUE\"\n"
                                  "laxis_title = \"Right vp left axis g2\"\nbaxis_tick_show = \"TRUE\"\n"
                                  "baxis_tick_ano = \"TRUE\"\nbaxis_title = \"Right vp bottom\"\n";

// Two viewports side by side on a page of screen mode `mode`.
ApartCase SideBySide(const char* name, const std::string& mode, const std::string& left, const std::string& right) {
  return ApartCase{name,
                   {"--traces=400 --samples=512 LINE.DZT", "--format=dt1 --traces=300 --samples=400 XLINE.DT1"},
                   {std::string(kSideBySidePage) + "video_mode = " + mode + "\ndata_infilename = \"LINE.DZT\"\n" + left +
                        "title = \"Left title g2\"\n" + kRightAxis + "next_cmd_filename = \"V2.CMD\"\n",
                    "data_infilename = \"XLINE.DT1\"\n" + right + "title = \"Right title g2\"\n" + kLeftAxis},
                   false};
}

INSTANTIATE_TEST_SUITE_P(
    Pages, RadscopeTextsApartCheck,
    testing::Values(
        // 1024 x 768, twenty intervals of 10 along the bottom, one integer
        // digit asked: "100" to "190" were set smaller until their boxes
        // touched ("120130140..."); every other one is numbered now.
        ApartCase{"LevelAxisOfManyNumbers",
                  {"--format=dt1 --traces=200 --samples=250 LINE.DT1"},
                  {"batch = \"TRUE\"\ndisplay_none = \"TRUE\"\nvideo_mode = 260\npcx_outfilename = \"P.PCX\"\n"
                   "data_infilename = \"LINE.DT1\"\nvx1 = 21.7\nvx2 = 94.3\nvy1 = 10.1\nvy2 = 89\n"
                   "baxis_tick_show = \"TRUE\"\nbaxis_tick_ano = \"TRUE\"\nbaxis_tick_num = 20\nbaxis_ano_left = 1\n"},
                  true},
        // The right axis's "0" of one viewport stood against the left
        // axis's "0" of the next: "00".
        SideBySide("RightAndLeftAxesTwoUnitsApart", "262", "vx1 = 10\nvx2 = 61.5\nvy1 = 10\nvy2 = 85\n",
                   "vx1 = 63.5\nvx2 = 115\nvy1 = 10\nvy2 = 85\n"),
        // The viewport title stood 0.87 px above the top axis's numbers
        // ("Lin100e ant200...").
        ApartCase{"TitleOverTheTopNumbers",
                  {"--traces=400 --samples=512 LINE.DZT"},
                  {"batch = \"TRUE\"\ndisplay_none = \"TRUE\"\nvideo_mode = 261\npcx_outfilename = \"P.PCX\"\n"
                   "data_infilename = \"LINE.DZT\"\nvx1 = 10\nvx2 = 40\nvy1 = 10\nvy2 = 80\ntitle = \"Line antenna\"\n"
                   "taxis_tick_show = \"TRUE\"\ntaxis_tick_ano = \"TRUE\"\n"},
                  false,
                  "",
                  3},
        // On the 320 x 240 page of a VGA adapter the bottom axis's title
        // overlapped its numbers by 0.03 px.
        ApartCase{"BottomTitleUnderTheNumbersOfAVgaPage",
                  {"--format=dt1 --traces=300 --samples=400 XLINE.DT1"},
                  {"batch = \"TRUE\"\ndisplay_none = \"TRUE\"\nvideo_mode = 261\npcx_outfilename = \"P.PCX\"\n"
                   "data_infilename = \"XLINE.DT1\"\nvx1 = 15\nvx2 = 121.3\nvy1 = 15\nvy2 = 85\n"
                   "baxis_tick_show = \"TRUE\"\nbaxis_tick_ano = \"TRUE\"\nbaxis_title = \"B1 axis title\"\n"},
                  false,
                  "vga"},
        // The first viewport's left number "30", set smaller, stood on the
        // second one's frame top (212.00 = 212.00) and shared its pixels.
        ApartCase{"NumberOnTheFrameOfTheViewportBelow",
                  {"--traces=400 --samples=512 LINE.DZT"},
                  {"batch = \"TRUE\"\ndisplay_none = \"TRUE\"\nvideo_mode = 257\npcx_outfilename = \"P.PCX\"\n"
                   "data_infilename = \"LINE.DZT\"\nnext_cmd_filename = \"V2.CMD\"\nvx1 = 34.2\nvx2 = 105.9\n"
                   "vy1 = 26.1\nvy2 = 75.6\nlaxis_tick_show = \"TRUE\"\nlaxis_tick_ano = \"TRUE\"\nlaxis_ano_size = 2.0\n",
                   "data_infilename = \"LINE.DZT\"\nvx1 = 19.7\nvx2 = 82.6\nvy1 = 21.6\nvy2 = 44.4\n"},
                  false,
                  "",
                  3}),
    [](const testing::TestParamInfo<ApartCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// ---------------------------------------------------------------- numbers by their ticks
// Viewports that share edges, their numbers crowded at the shared corners:
// every number drawn stands with its middle on a tick of its own, in line
// with it (a number set smaller moved round the frame's corner, 2 px off
// its tick, and read as the next viewport's left number).
struct TickNumberCase {
  const char* name;
  std::vector<std::string> command_files;
};
void PrintTo(const TickNumberCase& c, std::ostream* os) { *os << c.name; }

// Why number `n` of screen `s` is not read as a tick's: empty when a tick
// mark runs up or down to its middle's column (or along to its middle's
// row), within half a pixel.
std::string OffItsTick(const LoggedScreen& s, const LoggedLabel& n) {
  const double mx = (n.x0 + n.x1) / 2, my = (n.y0 + n.y1) / 2;
  for (const LoggedShape& t : s.shapes) {
    if (t.kind != "tick") continue;
    if (t.x0 == t.x1 && std::fabs(mx - t.x0) <= 0.5 && (n.y1 <= t.y0 || n.y0 >= t.y1)) return "";
    if (t.y0 == t.y1 && std::fabs(my - t.y0) <= 0.5 && (n.x1 <= t.x0 || n.x0 >= t.x1)) return "";
  }
  std::ostringstream out;
  out << s.name << ": \"" << n.text << "\" (" << n.x0 << ", " << n.y0 << ") - (" << n.x1 << ", " << n.y1
      << ") stands in line with no tick mark";
  return out.str();
}

class RadscopeTickNumberCheck : public testing::TestWithParam<TickNumberCase> {};

TEST_P(RadscopeTickNumberCheck, EveryNumberInLineWithItsTick) {
  const TickNumberCase& c = GetParam();
  TempDir dir;
  const RunResult gen = RunProgram("surveygen", {"--traces=400", "--samples=512", "LINE.DZT"}, dir.path);
  ASSERT_EQ(gen.status, 0) << gen.out << gen.err;
  for (size_t i = 0; i < c.command_files.size(); ++i)
    WriteFileText(dir.File("V" + std::to_string(i + 1) + ".CMD"), c.command_files[i]);
  const RunResult r = RunProgram("radscope", {"V1.CMD"}, dir.path, "", {"GPR_LABEL_LOG=" + dir.File("labels.log")});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  size_t numbers = 0;
  for (const LoggedScreen& s : ParseLabelLog(ReadFileText(dir.File("labels.log"))))
    for (const LoggedLabel& l : s.labels) {
      if (!IsNumber(l.text)) continue;
      ++numbers;
      EXPECT_EQ(OffItsTick(s, l), "");
    }
  EXPECT_GT(numbers, 4u) << "the axes' numbers are not on the page";
}

// Viewports of the 1024 x 768 page in a grid of `cols` x `rows` sharing
// their edges, each with numbers on its left and bottom sides.
std::vector<std::string> TouchingGrid(int cols, int rows) {
  std::vector<std::string> files;
  const double w = 105.0 / cols, h = 80.0 / rows;
  for (int i = 0; i < cols * rows; ++i) {
    const int c = i % cols, r = i / cols;
    std::ostringstream cmd;
    if (i == 0)
      cmd << "batch = \"TRUE\"\ndisplay_none = \"TRUE\"\nvideo_mode = 261\npcx_outfilename = \"P.PCX\"\n";
    cmd << "data_infilename = \"LINE.DZT\"\nvx1 = " << 15 + c * w << "\nvx2 = " << 15 + (c + 1) * w
        << "\nvy1 = " << 90 - (r + 1) * h << "\nvy2 = " << 90 - r * h << "\n"
        << "laxis_tick_show = \"TRUE\"\nlaxis_tick_ano = \"TRUE\"\nbaxis_tick_show = \"TRUE\"\nbaxis_tick_ano = \"TRUE\"\n";
    if (i + 1 < cols * rows) cmd << "next_cmd_filename = \"V" << i + 2 << ".CMD\"\n";
    files.push_back(cmd.str());
  }
  return files;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, RadscopeTickNumberCheck,
    testing::Values(
        // Two viewports one above the other sharing an edge: the upper
        // one's bottom "0" moved left round its corner, beside the lower
        // one's left frame.
        TickNumberCase{"TwoStackedSharingAnEdge",
                       {"batch = \"TRUE\"\ndisplay_none = \"TRUE\"\nvideo_mode = 261\npcx_outfilename = \"P.PCX\"\n"
                        "data_infilename = \"LINE.DZT\"\nnext_cmd_filename = \"V2.CMD\"\nvx1 = 15\nvx2 = 120\nvy1 = 50\n"
                        "vy2 = 90\nlaxis_tick_show = \"TRUE\"\nlaxis_tick_ano = \"TRUE\"\nbaxis_tick_show = \"TRUE\"\n"
                        "baxis_tick_ano = \"TRUE\"\n",
                        "data_infilename = \"LINE.DZT\"\nvx1 = 15\nvx2 = 120\nvy1 = 10\nvy2 = 50\n"
                        "laxis_tick_show = \"TRUE\"\nlaxis_tick_ano = \"TRUE\"\n"}},
        TickNumberCase{"GridOfFiveByFourSharingEdges", TouchingGrid(5, 4)}),
    [](const testing::TestParamInfo<TickNumberCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// ---------------------------------------------------------------- page numbers apart
// Pages whose page number the EPS file had set against an axis number on
// its line, a point or so from it ("Page 109" by "200" on a plotter page,
// "Page 71" by "3000" on an 11 x 17 page): each text the EPS file shows in
// its PostScript font stands half a character's width of the smaller from
// a label of its direction on its line, and a point clear of every other
// label, frame, tick mark and data area, as the screen the page was drawn
// with lists them.
struct PageNumberCase {
  const char* name;
  std::string surveygen;
  std::vector<std::string> command_files;
};
void PrintTo(const PageNumberCase& c, std::ostream* os) { *os << c.name; }

class RadscopePageNumberApartCheck : public testing::TestWithParam<PageNumberCase> {};

TEST_P(RadscopePageNumberApartCheck, PageNumberReadsApartFromTheAxes) {
  const PageNumberCase& c = GetParam();
  if (!std::filesystem::exists("/usr/bin/gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  TempDir dir;
  std::istringstream words(c.surveygen);
  const RunResult gen =
      RunProgram("surveygen", std::vector<std::string>{std::istream_iterator<std::string>(words), {}}, dir.path);
  ASSERT_EQ(gen.status, 0) << gen.out << gen.err;
  for (size_t i = 0; i < c.command_files.size(); ++i)
    WriteFileText(dir.File("V" + std::to_string(i + 1) + ".CMD"), c.command_files[i]);
  const RunResult r = RunProgram("radscope", {"V1.CMD"}, dir.path, "", {"GPR_LABEL_LOG=" + dir.File("labels.log")});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string eps = ReadFileText(dir.File("PAGE.EPS"));
  EpsRaster raster;
  ASSERT_TRUE(ReadEpsRaster(eps, raster));
  std::string error;
  const std::vector<ShownText> shown = ShownTexts(dir.path, eps, error);
  ASSERT_EQ(error, "");
  ASSERT_FALSE(shown.empty());
  const std::vector<LoggedScreen> screens = ParseLabelLog(ReadFileText(dir.File("labels.log")));
  const auto screen = std::find_if(screens.begin(), screens.end(), [](const LoggedScreen& s) { return s.name == "screen"; });
  ASSERT_NE(screen, screens.end()) << "the screen the EPS page is drawn with was not logged";
  const std::vector<PaperLabel> labels = PaperLabels(*screen, raster);
  std::vector<PaperLabel> ink = labels;
  for (const LoggedShape& sh : screen->shapes) {
    double ax = 0, ay = 0, bx = 0, by = 0;
    raster.ToPaper(std::floor(sh.x0), std::floor(sh.y0), ax, ay);
    raster.ToPaper(std::floor(sh.x1) + 1, std::floor(sh.y1) + 1, bx, by);
    ink.push_back({"a " + sh.kind + " shape", {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)}, true, 0});
  }
  for (const ShownText& t : shown) {
    for (const std::string& name : LabelsCrowdingText(t, labels))
      ADD_FAILURE() << "\"" << t.text << "\" stands on the line of " << name << ", under half a character from it";
    for (const auto& [ch, g] : t.glyphs)
      for (const PaperLabel& o : ink)
        EXPECT_FALSE((PaperBox{g.x0 - 0.99, g.y0 - 0.99, g.x1 + 0.99, g.y1 + 0.99}.Meets(o.box)))
            << "'" << ch << "' of \"" << t.text << "\" lies within a point of " << o.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, RadscopePageNumberApartCheck,
    testing::Values(
        PageNumberCase{
            "PlotterPortrait",
            "--traces=228 --samples=128 --seed=79 --bits=32 --recent --amplitude=2000000 LINE.DZT",
            {"data_infilename = \"LINE.DZT\"\ndisplay_none = \"TRUE\"\nbatch = \"TRUE\"\nvideo_mode = 261\n"
             "portrait = \"TRUE\"\nuse_designjet750 = \"TRUE\"\nhp_x = 12.8\nhp_y = 8.4\nhp_xoff = 0.5\nhp_yoff = 0.4\n"
             "eps_outfilename = \"PAGE.EPS\"\npcx_outfilename = \"PAGE.PCX\"\n"
             "caption = \"Caption 1 Two-way time north 12 ns depth deck sand\"\ncaption_font_size = 17\n"
             "caption_left_edge = 3.3\ncaption_bottom_edge = 3.7\npagenum = \"Page 109\"\npagenum_font_size = 15\n"
             "pagenum_left_edge = 5.9\npagenum_bottom_edge = 12.8\nvx1 = 19.6\nvx2 = 72.4\nvy1 = 54.6\nvy2 = 92.9\n"
             "raxis_tick_show = -1\ntaxis_tick_show = -1\ntaxis_tick_ano = \"TRUE\"\n"
             "taxis_title = \"T1 wall Two-way antenna section grid raw ns MHz void reb\"\nbaxis_tick_show = \"TRUE\"\n"
             "baxis_min = 1000\nbaxis_max = 5000\n"
             "baxis_title = \"B1 2026 depth north B depth 7 migrated raw wall depth grid sand g\"\n"
             "title = \"V1 12 m east north site ns ns m MHz sand pipe east east Two-way B\"\n"
             "next_cmd_filename = \"V2.CMD\"\n",
             "data_infilename = \"LINE.DZT\"\ndisplay_none = \"TRUE\"\nbatch = \"TRUE\"\nvx1 = 19.6\nvx2 = 72.4\n"
             "vy1 = 14.3\nvy2 = 52.6\nlaxis_tick_show = \"TRUE\"\nlaxis_tick_ano = \"TRUE\"\nlaxis_title = \"L2\"\n"
             "laxis_title_size = 0.7\nraxis_tick_show = \"TRUE\"\nraxis_tick_ano = \"TRUE\"\n"
             "taxis_title = \"T2 survey B east trace time Two-way 12 gain\"\nbaxis_tick_show = \"TRUE\"\n"
             "baxis_tick_ano = \"TRUE\"\n"
             "baxis_title = \"B2 MHz deck 2026 sand bridge Two-way migrated clay raw east pipe pipe brid\"\n"
             "title = \"V2 profile Two-way migrated east site Two-way rebar m c\"\n"}},
        PageNumberCase{
            "TabloidPortrait",
            "--traces=212 --samples=256 --seed=98 --bits=32 --recent --amplitude=2000000 LINE.DZT",
            {"data_infilename = \"LINE.DZT\"\ndisplay_none = \"TRUE\"\nbatch = \"TRUE\"\nvideo_mode = 18\n"
             "portrait = \"TRUE\"\nuse_11x17 = \"TRUE\"\neps_outfilename = \"PAGE.EPS\"\npcx_outfilename = \"PAGE.PCX\"\n"
             "caption = \"Caption 1 void pipe rebar gain west pro\"\n"
             "\"Caption 2 depth 12 trace east 7 west B trace migrated section 12\"\n\"Caption 3 road MHz migrated\"\n"
             "caption_font_size = 12\ncaption_left_edge = 2.6\ncaption_bottom_edge = 7.6\npagenum = \"Page 71\"\n"
             "pagenum_font_size = 14\npagenum_left_edge = 5.4\npagenum_bottom_edge = 0.7\nvx1 = 6.5\nvx2 = 64.3\n"
             "vy1 = 64.2\nvy2 = 93.1\nlaxis_tick_show = \"TRUE\"\nlaxis_tick_ano = \"TRUE\"\nlaxis_title = \"L1\"\n"
             "next_cmd_filename = \"V2.CMD\"\n",
             "data_infilename = \"LINE.DZT\"\ndisplay_none = \"TRUE\"\nbatch = \"TRUE\"\nvx1 = 6.5\nvx2 = 64.3\n"
             "vy1 = 34.2\nvy2 = 63.1\ntaxis_tick_show = \"TRUE\"\ntaxis_tick_ano = \"TRUE\"\nnext_cmd_filename = \"V3.CMD\"\n",
             "data_infilename = \"LINE.DZT\"\ndisplay_none = \"TRUE\"\nbatch = \"TRUE\"\nvx1 = 6.5\nvx2 = 64.3\n"
             "vy1 = 4.1\nvy2 = 33.1\nlaxis_tick_show = \"TRUE\"\nlaxis_tick_ano = \"TRUE\"\nlaxis_ano_size = 0.6\n"
             "raxis_tick_show = \"TRUE\"\nraxis_tick_ano = \"TRUE\"\nraxis_ano_size = 0.6\nbaxis_tick_show = \"TRUE\"\n"
             "baxis_tick_ano = \"TRUE\"\nbaxis_min = 1000\nbaxis_max = 5000\nbaxis_title_size = 1.4\n"
             "baxis_title = \"B3 400 gain north survey bridge depth wall road rebar site ra\"\ntitle = \"V3 m c\"\n"}}),
    [](const testing::TestParamInfo<PageNumberCase>& i) { return std::string(i.param.name); });

}  // namespace
