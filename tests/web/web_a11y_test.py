#!/usr/bin/python3
"""A game a screen-reader user can play, and a backup of the save, in Debian's headless Chromium.

Every announcement is read as assistive technology reads it: from the page's accessibility tree
(DevTools Accessibility.getFullAXTree), the log the page keeps as a live region. A whole seeded
game is played by keys alone (Input.dispatchKeyEvent), from the first-run tutorial, skipped,
through the pause menu, to the game-over screen; after each key the new lines are checked
against what the state dump says happened (the piece, where it is, whether it fits, the cells
placed, the units cleared and their points worked out here from the rules, the praise, the
score, a new best, the end). The labelled parts are checked too.

The backup: ?backup downloads one file with the stored settings and saved game; ?restore in a
fresh profile takes it (the page reloads and continues the same game and best, and the files it
replaced are kept aside), and refuses a damaged or a foreign file in one line, changing nothing.

Usage: tests/web/web_a11y_test.py SITE_DIR   (the folder with index.html and ninefold.js)
"""
import base64
import json
import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_e2e_test as e2e  # noqa: E402  (the server, the browser and the game's positions)
from web_one_game_test import SHAPES  # noqa: E402  (the sixteen shapes, row 0 first)

SEED = 7
# What a player calls each shape (as the game names them for a screen reader).
NAMES = ['single block', 'bar of two, across', 'bar of three, across', 'bar of four, across', 'bar of two, down',
         'bar of three, down', 'bar of four, down', 'square of four', 'corner of three, bottom left',
         'corner of three, bottom right', 'corner of three, top right', 'corner of three, top left',
         'corner of five, bottom left', 'corner of five, bottom right', 'corner of five, top left',
         'corner of five, top right']
KEYS = {
    'Tab': ('Tab', 9), 'Enter': ('Enter', 13), 'Escape': ('Escape', 27),
    'ArrowLeft': ('ArrowLeft', 37), 'ArrowUp': ('ArrowUp', 38), 'ArrowRight': ('ArrowRight', 39),
    'ArrowDown': ('ArrowDown', 40), '1': ('Digit1', 49), '2': ('Digit2', 50), '3': ('Digit3', 51),
}
LABELS = {'play': 'Play', 'leaderboard': 'Leaderboard', 'rate': 'Rate the game', 'tutorial': 'Tutorial',
          'skip': 'Skip the tutorial', 'resume': 'Resume', 'home': 'Home', 'replay': 'Replay',
          'review': 'Look at the board'}
ZONE_ROWS, ZONE_COLS = ['bottom', 'middle', 'top'], ['left', 'middle', 'right']


def cells_of(shape, row, col):
    return [(row + r, col + c) for r, line in enumerate(SHAPES[shape]) for c, ch in enumerate(line) if ch == '#']


def span(one, many, low, high):
    return '%s %d' % (one, low) if low == high else '%s %d to %d' % (many, low, high)


def where(cells):
    """As the player counts: rows from the top (row 1), columns from the left."""
    rows = [9 - r for r, _ in cells]
    cols = [c + 1 for _, c in cells]
    return span('row', 'rows', min(rows), max(rows)) + ', ' + span('column', 'columns', min(cols), max(cols))


def listed(items):
    return items[0] if len(items) == 1 else ', '.join(items[:-1]) + ' and ' + items[-1]


def points(n):
    return '%d point%s' % (n, '' if n == 1 else 's')


def tray_line(game, lead='Pieces'):
    pieces = ['%d, %s' % (i + 1, NAMES[t['shape']]) for i, t in enumerate(game['tray']) if t['visible']]
    return '%s: %s.' % (lead, '; '.join(pieces)) if pieces else 'No pieces left.'


def score_line(game):
    return 'Score %d, best %d' % (game['score']['current'], game['score']['best'])


def first_fit(states, shape):
    for row in range(9):
        for col in range(9):
            if all(r < 9 and c < 9 and not states[r][c] for r, c in cells_of(shape, row, col)):
                return row, col
    return None


