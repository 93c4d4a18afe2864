#!/usr/bin/python3
"""A lost WebGL context in Debian's headless Chromium, driven by Selenium.

The context is taken away with WEBGL_lose_context. Given back, the canvas shows the board again
(sampled from the page's screenshot, what a player sees) and the game still takes a piece; never
given back, the page says so and the game is saved in IndexedDB (a reload continues it), and a
context given back later still brings the game back.

Usage: tests/web/web_context_test.py SITE_DIR   (the folder with index.html and ninefold.js)
"""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_e2e_test as e2e  # noqa: E402  (the server, the browser and the game's positions)

# Time for a restore to be asked for after the loss: the browser gives a context back only
# after the loss event has been handled.
RESTORE_AFTER = 0.3
# The page gives up on the context after this long (GraphicsRestore::kGiveUpMs).
GIVE_UP = 3.0
GONE_MESSAGE = 'graphics away'

LOSE = '''
    var gl = Module.ctx;
    window.ninefoldLoseContext = gl && gl.getExtension('WEBGL_lose_context');
    if (!window.ninefoldLoseContext) return false;
    window.ninefoldLoseContext.loseContext();
    return true;'''
RESTORE = '''
    window.ninefoldRestoredAt = performance.now();
    window.ninefoldLoseContext.restoreContext();'''


def screen(b):
    """Every 97th pixel of the page as the player sees it (a screenshot), as 0xBBGGRR."""
    shot = b.cdp('Page.captureScreenshot', {'format': 'png'})['data']
    return b.driver.execute_async_script('''
        var done = arguments[1], img = new Image();
        img.onload = function() {
          var c = document.createElement('canvas'); c.width = img.width; c.height = img.height;
          var g = c.getContext('2d'); g.drawImage(img, 0, 0);
          var d = g.getImageData(0, 0, c.width, c.height).data, out = [];
          for (var i = 0; i < d.length; i += 4 * 97) out.push(d[i] | d[i + 1] << 8 | d[i + 2] << 16);
          done(out);
        };
        img.onerror = function() { done(null); };
        img.src = 'data:image/png;base64,' + arguments[0];''', shot)


def lit(pixels):
    return sum(1 for p in pixels if (p & 255) + (p >> 8 & 255) + (p >> 16 & 255) > 90)


class ContextLossTest(e2e.PageFixture, unittest.TestCase):
    place_a_piece = e2e.WebBuildTest.place_a_piece

    def new_game(self):
        b = self.open()
        b.wait_for_scene('TutorialScene')
        b.tap((0.9 * e2e.VISIBLE[0], 0.965 * e2e.VISIBLE[1]))  # SKIP: a new game
        state = b.wait_for_scene('MainGame')
        state = b.wait_for('the tray', lambda s: 'game' in s and s['game']['tray'][1]['visible'])
        b.frames(30)
        return b, state

    def lose(self, b):
        self.assertTrue(b.driver.execute_script(LOSE), 'no WEBGL_lose_context: the page is not on WebGL')
        # The canvas goes blank: the loss is real, and a screen that shows the board later was drawn again.
        deadline = time.time() + e2e.TIMEOUT
        while lit(screen(b)) > 10:
            self.assertLess(time.time(), deadline, 'the canvas still shows the game after the loss')
            time.sleep(0.05)

    def drawn_after_restore(self, b):
        """Waits for the first frame drawn after restoreContext(); milliseconds it took."""
        deadline = time.time() + e2e.TIMEOUT
        while time.time() < deadline:
            took = b.driver.execute_script(
                'var f = Module.ninefoldFrames;'
                'return f && f.last > window.ninefoldRestoredAt ? f.last - window.ninefoldRestoredAt : null;')
            if took is not None:
                return took
            time.sleep(0.02)
        self.fail('no frame drawn after the context came back')

    def error_message(self, b):
        return b.driver.execute_script(
            'var e = document.getElementById("error"); return e.style.display === "block" ? e.textContent : "";')

    def assert_page_healthy(self, b):
        self.assertFalse([l for l in b.console() if 'abort' in l.lower() or 'uncaught' in l.lower()], b.console())

    def test_a_lost_context_comes_back_and_the_game_plays_on(self):
        b, state = self.new_game()
        before = screen(b)
        self.assertGreater(lit(before), 100, 'the board is drawn to begin with')
        self.lose(b)
        time.sleep(RESTORE_AFTER)
        b.driver.execute_script(RESTORE)
        took = self.drawn_after_restore(b)
        print('\nfirst frame %.0f ms after the context came back' % took, file=sys.stderr)
        b.frames(5)
        after = screen(b)
        self.assertEqual(sum(1 for x, y in zip(before, after) if x != y), 0, 'the board is drawn as before the loss')
        self.assertEqual(self.error_message(b), '')

        # Touches still reach the game, and what they change is drawn.
        placed = self.place_a_piece(b, b.state())
        self.assertGreater(e2e.filled(placed['game']['board']), e2e.filled(state['game']['board']))
        b.frames(30)
        shown = screen(b)
        self.assertNotEqual(shown, after, 'the placed piece is drawn')
        # A second loss comes back the same way.
        self.lose(b)
        time.sleep(RESTORE_AFTER)
        b.driver.execute_script(RESTORE)
        self.drawn_after_restore(b)
        b.frames(5)
        self.assertEqual(screen(b), shown)
        self.assert_page_healthy(b)

    def test_a_context_that_never_comes_back_says_so_and_the_game_is_saved(self):
        b, state = self.new_game()
        placed = self.place_a_piece(b, state)
        board = [[c['state'] for c in row] for row in placed['game']['board']]
        self.lose(b)
        lost_at = time.time()
        deadline = lost_at + e2e.TIMEOUT
        while GONE_MESSAGE not in self.error_message(b):
            self.assertLess(time.time(), deadline, 'no message that the graphics are gone')
            time.sleep(0.05)
        self.assertGreater(time.time() - lost_at, GIVE_UP - 0.5, 'given up before the browser had a chance')
        b.settle_storage()
        stored = b.stored_files()
        self.assertEqual(len(stored.get('/data/\\ada13.p') or []), 684, 'the saved game is in IndexedDB')
        self.assertTrue(b.state()['settings'].get('iscontinue'))
        # The game waits in the background: no time passes in it.
        waited = b.state()['time']
        time.sleep(0.5)
        self.assertEqual(b.state()['time'], waited)

        # Given back after all, the game comes back with it.
        b.driver.execute_script(RESTORE)
        self.drawn_after_restore(b)
        b.wait_for('the game running again', lambda s: s['time'] > waited)
        self.assertEqual(self.error_message(b), '')
        b.frames(5)
        self.assertGreater(lit(screen(b)), 100)
        self.assert_page_healthy(b)

        # A reload, as the message says, continues the saved game.
        b.driver.refresh()
        resumed = b.wait_for_scene('MainGame')
        resumed = b.wait_for('the saved game', lambda s: 'game' in s)
        self.assertEqual([[c['state'] for c in row] for row in resumed['game']['board']], board)


if __name__ == '__main__':
    if len(sys.argv) < 2 or not os.path.isfile(os.path.join(sys.argv[1], 'index.html')):
        sys.exit(__doc__)
    e2e.SITE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
