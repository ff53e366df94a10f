#!/usr/bin/env python3
# Draws the preferences toolbar's six pictures (simple shapes, no outside artwork) into
# resources/preferences, with the drawing helpers of make_toolbar_pictures.py.
import os
here = os.path.dirname(os.path.abspath(__file__))
source = open(os.path.join(here, 'make_toolbar_pictures.py')).read()
exec(source[:source.index('icons={')])  # the helpers only; that script's own pictures are not redrawn
out = os.path.join(here, 'preferences')

def gear(cx, cy, r, col):
    import math
    teeth = []
    for k in range(8):
        a = k * math.pi / 4
        teeth.append((circle(cx + r * math.cos(a), cy + r * math.sin(a), r * 0.35), col))
    return [(circle(cx, cy, r), col)] + teeth + [(circle(cx, cy, r * 0.4), '#ffffff')]

pictures = {
    'computer-server.png': [(rrect(8, 2, 24, 30, 2), '#555555'), (rect(11, 6, 21, 8), '#9fb8d0'),
                            (rect(11, 11, 21, 13), '#9fb8d0'), (rect(11, 16, 21, 18), '#9fb8d0'),
                            (circle(16, 25, 1.6), '#2e8b3a')],
    'brelvoclientrgb.png': bubble(2, 3, 30, 23, '#2f80ed') + [(rect(8, 9, 24, 10.5), '#ffffff'),
                                                              (rect(8, 14, 19, 15.5), '#ffffff')],
    'window_internet-gear.png': [(rrect(2, 4, 26, 24, 2), '#5d7fa3'), (rect(4, 9, 24, 22), '#ffffff'),
                                 (circle(12, 15.5, 4.5), '#2f80ed'), (circle(12, 15.5, 3.3), '#ffffff'),
                                 (rect(7.5, 15, 16.5, 16), '#2f80ed'), (rect(11.5, 11, 12.5, 20), '#2f80ed')]
                                + gear(24, 24, 5, '#7f8c8d'),
    'alarm.png': [(circle(16, 17, 11), '#c0392b'), (circle(16, 17, 9), '#ffffff'), (rect(15.2, 10, 16.8, 17.8), '#333333'),
                  (rect(15.2, 16.2, 21, 17.8), '#333333'), (circle(7, 6, 3.5), '#c0392b'), (circle(25, 6, 3.5), '#c0392b')],
    'note_text-edit.png': [(rect(4, 3, 24, 29), '#e0b000'), (rect(5, 4, 23, 28), '#fff6c8'), (rect(8, 9, 20, 10.5), '#7f6a00'),
                           (rect(8, 14, 20, 15.5), '#7f6a00'), (rect(8, 19, 15, 20.5), '#7f6a00'),
                           (tri((18, 28), (29, 15), (31, 17)), '#2c5d8f'), (tri((18, 28), (29, 15), (20, 30)), '#2c5d8f')],
    'mail-user.png': [(rect(1, 7, 23, 23), '#5d7fa3'), (rect(2, 8, 22, 22), '#ffffff'), (tri((2, 8), (22, 8), (12, 16)), '#9fb8d0')]
                     + person(24, 21, 0.6, '#2e8b3a'),
}
for name, layers in pictures.items():
    png(os.path.join(out, name), render(layers))
print('ok')
