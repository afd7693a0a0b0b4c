// What the keyword programs write as one output, and the file lists that
// say which: a DT1 and its HD go in place together or not at all, and a
// count that disagrees with its lists is refused before anything is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "example_commands.h"
#include "fixtures.h"
#include "output_safety.h"
#include "testsupport.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

void WriteLines(const std::string& dir) {
  Dt1Fixture d;
  d.traces = 3;
  d.samples = 40;
  WriteDt1Files(dir + "/LINE.DT1", d, ".HD");
  WriteDt1Files(dir + "/LINE2.DT1", d, ".HD");
  DztFixture z;
  z.traces = 3;
  z.samples = 40;
  WriteFileBytes(dir + "/LINE.DZT", MakeDztFile(z));
}

struct PairCase {
  const char* name;  // the program
  std::string job;
};
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

const PairCase kPairs[] = {
    {"wavework",
     ExampleCommands("WAVEWORK.CMD", {{"num_input_files", "1"}, {"input_filelist[]", "LINE.DT1"}, {"output_filelist[]", "OUT.DT1"}})},
    {"formswap",
     ExampleCommands("FORMSWAP.CMD", {{"num_input_files", "1"}, {"input_filelist[]", "LINE.DZT"}, {"output_filelist[]", "OUT.DT1"}})},
};

class DtPairOnFullDisk : public testing::TestWithParam<PairCase> {};

// The disk fills as the HD is put in place after the DT1 file: neither new
// file is left and the older pair stays as it was.
TEST_P(DtPairOnFullDisk, KeepsTheOlderPair) {
  const PairCase& c = GetParam();
  FullDiskJob job{c.name, {"job.cmd"}, [&c](const std::string& dir) {
                    WriteLines(dir);
                    WriteFileText(dir + "/job.cmd", c.job);
                    WriteFileText(dir + "/OUT.DT1", "the DT1 of an earlier run\n");
                    WriteFileText(dir + "/OUT.HD", "the HD of an earlier run\n");
                  },
                  {"OUT.DT1", "OUT.HD"}, "OUT.HD"};
  EXPECT_TRUE(FullDiskKeepsOlderOutputs(job));
}

INSTANTIATE_TEST_SUITE_P(Programs, DtPairOnFullDisk, testing::ValuesIn(kPairs),
                         [](const testing::TestParamInfo<PairCase>& i) { return std::string(i.param.name); });

// num_input_files against the lists: one more or one fewer name than the
// count is a parameter error naming both numbers, and the only one (the
// lists are not "not specified"); nothing is written.
struct CountCase {
  const char* name;
  const char* program;
  std::string job;
  const char* text;
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

std::vector<CountCase> CountCases() {
  return {
      {"WaveworkInputsOneMore", "wavework",
       ExampleCommands("WAVEWORK.CMD", {{"num_input_files", "1"}, {"input_filelist[]", "LINE.DT1 LINE2.DT1"},
                                        {"output_filelist[]", "OUT.DT1"}}),
       "num_input_files = 1, but input_filelist[] names 2 files"},
      {"WaveworkOutputsOneMore", "wavework",
       ExampleCommands("WAVEWORK.CMD", {{"num_input_files", "1"}, {"input_filelist[]", "LINE.DT1"},
                                        {"output_filelist[]", "OUT.DT1 OUT2.DT1"}}),
       "num_input_files = 1, but output_filelist[] names 2 files"},
      {"FormswapInputsOneMore", "formswap",
       ExampleCommands("FORMSWAP.CMD", {{"num_input_files", "1"}, {"input_filelist[]", "LINE.DT1\n  LINE2.DT1"},
                                        {"output_filelist[]", "OUT.DZT"}}),
       "num_input_files = 1, but input_filelist[] names 2 files"},
      {"FormswapInputsOneFewer", "formswap",
       "batch = \"TRUE\"\nnum_input_files = 3\ninput_filelist[] = LINE.DT1 LINE2.DT1\n"
       "output_filelist[] = OUT.DZT OUT2.DZT OUT3.DZT\n",
       "ERROR: job.cmd line 3: num_input_files = 3, but input_filelist[] names 2 files"},
      {"DepthcutInputsOneMore", "depthcut",
       ExampleCommands("DEPTHCUT.CMD", {{"num_input_files", "1"}, {"input_filelist[]", "LINE.DZT LINE2.DZT"},
                                        {"out_directory", "\".\""}}),
       "num_input_files = 1, but input_filelist[] names 2 files"},
      {"MidgatherInputsOneFewer", "midgather",
       "batch = \"TRUE\"\nnum_input_files = 4\ninput_filelist[] = LINE.DT1 LINE2.DT1 LINE.DZT\n"
       "dzt_outfilename = \"STACK.DZT\"\nvelocity = 0.1\n",
       "ERROR: job.cmd line 3: num_input_files = 4, but input_filelist[] names 3 files"},
  };
}

class InputCount : public testing::TestWithParam<CountCase> {};

TEST_P(InputCount, DisagreeingWithTheListIsAParameterError) {
  const CountCase& c = GetParam();
  TempDir dir;
  WriteLines(dir.path);
  WriteFileText(dir.File("job.cmd"), c.job);
  const FolderFiles before = ReadFolderFiles(dir.path);
  const ChildResult r =
      RunChild(ProgramBinDir() + "/" + c.program, {"job.cmd"}, InputKind::kPipe, "", {}, 60, dir.path);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(Contains(r.out, c.text)) << r.out;
  // The lists were given: the refusal is the one message, no "not
  // specified" after it.
  EXPECT_FALSE(Contains(r.out, "not specified")) << r.out;
  for (const auto& [name, bytes] : ReadFolderFiles(dir.path))
    if (!before.count(name) && UpperCopy(name).find(".LOG") == std::string::npos) ADD_FAILURE() << "written: " << name;
}

INSTANTIATE_TEST_SUITE_P(Programs, InputCount, testing::ValuesIn(CountCases()),
                         [](const testing::TestParamInfo<CountCase>& i) { return std::string(i.param.name); });

}  // namespace
