/*
 * Checks the path of ticks that marks a synthetic survey line, and the side files written from it.
 * SurveyTickPath builds the ticks from SurveyParams alone, and the tests compare them with
 * SurveyTraceMarked on a model built from the same parameters. WriteSurveyMrk and WriteSurveyXyz
 * then write the ticks, and the library readers GetMrkData and GetXyzData read them back. The last
 * tests run the surveygen program in a temporary folder and check that every refused or failed run
 * leaves the folder without the survey or its side files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform.h"
#include "radarfile.h"
#include "survey_file.h"
#include "survey_side.h"
#include "output_safety.h"
#include "testsupport.h"

namespace {

// One walk to check: its length in traces, how often a tick falls, the trace spacing in metres,
// the seed, and whether the path is placed at the UTM base point (kSurveyUtmEasting, Northing,
// Height) or at the origin.
struct PathCase {
  int64_t traces;
  int tick_every;
  double step;
  uint64_t seed;
  bool utm;
};

// gtest prints a case through this in failure messages, so a failing walk shows as, for example,
// "200traces_every50_seed1" instead of raw bytes.
void PrintTo(const PathCase& c, std::ostream* os) {
  *os << c.traces << "traces_every" << c.tick_every << "_seed" << c.seed << (c.utm ? "_utm" : "");
}

class TickPath : public testing::TestWithParam<PathCase> {};

// Ticks sit on the marked traces; the walk moves forward along X with
// spacings inside +-40 % of the nominal one, and they do vary.
TEST_P(TickPath, TicksOnMarkedTracesWithVaryingSpacing) {
  const PathCase& c = GetParam();
  SurveyParams p;
  p.traces = c.traces;
  p.tick_every = c.tick_every;
  p.trace_step_m = c.step;
  p.seed = c.seed;
  SurveyModel m = BuildSurveyModel(p);
  // The path comes from the parameters, not from the model, so the count check below shows that
  // both apply the same marking rule.
  std::vector<SurveyTick> ticks = SurveyTickPath(p, c.utm);
  int64_t marked = 0;
  // Each true adds one, so this counts the marked traces; for 200 traces with a tick every 50 it
  // counts traces 0, 50, 100 and 150, which is 4.
  for (int64_t t = 0; t < c.traces; ++t) marked += SurveyTraceMarked(m, t);
  ASSERT_EQ(int64_t(ticks.size()), marked);
  // The spacing if every trace step were exact; the first case gives 50 * 0.02 = 1.0 m between
  // ticks.
  const double nominal = c.tick_every * c.step;
  double smallest = 1e300, largest = 0;
  // The walk starts exactly on the base point; only later ticks drift along X.
  EXPECT_NEAR(ticks[0].x, c.utm ? kSurveyUtmEasting : 0.0, 1e-9);
  for (size_t i = 0; i < ticks.size(); ++i) {
    EXPECT_EQ(ticks[i].trace, int64_t(i) * c.tick_every);
    EXPECT_TRUE(SurveyTraceMarked(m, ticks[i].trace));
    // Across the line the path may wander by up to 3 cm, and in height by up to 0.5 m.
    EXPECT_NEAR(ticks[i].y, c.utm ? kSurveyUtmNorthing : 0.0, 0.0301);
    EXPECT_NEAR(ticks[i].z, c.utm ? kSurveyUtmHeight : 0.0, 0.5001);
    if (i == 0) continue;
    double d = ticks[i].x - ticks[i - 1].x;
    // Rounding to 0.1 mm may move a spacing by that much.
    EXPECT_GE(d, nominal * (1 - kSurveyTickSpread) - 1e-4) << "tick " << i;
    EXPECT_LE(d, nominal * (1 + kSurveyTickSpread) + 1e-4) << "tick " << i;
    smallest = std::min(smallest, d);
    largest = std::max(largest, d);
  }
  // With few spacings the spread may by chance stay narrow, so the walks of 4 and 3 ticks skip
  // this check; the others have 101 and 200 ticks.
  if (ticks.size() > 5) {
    EXPECT_GT(largest - smallest, 0.2 * nominal);
  }
}

// The same seed and spacing appear with and without UTM, and one long line of 100000 traces has
// large coordinates on every tick.
INSTANTIATE_TEST_SUITE_P(Walks, TickPath,
                         testing::Values(PathCase{200, 50, 0.02, 1, false}, PathCase{1001, 10, 0.05, 7, false},
                                         PathCase{1001, 10, 0.05, 7, true}, PathCase{7, 3, 0.5, 2, true},
                                         PathCase{100000, 500, 0.01, 3, true}));

TEST(TickPath, SameSeedSamePathOtherSeedOtherPath) {
  SurveyParams p;
  p.traces = 500;
  p.tick_every = 20;
  auto xs = [](const std::vector<SurveyTick>& ticks) {
    std::vector<double> v;
    for (const SurveyTick& t : ticks) v.push_back(t.x);
    return v;
  };
  // Only the X values are compared, since X is the coordinate the seeded walk moves.
  std::vector<double> a = xs(SurveyTickPath(p, false));
  EXPECT_EQ(a, xs(SurveyTickPath(p, false)));
  p.seed = 2;
  EXPECT_NE(a, xs(SurveyTickPath(p, false)));
  // No tick interval gives an empty path, just as SurveyTraceMarked then marks no trace.
  p.tick_every = 0;
  EXPECT_TRUE(SurveyTickPath(p, false).empty());
}

// What the library's side-file readers get back is exactly the path.
TEST(SurveySideFiles, ReadBackEqualThePath) {
  TempDir dir;
  SurveyParams p;
  p.traces = 2000;
  p.tick_every = 100;
  p.seed = 5;
  for (bool utm : {false, true}) {
    std::vector<SurveyTick> ticks = SurveyTickPath(p, utm);
    // Both passes write to the same two names, so the UTM pass replaces the files of the first
    // pass.
    std::string mrk = dir.File("line.mrk"), xyz = dir.File("line.xyz"), error;
    ASSERT_EQ(WriteSurveyMrk(mrk.c_str(), ticks, &error), 0) << error;
    ASSERT_EQ(WriteSurveyXyz(xyz.c_str(), ticks, &error), 0) << error;
    int n_mrk = 0, n_xyz = 0;
    std::vector<int> marks;
    std::vector<std::array<double, 3>> points;
    ASSERT_EQ(GetMrkData(mrk.c_str(), &n_mrk, &marks), 0);
    ASSERT_EQ(GetXyzData(xyz.c_str(), &n_xyz, &points), 0);
    ASSERT_EQ(size_t(n_mrk), ticks.size());
    ASSERT_EQ(size_t(n_xyz), ticks.size());
    for (size_t i = 0; i < ticks.size(); ++i) {
      EXPECT_EQ(marks[i], ticks[i].trace);
      // Exact equality of doubles: the written text must carry enough digits that reading it back
      // gives the very same value.
      EXPECT_EQ(points[i][0], ticks[i].x);
      EXPECT_EQ(points[i][1], ticks[i].y);
      EXPECT_EQ(points[i][2], ticks[i].z);
    }
    std::string text = ReadFileText(xyz);
    // 2000 traces with a tick every 100 give ticks on traces 0 to 1900, so the text opens with the
    // count 20 on a line of its own, ended by CR LF.
    EXPECT_EQ(text.rfind("20\r\n", 0), 0u) << text.substr(0, 40);
    // Full numbers, never an exponent, however large the coordinates.
    EXPECT_EQ(text.find('e'), std::string::npos) << text.substr(0, 80);
    if (utm) {
      // The first point line follows the count directly and begins with its X, followed by two
      // spaces.
      EXPECT_EQ(text.find("\r\n486512.25  "), 2u) << text.substr(0, 80);
    } else {
      // Without UTM the first X is written as a bare 0, with no decimal point.
      EXPECT_EQ(text.find("\r\n0  "), 2u) << text.substr(0, 80);
    }
  }
}

TEST(SurveySideFiles, RefusesWhatNoReaderTakesAndLeavesNothingBehind) {
  TempDir dir;
  std::string error;
  // A single tick is refused by both writers, so each side file needs at least two ticks.
  std::vector<SurveyTick> one = {{0, 0, 0, 0}};
  EXPECT_EQ(WriteSurveyMrk(dir.File("a.mrk").c_str(), one, &error), -1);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(WriteSurveyXyz(dir.File("a.xyz").c_str(), one, &error), -1);
  // A trace number of 2^31 does not fit the int marks that GetMrkData returns, so the writer
  // refuses it.
  std::vector<SurveyTick> far = {{0, 0, 0, 0}, {int64_t(1) << 31, 1, 0, 0}};
  error.clear();
  EXPECT_EQ(WriteSurveyMrk(dir.File("a.mrk").c_str(), far, &error), -1);
  EXPECT_FALSE(error.empty());
  std::vector<SurveyTick> two = {{0, 0, 0, 0}, {5, 1, 0, 0}};
  // A folder that does not exist gives kSurveyWriteFailed, a code apart from the -1 of refused
  // input.
  EXPECT_EQ(WriteSurveyMrk(dir.File("none/a.mrk").c_str(), two, &error), kSurveyWriteFailed);
  EXPECT_EQ(WriteSurveyXyz(dir.File("none/a.xyz").c_str(), two, &error), kSurveyWriteFailed);
  // None of the refused or failed writes above left a file under the names it was given.
  EXPECT_FALSE(PathExists(dir.File("a.mrk")));
  EXPECT_FALSE(PathExists(dir.File("a.xyz")));
}

TEST(SurveygenProgram, WritesSideFilesOfTheTicks) {
  TempDir dir;
  RunResult r = RunProgram("surveygen",
                           {"--traces=301", "--ticks=30", "--samples=64", "--mrk=line.mrk", "--xyz=line.xyz", "--utm",
                            "--format=dt1", "line.dt1"},
                           dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  // 301 traces with a tick every 30 put ticks on traces 0, 30, ..., 300, which makes 11.
  EXPECT_NE(r.out.find("line.mrk: 11 ticks"), std::string::npos) << r.out;
  SurveyParams p;
  p.traces = 301;
  p.tick_every = 30;
  // The program's path must equal the library's for the same parameters; everything not set here
  // comes from the defaults on both sides.
  std::vector<SurveyTick> want = SurveyTickPath(p, true);
  int n = 0;
  std::vector<int> marks;
  std::vector<std::array<double, 3>> points;
  ASSERT_EQ(GetMrkData(dir.File("line.mrk").c_str(), &n, &marks), 0);
  ASSERT_EQ(GetXyzData(dir.File("line.xyz").c_str(), &n, &points), 0);
  ASSERT_EQ(points.size(), want.size());
  EXPECT_EQ(marks.back(), 300);
  EXPECT_EQ(points.back()[0], want.back().x);

  // Too few ticks, or a side file without a name: nothing is written.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--ticks=0", "--mrk=x.mrk", "x.dzt"}, {"--traces=40", "--xyz=x.xyz", "x.dzt"},
        {"--mrk=", "x.dzt"}, {"--utm=yes", "x.dzt"}}) {
    RunResult b = RunProgram("surveygen", bad, dir.path);
    EXPECT_EQ(b.status, 1);
    EXPECT_NE(b.err.find("usage: surveygen"), std::string::npos);
  }
  // The survey named in the refused runs was not written either.
  for (const char* name : {"x.dzt", "x.mrk", "x.xyz"}) EXPECT_FALSE(PathExists(dir.File(name))) << name;
}

// A short survey with ticks every 10 traces, with `args` added.
RunResult RunShortSurvey(const TempDir& dir, const std::vector<std::string>& args) {
  // 60 traces with a tick every 10 give six ticks, and 32 samples keep every run small.
  std::vector<std::string> full = {"--traces=60", "--ticks=10", "--samples=32"};
  full.insert(full.end(), args.begin(), args.end());
  return RunProgram("surveygen", full, dir.path);
}

// Files of one run that name the same file (in any case) are refused
// before anything is written.
TEST(SurveygenProgram, RefusesFilesThatNameEachOther) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--mrk=LINE.dzt", "line.dzt"}, {"--xyz=line.DZT", "line.dzt"},
        {"--mrk=a.mrk", "--xyz=A.MRK", "line.dzt"}, {"--format=dt1", "--xyz=LINE.hd", "line.dt1"}}) {
    // A fresh folder for each case, so the empty-folder check sees only that run.
    TempDir dir;
    RunResult r = RunShortSurvey(dir, args);
    EXPECT_EQ(r.status, 1) << args.front() << r.out;
    EXPECT_NE(r.err.find("name the same file"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: surveygen"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFolderFiles(dir.path).size(), 0u) << args.front();
  }
}

// A side file that cannot be written leaves neither the survey nor the
// other side file behind.
TEST(SurveygenProgram, UnwritableSideFileLeavesNothing) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--mrk=none/x.mrk", "--xyz=x.xyz", "x.dzt"},
        {"--mrk=x.mrk", "--xyz=none/x.xyz", "x.dzt"},
        {"--format=dt1", "--mrk=x.mrk", "--xyz=none/x.xyz", "x.dt1"}}) {
    TempDir dir;
    RunResult r = RunShortSurvey(dir, args);
    // Status 2 marks a failed write, apart from the status 1 of a usage error.
    EXPECT_EQ(r.status, 2) << args.front() << r.out;
    EXPECT_NE(r.err.find("surveygen: none/x."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" cannot be written: the folder none does not exist.\n"), std::string::npos) << r.err;
    // Neither the survey nor the side file that could be written is left behind.
    EXPECT_EQ(ReadFolderFiles(dir.path).size(), 0u) << args.front();
  }
}

}  // namespace
