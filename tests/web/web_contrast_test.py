#!/usr/bin/python3
"""The board's high-contrast look in the browser, asked for by the system's prefers-contrast.

Debian's headless Chromium emulates the media feature (DevTools' Emulation.setEmulatedMedia);
the figures are contrast ratios as the web's accessibility guidelines define them, computed from
the pixels of the page's screenshots: the look on a page opened with the ask, a piece placed on
it, and the look following the ask when it changes while the game is on show.

Usage: tests/web/web_contrast_test.py SITE_DIR   (the folder with index.html and ninefold.js)
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_e2e_test as e2e  # noqa: E402  (the server, the browser and the game's positions)

BLOCK_ON_EMPTY = 3.0
ZONE_BESIDE_ZONE = 1.5
EDGE_ON_EMPTY = 3.0
# The night theme's zones without the ask (a new player starts at night).
NIGHT_ZONES = {0: (70, 70, 70), 1: (40, 40, 40)}


def luminance(rgb):
    def linear(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def ratio(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def zone_parity(row, col):
    return (row // 3 + col // 3) % 2


class Shot:
    """One screenshot of the page, read at points in the game's design units."""

    def __init__(self, b):
        self.b = b
        self.width, self.height, self.rows, self.bpp = b.pixels()

    def at(self, point):
        x, y = self.b.to_css(point)
        px, py = int(x * e2e.DPR), int(y * e2e.DPR)
        row = self.rows[py]
        return tuple(row[px * self.bpp:px * self.bpp + 3])


class ContrastTest(e2e.PageFixture, unittest.TestCase):
    place_a_piece = e2e.WebBuildTest.place_a_piece

    def open_asking(self, contrast):
        """A fresh page opened with the system's prefers-contrast set to `contrast`."""
        b = e2e.Browser(self.profile, 'about:blank')
        self.browsers.append(b)
        self.emulate(b, contrast)
        b.driver.get(self.url)
        return b

    def emulate(self, b, contrast):
        b.cdp('Emulation.setEmulatedMedia', {'features': [{'name': 'prefers-contrast', 'value': contrast}]})
        self.assertEqual(b.driver.execute_script('return matchMedia("(prefers-contrast: more)").matches'),
                         contrast == 'more')

    def new_game(self, b):
        b.wait_for_scene('TutorialScene')
        b.tap((0.9 * e2e.VISIBLE[0], 0.965 * e2e.VISIBLE[1]))  # SKIP: a new game
        b.wait_for_scene('MainGame')
        state = b.wait_for('the tray', lambda s: 'game' in s and s['game']['tray'][1]['visible'])
        b.frames(30)
        return state

    def board_pixels(self, b, state):
        """{(row, col): rgb} at every cell's centre, and the gaps right of each cell."""
        origin = state['game']['board_origin']
        pitch = e2e.GAME_CELL_PITCH
        shot = Shot(b)
        cells, gaps = {}, {}
        for row in range(9):
            for col in range(9):
                x, y = origin[0] + col * pitch, origin[1] + row * pitch
                cells[row, col] = shot.at((x + pitch / 2, y + pitch / 2))
                gaps[row, col] = shot.at((x + pitch, y + pitch / 2))
        return cells, gaps

    def assert_more_contrast(self, board, cells, gaps):
        empty = {k: v for k, v in cells.items() if not board[k[0]][k[1]]['state']}
        filled = {k: v for k, v in cells.items() if board[k[0]][k[1]]['state']}
        for k, block in filled.items():
            worst = min(ratio(block, e) for e in empty.values())
            self.assertGreaterEqual(worst, BLOCK_ON_EMPTY, 'the block at %s, %s' % (k, block))
        for (row, col), colour in empty.items():
            for other in ((row + 3, col), (row, col + 3)):
                if other in empty:
                    self.assertGreaterEqual(ratio(colour, empty[other]), ZONE_BESIDE_ZONE,
                                            'zones at %s and %s' % ((row, col), other))
            if col < 8 and (row, col + 1) in empty:
                for cell in (colour, empty[row, col + 1]):
                    self.assertGreaterEqual(ratio(gaps[row, col], cell), EDGE_ON_EMPTY,
                                            'the edge right of %s' % ((row, col),))
        return min(min(ratio(b, e) for e in empty.values()) for b in filled.values()) if filled else None

    def test_the_board_follows_the_systems_ask_for_more_contrast(self):
        b = self.open_asking('more')
        state = self.new_game(b)
        placed = self.place_a_piece(b, state)
        b.frames(40)
        board = placed['game']['board']
        cells, gaps = self.board_pixels(b, placed)
        worst = self.assert_more_contrast(board, cells, gaps)
        self.assertIsNotNone(worst)
        print('\nwith the ask: the placed block on the empty cells %.2f : 1 at the least' % worst, file=sys.stderr)
        e2e.screenshot(b, 'contrast-more.png')

        # The ask taken back while the game is on show: the night look as it always was.
        probe = next((row, col) for row in range(9) for col in range(9)
                     if not board[row][col]['state'] and zone_parity(row, col) == 0)
        self.emulate(b, 'no-preference')
        b.wait_for('the old look', lambda s: self.board_pixels(b, placed)[0][probe] == NIGHT_ZONES[0])
        cells, _ = self.board_pixels(b, placed)
        for (row, col), colour in cells.items():
            if not board[row][col]['state']:
                self.assertEqual(colour, NIGHT_ZONES[zone_parity(row, col)], (row, col))
        after = b.state()
        self.assertEqual(after['scene'], 'MainGame')
        self.assertEqual(after['game']['board'], board, 'the game is as it was')
        self.assertEqual(after['game']['score'], placed['game']['score'])

        # And asked for again.
        self.emulate(b, 'more')
        b.wait_for('the high-contrast look', lambda s: self.board_pixels(b, placed)[0][probe] != NIGHT_ZONES[0])
        b.frames(5)
        self.assert_more_contrast(board, *self.board_pixels(b, placed))
        self.assertEqual(b.state()['game']['board'], board)


if __name__ == '__main__':
    if len(sys.argv) < 2 or not os.path.isfile(os.path.join(sys.argv[1], 'index.html')):
        sys.exit(__doc__)
    e2e.SITE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
