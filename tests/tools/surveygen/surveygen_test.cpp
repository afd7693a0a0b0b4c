/*
 * Checks the survey files that surveygen writes: DZT surveys in 8, 16 or 32 bits with one to four
 * channels, DT1 with its .hd file, and SEG-Y. Each test generates a file, either through the
 * Write*Survey functions or by running the program, and reads it back through the library's
 * readers (GetGprFileType, the channel grid and image readers, the header reader). It then
 * compares every sample with what BuildSurveyModel and the SurveyTrace functions give for the same
 * parameters. Other tests cover the options the program refuses, the --amplitude scaling, the
 * extended header of a current unit's 32-bit DZT, the help text and the antenna name written into
 * the header.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "radarfile.h"
#include "survey_file.h"
#include "testsupport.h"

namespace {

// One DZT survey to generate: its sample width in bits, its channel count, its samples per trace
// before padding, and its trace count.
struct TripCase {
  int bits, channels, samples;
  int64_t traces;
};

// gtest prints a failing case through this instead of its raw bytes.
void PrintTo(const TripCase& c, std::ostream* os) {
  *os << c.bits << "bit_" << c.channels << "ch_" << c.samples << "samples";
}

class SurveyRoundTrip : public testing::TestWithParam<TripCase> {};

// Reads one channel into a grid of the file's width, as unsigned words.
std::vector<uint32_t> ReadChannel(const std::string& path, int bits, int channel, int64_t traces, int rows,
                                  int* status) {
  // One block of rows for each trace, so trace t's row r sits at t * rows + r; 8- and 16-bit words
  // both widen to uint32_t for comparison.
  std::vector<uint32_t> out(size_t(traces) * size_t(rows));
  if (bits == 8) {
    GprGrid<uint8_t> g(traces, rows);
    *status = GetDztChSubGrid8(path.c_str(), channel, 0, traces, rows, &g);
    std::copy(g.data.begin(), g.data.end(), out.begin());
  } else {
    GprGrid<uint16_t> g(traces, rows);
    *status = GetDztChSubGrid16(path.c_str(), channel, 0, traces, rows, &g);
    std::copy(g.data.begin(), g.data.end(), out.begin());
  }
  return out;
}

// generate -> recognise -> read grid and image -> write -> read again.
TEST_P(SurveyRoundTrip, SamplesSurviveReadAndWrite) {
  const TripCase& c = GetParam();
  TempDir dir;
  SurveyFileOptions opt;
  opt.bits = c.bits;
  opt.channels = c.channels;
  opt.model.samples = c.samples;
  opt.model.traces = c.traces;
  opt.model.tick_every = 7;
  opt.model.seed = 11;
  std::string path = dir.File("line.dzt");
  std::string error;
  // A return of 0 is success; on failure the reason is left in error.
  ASSERT_EQ(WriteDztSurvey(path.c_str(), opt, &error), 0) << error;

  int hb, nh, thb, samples, channels, traces, type, window, format;
  // The returned values are the header bytes, the headers, the trace header bytes, the samples per
  // trace, channels, traces, element type, time window and format.
  ASSERT_EQ(GetGprFileType(&hb, &nh, &thb, &samples, &channels, &traces, &type, &window, &format, path.c_str()), 0);
  // The file holds the smallest power of two, starting from 2, that is at least the requested
  // sample count: 300 becomes 512, 1000 becomes 1024, and 64 or 256 stay as they are.
  int padded = 2;
  while (padded < c.samples) padded *= 2;
  EXPECT_EQ(format, DZT);
  EXPECT_EQ(hb, 1024);
  EXPECT_EQ(channels, c.channels);
  EXPECT_EQ(samples, padded);
  EXPECT_EQ(traces, c.traces);
  EXPECT_EQ(type, c.bits == 8 ? ELEM_U8 : ELEM_U16);

  // The zero level of unsigned samples, 128 for 8 bits and 32768 for 16, which fills the padding
  // rows.
  const uint32_t mid = 1u << (c.bits - 1);
  for (int ch = 0; ch < c.channels; ++ch) {
    SurveyParams p = opt.model;
    // Each channel is generated with its own seed, the base seed plus the channel number, so
    // channel 1 of the seed-11 survey comes from seed 12.
    p.seed = opt.model.seed + uint64_t(ch);
    SurveyModel m = BuildSurveyModel(p);
    int status = -1;
    std::vector<uint32_t> first = ReadChannel(path, c.bits, ch, traces, samples, &status);
    ASSERT_EQ(status, 0);
    // What was read is what the generator made: its samples, the pads,
    // and the marker words.
    std::vector<uint32_t> want(size_t(c.samples));
    for (int64_t t = 0; t < traces; ++t) {
      SurveyTraceStored(m, t, c.bits, want.data());
      const uint32_t* got = &first[size_t(t) * size_t(samples)];
      for (int i = 0; i < c.samples; ++i) ASSERT_EQ(got[i], want[size_t(i)]) << "ch " << ch << " trace " << t << " row " << i;
      // Rows past the requested samples, up to the padded count, hold only the zero level.
      for (int i = c.samples; i < samples; ++i) ASSERT_EQ(got[i], mid) << "pad";
      // Row 1 carries the marker in its high byte: 0xE8 on every seventh trace, the tick interval
      // set above, and 0xF1 on all others. Shifting by bits - 8 takes the high byte of a 16-bit
      // word and leaves an 8-bit word as it is.
      EXPECT_EQ(got[1] >> (c.bits - 8), t % 7 == 0 ? 0xE8u : 0xF1u);
    }
    // The image reader shows the high bytes of the same samples.
    GprImage8 img(samples - 2, traces);
    ASSERT_EQ(GetDztChSubImage8(path.c_str(), ch, 2, 0, traces - 1, 0, traces, samples - 2, &img), 0);
    for (int64_t t = 0; t < traces; t += 5)
      for (int r = 0; r < samples - 2; r += 3)
        ASSERT_EQ(img[r][t], first[size_t(t) * size_t(samples) + size_t(r) + 2] >> (c.bits - 8));

    // Write the channel back as a file of its own and read it again.
    DztHdr hdr;
    int n_hdrs, n_traces, hdr_bytes;
    ASSERT_EQ(ReadOneDztHeader(path.c_str(), &n_hdrs, &n_traces, ch, &hdr_bytes, &hdr), 0);
    const uint16_t one = 1, first_header = 0;
    SetDztHeaderField(19, &one, &hdr);
    SetDztHeaderField(0, &first_header, &hdr);
    // SaveDztFile takes one header pointer per channel; this copy has one channel.
    const DztHdr* hdrs[] = {&hdr};
    std::string copy = dir.File("copy" + std::to_string(ch) + ".dzt");
    GprGrid<uint8_t> g8(traces, samples);
    GprGrid<uint16_t> g16(traces, samples);
    // Both grids are built, but only the one that matches the sample width is filled and saved.
    if (c.bits == 8)
      std::copy(first.begin(), first.end(), g8.data.begin());
    else
      std::copy(first.begin(), first.end(), g16.data.begin());
    ASSERT_EQ(SaveDztFile(copy.c_str(), traces, samples, c.bits, 1, hdrs, c.bits == 8 ? ViewOf(g8) : ViewOf(g16)), 0);
    std::vector<uint32_t> again = ReadChannel(copy, c.bits, 0, traces, samples, &status);
    ASSERT_EQ(status, 0);
    // Saving and reading again must give back every word of the channel, padding and marker rows
    // included.
    EXPECT_EQ(again, first);
    DztHdr copy_hdr;
    EXPECT_EQ(ReadOneDztHeader(copy.c_str(), &n_hdrs, &n_traces, 0, &hdr_bytes, &copy_hdr), 0);
    EXPECT_EQ(n_traces, traces);
  }
}

INSTANTIATE_TEST_SUITE_P(Surveys, SurveyRoundTrip,
                         testing::Values(TripCase{8, 1, 256, 60}, TripCase{16, 1, 512, 60},
                                         TripCase{8, 2, 300, 40}, TripCase{16, 2, 1000, 45},
                                         TripCase{16, 1, 500, 3000}, TripCase{16, 4, 64, 10}),
                         [](const testing::TestParamInfo<TripCase>& i) {
                           // gtest test names may hold only letters, digits and underscores, so a
                           // case is named like "16bit_2ch_1000samples_45traces".
                           return std::to_string(i.param.bits) + "bit_" + std::to_string(i.param.channels) + "ch_" +
                                  std::to_string(i.param.samples) + "samples_" + std::to_string(i.param.traces) +
                                  "traces";
                         });

// DT1+HD and SEG-Y surveys are recognised and read back sample for sample.
TEST(TraceHeaderSurveys, RecognisedAndReadBack) {
  struct Case {
    const char* name;
    int (*write)(const char*, const SurveyFileOptions&, std::string*);
    int format, file_header, trace_header;
  };
  // DT1 keeps its file header apart, so its data file has none, and each trace has 128 header
  // bytes; SEG-Y has a 3600-byte file header and 240 bytes before each trace.
  const Case cases[] = {{"LINE.DT1", WriteDt1Survey, DT1, 0, 128}, {"line.sgy", WriteSegySurvey, SEGY, 3600, 240}};
  for (const Case& c : cases) {
    TempDir dir;
    SurveyFileOptions opt;
    opt.model.traces = 37;
    opt.model.samples = 300;
    opt.model.time_window_ns = 60;
    std::string path = dir.File(c.name), error;
    ASSERT_EQ(c.write(path.c_str(), opt, &error), 0) << c.name << error;
    int hb, nh, thb, samples, channels, traces, type, window, format;
    ASSERT_EQ(GetGprFileType(&hb, &nh, &thb, &samples, &channels, &traces, &type, &window, &format, path.c_str()), 0);
    EXPECT_EQ(format, c.format) << c.name;
    EXPECT_EQ(samples, 300);
    EXPECT_EQ(traces, 37);
    EXPECT_EQ(type, ELEM_S16);
    // The reader gives the window as a whole number, so 60 ns may come back as 59 or 61.
    EXPECT_NEAR(window, 60, 1);
    // Trace header bytes counted in 16-bit words: 64 for DT1 and 120 for SEG-Y.
    const int header_words = thb / 2;
    GprGrid<int16_t> g(traces, header_words + samples);
    // Each grid column holds a trace's header words and then its samples, so the comparison below
    // skips header_words.
    ASSERT_EQ(GetGprSubGrid(path.c_str(), type, hb, thb, 0, samples, traces, g.num_rows, ViewOf(g)), 0);
    SurveyModel m = BuildSurveyModel(opt.model);
    std::vector<int16_t> want(300);
    for (int t = 0; t < traces; ++t) {
      SurveyTraceSigned16(m, t, want.data());
      ASSERT_TRUE(std::equal(want.begin(), want.end(), g[t] + header_words)) << c.name << " trace " << t;
    }
    opt.channels = 2;
    // These writers take one channel only and refuse two with -1.
    EXPECT_EQ(c.write(dir.File("two").c_str(), opt, &error), -1) << c.name;
  }
}

TEST(WriteDztSurvey, SameSeedSameFileOtherSeedOtherData) {
  TempDir one, two, three;  // the same name in each: the header keeps it
  // Pinning the clock makes any time the writer stamps equal in all three files; std::nullopt
  // releases it again.
  PinClockForTest(LocalTime{2024, 1, 2, 3, 4, 5});
  SurveyFileOptions opt;
  opt.model.traces = 30;
  opt.model.samples = 128;
  ASSERT_EQ(WriteDztSurvey(one.File("l.dzt").c_str(), opt, nullptr), 0);
  ASSERT_EQ(WriteDztSurvey(two.File("l.dzt").c_str(), opt, nullptr), 0);
  opt.model.seed = 2;
  ASSERT_EQ(WriteDztSurvey(three.File("l.dzt").c_str(), opt, nullptr), 0);
  PinClockForTest(std::nullopt);
  std::vector<uint8_t> a = ReadFileBytes(one.File("l.dzt")), b = ReadFileBytes(two.File("l.dzt")),
                       c = ReadFileBytes(three.File("l.dzt"));
  // The same seed, name and clock give byte-for-byte the same file.
  EXPECT_EQ(a, b);
  ASSERT_EQ(a.size(), c.size());
  // The same shape gives the same size, and past the 1024-byte header another seed changes the
  // data.
  EXPECT_FALSE(std::equal(a.begin() + 1024, a.end(), c.begin() + 1024));
}

TEST(WriteDztSurvey, RefusesWhatItCannotWrite) {
  TempDir dir;
  struct Case {
    const char* what;
    int bits, channels, samples;
    int64_t traces;
  };
  // Refused: a width other than 8 or 16 bits, more than four channels, fewer than two samples,
  // more than 32768 samples, and no traces.
  const Case cases[] = {{"12 bits", 12, 1, 64, 5},
                        {"5 channels", 16, 5, 64, 5},
                        {"one sample", 16, 1, 1, 5},
                        {"samples past 32768", 16, 1, 40000, 5},
                        {"no traces", 16, 1, 64, 0}};
  for (const Case& c : cases) {
    SurveyFileOptions opt;
    opt.bits = c.bits;
    opt.channels = c.channels;
    opt.model.samples = c.samples;
    opt.model.traces = c.traces;
    std::string error;
    EXPECT_EQ(WriteDztSurvey(dir.File("x.dzt").c_str(), opt, &error), -1) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  SurveyFileOptions opt;
  // A folder that does not exist returns 3, apart from the -1 of refused options.
  EXPECT_EQ(WriteDztSurvey(dir.File("no/such/folder/x.dzt").c_str(), opt, nullptr), 3);
}

TEST(SurveygenProgram, WritesTheFileItsOptionsDescribe) {
  TempDir dir;
  RunResult r = RunProgram("surveygen",
                           {"--bits=8", "--channels=3", "--traces=25", "--samples=100", "--seed=9", "--ticks=5",
                            "--window=80", "line.dzt"},
                           dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("line.dzt"), std::string::npos);
  int hb, nh, thb, samples, channels, traces, type, window, format;
  std::string path = dir.File("line.dzt");
  ASSERT_EQ(GetGprFileType(&hb, &nh, &thb, &samples, &channels, &traces, &type, &window, &format, path.c_str()), 0);
  EXPECT_EQ(format, DZT);
  EXPECT_EQ(channels, 3);
  EXPECT_EQ(traces, 25);
  // 100 samples are stored padded to 128.
  EXPECT_EQ(samples, 128);
  EXPECT_EQ(type, ELEM_U8);
  // The stored window keeps the time per sample of the 100 requested samples, 80/99 ns, over 127
  // intervals: 80 * 127 / 99 = 102.6, truncated to 102.
  EXPECT_EQ(window, int(80.0 * 127 / 99));
  GprGrid<uint8_t> g(25, 128);
  ASSERT_EQ(GetDztChSubGrid8(path.c_str(), 2, 0, 25, 128, &g), 0);
  // Channel 2 (the third) carries its marker too: trace 5 falls on the tick interval of 5, so it
  // reads 0xE8, and trace 6 reads 0xF1.
  EXPECT_EQ(g[5][1], 0xE8);
  EXPECT_EQ(g[6][1], 0xF1);

  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--bits=12", "x.dzt"}, {"--channels=0", "x.dzt"}, {"--traces=ten", "x.dzt"},
        {"--colour=red", "x.dzt"}, {"--format=sgy", "x.dzt"}, {"a.dzt", "b.dzt"}, {}}) {
    RunResult b = RunProgram("surveygen", bad, dir.path);
    EXPECT_NE(b.status, 0);
    EXPECT_NE(b.err.find("usage: surveygen"), std::string::npos);
  }
  EXPECT_FALSE(PathExists(dir.File("x.dzt")));
}

// --amplitude sets the line's peak: every sample is the model's value times
// one factor, so that the largest (marker words aside) is stored that far
// from the zero level; a current unit's 32-bit line peaks near 2,000,000
// instead of filling the 32 bits.  Half the sample range or more is refused.
struct AmplitudeCase {
  // Used as the test name; the fields below give where the samples lie in the file.
  const char* name;
  std::vector<std::string> form;  // surveygen options besides the amplitude
  const char* file;
  double amplitude;
  int bytes;        // per sample
  int64_t offset;   // of the first sample
  int64_t stride;   // bytes from one trace's first sample to the next
  int first;        // first sample that is not a marker word
  double zero;      // zero level of the stored samples
};

class SurveyAmplitude : public testing::TestWithParam<AmplitudeCase> {};

TEST_P(SurveyAmplitude, LinePeaksAtTheAmplitude) {
  const AmplitudeCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> args = c.form;
  // The same size and seed in every form, so one model below serves all four files.
  for (const char* a : {"--traces=30", "--samples=256", "--seed=4"}) args.push_back(a);
  args.push_back("--amplitude=" + std::to_string(c.amplitude));
  args.push_back(c.file);
  const RunResult r = RunProgram("surveygen", args, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  SurveyParams p;
  // These parameters match the program's options, and everything else relies on the program and
  // SurveyParams sharing defaults.
  p.traces = 30, p.samples = 256, p.seed = 4;
  const SurveyModel m = BuildSurveyModel(p);
  std::vector<double> v(256);
  double model_peak = 0.0;
  for (int64_t t = 0; t < 30; ++t) {
    SurveyTrace(m, t, v.data());
    // The marker rows (first = 2 for DZT) are left out of the peak, as the amplitude does not
    // apply to them.
    for (int i = c.first; i < 256; ++i) model_peak = std::max(model_peak, std::abs(v[size_t(i)]));
  }
  ASSERT_GT(model_peak, 0.5);
  // Stored units per model unit: for example, an amplitude of 3000 and a model peak of 1.5 give
  // 2000.
  const double unit = c.amplitude / model_peak;
  double stored_peak = 0.0;
  const std::vector<uint8_t> file = ReadFileBytes(dir.File(c.file));
  for (int64_t t = 0; t < 30; ++t) {
    SurveyTrace(m, t, v.data());
    for (int i = c.first; i < 256; ++i) {
      // For the 16-bit DZT, sample i of trace t is at 1024 + t * 512 + i * 2, since 256 samples of
      // 2 bytes make a 512-byte trace; SEG-Y and DT1 add their trace headers to the stride.
      const uint8_t* q = &file[size_t(c.offset + t * c.stride + i * c.bytes)];
      // A positive zero level marks the unsigned 16-bit DZT words; SEG-Y and DT1 store signed
      // 16-bit words and the 32-bit form signed 32-bit ones.
      const double stored = c.bytes == 2 ? double(c.zero > 0 ? GetLeU16(q) : GetLeI16(q)) : double(GetLeI32(q));
      // Within half a unit, so each stored value is the scaled model value rounded to the nearest
      // whole number.
      ASSERT_NEAR(stored - c.zero, v[size_t(i)] * unit, 0.5) << t << " " << i;
      stored_peak = std::max(stored_peak, std::abs(stored - c.zero));
    }
  }
  // The largest stored distance from zero is the amplitude itself, so the scaling brings the
  // model's peak sample exactly to it.
  EXPECT_NEAR(stored_peak, c.amplitude, 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SurveyAmplitude,
    testing::Values(
        AmplitudeCase{"CurrentUnit32Bit", {"--recent", "--bits=32"}, "LINE.DZT", 2000000.0, 4, 131072, 1024, 2, 0.0},
        AmplitudeCase{"Dzt16Bit", {"--bits=16"}, "LINE.DZT", 3000.0, 2, 1024, 512, 2, 32768.0},
        AmplitudeCase{"Segy", {"--format=segy"}, "LINE.SGY", 5000.0, 2, 3600 + 240, 240 + 512, 0, 0.0},
        AmplitudeCase{"Dt1", {"--format=dt1"}, "LINE.DT1", 7000.0, 2, 128, 128 + 512, 0, 0.0}),
    [](const testing::TestParamInfo<AmplitudeCase>& i) { return std::string(i.param.name); });

TEST(SurveyAmplitude, RefusesHalfTheRangeOrMore) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
  } cases[] = {{{"--bits=16", "--amplitude=32768"}}, {{"--format=dt1", "--amplitude=40000"}},
               {{"--bits=8", "--amplitude=128"}}, {{"--amplitude=-1"}}};
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("X");
    RunResult r = RunProgram("surveygen", args, dir.path);
    EXPECT_NE(r.status, 0) << args[0] << " " << args[1];
    EXPECT_FALSE(PathExists(dir.File("X"))) << args[1];
  }
  // 2^31 does not fit a signed 32-bit sample, so it is refused, while 2^31 - 1 is taken.
  RunResult r = RunProgram("surveygen", {"--recent", "--bits=32", "--amplitude=2147483648", "--traces=3", "X"}, dir.path);
  EXPECT_NE(r.status, 0);
  // Up to the top of the range; what the model takes beyond it is clipped.
  r = RunProgram("surveygen", {"--recent", "--bits=32", "--amplitude=2147483647", "--traces=3", "X"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
}

// A current unit's 32-bit header keeps its one range-gain point beyond the
// header, in the extended header after every channel's header (offsets
// count from the start of each header), and an empty text area at 512.
TEST(SurveygenProgram, CurrentUnitDztKeepsTheGainBlockInTheExtendedHeader) {
  TempDir dir;
  for (int channels : {1, 2, 4}) {
    const std::string name = "C" + std::to_string(channels) + ".DZT";
    const RunResult r = RunProgram(
        "surveygen", {"--recent", "--bits=32", "--traces=5", "--channels=" + std::to_string(channels), name}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<uint8_t> f = ReadFileBytes(dir.File(name));
    // The file must reach at least 128 KiB, where the samples of the 32-bit form begin.
    ASSERT_GE(f.size(), size_t(128 * 1024));
    for (int c = 0; c < channels; ++c) {
      DztHdr h;
      std::memcpy(h.data(), &f[size_t(c) * 1024], 1024);
      // Each offset counts from its own header, so channel c's gain block lies at (c + channels +
      // 1) * 1024 in the file; with two channels they are at 3072 and 4096.
      EXPECT_EQ(h.rh_rgain(), (channels + 1) * 1024) << name << " " << c;
      // Six bytes: a 16-bit point count followed by a 32-bit float gain in dB.
      EXPECT_EQ(h.rh_nrgain(), 6);
      EXPECT_EQ(h.rh_text(), 512);
      EXPECT_EQ(h.rh_ntext(), 0);
      EXPECT_EQ(h.rh_nproc(), 0);
      // The checksum stored in the header must match one computed over the header as written, with
      // the fields above in place.
      EXPECT_EQ(h.rh_chksum(), DztHdrChecksum(h));
      const size_t at = size_t(c) * 1024 + h.rh_rgain();
      // Every gain block lies past all the channel headers, where no header can overwrite it.
      EXPECT_GE(at, size_t(channels) * 1024);
      EXPECT_EQ(GetLeU16(&f[at]), 1);
      EXPECT_EQ(GetLeF32(&f[at + 2]), kRecentDztGainDb);
    }
  }
}

TEST(SurveygenProgram, HelpListsEveryOptionAndWritesNothing) {
  TempDir dir;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"--traces=5", "--help", "x.dzt"}}) {
    RunResult r = RunProgram("surveygen", args, dir.path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The usage line opens the output, and --help wins even when options and a file name are also
    // given.
    EXPECT_EQ(r.out.rfind("usage: surveygen [--name=value ...] output-file\n", 0), 0u) << r.out;
    for (const char* option : {"--format", "--bits", "--channels", "--traces", "--samples", "--seed", "--ticks",
                               "--window", "--frequency", "--step", "--velocity", "--noise", "--wow", "--mrk", "--xyz",
                               "--utm", "--amplitude", "--help"})
      EXPECT_NE(r.out.find(std::string("\n  ") + option + " "), std::string::npos) << option;
  }
  EXPECT_FALSE(PathExists(dir.File("x.dzt")));
}

// surveygen names its DZT antenna as a unit names it, by the centre
// frequency of its wavelet, so the frequency reaches every program that
// takes it from the name (the file facts).
struct AntennaNameCase {
  const char* label;
  std::vector<std::string> options;
  const char* antname;
  // The frequency the file facts give back, rounded to whole MHz.
  int mhz;
};
void PrintTo(const AntennaNameCase& c, std::ostream* os) { *os << c.label; }
class SurveygenAntennaName : public testing::TestWithParam<AntennaNameCase> {};

TEST_P(SurveygenAntennaName, StatesTheFrequencyOfTheLine) {
  const AntennaNameCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> args = c.options;
  args.insert(args.end(), {"--traces=6", "--samples=128", "LINE.DZT"});
  RunResult g = RunProgram("surveygen", args, dir.path);
  ASSERT_EQ(g.status, 0) << g.out << g.err;
  GprFileFacts facts;
  // The facts are read for channel 0 of the file just written.
  ASSERT_EQ(GetGprFileFacts(dir.File("LINE.DZT").c_str(), 0, nullptr, &facts), 0);
  EXPECT_EQ(facts.antenna_name, c.antname);
  EXPECT_EQ(facts.frequency_mhz, c.mhz);
}

INSTANTIATE_TEST_SUITE_P(
    Frequencies, SurveygenAntennaName,
    testing::Values(AntennaNameCase{"Default", {}, "400MHz", 400},
                    AntennaNameCase{"Low", {"--frequency=100"}, "100MHz", 100},
                    AntennaNameCase{"Fraction", {"--frequency=250.5"}, "250.5MHz", 251},
                    AntennaNameCase{"Gigahertz", {"--frequency=1500"}, "1.5GHz", 1500},
                    AntennaNameCase{"ThirtyTwoBit", {"--bits=32", "--recent"}, "400MHz", 400}),
    [](const testing::TestParamInfo<AntennaNameCase>& i) { return std::string(i.param.label); });

}  // namespace
