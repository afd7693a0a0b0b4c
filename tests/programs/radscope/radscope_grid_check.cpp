// RADSCOPE's pages of a grid file read back by independent decoders
// (Ghostscript for EPS, netpbm or ImageMagick for PCX and the screen
// picture): on letter, 11 x 17 and plotter pages, portrait and landscape,
// in every viewport of a chain, the image reaches the frame on every side
// and each line of the grid lies on the tick its axis puts at its trace or
// sample; wiggles lie where the axis puts their traces, and a single wiggle
// over the image reads the image under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "eps_page_point.h"
#include "fixtures.h"
#include "ppm_image.h"
#include "radscope_info.h"
#include "radscope_page.h"
#include "testsupport.h"

namespace {

bool Have(const char* path) { return std::filesystem::exists(path); }

// The grid: a 16-bit DZT whose samples show as grey 180, with the traces
// and samples that are multiples of `step` (but not the first and last)
// showing as grey 60; in a grid without step every sample is at zero
// amplitude.
constexpr int kDataGrey = 180, kLineGrey = 60;
std::vector<uint8_t> GridDzt(int traces, int samples, int step) {
  DztFixture f;
  f.bits = 16;
  f.samples = samples;
  f.traces = traces;
  f.range_ns = 62.5f;
  f.antname = "3207AP";
  std::vector<uint8_t> bytes = MakeDztFile(f);
  const size_t data = bytes.size() - size_t(traces) * size_t(samples) * 2;
  auto is_line = [&](int k, int n) { return step > 0 && k % step == 0 && k > 0 && k < n - 1; };
  for (int t = 0; t < traces; ++t)
    for (int s = 2; s < samples; ++s) {
      int v = 0x8000;
      if (step > 0) v = (is_line(t, traces) || is_line(s, samples) ? kLineGrey : kDataGrey) << 8;
      const size_t at = data + (size_t(t) * size_t(samples) + size_t(s)) * 2;
      bytes[at] = uint8_t(v & 0xFF);
      bytes[at + 1] = uint8_t(v >> 8);
    }
  return bytes;
}

enum class Out { Pcx, Eps, Screen };
enum class Show { Image, Wiggles, SingleWiggle };

struct GridPage {
  const char* name;
  Out out;
  bool portrait;
  const char* page;  // keyword lines of the page kind
  Show show = Show::Image;
  // Viewports as vx1 vx2 vy1 vy2, chained.
  std::vector<std::array<double, 4>> viewports = {};
};
void PrintTo(const GridPage& c, std::ostream* os) { *os << c.name; }

// A grey picture laid over the page array: `s` picture pixels a side for
// each array pixel, the array's top row first.
struct Picture {
  int w = 0, h = 0, s = 1;
  std::vector<int> v;
  int At(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? -1 : v[size_t(y) * size_t(w) + size_t(x)]; }
};

bool IsData(int g) { return g >= kDataGrey - 20 && g <= kDataGrey + 20; }
bool IsLine(int g) { return g >= kLineGrey - 20 && g <= kLineGrey + 20; }
bool IsImage(int g) { return IsData(g) || IsLine(g); }

// The centres of the runs of pixels for which `in_run` holds along a row
// (or a column) from a to b.
template <typename Pixel, typename Test>
std::vector<double> RunCentres(int a, int b, Pixel pixel, Test in_run) {
  std::vector<double> centres;
  int start = -1;
  for (int k = a; k <= b + 1; ++k) {
    const bool in = k <= b && in_run(pixel(k));
    if (in && start < 0) start = k;
    if (!in && start >= 0) {
      centres.push_back((start + k - 1) / 2.0);
      start = -1;
    }
  }
  return centres;
}

std::string Join(const std::vector<double>& v) {
  std::ostringstream o;
  for (double x : v) o << x << " ";
  return o.str();
}

class RadscopeGridCheck : public testing::TestWithParam<GridPage> {
 protected:
  TempDir dir;
  int vcols = 0, vrows = 0;
  int ink = 0;

