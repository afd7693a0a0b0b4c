// The demonstration page: the screen picture, the EPS and the HP-GL.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport.h"

namespace {

TEST(Pkdemo, WritesScreenEpsAndHpgl) {
  TempDir dir;
  const RunResult r = RunProgram("pkdemo", {dir.path}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("screen mode 261 (1024 x 768, 256 colours)"), std::string::npos) << r.out;
  const std::string ppm = ReadFileText(dir.File("pkdemo_screen.ppm"));
  EXPECT_EQ(ppm.rfind("P6\n1024 768\n255\n", 0), 0u);
  EXPECT_EQ(ppm.size(), 16 + 1024u * 768u * 3u);
  const std::string eps = ReadFileText(dir.File("pkdemo.eps"));
  EXPECT_EQ(eps.rfind("%!PS-Adobe-3.0 EPSF-3.0\n", 0), 0u);
  EXPECT_NE(eps.find("lineto"), std::string::npos);
  const std::string plt = ReadFileText(dir.File("pkdemo.plt"));
  EXPECT_EQ(plt.rfind("IN;IP280,320,9880,7520;SC;PA;", 0), 0u);
  EXPECT_EQ(plt.substr(plt.size() - 7), "PU;PG;\n");
}

// A mode the adapter cannot set (a Tseng mode, modes outside the table,
// VESA modes on a plain VGA) falls back to mode 18, and so does VESA mode
// 263, which leaves the adapter in its text mode: both pages are drawn on
// 640 x 480, their screens written whole, and the console says which mode
// was asked and that mode 18 was drawn instead.
struct FallbackCase {
  int mode;
  const char* adapter;  // GPR_ADAPTER, or "" for the default one
  const char* why;      // the console's words after "Screen mode N "
};
void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.mode << " " << c.adapter; }

class PkdemoFallback : public testing::TestWithParam<FallbackCase> {};

TEST_P(PkdemoFallback, DrawsBothPagesOnMode18AndSaysSo) {
  const FallbackCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> env{"GPR_LABEL_LOG=" + dir.File("labels.log")};
  if (*c.adapter != '\0') env.push_back(std::string("GPR_ADAPTER=") + c.adapter);
  const RunResult r = RunProgram("pkdemo", {"--mode=" + std::to_string(c.mode), dir.path}, dir.path, "", env);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* page : {"test page", "text page"})
    EXPECT_NE(r.out.find(std::string("PLOTKIT ") + page + ", screen mode 18 (640 x 480, 16 colours)"),
              std::string::npos)
        << r.out;
  EXPECT_NE(r.out.find("Screen mode " + std::to_string(c.mode) + " " + c.why + ": mode 18 is drawn instead\n"),
            std::string::npos)
      << r.out;
  for (const char* file : {"pkdemo_screen.ppm", "pkdemo_text_screen.ppm"}) {
    const std::string ppm = ReadFileText(dir.File(file));
    EXPECT_EQ(ppm.rfind("P6\n640 480\n255\n", 0), 0u) << file;
    EXPECT_EQ(ppm.size(), 15 + 640u * 480u * 3u) << file;
  }
  // Every label logged lies on the 640 x 480 screen it was drawn on.
  std::istringstream log(ReadFileText(dir.File("labels.log")));
  int labels = 0;
  for (std::string line; std::getline(log, line);) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int max_x = 0, max_y = 0;
    if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %d %d", &x0, &y0, &x1, &y1, &max_x, &max_y) != 6) continue;
    ++labels;
    EXPECT_EQ(max_x, 639) << line;
    EXPECT_EQ(max_y, 479) << line;
  }
  EXPECT_GT(labels, 0);
}

constexpr const char* kCannotSet = "cannot be set on this adapter";
INSTANTIATE_TEST_SUITE_P(Modes, PkdemoFallback,
                         testing::Values(FallbackCase{56, "", kCannotSet}, FallbackCase{1024, "", kCannotSet},
                                         FallbackCase{8514, "", kCannotSet}, FallbackCase{257, "vga", kCannotSet},
                                         FallbackCase{264, "", kCannotSet}, FallbackCase{1, "", kCannotSet},
                                         FallbackCase{263, "", "leaves the adapter in text mode"}),
                         [](const testing::TestParamInfo<FallbackCase>& i) {
                           return "Mode" + std::to_string(i.param.mode) +
                                  (*i.param.adapter != '\0' ? std::string("On") + i.param.adapter : std::string());
                         });

