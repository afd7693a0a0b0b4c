// label, lorg, ldir and csize: the pen moves of labels in the built-in font
// and in font files, on an HP-GL page where one user unit is one plotter
// unit, against a plain rendition of the placement arithmetic; and labels
// on the other devices.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "plotkit_font_fixture.h"

namespace {

constexpr double kPi = std::numbers::pi;

// ---------------------------------------------------------------- reference
enum class Font { Builtin, Small, Eqnsmplx };

struct LabelSettings {
  int lorg = 2;
  double angle = 0;
  double size = 1;
  bool tall = false;  // a 1:2 viewport instead of 2:1
};

double OriginY(int lorg) {
  if (lorg == 1 || lorg == 4 || lorg == 7) return 48;
  if (lorg == 2 || lorg == 5 || lorg == 8) return 24;
  return 0;
}

// The moves a label makes: each glyph point turned, scaled by csize × 2 %
// of the window per 48 units, corrected for the viewport's aspect, and
// placed at (x, y).  `file` is null for the built-in font.
std::vector<PenMove> RefLabel(double x, double y, const std::string& text, const std::vector<uint16_t>* file,
                              const LabelSettings& s) {
  std::vector<PenMove> out;
  if (text.empty()) return out;
  const double w = s.tall ? 5000 : 10000, h = s.tall ? 10000 : 5000, aspect = w / h;
  const double f = s.size * 0.02 / 48, sx = w * f, sy = h * f;
  const double sn = std::sin(s.angle), cs = std::cos(s.angle);
  bool down = false;
  auto put = [&](double u, double v, int pen) {
    double X = (u * cs - v * sn) * sx, Y = (v * cs + u * sn) * sy;
    if (aspect <= 1) X = X / aspect;
    else Y = Y * aspect;
    if (pen < 0) down = (-pen) % 2 == 1;
    out.push_back({down, SaturateCast<int>(x + X), SaturateCast<int>(y + Y)});
  };
  const double n = double(text.size() - 1);
  const double yo = OriginY(s.lorg);
  const bool centre = s.lorg >= 4 && s.lorg <= 6, right = s.lorg >= 7 && s.lorg <= 9;
  if (file == nullptr) {
    const auto font = PkBuiltinFont();
    const double xo = centre ? n * 24 + 16 : right ? n * 48 + 32 : 0;
    for (size_t i = 0; i < text.size(); ++i) {
      int code = (unsigned char)text[i];
      if (code < 32) code = 32;
      if (code > 126) code = 126;
      bool first = true;
      for (size_t j = size_t(font[size_t(code)]); font[j] != 999; j += 2) {
        put(std::abs(font[j]) + 48.0 * double(i) - xo, font[j + 1] - yo, first || font[j] < 0 ? -2 : -1);
        first = false;
      }
      down = false;
    }
    return out;
  }
  const std::vector<uint16_t>& F = *file;
  auto wd = [&](size_t i) {
    const unsigned v = F[F[(unsigned char)text[i]]];
    return v == 0 ? 20.0 : double(v);
  };
  std::vector<double> p(text.size());
  p[0] = wd(0) / 2;
  for (size_t i = 1; i < text.size(); ++i) p[i] = p[i - 1] + (wd(i - 1) + wd(i)) / 2;
  const double W = p.back() + wd(text.size() - 1) / 2;
  const double xo = centre ? W * 2.4 / 2 : right ? W * 2.4 : 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t g = F[(unsigned char)text[i]];
    if (F[g] != 0)
      for (size_t j = g + 1; F[j] != 0; ++j) {
        const int a = int(F[j] >> 9) - 44, b = int((F[j] >> 2) & 127) - 44;
        put((a + p[i]) * 2.4 - xo - 32, b * 2.4 - yo - 27, -int(F[j] & 3));
      }
    down = false;
  }
  return out;
}

std::vector<uint16_t> WordsOfFile(const std::string& path) {
  const std::vector<uint8_t> b = ReadFileBytes(path);
  std::vector<uint16_t> w(b.size() / 2);
  for (size_t i = 0; i < w.size(); ++i) w[i] = uint16_t(b[2 * i] | b[2 * i + 1] << 8);
  return w;
}

