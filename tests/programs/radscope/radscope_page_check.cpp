// RADSCOPE's page files read by independent tools: Ghostscript renders every
// EPS preset with its drawing inside the declared box and its raster equal
// to the page array; netpbm and ImageMagick decode the PCX page to the array.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../../plotkit/plotkit_fixture.h"
#include "child_process.h"
#include "eps_page_point.h"
#include "platform.h"
#include "plotkit.h"
#include "ppm_image.h"
#include "radscope_draw.h"
#include "radscope_info.h"
#include "radscope_page.h"
#include "testsupport.h"

namespace {

bool Have(const char* path) { return std::filesystem::exists(path); }

// A binary PGM or PPM read whole (grey, or red of RGB).
bool ReadPnm(const std::string& path, PnmImage* image) { return ParsePnm(ReadFileText(path), image); }

struct PresetRun {
  const char* name;
  int use_11x17, designjet, portrait;
  // The plotter page (DesignJet only): size and offset in inches.
  double hp_x = 8, hp_y = 6, hp_xoff = 1, hp_yoff = 1.5;
};
void PrintTo(const PresetRun& c, std::ostream* os) { *os << c.name; }

class EpsGhostscriptCheck : public PlotkitTest, public testing::WithParamInterface<PresetRun> {
 protected:
  void TearDown() override {
    TerminateGraphicsARRAY(PageArrayRows());
    SetBatchMode(false);
    PlotkitTest::TearDown();
  }
};

// Blocks of 4 × 4 pixels of one value, so that a rendering sampled at block
// centres sees each value whatever its rounding.
int BlockValue(int r, int c) { return ((r / 4) * 37 + (c / 4) * 11) % 256; }

TEST_P(EpsGhostscriptCheck, DrawingInsideTheBoxAndRasterAsTheArray) {
  if (!Have("/usr/bin/gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  const PresetRun& c = GetParam();
  TempDir dir;
  SetBatchMode(true);
  InfoStruct info;
  info.video_mode = 257;
  info.use_11x17 = c.use_11x17;
  info.use_designjet750 = c.designjet;
  info.portrait = c.portrait;
  info.hp_x = c.hp_x;
  info.hp_y = c.hp_y;
  info.hp_xoff = c.hp_xoff;
  info.hp_yoff = c.hp_yoff;
  info.vx1 = 10;
  info.vx2 = c.portrait ? 70 : 120;
  info.vy1 = 10;
  info.vy2 = 90;
  info.left = 0;
  info.right = 1;
  info.bottom = 0;
  info.top = 1;
  info.laxis.tick_show = 1;
  info.laxis.tick_ano = 1;
  info.title = "Title";
  info.pk_select_font = "pk";
  info.eps_outfilename = dir.File("P.EPS");
  info.save_eps = 1;
  int vcols = 0, vrows = 0;
  ASSERT_EQ(InitGraphicsARRAY(1, 257, c.portrait, &vcols, &vrows), 0);
  for (int r = 0; r < vrows; ++r)
    for (int col = 0; col < vcols; ++col) pk_array_8[r][col] = uint8_t(BlockValue(r, col));
  InfoStruct* records[1] = {&info};
  ASSERT_EQ(LabelViewportsEPS(vcols, vrows, 1, 1, records), 0);
  const EpsPreset p = ChooseEpsPreset(info, vcols, vrows);

  // Everything drawn lies inside the declared box: 2 points of tolerance
  // (the raster's overhang), and Ghostscript's own rounding on top.
  const double tol = 2.05;
  ChildResult r = RunChild("/usr/bin/gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", dir.File("P.EPS")},
                           InputKind::kDevNull, "", {}, 120);
  ASSERT_EQ(r.status, 0) << r.err;
  double bx1, by1, bx2, by2;
  const size_t at = r.err.find("%%HiResBoundingBox:");
  ASSERT_NE(at, std::string::npos) << r.err;
  std::istringstream in(r.err.substr(at + 19));
  in >> bx1 >> by1 >> bx2 >> by2;
  EXPECT_GE(bx1, p.box[0] - tol);
  EXPECT_GE(by1, p.box[1] - tol);
  EXPECT_LE(bx2, p.box[2] + tol);
  EXPECT_LE(by2, p.box[3] + tol);

  // The raster rendered at 2 device pixels a point on a page large enough
  // for every preset, sampled at block centres away from the drawing.
  const int page_w = 1600, page_h = 1600, res = 144;
  r = RunChild("/usr/bin/gs",
               {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r144", "-dFIXEDMEDIA",
                "-dDEVICEWIDTHPOINTS=" + std::to_string(page_w), "-dDEVICEHEIGHTPOINTS=" + std::to_string(page_h),
                "-sOutputFile=" + dir.File("p.pgm"), dir.File("P.EPS")},
               InputKind::kDevNull, "", {}, 120);
  ASSERT_EQ(r.status, 0) << r.err;
  PnmImage img;
  ASSERT_TRUE(ReadPnm(dir.File("p.pgm"), &img));
  int checked = 0, wrong = 0;
  for (int br = 2; br < vrows / 4 - 2; br += 7)
    for (int bc = 2; bc < vcols / 4 - 2; bc += 7) {
      const double cr = br * 4 + 2.0, cc = bc * 4 + 2.0;
      // Skip the viewport's frame, its axis and the title.
      const double fx = cc / vcols * 100.0 * vcols / vrows, fy = 100.0 - cr / vrows * 100.0;
      if (fx > info.vx1 - 8 && fx < info.vx1 + 2) continue;
      if (std::fabs(fx - info.vx2) < 2 || std::fabs(fy - info.vy1) < 2 || fy > info.vy2 - 2) continue;
      // The point in the page frame, then on the page.
      double px = 0, py = 0;
      EpsPagePoint(p, vcols, vrows, cc, cr, &px, &py);
      const int dx = int(px * res / 72), dy = int(img.h - py * res / 72);
      if (dx < 0 || dy < 0 || dx >= img.w || dy >= img.h) {
        ++wrong;
        continue;
      }
      ++checked;
      wrong += std::abs(img.At(dx, dy) - BlockValue(int(cr), int(cc))) > 1;
    }
  EXPECT_GT(checked, 100);
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Presets, EpsGhostscriptCheck,
                         testing::Values(PresetRun{"LetterLandscape", 0, 0, 0}, PresetRun{"LetterPortrait", 0, 0, 1},
                                         PresetRun{"TabloidLandscape", 1, 0, 0}, PresetRun{"TabloidPortrait", 1, 0, 1},
                                         PresetRun{"DesignJet", 0, 1, 0},
                                         // A plotter page just short of 4:3, as the settings
                                         // leave a 10 × 7 inch request.
                                         PresetRun{"DesignJetShortOfFourToThree", 0, 1, 0, 9.33, 7, 0.5, 0.5}),
                         [](const testing::TestParamInfo<PresetRun>& i) { return std::string(i.param.name); });

// ------------------------------------------------------------ PCX
class PcxDecoderCheck : public PlotkitTest {
 protected:
  void TearDown() override {
    TerminateGraphicsARRAY(PageArrayRows());
    SetBatchMode(false);
    PlotkitTest::TearDown();
  }
};

TEST_F(PcxDecoderCheck, NetpbmAndImageMagickDecodeTheArray) {
  const bool netpbm = Have("/usr/bin/pcxtoppm"), magick = Have("/usr/bin/convert");
  if (!netpbm && !magick) GTEST_SKIP() << "neither pcxtoppm nor ImageMagick's convert is installed";
  TempDir dir;
  SetBatchMode(true);
  InfoStruct info;
  info.video_mode = 257;
  info.portrait = 1;  // 360 columns: an even width; the odd one is the coder's own check
  info.vx1 = 10;
  info.vx2 = 70;
  info.vy1 = 10;
  info.vy2 = 90;
  info.left = 0, info.right = 1, info.bottom = 0, info.top = 1;
  info.pk_select_font = "pk";
  info.pcx_outfilename = dir.File("P.PCX");
  info.save_pcx = 1;
  int vcols = 0, vrows = 0;
  ASSERT_EQ(InitGraphicsARRAY(1, 257, 1, &vcols, &vrows), 0);
  for (int r = 0; r < vrows; ++r)
    for (int col = 0; col < vcols; ++col) pk_array_8[r][col] = uint8_t((r * 5 + col * 3) % 256);
  InfoStruct* records[1] = {&info};
  testing::internal::CaptureStdout();
  ASSERT_EQ(LabelViewportsPCX(vcols, vrows, 1, 1, records), 0);
  testing::internal::GetCapturedStdout();
  // With the grey ramp as palette, each colour index decodes as its grey.
  auto compare = [&](const std::string& ppm) {
    PnmImage img;
    ASSERT_TRUE(ReadPnm(ppm, &img));
    ASSERT_EQ(img.w, vcols);
    ASSERT_EQ(img.h, vrows);
    int wrong = 0;
    for (int r = 0; r < vrows; ++r)
      for (int col = 0; col < vcols; ++col) wrong += img.At(col, r) != pk_array_8[r][col];
    EXPECT_EQ(wrong, 0);
  };
  if (netpbm) {
    const ChildResult r = RunChild("/bin/sh", {"-c", "pcxtoppm P.PCX > n.ppm"}, InputKind::kDevNull, "", {}, 60, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    compare(dir.File("n.ppm"));
  }
  if (magick) {
    const ChildResult r =
        RunChild("/usr/bin/convert", {"P.PCX", "-depth", "8", "ppm:m.ppm"}, InputKind::kDevNull, "", {}, 60, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    compare(dir.File("m.ppm"));
  }
}

}  // namespace
