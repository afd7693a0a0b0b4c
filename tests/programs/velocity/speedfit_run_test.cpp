// SPEEDFIT run end to end: names, checks, keys and the output file's layout.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "child_process.h"
#include "output_safety.h"
#include "velocity_test_util.h"

namespace {

// Builds a command file for cmp.dzt with a 0.05 position step and three velocities, 0.08, 0.10 and
// 0.12 m/ns (0.08 + 2 × 0.02), in batch mode. The text in extra is appended, so callers must add
// dzt_outfilename and any other keyword themselves.
std::string Job(const std::string& extra) {
  return "dzt_infilename = \"cmp.dzt\"\npos_step = 0.05\nvel_start = 0.08\nvel_step = 0.02\nvel_num = 3\n"
         "batch = \"TRUE\"\n" + extra;
}

// Each Fixture owns its own temporary folder holding a gather file named cmp.dzt, so tests never
// share inputs or outputs. The default is 8 traces of 64 samples.
struct Fixture {
  TempDir dir;
  // The gather is written once at construction; later runs in the same fixture all read that same
  // cmp.dzt.
  explicit Fixture(int traces = 8, int samples = 64) {
    WriteFileBytes(dir.File("cmp.dzt"), MakeGatherFile(traces, samples, 20.0f, SlopedSpike));
  }
  // Rewrites job.cmd on every call, so a second Run in one fixture replaces the first command
  // file. The keys string is handed to RunProgram and is what the program's prompt reads.
  RunResult Run(const std::string& cmd, const std::string& keys = "") {
    WriteFileText(dir.File("job.cmd"), cmd);
    return RunProgram("speedfit", {"job.cmd"}, dir.path, keys);
  }
};

// With no command file argument the program ends with status 1, prints its usage line and the
// parameter reader's error.
TEST(SpeedfitRunTest, NoArgumentsPrintsUsage) {
  TempDir dir;
  RunResult r = RunProgram("speedfit", {}, dir.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.out, "  Usage: SPEEDFIT cmd_filename\n"));
  EXPECT_TRUE(Contains(r.out, "SpfitGetParameters() ERROR: Insufficient command line arguments."));
}

