/*
 * Tests the DZT header layer. It checks the bit packing of DztDateStruct, the little-endian offset
 * of each DztHdr field, the header checksum, the statuses and outputs of ReadOneDztHeader, and
 * SetDztDataOffsetForm. Most cases build a file with MakeDztFile from a DztFixture altered per
 * case, write it into a TempDir and read it back. Statuses 1 to 8 are errors, and the test does
 * not check the trace count after them. Statuses 9 to 15 are warnings (wrong tag, wrong checksum,
 * sample count not a power of two, and their combinations), after which the outputs are checked
 * like a success.
 */
#include <gtest/gtest.h>

#include <functional>

#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

// The shifts give field widths of 5, 6, 5, 5, 4 and 7 bits from bit 0; for example, 3 << 11 puts
// the third field at bits 11 to 15. Unpacking all ones therefore yields each field's maximum.
TEST(DztDateStruct, PacksFieldsLowestBitFirst) {
  DztDateStruct d{1, 2, 3, 4, 5, 6};
  uint32_t expected = 1u | (2u << 5) | (3u << 11) | (4u << 16) | (5u << 21) | (6u << 25);
  EXPECT_EQ(d.Pack(), expected);
  EXPECT_EQ(DztDateStruct::Unpack(expected), d);
  DztDateStruct top{29, 59, 23, 31, 12, 127};
  EXPECT_EQ(DztDateStruct::Unpack(top.Pack()), top);
  EXPECT_EQ(DztDateStruct::Unpack(0xFFFFFFFFu), (DztDateStruct{31, 63, 31, 31, 15, 127}));
  // A value wider than its field does not spill into the next one.
  EXPECT_EQ((DztDateStruct{32, 0, 0, 0, 0, 0}).Pack(), 0u);
}

// The create date sits at byte 32 and the modify date at 36; a year of 1 lands at bit 25 of the
// modify word.
TEST(DztHdr, DatesSitAtBytes32And36) {
  DztHdr h;
  h.set_rh_create(DztDateStruct{1, 0, 0, 0, 0, 0});
  h.set_rh_modif(DztDateStruct{0, 0, 0, 0, 0, 1});
  EXPECT_EQ(h.bytes[32], 1);
  EXPECT_EQ(GetLeU32(&h.bytes[36]), 1u << 25);
  EXPECT_EQ(h.rh_modif().year, 1u);
}

// Each 16-bit field written through its setter lands at its on-disk offset.
TEST(DztHdr, SixteenBitFieldsAtTheirOffsets) {
  struct Field {
    size_t off;
    std::function<void(DztHdr&, uint16_t)> set;
    std::function<uint16_t(const DztHdr&)> get;
  };
// Pairs a field's dzt_off constant with its setter and getter. The value is cast through the
// getter's return type so that signed fields such as rh_zero accept it.
#define FIELD16(name) {dzt_off::name, [](DztHdr& h, uint16_t v) { h.set_##name(decltype(h.name())(v)); }, \
                       [](const DztHdr& h) { return uint16_t(h.name()); }}
  const Field fields[] = {FIELD16(rh_tag),   FIELD16(rh_data),  FIELD16(rh_nsamp), FIELD16(rh_bits),
                          FIELD16(rh_zero),  FIELD16(rh_npass), FIELD16(rh_rgain), FIELD16(rh_nrgain),
                          FIELD16(rh_text),  FIELD16(rh_ntext), FIELD16(rh_proc),  FIELD16(rh_nproc),
                          FIELD16(rh_nchan), FIELD16(rh_chanmask), FIELD16(rh_chksum)};
