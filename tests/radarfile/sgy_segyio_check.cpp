// SEG-Y files of the suite against segyio, an independent reader and writer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "radarfile.h"
#include "python_check.h"
#include "segy_builder.h"
#include "testsupport.h"

namespace {

bool SegyioAvailable() { return PythonHasModules("segyio"); }

// Each test takes a SEG-Y data sample format code: 3, 2 and 5 from the instantiation below. SetUp
// skips rather than fails when python3 or the segyio module is absent, because both directions
// need a running segyio.
class SegyioCheck : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!SegyioAvailable()) GTEST_SKIP() << "python3 or segyio missing";
  }
};


// The suite's writer makes the file and segyio reads it back. The script prints one summary line
// and then, for each trace, a line of header words and a line of samples, which the stream below
// reads back in that same order.
TEST_P(SegyioCheck, SegyioReadsTheSuitesLittleEndianFile) {
  const int format = GetParam();
  TempDir t;
  const int samples = 50, ntraces = 4;
  SegyReelHdr reel;
  std::string long_title(60, 'W');
  GprHeaderValues v;
  v.day = 25, v.month = 12, v.year = 97;
  v.num_traces = ntraces, v.num_samples = samples, v.time_zero_sample = 3, v.total_time_ns = 49;
  v.start_pos = 0.0, v.final_pos = 1.5, v.step_size = 0.5, v.pos_units = "metres";
  v.ant_freq = 250.0, v.ant_sep = 1.0, v.pulser_voltage = 400.0, v.num_stacks = 32;
  v.survey_mode = "Reflection", v.proc_hist = "dewow\n", v.source_filename = "LINE.DT1";
  v.job_number = "J1", v.title1 = "Line A", v.title2 = long_title;
  ASSERT_EQ(SetSgyFileHeader(v, nullptr, format, &reel), 0);
  std::vector<SegyTestTrace> traces(ntraces);
  for (int i = 0; i < ntraces; ++i) {
    // The expectations below show each position given here coming back 1000 times larger: 0.5·i as
    // SourceX 500·i, 2.5 as elevation 2500 and 1.0 as offset 1000. The sample interval 1000 is
    // stored as given.
    SetSgyTraceHeader(i + 1, 1.0, 2.5, 0.5 * i, 0, samples, 1000, &traces[size_t(i)].hdr);
    traces[size_t(i)].samples = SegyTestSamples(format, samples, i + 1);
  }
  WriteSegyTestFile(t.File("LINE.SGY"), reel, traces, format, false);

  // repr(float(v)) prints a value that parses back exactly, so the exact ASSERT_EQ on samples
  // below works for the float format too.
  std::string script =
      "import segyio\n"
      "with segyio.open('" + t.File("LINE.SGY") + "', ignore_geometry=True, endian='little') as f:\n"
      "    print(len(f.samples), f.bin[segyio.BinField.Interval], f.bin[segyio.BinField.Format],"
      " f.tracecount)\n"
      "    for i in range(f.tracecount):\n"
      "        h = f.header[i]\n"
      "        print(h[segyio.TraceField.TRACE_SEQUENCE_LINE], h[segyio.TraceField.SourceX],"
      " h[segyio.TraceField.ReceiverGroupElevation], h[segyio.TraceField.offset],"
      " h[segyio.TraceField.TRACE_SAMPLE_COUNT], h[segyio.TraceField.TRACE_SAMPLE_INTERVAL],"
      " h[segyio.TraceField.TraceIdentificationCode])\n"
      "        print(' '.join(repr(float(v)) for v in f.trace[i]))\n";
  std::string out;
  ASSERT_TRUE(RunPython(t, script, &out));
  std::istringstream in(out);
  int ns = 0, interval = 0, fmt = 0, count = 0;
  in >> ns >> interval >> fmt >> count;
  EXPECT_EQ(ns, samples);
  EXPECT_EQ(interval, 1000);
  EXPECT_EQ(fmt, format);
  ASSERT_EQ(count, ntraces);
  for (int i = 0; i < ntraces; ++i) {
    long seq, srcx, elev, offset, nsamp, dt, id;
    in >> seq >> srcx >> elev >> offset >> nsamp >> dt >> id;
    EXPECT_EQ(seq, i + 1);
    EXPECT_EQ(srcx, 500 * i);
    EXPECT_EQ(elev, 2500);
    EXPECT_EQ(offset, 1000);
    EXPECT_EQ(nsamp, samples);
    EXPECT_EQ(dt, 1000);
    EXPECT_EQ(id, 100);
    for (int s = 0; s < samples; ++s) {
      double v = 0;
      in >> v;
      // The samples SegyTestSamples wrote are expected to be (i+1)·100 + s − 7, and half that for
      // format 5. For example, trace 0 sample 0 is 93 (46.5 for format 5) and trace 3 sample 49 is
      // 442.
      double expect = (i + 1) * 100 + s - 7;
      if (format == 5) expect *= 0.5;
      ASSERT_EQ(v, expect) << "trace " << i << " sample " << s;
    }
  }
}

