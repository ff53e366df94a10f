#!/usr/bin/env python3
"""Reads the address sanitizer's report files of the window lane (scripts/check sanitize-ui).

usage: leaks.py REPORT_DIR

Prints every report that is not a leak (those have already stopped their test) and every leak of
ours: one in which a frame of this project's code comes before (nearer the allocation than) the
first frame of the web engine. A leak the engine made, whoever called it, is the engine's: it keeps
objects for the life of the process. Exits 1 when it printed anything.
"""
import os
import re
import sys

ENGINE = re.compile(r'libQt6WebEngine|/QtWebEngine')
FRAME = re.compile(r'^\s*#\d+ 0x[0-9a-f]+ +(?:in )?(.*)$')


def blocks(text):
    """The leak blocks of one report, each as its heading and then its frame texts."""
    found, block = [], None
    for line in text.splitlines():
        if re.match(r'^(Direct|Indirect) leak of ', line):
            block = [line]
            found.append(block)
        elif block is not None:
            m = FRAME.match(line)
            if m:
                block.append(m.group(1))
            elif line.strip():
                block = None
    return found


# A frame with a source line: "name path/file.cpp:12". Only this project is built with line
# information here (Debian's libraries come without it), its generated moc files included; the
# path may be relative or name the folder of another clone when the compiler cache built the object.
SOURCE_LINE = re.compile(r' (\S+\.(?:cpp|h|hxx)):\d+(?::\d+)?$')


def ours(frames):
    for frame in frames:
        if ENGINE.search(frame):
            return False
        m = SOURCE_LINE.search(frame)
        if m and not m.group(1).startswith('/usr/') and 'libsanitizer' not in m.group(1):
            return True
    return False


def main():
    folder = sys.argv[1]
    found = 0
    for name in sorted(os.listdir(folder)):
        text = open(os.path.join(folder, name), encoding='utf-8', errors='replace').read()
        if 'ERROR: LeakSanitizer' not in text:
            if text.strip():
                print('%s:\n%s' % (name, text))
                found += 1
            continue
        for block in blocks(text):
            if ours(block[1:]):
                print('%s: %s\n    %s\n' % (name, block[0], '\n    '.join(block[1:])))
                found += 1
    if found:
        print('%d report(s) above: leaks of ours, or errors.' % found, file=sys.stderr)
        return 1
    print('Leaks: none of ours.')
    return 0


if __name__ == '__main__':
    sys.exit(main())
