"""DEPTHCUT over 40 generated site lines (1,000 traces x 512 samples each)
into a 100 x 100 x 50 volume, with ABS and with INST plus envelope, against a
NumPy reference (digitize and add.at per profile, layers by bincount; SciPy's
hilbert and natural CubicSpline for INST and the envelope); then ABS with
twice the columns and twice the rows.

Usage: /usr/bin/python3 bench/depthcut_bench.py <bin folder> [work folder]
Best of three runs each (one for the INST reference), page cache warm.
"""
import os
import subprocess
import sys

import numpy as np
from scipy.interpolate import CubicSpline
from scipy.signal import hilbert

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_timing import best_of  # noqa: E402

LINES, TRACES, SAMPLES = 40, 1000, 512


def grid(cols, rows):
    # X over the lines' length (20 m; cell edges between traces), Y over the 40
    # lines 0.1 m apart; 50 ns.
    return dict(x=(0.01, 20.01, cols), y=(-0.05, 3.95, rows), z=(0.0, 50.0, 50))


def write_cmd(work, name, g, method, envelope):
    files = " ".join(f"L{i:02d}.DZT" for i in range(LINES))
    with open(os.path.join(work, name), "w") as f:
        f.write(f"batch = 1\nnum_input_files = {LINES}\ninput_filelist[] = {files}\n"
                f"sld_outfilename = \"{name[:-4]}\"\nout_directory = \"out\"\noverwrite_protect = 0\n"
                f"twarp_method = \"{method}\"\nenvelope = {1 if envelope else 0}\n")
        for a in "xyz":
            first, last, n = g[a]
            count = {"x": "columns", "y": "rows", "z": "layers"}[a]
            f.write(f"{a}_first = {first}\n{a}_last = {last}\n{a}_{count} = {n}\n")


def edges(first, last, n):
    cell = (last - first) / n
    centres = first + cell / 2 + np.arange(n) * cell
    return centres - cell / 2, centres + cell / 2


def load(work, i):
    raw = np.fromfile(os.path.join(work, f"L{i:02d}.DZT"), dtype=np.uint8)
    data_at = int(raw[2:4].view("<u2")[0])
    n = int(raw[4:6].view("<u2")[0])
    window = float(raw[26:30].view("<f4")[0])
    tr = raw[data_at:].view("<u2").reshape(-1, n).astype(np.float64)
    tr[:, :2] = 32768.0
    with open(os.path.join(work, f"L{i:02d}.MRK")) as f:
        ticks = [int(v) for v in f.read().split()[1:]]
    with open(os.path.join(work, f"L{i:02d}.XYZ")) as f:
        xyz = np.array(f.read().split()[1:], float).reshape(-1, 3)
    t = np.arange(ticks[0], ticks[-1] + 1)
    return tr[ticks[0]:ticks[-1] + 1], np.interp(t, ticks, xyz[:, 0]), np.interp(t, ticks, xyz[:, 1]), window


def envelope(v):
    n = len(v)
    d = np.diff(v)
    peaks = [i for i in range(1, n - 1) if d[i - 1] >= 0 and d[i] < 0]
    knots = [0] + peaks + ([n - 1] if not peaks or peaks[-1] < n - 1 else [])
    if len(knots) < 3:
        return np.interp(np.arange(n), knots, v[knots])
    return CubicSpline(knots, v[knots], bc_type="natural")(np.arange(n))


