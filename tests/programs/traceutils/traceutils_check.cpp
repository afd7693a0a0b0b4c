// The trace utilities' outputs read by independent readers: segyio for
// SEG-Y, NumPy recomputing the operations on the field DZT recording.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures.h"
#include "python_check.h"
#include "testsupport.h"

namespace {

// Python helpers: the reference of each operation on an array of traces
// (rows), with the rounds of the group/keep loop.
const char* const kReference = R"PY(
import numpy as np
def rounds(n, k):
    out, pos, end = [], 0, n - 1
    while end - pos >= k:
        out.append((pos, k, False)); pos += k
    out.append((pos, end - pos + 1, True))
    return out
def thin(a, k):
    return np.array([a[f + c - 1] if last else a[f] for f, c, last in rounds(len(a), k)])
def pack(a, k, zero, lo, hi, is_float):
    rows = []
    for f, c, last in rounds(len(a), k):
        g = a[f + c - 1:f + c] if last else a[f:f + c]
        if is_float:
            rows.append(np.sum(g.astype(np.float32), axis=0, dtype=np.float32) / np.float32(len(g)))
        else:
            rows.append(np.trunc(np.clip((g.astype(np.float64) - zero).sum(axis=0) / len(g) + zero, lo, hi)))
    return np.array(rows)
)PY";

// A script run in the test's folder, with the references.
std::string InFolder(const TempDir& d) { return "import os\nos.chdir(r'" + d.path + "')\n" + kReference; }

// One input layout for the SEG-Y check: the format code, which the script maps to 4-byte IEEE
// float (1), 32-bit int (2) or 16-bit int (3), and the byte order the input is written in; name
// becomes the test's suffix.
struct SegyCase {
  const char* name;
  int format;
  bool big_endian;
};
class SegyioReadsOutputs : public ::testing::TestWithParam<SegyCase> {
 protected:
  // Runs before each parameter's test, so a machine without python3, segyio or numpy skips every
  // case rather than failing in RunPython.
  void SetUp() override {
    if (!PythonHasModules("segyio, numpy")) GTEST_SKIP() << "python3, segyio or numpy missing";
  }
};

// Writes a 23-trace, 40-sample input, runs all four utilities on it in the temp folder, then has
// segyio read each output's trace count, sample count, format and interval while NumPy recomputes
// the samples from the input.
TEST_P(SegyioReadsOutputs, WithTheInputsSamplesFormatIntervalAndCount) {
  const SegyCase& c = GetParam();
  TempDir d;
  SegyFixture s;
  // The script expects each output's binary-header interval field to read 250 and its sample count
  // to read 40, so these values must stay in step with the script.
  s.format = c.format, s.big_endian = c.big_endian, s.traces = 23, s.samples = 40, s.interval_ps = 250;
  WriteFileBytes(d.File("in.sgy"), MakeSegyFile(s));
  // A skip of 2 keeps one trace of every 3, so the script's reference is thin(a, 3); rounds(23, 3)
  // starts rounds at 0, 3, …, 18 and ends with a last round at 21 that keeps trace 22, giving 8
  // output traces.
  ASSERT_EQ(RunProgram("thinout", {"in.sgy", "thin.sgy", "-1", "-1", "2"}, d.path).status, 0);
  ASSERT_EQ(RunProgram("tracepack", {"in.sgy", "pack.sgy", "-1", "-1", "3"}, d.path).status, 0);
  ASSERT_EQ(RunProgram("flipline", {"in.sgy", "flip.sgy"}, d.path).status, 0);
  // tracemix reads two files; mixing the input with a byte copy of itself under /a is checked
  // against 2*a, clipped to the format's integer range.
  WriteFileBytes(d.File("in2.sgy"), ReadFileBytes(d.File("in.sgy")));
  ASSERT_EQ(RunProgram("tracemix", {"in.sgy", "in2.sgy", "mix.sgy", "/a"}, d.path).status, 0);
  // Format 1 is IEEE float in this suite; segyio reads code 1 as IBM float,
  // so its samples are compared from the raw bytes.
  std::string script = InFolder(d) + R"PY(
import segyio
fmt, big = )PY" + std::to_string(c.format) + ", " + (c.big_endian ? "True" : "False") + R"PY(
dt = {1: 'f4', 2: 'i4', 3: 'i2'}[fmt]
def raw(name, endian):
    with segyio.open(name, ignore_geometry=True, endian=endian) as f:
        n, ns = f.tracecount, len(f.samples)
        info = (n, ns, f.bin[segyio.BinField.Format], f.bin[segyio.BinField.Interval])
    b = np.fromfile(name, dtype=np.uint8)[3600:]
    size = 2 if fmt == 3 else 4
    t = b.reshape(n, 240 + ns * size)[:, 240:].copy().view(('>' if endian == 'big' else '<') + dt)
    return info, t.astype(np.float64)
_, a = raw('in.sgy', 'big' if big else 'little')
lim = {1: 3.4028234663852886e38, 2: 2.0**31, 3: 2.0**15}[fmt]
want = {
  'thin.sgy': thin(a, 3),
  'pack.sgy': pack(a, 3, 0.0, -lim, lim - 1, fmt == 1),
  'flip.sgy': a[::-1],
  'mix.sgy': np.clip(2 * a, -lim, lim - 1),
}
for name, w in want.items():
    info, got = raw(name, 'little')
    print(name, info[0] == len(w), info[1] == 40, info[2] == fmt, info[3] == 250, np.array_equal(got, w.astype(np.float64)))
)PY";
  // Each printed line is an output's name followed by five checks: trace count, 40 samples,
  // format, interval 250 and equal samples.
  std::string out;
  ASSERT_TRUE(RunPython(d, script, &out));
  EXPECT_EQ(out,
            "thin.sgy True True True True True\npack.sgy True True True True True\n"
            "flip.sgy True True True True True\nmix.sgy True True True True True\n");
}

