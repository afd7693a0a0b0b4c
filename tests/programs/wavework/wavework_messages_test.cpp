// What WAVEWORK tells the user on the screen, not only in its log: a step
// that leaves the traces as they were while the run goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures.h"
#include "testsupport.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct DeadBaseCase {
  const char* name;
  const char* steps;  // the queue's keywords besides trace_equalize
};
void PrintTo(const DeadBaseCase& c, std::ostream* os) { *os << c.name; }

class EqualizeOnADeadBaseTrace : public testing::TestWithParam<DeadBaseCase> {};

// Trace 0 of the line holds only zeros (a unit that recorded nothing before
// the wheel turned): the traces cannot be equalized to it, and the console
// says so as the log does; the other steps still run and the file is
// written.
TEST_P(EqualizeOnADeadBaseTrace, IsSaidOnTheConsoleAndInTheLog) {
  const DeadBaseCase& c = GetParam();
  TempDir dir;
  Dt1Fixture f;
  f.traces = 12;
  f.samples = 240;
  f.time_window_ns = 60;
  std::vector<uint8_t> dt1 = MakeDt1File(f);
  std::fill_n(dt1.begin() + 128, 2 * f.samples, uint8_t(0));  // trace 0's samples after its header
  WriteFileBytes(dir.File("LINE.DT1"), dt1);
  WriteFileText(dir.File("LINE.HD"), MakeHdText(f));
  WriteFileText(dir.File("job.cmd"), std::string("batch = \"TRUE\"\nnum_input_files = 1\n"
                                                 "input_filelist[] = LINE.DT1\noutput_filelist[] = OUT.DT1\n"
                                                 "trace_equalize = 0\n") +
                                         c.steps);
  const RunResult r = RunProgram("wavework", {"job.cmd"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string warning =
      "TRACE_EQUALIZE: EqualizeGridTraces() WARNING: Base trace holds only zeros; traces not equalized.";
  EXPECT_TRUE(Has(r.out, warning + "\n")) << r.out;
  EXPECT_TRUE(Has(ReadFileText(dir.File("wavework_s.log")), warning + "\r\n"));
  EXPECT_FALSE(ReadFileText(dir.File("OUT.DT1")).empty());
}

INSTANTIATE_TEST_SUITE_P(Queues, EqualizeOnADeadBaseTrace,
                         testing::Values(DeadBaseCase{"Alone", ""},
                                         DeadBaseCase{"AfterSmoothingAndBeforeScaling", "vsmooth = 2\namp_scale = 2\n"}),
                         [](const testing::TestParamInfo<DeadBaseCase>& i) { return std::string(i.param.name); });

}  // namespace