def clears(states, cells):
    """The full rows, columns and zones after placing `cells`, and the clear points, by the rules."""
    board = [row[:] for row in states]
    for r, c in cells:
        board[r][c] = 1
    rows = [r for r in range(9) if all(board[r])]
    cols = [c for c in range(9) if all(board[r][c] for r in range(9))]
    zones = [(zr, zc) for zr in range(3) for zc in range(3)
             if all(board[3 * zr + i][3 * zc + j] for i in range(3) for j in range(3))]
    n = len(rows) + len(cols) + len(zones)
    if n == 0:
        clear = 0
    elif n == 1:
        clear = 10
    else:
        clear = 10 * (n - 1) if rows and cols else int(10 * (n - 1.5))
    for r in rows:
        board[r] = [0] * 9
    for c in cols:
        for r in range(9):
            board[r][c] = 0
    for zr, zc in zones:
        for i in range(3):
            for j in range(3):
                board[3 * zr + i][3 * zc + j] = 0
    emptied = n > 0 and not any(any(row) for row in board)
    return rows, cols, zones, clear, n >= 5 or emptied, emptied


def zone_name(zr, zc):
    return 'the centre zone' if (zr, zc) == (1, 1) else 'the %s %s zone' % (ZONE_ROWS[zr], ZONE_COLS[zc])


def states_of(game):
    return [[cell['state'] for cell in row] for row in game['board']]


def place_by_keys(test, b, state):
    """Picks up the first tray piece that fits somewhere, walks it to the first place it fits and
    drops it; the state after the drop."""
    game = state['game']
    states = states_of(game)
    slot, target = next((i, first_fit(states, t['shape'])) for i, t in enumerate(game['tray'])
                        if t['visible'] and first_fit(states, t['shape']))
    test.press(b, str(slot + 1))
    held = b.wait_for('held', lambda s: (s['game'].get('held') or {}).get('slot') == slot)['game']['held']
    for axis, up, down in ((0, 'ArrowUp', 'ArrowDown'), (1, 'ArrowRight', 'ArrowLeft')):
        at = held['row' if axis == 0 else 'column']
        for _ in range(abs(target[axis] - at)):
            test.press(b, up if target[axis] > at else down)
    b.wait_for('at the target', lambda s: (s['game']['held']['row'], s['game']['held']['column']) == target)
    test.press(b, 'Enter')
    number = game.get('last_move', {}).get('number', 0)
    return b.wait_for('the drop', lambda s: s['game'].get('last_move', {}).get('number', 0) > number)


class Reader:
    """The page as a screen reader has it: the log's lines and the labelled parts, from the tree."""

    def __init__(self, browser):
        self.b = browser
        self.seen = 0

    def tree(self):
        nodes = self.b.cdp('Accessibility.getFullAXTree', {})['nodes']
        return {n['nodeId']: n for n in nodes}

    @staticmethod
    def text(nodes, node):
        if node.get('role', {}).get('value') == 'StaticText':
            return node.get('name', {}).get('value', '')
        return ''.join(Reader.text(nodes, nodes[c]) for c in node.get('childIds', []) if c in nodes)

    @staticmethod
    def find(nodes, role, name=None):
        for n in nodes.values():
            if n.get('role', {}).get('value') == role and (name is None or n.get('name', {}).get('value') == name):
                return n
        return None

    def lines(self):
        nodes = self.tree()
        log = self.find(nodes, 'log', 'What happens')
        assert log, 'no log in the accessibility tree'
        return [self.text(nodes, nodes[c]) for c in log.get('childIds', []) if c in nodes]

    def new_lines(self, count, what):
        """The lines said since the last call, once there are at least `count` of them."""
        deadline = time.time() + e2e.TIMEOUT
        while self.total() - self.seen < count and time.time() < deadline:
            time.sleep(0.05)
        self.b.frames(2)
        fresh = self.total() - self.seen
        assert fresh >= count, 'waiting for %d lines after %s, got %d' % (count, what, fresh)
        lines = self.lines()[-fresh:] if fresh else []
        assert len(lines) == fresh, 'the tree holds %d new lines, the page said %d' % (len(lines), fresh)
        self.seen += fresh
        return lines

    def total(self):
        return self.b.driver.execute_script('return window.ninefoldSaidCount || 0')

    def labelled(self):
        nodes = self.tree()
        heading = self.find(nodes, 'heading')
        tray = self.find(nodes, 'list', 'Tray')
        canvas = self.find(nodes, 'application', 'Ninefold')
        return {'heading': self.text(nodes, heading) if heading else None,
                'tray': [self.text(nodes, nodes[c]) for c in tray.get('childIds', [])] if tray else None,
                'canvas': canvas}


