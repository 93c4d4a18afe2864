#!/usr/bin/python3
"""The browser build end to end, in Debian's headless Chromium driven by Selenium.

A first-run player plays the tutorial and places a piece with real touch events, pauses with the
back key, reloads and finds the same game; the page copes without IndexedDB, without WebGL and
with a corrupted stored settings file. Screenshots of the game and the menu land in
WEB_TEST_OUTPUT (default build/web-test/).

Usage: tests/web/web_e2e_test.py SITE_DIR   (the folder with index.html and ninefold.js)
"""
import functools
import http.server
import json
import os
import shutil
import sys
import tempfile
import threading
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

SITE = None
OUTPUT = os.environ.get('WEB_TEST_OUTPUT', os.path.join(os.path.dirname(__file__), '..', '..', 'build', 'web-test'))

# A 1080x1920 phone: 540x960 CSS pixels at a device pixel ratio of 2.
VIEW_W, VIEW_H, DPR = 540, 960, 2
# The layout at that frame size (fixed height): the tutorial's release points below are for it.
VISIBLE = [639.0, 1136.0]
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
TIMEOUT = 20.0
SCENE_FADE = 0.6


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def start_server():
    handler = functools.partial(QuietHandler, directory=SITE)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Browser:
    """One headless Chromium with its own profile; the profile outlives reloads."""

    def __init__(self, profile, url, before_load=None):
        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        for flag in ['--headless=new', '--enable-unsafe-swiftshader', '--user-data-dir=' + profile,
                     '--no-first-run', '--disable-background-networking', '--disable-component-update',
                     '--disable-sync']:
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument('--no-sandbox')
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        self.driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
        self.driver.set_script_timeout(TIMEOUT)
        self.cdp('Emulation.setDeviceMetricsOverride',
                 {'width': VIEW_W, 'height': VIEW_H, 'deviceScaleFactor': DPR, 'mobile': True})
        self.cdp('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
        if before_load:
            self.cdp('Page.addScriptToEvaluateOnNewDocument', {'source': before_load})
        self.logs = []
        self.driver.get(url)

    def cdp(self, command, args):
        return self.driver.execute_cdp_cmd(command, args)

    def quit(self):
        self.driver.quit()

    def console(self):
        self.logs += [entry['message'] for entry in self.driver.get_log('browser')]
        return self.logs

    def state(self):
        text = self.driver.execute_script(
            'return window.Module && Module.ninefoldState ? Module.ninefoldState() : null')
        return json.loads(text) if text else {}

    def wait_for(self, what, check):
        deadline = time.time() + TIMEOUT
        state = {}
        while time.time() < deadline:
            state = self.state()
            if check(state):
                return state
            time.sleep(0.05)
        raise AssertionError('timed out waiting for %s; last state: %s' % (what, json.dumps(state)[:2000]))

    def wait_for_scene(self, scene):
        """The scene on screen and taking input: a screen fades in (0.5 s at most), input off."""
        state = self.wait_for(scene, lambda s: s.get('scene') == scene)
        return self.wait_game_time(state['time'] + SCENE_FADE)

    def wait_game_time(self, time_reached):
        return self.wait_for('game time %.2f' % time_reached, lambda s: s.get('time', 0) >= time_reached)

    def frames(self, n=3):
        """Lets the page draw n more frames."""
        self.driver.execute_async_script(
            'var n = arguments[0], done = arguments[1];'
            'function next() { if (n-- <= 0) return done(); requestAnimationFrame(next); } next();', n)

    def to_css(self, point):
        """Design units (y up) to CSS pixels of the page, through the letterboxed frame."""
        rect = self.driver.execute_script(
            'var r = Module.canvas.getBoundingClientRect(); return [r.left, r.top, r.width, r.height];')
        vw, vh = VISIBLE
        scale = min(rect[2] / vw, rect[3] / vh)
        left = rect[0] + (rect[2] - vw * scale) / 2
        top = rect[1] + (rect[3] - vh * scale) / 2
        return left + point[0] * scale, top + (vh - point[1]) * scale

    def touch(self, kind, point, finger=1):
        x, y = self.to_css(point)
        points = [] if kind == 'touchEnd' else [{'x': x, 'y': y, 'id': finger}]
        self.cdp('Input.dispatchTouchEvent', {'type': kind, 'touchPoints': points})

    def drag(self, start, end, steps=12):
        """A finger pressed at start, moved to end over a few frames, and lifted."""
        self.touch('touchStart', start)
        self.frames(2)
        for i in range(1, steps + 1):
            f = i / steps
            self.touch('touchMove', (start[0] + (end[0] - start[0]) * f, start[1] + (end[1] - start[1]) * f))
            self.frames(1)
        self.touch('touchEnd', end)
        self.frames(3)

    def tap(self, point):
        self.touch('touchStart', point)
        self.frames(2)
        self.touch('touchEnd', point)
        self.frames(2)

    def back_key(self):
        for kind in ('rawKeyDown', 'keyUp'):
            self.cdp('Input.dispatchKeyEvent', {'type': kind, 'key': 'Escape', 'code': 'Escape',
                                                'windowsVirtualKeyCode': 27, 'nativeVirtualKeyCode': 27})
        self.frames(3)

    def settle_storage(self):
        """Waits until every queued IndexedDB write of the page has completed."""
        self.driver.execute_async_script(
            'var done = arguments[0];'
            '(Module.ninefoldPersistQueue || Promise.resolve()).then(function() { done(); });')

    def stored_files(self):
        """The data dir as IndexedDB holds it: path -> bytes (as a list of numbers)."""
        return self.driver.execute_async_script('''
            var done = arguments[0];
            var req = indexedDB.open('/data');
            req.onerror = function() { done(null); };
            req.onsuccess = function() {
              var db = req.result, out = {};
              var cursor = db.transaction(['FILE_DATA']).objectStore('FILE_DATA').openCursor();
              cursor.onsuccess = function(e) {
                var c = e.target.result;
                if (!c) { db.close(); return done(out); }
                out[c.key] = c.value.contents ? Array.from(c.value.contents) : null;
                c.continue();
              };
            };''')

    def notice(self):
        return self.driver.execute_script(
            'var n = document.getElementById("notice");'
            'return n.style.display === "none" ? "" : n.textContent;')

    def screenshot(self, name):
        os.makedirs(OUTPUT, exist_ok=True)
        path = os.path.join(OUTPUT, name)
        self.driver.save_screenshot(path)
        return path


def filled(board):
    return sum(1 for row in board for cell in row if cell['state'])


class WebBuildTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = start_server()
        cls.url = 'http://127.0.0.1:%d/' % cls.server.server_address[1]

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

    def open(self, before_load=None):
        b = Browser(self.profile, self.url, before_load)
        self.browsers.append(b)
        return b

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
        # The audio device opens at the first sound, so start-up makes no audio context; browsers
        # then keep it off until a gesture (a touch's release is one, its start is not).
        self.assertEqual(self.audio_state(b), 'none')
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
        b.screenshot('game.png')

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
        b.screenshot('menu.png')
        # The store page: recorded as a Java call that found nothing; the shipped app.json names
        # no page, so no tab opens.
        b.tap(tuple(menu['menu']['rate']))
        rated = b.wait_for('the store call', lambda s: any(c['method'] == 'openStore' for c in s.get('java_calls', [])))
        self.assertFalse([c for c in rated['java_calls'] if c['found']])
        self.assertEqual(len(b.driver.window_handles), 1)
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

    def test_two_tabs_keep_whole_files_and_the_last_write_wins(self):
        b = self.open()
        b.wait_for_scene('TutorialScene')
        b.tap((0.9 * VISIBLE[0], 0.965 * VISIBLE[1]))  # SKIP: a new game
        first = b.wait_for_scene('MainGame')
        first = self.place_a_piece(b, first)
        b.back_key()
        b.wait_for('the pause', lambda s: s.get('game', {}).get('paused'))
        b.settle_storage()
        first_tab = b.driver.current_window_handle

        # A second tab of the same profile continues that game, moves on and saves.
        b.driver.switch_to.new_window('tab')
        b.driver.get(self.url)
        second = b.wait_for_scene('MainGame')
        self.assertEqual(second['game']['board'], first['game']['board'])
        b.frames(20)
        second = self.place_a_piece(b, second)
        b.back_key()
        second = b.wait_for('the pause', lambda s: s.get('game', {}).get('paused'))
        b.settle_storage()
        b.driver.close()
        b.driver.switch_to.window(first_tab)
        b.settle_storage()

        # The first tab's older game may have saved again on the way; whichever tab wrote last,
        # a reload finds one tab's whole game, with its score.
        b.driver.refresh()
        reloaded = b.wait_for_scene('MainGame')
        stored = b.stored_files()
        self.assertEqual(len(stored['/data/\\ada13.p']), 684)
        boards = [first['game']['board'], second['game']['board']]
        self.assertIn(reloaded['game']['board'], boards)
        writer = boards.index(reloaded['game']['board'])
        self.assertEqual(reloaded['game']['score']['current'], [first, second][writer]['game']['score']['current'])

    def test_a_hidden_page_saves_the_game_without_a_pause(self):
        b = self.open()
        b.wait_for_scene('TutorialScene')
        b.tap((0.9 * VISIBLE[0], 0.965 * VISIBLE[1]))  # SKIP: a new game
        game = b.wait_for_scene('MainGame')
        game = self.place_a_piece(b, game)
        b.settle_storage()
        self.assertNotIn('/data/\\ada13.p', b.stored_files(), 'saved before the page was hidden')
        # The page is hidden (another tab, the phone's home screen): no pause, no frame after it.
        b.driver.execute_script(
            "Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});"
            "Object.defineProperty(document, 'hidden', {value: true, configurable: true});"
            "document.dispatchEvent(new Event('visibilitychange'));")
        b.settle_storage()
        stored = b.stored_files()
        self.assertEqual(len(stored.get('/data/\\ada13.p') or []), 684, 'a hidden page did not save')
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
        b.back_key()
        self.assertIn('progress will not be kept', b.notice())
        self.assertEqual(sum('saved data unavailable' in l for l in b.console()), 1)

    def test_a_full_indexeddb_loses_nothing_in_play_and_says_so_once(self):
        # Every write is refused, as when the quota is exceeded; reading works.
        b = self.open('''
            IDBObjectStore.prototype.put = function() {
              throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
            };''')
        b.wait_for_scene('TutorialScene')
        b.tap((0.9 * VISIBLE[0], 0.965 * VISIBLE[1]))  # SKIP: a new game
        game = b.wait_for_scene('MainGame')
        game = self.place_a_piece(b, game)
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

    def test_corrupted_settings_are_kept_aside(self):
        b = self.open()
        b.wait_for_scene('TutorialScene')
        b.settle_storage()
        # Replace the stored settings with bytes that are not JSON, as a damaged disk might.
        b.driver.execute_async_script('''
            var done = arguments[0];
            var req = indexedDB.open('/data');
            req.onsuccess = function() {
              var db = req.result, tx = db.transaction(['FILE_DATA'], 'readwrite');
              var store = tx.objectStore('FILE_DATA');
              store.get('/data/settings.json').onsuccess = function(e) {
                var entry = e.target.result;
                entry.contents = new TextEncoder().encode('{"completedTutorial": tr');
                entry.timestamp = new Date();
                store.put(entry, '/data/settings.json');
              };
              tx.oncomplete = function() { db.close(); done(); };
            };''')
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


if __name__ == '__main__':
    if len(sys.argv) < 2 or not os.path.isfile(os.path.join(sys.argv[1], 'ninefold.js')):
        sys.exit(__doc__)
    SITE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
