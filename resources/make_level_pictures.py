#!/usr/bin/env python3
"""Draws the eight policy level pictures "level1".."level8" (24-bit Windows BMP, 200x150).

Each picture shows a little PC screen - desktop icons, a taskbar, a task manager window -
and the shortcut keys below it; what the level locks is crossed out in red, and a legend on
the right says the same in words.  Usage: make_level_pictures.py [output folder]
"""
import os
import struct
import sys

W, H = 200, 150

# What each level locks: desktop, taskbar with the shortcut keys, task manager.
LEVELS = {
    1: (False, False, False),
    2: (True, False, False),
    3: (False, True, False),
    4: (False, False, True),
    5: (True, True, False),
    6: (True, False, True),
    7: (False, True, True),
    8: (True, True, True),
}

FONT = {  # 5x7 capitals and digits
    'A': ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    'B': ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    'C': ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    'D': ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    'E': ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    'F': ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    'G': ["01111", "10000", "10000", "10011", "10001", "10001", "01111"],
    'K': ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    'L': ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    'M': ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    'N': ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    'O': ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    'P': ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    'R': ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    'S': ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    'T': ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    'V': ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    'W': ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
    'Y': ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    'X': ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    'I': ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    '+': ["00000", "00100", "00100", "11111", "00100", "00100", "00000"],
    '1': ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    '2': ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    '3': ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    '4': ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    '5': ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    '6': ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    '7': ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    '8': ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    ' ': ["00000"] * 7,
}

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
PANEL = (236, 233, 216)
FRAME = (64, 64, 64)
DESKTOP = (58, 110, 165)
DARK = (40, 40, 40)
TASKBAR = (36, 82, 196)
START = (60, 150, 60)
TITLE = (10, 36, 106)
BAR = (0, 160, 0)
RED = (220, 0, 0)
GREEN = (0, 140, 0)
KEY = (250, 250, 250)


class Picture:
    def __init__(self):
        self.px = [[PANEL] * W for _ in range(H)]

    def put(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c

    def rect(self, x, y, w, h, c):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.put(xx, yy, c)

    def box(self, x, y, w, h, c):
        for xx in range(x, x + w):
            self.put(xx, y, c)
            self.put(xx, y + h - 1, c)
        for yy in range(y, y + h):
            self.put(x, yy, c)
            self.put(x + w - 1, yy, c)

    def line(self, x0, y0, x1, y1, c, thick=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = x0 + (x1 - x0) * i // n
            y = y0 + (y1 - y0) * i // n
            self.rect(x - thick // 2, y - thick // 2, thick, thick, c)

    def cross(self, x, y, w, h):
        self.line(x, y, x + w - 1, y + h - 1, RED, 3)
        self.line(x + w - 1, y, x, y + h - 1, RED, 3)

    def text(self, x, y, s, c, scale=1):
        for ch in s:
            glyph = FONT[ch]
            for gy, row in enumerate(glyph):
                for gx, bit in enumerate(row):
                    if bit == '1':
                        self.rect(x + gx * scale, y + gy * scale, scale, scale, c)
            x += 6 * scale

    def check(self, x, y):
        self.line(x, y + 4, x + 3, y + 7, GREEN, 2)
        self.line(x + 3, y + 7, x + 8, y, GREEN, 2)

    def bmp(self):
        row_bytes = W * 3
        pad = (4 - row_bytes % 4) % 4
        data = bytearray()
        for y in range(H - 1, -1, -1):
            for (r, g, b) in self.px[y]:
                data += bytes((b, g, r))
            data += b'\0' * pad
        header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
        info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        return header + info + bytes(data)


def draw(level):
    desktop_off, taskbar_off, taskman_off = LEVELS[level]
    p = Picture()
    p.text(6, 5, "LEVEL " + str(level), BLACK, 2)

    # The screen: desktop with icons, the task manager window, the taskbar along the bottom.
    sx, sy, sw, sh = 6, 26, 124, 86
    p.rect(sx - 2, sy - 2, sw + 4, sh + 4, FRAME)
    p.rect(sx, sy, sw, sh, DARK if desktop_off else DESKTOP)
    if not desktop_off:
        for i in range(3):
            p.rect(sx + 6, sy + 6 + i * 16, 10, 10, WHITE)
            p.rect(sx + 8, sy + 8 + i * 16, 6, 6, (250, 210, 80))
    else:
        p.cross(sx + 3, sy + 3, 20, 48)

    tx, ty, tw, th = sx + 44, sy + 8, 70, 50
    p.rect(tx, ty, tw, th, WHITE)
    p.box(tx, ty, tw, th, BLACK)
    p.rect(tx + 1, ty + 1, tw - 2, 8, TITLE)
    for i, h in enumerate((20, 32, 14, 26, 36, 18, 28)):
        p.rect(tx + 6 + i * 9, ty + th - 4 - h, 6, h, BAR)
    if taskman_off:
        p.cross(tx, ty, tw, th)

    bx, by, bw, bh = sx, sy + sh - 12, sw, 12
    p.rect(bx, by, bw, bh, TASKBAR)
    p.rect(bx + 2, by + 2, 22, 8, START)
    p.rect(bw - 20, by + 2, 22, 8, (90, 130, 220))
    if taskbar_off:
        p.cross(bx, by - 2, bw, bh + 4)

    # The shortcut keys go with the taskbar.
    kx, ky = 6, 122
    for name in ("ALT", "TAB", "ESC", "WIN"):
        kw = 6 * len(name) + 5
        p.rect(kx, ky, kw, 14, KEY)
        p.box(kx, ky, kw, 14, BLACK)
        p.text(kx + 3, ky + 4, name, BLACK)
        if taskbar_off:
            p.line(kx, ky, kx + kw - 1, ky + 13, RED, 2)
            p.line(kx + kw - 1, ky, kx, ky + 13, RED, 2)
        kx += kw + 4

    # Legend: a tick for what stays, a cross for what is locked.
    rows = (("DESKTOP", desktop_off), ("TASKBAR", taskbar_off), ("KEYS", taskbar_off), ("TASK MGR", taskman_off))
    for i, (name, off) in enumerate(rows):
        y = 40 + i * 20
        if off:
            p.line(138, y, 146, y + 8, RED, 2)
            p.line(146, y, 138, y + 8, RED, 2)
        else:
            p.check(138, y)
        p.text(150, y + 1, name, RED if off else BLACK)
    return p


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for level in LEVELS:
        with open(os.path.join(out, "level%d" % level), "wb") as f:
            f.write(draw(level).bmp())


if __name__ == "__main__":
    main()
