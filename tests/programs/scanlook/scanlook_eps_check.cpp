// The viewer's EPS picture as Ghostscript renders it: 1024 × 768 grey
// pixels of 255 minus the screen's palette index, inside its bounding box.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"
#include "platform.h"
#include "ppm_image.h"
#include "scanlook_dump.h"
#include "testsupport.h"
#include "viewprobe_pattern.h"

namespace {

// Tests skip when this file is not executable.
constexpr const char* kGs = "/usr/bin/gs";

// Ghostscript's grey rendering at the resolution that gives one device
// pixel per screen pixel.
std::vector<uint8_t> RenderGrey(const TempDir& dir, const std::string& eps) {
  const std::string pgm = dir.File("page.pgm");
  // 1024 pixels across the 432-point box gives 1024 / 432 × 72 ≈ 170.667 dpi, and 324 points at
  // that resolution gives 768 rows; -dEPSCrop makes the page exactly the bounding box.
  const ChildResult r = RunChild(kGs,
                                 {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=pgmraw",
                                  "-r170.6667", "-sOutputFile=" + pgm, eps},
                                 InputKind::kDevNull, "", {}, 120);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  PnmImage img;
  const bool read = ParsePnm(ReadFileText(pgm), &img);
  EXPECT_TRUE(read && img.channels == 1 && img.w == 1024 && img.h == 768)
      << "rendering " << img.channels << " x " << img.w << " x " << img.h;
  // Any other shape returns an empty vector, so the caller's size check fails before anything is
  // indexed.
  if (!read || img.channels != 1 || img.w != 1024 || img.h != 768 || img.data.size() != 1024u * 768u) {
    ADD_FAILURE() << "rendering of " << img.data.size() << " bytes";
    return {};
  }
  return img.data;
}

// The bounding box Ghostscript finds for what the file paints (its exact
// figures; the whole-point box is rounded outwards).
std::vector<double> PaintedBox(const std::string& eps) {
  // The bbox device prints the painted box on stderr, where the HiRes line is searched for.
  const ChildResult r = RunChild(kGs, {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", eps},
                                 InputKind::kDevNull, "", {}, 120);
  EXPECT_EQ(r.status, 0) << r.err;
  // The -1 defaults remain if the line is absent, and the GE checks below then fail.
  std::vector<double> box(4, -1);
  const size_t at = r.err.find("%%HiResBoundingBox:");
  if (at != std::string::npos)
    std::sscanf(r.err.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &box[0], &box[1], &box[2], &box[3]);
  return box;
}

TEST(ScanlookEpsCheck, GhostscriptShowsInvertedPaletteIndexesPixelForPixel) {
  if (access(kGs, X_OK) != 0) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  TempDir dir;
  std::vector<unsigned char> bytes(size_t(kEpsWidth) * kEpsHeight);
  std::vector<unsigned char*> rows;
  for (int y = 0; y < kEpsHeight; ++y) {
    rows.push_back(&bytes[size_t(y) * kEpsWidth]);
    // x / 4 makes runs of four equal pixels along a line, while y * 3 shifts the pattern from line
    // to line.
    for (int x = 0; x < kEpsWidth; ++x) rows.back()[x] = (unsigned char)((x / 4 + y * 3) & 255);
  }
  OutputFile out;
  ASSERT_TRUE(out.Open(dir.File("screen.eps")));
  ASSERT_TRUE(WriteEpsImage(out, rows.data()));
  ASSERT_TRUE(out.Commit());
  const std::vector<uint8_t> grey = RenderGrey(dir, dir.File("screen.eps"));
  ASSERT_EQ(grey.size(), bytes.size());
  int bad = 0;
  for (size_t i = 0; i < grey.size(); ++i)
    if (std::abs(int(grey[i]) - (255 - int(bytes[i]))) > 1 && bad++ == 0)
      ADD_FAILURE() << "pixel " << i % kEpsWidth << "," << i / kEpsWidth << ": " << int(grey[i]) << " for index "
                    << int(bytes[i]);
  EXPECT_EQ(bad, 0);
  const std::vector<double> box = PaintedBox(dir.File("screen.eps"));
  // The painted box must lie within the declared box to 0.01 point, and reaching past 539 and
  // below 361 shows that the right and bottom edges are painted too.
  EXPECT_GE(box[0], 108 - 0.01);
  EXPECT_GE(box[1], 360 - 0.01);
  EXPECT_LE(box[2], 540 + 0.01);
  EXPECT_LE(box[3], 684 + 0.01);
  EXPECT_GT(box[2], 539);  // the whole area is painted
  EXPECT_LT(box[1], 361);
}

TEST(ScanlookEpsCheck, ViewerPictureShowsTheDataAreaWhereTheScreenHasIt) {
  if (access(kGs, X_OK) != 0) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  TempDir dir;
  // The keys are P, a space answering the box, then Esc; the probe writes probe.eps into the
  // folder and prints its data area's geometry.
  const ChildResult r = RunChild(GPR_VIEWPROBE, {}, InputKind::kPipe, "p \033", {"GPR_HEADLESS=1"}, 60, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  int left = 0, top = 0, rows = 0, width = 0;
  ASSERT_EQ(std::sscanf(r.out.c_str(), "data_left=%d data_top=%d rows=%d width=%d", &left, &top, &rows, &width), 4);
  const std::vector<uint8_t> grey = RenderGrey(dir, dir.File("probe.eps"));
  ASSERT_EQ(grey.size(), size_t(kEpsWidth) * kEpsHeight);
  int bad = 0;
  // The vertical cursor sits at width / 2 and the horizontal one at data row 2, so both are
  // skipped below.
  const int cursor = width / 2;
  for (int row = 0; row < rows; ++row)
    for (int k = 0; k < width; ++k) {
      if (k == cursor || row == 2) continue;  // the cursors
      const int want = 255 - ViewProbeValue(k, row);
      // Screen rows and rendered rows both run from the top, so data row r is at rendered row top
      // + r.
      const int got = grey[size_t(top + row) * kEpsWidth + size_t(left + k)];
      if (std::abs(got - want) > 1 && bad++ == 0) ADD_FAILURE() << "scan " << k << " row " << row << ": " << got;
    }
  EXPECT_EQ(bad, 0);
}

}  // namespace
