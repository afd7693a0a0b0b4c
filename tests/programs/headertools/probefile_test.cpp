/*
 * Runs the probefile program on GPR files built in a temporary folder and compares its whole
 * console report and exit status, and on a pseudo-terminal its colour escapes. Report and
 * WithDataOffset build the expected text from the fixed heading and ten labelled lines, so each
 * table case only states its values. ProbefileTable runs every entry of kProbeCases through one
 * test body. Separate tests cover the usage screen, field files when their folder is present, and
 * DT1 headers whose claims the file cannot hold, which must be refused without a large memory
 * peak.
 */
#include <gtest/gtest.h>

#include <functional>

#include "child_process.h"
#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

// The heading printed before every report, compared as literal text.
const char* const kHeading = "\nPROBEFILE (Lastest Program Compile Date = Aug  9 19:1 at 15:44:05):\n\n";

// The plain report, labels padded to 30 characters.
std::string Report(const std::string& name, const std::string& format, int hb, int nh, int thb, int samples,
                   int channels, int traces, const std::string& type, int window) {
  // snprintf truncates rather than overruns if a report would exceed the 2048-byte buffer.
  char buf[2048];
  // Each label is left-justified in 30 columns, so values start at column 31, as in "Filename:
  // line1.dzt".
  std::snprintf(buf, sizeof buf,
                "%s%-30s%s\n%-30s%s\n%-30s%d\n%-30s%d\n%-30s%d\n%-30s%d\n%-30s%d\n%-30s%d\n%-30s%s\n%-30s%d\n",
                kHeading, "Filename:", name.c_str(), "Storage format:", format.c_str(), "File header bytes:", hb,
                "Number of file headers:", nh, "Trace header bytes:", thb, "Samples per trace:", samples,
                "Number of channels:", channels, "Number of traces per channel:", traces,
                "Data element type:", type.c_str(), "Total time (nanoseconds):", window);
  return buf;
}

TEST(Probefile, UsageWithoutArguments) {
  TempDir d;
  RunResult r = RunProgram("probefile", {}, d.path);
  EXPECT_EQ(r.status, 1);
  // Every usage line is padded with spaces to 79 columns, and the block is framed by blank and
  // hash lines of that width.
  const std::string blank(79, ' '), hashes(79, '#');
  auto pad = [](std::string s) { return s + std::string(79 - s.size(), ' ') + "\n"; };
  std::string expected = "\n" + blank + "\n" + hashes + "\n" + pad("   Usage: PROBEFILE gpr_filename");
  ASSERT_EQ(r.out.substr(0, expected.size()), expected);
  std::string rest = r.out.substr(expected.size());
  // The line after the usage line is skipped unchecked, and the comparison resumes after its
  // newline.
  size_t author_end = rest.find('\n');
  ASSERT_NE(author_end, std::string::npos);
  EXPECT_EQ(rest.substr(author_end + 1),
            pad("   This program inspects a ground penetrating radar (GPR) file to determine") +
                pad("   the storage format type and essential information for reading the file.") + blank + "\n" +
                pad("   Required command line arguments:") + pad("     gpr_filename - name of the GPR file.") +
                blank + "\n" + "  Version 1.08.08.01 - Last Revision Date: August 8, 2001 at 15:44:05\n" + hashes +
                "\n");
}

TEST(Probefile, DztReportExactly) {
  TempDir d;
  DztFixture s;
  s.samples = 256, s.traces = 11, s.range_ns = 30.7f;
  WriteFileBytes(d.File("line1.dzt"), MakeDztFile(s));
  // The second argument is accepted and ignored.
  RunResult r = RunProgram("probefile", {"line1.dzt", "ignored"}, d.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "\nPROBEFILE (Lastest Program Compile Date = Aug  9 19:1 at 15:44:05):\n\n"
            "Filename:                     line1.dzt\n"
            "Storage format:               GSSI SIR-10 or SIR-2\n"
            "File header bytes:            1024\n"
            "Number of file headers:       1\n"
            "Trace header bytes:           0\n"
            "Samples per trace:            256\n"
            "Number of channels:           1\n"
            "Number of traces per channel: 11\n"
            "Data element type:            2-byte unsigned short integers\n"
            "Total time (nanoseconds):     30\n");
  // Nothing may go to standard error.
  EXPECT_EQ(r.err, "");
}

// A report with the data-offset line after the header count, as shown for
// a DZT file whose scans do not follow its headers.
std::string WithDataOffset(std::string report, int64_t offset) {
  const std::string after = "Number of file headers:";
  // The new line goes right after the end of the "Number of file headers:" line, found as the
  // first newline after that label.
  size_t at = report.find('\n', report.find(after)) + 1;
  char line[80];
  std::snprintf(line, sizeof line, "%-30s%lld\n", "Data offset (bytes):", static_cast<long long>(offset));
  return report.insert(at, line);
}

