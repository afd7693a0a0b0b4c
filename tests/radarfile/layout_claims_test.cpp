// A header that claims more than its file holds is refused by the file's
// description, with the value that disagrees, before anything of the traces
// is allocated or read.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

struct ClaimCase {
  const char* name;
  // Writes the file into the folder; returns its name.
  std::function<std::string(const TempDir&)> write;
  int status;
  const char* named;  // in the disagreement
};
void PrintTo(const ClaimCase& c, std::ostream* os) { *os << c.name; }

class HeaderClaims : public testing::TestWithParam<ClaimCase> {};

TEST_P(HeaderClaims, AreCheckedAgainstTheFile) {
  TempDir dir;
  const std::string name = dir.File(GetParam().write(dir));
  GprFileFacts f;
  EXPECT_EQ(GetGprFileFacts(name.c_str(), 0, nullptr, &f), GetParam().status) << f.disagreement;
  if (GetParam().status == 0) {
    EXPECT_EQ(f.disagreement, "");
    return;
  }
  EXPECT_NE(f.disagreement.find(GetParam().named), std::string::npos) << f.disagreement;
  EXPECT_STREQ(GetGprFileFactsMsg[7], "GetGprFileFacts() ERROR: The header describes more than the file holds.");
}

// An older unit's DT1 (word 6 repeats the trace number, so recognition
// makes no size test) of 2 traces of 96 points: 640 bytes.
std::function<std::string(const TempDir&)> OlderDt1WithHdPoints(const std::string& points) {
  return [points](const TempDir& d) {
    Dt1Fixture s;
    s.traces = 2;
    s.samples = 96;
    WriteFileBytes(d.File("OLD.DT1"), MakeDt1File(s));
    s.hd_lines = {"1234", "Line 3", "13/12/2026", "NUMBER OF TRACES   = 2", "NUMBER OF PTS/TRC  = " + points,
                  "TOTAL TIME WINDOW  = 60", "SURVEY MODE        = Reflection"};
    WriteFileText(d.File("OLD.HD"), MakeHdText(s));
    return std::string("OLD.DT1");
  };
}

