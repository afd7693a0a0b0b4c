// DT1 files of one or two traces, smaller than a DZT header, written by the
// suite's writers: read back they are radar files, recognised by their HD,
// described, and read again by FLIPLINE.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

constexpr int kSamples = 100;                            // a trace of 128 + 200 bytes
constexpr int64_t kTraceBytes = 128 + 2 * int64_t(kSamples);

// A DT1 line of ten traces (3280 bytes) with its HD, as in.dt1 / in.hd.
void WriteLine(const TempDir& d) {
  Dt1Fixture s;
  s.traces = 10;
  s.samples = kSamples;
  WriteDt1Files(d.File("in.dt1"), s, ".hd");
}

// A DZT line of `traces` scans as in.dzt.
void WriteDzt(const TempDir& d, int traces) {
  DztFixture s;
  s.traces = traces;
  s.samples = kSamples;
  WriteFileBytes(d.File("in.dzt"), MakeDztFile(s));
}

struct WriterCase {
  const char* name;
  int traces;                                   // the output's
  std::function<void(const TempDir&)> input;    // writes the input file(s)
  const char* program;
  std::vector<std::string> args;                // write out.dt1 in the folder
  const char* command_file = nullptr;           // job.cmd, when the program reads one
};
void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

const char kFormswapJob[] =
    "batch = \"TRUE\"\nnum_input_files = 1\ninput_filelist[] = in.dzt\noutput_filelist[] = out.dt1\n";

// TRACEPACK and THINOUT write at least two traces (a range of one step).
const WriterCase kWriters[] = {
    {"TracepackTwoTraces", 2, WriteLine, "tracepack", {"in.dt1", "out.dt1", "0", "1", "2"}},
    {"ThinoutFirstAndLastTrace", 2, WriteLine, "thinout", {"in.dt1", "out.dt1", "0", "9", "9"}},
    {"ThinoutTwoNeighbours", 2, WriteLine, "thinout", {"in.dt1", "out.dt1", "4", "5"}},
    {"FormswapOneTrace", 1, [](const TempDir& d) { WriteDzt(d, 1); }, "formswap", {"job.cmd"}, kFormswapJob},
    {"FormswapTwoTraces", 2, [](const TempDir& d) { WriteDzt(d, 2); }, "formswap", {"job.cmd"}, kFormswapJob},
};

class SmallDt1Output : public testing::TestWithParam<WriterCase> {};

// The layout GetGprFileType reports for `name`: a DT1 of `traces` traces.
void ExpectDt1(const std::string& name, int traces) {
  int hb = -9, nh = -9, thb = -9, samples = -9, channels = -9, n = -9, type = -9, window = -9, format = -9;
  ASSERT_EQ(GetGprFileType(&hb, &nh, &thb, &samples, &channels, &n, &type, &window, &format, name.c_str()), 0)
      << name;
  EXPECT_EQ(format, DT1) << name;
  EXPECT_EQ(thb, 128);
  EXPECT_EQ(samples, kSamples);
  EXPECT_EQ(n, traces);
  GprFileFacts f;
  ASSERT_EQ(GetGprFileFacts(name.c_str(), 0, nullptr, &f), 0) << name;
  EXPECT_EQ(f.storage_format, DT1);
  EXPECT_EQ(f.traces, traces);
  EXPECT_EQ(f.samples, kSamples);
}

TEST_P(SmallDt1Output, IsReadBackAsTheRadarFileItIs) {
  const WriterCase& c = GetParam();
  TempDir d;
  c.input(d);
  if (c.command_file != nullptr) WriteFileText(d.File("job.cmd"), c.command_file);
  RunResult r = RunProgram(c.program, c.args, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(FileSize(d.File("out.dt1")), c.traces * kTraceBytes);
  ASSERT_LT(FileSize(d.File("out.dt1")), 1024);
  ExpectDt1(d.File("out.dt1"), c.traces);

  r = RunProgram("flipline", {"out.dt1", "rev.dt1"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(FileSize(d.File("rev.dt1")), c.traces * kTraceBytes);
  ExpectDt1(d.File("rev.dt1"), c.traces);
  // The first trace of the reversed file holds the samples of the last one.
  const std::vector<uint8_t> out = ReadFileBytes(d.File("out.dt1"));
  const std::vector<uint8_t> rev = ReadFileBytes(d.File("rev.dt1"));
  ASSERT_EQ(rev.size(), out.size());
  const size_t last = size_t(c.traces - 1) * size_t(kTraceBytes);
  EXPECT_TRUE(std::equal(rev.begin() + 128, rev.begin() + kTraceBytes, out.begin() + last + 128));
}

INSTANTIATE_TEST_SUITE_P(Writers, SmallDt1Output, testing::ValuesIn(kWriters),
                         [](const testing::TestParamInfo<WriterCase>& i) { return std::string(i.param.name); });

}  // namespace
