// Hershey ".jhf" records to PLOTKIT's ".fon" font files and built-in font.
#include "mkfon_jhf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Splits the text into lines without their line ends ("\n", "\r\n").
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    at = next;
  }
  return lines;
}

bool Blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// The vertex count of columns 6-8: digits after optional blanks.
bool ParseCount(std::string_view field, int& count) {
  size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i == field.size()) return false;
  count = 0;
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return false;
    count = count * 10 + (field[i] - '0');
  }
  return count >= 1;
}

int Coordinate(char c) { return int((unsigned char)c) - int('R'); }

std::string Message(const char* fmt, size_t a, size_t b = 0) {
  char buf[200];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

struct Extent {
  int min_x = 0, max_x = 0, min_y = 0, max_y = 0;
};

Extent ExtentOf(const JhfGlyph& g) {
  Extent e{g.vertices[0].x, g.vertices[0].x, g.vertices[0].y, g.vertices[0].y};
  for (const JhfVertex& v : g.vertices) {
    e.min_x = std::min(e.min_x, v.x);
    e.max_x = std::max(e.max_x, v.x);
    e.min_y = std::min(e.min_y, v.y);
    e.max_y = std::max(e.max_y, v.y);
  }
  return e;
}

void PutWord(std::vector<uint8_t>& bytes, size_t at, unsigned w) {
  bytes[at * 2] = uint8_t(w & 255);
  bytes[at * 2 + 1] = uint8_t(w >> 8);
}

// The built-in font's three telling glyphs, as given: vertices in cell
// units (y up), `move` on the first and on each lifted-pen move.
const std::vector<JhfVertex> kGlyphA = {
    {0, 0, true}, {16, 48, false}, {32, 0, false}, {28, 12, true}, {4, 12, false}};
const std::vector<JhfVertex> kGlyphH = {{0, 0, true},   {0, 48, false},  {32, 48, true},
                                        {32, 0, false}, {32, 26, true}, {0, 26, false}};
const std::vector<JhfVertex> kGlyph1 = {
    {8, 0, true}, {28, 0, false}, {20, 0, true}, {20, 48, false}, {8, 30, false}};

// A Hershey glyph fitted to the built-in cell: x scaled about the stroke
// centre onto 0..32, y from the baseline up onto 0..48 and down onto -12.
bool FitToCell(const JhfGlyph& g, int code, std::vector<JhfVertex>& out, std::string& error) {
  out.clear();
  if (g.vertices.empty()) return true;
  const Extent e = ExtentOf(g);
  const int extent = e.max_x - e.min_x;
  const double sx = extent > 0 ? std::min(48.0 / 21.0, 32.0 / extent) : 48.0 / 21.0;
  const double centre = (e.min_x + e.max_x) / 2.0;
  const double up = e.min_y < -12 ? 48.0 / (9 - e.min_y) : 48.0 / 21.0;
  const double down = e.max_y > 16 ? 12.0 / (e.max_y - 9) : 12.0 / 7.0;
  for (const JhfVertex& v : g.vertices) {
    JhfVertex c;
    c.x = int(std::lround(16 + (v.x - centre) * sx));
    c.y = int(std::lround((9 - v.y) * (v.y <= 9 ? up : down)));
    c.move = v.move;
    if (c.x < 0 || c.x > 32 || c.y < -12 || c.y > 48) {
      error = Message("glyph of code %zu does not fit the cell", size_t(code));
      return false;
    }
    out.push_back(c);
  }
  return true;
}

}  // namespace

bool ReadJhfGlyphs(std::string_view text, std::vector<JhfGlyph>& glyphs, std::string& error) {
  glyphs.clear();
  const std::vector<std::string_view> lines = Lines(text);
  size_t li = 0;
  while (li < lines.size()) {
    if (Blank(lines[li])) {
      ++li;
      continue;
    }
    const size_t first_line = li + 1;
    const size_t record = glyphs.size() + 1;
    std::string rec(lines[li++]);
    // A record may run on over further lines until it holds its count.
    while (rec.size() < 8 && li < lines.size()) rec += lines[li++];
    int count = 0;
    if (rec.size() < 8 || !ParseCount(std::string_view(rec).substr(5, 3), count)) {
      error = Message("record %zu (line %zu): no vertex count", record, first_line);
      return false;
    }
    const size_t need = 8 + 2 * size_t(count);
    while (rec.size() < need && li < lines.size()) rec += lines[li++];
    if (rec.size() < need) {
      error = Message("record %zu (line %zu) is cut short", record, first_line);
      return false;
    }
    if (!Blank(std::string_view(rec).substr(need))) {
      error = Message("record %zu (line %zu) is longer than its vertex count", record, first_line);
      return false;
    }
    JhfGlyph g;
    g.left = Coordinate(rec[8]);
    g.right = Coordinate(rec[9]);
    bool pen_up = true;
    for (size_t at = 10; at < need; at += 2) {
      if (rec[at] == ' ' && rec[at + 1] == 'R') {
        pen_up = true;
        continue;
      }
      g.vertices.push_back({Coordinate(rec[at]), Coordinate(rec[at + 1]), pen_up});
      pen_up = false;
    }
    glyphs.push_back(std::move(g));
  }
  return true;
}

