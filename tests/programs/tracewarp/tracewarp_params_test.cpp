/*
 * Tests TRACEWARP's parameter handling directly on a TwarpInfo record. GetTwarpRanges turns tick
 * trace numbers, tick positions and a spatial start and stop into the trace range and per-trace
 * positions, or into a nonzero status for unusable ticks. GetCmdFileArgs reads a keyword command
 * file and derives the side-file names, and TwarpXyzText and TwarpMrkText format the side files
 * from the bins. Both the range and command-file tests call InitParameters before setting fields,
 * so every case starts from the same defaults.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport.h"
#include "tracewarp_info.h"

namespace {

struct RangeCase {
  const char* name;
  std::vector<int64_t> ticks;
  std::vector<double> xs;
  double start, stop;
  int status;
  // first and last are only checked when status is 0; failing cases leave them at 0.
  int64_t first, last;  // when the status is 0
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class TraceRange : public testing::TestWithParam<RangeCase> {};

TEST_P(TraceRange, GridCoversTheTickIntervalsOfStartAndStop) {
  const RangeCase& c = GetParam();
  TwarpInfo in;
  InitParameters(&in);
  // A file of 301 traces, 0..300, so tick trace 301 lies outside it.
  in.total_traces = 301;
  in.first_trace = 0;
  in.last_trace = 300;
  in.num_ticks = int64_t(c.ticks.size());
  in.tick_tracenum = c.ticks;
  for (double x : c.xs) in.tick_xyz.push_back({x, 2 * x, 7.0});
  in.spatial_start = c.start;
  in.spatial_stop = c.stop;
  ASSERT_EQ(GetTwarpRanges(&in), c.status);
  if (c.status != 0) return;
  EXPECT_EQ(in.first_trace, c.first);
  EXPECT_EQ(in.last_trace, c.last);
  ASSERT_EQ(in.num_cols, c.last - c.first + 1);
  ASSERT_EQ(in.trace_Xval.size(), size_t(in.num_cols));
  // The positions pass through the ticks inside the grid.
  for (size_t k = 0; k < c.ticks.size(); ++k) {
    // Ticks are tested at their column in the chosen range, that is the trace number minus
    // first_trace; ticks outside the grid are skipped.
    const int64_t col = c.ticks[k] - in.first_trace;
    if (col < 0 || col >= in.num_cols) continue;
    // Y is 2x and Z is constant, so an interpolation through the ticks must reproduce them exactly
    // at the ticks.
    EXPECT_NEAR(in.trace_Xval[size_t(col)], c.xs[k], 1e-9);
    EXPECT_NEAR(in.trace_Yval[size_t(col)], 2 * c.xs[k], 1e-9);
    EXPECT_NEAR(in.trace_Zval[size_t(col)], 7.0, 1e-9);
  }
  EXPECT_GT(in.min_trace_sep, 0.0);
  EXPECT_GE(in.max_trace_sep, in.min_trace_sep);
}

// The failing cases expect these statuses: 3 for a start and stop ordered against the positions, 1
// for one tick, 2 for a tick outside the file, 4 for a repeated tick trace or only two ticks, and
// 6 for tick traces that fall. For example, start 12 and stop 25 lie in the intervals 10..20 and
// 20..30, so the range is traces 100..300.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceRange,
    testing::Values(
        RangeCase{"StartAndStopInsideTicks", {0, 100, 200}, {0, 10, 20}, 5, 15, 0, 0, 200},
        RangeCase{"StartAndStopOnLaterIntervals", {0, 100, 200, 300}, {0, 10, 20, 30}, 12, 25, 0, 100, 300},
        RangeCase{"TicksGiveBoundsWhenLeftUnset", {10, 100, 200}, {0, 10, 20}, INVALID_VALUE, INVALID_VALUE, 0, 10,
                  200},
        RangeCase{"FallingPositions", {0, 100, 200, 300}, {30, 20, 10, 0}, 25, 5, 0, 0, 300},
        RangeCase{"FallingPositionsInnerInterval", {0, 100, 200, 300}, {30, 20, 10, 0}, 18, 12, 0, 100, 200},
        RangeCase{"StartStopAgainstTheData", {0, 100, 200}, {0, 10, 20}, 15, 5, 3, 0, 0},
        RangeCase{"OneTick", {0}, {0}, 0, 1, 1, 0, 0},
        RangeCase{"TickBeyondTheFile", {0, 100, 301}, {0, 10, 20}, 0, 20, 2, 0, 0},
        RangeCase{"NegativeTick", {-1, 100, 200}, {0, 10, 20}, 0, 20, 2, 0, 0},
        RangeCase{"RepeatedTickTrace", {0, 100, 100, 200}, {0, 10, 11, 20}, 0, 20, 4, 0, 0},
        RangeCase{"TwoTicksTooFewToSpline", {0, 200}, {0, 20}, 0, 20, 4, 0, 0},
        // Marks on falling trace numbers are refused as such (the trace range
        // they gave was empty and reported as a failed allocation).
        RangeCase{"MarksOnFallingTraces", {245, 120, 0}, {0, 10, 20}, 5, 15, 6, 0, 0},
        RangeCase{"OneMarkBeforeItsPredecessor", {0, 200, 100, 300}, {0, 10, 20, 30}, 5, 25, 6, 0, 0}));

// Writes a command file and reads it.
int ReadCmd(const TempDir& dir, const std::string& text, TwarpInfo* in) {
  // InitParameters runs before the name is set, so each read starts from defaults.
  const std::string path = dir.File("job.cmd");
  WriteFileText(path, text);
  InitParameters(in);
  in->cmd_filename = path;
  return GetCmdFileArgs(in);
}

struct NameCase {
  const char* dat_out;
  const char* xyz, *mrk, *hd;
};

class OutputNames : public testing::TestWithParam<NameCase> {};

TEST_P(OutputNames, SideFileNamesReplaceOrAddTheExtension) {
  const NameCase& c = GetParam();
  TempDir dir;
  TwarpInfo in;
  ASSERT_EQ(ReadCmd(dir, std::string("dat_infilename = \"in.dzt\"\ndat_outfilename = \"") + c.dat_out + "\"\n", &in),
            0);
  EXPECT_EQ(in.dat_outfilename, c.dat_out);  // as written
  EXPECT_EQ(in.xyz_outfilename, c.xyz);
  EXPECT_EQ(in.mrk_outfilename, c.mrk);
  EXPECT_EQ(in.inf_outfilename, c.hd);
}

// The XYZ and MRK names cut the file name at its first dot, so line.2.dt1 gives line.XYZ. The HD
// name replaces only the last extension, matching its case: line.2.hd, OUT.HD. A DZT output, or
// one with no extension, gets no HD name. A dot in the folder, as in dir.v2, is not used.
INSTANTIATE_TEST_SUITE_P(Names, OutputNames,
                         testing::Values(NameCase{"out.dzt", "out.XYZ", "out.MRK", ""},
                                         NameCase{"OUT", "OUT.XYZ", "OUT.MRK", ""},
                                         NameCase{"../d/line.2.dt1", "../d/line.XYZ", "../d/line.MRK", "../d/line.2.hd"},
                                         NameCase{"..\\OUT.DT1", "..\\OUT.XYZ", "..\\OUT.MRK", "..\\OUT.HD"},
                                         NameCase{"dir.v2/Warp.dzt", "dir.v2/Warp.XYZ", "dir.v2/Warp.MRK", ""}));

TEST(GetCmdFileArgs, KeywordsSetTheRecord) {
  TempDir dir;
  TwarpInfo in;
  // Text after ";" is ignored. A negative trace_header_bytes and an element type of 7 leave their
  // defaults of 0, the quoted INVALID_VALUE is read as that value, and other_format "TRUE" sets
  // USER_DEFINED.
  ASSERT_EQ(ReadCmd(dir,
                    "dat_infilename = \"Line.DT1\" ; the input\n"
                    "mrk_infilename = \"line.mrk\"\nxyz_infilename = \"line.xyz\"\n"
                    "dat_outfilename = \"warp.dt1\"\nfile_header_bytes = 128\ntrace_header_bytes = -4\n"
                    "samples_per_trace = 256\ntotal_time = 40.5\ninput_datatype = 7\nchannel = 2\n"
                    "spatial_dir = 1\nspatial_start = 3.5\nspatial_stop = \"INVALID_VALUE\"\n"
                    "spatial_step = -0.25\nbin_size = 0\nother_format = \"TRUE\"\nshow_stats = 1\n",
                    &in),
            0);
  EXPECT_EQ(in.dat_infilename, "Line.DT1");
  // The input's HD name is derived from the DT1 name in the same case.
  EXPECT_EQ(in.inf_infilename, "Line.HD");
  EXPECT_EQ(in.mrk_infilename, "line.mrk");
  EXPECT_EQ(in.file_header_bytes, 128);
  EXPECT_EQ(in.trace_header_bytes, 0);  // kept only above 0
  EXPECT_EQ(in.data_samps, 256);
  EXPECT_EQ(in.total_time, 40.5);
  EXPECT_EQ(in.input_datatype, 0);  // 7 is no element type
  EXPECT_EQ(in.channel, 2);
  EXPECT_EQ(in.spatial_dir, 1);
  EXPECT_EQ(in.spatial_start, 3.5);
  EXPECT_EQ(in.spatial_stop, INVALID_VALUE);
  EXPECT_EQ(in.spatial_step, -0.25);
  EXPECT_EQ(in.bin_size, 0.0);
  EXPECT_EQ(in.storage_format, USER_DEFINED);
  EXPECT_EQ(in.show_stats, 1);
}

TEST(GetCmdFileArgs, MissingNamesAndFiles) {
  TempDir dir;
  TwarpInfo a, b, c, in;
  // No output: 3, even without an input.
  EXPECT_EQ(ReadCmd(dir, "spatial_step = 1\n", &a), 3);
  EXPECT_EQ(ReadCmd(dir, "dat_outfilename = \"\"\ndat_infilename = \"a.dzt\"\n", &b), 3);
  EXPECT_EQ(ReadCmd(dir, "dat_outfilename = \"b.dzt\"\n", &c), 4);
  InitParameters(&in);
  in.cmd_filename = dir.File("none.cmd");
  EXPECT_EQ(GetCmdFileArgs(&in), 2);
}

TEST(SideFileTexts, ShortestNumbersTwoBlanksApartAndWideTraceNumbers) {
  TwarpInfo in;
  in.num_bins = 3;
  in.bin.resize(3);
  in.bin[0].x = 12.5, in.bin[0].y = 3, in.bin[0].z = 101.25;
  in.bin[1].x = 486512.25, in.bin[1].y = 4178496.40, in.bin[1].z = -0.0;
  in.bin[2].x = 0.1 + 0.2, in.bin[2].y = 1e-7, in.bin[2].z = 1e19;
  // Each coordinate is written in its shortest round-trip form with two blanks between: 4178496.40
  // becomes 4178496.4, and −0 is written as 0.
  EXPECT_EQ(TwarpXyzText(in),
            "3\n12.5  3  101.25\n486512.25  4178496.4  0\n0.30000000000000004  1e-07  1e+19\n");
  // MRK gives the count, then each bin's index right-aligned in six columns.
  EXPECT_EQ(TwarpMrkText(in), "3\n     0\n     1\n     2\n");
}

}  // namespace
