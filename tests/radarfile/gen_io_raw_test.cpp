#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One stored sample of `type` holding `v`.
std::vector<uint8_t> Stored(int type, double v) {
  std::vector<uint8_t> b(size_t(DataElementBytes(type)));
  switch (type) {
    case ELEM_U8: b[0] = uint8_t(v); break;
    case ELEM_S8: b[0] = uint8_t(int8_t(v)); break;
    case ELEM_U16:
    case ELEM_U12: PutLeU16(b.data(), uint16_t(v)); break;
    case ELEM_S16: PutLeI16(b.data(), int16_t(v)); break;
    case ELEM_U32:
    case ELEM_U24: PutLeU32(b.data(), uint32_t(v)); break;
    case ELEM_S32: PutLeI32(b.data(), int32_t(v)); break;
    case ELEM_F32: PutLeF32(b.data(), float(v)); break;
    case ELEM_F64: PutLeF64(b.data(), v); break;
  }
  return b;
}

struct ConvCase {
  int type;
  int if_image;
  double min, max;  // scaling range given by the caller
  double value;     // the stored sample
  int expected;     // display byte
};

void PrintTo(const ConvCase& c, std::ostream* os) {
  *os << "type " << c.type << (c.if_image ? " image" : " trace") << " [" << c.min << "," << c.max << "] v=" << c.value;
}

// Every element type at its minimum, zero level and maximum in both modes,
// the clamping and NaN handling of scaled data.  Each case is read through
// GetSubImage8 from a one-sample file.
const ConvCase kConversions[] = {
    // type       mode min  max  value  byte
    {ELEM_U8, 0, 0, 0, 0, 0},             {ELEM_U8, 0, 0, 0, 128, 128},         {ELEM_U8, 0, 0, 0, 255, 255},
    {ELEM_U8, 1, 0, 0, 0, 0},             {ELEM_U8, 1, 0, 0, 128, 128},         {ELEM_U8, 1, 0, 0, 255, 255},
    {ELEM_S8, 0, 0, 0, -128, 0},          {ELEM_S8, 0, 0, 0, 0, 128},           {ELEM_S8, 0, 0, 0, 127, 255},
    {ELEM_S8, 1, 0, 0, -128, 0},          {ELEM_S8, 1, 0, 0, 0, 128},           {ELEM_S8, 1, 0, 0, 127, 255},
    {ELEM_U16, 0, 0, 0, 0, 0},            {ELEM_U16, 0, 0, 0, 32768, 128},      {ELEM_U16, 0, 0, 0, 65535, 255},
    {ELEM_U16, 1, 0, 0, 0, 0},            {ELEM_U16, 1, 0, 0, 32768, 128},      {ELEM_U16, 1, 0, 0, 65535, 255},
    {ELEM_S16, 0, 0, 0, -32768, 0},       {ELEM_S16, 0, 0, 0, 0, 128},          {ELEM_S16, 0, 0, 0, 32767, 255},
    {ELEM_S16, 1, 0, 0, -32768, 0},       {ELEM_S16, 1, 0, 0, 0, 128},          {ELEM_S16, 1, 0, 0, 32767, 255},
    {ELEM_U12, 0, 0, 0, 0, 0},            {ELEM_U12, 0, 0, 0, 2048, 128},       {ELEM_U12, 0, 0, 0, 4095, 255},
    {ELEM_U12, 1, 0, 0, 0, 0},            {ELEM_U12, 1, 0, 0, 2048, 128},       {ELEM_U12, 1, 0, 0, 4095, 255},
    {ELEM_U24, 0, 0, 0, 0, 0},            {ELEM_U24, 0, 0, 0, 8388608, 128},    {ELEM_U24, 0, 0, 0, 16777215, 255},
    {ELEM_U24, 1, 0, 0, 0, 0},            {ELEM_U24, 1, 0, 0, 8388608, 128},    {ELEM_U24, 1, 0, 0, 16777215, 255},
    // 32-bit integers in trace mode: the full range when none is given.
    {ELEM_U32, 0, 0, 0, 0, 0},            {ELEM_U32, 0, 0, 0, 2147483648.0, 127}, {ELEM_U32, 0, 0, 0, 4294967295.0, 255},
    {ELEM_U32, 1, 0, 0, 0, 0},            {ELEM_U32, 1, 0, 0, 2147483648.0, 128}, {ELEM_U32, 1, 0, 0, 4294967295.0, 255},
    {ELEM_S32, 0, 5, 5, -2147483648.0, 0}, {ELEM_S32, 0, 5, 5, 0, 127},         {ELEM_S32, 0, 5, 5, 2147483647.0, 255},
    {ELEM_S32, 1, 0, 0, -2147483648.0, 0}, {ELEM_S32, 1, 0, 0, 0, 127},         {ELEM_S32, 1, 0, 0, 2147483647.0, 255},
    // ... and the caller's range when given, clamped outside it.
    {ELEM_S32, 0, -100, 100, -100, 0},    {ELEM_S32, 0, -100, 100, 0, 127},     {ELEM_S32, 0, -100, 100, 100, 255},
    {ELEM_S32, 0, -100, 100, -5000, 0},   {ELEM_S32, 0, -100, 100, 5000, 255},  {ELEM_U32, 0, 1000, 2000, 1500, 127},
    // Floats: scaled and clamped in both modes; NaN takes the byte of 0.
    {ELEM_F32, 0, -1, 1, -1, 0},          {ELEM_F32, 0, -1, 1, 0, 127},         {ELEM_F32, 0, -1, 1, 1, 255},
    {ELEM_F32, 1, -1, 1, -1, 0},          {ELEM_F32, 1, -1, 1, 0, 127},         {ELEM_F32, 1, -1, 1, 1, 255},
    {ELEM_F32, 0, -1, 1, 7.5, 255},       {ELEM_F32, 0, -1, 1, -7.5, 0},        {ELEM_F32, 0, -1, 1, kInf, 255},
    {ELEM_F32, 0, -1, 1, -kInf, 0},       {ELEM_F32, 0, -1, 1, kNaN, 127},      {ELEM_F32, 1, 0, 10, kNaN, 0},
    {ELEM_F64, 0, -2, 2, -2, 0},          {ELEM_F64, 0, -2, 2, 0, 127},         {ELEM_F64, 0, -2, 2, 2, 255},
    {ELEM_F64, 1, -2, 2, -2, 0},          {ELEM_F64, 1, -2, 2, 0, 127},         {ELEM_F64, 1, -2, 2, 2, 255},
    {ELEM_F64, 0, -2, 2, 1e300, 255},     {ELEM_F64, 1, -2, 2, -1e300, 0},      {ELEM_F64, 0, -2, 2, kNaN, 127},
    {ELEM_F64, 1, -10, -5, kNaN, 255},    {ELEM_F64, 0, 0, 1e-3, 5e-4, 127},    {ELEM_F64, 1, 0, 255, 100.9, 100},
};