// A mode that is no whole number, or 0 (the in-memory page, which has no
// size of its own), is refused before anything is drawn: status 1, the
// value named, the folder left empty.  Drawn, it gave 0 x 0 screens.
class PkdemoRefusesMode : public testing::TestWithParam<const char*> {};

TEST_P(PkdemoRefusesMode, NamesTheValueAndWritesNothing) {
  TempDir dir;
  const std::string out = dir.File("out");
  std::filesystem::create_directory(out);
  const std::string option = std::string("--mode=") + GetParam();
  for (const std::vector<std::string>& args : {std::vector<std::string>{option, out}, {option, "--screen"}}) {
    const RunResult r = RunProgram("pkdemo", args, dir.path, "", {"GPR_HEADLESS=1"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("pkdemo: " + option + " is not a screen mode"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("PLOTKIT"), std::string::npos) << r.out;
  }
  EXPECT_TRUE(std::filesystem::is_empty(out));
}

INSTANTIATE_TEST_SUITE_P(Values, PkdemoRefusesMode, testing::Values("0", "abc", "", "-0", "18abc", "1e3"),
                         [](const testing::TestParamInfo<const char*>& i) {
                           std::string name;
                           for (const char* p = i.param; *p != '\0'; ++p)
                             name += (*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'z') ? *p : '_';
                           return "Value" + (name.empty() ? std::string("Empty") : name) + "_" +
                                  std::to_string(i.index);
                         });

TEST(Pkdemo, NeedsAFolder) {
  TempDir dir;
  EXPECT_EQ(RunProgram("pkdemo", {}, dir.path).status, 1);
  EXPECT_EQ(RunProgram("pkdemo", {dir.File("missing/folder")}, dir.path).status, 2);
}

// The test and text pages take their font files from the suite's fonts
// folder, or from the folder GPR_FONT_DIR names.
TEST(Pkdemo, TextPageUsesTheFontsFolderOrGprFontDir) {
  TempDir dir;
  const std::string fonts = std::string(GPR_SOURCE_DIR) + "/lib/plotkit/fonts";
  const std::string copy = dir.File("copy"), empty = dir.File("empty");
  std::filesystem::create_directory(copy);
  std::filesystem::create_directory(empty);
  for (const char* f : {"romtrplx.fon", "eqnsmplx.fon"}) std::filesystem::copy_file(fonts + "/" + f, copy + "/" + f);
  std::string text[3], plt[3];
  const std::vector<std::string> envs[3] = {{"GPR_FONT_DIR"}, {"GPR_FONT_DIR=" + copy}, {"GPR_FONT_DIR=" + empty}};
  for (int i = 0; i < 3; ++i) {
    const std::string out = dir.File("out" + std::to_string(i));
    std::filesystem::create_directory(out);
    const RunResult r = RunProgram("pkdemo", {out}, dir.path, "", envs[i]);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("PLOTKIT text page, screen mode 261"), std::string::npos) << r.out;
    text[i] = ReadFileText(out + "/pkdemo_text.plt");
    plt[i] = ReadFileText(out + "/pkdemo.plt");
    EXPECT_EQ(ReadFileText(out + "/pkdemo_text.eps").rfind("%!PS-Adobe-3.0 EPSF-3.0\n", 0), 0u);
    EXPECT_EQ(ReadFileText(out + "/pkdemo_text_screen.ppm").size(), 16 + 1024u * 768u * 3u);
  }
  EXPECT_GT(text[0].size(), 10000u);
  EXPECT_EQ(text[1], text[0]) << "the same fonts from another folder";
  EXPECT_NE(text[2], text[0]) << "no font files: the built-in font throughout";
  // The test page carries labels in the font files as well.
  EXPECT_EQ(plt[1], plt[0]);
  EXPECT_NE(plt[2], plt[0]) << "no font files: the test page's labels in the built-in font";
}

}  // namespace
