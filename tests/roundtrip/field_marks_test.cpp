// Tick marks of a current unit's 16-bit line (a scan counter in the first
// marker word, a non-zero second word on a marked scan) through every
// program that reads or moves marks: each output still carries them where
// the program puts the suite's own, in the unit's convention, and MARKFIND
// finds them again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "mark_lines.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

// The marks MARKFIND writes for `name` (its MRK file read back), and the
// scans it reports.
std::vector<int> MarkfindMarks(const TempDir& d, const std::string& name) {
  const std::string mrk = name.substr(0, name.find('.'));
  RunResult r = RunProgram("markfind", {name, "1000", mrk}, d.path);
  EXPECT_EQ(r.status, 0) << name << r.out;
  int n = 0;
  std::vector<int> ticks;
  if (GetMrkData(d.File(mrk + ".MRK").c_str(), &n, &ticks) != 0) return {};
  return ticks;
}

// The traces of a DZT file and whether word 0 of each counts them.
int64_t CounterTraces(const std::string& path, bool* counts) {
  int num_hdrs = 0, traces = 0, header_bytes = 0;
  int64_t offset = 0;
  DztHdr h;
  EXPECT_TRUE(DztHeaderUsable(ReadDztHeaderAt(path.c_str(), &num_hdrs, &traces, 0, &header_bytes, &h, &offset)));
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  const size_t scan = size_t(h.rh_nsamp()) * 2 * size_t(num_hdrs);
  *counts = traces > 0;
  for (int t = 0; t < traces && *counts; ++t)
    *counts = GetLeU16(&bytes[size_t(offset) + size_t(t) * scan]) == uint16_t(t);
  return traces;
}

// A keyword program's batch run on one input.
RunResult RunOneFileJob(const TempDir& d, const std::string& program, const std::string& in, const std::string& out,
                        const std::string& extra) {
  WriteFileText(d.File(program + ".cmd"), "batch = \"TRUE\"\nnum_input_files = 1\ninput_filelist[] = " + in +
                                              "\noutput_filelist[] = " + out + "\n" + extra);
  return RunProgram(program, {program + ".cmd"}, d.path);
}

std::vector<int> MarksHalved(const std::vector<int>& marks) {
  std::vector<int> out;
  for (int m : marks)
    if (out.empty() || out.back() != m / 2) out.push_back(m / 2);
  return out;
}

std::vector<int> MarksFlipped(const std::vector<int>& marks, int64_t traces) {
  std::vector<int> out;
  for (int m : marks) out.push_back(int(traces - 1 - m));
  std::sort(out.begin(), out.end());
  return out;
}

