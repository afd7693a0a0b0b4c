// RADSCOPE's pages read as a reader would: every label of the page (axis
// annotations and titles on every side, viewport titles) clear of every
// other and inside the page, for landscape and portrait pages of one to
// four viewports; the EPS page's ink (caption and page number included)
// inside its BoundingBox as Ghostscript's bbox device finds it.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "label_log.h"
#include "testsupport.h"

namespace {

struct PageCase {
  const char* name;
  bool portrait;
  // Viewports as vx1 vx2 vy1 vy2; later ones are chained command files.
  std::vector<std::array<double, 4>> viewports;
  // Extra keywords of the first viewport.
  const char* extra = "";
};
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

// Every side annotated and titled, and a viewport title.
std::string Axes(int index) {
  std::string text = "title = \"Viewport " + std::to_string(index) + "\"\n";
  for (const char* side : {"l", "r", "t", "b"}) {
    const std::string p = std::string(side) + "axis_";
    text += p + "tick_show = \"TRUE\"\n" + p + "tick_ano = \"TRUE\"\n";
  }
  text += "laxis_title = \"Time (ns)\"\nraxis_title = \"Depth (m)\"\n";
  text += "taxis_title = \"Trace\"\nbaxis_title = \"Distance (m)\"\n";
  return text;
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
      cmd << "pagenum = \"12\"\ncaption = \"A caption of the page\"\n" << c.extra;
    }
    cmd << "vx1 = " << v[0] << "\nvx2 = " << v[1] << "\nvy1 = " << v[2] << "\nvy2 = " << v[3] << "\n";
    cmd << Axes(int(i) + 1);
    if (i + 1 < c.viewports.size()) cmd << "next_cmd_filename = \"V" << i + 2 << ".CMD\"\n";
    WriteFileText(dir.File("V" + std::to_string(i + 1) + ".CMD"), cmd.str());
  }
  const RunResult r = RunProgram("radscope", {"V1.CMD"}, dir.path, "", {"GPR_LABEL_LOG=" + dir.File("labels.log")});
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  const std::vector<LoggedScreen> screens = ParseLabelLog(ReadFileText(dir.File("labels.log")));
  ASSERT_FALSE(screens.empty()) << "no page was logged";
  size_t labels = 0;
  for (const LoggedScreen& s : screens) {
    EXPECT_EQ(LabelFaults(s), "");
    labels += s.labels.size();
  }
  // Every viewport shows its title, four axis titles and annotations.
  EXPECT_GE(labels, c.viewports.size() * 9);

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
}

INSTANTIATE_TEST_SUITE_P(
    Pages, RadscopeLabelCheck,
    testing::Values(PageCase{"LandscapeOne", false, {{20, 110, 15, 80}}},
                    PageCase{"PortraitOne", true, {{15, 60, 15, 80}}},
                    PageCase{"LandscapeTwo", false, {{15, 60, 20, 80}, {80, 125, 20, 80}}},
                    PageCase{"PortraitFour", true, {{10, 25, 12, 40}, {45, 60, 12, 40}, {10, 25, 58, 85}, {45, 60, 58, 85}}},
                    // A narrow left margin and four-digit annotations.
                    PageCase{"NarrowLeftMargin", false, {{12, 110, 15, 80}}, "laxis_min = 1000\nlaxis_max = 5000\n"}),
    [](const testing::TestParamInfo<PageCase>& i) { return std::string(i.param.name); });

}  // namespace
