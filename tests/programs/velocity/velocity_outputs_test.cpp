// The velocity programs' DZT file and report are one output: a full disk,
// a report that cannot be written or a name too long leave the older files
// of those names as they were and no new file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "child_process.h"
#include "output_safety.h"
#include "midgather_params.h"
#include "platform.h"
#include "velocity_test_util.h"

namespace {

const char kOlderDzt[] = "the DZT file of an earlier run\n";
const char kOlderInf[] = "the report of an earlier run\n";

void WriteOlderPair(const std::string& dir) {
  WriteFileText(dir + "/OUT.DZT", kOlderDzt);
  WriteFileText(dir + "/OUT.INF", kOlderInf);
}

const char kSpeedfitJob[] =
    "dzt_infilename = \"cmp.dzt\"\npos_step = 0.05\nvel_start = 0.08\nvel_step = 0.02\nvel_num = 3\n"
    "batch = \"TRUE\"\ndzt_outfilename = \"OUT\"\n";
const char kMidgatherJob[] =
    "num_input_files = 3\ninput_filelist[] = off0.dzt off1.dzt off2.dzt\n"
    "pos_step = 0.1\nvelocity = 0.1\nbatch = \"TRUE\"\ndzt_outfilename = \"OUT\"\n";

void WriteSpeedfitJob(const std::string& dir, const std::string& job) {
  WriteFileBytes(dir + "/cmp.dzt", MakeGatherFile(8, 64, 20.0f, SlopedSpike));
  WriteFileText(dir + "/job.cmd", job);
}

void WriteMidgatherJob(const std::string& dir, const std::string& job) {
  for (int i = 0; i < 3; ++i)
    WriteFileBytes(dir + "/off" + std::to_string(i) + ".dzt", MakeGatherFile(4, 64, 20.0f, [i](int k, int s) {
                     return uint16_t(s == 20 + i ? 40768 : 32768 + k);
                   }));
  WriteFileText(dir + "/job.cmd", job);
}

struct VelocityCase {
  const char* name;  // the program
  void (*write_job)(const std::string& dir, const std::string& job);
  const char* job;
};
void PrintTo(const VelocityCase& c, std::ostream* os) { *os << c.name; }

const VelocityCase kCases[] = {
    {"speedfit", WriteSpeedfitJob, kSpeedfitJob},
    {"midgather", WriteMidgatherJob, kMidgatherJob},
};

class VelocityOutputs : public testing::TestWithParam<VelocityCase> {};

// The disk fills as the report is put in place after the DZT file: the run
// fails with 7 (not 0 and a warning) and both older files stay.
TEST_P(VelocityOutputs, FullDiskAtTheReportKeepsTheOlderPair) {
  const VelocityCase& c = GetParam();
  FullDiskJob job{c.name, {"job.cmd"}, [&c](const std::string& dir) {
                    c.write_job(dir, c.job);
                    WriteOlderPair(dir);
                  },
                  {"OUT.DZT", "OUT.INF"}, "OUT.INF"};
  EXPECT_TRUE(FullDiskKeepsOlderOutputs(job, 7));
}

// A report that cannot be written (a folder has its name) fails the run:
// the new DZT file would otherwise sit beside no report or an older one.
TEST_P(VelocityOutputs, ReportThatCannotBeWrittenLeavesNoDzt) {
  const VelocityCase& c = GetParam();
  TempDir dir;
  c.write_job(dir.path, c.job);
  WriteFileText(dir.File("OUT.DZT"), kOlderDzt);
  ASSERT_EQ(mkdir(dir.File("OUT.INF").c_str(), 0755), 0);
  const RunResult r = RunProgram(c.name, {"job.cmd"}, dir.path);
  EXPECT_EQ(r.status, 7) << r.out;
  EXPECT_TRUE(Contains(r.out, "OUT.INF cannot be written: it is a folder.")) << r.out;
  EXPECT_EQ(ReadFileText(dir.File("OUT.DZT")), kOlderDzt);
}

// An output name longer than the 79 characters the programs take is
// refused by name, never cut (a cut name is another file, here in the
// parent folder).
TEST_P(VelocityOutputs, OutputNameTooLongIsRefusedNotCut) {
  const VelocityCase& c = GetParam();
  TempDir dir;
  const std::string sub = "a_folder_with_a_long_name_for_the_survey_of_the_day";
  ASSERT_EQ(mkdir(dir.File(sub).c_str(), 0755), 0);
  const std::string name = sub + "/line_seventeen_recorded_on_the_morning_run.DZT";
  ASSERT_GT(name.size(), 79u);
  std::string job = c.job;
  job += "dzt_outfilename = \"" + name + "\"\n";
  c.write_job(dir.path, job);
  const RunResult r = RunProgram(c.name, {"job.cmd"}, dir.path);
  EXPECT_EQ(r.status, 1) << r.out;
  const std::string line = std::to_string(std::count(c.job, c.job + std::strlen(c.job), '\n') + 1);
  EXPECT_TRUE(Contains(r.out, "line " + line + ": dzt_outfilename is " + std::to_string(name.size()) +
                                  " characters long; names of at most 79 are taken"))
      << r.out;
  for (const std::string& left : {sub + "/line_seventeen_recorded_on_the_morning_run.DZT", name.substr(0, 79)})
    EXPECT_LT(FileSize(dir.File(left)), 0) << left;
  int files = 0;
  for (const auto& f : ReadFolderFiles(dir.path))
    if (f.first.find(".DZT") != std::string::npos || f.first.find(".INF") != std::string::npos) ++files;
  EXPECT_EQ(files, 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, VelocityOutputs, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<VelocityCase>& i) { return std::string(i.param.name); });

// The outputs are checked against a list of names with one resolution a
// name, all of them through one lookup cache, so that each folder is listed
// once for the whole list (a listing per name made a list of ten thousand
// lines take over a minute).
std::vector<const PathLookupCache*> g_caches_used;
SameFileKeys CountingKeys(std::string_view name, PathLookupCache* cache) {
  g_caches_used.push_back(cache);
  return SameFileKeysOf(name, cache);
}

TEST(MidgatherManyLines, EachNameIsResolvedOnceThroughOneCache) {
  TempDir dir;
  for (int n : {3, 1000}) {
    std::vector<std::string> inputs;
    for (int i = 0; i < n; ++i) inputs.push_back(dir.File(FormatText("off%05d.dzt", i)));
    g_caches_used.clear();
    EXPECT_FALSE(MidgOutputsClash(inputs, dir.File("OUT.DZT"), dir.File("OUT.INF"), CountingKeys));
    ASSERT_EQ(g_caches_used.size(), size_t(n) + 2) << n;
    EXPECT_NE(g_caches_used.front(), nullptr);
    for (const PathLookupCache* c : g_caches_used) EXPECT_EQ(c, g_caches_used.front());
  }
}

// The check still finds an output that is an input, whatever the letter case.
TEST(MidgatherManyLines, AnOutputNamedAsAnInputInOtherLettersClashes) {
  TempDir dir;
  WriteFileText(dir.File("off00002.dzt"), "x");
  const std::vector<std::string> inputs = {dir.File("off00001.dzt"), dir.File("off00002.dzt"), dir.File("JOB.CMD")};
  EXPECT_TRUE(MidgOutputsClash(inputs, dir.File("OFF00002.DZT"), dir.File("OUT.INF")));
  EXPECT_TRUE(MidgOutputsClash(inputs, dir.File("OUT.DZT"), dir.File("job.cmd")));
  EXPECT_FALSE(MidgOutputsClash(inputs, dir.File("OUT.DZT"), dir.File("OUT.INF")));
}

// A job of ten thousand lines runs to its end and writes the stacked section.
TEST(MidgatherManyLines, TenThousandLinesAreStacked) {
  TempDir dir;
  const std::vector<uint8_t> line = MakeGatherFile(4, 64, 20.0f, SlopedSpike);
  constexpr int kLines = 10000;
  std::string list;
  for (int i = 0; i < kLines; ++i) {
    const std::string name = FormatText("off%05d.dzt", i);
    WriteFileBytes(dir.File(name), line);
    list += (i % 8 == 0 ? "\n " : " ") + name;
  }
  WriteFileText(dir.File("job.cmd"), "num_input_files = " + std::to_string(kLines) + "\ninput_filelist[] =" + list +
                                         "\npos_step = 0.1\nvelocity = 0.1\nbatch = \"TRUE\"\ndzt_outfilename = \"OUT\"\n");
  // A limit for a run that would never end only (the sanitizer build takes
  // about half a minute).
  const ChildResult r = RunChild(std::string(GPR_BIN_DIR) + "/midgather", {"job.cmd"}, InputKind::kPipe, "", {},
                                 600, dir.path);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_GT(FileSize(dir.File("OUT.DZT")), 1024);
}

}  // namespace
