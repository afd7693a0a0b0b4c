// The trace utilities on chosen values, names that alias their inputs,
// failures that must leave nothing behind, and keys that never come.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include "child_process.h"
#include "fixtures.h"
#include "output_safety.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;

// Sample `i` of scan `t` (one channel) of a DZT file of 1024-byte headers.
uint32_t DztSample(const std::vector<uint8_t>& f, int nchan, int samples, int bytes, int t, int i) {
  // Headers take nchan*1024 bytes, then scans follow one after another with no channel interleave,
  // and every caller passes one channel; with 16 samples of 2 bytes, scan 1 sample 5 sits at 1024
  // + (16 + 5) * 2 = 1066.
  const uint8_t* p = f.data() + size_t(nchan) * 1024 + (size_t(t) * size_t(samples) + size_t(i)) * size_t(bytes);
  // A width of 1 or 2 reads that many little-endian bytes; any other width reads 4.
  return bytes == 1 ? p[0] : bytes == 2 ? GetLeU16(p) : GetLeU32(p);
}
void SetDztSample(std::vector<uint8_t>& f, int samples, int bytes, int t, int i, uint32_t v) {
  // One 1024-byte header is assumed, as in the one-channel files these tests build; the value is
  // cut to the sample width.
  uint8_t* p = f.data() + 1024 + (size_t(t) * size_t(samples) + size_t(i)) * size_t(bytes);
  if (bytes == 1) p[0] = uint8_t(v);
  else if (bytes == 2) PutLeU16(p, uint16_t(v));
  else PutLeU32(p, v);
}

// A one-channel DZT of 16 samples a scan; every other field keeps the fixture's default.
DztFixture SmallDzt(int bits, int traces) {
  DztFixture s;
  s.bits = bits, s.samples = 16, s.traces = traces;
  return s;
}

TEST(Traceutils, TracepackAveragesAroundTheMidValueAndTruncates) {
  TempDir d;
  std::vector<uint8_t> f = MakeDztFile(SmallDzt(16, 5));
  // Sample 5 of scans 0 to 2 sits 0x1000 above, 0x1000 below and 2 above the mid value 0x8000: the
  // deviations add to 2, which divided by 3 truncates to 0, so the packed sample must be exactly
  // 32768.
  SetDztSample(f, 16, 2, 0, 5, 0x9000);
  SetDztSample(f, 16, 2, 1, 5, 0x7000);
  SetDztSample(f, 16, 2, 2, 5, 0x8002);
  SetDztSample(f, 16, 2, 1, 1, 0xE800);  // a mark on the group's second scan
  WriteFileBytes(d.File("in.dzt"), f);
  RunResult r = RunProgram("tracepack", {"in.dzt", "out.dzt", "0", "4", "3"}, d.path);
  // Five scans come out as two, as the size check below requires.
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("TRACEPACK finished."), std::string::npos);
  const std::vector<uint8_t> o = ReadFileBytes(d.File("out.dzt"));
  ASSERT_EQ(o.size(), 1024u + 2 * 16 * 2);
  EXPECT_EQ(DztSample(o, 1, 16, 2, 0, 5), 32768u);
  // Sample 0 of every written scan is the mark word 0xFFFF.
  EXPECT_EQ(DztSample(o, 1, 16, 2, 0, 0), 0xFFFFu);
  // The mark on the group's second scan is carried into the packed scan.
  EXPECT_EQ(DztSample(o, 1, 16, 2, 0, 1), 0xE800u);
  EXPECT_EQ(DztSample(o, 1, 16, 2, 1, 1), 0xF100u);
  EXPECT_EQ(DztSample(o, 1, 16, 2, 1, 7), DztSample(f, 1, 16, 2, 4, 7)) << "the last output is trace end alone";
  DztHdr h;
  std::memcpy(h.data(), o.data(), 1024);
  // The output header states one channel, unsigned 16-bit samples, the name taken from out.dzt,
  // and a checksum that matches its bytes.
  EXPECT_EQ(h.rh_nchan(), 1);
  EXPECT_EQ(h.rh_dtype(), DZT_DTYPE_U16);
  EXPECT_EQ(h.rh_name(), "out");
  EXPECT_EQ(h.rh_chksum(), DztHdrChecksum(h));
}

TEST(Traceutils, TracepackRefusesSignedDztSamples) {
  TempDir d;
  DztFixture s = SmallDzt(16, 5);
  // The edit hook marks the header's samples as signed 16-bit; the sample bytes stay as the
  // fixture writes them.
  s.edit = [](DztHdr& h, int) { h.set_rh_dtype(DZT_DTYPE_S16); };
  WriteFileBytes(d.File("in.dzt"), MakeDztFile(s));
  const FolderFiles before = ReadFolderFiles(d.path);
  RunResult r = RunProgram("tracepack", {"in.dzt", "out.dzt", "0", "4", "2"}, d.path);
  // Status 4, and no file in the folder is new or changed.
  EXPECT_EQ(r.status, 4) << r.out;
  EXPECT_EQ(FolderChanges(before, ReadFolderFiles(d.path)), "");
}

// Writes a.dzt and b.dzt in `d` and runs TRACEMIX on them into c.dzt
// (adding them with `add`).
RunResult RunTracemix(const TempDir& d, const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, bool add) {
  WriteFileBytes(d.File("a.dzt"), a);
  WriteFileBytes(d.File("b.dzt"), b);
  std::vector<std::string> args = {"a.dzt", "b.dzt", "c.dzt"};
  // With "/a" the inputs are added; without it b is subtracted from a, as the header text checked
  // below shows.
  if (add) args.push_back("/a");
  return RunProgram("tracemix", args, d.path);
}

// One mix of a single pair of values: a and b go into sample 4 of every scan of each input, and
// want is the expected result at that width.
struct MixCase {
  const char* name;
  int bits;
  uint32_t a, b;
  bool add;
  uint32_t want;
};
class TracemixValues : public ::testing::TestWithParam<MixCase> {};

TEST_P(TracemixValues, CombineAroundTheMidValueAndClamp) {
  const MixCase& c = GetParam();
  TempDir d;
  // bits / 8 gives 1, 2 or 4 bytes a sample.
  const int bytes = c.bits / 8;
  std::vector<uint8_t> a = MakeDztFile(SmallDzt(c.bits, 3)), b = a;
  for (int t = 0; t < 3; ++t) {
    SetDztSample(a, 16, bytes, t, 4, c.a);
    SetDztSample(b, 16, bytes, t, 4, c.b);
  }
  // 0xE8 shifted into the top byte gives 0xE8, 0xE800 or 0xE8000000 by width: a mark that only the
  // first input carries.
  SetDztSample(a, 16, bytes, 1, 1, 0xE8u << (8 * (bytes - 1)));
  RunResult r = RunTracemix(d, a, b, c.add);
  ASSERT_EQ(r.status, 0) << r.out;
  // The report names the output in capitals.
  EXPECT_NE(r.out.find("New file C.DZT contains 3 traces"), std::string::npos) << r.out;
  const std::vector<uint8_t> o = ReadFileBytes(d.File("c.dzt"));
  ASSERT_EQ(o.size(), a.size());
  for (int t = 0; t < 3; ++t) EXPECT_EQ(DztSample(o, 1, 16, bytes, t, 4), c.want);
  EXPECT_EQ(DztSample(o, 1, 16, bytes, 1, 1), 0xE8u << (8 * (bytes - 1))) << "marker words stay the first input's";
  // Elsewhere the inputs are equal: a - a gives the mid value, a + a gives
  // 2a less the mid value, clamped.
  const double zero = std::ldexp(1.0, c.bits - 1), v = DztSample(a, 1, 16, bytes, 2, 7);
  // The sum is clamped to 0..2*zero-1, which is 0..255 at 8 bits.
  const double want = c.add ? std::clamp(2 * v - zero, 0.0, 2 * zero - 1) : zero;
  EXPECT_EQ(DztSample(o, 1, 16, bytes, 2, 7), uint32_t(want));
  DztHdr h;
  std::memcpy(h.data(), o.data(), 1024);
  // The text runs from offset rh_text() of the header up to its first zero byte.
  const std::string text(reinterpret_cast<const char*>(h.data() + h.rh_text()));
  EXPECT_EQ(text, c.add ? "\nTRACEMIX: B.DZT added to A.DZT\n" : "\nTRACEMIX: B.DZT subtracted from A.DZT\n");
}

