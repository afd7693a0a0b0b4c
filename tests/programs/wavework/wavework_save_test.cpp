// Saving WAVEWORK results: the history text and the DZT, DT1+HD and SEG-Y
// writers, on grids filled by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"
#include "wavework_save.h"
#include "wavework_test_util.h"

namespace {

// One fixed local time serves both the history builder and the pinned clock in SaveTest. kHistHead
// shows that time as month/day/two-digit year, then hours and minutes.
const LocalTime kNow{2024, 3, 5, 7, 8, 9};
const std::string kHistHead = "\nWAVEWORK v.1.05.02.01 (HALVERN-ZR) 3/5/24 [07:08]\n";

// Only the file count and the two names are set; every other field keeps its default. Callers fill
// in the rest.
WaveworkInfo OneFile(const std::string& in_name, const std::string& out_name) {
  WaveworkInfo in;
  in.num_input_files = 1;
  in.dat_infilename = {in_name};
  in.dat_outfilename = {out_name};
  return in;
}

// ---------------------------------------------------------------- history
struct StepCase {
  const char* name;
  // `code` is the step kind, `value` its main number and `array` its list (frequencies or gain
  // points). `line` is the history line expected, with its newline.
  int code;
  double value;
  std::vector<double> array;
  const char* line;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class HistStepTest : public testing::TestWithParam<StepCase> {};

// The expected text is the head, the INPUT line, the step's line, and one more newline that closes
// the block.
TEST_P(HistStepTest, EachQueuedStepWritesItsLine) {
  const StepCase& c = GetParam();
  WaveworkInfo in = OneFile("D:\\RAW\\LINE1.DZT", "OUT.DZT");
  Queue(in, c.code, c.value, c.array);
  BuildHistText(&in, kNow);
  EXPECT_EQ(in.hist_text, kHistHead + "INPUT: D:\\RAW\\LINE1.DZT\n" + c.line + "\n");
}

// Frequencies are given in Hz and written in MHz (50e6 gives 50, 2.5e8 gives 250). The window
// width 51.9 is cut to 51, not rounded. A gain line prints its point count (3) and then the points
// in brackets. A negative slide keeps its sign.
INSTANTIATE_TEST_SUITE_P(
    Steps, HistStepTest,
    testing::Values(
        StepCase{"Fft", FFT_FILTER, 2, {50e6, 2.5e8}, "FREQ FIL:lo=50 hi=250 MHz\n"},
        StepCase{"AmpAdjust", AMP_ADJUST, -12.5, {}, "AMPS ADJ=-12.5\n"},
        StepCase{"GlobRem", GLOB_REM, 1, {}, "GLOB BKGRND\n"},
        StepCase{"WindRemTruncated", WIND_REM, 51.9, {}, "WIN BKGRND=51\n"},
        StepCase{"HSmooth", HSMOOTH, 3, {}, "H SMOOTH=3\n"},
        StepCase{"VSmooth", VSMOOTH, 2, {}, "V SMOOTH=2\n"},
        StepCase{"GainOff", RG_OFF, 3, {0, 10.5, 20}, "GAIN REM:3[ 0 10.5 20]\n"},
        StepCase{"AmpScale", AMP_SCALE, 0.25, {}, "AMP MULT=0.25\n"},
        StepCase{"Stack", STACK, 4, {}, "DATA STACK=4\n"},
        StepCase{"TempMed", TEMP_MED, 5, {}, "TEMP MED=5\n"},
        StepCase{"SpatMed", SPAT_MED, 3, {}, "SPAT MED=3\n"},
        StepCase{"GainOn", RG_ON, 2, {1, 40}, "GAIN ADD:2[ 1 40]\n"},
        StepCase{"SlideNegative", SAMP_SLIDE, -7, {}, "SAMP SLIDE=-7\n"},
        StepCase{"Equalize", TRACE_EQUALIZE, 12, {}, "TRACE EQUAL TO #12\n"},
        StepCase{"InstAmp", INST_AMP, 1, {}, "INST AMP\n"},
        StepCase{"InstPow", INST_POW, 1, {}, "INST POW\n"},
        StepCase{"GlobDiff", GLOB_DIFF, 1, {}, "GLOB FRGRND\n"},
        StepCase{"WindDiff", WIND_DIFF, 9, {}, "WIN FRGRND=9\n"}),
    [](const testing::TestParamInfo<StepCase>& i) { return std::string(i.param.name); });

TEST(HistTextTest, EmptyQueueSaysDataNotProcessed) {
  WaveworkInfo in = OneFile("a.dzt", "b.dzt");
  BuildHistText(&in, kNow);
  EXPECT_EQ(in.hist_text, kHistHead + "INPUT: a.dzt\nDATA NOT PROCESSED\n\n");
}

// A step queued twice is written twice, in queue order, not merged.
TEST(HistTextTest, StepsFollowQueueOrder) {
  WaveworkInfo in = OneFile("a.dzt", "b.dzt");
  Queue(in, VSMOOTH, 2);
  Queue(in, GLOB_REM, 1);
  Queue(in, VSMOOTH, 4);
  BuildHistText(&in, kNow);
  EXPECT_EQ(in.hist_text, kHistHead + "INPUT: a.dzt\nV SMOOTH=2\nGLOB BKGRND\nV SMOOTH=4\n\n");
}

// When `file_proc` is set, the history follows it rather than the queue. The queued 500 and 100
// never appear; only the steps and values in `file_proc` are written.
TEST(HistTextTest, StepsAreWrittenAsTheyRanOnThisFile) {
  WaveworkInfo in = OneFile("a.dzt", "b.dzt");
  Queue(in, WIND_REM, 500);
  Queue(in, HSMOOTH, 100);
  in.file_proc = {ProcStep{GLOB_REM, 1, {}}, ProcStep{HSMOOTH, 24, {}}};
  BuildHistText(&in, kNow);
  EXPECT_EQ(in.hist_text, kHistHead + "INPUT: a.dzt\nGLOB BKGRND\nH SMOOTH=24\n\n");
}

// Each of the six gain lines holds twenty " 12.25" entries, 120 characters of points alone, so not
// all of them fit within kHistTextMax. A line that does not fit is skipped, not cut, and later
// shorter lines are still tried: the final GLOB BKGRND line appears.
TEST(HistTextTest, LinesThatDoNotFitAreLeftOutAndShorterOnesStillTried) {
  WaveworkInfo in = OneFile("a.dzt", "b.dzt");
  std::vector<double> gains(20, 12.25);  // each gain line is over 100 characters
  for (int k = 0; k < 6; ++k) Queue(in, RG_ON, 20, gains);
  Queue(in, GLOB_REM, 1);
  BuildHistText(&in, kNow);
  const std::string& h = in.hist_text;
  EXPECT_LE(h.size(), kHistTextMax);
  ASSERT_GE(h.size(), 2u);
  EXPECT_EQ(h.substr(h.size() - 2), "\n\n");  // the last step line, then the closing newline
  // Some gain lines were dropped, yet the short line after them fitted.
  size_t gain_lines = 0;
  for (size_t at = h.find("GAIN ADD"); at != std::string::npos; at = h.find("GAIN ADD", at + 1)) ++gain_lines;
  EXPECT_GT(gain_lines, 0u);
  EXPECT_LT(gain_lines, 6u);
  EXPECT_NE(h.find("GLOB BKGRND\n\n"), std::string::npos);
}

// A 700-character name fills the text to exactly kHistTextMax, with the name cut short. The 7 in
// the compare is the length of "INPUT: ". With one queued step there is no room left for its line.
// With an empty queue the DATA NOT PROCESSED line is still kept, so room is held for it.
TEST(HistTextTest, LongInputNameNeverTakesTheTextPastItsLimit) {
  struct Case {
    bool empty_queue;
    std::string tail;  // how the text ends
  };
  for (const Case& c : {Case{false, "x\n\n"},  // name cut, no room for steps
                        Case{true, "x\nDATA NOT PROCESSED\n\n"}}) {
    SCOPED_TRACE(c.empty_queue ? "empty queue" : "one step");
    WaveworkInfo in = OneFile(std::string(700, 'x') + ".dzt", "b.dzt");
    if (!c.empty_queue) Queue(in, GLOB_REM, 1);
    BuildHistText(&in, kNow);
    EXPECT_EQ(in.hist_text.size(), kHistTextMax);
    EXPECT_EQ(in.hist_text.compare(0, kHistHead.size() + 7, kHistHead + "INPUT: "), 0);
    ASSERT_GE(in.hist_text.size(), c.tail.size());
    EXPECT_EQ(in.hist_text.substr(in.hist_text.size() - c.tail.size()), c.tail);
  }
}

// ---------------------------------------------------------------- writers
class SaveTest : public testing::Test {
 protected:
  // SetUp pins the clock to kNow, so the writers stamp the same time as kHistHead. It then opens
  // the program log for appending in the temporary directory. TearDown closes the log and unpins
  // the clock, so later tests see the real time. Log() flushes first, so the file holds every
  // message written so far.
  TempDir dir;
  void SetUp() override {
    PinClockForTest(kNow);
    ASSERT_TRUE(ProgramFrame().log.Open(dir.File("wavework_s.log"), "a"));
  }
  void TearDown() override {
    ProgramFrame().log.Close();
    PinClockForTest(std::nullopt);
  }
  std::string Log() {
    ProgramFrame().log.Flush();
    return ReadFileText(dir.File("wavework_s.log"));
  }
  // This is the history that the single GLOB_REM step queued by each Record helper below produces.
  std::string History(const std::string& input) { return kHistHead + "INPUT: " + input + "\nGLOB BKGRND\n\n"; }
};

// A DZT record as the reading step leaves it, with a grid of `cols` traces
// whose samples are a pattern of their own (not the input's).
WaveworkInfo DztRecord(const std::string& in_name, const std::string& out_name, int bits, int samples, int cols) {
  // The grid is cols × samples × bytes per sample. Sample i of trace t holds 1000 + 31t + 7i,
  // stored little-endian in 16 bits, or as its low byte in 8 bits: t = 0, i = 0 gives 1000, whose
  // low byte is 232.
  WaveworkInfo in = OneFile(in_name, out_name);
  in.storage_format = DZT;
  in.datatype = bits == 8 ? ELEM_U8 : ELEM_U16;
  in.total_samps = samples;
  in.num_rows = samples;
  in.num_cols = cols;
  in.first_proc_samp = 2;
  in.grid.assign(size_t(cols) * size_t(samples) * size_t(bits / 8), 0);
  GprGridView g = in.GridView();
  for (int t = 0; t < cols; ++t)
    for (int i = 0; i < samples; ++i) {
      uint32_t v = uint32_t(1000 + t * 31 + i * 7);
      if (bits == 8) g.Col(t)[i] = uint8_t(v);
      else PutLeU16(g.Col(t) + 2 * i, uint16_t(v));
    }
  Queue(in, GLOB_REM, 1);
  return in;
}

// The range, samples per unit, permittivity and creation date come from the input file. The trace
// count comes from the grid. The antenna name is cut to 13 characters. The file name is the
// output's base name without its extension. The input text is trimmed and then followed by this
// run's history. Only the first eight of the ten gain points are kept, and the coded history is
// copied unchanged.
TEST_F(SaveTest, DztOutputKeepsInputHeaderFactsAndAddsHistory) {
  DztFixture desc;
  desc.bits = 16;
  desc.samples = 64;
  desc.traces = 6;
  desc.valid_checksum = false;  // a warning only: the file is still saved
  desc.text = "  survey north  ";
  desc.antname = "400MHz-ANTENNA-X";
  desc.range_gain = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  desc.proc_hist = {0x11, 0x22, 0x33, 0x44};
  WriteFileBytes(dir.File("IN.DZT"), MakeDztFile(desc));
  WaveworkInfo in = DztRecord(dir.File("IN.DZT"), dir.File("OUTLINE.DZT"), 16, 64, 3);
  ASSERT_EQ(SaveGprData(&in), 0) << Log();

  int nhdr = 0, ntr = 0, hbytes = 0;
  DztHdr h;
  ASSERT_EQ(ReadOneDztHeader(dir.File("OUTLINE.DZT").c_str(), &nhdr, &ntr, 0, &hbytes, &h), 0);
  EXPECT_EQ(nhdr, 1);
  EXPECT_EQ(h.rh_nchan(), 1);
  EXPECT_EQ(ntr, 3);  // the grid's trace count, not the input's
  EXPECT_EQ(h.rh_nsamp(), 64);
  EXPECT_EQ(h.rh_bits(), 16);
  EXPECT_EQ(h.rh_range(), 48.0f);
  EXPECT_EQ(h.rh_sps(), 32.0f);
  EXPECT_EQ(h.rh_epsr(), 9.0f);
  EXPECT_EQ(h.rh_dtype(), DZT_DTYPE_U16);
  EXPECT_EQ(h.rh_antname(), "400MHz-ANTENN");  // 13 characters kept
  EXPECT_EQ(h.rh_name(), "OUTLINE");
  EXPECT_EQ(h.rh_create(), (DztDateStruct{15, 30, 10, 24, 6, 21}));
  DztHdrBlocks b = CopyDztHdrBlocks(h, hbytes, kHistTextMax, kSaveGainPointsMax, kHistTextMax);
  EXPECT_EQ(b.text, "survey north" + History(dir.File("IN.DZT")));
  EXPECT_EQ(b.gain, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(b.coded_hist, desc.proc_hist);

  // The samples are the grid's, with the tick words stamped.
  std::vector<uint8_t> file = ReadFileBytes(dir.File("OUTLINE.DZT"));
  // The expected size is 1024 header bytes plus 3 traces × 64 samples × 2 bytes, so each trace is
  // 128 bytes. The first two samples hold the tick words. Bytes 4 to 123, samples 2 to 61, must
  // match the grid.
  ASSERT_EQ(file.size(), 1024u + 3u * 64u * 2u);
  GprGridView g = in.GridView();
  for (int t = 0; t < 3; ++t) {
    const uint8_t* trace = file.data() + 1024 + size_t(t) * 128;
    EXPECT_EQ(GetLeU16(trace), 0xFFFF);
    EXPECT_EQ(GetLeU16(trace + 2), 0xF100);
    EXPECT_EQ(std::memcmp(trace + 4, g.Col(t) + 4, 120), 0) << "trace " << t;
  }
}

// An input type of 0 lets the bit width choose the type (U8 or U16), while an input type of S16 is
// carried over.
TEST_F(SaveTest, DztSampleTypeFollowsInputOrBitWidth) {
  struct Case {
    int bits;
    uint8_t in_dtype;
    uint8_t out_dtype;
  };
  for (Case c : {Case{8, 0, DZT_DTYPE_U8}, Case{16, 0, DZT_DTYPE_U16}, Case{16, DZT_DTYPE_S16, DZT_DTYPE_S16}}) {
    DztFixture desc;
    desc.bits = c.bits;
    desc.samples = 32;
    desc.edit = [&](DztHdr& h, int) { h.set_rh_dtype(c.in_dtype); };
    WriteFileBytes(dir.File("in.dzt"), MakeDztFile(desc));
    WaveworkInfo in = DztRecord(dir.File("in.dzt"), dir.File("out.dzt"), c.bits, 32, 4);
    ASSERT_EQ(SaveDztData(&in), 0);
    int nhdr = 0, ntr = 0, hbytes = 0;
    DztHdr h;
    ASSERT_EQ(ReadOneDztHeader(dir.File("out.dzt").c_str(), &nhdr, &ntr, 0, &hbytes, &h), 0);
    EXPECT_EQ(h.rh_dtype(), c.out_dtype) << c.bits << " bits, input type " << int(c.in_dtype);
    EXPECT_EQ(h.rh_bits(), c.bits);
  }
}

// When the 480-character input text leaves no room for the history, the input text is kept
// unchanged and a note goes to the log instead.
TEST_F(SaveTest, DztTextTooLongForHistoryKeepsInputTextAndLogsANote) {
  DztFixture desc;
  desc.text = std::string(480, 'T');
  WriteFileBytes(dir.File("in.dzt"), MakeDztFile(desc));
  WaveworkInfo in = DztRecord(dir.File("in.dzt"), dir.File("out.dzt"), 16, 64, 2);
  ASSERT_EQ(SaveGprData(&in), 0);
  int nhdr = 0, ntr = 0, hbytes = 0;
  DztHdr h;
  ASSERT_EQ(ReadOneDztHeader(dir.File("out.dzt").c_str(), &nhdr, &ntr, 0, &hbytes, &h), 0);
  EXPECT_EQ(CopyDztHdrBlocks(h, hbytes, kHistTextMax, kSaveGainPointsMax, kHistTextMax).text, desc.text);
  EXPECT_NE(Log().find("does not fit in the DZT header text"), std::string::npos);
}

// A DT1 record as the reading step leaves it: each grid trace is the 64
// words of a trace header followed by the samples.
WaveworkInfo Dt1Record(TempDir& dir, int samples, int cols) {
  // Each trace has num_rows = 64 header words + samples 16-bit elements. The grid is filled with
  // the byte pattern (13k + 5) mod 256, so any reordering of bytes would show in the output.
  WaveworkInfo in = OneFile(dir.File("IN.DT1"), dir.File("OUT.DT1"));
  in.hd_infilename = dir.File("IN.HD");
  in.hd_outfilename = dir.File("OUT.HD");
  in.storage_format = DT1;
  in.datatype = ELEM_S16;
  in.header_samps = 64;
  in.total_samps = samples;
  in.num_rows = 64 + samples;
  in.num_cols = cols;
  in.grid.resize(size_t(cols) * size_t(in.num_rows) * 2);
  for (size_t k = 0; k < in.grid.size(); ++k) in.grid[k] = uint8_t(k * 13 + 5);
  Queue(in, GLOB_REM, 1);
  return in;
}

TEST_F(SaveTest, Dt1OutputIsTheGridAndItsHdTellsTheTracesWritten) {
  Dt1Fixture desc;
  desc.traces = 8;
  desc.samples = 50;
  desc.hd_lines = {"1234", "Test line", "24/06/21", "NUMBER OF TRACES   = 8", "NUMBER OF PTS/TRC  = 50",
                   "TIMEZERO AT POINT  = 10", "TOTAL TIME WINDOW  = 100", "STARTING POSITION  = 0.0",
                   "FINAL POSITION     = 7.0", "STEP SIZE USED     = 1.0", "POSITION UNITS     = m",
                   "NOMINAL FREQUENCY  = 100.0", "ANTENNA SEPARATION = 1.0", "PULSER VOLTAGE (V) = 400",
                   "NUMBER OF STACKS   = 8", "SURVEY MODE        = Reflection", "EARLIER STEP 1"};
  WriteDt1Files(dir.File("IN.DT1"), desc);
  WaveworkInfo in = Dt1Record(dir, 50, 2);  // two traces left, as after a stack of 4
  ASSERT_EQ(SaveGprData(&in), 0) << Log();

  EXPECT_EQ(ReadFileBytes(dir.File("OUT.DT1")), std::vector<uint8_t>(in.grid.begin(), in.grid.end()));
  SsHdInfo hd;
  InitSsHdInfo(&hd);
  ASSERT_EQ(GetSsHdFile(0, &hd, dir.File("OUT.HD").c_str()), 0);
  EXPECT_EQ(hd.num_traces, 2);
  EXPECT_EQ(hd.num_samples, 50);
  EXPECT_EQ(hd.total_time_ns, 100);
  EXPECT_EQ(hd.time_zero_sample, 10);
  EXPECT_EQ(hd.num_stacks, 8);
  EXPECT_EQ(hd.job_number.substr(0, 4), "1234");
  EXPECT_EQ(hd.survey_mode.substr(0, 10), "Reflection");
  EXPECT_EQ(hd.day, 24);
  EXPECT_EQ(hd.month, 6);
  // The input's history lines, then this run's.
  EXPECT_NE(hd.proc_hist.find("EARLIER STEP 1"), std::string::npos) << hd.proc_hist;
  EXPECT_NE(hd.proc_hist.find("WAVEWORK v.1.05.02.01 (HALVERN-ZR) 3/5/24 [07:08]"), std::string::npos);
  EXPECT_LT(hd.proc_hist.find("EARLIER STEP 1"), hd.proc_hist.find("GLOB BKGRND"));
  EXPECT_NE(ReadFileText(dir.File("OUT.HD")).find("NUMBER OF TRACES     = 2\r\n"), std::string::npos);
}

// A SEG-Y record as the reading step leaves it: each grid trace is the
// 240-byte trace header as elements, then the samples.
WaveworkInfo SgyRecord(TempDir& dir, int type, int samples, int cols, double total_time) {
  // Format codes 3 and 2 are used for 16-bit and 32-bit integers. Any other type gets 1 in the
  // input file, yet the F32 case below expects an output code of 5. The trace header takes 240 /
  // element bytes rows: 120 for 16-bit elements, 60 for 32-bit ones. The input file holds two more
  // traces than the grid.
  int format = type == ELEM_S16 ? 3 : type == ELEM_S32 ? 2 : 1;
  WriteFileBytes(dir.File("in.sgy"), MakeSegyFile(SegyFixture{false, format, samples, 100, cols + 2}));
  WaveworkInfo in = OneFile(dir.File("in.sgy"), dir.File("out.sgy"));
  in.storage_format = SEGY;
  in.datatype = type;
  const int eb = DataElementBytes(type);
  in.header_samps = 240 / eb;
  in.total_samps = samples;
  in.total_time = total_time;
  in.num_rows = in.header_samps + samples;
  in.num_cols = cols;
  in.grid.resize(size_t(cols) * size_t(in.num_rows) * size_t(eb));
  for (size_t k = 0; k < in.grid.size(); ++k) in.grid[k] = uint8_t(k * 7 + 1);
  Queue(in, GLOB_REM, 1);
  return in;
}

TEST_F(SaveTest, SegyOutputStatesTheDataWritten) {
  struct Case {
    int type;
    int format;
  };
  for (Case c : {Case{ELEM_S16, 3}, Case{ELEM_S32, 2}, Case{ELEM_F32, 5}}) {
    SCOPED_TRACE(c.format);
    // 9.9 ns over 100 samples is 100 ps a sample, though the window is no
    // whole number of nanoseconds.
    WaveworkInfo in = SgyRecord(dir, c.type, 100, 3, 9.9);
    // The file is a 3600-byte reel header followed by the grid unchanged. The interval comes from
    // 9.9 ns / (100 − 1) = 0.1 ns. The reel's trace count is the grid's 3, not the input's 5. Only
    // the first 20 characters of the long input path are looked for in the text cards.
    ASSERT_EQ(SaveGprData(&in), 0) << Log();
    std::vector<uint8_t> file = ReadFileBytes(dir.File("out.sgy"));
    ASSERT_EQ(file.size(), 3600 + in.grid.size());
    EXPECT_TRUE(std::equal(file.begin() + 3600, file.end(), in.grid.begin()));
    SegyReelHdr reel;
    std::memcpy(reel.b, file.data(), 3600);
    EXPECT_EQ(reel.FormatCode(), c.format);
    EXPECT_EQ(reel.SamplesPerTrace(), 100);
    EXPECT_EQ(reel.I16(kSgySampleInterval), 100);
    EXPECT_EQ(reel.I16(kSgyExtTraces), 3);
    std::string cards(reinterpret_cast<const char*>(reel.b), kSegyTextBytes);
    EXPECT_NE(cards.find("NUMBER OF TRACES     = 3"), std::string::npos);
    EXPECT_NE(cards.find("INPUT: " + dir.File("in.sgy").substr(0, 20)), std::string::npos);
  }
}

// ---------------------------------------------------------------- failures
struct FailCase {
  const char* name;
  int format;
  // `spoil` changes the prepared record so that one step of its writer fails.
  std::function<void(WaveworkInfo&, TempDir&)> spoil;
  int writer_status;  // what the format's writer returns
  const char* message;  // printed and logged by SaveGprData
  const char* log_extra;  // also in the log ("" for none)
};
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class SaveFailTest : public SaveTest, public testing::WithParamInterface<FailCase> {};

// The writer is called directly to check its own status, then again through SaveGprData. That
// outer call must return 2 and print and log the message. An empty `log_extra` is found at
// position 0, so it adds no check.
TEST_P(SaveFailTest, WriterFailureIsReportedAndNotClaimedSaved) {
  const FailCase& c = GetParam();
  WaveworkInfo in;
  if (c.format == DZT) {
    DztFixture desc;
    WriteFileBytes(dir.File("in.dzt"), MakeDztFile(desc));
    in = DztRecord(dir.File("in.dzt"), dir.File("out.dzt"), 16, 64, 2);
  } else if (c.format == SEGY) {
    in = SgyRecord(dir, ELEM_S16, 64, 2, 6.3);
  } else {
    WriteDt1Files(dir.File("IN.DT1"), Dt1Fixture{});
    in = Dt1Record(dir, 200, 3);
  }
  c.spoil(in, dir);
  int writer = c.format == DZT ? SaveDztData(&in) : c.format == SEGY ? SaveSgyData(&in) : SaveDt1Data(&in);
  EXPECT_EQ(writer, c.writer_status);
  testing::internal::CaptureStdout();
  int status = SaveGprData(&in);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 2);
  EXPECT_NE(out.find(std::string("\n") + c.message + "\n"), std::string::npos) << out;
  std::string log = Log();
  EXPECT_NE(log.find(std::string(c.message) + "\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(c.log_extra), std::string::npos) << log;
}

// The status codes differ by writer. A wrong type gives 1 and an input-header failure gives 2. The
// DZT writer gives 3 for a failed save. The DT1 writer gives 3 for the HD file and 4 for the data
// file. The SEG-Y writer gives 4 for its header and 3 for opening the file. /dev/full fails the
// DZT writer at saving, but the DT1 and SEG-Y writers at opening.
INSTANTIATE_TEST_SUITE_P(
    Writers, SaveFailTest,
    testing::Values(
        FailCase{"DztWrongType", DZT, [](WaveworkInfo& in, TempDir&) { in.datatype = ELEM_S16; }, 1,
                 "SaveDztData() ERROR: Invalid datatype for output DZT file.", ""},
        FailCase{"DztInputGone", DZT, [](WaveworkInfo& in, TempDir&) { in.dat_infilename[0] += ".gone"; }, 2,
                 "SaveDztData() ERROR: Problem getting input file header.",
                 "ReadOneDztHeader() ERROR"},
        FailCase{"DztDiskFull", DZT, [](WaveworkInfo& in, TempDir&) { in.dat_outfilename[0] = "/dev/full"; }, 3,
                 "SaveDztData() ERROR: Problem saving data.", "SaveDztFile() Error"},
        FailCase{"Dt1WrongType", DT1, [](WaveworkInfo& in, TempDir&) { in.datatype = ELEM_F32; }, 1,
                 "SaveDt1Data() ERROR: Invalid datatype for output DT1 file.", ""},
        FailCase{"Dt1NoInputHdName", DT1, [](WaveworkInfo& in, TempDir&) { in.hd_infilename.clear(); }, 2,
                 "SaveDt1Data() ERROR: Problem getting input file header.", "no HD file name can be derived"},
        FailCase{"Dt1InputHdMissing", DT1,
                 [](WaveworkInfo& in, TempDir& d) { in.hd_infilename = d.File("NONE.HD"); }, 2,
                 "SaveDt1Data() ERROR: Problem getting input file header.",
                 "GetSsHdFile() ERROR: Unable to open input file."},
        // The HD's name is the output's with .DT1 made .HD: an output named
        // otherwise gives none, and the message says so.
        FailCase{"Dt1NoOutputHdName", DT1,
                 [](WaveworkInfo& in, TempDir&) {
                   // CompanionHdName finds no .DT1 in "OUT.SGY", so there is no HD name to write.
                   in.dat_outfilename[0] = "OUT.SGY";
                   in.hd_outfilename = CompanionHdName(in.dat_outfilename[0]);
                 },
                 3,
                 "SaveDt1Data() ERROR: Problem saving HD file: no HD file name can be derived from OUT.SGY, as it "
                 "holds no .DT1 (WAVEWORK writes a DT1 input as a DT1 file and its HD file).",
                 ""},
        FailCase{"Dt1OutputWithoutExtension", DT1,
                 [](WaveworkInfo& in, TempDir&) {
                   // A .DT1 inside a directory part of the path does not count, so no HD name can
                   // be derived from it either.
                   in.dat_outfilename[0] = "LINES.DT1/OUT";
                   in.hd_outfilename = CompanionHdName(in.dat_outfilename[0]);
                 },
                 3,
                 "SaveDt1Data() ERROR: Problem saving HD file: no HD file name can be derived from LINES.DT1/OUT, "
                 "as it holds no .DT1 (WAVEWORK writes a DT1 input as a DT1 file and its HD file).",
                 ""},
        FailCase{"Dt1HdUnwritable", DT1,
                 [](WaveworkInfo& in, TempDir& d) { in.hd_outfilename = d.File("no/such/dir/OUT.HD"); }, 3,
                 "SaveDt1Data() ERROR: Problem saving HD file.",
                 "SaveSsHdFile() ERROR: Unable to open output HD file."},
        FailCase{"Dt1DataUnopenable", DT1,
                 [](WaveworkInfo& in, TempDir& d) { in.dat_outfilename[0] = d.File("no/such/dir/OUT.DT1"); }, 4,
                 "SaveDt1Data() ERROR: Unable to open output DT1 file.", ""},
        FailCase{"Dt1DeviceRefused", DT1, [](WaveworkInfo& in, TempDir&) { in.dat_outfilename[0] = "/dev/full"; }, 4,
                 "SaveDt1Data() ERROR: Unable to open output DT1 file.", ""},
        FailCase{"SgyWrongType", SEGY, [](WaveworkInfo& in, TempDir&) { in.datatype = ELEM_U16; }, 1,
                 "SaveSgyData() ERROR: Invalid datatype for output SGY file.", ""},
        FailCase{"SgyInputGone", SEGY, [](WaveworkInfo& in, TempDir&) { in.dat_infilename[0] += ".gone"; }, 2,
                 "SaveSgyData() ERROR: Problem getting input file header.", "ReadSegyReelHdr()"},
        FailCase{"SgyHeaderRefused", SEGY, [](WaveworkInfo& in, TempDir&) { in.total_time = 1e6; }, 4,
                 "SaveSgyData() ERROR: Problem saving SGY file header.", "SetSgyFileHeader() ERROR"},
        FailCase{"SgyUnopenable", SEGY,
                 [](WaveworkInfo& in, TempDir& d) { in.dat_outfilename[0] = d.File("no/such/dir/o.sgy"); }, 3,
                 "SaveSgyData() ERROR: Unable to open output SGY file.", ""},
        FailCase{"SgyDeviceRefused", SEGY, [](WaveworkInfo& in, TempDir&) { in.dat_outfilename[0] = "/dev/full"; }, 3,
                 "SaveSgyData() ERROR: Unable to open output SGY file.", ""}),
    [](const testing::TestParamInfo<FailCase>& i) { return std::string(i.param.name); });

// A USER_DEFINED format is refused with status 1 before any file is written. PathExists is given
// the bare name, so it checks the process's working directory.
TEST_F(SaveTest, UnknownStorageFormatIsRefused) {
  WaveworkInfo in = OneFile("a.raw", "b.raw");
  in.storage_format = USER_DEFINED;
  EXPECT_EQ(SaveGprData(&in), 1);
  EXPECT_FALSE(PathExists("b.raw"));
}

}  // namespace