// Selects the font of a case; returns its words (empty for the built-in).
std::vector<uint16_t> SelectFont(Font font, const TempDir& dir) {
  if (font == Font::Builtin) {
    pk_select_font("pk");
    return {};
  }
  std::string path = SuiteFontDir() + "/eqnsmplx.fon";
  if (font == Font::Small) {
    path = dir.File("small.fon");
    WriteFileBytes(path, SmallFont().Bytes());
  }
  pk_select_font(path.c_str());
  return WordsOfFile(path);
}

// ---------------------------------------------------------------- the table
struct LabelCase {
  std::string name;
  Font font;
  LabelSettings settings;
  std::string text;
};
void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.name; }

std::vector<LabelCase> LabelCases() {
  std::vector<LabelCase> cases;
  for (int lorg = 0; lorg <= 10; ++lorg) {
    cases.push_back({"BuiltinLorg" + std::to_string(lorg), Font::Builtin, {lorg}, "AH1 x"});
    cases.push_back({"SmallFontLorg" + std::to_string(lorg), Font::Small, {lorg}, "AB A"});
    cases.push_back({"EqnsmplxLorg" + std::to_string(lorg), Font::Eqnsmplx, {lorg}, "Depth (m)"});
  }
  const std::pair<const char*, double> angles[] = {{"Up", kPi / 2}, {"Odd", 0.7}, {"Backwards", -2.5}};
  for (const auto& [name, angle] : angles) {
    cases.push_back({std::string("BuiltinAngle") + name, Font::Builtin, {5, angle}, "AH1 x"});
    cases.push_back({std::string("SmallFontAngle") + name, Font::Small, {5, angle}, "AB A"});
    cases.push_back({std::string("EqnsmplxAngle") + name, Font::Eqnsmplx, {8, angle}, "Time (ns)"});
  }
  cases.push_back({"BuiltinHalfSize", Font::Builtin, {3, 0, 0.5}, "AH1"});
  cases.push_back({"EqnsmplxSize2_5", Font::Eqnsmplx, {7, 0.3, 2.5}, "Gain"});
  cases.push_back({"BuiltinTallViewport", Font::Builtin, {4, 0.4, 1.5, true}, "AH1 x"});
  cases.push_back({"SmallFontTallViewport", Font::Small, {9, 0.4, 1.5, true}, "AB A"});
  cases.push_back({"BuiltinControlAndHighCodes", Font::Builtin, {2}, "A\x01\x7f\xc8\xff"});
  cases.push_back({"SmallFontCode200AndUnknownCodes", Font::Small, {6}, "A\xc8\x01z\xff" "B"});
  std::string long_text;
  for (int i = 0; i < 300; ++i) long_text += char('A' + i % 26);
  cases.push_back({"Eqnsmplx300Characters", Font::Eqnsmplx, {5, 0.1, 0.2}, long_text});
  return cases;
}

