// SCANLOOK on the field DZT recording: the pictures after background
// removal and after a gain of 2 equal a NumPy computation of the same
// display values from the file's samples.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "child_process.h"
#include "python_check.h"
#include "scanlook_info.h"
#include "scanlook_screen_fixture.h"
#include "testsupport.h"

namespace {

const std::string kField = std::string(GPR_FIELD_DATA_DIR) + "/FILE____032.DZT";

// The display values NumPy computes: samples >> 8, the mark notch (samples
// 3-20 of a marked scan: second sample E800h, or not 0 in a file whose
// first sample counts the scans) at 0, then the operation.
const char kScript[] = R"(
import numpy as np, sys
op, path, out = sys.argv[1], sys.argv[2], sys.argv[3]
raw = np.fromfile(path, dtype='<u2', offset=1024)
ns = 512
s = raw[: (raw.size // ns) * ns].reshape(-1, ns).copy()
counts = s[0, 0] != 0xFFFF and s.shape[0] > 1 and s[1, 0] == (int(s[0, 0]) + 1) & 0xFFFF
marked = s[:, 1] != 0 if counts else s[:, 1] == 0xE800
s[marked, 3:21] = 0
v = (s >> 8).astype(np.int64)               # scans x rows
if op == 'b':
    avg = np.trunc(v.sum(axis=0) / v.shape[0]).astype(np.int64) - 127
    v = np.clip(v - avg[None, :], 0, 255)
elif op == 'g':
    v = np.trunc(np.clip((v - 127) * 2.0, -127, 128) + 127).astype(np.int64)
v.T.astype(np.uint8).tofile(out)           # rows x scans
print(v.shape[0])
)";

class ScanlookFieldCheck : public ::testing::TestWithParam<const char*> {};

TEST_P(ScanlookFieldCheck, PictureEqualsNumpy) {
  if (!IsRegularFile(kField)) GTEST_SKIP() << "field recording not found: " << kField;
  if (!PythonHasModules("numpy")) GTEST_SKIP() << kCheckPython << " with numpy is missing";
  const std::string op = GetParam();
  TempDir dir;
  WriteFileText(dir.File("ref.py"), kScript);
  const ChildResult py = RunChild(kCheckPython, {dir.File("ref.py"), op, kField, dir.File("want.u8")},
                                  InputKind::kDevNull, "", {}, 120);
  ASSERT_EQ(py.status, 0) << py.err;
  const int scans = std::atoi(py.out.c_str());
  const std::vector<uint8_t> want = ReadFileBytes(dir.File("want.u8"));
  ASSERT_EQ(want.size(), size_t(scans) * 512);

  // The summary's key, the operation, then Esc.
  const std::string keys = " " + std::string(op == "b" ? "b" : "g\033[H\r") + "\033";
  const ChildResult run = RunChild(std::string(GPR_BIN_DIR) + "/scanlook", {kField, "-g261"}, InputKind::kPipe, keys,
                                   {"GPR_HEADLESS=1", "GPR_SCREENSHOT=" + dir.File("s")}, 120, dir.path);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // The picture after the operation: shot 2 after B, shot 4 after the gain panel's two waits.
  const RgbPicture shot = ReadPngPicture(dir.File(op == "b" ? "s-0002.png" : "s-0004.png"));
  ASSERT_TRUE(shot.ok);
  ASSERT_EQ(shot.w, 1024);

  // Where the program puts its data area in this mode.
  const VerticalScale vs = ComputeVerticalScale(512, 767, 0, 48.0);
  ASSERT_EQ(vs.displayed_rows, 512);
  const ScanDataArea area = ComputeScanDataArea(1023, 767, scans, vs.displayed_rows);
  const int top_row = 767 - area.top, cursor = area.width / 2;
  int bad = 0;
  for (int r = 0; r < vs.displayed_rows; ++r) {
    if (r == 2) continue;  // the horizontal cursor
    for (int k = 0; k < area.width; ++k) {
      if (k == cursor) continue;
      const uint32_t got = Packed(shot, area.left + k, top_row + r);
      const uint32_t exp = DataColour(want[size_t(r) * size_t(scans) + size_t(k)]);
      if (got != exp && bad++ == 0) ADD_FAILURE() << "scan " << k << " row " << r << std::hex << ": " << got << " vs " << exp;
    }
  }
  EXPECT_EQ(bad, 0);
}

INSTANTIATE_TEST_SUITE_P(Operations, ScanlookFieldCheck, ::testing::Values("b", "g"));

}  // namespace
