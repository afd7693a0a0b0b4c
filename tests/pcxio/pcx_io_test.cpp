// The PCX coder: header bytes, run coding of rows, the run decoder with its
// pending run, and round trips through both.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "pcx_io.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }

int U16At(const PcxHdr& h, int offset) { return h.bytes[offset] | (h.bytes[offset + 1] << 8); }

// A row of `n` copies of `v`.
Bytes Same(std::size_t n, uint8_t v) { return Bytes(n, v); }

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Plain reference decoder for whole rows: a count byte repeats the next
// byte, any other byte is one pixel.
Bytes RefDecode(const Bytes& coded) {
  Bytes out;
  for (std::size_t i = 0; i < coded.size(); ++i) {
    if ((coded[i] & 0xC0) == 0xC0 && i + 1 < coded.size()) {
      out.insert(out.end(), coded[i] & 0x3F, coded[i + 1]);
      ++i;
    } else {
      out.push_back(coded[i]);
    }
  }
  return out;
}

// Every decoder test starts and ends without a pending run.
template <class Base>
class WithFreshDecoder : public Base {
 protected:
  void SetUp() override { PcxResetRun(); }
  void TearDown() override { PcxResetRun(); }
};
using PcxDecoder = WithFreshDecoder<::testing::Test>;

// ---------------------------------------------------------------- header

// A header field: its offset, its size in bytes (1 or 2) and its value.
struct Field {
  int offset, size, value;
};

// Checks the fields and that every byte outside them is zero.
void ExpectHeader(const PcxHdr& h, std::initializer_list<Field> fields) {
  std::vector<bool> listed(kPcxHeaderSize, false);
  for (const Field& f : fields) {
    const int got = f.size == 1 ? h.bytes[f.offset] : U16At(h, f.offset);
    EXPECT_EQ(got, f.value) << "field at offset " << f.offset;
    for (int i = 0; i < f.size; ++i) listed[f.offset + i] = true;
  }
  for (std::size_t i = 0; i < kPcxHeaderSize; ++i) {
    if (!listed[i]) {
      EXPECT_EQ(h.bytes[i], 0) << "byte " << i;
    }
  }
}

TEST(SetPcxHeader, FillsEveryFieldOfAnImageHeader) {
  PcxHdr h;
  h.bytes.fill(0xEE);  // the header is cleared before it is filled
  SetPcxHeader(8, 0, 0, 36, 22, 37, 23, 1, 37, 1, 37, 23, &h);
  ExpectHeader(h, {{0, 1, 10}, {1, 1, 5}, {2, 1, 1}, {3, 1, 8}, {4, 2, 0}, {6, 2, 0},
                   {8, 2, 36}, {10, 2, 22}, {12, 2, 37}, {14, 2, 23}, {65, 1, 1},
                   {66, 2, 37},  // an odd width stays odd
                   {68, 2, 1}, {70, 2, 37}, {72, 2, 23}});
}

TEST(SetPcxHeader, SixteenBitFieldsAreLittleEndianAndKeepTheLowBits) {
  PcxHdr h;
  SetPcxHeader(8, 0x1234, 0x10002, 0xABCD, 0x2FFFF, 0x0102, 0x0304, 3, 0x0506, 2, 0x0708,
               0x090A, &h);
  EXPECT_EQ(h.bytes[4], 0x34);
  EXPECT_EQ(h.bytes[5], 0x12);
  ExpectHeader(h, {{0, 1, 10}, {1, 1, 5}, {2, 1, 1}, {3, 1, 8}, {4, 2, 0x1234}, {6, 2, 2},
                   {8, 2, 0xABCD}, {10, 2, 0xFFFF}, {12, 2, 0x0102}, {14, 2, 0x0304},
                   {65, 1, 3}, {66, 2, 0x0506}, {68, 2, 2}, {70, 2, 0x0708}, {72, 2, 0x090A}});
}

// ---------------------------------------------------------------- encoder

struct EncodeCase {
  const char* name;
  Bytes row;
  Bytes coded;
};

class PcxEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(PcxEncode, WritesTheExpectedBytes) {
  const EncodeCase& c = GetParam();
  Bytes out;
  const std::size_t written = PcxEncodeLine(c.row.data(), out, c.row.size());
  EXPECT_EQ(written, c.coded.size());
  EXPECT_EQ(out, c.coded);
  EXPECT_LE(written, 2 * c.row.size());
  EXPECT_EQ(RefDecode(out), c.row);
}

