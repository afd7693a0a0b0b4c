// WAVEWORK reading its input as a grid: the facts set per storage format,
// the grid's bytes against the file's, the statuses, and the queue fitted
// to each file on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "testsupport.h"
#include "wavework_grid.h"
#include "wavework_params.h"
#include "wavework_test_util.h"

namespace {

// Builds a record for reading one file. InitParameters runs first, then the input and output lists
// are filled. SelectInputFile(&in, 0) runs last so it works on filled lists. The output name is
// the input path with ".out" added.
WaveworkInfo InfoFor(const std::string& path) {
  WaveworkInfo in;
  InitParameters(&in);
  in.num_input_files = 1;
  in.dat_infilename = {path};
  in.dat_outfilename = {path + ".out"};
  SelectInputFile(&in, 0);
  return in;
}

// Copies column col out of the grid: num_rows elements of elem_bytes each, starting at Col(col).
// For Dzt16 with 128 samples and header_samps 0, that is 128 * 2 = 256 bytes, which is the case's
// stride. The size_t casts do the multiplication in size_t rather than int.
std::vector<uint8_t> GridBytes(WaveworkInfo& in, int64_t col) {
  GprGridView v = in.GridView();
  return {v.Col(col), v.Col(col) + size_t(v.num_rows) * size_t(v.elem_bytes)};
}

// ---------------------------------------------------------------- facts and grid bytes per format

struct FactsCase {
  const char* name;
  std::string file;  // name in the temporary folder
  std::function<void(const std::string&)> write;
  // Expected record facts after a successful read of the written file.
  int storage_format, datatype, total_traces, total_samps;
  double total_time;
  int first_proc_samp, header_samps, file_header_bytes, trace_header_bytes;
  // Where trace c's bytes lie in the file whose layout is the grid's:
  // offset of trace 0 and stride (the grid row bytes follow at the offset).
  std::function<std::vector<uint8_t>()> reference_file;
  int64_t first_offset, stride;
};
// Lets gtest print a case by its name in failure messages instead of dumping its bytes.
void PrintTo(const FactsCase& c, std::ostream* os) { *os << c.name; }

// Defaults give one channel and a 1024-byte header.
DztFixture Dzt(int bits, int samples, int traces, int channels = 1, int header_bytes = 1024) {
  DztFixture s;
  s.bits = bits;
  s.samples = samples;
  s.traces = traces;
  s.channels = channels;
  s.header_bytes = header_bytes;
  return s;
}

// Expects storage_format 1 and datatype -1 for 8-bit samples, -2 otherwise. It also expects
// first_proc_samp 2, no header samples or trace header, and trace c at header_bytes + c * sb *
// samples. For Dzt16 with 128 samples, trace 2 starts at 1024 + 2 * 256 = 1536.
FactsCase DztCase(const char* name, DztFixture desc) {
  const int sb = desc.bits / 8;
  return {name, "LINE.DZT", [desc](const std::string& p) { WriteFileBytes(p, MakeDztFile(desc)); },
          1, desc.bits == 8 ? -1 : -2, desc.traces, desc.samples, double(desc.range_ns), 2, 0,
          desc.header_bytes, 0, [desc] { return MakeDztFile(desc); }, int64_t(desc.header_bytes),
          int64_t(sb) * desc.samples};
}

// Format 3 has 2-byte samples and the other formats 4-byte. Each trace is a 240-byte header plus
// its samples, so header_samps * sb is 240: 60 * 4 or 120 * 2. With 40 samples at 250 ps,
// total_time is 39 * 250 / 1000 = 9.75 ns and a float trace spans 240 + 160 = 400 bytes.
FactsCase SegyCase(const char* name, SegyFixture desc, int datatype, int header_samps) {
  const int sb = desc.format == 3 ? 2 : 4;
  SegyFixture little = desc;
  little.big_endian = false;
  return {name, "LINE.SGY", [desc](const std::string& p) { WriteFileBytes(p, MakeSegyFile(desc)); }, 3,
          datatype, desc.traces, desc.samples, (desc.samples - 1) * desc.interval_ps / 1000.0, 0,
          header_samps, 3600, 240,
          // A big-endian file reads as the same file written little-endian.
          [little] { return MakeSegyFile(little); }, 3600, 240 + int64_t(sb) * desc.samples};
}

// The DT1 case expects 64 header samples (its 128-byte trace header at 2 bytes each). Rows are 64
// + 50 = 114, so the stride is 228 bytes. ns_per_samp is 98 / 49 = 2 ns.
std::vector<FactsCase> FactsCases() {
  Dt1Fixture dt1;
  dt1.traces = 6;
  dt1.samples = 50;
  dt1.time_window_ns = 98;
  // Each SEG-Y case has 5 traces of 40 samples at 250 ps and differs only in sample format and
  // byte order.
  auto segy = [](int format, bool big) {
    SegyFixture s;
    s.format = format;
    s.big_endian = big;
    s.samples = 40;
    s.interval_ps = 250;
    s.traces = 5;
    return s;
  };
  return {
      DztCase("Dzt8", Dzt(8, 64, 5)),
      DztCase("Dzt16", Dzt(16, 128, 3)),
      // A sample count that is not a power of two: a modified DZT, read as DZT.
      DztCase("ModifiedDzt16", Dzt(16, 100, 4)),
      {"Dt1", "LINE.DT1", [dt1](const std::string& p) { WriteDt1Files(p, dt1); }, 2, 2, 6, 50, 98.0, 0, 64, 0,
       128, [dt1] { return MakeDt1File(dt1); }, 0, 128 + 2 * 50},
      SegyCase("SegyFloatLittle", segy(1, false), 4, 60),
      SegyCase("SegyFloatBig", segy(1, true), 4, 60),
      SegyCase("SegyInt32Little", segy(2, false), 3, 60),
      SegyCase("SegyInt32Big", segy(2, true), 3, 60),
      SegyCase("SegyInt16Little", segy(3, false), 2, 120),
      SegyCase("SegyInt16Big", segy(3, true), 2, 120),
      SegyCase("SegyFixedGain", segy(4, false), 3, 60),
  };
}

class GetGprDataAsGridFacts : public testing::TestWithParam<FactsCase> {};

// Writes the case's file, reads it with mode 0, checks every fact, and compares each grid column
// with the reference file's bytes. It then frees the grid with mode 1.
TEST_P(GetGprDataAsGridFacts, SetsTheFileFactsAndCopiesEveryTraceIntoTheGrid) {
  const FactsCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File(c.file);
  c.write(path);
  WaveworkInfo in = InfoFor(path);

  ASSERT_EQ(GetGprDataAsGrid(0, &in), 0);
  EXPECT_EQ(in.grid_allocated, 1);
  EXPECT_EQ(in.storage_format, c.storage_format);
  EXPECT_EQ(in.datatype, c.datatype);
  EXPECT_EQ(in.total_traces, c.total_traces);
  EXPECT_EQ(in.total_samps, c.total_samps);
  EXPECT_DOUBLE_EQ(in.total_time, c.total_time);
  // The spacing divides the window by the gaps between samples, not by the sample count: 98 / (50
  // - 1) = 2 ns for the DT1 case.
  EXPECT_DOUBLE_EQ(in.ns_per_samp, c.total_time / (c.total_samps - 1));
  EXPECT_EQ(in.first_proc_samp, c.first_proc_samp);
  EXPECT_EQ(in.header_samps, c.header_samps);
  EXPECT_EQ(in.file_header_bytes, c.file_header_bytes);
  EXPECT_EQ(in.trace_header_bytes, c.trace_header_bytes);
  EXPECT_EQ(in.first_trace, 0);
  EXPECT_EQ(in.last_trace, c.total_traces - 1);
  EXPECT_EQ(in.num_cols, c.total_traces);
  // Header samples sit in the grid above the trace samples, so each column holds one whole trace
  // record.
  EXPECT_EQ(in.num_rows, c.header_samps + c.total_samps);

  const std::vector<uint8_t> file = c.reference_file();
  for (int64_t col = 0; col < in.num_cols; ++col) {
    // Column col's bytes start first_offset + col * stride into the reference file and run for one
    // stride, which equals the grid row bytes.
    const auto at = file.begin() + c.first_offset + col * c.stride;
    EXPECT_EQ(GridBytes(in, col), std::vector<uint8_t>(at, at + c.stride)) << "trace " << col;
  }

  // Mode 1 releases the grid: the flag drops to 0 and the vector is emptied.
  EXPECT_EQ(GetGprDataAsGrid(1, &in), 0);
  EXPECT_EQ(in.grid_allocated, 0);
  EXPECT_TRUE(in.grid.empty());
}

// Names each instantiated test after its case, such as
// Formats/GetGprDataAsGridFacts.SetsTheFileFactsAndCopiesEveryTraceIntoTheGrid/Dzt16.
INSTANTIATE_TEST_SUITE_P(Formats, GetGprDataAsGridFacts, testing::ValuesIn(FactsCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// In debug mode the facts are shown in two lines before a pause; a DZT
// file adds its header count.
TEST(GetGprDataAsGrid, DebugModeShowsTheFactsBeforeItsPause) {
  struct Case {
    const char* name;
    std::string file;
    std::function<void(const std::string&)> write;
    const char* block_end;  // the facts' last line and the pause
  };
  Dt1Fixture dt1;
  SegyFixture segy;
  segy.format = 3;
  segy.samples = 40;
  segy.traces = 3;
  // Each block_end is the expected tail of the debug output. Only the DZT text carries the
  // num_hdrs line.
  const Case cases[] = {
      {"DZT", "LINE.DZT", [](const std::string& p) { WriteFileBytes(p, MakeDztFile(Dzt(16, 64, 3))); },
       "first_proc_samp=2  header_samps=0\nnum_hdrs = 1\n***paused***\n"},
      {"DT1", "LINE.DT1", [&](const std::string& p) { WriteDt1Files(p, dt1); },
       "datatype=2  first_proc_samp=0  header_samps=64\n***paused***\n"},
      {"SEG-Y", "LINE.SGY", [&](const std::string& p) { WriteFileBytes(p, MakeSegyFile(segy)); },
       "datatype=2  first_proc_samp=0  header_samps=120\n***paused***\n"},
  };
  // Batch mode stays on across all three cases and is switched off after the loop.
  SetBatchMode(true);  // the pauses read no key
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.write(dir.File(c.file));
    WaveworkInfo in = InfoFor(dir.File(c.file));
    // Debug mode is on only around the one read, so the capture holds that read's output alone.
    SetDebugMode(1 != 0);
    testing::internal::CaptureStdout();
    const int status = GetGprDataAsGrid(0, &in);
    const std::string out = testing::internal::GetCapturedStdout();
    // Debug mode is switched off before the ASSERT below, so a failed status cannot leave it on
    // for later tests.
    SetDebugMode(0 != 0);
    ASSERT_EQ(status, 0);
    EXPECT_NE(out.find(c.block_end), std::string::npos) << out;
    // No blank line may come between the facts and the pause.
    EXPECT_EQ(out.find("\n\n***paused***"), std::string::npos) << out;
    // Frees the grid this case read before its record and folder go out of scope.
    GetGprDataAsGrid(1, &in);
  }
  SetBatchMode(false);
}

// In a two-channel DZT the file starts with 2 * 1024 header bytes, and each scan holds channel 0's
// block then channel 1's. Each block is 64 samples of 2 bytes. With channel 1 selected, column c
// comes from offset 2048 + (2c + 1) * 128. Column 2 reads bytes 2688 to 2815.
TEST(GetGprDataAsGrid, ReadsTheSelectedChannelOfATwoChannelDzt) {
  TempDir dir;
  const std::string path = dir.File("TWO.DZT");
  DztFixture desc = Dzt(16, 64, 3, 2);
  const std::vector<uint8_t> file = MakeDztFile(desc);
  WriteFileBytes(path, file);
  WaveworkInfo in = InfoFor(path);
  in.channel = 1;
  ASSERT_EQ(GetGprDataAsGrid(0, &in), 0);
  ASSERT_EQ(in.num_cols, 3);
  const int64_t block = 2 * 64;
  for (int64_t col = 0; col < 3; ++col) {
    const auto at = file.begin() + 2 * 1024 + (2 * col + 1) * block;
    EXPECT_EQ(GridBytes(in, col), std::vector<uint8_t>(at, at + block)) << "trace " << col;
  }
}

// A wrong header checksum is only logged: the read still returns 0.
TEST(GetGprDataAsGrid, ReadsADztWhoseHeaderOnlyWarnsAfterShowingTheWarning) {
  LogCapture log;
  TempDir dir;
  const std::string path = dir.File("BADSUM.DZT");
  DztFixture desc = Dzt(16, 64, 3);
  desc.valid_checksum = false;
  WriteFileBytes(path, MakeDztFile(desc));
  WaveworkInfo in = InfoFor(path);
  EXPECT_EQ(GetGprDataAsGrid(0, &in), 0);
  EXPECT_NE(log.Text().find("checksum is wrong"), std::string::npos);
}

// A 512-byte DZT header still reads with status 0, but a line about its layout goes to the log.
TEST(GetGprDataAsGrid, LogsThatAnOlderDztHeaderIsNotOfTheCurrentLayout) {
  LogCapture log;
  TempDir dir;
  const std::string path = dir.File("OLD.DZT");
  WriteFileBytes(path, MakeDztFile(Dzt(8, 64, 20, 1, 512)));
  WaveworkInfo in = InfoFor(path);
  ASSERT_EQ(GetGprDataAsGrid(0, &in), 0);
  EXPECT_NE(log.Text().find("This DZT header is not consistent with version 5.x SIR-10A software.\r\n"),
            std::string::npos);
}

// ---------------------------------------------------------------- SEG-Y text cards

void PutCard(std::vector<uint8_t>& file, int card, const std::string& text) {
  // Pads the text with spaces to 80 characters (longer text is cut). It overwrites card number
  // card, counted from 1, so card 3 lands at byte 160.
  std::string padded = text;
  padded.resize(80, ' ');
  std::memcpy(file.data() + 80 * (card - 1), padded.data(), 80);
}

// With no card, the window comes from the binary header: 127 gaps * 100 ps / 1000 = 12.7 ns.
TEST(GetGprDataAsGrid, SegyTimeWindowComesFromItsCardElseFromTheSampleInterval) {
  TempDir dir;
  const std::string path = dir.File("CARDS.SGY");
  SegyFixture desc;  // 128 samples at 100 ps: 12.7 ns
  WriteFileBytes(path, MakeSegyFile(desc));
  WaveworkInfo plain = InfoFor(path);
  ASSERT_EQ(GetGprDataAsGrid(0, &plain), 0);
  EXPECT_DOUBLE_EQ(plain.total_time, 12.7);

  std::vector<uint8_t> file = MakeSegyFile(desc);
  // This card has no '=', so its 99 is not taken as a window.
  PutCard(file, 2, "NO EQUALS SIGN ON THIS CARD 99");
  // The value after '=' is read as an integer: 63.9 gives 63, and ns_per_samp is 63 / 127.
  PutCard(file, 3, "  total time window (ns) =  63.9 ");
  WriteFileBytes(path, file);
  WaveworkInfo carded = InfoFor(path);
  ASSERT_EQ(GetGprDataAsGrid(0, &carded), 0);
  EXPECT_DOUBLE_EQ(carded.total_time, 63.0);  // read as an integer
  EXPECT_DOUBLE_EQ(carded.ns_per_samp, 63.0 / 127);
}

// Cards claiming 50 traces and 64 samples are logged. The counts and trace positions still come
// from the binary header.
TEST(GetGprDataAsGrid, SegyLayoutCardsThatDisagreeWithTheFileAreLoggedAndTheFileWins) {
  LogCapture log;
  TempDir dir;
  const std::string path = dir.File("LIAR.SGY");
  SegyFixture desc;  // 3 traces of 128 samples
  std::vector<uint8_t> file = MakeSegyFile(desc);
  PutCard(file, 1, "NUMBER OF TRACES   = 50");
  PutCard(file, 2, "NUMBER OF PTS/TRC  = 64");
  WriteFileBytes(path, file);
  WaveworkInfo in = InfoFor(path);
  ASSERT_EQ(GetGprDataAsGrid(0, &in), 0);
  EXPECT_EQ(in.total_traces, 3);
  EXPECT_EQ(in.total_samps, 128);
  const std::string text = log.Text();
  EXPECT_NE(text.find("50 traces"), std::string::npos) << text;
  EXPECT_NE(text.find("64 samples per trace"), std::string::npos) << text;
  // The traces are where the binary header puts them.
  const auto at = file.begin() + 3600 + 2 * (240 + 4 * 128);
  EXPECT_EQ(GridBytes(in, 2), std::vector<uint8_t>(at, at + 240 + 4 * 128));
}

// ---------------------------------------------------------------- statuses

struct StatusCase {
  const char* name;
  int status;
  // setup writes any files and replaces the record, so each case starts from InfoFor's defaults.
  std::function<void(TempDir&, WaveworkInfo&)> setup;  // writes files, fills the record
};
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

// Replaces the whole record, dropping anything set on it earlier.
void UseFile(TempDir& dir, WaveworkInfo& in, const std::string& name) { in = InfoFor(dir.File(name)); }

// Writes the DT1 and its HD beside it, then points the record at the DT1.
void Dt1With(TempDir& dir, WaveworkInfo& in, Dt1Fixture desc) {
  WriteDt1Files(dir.File("LINE.DT1"), desc);
  UseFile(dir, in, "LINE.DT1");
}

Dt1Fixture SmallDt1(int traces, int samples, int window) {
  Dt1Fixture s;
  s.traces = traces;
  s.samples = samples;
  s.time_window_ns = window;
  return s;
}

const StatusCase kStatusCases[] = {
    {"FreeWithoutGrid", 1, [](TempDir& d, WaveworkInfo& in) {
       UseFile(d, in, "NONE.DZT");
       in.grid_allocated = 0;
     }},
    {"MissingFile", 3, [](TempDir& d, WaveworkInfo& in) { UseFile(d, in, "MISSING.DZT"); }},
    {"DztWithFiveChannels", 4, [](TempDir& d, WaveworkInfo& in) {
       WriteFileBytes(d.File("FIVE.DZT"), MakeDztFile(Dzt(16, 64, 2, 5)));
       UseFile(d, in, "FIVE.DZT");
     }},
    {"ChannelBeyondTheFile", 5, [](TempDir& d, WaveworkInfo& in) {
       // Selecting a channel the two-channel file does not hold gives status 5.
       WriteFileBytes(d.File("TWO.DZT"), MakeDztFile(Dzt(16, 64, 2, 2)));
       UseFile(d, in, "TWO.DZT");
       in.channel = 2;  // the keyword's 3
     }},
    {"HdFileMissing", 6, [](TempDir& d, WaveworkInfo& in) {
       // The record names an HD file that was never written, which gives status 6 even though
       // LINE.HD exists.
       Dt1With(d, in, SmallDt1(10, 200, 100));
       in.hd_infilename = d.File("OTHER.HD");
     }},
    {"UnrecognisedFile", 8, [](TempDir& d, WaveworkInfo& in) {
       // Bytes of no known format give status 8.
       WriteFileBytes(d.File("RAW.DAT"), std::vector<uint8_t>(5000, 0x41));
       UseFile(d, in, "RAW.DAT");
     }},
    {"NoTraces", 10, [](TempDir& d, WaveworkInfo& in) {
       // The DT1 holds 10 traces, but its HD states 0; status 10 follows.
       Dt1Fixture s = SmallDt1(10, 200, 100);
       WriteFileBytes(d.File("LINE.DT1"), MakeDt1File(s));
       s.traces = 0;
       WriteFileText(d.File("LINE.HD"), MakeHdText(s));
       UseFile(d, in, "LINE.DT1");
     }},
    {"TwoSamples", 11, [](TempDir& d, WaveworkInfo& in) { Dt1With(d, in, SmallDt1(600, 2, 100)); }},
    {"NoTimeWindow", 12, [](TempDir& d, WaveworkInfo& in) { Dt1With(d, in, SmallDt1(10, 200, 0)); }},
    {"SegyWithoutSampleInterval", 12, [](TempDir& d, WaveworkInfo& in) {
       // A SEG-Y sample interval of 0 leaves no window and gives status 12, as a DT1 window of 0
       // does.
       SegyFixture s;
       s.interval_ps = 0;
       WriteFileBytes(d.File("ZERO.SGY"), MakeSegyFile(s));
       UseFile(d, in, "ZERO.SGY");
     }},
    {"Dzt32Bit", 15, [](TempDir& d, WaveworkInfo& in) {
       // 32-bit DZT samples give status 15.
       WriteFileBytes(d.File("WIDE.DZT"), MakeDztFile(Dzt(32, 64, 3)));
       UseFile(d, in, "WIDE.DZT");
     }},
    {"DztRangeNoIntHolds", 12, [](TempDir& d, WaveworkInfo& in) {
       // 3e9 ns is above 2147483647, the largest 32-bit int, and gives status 12.
       DztFixture s = Dzt(16, 64, 3);
       s.range_ns = 3e9f;
       WriteFileBytes(d.File("LONG.DZT"), MakeDztFile(s));
       UseFile(d, in, "LONG.DZT");
     }},
    {"DztRangeInfinite", 12, [](TempDir& d, WaveworkInfo& in) {
       // An infinite range also gives status 12.
       DztFixture s = Dzt(16, 64, 3);
       s.range_ns = float(INFINITY);
       WriteFileBytes(d.File("INF.DZT"), MakeDztFile(s));
       UseFile(d, in, "INF.DZT");
     }},
    {"HdSamplesThatOverflowWithTheHeaderWords", 15, [](TempDir& d, WaveworkInfo& in) {
       // 2147483647 samples plus 64 header samples pass the largest 32-bit int, which gives status
       // 15.
       Dt1Fixture s = SmallDt1(10, 200, 100);
       WriteFileBytes(d.File("LINE.DT1"), MakeDt1File(s));
       s.samples = 2147483647;
       WriteFileText(d.File("LINE.HD"), MakeHdText(s));
       UseFile(d, in, "LINE.DT1");
     }},
    {"HdPromisesMoreTracesThanTheFileHolds", 15, [](TempDir& d, WaveworkInfo& in) {
       // The HD claims 2e9 traces for a file of 10, which gives status 15.
       Dt1Fixture s = SmallDt1(10, 200, 100);
       WriteFileBytes(d.File("LINE.DT1"), MakeDt1File(s));
       s.traces = 2000000000;
       WriteFileText(d.File("LINE.HD"), MakeHdText(s));
       UseFile(d, in, "LINE.DT1");
     }},
};

class GetGprDataAsGridStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(GetGprDataAsGridStatus, ReturnsTheStatusAndHoldsNoGrid) {
  const StatusCase& c = GetParam();
  TempDir dir;
  WaveworkInfo in;
  c.setup(dir, in);
  // Only the FreeWithoutGrid case calls with mode 1. The message for the expected status is shown
  // if the check fails.
  EXPECT_EQ(GetGprDataAsGrid(c.status == 1 ? 1 : 0, &in), c.status) << GetGprDataAsGridMsg[c.status];
  EXPECT_EQ(in.grid_allocated, 0);
  EXPECT_TRUE(in.grid.empty());
}

INSTANTIATE_TEST_SUITE_P(Failures, GetGprDataAsGridStatus, testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A DT1 file whose name holds no ".DT1" has no HD name of its own: the
// file fails with a log line that says why, even when an HD file lies beside it.
TEST(GetGprDataAsGrid, Dt1InputWithoutAnHdNameFailsWithALogLine) {
  // LINEDT1.DAT holds no ".DT1", so no HD name is derived even though WriteDt1Files put LINEDT1.HD
  // beside it. The read returns 6 and logs the reason.
  LogCapture log;
  TempDir dir;
  WriteDt1Files(dir.File("LINEDT1.DAT"), SmallDt1(10, 200, 100));
  ASSERT_TRUE(PathExists(dir.File("LINEDT1.HD")));
  WaveworkInfo in = InfoFor(dir.File("LINEDT1.DAT"));
  ASSERT_TRUE(in.hd_infilename.empty());
  EXPECT_EQ(GetGprDataAsGrid(0, &in), 6);
  EXPECT_EQ(in.grid_allocated, 0);
  const std::string text = log.Text();
  EXPECT_NE(text.find("no HD file name can be derived from " + dir.File("LINEDT1.DAT")), std::string::npos)
      << text;
}

// A second mode-0 read while a grid is held returns 2 and leaves the flag and every grid byte as
// they were.
TEST(GetGprDataAsGrid, RefusesToReadOverAGridItHolds) {
  TempDir dir;
  WriteFileBytes(dir.File("A.DZT"), MakeDztFile(Dzt(8, 64, 3)));
  WaveworkInfo in = InfoFor(dir.File("A.DZT"));
  ASSERT_EQ(GetGprDataAsGrid(0, &in), 0);
  const auto before = in.grid;
  EXPECT_EQ(GetGprDataAsGrid(0, &in), 2);
  EXPECT_EQ(in.grid_allocated, 1);
  EXPECT_EQ(in.grid, before);
}

// Three samples are accepted where two give status 11. Rows are 64 header samples plus 3.
TEST(GetGprDataAsGrid, AcceptsThreeSamplesPerTrace) {
  TempDir dir;
  WriteDt1Files(dir.File("LINE.DT1"), SmallDt1(600, 3, 100));
  WaveworkInfo in = InfoFor(dir.File("LINE.DT1"));
  EXPECT_EQ(GetGprDataAsGrid(0, &in), 0);
  EXPECT_EQ(in.num_rows, 64 + 3);
}

// The grid needs 4000 * (64 + 256) * 2 = 2,560,000 bytes, which is over the 1 MB that
// GPR_MEMORY_MB allows.
TEST(GetGprDataAsGrid, AGridLargerThanTheFreeMemoryIsRefusedWithStatus14) {
  TempDir dir;
  WriteDt1Files(dir.File("BIG.DT1"), SmallDt1(4000, 256, 100));  // 2.5 MB of grid
  WaveworkInfo in = InfoFor(dir.File("BIG.DT1"));
  setenv("GPR_MEMORY_MB", "1", 1);
  const int status = GetGprDataAsGrid(0, &in);
  // The variable is removed before any check, so a failure cannot leave the limit set for later
  // tests.
  unsetenv("GPR_MEMORY_MB");
  EXPECT_EQ(status, 14);
  EXPECT_EQ(in.grid_allocated, 0);
  // The record tells the memory advice what the grid needs.
  EXPECT_EQ(int64_t(in.num_cols) * in.num_rows * 2, int64_t(4000) * (64 + 256) * 2);
  // Without the limit the same record reads, since the refused read held no grid.
  EXPECT_EQ(GetGprDataAsGrid(0, &in), 0);
}

// ---------------------------------------------------------------- queue fitting

struct FitCase {
  const char* name;
  std::vector<ProcStep> queue;
  std::vector<ProcStep> fitted;
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

// The file the fitting cases run on: 50 traces of 101 samples, 0.5 ns
// apart (Nyquist 1 GHz, lowest frequency 20 MHz).
constexpr int kFitTraces = 50, kFitSamples = 101;
// Nyquist is 1 / (2 * 0.5 ns) = 1 GHz. The lowest frequency is 1 / (100 gaps * 0.5 ns) = 1 / 50 ns
// = 20 MHz.
constexpr double kFitNs = 0.5, kNyquist = 1e9, kLowest = 2e7;

// Smoothing widths are capped at n / 2 - 1: 24 for 50 traces, 49 for 101 samples, 5 for 13 stacked
// traces. Equalize -2 takes the middle trace, (n - 1) / 2. Equalize -3 and values past the end
// take the last trace, and values below -3 take trace 0. A window of n traces or more becomes the
// global step. Slides are clamped to ±100 samples. Bands outside 20 MHz to 1 GHz, unset or
// reversed become that whole range. A gain count of 1, a negative count, or one above the values
// given becomes 0.
const FitCase kFitCases[] = {
    {"HsmoothAboveHalfTheTraces", {{HSMOOTH, 100, {}}}, {{HSMOOTH, 24, {}}}},
    {"HsmoothInside", {{HSMOOTH, 10, {}}}, {{HSMOOTH, 10, {}}}},
    {"VsmoothAboveHalfTheSamples", {{VSMOOTH, 80, {}}}, {{VSMOOTH, 49, {}}}},
    {"EqualizeMiddle", {{TRACE_EQUALIZE, -2, {}}}, {{TRACE_EQUALIZE, 24, {}}}},
    {"EqualizeLast", {{TRACE_EQUALIZE, -3, {}}}, {{TRACE_EQUALIZE, 49, {}}}},
    {"EqualizePastTheEnd", {{TRACE_EQUALIZE, 70, {}}}, {{TRACE_EQUALIZE, 49, {}}}},
    {"EqualizeBelowMinusThree", {{TRACE_EQUALIZE, -7, {}}}, {{TRACE_EQUALIZE, 0, {}}}},
    {"EqualizeInside", {{TRACE_EQUALIZE, 5, {}}}, {{TRACE_EQUALIZE, 5, {}}}},
    // After a stack of 4 the grid has 13 traces.
    {"EqualizeMiddleAfterStacking",
     {{STACK, 4, {}}, {TRACE_EQUALIZE, -2, {}}},
     {{STACK, 4, {}}, {TRACE_EQUALIZE, 6, {}}}},
    {"EqualizeLastAfterStacking",
     {{STACK, 4, {}}, {TRACE_EQUALIZE, -3, {}}},
     {{STACK, 4, {}}, {TRACE_EQUALIZE, 12, {}}}},
    {"HsmoothAfterStacking", {{STACK, 4, {}}, {HSMOOTH, 20, {}}}, {{STACK, 4, {}}, {HSMOOTH, 5, {}}}},
    {"EqualizeBeforeStackingSeesTheWholeFile",
     {{TRACE_EQUALIZE, -3, {}}, {STACK, 4, {}}},
     {{TRACE_EQUALIZE, 49, {}}, {STACK, 4, {}}}},
    {"WindowWiderThanTheFileIsGlobalRemoval", {{WIND_REM, 501, {}}}, {{GLOB_REM, 1, {}}}},
    {"WindowAsWideAsTheFileIsGlobalRemoval", {{WIND_REM, 50, {}}}, {{GLOB_REM, 1, {}}}},
    {"WindowNarrowerThanTheFileStays", {{WIND_REM, 49, {}}}, {{WIND_REM, 49, {}}}},
    {"WideForegroundWindowIsGlobalForegroundRemoval", {{WIND_DIFF, 77, {}}}, {{GLOB_DIFF, 1, {}}}},
    {"ForegroundWindowAsWideAsTheFileIsGlobalForegroundRemoval", {{WIND_DIFF, 50, {}}}, {{GLOB_DIFF, 1, {}}}},
    {"ForegroundWindowNarrowerThanTheFileStays", {{WIND_DIFF, 49, {}}}, {{WIND_DIFF, 49, {}}}},
    {"StackedGridIsNarrowerForTheWindow",
     {{STACK, 2, {}}, {WIND_REM, 31, {}}},
     {{STACK, 2, {}}, {GLOB_REM, 1, {}}}},
    {"SlideDown", {{SAMP_SLIDE, 500, {}}}, {{SAMP_SLIDE, 100, {}}}},
    {"SlideUp", {{SAMP_SLIDE, -500, {}}}, {{SAMP_SLIDE, -100, {}}}},
    {"SlideInside", {{SAMP_SLIDE, -3, {}}}, {{SAMP_SLIDE, -3, {}}}},
    {"BandInside", {{FFT_FILTER, 2, {1e8, 3e8}}}, {{FFT_FILTER, 2, {1e8, 3e8}}}},
    {"BandUnsetLimits", {{FFT_FILTER, 2, {-1e6, 0}}}, {{FFT_FILTER, 2, {kLowest, kNyquist}}}},
    {"BandOutsideTheFile", {{FFT_FILTER, 2, {1e6, 5e9}}}, {{FFT_FILTER, 2, {kLowest, kNyquist}}}},
    {"BandReversed", {{FFT_FILTER, 2, {5e8, 1e8}}}, {{FFT_FILTER, 2, {kLowest, kNyquist}}}},
    {"GainCountOfOne", {{RG_OFF, 1, {3}}}, {{RG_OFF, 0, {3}}}},
    {"GainCountNegative", {{RG_ON, -2, {}}}, {{RG_ON, 0, {}}}},
    {"GainCountWithoutItsValues", {{RG_ON, 3, {1, 2}}}, {{RG_ON, 0, {1, 2}}}},
    {"GainCountWithItsValues", {{RG_OFF, 3, {1, 2, 3}}}, {{RG_OFF, 3, {1, 2, 3}}}},
};

class FitQueueToFileCases : public testing::TestWithParam<FitCase> {};

// Sets the grid size by hand instead of reading a file, then calls FitQueueToFile. It checks the
// fitted copy in file_proc against the case and proc_type, proc_param and proc_array against the
// queue as given.
TEST_P(FitQueueToFileCases, FitsEachStepToTheGridItRunsOnAndLeavesTheQueueAlone) {
  const FitCase& c = GetParam();
  WaveworkInfo in;
  InitParameters(&in);
  for (const ProcStep& s : c.queue) Queue(in, s.type, s.param, s.array);
  in.num_cols = kFitTraces;
  in.total_samps = kFitSamples;
  in.ns_per_samp = kFitNs;
  FitQueueToFile(&in);
  ASSERT_EQ(in.file_proc.size(), c.fitted.size());
  for (size_t k = 0; k < c.fitted.size(); ++k) {
    EXPECT_EQ(in.file_proc[k].type, c.fitted[k].type) << "step " << k;
    EXPECT_DOUBLE_EQ(in.file_proc[k].param, c.fitted[k].param) << "step " << k;
    ASSERT_EQ(in.file_proc[k].array.size(), c.fitted[k].array.size()) << "step " << k;
    for (size_t i = 0; i < c.fitted[k].array.size(); ++i)
      EXPECT_DOUBLE_EQ(in.file_proc[k].array[i], c.fitted[k].array[i]) << "step " << k;
    EXPECT_EQ(in.proc_type[k], c.queue[k].type);
    EXPECT_EQ(in.proc_param[k], c.queue[k].param);
    EXPECT_EQ(in.proc_array[k], c.queue[k].array);
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, FitQueueToFileCases, testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The queue is fitted again for each file, starting from its own values. For 50 traces: 100
// becomes 24, a window of 201 becomes GLOB_REM, and the last trace is 49. For 220 traces: 100 and
// 201 fit and stay, and the last trace is 219.
TEST(GetGprDataAsGrid, AValueLimitedForOneFileDoesNotCarryIntoTheNext) {
  TempDir dir;
  WriteDt1Files(dir.File("NARROW.DT1"), SmallDt1(50, 64, 100));
  WriteDt1Files(dir.File("WIDE.DT1"), SmallDt1(220, 64, 100));
  WaveworkInfo in;
  InitParameters(&in);
  in.num_input_files = 2;
  in.dat_infilename = {dir.File("NARROW.DT1"), dir.File("WIDE.DT1")};
  in.dat_outfilename = {dir.File("N2.DT1"), dir.File("W2.DT1")};
  Queue(in, HSMOOTH, 100);
  Queue(in, WIND_REM, 201);
  Queue(in, TRACE_EQUALIZE, -3);

  SelectInputFile(&in, 0);
  ASSERT_EQ(GetGprDataAsGrid(0, &in), 0);
  ASSERT_EQ(in.file_proc.size(), 3u);
  EXPECT_EQ(in.file_proc[0].param, 24);
  EXPECT_EQ(in.file_proc[1].type, GLOB_REM);
  EXPECT_EQ(in.file_proc[2].param, 49);
  // The grid is freed before the next file is selected; reading while a grid is held returns 2.
  ASSERT_EQ(GetGprDataAsGrid(1, &in), 0);

  SelectInputFile(&in, 1);
  ASSERT_EQ(GetGprDataAsGrid(0, &in), 0);
  EXPECT_EQ(in.file_proc[0].param, 100);
  EXPECT_EQ(in.file_proc[1].type, WIND_REM);
  EXPECT_EQ(in.file_proc[1].param, 201);
  EXPECT_EQ(in.file_proc[2].param, 219);
}

}  // namespace
