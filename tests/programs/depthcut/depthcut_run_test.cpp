// DEPTHCUT end to end: a job over positioned profiles, the refusals before
// any work (existing outputs, outputs that are inputs, absurd volumes), the
// Esc prompt, the output folder, and a failed write.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "child_process.h"
#include "depthcut.h"
#include "depthcut_fixture.h"
#include "output_safety.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

// Two profiles along X at Y 0 and 1, each 9 traces of 32 samples.
struct Job {
  TempDir dir;
  Job() {
    for (int p = 0; p < 2; ++p) {
      std::vector<std::vector<uint16_t>> traces;
      for (int t = 0; t < 9; ++t) {
        std::vector<uint16_t> tr(32);
        for (int s = 0; s < 32; ++s) tr[size_t(s)] = uint16_t(32768 + (s % 2 ? 1 : -1) * 100 * (t + 1) * (p + 1));
        traces.push_back(tr);
      }
      WriteDcProfile(dir, "L" + std::to_string(p), traces, 31.0f,
                     {{0, 0, double(p), 0}, {8, 2, double(p), 0}});
    }
  }
  std::string Cmd(const std::string& extra = "", bool batch = true) const {
    return std::string(batch ? "batch = 1\n" : "") +
           "num_input_files = 2\ninput_filelist[] = L0.DZT L1.DZT\n"
           "txt_outfilename = \"slice\"\npcx_outfilename = \"slice\"\n"
           "t3d_outfilename = \"vol\"\nsld_outfilename = \"vol\"\n"
           "x_first = 0\nx_last = 2\nx_columns = 4\ny_first = -0.5\ny_last = 1.5\ny_rows = 2\n"
           "z_first = 0\nz_last = 32\nz_layers = 4\n" +
           extra;
  }
  ChildResult Run(const std::string& cmd, const std::string& keys = "", const EnvChanges& env = {}) const {
    WriteFileText(dir.File("job.cmd"), cmd);
    return RunChild(ProgramBinDir() + "/depthcut", {"job.cmd"}, InputKind::kPipe, keys, env, 60, dir.path);
  }
  bool Has(const std::string& name) const { return PathExists(dir.File(name)); }
};

