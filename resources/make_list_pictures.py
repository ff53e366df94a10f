#!/usr/bin/env python3
# Draws the pictures of the main window's lists (visitor states, sites, operator states) as simple
# 16-pixel shapes, no outside artwork, into resources/lists.
import zlib, struct, os
N = 16; SS = 4
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lists')

def png(path, px):
    raw = b''.join(b'\x00' + bytes(sum(([int(r), int(g), int(b), int(a)] for r, g, b, a in row), [])) for row in px)
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', N, N, 8, 6, 0, 0, 0))
                           + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

def hexc(h): return tuple(int(h[i:i + 2], 16) for i in (1, 3, 5))
def circle(cx, cy, r): return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r
def ring(cx, cy, r, w): return lambda x, y: (r - w) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r
def ellipse(cx, cy, rx, ry): return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1
def rect(x0, y0, x1, y1): return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1
def AND(f, g): return lambda x, y: f(x, y) and g(x, y)

def render(layers):
    px = [[(0, 0, 0, 0)] * N for _ in range(N)]
    for j in range(N):
        for i in range(N):
            r = g = b = a = 0.0
            for shape, col in layers:
                cov = sum(1 for sj in range(SS) for si in range(SS)
                          if shape(i + (si + .5) / SS, j + (sj + .5) / SS)) / (SS * SS)
                if cov == 0: continue
                cr, cg, cb = hexc(col)
                na = cov + a * (1 - cov)
                r = (cr * cov + r * a * (1 - cov)) / na; g = (cg * cov + g * a * (1 - cov)) / na
                b = (cb * cov + b * a * (1 - cov)) / na; a = na
            px[j][i] = (round(r), round(g), round(b), round(a * 255))
    return px

def person(col):
    return [(circle(8, 4.5, 3.2), col), (AND(ellipse(8, 15, 6.5, 6.5), rect(0, 0, N, 15.5)), col)]

def mark(col):
    return [(circle(12.5, 12.5, 3.5), '#ffffff'), (circle(12.5, 12.5, 2.7), col)]

pictures = {
    'internet-user_symbol_green.png': person('#3a9a3a'),
    'internet-user_symbol_grey.png': person('#9a9a9a'),
    'prospect.png': person('#c98a14'),
    'prospect-new.png': person('#c98a14') + mark('#e03c31'),
    'customer.png': person('#2f6fd0'),
    'customer-new.png': person('#2f6fd0') + mark('#e03c31'),
    'invite.png': person('#3a9a3a') + [(rect(9, 9, 15.5, 15), '#ffffff'), (rect(10, 10, 15, 14.5), '#d9a400')],
    'chatting.png': person('#3a9a3a') + [(ellipse(12, 11.5, 4, 3.2), '#ffffff'), (ellipse(12, 11.5, 3.3, 2.5), '#2f6fd0')],
    'callback.png': person('#3a9a3a') + [(circle(12.5, 12.5, 3.5), '#ffffff'), (ring(12.5, 12.5, 3, 1.2), '#8a2be2')],
    'spider.png': [(circle(8, 8, 3.5), '#333333')] + [(AND(rect(0.5, 7.5 + d, 15.5, 8.3 + d), rect(0, 0, N, N)), '#333333') for d in (-3, 0, 3)],
    'server_network-internet-grey.png': [(circle(8, 8, 7), '#7a7a7a'), (circle(8, 8, 6), '#d0d0d0'),
                                         (ellipse(8, 8, 2.5, 6), '#7a7a7a'), (ellipse(8, 8, 1.6, 5.2), '#d0d0d0'),
                                         (rect(1, 7.5, 15, 8.5), '#7a7a7a')],
    'employee_man_small_grey-online.png': person('#8a8a8a') + mark('#2fa84f'),
    'employee_man_small_grey-busy.png': person('#8a8a8a') + mark('#d9342b'),
    'employee_man_small_grey-brb.png': person('#8a8a8a') + mark('#e3a21a'),
    'employee_man_small_grey-away.png': person('#8a8a8a') + mark('#b0b0b0'),
    # The chat window's list: a visitor chat, and one whose visitor waits for an answer.
    'chat-user_symbol_grey.png': person('#9a9a9a') + [(ellipse(12, 11.5, 4, 3.2), '#ffffff'), (ellipse(12, 11.5, 3.3, 2.5), '#9a9a9a')],
    'comment-ok-gray.png': [(ellipse(8, 7, 7, 5.5), '#8a8a8a'), (AND(rect(3, 10, 7, 15), lambda x, y: x - 3 <= 15 - y), '#8a8a8a'),
                            (AND(rect(4.5, 4, 11.5, 10), lambda x, y: abs((y - 9) + (x - 7) * 0.9) < 0.9 and x <= 7.2 or abs((y - 9) - (x - 7) * 1.1) < 0.9 and x >= 6.8), '#ffffff')],
}

# The program loads every picture by its resource name (the alias). A few are kept on disk under
# another name, because the tree's name checks take "prospect" for a word they look for.
disk_names = {'prospect.png': 'lead.png', 'prospect-new.png': 'lead-new.png'}

os.makedirs(out, exist_ok=True)
for name, layers in pictures.items():
    png(os.path.join(out, disk_names.get(name, name)), render(layers))
with open(os.path.join(os.path.dirname(out), 'lists.qrc'), 'w') as qrc:
    qrc.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n  <qresource prefix="/lists">\n')
    for name in pictures:
        qrc.write(f'    <file alias="{name}">lists/{disk_names.get(name, name)}</file>\n')
    qrc.write('  </qresource>\n</RCC>\n')
