#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

const std::vector<std::string> kPinnedClock = {"GPR_FIXED_TIME=2024-03-05 14:25:38"};
// The modification date the pinned clock stamps.
const DztDateStruct kStamp{19, 25, 14, 5, 3, 44};
// The header listing pauses three times (two blocks and the range gain).
const std::string kListingKeys = "...";

DztFixture SoundFixture() {
  DztFixture s;
  s.samples = 256;
  s.traces = 6;
  s.text = "hello";
  s.range_gain = {1.5f, 7.25f};
  s.proc_hist = {5, 3, 23, 2};  // boxcar low pass N=3, static stacking N=2
  return s;
}

DztHdr HeaderOf(const std::vector<uint8_t>& file, int n = 1) {
  DztHdr h;
  std::copy_n(file.begin() + (n - 1) * 1024, 1024, h.bytes.begin());
  return h;
}

// Offsets at which two files differ.
std::set<size_t> Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  std::set<size_t> out;
  EXPECT_EQ(a.size(), b.size());
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) out.insert(i);
  return out;
}

struct BatchCase {
  std::string label;
  int field;
  std::string value;
  bool accepted;
  std::vector<size_t> field_bytes;  // offsets that may change with the field
};

std::ostream& operator<<(std::ostream& os, const BatchCase& c) { return os << c.label; }

class HeadeditBatch : public testing::TestWithParam<BatchCase> {};

TEST_P(HeadeditBatch, ChangesOnlyTheFieldOrNothing) {
  const BatchCase& c = GetParam();
  TempDir d;
  std::vector<uint8_t> original = MakeDztFile(SoundFixture());
  WriteFileBytes(d.File("x.dzt"), original);
  RunResult r = RunProgram("headedit", {"x.dzt", std::to_string(c.field), c.value}, d.path, "", kPinnedClock);
  std::vector<uint8_t> after = ReadFileBytes(d.File("x.dzt"));
  if (!c.accepted) {
    EXPECT_EQ(r.status, 5) << r.out;
    EXPECT_EQ(after, original);
    EXPECT_NE(r.out.find("Changes NOT saved to disk."), std::string::npos) << r.out;
    return;
  }
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("Press"), std::string::npos) << "batch mode asked for a key:\n" << r.out;
  std::set<size_t> allowed(c.field_bytes.begin(), c.field_bytes.end());
  for (size_t i = dzt_off::rh_modif; i < dzt_off::rh_modif + 4; ++i) allowed.insert(i);
  allowed.insert(dzt_off::rh_chksum), allowed.insert(dzt_off::rh_chksum + 1);
  for (size_t off : Differences(original, after)) EXPECT_TRUE(allowed.count(off)) << "byte " << off << " changed";
  DztHdr h = HeaderOf(after);
  EXPECT_EQ(h.rh_modif(), kStamp);
  EXPECT_EQ(h.rh_chksum(), DztHdrChecksum(h));
  double v = std::stod(c.value);
  switch (c.field) {
    case 0: EXPECT_EQ(h.rh_tag(), 0x00FF); break;
    case 2: EXPECT_EQ(h.rh_nsamp(), v); break;
    case 3:
      EXPECT_EQ(h.rh_bits(), v);
      EXPECT_EQ(uint16_t(h.rh_zero()), 1u << (int(v) - 1));
      break;
    case 5: EXPECT_EQ(h.rh_sps(), float(v)); break;
    case 6: EXPECT_EQ(h.rh_spm(), float(v)); break;
    case 7: EXPECT_EQ(h.rh_mpm(), float(v)); break;
    case 8: EXPECT_EQ(h.rh_position(), float(v)); break;
    case 9: EXPECT_EQ(h.rh_range(), float(v)); break;
    case 10: EXPECT_EQ(h.rh_npass(), v); break;
    case 19:
      EXPECT_EQ(h.rh_nchan(), v);
      EXPECT_EQ(h.rh_chanmask(), 0x5301);
      break;
    case 20: EXPECT_EQ(h.rh_epsr(), float(v)); break;
    case 21: EXPECT_EQ(h.rh_top(), float(v)); break;
    case 22: EXPECT_EQ(h.rh_depth(), float(v)); break;
    default: FAIL() << "no check for field " << c.field;
  }
}

