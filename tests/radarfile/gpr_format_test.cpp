// The format registry: every storage format a file can be found to be is
// identified, described and read through its driver, and the names, element
// types and sample interval the programs show come from the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

// One registry row: a file builder, the channel to describe, and the format, element type,
// samples, traces and channels expected for that channel.
struct RegistryCase {
  std::string name;
  std::function<std::string(const TempDir&)> make;  // writes the file, returns its name
  int channel;
  int format;
  int data_type;
  int samples;
  int64_t traces;
  int channels;
};
void PrintTo(const RegistryCase& c, std::ostream* os) { *os << c.name; }

// The edit runs on a default DztFixture, and the file is always written as LINE.DZT in the given
// folder.
std::string WriteDzt(const TempDir& d, std::function<void(DztFixture&)> edit) {
  DztFixture s;
  edit(s);
  WriteFileBytes(d.File("LINE.DZT"), MakeDztFile(s));
  return d.File("LINE.DZT");
}

std::string WriteSegy(const TempDir& d, bool big_endian, int format) {
  // 5 traces of 32 samples at a 100 ps interval, with only byte order and format code varying
  // between rows.
  const SegyFixture s{.big_endian = big_endian, .format = format, .samples = 32, .interval_ps = 100, .traces = 5};
  WriteFileBytes(d.File("LINE.SGY"), MakeSegyFile(s));
  return d.File("LINE.SGY");
}

// The bytes of trace `trace` of channel `channel` as the file stores them.
std::vector<uint8_t> StoredTrace(const std::string& name, const GprFileFacts& f, int64_t trace) {
  const std::vector<uint8_t> bytes = ReadFileBytes(name);
  // Traces are interleaved by scan, one trace per channel. For 4 channels, channel 2 of trace 5
  // starts (5 × 4 + 2) × trace_bytes past the data.
  const int64_t at = f.data_offset + (trace * f.channels + f.channel) * f.trace_bytes;
  return {bytes.begin() + at, bytes.begin() + at + f.trace_bytes};
}

// Reverses each `width`-byte word of the samples (after the trace header).
std::vector<uint8_t> SwapSamples(std::vector<uint8_t> t, int header_bytes, int width) {
  // The vector is a copy taken by value. A leftover shorter than `width` at the end is not
  // swapped.
  for (size_t i = size_t(header_bytes); i + size_t(width) <= t.size(); i += size_t(width))
    std::reverse(t.begin() + long(i), t.begin() + long(i) + width);
  return t;
}

class GprFormatRegistry : public testing::TestWithParam<RegistryCase> {};