// One table row: how to build the input, the single argument, and the exact expected status and
// output.
struct ProbeCase {
  std::string name;
  std::function<void(const TempDir&)> make;
  std::string arg;
  int status;
  std::string out;
};
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class ProbefileTable : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbefileTable, ReportsFormat) {
  TempDir d;
  // make writes the input files into this case's own temporary folder.
  GetParam().make(d);
  RunResult r = RunProgram("probefile", {GetParam().arg}, d.path);
  EXPECT_EQ(r.status, GetParam().status);
  EXPECT_EQ(r.out, GetParam().out);
}

const ProbeCase kProbeCases[] = {
    {"ModifiedDzt",
     [](const TempDir& d) {
       DztFixture s;
       // Two channels give two file headers, and 8-bit samples are reported as a modified DZT with
       // 1-byte elements.
       s.channels = 2, s.bits = 8, s.samples = 300, s.traces = 5;
       WriteFileBytes(d.File("M.DZT"), MakeDztFile(s));
     },
     "M.DZT", 0, Report("M.DZT", "modified GSSI DZT", 1024, 2, 0, 300, 2, 5, "1-byte unsigned characters", 48)},
    {"DztWithExtendedHeader",
     [](const TempDir& d) {
       DztFixture s;
       // A 128 KB extended header puts the scans at 128 * 1024 = 131072 bytes, which the report
       // shows as the data offset; the other fields match a plain DZT.
       s.extended_header_kb = 128, s.traces = 7;
       WriteFileBytes(d.File("NEW.DZT"), MakeDztFile(s));
     },
     "NEW.DZT", 0,
     WithDataOffset(Report("NEW.DZT", "GSSI SIR-10 or SIR-2", 1024, 1, 0, 64, 1, 7, "2-byte unsigned short integers",
                           48),
                    131072)},
    {"SirTenTwoChannelsReadAsBefore",
     [](const TempDir& d) {
       DztFixture s;
       s.channels = 2, s.traces = 7;  // rh_data = 2048
       WriteFileBytes(d.File("TWO.DZT"), MakeDztFile(s));
     },
     "TWO.DZT", 0, Report("TWO.DZT", "GSSI SIR-10 or SIR-2", 1024, 2, 0, 64, 2, 7, "2-byte unsigned short integers", 48)},
    {"Dt1WithDotsInItsName",
     [](const TempDir& d) {
       // Only the last extension is replaced to find the companion header, so a.b.dt1 pairs with
       // a.b.hd.
       WriteDt1WithCompanionHd(d.File("a.b.dt1"), Dt1Fixture{});
     },
     "a.b.dt1", 0,
     Report("a.b.dt1 (a.b.hd)", "S&S PulseEKKO", 0, 0, 128, 200, 1, 10, "2-byte signed short integers", 100)},
    {"Dt1WithHdOnDosName",
     [](const TempDir& d) {
       Dt1Fixture s;
       // A lower-case .hd with CRLF lines, reached through a backslash path; the report names both
       // files as given.
       s.crlf = true;
       WriteDt1Files(d.File("line1.dt1"), s, ".hd");
     },
     ".\\line1.dt1", 0,
     Report(".\\line1.dt1 (.\\line1.hd)", "S&S PulseEKKO", 0, 0, 128, 200, 1, 10, "2-byte signed short integers", 100)},
    {"SegyLittleEndian",
     [](const TempDir& d) { WriteFileBytes(d.File("a.sgy"), MakeSegyFile(SegyFixture{false, 1, 512, 100, 3})); },
     "a.sgy", 0, Report("a.sgy", "SEG-Y", 3600, 1, 240, 512, 1, 3, "4-byte floating point real", 51)},
    {"SegyBigEndian",
     [](const TempDir& d) { WriteFileBytes(d.File("b.sgy"), MakeSegyFile(SegyFixture{true, 2, 100, 1000, 4})); },
     "b.sgy", 0, Report("b.sgy", "SEG-Y", 3600, 1, 240, 100, 1, 4, "4-byte signed long integers", 99)},
    {"UnrecognisedRawFile",
     [](const TempDir& d) { WriteFileBytes(d.File("x.raw"), std::vector<uint8_t>(5000, 0x41)); },
     "x.raw", 0, Report("x.raw", "USER DEFINED", -1, -1, -1, -1, -1, -1, "invalid or unrecognized type", 0)},
    {"MissingFile", [](const TempDir&) {}, "none.dzt", 2,
     "\nGetGprFileType() ERROR opening input GPR file: file or path name not found.\nFile not opened: none.dzt\n"},
    {"ShortFile", [](const TempDir& d) { WriteFileBytes(d.File("s.dzt"), std::vector<uint8_t>(100, 1)); }, "s.dzt", 2,
     "\nGetGprFileType() ERROR: Short count from fread().\n"},
    {"Dt1WithoutHd", [](const TempDir& d) { WriteFileBytes(d.File("n.dt1"), MakeDt1File(Dt1Fixture{})); }, "n.dt1", 2,
     "\nGetGprFileType() ERROR opening input *.HD file: file or path name not found.\nFile not opened: n.hd\n"},
};

// Each table row becomes a test named by its name field.
INSTANTIATE_TEST_SUITE_P(Files, ProbefileTable, ::testing::ValuesIn(kProbeCases),
                         [](const auto& info) { return info.param.name; });

