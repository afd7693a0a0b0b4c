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
