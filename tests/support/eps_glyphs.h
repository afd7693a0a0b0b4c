// Where an EPS page of RADSCOPE puts its raster on the paper, and the
// glyphs of the texts it shows in its PostScript font (the caption and the
// page number: its labels are strokes) as Ghostscript sets them, for the
// checks that look for those texts over other ink.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "label_log.h"

// How the EPS file puts the page array on the paper, as its own lines say:
// the page frame (translate, rotate) and the raster's rectangle in it
// (translate, scale) over the array's columns and rows.
struct EpsRaster {
  double tx = 0, ty = 0, rotate = 0, x = 0, y = 0, w = 0, h = 0;
  double cols = 0, rows = 0;
  // A point of the array (pixels, y up) in points on the paper.
  void ToPaper(double px, double py, double& ox, double& oy) const {
    const double u = x + px / cols * w, v = y + py / rows * h;
    if (rotate == 90) ox = tx - v, oy = ty + u;
    else ox = tx + u, oy = ty + v;
  }
};
bool ReadEpsRaster(const std::string& eps, EpsRaster& r);

// A box in points on the paper.
struct PaperBox {
  double x0, y0, x1, y1;
  bool Meets(const PaperBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// One string the page shows, with the box of each of its glyphs' outline
// on the paper.
struct ShownText {
  std::string text;
  std::vector<std::pair<char, PaperBox>> glyphs;
};

// The strings `eps` shows, as Ghostscript sets them (run in folder `dir`,
// which gets a file GLYPHS.PS): `show` is replaced by a walk over the
// string that prints each glyph's path box, turned into the page's default
// frame.  Empty with `error` set when Ghostscript fails.
std::vector<ShownText> ShownTexts(const std::string& dir, const std::string& eps, std::string& error);

// A label of the screen an EPS page was drawn with, on the paper: the box
// of the pixels it lights, whether its line runs along the paper's x axis,
// and its character width in points (reckoned from its capitals where the
// log gives none, as CrowdedLabels does).
struct PaperLabel {
  std::string name;  // the text in quotes
  PaperBox box;
  bool along_x;
  double ch;
};
std::vector<PaperLabel> PaperLabels(const LoggedScreen& s, const EpsRaster& raster);

// The names of the labels that stand on the line of the shown text `t`
// (of one direction with it, sharing some of its height) nearer than half
// a character's width of the smaller; the shown text's character width is
// its length over its characters.
std::vector<std::string> LabelsCrowdingText(const ShownText& t, const std::vector<PaperLabel>& labels);
