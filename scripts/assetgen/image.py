"""An RGBA canvas drawn with anti-aliased shapes and written as a PNG (8-bit RGBA, zlib + struct).

Coordinates are pixels, x to the right and y down, pixel centres at +0.5. A shape is a signed distance
function (negative inside, in pixels) with a bounding box; `fill` blends a colour over the pixels it
covers, with one pixel of soft edge. Colours are (r, g, b) or (r, g, b, a) in 0..1; a paint may also be
a function of (x, y) returning a colour (gradients)."""
import math
import struct
import zlib


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def rgba(c):
    return (c[0], c[1], c[2], c[3] if len(c) > 3 else 1.0)


def mix(a, b, t):
    a, b = rgba(a), rgba(b)
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))


def shade(c, f):
    """Lighter (f > 0, towards white) or darker (f < 0, towards black)."""
    c = rgba(c)
    if f >= 0:
        return (c[0] + (1 - c[0]) * f, c[1] + (1 - c[1]) * f, c[2] + (1 - c[2]) * f, c[3])
    return (c[0] * (1 + f), c[1] * (1 + f), c[2] * (1 + f), c[3])


def hsv(h, s, v, a=1.0):
    h = (h % 1.0) * 6
    i = int(h) % 6
    f = h - int(h)
    p, q, t = v * (1 - s), v * (1 - f * s), v * (1 - (1 - f) * s)
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]
    return (r, g, b, a)


def vertical(top, bottom, y0, y1):
    """A paint running from `top` at y0 to `bottom` at y1."""
    top, bottom = rgba(top), rgba(bottom)
    span = max(y1 - y0, 1e-6)
    return lambda x, y: mix(top, bottom, clamp((y - y0) / span))


# --- shapes: (sdf(x, y), (x0, y0, x1, y1)) ---------------------------------------------------------------


def circle(cx, cy, r):
    return (lambda x, y: math.hypot(x - cx, y - cy) - r), (cx - r, cy - r, cx + r, cy + r)


def ellipse(cx, cy, rx, ry):
    # Scaled distance: close enough for soft edges on round shapes.
    k = min(rx, ry)
    return ((lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1.0) * k),
            (cx - rx, cy - ry, cx + rx, cy + ry))


def rounded_rect(x0, y0, x1, y1, r):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2
    r = min(r, hx, hy)

    def sdf(x, y):
        qx, qy = abs(x - cx) - hx + r, abs(y - cy) - hy + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r

    return sdf, (x0, y0, x1, y1)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    t = 0.0 if ll == 0 else clamp(((px - ax) * dx + (py - ay) * dy) / ll)
    return math.hypot(px - ax - dx * t, py - ay - dy * t)


def strokes(polylines, width):
    """Round-capped lines of `width` along each polyline [(x, y), ...]."""
    segs = []
    for line in polylines:
        if len(line) == 1:
            segs.append((line[0][0], line[0][1], line[0][0], line[0][1]))
        for a, b in zip(line, line[1:]):
            segs.append((a[0], a[1], b[0], b[1]))
    r = width / 2
    xs = [s[0] for s in segs] + [s[2] for s in segs]
    ys = [s[1] for s in segs] + [s[3] for s in segs]

    def sdf(x, y):
        return min(segment_distance(x, y, *s) for s in segs) - r

    return sdf, (min(xs) - r, min(ys) - r, max(xs) + r, max(ys) + r)


def polygon(points):
    """A filled polygon (any simple polygon), points in order."""
    n = len(points)

    def sdf(x, y):
        d = min(segment_distance(x, y, *points[i], *points[(i + 1) % n]) for i in range(n))
        inside = False
        j = n - 1
        for i in range(n):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return -d if inside else d

    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return sdf, (min(xs), min(ys), max(xs), max(ys))


def union(*shapes):
    fns = [s[0] for s in shapes]
    boxes = [s[1] for s in shapes]
    return ((lambda x, y: min(f(x, y) for f in fns)),
            (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes)))


def subtract(shape, cut):
    f, g = shape[0], cut[0]
    return (lambda x, y: max(f(x, y), -g(x, y))), shape[1]


def intersect(shape, other):
    f, g = shape[0], other[0]
    return (lambda x, y: max(f(x, y), g(x, y))), shape[1]


def grow(shape, by):
    """The shape widened by `by` pixels (an outline when filled under it)."""
    f, b = shape
    return (lambda x, y: f(x, y) - by), (b[0] - by, b[1] - by, b[2] + by, b[3] + by)


def moved(shape, dx, dy):
    f, b = shape
    return (lambda x, y: f(x - dx, y - dy)), (b[0] + dx, b[1] + dy, b[2] + dx, b[3] + dy)


class Canvas:
    def __init__(self, width, height, background=(0, 0, 0, 0)):
        self.width, self.height = width, height
        bg = rgba(background)
        self.px = [list(bg) for _ in range(width * height)]

    def fill(self, shape, paint, opacity=1.0):
        sdf, (x0, y0, x1, y1) = shape
        fixed = None if callable(paint) else rgba(paint)
        for y in range(max(0, int(y0) - 1), min(self.height, int(math.ceil(y1)) + 2)):
            fy = y + 0.5
            row = y * self.width
            for x in range(max(0, int(x0) - 1), min(self.width, int(math.ceil(x1)) + 2)):
                fx = x + 0.5
                cover = clamp(0.5 - sdf(fx, fy))
                if cover <= 0:
                    continue
                c = fixed or rgba(paint(fx, fy))
                self._over(row + x, c, cover * opacity)

    def _over(self, i, c, k):
        a = c[3] * k
        if a <= 0:
            return
        d = self.px[i]
        out_a = a + d[3] * (1 - a)
        if out_a <= 0:
            return
        for ch in range(3):
            d[ch] = (c[ch] * a + d[ch] * d[3] * (1 - a)) / out_a
        d[3] = out_a

    def paste(self, other, ox, oy):
        for y in range(other.height):
            for x in range(other.width):
                tx, ty = x + ox, y + oy
                if 0 <= tx < self.width and 0 <= ty < self.height:
                    c = other.px[y * other.width + x]
                    self._over(ty * self.width + tx, c, 1.0)

    def png_bytes(self):
        rows = []
        for y in range(self.height):
            row = bytearray(b"\x00")
            for x in range(self.width):
                r, g, b, a = self.px[y * self.width + x]
                row += bytes((int(round(clamp(r) * 255)), int(round(clamp(g) * 255)),
                              int(round(clamp(b) * 255)), int(round(clamp(a) * 255))))
            rows.append(bytes(row))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))

    def save(self, path):
        with open(path, "wb") as f:
            f.write(self.png_bytes())
