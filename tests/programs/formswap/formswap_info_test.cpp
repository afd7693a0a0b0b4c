// Describing FORMSWAP's inputs: each storage format's own header, the
// user-defined layout, the side files and the describe/release cycle.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "converted_files.h"
#include "fixtures.h"
#include "formswap_info.h"
#include "segy_builder.h"
#include "testsupport.h"

namespace {

// Describes `input` with the command file's values `cmd` (lists added here).
struct Described {
  int status = -1;
  FormswapInfo rec;
  std::string out;
};
// Writes a one-input command file into `dir`, with the output always OUT.SGY and the optional mark
// and xyz keywords added after `cmd`. It then runs the same three steps as the program:
// GetParameters, LoadCmdValues and GetInfo with request 0. Only non-fatal EXPECTs sit between
// CaptureStdout and GetCapturedStdout. An ASSERT there would return early and leave stdout
// captured for the tests after it.
Described Describe(const TempDir& dir, const std::string& input, const std::string& cmd = "",
                   bool mark = false, bool xyz = false) {
  WriteFileText(dir.File("job.cmd"), "num_input_files = 1\ninput_filelist[] = " + dir.File(input) +
                                         "\noutput_filelist[] = " + dir.File("OUT.SGY") + "\n" + cmd +
                                         (mark ? "use_mark_file = 1\n" : "") + (xyz ? "use_xyz_file = 1\n" : ""));
  std::string arg = dir.File("job.cmd");
  char prog[] = "formswap";
  // argv ends in nullptr, as main's does, with argc 2 for the program name and the command file.
  char* argv[] = {prog, arg.data(), nullptr};
  FormswapParams params;
  Described d;
  testing::internal::CaptureStdout();
  EXPECT_EQ(GetParameters(2, argv, &params), 0);
  LoadCmdValues(params, DeriveFileNames(params, 0), &d.rec);
  d.status = GetInfo(0, &d.rec);
  d.out = testing::internal::GetCapturedStdout();
  return d;
}

TEST(GetInfoTest, DztHeaderDescribesTheSelectedChannel) {
  TempDir dir;
  DztFixture desc;
  desc.channels = 2;
  desc.samples = 512;
  desc.traces = 7;
  desc.antname = "3101D";
  desc.text = "North field\nsecond line";
  desc.range_gain = {1.0f, 2.5f};
  desc.valid_checksum = false;  // a warning only
  desc.edit = [](DztHdr& h, int) {
    h.set_rh_position(-2.0f);
    h.set_rh_range(50.0f);
  };
  WriteFileBytes(dir.File("A.DZT"), MakeDztFile(desc));
  // The command file's channel 2 comes back as g.channel 1, while num_channels stays 2. The wrong
  // checksum only prints a warning, so the status is still 0.
  Described d = Describe(dir, "A.DZT", "channel = 2\n");
  ASSERT_EQ(d.status, 0) << d.out;
  EXPECT_TRUE(d.out.find("checksum is wrong") != std::string::npos);
  const GprFileInfo& g = d.rec.info;
  EXPECT_EQ(d.rec.allocated, 1);
  EXPECT_EQ(g.input_format, 1);
  EXPECT_EQ(g.input_datatype, -2);
  EXPECT_EQ(g.num_channels, 2);
  EXPECT_EQ(g.channel, 1);
  EXPECT_EQ(g.total_traces, 7);
  EXPECT_EQ(g.file_header_bytes, 1024);
  EXPECT_EQ(g.in_samps_per_trace, 512);
  EXPECT_EQ(g.timezero_sample, 20);
  EXPECT_EQ(g.nominal_frequency, 900);
  EXPECT_EQ(g.num_gain_pts, 2);
  EXPECT_EQ(g.gain_pts[1], 2.5);
  EXPECT_EQ(g.text, "North field\nsecond line");
  // title1 is the text's first line with its newline kept.
  EXPECT_EQ(g.title1, "North field\n");
  EXPECT_EQ(g.job_number, "8000");
  EXPECT_DOUBLE_EQ(g.nominal_rdp, 9.0);
  EXPECT_EQ(g.dt1_trace_vals[1], 512.0f);

  // A command-file text and frequency are kept over the header's.
  Described k = Describe(dir, "A.DZT", "text = \"mine\"\nnominal_frequency = 250\n");
  ASSERT_EQ(k.status, 0);
  EXPECT_EQ(k.rec.info.text, "mine\n");
  EXPECT_EQ(k.rec.info.nominal_frequency, 250);
}

TEST(GetInfoTest, DztGainCountBeyondTheHeaderIsCut) {
  TempDir dir;
  DztFixture desc;
  desc.samples = 512;
  // Overwrites the header's range-gain field with 60000. The reader must clamp the point count to
  // what fits in the 1024-byte header instead of reading past it.
  desc.edit = [](DztHdr& h, int) { h.SetU16At(dzt_off::range_gain, 60000); };
  WriteFileBytes(dir.File("A.DZT"), MakeDztFile(desc));
  Described d = Describe(dir, "A.DZT");
  ASSERT_EQ(d.status, 0) << d.out;
  // With these numbers the bound is (1024 - 128 - 2) / 4 = 223 points.
  EXPECT_LE(d.rec.info.num_gain_pts, (1024 - 128 - 2) / 4);
}

TEST(GetInfoTest, Dt1TakesItsHdValuesAndDate) {
  TempDir dir;
  Dt1Fixture desc;
  desc.traces = 30;
  desc.samples = 100;
  desc.hd_lines = {"JOB7", "Title one", "Title two", "25/12/97", "NUMBER OF TRACES   = 30",
                   "NUMBER OF PTS/TRC  = 100", "TIMEZERO AT POINT  = 12", "TOTAL TIME WINDOW  = 99.6",
                   "STEP SIZE USED     = 0.25", "NOMINAL FREQUENCY  = 225.7", "NUMBER OF STACKS   = 16",
                   "SURVEY MODE        = Reflection", "dewow"};
  WriteDt1Files(dir.File("L.DT1"), desc);
  // Unlike the DZT case, the command file's text is dropped here and the HD titles are kept.
  Described d = Describe(dir, "L.DT1", "text = \"dropped\"\n");
  ASSERT_EQ(d.status, 0) << d.out;
  const GprFileInfo& g = d.rec.info;
  EXPECT_EQ(g.input_format, 2);
  EXPECT_EQ(g.input_datatype, 2);
  EXPECT_EQ(g.total_traces, 30);
  EXPECT_EQ(g.trace_header_bytes, 128);
  // Fractional HD values are truncated: the window 99.6 gives 99, and the frequency 225.7 gives
  // 225.
  EXPECT_EQ(g.in_time_window, 99.0);
  EXPECT_EQ(g.timezero_sample, 12);
  EXPECT_EQ(g.nominal_frequency, 225);
  EXPECT_EQ(g.number_of_stacks, 16);
  // Traces per meter is the reciprocal of the step size: 1 / 0.25 = 4.
  EXPECT_DOUBLE_EQ(g.traces_per_meter, 4.0);
  EXPECT_EQ(g.time_date_created.year, 17u);
  EXPECT_EQ(g.time_date_created.month, 12u);
  EXPECT_EQ(g.text, "Title one\nTitle two");
  EXPECT_EQ(g.proc_hist, "dewow\n");
}

TEST(GetInfoTest, SegyFormatCodeGivesTheElementType) {
  // Pairs each SEG-Y sample format code with the input_datatype GetInfo must report. Each pair is
  // run with both byte orders.
  const std::pair<int, int> cases[] = {{1, 4}, {2, 3}, {3, 2}, {4, 3}};
  for (auto [code, type] : cases)
    for (bool big : {false, true}) {
      TempDir dir;
      SegyFixture desc;
      desc.format = code;
      desc.big_endian = big;
      desc.samples = 101;
      desc.interval_ps = 500;
      desc.traces = 5;
      WriteFileBytes(dir.File("S.SGY"), MakeSegyFile(desc));
      Described d = Describe(dir, "S.SGY");
      ASSERT_EQ(d.status, 0) << code << d.out;
      EXPECT_EQ(d.rec.info.input_datatype, type) << code;
      EXPECT_EQ(d.rec.segy_byte_order, big ? 1 : 0);
      EXPECT_EQ(d.rec.info.total_traces, 5);
      EXPECT_EQ(d.rec.info.in_samps_per_trace, 101);
      // The window is (samples - 1) times the interval: 100 * 500 ps = 50000 ps, which is 50 ns.
      EXPECT_DOUBLE_EQ(d.rec.info.in_time_window, 50.0);
    }
}

TEST(GetInfoTest, UserDefinedLayoutFromKeywords) {
  TempDir dir;
  // 10000 bytes of filler; the layout keywords alone set the traces' shape.
  WriteFileBytes(dir.File("U.RAW"), std::vector<uint8_t>(10000, 7));
  const std::string layout = "other_format = 1\nfile_header_bytes = 400\ntrace_header_bytes = 20\n"
                             "in_samps_per_trace = 250\nin_time_window = 30\n";
  // The text keyword gives three quoted lines. The first two become title1 and title2 without
  // newlines; text keeps all three, each ending in a newline.
  Described d = Describe(dir, "U.RAW", layout + "input_datatype = 2\ntext = \"first\"\n\"second\"\n\"third\"\n");
  ASSERT_EQ(d.status, 0) << d.out;
  // The 520-byte trace is the 20 header bytes plus 500 bytes for the 250 samples. The 9600 bytes
  // after the 400-byte file header hold 18 whole traces, and the remainder is dropped.
  EXPECT_EQ(d.rec.info.total_traces, 18);  // 9600 / 520
  EXPECT_EQ(d.rec.info.title1, "first");
  EXPECT_EQ(d.rec.info.title2, "second");
  EXPECT_EQ(d.rec.info.text, "first\nsecond\nthird\n");

  Described bad = Describe(dir, "U.RAW", layout + "input_datatype = 0\n");
  EXPECT_EQ(bad.status, 5);
  EXPECT_NE(bad.out.find("Error #5 occurred in OTHER datatype info section:\n\tinvalid input_datatype"),
            std::string::npos);
  // A refused description leaves nothing allocated in the record.
  EXPECT_EQ(bad.rec.allocated, 0);
  // Leaves out in_time_window, so the window check is reached and fails with status 5.
  Described no_window = Describe(dir, "U.RAW", "other_format = 1\ninput_datatype = 2\nin_samps_per_trace = 9\n");
  EXPECT_EQ(no_window.status, 5);
  EXPECT_NE(no_window.out.find("in_time_window <= 0.0"), std::string::npos);
  // A single sample per trace is refused with its own status, 11.
  Described one_sample = Describe(dir, "U.RAW", "input_datatype = -1\nin_samps_per_trace = 1\nin_time_window = 5\n");
  EXPECT_EQ(one_sample.status, 11);
}

TEST(GetInfoTest, SideFilesAndTheDescribeReleaseCycle) {
  TempDir dir;
  WriteFileBytes(dir.File("U.RAW"), std::vector<uint8_t>(8000, 7));
  const std::string layout = "input_datatype = 2\nin_samps_per_trace = 100\nin_time_window = 30\n";
  std::string mrk = "12\n";
  // The mark file starts with its count, 12, then the trace numbers 0, 3, ..., 33.
  for (int i = 0; i < 12; ++i) mrk += std::to_string(i * 3) + "\n";
  std::string xyz = "11\n";
  for (int i = 0; i < 11; ++i) xyz += "1 2 3\n";
  WriteFileText(dir.File("U.MRK"), mrk);
  WriteFileText(dir.File("U.XYZ"), xyz);
  // Asking for both side files at once is refused with status 17.
  EXPECT_EQ(Describe(dir, "U.RAW", layout, true, true).status, 17);
  Described m = Describe(dir, "U.RAW", layout, true, false);
  ASSERT_EQ(m.status, 0);
  EXPECT_EQ(m.rec.num_mrk_ticks, 12);
  EXPECT_EQ(m.rec.info.tick_tracenum[11], 33);
  Described x = Describe(dir, "U.RAW", layout, false, true);
  ASSERT_EQ(x.status, 0);
  // The xyz file fills info.num_ticks but leaves num_mrk_ticks at 0.
  EXPECT_EQ(x.rec.num_mrk_ticks, 0);
  EXPECT_EQ(x.rec.info.num_ticks, 11);
  // With the input file absent and a mark file requested, the status is 20.
  EXPECT_EQ(Describe(dir, "NONE.RAW", layout, true).status, 20);

  // Request 0 on a record already described returns 2 and changes nothing. Release, request 1,
  // returns 0 and empties the tick list. A second release returns 1. So the record must be
  // described once, then released once.
  EXPECT_EQ(GetInfo(0, &m.rec), 2);  // already described
  EXPECT_EQ(GetInfo(1, &m.rec), 0);
  EXPECT_TRUE(m.rec.info.tick_tracenum.empty());
  EXPECT_EQ(GetInfo(1, &m.rec), 1);  // nothing left to release
}

// ---------------------------------------------------------------- values no int holds

TEST(GetInfoTest, HdFrequencyNoIntHoldsIsTakenAsNoFrequency) {
  // Values within int range are truncated toward zero. Values above INT_MAX, here 2147483648,
  // 4294967296 and 1e23, become 0 and do not fail the description.
  const std::pair<const char*, int> cases[] = {
      {"450.7", 450}, {"16777216", 16777216}, {"2147483648", 0}, {"4294967296", 0}, {"1e23", 0}};
  for (const auto& [text, mhz] : cases) {
    TempDir dir;
    Dt1Fixture layout;
    std::string hd = MakeHdText(layout);
    const std::string key = "NOMINAL FREQUENCY  = ";
    const size_t at = hd.find(key) + key.size();
    // Replaces everything after the key up to the end of its line with the case's text.
    hd.replace(at, hd.find('\n', at) - at, text);
    WriteFileBytes(dir.File("F.DT1"), MakeDt1File(layout));
    WriteFileText(dir.File("F.HD"), hd);
    Described d = Describe(dir, "F.DT1");
    ASSERT_EQ(d.status, 0) << text << d.out;
    EXPECT_EQ(d.rec.info.nominal_frequency, mhz) << text;
  }
}

// The HD and SEG-Y outputs hold the time window as an int of ns: a window
// beyond it is refused before anything is written; one that is no finite
// number places no sample in time and is refused as such, named.
struct WindowCase {
  const char* name;
  std::function<void(const TempDir&)> write;
  const char* input;
  std::string cmd;
  // The default message for windows too large for an int. A case that is not a finite number gives
  // its own message instead.
  const char* said = "larger than the output headers can hold";
};
// Makes gtest print the case's name rather than its bytes.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

DztFixture DztWithRange(float range) {
  DztFixture s;
  s.range_ns = range;
  return s;
}

// Each window exceeds INT_MAX ns: 3e9 ns is 3 s, and 1e10 ns is 10 s.
const WindowCase kWindowCases[] = {
    {"DztRangeOfThreeSeconds", [](const TempDir& d) { WriteFileBytes(d.File("A.DZT"), MakeDztFile(DztWithRange(3e9f))); },
     "A.DZT", ""},
    {"DztRangeInfinite",
     [](const TempDir& d) { WriteFileBytes(d.File("A.DZT"), MakeDztFile(DztWithRange(float(INFINITY)))); }, "A.DZT",
     "", "A.DZT states a time window of inf ns, which places no sample in time."},
    {"RawWindowOfTenSeconds", [](const TempDir& d) { WriteFileBytes(d.File("U.RAW"), std::vector<uint8_t>(8000, 7)); },
     "U.RAW", "input_datatype = 2\nin_samps_per_trace = 100\nin_time_window = 1e10\n"},
    {"SegyWindowCardOfTenSeconds",
     [](const TempDir& d) {
       std::vector<uint8_t> file = MakeSegyFile(SegyFixture{});
       const std::string card = "C 5 TOTAL TIME WINDOW = 1e10";
       // Overwrites the start of the fifth text card, at index 4 times the card width, with a
       // window line.
       std::copy(card.begin(), card.end(), file.begin() + 4 * kSegyCardWidth);
       WriteFileBytes(d.File("A.SGY"), file);
     },
     "A.SGY", ""},
};

class GetInfoWindowTest : public testing::TestWithParam<WindowCase> {};

TEST_P(GetInfoWindowTest, WindowNoIntHoldsIsRefusedWithItsReason) {
  TempDir dir;
  GetParam().write(dir);
  Described d = Describe(dir, GetParam().input, GetParam().cmd);
  // Each case is refused with status 13, and nothing is left allocated.
  EXPECT_EQ(d.status, 13) << d.out;
  EXPECT_EQ(d.rec.allocated, 0);
  EXPECT_NE(d.out.find(GetParam().said), std::string::npos) << GetParam().said << "\n---\n" << d.out;
}

// Names each instance after its case, so a failure shows which input it was.
INSTANTIATE_TEST_SUITE_P(Windows, GetInfoWindowTest, testing::ValuesIn(kWindowCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
