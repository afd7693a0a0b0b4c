#!/usr/bin/python3
"""Speed of SPEEDFIT and MIDGATHER against the same steps in NumPy.

Usage: /usr/bin/python3 bench/velocity_bench.py <bin folder> [work folder] [--small]

SPEEDFIT: one CMP gather of 512 traces x 2048 samples corrected at 100
velocities, spectrum and output file.  MIDGATHER: 24 common-offset lines of
20,000 traces x 512 samples sorted into gathers, corrected at one velocity,
stacked and written.  The NumPy reference reads the same files, runs the
same steps (interpolation by `take`, window means by `reshape`, stack by a
sum over the files) and writes an output file of the same size.  Each run is
a child process; wall time and peak resident memory (from wait4) are printed
with the ratio reference / program.  --small runs a tenth of each size.
"""
import os
import subprocess
import sys
import time

import numpy as np

MUTE = 100000.0


def child(args, cwd):
    t = time.perf_counter()
    p = subprocess.Popen(args, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(p.pid, 0)
    dt = time.perf_counter() - t
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        sys.exit("%s failed (%d): %s" % (args[0], p.returncode, p.stderr.read().decode()))
    return dt, usage.ru_maxrss / 1024.0


def nmo_table(n, s0, dt, x, v):
    """Source index, weight and the last output sample of one offset."""
    s = np.arange(max(s0 + 1, 0), n)
    t0 = (s - s0) * dt
    tx = np.sqrt(t0 * t0 + (x * x) / (v * v))
    i0 = np.trunc(s0 + tx / dt).astype(np.int64)
    ok = i0 + 1 <= n - 1
    end = int(np.argmin(ok)) if not ok.all() else len(s)
    if end > 0 and (tx[0] - t0[0]) / t0[0] >= MUTE:
        end = 0
    return s[:end], i0[:end], (tx[:end] - (i0[:end] - s0) * dt) / dt


def ref_speedfit(path, out, traces, samples, vel_num, dx):
    raw = np.fromfile(path, dtype="<u2", offset=1024).reshape(traces, samples).astype(np.float64)
    dt = float(np.float32(60.0) / np.float32(samples - 1))
    panels = [raw, raw]
    spectrum = np.zeros((vel_num, samples))
    for v in range(vel_num):
        vel = 0.05 + v * 0.0015
        g = np.full((traces, samples), 32768.0)
        x = np.arange(traces) * dx
        t0 = np.arange(1, samples) * dt
        tx = np.sqrt(t0[None, :] ** 2 + (x[:, None] / vel) ** 2)
        i0 = np.trunc(tx / dt).astype(np.int64)
        ok = np.minimum.accumulate(i0 + 1 <= samples - 1, axis=1)
        i0c = np.minimum(i0, samples - 2)
        lo = np.take_along_axis(raw[:, :], i0c, axis=1)
        hi = np.take_along_axis(raw[:, :], i0c + 1, axis=1)
        y = np.trunc(np.clip((tx - i0c * dt) / dt * (hi - lo) + lo, 0, 65535))
        g[:, 1:] = np.where(ok, y, 32768.0)
        panels.append(g)
        pad = (-samples) % 5
        a = np.abs(np.pad(g, ((0, 0), (0, pad)), constant_values=32768.0) - 32768.0)
        means = a.reshape(traces, -1, 5).mean(axis=2).sum(axis=0) / traces
        spectrum[v] = np.repeat(means, 5)[:samples]
    spectrum = np.trunc(spectrum)
    lo, hi = spectrum.min(), spectrum.max()
    spectrum = np.trunc(65535 - np.clip((spectrum - lo) * 65535 / (hi - lo), 0, 65535))
    with open(out, "wb") as f:
        f.write(b"\0" * 1024)
        for p in panels:
            p.astype("<u2").tofile(f)
        spectrum.astype("<u2").tofile(f)


def ref_midgather(paths, out, traces, samples, dx):
    m = len(paths)
    data = np.stack([np.fromfile(p, dtype="<u2", offset=1024).reshape(traces, samples) for p in paths])
    gathers = np.ascontiguousarray(data.transpose(1, 0, 2))  # gather, file, sample
    dt = float(np.float32(60.0) / np.float32(samples - 1))
    corr = np.full(gathers.shape, 32768, dtype=np.uint16)
    for i in range(m):
        s, i0, w = nmo_table(samples, 0, dt, 0.2 + i * dx, 0.1)
        src = gathers[:, i, :].astype(np.float64)
        lo, hi = src.take(i0, axis=1), src.take(i0 + 1, axis=1)
        corr[:, i, s] = np.trunc(np.clip(w * (hi - lo) + lo, 0, 65535)).astype(np.uint16)
    stack = np.trunc(corr.sum(axis=1, dtype=np.int64) / m)
    lo, hi = stack.min(), stack.max()
    stack = np.trunc(np.clip((stack - lo) * 65535 / (hi - lo), 0, 65535)).astype("<u2")
    with open(out, "wb") as f:
        f.write(b"\0" * 1024)
        stack.tofile(f)
        gathers.tofile(f)
        corr.tofile(f)


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--ref":
        kind, args = sys.argv[2], sys.argv[3:]
        if kind == "speedfit":
            ref_speedfit(args[0], args[1], int(args[2]), int(args[3]), int(args[4]), float(args[5]))
        else:
            ref_midgather(args[4:], args[0], int(args[1]), int(args[2]), float(args[3]))
        return
    args = [a for a in sys.argv[1:] if a != "--small"]
    small = "--small" in sys.argv
    if not args:
        sys.exit(__doc__)
    binw = os.path.abspath(args[0])
    work = os.path.abspath(args[1] if len(args) > 1 else "velocity_bench")
    os.makedirs(work, exist_ok=True)
    me = os.path.abspath(__file__)
    k = 10 if small else 1

    traces, samples, vel_num = 512 // k, 2048, 100 // k
    subprocess.run([os.path.join(binw, "surveygen"), "--cmp", "--traces=%d" % traces, "--samples=%d" % samples,
                    "--window=60", "--offset-step=0.01", "--ticks=0", "cmp.dzt"], cwd=work, check=True,
                   stdout=subprocess.DEVNULL)
    with open(os.path.join(work, "sf.cmd"), "w") as f:
        f.write('batch = "TRUE"\ndisplay_none = "TRUE"\ndzt_infilename = "cmp.dzt"\ndzt_outfilename = "sf.dzt"\n'
                "pos_step = 0.01\nvel_start = 0.05\nvel_step = 0.0015\nvel_num = %d\nmute = %g\n" % (vel_num, MUTE))
    prog = child([os.path.join(binw, "speedfit"), "sf.cmd"], work)
    ref = child([sys.executable, me, "--ref", "speedfit", "cmp.dzt", "ref_sf.dzt", str(traces), str(samples),
                 str(vel_num), "0.01"], work)
    print("SPEEDFIT %d traces x %d samples x %d velocities" % (traces, samples, vel_num))
    print("  speedfit %.2f s, %.0f MB peak; NumPy %.2f s, %.0f MB peak; ratio %.1f"
          % (prog[0], prog[1], ref[0], ref[1], ref[0] / prog[0]))

    files, traces, samples = 24, 20000 // k, 512
    names = []
    for i in range(files):
        name = "off%02d.dzt" % i
        names.append(name)
        subprocess.run([os.path.join(binw, "surveygen"), "--offset=%g" % (0.2 + 0.1 * i), "--traces=%d" % traces,
                        "--samples=%d" % samples, "--window=60", "--ticks=0", "--seed=%d" % (i + 1), name],
                       cwd=work, check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(work, "mg.cmd"), "w") as f:
        f.write('batch = "TRUE"\ndisplay_none = "TRUE"\nnum_input_files = %d\ninput_filelist[] = %s\n'
                'dzt_outfilename = "mg.dzt"\noffset_first = 0.2\noffset_incr = 0.1\npos_step = 0.05\n'
                "velocity = 0.1\nmute = %g\n" % (files, " ".join(names), MUTE))
    prog = child([os.path.join(binw, "midgather"), "mg.cmd"], work)
    ref = child([sys.executable, me, "--ref", "midgather", "ref_mg.dzt", str(traces), str(samples), "0.1"] + names,
                work)
    print("MIDGATHER %d files x %d traces x %d samples" % (files, traces, samples))
    print("  midgather %.2f s, %.0f MB peak; NumPy %.2f s, %.0f MB peak; ratio %.1f"
          % (prog[0], prog[1], ref[0], ref[1], ref[0] / prog[0]))
    for name in names + ["mg.dzt", "ref_mg.dzt", "sf.dzt", "ref_sf.dzt"]:
        os.remove(os.path.join(work, name))


if __name__ == "__main__":
    main()
