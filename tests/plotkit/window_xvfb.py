#!/usr/bin/python3
"""The PLOTKIT window on a real X server (Xvfb).

Usage: window_xvfb.py PKPROBE

Runs itself again under xvfb-run, then drives the probe program: its
window must show the framebuffer exactly, give the keys typed in it as DOS
codes with the BIOS shift flags, stay (blank) in text mode giving keys and
lines, give Esc when
the window manager asks it to close, and end with status 3 on Ctrl-C and
SIGTERM.
Exit status 77 (skipped) without xvfb-run, xdotool, ImageMagick's import
or a window in the library.
"""
import ctypes
import ctypes.util
import os
import queue
import shutil
import subprocess
import sys
import threading
import time

SKIP = 77


def fail(msg):
    print("FAIL:", msg)
    sys.exit(1)


def expected_picture():
    """pkprobe's picture: index (x + 3y) & 255, palette (i, 255 - i, 4i) in 6-bit registers."""
    def shown(v):
        c = v >> 2
        return (c << 2) | (c >> 4)
    pal = [bytes((shown(i), shown(255 - i), shown((4 * i) & 255))) for i in range(256)]
    rows = []
    for y in range(768):
        rows.append(b"".join(pal[(x + 3 * y) & 255] for x in range(1024)))
    return b"".join(rows)


