// File facts and whole-trace reading: what GetGprFileFacts tells of every
// storage format, and the traces GprTraceReader delivers, checked against the
// bytes the fixtures wrote.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "converted_files.h"
#include "fixtures.h"
#include "radarfile.h"
#include "segy_builder.h"
#include "testsupport.h"

namespace {

// The facts a case checks.
struct Expected {
  // byte_order is 0 for the little-endian files and 1 for the big-endian ones in these cases;
  // window is the time window in nanoseconds.
  int format;
  int data_type;
  int samples;
  int64_t traces;
  int channels;
  int64_t data_offset;
  int byte_order;
  double window;
};

// channel is the channel asked of GetGprFileFacts for the file that make writes.
struct FactsCase {
  std::string name;
  std::function<std::string(const TempDir&)> make;  // writes the file, returns its name
  int channel;
  Expected expected;
};
void PrintTo(const FactsCase& c, std::ostream* os) { *os << c.name; }

// Writes the fixture's bytes under name in d and returns the full path; the default name is
// "LINE.DZT".
std::string WriteDzt(const TempDir& d, const DztFixture& s, const std::string& name = "LINE.DZT") {
  WriteFileBytes(d.File(name), MakeDztFile(s));
  return d.File(name);
}

// Starts from a default fixture and applies edit, so each case states only what differs from the
// default.
DztFixture Dzt(std::function<void(DztFixture&)> edit) {
  DztFixture s;
  edit(s);
  return s;
}

// The header values set the trace and sample counts, then the sample-interval field is overwritten
// with 100. The cases expect a 4.9 ns window for 50 samples, which is 49 intervals of 0.1 ns. Each
// trace header gets its index and a position of k × 0.1, and the samples come from
// SegyTestSamples. The file name depends only on the byte order, so a second call with the same
// order replaces the first file.
std::string WriteSegy(const TempDir& d, bool big_endian, int format, int samples, int traces) {
  SegyReelHdr reel;
  GprHeaderValues v = MakeHeaderValues();
  v.num_traces = traces, v.num_samples = samples, v.total_time_ns = 10;
  SetSgyFileHeader(v, nullptr, format, &reel);
  reel.SetI16(kSgySampleInterval, 100);
  std::vector<SegyTestTrace> t(static_cast<size_t>(traces));
  for (int k = 0; k < traces; ++k) {
    SetSgyTraceHeader(k, 1.0, 0.0, k * 0.1, 0, samples, 100, &t[size_t(k)].hdr);
    t[size_t(k)].samples = SegyTestSamples(format, samples, k);
  }
  const std::string name = d.File(big_endian ? "BIG.SGY" : "LITTLE.SGY");
  WriteSegyTestFile(name, reel, t, format, big_endian);
  return name;
}

class FileFactsTable : public ::testing::TestWithParam<FactsCase> {};

// Besides the table's values, the trace size must equal the trace header size plus samples times
// the element size. For the 16-bit DZT case that is the trace header bytes plus 64 × 2.
TEST_P(FileFactsTable, DescribesTheLayout) {
  TempDir d;
  const FactsCase& c = GetParam();
  const std::string name = c.make(d);
  GprFileFacts f;
  ASSERT_EQ(GetGprFileFacts(name.c_str(), c.channel, nullptr, &f), 0);
  const Expected& e = c.expected;
  EXPECT_EQ(f.storage_format, e.format);
  EXPECT_EQ(f.data_type, e.data_type);
  EXPECT_EQ(f.samples, e.samples);
  EXPECT_EQ(f.traces, e.traces);
  EXPECT_EQ(f.channels, e.channels);
  EXPECT_EQ(f.data_offset, e.data_offset);
  EXPECT_EQ(f.byte_order, e.byte_order);
  EXPECT_DOUBLE_EQ(f.time_window_ns, e.window);
  EXPECT_EQ(f.trace_bytes, f.trace_header_bytes + int64_t(f.samples) * DataElementBytes(f.data_type));
}

// The facts keep what recognition found before the format's header reader
// refined it, and recognition alone (GetGprFileLayout) finds the same:
// both are what GetGprFileType reports of the file.
TEST_P(FileFactsTable, KeepTheLayoutRecognitionFound) {
  // GetGprFileType's out-pointers fill a layout to compare against. The facts from the full reader
  // and the facts from recognition alone must both carry that layout unchanged, as with the
  // 100-sample DZT that is stored as MOD_DZT.
  TempDir d;
  const FactsCase& c = GetParam();
  const std::string name = c.make(d);
  GprFileLayout t;
  ASSERT_EQ(GetGprFileType(&t.header_bytes, &t.num_hdrs, &t.trace_header_bytes, &t.samples, &t.channels,
                           &t.num_traces, &t.data_type, &t.time_window, &t.format, name.c_str()),
            0);
  GprFileFacts described, recognised;
  ASSERT_EQ(GetGprFileFacts(name.c_str(), c.channel, nullptr, &described), 0);
  ASSERT_EQ(GetGprFileLayout(name.c_str(), &recognised), 0);
  for (const GprFileFacts* f : {&described, &recognised}) {
    const GprFileLayout& l = f->layout;
    EXPECT_EQ(l.format, t.format);
    EXPECT_EQ(l.header_bytes, t.header_bytes);
    EXPECT_EQ(l.num_hdrs, t.num_hdrs);
    EXPECT_EQ(l.trace_header_bytes, t.trace_header_bytes);
    EXPECT_EQ(l.samples, t.samples);
    EXPECT_EQ(l.channels, t.channels);
    EXPECT_EQ(l.num_traces, t.num_traces);
    EXPECT_EQ(l.data_type, t.data_type);
    EXPECT_EQ(l.time_window, t.time_window);
  }
  EXPECT_EQ(recognised.storage_format, t.format);
}

// Data offsets follow the header layout. Three channels of 1024-byte headers put the data at 3072,
// and a 128 KB extended header puts it at 128 × 1024 = 131072. SEG-Y data follows its 3200-byte
// text and 400-byte binary header, at 3600. A 100-sample DZT is reported as MOD_DZT, and DT1 data
// starts at offset 0. 5000 bytes of one repeated value are not recognised, leaving every fact zero
// or unknown.
INSTANTIATE_TEST_SUITE_P(
    Formats, FileFactsTable,
    ::testing::Values(
        FactsCase{"Dzt16",
                  [](const TempDir& d) { return WriteDzt(d, DztFixture{}); },
                  0,
                  {DZT, ELEM_U16, 64, 4, 1, 1024, 0, 48.0}},
        FactsCase{
            "DztSecondOfThreeChannels8Bit",
            [](const TempDir& d) { return WriteDzt(d, Dzt([](DztFixture& s) { s.channels = 3, s.bits = 8; })); },
            1,
            {DZT, ELEM_U8, 64, 4, 3, 3072, 0, 48.0}},
        FactsCase{"DztOldHeaders512",
                  [](const TempDir& d) { return WriteDzt(d, Dzt([](DztFixture& s) { s.header_bytes = 512; })); },
                  0,
                  {DZT, ELEM_U16, 64, 4, 1, 512, 0, 48.0}},
        FactsCase{
            "DztExtendedHeader128Kb",
            [](const TempDir& d) { return WriteDzt(d, Dzt([](DztFixture& s) { s.extended_header_kb = 128; })); },
            0,
            {DZT, ELEM_U16, 64, 4, 1, 131072, 0, 48.0}},
        FactsCase{"ModifiedDztSampleCount",
                  [](const TempDir& d) { return WriteDzt(d, Dzt([](DztFixture& s) { s.samples = 100; })); },
                  0,
                  {MOD_DZT, ELEM_U16, 100, 4, 1, 1024, 0, 48.0}},
        FactsCase{"Dt1WithItsHd",
                  [](const TempDir& d) {
                    // The DT1 file and its HD file are written side by side, and only the DT1 name
                    // is passed on.
                    WriteDt1Files(d.File("A.DT1"), Dt1Fixture{});
                    return d.File("A.DT1");
                  },
                  0,
                  {DT1, ELEM_S16, 200, 10, 1, 0, 0, 100.0}},
        FactsCase{"Dt1WithDotsInItsName",
                  [](const TempDir& d) {
                    // The name holds extra dots, yet the facts expected are the plain DT1 ones, so
                    // the HD file is still found from this name.
                    WriteDt1WithCompanionHd(d.File("LINE.2023.DT1"), Dt1Fixture{});
                    return d.File("LINE.2023.DT1");
                  },
                  0,
                  {DT1, ELEM_S16, 200, 10, 1, 0, 0, 100.0}},
        FactsCase{"SegyLittleEndian16Bit",
                  [](const TempDir& d) { return WriteSegy(d, false, 3, 50, 6); },
                  0,
                  {SEGY, ELEM_S16, 50, 6, 1, 3600, 0, 4.9}},
        FactsCase{"SegyBigEndian32Bit",
                  [](const TempDir& d) { return WriteSegy(d, true, 2, 50, 6); },
                  0,
                  {SEGY, ELEM_S32, 50, 6, 1, 3600, 1, 4.9}},
        FactsCase{"UnrecognisedFileIsUserDefined",
                  [](const TempDir& d) {
                    WriteFileBytes(d.File("RAW.DAT"), std::vector<uint8_t>(5000, 0x41));
                    return d.File("RAW.DAT");
                  },
                  0,
                  {USER_DEFINED, ELEM_UNKNOWN, 0, 0, 0, 0, 0, 0.0}}),
    [](const ::testing::TestParamInfo<FactsCase>& i) { return i.param.name; });

// A bad checksum is only a warning. The call returns 0, status 10 is kept as both the header
// status and the first DZT status, and the traces are still counted.
TEST(GetGprFileFacts, KeepsTheDztHeaderWarningAsAStatus) {
  TempDir d;
  const std::string name = WriteDzt(d, Dzt([](DztFixture& s) { s.valid_checksum = false; }));
  GprFileFacts f;
  EXPECT_EQ(GetGprFileFacts(name.c_str(), 0, nullptr, &f), 0);
  EXPECT_EQ(f.header_status, 10);
  EXPECT_EQ(f.dzt_first_status, 10);
  EXPECT_EQ(f.traces, 4);
}

// Channels count from 0, so channel 2 of a two-channel file and channel −1 both fail with 4, which
// is also kept as the header status.
TEST(GetGprFileFacts, RefusesAChannelTheFileDoesNotHave) {
  TempDir d;
  const std::string name = WriteDzt(d, Dzt([](DztFixture& s) { s.channels = 2; }));
  GprFileFacts f;
  EXPECT_EQ(GetGprFileFacts(name.c_str(), 2, nullptr, &f), 4);
  EXPECT_EQ(f.header_status, 4);
  EXPECT_EQ(GetGprFileFacts(name.c_str(), -1, nullptr, &f), 4);
}

// One channel's header gives the same layout and survey values as the
// file's facts of that channel; its status is the header reader's.
struct ChannelFactsCase {
  std::string name;
  std::function<void(DztFixture&)> edit;
  int channel;
  int status;
};
void PrintTo(const ChannelFactsCase& c, std::ostream* os) { *os << c.name; }
class DztChannelFacts : public ::testing::TestWithParam<ChannelFactsCase> {};

// Asks GetDztChannelFacts for one channel's facts and compares each layout and survey value with
// GetGprFileFacts for that channel. Only the status may differ from the full reader's 0.
TEST_P(DztChannelFacts, AgreeWithTheFileFactsOfTheChannel) {
  TempDir d;
  const ChannelFactsCase& c = GetParam();
  const std::string name = WriteDzt(d, Dzt(c.edit));
  GprFileFacts whole, one;
  ASSERT_EQ(GetGprFileFacts(name.c_str(), c.channel, nullptr, &whole), 0);
  EXPECT_EQ(GetDztChannelFacts(name.c_str(), c.channel, &one), c.status);
  EXPECT_EQ(one.header_status, c.status);
  EXPECT_EQ(one.storage_format, DZT);
  EXPECT_EQ(one.channel, c.channel);
  EXPECT_EQ(one.channels, whole.channels);
  EXPECT_EQ(one.header_bytes, whole.header_bytes);
  EXPECT_EQ(one.data_type, whole.data_type);
  EXPECT_EQ(one.bits_per_sample, whole.bits_per_sample);
  EXPECT_EQ(one.samples, whole.samples);
  EXPECT_EQ(one.traces, whole.traces);
  EXPECT_EQ(one.data_offset, whole.data_offset);
  EXPECT_EQ(one.trace_bytes, whole.trace_bytes);
  EXPECT_EQ(one.traces_held, whole.traces_held);
  EXPECT_DOUBLE_EQ(one.time_window_ns, whole.time_window_ns);
  EXPECT_EQ(one.antenna_name, whole.antenna_name);
  EXPECT_EQ(one.history, whole.history);
}

// OlderHeaders has two 512-byte headers, and ModifiedSampleCount gives status 11.
// SecondSigned32AfterExtendedHeader reads 32-bit samples behind an 8 KB extended header.
INSTANTIATE_TEST_SUITE_P(
    Channels, DztChannelFacts,
    ::testing::Values(
        ChannelFactsCase{"FirstOfOne", [](DztFixture& s) { s.antname = "3101D"; }, 0, 0},
        ChannelFactsCase{"SecondOfThree8Bit", [](DztFixture& s) { s.channels = 3, s.bits = 8; }, 1, 0},
        // The reader sums a 1024-byte header, which older files do not hold
        // whole: the checksum warns.
        ChannelFactsCase{"OlderHeaders", [](DztFixture& s) { s.header_bytes = 512, s.channels = 2; }, 1, 10},
        ChannelFactsCase{"SecondSigned32AfterExtendedHeader",
                         [](DztFixture& s) { s.channels = 2, s.bits = 32, s.extended_header_kb = 8; }, 1, 0},
        ChannelFactsCase{"ChecksumWarning", [](DztFixture& s) { s.valid_checksum = false; }, 0, 10},
        ChannelFactsCase{"ModifiedSampleCount", [](DztFixture& s) { s.samples = 100; }, 0, 11}),
    [](const ::testing::TestParamInfo<ChannelFactsCase>& i) { return i.param.name; });

// The failing channel still reports the file's two channels but no samples. A missing file gives
// 2, 24-bit samples give 5, and a null output gives 1.
TEST(GetDztChannelFacts, ReportsTheHeaderReadersFailure) {
  TempDir d;
  const std::string name = WriteDzt(d, Dzt([](DztFixture& s) { s.channels = 2; }));
  GprFileFacts f;
  EXPECT_EQ(GetDztChannelFacts(name.c_str(), 2, &f), 4);
  EXPECT_EQ(f.header_status, 4);
  EXPECT_EQ(f.channels, 2);
  EXPECT_EQ(f.samples, 0);
  EXPECT_EQ(GetDztChannelFacts(d.File("NONE.DZT").c_str(), 0, &f), 2);
  const std::string wide = WriteDzt(d, Dzt([](DztFixture& s) { s.bits = 24; }), "WIDE.DZT");
  EXPECT_EQ(GetDztChannelFacts(wide.c_str(), 0, &f), 5);
  EXPECT_EQ(GetDztChannelFacts(name.c_str(), 0, nullptr), 1);
}

// A header type code of signed or floating-point samples is a fact of its
// own when the samples are read as unsigned: only a recent unit's extended
// header makes 32-bit samples signed.
struct TypeCodeCase {
  // not_read is the expected type_code_not_read flag; data_type is the element type the samples
  // are actually read as.
  const char* name;
  uint8_t dtype;
  int bits;
  int extended_header_kb;
  int data_type;
  bool not_read;
};
void PrintTo(const TypeCodeCase& c, std::ostream* os) { *os << c.name; }

class DztTypeCodeFacts : public ::testing::TestWithParam<TypeCodeCase> {};

TEST_P(DztTypeCodeFacts, TellWhetherTheCodeIsReadAsItSays) {
  const TypeCodeCase& c = GetParam();
  TempDir d;
  // The fixture's edit hook overwrites the type code in the header, so only the code changes while
  // bits and the extended header size set the layout.
  const std::string name = WriteDzt(d, Dzt([&](DztFixture& s) {
    s.bits = c.bits;
    s.extended_header_kb = c.extended_header_kb;
    s.edit = [&](DztHdr& h, int) { h.set_rh_dtype(c.dtype); };
  }));
  GprFileFacts file, channel;
  ASSERT_EQ(GetGprFileFacts(name.c_str(), 0, nullptr, &file), 0);
  ASSERT_EQ(GetDztChannelFacts(name.c_str(), 0, &channel), 0);
  EXPECT_EQ(file.data_type, c.data_type);
  EXPECT_EQ(file.type_code_not_read, c.not_read);
  EXPECT_EQ(channel.type_code_not_read, c.not_read);
}

// Without an extended header every sample is read as unsigned, so signed and float codes at 8, 16
// or 32 bits are flagged as not read. After an extended header, 32-bit samples are read as
// ELEM_S32, so neither the S32 code nor even the U32 code is flagged.
INSTANTIATE_TEST_SUITE_P(
    Codes, DztTypeCodeFacts,
    ::testing::Values(TypeCodeCase{"Unsigned16", DZT_DTYPE_U16, 16, 0, ELEM_U16, false},
                      TypeCodeCase{"Signed16", DZT_DTYPE_S16, 16, 0, ELEM_U16, true},
                      TypeCodeCase{"Signed8", DZT_DTYPE_S8, 8, 0, ELEM_U8, true},
                      TypeCodeCase{"Unsigned32", DZT_DTYPE_U32, 32, 0, ELEM_U32, false},
                      TypeCodeCase{"Signed32WithoutExtendedHeader", DZT_DTYPE_S32, 32, 0, ELEM_U32, true},
                      TypeCodeCase{"Float32", DZT_DTYPE_F32, 32, 0, ELEM_U32, true},
                      TypeCodeCase{"Float64Code", DZT_DTYPE_F64, 32, 0, ELEM_U32, true},
                      TypeCodeCase{"Signed32AfterExtendedHeader", DZT_DTYPE_S32, 32, 8, ELEM_S32, false},
                      TypeCodeCase{"Unsigned32CodeAfterExtendedHeader", DZT_DTYPE_U32, 32, 8, ELEM_S32, false}),
    [](const ::testing::TestParamInfo<TypeCodeCase>& i) { return std::string(i.param.name); });

// GetGprFileFacts fails with 3 and keeps the header reader's 5. GetGprFileLayout stops after
// recognition, returns 0 and clears both statuses. It returns 2 for a missing file and 1 for a
// null name.
TEST(GetGprFileLayout, StopsAtRecognition) {
  TempDir d;
  // 24-bit samples: recognised as a modified DZT file, whose header the
  // DZT header reader then refuses.
  const std::string name = WriteDzt(d, Dzt([](DztFixture& s) { s.bits = 24; }));
  GprFileFacts f;
  EXPECT_EQ(GetGprFileFacts(name.c_str(), 0, nullptr, &f), 3);
  EXPECT_EQ(f.header_status, 5);
  EXPECT_EQ(GetGprFileLayout(name.c_str(), &f), 0);
  EXPECT_EQ(f.storage_format, MOD_DZT);
  EXPECT_EQ(f.layout.format, MOD_DZT);
  EXPECT_EQ(f.header_status, 0);
  EXPECT_EQ(f.type_status, 0);
  EXPECT_EQ(GetGprFileLayout(d.File("NONE.DZT").c_str(), &f), 2);
  EXPECT_EQ(f.type_status, 2);
  EXPECT_EQ(GetGprFileLayout(nullptr, &f), 1);
}

// The return value names the reader that failed, and header_status keeps that reader's own code. A
// missing HD file named by the caller gives 5, with header status 2. A missing data file fails at
// type recognition with 2, and a null name gives 1.
TEST(GetGprFileFacts, ReportsTheReaderThatFailed) {
  TempDir d;
  GprFileFacts f;
  EXPECT_EQ(GetGprFileFacts(d.File("NONE.DZT").c_str(), 0, nullptr, &f), 2);
  EXPECT_EQ(f.type_status, 2);
  // A DT1 file read with an HD file the caller names that is not there.
  WriteDt1Files(d.File("A.DT1"), Dt1Fixture{});
  EXPECT_EQ(GetGprFileFacts(d.File("A.DT1").c_str(), 0, d.File("OTHER.HD").c_str(), &f), 5);
  EXPECT_EQ(f.header_status, 2);
  EXPECT_EQ(GetGprFileFacts(nullptr, 0, nullptr, &f), 1);
}

TEST(GetGprFileFacts, TakesTheSurveyValuesOfTheHdFile) {
  TempDir d;
  Dt1Fixture s;
  s.hd_lines = {"JOB7",
                "Title one",
                "12/12/2026",
                "NUMBER OF TRACES = 10",
                "NUMBER OF PTS/TRC = 200",
                "TIMEZERO AT POINT = 12",
                "TOTAL TIME WINDOW = 100",
                "STARTING POSITION = 1.5",
                "FINAL POSITION = 10.5",
                "STEP SIZE USED = 0.25",
                "NOMINAL FREQUENCY = 250",
                "ANTENNA SEPARATION = 0.5",
                "NUMBER OF STACKS = 8",
                "SURVEY MODE = Reflection",
                "history line"};
  WriteDt1Files(d.File("S.DT1"), s);
  GprFileFacts f;
  ASSERT_EQ(GetGprFileFacts(d.File("S.DT1").c_str(), 0, nullptr, &f), 0);
  EXPECT_EQ(f.hd_filename, d.File("S.HD"));
  EXPECT_EQ(f.timezero_sample, 12);
  EXPECT_EQ(f.frequency_mhz, 250);
  EXPECT_DOUBLE_EQ(f.start_pos, 1.5);
  EXPECT_DOUBLE_EQ(f.final_pos, 10.5);
  EXPECT_DOUBLE_EQ(f.step_size, 0.25);
  EXPECT_DOUBLE_EQ(f.traces_per_meter, 4.0);
  EXPECT_EQ(f.num_stacks, 8);
  EXPECT_EQ(f.history, "history line\n");
  EXPECT_EQ(f.hd.year_digits, 4);
}

// The values go into the SEG-Y text cards through SetSgyFileHeader and come back through the card
// reader. The time zero read from the cards sets card_timezero. Only the three traces' samples are
// set here, not their headers.
TEST(GetGprFileFacts, TakesTheSurveyValuesOfTheSegyCards) {
  TempDir d;
  SegyReelHdr reel;
  GprHeaderValues v;
  v.day = 1, v.month = 2, v.year = 2024;
  v.num_traces = 3, v.num_samples = 20, v.time_zero_sample = 4, v.total_time_ns = 10;
  v.start_pos = 2.0, v.final_pos = 8.0, v.step_size = 0.5, v.pos_units = "m";
  v.ant_freq = 400, v.ant_sep = 0.75, v.pulser_voltage = 100, v.num_stacks = 16;
  v.survey_mode = "Reflection", v.proc_hist = "band-pass\n", v.source_filename = "SRC";
  v.job_number = "JOB", v.title1 = "T1", v.title2 = "T2";
  v.meters_per_mark = 2.5;
  ASSERT_EQ(SetSgyFileHeader(v, nullptr, kSgyFormatInt16, &reel), 0);
  std::vector<SegyTestTrace> t(3);
  for (int k = 0; k < 3; ++k) t[size_t(k)].samples = SegyTestSamples(kSgyFormatInt16, 20, k);
  WriteSegyTestFile(d.File("C.SGY"), reel, t, kSgyFormatInt16, true);
  GprFileFacts f;
  ASSERT_EQ(GetGprFileFacts(d.File("C.SGY").c_str(), 0, nullptr, &f), 0);
  EXPECT_EQ(f.frequency_mhz, 400);
  EXPECT_DOUBLE_EQ(f.antenna_separation, 0.75);
  EXPECT_DOUBLE_EQ(f.start_pos, 2.0);
  EXPECT_DOUBLE_EQ(f.final_pos, 8.0);
  EXPECT_DOUBLE_EQ(f.step_size, 0.5);
  EXPECT_DOUBLE_EQ(f.meters_per_mark, 2.5);
  EXPECT_EQ(f.timezero_sample, 4);
  EXPECT_TRUE(f.card_timezero);
  EXPECT_EQ(f.num_stacks, 16);
  // The cards after SURVEY MODE, as the card reader takes them.
  EXPECT_NE(f.history.find("band-pass\n"), std::string::npos) << f.history;
}

// The raw file holds a 100-byte file header and five traces, each a 16-byte header plus 30
// four-byte samples: 100 + 5 × 136 = 780 bytes. 50 more bytes make 830, and (830 − 100) / 136
// still counts 5 whole traces.
TEST(SetUserDefinedFacts, CountsWholeTracesAfterTheFileHeader) {
  TempDir d;
  TraceValues v(5, std::vector<int64_t>(30, 7));
  WriteRawValues(d.File("R.RAW"), ELEM_S32, 100, 16, v);
  std::vector<uint8_t> bytes = ReadFileBytes(d.File("R.RAW"));
  bytes.resize(bytes.size() + 50);  // a partial trace is not counted
  WriteFileBytes(d.File("R.RAW"), bytes);
  GprFileFacts f;
  ASSERT_TRUE(SetUserDefinedFacts(d.File("R.RAW").c_str(), ELEM_S32, 100, 16, 30, 12.5, &f));
  EXPECT_EQ(f.storage_format, USER_DEFINED);
  EXPECT_EQ(f.traces, 5);
  EXPECT_EQ(f.trace_bytes, 16 + 30 * 4);
  EXPECT_EQ(f.data_offset, 100);
  EXPECT_DOUBLE_EQ(f.time_window_ns, 12.5);
  // The traces read back are the ones written, headers first.
  GprTraceReader reader;
  ASSERT_EQ(reader.Open(d.File("R.RAW").c_str(), f), 0);
  const uint8_t* block = nullptr;
  // A block count of 0 returned all five traces in one block, each starting with its 16-byte
  // header as the writer filled it.
  ASSERT_EQ(reader.NextBlock(0, &block), 5);
  EXPECT_EQ(block[0], 0xA5);
  EXPECT_EQ(DecodeSamples(ELEM_S32, block + 16, 30), v[0]);
  // Layouts that describe no traces, and a file that cannot be read.
  EXPECT_FALSE(SetUserDefinedFacts(d.File("R.RAW").c_str(), 7, 100, 16, 30, 12.5, &f));
  EXPECT_FALSE(SetUserDefinedFacts(d.File("R.RAW").c_str(), ELEM_S32, -1, 16, 30, 12.5, &f));
  EXPECT_FALSE(SetUserDefinedFacts(d.File("R.RAW").c_str(), ELEM_S32, 100, 16, 0, 12.5, &f));
  EXPECT_FALSE(SetUserDefinedFacts(d.File("NONE.RAW").c_str(), ELEM_S32, 100, 16, 30, 12.5, &f));
  EXPECT_EQ(f.traces, 5);  // unchanged by the refusals
}

// ---------------------------------------------------------------- trace reader
// The traces of channel `channel` as MakeDztFile wrote them.
std::vector<std::vector<uint16_t>> DztTracesWritten(const DztFixture& s, int channel) {
  // Rebuilds the expected traces from the fixture's bytes. Data starts after the extended header,
  // or else after one header per channel. Traces of all channels interleave, so trace t of channel
  // c starts (t × channels + c) × 2 × samples bytes in. With four channels and 64 samples, trace 1
  // of channel 2 is 768 bytes past the 4096 bytes of headers. Samples are read as 16-bit
  // little-endian values.
  const std::vector<uint8_t> bytes = MakeDztFile(s);
  const size_t start = s.extended_header_kb > 0 ? size_t(s.extended_header_kb) * 1024
                                                : size_t(s.channels) * size_t(s.header_bytes);
  std::vector<std::vector<uint16_t>> out;
  for (int t = 0; t < s.traces; ++t) {
    const uint8_t* p =
        bytes.data() + start + (size_t(t) * size_t(s.channels) + size_t(channel)) * 2 * size_t(s.samples);
    std::vector<uint16_t> trace;
    for (int i = 0; i < s.samples; ++i) trace.push_back(GetLeU16(p + 2 * i));
    out.push_back(trace);
  }
  return out;
}

struct ReaderCase {
  std::string name;
  DztFixture layout;
  int channel;
};
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class DztTraceReading : public ::testing::TestWithParam<ReaderCase> {};

// The whole grid must match the written traces. Then, from trace 1, blocks of at most two traces,
// trace_bytes apart, must walk the rest. ReadDztContent's first trace of the channel must match
// too.
TEST_P(DztTraceReading, GridAndBlocksHoldTheChannelsTraces) {
  TempDir d;
  const ReaderCase& c = GetParam();
  const std::string name = WriteDzt(d, c.layout);
  const auto written = DztTracesWritten(c.layout, c.channel);
  GprFileFacts f;
  ASSERT_EQ(GetGprFileFacts(name.c_str(), c.channel, nullptr, &f), 0);
  ASSERT_EQ(f.traces, c.layout.traces);

  GprGrid<uint16_t> grid(f.traces, f.samples);
  GprTraceReader reader;
  ASSERT_EQ(reader.Open(name.c_str(), f), 0);
  ASSERT_EQ(reader.ReadGrid(ViewOf(grid), 0, f.traces), 0);
  for (int t = 0; t < c.layout.traces; ++t)
    EXPECT_EQ(std::vector<uint16_t>(grid[t], grid[t] + f.samples), written[size_t(t)]) << "trace " << t;

  // Block by block, two traces at a time, from trace 1.
  reader.Seek(1);
  int t = 1;
  const uint8_t* block = nullptr;
  // NextBlock returns how many traces it put in the block, at most the count asked, and 0 past the
  // last trace, which ends the loop.
  while (int64_t n = reader.NextBlock(2, &block)) {
    ASSERT_LE(n, 2);
    for (int64_t k = 0; k < n; ++k, ++t)
      EXPECT_EQ(DecodeSamples(ELEM_U16, block + k * reader.trace_bytes(), size_t(f.samples)),
                std::vector<int64_t>(written[size_t(t)].begin(), written[size_t(t)].end()));
  }
  EXPECT_EQ(t, c.layout.traces);
  EXPECT_EQ(reader.status(), 0);
  // The channel readers see the same traces.
  DztContent content = ReadDztContent(name, c.channel);
  EXPECT_EQ(content.status, 0);
  ASSERT_EQ(content.traces.size(), written.size());
  EXPECT_EQ(content.traces[0], std::vector<int64_t>(written[0].begin(), written[0].end()));
}

// The layouts cover a plain file, one channel inside interleaved data, and extended headers of 128
// KB and of 3 KB, the latter with two channels.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DztTraceReading,
    ::testing::Values(
        ReaderCase{"OneChannel", Dzt([](DztFixture& s) { s.traces = 7; }), 0},
        ReaderCase{"ThirdOfFourChannels", Dzt([](DztFixture& s) { s.channels = 4, s.traces = 5; }), 2},
        ReaderCase{"ExtendedHeader", Dzt([](DztFixture& s) { s.extended_header_kb = 128, s.traces = 6; }), 0},
        ReaderCase{"ExtendedHeaderTwoChannels",
                   Dzt([](DztFixture& s) { s.extended_header_kb = 3, s.channels = 2, s.traces = 5; }), 1}),
    [](const ::testing::TestParamInfo<ReaderCase>& i) { return i.param.name; });