  // The page as a Picture, decoded by the independent tools.
  bool Decode(const GridPage& c, const InfoStruct& first, Picture* pic, std::string* why) {
    if (c.out == Out::Pcx || c.out == Out::Screen) {
      const std::string in = c.out == Out::Pcx ? "PAGE.PCX" : "shot-0001.png";
      ChildResult r;
      if (c.out == Out::Pcx && Have("/usr/bin/pcxtoppm"))
        r = RunChild("/bin/sh", {"-c", "pcxtoppm " + in + " | ppmtopgm > page.pgm"}, InputKind::kDevNull, "", {}, 60,
                     dir.path);
      else
        r = RunChild("/usr/bin/convert", {in, "-colorspace", "gray", "-depth", "8", "pgm:page.pgm"},
                     InputKind::kDevNull, "", {}, 60, dir.path);
      if (r.status != 0) return *why = r.err, false;
      PnmImage img;
      if (!ParsePnm(ReadFileText(dir.File("page.pgm")), &img)) return *why = "no picture", false;
      if (img.w < vcols || img.h < vrows) return *why = "picture smaller than the page", false;
      pic->w = vcols, pic->h = vrows, pic->s = 1;
      for (int y = 0; y < vrows; ++y)
        for (int x = 0; x < vcols; ++x) pic->v.push_back(img.At(x, y));
      return true;
    }
    // EPS: rendered a little coarser than two picture pixels an array
    // pixel, so that every device pixel (a frame line too) shows.
    const EpsPreset p = ChooseEpsPreset(first, vcols, vrows);
    const double W = p.image[2] - p.image[0] + 1;
    const int s = 2;
    const double res = 72.0 * s * (vcols / W) * 0.97;
    const int page = 1600;
    const ChildResult r =
        RunChild("/usr/bin/gs",
                 {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r" + std::to_string(res), "-dFIXEDMEDIA",
                  "-dDEVICEWIDTHPOINTS=" + std::to_string(page), "-dDEVICEHEIGHTPOINTS=" + std::to_string(page),
                  "-sOutputFile=page.pgm", "PAGE.EPS"},
                 InputKind::kDevNull, "", {}, 120, dir.path);
    if (r.status != 0) return *why = r.err, false;
    PnmImage img;
    if (!ParsePnm(ReadFileText(dir.File("page.pgm")), &img)) return *why = "no picture", false;
    pic->w = vcols * s, pic->h = vrows * s, pic->s = s;
    pic->v.assign(size_t(pic->w) * size_t(pic->h), -1);
    for (int y = 0; y < pic->h; ++y)
      for (int x = 0; x < pic->w; ++x) {
        double px = 0, py = 0;
        EpsPagePoint(p, vcols, vrows, (x + 0.5) / s, (y + 0.5) / s, &px, &py);
        const int dx = int(px * res / 72), dy = int(img.h - py * res / 72);
        if (dx >= 0 && dy >= 0 && dx < img.w && dy < img.h) pic->v[size_t(y) * size_t(pic->w) + size_t(x)] = img.At(dx, dy);
      }
    return true;
  }
};

// One viewport read off the picture: the image's extent, the frame round
// it, the ticks of the bottom and left axes and the grid lines.
void CheckViewport(const Picture& pic, int ink, const std::array<double, 4>& vp, double ppu, const GridPage& c,
                   int traces, int step) {
  const int s = pic.s;
  const double tol = s + 1.0;  // one array pixel, and the picture's rounding
  // The viewport's rectangle as the page units give it (rows from the top).
  const int ex0 = int(vp[0] * ppu) * s, ex1 = int(vp[1] * ppu) * s;
  const int ey0 = (pic.h / s - 1 - int(vp[3] * ppu)) * s, ey1 = (pic.h / s - 1 - int(vp[2] * ppu)) * s;
  const int mid_y = (ey0 + ey1) / 2, mid_x = (ex0 + ex1) / 2;
  auto ink_at = [&](int x, int y) { return std::abs(pic.At(x, y) - ink) < 40; };
  // The frame: the ink columns and rows nearest the expected ones.
  auto find_ink = [&](int from, bool column, int at) {
    for (int k = 0; k <= 3 * s; ++k)
      for (int d : {k, -k})
        if (column ? ink_at(from + d, at) : ink_at(at, from + d)) return from + d;
    return -1;
  };
  const int fl = find_ink(ex0, true, mid_y), fr = find_ink(ex1, true, mid_y);
  const int ft = find_ink(ey0, false, mid_x), fb = find_ink(ey1, false, mid_x);
  ASSERT_GE(fl, 0) << "no left frame near " << ex0;
  ASSERT_GE(fr, 0) << "no right frame near " << ex1;
  ASSERT_GE(ft, 0) << "no top frame near " << ey0;
  ASSERT_GE(fb, 0) << "no bottom frame near " << ey1;

  // Rows and columns inside the frame to look along, off the grid lines
  // and off the single wiggle.
  auto image_row = [&](int y) { return [&pic, y](int x) { return pic.At(x, y); }; };
  auto image_col = [&](int x) { return [&pic, x](int y) { return pic.At(x, y); }; };
  // (Most of a column between the trace lines shows data grey; the row
  // halfway between two sample lines lies farthest from them.)
  int col = -1;
  for (int x = (fl + fr) / 2; x < fr && col < 0; ++x) {
    int data = 0;
    for (int y = ft; y <= fb; ++y) data += IsData(pic.At(x, y));
    if (data > (fb - ft) / 2) col = x;
  }
  int row = -1;
  for (int y = ft, run = 0, longest = 0; col >= 0 && y <= fb; ++y) {
    run = IsData(pic.At(col, y)) ? run + 1 : 0;
    if (run > longest) longest = run, row = y - run / 2;
  }

  // The axis ticks: ink just outside the frame, below and to the left.
  const std::vector<double> bticks =
      RunCentres(fl - s, fr + s, image_row(fb + 2 * s), [&](int g) { return std::abs(g - ink) < 40; });
  const std::vector<double> lticks =
      RunCentres(ft - s, fb + s, image_col(fl - 2 * s), [&](int g) { return std::abs(g - ink) < 40; });
  // Ticks every `step` traces from trace 0 at the left frame.
  const int last_trace = traces - 1;
  ASSERT_EQ(bticks.size(), size_t(last_trace / step + 1)) << Join(bticks);
  EXPECT_NEAR(bticks.front(), fl, tol);

  if (c.show == Show::Wiggles) {
    // A wiggle of nothing is a straight line at its trace: one line for
    // every trace between the frame's sides, where the ticks put them.
    const int y = (ft + fb) / 2;
    const std::vector<double> lines = RunCentres(fl + s + 1, fr - s - 1, image_row(y), [&](int g) {
      return std::abs(g - ink) < 40;
    });
    ASSERT_EQ(lines.size(), size_t(traces - 2)) << Join(lines);
    const double per_trace = (bticks.back() - bticks.front()) / double((bticks.size() - 1) * step);
    for (size_t k = 0; k < lines.size(); ++k)
      EXPECT_NEAR(lines[k], bticks.front() + double(k + 1) * per_trace, tol) << "trace " << k + 1;
    return;
  }

  ASSERT_GE(row, 0) << "no row of data inside the frame";
  ASSERT_GE(col, 0) << "no column of data inside the frame";
  // The image fills the frame: its first and last pixels next to the frame.
  int first = -1, last = -1;
  for (int x = fl; x <= fr; ++x)
    if (IsImage(pic.At(x, row))) {
      if (first < 0) first = x;
      last = x;
    }
  ASSERT_GE(first, 0);
  EXPECT_LE(first - fl, tol) << "image starts at " << first << ", frame at " << fl;
  EXPECT_LE(fr - last, tol) << "image ends at " << last << ", frame at " << fr;
  int bottom = -1;
  for (int y = ft; y <= fb; ++y)
    if (IsImage(pic.At(col, y))) bottom = y;
  EXPECT_LE(fb - bottom, tol) << "image ends at row " << bottom << ", frame at " << fb;

  if (c.show == Show::SingleWiggle) {
    // The wiggle at trace 190 reads the image's grey there: its line lies
    // (180 / 255 - 1 / 2) of its span right of the trace's position.
    const double per_trace = (bticks.back() - bticks.front()) / double((bticks.size() - 1) * step);
    const double tx = bticks.front() + 190 * per_trace;
    const double span = 0.10 * last_trace * per_trace;
    const double expect = tx + (double(kDataGrey) / 255 - 0.5) * span;
    const std::vector<double> marks =
        RunCentres(int(tx - span), std::min(int(tx + span), fr - s - 1), image_row(row),
                   [&](int g) { return std::abs(g - ink) < 40; });
    ASSERT_EQ(marks.size(), 1u) << Join(marks) << " expected " << expect;
    EXPECT_NEAR(marks[0], expect, tol + 1);
    return;
  }

  // The grid lines at the ticks: trace lines along the row, sample lines
  // down the column.
  const std::vector<double> tlines = RunCentres(fl + 1, fr - 1, image_row(row), [](int g) { return IsLine(g); });
  ASSERT_EQ(tlines.size(), bticks.size() - 1 - (last_trace % step == 0 ? 1 : 0)) << Join(tlines) << "| " << Join(bticks);
  for (size_t k = 0; k < tlines.size(); ++k) EXPECT_NEAR(tlines[k], bticks[k + 1], tol) << "trace " << (k + 1) * step;
  const std::vector<double> slines = RunCentres(ft + 1, fb - 1, image_col(col), [](int g) { return IsLine(g); });
  ASSERT_GE(lticks.size(), slines.size() + 1) << Join(slines) << "| " << Join(lticks);
  // Samples grow downwards from the top frame: the ticks from the top.
  for (size_t k = 0; k < slines.size(); ++k) EXPECT_NEAR(slines[k], lticks[k + 1], tol) << "sample " << (k + 1) * step;
}

TEST_P(RadscopeGridCheck, LinesLieAtTheirTicksAndTheImageFillsTheFrame) {
  const GridPage& c = GetParam();
  if (c.out == Out::Eps && !Have("/usr/bin/gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  if (c.out != Out::Eps && !Have("/usr/bin/convert") && !(c.out == Out::Pcx && Have("/usr/bin/pcxtoppm")))
    GTEST_SKIP() << "neither pcxtoppm nor ImageMagick's convert is installed";
  const bool wiggles = c.show == Show::Wiggles;
  const int traces = wiggles ? 21 : c.viewports.size() > 1 ? 101 : 201;
  const int step = wiggles ? 5 : 25;
  const int samples = 201;
  WriteFileBytes(dir.File("GRID.DZT"), GridDzt(traces, samples, wiggles ? 0 : step));
  std::vector<std::array<double, 4>> vps = c.viewports;
  if (vps.empty()) vps = {{c.portrait ? 12.0 : 15.0, c.portrait ? 68.0 : 120.0, 12, 88}};
  for (size_t i = 0; i < vps.size(); ++i) {
    std::ostringstream cmd;
    cmd << "data_infilename = \"GRID.DZT\"\ndisplay_none = \"TRUE\"\nvideo_mode = 261\nbatch = \"TRUE\"\n";
    cmd << "coord_mode = 5\n";
    if (i == 0) {
      if (c.out == Out::Pcx) cmd << "pcx_outfilename = \"PAGE.PCX\"\n";
      if (c.out == Out::Eps) cmd << "eps_outfilename = \"PAGE.EPS\"\n";
      cmd << "portrait = \"" << (c.portrait ? "TRUE" : "FALSE") << "\"\n" << c.page;
    }
    cmd << "vx1 = " << vps[i][0] << "\nvx2 = " << vps[i][1] << "\nvy1 = " << vps[i][2] << "\nvy2 = " << vps[i][3] << "\n";
    // The bottom axis runs from the first trace, the left one up from the
    // last sample.
    for (const char* side : {"b", "l"})
      cmd << side << "axis_tick_show = \"TRUE\"\n"
          << side << "axis_tick_ano = \"TRUE\"\n"
          << side << "axis_tick_start = " << (*side == 'b' ? 0 : samples - 1) << "\n"
          << side << "axis_tick_int = " << (*side == 'b' ? step : -step) << "\n";
    if (wiggles) cmd << "display_wiggle = \"TRUE\"\nwiggle_width = 2\n";
    if (c.show == Show::SingleWiggle) cmd << "num_wiggles = 1\nwiggle_traceval[] = 190\nwiggle_width = 10\n";
    if (i + 1 < vps.size()) cmd << "next_cmd_filename = \"V" << i + 2 << ".CMD\"\n";
    WriteFileText(dir.File("V" + std::to_string(i + 1) + ".CMD"), cmd.str());
  }
  std::vector<std::string> env;
  if (c.out == Out::Screen) env.push_back("GPR_SCREENSHOT=" + dir.File("shot"));
  const RunResult r = RunProgram("radscope", {"V1.CMD"}, dir.path, "", env);
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  // The page array of a 1024 x 768 screen: portrait pages 576 columns.
  vcols = c.portrait ? 576 : 1024;
  vrows = 768;
  ink = c.out == Out::Screen ? 255 : 0;
  InfoStruct first;
  first.portrait = c.portrait;
  const std::string page = c.page;
  first.use_11x17 = page.find("use_11x17") != std::string::npos;
  first.use_designjet750 = page.find("use_designjet750") != std::string::npos;
  first.hp_x = 10, first.hp_y = 7.5, first.hp_xoff = 0.5, first.hp_yoff = 0.5;
  Picture pic;
  std::string why;
  ASSERT_TRUE(Decode(c, first, &pic, &why)) << why;
  const double ppu = 767 / 100.0;
  for (size_t i = 0; i < vps.size(); ++i) {
    SCOPED_TRACE("viewport " + std::to_string(i + 1));
    CheckViewport(pic, ink, vps[i], ppu, c, traces, step);
  }
}

constexpr const char* kLetter = "";
constexpr const char* kTabloid = "use_11x17 = \"TRUE\"\n";
constexpr const char* kPlotter = "use_designjet750 = \"TRUE\"\nhp_x = 10\nhp_y = 7.5\nhp_xoff = 0.5\nhp_yoff = 0.5\n";
const std::vector<std::array<double, 4>> kThreeAcross = {{8, 22, 12, 88}, {32, 46, 12, 88}, {56, 70, 12, 88}};

INSTANTIATE_TEST_SUITE_P(
    Pages, RadscopeGridCheck,
    testing::Values(GridPage{"LetterPortraitPcx", Out::Pcx, true, kLetter},
                    GridPage{"LetterPortraitEps", Out::Eps, true, kLetter},
                    GridPage{"LetterPortraitScreen", Out::Screen, true, kLetter},
                    GridPage{"LetterLandscapePcx", Out::Pcx, false, kLetter},
                    GridPage{"LetterLandscapeEps", Out::Eps, false, kLetter},
                    GridPage{"LetterLandscapeScreen", Out::Screen, false, kLetter},
                    GridPage{"TabloidPortraitEps", Out::Eps, true, kTabloid},
                    GridPage{"TabloidLandscapeEps", Out::Eps, false, kTabloid},
                    GridPage{"PlotterPortraitEps", Out::Eps, true, kPlotter},
                    GridPage{"PlotterLandscapeEps", Out::Eps, false, kPlotter},
                    GridPage{"ThreeViewportPortraitPcx", Out::Pcx, true, kLetter, Show::Image, kThreeAcross},
                    GridPage{"ThreeViewportPortraitEps", Out::Eps, true, kLetter, Show::Image, kThreeAcross},
                    GridPage{"WigglesPortraitPcx", Out::Pcx, true, kLetter, Show::Wiggles},
                    GridPage{"WigglesLandscapeEps", Out::Eps, false, kTabloid, Show::Wiggles},
                    GridPage{"SingleWigglePortraitPcx", Out::Pcx, true, kLetter, Show::SingleWiggle},
                    GridPage{"SingleWiggleLandscapePcx", Out::Pcx, false, kLetter, Show::SingleWiggle}),
    [](const testing::TestParamInfo<GridPage>& i) { return std::string(i.param.name); });

}  // namespace
