// MIDGATHER run end to end: the file checks, the output layout and report.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "child_process.h"
#include "velocity_test_util.h"

namespace {

// Owns a temporary directory holding `count` synthetic input lines named off0.dzt, off1.dzt and so
// on.
struct Lines {
  TempDir dir;
  // `count` common-offset lines of `traces` x 64 samples; file i may differ.
  explicit Lines(int count, int traces = 4, const std::function<void(int, int&, float&)>& vary = nullptr) {
    for (int i = 0; i < count; ++i) {
      int t = traces;
      float range = 20.0f;
      // Lets a test change file i's trace count or time range, as the refusal cases do.
      if (vary) vary(i, t, range);
      WriteFileBytes(dir.File(Name(i)), MakeGatherFile(t, 64, range, [i](int k, int s) {
                       // Row 20 + i marks file i with 40768 and every other sample holds 32768
                       // plus the trace index, so the gathered output shows where each trace came
                       // from.
                       return uint16_t(s == 20 + i ? 40768 : 32768 + k);
                     }));
    }
  }
  static std::string Name(int i) { return "off" + std::to_string(i) + ".dzt"; }
  // Writes a command file listing the first `files` names, appends the extra settings, and runs
  // midgather on it.
  RunResult Run(int files, const std::string& extra, const std::string& keys = "") {
    std::string cmd = "num_input_files = " + std::to_string(files) + "\ninput_filelist[] =";
    for (int i = 0; i < files; ++i) cmd += " " + Name(i);
    cmd += "\n" + extra;
    WriteFileText(dir.File("job.cmd"), cmd);
    return RunProgram("midgather", {"job.cmd"}, dir.path, keys);
  }
};

// With dzt_outfilename "stack" the run writes stack.DZT and stack.INF, the names the checks read.
const std::string kSettings = "dzt_outfilename = \"stack\"\npos_step = 0.1\nvelocity = 0.1\nbatch = \"TRUE\"\n";

TEST(MidgatherRunTest, NoArgumentsPrintsUsage) {
  TempDir dir;
  RunResult r = RunProgram("midgather", {}, dir.path);
  // No arguments: usage text and status 1.
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.out, "  Usage: MIDGATHER cmd_filename\n"));
  EXPECT_TRUE(Contains(r.out, "    file has the smallest antenna seperation. Each successive file has a larger\n"));
}

struct RefuseCase {
  const char* name;
  int files;
  std::function<void(int, int&, float&)> vary;
  std::string extra;
  int status;
  const char* text;
};
void PrintTo(const RefuseCase& c, std::ostream* os) { *os << c.name; }
class MidgatherRefuseTest : public testing::TestWithParam<RefuseCase> {};

TEST_P(MidgatherRefuseTest, EndsWithTheStatusAndItsMessage) {
  const RefuseCase& c = GetParam();
  Lines lines(3, 4, c.vary);
  RunResult r = lines.Run(c.files, c.extra);
  EXPECT_EQ(r.status, c.status) << r.out;
  EXPECT_TRUE(Contains(r.out, c.text)) << r.out;
  // FileSize below 0 means no file: a refusal must write no output.
  EXPECT_LT(FileSize(lines.dir.File("stack.DZT")), 0);
}

// In OutputIsAnInputInOtherCase, OFF1.DZT is refused against off1.dzt with status 2, so the name
// comparison ignores letter case; TwoFiles is refused from the count alone.
INSTANTIATE_TEST_SUITE_P(
    Refusals, MidgatherRefuseTest,
    testing::Values(
        RefuseCase{"TwoFiles", 2, nullptr, kSettings, 1, "There must be at least 3 input files."},
        RefuseCase{"TraceCountsDiffer", 3, [](int i, int& t, float&) { if (i == 2) t = 5; }, kSettings, 1,
                   "All files must have the same number of traces."},
        RefuseCase{"TimeWindowsDiffer", 3, [](int i, int&, float& r) { if (i == 1) r = 30.0f; }, kSettings, 1,
                   "All files must have the same time window."},
        RefuseCase{"NoVelocity", 3, nullptr, "dzt_outfilename = \"stack\"\npos_step = 0.1\n", 1,
                   "Velocities must be between 0.01 and 0.30 (m/ns)."},
        RefuseCase{"NoPositionStep", 3, nullptr, "dzt_outfilename = \"stack\"\nvelocity = 0.1\n", 1,
                   "pos_step must not be 0."},
        RefuseCase{"OutputIsAnInputInOtherCase", 3, nullptr,
                   "dzt_outfilename = \"OFF1.DZT\"\npos_step = 0.1\nvelocity = 0.1\nbatch = \"TRUE\"\n", 2,
                   "ERROR: Output filename is duplicated in input list."}),
    [](const testing::TestParamInfo<RefuseCase>& i) { return std::string(i.param.name); });