// Format 2 samples are 32-bit, and each grid row holds 60 + 40 values: the 240-byte SEG-Y trace
// header as 60 words, then the 40 samples, so sample 3 sits at index 63. Rows from both files must
// match once the big-endian traces are turned into host order.
TEST(GprTraceReader, PutsBigEndianSegyTracesInHostOrder) {
  TempDir d;
  const std::string little = WriteSegy(d, false, 2, 40, 5), big = WriteSegy(d, true, 2, 40, 5);
  GprFileFacts fl, fb;
  ASSERT_EQ(GetGprFileFacts(little.c_str(), 0, nullptr, &fl), 0);
  ASSERT_EQ(GetGprFileFacts(big.c_str(), 0, nullptr, &fb), 0);
  ASSERT_EQ(fb.byte_order, 1);
  GprGrid<int32_t> gl(5, 60 + 40), gb(5, 60 + 40);
  GprTraceReader rl, rb;
  ASSERT_EQ(rl.Open(little.c_str(), fl), 0);
  ASSERT_EQ(rb.Open(big.c_str(), fb), 0);
  ASSERT_EQ(rl.ReadGrid(ViewOf(gl), 0, 5), 0);
  ASSERT_EQ(rb.ReadGrid(ViewOf(gb), 0, 5), 0);
  for (int t = 0; t < 5; ++t) {
    EXPECT_EQ(std::vector<int32_t>(gb[t], gb[t] + 100), std::vector<int32_t>(gl[t], gl[t] + 100));
    EXPECT_EQ(gb[t][60 + 3], t * 100 + 3 - 7);  // the builder's sample 3 of trace t
  }
}

