/*
 * Exercises the DZT radar-file readers and writer against files built byte by byte from DztFixture
 * layouts. Reader tests write a fixture into a TempDir, call GetDztChSubGrid8/16 or
 * GetDztChSubImage8, and compare each cell with FileSample, which recomputes the expected sample
 * from the fixture bytes without going through any reader. Refusal tests run tables of bad
 * requests and pin the exact status each one returns. Writer tests check SaveDztFile's padding,
 * trace marks and header bytes, that a write failing under a file-size limit leaves an older file
 * in place, and that DztTraceWriter produces the same bytes into a caller-owned OutputFile.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "fixtures.h"
#include "output_safety.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

// Sample `i` of channel `ch`, scan `t`, straight from a fixture's bytes.
uint32_t FileSample(const std::vector<uint8_t>& f, const DztFixture& s, int t, int ch, int i) {
  int sb = s.bits / 8;
  // One header block per channel comes first, then scans stored channel after channel. For
  // example, with 2 channels, 1024-byte headers, 32 samples and 16 bits, trace 1, channel 1,
  // sample 3 sits at 2048 + ((1*2+1)*32+3)*2 = 2246.
  size_t at = size_t(s.channels) * size_t(s.header_bytes) +
              ((size_t(t) * size_t(s.channels) + size_t(ch)) * size_t(s.samples) + size_t(i)) * size_t(sb);
  uint32_t v = 0;
  // Bytes are joined little-endian, low byte first, so a 16-bit sample of bytes 0x34, 0x12 reads
  // as 0x1234.
  for (int b = 0; b < sb; ++b) v |= uint32_t(f[at + size_t(b)]) << (8 * b);
  return v;
}

// One reader request against one fixture layout: the first five fields shape the file, the last
// four choose the channel, the starting trace, the number of columns and how many rows beyond the
// scan length the grid gets.
struct GridCase {
  int bits, channels, header_bytes, samples, traces;
  int channel, first_trace, cols, extra_rows;
};

// gtest uses this to print a parameter, so a failing case is reported by its layout rather than as
// raw bytes.
void PrintTo(const GridCase& c, std::ostream* os) {
  *os << c.bits << "bit_" << c.channels << "ch_hdr" << c.header_bytes << "_ch" << c.channel << "_from"
      << c.first_trace << "_rows+" << c.extra_rows;
}

class DztGridReaders : public testing::TestWithParam<GridCase> {};

template <typename T>
void ReadAndCompare(const GridCase& c, const std::string& path, const std::vector<uint8_t>& f, const DztFixture& s) {
  // Rows number samples plus extra_rows, so the reader is given a grid taller than one scan.
  GprGrid<T> grid(c.cols, c.samples + c.extra_rows);
  // The readers take concrete grid types, so the template casts its grid to the type that matches
  // its sample size; T is only ever uint8_t or uint16_t here.
  int status = sizeof(T) == 1 ? GetDztChSubGrid8(path.c_str(), c.channel, c.first_trace, c.cols, grid.num_rows,
                                                 reinterpret_cast<GprGrid<uint8_t>*>(&grid))
                              : GetDztChSubGrid16(path.c_str(), c.channel, c.first_trace, c.cols, grid.num_rows,
                                                  reinterpret_cast<GprGrid<uint16_t>*>(&grid));
  // An ASSERT failure inside this void helper returns from the helper only, which ends the test
  // body because nothing follows the call.
  ASSERT_EQ(status, 0);
  for (int col = 0; col < c.cols; ++col)
    for (int i = 0; i < c.samples; ++i)
      ASSERT_EQ(grid[col][i], FileSample(f, s, c.first_trace + col, c.channel, i)) << "col " << col << " row " << i;
  // Rows past the last sample are expected to still hold 0 after the read, so the reader must not
  // write beyond one scan.
  for (int col = 0; col < c.cols; ++col)
    for (int i = c.samples; i < grid.num_rows; ++i) ASSERT_EQ(grid[col][i], 0) << "rows past the scan are untouched";
}

TEST_P(DztGridReaders, ReadTheSelectedChannelOfEachScan) {
  const GridCase& c = GetParam();
  DztFixture s;
  s.bits = c.bits;
  s.channels = c.channels;
  s.header_bytes = c.header_bytes;
  s.samples = c.samples;
  s.traces = c.traces;
  TempDir dir;
  std::string path = dir.File("g.dzt");
  std::vector<uint8_t> f = MakeDztFile(s);
  WriteFileBytes(path, f);
  // The 8-bit reader is used only for 8-bit layouts, because the tests below show each reader
  // refuses the other width with status 7.
  if (c.bits == 8)
    ReadAndCompare<uint8_t>(c, path, f, s);
  else
    ReadAndCompare<uint16_t>(c, path, f, s);
}

// The cases cover one to three channels, a 512-byte header, non-zero first traces, a last channel,
// and extra rows.
INSTANTIATE_TEST_SUITE_P(Layouts, DztGridReaders,
                         testing::Values(GridCase{8, 1, 1024, 64, 40, 0, 0, 40, 0},
                                         GridCase{16, 1, 1024, 128, 30, 0, 5, 20, 0},
                                         GridCase{16, 1, 1024, 128, 30, 0, 5, 20, 7},
                                         GridCase{8, 2, 1024, 32, 20, 1, 3, 17, 0},
                                         GridCase{16, 3, 1024, 64, 12, 2, 0, 12, 3},
                                         GridCase{16, 1, 512, 64, 10, 0, 2, 8, 0},
                                         // Runs longer than one read block.
                                         GridCase{16, 2, 1024, 1024, 700, 1, 1, 699, 0}));

// Statuses pinned here: 0 success, 4 too few rows, 7 wrong reader width, 8 a header failure, 10 a
// trace range outside the file.
TEST(DztGridReaders, RefuseRequestsTheFileCannotMeet) {
  TempDir dir;
  DztFixture s16;
  s16.traces = 100;
  s16.channels = 2;
  // This file has 100 traces in 2 channels and 16-bit samples; the 63-row case shows its scans are
  // 64 samples long.
  WriteFileBytes(dir.File("a16.dzt"), MakeDztFile(s16));
  DztFixture s8;
  s8.bits = 8;
  WriteFileBytes(dir.File("a8.dzt"), MakeDztFile(s8));
  DztFixture s12;
  s12.bits = 12;  // a width the header reader refuses
  WriteFileBytes(dir.File("a12.dzt"), MakeDztFile(s12));
  std::string f16 = dir.File("a16.dzt"), f8 = dir.File("a8.dzt"), f12 = dir.File("a12.dzt");
  struct Case {
    const char* what;
    bool sixteen;
    std::string file;
    int channel;
    int64_t first, cols, rows;
    int status;
  };
  const Case cases[] = {
      {"16-bit reader on 8-bit file", true, f8, 0, 0, 1, 64, 7},
      {"8-bit reader on 16-bit file", false, f16, 0, 0, 1, 64, 7},
      {"past the last trace", true, f16, 0, 90, 20, 64, 10},
      {"up to the last trace", true, f16, 0, 80, 20, 64, 0},
      {"negative first trace", true, f16, 0, -1, 5, 64, 10},
      // The header reader refuses these first; its failure is what is reported.
      {"channel not in file", true, f16, 2, 0, 1, 64, 8},
      {"negative channel", true, f16, -1, 0, 1, 64, 8},
      {"12-bit header", true, f12, 0, 0, 1, 64, 8},
      {"rows below samples", true, f16, 0, 0, 1, 63, 4},
      {"missing file", true, dir.File("none.dzt"), 0, 0, 1, 64, 8},
  };
  for (const Case& c : cases) {
    int status;
    if (c.sixteen) {
      GprGrid<uint16_t> g(c.cols > 0 ? c.cols : 1, c.rows);
      status = GetDztChSubGrid16(c.file.c_str(), c.channel, c.first, c.cols, c.rows, &g);
    } else {
      GprGrid<uint8_t> g(c.cols, c.rows);
      status = GetDztChSubGrid8(c.file.c_str(), c.channel, c.first, c.cols, c.rows, &g);
    }
    EXPECT_EQ(status, c.status) << c.what;
  }
}

// A nonstandard first tag, a bad checksum and a non-power-of-two scan length still let both
// readers return 0.
TEST(DztReaders, ReadFilesWithHeaderWarnings) {
  TempDir dir;
  DztFixture s;
  s.first_tag = 0x12FF;
  s.valid_checksum = false;
  s.samples = 500;  // not a power of two
  std::vector<uint8_t> f = MakeDztFile(s);
  WriteFileBytes(dir.File("w.dzt"), f);
  GprGrid<uint16_t> g(4, 500);
  EXPECT_EQ(GetDztChSubGrid16(dir.File("w.dzt").c_str(), 0, 0, 4, 500, &g), 0);
  EXPECT_EQ(g[3][499], FileSample(f, s, 3, 0, 499));
  GprImage8 img(500, 4);
  EXPECT_EQ(GetDztChSubImage8(dir.File("w.dzt").c_str(), 0, 0, 0, 3, 0, 4, 500, &img), 0);
  // The image reader keeps the high byte of each 16-bit sample, so the expected value is the
  // sample shifted right by 8.
  EXPECT_EQ(img[499][3], FileSample(f, s, 3, 0, 499) >> 8);
}

// ---------------------------------------------------------------- image reader
struct ImageRun {
  std::vector<int> traces_shown;  // trace of each column, from the high bytes
  int status;
};

// Reads one row (sample 2) of channel 0 into a cols-wide image and reports which trace each column
// came from.
ImageRun ReadImageColumns(int traces, int64_t first, int64_t last, int64_t skip, int64_t cols) {
  TempDir dir;
  DztFixture s;
  s.traces = traces;
  s.samples = 16;
  s.bits = 16;
  // Sample 2 of each scan carries its trace number in the high byte.
  s.edit = nullptr;
  std::vector<uint8_t> f = MakeDztFile(s);
  // Each scan is 16 samples of 2 bytes, or 32 bytes, after the 1024-byte header; sample 2 starts
  // at byte 4, so byte 5 is its high byte and carries t.
  for (int t = 0; t < traces; ++t) f[1024 + size_t(t) * 32 + 5] = uint8_t(t);
  WriteFileBytes(dir.File("i.dzt"), f);
  GprImage8 img(1, cols);
  ImageRun r;
  // Arguments after the channel are first sample, first trace, last trace, skip, columns and rows.
  r.status = GetDztChSubImage8(dir.File("i.dzt").c_str(), 0, 2, first, last, skip, cols, 1, &img);
  for (int64_t c = 0; c < cols; ++c) r.traces_shown.push_back(img[0][c]);
  return r;
}

TEST(GetDztChSubImage8, SkipsTracesButNeverPastTheLast) {
  ImageRun r = ReadImageColumns(10, 0, 9, 2, 4);
  EXPECT_EQ(r.status, 0);
  // With skip 2 each column advances 3 traces, so traces 0, 3, 6 and 9 are read.
  EXPECT_EQ(r.traces_shown, (std::vector<int>{0, 3, 6, 9}));
  // The last trace counts from the start of the file, not from first_trace.
  r = ReadImageColumns(20, 5, 12, 3, 4);
  EXPECT_EQ(r.status, 0);
  // Steps of 4 give 5 and 9; the next step, 13, passes last trace 12, so 12 is read instead, and
  // the column after that moves on by one to 13.
  EXPECT_EQ(r.traces_shown, (std::vector<int>{5, 9, 12, 13}));
  // A skip that meets the end of the file does not change the status.
  r = ReadImageColumns(10, 0, 12, 3, 3);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.traces_shown, (std::vector<int>{0, 4, 8}));
  // A column read past the end does.
  r = ReadImageColumns(10, 0, 12, 3, 4);
  // Traces 0, 4 and 8 are read, and the fourth column lands on trace 12 in a 10-trace file, so
  // status 5 is returned.
  EXPECT_EQ(r.status, 5);
  // Negative skips are taken as none.
  r = ReadImageColumns(10, 2, 9, -4, 3);
  EXPECT_EQ(r.traces_shown, (std::vector<int>{2, 3, 4}));
}

// For 8, 16 and 32 bits the image byte is the sample shifted right by bits - 8, so shifts of 0, 8
// and 24.
TEST(GetDztChSubImage8, HighByteOfEachWidth) {
  TempDir dir;
  for (int bits : {8, 16, 32}) {
    DztFixture s;
    s.bits = bits;
    s.samples = 32;
    s.traces = 3;
    s.channels = 2;
    std::vector<uint8_t> f = MakeDztFile(s);
    std::string path = dir.File("b" + std::to_string(bits) + ".dzt");
    WriteFileBytes(path, f);
    GprImage8 img(20, 3);
    // This reads channel 1, samples 10 to 29 of traces 0 to 2, one trace per column.
    ASSERT_EQ(GetDztChSubImage8(path.c_str(), 1, 10, 0, 2, 0, 3, 20, &img), 0) << bits;
    for (int row = 0; row < 20; ++row)
      for (int col = 0; col < 3; ++col)
        ASSERT_EQ(img[row][col], FileSample(f, s, col, 1, 10 + row) >> (bits - 8)) << bits;
  }
}

// Here argument errors give 8, rows beyond the scan give 4, header failures give 10 rather than
// the grid reader's 8, and columns beyond the file give 5.
TEST(GetDztChSubImage8, RefusesBadRequests) {
  TempDir dir;
  DztFixture s;
  s.samples = 64;
  s.traces = 5;
  WriteFileBytes(dir.File("r.dzt"), MakeDztFile(s));
  std::string f = dir.File("r.dzt");
  DztFixture s12 = s;
  s12.bits = 12;
  WriteFileBytes(dir.File("r12.dzt"), MakeDztFile(s12));
  GprImage8 img(64, 5);
  struct Case {
    const char* what;
    int channel;
    int64_t first_samp, first_trace, cols, rows;
    int status;
    bool twelve_bit = false;
  };
  const Case cases[] = {
      {"negative first sample", 0, -1, 0, 5, 10, 8},
      {"negative first trace", 0, 0, -2, 5, 10, 8},
      {"negative channel", -1, 0, 0, 5, 10, 8},
      {"no columns", 0, 0, 0, 0, 10, 8},
      {"image smaller than request", 0, 0, 0, 6, 10, 8},
      {"rows past the scan", 0, 10, 0, 5, 55, 4},
      {"rows up to the scan end", 0, 10, 0, 5, 54, 0},
      // The header reader refuses these first; its failure is what is reported.
      {"channel not present", 1, 0, 0, 5, 10, 10},
      {"12-bit header", 0, 0, 0, 5, 10, 10, true},
      {"columns past the file", 0, 0, 2, 5, 10, 5},
      {"first trace far past the file", 0, 0, int64_t(1) << 60, 5, 10, 5},
  };
  for (const Case& c : cases) {
    const std::string& file = c.twelve_bit ? dir.File("r12.dzt") : f;
    EXPECT_EQ(GetDztChSubImage8(file.c_str(), c.channel, c.first_samp, c.first_trace, 4, 0, c.cols, c.rows, &img),
              c.status)
        << c.what;
  }
  // A null image is refused like any other bad argument.
  EXPECT_EQ(GetDztChSubImage8(f.c_str(), 0, 0, 0, 4, 0, 5, 10, nullptr), 8);
}

// ---------------------------------------------------------------- writer
DztHdr WriterHeader(int samples, int bits) {
  DztHdr h;
  DztHeaderValues v;
  // rh_zero is the midpoint of the sample range, 32768 for 16 bits.
  v.rh_nsamp = uint16_t(samples), v.rh_bits = uint16_t(bits), v.rh_zero = int16_t(1 << (bits - 1));
  v.rh_sps = 32, v.rh_spm = 20, v.rh_mpm = 1, v.rh_range = 50.0f, v.rh_npass = 1, v.rh_epsr = 9;
  v.rh_dtype = DZT_DTYPE_U16;
  v.antname = "ANT", v.name = "OUT", v.text = "text";
  v.create_date = DztDateStruct{};
  SetDzt5xHeader(v, &h);
  return h;
}

TEST(SaveDztFile, PadsTracesToAPowerOfTwoAndSaysSoInTheHeader) {
  TempDir dir;
  std::string path = dir.File("p.dzt");
  // 500 samples are saved as 512, the next power of two.
  DztHdr h = WriterHeader(500, 16);
  DztHdr caller_copy = h;
  GprGrid<uint16_t> grid(3, 500);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 500; ++i) grid[c][i] = uint16_t(1000 + c * 7 + i);
  grid[1][1] = 0xE800;  // a marked trace
  grid[2][1] = 0xF000;  // neither value: rewritten as unmarked
  GprGrid<uint16_t> grid_copy = grid;
  const DztHdr* hdrs[] = {&h};
  ASSERT_EQ(SaveDztFile(path.c_str(), 3, 500, 16, 1, hdrs, ViewOf(grid)), 0);
  // Both checks show SaveDztFile works on its own copies and leaves the caller's header and grid
  // unchanged.
  EXPECT_EQ(h.bytes, caller_copy.bytes);
  EXPECT_EQ(grid.data, grid_copy.data);

  std::vector<uint8_t> f = ReadFileBytes(path);
  // 1024 header bytes plus 3 traces of 512 two-byte samples make 4096 bytes.
  ASSERT_EQ(f.size(), 1024u + 3u * 512u * 2u);
  DztHdr written;
  int nh = 0, nt = 0, hb = 0;
  ASSERT_EQ(ReadOneDztHeader(path.c_str(), &nh, &nt, 0, &hb, &written), 0);
  EXPECT_EQ(written.rh_nsamp(), 512);
  EXPECT_EQ(nt, 3);
  // rh_range is scaled with the sample count so the spacing holds: 50 / 499 * 511 is about 51.2.
  EXPECT_FLOAT_EQ(written.rh_range() / 511.0f, 50.0f / 499.0f);  // same sample interval
  const uint16_t mark1[] = {0xF100, 0xE800, 0xF100};
  for (int c = 0; c < 3; ++c) {
    const uint8_t* t = f.data() + 1024 + size_t(c) * 1024;
    // Sample 0 of every trace is written as 0xFFFF, and sample 1 becomes 0xF100 unless it already
    // holds the mark 0xE800.
    EXPECT_EQ(GetLeU16(t), 0xFFFF);
    EXPECT_EQ(GetLeU16(t + 2), mark1[c]);
    for (int i = 2; i < 500; ++i) ASSERT_EQ(GetLeU16(t + 2 * i), grid[c][i]);
    // Padding samples take the value 0x8000, the 16-bit midpoint.
    for (int i = 500; i < 512; ++i) ASSERT_EQ(GetLeU16(t + 2 * i), 0x8000) << "pad " << i;
  }
}

TEST(SaveDztFile, WritesPowerOfTwoTracesAndHeadersAsGiven) {
  TempDir dir;
  for (int bits : {8, 16, 32}) {
    std::string path = dir.File("w" + std::to_string(bits) + ".dzt");
    // The header is built at 16 bits and then relabelled, so 1 << 31 is never computed for the
    // 32-bit case.
    DztHdr h = WriterHeader(64, bits == 32 ? 16 : bits);
    h.set_rh_bits(uint16_t(bits));
    // The checksum is recomputed after the bit width changes, so the header compared with the file
    // bytes below is self-consistent.
    h.set_rh_chksum(DztHdrChecksum(h));
    std::vector<uint8_t> block(2 * 64 * size_t(bits / 8), 0x33);
    GprGridView view{block.data(), 2, 64, bits / 8};
    const DztHdr* hdrs[] = {&h};
    ASSERT_EQ(SaveDztFile(path.c_str(), 2, 64, bits, 1, hdrs, view), 0) << bits;
    std::vector<uint8_t> f = ReadFileBytes(path);
    ASSERT_EQ(f.size(), 1024 + block.size());
    EXPECT_TRUE(std::equal(h.bytes.begin(), h.bytes.end(), f.begin()));
    size_t b = size_t(bits / 8);
    // Whatever the width, sample 0 is all 0xFF bytes and sample 1 is zero bytes topped by 0xF1 in
    // its most significant byte; sample 2 keeps the 0x33 filler.
    for (size_t i = 0; i < b; ++i) EXPECT_EQ(f[1024 + i], 0xFF);
    for (size_t i = 0; i + 1 < b; ++i) EXPECT_EQ(f[1024 + b + i], 0x00);
    EXPECT_EQ(f[1024 + 2 * b - 1], 0xF1);
    EXPECT_EQ(f[1024 + 2 * b], 0x33);
  }
}

TEST(SaveDztFile, RefusesWhatItCannotWrite) {
  TempDir dir;
  DztHdr h = WriterHeader(64, 16);
  const DztHdr* hdrs[] = {&h};
  GprGrid<uint16_t> grid(2, 64);
  GprGrid<uint16_t> big(1, 40000);
  GprGrid<uint8_t> bytes8(2, 64);
  std::string path = dir.File("x.dzt");
  const char* p = path.c_str();
  // Status 1 means a null path, header list or grid view; 2 means parameters the writer cannot
  // honour; 3 means the output could not be opened.
  EXPECT_EQ(SaveDztFile(nullptr, 2, 64, 16, 1, hdrs, ViewOf(grid)), 1);
  EXPECT_EQ(SaveDztFile(p, 2, 64, 16, 1, nullptr, ViewOf(grid)), 1);
  EXPECT_EQ(SaveDztFile(p, 2, 64, 16, 1, hdrs, GprGridView{}), 1);
  EXPECT_EQ(SaveDztFile(p, 2, 64, 12, 1, hdrs, ViewOf(grid)), 2);   // no marks or pads for 12 bits
  EXPECT_EQ(SaveDztFile(p, 2, 64, 24, 1, hdrs, ViewOf(grid)), 2);
  EXPECT_EQ(SaveDztFile(p, 1, 40000, 16, 1, hdrs, ViewOf(big)), 2);  // would pad to 65536
  // Each of these is refused with 2: a 1-sample scan, zero traces, and a header count of 0.
  EXPECT_EQ(SaveDztFile(p, 2, 1, 16, 1, hdrs, ViewOf(grid)), 2);
  EXPECT_EQ(SaveDztFile(p, 0, 64, 16, 1, hdrs, ViewOf(grid)), 2);
  EXPECT_EQ(SaveDztFile(p, 3, 64, 16, 1, hdrs, ViewOf(grid)), 2);    // more traces than the grid
  EXPECT_EQ(SaveDztFile(p, 2, 64, 16, 0, hdrs, ViewOf(grid)), 2);
  EXPECT_EQ(SaveDztFile(p, 2, 64, 16, 1, hdrs, ViewOf(bytes8)), 2);  // 8-bit grid for 16-bit data
  // None of the refusals creates the target file.
  EXPECT_FALSE(PathExists(p));
  EXPECT_EQ(SaveDztFile(dir.File("no/such/dir/x.dzt").c_str(), 2, 64, 16, 1, hdrs, ViewOf(grid)), 3);
}

// Limits the size of the files this process writes (soft limit; SIGXFSZ
// ignored so that a write past it fails as on a full disk) while it lives.
struct FileSizeLimit {
  // The limits and the SIGXFSZ handler that were in force before construction, restored by the
  // destructor.
  rlimit old{};
  void (*old_handler)(int) = SIG_DFL;
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old);
    old_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit lim = old;
    lim.rlim_cur = bytes;
    // Only the soft limit is lowered; the hard limit is kept, so the destructor can raise the soft
    // limit again.
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_handler);
  }
};

TEST(SaveDztFile, FailedWriteLeavesAnOlderFileAsItWas) {
  TempDir dir;
  const std::string path = dir.File("old.dzt");
  WriteFileText(path, "an earlier result");
  DztHdr h = WriterHeader(32768, 16);
  const DztHdr* hdrs[] = {&h};
  // 4 traces of 32768 two-byte samples need 262144 bytes, well over the 64 KB limit.
  GprGrid<uint16_t> grid(4, 32768);  // 256 KB of traces
  int status = 0;
  {
    // The inner block lifts the limit before the old file and the directory are read back.
    FileSizeLimit limit(64 * 1024);
    status = SaveDztFile(path.c_str(), 4, 32768, 16, 1, hdrs, ViewOf(grid));
  }
  // Status 5 reports the failed write, and the older file's text survives.
  EXPECT_EQ(status, 5);
  EXPECT_EQ(ReadFileText(path), "an earlier result");
  EXPECT_EQ(ReadFolderFiles(dir.path).size(), 1u);  // no temporary left
}

// Opened on the caller's output, the writer writes the same bytes and
// leaves the commit to the caller.
TEST(DztTraceWriter, WritesIntoTheCallersOutput) {
  TempDir dir;
  DztHdr h = WriterHeader(500, 16);
  const DztHdr* hdrs[] = {&h};
  GprGrid<uint16_t> grid(3, 500);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 500; ++i) grid[c][i] = uint16_t(7 * c + i);
  ASSERT_EQ(SaveDztFile(dir.File("named.dzt").c_str(), 3, 500, 16, 1, hdrs, ViewOf(grid)), 0);

  OutputFile out;
  // The writer is handed an OutputFile that the test opened, and the final path stays empty until
  // Commit.
  ASSERT_TRUE(out.Open(dir.File("given.dzt")));
  DztTraceWriter w;
  ASSERT_EQ(w.Open(out, 500, 16, 1, hdrs), 0);
  ASSERT_EQ(w.WriteTraces(ViewOf(grid), 0, 2), 0);
  // Traces are written in two calls, 0 to 1 and then 2, and must join into the same stream as one
  // SaveDztFile call.
  ASSERT_EQ(w.WriteTraces(ViewOf(grid), 2, 1), 0);
  ASSERT_EQ(w.Close(), 0);
  // Close alone does not make the named file appear; only out.Commit does.
  EXPECT_FALSE(PathExists(dir.File("given.dzt")));
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(ReadFileBytes(dir.File("given.dzt")), ReadFileBytes(dir.File("named.dzt")));

  OutputFile closed;
  // An output that was never opened gets 3, the same status SaveDztFile returns for a path it
  // cannot open.
  EXPECT_EQ(w.Open(closed, 500, 16, 1, hdrs), 3);  // an output that is not open
}

}  // namespace