TEST(GetSubImage8, ConversionTable) {
  TempDir dir;
  std::string path = dir.File("one.raw");
  for (const ConvCase& c : kConversions) {
    WriteFileBytes(path, Stored(c.type, c.value));
    GprImage8 img(1, 1);
    img[0][0] = 0x5A;
    int status = GetSubImage8(path.c_str(), c.type, c.if_image, c.min, c.max, 0, 0, 0, 0, 0, 0, 1, 1, 1, &img);
    ASSERT_EQ(status, 0) << testing::PrintToString(c);
    EXPECT_EQ(img[0][0], c.expected) << testing::PrintToString(c);
  }
}

// ---------------------------------------------------------------- raw files
// `traces` records of `thdr` header bytes and `samples` int16 samples after
// a file header of `fhdr` bytes; sample i of record t holds t * 100 + i.
std::vector<uint8_t> RawInt16File(int fhdr, int thdr, int samples, int traces) {
  std::vector<uint8_t> f(size_t(fhdr) + size_t(traces) * size_t(thdr + 2 * samples), 0xEE);
  for (int t = 0; t < traces; ++t)
    for (int i = 0; i < samples; ++i)
      PutLeI16(&f[size_t(fhdr) + size_t(t) * size_t(thdr + 2 * samples) + size_t(thdr + 2 * i)], int16_t(t * 100 + i));
  return f;
}