TEST(Probefile, FieldFiles) {
  std::string dir = FieldDataDir();
  // Skipped unless a field data folder is available.
  if (dir.empty()) GTEST_SKIP() << FieldDataAbsent();
  RunResult r = RunProgram("probefile", {"file____032.dzt"}, dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Report("file____032.dzt", "GSSI SIR-10 or SIR-2", 1024, 1, 0, 512, 1, 1040,
                          "2-byte unsigned short integers", 48));
  // A recent unit's DT1 whose trace headers hold no second trace number is
  // described by its HD.
  r = RunProgram("probefile", {"XLINE00.DT1"}, dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Report("XLINE00.DT1 (XLINE00.HD)", "S&S PulseEKKO", 0, 0, 128, 1500, 1, 531,
                          "2-byte signed short integers", 1200));
}

// On a colour terminal the labels are yellow and the values cyan, and the
// report ends with the terminal's own colours (never a forced white on
// black); NO_COLOR or a dumb terminal gets no escapes at all.
TEST(Probefile, ColoursOnlyOnAColourTerminalAndResetsToTheTerminalsOwn) {
  // Colour depends on a real terminal, so the child runs on a pseudo-terminal, and the test is
  // skipped where none exists.
  if (!TerminalChild::Available()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  TempDir d;
  WriteFileBytes(d.File("line1.dzt"), MakeDztFile(DztFixture{}));
  struct Case { EnvChanges env; bool colour; };
  // Only the first case, TERM=xterm with NO_COLOR given no value, expects colour; NO_COLOR=1 or
  // TERM=dumb expects none.
  for (const Case& c : {Case{{"TERM=xterm", "NO_COLOR"}, true}, Case{{"TERM=xterm", "NO_COLOR=1"}, false},
                        Case{{"TERM=dumb", "NO_COLOR"}, false}}) {
    TerminalChild child;
    ASSERT_TRUE(child.Start(std::string(GPR_BIN_DIR) + "/probefile", {d.File("line1.dzt")}, c.env));
    int status = -1;
    ASSERT_TRUE(child.WaitExit(status));
    EXPECT_EQ(status, 0);
    const std::string out = child.Text();
    EXPECT_EQ(out.find("\x1b[33;40mFilename:") != std::string::npos, c.colour) << out;
    EXPECT_EQ(out.find("\x1b[36;40m") != std::string::npos, c.colour) << out;
    // A coloured report must end with the reset escape as its last four bytes.
    EXPECT_EQ(out.size() >= 4 && out.substr(out.size() - 4) == "\x1b[0m", c.colour) << out;
    // No white-on-black colour pair may appear in any case.
    EXPECT_EQ(out.find("37;40"), std::string::npos) << out;
    if (!c.colour) {
      EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
    }
  }
}

}  // namespace

namespace {

// PROBEFILE reports no layout a file cannot hold: an older unit's DT1 of 640
// bytes whose HD claims 2,147,483,647 points, or twice the points its trace
// headers give, is refused with the value that disagrees.
struct ClaimRun {
  const char* name;
  const char* points;
  const char* named;
};
void PrintTo(const ClaimRun& c, std::ostream* os) { *os << c.name; }

class ProbefileHeaderClaims : public testing::TestWithParam<ClaimRun> {};

TEST_P(ProbefileHeaderClaims, AreRefusedNamingTheValue) {
  TempDir d;
  Dt1Fixture s;
  s.traces = 2;
  s.samples = 96;
  WriteFileBytes(d.File("OLD.DT1"), MakeDt1File(s));
  // The DT1 is written before hd_lines is set, so it keeps 2 traces of 96 points while only the HD
  // carries the claimed point count.
  s.hd_lines = {"1234", "Line 3", "13/12/2026", "NUMBER OF TRACES   = 2",
                std::string("NUMBER OF PTS/TRC  = ") + GetParam().points, "TOTAL TIME WINDOW  = 60"};
  WriteFileText(d.File("OLD.HD"), MakeHdText(s));
  RunResult r = RunProgram("probefile", {"OLD.DT1"}, d.path);
  EXPECT_EQ(r.status, 2) << r.out;
  // The run's peak memory must stay under kHostileRunPeakKb, so the claimed point count must not
  // drive an allocation of its size.
  EXPECT_LT(r.peak_rss_kb, kHostileRunPeakKb);
  EXPECT_NE(r.out.find(GetParam().named), std::string::npos) << r.out;
  // A refused file gets none of the report lines.
  EXPECT_EQ(r.out.find("Samples per trace:"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Hd, ProbefileHeaderClaims,
    testing::Values(ClaimRun{"TwoBillionPoints", "2147483647", "NUMBER OF PTS/TRC = 2147483647 in OLD.HD"},
                    ClaimRun{"TwiceThePoints", "192", "but the first trace header of OLD.DT1 gives 96 points."}),
    [](const testing::TestParamInfo<ClaimRun>& i) { return std::string(i.param.name); });

}  // namespace