TEST_P(GprFormatRegistry, IdentifiesDescribesAndReadsFirstAndLastTrace) {
  const RegistryCase& c = GetParam();
  TempDir dir;
  const std::string name = c.make(dir);

  // Identify: the registry's recognisers through GetGprFileType.
  int hb = 0, nh = 0, thb = 0, samples = 0, channels = 0, traces = 0, type = 0, window = 0, format = 0;
  // Identification goes through the public GetGprFileType, so the format it reports is the one
  // used to look up a driver.
  ASSERT_EQ(GetGprFileType(&hb, &nh, &thb, &samples, &channels, &traces, &type, &window, &format, name.c_str()), 0);
  EXPECT_EQ(format, c.format);
  // A null pointer here would mean no driver exists for a format GetGprFileType can report.
  const GprFormatDriver* driver = FindGprFormat(format);
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(driver->storage_format, format);
  ASSERT_NE(driver->describe, nullptr);
  ASSERT_NE(driver->open_reader, nullptr);

  // Describe.
  GprFileFacts f;
  // c.channel picks which channel's facts are described. For the four-channel DZT this is channel
  // 2.
  ASSERT_EQ(GetGprFileFacts(name.c_str(), c.channel, nullptr, &f), 0);
  EXPECT_EQ(f.storage_format, c.format);
  EXPECT_EQ(f.data_type, c.data_type);
  EXPECT_EQ(f.samples, c.samples);
  EXPECT_EQ(f.traces, c.traces);
  EXPECT_EQ(f.traces_held, c.traces);
  EXPECT_EQ(f.survey_traces, c.traces);
  EXPECT_EQ(f.channels, c.channels);
  EXPECT_EQ(f.channel, c.channel);
  // A scan is one trace of every channel, and the file is its scans.
  EXPECT_EQ(GprScanBytes(f), f.trace_bytes * c.channels);
  // The file must hold exactly the data offset plus whole scans, so none of these fixtures may
  // leave trailing bytes.
  EXPECT_EQ(f.data_offset + c.traces * GprScanBytes(f), int64_t(ReadFileBytes(name).size()));
  EXPECT_TRUE(GprFormatHasReader(format));

  // Read the first and the last trace through the driver's reader.
  GprTraceReader reader;
  // The reader opens with the facts just described, so it sees the same layout the checks above
  // confirmed.
  ASSERT_EQ(driver->open_reader(reader, name.c_str(), f), 0);
  const bool big = f.byte_order == 1;
  // Reading both the first and the last trace tests the start offset and the scan stride.
  for (int64_t trace : {int64_t(0), c.traces - 1}) {
    reader.Seek(trace);
    const uint8_t* got = nullptr;
    // Asking for one trace must yield one, with `got` pointing at its bytes.
    ASSERT_EQ(reader.NextBlock(1, &got), 1) << "trace " << trace;
    std::vector<uint8_t> want = StoredTrace(name, f, trace);
    // A big-endian file's samples come in host order (the headers are
    // swapped field by field; the samples are compared).
    if (big) want = SwapSamples(want, f.trace_header_bytes, DataElementBytes(f.data_type));
    const size_t from = big ? size_t(f.trace_header_bytes) : 0;
    // For big-endian files the trace header is excluded, and only the sample bytes are compared.
    EXPECT_EQ(0, std::memcmp(got + from, want.data() + from, want.size() - from)) << "trace " << trace;
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryFormat, GprFormatRegistry,
    testing::Values(
        RegistryCase{"Dzt16", [](const TempDir& d) { return WriteDzt(d, [](DztFixture&) {}); }, 0, DZT, ELEM_U16,
                     64, 4, 1},
        RegistryCase{"Dzt8", [](const TempDir& d) { return WriteDzt(d, [](DztFixture& s) { s.bits = 8; }); }, 0, DZT,
                     ELEM_U8, 64, 4, 1},
        RegistryCase{"DztThirdOfFourChannels",
                     [](const TempDir& d) {
                       return WriteDzt(d, [](DztFixture& s) {
                         s.channels = 4;
                         s.traces = 6;
                       });
                     },
                     2, DZT, ELEM_U16, 64, 6, 4},
        RegistryCase{"DztOlder512ByteHeader",
                     [](const TempDir& d) { return WriteDzt(d, [](DztFixture& s) { s.header_bytes = 512; }); }, 0,
                     DZT, ELEM_U16, 64, 4, 1},
        RegistryCase{"DztOddSampleCount",
                     [](const TempDir& d) { return WriteDzt(d, [](DztFixture& s) { s.samples = 100; }); }, 0,
                     MOD_DZT, ELEM_U16, 100, 4, 1},
        RegistryCase{"Dt1WithHd",
                     [](const TempDir& d) {
                       WriteDt1WithCompanionHd(d.File("LINE.DT1"), Dt1Fixture{});
                       return d.File("LINE.DT1");
                     },
                     0, DT1, ELEM_S16, 200, 10, 1},
        RegistryCase{"SegyFloatLittleEndian", [](const TempDir& d) { return WriteSegy(d, false, 1); }, 0, SEGY,
                     ELEM_F32, 32, 5, 1},
        RegistryCase{"SegyInt32BigEndian", [](const TempDir& d) { return WriteSegy(d, true, 2); }, 0, SEGY, ELEM_S32,
                     32, 5, 1},
        RegistryCase{"SegyInt16LittleEndian", [](const TempDir& d) { return WriteSegy(d, false, 3); }, 0, SEGY,
                     ELEM_S16, 32, 5, 1},
        RegistryCase{"SegyIeeeFloatBigEndian", [](const TempDir& d) { return WriteSegy(d, true, 5); }, 0, SEGY,
                     ELEM_F32, 32, 5, 1}),
    [](const testing::TestParamInfo<RegistryCase>& i) { return i.param.name; });

TEST(GprFormatRegistry, UserDefinedFilesAreReadAsTheCallerLaysThemOut) {
  TempDir dir;
  // 150 records of an 8-byte header and 10 16-bit samples after a 16-byte
  // file header; recognition needs more than a DZT header's bytes.
  std::vector<uint8_t> bytes(16 + 150 * (8 + 10 * 2));
  // i × 7 + 1 makes neighbouring bytes differ, so reading the wrong record shows up in the memcmp.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + 1);
  WriteFileBytes(dir.File("RAW.BIN"), bytes);
  GprFileFacts f;
  ASSERT_EQ(GetGprFileFacts(dir.File("RAW.BIN").c_str(), 0, nullptr, &f), 0);
  ASSERT_EQ(f.storage_format, USER_DEFINED);
  const GprFormatDriver* driver = FindGprFormat(USER_DEFINED);
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(driver->identify, nullptr);  // any file no recogniser takes
  EXPECT_EQ(driver->describe, nullptr);  // the caller gives the layout
  // Arguments after the name: element type, a 16-byte file header, an 8-byte trace header, 10
  // samples and a 20 ns window. The test shows 150 traces follow from the file size.
  ASSERT_TRUE(SetUserDefinedFacts(dir.File("RAW.BIN").c_str(), ELEM_S16, 16, 8, 10, 20.0, &f));
  EXPECT_EQ(f.traces, 150);
  EXPECT_EQ(f.survey_traces, 150);
  GprTraceReader reader;
  ASSERT_EQ(driver->open_reader(reader, dir.File("RAW.BIN").c_str(), f), 0);
  reader.Seek(2);
  const uint8_t* got = nullptr;
  ASSERT_EQ(reader.NextBlock(1, &got), 1);
  // Record 2 begins 16 + 2 × 28 = 72 bytes in, and the whole 28-byte record, header included, is
  // compared.
  EXPECT_EQ(0, std::memcmp(got, bytes.data() + 16 + 2 * 28, 28));
}

TEST(GprFormatRegistry, RecognisersAreTriedDztThenDt1ThenSegy) {
  std::vector<int> order;
  // Drivers without an identify function (user-defined, for one) are left out, so only the order
  // of the recognisers is checked.
  for (const GprFormatDriver& d : GprFormatDrivers())
    if (d.identify != nullptr) order.push_back(d.storage_format);
  EXPECT_EQ(order, (std::vector<int>{DZT, DT1, SEGY}));
  // Every code has one driver at most.
  for (const GprFormatDriver& d : GprFormatDrivers()) EXPECT_EQ(FindGprFormat(d.storage_format), &d);
  // Codes 7 and 0 have no driver.
  EXPECT_EQ(FindGprFormat(7), nullptr);
  EXPECT_EQ(FindGprFormat(0), nullptr);
  // The RAMAC slot is named but reads nothing yet; nothing writes through
  // the registry yet.
  ASSERT_NE(FindGprFormat(RAMAC), nullptr);
  EXPECT_EQ(FindGprFormat(RAMAC)->open_reader, nullptr);
  for (const GprFormatDriver& d : GprFormatDrivers()) EXPECT_EQ(d.write, nullptr);
}

// ---------------------------------------------------------------- names
struct NameCase {
  int format;
  const char* summary;
  const char* parameters;
  const char* report;
};

TEST(GprFormatNames, EachProgramKeepsItsWords) {
  const NameCase cases[] = {
      {DZT, "GSSI SIR-10A DZT", "GSSI SIR-10 or SIR-2", "GSSI SIR-10 or SIR-2"},
      {DT1, "Sensors & Software DT1", "S&S PulsEKKO", "S&S PulseEKKO"},
      {SEGY, "SEG-Y", "SEG-Y", "SEG-Y"},
      {USER_DEFINED, "user-defined", "USER DEFINED", "USER DEFINED"},
      {SEG2, nullptr, "SEG-2", nullptr},
      {RAMAC, nullptr, "MALA RAMAC/GPR", "Mala RAMAC"},
      {MOD_DZT, "modified DZT", "modified GSSI DZT", "modified GSSI DZT"},
      {7, nullptr, nullptr, nullptr},
      {0, nullptr, nullptr, nullptr},
  };
  // Two nulls count as equal, and a null against a string does not, so an expected null checks
  // that no name exists for that style.
  auto same = [](const char* a, const char* b) { return a == nullptr ? b == nullptr : b != nullptr && !strcmp(a, b); };
  for (const NameCase& c : cases) {
    EXPECT_TRUE(same(StorageFormatName(c.format, GprNameStyle::kSummary), c.summary)) << c.format;
    EXPECT_TRUE(same(StorageFormatName(c.format, GprNameStyle::kParameters), c.parameters)) << c.format;
    EXPECT_TRUE(same(StorageFormatName(c.format, GprNameStyle::kReport), c.report)) << c.format;
  }
  // kCount is not a naming style, so it yields no name.
  EXPECT_EQ(StorageFormatName(DZT, GprNameStyle::kCount), nullptr);
}

TEST(GprFormatNames, ElementTypesInEachProgramsWords) {
  EXPECT_STREQ(DataElementTypeName(ELEM_U8, GprNameStyle::kSummary), "unsigned 8-bit integers");
  EXPECT_STREQ(DataElementTypeName(ELEM_U8, GprNameStyle::kParameters), "8-bit unsigned integers");
  EXPECT_STREQ(DataElementTypeName(ELEM_U8, GprNameStyle::kReport), "1-byte unsigned characters");
  EXPECT_STREQ(DataElementTypeName(ELEM_U12, GprNameStyle::kReport), "2-byte unsigned short integers");
  EXPECT_STREQ(DataElementTypeName(ELEM_U24, GprNameStyle::kParameters), "24-bit unsigned integers");
  EXPECT_STREQ(DataElementTypeName(ELEM_F64, GprNameStyle::kSummary), "64-bit floating point");
  EXPECT_STREQ(DataElementTypeName(ELEM_S32, GprNameStyle::kReport), "4-byte signed long integers");
  // Every type with a size has a name in every style, and no other code has.
  for (int t = -8; t <= 8; ++t)
    for (GprNameStyle s : {GprNameStyle::kSummary, GprNameStyle::kParameters, GprNameStyle::kReport})
      EXPECT_EQ(DataElementTypeName(t, s) != nullptr, DataElementBytes(t) != 0) << t;
}

TEST(GprFormatValues, NanosecondsPerSampleAndTraceHeaderSamples) {
  // The window is divided by the sample count minus one: 50 / (11 − 1) = 5.
  EXPECT_DOUBLE_EQ(NsPerSample(50.0, 11), 5.0);
  // With one sample there is no interval, and a zero or negative window also gives 0.
  EXPECT_EQ(NsPerSample(50.0, 1), 0.0);   // no interval
  EXPECT_EQ(NsPerSample(0.0, 100), 0.0);  // no window
  EXPECT_EQ(NsPerSample(-5.0, 100), 0.0);
  GprFileFacts f;
  f.trace_header_bytes = 240;
  f.data_type = ELEM_S16;
  // The trace header length measured in samples: 240 / 2 = 120, and 240 / 4 = 60 for F32. A type
  // with no size gives 0.
  EXPECT_EQ(TraceHeaderSamples(f), 120);
  f.data_type = ELEM_F32;
  EXPECT_EQ(TraceHeaderSamples(f), 60);
  f.data_type = ELEM_UNKNOWN;
  EXPECT_EQ(TraceHeaderSamples(f), 0);
  EXPECT_TRUE(IsDztFormat(DZT));
  EXPECT_TRUE(IsDztFormat(MOD_DZT));
  EXPECT_FALSE(IsDztFormat(SEGY));
}

TEST(GprFormatValues, FormatsWithATraceReader) {
  const std::pair<int, bool> cases[] = {{DZT, true},  {MOD_DZT, true}, {DT1, true},    {SEGY, true},
                                        {USER_DEFINED, true}, {RAMAC, false}, {SEG2, false}, {0, false},
                                        {7, false}};
  // A reader exists for DZT, modified DZT, DT1, SEG-Y and user-defined data, and not for RAMAC,
  // SEG-2 or unknown codes.
  for (const auto& [format, has_reader] : cases) EXPECT_EQ(GprFormatHasReader(format), has_reader) << format;
}

TEST(GprFormatValues, ScanBytesCountEveryChannel) {
  GprFileFacts f;
  f.trace_bytes = 128;
  f.channels = 4;
  EXPECT_EQ(GprScanBytes(f), 512);
  f.channels = 1;
  EXPECT_EQ(GprScanBytes(f), 128);
  // A channel count of 0 is treated as one channel, so the scan is one trace.
  f.channels = 0;  // facts that name no channels hold one
  EXPECT_EQ(GprScanBytes(f), 128);
}

// ---------------------------------------------------------------- SEG-Y cards against the binary header
// A SEG-Y file of 6 traces of 32 samples whose cards state `traces` traces,
// `samples` samples and a window of `window`.
std::string WriteCardedSegy(const TempDir& d, const char* traces, const char* samples, const char* window) {
  // The binary header always states 32 format-3 samples and 6 traces, and only the text cards
  // vary.
  SegyFixture s;
  s.format = 3;
  s.samples = 32;
  s.traces = 6;
  std::vector<uint8_t> bytes = MakeSegyFile(s);
  // Card n takes 80 bytes at (n − 1) × 80, padded with blanks, and replaces what the fixture wrote
  // there.
  auto card = [&](int n, const std::string& text) {
    std::string c = text;
    c.resize(80, ' ');
    std::memcpy(bytes.data() + (n - 1) * 80, c.data(), 80);
  };
  card(1, "C01 JOB");
  card(2, "C02 TITLE");
  card(4, std::string("C04 NUMBER OF TRACES     = ") + traces);
  card(5, std::string("C05 NUMBER OF PTS/TRC    = ") + samples);
  card(7, std::string("C07 TOTAL TIME WINDOW    = ") + window);
  // Cards 3 and 6 keep the fixture's text, and the time-zero test writes card 6 itself.
  card(8, "C08 SURVEY MODE          = Reflection");
  WriteFileBytes(d.File("CARDS.SGY"), bytes);
  return d.File("CARDS.SGY");
}

// card_traces and card_samples are the values read from the cards (0 when unreadable), and
// survey_traces is the expected trace count of the survey.
struct CardCase {
  const char* name;
  const char* traces;
  const char* samples;
  int64_t card_traces;
  int card_samples;
  int64_t survey_traces;
};

TEST(SegyCardsAgainstBinaryHeader, LayoutIsTheFilesAndCardsOnlyLowerTheSurvey) {
  const CardCase cases[] = {
      {"agreeing", "6", "32", 6, 32, 6},
      {"fewer traces", "4", "32", 4, 32, 4},
      {"more traces and samples", "60", "500", 60, 500, 6},
      {"fewer samples", "6", "16", 6, 16, 6},
      {"no values", "x", "x", 0, 0, 6},
  };
  for (const CardCase& c : cases) {
    TempDir dir;
    GprFileFacts f;
    // The window card reads "42  ns", and the trailing unit must not stop 42 from being read.
    ASSERT_EQ(GetGprFileFacts(WriteCardedSegy(dir, c.traces, c.samples, "42  ns").c_str(), 0, nullptr, &f), 0)
        << c.name;
    // The layout never follows the cards.
    EXPECT_EQ(f.samples, 32) << c.name;
    EXPECT_EQ(f.traces, 6) << c.name;
    EXPECT_EQ(f.traces_held, 6) << c.name;
    EXPECT_EQ(f.trace_bytes, 240 + 32 * 2) << c.name;
    EXPECT_EQ(f.card_traces, c.card_traces) << c.name;
    EXPECT_EQ(f.card_samples, c.card_samples) << c.name;
    // The survey count follows the cards only when they state fewer traces than the file holds:
    // "4" gives 4, while "60" gives the file's 6, and unreadable cards leave 6.
    EXPECT_EQ(f.survey_traces, c.survey_traces) << c.name;
    EXPECT_DOUBLE_EQ(f.card_window_ns, 42.0) << c.name;
  }
}

// The time-zero sample is known only where a card states an acceptable one.
TEST(SegyCardsAgainstBinaryHeader, TimeZeroIsKnownWhereACardStatesIt) {
  struct TimeZeroCase {
    const char* name;
    const char* card;  // null: no time-zero card
    bool stated;
    int sample;
  };
  const TimeZeroCase cases[] = {
      {"no card", nullptr, false, 0}, {"zero", "0", true, 0},         {"seven", "7", true, 7},
      {"negative", "-3", false, 0},   {"no number", "x", false, 0},
  };
  for (const TimeZeroCase& c : cases) {
    TempDir dir;
    const std::string name = WriteCardedSegy(dir, "6", "32", "42");
    if (c.card != nullptr) {
      std::vector<uint8_t> bytes = ReadFileBytes(name);
      std::string card = std::string("C06 TIMEZERO AT POINT    = ") + c.card;
      card.resize(80, ' ');
      // Card 6 starts at byte 5 × 80 = 400, and it is written over the file made above.
      std::memcpy(bytes.data() + 5 * 80, card.data(), 80);
      WriteFileBytes(name, bytes);
    }
    GprFileFacts f;
    ASSERT_EQ(GetGprFileFacts(name.c_str(), 0, nullptr, &f), 0) << c.name;
    EXPECT_EQ(f.card_timezero, c.stated) << c.name;
    // A negative or unreadable value leaves time zero unstated at sample 0, just as when there is
    // no card.
    EXPECT_EQ(f.timezero_sample, c.sample) << c.name;
  }
}

}  // namespace