// The reverse direction: segyio writes a big-endian file, and the suite's reader must take its
// byte order, trace count, reel fields, trace header words and samples.
TEST_P(SegyioCheck, SuiteReadsABigEndianFileWrittenBySegyio) {
  const int format = GetParam();
  TempDir t;
  // The numpy element type must match the format code so that segyio stores the samples at that
  // width: 3 is int16, 2 is int32 and the rest are float32.
  std::string dtype = format == 3 ? "int16" : format == 2 ? "int32" : "float32";
  std::string script =
      "import numpy as np, segyio\n"
      "layout = segyio.spec()\n"
      "layout.format = " + std::to_string(format) + "\n"
      "layout.samples = list(range(30))\n"
      "layout.tracecount = 5\n"
      "layout.endian = 'big'\n"
      "with segyio.create('" + t.File("BE.SGY") + "', layout) as f:\n"
      "    f.bin.update(hdt=250, hns=30, format=" + std::to_string(format) + ")\n"
      "    for i in range(5):\n"
      "        f.header[i] = {segyio.TraceField.TRACE_SEQUENCE_LINE: i + 1,"
      " segyio.TraceField.SourceX: -1000 * i, segyio.TraceField.TRACE_SAMPLE_COUNT: 30,"
      " segyio.TraceField.TRACE_SAMPLE_INTERVAL: 250, segyio.TraceField.CoordinateUnits: 1,"
      " segyio.TraceField.YearDataRecorded: 1997}\n"
      "        f.trace[i] = (np.arange(30) * 3 - 40 + 100 * i).astype(np." + dtype + ")\n";
  std::string out;
  ASSERT_TRUE(RunPython(t, script, &out));

  int order = 0;
  int64_t count = 0;
  SegyReelHdr reel;
  // ReadSegyReelHdr reports order 1 for this big-endian file and counts 5 traces from the file.
  ASSERT_EQ(ReadSegyReelHdr(t.File("BE.SGY").c_str(), &order, &count, &reel), 0);
  EXPECT_EQ(order, 1);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(reel.SamplesPerTrace(), 30);
  EXPECT_EQ(reel.I16(kSgySampleInterval), 250);
  EXPECT_EQ(reel.FormatCode(), format);

  FILE* fp = std::fopen(t.File("BE.SGY").c_str(), "rb");
  ASSERT_NE(fp, nullptr);
  // The reel header is read from fp first, so the GetSegyTrace calls that follow read the five
  // traces in sequence.
  ASSERT_EQ(GetSegyReelHdr(&order, &count, &reel, fp), 0);
  int width = SegyBytesPerSample(format);
  for (int i = 0; i < 5; ++i) {
    SegyTraceHdr th;
    // The buffer holds exactly 30 samples of the format's width, and its size is passed as the
    // capacity GetSegyTrace may fill.
    std::vector<uint8_t> buf(size_t(30 * width));
    ASSERT_EQ(GetSegyTrace(order, format, int64_t(buf.size()), 30, &th, buf.data(), fp), 0);
    EXPECT_EQ(th.I32(kStrTraceSeqLine), i + 1);
    EXPECT_EQ(th.I32(kStrSrcX), -1000 * i);
    EXPECT_EQ(th.U16(kStrSamples), 30);
    EXPECT_EQ(th.U16(kStrSampleInterval), 250);
    EXPECT_EQ(th.I16(kStrCoordUnits), 1);
    EXPECT_EQ(th.I16(kStrYear), 1997);
    for (int s = 0; s < 30; ++s) {
      double expect = s * 3 - 40 + 100 * i;
      const uint8_t* p = buf.data() + s * width;
      // The samples are decoded with the little-endian readers, so GetSegyTrace must leave them in
      // little-endian order although the file holds them big-endian. For example, trace 1 sample 2
      // is 2·3 − 40 + 100 = 66.
      double got = format == 3 ? GetLeI16(p) : format == 2 ? GetLeI32(p) : GetLeF32(p);
      ASSERT_EQ(got, expect) << "trace " << i << " sample " << s;
    }
  }
  std::fclose(fp);
}

// Test names end in "format3", "format2" and "format5" after the parameter.
INSTANTIATE_TEST_SUITE_P(Formats, SegyioCheck, ::testing::Values(3, 2, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "format" + std::to_string(info.param);
                         });

}  // namespace
