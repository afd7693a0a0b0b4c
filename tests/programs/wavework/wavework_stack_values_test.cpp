// WAVEWORK's stacked outputs state the spacing and rates of the traces they
// hold, as TRACEPACK's outputs of the same stack do: half the traces per
// second (a DZT's scans per second and per metre), twice the step, the
// positions of the line's first and last traces.  TRACEWARP, placing the
// stacked traces by their header's step, then puts each at its true place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "converted_files.h"
#include "fixtures.h"
#include "radarfile.h"
#include "segy_builder.h"
#include "testsupport.h"

namespace {

// A line of 11 traces a quarter metre apart from 1.5 m, 64 traces a second,
// a mark every half metre.  Stacked by 2: five pairs and the last trace
// alone, six traces half a metre apart, 32 a second.
constexpr int kTraces = 11;
constexpr int kStack = 2;
constexpr int kStacked = (kTraces + kStack - 1) / kStack;
constexpr int kSamples = 64;
constexpr double kStart = 1.5, kStep = 0.25, kRate = 64.0, kMetersPerMark = 0.5;
constexpr double kFinal = kStart + (kTraces - 1) * kStep;

// Every sample of trace t after its header words and marks: the trace's
// own level, so that a stacked or binned trace shows which traces it holds
// (the mean of a pair is a whole number).
int64_t Level(int t) { return 1000 * (t - 5); }

GprHeaderValues LineValues() {
  GprHeaderValues v = MakeHeaderValues();
  v.num_traces = kTraces, v.num_samples = kSamples, v.total_time_ns = 63;
  v.start_pos = kStart, v.final_pos = kFinal, v.step_size = kStep;
  v.traces_per_sec = kRate;
  v.meters_per_mark = kMetersPerMark;
  return v;
}

void WriteDt1Line(const std::string& dir) {
  std::vector<uint8_t> bytes;
  for (int t = 0; t < kTraces; ++t) {
    uint8_t hdr[kSsTraceHdrBytes] = {};
    PutLeF32(hdr + 4 * kSsTraceNum, float(t));
    PutLeF32(hdr + 4 * kSsPosition, float(kStart + t * kStep));
    PutLeF32(hdr + 4 * kSsSamples, float(kSamples));
    PutLeF32(hdr + 4 * kSsBytesPerSample, 2.0f);
    PutLeF32(hdr + 4 * kSsAuxTraceNum, float(t));
    PutLeF32(hdr + 4 * kSsTimeWindow, 63.0f);
    bytes.insert(bytes.end(), hdr, hdr + sizeof hdr);
    const std::vector<uint8_t> s = EncodeSamples(ELEM_S16, std::vector<int64_t>(kSamples, Level(t)));
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  WriteFileBytes(dir + "/IN.DT1", bytes);
  ASSERT_EQ(SaveSsHdFile(LineValues(), (dir + "/IN.HD").c_str(), SsHdLayout::kLabelled), 0);
}

void WriteSegyLine(const std::string& dir) {
  SegyReelHdr reel;
  ASSERT_EQ(SetSgyFileHeader(LineValues(), "", kSgyFormatInt16, &reel), 0);
  std::vector<SegyTestTrace> traces(kTraces);
  for (int t = 0; t < kTraces; ++t) {
    SetSgyTraceHeader(t + 1, 0.5, 0.0, kStart + t * kStep, 0, kSamples, 1000, &traces[size_t(t)].hdr);
    traces[size_t(t)].samples = EncodeSamples(ELEM_S16, std::vector<int64_t>(kSamples, Level(t)));
  }
  WriteSegyTestFile(dir + "/IN.SGY", reel, traces, kSgyFormatInt16, false);
}

void WriteDztLine(const std::string& dir) {
  DztFixture f;
  f.samples = kSamples;
  f.traces = kTraces;
  f.range_ns = 63.0f;
  f.edit = [](DztHdr& h, int) {
    h.set_rh_sps(float(kRate));
    h.set_rh_spm(float(1.0 / kStep));
    h.set_rh_mpm(float(kMetersPerMark));
  };
  TraceValues scans;
  for (int t = 0; t < kTraces; ++t) {
    std::vector<int64_t> scan(kSamples, 32768 + Level(t));
    scan[0] = 0xFFFF, scan[1] = 0xF100;
    scans.push_back(scan);
  }
  WriteDztValues(dir + "/IN.DZT", {MakeDztHeader(f, 0)}, ELEM_U16, {scans});
}

// What an output's headers state of its traces' spacing and rates, as the
// library's file description gives them (a DT1's or SEG-Y file's traces per
// metre are those of its step).
struct Stated {
  int64_t traces = 0;
  double rate = 0.0, per_metre = 0.0, metres_per_mark = 0.0;
  std::optional<double> start, final_pos, step;  // DT1 and SEG-Y
};

Stated ReadStated(const std::string& path) {
  Stated s;
  GprFileFacts f;
  EXPECT_EQ(GetGprFileFacts(path.c_str(), 0, nullptr, &f), 0) << path;
  s.traces = f.traces;
  s.rate = f.traces_per_sec, s.per_metre = f.traces_per_meter, s.metres_per_mark = f.meters_per_mark;
  if (!IsDztFormat(f.storage_format)) s.start = f.start_pos, s.final_pos = f.final_pos, s.step = f.step_size;
  return s;
}

void ExpectStated(const Stated& got, const Stated& want, const std::string& who) {
  SCOPED_TRACE(who);
  EXPECT_EQ(got.traces, want.traces);
  EXPECT_NEAR(got.rate, want.rate, 1e-5) << "traces per second";
  EXPECT_NEAR(got.per_metre, want.per_metre, 1e-5) << "traces per metre";
  EXPECT_NEAR(got.metres_per_mark, want.metres_per_mark, 1e-5) << "metres per mark";
  ASSERT_EQ(got.step.has_value(), want.step.has_value());
  if (want.step) {
    EXPECT_NEAR(*got.start, *want.start, 1e-5) << "first position";
    EXPECT_NEAR(*got.final_pos, *want.final_pos, 1e-5) << "final position";
    EXPECT_NEAR(*got.step, *want.step, 1e-5) << "step";
  }
}

TraceValues StoredTraces(const std::string& path, int format) {
  if (format == DT1) return ReadDt1Content(path).traces;
  return ReadSegyContent(path).traces;
}

struct LineCase {
  const char* name;
  const char* ext;
  int format;
  std::function<void(const std::string& dir)> write;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// Each case writes its line as IN.<ext> into its folder and stacks it by 2
// with WAVEWORK into W.<ext>.
class WaveworkStackValues : public ::testing::TestWithParam<LineCase> {
 protected:
  void SetUp() override {
    const LineCase& c = GetParam();
    c.write(dir.path);
    WriteFileText(dir.File("WW.CMD"), "batch = \"TRUE\"\nnum_input_files = 1\ninput_filelist[] = " + in +
                                          "\noutput_filelist[] = " + stacked + "\nstack = 2\n");
    const RunResult r = RunProgram("wavework", {"WW.CMD"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  TempDir dir;
  const std::string in = std::string("IN.") + GetParam().ext, stacked = std::string("W.") + GetParam().ext;
};

TEST_P(WaveworkStackValues, StateTheSpacingAndRatesOfTheStackedTraces) {
  const LineCase& c = GetParam();
  const std::string packed = std::string("T.") + c.ext;
  const RunResult r = RunProgram("tracepack", {in, packed, "-1", "-1", "2"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  Stated want;
  want.traces = kStacked;
  want.rate = kRate / kStack;
  want.per_metre = 1.0 / (kStack * kStep);
  want.metres_per_mark = kMetersPerMark;  // the marks stay where they were
  if (!IsDztFormat(c.format)) want.start = kStart, want.final_pos = kFinal, want.step = kStack * kStep;
  ExpectStated(ReadStated(dir.File(stacked)), want, "WAVEWORK");
  ExpectStated(ReadStated(dir.File(packed)), want, "TRACEPACK");
}

// A DT1 or SEG-Y line is placed by its header's step: bins half a step wide
// at the stacked traces' spacing hold one stacked trace each, in order.
TEST_P(WaveworkStackValues, PlaceTheStackedTracesAtTheirTrueSpacingByTheHeaderStep) {
  const LineCase& c = GetParam();
  if (IsDztFormat(c.format)) GTEST_SKIP() << "a DZT states no step: TRACEWARP places it by marks";
  const std::string warped = std::string("B.") + c.ext;
  const double spacing = kStack * kStep;
  WriteFileText(dir.File("TW.CMD"), "batch = \"TRUE\"\ndat_infilename = \"" + stacked +
                                        "\"\nmrk_infilename = \"\"\nxyz_infilename = \"\"\ndat_outfilename = \"" +
                                        warped + "\"\nspatial_dir = 0\nspatial_start = 0\nspatial_stop = " +
                                        std::to_string((kStacked - 1) * spacing) + "\nspatial_step = " +
                                        std::to_string(spacing) + "\nbin_size = " + std::to_string(spacing / 2) +
                                        "\n");
  const RunResult r = RunProgram("tracewarp", {"TW.CMD"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  // Stacked trace i holds input traces 2i and 2i + 1 (the last one alone).
  TraceValues want;
  for (int i = 0; i < kStacked; ++i) {
    const int a = kStack * i, b = std::min(a + kStack, kTraces) - 1;
    want.push_back(std::vector<int64_t>(kSamples, (Level(a) + Level(b)) / 2));
  }
  EXPECT_EQ(StoredTraces(dir.File(stacked), c.format), want) << "WAVEWORK's stacked traces";
  EXPECT_EQ(StoredTraces(dir.File(warped), c.format), want) << "TRACEWARP's bins of them";
}

INSTANTIATE_TEST_SUITE_P(Lines, WaveworkStackValues,
                         ::testing::Values(LineCase{"Dt1", "DT1", DT1, WriteDt1Line},
                                           LineCase{"Segy", "SGY", SEGY, WriteSegyLine},
                                           LineCase{"Dzt", "DZT", DZT, WriteDztLine}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
