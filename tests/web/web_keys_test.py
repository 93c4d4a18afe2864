#!/usr/bin/python3
"""Playing by keys and by a gamepad in the page, and what the player feels, in Debian's headless
Chromium driven by Selenium.

Keys go in as the browser's own key events (DevTools Input.dispatchKeyEvent): Tab and Enter
skip the tutorial through its focus ring, 1, 2 and the arrows pick up and move pieces, Enter
drops them, and the pause menu's focus switches the sound off. navigator.vibrate is replaced,
before the page loads, by a recorder: each placement is felt while the sound is on and none
after it is switched off. A gamepad is the Gamepad API's, replaced the same way by a pad whose
buttons the test presses.

Usage: tests/web/web_keys_test.py SITE_DIR   (the folder with index.html and ninefold.js)
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_e2e_test as e2e  # noqa: E402  (the server, the browser and the game's positions)

RECORD_VIBRATIONS = '''
    window.ninefoldVibrations = [];
    navigator.vibrate = function(pattern) {
      window.ninefoldVibrations.push(Array.prototype.slice.call(pattern));
      return true;
    };'''

# One pad in the standard layout, whose buttons the test sets.
STUB_GAMEPAD = '''
    var buttons = [];
    for (var i = 0; i < 17; i++) buttons.push({ pressed: false, value: 0 });
    window.ninefoldPad = { id: 'test pad', index: 0, connected: true, mapping: 'standard',
                           buttons: buttons, axes: [0, 0, 0, 0] };
    navigator.getGamepads = function() { return [window.ninefoldPad]; };'''

KEYS = {
    'Tab': ('Tab', 9), 'Enter': ('Enter', 13), 'Escape': ('Escape', 27),
    'ArrowLeft': ('ArrowLeft', 37), 'ArrowUp': ('ArrowUp', 38), 'ArrowRight': ('ArrowRight', 39),
    'ArrowDown': ('ArrowDown', 40), '1': ('Digit1', 49), '2': ('Digit2', 50), '3': ('Digit3', 51),
}
PAD_A, PAD_LEFT_SHOULDER, PAD_DOWN, PAD_LEFT = 0, 4, 13, 14


def press(b, key):
    code, vk = KEYS[key]
    for kind in ('rawKeyDown', 'keyUp'):
        b.cdp('Input.dispatchKeyEvent', {'type': kind, 'key': key, 'code': code,
                                         'windowsVirtualKeyCode': vk, 'nativeVirtualKeyCode': vk})
    b.frames(3)


def press_pad(b, button):
    b.driver.execute_script('window.ninefoldPad.buttons[arguments[0]].pressed = true;', button)
    b.frames(3)
    b.driver.execute_script('window.ninefoldPad.buttons[arguments[0]].pressed = false;', button)
    b.frames(3)


def score(state):
    return state['game']['score']['current']


class KeysInThePageTest(e2e.PageFixture, unittest.TestCase):

    def vibrations(self, b):
        return b.driver.execute_script('return window.ninefoldVibrations')

    def skip_tutorial(self, b, keys):
        b.wait_for_scene('TutorialScene')
        for key in keys:
            key(b)
        b.wait_for_scene('MainGame')
        return b.wait_for('the deal', lambda s: all(t['visible'] for t in s['game']['tray']))

    def held(self, b, slot):
        return b.wait_for('slot %d held' % slot,
                          lambda s: (s.get('game', {}).get('held') or {}).get('slot') == slot)

    def to_corner(self, b, *arrows):
        for arrow in arrows:
            for _ in range(8):
                press(b, arrow)

    def drop(self, b, before):
        press(b, 'Enter')
        return b.wait_for('the drop', lambda s: s['game']['held'] is None and score(s) > score(before))

    def test_a_game_by_keys_is_felt_until_the_sound_goes_off(self):
        b = self.open(RECORD_VIBRATIONS)
        state = self.skip_tutorial(b, [lambda b: press(b, 'Tab'), lambda b: press(b, 'Enter')])
        self.assertEqual(self.vibrations(b), [])

        # Each piece goes to a corner of its own (a piece spans four cells at most), so that
        # whatever the deal every drop fits.
        press(b, '1')
        held = self.held(b, 0)['game']['held']
        self.assertTrue(held['fits'], held)
        self.to_corner(b, 'ArrowDown', 'ArrowLeft')
        b.wait_for('the lower-left corner', lambda s: s['game']['held'] and s['game']['held']['row'] == 0
                   and s['game']['held']['column'] == 0)
        state = self.drop(b, state)
        press(b, '2')
        self.held(b, 1)
        self.to_corner(b, 'ArrowUp', 'ArrowRight')
        moved = b.wait_for('the upper-right corner', lambda s: s['game']['held']['row'] >= 5
                           and s['game']['held']['column'] >= 5)['game']['held']
        self.assertTrue(moved['fits'], moved)
        state = self.drop(b, state)
        self.assertEqual(self.vibrations(b), [[15], [15]], 'a short pulse for each placement')
        self.assertEqual([h['name'] for h in state['haptics']], ['placement', 'placement'])

        # The pause menu: Escape, then the focus from resume to the sound switch, Enter.
        press(b, 'Escape')
        b.wait_for('the pause', lambda s: s['game']['paused'] and s.get('focus', {}).get('screen') == 'pause_menu')
        b.wait_game_time(b.state()['time'] + 1.0)  # the buttons fly in
        press(b, 'ArrowLeft')  # shows the ring on resume
        press(b, 'ArrowLeft')
        focused = b.wait_for('the sound button focused', lambda s: s.get('focus', {}).get('name') == 'sound')
        self.assertTrue(focused['focus']['shown'])
        press(b, 'Enter')
        b.wait_for('the sound off', lambda s: s['settings'].get('sfx_enable') is False)
        press(b, 'Escape')
        state = b.wait_for('the resume', lambda s: not s['game']['paused'])
        b.wait_game_time(state['time'] + 0.5)

        press(b, '3')
        self.held(b, 2)
        self.to_corner(b, 'ArrowUp', 'ArrowLeft')
        state = self.drop(b, state)
        self.assertEqual(self.vibrations(b), [[15], [15]], 'nothing is felt with the sound off')
        self.assertEqual(len(state['haptics']), 2)
        self.assertFalse([l for l in b.console() if 'uncaught' in l.lower() or 'abort' in l.lower()], b.console())

    def test_a_gamepad_plays_as_the_keys_do(self):
        b = self.open(STUB_GAMEPAD)
        # The d-pad shows the tutorial's focus on SKIP, A presses it.
        state = self.skip_tutorial(b, [lambda b: press_pad(b, PAD_DOWN), lambda b: press_pad(b, PAD_A)])
        press_pad(b, PAD_LEFT_SHOULDER)  # piece 1
        start = self.held(b, 0)['game']['held']
        press_pad(b, PAD_LEFT)
        moved = b.wait_for('a cell to the left', lambda s: (s['game']['held'] or {}).get('column') == start['column'] - 1)
        self.assertEqual(moved['game']['held']['row'], start['row'])
        press_pad(b, PAD_A)
        b.wait_for('the drop', lambda s: s['game']['held'] is None and score(s) > score(state))


if __name__ == '__main__':
    if len(sys.argv) < 2 or not os.path.isfile(os.path.join(sys.argv[1], 'index.html')):
        sys.exit(__doc__)
    e2e.SITE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
