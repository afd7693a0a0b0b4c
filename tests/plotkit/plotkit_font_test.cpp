// The stroke fonts: the built-in font's glyphs, the font files that ship
// with the suite against the Hershey data they come from, the font-file
// search and the checks that keep damaged files out.
#include <filesystem>
#include <sys/stat.h>
#include <fstream>
#include <string>
#include <vector>

#include "plotkit_font_fixture.h"

namespace {

constexpr const char* kHersheyDir = "/usr/share/hershey-fonts";

// ---------------------------------------------------------------- built-in
struct BuiltinPoint {
  int x, y;
  bool move;
  bool operator==(const BuiltinPoint&) const = default;
};
void PrintTo(const BuiltinPoint& p, std::ostream* os) { *os << (p.move ? "move " : "draw ") << p.x << "," << p.y; }

// The folder searched for the Hershey .jhf files; the comparison test skips any font whose .jhf is
// not there.
std::vector<BuiltinPoint> BuiltinGlyph(int code) {
  const auto font = PkBuiltinFont();
  std::vector<BuiltinPoint> pts;
  // font[code] indexes the first pair, and each pair is x then y, read until the 999 end mark; a
  // negative x is a move to |x|, and the first point is always a move. The bound j + 1 <
  // font.size() stops the walk at the array's end if the mark is missing.
  for (size_t j = size_t(font[size_t(code)]); j + 1 < font.size() && font[j] != 999; j += 2)
    pts.push_back({std::abs(font[j]), font[j + 1], pts.empty() || font[j] < 0});
  return pts;
}

TEST(BuiltinFont, TellingGlyphsAreAsGiven) {
  // The space's list starts at 128 and its first word is already the 999 end mark, so it draws
  // nothing.
  EXPECT_EQ(PkBuiltinFont()[32], 128);
  EXPECT_EQ(PkBuiltinFont()[128], 999) << "the space is empty";
  const std::vector<BuiltinPoint> a = {{0, 0, true}, {16, 48, false}, {32, 0, false}, {28, 12, true}, {4, 12, false}};
  const std::vector<BuiltinPoint> h = {{0, 0, true},   {0, 48, false},  {32, 48, true},
                                       {32, 0, false}, {32, 26, true}, {0, 26, false}};
  const std::vector<BuiltinPoint> one = {{8, 0, true}, {28, 0, false}, {20, 0, true}, {20, 48, false}, {8, 30, false}};
  EXPECT_EQ(BuiltinGlyph('A'), a);
  EXPECT_EQ(BuiltinGlyph('H'), h);
  EXPECT_EQ(BuiltinGlyph('1'), one);
}

TEST(BuiltinFont, EveryVisibleCharacterDrawsInsideTheCell) {
  const auto font = PkBuiltinFont();
  for (int code = 33; code <= 126; ++code) {
    const size_t start = size_t(font[size_t(code)]);
    // Start indexes must lie past 128, beyond the space's lone end mark, and inside the array.
    ASSERT_GT(start, 128u) << "code " << code;
    ASSERT_LT(start, font.size()) << "code " << code;
    // The list ends inside the array.
    size_t j = start;
    while (j + 1 < font.size() && font[j] != 999) j += 2;
    ASSERT_EQ(font[j], 999) << "code " << code;
    const std::vector<BuiltinPoint> pts = BuiltinGlyph(code);
    int draws = 0;
    for (const BuiltinPoint& p : pts) {
      draws += !p.move;
      // The cell is x 0..32 and y -12..48; points below 0 leave room for descenders under the
      // baseline.
      EXPECT_TRUE(p.x >= 0 && p.x <= 32 && p.y >= -12 && p.y <= 48) << "code " << code << " point " << p.x << "," << p.y;
    }
    EXPECT_GE(draws, 1) << "code " << code;
  }
}

// ---------------------------------------------------------------- files vs .jhf
struct RefVertex {
  int x, y;
  bool move;
};
struct RefGlyph {
  int left, right;
  std::vector<RefVertex> v;
};

// The one-line records of a Hershey file.
std::vector<RefGlyph> ReadHershey(const std::string& path) {
  // Each record line holds the left and right margins in columns 8 and 9, then x,y pairs from
  // column 10. Every character is an offset from 'R', so 'R' is 0. The pair " R" lifts the pen, so
  // the next vertex is a move. Lines shorter than 10 characters are skipped.
  std::vector<RefGlyph> glyphs;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // This drops a trailing carriage return, so CRLF files parse like LF ones.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 10) continue;
    // For example, margins 'I' and '[' give left -9 and right 9, a width of 18.
    RefGlyph g{line[8] - 'R', line[9] - 'R', {}};
    bool up = true;
    // The bound i + 1 < size takes only whole pairs, so an odd last character is dropped.
    for (size_t i = 10; i + 1 < line.size(); i += 2) {
      if (line[i] == ' ' && line[i + 1] == 'R') {
        up = true;
        continue;
      }
      g.v.push_back({line[i] - 'R', line[i + 1] - 'R', up});
      up = false;
    }
    glyphs.push_back(g);
  }
  return glyphs;
}

