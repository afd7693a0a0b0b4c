// FORMSWAP on inputs as recent units and other software write them: a DZT
// with an extended header, a DT1 whose name holds dots, a SEG-Y whose text
// cards are EBCDIC, or whose sample format code is one FORMSWAP does not
// convert; a current unit's DZT whose range-gain block lies beyond its
// header; and FORMSWAP's own HD file read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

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

// ---------------------------------------------------------------- gain beyond the header
// A current unit's 32-bit line keeps its range-gain block beyond the 1024
// header bytes, in its extended header.  Every output of FORMSWAP states
// those points, byte for byte as it does for the same line whose block lies
// inside the header; the DZT output's gain block is the one THINOUT writes.

// The gain points an output states: its DZT header's gain block, or the
// numbers of the "GAIN POINTS (db) =" lines of its HD file or SEG-Y text
// cards (read as text, apart from the suite's readers).
std::vector<double> GainPointsOfLines(const std::string& text) {
  std::vector<double> points;
  const std::string key = "GAIN POINTS (db) =";
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    const size_t end = text.find('\n', at);
    const std::string numbers = text.substr(at + key.size(), end == std::string::npos ? end : end - at - key.size());
    const char* p = numbers.c_str();
    for (char* next = nullptr;; p = next) {
      const double v = std::strtod(p, &next);
      if (next == p) break;
      points.push_back(v);
    }
  }
  return points;
}
std::vector<double> DztGainStated(const std::string& dir) {
  const DztContent c = ReadDztContent(dir + "/OUT.DZT");
  const std::vector<float> gain = CopyDztHdrBlocks(c.hdr, 1024, 0, 1024, 0).gain;
  return std::vector<double>(gain.begin(), gain.end());
}
std::vector<double> Dt1GainStated(const std::string& dir) { return GainPointsOfLines(ReadFileText(dir + "/OUT.HD")); }
std::vector<double> SegyGainStated(const std::string& dir) {
  const SegyContent c = ReadSegyContent(dir + "/OUT.SGY");
  std::string cards;
  for (int k = 1; k <= 40; ++k) cards += std::string(c.reel.Card(k), kSegyCardWidth) + "\n";
  return GainPointsOfLines(cards);
}

struct GainOutputCase {
  const char* name;
  const char* out;                         // the output list's name
  std::vector<std::string> files;          // what the conversion writes
  std::vector<double> (*stated)(const std::string& dir);
};

struct GainBeyondCase {
  GainOutputCase output;
  std::vector<float> gain;
};
void PrintTo(const GainBeyondCase& c, std::ostream* os) { *os << c.output.name << c.gain.size(); }

class FormswapGainBeyondHeader : public testing::TestWithParam<GainBeyondCase> {};

// The gain block of a DZT file's first header, as bytes.
std::vector<uint8_t> FirstGainBlock(const std::string& path) {
  const std::vector<uint8_t> file = ReadFileBytes(path);
  if (file.size() < DZT_HDR_BYTES) return {};
  DztHdr h;
  std::copy_n(file.begin(), DZT_HDR_BYTES, h.bytes.begin());
  const size_t at = h.rh_rgain(), size = h.rh_nrgain();
  if (at + size > DZT_HDR_BYTES) return {};
  return std::vector<uint8_t>(file.begin() + ptrdiff_t(at), file.begin() + ptrdiff_t(at + size));
}

TEST_P(FormswapGainBeyondHeader, OutputsStateThePointsAsForABlockInside) {
  const GainBeyondCase& c = GetParam();
  const char* const fixed_time = "GPR_FIXED_TIME=2024-03-05 07:08:09";
  DztFixture beyond_line = CurrentUnitDzt32(24, 10, c.gain);
  DztFixture inside_line = beyond_line;
  inside_line.range_gain_at = 128;
  TempDir beyond, inside;
  for (const auto& [dir, line] : {std::pair{&beyond, &beyond_line}, std::pair{&inside, &inside_line}}) {
    WriteFileBytes(dir->File("IN.DZT"), MakeDztFile(*line));
    WriteJob(*dir, "IN.DZT", c.output.out);
    const RunResult r = RunProgram("formswap", {"job.cmd"}, dir->path, "", {fixed_time});
    ASSERT_EQ(r.status, 0) << r.out;
  }
  // The block inside gives the points; the block beyond gives the same
  // points and the same files.
  const std::vector<double> want(c.gain.begin(), c.gain.end());
  ASSERT_EQ(c.output.stated(inside.path), want);
  EXPECT_EQ(c.output.stated(beyond.path), want);
  for (const std::string& f : c.output.files)
    EXPECT_EQ(ReadFileBytes(beyond.File(f)), ReadFileBytes(inside.File(f))) << f;
  // A DZT output holds THINOUT's gain block.
  if (std::string(c.output.out) == "OUT.DZT") {
    const RunResult thin = RunProgram("thinout", {"IN.DZT", "THIN.DZT", "-1", "-1", "1"}, beyond.path, "", {fixed_time});
    ASSERT_EQ(thin.status, 0) << thin.out;
    const std::vector<uint8_t> block = FirstGainBlock(beyond.File("THIN.DZT"));
    EXPECT_EQ(block.size(), 2 + 4 * c.gain.size());
    EXPECT_EQ(FirstGainBlock(beyond.File("OUT.DZT")), block);
  }
}

std::vector<GainBeyondCase> GainBeyondCases() {
  const GainOutputCase outputs[] = {
      {"Dzt", "OUT.DZT", {"OUT.DZT"}, DztGainStated},
      {"Dt1", "OUT.DT1", {"OUT.DT1", "OUT.HD"}, Dt1GainStated},
      {"Segy", "OUT.SGY", {"OUT.SGY"}, SegyGainStated},
  };
  // One point, as the units write; and several.
  const std::vector<float> gains[] = {{12.5f}, {-2.5f, 18.25f, 36.5f}};
  std::vector<GainBeyondCase> v;
  for (const GainOutputCase& o : outputs)
    for (const std::vector<float>& g : gains) v.push_back({o, g});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Outputs, FormswapGainBeyondHeader, testing::ValuesIn(GainBeyondCases()),
                         [](const testing::TestParamInfo<GainBeyondCase>& i) {
                           return std::string(i.param.output.name) + std::to_string(i.param.gain.size()) + "Points";
                         });

}  // namespace
