// DEPTHCUT's parameters: the grid geometry of each axis, the command file's
// keywords and checks, and the names derived from them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "depthcut.h"
#include "depthcut_fixture.h"

namespace {

// ---------------------------------------------------------------- geometry
struct AxisCase {
  // Each case gives an axis's first, last, count and box, whether it is the slicing axis, and the
  // status SetSliceAxis must return; on status 0 it also gives the expected cell size, first cell
  // centre and box after the call.
  const char* name;
  double first, last, count, box;
  bool slicing;
  int status;
  double cell, first_centre, box_after;
};

class SliceAxisGeometry : public ::testing::TestWithParam<AxisCase> {};

// An axis given 0 to 2 in 4 cells must come back with cells of 0.5, the first centre at 0.25 and
// the last at 0.25 + 3 × 0.5 = 1.75.
TEST_P(SliceAxisGeometry, DerivesCellsOrRefuses) {
  const AxisCase& c = GetParam();
  SliceAxis a;
  a.first = c.first;
  a.last = c.last;
  a.count = c.count;
  a.box = c.box;
  EXPECT_EQ(SetSliceAxis(a, c.slicing), c.status);
  // On a refusal the case's derived values are zero placeholders and are not compared.
  if (c.status != 0) return;
  EXPECT_DOUBLE_EQ(a.cell, c.cell);
  EXPECT_DOUBLE_EQ(a.first_centre, c.first_centre);
  EXPECT_DOUBLE_EQ(a.last_centre, c.first_centre + (c.count - 1) * c.cell);
  EXPECT_DOUBLE_EQ(a.box, c.box_after);
  EXPECT_EQ(a.n, int(c.count));
}

// Status 1 covers a missing, zero, reversed or beyond-int count or limit, and status 2 a single
// cell off the slicing axis. The slicing axis may hold one cell spanning the whole range (0 to 10
// gives a cell of 10 centred at 5). A box of 0 becomes the cell size, while a given box is kept.
// The count 2147483647 still fits an int and is accepted.
INSTANTIATE_TEST_SUITE_P(
    Axes, SliceAxisGeometry,
    ::testing::Values(
        AxisCase{"FourCells", 0, 2, 4, 0, false, 0, 0.5, 0.25, 0.5},
        AxisCase{"BoxGivenKept", 0, 2, 4, 1.5, false, 0, 0.5, 0.25, 1.5},
        AxisCase{"NegativeLimits", -3, -1, 2, 0, false, 0, 1.0, -2.5, 1.0},
        AxisCase{"OneCellOnSlicingAxis", 0, 10, 1, 0, true, 0, 10, 5, 10},
        AxisCase{"OneCellOffSlicingAxis", 0, 10, 1, 0, false, 2, 0, 0, 0},
        AxisCase{"ZeroCells", 0, 10, 0, 0, true, 1, 0, 0, 0},
        AxisCase{"LastNotAboveFirst", 5, 5, 4, 0, false, 1, 0, 0, 0},
        AxisCase{"LastBelowFirst", 5, 1, 4, 0, false, 1, 0, 0, 0},
        AxisCase{"CountBeyondInt", 0, 1, 3e9, 0, false, 1, 0, 0, 0},
        AxisCase{"CountNotGiven", 0, 1, INVALID_VALUE, 0, false, 1, 0, 0, 0},
        AxisCase{"LastNotGiven", 0, INVALID_VALUE, 4, 0, false, 1, 0, 0, 0},
        AxisCase{"LargestCount", 0, 1, 2147483647.0, 0, false, 0, 1.0 / 2147483647.0,
                 0.5 / 2147483647.0, 1.0 / 2147483647.0}),
    [](const ::testing::TestParamInfo<AxisCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- command files
// A folder with one positioned profile "L0" and a command file built from
// the settings of a case.
struct CmdJob {
  // Each CmdJob has a folder of its own, so the jobs of different cases never see each other's
  // files.
  TempDir dir;
  CmdJob() {
    // Eight flat traces of 16 samples at 32768 in a 15 ns window, with ticks at trace 0 (x 0) and
    // trace 7 (x 1).
    WriteDcProfile(dir, "L0", DcFlatTraces(8, 16, 32768), 15.0f, {{0, 0, 0, 0}, {7, 1, 0, 0}});
  }
  // The usual settings, with `extra` appended (a later setting wins).
  std::string Cmd(const std::string& extra, bool with_list = true, bool with_output = true) const {
    // Leaving out the list or the TXT name lets a case reach the statuses for a missing input list
    // (4) and a missing output name (3).
    std::string s = "batch = 1\n";
    if (with_list) s += "num_input_files = 1\ninput_filelist[] = " + dir.File("L0.DZT") + "\n";
    if (with_output) s += "txt_outfilename = \"slice\"\n";
    s += "out_directory = \"" + dir.File("out") + "\"\n";
    // These limits give cells of 0.5 in X, 1 in Y and 5 in Z; a case changes them by appending a
    // later setting.
    s += "x_first = 0\nx_last = 1\nx_columns = 2\ny_first = -1\ny_last = 1\ny_rows = 2\n"
         "z_first = 0\nz_last = 15\nz_layers = 3\n";
    return s + extra;
  }
  // Each job is a run of its own: a setting an earlier job refused (the
  // frame keeps the first) would end this one before its checks.
  int Run(const std::string& cmd, SliceInfo* info) const {
    ProgramFrame().refused_setting.clear();
    WriteFileText(dir.File("job.cmd"), cmd);
    std::string arg = dir.File("job.cmd");
    // GetParameters takes an argv like main's: the program name, then the command file.
    char* argv[] = {const_cast<char*>("depthcut"), arg.data()};
    return GetParameters(2, argv, info);
  }
};

// The refused text defaults to empty, and find("") returns 0 on any string, so cases that end on
// no refusal pass the check whatever the frame holds.
struct CmdCase {
  const char* name;
  std::string extra;
  int status;
  bool with_list = true;
  bool with_output = true;
  // The refused setting the run ends on, where it ends on one.
  const char* refused = "";
};

class DepthcutCommandFile : public ::testing::TestWithParam<CmdCase> {};

TEST_P(DepthcutCommandFile, GivesItsStatus) {
  CmdJob job;
  SliceInfo info;
  const CmdCase& c = GetParam();
  EXPECT_EQ(job.Run(job.Cmd(c.extra, c.with_list, c.with_output), &info), c.status)
      << MsgText(GetParametersMsg, c.status);
  EXPECT_NE(ProgramFrame().refused_setting.find(c.refused), std::string::npos) << ProgramFrame().refused_setting;
}

// Each geometry check has a status of its own (5 to 10). A value outside a keyword's range is
// ignored: 100000 columns leaves x_columns at 2 and the run succeeds. When the earlier value was
// INVALID_VALUE, ignoring the later one leaves the axis invalid, giving 5. 65535 is accepted on
// every axis, while 65536 layers is ignored.
INSTANTIATE_TEST_SUITE_P(
    Checks, DepthcutCommandFile,
    ::testing::Values(
        CmdCase{"Sound", "", 0},
        CmdCase{"NoOutputName", "", 3, true, false},
        CmdCase{"OnlySldName", "sld_outfilename = \"vol\"\n", 0, true, false},
        CmdCase{"NoInputList", "", 4, false},
        // A list of another length than the count is refused (the run's
        // one message), not reported missing.
        CmdCase{"ShortInputList", "num_input_files = 2\ninput_filelist[] = a.dzt\n", 0, true, true,
                "num_input_files = 2, but input_filelist[] names 1 file"},
        CmdCase{"XInvalid", "x_first = \"INVALID_VALUE\"\n", 5},
        CmdCase{"XOneColumnSlicingZ", "x_columns = 1\n", 6},
        CmdCase{"XOneColumnSlicingX", "x_columns = 1\nslice_direction = \"X\"\n", 0},
        // A count or limit no setting takes is ignored with a warning: the
        // axis keeps the earlier value.
        CmdCase{"XHugeCountIgnored", "x_columns = 3000000000\n", 0},
        CmdCase{"XMoreColumnsThanASliceImageHoldsIgnored", "x_columns = 100000\n", 0},
        CmdCase{"XMoreColumnsThanASliceImageHoldsAlone", "x_columns = \"INVALID_VALUE\"\nx_columns = 100000\n", 5},
        CmdCase{"XColumnsAtTheImageLimit", "x_columns = 65535\n", 0},
        CmdCase{"YMoreRowsThanASliceImageHoldsIgnored", "y_rows = 100000\n", 0},
        CmdCase{"YRowsAtTheImageLimit", "y_rows = 65535\n", 0},
        CmdCase{"ZMoreLayersThanASliceImageHoldsIgnored", "z_layers = 65536\n", 0},
        CmdCase{"ZLayersAtTheImageLimit", "z_layers = 65535\n", 0},
        CmdCase{"XFirstBeyondEveryPositionIgnored", "x_first = -1e308\n", 0},
        CmdCase{"YLastBeyondEveryPositionIgnored", "y_last = 1e308\n", 0},
        CmdCase{"YLastNotANumberIgnored", "y_last = nan\n", 0},
        CmdCase{"YReversed", "y_last = -2\n", 7},
        CmdCase{"YOneRow", "y_rows = 1\n", 8},
        CmdCase{"ZLayersInvalid", "z_layers = \"INVALID_VALUE\"\n", 9},
        CmdCase{"ZOneLayerSlicingY", "z_layers = 1\nslice_direction = 1\n", 10},
        CmdCase{"MissingData", "num_input_files = 1\ninput_filelist[] = nothere.dzt\n", 14}),
    [](const ::testing::TestParamInfo<CmdCase>& i) { return std::string(i.param.name); });

// Each pass starts a fresh job and removes one side file: a missing XYZ file gives 15, a missing
// MRK file 16.
TEST(DepthcutCommandFile, MissingSideFilesAreRefused) {
  for (const char* ext : {".XYZ", ".MRK"}) {
    CmdJob job;
    RemoveFile(job.dir.File(std::string("L0") + ext));
    SliceInfo info;
    EXPECT_EQ(job.Run(job.Cmd(""), &info), std::string(ext) == ".XYZ" ? 15 : 16) << ext;
  }
}

struct WordCase {
  const char* name;
  const char* setting;
  int method;
  int direction;
};

class DepthcutQuotedWords : public ::testing::TestWithParam<WordCase> {};

// An empty setting becomes a bare newline, leaving both choices at their defaults (absolute value,
// Z).
TEST_P(DepthcutQuotedWords, SelectMethodAndDirection) {
  CmdJob job;
  SliceInfo info;
  const WordCase& c = GetParam();
  ASSERT_EQ(job.Run(job.Cmd(std::string(c.setting) + "\n"), &info), 0);
  EXPECT_EQ(info.twarp_method, c.method);
  EXPECT_EQ(info.slice_direction, c.direction);
}

// Words match regardless of case. Numbers select by position: twarp 2 is square, and directions 0,
// 1 and 2 are X, Y and Z. An unknown word or an out-of-range number leaves the default. Slicing
// along X is the only direction that accepts x_columns = 1.
INSTANTIATE_TEST_SUITE_P(
    Words, DepthcutQuotedWords,
    ::testing::Values(WordCase{"Default", "", kTwarpAbs, kSliceZ},
                      WordCase{"Absolute", "twarp_method = \"absolute\"", kTwarpAbs, kSliceZ},
                      WordCase{"Unknown", "twarp_method = \"logarithm\"", kTwarpAbs, kSliceZ},
                      WordCase{"None", "twarp_method = \"none\"", kTwarpNone, kSliceZ},
                      WordCase{"Square", "twarp_method = \"SQUARE\"", kTwarpSqr, kSliceZ},
                      WordCase{"Inst", "twarp_method = \"inst\"", kTwarpInst, kSliceZ},
                      WordCase{"InstantaneousAmplitude", "twarp_method = \"INSTANTANEOUS AMPLITUDE\"", kTwarpInst, kSliceZ},
                      WordCase{"InstantaneousPower", "twarp_method = \"INSTANTANEOUS POWER\"", kTwarpPowr, kSliceZ},
                      WordCase{"Number", "twarp_method = 2", kTwarpSqr, kSliceZ},
                      WordCase{"NumberOutOfRange", "twarp_method = 7", kTwarpAbs, kSliceZ},
                      WordCase{"DirectionY", "slice_direction = \"y\"", kTwarpAbs, kSliceY},
                      WordCase{"DirectionWordUnknown", "slice_direction = \"w\"", kTwarpAbs, kSliceZ},
                      WordCase{"DirectionNumber", "slice_direction = 0\nx_columns = 1", kTwarpAbs, kSliceX},
                      WordCase{"DirectionOutOfRange", "slice_direction = 3", kTwarpAbs, kSliceZ}),
    [](const ::testing::TestParamInfo<WordCase>& i) { return std::string(i.param.name); });

// A zero or negative box falls back to the cell size: X gives (1 − 0) / 2 = 0.5 and Z gives (15 −
// 0) / 3 = 5. The positive 3.5 given for Y is kept.
TEST(DepthcutCommandFile, BoxesDefaultToTheCellAndKeepGivenSizes) {
  CmdJob job;
  SliceInfo info;
  ASSERT_EQ(job.Run(job.Cmd("box_xsize = 0\nbox_ysize = 3.5\nbox_zsize = -2\n"), &info), 0);
  EXPECT_DOUBLE_EQ(info.x.box, 0.5);
  EXPECT_DOUBLE_EQ(info.y.box, 3.5);
  EXPECT_DOUBLE_EQ(info.z.box, 5.0);
}

TEST(DepthcutCommandFile, NamesTakeTheirExtensionsAndTemplatesSixCharacters) {
  CmdJob job;
  SliceInfo info;
  ASSERT_EQ(job.Run(job.Cmd("pcx_outfilename = \"longtemplate.pcx\"\nt3d_outfilename = \"vol.x.y\"\n"
                            "sld_outfilename = \"vol\"\n"),
                    &info),
            0);
  // "vol.x.y" loses everything from its first dot before ".T3D" is added, and the slice template
  // keeps only its first six characters, with no extension.
  EXPECT_EQ(info.inf_outfilename, "L0.INF");  // the first input's name, in the output folder
  EXPECT_EQ(info.pcx_outfilename, "longte");
  EXPECT_EQ(info.txt_outfilename, "slice");
  EXPECT_EQ(info.t3d_outfilename, "vol.T3D");
  EXPECT_EQ(info.sld_outfilename, "vol.SLD");
  // OutPath joins the output folder and the name with '/'.
  EXPECT_EQ(OutPath(info, info.inf_outfilename), job.dir.File("out") + "/L0.INF");
  // The mid level is the centre of the 16-bit sample range.
  EXPECT_DOUBLE_EQ(info.mid_level, 32768.0);
}

// The parameters make no folder: the run makes it once it goes ahead.
TEST(DepthcutCommandFile, NestedOutputFolderIsCreated) {
  CmdJob job;
  SliceInfo info;
  // GetParameters only records a path three levels below a folder that does not exist yet.
  // MakeOutDirectory then creates every missing level.
  ASSERT_EQ(job.Run(job.Cmd("out_directory = \"" + job.dir.File("a/b/c") + "\"\n"), &info), 0);
  EXPECT_FALSE(PathExists(job.dir.File("a")));
  MakeOutDirectory(&info);
  EXPECT_TRUE(PathExists(job.dir.File("a/b/c")));
  EXPECT_EQ(info.out_directory, job.dir.File("a/b/c"));
}

// "plain" is a file, so no folder can be made under it, and MakeOutDirectory falls back to the
// start folder.
TEST(DepthcutCommandFile, OutputFolderUnderAFileFallsBackToTheStartFolder) {
  CmdJob job;
  WriteFileText(job.dir.File("plain"), "x");
  SliceInfo info;
  ASSERT_EQ(job.Run(job.Cmd("out_directory = \"" + job.dir.File("plain/sub") + "\"\n"), &info), 0);
  EXPECT_EQ(info.out_directory, job.dir.File("plain/sub"));
  MakeOutDirectory(&info);
  EXPECT_EQ(info.out_directory, info.start_directory);
  EXPECT_FALSE(info.start_directory.empty());
}

// A slice template keeps six characters of its last component, counted as
// UTF-8 code points: cut at six bytes, "a" and four two-byte letters lost
// the second byte of the third letter and the slice names were no UTF-8.
#define E_ACUTE "\xc3\xa9"
// The label names the case, the given text is what the command file holds, and the kept text is
// the template expected back.
struct TemplateCase {
  const char* label;
  std::string given, kept;
};
// Only the label is printed, so failure messages do not show the raw multibyte names.
void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.label; }

class DepthcutSliceTemplate : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(DepthcutSliceTemplate, KeepsSixCharactersOfValidUtf8) {
  const TemplateCase& c = GetParam();
  CmdJob job;
  SliceInfo info;
  // The TXT name carries ".txt" and the PCX name none; both must give the same template, so the
  // extension is dropped before any characters are counted.
  ASSERT_EQ(job.Run(job.Cmd("pcx_outfilename = \"" + c.given + "\"\ntxt_outfilename = \"" + c.given + ".txt\"\n"), &info), 0);
  EXPECT_EQ(info.pcx_outfilename, c.kept);
  EXPECT_EQ(info.txt_outfilename, c.kept);
  EXPECT_EQ(SliceTemplate(c.given), c.kept);
}

// The last case holds two three-byte sequences, two ASCII letters, a four-byte sequence, "c" and
// "d": seven characters, of which the first six are kept and "d" is dropped.
INSTANTIATE_TEST_SUITE_P(
    Names, DepthcutSliceTemplate,
    ::testing::Values(TemplateCase{"AsciiIsCutAtSix", "longtemplate", "longte"},
                      TemplateCase{"FiveCharactersOfNineBytesStayWhole", "a" E_ACUTE E_ACUTE E_ACUTE E_ACUTE,
                                   "a" E_ACUTE E_ACUTE E_ACUTE E_ACUTE},
                      TemplateCase{"TwoByteLettersAreCutAfterTheSixth",
                                   E_ACUTE E_ACUTE E_ACUTE E_ACUTE E_ACUTE E_ACUTE E_ACUTE E_ACUTE,
                                   E_ACUTE E_ACUTE E_ACUTE E_ACUTE E_ACUTE E_ACUTE},
                      // Three- and four-byte characters (a CJK letter, an emoji).
                      TemplateCase{"WideCharactersCountOnce",
                                   "\xe6\x97\xa5\xe6\x9c\xac" "ab" "\xf0\x9f\x98\x80" "cd",
                                   "\xe6\x97\xa5\xe6\x9c\xac" "ab" "\xf0\x9f\x98\x80" "c"}),
    [](const ::testing::TestParamInfo<TemplateCase>& i) { return std::string(i.param.label); });
#undef E_ACUTE

// Only the last path component is changed, and it is cut at its first dot. A dot in a folder name
// ("a.b") is left alone, and a name without an extension just gains one.
TEST(DepthcutCommandFile, SideFilesReplaceTheLastComponentsExtension) {
  EXPECT_EQ(SideFileName("../data/l1.dzt", ".MRK"), "../data/l1.MRK");
  EXPECT_EQ(SideFileName("a.b/line", ".XYZ"), "a.b/line.XYZ");
  EXPECT_EQ(SideFileName("line.2023.dt1", ".XYZ"), "line.XYZ");
}

}  // namespace
