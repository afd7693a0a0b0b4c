#!/usr/bin/python3
"""SCANLOOK from start to the first picture, against a NumPy/matplotlib
reference, in the same run.

Usage: /usr/bin/python3 bench/scanlook_bench.py <bin folder> [runs]

The survey: a 16-bit single-channel DZT of 100,000 scans x 512 samples
(100 MB), made by surveygen in $GPR_BENCH_DIR (default /tmp) once.

SCANLOOK: headless (GPR_HEADLESS=1), no keys (the end of input passes the
summary and quits the viewer), GPR_SCREENSHOT writing the first screen; the
whole run is timed.  Beside it: a plain read of the file.  Reference:
NumPy reads the file, converts every scan to 8-bit display values (the high
byte), matplotlib renders the view of the first 716 scans at 1024 x 768 with
the Agg renderer and writes it as PNG.  Prints the medians of the runs, real
time and CPU time (user + system; on a shared machine the steadier figure).
"""
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

SCANS, SAMPLES = 100_000, 512


def survey(bin_dir):
    folder = os.environ.get("GPR_BENCH_DIR", "/tmp")
    path = os.path.join(folder, "scanlook_bench_100k.dzt")
    if not os.path.exists(path) or os.path.getsize(path) != 1024 + SCANS * SAMPLES * 2:
        subprocess.run([os.path.join(bin_dir, "surveygen"), f"--traces={SCANS}", f"--samples={SAMPLES}",
                        "--format=dzt", path], check=True, stdout=subprocess.DEVNULL)
    return path


def children_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def run_scanlook(bin_dir, path, work):
    """Real and CPU seconds of one run."""
    env = dict(os.environ, GPR_HEADLESS="1", GPR_SCREENSHOT=os.path.join(work, "shot"))
    c0 = children_cpu()
    t0 = time.perf_counter()
    subprocess.run([os.path.join(bin_dir, "scanlook"), path, "-g261"], check=True, cwd=work, env=env,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    s = time.perf_counter() - t0
    if not os.path.exists(os.path.join(work, "shot-0001.png")):
        raise SystemExit("scanlook wrote no picture")
    return s, children_cpu() - c0


def plain_read(path):
    t0 = time.perf_counter()
    with open(path, "rb") as f:
        while f.read(1 << 22):
            pass
    return time.perf_counter() - t0


def reference(path, work):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    t0 = time.perf_counter()
    c0 = time.process_time()
    data = np.fromfile(path, dtype="<u2", offset=1024).reshape(SCANS, SAMPLES)
    image = (data >> 8).astype(np.uint8).T  # rows are samples, columns scans
    fig = plt.figure(figsize=(10.24, 7.68), dpi=100)
    ax = fig.add_axes([0.02, 0.18, 0.70, 0.67])
    ax.set_axis_off()
    ax.imshow(image[:, :716], cmap="gray", vmin=0, vmax=255, aspect="auto", interpolation="nearest")
    fig.savefig(os.path.join(work, "reference.png"))
    plt.close(fig)
    return time.perf_counter() - t0, time.process_time() - c0


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 1
    bin_dir = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    path = survey(bin_dir)
    plain_read(path)  # into the page cache
    with tempfile.TemporaryDirectory() as work:
        scan = [run_scanlook(bin_dir, path, work) for _ in range(runs)]
        t_read = statistics.median(plain_read(path) for _ in range(runs))
        try:
            ref = [reference(path, work) for _ in range(runs)]
        except ImportError:
            ref = None
    t_scan, c_scan = statistics.median(r for r, _ in scan), statistics.median(c for _, c in scan)
    print(f"scanlook start to first picture: {t_scan:.3f} s real, {c_scan:.3f} s CPU")
    print(f"plain read of the file:          {t_read:.3f} s real")
    if ref is None:
        print("reference: matplotlib not installed (python3-matplotlib)")
    else:
        t_ref, c_ref = statistics.median(r for r, _ in ref), statistics.median(c for _, c in ref)
        print(f"NumPy/matplotlib reference:      {t_ref:.3f} s real, {c_ref:.3f} s CPU")
        print(f"ratio reference / scanlook:      {t_ref / t_scan:.2f} real, {c_ref / c_scan:.2f} CPU")
    return 0


if __name__ == "__main__":
    sys.exit(main())
