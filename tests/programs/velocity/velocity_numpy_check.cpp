// SPEEDFIT and MIDGATHER against a NumPy reimplementation of the moveout,
// the spectrum and the stack, on surveys made by surveygen.
#include <gtest/gtest.h>

#include <string>

#include "python_check.h"
#include "testsupport.h"

namespace {

// The corrections as described, vectorised per trace.
const char kReference[] = R"PY(
import os
import numpy as np
os.chdir(os.path.dirname(os.path.abspath(__file__)))

def read(name, n):
    return np.fromfile(name, dtype='<u2', offset=1024).reshape(-1, n).astype(np.int64)

def nmo(src, s0, dt, x, v, mute):
    n = len(src)
    dst = np.full(n, 0x8000, dtype=np.int64)
    s = np.arange(max(s0 + 1, 0), n)
    t0 = (s - s0) * dt
    tx = np.sqrt(t0 * t0 + x * x / (v * v))
    i0 = np.trunc(s0 + tx / dt).astype(np.int64)
    bad = (i0 < 0) | (i0 + 1 > n - 1)
    end = int(np.argmax(bad)) if bad.any() else len(s)
    if end > 0 and t0[0] > 0 and (tx[0] - t0[0]) / t0[0] >= mute:
        end = 0
    s, t0, tx, i0 = s[:end], t0[:end], tx[:end], i0[:end]
    i1 = i0 + 1
    tau0, tau1 = (i0 - s0) * dt, (i1 - s0) * dt
    y = (tx - tau0) / (tau1 - tau0) * (src.take(i1) - src.take(i0)) + src.take(i0)
    dst[s] = np.trunc(np.clip(y, 0, 65535))
    if not (dst[max(s0 + 1, 0):] != 0x8000).any():
        dst[1] = 0x4D00
    return dst

def mark(t):
    t = t.copy()
    t[0] = 0xFFFF
    if t[1] != 0x4D00:
        t[1] = 0xE800
    return t

def spectrum(gathers, s0, n):
    first = max(s0, 0)
    nwin = (n + 4) // 5
    pad = np.zeros(nwin * 5)
    rows = np.zeros((len(gathers), n))
    for v, g in enumerate(gathers):
        use = g[g[:, 1] != 0x4D00]
        if len(use):
            a = np.abs(use - 32768).astype(float)
            sums = np.add.reduceat(a, np.arange(0, n, 5), axis=1)
            counts = np.minimum(5, n - np.arange(0, n, 5))
            means = (sums / counts).sum(axis=0) / len(use)
            rows[v, first:] = np.trunc(np.clip(np.repeat(means, 5)[:n], 0, 65535))[first:]
    lo, hi = rows[:, first:].min(), rows[:, first:].max()
    if hi <= lo:
        return np.full(rows.shape, 65535)
    x = np.clip((rows - lo) * 65535 / (hi - lo), 0, 65535)
    return np.trunc(65535 - x).astype(np.int64)
)PY";