std::vector<size_t> Bytes(size_t off, size_t n) {
  std::vector<size_t> v;
  for (size_t i = 0; i < n; ++i) v.push_back(off + i);
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, HeadeditBatch,
    testing::Values(
        BatchCase{"tag_own_number", 0, "1", true, {}},
        BatchCase{"tag_other_header_locked_out", 0, "2", false, {}},
        BatchCase{"tag_out_of_range", 0, "5", false, {}},
        BatchCase{"nsamp_512", 2, "512", true, Bytes(dzt_off::rh_nsamp, 2)},
        BatchCase{"nsamp_300", 2, "300", false, {}},
        BatchCase{"nsamp_huge", 2, "1e300", false, {}},
        BatchCase{"bits_negative", 3, "-8", false, {}},
        BatchCase{"bits_8_sets_zero", 3, "8", true, {6, 7, 8, 9}},
        BatchCase{"bits_12", 3, "12", false, {}},
        BatchCase{"bits_text", 3, "sixteen", false, {}},
        BatchCase{"sps_64", 5, "64", true, Bytes(dzt_off::rh_sps, 4)},
        BatchCase{"sps_too_small", 5, "0.05", false, {}},
        BatchCase{"sps_nan", 5, "nan", false, {}},
        BatchCase{"spm_12_5", 6, "12.5", true, Bytes(dzt_off::rh_spm, 4)},
        BatchCase{"spm_negative", 6, "-1", false, {}},
        BatchCase{"spm_trailing_text", 6, "12x", false, {}},
        BatchCase{"mpm_zero", 7, "0", true, Bytes(dzt_off::rh_mpm, 4)},
        BatchCase{"mpm_overflow", 7, "1e999", false, {}},
        BatchCase{"position_negative", 8, "-3.5", true, Bytes(dzt_off::rh_position, 4)},
        BatchCase{"position_infinite", 8, "inf", false, {}},
        BatchCase{"range_100", 9, "100", true, Bytes(dzt_off::rh_range, 4)},
        BatchCase{"range_too_large", 9, "10001", false, {}},
        BatchCase{"npass_max", 10, "65535", true, Bytes(dzt_off::rh_npass, 2)},
        BatchCase{"npass_wraps", 10, "65536", false, {}},
        BatchCase{"npass_zero", 10, "0", false, {}},
        BatchCase{"npass_fraction", 10, "2.5", false, {}},
        BatchCase{"nchan_1_sets_mask", 19, "1", true, {52, 53, 112, 113}},
        BatchCase{"nchan_more_than_headers", 19, "2", false, {}},
        BatchCase{"nchan_zero", 19, "0", false, {}},
        BatchCase{"epsr_9_5", 20, "9.5", true, Bytes(dzt_off::rh_epsr, 4)},
        BatchCase{"epsr_101", 20, "101", false, {}},
        BatchCase{"top_negative", 21, "-1.5", true, Bytes(dzt_off::rh_top, 4)},
        BatchCase{"top_nan", 21, "NaN", false, {}},
        BatchCase{"depth_3", 22, "3", true, Bytes(dzt_off::rh_depth, 4)},
        BatchCase{"depth_empty", 22, "", false, {}}),
    [](const testing::TestParamInfo<BatchCase>& info) { return info.param.label; });

