// The recent field forms read by the programs, checked with NumPy reading
// the files as plain arrays: the real DT1 recording whose trace headers hold
// no second trace number, and a generated 32-bit DZT with signed samples
// after its extended header.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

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
// its extended header, whose direct wave peaks at `amplitude` (0: samples
// that fill the 32 bits).
void WriteSigned32Dzt(const TempDir& d, int traces, int samples, double amplitude = 0.0) {
  SurveyFileOptions opt;
  opt.recent = true;
  opt.bits = 32;
  opt.amplitude = amplitude;
  opt.model.traces = traces;
  opt.model.samples = samples;
  opt.model.time_window_ns = 64;
  opt.model.frequency_mhz = 250;
  opt.model.tick_every = 9;
  opt.model.seed = 7;
  std::string error;
  ASSERT_EQ(WriteDztSurvey(d.File("LINE.DZT").c_str(), opt, &error), 0) << error;
}

// A current unit's line peaks at about 2,000,000 (some 21 of the 32 bits).
constexpr double kCurrentUnitPeak = 2000000.0;

// NumPy: the image of a RADSCOPE PCX page (the block of grey between the
// black and white of frame and annotation) as `img` of h x w grey values,
// and `ref`, the samples of LINE.DZT (`traces` x `samples`, signed 32-bit
// after the 128 KB header) at each pixel's trace and time, with `keep`
// masking out the marker samples.
std::string PcxImageAgainstSamples(int traces, int samples) {
  return "traces, samples = " + std::to_string(traces) + ", " + std::to_string(samples) + "\n" + R"PY(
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
src = np.fromfile('LINE.DZT', dtype=np.uint8)[128 * 1024:].copy().view('<i4').reshape(traces, samples).astype(np.float64)
trace = np.minimum((np.arange(w) + 0.5) * traces / w, traces - 1).astype(int)
samp = np.minimum((np.arange(h) + 0.5) * samples / h, samples - 1).astype(int)
ref = src[trace][:, samp].T
keep = np.broadcast_to((samp >= 2)[:, None], img.shape)  # not the marker samples
)PY";
}

// NumPy: the divisor of the narrowing rule for the samples of LINE.DZT
// (markers excepted) and an output of `bits`, as `f` (with `src`, the
// samples as int64).
std::string NarrowingDivisor(int traces, int samples, int bits) {
  return "traces, samples, bits = " + std::to_string(traces) + ", " + std::to_string(samples) + ", " +
         std::to_string(bits) + "\n" + R"PY(
import numpy as np
src = np.fromfile('LINE.DZT', dtype=np.uint8)[128 * 1024:].copy().view('<i4').reshape(traces, samples).astype(np.int64)
top = 2 ** (bits - 1) - 1
lo, hi = int(src[:, 2:].min()), int(src[:, 2:].max())
trunc = lambda v, f: int(np.trunc(v / f))
f = 1
while trunc(hi, f) > top or trunc(lo, f) < -top - 1:
    f *= 2
)PY";
}

