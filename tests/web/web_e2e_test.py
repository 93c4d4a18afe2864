#!/usr/bin/python3
"""The browser build end to end, in Debian's headless Chromium driven by Selenium.

A first-run player plays the tutorial and places a piece with real touch events, pauses with the
back key, reloads and finds the same game; the page copes without IndexedDB, without WebGL and
with a corrupted stored settings file. Screenshots of the game and the menu land in
WEB_TEST_OUTPUT (default build/web-test/).

Usage: tests/web/web_e2e_test.py SITE_DIR   (the folder with index.html and ninefold.js)
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts'))
from devtools_browser import PHONE_VIEW, PHONE_VISIBLE, SCENE_FADE, TIMEOUT, Browser  # noqa: E402,F401

SITE = None
OUTPUT = os.environ.get('WEB_TEST_OUTPUT', os.path.join(os.path.dirname(__file__), '..', '..', 'build', 'web-test'))

# A 1080x1920 phone: 540x960 CSS pixels at a device pixel ratio of 2.
VIEW_W, VIEW_H, DPR = PHONE_VIEW
# The layout at that frame size (fixed height): the tutorial's release points below are for it.
VISIBLE = PHONE_VISIBLE
# Where the finger lets go so that each tutorial step's piece lands on its target cell: the
# target corner, plus the lift of the piece above the finger and its anchor (as the headless
# tutorial tests compute them).
TUTORIAL_RELEASE = {1: (334.0, 542.0), 2: (319.5, 484.0)}
# The game: the middle tray slot's resting place, and where its piece lands near cell (2, 2)
# of an empty board whatever its shape (within one cell, which still fits).
TRAY_MIDDLE = (319.5, 178.0)
GAME_CELL_PITCH = 58.0
TRAY_SPACING = 220.0
GAME_DROP_OFFSET = (87.0, -100.0)
# A one-cell piece lands on the cell whose corner is this far from the finger.
SINGLE_CELL_DROP_OFFSET = (29.0, -100.0)


def start_server():
    """The site served as scripts/web.sh serves it (types, compression, cache headers)."""
    import web_server
    return web_server.serve(SITE)


def screenshot(b, name):
    """The page as a PNG named `name` in WEB_TEST_OUTPUT."""
    return b.screenshot(os.path.join(OUTPUT, name))


class PageFixture:
    """The site served for the test class, and a fresh profile for each test, whose browsers
    (self.open) are closed after it."""

    @classmethod
    def setUpClass(cls):
        cls.server = start_server()
        cls.url = cls.server.url

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()

    def setUp(self):
        self.profile = tempfile.mkdtemp(prefix='ninefold-web-')
        self.browsers = []

    def tearDown(self):
        for b in self.browsers:
            b.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    def open(self, before_load=None, **view):
        b = Browser(self.profile, self.url, before_load, **view)
        self.browsers.append(b)
        return b


def filled(board):
    return sum(1 for row in board for cell in row if cell['state'])


class WebBuildTest(PageFixture, unittest.TestCase):
    def play_tutorial(self, b):
        state = b.wait_for_scene('TutorialScene')
        self.assertEqual(state['visible_size'], VISIBLE)
        for step in (1, 2):
            state = b.wait_for('tutorial step %d' % step,
                               lambda s: s.get('tutorial', {}).get('step') == step and not s['tutorial']['busy'])
            slot = state['tutorial']['active_slot']
            start = tuple(state['tutorial']['tray'][slot]['position'])
            b.drag(start, TUTORIAL_RELEASE[step])
            after = b.wait_for('the drop of step %d' % step,
                               lambda s: s.get('tutorial', {}).get('busy') or s.get('tutorial', {}).get('step', 0) > step
                               or s.get('scene') != 'TutorialScene')
            self.assertNotEqual(after.get('tutorial', {}).get('board'), state['tutorial']['board'],
                                'step %d: the drop was refused' % step)

    def audio_state(self, b):
        return b.driver.execute_script(
            'return Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"')

    def test_first_run_tutorial_game_pause_and_reload(self):
        b = self.open()
        b.wait_for_scene('TutorialScene')
        # The audio device opens in a frame with nothing else to do, or at the first gesture
        # (the tutorial's pointer never rests); browsers keep the sound off until a gesture (a
        # touch's release is one, its start is not).
        self.assertIn(self.audio_state(b), ('none', 'suspended'))
        self.play_tutorial(b)
        self.assertEqual(self.audio_state(b), 'running')
        # A first-run player goes from the tutorial straight into a new game.
        game = b.wait_for_scene('MainGame')
        game = b.wait_for('an empty board', lambda s: 'game' in s and s['game']['tray'][1]['visible'])
        self.assertEqual(filled(game['game']['board']), 0)
        self.assertEqual(game['game']['score']['current'], 0)

        origin = game['game']['board_origin']
        corner = (origin[0] + 2 * GAME_CELL_PITCH, origin[1] + 2 * GAME_CELL_PITCH)
        b.drag(TRAY_MIDDLE, (corner[0] + GAME_DROP_OFFSET[0], corner[1] + GAME_DROP_OFFSET[1]))
        placed = b.wait_for('the piece on the board', lambda s: filled(s.get('game', {}).get('board', [])) > 0)
        cells = filled(placed['game']['board'])
        self.assertFalse(placed['game']['tray'][1]['visible'], 'the placed piece left the tray')
        self.assertEqual(placed['game']['score']['current'], cells, 'one point a placed cell')
        self.assertIn('sfx_003.mp3', placed['sounds'])
        b.frames(30)
        screenshot(b, 'game.png')
        # Nothing moves on the game screen now: the frame loop has stopped and draws nothing.
        b.wait_for('the frame loop to stop', lambda s: not b.driver.execute_script('return Module.ninefoldLooping'))
        drawn = b.driver.execute_script('return Module.ninefoldFrames.count')
        b.frames(30)
        self.assertEqual(b.driver.execute_script('return Module.ninefoldFrames.count'), drawn)

        b.back_key()
        paused = b.wait_for('the pause menu', lambda s: s.get('game', {}).get('paused'))
        b.settle_storage()
        stored = b.stored_files()
        self.assertIn('/data/settings.json', stored)
        self.assertIn('/data/\\ada13.p', stored)
        self.assertEqual(len(stored['/data/\\ada13.p']), 684)

        b.driver.refresh()
        resumed = b.wait_for_scene('MainGame')
        resumed = b.wait_for('the saved game', lambda s: 'game' in s)
        self.assertEqual([[c['state'] for c in row] for row in resumed['game']['board']],
                         [[c['state'] for c in row] for row in paused['game']['board']])
        self.assertEqual(resumed['game']['score']['current'], paused['game']['score']['current'])
        self.assertEqual([t['shape'] for t in resumed['game']['tray']], [t['shape'] for t in paused['game']['tray']])

        # Back to the menu through the pause menu's home button.
        b.frames(20)
        b.back_key()
        menu = b.wait_for('the pause menu', lambda s: s.get('game', {}).get('paused') and 'pause_menu' in s)
        b.frames(40)
        menu = b.state()
        b.tap(tuple(menu['pause_menu']['buttons']['home']['shown_centre']))
        menu = b.wait_for_scene('MenuScene')
        b.frames(60)
        screenshot(b, 'menu.png')
        # No leaderboard is wired and the shipped app.json names no store page: neither button
        # is shown, and the tutorial button stands alone in the middle of the row.
        menu = b.state()
        self.assertIsNone(menu['menu']['leaderboard'])
        self.assertIsNone(menu['menu']['rate'])
        self.assertAlmostEqual(menu['menu']['tutorial'][0], menu['visible_size'][0] / 2, delta=0.5)
        self.assertEqual(b.notice(), '', 'no storage notice when IndexedDB works')
        self.assertFalse([l for l in b.console() if 'abort' in l.lower() or 'uncaught' in l.lower()])

    def place_a_piece(self, b, state):
        """Drags a tray piece to the first of a few board corners where it fits; the state after."""
        origin = state['game']['board_origin']
        cells = filled(state['game']['board'])
        slot = next(k for k, t in enumerate(state['game']['tray']) if t['visible'])
        home = (TRAY_MIDDLE[0] + TRAY_SPACING * (slot - 1), TRAY_MIDDLE[1])
        for row, col in ((2, 2), (6, 6), (0, 6), (6, 0), (0, 0)):
            b.drag(home, (origin[0] + col * GAME_CELL_PITCH + GAME_DROP_OFFSET[0],
                          origin[1] + row * GAME_CELL_PITCH + GAME_DROP_OFFSET[1]))
            b.frames(10)
            after = b.state()
            if filled(after['game']['board']) > cells:
                return after
        self.fail('no corner of the board took the piece')

    def test_a_hidden_page_saves_the_game_without_a_pause(self):
        b = self.open()
        game = self.place_a_piece(b, self.new_game(b))
        b.settle_storage()
        # The move is stored as it is made; the save a pause makes (which also submits the best
        # score) has not run yet.
        saves = lambda state: sum(c['method'] == 'submitScore' for c in state['java_calls'])
        before = saves(b.state())
        # The page is hidden (another tab, the phone's home screen): no pause, no frame after it.
        b.driver.execute_script(
            "Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});"
            "Object.defineProperty(document, 'hidden', {value: true, configurable: true});"
            "document.dispatchEvent(new Event('visibilitychange'));")
        b.settle_storage()
        self.assertEqual(saves(b.state()), before + 1, 'a hidden page did not save')
        stored = b.stored_files()
        self.assertEqual(len(stored.get('/data/\\ada13.p') or []), 684)
        self.assertFalse(game['game']['paused'])

        b.driver.refresh()
        resumed = b.wait_for_scene('MainGame')
        self.assertEqual(resumed['game']['board'], game['game']['board'])
        self.assertEqual(resumed['game']['score']['current'], game['game']['score']['current'])

    def test_without_indexeddb_the_game_plays_and_says_so_once(self):
        b = self.open("Object.defineProperty(window, 'indexedDB', { get: function() { return undefined; } });")
        state = b.wait_for_scene('TutorialScene')
        self.assertIn('progress will not be kept', b.notice())
        # Writes still succeed in memory, and the notice is not repeated or replaced.
        self.assertTrue(state['settings'].get('completedTutorial'))
        self.new_game(b)
        self.assertIn('progress will not be kept', b.notice())
        self.assertEqual(sum('saved data unavailable' in l for l in b.console()), 1)

    def test_a_full_indexeddb_loses_nothing_in_play_and_says_so_once(self):
        # Every write is refused, as when the quota is exceeded; reading works.
        b = self.open('''
            IDBObjectStore.prototype.put = function() {
              throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
            };''')
        game = self.place_a_piece(b, self.new_game(b))
        b.back_key()
        paused = b.wait_for('the pause', lambda s: s.get('game', {}).get('paused'))
        b.settle_storage()
        self.assertIn('progress will not be kept', b.notice())
        self.assertTrue(any('QuotaExceededError' in l for l in b.console()))
        # The game in memory is whole: the board, the score and the settings of this run.
        self.assertEqual(paused['game']['board'], game['game']['board'])
        self.assertEqual(paused['game']['score']['current'], game['game']['score']['current'])
        self.assertTrue(paused['settings']['iscontinue'])

    def test_without_webgl_the_software_renderer_draws(self):
        b = self.open('''
            var getContext = HTMLCanvasElement.prototype.getContext;
            HTMLCanvasElement.prototype.getContext = function(kind) {
              if (/webgl/.test(kind)) return null;
              return getContext.apply(this, arguments);
            };''')
        state = b.wait_for_scene('TutorialScene')
        b.frames(10)
        state = b.state()
        self.assertGreater(state['render']['draw_calls'], 0)
        self.assertTrue(any('window renderer: software' in l for l in b.console()), b.console())
        # The canvas shows the board, not black: sample its middle.
        colours = b.driver.execute_script('''
            var c = document.createElement('canvas'); c.width = Module.canvas.width; c.height = Module.canvas.height;
            var g = c.getContext('2d'); g.drawImage(Module.canvas, 0, 0);
            var d = g.getImageData(0, 0, c.width, c.height).data, lit = 0;
            for (var i = 0; i < d.length; i += 4 * 97) if (d[i] + d[i + 1] + d[i + 2] > 90) lit++;
            return lit;''')
        self.assertGreater(colours, 100)

    def test_without_webgl_the_game_screen_looks_as_with_it(self):
        # The software renderer blits and blends through SDL's generic blitters alone (the page's
        # build leaves out the hand-written ones): a swapped channel, a lost alpha or a blend
        # done wrong shows as a difference from the WebGL drawing of the same new game.
        no_webgl = '''
            var getContext = HTMLCanvasElement.prototype.getContext;
            HTMLCanvasElement.prototype.getContext = function(kind) {
              if (/webgl/.test(kind)) return null;
              return getContext.apply(this, arguments);
            };'''
        shots = []
        for before_load in (None, no_webgl):
            # At a pixel ratio of 1: at 2 the software renderer's frame fills only the canvas's
            # top-left quarter, a fault of the page's canvas sizing that this test leaves aside.
            b = Browser(tempfile.mkdtemp(prefix='ninefold-web-', dir=self.profile), self.url + '?seed=11',
                        before_load, view=(VIEW_W, VIEW_H, 1))
            self.browsers.append(b)
            self.new_game(b)
            b.frames(30)
            shots.append(b.pixels())
            screenshot(b, 'software-%s.png' % ('canvas' if before_load else 'webgl'))
            b.quit()
            self.browsers.remove(b)
        (w, h, gl_rows, bpp), (w2, h2, sw_rows, bpp2) = shots
        self.assertEqual((w, h), (w2, h2))
        total = far = 0
        for gl_row, sw_row in zip(gl_rows[::7], sw_rows[::7]):
            for x in range(0, w, 7):
                d = max(abs(gl_row[x * bpp + c] - sw_row[x * bpp2 + c]) for c in range(3))
                total += d
                far += d > 48
        samples = len(gl_rows[::7]) * len(range(0, w, 7))
        # Filtering and rounding differ between the two (a mean of a third of a step, 0.2 % of
        # pixels apart at the cells' edges); a wrong blend moves the board's cells, and a channel
        # order the tray's pieces (4 % of the screen), by far more.
        self.assertLess(total / samples, 2, 'mean difference %.2f' % (total / samples))
        self.assertLess(far / samples, 0.01, 'pixels far apart: %.4f' % (far / samples))

    def test_corrupted_settings_are_kept_aside(self):
        b = self.open()
        b.wait_for_scene('TutorialScene')
        b.settle_storage()
        # Replace the stored settings with bytes that are not JSON, as a damaged disk might.
        self.write_stored_file(b, '/data/settings.json', b'{"completedTutorial": tr')
        b.driver.refresh()
        # The settings read as empty: a first run again, with the bad file kept.
        b.wait_for('the splash to route', lambda s: s.get('scene') in ('TutorialScene', 'MenuScene', 'MainGame'))
        state = b.wait_for_scene('TutorialScene')
        b.settle_storage()
        stored = b.stored_files()
        self.assertIn('/data/settings.json.bad', stored)
        self.assertEqual(bytes(stored['/data/settings.json.bad']), b'{"completedTutorial": tr')
        self.assertTrue(json.loads(bytes(stored['/data/settings.json']))['completedTutorial'])
        self.assertTrue(state['settings']['completedTutorial'])

    # --- every move survives ---------------------------------------------------------------

    def new_game(self, b):
        """From a first run's tutorial to a new game, skipped."""
        b.wait_for_scene('TutorialScene')
        b.tap((0.9 * b.visible[0], 0.965 * b.visible[1]))  # SKIP: a new game
        b.wait_for_scene('MainGame')
        return b.wait_for('the deal', lambda s: all(t['visible'] for t in s['game']['tray']))

    def assert_same_game(self, state, expected):
        self.assertEqual(state['game']['board'], expected['game']['board'])
        self.assertEqual(state['game']['score']['current'], expected['game']['score']['current'])
        self.assertEqual([(t['shape'], t['visible']) for t in state['game']['tray']],
                         [(t['shape'], t['visible']) for t in expected['game']['tray']])

    def kill_browser(self, b):
        """Ends the browser at once, as the system does to a phone's browser, without closing."""
        subprocess.run(['pkill', '-9', '-f', 'user-data-dir=' + self.profile], check=False)
        time.sleep(0.5)
        try:
            b.driver.quit()
        except Exception:
            pass
        self.browsers.remove(b)

    def test_every_move_survives_a_reload_and_a_killed_browser(self):
        b = self.open()
        placed = self.place_a_piece(b, self.new_game(b))
        # No pause, no wait: the page goes away right after the move.
        b.driver.refresh()
        resumed = b.wait_for_scene('MainGame')
        self.assert_same_game(resumed, placed)

        b.frames(10)
        placed = self.place_a_piece(b, resumed)
        self.kill_browser(b)
        b = self.open()
        resumed = b.wait_for_scene('MainGame')
        self.assert_same_game(resumed, placed)

    def write_stored_file(self, b, path, data):
        """Replaces a file of the data dir in IndexedDB, as another tab's write would."""
        b.driver.execute_async_script('''
            var path = arguments[0], bytes = new Uint8Array(arguments[1]), done = arguments[2];
            var req = indexedDB.open('/data');
            req.onsuccess = function() {
              var db = req.result, tx = db.transaction(['FILE_DATA'], 'readwrite');
              var store = tx.objectStore('FILE_DATA');
              store.get('/data/settings.json').onsuccess = function(e) {
                var entry = e.target.result;
                store.put({ timestamp: new Date(), mode: entry.mode, contents: bytes }, path);
              };
              tx.oncomplete = function() { db.close(); done(); };
            };''', path, list(data))

    def open_before_a_praise(self, before_load=None):
        """A game whose next move (slot 0 onto the board's corner) clears a row and a column
        with praise; returns the page and the game's state."""
        b = self.open(before_load)
        self.new_game(b)
        b.back_key()
        b.wait_for('the pause', lambda s: s.get('game', {}).get('paused'))
        b.settle_storage()
        # A board one cell short of a row and a column: the single cell in slot 0 clears both.
        cells = [[(0, -1)] * 9 for _ in range(9)]
        for k in range(1, 9):
            cells[0][k] = (1, 2)
            cells[k][0] = (1, 4)
        tray = [(0, 3, 1), (7, 5, 1), (2, 6, 1)]
        data = b''.join(struct.pack('<ii', *cell) for row in cells for cell in row)
        data += b''.join(struct.pack('<iii', *slot) for slot in tray)
        # Written from another page of the site, so the game cannot save over it on its way out.
        b.driver.get(self.url + 'manifest.webmanifest')
        self.write_stored_file(b, '/data/\\ada13.p', data)
        b.driver.get(self.url)
        game = b.wait_for_scene('MainGame')
        self.assertEqual(filled(game['game']['board']), 16)
        return b, game

    def praise_move(self, b, game):
        origin = game['game']['board_origin']
        b.drag((TRAY_MIDDLE[0] - TRAY_SPACING, TRAY_MIDDLE[1]),
               (origin[0] + SINGLE_CELL_DROP_OFFSET[0], origin[1] + SINGLE_CELL_DROP_OFFSET[1]))

    def test_a_reload_during_a_praise_keeps_the_clear(self):
        b, game = self.open_before_a_praise()
        self.praise_move(b, game)
        praised = b.wait_for('the praise', lambda s: s.get('game', {}).get('praise'))
        b.driver.refresh()
        self.assertEqual(filled(praised['game']['board']), 0, 'the row and the column cleared')
        self.assertGreater(praised['game']['score']['current'], 1)
        resumed = b.wait_for_scene('MainGame')
        # Cells still flying off in the praise have their colour; the states are what was stored.
        states = lambda s: [[c['state'] for c in row] for row in s['game']['board']]
        self.assertEqual(states(resumed), states(praised))
        self.assertEqual(resumed['game']['score']['current'], praised['game']['score']['current'])
        self.assertEqual(resumed['game']['tray'], praised['game']['tray'])

    # --- the praise page comes after the first screen --------------------------------------

    def test_the_praise_page_comes_after_the_first_screen_and_shows(self):
        # Left out of the data pack: fetched once the routed screen is up, the one copy this
        # frame needs, and drawn by the praise. A page that cannot have any of its files plays on
        # and shows the praise without its image.
        offline = '''
            (function() {
              var real = window.fetch;
              window.fetch = function(what) {
                if (/effect[^\\/]*\\.png$/.test(String(what))) return Promise.reject(new TypeError('offline'));
                return real.apply(this, arguments);
              };
            })();'''
        with open(os.path.join(SITE, 'sw.js'), encoding='utf-8') as f:
            worker = f.read()
        draw_calls = {}
        for reachable in (True, False):
            with self.subTest(reachable=reachable):
                b, game = self.open_before_a_praise(None if reachable else offline)
                deadline = time.time() + TIMEOUT
                while True:
                    files = b.driver.execute_script(
                        'var f = Module.ninefoldSiteFiles || {}, n = Object.keys(f);'
                        'return n.length && n.every(function(k) { return f[k] !== "fetching"; }) ? f : null;')
                    if files or time.time() > deadline:
                        break
                    time.sleep(0.05)
                self.assertTrue(files, 'the praise page was never asked for')
                held = b.driver.execute_script(
                    'return FS.readdir("/assets/img4x").filter(function(n) { return /^effect.*png$/.test(n); })')
                if reachable:
                    self.assertEqual(len(files), 1, files)
                    name, state = next(iter(files.items()))
                    self.assertEqual(state, 'came')
                    self.assertEqual(held, [name], 'the data pack holds the praise page')
                    # A phone of 1080x1920 shows the page smaller than the artwork.
                    self.assertNotEqual(name, 'effect.png')
                    self.assertIn('"%s"' % name, worker, 'the worker does not know the file')
                else:
                    self.assertEqual(held, [])
                    self.assertTrue(all(v == 'failed' for v in files.values()), files)
                    self.assertIn('effect.png', files, 'the page itself was not tried')
                self.praise_move(b, game)
                draw_calls[reachable] = b.driver.execute_async_script('''
                    var done = arguments[0], most = 0, start = performance.now();
                    (function watch() {
                      most = Math.max(most, JSON.parse(Module.ninefoldState()).render.draw_calls);
                      if (performance.now() - start > 1500) return done(most);
                      requestAnimationFrame(watch);
                    })();''')
                praised = b.wait_for('the praise', lambda s: s.get('game', {}).get('praise'))
                self.assertEqual(filled(praised['game']['board']), 0)
                # The next page starts afresh: a first run in a profile of its own.
                for browser in self.browsers:
                    browser.quit()
                self.browsers = []
                shutil.rmtree(self.profile, ignore_errors=True)
                self.profile = tempfile.mkdtemp(prefix='ninefold-web-')
        self.assertGreater(draw_calls[True], draw_calls[False], 'the praise drew no image of its own')

    # --- the frame follows the window ------------------------------------------------------

    def turn_bar(self, b):
        """The bar that asks to turn the phone upright, if shown: [left, width] in CSS pixels."""
        return b.js('var t = document.getElementById("turn"), r = t.getBoundingClientRect();'
                    'return t.style.display === "block" ? [r.left, r.width] : null;')

    def test_turned_upright_the_game_fills_the_width(self):
        # Opened on its side, a phone shows the upright frame letterboxed and asks to be turned.
        b = self.open(view=(844, 390, 3))
        b.wait_for_scene('TutorialScene')
        # The bar fills the margin left of the upright frame: 390 * 9 / 16 CSS pixels wide in the
        # middle, at the device's whole pixels.
        bar = self.turn_bar(b)
        self.assertIsNotNone(bar, 'no bar asks to turn the phone')
        self.assertEqual(bar[0], 0)
        self.assertAlmostEqual(bar[1], (844 - 390 * 9 / 16) / 2, delta=1)
        game = self.new_game(b)

        b.set_view(390, 844, 3)
        upright = b.wait_for('the upright layout', lambda s: s['visible_size'][1] > 1200)
        upright = b.wait_game_time(upright['time'] + 0.5)
        # As if opened upright: 390x844 CSS pixels at 3 is past 2:1, the fixed-width band.
        self.assertEqual(upright['visible_size'][0], 640)
        self.assertAlmostEqual(upright['visible_size'][1], 640 * 2532 / 1170, delta=1)
        self.assert_same_game(upright, game)
        self.assertIsNone(self.turn_bar(b))
        # The tray's right piece is under the finger where it is drawn.
        right = (upright['visible_size'][0] / 2 + TRAY_SPACING, TRAY_MIDDLE[1] + 140)
        b.touch('touchStart', right)
        b.frames(3)
        held = b.state()
        self.assertEqual(held['game']['drag_slot'], 2)
        b.touch('touchEnd', right)
        # Turned on its side again in the game: the upright frame comes back, and so does the bar.
        b.set_view(844, 390, 3)
        b.wait_for('the upright frame on its side', lambda s: s['visible_size'][1] < 1200)
        b.wait('return document.getElementById("turn").style.display === "block"', 'the bar that asks to turn it')
        self.assertAlmostEqual(self.turn_bar(b)[1], (844 - 390 * 9 / 16) / 2, delta=1)

    def test_a_narrowed_desktop_window_has_no_stale_bars(self):
        b = self.open(view=(1200, 800, 1), mobile=False)
        self.new_game(b)
        # A wide desktop window is no phone on its side: its frame is its own, and no bar shows.
        self.assertIsNone(self.turn_bar(b))
        b.set_view(540, 960, 1, mobile=False)
        narrow = b.wait_for('the narrow layout', lambda s: s['visible_size'][1] > 1100)
        b.frames(5)
        self.assertAlmostEqual(narrow['visible_size'][0], 639, delta=1)
        # The backdrop (never black in either theme) reaches every edge of the page: no black bars
        # are left from the wide window.
        screenshot(b, 'narrowed.png')
        width, height, rows, bpp = b.pixels()
        edges = [(1, height // 2), (width - 2, height // 2), (width // 2, 1), (width // 2, height - 2)]
        for x, y in edges:
            self.assertGreater(sum(rows[y][x * bpp:x * bpp + 3]), 20, 'black at %d,%d of %dx%d' % (x, y, width, height))

    # --- the browser's back ----------------------------------------------------------------

    def test_two_backs_on_the_menu_leave_the_page_and_one_leaves_it_working(self):
        # A deployment that wired a web leaderboard: its button shows and reaches it.
        b = self.open('''
            window.ninefoldLeaderboard = {
              calls: [],
              signIn: function() { this.calls.push('signIn'); },
              submitScore: function(id, score) { this.calls.push('submit ' + id + ' ' + score); },
              show: function(id) { this.calls.push('show ' + id); },
            };''')
        entries = b.driver.execute_script('return history.length')
        self.new_game(b)
        # In a game the page asks to keep the screen awake, and its bar takes the night theme.
        page = lambda: b.driver.execute_script(
            'return [Module.ninefoldAwake, document.querySelector("meta[name=theme-color]").content]')
        self.assertEqual(page(), [True, '#180024'])
        b.driver.refresh()
        b.wait_for_scene('MainGame')
        self.assertEqual(b.driver.execute_script('return history.length'), entries, 'one entry of our own')
        b.back_key()
        paused = b.wait_for('the pause menu', lambda s: s.get('game', {}).get('paused') and 'pause_menu' in s)
        b.frames(40)
        b.tap(tuple(b.state()['pause_menu']['buttons']['home']['shown_centre']))
        menu = b.wait_for_scene('MenuScene')
        self.assertEqual(page()[0], False, 'the menu lets the screen sleep')
        self.assertIsNotNone(menu['menu']['leaderboard'])
        b.tap(tuple(menu['menu']['leaderboard']))
        b.frames(3)
        self.assertIn('signIn', b.driver.execute_script('return window.ninefoldLeaderboard.calls'))

        b.back_key()
        once = b.state()
        self.assertEqual(once['scene'], 'MenuScene')
        self.assertTrue(once['menu']['listening'])
        self.assertGreater(once['menu']['play_actions'], 0, 'the Play button still pulses')
        b.back_key()
        deadline = time.time() + TIMEOUT
        while time.time() < deadline and b.driver.current_url.startswith(self.url):
            time.sleep(0.1)
        self.assertFalse(b.driver.current_url.startswith(self.url), 'the page was left')
        # Coming back continues the game paused before the menu.
        b.driver.get(self.url)
        b.wait_for_scene('MainGame')

    # --- the page fails clearly ------------------------------------------------------------

    def test_indexeddb_that_answers_late_is_not_waited_for_nor_used(self):
        b = self.open()
        self.place_a_piece(b, self.new_game(b))
        b.settle_storage()
        b.quit()
        self.browsers.remove(b)
        # IndexedDB answers, but only after 8 s.
        b = self.open('''
            var open = IDBFactory.prototype.open;
            IDBFactory.prototype.open = function() {
              var real = open.apply(this, arguments), late = {};
              real.onupgradeneeded = function(e) { if (late.onupgradeneeded) late.onupgradeneeded(e); };
              real.onsuccess = function() {
                setTimeout(function() { late.result = real.result; if (late.onsuccess) late.onsuccess(); }, 8000);
              };
              return late;
            };''')
        started = time.time()
        b.wait_for_scene('TutorialScene')
        self.assertLess(time.time() - started, 9)
        self.assertIn('progress will not be kept', b.notice())
        time.sleep(max(0, started + 9.5 - time.time()))
        files = b.driver.execute_script('return Module.ninefoldDataFiles()')
        self.assertNotIn('\\ada13.p', files, 'the late answer put the old saved game under the new run')
        self.assertEqual(b.driver.execute_script('return Module.ninefoldStorage'), 'unavailable')
        self.assertEqual(sum('saved data unavailable' in l for l in b.console()), 1)

    def test_a_page_that_cannot_draw_says_so(self):
        cases = {
            'no renderer': 'return null;',
            'getContext throws': 'throw new Error("GPU process unavailable");',
        }
        for name, body in cases.items():
            with self.subTest(name):
                b = self.open('''
                    HTMLCanvasElement.prototype.getContext = function() { %s };''' % body)
                deadline = time.time() + TIMEOUT
                text = ''
                while time.time() < deadline and not text:
                    text = b.driver.execute_script(
                        'var e = document.getElementById("error"); return e.style.display === "block" ? e.textContent : ""')
                    time.sleep(0.1)
                self.assertIn('cannot draw the game', text)
                self.assertNotIn('connection', text)
                b.quit()
                self.browsers.remove(b)

    # --- seeded runs ------------------------------------------------------------------------

    def test_a_seed_in_the_address_deals_the_same_pieces(self):
        deals = []
        for _ in range(2):
            profile = tempfile.mkdtemp(prefix='ninefold-web-')
            b = Browser(profile, self.url + '?seed=4242')
            try:
                game = self.new_game(b)
                deals.append([(t['shape'], t['color']) for t in game['game']['tray']])
            finally:
                b.quit()
                shutil.rmtree(profile, ignore_errors=True)
        self.assertEqual(deals[0], deals[1])


if __name__ == '__main__':
    if len(sys.argv) < 2 or not os.path.isfile(os.path.join(sys.argv[1], 'index.html')):
        sys.exit(__doc__)
    SITE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