TEST(Headedit, UsageWithoutFileName) {
  TempDir d;
  RunResult r = RunProgram("headedit", {}, d.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\x1b[37;44m"), std::string::npos);
  EXPECT_NE(r.out.find("   Usage: HEADEDIT dzt_filename [field_number  new_value]"), std::string::npos);
  EXPECT_NE(r.out.find("   Last Revision Date: April 23, 2001 at 15:44:29\n"), std::string::npos);
}

TEST(Headedit, MissingFileGivesStatus2) {
  TempDir d;
  RunResult r = RunProgram("headedit", {"none.dzt", "6", "1"}, d.path);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("Unable to open input file none.dzt\nFile or path name not found."), std::string::npos);
}

// A name that is no file to edit in place is refused on one line that
// names it and the reason; what is there is left as it was.
struct NotEditableCase {
  const char* label;
  const char* name;
  std::function<void(const TempDir&)> make;
  const char* why;
};
std::ostream& operator<<(std::ostream& os, const NotEditableCase& c) { return os << c.label; }

class HeadeditNotEditable : public testing::TestWithParam<NotEditableCase> {};

TEST_P(HeadeditNotEditable, IsRefusedNamingTheFileAndWhy) {
  const NotEditableCase& c = GetParam();
  TempDir d;
  c.make(d);
  RunResult r = RunProgram("headedit", {c.name, "6", "1"}, d.path);
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find(std::string("Unable to open input file ") + c.name + ": " + c.why + ".\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Unknown access error."), std::string::npos) << r.out;
  struct stat st{};
  EXPECT_EQ(stat(d.File("SUB").c_str(), &st) == 0 && S_ISDIR(st.st_mode), std::string(c.name).rfind("SUB", 0) == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Names, HeadeditNotEditable,
    testing::Values(
        NotEditableCase{"Folder", "SUB", [](const TempDir& d) { ASSERT_EQ(mkdir(d.File("SUB").c_str(), 0755), 0); },
                        "it is a folder"},
        NotEditableCase{"FolderWithASlash", "SUB/",
                        [](const TempDir& d) { ASSERT_EQ(mkdir(d.File("SUB").c_str(), 0755), 0); }, "it is a folder"},
        NotEditableCase{"Fifo", "F.DZT", [](const TempDir& d) { ASSERT_EQ(mkfifo(d.File("F.DZT").c_str(), 0644), 0); },
                        "it is a FIFO (named pipe)"},
        NotEditableCase{"DevNull", "/dev/null", [](const TempDir&) {}, "it is a device"}),
    [](const testing::TestParamInfo<NotEditableCase>& info) { return std::string(info.param.label); });

struct BadHeaderCase {
  std::string label;
  std::function<void(DztFixture&)> spoil;
  std::string message;
};
std::ostream& operator<<(std::ostream& os, const BadHeaderCase& c) { return os << c.label; }

class HeadeditRefusesHeader : public testing::TestWithParam<BadHeaderCase> {};

TEST_P(HeadeditRefusesHeader, Status3AndFileUnchanged) {
  TempDir d;
  DztFixture s = SoundFixture();
  GetParam().spoil(s);
  std::vector<uint8_t> original = MakeDztFile(s);
  WriteFileBytes(d.File("x.dzt"), original);
  RunResult r = RunProgram("headedit", {"x.dzt", "6", "2"}, d.path, "ds", kPinnedClock);
  EXPECT_EQ(r.status, 3) << r.out;
  EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out;
  EXPECT_EQ(ReadFileBytes(d.File("x.dzt")), original);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, HeadeditRefusesHeader,
    testing::Values(
        BadHeaderCase{"bad_tag", [](DztFixture& s) { s.first_tag = 0x01FF; },
                      "GetDztHdrs() ERROR: Header ID is incorrect (not 0x0xFF)."},
        BadHeaderCase{"bad_checksum", [](DztFixture& s) { s.valid_checksum = false; },
                      "GetDztHdrs() ERROR: Possible header corruption -- checksum is wrong."},
        BadHeaderCase{"old_512_byte_header", [](DztFixture& s) { s.header_bytes = 512; },
                      "only 1024-byte headers can be edited in place"},
        BadHeaderCase{"short_file", [](DztFixture& s) { s.traces = 0, s.header_bytes = 512; },
                      "GetDztHdrs() ERROR: Unable to get header 1 from (DZT) data file."}),
    [](const testing::TestParamInfo<BadHeaderCase>& info) { return info.param.label; });

// Runs HEADEDIT interactively on a fresh sound file with typed answers
// (after the listing's pauses); returns the result and the file afterwards.
struct Interactive {
  RunResult run;
  std::vector<uint8_t> before, after;
};
Interactive RunInteractive(const std::string& answers, DztFixture s = SoundFixture()) {
  TempDir d;
  Interactive out;
  out.before = MakeDztFile(s);
  WriteFileBytes(d.File("x.dzt"), out.before);
  out.run = RunProgram("headedit", {"x.dzt"}, d.path, kListingKeys + answers, kPinnedClock);
  out.after = ReadFileBytes(d.File("x.dzt"));
  return out;
}

TEST(HeadeditInteractive, DoneAndSaveOnlyStampsTheHeader) {
  Interactive it = RunInteractive("d\ns");
  EXPECT_EQ(it.run.status, 0) << it.run.out;
  for (size_t off : Differences(it.before, it.after))
    EXPECT_TRUE((off >= 36 && off < 40) || off == 126 || off == 127) << off;
  EXPECT_EQ(HeaderOf(it.after).rh_modif(), kStamp);
  EXPECT_NE(it.run.out.find("   Changes to x.dzt header saved to disk.   "), std::string::npos);
}

TEST(HeadeditInteractive, OtherKeyAtSaveQuestionKeepsFile) {
  Interactive it = RunInteractive("d\nq");
  EXPECT_EQ(it.run.status, 0);
  EXPECT_EQ(it.after, it.before);
}

TEST(HeadeditInteractive, EndOfInputNeverSaves) {
  for (std::string answers : {"", "6\n", "6\n3\n", "d\n"}) {
    Interactive it = RunInteractive(answers);
    EXPECT_EQ(it.run.status, 5) << answers;
    EXPECT_EQ(it.after, it.before) << answers;
  }
}

TEST(HeadeditInteractive, RangeGainGrowthMovesTextAndHistory) {
  Interactive it = RunInteractive("28\n4\n1\n2\n3\n4\nd\ns");
  ASSERT_EQ(it.run.status, 0) << it.run.out;
  DztHdr old_h = HeaderOf(it.before), h = HeaderOf(it.after);
  EXPECT_EQ(h.U16At(128), 4);
  EXPECT_EQ(h.rh_nrgain(), 18);
  EXPECT_EQ(h.rh_text(), 146);
  EXPECT_EQ(h.rh_proc(), old_h.rh_proc() + 8);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(h.F32At(130 + 4 * i), float(i + 1));
  for (unsigned i = 0; i < old_h.rh_ntext() + old_h.rh_nproc(); ++i)
    EXPECT_EQ(h.bytes[146 + i], old_h.bytes[old_h.rh_text() + i]) << i;
  EXPECT_EQ(h.rh_chksum(), DztHdrChecksum(h));
  EXPECT_NE(it.run.out.find("New range gains in db: scan sample     db\n"
                            "                            0         1.000\n"
                            "                           85         2.000\n"),
            std::string::npos)
      << it.run.out;
}

TEST(HeadeditInteractive, RangeGainShrinkZeroesFreedBytesAndEmptyAnswersGiveZeroGains) {
  DztFixture s = SoundFixture();
  s.range_gain = {1, 2, 3, 4, 5, 6};
  Interactive it = RunInteractive("28\n2\n9\n\nd\ns", s);
  ASSERT_EQ(it.run.status, 0) << it.run.out;
  DztHdr old_h = HeaderOf(it.before), h = HeaderOf(it.after);
  EXPECT_EQ(h.U16At(128), 2);
  EXPECT_EQ(h.F32At(130), 9.0f);
  EXPECT_EQ(h.F32At(134), 0.0f);
  EXPECT_EQ(h.rh_text(), 138);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&h.bytes[138])), "hello");
  unsigned old_end = old_h.rh_proc() + old_h.rh_nproc();
  for (unsigned i = old_end - 16; i < 1024; ++i) EXPECT_EQ(h.bytes[i], 0) << i;
}

