// RADSCOPE's 8-bit images and instantaneous amplitude against NumPy and
// SciPy computations from the files themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "python_check.h"
#include "radscope_enhance.h"
#include "radscope_input_fixture.h"

namespace {

// The reference: each shown column's trace read with NumPy, converted to
// bytes as the layout says, compared with the image RADSCOPE loaded.
const char kReference[] = R"PY(
import os
import numpy as np
os.chdir(os.path.dirname(os.path.abspath(__file__)))

def columns(first, last, skip, ncols):
    cols = [first + c * (skip + 1) for c in range(ncols)]
    cols[-1] = last
    return cols

def check(name, kind, data, offset, trace_header, nsamp, first, last, skip, first_samp, nrows, ncols, lo, hi):
    raw = np.fromfile(data, dtype=np.uint8)[offset:]
    dt = {'u8': '<u1', 'u16': '<u2', 's16': '<i2', 'f32le': '<f4', 'f32be': '>f4', 'i32be': '>i4'}[kind]
    size = np.dtype(dt).itemsize
    rec = trace_header + nsamp * size
    ntr = len(raw) // rec
    traces = raw[:ntr * rec].reshape(ntr, rec)[:, trace_header:].copy().view(dt).reshape(ntr, nsamp)
    sel = traces[columns(first, last, skip, ncols), first_samp:first_samp + nrows].T
    if kind == 'u8':
        ref = sel.astype(np.int64)
    elif kind == 'u16':
        ref = sel.astype(np.int64) >> 8
    elif kind == 's16':
        ref = (sel.astype(np.int64) + 32768) // 256
    elif kind in ('f32le', 'f32be'):
        lo32, hi32 = np.float32(lo), np.float32(hi)
        v = np.clip(sel.astype(np.float32), lo32, hi32)
        ref = np.clip((v - lo32) / (hi32 - lo32) * np.float32(255), 0, 255).astype(np.int64)
    else:
        v = np.clip(sel.astype(np.float64), lo, hi)
        ref = np.clip((v - lo) / (hi - lo) * 255.0, 0, 255).astype(np.int64)
    img = np.fromfile(name, dtype=np.uint8).reshape(nrows, ncols).astype(np.int64)
    print(name, int(np.abs(img - ref).max()), img.shape == ref.shape)
)PY";

// One data layout to check: kind picks the sample type and byte conversion in the Python
// reference, offset is the bytes skipped before the first trace, trace_header the bytes before
// each trace's samples, samples the samples per trace; lo and hi are the clip range, read only for
// the float and int32 kinds.
struct ImageCase {
  const char* name;
  // Writes the data file into the folder and returns its command lines (the data line plus any
  // layout keywords); the test appends kSelection to them.
  std::function<std::string(const ScopeFolder&)> make;  // writes the data; gives command lines
  const char* kind;
  int offset, trace_header, samples;
  double lo, hi;
};
// Lets gtest print a case by its name.
void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }
class RadscopeImageCheck : public testing::TestWithParam<ImageCase> {};

// Traces 3 to 40 every third give columns 3, 6, ..., 39 and then 40, 14 in all; samples 5 to 100
// give 96 rows, the sizes asserted below.
const std::string kSelection =
    "first_trace = 3\nlast_trace = 40\nskip_traces = 2\nlock_first_samp = \"TRUE\"\nfirst_samp = 5\nlast_samp = 100\n";

// The selection is read, loaded as an 8-bit image, written out and checked in Python; "image.bin 0
// True" means the largest difference from the reference is 0 and the shapes agree.
TEST_P(RadscopeImageCheck, ImageEqualsTheReference) {
  if (!PythonHasModules("numpy")) GTEST_SKIP() << "python3 or numpy missing";
  const ImageCase& c = GetParam();
  ScopeFolder folder;
  folder.Cmd("view.cmd", c.make(folder) + kSelection);
  InfoStruct in;
  ASSERT_EQ(folder.Params(in, "view.cmd"), 0);
  ASSERT_EQ(GetDataAsImage8(&in), 0);
  ASSERT_EQ(in.num_cols, 14);
  ASSERT_EQ(in.num_rows, 96);
  // Python reshapes this as 96 rows of 14, so the bytes must be row after row.
  WriteFileBytes(folder.dir.File("image.bin"), in.image.data);
  std::string out;
  // The numbers 3, 40, 2, 5, 96, 14 repeat kSelection and the asserted size; change them together.
  // std::to_string writes lo and hi with six decimals, e.g. -60.000000.
  const std::string call = "check('image.bin', '" + std::string(c.kind) + "', '" + in.dat_infilename + "', " +
                           std::to_string(c.offset) + ", " + std::to_string(c.trace_header) + ", " +
                           std::to_string(c.samples) + ", 3, 40, 2, 5, 96, 14, " + std::to_string(c.lo) + ", " +
                           std::to_string(c.hi) + ")\n";
  ASSERT_TRUE(RunPython(folder.dir, std::string(kReference) + call, &out));
  EXPECT_EQ(out, "image.bin 0 True\n");
}

// A surveygen failure is recorded but not fatal; the data line is returned either way.
std::string Generated(const ScopeFolder& f, const std::vector<std::string>& args, const std::string& name) {
  std::vector<std::string> all = args;
  all.push_back(name);
  RunResult g = RunProgram("surveygen", all, f.dir.path);
  EXPECT_EQ(g.status, 0) << g.err;
  return f.DataLine(name);
}

