// RADSCOPE run end to end on a small DZT: the page files it writes, its exit
// statuses, the keys of the page loop, and the screen pictures it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "output_safety.h"
#include "pcx_io.h"
#include "plotkit.h"
#include "radscope_draw.h"
#include "radscope_info.h"
#include "radscope_page.h"
#include "png_picture.h"
#include "testsupport.h"

namespace {

// The palette at the end of a PCX file, and its size from the header.
struct PcxFacts {
  bool ok = false;
  int w = 0, h = 0;
  std::vector<uint8_t> palette;
};
PcxFacts ReadPcxFacts(const std::string& path) {
  PcxFacts f;
  const std::vector<uint8_t> b = ReadFileBytes(path);
  if (b.size() < 128 + 769 || b[0] != 10 || b[b.size() - 769] != 0x0C) return f;
  f.w = b[8] + 256 * b[9] + 1;
  f.h = b[10] + 256 * b[11] + 1;
  f.palette.assign(b.end() - 768, b.end());
  f.ok = true;
  return f;
}

class PageRunTest : public testing::Test {
 protected:
  TempDir dir;
  // A generated line (layers and diffractions over a grey mean) with its
  // tick marks and their surveyed positions.
  void SetUp() override {
    const RunResult r = RunProgram("surveygen", {"--traces=120", "--samples=128", "--ticks=40", "--mrk=LINE.MRK",
                                                 "--xyz=LINE.XYZ", "LINE.DZT"},
                                   dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  // A command file for the line with `extra` keyword lines.
  void Cmd(const std::string& name, const std::string& extra, bool batch = true) {
    std::string text = "data_infilename = \"LINE.DZT\"\ndisplay_none = \"TRUE\"\nvideo_mode = 257\n";
    if (batch) text += "batch = \"TRUE\"\n";
    WriteFileText(dir.File(name), text + extra);
  }
  RunResult Run(const std::vector<std::string>& args, const std::string& keys = "",
                const std::vector<std::string>& env = {}) {
    return RunProgram("radscope", args, dir.path, keys, env);
  }
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& [name, bytes] : ReadFolderFiles(dir.path)) names.insert(name);
    return names;
  }
};

TEST_F(PageRunTest, BatchRunWritesEpsAndPcx) {
  Cmd("VIEW.CMD", "eps_outfilename = \"PAGE.EPS\"\npcx_outfilename = \"PAGE.PCX\"\ntitle = \"Line\"\n");
  const RunResult r = Run({"VIEW.CMD"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("PCX file PAGE.PCX saved to disk."), std::string::npos);
  const std::string eps = ReadFileText(dir.File("PAGE.EPS"));
  EXPECT_EQ(eps.rfind("%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 72 72 540 696\r\n", 0), 0u);
  EXPECT_NE(eps.find("/picstr 640 string def\r\n640 480 8\r\n"), std::string::npos);
  const PcxFacts pcx = ReadPcxFacts(dir.File("PAGE.PCX"));
  ASSERT_TRUE(pcx.ok);
  EXPECT_EQ(pcx.w, 640);
  EXPECT_EQ(pcx.h, 480);
  EXPECT_EQ(Files(), (std::set<std::string>{"LINE.DZT", "LINE.MRK", "LINE.XYZ", "VIEW.CMD", "PAGE.EPS", "PAGE.PCX",
                                            "RADSCOPE.LOG"}));
}

// The EPS page fails as it is written (the disk full: every file is
// limited to 300 kB, which the PCX page fits in and the EPS page does not).
TEST_F(PageRunTest, UnwrittenEpsGivesStatusSevenAndPcxIsStillWritten) {
  Cmd("VIEW.CMD", "eps_outfilename = \"PAGE.EPS\"\npcx_outfilename = \"PAGE.PCX\"\n");
  const ChildResult r = RunUnderFileLimit("radscope", {"VIEW.CMD"}, dir.path, 300 * 1024);
  EXPECT_EQ(r.status, kRadscopeExitPageNotWritten) << r.out << r.err;
  EXPECT_NE(r.out.find("LabelViewportsEPS() ERROR: fprintf() to EPS file returned EOF."), std::string::npos) << r.out;
  EXPECT_TRUE(ReadPcxFacts(dir.File("PAGE.PCX")).ok);
  EXPECT_FALSE(PathExists(dir.File("PAGE.EPS")));
  EXPECT_NE(ReadFileText(dir.File("RADSCOPE.LOG")).find("LabelViewportsEPS() ERROR: fprintf() to EPS file"),
            std::string::npos);
}

// A page file that cannot be made (in a missing folder) is refused before
// any page is drawn, naming it and why: neither page is written.
TEST_F(PageRunTest, PageInAMissingFolderIsRefusedBeforeThePage) {
  for (const char* pages : {"eps_outfilename = \"PAGE.EPS\"\npcx_outfilename = \"NOWHERE/PAGE.PCX\"\n",
                            "eps_outfilename = \"NOWHERE/PAGE.EPS\"\npcx_outfilename = \"PAGE.PCX\"\n"}) {
    Cmd("VIEW.CMD", pages);
    const RunResult r = Run({"VIEW.CMD"});
    EXPECT_EQ(r.status, kRadscopeExitPageNotWritten) << r.out << r.err;
    EXPECT_NE(r.out.find(" cannot be written: the folder NOWHERE does not exist.\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("retreiving data"), std::string::npos) << r.out;
    EXPECT_NE(ReadFileText(dir.File("RADSCOPE.LOG")).find(" cannot be written: the folder NOWHERE does not exist."),
              std::string::npos);
    EXPECT_FALSE(PathExists(dir.File("PAGE.EPS")));
    EXPECT_FALSE(PathExists(dir.File("PAGE.PCX")));
  }
}

TEST_F(PageRunTest, FailedDrawingOfTheFirstViewportGivesStatusSix) {
  // Single wiggles cannot be drawn on a depth section.
  Cmd("VIEW.CMD", "mrk_infilename = \"LINE.MRK\"\nxyz_infilename = \"LINE.XYZ\"\ncoord_mode = 2\nnum_layers = 1\n"
                  "layer_rdp[] = 9\nlayer_mode[] = \"I\"\npcx_outfilename = \"PAGE.PCX\"\nnum_wiggles = 1\n"
                  "wiggle_traceval[] = 2\n");
  const RunResult r = Run({"VIEW.CMD"});
  EXPECT_EQ(r.status, 6) << r.out << r.err;
  EXPECT_NE(r.out.find("\nPlotSelectWiggles8() ERROR: Cannot plot wiggles for DISTANCE-DISTANCE mode.\n"),
            std::string::npos);
  EXPECT_NE(ReadFileText(dir.File("RADSCOPE.LOG")).find("Program terminated with an ERROR."), std::string::npos);
  EXPECT_FALSE(PathExists(dir.File("PAGE.PCX")));
}

TEST_F(PageRunTest, PageFilesCutShortByAFullDiskAreNotLeftBehind) {
  Cmd("VIEW.CMD", "eps_outfilename = \"PAGE.EPS\"\npcx_outfilename = \"PAGE.PCX\"\n");
  const FolderFiles before = ReadFolderFiles(dir.path);
  // Room for the log, not for the pages.
  const ChildResult r = RunUnderFileLimit("radscope", {"VIEW.CMD"}, dir.path, 20000);
  EXPECT_EQ(r.status, kRadscopeExitPageNotWritten) << r.out << r.err;
  EXPECT_NE(r.out.find("LabelViewportsEPS() ERROR: fprintf() to EPS file returned EOF."), std::string::npos);
  EXPECT_NE(r.out.find("ERRORS encountered saving PCX file!"), std::string::npos);
  EXPECT_EQ(r.out.find("saved to disk"), std::string::npos);
  EXPECT_EQ(FolderChanges(before, ReadFolderFiles(dir.path), {"RADSCOPE.LOG"}), "");
}

TEST_F(PageRunTest, LaterViewportFailureKeepsStatusZero) {
  Cmd("VIEW.CMD", "pcx_outfilename = \"PAGE.PCX\"\nnext_cmd_filename = \"TWO.CMD\"\nvx2 = 60\n");
  WriteFileText(dir.File("TWO.CMD"), "data_infilename = \"MISSING.DZT\"\nvx1 = 70\n");
  const RunResult r = Run({"VIEW.CMD"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(ReadPcxFacts(dir.File("PAGE.PCX")).ok);
}

TEST_F(PageRunTest, NonBatchRunAtEndOfInputFinishesAndWritesBoth) {
  Cmd("VIEW.CMD", "eps_outfilename = \"PAGE.EPS\"\npcx_outfilename = \"PAGE.PCX\"\n", false);
  const RunResult r = Run({"VIEW.CMD"}, "");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(PathExists(dir.File("PAGE.EPS")));
  EXPECT_TRUE(ReadPcxFacts(dir.File("PAGE.PCX")).ok);
}

struct KeyRun {
  const char* name;
  const char* keys;
  int entry;                   // palette entry looked at
  std::array<int, 3> colour;   // its colour in the PCX
};
void PrintTo(const KeyRun& c, std::ostream* os) { *os << c.name; }
class PageRunKeysTest : public PageRunTest, public testing::WithParamInterface<KeyRun> {};

TEST_P(PageRunKeysTest, PcxStoresThePaletteTheKeysChose) {
  Cmd("VIEW.CMD", "pcx_outfilename = \"PAGE.PCX\"\n", false);
  const RunResult r = Run({"VIEW.CMD"}, GetParam().keys, {"GPR_SCREENSHOT=" + dir.File("shot")});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const PcxFacts pcx = ReadPcxFacts(dir.File("PAGE.PCX"));
  ASSERT_TRUE(pcx.ok);
  const size_t e = size_t(GetParam().entry) * 3;
  EXPECT_EQ((std::array<int, 3>{pcx.palette[e], pcx.palette[e + 1], pcx.palette[e + 2]}), GetParam().colour);
}

// custom_palette1 entry 10: (255 - 40, 40, 0).
INSTANTIATE_TEST_SUITE_P(Keys, PageRunKeysTest,
                         testing::Values(KeyRun{"CustomThenSpectrum", "1s\033", 10, {215, 40, 0}},
                                         KeyRun{"Reverse", "r\033", 10, {245, 245, 245}},
                                         KeyRun{"ReverseThenGrey", "rg\033", 10, {10, 10, 10}},
                                         KeyRun{"NoKeys", "", 10, {10, 10, 10}}),
                         [](const testing::TestParamInfo<KeyRun>& i) { return std::string(i.param.name); });

// A caption or page number the EPS page does not print as asked is named,
// with the reason, in one line on the screen and one in the log; a text
// printed as asked is not named.
struct PageTextNoteCase {
  const char* name;
  const char* keys;                  // keyword lines besides the EPS file's
  std::vector<std::string> lines;    // the lines said, each once
  std::vector<std::string> unnamed;  // texts no line names
};
void PrintTo(const PageTextNoteCase& c, std::ostream* os) { *os << c.name; }
class PageTextNoteTest : public PageRunTest, public testing::WithParamInterface<PageTextNoteCase> {};

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

TEST_P(PageTextNoteTest, NamesTheTextAndWhy) {
  const PageTextNoteCase& c = GetParam();
  Cmd("VIEW.CMD", std::string("eps_outfilename = \"PAGE.EPS\"\n") + c.keys);
  const RunResult r = Run({"VIEW.CMD"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_TRUE(PathExists(dir.File("PAGE.EPS")));
  const std::string log = ReadFileText(dir.File("RADSCOPE.LOG"));
  for (const std::string& line : c.lines) {
    EXPECT_EQ(Count(r.out, line + "\n"), 1u) << line << "\n" << r.out;
    // The log is a DOS text file.
    EXPECT_EQ(Count(log, "\n" + line + "\r\n"), 1u) << line << "\n" << log;
  }
  for (const std::string& text : c.unnamed) {
    EXPECT_EQ(r.out.find("RADSCOPE: " + text), std::string::npos) << r.out;
    EXPECT_EQ(log.find("RADSCOPE: " + text), std::string::npos) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PageTextNoteTest,
    testing::Values(
        // A portrait page prints no caption along its long edge; the page
        // number finds its place.
        PageTextNoteCase{"LongEdgeCaptionOnAPortraitPage",
                         "portrait = \"TRUE\"\ncaption_long_edge = \"TRUE\"\ncaption = \"Line 7 of the survey\"\n"
                         "pagenum = \"Page 12\"\n",
                         {"RADSCOPE: caption \"Line 7 of the survey\" not printed: caption_long_edge is on, and a "
                          "portrait page has no caption along its long edge."},
                         {"page number"}},
        // The image leaves a strip of about 56 points under the caption's
        // corner: three lines of 24 points need 81, of 14 points 47.
        PageTextNoteCase{"CaptionSetSmaller",
                         "vx1 = 12\nvx2 = 132\nvy1 = 1\nvy2 = 99\ncaption = \"Line 7\"\n\"of the survey\"\n\"in time\"\n"
                         "caption_font_size = 24\npagenum = \"Page 12\"\npagenum_left_edge = 1.25\n"
                         "pagenum_bottom_edge = 1\n",
                         {"RADSCOPE: caption \"Line 7\" set in 14 points instead of 24: the page has no free place for "
                          "it at its size."},
                         {"page number"}},
        // The image covers the page but for a margin thinner than any text.
        PageTextNoteCase{"NoFreePlaceAtAll",
                         "vx1 = 1\nvx2 = 132\nvy1 = 1\nvy2 = 99\ncaption = \"Line 7 of the survey\"\n\"in time\"\n"
                         "caption_font_size = 18\npagenum = \"Page 12\"\n",
                         {"RADSCOPE: caption \"Line 7 of the survey\" printed where asked, over the data, a frame, a "
                          "tick or a label: the page has no free place for it, even at half its size.",
                          "RADSCOPE: page number \"Page 12\" printed where asked, over the data, a frame, a tick or a "
                          "label: the page has no free place for it, even at half its size."},
                         {}}),
    [](const testing::TestParamInfo<PageTextNoteCase>& i) { return std::string(i.param.name); });

// The last screen picture the run left.
RgbPicture LastPicture(const TempDir& dir, const std::string& prefix) {
  RgbPicture last;
  for (int n = 1; n < 100; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "-%04d.png", n);
    RgbPicture p = ReadPngPicture(dir.File(prefix + name));
    if (!p.ok) break;
    last = std::move(p);
  }
  return last;
}

TEST_F(PageRunTest, ScreenOnlyRunShowsThePageOnBlack) {
  Cmd("VIEW.CMD", "vx1 = 20\nvx2 = 110\nvy1 = 20\nvy2 = 80\n");
  const RunResult r = Run({"VIEW.CMD"}, "", {"GPR_SCREENSHOT=" + dir.File("shot")});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const RgbPicture p = LastPicture(dir, "shot");
  ASSERT_TRUE(p.ok);
  ASSERT_EQ(p.w, 640);
  ASSERT_EQ(p.h, 480);
  // Black around the viewport, data inside it, white ink for the frame.
  EXPECT_EQ(p.At(5, 5), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(p.At(630, 470), (std::array<int, 3>{0, 0, 0}));
  int data = 0;
  for (int y = 150; y < 330; ++y)
    for (int x = 150; x < 500; ++x) data += p.At(x, y)[0] > 20;
  EXPECT_GT(data, 30000);
  int white = 0;
  for (int x = 0; x < 640; ++x)
    for (int y = 0; y < 480; ++y) white += p.At(x, y) == std::array<int, 3>{255, 255, 255};
  EXPECT_GT(white, 400);  // the frame
  EXPECT_EQ(Files().count("PAGE.PCX"), 0u);
}

TEST_F(PageRunTest, HelpKeyInModeTwoSixtyOneShowsHelpAndReturnsInGrey) {
  Cmd("VIEW.CMD", "video_mode = 261\n", false);
  const RunResult r = Run({"VIEW.CMD"}, "s\033OPx\033", {"GPR_SCREENSHOT=" + dir.File("shot")});  // F1 as a terminal sends it
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Program RADSCOPE HELP Screen"), std::string::npos);
  EXPECT_NE(r.out.find("<Esc>      to end program"), std::string::npos);
  // The last picture (at the end of the key loop) is grey again: the
  // data in the viewport has equal red, green and blue.
  const RgbPicture p = LastPicture(dir, "shot");
  ASSERT_TRUE(p.ok);
  ASSERT_EQ(p.w, 1024);
  int grey = 0, coloured = 0;
  for (int y = 200; y < 500; y += 3)
    for (int x = 200; x < 800; x += 3) {
      const auto c = p.At(x, y);
      (c[0] == c[1] && c[1] == c[2] ? grey : coloured)++;
    }
  EXPECT_EQ(coloured, 0);
  EXPECT_GT(grey, 1000);
}

TEST_F(PageRunTest, HelpKeyInModeTwoFiftySevenDoesNothing) {
  Cmd("VIEW.CMD", "", false);
  const RunResult r = Run({"VIEW.CMD"}, "s\033OP\033", {"GPR_SCREENSHOT=" + dir.File("shot")});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("Program RADSCOPE HELP Screen"), std::string::npos);
}

}  // namespace