// Around 128: 200 - 100 + 128 = 228, 200 + 100 - 128 = 172, and 250 + 250 - 128 = 372 clamps to
// 255; at 16 bits 100 - 60000 + 32768 is below 0 and clamps to 0; at 32 bits 0x10 + 0x20 above
// 0x80000000 gives 0x80000030.
INSTANTIATE_TEST_SUITE_P(Traceutils, TracemixValues,
                         ::testing::Values(MixCase{"Subtract8", 8, 200, 100, false, 228},
                                           MixCase{"Add8", 8, 200, 100, true, 172},
                                           MixCase{"AddClamps8", 8, 250, 250, true, 255},
                                           MixCase{"SubtractClamps16", 16, 100, 60000, false, 0},
                                           MixCase{"Add32", 32, 0x80000010u, 0x80000020u, true, 0x80000030u}),
                         [](const ::testing::TestParamInfo<MixCase>& i) { return std::string(i.param.name); });

// Signed 32-bit DZT samples (the extended header of recent units) mix
// around the zero level 0, clamped to the signed range.
struct SignedMixCase {
  const char* name;
  int32_t a, b;
  bool add;
  int32_t want;
};
class TracemixSigned32 : public ::testing::TestWithParam<SignedMixCase> {};

// A 32-bit DZT with the extended header: 16 samples a scan after 128 KB.
DztFixture ExtendedDzt(int traces) {
  // The scan data of a file with the 128 KB extended header starts at byte 131072.
  DztFixture s = SmallDzt(32, traces);
  s.extended_header_kb = 128;
  return s;
}
// Sample i of scan t in scans of 16 four-byte samples; scan 1 sample 6 sits at 131072 + 22 * 4 =
// 131160.
uint8_t* ExtendedSample(std::vector<uint8_t>& f, int t, int i) { return &f[131072 + (size_t(t) * 16 + size_t(i)) * 4]; }

TEST_P(TracemixSigned32, CombineAroundZeroAndClamp) {
  const SignedMixCase& c = GetParam();
  TempDir d;
  std::vector<uint8_t> a = MakeDztFile(ExtendedDzt(3)), b = a;
  for (int t = 0; t < 3; ++t) {
    PutLeI32(ExtendedSample(a, t, 6), c.a);
    PutLeI32(ExtendedSample(b, t, 6), c.b);
    // Samples 7 to 15 are equal in both inputs and differ from scan to scan by t; the largest,
    // 2,750,000 at i = 15, doubles to 5,500,000, far inside the int32 range, so these sums are
    // never clamped.
    for (int i = 7; i < 16; ++i) PutLeI32(ExtendedSample(a, t, i), -1900000 + 310000 * i - t);
    for (int i = 7; i < 16; ++i) PutLeI32(ExtendedSample(b, t, i), -1900000 + 310000 * i - t);
  }
  RunResult r = RunTracemix(d, a, b, c.add);
  ASSERT_EQ(r.status, 0) << r.out;
  GprFileFacts f;
  ASSERT_EQ(GetGprFileFacts(d.File("c.dzt").c_str(), 0, nullptr, &f), 0);
  ASSERT_EQ(f.data_type, ELEM_S32);  // the output keeps the signed form
  ASSERT_EQ(f.traces, 3);
  std::vector<uint8_t> o = ReadFileBytes(d.File("c.dzt"));
  const size_t at = size_t(f.data_offset);
  for (int t = 0; t < 3; ++t) {
    // Scans are 64 bytes: 16 samples of 4 bytes.
    const uint8_t* trace = &o[at + size_t(t) * 64];
    EXPECT_EQ(GetLeU32(trace), 0xFFFFFFFFu) << "marker words stay the first input's";
    EXPECT_EQ(GetLeI32(trace + 4 * 6), c.want) << t;
    for (int i = 7; i < 16; ++i) {
      const int64_t v = -1900000 + 310000 * i - t;
      // The zero level is 0, so a - a is 0 and a + a is 2a; at i = 7, t = 0 that is 270,000
      // doubled to 540,000.
      EXPECT_EQ(GetLeI32(trace + 4 * i), c.add ? int32_t(2 * v) : 0) << t << " " << i;
    }
  }
}

// 2,147,483,000 + 1,000 passes INT32_MAX (2,147,483,647), and -2,147,483,000 - 1,000 passes
// INT32_MIN (-2,147,483,648), so both results clamp.
INSTANTIATE_TEST_SUITE_P(Traceutils, TracemixSigned32,
                         ::testing::Values(SignedMixCase{"SubtractItself", 2000000, 2000000, false, 0},
                                           SignedMixCase{"Subtract", -1500000, 700000, false, -2200000},
                                           SignedMixCase{"Add", 1500000, -700000, true, 800000},
                                           SignedMixCase{"AddClampsAtTheTop", 2147483000, 1000, true, INT32_MAX},
                                           SignedMixCase{"SubtractClampsAtTheBottom", -2147483000, 1000, false, INT32_MIN}),
                         [](const ::testing::TestParamInfo<SignedMixCase>& i) { return std::string(i.param.name); });

// A signed 32-bit file and an unsigned one of the same size are refused, and
// the message says why; no output is left.
TEST(Traceutils, TracemixRefusesInputsOfDifferentSignedness) {
  TempDir d;
  // 131072 header bytes and 3 scans of 64 bytes: 131264 bytes in all.
  WriteFileBytes(d.File("signed.dzt"), MakeDztFile(ExtendedDzt(3)));
  // The older 32-bit form: 1024 header bytes, so 2032 more scans of 64 bytes.
  WriteFileBytes(d.File("plain.dzt"), MakeDztFile(SmallDzt(32, 3 + (131072 - 1024) / 64)));
  // Both orders are tried; each must end with status 7 and the message, and leave the folder as it
  // was.
  for (const auto& [first, second] : {std::pair<std::string, std::string>{"signed.dzt", "plain.dzt"}, {"plain.dzt", "signed.dzt"}}) {
    // The snapshot is taken again for each run, so the second order is judged on its own.
    const FolderFiles before = ReadFolderFiles(d.path);
    RunResult r = RunProgram("tracemix", {first, second, "c.dzt"}, d.path);
    EXPECT_EQ(r.status, 7) << r.out;
    EXPECT_NE(r.out.find("One input DZT file holds signed samples and the other unsigned ones"), std::string::npos)
        << r.out;
    EXPECT_EQ(FolderChanges(before, ReadFolderFiles(d.path)), "");
  }
}

