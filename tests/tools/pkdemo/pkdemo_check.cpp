// The demonstration pages as EPS, rendered by Ghostscript: on white paper
// the frames and every label print dark (none white, yellow or another
// light colour), and the test page carries no caption for the radargram,
// which only the screen shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "label_log.h"
#include "ppm_image.h"
#include "testsupport.h"

namespace {

// Ghostscript's rendering of one EPS page, with the page's BoundingBox and
// PLOTKIT's scale (points per page unit) to find screen pixels on it.
struct RenderedPage {
  PnmImage img;
  double box[4] = {0, 0, 0, 0};
  double res = 144;
  double Lum(int x, int y) const {
    const uint8_t* p = img.Pixel(x, y);
    return 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
  }
  // A screen pixel (y up) of a 1024 x 768 screen on the rendering.
  void ToImage(double sx, double sy, int* x, int* y) const {
    const double epu = std::min(box[2] - box[0], box[3] - box[1]) / 100, ppu = 767 / 100.0;
    *x = int((box[0] + sx / ppu * epu) * res / 72);
    *y = int(img.h - (box[1] + sy / ppu * epu) * res / 72);
  }
};

bool Render(const TempDir& dir, const std::string& eps, RenderedPage* page, std::string* why) {
  const std::string text = ReadFileText(dir.File(eps));
  const size_t at = text.find("%%BoundingBox:");
  if (at == std::string::npos) return *why = "no BoundingBox", false;
  std::istringstream(text.substr(at + 14)) >> page->box[0] >> page->box[1] >> page->box[2] >> page->box[3];
  const ChildResult r = RunChild("/usr/bin/gs",
                                 {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r144", "-dFIXEDMEDIA",
                                  "-dDEVICEWIDTHPOINTS=900", "-dDEVICEHEIGHTPOINTS=900", "-sOutputFile=page.ppm", eps},
                                 InputKind::kDevNull, "", {}, 120, dir.path);
  if (r.status != 0) return *why = r.err, false;
  if (!ParsePnm(ReadFileText(dir.File("page.ppm")), &page->img) || page->img.channels != 3)
    return *why = "no colour picture", false;
  return true;
}

// Dark enough to read on white: black, the dark colours and mid grey; not
// white, yellow, light cyan or light green.
constexpr double kDarkest = 180;

struct DemoPage {
  const char* name;
  const char* eps;
  size_t logged;  // the EPS run's place among the logged screens
};
void PrintTo(const DemoPage& c, std::ostream* os) { *os << c.name; }

class PkdemoEpsCheck : public testing::TestWithParam<DemoPage> {};

TEST_P(PkdemoEpsCheck, FramesAndLabelsPrintDark) {
  if (!std::filesystem::exists("/usr/bin/gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  const DemoPage& c = GetParam();
  TempDir dir;
  const RunResult r = RunProgram("pkdemo", {dir.path}, dir.path, "", {"GPR_LABEL_LOG=" + dir.File("labels.log")});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Each page is drawn on the screen, as EPS and as HP-GL, in that order.
  const std::vector<LoggedScreen> screens = ParseLabelLog(ReadFileText(dir.File("labels.log")));
  ASSERT_EQ(screens.size(), 6u);
  const LoggedScreen& eps = screens[c.logged];
  ASSERT_FALSE(eps.labels.empty());
  RenderedPage page;
  std::string why;
  ASSERT_TRUE(Render(dir, c.eps, &page, &why)) << why;

  for (const LoggedLabel& l : eps.labels) {
    int x0, y0, x1, y1;
    page.ToImage(l.x0, l.y1, &x0, &y0);
    page.ToImage(l.x1, l.y0, &x1, &y1);
    int ink = 0, light = 0;
    for (int y = std::max(y0 - 1, 0); y <= std::min(y1 + 1, page.img.h - 1); ++y)
      for (int x = std::max(x0 - 1, 0); x <= std::min(x1 + 1, page.img.w - 1); ++x) {
        const double lum = page.Lum(x, y);
        if (lum > 250) continue;
        ++ink;
        light += lum >= kDarkest;
      }
    EXPECT_GT(ink, 10) << "\"" << l.text << "\" leaves no ink on the paper";
    EXPECT_EQ(light, 0) << "\"" << l.text << "\" is drawn in a light colour";
  }

  // The page's frame: its four sides dark along their length.
  const int max_x = eps.labels.front().max_x, max_y = eps.labels.front().max_y;
  int sides_dark = 0, sides_seen = 0;
  for (int k = 1; k < 20; ++k) {
    const double t = k / 20.0;
    const double points[4][2] = {{0, t * max_y}, {double(max_x), t * max_y}, {t * max_x, 0}, {t * max_x, double(max_y)}};
    for (const auto& p : points) {
      int x, y;
      page.ToImage(p[0], p[1], &x, &y);
      double darkest = 255;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          if (x + dx >= 0 && y + dy >= 0 && x + dx < page.img.w && y + dy < page.img.h)
            darkest = std::min(darkest, page.Lum(x + dx, y + dy));
      ++sides_seen;
      sides_dark += darkest < kDarkest;
    }
  }
  EXPECT_EQ(sides_dark, sides_seen) << "the page's frame does not print dark";

  // No caption for the radargram, on the EPS page nor on the HP-GL one.
  for (const LoggedScreen* s : {&eps, &screens[c.logged + 1]})
    for (const LoggedLabel& l : s->labels) EXPECT_EQ(l.text.find("radargram"), std::string::npos) << l.text;
}

INSTANTIATE_TEST_SUITE_P(Pages, PkdemoEpsCheck,
                         testing::Values(DemoPage{"TestPage", "pkdemo.eps", 1}, DemoPage{"TextPage", "pkdemo_text.eps", 4}),
                         [](const testing::TestParamInfo<DemoPage>& i) { return std::string(i.param.name); });

// The screen still shows the radargram and says so.
TEST(PkdemoScreen, ScreenCarriesTheRadargramCaption) {
  TempDir dir;
  const RunResult r = RunProgram("pkdemo", {dir.path}, dir.path, "", {"GPR_LABEL_LOG=" + dir.File("labels.log")});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<LoggedScreen> screens = ParseLabelLog(ReadFileText(dir.File("labels.log")));
  ASSERT_FALSE(screens.empty());
  bool found = false;
  for (const LoggedLabel& l : screens[0].labels) found = found || l.text.find("radargram") != std::string::npos;
  EXPECT_TRUE(found);
}

}  // namespace
