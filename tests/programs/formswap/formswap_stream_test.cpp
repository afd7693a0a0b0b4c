// Block sizing, temporary outputs and the DZT trace former.
#include <gtest/gtest.h>

#include <vector>

#include "formswap_stream.h"
#include "output_safety.h"
#include "platform.h"
#include "testsupport.h"

namespace {

// Builds a scan layout from its sizes; header byte counts default to zero.
ScanLayout Layout(int format, int type, int channels, int samples, int64_t traces,
                  int64_t trace_header = 0, int64_t file_header = 0) {
  ScanLayout l;
  l.storage_format = format;
  l.in_type = type;
  l.channels = channels;
  l.samples = samples;
  l.total_traces = traces;
  l.trace_header_bytes = trace_header;
  l.file_header_bytes = file_header;
  return l;
}

struct SizeCase {
  const char* name;
  ScanLayout layout;
  int64_t chunk, offset, block, blocks, step;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class SizeConversionTest : public testing::TestWithParam<SizeCase> {};

// Besides the listed sizes, every block must be a whole number of disk chunks, and the total file
// size must equal data_offset plus file_bytes.
TEST_P(SizeConversionTest, BlocksHoldWholeScans) {
  const SizeCase& c = GetParam();
  ConversionSizes s = SizeConversion(c.layout);
  EXPECT_EQ(s.disk_chunk_bytes, c.chunk);
  EXPECT_EQ(s.data_offset, c.offset);
  EXPECT_EQ(s.block_bytes, c.block);
  EXPECT_EQ(s.num_blocks, c.blocks);
  EXPECT_EQ(s.progress_step, c.step);
  EXPECT_EQ(s.block_bytes % s.disk_chunk_bytes, 0);
  EXPECT_EQ(s.total_file_bytes, s.data_offset + s.file_bytes);
}

// Worked examples: DZT 512 samples of 2 bytes is a 1024-byte scan, and a 65536-byte block holds 64
// scans, so 100 traces need 2 blocks. DT1 uses 200*2+128 = 528 bytes per scan, so 124 scans fit a
// block and 1000 traces need 9 blocks. SEG-Y uses 100*4+240 = 640 bytes after the 3600-byte reel
// header.
INSTANTIATE_TEST_SUITE_P(
    Cases, SizeConversionTest,
    testing::Values(
        SizeCase{"Dzt16Bit100Traces", Layout(1, -2, 1, 512, 100, 0, 1024), 1024, 1024, 65536, 2, 1},
        SizeCase{"Dzt16Bit10Traces", Layout(1, -2, 1, 512, 10, 0, 1024), 1024, 1024, 10240, 1, 1},
        SizeCase{"DztTwoChannelsAfterBothHeaders", Layout(1, -2, 2, 512, 100, 0, 1024), 2048, 2048,
                 65536, 4, 1},
        SizeCase{"Dt1TraceHeaders", Layout(2, 2, 1, 200, 1000, 128, 0), 528, 0, 124 * 528, 9, 1},
        SizeCase{"SegyAfterReelHeader", Layout(3, 3, 1, 100, 3, 240, 3600), 640, 3600, 1920, 1, 1},
        // A scan over 64 KB is read one scan at a time instead of being refused.
        SizeCase{"ScanLargerThanABlock", Layout(4, 3, 1, 17500, 5, 0, 0), 70000, 0, 70000, 5, 1},
        SizeCase{"HundredBlocksProgressEveryTenth", Layout(4, -1, 1, 65536, 100), 65536, 0, 65536,
                 100, 10}),
    [](const testing::TestParamInfo<SizeCase>& i) { return std::string(i.param.name); });

// Output length is the smallest power of two not below the input, at least 2; above 32768 the
// result is 0.
TEST(DztOutputSamplesTest, PowerOfTwoAtLeastTheInput) {
  EXPECT_EQ(DztOutputSamples(500), 512);
  EXPECT_EQ(DztOutputSamples(512), 512);
  EXPECT_EQ(DztOutputSamples(2), 2);
  EXPECT_EQ(DztOutputSamples(1), 2);
  EXPECT_EQ(DztOutputSamples(32768), 32768);
  EXPECT_EQ(DztOutputSamples(32769), 0);
}

// Five samples 0, -100 .. -400 fill an 8-sample trace. Positions 0 and 1 carry the marker words,
// positions 2..4 hold 32768+v, and the rest are padded with 32768. The 8-bit form stores
// (32768-400)/256 = 126, and its padding is 128.
TEST(DztTraceFormTest, FillsMarkersConvertedSamplesAndMidValue) {
  ScanLayout l = Layout(4, 2, 1, 5, 3);
  std::vector<uint8_t> in(10);
  for (int i = 0; i < 5; ++i) PutLeI16(&in[size_t(i) * 2], int16_t(-100 * i));
  DztTraceForm form;
  InitDztTraceForm(form, 0, 5, nullptr);
  ASSERT_EQ(form.out_samples, 8);
  const auto& t = FormDztTrace(form, l, in.data(), nullptr);
  ASSERT_EQ(t.size(), 16u);
  EXPECT_EQ(GetLeU16(&t[0]), 0xFFFF);
  EXPECT_EQ(GetLeU16(&t[2]), kDztUnmarked16);
  for (int i = 2; i < 5; ++i) EXPECT_EQ(GetLeU16(&t[size_t(i) * 2]), 32768 - 100 * i);
  for (int i = 5; i < 8; ++i) EXPECT_EQ(GetLeU16(&t[size_t(i) * 2]), 32768);

  DztTraceForm eight;
  InitDztTraceForm(eight, -1, 5, nullptr);
  const auto& e = FormDztTrace(eight, l, in.data(), nullptr);
  ASSERT_EQ(e.size(), 8u);
  EXPECT_EQ(e[0], 0xFF);
  EXPECT_EQ(e[1], kDztUnmarked8);
  EXPECT_EQ(e[4], (32768 - 400) / 256);
  EXPECT_EQ(e[7], 128);
}

struct MarkCase {
  const char* name;
  std::vector<int> marks;
  std::vector<int> marked;  // trace indices expected marked among 0..11
};
void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class DztMarkTest : public testing::TestWithParam<MarkCase> {};

// Each FormDztTrace call forms the next trace, so the marker word checked at position 1 follows
// the trace count across the 12 calls.
TEST_P(DztMarkTest, MrkEntriesMarkTheirTraces) {
  const MarkCase& c = GetParam();
  ScanLayout l = Layout(4, -2, 1, 4, 12);
  std::vector<uint8_t> in(8, 0x11);
  DztTraceForm form;
  InitDztTraceForm(form, -2, 4, &c.marks);
  for (int k = 0; k < 12; ++k) {
    const auto& t = FormDztTrace(form, l, in.data(), nullptr);
    bool want = std::find(c.marked.begin(), c.marked.end(), k) != c.marked.end();
    EXPECT_EQ(GetLeU16(&t[2]), want ? kDztMarked16 : kDztUnmarked16) << "trace " << k;
  }
}

// The mark list is walked forward only, so in 9, 5, 0 the later entries are already passed once
// trace 9 is marked. A repeated entry is stepped over, and an entry past the last trace marks
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Lists, DztMarkTest,
    testing::Values(MarkCase{"Ascending", {0, 5, 9}, {0, 5, 9}},
                    MarkCase{"DescendingMarksOnlyTheFirstEntry", {9, 5, 0}, {9}},
                    MarkCase{"RepeatedEntryDoesNotStopLaterMarks", {2, 2, 7}, {2, 7}},
                    MarkCase{"BeyondTheFile", {3, 40}, {3}}),
    [](const testing::TestParamInfo<MarkCase>& i) { return std::string(i.param.name); });

// For two-channel DZT input, the marker comes from the first channel's scan: 0xE8 from its word,
// not 0xF1 from the selected channel.
TEST(DztTraceFormTest, DztInputKeepsItsFirstChannelMarker) {
  ScanLayout l = Layout(1, -2, 2, 4, 1);
  std::vector<uint8_t> first(8), selected(8);
  PutLeU16(&first[2], 0xE800);
  PutLeU16(&selected[2], 0xF100);
  DztTraceForm form;
  InitDztTraceForm(form, -1, 4, nullptr);
  const auto& t = FormDztTrace(form, l, selected.data(), first.data());
  EXPECT_EQ(t[1], 0xE8);
}

// Writes go to a temporary name until Commit. Dropping the object without committing removes the
// temporary and never creates the final name.
TEST(OutputFileTest, AppearsOnlyWhenCommitted) {
  TempDir dir;
  std::string name = dir.File("OUT.DZT");
  {
    OutputFile out;
    ASSERT_TRUE(out.Open(name));
    ASSERT_TRUE(out.Write("abc", 3));
    EXPECT_FALSE(PathExists(name));
    EXPECT_EQ(TemporaryOf(dir.path, "OUT.DZT"), out.temp_name);
  }  // dropped without commit: nothing is left
  EXPECT_FALSE(PathExists(name));
  EXPECT_EQ(TemporaryOf(dir.path, "OUT.DZT"), "");
  OutputFile out;
  ASSERT_TRUE(out.Open(name));
  ASSERT_TRUE(out.Write("abcd", 4));
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(ReadFileText(name), "abcd");
  EXPECT_EQ(TemporaryOf(dir.path, "OUT.DZT"), "");
}

// Opening OLD.SGY over an existing old.sgy and committing replaces the contents found under the
// lower-case name.
TEST(OutputFileTest, ReplacesAnExistingFileOfOtherCase) {
  TempDir dir;
  WriteFileText(dir.File("old.sgy"), "old contents");
  OutputFile out;
  ASSERT_TRUE(out.Open(dir.File("OLD.SGY")));
  ASSERT_TRUE(out.Write("new", 3));
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(ReadFileText(dir.File("old.sgy")), "new");
}

// Open fails when the target folder does not exist.
TEST(OutputFileTest, FolderThatDoesNotExistFailsToOpen) {
  TempDir dir;
  OutputFile out;
  EXPECT_FALSE(out.Open(dir.File("nowhere/OUT.DZT")));
}

}  // namespace
