"""A stroke font: each glyph is a few polylines in a box 1 high (y up from the baseline), drawn as
round-capped strokes, so numbers stay bold and readable at any size. Covers the digits, the letters
the game's pictures use, and a few signs; add a glyph by adding its polylines to GLYPHS."""
import math

from . import image


def _arc(cx, cy, rx, ry, a0, a1, steps=14):
    """Points on an elliptical arc from angle a0 to a1 (degrees, counter-clockwise, y up)."""
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


# name: (advance width, [polyline, ...])
GLYPHS = {
    "0": (0.62, [_arc(0.31, 0.5, 0.28, 0.48, 0, 360, 28)]),
    "1": (0.45, [[(0.06, 0.78), (0.28, 1.0), (0.28, 0.0)]]),
    "2": (0.62, [_arc(0.3, 0.7, 0.27, 0.28, 160, -10) + [(0.03, 0.0), (0.6, 0.0)]]),
    "3": (0.62, [_arc(0.3, 0.76, 0.25, 0.24, 150, -90), _arc(0.3, 0.27, 0.28, 0.27, 90, -150)]),
    "4": (0.64, [[(0.46, 0.0), (0.46, 1.0), (0.02, 0.32), (0.62, 0.32)]]),
    "5": (0.62, [[(0.56, 1.0), (0.1, 1.0), (0.06, 0.56)] + _arc(0.3, 0.32, 0.28, 0.32, 125, -150)]),
    "6": (0.62, [_arc(0.31, 0.3, 0.28, 0.3, 0, 360, 24), _arc(0.62, 0.3, 0.59, 0.68, 180, 100, 8)]),
    "7": (0.6, [[(0.02, 1.0), (0.58, 1.0), (0.2, 0.0)]]),
    "8": (0.62, [_arc(0.31, 0.76, 0.23, 0.24, 0, 360, 22), _arc(0.31, 0.27, 0.28, 0.27, 0, 360, 24)]),
    "9": (0.62, [_arc(0.31, 0.7, 0.28, 0.3, 0, 360, 24), _arc(0.0, 0.7, 0.59, 0.68, 0, -80, 8)]),
    "A": (0.7, [[(0.02, 0.0), (0.35, 1.0), (0.68, 0.0)], [(0.14, 0.36), (0.56, 0.36)]]),
    "C": (0.62, [_arc(0.34, 0.5, 0.3, 0.48, 45, 315, 20)]),
    "E": (0.56, [[(0.54, 1.0), (0.04, 1.0), (0.04, 0.0), (0.54, 0.0)], [(0.04, 0.52), (0.44, 0.52)]]),
    "F": (0.54, [[(0.52, 1.0), (0.04, 1.0), (0.04, 0.0)], [(0.04, 0.52), (0.42, 0.52)]]),
    "L": (0.52, [[(0.04, 1.0), (0.04, 0.0), (0.5, 0.0)]]),
    "N": (0.66, [[(0.04, 0.0), (0.04, 1.0), (0.62, 0.0), (0.62, 1.0)]]),
    "O": (0.72, [_arc(0.36, 0.5, 0.33, 0.48, 0, 360, 28)]),
    "R": (0.62, [[(0.04, 0.0), (0.04, 1.0), (0.34, 1.0)] + _arc(0.34, 0.75, 0.24, 0.25, 90, -90, 10) + [(0.04, 0.5)],
                 [(0.3, 0.5), (0.6, 0.0)]]),
    "S": (0.6, [_arc(0.3, 0.75, 0.26, 0.25, 30, 270, 14) + _arc(0.3, 0.26, 0.27, 0.26, 90, -150, 14)]),
    "V": (0.68, [[(0.02, 1.0), (0.34, 0.0), (0.66, 1.0)]]),
    "X": (0.64, [[(0.04, 1.0), (0.6, 0.0)], [(0.04, 0.0), (0.6, 1.0)]]),
    "+": (0.64, [[(0.32, 0.18), (0.32, 0.82)], [(0.02, 0.5), (0.62, 0.5)]]),
    "!": (0.26, [[(0.13, 1.0), (0.13, 0.3)], [(0.13, 0.02)]]),
    "$": (0.62, [_arc(0.31, 0.74, 0.25, 0.2, 20, 270, 14) + _arc(0.31, 0.3, 0.27, 0.2, 90, -160, 14),
                 [(0.31, 1.08), (0.31, -0.08)]]),
    " ": (0.35, []),
}


def text_width(text, size, spacing=0.12):
    w = 0.0
    for i, ch in enumerate(text):
        w += GLYPHS[ch][0] * size + (spacing * size if i else 0)
    return w


def text_shape(text, cx, cy, size, weight=0.16, spacing=0.12):
    """The strokes of `text` centred at (cx, cy) in pixels, letters `size` pixels high."""
    x = cx - text_width(text, size, spacing) / 2
    base = cy + size / 2
    lines = []
    for i, ch in enumerate(text):
        if i:
            x += spacing * size
        adv, polys = GLYPHS[ch]
        for poly in polys:
            lines.append([(x + gx * size, base - gy * size) for gx, gy in poly])
        x += adv * size
    return image.strokes(lines, weight * size)


def draw_text(canvas, text, cx, cy, size, color=(1, 1, 1), outline=(0.1, 0.1, 0.15), outline_width=None,
              weight=0.16, spacing=0.12, shadow=True):
    """Bold text with a dark outline (and a soft drop shadow), readable on any colour."""
    shape = text_shape(text, cx, cy, size, weight, spacing)
    ow = size * 0.09 if outline_width is None else outline_width
    if shadow:
        canvas.fill(image.moved(image.grow(shape, ow), 0, size * 0.06), (0, 0, 0), 0.35)
    if outline is not None and ow > 0:
        canvas.fill(image.grow(shape, ow), outline)
    canvas.fill(shape, color)