struct MixRefusal {
  const char* name;
  // second edits the second input's description before that file is written; status is the exit
  // status expected.
  std::function<void(DztFixture&)> second;
  int status;
};
class TracemixRefuses : public ::testing::TestWithParam<MixRefusal> {};

TEST_P(TracemixRefuses, InputsOfDifferentLayout) {
  TempDir d;
  // Both inputs start as 40 scans of 16 16-bit samples.
  DztFixture s = SmallDzt(16, 40), t = s;
  GetParam().second(t);
  WriteFileBytes(d.File("a.dzt"), MakeDztFile(s));
  WriteFileBytes(d.File("b.dzt"), MakeDztFile(t));
  const FolderFiles before = ReadFolderFiles(d.path);
  RunResult r = RunProgram("tracemix", {"a.dzt", "b.dzt", "c.dzt"}, d.path);
  EXPECT_EQ(r.status, GetParam().status) << r.out;
  EXPECT_EQ(FolderChanges(before, ReadFolderFiles(d.path)), "");
}

// 20 scans of 32 samples hold the same 640 samples as 40 scans of 16, so the file size cannot tell
// them apart; only OtherLength is refused with status 4.
INSTANTIATE_TEST_SUITE_P(
    Traceutils, TracemixRefuses,
    ::testing::Values(MixRefusal{"SameSizeOtherSampleCount", [](DztFixture& t) { t.samples = 32, t.traces = 20; }, 7},
                      MixRefusal{"OtherLength", [](DztFixture& t) { t.traces = 41; }, 4},
                      MixRefusal{"OtherRange", [](DztFixture& t) { t.range_ns = 60; }, 7},
                      MixRefusal{"TwoChannels", [](DztFixture& t) { t.channels = 2, t.traces = 4; }, 7},
                      MixRefusal{"SignedSamples", [](DztFixture& t) { t.edit = [](DztHdr& h, int) { h.set_rh_dtype(DZT_DTYPE_S16); }; }, 7}),
    [](const ::testing::TestParamInfo<MixRefusal>& i) { return std::string(i.param.name); });

// A SEG-Y output states the window of the input's text card: the binary
// header's interval is whole picoseconds (50 ns over 255 intervals is stored
// as 196 ps, 49.98 ns in all), which must not turn the card's 50 into 49.
struct WindowRun {
  // The program to run and its full command line.
  const char* program;
  std::vector<std::string> args;
};
void PrintTo(const WindowRun& c, std::ostream* os) { *os << c.program; }
class SegyWindowCard : public ::testing::TestWithParam<WindowRun> {};
// A surveyed SEG-Y line of 256 samples over 50 ns as IN.SGY.
void WriteSurveySegy(const TempDir& d) {
  // 256 samples over 50 ns give 255 intervals of 50/255 ns = 196.08 ps, which the binary header
  // holds as 196 ps.
  RunResult made = RunProgram("surveygen", {"--format=segy", "--traces=40", "--samples=256", "--window=50", "IN.SGY"},
                              d.path);
  ASSERT_EQ(made.status, 0) << made.err;
}

// The window the text cards of OUT.SGY state, after the program's run.
double OutputCardWindow(const TempDir& d, const WindowRun& run) {
  // The status is checked with EXPECT, so the card is still read and shown when the run fails.
  RunResult r = RunProgram(run.program, run.args, d.path);
  EXPECT_EQ(r.status, 0) << r.out;
  GprFileFacts out;
  EXPECT_EQ(GetGprFileFacts(d.File("OUT.SGY").c_str(), 0, nullptr, &out), 0);
  // -1.0 marks an output whose reel header could not be read, and it fails every window check.
  if (!out.reel) return -1.0;
  GprFileInfo cards;
  InitGprFileInfo(&cards);
  // The text-card fields are read into a freshly initialised GprFileInfo, and only its window is
  // returned.
  ExtractSsInfoFromSegy(&cards, out.reel.get());
  return cards.in_time_window;
}

TEST_P(SegyWindowCard, IsTheInputCardsWindow) {
  TempDir d;
  WriteSurveySegy(d);
  // IN2.SGY, a copy, is the second input that Tracemix's command line names.
  WriteFileBytes(d.File("IN2.SGY"), ReadFileBytes(d.File("IN.SGY")));
  GprFileFacts in;
  ASSERT_EQ(GetGprFileFacts(d.File("IN.SGY").c_str(), 0, nullptr, &in), 0);
  // 255 intervals of 196 ps make 49.98 ns.
  ASSERT_LT(in.time_window_ns, 50.0);  // the stored interval falls short of the card
  EXPECT_EQ(OutputCardWindow(d, GetParam()), 50.0);
}
const WindowRun kWindowRuns[] = {WindowRun{"tracemix", {"IN.SGY", "IN2.SGY", "OUT.SGY", "/a"}},
                                 WindowRun{"tracepack", {"IN.SGY", "OUT.SGY", "-1", "-1", "4", "/b"}},
                                 WindowRun{"flipline", {"IN.SGY", "OUT.SGY"}},
                                 WindowRun{"thinout", {"IN.SGY", "OUT.SGY", "-1", "-1", "2", "/b"}}};
INSTANTIATE_TEST_SUITE_P(Traceutils, SegyWindowCard, ::testing::ValuesIn(kWindowRuns),
                         [](const ::testing::TestParamInfo<WindowRun>& i) { return std::string(i.param.program); });

// A card window no int holds (3,000,000,000 ns) states no window: the
// output's card takes the binary header's, in whole nanoseconds.
class SegyWindowCardBeyondAnInt : public ::testing::TestWithParam<WindowRun> {};
TEST_P(SegyWindowCardBeyondAnInt, GivesWayToTheBinaryHeadersWindow) {
  TempDir d;
  WriteSurveySegy(d);
  std::vector<uint8_t> bytes = ReadFileBytes(d.File("IN.SGY"));
  const std::string text(bytes.begin(), bytes.begin() + 3200);
  const size_t key = text.find("TOTAL TIME WINDOW");
  ASSERT_NE(key, std::string::npos);
  const size_t eq = text.find('=', key);
  ASSERT_NE(eq, std::string::npos);
  // 3,000,000,000 is past INT_MAX (2,147,483,647); the eleven characters overwrite the bytes that
  // follow '='.
  const std::string value = " 3000000000";
  std::copy(value.begin(), value.end(), bytes.begin() + long(eq + 1));
  WriteFileBytes(d.File("IN.SGY"), bytes);
  // Both inputs carry the same card, so Tracemix sees it whichever input it reads the card from.
  WriteFileBytes(d.File("IN2.SGY"), bytes);
  EXPECT_EQ(OutputCardWindow(d, GetParam()), 49.0);  // 255 intervals of 196 ps
}
INSTANTIATE_TEST_SUITE_P(Traceutils, SegyWindowCardBeyondAnInt, ::testing::ValuesIn(kWindowRuns),
                         [](const ::testing::TestParamInfo<WindowRun>& i) { return std::string(i.param.program); });

