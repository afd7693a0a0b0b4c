// GRIDFILL run end to end: piped keys and end of input, the summary and its
// listing, refusals before anything is written, failures of the
// interpolation and of the output, and the example command file.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "gen_io.h"
#include "output_safety.h"
#include "platform.h"
#include "testsupport.h"

namespace {

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

const char kTrack[] = "4\r\n0 0 10\r\n30 40 10\r\n30 40 22\r\n60 80 22\r\n";

std::string Job(const std::string& settings) {
  return "xyz_infilename = \"in.xyz\"\nxyz_outfilename = \"out.xyz\"\n" + settings;
}

struct Folder {
  TempDir dir;
  Folder(const std::string& input, const std::string& cmd) {
    WriteFileText(dir.File("in.xyz"), input);
    WriteFileText(dir.File("job.cmd"), cmd);
  }
};

// Standard input is /dev/null, so each key prompt gets end of input at once, and the run must
// still go on to interpolate and exit 0 rather than stop or wait.
TEST(GridfillRunTest, RunsToTheEndWithStandardInputAtItsEnd) {
  // The track's legs are 50, 12 and 50 long, so the traverse runs 0 to 112, and 5 outputs give a
  // step of 112 / 4 = 28.
  Folder f(kTrack, Job("indep_value = 4\nnum_out = 5\nout_start = 0\nout_stop = 112\n"));
  ChildResult r = RunChild(std::string(GPR_BIN_DIR) + "/gridfill", {"job.cmd"}, InputKind::kDevNull, "", {}, 60,
                           f.dir.path);
  ASSERT_EQ(r.status, 0) << r.out;
  // Positions 0, 28, 56, 84 and 112 are walked along the legs: 28 is 0.56 of the first leg (16.8,
  // 22.4); 56 is halfway up the vertical leg (z 16); 84 is 22 / 50 = 0.44 of the last leg (43.2,
  // 57.6).
  EXPECT_EQ(ReadFileText(f.dir.File("out.xyz")),
            "5\r\n"
            "    0.000      0.000     10.000\r\n"
            "   16.800     22.400     10.000\r\n"
            "   30.000     40.000     16.000\r\n"
            "   43.200     57.600     22.000\r\n"
            "   60.000     80.000     22.000\r\n");
  // Each summary line is looked for on its own, so the order and anything printed between them do
  // not matter.
  for (const char* text :
       {"\nGRIDFILL v. 1 (Latest Program Compile Date = Jun 27 1997 at 11:19:54):\n",
        "cmd_filename     = JOB.CMD\n", "xyz_infilename   = IN.XYZ\n", "xyz_outfilename  = OUT.XYZ\n",
        "Interpolation method: linear\n", "Independant value: traverse\n", "number of input XYZ sets = 4\n",
        "in_start  = 0  in_stop  = 112\n", "number of output XYZ sets = 5\n",
        "out_start = 0  out_stop = 112  out_step = 28\n",
        "Press <space bar> to see input XYZ sets and output independant values ...",
        "Press <Esc> to quit or other key to continue ... ", "\nInterpolating ....", "\nGRIDFILL finished.\n"})
    EXPECT_TRUE(Has(r.out, text)) << text << "\n---\n" << r.out;
  EXPECT_FALSE(Has(r.out, "Input XYZ [0]"));  // the listing needs the space bar
  // The folder holds only in.xyz, job.cmd and out.xyz afterwards.
  EXPECT_EQ(ReadFolderFiles(f.dir.path).size(), 3u);
}

// The first key is not the space bar, so no listing is shown; Esc at the second prompt ends the
// run with status 3 before interpolation starts. The closing line is still printed.
TEST(GridfillRunTest, EscAtThePromptQuitsWithThreeAndWritesNothing) {
  Folder f(kTrack, Job("indep_value = 4\nnum_out = 5\nout_start = 0\nout_stop = 112\n"));
  // The keys are fed to standard input and answer the two prompts in turn.
  RunResult r = RunProgram("gridfill", {"job.cmd"}, f.dir.path, "x\x1b");
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(Has(r.out, "\nProgram terminated by user.\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "GRIDFILL finished.\n"));
  EXPECT_FALSE(Has(r.out, "Interpolating"));
  EXPECT_FALSE(PathExists(f.dir.File("out.xyz")));
}

// The space bar lists the points and positions; the listing pauses once
// the line counter, which starts at 10, has passed 22.
TEST(GridfillRunTest, SpaceBarListsPointsAndPositionsWithPauses) {
  // With indep_value 5 the fourth column is the independent value. Twenty positions from 1 to 4
  // are 3 / 19 apart, so position 8 is 1 + 24 / 19 = 2.26316 and position 19 is 4.
  Folder f(kTrack, Job("indep_value = 5\nnum_out = 20\nout_start = 1\nout_stop = 4\n"));
  // This overwrites the three-column track Folder wrote with a four-column file whose fourth
  // values rise 1, 2, 3, 4.
  WriteFileText(f.dir.File("in.xyz"), "4\n0 0 0 1\n1 1 1 2\n2 2 2 3\n3 3 3 4\n");
  // The first key, a space, asks for the listing; the later keys answer the pause and the quit
  // prompt.
  RunResult r = RunProgram("gridfill", {"job.cmd"}, f.dir.path, " \x00\x3b" "x\r");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "Input XYZ [3] = 3 3 3  4\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "Output independant [19] = 4\n"));
  EXPECT_FALSE(Has(r.out, "Independant value:"));  // nothing is shown for P
  // 4 points and 9 positions fill the first page; the 10th position waits.
  EXPECT_TRUE(Has(r.out, "Output independant [8] = 2.26316\nPress a key to continue ...")) << r.out;
  // Each search starts one byte past the last match, so each prompt is counted once. The counter
  // starts at 10 and passes 22 after 4 points and 9 positions (23), which gives the single pause.
  size_t pauses = 0;
  for (size_t at = r.out.find("Press a key"); at != std::string::npos; at = r.out.find("Press a key", at + 1))
    ++pauses;
  EXPECT_EQ(pauses, 1u);
}

// One refused run: the folder's input and command text, and the lines the output must contain.
struct FailCase {
  const char* name;
  const char* input;
  std::string cmd;
  std::vector<std::string> messages;
  // Empty for most cases; the disk cases set a free-space figure here.
  std::vector<std::string> env = {};  // "NAME=value" for the run
};
// gtest prints the case by its name in failure messages instead of dumping its fields.
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class GridfillFailTest : public testing::TestWithParam<FailCase> {};

TEST_P(GridfillFailTest, EndsWithTheErrorLineAndLeavesTheFolderAsItWas) {
  const FailCase& c = GetParam();
  Folder f(c.input, c.cmd);
  // link.xyz is made before the snapshot so one case can name it as output. It is part of the
  // state that must come out unchanged.
  std::filesystem::create_symlink("in.xyz", f.dir.File("link.xyz"));
  const FolderFiles before = ReadFolderFiles(f.dir.path);
  // Keys that are neither space nor Esc let any prompt pass, so every failure comes from the case
  // itself.
  RunResult r = RunProgram("gridfill", {"job.cmd"}, f.dir.path, "xx", c.env);
  EXPECT_EQ(r.status, 1);
  for (const std::string& m : c.messages) EXPECT_TRUE(Has(r.out, m)) << m << "\n---\n" << r.out;
  EXPECT_TRUE(Has(r.out, "\nGRIDFILL finished with an error.\n"));
  // An empty change list means no file was created, changed or removed, the symlink included.
  EXPECT_EQ(FolderChanges(before, ReadFolderFiles(f.dir.path)), "");
}

// Names that differ from the input only in case, reach it through "./" or a symlink, or name the
// command file are all refused alike. Each output line is 33 bytes, so 2147483647 points need 33 ×
// 2147483647 + 12 header bytes = 70866960363 against 1024 MB, and 40000 points need 1320007
// against 1 MB.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridfillFailTest,
    testing::Values(
        FailCase{"OutputNamedLikeInput", kTrack,
                 "xyz_infilename = \"in.xyz\"\nxyz_outfilename = \"IN.XYZ\"\nindep_value = 1\nnum_out = 2\n"
                 "out_start = 0\nout_stop = 30\n",
                 {"\nGetParameters() ERROR: Output XYZ filename same as input filename.\n"}},
        FailCase{"OutputIsInputThroughTheFolder", kTrack,
                 "xyz_infilename = \"in.xyz\"\nxyz_outfilename = \"./in.xyz\"\nindep_value = 1\nnum_out = 2\n"
                 "out_start = 0\nout_stop = 30\n",
                 {"\nGetParameters() ERROR: Output XYZ filename same as input filename.\n"}},
        FailCase{"OutputIsALinkToTheInput", kTrack,
                 "xyz_infilename = \"in.xyz\"\nxyz_outfilename = \"link.xyz\"\nindep_value = 1\nnum_out = 2\n"
                 "out_start = 0\nout_stop = 30\n",
                 {"\nGetParameters() ERROR: Output XYZ filename same as input filename.\n"}},
        FailCase{"SplineThroughTwoPoints", "2\n0 0 0\n10 5 5\n",
                 Job("interp_method = 2\nindep_value = 1\nnum_out = 3\nout_start = 0\nout_stop = 10\n"),
                 {"\nSpline() ERROR: arrays too small to spline.\n",
                  "\nGridFill() ERROR: Problem performing interpolation.\n"}},
        FailCase{"RepeatedPoint", "3\n0 0 0\n0 0 0\n10 5 5\n",
                 Job("indep_value = 1\nnum_out = 3\nout_start = 0\nout_stop = 10\n"),
                 {"\nLinearInterp() ERROR: independent variable array not strictly monotonic.\n",
                  "\nGridFill() ERROR: Problem performing interpolation.\n"}},
        FailCase{"ShortFourColumnFile", "3\n0 0 0 1\n1 1 1\n2 2 2 3\n",
                 Job("indep_value = 5\nnum_out = 3\nout_start = 1\nout_stop = 3\n"),
                 {"\nERROR: in.xyz line 3: the point 1 1 1 holds 3 of its 4 numbers.\n",
                  "\nGetParameters() ERROR: Problem getting data from XYZ file.\n"}},
        FailCase{"OutputIsTheCommandFile", kTrack,
                 "xyz_infilename = \"in.xyz\"\nxyz_outfilename = \"JOB.CMD\"\nindep_value = 1\nnum_out = 2\n"
                 "out_start = 0\nout_stop = 30\n",
                 {"\nGetParameters() ERROR: Output XYZ filename same as input filename.\n"}},
        // The points are written as they are made; a count whose lines
        // cannot fit on the output's disk is refused before anything is.
        FailCase{"HugeOutputCountIsRefusedBeforeAnythingIsWritten", kTrack,
                 Job("indep_value = 4\nnum_out = 2147483647\nout_start = 0\nout_stop = 112\n"),
                 {"\n2147483647 output points take at least 70866960363 bytes; the disk of out.xyz has 1073741824 "
                  "free.\n",
                  "\nGetParameters() ERROR: The output XYZ file would not fit on its disk.\n"},
                 {"GPR_DISK_MB=1024"}},
        FailCase{"OutputBeyondTheDiskIsRefused", kTrack,
                 Job("indep_value = 4\nnum_out = 40000\nout_start = 0\nout_stop = 112\n"),
                 {"\n40000 output points take at least 1320007 bytes; the disk of out.xyz has 1048576 free.\n",
                  "\nGetParameters() ERROR: The output XYZ file would not fit on its disk.\n"},
                 {"GPR_DISK_MB=1"}},
        FailCase{"MethodZero", kTrack,
                 Job("interp_method = 0\nindep_value = 1\nnum_out = 2\nout_start = 0\nout_stop = 30\n"),
                 {"\nGetParameters() ERROR: Invalid or unrecognized interpolation method.\n"}}),
    [](const testing::TestParamInfo<FailCase>& i) { return std::string(i.param.name); });

// An out_indep[] item is checked as a single value would be: a number no
// position takes refuses the whole list with a warning naming the file, the
// item's line and the keyword, and the positions come from out_start and
// out_stop as without the list.
struct ListItemCase {
  // Also the parameter's test name.
  const char* name;
  // May hold newlines; the list then runs over several command-file lines.
  const char* list;  // the lines from "out_indep[] = "
  int line;          // of the refused item
  // One-based place of the item in the list: "0 28 inf 84 112" refuses item 3.
  int item;
  // The word as it stands in the command file and as the warning quotes it.
  const char* value;
};
void PrintTo(const ListItemCase& c, std::ostream* os) { *os << c.name; }

class GridfillListItemTest : public testing::TestWithParam<ListItemCase> {};

TEST_P(GridfillListItemTest, RefusedItemLeavesThePositionsAsWithoutTheList) {
  const ListItemCase& c = GetParam();
  // The same settings run twice, with and without the list, so the list-free run gives the
  // expected file.
  const std::string settings = "indep_value = 4\nnum_out = 5\nout_start = 0\nout_stop = 112\n";
  Folder without(kTrack, Job(settings));
  Folder with(kTrack, Job(settings + "out_indep[] = " + c.list + "\n"));
  RunResult plain = RunProgram("gridfill", {"job.cmd"}, without.dir.path, "xx");
  RunResult r = RunProgram("gridfill", {"job.cmd"}, with.dir.path, "xx");
  ASSERT_EQ(plain.status, 0) << plain.out;
  // A refused list is a warning, not an error: the run still exits 0.
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "WARNING: job.cmd line " + std::to_string(c.line) + ": the value \"" + c.value +
                             "\" of out_indep[] (item " + std::to_string(c.item) +
                             ") cannot be read (it must lie from -1e+15 to 1e+15); the list is ignored.\n"))
      << r.out;
  // Byte-equal output shows that positions come from out_start and out_stop alone once the list is
  // dropped.
  EXPECT_EQ(ReadFileText(with.dir.File("out.xyz")), ReadFileText(without.dir.File("out.xyz")));
  // No refused value may leak into the file as a "nan" coordinate.
  EXPECT_FALSE(Has(ReadFileText(with.dir.File("out.xyz")), "nan"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridfillListItemTest,
    testing::Values(ListItemCase{"NotANumberFirst", "nan inf -inf 1 0", 7, 1, "nan"},
                    ListItemCase{"InfiniteInTheMiddle", "0 28 inf 84 112", 7, 3, "inf"},
                    ListItemCase{"MinusInfiniteOnTheNextLine", "0 28 56\n84 -inf", 8, 5, "-inf"},
                    ListItemCase{"Huge", "0 1e300 56 84 112", 7, 2, "1e300"},
                    ListItemCase{"HugeNegativeAfterABlankLine", "0 28\n\n56 -1e300 112", 9, 4, "-1e300"}),
    [](const testing::TestParamInfo<ListItemCase>& i) { return std::string(i.param.name); });

// The output points are written as they are made: three million of them
// (120 MB of tables had they been held) are written by a run whose memory
// figure is 64 MB, within that memory, every line in its place.
TEST(GridfillRunTest, OutputPointsTakeNoMemoryOfTheirCount) {
  Folder f(kTrack, Job("indep_value = 4\nnum_out = 3000000\nout_start = 0\nout_stop = 112\n"));
  // GPR_MEMORY_MB sets the run's memory figure; the peak resident size is then checked against it.
  RunResult r = RunProgram("gridfill", {"job.cmd"}, f.dir.path, "xx", {"GPR_MEMORY_MB=64"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_LT(r.peak_rss_kb, 64 * 1024);
  const std::string text = ReadFileText(f.dir.File("out.xyz"));
  // The header "3000000\r\n" is 9 bytes and each point line is 33, so a size mismatch means a line
  // went missing or changed width.
  ASSERT_EQ(text.size(), 9u + 3000000u * 33u);
  EXPECT_EQ(text.substr(0, 9 + 33), "3000000\r\n    0.000      0.000     10.000\r\n");
  // out_stop equals the track's length, so the last line is the last input point.
  EXPECT_EQ(text.substr(text.size() - 33), "   60.000     80.000     22.000\r\n");
}

TEST(GridfillRunTest, EndlessCommandFileIsRefusedUnread) {
  Folder f(kTrack, "");
  // /dev/zero never ends. The program must check the file's kind before reading, or the run would
  // never stop.
  std::filesystem::create_symlink("/dev/zero", f.dir.File("zero.cmd"));
  RunResult r = RunProgram("gridfill", {"zero.cmd"}, f.dir.path, "xx");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.out, "WARNING: zero.cmd is not read: it is not a regular file.\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "\nGetCmdFileArgs() ERROR: Unable to open input command file.\n")) << r.out;
}

TEST(GridfillRunTest, NoArgumentsPrintsUsageAndFails) {
  TempDir dir;
  RunResult r = RunProgram("gridfill", {}, dir.path);
  EXPECT_EQ(r.status, 1);
  // The banner's rule is 79 '#' characters, and a blank line of 79 spaces comes before it.
  const std::string rule(79, '#');
  // The usage line is padded to 79: "   Usage: GRIDFILL cmd_filename" is 31 characters, plus 48
  // spaces.
  EXPECT_TRUE(Has(r.out, "\n" + std::string(79, ' ') + "\n" + rule + "\n   Usage: GRIDFILL cmd_filename" +
                             std::string(48, ' ') + "\n"))
      << r.out;
  EXPECT_TRUE(Has(r.out, "   Inspect \"GRIDFILL.CMD\" for command file format and valid parameters."));
  EXPECT_TRUE(Has(r.out, "   Version 1 - Last Revision Date: Jun 27 1997 at 11:19:54      \n" + rule + "\n"));
  EXPECT_TRUE(Has(r.out, "\nGetParameters() ERROR: Insufficient command line arguments.\n"));
  EXPECT_TRUE(Has(r.out, "\nGRIDFILL finished with an error.\n"));
}

// An output cut short by a full disk is reported and removed; nothing
// partial is left under the output's name.
TEST(GridfillRunTest, WriteFailureEndsWithErrorAndLeavesNoFile) {
  Folder f(kTrack, Job("indep_value = 4\nnum_out = 20000\nout_start = 0\nout_stop = 112\n"));
  // 20000 lines of 33 bytes run far past the limit of 8192, so the write fails partway through the
  // file.
  ChildResult r = RunUnderFileLimit("gridfill", {"job.cmd"}, f.dir.path, 8192);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.out, "\nERROR: Unable to write output XYZ file.\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "\nGRIDFILL finished with an error.\n"));
  // Only in.xyz and job.cmd remain; the cut-short output was removed.
  EXPECT_EQ(ReadFolderFiles(f.dir.path).size(), 2u);
}

TEST(GridfillRunTest, MissingOutputFolderEndsWithError) {
  // The output's folder "none" is not created in the temporary folder.
  Folder f(kTrack, "xyz_infilename = \"in.xyz\"\nxyz_outfilename = \"none/out.xyz\"\nindep_value = 4\n"
                   "num_out = 2\nout_start = 0\nout_stop = 30\n");
  RunResult r = RunProgram("gridfill", {"job.cmd"}, f.dir.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.out, "none/out.xyz cannot be written: the folder none does not exist.\n")) << r.out;
  // The missing folder is found before any interpolation starts.
  EXPECT_FALSE(Has(r.out, "Interpolating")) << r.out;
}

// The example command file reads without a warning and resamples the
// stations PATHGEN writes; the result reads back through the XYZ reader.
TEST(GridfillRunTest, ExampleCommandFileResamplesPathgenStations) {
  TempDir dir;
  // Thirteen stations 12.5 apart along x at y 100 and z 250 span x 0 to 150.
  ASSERT_EQ(RunProgram("pathgen", {"STATIONS.XYZ", "13", "0", "12.5", "100", "0", "250"}, dir.path).status, 0);
  // The example is copied in so the run reads it by its relative name in the temporary folder.
  WriteFileText(dir.File("GRIDFILL.CMD"), ReadFileText(std::string(GPR_SOURCE_DIR) + "/examples/GRIDFILL.CMD"));
  RunResult r = RunProgram("gridfill", {"GRIDFILL.CMD"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(Has(r.out, "WARNING")) << r.out;
  int n = 0;
  std::vector<std::array<double, 3>> xyz;
  ASSERT_EQ(GetXyzData(dir.File("TRAVERSE.XYZ").c_str(), &n, &xyz), 0);
  // Resampling the 150-long line into 11 points gives x 0, 15, …, 150 with y and z kept.
  ASSERT_EQ(n, 11);
  for (int i = 0; i < n; ++i) {
    EXPECT_DOUBLE_EQ(xyz[size_t(i)][0], 15.0 * i);
    EXPECT_DOUBLE_EQ(xyz[size_t(i)][1], 100.0);
    EXPECT_DOUBLE_EQ(xyz[size_t(i)][2], 250.0);
  }
}

}  // namespace
