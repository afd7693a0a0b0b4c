// DEPTHCUT's outputs read by independent tools: PCX slices by netpbm's
// pcxtoppm, the T3D and SLD volumes reshaped by numpy, and a whole volume
// from generated site lines recomputed by numpy binning.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "child_process.h"
#include "depthcut.h"
#include "depthcut_fixture.h"
#include "ppm_image.h"
#include "python_check.h"
#include "testsupport.h"

namespace {

// netpbm's PCX decoder. The PCX test is skipped when this path does not exist.
constexpr const char* kPcxToPpm = "/usr/bin/pcxtoppm";
// The scripts work in their own folder, beside the files.
constexpr const char* kInFolder = "import os\nos.chdir(os.path.dirname(os.path.abspath(__file__)))\n";

// One slicing direction for the parameterised PCX test. `name` becomes the test-name suffix.
struct PcxAxisCase {
  const char* name;
  int direction;
};
class SlicePcxDecoded : public ::testing::TestWithParam<PcxAxisCase> {};

// A 5 x 4 x 3 volume whose values hit the palette's edges (entries 0, 127,
// 128, 254, 255) and fill the rest from a fixed sequence.
TEST_P(SlicePcxDecoded, PixelsAreThePaletteColoursOfValuesOver256) {
  if (!PathExists(kPcxToPpm)) GTEST_SKIP() << kPcxToPpm << " is not installed";
  const int dir_axis = GetParam().direction;
  SliceInfo in = DcVolume({0, 5, 5}, {0, 4, 4}, {0, 3, 3}, dir_axis);
  std::mt19937 gen(7);
  // The fixed seed makes every run write the same volume, so any pixel mismatch can be reproduced.
  for (auto& v : in.volume) v = uint16_t(gen() & 0xFFFF);
  // Dividing by 256 gives palette indices 0, 127, 128, 254 and 255. For example, 127*256+5 gives
  // 127 and 65535 gives 255.
  const uint16_t edges[5] = {0, 127 * 256 + 5, 128 * 256, 254 * 256 + 255, 65535};
  for (int i = 0; i < 5; ++i) in.volume[in.VolumeIndex(i, 3, 1)] = edges[i];  // last row, layer 1
  // Each slice index is in range for its axis. Y takes row 3 and Z takes layer 1, the row and
  // layer where the edge values were placed; X takes column 2 of 5.
  const int slice = dir_axis == kSliceX ? 2 : (dir_axis == kSliceY ? 3 : 1);
  TempDir dir;
  WriteFileBytes(dir.File("s.pcx"), SlicePcx(in, slice));
  const ChildResult r = RunChild(kPcxToPpm, {dir.File("s.pcx")}, InputKind::kDevNull, "", {}, 60);
  ASSERT_EQ(r.status, 0) << r.err;
  PnmImage ppm;
  ASSERT_TRUE(ParsePpm(r.out, &ppm));
  const int w = ppm.w, h = ppm.h;
  const auto palette = MakeSlicePalette();
  // The cell shown at picture column px, line py (top line first).
  auto cell = [&](int px, int py) -> std::array<int, 3> {
    switch (dir_axis) {
      case kSliceX: return {slice, px, py};
      case kSliceY: return {px, slice, py};
      // A Z slice shows rows bottom-up, so picture line py reads row in.y.n-1-py, and the top line
      // is the last row.
      default: return {px, in.y.n - 1 - py, slice};
    }
  };
  ASSERT_EQ(w, dir_axis == kSliceX ? in.y.n : in.x.n);
  ASSERT_EQ(h, dir_axis == kSliceZ ? in.y.n : in.z.n);
  int wrong = 0;
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      const auto c = cell(px, py);
      // The expected palette index is value/256, capped at 255. For example, 254*256+255 gives
      // 254.
      const int index = std::min(in.Vol(c[0], c[1], c[2]) / 256, 255);
      const uint8_t* got = ppm.Pixel(px, py);
      const uint8_t* want = &palette[size_t(index) * 3];
      if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2])
        if (++wrong < 5) ADD_FAILURE() << "pixel " << px << "," << py << " index " << index;
    }
  EXPECT_EQ(wrong, 0);
  if (dir_axis == kSliceZ) {
    // The top line is the last row: the palette edges on layer 1's slice.
    const uint8_t expected[5][3] = {{255, 0, 0}, {1, 254, 0}, {0, 255, 0}, {0, 3, 252}, {0, 0, 0}};
    for (int i = 0; i < 5; ++i)
      for (int k = 0; k < 3; ++k) EXPECT_EQ(ppm.Pixel(i, 0)[k], expected[i][k]) << "edge " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Axes, SlicePcxDecoded,
                         ::testing::Values(PcxAxisCase{"X", kSliceX}, PcxAxisCase{"Y", kSliceY},
                                           PcxAxisCase{"Z", kSliceZ}),
                         [](const ::testing::TestParamInfo<PcxAxisCase>& i) { return std::string(i.param.name); });

