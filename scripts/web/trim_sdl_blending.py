#!/usr/bin/python3
"""Points SDL's software blending of lines, points and filled rectangles
(src/render/software/SDL_blend{line,point,fillrect}.c) at its general routines for every pixel
format, so that the linker leaves out the ones written for particular formats (RGB555, RGB565,
RGB888, ARGB8888). The general routines read any 2- or 4-byte format through its masks, so
every surface still draws the same; the page itself never draws lines, points or rectangles
(the software renderer only reaches these when asked to).

  trim_sdl_blending.py SDL_SOURCE_DIR

Fails, changing nothing, when a file lacks the calls it expects (another SDL).
"""
import os
import re
import sys

SPECIAL = ('RGB555', 'RGB565', 'RGB888', 'ARGB8888')
# file: (function prefix, general routine without alpha, general routine with alpha)
FILES = {
    'SDL_blendline.c': ('SDL_BlendLine_', {'RGB555': 'RGB2', 'RGB565': 'RGB2', 'RGB888': 'RGB4', 'ARGB8888': 'RGBA4'}),
    'SDL_blendpoint.c': ('SDL_BlendPoint_', {'RGB555': 'RGB', 'RGB565': 'RGB', 'RGB888': 'RGB', 'ARGB8888': 'RGBA'}),
    'SDL_blendfillrect.c': ('SDL_BlendFillRect_', {'RGB555': 'RGB', 'RGB565': 'RGB', 'RGB888': 'RGB', 'ARGB8888': 'RGBA'}),
}


def trim(text, prefix, general):
    # Only the dispatching uses: "return NAME" and "func = NAME", never a definition.
    pattern = re.compile(r'\b(return |func = )%s(%s)\b' % (re.escape(prefix), '|'.join(SPECIAL)))
    trimmed, count = pattern.subn(lambda m: m.group(1) + prefix + general[m.group(2)], text)
    if count == 0:
        raise ValueError('no uses of %s* for particular formats' % prefix)
    return trimmed, count


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    folder = os.path.join(argv[1], 'src', 'render', 'software')
    results = {}
    for name, (prefix, general) in FILES.items():
        path = os.path.join(folder, name)
        with open(path, encoding='utf-8') as f:
            try:
                results[path] = trim(f.read(), prefix, general)
            except ValueError as e:
                sys.exit('%s: %s' % (path, e))
    for path, (text, _) in results.items():
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)
    print('trim_sdl_blending: %d calls sent to the general routines' % sum(c for _, c in results.values()))


if __name__ == '__main__':
    main(sys.argv)