// Each format is tested in both byte orders; the script reads every output as little-endian
// whatever the input's order, so big-endian inputs must come out little-endian.
INSTANTIATE_TEST_SUITE_P(Traceutils, SegyioReadsOutputs,
                         ::testing::Values(SegyCase{"Float", 1, false}, SegyCase{"FloatBig", 1, true},
                                           SegyCase{"Int32", 2, false}, SegyCase{"Int32Big", 2, true},
                                           SegyCase{"Int16", 3, false}, SegyCase{"Int16Big", 3, true}),
                         [](const ::testing::TestParamInfo<SegyCase>& i) { return std::string(i.param.name); });

// Needs the field recording and numpy, and skips without either; the script takes 1024 header
// bytes and 512 unsigned 16-bit words per scan.
TEST(TraceutilsCheck, NumpyRecomputesTheFieldDzt) {
  const std::string field = FieldDataDir();
  if (field.empty()) GTEST_SKIP() << FieldDataAbsent();
  if (!PythonHasModules("numpy")) GTEST_SKIP() << "python3 or numpy missing";
  TempDir d;
  // Copying into the temp folder keeps every output beside its input and away from the field data
  // folder.
  WriteFileBytes(d.File("in.dzt"), ReadFileBytes(field + "/FILE____032.DZT"));
  // A skip of 3 keeps one scan in 4 (thin(a, 4)), and a stack of 4 averages four scans about the
  // unsigned midpoint 32768, clipped to 0..65535.
  ASSERT_EQ(RunProgram("thinout", {"in.dzt", "thin.dzt", "-1", "-1", "3"}, d.path).status, 0);
  ASSERT_EQ(RunProgram("tracepack", {"in.dzt", "pack.dzt", "-1", "-1", "4"}, d.path).status, 0);
  ASSERT_EQ(RunProgram("flipline", {"in.dzt", "flip.dzt"}, d.path).status, 0);
  // With no /a, the reference is the input minus its reversal, taken about 32768 and clipped; the
  // first two words of each scan are expected to stay as in the input.
  ASSERT_EQ(RunProgram("tracemix", {"in.dzt", "flip.dzt", "mix.dzt"}, d.path).status, 0);
  const std::string script = InFolder(d) + R"PY(
def load(name):
    b = np.fromfile(name, dtype=np.uint8)
    return b[1024:].view('<u2').reshape(-1, 512).astype(np.float64)
a = load('in.dzt')
# The unit counts its scans in word 0 and marks a scan by a non-zero word 1:
# an output counts its own traces, and a round's first mark is its trace's.
def marks(rows, src, k):
    rows = rows.copy()
    for i, (f, c, last) in enumerate(rounds(len(src), k)):
        words = src[f:f + c, 1]
        rows[i, 0] = i
        rows[i, 1] = words[words != 0][0] if (words != 0).any() else 0
    return rows
thin_want = marks(thin(a, 4), a, 4)
pack_want = pack(a, 4, 32768.0, 0.0, 65535.0, False)
pack_want[:, :2] = marks(pack_want, a, 4)[:, :2]
flip_want = a[::-1].copy()
flip_want[:, 0] = np.arange(len(a))
mix_want = np.trunc(np.clip((a - 32768) - (a[::-1] - 32768) + 32768, 0, 65535))
mix_want[:, :2] = a[:, :2]
print(len(a), np.array_equal(load('thin.dzt'), thin_want), np.array_equal(load('pack.dzt'), pack_want),
      np.array_equal(load('flip.dzt'), flip_want), np.array_equal(load('mix.dzt'), mix_want))
)PY";
  std::string out;
  ASSERT_TRUE(RunPython(d, script, &out));
  // The leading count pins the recording at 1040 scans, so a changed field file shows here before
  // any comparison does.
  EXPECT_EQ(out, "1040 True True True True\n");
}

}  // namespace
