#!/usr/bin/python3
"""Speed of the trace utilities against a plain copy and NumPy references.

Usage: /usr/bin/python3 bench/traceutils_bench.py <bin folder> [work folder] [traces]

Generates a 16-bit DZT survey (100,000 traces x 512 samples, about 100 MB, by
default) and the same line as SEG-Y, then for each input times, with the
cache warm, the best of three runs of:
  - cp of the file (the I/O floor);
  - flipline, thinout (skip 3), tracepack (stack 4), tracemix A - B;
  - NumPy doing the same on the file read into memory and written back:
    [::-1], [::4], the mean of groups of four, the clipped difference.
Prints one table with seconds and the ratios to cp and to NumPy.
"""
import os
import shutil
import subprocess
import sys
import time

import numpy as np

SAMPLES = 512


def best_of(fn, runs=3):
    best = None
    for _ in range(runs):
        t = time.perf_counter()
        fn()
        dt = time.perf_counter() - t
        best = dt if best is None else min(best, dt)
    return best


def run(args, cwd):
    r = subprocess.run(args, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    if r.returncode != 0:
        sys.exit("failed: %s (%d) %s" % (" ".join(args), r.returncode, r.stderr.decode()))


def numpy_ops(path, header, trace_bytes, dtype, header_words):
    """NumPy references on traces as rows (trace headers kept as part of each row)."""
    def load():
        raw = np.fromfile(path, dtype=np.uint8)
        return raw[:header], raw[header:].reshape(-1, trace_bytes)

    def save(name, head, rows):
        with open(name, "wb") as f:
            f.write(head.tobytes())
            f.write(np.ascontiguousarray(rows).tobytes())

    def flip():
        head, rows = load()
        save("np_flip", head, rows[::-1])

    def thin():
        head, rows = load()
        save("np_thin", head, rows[::4])

    def pack():
        head, rows = load()
        s = rows[:, header_words:].view(dtype).astype(np.float64)
        n = len(s) // 4 * 4
        m = s[:n].reshape(-1, 4, s.shape[1]).mean(axis=1)
        out = rows[:n:4].copy()
        out[:, header_words:] = np.trunc(m).astype(dtype).view(np.uint8)
        save("np_pack", head, out)

    def mix():
        head, a = load()
        _, b = load()
        x = a[:, header_words:].view(dtype).astype(np.int64) - b[:, header_words:].view(dtype).astype(np.int64)
        info = np.iinfo(dtype)
        zero = 32768 if dtype == np.uint16 else 0
        out = a.copy()
        out[:, header_words:] = np.clip(x + zero, info.min, info.max).astype(dtype).view(np.uint8)
        save("np_mix", head, out)

    return {"flipline": flip, "thinout": thin, "tracepack": pack, "tracemix": mix}


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    binf = os.path.abspath(sys.argv[1])
    work = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "traceutils_bench")
    traces = int(sys.argv[3]) if len(sys.argv) > 3 else 100000
    os.makedirs(work, exist_ok=True)
    inputs = [("DZT", "A.DZT", 1024, 2 * SAMPLES, np.uint16, 0), ("SEG-Y", "A.SGY", 3600, 240 + 2 * SAMPLES, np.int16, 240)]
    rows = []
    for fmt, name, header, trace_bytes, dtype, hw in inputs:
        ext = name.split(".")[1]
        run([os.path.join(binf, "surveygen"), "--format=%s" % ("dzt" if ext == "DZT" else "segy"),
             "--traces=%d" % traces, "--samples=%d" % SAMPLES, name], work)
        run([os.path.join(binf, "flipline"), name, "B." + ext], work)
        size = os.path.getsize(os.path.join(work, name))
        os.chdir(work)
        cp = best_of(lambda: shutil.copyfile(name, "copy." + ext))
        progs = {
            "flipline": [os.path.join(binf, "flipline"), name, "out." + ext],
            "thinout": [os.path.join(binf, "thinout"), name, "out." + ext, "-1", "-1", "3", "/b"],
            "tracepack": [os.path.join(binf, "tracepack"), name, "out." + ext, "-1", "-1", "4", "/b"],
            "tracemix": [os.path.join(binf, "tracemix"), name, "B." + ext, "out." + ext],
        }
        refs = numpy_ops(name, header, trace_bytes, dtype, hw)
        for op, args in progs.items():
            t = best_of(lambda: run(args, work))
            tn = best_of(refs[op])
            rows.append((fmt, op, size, t, tn, cp))
    print("| Input | Operation | Program (s) | NumPy (s) | cp (s) | Program / cp | Program / NumPy |")
    print("|---|---|---|---|---|---|---|")
    for fmt, op, size, t, tn, cp in rows:
        print("| %s %.0f MB | %s | %.3f | %.3f | %.3f | %.2f | %.2f |" % (fmt, size / 1e6, op, t, tn, cp, t / cp, t / tn))


if __name__ == "__main__":
    main()
