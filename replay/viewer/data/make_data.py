#!/usr/bin/env python3
"""Writes the viewer's pictures and goal sound into the folder given (default:
this script's folder). Needs only the Python standard library, so the files can
be remade anywhere; the results are committed beside this script.

background.png  800 x 600 pitch. The viewer draws a player with ground values
                (a, b) at (394 - a, 212 + b), so the pitch is centred on
                (394, 212); the strip below it carries the labels.
ball.png        the ball, cyan (0, 255, 255) being transparent; its top-left
                corner is drawn at (386 - a, 208 + b), so the ball itself sits
                at (8, 4) in the picture, its shadow below it.
jubel.wav       a short crowd cheer, 16-bit signed stereo PCM at 22050 Hz.
"""

import math
import os
import random
import struct
import sys
import zlib

CYAN = (0, 255, 255)


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter: none
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        out.write(chunk(b"IEND", b""))


# Pitch geometry: 105 m x 68 m drawn 700 x 440 pixels about (394, 212) would
# not leave room for the labels, so the pitch is 700 x 400 (scale about 6.7 px/m
# along, 5.9 px/m across).
CX, CY = 394, 212
LEFT, RIGHT = CX - 350, CX + 350
TOP, BOTTOM = CY - 200, CY + 200
PANEL_TOP = 440
SX = 700 / 105.0
SY = 400 / 68.0

GRASS_DARK = (38, 122, 44)
GRASS_LIGHT = (50, 140, 56)
LINE = (236, 240, 236)
PANEL = (222, 226, 222)
PANEL_EDGE = (120, 126, 120)


def on_rect_outline(x, y, x0, y0, x1, y1, w=2):
    inside_outer = x0 <= x <= x1 and y0 <= y <= y1
    inside_inner = x0 + w <= x <= x1 - w and y0 + w <= y <= y1 - w
    return inside_outer and not inside_inner


def pitch_pixel(x, y):
    if y >= PANEL_TOP:
        return PANEL_EDGE if y < PANEL_TOP + 2 else PANEL
    # outline, halfway line, centre circle and spot
    if on_rect_outline(x, y, LEFT, TOP, RIGHT, BOTTOM):
        return LINE
    if TOP <= y <= BOTTOM and CX - 1 <= x <= CX:
        return LINE
    d = math.hypot((x - CX) / SX, (y - CY) / SY)
    if abs(d - 9.15) * SX < 1.1 or d * SX < 2.5:
        return LINE
    for side in (-1, 1):
        goal_line = CX + side * 350
        # penalty area 16.5 m deep, 40.3 m wide; goal area 5.5 m, 18.3 m
        for depth, width in ((16.5, 40.3), (5.5, 18.3)):
            inner = goal_line - side * depth * SX
            x0, x1 = sorted((goal_line, inner))
            half = width / 2 * SY
            if on_rect_outline(x, y, x0, CY - half, x1, CY + half):
                return LINE
        # penalty spot 11 m out, and the arc of the penalty area
        spot = goal_line - side * 11 * SX
        ds = math.hypot((x - spot) / SX, (y - CY) / SY)
        if ds * SX < 2.2:
            return LINE
        beyond_box = (x - (goal_line - side * 16.5 * SX)) * -side > 0
        if beyond_box and abs(ds - 9.15) * SX < 1.1:
            return LINE
        # the goal, 7.32 m wide, drawn 8 px behind the goal line
        gx0, gx1 = sorted((goal_line, goal_line + side * 8))
        if on_rect_outline(x, y, gx0, CY - 3.66 * SY, gx1, CY + 3.66 * SY, 1):
            return LINE
    stripe = int((x - LEFT) // 50) % 2 if LEFT <= x <= RIGHT else 0
    return GRASS_LIGHT if stripe else GRASS_DARK


def ball_pixel(x, y):
    # the ball: radius 4 about (8, 4), white with a dark rim and patches
    d = math.hypot(x + 0.5 - 8, y + 0.5 - 4.5)
    if d <= 4.5:
        if d > 3.5:
            return (20, 20, 20)
        if (x, y) in ((7, 3), (9, 5), (6, 6)):
            return (40, 40, 40)
        return (250, 250, 250)
    # its shadow on the grass below it
    if ((x + 0.5 - 8) / 5.0) ** 2 + ((y + 0.5 - 11) / 1.6) ** 2 <= 1:
        return (24, 70, 28)
    return CYAN


def write_cheer(path, seconds=1.6, rate=22050):
    rng = random.Random(2007)
    frames = int(seconds * rate)
    left = right = 0.0
    low_l = low_r = 0.0
    out = bytearray()
    for n in range(frames):
        t = n / rate
        # a crowd: low-passed noise that swells fast and dies away, with a
        # slow wobble of many voices and a few claps on top
        envelope = min(1.0, t / 0.12) * math.exp(-max(0.0, t - 0.5) * 2.2)
        wobble = 0.75 + 0.25 * math.sin(2 * math.pi * 3.1 * t) * math.sin(2 * math.pi * 0.7 * t + 1)
        low_l += 0.22 * (rng.uniform(-1, 1) - low_l)
        low_r += 0.22 * (rng.uniform(-1, 1) - low_r)
        left = low_l * envelope * wobble
        right = low_r * envelope * wobble
        if rng.random() < 0.0009:
            left += rng.uniform(-0.6, 0.6) * envelope
            right += rng.uniform(-0.6, 0.6) * envelope
        for v in (left, right):
            out += struct.pack("<h", max(-32767, min(32767, int(v * 3.2 * 32767))))
    header = b"RIFF" + struct.pack("<I", 36 + len(out)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 2, rate, rate * 4, 4, 16)
    header += b"data" + struct.pack("<I", len(out))
    with open(path, "wb") as f:
        f.write(header + out)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write_png(os.path.join(folder, "background.png"), 800, 600, pitch_pixel)
    write_png(os.path.join(folder, "ball.png"), 16, 13, ball_pixel)
    write_cheer(os.path.join(folder, "jubel.wav"))


if __name__ == "__main__":
    main()