// surveygen writes a CMP gather of 48 traces and 512 samples over 60 ns, with offsets 0.05 m
// apart. speedfit corrects it at 31 velocities from 0.05 in steps of 0.005, with a mute too large
// to cut anything.
TEST(VelocityNumpyCheck, SpeedfitMatchesTheReferenceAndFindsEachEventsVelocity) {
  // Skipped, not failed, where python3 or NumPy cannot be found.
  if (!PythonHasModules("numpy")) GTEST_SKIP() << "python3 or numpy missing";
  TempDir dir;
  RunResult g = RunProgram("surveygen", {"--cmp", "--traces=48", "--samples=512", "--window=60", "--offset-step=0.05",
                                         "--noise=0.01", "--ticks=0", "cmp.dzt"},
                           dir.path);
  ASSERT_EQ(g.status, 0) << g.err;
  // samp_first 0 puts time zero at sample 0, matching s0 = 0 in the script below.
  WriteFileText(dir.File("job.cmd"),
                "dzt_infilename = \"cmp.dzt\"\ndzt_outfilename = \"out\"\npos_step = 0.05\nvel_start = 0.05\n"
                "vel_step = 0.005\nvel_num = 31\nmute = 100000\nsamp_first = 0\nbatch = \"TRUE\"\n"
                "display_none = \"TRUE\"\n");
  RunResult r = RunProgram("speedfit", {"job.cmd"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out;
  std::string out;
  // The script computes dt in float32 as 60 / 511 and compares output grid 2 + v with the
  // reference gathers after writing the marker words into each trace. It then compares the
  // spectrum that follows the nv + 2 grids. Finally, for three times, it picks the velocity whose
  // spectrum row has the smallest value within 8 samples.
  ASSERT_TRUE(RunPython(dir, std::string(kReference) + R"PY(
n, k, nv = 512, 48, 31
inp = read('cmp.dzt', n)
out = read('out.DZT', n)
dt = np.float32(60.0) / np.float32(n - 1)
dt = float(dt)
vels = [0.05 + v * 0.005 for v in range(nv)]
gathers = [np.array([nmo(inp[j], 0, dt, j * 0.05, vel, 100000.0) for j in range(k)]) for vel in vels]
worst = 0
for v in range(nv):
    ref = np.array([mark(t) for t in gathers[v]])
    worst = max(worst, int(np.abs(ref - out[(2 + v) * k:(3 + v) * k]).max()))
print('gathers', worst)
layout = spectrum(gathers, 0, n)
print('spectrum', int(np.abs(layout - out[(nv + 2) * k:]).max()))
sp = out[(nv + 2) * k:].astype(float)
for f in (0.25, 0.45, 0.65):
    s = int(round(f * (n - 1)))
    print('event %.3f' % vels[int(np.argmin(sp[:, s - 8:s + 9].min(axis=1)))])
)PY",
                        &out));
  // Differences must be exactly 0: the reference truncates and limits the way the program does.
  EXPECT_NE(out.find("gathers 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("spectrum 0\n"), std::string::npos) << out;
  // The three events are expected at these velocities, in order down the trace.
  EXPECT_NE(out.find("event 0.120\nevent 0.100\nevent 0.085\n"), std::string::npos) << out;
}

TEST(VelocityNumpyCheck, MidgatherStackMatchesTheReference) {
  if (!PythonHasModules("numpy")) GTEST_SKIP() << "python3 or numpy missing";
  TempDir dir;
  // Four lines at offsets 0.2 to 1.1 m, 0.3 apart, matching offset_first and offset_incr below;
  // the different seeds give each file its own data.
  const char* offsets[] = {"0.2", "0.5", "0.8", "1.1"};
  for (int i = 0; i < 4; ++i) {
    RunResult g = RunProgram("surveygen", {std::string("--offset=") + offsets[i], "--traces=30", "--samples=256",
                                           "--window=60", "--ticks=0", "--seed=" + std::to_string(i + 1),
                                           "off" + std::to_string(i) + ".dzt"},
                             dir.path);
    ASSERT_EQ(g.status, 0) << g.err;
  }
  // samp_first 3 moves time zero to sample 3. The range gain rises from 0 dB at sample 10 towards
  // 12 dB at 300, past the 256 samples, so it is cut at sample 255.
  WriteFileText(dir.File("job.cmd"),
                "num_input_files = 4\ninput_filelist[] = off0.dzt off1.dzt off2.dzt off3.dzt\n"
                "dzt_outfilename = \"stack\"\noffset_first = 0.2\noffset_incr = 0.3\npos_step = 0.05\n"
                "velocity = 0.1\nmute = 1000\nsamp_first = 3\nrg_num_on = 2\nrg_on[0] = 0\nrg_on[1] = 12\n"
                "rg_start_samp = 10\nrg_stop_samp = 300\nbatch = \"TRUE\"\ndisplay_none = \"TRUE\"\n");
  RunResult r = RunProgram("midgather", {"job.cmd"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out;
  std::string out;
  // The output holds the stacked section (30 rows), then the gained gathers, then the corrected
  // ones, each gather g being trace g of every file. The script rebuilds all three and prints the
  // largest difference of each.
  ASSERT_TRUE(RunPython(dir, std::string(kReference) + R"PY(
n, m, ng, s0 = 256, 4, 30, 3
files = [read('off%d.dzt' % i, n) for i in range(m)]
out = read('stack.DZT', n)
dt = float(np.float32(60.0) / np.float32(n - 1))
# the range gain: 0 dB at sample 10 rising towards 12 dB at 300, cut at 255
stop, end_gain = n - 1, 12.0 * (n - 1 - 10) / (300 - 10)
inc = stop - 10 - 1
w = np.zeros(n)
j = np.arange(10, 10 + inc)
w[j] = (j - 10) * end_gain / inc
w[10], w[stop - 1], w[stop] = 0.0, end_gain, end_gain
fac = 10.0 ** (w * 0.05)
worst_g = worst_c = 0
stack = np.zeros((ng, n))
lo, hi = 1e6, -1e6
for g in range(ng):
    gath = np.array([f[g] for f in files])
    gained = gath.copy()
    gained[:, 10:] = np.trunc(np.clip((gath[:, 10:] - 32768) * fac[10:] + 32768, 0, 65535))
    worst_g = max(worst_g, int(np.abs(np.array([mark(t) for t in gained]) - out[ng + g * m:ng + (g + 1) * m]).max()))
    corr = np.array([nmo(gained[i], s0, dt, 0.2 + 0.3 * i, 0.1, 1000.0) for i in range(m)])
    c0 = ng + ng * m
    worst_c = max(worst_c, int(np.abs(np.array([mark(t) for t in corr]) - out[c0 + g * m:c0 + (g + 1) * m]).max()))
    col = np.full(n, 32768.0)
    col[:n - s0] = np.trunc(np.clip(corr[:, s0:].sum(axis=0) / m, 0, 65535))
    lo, hi = min(lo, col[:n - s0].min()), max(hi, col[:n - s0].max())
    stack[g] = col
stack = np.trunc(np.clip((stack - lo) * 65535 / (hi - lo), 0, 65535)).astype(np.int64)
st = np.array([mark(t) for t in stack])
print('gathers', worst_g, 'corrected', worst_c, 'stack', int(np.abs(st - out[:ng]).max()))
)PY",
                        &out));
  // All three must match exactly.
  EXPECT_NE(out.find("gathers 0 corrected 0 stack 0\n"), std::string::npos) << out;
}

}  // namespace
