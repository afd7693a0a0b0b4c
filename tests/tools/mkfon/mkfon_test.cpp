// mkfon: reading Hershey records, the font-file layout, the built-in font
// array, and the program's refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "mkfon_jhf.h"
#include "testsupport.h"

namespace {

// One Hershey record: number, vertex count (the bounds pair included) and
// the pairs.
std::string Record(int number, const std::string& pairs) {
  // The head is the number in five columns, then the count of pairs (the bounds pair included) in
  // three columns; both are reduced modulo their column widths so they never spill over. For
  // example, Record(1, "JZ") gives "    1  1JZ" and a newline.
  char head[16];
  std::snprintf(head, sizeof head, "%5d%3d", number % 100000, int(pairs.size() / 2 % 1000));
  return head + pairs + "\n";
}

// A font of 96 glyphs: each a short stroke, except those given.
std::string Font96(const std::vector<std::pair<int, std::string>>& special = {}) {
  std::string text;
  for (int k = 0; k < 96; ++k) {
    // Hershey letters count from 'R' as 0. As k cycles through 5, the third letter runs from N to
    // R, so the start x runs from -4 to 0 and consecutive glyphs get five different strokes in
    // turn.
    std::string pairs = "LT" + std::string(1, char('N' + k % 5)) + "FPU";  // bounds -6, 2; (x, y) to (-2, 3)
    // A later entry for the same index replaces an earlier one.
    for (const auto& [at, p] : special)
      if (at == k) pairs = p;
    text += Record(1000 + k, pairs);
  }
  return text;
}

std::vector<uint16_t> Words(const std::vector<uint8_t>& b) {
  std::vector<uint16_t> w(b.size() / 2);
  // Bytes are read low byte first (little-endian); an odd final byte is dropped.
  for (size_t i = 0; i < w.size(); ++i) w[i] = uint16_t(b[2 * i] | b[2 * i + 1] << 8);
  return w;
}

// Packs a + 44 into bits 9-15, b + 44 into bits 2-8 and op into the low two bits, so a and b each
// fit only from -44 to 83. For example, Stroke(13, 32, 2) = 57<<9 | 76<<2 | 2 = 29490.
uint16_t Stroke(int a, int b, int op) { return uint16_t((a + 44) << 9 | (b + 44) << 2 | op); }

// ---------------------------------------------------------------- reading
TEST(ReadJhfGlyphs, ReadsBoundsVerticesAndPenUps) {
  std::vector<JhfGlyph> g;
  std::string error;
  // The pen-up pair " R" is not a vertex, so the second record's six pairs give the bounds I, [
  // and four vertices. The trailing empty line is accepted.
  ASSERT_TRUE(ReadJhfGlyphs(Record(1, "JZ") + Record(2, "I[RFJ[ RMTWT") + "\n", g, error)) << error;
  ASSERT_EQ(g.size(), 2u);
  // J lies 8 letters below R.
  EXPECT_EQ(g[0].left, -8);
  EXPECT_EQ(g[0].right, 8);
  EXPECT_TRUE(g[0].vertices.empty());
  ASSERT_EQ(g[1].vertices.size(), 4u);
  EXPECT_EQ(g[1].vertices[0].x, 0);
  EXPECT_EQ(g[1].vertices[0].y, -12);
  // The first vertex, and the first one after a pen-up, are moves; the others draw.
  EXPECT_TRUE(g[1].vertices[0].move);
  EXPECT_FALSE(g[1].vertices[1].move);
  EXPECT_EQ(g[1].vertices[1].x, -8);
  EXPECT_EQ(g[1].vertices[1].y, 9);
  EXPECT_TRUE(g[1].vertices[2].move);
  EXPECT_EQ(g[1].vertices[3].x, 5);
}

struct ReadCase {
  const char* name;
  std::string text;
  bool ok;
  const char* message;  // part of the error
};
// Prints only the name, so a failing case is reported by its name rather than its whole text.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

const ReadCase kReadCases[] = {
    {"CrLfLines", "    1  3I[RFJ[\r\n    2  1JZ\r\n", true, ""},
    {"RecordOverTwoLines", "    1  5I[RFJ[ R\nMT\n", true, ""},
    {"CutShort", "    1  5I[RFJ[\n", false, "record 1 (line 1) is cut short"},
    {"CutShortAfterOthers", "    1  1JZ\n\n    2  9I[RF\n", false, "record 2 (line 3) is cut short"},
    {"NoCount", "    1 xxI[RFJ[\n", false, "no vertex count"},
    {"HeadOnly", "   12", false, "no vertex count"},
    {"LongerThanItsCount", "    1  2I[RFJ[\n", false, "longer than its vertex count"},
};

class JhfReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(JhfReading, AcceptsOrSaysWhy) {
  std::vector<JhfGlyph> g;
  std::string error;
  EXPECT_EQ(ReadJhfGlyphs(GetParam().text, g, error), GetParam().ok);
  // For accepted cases the message is empty, which every error string contains, so only the return
  // value decides.
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Records, JhfReading, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadJhfGlyphs, RecordOverTwoLinesIsTheSameGlyph) {
  std::vector<JhfGlyph> one, two;
  std::string error;
  ASSERT_TRUE(ReadJhfGlyphs("    1  5I[RFJ[ RMT\n", one, error));
  // The same five pairs split after the pen-up.
  ASSERT_TRUE(ReadJhfGlyphs("    1  5I[RFJ[ R\nMT\n", two, error));
  ASSERT_EQ(one.size(), 1u);
  ASSERT_EQ(two.size(), 1u);
  ASSERT_EQ(one[0].vertices.size(), two[0].vertices.size());
  for (size_t i = 0; i < one[0].vertices.size(); ++i) {
    EXPECT_EQ(one[0].vertices[i].x, two[0].vertices[i].x);
    EXPECT_EQ(one[0].vertices[i].y, two[0].vertices[i].y);
    EXPECT_EQ(one[0].vertices[i].move, two[0].vertices[i].move);
  }
}

// ---------------------------------------------------------------- font file
std::vector<uint16_t> FontWords(const std::string& jhf) {
  std::vector<JhfGlyph> g;
  std::string error;
  // EXPECT rather than ASSERT: a failure is reported, but the words are still returned, possibly
  // none.
  EXPECT_TRUE(ReadJhfGlyphs(jhf, g, error)) << error;
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(BuildFontFile(g, bytes, error)) << error;
  return Words(bytes);
}

TEST(BuildFontFile, LaysOutIndexRecordsAndTheSharedEmptyRecord) {
  // Glyph 33 ("A"): bounds -9, 9, a tent with a bar.  Glyph 0 (space): empty, 16 wide.
  const std::vector<uint16_t> F = FontWords(Font96({{0, "JZ"}, {33, "I[RFJ[ RRFZ[ RMTWT"}}));
  // Index table, then the records of codes 32-127 in order.
  EXPECT_EQ(F[32], 256);
  // The space record is its width, 16 (Z 8 minus J -8), then the terminating 0, so code 33 starts
  // at 258.
  EXPECT_EQ(F[256], 16);
  EXPECT_EQ(F[257], 0);
  EXPECT_EQ(F[33], 258);
  // 'A' is code 65, which is glyph 33 of the font.
  const size_t a = F['A'];
  // The width 18 is [ 9 minus I -9.
  EXPECT_EQ(F[a], 18);
  // a = x - L - 9 + 13, b = 20 - y; op 2 after the start or a pen-up.
  const std::vector<uint16_t> want = {Stroke(13, 32, 2), Stroke(5, 11, 1), Stroke(13, 32, 2), Stroke(21, 11, 1),
                                      Stroke(8, 18, 2),  Stroke(18, 18, 1), 0};
  // Reads the six strokes and the terminating 0 that follow the width word.
  EXPECT_EQ(std::vector<uint16_t>(F.begin() + long(a) + 1, F.begin() + long(a) + 8), want);
  // Every other code shares one empty record at the end, never index 0.
  const size_t empty = F[0];
  // The shared empty record starts two words before the end, after code 127's record.
  EXPECT_EQ(empty, F.size() - 2);
  EXPECT_EQ(F[empty], 0);
  // A sample of the control codes and of the codes above 127.
  for (int code : {0, 1, 31, 128, 200, 255}) EXPECT_EQ(F[size_t(code)], empty) << code;
  EXPECT_NE(F[127], empty);
  EXPECT_LT(F[127], empty);
}

TEST(BuildFontFile, BoundsThatEncloseNothingTakeTheLeftMarginOnTheRight) {
  // Bounds -8, -8 (like the triplex "J"); strokes from x -3 to 4: R = 4 + (-3 - -8) = 9.
  const std::vector<uint16_t> F = FontWords(Font96({{42, "JJOFVF"}}));
  const size_t g = F['J'];
  // The width 17 is R 9 minus L -8.
  EXPECT_EQ(F[g], 17);
  // Both ends share b = 32 (F, y -12); their x values differ by 7, the stroke's length.
  EXPECT_EQ(F[g + 1], Stroke(-3 + 8 - 8 + 13, 32, 2));
  EXPECT_EQ(F[g + 2], Stroke(4 + 8 - 8 + 13, 32, 1));
}

struct BuildRefusal {
  const char* name;
  std::string jhf;
  const char* message;
};
void PrintTo(const BuildRefusal& c, std::ostream* os) { *os << c.name; }

// Each code is 32 plus the glyph's index, so glyph 5 is code 37. In NoWidth the bounds Z, J put
// the left edge at 8, above the right edge at -8.
const BuildRefusal kBuildRefusals[] = {
    {"TooFewGlyphs", Record(1, "JZ"), "1 glyphs; a font file takes 96"},
    {"TooManyGlyphs", Font96() + Record(2000, "JZ"), "97 glyphs"},
    {"XOutsideTheField", Font96({{5, "JZ\xffR"}}), "code 37 has a coordinate outside the 7-bit fields"},
    {"YOutsideTheField", Font96({{6, "JZR\x01"}}), "code 38 has a coordinate outside the 7-bit fields"},
    {"NoWidth", Font96({{7, "ZJRR"}}), "code 39 has no width"},
};

class FontFileRefusal : public ::testing::TestWithParam<BuildRefusal> {};

TEST_P(FontFileRefusal, SaysWhy) {
  std::vector<JhfGlyph> g;
  std::string error;
  // Reading must succeed, so each refusal comes from BuildFontFile alone.
  ASSERT_TRUE(ReadJhfGlyphs(GetParam().jhf, g, error)) << error;
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(BuildFontFile(g, bytes, error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Glyphs, FontFileRefusal, ::testing::ValuesIn(kBuildRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- built-in
std::vector<int16_t> BuiltinValues(const std::string& jhf) {
  std::vector<JhfGlyph> g;
  std::string error;
  EXPECT_TRUE(ReadJhfGlyphs(jhf, g, error)) << error;
  std::vector<int16_t> v;
  EXPECT_TRUE(BuildBuiltinValues(g, v, error)) << error;
  return v;
}

std::vector<int16_t> GlyphValues(const std::vector<int16_t>& v, int code) {
  std::vector<int16_t> out;
  // v[code] is the index where that glyph's x, y pairs start; the walk stops at the 999 that ends
  // them.
  for (size_t j = size_t(v[size_t(code)]); v[j] != 999; j += 2) out.insert(out.end(), {v[j], v[j + 1]});
  return out;
}

TEST(BuildBuiltinValues, FitsGlyphsToTheCell) {
  const std::vector<int16_t> v = BuiltinValues(Font96({
      {34, "JZRFRb"},                 // "B": a stroke from the cap line to the descender line
      {35, "JZKUYU RKFYF"},           // "C": 14 wide; the second line starts at the left edge
      {36, "JZRBRI"},                 // "D": rising above the cap line
      {37, "JZM[W["},                 // "E": 10 wide on the baseline
      {33, "I[RFJ[ RRFZ[ RMTWT"},     // "A" comes out as given whatever the source
  }));
  // The first 128 values are start indexes. Code 32's values begin at 128, and since space has no
  // strokes, its 999 comes at once.
  EXPECT_EQ(v[32], 128);
  EXPECT_EQ(v[128], 999);
  // The cap line (y -12) maps to 48, and the centre (x 0) maps to 16 of a 32-wide cell.
  EXPECT_EQ(GlyphValues(v, 'B'), (std::vector<int16_t>{16, 48, 16, -12}));
  // x scaled by 32/14 about the centre, y by 48/21 (6 units above the
  // baseline: 13.7); the move to x = 0 is written at 1.
  EXPECT_EQ(GlyphValues(v, 'C'), (std::vector<int16_t>{0, 14, 32, 14, -1, 48, 32, 48}));
  // Above the cap line y is scaled by 48/(9 - top): 18 units up are 34.6.
  EXPECT_EQ(GlyphValues(v, 'D'), (std::vector<int16_t>{16, 48, 16, 35}));
  // x by 48/21 when the glyph is narrower than 14.
  EXPECT_EQ(GlyphValues(v, 'E'), (std::vector<int16_t>{5, 0, 27, 0}));
  // In these values a move after the first pair carries its x negated, so -28 is a move to x 28.
  EXPECT_EQ(GlyphValues(v, 'A'), (std::vector<int16_t>{0, 0, 16, 48, 32, 0, -28, 12, 4, 12}));
  // 'H' and '1' keep Font96's short strokes in the source yet come out as whole letters: like 'A',
  // their values do not follow the source.
  EXPECT_EQ(GlyphValues(v, 'H'), (std::vector<int16_t>{0, 0, 0, 48, -32, 48, 32, 0, -32, 26, 0, 26}));
  EXPECT_EQ(GlyphValues(v, '1'), (std::vector<int16_t>{8, 0, 28, 0, -20, 0, 20, 48, 8, 30}));
}

// ---------------------------------------------------------------- the program
TEST(Mkfon, WritesTheFontFileAndTheBuiltinArray) {
  TempDir dir;
  const std::string jhf = Font96({{33, "I[RFJ[ RRFZ[ RMTWT"}});
  WriteFileText(dir.File("src.jhf"), jhf);
  // The program runs in dir, so the relative file names resolve there.
  RunResult r = RunProgram("mkfon", {"src.jhf", "out.fon"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Words(ReadFileBytes(dir.File("out.fon"))), FontWords(jhf));
  r = RunProgram("mkfon", {"--builtin", "src.jhf", "out.inc"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string inc = ReadFileText(dir.File("out.inc"));
  // rfind at position 0 returning 0 checks that the file starts with this line.
  EXPECT_EQ(inc.rfind("// PLOTKIT's built-in stroke font, made by `mkfon --builtin` from src.jhf.\n", 0), 0u);
  std::string numbers;
  for (int16_t v : BuiltinValues(jhf)) numbers += std::to_string(v) + ",";
  std::string got;
  // The values start at the first line beginning "0,". Spaces and newlines are dropped, so the
  // line wrapping does not affect the comparison.
  for (char c : inc.substr(inc.find("\n0,"))) if (c != ' ' && c != '\n') got += c;
  EXPECT_EQ(got, numbers);
  // Exactly src.jhf, out.fon and out.inc remain.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 3) << "no temporary left";
}

struct ProgramRefusal {
  const char* name;
  std::vector<std::string> args;
  std::string source;  // written as src.jhf ("" leaves none)
  const char* message;
};
void PrintTo(const ProgramRefusal& c, std::ostream* os) { *os << c.name; }

// In AFolder, "." is a directory. CutShortBuiltin checks that --builtin reports the same reading
// error.
const ProgramRefusal kProgramRefusals[] = {
    {"NoArguments", {}, "", "Usage: mkfon"},
    {"Unreadable", {"missing.jhf", "out.fon"}, "", "mkfon: cannot read missing.jhf"},
    {"AFolder", {".", "out.fon"}, "", "mkfon: cannot read ."},
    {"CutShort", {"src.jhf", "out.fon"}, "    1  9I[RF\n", "mkfon: src.jhf: record 1 (line 1) is cut short"},
    {"CutShortBuiltin", {"--builtin", "src.jhf", "out.fon"}, "    1  9I[RF\n", "is cut short"},
    {"OutsideTheField", {"src.jhf", "out.fon"}, Font96({{5, "JZ\xffR"}}), "outside the 7-bit fields"},
    {"CannotWrite", {"src.jhf", "no/such/folder/out.fon"}, Font96(), "mkfon: cannot write no/such/folder/out.fon"},
};

class MkfonRefusal : public ::testing::TestWithParam<ProgramRefusal> {};

TEST_P(MkfonRefusal, SaysWhyWithStatus1AndWritesNothing) {
  const ProgramRefusal& c = GetParam();
  TempDir dir;
  if (!c.source.empty()) WriteFileText(dir.File("src.jhf"), c.source);
  const RunResult r = RunProgram("mkfon", c.args, dir.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  // Only src.jhf, when it was written, may remain: no output file and no partial file are left
  // behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), c.source.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Inputs, MkfonRefusal, ::testing::ValuesIn(kProgramRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
