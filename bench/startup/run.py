#!/usr/bin/env python3
"""Start to first page, and peak memory, of the reader beside zathura on the same PDF.

Usage: bench/startup/run.py BUILD_DIR [PDF] [ROUNDS]

Both programs start under one Xvfb screen of 480x854 (the handset's), each with a fresh
home, in paired rounds whose order alternates. The reader's home holds only the version
whose what's-new box it has shown (learnt from one start of the reader before the
rounds), so that a start shows the page, not that box; zathura's holds only its window
size. The first page counts as shown when the whole screen shows text and reaches the
picture it then keeps for 1.5 s, after which the program is stopped. The screen is read
over one X connection every few milliseconds while the program starts, so both programs
are watched the same way from outside and neither is changed. Both programs run pinned
to the same cores (BVR_BENCH_CPUS, default "2,3"), the X server and this script to
others (1 and 0). Peak resident memory is GNU time's %M over the whole run. Without a
PDF the largest PDF (or .pdf.gz) under /usr/share/doc is used. BVR_BENCH_DISPLAY=N uses
display :N instead of a free one; BVR_BENCH_SHOT=PREFIX writes each program's settled
screen of the first round to PREFIX-NAME.ppm.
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
SETTLE = 1.5  # seconds the screen stays the same before the program is stopped
LIMIT = 20.0  # seconds a program may take to show a page at all
CPUS = os.environ.get("BVR_BENCH_CPUS", "2,3")  # both programs run on these cores
WATCHER_CPU, SERVER_CPU = "0", "1"  # this script and the X server


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as they are read here.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """Reads the whole root window over one connection."""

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
        self.args = (0, WIDTH, HEIGHT, all_planes, z_pixmap)
        self.image = x11.XGetImage(self.dpy, self.root, 0, 0, WIDTH, HEIGHT, all_planes, z_pixmap)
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


def zathura_home(home):
    # zathura opens an 800x600 window without a window manager; give it the screen's size
    # as the reader takes it.
    os.makedirs(os.path.join(home, ".config", "zathura"))
    with open(os.path.join(home, ".config", "zathura", "zathurarc"), "w") as f:
        f.write(f"set window-width {WIDTH}\nset window-height {HEIGHT}\n")


def reader_home(version):
    def seed(home):
        os.makedirs(os.path.join(home, ".bvrviewer"))
        with open(os.path.join(home, ".bvrviewer", "config.ini"), "w") as f:
            f.write(f"[Global]\nnews-shown-version={version}\n")
    return seed


def pinned(command):
    return ["taskset", "-c", CPUS] + command


def shown_version(reader, display, scratch):
    """The version the reader stores once it has shown its what's-new box."""
    home = tempfile.mkdtemp(dir=scratch)
    config = os.path.join(home, ".bvrviewer", "config.ini")
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "DISPLAY": display, "LANG": "C.UTF-8"}
    proc = subprocess.Popen(pinned([reader]), env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    version, start = None, time.monotonic()
    while version is None and time.monotonic() - start < LIMIT:
        time.sleep(0.1)
        try:
            with open(config) as f:
                for line in f:
                    if line.startswith("news-shown-version="):
                        version = line.split("=", 1)[1].strip()
        except OSError:
            pass
    proc.terminate()
    proc.wait()
    shutil.rmtree(home, ignore_errors=True)
    time.sleep(0.3)  # the server repaints the empty screen
    if not version:
        sys.exit(f"{reader} stored no news-shown-version within {LIMIT} s")
    return version


def write_ppm(path, pixels):
    # 32-bit pixels in blue, green, red order
    rgb = bytearray(WIDTH * HEIGHT * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = pixels[2::4], pixels[1::4], pixels[0::4]
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT) + bytes(rgb))


def run_once(screen, display, command, seed, scratch, shot=None):
    """Milliseconds to the first page and peak RSS in KiB of one start of command."""
    home = tempfile.mkdtemp(dir=scratch)
    seed(home)
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "DISPLAY": display, "LANG": "C.UTF-8"}
    rss_file = os.path.join(home, "rss")
    before = screen.grab()
    frames = []
    digest, changed, page = None, 0.0, False
    start = time.monotonic()
    proc = subprocess.Popen(pinned(["/usr/bin/time", "-f", "%M", "-o", rss_file] + command), env=env,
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
    if shot:
        write_ppm(shot, pixels)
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
    args = ["taskset", "-c", SERVER_CPU, "Xvfb", "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-br",
            "-nolisten", "tcp"]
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
    source = sys.argv[2] if len(sys.argv) > 2 and sys.argv[2] else default_pdf()
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    for tool in ("Xvfb", "zathura", "taskset"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is needed: scripts/deps.sh bench test")
    if not os.path.exists("/usr/bin/time") or not os.access(reader, os.X_OK):
        sys.exit("needs /usr/bin/time and " + reader)

    scratch = tempfile.mkdtemp(prefix="bench-startup-")
    pdf = os.path.join(scratch, os.path.basename(source).removesuffix(".gz"))
    opener = gzip.open if source.endswith(".gz") else open
    with opener(source, "rb") as src, open(pdf, "wb") as dst:
        shutil.copyfileobj(src, dst)
    os.sched_setaffinity(0, {int(WATCHER_CPU)})
    server, display = start_xvfb()
    try:
        screen = Screen(display)
        version = shown_version(reader, display, scratch)
        sides = {"reader": ([reader, pdf], reader_home(version)),
                 "zathura": (["zathura", pdf], zathura_home)}
        shots = os.environ.get("BVR_BENCH_SHOT")
        for name, (command, seed) in sides.items():  # warm the page cache and font caches
            run_once(screen, display, command, seed, scratch)
        results = {name: [] for name in sides}
        print(f"{os.path.basename(source)}, {rounds} paired rounds, screen {WIDTH}x{HEIGHT}, "
              f"programs on cores {CPUS}, reader's what's-new box of {version} marked shown")
        print("round  reader ms  zathura ms  time ratio  reader KiB  zathura KiB  memory ratio")
        for r in range(rounds):
            order = list(sides) if r % 2 == 0 else list(reversed(sides))
            for name in order:
                shot = f"{shots}-{name}.ppm" if shots and r == 0 else None
                results[name].append(run_once(screen, display, *sides[name], scratch, shot))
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
