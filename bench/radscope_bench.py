#!/usr/bin/python3
"""RADSCOPE's page against a NumPy page, in the same run.

Usage: /usr/bin/python3 bench/radscope_bench.py <bin folder> [work folder] [traces]

Generates a 16-bit DZT of `traces` (100,000) traces x 512 samples and times,
best of three each:
- radscope in batch mode drawing the line on a 1024 x 768 page written as
  EPS and PCX: plain, and enhanced (change_gain, background, inst_amp,
  stretch);
- the I/O floor: reading the file in 8 MB blocks;
- the same pages built with NumPy (SciPy's hilbert for the instantaneous
  amplitude) by nearest placement of traces and samples on the page's
  pixels, written by netpbm (ppmtopcx, pnmtops) or ImageMagick.
Prints a Markdown table of seconds and ratios.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np

PAGE_W, PAGE_H = 1024, 768
SAMPLES = 512


def best_of(n, f):
    best = None
    for _ in range(n):
        t0 = time.perf_counter()
        f()
        s = time.perf_counter() - t0
        best = s if best is None or s < best else best
    return best


def radscope(bin_dir, work, cmd):
    subprocess.run([os.path.join(bin_dir, "radscope"), cmd], cwd=work, check=True, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, env=dict(os.environ, GPR_HEADLESS="1"))


def io_floor(path):
    with open(path, "rb") as f:
        while f.read(8 << 20):
            pass


def viewport_pixels():
    # The default viewport 10..123.33 x 10..90 of the page, as RADSCOPE maps it.
    ratio = PAGE_W / PAGE_H
    px1 = int(10 / (ratio * 100) * (PAGE_W - 1))
    px2 = int(123.33333 / (ratio * 100) * (PAGE_W - 1))
    py1 = int(10 / 100 * (PAGE_H - 1))
    py2 = int(90 / 100 * (PAGE_H - 1))
    return px1, px2, py1, py2


def write_page(work, page, name):
    pgm = os.path.join(work, name + ".pgm")
    with open(pgm, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (PAGE_W, PAGE_H))
        f.write(page.tobytes())
    if shutil.which("ppmtopcx") and shutil.which("pnmtops"):
        subprocess.run("pgmtoppm white < %s | ppmtopcx -8bit > %s.pcx 2>/dev/null" % (pgm, name), shell=True,
                       cwd=work, check=True)
        subprocess.run("pnmtops -noturn %s > %s.eps 2>/dev/null" % (pgm, name), shell=True, cwd=work, check=True)
    else:
        subprocess.run(["convert", pgm, name + ".pcx"], cwd=work, check=True)
        subprocess.run(["convert", pgm, "eps:" + name + ".eps"], cwd=work, check=True)


def numpy_page(work, path, enhanced):
    data = np.fromfile(path, dtype=np.uint16, offset=1024).reshape(-1, SAMPLES)
    if enhanced:
        from scipy.signal import hilbert
        x = data.astype(np.float32) - 32768.0
        x *= (10.0 ** (np.linspace(0, 12, SAMPLES) / 20.0)).astype(np.float32)[None, :]
        x -= x.mean(axis=0, keepdims=True)
        x = np.abs(hilbert(x, axis=1)).astype(np.float32)
        lo, hi = np.percentile(x, [5, 95])
        img = np.clip((x - lo) / (hi - lo) * 255.0, 0, 255).astype(np.uint8)
    else:
        img = (data >> 8).astype(np.uint8)
    px1, px2, py1, py2 = viewport_pixels()
    traces = img.shape[0]
    cols = np.rint(np.arange(px2 - px1 + 1) * (traces - 1) / (px2 - px1)).astype(np.int64)
    rows = np.rint(np.arange(py2 - py1 + 1) * (SAMPLES - 1) / (py2 - py1)).astype(np.int64)
    page = np.full((PAGE_H, PAGE_W), 255, dtype=np.uint8)
    page[PAGE_H - 1 - py2:PAGE_H - py1, px1:px2 + 1] = img[np.ix_(cols, rows)].T
    write_page(work, page, "numpy_enh" if enhanced else "numpy_plain")


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 1
    bin_dir = os.path.abspath(sys.argv[1])
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="radscope_bench_")
    traces = int(sys.argv[3]) if len(sys.argv) > 3 else 100000
    os.makedirs(work, exist_ok=True)
    dzt = os.path.join(work, "BENCH.DZT")
    if not os.path.exists(dzt):
        subprocess.run([os.path.join(bin_dir, "surveygen"), "--traces=%d" % traces, "--samples=%d" % SAMPLES, dzt],
                       check=True, stdout=subprocess.DEVNULL)
    page = ('data_infilename = "BENCH.DZT"\nbatch = "TRUE"\ndisplay_none = "TRUE"\nvideo_mode = 261\n'
            'eps_outfilename = "PAGE.EPS"\npcx_outfilename = "PAGE.PCX"\n')
    with open(os.path.join(work, "PLAIN.CMD"), "w") as f:
        f.write(page)
    with open(os.path.join(work, "ENH.CMD"), "w") as f:
        f.write(page + 'change_gain = "TRUE"\nnum_gain_off = 2\ngain_off[] = 0 0\nnum_gain_on = 2\n'
                'gain_on[] = 0 12\nbackground = "TRUE"\ninst_amp = "TRUE"\nstretch = 5\n')
    floor = best_of(3, lambda: io_floor(dzt))
    plain = best_of(3, lambda: radscope(bin_dir, work, "PLAIN.CMD"))
    enh = best_of(3, lambda: radscope(bin_dir, work, "ENH.CMD"))
    ref_plain = best_of(3, lambda: numpy_page(work, dzt, False))
    ref_enh = best_of(3, lambda: numpy_page(work, dzt, True))
    mb = os.path.getsize(dzt) / 1e6
    print("%d traces x %d samples, %.0f MB; best of three, seconds" % (traces, SAMPLES, mb))
    print("| page | RADSCOPE | NumPy reference | reference / RADSCOPE | RADSCOPE / I/O floor |")
    print("|---|---|---|---|---|")
    print("| plain (EPS + PCX) | %.3f | %.3f | %.1f | %.1f |" % (plain, ref_plain, ref_plain / plain, plain / floor))
    print("| enhanced | %.3f | %.3f | %.1f | %.1f |" % (enh, ref_enh, ref_enh / enh, enh / floor))
    print("| I/O floor (8 MB reads) | %.3f | | | |" % floor)
    return 0


if __name__ == "__main__":
    sys.exit(main())
