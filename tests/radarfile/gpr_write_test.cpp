/*
 * Tests that build output GPR headers from an input header and a GprWriteLike description of the
 * output. SourceHd, SourceCards and SourceDzt give the inputs, and OutputLike gives the output's
 * name, history and changed geometry. The tests check the merged GprHeaderValues directly, or read
 * the written HD file, SEG-Y reel header or DZT header back through the library's readers. Each
 * merge keeps the input's own values, such as rates, gain points, units and year form. It takes
 * counts, positions, step and name from the output and appends the output's history to the
 * input's.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

// An HD file's values as GetSsHdFile leaves them.
SsHdInfo SourceHd() {
  SsHdInfo hd;
  InitSsHdInfo(&hd);
  hd.job_number = "JOB17";
  hd.title1 = "LINE A";
  hd.num_traces = 400;
  hd.num_samples = 512;
  hd.time_zero_sample = 12;
  hd.total_time_ns = 100;
  hd.start_pos = 0.5f;
  hd.final_pos = 8.5f;
  hd.step_size = 0.02f;
  hd.pos_units = "metres";
  hd.ant_freq = 200.0f;
  hd.ant_sep = 1.0f;
  hd.pulser_voltage = 400.0f;
  hd.num_stacks = 64;
  hd.survey_mode = "Reflection";
  hd.day = 5;
  hd.month = 3;
  hd.year = 124;
  hd.year_digits = 4;
  hd.proc_hist = "FIRST RUN\n";
  // The key lines are held as text here and again as numbers on the next two lines; the
  // WriteHdLike test checks that they come back as values and not as history lines.
  hd.written_keys = "TRACES PER SECOND    = 64.000000\nMETERS PER MARK      = 0.100000\n";
  hd.traces_per_sec = 64.0;
  hd.meters_per_mark = 0.1;
  hd.gain_pts = {-2.5, 38.25, 60.0};
  return hd;
}

// Starts from the input's geometry, then states a smaller output. It has 200 traces of 256 samples
// and a 49.9 ns window, and runs the other way along the line (8.5 to 0.5, step -0.04).
GprWriteLike OutputLike(const std::string& name, const GprOutputGeometry& input) {
  GprWriteLike w;
  w.out_name = name;
  w.history = "ADDED RUN\n";
  w.geometry = input;
  w.geometry.traces = 200;
  w.geometry.samples = 256;
  w.geometry.window_ns = 49.9;
  w.geometry.start_pos = 8.5;
  w.geometry.final_pos = 0.5;
  w.geometry.step = -0.04;
  return w;
}

TEST(HdValuesLike_, TakesTheInputsValuesWithTheOutputsGeometryHistoryAndName) {
  const SsHdInfo hd = SourceHd();
  const GprHeaderValues v = HdValuesLike(hd, OutputLike("OUT.DT1", HdGeometry(hd)));
  EXPECT_EQ(v.num_traces, 200);
  EXPECT_EQ(v.num_samples, 256);
  EXPECT_EQ(v.total_time_ns, 49);  // whole nanoseconds, cut toward zero
  EXPECT_DOUBLE_EQ(v.start_pos, 8.5);
  EXPECT_DOUBLE_EQ(v.step_size, -0.04);
  EXPECT_EQ(v.time_zero_sample, 12);
  EXPECT_EQ(v.num_stacks, 64);
  EXPECT_EQ(v.survey_mode, "Reflection");
  EXPECT_EQ(v.source_filename, "OUT.DT1");
  // The history is the input's followed by the output's: "FIRST RUN\nADDED RUN\n".
  EXPECT_EQ(v.proc_hist, hd.proc_hist + "ADDED RUN\n");
  // Values the output does not change are the input's.
  EXPECT_DOUBLE_EQ(v.traces_per_sec, 64.0);
  EXPECT_DOUBLE_EQ(v.meters_per_mark, 0.1);
  EXPECT_EQ(v.gain_pts, hd.gain_pts);
  EXPECT_DOUBLE_EQ(v.ant_freq, 200.0);
  EXPECT_EQ(v.pos_units, "metres");
}

// A rate the output states replaces the input's; the other stays.
TEST(HdValuesLike_, StatesTheRatesTheOutputChanges) {
  const SsHdInfo hd = SourceHd();
  GprWriteLike w = OutputLike("OUT.DT1", HdGeometry(hd));
  // traces_per_sec is optional. A set value replaces the input's 64, while reset() falls back to
  // it.
  w.traces_per_sec = 16.0;
  GprHeaderValues v = HdValuesLike(hd, w);
  EXPECT_DOUBLE_EQ(v.traces_per_sec, 16.0);
  EXPECT_DOUBLE_EQ(v.meters_per_mark, 0.1);
  w.traces_per_sec.reset();
  // Zero counts as a stated value, so it replaces the input's 0.1 and is not treated as unset.
  w.meters_per_mark = 0.0;  // stated as none
  v = HdValuesLike(hd, w);
  EXPECT_DOUBLE_EQ(v.traces_per_sec, 64.0);
  EXPECT_DOUBLE_EQ(v.meters_per_mark, 0.0);
}

// The year goes out as the input wrote it.
struct YearCase {
  int year, digits, written;
};
class HdYear : public ::testing::TestWithParam<YearCase> {};
TEST_P(HdYear, GoesOutAsTheInputWroteIt) {
  SsHdInfo hd = SourceHd();
  hd.year = GetParam().year;
  hd.year_digits = GetParam().digits;
  EXPECT_EQ(HdValuesLike(hd, OutputLike("O.DT1", HdGeometry(hd))).year, GetParam().written);
}
// A year stored from 1900 with 4 digits goes out in full (124 gives 2024). Two-digit years go out
// unchanged, so 97 stays 97 and 5 stays 5.
INSTANTIATE_TEST_SUITE_P(Years, HdYear,
                         ::testing::Values(YearCase{124, 4, 2024}, YearCase{97, 2, 97}, YearCase{5, 2, 5}));

struct CarryCase {
  const char* name;
  GprHistoryCarry carry;
  const char* history;
  const char* kept;
};
class HistoryCarry : public ::testing::TestWithParam<CarryCase> {};
// kAsRead returns the history unchanged. kWithoutWrittenKeys drops lines for keys the writer
// states itself: traces per second in any case, meters per mark, gain points and the source data
// file. Other "=" lines stay, and the text keeps its trailing newline only if it had one.
TEST_P(HistoryCarry, KeepsTheLinesTheRuleKeeps) {
  EXPECT_EQ(CarriedHistory(GetParam().history, GetParam().carry), GetParam().kept);
}
INSTANTIATE_TEST_SUITE_P(
    Rules, HistoryCarry,
    ::testing::Values(
        CarryCase{"AsReadKeepsKeyLines", GprHistoryCarry::kAsRead, "A\nMETERS PER MARK = 2\nB", "A\nMETERS PER MARK = 2\nB"},
        CarryCase{"WrittenKeysDropped", GprHistoryCarry::kWithoutWrittenKeys,
                  "A\nTraces per second = 64\nMETERS PER MARK = 2\nGAIN POINTS (db) = 1 2\nB\n", "A\nB\n"},
        CarryCase{"SourceNameDropped", GprHistoryCarry::kWithoutWrittenKeys,
                  "SOURCE DATA FILE     = OLD.DT1\nB\n", "B\n"},
        CarryCase{"OtherEqualsKept", GprHistoryCarry::kWithoutWrittenKeys, "WINDOW = 3\nX=1", "WINDOW = 3\nX=1"},
        CarryCase{"Empty", GprHistoryCarry::kWithoutWrittenKeys, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteHdLike_, WritesAnHdFileThatReadsBackWithTheOutputsValues) {
  TempDir dir;
  const SsHdInfo hd = SourceHd();
  OutputFile out;
  ASSERT_TRUE(out.Open(dir.File("OUT.HD")));
  ASSERT_EQ(WriteHdLike(hd, OutputLike("OUT.DT1", HdGeometry(hd)), out, SsHdLayout::kLabelled), 0);
  // The file must be committed before GetSsHdFile can read it back.
  ASSERT_TRUE(out.Commit());
  SsHdInfo back;
  InitSsHdInfo(&back);
  ASSERT_EQ(GetSsHdFile(0, &back, dir.File("OUT.HD").c_str()), 0);
  EXPECT_EQ(back.num_traces, 200);
  EXPECT_EQ(back.num_samples, 256);
  EXPECT_EQ(back.total_time_ns, 49);
  EXPECT_FLOAT_EQ(back.start_pos, 8.5f);
  EXPECT_FLOAT_EQ(back.step_size, -0.04f);
  // The year written as 2024 reads back as 124, the same form SourceHd gave.
  EXPECT_EQ(back.year, 124);
  EXPECT_NE(back.proc_hist.find("FIRST RUN"), std::string::npos);
  EXPECT_NE(back.proc_hist.find("ADDED RUN"), std::string::npos);
  EXPECT_DOUBLE_EQ(back.traces_per_sec, 64.0);
  EXPECT_DOUBLE_EQ(back.meters_per_mark, 0.1);
  EXPECT_EQ(back.gain_pts, hd.gain_pts);
  // Once each: the key lines are not carried as history as well.
  EXPECT_EQ(back.proc_hist.find("PER SECOND"), std::string::npos);
}

GprFileInfo SourceCards() {
  GprFileInfo c;
  InitGprFileInfo(&c);
  c.total_traces = 300;
  c.in_samps_per_trace = 512;
  c.in_time_window = 60.75;
  c.timezero_sample = 3;
  c.position_units = "m";
  c.time_date_created.year = 44;  // 2024: the record counts from 1980
  c.time_date_created.month = 3;
  c.time_date_created.day = 5;
  c.gain_pts = {1.0, 2.0, 3.0};
  // Only the first two of the three stored gain points are counted, so HeaderValuesOf states just
  // {1.0, 2.0}.
  c.num_gain_pts = 2;
  c.proc_hist = "CARD RUN\n";
  c.traces_per_sec = 32.0;
  return c;
}

TEST(HeaderValuesOf_, StatesTheFourDigitYearAndTheCountedGainPoints) {
  const GprHeaderValues v = HeaderValuesOf(SourceCards());
  // 44 plus 1980 gives 2024. The next check shows the 60.75 ns window cut to whole nanoseconds,
  // 60.
  EXPECT_EQ(v.year, 2024);
  EXPECT_EQ(v.total_time_ns, 60);
  EXPECT_EQ(v.gain_pts, (std::vector<double>{1.0, 2.0}));
  EXPECT_DOUBLE_EQ(v.traces_per_sec, 32.0);
  EXPECT_TRUE(v.source_filename.empty());
}

TEST(BuildSegyReelLike_, WritesTheDateCardWithAFourDigitYear) {
  SegyReelHdr out;
  ASSERT_EQ(BuildSegyReelLike(SourceCards(), OutputLike("O.SGY", CardGeometry(SourceCards())), kSgyFormatInt16, &out),
            0);
  bool found = false;
  // Scans every card for the date written day/month/year with all four year digits, whatever the
  // label says.
  for (int k = 1; k <= kSegyCardCount && !found; ++k)
    found = std::string(out.Card(k)).find("05/03/2024  (DD/MM/YY)") != std::string::npos;
  EXPECT_TRUE(found);
  GprFileInfo back;
  InitGprFileInfo(&back);
  // Reading the cards back turns 2024 into 44 again, counted from 1980.
  ExtractSsInfoFromSegy(&back, &out);
  EXPECT_EQ(back.time_date_created.year, 44u);
}

TEST(CardValuesLike_, StatesTheOutputsValuesAndDropsGainOnRequest) {
  const GprFileInfo c = SourceCards();
  GprWriteLike w = OutputLike("OUT.SGY", CardGeometry(c));
  GprHeaderValues v = CardValuesLike(c, w);
  EXPECT_EQ(v.num_traces, 200);
  EXPECT_EQ(v.proc_hist, "CARD RUN\nADDED RUN\n");
  EXPECT_DOUBLE_EQ(v.traces_per_sec, 32.0);  // the input's, unless the output states its own
  EXPECT_EQ(v.gain_pts.size(), 2u);
  w.traces_per_sec = 8.0;
  EXPECT_DOUBLE_EQ(CardValuesLike(c, w).traces_per_sec, 8.0);
  // With keep_gain false the gain points are dropped entirely, not just the uncounted ones.
  w.keep_gain = false;
  EXPECT_TRUE(CardValuesLike(c, w).gain_pts.empty());
}

// The binary header's interval, sample count and format come from the stored header, even though
// the output's 40000 samples and 1.0e6 ns window differ. The trace count and the card text state
// the output's values.
TEST(BuildSegyReelOfStored_, KeepsTheStoredLayoutAndStatesTheOutputsCount) {
  SegyReelHdr stored;
  std::memset(stored.b, 0, sizeof stored.b);
  stored.SetI16(kSgySampleInterval, 1234);
  stored.SetI16(kSgyFieldSampleInterval, 1234);
  stored.SetI16(kSgySamplesPerTrace, 700);
  stored.SetI16(kSgyOrigSamplesPerTrace, 700);
  stored.SetI16(kSgyFormatCode, 5);
  GprWriteLike w = OutputLike("O.SGY", GprOutputGeometry{});
  w.geometry.samples = 40000;    // more than a card can state
  w.geometry.window_ns = 1.0e6;  // an interval the binary header cannot hold
  SegyReelHdr out;
  ASSERT_EQ(BuildSegyReelOfStored(SourceCards(), w, stored, &out), 0);
  EXPECT_EQ(out.I16(kSgySampleInterval), 1234);
  EXPECT_EQ(out.I16(kSgySamplesPerTrace), 700);
  EXPECT_EQ(out.I16(kSgyFormatCode), 5);
  GprFileInfo back;
  InitGprFileInfo(&back);
  ExtractSsInfoFromSegy(&back, &out);
  EXPECT_EQ(back.total_traces, 200);
  // The card states the output's count capped at 32767, the largest a 16-bit count holds, rather
  // than 40000 or the stored 700.
  EXPECT_EQ(back.in_samps_per_trace, 32767);
}

// A DZT header with the given text, bit width and stored data type, and two range gain points.
DztHdr SourceDzt(const std::string& text, int bits, uint8_t dtype) {
  DztFixture f;
  f.bits = bits;
  f.text = text;
  f.range_gain = {0.0f, 6.0f};
  f.edit = [dtype](DztHdr& h, int) { h.set_rh_dtype(dtype); };
  return MakeDztHeader(f, 0);
}

struct DtypeCase {
  int bits;
  uint8_t stored, written;
};
class DztLikeType : public ::testing::TestWithParam<DtypeCase> {};
TEST_P(DztLikeType, KeepsTheInputsTypeOrTakesTheUnsignedTypeOfItsWidth) {
  // A stored type of 0 gives the unsigned type of the sample width. A stored type such as
  // DZT_DTYPE_S16 is kept.
  EXPECT_EQ(DztLikeOf(SourceDzt("", GetParam().bits, GetParam().stored), 100).dtype, GetParam().written);
}
INSTANTIATE_TEST_SUITE_P(Types, DztLikeType,
                         ::testing::Values(DtypeCase{8, 0, DZT_DTYPE_U8}, DtypeCase{16, 0, DZT_DTYPE_U16},
                                           DtypeCase{32, 0, DZT_DTYPE_U32}, DtypeCase{16, DZT_DTYPE_S16, DZT_DTYPE_S16}));

TEST(BuildDztHeaderLike_, AppendsTheHistoryOnlyWhereItFits) {
  const DztHdr in = SourceDzt("  survey notes  ", 16, 0);
  GprWriteLike w;
  w.out_name = "/data/OUT.DZT";
  w.history = "HISTORY\n";
  GprDztLike opt = DztLikeOf(in, 100);
  opt.samples = 128;
  opt.mpm = 2.5f;
  bool kept = false;
  // The name loses its directory and extension ("/data/OUT.DZT" gives "OUT"). The history is
  // appended to the input's text and kept reports that it was.
  DztHdr out = BuildDztHeaderLike(in, 1024, w, opt, &kept);
  EXPECT_TRUE(kept);
  EXPECT_EQ(out.rh_nsamp(), 128);
  EXPECT_FLOAT_EQ(out.rh_mpm(), 2.5f);
  EXPECT_EQ(out.rh_nchan(), 1);
  EXPECT_EQ(out.rh_name(), "OUT");
  EXPECT_EQ(CopyDztHdrBlocks(out, 1024, 200, 8, 200).text, "  survey notes  HISTORY\n");
  EXPECT_EQ(CopyDztHdrBlocks(out, 1024, 200, 8, 200).gain, (std::vector<float>{0.0f, 6.0f}));

  // trim_text strips the text's leading and trailing spaces before the history is appended.
  opt.trim_text = true;
  out = BuildDztHeaderLike(in, 1024, w, opt, &kept);
  EXPECT_EQ(CopyDztHdrBlocks(out, 1024, 200, 8, 200).text, "survey notesHISTORY\n");

  // 16 + 8 characters need a limit above 25.
  opt.trim_text = false;
  opt.max_text = 25;
  out = BuildDztHeaderLike(in, 1024, w, opt, &kept);
  // When the joined text would pass max_text, the input's text is kept alone and kept is false.
  EXPECT_FALSE(kept);
  EXPECT_EQ(CopyDztHdrBlocks(out, 1024, 200, 8, 200).text, "  survey notes  ");
  opt.max_text = 26;
  BuildDztHeaderLike(in, 1024, w, opt, &kept);
  EXPECT_TRUE(kept);
}

// An output of grouped traces states where its traces lie and how often
// they come: one trace per group, the first and last traces' positions,
// the step and the rates by the group (the marks stay where they were).
struct GroupCase {
  const char* name;
  GprTraceGroups groups;
  int64_t traces;
  double start, final_pos, step;
};
class TraceGroups : public ::testing::TestWithParam<GroupCase> {};
// Worked case {10, 20, 4}: traces 10 to 20 are 11 traces, which form 3 groups, the last of 3. The
// start is 0.5 + 10 × 0.02 = 0.7 and the final position is that of trace 20, 0.9. The step is 4 ×
// 0.02 = 0.08 and the rate is 64 / 4 = 16 a second.
TEST_P(TraceGroups, StateTheSpacingAndRatesOfWhatIsWritten) {
  const GroupCase& c = GetParam();
  const SsHdInfo hd = SourceHd();  // 0.5 m on, 0.02 m apart, 64 a second
  const double group = double(c.groups.group);
  GprWriteLike w;
  SetTraceGroups(HdGeometry(hd), c.groups, &w);
  EXPECT_EQ(w.geometry.samples, 512);
  EXPECT_EQ(w.geometry.traces, c.traces);
  EXPECT_NEAR(w.geometry.start_pos, c.start, 1e-6);
  EXPECT_NEAR(w.geometry.final_pos, c.final_pos, 1e-6);
  EXPECT_NEAR(w.geometry.step, c.step, 1e-6);

  const GprHeaderValues v = HdValuesLike(hd, w);
  EXPECT_EQ(v.num_traces, c.traces);
  EXPECT_DOUBLE_EQ(v.traces_per_sec, 64.0 / group);
  EXPECT_DOUBLE_EQ(v.meters_per_mark, 0.1);
  // The step as an HD holds it, in single precision.
  EXPECT_EQ(v.step_size, double(float(c.groups.group * double(hd.step_size))));
  // Card rates are divided by the group too: 32 / group.
  EXPECT_DOUBLE_EQ(CardValuesLike(SourceCards(), w).traces_per_sec, 32.0 / group);
  w.traces_per_sec = 5.0;  // a rate the output states itself stays
  EXPECT_DOUBLE_EQ(HdValuesLike(hd, w).traces_per_sec, 5.0);

  DztFixture f;
  // The DZT rates per second and per metre are divided by the group, while metres per mark stay
  // 0.1.
  f.edit = [](DztHdr& h, int) {
    h.set_rh_sps(64.0f);
    h.set_rh_spm(50.0f);
    h.set_rh_mpm(0.1f);
  };
  const DztHdr in = MakeDztHeader(f, 0);
  const DztHdr out = BuildDztHeaderLike(in, 1024, w, DztLikeOf(in, 100));
  EXPECT_FLOAT_EQ(out.rh_sps(), float(64.0 / group));
  EXPECT_FLOAT_EQ(out.rh_spm(), float(50.0 / group));
  EXPECT_FLOAT_EQ(out.rh_mpm(), 0.1f);
}
INSTANTIATE_TEST_SUITE_P(
    Groups, TraceGroups,
    ::testing::Values(GroupCase{"EveryTrace", {0, 399, 1}, 400, 0.5, 8.48, 0.02},
                      GroupCase{"PairsOfTheWholeLine", {0, 149, 2}, 75, 0.5, 3.48, 0.04},
                      GroupCase{"FoursOfAPartLastGroupShort", {10, 20, 4}, 3, 0.7, 0.9, 0.08},
                      GroupCase{"ThreesEndingOnAWholeGroup", {0, 8, 3}, 3, 0.5, 0.66, 0.06}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteTraceRecords_, WritesEveryByteAcrossBlocks) {
  TempDir dir;
  // 9 MiB and 3 bytes, so the data is not a whole number of mebibytes. The varying byte pattern
  // makes most lost or misplaced bytes show in the comparison.
  std::vector<uint8_t> data((size_t(9) << 20) + 3);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 1);
  OutputFile out;
  ASSERT_TRUE(out.Open(dir.File("T.BIN")));
  ASSERT_TRUE(WriteTraceRecords(out, data.data(), data.size()));
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(ReadFileBytes(dir.File("T.BIN")), data);
}

}  // namespace
