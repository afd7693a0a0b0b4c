// FORMSWAP's SEG-Y outputs read by segyio, an independent SEG-Y reader.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "converted_files.h"
#include "fixtures.h"
#include "formswap_samples.h"
#include "python_check.h"
#include "testsupport.h"

namespace {

// Selects the input: a DZT fixture, or a raw file described entirely by the command file.
struct SegyioCase {
  const char* name;
  bool dzt_input;  // else a user-defined raw file of unsigned 12-bit samples
};
void PrintTo(const SegyioCase& c, std::ostream* os) { *os << c.name; }

class FormswapSegyioCheck : public testing::TestWithParam<SegyioCase> {
 protected:
  // Skips rather than fails when python3 or the segyio module cannot be loaded.
  void SetUp() override {
    if (!PythonHasModules("segyio")) GTEST_SKIP() << "python3 or segyio missing";
  }
};

// Both inputs give 30 traces of 256 samples over a 51 ns window. The expected signed 16-bit
// samples are derived independently, then compared with what segyio reads from OUT.SGY.
TEST_P(FormswapSegyioCheck, SegyioReadsTheConvertedFile) {
  const SegyioCase& c = GetParam();
  TempDir dir;
  const int samples = 256, traces = 30;
  TraceValues expected(traces, std::vector<int64_t>(samples, 0));
  std::string cmd = "batch = \"TRUE\"\nnum_input_files = 1\noutput_filelist[] = OUT.SGY\n";
  if (c.dzt_input) {
    DztFixture desc;
    desc.samples = samples;
    desc.traces = traces;
    desc.range_ns = 51.0f;
    WriteFileBytes(dir.File("IN.DZT"), MakeDztFile(desc));
    // The fixture is read back to get its real sample values, and each is converted as unsigned
    // 16-bit to signed 16-bit.
    DztContent in = ReadDztContent(dir.File("IN.DZT"));
    ASSERT_EQ(in.status, 0);
    for (int t = 0; t < traces; ++t)
      for (int i = 0; i < samples; ++i)
        expected[size_t(t)][size_t(i)] =
            ConvertSampleValue(-2, in.traces[size_t(t)][size_t(i)], SampleTarget::kSigned16);
    cmd += "input_filelist[] = IN.DZT\n";
  } else {
    TraceValues raw(traces, std::vector<int64_t>(samples, 0));
    for (int t = 0; t < traces; ++t)
      for (int i = 0; i < samples; ++i) {
        // The pattern stays within 0..4095 and differs between traces and samples. Each value is
        // stored as (v-2048)*16, for example 4095 becoming 32752.
        raw[size_t(t)][size_t(i)] = (t * 97 + i * 31) % 4096;
        expected[size_t(t)][size_t(i)] = (raw[size_t(t)][size_t(i)] - 2048) * 16;
      }
    WriteRawValues(dir.File("IN.RAW"), -5, 64, 8, raw);
    cmd += "input_filelist[] = IN.RAW\nother_format = \"TRUE\"\ninput_datatype = -5\nfile_header_bytes = 64\n"
           "trace_header_bytes = 8\nin_samps_per_trace = 256\nin_time_window = 51\ntimezero_sample = 10\n";
  }
  WriteFileText(dir.File("job.cmd"), cmd);
  RunResult r = RunProgram("formswap", {"job.cmd"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out;

  // segyio reads the file as little-endian, ignoring geometry. The first line printed holds sample
  // count, interval, format and trace count; each trace then gives its header fields on one line
  // and its samples on the next.
  std::string script =
      "import segyio\n"
      "with segyio.open('" + dir.File("OUT.SGY") + "', ignore_geometry=True, endian='little') as f:\n"
      "    print(len(f.samples), f.bin[segyio.BinField.Interval], f.bin[segyio.BinField.Format], f.tracecount)\n"
      "    for i in range(f.tracecount):\n"
      "        h = f.header[i]\n"
      "        print(h[segyio.TraceField.TRACE_SEQUENCE_LINE], h[segyio.TraceField.TRACE_SAMPLE_COUNT],"
      " h[segyio.TraceField.TRACE_SAMPLE_INTERVAL], h[segyio.TraceField.LagTimeA])\n"
      "        print(' '.join(str(int(v)) for v in f.trace[i]))\n";
  std::string out;
  ASSERT_TRUE(RunPython(dir, script, &out));
  std::istringstream in(out);
  int ns = 0, interval = 0, format = 0, count = 0;
  in >> ns >> interval >> format >> count;
  EXPECT_EQ(ns, samples);
  EXPECT_EQ(interval, 200);  // 51 ns over 255 intervals, in picoseconds
  // SEG-Y format code 3 is 2-byte signed integer samples.
  EXPECT_EQ(format, 3);
  ASSERT_EQ(count, traces);
  for (int t = 0; t < traces; ++t) {
    int seq = -1, tns = 0, tint = 0, lag = -1;
    in >> seq >> tns >> tint >> lag;
    // Trace sequence numbers are expected to start at 0, not 1.
    EXPECT_EQ(seq, t);
    EXPECT_EQ(tns, samples);
    EXPECT_EQ(tint, 200);
    EXPECT_EQ(lag, c.dzt_input ? 0 : 2);  // 10 samples of 0.2 ns
    for (int i = 0; i < samples; ++i) {
      long v = 0;
      in >> v;
      ASSERT_EQ(v, expected[size_t(t)][size_t(i)]) << "trace " << t << " sample " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, FormswapSegyioCheck,
                         testing::Values(SegyioCase{"FromDzt", true}, SegyioCase{"FromUserDefined12Bit", false}),
                         [](const testing::TestParamInfo<SegyioCase>& i) { return std::string(i.param.name); });

}  // namespace
