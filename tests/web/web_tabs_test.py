#!/usr/bin/python3
"""Tabs and storage in Debian's headless Chromium, driven by Selenium.

One tab plays: a second tab of the same game waits and says so, and "Play here" moves the game
to it (the first tab saves, says it was taken over and stops); without the browser's locks, a
stale tab that writes last still never lowers the stored best. IndexedDB that goes away comes
back: a store cleared mid-game is stored again, another tab's deleteDatabase goes through at
once and is told. A placement's files go to IndexedDB in one transaction, which a failed put
aborts whole; a stored read that answers after the wait is not used.

Usage: tests/web/web_tabs_test.py SITE_DIR   (the folder with index.html and ninefold.js)
"""
import os
import shutil
import sys
import tempfile
import time
import unittest

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_e2e_test as e2e  # noqa: E402  (the server, the browser and the game's positions)

SAVED_GAME = '/data/\\ada13.p'
SETTINGS = '/data/settings.json'
# A tab that asks to play takes the data anyway after this long (ninefoldHandOverWaitMs).
HAND_OVER_WAIT = 3.0
# The page stops waiting for IndexedDB after this long (ninefoldStorageWaitMs).
STORAGE_WAIT = 5.0

NO_LOCKS = "Object.defineProperty(navigator, 'locks', { get: function() { return undefined; } });"

# Records each readwrite transaction and the keys put in it (window.ninefoldPuts: [id, key]),
# and makes a put of the key window.ninefoldFailPut throw, as a value the store refuses would.
RECORD_PUTS = '''
    window.ninefoldPuts = [];
    window.ninefoldWrites = 0;
    var transaction = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function(names, mode) {
      var tx = transaction.apply(this, arguments);
      if (mode === 'readwrite') tx.ninefoldId = ++window.ninefoldWrites;
      return tx;
    };
    var put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function(value, key) {
      if (key === window.ninefoldFailPut) throw new DOMException('The value cannot be stored.', 'DataCloneError');
      window.ninefoldPuts.push([this.transaction.ninefoldId, key]);
      return put.apply(this, arguments);
    };'''

# IndexedDB opens at once, but the read of the stored files completes only after 6.5 s.
LATE_READ = '''
    var transaction = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function(names, mode) {
      var tx = transaction.apply(this, arguments);
      if (mode && mode !== 'readonly') return tx;
      Object.defineProperty(tx, 'oncomplete', { set: function(f) {
        tx.addEventListener('complete', function(e) { setTimeout(function() { f.call(tx, e); }, 6500); });
      } });
      return tx;
    };'''


