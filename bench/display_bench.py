#!/usr/bin/python3
"""Full-screen refresh rate: PLOTKIT against matplotlib, in the same run.

Usage: /usr/bin/python3 bench/display_bench.py <bin folder> [frames]

PLOTKIT: put_image of a 1024 x 768 image in mode 261 plus a refresh, frame
after frame, headless (the conversion through the colour registers) and in
a window on an Xvfb server (when xvfb-run is installed).  matplotlib: an
imshow of a 1024 x 768 image of 8-bit values with a colour map, set_data with
new values and canvas.draw (Agg) per frame.  Prints frames per second and
the ratios.
"""
import os
import shutil
import subprocess
import sys
import time

import numpy as np

W, H = 1024, 768


def plotkit_fps(bin_dir, frames, window):
    cmd = [os.path.join(bin_dir, "display_bench"), str(frames)]
    env = dict(os.environ)
    env.pop("GPR_SCREENSHOT", None)
    if window:
        env.pop("GPR_HEADLESS", None)
        cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"] + cmd + ["--window"]
    else:
        env["GPR_HEADLESS"] = "1"
    out = subprocess.run(cmd, check=True, capture_output=True, text=True, env=env).stdout
    return float(dict(line.split() for line in out.splitlines())["fps"])


def matplotlib_fps(frames):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fig = plt.figure(figsize=(W / 100, H / 100), dpi=100)
    ax = fig.add_axes([0, 0, 1, 1])
    ax.set_axis_off()
    x = np.arange(W + 256)[None, :]
    y = np.arange(H)[:, None]
    wide = (((x * 7 + y * 3) ^ (x >> 3)) & 255).astype(np.uint8)
    im = ax.imshow(wide[:, :W], cmap="viridis", vmin=0, vmax=255)
    fig.canvas.draw()
    t0 = time.perf_counter()
    for f in range(frames):
        im.set_data(wide[:, f % 256:f % 256 + W])
        fig.canvas.draw()
    s = time.perf_counter() - t0
    plt.close(fig)
    return frames / s, matplotlib.__version__


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 1
    bin_dir = sys.argv[1]
    frames = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    headless = plotkit_fps(bin_dir, frames, False)
    windowed = plotkit_fps(bin_dir, frames, True) if shutil.which("xvfb-run") else None
    try:
        mpl, version = matplotlib_fps(max(10, frames // 20))
    except ImportError:
        mpl, version = None, "not installed"
    print("Full 1024 x 768 screen: put_image + refresh, frames per second")
    print("| | frames/s | matplotlib %s imshow set_data + draw | ratio |" % version)
    print("|---|---|---|---|")
    for name, fps in (("PLOTKIT headless", headless), ("PLOTKIT window (Xvfb)", windowed)):
        if fps is None:
            print("| %s | - | - | - |" % name)
        elif mpl is None:
            print("| %s | %.1f | - | - |" % (name, fps))
        else:
            print("| %s | %.1f | %.1f | %.0f |" % (name, fps, mpl, fps / mpl))
    return 0


if __name__ == "__main__":
    sys.exit(main())