// An output named like the command file (in another letter case too) is
// refused before anything is written: the command file keeps its text.
struct CommandFileOutputCase {
  const char* name;
  const char* cmd_file;  // the command file's name
  const char* written;   // dzt_outfilename
  const char* other;     // the other output's name, never made
};
void PrintTo(const CommandFileOutputCase& c, std::ostream* os) { *os << c.name; }
class MidgatherCommandFileOutput : public testing::TestWithParam<CommandFileOutputCase> {};

TEST_P(MidgatherCommandFileOutput, IsRefusedAndTheCommandFileKept) {
  const CommandFileOutputCase& c = GetParam();
  Lines lines(3);
  const std::string job = "num_input_files = 3\ninput_filelist[] = off0.dzt off1.dzt off2.dzt\ndzt_outfilename = \"" +
                          std::string(c.written) + "\"\npos_step = 0.1\nvelocity = 0.1\nbatch = \"TRUE\"\n";
  // Uses its own command file name in place of Lines::Run's job.cmd.
  WriteFileText(lines.dir.File(c.cmd_file), job);
  RunResult r = RunProgram("midgather", {c.cmd_file}, lines.dir.path);
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_TRUE(Contains(r.out, "ERROR: Output filename is duplicated in input list.")) << r.out;
  // Unchanged text shows nothing was written over the command file.
  EXPECT_EQ(ReadFileText(lines.dir.File(c.cmd_file)), job);
  EXPECT_LT(FileSize(lines.dir.File(c.other)), 0);
}

// For example, dzt_outfilename "job" with command file job.INF makes the report collide with the
// command file, and job.DZT must not appear either.
INSTANTIATE_TEST_SUITE_P(
    Names, MidgatherCommandFileOutput,
    testing::Values(CommandFileOutputCase{"ReportIsTheCommandFile", "job.INF", "job", "job.DZT"},
                    CommandFileOutputCase{"ReportIsTheCommandFileInOtherCase", "stack.inf", "STACK", "STACK.DZT"},
                    CommandFileOutputCase{"DztIsTheCommandFile", "run.dzt", "RUN", "RUN.INF"}),
    [](const testing::TestParamInfo<CommandFileOutputCase>& i) { return std::string(i.param.name); });

// The files after the first are recognised only; the kind of the second of
// three decides the status, while the parameters are read or when its
// traces are.
struct SecondFileCase {
  const char* name;
  std::function<void(const std::string&)> write;  // writes off1.dzt
  int status;
  std::vector<std::string> texts;
};
void PrintTo(const SecondFileCase& c, std::ostream* os) { *os << c.name; }
class MidgatherSecondFileTest : public testing::TestWithParam<SecondFileCase> {};

// Sets the time range to 20 ns, matching the Lines files, before the edit, so only the edited
// field differs from the other inputs.
std::function<void(const std::string&)> SecondDzt(const std::function<void(DztFixture&)>& edit) {
  return [edit](const std::string& path) {
    WriteVelocityDzt(path, [edit](DztFixture& d) {
      d.range_ns = 20.0f;
      edit(d);
    });
  };
}

TEST_P(MidgatherSecondFileTest, EndsWithTheStatusOfItsKind) {
  const SecondFileCase& c = GetParam();
  Lines lines(3);
  // Removed first so the Missing case leaves no file at all.
  std::remove(lines.dir.File(Lines::Name(1)).c_str());
  c.write(lines.dir.File(Lines::Name(1)));
  RunResult r = lines.Run(3, kSettings);
  EXPECT_EQ(r.status, c.status) << r.out;
  for (const std::string& text : c.texts) EXPECT_TRUE(Contains(r.out, text)) << text << "\n" << r.out;
  // Success must leave more than the 1024-byte header, and a failure must not.
  EXPECT_EQ(FileSize(lines.dir.File("stack.DZT")) > 1024, c.status == 0);
}

const char* const kFileOneData = "MidgGetDataAsGrid16u() ERROR: Problem getting data from input file.";

