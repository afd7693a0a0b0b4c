// RADSCOPE's viewport set-up: the description of each kind of input, the
// selection, the coordinates of every mode, the window limits and the
// checks of the page settings.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "cmd_frame.h"
#include "radarfile.h"
#include "radscope_input_fixture.h"

namespace {

// ---------------------------------------------------------------- description
struct DescribeCase {
  const char* name;
  std::function<std::string(const ScopeFolder&)> make;  // writes the data, gives the extra command lines
  int status;
  std::function<void(const InfoStruct&)> check;
};
void PrintTo(const DescribeCase& c, std::ostream* os) { *os << c.name; }
class RadscopeDescribeTest : public testing::TestWithParam<DescribeCase> {};

// Each case writes its data into a fresh folder and appends "coord_mode = 1" to the case's own
// lines. A file that gives no sample a time is therefore refused with status 4 here, as the later
// mode test shows.
TEST_P(RadscopeDescribeTest, DescribesTheInput) {
  const DescribeCase& c = GetParam();
  ScopeFolder folder;
  // The maker returns the command lines that point at the data file, plus any settings the case
  // needs.
  const std::string lines = c.make(folder);
  folder.Cmd("view.cmd", lines + "coord_mode = 1\n");
  InfoStruct in;
  // On failure the message names the data file that Params recorded, which tells which input was
  // being read.
  ASSERT_EQ(folder.Params(in, "view.cmd"), c.status) << in.dat_infilename;
  // A null check means the case only asserts the status, which is how every refused input is
  // listed.
  if (c.check) c.check(in);
}

// Only the data-file line is returned, so a DZT case gets every other setting from the file header
// or the program's defaults.
std::string WriteDzt(const ScopeFolder& f, const DztFixture& shape) {
  f.Dzt("line.dzt", shape);
  return f.DataLine("line.dzt");
}

// A SEG-Y file with the suite's "KEY = value" text cards.
std::string WriteSegy(const ScopeFolder& f, const SegyFixture& shape, const std::vector<std::string>& cards) {
  // Each card is padded or cut to exactly 80 bytes and copied to offset 80 × index in the text
  // header, so card 2 starts at byte 160.
  std::vector<uint8_t> bytes = MakeSegyFile(shape);
  for (size_t c = 0; c < cards.size(); ++c) {
    std::string card = cards[c];
    card.resize(80, ' ');
    std::copy(card.begin(), card.end(), bytes.begin() + long(c * 80));
  }
  WriteFileBytes(f.dir.File("line.sgy"), bytes);
  // The range is added because floating-point samples without max_data_val and min_data_val are
  // refused with status 20, as SegyFloatWithoutRange shows.
  return f.DataLine("line.sgy") + "max_data_val = 100\nmin_data_val = -100\n";
}

// A 16-bit SEG-Y file with the given cards, and further command lines.
std::function<std::string(const ScopeFolder&)> Int16Segy(std::vector<std::string> cards, std::string extra) {
  // The cards and extra lines are captured by value, because the returned maker runs after this
  // call has returned.
  return [cards, extra](const ScopeFolder& f) {
    SegyFixture s;
    // SEG-Y format code 3 is two-byte integer samples, described as input_datatype 2 in
    // SegyCardsGiveTheSurvey.
    s.format = 3;
    return WriteSegy(f, s, cards) + extra;
  };
}

std::string WriteRaw(const ScopeFolder& f, size_t bytes, const std::string& layout) {
  std::vector<uint8_t> data(bytes);
  // The bytes follow i × 7 cut to 8 bits, so the content varies without needing meaning. Only the
  // file size matters to the trace count.
  for (size_t i = 0; i < bytes; ++i) data[i] = uint8_t(i * 7);
  WriteFileBytes(f.dir.File("line.raw"), data);
  // other_format marks the file as raw. Its layout then comes entirely from the case's lines.
  return f.DataLine("line.raw") + "other_format = \"TRUE\"\n" + layout;
}

const DescribeCase kDescribeCases[] = {
    {"DztTimeZeroFromPosition",
     [](const ScopeFolder& f) {
       DztFixture s;
       s.samples = 512;
       s.range_ns = 100.0f;
       // With 512 samples over 100 ns a sample is 100/511 ns. A position of -10 ns is 10 /
       // (100/511) = 51.1 samples, and the expected first sample is 51.
       s.edit = [](DztHdr& h, int) { h.set_rh_position(-10.0f); };
       return WriteDzt(f, s);
     },
     0,
     [](const InfoStruct& in) {
       EXPECT_EQ(in.first_samp, 51);
       EXPECT_EQ(in.last_samp, 511);
       EXPECT_EQ(in.input_datatype, -2);
       EXPECT_DOUBLE_EQ(in.ns_per_samp, 100.0 / 511.0);
     }},
    {"DztLockedFirstSample",
     [](const ScopeFolder& f) {
       DztFixture s;
       s.edit = [](DztHdr& h, int) { h.set_rh_position(-10.0f); };
       // A locked first sample keeps the command file's 3 even though the header's position would
       // give a different time zero.
       return WriteDzt(f, s) + "lock_first_samp = \"TRUE\"\nfirst_samp = 3\n";
     },
     0, [](const InfoStruct& in) { EXPECT_EQ(in.first_samp, 3); }},
    {"Dzt8Bit",
     [](const ScopeFolder& f) {
       DztFixture s;
       s.bits = 8;
       s.traces = 5;
       return WriteDzt(f, s);
     },
     0,
     [](const InfoStruct& in) {
       EXPECT_EQ(in.input_datatype, -1);
       EXPECT_EQ(in.total_traces, 5);
       EXPECT_EQ(in.num_cols, 5);
       EXPECT_EQ(in.num_rows, 64);
     }},
    {"DztSecondOfTwoChannels",
     [](const ScopeFolder& f) {
       DztFixture s;
       s.channels = 2;
       s.traces = 6;
       // The command file counts channels from 1, while the stored channel counts from 0, so
       // "channel = 2" reads back as 1.
       return WriteDzt(f, s) + "channel = 2\n";
     },
     0,
     [](const InfoStruct& in) {
       EXPECT_EQ(in.channel, 1);
       EXPECT_EQ(in.total_traces, 6);
     }},
    {"DztChannelBeyondTheFile",
     [](const ScopeFolder& f) {
       DztFixture s;
       s.channels = 2;
       // Asking for a third channel of a two-channel file is refused with status 5.
       return WriteDzt(f, s) + "channel = 3\n";
     },
     5, nullptr},
    {"DztWithoutTraces",
     [](const ScopeFolder& f) {
       DztFixture s;
       s.traces = 0;
       return WriteDzt(f, s);
     },
     4, nullptr},
    {"DztOfOneSample",
     [](const ScopeFolder& f) {
       DztFixture s;
       s.bits = 8;
       s.samples = 1;
       // A single sample per trace is refused with status 4 even with 2000 traces present.
       s.traces = 2000;
       return WriteDzt(f, s);
     },
     4, nullptr},
    {"Dt1InFeet",
     [](const ScopeFolder& f) {
       Dt1Fixture s;
       // The header is in feet, so every position is converted at 0.3048 m per foot. A 0.5 ft step
       // is 0.1524 m, giving 1 / 0.1524 = 6.5617 traces per metre. The 2.0 ft start is 0.6096 m,
       // and the 250.7 frequency is kept as 250.
       s.hd_lines = {"1234", "Test line", "24/06/21", "NUMBER OF TRACES   = 10", "NUMBER OF PTS/TRC  = 200",
                     "TIMEZERO AT POINT  = 12", "TOTAL TIME WINDOW  = 100.000", "STARTING POSITION  = 2.0",
                     "FINAL POSITION     = 6.5", "STEP SIZE USED     = 0.5", "POSITION UNITS     = feet",
                     "NOMINAL FREQUENCY  = 250.7", "ANTENNA SEPARATION = 1.0", "PULSER VOLTAGE (V) = 400",
                     "NUMBER OF STACKS   = 8", "SURVEY MODE        = Reflection"};
       WriteDt1WithCompanionHd(f.dir.File("line.dt1"), s);
       return f.DataLine("line.dt1");
     },
     0,
     [](const InfoStruct& in) {
       EXPECT_EQ(in.input_format, DT1);
       EXPECT_EQ(in.input_datatype, 2);
       EXPECT_DOUBLE_EQ(in.step_size, 0.1524);
       EXPECT_NEAR(in.trace_per_m, 6.5617, 1e-4);
       EXPECT_DOUBLE_EQ(in.start_pos, 0.6096);
       EXPECT_EQ(in.first_samp, 12);
       EXPECT_EQ(in.ant_freq, 250);
       EXPECT_EQ(in.total_traces, 10);
     }},
    {"Dt1CountBeyondItsFile",
     [](const ScopeFolder& f) {
       Dt1Fixture s;
       s.traces = 10;
       WriteDt1WithCompanionHd(f.dir.File("line.dt1"), s);
       std::vector<uint8_t> bytes = ReadFileBytes(f.dir.File("line.dt1"));
       // Each trace takes 128 header bytes plus 200 two-byte samples, 528 bytes in all. Cutting 3
       // × 528 + 5 bytes leaves 6 whole traces and part of a seventh. The description counts only
       // the 6 whole ones, not the header's 10.
       bytes.resize(bytes.size() - (128 + 2 * 200) * 3 - 5);
       WriteFileBytes(f.dir.File("line.dt1"), bytes);
       return f.DataLine("line.dt1");
     },
     0, [](const InfoStruct& in) { EXPECT_EQ(in.total_traces, 6); }},
    {"Dt1WithoutItsHdFile",
     [](const ScopeFolder& f) {
       // The DT1 file is written without its companion HD file, and is refused with status 13.
       WriteFileBytes(f.dir.File("line.dt1"), MakeDt1File(Dt1Fixture{}));
       return f.DataLine("line.dt1");
     },
     13, nullptr},
    {"SegyWithoutCards",
     [](const ScopeFolder& f) {
       SegyFixture s;
       s.samples = 512;
       // 512 samples at an interval of 200 ps span 102.4 ns. The described window is the whole 102
       // ns, spread over 511 intervals.
       s.interval_ps = 200;
       return WriteSegy(f, s, {});
     },
     0,
     [](const InfoStruct& in) {
       EXPECT_EQ(in.input_format, SEGY);
       EXPECT_EQ(in.input_datatype, 4);
       EXPECT_EQ(in.total_time, 102.0);
       EXPECT_DOUBLE_EQ(in.ns_per_samp, 102.0 / 511.0);
     }},
    {"SegyCardsGiveTheSurvey",
     [](const ScopeFolder& f) {
       SegyFixture s;
       s.traces = 5;
       s.format = 3;
       // The cards override the file: 4 traces instead of 5, and time zero, window, positions in
       // feet, frequency and trace rate all come from cards. The sample-count card of 9999 is not
       // taken; the expected 128 samples come from the file.
       return WriteSegy(f, s,
                        {"NUMBER OF TRACES = 4", "TIMEZERO AT POINT = 7", "TOTAL TIME WINDOW = 64",
                         "STARTING POSITION = 10", "FINAL POSITION = 22", "STEP SIZE USED = 4",
                         "POSITION UNITS = ft", "NOMINAL FREQUENCY = 500", "TRACES PER SECOND = 32",
                         "NUMBER OF PTS/TRC = 9999"});
     },
     0,
     [](const InfoStruct& in) {
       EXPECT_EQ(in.input_datatype, 2);
       EXPECT_EQ(in.total_traces, 4);
       EXPECT_EQ(in.total_samps, 128);
       EXPECT_EQ(in.first_samp, 7);
       EXPECT_EQ(in.total_time, 64.0);
       EXPECT_DOUBLE_EQ(in.step_size, 4 * 0.3048);
       EXPECT_DOUBLE_EQ(in.start_pos, 10 * 0.3048);
       EXPECT_EQ(in.ant_freq, 500);
       EXPECT_EQ(in.trace_per_sec, 32.0);
     }},
    // The command file's first sample stays unless a card states the time zero.
    {"SegyWithoutTimeZeroCardKeepsFirstSample", Int16Segy({"TOTAL TIME WINDOW = 64"}, "first_samp = 5\n"), 0,
     [](const InfoStruct& in) {
       EXPECT_EQ(in.first_samp, 5);
       EXPECT_EQ(in.total_time, 64.0);
     }},
    {"SegyTimeZeroCardOfZeroIsTaken", Int16Segy({"TIMEZERO AT POINT = 0"}, "first_samp = 5\n"), 0,
     [](const InfoStruct& in) { EXPECT_EQ(in.first_samp, 0); }},
    {"SegyLockedFirstSampleIgnoresTheCard",
     Int16Segy({"TIMEZERO AT POINT = 9"}, "first_samp = 5\nlock_first_samp = \"TRUE\"\n"), 0,
     [](const InfoStruct& in) { EXPECT_EQ(in.first_samp, 5); }},
    {"SegyBigEndianInt32",
     [](const ScopeFolder& f) {
       SegyFixture s;
       s.big_endian = true;
       // Big-endian format code 2 (four-byte integers) is described as input_datatype 3.
       s.format = 2;
       return WriteSegy(f, s, {});
     },
     0, [](const InfoStruct& in) { EXPECT_EQ(in.input_datatype, 3); }},
    {"SegyCode5IsFloat",
     [](const ScopeFolder& f) {
       SegyFixture s;
       // Format code 5 gives the same floating-point datatype 4 as the cardless default case.
       s.format = 5;
       return WriteSegy(f, s, {});
     },
     0, [](const InfoStruct& in) { EXPECT_EQ(in.input_datatype, 4); }},
    // A reel header in a sample format the program cannot show (8: one-byte
    // integers) is refused as SEG-Y, in either byte order.
    {"SegyUnlistedCode",
     [](const ScopeFolder& f) {
       SegyFixture s;
       s.format = 8;
       return WriteSegy(f, s, {});
     },
     19, nullptr},
    {"SegyUnlistedCodeBigEndian",
     [](const ScopeFolder& f) {
       SegyFixture s;
       s.big_endian = true;
       // Code 6 in big-endian order is refused with the same 19 as code 8.
       s.format = 6;
       return WriteSegy(f, s, {});
     },
     19, nullptr},
    {"SegyFloatWithoutRange",
     [](const ScopeFolder& f) {
       // MakeSegyFile is called directly, without WriteSegy's added range. A floating-point file
       // without a range is therefore refused with status 20.
       WriteFileBytes(f.dir.File("line.sgy"), MakeSegyFile(SegyFixture{}));
       return f.DataLine("line.sgy");
     },
     20, nullptr},
    {"RawUnsignedBytes",
     [](const ScopeFolder& f) {
       // A 100-byte file header plus 10 traces of 8 header bytes and 32 one-byte samples is 500
       // bytes, so 10 traces. A 31 ns window over 31 intervals gives 1 ns per sample.
       return WriteRaw(f, 100 + 10 * (8 + 32),
                       "input_datatype = -1\nfile_header_bytes = 100\ntrace_header_bytes = 8\nsamples_per_trace = 32\n"
                       "total_time = 31\n");
     },
     0,
     [](const InfoStruct& in) {
       EXPECT_EQ(in.total_traces, 10);
       EXPECT_DOUBLE_EQ(in.ns_per_samp, 1.0);
       EXPECT_EQ(in.last_samp, 31);
     }},
    {"RawSigned16RowByRow",
     [](const ScopeFolder& f) {
       // 640 bytes of 2-byte samples, 20 per trace, make 16 traces. Without total_time, the
       // requested time mode becomes sample-number mode 5.
       return WriteRaw(f, 2 * 20 * 16, "input_datatype = 2\nsamples_per_trace = 20\nrow_by_row = \"TRUE\"\n");
     },
     0,
     [](const InfoStruct& in) {
       EXPECT_EQ(in.total_traces, 16);
       EXPECT_EQ(in.row_by_row, 1);
       EXPECT_EQ(in.coord_mode, 5);  // no time window
     }},
    {"RawFloatWithRange",
     [](const ScopeFolder& f) {
       // 96 bytes of 4-byte floats at 8 per trace make 3 traces. This is accepted only because the
       // range is given.
       return WriteRaw(f, 4 * 8 * 3, "input_datatype = 4\nsamples_per_trace = 8\nmax_data_val = 1\nmin_data_val = -1\n");
     },
     0, [](const InfoStruct& in) { EXPECT_EQ(in.total_traces, 3); }},
    {"RawFloatWithoutRange",
     [](const ScopeFolder& f) { return WriteRaw(f, 4 * 8 * 3, "input_datatype = 4\nsamples_per_trace = 8\n"); }, 20,
     nullptr},
    {"RawShorterThanItsHeader",
     [](const ScopeFolder& f) {
       // Fifty bytes cannot hold the 100-byte file header, so the file is refused with status 4.
       return WriteRaw(f, 50, "input_datatype = 1\nsamples_per_trace = 8\nfile_header_bytes = 100\n");
     },
     4, nullptr},
    {"RawWithoutType",
     [](const ScopeFolder& f) { return WriteRaw(f, 64, "samples_per_trace = 8\n"); }, 4, nullptr},
    {"UnrecognisedFile",
     [](const ScopeFolder& f) {
       // Four kilobytes of the same byte match no known format and give status 21. A missing file
       // gives 4 instead.
       WriteFileBytes(f.dir.File("line.bin"), std::vector<uint8_t>(4096, 3));
       return f.DataLine("line.bin");
     },
     21, nullptr},
    {"MissingFile", [](const ScopeFolder& f) { return f.DataLine("absent.dzt"); }, 4, nullptr},
};
// Each instance is named after its case, so names must stay unique and be made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RadscopeDescribeTest, testing::ValuesIn(kDescribeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- coordinates
// A record of 201 traces with tick marks at X = coords on traces `traces`.
InfoStruct TickRecord(const std::vector<long>& traces, const std::vector<double>& coords) {
  // Only the fields GetCoordRanges is exercised on are set: traces 0 to 200, samples 0 to 63 at 1
  // ns, and the ticks given, with X from coords and Y and Z at zero.
  InfoStruct in;
  in.coord_mode = kCoordRubberSheet;
  in.horiz_mode = kHorizX;
  in.total_traces = 201;
  in.total_samps = 64;
  in.last_trace = 200;
  in.last_samp = 63;
  in.ns_per_samp = 1.0;
  in.first_samp_time = 0.0;
  // num_ticks is kept equal to the list lengths. Each case gives as many traces as coordinates.
  in.num_ticks = long(traces.size());
  in.tick_tracenum = traces;
  for (double c : coords) in.tick_xyz.push_back({c, 0.0, 0.0});
  return in;
}

struct RangeCase {
  const char* name;
  std::vector<long> traces;
  std::vector<double> coords;
  double start, stop;
  int status;
  // first and last are checked only when status is 0, so refused cases leave them as 0.
  long first, last;
};
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }
class RadscopeCoordRangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(RadscopeCoordRangeTest, TurnsTheWindowIntoTraces) {
  const RangeCase& c = GetParam();
  InfoStruct in = TickRecord(c.traces, c.coords);
  in.horiz_start = c.start;
  in.horiz_stop = c.stop;
  // Any non-zero status stops the test before the trace range and values are read.
  ASSERT_EQ(GetCoordRanges(&in), c.status);
  if (c.status != 0) return;
  EXPECT_EQ(in.first_trace, c.first);
  EXPECT_EQ(in.last_trace, c.last);
  // Hvals must hold one horizontal value per selected trace, and none may be infinite or NaN.
  ASSERT_EQ(in.Hvals.size(), size_t(c.last - c.first + 1));
  for (double h : in.Hvals) EXPECT_TRUE(std::isfinite(h));
}