class Probe:
    def __init__(self, exe, steps):
        env = dict(os.environ)
        env.pop("GPR_HEADLESS", None)
        env.pop("GPR_SCREENSHOT", None)
        # In the sanitizer build: the X server's GL drivers keep memory the
        # leak checker cannot follow into; memory errors are still caught.
        opts = env.get("ASAN_OPTIONS", "")
        env["ASAN_OPTIONS"] = (opts + ":" if opts else "") + "detect_leaks=0"
        self.p = subprocess.Popen([exe] + steps, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, env=env, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.p.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def expect(self, prefix, timeout=10):
        while True:
            try:
                line = self.lines.get(timeout=timeout)
            except queue.Empty:
                fail("no line starting with %r in time" % prefix)
            if line is None:
                fail("probe ended before %r (stderr: %s)" % (prefix, self.p.stderr.read()))
            if line.startswith(prefix):
                return line

    def finish(self, timeout=10):
        try:
            return self.p.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.p.kill()
            fail("probe did not end")


def run(*args):
    return subprocess.run(list(args), capture_output=True, timeout=20)


def find_window(name, probe, timeout=60):
    # A loaded machine may map the window (or rename it) a while after the
    # probe said it was ready, and xdotool's own wait can give up early.  A
    # probe that has ended shows none: said at once, with its stderr.
    deadline = time.time() + timeout
    while True:
        r = run("xdotool", "search", "--onlyvisible", "--name", name)
        ids = r.stdout.split()
        if ids:
            return ids[0].decode()
        if probe.p.poll() is not None:
            fail("no window named %r: the probe ended with status %d (stderr: %s)" %
                 (name, probe.p.returncode, probe.p.stderr.read()))
        if time.time() > deadline:
            fail("no window named %r" % name)
        time.sleep(0.2)


def capture(wid):
    return run("import", "-window", wid, "-depth", "8", "rgb:-").stdout


def send_wm_delete(wid):
    """What a window manager does when the user closes a window."""
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    dpy = x11.XOpenDisplay(None)
    ev = Event()
    ev.xclient.type = 33  # ClientMessage
    ev.xclient.window = int(wid)
    ev.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    ev.xclient.format = 32
    ev.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(dpy, int(wid), 0, 0, ctypes.byref(ev))
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


def inner(exe):
    # Keys, picture, text mode, closing.
    p = Probe(exe, ["open", "261", "picture", "ready", "keys", "close", "key", "line", "open", "261", "fill", "1",
                    "ready", "keys", "key", "state", "open", "19", "fill", "2", "ready", "keys", "state"])
    p.expect("ready")
    wid = find_window("^PKPROBE", p)
    want = expected_picture()
    deadline = time.time() + 10
    while capture(wid) != want:
        if time.time() > deadline:
            fail("the window never showed the framebuffer")
        time.sleep(0.2)
    run("xdotool", "windowfocus", "--sync", wid)
    run("xdotool", "key", "--delay", "50", "shift+Return", "Right", "ctrl+Left", "a", "Escape")
    got = [p.expect("key: ") for _ in range(7)]
    want_keys = ["key: 13/02", "key: 224/00", "key: 77/00", "key: 224/04", "key: 115/04", "key: 97/00",
                 "key: 27/00"]
    if got != want_keys:
        fail("window keys %s, expected %s" % (got, want_keys))
    # Text mode: the same window, blank, still giving keys.
    text_wid = find_window("^PKPROBE - text mode", p)
    if text_wid != wid:
        fail("text mode made another window")
    run("xdotool", "key", "b")
    line = p.expect("key: ")
    if line != "key: 98/00":
        fail("text-mode key from the window: %s" % line)
    run("xdotool", "key", "--delay", "30", "x", "y", "BackSpace", "shift+z", "Return")
    line = p.expect("line")
    if line != "line: xZ":
        fail("line typed in the window: %s" % line)
    # The next graphics mode reuses it; closing it gives Esc, also later.
    p.expect("ready")
    find_window("^PKPROBE - 1024 x 768", p)
    time.sleep(0.3)
    send_wm_delete(wid)
    for _ in range(2):
        line = p.expect("key: ")
        if line != "key: 27/00":
            fail("closing the window gave %s, not Esc" % line)
    state = p.expect("window: ")
    if not state.startswith("window: 0 sdl: 1"):
        fail("after closing: %s" % state)
    # A later mode shows a new window, doubled for mode 19.
    p.expect("ready")
    new_wid = find_window("^PKPROBE - 320 x 200", p)
    deadline = time.time() + 10
    while capture(new_wid)[:6] != bytes((0, 170, 0, 0, 170, 0)) or len(capture(new_wid)) != 640 * 480 * 3:
        if time.time() > deadline:
            fail("the new window never showed mode 19 doubled to 640 x 480")
        time.sleep(0.2)
    run("xdotool", "windowfocus", "--sync", new_wid)
    run("xdotool", "key", "Escape")
    if p.expect("key: ") != "key: 27/00":
        fail("Esc in the new window")
    if not p.expect("window: ").startswith("window: 1"):
        fail("the new window is not there")
    if p.finish() != 0:
        fail("probe status %d: %s" % (p.p.returncode, p.p.stderr.read()))

    # Ctrl-C in the window ends the program with status 3.
    p = Probe(exe, ["open", "261", "fill", "2", "ready", "keys"])
    p.expect("ready")
    wid = find_window("^PKPROBE", p)
    run("xdotool", "windowfocus", "--sync", wid)
    run("xdotool", "key", "ctrl+c")
    status = p.finish()
    if status != 3:
        fail("Ctrl-C in the window: status %d, not 3" % status)
    # SDL leaves the signals to the program: SIGTERM ends it with status 3,
    # not as a quit event of the window.
    p = Probe(exe, ["open", "261", "fill", "3", "ready", "keys"])
    p.expect("ready")
    find_window("^PKPROBE", p)
    p.p.terminate()
    status = p.finish()
    if status != 3:
        fail("SIGTERM with a window: status %d, not 3" % status)
    print("window test passed")
    return 0


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "--inner":
        return inner(sys.argv[2])
    exe = sys.argv[1]
    for tool in ("xvfb-run", "xdotool", "import"):
        if shutil.which(tool) is None:
            print("SKIP: %s is not installed" % tool)
            return SKIP
    built = subprocess.run([exe, "built"], capture_output=True, text=True).stdout
    if "sdl-built: 1" not in built:
        print("SKIP: PLOTKIT was built without SDL2 (headless only)")
        return SKIP
    # -noreset: by default the server resets each time its last client
    # leaves (every xdotool call here), and a program connecting during a
    # reset is refused ("x11 not available").
    r = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 -noreset", sys.executable, __file__, "--inner", exe],
                       timeout=120)
    return r.returncode


if __name__ == "__main__":
    sys.exit(main())
