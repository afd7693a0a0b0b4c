// File names written in UTF-8 (or any code page) keep every byte of 0x80
// and above when a command file gives them: only blanks and control
// characters around a value are trimmed.  An output named OUTé is written
// as OUTé (not as OUT, over a file of that name), and an input named INé is
// read from INé.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "testsupport.h"

namespace {

// "é" in UTF-8, and the same name without it.
#define E_ACUTE "\xc3\xa9"

struct Utf8NameCase {
  const char* label;
  const char* program;
  // Inputs: the surveygen arguments, then the name the survey is given.
  std::vector<std::pair<std::vector<std::string>, std::string>> inputs;
  std::string job;                     // the command file
  std::vector<std::string> written;    // files the run must write
  std::vector<std::string> untouched;  // names the run must not create
};
void PrintTo(const Utf8NameCase& c, std::ostream* os) { *os << c.label; }

const std::vector<std::string> kLine = {"--traces=32", "--samples=64"};

std::vector<std::string> Offset(const char* offset, const char* seed) {
  return {"--traces=16", "--samples=64", "--window=60", "--ticks=0", std::string("--offset=") + offset,
          std::string("--seed=") + seed};
}

const char* const kMidgatherSettings =
    "batch = \"TRUE\"\r\ndisplay_none = \"TRUE\"\r\nnum_input_files = 3\r\n"
    "dzt_outfilename = \"STACK.DZT\"\r\noffset_first = 0.2\r\noffset_incr = 0.3\r\n"
    "pos_step = 0.05\r\nvelocity = 0.1\r\n";

class Utf8Name : public testing::TestWithParam<Utf8NameCase> {};

TEST_P(Utf8Name, KeepsItsNonAsciiEnd) {
  const Utf8NameCase& c = GetParam();
  TempDir dir;
  for (const auto& [args, name] : c.inputs) {
    std::vector<std::string> made = args;
    made.push_back("SURVEY.TMP");
    const RunResult r = RunProgram("surveygen", made, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(std::rename(dir.File("SURVEY.TMP").c_str(), dir.File(name).c_str()), 0) << name;
  }
  WriteFileText(dir.File("JOB.CMD"), c.job);
  const RunResult r = RunProgram(c.program, {"JOB.CMD"}, dir.path, "", {"GPR_HEADLESS=1"});
  EXPECT_EQ(r.status, 0) << r.out;
  for (const std::string& name : c.written)
    EXPECT_FALSE(ReadFileBytes(dir.File(name)).empty()) << name << " not written\n" << r.out;
  for (const std::string& name : c.untouched)
    EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name << " was created\n" << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    KeywordPrograms, Utf8Name,
    testing::Values(
        Utf8NameCase{"WaveworkOutput", "wavework", {{kLine, "LINE.DZT"}},
                     "batch = \"TRUE\"\r\nnum_input_files = 1\r\ninput_filelist[] = LINE.DZT\r\n"
                     "output_filelist[] = OUT" E_ACUTE "\r\n",
                     {"OUT" E_ACUTE}, {"OUT"}},
        Utf8NameCase{"WaveworkInput", "wavework", {{kLine, "IN" E_ACUTE}},
                     "batch = \"TRUE\"\r\nnum_input_files = 1\r\ninput_filelist[] = IN" E_ACUTE " \r\n"
                     "output_filelist[] = PROC.DZT\r\n",
                     {"PROC.DZT"}, {}},
        Utf8NameCase{"WaveworkBoth", "wavework", {{kLine, "A.DZT"}, {kLine, "IN" E_ACUTE}},
                     "batch = \"TRUE\"\r\nnum_input_files = 2\r\ninput_filelist[] = A.DZT IN" E_ACUTE "\r\n"
                     "output_filelist[] = B.DZT OUT" E_ACUTE "\t\r\n",
                     {"B.DZT", "OUT" E_ACUTE}, {"OUT"}},
        Utf8NameCase{"FormswapOutput", "formswap", {{kLine, "LINE.DZT"}},
                     "batch = \"TRUE\"\r\nnum_input_files = 1\r\ninput_filelist[] = LINE.DZT\r\n"
                     "output_filelist[] = OUT.SGY" E_ACUTE "\r\n",
                     {"OUT.SGY" E_ACUTE}, {"OUT.SGY"}},
        Utf8NameCase{"FormswapInput", "formswap", {{kLine, "IN" E_ACUTE}},
                     "batch = \"TRUE\"\r\nnum_input_files = 1\r\ninput_filelist[] = IN" E_ACUTE "\r\n"
                     "output_filelist[] = OUT.SGY\r\n",
                     {"OUT.SGY"}, {}},
        Utf8NameCase{"MidgatherInput", "midgather",
                     {{Offset("0.2", "1"), "OFFSET0.DZT"},
                      {Offset("0.5", "2"), "OFFSET1.DZT"},
                      {Offset("0.8", "3"), "OFFSET2" E_ACUTE}},
                     std::string(kMidgatherSettings) +
                         "input_filelist[] = OFFSET0.DZT OFFSET1.DZT OFFSET2" E_ACUTE "\r\n",
                     {"STACK.DZT"}, {}}),
    [](const testing::TestParamInfo<Utf8NameCase>& info) { return std::string(info.param.label); });

#undef E_ACUTE

}  // namespace