TEST(DepthcutRun, WritesEverySliceTheVolumesAndTheReport) {
  Job job;
  const ChildResult r = job.Run(job.Cmd());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (int s = 1; s <= 4; ++s) {
    EXPECT_TRUE(job.Has(SliceFileName("slice", s, ".TXT")));
    EXPECT_TRUE(job.Has(SliceFileName("slice", s, ".PCX")));
  }
  EXPECT_FALSE(job.Has("SLICE05.TXT"));
  EXPECT_EQ(ReadFileBytes(job.dir.File("vol.T3D")).size(), 4u * 2 * 4);
  EXPECT_EQ(ReadFileBytes(job.dir.File("vol.SLD")).size(), 4u * 2 * 4 * 2);
  const std::string inf = ReadFileText(job.dir.File("L0.INF"));
  EXPECT_NE(inf.find("Slices are horizontal planes perpendicular to the Z axis.\r\n"), std::string::npos);
  EXPECT_NE(inf.find("Number of slices (Z direction)                = 4\r\n"), std::string::npos);
  const std::string log = ReadFileText(job.dir.File("DEPTHCUT.LOG"));
  EXPECT_NE(log.find("End of messages.  Program terminated normally.\r\n"), std::string::npos);
  EXPECT_NE(r.out.find("DEPTHCUT finished."), std::string::npos);
  // The summary.
  EXPECT_NE(r.out.find("\nDEPTHCUT version 1.10.03.01 (run time: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" X_columns =      4          Y_rows =      2         Z_layers =      4\n"), std::string::npos);
  EXPECT_NE(r.out.find("    ABSOLUTE VALUE\n"), std::string::npos);
  EXPECT_NE(r.out.find("In Batch processing mode."), std::string::npos);
}

TEST(DepthcutRun, DebugModeListsEveryCellInVolTxt) {
  Job job;
  const ChildResult r = job.Run(job.Cmd("debug = 1\n"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Volume[  0][  0][  0]="), std::string::npos);
  const std::string vol = ReadFileText(job.dir.File("vol.txt"));
  EXPECT_EQ(vol.substr(0, 46), "col row layer  vol         sum           wgt\r\n");
  size_t lines = 0;
  for (char c : vol) lines += c == '\n';
  EXPECT_EQ(lines, 1u + 4 * 2 * 4);
}

TEST(DepthcutRun, AStartTimeBeyondTheWindowIsClampedKeepingItsSign) {
  Job job;  // a 31 ns window
  ASSERT_EQ(job.Run(job.Cmd("start_time = -1000\n")).status, 0);
  EXPECT_NE(ReadFileText(job.dir.File("L0.INF")).find("Start time of first sample is -31 ns\r\n"), std::string::npos);
  ASSERT_EQ(job.Run(job.Cmd("start_time = 500\noverwrite_protect = 0\n")).status, 0);
  EXPECT_NE(ReadFileText(job.dir.File("L0.INF")).find("Start time of first sample is 31 ns\r\n"), std::string::npos);
}

TEST(DepthcutRun, NoArgumentsShowsTheUsage) {
  TempDir dir;
  const ChildResult r = RunChild(std::string(GPR_BIN_DIR) + "/depthcut", {}, InputKind::kDevNull, "", {}, 20, dir.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("  Usage: DEPTHCUT cmd_filename"), std::string::npos) << r.out;
}

TEST(DepthcutRun, AnExistingReportUnderProtectionStopsBeforeAnyWork) {
  Job job;
  WriteFileText(job.dir.File("L0.INF"), "old report");
  const ChildResult r = job.Run(job.Cmd());
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("ERROR: Output filename(s) exist but \"overwrite_protect\" is set to TRUE."), std::string::npos);
  EXPECT_NE(r.out.find("Directory searched was " + job.dir.path + "\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Generating Slices"), std::string::npos);
  EXPECT_EQ(ReadFileText(job.dir.File("L0.INF")), "old report");
  EXPECT_FALSE(job.Has("SLICE01.TXT"));
  // Without protection the report is replaced.
  EXPECT_EQ(job.Run(job.Cmd("overwrite_protect = 0\n")).status, 0);
  EXPECT_NE(ReadFileText(job.dir.File("L0.INF")), "old report");
}

TEST(DepthcutRun, AnExistingSliceNamePastNinetyNineIsProtectedToo) {
  Job job;
  WriteFileText(job.dir.File("SLICE100.TXT"), "kept");
  const ChildResult r = job.Run(job.Cmd("z_layers = 100\nslice_direction = \"Z\"\n"));
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_EQ(ReadFileText(job.dir.File("SLICE100.TXT")), "kept");
}

TEST(DepthcutRun, AnOutputThatIsAnInputIsRefusedWithoutProtection) {
  Job job;
  // The report's default name is the first input's with ".INF": an input
  // named so would be overwritten.
  RenameFile(job.dir.File("L0.DZT"), job.dir.File("L0.INF"));
  const std::vector<uint8_t> before = ReadFileBytes(job.dir.File("L0.INF"));
  std::string cmd = job.Cmd("overwrite_protect = 0\n");
  cmd.replace(cmd.find("L0.DZT"), 6, "L0.INF");
  const ChildResult r = job.Run(cmd);
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_EQ(ReadFileBytes(job.dir.File("L0.INF")), before);
}

// A slice wider than a slice image holds is ignored with the parameters,
// with a warning naming the keyword, before any profile is read or any
// volume sized: the earlier column count stands.
TEST(DepthcutRun, ColumnsBeyondASliceImageAreIgnoredAtTheParameters) {
  Job job;
  const ChildResult r = job.Run(job.Cmd("x_columns = 100000\n"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("WARNING: job.cmd line 17: the value \"100000\" of x_columns cannot be read (it must lie "
                       "from -1e+15 to 65535); it is ignored.\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("not enough memory"), std::string::npos) << r.out;
  EXPECT_EQ(ReadFileBytes(job.dir.File("vol.T3D")).size(), 4u * 2 * 4);
  EXPECT_FALSE(job.Has("SLICE05.TXT"));
}

TEST(DepthcutRun, AbsurdCountsStopOnTheMemoryCheckWithTones) {
  Job job;
  const ChildResult r = job.Run(job.Cmd("x_columns = 60000\ny_rows = 60000\n"));
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("becuase there is not enough memory"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Generating Slices"), std::string::npos);
  const std::string log = ReadFileText(job.dir.File("DEPTHCUT.LOG"));
  EXPECT_NE(log.find("Program terminated because not enough RAM."), std::string::npos);
}

TEST(DepthcutRun, EscAtThePromptQuits) {
  Job job;
  // The summary pauses once for a key (it is longer than 21 lines).
  const ChildResult r = job.Run(job.Cmd("", false), " \x1b");
  EXPECT_NE(r.out.find("Press a key to continue ..."), std::string::npos);
  EXPECT_EQ(r.status, 3) << r.out;
  EXPECT_FALSE(job.Has("L0.INF"));
  // Any other key goes on; the end of the keys too.
  EXPECT_EQ(job.Run(job.Cmd("", false), " x").status, 0);
}

TEST(DepthcutRun, NestedOutputFolderIsCreated) {
  Job job;
  const ChildResult r = job.Run(job.Cmd("out_directory = \"res/a/b\"\n"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(job.Has("res/a/b/SLICE01.PCX"));
  EXPECT_TRUE(job.Has("res/a/b/L0.INF"));
  EXPECT_TRUE(job.Has("res/a/b/vol.SLD"));
  EXPECT_FALSE(job.Has("SLICE01.PCX"));
}

TEST(DepthcutRun, AnOutputFolderUnderAFileFallsBackToTheStartFolder) {
  Job job;
  WriteFileText(job.dir.File("plain"), "x");
  const ChildResult r = job.Run(job.Cmd("out_directory = \"plain/sub\"\n"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(job.Has("SLICE01.TXT"));
  const std::string log = ReadFileText(job.dir.File("DEPTHCUT.LOG"));
  EXPECT_NE(log.find("Directory creation failed for plain/sub\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Current directory ("), std::string::npos);
}

// Slices, volume and report are one output: a failed write leaves none of
// them, not even the slices finished before it.
TEST(DepthcutRun, AFailedWriteEndsWithSixAndLeavesNoOutput) {
  Job job;
  // Slices of 4 x 2 cells: each TXT file is about 270 bytes, the PCX files
  // about 900; a limit of 600 bytes lets the TXT slices through and stops
  // the first PCX slice.
  WriteFileText(job.dir.File("job.cmd"), job.Cmd());
  const FolderFiles before = ReadFolderFiles(job.dir.path);
  const ChildResult r = RunUnderFileLimit("depthcut", {"job.cmd"}, job.dir.path, 600);
  EXPECT_EQ(r.status, 6) << r.out;
  EXPECT_NE(r.out.find("SaveDepthCutData() ERROR"), std::string::npos) << r.out;
  EXPECT_FALSE(job.Has("SLICE01.TXT"));
  const std::string changes = FolderChanges(before, ReadFolderFiles(job.dir.path), {"DEPTHCUT.LOG"});
  EXPECT_EQ(changes, "") << "only the log may be new";
}

// The disk fills as the second slice is written: the older slices, volumes
// and report of an earlier run stay as they were.
TEST(DepthcutRun, FullDiskKeepsEveryOlderOutput) {
  const std::vector<std::string> outputs = {"SLICE01.TXT", "SLICE02.TXT", "SLICE03.TXT", "SLICE04.TXT",
                                            "vol.T3D",     "vol.SLD",     "L0.INF"};
  FullDiskJob disk{"depthcut", {"job.cmd"}, [&outputs](const std::string& dir) {
                     Job job;
                     for (const auto& [name, bytes] : ReadFolderFiles(job.dir.path)) WriteFileBytes(dir + "/" + name, bytes);
                     WriteFileText(dir + "/job.cmd",
                                   "batch = 1\nnum_input_files = 2\ninput_filelist[] = L0.DZT L1.DZT\n"
                                   "txt_outfilename = \"slice\"\nt3d_outfilename = \"vol\"\nsld_outfilename = \"vol\"\n"
                                   "overwrite_protect = \"FALSE\"\n"
                                   "x_first = 0\nx_last = 2\nx_columns = 4\ny_first = -0.5\ny_last = 1.5\ny_rows = 2\n"
                                   "z_first = 0\nz_last = 32\nz_layers = 4\n");
                     for (const std::string& name : outputs) WriteFileText(dir + "/" + name, name + " of an earlier run\n");
                   },
                   outputs, "SLICE02.TXT"};
  EXPECT_TRUE(FullDiskKeepsOlderOutputs(disk, 6));
}

TEST(DepthcutRun, AFailedReportWriteEndsWithSixAndLeavesNoOutput) {
  Job job;
  // 40 x 40 x 4 cells with only two lines through them: the T3D volume is
  // 6,400 bytes, while the report lists thousands of empty cells, far more
  // than the 20,000 bytes the limit lets through.
  WriteFileText(job.dir.File("job.cmd"),
                "batch = 1\nnum_input_files = 2\ninput_filelist[] = L0.DZT L1.DZT\n"
                "t3d_outfilename = \"vol\"\n"
                "x_first = 0\nx_last = 2\nx_columns = 40\ny_first = -0.5\ny_last = 1.5\ny_rows = 40\n"
                "z_first = 0\nz_last = 32\nz_layers = 4\n");
  const FolderFiles before = ReadFolderFiles(job.dir.path);
  const ChildResult r = RunUnderFileLimit("depthcut", {"job.cmd"}, job.dir.path, 20000);
  EXPECT_EQ(r.status, 6) << r.out;
  EXPECT_NE(r.out.find("SaveDepthCutInfo() ERROR: Problem saving INF data."), std::string::npos) << r.out;
  EXPECT_FALSE(job.Has("L0.INF"));
  EXPECT_FALSE(job.Has("vol.T3D"));
  const std::string changes = FolderChanges(before, ReadFolderFiles(job.dir.path), {"DEPTHCUT.LOG"});
  EXPECT_EQ(changes, "") << "only the log may be new";
}

// An output name of out_directory that holds a folder would put files
// outside the run's folder (out/deep here), one that names a folder ("." or
// "..") writes nothing, and a slice template with nothing before its
// extension names no slice: each is refused at the parameters, naming the
// keyword and the name, and nothing is written or made anywhere (not even
// out_directory, out/deep/fresh here).
struct FolderInNameCase {
  const char* name;
  const char* keyword;
  const char* value;  // "{dir}" stands for the job's folder
  const char* fault = "holds a folder";
};

void PrintTo(const FolderInNameCase& c, std::ostream* os) { *os << c.name; }
class DepthcutFolderInName : public ::testing::TestWithParam<FolderInNameCase> {};

// Every file under `dir`, by its path from there.
std::vector<std::string> FilesUnder(const std::string& dir) {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (!e.is_directory()) files.push_back(std::filesystem::relative(e.path(), dir).string());
  std::sort(files.begin(), files.end());
  return files;
}

TEST_P(DepthcutFolderInName, IsRefusedAndNothingIsWritten) {
  const FolderInNameCase& c = GetParam();
  Job job;
  ASSERT_TRUE(std::filesystem::create_directories(job.dir.File("out/deep/sub")));
  ASSERT_TRUE(std::filesystem::create_directories(job.dir.File("drive-c")));
  std::string value = c.value;
  if (value.rfind("{dir}", 0) == 0) value = job.dir.path + value.substr(5);
  WriteFileText(job.dir.File("DEPTHCUT.LOG"), "");
  const std::vector<std::string> before = FilesUnder(job.dir.path);
  const ChildResult r = job.Run(job.Cmd(std::string("out_directory = \"out/deep/fresh\"\n") + c.keyword + " = \"" +
                                        value + "\"\n"),
                                "", {"GPR_DRIVE_C=" + job.dir.File("drive-c")});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find(std::string(c.keyword) + " \"" + value + "\" " + c.fault), std::string::npos) << r.out;
  std::vector<std::string> after = FilesUnder(job.dir.path);
  after.erase(std::remove(after.begin(), after.end(), "job.cmd"), after.end());
  std::vector<std::string> expected = before;
  expected.erase(std::remove(expected.begin(), expected.end(), "job.cmd"), expected.end());
  EXPECT_EQ(after, expected);
  EXPECT_FALSE(std::filesystem::exists(job.dir.File("out/deep/fresh"))) << "out_directory was made";
}

INSTANTIATE_TEST_SUITE_P(
    Names, DepthcutFolderInName,
    ::testing::Values(FolderInNameCase{"TxtTwoFoldersUp", "txt_outfilename", "../../x"},
                      FolderInNameCase{"PcxOneFolderUp", "pcx_outfilename", "../x"},
                      FolderInNameCase{"T3dInASubfolder", "t3d_outfilename", "sub/vol"},
                      FolderInNameCase{"SldWithBackslashes", "sld_outfilename", "..\\..\\vol"},
                      FolderInNameCase{"InfAbsolute", "inf_outfilename", "{dir}/report"},
                      FolderInNameCase{"TxtOnADrive", "txt_outfilename", "C:slice"},
                      FolderInNameCase{"TxtBackslashFirst", "txt_outfilename", "\\x"},
                      FolderInNameCase{"PcxBackslashDots", "pcx_outfilename", "x\\.."},
                      FolderInNameCase{"TxtParentFolder", "txt_outfilename", "..", "names a folder"},
                      FolderInNameCase{"TxtThisFolder", "txt_outfilename", ".", "names a folder"},
                      FolderInNameCase{"PcxParentFolder", "pcx_outfilename", "..", "names a folder"},
                      FolderInNameCase{"PcxThisFolder", "pcx_outfilename", ".", "names a folder"},
                      FolderInNameCase{"T3dThisFolder", "t3d_outfilename", ".", "names a folder"},
                      FolderInNameCase{"TxtExtensionOnly", "txt_outfilename", ".txt",
                                       "has no name before its extension"}),
    [](const ::testing::TestParamInfo<FolderInNameCase>& i) { return std::string(i.param.name); });

// out_directory is made only for a run that goes ahead: a run refused at
// its parameters, for a missing input or for a volume that does not fit
// (or ended at the Esc prompt) leaves no folder behind.
struct RefusedRunCase {
  const char* name;
  std::string extra;  // settings after the usual ones
  int status;
  std::string said;   // a text of the refusal
  bool batch = true;
  std::string keys;
  std::function<void(const TempDir&)> files = nullptr;  // more files beside the two profiles
};
void PrintTo(const RefusedRunCase& c, std::ostream* os) { *os << c.name; }

// A third profile "L2.DZT" beside the two, with what `keep` names of its
// MRK and XYZ files (copies of L1's) and bytes that are no radar file.
std::function<void(const TempDir&)> ThirdProfile(bool mrk, bool xyz) {
  return [mrk, xyz](const TempDir& d) {
    WriteFileBytes(d.File("L2.DZT"), std::vector<uint8_t>(3000, 7));
    if (mrk) WriteFileBytes(d.File("L2.MRK"), ReadFileBytes(d.File("L1.MRK")));
    if (xyz) WriteFileBytes(d.File("L2.XYZ"), ReadFileBytes(d.File("L1.XYZ")));
  };
}

class DepthcutRefusedRun : public ::testing::TestWithParam<RefusedRunCase> {};

TEST_P(DepthcutRefusedRun, MakesNoOutputFolder) {
  const RefusedRunCase& c = GetParam();
  Job job;
  if (c.files) c.files(job.dir);
  const ChildResult r = job.Run(job.Cmd("out_directory = \"res/a\"\n" + c.extra, c.batch), c.keys);
  EXPECT_EQ(r.status, c.status) << r.out;
  EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
  EXPECT_FALSE(job.Has("res")) << "out_directory was made\n" << r.out;
  EXPECT_EQ(ReadFileText(job.dir.File("DEPTHCUT.LOG")).find("out_directory is"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, DepthcutRefusedRun,
    ::testing::Values(
        RefusedRunCase{"LastBelowFirst", "x_last = -1\n", 1, "X: Inappropriate values for first, last, and columns.", true, ""},
        RefusedRunCase{"MissingInput", "num_input_files = 2\ninput_filelist[] = L0.DZT GONE.DZT\n", 5,
                       "unable to open a data file from the input list.", true, ""},
        RefusedRunCase{"MissingXyz", "num_input_files = 3\ninput_filelist[] = L0.DZT L1.DZT L2.DZT\n", 5,
                       "unable to open a XYZ file from the input list.", true, "", ThirdProfile(true, false)},
        RefusedRunCase{"MissingMrk", "num_input_files = 3\ninput_filelist[] = L0.DZT L1.DZT L2.DZT\n", 5,
                       "unable to open a MRK file from the input list.", true, "", ThirdProfile(false, true)},
        RefusedRunCase{"UnreadableProfile", "num_input_files = 3\ninput_filelist[] = L0.DZT L1.DZT L2.DZT\n", 5,
                       "GenerateSlices() ERROR: Problem getting GPR file type and essential info.", true, "",
                       ThirdProfile(true, true)},
        RefusedRunCase{"VolumeDoesNotFit", "x_columns = 60000\ny_rows = 60000\n", 2,
                       "becuase there is not enough memory", true, ""},
        RefusedRunCase{"NulInAName", std::string("sld_outfilename = \"v") + '\0' + "l\"\n", 1,
                       "sld_outfilename holds a NUL byte after \"v\"", true, ""},
        RefusedRunCase{"EscAtThePrompt", "", 3, "Program terminated by user.", false, " \x1b"}),
    [](const ::testing::TestParamInfo<RefusedRunCase>& i) { return std::string(i.param.name); });

// An output name that holds a folder is refused once, for what it is: not
// then also as an output not given.
TEST(DepthcutRun, OutputNameWithAFolderIsOneRefusal) {
  Job job;
  const ChildResult r = job.Run("batch = 1\nnum_input_files = 2\ninput_filelist[] = L0.DZT L1.DZT\n"
                                "txt_outfilename = \"../x\"\n"
                                "x_first = 0\nx_last = 2\nx_columns = 4\ny_first = -0.5\ny_last = 1.5\ny_rows = 2\n"
                                "z_first = 0\nz_last = 32\nz_layers = 4\n");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("txt_outfilename \"../x\" holds a folder"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Output file not specified."), std::string::npos) << r.out;
  EXPECT_EQ(ReadFileText(job.dir.File("DEPTHCUT.LOG")).find("Output file not specified."), std::string::npos);
}

// True when `text` is valid UTF-8.
bool ValidUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// Slice templates of letters written in two bytes make slice files named in
// valid UTF-8, six letters of the template each.
TEST(DepthcutRun, SliceNamesOfTwoByteLettersStayValidUtf8) {
  Job job;
  const std::string e = "\xc3\xa9";
  const std::string given = "a" + e + e + e + e + e + e;  // seven letters, thirteen bytes
  const ChildResult r =
      job.Run(job.Cmd("txt_outfilename = \"" + given + "\"\npcx_outfilename = \"" + given + "\"\n"));
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> slices;
  for (const std::string& name : FilesUnder(job.dir.path)) {
    EXPECT_TRUE(ValidUtf8(name)) << name;
    if (name.find(e) != std::string::npos) slices.push_back(name);
  }
  EXPECT_EQ(slices.size(), 8u);  // 4 layers, as TXT and PCX
  EXPECT_TRUE(job.Has("A" + e + e + e + e + e + "01.TXT")) << r.out;
  EXPECT_TRUE(job.Has("A" + e + e + e + e + e + "04.PCX")) << r.out;
}

// A second profile whose header leaves nothing to stack.
struct EmptyProfileCase {
  const char* name;
  int samples;
  int traces;
};

class DepthcutEmptyProfile : public ::testing::TestWithParam<EmptyProfileCase> {};

TEST_P(DepthcutEmptyProfile, NamesTheFileAndItsCountsAndEndsWithFive) {
  const EmptyProfileCase& c = GetParam();
  Job job;
  DztFixture shape;
  shape.samples = c.samples;
  shape.traces = c.traces;
  WriteFileBytes(job.dir.File("L1.DZT"), MakeDztFile(shape));
  const ChildResult r = job.Run(job.Cmd());
  EXPECT_EQ(r.status, 5) << r.out;
  const std::string cause = "L1.DZT holds " + std::to_string(c.samples) + " samples per trace and " +
                            std::to_string(c.traces) +
                            " traces; at least 2 samples and 1 trace are needed.";
  EXPECT_NE(r.out.find(cause), std::string::npos) << r.out;
  EXPECT_NE(ReadFileText(job.dir.File("DEPTHCUT.LOG")).find(cause), std::string::npos);
  EXPECT_EQ(r.out.find("No recognized data/info input files"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("GenerateSlices() ERROR: Problem getting GPR file type and essential info."), std::string::npos)
      << r.out;
}

INSTANTIATE_TEST_SUITE_P(Headers, DepthcutEmptyProfile,
                         ::testing::Values(EmptyProfileCase{"OneSample", 1, 9}, EmptyProfileCase{"NoTraces", 32, 0}),
                         [](const ::testing::TestParamInfo<EmptyProfileCase>& i) { return std::string(i.param.name); });

TEST(DepthcutRun, DtOneAndSegyProfilesJoinTheVolume) {
  TempDir dir;
  const std::string gen = std::string(GPR_BIN_DIR) + "/surveygen";
  // One DZT, one DT1 and one SEG-Y line on the site, with their side files.
  const char* const formats[3][2] = {{"dzt", "A.DZT"}, {"dt1", "B.DT1"}, {"segy", "C.SGY"}};
  for (int i = 0; i < 3; ++i) {
    const std::string stem = std::string(formats[i][1]).substr(0, 1);
    const ChildResult g = RunChild(gen,
                                   {"--format=" + std::string(formats[i][0]), "--traces=100", "--ticks=33", "--samples=128",
                                    "--site-y=" + std::to_string(0.5 * i), "--mrk=" + stem + ".MRK",
                                    "--xyz=" + stem + ".XYZ", "--seed=" + std::to_string(i + 1), formats[i][1]},
                                   InputKind::kDevNull, "", {}, 60, dir.path);
    ASSERT_EQ(g.status, 0) << g.err;
  }
  WriteFileText(dir.File("job.cmd"),
                "batch = 1\nnum_input_files = 3\ninput_filelist[] = A.DZT B.DT1 C.SGY\n"
                "sld_outfilename = \"v\"\nx_first = 0\nx_last = 2\nx_columns = 4\n"
                "y_first = -0.25\ny_last = 1.25\ny_rows = 3\nz_first = 0\nz_last = 50\nz_layers = 5\n");
  const ChildResult r = RunChild(std::string(GPR_BIN_DIR) + "/depthcut", {"job.cmd"}, InputKind::kDevNull, "", {}, 60,
                                 dir.path);
  ASSERT_EQ(r.status, 0) << r.out;
  // Every row holds one line, so no cell of the covered columns is empty.
  const std::string inf = ReadFileText(dir.File("A.INF"));
  EXPECT_EQ(inf.find("volume cells were empty"), std::string::npos) << inf;
  EXPECT_EQ(ReadFileBytes(dir.File("v.SLD")).size(), 4u * 3 * 5 * 2);
}

TEST(DepthcutRun, TheExampleCommandFileRunsOnTenSiteLines) {
  TempDir dir;
  const std::string gen = std::string(GPR_BIN_DIR) + "/surveygen";
  for (int i = 0; i < 10; ++i) {
    const std::string format = i == 3 ? "dt1" : (i == 6 ? "segy" : "dzt");
    const std::string name = "LINE" + std::to_string(i) + (i == 3 ? ".DT1" : (i == 6 ? ".SGY" : ".DZT"));
    const std::string stem = "LINE" + std::to_string(i);
    const ChildResult g = RunChild(gen,
                                   {"--format=" + format, "--traces=200", "--samples=128", "--ticks=33",
                                    "--site-y=" + std::to_string(0.25 * i), i % 2 ? "--heading=180" : "--heading=0",
                                    "--mrk=" + stem + ".MRK", "--xyz=" + stem + ".XYZ", name},
                                   InputKind::kDevNull, "", {}, 60, dir.path);
    ASSERT_EQ(g.status, 0) << g.err;
  }
  WriteFileText(dir.File("DEPTHCUT.CMD"), ReadFileText(std::string(GPR_SOURCE_DIR) + "/examples/DEPTHCUT.CMD"));
  const ChildResult r = RunChild(std::string(GPR_BIN_DIR) + "/depthcut", {"DEPTHCUT.CMD"}, InputKind::kDevNull, "", {},
                                 60, dir.path);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Volume amplitudes will be expanded linearly"), std::string::npos);
  EXPECT_TRUE(PathExists(dir.File("slices/ZSLICE10.PCX")));
  EXPECT_TRUE(PathExists(dir.File("slices/ZSLICE10.TXT")));
  EXPECT_EQ(ReadFileBytes(dir.File("slices/site.T3D")).size(), 40u * 10 * 10);
  const std::string inf = ReadFileText(dir.File("slices/site.INF"));
  EXPECT_NE(inf.find("NOTE: amplitude values above were expanded to range from 0 to 65535"), std::string::npos);
  // Every row holds a line and the lines cover X: no cell is empty.
  EXPECT_EQ(inf.find("volume cells were empty"), std::string::npos);
}

}  // namespace
