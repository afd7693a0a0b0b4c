#!/usr/bin/python3
"""PLOTKIT's wiggle page against matplotlib, in the same run.

Usage: /usr/bin/python3 bench/plotkit_bench.py <bin folder> [repetitions]

The page: 2,000 traces x 512 samples drawn as wiggle lines (1.02 million
segments), into a 1024 x 768 raster and as EPS.  plotkit_bench draws it
into PLOTKIT's in-memory page and EPS device; matplotlib draws the same
lines as one LineCollection (antialiasing and path simplification off)
with the Agg renderer (canvas.draw) and saves it as EPS.  Prints the median
times and the ratios.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

TRACES, SAMPLES, WIDTH, HEIGHT = 2000, 512, 1024, 768


def wiggles():
    t = np.arange(TRACES)[:, None].astype(float)
    s = np.arange(SAMPLES)[None, :].astype(float)
    a = np.sin(0.05 * s + 0.01 * t) * np.exp(-s / 300.0) + 0.3 * np.sin(0.31 * s * (1 + (t % 7)))
    x = t + 0.8 * a
    y = np.broadcast_to(s, x.shape)
    return np.stack([x, y], axis=-1)  # traces x samples x 2


def median_seconds(reps, f):
    times = []
    for _ in range(reps):
        t0 = time.perf_counter()
        f()
        times.append(time.perf_counter() - t0)
    return statistics.median(times)


def matplotlib_times(reps, work):
    import matplotlib
    matplotlib.use("Agg")
    matplotlib.rcParams["path.simplify"] = False
    import matplotlib.pyplot as plt
    from matplotlib.collections import LineCollection

    segs = wiggles()

    def figure():
        fig = plt.figure(figsize=(WIDTH / 100, HEIGHT / 100), dpi=100)
        ax = fig.add_axes([0, 0, 1, 1])
        ax.set_xlim(-1, TRACES)
        ax.set_ylim(SAMPLES, 0)
        ax.set_axis_off()
        ax.add_collection(LineCollection(segs, linewidths=0.5, colors="k", antialiaseds=False))
        return fig

    def agg():
        fig = figure()
        fig.canvas.draw()
        plt.close(fig)

    def eps():
        fig = figure()
        fig.savefig(os.path.join(work, "mpl.eps"), format="eps")
        plt.close(fig)

    return median_seconds(reps, agg), median_seconds(reps, eps), matplotlib.__version__


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 1
    bin_dir = sys.argv[1]
    reps = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with tempfile.TemporaryDirectory() as work:
        out = subprocess.run([os.path.join(bin_dir, "plotkit_bench"), str(reps), os.path.join(work, "pk.eps")],
                             check=True, capture_output=True, text=True).stdout
        pk = dict(line.split() for line in out.splitlines())
        try:
            agg, mpl_eps, version = matplotlib_times(reps, work)
        except ImportError:
            agg = mpl_eps = None
            version = "not installed"
    page, eps = float(pk["page_seconds"]), float(pk["eps_seconds"])
    print("Wiggle page: %s segments, median of %d" % (pk["segments"], reps))
    print("| Output | PLOTKIT | matplotlib %s | ratio |" % version)
    print("|---|---|---|---|")
    if agg is None:
        print("| 1024 x 768 raster | %.3f s | - | - |" % page)
        print("| EPS | %.3f s | - | - |" % eps)
    else:
        print("| 1024 x 768 raster | %.3f s | %.3f s (Agg) | %.1f |" % (page, agg, agg / page))
        print("| EPS | %.3f s | %.3f s | %.1f |" % (eps, mpl_eps, mpl_eps / eps))
    return 0


if __name__ == "__main__":
    sys.exit(main())