// NumPy: `g`, WAVEWORK's band-pass weights over the L // 2 + 1 bins of an
// FFT of length L on traces of n samples spanning `window_ns`: zero below the
// low cut-off bin and above the high one, raised-cosine ramps of 8 bins
// inside.
std::string BandPassWeights(int L, int n, double window_ns, double low_hz, double high_hz) {
  std::ostringstream v;
  v.precision(17);
  v << "L, n, t = " << L << ", " << n << ", 8\nns = " << window_ns << " / (n - 1)\nlow_hz, high_hz = " << low_hz
    << ", " << high_hz << "\n";
  return v.str() + R"PY(
df = 1e9 / ((L - 1) * ns)
low, high = int(low_hz / df + 0.5), int(high_hz / df + 0.5)
g = np.ones(L // 2 + 1)
g[:low - t + 1] = 0
for j in range(1, t): g[low - t + j] = 0.5 - 0.5 * np.cos(j * np.pi / t)
g[high + t:] = 0
for j in range(1, t): g[high + t - j] *= 0.5 - 0.5 * np.cos(j * np.pi / t)
)PY";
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
  ASSERT_TRUE(RunPython(d, "import os\nos.chdir(r'" + d.path + "')\nimport numpy as np\n" +
                               BandPassWeights(2048, 1500, 1200.0, 20e6, 150e6) + R"PY(
def dt1(name):
    raw = np.fromfile(name, dtype=np.uint8).reshape(531, 128 + 3000)
    return raw[:, 128:].copy().view('<i2').astype(np.float64)
src = dt1('XLINE00.DT1')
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
  ASSERT_TRUE(RunPython(d, "import os\nos.chdir(r'" + d.path + "')\n" + PcxImageAgainstSamples(40, 256) + R"PY(
r = np.corrcoef(img[keep], ref[keep])[0, 1]
print(int(h > 200 and w > 200), int(r > 0.8), int(len(np.unique(img)) >= 6))
)PY", &out));
  EXPECT_EQ(out, "1 1 1\n");
}

// FORMSWAP's outputs of a signed 32-bit DZT: every sample divided by the
// smallest power of two that brings the line's largest sample within the
// output's signed range (truncating toward zero), lifted by the zero level
// in a DZT output, and stored in the output width; a DZT output's marker
// words keep their meaning.  The divisor is printed and written in the
// output's history (the HD file, the SEG-Y cards, the DZT header's text).
struct NarrowingCase {
  const char* name;
  double amplitude;     // the line's peak; 0 for samples that fill the 32 bits
  const char* output;   // its extension chooses the format
  int bits;             // of the output's samples
  int64_t divisor;      // what the rule gives for the generated line (0: not fixed here)
};

class Signed32Narrowing : public RecentFormsCheck, public ::testing::WithParamInterface<NarrowingCase> {};

TEST_P(Signed32Narrowing, OutputIsEverySampleDividedByThePowerOfTwoThatFits) {
  const NarrowingCase& c = GetParam();
  constexpr int kTraces = 45, kSamples = 256;
  TempDir d;
  ASSERT_NO_FATAL_FAILURE(WriteSigned32Dzt(d, kTraces, kSamples, c.amplitude));
  WriteFileText(d.File("JOB.CMD"), ExampleCommands("FORMSWAP.CMD", {{"num_input_files", "1"},
                                                                    {"input_filelist[]", "LINE.DZT"},
                                                                    {"output_filelist[]", c.output},
                                                                    {"output_datatype", c.bits == 8 ? "-1" : "0"}}));
  RunResult r = RunProgram("formswap", {"JOB.CMD"}, d.path, "", {"GPR_FIXED_TIME=1"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string output = c.output;
  const std::string kind = output.substr(output.size() - 3);
  GprFileFacts f;
  ASSERT_EQ(GetGprFileFacts(d.File(output).c_str(), 0, nullptr, &f), 0);
  ASSERT_EQ(f.traces, kTraces);
  ASSERT_EQ(f.samples, kSamples);
  std::string out;
  ASSERT_TRUE(RunPython(d, "import os\nos.chdir(r'" + d.path + "')\n" + NarrowingDivisor(kTraces, kSamples, c.bits) +
                               "kind, offset = '" + kind + "', " + std::to_string(f.data_offset) + "\n" + R"PY(
q = np.trunc(src / f).astype(np.int64)
if kind == 'DZT':
    width = bits // 8
    got = np.fromfile('OUT.DZT', dtype=np.uint8)[offset:offset + traces * samples * width].copy()
    got = got.view('<u1' if bits == 8 else '<u2').reshape(traces, samples).astype(np.int64)
    mask = 2 ** bits - 1
    want = (q + 2 ** (bits - 1)) & mask
    # Marker words: all ones, then the input's mark word in the output width.
    want[:, 0] = mask
    want[:, 1] = (src[:, 1] & 0xFFFFFFFF) >> (32 - bits)
else:
    if kind == 'DT1':
        raw = np.fromfile('OUT.DT1', dtype=np.uint8).reshape(traces, 128 + 2 * samples)[:, 128:]
    else:
        raw = np.fromfile('OUT.SGY', dtype=np.uint8)[3600:].reshape(traces, 240 + 2 * samples)[:, 240:]
    got = raw.copy().view('<i2').astype(np.int64)
    want = (q & 0xFFFF).astype(np.uint16).view(np.int16).astype(np.int64)
# The samples straddle zero and the output uses its range: no sample is lost
# to a divisor too large, none wrapped by one too small.
used = np.abs(q[:, 2:]).max() / 2 ** (bits - 1)
print(f, int(np.array_equal(got, want)), int(0.5 <= used <= 1), int((src[:, 2:] < 0).any() and (src[:, 2:] > 0).any()))
)PY", &out));
  std::istringstream fields(out);
  int64_t divisor = 0;
  std::string rest;
  fields >> divisor;
  std::getline(fields, rest);
  EXPECT_EQ(rest, " 1 1 1") << out;
  if (c.divisor != 0) {
    EXPECT_EQ(divisor, c.divisor);
  }
  // The divisor on the console and in the output's history.
  const std::string said = "samples divided by " + std::to_string(divisor);
  EXPECT_NE(r.out.find(said + " for " + std::to_string(c.bits) + "-bit output"), std::string::npos) << r.out;
  const std::string history_file = kind == "DT1" ? d.File("OUT.HD") : d.File(output);
  const std::vector<uint8_t> bytes = ReadFileBytes(history_file);
  const std::string head(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 131072));
  EXPECT_NE(head.find("FORMSWAP: " + said), std::string::npos) << history_file;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, Signed32Narrowing,
    ::testing::Values(NarrowingCase{"CurrentUnitToDt1", kCurrentUnitPeak, "OUT.DT1", 16, 64},
                      NarrowingCase{"CurrentUnitToSegy", kCurrentUnitPeak, "OUT.SGY", 16, 64},
                      NarrowingCase{"CurrentUnitToDzt", kCurrentUnitPeak, "OUT.DZT", 16, 64},
                      NarrowingCase{"CurrentUnitTo8BitDzt", kCurrentUnitPeak, "OUT.DZT", 8, 16384},
                      NarrowingCase{"FullRangeToSegy", 0.0, "OUT.SGY", 16, 0},
                      NarrowingCase{"FullRangeToDzt", 0.0, "OUT.DZT", 16, 0}),
    [](const ::testing::TestParamInfo<NarrowingCase>& i) { return std::string(i.param.name); });

// WAVEWORK's band-pass on FORMSWAP's 16-bit DZT of a current unit's line,
// computed again by NumPy from the plain samples: each trace (marker words
// included, less the zero level 32768) its mean removed and the first and
// last 12 samples tapered, the spectrum weighted (zero below the low cut-off
// bin and above the high one, raised-cosine ramps of 8 bins inside), the
// mean added back; samples 2 and on clipped and truncated to unsigned 16
// bits, the marker words kept.
TEST_F(RecentFormsCheck, BandPassOfTheConvertedCurrentUnitLineEqualsTheNumpyReference) {
  constexpr int kTraces = 60, kSamples = 256;
  TempDir d;
  ASSERT_NO_FATAL_FAILURE(WriteSigned32Dzt(d, kTraces, kSamples, kCurrentUnitPeak));
  WriteFileText(d.File("JOB.CMD"), FormswapJob("LINE.DZT", "CONV.DZT"));
  RunResult r = RunProgram("formswap", {"JOB.CMD"}, d.path, "", {"GPR_FIXED_TIME=1"});
  ASSERT_EQ(r.status, 0) << r.out;
  WriteFileText(d.File("WW.CMD"),
                "num_input_files = 1\ninput_filelist[] = CONV.DZT\noutput_filelist[] = PROC.DZT\n"
                "preprocFFT = \"TRUE\"\nlow_freq_cutoff = 150\nhigh_freq_cutoff = 900\nbatch = \"TRUE\"\n");
  r = RunProgram("wavework", {"WW.CMD"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  GprFileFacts conv, proc;
  ASSERT_EQ(GetGprFileFacts(d.File("CONV.DZT").c_str(), 0, nullptr, &conv), 0);
  ASSERT_EQ(GetGprFileFacts(d.File("PROC.DZT").c_str(), 0, nullptr, &proc), 0);
  ASSERT_EQ(proc.samples, kSamples);
  std::string out;
  ASSERT_TRUE(RunPython(d, "import os\nos.chdir(r'" + d.path + "')\n" + NarrowingDivisor(kTraces, kSamples, 16) +
                               "conv_at, proc_at = " + std::to_string(conv.data_offset) + ", " +
                               std::to_string(proc.data_offset) + "\n" +
                               BandPassWeights(kSamples, kSamples, proc.time_window_ns, 150e6, 900e6) + R"PY(
def dzt(name, at):
    raw = np.fromfile(name, dtype=np.uint8)[at:at + traces * samples * 2]
    return raw.copy().view('<u2').reshape(traces, samples).astype(np.float64)
conv = dzt('CONV.DZT', conv_at)
buf = conv - 32768
mean = buf.mean(axis=1, keepdims=True)
buf = buf - mean
w = 0.5 - 0.5 * np.cos(np.arange(12) * 2 * np.pi / 24)
buf[:, :12] *= w
buf[:, L - 1 - np.arange(12)] *= w
y = np.fft.irfft(np.fft.rfft(buf, axis=1) * g, L, axis=1) + mean
want = np.trunc(np.clip(y + 32768, 0, 65535))
got = dzt('PROC.DZT', proc_at)
diff = np.abs(got[:, 2:] - want[:, 2:])
# The conversion kept the line (v / 64), the filter changed it.
print(f, int(np.array_equal(conv[:, 2:], np.trunc(src[:, 2:] / f) + 32768)), int(diff.max() <= 1),
      int((diff > 0).mean() < 0.01), int(np.abs(got[:, 2:] - conv[:, 2:]).max() > 100),
      int(np.array_equal(got[:, :2], conv[:, :2])))
)PY", &out));
  EXPECT_EQ(out, "64 1 1 1 1 1\n");
}

// RADSCOPE's page of a current unit's line without a stretch: the samples
// go through the scaled conversion over the line's own range, or over
// max_data_val / min_data_val when given; either way the grey follows the
// samples closely (an image of the high bytes is one flat grey).
struct PageCase {
  const char* name;
  std::string limits;  // command-file lines
};

class CurrentUnitPage : public RecentFormsCheck, public ::testing::WithParamInterface<PageCase> {};

TEST_P(CurrentUnitPage, GreyFollowsTheSamples) {
  TempDir d;
  ASSERT_NO_FATAL_FAILURE(WriteSigned32Dzt(d, 40, 256, kCurrentUnitPeak));
  WriteFileText(d.File("VIEW.CMD"), "batch = \"TRUE\"\ndisplay_none = \"TRUE\"\ndata_infilename = \"LINE.DZT\"\n"
                                    "pcx_outfilename = \"VIEW.PCX\"\n" + GetParam().limits);
  RunResult r = RunProgram("radscope", {"VIEW.CMD"}, d.path, "", {"GPR_HEADLESS=1"});
  ASSERT_EQ(r.status, 0) << r.out;
  std::string out;
  ASSERT_TRUE(RunPython(d, "import os\nos.chdir(r'" + d.path + "')\n" + PcxImageAgainstSamples(40, 256) + R"PY(
r = np.corrcoef(img[keep], ref[keep])[0, 1]
print(int(h > 200 and w > 200), int(r >= 0.9), int(len(np.unique(img[keep])) >= 40))
)PY", &out));
  EXPECT_EQ(out, "1 1 1\n");
}

INSTANTIATE_TEST_SUITE_P(
    Limits, CurrentUnitPage,
    ::testing::Values(PageCase{"OwnRange", ""},
                      PageCase{"GivenLimits", "max_data_val = 1500000\nmin_data_val = -1500000\n"},
                      PageCase{"GivenLimitsAsymmetric", "max_data_val = 2500000\nmin_data_val = -1000000\n"}),
    [](const ::testing::TestParamInfo<PageCase>& i) { return std::string(i.param.name); });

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