bool BuildFontFile(const std::vector<JhfGlyph>& glyphs, std::vector<uint8_t>& bytes, std::string& error) {
  if (glyphs.size() != kFonGlyphs) {
    error = Message("%zu glyphs; a font file takes %zu (codes 32-127)", glyphs.size(), kFonGlyphs);
    return false;
  }
  std::vector<unsigned> words(256, 0);
  for (size_t k = 0; k < kFonGlyphs; ++k) {
    const JhfGlyph& g = glyphs[k];
    const size_t code = 32 + k;
    int left = g.left, right = g.right;
    if (!g.vertices.empty() && right <= left) {
      // Bounds that enclose nothing: the glyph gets the margin on its
      // right that it has on its left.
      const Extent e = ExtentOf(g);
      right = e.max_x + (e.min_x - left);
    }
    const int width = right - left;
    if (width < 0 || (width == 0 && !g.vertices.empty())) {
      error = Message("glyph of code %zu has no width", code);
      return false;
    }
    words[code] = unsigned(words.size());
    words.push_back(unsigned(width));
    for (const JhfVertex& v : g.vertices) {
      const int a = v.x - left - width / 2 + 13;
      const int b = 20 - v.y;
      if (a < -44 || a > 83 || b < -44 || b > 83) {
        error = Message("glyph of code %zu has a coordinate outside the 7-bit fields", code);
        return false;
      }
      words.push_back(unsigned(a + 44) << 9 | unsigned(b + 44) << 2 | (v.move ? 2u : 1u));
    }
    words.push_back(0);
  }
  const unsigned empty = unsigned(words.size());
  words.push_back(0);
  words.push_back(0);
  for (size_t code = 0; code < 256; ++code)
    if (code < 32 || code >= 32 + kFonGlyphs) words[code] = empty;
  if (words.size() > 65536) {
    error = "the glyphs take more than 65536 words";
    return false;
  }
  bytes.assign(words.size() * 2, 0);
  for (size_t i = 0; i < words.size(); ++i) PutWord(bytes, i, words[i]);
  return true;
}

bool BuildBuiltinValues(const std::vector<JhfGlyph>& glyphs, std::vector<int16_t>& values, std::string& error) {
  if (glyphs.size() < kBuiltinGlyphs) {
    error = Message("%zu glyphs; the built-in font takes %zu (codes 32-126)", glyphs.size(), kBuiltinGlyphs);
    return false;
  }
  values.assign(128, 0);
  // The space: an empty stroke list at index 128.
  values[32] = 128;
  values.push_back(999);
  values.push_back(0);
  std::vector<JhfVertex> cell;
  for (int code = 33; code <= 126; ++code) {
    if (code == 'A') cell = kGlyphA;
    else if (code == 'H') cell = kGlyphH;
    else if (code == '1') cell = kGlyph1;
    else if (!FitToCell(glyphs[size_t(code - 32)], code, cell, error)) return false;
    values[size_t(code)] = int16_t(values.size());
    for (size_t i = 0; i < cell.size(); ++i) {
      const JhfVertex& v = cell[i];
      // A move is a negative x; there is no -0, so a move to x = 0 goes to 1.
      const int x = i > 0 && v.move ? -std::max(v.x, 1) : v.x;
      values.push_back(int16_t(x));
      values.push_back(int16_t(v.y));
    }
    values.push_back(999);
    values.push_back(0);
  }
  if (values.size() > 32767) {
    error = "the built-in font takes more than 32767 values";
    return false;
  }
  return true;
}

bool BuildBuiltinFont(const std::vector<JhfGlyph>& glyphs, std::string_view source, std::string& text,
                      std::string& error) {
  std::vector<int16_t> values;
  if (!BuildBuiltinValues(glyphs, values, error)) return false;
  text = "// PLOTKIT's built-in stroke font, made by `mkfon --builtin` from ";
  text += source;
  text += ".\n// Hershey font data: see fonts/ACKNOWLEDGEMENT.txt.  Do not edit; regenerate instead.\n";
  for (size_t i = 0; i < values.size(); ++i) {
    text += std::to_string(values[i]);
    text += ',';
    text += (i % 16 == 15 || i + 1 == values.size()) ? '\n' : ' ';
  }
  return true;
}
