#!/usr/bin/python3
"""Speed of WAVEWORK's main job against the I/O floor and a NumPy/SciPy version.

Usage: /usr/bin/python3 bench/wavework_bench.py <bin folder> [work folder] [traces] [--before=<bin folder>]

Generates a 16-bit DZT survey (100,000 traces x 512 samples by default) and the
same line as SEG-Y, then for each input times:
  - wavework with each queued step alone, less wavework with an empty queue
    (read, conversion to doubles and back, write): the cost of the step;
  - wavework with the whole queue;
  - a plain read and write of the same bytes (the I/O floor);
  - the same queue written with NumPy/SciPy, step by step and whole.
Prints one table per input with MB/s (of the input file), the ratios and the
peak resident memory of each wavework run (from the child's resource usage).
With --before, the wavework of that folder (an older build) is timed in the
same run, each of its runs alternating with the new one's, and its figures are
printed beside them.
"""
import os
import shutil
import subprocess
import sys
import time

import numpy as np
from scipy import ndimage

SAMPLES = 512
WIND = 51            # windowed background removal, traces
SMOOTH_HALF = 2      # smoothing half-width: windows of 5
MEDIAN = 5           # temporal median, samples
LO_MHZ, HI_MHZ = 100.0, 800.0
GAINS_DB = [0.0, 12.0, 24.0]

# (name, command-file lines)
STEPS = [
    ("band-pass", "low_freq_cutoff = %g\nhigh_freq_cutoff = %g\n" % (LO_MHZ, HI_MHZ)),
    ("global background", 'glob_bckgrnd_rem = "TRUE"\n'),
    ("windowed background 51", "wind_bckgrnd_rem = %d\n" % WIND),
    ("vertical smoothing", "vsmooth = %d\n" % SMOOTH_HALF),
    ("horizontal smoothing", "hsmooth = %d\n" % SMOOTH_HALF),
    ("range gain", "num_gain_on = %d\ngain_on[] = %s\n" % (len(GAINS_DB), " ".join("%g" % g for g in GAINS_DB))),
    ("temporal median 5", "temporal_median = %d\n" % MEDIAN),
]


