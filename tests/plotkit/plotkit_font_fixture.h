// Font files built in a few lines, and labels captured as the HP-GL moves
// they write, for the stroke-font tests.
#pragma once

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "numconv.h"
#include "pk_font.h"
#include "pk_state.h"
#include "plotkit_fixture.h"
#include "testsupport.h"

// One stroke of a font file: a and b in file units, the operation 0-3.
struct FonStroke {
  int a, b, op;
};
struct FonGlyph {
  unsigned width = 0;
  std::vector<FonStroke> strokes;
};

// A font file: glyphs by code; every other code points to one shared empty
// record.  Words() is the file as words, Bytes() as little-endian bytes.
struct FonFixture {
  std::map<int, FonGlyph> glyphs;

  std::vector<uint16_t> Words() const {
    std::vector<uint16_t> w(256, 0);
    for (const auto& [code, g] : glyphs) {
      w[size_t(code)] = uint16_t(w.size());
      w.push_back(uint16_t(g.width));
      for (const FonStroke& s : g.strokes) w.push_back(uint16_t((s.a + 44) << 9 | (s.b + 44) << 2 | s.op));
      w.push_back(0);
    }
    const uint16_t empty = uint16_t(w.size());
    w.push_back(0);
    w.push_back(0);
    for (int k = 0; k < 256; ++k)
      if (!glyphs.count(k)) w[size_t(k)] = empty;
    return w;
  }
  static std::vector<uint8_t> ToBytes(const std::vector<uint16_t>& w) {
    std::vector<uint8_t> b;
    for (uint16_t v : w) {
      b.push_back(uint8_t(v & 255));
      b.push_back(uint8_t(v >> 8));
    }
    return b;
  }
  std::vector<uint8_t> Bytes() const { return ToBytes(Words()); }
};

// A small font: "A" a tent with a bar and an op-0 stroke, "B" a box drawn
// with op 3, code 200 a slash, the space (code 32) empty and 14 wide.
inline FonFixture SmallFont() {
  FonFixture f;
  f.glyphs[32] = {14, {}};
  f.glyphs['A'] = {18, {{4, 11, 2}, {13, 32, 1}, {22, 11, 1}, {7, 18, 2}, {19, 18, 0}}};
  f.glyphs['B'] = {22, {{5, 11, 2}, {5, 32, 3}, {20, 32, 3}, {20, 11, 1}, {5, 11, 1}}};
  f.glyphs[200] = {10, {{8, 5, 2}, {18, 30, 1}}};
  return f;
}

// The folder of the font files that ship with the suite.
inline std::string SuiteFontDir() { return std::string(GPR_SOURCE_DIR) + "/lib/plotkit/fonts"; }

// A move of the plotter pen as the HP-GL shows it.
struct PenMove {
  bool down;
  int x, y;
  bool operator==(const PenMove&) const = default;
};
inline void PrintTo(const PenMove& m, std::ostream* os) { *os << (m.down ? "PD" : "PU") << m.x << "," << m.y; }

// The PU and PD moves of an HP-GL text.
inline std::vector<PenMove> PenMoves(const std::string& hpgl) {
  std::vector<PenMove> moves;
  size_t at = 0;
  while ((at = hpgl.find_first_of("P", at)) != std::string::npos) {
    int x, y;
    if (at + 1 < hpgl.size() && (hpgl[at + 1] == 'U' || hpgl[at + 1] == 'D') &&
        std::sscanf(hpgl.c_str() + at + 2, "%d,%d", &x, &y) == 2)
      moves.push_back({hpgl[at + 1] == 'D', x, y});
    ++at;
  }
  return moves;
}

// An HP-GL page on which one user unit is one plotter unit: 10000 × 5000
// units (a 2:1 viewport) or, tall, 5000 × 10000 (1:2).
struct HpglLabelPage {
  TempDir dir;
  std::string path;
  long start = 0;
  explicit HpglLabelPage(bool tall = false) {
    path = dir.File("label.plt");
    const int w = tall ? 5000 : 10000, h = tall ? 10000 : 5000;
    pk_p1p2[0] = 0, pk_p1p2[1] = 0, pk_p1p2[2] = w, pk_p1p2[3] = h;
    pk_postscript = 0;
    init_graphics(18, path.c_str());
    viewport(0, tall ? 100 : 200, 0, tall ? 200 : 100);
    window(0, w, 0, h);
  }
  // Marks where the next drawing starts in the file.
  void Mark() {
    std::fflush(pk_fp);
    start = std::ftell(pk_fp);
  }
  // What was written since Mark(), after closing the device.
  std::string SinceMark() {
    close_graphics();
    return ReadFileText(path).substr(size_t(start));
  }
};
