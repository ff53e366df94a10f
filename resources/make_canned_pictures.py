#!/usr/bin/env python3
# Draws the canned-response windows' toolbar picture (simple shapes, no outside artwork) into
# resources/canned, with the drawing helpers of make_toolbar_pictures.py.
import os
here = os.path.dirname(os.path.abspath(__file__))
source = open(os.path.join(here, 'make_toolbar_pictures.py')).read()
exec(source[:source.index('icons={')])  # the helpers only; that script's own pictures are not redrawn
out = os.path.join(here, 'canned')

pictures = {
    'note_text-add.png': [(rect(4, 3, 24, 29), '#e0b000'), (rect(5, 4, 23, 28), '#fff6c8'), (rect(8, 9, 20, 10.5), '#7f6a00'),
                          (rect(8, 14, 20, 15.5), '#7f6a00'), (rect(8, 19, 15, 20.5), '#7f6a00'),
                          (circle(24, 24, 7), '#2e8b3a'), (rect(20, 23, 28, 25), '#ffffff'), (rect(23, 20, 25, 28), '#ffffff')],
}
for name, layers in pictures.items():
    png(os.path.join(out, name), render(layers))
print('ok')