TEST(Traceutils, TracemixOfSegyFilesOfEitherByteOrderWritesLittleEndianDifferences) {
  TempDir d;
  SegyFixture s;
  s.format = 3, s.traces = 4, s.samples = 20;
  WriteFileBytes(d.File("a.sgy"), MakeSegyFile(s));
  s.big_endian = true;
  WriteFileBytes(d.File("b.sgy"), MakeSegyFile(s));
  RunResult r = RunProgram("tracemix", {"a.sgy", "b.sgy", "c.sgy"}, d.path);
  // A little-endian input mixed with a big-endian one is refused with status 6.
  EXPECT_EQ(r.status, 6) << "mixed byte orders are refused: " << r.out;
  // The second input becomes a copy of the first, so the run that adds mixes two little-endian
  // files.
  WriteFileBytes(d.File("b.sgy"), ReadFileBytes(d.File("a.sgy")));
  r = RunProgram("tracemix", {"a.sgy", "b.sgy", "c.sgy", "/a"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<uint8_t> a = ReadFileBytes(d.File("a.sgy")), c = ReadFileBytes(d.File("c.sgy"));
  ASSERT_EQ(c.size(), a.size());
  // Format code 3, 20 samples and an interval of 100 are read back little-endian.
  EXPECT_EQ(GetLeI16(c.data() + kSgyFormatCode), 3);
  EXPECT_EQ(GetLeU16(c.data() + kSgySamplesPerTrace), 20);
  EXPECT_EQ(GetLeU16(c.data() + kSgySampleInterval), 100);
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 20; ++i) {
      // 3600 header bytes, then traces of a 240-byte header and 20 two-byte samples: 280 bytes
      // each.
      const size_t at = 3600 + size_t(t) * (240 + 40) + 240 + 2 * size_t(i);
      // These SEG-Y samples mix around 0, so a + a is twice a, with no mid value to take off.
      EXPECT_EQ(GetLeI16(c.data() + at), 2 * GetLeI16(a.data() + at));
    }
}

// ---------------------------------------------------------------- names that alias an input
struct Program {
  const char* name;
  // The exit status when the output names an input under another path.
  int same_status;
  int stopped_status;  // a run stopped by a signal
  // Arguments for input `in` and output `out`.
  std::function<std::vector<std::string>(const std::string&, const std::string&)> args;
};
const Program kPrograms[] = {
    {"tracemix", 1, 10, [](const std::string& in, const std::string& out) { return std::vector<std::string>{in, "b" + in.substr(in.rfind('.')), out}; }},
    {"tracepack", 2, 7, [](const std::string& in, const std::string& out) { return std::vector<std::string>{in, out, "-1", "-1", "2"}; }},
    {"flipline", 1, 3, [](const std::string& in, const std::string& out) { return std::vector<std::string>{in, out}; }},
    {"thinout", 2, 7, [](const std::string& in, const std::string& out) { return std::vector<std::string>{in, out, "-1", "-1", "2"}; }},
};

struct AliasCase {
  const char* name;
  const char* input;  // "line.dzt" or a DT1 name
  const char* output;
  // When set, prepare makes a link in the folder before the snapshot is taken.
  std::function<void(const std::string& dir)> prepare;
};
// Each output names the input, or the input's HD, by another path: a ./ prefix, a symbolic or hard
// link, a case variant, or a multi-dot name.
const AliasCase kAliases[] = {
    {"DotSlash", "line.dzt", "./line.dzt", {}},
    {"Symlink", "line.dzt", "link.dzt", [](const std::string& d) { fs::create_symlink("line.dzt", d + "/link.dzt"); }},
    {"HardLink", "line.dzt", "hard.dzt", [](const std::string& d) { fs::create_hard_link(d + "/line.dzt", d + "/hard.dzt"); }},
    {"CaseVariant", "line.dzt", "LINE.DZT", {}},
    {"OutputHdIsTheInputs", "line.dt1", "line.rev", {}},
    {"MultiDotOutputIsTheInputsHd", "line.2023.dt1", "line.2023.hd", {}},
};

struct AliasRun {
  Program program;
  AliasCase alias;
};
class Aliasing : public ::testing::TestWithParam<AliasRun> {};

TEST_P(Aliasing, IsRefusedAndTouchesNothing) {
  const AliasRun& c = GetParam();
  TempDir d;
  const std::string in = c.alias.input;
  // A name containing ".dt1" gets a DT1 with its companion HD; any other name gets a 12-scan DZT.
  const bool dt1 = in.find(".dt1") != std::string::npos;
  // line.dzt gives line.dzt and b.dzt; line.2023.dt1 gives line.2023.dt1 and b.dt1.
  for (const std::string& name : {in, std::string("b") + in.substr(in.rfind('.'))}) {
    if (dt1) {
      Dt1Fixture s;
      s.traces = 12;
      WriteDt1WithCompanionHd(d.File(name), s);
    } else {
      WriteFileBytes(d.File(name), MakeDztFile(SmallDzt(16, 12)));
    }
  }
  // Links are made before the snapshot, so they count as existing files and must be left
  // unchanged.
  if (c.alias.prepare) c.alias.prepare(d.path);
  const FolderFiles before = ReadFolderFiles(d.path);
  RunResult r = RunProgram(c.program.name, c.program.args(in, c.alias.output), d.path);
  EXPECT_EQ(r.status, c.program.same_status) << r.out;
  EXPECT_EQ(FolderChanges(before, ReadFolderFiles(d.path)), "");
}

// 4 programs × 6 aliases give 24 runs.
std::vector<AliasRun> AliasRuns() {
  std::vector<AliasRun> v;
  for (const Program& p : kPrograms)
    for (const AliasCase& a : kAliases) v.push_back({p, a});
  return v;
}
INSTANTIATE_TEST_SUITE_P(Traceutils, Aliasing, ::testing::ValuesIn(AliasRuns()),
                         [](const ::testing::TestParamInfo<AliasRun>& i) {
                           // The program name and the alias name are joined, as in
                           // tracemixDotSlash.
                           return std::string(i.param.program.name) + i.param.alias.name;
                         });

TEST(Traceutils, MultiDotDt1OutputKeepsItsOwnHd) {
  TempDir d;
  Dt1Fixture s;
  s.traces = 12;
  WriteDt1Files(d.File("line1.dt1"), s, ".hd");
  // The input's HD is kept so the test can show that line1.rev.hd is written beside it and not
  // over it.
  const std::vector<uint8_t> hd = ReadFileBytes(d.File("line1.hd"));
  RunResult r = RunProgram("flipline", {"line1.dt1", "line1.rev.dt1"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadFileBytes(d.File("line1.hd")), hd);
  EXPECT_TRUE(fs::exists(d.File("line1.rev.hd")));
}

// ---------------------------------------------------------------- failures leave nothing
class NoPartialOutput : public ::testing::TestWithParam<Program> {};

// The inputs of a program of kPrograms: line.dzt and b.dzt, `traces` scans
// of 256 16-bit samples each.
void WriteLineAndB(const TempDir& d, int traces) {
  // 256 samples of 2 bytes make each scan 512 bytes.
  DztFixture s = SmallDzt(16, traces);
  s.samples = 256;
  WriteFileBytes(d.File("line.dzt"), MakeDztFile(s));
  WriteFileBytes(d.File("b.dzt"), MakeDztFile(s));
}

TEST_P(NoPartialOutput, WhenTheFolderCannotBeWrittenOrTheDiskFills) {
  const Program& p = GetParam();
  TempDir d;
  WriteLineAndB(d, 200);
  const FolderFiles before = ReadFolderFiles(d.path);
  // An output in a folder that does not exist: status 5, a message naming the folder, and no file
  // left.
  RunResult r = RunProgram(p.name, p.args("line.dzt", "nofolder/out.dzt"), d.path);
  EXPECT_EQ(r.status, 5) << r.out;
  EXPECT_NE(r.out.find("nofolder/out.dzt cannot be written: the folder nofolder does not exist."), std::string::npos)
      << r.out;
  EXPECT_EQ(FolderChanges(before, ReadFolderFiles(d.path)), "");
  // This run has a cap on file size, so writing out.dzt fails partway; a nonzero status and an
  // unchanged folder show that the partial file is gone.
  ChildResult full = RunUnderFileLimit(p.name, p.args("line.dzt", "out.dzt"), d.path, 20000);
  EXPECT_NE(full.status, 0) << full.out;
  EXPECT_EQ(FolderChanges(before, ReadFolderFiles(d.path)), "");
}

INSTANTIATE_TEST_SUITE_P(Traceutils, NoPartialOutput, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& i) { return std::string(i.param.name); });

// A reader of the progress dots that goes away while the output is written
// (`flipline IN OUT | head -c 40`): the broken pipe ends the program like
// Ctrl-C, so the output is whole (the pipe broke after it was put in place)
// or not there at all, and no temporary is left.
class BrokenOutputPipe : public ::testing::TestWithParam<Program> {};

TEST_P(BrokenOutputPipe, LeavesTheOutputWholeOrAbsentAndNoTemporary) {
  const Program& p = GetParam();
  TempDir d;
  // 4000 scans of 512 bytes, about 2 MB, so output remains to be written after the first progress
  // dot.
  WriteLineAndB(d, 4000);
  const std::string exe = ProgramBinDir() + "/" + p.name;
  // Both runs see one clock: the header's date stamp must not tell them apart
  // when the machine is slow and a second passes between them.
  const EnvChanges clock = {"GPR_FIXED_TIME=2024-03-05 07:08:09"};
  // The output whole, as a run that nothing stops writes it (it names itself).
  const ChildResult whole = RunChild(exe, p.args("line.dzt", "out.dzt"), InputKind::kDevNull, "", clock, 120, d.path);
  ASSERT_EQ(whole.status, 0) << whole.out;
  const std::vector<uint8_t> expected = ReadFileBytes(d.File("out.dzt"));
  // The whole output becomes the reference and is then removed, so the stopped run starts from the
  // same folder.
  ASSERT_TRUE(RemoveFile(d.File("out.dzt")));
  const FolderFiles before = ReadFolderFiles(d.path);
  ChildControl control;
  control.stop_reading_after = ".";  // the first progress dot: the output is being written
  const ChildResult r = RunChild(exe, p.args("line.dzt", "out.dzt"), InputKind::kDevNull, "", clock, 120, d.path, control);
  ASSERT_FALSE(r.timed_out);
  FolderFiles after = ReadFolderFiles(d.path);
  // An out.dzt that is present must match the reference byte for byte; it is then dropped from the
  // list, so the comparison below catches any temporary that was left.
  if (after.count("out.dzt")) {
    EXPECT_TRUE(after["out.dzt"] == expected) << "out.dzt is there but not whole";
    after.erase("out.dzt");
  }
  EXPECT_EQ(FolderChanges(before, after), "");
  // Ended like Ctrl-C, unless it had written everything before its reader went.
  if (r.status != 0 || r.out != whole.out) {
    EXPECT_EQ(r.status, p.stopped_status) << r.out << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Traceutils, BrokenOutputPipe, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& i) { return std::string(i.param.name); });

// A DT1 and its HD are one output: when the disk fills as the pair is put
// in place, the older OUT.DT1 and OUT.HD of an earlier run stay as they were
// and no new file of the pair is left.
class FullDiskKeepsTheOlderPair : public ::testing::TestWithParam<Program> {};

void WriteLinesAndOlderPair(const std::string& dir) {
  // Three 40-sample traces for line.dt1 and b.dt1, with an upper-case HD extension like OUT.HD.
  Dt1Fixture s;
  s.traces = 3;
  s.samples = 40;
  WriteDt1Files(dir + "/line.dt1", s, ".HD");
  WriteDt1Files(dir + "/b.dt1", s, ".HD");
  // The older pair holds plain text, so any change to it shows in a byte comparison.
  WriteFileText(dir + "/OUT.DT1", "the DT1 of an earlier run\n");
  WriteFileText(dir + "/OUT.HD", "the HD of an earlier run\n");
}

TEST_P(FullDiskKeepsTheOlderPair, WhenTheHdFindsNoRoom) {
  const Program& p = GetParam();
  // The job gives the program, its command line, the folder setup, OUT.DT1 and OUT.HD as the older
  // files that must stay, and OUT.HD as the file that finds the disk full.
  FullDiskJob job{p.name, p.args("line.dt1", "OUT.DT1"), WriteLinesAndOlderPair, {"OUT.DT1", "OUT.HD"}, "OUT.HD"};
  EXPECT_TRUE(FullDiskKeepsOlderOutputs(job));
}

INSTANTIATE_TEST_SUITE_P(Traceutils, FullDiskKeepsTheOlderPair, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& i) { return std::string(i.param.name); });