// With ticks at traces 0, 100 and 200 placed at X 0, 10 and 20, there are 10 traces per unit, so X
// 5 to 15 is traces 50 to 150. When ticks 100 and 150 both sit at X 10, the span 150 to 200 runs
// from X 10 to 20, so X 12 is trace 160. A tick at trace 400 beyond the file gives trace 300 for X
// 30, which is cut to the last trace, 200. Ticks all past trace 200 give status 3, and one tick
// gives status 2.
const RangeCase kRangeCases[] = {
    {"InsideTheTicks", {0, 100, 200}, {0, 10, 20}, 5, 15, 0, 50, 150},
    {"BeyondTheLastTick", {0, 100, 200}, {0, 10, 20}, 30, 40, 4, 0, 0},
    {"WindowRunningBackwards", {0, 100, 200}, {0, 10, 20}, 15, 5, 0, 50, 150},
    {"TicksRunningDownwards", {0, 100, 200}, {20, 10, 0}, 5, 15, 0, 50, 150},
    {"EndBeyondTheTicksMovesToTheEndTick", {0, 100, 200}, {0, 10, 20}, -5, 10, 0, 0, 100},
    {"EqualTickCoordinatesAreSkipped", {0, 100, 150, 200}, {0, 10, 10, 20}, 12, 20, 0, 160, 200},
    {"TicksBeyondTheFileAreClamped", {0, 100, 400}, {0, 10, 40}, 5, 30, 0, 50, 200},
    {"OneTickIsNotEnough", {0}, {0}, 0, 1, 2, 0, 0},
    {"TicksAfterTheSelection", {300, 400}, {0, 1}, 0, 1, 3, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, RadscopeCoordRangeTest, testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RadscopeCoordRangeTest, WindowEndFollowsAClampedTrace) {
  // Between traces 100 and 400 X rises 0.1 per trace, so trace 200 lies at X 20. When the end is
  // cut to trace 200, horiz_stop and the last Hval become 20 rather than the asked 30.
  InfoStruct in = TickRecord({0, 100, 400}, {0, 10, 40});
  in.horiz_start = 5;
  in.horiz_stop = 30;
  ASSERT_EQ(GetCoordRanges(&in), 0);
  EXPECT_DOUBLE_EQ(in.horiz_stop, 20.0);
  EXPECT_DOUBLE_EQ(in.Hvals.back(), 20.0);
  EXPECT_DOUBLE_EQ(in.Hvals.front(), 5.0);
}

TEST(RadscopeCoordRangeTest, OnlyDepthAndRubberSheetModes) {
  InfoStruct in = TickRecord({0, 100}, {0, 10});
  // Raw-trace mode is refused with status 1. The shown cases use only the rubber-sheet and depth
  // modes.
  in.coord_mode = kCoordRawTraces;
  EXPECT_EQ(GetCoordRanges(&in), 1);
}

// Traces of every column, with skipping: the last column always shows the
// last trace.
TEST(RadscopeColumnsTest, SkippedTracesEndOnTheLastTrace) {
  InfoStruct in;
  in.first_trace = 0;
  in.last_trace = 10;
  // Skipping 2 takes every third trace from 0 to 10, giving 0, 3, 6 and 9. Trace 10 is then added
  // as the fifth column so the record's end is always drawn.
  in.skip_traces = 2;
  in.first_samp = 0;
  in.last_samp = 3;
  ComputeImageSize(&in);
  ASSERT_EQ(in.num_cols, 5);
  EXPECT_EQ(in.num_rows, 4);
  std::vector<long> traces;
  for (long c = 0; c < in.num_cols; ++c) traces.push_back(ColumnTrace(in, c));
  EXPECT_EQ(traces, (std::vector<long>{0, 3, 6, 9, 10}));
}

TEST(RadscopeModeTest, StationaryTimesBeyondTheFileAreClamped) {
  ScopeFolder folder;
  DztFixture s;
  s.traces = 50;
  folder.Dzt("line.dzt", s);
  folder.Cmd("view.cmd", folder.DataLine("line.dzt") +
                             "coord_mode = 3\ntrace_per_sec = 10\nfirst_trace_time = 2\nlast_trace_time = 100\n");
  InfoStruct in;
  ASSERT_EQ(folder.Params(in, "view.cmd"), 0);
  EXPECT_EQ(in.first_trace, 20);
  EXPECT_EQ(in.last_trace, 49);
  EXPECT_EQ(in.num_cols, 30);
  EXPECT_DOUBLE_EQ(in.Hvals.front(), 2.0);
  EXPECT_DOUBLE_EQ(in.Hvals[1], 2.1);
  EXPECT_EQ(in.left, 2.0);
  EXPECT_EQ(in.right, 100.0);
}

TEST(RadscopeModeTest, StationaryWithoutTraceRateIs17) {
  ScopeFolder folder;
  DztFixture s;
  // A DZT header with a trace rate of zero gives stationary mode no time per trace, and is refused
  // with status 17.
  s.edit = [](DztHdr& h, int) { h.set_rh_sps(0.0f); };
  folder.Dzt("line.dzt", s);
  folder.Cmd("view.cmd", folder.DataLine("line.dzt") + "coord_mode = 3\n");
  InfoStruct in;
  EXPECT_EQ(folder.Params(in, "view.cmd"), 17);
}

// A file without a time window places no sample in time: a mode of times
// refuses it (status 4, the file unusable), sample numbers show it.
TEST(RadscopeModeTest, FileWithoutTimeIsShownBySampleNumberOnly) {
  ScopeFolder folder;
  DztFixture s;
  s.range_ns = 0.0f;
  folder.Dzt("line.dzt", s);
  folder.Cmd("time.cmd", folder.DataLine("line.dzt") + "coord_mode = 1\n");
  InfoStruct refused;
  EXPECT_EQ(folder.Params(refused, "time.cmd"), 4);
  // The same file is read again in sample-number mode with the first sample locked at 4. The
  // window then runs from sample 4 to the last sample, 63.
  folder.Cmd("view.cmd", folder.DataLine("line.dzt") + "coord_mode = 5\nfirst_samp = 4\nlock_first_samp = \"TRUE\"\n");
  InfoStruct in;
  ASSERT_EQ(folder.Params(in, "view.cmd"), 0);
  EXPECT_EQ(in.coord_mode, 5);
  EXPECT_EQ(in.Vvals.front(), 4.0);
  EXPECT_EQ(in.top, 4.0);
  EXPECT_EQ(in.bottom, 63.0);
}

TEST(RadscopeModeTest, RubberSheetFromDt1Positions) {
  ScopeFolder folder;
  Dt1Fixture s;
  s.traces = 11;
  WriteDt1WithCompanionHd(folder.dir.File("line.dt1"), s);
  // The expectations show that X here equals the trace number: X 2 to 6 selects traces 2 to 6, and
  // the third of them lies at X 4.
  folder.Cmd("view.cmd", folder.DataLine("line.dt1") + "coord_mode = 4\nhoriz_start = 2\nhoriz_stop = 6\n");
  InfoStruct in;
  ASSERT_EQ(folder.Params(in, "view.cmd"), 0);
  EXPECT_EQ(in.horiz_mode, kHorizX);
  EXPECT_EQ(in.first_trace, 2);
  EXPECT_EQ(in.last_trace, 6);
  EXPECT_DOUBLE_EQ(in.Hvals[2], 4.0);
}

// A SEG-Y card step that carries the positions of the traces beyond the
// range of doubles gives no position to draw at: refused, never converted.
TEST(RadscopeModeTest, RubberSheetRefusesPositionsBeyondTheNumbers) {
  ScopeFolder folder;
  // surveygen is run in the test folder to write a complete SEG-Y file, whose 3200-byte text
  // header carries the survey cards.
  RunResult made = RunProgram("surveygen", {"--format=segy", "--traces=11", "--samples=64", "--window=50", "line.sgy"},
                              folder.dir.path);
  ASSERT_EQ(made.status, 0) << made.err;
  std::vector<uint8_t> bytes = ReadFileBytes(folder.dir.File("line.sgy"));
  const std::string text(bytes.begin(), bytes.begin() + 3200);
  const size_t key = text.find("STEP SIZE USED");
  ASSERT_NE(key, std::string::npos);
  const size_t eq = text.find('=', key);
  ASSERT_NE(eq, std::string::npos);
  const std::string value = " 1e308     ";
  // The value is written in place after the '=', so the file keeps its size. A step of 1e308 over
  // 10 steps would exceed the largest double, so status 15 is expected.
  std::copy(value.begin(), value.end(), bytes.begin() + long(eq + 1));
  WriteFileBytes(folder.dir.File("line.sgy"), bytes);
  folder.Cmd("view.cmd", folder.DataLine("line.sgy") + "max_data_val = 100\nmin_data_val = -100\ncoord_mode = 4\n");
  InfoStruct in;
  EXPECT_EQ(folder.Params(in, "view.cmd"), 15);
}

// Tick marks from MRK and XYZ files for a DZT line.
struct TickFileCase {
  const char* name;
  std::string mrk, xyz;
  int status;
};
void PrintTo(const TickFileCase& c, std::ostream* os) { *os << c.name; }
class RadscopeTickFileTest : public testing::TestWithParam<TickFileCase> {};

TEST_P(RadscopeTickFileTest, ReadsTheTickMarks) {
  const TickFileCase& c = GetParam();
  ScopeFolder folder;
  DztFixture s;
  s.traces = 41;
  folder.Dzt("line.dzt", s);
  WriteFileText(folder.dir.File("line.mrk"), c.mrk);
  WriteFileText(folder.dir.File("line.xyz"), c.xyz);
  // horiz_mode 1 with both tick files asks for rubber-sheet placement on a DZT line. Each tick
  // file starts with its count: the MRK file's lines are trace numbers, and the XYZ file's lines
  // are x y z.
  folder.Cmd("view.cmd", folder.DataLine("line.dzt") + "coord_mode = 4\nhoriz_mode = 1\nmrk_infilename = \"" +
                             folder.dir.File("line.mrk") + "\"\nxyz_infilename = \"" + folder.dir.File("line.xyz") +
                             "\"\n");
  InfoStruct in;
  ASSERT_EQ(folder.Params(in, "view.cmd"), c.status);
  // A refused tick file leaves no tick traces behind.
  if (c.status != 0) {
    EXPECT_TRUE(in.tick_tracenum.empty());
    return;
  }
  EXPECT_EQ(in.num_ticks, 3);
  EXPECT_EQ(in.first_trace, 0);
  EXPECT_EQ(in.last_trace, 40);
  // Ticks at traces 0, 20 and 40 sit at X 0, 100 and 200. Trace 20 therefore lands on X 100, with
  // its Z of 10 taken from the middle point.
  EXPECT_DOUBLE_EQ(in.Hvals[20], 100.0);
  EXPECT_NEAR(in.Zvals[20], 10.0, 1e-9);
  EXPECT_NEAR(in.Zvals[0], 0.0, 1e-9);
}

// Status 9 is for counts that disagree, 8 for unusable XYZ points, including NaN and values beyond
// a double such as 1e309, and 7 for an MRK file with fewer marks than its count.
const TickFileCase kTickFileCases[] = {
    {"MarksAndPoints", "3\n0\n20\n40\n", "3\n0 0 0\n100 0 10\n200 0 0\n", 0},
    {"CountsDisagree", "3\n0\n20\n40\n", "2\n0 0 0\n100 0 10\n", 9},
    {"PointsUnreadable", "3\n0\n20\n40\n", "3\n0 0 0\n", 8},
    {"MarksUnreadable", "5\n0\n", "3\n0 0 0\n100 0 10\n200 0 0\n", 7},
    // A coordinate no double holds is no position to draw at.
    {"PointNotANumber", "3\n0\n20\n40\n", "3\n0 0 0\nnan 0 10\n200 0 0\n", 8},
    {"PointBeyondTheDoubles", "3\n0\n20\n40\n", "3\n0 0 0\n100 0 10\n200 0 1e309\n", 8},
    {"PointsAllNotNumbers", "3\n0\n20\n40\n", "3\nnan 0 0\nnan 0 10\nnan 0 0\n", 8},
};
INSTANTIATE_TEST_SUITE_P(Cases, RadscopeTickFileTest, testing::ValuesIn(kTickFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RadscopeModeTest, MarkersNeedAMarkFile) {
  ScopeFolder folder;
  folder.Dzt("line.dzt");
  WriteFileText(folder.dir.File("line.mrk"), "2\n1\n3\n");
  InfoStruct in;
  // show_markers is reset to 0 when no mark file is named. With one named it keeps -6, and the
  // marks 1 and 3 are read as tick traces.
  folder.Cmd("none.cmd", folder.DataLine("line.dzt") + "show_markers = -6\n");
  ASSERT_EQ(folder.Params(in, "none.cmd"), 0);
  EXPECT_EQ(in.show_markers, 0);
  folder.Cmd("marks.cmd", folder.DataLine("line.dzt") + "show_markers = -6\nmrk_infilename = \"" +
                              folder.dir.File("line.mrk") + "\"\n");
  ASSERT_EQ(folder.Params(in, "marks.cmd"), 0);
  EXPECT_EQ(in.show_markers, -6);
  EXPECT_EQ(in.tick_tracenum, (std::vector<long>{1, 3}));
}

TEST(RadscopeModeTest, RubberSheetOnDztNeedsTickFiles) {
  ScopeFolder folder;
  folder.Dzt("line.dzt");
  // Rubber-sheet mode on a DZT file with no tick files gives no positions, and is refused with
  // status 15 like the overflowing SEG-Y step.
  folder.Cmd("view.cmd", folder.DataLine("line.dzt") + "coord_mode = 4\n");
  InfoStruct in;
  EXPECT_EQ(folder.Params(in, "view.cmd"), 15);
}

// Depth mode: a two-layer model whose first layer ends 1 m below the
// surface.  In layer 1 (permittivity 4) one sample of 1 ns lowers the
// elevation by 0.2998 / (2 x 2) m, so 14 samples pass 1 m; the other 6 of
// the 20 shown go through layer 2 (permittivity 9) at 0.2998 / 6 m each.
TEST(RadscopeDepthTest, TwoLayerBottomWorkedOutByHand) {
  InfoStruct in;
  in.coord_mode = kCoordDepth;
  in.horiz_start = 0.0;
  in.horiz_stop = 10.0;
  in.ns_per_samp = 1.0;
  in.first_samp = 0;
  in.last_samp = 20;
  // The top is the highest surface elevation, 0.5. The bottom is measured down from the lowest,
  // 0.0. At 0.2998 / 4 = 0.07495 m per sample, 1 m takes 13.3 samples, counted as 14 in layer 1.
  in.Zvals = {0.5, 0.0, 0.25};
  in.num_layers = 2;
  in.layer_rdp = {4.0, 9.0};
  in.layer_mode = {kLayerDepth, kLayerDepth};
  // INVALID_VALUE in the last layer leaves it without a lower bound.
  in.layer_val = {1.0, INVALID_VALUE};
  ASSERT_EQ(GetDataLimits(&in), 0);
  EXPECT_EQ(in.top, 0.5);
  EXPECT_NEAR(in.bottom, -(14 * 0.2998 / 4.0 + 6 * 0.2998 / 6.0), 1e-12);
  EXPECT_EQ(in.left, 0.0);
  EXPECT_EQ(in.right, 10.0);
}

TEST(RadscopeDepthTest, ElevationBottomAndUnknownLayerMode) {
  InfoStruct in;
  in.coord_mode = kCoordDepth;
  in.horiz_start = 0.0;
  in.horiz_stop = 10.0;
  in.ns_per_samp = 2.0;
  in.last_samp = 100;
  in.Zvals = {0.0};
  in.num_layers = 2;
  in.layer_rdp = {1.0, 1.0};
  in.layer_mode = {kLayerElevation, kLayerInfinite};
  in.layer_val = {-0.9, INVALID_VALUE};
  // With ns_per_samp 2 and permittivity 1, a sample descends 0.2998 × 2 / 2 = 0.2998 m. Both
  // layers move at the same speed, so 100 samples reach -29.98 m.
  ASSERT_EQ(GetDataLimits(&in), 0);
  // 0.2998 m per sample: 4 samples reach below -0.9, the other 96 go on alike.
  EXPECT_NEAR(in.bottom, -100 * 0.2998, 1e-9);
  // The copy is taken after a successful call, so its bottom is first set back to INVALID_VALUE.
  InfoStruct bad = in;
  bad.bottom = INVALID_VALUE;
  // Faults are added one at a time. An unknown layer mode gives 1, a missing window end then gives
  // 3, and an unknown coordinate mode then gives 2. These outcomes show which check is reported
  // first.
  bad.layer_mode = {7, 3};
  EXPECT_EQ(GetDataLimits(&bad), 1);
  bad.horiz_stop = INVALID_VALUE;
  EXPECT_EQ(GetDataLimits(&bad), 3);
  bad.coord_mode = 6;
  EXPECT_EQ(GetDataLimits(&bad), 2);
}

TEST(RadscopeDepthTest, DepthModeNeedsAUsableModel) {
  ScopeFolder folder;
  Dt1Fixture s;
  WriteDt1WithCompanionHd(folder.dir.File("line.dt1"), s);
  const std::string data = folder.DataLine("line.dt1") + "coord_mode = 2\n";
  InfoStruct in;
  folder.Cmd("none.cmd", data);
  // Depth mode with no layers named is refused with status 11.
  EXPECT_EQ(folder.Params(in, "none.cmd"), 11);
  // A short list is the run's own error (not a missing model).
  folder.Cmd("short.cmd", data + "num_layers = 2\nlayer_rdp[] = 4 9\nlayer_mode[] = 1\n");
  EXPECT_EQ(folder.Params(in, "short.cmd"), 0);
  EXPECT_NE(ProgramFrame().refused_setting.find("line 5: num_layers = 2, but layer_mode[] holds 1 item: 1"),
            std::string::npos)
      << ProgramFrame().refused_setting;
  // The text is cleared so the later command files are not judged against this one's refusal.
  ProgramFrame().refused_setting.clear();
  // A relative permittivity of zero gives no speed, and is refused with status 11 like a missing
  // model.
  folder.Cmd("zero.cmd", data + "num_layers = 1\nlayer_rdp[] = 0\nlayer_mode[] = 3\n");
  EXPECT_EQ(folder.Params(in, "zero.cmd"), 11);
  folder.Cmd("good.cmd", data + "num_layers = 1\nlayer_rdp[] = 4\nlayer_mode[] = 3\n");
  ASSERT_EQ(folder.Params(in, "good.cmd"), 0);
  // One sample of depth is ns_per_samp × 0.2998 / (2 × 2) below the flat top of 0 at permittivity
  // 4.
  EXPECT_DOUBLE_EQ(in.Vvals[1], -in.ns_per_samp * 0.2998 / 4.0);
  EXPECT_EQ(in.top, 0.0);
}

// ---------------------------------------------------------------- page checks
struct PageCase {
  const char* name;
  std::string lines;
  int status;
  std::function<void(const InfoStruct&)> check;
};
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }
class RadscopePageCheckTest : public testing::TestWithParam<PageCase> {};

TEST_P(RadscopePageCheckTest, ChecksTheSettings) {
  const PageCase& c = GetParam();
  ScopeFolder folder;
  DztFixture s;
  s.traces = 21;
  folder.Dzt("line.dzt", s);
  // Every case reads a 21-trace DZT file, traces 0 to 20, with the case's settings appended.
  folder.Cmd("view.cmd", folder.DataLine("line.dzt") + c.lines);
  InfoStruct in;
  ASSERT_EQ(folder.Params(in, "view.cmd"), c.status);
  if (c.check) c.check(in);
}

// The page is 100 high and 133.33 wide. Status 18 is for viewport limits in the wrong order, and
// kGetParametersBeyondPage for limits off the page. Portrait caps vx2 at 75 before the order
// check, so vx1 80 fails that check.
const PageCase kPageCases[] = {
    {"ViewportBackwards", "vx1 = 50\nvx2 = 40\n", 18, nullptr},
    // Beyond the page is said as such, not as limits in the wrong order.
    {"ViewportBeyondThePage", "vx2 = 140\n", kGetParametersBeyondPage, nullptr},
    {"ViewportAboveThePage", "vy2 = 101\n", kGetParametersBeyondPage, nullptr},
    {"ViewportJustPastThePagesWidth", "vx2 = 133.334\n", kGetParametersBeyondPage, nullptr},
    // The page's width is 100 x 4 / 3 = 133.33...: a viewport to 133.3, or
    // over the whole page, lies on it (the width was taken as 133).
    {"ViewportToThePagesWidth", "vx2 = 133.3\n", 0, [](const InfoStruct& in) { EXPECT_EQ(in.vx2, 133.3); }},
    {"ViewportOverTheWholePage", "vx1 = 0\nvx2 = 133.33333\nvy1 = 0\nvy2 = 100\n", 0, nullptr},
    {"PortraitCapsTheViewport", "portrait = \"TRUE\"\n", 0, [](const InfoStruct& in) { EXPECT_EQ(in.vx2, 75.0); }},
    {"PortraitCapComesBeforeTheCheck", "portrait = \"TRUE\"\nvx1 = 80\n", 18, nullptr},
    {"EmptyWindowIs16", "left = 3\nright = 3\n", 16, nullptr},
    {"LinesWithoutIntervalAreOff", "add_hlines = \"TRUE\"\nhline_int = 0\nadd_vlines = \"TRUE\"\n", 0,
     [](const InfoStruct& in) {
       EXPECT_EQ(in.add_hlines, 0);
       EXPECT_EQ(in.add_vlines, 0);
     }},
    {"NegativeIntervalRunsDownwards", "add_hlines = \"TRUE\"\nhline_int = -2\nbottom = 10\ntop = 0\n", 0,
     [](const InfoStruct& in) {
       EXPECT_EQ(in.hline_start, 10.0);
       EXPECT_EQ(in.hline_stop, 0.0);
     }},
    {"VerticalLinesAcrossTheWindow", "add_vlines = \"TRUE\"\nvline_int = 5\nvline_stop = 12\n", 0,
     [](const InfoStruct& in) {
       EXPECT_EQ(in.vline_start, 0.0);
       EXPECT_EQ(in.vline_stop, 12.0);
     }},
    {"PlotterPageKeepsFourToThree", "use_designjet750 = \"TRUE\"\nhp_x = 50\nhp_xoff = 1\nhp_y = 15\nhp_yoff = -2\n", 0,
     [](const InfoStruct& in) {
       EXPECT_DOUBLE_EQ(in.hp_x, 20.0);
       EXPECT_EQ(in.hp_y, 15.0);
       EXPECT_EQ(in.hp_yoff, 0.0);
     }},
    {"AxisFaultsAreReset",
     "laxis_max = 4\nlaxis_min = 4\nraxis_tick_int = 0\nbaxis_tick_abs_max = 1\nbaxis_tick_abs_min = 1\n", 0,
     [](const InfoStruct& in) {
       EXPECT_EQ(in.laxis.max, INVALID_VALUE);
       EXPECT_EQ(in.laxis.min, INVALID_VALUE);
       EXPECT_EQ(in.raxis.tick_int, INVALID_VALUE);
       EXPECT_EQ(in.baxis.tick_abs_max, INVALID_VALUE);
     }},
    {"WigglesOutsideTheDataAreRemoved", "num_wiggles = 4\nwiggle_traceval[] = -1 3 20 21\n", 0,
     [](const InfoStruct& in) {
       ASSERT_EQ(in.num_wiggles, 2);
       EXPECT_EQ(in.wiggle_traceval[0][0], 3.0);
       EXPECT_EQ(in.wiggle_traceval[1][0], 20.0);
       EXPECT_EQ(in.wiggle_color, 255);
     }},
    {"WigglesBlackOnPaper", "pcx_outfilename = \"page.pcx\"\n", 0,
     [](const InfoStruct& in) { EXPECT_EQ(in.wiggle_color, 0); }},
    {"HyperbolaNeedsAVelocity", "plot_hyperbola = \"TRUE\"\nobj_radius = 0\n", 0,
     [](const InfoStruct& in) {
       EXPECT_EQ(in.plot_hyperbola, 0);
       EXPECT_EQ(in.obj_radius, 0.001);
     }},
    {"GainCountWithoutListIsDropped", "num_gain_on = 3\nlocal_offset = 10\nlocal_change = 5\n", 0,
     [](const InfoStruct& in) {
       EXPECT_EQ(in.num_gain_on, 0);
       EXPECT_EQ(in.local_stretch, 1);
     }},
    {"OutputsWithOneNameAreRefused", "eps_outfilename = \"page.out\"\npcx_outfilename = \"page.out\"\n", 22, nullptr},
};
INSTANTIATE_TEST_SUITE_P(Cases, RadscopePageCheckTest, testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The page may not overwrite anything the viewport reads, whatever the
// letter case of the names.
TEST(RadscopePageCheckTest, OutputNamedAsAnInputIsRefused) {
  ScopeFolder folder;
  folder.Dzt("line.dzt");
  WriteFileText(folder.dir.File("line.mrk"), "2\n0\n3\n");
  const std::string data = folder.DataLine("line.dzt");
  InfoStruct in;
  // Names are compared regardless of letter case, so LINE.DZT clashes with line.dzt and Line.Mrk
  // with line.mrk.
  folder.Cmd("data.cmd", data + "eps_outfilename = \"" + folder.dir.File("LINE.DZT") + "\"\n");
  EXPECT_EQ(folder.Params(in, "data.cmd"), 22);
  folder.Cmd("mrk.cmd", data + "mrk_infilename = \"" + folder.dir.File("line.mrk") + "\"\npcx_outfilename = \"" +
                            folder.dir.File("Line.Mrk") + "\"\n");
  EXPECT_EQ(folder.Params(in, "mrk.cmd"), 22);
  // An output may not name the command file being read.
  folder.Cmd("self.cmd", data + "pcx_outfilename = \"" + folder.dir.File("self.cmd") + "\"\n");
  EXPECT_EQ(folder.Params(in, "self.cmd"), 22);
  folder.Cmd("over.cmd", "eps_outfilename = \"" + folder.dir.File("over.cmd") + "\"\n");
  folder.Cmd("plain.cmd", data);
  // When two command files are read, an output named in over.cmd is refused for naming over.cmd
  // itself.
  EXPECT_EQ(folder.Params(in, "plain.cmd", "over.cmd"), 22);
  folder.Cmd("fine.cmd", data + "eps_outfilename = \"" + folder.dir.File("page.eps") + "\"\n");
  EXPECT_EQ(folder.Params(in, "fine.cmd"), 0);
}

TEST(RadscopePageCheckTest, AxisFaultsAreLoggedAndDefaultsAreNot) {
  ScopeFolder folder;
  folder.Dzt("line.dzt");
  CmdFrame& f = ProgramFrame();
  // The log is opened for appending into the test folder, so the exact faults written can be read
  // back.
  f.program = nullptr;
  const std::string log = folder.dir.File("check.log");
  ASSERT_TRUE(f.log.Open(log, "a"));
  folder.Cmd("fine.cmd", folder.DataLine("line.dzt"));
  folder.Cmd("bad.cmd", folder.DataLine("line.dzt") + "taxis_tick_int = 0\nlaxis_max = 1\nlaxis_min = 1\n");
  InfoStruct in;
  ASSERT_EQ(folder.Params(in, "fine.cmd"), 0);
  // The faulty file still gives status 0, because axis faults are reset rather than refused.
  ASSERT_EQ(folder.Params(in, "bad.cmd"), 0);
  f.log.Close();
  // A file without faults logs nothing. Each fault line ends in CR LF, and the laxis fault is
  // logged before taxis, though taxis is written first in the file.
  EXPECT_EQ(ReadFileText(log),
            "INPUT ERROR: laxis_max equals laxis_min: values reset to default\r\n"
            "INPUT ERROR: taxis_tick_int set to zero: value reset to default\r\n");
}

// ---------------------------------------------------------------- screen-mode probe
struct ProbeCase {
  const char* name;
  const char* adapters;
  int asked, stored;
};
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }
class RadscopeProbeTest : public testing::TestWithParam<ProbeCase> {};

TEST_P(RadscopeProbeTest, StoresTheModeFound) {
  const ProbeCase& c = GetParam();
  ScopeFolder folder;
  // The adapter list sets which screen modes the probe may find. It is a global profile, so the
  // reset at the end restores it for later tests.
  SetVideoAdapterProfile(VideoAdapterProfileFromList(c.adapters));
  double width = 0;
  // The probe returns the mode it settles on and writes the page width through the pointer.
  EXPECT_EQ(ProbeVideoMode(c.asked, &width), c.stored);
  // 100 x columns / rows, not cut to a whole number.
  EXPECT_DOUBLE_EQ(width, 400.0 / 3);
  ResetVideoAdapterProfile();
}

// Asking 0 tries the list and settles on 261 with VESA. An asked 259 is kept, and the
// sixteen-colour 260 is replaced by 261. Without VESA, mode 20 is the last resort.
const ProbeCase kProbeCases[] = {
    {"DefaultTriesTheList", "vesa", 0, 261},
    {"AskedModeIsKept", "vesa", 259, 259},
    {"SixteenColourModeIsNotEnough", "vesa", 260, 261},
    {"WithoutVesaTheLastResort", "vga", 0, 20},
};
INSTANTIATE_TEST_SUITE_P(Cases, RadscopeProbeTest, testing::ValuesIn(kProbeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