// 50 traces of 128 samples; the data range 90 to -60 is the lo and hi the SEG-Y cases give.
std::string Segy(const ScopeFolder& f, bool big_endian, int format) {
  SegyFixture s;
  s.big_endian = big_endian;
  s.format = format;
  s.traces = 50;
  s.samples = 128;
  WriteFileBytes(f.dir.File("line.sgy"), MakeSegyFile(s));
  return f.DataLine("line.sgy") + "max_data_val = 90\nmin_data_val = -60\n";
}

std::string Raw(const ScopeFolder& f, int bytes_per_sample, const std::string& layout) {
  // Fifty traces of a 16-byte header and 128 samples after a 64-byte file header: for 2-byte
  // samples, 50 * (16 + 256) + 64 = 13664 bytes.
  std::vector<uint8_t> data(size_t(50) * (16 + 128 * size_t(bytes_per_sample)) + 64);
  uint32_t x = 12345;
  // A fixed-seed linear congruential sequence, so each run writes the same bytes.
  for (auto& b : data) {
    x = x * 1103515245u + 12345u;
    b = uint8_t(x >> 16);
  }
  if (bytes_per_sample == 4)  // finite floats: exponent bytes kept small
    for (size_t i = 64 + 16; i + 3 < data.size(); i += 4) data[i + 3] = uint8_t(0x3C + (data[i + 3] & 1) + 0x80 * (data[i + 3] >> 7));
  WriteFileBytes(f.dir.File("line.raw"), data);
  return f.DataLine("line.raw") + "other_format = \"TRUE\"\nfile_header_bytes = 64\ntrace_header_bytes = 16\n"
                                  "samples_per_trace = 128\ntotal_time = 50\n" + layout;
}

// Offsets follow each format: 1024 for DZT, 128-byte trace headers for DT1, 3600 and 240 for
// SEG-Y; lo and hi of 0 mark kinds whose conversion ignores them.
const ImageCase kImageCases[] = {
    {"Dzt16", [](const ScopeFolder& f) { return Generated(f, {"--traces=50", "--samples=128"}, "line.dzt"); }, "u16",
     1024, 0, 128, 0, 0},
    {"Dzt8", [](const ScopeFolder& f) { return Generated(f, {"--traces=50", "--samples=128", "--bits=8"}, "line.dzt"); },
     "u8", 1024, 0, 128, 0, 0},
    {"Dt1", [](const ScopeFolder& f) { return Generated(f, {"--format=dt1", "--traces=50", "--samples=128"}, "line.dt1"); },
     "s16", 0, 128, 128, 0, 0},
    {"SegyLittleEndianFloat", [](const ScopeFolder& f) { return Segy(f, false, 1); }, "f32le", 3600, 240, 128, -60, 90},
    {"SegyBigEndianFloat", [](const ScopeFolder& f) { return Segy(f, true, 1); }, "f32be", 3600, 240, 128, -60, 90},
    {"SegyBigEndianInt32", [](const ScopeFolder& f) { return Segy(f, true, 2); }, "i32be", 3600, 240, 128, -60, 90},
    {"RawBytes", [](const ScopeFolder& f) { return Raw(f, 1, "input_datatype = -1\n"); }, "u8", 64, 16, 128, 0, 0},
    {"RawSigned16", [](const ScopeFolder& f) { return Raw(f, 2, "input_datatype = 2\n"); }, "s16", 64, 16, 128, 0, 0},
    {"RawFloat", [](const ScopeFolder& f) { return Raw(f, 4, "input_datatype = 4\nmax_data_val = 2\nmin_data_val = -3\n"); },
     "f32le", 64, 16, 128, -3, 2},
};
INSTANTIATE_TEST_SUITE_P(Cases, RadscopeImageCheck, testing::ValuesIn(kImageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The instantaneous amplitude of a cosine column against SciPy's analytic
// signal, away from the tapered ends.
TEST(RadscopeAttributeCheck, InstAmpFollowsScipysEnvelope) {
  // The column swings around 128 with an amplitude from 30 up to 30 + 0.1 * 255 = 55.5, so every
  // value stays in 0..255; the period is 16 rows.
  if (!PythonHasModules("numpy, scipy.signal")) GTEST_SKIP() << "python3, numpy or scipy missing";
  TempDir dir;
  const long rows = 256;
  GprImage8 img(rows, 1);
  for (long r = 0; r < rows; ++r)
    img[r][0] = uint8_t(128 + std::lround((30 + 0.1 * double(r)) * std::cos(2 * M_PI * double(r) / 16)));
  WriteFileBytes(dir.File("column.bin"), img.data);
  // The attribute overwrites img in place, which is why the input column is written first.
  ASSERT_EQ(InstAmpImage8u(1, rows, 0, &img), 0);
  WriteFileBytes(dir.File("amp.bin"), img.data);
  std::string out;
  ASSERT_TRUE(RunPython(dir, R"PY(
import os
import numpy as np
os.chdir(os.path.dirname(os.path.abspath(__file__)))
from scipy.signal import hilbert
x = np.fromfile('column.bin', dtype=np.uint8).astype(float)
ref = np.clip(np.abs(hilbert(x - x.mean())) * np.sqrt(2), 0, 255)
amp = np.fromfile('amp.bin', dtype=np.uint8).astype(float)
print(int(np.abs(amp[24:-24] - ref[24:-24]).max() <= 3))
)PY",
                        &out));
  // The script prints 1 when rows 24 to 231 lie within 3 levels of the scaled envelope.
  EXPECT_EQ(out, "1\n");
}

}  // namespace
