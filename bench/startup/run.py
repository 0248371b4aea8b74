#!/usr/bin/env python3
"""Start to first page, and peak memory, of the reader beside zathura on the same PDF.

Usage: bench/startup/run.py BUILD_DIR [PDF] [ROUNDS]

Both programs start under one Xvfb screen of 480x854 (the handset's), each with a fresh
empty HOME, in paired rounds whose order alternates. The first page counts as shown when
the upper page area of the screen (rows 10-40 %, where the first page's top lies in both
programs) shows text and reaches the picture it then keeps for 1.5 s, after which the program is
stopped. The screen is read over one X connection every few milliseconds while the program
starts, so both programs are watched the same way from outside and neither is changed. Peak resident memory is
GNU time's %M over the whole run. Without a PDF the largest PDF (or .pdf.gz) under
/usr/share/doc is used. BVR_BENCH_DISPLAY=N uses display :N instead of a free one.
"""

import ctypes
import ctypes.util
import gzip
import hashlib
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 480, 854
TOP, BOTTOM = int(HEIGHT * 0.10), int(HEIGHT * 0.40)
SETTLE = 1.5  # seconds the page area stays the same before the program is stopped
LIMIT = 20.0  # seconds a program may take to show a page at all


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as they are read here.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """Reads the watched rows of the root window over one connection."""

    def __init__(self, display):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.POINTER(XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XGetSubImage.restype = ctypes.POINTER(XImage)
        x11.XGetSubImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int,
                                     ctypes.POINTER(XImage), ctypes.c_int, ctypes.c_int]
        self.x11 = x11
        self.dpy = x11.XOpenDisplay(display.encode())
        if not self.dpy:
            sys.exit("cannot open display " + display)
        self.root = x11.XDefaultRootWindow(self.dpy)
        all_planes, z_pixmap = 0xFFFFFFFF, 2
        self.args = (TOP, WIDTH, BOTTOM - TOP, all_planes, z_pixmap)
        self.image = x11.XGetImage(self.dpy, self.root, 0, TOP, WIDTH, BOTTOM - TOP,
                                   all_planes, z_pixmap)
        self.size = self.image.contents.bytes_per_line * self.image.contents.height

    def grab(self):
        top, w, h, planes, fmt = self.args
        self.x11.XGetSubImage(self.dpy, self.root, 0, top, w, h, planes, fmt, self.image, 0, 0)
        return ctypes.string_at(self.image.contents.data, self.size)


def has_text(pixels):
    # A page with text on it, not a blank page or an empty window: some dark pixels
    # among mostly light ones (32-bit pixels, green byte second).
    green = pixels[1::4]
    dark = sum(1 for v in green[::7] if v < 96)
    light = sum(1 for v in green[::7] if v > 200)
    n = len(green[::7])
    return dark > n * 0.002 and light > n * 0.3


def child_of(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            kids = f.read().split()
        return int(kids[0]) if kids else None
    except OSError:
        return None


def run_once(screen, display, command, scratch):
    """Milliseconds to the first page and peak RSS in KiB of one start of command."""
    home = tempfile.mkdtemp(dir=scratch)
    os.makedirs(os.path.join(home, ".config", "zathura"))
    # zathura opens an 800x600 window without a window manager; give it the screen's size
    # as the reader takes it.
    with open(os.path.join(home, ".config", "zathura", "zathurarc"), "w") as f:
        f.write(f"set window-width {WIDTH}\nset window-height {HEIGHT}\n")
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "DISPLAY": display, "LANG": "C.UTF-8"}
    rss_file = os.path.join(home, "rss")
    before = screen.grab()
    frames = []
    digest, changed, page = None, 0.0, False
    start = time.monotonic()
    proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", rss_file] + command, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while True:
        pixels = screen.grab()
        now = time.monotonic() - start
        frame = hashlib.blake2b(pixels).digest()
        if frame != digest:
            digest, changed = frame, now
            page = pixels != before and has_text(pixels)
        frames.append((now, frame))
        if (page and now - changed >= SETTLE) or now >= LIMIT:
            break
    program = child_of(proc.pid)
    if program:
        os.kill(program, signal.SIGTERM)
    proc.wait()
    with open(rss_file) as f:
        rss = int(f.read().split()[-1])
    shutil.rmtree(home, ignore_errors=True)
    time.sleep(0.3)  # the server repaints the empty screen
    if not page:
        raise RuntimeError(f"{command[0]}: no page on the screen after {LIMIT} s")
    shown = len(frames) - 1
    while shown > 0 and frames[shown - 1][1] == digest:
        shown -= 1
    return frames[shown][0] * 1000.0, rss


