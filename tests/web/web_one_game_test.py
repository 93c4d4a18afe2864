#!/usr/bin/python3
"""One seed, one game on every host: a browser game started with ?seed=N deals what the desktop
deals with --seed N, and the code of the browser's game, checked by `ninefold --verify` on the
desktop, gives the score the browser shows.

Usage: tests/web/web_one_game_test.py SITE_DIR   (needs build/release/host/ninefold beside it)
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_e2e_test as e2e  # noqa: E402  (the server, the browser and the game's positions)

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
NINEFOLD = os.environ.get('NINEFOLD_BIN', os.path.join(ROOT, 'build', 'release', 'host', 'ninefold'))
SEEDS = (4242, 2147483648, 7)
DROPS = 6
# The sixteen shapes, row 0 (the bottom row) first, as the rules have them.
SHAPES = [['#'], ['##'], ['###'], ['####'], ['#', '#'], ['#', '#', '#'], ['#', '#', '#', '#'], ['##', '##'],
          ['##', '#.'], ['##', '.#'], ['.#', '##'], ['#.', '##'], ['###', '#..', '#..'], ['###', '..#', '..#'],
          ['#..', '#..', '###'], ['..#', '..#', '###']]
CELL_PITCH, DRAG_LIFT, DROP_ANCHOR_FACTOR = 58.0, 100.0, 290.0
# Longer than the slowest slot's slide in (game_layout::kDealSlideTimes).
DEAL_SLIDE = 0.8


def first_fit(board, shape):
    """The first (row, col), rows bottom up, where the shape fits on the dump's board."""
    cells = [(r, c) for r, line in enumerate(SHAPES[shape]) for c, ch in enumerate(line) if ch == '#']
    for row in range(9):
        for col in range(9):
            if all(row + r < 9 and col + c < 9 and board[row + r][col + c]['state'] == 0 for r, c in cells):
                return row, col
    return None


def finger_for(state, shape, row, col):
    """Where the finger lets go so that the piece's mask cell (0, 0) lands on (row, col)."""
    widest = max(line.count('#') for line in SHAPES[shape])
    origin = state['game']['board_origin']
    return (origin[0] + col * CELL_PITCH + widest / 5 / 2 * DROP_ANCHOR_FACTOR + 2,
            origin[1] + row * CELL_PITCH - DRAG_LIFT + 2)


def desktop_first_tray(seed):
    """The tray a first-run desktop player gets with --seed: the tutorial skipped, a new game."""
    work = tempfile.mkdtemp(prefix='ninefold-desktop-')
    try:
        dump = os.path.join(work, 'dump.json')
        script = os.path.join(work, 'script.txt')
        w, h = e2e.VISIBLE
        with open(script, 'w') as f:
            f.write('wait 1.5\ntap %g %g\nwait 1.5\ndump %s\n' % (0.9 * w, 0.965 * h, dump))
        subprocess.run([NINEFOLD, '--headless', '--mute', '--seed', str(seed), '--data-dir', os.path.join(work, 'data'),
                        '--script', script], check=True, capture_output=True, timeout=60)
        with open(dump) as f:
            state = json.load(f)
        assert state['scene'] == 'MainGame', state['scene']
        return [(t['shape'], t['color']) for t in state['game']['tray']]
    finally:
        shutil.rmtree(work, ignore_errors=True)


class SiteAndDesktopFixture:
    """The site served for the test class, beside the desktop program built."""

    @classmethod
    def setUpClass(cls):
        if not os.access(NINEFOLD, os.X_OK):
            raise AssertionError('%s is not built (scripts/test.sh builds it)' % NINEFOLD)
        cls.server = e2e.start_server()
        cls.url = cls.server.url

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()


class OneGameEverywhereTest(SiteAndDesktopFixture, unittest.TestCase):

    def play(self, seed):
        profile = tempfile.mkdtemp(prefix='ninefold-web-')
        b = e2e.Browser(profile, self.url + '?seed=%d' % seed)
        try:
            game = e2e.WebBuildTest.new_game(self, b)
            first = [(t['shape'], t['color']) for t in game['game']['tray']]
            for n in range(DROPS):
                # A new deal slides in from the right: the finger waits until it has arrived.
                game = b.wait_game_time(game['time'] + DEAL_SLIDE)
                slot, at = next((k, first_fit(game['game']['board'], t['shape']))
                                for k, t in enumerate(game['game']['tray']) if t['visible'])
                home = (e2e.TRAY_MIDDLE[0] + e2e.TRAY_SPACING * (slot - 1), e2e.TRAY_MIDDLE[1])
                b.drag(home, finger_for(game, game['game']['tray'][slot]['shape'], *at))
                game = b.wait_for('drop %d' % (n + 1), lambda s: s['game']['code'] and
                                  len(s['game']['code']) >= len(game['game']['code'] or '') and
                                  s['game']['score']['current'] > game['game']['score']['current'])
                # A new tray slides in before its pieces can be picked up.
                game = b.wait_for('the tray', lambda s: any(t['visible'] for t in s['game']['tray']))
            code = b.driver.execute_script('return Module.ninefoldGameCode()')
            return first, code, game
        finally:
            b.quit()
            shutil.rmtree(profile, ignore_errors=True)

    def test_the_browser_deals_and_scores_as_the_desktop(self):
        for seed in SEEDS:
            with self.subTest(seed=seed):
                first, code, game = self.play(seed)
                self.assertEqual(first, desktop_first_tray(seed))
                self.assertTrue(code, 'the page gives the game code')
                self.assertEqual(game['game']['code'], code)
                verified = subprocess.run([NINEFOLD, '--verify', code], capture_output=True, text=True, timeout=60)
                self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)
                self.assertEqual(verified.stdout,
                                 'score %d after %d drops, still playing\n' % (game['game']['score']['current'], DROPS))


if __name__ == '__main__':
    if len(sys.argv) < 2 or not os.path.isfile(os.path.join(sys.argv[1], 'index.html')):
        sys.exit(__doc__)
    e2e.SITE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