#undef FIELD16
  const size_t expected_offsets[] = {0, 2, 4, 6, 8, 30, 40, 42, 44, 46, 48, 50, 52, 112, 126};
  for (size_t i = 0; i < std::size(fields); ++i) {
    DztHdr h;
    // Both bytes of 0xA1B0+i are non-zero for every i used here, so counting non-zero bytes below
    // proves the setter wrote exactly its two bytes.
    uint16_t v = uint16_t(0xA1B0 + i);
    fields[i].set(h, v);
    EXPECT_EQ(fields[i].off, expected_offsets[i]);
    EXPECT_EQ(GetLeU16(&h.bytes[expected_offsets[i]]), v) << "field " << i;
    EXPECT_EQ(fields[i].get(h), v) << "field " << i;
    int nonzero = 0;
    for (uint8_t b : h.bytes) nonzero += b != 0;
    EXPECT_EQ(nonzero, 2) << "field " << i << " wrote outside its two bytes";
  }
  // rh_zero is signed: the lowest 16-bit value comes back unchanged.
  DztHdr h;
  h.set_rh_zero(-32768);
  EXPECT_EQ(h.rh_zero(), -32768);
}

TEST(DztHdr, FloatFieldsAtUnalignedOffsets) {
  struct Field {
    size_t off;
    std::function<void(DztHdr&, float)> set;
    std::function<float(const DztHdr&)> get;
  };
#define FIELDF(name) {dzt_off::name, [](DztHdr& h, float v) { h.set_##name(v); }, [](const DztHdr& h) { return h.name(); }}
  const Field fields[] = {FIELDF(rh_sps),   FIELDF(rh_spm),  FIELDF(rh_mpm), FIELDF(rh_position),
                          FIELDF(rh_range), FIELDF(rh_epsr), FIELDF(rh_top), FIELDF(rh_depth)};
#undef FIELDF
  // None of these offsets is a multiple of 4, so the loop checks that floats are stored and read
  // at unaligned positions.
  const size_t expected_offsets[] = {10, 14, 18, 22, 26, 54, 58, 62};
  for (size_t i = 0; i < std::size(fields); ++i) {
    DztHdr h;
    float v = 1.5f + float(i);
    fields[i].set(h, v);
    EXPECT_EQ(GetLeF32(&h.bytes[expected_offsets[i]]), v) << "field " << i;
    EXPECT_EQ(fields[i].get(h), v);
  }
}

// rh_antname is 14 bytes from offset 98, right before rh_chanmask at 112. A longer name is cut to
// 14 bytes and leaves the mask intact, and a shorter one is zero-filled through byte 111. rh_name
// holds 12 bytes. Byte 97, the data type, is also the last of the 32 rh_reserved bytes. None of
// these setters touch rh_chksum.
TEST(DztHdr, CharacterFieldsKeepTheirWidth) {
  DztHdr h;
  h.set_rh_chanmask(0x4141);
  h.set_rh_antname("12345678901234567");
  EXPECT_EQ(h.rh_antname(), "12345678901234");  // 14 bytes, no terminator, mask not read
  EXPECT_EQ(h.rh_chanmask(), 0x4141);
  h.set_rh_antname("5103");
  EXPECT_EQ(h.rh_antname(), "5103");
  EXPECT_EQ(h.bytes[98 + 13], 0);
  h.set_rh_name("ABCDEFGHIJKLMN");
  EXPECT_EQ(h.rh_name(), "ABCDEFGHIJKL");
  EXPECT_EQ(h.rh_chksum(), 0);
  h.set_rh_dtype(DZT_DTYPE_F32);
  EXPECT_EQ(h.bytes[97], 0x10);
  EXPECT_EQ(h.rh_reserved()[31], 0x10);
}

// The sum runs over little-endian 16-bit words, wraps at 16 bits and leaves out rh_chksum. The tag
// 0x00FF plus 0xFFFF at 1022 makes 0x100FE, kept as 0x00FE. After byte 1023 is cleared, the words
// sum to 0x00FF + 0x00FF + 0x0100 = 0x02FE, the last term being byte 5 as the high byte of the
// word at offset 4.
TEST(DztHdrChecksum, WrapsAndSkipsItsOwnWord) {
  DztHdr h;
  EXPECT_EQ(DztHdrChecksum(h), 0);
  h.set_rh_tag(0x00FF);
  h.SetU16At(1022, 0xFFFF);
  EXPECT_EQ(DztHdrChecksum(h), 0x00FE);
  h.set_rh_chksum(0x1234);
  EXPECT_EQ(DztHdrChecksum(h), 0x00FE);
  h.bytes[1023] = 0;  // odd bytes are the high bytes of the words
  h.bytes[5] = 1;
  EXPECT_EQ(DztHdrChecksum(h), uint16_t(0x00FF + 0x00FF + 0x0100));
}

