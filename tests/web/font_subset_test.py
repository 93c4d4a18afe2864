#!/usr/bin/python3
"""The page's font copy (host/web/font_subset.py) against the packaged font: every character the
game shows draws with the same outline, advance and kerning, a character added to a text in the
sources is kept, and one the font lacks stops the build.

Usage: tests/web/font_subset_test.py FONT   (scripts/test.sh web passes the packaged font)
"""
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'host', 'web'))
import font_subset  # noqa: E402
from fontTools.ttLib import TTFont  # noqa: E402

FONT = None


def kerning(font):
    """{(left glyph, right glyph): value} of the font's kern table."""
    pairs = {}
    for table in font['kern'].kernTables:
        pairs.update(table.kernTable)
    return pairs


class FontSubsetTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix='ninefold-font-')
        self.sources = os.path.join(self.work, 'scenes')
        os.mkdir(self.sources)

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def subset(self, source_text):
        with open(os.path.join(self.sources, 'screen.cpp'), 'w', encoding='utf-8') as f:
            f.write(source_text)
        out = os.path.join(self.work, 'font.ttf')
        font_subset.make_subset(FONT, out, font_subset.shown_characters([self.sources]))
        return TTFont(out)

    def test_the_characters_shown_draw_as_in_the_packaged_font(self):
        full = TTFont(FONT)
        small = self.subset('auto label = Label::create("Continue\u2026 \u00e9t\u00e9");  // \u00d7 in a comment\n')
        self.assertLess(os.path.getsize(os.path.join(self.work, 'font.ttf')), os.path.getsize(FONT) / 4)
        full_cmap, small_cmap = full.getBestCmap(), small.getBestCmap()
        shown = [chr(c) for c in range(0x20, 0x7F)] + ['\u2026', '\u00e9']
        self.assertEqual(sorted(small_cmap), sorted(ord(c) for c in shown))
        self.assertNotIn(0xD7, small_cmap, 'only string literals count')
        full_kern, small_kern = kerning(full), kerning(small)
        for c in shown:
            with self.subTest(char=c):
                a, b = full_cmap[ord(c)], small_cmap[ord(c)]
                self.assertEqual(small['hmtx'][b], full['hmtx'][a])
                ga, gb = full['glyf'][a], small['glyf'][b]
                if ga.isComposite():
                    self.assertTrue(gb.isComposite())
                else:
                    self.assertEqual(list(gb.getCoordinates(small['glyf'])[0]),
                                     list(ga.getCoordinates(full['glyf'])[0]))
                    self.assertEqual(gb.program.getBytecode() if hasattr(gb, 'program') else b'',
                                     ga.program.getBytecode() if hasattr(ga, 'program') else b'')
        # Every pair of the characters kerns as before (pairs the font has and those it has not).
        kerned = 0
        for left in shown:
            for right in shown:
                full_pair = (full_cmap[ord(left)], full_cmap[ord(right)])
                small_pair = (small_cmap[ord(left)], small_cmap[ord(right)])
                self.assertEqual(small_kern.get(small_pair, 0), full_kern.get(full_pair, 0), (left, right))
                kerned += full_pair in full_kern
        self.assertGreater(kerned, 100, 'the packaged font kerns these characters')
        # Hinting stays: the glyphs draw at the game's sizes as they did.
        for table in ('fpgm', 'prep', 'cvt '):
            self.assertEqual(small[table].compile(small), full[table].compile(full))

    def test_a_character_the_font_lacks_stops_the_build(self):
        with self.assertRaisesRegex(ValueError, 'U\\+2603'):
            self.subset('const char* kSnow = "\u2603";\n')


if __name__ == '__main__':
    if len(sys.argv) < 2 or not os.path.isfile(sys.argv[1]):
        sys.exit(__doc__)
    FONT = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
