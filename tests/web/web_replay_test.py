#!/usr/bin/python3
"""Sessions and games across hosts: a browser session's recording replays headless on the desktop
to the state the page ended in; a seeded game continued after a reload deals as if never stopped.

Usage: tests/web/web_replay_test.py SITE_DIR   (needs build/release/host/ninefold beside it)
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
import web_one_game_test as one  # noqa: E402  (where a finger drops a piece on a cell)

NINEFOLD = one.NINEFOLD
SLIDE_IN = 0.6


def drop_first_fitting(test, b, game):
    """Drops the first piece of the tray on its first free place; the state once it landed."""
    slot, at = next((k, one.first_fit(game['game']['board'], t['shape']))
                    for k, t in enumerate(game['game']['tray']) if t['visible'])
    home = (e2e.TRAY_MIDDLE[0] + e2e.TRAY_SPACING * (slot - 1), e2e.TRAY_MIDDLE[1])
    b.drag(home, one.finger_for(game, game['game']['tray'][slot]['shape'], *at))
    before = game['game']['score']['current']
    game = b.wait_for('the drop', lambda s: s.get('game') and s['game']['score']['current'] > before)
    # A new tray slides in before its pieces can be picked up.
    return b.wait_game_time(game['time'] + SLIDE_IN)


class ReplayAcrossHostsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.access(NINEFOLD, os.X_OK):
            raise AssertionError('%s is not built (scripts/test.sh builds it)' % NINEFOLD)
        cls.server = e2e.start_server()
        cls.url = cls.server.url

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()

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


if __name__ == '__main__':
    if len(sys.argv) < 2 or not os.path.isfile(os.path.join(sys.argv[1], 'ninefold.js')):
        sys.exit(__doc__)
    e2e.SITE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
