// GRIDFILL's parameters: the command file, the input points, the output
// positions, the range test and the refusals, each with its status.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "cmd_frame.h"
#include "gridfill.h"
#include "gridfill_points.h"
#include "testsupport.h"

namespace {

// Five points in three columns: X runs 0 to 100 in steps of 25, Y 0 to 4 and Z 0 to 8. kDecreasing
// has the same Y and Z, with X running back from 100 to 0.
const char kIncreasing[] = "5\n0 0 0\n25 1 2\n50 2 4\n75 3 6\n100 4 8\n";
const char kDecreasing[] = "5\n100 0 0\n75 1 2\n50 2 4\n25 3 6\n0 4 8\n";

// Runs GetParameters on a command file in a folder of its own that holds
// the input file "in.xyz"; names in the command file are relative to it.
struct ParamsRun {
  // Holds in.xyz and job.cmd for as long as the run object lives.
  TempDir dir;
  GridfillParams params;
  // -1 until GetParameters returns.
  int status = -1;

  std::string refused;  // the setting the run refused, if any

  ParamsRun(const std::string& input, const std::string& cmd) {
    // refused_setting is shared program state. It is cleared before each run, and again after it,
    // so one run's refusal never shows in the next.
    ProgramFrame().refused_setting.clear();  // a run starts with none refused
    WriteFileText(dir.File("in.xyz"), input);
    WriteFileText(dir.File("job.cmd"), cmd);
    // getcwd with a null buffer allocates the path, which is freed below.
    char* saved = getcwd(nullptr, 0);
    // Changing into the folder is what makes the relative names in job.cmd resolve to its files.
    if (chdir(dir.path.c_str()) != 0) ADD_FAILURE() << "no folder " << dir.path;
    std::string arg0 = "gridfill", arg1 = "job.cmd";
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    status = GetParameters(2, argv, &params);
    refused = ProgramFrame().refused_setting;
    ProgramFrame().refused_setting.clear();
    // Returning to the saved folder keeps later tests from running inside this one's temporary
    // folder.
    if (saved != nullptr && chdir(saved) != 0) ADD_FAILURE() << "cannot return to " << saved;
    free(saved);
  }
};

// The input and output names that every case's settings follow.
const char kNames[] = "xyz_infilename = \"in.xyz\"\nxyz_outfilename = \"out.xyz\"\n";

struct ParamsCase {
  const char* name;
  const char* input;
  const char* settings;  // after the two names
  int status;
  std::vector<double> out_indep;  // when the status is 0
  const char* refused = nullptr;  // a setting the run refuses (the parameter error)
};
void PrintTo(const ParamsCase& c, std::ostream* os) { *os << c.name; }

class GridfillParamsTest : public testing::TestWithParam<ParamsCase> {};

TEST_P(GridfillParamsTest, GivesTheStatusAndTheOutputPositions) {
  const ParamsCase& c = GetParam();
  ParamsRun run(c.input, std::string(kNames) + c.settings);
  ASSERT_EQ(run.status, c.status) << GetParametersMsg[run.status];
  // The refusal text is matched as a substring; a case that names none expects an empty refusal.
  if (c.refused != nullptr)
    EXPECT_NE(run.refused.find(c.refused), std::string::npos) << run.refused;
  else
    EXPECT_EQ(run.refused, "");
  // A refused setting can leave status 0, as the short list does, so its positions are not
  // compared.
  if (c.status != 0 || c.refused != nullptr) return;
  // Positions are compared exactly, not within a tolerance.
  EXPECT_EQ(GridfillPositions(run.params), c.out_indep);
  // GetParameters leaves one work slot per input point.
  EXPECT_EQ(run.params.work_x.size(), size_t(run.params.num_in));
}

// An output range that ends exactly where the input does, run the other
// way: start + (n-1) x step rounds to 3.2999999999999972 here, a hair
// outside the input, while the last output must be the given end.
TEST(GridfillOutputRange, LastOutputIsTheGivenStopExactly) {
  const char input[] = "2\n3.3 0 0\n110.7 1 2\n";
  // Two counts, each checked for an exact first, second and last position.
  for (int num_out : {7, 64}) {
    SCOPED_TRACE(num_out);
    ParamsRun run(input, std::string(kNames) + "indep_value = 1\nnum_out = " + std::to_string(num_out) +
                             "\nout_start = 110.7\nout_stop = 3.3\n");
    ASSERT_EQ(run.status, 0) << GetParametersMsg[run.status];
    const std::vector<double> positions = GridfillPositions(run.params);
    ASSERT_EQ(positions.size(), size_t(num_out));
    EXPECT_EQ(positions.front(), 110.7);
    EXPECT_EQ(positions.back(), 3.3);
    // The second position must be start plus one step, computed here the same way.
    const double step = (3.3 - 110.7) / double(num_out - 1);
    EXPECT_EQ(positions[1], 110.7 + step);
  }
}

// A step of 10 from 0 over 12 outputs reaches 110, past 100, giving 11; a step of -10 from 20 over
// 5 outputs reaches -20, also 11. A given step wins over a stop, so stop 99 with step 5 gives 10,
// 15, 20. Of a list, only the first and last values are range tested. A list counts only after the
// num_out in force: before any count it is ignored, and a later num_out drops it. Also: 17 method
// 0, 6 no indep_value, 8 no num_out, 9 neither stop nor step, 10 step without start, 5 missing
// input, 14 output naming the input.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridfillParamsTest,
    testing::Values(
        ParamsCase{"StartStopQuarters", kIncreasing, "indep_value = 1\nnum_out = 5\nout_start = 0\nout_stop = 100\n",
                   0, {0, 25, 50, 75, 100}},
        ParamsCase{"StepWithoutStopInsideRange", kIncreasing,
                   "indep_value = 1\nnum_out = 5\nout_start = 0\nout_step = 10\n", 0, {0, 10, 20, 30, 40}},
        ParamsCase{"StepOverridesStop", kIncreasing,
                   "indep_value = 1\nnum_out = 3\nout_start = 10\nout_stop = 99\nout_step = 5\n", 0, {10, 15, 20}},
        ParamsCase{"StepBeyondIncreasingInput", kIncreasing,
                   "indep_value = 1\nnum_out = 12\nout_start = 0\nout_step = 10\n", 11, {}},
        ParamsCase{"StepInsideDecreasingInput", kDecreasing,
                   "indep_value = 1\nnum_out = 5\nout_start = 0\nout_step = 10\n", 0, {0, 10, 20, 30, 40}},
        ParamsCase{"StepPastTheEndOfDecreasingInput", kDecreasing,
                   "indep_value = 1\nnum_out = 5\nout_start = 20\nout_step = -10\n", 11, {}},
        ParamsCase{"ReversedOutputsOnIncreasingInput", kIncreasing,
                   "indep_value = 1\nnum_out = 3\nout_start = 100\nout_stop = 0\n", 0, {100, 50, 0}},
        ParamsCase{"ReversedOutputsBeyondTheStart", kIncreasing,
                   "indep_value = 1\nnum_out = 3\nout_start = 100\nout_stop = -10\n", 11, {}},
        ParamsCase{"ReversedOutputsBeyondTheEnd", kIncreasing,
                   "indep_value = 1\nnum_out = 3\nout_start = 110\nout_stop = 0\n", 11, {}},
        ParamsCase{"OneOutputAtTheStart", kIncreasing,
                   "indep_value = 1\nnum_out = 1\nout_start = 30\nout_stop = 70\n", 0, {30}},
        ParamsCase{"AgainstYRange", kIncreasing, "indep_value = 2\nnum_out = 2\nout_start = 1\nout_stop = 4\n", 0,
                   {1, 4}},
        ParamsCase{"AgainstZOutsideRange", kIncreasing,
                   "indep_value = 3\nnum_out = 2\nout_start = 1\nout_stop = 9\n", 11, {}},
        ParamsCase{"ListGivesThePositions", kIncreasing,
                   "indep_value = 1\nnum_out = 3\nout_indep[] = 5 90 40\n", 0, {5, 90, 40}},
        ParamsCase{"ListMiddleValueIsNotRangeTested", kIncreasing,
                   "indep_value = 1\nnum_out = 3\nout_indep[] = 5 190 40\n", 0, {5, 190, 40}},
        ParamsCase{"ListEndValueIsRangeTested", kIncreasing,
                   "indep_value = 1\nnum_out = 3\nout_indep[] = 5 90 140\n", 11, {}},
        ParamsCase{"ListOverSeveralLinesEndedBySetting", kIncreasing,
                   "indep_value = 1\nnum_out = 4\nout_indep[] = 1 2\n3\n\n 4 \nout_step = 7\n", 0, {1, 2, 3, 4}},
        // A short list is the run's error, named with its count and items.
        ParamsCase{"ShortListRefused", kIncreasing,
                   "indep_value = 1\nnum_out = 3\nout_indep[] = 1 2\nout_start = 0\nout_stop = 10\n", 0, {},
                   "job.cmd line 5: num_out = 3, but out_indep[] holds 2 items: 1 2"},
        ParamsCase{"ListBeforeCountIgnored", kIncreasing,
                   "indep_value = 1\nout_indep[] = 1 2\nnum_out = 2\nout_start = 3\nout_stop = 4\n", 0, {3, 4}},
        ParamsCase{"ListUnderAnEarlierCountDropped", kIncreasing,
                   "indep_value = 1\nnum_out = 2\nout_indep[] = 1 2\nnum_out = 3\nout_start = 0\nout_stop = 2\n", 0,
                   {0, 1, 2}},
        ParamsCase{"MethodZeroRefused", kIncreasing,
                   "interp_method = 0\nindep_value = 1\nnum_out = 2\nout_start = 0\nout_stop = 1\n", 17, {}},
        ParamsCase{"MethodThreeKeepsLinear", kIncreasing,
                   "interp_method = 3\nindep_value = 1\nnum_out = 2\nout_start = 0\nout_stop = 1\n", 0, {0, 1}},
        ParamsCase{"IndepValueZeroRefused", kIncreasing, "num_out = 2\nout_start = 0\nout_stop = 1\n", 6, {}},
        ParamsCase{"NoNumOut", kIncreasing, "indep_value = 1\nout_start = 0\nout_stop = 1\n", 8, {}},
        ParamsCase{"NoStopNoStep", kIncreasing, "indep_value = 1\nnum_out = 2\nout_start = 0\n", 9, {}},
        ParamsCase{"StepWithoutStart", kIncreasing, "indep_value = 1\nnum_out = 2\nout_step = 1\n", 10, {}},
        ParamsCase{"MissingInput", kIncreasing,
                   "xyz_infilename = \"none.xyz\"\nindep_value = 1\nnum_out = 2\nout_start = 0\nout_stop = 1\n", 5, {}},
        ParamsCase{"OutputNamedLikeInputInOtherCase", kIncreasing,
                   "xyz_outfilename = \"IN.XYZ\"\nindep_value = 1\nnum_out = 2\nout_start = 0\nout_stop = 1\n", 14, {}},
        ParamsCase{"OutputIsInputByAnotherPath", kIncreasing,
                   "xyz_outfilename = \"./in.xyz\"\nindep_value = 1\nnum_out = 2\nout_start = 0\nout_stop = 1\n", 14,
                   {}},
        ParamsCase{"OutputNamedLikeTheCommandFileIsAllowed", kIncreasing,
                   "xyz_outfilename = \"other.cmd\"\nindep_value = 1\nnum_out = 2\nout_start = 0\nout_stop = 1\n",
                   0, {0, 1}}),
    [](const testing::TestParamInfo<ParamsCase>& i) { return std::string(i.param.name); });

