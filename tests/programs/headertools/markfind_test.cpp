/*
 * Runs the markfind program as a child process on DZT files built in a temporary folder, then
 * checks its exit status, its console text and the MRK file it writes. MarkedDzt builds each input
 * from a fixture file, patching chosen second-sample values into chosen scans so each test knows
 * exactly where the tick marks lie. Parameterised suites cover which sample values count as marks
 * at each sample width, extended headers whose scans start at a stated offset, the names the MRK
 * file may or may not take, and headers or arguments the program refuses with a status of its own.
 * Results are always read back through the file system, and several tests also parse the MRK file
 * with GetMrkData besides comparing its text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fixtures.h"
#include "markfind.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

// A DZT file of `traces` scans whose second sample (first channel) is the
// fixture's F1h except at the scans given, which hold the given values.
// With `extended_kb` the header is a recent unit's extended one: the scans
// start at that many kilobytes.
std::vector<uint8_t> MarkedDzt(int bits, int traces, const std::map<int, uint32_t>& second, int channels = 1,
                               int header_bytes = 1024, int extended_kb = 0) {
  DztFixture s;
  s.bits = bits, s.samples = 16, s.traces = traces, s.channels = channels, s.header_bytes = header_bytes;
  s.extended_header_kb = extended_kb;
  std::vector<uint8_t> file = MakeDztFile(s);
  // sb is bytes per sample and scan is bytes per scan across all channels; for 16 bits and two
  // channels a scan is 2 * 16 * 2 = 64 bytes.
  const size_t sb = size_t(bits / 8), scan = sb * 16 * size_t(channels);
  // Without an extended header the scans follow one header per channel, so two channels of
  // 1024-byte headers start at 2048; with extended_kb = 64 they start at 65536.
  const size_t start = extended_kb > 0 ? size_t(extended_kb) * 1024 : size_t(channels) * size_t(header_bytes);
  // Each value is written least significant byte first into the sample at offset sb within scan t,
  // which is the first channel's second sample. For 16 bits, one channel and t = 10, the bytes go
  // to 1024 + 320 + 2 = 1346 and 1347. A value wider than the sample keeps only its low bytes.
  for (auto [t, v] : second)
    for (size_t b = 0; b < sb; ++b) file[start + size_t(t) * scan + sb + b] = uint8_t(v >> (8 * b));
  return file;
}

TEST(Markfind, ExampleGivesTheThreeLineMrkFile) {
  TempDir d;
  // Marks at scans 10 and 35 of 50, found with a limit of 100 and saved as out.MRK; the second
  // entry's difference is 35 - 10 = 25, and the first entry shows 0.
  WriteFileBytes(d.File("line1.dzt"), MarkedDzt(8, 50, {{10, 0xE8}, {35, 0xE8}}));
  RunResult r = RunProgram("markfind", {"line1.dzt", "100", "out"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadFileText(d.File("out.MRK")),
            "2 ; number of markers found\r\n"
            "    10 ;diff from previous =      0\r\n"
            "    35 ;diff from previous =     25\r\n");
  // The console listing numbers entries from 0 and prints no difference on its first row, unlike
  // the MRK file.
  EXPECT_NE(r.out.find("\n2 tick markers found in file line1.dzt (50 traces)\n   #   location\n"
                       "   0        10\n   1        35   diff from previous =     25\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Tick marker locations saved to out.MRK\n"), std::string::npos);
  int n = 0;
  std::vector<int> ticks;
  // Reading the file back confirms that it parses, not only that its text matches.
  ASSERT_EQ(GetMrkData(d.File("out.MRK").c_str(), &n, &ticks), 0);
  EXPECT_EQ(ticks, (std::vector<int>{10, 35}));
}

// One width's case: the values patched into a 40-scan file and the scans expected to be reported,
// empty when none should be.
struct MarkCase {
  std::string label;
  int bits;
  std::map<int, uint32_t> second;
  std::vector<int64_t> expected;
};
// Lets gtest print a case by its label.
std::ostream& operator<<(std::ostream& os, const MarkCase& c) { return os << c.label; }

class MarkfindRule : public testing::TestWithParam<MarkCase> {};

TEST_P(MarkfindRule, MarksBySampleWidth) {
  const MarkCase& c = GetParam();
  TempDir d;
  WriteFileBytes(d.File("x.dzt"), MarkedDzt(c.bits, 40, c.second));
  RunResult r = RunProgram("markfind", {"x.dzt", "1000", "m"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  int n = 0;
  std::vector<int> ticks;
  std::string text = ReadFileText(d.File("m.MRK"));
  // With nothing found the MRK file is still created but left empty, and the console says so.
  if (c.expected.empty()) {
    EXPECT_EQ(text, "");
    EXPECT_NE(r.out.find("NO tick markers found in file x.dzt"), std::string::npos);
    return;
  }
  // The first line, up to its CR, holds the count.
  EXPECT_EQ(text.substr(0, text.find('\r')), std::to_string(c.expected.size()) + " ; number of markers found");
  std::vector<int64_t> got;
  // GetMrkData is consulted only for two or more marks; a single mark is checked through the first
  // entry's text below.
  if (c.expected.size() > 1) {
    ASSERT_EQ(GetMrkData(d.File("m.MRK").c_str(), &n, &ticks), 0);
    got.assign(ticks.begin(), ticks.end());
    EXPECT_EQ(got, c.expected);
  }
  // The first entry starts on the line after the count, with its scan right-aligned in six
  // columns, e.g. "     2" for the 32-bit case.
  EXPECT_EQ(text.substr(text.find('\n') + 1, 6), FormatText("%6lld", static_cast<long long>(c.expected[0])));
}

INSTANTIATE_TEST_SUITE_P(
    Samples, MarkfindRule,
    testing::Values(MarkCase{"bits8_low_nibble", 8, {{3, 0xE8}, {4, 0xD8}, {5, 0x08}, {6, 0xE9}}, {3, 4, 5}},
                    MarkCase{"bits16_nibble", 16, {{0, 0xE800}, {7, 0x0800}, {8, 0xE900}, {9, 0xE8FF}}, {0, 7, 9}},
                    MarkCase{"bits32_exact", 32, {{2, 0xE8000000u}, {3, 0xE8000001u}, {4, 0x08000000u}}, {2}},
                    MarkCase{"bits8_none", 8, {}, {}}),
    [](const testing::TestParamInfo<MarkCase>& info) { return info.param.label; });

TEST(Markfind, MaxTicksOneStopsAtTheFirstMark) {
  TempDir d;
  // With a limit of 1 the scan stops at the first mark, scan 4, after reading scans 0 to 4. Hence
  // "(5 traces)", the warning, and an MRK file holding only that mark; the mark at scan 9 is never
  // reached.
  WriteFileBytes(d.File("x.dzt"), MarkedDzt(16, 30, {{4, 0xE800}, {9, 0xE800}}));
  RunResult r = RunProgram("markfind", {"x.dzt", "1", "m"}, d.path);
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\nWARNING: Maximum number of tick marks found, possibly before EOF."), std::string::npos);
  EXPECT_NE(r.out.find("1 tick markers found in file x.dzt (5 traces)"), std::string::npos) << r.out;
  EXPECT_EQ(ReadFileText(d.File("m.MRK")), "1 ; number of markers found\r\n     4 ;diff from previous =      0\r\n");
}

// Two channels make each scan 64 bytes after a 2048-byte start, and a 512-byte header moves the
// start to 512. The expected differences are 13 - 6 = 7 and 17 - 2 = 15.
TEST(Markfind, MultiChannelAndOldHeadersFindTheirScans) {
  TempDir d;
  WriteFileBytes(d.File("two.dzt"), MarkedDzt(16, 20, {{6, 0xE800}, {13, 0xE800}}, 2));
  WriteFileBytes(d.File("old.dzt"), MarkedDzt(8, 60, {{2, 0xE8}, {17, 0xE8}}, 1, 512));
  ASSERT_EQ(RunProgram("markfind", {"two.dzt", "9", "two"}, d.path).status, 0);
  ASSERT_EQ(RunProgram("markfind", {"old.dzt", "9", "old"}, d.path).status, 0);
  EXPECT_NE(ReadFileText(d.File("two.MRK")).find("    13 ;diff from previous =      7"), std::string::npos);
  EXPECT_NE(ReadFileText(d.File("old.MRK")).find("    17 ;diff from previous =     15"), std::string::npos);
}

// A recent unit's extended header: the scans start at rh_data kilobytes, not
// after the headers, and the marks are counted from there (the bytes between
// were read as scans: 263 scans with marks at 63, 113, ... for 200 scans
// marked at 0, 50, ...; no mark at all in a 32-bit file).
struct ExtendedCase {
  const char* name;
  int bits, channels, kb;
  uint32_t mark;
};
// Lets gtest print a case by its name.
void PrintTo(const ExtendedCase& c, std::ostream* os) { *os << c.name; }
class MarkfindExtendedHeader : public testing::TestWithParam<ExtendedCase> {};

TEST_P(MarkfindExtendedHeader, CountsScansFromTheDataOffset) {
  const ExtendedCase& c = GetParam();
  TempDir d;
  // Marks at scans 0, 50 and 150 of 200 are placed after kb kilobytes, and the program must report
  // those same indices, counting from the data offset.
  WriteFileBytes(d.File("x.dzt"), MarkedDzt(c.bits, 200, {{0, c.mark}, {50, c.mark}, {150, c.mark}}, c.channels, 1024,
                                            c.kb));
  RunResult r = RunProgram("markfind", {"x.dzt", "100", "m"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("3 tick markers found in file x.dzt (200 traces)"), std::string::npos) << r.out;
  int n = 0;
  std::vector<int> ticks;
  ASSERT_EQ(GetMrkData(d.File("m.MRK").c_str(), &n, &ticks), 0);
  EXPECT_EQ(ticks, (std::vector<int>{0, 50, 150}));
}

INSTANTIATE_TEST_SUITE_P(Headers, MarkfindExtendedHeader,
                         testing::Values(ExtendedCase{"Bits16", 16, 1, 64, 0xE800},
                                         ExtendedCase{"Bits32", 32, 1, 128, 0xE8000000u},
                                         ExtendedCase{"TwoChannels16", 16, 2, 8, 0xE800}),
                         [](const testing::TestParamInfo<ExtendedCase>& i) { return std::string(i.param.name); });

// The output name keeps its folder even when that folder's name holds a dot: "v1.0/LINE1.DAT"
// becomes "v1.0/LINE1.MRK".
TEST(Markfind, NamesOfTheMrkFile) {
  TempDir d;
  ASSERT_TRUE(std::filesystem::create_directory(d.File("v1.0")));
  WriteFileBytes(d.File("v1.0/x.dzt"), MarkedDzt(8, 20, {{2, 0xE8}, {5, 0xE8}}));
  EXPECT_EQ(RunProgram("markfind", {"v1.0/x.dzt", "5", "v1.0/LINE1.DAT"}, d.path).status, 0);
  EXPECT_FALSE(ReadFileText(d.File("v1.0/LINE1.MRK")).empty());
  // Asked for: "y", then a word of the typed line.
  RunResult r = RunProgram("markfind", {"v1.0/x.dzt", "5"}, d.path, "ytyped.ext more words\n");
  EXPECT_EQ(r.status, 0);
  // The typed name is taken relative to the working folder, not the DZT's folder.
  EXPECT_FALSE(ReadFileText(d.File("typed.MRK")).empty());
  // MrkName cuts the last path part at its first dot, so c.d.e loses .d.e, while dots in the
  // folder part stay.
  EXPECT_EQ(markfind::MrkName("a.b/c.d.e"), "a.b/c.MRK");
}

// The DZT itself is named LINE.MRK, and the output name line.x would become line.MRK, which
// differs only in case. The run must fail with status 5 and leave the DZT's bytes unchanged.
TEST(Markfind, NeverOverwritesTheDztFile) {
  TempDir d;
  std::vector<uint8_t> dzt = MarkedDzt(8, 20, {{2, 0xE8}, {5, 0xE8}});
  WriteFileBytes(d.File("LINE.MRK"), dzt);
  RunResult r = RunProgram("markfind", {"LINE.MRK", "5", "line.x"}, d.path);
  EXPECT_EQ(r.status, 5);
  EXPECT_NE(r.out.find("ERROR: Unable to open line.MRK to save tick locations."), std::string::npos) << r.out;
  EXPECT_EQ(ReadFileBytes(d.File("LINE.MRK")), dzt);
}

// A folder given as the MRK file's name (which would become a hidden
// ".MRK" inside it) is refused before the scan, naming it and why; the
// folder is left as it was.
class MarkfindFolderOutput : public testing::TestWithParam<const char*> {};

TEST_P(MarkfindFolderOutput, IsRefusedBeforeTheScan) {
  const std::string given = GetParam();
  TempDir d;
  ASSERT_TRUE(std::filesystem::create_directory(d.File("SUB")));
  WriteFileBytes(d.File("SUB/x.dzt"), MarkedDzt(8, 20, {{2, 0xE8}, {5, 0xE8}}));
  // Each given name points at SUB or its parent rather than at a file.
  RunResult r = RunProgram("markfind", {"SUB/x.dzt", "5", given}, d.path);
  EXPECT_EQ(r.status, 5) << r.out;
  EXPECT_NE(r.out.find(given + " cannot be written: it is a folder.\n"), std::string::npos) << r.out;
  // No scan banner may appear, which shows the name was checked before the DZT was read.
  EXPECT_EQ(r.out.find("is finding tick marks"), std::string::npos) << "refused after the scan\n" << r.out;
  // rfind(".", 0) == 0 tests whether a name starts with a dot; neither the test folder nor SUB may
  // hold such an entry afterwards.
  for (const char* folder : {"", "/SUB"})
    for (const auto& e : std::filesystem::directory_iterator(d.path + folder))
      EXPECT_NE(e.path().filename().string().rfind(".", 0), 0u) << "left: " << e.path();
}

INSTANTIATE_TEST_SUITE_P(Names, MarkfindFolderOutput, testing::Values("SUB/", "SUB/.", "SUB/..", "SUB/./"),
                         [](const testing::TestParamInfo<const char*>& i) {
                           const std::string n = i.param;
                           // gtest needs test names made of letters, digits and underscores, so
                           // each path is mapped to a word.
                           return n == "SUB/" ? std::string("TrailingSlash")
                                  : n == "SUB/." ? std::string("Dot")
                                  : n == "SUB/.." ? std::string("DotDot")
                                                  : std::string("DotAndSlash");
                         });

TEST(Markfind, EndOfInputAnswersNoAndPagesContinue) {
  TempDir d;
  std::map<int, uint32_t> marks;
  // Every one of the 60 scans is marked, so the listing runs to entry 59.
  for (int t = 0; t < 60; ++t) marks[t] = 0xE8;
  WriteFileBytes(d.File("x.dzt"), MarkedDzt(8, 60, marks));
  // No MRK name and no input are given, so the save prompt meets end of input and is taken as no;
  // the derived name must not exist in either case.
  RunResult r = RunProgram("markfind", {"x.dzt", "100"}, d.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("  59        59   diff from previous =      1\n"), std::string::npos);
  EXPECT_NE(r.out.find("(Y/N)? ==>\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(d.File("X.MRK")));
  EXPECT_FALSE(std::filesystem::exists(d.File("x.MRK")));
}

// One refused or usage run: its arguments, an optional edit of the fixture's header, and the
// status and text expected.
struct RefusalCase {
  std::string label;
  std::vector<std::string> args;
  std::function<void(DztHdr&)> spoil;
  int status;
  std::string message;
};
std::ostream& operator<<(std::ostream& os, const RefusalCase& c) { return os << c.label; }
class MarkfindRefuses : public testing::TestWithParam<RefusalCase> {};

TEST_P(MarkfindRefuses, WithStatusAndNoOutput) {
  const RefusalCase& c = GetParam();
  TempDir d;
  DztFixture s;
  s.bits = 8, s.samples = 16, s.traces = 3;
  // The fixture's edit hook forwards to the case's spoil and ignores its int argument; c stays
  // valid because it refers to GetParam for the whole test.
  if (c.spoil) s.edit = [&](DztHdr& h, int) { c.spoil(h); };
  WriteFileBytes(d.File("x.dzt"), MakeDztFile(s));
  // A 100-byte file, too short for a header, serves the short_header case.
  WriteFileBytes(d.File("tiny.dzt"), std::vector<uint8_t>(100, 1));
  RunResult r = RunProgram("markfind", c.args, d.path);
  EXPECT_EQ(r.status, c.status) << r.out;
  EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  // A failed run must leave no MRK file behind.
  if (c.status != 0) {
    EXPECT_FALSE(std::filesystem::exists(d.File("m.MRK")));
  }
}

// The statuses sort the failures: 1 for a file that cannot be opened, 2 for an unreadable header,
// 4 for a bad max_ticks, while too few arguments only print usage and return 0. In
// scan_larger_than_file the channel check fails first, so its message names rh_nchan.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkfindRefuses,
    testing::Values(
        RefusalCase{"scan_larger_than_file", {"x.dzt", "5", "m"},
                    [](DztHdr& h) { h.set_rh_nchan(60000), h.set_rh_nsamp(65535), h.set_rh_bits(32); }, 2,
                    "ReadOneDztHeader() ERROR: Invalid DZT header format - rh_nchan not 1,2,3,4."},
        RefusalCase{"usage", {"x.dzt"}, nullptr, 0, "  Usage: MARKFIND dzt_filename max_ticks [mrk_filename]\n"},
        RefusalCase{"max_ticks_zero", {"x.dzt", "0", "m"}, nullptr, 4, "  Usage: MARKFIND"},
        RefusalCase{"max_ticks_text", {"x.dzt", "ten", "m"}, nullptr, 4, "  Usage: MARKFIND"},
        RefusalCase{"missing_file", {"none.dzt", "5", "m"}, nullptr, 1, "\nERROR: Unable to open file none.dzt\n"},
        RefusalCase{"short_header", {"tiny.dzt", "5", "m"}, nullptr, 2,
                    "\nERROR: short count from fread() of file tiny.dzt\n"},
        RefusalCase{"no_channels", {"x.dzt", "5", "m"}, [](DztHdr& h) { h.set_rh_nchan(0); }, 2,
                    "rh_nchan not 1,2,3,4."},
        RefusalCase{"four_bits", {"x.dzt", "5", "m"}, [](DztHdr& h) { h.set_rh_bits(4); }, 2,
                    "rh_bits not 8,16,32."},
        RefusalCase{"one_sample", {"x.dzt", "5", "m"}, [](DztHdr& h) { h.set_rh_nsamp(1); }, 2, "cannot read"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.label; });

// Headers that every other program refuses: MARKFIND refuses them with its
// status for a header it cannot read, and an MRK file of an earlier run is
// left as it was (no empty one in its place).
struct MarkfindHeaderCase {
  const char* name;
  int channels;
  std::function<void(DztHdr&)> spoil;
  int64_t cut_at;  // the file's length; 0 whole
  const char* message;
};
void PrintTo(const MarkfindHeaderCase& c, std::ostream* os) { *os << c.name; }
class MarkfindBadHeader : public testing::TestWithParam<MarkfindHeaderCase> {};

TEST_P(MarkfindBadHeader, RefusedAndTheOlderMrkKept) {
  const MarkfindHeaderCase& c = GetParam();
  TempDir d;
  DztFixture s;
  // A 16-bit, 64-sample fixture, so each scan takes 128 bytes after 1024 bytes of header per
  // channel.
  s.bits = 16, s.samples = 64, s.traces = 30, s.channels = c.channels, s.antname = "3101";
  s.range_ns = 60.0f;
  if (c.spoil) s.edit = [&](DztHdr& h, int) { c.spoil(h); };
  std::vector<uint8_t> file = MakeDztFile(s);
  // Truncating the file makes it shorter than its header promises.
  if (c.cut_at > 0) file.resize(size_t(c.cut_at));
  WriteFileBytes(d.File("LINE7.DZT"), file);
  const std::string older = "2 ; number of markers found\r\n    10 ;diff from previous =      0\r\n"
                            "    60 ;diff from previous =     50\r\n";
  // An MRK file from an earlier run, which the refused run must neither replace nor empty.
  WriteFileText(d.File("LINE7.MRK"), older);
  RunResult r = RunProgram("markfind", {"LINE7.DZT", "50", "LINE7"}, d.path);
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("tick markers found"), std::string::npos) << r.out;
  EXPECT_EQ(ReadFileText(d.File("LINE7.MRK")), older);
  size_t entries = 0;
  // Counting regular files, which should be only the DZT and the older MRK, catches any temporary
  // left beside them.
  for (const auto& e : std::filesystem::directory_iterator(d.path)) entries += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 2u) << "no temporary is left";
}

// CutAt1025 leaves 1 byte after the 1024-byte header and CutAt1100 leaves 76, both short of a
// 128-byte scan. With two channels, 1500 bytes end inside the second header, which spans 1024 to
// 2048, so the header read itself comes up short.
INSTANTIATE_TEST_SUITE_P(
    Headers, MarkfindBadHeader,
    testing::Values(
        MarkfindHeaderCase{"Bits64", 1, [](DztHdr& h) { h.set_rh_bits(64); }, 0, "rh_bits not 8,16,32."},
        MarkfindHeaderCase{"Bits12", 1, [](DztHdr& h) { h.set_rh_bits(12); }, 0, "rh_bits not 8,16,32."},
        MarkfindHeaderCase{"Bits24", 1, [](DztHdr& h) { h.set_rh_bits(24); }, 0, "rh_bits not 8,16,32."},
        MarkfindHeaderCase{"NineChannels", 1, [](DztHdr& h) { h.set_rh_nchan(9); }, 0, "rh_nchan not 1,2,3,4."},
        MarkfindHeaderCase{"Samples65535", 1, [](DztHdr& h) { h.set_rh_nsamp(65535); }, 0, "rh_nsamp not 2**i."},
        MarkfindHeaderCase{"CutAt1025", 1, nullptr, 1025,
                      "rh_nsamp = 64 in LINE7.DZT: one scan takes 128 bytes, the file holds 1 after its header."},
        MarkfindHeaderCase{"CutAt1100", 1, nullptr, 1100,
                      "rh_nsamp = 64 in LINE7.DZT: one scan takes 128 bytes, the file holds 76 after its header."},
        MarkfindHeaderCase{"TwoChannelsCutInTheSecondHeader", 2, nullptr, 1500,
                      "\nERROR: short count from fread() of file LINE7.DZT\n"}),
    [](const testing::TestParamInfo<MarkfindHeaderCase>& i) { return std::string(i.param.name); });

}  // namespace
