// Asking a program for help the way users try first ("--help", "-h", "/?")
// shows its usage text on standard output and ends with status 0, without
// creating a log or any other file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport.h"

namespace {

struct UsageCase {
  const char* program;
  const char* usage_text;  // a text its usage shows
};
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.program; }

std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

class ProgramUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(ProgramUsage, HelpArgumentsShowTheUsageAndTouchNoFile) {
  const UsageCase& c = GetParam();
  for (const char* arg : {"--help", "-h", "/?"}) {
    SCOPED_TRACE(arg);
    TempDir dir;
    RunResult r = RunProgram(c.program, {arg}, dir.path, "", {"GPR_HEADLESS=1"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(c.usage_text), std::string::npos) << r.out;
    EXPECT_EQ(FolderEntries(dir.path), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryProgram, ProgramUsage,
    testing::Values(UsageCase{"wavework", "WAVEWORK"}, UsageCase{"formswap", "FORMSWAP"},
                    UsageCase{"radscope", "RADSCOPE"}, UsageCase{"tracemix", "TRACEMIX"},
                    UsageCase{"tracepack", "TRACEPACK"}, UsageCase{"flipline", "FLIPLINE"},
                    UsageCase{"thinout", "THINOUT"}, UsageCase{"headshow", "HEADSHOW"},
                    UsageCase{"probefile", "PROBEFILE"}, UsageCase{"headedit", "HEADEDIT"},
                    UsageCase{"markfind", "MARKFIND"}, UsageCase{"tracewarp", "TRACEWARP"},
                    UsageCase{"depthcut", "DEPTHCUT"}, UsageCase{"speedfit", "SPEEDFIT"},
                    UsageCase{"midgather", "MIDGATHER"}, UsageCase{"gridfill", "GRIDFILL"},
                    UsageCase{"pathgen", "PATHGEN"}, UsageCase{"tickgen", "TICKGEN"},
                    UsageCase{"scanlook", "SCANLOOK"}, UsageCase{"surveygen", "usage: surveygen"},
                    UsageCase{"pkdemo", "Usage: pkdemo"}, UsageCase{"mkfon", "Usage: mkfon"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.program); });

}  // namespace
