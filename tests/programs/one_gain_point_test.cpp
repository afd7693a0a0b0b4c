// A current unit's range gain of one point (one level for the whole trace)
// goes through every writer: FORMSWAP states it in the HD file and the SEG-Y
// cards it makes of such a line ("NUMBER OF GAIN PTS = 1"), and every program
// that writes an output like that input states the one point again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "converted_files.h"
#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

constexpr float kGain = 12.5f;
constexpr int kGainSamples = 24, kGainTraces = 10;

// The gain an HD file or the SEG-Y cards state, read as text: the count of
// the "NUMBER OF GAIN PTS" line (-1 without one) and the numbers of the
// "GAIN POINTS (db) =" lines.
struct StatedGain {
  int count = -1;
  std::vector<double> points;
};

StatedGain StatedGainOfLines(const std::string& text) {
  StatedGain g;
  const std::string count_key = "NUMBER OF GAIN PTS", key = "GAIN POINTS (db) =";
  const size_t c = text.find(count_key);
  if (c != std::string::npos) {
    const size_t eq = text.find('=', c);
    if (eq != std::string::npos) g.count = std::atoi(text.c_str() + eq + 1);
  }
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    const size_t end = text.find('\n', at);
    const std::string numbers = text.substr(at + key.size(), end == std::string::npos ? end : end - at - key.size());
    const char* p = numbers.c_str();
    for (char* next = nullptr;; p = next) {
      const double v = std::strtod(p, &next);
      if (next == p) break;
      g.points.push_back(v);
    }
  }
  return g;
}

StatedGain GainOfOutput(const TempDir& dir, const std::string& name) {
  const std::string ext = name.substr(name.rfind('.'));
  if (ext == ".SGY") {
    const SegyContent c = ReadSegyContent(dir.File(name));
    std::string cards;
    for (int k = 1; k <= kSegyCardCount; ++k) cards += std::string(c.reel.Card(k), kSegyCardWidth) + "\n";
    return StatedGainOfLines(cards);
  }
  if (ext == ".DT1") return StatedGainOfLines(ReadFileText(dir.File(name.substr(0, name.size() - 4) + ".HD")));
  // DZT: the header's range-gain block.
  const DztContent c = ReadDztContent(dir.File(name));
  const std::vector<float> gain = CopyDztHdrBlocks(c.hdr, DZT_HDR_BYTES, 0, 1024, 0).gain;
  StatedGain g;
  g.count = int(gain.size());
  g.points.assign(gain.begin(), gain.end());
  return g;
}

