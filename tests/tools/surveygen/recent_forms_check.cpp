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

// Writes LINE.DZT in `d`: a generated 32-bit DZT with signed samples after
// its extended header.
void WriteSigned32Dzt(const TempDir& d, int traces, int samples) {
  SurveyFileOptions opt;
  opt.recent = true;
  opt.bits = 32;
  opt.model.traces = traces;
  opt.model.samples = samples;
  std::string error;
  ASSERT_EQ(WriteDztSurvey(d.File("LINE.DZT").c_str(), opt, &error), 0) << error;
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

// Copies the field line XLINE00.DT1 with its HD into `d`; false (the test
// skipped, saying why) when the field data are absent.
bool CopyFieldLine(const TempDir& d) {
  const std::string dir = FieldDataDir();
  if (dir.empty()) return false;
  WriteFileBytes(d.File("XLINE00.DT1"), ReadFileBytes(dir + "/XLINE00.DT1"));
  WriteFileBytes(d.File("XLINE00.HD"), ReadFileBytes(dir + "/XLINE00.HD"));
  return true;
}

// WAVEWORK's band-pass and global background removal on the field line,
// computed again by NumPy from the plain samples: each trace padded with
// zeros to 2048, its mean removed and the first and last 12 of the buffer
// tapered, the spectrum weighted (zero below the low cut-off bin and above
// the high one, raised-cosine ramps of 8 bins inside), the mean added back;
// then the mean trace subtracted, and the values clipped and truncated to
// 16 bits.
TEST_F(RecentFormsCheck, FieldDt1BandPassAndBackgroundRemovalEqualTheNumpyReference) {
  TempDir d;
  if (!CopyFieldLine(d)) GTEST_SKIP() << FieldDataAbsent();
  WriteFileText(d.File("WW.CMD"),
                "num_input_files = 1\ninput_filelist[] = XLINE00.DT1\noutput_filelist[] = PROC.DT1\n"
                "preprocFFT = \"TRUE\"\nlow_freq_cutoff = 20\nhigh_freq_cutoff = 150\nglob_bckgrnd_rem = \"TRUE\"\n"
                "batch = \"TRUE\"\n");
  RunResult r = RunProgram("wavework", {"WW.CMD"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  std::string out;
  ASSERT_TRUE(RunPython(d, "import os\nos.chdir(r'" + d.path + "')\n" + R"PY(
import numpy as np
def dt1(name):
    raw = np.fromfile(name, dtype=np.uint8).reshape(531, 128 + 3000)
    return raw[:, 128:].copy().view('<i2').astype(np.float64)
src = dt1('XLINE00.DT1')
L, n, t = 2048, 1500, 8
ns = 1200.0 / (n - 1)
df = 1e9 / ((L - 1) * ns)
low, high = int(20e6 / df + 0.5), int(150e6 / df + 0.5)
g = np.ones(L // 2 + 1)
g[:low - t + 1] = 0
for j in range(1, t): g[low - t + j] = 0.5 - 0.5 * np.cos(j * np.pi / t)
g[high + t:] = 0
for j in range(1, t): g[high + t - j] *= 0.5 - 0.5 * np.cos(j * np.pi / t)
buf = np.zeros((531, L))
buf[:, :n] = src
mean = buf.mean(axis=1, keepdims=True)
buf -= mean
w = 0.5 - 0.5 * np.cos(np.arange(12) * 2 * np.pi / 24)
buf[:, :12] *= w
buf[:, L - 1 - np.arange(12)] *= w
y = np.fft.irfft(np.fft.rfft(buf, axis=1) * g, L, axis=1)[:, :n] + mean
y -= y.mean(axis=0)
want = np.trunc(np.clip(y, -32768, 32767))
got = dt1('PROC.DT1')
diff = np.abs(got - want)
# Within the 16-bit output's step; the filter changed the line.
print(int(diff.max() <= 1), int((diff > 0).mean() < 0.01), int(np.abs(got - src).max() > 100))
)PY", &out));
  EXPECT_EQ(out, "1 1 1\n");
}

// FORMSWAP's DZT of the field line: every DT1 sample offset by 32768 into
// unsigned 16 bits after the two marker samples, the trace padded to 2048
// samples of the zero level 32768.
TEST_F(RecentFormsCheck, FieldDt1ToDztIsTheOffsetConversion) {
  TempDir d;
  if (!CopyFieldLine(d)) GTEST_SKIP() << FieldDataAbsent();
  WriteFileText(d.File("JOB.CMD"), FormswapJob("XLINE00.DT1", "OUT.DZT"));
  RunResult r = RunProgram("formswap", {"JOB.CMD"}, d.path, "", {"GPR_FIXED_TIME=1"});
  ASSERT_EQ(r.status, 0) << r.out;
  GprFileFacts f;
  ASSERT_EQ(GetGprFileFacts(d.File("OUT.DZT").c_str(), 0, nullptr, &f), 0);
  ASSERT_EQ(f.traces, 531);
  ASSERT_EQ(f.samples, 2048);
  ASSERT_EQ(f.data_type, ELEM_U16);
  std::string out;
  ASSERT_TRUE(RunPython(d, "import os\nos.chdir(r'" + d.path + "')\noffset = " + std::to_string(f.data_offset) + "\n" + R"PY(
import numpy as np
src = np.fromfile('XLINE00.DT1', dtype=np.uint8).reshape(531, 128 + 3000)[:, 128:].copy().view('<i2').astype(np.int64)
dzt = np.fromfile('OUT.DZT', dtype=np.uint8)[offset:offset + 531 * 4096].copy().view('<u2').reshape(531, 2048).astype(np.int64)
print(int(np.array_equal(dzt[:, 2:1500], src[:, 2:] + 32768)), int((dzt[:, 1500:] == 32768).all()))
)PY", &out));
  EXPECT_EQ(out, "1 1\n");
}

// RADSCOPE's page of the signed 32-bit DZT with a histogram stretch, read
// from the PCX by NumPy: the image (the block of grey between the black and
// white of frame and annotation) against the samples at each pixel's trace
// and time.  The stretch keeps only about ten grey levels around the
// histogram's peak, which bounds the correlation well below 1; samples read
// as unsigned would turn the near-zero negative ones into the largest and
// leave no correlation at all.
TEST_F(RecentFormsCheck, RadscopeStretchedImageOfSigned32BitDztFollowsTheSamples) {
  TempDir d;
  ASSERT_NO_FATAL_FAILURE(WriteSigned32Dzt(d, 40, 256));
  WriteFileText(d.File("VIEW.CMD"), "batch = \"TRUE\"\ndisplay_none = \"TRUE\"\ndata_infilename = \"LINE.DZT\"\n"
                                    "pcx_outfilename = \"VIEW.PCX\"\nstretch = 1\n");
  RunResult r = RunProgram("radscope", {"VIEW.CMD"}, d.path, "", {"GPR_HEADLESS=1"});
  ASSERT_EQ(r.status, 0) << r.out;
  std::string out;
  ASSERT_TRUE(RunPython(d, "import os\nos.chdir(r'" + d.path + "')\n" + R"PY(
import numpy as np
b = np.fromfile('VIEW.PCX', dtype=np.uint8)
word = lambda i: int(b[i]) | int(b[i + 1]) << 8
width, height, line = word(8) - word(4) + 1, word(10) - word(6) + 1, word(66)
assert b[0] == 10 and b[3] == 8 and b[65] == 1 and b[-769] == 12
px, i, end = [], 128, len(b) - 769
while i < end and len(px) < line * height:
    if b[i] >= 0xC0:
        px += [b[i + 1]] * int(b[i] & 0x3F)
        i += 2
    else:
        px.append(b[i])
        i += 1
idx = np.array(px[:line * height], dtype=np.uint8).reshape(height, line)[:, :width]
grey = b[-768:].reshape(256, 3)[idx].astype(np.float64).mean(axis=2)
inside = (idx > 0) & (idx < 255)
rows = np.where(inside.sum(axis=1) > 0.3 * width)[0]
cols = np.where(inside.sum(axis=0) > 0.3 * height)[0]
img = grey[rows.min():rows.max() + 1, cols.min():cols.max() + 1]
h, w = img.shape
src = np.fromfile('LINE.DZT', dtype=np.uint8)[128 * 1024:].copy().view('<i4').reshape(40, 256).astype(np.float64)
trace = np.minimum((np.arange(w) + 0.5) * 40 / w, 39).astype(int)
samp = np.minimum((np.arange(h) + 0.5) * 256 / h, 255).astype(int)
ref = src[trace][:, samp].T
keep = np.broadcast_to((samp >= 2)[:, None], img.shape)  # not the marker samples
r = np.corrcoef(img[keep], ref[keep])[0, 1]
print(int(h > 200 and w > 200), int(r > 0.8), int(len(np.unique(img)) >= 6))
)PY", &out));
  EXPECT_EQ(out, "1 1 1\n");
}

TEST_F(RecentFormsCheck, Signed32BitDztToSegyIsTheSignedConversion) {
  TempDir d;
  ASSERT_NO_FATAL_FAILURE(WriteSigned32Dzt(d, 30, 128));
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

// The older 32-bit DZT (a 1024-byte header, no extended one) keeps the
// unsigned rule: each sample v becomes floor(v / 65536) - 32768.
TEST_F(RecentFormsCheck, Sir10Style32BitDztToSegyKeepsTheUnsignedConversion) {
  TempDir d;
  SurveyFileOptions opt;
  opt.bits = 32;
  opt.model.traces = 30;
  opt.model.samples = 128;
  std::string error;
  ASSERT_EQ(WriteDztSurvey(d.File("OLD.DZT").c_str(), opt, &error), 0) << error;
  GprFileFacts f;
  ASSERT_EQ(GetGprFileFacts(d.File("OLD.DZT").c_str(), 0, nullptr, &f), 0);
  ASSERT_EQ(f.data_type, ELEM_U32);
  WriteFileText(d.File("JOB.CMD"), FormswapJob("OLD.DZT", "OUT.SGY"));
  RunResult r = RunProgram("formswap", {"JOB.CMD"}, d.path, "", {"GPR_FIXED_TIME=1"});
  ASSERT_EQ(r.status, 0) << r.out;
  std::string out;
  ASSERT_TRUE(RunPython(d, "import os\nos.chdir(r'" + d.path + "')\noffset = " + std::to_string(f.data_offset) + "\n" + R"PY(
import numpy as np
src = np.fromfile('OLD.DZT', dtype=np.uint8)[offset:offset + 30 * 512].copy().view('<u4').reshape(30, 128)
want = (src.astype(np.int64) // 65536 - 32768).astype(np.int16)
sgy = np.fromfile('OUT.SGY', dtype=np.uint8)[3600:].reshape(30, 240 + 256)[:, 240:].copy().view('<i2')
print(int(np.array_equal(want[:, 2:], sgy[:, 2:])), int((src[:, 2:] > 2**31).any() and (src[:, 2:] < 2**31).any()))
)PY", &out));
  EXPECT_EQ(out, "1 1\n");
}

}  // namespace
