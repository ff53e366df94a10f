#!/usr/bin/env python3
# Draws the application icon (the About logo's speech bubble alone: a blue rounded bubble with three
# white dots, no outside artwork) at 48, 128 and 256 pixels into resources/appicon/, the sizes the
# desktop's hicolor theme and the window icon use.
import zlib, struct, os

here = os.path.dirname(os.path.abspath(__file__))
SS = 3


def png(path, w, h, px):
    raw = b''.join(b'\x00' + bytes(v for p in row for v in p) for row in px)
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
    open(path, 'wb').write(data)


def rrect(x0, y0, x1, y1, r):
    def f(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1): return False
        cx = min(max(x, x0 + r), x1 - r); cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return f


def tri(a, b, c):
    def s(p, q, r): return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])
    def f(x, y):
        p = (x, y); d1 = s(p, a, b); d2 = s(p, b, c); d3 = s(p, c, a)
        return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))
    return f


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


blue, white = (0x2A, 0x6F, 0xB0), (0xFF, 0xFF, 0xFF)


def draw(size):
    # Shapes on a 100 x 100 grid, scaled to the icon's size.
    k = size / 100.0
    layers = [(rrect(4 * k, 8 * k, 96 * k, 74 * k, 16 * k), blue),
              (tri((22 * k, 70 * k), (46 * k, 70 * k), (14 * k, 96 * k)), blue)]
    for cx in (28, 50, 72):
        layers.append((circle(cx * k, 41 * k, 7.5 * k), white))
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for j in range(size):
        for i in range(size):
            for shape, col in layers:
                cov = sum(shape(i + (si + .5) / SS, j + (sj + .5) / SS)
                          for sj in range(SS) for si in range(SS)) / (SS * SS)
                if cov == 0: continue
                r, g, b, a = px[j][i]
                a0 = a / 255; an = cov + a0 * (1 - cov)
                mix = lambda c, d: int(round((c * cov + d * a0 * (1 - cov)) / an))
                px[j][i] = (mix(col[0], r), mix(col[1], g), mix(col[2], b), int(round(an * 255)))
    return px


for size in (48, 128, 256):
    png(os.path.join(here, 'appicon', 'BrelvoClient-%d.png' % size), size, size, draw(size))