Bytes Alternating(std::size_t n, uint8_t a, uint8_t b) {
  Bytes r(n);
  for (std::size_t i = 0; i < n; ++i) r[i] = i % 2 ? b : a;
  return r;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PcxEncode,
    ::testing::Values(
        EncodeCase{"Empty", {}, {}},
        EncodeCase{"TenZeros", Same(10, 0), {0xCA, 0x00}},
        EncodeCase{"LowHighLow", {0x00, 0x41, 0x05}, {0x00, 0xC1, 0x41, 0x05}},
        EncodeCase{"SingleBelow40h", {0x3F}, {0x3F}},
        EncodeCase{"SingleOf40h", {0x40}, {0xC1, 0x40}},
        EncodeCase{"SingleOfBFh", {0xBF}, {0xC1, 0xBF}},
        EncodeCase{"SingleOfC0h", {0xC0}, {0xC1, 0xC0}},
        EncodeCase{"SingleOfFFh", {0xFF}, {0xC1, 0xFF}},
        EncodeCase{"PairOfLowBytes", {7, 7}, {0xC2, 7}},
        EncodeCase{"RunOf62", Same(62, 3), {0xFE, 3}},
        EncodeCase{"RunOf63", Same(63, 3), {0xFF, 3}},
        EncodeCase{"RunOf64", Same(64, 3), {0xFF, 3, 3}},
        EncodeCase{"RunOf64High", Same(64, 0xC8), {0xFF, 0xC8, 0xC1, 0xC8}},
        EncodeCase{"RunOf65", Same(65, 3), {0xFF, 3, 0xC2, 3}},
        EncodeCase{"RunOf126", Same(126, 9), {0xFF, 9, 0xFF, 9}},
        EncodeCase{"HundredOfFFh", Same(100, 0xFF), {0xFF, 0xFF, 0xE5, 0xFF}},
        EncodeCase{"RunsMeet", Cat({Same(3, 1), Same(2, 0xD0), {0x20}}),
                   {0xC3, 1, 0xC2, 0xD0, 0x20}},
        EncodeCase{"AlternatingC5C6",
                   Alternating(9, 0xC5, 0xC6),
                   {0xC1, 0xC5, 0xC1, 0xC6, 0xC1, 0xC5, 0xC1, 0xC6, 0xC1, 0xC5, 0xC1, 0xC6,
                    0xC1, 0xC5, 0xC1, 0xC6, 0xC1, 0xC5}}),
    [](const ::testing::TestParamInfo<EncodeCase>& i) { return std::string(i.param.name); });

TEST(PcxEncodeLine, AppendsAfterWhatTheVectorHolds) {
  Bytes out = {0x0A, 0x05};
  const Bytes row = {1, 1, 1, 0x80};
  EXPECT_EQ(PcxEncodeLine(row.data(), out, row.size()), 4u);
  EXPECT_EQ(out, (Bytes{0x0A, 0x05, 0xC3, 1, 0xC1, 0x80}));
  // A second row starts its own runs: the last pixel of the first row and
  // the first of the second are equal but not joined.
  const Bytes next = {0x80, 0x80};
  EXPECT_EQ(PcxEncodeLine(next.data(), out, next.size()), 2u);
  EXPECT_EQ(out, (Bytes{0x0A, 0x05, 0xC3, 1, 0xC1, 0x80, 0xC2, 0x80}));
}

TEST(PcxEncodeLine, WorstCaseIsTwiceTheWidth) {
  const Bytes row = Alternating(1001, 0xC5, 0xC6);
  Bytes out;
  EXPECT_EQ(PcxEncodeLine(row.data(), out, row.size()), 2 * row.size());
}

TEST(PcxEncodeLine, EncodesOnlyTheFirstNPixels) {
  const Bytes row = {5, 5, 5, 9, 9};
  Bytes out;
  EXPECT_EQ(PcxEncodeLine(row.data(), out, 3), 2u);
  EXPECT_EQ(out, (Bytes{0xC3, 5}));
}

// ---------------------------------------------------------------- decoder

// Decodes n pixels, expecting the buffer to be filled.
Bytes ReadFull(std::istream& in, int n) {
  Bytes buf(std::size_t(n), 0xEE);
  const int got = PcxReadRun(buf.data(), n, in);
  EXPECT_EQ(got, n) << "the decoder did not fill a buffer of " << n;
  return buf;
}

TEST_F(PcxDecoder, KeepsTheRestOfARunForTheNextCall) {
  std::istringstream in(AsText({0xCA, 0x00, 0x07, 0xC2, 0x41}));
  EXPECT_EQ(ReadFull(in, 4), Same(4, 0));
  EXPECT_EQ(ReadFull(in, 8), (Bytes{0, 0, 0, 0, 0, 0, 0x07, 0x41}));
  // One pixel of the last run is still pending, and the stream is at its end.
  EXPECT_EQ(ReadFull(in, 1), Bytes{0x41});
  uint8_t one;
  EXPECT_EQ(PcxReadRun(&one, 1, in), -1);
}

// A run that crosses a row end (written by an encoder that does not cut runs
// at rows) is split between the rows.
TEST_F(PcxDecoder, SplitsARunCrossingALineEnd) {
  std::istringstream in(AsText({0x01, 0x02, 0xC8, 0xD4, 0x03}));
  EXPECT_EQ(ReadFull(in, 5), (Bytes{1, 2, 0xD4, 0xD4, 0xD4}));
  EXPECT_EQ(ReadFull(in, 5), Same(5, 0xD4));
  EXPECT_EQ(ReadFull(in, 1), Bytes{3});
}