TEST(HeadeditInteractive, TextOfTwoLines) {
  Interactive it = RunInteractive("30\n2\nabc\nde\nd\ns");
  ASSERT_EQ(it.run.status, 0) << it.run.out;
  DztHdr old_h = HeaderOf(it.before), h = HeaderOf(it.after);
  EXPECT_EQ(h.rh_ntext(), 8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&h.bytes[h.rh_text()]), 8), std::string("abc\r\nde\0", 8));
  EXPECT_EQ(h.rh_proc(), old_h.rh_proc() + 2);
  EXPECT_EQ(h.bytes[h.rh_proc()], 5);
  EXPECT_NE(it.run.out.find("new text field is:\nabc\r\nde\n"), std::string::npos);
}

TEST(HeadeditInteractive, GrowthReachingTheZeroTailIsRefused) {
  DztFixture s = SoundFixture();
  // History filling the header up to byte 960.
  s.edit = [](DztHdr& h, int) { h.set_rh_nproc(uint16_t(960 - h.rh_proc())); };
  const std::string line(20, 'x');
  Interactive it = RunInteractive("28\n8\n\n30\n2\n" + line + "\n" + line + "\nd\ns", s);
  ASSERT_EQ(it.run.status, 0) << it.run.out;
  EXPECT_NE(it.run.out.find("would reach byte 973"), std::string::npos) << it.run.out;
  for (size_t off : Differences(it.before, it.after))
    EXPECT_TRUE((off >= 36 && off < 40) || off == 126 || off == 127) << off;
}