// ---------------------------------------------------------------- reader
struct ReadCase {
  std::string name;
  std::function<void(DztFixture&)> change;
  int channel;
  // A row's expected status, outputs and header size. An expected -7 means the reader must leave
  // that output as the test preset it.
  int status, num_hdrs, num_traces, header_bytes;
  int64_t resize = -1;  // cut or extend the file to this size
};
// Lets gtest print a row by its name rather than by its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadOneDztHeaderTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadOneDztHeaderTable, StatusAndOutputs) {
  const ReadCase& c = GetParam();
  DztFixture s;
  c.change(s);
  auto bytes = MakeDztFile(s);
  // Cutting drops the end of the file; growing it pads with 0x33 bytes.
  if (c.resize >= 0) bytes.resize(size_t(c.resize), 0x33);
  TempDir d;
  WriteFileBytes(d.File("X.DZT"), bytes);
  // Every output is preset to -7 so a row can tell a written value from an untouched one; for
  // example, Bits12 expects num_hdrs to stay -7.
  int num_hdrs = -7, num_traces = -7, header_bytes = -7;
  DztHdr hdr;
  int status = ReadOneDztHeader(d.File("X.DZT").c_str(), &num_hdrs, &num_traces, c.channel, &header_bytes, &hdr);
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(num_hdrs, c.num_hdrs);
  EXPECT_EQ(header_bytes, c.header_bytes);
  // The trace count and the header are only compared on success or a warning, when the reader has
  // filled them.
  if (c.status == 0 || c.status >= 9) {
    EXPECT_EQ(num_traces, c.num_traces);
    // The fixture tags channel n as n*256+0xFF (channel 1 is 0x01FF); channel 0 carries first_tag.
    EXPECT_EQ(hdr.rh_tag(), c.channel == 0 ? s.first_tag : c.channel * 256 + 0xFF);
  }
}

// Wraps a plain header edit as a fixture change that ignores the channel index the fixture passes.
auto Edit(std::function<void(DztHdr&)> f) {
  return [f](DztFixture& s) { s.edit = [f](DztHdr& h, int) { f(h); }; };
}

