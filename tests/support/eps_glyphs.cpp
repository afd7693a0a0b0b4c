/*
 * Reads how an EPS page places its raster from the page's own PostScript lines, and has
 * Ghostscript report every string the page shows together with the paper box of each glyph. It
 * also moves the screen's logged labels onto the paper and finds the labels that crowd a shown
 * text. ReadEpsRaster fills the EpsRaster that PaperLabels needs for ToPaper. The ShownText values
 * from ShownTexts and the PaperLabel values from PaperLabels are then compared in
 * LabelsCrowdingText.
 */
#include "eps_glyphs.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>

#include "child_process.h"
#include "testsupport.h"

bool ReadEpsRaster(const std::string& eps, EpsRaster& r) {
  // Only the text before the image data is parsed; with no "image\r\n" find gives npos and the
  // whole page is read.
  std::istringstream in(eps.substr(0, eps.find("image\r\n")));
  std::string line;
  int translates = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    // The first translate sets the page frame (tx, ty) and the second the raster origin (x, y); a
    // third would overwrite x and y, and the final check then fails.
    if (w.size() == 3 && w[2] == "translate") {
      (translates++ == 0 ? r.tx : r.x) = std::stod(w[0]);
      (translates == 1 ? r.ty : r.y) = std::stod(w[1]);
    } else if (w.size() == 2 && w[1] == "rotate") {
      r.rotate = std::stod(w[0]);
    } else if (w.size() == 3 && w[2] == "scale") {
      r.w = std::stod(w[0]), r.h = std::stod(w[1]);
    } else if (w.size() == 3 && w[2] == "8") {
      r.cols = std::stod(w[0]), r.rows = std::stod(w[1]);
    }
  }
  // Succeeds only with exactly two translates and a positive size and grid, so ToPaper never
  // divides by zero.
  return translates == 2 && r.w > 0 && r.h > 0 && r.cols > 0 && r.rows > 0;
}

std::vector<ShownText> ShownTexts(const std::string& dir, const std::string& eps, std::string& error) {
  // Each shown string is printed first (its bytes as decimal codes, so
  // that any character survives), then a line per glyph.
  static const char* const kProlog =
      "/gprcorner { transform matrix defaultmatrix itransform exch ( ) print 20 string cvs print ( ) print\n"
      "  20 string cvs print } def\n"
      "/show { dup (TEXT) print { ( ) print 20 string cvs print } forall (\\n) print {\n"
      "  /gprc exch def /gprs 1 string dup 0 gprc put def\n"
      "  currentpoint /gpry exch def /gprx exch def\n"
      "  gsave newpath gprx gpry moveto gprs false charpath flattenpath\n"
      "  { pathbbox } stopped not {\n"
      "    /gpr3 exch def /gpr2 exch def /gpr1 exch def /gpr0 exch def\n"
      "    (GLYPH ) print gprc 20 string cvs print\n"
      "    gpr0 gpr1 gprcorner gpr0 gpr3 gprcorner gpr2 gpr1 gprcorner gpr2 gpr3 gprcorner (\\n) print\n"
      "  } if grestore\n"
      "  gprx gpry moveto gprs stringwidth rmoveto\n"
      "} forall } bind def\n";
  // The raster's digits are left out (its operands dropped instead of
  // drawn): where the texts lie does not depend on them, and reading them
  // is most of Ghostscript's time.
  std::string page = eps;
  // The search for "grestore" starts at the image procedure so that an earlier grestore is not
  // taken as the end of the hex digits.
  const size_t image = page.find("readhexstring pop}\r\nimage\r\n");
  const size_t digits_end = page.find("grestore", image == std::string::npos ? 0 : image);
  if (image != std::string::npos && digits_end != std::string::npos) {
    const size_t digits = image + std::string("readhexstring pop}\r\n").size();
    // The five pops drop the operands that image would have taken (width, height, bits, matrix and
    // procedure).
    page.replace(digits, digits_end - digits, "pop pop pop pop pop\r\n");
  }
  WriteFileText(dir + "/GLYPHS.PS", kProlog + page);
  // Ghostscript runs in `dir` because the file is named relative to it; the nullpage device
  // renders nothing, and the limit is 120 seconds.
  const ChildResult gs = RunChild("/usr/bin/gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", "GLYPHS.PS"},
                                  InputKind::kDevNull, "", {}, 120, dir);
  std::vector<ShownText> texts;
  if (gs.status != 0) {
    error = "Ghostscript ended with status " + std::to_string(gs.status) + ": " + gs.err;
    return texts;
  }
  std::istringstream in(gs.out);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::string word;
    row >> word;
    // Each TEXT line opens a new ShownText, and its decimal codes are turned back into characters.
    if (word == "TEXT") {
      texts.emplace_back();
      for (int code = 0; row >> code;) texts.back().text += char(code);
      continue;
    }
    int code = 0;
    // GLYPH lines that arrive before any TEXT line are ignored.
    if (word != "GLYPH" || !(row >> code) || texts.empty()) continue;
    // The box starts inverted, so the min/max over the four transformed corners gives their hull
    // even when the page is rotated.
    PaperBox b{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    double px = 0, py = 0;
    for (int k = 0; k < 4 && row >> px >> py; ++k)
      b = {std::min(b.x0, px), std::min(b.y0, py), std::max(b.x1, px), std::max(b.y1, py)};
    // Glyphs with no ink area, such as a space whose box has zero width, are dropped.
    if (b.x1 > b.x0 && b.y1 > b.y0) texts.back().glyphs.emplace_back(char(code), b);
  }
  return texts;
}

