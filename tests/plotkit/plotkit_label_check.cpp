// Ghostscript renders a page of labels written as EPS: it reads the file
// without error and puts ink only inside the boxes the labels take on the
// in-memory page, and some in each of them.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "child_process.h"
#include "plotkit_font_fixture.h"

namespace {

struct PageLabel {
  const char* font;
  int lorg;
  double angle, size, x, y;
  const char* text;
};

const PageLabel kLabels[] = {
    {"pk", 3, 0, 1.5, 20, 250, "Built-in 123"},
    {"romtrplx", 5, 0, 2, 220, 180, "Triplex Title"},
    {"eqnsmplx", 5, std::numbers::pi / 2, 1.2, 30, 120, "Depth (m)"},
    {"eqnsmplx", 1, 0.52, 1, 150, 90, "30 degrees"},
    {"romtrplx", 9, 0, 0.8, 390, 20, "right \xc8"},
};

void DrawLabel(const PageLabel& l) {
  window(0, 400, 0, 300);
  pk_select_font(l.font);
  lorg(l.lorg);
  ldir(l.angle);
  csize(l.size);
  pen(1);
  label(l.x, l.y, l.text);
}

struct Box {
  int x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;  // pixels, y up
};

// The page fixture of the unit tests, under a suite name of the checks' own.
class PlotkitCheck : public PlotkitTest {};

TEST_F(PlotkitCheck, GhostscriptShowsLabelsInsideTheirBoxes) {
  if (!std::filesystem::exists("/usr/bin/gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  // The boxes, one label at a time on a page of the EPS box's size.
  std::vector<Box> boxes;
  for (const PageLabel& l : kLabels) {
    ArrayPage page(401, 301, 8);
    DrawLabel(l);
    Box b;
    for (int y = 0; y < 301; ++y)
      for (int x = 0; x < 401; ++x)
        if (page.AtXY(x, y) != 0) b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x), b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
    ASSERT_GE(b.x1, 0) << l.text << " draws nothing on the page";
    boxes.push_back(b);
  }
  TempDir dir;
  const std::string eps = dir.File("labels.eps"), ppm = dir.File("labels.ppm");
  pk_bbox[0] = 0, pk_bbox[1] = 0, pk_bbox[2] = 400, pk_bbox[3] = 300;
  pk_postscript = 1;
  init_graphics(18, eps.c_str());
  for (const PageLabel& l : kLabels) DrawLabel(l);
  close_graphics();
  const ChildResult r = RunChild("/usr/bin/gs",
                                 {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=ppmraw", "-r72",
                                  "-sOutputFile=" + ppm, eps},
                                 InputKind::kDevNull, "", {}, 120);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<uint8_t> img = ReadFileBytes(ppm);
  // "P6", width, height and the largest value, between blanks and "#" lines.
  std::vector<std::string> fields;
  size_t at = 0;
  while (fields.size() < 4 && at < img.size()) {
    if (img[at] == '#') {
      while (at < img.size() && img[at] != '\n') ++at;
    } else if (std::isspace(img[at])) {
      ++at;
    } else {
      std::string f;
      while (at < img.size() && !std::isspace(img[at])) f += char(img[at++]);
      fields.push_back(f);
    }
  }
  ASSERT_EQ(fields.size(), 4u);
  ASSERT_EQ(fields[0], "P6");
  const int w = std::stoi(fields[1]), h = std::stoi(fields[2]), header = int(at);
  ASSERT_EQ(w, 400);
  ASSERT_EQ(h, 300);
  ASSERT_EQ(img.size(), size_t(header + 1) + size_t(w * h * 3));
  std::vector<int> ink(boxes.size(), 0);
  for (int row = 0; row < h; ++row)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &img[size_t(header + 1) + size_t((row * w + x) * 3)];
      if (p[0] > 200 && p[1] > 200 && p[2] > 200) continue;
      const int y = h - 1 - row;
      bool inside = false;
      for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        if (x >= b.x0 - 2 && x <= b.x1 + 2 && y >= b.y0 - 2 && y <= b.y1 + 2) {
          inside = true;
          ++ink[i];
        }
      }
      EXPECT_TRUE(inside) << "ink at " << x << "," << y << " outside every label";
    }
  for (size_t i = 0; i < boxes.size(); ++i) EXPECT_GT(ink[i], 30) << kLabels[i].text;
}

}  // namespace