// Reading one trace beyond the count fails with 5. Open returns 3 for facts with no layout or for
// a channel the file lacks. It returns 1 for a missing file; channel is set back to 0 first, so
// only the missing file can cause that failure.
TEST(GprTraceReader, ReportsTracesTheFileDoesNotHold) {
  TempDir d;
  const std::string name = WriteDzt(d, DztFixture{});
  GprFileFacts f;
  ASSERT_EQ(GetGprFileFacts(name.c_str(), 0, nullptr, &f), 0);
  GprGrid<uint16_t> grid(f.traces + 1, f.samples);
  GprTraceReader reader;
  ASSERT_EQ(reader.Open(name.c_str(), f), 0);
  EXPECT_EQ(reader.ReadGrid(ViewOf(grid), 0, f.traces + 1), 5);
  GprFileFacts none;
  EXPECT_EQ(reader.Open(name.c_str(), none), 3);  // no layout
  f.channel = 1;
  EXPECT_EQ(reader.Open(name.c_str(), f), 3);  // a channel the file does not have
  f.channel = 0;
  EXPECT_EQ(reader.Open(d.File("GONE.DZT").c_str(), f), 1);
}

// ---------------------------------------------------------------- DZT data offset
struct OffsetCase {
  const char* name;
  int rh_data, nchan, header_bytes;
  int64_t file_size, expected;
};