# Counts the lines the page adds to its log, however few of them the log keeps.
COUNT_SAID = '''
    window.ninefoldSaidCount = 0;
    new MutationObserver(function(changes) {
      changes.forEach(function(c) {
        if (c.target.id === 'sr-said') window.ninefoldSaidCount += c.addedNodes.length;
      });
    }).observe(document, { childList: true, subtree: true });'''


class ScreenReaderTest(e2e.PageFixture, unittest.TestCase):
    def open(self, query='', before_load=None, profile=None):
        b = e2e.Browser(profile or self.profile, self.url + query, before_load)
        self.browsers.append(b)
        return b

    def press(self, b, key):
        code, vk = KEYS[key]
        for kind in ('rawKeyDown', 'keyUp'):
            b.cdp('Input.dispatchKeyEvent', {'type': kind, 'key': key, 'code': code,
                                             'windowsVirtualKeyCode': vk, 'nativeVirtualKeyCode': vk})
        b.frames(3)

    # --- a whole game by keys ---------------------------------------------------------------

    def play_move(self, b, reader, state):
        """Picks up the first piece that fits somewhere, walks it there, drops it; checks each line."""
        game = state['game']
        states = states_of(game)
        slot, target = next((i, first_fit(states, t['shape'])) for i, t in enumerate(game['tray'])
                            if t['visible'] and first_fit(states, t['shape']))
        shape = game['tray'][slot]['shape']
        self.press(b, str(slot + 1))
        held = b.wait_for('piece %d held' % (slot + 1),
                          lambda s: (s['game'].get('held') or {}).get('slot') == slot)['game']['held']
        fits = ': fits.' if held['fits'] else ': does not fit.'
        self.assertEqual(self.said(reader, 1, 'a pick-up'),
                         ['Piece %d, %s, %s%s' % (slot + 1, NAMES[shape], where(cells_of(shape, held['row'],
                                                                                         held['column'])), fits)])
        while (held['row'], held['column']) != target:
            if held['row'] != target[0]:
                key = 'ArrowUp' if target[0] > held['row'] else 'ArrowDown'
            else:
                key = 'ArrowRight' if target[1] > held['column'] else 'ArrowLeft'
            before = (held['row'], held['column'])
            self.press(b, key)
            held = b.wait_for(key, lambda s: (s['game']['held']['row'], s['game']['held']['column']) != before)[
                'game']['held']
            fits = ': fits.' if held['fits'] else ': does not fit.'
            self.assertEqual(self.said(reader, 1, key), [where(cells_of(shape, held['row'], held['column'])) + fits])
        self.assertTrue(held['fits'])

        cells = cells_of(shape, *target)
        rows, cols, zones, clear, wow, emptied = clears(states, cells)
        self.press(b, 'Enter')
        after = b.wait_for('the drop', lambda s: s['game'].get('last_move', {}).get('number', 0) >
                           game.get('last_move', {}).get('number', 0))
        g = after['game']
        expected = ['Placed %s on %s: %s.' % (NAMES[shape], where(cells), points(len(cells)))]
        units = ['row %d' % (9 - r) for r in rows] + ['column %d' % (c + 1) for c in cols] + \
            [zone_name(*z) for z in zones]
        if units:
            expected.append('Cleared %s: %s.' % (listed(units), points(clear)))
        if len(units) >= 2 or wow:
            self.assertEqual(len(g['praise']), len(game['praise']) + 1)
            expected.append('Wow! 100 points more.' if wow else g['praise'][-1].split('_')[0].capitalize() + '!')
        if emptied:
            expected.append('The board is empty.')
        self.assertEqual(g['score']['current'], game['score']['current'] + len(cells) + clear + (100 if wow else 0))
        expected.append('Score %d.' % g['score']['current'])
        if all(t['visible'] for t in g['tray']) and not all(t['visible'] for t in game['tray']):
            expected.append(tray_line(g, 'New pieces'))
        if g['state'] == 1:
            expected.append('No piece fits: the game is over. %s.' % score_line(g))
        self.assertEqual(self.said(reader, len(expected), 'the drop'), expected)
        return after

    def said(self, reader, count, what):
        """The next lines; a new best, told 0.75 s after the placement that made it, is kept apart."""
        lines = [line for line in reader.new_lines(count, what) if not self.new_best(line)]
        while len(lines) < count:
            lines += [line for line in reader.new_lines(count - len(lines), what) if not self.new_best(line)]
        return lines

    def new_best(self, line):
        if line.startswith('New best score: '):
            self.bests.append(line)
            return True
        return False

    def test_a_whole_game_played_by_keys_is_told_line_by_line(self):
        self.bests = []
        b = self.open('?seed=%d' % SEED, COUNT_SAID)
        reader = Reader(b)
        b.wait_for_scene('TutorialScene')
        self.assertEqual(self.said(reader, 1, 'the tutorial'),
                         ['Tutorial: drag the piece shown onto the board, with a finger or the mouse. Button: Skip '
                          'the tutorial. Enter presses it.'])
        self.press(b, 'Enter')
        state = b.wait_for_scene('MainGame')
        state = b.wait_for('the deal', lambda s: all(t['visible'] for t in s['game']['tray']))
        self.assertEqual(self.said(reader, 1, 'the game screen'),
                         ['Game. %s. %s Keys 1, 2 and 3 pick up a piece, the arrow keys move it, Enter drops it, '
                          'Escape puts it back.' % (score_line(state['game']), tray_line(state['game']))])
        parts = reader.labelled()
        self.assertEqual(parts['heading'], 'Ninefold: Game')
        self.assertEqual(parts['tray'], ['Piece %d, %s' % (i + 1, NAMES[t['shape']])
                                         for i, t in enumerate(state['game']['tray'])])
        self.assertIn('keys 1, 2 and 3 pick up a piece', parts['canvas']['description']['value'])

        # A piece picked up and put back, then the pause menu and back.
        self.press(b, '1')
        b.wait_for('piece 1 held', lambda s: s['game'].get('held'))
        reader.new_lines(1, 'a pick-up')
        self.press(b, 'Escape')
        b.wait_for('put back', lambda s: s['game'].get('held') is None)
        self.assertEqual(self.said(reader, 1, 'the put-back'), ['Piece 1 put back.'])

        moves = 0
        while state['game']['state'] == 0:
            state = self.play_move(b, reader, state)
            moves += 1
            if moves == 1:
                self.press(b, 'Escape')
                paused = b.wait_for('the pause menu', lambda s: s.get('focus', {}).get('screen') == 'pause_menu')
                first = LABELS[paused['focus']['name']]
                self.assertEqual(self.said(reader, 1, 'the pause'),
                                 ['Paused. Buttons: Sound: on, Resume, Home and Replay. Tab or the arrow keys choose '
                                  'one, Enter presses it; %s is chosen.' % first])
                b.wait_game_time(paused['time'] + 1.0)  # the buttons fly in
                self.press(b, 'Escape')
                state = b.wait_for('the resume', lambda s: not s['game']['paused'] and 'focus' not in s)
                self.assertEqual(self.said(reader, 1, 'the resume'),
                                 ['Game. %s. %s' % (score_line(state['game']), tray_line(state['game']))])
        self.assertGreater(moves, 3)

        over = b.wait_for('the game-over screen', lambda s: s.get('focus', {}).get('screen') == 'game_over')
        told = self.said(reader, 1, 'the game-over screen')
        self.assertTrue(told[0].startswith('Game over. %s. Button' % score_line(over['game'])), told)
        # Its buttons as they settle (the review button comes a moment after the others): the last
        # list told is the one on screen.
        over = b.wait_for('every button', lambda s: s['lose'].get('review_shown'))
        b.frames(10)
        told += self.said(reader, 0, 'the buttons')
        buttons = [LABELS[n] for n in over['focus']['buttons']]
        first = LABELS[over['focus']['name']]
        told_buttons = [line[line.index('Button'):] for line in told if 'Button' in line][-1]
        self.assertEqual(told_buttons, 'Button: %s. Enter presses it.' % buttons[0] if len(buttons) == 1 else
                         'Buttons: %s. Tab or the arrow keys choose one, Enter presses it; %s is chosen.' %
                         (listed(buttons), first))
        # A new best is told as often as it is celebrated (never in a profile's first game, whose
        # best starts at 0; the wording is the unit tests').
        self.assertEqual(len(self.bests), over['game']['new_best_celebrations'], self.bests)
        for line in self.bests:
            self.assertRegex(line, r'^New best score: \d+!$')
        b.wait_game_time(over['time'] + 1.5)
        # The first Tab shows the ring where the focus is, the next moves it: each is told.
        self.press(b, 'Tab')
        shown = b.wait_for('the ring shown', lambda s: s['focus']['shown'])
        self.assertEqual(self.said(reader, 1, 'Tab'), [LABELS[shown['focus']['name']]])
        if len(buttons) > 1:
            self.press(b, 'Tab')
            moved = b.wait_for('the focus moved', lambda s: s['focus']['name'] != shown['focus']['name'])
            self.assertEqual(self.said(reader, 1, 'Tab'), [LABELS[moved['focus']['name']]])
        self.assertFalse([l for l in b.console() if 'uncaught' in l.lower() or 'abort' in l.lower()], b.console())