struct CommittedFont {
  const char* fon;
  const char* jhf;
};
class CommittedFontFile : public ::testing::TestWithParam<CommittedFont> {};

TEST_P(CommittedFontFile, EveryGlyphIsItsHersheyGlyph) {
  const std::string jhf = std::string(kHersheyDir) + "/" + GetParam().jhf;
  if (!std::filesystem::exists(jhf)) GTEST_SKIP() << jhf << " is absent (Debian package hershey-fonts-data)";
  const std::vector<RefGlyph> glyphs = ReadHershey(jhf);
  // There are 96 records in order, and record i is for code i + 32.
  ASSERT_EQ(glyphs.size(), 96u);
  const std::vector<uint8_t> b = ReadFileBytes(SuiteFontDir() + "/" + GetParam().fon);
  ASSERT_GE(b.size(), 512u);
  std::vector<uint16_t> F(b.size() / 2);
  // Words are little-endian, low byte first, as FonFixture::ToBytes writes them; an odd last byte
  // is ignored.
  for (size_t i = 0; i < F.size(); ++i) F[i] = uint16_t(b[2 * i] | b[2 * i + 1] << 8);
  for (int code = 0; code < 256; ++code) {
    const size_t g = F[size_t(code)];
    ASSERT_GE(g, 256u) << "code " << code;
    ASSERT_LT(g, F.size()) << "code " << code;
    // Codes outside 32-127 must point at a record whose width word is 0, which is the empty glyph.
    if (code < 32 || code > 127) {
      EXPECT_EQ(F[g], 0) << "code " << code << " is empty";
      continue;
    }
    const RefGlyph& h = glyphs[size_t(code - 32)];
    int left = h.left, right = h.right;
    // When the margins give no width but the glyph has vertices, the width is the vertices' span
    // with the left gap repeated on the right. For example, left -5 and x from -3 to 4 give right
    // = 4 + (-3 + 5) = 6, so the width is 11.
    if (!h.v.empty() && right <= left) {
      int lo = h.v[0].x, hi = h.v[0].x;
      for (const RefVertex& v : h.v) lo = std::min(lo, v.x), hi = std::max(hi, v.x);
      right = hi + (lo - left);
    }
    const int width = right - left;
    EXPECT_EQ(F[g], width) << "code " << code;
    size_t j = g + 1;
    for (const RefVertex& v : h.v) {
      ASSERT_LT(j, F.size());
      const unsigned w = F[j++];
      // The top 7 bits hold a, the next 7 hold b and the low 2 hold the op; both coordinates are
      // stored plus 44, as FonFixture::Words packs them.
      const int a = int((w & 0xFE00u) >> 9) - 44, b2 = int((w & 0x01FCu) >> 2) - 44;
      // The glyph is centred on its width and moved 13 right; b = 20 - y turns the .jhf's y axis
      // over. For example, left -9, width 18 and x 0 give a = 0 + 9 - 9 + 13 = 13.
      EXPECT_EQ(a, v.x - left - width / 2 + 13) << "code " << code;
      EXPECT_EQ(b2, 20 - v.y) << "code " << code;
      // Op 2 starts a stroke with the pen up, and op 1 draws.
      EXPECT_EQ(int(w & 3), v.move ? 2 : 1) << "code " << code;
    }
    ASSERT_LT(j, F.size());
    // The record's 0 word must come right after the last vertex, so no stray strokes follow.
    EXPECT_EQ(F[j], 0) << "code " << code << " ends after its vertices";
  }
}

// Test names are the first seven characters of the .jhf name: "rowmant" and "rowmans".
INSTANTIATE_TEST_SUITE_P(Fonts, CommittedFontFile,
                         ::testing::Values(CommittedFont{"romtrplx.fon", "rowmant.jhf"},
                                           CommittedFont{"eqnsmplx.fon", "rowmans.jhf"}),
                         [](const auto& info) { return std::string(info.param.jhf).substr(0, 7); });

