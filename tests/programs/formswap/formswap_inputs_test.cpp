// FORMSWAP on inputs as recent units and other software write them: a DZT
// with an extended header, a DT1 whose name holds dots, a SEG-Y whose text
// cards are EBCDIC; and FORMSWAP's own HD file read back.
#include <gtest/gtest.h>

#include <string>

#include "converted_files.h"
#include "fixtures.h"
#include "radarfile.h"
#include "segy_builder.h"
#include "testsupport.h"

namespace {

RunResult Convert(const TempDir& dir, const std::string& in, const std::string& out) {
  WriteFileText(dir.File("job.cmd"), "batch = \"TRUE\"\nnum_input_files = 1\ninput_filelist[] = " + in +
                                         "\noutput_filelist[] = " + out + "\n");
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
