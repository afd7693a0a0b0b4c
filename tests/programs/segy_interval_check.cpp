// The sample interval of SEG-Y outputs read by segyio, an independent SEG-Y
// reader: an input whose reel header states 94 ps and whose trace headers
// state no interval gives, through every writer, a file whose binary header
// and every trace header segyio reads state 94.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "python_check.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

// Each input holds 8 traces of 40 samples, and only its reel header states the 94 ps interval, so
// any 94 that an output trace header shows was put there by the writer.
constexpr int kInterval = 94, kSamples = 40, kTraces = 8;

// One writer's run: the program, the sample-format code of its input, and its command line.
struct SegyioIntervalCase {
  const char* name;
  const char* program;
  int format;                     // the input's sample-format code
  std::vector<std::string> args;  // empty: job.cmd naming IN.SGY and OUT.SGY
};
void PrintTo(const SegyioIntervalCase& c, std::ostream* os) { *os << c.name; }

class SegyioTraceInterval : public testing::TestWithParam<SegyioIntervalCase> {
 protected:
  void SetUp() override {
    // Without python3 or an importable segyio, the cases are skipped rather than failed.
    if (!PythonHasModules("segyio")) GTEST_SKIP() << "python3 or segyio missing";
  }
};

TEST_P(SegyioTraceInterval, EveryTraceHeaderStatesTheReelsInterval) {
  const SegyioIntervalCase& c = GetParam();
  TempDir dir;
  SegyFixture desc{false, c.format, kSamples, kInterval, kTraces};
  // A zero interval in every input trace header leaves the reel header as the one place that
  // states 94.
  desc.trace_interval_ps = 0;
  WriteFileBytes(dir.File("IN.SGY"), MakeSegyFile(desc));
  // A second, identical input, which only Tracemix's command line names.
  WriteFileBytes(dir.File("IN2.SGY"), MakeSegyFile(desc));
  std::vector<std::string> args = c.args;
  // Wavework and Formswap get no arguments, so they read job.cmd, which names IN.SGY and OUT.SGY.
  if (args.empty()) {
    WriteFileText(dir.File("job.cmd"),
                  "batch = 1\nnum_input_files = 1\ninput_filelist[] = IN.SGY\noutput_filelist[] = OUT.SGY\n");
    args = {"job.cmd"};
  }
  const RunResult r = RunProgram(c.program, args, dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  std::string out;
  // The script prints the binary header's interval and the trace count on its first line, then one
  // trace header's interval per line; ignore_geometry opens the file as a plain list of traces.
  ASSERT_TRUE(RunPython(dir,
                        "import segyio\n"
                        "with segyio.open('" + dir.File("OUT.SGY") +
                            "', ignore_geometry=True, endian='little') as f:\n"
                            "    print(f.bin[segyio.BinField.Interval], f.tracecount)\n"
                            "    for i in range(f.tracecount):\n"
                            "        print(f.header[i][segyio.TraceField.TRACE_SAMPLE_INTERVAL])\n",
                        &out));
  std::istringstream in(out);
  int reel = 0, count = 0;
  in >> reel >> count;
  EXPECT_EQ(reel, kInterval);
  // A count of 0 would let the loop below pass with nothing checked.
  ASSERT_GT(count, 0);
  for (int t = 0; t < count; ++t) {
    // Starting at -1 makes a missing line fail, instead of reading as 0.
    int interval = -1;
    in >> interval;
    EXPECT_EQ(interval, kInterval) << "trace " << t;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, SegyioTraceInterval,
    testing::Values(SegyioIntervalCase{"Thinout", "thinout", 3, {"IN.SGY", "OUT.SGY", "-1", "-1", "2"}},
                    SegyioIntervalCase{"Flipline", "flipline", 3, {"IN.SGY", "OUT.SGY"}},
                    SegyioIntervalCase{"Tracepack", "tracepack", 2, {"IN.SGY", "OUT.SGY", "-1", "-1", "2"}},
                    SegyioIntervalCase{"Tracemix", "tracemix", 3, {"IN.SGY", "IN2.SGY", "OUT.SGY"}},
                    SegyioIntervalCase{"Wavework", "wavework", 1, {}},
                    SegyioIntervalCase{"Formswap", "formswap", 3, {}}),
    [](const testing::TestParamInfo<SegyioIntervalCase>& i) { return std::string(i.param.name); });

}  // namespace
