// The recent field forms read by the programs, checked with NumPy reading
// the files as plain arrays: the real DT1 recording whose trace headers hold
// no second trace number, and a generated 32-bit DZT with signed samples
// after its extended header.
#include <gtest/gtest.h>

#include <string>

#include "example_commands.h"
#include "python_check.h"
#include "radarfile.h"
#include "survey_file.h"
#include "testsupport.h"

namespace {

// The FORMSWAP example with one input and its outputs.
std::string FormswapJob(const std::string& input, const std::string& outputs) {
  return ExampleCommands("FORMSWAP.CMD",
                         {{"num_input_files", "1"}, {"input_filelist[]", input}, {"output_filelist[]", outputs}});
}

class RecentFormsCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PythonHasModules("numpy")) GTEST_SKIP() << "python3 or numpy missing";
  }
};

TEST_F(RecentFormsCheck, FieldDt1ToSegyKeepsEverySampleAndFlipsBack) {
  const std::string dir = FieldDataDir();
  if (dir.empty()) GTEST_SKIP() << FieldDataAbsent();
  TempDir d;
  WriteFileBytes(d.File("XLINE00.DT1"), ReadFileBytes(dir + "/XLINE00.DT1"));
  WriteFileBytes(d.File("XLINE00.HD"), ReadFileBytes(dir + "/XLINE00.HD"));
  WriteFileText(d.File("JOB.CMD"), FormswapJob("XLINE00.DT1", "OUT.SGY"));
  RunResult r = RunProgram("formswap", {"JOB.CMD"}, d.path, "", {"GPR_FIXED_TIME=1"});
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(RunProgram("flipline", {"XLINE00.DT1", "REV.DT1"}, d.path).status, 0);
  ASSERT_EQ(RunProgram("flipline", {"REV.DT1", "BACK.DT1"}, d.path).status, 0);
  GprFileFacts f;
  ASSERT_EQ(GetGprFileFacts(d.File("OUT.SGY").c_str(), 0, nullptr, &f), 0);
  EXPECT_DOUBLE_EQ(f.step_size, 2.0);  // the HD's step and positions carried over
  EXPECT_DOUBLE_EQ(f.final_pos, 1060.0);
  std::string out;
  ASSERT_TRUE(RunPython(d, "import os\nos.chdir(r'" + d.path + "')\n" + R"PY(
import numpy as np
def dt1(name):
    raw = np.fromfile(name, dtype=np.uint8).reshape(531, 128 + 3000)
    return raw[:, 128:].copy().view('<i2')
src = dt1('XLINE00.DT1')
sgy = np.fromfile('OUT.SGY', dtype=np.uint8)[3600:].reshape(531, 240 + 3000)[:, 240:].copy().view('<i2')
back = dt1('BACK.DT1')
rev = dt1('REV.DT1')
print(int(np.array_equal(src, sgy)), int(np.array_equal(src, back)), int(np.array_equal(src[::-1], rev)))
)PY", &out));
  EXPECT_EQ(out, "1 1 1\n");
}

TEST_F(RecentFormsCheck, Signed32BitDztToSegyIsTheSignedConversion) {
  TempDir d;
  SurveyFileOptions opt;
  opt.recent = true;
  opt.bits = 32;
  opt.model.traces = 30;
  opt.model.samples = 128;
  std::string error;
  ASSERT_EQ(WriteDztSurvey(d.File("LINE.DZT").c_str(), opt, &error), 0) << error;
  WriteFileText(d.File("JOB.CMD"), FormswapJob("LINE.DZT", "OUT.SGY"));
  RunResult r = RunProgram("formswap", {"JOB.CMD"}, d.path, "", {"GPR_FIXED_TIME=1"});
  ASSERT_EQ(r.status, 0) << r.out;
  std::string out;
  ASSERT_TRUE(RunPython(d, "import os\nos.chdir(r'" + d.path + "')\n" + R"PY(
import numpy as np
src = np.fromfile('LINE.DZT', dtype=np.uint8)[128 * 1024:].copy().view('<i4').reshape(30, 128)
want = np.trunc(src.astype(np.float64) / 65536).astype(np.int16)
sgy = np.fromfile('OUT.SGY', dtype=np.uint8)[3600:].reshape(30, 240 + 256)[:, 240:].copy().view('<i2')
# The samples straddle zero (signed), and none is taken as a huge unsigned value.
print(int(np.array_equal(want, sgy)), int((src[:, 2:] < 0).any() and (src[:, 2:] > 0).any()),
      int(np.abs(sgy[:, 2:]).max() < 32767))
)PY", &out));
  EXPECT_EQ(out, "1 1 1\n");
}

}  // namespace
