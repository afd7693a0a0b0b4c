/*
 * Checks how GetGprFileType sorts files into DZT, modified DZT, DT1, SEG-Y or user-defined data,
 * and which status it returns when it cannot. It also checks CheckDt1AgainstHd, parts of
 * GetGprFileFacts, DataElementBytes and the 8-bit DZT image reader. Each table case writes its
 * file into a fresh TempDir from a fixture (DztFixture, Dt1Fixture, SegyFixture), edits the bytes
 * where the case needs it, and then classifies the file. Classify gathers the status and all nine
 * outputs into one Classified, so a case states its whole expected result as a single value. Two
 * tests change process-wide state, the gpr_debug flag and the working folder, and each restores it
 * before it ends.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

// Everything GetGprFileType reports about one file.
struct Classified {
  // Every field starts at -99, a value GetGprFileType itself is never expected to give, so an
  // output the call leaves unwritten shows up as -99 instead of matching an expected -1 or 0.
  int status = -99;
  // The fields follow the order of GetGprFileType's output pointers, and brace initialisers such
  // as Layout and Classified{5, ...} depend on this order.
  int header_bytes = -99, num_hdrs = -99, trace_header_bytes = -99, samples = -99, channels = -99;
  int num_traces = -99, data_type = -99, time_window = -99, format = -99;
  // The defaulted comparison checks every field, so a case fails when any one output or the status
  // differs.
  bool operator==(const Classified&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print both sides of a
// failed EXPECT_EQ on Classified.
void PrintTo(const Classified& c, std::ostream* os) {
  *os << "{status " << c.status << ", hdr " << c.header_bytes << " x" << c.num_hdrs << ", trace hdr "
      << c.trace_header_bytes << ", samples " << c.samples << ", channels " << c.channels << ", traces "
      << c.num_traces << ", type " << c.data_type << ", window " << c.time_window << ", format " << c.format
      << "}";
}

// Each output pointer addresses its own field of c, so whatever the function writes, or leaves at
// -99, ends up in the returned value.
Classified Classify(const std::string& name) {
  Classified c;
  c.status = GetGprFileType(&c.header_bytes, &c.num_hdrs, &c.trace_header_bytes, &c.samples, &c.channels,
                            &c.num_traces, &c.data_type, &c.time_window, &c.format, name.c_str());
  return c;
}

// A recognised layout with status 0.
Classified Layout(int hb, int nh, int thb, int samples, int channels, int traces, int type, int window,
                  int format) {
  // The status comes first, then the nine outputs in declaration order.
  return Classified{0, hb, nh, thb, samples, channels, traces, type, window, format};
}

// Status 0, storage format 4, every other output at its preset.
const Classified kUserDefined = Layout(-1, -1, -1, -1, -1, -1, 0, 0, USER_DEFINED);

// The fixture is written under `name` inside the TempDir, and the full path is returned for
// Classify.
std::string WriteDzt(const TempDir& d, const DztFixture& s, const std::string& name = "LINE.DZT") {
  WriteFileBytes(d.File(name), MakeDztFile(s));
  return d.File(name);
}

// One row of the classification table: a display name, a builder that creates the file in the
// given folder, and the expected result.
struct ClassifyCase {
  std::string name;
  std::function<std::string(const TempDir&)> make;  // writes the file, returns the name to classify
  Classified expected;
};
// Only the case name is printed, so a failing parameter is shown by its name and not as raw bytes.
void PrintTo(const ClassifyCase& c, std::ostream* os) { *os << c.name; }

class ClassificationTable : public ::testing::TestWithParam<ClassifyCase> {};

// Each case gets its own TempDir, so cases that reuse a file name (two write r.raw) cannot see
// each other's files.
TEST_P(ClassificationTable, ReportsFormatAndLayout) {
  TempDir d;
  std::string name = GetParam().make(d);
  EXPECT_EQ(Classify(name), GetParam().expected);
}

// Starts from the fixture's defaults and applies one edit. The DztLastHeaderByteIsNotLookedAt row
// shows those defaults give 1024-byte headers, 1 channel, 64 samples, 4 traces, 16 bits and a
// window of 48.
DztFixture Dzt(std::function<void(DztFixture&)> change) {
  DztFixture s;
  change(s);
  return s;
}

// A DT1 file laid out as recent units write it (word 6 not the trace
// number) with its HD; `change` edits the bytes and the HD's values.
std::string WriteRecentDt1(const TempDir& d, std::function<void(std::vector<uint8_t>&, Dt1Fixture&)> change) {
  // Turning off aux_trace_num builds trace headers whose word 6 does not repeat the trace number.
  Dt1Fixture s;
  s.aux_trace_num = false;
  // With the fixture's 200 points of 2 bytes, each trace takes 128 + 400 = 528 bytes, which is the
  // stride used below.
  std::vector<uint8_t> bytes = MakeDt1File(s);
  for (int t = 0; t < s.traces; ++t) {
    // Byte 24 is word 6 of each trace header. Setting it to 800.0 keeps it from equalling the
    // trace number for all ten traces.
    PutLeF32(&bytes[size_t(t) * 528 + 24], 800.0f);
    // Byte 32, word 8 of each trace header, is cleared.
    PutLeF32(&bytes[size_t(t) * 528 + 32], 0.0f);
  }
  // The edit runs after the layout words are set and before the HD text is made, so changes to `s`
  // reach the HD and byte edits can override the words above.
  change(bytes, s);
  WriteFileBytes(d.File("R.DT1"), bytes);
  WriteFileText(d.File("R.HD"), MakeHdText(s));
  return d.File("R.DT1");
}

// A recent-form DT1 file of one trace of 100 points (328 bytes) whose HD
// counts `hd_traces` traces.
std::string WriteRecentOneTrace(const TempDir& d, int hd_traces) {
  // The lambda captures hd_traces by value because it runs inside WriteRecentDt1, after this
  // function's arguments are bound.
  return WriteRecentDt1(d, [hd_traces](std::vector<uint8_t>& b, Dt1Fixture& s) {
    s.traces = hd_traces, s.samples = 100;
    // This keeps exactly one trace: a 128-byte header and 100 points of 2 bytes.
    b.resize(128 + 200);
    // Word 2 (byte 8) of the trace header holds the point count, so it must match the 100 samples
    // the HD now states.
    PutLeF32(&b[8], 100.0f);
  });
}

// A DT1 file of `traces` traces of 100 points (328 bytes each: two are
// smaller than a DZT header), with its HD file or without.
std::string WriteShortDt1(const TempDir& d, const std::string& name, int traces, bool with_hd) {
  // 100 points give 128 + 200 = 328-byte traces, so one or two traces are shorter than a 1024-byte
  // DZT header.
  Dt1Fixture s;
  s.traces = traces, s.samples = 100;
  // WriteDt1Files writes the HD beside the data, while MakeDt1File alone writes no HD.
  if (with_hd) WriteDt1Files(d.File(name), s);
  else WriteFileBytes(d.File(name), MakeDt1File(s));
  return d.File(name);
}

// Cases run in table order, but none depends on another, since each builds its own folder.
const ClassifyCase kClassifyCases[] = {
    {"DztOneChannel16Bit",
     [](const TempDir& d) { return WriteDzt(d, Dzt([](DztFixture& s) { s.samples = 64, s.traces = 7, s.range_ns = 48.9f; })); },
     Layout(1024, 1, 0, 64, 1, 7, ELEM_U16, 48, DZT)},
    {"DztTwoChannels8Bit",
     [](const TempDir& d) { return WriteDzt(d, Dzt([](DztFixture& s) { s.channels = 2, s.bits = 8, s.samples = 128, s.traces = 5; })); },
     Layout(1024, 2, 0, 128, 2, 5, ELEM_U8, 48, DZT)},
    {"DztSixteenChannels32Bit",
     [](const TempDir& d) { return WriteDzt(d, Dzt([](DztFixture& s) { s.channels = 16, s.bits = 32, s.samples = 16, s.traces = 3; })); },
     Layout(1024, 16, 0, 16, 16, 3, ELEM_U32, 48, DZT)},
    {"DztWithPartialLastScan",
     [](const TempDir& d) {
       // With 64 samples of 2 bytes, one scan is 128 bytes.
       auto bytes = MakeDztFile(Dzt([](DztFixture& s) { s.samples = 64, s.traces = 3; }));
       // Adding 100 bytes leaves less than one full scan after the last trace, so the expected
       // trace count stays 3.
       bytes.resize(bytes.size() + 100);
       WriteFileBytes(d.File("P.DZT"), bytes);
       return d.File("P.DZT");
     },
     Layout(1024, 1, 0, 64, 1, 3, ELEM_U16, 48, DZT)},
    {"DztLastHeaderByteIsNotLookedAt",
     [](const TempDir& d) { return WriteDzt(d, Dzt([](DztFixture& s) { s.edit = [](DztHdr& h, int) { h.bytes[1023] = 0x55; }; })); },
     Layout(1024, 1, 0, 64, 1, 4, ELEM_U16, 48, DZT)},
    {"DztOldHeaderSize",
     [](const TempDir& d) { return WriteDzt(d, Dzt([](DztFixture& s) { s.header_bytes = 512, s.traces = 8; })); },
     Layout(512, 1, 0, 64, 1, 8, ELEM_U16, 48, DZT)},
    {"DztNonZeroTailsIsNotDzt",
     [](const TempDir& d) {
       // Bytes 480 and 1000 lie in the header's tail. Forty traces make the file 1024 + 40 × 128 =
       // 6144 bytes, longer than a 3600-byte SEG-Y reel header, so once the DZT and SEG-Y tests
       // refuse it, it falls through to user-defined instead of a short-file status.
       return WriteDzt(d, Dzt([](DztFixture& s) { s.traces = 40, s.edit = [](DztHdr& h, int) { h.bytes[480] = 1, h.bytes[1000] = 1; }; }));
     },
     kUserDefined},
    {"ModDztTwelveBits",
     [](const TempDir& d) {
       // The zero tail is not tested for a modified header.
       return WriteDzt(d, Dzt([](DztFixture& s) { s.bits = 12, s.samples = 500, s.traces = 3, s.edit = [](DztHdr& h, int) { h.bytes[1000] = 9; }; }));
     },
     Layout(1024, 1, 0, 500, 1, 3, ELEM_UNKNOWN, 48, MOD_DZT)},
    {"ModDztSampleCountNotPowerOfTwo",
     [](const TempDir& d) { return WriteDzt(d, Dzt([](DztFixture& s) { s.samples = 500, s.traces = 3; })); },
     Layout(1024, 1, 0, 500, 1, 3, ELEM_U16, 48, MOD_DZT)},
    {"ModDztShorterThanItsHeadersHasNoTraces",
     [](const TempDir& d) {
       // Four channels mean four 1024-byte headers (num_hdrs 4), and 12 bits is not a width the
       // DZT test accepts, hence ELEM_UNKNOWN and MOD_DZT.
       auto bytes = MakeDztFile(Dzt([](DztFixture& s) { s.channels = 4, s.bits = 12, s.traces = 0; }));
       // 2000 bytes is less than the 4096 bytes of headers, so no trace fits and the count is 0.
       bytes.resize(2000);
       WriteFileBytes(d.File("S.DZT"), bytes);
       return d.File("S.DZT");
     },
     Layout(1024, 4, 0, 64, 4, 0, ELEM_UNKNOWN, 48, MOD_DZT)},
    {"ChannelCount17IsNotDzt",
     [](const TempDir& d) { return WriteDzt(d, Dzt([](DztFixture& s) { s.channels = 17; })); }, kUserDefined},
    {"BitWidthBelow8IsNotDzt",
     [](const TempDir& d) { return WriteDzt(d, Dzt([](DztFixture& s) { s.bits = 4, s.traces = 60; })); }, kUserDefined},
    {"NoSamplesIsNotDzt",
     [](const TempDir& d) {
       // The sample count field is zeroed after the fixture fills the header, so only this one
       // value is wrong.
       return WriteDzt(d, Dzt([](DztFixture& s) { s.traces = 40, s.edit = [](DztHdr& h, int) { h.set_rh_nsamp(0); }; }));
     },
     kUserDefined},
    {"ShortFileWhateverItHolds",
     [](const TempDir& d) {
       // The default DZT is built and then cut to one byte short of a DZT header.
       auto bytes = MakeDztFile(DztFixture{});
       // A 1023-byte file is too short for the DZT test whatever it holds. It gives status 5, with
       // the layout outputs at -1 and type, window and format at 0.
       bytes.resize(1023);
       WriteFileBytes(d.File("T.DZT"), bytes);
       return d.File("T.DZT");
     },
     Classified{5, -1, -1, -1, -1, -1, -1, 0, 0, 0}},
    {"Dt1WithHd",
     [](const TempDir& d) {
       // The default Dt1Fixture gives 10 traces of 200 signed 16-bit points over a 100 ns window,
       // as the expected Layout shows.
       WriteDt1Files(d.File("LINE1.DT1"), Dt1Fixture{});
       return d.File("LINE1.DT1");
     },
     Layout(0, 0, 128, 200, 1, 10, ELEM_S16, 100, DT1)},
    {"Dt1WithCrLfHdAndLowerCaseNames",
     [](const TempDir& d) {
       Dt1Fixture s;
       // The HD lines end in CR LF, and the window of 50 must still be read as a number.
       s.crlf = true, s.traces = 12, s.samples = 256, s.time_window_ns = 50;
       // Both names are lower case, and the HD is written with a ".hd" extension.
       WriteDt1Files(d.File("line1.dt1"), s, ".hd");
       return d.File("line1.dt1");
     },
     Layout(0, 0, 128, 256, 1, 12, ELEM_S16, 50, DT1)},
    {"Dt1HdKeysTrimmedAndAnyCase",
     [](const TempDir& d) {
       Dt1Fixture s;
       // These lines cover leading blanks and a tab before '=', a '+' sign with trailing words,
       // upper-case keys, a line with no '=' (skipped), and a window of 62.9, which the expected
       // Layout shows truncated to 62.
       s.hd_lines = {"  number of traces\t=  +10 extra", "NUMBER OF PTS/TRC= 200", "no equals sign here",
                     "TOTAL TIME WINDOW = 62.9"};
       WriteDt1Files(d.File("A.DT1"), s);
       return d.File("A.DT1");
     },
     Layout(0, 0, 128, 200, 1, 10, ELEM_S16, 62, DT1)},
    {"Dt1HdWithoutTheThreeKeys",
     [](const TempDir& d) {
       Dt1Fixture s;
       // Neither key is present, so the sample and trace outputs stay -1 and the window stays 0,
       // yet the file is still reported as DT1.
       s.hd_lines = {"1234", "SURVEY MODE = Reflection"};
       WriteDt1Files(d.File("B.DT1"), s);
       return d.File("B.DT1");
     },
     Layout(0, 0, 128, -1, 1, -1, ELEM_S16, 0, DT1)},
    {"Dt1InFolderWithDotsFindsItsHd",
     [](const TempDir& d) {
       // The dots in the folder name must not be taken as the start of the file's extension when
       // the HD name is formed.
       mkdir(d.File("v1.2").c_str(), 0777);
       WriteDt1Files(d.File("v1.2/LINE1.DT1"), Dt1Fixture{});
       return d.File("v1.2/LINE1.DT1");
     },
     Layout(0, 0, 128, 200, 1, 10, ELEM_S16, 100, DT1)},
    // The HD file goes by the last ".DT1" of the name, as the programs find it.
    {"Dt1WithDotsInItsNameFindsItsHd",
     [](const TempDir& d) {
       // The file name holds two dots, so only its final ".DT1" may be replaced to find the HD.
       WriteDt1WithCompanionHd(d.File("LINE.2023.DT1"), Dt1Fixture{});
       return d.File("LINE.2023.DT1");
     },
     Layout(0, 0, 128, 200, 1, 10, ELEM_S16, 100, DT1)},
    {"Dt1WithoutItsHd",
     [](const TempDir& d) {
       // The data alone, with no HD, gives status 6.
       WriteFileBytes(d.File("C.DT1"), MakeDt1File(Dt1Fixture{}));
       return d.File("C.DT1");
     },
     Classified{6, -1, -1, -1, -1, -1, -1, 0, 0, 0}},
    {"PulseEkkoDataWithoutDt1InNameIsUserDefined",
     [](const TempDir& d) {
       // The same bytes and HD under a ".DAT" name are not DT1 data, because only the file name
       // selects the DT1 test.
       WriteDt1Files(d.File("LINE1.DAT"), Dt1Fixture{});
       return d.File("LINE1.DAT");
     },
     kUserDefined},
    // Word 6 not the trace number: a DT1 file only when its HD describes it exactly.
    {"Dt1WhoseTraceHeaderDoesNotRepeatTheNumber",
     [](const TempDir& d) {
       Dt1Fixture s;
       // Here word 6 differs from the trace number but the HD matches the file, so the file is
       // accepted.
       s.aux_trace_num = false;
       WriteDt1Files(d.File("D.DT1"), s);
       return d.File("D.DT1");
     },
     Layout(0, 0, 128, 200, 1, 10, ELEM_S16, 100, DT1)},
    {"RecentDt1FourBytesPerPoint",
     [](const TempDir& d) { return WriteRecentDt1(d, [](std::vector<uint8_t>& b, Dt1Fixture& s) {
         // The same bytes read as 100 points of 4 bytes.
         for (int t = 0; t < s.traces; ++t) {
           // The point count becomes 100 in every trace header.
           PutLeF32(&b[size_t(t) * 528 + 8], 100.0f);
           // Byte 20 (word 5) is the bytes per point. 100 points of 4 bytes take the same 400
           // bytes as 200 of 2, so the file size is unchanged and the type becomes ELEM_S32.
           PutLeF32(&b[size_t(t) * 528 + 20], 4.0f);
         }
         // The HD must also state 100 points for the file to match it.
         s.samples = 100;
       }); },
     Layout(0, 0, 128, 100, 1, 10, ELEM_S32, 100, DT1)},
    {"RecentDt1PointCountOneMoreThanHd",
     [](const TempDir& d) { return WriteRecentDt1(d, [](std::vector<uint8_t>& b, Dt1Fixture&) { PutLeF32(&b[8], 201.0f); }); },
     kUserDefined},
    {"RecentDt1ThreeBytesPerPoint",
     [](const TempDir& d) { return WriteRecentDt1(d, [](std::vector<uint8_t>& b, Dt1Fixture&) { PutLeF32(&b[20], 3.0f); }); },
     kUserDefined},
    // Any first trace number: a resampled line starts at the number of the
    // trace its first bin was made from, the trace utilities count from 0.
    {"RecentDt1FirstTraceNumberTwo",
     [](const TempDir& d) { return WriteRecentDt1(d, [](std::vector<uint8_t>& b, Dt1Fixture&) { PutLeF32(&b[0], 2.0f); }); },
     Layout(0, 0, 128, 200, 1, 10, ELEM_S16, 100, DT1)},
    {"RecentDt1FirstTraceNumberZero",
     [](const TempDir& d) { return WriteRecentDt1(d, [](std::vector<uint8_t>& b, Dt1Fixture&) { PutLeF32(&b[0], 0.0f); }); },
     Layout(0, 0, 128, 200, 1, 10, ELEM_S16, 100, DT1)},
    {"RecentDt1FirstTraceNumberTwoOneByteLonger",
     [](const TempDir& d) {
       // Changing the first trace number alone is accepted, but the extra byte breaks the size
       // match, and that refuses the file.
       return WriteRecentDt1(d, [](std::vector<uint8_t>& b, Dt1Fixture&) { PutLeF32(&b[0], 2.0f); b.push_back(0); });
     },
     kUserDefined},
    {"RecentDt1OneByteLonger",
     [](const TempDir& d) { return WriteRecentDt1(d, [](std::vector<uint8_t>& b, Dt1Fixture&) { b.push_back(0); }); },
     kUserDefined},
    {"RecentDt1OneByteShorter",
     [](const TempDir& d) { return WriteRecentDt1(d, [](std::vector<uint8_t>& b, Dt1Fixture&) { b.pop_back(); }); },
     kUserDefined},
    {"RecentDt1HdCountsOneTraceMore",
     [](const TempDir& d) { return WriteRecentDt1(d, [](std::vector<uint8_t>&, Dt1Fixture& s) { s.traces += 1; }); },
     kUserDefined},
    // A DT1 file its HD describes is one whatever its size, even smaller
    // than the DZT recogniser's header.
    {"RecentDt1ShorterThanTheDztTest", [](const TempDir& d) { return WriteRecentOneTrace(d, 1); },
     Layout(0, 0, 128, 100, 1, 1, ELEM_S16, 100, DT1)},
    {"RecentDt1ShorterThanItsHdAndTheDztTest", [](const TempDir& d) { return WriteRecentOneTrace(d, 2); },
     Classified{5, -1, -1, -1, -1, -1, -1, 0, 0, 0}},
    {"Dt1OfOneTrace", [](const TempDir& d) { return WriteShortDt1(d, "ONE.DT1", 1, true); },
     Layout(0, 0, 128, 100, 1, 1, ELEM_S16, 100, DT1)},
    {"Dt1OfTwoTraces", [](const TempDir& d) { return WriteShortDt1(d, "TWO.DT1", 2, true); },
     Layout(0, 0, 128, 100, 1, 2, ELEM_S16, 100, DT1)},
    {"Dt1ShorterThanTheDztTestWithoutItsHd", [](const TempDir& d) { return WriteShortDt1(d, "NOHD.DT1", 2, false); },
     Classified{5, -1, -1, -1, -1, -1, -1, 0, 0, 0}},
    {"RecentDt1WithoutItsHd",
     [](const TempDir& d) {
       // This is the recent form with no HD beside it, and it gets the same status 6 as the
       // classic form without its HD.
       Dt1Fixture s;
       s.aux_trace_num = false;
       WriteFileBytes(d.File("N.DT1"), MakeDt1File(s));
       return d.File("N.DT1");
     },
     Classified{6, -1, -1, -1, -1, -1, -1, 0, 0, 0}},
    // 32-bit samples after an extended header are signed; other 32-bit DZT samples unsigned.
    {"Dzt32BitExtendedHeaderIsSigned",
     [](const TempDir& d) { return WriteDzt(d, Dzt([](DztFixture& s) { s.bits = 32, s.extended_header_kb = 3, s.traces = 5; })); },
     Layout(1024, 1, 0, 64, 1, 5, ELEM_S32, 48, DZT)},
    {"Dzt16BitExtendedHeaderStaysUnsigned",
     [](const TempDir& d) { return WriteDzt(d, Dzt([](DztFixture& s) { s.extended_header_kb = 3, s.traces = 5; })); },
     Layout(1024, 1, 0, 64, 1, 5, ELEM_U16, 48, DZT)},
    {"Dzt32BitWhoseExtendedHeaderPassesTheFileEndIsUnsigned",
     [](const TempDir& d) {
       // The data offset is moved past the end of the file, so the extended-header rule does not
       // apply and the samples stay unsigned.
       return WriteDzt(d, Dzt([](DztFixture& s) {
         s.bits = 32, s.traces = 5, s.edit = [](DztHdr& h, int) { h.set_rh_data(900); };
       }));
     },
     Layout(1024, 1, 0, 64, 1, 5, ELEM_U32, 48, DZT)},
    {"SegyLittleEndian512SamplesAt100ps",
     [](const TempDir& d) {
       // The SegyFixture fields are big_endian, format, samples, interval_ps and traces. The
       // expected windows all fit (samples − 1) × interval in nanoseconds, rounded: 511 × 100 ps =
       // 51.1 ns gives 51, and 39999 × 100 ps gives 4000.
       WriteFileBytes(d.File("a.sgy"), MakeSegyFile(SegyFixture{false, 1, 512, 100, 3}));
       return d.File("a.sgy");
     },
     Layout(3600, 1, 240, 512, 1, 3, ELEM_F32, 51, SEGY)},
    {"SegyBigEndianFormat1",
     [](const TempDir& d) {
       // A big-endian header with the same values gives the same Layout, so byte order does not
       // appear in the outputs.
       WriteFileBytes(d.File("b.sgy"), MakeSegyFile(SegyFixture{true, 1, 512, 100, 3}));
       return d.File("b.sgy");
     },
     Layout(3600, 1, 240, 512, 1, 3, ELEM_F32, 51, SEGY)},
    {"SegyFormat2",
     [](const TempDir& d) {
       // Format 2 maps to ELEM_S32, and 99 × 1000 ps gives a window of 99.
       WriteFileBytes(d.File("c.sgy"), MakeSegyFile(SegyFixture{false, 2, 100, 1000, 4}));
       return d.File("c.sgy");
     },
     Layout(3600, 1, 240, 100, 1, 4, ELEM_S32, 99, SEGY)},
    {"SegyFormat3BigEndianTwoByteSamples",
     [](const TempDir& d) {
       // Format 3 maps to ELEM_S16, and 99 × 2000 ps gives a window of 198.
       auto bytes = MakeSegyFile(SegyFixture{true, 3, 100, 2000, 5});
       bytes.resize(bytes.size() + 300);  // a partial trace is not counted
       WriteFileBytes(d.File("d.sgy"), bytes);
       return d.File("d.sgy");
     },
     Layout(3600, 1, 240, 100, 1, 5, ELEM_S16, 198, SEGY)},
    {"SegyFormat4",
     [](const TempDir& d) {
       // Format 4 maps to ELEM_S32, and 63 × 100 ps = 6.3 gives a window of 6.
       WriteFileBytes(d.File("e.sgy"), MakeSegyFile(SegyFixture{false, 4, 64, 100, 2}));
       return d.File("e.sgy");
     },
     Layout(3600, 1, 240, 64, 1, 2, ELEM_S32, 6, SEGY)},
    {"SegyFormat5IsIeeeFloat",
     [](const TempDir& d) {
       // Format 5 maps to ELEM_F32, the same element type as format 1.
       WriteFileBytes(d.File("f.sgy"), MakeSegyFile(SegyFixture{false, 5, 64, 100, 2}));
       return d.File("f.sgy");
     },
     Layout(3600, 1, 240, 64, 1, 2, ELEM_F32, 6, SEGY)},
    {"SegyFormat6IsUserDefined",
     [](const TempDir& d) {
       // A format code outside 1 to 5 makes the SEG-Y test refuse the file.
       WriteFileBytes(d.File("f6.sgy"), MakeSegyFile(SegyFixture{false, 6, 64, 100, 2}));
       return d.File("f6.sgy");
     },
     kUserDefined},
    {"SegyWithoutSamplesIsUserDefined",
     [](const TempDir& d) {
       // A zero sample count refuses the file even though the rest of the header is valid.
       WriteFileBytes(d.File("g.sgy"), MakeSegyFile(SegyFixture{false, 3, 0, 100, 2}));
       return d.File("g.sgy");
     },
     kUserDefined},
    // The sample count is unsigned, as the reel-header reader takes it.
    {"SegySampleCountAbove32767IsSegy",
     [](const TempDir& d) {
       // If 40000 were read as a signed 16-bit value it would be negative, which is why it counts
       // as a test of unsigned reading.
       WriteFileBytes(d.File("h.sgy"), MakeSegyFile(SegyFixture{false, 3, 40000, 100, 2}));
       return d.File("h.sgy");
     },
     Layout(3600, 1, 240, 40000, 1, 2, ELEM_S16, 4000, SEGY)},
    {"SegyBigEndianSampleCountAbove32767IsSegy",
     [](const TempDir& d) {
       WriteFileBytes(d.File("h2.sgy"), MakeSegyFile(SegyFixture{true, 2, 40000, 100, 1}));
       return d.File("h2.sgy");
     },
     Layout(3600, 1, 240, 40000, 1, 1, ELEM_S32, 4000, SEGY)},
    {"ShortNonDztFileFailsTheSegyRead",
     [](const TempDir& d) {
       // These 2000 bytes pass the DZT test's length but are shorter than the 3600-byte SEG-Y reel
       // header, so the SEG-Y read fails with status 5.
       WriteFileBytes(d.File("r.raw"), std::vector<uint8_t>(2000, 0x41));
       return d.File("r.raw");
     },
     Classified{5, -1, -1, -1, -1, -1, -1, 0, 0, 0}},
    {"RawFileIsUserDefined",
     [](const TempDir& d) {
       // At 5000 bytes the SEG-Y read succeeds but the header is not accepted, so the file is
       // user-defined.
       WriteFileBytes(d.File("r.raw"), std::vector<uint8_t>(5000, 0x41));
       return d.File("r.raw");
     },
     kUserDefined},
};

// Test names come from the case names, so each must be unique and use only characters GoogleTest
// allows in a name.
INSTANTIATE_TEST_SUITE_P(Files, ClassificationTable, ::testing::ValuesIn(kClassifyCases),
                         [](const auto& info) { return info.param.name; });

// Status 1 is expected for a null file name and for a null output pointer in the first, sixth or
// ninth position.
TEST(GetGprFileType, NullArgumentsAndOpenFailures) {
  int v[9];
  EXPECT_EQ(GetGprFileType(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], nullptr), 1);
  EXPECT_EQ(GetGprFileType(nullptr, &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], "x"), 1);
  EXPECT_EQ(GetGprFileType(&v[0], &v[1], &v[2], &v[3], &v[4], nullptr, &v[6], &v[7], &v[8], "x"), 1);
  EXPECT_EQ(GetGprFileType(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], nullptr, "x"), 1);
  TempDir d;
  // A file that does not exist and a folder that does not exist both give status 2.
  EXPECT_EQ(Classify(d.File("missing.dzt")).status, 2);
  EXPECT_EQ(Classify(d.File("nofolder/x.dzt")).status, 2);
  // The superuser can read files with mode 0, so the permission checks run only for other users.
  if (geteuid() != 0) {
    WriteFileBytes(d.File("locked.dzt"), MakeDztFile(DztFixture{}));
    chmod(d.File("locked.dzt").c_str(), 0);
    EXPECT_EQ(Classify(d.File("locked.dzt")).status, 3);
    WriteDt1Files(d.File("L.DT1"), Dt1Fixture{});
    chmod(d.File("L.HD").c_str(), 0);
    // Only the HD is made unreadable here, so the DT1 data opens and the failure is reported as
    // status 7.
    EXPECT_EQ(Classify(d.File("L.DT1")).status, 7);
  }
  // GetGprFileTypeMsg is indexed by code, and these two entries are checked word for word.
  EXPECT_STREQ(GetGprFileTypeMsg[3], "GetGprFileType() ERROR opening input GPR file: read access denied.");
  EXPECT_STREQ(GetGprFileTypeMsg[8], "GetGprFileType() ERROR : Unable to open input info file.");
}

// Changes the working folder for one test.
struct InFolder {
  // The folder to return to, taken when the object is built.
  std::string old;
  explicit InFolder(const std::string& dir) {
    char buf[4096];
    // If getcwd fails, "." is kept, so the destructor's chdir leaves the folder unchanged.
    old = getcwd(buf, sizeof buf) ? buf : ".";
    EXPECT_EQ(chdir(dir.c_str()), 0);
  }
  // The `(void)!` discards chdir's result without a compiler warning. Objects are destroyed in
  // reverse order, so nested InFolder values step back out in turn.
  ~InFolder() { (void)!chdir(old.c_str()); }
};

TEST(GetGprFileType, RelativeDt1NamesFindTheirHdAndStayUnchanged) {
  TempDir d;
  mkdir(d.File("v1.2").c_str(), 0777);
  mkdir(d.File("work").c_str(), 0777);
  WriteDt1Files(d.File("LINE1.DT1"), Dt1Fixture{});
  WriteDt1Files(d.File("v1.2/LINE1.DT1"), Dt1Fixture{});
  InFolder in(d.File("work"));
  // These names are relative to the work folder and include a backslash-separated, lower-case
  // form, so the HD must be found by a name built from each.
  for (std::string name : {"../LINE1.DT1", "../v1.2/LINE1.DT1", "..\\v1.2\\line1.dt1"}) {
    std::string copy = name;
    EXPECT_EQ(Classify(name).format, DT1) << name;
    // The name is passed as c_str(), and the string must be unchanged after the call.
    EXPECT_EQ(name, copy);
  }
  // A second InFolder moves to the temp root while `in` is still alive, and the two destructors
  // restore the folders in reverse order.
  InFolder up(d.path);
  EXPECT_EQ(Classify("./LINE1.DT1").format, DT1);
}

// Only a file's own name makes it DT1 data: a SEG-Y line or a DZT in a
// folder whose name holds "dt1" is still what it is (the DT1 test used to
// take such a SEG-Y line as a DT1 file without its HD and refuse it), and a
// DT1 line there is a DT1 line.
TEST(GetGprFileType, AFolderNamedDt1MakesNoFileInItADt1File) {
  TempDir d;
  // Each folder name holds "dt1" in some case or position.
  for (const char* folder : {"DT1OUT", "old.dt1", "xDt1y"}) {
    mkdir(d.File(folder).c_str(), 0777);
    const std::string base = d.File(folder) + "/";
    WriteFileBytes(base + "OUT.SGY", MakeSegyFile(SegyFixture{}));
    WriteDt1Files(base + "LINE.DT1", Dt1Fixture{});
    EXPECT_EQ(Classify(base + "OUT.SGY").format, SEGY) << folder;
    EXPECT_EQ(Classify(base + "LINE.DT1").format, DT1) << folder;
    GprFileFacts f;
    // Arguments: the file name, channel 0, no HD name, and the facts to fill. A return of 0 means
    // the facts were filled.
    EXPECT_EQ(GetGprFileFacts((base + "OUT.SGY").c_str(), 0, nullptr, &f), 0) << folder;
    EXPECT_EQ(f.storage_format, SEGY) << folder;
    // An empty disagreement means nothing was found that contradicts the SEG-Y reading.
    EXPECT_EQ(f.disagreement, "") << folder;
  }
}

TEST(GetGprFileType, DebugModeTracesTheTests) {
  TempDir d;
  WriteDt1Files(d.File("E.DT1"), Dt1Fixture{});
  // gpr_debug is a global, so it is set only around the call and cleared before any expectation
  // can fail and return early.
  gpr_debug = 1;
  ::testing::internal::CaptureStdout();
  Classified c = Classify(d.File("E.DT1"));
  std::string out = ::testing::internal::GetCapturedStdout();
  gpr_debug = 0;
  EXPECT_EQ(c.format, DT1);
  // The trace is compared in full, so the DZT check comes first and the HD values precede the DT1
  // trace-header check.
  EXPECT_EQ(out,
            "Checking DZT header format\nChecking S&S HD format\nnum_traces = 10\nnum_samples = 200\n"
            "total_time_ns = 100\nChecking S&S DT1 file\ntrace_num = 1  aux_trace_num = 1\n");
}

TEST(DataElementBytes, SizesOfEveryCode) {
  // Each pair is {type code, bytes}. A code and its negative have the same size, codes 3 and -6
  // take 4 bytes, -5 takes 2, and 0, 5, -4 and 7 have no size.
  const std::pair<int, int> cases[] = {{1, 1}, {-1, 1}, {2, 2}, {-2, 2}, {-5, 2}, {3, 4}, {-3, 4},
                                       {-6, 4}, {4, 4}, {8, 8}, {0, 0}, {5, 0}, {-4, 0}, {7, 0}};
  for (auto [type, bytes] : cases) EXPECT_EQ(DataElementBytes(type), bytes) << type;
}

TEST(FieldData, DztIsRecognisedWithItsRealLayout) {
  std::string dir = FieldDataDir();
  // With no field-data folder configured, the test is skipped rather than failed.
  if (dir.empty()) GTEST_SKIP() << FieldDataAbsent();
  EXPECT_EQ(Classify(dir + "/FILE____032.DZT"), Layout(1024, 1, 0, 512, 1, 1040, ELEM_U16, 48, DZT));
}

TEST(FieldData, RecentDt1IsDt1DescribedByItsHd) {
  std::string dir = FieldDataDir();
  if (dir.empty()) GTEST_SKIP() << FieldDataAbsent();
  // 531 traces of 1500 points over a 1200 ns window, in 16-bit data with 128-byte trace headers.
  EXPECT_EQ(Classify(dir + "/XLINE00.DT1"), Layout(0, 0, 128, 1500, 1, 531, ELEM_S16, 1200, DT1));
  GprFileFacts f;
  ASSERT_EQ(GetGprFileFacts((dir + "/XLINE00.DT1").c_str(), 0, nullptr, &f), 0);
  EXPECT_EQ(f.storage_format, DT1);
  EXPECT_EQ(f.traces, 531);
  EXPECT_EQ(f.samples, 1500);
  EXPECT_DOUBLE_EQ(f.time_window_ns, 1200.0);
  EXPECT_DOUBLE_EQ(f.step_size, 2.0);
  // The expected final position equals 530 steps of 2.0, consistent with a start at 0.
  EXPECT_DOUBLE_EQ(f.final_pos, 1060.0);
  EXPECT_EQ(f.frequency_mhz, 50);
  EXPECT_DOUBLE_EQ(f.antenna_separation, 3.0);
  EXPECT_EQ(f.timezero_sample, 3);
  EXPECT_EQ(f.hd.pos_units, "ft");
  // A trace is its 128-byte header plus 1500 samples of 2 bytes, 3128 bytes.
  EXPECT_EQ(f.trace_bytes, 128 + 1500 * 2);
}

// Which value of the HD disagrees with a DT1 file whose first trace header
// does not repeat its trace number.
struct Dt1CheckCase {
  std::string name;
  std::function<void(std::vector<uint8_t>&, Dt1Fixture&)> change;
  int expected;
};
void PrintTo(const Dt1CheckCase& c, std::ostream* os) { *os << c.name; }
class Dt1HdCheckTable : public ::testing::TestWithParam<Dt1CheckCase> {};

// Each file is checked twice, once letting the HD be found from the DT1 name (null) and once
// naming R.HD directly, and both must give the same code.
TEST_P(Dt1HdCheckTable, NamesTheValueThatDisagrees) {
  TempDir d;
  const std::string name = WriteRecentDt1(d, GetParam().change);
  EXPECT_EQ(CheckDt1AgainstHd(name.c_str(), nullptr), GetParam().expected);
  EXPECT_EQ(CheckDt1AgainstHd(name.c_str(), d.File("R.HD").c_str()), GetParam().expected);
}

const Dt1CheckCase kDt1CheckCases[] = {
    {"Describes", [](std::vector<uint8_t>&, Dt1Fixture&) {}, kDt1HdDescribes},
    {"ClassicWordSixRepeatsTheNumber", [](std::vector<uint8_t>& b, Dt1Fixture&) { PutLeF32(&b[24], 1.0f); b.pop_back(); },
     kDt1HdDescribes},
    {"Points", [](std::vector<uint8_t>& b, Dt1Fixture&) { PutLeF32(&b[8], 199.0f); }, kDt1HdPoints},
    {"BytesPerPoint", [](std::vector<uint8_t>& b, Dt1Fixture&) { PutLeF32(&b[20], 1.0f); }, kDt1HdBytesPerPoint},
    {"FirstTraceNumberZero", [](std::vector<uint8_t>& b, Dt1Fixture&) { PutLeF32(&b[0], 0.0f); }, kDt1HdDescribes},
    {"FirstTraceNumberTwo", [](std::vector<uint8_t>& b, Dt1Fixture&) { PutLeF32(&b[0], 2.0f); }, kDt1HdDescribes},
    {"FileSize", [](std::vector<uint8_t>& b, Dt1Fixture&) { b.push_back(1); }, kDt1HdFileSize},
    {"HdTraceCount", [](std::vector<uint8_t>&, Dt1Fixture& s) { s.traces -= 1; }, kDt1HdFileSize},
    {"ShortFile", [](std::vector<uint8_t>& b, Dt1Fixture&) { b.resize(100); }, kDt1HdShortFile},
};
INSTANTIATE_TEST_SUITE_P(Files, Dt1HdCheckTable, ::testing::ValuesIn(kDt1CheckCases),
                         [](const auto& info) { return info.param.name; });

TEST(CheckDt1AgainstHd, MissingFilesAndArguments) {
  TempDir d;
  // Null arguments, a data file that does not exist and an HD that does not exist each get their
  // own code.
  EXPECT_EQ(CheckDt1AgainstHd(nullptr, nullptr), kDt1HdNullArgument);
  EXPECT_EQ(CheckDt1AgainstHd(d.File("none.DT1").c_str(), nullptr), kDt1HdNoDataFile);
  WriteFileBytes(d.File("X.DT1"), MakeDt1File(Dt1Fixture{}));
  EXPECT_EQ(CheckDt1AgainstHd(d.File("X.DT1").c_str(), nullptr), kDt1HdNoHdFile);
  // The message for a point-count disagreement names the HD key it concerns.
  EXPECT_NE(std::string(Dt1HdCheckMsg[kDt1HdPoints]).find("NUMBER OF PTS/TRC"), std::string::npos);
}

// The facts of a 32-bit DZT: signed after an extended header, unsigned otherwise.
TEST(GetGprFileFacts, Dzt32BitSignednessFollowsTheExtendedHeader) {
  TempDir d;
  GprFileFacts f;
  // A 2 KB extended header puts the data at byte 2048, as checked below.
  const std::string ext = WriteDzt(d, Dzt([](DztFixture& s) { s.bits = 32, s.extended_header_kb = 2; }), "E.DZT");
  ASSERT_EQ(GetGprFileFacts(ext.c_str(), 0, nullptr, &f), 0);
  EXPECT_EQ(f.data_type, ELEM_S32);
  EXPECT_EQ(f.data_offset, 2048);
  // With no extended header the data follows the 1024-byte header and the 32-bit samples stay
  // unsigned.
  const std::string old = WriteDzt(d, Dzt([](DztFixture& s) { s.bits = 32; }), "O.DZT");
  ASSERT_EQ(GetGprFileFacts(old.c_str(), 0, nullptr, &f), 0);
  EXPECT_EQ(f.data_type, ELEM_U32);
  EXPECT_EQ(f.data_offset, 1024);
}

// The 8-bit image of signed 32-bit DZT samples is the signed conversion of
// the raw image reader; unsigned ones keep their high byte.
TEST(GetDztChSubImage8, SignedSamplesAfterAnExtendedHeader) {
  TempDir d;
  for (bool extended : {true, false}) {
    DztFixture s;
    s.bits = 32, s.samples = 16, s.traces = 3, s.extended_header_kb = extended ? 2 : 0;
    std::vector<uint8_t> bytes = MakeDztFile(s);
    // The first trace starts right after the header, and each sample takes 4 bytes.
    const size_t start = extended ? 2048 : 1024;
    const int32_t values[] = {-1, 0, 1, -2000000, 1600000, INT32_MIN, INT32_MAX, -65536};
    // The eight values go into samples 2 to 9, so INT32_MIN lands in row 7 and INT32_MAX in row 8.
    for (size_t i = 0; i < 8; ++i) PutLeI32(&bytes[start + 4 * (2 + i)], values[i]);
    WriteFileBytes(d.File("S.DZT"), bytes);
    GprImage8 image;
    image.Resize(16, 1);
    // The image is one trace wide and 16 samples tall, so row r holds sample r.
    ASSERT_EQ(GetDztChSubImage8(d.File("S.DZT").c_str(), 0, 0, 0, 0, 0, 1, 16, &image), 0);
    uint8_t want[16];
    if (extended)
      ASSERT_TRUE(SamplesToImage8(ELEM_S32, 0, 0.0, 0.0, &bytes[start], 16, want, 1));
    else
      for (int r = 0; r < 16; ++r) want[r] = bytes[start + 4 * size_t(r) + 3];
    for (int r = 0; r < 16; ++r) EXPECT_EQ(image[r][0], want[r]) << "extended " << extended << " row " << r;
    if (extended) {
      EXPECT_EQ(image[7][0], 0);    // the most negative value is black
      EXPECT_EQ(image[8][0], 255);  // the most positive one white
    }
  }
}

}  // namespace
