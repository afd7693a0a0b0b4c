"""MARKFIND over a generated 100 MB DZT survey, against `cat file > /dev/null`
(the read floor) and a NumPy reference (fromfile plus the mark mask).

Usage: /usr/bin/python3 bench/markfind_bench.py <bin folder> [work folder] [traces]
Best of three runs each, page cache warm.
"""
import os
import subprocess
import sys
import time

import numpy as np


def best_of(runs, fn):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    work = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "/tmp/markfind_bench")
    traces = int(sys.argv[3]) if len(sys.argv) > 3 else 100_000
    samples = 512
    os.makedirs(work, exist_ok=True)
    dzt = os.path.join(work, "BENCH.DZT")
    if not os.path.exists(dzt) or os.path.getsize(dzt) != 1024 + traces * samples * 2:
        subprocess.run([os.path.join(bin_dir, "surveygen"), "--format=dzt", f"--traces={traces}",
                        f"--samples={samples}", "--ticks=50", dzt], check=True, stdout=subprocess.DEVNULL)
    size_mb = os.path.getsize(dzt) / 1e6
    mrk = os.path.join(work, "BENCH.MRK")

    def cat():
        with open(os.devnull, "wb") as null:
            subprocess.run(["cat", dzt], check=True, stdout=null)

    def markfind():
        subprocess.run([os.path.join(bin_dir, "markfind"), dzt, str(traces), mrk], check=True,
                       stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)

    def numpy_reference():
        scans = np.fromfile(dzt, dtype="<u2", offset=1024).reshape(-1, samples)
        return np.nonzero((scans[:, 1] & 0x0F00) == 0x0800)[0]

    cat()  # warm the page cache
    t_cat = best_of(3, cat)
    t_mf = best_of(3, markfind)
    t_np = best_of(3, numpy_reference)
    marks = numpy_reference()
    with open(mrk, "rb") as f:
        first = f.readline().split(b" ")[0]
    assert int(first) == len(marks), (first, len(marks))
    print(f"file {size_mb:.0f} MB, {len(marks)} marks")
    print(f"cat > /dev/null   {t_cat * 1e3:8.1f} ms")
    print(f"markfind          {t_mf * 1e3:8.1f} ms  ({t_mf / t_cat:.2f} x cat)")
    print(f"NumPy reference   {t_np * 1e3:8.1f} ms  (markfind / NumPy = {t_mf / t_np:.2f})")


if __name__ == "__main__":
    main()