TEST(Traceutils, Dt1ShorterThanItsHdIsProcessedOverTheTracesPresent) {
  TempDir d;
  Dt1Fixture s;
  s.traces = 20;
  WriteDt1Files(d.File("in.dt1"), s, ".hd");
  std::vector<uint8_t> dt1 = ReadFileBytes(d.File("in.dt1"));
  // Each record is 128 + 2 * 200 = 528 bytes; taking off 5 records and 100 more bytes leaves 14
  // whole traces and 428 bytes of the 15th.
  dt1.resize(dt1.size() - (128 + 2 * 200) * 5 - 100);  // 14 whole traces and a part
  WriteFileBytes(d.File("in.dt1"), dt1);
  RunResult r = RunProgram("thinout", {"in.dt1", "out.dt1", "-1", "-1", "1"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  // The short file draws a warning, not a refusal.
  EXPECT_NE(r.out.find("WARNING"), std::string::npos) << r.out;
  GprFileFacts f;
  ASSERT_EQ(GetGprFileFacts(d.File("out.dt1").c_str(), 0, nullptr, &f), 0);
  EXPECT_EQ(f.hd.num_traces, 7);  // traces 0, 2, ... 12, then 13
  // 7 records of 528 bytes.
  EXPECT_EQ(FileSize(d.File("out.dt1")), 7 * (128 + 400));
  r = RunProgram("flipline", {"in.dt1", "rev.dt1"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("WARNING"), std::string::npos) << r.out;
  // The 14 whole traces are reversed, and the piece after them is dropped.
  EXPECT_EQ(FileSize(d.File("rev.dt1")), 14 * (128 + 400));
}

// A DT1 holding more than its HD counts (records past the HD's traces, a
// piece after them): FLIPLINE reverses the traces the HD counts, as THINOUT
// and PROBEFILE count them, and its output is one the suite reads back.
struct LongDt1 {
  const char* name;
  int hd_traces, file_records, tail_bytes;
};
void PrintTo(const LongDt1& c, std::ostream* os) { *os << c.name; }
class FlipDt1LongerThanItsHd : public ::testing::TestWithParam<LongDt1> {};

TEST_P(FlipDt1LongerThanItsHd, ReversesTheTracesTheHdCounts) {
  const LongDt1& c = GetParam();
  constexpr int kSamples = 128;  // records of 384 bytes
  constexpr size_t kRecord = 128 + 2 * kSamples;
  TempDir d;
  Dt1Fixture s;
  s.traces = c.hd_traces;
  s.samples = kSamples;
  WriteDt1Files(d.File("in.dt1"), s, ".hd");
  std::vector<uint8_t> dt1 = ReadFileBytes(d.File("in.dt1"));
  ASSERT_EQ(dt1.size(), size_t(c.hd_traces) * kRecord);
  // Only sample bytes, past each record's 128-byte header, get the pattern, so each reversed trace
  // can be told apart.
  for (size_t i = 0; i < dt1.size(); ++i)
    if (i % kRecord >= 128) dt1[i] = uint8_t(i * 2654435761u >> 11);
  // What follows the HD's traces is no trace of the line.
  dt1.resize(size_t(c.file_records) * kRecord + size_t(c.tail_bytes), 0xC7);
  WriteFileBytes(d.File("in.dt1"), dt1);

  RunResult r = RunProgram("flipline", {"in.dt1", "rev.dt1"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  // Records past the HD's count draw no warning.
  EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(FormatText("FLIPLINE: %d traces transferred to rev.dt1", c.hd_traces)), std::string::npos)
      << r.out;
  const std::vector<uint8_t> rev = ReadFileBytes(d.File("rev.dt1"));
  ASSERT_EQ(rev.size(), size_t(c.hd_traces) * kRecord);
  for (int t = 0; t < c.hd_traces; ++t) {
    // Output trace t holds input trace hd_traces - 1 - t; only the samples are compared, not the
    // trace headers.
    const size_t from = size_t(c.hd_traces - 1 - t) * kRecord + 128, to = size_t(t) * kRecord + 128;
    EXPECT_TRUE(std::equal(rev.begin() + ptrdiff_t(to), rev.begin() + ptrdiff_t(to + kRecord - 128),
                           dt1.begin() + ptrdiff_t(from)))
        << "trace " << t;
  }
  GprFileFacts f;
  ASSERT_EQ(GetGprFileFacts(d.File("rev.dt1").c_str(), 0, nullptr, &f), 0) << f.disagreement;
  EXPECT_EQ(f.hd.num_traces, c.hd_traces);
  // The output holds exactly the traces its HD counts, with nothing after them.
  EXPECT_EQ(f.traces_held, c.hd_traces);
  // probefile must read the output and end with status 0.
  r = RunProgram("probefile", {"rev.dt1"}, d.path);
  EXPECT_EQ(r.status, 0) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Traceutils, FlipDt1LongerThanItsHd,
                         ::testing::Values(LongDt1{"ExtraRecordAndAPiece", 60, 61, 127},
                                           LongDt1{"ExtraRecord", 60, 61, 0},
                                           LongDt1{"TwoExtraRecordsAndAPiece", 7, 9, 300}),
                         [](const ::testing::TestParamInfo<LongDt1>& i) { return std::string(i.param.name); });

TEST(Traceutils, FliplineSwapsDt1PositionsAndNegatesTheStep) {
  TempDir d;
  Dt1Fixture s;
  s.traces = 101;
  s.hd_lines = {"1234", "Test line", "24/06/21", "NUMBER OF TRACES   = 101", "NUMBER OF PTS/TRC  = 200",
                "TIMEZERO AT POINT  = 10", "TOTAL TIME WINDOW  = 100", "STARTING POSITION  = 0.0",
                "FINAL POSITION     = 50.0", "STEP SIZE USED     = 0.5", "POSITION UNITS     = m",
                "NOMINAL FREQUENCY  = 100.0", "ANTENNA SEPARATION = 1.0", "PULSER VOLTAGE (V) = 400",
                "NUMBER OF STACKS   = 8", "SURVEY MODE        = Reflection"};
  WriteDt1Files(d.File("in.dt1"), s, ".hd");
  RunResult r = RunProgram("flipline", {"in.dt1", "rev.dt1"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  SsHdInfo hd;
  InitSsHdInfo(&hd);
  ASSERT_EQ(GetSsHdFile(0, &hd, d.File("rev.hd").c_str()), 0);
  // Start and final positions swap and the step turns negative, so the positions still follow
  // trace order.
  EXPECT_FLOAT_EQ(hd.start_pos, 50.0f);
  EXPECT_FLOAT_EQ(hd.final_pos, 0.0f);
  EXPECT_FLOAT_EQ(hd.step_size, -0.5f);
  EXPECT_NE(hd.proc_hist.find("FLIPLINE: traces in in.dt1 reversed"), std::string::npos) << hd.proc_hist;
}

struct FlipShape {
  const char* name;
  int channels, samples, traces, tail_bytes;
};
class FlipShapes : public ::testing::TestWithParam<FlipShape> {};

TEST_P(FlipShapes, TwiceGivesBackTheScans) {
  const FlipShape& c = GetParam();
  TempDir d;
  DztFixture s;
  s.channels = c.channels, s.samples = c.samples, s.traces = c.traces;
  std::vector<uint8_t> f = MakeDztFile(s);
  // Every byte after the headers gets a pattern, so no two scans are alike.
  for (size_t i = size_t(c.channels) * 1024; i < f.size(); ++i) f[i] = uint8_t(i * 2654435761u >> 13);
  f.insert(f.end(), size_t(c.tail_bytes), 0x42);
  WriteFileBytes(d.File("in.dzt"), f);
  RunResult r1 = RunProgram("flipline", {"in.dzt", "rev.dzt"}, d.path);
  ASSERT_EQ(r1.status, 0) << r1.out;
  // A warning appears exactly when tail bytes follow the last whole scan.
  EXPECT_EQ(r1.out.find("WARNING") != std::string::npos, c.tail_bytes > 0) << r1.out;
  RunResult r2 = RunProgram("flipline", {"rev.dzt", "back.dzt"}, d.path);
  ASSERT_EQ(r2.status, 0) << r2.out;
  const std::vector<uint8_t> back = ReadFileBytes(d.File("back.dzt"));
  const size_t h = size_t(c.channels) * 1024;
  // The tail is not carried over, so the twice-flipped file is shorter by exactly its length.
  ASSERT_EQ(back.size(), f.size() - size_t(c.tail_bytes));
  // Only the bytes after the headers are compared; the output headers themselves are rewritten.
  EXPECT_TRUE(std::equal(back.begin() + ptrdiff_t(h), back.end(), f.begin() + ptrdiff_t(h)));
}

INSTANTIATE_TEST_SUITE_P(Traceutils, FlipShapes,
                         ::testing::Values(FlipShape{"ManyChunks", 1, 512, 1000, 0},
                                           FlipShape{"PartialRecord", 2, 64, 300, 77},
                                           FlipShape{"RecordOver64KiB", 2, 32768, 5, 0}),
                         [](const ::testing::TestParamInfo<FlipShape>& i) { return std::string(i.param.name); });

// FLIPLINE and TRACEMIX copy the input's headers; each output header states
// the identifier of its place (0x00FF, 0x01FF) with a checksum that holds,
// whatever identifier and checksum the input's header had there (a current
// unit's file may hold neither), so the viewer still takes the output.
struct HeaderCopy {
  const char* name;
  int channels;
  std::vector<std::string> args;
};
class HeaderIdentifiers : public ::testing::TestWithParam<HeaderCopy> {};

TEST_P(HeaderIdentifiers, AreTheOutputPlacesWithAChecksumThatHolds) {
  const HeaderCopy& c = GetParam();
  TempDir d;
  DztFixture s;
  s.channels = c.channels, s.samples = 32, s.traces = 6;
  // The input headers have tags 0x0700 and 0x0701, one per channel, and a checksum that does not
  // hold.
  s.first_tag = 0x0700;
  s.valid_checksum = false;
  s.edit = [](DztHdr& h, int channel) {
    if (channel > 0) h.set_rh_tag(uint16_t(0x0700 + channel));
  };
  const std::vector<uint8_t> f = MakeDztFile(s);
  WriteFileBytes(d.File("IN.DZT"), f);
  WriteFileBytes(d.File("IN2.DZT"), f);
  const RunResult r = RunProgram(c.args[0], std::vector<std::string>(c.args.begin() + 1, c.args.end()), d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<uint8_t> out = ReadFileBytes(d.File("OUT.DZT"));
  ASSERT_GE(out.size(), size_t(c.channels) * DZT_HDR_BYTES);
  for (int k = 0; k < c.channels; ++k) {
    DztHdr h;
    std::memcpy(h.data(), out.data() + size_t(k) * DZT_HDR_BYTES, DZT_HDR_BYTES);
    // k << 8 | 0xFF gives 0x00FF for header 0 and 0x01FF for header 1.
    EXPECT_EQ(h.rh_tag(), uint16_t(k << 8 | 0xFF)) << "header " << k;
    EXPECT_EQ(h.rh_chksum(), DztHdrChecksum(h)) << "header " << k;
  }
  if (c.channels == 1) {
    // The one-channel output is opened in the headless viewer, which Esc closes; the viewer must
    // not call it "not SIR10".
    const RunResult v = RunProgram("scanlook", {"OUT.DZT"}, d.path, "\x1b", {"GPR_HEADLESS=1"});
    EXPECT_EQ(v.status, 0) << v.out;
    EXPECT_EQ(v.out.find("not SIR10"), std::string::npos) << v.out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Traceutils, HeaderIdentifiers,
    ::testing::Values(HeaderCopy{"Flipline", 1, {"flipline", "IN.DZT", "OUT.DZT"}},
                      HeaderCopy{"FliplineTwoChannels", 2, {"flipline", "IN.DZT", "OUT.DZT"}},
                      HeaderCopy{"Tracemix", 1, {"tracemix", "IN.DZT", "IN2.DZT", "OUT.DZT", "/a"}}),
    [](const ::testing::TestParamInfo<HeaderCopy>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- arguments and keys
struct SkipArgs {
  const char* name;
  std::vector<std::string> extra;
  int64_t outputs;
};
class ThinoutArguments : public ::testing::TestWithParam<SkipArgs> {};

TEST_P(ThinoutArguments, TakeTheLastNumberAsTheSkip) {
  TempDir d;
  WriteFileBytes(d.File("in.dzt"), MakeDztFile(SmallDzt(16, 23)));
  // The range covers scans 0 to 22, all 23 of them.
  std::vector<std::string> args = {"in.dzt", "out.dzt", "0", "22"};
  args.insert(args.end(), GetParam().extra.begin(), GetParam().extra.end());
  RunResult r = RunProgram("thinout", args, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  // A scan is 16 samples × 2 bytes = 32 bytes; a skip of 2 keeps 0, 3, ..., 21 (8 scans), a skip
  // of 5 keeps 0, 6, 12, 18 (4 scans), and the range alone keeps all 23.
  EXPECT_EQ(FileSize(d.File("out.dzt")), 1024 + GetParam().outputs * 32);
}

INSTANTIATE_TEST_SUITE_P(Traceutils, ThinoutArguments,
                         ::testing::Values(SkipArgs{"DebugThenTwo", {"/d", "2"}, 8}, SkipArgs{"TwoThenDebug", {"2", "/d"}, 8},
                                           SkipArgs{"ThreeThenFive", {"3", "5"}, 4}, SkipArgs{"NoSkip", {}, 23}),
                         [](const ::testing::TestParamInfo<SkipArgs>& i) { return std::string(i.param.name); });

class NoKeys : public ::testing::TestWithParam<InputKind> {};

TEST_P(NoKeys, TheChannelPromptEndsNamingBatchMode) {
  TempDir d;
  DztFixture s = SmallDzt(16, 10);
  s.channels = 2;
  WriteFileBytes(d.File("in.dzt"), MakeDztFile(s));
  // With no keys to read, each program must end with status 3 and name /b, instead of waiting for
  // a channel.
  for (const char* program : {"tracepack", "thinout"}) {
    ChildResult r = RunChild(GPR_BIN_DIR "/" + std::string(program), {"in.dzt", "out.dzt", "-1", "-1", "2"},
                             GetParam(), "", {}, 20, d.path);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_NE(r.out.find("/b"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(d.File("out.dzt")));
  }
  // The piped "2" answers the channel prompt, and the output holds that one channel.
  ChildResult r = RunChild(GPR_BIN_DIR "/thinout", {"in.dzt", "out.dzt", "-1", "-1", "2"}, InputKind::kPipe, "2",
                           {}, 20, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  GprFileFacts f;
  ASSERT_EQ(GetGprFileFacts(d.File("out.dzt").c_str(), 0, nullptr, &f), 0);
  EXPECT_EQ(f.channels, 1);
  // Flipline asks for no channel, so it succeeds with no keys.
  r = RunChild(GPR_BIN_DIR "/flipline", {"in.dzt", "rev.dzt"}, GetParam(), "", {}, 20, d.path);
  EXPECT_EQ(r.status, 0) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Traceutils, NoKeys, ::testing::Values(InputKind::kDevNull, InputKind::kClosed));

struct OtherFormat {
  const char* program;
  std::vector<std::string> args;
  int status;
};
class UserDefinedInput : public ::testing::TestWithParam<OtherFormat> {};

TEST_P(UserDefinedInput, SendsTheUserToFormswap) {
  TempDir d;
  // 5000 bytes of one value make up no recognized header.
  WriteFileBytes(d.File("raw.bin"), std::vector<uint8_t>(5000, 0x11));
  WriteFileBytes(d.File("raw2.bin"), std::vector<uint8_t>(5000, 0x11));
  RunResult r = RunProgram(GetParam().program, GetParam().args, d.path);
  // Tracemix and flipline end with 99, tracepack and thinout with 3.
  EXPECT_EQ(r.status, GetParam().status) << r.out;
  EXPECT_NE(r.out.find("Use program FORMSWAP to convert user-defined or unrecognized"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Traceutils, UserDefinedInput,
    ::testing::Values(OtherFormat{"tracemix", {"raw.bin", "raw2.bin", "o.bin"}, 99},
                      OtherFormat{"flipline", {"raw.bin", "o.bin"}, 99},
                      OtherFormat{"tracepack", {"raw.bin", "o.bin", "-1", "-1", "2"}, 3},
                      OtherFormat{"thinout", {"raw.bin", "o.bin", "-1", "-1", "2"}, 3}),
    [](const ::testing::TestParamInfo<OtherFormat>& i) { return std::string(i.param.program); });

TEST(Traceutils, UsageScreensEndWithStatus1) {
  TempDir d;
  for (const char* p : {"tracemix", "tracepack", "flipline", "thinout"}) {
    // A single argument is too few for any of the four programs.
    RunResult r = RunProgram(p, {"x"}, d.path);
    EXPECT_EQ(r.status, 1) << p;
    EXPECT_NE(r.out.find("Usage: " + UpperCopy(p)), std::string::npos) << r.out;
  }
}

// The screen's frame: its opening empty lines, the rules of 79 '#', and the
// empty line the version line ends with (output piped: no colour).
TEST(Traceutils, UsageScreensKeepTheirFrame) {
  const std::string rule(79, '#');
  struct Case {
    const char* program;
    std::string opening;  // everything before the usage line
    const char* version;  // the start of the version line
    std::string closing;  // what follows the screen
  };
  const Case cases[] = {
      {"tracemix", "\n\n\n" + rule + "\n", " Version 1.00 - Last Revision Date: ", "\n\n" + rule + "\n"},
      {"tracepack", "\n\n\n" + rule + "\n", "  Version 1.08.09.01 - Last Revision Date: August 9, 2001 at 10:21:06",
       "\n\n" + rule + "\n"},
      {"thinout", "\n\n\n" + rule + "\n", " Version 1.00 - Last Revision Date: ", "\n\n" + rule + "\n"},
      {"flipline", "\n" + rule + "\n", "  Version 1.05.11.01 - Last Revision Date: May 11, 2001 at 13:58:47",
       "\n\n" + rule + "\n\nFLIPLINE: ERROR - Insufficient command line arguments.\n"},
  };
  TempDir d;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    RunResult r = RunProgram(c.program, {}, d.path);
    EXPECT_EQ(r.status, 1);
    // rfind at position 0 tests for a prefix: the opening, then the two spaces that start the
    // usage line.
    EXPECT_EQ(r.out.rfind(c.opening + "  ", 0), 0u) << r.out;
    const size_t v = r.out.find(std::string("\n") + c.version);
    ASSERT_NE(v, std::string::npos) << r.out;
    const size_t end_of_version = r.out.find('\n', v + 1);
    ASSERT_NE(end_of_version, std::string::npos);
    // Everything from the version line's end must be exactly the closing.
    EXPECT_EQ(r.out.substr(end_of_version), c.closing) << r.out;
  }
}

}  // namespace

namespace {

// Every scan the shrinking utilities write starts with the two mark words: a
// DZT whose scans are one sample long has no room for them and is refused
// before anything is written.
struct ShortScanRun {
  const char* program;
  std::vector<std::string> args;
};
void PrintTo(const ShortScanRun& r, std::ostream* os) { *os << r.program; }

class ScanShorterThanItsMarkWords : public testing::TestWithParam<ShortScanRun> {};

TEST_P(ScanShorterThanItsMarkWords, IsRefusedWithAMessage) {
  TempDir d;
  DztFixture s;
  s.bits = 16, s.samples = 1, s.traces = 16;  // 1,056 bytes
  WriteFileBytes(d.File("in.dzt"), MakeDztFile(s));
  // 1024 header bytes plus 16 scans of one 2-byte sample.
  ASSERT_EQ(ReadFileBytes(d.File("in.dzt")).size(), 1056u);
  const FolderFiles before = ReadFolderFiles(d.path);
  const ChildResult r = RunChild(std::string(GPR_BIN_DIR) + "/" + GetParam().program, GetParam().args,
                                 InputKind::kDevNull, "", {}, 20, d.path);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 4) << r.out << r.err;
  EXPECT_NE(r.out.find("the scans of in.dzt hold 1 sample(s), too few for the two mark words; no output written."),
            std::string::npos)
      << r.out;
  EXPECT_EQ(FolderChanges(before, ReadFolderFiles(d.path)), "");
}

INSTANTIATE_TEST_SUITE_P(Traceutils, ScanShorterThanItsMarkWords,
                         testing::Values(ShortScanRun{"thinout", {"in.dzt", "out.dzt", "-1", "-1", "2", "/b"}},
                                         ShortScanRun{"tracepack", {"in.dzt", "out.dzt", "-1", "-1", "2", "/b"}}),
                         [](const testing::TestParamInfo<ShortScanRun>& i) { return std::string(i.param.program); });

}  // namespace

namespace {

// An older unit's DT1 (word 6 repeats the trace number) whose HD claims
// twice the points its trace headers give: every utility refuses it,
// naming the value, instead of writing traces out of step.
class HdClaimingTwiceThePoints : public testing::TestWithParam<Program> {};

TEST_P(HdClaimingTwiceThePoints, IsRefusedNamingTheValue) {
  TempDir d;
  Dt1Fixture s;
  s.traces = 8;
  s.samples = 96;
  // The DT1 files are written with 96 samples a trace, and their HDs are then rewritten to claim
  // 192.
  for (const char* name : {"line.dt1", "b.dt1"}) WriteFileBytes(d.File(name), MakeDt1File(s));
  s.hd_lines = {"1234", "Line 3", "13/12/2026", "NUMBER OF TRACES   = 8", "NUMBER OF PTS/TRC  = 192",
                "TOTAL TIME WINDOW  = 60", "SURVEY MODE        = Reflection"};
  for (const char* name : {"line.hd", "b.hd"}) WriteFileText(d.File(name), MakeHdText(s));
  const FolderFiles before = ReadFolderFiles(d.path);
  // The arguments come from kPrograms, so tracemix also reads b.dt1 and its HD, which claim 192 as
  // well.
  const ChildResult r = RunChild(std::string(GPR_BIN_DIR) + "/" + GetParam().name, GetParam().args("line.dt1", "out.dt1"),
                                 InputKind::kDevNull, "", {}, 20, d.path);
  ASSERT_FALSE(r.timed_out);
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("NUMBER OF PTS/TRC = 192 in"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("gives 96 points"), std::string::npos) << r.out;
  EXPECT_EQ(FolderChanges(before, ReadFolderFiles(d.path)), "");
}

INSTANTIATE_TEST_SUITE_P(Traceutils, HdClaimingTwiceThePoints, ::testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<Program>& i) { return std::string(i.param.name); });

}  // namespace
