// One page drawn three times, on the in-memory page, as EPS and as HP-GL:
// Ghostscript's rendering of the EPS and hp2xx's reading of the HP-GL must
// show what the page shows, within 2 pixels and in the same palette colour.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "pk_state.h"
#include "plotkit_fixture.h"
#include "testsupport.h"

namespace {

constexpr int kW = 401, kH = 301;  // page pixels; EPS box 400 × 300 points, HP-GL 4000 × 3000 units
constexpr int kTolerance = 2;

bool Executable(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

// The drawing: solid lines in several pens (1-8, as many as hp2xx knows), a
// clipped crossing, shapes; laid out so that no two pens run along each
// other (a later pen would hide the earlier one on the page).
void DrawPage() {
  // A frame a few pixels inside the page (an edge line on the page border
  // falls outside Ghostscript's picture).
  viewport(1, 132, 1, 99);
  window(0, 1, 0, 1);
  pen(1);
  frame();
  viewport(0, 400.0 / 3.0, 0, 100);
  window(0, 400, 0, 300);
  pen(2);
  for (int k = 0; k < 6; ++k) {
    plot(20, 20, -2);
    plot(200, 40 + 30 * k, -1);
  }
  pen(3);
  circle(320, 230, 50, 2 * std::numbers::pi / 48);
  pen(4);
  rectangle(40, 210, 50, 120);
  pen(5);
  ellipse(230, 240, 30, 12, 0.5, 2 * std::numbers::pi / 40);
  arc(330, 100, 35, 0, 3, 0.2);
  // A clipped viewport (pixels 220..280 by 30..130) with lines crossing it
  // from outside to outside.
  viewport(220.0 / 3, 280.0 / 3, 10, 130.0 / 3);
  window(0, 1, 0, 1);
  clip();
  pen(6);
  plot(-0.5, -0.2, -2);
  plot(1.5, 1.3, -1);
  plot(-0.3, 1.4, -2);
  plot(1.2, -0.6, -1);
  plot(0.5, 0.5, -2);
  plot(0.5, 3, -1);
  unclip();
}

struct Page {
  ArrayPage page{kW, kH, 8};
  std::array<uint8_t, 768> shadow{};
  Page() {
    DrawPage();
    shadow = Pk().shadow;
  }
  int At(int x, int y) const { return x < 0 || y < 0 || x >= kW || y >= kH ? 0 : int(page.AtXY(x, y)); }
  // True when a pixel within the tolerance of (x, y) has index `index`.
  bool Near(int x, int y, int index) const {
    for (int dy = -kTolerance; dy <= kTolerance; ++dy)
      for (int dx = -kTolerance; dx <= kTolerance; ++dx)
        if (At(x + dx, y + dy) == index) return true;
    return false;
  }
};

std::string DrawFile(const TempDir& dir, const char* name, bool eps) {
  const std::string path = dir.File(name);
  pk_p1p2[0] = 0, pk_p1p2[1] = 0, pk_p1p2[2] = 4000, pk_p1p2[3] = 3000;
  pk_bbox[0] = 0, pk_bbox[1] = 0, pk_bbox[2] = 400, pk_bbox[3] = 300;
  pk_postscript = eps ? 1 : 0;
  init_graphics(261, path.c_str());
  DrawPage();
  close_graphics();
  return path;
}

// A binary PPM ("P6") as rows of RGB bytes.
struct Ppm {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  bool Read(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    // Header: "P6", width, height, maxval, separated by blanks and "#" comment lines.
    size_t at = 0;
    auto field = [&]() -> long {
      while (at < bytes.size()) {
        if (bytes[at] == '#') {
          while (at < bytes.size() && bytes[at] != '\n') ++at;
        } else if (std::isspace(bytes[at])) {
          ++at;
        } else {
          break;
        }
      }
      long v = 0;
      bool any = false;
      while (at < bytes.size() && std::isdigit(bytes[at])) v = v * 10 + (bytes[at++] - '0'), any = true;
      return any ? v : -1;
    };
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6') return false;
    at = 2;
    w = int(field());
    h = int(field());
    const long maxval = field();
    if (w <= 0 || h <= 0 || maxval != 255) return false;
    const size_t start = at + 1;
    if (bytes.size() < start + size_t(w) * size_t(h) * 3) return false;
    rgb.assign(bytes.begin() + long(start), bytes.begin() + long(start + size_t(w) * size_t(h) * 3));
    return true;
  }
  const uint8_t* Px(int x, int row) const { return &rgb[(size_t(row) * size_t(w) + size_t(x)) * 3]; }
};

bool SameColour(const uint8_t* a, const uint8_t* b) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(int(a[c]) - int(b[c])) > 3) return false;
  return true;
}

class PlotkitPageCheck : public PlotkitTest {};