INSTANTIATE_TEST_SUITE_P(
    Files, HeaderClaims,
    testing::Values(
        ClaimCase{"OlderDt1AsItsHdSays", OlderDt1WithHdPoints("96"), 0, ""},
        ClaimCase{"OlderDt1WithHdOfTwoBillionPoints", OlderDt1WithHdPoints("2147483647"), 7,
                  "NUMBER OF PTS/TRC = 2147483647"},
        ClaimCase{"OlderDt1WithHdOfTwiceThePoints", OlderDt1WithHdPoints("192"), 7,
                  "NUMBER OF PTS/TRC = 192 in"},
        ClaimCase{"DztTraceLongerThanTheFile",
                  [](const TempDir& d) {
                    DztFixture s;
                    s.samples = 4096;
                    s.traces = 1;
                    std::vector<uint8_t> bytes = MakeDztFile(s);
                    bytes.resize(1024 + 1000);
                    WriteFileBytes(d.File("CUT.DZT"), bytes);
                    return std::string("CUT.DZT");
                  },
                  7, "rh_nsamp = 4096"},
        ClaimCase{"DztOfHeadersOnly",
                  [](const TempDir& d) {
                    DztFixture s;
                    s.traces = 0;
                    WriteFileBytes(d.File("EMPTY.DZT"), MakeDztFile(s));
                    return std::string("EMPTY.DZT");
                  },
                  0, ""},
        ClaimCase{"SegyTraceLongerThanTheFile",
                  [](const TempDir& d) {
                    std::vector<uint8_t> bytes = MakeSegyFile(SegyFixture{false, 3, 8000, 100, 1});
                    bytes.resize(3600 + 2000);
                    WriteFileBytes(d.File("CUT.SGY"), bytes);
                    return std::string("CUT.SGY");
                  },
                  7, "samples per trace = 8000"}),
    [](const testing::TestParamInfo<ClaimCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// A DT1 file of 12 traces of 200 points (528 bytes a trace, 6336 bytes)
// and its HD, each as a case changes it; the facts name what of the HD
// disagrees with the file, in the words the programs print.
struct Dt1HdCase {
  const char* name;
  bool repeats;       // word 6 repeats the trace number (an older unit)
  int hd_traces;      // NUMBER OF TRACES; 0 leaves the line out
  int hd_points;      // NUMBER OF PTS/TRC
  float bytes_per_point;
  int status;         // of GetGprFileFacts
  const char* text;   // the disagreement; %1 stands for the folder
};
void PrintTo(const Dt1HdCase& c, std::ostream* os) { *os << c.name; }

std::string InFolder(std::string text, const std::string& folder) {
  for (size_t at; (at = text.find("%1")) != std::string::npos;) text.replace(at, 2, folder);
  return text;
}

class Dt1NotDescribedByItsHd : public testing::TestWithParam<Dt1HdCase> {};

TEST_P(Dt1NotDescribedByItsHd, IsNamedWithTheValueAndWhatTheFileHolds) {
  const Dt1HdCase& c = GetParam();
  TempDir d;
  Dt1Fixture s;
  s.traces = 12;
  s.samples = 200;
  s.aux_trace_num = c.repeats;
  std::vector<uint8_t> bytes = MakeDt1File(s);
  for (int t = 0; t < s.traces; ++t) PutLeF32(bytes.data() + 528 * t + 20, c.bytes_per_point);
  WriteFileBytes(d.File("R.DT1"), bytes);
  s.hd_lines = {"1234", "Line 7", "13/12/2026", "NUMBER OF PTS/TRC  = " + std::to_string(c.hd_points),
                "TOTAL TIME WINDOW  = 250", "SURVEY MODE        = Reflection"};
  if (c.hd_traces > 0) s.hd_lines.insert(s.hd_lines.begin() + 3, "NUMBER OF TRACES   = " + std::to_string(c.hd_traces));
  WriteFileText(d.File("R.HD"), MakeHdText(s));
  const std::string name = d.File("R.DT1");
  GprFileFacts f;
  EXPECT_EQ(GetGprFileFacts(name.c_str(), 0, nullptr, &f), c.status) << f.disagreement;
  EXPECT_EQ(f.disagreement, InFolder(c.text, d.path));
  EXPECT_EQ(f.unopened, "");
  if (c.status == 0 && f.storage_format == USER_DEFINED) {
    EXPECT_EQ(Dt1HdDisagreement(name.c_str(), nullptr), f.disagreement);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, Dt1NotDescribedByItsHd,
    testing::Values(
        Dt1HdCase{"RecentUnitAsItsHdSays", false, 12, 200, 2.0f, 0, ""},
        Dt1HdCase{"RecentUnitOneTraceShort", false, 13, 200, 2.0f, 0,
                  "NUMBER OF TRACES = 13 in %1/R.HD: 13 traces of 528 bytes take 6864 bytes, %1/R.DT1 holds 6336 "
                  "(12 traces)."},
        Dt1HdCase{"RecentUnitOneTraceOver", false, 11, 200, 2.0f, 0,
                  "NUMBER OF TRACES = 11 in %1/R.HD: 11 traces of 528 bytes take 5808 bytes, %1/R.DT1 holds 6336 "
                  "(12 traces)."},
        Dt1HdCase{"RecentUnitWithoutTraceCount", false, 0, 200, 2.0f, 0,
                  "%1/R.HD states no NUMBER OF TRACES; %1/R.DT1 holds 6336 bytes."},
        Dt1HdCase{"RecentUnitOtherPoints", false, 12, 256, 2.0f, 0,
                  "NUMBER OF PTS/TRC = 256 in %1/R.HD, but the first trace header of %1/R.DT1 gives 200 points."},
        Dt1HdCase{"RecentUnitThreeBytesAPoint", false, 12, 200, 3.0f, 0,
                  "The first trace header of %1/R.DT1 gives 3 bytes per point, not 2 or 4."},
        // A recording cut short is read as far as it goes; the count is named
        // for a program that needs every trace.
        Dt1HdCase{"OlderUnitOneTraceShort", true, 13, 200, 2.0f, 0,
                  "NUMBER OF TRACES = 13 in %1/R.HD: 13 traces of 528 bytes take 6864 bytes, %1/R.DT1 holds 6336 "
                  "(12 traces)."},
        Dt1HdCase{"OlderUnitOneTraceOver", true, 11, 200, 2.0f, 0, ""}),
    [](const testing::TestParamInfo<Dt1HdCase>& i) { return std::string(i.param.name); });

// The file a failed recognition or HD read could not open is named.
TEST(UnopenedFiles, AreTheDataFileOrItsHd) {
  TempDir d;
  Dt1Fixture s;
  WriteFileBytes(d.File("NOHD.DT1"), MakeDt1File(s));
  GprFileFacts f;
  EXPECT_EQ(GetGprFileFacts(d.File("NOHD.DT1").c_str(), 0, nullptr, &f), 2);
  EXPECT_EQ(f.type_status, 6);
  EXPECT_EQ(f.unopened, d.File("NOHD.HD"));
  EXPECT_EQ(GetGprFileFacts(d.File("GONE.DT1").c_str(), 0, nullptr, &f), 2);
  EXPECT_EQ(f.type_status, 2);
  EXPECT_EQ(f.unopened, d.File("GONE.DT1"));
  // An HD named by the caller that is not there.
  EXPECT_EQ(GetDt1FileFacts(d.File("NOHD.DT1").c_str(), d.File("OTHER.HD").c_str(), &f), 5);
  EXPECT_EQ(f.unopened, d.File("OTHER.HD"));
  EXPECT_EQ(UnopenedFileLine(f.unopened), "File not opened: " + d.File("OTHER.HD"));
  EXPECT_EQ(UnopenedFileLine(""), "");
  // Other statuses name no file.
  EXPECT_EQ(GprFileTypeUnopened(0, "LINE.DT1"), "");
  EXPECT_EQ(GprFileTypeUnopened(5, "LINE.DT1"), "");
  EXPECT_EQ(GprFileTypeUnopened(7, "LINE.2023.DT1"), "LINE.2023.HD");
}

}  // namespace