// Collects everything the writer emits through the ByteSink in memory, then writes the file even
// if the writer failed. It returns the writer's own result.
bool WriteVolumeFile(const std::string& path, bool (*write)(const SliceInfo&, const ByteSink&), const SliceInfo& in) {
  std::vector<uint8_t> bytes;
  const bool ok = write(in, [&](const uint8_t* b, size_t n) {
    bytes.insert(bytes.end(), b, b + n);
    return true;
  });
  WriteFileBytes(path, bytes);
  return ok;
}

TEST(VolumeFilesNumpy, SldAndT3dReshapeToTheVolume) {
  if (!PythonHasModules("numpy")) GTEST_SKIP() << "python3 with numpy is not installed";
  // A 6x5x7 volume with all sides different, so a wrong reshape or transpose order cannot
  // reproduce the data.
  SliceInfo in = DcVolume({0, 6, 6}, {0, 5, 5}, {0, 7, 7});
  std::mt19937 gen(11);
  for (auto& v : in.volume) v = uint16_t(gen() & 0xFFFF);
  TempDir dir;
  ASSERT_TRUE(WriteVolumeFile(dir.File("v.sld"), &VolumeSld, in));
  ASSERT_TRUE(WriteVolumeFile(dir.File("v.t3d"), &VolumeT3d, in));
  // The volume itself, [column][row][layer] as it lies in memory.
  std::vector<uint8_t> raw;
  for (uint16_t v : in.volume) {
    // Low byte first, to match numpy's '<u2' reading of v.raw.
    raw.push_back(uint8_t(v & 0xFF));
    raw.push_back(uint8_t(v >> 8));
  }
  WriteFileBytes(dir.File("v.raw"), raw);
  std::string out;
  ASSERT_TRUE(RunPython(dir, std::string(kInFolder) + R"(
import numpy as np
vol = np.fromfile('v.raw', '<u2').reshape(6, 5, 7)            # [col][row][layer]
sld = np.fromfile('v.sld', '<u2').reshape(7, 5, 6)            # [layer][row][col]
t3d = np.fromfile('v.t3d', 'u1').reshape(7, 5, 6)
want_sld = vol.transpose(2, 1, 0)[::-1, :, :]                 # layers from the last
want_t3d = np.minimum(vol // 256, 255).transpose(2, 1, 0)[:, ::-1, ::-1]
print(int((sld != want_sld).sum()), int((t3d != want_t3d).sum()))
)",
                        &out));
  // "0 0" means no SLD word and no T3D byte differs from the transformed volume.
  EXPECT_EQ(out, "0 0\n");
}