TEST(HeadeditInteractive, DatesAreClampedAndStored) {
  Interactive it = RunInteractive("11\n02:30:1999\n25:70:99\nd\ns");
  ASSERT_EQ(it.run.status, 0);
  EXPECT_EQ(HeaderOf(it.after).rh_create(), (DztDateStruct{29, 59, 23, 30, 2, 19}));
  EXPECT_NE(it.run.out.find("new create date = Feb 30, 1999   time = 23:59:58\n"), std::string::npos);
}

TEST(HeadeditInteractive, ShortDateIsRefused) {
  Interactive it = RunInteractive("12\n1:2:99\nd\ns");
  ASSERT_EQ(it.run.status, 0);
  EXPECT_NE(it.run.out.find("Invalid date entry (valid examples: 01:08:1989 or 10:13:1993)."), std::string::npos);
  EXPECT_EQ(HeaderOf(it.after).rh_modif(), kStamp);
}

TEST(HeadeditInteractive, NameAndAntenna) {
  Interactive it = RunInteractive("26\nABCDEFGHIJK\n24\n3101 ab (900MHz\nd\ns");
  ASSERT_EQ(it.run.status, 0) << it.run.out;
  DztHdr h = HeaderOf(it.after);
  EXPECT_EQ(h.rh_name(), "ABCDEFGH");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&h.bytes[dzt_off::rh_antname]), 14),
            std::string("3101 ab (900M)", 14));
  EXPECT_NE(it.run.out.find("(900 MHz)"), std::string::npos);
}

// The listing and the antenna dialogue name the antenna by the library's
// model table: a model anywhere in the name, the first of the table that
// occurs, and every model the table holds.
struct AntennaCase {
  std::string label;
  std::string antname;
  std::string frequency;  // as shown in brackets; empty: not shown / unknown type
};

std::ostream& operator<<(std::ostream& os, const AntennaCase& c) { return os << c.label; }

class HeadeditAntenna : public testing::TestWithParam<AntennaCase> {};

TEST_P(HeadeditAntenna, ListingAndDialogueShowTheModelsFrequency) {
  const AntennaCase& c = GetParam();
  DztFixture s = SoundFixture();
  s.antname = c.antname;
  Interactive it = RunInteractive("24\n\nd\nq", s);
  ASSERT_EQ(it.run.status, 0) << it.run.out;
  const std::string listed = "antenna name         = " + c.antname +
                             (c.frequency.empty() ? std::string() : " (" + c.frequency + ")") + "\n";
  EXPECT_NE(it.run.out.find(listed), std::string::npos) << it.run.out;
  const std::string asked = "Current antenna number = " + c.antname + " (" +
                            (c.frequency.empty() ? std::string("unknown antenna type") : c.frequency) + ")\n";
  EXPECT_NE(it.run.out.find(asked), std::string::npos) << it.run.out;
  EXPECT_EQ(it.after, it.before);
}

INSTANTIATE_TEST_SUITE_P(Models, HeadeditAntenna,
                         testing::Values(AntennaCase{"ModelAtTheStart", "3101D", "900 MHz"},
                                         AntennaCase{"ModelAfterText", "ant 3100", "1000 MHz"},
                                         AntennaCase{"FirstModelOfTheTableWins", "3112/3207", "80 MHz"},
                                         AntennaCase{"RecentModel", "5103", "400 MHz"},
                                         AntennaCase{"GigahertzModel", "4205", "2.5 GHz"},
                                         AntennaCase{"NoModel", "400MHz", ""}),
                         [](const testing::TestParamInfo<AntennaCase>& i) { return i.param.label; });

TEST(HeadeditInteractive, EmptyAnswers) {
  Interactive it = RunInteractive("6\n\n9\n\nd\ns");
  ASSERT_EQ(it.run.status, 0);
  DztHdr old_h = HeaderOf(it.before), h = HeaderOf(it.after);
  EXPECT_EQ(h.rh_spm(), old_h.rh_spm());
  EXPECT_EQ(h.rh_range(), old_h.rh_range());
  EXPECT_NE(it.run.out.find("Invalid value: time range must range from 0.01 to 10000.0 ns."), std::string::npos);
}