TEST_F(PlotkitPageCheck, GhostscriptShowsTheEpsAsThePageShowsIt) {
  if (!Executable("/usr/bin/gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  TempDir dir;
  const std::string eps = DrawFile(dir, "page.eps", true);
  const Page page;
  const std::string ppm = dir.File("page.ppm");
  const ChildResult r = RunChild("/usr/bin/gs",
                                 {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=ppmraw", "-r72",
                                  "-sOutputFile=" + ppm, eps},
                                 InputKind::kDevNull, "", {}, 120);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  Ppm img;
  ASSERT_TRUE(img.Read(ppm));
  ASSERT_EQ(img.w, 400);
  ASSERT_EQ(img.h, 300);
  // Every drawn page pixel appears nearby in its palette colour ...
  size_t lit = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const int index = page.At(x, y);
      if (index == 0) continue;
      ++lit;
      bool found = false;
      for (int dy = -kTolerance; dy <= kTolerance && !found; ++dy)
        for (int dx = -kTolerance; dx <= kTolerance && !found; ++dx) {
          const int gx = x + dx, gy = 299 - y + dy;
          if (gx >= 0 && gy >= 0 && gx < img.w && gy < img.h)
            found = SameColour(img.Px(gx, gy), &page.shadow[size_t(index) * 3]);
        }
      ASSERT_TRUE(found) << "page pixel " << x << "," << y << " colour " << index;
    }
  EXPECT_GT(lit, 2000u);
  // ... and every painted pixel of the rendering has a page pixel of its colour nearby.
  for (int gy = 0; gy < img.h; ++gy)
    for (int gx = 0; gx < img.w; ++gx) {
      const uint8_t* p = img.Px(gx, gy);
      if (p[0] == 255 && p[1] == 255 && p[2] == 255) continue;
      bool found = false;
      for (int index = 1; index < 16 && !found; ++index)
        if (SameColour(p, &page.shadow[size_t(index) * 3])) found = page.Near(gx, 299 - gy, index);
      ASSERT_TRUE(found) << "rendered pixel " << gx << "," << gy;
    }
}

struct Segment {
  int pen;
  double x0, y0, x1, y1;  // page pixels
};

double DistanceToSegment(double px, double py, const Segment& s) {
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - s.x0) * dx + (py - s.y0) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (s.x0 + t * dx), py - (s.y0 + t * dy));
}

TEST_F(PlotkitPageCheck, Hp2xxReadsTheHpglSegmentsAsThePageShowsThem) {
  if (!Executable("/usr/bin/hp2xx")) GTEST_SKIP() << "hp2xx is not installed";
  TempDir dir;
  const std::string plt = DrawFile(dir, "page.plt", false);
  const Page page;
  const std::string out = dir.File("out.hpgl");
  const ChildResult r = RunChild("/usr/bin/hp2xx", {"-q", "-t", "-m", "hpgl", "-f", out, plt}, InputKind::kDevNull,
                                 "", {}, 120);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // hp2xx writes its reading back as absolute PU/PD moves after SP pens,
  // the picture moved to the origin: the frame's first corner tells how far.
  auto first_move = [](const std::string& text, double& fx, double& fy) {
    const size_t at = text.find("PU");
    return at != std::string::npos && std::sscanf(text.c_str() + at + 2, "%lf,%lf", &fx, &fy) == 2;
  };
  const std::string theirs = ReadFileText(out);
  double ours_x, ours_y, their_x, their_y;
  ASSERT_TRUE(first_move(ReadFileText(plt), ours_x, ours_y));
  ASSERT_TRUE(first_move(theirs, their_x, their_y));
  std::vector<Segment> segs;
  std::stringstream in(theirs);
  std::string item;
  int pen_now = 0;
  double x = 0, y = 0;
  while (std::getline(in, item, ';')) {
    if (item.compare(0, 2, "SP") == 0) pen_now = std::atoi(item.c_str() + 2);
    double nx, ny;
    if (item.size() > 2 && std::sscanf(item.c_str() + 2, "%lf,%lf", &nx, &ny) == 2) {
      nx += ours_x - their_x;
      ny += ours_y - their_y;
      if (item.compare(0, 2, "PD") == 0) segs.push_back({pen_now, x / 10, y / 10, nx / 10, ny / 10});
      x = nx, y = ny;
    }
  }
  ASSERT_GT(segs.size(), 100u);
  // Every PD segment runs along page pixels of its pen ...
  for (const Segment& s : segs) {
    const double len = std::hypot(s.x1 - s.x0, s.y1 - s.y0);
    for (double t = 0; t <= 1; t += len > 0 ? 0.25 / len : 2) {
      const int px = int(std::lround(s.x0 + t * (s.x1 - s.x0))), py = int(std::lround(s.y0 + t * (s.y1 - s.y0)));
      ASSERT_TRUE(page.Near(px, py, s.pen)) << "segment of pen " << s.pen << " at " << px << "," << py;
    }
  }
  // ... and every drawn page pixel lies on a segment of its pen.
  for (int py = 0; py < kH; ++py)
    for (int px = 0; px < kW; ++px) {
      const int index = page.At(px, py);
      if (index == 0) continue;
      bool found = false;
      for (const Segment& s : segs)
        if (s.pen == index && DistanceToSegment(px, py, s) <= kTolerance) {
          found = true;
          break;
        }
      ASSERT_TRUE(found) << "page pixel " << px << "," << py << " colour " << index;
    }
}

}  // namespace