std::vector<PaperLabel> PaperLabels(const LoggedScreen& s, const EpsRaster& raster) {
  std::vector<PaperLabel> out;
  for (const LoggedLabel& l : s.labels) {
    double ax = 0, ay = 0, bx = 0, by = 0;
    // The far corner is floored and then moved one pixel on, so the box covers whole pixels: x0 =
    // 3.6 and x1 = 5.2 span pixels 3 to 6. Min/max reorders the corners after a rotation.
    raster.ToPaper(std::floor(l.x0), std::floor(l.y0), ax, ay);
    raster.ToPaper(std::floor(l.x1) + 1, std::floor(l.y1) + 1, bx, by);
    // A label runs along the paper's x axis when its direction plus the page rotation has a sine
    // near 0; for example, dir 90 on a page rotated 90 gives 180 degrees.
    const double on_paper = (l.dir + raster.rotate) * 3.14159265358979323846 / 180;
    out.push_back({"\"" + l.text + "\"", {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)},
                   std::fabs(std::sin(on_paper)) < 1e-3, (l.ch > 0 ? l.ch : 0.75 * l.cap) * raster.w / raster.cols});
  }
  return out;
}

std::vector<std::string> LabelsCrowdingText(const ShownText& t, const std::vector<PaperLabel>& labels) {
  std::vector<std::string> out;
  if (t.glyphs.empty()) return out;
  PaperBox all{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (const auto& [ch, g] : t.glyphs)
    all = {std::min(all.x0, g.x0), std::min(all.y0, g.y0), std::max(all.x1, g.x1), std::max(all.y1, g.y1)};
  // Its direction: from its first glyph to its last.
  const PaperBox& a = t.glyphs.front().second;
  const PaperBox& b = t.glyphs.back().second;
  // A single glyph is taken as running along x. Otherwise the axis with the larger move of the
  // left edge from the first glyph to the last wins.
  const bool along_x = t.glyphs.size() < 2 || std::fabs(b.x0 - a.x0) >= std::fabs(b.y0 - a.y0);
  // The text's extent along its direction is divided by its character count (spaces included); the
  // max with 1 guards against an empty text.
  const double text_ch = (along_x ? all.x1 - all.x0 : all.y1 - all.y0) / double(std::max<size_t>(t.text.size(), 1));
  for (const PaperLabel& l : labels) {
    if (l.along_x != along_x) continue;
    // `across` is the overlap across the line, and `apart` is the gap along it (negative when the
    // boxes overlap). Example: text_ch 6 and l.ch 4 give a limit of 1.99, so a gap of 1.5 counts
    // as crowding.
    const double across = along_x ? std::min(all.y1, l.box.y1) - std::max(all.y0, l.box.y0)
                                  : std::min(all.x1, l.box.x1) - std::max(all.x0, l.box.x0);
    const double apart = along_x ? std::max(l.box.x0 - all.x1, all.x0 - l.box.x1)
                                 : std::max(l.box.y0 - all.y1, all.y0 - l.box.y1);
    if (across > 0 && apart < std::min(text_ch, l.ch) / 2 - 0.01) out.push_back(l.name);
  }
  return out;
}
