// The sample interval of SEG-Y outputs whose samples keep the spacing of
// their SEG-Y input's (WAVEWORK with or without processing, TRACEWARP,
// FORMSWAP): the reel header's two interval fields and every trace header
// state the interval the input's reel header states, also where a window
// card in whole nanoseconds (340 ns over 425 samples, 801.9 ps) or the
// exact window worked out again would give another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

enum class Input {
  kWindowCard,    // surveygen's 425-sample line: cards with TOTAL TIME WINDOW = 340, 801 ps
  kNoWindowCard,  // the same line with its window card blanked
  kBigEndian100,  // big-endian, no cards, 425 samples of 100 ps
};

struct IntervalCase {
  const char* name;
  const char* program;
  Input input;
  const char* settings;  // the command file after the names
};
void PrintTo(const IntervalCase& c, std::ostream* os) { *os << c.name; }

constexpr int kSamples = 425;
constexpr int kTraces = 30;
constexpr int kReelInterval = 3216, kFieldInterval = 3218, kTraceInterval = 116;

// Writes IN.SGY; returns the interval its reel header states.
int WriteInput(const TempDir& dir, Input input) {
  if (input == Input::kBigEndian100) {
    WriteFileBytes(dir.File("IN.SGY"), MakeSegyFile(SegyFixture{true, 3, kSamples, 100, kTraces}));
    return 100;
  }
  const RunResult g = RunProgram("surveygen", {"--format=segy", "--samples=425", "--window=340",
                                               "--traces=" + std::to_string(kTraces), "IN.SGY"},
                                 dir.path);
  EXPECT_EQ(g.status, 0) << g.out << g.err;
  std::vector<uint8_t> bytes = ReadFileBytes(dir.File("IN.SGY"));
  EXPECT_GE(bytes.size(), size_t(3600));
  if (bytes.size() < 3600) return 0;
  const std::string text(bytes.begin(), bytes.begin() + kSegyTextBytes);
  const size_t card = text.find("TOTAL TIME WINDOW");
  EXPECT_NE(card, std::string::npos) << text;
  if (card == std::string::npos) return 0;
  if (input == Input::kNoWindowCard) {
    const size_t at = card / kSegyCardWidth * kSegyCardWidth;
    std::fill(bytes.begin() + long(at), bytes.begin() + long(at + kSegyCardWidth), uint8_t(' '));
    WriteFileBytes(dir.File("IN.SGY"), bytes);
  }
  return GetLeU16(bytes.data() + kReelInterval);
}

std::string CommandFile(const IntervalCase& c) {
  const std::string program = c.program;
  if (program == "tracewarp")
    return std::string("batch = 1\ndat_infilename = \"IN.SGY\"\ndat_outfilename = \"OUT.SGY\"\n") + c.settings;
  return std::string("batch = 1\nnum_input_files = 1\ninput_filelist[] = IN.SGY\noutput_filelist[] = OUT.SGY\n") +
         c.settings;
}

class SegyOutputInterval : public testing::TestWithParam<IntervalCase> {};