// A full buffer does not read ahead: the last row of an image decodes even
// when nothing follows it.
TEST_F(PcxDecoder, AFullBufferReadsNoFurther) {
  std::istringstream in(AsText({0xC6, 0x10}));
  EXPECT_EQ(ReadFull(in, 6), Same(6, 0x10));
  EXPECT_EQ(ReadFull(in, 0), Bytes{});
}

struct TruncatedCase {
  const char* name;
  Bytes stream;
  int n;
};

class PcxDecoderTruncated : public WithFreshDecoder<::testing::TestWithParam<TruncatedCase>> {};

TEST_P(PcxDecoderTruncated, ReportsAFailure) {
  std::istringstream in(AsText(GetParam().stream));
  std::vector<uint8_t> buf(GetParam().n);
  EXPECT_EQ(PcxReadRun(buf.data(), GetParam().n, in), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, PcxDecoderTruncated,
    ::testing::Values(TruncatedCase{"Empty", {}, 1},
                      TruncatedCase{"CountWithoutValue", {0xC5}, 3},
                      TruncatedCase{"PixelsShortOfTheRow", {0x01, 0x02}, 3},
                      TruncatedCase{"RunShortOfTheRow", {0xC4, 0x09}, 5}),
    [](const ::testing::TestParamInfo<TruncatedCase>& i) { return std::string(i.param.name); });

TEST_F(PcxDecoder, ACountOfZeroStoresNothing) {
  std::istringstream in(AsText({0xC0, 0x55, 0x06}));
  EXPECT_EQ(ReadFull(in, 1), Bytes{0x06});
}

TEST_F(PcxDecoder, ResetForgetsThePendingRun) {
  std::istringstream first(AsText({0xCA, 0x33}));
  ReadFull(first, 3);
  PcxResetRun();
  std::istringstream second(AsText({0x01, 0x02, 0x03}));
  EXPECT_EQ(ReadFull(second, 3), (Bytes{1, 2, 3}));
}

TEST_F(PcxDecoder, WithoutResetThePendingRunCarriesOverToAnotherStream) {
  std::istringstream first(AsText({0xC5, 0x33}));
  ReadFull(first, 3);
  std::istringstream second(AsText({0x01}));
  EXPECT_EQ(ReadFull(second, 3), (Bytes{0x33, 0x33, 0x01}));
}

// A stream buffer whose reads fail with an exception, as a failing device.
struct FailingBuf : std::streambuf {
  int_type underflow() override { throw std::ios_base::failure("device error"); }
};

TEST_F(PcxDecoder, AFailingStreamIsReportedAndCleared) {
  FailingBuf fb;
  std::istream in(&fb);
  uint8_t buf[4];
  EXPECT_EQ(PcxReadRun(buf, 4, in), -1);
  EXPECT_TRUE(in.good());
}

// ---------------------------------------------------------------- round trips

struct RoundTripCase {
  const char* name;
  std::size_t width;
  int distinct;  // values drawn from 0..distinct-1, shifted up by `base`
  int base;
  int run_bias;  // percent chance a pixel repeats its left neighbour
  int chunk;     // decoder buffer size
};

class PcxRoundTrip : public WithFreshDecoder<::testing::TestWithParam<RoundTripCase>> {};

TEST_P(PcxRoundTrip, RowsComeBackUnchanged) {
  const RoundTripCase& c = GetParam();
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> value(0, c.distinct - 1), pct(0, 99);
  constexpr int kRows = 40;
  Bytes image(c.width * kRows);
  for (std::size_t i = 0; i < image.size(); ++i) {
    const bool repeat = i % c.width != 0 && pct(rng) < c.run_bias;
    image[i] = repeat ? image[i - 1] : uint8_t(c.base + value(rng));
  }
  Bytes coded;
  for (int r = 0; r < kRows; ++r) {
    const std::size_t w = PcxEncodeLine(image.data() + r * c.width, coded, c.width);
    EXPECT_LE(w, 2 * c.width);
  }
  std::istringstream in(AsText(coded));
  Bytes back(image.size());
  std::size_t at = 0;
  while (at < back.size()) {
    const int want = int(std::min<std::size_t>(c.chunk, back.size() - at));
    const int got = PcxReadRun(back.data() + at, want, in);
    ASSERT_EQ(got, want) << "at pixel " << at;
    at += std::size_t(got);
  }
  EXPECT_EQ(back, image);
  EXPECT_EQ(in.peek(), std::char_traits<char>::eof()) << "bytes left after the last row";
}

INSTANTIATE_TEST_SUITE_P(
    Images, PcxRoundTrip,
    ::testing::Values(RoundTripCase{"NoisyRowByRow", 37, 256, 0, 0, 37},
                      RoundTripCase{"LongRunsRowByRow", 301, 3, 0, 97, 301},
                      RoundTripCase{"HighValuesOddChunks", 128, 64, 192, 60, 7},
                      RoundTripCase{"LowValuesWholeImage", 64, 64, 0, 50, 64 * 40},
                      RoundTripCase{"OnePixelRows", 1, 256, 0, 0, 3},
                      RoundTripCase{"FlatRowsByteByByte", 200, 1, 0xC0, 100, 1}),
    [](const ::testing::TestParamInfo<RoundTripCase>& i) { return std::string(i.param.name); });

}  // namespace
