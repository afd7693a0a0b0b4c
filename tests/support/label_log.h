// Reading PLOTKIT's label log (GPR_LABEL_LOG): the labels on each screen or
// page as the program left them, and the checks every readable picture
// passes: no label runs over another (as the log lists them, nor as PLOTKIT
// saw one drawn over another), none leaves the screen or page, none is cut
// by a clearing or lies under a panel drawn after it, and none lies over a
// frame's side, a tick mark or a data area the log lists.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "png_picture.h"

struct LoggedLabel {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels, y up
  int max_x = 0, max_y = 0;               // the device's last column and row
  double cap = 0;                         // pixels a capital of its font and size stands high
  double dir = 0;  // degrees counter-clockwise from level
  double ch = 0;   // pixels a character takes along its line; 0 when the log does not say
  std::string text;
  std::string hidden;  // "cut", "covered" or "over" for a label that cannot be read whole
  // The pixels (column, row, y up) of its strokes shorter than two pixels:
  // the points of '.', ':', 'i' and the like.
  std::vector<std::pair<int, int>> points;
};

// A shape a text keeps clear of: "frame" (its four sides are lines, its
// inside free), "tick" (the box of a tick mark's line), "data" (an area
// of data, all of it) or "line" (the box of the piece of a frame's side
// that a clearing left).
struct LoggedShape {
  std::string kind;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels, y up
  int max_x = 0, max_y = 0;
};

struct LoggedScreen {
  std::string name;  // the screenshot's file, or "page"
  std::vector<LoggedLabel> labels;  // drawn and still there (a cut one too)
  std::vector<LoggedLabel> hidden;  // cut by a clearing, covered by a panel or drawn over a label
  std::vector<LoggedShape> shapes;  // frames, tick marks and data areas
};

inline std::vector<LoggedScreen> ParseLabelLog(const std::string& log) {
  std::vector<LoggedScreen> screens;
  std::istringstream in(log);
  std::string line;
  LoggedLabel* last = nullptr;  // the label the next "strokes" line belongs to
  while (std::getline(in, line)) {
    if (line.rfind("screen ", 0) == 0) {
      std::istringstream head(line.substr(7));
      LoggedScreen s;
      head >> s.name;
      screens.push_back(s);
      last = nullptr;
      continue;
    }
    if (screens.empty()) continue;
    // The points of the label on the line before.
    if (line.rfind("strokes", 0) == 0 && (line.size() == 7 || line[7] == ' ')) {
      if (last == nullptr) continue;
      std::istringstream xy(line.substr(7));
      for (int x, y; xy >> x >> y;) last->points.emplace_back(x, y);
      continue;
    }
    // The direction and character width of the label on the line before.
    if (line.rfind("dir ", 0) == 0) {
      if (last == nullptr) continue;
      std::istringstream(line.substr(4)) >> last->dir >> last->ch;
      continue;
    }
    if (line.rfind("shape ", 0) == 0) {
      std::istringstream row(line.substr(6));
      LoggedShape sh;
      if (row >> sh.kind >> sh.x0 >> sh.y0 >> sh.x1 >> sh.y1 >> sh.max_x >> sh.max_y) screens.back().shapes.push_back(sh);
      continue;
    }
    std::istringstream row(line);
    LoggedLabel l;
    for (const char* word : {"cut ", "covered ", "over "})
      if (line.rfind(word, 0) == 0) {
        row >> l.hidden;
        break;
      }
    if (!(row >> l.x0 >> l.y0 >> l.x1 >> l.y1 >> l.max_x >> l.max_y >> l.cap)) continue;
    std::getline(row >> std::ws, l.text);
    std::vector<LoggedLabel>& list = l.hidden.empty() ? screens.back().labels : screens.back().hidden;
    list.push_back(l);
    last = &list.back();
  }
  return screens;
}