// rh_data 0 falls back to one header per channel. Byte counts such as 1024, 4096 and 512 are used
// as they are, while small values such as 128 and 2 count kilobytes. An offset of 1 KB, short of
// the two 1024-byte headers, gives their 2048. A kilobyte offset running past the file's end gives
// 1024, while one ending exactly at the file's size is kept.
TEST(DztDataOffset, ExtendedHeadersOnlyWhereRhDataCountsKilobytes) {
  const OffsetCase cases[] = {
      {"ZeroIsTheHeaders", 0, 1, 1024, 1 << 20, 1024},
      {"SirTenOneChannel", 1024, 1, 1024, 1 << 20, 1024},
      {"SirTenFourChannels", 4096, 4, 1024, 1 << 20, 4096},
      {"RecentUnit128Kb", 128, 1, 1024, 1 << 20, 131072},
      {"RecentUnitTwoChannels", 2, 2, 1024, 1 << 20, 2048},
      {"FewerKilobytesThanHeaders", 1, 2, 1024, 1 << 20, 2048},
      {"OldHeadersKeepTheirByteCount", 512, 1, 512, 1 << 20, 512},
      {"LongerThanTheFile", 128, 1, 1024, 100000, 1024},
      {"JustTheFile", 128, 1, 1024, 131072, 131072},
  };
  for (const OffsetCase& c : cases) {
    DztHdr h;
    h.set_rh_data(uint16_t(c.rh_data));
    EXPECT_EQ(DztDataOffset(h, c.nchan, c.header_bytes, c.file_size), c.expected) << c.name;
  }
}