TEST(GetGprSubGrid, CopiesWholeSegyRecordsAsStored) {
  TempDir dir;
  SegyFixture s;
  s.format = 3;  // 16-bit integers
  s.samples = 50;
  s.traces = 6;
  s.big_endian = true;
  std::vector<uint8_t> f = MakeSegyFile(s);
  WriteFileBytes(dir.File("s.sgy"), f);
  GprGrid<int16_t> grid(4, 170 + 3);
  ASSERT_EQ(GetGprSubGrid(dir.File("s.sgy").c_str(), ELEM_S16, 3600, 240, 2, 50, 4, grid.num_rows, ViewOf(grid)), 0);
  for (int c = 0; c < 4; ++c) {
    const uint8_t* rec = f.data() + 3600 + size_t(c + 2) * 340;
    ASSERT_EQ(std::memcmp(grid[c], rec, 340), 0) << "column " << c;  // 120 header words, then samples
    EXPECT_EQ(grid[c][170], 0);
  }
  // Records exactly as wide as the grid are read in one run.
  GprGrid<int16_t> tight(6, 170);
  ASSERT_EQ(GetGprSubGrid(dir.File("s.sgy").c_str(), ELEM_S16, 3600, 240, 0, 50, 6, 170, ViewOf(tight)), 0);
  EXPECT_EQ(std::memcmp(tight[0], f.data() + 3600, 6 * 340), 0);
}

TEST(GetGprSubGrid, Statuses) {
  TempDir dir;
  WriteFileBytes(dir.File("r.raw"), RawInt16File(16, 4, 32, 10));
  std::string f = dir.File("r.raw");
  GprGrid<int16_t> g(10, 40);
  GprGrid<float> gf(10, 40);
  GprGrid<int32_t> g4(10, 40);
  struct Case {
    const char* what;
    std::string file;
    int type;
    int64_t thdr, first, cols, rows;
    GprGridView view;
    int status;
  };
  const Case cases[] = {
      {"reads", f, ELEM_S16, 4, 0, 10, 34, ViewOf(g), 0},
      {"header not whole samples", f, ELEM_F32, 6, 0, 1, 40, ViewOf(gf), 8},
      {"invalid type", f, 7, 4, 0, 1, 40, ViewOf(g), 7},
      {"grid of another width", f, ELEM_S16, 4, 0, 1, 34, ViewOf(g4), 7},
      {"rows below record", f, ELEM_S16, 4, 0, 1, 33, ViewOf(g), 4},
      {"no grid", f, ELEM_S16, 4, 0, 1, 34, GprGridView{}, 6},
      {"missing file", dir.File("none"), ELEM_S16, 4, 0, 1, 34, ViewOf(g), 1},
      {"past the end", f, ELEM_S16, 4, 5, 6, 34, ViewOf(g), 3},
      {"negative first trace", f, ELEM_S16, 4, -1, 2, 34, ViewOf(g), 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetGprSubGrid(c.file.c_str(), c.type, 16, c.thdr, c.first, 32, c.cols, c.rows, c.view), c.status)
        << c.what;
  ASSERT_EQ(GetGprSubGrid(f.c_str(), ELEM_S16, 16, 4, 3, 32, 2, 40, ViewOf(g)), 0);
  EXPECT_EQ(g[0][2], 300);   // after two header words
  EXPECT_EQ(g[1][33], 431);
}

// Records shown in each column and the status of the read.
struct RawRun {
  std::vector<int> records;
  int status;
};

TEST(GetSubImage8, TraceModeSkipsAndStatuses) {
  // Records of 8 unsigned 16-bit samples; sample 0 of record t holds t in
  // its high byte, so the display byte names the record.
  auto shown = [](int traces, int64_t first, int64_t last, int64_t skip, int64_t cols) {
    TempDir dir;
    std::vector<uint8_t> f(size_t(traces) * 16, 0);
    for (int t = 0; t < traces; ++t) f[size_t(t) * 16 + 1] = uint8_t(t);
    WriteFileBytes(dir.File("r.raw"), f);
    GprImage8 img(1, cols);
    RawRun r;
    r.status = GetSubImage8(dir.File("r.raw").c_str(), ELEM_U16, 0, 0, 0, 0, 0, first, last, skip, 0, 8, cols, 1, &img);
    for (int64_t c = 0; c < cols; ++c) r.records.push_back(img[0][c]);
    return r;
  };
  RawRun r = shown(20, 0, 19, 4, 5);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.records, (std::vector<int>{0, 5, 10, 15, 19}));
  // A skip that meets the end of the file after the last column reports a
  // short read (unlike the DZT image reader, which keeps 0).
  r = shown(10, 0, 12, 3, 3);
  EXPECT_EQ(r.records, (std::vector<int>{0, 4, 8}));
  EXPECT_EQ(r.status, 2);
  r = shown(10, 0, 12, 3, 4);
  EXPECT_EQ(r.status, 3);
  r = shown(10, 4, 9, 0, 3);
  EXPECT_EQ(r.records, (std::vector<int>{4, 5, 6}));
}