// Statuses from the command line and command file: 3 when the input name is missing or empty, 4
// when the output name is missing.
TEST(GridfillParamsTest, CommandFileStatusesComeFirst) {
  EXPECT_EQ(ParamsRun(kIncreasing, "xyz_outfilename = \"out.xyz\"\n").status, 3);
  EXPECT_EQ(ParamsRun(kIncreasing, "xyz_infilename = \"in.xyz\"\n").status, 4);
  EXPECT_EQ(ParamsRun(kIncreasing, "xyz_infilename = \"\"\nxyz_outfilename = \"out.xyz\"\n").status, 3);
  GridfillParams p;
  std::string arg0 = "gridfill";
  char* argv[] = {arg0.data(), nullptr};
  // Without a command file argument the status is 1; with one that cannot be opened it is 2.
  EXPECT_EQ(GetParameters(1, argv, &p), 1);
  std::string missing = "/nonexistent-folder/none.cmd";
  char* argv2[] = {arg0.data(), missing.data(), nullptr};
  EXPECT_EQ(GetParameters(2, argv2, &p), 2);
}

// The output points are written as they are made: no table grows with
// num_out, so a count far beyond the memory figure is taken; a count whose
// shortest lines would not fit on the output's disk is refused instead.
TEST(GridfillParamsTest, OutputCountNeedsDiskNotMemory) {
  const std::string settings = std::string(kNames) + "indep_value = 1\nnum_out = 4000000\nout_start = 0\nout_stop = 100\n";
  // A memory figure of 16 is below the 32 MB that four million stored doubles would need.
  setenv("GPR_MEMORY_MB", "16", 1);
  setenv("GPR_DISK_MB", "200", 1);
  ParamsRun fits(kIncreasing, settings);  // 132 MB of lines
  // The second run differs only in a disk figure of 100, below the 132 MB of lines.
  setenv("GPR_DISK_MB", "100", 1);
  ParamsRun too_large(kIncreasing, settings);
  // The variables are cleared before any ASSERT, so a failed one cannot leave them set for later
  // tests.
  unsetenv("GPR_MEMORY_MB");
  unsetenv("GPR_DISK_MB");
  ASSERT_EQ(fits.status, 0) << GetParametersMsg[fits.status];
  // The positions are not stored; GridfillPosition computes each one from its index.
  EXPECT_TRUE(fits.params.out_indep.empty());
  EXPECT_EQ(GridfillPosition(fits.params, 0), 0.0);
  EXPECT_EQ(GridfillPosition(fits.params, 3999999), 100.0);
  // 33 bytes is the shortest line the three 9-wide fields, two 2-space gaps and CR LF of the line
  // format can make.
  EXPECT_EQ(GridfillOutputBytesAtLeast(4000000), 9u + 4000000u * 33u);
  EXPECT_EQ(too_large.status, 18);
  EXPECT_EQ(std::string(GetParametersMsg[18]), "GetParameters() ERROR: The output XYZ file would not fit on its disk.");
}