TEST_P(SegyOutputInterval, IsTheInputsInTheReelAndEveryTraceHeader) {
  const IntervalCase& c = GetParam();
  TempDir dir;
  const int want = WriteInput(dir, c.input);
  ASSERT_GT(want, 0);
  WriteFileText(dir.File("job.cmd"), CommandFile(c));
  const RunResult r = RunProgram(c.program, {"job.cmd"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  GprFileFacts facts;
  ASSERT_EQ(GetGprFileFacts(dir.File("OUT.SGY").c_str(), 0, nullptr, &facts), 0);
  ASSERT_EQ(facts.byte_order, 0);
  ASSERT_EQ(facts.samples, kSamples);
  const std::vector<uint8_t> bytes = ReadFileBytes(dir.File("OUT.SGY"));
  EXPECT_EQ(GetLeU16(bytes.data() + kReelInterval), want) << "reel sample interval";
  EXPECT_EQ(GetLeU16(bytes.data() + kFieldInterval), want) << "field sample interval";
  ASSERT_GT(facts.traces, 0);
  ASSERT_EQ(bytes.size(), 3600 + size_t(facts.traces) * size_t(facts.trace_bytes));
  for (int64_t t = 0; t < facts.traces; ++t)
    EXPECT_EQ(GetLeU16(bytes.data() + 3600 + t * facts.trace_bytes + kTraceInterval), want) << "trace " << t;
}

constexpr const char* kWarp = "spatial_start = 0\nspatial_stop = 0.5\nspatial_step = 0.1\n";

INSTANTIATE_TEST_SUITE_P(
    Writers, SegyOutputInterval,
    testing::Values(IntervalCase{"WaveworkUnprocessed", "wavework", Input::kWindowCard, ""},
                    IntervalCase{"WaveworkScaled", "wavework", Input::kWindowCard, "amp_scale = 2\n"},
                    IntervalCase{"WaveworkNoWindowCard", "wavework", Input::kNoWindowCard, ""},
                    IntervalCase{"WaveworkBigEndian", "wavework", Input::kBigEndian100, "amp_scale = 2\n"},
                    IntervalCase{"Tracewarp", "tracewarp", Input::kWindowCard, kWarp},
                    IntervalCase{"TracewarpNoWindowCard", "tracewarp", Input::kNoWindowCard, kWarp},
                    IntervalCase{"Formswap", "formswap", Input::kWindowCard, ""},
                    IntervalCase{"FormswapNoWindowCard", "formswap", Input::kNoWindowCard, ""},
                    IntervalCase{"FormswapBigEndian", "formswap", Input::kBigEndian100, ""}),
    [](const testing::TestParamInfo<IntervalCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// ---------------------------------------------------------------- trace headers that state no interval
// Inputs whose reel header states 94 ps and whose trace headers leave the
// interval at 0, as some recorders write them: every writer's SEG-Y output
// states 94 in its reel header and in every trace header, whether it copies
// the input's trace records (the trace utilities, WAVEWORK, TRACEWARP,
// FORMSWAP's 16-bit copy) or makes its own (FORMSWAP's 32-bit conversion).
constexpr int kBlankInterval = 94;
constexpr int kBlankSamples = 50;
constexpr int kBlankTraces = 12;

struct BlankIntervalCase {
  const char* name;
  const char* program;
  int format;                     // the input's sample-format code
  std::vector<std::string> args;  // the command line; empty: job.cmd with `settings`
  const char* settings = "";
  bool blank = true;  // false: the input's trace headers state the interval
};
void PrintTo(const BlankIntervalCase& c, std::ostream* os) { *os << c.name; }

// A SEG-Y file of `format` samples at 94 ps whose trace headers state no
// interval (unless not `blank`), with a step card so that TRACEWARP places
// its traces.
void WriteBlankIntervalInput(const std::string& path, int format, int shift, bool blank) {
  SegyFixture desc{false, format, kBlankSamples, kBlankInterval, kBlankTraces};
  if (blank) desc.trace_interval_ps = 0;
  std::vector<uint8_t> bytes = MakeSegyFile(desc);
  const std::string card = "C 2 STEP SIZE USED = 0.1";
  std::copy(card.begin(), card.end(), bytes.begin() + kSegyCardWidth);
  const size_t trace_bytes = kSegyTraceHdrBytes + size_t(SegyBytesPerSample(format)) * kBlankSamples;
  for (int t = 0; t < kBlankTraces; ++t) {
    // A second input differs in its samples only.
    uint8_t* h = bytes.data() + kSegyReelHdrBytes + size_t(t) * trace_bytes;
    if (shift != 0) h[kSegyTraceHdrBytes] = uint8_t(h[kSegyTraceHdrBytes] + shift);
  }
  WriteFileBytes(path, bytes);
}

class SegyBlankTraceInterval : public testing::TestWithParam<BlankIntervalCase> {};

TEST_P(SegyBlankTraceInterval, EveryTraceHeaderStatesTheReelsInterval) {
  const BlankIntervalCase& c = GetParam();
  TempDir dir;
  WriteBlankIntervalInput(dir.File("IN.SGY"), c.format, 0, c.blank);
  WriteBlankIntervalInput(dir.File("IN2.SGY"), c.format, 3, c.blank);
  std::vector<std::string> args = c.args;
  if (args.empty()) {
    const std::string program = c.program;
    WriteFileText(dir.File("job.cmd"),
                  program == "tracewarp"
                      ? std::string("batch = 1\ndat_infilename = \"IN.SGY\"\ndat_outfilename = \"OUT.SGY\"\n") + c.settings
                      : std::string("batch = 1\nnum_input_files = 1\ninput_filelist[] = IN.SGY\n"
                                    "output_filelist[] = OUT.SGY\n") +
                            c.settings);
    args = {"job.cmd"};
  }
  const RunResult r = RunProgram(c.program, args, dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  GprFileFacts facts;
  ASSERT_EQ(GetGprFileFacts(dir.File("OUT.SGY").c_str(), 0, nullptr, &facts), 0);
  ASSERT_EQ(facts.samples, kBlankSamples);
  const std::vector<uint8_t> bytes = ReadFileBytes(dir.File("OUT.SGY"));
  ASSERT_GE(bytes.size(), size_t(kSegyReelHdrBytes));
  EXPECT_EQ(GetLeU16(bytes.data() + kReelInterval), kBlankInterval) << "reel sample interval";
  ASSERT_GT(facts.traces, 0);
  ASSERT_EQ(bytes.size(), kSegyReelHdrBytes + size_t(facts.traces) * size_t(facts.trace_bytes));
  for (int64_t t = 0; t < facts.traces; ++t)
    EXPECT_EQ(GetLeU16(bytes.data() + kSegyReelHdrBytes + t * facts.trace_bytes + kTraceInterval), kBlankInterval)
        << "trace " << t;
}

INSTANTIATE_TEST_SUITE_P(
    Writers, SegyBlankTraceInterval,
    testing::Values(BlankIntervalCase{"Thinout", "thinout", 3, {"IN.SGY", "OUT.SGY", "-1", "-1", "2"}},
                    BlankIntervalCase{"Flipline", "flipline", 3, {"IN.SGY", "OUT.SGY"}},
                    BlankIntervalCase{"Tracepack", "tracepack", 3, {"IN.SGY", "OUT.SGY", "-1", "-1", "3"}},
                    BlankIntervalCase{"TracepackFloat", "tracepack", 1, {"IN.SGY", "OUT.SGY", "-1", "-1", "2"}},
                    BlankIntervalCase{"Tracemix", "tracemix", 3, {"IN.SGY", "IN2.SGY", "OUT.SGY", "/a"}},
                    BlankIntervalCase{"WaveworkUnprocessed", "wavework", 3, {}, ""},
                    BlankIntervalCase{"WaveworkScaled", "wavework", 2, {}, "amp_scale = 2\n"},
                    // Bins 0.04 m wide every 0.15 m over traces 0.1 m apart: every
                    // other bin is empty, its trace made up of the zero level.
                    BlankIntervalCase{"TracewarpWithEmptyBins", "tracewarp", 3, {},
                                      "spatial_start = 0\nspatial_stop = 0.9\nspatial_step = 0.15\nbin_size = 0.04\n"},
                    BlankIntervalCase{"TracewarpEmptyBinsOfAnInputStatingIt", "tracewarp", 3, {},
                                      "spatial_start = 0\nspatial_stop = 0.9\nspatial_step = 0.15\nbin_size = 0.04\n",
                                      false},
                    BlankIntervalCase{"FormswapCopy", "formswap", 3, {}, ""},
                    BlankIntervalCase{"FormswapConverted", "formswap", 2, {}, ""}),
    [](const testing::TestParamInfo<BlankIntervalCase>& i) { return std::string(i.param.name); });

}  // namespace
