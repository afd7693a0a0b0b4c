// A DZT whose scans hold one sample (1,056 bytes: the header and 16 scans)
// has no room for the two mark words every written scan starts with.  Every
// program that writes DZT scans of its own refuses it with a message and
// its layout status, writing nothing; FLIPLINE, which copies whole scans
// and writes no mark words, reverses it.  The sanitizer build runs these
// cases to show that no program writes past a scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "child_process.h"
#include "example_commands.h"
#include "fixtures.h"
#include "le.h"
#include "output_safety.h"
#include "testsupport.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

constexpr int kScans = 16;

DztFixture OneSampleScanFile() {
  DztFixture s;
  s.bits = 16;
  s.samples = 1;
  s.traces = kScans;
  s.range_ns = 60.0f;
  s.antname = "3200";
  return s;
}

// IN.DZT and IN2.DZT of one-sample scans, positions for TRACEWARP, the job.
void WriteInputs(const TempDir& d, const std::string& job) {
  std::vector<uint8_t> file = MakeDztFile(OneSampleScanFile());
  ASSERT_EQ(file.size(), 1056u);
  // Scans told apart by their one sample.
  for (int s = 0; s < kScans; ++s) PutLeU16(file.data() + 1024 + 2 * s, uint16_t(0x8000 + 1237 * s));
  WriteFileBytes(d.File("IN.DZT"), file);
  WriteFileBytes(d.File("IN2.DZT"), file);
  WriteFileText(d.File("IN.MRK"), "2\n0\n15\n");
  WriteFileText(d.File("IN.XYZ"), "2\n0.000000 0.000000 0.000000\n3.750000 0.000000 0.000000\n");
  if (!job.empty()) WriteFileText(d.File("job.cmd"), job);
}

// Every run ends within 200 MB, whatever the scans claim.
ChildResult RunIn(const TempDir& d, const char* program, const std::vector<std::string>& args) {
  ChildResult r = RunChild(std::string(GPR_BIN_DIR) + "/" + program, args, InputKind::kDevNull, "",
                           {"GPR_FIXED_TIME=1"}, 30, d.path);
  EXPECT_LT(r.peak_rss_kb, kHostileRunPeakKb) << program;
  return r;
}

struct ShortScanRefusal {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  std::string job;
  int status;
  const char* text;
};
void PrintTo(const ShortScanRefusal& c, std::ostream* os) { *os << c.name; }

class OneSampleScans : public testing::TestWithParam<ShortScanRefusal> {};

TEST_P(OneSampleScans, AreRefusedWithAMessageAndNothingIsWritten) {
  const ShortScanRefusal& c = GetParam();
  TempDir d;
  WriteInputs(d, c.job);
  const FolderFiles before = ReadFolderFiles(d.path);
  const ChildResult r = RunIn(d, c.program, c.args);
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  EXPECT_TRUE(Contains(r.out, c.text)) << r.out << r.err;
  // A sanitizer's report goes to standard error.
  EXPECT_FALSE(Contains(r.err, "ERROR: AddressSanitizer")) << r.err;
  EXPECT_FALSE(Contains(r.err, "runtime error")) << r.err;
  const FolderFiles after = ReadFolderFiles(d.path);
  for (const auto& [name, bytes] : after)
    if (!before.count(name) && UpperCopy(name).find(".LOG") == std::string::npos && name != "gpdebug.txt")
      ADD_FAILURE() << "written: " << name;
}

std::vector<ShortScanRefusal> Refusals() {
  const std::vector<std::string> cmd = {"job.cmd"};
  return {
      {"Tracemix", "tracemix", {"IN.DZT", "IN2.DZT", "OUT.DZT", "/b"}, "", 7,
       "TRACEMIX: ERROR - DZT traces must hold more than their two marker words"},
      {"Thinout", "thinout", {"IN.DZT", "OUT.DZT", "-1", "-1", "2", "/b"}, "", 4,
       "the scans of IN.DZT hold 1 sample(s), too few for the two mark words; no output written."},
      {"Tracepack", "tracepack", {"IN.DZT", "OUT.DZT", "-1", "-1", "2", "/b"}, "", 4,
       "the scans of IN.DZT hold 1 sample(s), too few for the two mark words; no output written."},
      {"Wavework", "wavework", cmd,
       ExampleCommands("WAVEWORK.CMD",
                       {{"num_input_files", "1"}, {"input_filelist[]", "IN.DZT"}, {"output_filelist[]", "OUT.DZT"}}),
       2, "GetGprDataAsGrid() ERROR: Less than two samples per trace."},
      {"Formswap", "formswap", cmd,
       ExampleCommands("FORMSWAP.CMD",
                       {{"num_input_files", "1"}, {"input_filelist[]", "IN.DZT"}, {"output_filelist[]", "OUT.DZT"}}),
       2, "GetInfo() Error: Less than two samples per trace."},
      {"Tracewarp", "tracewarp", cmd,
       ExampleCommands("TRACEWARP.CMD", {{"dat_infilename", "\"IN.DZT\""}, {"dat_outfilename", "\"OUT.DZT\""},
                                         {"mrk_infilename", "\"IN.MRK\""}, {"xyz_infilename", "\"IN.XYZ\""}}),
       1, "GetParameters() ERROR: Less than two samples per trace."},
      {"Speedfit", "speedfit", cmd,
       ExampleCommands("SPEEDFIT.CMD", {{"dzt_infilename", "\"IN.DZT\""}, {"dzt_outfilename", "\"OUT.DZT\""}}), 1,
       "Value for ns_per_samp is invalid."},
      {"Midgather", "midgather", cmd,
       ExampleCommands("MIDGATHER.CMD", {{"num_input_files", "3"}, {"input_filelist[]", "IN.DZT IN2.DZT IN.DZT"},
                                         {"dzt_outfilename", "\"OUT.DZT\""}}),
       1, "Value for ns_per_samp is invalid."},
  };
}

INSTANTIATE_TEST_SUITE_P(Programs, OneSampleScans, testing::ValuesIn(Refusals()),
                         [](const testing::TestParamInfo<ShortScanRefusal>& i) { return std::string(i.param.name); });

// FLIPLINE copies each scan whole, mark words included: the reversed file
// is the header and the same scans in the other order.
TEST(OneSampleScansFlipped, KeepTheirBytesInReverseOrder) {
  TempDir d;
  WriteInputs(d, "");
  const ChildResult r = RunIn(d, "flipline", {"IN.DZT", "OUT.DZT"});
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_FALSE(Contains(r.err, "ERROR: AddressSanitizer")) << r.err;
  EXPECT_FALSE(Contains(r.err, "runtime error")) << r.err;
  const std::vector<uint8_t> in = ReadFileBytes(d.File("IN.DZT")), out = ReadFileBytes(d.File("OUT.DZT"));
  ASSERT_EQ(out.size(), in.size());
  for (int s = 0; s < kScans; ++s) {
    const size_t from = 1024 + 2 * size_t(s), to = 1024 + 2 * size_t(kScans - 1 - s);
    EXPECT_EQ(out[to], in[from]) << "scan " << s;
    EXPECT_EQ(out[to + 1], in[from + 1]) << "scan " << s;
  }
}

}  // namespace
