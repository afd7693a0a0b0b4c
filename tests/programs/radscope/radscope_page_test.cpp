// RADSCOPE's page output: EPS presets and header, the raster in the EPS,
// PCX files read back by our own decoder, palettes chosen with keys, the
// help screen, and failures to open either file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../plotkit/plotkit_fixture.h"
#include "output_safety.h"
#include "pcx_io.h"
#include "platform.h"
#include "plotkit.h"
#include "radscope_draw.h"
#include "radscope_info.h"
#include "radscope_page.h"
#include "testsupport.h"

namespace {

// ------------------------------------------------------------ presets
struct PresetCase {
  const char* name;
  int use_11x17, designjet, portrait;
  int vcols, vrows;
  EpsPreset want;
};
void PrintTo(const PresetCase& c, std::ostream* os) { *os << c.name; }
class EpsPresetTest : public testing::TestWithParam<PresetCase> {};

TEST_P(EpsPresetTest, BoxFrameAndRaster) {
  const PresetCase& c = GetParam();
  InfoStruct first;
  first.use_11x17 = c.use_11x17;
  first.use_designjet750 = c.designjet;
  first.portrait = c.portrait;
  first.hp_x = 20;
  first.hp_y = 15;
  first.hp_xoff = 1;
  first.hp_yoff = 1;
  const EpsPreset p = ChooseEpsPreset(first, c.vcols, c.vrows);
  EXPECT_EQ(std::vector<int>(p.box, p.box + 4), std::vector<int>(c.want.box, c.want.box + 4));
  EXPECT_EQ(p.translate[0], c.want.translate[0]);
  EXPECT_EQ(p.translate[1], c.want.translate[1]);
  EXPECT_EQ(p.rotate, c.want.rotate);
  EXPECT_EQ(std::vector<int>(p.image, p.image + 4), std::vector<int>(c.want.image, c.want.image + 4));
}

INSTANTIATE_TEST_SUITE_P(
    Presets, EpsPresetTest,
    testing::Values(
        // 625 × 469 points at 72, 72 in the rotated frame.
        PresetCase{"LetterLandscape", 0, 0, 0, 1024, 768, {{72, 72, 540, 696}, {612, 0}, 90, {72, 72, 696, 540}}},
        PresetCase{"LetterPortrait", 0, 0, 1, 576, 768, {{96, 96, 687, 884}, {0, 0}, 0, {96, 96, 539, 687}}},
        // 739 × 985 points at 24, 120.
        PresetCase{"TabloidPortrait", 1, 0, 1, 576, 768, {{24, 120, 1008, 1432}, {0, 0}, 0, {24, 120, 762, 1104}}},
        PresetCase{"TabloidLandscape", 1, 0, 0, 1024, 768, {{19, 109, 774, 1115}, {882, 90}, 90, {19, 109, 1025, 864}}},
        // The plotter page unturned, the raster where the vectors go:
        // 1440 × 1080 points from 72, 72.
        PresetCase{"DesignJet", 0, 1, 0, 1024, 768, {{72, 72, 1512, 1152}, {0, 0}, 0, {72, 72, 1512, 1152}}},
        PresetCase{"TabloidWinsOverDesignJet", 1, 1, 0, 1024, 768,
                   {{19, 109, 774, 1115}, {882, 90}, 90, {19, 109, 1025, 864}}}),
    [](const testing::TestParamInfo<PresetCase>& i) { return std::string(i.param.name); });

// A plotter page a little narrower than 4:3 (as the settings leave a
// 10 × 7 inch request): the raster, 4:3 from the box's corner, would
// reach past the box's right edge; it stops at the edge.
TEST(EpsPresetLimitsTest, PlotterPageShortOfFourToThreeKeepsTheRasterInItsBox) {
  InfoStruct first;
  first.use_designjet750 = 1;
  first.hp_x = 9.33;
  first.hp_y = 7;
  first.hp_xoff = 0.5;
  first.hp_yoff = 0.5;
  const EpsPreset p = ChooseEpsPreset(first, 640, 480);
  EXPECT_EQ(std::vector<int>(p.box, p.box + 4), (std::vector<int>{36, 36, 707, 540}));
  EXPECT_EQ(std::vector<int>(p.image, p.image + 4), (std::vector<int>{36, 36, 707, 540}));
  // A page wider than 4:3 leaves the raster as it was.
  first.hp_x = 10;
  const EpsPreset wide = ChooseEpsPreset(first, 640, 480);
  EXPECT_EQ(wide.box[2], 756);
  EXPECT_EQ(std::vector<int>(wide.image, wide.image + 4), (std::vector<int>{36, 36, 708, 540}));
}

// Plotter sizes and offsets beyond any page stay representable: the box
// ends at +-1e9 points instead of wrapping round.
TEST(EpsPresetLimitsTest, HugePlotterSettingsAreClamped) {
  InfoStruct first;
  first.use_designjet750 = 1;
  first.hp_x = 1e12;
  first.hp_y = 1e12;
  first.hp_xoff = -1e12;
  first.hp_yoff = 1e12;
  const EpsPreset p = ChooseEpsPreset(first, 640, 480);
  EXPECT_EQ(std::vector<int>(p.box, p.box + 4),
            (std::vector<int>{-1000000000, 1000000000, 1000000000, 1000000000}));
  for (int k = 0; k < 4; ++k) {
    EXPECT_GE(p.image[k], -1000000000) << k;
    EXPECT_LE(p.image[k], 1000000000) << k;
  }
  EXPECT_LE(p.image[0], p.image[2]);
  EXPECT_LE(p.image[1], p.image[3]);
}

TEST(EpsTextTest, EscapesAndFontNames) {
  EXPECT_EQ(EpsEscapeText("Line (a) \\ b"), "Line \\(a\\) \\\\ b");
  EXPECT_EQ(EpsEscapeText("plain"), "plain");
  EXPECT_EQ(EpsFontName("Helvetica-Bold"), "Helvetica-Bold");
  EXPECT_EQ(EpsFontName(""), "Times-Roman");
  EXPECT_EQ(EpsFontName("Times Roman"), "Times-Roman");
  EXPECT_EQ(EpsFontName("Evil) show (x"), "Times-Roman");
  EXPECT_EQ(EpsFontName("a/b"), "Times-Roman");
}

struct KeyCase {
  const char* name;
  int code, second;
  PageKey key;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
class PageKeyTest : public testing::TestWithParam<KeyCase> {};
TEST_P(PageKeyTest, Classifies) { EXPECT_EQ(ClassifyPageKey(GetParam().code, GetParam().second), GetParam().key); }
INSTANTIATE_TEST_SUITE_P(
    Keys, PageKeyTest,
    testing::Values(KeyCase{"g", 'g', -1, PageKey::Grey}, KeyCase{"G", 'G', -1, PageKey::Grey},
                    KeyCase{"s", 's', -1, PageKey::Spectrum}, KeyCase{"R", 'R', -1, PageKey::SpectrumRev},
                    KeyCase{"One", '1', -1, PageKey::Custom1}, KeyCase{"Three", '3', -1, PageKey::Custom3},
                    KeyCase{"F1", 0, 59, PageKey::Help}, KeyCase{"Semicolon", ';', -1, PageKey::Help},
                    KeyCase{"F2", 0, 60, PageKey::None}, KeyCase{"Esc", 27, -1, PageKey::Quit},
                    KeyCase{"EndOfInput", KEY_END_OF_INPUT, -1, PageKey::Quit},
                    KeyCase{"Other", 'x', -1, PageKey::None}),
    [](const testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

// ------------------------------------------------------------ pages
// A page of one viewport drawn into a 640 × 480 array (mode 257).
class PageTest : public PlotkitTest {
 protected:
  TempDir dir;
  InfoStruct info;
  InfoStruct* records[1] = {&info};
  int vcols = 0, vrows = 0;

  void SetUp() override {
    PlotkitTest::SetUp();
    SetDebugMode(false);
    SetBatchMode(true);
    info.video_mode = 257;
    info.vx1 = 15;
    info.vx2 = 120;
    info.vy1 = 15;
    info.vy2 = 85;
    info.left = 0;
    info.right = 100;
    info.bottom = 50;
    info.top = 0;
    info.pk_select_font = "pk";
  }
  void TearDown() override {
    TerminateGraphicsARRAY(vrows);
    SetBatchMode(false);
    PlotkitTest::TearDown();
  }
  // Opens the page array and paints a pattern into the viewport's pixels.
  void OpenAndPaint(int array_flag) {
    ASSERT_EQ(InitGraphicsARRAY(array_flag, info.video_mode, info.portrait, &vcols, &vrows), 0);
    for (int r = 150; r < 300; ++r)
      for (int c = 150; c < 500 && c < vcols; ++c) pk_array_8[r][c] = uint8_t((r * 7 + c * 3) % 256);
  }
  std::vector<uint8_t> Array() const {
    std::vector<uint8_t> v;
    for (int r = 0; r < vrows; ++r) v.insert(v.end(), pk_array_8[r], pk_array_8[r] + vcols);
    return v;
  }
};

// The names of the files in a folder: the outputs and nothing left behind.
std::set<std::string> FileNames(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : ReadFolderFiles(folder)) names.insert(name);
  return names;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  return lines;
}

// The raster of an EPS page read back from its hexadecimal lines.
std::vector<uint8_t> EpsRaster(const std::string& eps, size_t bytes) {
  const size_t at = eps.find("image\r\n");
  std::vector<uint8_t> out;
  if (at == std::string::npos) return out;
  size_t i = at + 7;
  auto hex = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
  while (out.size() < bytes && i + 1 < eps.size()) {
    if (eps[i] == '\r' || eps[i] == '\n') {
      ++i;
      continue;
    }
    out.push_back(uint8_t(hex(eps[i]) * 16 + hex(eps[i + 1])));
    i += 2;
  }
  return out;
}

TEST_F(PageTest, EpsHeaderRasterAndTrailer) {
  info.eps_outfilename = dir.File("PAGE.EPS");
  info.save_eps = 1;
  info.eps_copies = 2;
  info.captions = "First (one)\nSecond\nThird\n";
  info.caption_font_size = 10;
  info.caption_left_edge = 1;
  info.caption_bottom_edge = 1;
  info.pagenum = "Page 3";
  OpenAndPaint(1);
  const std::vector<uint8_t> page = Array();
  ASSERT_EQ(LabelViewportsEPS(vcols, vrows, 1, 1, records), 0);
  const std::string eps = ReadFileText(dir.File("PAGE.EPS"));
  const std::vector<std::string> lines = Lines(eps);
  ASSERT_GT(lines.size(), 20u);
  EXPECT_EQ(lines[0], "%!PS-Adobe-3.0 EPSF-3.0\r");
  EXPECT_EQ(lines[1], "%%BoundingBox: 72 72 540 696\r");
  EXPECT_EQ(lines[2].rfind("%%Creator: ", 0), 0u);
  EXPECT_EQ(lines[3], "%%EndComments\r");
  EXPECT_EQ(lines[4], "%%BeginSetup\r");
  EXPECT_EQ(lines[5], "/#copies 2 def\r");
  EXPECT_EQ(lines[6], "%%EndSetup\r");
  EXPECT_EQ(lines[7], "gsave\r");
  EXPECT_EQ(lines[8], "gsave\r");
  EXPECT_NE(eps.find("612 0 translate\r\n90 rotate\r\n0.250000 setlinewidth\r\n72 72 translate\r\n625 469 scale\r\n"
                     "/picstr 640 string def\r\n640 480 8\r\n[640 0 0 -480 0 480]\r\n"
                     "{currentfile picstr readhexstring pop}\r\nimage\r\n"),
            std::string::npos);
  // 144 digits a line over the whole image; the last line holds the rest.
  const size_t image = eps.find("image\r\n") + 7;
  const size_t raster_end = eps.find("grestore", image);
  const std::vector<std::string> hex = Lines(eps.substr(image, raster_end - image));
  ASSERT_EQ(hex.size(), (640 * 480 + 71) / 72);
  for (size_t i = 0; i + 1 < hex.size(); ++i) ASSERT_EQ(hex[i].size(), 145u) << i;  // digits and "\r"
  EXPECT_EQ(EpsRaster(eps, page.size()), page);
  // Captions from the top line down to the bottom edge, escaped, across the
  // page as the paper lies (straight after the raster, not turned with the
  // plot); the lowest line's descenders (a quarter em) stay inside the
  // BoundingBox, so its baseline rises from 72 to 75.
  EXPECT_NE(eps.find("grestore\r\ngsave\r\n"
                     "/Times-Roman findfont\r\n10 scalefont\r\nsetfont\r\n0.0 0.0 0.0 setrgbcolor\r\n"
                     "72 99 moveto\r\n(First \\(one\\)) show\r\n72 87 moveto\r\n(Second) show\r\n"
                     "72 75 moveto\r\n(Third) show\r\ngsave\n612 0 translate\r\n90 rotate\r\n"),
            std::string::npos);
  // The page number at (522, 720) would lie above the turned page's top
  // (540): it comes down just far enough for its capitals (0.8 em).
  EXPECT_NE(eps.find("/Times-Roman findfont\n12 scalefont\r\nsetfont\r\n0.0 0.0 0.0 setrgbcolor\r\n"
                     "522 530 moveto\r\n(Page 3) show\r\n"),
            std::string::npos);
  // The page's own trailer ends the file; no device trailer follows it.
  const std::string tail = "\r\ngrestore\r\nshowpage\r\ngrestore\r\n%%Trailer\r\n";
  ASSERT_GE(eps.size(), tail.size());
  EXPECT_EQ(eps.substr(eps.size() - tail.size()), tail);
  // The frame of the viewport is vector output between raster and trailer.
  EXPECT_NE(eps.find("lineto", raster_end), std::string::npos);
  // The raster itself is unchanged by the EPS page.
  EXPECT_EQ(Array(), page);
  EXPECT_EQ(FileNames(dir.path), (std::set<std::string>{"PAGE.EPS"}));
}

TEST_F(PageTest, CaptionAndPageNumberFarOffThePageAreClamped) {
  info.eps_outfilename = dir.File("PAGE.EPS");
  info.save_eps = 1;
  info.captions = "One\nTwo\n";
  info.caption_font_size = 10;
  info.caption_left_edge = 1e12;
  info.caption_bottom_edge = -1e12;
  info.pagenum = "Page 3";
  info.pagenum_left_edge = -1e12;
  info.pagenum_bottom_edge = 1e12;
  OpenAndPaint(1);
  ASSERT_EQ(LabelViewportsEPS(vcols, vrows, 1, 1, records), 0);
  const std::string eps = ReadFileText(dir.File("PAGE.EPS"));
  // Both are brought inside the BoundingBox: the caption, written across the
  // page as the paper lies (72..540 across, 72..696 up), against its right
  // and bottom edges, the upper line one spacing (12 points) above the
  // lower one; the page number, turned with the plot (72..696 across,
  // 72..540 up), against its left and top edges.
  EXPECT_NE(eps.find("518 87 moveto\r\n(One) show\r\n"
                     "518 75 moveto\r\n(Two) show\r\n"),
            std::string::npos);
  EXPECT_NE(eps.find("72 530 moveto\r\n(Page 3) show\r\n"), std::string::npos);
  EXPECT_EQ(eps.find("2147483648"), std::string::npos);
}

struct EpsPageCase {
  const char* name;
  int mode, use_11x17, portrait, long_edge;
  std::vector<std::string> present;  // texts the file holds
  std::vector<std::string> absent;   // texts it must not hold
};
void PrintTo(const EpsPageCase& c, std::ostream* os) { *os << c.name; }
class EpsPageTest : public PageTest, public testing::WithParamInterface<EpsPageCase> {};

TEST_P(EpsPageTest, PresetLinesAndCaptions) {
  const EpsPageCase& c = GetParam();
  info.video_mode = c.mode;
  info.use_11x17 = c.use_11x17;
  info.portrait = c.portrait;
  if (c.portrait) info.vx2 = 70;
  info.caption_long_edge = c.long_edge;
  info.captions = "Top\nBottom\n";
  info.caption_font_size = 10;
  info.caption_left_edge = 1;
  info.caption_bottom_edge = 1;
  info.eps_outfilename = dir.File("C.EPS");
  info.save_eps = 1;
  OpenAndPaint(1);
  ASSERT_EQ(LabelViewportsEPS(vcols, vrows, 1, 1, records), 0);
  const std::string eps = ReadFileText(dir.File("C.EPS"));
  for (const std::string& text : c.present) EXPECT_NE(eps.find(text), std::string::npos) << text;
  for (const std::string& text : c.absent) EXPECT_EQ(eps.find(text), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, EpsPageTest,
    testing::Values(
        EpsPageCase{"LetterLandscape1024",
                    261,
                    0,
                    0,
                    0,
                    {"%%BoundingBox: 72 72 540 696\r\n", "612 0 translate\r\n90 rotate\r\n",
                     "72 72 translate\r\n625 469 scale\r\n/picstr 1024 string def\r\n1024 768 8\r\n"
                     "[1024 0 0 -768 0 768]\r\n",
                     // Across the page as the paper lies, not turned.
                     "grestore\r\ngsave\r\n/Times-Roman findfont\r\n10 scalefont\r\nsetfont\r\n"
                     "0.0 0.0 0.0 setrgbcolor\r\n72 87 moveto\r\n(Top) show\r\n72 75 moveto\r\n(Bottom) show\r\n"},
                    {"gsave\n612 0 translate"}},
        EpsPageCase{"TabloidPortrait",
                    261,
                    1,
                    1,
                    0,
                    {"%%BoundingBox: 24 120 1008 1432\r\n", "0 0 translate\r\n0 rotate\r\n",
                     "24 120 translate\r\n739 985 scale\r\n/picstr 576 string def\r\n576 768 8\r\n"},
                    {"90 rotate"}},
        // Along the long edge: in the turned frame of the page.
        EpsPageCase{"LongEdgeLandscape",
                    257,
                    0,
                    0,
                    1,
                    {"gsave\n612 0 translate\r\n90 rotate\r\n0.250000 setlinewidth\r\n0.0 0.0 0.0 setrgbcolor\r\n"
                     "/Times-Roman findfont\r\n10 scalefont\r\nsetfont\r\n0 0 0 setrgbcolor\r\n"
                     "72 87 moveto\r\n(Top) show\r\n72 75 moveto\r\n(Bottom) show\r\ngrestore\r\n"},
                    {}},
        // On a portrait page a caption along the long edge is not printed.
        EpsPageCase{"LongEdgePortrait", 257, 0, 1, 1, {"%%BoundingBox: 96 96 687 884\r\n"}, {"(Top) show"}}),
    [](const testing::TestParamInfo<EpsPageCase>& i) { return std::string(i.param.name); });

TEST_F(PageTest, EpsThatCannotBeOpenedStillShowsThePage) {
  info.eps_outfilename = dir.File("NO_SUCH_DIR/PAGE.EPS");
  info.save_eps = 1;
  OpenAndPaint(1);
  EXPECT_EQ(LabelViewportsEPS(vcols, vrows, 1, 1, records), 3);
  EXPECT_FALSE(PathExists(dir.File("NO_SUCH_DIR/PAGE.EPS")));
}

TEST_F(PageTest, InvalidArgumentsAreRefused) {
  OpenAndPaint(1);
  EXPECT_EQ(LabelViewportsEPS(vcols, vrows, 1, 0, records), 1);
  EXPECT_EQ(LabelViewportsEPS(vcols, vrows, 1, 21, records), 1);
  EXPECT_EQ(LabelViewportsEPS(0, vrows, 1, 1, records), 1);
  EXPECT_EQ(LabelViewportsPCX(vcols, vrows, 1, 1, nullptr), 1);
}

// A PCX file decoded with our own reader: header fields, rows, palette.
struct PcxImage {
  int w = 0, h = 0;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette;
  std::vector<uint8_t> header;
};
bool ReadPcx(const std::string& path, PcxImage& img) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  if (bytes.size() < 128 + 769) return false;
  img.header.assign(bytes.begin(), bytes.begin() + 128);
  img.w = bytes[8] + 256 * bytes[9] + 1;
  img.h = bytes[10] + 256 * bytes[11] + 1;
  std::istringstream in(std::string(bytes.begin() + 128, bytes.end() - 769));
  PcxResetRun();
  img.pixels.resize(size_t(img.w) * size_t(img.h));
  for (int r = 0; r < img.h; ++r)
    if (PcxReadRun(img.pixels.data() + size_t(r) * size_t(img.w), img.w, in) != img.w) return false;
  if (bytes[bytes.size() - 769] != 0x0C) return false;
  img.palette.assign(bytes.end() - 768, bytes.end());
  return true;
}

TEST_F(PageTest, PcxHoldsTheDecoratedPageAndGreyPalette) {
  info.pcx_outfilename = dir.File("PAGE.PCX");
  info.save_pcx = 1;
  OpenAndPaint(1);
  const std::vector<uint8_t> before = Array();
  testing::internal::CaptureStdout();
  ASSERT_EQ(LabelViewportsPCX(vcols, vrows, 1, 1, records), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("PCX file " + info.pcx_outfilename + " saved to disk."), std::string::npos);
  PcxImage img;
  ASSERT_TRUE(ReadPcx(info.pcx_outfilename, img));
  EXPECT_EQ(img.w, 640);
  EXPECT_EQ(img.h, 480);
  EXPECT_EQ(img.header[1], 5);
  EXPECT_EQ(img.header[12] + 256 * img.header[13], 640);  // resolution: the image size
  EXPECT_EQ(img.header[66] + 256 * img.header[67], 640);
  EXPECT_EQ(img.pixels, Array());
  // The frame was drawn into the array in black ink.
  int changed = 0;
  for (size_t i = 0; i < before.size(); ++i) changed += before[i] != img.pixels[i] && img.pixels[i] == 0;
  EXPECT_GT(changed, 500);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(img.palette[size_t(i) * 3 + 1], i);
  EXPECT_EQ(FileNames(dir.path), (std::set<std::string>{"PAGE.PCX"}));
}

TEST_F(PageTest, PcxThatCannotBeOpenedIsNotReportedSaved) {
  info.pcx_outfilename = dir.File("NO_SUCH_DIR/PAGE.PCX");
  info.save_pcx = 1;
  OpenAndPaint(1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(LabelViewportsPCX(vcols, vrows, 1, 1, records), 2);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("saved to disk"), std::string::npos);
}

TEST_F(PageTest, OverlayLinesOnlyInTheEps) {
  info.eps_outfilename = dir.File("A.EPS");
  info.pcx_outfilename = dir.File("A.PCX");
  info.save_eps = info.save_pcx = 1;
  info.add_hlines = 1;
  info.hline_start = 10;
  info.hline_int = 10;
  info.hline_stop = 40;
  info.hline_style = 0;
  OpenAndPaint(1);
  ASSERT_EQ(LabelViewportsEPS(vcols, vrows, 1, 1, records), 0);
  testing::internal::CaptureStdout();
  ASSERT_EQ(LabelViewportsPCX(vcols, vrows, 1, 1, records), 0);
  testing::internal::GetCapturedStdout();
  // Window y 10, 20, 30, 40 over 0..50 from the top: pixel rows of the page.
  const std::string eps = ReadFileText(dir.File("A.EPS"));
  PcxImage img;
  ASSERT_TRUE(ReadPcx(dir.File("A.PCX"), img));
  // In the PCX the viewport's middle row at window y = 20 keeps the pattern.
  const double py1 = 15 / 100.0 * 479, py2 = 85 / 100.0 * 479;
  const int y = int(py1 + (20 - 50) * (py2 - py1) / (0 - 50.0));
  const int row = 479 - y;
  int black = 0;
  for (int x = 200; x < 400; ++x) black += img.pixels[size_t(row) * 640 + size_t(x)] == 0;
  EXPECT_LT(black, 20);
  // In the EPS, four horizontal lines across the window (from left to right).
  int across = 0;
  for (size_t at = eps.find(" moveto\n"); at != std::string::npos; at = eps.find(" moveto\n", at + 1)) {
    const size_t next = eps.find('\n', at + 8);
    if (next != std::string::npos && eps.compare(next - 6, 6, "lineto") == 0) ++across;
  }
  EXPECT_GE(across, 4);
}

// ------------------------------------------------------------ keys
// Each test reads its own piped keys: the keyboard forgets the end of the
// previous test's input before and after, so the tests pass in one process.
class KeyLoopTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    RestartKeyInputForTest();
  }
  void TearDown() override {
    RestartKeyInputForTest();
    PageTest::TearDown();
  }
  std::string RunPcxWithKeys(const std::string& keys, int mode) {
    info.video_mode = mode;
    info.pcx_outfilename = dir.File("K.PCX");
    info.save_pcx = 1;
    OpenAndPaint(1);
    WriteFileText(dir.File("keys"), keys);
    SetBatchMode(false);
    testing::internal::CaptureStdout();
    {
      StdinFromFile in(dir.File("keys"));
      EXPECT_EQ(LabelViewportsPCX(vcols, vrows, 1, 1, records), 0);
    }
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(KeyLoopTest, CustomPaletteThenSpectrumStoresTheCustomPalette) {
  RunPcxWithKeys("1s\033", 257);
  PcxImage img;
  ASSERT_TRUE(ReadPcx(dir.File("K.PCX"), img));
  unsigned char want[768];
  custom_palette1(want);
  EXPECT_EQ(img.palette, std::vector<uint8_t>(want, want + 768));
}

TEST_F(KeyLoopTest, ReverseStoresReversedGreyRamp) {
  RunPcxWithKeys("gr", 257);  // the end of input ends the loop like Esc
  PcxImage img;
  ASSERT_TRUE(ReadPcx(dir.File("K.PCX"), img));
  for (int i = 0; i < 256; ++i) ASSERT_EQ(img.palette[size_t(i) * 3], 255 - i);
}

TEST_F(KeyLoopTest, HelpDoesNothingInSmallModes) {
  const std::string out = RunPcxWithKeys("s;\033", 257);
  EXPECT_EQ(out.find("Program RADSCOPE HELP Screen"), std::string::npos);
  // The screen kept the spectrum: entry 100 is not grey.
  EXPECT_NE(VDev().dac[300], VDev().dac[301]);
}

TEST_F(KeyLoopTest, HelpInTheLargeModesReturnsToGrey) {
  const std::string out = RunPcxWithKeys("s;x\033", 261);
  EXPECT_NE(out.find("Program RADSCOPE HELP Screen"), std::string::npos);
  EXPECT_NE(out.find("\n\n\nPress a key to return to image."), std::string::npos);
  // Back from the help the screen shows the grey palette again.
  for (int i : {1, 100, 200}) {
    EXPECT_EQ(VDev().dac[size_t(i) * 3], VDev().dac[size_t(i) * 3 + 1]) << i;
    EXPECT_EQ(VDev().dac[size_t(i) * 3], VDev().dac[size_t(i) * 3 + 2]) << i;
  }
  // The PCX palette is not touched by help (still the grey ramp).
  PcxImage img;
  ASSERT_TRUE(ReadPcx(dir.File("K.PCX"), img));
  for (int i = 0; i < 256; ++i) ASSERT_EQ(img.palette[size_t(i) * 3 + 2], i);
}

}  // namespace

namespace {

// ------------------------------------------------------------ page steps of the driver
class PageStepTest : public PlotkitTest {
 protected:
  PageRunState page;
  InfoStruct rec;
  void SetUp() override {
    PlotkitTest::SetUp();
    SetDebugMode(false);
    SetBatchMode(true);
    rec.video_mode = 257;
    rec.pcx_outfilename = "UNUSED.PCX";
    rec.save_pcx = 1;
    rec.coord_mode = kCoordDepth;
    rec.left = 0;
    rec.right = 10;
    rec.bottom = 2;
    rec.top = 2;  // no height: the viewport cannot be fitted
    rec.num_cols = rec.num_rows = 2;
    rec.Hvals = {0, 10};
    rec.Zvals = {2, 2};
    rec.Vvals = {0, -1};
    rec.image.Resize(2, 2);
  }
  void TearDown() override {
    if (page.open) TerminateGraphicsARRAY(page.vrows);
    SetBatchMode(false);
    PlotkitTest::TearDown();
  }
};

TEST_F(PageStepTest, FirstViewportThatCannotBeFittedEndsWithStatusFive) {
  testing::internal::CaptureStdout();
  const int status = DrawViewportOnPage(page, &rec, rec, true);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 5);
  EXPECT_FALSE(page.open);
  EXPECT_EQ(PageArrayRows(), 0);  // the graphics are closed
  EXPECT_NE(out.find("\nSetDataViewport() ERROR: xmin == xmax or ymin == ymax.\n"), std::string::npos);
  EXPECT_TRUE(rec.Hvals.empty());  // the record's lists are freed
}

TEST_F(PageStepTest, LaterViewportThatFailsEndsTheLoopOnly) {
  InfoStruct lead = rec;
  lead.coord_mode = kCoordRawTraces;
  lead.bottom = 0;
  lead.Vvals = {0, 1};
  lead.top = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(DrawViewportOnPage(page, &lead, lead, true), 0);
  EXPECT_EQ(DrawViewportOnPage(page, &rec, lead, false), -1);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(page.open);  // the page stays for the viewports drawn
  EXPECT_EQ(page.array_flag, 1);
  EXPECT_EQ(page.vcols, 640);
}

}  // namespace