// The columns are the name, the fixture change and the channel asked for, then the expected
// status, num_hdrs, num_traces and header_bytes, and an optional file size. In the extended-header
// rows, 131072 is the declared 128 KiB. With two channels, a cut at 131072+512 leaves room for one
// whole scan, while 131072+256 leaves none.
const ReadCase kReadCases[] = {
    {"Sound", [](DztFixture& s) { s.traces = 6; }, 0, 0, 1, 6, 1024},
    {"TagWrong", [](DztFixture& s) { s.first_tag = 0x1234; }, 0, 9, 1, 4, 1024},
    {"ChecksumWrong", [](DztFixture& s) { s.valid_checksum = false; }, 0, 10, 1, 4, 1024},
    {"SamplesNotPowerOfTwo", [](DztFixture& s) { s.samples = 500; }, 0, 11, 1, 4, 1024},
    {"SamplesAndTag", [](DztFixture& s) { s.samples = 500, s.first_tag = 0x02FF; }, 0, 12, 1, 4, 1024},
    {"SamplesAndChecksum", [](DztFixture& s) { s.samples = 500, s.valid_checksum = false; }, 0, 13, 1, 4, 1024},
    {"TagAndChecksum", [](DztFixture& s) { s.first_tag = 0, s.valid_checksum = false; }, 0, 14, 1, 4, 1024},
    {"AllThreeWarnings", [](DztFixture& s) { s.samples = 3, s.first_tag = 0, s.valid_checksum = false; }, 0, 15, 1, 4, 1024},
    {"StoredChecksumZero", Edit([](DztHdr& h) { h.set_rh_nrgain(7); }), 0, 0, 1, 4, 1024},
    {"TwoChannelsSecondSelected", [](DztFixture& s) { s.channels = 2, s.traces = 5; }, 1, 0, 2, 5, 1024},
    // The checksum covers the first 1024 bytes of the file, so a file with
    // 512-byte headers draws the checksum warning.
    {"FourChannelsOldHeaders", [](DztFixture& s) { s.channels = 4, s.header_bytes = 512, s.traces = 9; }, 3, 10, 4, 9, 512},
    {"OldHeaderSize", [](DztFixture& s) { s.header_bytes = 512, s.traces = 8; }, 0, 10, 1, 8, 512},
    {"Bits12", [](DztFixture& s) { s.bits = 12; }, 0, 5, -7, 0, 1024},
    {"ChannelCount5", [](DztFixture& s) { s.channels = 5; }, 0, 7, 5, 0, 1024},
    {"ChannelCount0", Edit([](DztHdr& h) { h.set_rh_nchan(0); }), 0, 7, 0, 0, 1024},
    {"ChannelPastTheLast", [](DztFixture& s) { s.channels = 2; }, 2, 4, 2, 0, 1024},
    {"NegativeChannel", [](DztFixture&) {}, -1, 4, 1, 0, 1024},
    {"NoZeroTail", [](DztFixture& s) { s.traces = 30, s.edit = [](DztHdr& h, int) { h.bytes[470] = 1, h.bytes[990] = 1; }; }, 0, 8, 1, 0, 512},
    {"ShorterThanOneHeader", [](DztFixture&) {}, 0, 3, -7, 0, 1024, 1023},
    {"EndsInsideTheZeroTail", [](DztFixture& s) { s.channels = 2, s.traces = 0; }, 0, 3, 2, 0, 1024, 1500},
    {"HeadersOnlyHasNoTraces", [](DztFixture& s) { s.channels = 2, s.traces = 0; }, 0, 0, 2, 0, 1024},
    // Sound handling of counts the header leaves no room to divide by.
    {"NoSamples", Edit([](DztHdr& h) { h.set_rh_nsamp(0); }), 0, 6, -7, 0, 1024},
    {"SelectedChannelWithBadBits",
     [](DztFixture& s) { s.channels = 2, s.edit = [](DztHdr& h, int ch) { if (ch == 1) h.set_rh_bits(0); }; }, 1, 5, 2, 0, 1024},
    {"SelectedChannelWithNoSamples",
     [](DztFixture& s) { s.channels = 2, s.edit = [](DztHdr& h, int ch) { if (ch == 1) h.set_rh_nsamp(0); }; }, 1, 6, 2, 0, 1024},
    // The warnings are the first header's: a later channel's sample count
    // that is not a power of two raises none of its own.
    {"SelectedChannelSamplesNotPowerOfTwo",
     [](DztFixture& s) { s.channels = 2, s.traces = 3, s.edit = [](DztHdr& h, int ch) { if (ch == 1) h.set_rh_nsamp(100); }; },
     1, 0, 2, 3 * 2 * 128 / 200 / 2, 1024},
    {"SelectedChannelSamplesNotPowerOfTwoFirstTagWrong",
     [](DztFixture& s) {
       // Only channel 1's sample count changes. The expected trace count uses integer steps:
       // 3*2*128 = 768, 768/200 = 3, and 3/2 = 1.
       s.channels = 2, s.traces = 3, s.first_tag = 0x1234;
       s.edit = [](DztHdr& h, int ch) { if (ch == 1) h.set_rh_nsamp(100); };
     },
     1, 9, 2, 3 * 2 * 128 / 200 / 2, 1024},
    {"SelectedChannelSamplesNotPowerOfTwoChecksumsWrong",
     [](DztFixture& s) {
       s.channels = 2, s.traces = 3, s.valid_checksum = false;
       s.edit = [](DztHdr& h, int ch) { if (ch == 1) h.set_rh_nsamp(100); };
     },
     1, 10, 2, 3 * 2 * 128 / 200 / 2, 1024},
    // A file cut inside the extended header its first header declares
    // (128 KiB) holds no scan: its bytes are not read as scans after the
    // first header.
    {"CutInsideTheExtendedHeader", [](DztFixture& s) { s.bits = 32, s.extended_header_kb = 128, s.traces = 20; }, 0, 3,
     1, 0, 1024, 2100},
    {"CutAtTheEndOfTheExtendedHeader", [](DztFixture& s) { s.bits = 32, s.extended_header_kb = 128, s.traces = 20; },
     0, 3, 1, 0, 1024, 131072},
    {"CutInsideTheFirstScanAfterTheExtendedHeader",
     [](DztFixture& s) { s.bits = 32, s.extended_header_kb = 128, s.traces = 20; }, 0, 3, 1, 0, 1024, 131072 + 255},
    {"TwoChannelsCutBeforeTheSecondChannelsFirstScan",
     [](DztFixture& s) { s.channels = 2, s.bits = 32, s.extended_header_kb = 128, s.traces = 20; }, 1, 3, 2, 0, 1024,
     131072 + 256},
    {"TwoChannelsExtendedHeaderAndOneWholeScan",
     [](DztFixture& s) { s.channels = 2, s.bits = 32, s.extended_header_kb = 128, s.traces = 20; }, 1, 0, 2, 1, 1024,
     131072 + 512},
};

