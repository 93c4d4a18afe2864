#!/usr/bin/python3
"""Keeps, in SDL's table of generated blitters (src/video/SDL_blit_auto.c), only the entries for
the given SOURCE:DESTINATION pixel-format pairs, so that the linker leaves the other blitters out
of the page. SDL blits any pair the table lacks with its general blitter, so nothing stops
drawing; only those pairs are slower.

  trim_sdl_blitters.py SDL_blit_auto.c SRC:DST...   (names without SDL_PIXELFORMAT_, e.g. ABGR8888:BGR888)

Fails, changing nothing, when the table is not found or a pair has no entry (another SDL).
"""
import re
import sys

ENTRY = re.compile(r'^\s*\{ SDL_PIXELFORMAT_(\w+), SDL_PIXELFORMAT_(\w+), .*\},\s*$')


def trim(text, pairs):
    start = text.find('SDL_BlitFuncEntry SDL_GeneratedBlitFuncTable[] = {')
    end = text.find('{ 0, 0, 0, 0, NULL }', start)
    if start < 0 or end < 0:
        raise ValueError('no table of generated blitters')
    head, table, tail = text[:start], text[start:end], text[end:]
    kept, seen, dropped = [], set(), 0
    for line in table.splitlines(keepends=True):
        m = ENTRY.match(line)
        if not m:
            kept.append(line)
        elif (m.group(1), m.group(2)) in pairs:
            seen.add((m.group(1), m.group(2)))
            kept.append(line)
        else:
            dropped += 1
    missing = set(pairs) - seen
    if missing:
        raise ValueError('no blitters for %s' % ', '.join('%s:%s' % p for p in sorted(missing)))
    return head + ''.join(kept) + tail, dropped


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    pairs = {tuple(p.split(':', 1)) for p in argv[2:]}
    with open(argv[1], encoding='utf-8') as f:
        text = f.read()
    try:
        trimmed, dropped = trim(text, pairs)
    except ValueError as e:
        sys.exit('%s: %s' % (argv[1], e))
    with open(argv[1], 'w', encoding='utf-8') as f:
        f.write(trimmed)
    print('trim_sdl_blitters: %d generated blitters left out' % dropped)


if __name__ == '__main__':
    main(sys.argv)
