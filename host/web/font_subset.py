#!/usr/bin/python3
"""The page's copy of a font: only the characters the game shows, with their kerning.

  font_subset.py FONT OUT SOURCE_DIR...

The characters are printable ASCII (the scores, and every text the game draws today) and any
other character in a string literal of the C++ sources under the SOURCE_DIRs, so that a text
added there keeps its glyphs. The copy keeps the glyphs' outlines, advances and hinting as the
font has them, and its legacy `kern` table (what FreeType's kerning reads) for those glyphs; the
OpenType layout tables, which nothing in the page reads, are left out. Fails when the font lacks
a character a source shows.
"""
import logging
import os
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

PRINTABLE_ASCII = {chr(c) for c in range(0x20, 0x7F)}
SOURCE_SUFFIXES = ('.cpp', '.h')
# A C++ string literal (u8 and plain), escapes kept whole.
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def shown_characters(source_dirs):
    """Printable ASCII and every other character in a string literal under the folders."""
    chars = set(PRINTABLE_ASCII)
    for folder in source_dirs:
        for root, _, names in os.walk(folder):
            for name in sorted(names):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                with open(os.path.join(root, name), encoding='utf-8') as f:
                    text = f.read()
                for literal in LITERAL.findall(text):
                    chars.update(c for c in literal if ord(c) >= 0x80)
    return chars


def make_subset(font_path, out_path, chars):
    # The packaged font's kern subtable states a length its 16 bits cannot hold; fontTools reads
    # the pairs whole all the same, and says so.
    logging.getLogger('fontTools.ttLib.tables._k_e_r_n').setLevel(logging.ERROR)
    font = TTFont(font_path)
    cmap = font.getBestCmap()
    missing = sorted(c for c in chars if ord(c) not in cmap)
    if missing:
        raise ValueError('%s has no glyph for %s' % (font_path, ', '.join('U+%04X' % ord(c) for c in missing)))
    options = subset.Options()
    options.legacy_kern = True
    options.layout_features = []
    options.drop_tables += ['GPOS', 'GSUB', 'GDEF', 'DSIG']
    options.hinting = True
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(ord(c) for c in chars))
    subsetter.subset(font)
    tmp = out_path + '.tmp'
    font.save(tmp)
    os.replace(tmp, out_path)


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    try:
        make_subset(argv[1], argv[2], shown_characters(argv[3:]))
    except (OSError, ValueError) as e:
        sys.exit('font_subset: %s' % e)


if __name__ == '__main__':
    main(sys.argv)
