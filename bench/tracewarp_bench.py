"""TRACEWARP over a generated 100,000 x 512 16-bit DZT line with uneven ticks
every 500 traces, against a SciPy/NumPy reference doing the same job with the
same I/O: CubicSpline positions, searchsorted bin members, bin means by
add.reduceat (or cumulative sums for overlapping bins), the data and the XYZ
file written.

Two runs: positions increasing with bin_size = step, and positions
decreasing (the same walk with X negated) with bin_size = 1.5 |step|.

Usage: /usr/bin/python3 bench/tracewarp_bench.py <bin folder> [work folder] [traces]
Best of three runs each, page cache warm.
"""
import os
import subprocess
import sys
import time

import numpy as np
from scipy.interpolate import CubicSpline

STEP = 0.05
SAMPLES = 512


def best_of(runs, fn):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return min(times)


def side(name):
    with open(name) as f:
        lines = f.read().split("\n")
    return [l.split() for l in lines[1:1 + int(lines[0].split()[0])]]


def reference(work, dzt, mrk, xyz, start, stop, step, bin_size, out):
    """The job in SciPy/NumPy: positions, members, means, the same outputs."""
    raw = np.fromfile(dzt, dtype=np.uint8)
    header = raw[:1024]
    scans = raw[1024:].view("<u2").reshape(-1, SAMPLES)
    ticks = np.array([int(l[0]) for l in side(mrk)])
    txyz = np.array([[float(v) for v in l] for l in side(xyz)])
    cols = np.arange(ticks[0], ticks[-1] + 1)
    pos = [CubicSpline(ticks, txyz[:, k], bc_type="natural")(cols) for k in range(3)]
    p = pos[0]
    nb = int(round((stop - start) / step)) + 1
    centres = start + step * np.arange(nb)
    centres[-1] = stop
    h = abs(bin_size) / 2
    increasing = start < stop
    if increasing:
        lo = np.searchsorted(p, centres - h, side="right")
        hi = np.searchsorted(p, centres + h, side="right")
    else:
        q = -p  # rising, for searchsorted; right <= p < left
        lo = np.searchsorted(q, -(centres + h), side="right")
        hi = np.searchsorted(q, -(centres - h), side="right")
    data = scans[cols[0]:cols[-1] + 1, 2:].astype(np.float64)
    counts = hi - lo
    if abs(bin_size) == abs(step):
        sums = np.add.reduceat(data, np.minimum(lo, len(data) - 1), axis=0)
        sums[counts == 0] = 0
    else:
        cum = np.vstack([np.zeros((1, data.shape[1])), np.cumsum(data, axis=0)])
        sums = cum[hi] - cum[lo]
    with np.errstate(invalid="ignore", divide="ignore"):
        means = np.trunc(sums / counts[:, None])
    means[counts == 0] = 32768
    result = np.empty((nb, SAMPLES), dtype="<u2")
    result[:, 0] = 0xFFFF
    result[:, 1] = 0xE800
    result[:, 2:] = means.astype("<u2")
    with open(out, "wb") as f:
        f.write(header.tobytes())
        f.write(result.tobytes())
    idx = np.arange(len(cols), dtype=float)
    col_loc = CubicSpline(p if increasing else -p, idx, bc_type="natural")(centres if increasing else -centres)
    y = CubicSpline(idx, pos[1], bc_type="natural")(col_loc)
    z = CubicSpline(idx, pos[2], bc_type="natural")(col_loc)
    np.savetxt(out + ".xyz", np.column_stack([centres, y, z]), fmt="%.17g", delimiter="  ",
               header=str(nb), comments="")
    return result


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    work = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "/tmp/tracewarp_bench")
    traces = int(sys.argv[3]) if len(sys.argv) > 3 else 100_000
    os.makedirs(work, exist_ok=True)
    dzt = os.path.join(work, "BENCH.DZT")
    mrk = os.path.join(work, "BENCH.MRK")
    xyz = os.path.join(work, "BENCH.XYZ")
    if not os.path.exists(dzt) or os.path.getsize(dzt) != 1024 + traces * SAMPLES * 2:
        subprocess.run([os.path.join(bin_dir, "surveygen"), "--format=dzt", f"--traces={traces}",
                        f"--samples={SAMPLES}", "--ticks=500", f"--mrk={mrk}", f"--xyz={xyz}", dzt],
                       check=True, stdout=subprocess.DEVNULL)
    # The same walk with X falling.
    falling = os.path.join(work, "FALLING.XYZ")
    rows = side(xyz)
    with open(falling, "w") as f:
        f.write(f"{len(rows)}\n")
        for x, y, z in rows:
            f.write(f"{-float(x)!r}  {y}  {z}\n")
    last = float(rows[-1][0])
    span = np.floor(last / STEP) * STEP
    runs = [("increasing, bin = step", xyz, 0.0, round(span, 2), STEP, STEP),
            ("decreasing, bin = 1.5 |step|", falling, 0.0, round(-span, 2), -STEP, 1.5 * STEP)]
    size_mb = os.path.getsize(dzt) / 1e6
    print(f"file {size_mb:.0f} MB, {traces} traces x {SAMPLES} samples, ticks every 500 traces")
    results = []
    for name, ticks_xyz, start, stop, step, bin_size in runs:
        cmd = os.path.join(work, "bench.cmd")
        with open(cmd, "w") as f:
            f.write(f'batch = 1\ndat_infilename = "{dzt}"\nmrk_infilename = "{mrk}"\nxyz_infilename = "{ticks_xyz}"\n'
                    f'dat_outfilename = "{os.path.join(work, "WARP.DZT")}"\n'
                    f"spatial_start = {start!r}\nspatial_stop = {stop!r}\nspatial_step = {step!r}\n"
                    f"bin_size = {bin_size!r}\n")

        def tracewarp():
            subprocess.run([os.path.join(bin_dir, "tracewarp"), cmd], check=True, cwd=work,
                           stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)

        def numpy_reference():
            return reference(work, dzt, mrk, ticks_xyz, start, stop, step, bin_size,
                             os.path.join(work, "REF.DZT"))

        tracewarp()  # warm the page cache
        t_tw = best_of(3, tracewarp)
        t_np = best_of(3, numpy_reference)
        ref = numpy_reference()
        got = np.fromfile(os.path.join(work, "WARP.DZT"), dtype="<u2", offset=1024).reshape(-1, SAMPLES)
        assert got.shape == ref.shape, (got.shape, ref.shape)
        # The suite's spline solves its curvatures iteratively (to 1e-6), so
        # a trace within a few micrometres of a bin edge may fall on the
        # other side than in SciPy: those few bins differ.
        differ = int(np.count_nonzero(np.any(got[:, 2:] != ref[:, 2:], axis=1)))
        print(f"{name:30s} {len(ref)} bins: tracewarp {t_tw * 1e3:7.1f} ms, SciPy/NumPy {t_np * 1e3:7.1f} ms, "
              f"ratio {t_np / t_tw:5.1f}, bins that differ: {differ}")
        results.append(t_tw)
    print(f"decreasing / increasing: {results[1] / results[0]:.2f}")


if __name__ == "__main__":
    main()
