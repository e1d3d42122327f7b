#!/usr/bin/env python3
"""Writes the cross-promotion data under assets/promo/: two short promotion clips (uncompressed AVI,
24-bit RGB, small enough to commit), their video assets (.video.json) and the promotion list
VideoList.settings.json. Run from anywhere; the output is committed. Python standard library only."""
import json
import math
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "promo")

WIDTH, HEIGHT, FPS, FRAMES = 64, 36, 12, 24


def chunk(tag, data):
    pad = b"\0" if len(data) % 2 else b""
    return tag + struct.pack("<I", len(data)) + data + pad


def riff_list(kind, body):
    return chunk(b"LIST", kind + body)


def write_avi(path, frames):
    """Frames are lists of HEIGHT rows (top first) of WIDTH (r, g, b) tuples."""
    stride = (WIDTH * 3 + 3) & ~3
    size = stride * HEIGHT
    avih = struct.pack("<IIIIIIIIII4I", 1000000 // FPS, size * FPS, 0, 0x10, len(frames), 0, 1, size,
                       WIDTH, HEIGHT, 0, 0, 0, 0)
    strh = struct.pack("<4s4sIHHIIIIIIIIhhhh", b"vids", b"DIB ", 0, 0, 0, 0, 1, FPS, 0, len(frames), size,
                       0xFFFFFFFF, 0, 0, 0, WIDTH, HEIGHT)
    strf = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, size, 0, 0, 0, 0)
    hdrl = riff_list(b"hdrl", chunk(b"avih", avih) + riff_list(b"strl", chunk(b"strh", strh) + chunk(b"strf", strf)))
    movi_body = b""
    index = b""
    offset = 4
    for frame in frames:
        data = bytearray()
        for row in reversed(frame):  # bottom-up, BGR
            line = bytearray()
            for r, g, b in row:
                line += bytes((b, g, r))
            line += b"\0" * (stride - len(line))
            data += line
        index += struct.pack("<4sIII", b"00db", 0x10, offset, len(data))
        c = chunk(b"00db", bytes(data))
        movi_body += c
        offset += len(c)
    movi = riff_list(b"movi", movi_body)
    body = b"AVI " + hdrl + movi + chunk(b"idx1", index)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def clip_frames(base, accent, shape):
    """A moving accent shape over a slowly shifting background: every frame differs from the last."""
    frames = []
    for n in range(FRAMES):
        phase = n / FRAMES
        cx = WIDTH * (0.2 + 0.6 * phase)
        cy = HEIGHT * (0.5 + 0.25 * math.sin(2 * math.pi * phase))
        shade = 0.75 + 0.25 * math.sin(2 * math.pi * phase)
        rows = []
        for y in range(HEIGHT):
            row = []
            for x in range(WIDTH):
                dx, dy = x - cx, y - cy
                inside = (dx * dx + dy * dy <= 64) if shape == "disc" else (abs(dx) <= 7 and abs(dy) <= 7)
                if inside:
                    row.append(accent)
                else:
                    t = y / HEIGHT
                    row.append(tuple(int(c * shade * (0.7 + 0.3 * t)) for c in base))
            rows.append(row)
        frames.append(rows)
    return frames


CLIPS = [
    # name, base colour, accent colour, shape, entry name, store identifier, weight
    ("PromoTowerStack", (40, 90, 200), (255, 220, 60), "disc", "Tower Stack", "com.vellumark.towerstack", 1.0),
    ("PromoColorRun", (200, 60, 90), (250, 250, 250), "square", "Color Run", "com.vellumark.colorrun", 3.0),
]


def write_json(name, doc):
    with open(os.path.join(ROOT, name), "w") as f:
        json.dump(doc, f, indent=2)
        f.write("\n")


def main():
    os.makedirs(ROOT, exist_ok=True)
    entries = []
    for name, base, accent, shape, title, identifier, weight in CLIPS:
        write_avi(os.path.join(ROOT, name + ".avi"), clip_frames(base, accent, shape))
        write_json(name + ".video.json", {"file": name + ".avi", "length": FRAMES / FPS})
        entries.append({"name": title, "videoClip": name, "weight": weight, "iosUrl": "",
                        "androidUrl": "https://play.google.com/store/apps/details?id=" + identifier})
    write_json("VideoList.settings.json", {"kind": "CPVideoList", "list": entries})


if __name__ == "__main__":
    main()