struct LineCase {
  const char* name;
  bool field;                      // the field recording, else a surveygen --recent line
  std::vector<std::string> args;   // surveygen's
  std::vector<int> marks;          // the line's own
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
class CounterMarks : public testing::TestWithParam<LineCase> {};

TEST_P(CounterMarks, SurviveEveryProgramAndAreFoundAgain) {
  const LineCase& c = GetParam();
  TempDir d;
  if (c.field) {
    if (FieldDataDir().empty()) GTEST_SKIP() << FieldDataAbsent();
    std::filesystem::copy_file(FieldDataDir() + "/FILE____032.DZT", d.File("IN.DZT"));
  } else {
    std::vector<std::string> args = c.args;
    args.push_back("IN.DZT");
    ASSERT_EQ(RunProgram("surveygen", args, d.path).status, 0);
  }
  bool counts = false;
  const int64_t traces = CounterTraces(d.File("IN.DZT"), &counts);
  ASSERT_TRUE(counts) << "the line counts its scans";
  EXPECT_EQ(MarkfindMarks(d, "IN.DZT"), c.marks);

  RunResult shown = RunProgram("headshow", {"IN.DZT", "/a"}, d.path, "x");
  EXPECT_EQ(shown.status, 0);
  EXPECT_NE(shown.out.find("found = " + std::to_string(c.marks.size()) + "\n"), std::string::npos)
      << shown.out.substr(shown.out.size() > 600 ? shown.out.size() - 600 : 0);

  // THINOUT keeps every second scan, a mark moving to its round's kept one.
  ASSERT_EQ(RunProgram("thinout", {"IN.DZT", "THIN.DZT", "-1", "-1", "1"}, d.path).status, 0);
  const std::vector<int> thin = MarksHalved(c.marks);
  EXPECT_EQ(MarkfindMarks(d, "THIN.DZT"), thin);
  const int64_t thin_traces = CounterTraces(d.File("THIN.DZT"), &counts);
  EXPECT_TRUE(counts) << "THINOUT renumbers the counter";
  EXPECT_EQ(thin_traces, (traces + 1) / 2);

  // TRACEPACK: a group's mark on its stacked trace.
  ASSERT_EQ(RunProgram("tracepack", {"THIN.DZT", "PACK.DZT", "-1", "-1", "2"}, d.path).status, 0);
  const std::vector<int> pack = MarksHalved(thin);
  EXPECT_EQ(MarkfindMarks(d, "PACK.DZT"), pack);
  const int64_t pack_traces = CounterTraces(d.File("PACK.DZT"), &counts);
  EXPECT_TRUE(counts) << "TRACEPACK renumbers the counter";

  // WAVEWORK: processed and stacked in pairs, a group's mark on its trace.
  RunResult wave = RunOneFileJob(d, "wavework", "PACK.DZT", "WAVE.DZT", "vsmooth = 3\nstack = 2\n");
  ASSERT_EQ(wave.status, 0) << wave.out;
  const std::vector<int> waved = MarksHalved(pack);
  EXPECT_EQ(MarkfindMarks(d, "WAVE.DZT"), waved);
  const int64_t wave_traces = CounterTraces(d.File("WAVE.DZT"), &counts);
  EXPECT_EQ(wave_traces, (pack_traces + 1) / 2);
  EXPECT_TRUE(counts) << "WAVEWORK writes the counter";

  // FLIPLINE: the marks from the other end, the counter counting up again.
  ASSERT_EQ(RunProgram("flipline", {"WAVE.DZT", "FLIP.DZT"}, d.path).status, 0);
  const std::vector<int> flip = MarksFlipped(waved, wave_traces);
  EXPECT_EQ(MarkfindMarks(d, "FLIP.DZT"), flip);
  CounterTraces(d.File("FLIP.DZT"), &counts);
  EXPECT_TRUE(counts) << "FLIPLINE renumbers the counter";

  // FORMSWAP from DZT to DZT.
  RunResult swap = RunOneFileJob(d, "formswap", "FLIP.DZT", "SWAP.DZT", "");
  ASSERT_EQ(swap.status, 0) << swap.out;
  EXPECT_EQ(MarkfindMarks(d, "SWAP.DZT"), flip);
  CounterTraces(d.File("SWAP.DZT"), &counts);
  EXPECT_TRUE(counts) << "FORMSWAP keeps the counter";

  shown = RunProgram("headshow", {"SWAP.DZT", "/a"}, d.path, "x");
  EXPECT_NE(shown.out.find("found = " + std::to_string(flip.size()) + "\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CounterMarks,
    testing::Values(LineCase{"FieldLine", true, {}, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}},
                    LineCase{"RecentSurveyLine", false,
                             {"--recent", "--traces=731", "--ticks=70", "--samples=256", "--window=60",
                              "--seed=7"},
                             {0, 70, 140, 210, 280, 350, 420, 490, 560, 630, 700}}),
    [](const testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- every program over every convention
// Each program that reads or writes marker words, over each convention and
// its edge lines: the marks it reads are the line's own, and a line that
// counts its scans gives an output that counts on from the line's first
// count (a suite's line keeps the suite's words).
struct MarkProgram {
  const char* name;
  void (*check)(const TempDir& d, const MarkLineFacts& line);
};
void PrintTo(const MarkProgram& p, std::ostream* os) { *os << p.name; }

// The output's first words in the input's convention.
void ExpectOutputConvention(const TempDir& d, const std::string& out, const MarkLineFacts& line) {
  int64_t scans = 0;
  if (line.counts)
    EXPECT_TRUE(DztCountsFrom(d.File(out), line.first_count, &scans))
        << out << " counts its " << scans << " scans from " << line.first_count;
  else
    EXPECT_TRUE(DztHoldsSuiteWords(d.File(out), &scans)) << out << " keeps the suite's words in its " << scans
                                                        << " scans";
}

// A trace utility's run (a line of several channels answers the channel
// prompt with the first).
void RunUtility(const TempDir& d, const MarkLineFacts& line, const std::string& program,
                const std::vector<std::string>& args) {
  const RunResult r = RunProgram(program, args, d.path, line.channels > 1 ? "1" : "");
  ASSERT_EQ(r.status, 0) << r.out;
}

const MarkProgram kMarkPrograms[] = {
    {"Markfind",
     [](const TempDir& d, const MarkLineFacts& line) { EXPECT_EQ(MarkfindMarks(d, "IN.DZT"), line.marks); }},
    {"Headshow",
     [](const TempDir& d, const MarkLineFacts& line) {
       const RunResult r = RunProgram("headshow", {"IN.DZT", "/a"}, d.path, line.channels > 1 ? "1x" : "x");
       EXPECT_EQ(r.status, 0);
       EXPECT_NE(r.out.find("found = " + std::to_string(line.marks.size()) + "\n"), std::string::npos)
           << r.out.substr(r.out.size() > 300 ? r.out.size() - 300 : 0);
     }},
    {"Thinout",
     [](const TempDir& d, const MarkLineFacts& line) {
       RunUtility(d, line, "thinout", {"IN.DZT", "OUT.DZT", "-1", "-1", "1"});
       EXPECT_EQ(MarkfindMarks(d, "OUT.DZT"), MarksHalved(line.marks));
       ExpectOutputConvention(d, "OUT.DZT", line);
     }},
    {"Tracepack",
     [](const TempDir& d, const MarkLineFacts& line) {
       RunUtility(d, line, "tracepack", {"IN.DZT", "OUT.DZT", "-1", "-1", "2"});
       EXPECT_EQ(MarkfindMarks(d, "OUT.DZT"), MarksHalved(line.marks));
       ExpectOutputConvention(d, "OUT.DZT", line);
     }},
    {"Flipline",
     [](const TempDir& d, const MarkLineFacts& line) {
       const std::vector<uint8_t> in = ReadFileBytes(d.File("IN.DZT"));
       RunUtility(d, line, "flipline", {"IN.DZT", "OUT.DZT"});
       EXPECT_EQ(MarkfindMarks(d, "OUT.DZT"), MarksFlipped(line.marks, line.scans));
       if (line.counts) {
         ExpectOutputConvention(d, "OUT.DZT", line);
       } else {
         // The suite's words are moved with their scans, as they stand.
         const std::vector<uint8_t> out = ReadFileBytes(d.File("OUT.DZT"));
         ASSERT_EQ(out.size(), in.size());
         for (int64_t t = 0; t < line.scans; ++t)
           EXPECT_EQ(GetLeU16(&out[size_t(line.data_offset + t * line.scan_bytes)]),
                     GetLeU16(&in[size_t(line.data_offset + (line.scans - 1 - t) * line.scan_bytes)]))
               << "scan " << t;
       }
     }},
    {"Wavework",
     [](const TempDir& d, const MarkLineFacts& line) {
       const RunResult r = RunOneFileJob(d, "wavework", "IN.DZT", "OUT.DZT", "stack = 2\n");
       ASSERT_EQ(r.status, 0) << r.out;
       EXPECT_EQ(MarkfindMarks(d, "OUT.DZT"), MarksHalved(line.marks));
       ExpectOutputConvention(d, "OUT.DZT", line);
     }},
    {"Formswap",
     [](const TempDir& d, const MarkLineFacts& line) {
       const RunResult r = RunOneFileJob(d, "formswap", "IN.DZT", "OUT.DZT", "");
       ASSERT_EQ(r.status, 0) << r.out;
       EXPECT_EQ(MarkfindMarks(d, "OUT.DZT"), line.marks);
       ExpectOutputConvention(d, "OUT.DZT", line);
     }},
    {"Tracewarp",
     [](const TempDir& d, const MarkLineFacts& line) {
       // The line placed 0.1 m a trace by three marks, binned at 0.2 m:
       // every output trace is marked, in the input's convention.
       const int64_t last = line.scans - 1, mid = last / 2;
       WriteFileText(d.File("TW.MRK"), "3\n0\n" + std::to_string(mid) + "\n" + std::to_string(last) + "\n");
       WriteFileText(d.File("TW.XYZ"), "3\n0 0 0\n" + std::to_string(0.1 * double(mid)) + " 0 0\n" +
                                           std::to_string(0.1 * double(last)) + " 0 0\n");
       WriteFileText(d.File("TW.CMD"), "batch = \"TRUE\"\ndat_infilename = \"IN.DZT\"\nmrk_infilename = \"TW.MRK\"\n"
                                       "xyz_infilename = \"TW.XYZ\"\ndat_outfilename = \"OUT.DZT\"\nspatial_dir = 0\n"
                                       "spatial_start = 0\nspatial_stop = 10\nspatial_step = 0.2\nbin_size = 0.2\n");
       const RunResult r = RunProgram("tracewarp", {"TW.CMD"}, d.path);
       ASSERT_EQ(r.status, 0) << r.out;
       int64_t scans = 0;
       ExpectOutputConvention(d, "OUT.DZT", line);
       DztCountsFrom(d.File("OUT.DZT"), 0, &scans);
       std::vector<int> every;
       for (int t = 0; t < int(scans); ++t) every.push_back(t);
       EXPECT_EQ(MarkfindMarks(d, "OUT.DZT"), every);
     }},
};

class MarksEveryProgram : public testing::TestWithParam<std::tuple<MarkProgram, MarkLine>> {};

TEST_P(MarksEveryProgram, ReadInTheLinesConvention) {
  const auto& [program, kind] = GetParam();
  TempDir d;
  const MarkLineFacts line = WriteMarkLine(d, kind.kind, "IN.DZT");
  if (line.absent) GTEST_SKIP() << FieldDataAbsent();
  ASSERT_FALSE(line.marks.empty());
  program.check(d, line);
}

INSTANTIATE_TEST_SUITE_P(Lines, MarksEveryProgram,
                         testing::Combine(testing::ValuesIn(kMarkPrograms), testing::ValuesIn(AllMarkLines())),
                         [](const testing::TestParamInfo<std::tuple<MarkProgram, MarkLine>>& i) {
                           return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
                         });

}  // namespace