// Every fault of one screen, one line each; empty when it reads well.
// Boxes are the strokes' own extents, so two labels that merely touch
// (share a pixel row or column) do not count as overlapping.
inline std::string LabelFaults(const LoggedScreen& s) {
  std::ostringstream out;
  for (size_t i = 0; i < s.labels.size(); ++i) {
    const LoggedLabel& a = s.labels[i];
    if (a.x0 < -0.5 || a.y0 < -0.5 || a.x1 > a.max_x + 0.5 || a.y1 > a.max_y + 0.5)
      out << s.name << ": \"" << a.text << "\" leaves the " << a.max_x + 1 << " x " << a.max_y + 1 << " area (" << a.x0
          << ", " << a.y0 << ") - (" << a.x1 << ", " << a.y1 << ")\n";
    for (size_t j = i + 1; j < s.labels.size(); ++j) {
      const LoggedLabel& b = s.labels[j];
      if (a.x0 < b.x1 - 0.5 && b.x0 < a.x1 - 0.5 && a.y0 < b.y1 - 0.5 && b.y0 < a.y1 - 0.5)
        out << s.name << ": \"" << a.text << "\" (" << a.x0 << ", " << a.y0 << ") - (" << a.x1 << ", " << a.y1
            << ") overlaps \"" << b.text << "\" (" << b.x0 << ", " << b.y0 << ") - (" << b.x1 << ", " << b.y1 << ")\n";
    }
  }
  for (const LoggedLabel& h : s.hidden)
    out << s.name << ": \"" << h.text << "\" (" << h.x0 << ", " << h.y0 << ") - (" << h.x1 << ", " << h.y1 << ") is "
        << (h.hidden == "cut"    ? "cut off by a clearing"
            : h.hidden == "over" ? "drawn over another label"
                                 : "covered by a panel")
        << "\n";
  return out.str();
}

// The sides of a logged frame as lines, or the box of another shape.
struct ShapePart {
  double x0, y0, x1, y1;
};
inline std::vector<ShapePart> ShapeParts(const LoggedShape& sh) {
  if (sh.kind == "frame")
    return {{sh.x0, sh.y0, sh.x0, sh.y1}, {sh.x1, sh.y0, sh.x1, sh.y1}, {sh.x0, sh.y0, sh.x1, sh.y0},
            {sh.x0, sh.y1, sh.x1, sh.y1}};
  return {{sh.x0, sh.y0, sh.x1, sh.y1}};
}

// Every two labels of one screen that stand too near to be read apart,
// and every label that stands on a frame's line or the data, one line
// each; empty when each stands clear.  Two texts of one direction on one
// line (level ones sharing more than half a pixel row, upright ones as
// much of a column) stand at least half a character's width of the
// smaller apart; any other two (of one direction on neighbouring lines, a
// turned text and a level one, two alike at a slant) at least a pixel.  A
// label keeps a pixel from every frame's side (or piece of one) and data
// area; one that runs into them is ShapeFaults' alone, as two overlapping
// labels are LabelFaults'.  A log that gives no direction and character
// width (one written before it gave them) has them reckoned: level, and
// three quarters of the capitals' height (narrower than any figure of the
// fonts).
inline std::string CrowdedLabels(const LoggedScreen& s) {
  constexpr double kPi = 3.14159265358979323846;
  auto level = [&](double a) { return std::fabs(std::sin(a * kPi / 180)) < 1e-3; };
  auto upright = [&](double a) { return std::fabs(std::cos(a * kPi / 180)) < 1e-3; };
  std::ostringstream out;
  for (size_t i = 0; i < s.labels.size(); ++i)
    for (size_t j = i + 1; j < s.labels.size(); ++j) {
      const LoggedLabel& a = s.labels[i];
      const LoggedLabel& b = s.labels[j];
      const double ca = a.ch > 0 ? a.ch : 0.75 * a.cap, cb = b.ch > 0 ? b.ch : 0.75 * b.cap;
      const double gx = std::max(b.x0 - a.x1, a.x0 - b.x1), gy = std::max(b.y0 - a.y1, a.y0 - b.y1);
      if (gx < -0.5 && gy < -0.5) continue;  // overlapping: LabelFaults says so
      const bool parallel = std::fabs(std::sin((a.dir - b.dir) * kPi / 180)) < 1e-3;
      double need = 1, apart = std::max(gx, gy);
      if (parallel && (level(a.dir) || upright(a.dir)) && (level(a.dir) ? gy < -0.5 : gx < -0.5)) {
        need = std::min(ca, cb) / 2;  // on one line
        apart = level(a.dir) ? gx : gy;
      }
      if (apart < need - 0.02)  // the log gives hundredths
        out << s.name << ": \"" << a.text << "\" (" << a.x0 << ", " << a.y0 << ") - (" << a.x1 << ", " << a.y1
            << ") and \"" << b.text << "\" (" << b.x0 << ", " << b.y0 << ") - (" << b.x1 << ", " << b.y1
            << ") stand " << apart << " pixels apart, under the " << need << " that keeps them apart\n";
    }
  for (const LoggedShape& sh : s.shapes) {
    if (sh.kind == "tick") continue;
    for (const LoggedLabel& l : s.labels)
      for (const ShapePart& b : ShapeParts(sh)) {
        const double gx = std::max(b.x0 - l.x1, l.x0 - b.x1), gy = std::max(b.y0 - l.y1, l.y0 - b.y1);
        if (gx < -0.5 && gy < -0.5) continue;  // over it: ShapeFaults says so
        const double apart = std::max(gx, gy);
        if (apart >= 1 - 0.02) continue;
        out << s.name << ": \"" << l.text << "\" (" << l.x0 << ", " << l.y0 << ") - (" << l.x1 << ", " << l.y1
            << ") stands " << apart << " pixels from the " << (sh.kind == "data" ? "data area" : "line of a frame")
            << " (" << sh.x0 << ", " << sh.y0 << ") - (" << sh.x1 << ", " << sh.y1 << "), under the 1 that keeps it clear\n";
        break;
      }
  }
  return out.str();
}

