// Hershey glyph data (".jhf") and the two forms PLOTKIT takes it in: the
// ".fon" font file and the built-in font array.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One vertex of a glyph in Hershey units (x to the right, y downwards,
// baseline at y = 9, cap line at y = -12).  `move` is set on the first
// vertex and on each vertex after a pen-up.
struct JhfVertex {
  int x = 0;
  int y = 0;
  bool move = false;
};

struct JhfGlyph {
  int left = 0;   // bounds: the first pair of the record
  int right = 0;
  std::vector<JhfVertex> vertices;
};

// Reads the records of a ".jhf" text: each record is a 5-column number, a
// 3-column vertex count (the bounds pair included) and that many pairs of
// characters (coordinate = character - 'R', " R" = pen-up); a record may
// run on over following lines.  False with a message in `error` when a
// record is cut short or its count is not a number.
bool ReadJhfGlyphs(std::string_view text, std::vector<JhfGlyph>& glyphs, std::string& error);

// Number of glyphs a font file takes (codes 32-127) and the built-in font
// (codes 32-126).
constexpr size_t kFonGlyphs = 96;
constexpr size_t kBuiltinGlyphs = 95;

// The ".fon" file of glyphs 0-95 (codes 32-127) as little-endian bytes:
// 256 index words, the glyph records in code order, then one empty record
// shared by every other code.  False with a message when a glyph does not
// fit the 7-bit coordinate fields or has no usable width.
bool BuildFontFile(const std::vector<JhfGlyph>& glyphs, std::vector<uint8_t>& bytes, std::string& error);

// The built-in font array, as the text of a C++ initializer list (the
// values with a heading comment naming `source`): the index table for
// codes 32-126, the empty space at index 128, then the glyphs fitted to
// the 32 × 48 cell.
bool BuildBuiltinFont(const std::vector<JhfGlyph>& glyphs, std::string_view source, std::string& text,
                      std::string& error);
// The same values as numbers.
bool BuildBuiltinValues(const std::vector<JhfGlyph>& glyphs, std::vector<int16_t>& values, std::string& error);
