#!/usr/bin/python3
"""Sessions and games across hosts: a browser session's recording replays headless on the desktop
to the state the page ended in; a seeded game continued after a reload deals as if never stopped;
a shared game (?game=CODE) replays on the board touching nothing stored; today's game (?daily)
keeps its own files beside the ordinary game's.

Usage: tests/web/web_replay_test.py SITE_DIR   (needs build/release/host/ninefold beside it)
"""
import datetime
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_e2e_test as e2e  # noqa: E402  (the server, the browser and the game's positions)
import web_one_game_test as one  # noqa: E402  (where a finger drops a piece on a cell)

NINEFOLD = one.NINEFOLD
SLIDE_IN = 0.6


def drop_first_fitting(test, b, game, slot=None, at=None):
    """Drops the first piece of the tray (or the one in `slot`) on its first free place (or `at`);
    the state once it landed."""
    if slot is None:
        slot, at = next((k, one.first_fit(game['game']['board'], t['shape']))
                        for k, t in enumerate(game['game']['tray']) if t['visible'])
    home = (e2e.TRAY_MIDDLE[0] + e2e.TRAY_SPACING * (slot - 1), e2e.TRAY_MIDDLE[1])
    b.drag(home, one.finger_for(game, game['game']['tray'][slot]['shape'], *at))
    before = game['game']['score']['current']
    game = b.wait_for('the drop', lambda s: s.get('game') and s['game']['score']['current'] > before)
    # A new tray slides in before its pieces can be picked up.
    return b.wait_game_time(game['time'] + SLIDE_IN)


