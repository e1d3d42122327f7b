#!/usr/bin/env python3
"""Writes the cross-promotion data under assets/promo/: two short promotion clips (H.264 in MP4, 320 x 180,
24 frames a second, 3 seconds, a few tens of kilobytes each), their video assets (.video.json) and the
promotion list VideoList.settings.json. The frames are drawn here and encoded by the ffmpeg tool
(scripts/setup installs it). Run from anywhere; the output is committed."""
import json
import math
import os
import shutil
import subprocess
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "promo")

WIDTH, HEIGHT, FPS, SECONDS = 320, 180, 24, 3
FRAMES = FPS * SECONDS


class Canvas:
    """RGB pixels, top row first, with the few shapes the clips need."""

    def __init__(self):
        self.rows = [bytearray(WIDTH * 3) for _ in range(HEIGHT)]

    def gradient(self, top, bottom):
        for y, row in enumerate(self.rows):
            t = y / (HEIGHT - 1)
            c = bytes(int(a + (b - a) * t) for a, b in zip(top, bottom))
            row[:] = c * WIDTH

    def rect(self, x0, y0, x1, y1, colour):
        x0, x1 = max(0, int(x0)), min(WIDTH, int(x1))
        y0, y1 = max(0, int(y0)), min(HEIGHT, int(y1))
        if x0 >= x1:
            return
        span = bytes(colour) * (x1 - x0)
        for y in range(y0, y1):
            self.rows[y][x0 * 3:x1 * 3] = span

    def disc(self, cx, cy, r, colour):
        for y in range(max(0, int(cy - r)), min(HEIGHT, int(cy + r) + 1)):
            dy = y + 0.5 - cy
            if dy * dy > r * r:
                continue
            half = math.sqrt(r * r - dy * dy)
            self.rect(cx - half, y, cx + half, y + 1, colour)

    def data(self):
        return b"".join(self.rows)


BLOCK_COLOURS = [(240, 90, 80), (250, 180, 60), (90, 200, 120), (80, 160, 240), (180, 110, 230)]


def tower_stack(n):
    """Blocks drop onto a growing tower while the top one swings from side to side."""
    c = Canvas()
    c.gradient((60, 120, 220), (170, 210, 250))
    c.rect(0, HEIGHT - 16, WIDTH, HEIGHT, (70, 60, 80))
    t = n / FPS
    placed = 2 + int(t / 0.75)
    for i in range(placed):
        w = 120 - 8 * i
        x = WIDTH / 2 - w / 2 + 10 * math.sin(i * 1.7)
        y = HEIGHT - 16 - 18 * (i + 1)
        c.rect(x, y, x + w, y + 16, BLOCK_COLOURS[i % len(BLOCK_COLOURS)])
    # The moving block: swings, then falls onto the stack within each 0.75 s.
    phase = (t % 0.75) / 0.75
    w = 120 - 8 * placed
    x = WIDTH / 2 - w / 2 + 90 * math.sin(2 * math.pi * t)
    top = HEIGHT - 16 - 18 * (placed + 1)
    y = 20 + (top - 20) * max(0.0, phase - 0.6) / 0.4
    c.rect(x, y, x + w, y + 16, BLOCK_COLOURS[placed % len(BLOCK_COLOURS)])
    c.disc(290, 28, 14, (255, 240, 150))
    return c.data()


def color_run(n):
    """A ball runs down a striped road through coloured gates that come towards it."""
    c = Canvas()
    c.gradient((120, 40, 90), (230, 110, 120))
    road_x0, road_x1 = 70, 250
    t = n / FPS
    stripe = 24
    offset = int(t * 96) % stripe
    for y in range(-stripe, HEIGHT, stripe):
        yy = y + offset
        c.rect(road_x0, yy, road_x1, yy + stripe // 2, (60, 50, 70))
        c.rect(road_x0, yy + stripe // 2, road_x1, yy + stripe, (80, 70, 95))
    gate_colours = [(250, 80, 80), (80, 200, 250), (250, 220, 70)]
    for k in range(3):
        gy = ((t * 96 + k * 60) % 240) - 60
        colour = gate_colours[(k + int((t * 96 + k * 60) // 240)) % 3]
        c.rect(road_x0, gy, road_x1, gy + 6, colour)
    bx = WIDTH / 2 + 60 * math.sin(2 * math.pi * t / 1.5)
    by = HEIGHT - 40 - 10 * abs(math.sin(2 * math.pi * t * 2))
    c.disc(bx, by + 12, 10, (40, 30, 50))
    c.disc(bx, by, 12, (250, 250, 250))
    return c.data()


CLIPS = [
    # name, frame drawer, entry name, store identifier, weight
    ("PromoTowerStack", tower_stack, "Tower Stack", "com.vellumark.towerstack", 1.0),
    ("PromoColorRun", color_run, "Color Run", "com.vellumark.colorrun", 3.0),
]


def encode(path, draw):
    """Pipes the drawn frames to ffmpeg, which writes an MP4 that any player of H.264 opens."""
    ffmpeg = shutil.which("ffmpeg")
    if not ffmpeg:
        sys.exit("make_promo_assets: the ffmpeg tool is needed (scripts/setup installs it)")
    cmd = [ffmpeg, "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", f"{WIDTH}x{HEIGHT}",
           "-r", str(FPS), "-i", "-", "-c:v", "libx264", "-preset", "slow", "-crf", "28", "-pix_fmt", "yuv420p",
           "-g", str(FPS), "-threads", "1", "-movflags", "+faststart", "-map_metadata", "-1",
           "-fflags", "+bitexact", "-flags:v", "+bitexact", path]
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE)
    for n in range(FRAMES):
        proc.stdin.write(draw(n))
    proc.stdin.close()
    if proc.wait() != 0:
        sys.exit(f"make_promo_assets: ffmpeg failed for {path}")


def write_json(name, doc):
    with open(os.path.join(ROOT, name), "w") as f:
        json.dump(doc, f, indent=2)
        f.write("\n")


def main():
    os.makedirs(ROOT, exist_ok=True)
    entries = []
    for name, draw, title, identifier, weight in CLIPS:
        encode(os.path.join(ROOT, name + ".mp4"), draw)
        write_json(name + ".video.json", {"file": name + ".mp4", "length": float(SECONDS)})
        entries.append({"name": title, "videoClip": name, "weight": weight, "iosUrl": "",
                        "androidUrl": "https://play.google.com/store/apps/details?id=" + identifier})
    write_json("VideoList.settings.json", {"kind": "CPVideoList", "list": entries})


if __name__ == "__main__":
    main()