// Here written is the dzt_outfilename value from the command file, and dzt and inf are the file
// names expected on disk.
struct NameCase {
  const char* name;
  const char* written;
  const char* dzt;
  const char* inf;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
class SpeedfitNameTest : public testing::TestWithParam<NameCase> {};

// An output name without .dzt gets .DZT, while a name already ending in .dzt keeps it. The report
// takes the name only up to its first dot: "run.v1.dzt" gives run.INF. The echoed name is
// upper-cased, and the report line ends in CR LF.
TEST_P(SpeedfitNameTest, OutputAndReportNamesComeFromTheLastComponent) {
  const NameCase& c = GetParam();
  Fixture fx;
  RunResult r = fx.Run(Job(std::string("dzt_outfilename = \"") + c.written + "\"\n"));
  ASSERT_EQ(r.status, 0) << r.out;
  // More than 1024 bytes means that traces follow the 1024-byte header and the file is not just a
  // header.
  EXPECT_GT(FileSize(fx.dir.File(c.dzt)), 1024);
  EXPECT_GT(FileSize(fx.dir.File(c.inf)), 0);
  EXPECT_TRUE(Contains(r.out, "dzt_outfilename       = " + UpperCopy(c.dzt) + "\n")) << r.out;
  EXPECT_TRUE(Contains(ReadFileText(fx.dir.File(c.inf)), "inf_outfilename   = " + UpperCopy(c.inf) + "\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Names, SpeedfitNameTest,
                         testing::Values(NameCase{"OtherExtension", "cmp1.out", "cmp1.DZT", "cmp1.INF"},
                                         NameCase{"NoExtension", "cmp1", "cmp1.DZT", "cmp1.INF"},
                                         NameCase{"DottedName", "run.v1.dzt", "run.v1.dzt", "run.INF"}),
                         [](const testing::TestParamInfo<NameCase>& i) { return std::string(i.param.name); });

// Here extra is the whole command file, not an addition to Job. A run must end with the status
// shown and print the text.
struct RefuseCase {
  const char* name;
  const char* extra;
  int status;
  const char* text;
};
void PrintTo(const RefuseCase& c, std::ostream* os) { *os << c.name; }
class SpeedfitRefuseTest : public testing::TestWithParam<RefuseCase> {};

TEST_P(SpeedfitRefuseTest, EndsWithTheStatusAndItsMessage) {
  const RefuseCase& c = GetParam();
  Fixture fx;
  RunResult r = fx.Run(std::string(c.extra));
  EXPECT_EQ(r.status, c.status) << r.out;
  EXPECT_TRUE(Contains(r.out, c.text)) << r.out;
  // FileSize is negative for a missing file, so this checks that no out.DZT was created by a
  // refused run.
  EXPECT_FALSE(FileSize(fx.dir.File("out.DZT")) >= 0);
}

// The top velocity is 0.125 + 3 × 0.0625 = 0.3125, above the 0.30 limit; with three velocities it
// is 0.25 and passes (see below). Without vel_num, or with 2147483647, the same "less than 1"
// message appears. Naming the command file as input fails as unreadable. "./CMP.DZT" against
// "cmp.dzt" counts as one file and ends with status 2, not 1.
INSTANTIATE_TEST_SUITE_P(
    Refusals, SpeedfitRefuseTest,
    testing::Values(
        RefuseCase{"VelocityRangePassesTheTop", "dzt_infilename = \"cmp.dzt\"\ndzt_outfilename = \"out\"\n"
                   "vel_start = 0.125\nvel_step = 0.0625\nvel_num = 4\nbatch = \"TRUE\"\n", 1,
                   "Velocities must be between 0.01 and 0.30 (m/ns)."},
        RefuseCase{"NoVelocityCount", "dzt_infilename = \"cmp.dzt\"\ndzt_outfilename = \"out\"\nvel_start = 0.1\n", 1,
                   "Value for vel_num is less than 1."},
        RefuseCase{"NoInput", "dzt_outfilename = \"out\"\n", 1, "Input file(s) not specified."},
        RefuseCase{"UnreadableInput", "dzt_infilename = \"job.cmd\"\ndzt_outfilename = \"out\"\nvel_num = 1\n", 1,
                   "Problem getting information about input data file."},
        RefuseCase{"NoSuchChannel", "dzt_infilename = \"cmp.dzt\"\ndzt_outfilename = \"out\"\nchannel = 1\n", 1,
                   "Invalid channel selection for DZT file."},
        RefuseCase{"SameFileInOtherCase", "dzt_infilename = \"./CMP.DZT\"\ndzt_outfilename = \"cmp.dzt\"\n"
                   "vel_start = 0.1\nvel_num = 1\nbatch = \"TRUE\"\n", 2,
                   "ERROR: Input filename is duplicated in output list."},
        RefuseCase{"VelocityCountBeyondAFile", "dzt_infilename = \"cmp.dzt\"\ndzt_outfilename = \"out\"\n"
                   "vel_start = 0.1\nvel_num = 2147483647\nbatch = \"TRUE\"\n", 1,
                   "Value for vel_num is less than 1."}),
    [](const testing::TestParamInfo<RefuseCase>& i) { return std::string(i.param.name); });

// Each kind of input file ends the run with its own status and message:
// only DZT files are read, a header warning is shown and the run goes on,
// 16-bit samples are needed when the traces are read.
struct InputKindCase {
  // The text of the test and the first text appended to its output name each case.
  const char* name;
  std::function<std::string(const TempDir&)> make;  // writes the input, returns its name
  // The value written as the channel keyword, counted from 0.
  int channel;
  int status;
  // Every string here must appear somewhere in the output; their order is not checked.
  std::vector<std::string> texts;
};
void PrintTo(const InputKindCase& c, std::ostream* os) { *os << c.name; }
class SpeedfitInputKindTest : public testing::TestWithParam<InputKindCase> {};

// Captures edit by value, so the returned writer stays usable after the Values list that built it
// is gone. Each case writes in.dzt into its own folder.
std::function<std::string(const TempDir&)> DztInput(const std::function<void(DztFixture&)>& edit) {
  return [edit](const TempDir& d) {
    WriteVelocityDzt(d.File("in.dzt"), edit);
    return std::string("in.dzt");
  };
}

// Every case uses the same command file; only the input name and channel differ. The output must
// exist with more than a header exactly when the expected status is 0.
TEST_P(SpeedfitInputKindTest, EndsWithTheStatusOfTheFileKind) {
  const InputKindCase& c = GetParam();
  TempDir dir;
  // The input is made inside this test's own folder before the command file names it.
  const std::string input = c.make(dir);
  WriteFileText(dir.File("job.cmd"), "dzt_infilename = \"" + input + "\"\ndzt_outfilename = \"out\"\nchannel = " +
                                         std::to_string(c.channel) +
                                         "\npos_step = 0.05\nvel_start = 0.08\nvel_step = 0.02\nvel_num = 3\n"
                                         "batch = \"TRUE\"\n");
  RunResult r = RunProgram("speedfit", {"job.cmd"}, dir.path);
  EXPECT_EQ(r.status, c.status) << r.out;
  for (const std::string& text : c.texts) EXPECT_TRUE(Contains(r.out, text)) << text << "\n" << r.out;
  EXPECT_EQ(FileSize(dir.File("out.DZT")) > 1024, c.status == 0);
}

// These messages are shared by several cases: non-DZT formats, files whose type cannot be found,
// and headers rejected as fatal.
const char* const kNotDzt = "SpfitGetParameters() ERROR: Storage format not GSSI DZT.";
const char* const kNoInfo = "SpfitGetParameters() ERROR: Problem getting information about input data file.";
const char* const kBadHeader = "SpfitGetParameters() ERROR: Problem getting data from GSSI DZT file.";

// The default velocity DZT holds 4 traces of 64 samples. Channel 1 of two is accepted and channel
// 2 is not. An 8-bit file passes the header check and fails only when the traces are read, with
// status 4. A 24-bit sample size or five channels fail at the header with status 1. Checksum and
// older-header cases only warn and end with status 0. DT1, SEG-Y and unrecognised files all share
// kNotDzt.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SpeedfitInputKindTest,
    testing::Values(
        InputKindCase{"Dzt16Bit", DztInput(nullptr), 0, 0, {"traces/channel = 4  samples/trace = 64"}},
        InputKindCase{"SecondChannelOfTwo", DztInput([](DztFixture& d) { d.channels = 2; }), 1, 0,
                      {"traces/channel = 4  samples/trace = 64"}},
        InputKindCase{"ChannelTheFileDoesNotHave", DztInput([](DztFixture& d) { d.channels = 2; }), 2, 1,
                      {"SpfitGetParameters() ERROR: Invalid channel selection for DZT file."}},
        InputKindCase{"Dzt8BitIsRefusedWhenRead", DztInput([](DztFixture& d) { d.bits = 8; }), 0, 4,
                      {"GetDztChSubGrid16() Error: Data do not consist of 16-bit samples.",
                       "GetDataAsGrid16u() ERROR: Problem getting data from input file."}},
        InputKindCase{"ChecksumWarningOnly", DztInput([](DztFixture& d) { d.valid_checksum = false; }), 0, 0,
                      {"ReadOneDztHeader() WARNING: Possible header corruption -- checksum is wrong."}},
        InputKindCase{"OlderHeaders", DztInput([](DztFixture& d) { d.header_bytes = 512; }), 0, 0,
                      {"This DZT header is not consistent with version 5.x SIR-10A software."}},
        // A modified DZT file: the sample count warns, the traces are
        // counted after 1024 bytes of header as recognition finds them.
        InputKindCase{"ModifiedSampleCount", DztInput([](DztFixture& d) { d.samples = 100; }), 0, 0,
                      {"ReadOneDztHeader() WARNING: Possible modified DZT header - rh_nsamp not 2**i.",
                       "traces/channel = 4  samples/trace = 100"}},
        // With 512-byte headers the header reader sums the first 1024 bytes
        // (a wrong checksum) while recognition counts the traces after 1024.
        InputKindCase{"ModifiedSampleCountOlderHeaders",
                      DztInput([](DztFixture& d) { d.samples = 100, d.header_bytes = 512; }), 0, 0,
                      {"ReadOneDztHeader() WARNING: rh_nsamp not 2**i and checksum is wrong.\n"
                       "This DZT header is not consistent with version 5.x SIR-10A software.",
                       "traces/channel = 1  samples/trace = 100"}},
        InputKindCase{"Modified24BitHeaderIsFatal", DztInput([](DztFixture& d) { d.bits = 24; }), 0, 1,
                      {"ReadOneDztHeader() ERROR: Invalid DZT header format - rh_bits not 8,16,32.\nFatal error.",
                       kBadHeader}},
        InputKindCase{"FiveChannelsHeaderIsFatal", DztInput([](DztFixture& d) { d.channels = 5; }), 0, 1,
                      {"ReadOneDztHeader() ERROR: Invalid DZT header format - rh_nchan not 1,2,3,4.", kBadHeader}},
        InputKindCase{"Dt1",
                      [](const TempDir& d) {
                        // A DT1 pair written with the default Dt1Fixture is expected to be refused
                        // as not DZT.
                        WriteDt1Files(d.File("in.dt1"), Dt1Fixture{});
                        return std::string("in.dt1");
                      },
                      0, 1, {kNotDzt}},
        InputKindCase{"Segy",
                      [](const TempDir& d) {
                        // A SEG-Y file built from the default SegyFixture, expected to give the
                        // same refusal as the DT1 case.
                        WriteFileBytes(d.File("in.sgy"), MakeSegyFile(SegyFixture{}));
                        return std::string("in.sgy");
                      },
                      0, 1, {kNotDzt}},
        InputKindCase{"Unrecognised",
                      [](const TempDir& d) {
                        // 5000 bytes of one repeated value, which the type check must refuse as
                        // not DZT.
                        WriteFileBytes(d.File("in.dat"), std::vector<uint8_t>(5000, 0x41));
                        return std::string("in.dat");
                      },
                      0, 1, {kNotDzt}},
        InputKindCase{"ShorterThanAHeader",
                      [](const TempDir& d) {
                        // Only 100 zero bytes, so the type check gets a short count from fread and
                        // reports that it has no information about the file.
                        WriteFileBytes(d.File("in.dzt"), std::vector<uint8_t>(100, 0));
                        return std::string("in.dzt");
                      },
                      0, 1, {"GetGprFileType() ERROR: Short count from fread().", kNoInfo}},
        InputKindCase{"Missing", [](const TempDir&) { return std::string("none.dzt"); }, 0, 1,
                      {"GetGprFileType() ERROR opening input GPR file: file or path name not found.", kNoInfo}}),
    [](const testing::TestParamInfo<InputKindCase>& i) { return std::string(i.param.name); });

// The report would take the command file's name: nothing is written.
TEST(SpeedfitRunTest, ReportNamedLikeTheCommandFileIsRefused) {
  // The output name "job" makes the report job.INF, the same file as the command file given on the
  // command line.
  Fixture fx;
  const std::string job = "dzt_infilename = \"cmp.dzt\"\ndzt_outfilename = \"job\"\nvel_start = 0.1\nvel_num = 1\n"
                          "batch = \"TRUE\"\n";
  // The command file itself is named job.INF, so writing the report would overwrite it.
  WriteFileText(fx.dir.File("job.INF"), job);
  RunResult r = RunProgram("speedfit", {"job.INF"}, fx.dir.path);
  // Status 2 is the duplicate-name refusal. The command file must keep its text byte for byte, and
  // no job.DZT may appear.
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_TRUE(Contains(r.out, "ERROR: Input filename is duplicated in output list.")) << r.out;
  EXPECT_EQ(ReadFileText(fx.dir.File("job.INF")), job);
  EXPECT_LT(FileSize(fx.dir.File("job.DZT")), 0);
}

// Offsets too large for the moveout arithmetic are refused as they are read;
// the run goes on with the default and ends well.
TEST(SpeedfitRunTest, HugeOffsetsAreIgnoredWithAWarningNamingTheKeyword) {
  // Each keyword gets a fresh fixture, so the second round cannot see the first round's outputs.
  for (const char* keyword : {"pos_start", "pos_step"}) {
    Fixture fx;
    RunResult r = fx.Run(Job(std::string("dzt_outfilename = \"out\"\n") + keyword + " = 1e308\n"));
    EXPECT_EQ(r.status, 0) << r.out;
    // The warning quotes the value as written and names the keyword it came from.
    EXPECT_TRUE(Contains(r.out, std::string("\"1e308\" of ") + keyword + " cannot be read")) << r.out;
  }
}

// Three velocities from 0.125 in steps of 0.0625 end at 0.125 + 2 × 0.0625 = 0.25, inside the
// limit. Compare the refused four-velocity case above.
TEST(SpeedfitRunTest, VelocityRangeEndingAtItsLimitPasses) {
  Fixture fx;
  RunResult r = fx.Run("dzt_infilename = \"cmp.dzt\"\ndzt_outfilename = \"out\"\nvel_start = 0.125\n"
                       "vel_step = 0.0625\nvel_num = 3\nbatch = \"TRUE\"\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Contains(r.out, "vel_final= 0.25 "));
  // A normal end names the program first, then the log.
  const std::string ending = "SPEEDFIT finished.\nFile SPEEDFIT.LOG on disk contains messages.";
  // Guards substr below, which would throw if the output were shorter than the ending.
  ASSERT_GE(r.out.size(), ending.size());
  EXPECT_EQ(r.out.substr(r.out.size() - ending.size()), ending) << r.out;
}

// The file holds 14 blocks of 48 traces: the original data, the gained copy and one block per
// velocity. Twelve spectrum traces follow, one per velocity. Each trace has 128 two-byte samples
// after a 1024-byte header. The twelfth velocity, 0.05 + 11 × 0.01 = 0.16, is block 13 (trace 624
// = 13 × 48 to 671), and the spectrum runs from 672 = 14 × 48 to 683.
TEST(SpeedfitRunTest, TwelveVelocitiesOfFortyEightTracesLayOutTheFile) {
  Fixture fx(48, 128);
  RunResult r = fx.Run("dzt_infilename = \"cmp.dzt\"\ndzt_outfilename = \"out\"\nvel_start = 0.05\nvel_step = 0.01\n"
                       "vel_num = 12\npos_step = 0.01\nbatch = \"TRUE\"\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(FileSize(fx.dir.File("out.DZT")), 1024 + (14 * 48 + 12) * 128 * 2);
  std::string inf = ReadFileText(fx.dir.File("out.INF"));
  EXPECT_TRUE(Contains(inf, "NMO vel=0.1600 m/ns: first trace=   624  last trace=   671\r\n")) << inf;
  EXPECT_TRUE(Contains(inf, "\r\nVelocity spectrum:   first trace=   672  last trace=   683\r\n"));
}

// With 8 traces and 3 velocities the file has 5 blocks of 8 traces (original, gained, three NMO
// blocks), then 3 spectrum rows.
TEST(SpeedfitRunTest, MutedTracesKeepTheirMarkAndSpectrumRowsCarryNone) {
  Fixture fx(8, 64);
  // Separations of 0 and 2 m ... : at 0.08 m/ns every trace but the first is
  // muted at the default limit.
  RunResult r = fx.Run("dzt_infilename = \"cmp.dzt\"\ndzt_outfilename = \"out\"\npos_step = 2\n"
                       "vel_start = 0.08\nvel_step = 0.02\nvel_num = 3\nbatch = \"TRUE\"\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // DztSamples returns the samples after the header, one trace after another, each 64 samples
  // long.
  std::vector<uint16_t> d = DztSamples(fx.dir.File("out.DZT"));
  ASSERT_EQ(d.size(), size_t((5 * 8 + 3) * 64));
  auto trace = [&](int t) { return &d[size_t(t) * 64]; };
  // The first sample of every gather trace, in all five blocks, holds the 0xFFFF mark.
  for (int t = 0; t < 5 * 8; ++t) EXPECT_EQ(trace(t)[0], 0xFFFF) << t;
  // Trace 16 is the first trace of the first NMO block, at 0.08 m/ns; its offset is 0.
  EXPECT_EQ(trace(16)[1], 0xE800);  // offset 0 is corrected
  // Traces 17 to 23 of that block are the muted ones and all hold the same value in sample 1.
  for (int k = 1; k < 8; ++k) EXPECT_EQ(trace(16 + k)[1], 0x4D00) << k;
  // The three spectrum rows, traces 40 to 42, do not start with the mark.
  for (int v = 0; v < 3; ++v) EXPECT_NE(trace(40 + v)[0], 0xFFFF);
  std::string inf = ReadFileText(fx.dir.File("out.INF"));
  EXPECT_TRUE(Contains(inf, "Original CMP data:   first trace=     0  last trace=     7\r\n"));
  EXPECT_TRUE(Contains(inf, "Gained CMP data:     first trace=     8  last trace=    15\r\n"));
}

// Two gain points of 6 dB each over samples 2 to 63 should give a constant factor of 10^(6/20) ≈
// 1.9953.
TEST(SpeedfitRunTest, RangeGainChangesOnlyTheGainedCopy) {
  Fixture fx(4, 64);
  RunResult r = fx.Run(Job("dzt_outfilename = \"out\"\nrg_num_on = 2\nrg_on[0] = 6\nrg_on[1] = 6\n"
                           "rg_start_samp = 2\nrg_stop_samp = 63\n"));
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<uint16_t> d = DztSamples(fx.dir.File("out.DZT"));
  // The original sample sits 8000 above the 32768 midpoint (40768 − 32768).
  EXPECT_EQ(d[20], 40768);             // trace 0 sample 20 as read
  // With 4 traces the gained copy starts at trace 4. Its sample 20 is the same 8000 offset scaled
  // by the 6 dB factor and truncated to an integer.
  EXPECT_EQ(d[4 * 64 + 20], 32768 + uint16_t(8000 * 1.9952623149688795));
  // The range-gain settings appear as text inside the DZT file, so the output file is also
  // searched as text.
  EXPECT_TRUE(Contains(ReadFileText(fx.dir.File("out.DZT")), " RG[6][6]: 1st-trace=0 1st-samp=2 stopsamp=63 step=0 "));
}

// Here keys is what the prompt reads; status is the expected exit code, which also decides whether
// out.DZT exists.
struct KeyCase {
  const char* name;
  const char* extra;
  std::string keys;
  int status;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
class SpeedfitKeyTest : public testing::TestWithParam<KeyCase> {};

// Without batch mode the program prompts before working. Escape ends it with status 3, no output
// and a log that records termination by the user. Any other key, or end of input, lets the run go
// on.
TEST_P(SpeedfitKeyTest, PromptDecidesWhetherTheWorkIsDone) {
  const KeyCase& c = GetParam();
  Fixture fx;
  RunResult r = fx.Run("dzt_infilename = \"cmp.dzt\"\ndzt_outfilename = \"out\"\nvel_start = 0.1\nvel_num = 2\n"
                       "vel_step = 0.01\n" + std::string(c.extra), c.keys);
  EXPECT_EQ(r.status, c.status) << r.out;
  EXPECT_EQ(FileSize(fx.dir.File("out.DZT")) > 0, c.status == 0);
  std::string log = ReadFileText(fx.dir.File("SPEEDFIT.LOG"));
  EXPECT_EQ(Contains(log, "End of messages.  Program terminated by user.\r\n"), c.status == 3);
}

INSTANTIATE_TEST_SUITE_P(Keys, SpeedfitKeyTest,
                         testing::Values(KeyCase{"EscQuits", "", "\x1b", 3},
                                         KeyCase{"OtherKeyGoesOn", "", "x", 0},
                                         KeyCase{"EndOfInputGoesOn", "", "", 0},
                                         KeyCase{"DisplayNoneReadsNoKey", "display_none = \"TRUE\"\n", "\x1b", 0}),
                         [](const testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// GPR_MEMORY_MB=1 caps the memory at 1048576 bytes. The storage needed is 14 blocks × 48 traces ×
// 1024 samples × 2 bytes = 1376256 bytes. The run ends with status 4, the log records the error
// ending, and no output is left.
TEST(SpeedfitRunTest, GatherBeyondMemoryEndsWithTheAdvice) {
  Fixture fx(48, 1024);
  WriteFileText(fx.dir.File("job.cmd"), "dzt_infilename = \"cmp.dzt\"\ndzt_outfilename = \"out\"\nvel_start = 0.05\n"
                                        "vel_step = 0.01\nvel_num = 12\nbatch = \"TRUE\"\n");
  RunResult r = RunProgram("speedfit", {"job.cmd"}, fx.dir.path, "", {"GPR_MEMORY_MB=1"});
  EXPECT_EQ(r.status, 4) << r.out;
  EXPECT_TRUE(Contains(r.out, "GetDataAsGrid16u() ERROR: Not able to allocate storage for GPR grid[][][]."));
  EXPECT_TRUE(Contains(r.out, "Size of GPR data storage (1376256 bytes) exceeds memory (1048576 bytes)."));
  EXPECT_TRUE(Contains(ReadFileText(fx.dir.File("SPEEDFIT.LOG")),
                       "End of messages.  Program terminated with an ERROR.\r\n"));
  EXPECT_LT(FileSize(fx.dir.File("out.DZT")), 0);
}

// The folder "nodir" does not exist in the run folder. The run ends with status 7 before the
// "Getting Data" stage, so no input is read.
TEST(SpeedfitRunTest, UnwritableOutputEndsWithSevenAndLeavesNothing) {
  Fixture fx;
  RunResult r = fx.Run(Job("dzt_outfilename = \"nodir/out\"\n"));
  EXPECT_EQ(r.status, 7) << r.out;
  // Refused before any work, naming the file and why.
  EXPECT_TRUE(Contains(r.out, "nodir/out.DZT cannot be written: the folder nodir does not exist.")) << r.out;
  EXPECT_FALSE(Contains(r.out, "Getting Data")) << r.out;
}

// The report belongs to the output: when it cannot be written (a folder
// has its name) the run fails and the DZT file is not put in place either.
TEST(SpeedfitRunTest, ReportThatCannotBeWrittenFailsTheRunWithoutOutput) {
  Fixture fx;
  // A folder is created where the report would go, so only the report's write can fail.
  ASSERT_EQ(mkdir(fx.dir.File("out.INF").c_str(), 0755), 0);  // a folder takes the report's name
  RunResult r = fx.Run(Job("dzt_outfilename = \"out\"\n"));
  EXPECT_EQ(r.status, 7) << r.out;
  EXPECT_TRUE(Contains(r.out, "out.INF cannot be written: it is a folder.")) << r.out;
  // The failure is reported as an error with status 7, not as a warning after which the run
  // continues.
  EXPECT_FALSE(Contains(r.out, "WARNING")) << r.out;
  EXPECT_LT(FileSize(fx.dir.File("out.DZT")), 0);
  // The same message is also written to the log, with a CR LF line end.
  EXPECT_TRUE(Contains(ReadFileText(fx.dir.File("SPEEDFIT.LOG")), "out.INF cannot be written: it is a folder.\r\n"));
}

// The DZT file and the report are put in place together: a run stopped
// while it writes the report (its temporary exists, the DZT file's too)
// leaves neither.
TEST(SpeedfitRunTest, RunStoppedInTheReportLeavesNeitherOutput) {
  // The fixture's own gather is reused. Only the command file changes, with steps small enough to
  // keep 2000 velocities inside the limit.
  Fixture fx;
  // Two thousand velocities: a report of some 110 KB.
  WriteFileText(fx.dir.File("job.cmd"), Job("dzt_outfilename = \"out\"\nvel_step = 0.0001\nvel_num = 2000\n"));
  // A signal that arrives while the two are being put in place waits until
  // both are (the commit holds signals back): such a round proves nothing
  // and is run again.
  for (int round = 0; round < 5; ++round) {
    // RunAndInterrupt watches for the report's temporary file and signals the program while that
    // temporary exists.
    const InterruptedRun run = RunAndInterrupt("speedfit", {"job.cmd"}, fx.dir.path, fx.dir.File("out.INF"));
    ASSERT_TRUE(run.signalled) << "the report's temporary was never seen: " << run.child.out;
    ASSERT_FALSE(run.child.timed_out);
    // A stopped run ends with status 3, the same code as an Escape at the prompt.
    EXPECT_EQ(run.child.status, 3) << run.child.out << run.child.err;
    const bool dzt = FileSize(fx.dir.File("out.DZT")) >= 0, report = FileSize(fx.dir.File("out.INF")) >= 0;
    // If both outputs exist, the signal was held back until both were in place. That round is
    // cleared and run again; a fifth such round fails the expectations below.
    if (dzt && report && round < 4) {
      std::filesystem::remove(fx.dir.File("out.DZT"));
      std::filesystem::remove(fx.dir.File("out.INF"));
      continue;
    }
    EXPECT_FALSE(dzt) << "the DZT file was put in place before its report";
    EXPECT_FALSE(report) << "the report was put in place before the DZT file";
    break;
  }
  // No ".part" file may remain in the folder after a stopped run.
  for (const auto& entry : std::filesystem::directory_iterator(fx.dir.path))
    EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
}

}  // namespace

namespace {

// A large 32-bit DZT (a sparse file of 600 MB) is refused as not 16-bit
// before any storage is taken for its traces: with 100 MB of memory the
// run says what is wrong with the file, not that memory is short.
TEST(SpeedfitSampleSize, IsCheckedBeforeTheTracesAreTaken) {
  // The header says 32-bit samples. resize_file then grows the file to 600 << 20 = 629145600 bytes
  // without writing the traces.
  TempDir dir;
  WriteVelocityDzt(dir.File("big.dzt"), [](DztFixture& d) { d.bits = 32; });
  std::filesystem::resize_file(dir.File("big.dzt"), uint64_t(600) << 20);
  WriteFileText(dir.File("job.cmd"), "dzt_infilename = \"big.dzt\"\ndzt_outfilename = \"out\"\npos_step = 0.05\n"
                                     "vel_start = 0.08\nvel_step = 0.02\nvel_num = 3\nbatch = \"TRUE\"\n");
  // The memory cap of 100 MB is smaller than the file, so a run that took storage first would fail
  // on memory instead.
  RunResult r = RunProgram("speedfit", {"job.cmd"}, dir.path, "", {"GPR_MEMORY_MB=100"});
  EXPECT_EQ(r.status, 4) << r.out;
  // The peak resident size must stay under kHostileRunPeakKb, showing that the traces were not
  // loaded into memory.
  EXPECT_LT(r.peak_rss_kb, kHostileRunPeakKb);
  EXPECT_TRUE(Contains(r.out, "GetDztChSubGrid16() Error: Data do not consist of 16-bit samples.")) << r.out;
  // The sample-size error must come first, so the memory message must not appear at all.
  EXPECT_FALSE(Contains(r.out, "exceeds memory")) << r.out;
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.DZT")));
}

}  // namespace
