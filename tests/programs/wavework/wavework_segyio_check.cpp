// WAVEWORK's SEG-Y outputs read by segyio, an independent SEG-Y reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

// Tests are skipped when this interpreter is absent, so the path must match where python3 is
// installed on the test machine.
const char kPython[] = "/usr/bin/python3";

// True only when the interpreter exists and importing segyio exits with status 0; the import's
// output is discarded.
bool SegyioAvailable() {
  if (!PathExists(kPython)) return false;
  std::string cmd = std::string(kPython) + " -c 'import segyio' > /dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// The two formats differ only for the float case, where an input stating code 1 must come out
// stating code 5.
struct Case {
  const char* name;
  int in_format;   // sample format of the input
  int out_format;  // what the output must say
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WaveworkSegyioCheck : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!SegyioAvailable()) GTEST_SKIP() << "python3 or segyio missing";
  }
};

// Writes a 6-trace, 64-sample SEG-Y with interval 250, stacks it by 2 and scales it by 3 with
// wavework, then has segyio print the sample count, interval, format code and trace count,
// followed by each trace's sequence number and samples.
TEST_P(WaveworkSegyioCheck, SegyioReadsTheProcessedFile) {
  const Case& c = GetParam();
  TempDir dir;
  const int samples = 64, traces = 6;
  WriteFileBytes(dir.File("IN.SGY"), MakeSegyFile(SegyFixture{false, c.in_format, samples, 250, traces}));
  WriteFileText(dir.File("job.cmd"),
                "num_input_files = 1\ninput_filelist[] = IN.SGY\noutput_filelist[] = OUT.SGY\n"
                "stack = 2\namp_scale = 3\nbatch = 1\n");
  RunResult r = RunProgram("wavework", {"job.cmd"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out;

  WriteFileText(dir.File("check.py"),
                "import segyio\n"
                "with segyio.open('OUT.SGY', ignore_geometry=True, endian='little') as f:\n"
                "    print(len(f.samples), f.bin[segyio.BinField.Interval], f.bin[segyio.BinField.Format],"
                " f.tracecount)\n"
                "    for i in range(f.tracecount):\n"
                "        print(f.header[i][segyio.TraceField.TRACE_SEQUENCE_LINE])\n"
                "        print(' '.join(repr(float(v)) for v in f.trace[i]))\n");
  // The cd makes the script's relative OUT.SGY resolve, and stderr is kept for the failure
  // message.
  std::string cmd = "cd '" + dir.path + "' && " + kPython + " check.py > out.txt 2> err.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadFileText(dir.File("err.txt"));
  std::istringstream in(ReadFileText(dir.File("out.txt")));
  int ns = 0, interval = 0, fmt = 0, count = 0;
  in >> ns >> interval >> fmt >> count;
  EXPECT_EQ(ns, samples);
  EXPECT_EQ(interval, 250);
  EXPECT_EQ(fmt, c.out_format);
  // Stacking by 2 turns the 6 input traces into 3.
  ASSERT_EQ(count, traces / 2);

  // The samples segyio decodes are the ones in the file, where this suite
  // put them: trace t after the reel header and t whole traces.
  std::vector<uint8_t> file = ReadFileBytes(dir.File("OUT.SGY"));
  // Samples are 2 bytes for Int16 and 4 bytes for the Int32 and float cases.
  const int sb = c.out_format == kSgyFormatInt16 ? 2 : 4;
  const size_t trace_bytes = 240 + size_t(sb) * samples;
  // For Int16, trace_bytes is 240 + 2 * 64 = 368, so the file must be 3600 + 368 * 3 = 4704 bytes.
  ASSERT_EQ(file.size(), 3600 + trace_bytes * size_t(count));
  for (int t = 0; t < count; ++t) {
    int seq = 0;
    in >> seq;
    EXPECT_EQ(seq, 2 * t + 1);  // the header of the first trace of the stacked pair
    for (int i = 0; i < samples; ++i) {
      double v = 0;
      in >> v;
      // The offset skips the 3600-byte reel header, t whole traces, this trace's 240-byte header
      // and i samples.
      const uint8_t* p = file.data() + 3600 + size_t(t) * trace_bytes + 240 + size_t(i) * sb;
      double mine = sb == 2 ? GetLeI16(p) : c.out_format == kSgyFormatInt32 ? GetLeI32(p) : GetLeF32(p);
      // Equality is exact: segyio's decoded value must equal the raw little-endian value read
      // here.
      ASSERT_EQ(v, mine) << "trace " << t << " sample " << i;
    }
  }
  // The stream must still be good, so every number the script printed was parsed.
  EXPECT_TRUE(in.good());
}

// Each instance is named after its Case's name.
INSTANTIATE_TEST_SUITE_P(Formats, WaveworkSegyioCheck,
                         testing::Values(Case{"Int16", 3, 3}, Case{"Int32", 2, 2},
                                         Case{"FloatCodeOneWrittenAsFive", 1, 5}),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
