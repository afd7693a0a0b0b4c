// WAVEWORK on inputs as recent units and other software write them: a DZT
// with an extended header, a DT1 whose name holds dots, an HD dated with a
// four-digit year, a SEG-Y whose text cards are EBCDIC.  Run end to end and
// the outputs read back through the library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converted_files.h"
#include "fixtures.h"
#include "radarfile.h"
#include "segy_builder.h"
#include "testsupport.h"

namespace {

const char kFixedTime[] = "GPR_FIXED_TIME=2024-03-05 07:08:09";

// A batch job over one input with no processing step.
RunResult RunOne(const TempDir& dir, const std::string& in, const std::string& out) {
  WriteFileText(dir.File("job.cmd"), "batch = \"TRUE\"\nnum_input_files = 1\ninput_filelist[] = " + in +
                                         "\noutput_filelist[] = " + out + "\n");
  return RunProgram("wavework", {"job.cmd"}, dir.path, "", {kFixedTime});
}

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

TEST(WaveworkInputs, ExtendedDztHeaderGivesExactlyTheTracesAfterIt) {
  TempDir dir;
  DztFixture s;
  s.extended_header_kb = 128;  // 131072 bytes before the first scan
  s.traces = 9;
  WriteFileBytes(dir.File("NEW.DZT"), MakeDztFile(s));
  ASSERT_EQ(FileSize(dir.File("NEW.DZT")), 131072 + 9 * 64 * 2);
  RunResult r = RunOne(dir, "NEW.DZT", "OUT.DZT");
  ASSERT_EQ(r.status, 0) << r.out;
  DztContent in = ReadDztContent(dir.File("NEW.DZT"));
  DztContent out = ReadDztContent(dir.File("OUT.DZT"));
  ASSERT_EQ(in.status, 0);
  ASSERT_EQ(out.status, 0);
  ASSERT_EQ(out.traces.size(), 9u);
  EXPECT_EQ(out.traces, in.traces);
  // The input's traces are the samples MakeDztFile put after the extended header.
  const std::vector<uint8_t> bytes = ReadFileBytes(dir.File("NEW.DZT"));
  EXPECT_EQ(in.traces[8], DecodeSamples(ELEM_U16, bytes.data() + 131072 + 8 * 128, 64));
  EXPECT_EQ(out.hdr.rh_data(), 1024);  // the output is an ordinary DZT
}

TEST(WaveworkInputs, DottedDt1NameFindsItsHdFile) {
  TempDir dir;
  Dt1Fixture s;
  s.traces = 6;
  WriteDt1WithCompanionHd(dir.File("LINE.2023.DT1"), s);
  RunResult r = RunOne(dir, "LINE.2023.DT1", "OUT.2023.DT1");
  ASSERT_EQ(r.status, 0) << r.out;
  Dt1Content in = ReadDt1Content(dir.File("LINE.2023.DT1"));
  Dt1Content out = ReadDt1Content(dir.File("OUT.2023.DT1"));
  ASSERT_EQ(out.status, 0);
  EXPECT_EQ(out.traces, in.traces);
  EXPECT_EQ(out.hd.num_traces, 6);
}

TEST(WaveworkInputs, HdYearKeepsItsFourDigits) {
  TempDir dir;
  Dt1Fixture s;
  s.traces = 4;
  s.hd_lines = {"JOB7",
                "Title",
                "12/12/2026",
                "NUMBER OF TRACES = 4",
                "NUMBER OF PTS/TRC = 200",
                "TOTAL TIME WINDOW = 100",
                "SURVEY MODE = Reflection"};
  WriteDt1Files(dir.File("A.DT1"), s);
  RunResult r = RunOne(dir, "A.DT1", "B.DT1");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string hd = ReadFileText(dir.File("B.HD"));
  EXPECT_TRUE(Has(hd, "12/12/2026  (DD/MM/YY)\r\n")) << hd;
  // A two-digit year stays two digits.
  s.hd_lines[2] = "12/12/97";
  WriteDt1Files(dir.File("A.DT1"), s);
  ASSERT_EQ(RunOne(dir, "A.DT1", "C.DT1").status, 0);
  EXPECT_TRUE(Has(ReadFileText(dir.File("C.HD")), "12/12/97  (DD/MM/YY)\r\n"));
}

TEST(WaveworkInputs, EbcdicSegyCardsAreReadAsAscii) {
  TempDir dir;
  WriteEbcdicSegyFile(dir.File("EB.SGY"), 6, 40);
  RunResult r = RunOne(dir, "EB.SGY", "OUT.SGY");
  ASSERT_EQ(r.status, 0) << r.out;
  // The card that disagrees with the file is read and logged.
  const std::string log = ReadFileText(dir.File("wavework_s.log"));
  EXPECT_TRUE(Has(log, "SEG-Y text card gives 999 traces, the file holds 6; 6 are read.")) << log;
  // The output's cards carry the input's job, titles and history in ASCII.
  SegyContent out = ReadSegyContent(dir.File("OUT.SGY"));
  ASSERT_EQ(out.status, 0);
  const std::string text(reinterpret_cast<const char*>(out.reel.b), kSegyTextBytes);
  EXPECT_TRUE(Has(text, "J42")) << text;
  EXPECT_TRUE(Has(text, "NORTH LINE"));
  EXPECT_TRUE(Has(text, "DEWOW APPLIED"));
  EXPECT_EQ(out.traces.size(), 6u);
}

}  // namespace
