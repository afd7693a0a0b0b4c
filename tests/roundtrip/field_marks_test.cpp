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

}  // namespace
