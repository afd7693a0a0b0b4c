#!/usr/bin/python3
"""RADSCOPE's page in a real window (Xvfb): r then Esc typed in the window
must leave the reversed grey ramp in the PCX file.

Usage: radscope_page_xvfb.py RADSCOPE SURVEYGEN

Exit status 77 (skipped) without xvfb-run or xdotool, or when PLOTKIT was
built without a window.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77


def fail(msg):
    print("FAIL:", msg)
    sys.exit(1)


def run(*args):
    return subprocess.run(list(args), capture_output=True, timeout=20)


def find_window(name, proc, timeout=60):
    deadline = time.time() + timeout
    while True:
        ids = run("xdotool", "search", "--onlyvisible", "--name", name).stdout.split()
        if ids:
            return ids[0].decode()
        if proc.poll() is not None:
            out, err = proc.communicate()
            fail("no window named %r: RADSCOPE ended with status %d (%s %s)" % (name, proc.returncode, out, err))
        if time.time() > deadline:
            fail("no window named %r" % name)
        time.sleep(0.2)


def inner(radscope, surveygen):
    work = tempfile.mkdtemp(prefix="radscope_xvfb_")
    try:
        r = subprocess.run([surveygen, "--traces=100", "--samples=128", "LINE.DZT"], cwd=work,
                           capture_output=True, timeout=60)
        if r.returncode != 0:
            fail("surveygen: %s" % r.stderr)
        with open(os.path.join(work, "VIEW.CMD"), "w") as f:
            f.write('data_infilename = "LINE.DZT"\ndisplay_none = "TRUE"\nvideo_mode = 257\n'
                    'pcx_outfilename = "PAGE.PCX"\n')
        env = dict(os.environ)
        env.pop("GPR_HEADLESS", None)
        env.pop("GPR_SCREENSHOT", None)
        opts = env.get("ASAN_OPTIONS", "")
        env["ASAN_OPTIONS"] = (opts + ":" if opts else "") + "detect_leaks=0"
        p = subprocess.Popen([radscope, "VIEW.CMD"], cwd=work, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        wid = find_window("^RADSCOPE - 640 x 480", p)
        run("xdotool", "windowfocus", "--sync", wid)
        run("xdotool", "key", "--delay", "100", "r", "Escape")
        try:
            out, err = p.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            p.kill()
            fail("RADSCOPE did not end after Esc")
        if p.returncode != 0:
            fail("status %d: %s %s" % (p.returncode, out, err))
        data = open(os.path.join(work, "PAGE.PCX"), "rb").read()
        if len(data) < 128 + 769 or data[-769] != 12:
            fail("PAGE.PCX has no palette")
        palette = data[-768:]
        for i in range(256):
            if palette[3 * i:3 * i + 3] != bytes((255 - i,) * 3):
                fail("palette entry %d is %r, not the reversed grey ramp" % (i, palette[3 * i:3 * i + 3]))
        print("window test passed")
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "--inner":
        return inner(sys.argv[2], sys.argv[3])
    radscope, surveygen = sys.argv[1], sys.argv[2]
    for tool in ("xvfb-run", "xdotool"):
        if shutil.which(tool) is None:
            print("SKIP: %s is not installed" % tool)
            return SKIP
    # -noreset: the server would otherwise reset whenever its last client
    # leaves (each xdotool call), refusing a program that connects meanwhile.
    r = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 -noreset", sys.executable, __file__, "--inner",
                        radscope, surveygen], timeout=150)
    return r.returncode


if __name__ == "__main__":
    sys.exit(main())
