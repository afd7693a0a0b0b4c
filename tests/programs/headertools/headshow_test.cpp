#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "child_process.h"
#include "fixtures.h"
#include "headshow.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

std::string Exe(const std::string& name) { return std::string(GPR_BIN_DIR) + "/" + name; }

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A DZT file whose scans all start FFh F1h (FFFFh F100h at 16 bits) except
// every `every`-th scan, whose second sample is the mark value.
std::vector<uint8_t> MarkedEvery(int bits, int traces, int every) {
  DztFixture s;
  s.bits = bits, s.samples = 8, s.traces = traces;
  std::vector<uint8_t> file = MakeDztFile(s);
  const size_t sb = size_t(bits / 8), scan = sb * 8;
  for (int t = every - 1; t < traces; t += every)
    for (size_t b = 0; b < sb; ++b) file[1024 + size_t(t) * scan + sb + b] = b + 1 == sb ? 0xE8 : 0;
  return file;
}

TEST(Headshow, UsageWithoutArguments) {
  TempDir d;
  RunResult r = RunProgram("headshow", {}, d.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("   Usage: HEADSHOW gpr_filename [/a]\n"), std::string::npos);
  EXPECT_NE(r.out.find("  Version 1.08.08.01 - Last Revision Date: August 8, 2001 at 14:19:47\n"), std::string::npos);
}

// The usage line that says whom to write to, whole ("" when there is none).
std::string ContactLine(const std::string& out) {
  const size_t at = out.find("contact");
  if (at == std::string::npos) return "";
  const size_t begin = out.rfind('\n', at) + 1, end = out.find('\n', at);
  return out.substr(begin, end - begin);
}

// HEADSHOW's usage names the suite's contact as the other programs' do.
TEST(Headshow, UsageNamesTheContactOfTheOtherPrograms) {
  TempDir d;
  const std::string mine = ContactLine(RunProgram("headshow", {}, d.path).out);
  EXPECT_NE(mine, "");
  for (const char* other : {"formswap", "wavework", "depthcut", "tracewarp", "pathgen"})
    EXPECT_EQ(mine, ContactLine(RunProgram(other, {}, d.path).out)) << other;
}

// Every run ends with standard input at its end: /dev/null or closed.
class HeadshowEndOfInput : public testing::TestWithParam<InputKind> {};