class BackupTest(e2e.PageFixture, unittest.TestCase):
    press = ScreenReaderTest.press

    def open(self, profile, query=''):
        b = e2e.Browser(profile, self.url + query)
        self.browsers.append(b)
        return b

    def choose_file(self, b, path):
        root = b.cdp('DOM.getDocument', {})['root']['nodeId']
        node = b.cdp('DOM.querySelector', {'nodeId': root, 'selector': '#restore-file'})['nodeId']
        b.cdp('DOM.setFileInputFiles', {'nodeId': node, 'files': [path]})

    def panel_text(self, b, wait_for):
        deadline = time.time() + e2e.TIMEOUT
        text = ''
        while time.time() < deadline:
            text = b.driver.execute_script('return document.getElementById("backup-text").textContent')
            if wait_for in text:
                return text
            time.sleep(0.05)
        raise AssertionError('the panel says %r, not %r' % (text, wait_for))

    def test_a_backup_restored_on_a_fresh_profile_continues_the_game_and_a_damaged_one_changes_nothing(self):
        downloads = tempfile.mkdtemp(prefix='ninefold-downloads-')
        self.addCleanup(shutil.rmtree, downloads, True)
        # A game of three drops by keys, on its own profile.
        b = self.open(self.profile, '?seed=%d' % SEED)
        b.wait_for_scene('TutorialScene')
        self.press(b, 'Enter')
        state = b.wait_for_scene('MainGame')
        state = b.wait_for('the deal', lambda s: all(t['visible'] for t in s['game']['tray']))
        for _ in range(3):
            state = place_by_keys(self, b, state)
        b.wait_game_time(b.state()['time'] + 1.0)  # the new best is checked and stored
        b.settle_storage()
        played = b.state()['game']
        self.assertGreater(played['score']['current'], 0)

        # ?backup: the file downloads, with the files as stored.
        b.cdp('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': downloads})
        b.driver.get(self.url + '?backup')
        self.panel_text(b, 'downloaded')
        deadline = time.time() + e2e.TIMEOUT
        while not [n for n in os.listdir(downloads) if n.endswith('.json')] and time.time() < deadline:
            time.sleep(0.1)
        name = [n for n in os.listdir(downloads) if n.endswith('.json')][0]
        self.assertRegex(name, r'^ninefold-backup-\d{4}-\d\d-\d\d\.json$')
        with open(os.path.join(downloads, name)) as f:
            backup = json.load(f)
        self.assertEqual((backup['format'], backup['version']), ('ninefold-backup', 1))
        stored = b.stored_files()
        for file in ('settings.json', '\\ada13.p'):
            # IndexedDB may hold a file's bytes as signed ones.
            self.assertEqual(list(base64.b64decode(backup['files'][file])), [x & 255 for x in stored['/data/' + file]],
                             file)
        self.assertEqual(len(base64.b64decode(backup['files']['\\ada13.p'])), 684)

        # A damaged copy (a byte of the saved game changed) and a foreign file: refused, nothing changed.
        saved = bytearray(base64.b64decode(backup['files']['\\ada13.p']))
        saved[8 * 40 + 4] ^= 1  # a cell's colour
        damaged = dict(backup, files=dict(backup['files'], **{'\\ada13.p': base64.b64encode(saved).decode()}))
        cases = [('damaged', json.dumps(damaged), 'do not match its digest'),
                 ('foreign', json.dumps({'name': 'something else'}), 'not a backup of the game'),
                 ('not JSON', 'PK\x03\x04 a zip file', 'not a backup of the game')]
        b.driver.get(self.url + '?restore')
        b.wait_for_scene('MainGame')
        before = b.stored_files()
        for what, text, reason in cases:
            path = os.path.join(downloads, what.replace(' ', '-') + '.json')
            with open(path, 'w') as f:
                f.write(text)
            self.choose_file(b, path)
            line = self.panel_text(b, reason)
            self.assertTrue(line.endswith('Nothing was changed.'), line)
            self.assertNotIn('\n', line)
        b.frames(10)
        self.assertEqual(b.stored_files(), before)
        self.assertEqual(b.state()['game']['board'], played['board'])
        # What this profile continues with, to compare the restored one with.
        b.driver.get(self.url)
        played = b.wait_for_scene('MainGame')['game']
        b.quit()
        self.browsers.remove(b)

        # A fresh profile (first run: the tutorial), ?restore with the good file: it reloads into
        # the same game and best, and keeps the files it replaced aside.
        fresh = tempfile.mkdtemp(prefix='ninefold-web-')
        self.addCleanup(shutil.rmtree, fresh, True)
        b = self.open(fresh, '?restore')
        b.wait_for_scene('TutorialScene')
        replaced = b.stored_files()['/data/settings.json']
        self.choose_file(b, os.path.join(downloads, name))
        state = b.wait_for('the restored game', lambda s: s.get('scene') == 'MainGame')
        game = state['game']
        for key in ('board', 'tray'):
            self.assertEqual(game[key], played[key], key)
        self.assertEqual(game['score']['current'], played['score']['current'])
        self.assertEqual(game['score']['best'], played['score']['best'])
        self.assertNotIn('restore', b.driver.current_url)
        stored = b.stored_files()
        self.assertEqual(stored['/data/settings.json.before-restore'], replaced)
        # And it goes on: a piece placed by keys.
        b.wait_game_time(state['time'] + e2e.SCENE_FADE)
        after = place_by_keys(self, b, state)
        self.assertGreater(after['game']['score']['current'], game['score']['current'])


if __name__ == '__main__':
    if len(sys.argv) < 2 or not os.path.isfile(os.path.join(sys.argv[1], 'index.html')):
        sys.exit(__doc__)
    e2e.SITE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
