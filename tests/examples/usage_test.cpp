// Asking a program for help the way users try first ("--help", "-h", "/?")
// shows its usage text on standard output and ends with status 0, without
// creating a log or any other file.  A word that looks like an option but is
// none of the program's ("-?", "--version") is a usage error: the usage
// text, the program's status for a wrong command line, and no file at all.
// Every program that names its makers does so with the same line.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform.h"
#include "testsupport.h"

namespace {

struct UsageCase {
  const char* program;
  const char* usage_text;  // a text its usage shows
  int usage_status;        // its status for a wrong command line
  bool credit;             // its usage names the makers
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

// The words tried first, alone and after a name the program would take.
TEST_P(ProgramUsage, UnknownOptionWordIsAUsageErrorThatWritesNothing) {
  const UsageCase& c = GetParam();
  const std::vector<std::vector<std::string>> commands = {
      {"-?"}, {"--version"}, {"-x"}, {"JOB.CMD", "--version"}, {"A.DZT", "B.DZT", "-?"}};
  for (const auto& args : commands) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    TempDir dir;
    RunResult r = RunProgram(c.program, args, dir.path, "", {"GPR_HEADLESS=1"});
    EXPECT_EQ(r.status, c.usage_status) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.usage_text), std::string::npos) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find("Unknown option: " + args.back()), std::string::npos) << r.out << r.err;
    EXPECT_EQ(FolderEntries(dir.path), std::vector<std::string>{});
  }
}

// The text's lines without the colour escapes (ESC "[" ... "m").
std::vector<std::string> PlainLines(const std::string& text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == 27 && i + 1 < text.size() && text[i + 1] == '[') {
      const size_t m = text.find('m', i);
      if (m != std::string::npos) {
        i = m;
        continue;
      }
    }
    plain += text[i];
  }
  std::vector<std::string> lines;
  std::istringstream in(plain);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_P(ProgramUsage, NamesItsMakersWithTheOneCreditLine) {
  const UsageCase& c = GetParam();
  TempDir dir;
  RunResult r = RunProgram(c.program, {"--help"}, dir.path, "", {"GPR_HEADLESS=1"});
  std::vector<std::string> credits;
  for (const std::string& line : PlainLines(r.out + r.err))
    if (line.find("Written") != std::string::npos || line.find("contact") != std::string::npos ||
        line.find("maintainers") != std::string::npos)
      credits.push_back(line);
  if (c.credit) {
    EXPECT_EQ(credits, std::vector<std::string>{kSuiteCreditLine}) << r.out;
  } else {
    EXPECT_EQ(credits, std::vector<std::string>{}) << r.out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryProgram, ProgramUsage,
    testing::Values(UsageCase{"wavework", "WAVEWORK", 1, true}, UsageCase{"formswap", "FORMSWAP", 1, true},
                    UsageCase{"radscope", "RADSCOPE", 1, true}, UsageCase{"tracemix", "TRACEMIX", 1, false},
                    UsageCase{"tracepack", "TRACEPACK", 1, true}, UsageCase{"flipline", "FLIPLINE", 1, true},
                    UsageCase{"thinout", "THINOUT", 1, false}, UsageCase{"headshow", "HEADSHOW", 1, true},
                    UsageCase{"probefile", "PROBEFILE", 1, true}, UsageCase{"headedit", "HEADEDIT", 1, false},
                    UsageCase{"markfind", "MARKFIND", 0, true}, UsageCase{"tracewarp", "TRACEWARP", 1, true},
                    UsageCase{"depthcut", "DEPTHCUT", 1, true}, UsageCase{"speedfit", "SPEEDFIT", 1, true},
                    UsageCase{"midgather", "MIDGATHER", 1, true}, UsageCase{"gridfill", "GRIDFILL", 1, false},
                    UsageCase{"pathgen", "PATHGEN", 1, true}, UsageCase{"tickgen", "TICKGEN", 1, false},
                    UsageCase{"scanlook", "SCANLOOK", 1, true},
                    UsageCase{"surveygen", "usage: surveygen", 1, false},
                    UsageCase{"pkdemo", "Usage: pkdemo", 1, false}, UsageCase{"mkfon", "Usage: mkfon", 1, false}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.program); });

}  // namespace