// ---------------------------------------------------------------- search
// Two distinguishable fonts.
FonFixture FontA() { return SmallFont(); }
FonFixture FontB() {
  FonFixture f = SmallFont();
  // Only this word differs from FontA, so the loaded words show which file was read.
  f.glyphs['A'].width = 30;
  return f;
}

// Which font a case must end with: FontA's file, FontB's file or the built-in font.
enum class Expect { A, B, Builtin };

struct SearchCase {
  const char* name;
  // Paths in the test folder: font 'A' or 'B', 'd' a folder, 'p' a named pipe.
  std::vector<std::pair<std::string, char>> files;
  const char* select;
  Expect expect;
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

// Cases as these expectations set them. A name as given wins over name.fon and over the fonts
// folder. Backslash names in any case reach fonts/sub/font.fon. A dot in the last component stops
// ".fon" being added. "pk" in the last component means the built-in font. Folders and pipes are
// passed over.
const SearchCase kSearchCases[] = {
    {"NameAsGiven", {{"plain", 'A'}, {"plain.fon", 'B'}}, "plain", Expect::A},
    {"NameWithFon", {{"ext.fon", 'A'}}, "ext", Expect::A},
    {"NameBeforeFolder", {{"both", 'A'}, {"fonts/both", 'B'}}, "both", Expect::A},
    {"FolderName", {{"fonts/infolder", 'B'}}, "infolder", Expect::B},
    {"FolderNameWithFon", {{"fonts/deep.fon", 'B'}}, "deep", Expect::B},
    {"DosNameInAnyCase", {{"fonts/sub/font.fon", 'B'}}, "SUB\\FONT", Expect::B},
    {"NameWithADotGetsNoFon", {{"x.y.fon", 'A'}}, "x.y", Expect::Builtin},
    {"DotInAFolderNameDoesNotCount", {{"sub.d/font.fon", 'A'}}, "sub.d/font", Expect::A},
    {"PkAnywhereIsTheBuiltinFont", {{"mypkfont.fon", 'A'}, {"mypkfont", 'A'}}, "mypkfont", Expect::Builtin},
    {"PkInTheLastComponentIsTheBuiltinFont", {{"sub/mypkfont.fon", 'A'}}, "sub/mypkfont", Expect::Builtin},
    // The name is the path's last component: folders may hold "pk".
    {"PkInAFolderNameDoesNotCount", {{"pkfonts/font.fon", 'A'}}, "pkfonts/font", Expect::A},
    {"PkInADosFolderNameDoesNotCount", {{"fonts/pkdir/font.fon", 'B'}}, "PKDIR\\FONT", Expect::B},
    {"AFolderNamedPkDoesNotCount", {{"fonts/pk/font.fon", 'B'}}, "pk/font", Expect::B},
    {"Missing", {}, "nothing", Expect::Builtin},
    {"FolderIsPassedOver", {{"dirfont", 'd'}, {"dirfont.fon", 'A'}}, "dirfont", Expect::A},
    {"OnlyFolders", {{"fonts/onlydir", 'd'}, {"onlydir.fon", 'd'}}, "onlydir", Expect::Builtin},
    // Opening a pipe nobody writes to would wait for ever.
    {"PipeIsPassedOver", {{"piped", 'p'}, {"fonts/piped", 'B'}}, "piped", Expect::B},
};

// Runs in a fresh folder that holds the case's files, with pk_font_dir
// set to its "fonts" subfolder.
class FontFolder : public PlotkitTest {
 protected:
  TempDir dir;
  // These are saved when the fixture is built, before SetUp changes them, so TearDown can restore
  // the working folder and the global font folder for later tests.
  std::filesystem::path old_cwd = std::filesystem::current_path();
  std::string old_font_dir = pk_font_dir;
  void SetUp() override {
    PlotkitTest::SetUp();
    // With the test folder as the working folder, relative names in the cases resolve against the
    // files Make creates.
    std::filesystem::current_path(dir.path);
    std::filesystem::create_directory("fonts");
    // snprintf cuts the path to fit the pk_font_dir buffer.
    std::snprintf(pk_font_dir, sizeof pk_font_dir, "%s/fonts", dir.path.c_str());
  }
  void TearDown() override {
    std::filesystem::current_path(old_cwd);
    std::snprintf(pk_font_dir, sizeof pk_font_dir, "%s", old_font_dir.c_str());
    PlotkitTest::TearDown();
  }
  void Make(const std::string& path, char kind) {
    // Parent folders are made first so nested paths such as "fonts/sub/font.fon" can be created. A
    // failed mkfifo assertion returns only from Make.
    std::filesystem::create_directories(std::filesystem::path(dir.File(path)).parent_path());
    if (kind == 'd') std::filesystem::create_directory(dir.File(path));
    else if (kind == 'p') ASSERT_EQ(mkfifo(dir.File(path).c_str(), 0600), 0);
    else WriteFileBytes(dir.File(path), (kind == 'A' ? FontA() : FontB()).Bytes());
  }
  // The HP-GL moves of a test label in the font in force.
  static std::vector<PenMove> Moves() {
    // A fresh HP-GL page is used each call. Mark and SinceMark keep only this label's moves, and
    // SinceMark closes the device.
    HpglLabelPage page;
    page.Mark();
    label(1000, 1000, "AB H1");
    return PenMoves(page.SinceMark());
  }
  std::vector<PenMove> BuiltinMoves() {
    pk_select_font("pk");
    return Moves();
  }
  // Selects `name` and checks that the built-in font is in force.
  void ExpectBuiltin(const std::string& name) {
    // The reference is drawn before `name` is selected, so the later comparison shows what `name`
    // itself left in force.
    const std::vector<PenMove> builtin = BuiltinMoves();
    pk_select_font(name.c_str());
    EXPECT_TRUE(PkFileFont().empty());
    const std::vector<PenMove> moves = Moves();
    EXPECT_EQ(moves, builtin);
  }
};

class FontSearch : public FontFolder, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(FontSearch, FindsTheFontTheRulesName) {
  const SearchCase& c = GetParam();
  // Files must exist before selecting, since selection searches the disk.
  for (const auto& [path, kind] : c.files) Make(path, kind);
  if (c.expect == Expect::Builtin) {
    ExpectBuiltin(c.select);
    return;
  }
  pk_select_font(c.select);
  const auto got = PkFileFont();
  const std::vector<uint16_t> want = (c.expect == Expect::A ? FontA() : FontB()).Words();
  // The loaded font is copied into a vector so it compares word for word with the fixture's words.
  EXPECT_EQ(std::vector<uint16_t>(got.begin(), got.end()), want);
}

INSTANTIATE_TEST_SUITE_P(Search, FontSearch, ::testing::ValuesIn(kSearchCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- damage
struct DamageCase {
  const char* name;
  std::vector<uint16_t> (*words)();
  // Here 0 gives an empty file and 511 is one byte short of the 256-word index table.
  long keep_bytes;  // the file is cut to this many bytes (-1: whole)
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

std::vector<uint16_t> Sound() { return FontA().Words(); }
std::vector<uint16_t> IndexPastTheEnd() {
  std::vector<uint16_t> w = FontA().Words();
  // This index points one word past the file's end.
  w['B'] = uint16_t(w.size());
  return w;
}
std::vector<uint16_t> IndexFarPastTheEnd() {
  std::vector<uint16_t> w = FontA().Words();
  // Code 255's index lies far beyond the file.
  w[255] = 65535;
  return w;
}
// The last record has strokes and no 0 word after them.
std::vector<uint16_t> RecordWithoutTerminator() {
  std::vector<uint16_t> w = FontA().Words();
  // The new record has width 12, a move and a draw, and then the file ends with no 0 word after
  // them.
  w['Z'] = uint16_t(w.size());
  w.push_back(12);
  w.push_back(uint16_t((10 + 44) << 9 | (10 + 44) << 2 | 2));
  w.push_back(uint16_t((20 + 44) << 9 | (30 + 44) << 2 | 1));
  return w;
}
// An index that points at the last word, which is not 0.
std::vector<uint16_t> RecordStartingAtTheLastWord() {
  std::vector<uint16_t> w = FontA().Words();
  w.push_back(7);
  // 'C' points at the appended 7, so its width is not 0 and nothing can follow it.
  w['C'] = uint16_t(w.size() - 1);
  return w;
}
std::vector<uint16_t> IndexTableOnly() {
  // Every index is 3, and word 3 becomes 5, a non-zero width. The record then reads the other
  // index words (all 3) as strokes, and the file holds no 0 word at all.
  std::vector<uint16_t> w(256, 3);
  w[3] = 5;
  return w;
}

const DamageCase kDamageCases[] = {
    {"Empty", Sound, 0},
    {"Under512Bytes", Sound, 511},
    {"IndexPastTheEnd", IndexPastTheEnd, -1},
    {"IndexFarPastTheEnd", IndexFarPastTheEnd, -1},
    {"RecordWithoutTerminator", RecordWithoutTerminator, -1},
    {"RecordStartingAtTheLastWord", RecordStartingAtTheLastWord, -1},
    {"IndexTableWithoutAnyEnd", IndexTableOnly, -1},
};

class DamagedFont : public FontFolder, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFont, DrawsWhatTheBuiltinFontDraws) {
  const DamageCase& c = GetParam();
  std::vector<uint8_t> bytes = FonFixture::ToBytes(c.words());
  // A negative keep_bytes leaves the whole file.
  if (c.keep_bytes >= 0) bytes.resize(size_t(c.keep_bytes));
  WriteFileBytes(dir.File("damaged.fon"), bytes);
  // A sound font first: the damaged one must not leave it (or part of it) in force.
  Make("good.fon", 'B');
  // The name "good" finds good.fon in the working folder by adding ".fon".
  pk_select_font("good");
  ASSERT_FALSE(PkFileFont().empty());
  ExpectBuiltin("damaged");
  // Falling back must happen both for the bare name and for the full path.
  ExpectBuiltin(dir.File("damaged.fon"));
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedFont, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A font file is read once per name: changed afterwards, the font selected
// again by that name is the one first read, while another name reads its
// own file.
TEST_F(FontFolder, AFontFileIsReadOncePerName) {
  Make("once.fon", 'A');
  // The first read of "once" comes before the file is overwritten with FontB.
  pk_select_font("once");
  const auto first = PkFileFont();
  ASSERT_EQ(std::vector<uint16_t>(first.begin(), first.end()), FontA().Words());
  Make("once.fon", 'B');
  Make("other.fon", 'B');
  // Switching to "pk" and "other" in between shows that a name's cached font outlives other
  // selections; the second "once" must still give FontA.
  for (const char* name : {"pk", "once", "other", "once"}) {
    pk_select_font(name);
    const auto got = PkFileFont();
    const std::string n = name;
    const std::vector<uint16_t> want = n == "pk" ? std::vector<uint16_t>{} : (n == "once" ? FontA() : FontB()).Words();
    EXPECT_EQ(std::vector<uint16_t>(got.begin(), got.end()), want) << name;
  }
}

TEST_F(FontFolder, OddSizeLosesOnlyItsLastByte) {
  std::vector<uint8_t> bytes = FontA().Bytes();
  // The appended byte makes the size odd.
  bytes.push_back(0x5a);
  WriteFileBytes(dir.File("odd.fon"), bytes);
  pk_select_font("odd");
  const auto got = PkFileFont();
  EXPECT_EQ(std::vector<uint16_t>(got.begin(), got.end()), FontA().Words());
}

// Words after the last record are kept whatever their value.
TEST_F(FontFolder, WordsAfterTheRecordsAreRead) {
  std::vector<uint16_t> words = FontA().Words();
  // Many words are appended past the records; the uint16_t cast wraps their values.
  for (int i = 0; i < 100000; ++i) words.push_back(uint16_t(i * 7 + 1));
  WriteFileBytes(dir.File("long.fon"), FonFixture::ToBytes(words));
  pk_select_font("long");
  const auto got = PkFileFont();
  ASSERT_GE(got.size(), FontA().Words().size());
  const std::vector<uint16_t> a = FontA().Words();
  EXPECT_TRUE(std::equal(a.begin(), a.end(), got.begin()));
  // The trailing words must not change drawing: the same label with a.fon, which holds plain
  // FontA, must give the same moves.
  const std::vector<PenMove> moves = Moves();
  pk_select_font("pk");
  Make("a.fon", 'A');
  pk_select_font("a");
  EXPECT_EQ(Moves(), moves);
}

TEST_F(FontFolder, DefaultFolderIsTheSuitesFonts) {
  // When GPR_FONT_DIR is set, the default folder is a different one.
  if (std::getenv("GPR_FONT_DIR") != nullptr) GTEST_SKIP() << "GPR_FONT_DIR names another fonts folder";
  EXPECT_EQ(std::filesystem::path(old_font_dir), std::filesystem::path(SuiteFontDir()));
  // SetUp pointed pk_font_dir at the test folder, so this puts back the default before the suite
  // fonts are selected by bare name.
  std::snprintf(pk_font_dir, sizeof pk_font_dir, "%s", old_font_dir.c_str());
  for (const char* name : {"romtrplx", "eqnsmplx"}) {
    pk_select_font(name);
    // The loaded font must hold every word of the file, so its size is the file's bytes over 2.
    EXPECT_EQ(PkFileFont().size(), ReadFileBytes(SuiteFontDir() + "/" + name + ".fon").size() / 2) << name;
  }
}

}  // namespace