TEST_P(HeadshowEndOfInput, HeadersAndListingsRunToTheirEnd) {
  TempDir d;
  WriteFileBytes(d.File("a.dzt"), MarkedEvery(8, 30, 10));
  SegyFixture sg;
  sg.traces = 4;
  WriteFileBytes(d.File("a.sgy"), MakeSegyFile(sg));
  for (std::string file : {"a.dzt", "a.sgy"}) {
    ChildResult r = RunChild(Exe("headshow"), {file, "/a"}, GetParam(), "", {}, 20, d.path);
    EXPECT_FALSE(r.timed_out) << file;
    EXPECT_EQ(r.status, 0) << file << r.out;
  }
  DztFixture two;
  two.channels = 2;
  WriteFileBytes(d.File("two.dzt"), MakeDztFile(two));
  ChildResult r = RunChild(Exe("headshow"), {"two.dzt"}, GetParam(), "", {}, 20, d.path);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.out.find("no header chosen (end of input)"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Inputs, HeadshowEndOfInput, testing::Values(InputKind::kDevNull, InputKind::kClosed));

TEST(Headshow, DztOneChannelPrintsTheHeader) {
  TempDir d;
  DztFixture s;
  s.antname = "3101";
  WriteFileBytes(d.File("one.dzt"), MakeDztFile(s));
  RunResult r = RunProgram("headshow", {"one.dzt"}, d.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("SIR-10A header for file one.dzt"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("(900 MHz)"), std::string::npos);
  EXPECT_EQ(r.out.find("Select SIR-10A header"), std::string::npos);
}

TEST(Headshow, DztTwoChannelsAsksForTheHeader) {
  TempDir d;
  DztFixture s;
  s.channels = 2;
  WriteFileBytes(d.File("two.dzt"), MakeDztFile(s));
  RunResult r = RunProgram("headshow", {"two.dzt"}, d.path, "032");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Count(r.out, "Enter a number from 1 to 2 --->"), 3u);
  EXPECT_NE(r.out.find("SIR-10A header ID    = 0x01ff"), std::string::npos) << r.out;
}

TEST(Headshow, PairSearchFindsNormalAndMarkerPairs8Bit) {
  TempDir d;
  WriteFileBytes(d.File("m.dzt"), MarkedEvery(8, 350, 100));
  RunResult r = RunProgram("headshow", {"m.dzt", "/A"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Count(r.out, "trace = "), 350u);
  EXPECT_NE(r.out.find("trace =   100   sample 1 = FF (255)   sample 2 = E8  (232)\n"), std::string::npos);
  EXPECT_NE(r.out.find("\n\n   Normal trace samples          Marker trace samples\n"
                       "[0]=FF (00255) [1]=F1 (00241)     [0]=FF (00255) [1]=E8 (00232)\n"
                       "\nNumber of DZT v.5x \"marks\" (0xE8) found = 3\n"
                       "\n\"Normal traces\" must repeat at least 10 consecutive times.\n"),
            std::string::npos)
      << r.out.substr(r.out.size() - 400);
}

TEST(Headshow, PairSearch16BitCountsExactMarks) {
  TempDir d;
  std::vector<uint8_t> file = MarkedEvery(16, 60, 20);
  // A second sample of E801h is a different pair but not an exact mark.
  file[1024 + 45 * 16 + 2] = 0x01;
  file[1024 + 45 * 16 + 3] = 0xE8;
  WriteFileBytes(d.File("m.dzt"), file);
  RunResult r = RunProgram("headshow", {"m.dzt", "x/ad"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("same_count = 10  uc1 = 65535  uc2 = 61696\n"), std::string::npos);
  EXPECT_NE(r.out.find("[0]=FFFF (65535) [1]=F100 (61696)     [0]=FFFF (65535) [1]=E800 (59392)\n"
                       "\nNumber of DZT v.5x \"marks\" (0xE800) found = 3\n"),
            std::string::npos)
      << r.out;
}

TEST(Headshow, ThirtyTwoBitListingPrintsNothing) {
  TempDir d;
  DztFixture s;
  s.bits = 32, s.traces = 12;
  WriteFileBytes(d.File("w.dzt"), MakeDztFile(s));
  RunResult r = RunProgram("headshow", {"w.dzt", "/a"}, d.path);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("trace = "), std::string::npos);
  EXPECT_EQ(r.out.find("Normal trace samples"), std::string::npos);
}

// The signed 32-bit samples after an extended header: every scan listed,
// its first two samples as signed values, and the pair search over them.
TEST(Headshow, Signed32BitListingShowsEveryScan) {
  TempDir d;
  DztFixture s;
  s.bits = 32, s.samples = 16, s.traces = 25, s.extended_header_kb = 128;
  std::vector<uint8_t> file = MakeDztFile(s);
  for (int t : {14, 24}) PutLeU32(&file[131072 + size_t(t) * 64 + 4], 0xE8000000u);
  WriteFileBytes(d.File("r.dzt"), file);
  RunResult r = RunProgram("headshow", {"r.dzt", "/a"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Count(r.out, "trace = "), 25u) << r.out;
  EXPECT_NE(r.out.find("trace =     1   sample 1 = FFFFFFFF (-1)   sample 2 = F1000000  (-251658240)\n"),
            std::string::npos) << r.out;
  EXPECT_NE(r.out.find("trace =    15   sample 1 = FFFFFFFF (-1)   sample 2 = E8000000  (-402653184)\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("[0]=FFFFFFFF (-1) [1]=F1000000 (-251658240)     [0]=FFFFFFFF (-1) [1]=E8000000 (-402653184)\n"
                       "\nNumber of DZT v.5x \"marks\" (0xE8000000) found = 2\n"),
            std::string::npos)
      << r.out;
}

// A scan of one sample has no second sample: the listing shows it as 0 (it
// showed the next scan's first sample, and past the last scan of a full
// block of the reader's buffer it read beyond that buffer).  More than a
// block of scans, at 16 bits and as a current unit's signed 32 bits.
struct OneSampleCase {
  const char* name;
  int bits;
  const char* line_end;  // of every scan's line
};
void PrintTo(const OneSampleCase& c, std::ostream* os) { *os << c.name; }

class HeadshowOneSampleScans : public testing::TestWithParam<OneSampleCase> {};

TEST_P(HeadshowOneSampleScans, SecondSampleIsZeroAndNothingIsReadPastTheScan) {
  const OneSampleCase& c = GetParam();
  const int traces = int((size_t(1) << 20) / size_t(c.bits / 8)) + 5;  // a full 1 MB block and more
  DztFixture s = c.bits == 32 ? CurrentUnitDzt32(1, traces, {}) : DztFixture{};
  s.bits = c.bits, s.samples = 1, s.traces = traces;
  TempDir d;
  WriteFileBytes(d.File("one.dzt"), MakeDztFile(s));  // every scan's sample: all ones
  const RunResult r = RunProgram("headshow", {"one.dzt", "/a"}, d.path, "\n\n\n\n");
  ASSERT_EQ(r.status, 0) << r.out.substr(0, 3000);
  EXPECT_EQ(Count(r.out, "trace = "), size_t(traces));
  EXPECT_EQ(Count(r.out, c.line_end), size_t(traces));
  EXPECT_NE(r.out.find("trace = " + std::to_string(traces) + c.line_end), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, HeadshowOneSampleScans,
    testing::Values(OneSampleCase{"Unsigned16", 16, "   sample 1 = FFFF (65535)   sample 2 = 0000  (0)\n"},
                    OneSampleCase{"Signed32", 32, "   sample 1 = FFFFFFFF (-1)   sample 2 = 00000000  (0)\n"}),
    [](const testing::TestParamInfo<OneSampleCase>& i) { return std::string(i.param.name); });

// A current unit's header keeps its range-gain block beyond the header, in
// the extended header: the listing shows its points as it does for a block
// inside, with and without the scan listing, for the header chosen.
struct GainBeyondListingCase {
  const char* name;
  int channels;
  std::string keys;  // the header chosen, then the pauses
  std::vector<std::string> switches;
  std::vector<float> want;  // the chosen header's points
};
void PrintTo(const GainBeyondListingCase& c, std::ostream* os) { *os << c.name; }

class HeadshowGainBeyondHeader : public testing::TestWithParam<GainBeyondListingCase> {};

// The listing's gain lines for `points` of a header of `nsamp` samples.
std::string GainListing(int nsamp, const std::vector<float>& points) {
  const int n = int(points.size());
  std::string text = "number of rg breaks  = " + std::to_string(n) + "\nrange gain: scan sample     db\n";
  for (int k = 0; k < n; ++k) {
    char line[64];
    std::snprintf(line, sizeof line, "               %3d       %7.3f\n", n > 1 ? k * ((nsamp - 1) / (n - 1)) : 0,
                  double(points[size_t(k)]));
    text += line;
  }
  return text;
}

TEST_P(HeadshowGainBeyondHeader, ListsThePointsOfTheChosenHeader) {
  const GainBeyondListingCase& c = GetParam();
  const std::vector<float> first = {-2.5f, 18.25f, 36.5f}, second = {1.5f, 2.5f};
  DztFixture s = CurrentUnitDzt32(32, 12, first);
  s.channels = c.channels;
  s.range_gain_at = 1024 * c.channels + 1024;  // after every header
  std::vector<uint8_t> file = MakeDztFile(s);
  if (c.channels == 2) {  // the second header's own block, 1024 bytes further on
    const size_t at = 1024 + size_t(s.range_gain_at);
    PutLeU16(&file[at], 2);
    for (size_t k = 0; k < 2; ++k) PutLeF32(&file[at + 2 + 4 * k], second[k]);
    DztHdr h;
    std::copy_n(file.begin() + 1024, DZT_HDR_BYTES, h.bytes.begin());
    h.set_rh_nrgain(10);
    h.set_rh_chksum(DztHdrChecksum(h));
    std::copy_n(h.bytes.begin(), DZT_HDR_BYTES, file.begin() + 1024);
  }
  TempDir d;
  WriteFileBytes(d.File("cur.dzt"), file);
  std::vector<std::string> args = {"cur.dzt"};
  args.insert(args.end(), c.switches.begin(), c.switches.end());
  const RunResult r = RunProgram("headshow", args, d.path, c.keys);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("offset to range gain = " + std::to_string(s.range_gain_at) + "\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(GainListing(32, c.want)), std::string::npos) << r.out;
  EXPECT_EQ(Count(r.out, "number of rg breaks"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, HeadshowGainBeyondHeader,
    testing::Values(GainBeyondListingCase{"OneChannel", 1, "\n\n", {}, {-2.5f, 18.25f, 36.5f}},
                    GainBeyondListingCase{"OneChannelListing", 1, "\n\n\n", {"/a"}, {-2.5f, 18.25f, 36.5f}},
                    GainBeyondListingCase{"FirstOfTwo", 2, "1\n\n\n", {"/a"}, {-2.5f, 18.25f, 36.5f}},
                    GainBeyondListingCase{"SecondOfTwo", 2, "2\n\n", {}, {1.5f, 2.5f}}),
    [](const testing::TestParamInfo<GainBeyondListingCase>& i) { return std::string(i.param.name); });

TEST(Headshow, PairSearchUnit) {
  headshow::PairSearch p;
  for (int i = 0; i < 9; ++i) p.Feed(1, 2);
  EXPECT_FALSE(p.normal_found);  // the first scan differs from (0, 0)
  p.Feed(1, 2);
  p.Feed(1, 2);
  EXPECT_TRUE(p.normal_found);
  p.Feed(1, 0xE8);
  p.Feed(1, 0xE8);
  p.Feed(3, 4);
  EXPECT_EQ(p.marker2, 0xE8u);
  EXPECT_EQ(p.marks, 2);
}

struct Dt1Names {
  std::string dt1, hd;
};
class HeadshowDt1 : public testing::TestWithParam<Dt1Names> {};

TEST_P(HeadshowDt1, FindsTheCompanionInAnyLetterCase) {
  TempDir d;
  Dt1Fixture s;
  s.traces = 3;
  WriteFileBytes(d.File(GetParam().dt1), MakeDt1File(s));
  WriteFileText(d.File(GetParam().hd), MakeHdText(s));
  RunResult r = RunProgram("headshow", {GetParam().dt1, "/a"}, d.path, std::string(8, ' '));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(GetParam().hd), std::string::npos) << r.out;
  EXPECT_EQ(Count(r.out, "Press <Esc> to quit, other key to continue ..."), 2u);
}

INSTANTIATE_TEST_SUITE_P(Names, HeadshowDt1,
                         testing::Values(Dt1Names{"data.dt1", "data.hd"}, Dt1Names{"data.dt1", "DATA.HD"},
                                         Dt1Names{"LINE.DT1", "line.hd"}, Dt1Names{"v1.0.dt1", "v1.0.hd"}),
                         [](const testing::TestParamInfo<Dt1Names>& info) {
                           std::string label = info.param.dt1 + "_with_" + info.param.hd;
                           for (char& c : label)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return label;
                         });

class HeadshowSegy : public testing::TestWithParam<bool> {};

TEST_P(HeadshowSegy, ReelAndTraceHeadersInEitherByteOrder) {
  TempDir d;
  SegyFixture s;
  s.big_endian = GetParam();
  s.format = 3;
  s.traces = 3;
  WriteFileBytes(d.File("s.sgy"), MakeSegyFile(s));
  RunResult r = RunProgram("headshow", {"s.sgy", "/a"}, d.path, std::string(12, ' '));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Count(r.out, "num samps in trace   = 128\n"), 3u) << r.out;
  EXPECT_EQ(Count(r.out, "Press <Esc> to quit, other key to continue ..."), 2u);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, HeadshowSegy, testing::Bool());

TEST(Headshow, UnrecognisedFileGivesStatus3) {
  TempDir d;
  WriteFileBytes(d.File("raw.bin"), std::vector<uint8_t>(4096, 0x11));
  RunResult r = RunProgram("headshow", {"raw.bin"}, d.path);
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("           format to the GSSI DZT, S&S DT1/HD, or SEG-Y format.\n"), std::string::npos);
}

TEST(Headshow, MissingFileGivesStatus2) {
  TempDir d;
  RunResult r = RunProgram("headshow", {"none.dzt"}, d.path);
  EXPECT_EQ(r.status, 2);
}

}  // namespace

namespace {

// PROBEFILE (the recogniser's layout) and HEADSHOW (the described header)
// read a key line the same whatever its length or line ends.
struct HdLineCase {
  const char* name;
  std::string traces_line;
  std::string samples_line;
  const char* line_end;
};
void PrintTo(const HdLineCase& c, std::ostream* os) { *os << c.name; }

class HdKeysReadAlike : public testing::TestWithParam<HdLineCase> {};

TEST_P(HdKeysReadAlike, ProbefileAndHeadshowAgree) {
  TempDir d;
  Dt1Fixture s;
  s.traces = 20;
  s.samples = 100;
  s.hd_lines = {"1234", "Line 7 north", "13/12/2026", GetParam().traces_line, GetParam().samples_line,
                "TOTAL TIME WINDOW  = 100", "SURVEY MODE        = Reflection"};
  WriteFileBytes(d.File("line7.dt1"), MakeDt1File(s));
  std::string text;
  for (const std::string& l : s.hd_lines) text += l + GetParam().line_end;
  WriteFileText(d.File("line7.hd"), text);
  RunResult probe = RunProgram("probefile", {"line7.dt1"}, d.path);
  ASSERT_EQ(probe.status, 0) << probe.out;
  EXPECT_NE(probe.out.find("Number of traces per channel: 20\n"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("Samples per trace:            100\n"), std::string::npos) << probe.out;
  RunResult show = RunProgram("headshow", {"line7.dt1", "/a"}, d.path, std::string(8, ' '));
  ASSERT_EQ(show.status, 0) << show.out;
  EXPECT_NE(show.out.find("NUMBER OF TRACES     = 20\n"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("NUMBER OF PTS/TRC    = 100\n"), std::string::npos) << show.out;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HdKeysReadAlike,
    testing::Values(HdLineCase{"Plain", "NUMBER OF TRACES   = 20", "NUMBER OF PTS/TRC  = 100", "\n"},
                    HdLineCase{"TracesKeyPaddedPast79", "NUMBER OF TRACES" + std::string(70, ' ') + "= 20",
                               "NUMBER OF PTS/TRC  = 100", "\r\n"},
                    HdLineCase{"SamplesKeyAfterA79CharacterText",
                               "NUMBER OF TRACES   = 20",
                               "NUMBER OF PTS/TRC  = 100\n" + std::string(79, '-') + "NUMBER OF PTS/TRC = 17",
                               "\n"},
                    HdLineCase{"BareCarriageReturns", "NUMBER OF TRACES   = 20", "NUMBER OF PTS/TRC  = 100",
                               " \r\r"}),
    [](const testing::TestParamInfo<HdLineCase>& i) { return std::string(i.param.name); });

}  // namespace