// Every label of one screen whose capitals stand lower than `min_cap`
// pixels, one line each; empty when every text can be read.
inline std::string SmallLabels(const LoggedScreen& s, double min_cap) {
  std::ostringstream out;
  for (const LoggedLabel& l : s.labels)
    if (l.cap < min_cap)
      out << s.name << ": \"" << l.text << "\" has capitals " << l.cap << " pixels high, under " << min_cap << "\n";
  return out.str();
}

// Every listed point of a screen's labels whose pixel in the screenshot
// `pic` has the colour `background`, one line each; empty when every point
// shows.  A label also listed as cut, covered or drawn over another is
// left aside: it is a fault of its own (LabelFaults).
inline std::string UnlitPoints(const LoggedScreen& s, const RgbPicture& pic, const std::array<int, 3>& background) {
  std::ostringstream out;
  auto hidden = [&](const LoggedLabel& l) {
    for (const LoggedLabel& h : s.hidden)
      if (h.text == l.text && h.x0 == l.x0 && h.y0 == l.y0 && h.x1 == l.x1 && h.y1 == l.y1) return true;
    return false;
  };
  for (const LoggedLabel& l : s.labels) {
    if (hidden(l)) continue;
    for (const auto& [x, y] : l.points) {
      const int row = l.max_y - y;
      if (x < 0 || row < 0 || x >= pic.w || row >= pic.h) continue;
      if (pic.At(x, row) == background)
        out << s.name << ": \"" << l.text << "\" has its point at (" << x << ", " << y << ") unlit\n";
    }
  }
  return out.str();
}

// Every label of one screen that lies over a frame's side, a tick mark or
// a data area, one line each; empty when every text keeps clear of them.
// As in LabelFaults, a label that merely touches one (shares a pixel row
// or column with it) does not count.
inline std::string ShapeFaults(const LoggedScreen& s) {
  auto meets = [](const LoggedLabel& a, const ShapePart& b) {
    return a.x0 < b.x1 - 0.5 && b.x0 < a.x1 - 0.5 && a.y0 < b.y1 - 0.5 && b.y0 < a.y1 - 0.5;
  };
  std::ostringstream out;
  for (const LoggedShape& sh : s.shapes) {
    for (const LoggedLabel& l : s.labels)
      for (const ShapePart& b : ShapeParts(sh))
        if (meets(l, b)) {
          out << s.name << ": \"" << l.text << "\" (" << l.x0 << ", " << l.y0 << ") - (" << l.x1 << ", " << l.y1
              << ") lies over the " << (sh.kind == "frame"  ? "side of a frame"
                  : sh.kind == "line" ? "piece of a frame's side"
                  : sh.kind == "tick" ? "tick mark"
                                      : "data area")
              << " (" << sh.x0 << ", " << sh.y0 << ") - (" << sh.x1 << ", " << sh.y1 << ")\n";
          break;
        }
  }
  return out.str();
}
