#!/usr/bin/env python3
# Draws the About window's logo (a speech bubble and the product's name in block letters, no
# outside artwork) into resources/about/applogo.png, 365 x 114 pixels.
import zlib, struct, os
W, H, SS = 365, 114, 3
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'about', 'applogo.png')

def png(path, px):
    raw = b''.join(b'\x00' + bytes(v for p in row for v in p) for row in px)
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
    open(path, 'wb').write(data)

def rrect(x0, y0, x1, y1, r):
    def f(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1): return False
        cx = min(max(x, x0 + r), x1 - r); cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return f, (x0, y0, x1, y1)

def tri(a, b, c):
    def s(p, q, r): return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])
    def f(x, y):
        p = (x, y); d1 = s(p, a, b); d2 = s(p, b, c); d3 = s(p, c, a)
        return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))
    xs = [a[0], b[0], c[0]]; ys = [a[1], b[1], c[1]]
    return f, (min(xs), min(ys), max(xs), max(ys))

def circle(cx, cy, r):
    return (lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r), (cx - r, cy - r, cx + r, cy + r)

# 5 x 7 block letters of the name.
GLYPHS = {
    'B': ["1111.", "1...1", "1...1", "1111.", "1...1", "1...1", "1111."],
    'r': [".....", ".....", "1.11.", "11..1", "1....", "1....", "1...."],
    'e': [".....", ".....", ".111.", "1...1", "11111", "1....", ".111."],
    'l': ["..1..", "..1..", "..1..", "..1..", "..1..", "..1..", "...11"],
    'v': [".....", ".....", "1...1", "1...1", "1...1", ".1.1.", "..1.."],
    'o': [".....", ".....", ".111.", "1...1", "1...1", "1...1", ".111."],
}

blue, white, dark = (0x2A, 0x6F, 0xB0), (0xFF, 0xFF, 0xFF), (0x19, 0x19, 0x19)
layers = [rrect(6, 14, 100, 82, 16) + (blue,), tri((24, 78), (48, 78), (18, 104)) + (blue,)]
for cx in (30, 53, 76):
    layers.append(circle(cx, 48, 7) + (white,))
cell, gap, x = 6.8, 0.5, 116
for ch in "Brelvo":
    # Each letter takes the columns it uses and one blank column after it, so a narrow letter
    # ("l") leaves no hole in the word.
    used = [i for line in GLYPHS[ch] for i, bit in enumerate(line) if bit == '1']
    first, last = min(used), max(used)
    for j, line in enumerate(GLYPHS[ch]):
        for i, bit in enumerate(line):
            if bit == '1':
                x0, y0 = x + (i - first) * cell, 25 + j * cell
                layers.append(rrect(x0, y0, x0 + cell - gap, y0 + cell - gap, 1.2) + (dark,))
    x += (last - first + 2) * cell

px = [[(0, 0, 0, 0)] * W for _ in range(H)]
for shape, (bx0, by0, bx1, by1), col in layers:
    for j in range(max(0, int(by0) - 1), min(H, int(by1) + 2)):
        for i in range(max(0, int(bx0) - 1), min(W, int(bx1) + 2)):
            cov = sum(shape(i + (si + .5) / SS, j + (sj + .5) / SS) for sj in range(SS) for si in range(SS)) / (SS * SS)
            if cov == 0: continue
            r, g, b, a = px[j][i]
            a0 = a / 255; an = cov + a0 * (1 - cov)
            mix = lambda c, d: int(round((c * cov + d * a0 * (1 - cov)) / an))
            px[j][i] = (mix(col[0], r), mix(col[1], g), mix(col[2], b), int(round(an * 255)))
png(out, px)