def reference(work, g, method):
    C, R, L = g["x"][2], g["y"][2], g["z"][2]
    xl, xh = edges(*g["x"])
    yl, yh = edges(*g["y"])
    zl, zh = edges(*g["z"])
    sums = np.zeros(C * R * L)
    wgts = np.zeros(C * R * L)
    for i in range(LINES):
        tr, x, y, window = load(work, i)
        n = tr.shape[1]
        col = np.digitize(x, xl) - 1
        row = np.digitize(y, yl) - 1
        ok = (col >= 0) & (row >= 0) & (col < C) & (row < R)
        ok &= (x < xh[np.clip(col, 0, C - 1)]) & (y < yh[np.clip(row, 0, R - 1)])
        cell = col[ok] * R + row[ok]
        stack = np.zeros((C * R, n))
        np.add.at(stack, cell, tr[ok])
        count = np.bincount(cell, minlength=C * R)
        filled = np.nonzero(count)[0]
        mean = stack[filled] / count[filled, None]
        if method == "ABS":
            v = 2 * np.abs(mean - 32768)
        else:
            v = np.abs(hilbert(mean - mean.mean(axis=1, keepdims=True), axis=1)) * np.sqrt(2)
            v = np.array([envelope(row_v) for row_v in v])
        v = np.clip(v, 0, 65535)
        times = np.arange(n) * (window / (n - 1))
        layer = np.digitize(times, zl) - 1
        inside = (layer >= 0) & (layer < L) & (times < zh[np.clip(layer, 0, L - 1)])
        idx = (filled[:, None] * L + layer[None, inside]).ravel()
        sums += np.bincount(idx, weights=v[:, inside].ravel(), minlength=C * R * L)
        wgts += np.bincount(idx, minlength=C * R * L)
    out = np.where(wgts > 0, np.floor(sums / np.maximum(wgts, 1)), 0)
    return out.reshape(C, R, L)


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    work = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "/tmp/depthcut_bench")
    os.makedirs(os.path.join(work, "out"), exist_ok=True)
    for i in range(LINES):
        dzt = os.path.join(work, f"L{i:02d}.DZT")
        if not os.path.exists(dzt):
            subprocess.run([os.path.join(bin_dir, "surveygen"), f"--traces={TRACES}", f"--samples={SAMPLES}",
                            "--ticks=111", f"--seed={i + 1}", f"--site-y={0.1 * i:.1f}",
                            f"--heading={180 if i % 2 else 0}", f"--mrk={dzt[:-4]}.MRK", f"--xyz={dzt[:-4]}.XYZ", dzt],
                           check=True, stdout=subprocess.DEVNULL)

    def depthcut(cmd):
        return lambda: subprocess.run([os.path.join(bin_dir, "depthcut"), cmd], cwd=work, check=True,
                                      stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)

    jobs = [("ABS.CMD", grid(100, 100), "ABS", False), ("INSTENV.CMD", grid(100, 100), "INST", True),
            ("ABSX2.CMD", grid(200, 100), "ABS", False), ("ABSY2.CMD", grid(100, 200), "ABS", False)]
    times = {}
    for name, g, method, env in jobs:
        write_cmd(work, name, g, method, env)
        depthcut(name)()  # warm the page cache
        times[name] = best_of(3, depthcut(name))
    t_ref_abs = best_of(3, lambda: reference(work, grid(100, 100), "ABS"))
    t_ref_inst = best_of(1, lambda: reference(work, grid(100, 100), "INST"))

    ref = reference(work, grid(100, 100), "ABS")
    sld = np.fromfile(os.path.join(work, "out", "ABS.SLD"), "<u2").reshape(50, 100, 100)[::-1].transpose(2, 1, 0)
    diff = int(np.abs(sld.astype(int) - ref.astype(int)).max())

    print(f"{LINES} lines x {TRACES} traces x {SAMPLES} samples; 100 x 100 x 50 cells")
    print(f"ABS            depthcut {times['ABS.CMD'] * 1e3:8.1f} ms   NumPy {t_ref_abs * 1e3:8.1f} ms   "
          f"ratio {t_ref_abs / times['ABS.CMD']:.1f}   (largest difference {diff})")
    print(f"INST+envelope  depthcut {times['INSTENV.CMD'] * 1e3:8.1f} ms   NumPy/SciPy {t_ref_inst * 1e3:8.1f} ms   "
          f"ratio {t_ref_inst / times['INSTENV.CMD']:.1f}")
    print(f"ABS 2x columns {times['ABSX2.CMD'] * 1e3:8.1f} ms ({times['ABSX2.CMD'] / times['ABS.CMD']:.2f} x)   "
          f"2x rows {times['ABSY2.CMD'] * 1e3:8.1f} ms ({times['ABSY2.CMD'] / times['ABS.CMD']:.2f} x)")


if __name__ == "__main__":
    main()
