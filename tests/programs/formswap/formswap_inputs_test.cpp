// FORMSWAP on inputs as recent units and other software write them: a DZT
// with an extended header, a DT1 whose name holds dots, a SEG-Y whose text
// cards are EBCDIC, or whose sample format code is one FORMSWAP does not
// convert; and FORMSWAP's own HD file read back.
#include <gtest/gtest.h>

#include <string>

#include "converted_files.h"
#include "fixtures.h"
#include "formswap_info.h"
#include "output_safety.h"
#include "radarfile.h"
#include "segy_builder.h"
#include "testsupport.h"

namespace {

void WriteJob(const TempDir& dir, const std::string& in, const std::string& out) {
  WriteFileText(dir.File("job.cmd"), "batch = \"TRUE\"\nnum_input_files = 1\ninput_filelist[] = " + in +
                                         "\noutput_filelist[] = " + out + "\n");
}

RunResult Convert(const TempDir& dir, const std::string& in, const std::string& out) {
  WriteJob(dir, in, out);
  return RunProgram("formswap", {"job.cmd"}, dir.path);
}

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

SsHdInfo ReadHd(const std::string& path) {
  SsHdInfo hd;
  InitSsHdInfo(&hd);
  EXPECT_EQ(GetSsHdFile(0, &hd, path.c_str()), 0) << path;
  return hd;
}

TEST(FormswapInputs, ExtendedDztHeaderConvertsExactlyTheTracesAfterIt) {
  TempDir dir;
  DztFixture s;
  s.traces = 9;
  s.channels = 2;
  WriteFileBytes(dir.File("OLD.DZT"), MakeDztFile(s));
  s.extended_header_kb = 128;  // the same scans after 131072 bytes
  WriteFileBytes(dir.File("NEW.DZT"), MakeDztFile(s));
  for (const char* in : {"OLD", "NEW"}) {
    const std::string cmd = std::string("batch = \"TRUE\"\nnum_input_files = 1\ninput_filelist[] = ") + in +
                            ".DZT\noutput_filelist[] = " + in + ".SGY\nchannel = 2\n";
    WriteFileText(dir.File("job.cmd"), cmd);
    RunResult r = RunProgram("formswap", {"job.cmd"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.out;
  }
  SegyContent ordinary = ReadSegyContent(dir.File("OLD.SGY"));
  SegyContent extended = ReadSegyContent(dir.File("NEW.SGY"));
  ASSERT_EQ(ordinary.status, 0);
  ASSERT_EQ(extended.status, 0);
  EXPECT_EQ(extended.traces.size(), 9u);
  EXPECT_EQ(extended.traces, ordinary.traces);
}

TEST(FormswapInputs, DottedDt1NameFindsItsHdFile) {
  TempDir dir;
  Dt1Fixture s;
  s.traces = 5;
  WriteDt1WithCompanionHd(dir.File("LINE.2023.DT1"), s);
  RunResult r = Convert(dir, "LINE.2023.DT1", "OUT.SGY");
  ASSERT_EQ(r.status, 0) << r.out;
  SegyContent out = ReadSegyContent(dir.File("OUT.SGY"));
  Dt1Content in = ReadDt1Content(dir.File("LINE.2023.DT1"));
  ASSERT_EQ(out.status, 0);
  EXPECT_EQ(out.traces, in.traces);
}

TEST(FormswapInputs, EbcdicSegyCardsReachTheOutputAsAscii) {
  TempDir dir;
  WriteEbcdicSegyFile(dir.File("EB.SGY"), 5, 30);
  RunResult r = Convert(dir, "EB.SGY", "OUT.DT1");
  ASSERT_EQ(r.status, 0) << r.out;
  const SsHdInfo hd = ReadHd(dir.File("OUT.HD"));
  EXPECT_EQ(hd.job_number, "J42");
  EXPECT_EQ(hd.title1, "NORTH LINE");
  EXPECT_EQ(hd.title2, "SECOND");
  EXPECT_EQ(hd.survey_mode, "Reflection");
  EXPECT_TRUE(Has(hd.proc_hist, "DEWOW APPLIED")) << hd.proc_hist;
  EXPECT_EQ(hd.num_traces, 5);  // the file's own count, not the card's 999
}

// A SEG-Y file whose sample format code is not 1 to 4 is refused while it
// is described (exit 2), saying why, and no output is made.  Code 5, the
// standard's IEEE float, is SEG-Y to the library and refused with GetInfo's
// status 18, naming the code; other codes make no SEG-Y file at all, so the
// file is read as a raw layout, which the command file does not give.
struct FormatCodeCase {
  const char* name;
  int code;
  bool big_endian;
  std::string message;
};
void PrintTo(const FormatCodeCase& c, std::ostream* os) { *os << c.name; }

const std::string kCodeRefused = std::string("\n") + GetInfoMsg[18] + "\n";
const std::string kNoRawLayout = "\tinvalid input_datatype\n" + std::string(GetInfoMsg[5]) + "\n";

class FormswapFormatCodeTest : public testing::TestWithParam<FormatCodeCase> {};

TEST_P(FormswapFormatCodeTest, CodeOutsideOneToFourIsRefusedBeforeAnyOutput) {
  const FormatCodeCase& c = GetParam();
  SegyFixture s;
  s.format = c.code;
  s.big_endian = c.big_endian;
  for (const char* out : {"OUT.DZT", "OUT.DT1", "OUT.SGY"}) {
    TempDir dir;
    WriteFileBytes(dir.File("F.SGY"), MakeSegyFile(s));
    WriteJob(dir, "F.SGY", out);
    const FolderFiles before = ReadFolderFiles(dir.path);
    RunResult r = RunProgram("formswap", {"job.cmd"}, dir.path);
    EXPECT_EQ(r.status, 2) << out << "\n" << r.out;
    EXPECT_TRUE(Has(r.out, c.message)) << out << "\n" << r.out;
    EXPECT_FALSE(Has(r.out, "Converting")) << out << "\n" << r.out;
    EXPECT_EQ(FolderChanges(before, ReadFolderFiles(dir.path)), "") << out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, FormswapFormatCodeTest,
    testing::Values(
        FormatCodeCase{"IeeeFloat", 5, false,
                       "\nSEG-Y sample format code 5: FORMSWAP converts codes 1 to 4.\n" + kCodeRefused},
        FormatCodeCase{"IeeeFloatBigEndian", 5, true,
                       "\nSEG-Y sample format code 5: FORMSWAP converts codes 1 to 4.\n" + kCodeRefused},
        FormatCodeCase{"Zero", 0, false, kNoRawLayout}, FormatCodeCase{"Int8", 8, true, kNoRawLayout},
        FormatCodeCase{"Int64", 12, false, kNoRawLayout}, FormatCodeCase{"Negative", -1, false, kNoRawLayout}),
    [](const auto& info) { return std::string(info.param.name); });

// FORMSWAP gives its HD files the job number "8000": read back, the job and
// the title are the ones written.
TEST(FormswapInputs, OwnHdFileReadsBackWithItsJobAndTitle) {
  TempDir dir;
  DztFixture s;
  s.text = "FIELD NORTH\nsecond line";
  WriteFileBytes(dir.File("A.DZT"), MakeDztFile(s));
  RunResult r = Convert(dir, "A.DZT", "B.DT1");
  ASSERT_EQ(r.status, 0) << r.out;
  const SsHdInfo hd = ReadHd(dir.File("B.HD"));
  EXPECT_EQ(hd.job_number, "8000");
  EXPECT_EQ(hd.title1, "FIELD NORTH");
  // And a second conversion keeps them.
  r = Convert(dir, "B.DT1", "C.DT1");
  ASSERT_EQ(r.status, 0) << r.out;
  const SsHdInfo again = ReadHd(dir.File("C.HD"));
  EXPECT_EQ(again.job_number, "8000");
  EXPECT_EQ(again.title1, "FIELD NORTH");
}

}  // namespace
