#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""A newcomer's first minutes in the real window, played by reading the screen.

Starts the game in a window on an X display (Xvfb), reads nothing but the
window's pixels and moves only the X pointer. It watches the first-time hint's
demonstration for where the cross sits at the top of the shown lob, then, for
each of the first SHOTS shots, presses the waiting ball it finds on screen,
moves the finger until the live cross sits where the demonstration put it,
and lets go. A shot counts as scored when the score panel changes while its
ball flies. Screenshots of every screen it passes go to OUT as PPM files.

Usage: first_minutes.py TARVIK OUT [SHOTS [SEED]]   (DISPLAY must name a
display; SEED fixes the start spots, so that two builds meet the same ones)
"""
import ctypes, ctypes.util, os, struct, subprocess, sys, tempfile, time, zlib

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XDestroyImage = None
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte

dpy = x11.XOpenDisplay(None)
if not dpy:
    sys.exit("no X display")
root = x11.XDefaultRootWindow(dpy)
SW, SH = x11.XDisplayWidth(dpy, 0), x11.XDisplayHeight(dpy, 0)


class Shot:
    """One screenshot of the whole display as rows of (r, g, b)."""

    def __init__(self):
        img = x11.XGetImage(dpy, root, 0, 0, SW, SH, 0xFFFFFFFF, 2)
        data = ctypes.cast(ctypes.c_void_p.from_address(img + 16).value, ctypes.POINTER(ctypes.c_ubyte))
        bpl = ctypes.c_int.from_address(img + 44).value
        self.raw = ctypes.string_at(data, bpl * SH)
        self.bpl = bpl
        # XDestroyImage is a macro over the image's own function table.
        destroy = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)(ctypes.c_void_p.from_address(img + 96).value)
        destroy(img)

    def px(self, x, y):
        o = y * self.bpl + 4 * x
        b, g, r = self.raw[o], self.raw[o + 1], self.raw[o + 2]
        return r, g, b

    def save(self, path, box):
        """The picture at 400 x 240 (each pixel's centre), as a PNG."""
        x0, y0, w, h = box
        k = w / 400.0
        rows = b""
        for y in range(240):
            row = bytearray(b"\0")
            for x in range(400):
                row += bytes(self.px(int(x0 + (x + 0.5) * k), int(y0 + (y + 0.5) * k)))
            rows += bytes(row)
        def chunk(tag, data):
            return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
        with open(path.replace(".ppm", ".png"), "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 400, 240, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def picture_box(s):
    """The game's picture: the bounding box of pixels that are not black."""
    xs, ys = [], []
    for y in range(0, SH, 4):
        for x in range(0, SW, 4):
            if sum(s.px(x, y)) > 30:
                xs.append(x); ys.append(y)
    if not xs:
        return None
    x0, y0, x1, y1 = min(xs), min(ys), max(xs) + 4, max(ys) + 4
    return x0, y0, x1 - x0, y1 - y0


def move(x, y):
    xtst.XTestFakeMotionEvent(dpy, -1, int(x), int(y), 0); x11.XFlush(dpy)


def button(down):
    xtst.XTestFakeButtonEvent(dpy, 1, 1 if down else 0, 0); x11.XFlush(dpy)


def key(sym):
    code = x11.XKeysymToKeycode(dpy, sym)
    xtst.XTestFakeKeyEvent(dpy, code, 1, 0); x11.XFlush(dpy); time.sleep(0.05)
    xtst.XTestFakeKeyEvent(dpy, code, 0, 0); x11.XFlush(dpy)


class Picture:
    """Picture coordinates (400 x 240) over the window's scaled picture."""

    def __init__(self, box):
        self.x0, self.y0, self.w, self.h = box
        self.k = self.w / 400.0

    def to_screen(self, x, y):
        return self.x0 + (x + 0.5) * self.k, self.y0 + (y + 0.5) * self.k

    def at(self, s, x, y):
        sx, sy = self.to_screen(x, y)
        return s.px(min(int(sx), SW - 1), min(int(sy), SH - 1))


def orange(c):
    r, g, b = c
    return r > 170 and 60 < g < 150 and b < 90 and r - g > 70


def find_waiting_ball(pic, s):
    """The largest orange blob where balls wait (below the hoop's height, right of it)."""
    pts = [(x, y) for y in range(100, 205, 2) for x in range(80, 400, 2) if orange(pic.at(s, x, y))]
    if len(pts) < 8:
        return None
    # The largest cluster by a coarse grid.
    cells = {}
    for x, y in pts:
        cells.setdefault((x // 24, y // 24), []).append((x, y))
    best = max(cells.values(), key=len)
    cx = sum(p[0] for p in best) / len(best); cy = sum(p[1] for p in best) / len(best)
    near = [p for p in pts if abs(p[0] - cx) < 16 and abs(p[1] - cy) < 16]
    return sum(p[0] for p in near) / len(near), sum(p[1] for p in near) / len(near)


def reddish(c):
    r, g, b = c
    return r > 170 and g < 110 and b < 110


def changed_red(pic, a, b, region):
    """Centre of the pixels that turned red between shots a and b."""
    x0, y0, x1, y1 = region
    pts = []
    for y in range(y0, y1):
        for x in range(x0, x1):
            cb = pic.at(b, x, y)
            if reddish(cb) and pic.at(a, x, y) != cb:
                pts.append((x, y))
    if len(pts) < 4:
        return None
    return sum(p[0] for p in pts) / len(pts), sum(p[1] for p in pts) / len(pts), len(pts)


def white(c):
    return min(c) > 215


def yellow(c):
    r, g, b = c
    return r > 200 and g > 170 and b < 120


def curve_pixels(pic, s, test, base=None):
    return {(x, y) for y in range(30, 200) for x in range(0, 400)
            if test(pic.at(s, x, y)) and (base is None or pic.at(base, x, y) != pic.at(s, x, y))}


def apex(points):
    """The top of a drawn lob: its highest pixels, averaged."""
    if len(points) < 6:
        return None
    top = min(p[1] for p in points)
    row = [p[0] for p in points if p[1] <= top + 1]
    return sum(row) / len(row), top


def score_panel(pic, s):
    return [pic.at(s, x, y) for y in range(6, 26) for x in range(330, 392, 2)]


def main():
    tarvik, out = sys.argv[1], sys.argv[2]
    shots = int(sys.argv[3]) if len(sys.argv) > 3 else 15
    seed = sys.argv[4] if len(sys.argv) > 4 else None
    os.makedirs(out, exist_ok=True)
    home = tempfile.mkdtemp(prefix="tarvik-trial-")
    log = open(os.path.join(out, "trial.log"), "w")

    def say(*a):
        line = " ".join(str(x) for x in a)
        print(line); log.write(line + "\n"); log.flush()

    args = [tarvik, "--home", home] + (["--seed", seed] if seed else [])
    game = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(3)
        s = Shot()
        box = picture_box(s)
        say("display", SW, SH, "picture", box)
        pic = Picture(box)
        s.save(os.path.join(out, "01-start.ppm"), box)
        # Watch the demonstration: the shown lob's curve (yellow) grows from
        # the ball to the cross at its top; what stays yellow in every look
        # (the banners' stars, the words) is not the curve.
        looks = []
        for i in range(40):
            cur = Shot()
            looks.append(curve_pixels(pic, cur, yellow))
            if i == 20:
                cur.save(os.path.join(out, "02-hint.ppm"), box)
            time.sleep(0.1)
        still = set.intersection(*looks)
        shown = apex(set.union(*looks) - still)
        tx, ty = shown if shown else (110, 60)
        say("demonstrated top of the lob at", round(tx), round(ty))
        scored = 0
        for n in range(1, shots + 1):
            s = Shot()
            ball = find_waiting_ball(pic, s)
            if not ball:
                say("shot", n, "no waiting ball on screen"); s.save(os.path.join(out, "noball-%02d.ppm" % n), box)
                time.sleep(1); continue
            bx, by = ball
            before = score_panel(pic, s)
            move(*pic.to_screen(bx, by)); time.sleep(0.1)
            button(True); time.sleep(0.1)
            dx, dy = bx - 50, by - 50
            c = None
            for step in range(8):
                # Up and to the left of the ball, as the hint says.
                dx = max(2, min(bx - 6, dx)); dy = max(2, min(by - 6, dy))
                move(*pic.to_screen(dx, dy)); time.sleep(0.2)
                cur = Shot()
                c = apex(curve_pixels(pic, cur, white, s))
                if not c:
                    dx -= 10; dy -= 10; continue
                ex, ey = tx - c[0], ty - c[1]
                if abs(ex) < 2 and abs(ey) < 2:
                    break
                dx += ex * 0.7; dy += ey * 0.7
            if n == 1:
                cur.save(os.path.join(out, "03-aim.ppm"), box)
            button(False)
            time.sleep(0.4)
            if n == 1:
                Shot().save(os.path.join(out, "04-flight.ppm"), box)
            hit = False
            for _ in range(12):
                time.sleep(0.25)
                if score_panel(pic, Shot()) != before:
                    hit = True; break
            scored += hit
            say("shot", n, "ball", round(bx), round(by), "drag", round(dx), round(dy),
                "cross", (round(c[0]), round(c[1])) if c else None, "scored" if hit else "missed")
            if n in (2, 8):
                Shot().save(os.path.join(out, "05-play-%02d.ppm" % n), box)
            time.sleep(1.2)
        say("scored", scored, "of", shots)
        # Hold a drag while the clock runs out: the time-up screen.
        s = Shot(); ball = find_waiting_ball(pic, s)
        if ball:
            move(*pic.to_screen(*ball)); button(True); move(*pic.to_screen(ball[0] - 60, ball[1] - 60))
        # The clock panel stops changing when the time is up.
        prev = None
        for i in range(240):
            time.sleep(0.5)
            s = Shot()
            clock = [pic.at(s, x, y) for y in range(6, 26) for x in range(256, 316, 2)]
            if prev is not None and clock == prev and i > 4:
                break
            prev = clock
        time.sleep(1.5)
        s = Shot()
        s.save(os.path.join(out, "07-timeup-held.ppm"), box)
        button(False); time.sleep(4)
        Shot().save(os.path.join(out, "08-timeup-4s.ppm"), box)
        key(0xff09)  # Tab: the statistics
        time.sleep(1); Shot().save(os.path.join(out, "09-tab.ppm"), box)
        key(0xff1b); time.sleep(0.5)
        key(0xff1b); time.sleep(0.8)
        Shot().save(os.path.join(out, "10-esc.ppm"), box)
    finally:
        game.terminate()
        try:
            game.wait(5)
        except subprocess.TimeoutExpired:
            game.kill()


if __name__ == "__main__":
    main()