TEST(GetSubImage8, ImageModeReadsRowsAndStaysInsideTheRecord) {
  TempDir dir;
  // 6 rows of 10 int16 samples after a 2-byte row header.
  WriteFileBytes(dir.File("img.raw"), RawInt16File(8, 2, 10, 6));
  std::string f = dir.File("img.raw");
  GprImage8 img(3, 10);
  ASSERT_EQ(GetSubImage8(f.c_str(), ELEM_S16, 1, 0, 0, 8, 2, 0, 5, 1, 0, 512, 10, 3, &img), 0);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 10; ++col)
      EXPECT_EQ(img[row][col], (row * 2 * 100 + col + 32768) / 256) << row << "," << col;
  // Columns may not start inside the record: there is nothing after it.
  EXPECT_EQ(GetSubImage8(f.c_str(), ELEM_S16, 1, 0, 0, 8, 2, 0, 5, 0, 1, 512, 10, 3, &img), 4);
}

TEST(GetSubImage8, RefusesBadRequests) {
  TempDir dir;
  WriteFileBytes(dir.File("r.raw"), RawInt16File(0, 0, 512, 4));
  std::string f = dir.File("r.raw");
  GprImage8 img(512, 4);
  struct Case {
    const char* what;
    int type;
    double min, max;
    int64_t first_trace, first_samp, rows;
    int status;
  };
  const Case cases[] = {
      {"window past the trace", ELEM_S16, 0, 0, 0, 10, 503, 4},
      {"window up to the trace end", ELEM_S16, 0, 0, 0, 10, 502, 0},
      {"negative first sample", ELEM_S16, 0, 0, 0, -1, 10, 4},
      {"negative first trace", ELEM_S16, 0, 0, -1, 0, 10, 3},
      {"first trace far past the file", ELEM_S16, 0, 0, int64_t(1) << 60, 0, 10, 3},
      {"float without range", ELEM_F32, 1, 1, 0, 0, 10, 8},
      {"double with NaN range", ELEM_F64, kNaN, 1, 0, 0, 10, 8},
      {"invalid type", 9, 0, 0, 0, 0, 10, 6},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetSubImage8(f.c_str(), c.type, 0, c.min, c.max, 0, 0, c.first_trace, 3, 0, c.first_samp, 512, 4,
                           c.rows, &img),
              c.status)
        << c.what;
  EXPECT_EQ(GetSubImage8(f.c_str(), ELEM_S16, 0, 0, 0, 0, 0, 0, 3, 0, 0, 512, 4, 10, nullptr), 7);
  EXPECT_EQ(GetSubImage8(dir.File("none").c_str(), ELEM_S16, 0, 0, 0, 0, 0, 0, 3, 0, 0, 512, 4, 10, &img), 1);
}

// The file header of a raw file is its first bytes, whole or not at all.
TEST(ReadRawFileHeader, GivesTheFirstBytesWholeOrAStatus) {
  TempDir dir;
  std::vector<uint8_t> bytes(300);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + 1);
  WriteFileBytes(dir.File("raw.dat"), bytes);
  struct Case {
    const char* what;
    std::string file;
    int64_t bytes;
    int status;
    size_t size;
  };
  const Case cases[] = {
      {"no header", dir.File("raw.dat"), 0, 0, 0},
      {"part of the file", dir.File("raw.dat"), 64, 0, 64},
      {"the whole file", dir.File("raw.dat"), 300, 0, 300},
      {"longer than the file", dir.File("raw.dat"), 301, 2, 0},
      {"no such file", dir.File("none.dat"), 16, 1, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> header(5, 0xEE);
    EXPECT_EQ(ReadRawFileHeader(c.file.c_str(), c.bytes, &header), c.status) << c.what;
    ASSERT_EQ(header.size(), c.size) << c.what;
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin())) << c.what;
  }
}

TEST(ReadRawFileHeader, RefusesAHeaderBeyondTheMemory) {
  TempDir dir;
  WriteFileBytes(dir.File("raw.dat"), std::vector<uint8_t>(size_t(3) << 20, 1));
  setenv("GPR_MEMORY_MB", "2", 1);
  std::vector<uint8_t> header;
  const int over = ReadRawFileHeader(dir.File("raw.dat").c_str(), int64_t(3) << 20, &header);
  const int under = ReadRawFileHeader(dir.File("raw.dat").c_str(), int64_t(1) << 20, &header);
  unsetenv("GPR_MEMORY_MB");
  EXPECT_EQ(over, 3);
  EXPECT_EQ(under, 0);
}

}  // namespace
