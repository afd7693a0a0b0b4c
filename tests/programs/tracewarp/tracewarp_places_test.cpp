// TRACEWARP's DT1 and SEG-Y trace headers state the bins they hold: each
// output trace's number and position read back through the library agree
// with the XYZ file the run writes and with the header's start and step,
// not with the last input trace that fell into the bin.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

struct PlaceCase {
  const char* name;
  const char* format;  // surveygen's --format for a line placed by its header's step; "" for a
                       // fixture without a step, placed by MRK and XYZ files
  const char* ext;
  int dir;             // spatial_dir
  double start, stop, step;
  bool big_endian = false;  // of a SEG-Y fixture
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class TracewarpTracePlaces : public testing::TestWithParam<PlaceCase> {};

// Trace number and position as the output's trace header states them.
struct HeaderPlace {
  double number = -1, position = -1;
};

HeaderPlace PlaceOfTrace(const GprFileFacts& facts, const uint8_t* trace) {
  HeaderPlace p;
  if (facts.storage_format == DT1) {
    p.number = GetLeF32(trace + 4 * kSsTraceNum);
    p.position = GetLeF32(trace + 4 * kSsPosition);
    EXPECT_EQ(GetLeF32(trace + 4 * kSsAuxTraceNum), p.number);
  } else {
    p.number = GetLeI32(trace + kStrTraceSeqLine);
    EXPECT_EQ(GetLeI32(trace + kStrTraceSeqReel), p.number);
    EXPECT_EQ(GetLeI32(trace + kStrFieldRecord), p.number);
    const int scalar = GetLeI16(trace + kStrCoordScalar);
    const double stored = GetLeI32(trace + kStrSrcX);
    p.position = scalar < 0 ? stored / -scalar : scalar > 0 ? stored * scalar : stored;
  }
  return p;
}

TEST_P(TracewarpTracePlaces, HeadersStateTheirBins) {
  const PlaceCase& c = GetParam();
  TempDir dir;
  const std::string input = std::string("L.") + c.ext, output = std::string("W.") + c.ext;
  std::string cmd = "batch = 1\ndat_infilename = \"" + input + "\"\ndat_outfilename = \"" + output + "\"\n" +
                    FormatText("spatial_dir = %d\nspatial_start = %.17g\nspatial_stop = %.17g\nspatial_step = %.17g\n",
                               c.dir, c.start, c.stop, c.step);
  if (*c.format != '\0') {
    RunResult g = RunProgram("surveygen", {std::string("--format=") + c.format, "--traces=200", "--step=0.25",
                                           "--seed=11", input},
                             dir.path);
    ASSERT_EQ(g.status, 0) << g.out << g.err;
  } else {
    // Uneven ticks: the traces lie closer together after trace 40.
    if (std::string(c.ext) == "DT1") {
      Dt1Fixture d;
      d.traces = 80;
      d.samples = 60;
      d.step = 0.0;
      WriteDt1WithCompanionHd(dir.File(input), d);
    } else {
      SegyFixture s;
      s.big_endian = c.big_endian;
      s.format = 2;
      s.samples = 48;
      s.traces = 80;
      WriteFileBytes(dir.File(input), MakeSegyFile(s));
    }
    WriteFileText(dir.File("L.MRK"), "3\n0\n40\n79\n");
    WriteFileText(dir.File("L.XYZ"), c.dir == 0 ? "3\n0 5 101.5\n2 5 101.5\n3.2 5 101.5\n"
                                                : "3\n7 0 101.5\n7 2 101.5\n7 3.2 101.5\n");
    cmd += "mrk_infilename = \"L.MRK\"\nxyz_infilename = \"L.XYZ\"\n";
  }
  WriteFileText(dir.File("job.cmd"), cmd);
  RunResult r = RunProgram("tracewarp", {"job.cmd"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out;

  GprFileFacts facts;
  ASSERT_EQ(GetGprFileFacts(dir.File(output).c_str(), 0, nullptr, &facts), 0);
  const int64_t nb = std::llround((c.stop - c.start) / c.step) + 1;
  ASSERT_EQ(facts.traces, nb);
  std::vector<uint8_t> bytes(size_t(facts.traces * facts.trace_bytes));
  GprTraceReader reader;
  ASSERT_EQ(reader.Open(dir.File(output).c_str(), facts), 0);
  ASSERT_EQ(reader.ReadGrid(GprGridView{bytes.data(), facts.traces, facts.trace_bytes, 1}, 0, facts.traces), 0);
  int n = 0;
  std::vector<std::array<double, 3>> xyz;
  ASSERT_EQ(GetXyzData(dir.File("W.XYZ").c_str(), &n, &xyz), 0);
  ASSERT_EQ(int64_t(xyz.size()), nb);
  const double start = facts.storage_format == DT1 ? facts.hd.start_pos : facts.start_pos;
  const double step = facts.storage_format == DT1 ? facts.hd.step_size : facts.step_size;
  // A DT1 header holds 32-bit floats, a SEG-Y header millimetres.
  const double tolerance = facts.storage_format == DT1 ? 1e-5 : 5e-4;
  for (int64_t b = 0; b < nb; ++b) {
    const HeaderPlace p = PlaceOfTrace(facts, bytes.data() + size_t(b * facts.trace_bytes));
    EXPECT_EQ(p.number, double(b)) << "trace " << b;
    EXPECT_NEAR(p.position, xyz[size_t(b)][size_t(c.dir)], tolerance) << "trace " << b;
    EXPECT_NEAR(p.position, start + double(b) * step, tolerance) << "trace " << b;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TracewarpTracePlaces,
    testing::Values(PlaceCase{"Dt1ByHeaderStep", "dt1", "DT1", 0, 0.0, 49.5, 0.75},
                    PlaceCase{"SegyByHeaderStep", "segy", "SGY", 0, 0.0, 49.5, 0.75},
                    PlaceCase{"Dt1ByMarks", "", "DT1", 0, 0.2, 3.0, 0.1},
                    PlaceCase{"Dt1ByMarksAlongY", "", "DT1", 1, 0.2, 3.0, 0.1},
                    PlaceCase{"SegyByMarksBigEndian", "", "SGY", 0, 0.2, 3.0, 0.1, true},
                    PlaceCase{"SegyByMarksAlongY", "", "SGY", 1, 0.2, 3.0, 0.1}),
    [](const testing::TestParamInfo<PlaceCase>& i) { return std::string(i.param.name); });

}  // namespace
