// The demonstration page: the screen picture, the EPS and the HP-GL.
#include <gtest/gtest.h>

#include <string>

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

TEST(Pkdemo, FallsBackOnAModeTheAdapterLacksAndNeedsAFolder) {
  TempDir dir;
  const RunResult r = RunProgram("pkdemo", {"--mode=56", dir.path}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("screen mode 18 (640 x 480, 16 colours)"), std::string::npos) << r.out;
  EXPECT_EQ(RunProgram("pkdemo", {}, dir.path).status, 1);
  EXPECT_EQ(RunProgram("pkdemo", {dir.File("missing/folder")}, dir.path).status, 2);
}

}  // namespace