def run_wavework(binw, work, infile, outfile, steps_text):
    """Wall seconds and peak resident megabytes of one wavework run."""
    cmd = os.path.join(work, "bench.cmd")
    with open(cmd, "w") as f:
        f.write('batch = "TRUE"\nnum_input_files = 1\ninput_filelist[] = %s\noutput_filelist[] = %s\n%s'
                % (infile, outfile, steps_text))
    t = time.perf_counter()
    p = subprocess.Popen([binw, "bench.cmd"], cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    err = p.stderr.read()
    _, status, usage = os.wait4(p.pid, 0)
    dt = time.perf_counter() - t
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        sys.exit("wavework failed (%d) on %s:\n%s" % (p.returncode, infile, err.decode()))
    return dt, usage.ru_maxrss / 1024.0


def best_of(n, fn):
    return min(fn() for _ in range(n))


def best_runs(n, bins, work, infile, outfile, steps_text):
    """Per program: best wall time and the peak memory of n runs, the programs alternating."""
    runs = {b: [] for b in bins}
    for _ in range(n):
        for b in bins:
            runs[b].append(run_wavework(b, work, infile, outfile, steps_text))
    return {b: (min(r[0] for r in runs[b]), max(r[1] for r in runs[b])) for b in bins}


def io_floor(src, dst):
    t = time.perf_counter()
    with open(src, "rb") as f, open(dst, "wb") as g:
        while True:
            b = f.read(8 << 20)
            if not b:
                break
            g.write(b)
    return time.perf_counter() - t


# ---------------------------------------------------------------- NumPy/SciPy reference
def read_input(path, fmt):
    if fmt == "dzt":
        raw = np.fromfile(path, dtype=np.uint16, offset=1024).reshape(-1, SAMPLES)
        x = raw.astype(np.float64) - 32768.0
        first = 2  # the two tick-mark samples are not processed
        return raw, x, first
    raw = np.fromfile(path, dtype=np.int16, offset=3600).reshape(-1, 120 + SAMPLES)
    x = raw[:, 120:].astype(np.float64)
    return raw, x, 0


def write_output(path, fmt, raw, x, first):
    if fmt == "dzt":
        out = raw.copy()
        out[:, first:] = np.clip(x[:, first:] + 32768.0, 0, 65535).astype(np.uint16)
        with open(path, "wb") as f:
            f.write(b"\0" * 1024)
            out.tofile(f)
    else:
        out = raw.copy()
        out[:, 120:] = np.clip(x, -32768, 32767).astype(np.int16)
        with open(path, "wb") as f:
            f.write(b" " * 3600)
            out.tofile(f)


def np_bandpass(x, ns_per_samp):
    n = x.shape[1]
    freqs = np.fft.rfftfreq(n, d=ns_per_samp * 1e-9) / 1e6
    mask = ((freqs >= LO_MHZ) & (freqs <= HI_MHZ)).astype(np.float64)
    edge = 8 * (freqs[1] - freqs[0])  # raised-cosine edges 8 bins wide
    lo_ramp = (freqs > LO_MHZ - edge) & (freqs < LO_MHZ)
    mask[lo_ramp] = 0.5 - 0.5 * np.cos(np.pi * (freqs[lo_ramp] - (LO_MHZ - edge)) / edge)
    hi_ramp = (freqs > HI_MHZ) & (freqs < HI_MHZ + edge)
    mask[hi_ramp] = 0.5 + 0.5 * np.cos(np.pi * (freqs[hi_ramp] - HI_MHZ) / edge)
    mean = x.mean(axis=1, keepdims=True)
    return np.fft.irfft(np.fft.rfft(x - mean, axis=1) * mask, n=n, axis=1) + mean


def np_step(name, x):
    """Applies one step to the processed rows x (traces x samples) in place or anew."""
    if name == "band-pass":
        return np_bandpass(x, 50.0 / (SAMPLES - 1))
    if name == "global background":
        return x - x.mean(axis=0)
    if name == "windowed background 51":
        return x - ndimage.uniform_filter1d(x, WIND, axis=0, mode="nearest")
    if name == "vertical smoothing":
        return ndimage.uniform_filter1d(x, 2 * SMOOTH_HALF + 1, axis=1, mode="nearest")
    if name == "horizontal smoothing":
        return ndimage.uniform_filter1d(x, 2 * SMOOTH_HALF + 1, axis=0, mode="nearest")
    if name == "range gain":
        pos = np.linspace(0, len(GAINS_DB) - 1, x.shape[1])
        gain = 10.0 ** (np.interp(pos, np.arange(len(GAINS_DB)), GAINS_DB) / 20.0)
        return x * gain
    if name == "temporal median 5":
        return ndimage.median_filter(x, size=(1, MEDIAN), mode="nearest")
    raise ValueError(name)


def numpy_run(path, out, fmt, names):
    """Seconds of the whole run (read, steps, write) and of each step."""
    t0 = time.perf_counter()
    raw, x, first = read_input(path, fmt)
    rows = x[:, first:]
    per_step = {}
    for name in names:
        t = time.perf_counter()
        rows = np_step(name, rows)
        per_step[name] = time.perf_counter() - t
    x[:, first:] = rows
    write_output(out, fmt, raw, x, first)
    return time.perf_counter() - t0, per_step


# ---------------------------------------------------------------- main
def main():
    before = None
    args = []
    for a in sys.argv[1:]:
        if a.startswith("--before="):
            before = os.path.join(os.path.abspath(a[len("--before="):]), "wavework")
        else:
            args.append(a)
    if not args:
        sys.exit(__doc__)
    bindir = os.path.abspath(args[0])
    work = os.path.abspath(args[1] if len(args) > 1 else "bench_out")
    traces = int(args[2]) if len(args) > 2 else 100000
    os.makedirs(work, exist_ok=True)
    binw = os.path.join(bindir, "wavework")
    bins = [binw] + ([before] if before else [])
    reps = 3

    # Every wavework run first, the NumPy runs after them: a child's peak
    # memory counts what it shares of its parent before its program starts,
    # so the parent must not hold NumPy's arrays then.
    results = {}
    for fmt, name in (("dzt", "BENCH.DZT"), ("segy", "BENCH.SGY")):
        path = os.path.join(work, name)
        subprocess.run([os.path.join(bindir, "surveygen"), "--format=" + fmt, "--traces=%d" % traces,
                        "--samples=%d" % SAMPLES, "--seed=3", path], check=True, stdout=subprocess.DEVNULL)
        out = "OUT" + os.path.splitext(name)[1]
        floor = best_of(reps, lambda: io_floor(path, os.path.join(work, "COPY" + os.path.splitext(name)[1])))
        empty = best_runs(reps, bins, work, name, out, "")
        rows = []
        for step, text in STEPS:
            rows.append((step, best_runs(reps, bins, work, name, out, text)))
        whole = best_runs(reps, bins, work, name, out, "".join(t for _, t in STEPS))
        results[fmt] = (floor, empty, rows, whole)

    for fmt, name in (("dzt", "BENCH.DZT"), ("segy", "BENCH.SGY")):
        path = os.path.join(work, name)
        mb = os.path.getsize(path) / 1e6
        floor, empty, rows, whole = results[fmt]
        np_runs = [numpy_run(path, os.path.join(work, "NP" + os.path.splitext(name)[1]), fmt, [s for s, _ in STEPS])
                   for _ in range(reps)]
        np_whole = min(r[0] for r in np_runs)
        np_step_t = {s: min(r[1][s] for r in np_runs) for s, _ in STEPS}

        print("\n%s input: %s, %d traces x %d samples, %.1f MB (best of %d)" % (fmt.upper(), name, traces, SAMPLES,
                                                                             mb, reps))
        head = "| Step | wavework s | wavework MB/s | peak MB | NumPy/SciPy s | NumPy/SciPy MB/s | NumPy / wavework |"
        rule = "|---|---|---|---|---|---|---|"
        if before:
            head += " before s | before peak MB |"
            rule += "---|---|"
        print(head)
        print(rule)

        def tail(res, minus=0.0):
            if not before:
                return ""
            return " %.3f | %.0f |" % (res[before][0] - minus, res[before][1])

        for step, res in rows:
            t, peak = res[binw][0] - empty[binw][0], res[binw][1]
            n = np_step_t[step]
            b = tail(res, empty[before][0] if before else 0.0)
            if t < 0.001:  # within the noise of the empty run
                print("| %s | < 0.001 | - | %.0f | %.3f | %.0f | - |%s" % (step, peak, n, mb / n, b))
            else:
                print("| %s | %.3f | %.0f | %.0f | %.3f | %.0f | %.1f |%s" % (step, t, mb / t, peak, n, mb / n, n / t, b))
        e, w = empty[binw], whole[binw]
        print("| read + convert + write (empty queue) | %.3f | %.0f | %.0f | | | |%s" % (e[0], mb / e[0], e[1], tail(empty)))
        print("| whole run | %.3f | %.0f | %.0f | %.3f | %.0f | %.1f |%s" % (w[0], mb / w[0], w[1], np_whole, mb / np_whole,
                                                                          np_whole / w[0], tail(whole)))
        print("| I/O floor (plain read and write) | %.3f | %.0f | | | | |%s" % (floor, mb / floor,
                                                                              " | |" if before else ""))
        print("Whole run / I/O floor: %.1f; peak memory / input size: %.2f" % (w[0] / floor, w[1] / mb))
        if before:
            print("Before: whole run / I/O floor: %.1f; NumPy / wavework %.1f; peak memory / input size: %.2f"
                  % (whole[before][0] / floor, np_whole / whole[before][0], whole[before][1] / mb))
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