// Each instance is named after its row, so a failure reports the case.
INSTANTIATE_TEST_SUITE_P(Files, ReadOneDztHeaderTable, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return info.param.name; });

// Each null pointer argument gives status 1 and a missing file gives 2. ReadOneDztHeaderMsg is
// indexed by status.
TEST(ReadOneDztHeader, NullArgumentsAndMissingFile) {
  int a, b, c;
  DztHdr h;
  EXPECT_EQ(ReadOneDztHeader(nullptr, &a, &b, 0, &c, &h), 1);
  EXPECT_EQ(ReadOneDztHeader("x", nullptr, &b, 0, &c, &h), 1);
  EXPECT_EQ(ReadOneDztHeader("x", &a, nullptr, 0, &c, &h), 1);
  EXPECT_EQ(ReadOneDztHeader("x", &a, &b, 0, nullptr, &h), 1);
  EXPECT_EQ(ReadOneDztHeader("x", &a, &b, 0, &c, nullptr), 1);
  TempDir d;
  EXPECT_EQ(ReadOneDztHeader(d.File("none.dzt").c_str(), &a, &b, 0, &c, &h), 2);
  EXPECT_STREQ(ReadOneDztHeaderMsg[2], "ReadOneDztHeader() ERROR: fopen() failed.");
  EXPECT_STREQ(ReadOneDztHeaderMsg[15],
               "ReadOneDztHeader() WARNING: rh_nsamp not 2**i, header ID incorrect, checksum wrong.");
}

// With 512-byte headers the checksum over the first 1024 bytes does not hold, so status 10 is
// expected. Channel 0 receives the file's first 1024 bytes. Channel 1 receives its own 512 bytes
// with the rest zeroed, which the 0x77 fill would reveal.
TEST(ReadOneDztHeader, BufferContentsForEachHeaderSize) {
  TempDir d;
  DztFixture s;
  s.header_bytes = 512;
  s.traces = 8;
  auto bytes = MakeDztFile(s);
  WriteFileBytes(d.File("OLD.DZT"), bytes);
  int nh, nt, hb;
  DztHdr h;
  // Channel 0 of a 512-byte layout keeps the first 1024 bytes of the file.
  ASSERT_EQ(ReadOneDztHeader(d.File("OLD.DZT").c_str(), &nh, &nt, 0, &hb, &h), 10);
  EXPECT_TRUE(std::equal(h.bytes.begin(), h.bytes.end(), bytes.begin()));

  s.channels = 2;
  s.traces = 4;
  bytes = MakeDztFile(s);
  WriteFileBytes(d.File("OLD2.DZT"), bytes);
  h.bytes.fill(0x77);
  ASSERT_EQ(ReadOneDztHeader(d.File("OLD2.DZT").c_str(), &nh, &nt, 1, &hb, &h), 10);
  EXPECT_EQ(hb, 512);
  EXPECT_TRUE(std::equal(h.bytes.begin(), h.bytes.begin() + 512, bytes.begin() + 512));
  EXPECT_TRUE(std::all_of(h.bytes.begin() + 512, h.bytes.end(), [](uint8_t b) { return b == 0; }));
}