// With a 128 KB extended header the nine traces are still counted, and the header size stays at
// the 1024 of one channel header; GetGprFileType agrees.
TEST(ReadOneDztHeader, CountsTheTracesAfterAnExtendedHeader) {
  TempDir d;
  const std::string name = WriteDzt(d, Dzt([](DztFixture& s) { s.extended_header_kb = 128, s.traces = 9; }));
  int num_hdrs = 0, num_traces = 0, header_bytes = 0;
  DztHdr hdr;
  EXPECT_EQ(ReadOneDztHeader(name.c_str(), &num_hdrs, &num_traces, 0, &header_bytes, &hdr), 0);
  EXPECT_EQ(num_traces, 9);
  EXPECT_EQ(header_bytes, 1024);
  int hb = 0, nh = 0, thb = 0, samples = 0, channels = 0, traces = 0, type = 0, window = 0, format = 0;
  EXPECT_EQ(
      GetGprFileType(&hb, &nh, &thb, &samples, &channels, &traces, &type, &window, &format, name.c_str()), 0);
  EXPECT_EQ(traces, 9);
  EXPECT_EQ(format, DZT);
}

// Channel 1 of the same two-channel data, once behind ordinary headers and once behind a 64 KB
// extended header, must give the same 60 × 6 image.
TEST(GetDztChSubImage8, ImagesTheScansAfterAnExtendedHeader) {
  TempDir d;
  DztFixture s;
  s.channels = 2, s.traces = 6;
  const std::string ordinary = WriteDzt(d, s, "OLD.DZT");
  s.extended_header_kb = 64;
  const std::string extended = WriteDzt(d, s, "NEW.DZT");
  GprImage8 a(60, 6), b(60, 6);
  ASSERT_EQ(GetDztChSubImage8(ordinary.c_str(), 1, 2, 0, 5, 0, 6, 60, &a), 0);
  ASSERT_EQ(GetDztChSubImage8(extended.c_str(), 1, 2, 0, 5, 0, 6, 60, &b), 0);
  for (int r = 0; r < 60; ++r) EXPECT_EQ(std::vector<uint8_t>(b[r], b[r] + 6), std::vector<uint8_t>(a[r], a[r] + 6));
}

