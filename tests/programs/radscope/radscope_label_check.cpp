// RADSCOPE's pages read as a reader would: every label of the page (axis
// annotations and titles on every side, viewport titles) clear of every
// other and inside the page, for landscape and portrait pages of one to
// four viewports on letter, 11 x 17 and plotter pages; the EPS page's ink
// (caption and page number included) inside its BoundingBox as
// Ghostscript's bbox device finds it, and the caption and the page number
// on blank paper, clear of the data, the frames and every label.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "child_process.h"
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

// A plotter page of 10 x 7.5 inches, half an inch from the paper's corner.
constexpr const char* kPlotter = "use_designjet750 = \"TRUE\"\nhp_x = 10\nhp_y = 7.5\nhp_xoff = 0.5\nhp_yoff = 0.5\n";

// The page a run left in `dir` (PAGE.EPS, and the label log labels.log)
// read as a reader would, with at least `least_labels` labels on it.
void CheckPage(const TempDir& dir, size_t least_labels) {
  const std::vector<LoggedScreen> screens = ParseLabelLog(ReadFileText(dir.File("labels.log")));
  ASSERT_FALSE(screens.empty()) << "no page was logged";
  size_t labels = 0;
  for (const LoggedScreen& s : screens) {
    EXPECT_EQ(LabelFaults(s), "");
    labels += s.labels.size();
  }
  EXPECT_GE(labels, least_labels);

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
      cmd << "pagenum = \"p. 3\"\ncaption = \"A caption of the page\"\n" << c.extra;
    }
    cmd << "vx1 = " << v[0] << "\nvx2 = " << v[1] << "\nvy1 = " << v[2] << "\nvy2 = " << v[3] << "\n";
    cmd << Axes(int(i) + 1, c.left_and_bottom);
    if (i + 1 < c.viewports.size()) cmd << "next_cmd_filename = \"V" << i + 2 << ".CMD\"\n";
    WriteFileText(dir.File("V" + std::to_string(i + 1) + ".CMD"), cmd.str());
  }
  const RunResult r = RunProgram("radscope", {"V1.CMD"}, dir.path, "", {"GPR_LABEL_LOG=" + dir.File("labels.log")});
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  // Every viewport shows its title, its axis titles and annotations.
  CheckPage(dir, c.viewports.size() * 9);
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
                    // Three viewports one above the other, each title between
                    // its viewport and the axis of the one above.
                    PageCase{"PortraitThreeStacked",
                             true,
                             {{15, 60, 70, 90}, {15, 60, 40, 62}, {15, 60, 10, 32}},
                             "",
                             true},
                    PageCase{"TabloidPortraitThreeStacked",
                             true,
                             {{15, 60, 70, 90}, {15, 60, 40, 62}, {15, 60, 10, 32}},
                             "use_11x17 = \"TRUE\"\n",
                             true}),
    [](const testing::TestParamInfo<PageCase>& i) { return std::string(i.param.name); });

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

}  // namespace