class ReplayAcrossHostsTest(one.SiteAndDesktopFixture, unittest.TestCase):
    def setUp(self):
        self.profile = tempfile.mkdtemp(prefix='ninefold-web-')
        self.work = tempfile.mkdtemp(prefix='ninefold-replay-')
        self.browsers = []

    def tearDown(self):
        for b in self.browsers:
            b.quit()
        shutil.rmtree(self.profile, ignore_errors=True)
        shutil.rmtree(self.work, ignore_errors=True)

    def open(self, query=''):
        b = e2e.Browser(self.profile, self.url + query)
        self.browsers.append(b)
        return b

    def replay_on_desktop(self, script):
        path = os.path.join(self.work, 'session.txt')
        with open(path, 'w') as f:
            f.write(script)
        data = os.path.join(self.work, 'data-%d' % len(os.listdir(self.work)))
        dump = os.path.join(self.work, 'dump.json')
        run = subprocess.run([NINEFOLD, '--headless', '--mute', '--data-dir', data, '--script', path,
                              '--dump-state', dump], capture_output=True, text=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(dump) as f:
            return json.load(f)

    def test_a_browser_session_replays_on_the_desktop_to_the_same_state(self):
        # A first session leaves a saved game; the page reloaded records from there, so its
        # recording has to carry the data dir it started from.
        b = self.open()
        game = drop_first_fitting(self, b, e2e.WebBuildTest.new_game(self, b))
        b.settle_storage()
        b.driver.refresh()
        game = b.wait_for_scene('MainGame')
        for _ in range(2):
            game = drop_first_fitting(self, b, game)
        b.back_key()  # the pause menu, and a save
        b.wait_for('the pause', lambda s: s['game']['paused'])
        b.frames(20)
        session = json.loads(b.driver.execute_script('return UTF8ToString(Module._ninefold_recording(1))'))
        script, played = session['script'], session['state']
        self.assertIn('\nclock ', script)
        self.assertIn('\nscreen 1080x1920\n', script)
        self.assertIn('\ndata-file \\ada13.p ', script)
        self.assertIn('\ndata-file settings.json ', script)
        # The same recording, brought up to the time it is asked for.
        self.assertTrue(b.driver.execute_script('return Module.ninefoldRecording()').startswith(script))

        replayed = self.replay_on_desktop(script)
        self.assertEqual(replayed['scene'], played['scene'])
        for part in ('board', 'tray', 'score', 'state', 'paused', 'code'):
            self.assertEqual(replayed['game'][part], played['game'][part], part)
        for part in ('time', 'settings', 'sounds', 'events'):
            self.assertEqual(replayed[part], played[part], part)

    def test_a_seeded_game_continued_after_a_reload_deals_as_if_never_stopped(self):
        drops = 7  # through two deals of three
        b = self.open('?seed=99')
        game = e2e.WebBuildTest.new_game(self, b)
        for n in range(drops):
            game = drop_first_fitting(self, b, game)
            if n in (1, 4):  # mid-tray and just after a deal
                b.settle_storage()
                b.driver.refresh()
                game = b.wait_for_scene('MainGame')
        interrupted, tray = game['game']['code'], game['game']['tray']

        # The same drops in one page that never reloaded.
        shutil.rmtree(self.profile, ignore_errors=True)
        b = self.open('?seed=99')
        game = e2e.WebBuildTest.new_game(self, b)
        for n in range(drops):
            game = drop_first_fitting(self, b, game)
        self.assertEqual(interrupted, game['game']['code'])
        self.assertEqual(game['game']['tray'], tray)
        verified = subprocess.run([NINEFOLD, '--verify', interrupted], capture_output=True, text=True, timeout=60)
        self.assertEqual(verified.returncode, 0, verified.stdout)


    def game_line(self, b):
        return b.driver.execute_script(
            'var l = document.getElementById("game-line");'
            'return l.style.display === "none" ? "" : document.getElementById("game-line-text").textContent;')

    def test_a_shared_game_replays_on_the_board_touching_nothing_stored(self):
        b = self.open()
        game = e2e.WebBuildTest.new_game(self, b)
        for _ in range(4):
            game = drop_first_fitting(self, b, game)
        b.back_key()
        b.settle_storage()
        code = b.driver.execute_script('return Module.ninefoldGameCode()')
        stored = b.stored_files()
        b.quit()
        self.browsers.remove(b)

        # A deployment's leaderboard that counts what reaches it.
        board = ('window.ninefoldCalls = []; window.ninefoldLeaderboard = {'
                 'signIn: function() { ninefoldCalls.push("signIn"); },'
                 'submitScore: function(id, s) { ninefoldCalls.push("submit " + s); },'
                 'show: function() { ninefoldCalls.push("show"); } };')
        # The page's frames are held back after its code has run (as a busy machine may, before
        # the first frame that starts the replay): the state asked for then is the page's
        # loading answer, not a game half made. Only this first page of the tab is held.
        hold_frames = ('if (!sessionStorage.getItem("held")) { sessionStorage.setItem("held", "1");'
                       'window.ninefoldHoldFrames = true; (function() {'
                       'var ask = window.requestAnimationFrame.bind(window);'
                       'window.requestAnimationFrame = function(cb) {'
                       '  var later = function() { if (window.ninefoldHoldFrames) setTimeout(later, 20); else ask(cb); };'
                       '  later(); return 1; }; })(); }')
        b = e2e.Browser(self.profile, self.url + '?game=' + code, before_load=board + hold_frames)
        self.browsers.append(b)
        b.driver.execute_async_script(
            'var done = arguments[0]; (function wait() {'
            '  if (window.Module && Module.calledRun) done(); else setTimeout(wait, 20); })();')
        self.assertEqual(b.state(), {'loading': True})
        b.driver.execute_script('window.ninefoldHoldFrames = false')
        shown = b.wait_for('the first replayed drop', lambda s: s.get('game') and s['game']['score']['current'] > 0)
        self.assertEqual(shown['game']['score']['best'], 0, 'the player\'s best is not read')
        b.tap((b.visible[0] / 2, b.visible[1] / 2))  # faster
        end = 'The game so far: %d points in 4 moves.' % game['game']['score']['current']
        b.wait_for('the end of the replay', lambda s: self.game_line(b) == end)
        replayed = b.state()
        self.assertEqual(replayed['game']['board'], game['game']['board'])
        self.assertEqual(replayed['game']['code'], code)
        b.frames(30)
        self.assertEqual(b.stored_files(), stored, 'the stored game, scores and settings are untouched')
        self.assertEqual(b.driver.execute_script('return window.ninefoldCalls'), [])

        b.driver.get(self.url + '?game=not*a*code')
        b.wait_for('the refusal', lambda s: self.game_line(b).startswith('This game link is not valid'))
        b.frames(10)
        self.assertEqual(b.state(), {'loading': True}, 'nothing starts')
        self.assertEqual(b.stored_files(), stored)

    def stored_game(self, b, folder=''):
        files = b.stored_files()
        return files.get('/data/%ssettings.json' % folder), files.get('/data/%s\\ada13.p' % folder)

    def test_todays_game_over_shares_its_link_or_copies_it_or_shows_it(self):
        # The page's Web Share API and clipboard, recorded.
        sharing = ('window.ninefoldShared = []; window.ninefoldCopied = [];'
                   'Object.defineProperty(navigator, "share", { configurable: true, value: function(data) {'
                   '  ninefoldShared.push(data); return Promise.resolve(); } });'
                   'Object.defineProperty(navigator, "clipboard", { configurable: true, value: { writeText:'
                   '  function(text) { ninefoldCopied.push(text); return Promise.resolve(); } } });')
        b = e2e.Browser(self.profile, self.url + '?daily', before_load=sharing)
        self.browsers.append(b)
        state = b.wait_for_scene('MainGame')
        state = b.wait_for('the deal', lambda s: all(t['visible'] for t in s['game']['tray']))
        # Every drop on the first place a piece fits, until none fits.
        while state['game']['state'] == 0:
            board = state['game']['board']
            slot, at = next((k, one.first_fit(board, t['shape'])) for k, t in enumerate(state['game']['tray'])
                            if t['visible'] and one.first_fit(board, t['shape']))
            state = drop_first_fitting(self, b, state, slot, at)
        score = state['game']['score']['current']
        line = 'Today\u2019s game: %d points' % score
        b.wait_for('the day\'s line', lambda s: self.game_line(b) == line)
        button = b.driver.find_element('id', 'game-line-button')
        self.assertEqual(button.text, 'Share')

        button.click()
        shared = b.driver.execute_script('return window.ninefoldShared')
        self.assertEqual(len(shared), 1)
        self.assertEqual(shared[0]['text'], line)
        prefix = self.url + '?game='
        self.assertTrue(shared[0]['url'].startswith(prefix), shared[0]['url'])
        code = shared[0]['url'][len(prefix):]
        verified = subprocess.run([NINEFOLD, '--verify', code], capture_output=True, text=True)
        self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)
        self.assertIn(str(score), verified.stdout)

        # Without the Web Share API the link is copied; without a clipboard either, it is shown.
        b.driver.execute_script('Object.defineProperty(navigator, "share", { configurable: true, value: undefined })')
        button.click()
        b.wait_for('the copy', lambda s: button.text == 'Link copied')
        self.assertEqual(b.driver.execute_script('return window.ninefoldCopied'), [shared[0]['url']])
        b.driver.execute_script('Object.defineProperty(navigator, "clipboard", { configurable: true, value: undefined })')
        button.click()
        self.assertEqual(self.game_line(b), line + ': ' + shared[0]['url'])
        self.assertFalse(button.is_displayed())

    def test_todays_game_keeps_its_files_beside_the_ordinary_game(self):
        today = int(datetime.datetime.now(datetime.timezone.utc).strftime('%Y%m%d'))
        b = self.open()
        ordinary = drop_first_fitting(self, b, e2e.WebBuildTest.new_game(self, b))
        b.settle_storage()
        ordinary_files = self.stored_game(b)
        self.assertIsNotNone(ordinary_files[1])

        b.driver.get(self.url + '?daily')
        daily = b.wait_for_scene('MainGame')
        self.assertEqual(daily['game']['score']['current'], 0, 'a new game of its own')
        self.assertEqual(daily['game']['score']['best'], 0, 'the day\'s best only')
        self.assertEqual(daily['settings']['ninefold_daily_day'], today)
        daily = drop_first_fitting(self, b, daily)
        b.settle_storage()
        self.assertEqual(self.stored_game(b), ordinary_files, 'the ordinary game is not touched')
        self.assertIsNotNone(self.stored_game(b, 'daily/')[1])
        verified = subprocess.run([NINEFOLD, '--verify', daily['game']['code']], capture_output=True, text=True)
        self.assertEqual(verified.returncode, 0, verified.stdout)

        b.driver.refresh()
        continued = b.wait_for_scene('MainGame')
        self.assertEqual(continued['game']['board'], daily['game']['board'])
        b.settle_storage()
        daily_files = self.stored_game(b, 'daily/')

        b.driver.get(self.url)
        back = b.wait_for_scene('MainGame')
        self.assertEqual(back['game']['board'], ordinary['game']['board'])
        b.settle_storage()
        self.assertEqual(self.stored_game(b, 'daily/'), daily_files, 'nor is the day\'s game')


if __name__ == '__main__':
    if len(sys.argv) < 2 or not os.path.isfile(os.path.join(sys.argv[1], 'index.html')):
        sys.exit(__doc__)
    e2e.SITE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