class LabelMoves : public PlotkitTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LabelMoves, FollowTheArithmetic) {
  const LabelCase& c = GetParam();
  HpglLabelPage page(c.settings.tall);
  const std::vector<uint16_t> words = SelectFont(c.font, page.dir);
  if (c.font != Font::Builtin) {
    ASSERT_FALSE(PkFileFont().empty()) << "the font file did not load";
  }
  lorg(c.settings.lorg);
  ldir(c.settings.angle);
  csize(c.settings.size);
  page.Mark();
  label(2500, 2000, c.text.c_str());
  const std::vector<PenMove> got = PenMoves(page.SinceMark());
  const std::vector<PenMove> want = RefLabel(2500, 2000, c.text, c.font == Font::Builtin ? nullptr : &words, c.settings);
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(Labels, LabelMoves, ::testing::ValuesIn(LabelCases()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- plain facts
// The 48-unit cell measures csize × 2 % of the viewport's longer side both
// ways, whichever side that is: "H" is 200 units high and 133 wide.
TEST_F(PlotkitTest, LabelCellIsTwoPercentOfTheLongerSide) {
  for (bool tall : {false, true}) {
    HpglLabelPage page(tall);
    lorg(3);
    page.Mark();
    label(1000, 1000, "H");
    const std::vector<PenMove> want = {{false, 1000, 1000}, {true, 1000, 1200}, {false, 1133, 1200},
                                       {true, 1133, 1000},  {false, 1133, 1108}, {true, 1000, 1108}};
    EXPECT_EQ(PenMoves(page.SinceMark()), want) << (tall ? "tall" : "wide");
  }
}

struct Box {
  int x0 = 1 << 30, x1 = -(1 << 30), y0 = 1 << 30, y1 = -(1 << 30);
  explicit Box(const std::vector<PenMove>& moves) {
    for (const PenMove& m : moves) {
      x0 = std::min(x0, m.x), x1 = std::max(x1, m.x);
      y0 = std::min(y0, m.y), y1 = std::max(y1, m.y);
    }
  }
};

// Where the point lies on the built-in font's text "HH" (two 32-wide
// glyphs 48 apart: 80 units = 333 plotter units wide, 200 high).
TEST_F(PlotkitTest, LabelOriginsPlaceTheTextAroundThePoint) {
  struct Want {
    int lorg, x0, y0;  // lower left corner of the text
  };
  const Want wants[] = {{1, 3000, 1800}, {2, 3000, 1900}, {3, 3000, 2000}, {4, 2834, 1800}, {5, 2834, 1900},
                        {6, 2834, 2000}, {7, 2667, 1800}, {8, 2667, 1900}, {9, 2667, 2000}, {0, 3000, 2000}};
  for (const Want& w : wants) {
    HpglLabelPage page;
    lorg(w.lorg);
    page.Mark();
    label(3000, 2000, "HH");
    const Box box(PenMoves(page.SinceMark()));
    EXPECT_NEAR(box.x0, w.x0, 1) << "lorg " << w.lorg;
    EXPECT_NEAR(box.y0, w.y0, 1) << "lorg " << w.lorg;
    EXPECT_NEAR(box.x1 - box.x0, 333, 1) << "lorg " << w.lorg;
    EXPECT_NEAR(box.y1 - box.y0, 200, 1) << "lorg " << w.lorg;
  }
}

TEST_F(PlotkitTest, LabelUpwardsRunsUpAndTurnsEachCharacter) {
  HpglLabelPage page;
  lorg(3);
  ldir(kPi / 2);
  page.Mark();
  label(3000, 2000, "HH");
  const Box box(PenMoves(page.SinceMark()));
  EXPECT_NEAR(box.x0, 2800, 1);
  EXPECT_NEAR(box.x1, 3000, 1);
  EXPECT_NEAR(box.y0, 2000, 1);
  EXPECT_NEAR(box.y1, 2333, 1);
}

TEST_F(PlotkitTest, LabelHighCodesDrawTheTildeAndLowCodesTheSpace) {
  HpglLabelPage page;
  page.Mark();
  label(1000, 1000, "\xc8" "A");
  const std::vector<PenMove> high = PenMoves(page.SinceMark());
  HpglLabelPage again;
  again.Mark();
  label(1000, 1000, "~A");
  EXPECT_EQ(high, PenMoves(again.SinceMark()));
  HpglLabelPage low;
  low.Mark();
  label(1000, 1000, "\x01" "A");
  HpglLabelPage space;
  space.Mark();
  label(1000, 1000, " A");
  EXPECT_EQ(PenMoves(low.SinceMark()), PenMoves(space.SinceMark()));
}

TEST_F(PlotkitTest, LabelRestoresTheLineTypeAndLeavesThePenUp) {
  HpglLabelPage page;
  linetype(-1);
  page.Mark();
  label(1000, 1000, "A");
  plot(4000, 3000, 0);
  const std::string out = page.SinceMark();
  EXPECT_EQ(out.rfind("LT;", 0), 0u) << out;
  const size_t restored = out.rfind("LT-1;");
  ASSERT_NE(restored, std::string::npos) << out;
  EXPECT_EQ(out.substr(restored), "LT-1;PU4000,3000;PU;PG;\n");
}

TEST_F(PlotkitTest, EmptyLabelWritesNothing) {
  HpglLabelPage page;
  linetype(2);
  page.Mark();
  label(1000, 1000, "");
  label(1000, 1000, nullptr);
  EXPECT_EQ(page.SinceMark(), "PU;PG;\n");
}

TEST_F(PlotkitTest, LorgLdirCsizeSetTheSettingsAndOpeningResetsThem) {
  init_graphics(18, "CRT");
  lorg(7);
  ldir(kPi / 6);
  csize(2.5);
  EXPECT_EQ(pk_lorg, 7);
  EXPECT_DOUBLE_EQ(pk_ldir_sin, 0.5);
  EXPECT_DOUBLE_EQ(pk_ldir_cos, std::cos(kPi / 6));
  EXPECT_EQ(pk_csize, 2.5);
  pk_select_font((SuiteFontDir() + "/romtrplx.fon").c_str());
  EXPECT_FALSE(PkFileFont().empty());
  init_graphics(18, "CRT");
  EXPECT_EQ(pk_lorg, 2);
  EXPECT_EQ(pk_ldir_sin, 0.0);
  EXPECT_EQ(pk_ldir_cos, 1.0);
  EXPECT_EQ(pk_csize, 1.0);
  EXPECT_TRUE(PkFileFont().empty()) << "opening selects the built-in font";
}

// ---------------------------------------------------------------- devices
// The same label on the in-memory page, the screen and in EPS lands in the
// box the HP-GL moves say (scaled to the device).
TEST_F(PlotkitTest, LabelDrawsOnThePageAndTheScreenInsideItsCell) {
  for (bool screen : {false, true}) {
    ArrayPage page(640, 480, 8);
    if (screen) init_graphics(18, "CRT");
    window(0, 640, 0, 480);
    pen(5);
    lorg(3);
    csize(2);  // cell: 2 × 2 % of 133.3 viewport units = 34 pixels
    label(100, 200, "H1A");
    int lit = 0, outside = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const int v = screen ? ScreenAt(x, y) : int(page.AtXY(x, y));
        if (v == 0) continue;
        EXPECT_EQ(v, 5);
        ++lit;
        if (x < 99 || x > 100 + 34 * 3 || y < 199 || y > 200 + 35) ++outside;
      }
    EXPECT_GT(lit, 100) << (screen ? "screen" : "page");
    EXPECT_EQ(outside, 0) << (screen ? "screen" : "page");
  }
}

// A point of text whose strokes fall on one pixel (a small ".") sets that
// pixel on the page and the screen, in every font; a plain line of no
// length draws nothing.
struct TextPointCase {
  const char* font;
  double size;
};
void PrintTo(const TextPointCase& c, std::ostream* os) { *os << c.font << " at " << c.size; }

class TextPoint : public PlotkitTest, public ::testing::WithParamInterface<TextPointCase> {};

TEST_P(TextPoint, ShowsAtSmallSizes) {
  const TextPointCase& c = GetParam();
  for (bool screen : {false, true}) {
    ArrayPage page(640, 480, 8);
    if (screen) init_graphics(18, "CRT");
    window(0, 640, 0, 480);
    pk_select_font(c.font);
    pen(5);
    lorg(3);
    csize(c.size);
    label(100.5, 200.5, ".");
    plot(300.2, 300.2, -2);
    plot(300.4, 300.4, -1);  // a line within one pixel
    int lit = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const int v = screen ? ScreenAt(x, y) : int(page.AtXY(x, y));
        if (v == 0) continue;
        ++lit;
        EXPECT_TRUE(x >= 99 && x <= 110 && y >= 199 && y <= 210) << "a pixel at " << x << ", " << y;
      }
    EXPECT_GE(lit, 1) << (screen ? "screen" : "page");
    pk_select_font("pk");
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, TextPoint,
                         ::testing::Values(TextPointCase{"pk", 0.1}, TextPointCase{"pk", 0.3}, TextPointCase{"pk", 0.5},
                                           TextPointCase{"romtrplx", 0.15}, TextPointCase{"romtrplx", 0.35},
                                           TextPointCase{"eqnsmplx", 0.2}, TextPointCase{"eqnsmplx", 0.45}),
                         [](const auto& info) {
                           return std::string(info.param.font) + "At" +
                                  std::to_string(int(std::lround(info.param.size * 100))) + "Hundredths";
                         });

TEST_F(PlotkitTest, LabelWritesStrokesToEps) {
  TempDir dir;
  pk_postscript = 1;
  init_graphics(18, dir.File("label.eps").c_str());
  linetype(3);
  label(100, 100, "H");
  close_graphics();
  const std::string eps = ReadFileText(dir.File("label.eps"));
  const size_t solid = eps.find("[] 0 setdash\n");
  ASSERT_NE(solid, std::string::npos);
  EXPECT_NE(eps.find("lineto", solid), std::string::npos);
  EXPECT_NE(eps.find("[12 4] 0 setdash\n", solid), std::string::npos) << "the line type comes back";
}

}  // namespace

// ---------------------------------------------------------------- glyph spacing
// Glyphs of one text keep a blank pixel column between their strokes at
// every size (a blank row for a text running up): at small sizes the foot
// of an "L" met the stroke of the "I" after it and "LI" read "U".  Each
// font, sizes from below the legible size up, texts placed by their
// start, middle and end; the ink stays inside the box label_extent gives.
struct GlyphGapCase {
  const char* font;
  bool upright;
};
void PrintTo(const GlyphGapCase& c, std::ostream* os) { *os << c.font << (c.upright ? " upright" : " level"); }

class GlyphGap : public PlotkitTest, public ::testing::WithParamInterface<GlyphGapCase> {};

TEST_P(GlyphGap, BlankColumnBetweenGlyphsAtEverySize) {
  const GlyphGapCase& c = GetParam();
  const char* const texts[] = {"XLINE00.DT1", "LILI", "MINIMUM", "11 1", "YLINE07"};
  for (double size = 0.2; size < 1.21; size += 0.05)
    for (int origin : {3, 5, 9})
      for (const char* text : texts) {
        ArrayPage page(640, 480, 8);
        window(0, 639, 0, 479);  // about a pixel a unit
        pk_select_font(c.font);
        pen(5);
        lorg(origin);
        ldir(c.upright ? std::acos(-1.0) / 2 : 0);
        csize(size);
        const double x = 300.37, y = 200.61;
        double box[4];
        ASSERT_TRUE(label_extent(x, y, text, box));
        label(x, y, text);
        // Ink along the text's line: columns (rows for an upright text).
        std::vector<bool> along(640, false);
        int outside = 0;
        for (int py = 0; py < 480; ++py)
          for (int px = 0; px < 640; ++px) {
            if (page.AtXY(px, py) == 0) continue;
            along[size_t(c.upright ? py : px)] = true;
            // Within a pixel of the box: the page maps user units to
            // pixels by a scale a little under one.
            if (px < box[0] - 2 || px > box[1] + 1 || py < box[2] - 2 || py > box[3] + 1) ++outside;
          }
        int groups = 0;
        for (size_t i = 0; i < along.size(); ++i) groups += along[i] && (i == 0 || !along[i - 1]);
        const int glyphs = int(std::count_if(text, text + std::strlen(text), [](char ch) { return ch != ' '; }));
        EXPECT_EQ(groups, glyphs) << "\"" << text << "\" at size " << size << ", origin " << origin;
        EXPECT_EQ(outside, 0) << "\"" << text << "\" at size " << size << ", origin " << origin;
        ldir(0);
        pk_select_font("pk");
      }
}

INSTANTIATE_TEST_SUITE_P(Fonts, GlyphGap,
                         ::testing::Values(GlyphGapCase{"pk", false}, GlyphGapCase{"eqnsmplx", false},
                                           GlyphGapCase{"romtrplx", false}, GlyphGapCase{"pk", true},
                                           GlyphGapCase{"eqnsmplx", true}),
                         [](const auto& info) {
                           return std::string(info.param.font) + (info.param.upright ? "Upright" : "Level");
                         });