// FORMSWAP's LINE.SGY or LINE.DT1 (with LINE.HD) of a current unit's line
// whose range gain is one point, with MRK and XYZ files for TRACEWARP.
void WriteGainInput(const TempDir& dir, const std::string& input) {
  WriteFileBytes(dir.File("IN.DZT"), MakeDztFile(CurrentUnitDzt32(kGainSamples, kGainTraces, {kGain})));
  WriteFileText(dir.File("conv.cmd"),
                "batch = 1\nnum_input_files = 1\ninput_filelist[] = IN.DZT\noutput_filelist[] = " + input + "\n");
  const RunResult r = RunProgram("formswap", {"conv.cmd"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  WriteFileText(dir.File("LINE.MRK"), "3\n0\n5\n9\n");
  WriteFileText(dir.File("LINE.XYZ"), "3\n0 0 0\n0.5 0 0\n0.9 0 0\n");
}

struct GainCase {
  const char* name;
  const char* program;
  const char* input;   // LINE.SGY or LINE.DT1
  const char* output;  // OUT.SGY, OUT.DT1 or OUT.DZT
  // Command-line arguments after the names; a null list runs job.cmd.
  std::vector<std::string> args;
};
void PrintTo(const GainCase& c, std::ostream* os) { *os << c.name; }

class OneGainPoint : public testing::TestWithParam<GainCase> {};

TEST_P(OneGainPoint, EveryWriterStatesIt) {
  const GainCase& c = GetParam();
  TempDir dir;
  WriteGainInput(dir, c.input);
  if (HasFatalFailure()) return;
  // The input states the one point.
  const StatedGain in = GainOfOutput(dir, c.input);
  ASSERT_EQ(in.count, 1);
  ASSERT_EQ(in.points, std::vector<double>{kGain});

  const std::string program = c.program;
  std::vector<std::string> args;
  if (program == "tracemix") {
    // The line added to a copy of itself.
    const std::string in = c.input, copy = "COPY" + in.substr(in.rfind('.'));
    WriteFileBytes(dir.File(copy), ReadFileBytes(dir.File(in)));
    if (copy == "COPY.DT1") WriteFileBytes(dir.File("COPY.HD"), ReadFileBytes(dir.File("LINE.HD")));
    args = {c.input, copy, c.output, "/a"};
  } else if (program == "thinout" || program == "flipline" || program == "tracepack") {
    args = {c.input, c.output};
    args.insert(args.end(), c.args.begin(), c.args.end());
  } else if (program == "tracewarp") {
    WriteFileText(dir.File("job.cmd"), std::string("batch = 1\ndat_infilename = \"") + c.input +
                                           "\"\ndat_outfilename = \"" + c.output +
                                           "\"\nmrk_infilename = \"LINE.MRK\"\nxyz_infilename = \"LINE.XYZ\"\n"
                                           "spatial_start = 0\nspatial_stop = 0.9\nspatial_step = 0.1\n");
    args = {"job.cmd"};
  } else {
    WriteFileText(dir.File("job.cmd"), std::string("batch = 1\nnum_input_files = 1\ninput_filelist[] = ") + c.input +
                                           "\noutput_filelist[] = " + c.output + "\n");
    args = {"job.cmd"};
  }
  const RunResult r = RunProgram(c.program, args, dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const StatedGain out = GainOfOutput(dir, c.output);
  EXPECT_EQ(out.count, 1);
  EXPECT_EQ(out.points, std::vector<double>{kGain});
}

INSTANTIATE_TEST_SUITE_P(
    Writers, OneGainPoint,
    testing::Values(GainCase{"ThinoutSegy", "thinout", "LINE.SGY", "OUT.SGY", {"-1", "-1", "1"}},
                    GainCase{"ThinoutDt1", "thinout", "LINE.DT1", "OUT.DT1", {"-1", "-1", "1"}},
                    GainCase{"FliplineSegy", "flipline", "LINE.SGY", "OUT.SGY", {}},
                    GainCase{"FliplineDt1", "flipline", "LINE.DT1", "OUT.DT1", {}},
                    GainCase{"TracepackSegy", "tracepack", "LINE.SGY", "OUT.SGY", {"-1", "-1", "2"}},
                    GainCase{"TracepackDt1", "tracepack", "LINE.DT1", "OUT.DT1", {"-1", "-1", "2"}},
                    GainCase{"TracemixSegy", "tracemix", "LINE.SGY", "OUT.SGY", {}},
                    GainCase{"TracemixDt1", "tracemix", "LINE.DT1", "OUT.DT1", {}},
                    GainCase{"WaveworkSegy", "wavework", "LINE.SGY", "OUT.SGY", {}},
                    GainCase{"WaveworkDt1", "wavework", "LINE.DT1", "OUT.DT1", {}},
                    GainCase{"TracewarpSegy", "tracewarp", "LINE.SGY", "OUT.SGY", {}},
                    GainCase{"TracewarpDt1", "tracewarp", "LINE.DT1", "OUT.DT1", {}},
                    GainCase{"FormswapSegyToDt1", "formswap", "LINE.SGY", "OUT.DT1", {}},
                    GainCase{"FormswapDt1ToSegy", "formswap", "LINE.DT1", "OUT.SGY", {}},
                    GainCase{"FormswapSegyToDzt", "formswap", "LINE.SGY", "OUT.DZT", {}}),
    [](const testing::TestParamInfo<GainCase>& i) { return std::string(i.param.name); });

}  // namespace