class WebTabsTest(e2e.PageFixture, unittest.TestCase):
    new_game = e2e.WebBuildTest.new_game
    place_a_piece = e2e.WebBuildTest.place_a_piece

    def new_tab(self, b, before_load=None, path=''):
        """A second tab of the same browser (the same profile) at the site's `path`; the first
        tab's handle."""
        first = b.driver.current_window_handle
        b.driver.switch_to.new_window('tab')
        b.cdp('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
        b.set_view(e2e.VIEW_W, e2e.VIEW_H, e2e.DPR)
        if before_load:
            b.cdp('Page.addScriptToEvaluateOnNewDocument', {'source': before_load})
        b.driver.get(self.url + path)
        return first

    def tab_line(self, b):
        """The line that says another tab plays, and its kind ('elsewhere', 'taken'), if shown."""
        return b.driver.execute_script(
            'var t = document.getElementById("tabs");'
            'return t.style.display === "block" ? [t.dataset.kind, t.textContent] : null;')

    def wait_tab_line(self, b, kind):
        deadline = time.time() + e2e.TIMEOUT
        while time.time() < deadline:
            line = self.tab_line(b)
            if line and line[0] == kind:
                return line[1]
            time.sleep(0.05)
        self.fail('no "%s" line; shown: %s' % (kind, self.tab_line(b)))

    def storage(self, b):
        return b.driver.execute_script('return window.Module && Module.ninefoldStorage')

    def wait_notice(self, b, words):
        deadline = time.time() + e2e.TIMEOUT
        while time.time() < deadline and words not in b.notice():
            time.sleep(0.05)
        self.assertIn(words, b.notice())

    def hide_and_leave(self, b):
        """The page is hidden and left as when its tab is closed: the background path."""
        b.driver.execute_script(
            "Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});"
            "Object.defineProperty(document, 'hidden', {value: true, configurable: true});"
            "document.dispatchEvent(new Event('visibilitychange'));"
            "window.dispatchEvent(new PageTransitionEvent('pagehide'));")

    # --- one tab plays ---------------------------------------------------------------------

    def test_a_second_tab_waits_and_play_here_moves_the_game(self):
        b = self.open()
        self.place_a_piece(b, self.new_game(b))
        b.settle_storage()

        # A second tab of the same game says so in one line and does not start.
        first = self.new_tab(b)
        self.assertIn('open in another tab', self.wait_tab_line(b, 'elsewhere'))
        time.sleep(0.5)
        self.assertNotIn('scene', b.state())
        self.assertEqual(self.storage(b), 'waiting')
        second = b.driver.current_window_handle

        # The first tab plays on meanwhile.
        b.driver.switch_to.window(first)
        moved = self.place_a_piece(b, b.state())

        # "Play here": the first tab saves and stops, the second continues its newest move.
        b.driver.switch_to.window(second)
        b.driver.find_element(By.ID, 'play-here').click()
        here = b.wait_for_scene('MainGame')
        self.assertIsNone(self.tab_line(b))
        self.assertEqual(here['game']['board'], moved['game']['board'])
        self.assertEqual(here['game']['score']['current'], moved['game']['score']['current'])
        played = self.place_a_piece(b, here)
        b.settle_storage()
        stored = b.stored_files()

        b.driver.switch_to.window(first)
        self.assertIn('taken over by another tab', self.wait_tab_line(b, 'taken'))
        self.assertEqual(self.storage(b), 'taken')
        # It takes no move, and whatever it does later (hidden, left) writes nothing.
        before = b.state()
        home = (e2e.TRAY_MIDDLE[0] + e2e.TRAY_SPACING, e2e.TRAY_MIDDLE[1])
        b.touch('touchStart', home)
        b.touch('touchMove', (home[0], home[1] + 300))
        b.touch('touchEnd', (home[0], home[1] + 300))
        time.sleep(0.3)
        self.assertEqual(b.state()['game']['board'], before['game']['board'])
        self.hide_and_leave(b)
        time.sleep(0.3)
        self.assertEqual(b.stored_files(), stored)

        # "Play here" in the first tab takes the game back, as the second tab left it.
        b.driver.find_element(By.ID, 'play-here').click()
        back = b.wait_for_scene('MainGame')
        self.assertEqual(back['game']['board'], played['game']['board'])
        self.assertEqual(back['game']['score']['current'], played['game']['score']['current'])
        b.driver.switch_to.window(second)
        self.wait_tab_line(b, 'taken')

    def test_a_tab_that_does_not_answer_has_the_game_taken_after_a_wait(self):
        b = self.open()
        self.place_a_piece(b, self.new_game(b))
        b.settle_storage()
        # The holder never hears the request (as when it hangs, or the asking tab has no channel).
        first = self.new_tab(b, "BroadcastChannel.prototype.postMessage = function() {};")
        self.wait_tab_line(b, 'elsewhere')
        asked = time.time()
        b.driver.find_element(By.ID, 'play-here').click()
        b.wait_for_scene('MainGame')
        self.assertGreater(time.time() - asked, HAND_OVER_WAIT - 0.5)
        b.driver.switch_to.window(first)
        self.wait_tab_line(b, 'taken')
        self.assertEqual(self.storage(b), 'taken')

    def test_a_stale_tab_writing_last_never_lowers_the_stored_best(self):
        # Without the browser's locks both tabs play; the stale one writes last, with a move (its
        # settings put after their read) or on its way out (put at once, then checked).
        for case in ('a move', 'on its way out'):
            with self.subTest(case):
                shutil.rmtree(self.profile, ignore_errors=True)
                self.profile = tempfile.mkdtemp(prefix='ninefold-web-')
                b = self.open(NO_LOCKS)
                self.place_a_piece(b, self.new_game(b))
                b.settle_storage()
                first = self.new_tab(b, NO_LOCKS)
                b.wait_for_scene('MainGame')
                stale = b.wait_for('the continued game', lambda s: 'game' in s)
                second = b.driver.current_window_handle

                b.driver.switch_to.window(first)
                ahead = b.state()
                for _ in range(2):
                    ahead = self.place_a_piece(b, ahead)
                b.settle_storage()
                best = ahead['game']['score']['current']  # stored as the best with the move
                # The first tab is closed (and saves on the way); the stale one then writes.
                b.driver.close()
                b.driver.switch_to.window(second)
                if case == 'a move':
                    last = self.place_a_piece(b, stale)
                else:
                    last = stale
                    self.hide_and_leave(b)
                    b.driver.execute_script('Module.ninefoldLeaving = false;')
                b.settle_storage()
                time.sleep(0.3)
                self.assertLess(last['game']['score']['best'], best, 'the stale tab knows the higher best')
                b.driver.refresh()
                reloaded = b.wait_for_scene('MainGame')
                # The stale tab's game is the last write; the best is the other tab's.
                self.assertEqual(reloaded['game']['board'], last['game']['board'])
                self.assertEqual(reloaded['game']['score']['current'], last['game']['score']['current'])
                self.assertEqual(reloaded['game']['score']['best'], best)
                b.quit()
                self.browsers.remove(b)

    # --- storage that comes back -----------------------------------------------------------

    def test_a_store_cleared_mid_game_is_stored_again(self):
        b = self.open()
        self.place_a_piece(b, self.new_game(b))
        b.settle_storage()
        b.cdp('Storage.clearDataForOrigin', {'origin': self.url.rstrip('/'), 'storageTypes': 'indexeddb'})
        self.wait_notice(b, 'saved again')
        b.settle_storage()
        stored = b.stored_files()
        self.assertEqual(len(stored.get(SAVED_GAME) or []), 684)
        self.assertIn(SETTINGS, stored)
        # And the moves after it are kept as before.
        placed = self.place_a_piece(b, b.state())
        b.driver.refresh()
        resumed = b.wait_for_scene('MainGame')
        self.assertEqual(resumed['game']['board'], placed['game']['board'])
        self.assertEqual(resumed['game']['score']['current'], placed['game']['score']['current'])

    def test_another_tab_deleting_the_data_goes_through_and_is_told(self):
        b = self.open()
        self.place_a_piece(b, self.new_game(b))
        b.settle_storage()
        game_tab = self.new_tab(b, path='manifest.webmanifest')
        outcome = b.driver.execute_async_script('''
            var done = arguments[0], seen = [];
            var req = indexedDB.deleteDatabase('/data');
            req.onblocked = function() { seen.push('blocked'); };
            req.onsuccess = function() { seen.push('deleted'); done(seen); };
            req.onerror = function() { seen.push('error'); done(seen); };''')
        self.assertEqual(outcome, ['deleted'])
        b.driver.close()
        b.driver.switch_to.window(game_tab)
        self.wait_notice(b, 'removed elsewhere')
        # The game plays on in memory, and its moves do not bring the deleted data back.
        before = b.state()
        after = self.place_a_piece(b, before)
        self.assertGreater(after['game']['score']['current'], before['game']['score']['current'])
        time.sleep(0.3)
        names = b.driver.execute_async_script(
            'var done = arguments[0];'
            'indexedDB.databases().then(function(list) { done(list.map(function(d) { return d.name; })); });')
        self.assertNotIn('/data', names)

    def test_a_placement_is_one_transaction_and_a_failed_put_aborts_it_whole(self):
        b = self.open(RECORD_PUTS)
        game = self.new_game(b)
        b.settle_storage()
        b.driver.execute_script('window.ninefoldPuts = [];')
        game = self.place_a_piece(b, game)
        b.settle_storage()
        puts = b.driver.execute_script('return window.ninefoldPuts')
        self.assertEqual(sorted(key for _, key in puts), [SAVED_GAME, SETTINGS])
        self.assertEqual(len({tx for tx, _ in puts}), 1, 'the files of one placement went in separate transactions')

        # The saved game's put fails: the settings of that move are not stored either.
        before = b.stored_files()
        b.driver.execute_script('window.ninefoldFailPut = arguments[0];', SAVED_GAME)
        game = self.place_a_piece(b, game)
        b.settle_storage()
        self.assertEqual(b.stored_files(), before)
        self.assertIn('progress will not be kept', b.notice())

        # Once the store takes writes again, the next move stores the whole game in memory.
        b.driver.execute_script('window.ninefoldFailPut = null;')
        game = self.place_a_piece(b, game)
        b.settle_storage()
        self.assertIn('save again', b.notice())
        b.driver.refresh()
        resumed = b.wait_for_scene('MainGame')
        self.assertEqual(resumed['game']['board'], game['game']['board'])
        self.assertEqual(resumed['game']['score']['current'], game['game']['score']['current'])

    def test_a_stored_read_that_answers_after_the_wait_is_not_used(self):
        b = self.open()
        self.place_a_piece(b, self.new_game(b))
        b.settle_storage()
        stored = b.stored_files()
        b.quit()
        self.browsers.remove(b)

        b = self.open(LATE_READ)
        started = time.time()
        # Without the stored files the game is a first run: the tutorial, and the notice.
        b.wait_for_scene('TutorialScene')
        self.assertIn('progress will not be kept', b.notice())
        time.sleep(max(0, started + STORAGE_WAIT + 2.5 - time.time()))
        files = b.driver.execute_script('return Module.ninefoldDataFiles()')
        self.assertNotIn('\\ada13.p', files, 'the late read put the old saved game under the new run')
        self.assertEqual(self.storage(b), 'unavailable')
        self.assertEqual(b.state()['scene'], 'TutorialScene')
        self.assertEqual(b.stored_files(), stored, 'the run without its stored files wrote over them')


if __name__ == '__main__':
    if len(sys.argv) < 2 or not os.path.isfile(os.path.join(sys.argv[1], 'index.html')):
        sys.exit(__doc__)
    e2e.SITE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