def default_pdf():
    found = []
    for root, _, files in os.walk("/usr/share/doc"):
        for name in files:
            if name.endswith((".pdf", ".pdf.gz")):
                path = os.path.join(root, name)
                found.append((os.path.getsize(path), path))
    if not found:
        sys.exit("no PDF under /usr/share/doc; name one")
    return max(found)[1]


def start_xvfb():
    wanted = os.environ.get("BVR_BENCH_DISPLAY")
    args = ["Xvfb", "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-br", "-nolisten", "tcp"]
    if wanted:
        server = subprocess.Popen(args + [":" + wanted], stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        return server, ":" + wanted
    read, write = os.pipe()
    server = subprocess.Popen(args + ["-displayfd", str(write)], pass_fds=(write,),
                              stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number:
        sys.exit("Xvfb did not start")
    return server, ":" + number


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    reader = os.path.abspath(os.path.join(sys.argv[1], "bvrviewer"))
    source = sys.argv[2] if len(sys.argv) > 2 else default_pdf()
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    for tool in ("Xvfb", "zathura"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is needed (scripts/deps.sh bench)")
    if not os.path.exists("/usr/bin/time") or not os.access(reader, os.X_OK):
        sys.exit("needs /usr/bin/time and " + reader)

    scratch = tempfile.mkdtemp(prefix="bench-startup-")
    pdf = os.path.join(scratch, os.path.basename(source).removesuffix(".gz"))
    opener = gzip.open if source.endswith(".gz") else open
    with opener(source, "rb") as src, open(pdf, "wb") as dst:
        shutil.copyfileobj(src, dst)
    server, display = start_xvfb()
    try:
        screen = Screen(display)
        sides = {"reader": [reader, pdf], "zathura": ["zathura", pdf]}
        for command in sides.values():  # warm the page cache and font caches
            run_once(screen, display, command, scratch)
        results = {name: [] for name in sides}
        print(f"{os.path.basename(source)}, {rounds} paired rounds, screen {WIDTH}x{HEIGHT}")
        print("round  reader ms  zathura ms  time ratio  reader KiB  zathura KiB  memory ratio")
        for r in range(rounds):
            order = list(sides) if r % 2 == 0 else list(reversed(sides))
            for name in order:
                results[name].append(run_once(screen, display, sides[name], scratch))
            (t1, m1), (t2, m2) = results["reader"][-1], results["zathura"][-1]
            print(f"{r + 1:5}  {t1:9.0f}  {t2:10.0f}  {t1 / t2:10.2f}  {m1:10}  {m2:11}  {m1 / m2:12.2f}")
        time_ratio = statistics.median(a[0] / b[0] for a, b in zip(results["reader"], results["zathura"]))
        mem_ratio = statistics.median(a[1] / b[1] for a, b in zip(results["reader"], results["zathura"]))
        med = {n: (statistics.median(v[0] for v in results[n]),
                   statistics.median(v[1] for v in results[n]) / 1024) for n in sides}
        print(f"median: reader {med['reader'][0]:.0f} ms {med['reader'][1]:.0f} MiB, "
              f"zathura {med['zathura'][0]:.0f} ms {med['zathura'][1]:.0f} MiB")
        print(f"median ratio reader/zathura: time {time_ratio:.2f} (goal <= 0.70), "
              f"peak memory {mem_ratio:.2f} (goal <= 1.00)")
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
