// FORMSWAP converting files end to end: every input kind into every output
// format, read back through the suite's readers; headers, history, marks,
// refusals, and the field recordings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "converted_files.h"
#include "fixtures.h"
#include "formswap_samples.h"
#include "segy_builder.h"
#include "testsupport.h"

namespace {

// True when what occurs anywhere in text.
bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// ---------------------------------------------------------------- inputs
enum class InKind { kDzt, kDt1, kSegy, kUser };

// One input to convert. Positive type codes are signed and negative ones unsigned; channels and
// channel apply only to DZT, big_endian only to SEG-Y.
struct InputCase {
  const char* name;
  InKind kind;
  int type;              // element type of the samples
  int channels = 1;      // DZT
  int channel = 0;       // DZT, 0-based
  bool big_endian = false;  // SEG-Y
};
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

constexpr int kSamples = 40;  // not a power of two: the DZT output pads to 64
constexpr int kTraces = 100;  // every input file above 3600 bytes, as recognition reads that much

// Values spread over the whole range of the type.
int64_t TypeMin(int type) {
  switch (type) {
    case 1: return -128;
    case 2: return -32768;
    case 3: return INT32_MIN;
    default: return 0;
  }
}
// Number of distinct values of each type: 256 for 8 bits, 65536 for 16, 4096 for the 12-bit code
// -5, 2^24 for the 24-bit code -6. The 32-bit codes 3 and -3 fall to the default 2^32.
int64_t TypeSpan(int type) {
  switch (type) {
    case 1: case -1: return 256;
    case 2: case -2: return 65536;
    case -5: return 4096;
    case -6: return 1 << 24;
    default: return int64_t(1) << 32;
  }
}
// Builds traces x samples values. Each is a ramp along the trace, shifted per trace and per seed,
// wrapped into 0..span-1 and then moved into the type's range. Samples 3 and 4 are forced to the
// range's ends, so every conversion meets both extremes.
TraceValues MakeValues(int type, int traces, int samples, int seed) {
  TraceValues v(size_t(traces), std::vector<int64_t>(size_t(samples), 0));
  const int64_t span = TypeSpan(type);
  for (int t = 0; t < traces; ++t)
    for (int i = 0; i < samples; ++i) {
      // For type -1 with 40 samples the step is 256 / 39 = 6.
      int64_t step = span / (samples - 1);
      // Worked example for type -1, trace 1, seed 0, sample 10: 10 x 6 + 1 x (256 / 7 = 36) = 96,
      // and 96 % 256 stays 96.
      int64_t raw = (int64_t(i) * step + int64_t(t) * (span / 7) + seed * 13) % span;
      if (i == 3) raw = span - 1;  // the top of the range
      if (i == 4) raw = 0;         // the bottom
      // Adding TypeMin shifts 0..span-1 into the type: type 1 gives -128..127, and unsigned types
      // stay as they are.
      v[size_t(t)][size_t(i)] = TypeMin(type) + raw;
    }
  return v;
}

// What an input writer produced: the name to list, the keywords it needs, and the expected
// samples.
struct Written {
  std::string name;        // as listed in the command file
  std::string cmd_extra;   // layout keywords
  TraceValues values;      // samples of the converted trace (DZT: the whole block)
};

// DZT scans: markers first (trace 3 marked), then the samples.
Written WriteDzt(const TempDir& dir, const InputCase& c) {
  DztFixture desc;
  desc.channels = c.channels;
  // The element width sets the bits: 8 for type -1, 16 for type -2.
  desc.bits = DataElementBytes(c.type) * 8;
  desc.samples = kSamples;
  desc.range_ns = 39.0f;
  std::vector<DztHdr> headers;
  std::vector<TraceValues> channels;
  // ones is the type's all-ones value. unit scales an 8-bit marker to the sample width: for 16
  // bits, unit is 256, so 0xE8 becomes 0xE800 and 0xF1 becomes 0xF100.
  const int64_t ones = TypeSpan(c.type) - 1, unit = TypeSpan(c.type) / 256;
  for (int ch = 0; ch < c.channels; ++ch) {
    headers.push_back(MakeDztHeader(desc, ch));
    TraceValues v = MakeValues(c.type, kTraces, kSamples, ch);
    for (int t = 0; t < kTraces; ++t) {
      v[size_t(t)][0] = ones;
      v[size_t(t)][1] = (t == 3 ? 0xE8 : 0xF1) * unit;
    }
    channels.push_back(v);
  }
  WriteDztValues(dir.File("IN.DZT"), headers, c.type, channels);
  // The channel keyword counts from 1, hence c.channel + 1. The values returned are the selected
  // channel's, marker words included.
  return {"IN.DZT", "channel = " + std::to_string(c.channel + 1) + "\n", channels[size_t(c.channel)]};
}

// Writes an HD text and a DT1 in which a 128-byte trace header precedes each trace's signed 16-bit
// samples. The input needs no layout keywords.
Written WriteDt1(const TempDir& dir) {
  Dt1Fixture desc;
  desc.traces = kTraces;
  desc.samples = kSamples;
  desc.time_window_ns = 39;
  WriteFileText(dir.File("IN.HD"), MakeHdText(desc));
  TraceValues v = MakeValues(2, kTraces, kSamples, 1);
  std::vector<uint8_t> bytes;
  for (int t = 0; t < kTraces; ++t) {
    SsTraceHdr h;
    SetSsTraceHdr(float(t + 1), 0.5f * t, kSamples, 3.0f, 2, float(t + 1), 8, 39, 0, 0, 0, 0, nullptr, &h);
    bytes.insert(bytes.end(), h.b, h.b + 128);
    std::vector<uint8_t> s = EncodeSamples(2, v[size_t(t)]);
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  WriteFileBytes(dir.File("IN.DT1"), bytes);
  return {"IN.DT1", "", v};
}

Written WriteSegy(const TempDir& dir, const InputCase& c) {
  // Type 2 is written as 16-bit integer format; every other type is written as 32-bit.
  const int format = c.type == 2 ? kSgyFormatInt16 : kSgyFormatInt32;
  SegyReelHdr reel;
  GprHeaderValues h;
  h.day = 1, h.month = 2, h.year = 2003;
  h.num_traces = kTraces, h.num_samples = kSamples, h.total_time_ns = 39;
  h.start_pos = 0, h.final_pos = 1, h.step_size = 0.1, h.pos_units = "m";
  h.ant_freq = 250, h.ant_sep = 1, h.pulser_voltage = 400, h.num_stacks = 1, h.survey_mode = "Reflection";
  h.source_filename = "SRC", h.job_number = "J", h.title1 = "T1", h.title2 = "T2";
  // The reel header must build without error, or the input itself is wrong.
  EXPECT_EQ(SetSgyFileHeader(h, nullptr, format, &reel), 0);
  TraceValues v = MakeValues(c.type, kTraces, kSamples, 2);
  std::vector<SegyTestTrace> traces(kTraces);
  for (int t = 0; t < kTraces; ++t) {
    SetSgyTraceHeader(t + 1, 1.0, 0, 0, 0, kSamples, 1000, &traces[size_t(t)].hdr);
    traces[size_t(t)].samples = EncodeSamples(c.type, v[size_t(t)]);
  }
  // The byte order of the whole file follows c.big_endian.
  WriteSegyTestFile(dir.File("IN.SGY"), reel, traces, format, c.big_endian);
  return {"IN.SGY", "", v};
}

// Writes raw samples behind a 100-byte file header and 16-byte trace headers. The returned
// keywords describe exactly that layout, with 40 samples over a 39 ns window.
Written WriteUser(const TempDir& dir, const InputCase& c) {
  TraceValues v = MakeValues(c.type, kTraces, kSamples, 3);
  WriteRawValues(dir.File("IN.RAW"), c.type, 100, 16, v);
  return {"IN.RAW",
          "other_format = \"TRUE\"\ninput_datatype = " + std::to_string(c.type) +
              "\nfile_header_bytes = 100\ntrace_header_bytes = 16\nin_samps_per_trace = " +
              std::to_string(kSamples) + "\nin_time_window = 39\n",
          v};
}

Written WriteInput(const TempDir& dir, const InputCase& c) {
  switch (c.kind) {
    case InKind::kDzt: return WriteDzt(dir, c);
    case InKind::kDt1: return WriteDt1(dir);
    case InKind::kSegy: return WriteSegy(dir, c);
    case InKind::kUser: return WriteUser(dir, c);
  }
  // Reached only for a value outside the four enumerators.
  return {};
}

// A single-input, single-output command file in batch mode. Any extra keywords follow the lists.
std::string Job(const std::string& in, const std::string& out, const std::string& extra) {
  return "batch = \"TRUE\"\nnum_input_files = 1\ninput_filelist[] = " + in + "\noutput_filelist[] = " + out +
         "\n" + extra;
}

// The program runs with dir as its working directory, so the plain names in the command file
// resolve there.
RunResult RunJob(const TempDir& dir, const std::string& cmd) {
  WriteFileText(dir.File("job.cmd"), cmd);
  return RunProgram("formswap", {"job.cmd"}, dir.path);
}

// No output, finished or temporary, besides the inputs.
std::vector<std::string> FilesIn(const TempDir& dir) {
  // Sorted, so two listings of the same files compare equal whatever order the directory returns.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// ---------------------------------------------------------------- every direction
const InputCase kInputs[] = {
    {"Dzt8", InKind::kDzt, -1},
    {"Dzt16", InKind::kDzt, -2},
    {"Dzt16SecondOfTwoChannels", InKind::kDzt, -2, 2, 1},
    {"Dzt8FirstOfTwoChannels", InKind::kDzt, -1, 2, 0},
    {"Dt1", InKind::kDt1, 2},
    {"Segy16Little", InKind::kSegy, 2},
    {"Segy16Big", InKind::kSegy, 2, 1, 0, true},
    {"Segy32Little", InKind::kSegy, 3},
    {"Segy32Big", InKind::kSegy, 3, 1, 0, true},
    {"UserS8", InKind::kUser, 1},
    {"UserU8", InKind::kUser, -1},
    {"UserS16", InKind::kUser, 2},
    {"UserU16", InKind::kUser, -2},
    {"UserU12", InKind::kUser, -5},
    {"UserS32", InKind::kUser, 3},
    {"UserU32", InKind::kUser, -3},
    {"UserU24", InKind::kUser, -6},
};

// Each input case paired with each output extension.
class FormswapDirectionTest : public testing::TestWithParam<std::tuple<InputCase, const char*>> {};

TEST_P(FormswapDirectionTest, ConvertedSamplesReadBackThroughTheSuitesReaders) {
  const auto& [c, ext] = GetParam();
  TempDir dir;
  Written in = WriteInput(dir, c);
  const std::string out = std::string("OUT.") + ext;
  RunResult r = RunJob(dir, Job(in.name, out, in.cmd_extra));
  ASSERT_EQ(r.status, 0) << r.out;
  // A zero status alone is not enough: the closing message must also be printed.
  ASSERT_TRUE(Has(r.out, "FORMSWAP finished.  GPR data saved to disk.")) << r.out;
  const bool dzt_input = c.kind == InKind::kDzt;

  if (std::string(ext) == "DZT") {
    DztContent d = ReadDztContent(dir.File(out));
    ASSERT_EQ(d.status, 0);
    ASSERT_EQ(d.num_traces, kTraces);
    // The 40 samples are padded up to 64, the next power of two.
    ASSERT_EQ(d.hdr.rh_nsamp(), 64);
    EXPECT_EQ(d.hdr.rh_bits(), 16);
    EXPECT_EQ(d.hdr.rh_nchan(), 1);
    // 39 ns over 40 samples is 39 intervals of 1 ns each. The 64 padded samples span 63 intervals,
    // so the range is 63 ns.
    EXPECT_NEAR(d.hdr.rh_range(), 39.0 / 39 * 63, 1e-4);  // the sample interval is kept
    for (int t = 0; t < kTraces; ++t) {
      const auto& got = d.traces[size_t(t)];
      const auto& src = in.values[size_t(t)];
      // The first word of every trace is all ones.
      EXPECT_EQ(got[0], 0xFFFF);
      // A DZT input's own marker word is converted like a sample. Other inputs carry no markers
      // and get the unmarked 0xF000.
      int64_t marker = dzt_input ? ConvertSampleValue(c.type, src[1], SampleTarget::kDzt16) : 0xF000;
      EXPECT_EQ(got[1], marker) << "trace " << t;
      for (int i = 2; i < kSamples; ++i)
        ASSERT_EQ(got[size_t(i)], ConvertSampleValue(c.type, src[size_t(i)], SampleTarget::kDzt16))
            << "trace " << t << " sample " << i;
      // Padding samples hold 32768, the middle of the unsigned 16-bit range.
      for (int i = kSamples; i < 64; ++i) ASSERT_EQ(got[size_t(i)], 32768);
    }
  } else if (std::string(ext) == "DT1") {
    Dt1Content d = ReadDt1Content(dir.File(out));
    ASSERT_EQ(d.status, 0);
    ASSERT_EQ(d.hd.num_traces, kTraces);
    ASSERT_EQ(d.hd.num_samples, kSamples);
    for (int t = 0; t < kTraces; ++t) {
      // DT1 output numbers a user-defined input's traces from 0. The other inputs keep the
      // numbering from 1 of their own trace headers.
      float first = c.kind == InKind::kUser ? 0.0f : 1.0f;
      EXPECT_EQ(d.headers[size_t(t)].Slot(kSsTraceNum), first + float(t));
      EXPECT_EQ(d.headers[size_t(t)].Slot(kSsSamples), float(kSamples));
      for (int i = 0; i < kSamples; ++i)
        ASSERT_EQ(d.traces[size_t(t)][size_t(i)],
                  ConvertSampleValue(c.type, in.values[size_t(t)][size_t(i)], SampleTarget::kSigned16))
            << "trace " << t << " sample " << i;
    }
  } else {
    SegyContent s = ReadSegyContent(dir.File(out));
    ASSERT_EQ(s.status, 0);
    // Whatever the input, the output is little-endian (byte order 0) with 16-bit integer samples.
    EXPECT_EQ(s.byte_order, 0);
    EXPECT_EQ(s.reel.FormatCode(), kSgyFormatInt16);
    EXPECT_EQ(s.reel.SamplesPerTrace(), kSamples);
    ASSERT_EQ(s.traces.size(), size_t(kTraces));
    const bool raw_copy = c.kind == InKind::kSegy && c.type == 2 && !c.big_endian;
    for (int t = 0; t < kTraces; ++t) {
      // A 16-bit little-endian SEG-Y is copied with its own trace headers.
      EXPECT_EQ(s.headers[size_t(t)].I32(kStrTraceSeqLine), raw_copy ? t + 1 : t);
      for (int i = 0; i < kSamples; ++i)
        ASSERT_EQ(s.traces[size_t(t)][size_t(i)],
                  ConvertSampleValue(c.type, in.values[size_t(t)][size_t(i)], SampleTarget::kSigned16))
            << "trace " << t << " sample " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllKinds, FormswapDirectionTest, testing::Combine(testing::ValuesIn(kInputs), testing::Values("DZT", "DT1", "SGY")),
    [](const testing::TestParamInfo<std::tuple<InputCase, const char*>>& i) {
      // Case names read like "Dzt8ToDT1".
      return std::string(std::get<0>(i.param).name) + "To" + std::get<1>(i.param);
    });

// ---------------------------------------------------------------- 8-bit DZT output
TEST(FormswapDztOutputTest, EightBitOutputOfEveryInputKind) {
  // Indices 1, 4, 8, 11 and 14 pick Dzt16, Dt1, Segy32Big, UserS16 and UserS32.
  for (const InputCase& c : {kInputs[1], kInputs[4], kInputs[8], kInputs[11], kInputs[14]}) {
    TempDir dir;
    Written in = WriteInput(dir, c);
    RunResult r = RunJob(dir, Job(in.name, "OUT.DZT", in.cmd_extra + "output_datatype = -1\n"));
    ASSERT_EQ(r.status, 0) << c.name << r.out;
    DztContent d = ReadDztContent(dir.File("OUT.DZT"));
    ASSERT_EQ(d.status, 0) << c.name;
    EXPECT_EQ(d.hdr.rh_bits(), 8);
    // The 8-bit output's zero level is 128, the middle of 0..255.
    EXPECT_EQ(d.hdr.rh_zero(), 128);
    for (int t = 0; t < kTraces; ++t) {
      EXPECT_EQ(d.traces[size_t(t)][0], 0xFF);
      for (int i = 2; i < kSamples; ++i)
        ASSERT_EQ(d.traces[size_t(t)][size_t(i)],
                  ConvertSampleValue(c.type, in.values[size_t(t)][size_t(i)], SampleTarget::kDzt8))
            << c.name << " trace " << t << " sample " << i;
      // Sample 63 is padding, holding the 8-bit middle value 128.
      EXPECT_EQ(d.traces[size_t(t)][63], 128);
    }
  }
}

// ---------------------------------------------------------------- there and back
TEST(FormswapRoundTripTest, DztThroughDt1AndSegyComesBackUnchanged) {
  // Indices 0 and 2 pick the 8-bit DZT and the second channel of the two-channel 16-bit DZT.
  for (const InputCase& c : {kInputs[0], kInputs[2]}) {
    for (const char* middle : {"MID.DT1", "MID.SGY"}) {
      TempDir dir;
      Written in = WriteInput(dir, c);
      ASSERT_EQ(RunJob(dir, Job(in.name, middle, in.cmd_extra)).status, 0);
      // An 8-bit source asks for 8-bit output on the way back. Otherwise the default 16-bit output
      // already matches the source.
      std::string back_cmd = Job(middle, "BACK.DZT", c.type == -1 ? "output_datatype = -1\n" : "");
      ASSERT_EQ(RunJob(dir, back_cmd).status, 0) << c.name << " " << middle;
      DztContent d = ReadDztContent(dir.File("BACK.DZT"));
      ASSERT_EQ(d.status, 0);
      ASSERT_EQ(d.num_traces, kTraces);
      EXPECT_EQ(d.hdr.rh_bits(), c.type == -1 ? 8 : 16);
      // Comparison starts at sample 2, because samples 0 and 1 hold the marker words.
      for (int t = 0; t < kTraces; ++t)
        for (int i = 2; i < kSamples; ++i)
          ASSERT_EQ(d.traces[size_t(t)][size_t(i)], in.values[size_t(t)][size_t(i)])
              << c.name << " via " << middle << " trace " << t << " sample " << i;
    }
  }
}

// ---------------------------------------------------------------- headers and history
TEST(FormswapHeaderTest, WindowTimezeroAndIntervalOfEveryOutput) {
  TempDir dir;
  TraceValues v = MakeValues(2, 4, 500, 0);
  // Zero file and trace header bytes: the raw file is only samples.
  WriteRawValues(dir.File("IN.RAW"), 2, 0, 0, v);
  const std::string layout =
      "other_format = \"TRUE\"\ninput_datatype = 2\nin_samps_per_trace = 500\nin_time_window = 499\n"
      "timezero_sample = 20\nnumber_of_stacks = 4\nnominal_frequency = 450\nantenna_separation = 1.5\n"
      "year_created = 1997\nmonth_created = 12\nday_created = 25\n";
  for (const char* type : {"-1", "-2"}) {
    ASSERT_EQ(RunJob(dir, Job("IN.RAW", "OUT.DZT", layout + "output_datatype = " + type + "\n")).status, 0);
    DztContent d = ReadDztContent(dir.File("OUT.DZT"));
    ASSERT_EQ(d.status, 0);
    // 500 samples are padded to 512. 499 ns over 499 intervals is 1 ns, so the range is 511 ns.
    EXPECT_EQ(d.hdr.rh_nsamp(), 512);
    EXPECT_NEAR(d.hdr.rh_range(), 511.0, 1e-3);
    // 20 samples to time zero at 1 ns each gives a position of -20 ns.
    EXPECT_NEAR(d.hdr.rh_position(), -20.0, 1e-4);
    EXPECT_EQ(d.hdr.rh_create().year, 17u);
    EXPECT_EQ(d.hdr.rh_create().month, 12u);
  }
  ASSERT_EQ(RunJob(dir, Job("IN.RAW", "OUT.DT1", layout)).status, 0);
  Dt1Content t = ReadDt1Content(dir.File("OUT.DT1"));
  ASSERT_EQ(t.status, 0);
  EXPECT_EQ(t.hd.total_time_ns, 499);
  EXPECT_EQ(t.hd.time_zero_sample, 20);
  EXPECT_EQ(t.hd.num_stacks, 4);
  EXPECT_EQ(t.hd.ant_freq, 450.0f);
  EXPECT_EQ(t.hd.day, 25);
  EXPECT_EQ(t.hd.month, 12);
  // The HD carries the year as two digits: 1997 becomes 97.
  EXPECT_EQ(t.hd.year, 97);
  EXPECT_EQ(t.headers[0].Slot(kSsTimeWindow), 499.0f);

  ASSERT_EQ(RunJob(dir, Job("IN.RAW", "OUT.SGY", layout)).status, 0);
  SegyContent s = ReadSegyContent(dir.File("OUT.SGY"));
  ASSERT_EQ(s.status, 0);
  // The reel's sample interval is in picoseconds: 1 ns is 1000.
  EXPECT_EQ(GetLeU16(s.reel.b + kSgySampleInterval), 1000);
  ASSERT_EQ(s.headers.size(), 4u);
  // The lag is time zero in ns: 20 samples x 1 ns.
  EXPECT_EQ(s.headers[2].I16(kStrLagA), 20);
  EXPECT_EQ(s.headers[2].U16(kStrSampleInterval), 1000);
  EXPECT_EQ(s.headers[2].I16(kStrSamples), 500);
  GprFileInfo info;
  InitGprFileInfo(&info);
  // Reads the survey values back out of the reel header, showing they travel in the SEG-Y file
  // itself.
  ExtractSsInfoFromSegy(&info, &s.reel);
  EXPECT_EQ(info.number_of_stacks, 4);
  EXPECT_EQ(info.timezero_sample, 20);
  EXPECT_EQ(info.time_date_created.year, 17u);
}

// The SEG-Y lag is time zero times the window over the intervals, truncated;
// the interval is the window over the intervals in picoseconds, truncated.
TEST(FormswapHeaderTest, SegyLagAndIntervalAreTruncatedWholeValues) {
  // Worked examples: 100 samples over 50 ns give an interval of 50 / 99 ns = 505.05 ps, truncated
  // to 505, and a lag of 10 x 50 / 99 = 5.05, truncated to 5. Four samples over 13 ns give 13 / 3
  // ns = 4333 ps and a lag of 3 x 13 / 3 = 13.
  struct Case {
    int samples;
    const char* window;
    int timezero;
    int lag;       // ns
    int interval;  // ps
  };
  const Case cases[] = {
      {512, "511", 20, 20, 1000},
      {26, "29", 25, 29, 1160},  // 25 x 29 / 25 is exactly 29
      {26, "57", 25, 57, 2280},
      {100, "50", 10, 5, 505},
      {4, "13", 3, 13, 4333},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteRawValues(dir.File("IN.RAW"), 2, 0, 0, MakeValues(2, 1000, c.samples, 0));  // above 3600 bytes
    const std::string layout = "other_format = \"TRUE\"\ninput_datatype = 2\nin_samps_per_trace = " +
                               std::to_string(c.samples) + "\nin_time_window = " + c.window +
                               "\ntimezero_sample = " + std::to_string(c.timezero) + "\n";
    ASSERT_EQ(RunJob(dir, Job("IN.RAW", "OUT.SGY", layout)).status, 0) << c.samples << " " << c.window;
    SegyContent s = ReadSegyContent(dir.File("OUT.SGY"));
    ASSERT_EQ(s.status, 0);
    ASSERT_EQ(s.headers.size(), 1000u);
    // Both the first and the last trace carry the same lag and interval.
    for (size_t t : {size_t(0), size_t(999)}) {
      EXPECT_EQ(s.headers[t].I16(kStrLagA), c.lag) << c.samples << " " << c.window << " trace " << t;
      EXPECT_EQ(s.headers[t].U16(kStrSampleInterval), c.interval) << c.samples << " " << c.window;
    }
  }
}

TEST(FormswapHeaderTest, TextAndHistoryReachEveryOutput) {
  TempDir dir;
  WriteRawValues(dir.File("IN.RAW"), -2, 0, 0, MakeValues(-2, 40, 64, 0));
  const std::string layout =
      "other_format = \"TRUE\"\ninput_datatype = -2\nin_samps_per_trace = 64\nin_time_window = 20\n"
      "text = \"Bridge deck\"\n\"second line\"\nproc_hist = \"dewow applied\"\n";
  ASSERT_EQ(RunJob(dir, Job("IN.RAW", "OUT.DZT", layout)).status, 0);
  DztContent d = ReadDztContent(dir.File("OUT.DZT"));
  ASSERT_EQ(d.status, 0);
  std::string text(reinterpret_cast<const char*>(d.hdr.data() + d.hdr.rh_text()));
  // The DZT text holds the text lines, a blank line, then the history. The coded history block
  // stays empty because the command file's history is text.
  EXPECT_EQ(text, "Bridge deck\nsecond line\n\ndewow applied\n");
  EXPECT_EQ(d.hdr.rh_nproc(), 0);

  ASSERT_EQ(RunJob(dir, Job("IN.RAW", "OUT.DT1", layout)).status, 0);
  Dt1Content t = ReadDt1Content(dir.File("OUT.DT1"));
  ASSERT_EQ(t.status, 0);
  // The HD holds the text lines with CRLF line endings.
  EXPECT_TRUE(Has(ReadFileText(dir.File("OUT.HD")), "8000\r\nBridge deck\r\nsecond line\r\n"));
  EXPECT_TRUE(Has(t.hd.proc_hist, "dewow applied\n")) << t.hd.proc_hist;

  ASSERT_EQ(RunJob(dir, Job("IN.RAW", "OUT.SGY", layout)).status, 0);
  SegyContent s = ReadSegyContent(dir.File("OUT.SGY"));
  ASSERT_EQ(s.status, 0);
  GprFileInfo info;
  InitGprFileInfo(&info);
  ExtractSsInfoFromSegy(&info, &s.reel);
  EXPECT_TRUE(Has(info.proc_hist, "dewow applied")) << info.proc_hist;
  // The SEG-Y's first title is the text's first line.
  EXPECT_EQ(info.title1, "Bridge deck");
}

// Files are opened by the names as written; the names that go into header
// texts are in capitals.
TEST(FormswapHeaderTest, HeaderTextsNameTheFilesInCapitals) {
  TempDir dir;
  WriteRawValues(dir.File("in.raw"), -2, 0, 0, MakeValues(-2, 100, 64, 0));
  const std::string layout =
      "other_format = \"TRUE\"\ninput_datatype = -2\nin_samps_per_trace = 64\nin_time_window = 20\n";
  ASSERT_EQ(RunJob(dir, Job("in.raw", "out.dzt", layout)).status, 0);
  DztContent d = ReadDztContent(dir.File("out.dzt"));
  ASSERT_EQ(d.status, 0);
  EXPECT_EQ(d.hdr.rh_name(), "OUT.DZT");

  ASSERT_EQ(RunJob(dir, Job("in.raw", "out.dt1", layout)).status, 0);
  const std::string hd = ReadFileText(dir.File("out.hd"));
  // The source is named as given: that is its name on this system.
  EXPECT_TRUE(Has(hd, "= in.raw")) << hd;
  EXPECT_FALSE(Has(hd, "IN.RAW")) << hd;

  ASSERT_EQ(RunJob(dir, Job("in.raw", "out.sgy", layout)).status, 0);
  SegyContent s = ReadSegyContent(dir.File("out.sgy"));
  ASSERT_EQ(s.status, 0);
  // The reel header's first 3200 bytes are its text cards.
  const std::string cards(reinterpret_cast<const char*>(s.reel.b), 3200);
  EXPECT_TRUE(Has(cards, "= in.raw")) << cards;
  EXPECT_FALSE(Has(cards, "IN.RAW"));
}

// A DZT input's range gain, text, coded history and antenna name are copied into a DZT output.
TEST(FormswapHeaderTest, DztInputKeepsItsGainTextAndCodedHistory) {
  TempDir dir;
  DztFixture desc;
  desc.samples = 64;
  desc.traces = 3;
  desc.text = "Survey of the north field";
  desc.antname = "3101D";
  desc.range_gain = {-2.0f, 10.0f, 30.5f};
  desc.proc_hist = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
  WriteFileBytes(dir.File("IN.DZT"), MakeDztFile(desc));
  ASSERT_EQ(RunJob(dir, Job("IN.DZT", "OUT.DZT", "")).status, 0);
  DztContent d = ReadDztContent(dir.File("OUT.DZT"));
  ASSERT_EQ(d.status, 0);
  // The gain block starts with a 16-bit count of points, here 3.
  ASSERT_EQ(d.hdr.U16At(d.hdr.rh_rgain()), 3);
  // An offset of 2 + 8 skips the count and the first two floats, landing on the third point, 30.5.
  EXPECT_EQ(d.hdr.F32At(d.hdr.rh_rgain() + 2u + 8u), 30.5f);
  EXPECT_STREQ(reinterpret_cast<const char*>(d.hdr.data() + d.hdr.rh_text()), "Survey of the north field");
  ASSERT_EQ(d.hdr.rh_nproc(), 6);
  EXPECT_EQ(std::vector<uint8_t>(d.hdr.data() + d.hdr.rh_proc(), d.hdr.data() + d.hdr.rh_proc() + 6),
            desc.proc_hist);
  EXPECT_EQ(d.hdr.rh_antname(), "3101D");

  ASSERT_EQ(RunJob(dir, Job("IN.DZT", "OUT.DT1", "")).status, 0);
  Dt1Content t = ReadDt1Content(dir.File("OUT.DT1"));
  ASSERT_EQ(t.status, 0);
  EXPECT_EQ(t.hd.ant_freq, 900.0f);  // from the antenna model
}

// A history given in the command file is text: for a DZT input it joins
// the text, and the coded block holds only the input's own coded history.
struct DztHistoryCase {
  const char* name;
  std::vector<uint8_t> coded;  // the input's coded history
};
void PrintTo(const DztHistoryCase& c, std::ostream* os) { *os << c.name; }

class FormswapDztHistory : public testing::TestWithParam<DztHistoryCase> {};

TEST_P(FormswapDztHistory, CommandHistoryGoesIntoTheText) {
  TempDir dir;
  DztFixture desc;
  desc.samples = 64;
  desc.traces = 3;
  desc.text = "north field";
  desc.proc_hist = GetParam().coded;
  WriteFileBytes(dir.File("IN.DZT"), MakeDztFile(desc));
  const std::string history = "proc_hist = \"dewow applied\"\n";
  ASSERT_EQ(RunJob(dir, Job("IN.DZT", "OUT.DZT", history)).status, 0);
  DztContent d = ReadDztContent(dir.File("OUT.DZT"));
  ASSERT_EQ(d.status, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(d.hdr.data() + d.hdr.rh_text()), "north field\ndewow applied\n");
  // The coded block is exactly the input's own, so the command file's history adds no codes to it.
  ASSERT_EQ(d.hdr.rh_nproc(), GetParam().coded.size());
  EXPECT_EQ(std::vector<uint8_t>(d.hdr.data() + d.hdr.rh_proc(), d.hdr.data() + d.hdr.rh_proc() + d.hdr.rh_nproc()),
            GetParam().coded);

  ASSERT_EQ(RunJob(dir, Job("IN.DZT", "OUT.DT1", history)).status, 0);
  Dt1Content t = ReadDt1Content(dir.File("OUT.DT1"));
  ASSERT_EQ(t.status, 0);
  // The HD's history is the input's own: its coded history decoded, or its
  // text when it has none; never the command file's text read as codes.
  EXPECT_FALSE(Has(t.hd.proc_hist, "stacking")) << t.hd.proc_hist;
  if (GetParam().coded.empty()) {
    EXPECT_TRUE(Has(t.hd.proc_hist, "north field")) << t.hd.proc_hist;
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, FormswapDztHistory,
                         testing::Values(DztHistoryCase{"WithoutCodedHistory", {}},
                                         DztHistoryCase{"WithCodedHistory", {0x01, 0x02, 0x03, 0x04, 0x05, 0x06}}),
                         [](const testing::TestParamInfo<DztHistoryCase>& i) { return std::string(i.param.name); });

// Two DZT inputs are converted in one run, each into its own DT1.
TEST(FormswapHeaderTest, ValuesOfOneInputNeverReachTheNextOutput) {
  TempDir dir;
  DztFixture desc;
  desc.samples = 64;
  desc.traces = 3;
  desc.antname = "4205";  // 2.5 GHz
  WriteFileBytes(dir.File("A.DZT"), MakeDztFile(desc));
  WriteFileBytes(dir.File("B.DZT"), MakeDztFile(DztFixture{}));
  std::string cmd =
      "batch = \"TRUE\"\nnum_input_files = 2\ninput_filelist[] = A.DZT B.DZT\n"
      "output_filelist[] = A.DT1 B.DT1\ntext = \"shared text\"\n";
  ASSERT_EQ(RunJob(dir, cmd).status, 0);
  Dt1Content a = ReadDt1Content(dir.File("A.DT1"));
  Dt1Content b = ReadDt1Content(dir.File("B.DT1"));
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(a.hd.ant_freq, 2500.0f);
  EXPECT_EQ(b.hd.ant_freq, 0.0f);  // B's header names no antenna
  // The command file's text serves every file as its title.
  EXPECT_TRUE(Has(ReadFileText(dir.File("A.HD")), "\r\nshared text\r\n"));
  EXPECT_TRUE(Has(ReadFileText(dir.File("B.HD")), "\r\nshared text\r\n"));
}

// ---------------------------------------------------------------- marks
// Marks in ascending order mark their traces; a list out of order is
// refused naming the mark (it kept the marks up to the first that fell).
TEST(FormswapMarkTest, MrkEntriesMarkTheirTracesInAscendingOrder) {
  struct Case {
    const char* list;
    std::vector<int> marked;
    const char* said;
  };
  for (const Case& m : {Case{"3\n0\n5\n9\n", {0, 5, 9}, nullptr},
                        Case{"3\n9\n5\n0\n", {}, "ERROR: IN.MRK line 3: the mark 5 does not follow the mark 9 before it; "
                                               "marks must increase.\n"}}) {
    TempDir dir;
    InputCase c{"Dt1", InKind::kDt1, 2};
    Written in = WriteInput(dir, c);
    WriteFileText(dir.File("IN.MRK"), m.list);
    const RunResult r = RunJob(dir, Job(in.name, "OUT.DZT", "use_mark_file = \"TRUE\"\n"));
    if (m.said != nullptr) {
      EXPECT_EQ(r.status, 2) << r.out;
      EXPECT_TRUE(Has(r.out, m.said)) << r.out;
      // A refused mark list stops the conversion before any output file is made.
      EXPECT_FALSE(PathExists(dir.File("OUT.DZT")));
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.out;
    DztContent d = ReadDztContent(dir.File("OUT.DZT"));
    ASSERT_EQ(d.status, 0);
    for (int t = 0; t < kTraces; ++t) {
      bool marked = std::find(m.marked.begin(), m.marked.end(), t) != m.marked.end();
      // In the 16-bit DZT output a marked trace's second word is 0xE800 and an unmarked one's is
      // 0xF000.
      EXPECT_EQ(d.traces[size_t(t)][1], marked ? 0xE800 : 0xF000) << m.list << " trace " << t;
    }
  }
}

TEST(FormswapMarkTest, SideFilesAreReadOnlyWhenAskedFor) {
  TempDir dir;
  Written in = WriteInput(dir, InputCase{"Dt1", InKind::kDt1, 2});
  WriteFileText(dir.File("IN.MRK"), "2\n1\n4\n");
  WriteFileText(dir.File("IN.XYZ"), "not an xyz file\n");
  // The broken XYZ file is not read without use_xyz_file.
  ASSERT_EQ(RunJob(dir, Job(in.name, "OUT.DZT", "use_mark_file = \"TRUE\"\n")).status, 0);
  // The MRK's second mark, 4, marks trace 4.
  EXPECT_EQ(ReadDztContent(dir.File("OUT.DZT")).traces[4][1], 0xE800);
  RunResult r = RunJob(dir, Job(in.name, "OUT2.DZT", "use_xyz_file = \"TRUE\"\n"));
  // Once asked for, the broken XYZ file is read and fails with status 2.
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(Has(r.out, "GetInfo() Error: Problem getting data from input XYZ file.")) << r.out;
  // Three XYZ records against the MRK's two disagree.
  WriteFileText(dir.File("IN.XYZ"), "3\n0 0 0\n1 0 0\n2 0 0\n");
  r = RunJob(dir, Job(in.name, "OUT2.DZT", "use_xyz_file = \"TRUE\"\nuse_mark_file = \"TRUE\"\n"));
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(Has(r.out, "GetInfo() Error: Number of records in MRK and XYZ disagree.")) << r.out;
}

// ---------------------------------------------------------------- refusals
TEST(FormswapRefusalTest, FailedConversionsLeaveNoOutputAndKeepAnOldOne) {
  struct Case {
    const char* name;
    // Each make writes the broken input into the folder and returns the list and layout keywords.
    std::function<std::string(const TempDir&)> make;  // writes the input, returns the command extras
    const char* out;
    const char* message;
  };
  const Case cases[] = {
      {"FloatSegy",
       [](const TempDir& d) {
         WriteFileBytes(d.File("IN.SGY"), MakeSegyFile(SegyFixture{}));
         return std::string("input_filelist[] = IN.SGY\n");
       },
       "OUT.DZT", "ConvertGprData() Error: Floating point input data not supported."},
      {"FloatUserDefined",
       [](const TempDir& d) {
         WriteFileBytes(d.File("IN.RAW"), std::vector<uint8_t>(4000, 0));
         return std::string("input_filelist[] = IN.RAW\nother_format = \"TRUE\"\ninput_datatype = 4\n"
                            "in_samps_per_trace = 100\nin_time_window = 10\n");
       },
       "OUT.DT1", "ConvertGprData() Error: Floating point input data not supported."},
      {"TooManySamplesForDzt",
       [](const TempDir& d) {
         // The file holds two traces of 40000 16-bit samples.
         WriteFileBytes(d.File("IN.RAW"), std::vector<uint8_t>(2 * 40000 * 2, 0));
         return std::string("input_filelist[] = IN.RAW\nother_format = \"TRUE\"\ninput_datatype = 2\n"
                            "in_samps_per_trace = 40000\nin_time_window = 10\n");
       },
       "OUT.DZT", "ConvertGprData() Error: DZT output holds at most 32768 samples per trace."},
      {"Dt1ShorterThanItsHd",
       [](const TempDir& d) {
         Written w = WriteDt1(d);
         std::vector<uint8_t> bytes = ReadFileBytes(d.File("IN.DT1"));
         // Dropping the last 100 bytes leaves fewer trace bytes than the HD promises.
         bytes.resize(bytes.size() - 100);
         WriteFileBytes(d.File("IN.DT1"), bytes);
         return std::string("input_filelist[] = IN.DT1\n");
       },
       "OUT.SGY", "ConvertGprData() Error: Short count from fread()."},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string extra = c.make(dir);
    // An old output written beforehand must survive the failed run untouched.
    WriteFileText(dir.File(c.out), "old output");
    // The listing is taken before job.cmd is written, which is why job.cmd is removed from the
    // later listing.
    std::vector<std::string> before = FilesIn(dir);
    std::string cmd = "batch = \"TRUE\"\nnum_input_files = 1\n" + extra + "output_filelist[] = " + c.out + "\n";
    RunResult r = RunJob(dir, cmd);
    // Each failed conversion ends with status 6 and prints its message on a line of its own.
    EXPECT_EQ(r.status, 6) << c.name << r.out;
    EXPECT_TRUE(Has(r.out, std::string("\n") + c.message + "\n")) << c.name << r.out;
    EXPECT_EQ(ReadFileText(dir.File(c.out)), "old output") << c.name;
    std::vector<std::string> after = FilesIn(dir);
    after.erase(std::remove(after.begin(), after.end(), "job.cmd"), after.end());
    EXPECT_EQ(after, before) << c.name;  // no temporary or HD file left behind
  }
}

// The layout gives no input_datatype. The first file's description fails with status 2, and the
// run stops before either output is written.
TEST(FormswapRefusalTest, DescriptionFailureExitsTwoAndStopsTheRun) {
  TempDir dir;
  WriteFileBytes(dir.File("A.RAW"), std::vector<uint8_t>(4000, 1));
  WriteFileBytes(dir.File("B.RAW"), std::vector<uint8_t>(4000, 1));
  std::string cmd =
      "batch = \"TRUE\"\nnum_input_files = 2\ninput_filelist[] = A.RAW B.RAW\noutput_filelist[] = A.SGY B.SGY\n"
      "other_format = \"TRUE\"\nin_samps_per_trace = 10\nin_time_window = 10\n";
  RunResult r = RunJob(dir, cmd);
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(Has(r.out, "Error #5 occurred in OTHER datatype info section:\n\tinvalid input_datatype")) << r.out;
  EXPECT_TRUE(Has(r.out, "\nGetInfo() Error: Problem getting information about input data file.\n"));
  EXPECT_FALSE(PathExists(dir.File("A.SGY")));
  EXPECT_FALSE(PathExists(dir.File("B.SGY")));
}

// ---------------------------------------------------------------- field recordings
TEST(FormswapFieldTest, FieldDztGoesToDt1AndSegyAndBack) {
  const std::string field = FieldDataDir();
  // The field recordings are optional; without them the tests are skipped.
  if (field.empty()) GTEST_SKIP() << FieldDataAbsent();
  TempDir dir;
  const std::string src = field + "/FILE____032.DZT";
  DztContent orig = ReadDztContent(src);
  ASSERT_TRUE(orig.status == 0 || orig.status >= 9) << orig.status;  // its header ID and checksum are off
  ASSERT_EQ(orig.num_traces, 1040);
  for (const char* middle : {"F.DT1", "F.SGY"}) {
    // The source is given as a full path outside the working directory.
    ASSERT_EQ(RunJob(dir, Job(src, middle, "")).status, 0) << middle;
    ASSERT_EQ(RunJob(dir, Job(middle, "BACK.DZT", "")).status, 0) << middle;
    DztContent back = ReadDztContent(dir.File("BACK.DZT"));
    ASSERT_EQ(back.status, 0);
    ASSERT_EQ(back.num_traces, 1040);
    ASSERT_EQ(back.hdr.rh_nsamp(), 512);
    // The range may move by up to 1 ns through the middle format.
    EXPECT_NEAR(back.hdr.rh_range(), orig.hdr.rh_range(), 1.0);
    for (int t = 0; t < 1040; ++t)
      for (int i = 2; i < 512; ++i)
        ASSERT_EQ(back.traces[size_t(t)][size_t(i)], orig.traces[size_t(t)][size_t(i)])
            << middle << " trace " << t << " sample " << i;
  }
  Dt1Content t = ReadDt1Content(dir.File("F.DT1"));
  ASSERT_EQ(t.status, 0);
  EXPECT_EQ(t.hd.num_traces, 1040);
  EXPECT_EQ(t.hd.num_samples, 512);
}

TEST(FormswapFieldTest, FieldDt1ConvertsThroughTheUserDefinedLayout) {
  const std::string field = FieldDataDir();
  if (field.empty()) GTEST_SKIP() << FieldDataAbsent();
  TempDir dir;
  const std::string src = field + "/XLINE00.DT1";
  std::vector<uint8_t> raw = ReadFileBytes(src);
  const int samples = 1500, traces = 531;
  // The file is traces x (128 + 2 x 1500) = 531 x 3128 bytes, with no file header.
  ASSERT_EQ(raw.size(), size_t(traces) * (128 + 2 * samples));
  const std::string layout =
      "other_format = \"TRUE\"\ninput_datatype = 2\nfile_header_bytes = 0\ntrace_header_bytes = 128\n"
      "in_samps_per_trace = 1500\nin_time_window = 1200\n";
  ASSERT_EQ(RunJob(dir, Job(src, "X.DZT", layout)).status, 0);
  ASSERT_EQ(RunJob(dir, Job(src, "X.SGY", layout)).status, 0);
  DztContent d = ReadDztContent(dir.File("X.DZT"));
  ASSERT_EQ(d.status, 0);
  ASSERT_EQ(d.num_traces, traces);
  // 1500 samples are padded to 2048, the next power of two.
  EXPECT_EQ(d.hdr.rh_nsamp(), 2048);
  SegyContent s = ReadSegyContent(dir.File("X.SGY"));
  ASSERT_EQ(s.status, 0);
  ASSERT_EQ(s.traces.size(), size_t(traces));
  for (int t = 0; t < traces; ++t) {
    // p skips trace t's 128-byte header to reach its samples.
    const uint8_t* p = raw.data() + size_t(t) * (128 + 2 * samples) + 128;
    for (int i = 0; i < samples; ++i) {
      int16_t v = GetLeI16(p + 2 * i);
      ASSERT_EQ(s.traces[size_t(t)][size_t(i)], v) << "trace " << t << " sample " << i;
      if (i >= 2) {
        // The DZT output stores unsigned samples: the signed value plus 32768.
        ASSERT_EQ(d.traces[size_t(t)][size_t(i)], v + 32768) << "trace " << t << " sample " << i;
      }
    }
  }
}

}  // namespace