TEST(DepthcutNumpy, VolumeOfThreeSiteLinesEqualsNumpyBinning) {
  if (!PythonHasModules("numpy, scipy.interpolate")) GTEST_SKIP() << "python3 with numpy and scipy is not installed";
  TempDir dir;
  const std::string gen = std::string(GPR_BIN_DIR) + "/surveygen";
  // Three generated lines, at site y 0, 0.4 and 0.8, each with its own seed. The middle line runs
  // at heading 180 and its MRK/XYZ are overwritten below.
  for (int i = 0; i < 3; ++i) {
    const std::string stem = "P" + std::to_string(i);
    const ChildResult g = RunChild(gen,
                                   {"--traces=150", "--ticks=30", "--samples=200", "--site-y=" + std::to_string(0.4 * i),
                                    i == 1 ? "--heading=180" : "--heading=0", "--seed=" + std::to_string(i + 3),
                                    "--mrk=" + stem + ".MRK", "--xyz=" + stem + ".XYZ", stem + ".DZT"},
                                   InputKind::kDevNull, "", {}, 60, dir.path);
    ASSERT_EQ(g.status, 0) << g.err;
  }
  // The middle line is walked back at an uneven pace, its ticks unevenly
  // spaced: between ticks the traces follow the curve through all of them,
  // not straight lines.  The X boxes start 0.01 off the generated lines'
  // 0.02 trace spacing, so no trace sits on a box edge where the last bit of
  // two spline codes could put it on either side.
  WriteFileText(dir.File("P1.MRK"), "5\n0\n20\n70\n110\n149\n");
  // Five tick positions for P1 on traces 0 to 149, with x falling from 2.95 to 0.05 and y
  // wandering between 0.35 and 0.45.
  WriteFileText(dir.File("P1.XYZ"),
                "5\n2.95 0.40 0\n2.53 0.45 0\n1.17 0.35 0\n0.47 0.42 0\n0.05 0.40 0\n");
  // The x cells are 0.4 wide (0.11..2.91 over 7) with 0.6-wide boxes. The y cells are 0.2 wide
  // with centres -0.2 to 1.0, so the lines fall in rows 1, 3 and 5. Each z cell covers 5 units.
  WriteFileText(dir.File("job.cmd"),
                "batch = 1\nnum_input_files = 3\ninput_filelist[] = P0.DZT P1.DZT P2.DZT\n"
                "sld_outfilename = \"v\"\ntwarp_method = \"ABS\"\n"
                "x_first = 0.11\nx_last = 2.91\nx_columns = 7\ny_first = -0.3\ny_last = 1.1\ny_rows = 7\n"
                "z_first = 2\nz_last = 47\nz_layers = 9\nbox_xsize = 0.6\n");
  const ChildResult r = RunChild(std::string(GPR_BIN_DIR) + "/depthcut", {"job.cmd"}, InputKind::kDevNull, "", {}, 60,
                                 dir.path);
  ASSERT_EQ(r.status, 0) << r.out;
  std::string out;
  ASSERT_TRUE(RunPython(dir, std::string(kInFolder) + R"(
import numpy as np
from scipy.interpolate import CubicSpline
C, R, L = 7, 7, 9
def axis(first, last, n, box=None):
    cell = (last - first) / n
    centres = first + cell / 2 + np.arange(n) * cell
    b = abs(cell) if box is None else box
    return centres - b / 2, centres + b / 2
xl, xh = axis(0.11, 2.91, C, 0.6)
yl, yh = axis(-0.3, 1.1, R)
zl, zh = axis(2.0, 47.0, L)
def binned(place):
    sums = np.zeros((C, R, L)); wgts = np.zeros((C, R, L))
    for name in ['P0', 'P1', 'P2']:
        raw = open(name + '.DZT', 'rb').read()
        data_at = int(np.frombuffer(raw[2:4], '<u2')[0])
        n = int(np.frombuffer(raw[4:6], '<u2')[0])
        window = float(np.frombuffer(raw[26:30], '<f4')[0])
        tr = np.frombuffer(raw[data_at:], '<u2').reshape(-1, n).astype(float)
        tr[:, 0:2] = 32768.0
        ticks = [int(v) for v in open(name + '.MRK').read().split()[1:]]
        xyz = np.array(open(name + '.XYZ').read().split()[1:], float).reshape(-1, 3)
        t = np.arange(ticks[0], ticks[-1] + 1)
        x, y = place(t, ticks, xyz[:, 0]), place(t, ticks, xyz[:, 1])
        tr = tr[ticks[0]:ticks[-1] + 1]
        times = np.arange(n) * (window / (n - 1))
        for i in range(C):
            for j in range(R):
                m = (x >= xl[i]) & (x < xh[i]) & (y >= yl[j]) & (y < yh[j])
                if not m.any():
                    continue
                v = np.clip(2 * np.abs(tr[m].mean(axis=0) - 32768), 0, 65535)
                for k in range(L):
                    s = (times >= zl[k]) & (times < zh[k])
                    sums[i, j, k] += v[s].sum(); wgts[i, j, k] += s.sum()
    empty = wgts == 0
    return np.where(empty, 0, np.floor(np.divide(sums, np.maximum(wgts, 1)))), empty
def natural(t, ticks, v):
    # Two ticks give a straight line; three or more a natural cubic spline.
    return np.interp(t, ticks, v) if len(ticks) < 3 else CubicSpline(ticks, v, bc_type='natural')(t)
ref, empty = binned(natural)
straight, _ = binned(lambda t, ticks, v: np.interp(t, ticks, v))
sld = np.fromfile('v.SLD', '<u2').reshape(L, R, C)[::-1].transpose(2, 1, 0)
print(int(np.abs(sld.astype(int) - ref.astype(int)).max()), int((~empty).sum()), int(empty.sum()),
      int(np.abs(sld.astype(int) - straight.astype(int)).max()))
)",
                        &out));
  // The script prints the maximum difference from the spline reference, the numbers of filled and
  // empty cells, and the maximum difference from a straight-line reference.
  int diff = -1, filled = 0, empty = 0, straight_diff = -1;
  ASSERT_EQ(std::sscanf(out.c_str(), "%d %d %d %d", &diff, &filled, &empty, &straight_diff), 4) << out;
  // Every cell must be within one unit of the numpy reference built with natural splines.
  EXPECT_LE(diff, 1) << out;
  EXPECT_GT(straight_diff, 1) << "straight lines between the ticks would place the middle line elsewhere";
  // 3*7*9/2 is 94 in integer division. The three line rows hold 189 cells, so more than half of
  // them must be filled.
  EXPECT_GT(filled, 3 * 7 * 9 / 2) << "the lines should fill most cells of their rows";
  // Rows 0, 2, 4 and 6 hold no trace, so some cells must stay empty and be written as 0.
  EXPECT_GT(empty, 0) << "rows between the lines stay empty";
}

}  // namespace