// Statuses sort the kinds: 0 when accepted, 5 when refused as the traces are read (8-bit, 24-bit,
// five channels), and 1 when refused while parameters are read (sample count, DT1, missing file).
INSTANTIATE_TEST_SUITE_P(
    Kinds, MidgatherSecondFileTest,
    testing::Values(
        SecondFileCase{"Dzt16Bit", SecondDzt([](DztFixture&) {}), 0, {}},
        SecondFileCase{"FirstOfTwoChannels", SecondDzt([](DztFixture& d) { d.channels = 2; }), 0, {}},
        SecondFileCase{"ChecksumIsNotLookedAt", SecondDzt([](DztFixture& d) { d.valid_checksum = false; }), 0, {}},
        SecondFileCase{"Dzt8BitIsRefusedWhenRead", SecondDzt([](DztFixture& d) { d.bits = 8; }), 5,
                       {"file #1: GetDztChSubGrid16() Error: Data do not consist of 16-bit samples.", kFileOneData}},
        SecondFileCase{"Modified24BitIsRefusedWhenRead", SecondDzt([](DztFixture& d) { d.bits = 24; }), 5,
                       {"file #1: GetDztChSubGrid16() Error: Error value returned by ReadFirstDztHeader().",
                        kFileOneData}},
        SecondFileCase{"FiveChannelsAreRefusedWhenRead", SecondDzt([](DztFixture& d) { d.channels = 5; }), 5,
                       {"file #1: GetDztChSubGrid16() Error: Error value returned by ReadFirstDztHeader().",
                        kFileOneData}},
        SecondFileCase{"OtherSampleCount", SecondDzt([](DztFixture& d) { d.samples = 128; }), 1,
                       {"MidgGetParameters() ERROR: All files must have the same number of samples/trace."}},
        SecondFileCase{"Dt1",
                       [](const std::string& path) { WriteDt1Files(path, Dt1Fixture{}); },
                       1, {"MidgGetParameters() ERROR: Storage format not GSSI DZT."}},
        SecondFileCase{"Missing", [](const std::string&) {}, 1,
                       {"GetGprFileType() ERROR opening input GPR file: file or path name not found.",
                        "MidgGetParameters() ERROR: Problem getting information about input data file."}}),
    [](const testing::TestParamInfo<SecondFileCase>& i) { return std::string(i.param.name); });

TEST(MidgatherRunTest, TwentyGathersOfFiveFilesLayOutTheFileAndReport) {
  Lines lines(5, 20);
  RunResult r = lines.Run(5, kSettings);
  ASSERT_EQ(r.status, 0) << r.out;
  // A 1024-byte header plus 220 traces of 64 two-byte samples; 220 = 20 + 100 + 100, matching the
  // report lines that put gather 0's first trace at 20 and at 120.
  EXPECT_EQ(FileSize(lines.dir.File("stack.DZT")), 1024 + 220 * 64 * 2);
  std::string inf = ReadFileText(lines.dir.File("stack.INF"));
  EXPECT_TRUE(Contains(inf, "CMP gather muted #0: first trace=    20  last trace=    24\r\n")) << inf;
  EXPECT_TRUE(Contains(inf, "CMP gather muted #0: first trace=   120  last trace=   124\r\n"));
  // Left out, the offsets keep -1: file i lies at -(i + 1) m.
  EXPECT_TRUE(Contains(inf, "offset_first   = -1\r\noffset_final   = -5\r\noffset_incr    = -1\r\n"));
  std::vector<uint16_t> d = DztSamples(lines.dir.File("stack.DZT"));
  // Gather 3 holds trace 3 of every file, in file order.
  for (int i = 0; i < 5; ++i) {
    // Gathers start at trace 20 and hold 5 traces each, so gather 3's trace from file i is trace
    // 35 + i.
    const uint16_t* t = &d[size_t(20 + 3 * 5 + i) * 64];
    EXPECT_EQ(t[0], 0xFFFF);
    // File i's marker row survives, so the traces keep file order.
    EXPECT_EQ(t[20 + i], 40768) << i;
    // Row 30 still holds 32768 plus trace index 3.
    EXPECT_EQ(t[30], 32768 + 3);
  }
}

TEST(MidgatherRunTest, EscQuitsAndDisplayNoneReadsNoKey) {
  // These settings leave out batch: without display_none, the run takes the keys and ESC ends it
  // with status 3 and no output, while with display_none it reads no key and finishes with status
  // 0.
  for (bool display_none : {false, true}) {
    Lines lines(3);
    RunResult r = lines.Run(3, "dzt_outfilename = \"stack\"\npos_step = 0.1\nvelocity = 0.1\n" +
                                   std::string(display_none ? "display_none = \"TRUE\"\n" : ""),
                            "x\x1b");  // the summary pauses once, then the prompt
    EXPECT_EQ(r.status, display_none ? 0 : 3) << r.out;
    EXPECT_EQ(FileSize(lines.dir.File("stack.DZT")) > 0, display_none);
  }
}

}  // namespace