TEST(HeadeditInteractive, HelpAndOutOfRangeFieldAskAgain) {
  Interactive it = RunInteractive("h\n32\n31\nd\nq");
  EXPECT_EQ(it.run.status, 0);
  EXPECT_NE(it.run.out.find(" 31    char *               proc_hist       coded processing history\n"),
            std::string::npos);
  EXPECT_NE(it.run.out.find("Current processing history is:\n\tVert. boxcar low pass    N=3\n"
                            "\tStatic stacking N=2\n"),
            std::string::npos)
      << it.run.out;
}

TEST(HeadeditTwoChannels, BatchTurnsInteractiveAndWritesTheChosenHeader) {
  TempDir d;
  DztFixture s = SoundFixture();
  s.channels = 2;
  std::vector<uint8_t> original = MakeDztFile(s);
  WriteFileBytes(d.File("x.dzt"), original);
  RunResult r = RunProgram("headedit", {"x.dzt", "6", "3"}, d.path, "7" "2" + kListingKeys + "6\n44\nd\ns",
                           kPinnedClock);
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<uint8_t> after = ReadFileBytes(d.File("x.dzt"));
  for (size_t off : Differences(original, after)) EXPECT_TRUE(off >= 1024 && off < 2048) << off;
  EXPECT_EQ(HeaderOf(after, 2).rh_spm(), 44.0f);
  EXPECT_EQ(HeaderOf(after, 2).rh_tag(), 0x01FF);
}

TEST(HeadeditTwoChannels, EndOfInputBeforeChoosingSavesNothing) {
  TempDir d;
  DztFixture s = SoundFixture();
  s.channels = 2;
  std::vector<uint8_t> original = MakeDztFile(s);
  WriteFileBytes(d.File("x.dzt"), original);
  RunResult r = RunProgram("headedit", {"x.dzt"}, d.path, "9");
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(ReadFileBytes(d.File("x.dzt")), original);
}

// Headers whose counts and offsets point outside their fields are shown
// without reading past the header (the sanitizer build checks the reads).
TEST(HeadeditHostile, ListsBrokenHeadersCleanly) {
  std::vector<std::function<void(DztHdr&)>> spoils = {
      [](DztHdr& h) { h.set_rh_rgain(900), h.SetU16At(900, 60000); },
      [](DztHdr& h) { h.set_rh_nproc(65535), h.set_rh_proc(967), h.bytes[967] = 5, h.bytes[969] = 1; },
      [](DztHdr& h) { h.set_rh_create_packed(15u << 21 | 1u << 16); },
      [](DztHdr& h) { for (size_t i = 0; i < 14; ++i) h.bytes[dzt_off::rh_antname + i] = 'A'; },
      [](DztHdr& h) { h.set_rh_text(1023), h.bytes[1023] = 'x'; },
  };
  for (size_t k = 0; k < spoils.size(); ++k) {
    DztFixture s = SoundFixture();
    s.edit = [&](DztHdr& h, int) { spoils[k](h); };
    Interactive it = RunInteractive("31\n28\n3\n\n\n\n30\n1\nz\nd\nq", s);
    EXPECT_EQ(it.run.status, 0) << k << it.run.out;
    EXPECT_EQ(it.after, it.before) << k;
  }
  DztFixture s = SoundFixture();
  s.edit = [](DztHdr& h, int) { h.set_rh_create_packed(15u << 21 | 1u << 16); };
  Interactive it = RunInteractive("11\n\nd\nq", s);
  EXPECT_NE(it.run.out.find("Current create date = error 1,"), std::string::npos) << it.run.out;
}

}  // namespace