TEST(GridfillParamsTest, NamesAreKeptAsGivenAndWhole) {
  // A 124-character name, to show that no length limit cuts it.
  const std::string long_name = std::string(120, 'a') + ".xyz";
  ParamsRun run(kIncreasing, "xyz_infilename = \"in.xyz\"\nxyz_outfilename = \"" + long_name +
                                 "\"\nindep_value = 1\nnum_out = 2\nout_start = 0\nout_stop = 1\n");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.params.xyz_infilename, "in.xyz");
  EXPECT_EQ(run.params.xyz_outfilename, long_name);
}

TEST(GridfillParamsTest, TraverseDistanceAccumulates) {
  // The points (0,0,0), (3,4,0) and (3,4,12) lie 5 and then 12 apart.
  ParamsRun run("3\n0 0 0\n3 4 0\n3 4 12\n", std::string(kNames) + std::string("indep_value = 4\nnum_out = 2\nout_start = 0\nout_stop = 17\n"));
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.params.traverse, (std::vector<double>{0, 5, 17}));
  // in_start and in_stop are the first and last traverse values.
  EXPECT_EQ(run.params.in_start, 0);
  EXPECT_EQ(run.params.in_stop, 17);
}

TEST(GridfillParamsTest, FourthColumnIsTheIndependentValue) {
  // The blank line and the spaces between and around values are skipped.
  ParamsRun again("3\n0 0 0 10\n\n1 2 3 20\n 2 4 6   30 \n",
                  std::string(kNames) + "indep_value = 5\nnum_out = 3\nout_start = 15\nout_stop = 25\n");
  ASSERT_EQ(again.status, 0);
  EXPECT_EQ(again.params.in_start, 10);
  EXPECT_EQ(again.params.in_stop, 30);
  std::vector<std::array<double, 3>> points;
  // Against P, 15 lies halfway between 10 and 20, giving X 0.5, and 25 halfway between 20 and 30,
  // giving Z (3 + 6) / 2 = 4.5.
  ASSERT_EQ(GridFillAll(again.params, points), 0);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_DOUBLE_EQ(points[0][0], 0.5);
  EXPECT_DOUBLE_EQ(points[2][2], 4.5);
}