// gpr_debug and batch mode are global settings, so both are reset after the capture to keep later
// tests unaffected.
TEST(ReadOneDztHeader, DebugModePrintsTheLayout) {
  TempDir d;
  WriteFileBytes(d.File("A.DZT"), MakeDztFile(DztFixture{}));
  int nh, nt, hb;
  DztHdr h;
  gpr_debug = 1;
  SetBatchMode(true);
  ::testing::internal::CaptureStdout();
  int status = ReadOneDztHeader(d.File("A.DZT").c_str(), &nh, &nt, 0, &hb, &h);
  std::string out = ::testing::internal::GetCapturedStdout();
  gpr_debug = 0;
  SetBatchMode(false);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "\nReadOneDztHeader: num_hdrs=1 num_traces=4 header_bytes=1024\n");
}

// Skipped unless FieldDataDir names a directory of recorded files. The recorded file must read
// with status 0 or a warning and give these header values.
TEST(FieldData, DztHeaderReadsWithItsRealLayout) {
  std::string dir = FieldDataDir();
  if (dir.empty()) GTEST_SKIP() << FieldDataAbsent();
  int nh, nt, hb;
  DztHdr h;
  int status = ReadOneDztHeader((dir + "/FILE____032.DZT").c_str(), &nh, &nt, 0, &hb, &h);
  EXPECT_TRUE(status == 0 || status >= 9) << ReadOneDztHeaderMsg[status];
  EXPECT_EQ(nh, 1);
  EXPECT_EQ(nt, 1040);
  EXPECT_EQ(hb, 1024);
  EXPECT_EQ(h.rh_nsamp(), 512);
  EXPECT_EQ(h.rh_bits(), 16);
  EXPECT_EQ(int(h.rh_range()), 48);
}

}  // namespace

namespace {

// A written header keeps its samples' type in its data offset: signed 32-bit
// samples the extended form (kilobytes, one per channel), others the plain
// byte offset; the checksum follows.
struct OffsetFormCase {
  // Inputs for SetDztDataOffsetForm (sample type, channel count and plain byte offset) and the
  // rh_data it should leave.
  int data_type, channels;
  uint16_t plain, rh_data;
};
class DztDataOffsetForm : public ::testing::TestWithParam<OffsetFormCase> {};
TEST_P(DztDataOffsetForm, KeepsTheSamplesType) {
  const OffsetFormCase& c = GetParam();
  DztHdr h;
  // The checksum is compared afterwards, so the call must leave rh_chksum matching the changed
  // rh_data.
  SetDztDataOffsetForm(&h, c.data_type, c.channels, c.plain);
  EXPECT_EQ(h.rh_data(), c.rh_data);
  EXPECT_EQ(h.rh_chksum(), DztHdrChecksum(h));
}
// S32 with 4 channels gives 4 whatever the plain offset is, while U32 and U16 keep 1024 and 2048.
INSTANTIATE_TEST_SUITE_P(Types, DztDataOffsetForm,
                         ::testing::Values(OffsetFormCase{ELEM_S32, 1, 1024, 1}, OffsetFormCase{ELEM_S32, 4, 1024, 4},
                                           OffsetFormCase{ELEM_U32, 2, 1024, 1024},
                                           OffsetFormCase{ELEM_U16, 1, 2048, 2048}));

}  // namespace
