#!/usr/bin/python3
"""Cost of SCANLOOK's gain (G) and background removal (B) on a 100 MB DZT,
against NumPy applying the same formulas and matplotlib redrawing the view.

Usage: /usr/bin/python3 bench/scanlook_view_bench.py <bin folder> [repeats]

SCANLOOK runs headless without pictures on piped keys; the cost of one G
(M = 2, E = 0.5) and of one B is the time of a run that does it and quits,
less the time of a run that only quits (reading the file, opening the
screen).  NumPy applies the same per-row gain and average-trace subtraction
to the same image of display values (rows x scans of bytes), and matplotlib
draws the 1024 x 768 view once afterwards, as the viewer redraws its screen.
Medians of the repeats; all in the same run.
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

SCANS, SAMPLES, WINDOW = 102400, 512, 50.0


def run_scanlook(bin_dir, folder, keys):
    env = dict(os.environ)
    env.pop("GPR_SCREENSHOT", None)
    env["GPR_HEADLESS"] = "1"
    t0 = time.perf_counter()
    subprocess.run([os.path.join(bin_dir, "scanlook"), "BENCH.DZT", "-g261"], input=keys, cwd=folder,
                   env=env, check=True, capture_output=True)
    return time.perf_counter() - t0


def numpy_gain(v, m, e, tz, dt):
    k = np.arange(1, v.shape[0] + 1, dtype=np.float64)
    with np.errstate(invalid="ignore", divide="ignore"):
        g = np.where(k > tz, m * ((k - tz) * dt) ** e, 0.0)
    out = np.trunc(np.clip((v.astype(np.float64) - 127) * g[:, None], -127, 128) + 127)
    return out.astype(np.uint8)


def numpy_background(v):
    avg = np.trunc(v.sum(axis=1, dtype=np.int64) / v.shape[1]).astype(np.int64) - 127
    return np.clip(v.astype(np.int64) - avg[:, None], 0, 255).astype(np.uint8)


def matplotlib_redraw(v):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fig = plt.figure(figsize=(10.24, 7.68), dpi=100)
    ax = fig.add_axes([0.1, 0.2, 0.7, 0.67])
    t0 = time.perf_counter()
    ax.imshow(v[:, :716], cmap="gray", vmin=0, vmax=255, aspect="auto")
    fig.canvas.draw()
    s = time.perf_counter() - t0
    plt.close(fig)
    return s


def median(xs):
    xs = sorted(xs)
    return xs[len(xs) // 2]


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 1
    bin_dir = os.path.abspath(sys.argv[1])
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    folder = tempfile.mkdtemp(prefix="scanlook_bench_", dir=os.environ.get("GPR_BENCH_DIR"))
    path = os.path.join(folder, "BENCH.DZT")
    subprocess.run([os.path.join(bin_dir, "surveygen"), f"--traces={SCANS}", f"--samples={SAMPLES}",
                    "--ticks=0", f"--window={WINDOW}", path], check=True, capture_output=True)

    quit_keys = b" \x1b"
    gain_keys = b" g\x1b[H" + b"\t" + b"\x1b[A" * 5 + b"\r\x1b"   # M = 2, E = 0.5
    back_keys = b" b\x1b"
    base, gain, back = [], [], []
    for _ in range(repeats):
        base.append(run_scanlook(bin_dir, folder, quit_keys))
        gain.append(run_scanlook(bin_dir, folder, gain_keys))
        back.append(run_scanlook(bin_dir, folder, back_keys))
    g_cost = median(gain) - median(base)
    b_cost = median(back) - median(base)

    # The same image of display values: 16-bit samples >> 8, rows x scans.
    raw = np.fromfile(path, dtype="<u2", offset=1024)[: SCANS * SAMPLES].reshape(SCANS, SAMPLES)
    v = np.ascontiguousarray((raw >> 8).astype(np.uint8).T)
    dt = WINDOW / (SAMPLES - 1)
    ng, nb = [], []
    for _ in range(repeats):
        t0 = time.perf_counter()
        numpy_gain(v, 2.0, 0.5, 0, dt)
        ng.append(time.perf_counter() - t0)
        t0 = time.perf_counter()
        numpy_background(v)
        nb.append(time.perf_counter() - t0)
    redraw = median([matplotlib_redraw(v) for _ in range(repeats)])
    ref_g, ref_b = median(ng) + redraw, median(nb) + redraw
    print(f"scanlook run that only quits: {median(base):.3f} s")
    print(f"G (M=2, E=0.5): scanlook {g_cost:.3f} s; numpy {median(ng):.3f} s + matplotlib {redraw:.3f} s"
          f" = {ref_g:.3f} s; ratio {ref_g / max(g_cost, 1e-6):.1f}")
    print(f"B: scanlook {b_cost:.3f} s; numpy {median(nb):.3f} s + matplotlib {redraw:.3f} s"
          f" = {ref_b:.3f} s; ratio {ref_b / max(b_cost, 1e-6):.1f}")
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    os.rmdir(folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