// ---------------------------------------------------------------- SEG-Y text
TEST(ReadSegyReelHdr, TurnsAnEbcdicTextIntoAscii) {
  // The 3200-byte text is filled with 0x40, the EBCDIC blank, and two 80-byte cards are placed at
  // its start. The reader must turn them into the ASCII strings given, and card 40 into 80 blanks.
  TempDir d;
  const std::string name = WriteSegy(d, false, 3, 20, 2);
  std::vector<uint8_t> bytes = ReadFileBytes(name);
  // Card 1 and card 2 in EBCDIC (code page 037).
  const uint8_t card1[] = {0xC3, 0xF0, 0xF1, 0x40, 0xD1, 0xD6, 0xC2,
                           0x40, 0x7E, 0x40, 0xF1, 0xF2, 0x4B, 0xF5};
  const uint8_t card2[] = {0xC3, 0xF0, 0xF2, 0x40, 0x81, 0x82, 0x83,
                           0x6B, 0x40, 0xA7, 0xA8, 0xA9, 0x61, 0x6D};
  std::fill(bytes.begin(), bytes.begin() + 3200, uint8_t(0x40));
  std::copy(std::begin(card1), std::end(card1), bytes.begin());
  std::copy(std::begin(card2), std::end(card2), bytes.begin() + 80);
  WriteFileBytes(name, bytes);
  int byte_order = 0;
  int64_t traces = 0;
  SegyReelHdr reel;
  ASSERT_EQ(ReadSegyReelHdr(name.c_str(), &byte_order, &traces, &reel), 0);
  EXPECT_EQ(std::string(reel.Card(1), 14), "C01 JOB = 12.5");
  EXPECT_EQ(std::string(reel.Card(2), 14), "C02 abc, xyz/_");
  EXPECT_EQ(std::string(reel.Card(40), 80), std::string(80, ' '));
  EXPECT_EQ(traces, 2);
  // An ASCII text is left as it is.
  EXPECT_FALSE(SegyTextIsEbcdic(reinterpret_cast<const uint8_t*>("C 1 CLIENT")));
}

}  // namespace