struct XyzpCase {
  const char* name;
  std::string text;
  int status;
  // Expected both in the count GetXyzpData reports and as the number of sets it keeps.
  int count;
};
void PrintTo(const XyzpCase& c, std::ostream* os) { *os << c.name; }

class GetXyzpDataTest : public testing::TestWithParam<XyzpCase> {};

TEST_P(GetXyzpDataTest, ReadsFourValuesPerLine) {
  const XyzpCase& c = GetParam();
  TempDir dir;
  WriteFileText(dir.File("p.xyz"), c.text);
  int count = -1;
  std::vector<std::array<double, 4>> sets;
  EXPECT_EQ(GetXyzpData(dir.File("p.xyz").c_str(), &count, &sets), c.status) << GetXyzpDataMsg[c.status];
  EXPECT_EQ(count, c.count);
  EXPECT_EQ(int(sets.size()), c.count);
  if (c.status != 0) {
    EXPECT_EQ(sets.capacity(), 0u);  // nothing kept, nothing allocated
  }
}

// A line with three values gives 6, fewer lines than the count gives 4, a count of one gives 5,
// and an empty file gives 2. A count of two billion with only two lines also gives 4, and the
// capacity check shows no storage was reserved from that count.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetXyzpDataTest,
    testing::Values(XyzpCase{"TwoSets", "2\r\n1 2 3 4\r\n5 6 7 8\r\n", 0, 2},
                    XyzpCase{"ShortLine", "2\n1 2 3 4\n5 6 7\n", 6, 0},
                    XyzpCase{"EarlyEnd", "3\n1 2 3 4\n5 6 7 8\n", 4, 0},
                    XyzpCase{"CountOne", "1\n1 2 3 4\n", 5, 0},
                    XyzpCase{"HugeCount", "2000000000\n1 2 3 4\n5 6 7 8\n", 4, 0},
                    XyzpCase{"NoCount", "", 2, 0}),
    [](const testing::TestParamInfo<XyzpCase>& i) { return std::string(i.param.name); });

// A file that cannot be opened gives 1 and still sets the count to 0.
TEST(GetXyzpDataTest, MissingFileIsStatusOne) {
  int count = -1;
  std::vector<std::array<double, 4>> sets;
  EXPECT_EQ(GetXyzpData("/nonexistent-folder/p.xyz", &count, &sets), 1);
  EXPECT_EQ(count, 0);
}

}  // namespace