namespace {

TEST(MidgatherRunTest, GathersBeyondMemoryEndWithTheAdvice) {
  // 4000 traces per file, run under a 1 MB memory limit set through GPR_MEMORY_MB.
  Lines lines(3, 4000);
  WriteFileText(lines.dir.File("job.cmd"), "num_input_files = 3\ninput_filelist[] = off0.dzt off1.dzt off2.dzt\n" +
                                               kSettings);
  // Each term in whole MB: 1.46 MB of inputs, 0.49 of section, 2.93 of gathers.
  RunResult r = RunProgram("midgather", {"job.cmd"}, lines.dir.path, "", {"GPR_MEMORY_MB=1"});
  EXPECT_EQ(r.status, 4) << r.out;
  EXPECT_TRUE(Contains(r.out, "MidgAllocGrids() ERROR: Unable to allocate storage for dgrid[][][]."));
  EXPECT_TRUE(Contains(r.out, "Size of required storage (3 MB) exceeds available memory (1 MB).")) << r.out;
  EXPECT_LT(FileSize(lines.dir.File("stack.DZT")), 0);
}

}  // namespace

namespace {

// Large 32-bit inputs (three sparse files of 600 MB) are refused as not 16-bit
// before any storage is taken for their traces: with 100 MB of memory the
// run names the file and what is wrong with it, not that memory is short.
TEST(MidgatherSampleSize, IsCheckedBeforeTheTracesAreTaken) {
  Lines lines(3);
  for (int i = 0; i < 3; ++i) {
    DztFixture d;
    d.bits = 32;
    d.samples = 64;
    d.range_ns = 20.0f;
    WriteFileBytes(lines.dir.File(Lines::Name(i)), MakeDztFile(d));
    // Grows each file to 600 MB without writing the extra bytes, so only reading the traces would
    // cost memory.
    std::filesystem::resize_file(lines.dir.File(Lines::Name(i)), uint64_t(600) << 20);
  }
  WriteFileText(lines.dir.File("job.cmd"), "num_input_files = 3\ninput_filelist[] = " + Lines::Name(0) + " " +
                                               Lines::Name(1) + " " + Lines::Name(2) + "\n" + kSettings);
  RunResult r = RunProgram("midgather", {"job.cmd"}, lines.dir.path, "", {"GPR_MEMORY_MB=100"});
  EXPECT_EQ(r.status, 5) << r.out;
  // Peak memory under kHostileRunPeakKb shows the traces were never loaded.
  EXPECT_LT(r.peak_rss_kb, kHostileRunPeakKb);
  // The first file is already refused, by number, with the sample-size error.
  EXPECT_TRUE(Contains(r.out, "file #0: GetDztChSubGrid16() Error: Data do not consist of 16-bit samples.")) << r.out;
  EXPECT_FALSE(Contains(r.out, "exceeds available memory")) << r.out;
  EXPECT_FALSE(std::filesystem::exists(lines.dir.File("stack.DZT")));
}

// The antenna frequency of the lines reaches the report: surveygen's lines
// name their antenna as a unit does ("400MHz"), and a name that states a
// frequency no model of the table has still gives it.
TEST(MidgatherRunTest, ReportsTheFrequencyTheAntennaNameStates) {
  TempDir dir;
  for (int i = 0; i < 3; ++i) {
    // Three surveygen lines with offsets 0.3, 0.4 and 0.5 m and distinct seeds.
    RunResult g = RunProgram("surveygen", {"--offset=0." + std::to_string(3 + i), "--traces=10", "--samples=128",
                                           "--ticks=0", "--seed=" + std::to_string(i + 3), Lines::Name(i)},
                             dir.path);
    ASSERT_EQ(g.status, 0) << g.err;
  }
  WriteFileText(dir.File("job.cmd"), "num_input_files = 3\ninput_filelist[] = " + Lines::Name(0) + " " +
                                         Lines::Name(1) + " " + Lines::Name(2) + "\n" + kSettings);
  RunResult r = RunProgram("midgather", {"job.cmd"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string inf = ReadFileText(dir.File("stack.INF"));
  // The same frequency must appear both in the INF report and on the console.
  EXPECT_TRUE(Contains(inf, "ant_freq       = 400 MHz\r\n")) << inf;
  EXPECT_TRUE(Contains(r.out, "ant_freq   = 400 MHz\n")) << r.out;
}

}  // namespace