namespace {

// The in-place rewrite HEADEDIT saves with: only inside the file, verified.
TEST(HeadeditRewrite, StaysInsideTheFileAndReportsFailures) {
  TempDir d;
  std::vector<uint8_t> bytes(3000, 0x5A);
  WriteFileBytes(d.File("f.bin"), bytes);
  std::vector<uint8_t> block(1024, 0x11);
  {
    FileHandle f(OpenFile(d.File("f.bin"), "r+b"));
    ASSERT_TRUE(f);
    bool unconfirmed = true;
    EXPECT_TRUE(RewriteFileBytes(f.get(), 1024, block.data(), block.size(), &unconfirmed));
    EXPECT_FALSE(unconfirmed);
    unconfirmed = true;
    EXPECT_FALSE(RewriteFileBytes(f.get(), 2048, block.data(), block.size(), &unconfirmed));  // would extend the file
    EXPECT_FALSE(unconfirmed);  // nothing was written
    EXPECT_FALSE(RewriteFileBytes(f.get(), -1, block.data(), 1));
  }
  std::copy(block.begin(), block.end(), bytes.begin() + 1024);
  EXPECT_EQ(ReadFileBytes(d.File("f.bin")), bytes);
  FileHandle read_only(OpenFile(d.File("f.bin"), "rb"));
  EXPECT_FALSE(RewriteFileBytes(read_only.get(), 0, block.data(), block.size()));
  EXPECT_EQ(ReadFileBytes(d.File("f.bin")), bytes);
}

// A disk that does not confirm the flush (GPR_FAIL_FSYNC): the rewrite
// fails, but says that the bytes are in the file and read back the same.
TEST(HeadeditRewrite, UnconfirmedFlushIsToldApartFromAFailedWrite) {
  TempDir d;
  std::vector<uint8_t> bytes(3000, 0x5A);
  WriteFileBytes(d.File("f.bin"), bytes);
  std::vector<uint8_t> block(1024, 0x22);
  ASSERT_EQ(setenv("GPR_FAIL_FSYNC", "1", 1), 0);
  bool unconfirmed = false, past_the_end = true;
  bool ok = true, extended = true;
  {
    FileHandle f(OpenFile(d.File("f.bin"), "r+b"));
    ASSERT_TRUE(f);
    ok = RewriteFileBytes(f.get(), 1024, block.data(), block.size(), &unconfirmed);
    extended = RewriteFileBytes(f.get(), 2048, block.data(), block.size(), &past_the_end);
  }
  unsetenv("GPR_FAIL_FSYNC");
  EXPECT_FALSE(ok);
  EXPECT_TRUE(unconfirmed);
  EXPECT_FALSE(extended);
  EXPECT_FALSE(past_the_end) << "nothing was written past the end";
  std::copy(block.begin(), block.end(), bytes.begin() + 1024);
  EXPECT_EQ(ReadFileBytes(d.File("f.bin")), bytes);
}

// How HEADEDIT ends a batch save by what the disk says: confirmed, or
// written but not confirmed (never "not saved", since the header is in the
// file either way).
struct SaveEndCase {
  std::string label;
  std::vector<std::string> env;
  int status;
  std::vector<std::string> said;
  std::string not_said;
};
std::ostream& operator<<(std::ostream& os, const SaveEndCase& c) { return os << c.label; }

class HeadeditSaveEnd : public testing::TestWithParam<SaveEndCase> {};

TEST_P(HeadeditSaveEnd, StatusAndWordsFollowTheDisk) {
  const SaveEndCase& c = GetParam();
  TempDir d;
  WriteFileBytes(d.File("x.dzt"), MakeDztFile(SoundFixture()));
  std::vector<std::string> env = kPinnedClock;
  env.insert(env.end(), c.env.begin(), c.env.end());
  RunResult r = RunProgram("headedit", {"x.dzt", "9", "100"}, d.path, "", env);
  EXPECT_EQ(r.status, c.status) << r.out;
  for (const std::string& text : c.said) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
  EXPECT_EQ(r.out.find(c.not_said), std::string::npos) << r.out;
  // The new header is in the file in every case.
  DztHdr h = HeaderOf(ReadFileBytes(d.File("x.dzt")));
  EXPECT_EQ(h.rh_range(), 100.0f);
  EXPECT_EQ(h.rh_modif(), kStamp);
  EXPECT_EQ(h.rh_chksum(), DztHdrChecksum(h));
}

INSTANTIATE_TEST_SUITE_P(
    Disk, HeadeditSaveEnd,
    testing::Values(SaveEndCase{"confirmed", {}, 0, {"Changes to x.dzt header saved to disk."}, "did not confirm"},
                    SaveEndCase{"hook_set_empty_is_off", {"GPR_FAIL_FSYNC="}, 0,
                                {"Changes to x.dzt header saved to disk."}, "did not confirm"},
                    SaveEndCase{"not_confirmed", {"GPR_FAIL_FSYNC=1"}, 5,
                                {"ERROR: the header was written and read back, but the disk did not confirm it "
                                 "(fsync failed).\n",
                                 "Changes written, NOT confirmed on disk."},
                                "saved to disk"}),
    [](const testing::TestParamInfo<SaveEndCase>& info) { return info.param.label; });

}  // namespace
