/*
 * Tests for the SEG-Y reel-header and trace code: building reel and trace headers, reading them
 * back in either byte order, reading trace samples, marking trace sample intervals, and printing
 * headers as text listings. Most tests start from a ReelJob, whose defaults each test changes one
 * field at a time, and build a reel header with SetSgyFileHeader. Files are written into a
 * TempDir, either through the test builders or as raw byte vectors, then read back by path with
 * ReadSegyReelHdr or from an open FILE with GetSegyReelHdr followed by GetSegyTrace. The checks
 * compare raw bytes, status codes and text against golden listings. Printer tests run inside a
 * BatchGuard so the printers do not wait for a key.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "fixtures.h"
#include "radarfile.h"
#include "segy_builder.h"
#include "testsupport.h"

namespace {

// Formats one string argument into a 128-byte buffer, so output past 127 characters is cut off;
// the trace printer test uses it to build padded label lines.
std::string Fmt(const char* fmt, const char* arg) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, arg);
  return buf;
}
// Builds the four-character card prefix, for example k = 7 gives "C07 "; the four characters plus
// the terminator fit in the 8-byte buffer.
std::string CardPrefix(int k) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "C%02d ", k);
  return buf;
}

// The values SetSgyFileHeader writes, which a test changes one by one,
// with the comment text and the sample format it takes beside them.
struct ReelJob {
  // Each ReelJob starts from a fresh copy of MakeHeaderValues with four fields overridden, so a
  // test that edits one value never affects another test's job.
  GprHeaderValues v = [] {
    GprHeaderValues v = MakeHeaderValues();
    v.num_traces = 3;
    v.pulser_voltage = 400.7;
    v.proc_hist = "WAVEWORK v. 1.02: dewow\n";
    v.source_filename = "LINE1.DT1";
    return v;
  }();
  // Extra comment text for SetSgyFileHeader, or null for none;
  // TextArgumentsSupplyTitlesWhenTitleOneIsEmpty shows its lines filling cards 2 and 3 when title1
  // is empty.
  const char* text = nullptr;
  // Sample format code passed to SetSgyFileHeader; SampleIntervalAndRefusals shows 0 and 6 refused
  // with status 3.
  int format = 3;

  // Returns SetSgyFileHeader's status unchanged, where 0 means the header was written.
  int Build(SegyReelHdr* h) const { return SetSgyFileHeader(v, text, format, h); }
};

// Text of card k after its prefix, without trailing blanks.
std::string CardText(const SegyReelHdr& h, int k) {
  // Skips the four-character prefix and trims trailing blanks; on an all-blank card
  // find_last_not_of gives npos, npos + 1 wraps to 0, and erase leaves an empty string.
  std::string s(h.Card(k) + 4, kSegyCardWidth - 4);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Reads a NUL-terminated text field of at most `bytes` bytes at a header offset; strnlen also
// stops a field that fills its whole width without a terminator.
std::string ExtText(const SegyReelHdr& h, int offset, size_t bytes) {
  const char* p = reinterpret_cast<const char*>(h.b + offset);
  return std::string(p, strnlen(p, bytes));
}

// Batch mode for the printers' key waits, restored afterwards.
struct BatchGuard {
  // The destructor runs even when an ASSERT returns early from the test, so batch mode is always
  // set back to false.
  BatchGuard() { SetBatchMode(true); }
  ~BatchGuard() { SetBatchMode(false); }
};

// ---------------------------------------------------------------- round trips

struct RoundTripCase {
  int format;
  bool big_endian;
};
// Names each parameter in gtest output, for example "format3_big".
void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << "format" << c.format << (c.big_endian ? "_big" : "_little");
}

class SegyRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Builds a reel header and three traces, writes them in the case's format and byte order, then
// reads them back twice: by path, and through an open FILE followed by sequential trace reads. A
// fourth trace read must fail.
TEST_P(SegyRoundTrip, WrittenFileReadsBackHeadersAndSamples) {
  const RoundTripCase c = GetParam();
  TempDir t;
  ReelJob a;
  a.format = c.format;
  a.v.num_samples = 40;
  a.v.total_time_ns = 39;  // 1000 ps per sample
  SegyReelHdr reel;
  ASSERT_EQ(a.Build(&reel), 0);
  std::vector<SegyTestTrace> traces(3);
  for (int i = 0; i < 3; ++i) {
    SetSgyTraceHeader(i + 1, 1.25, -3.5, 0.5 + i, 7, 40, 1000, &traces[size_t(i)].hdr);
    traces[size_t(i)].samples = SegyTestSamples(c.format, 40, i + 1);
  }
  std::string path = t.File("LINE.SGY");
  WriteSegyTestFile(path, reel, traces, c.format, c.big_endian);

  // Starts at -5 so the test would catch a reader that leaves the order untouched; 1 means
  // big-endian and 0 little-endian.
  int order = -5;
  int64_t count = 0;
  SegyReelHdr in;
  ASSERT_EQ(ReadSegyReelHdr(path.c_str(), &order, &count, &in), 0);
  EXPECT_EQ(order, c.big_endian ? 1 : 0);
  EXPECT_EQ(count, 3);
  // The bytes read back equal the built header, so the reader fully undoes whatever reversal the
  // big-endian writer applied.
  EXPECT_EQ(0, std::memcmp(in.b, reel.b, kSegyReelHdrBytes)) << "header differs after reading";
  EXPECT_EQ(in.FormatCode(), c.format);
  EXPECT_EQ(in.SamplesPerTrace(), 40);
  // 39 ns over 39 intervals between 40 samples is 1 ns, stored as 1000.
  EXPECT_EQ(in.I16(kSgySampleInterval), 1000);

  FILE* fp = std::fopen(path.c_str(), "rb");
  ASSERT_NE(fp, nullptr);
  std::fseek(fp, 100, SEEK_SET);  // GetSegyReelHdr rewinds for itself
  SegyReelHdr in2;
  ASSERT_EQ(GetSegyReelHdr(&order, &count, &in2, fp), 0);
  // GetSegyReelHdr leaves the file positioned just past the reel header, which is what lets the
  // loop below read the first trace next.
  EXPECT_EQ(std::ftell(fp), kSegyReelHdrBytes);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(0, std::memcmp(in2.b, reel.b, kSegyReelHdrBytes));
  // Each sample block is 40 samples times this width, so formats with wider samples get larger
  // buffers.
  int width = SegyBytesPerSample(c.format);
  for (int i = 0; i < 3; ++i) {
    SegyTraceHdr th;
    std::vector<uint8_t> samples(size_t(40 * width));
    ASSERT_EQ(GetSegyTrace(order, c.format, int64_t(samples.size()), 40, &th, samples.data(), fp),
              0);
    EXPECT_EQ(0, std::memcmp(th.b, traces[size_t(i)].hdr.b, kSegyTraceHdrBytes)) << "trace " << i;
    EXPECT_EQ(samples, traces[size_t(i)].samples) << "trace " << i;
  }
  SegyTraceHdr th;
  std::vector<uint8_t> samples(size_t(40 * width));
  // A read after the last of the three traces returns 2, the same status as the short read in
  // NullArgumentsAndShortReads.
  EXPECT_EQ(GetSegyTrace(order, c.format, int64_t(samples.size()), 40, &th, samples.data(), fp), 2);
  std::fclose(fp);
}

// Six cases: formats 3, 2 and 5, each in both byte orders.
INSTANTIATE_TEST_SUITE_P(Formats, SegyRoundTrip,
                         ::testing::Values(RoundTripCase{3, false}, RoundTripCase{3, true},
                                           RoundTripCase{2, false}, RoundTripCase{2, true},
                                           RoundTripCase{5, false}, RoundTripCase{5, true}));

TEST(SetSgyFileHeader, WritesTheFormatCodeOfTheSamples) {
  for (int fmt : {3, 2, 5}) {
    ReelJob a;
    a.format = fmt;
    SegyReelHdr h;
    ASSERT_EQ(a.Build(&h), 0);
    EXPECT_EQ(h.FormatCode(), fmt);
  }
}

// ---------------------------------------------------------------- reel header reading

TEST(ReadSegyReelHdr, ByteOrderFormatAndTraceCount) {
  // The trace count comes from the bytes after the reel header divided by the record size: 10
  // samples of 2 bytes give 240 + 20 = 260 per trace, so 520 bytes count 2 and 360 bytes count 1,
  // dropping the partial trace. Format 5 uses 240 + 40.
  TempDir t;
  ReelJob a;
  a.v.num_samples = 10;
  SegyReelHdr reel;
  ASSERT_EQ(a.Build(&reel), 0);
  struct Case {
    const char* name;
    int format_word;        // value put at byte 3224 as stored little-endian
    size_t extra_bytes;     // bytes after the reel header
    int status;
    int order;
    int64_t traces;
  };
  const Case cases[] = {
      {"little-endian format 3", 3, 2 * (240 + 20), 0, 0, 2},
      {"exactly the reel header", 3, 0, 0, 0, 0},
      {"trailing partial trace", 3, 260 + 100, 0, 0, 1},
      {"format 5 has 4-byte samples", 5, 2 * (240 + 40), 0, 0, 2},
      {"negative format word", -3, 0, 7, 0, -1},
      {"format 6 is not SEG-Y", 6, 0, 7, 0, -1},
  };
  for (const Case& c : cases) {
    // Each case copies the built header so only the format word differs between cases; the
    // zero-filled bytes after it matter only by their length.
    SegyReelHdr h = reel;
    h.SetI16(kSgyFormatCode, int16_t(c.format_word));
    std::vector<uint8_t> bytes(kSegyReelHdrBytes + size_t(c.extra_bytes), 0);
    std::copy(h.b, h.b + kSegyReelHdrBytes, bytes.begin());
    WriteFileBytes(t.File("a.sgy"), bytes);
    int order = -5;
    int64_t count = 99;
    SegyReelHdr in;
    EXPECT_EQ(ReadSegyReelHdr(t.File("a.sgy").c_str(), &order, &count, &in), c.status) << c.name;
    EXPECT_EQ(order, c.order) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(count, c.traces) << c.name;
    }
  }
}

// A big-endian file has its binary fields reversed on disk while the text cards stay as written.
// Reading it must restore 32-bit, 16-bit, text and float extension fields.
TEST(ReadSegyReelHdr, BigEndianHeaderIsReversedExceptTheCards) {
  TempDir t;
  ReelJob a;
  SegyReelHdr reel;
  ASSERT_EQ(a.Build(&reel), 0);
  // Four distinct bytes, so a reversal done in the wrong grouping would show.
  reel.SetI32(kSgyLineNumber, 0x01020304);
  // A 32-bit value in the extension keeps its two 16-bit halves in file order.
  reel.SetF32(kSgyExtFrequency, 123.5f);
  WriteSegyTestFile(t.File("b.sgy"), reel, {}, 3, true);
  std::vector<uint8_t> raw = ReadFileBytes(t.File("b.sgy"));
  // Format code 3 appears high byte first in the file, 00 then 03.
  EXPECT_EQ(raw[3224], 0);
  EXPECT_EQ(raw[3225], 3);
  int order = 0;
  int64_t count = 0;
  SegyReelHdr in;
  ASSERT_EQ(ReadSegyReelHdr(t.File("b.sgy").c_str(), &order, &count, &in), 0);
  EXPECT_EQ(order, 1);
  // The text region read back equals the raw file bytes, so reading does not reverse the cards.
  EXPECT_EQ(0, std::memcmp(in.b, raw.data(), kSegyTextBytes));
  EXPECT_EQ(in.I32(kSgyLineNumber), 0x01020304);
  EXPECT_EQ(in.I16(kSgyExtStacks), 64);
  EXPECT_EQ(ExtText(in, kSgyExtTitle1, 70), "LINE A");
  EXPECT_FLOAT_EQ(in.F32(kSgyExtFrequency), 123.5f);
}

// With 0 samples per trace the record size gives no count. ReadSegyReelHdr returns 8 and
// GetSegyReelHdr returns 4 for the same header, and both report a count of -1.
TEST(ReadSegyReelHdr, ZeroSamplesPerTraceIsAnErrorNotADivision) {
  TempDir t;
  ReelJob a;
  a.v.num_samples = 0;
  SegyReelHdr reel;
  ASSERT_EQ(a.Build(&reel), 0);
  std::vector<uint8_t> bytes(kSegyReelHdrBytes + size_t(1000), 0);
  std::copy(reel.b, reel.b + kSegyReelHdrBytes, bytes.begin());
  WriteFileBytes(t.File("z.sgy"), bytes);
  int order = 0;
  int64_t count = 0;
  SegyReelHdr in;
  EXPECT_EQ(ReadSegyReelHdr(t.File("z.sgy").c_str(), &order, &count, &in), 8);
  EXPECT_EQ(count, -1);
  FILE* fp = std::fopen(t.File("z.sgy").c_str(), "rb");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(GetSegyReelHdr(&order, &count, &in, fp), 4);
  EXPECT_EQ(count, -1);
  std::fclose(fp);
}

// 40000 stored in 16 bits is negative when read signed. Counting it unsigned gives records of 240
// + 80000 bytes, so the 2 × 80240 trailing bytes count exactly 2 traces.
TEST(ReadSegyReelHdr, SampleCountsAbove32767AreCountedUnsigned) {
  TempDir t;
  SegyReelHdr reel;
  reel.SetI16(kSgyFormatCode, 3);
  PutLeU16(reel.b + kSgySamplesPerTrace, 40000);
  std::vector<uint8_t> bytes(kSegyReelHdrBytes + size_t(2 * (240 + 80000)), 0);
  std::copy(reel.b, reel.b + kSegyReelHdrBytes, bytes.begin());
  WriteFileBytes(t.File("big.sgy"), bytes);
  int order = 0;
  int64_t count = 0;
  SegyReelHdr in;
  ASSERT_EQ(ReadSegyReelHdr(t.File("big.sgy").c_str(), &order, &count, &in), 0);
  EXPECT_EQ(count, 2);
}

// Statuses from ReadSegyReelHdr: 1 for any null argument, 2 for a missing file, 5 for a file
// shorter than a full reel header (3599 bytes), 3 for a file that cannot be read. GetSegyReelHdr
// returns 1 for a null FILE and 2 for the short file.
TEST(ReadSegyReelHdr, FailureStatuses) {
  TempDir t;
  int order = 0;
  int64_t count = 0;
  SegyReelHdr in;
  EXPECT_EQ(ReadSegyReelHdr(nullptr, &order, &count, &in), 1);
  EXPECT_EQ(ReadSegyReelHdr("x", nullptr, &count, &in), 1);
  EXPECT_EQ(ReadSegyReelHdr("x", &order, nullptr, &in), 1);
  EXPECT_EQ(ReadSegyReelHdr("x", &order, &count, nullptr), 1);
  EXPECT_EQ(ReadSegyReelHdr(t.File("none.sgy").c_str(), &order, &count, &in), 2);
  WriteFileBytes(t.File("short.sgy"), std::vector<uint8_t>(3599, 0));
  EXPECT_EQ(ReadSegyReelHdr(t.File("short.sgy").c_str(), &order, &count, &in), 5);
  // The permission check is skipped for root, whose reads ignore mode 0, so status 3 would never
  // occur there.
  if (geteuid() != 0) {
    WriteFileBytes(t.File("locked.sgy"), std::vector<uint8_t>(3600, 0));
    chmod(t.File("locked.sgy").c_str(), 0);
    EXPECT_EQ(ReadSegyReelHdr(t.File("locked.sgy").c_str(), &order, &count, &in), 3);
  }
  // The message table is indexed by status, so entry 7 holds the text for a format word that is
  // not SEG-Y.
  EXPECT_STREQ(ReadSegyReelHdrMsg[7], "ReadSegyReelHdr() ERROR: Header format is not standard SEG-Y.");
  EXPECT_EQ(GetSegyReelHdr(&order, &count, &in, nullptr), 1);
  FILE* fp = std::fopen(t.File("short.sgy").c_str(), "rb");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(GetSegyReelHdr(&order, &count, &in, fp), 2);
  std::fclose(fp);
}

// ---------------------------------------------------------------- trace reading

TEST(GetSegyTrace, SwapsNoMoreSamplesThanTheBlockHolds) {
  // The file is a zeroed 240-byte header followed by bytes 01 to 08, and every read passes order
  // 1. Format 3 swaps byte pairs and format 5 reverses groups of four. Format 1 in a 6-byte block
  // reverses one 4-byte sample and leaves the trailing 05 06 as read. A count of -2 swaps nothing,
  // and format 8 stays in file order. Swapping is bounded by block_bytes even when the claimed
  // count is 1000.
  TempDir t;
  // One big-endian trace of 4 16-bit samples.
  std::vector<uint8_t> bytes(240, 0);
  for (uint8_t v : {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}) bytes.push_back(v);
  WriteFileBytes(t.File("tr.bin"), bytes);
  struct Case {
    int format;
    int64_t block_bytes;
    int64_t count;       // samples the caller claims
    std::vector<uint8_t> expect;
  };
  const Case cases[] = {
      {3, 8, 4, {0x02, 0x01, 0x04, 0x03, 0x06, 0x05, 0x08, 0x07}},
      {3, 8, 1000, {0x02, 0x01, 0x04, 0x03, 0x06, 0x05, 0x08, 0x07}},
      {3, 6, 1000, {0x02, 0x01, 0x04, 0x03, 0x06, 0x05}},
      {5, 8, 1000, {0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05}},
      {1, 6, 1000, {0x04, 0x03, 0x02, 0x01, 0x05, 0x06}},
      {3, 8, -2, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
      {8, 8, 4, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
  };
  for (const Case& c : cases) {
    FILE* fp = std::fopen(t.File("tr.bin").c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    std::vector<uint8_t> buf(size_t(c.block_bytes) + 8, 0xEE);  // guard bytes after the block
    SegyTraceHdr th;
    ASSERT_EQ(GetSegyTrace(1, c.format, c.block_bytes, c.count, &th, buf.data(), fp), 0);
    std::fclose(fp);
    std::vector<uint8_t> got(buf.begin(), buf.begin() + c.block_bytes);
    EXPECT_EQ(got, c.expect) << "format " << c.format << " block " << c.block_bytes;
    // Bytes past block_bytes must keep 0xEE, which shows the trace read never writes past the
    // block it was given.
    for (size_t i = size_t(c.block_bytes); i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xEE);
  }
}

// The file holds 250 bytes: a 240-byte header and then only 10 of the 20 sample bytes asked for,
// so the read returns 2. A null header, buffer or FILE returns 1.
TEST(GetSegyTrace, NullArgumentsAndShortReads) {
  TempDir t;
  WriteFileBytes(t.File("s.bin"), std::vector<uint8_t>(250, 1));
  FILE* fp = std::fopen(t.File("s.bin").c_str(), "rb");
  ASSERT_NE(fp, nullptr);
  SegyTraceHdr th;
  uint8_t buf[20];
  EXPECT_EQ(GetSegyTrace(0, 3, 20, 10, nullptr, buf, fp), 1);
  EXPECT_EQ(GetSegyTrace(0, 3, 20, 10, &th, nullptr, fp), 1);
  EXPECT_EQ(GetSegyTrace(0, 3, 20, 10, &th, buf, nullptr), 1);
  EXPECT_EQ(GetSegyTrace(0, 3, 20, 10, &th, buf, fp), 2);
  std::fclose(fp);
}

// ---------------------------------------------------------------- reel header building

TEST(SetSgyFileHeader, CardsAndBinaryFields) {
  // Thirteen gain points are listed six per card over cards 21 to 23. A set traces-per-second
  // value adds card 19 and pushes the history down to cards 24 and 25.
  const double gain[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  ReelJob a;
  a.v.gain_pts.assign(gain, gain + 13);
  a.v.traces_per_sec = 12.5;
  a.v.proc_hist = "first step\r\nsecond step\r\n";
  SegyReelHdr h;
  ASSERT_EQ(a.Build(&h), 0);
  const std::vector<std::string> cards = {
      "JOB17",
      "LINE A",
      "North field",
      "25/12/97  (DD/MM/YY)",
      "NUMBER OF TRACES     = 3",
      "NUMBER OF PTS/TRC    = 512",
      "TIMEZERO AT POINT    = 10",
      "TOTAL TIME WINDOW    = 100  ns",
      "STARTING POSITION    = 0.500000",
      "FINAL POSITION       = 2.500000",
      "STEP SIZE USED       = 1.000000",
      "POSITION UNITS       = metres",
      "NOMINAL FREQUENCY    = 200.000000  MHz",
      "ANTENNA SEPARATION   = 1.250000",
      "PULSER VOLTAGE (V)   = 400.700000",
      "NUMBER OF STACKS     = 64",
      "SURVEY MODE          = Reflection",
      "SOURCE DATA FILE     = LINE1.DT1",
      "TRACES PER SECOND    = 12.500000",
      "NUMBER OF GAIN PTS   = 13",
      "GAIN POINTS (db) =   1.000   2.000   3.000   4.000   5.000   6.000",
      "GAIN POINTS (db) =    7.000   8.000   9.000  10.000  11.000  12.000",
      "GAIN POINTS (db) =   13.000",
      "first step",
      "second step",
      "",
  };
  for (size_t k = 0; k < cards.size(); ++k) EXPECT_EQ(CardText(h, int(k) + 1), cards[k]) << k + 1;
  for (int k = 1; k <= 40; ++k) EXPECT_EQ(std::string(h.Card(k), 4), CardPrefix(k));
  // Every text byte is printable ASCII or a space, so no NUL, CR or LF from the history reaches
  // the cards.
  for (int i = 0; i < kSegyTextBytes; ++i) ASSERT_TRUE((h.b[i] >= 0x21 && h.b[i] <= 0x7E) || h.b[i] == ' ');

  EXPECT_EQ(h.I32(kSgyJobId), 0);
  EXPECT_EQ(h.I16(kSgyDataTraces), 1);
  // 100000 ps / 511 = 195.69, stored as 195, so the interval is truncated rather than rounded.
  EXPECT_EQ(h.I16(kSgySampleInterval), 195);  // 100 ns over 511 intervals
  EXPECT_EQ(h.I16(kSgyFieldSampleInterval), 195);
  EXPECT_EQ(h.I16(kSgySamplesPerTrace), 512);
  EXPECT_EQ(h.I16(kSgyOrigSamplesPerTrace), 512);
  EXPECT_EQ(h.I16(kSgySortingCode), 3);
  // With gain points present the codes are 1 and 4; the ReelJob below has none and gets 2 and 1.
  EXPECT_EQ(h.I16(kSgyGainRecovered), 1);
  EXPECT_EQ(h.I16(kSgyAmpRecovery), 4);
  EXPECT_EQ(h.I16(kSgyMeasurementSystem), 1);
  EXPECT_EQ(h.I16(kSgyExtTraces), 3);
  EXPECT_EQ(ExtText(h, kSgyExtJobNumber, 10), "JOB17");
  EXPECT_EQ(ExtText(h, kSgyExtTitle1, 70), "LINE A");
  EXPECT_EQ(ExtText(h, kSgyExtTitle2, 20), "North field");
  // The extension date uses a shorter form than card 4's text.
  EXPECT_EQ(ExtText(h, kSgyExtDate, 20), "25/12/97 (D/M/Y)");
  EXPECT_EQ(h.I16(kSgyExtStacks), 64);
  // A pulser voltage of 400.7 is stored as 400, dropping the fraction.
  EXPECT_EQ(h.I16(kSgyExtPulserVoltage), 400);
  EXPECT_EQ(ExtText(h, kSgyExtSurveyMode, 20), "Reflection");
  EXPECT_FLOAT_EQ(h.F32(kSgyExtFrequency), 200.0f);

  // This default job has no gain points and no traces-per-second value, so card 19 holds the first
  // history line.
  ReelJob none;
  ASSERT_EQ(none.Build(&h), 0);
  EXPECT_EQ(h.I16(kSgyGainRecovered), 2);
  EXPECT_EQ(h.I16(kSgyAmpRecovery), 1);
  EXPECT_EQ(CardText(h, 19), "WAVEWORK v. 1.02: dewow");
}

TEST(SetSgyFileHeader, MeasurementSystemFromUnits) {
  // Units matching is case-insensitive: meters or metres give 1, feet or inches give 2, and any
  // other text, including empty, gives 0.
  const std::pair<const char*, int> cases[] = {{"Meters", 1}, {"METRES", 1}, {"FEET", 2},
                                               {"inches", 2}, {"cm", 0},     {nullptr, 0}};
  for (const auto& [units, code] : cases) {
    ReelJob a;
    // The null case is passed as an empty string, so SetSgyFileHeader never receives a null units
    // pointer here.
    a.v.pos_units = units != nullptr ? units : "";
    SegyReelHdr h;
    ASSERT_EQ(a.Build(&h), 0);
    EXPECT_EQ(h.I16(kSgyMeasurementSystem), code) << (units ? units : "null");
  }
}

// With title1 and the job number empty, card 1 is blank and the comment lines, split at either
// CRLF or LF, fill cards 2 and 3 and both extension titles.
TEST(SetSgyFileHeader, TextArgumentsSupplyTitlesWhenTitleOneIsEmpty) {
  ReelJob a;
  a.v.title1 = "";
  a.text = "Comment one\r\nComment two\nComment three";
  a.v.job_number = "";
  SegyReelHdr h;
  ASSERT_EQ(a.Build(&h), 0);
  EXPECT_EQ(CardText(h, 1), "");
  EXPECT_EQ(CardText(h, 2), "Comment one");
  EXPECT_EQ(CardText(h, 3), "Comment two");
  EXPECT_EQ(CardText(h, 4), "25/12/97  (DD/MM/YY)");
  EXPECT_EQ(ExtText(h, kSgyExtTitle1, 70), "Comment one");
  EXPECT_EQ(ExtText(h, kSgyExtTitle2, 20), "Comment two");
  EXPECT_EQ(ExtText(h, kSgyExtJobNumber, 10), "");
}

// The inputs are writable arrays, so a builder that split lines in place by writing into them
// would change them and fail the checks below.
TEST(SetSgyFileHeader, LeavesItsTextArgumentsUnchanged) {
  char units[] = "Meters";
  char hist[] = "step one\r\nstep two\r\n";
  char text[] = "a\r\nb\n";
  ReelJob a;
  a.v.pos_units = units;
  a.v.proc_hist = hist;
  a.v.title1 = "";
  a.text = text;
  SegyReelHdr h;
  ASSERT_EQ(a.Build(&h), 0);
  EXPECT_STREQ(units, "Meters");
  EXPECT_STREQ(hist, "step one\r\nstep two\r\n");
  EXPECT_STREQ(text, "a\r\nb\n");
  EXPECT_EQ(h.I16(kSgyMeasurementSystem), 1);
}

// Oversized inputs (200 gain points, 60 history lines of 90 characters, long names and titles)
// must be cut to fit. Guard bytes placed right after the header must keep 0xA5.
TEST(SetSgyFileHeader, CardsAreCutAndNothingIsWrittenPastTheHeader) {
  // A header followed by guard bytes: nothing may reach them.
  struct Guarded {
    SegyReelHdr h;
    uint8_t guard[256];
  } g;
  std::memset(g.guard, 0xA5, sizeof g.guard);
  std::vector<double> gain(200, 12345.678);
  std::string long_hist;
  for (int i = 0; i < 60; ++i) long_hist += std::string(90, char('a' + i % 26)) + "\n";
  std::string long_name(300, 'N');
  ReelJob a;
  a.v.gain_pts = gain;
  a.v.proc_hist = long_hist.c_str();
  a.v.source_filename = long_name.c_str();
  a.v.job_number = "JOB-NUMBER-TOO-LONG";
  std::string t1(100, 'T'), t2(100, 'U');
  a.v.title1 = t1.c_str();
  a.v.title2 = t2.c_str();
  a.v.survey_mode = "A survey mode name longer than twenty";
  ASSERT_EQ(a.Build(&g.h), 0);
  for (uint8_t b : g.guard) ASSERT_EQ(b, 0xA5);
  for (int k = 1; k <= 40; ++k) EXPECT_EQ(std::string(g.h.Card(k), 4), CardPrefix(k));
  // The job number is cut to 10 characters on the card but to 9 in the extension field, which
  // keeps a terminating NUL.
  EXPECT_EQ(CardText(g.h, 1), "JOB-NUMBER");
  EXPECT_EQ(CardText(g.h, 2), std::string(69, 'T'));
  // The 76 text characters after the prefix, minus the 23-character label, leave room for 53 N's.
  EXPECT_EQ(CardText(g.h, 18), "SOURCE DATA FILE     = " + std::string(76 - 23, 'N'));
  // The binary header is intact after the text cards ran out.
  EXPECT_EQ(g.h.I16(kSgySamplesPerTrace), 512);
  EXPECT_EQ(g.h.I16(kSgyFormatCode), 3);
  EXPECT_EQ(ExtText(g.h, kSgyExtJobNumber, 10), "JOB-NUMBE");
  EXPECT_EQ(ExtText(g.h, kSgyExtTitle1, 70), std::string(69, 'T'));
  EXPECT_EQ(ExtText(g.h, kSgyExtSurveyMode, 20), "A survey mode name ");
}

// An 80-character history line is cut to 74 characters. CRLF ends each line without leaving a
// stray character or a blank card between them. With an empty source file name, card 18 holds the
// first history line.
TEST(SetSgyFileHeader, HistoryLinesAreCutAt74AndCrLfLeavesNoStrayCharacters) {
  std::string hist = std::string(80, 'h') + "\r\nsecond\r\n";
  ReelJob a;
  a.v.proc_hist = hist.c_str();
  a.v.source_filename = "";
  SegyReelHdr h;
  ASSERT_EQ(a.Build(&h), 0);
  EXPECT_EQ(CardText(h, 18), std::string(74, 'h'));
  EXPECT_EQ(CardText(h, 19), "second");
  EXPECT_EQ(CardText(h, 20), "");
}

// A 60-character title2 is kept whole on card 3 but cut to 19 characters plus a NUL in its
// extension field, and bytes 3499 to 3549 stay zero.
TEST(SetSgyFileHeader, TitleTwoStaysClearOfTheRevisionFields) {
  ReelJob a;
  std::string t2(60, 'X');
  a.v.title2 = t2.c_str();
  SegyReelHdr h;
  ASSERT_EQ(a.Build(&h), 0);
  EXPECT_EQ(ExtText(h, kSgyExtTitle2, 20), std::string(19, 'X'));
  for (int i = 3499; i < 3550; ++i) EXPECT_EQ(h.b[i], 0) << "byte " << i;
  EXPECT_EQ(CardText(h, 3), std::string(60, 'X'));
}

// The interval is window × 1000 / (samples − 1), truncated. For example 32767 samples over 100 ns
// give 3, and 2 samples over 32 ns give 32000, while 33 ns gives 33000, which is too large and
// refused with 2. Fewer than two samples give 0. Status 1 is returned for out-of-range counts, 2
// for a bad window and 3 for a bad format.
TEST(SetSgyFileHeader, SampleIntervalAndRefusals) {
  struct Case {
    long samples;
    int window;
    int format;
    int status;
    int interval;
  };
  const Case cases[] = {
      {512, 100, 3, 0, 195}, {1, 100, 3, 0, 0},        {0, 100, 3, 0, 0},
      {32767, 100, 3, 0, 3}, {32768, 100, 3, 1, 0},    {-1, 100, 3, 1, 0},
      {2, 32, 3, 0, 32000},  {2, 33, 3, 2, 0},         {11, -10, 3, 2, 0},
      {512, 100, 0, 3, 0},   {512, 100, 6, 3, 0},
  };
  for (const Case& c : cases) {
    ReelJob a;
    a.v.num_samples = c.samples;
    a.v.total_time_ns = c.window;
    a.format = c.format;
    SegyReelHdr h;
    // The header is pre-filled with 0x5A so that any write made before a refusal would show in the
    // checks below.
    std::memset(h.b, 0x5A, sizeof h.b);
    EXPECT_EQ(a.Build(&h), c.status) << c.samples << " " << c.window;
    if (c.status == 0) {
      EXPECT_EQ(h.I16(kSgySampleInterval), c.interval) << c.samples << " " << c.window;
      EXPECT_EQ(h.SamplesPerTrace(), c.samples);
    } else {
      EXPECT_EQ(h.b[0], 0x5A) << "header changed on refusal";
      EXPECT_EQ(h.b[kSgyFormatCode], 0x5A);
    }
  }
  EXPECT_STREQ(SetSgyFileHeaderMsg[1], "SetSgyFileHeader() ERROR: Samples per trace must be 0 to 32767.");
}

// Extension counts saturate to the 16-bit range, while card 5 still prints the full value.
TEST(SetSgyFileHeader, ExtensionCountsSaturate) {
  ReelJob a;
  a.v.num_traces = 100000;
  a.v.num_stacks = -70000;
  a.v.pulser_voltage = 1e12;
  SegyReelHdr h;
  ASSERT_EQ(a.Build(&h), 0);
  EXPECT_EQ(h.I16(kSgyExtTraces), 32767);
  EXPECT_EQ(h.I16(kSgyExtStacks), -32768);
  EXPECT_EQ(h.I16(kSgyExtPulserVoltage), 32767);
  EXPECT_EQ(CardText(h, 5), "NUMBER OF TRACES     = 100000");
}

// ---------------------------------------------------------------- trace headers

TEST(SetSgyTraceHeader, FieldsAndSaturatedThousandths) {
  // Pre-filling with 0x77 makes any byte the function leaves unset show as nonzero. The bound on
  // nonzero bytes and the zeros at offsets 48 and 76 show that fields outside those listed are
  // cleared.
  SegyTraceHdr h;
  std::memset(h.b, 0x77, sizeof h.b);
  SetSgyTraceHeader(42, 1.5, -2.25, 1e7, -12, 40000, 195, &h);
  for (int off : {0, 4, 8}) EXPECT_EQ(h.I32(off), 42);
  EXPECT_EQ(h.I32(12), 1);
  EXPECT_EQ(h.I16(28), 100);
  for (int off : {30, 32, 34}) EXPECT_EQ(h.I16(off), 1);
  EXPECT_EQ(h.I32(36), 1500);
  EXPECT_EQ(h.I32(40), -2250);
  EXPECT_EQ(h.I32(44), -2250);
  EXPECT_EQ(h.I16(68), -1000);
  EXPECT_EQ(h.I16(70), -1000);
  // 1e7 × 1000 exceeds INT32_MAX and is clamped to it.
  EXPECT_EQ(h.I32(72), INT32_MAX);  // 1e10 does not wrap
  EXPECT_EQ(h.I16(88), 1);
  EXPECT_EQ(h.I16(104), -12);
  EXPECT_EQ(h.U16(114), 40000);
  EXPECT_EQ(h.U16(116), 195);
  EXPECT_EQ(h.I16(118), 1);
  int nonzero = 0;
  for (int i = 0; i < kSegyTraceHdrBytes; ++i) nonzero += h.b[i] != 0;
  EXPECT_LE(nonzero, 44);  // only the listed fields are set
  EXPECT_EQ(h.I32(48), 0);
  EXPECT_EQ(h.I32(76), 0);

  // -0.0019 gives -1, so the fraction is dropped toward zero, and values beyond the int32 range
  // clamp to INT32_MAX or INT32_MIN.
  const std::pair<double, int32_t> sat[] = {
      {2.5, 2500}, {-0.0019, -1}, {3e6, INT32_MAX}, {-3e6, INT32_MIN}, {2147483.647, 2147483647}};
  for (const auto& [in, out] : sat) EXPECT_EQ(SaturatingThousandths(in), out) << in;
}

// A trace header that states no interval takes the reel header's; one that
// states an interval keeps it, and a reel that states none changes nothing.
struct TraceIntervalCase {
  const char* name;
  int reel, trace, want;
};
void PrintTo(const TraceIntervalCase& c, std::ostream* os) { *os << c.name; }
class StateSegyTraceIntervalRule : public testing::TestWithParam<TraceIntervalCase> {};

// The header is filled with a varying byte pattern so a stray write anywhere shows. Only the
// sample interval may change: a zero in the trace takes the reel's positive interval, and a
// nonzero trace value is kept.
TEST_P(StateSegyTraceIntervalRule, BlankTraceIntervalTakesTheReels) {
  const TraceIntervalCase& c = GetParam();
  SegyReelHdr reel;
  reel.SetI16(kSgySampleInterval, int16_t(c.reel));
  SegyTraceHdr h;
  for (size_t i = 0; i < sizeof h.b; ++i) h.b[i] = uint8_t(i * 7 + 1);
  PutLeU16(h.b + kStrSampleInterval, uint16_t(c.trace));
  SegyTraceHdr before = h;
  StateSegyTraceInterval(reel, h.b);
  EXPECT_EQ(GetLeU16(h.b + kStrSampleInterval), c.want);
  // Nothing else of the trace header changes.
  PutLeU16(before.b + kStrSampleInterval, uint16_t(c.want));
  EXPECT_EQ(std::memcmp(h.b, before.b, sizeof h.b), 0);
}

// A reel interval of 0 or below leaves a blank trace interval at 0, and 40000 counts as stated
// because it is read unsigned.
INSTANTIATE_TEST_SUITE_P(Cases, StateSegyTraceIntervalRule,
                         testing::Values(TraceIntervalCase{"BlankTakesTheReels", 94, 0, 94},
                                         TraceIntervalCase{"StatedIsKept", 94, 120, 120},
                                         TraceIntervalCase{"ReelStatesNone", 0, 0, 0},
                                         TraceIntervalCase{"ReelNegative", -5, 0, 0},
                                         TraceIntervalCase{"LargestReelInterval", 32767, 0, 32767},
                                         TraceIntervalCase{"UnsignedTraceIntervalKept", 94, 40000, 40000}),
                         [](const testing::TestParamInfo<TraceIntervalCase>& i) { return std::string(i.param.name); });

// Every record of a block written goes out by that rule.
TEST(WriteSegyTraceRecords, EveryRecordOfTheBlockStatesTheInterval) {
  // Four records of a 240-byte header plus five 16-bit samples, stating 0, 250, 0 and 0, are
  // written against a reel interval of 94.
  TempDir dir;
  SegyReelHdr reel;
  reel.SetI16(kSgySampleInterval, 94);
  constexpr size_t kRecord = kSegyTraceHdrBytes + 2 * 5;
  std::vector<uint8_t> block(kRecord * 4, 0x11);
  const std::vector<int> stated = {0, 250, 0, 0};
  for (size_t t = 0; t < stated.size(); ++t) PutLeU16(&block[t * kRecord + kStrSampleInterval], uint16_t(stated[t]));
  OutputFile out;
  ASSERT_TRUE(out.Open(dir.File("T.SGY")));
  ASSERT_TRUE(WriteSegyTraceRecords(out, reel, block.data(), block.size(), kRecord));
  ASSERT_TRUE(out.Commit());
  const std::vector<uint8_t> file = ReadFileBytes(dir.File("T.SGY"));
  ASSERT_EQ(file.size(), block.size());
  // The file equals the block even though the block held zeros where the file has 94, so
  // WriteSegyTraceRecords changed the records in place before writing them, and it writes no reel
  // header.
  EXPECT_EQ(file, block);  // the block as written
  const std::vector<int> want = {94, 250, 94, 94};
  for (size_t t = 0; t < want.size(); ++t)
    EXPECT_EQ(GetLeU16(&file[t * kRecord + kStrSampleInterval]), want[t]) << "trace " << t;
}

// Without a reel header (an output that is no SEG-Y file) the records stay
// as they are; with one, a piece after the last whole record is left alone.
TEST(StateSegyTraceIntervals, NoReelChangesNothingAndAPieceIsLeftAlone) {
  // A null reel changes nothing. With a reel, the two whole records get 94, while the trailing
  // piece, which holds a full trace header but not a full record, keeps 0.
  SegyReelHdr reel;
  reel.SetI16(kSgySampleInterval, 94);
  constexpr size_t kRecord = kSegyTraceHdrBytes + 2 * 5;
  std::vector<uint8_t> block(kRecord * 2 + kSegyTraceHdrBytes, 0);
  const std::vector<uint8_t> blank = block;
  StateSegyTraceIntervals(nullptr, block.data(), block.size(), kRecord);
  EXPECT_EQ(block, blank);
  StateSegyTraceIntervals(&reel, block.data(), block.size(), kRecord);
  EXPECT_EQ(GetLeU16(&block[kStrSampleInterval]), 94);
  EXPECT_EQ(GetLeU16(&block[kRecord + kStrSampleInterval]), 94);
  EXPECT_EQ(GetLeU16(&block[2 * kRecord + kStrSampleInterval]), 0) << "a piece that is no whole record";
  // Records shorter than a trace header hold none.
  std::vector<uint8_t> short_records(100, 0);
  // 50-byte records are shorter than a trace header, so no interval field is written into them.
  StateSegyTraceIntervals(&reel, short_records.data(), short_records.size(), 50);
  EXPECT_EQ(short_records, std::vector<uint8_t>(100, 0));
}

// Positions are stored in thousandths, and the integer lag and interval arguments are multiplied
// by 1000. The recording time fields are clamped: 5000 becomes 4000, 400 becomes 366, -1 becomes 0
// and 75 becomes 59, while 30 is kept. "SEISOUT" is written at byte 212.
TEST(SetSuTraceHeader, FieldsClampsAndCreatorTag) {
  SegyTraceHdr h;
  SetSuTraceHeader(7, 1.0, 2.0, 3.0, -4.0, 5.0, 6.0, 3, 512, 2, 5000, 400, -1, 75, 30, &h);
  for (int off : {0, 4, 8}) EXPECT_EQ(h.I32(off), 7);
  EXPECT_EQ(h.I16(28), 200);
  EXPECT_EQ(h.I32(36), 1000);
  for (int off : {40, 44, 52, 56}) EXPECT_EQ(h.I32(off), 2000);
  EXPECT_EQ(h.I32(72), 3000);
  EXPECT_EQ(h.I32(76), -4000);
  EXPECT_EQ(h.I32(80), 5000);
  EXPECT_EQ(h.I32(84), 6000);
  EXPECT_EQ(h.U16(104), 3000);
  EXPECT_EQ(h.U16(114), 512);
  EXPECT_EQ(h.U16(116), 2000);
  EXPECT_EQ(h.I16(118), 0);
  EXPECT_EQ(h.I16(156), 4000);
  EXPECT_EQ(h.I16(158), 366);
  EXPECT_EQ(h.I16(160), 0);
  EXPECT_EQ(h.I16(162), 59);
  EXPECT_EQ(h.I16(164), 30);
  EXPECT_EQ(h.I16(166), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.b + 212), 7), "SEISOUT");
}

// ---------------------------------------------------------------- printers

const char kGoldenReelListing[] =
    "\r\n\r\nSEG-Y reel header for file LINE.SGY:\r\n"
    "number of GPR traces  = 3\r\n"
    "Byte storage order is big-endian (Motorola style)\r\n"
    "C01 JOB17                                                                      \r\n"
    "C02 LINE A                                                                     \r\n"
    "C03 North field                                                                \r\n"
    "C04 25/12/97  (DD/MM/YY)                                                       \r\n"
    "C05 NUMBER OF TRACES     = 3                                                   \r\n"
    "C06 NUMBER OF PTS/TRC    = 512                                                 \r\n"
    "C07 TIMEZERO AT POINT    = 10                                                  \r\n"
    "C08 TOTAL TIME WINDOW    = 100  ns                                             \r\n"
    "C09 STARTING POSITION    = 0.500000                                            \r\n"
    "C10 FINAL POSITION       = 2.500000                                            \r\n"
    "C11 STEP SIZE USED       = 1.000000                                            \r\n"
    "C12 POSITION UNITS       = metres                                              \r\n"
    "C13 NOMINAL FREQUENCY    = 200.000000  MHz                                     \r\n"
    "C14 ANTENNA SEPARATION   = 1.250000                                            \r\n"
    "C15 PULSER VOLTAGE (V)   = 400.700000                                          \r\n"
    "C16 NUMBER OF STACKS     = 64                                                  \r\n"
    "C17 SURVEY MODE          = Reflection                                          \r\n"
    "C18 SOURCE DATA FILE     = LINE1.DT1                                           \r\n"
    "C19 WAVEWORK v. 1.02: dewow                                                    \r\n"
    "C20                                                                            \r\n"
    "C21                                                                            \r\n"
    "C22                                                                            \r\n"
    "C23                                                                            \r\n"
    "C24                                                                            \r\n"
    "C25                                                                            \r\n"
    "C26                                                                            \r\n"
    "C27                                                                            \r\n"
    "C28                                                                            \r\n"
    "C29                                                                            \r\n"
    "C30                                                                            \r\n"
    "C31                                                                            \r\n"
    "C32                                                                            \r\n"
    "C33                                                                            \r\n"
    "C34                                                                            \r\n"
    "C35                                                                            \r\n"
    "C36                                                                            \r\n"
    "C37                                                                            \r\n"
    "C38                                                                            \r\n"
    "C39                                                                            \r\n"
    "C40                                                                            \r\n"
    "NOTE: byte storage order has been reversed for Intel PC use\r\n"
    "SEG-Y job ID         = 0\r\n"
    "line number          = 0\r\n"
    "reel number          = 0\r\n"
    "data traces/record   = 1\r\n"
    "aux. traces/record   = 0\r\n"
    "reel sample interval = 195\r\n"
    "fld. sample interval = 195\r\n"
    "samples per trace    = 512\r\n"
    "orig. samples/trace  = 512\r\n"
    "sample format code   = 3\r\n"
    "CDP fold             = 0\r\n"
    "trace sorting code   = 3\r\n"
    "vertical sum code    = 0\r\n"
    "start sweep freq.    = 0\r\n"
    "end sweep freq.      = 0\r\n"
    "sweep length         = 0\r\n"
    "sweep type code      = 0\r\n"
    "trace no. of sweep ch= 0\r\n"
    "sweep taper length   = 0\r\n"
    "sweep taper length   = 0\r\n"
    "sweep taper type     = 0\r\n"
    "correl. trace code   = 0\r\n"
    "bin. gain rec. code  = 2\r\n"
    "amp. rec. method     = 1\r\n"
    "meas. system code    = 1\r\n"
    "impuls sig. pol. code= 0\r\n"
    "vib. pol. code       = 0\r\n"
    "Unassigned (optional buffer) not displayed\r\n";

// Writes a big-endian file, reads it back so the order is 1, and prints it. The listing must match
// byte for byte, including the CRLF line ends, the 80-column padded cards and the note that the
// byte order was reversed.
TEST(PrintSegyReelHdr, GoldenListingOfABigEndianFile) {
  BatchGuard batch;
  TempDir t;
  ReelJob a;
  SegyReelHdr reel;
  ASSERT_EQ(a.Build(&reel), 0);
  WriteSegyTestFile(t.File("LINE.SGY"), reel, {}, 3, true);
  int order = 0;
  int64_t count = 0;
  SegyReelHdr in;
  ASSERT_EQ(ReadSegyReelHdr(t.File("LINE.SGY").c_str(), &order, &count, &in), 0);
  PrintSegyReelHdr(order, 3, t.File("reel.txt").c_str(), "LINE.SGY", &in);
  EXPECT_EQ(ReadFileText(t.File("reel.txt")), kGoldenReelListing);
}

// The expected text is built with LF line ends and converted to CRLF below, since the file listing
// ends each line with CR LF.
TEST(PrintSegyTraceHdr, GoldenListing) {
  BatchGuard batch;
  TempDir t;
  SegyTraceHdr h;
  SetSgyTraceHeader(5, 1.0, 0.5, 12.25, 3, 40000, 195, &h);
  h.SetI16(96, -7);  // rec group uphole time
  PrintSegyTraceHdr(t.File("trace.txt").c_str(), &h);
  std::string expect =
      "SEG-Y header for trace number 5:\n"
      "trace seq. in reel   = 5\n"
      "field record number  = 5\n"
      "trace num in fld num = 1\n"
      "energy src pt num    = 0\n"
      "CDP ensemble num     = 0\n"
      "trace num in CDP ens = 0\n"
      "trace ID code        = 100\n"
      "num vert sum traces  = 1\n"
      "num horiz sum traces = 1\n"
      "data use             = 1\n"
      "dist from src to rec = 1000\n"
      "rec elev above SL    = 500\n"
      "src elev above SL    = 500\n"
      "src depth below surf = 0\n"
      "rec datum elevation  = 0\n"
      "src datum elevation  = 0\n"
      "water depth at src   = 0\n"
      "water depth at rec   = 0\n"
      "scale factor prev 7  = -1000\n"
      "scale factor next 4  = -1000\n"
      "X source coord       = 12250\n"
      "Y source coord       = 0\n"
      "X group coord        = 0\n"
      "Y group coord        = 0\n"
      "coord units code     = 1\n"
      "weathering velocity  = 0\n"
      "subweathering vel    = 0\n"
      "src uphole time      = 0\n"
      "rec group uphole time= -7\n"
      "src static correction= 0\n"
      "group static correct = 0\n"
      "total static applied = 0\n"
      "lag time A           = 3\n"
      "lag time B           = 0\n"
      "delay record time    = 0\n"
      "mute time--start     = 0\n"
      "mute time--end       = 0\n"
      "num samps in trace   = 40000\n"
      "sample interval      = 195\n"
      "gain type code       = 1\n";
  // Each remaining label is padded to 21 columns and shown as zero.
  for (const char* label :
       {"instrum gain const", "instrum early gain", "correlated (y/n)", "sweep freq start",
        "sweep freq end", "sweep length", "sweep type code", "sweep taper at start",
        "sweep taper at end", "taper type", "alias filter freq", "alias filter slope",
        "notch filter freq", "notch filter slope", "low cut freq", "high cut freq",
        "low cut slope", "high cut slope", "year data recorded", "day of year", "hour of day",
        "minute of hour", "second of minute", "time basis code", "trace wgt factor",
        "geoph grp no roll sw", "geoph grp no trace 1", "geoph grp no last tr", "gap size",
        "overtravel taper code"})
    expect += Fmt("%-21s= 0\n", label);
  expect += "Unassigned (optional buffer) not displayed\n";
  std::string dos;
  for (char c : expect) {
    if (c == '\n') dos += '\r';
    dos += c;
  }
  EXPECT_EQ(ReadFileText(t.File("trace.txt")), dos);
}

// The SU listing starts with its own heading, shows only SU fields, and ends at the seconds line
// without the unassigned-buffer note.
TEST(PrintSuTraceHdr, ListsOnlyTheSuFields) {
  BatchGuard batch;
  TempDir t;
  SegyTraceHdr h;
  SetSuTraceHeader(9, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 1, 256, 2, 1997, 100, 12, 30, 15, &h);
  PrintSuTraceHdr(t.File("su.txt").c_str(), &h);
  std::string text = ReadFileText(t.File("su.txt"));
  EXPECT_EQ(text.rfind("SU header for trace number 9:\r\ntrace seq. in reel   = 9\r\n", 0), 0u);
  for (const char* line : {"rec datum elevation  = 2000\r\n", "Y group coord        = 6000\r\n",
                           "coord units code     = 1\r\n", "lag time A           = 1000\r\n",
                           "sample interval      = 2000\r\n", "year data recorded   = 1997\r\n",
                           "second of minute     = 15\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  for (const char* absent : {"water depth", "static", "sweep", "filter", "time basis", "Unassigned"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  // 27 is the length of the 21-column label, "= 15" and CR LF.
  EXPECT_EQ(text.substr(text.size() - 27), "second of minute     = 15\r\n");
}

// When the destination file cannot be created, the listing goes to standard output, and there each
// line ends with a bare LF instead of CR LF.
TEST(PrintSegyTraceHdr, UncreatableDestinationPrintsToStandardOutput) {
  BatchGuard batch;
  SegyTraceHdr h;
  SetSgyTraceHeader(3, 0, 0, 0, 0, 10, 100, &h);
  ::testing::internal::CaptureStdout();
  PrintSegyTraceHdr("/nonexistent-dir/x/trace.txt", &h);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("SEG-Y header for trace number 3:\n", 0), 0u);
  EXPECT_NE(out.find("Unassigned (optional buffer) not displayed\n"), std::string::npos);
}

}  // namespace
