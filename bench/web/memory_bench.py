#!/usr/bin/python3
"""The page's memory over a long session, in Debian's headless Chromium at 1080x1920: a player in
the page drags pieces onto the board where they fit (a new game at every game over, by the
game-over screen's replay button), and after every CHUNK placements the page's garbage is
collected (DevTools HeapProfiler.collectGarbage) and the bench reads:
  - the JS heap in use (Runtime.getHeapUsage), the DOM's nodes and the event listeners
    (Performance.getMetrics);
  - the wasm memory (Module.HEAP8.length: it grows to its peak and is never given back);
  - the state dump's size (Module.ninefoldState()), and the session's recording's
    (Module.ninefoldRecording(), which the page keeps in memory for F8, up to 64 MB).
Beside them, the same figures of the page at its first game screen, before any placement (the
baseline of the same run). It prints each checkpoint and the growth per placement from the
first checkpoint to the last.

Usage: bench/web/memory_bench.py SITE_DIR   (scripts/web.sh build makes build/web/site)
NINEFOLD_BENCH_PLACEMENTS (10000) and NINEFOLD_BENCH_CHUNK (100) tune it; a placement takes
about half a second of the page's time (the piece's pick-up, the drag, a new deal's slide).
"""
import json
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'scripts'))
import headless_chromium  # noqa: E402
import web_server  # noqa: E402

PLACEMENTS = int(os.environ.get('NINEFOLD_BENCH_PLACEMENTS', '10000'))
CHUNK = int(os.environ.get('NINEFOLD_BENCH_CHUNK', '100'))
VIEW_W, VIEW_H, DPR = 540, 960, 2
TIMEOUT = 60

# The player, in the page: plays `count` placements and answers with what it did. It reads the
# state dump every frame and moves one finger (touch events made in the page), so that the
# driver's round trips do not set the pace.
PLAY_SCRIPT = r'''
var count = arguments[0], done = arguments[arguments.length - 1];
// The sixteen shapes, row 0 (the bottom row) first, as the rules have them.
var SHAPES = [['#'], ['##'], ['###'], ['####'], ['#', '#'], ['#', '#', '#'], ['#', '#', '#', '#'], ['##', '##'],
              ['##', '#.'], ['##', '.#'], ['.#', '##'], ['#.', '##'], ['###', '#..', '#..'], ['###', '..#', '..#'],
              ['#..', '#..', '###'], ['..#', '..#', '###']];
// The game's layout in design units (y up): a cell's pitch, the piece's lift above the finger and
// its anchor, the tray's row and its slots' spacing.
var PITCH = 58, LIFT = 100, ANCHOR = 290, TRAY_Y = 178, TRAY_SPACING = 220;
var placed = 0, games = 0, refused = 0, canvas = Module.canvas, queue = [], waitUntil = 0;
// Longer than the slowest slot's slide in (game_layout::kDealSlideTimes).
var DEAL_SLIDE_MS = 800, lastDeal = '', notBefore = 0;
function state() { return JSON.parse(Module.ninefoldState()); }
function css(s, p) {
  var r = canvas.getBoundingClientRect(), vw = s.visible_size[0], vh = s.visible_size[1];
  var k = Math.min(r.width / vw, r.height / vh);
  return [r.left + (r.width - vw * k) / 2 + p[0] * k, r.top + (r.height - vh * k) / 2 + (vh - p[1]) * k];
}
function send(type, at) {
  var t = new Touch({ identifier: 3, target: canvas, clientX: at[0], clientY: at[1], pageX: at[0], pageY: at[1],
                      screenX: at[0], screenY: at[1] });
  var on = type === 'touchend' ? [] : [t];
  canvas.dispatchEvent(new TouchEvent(type, { touches: on, targetTouches: on, changedTouches: [t], bubbles: true,
                                              cancelable: true }));
}
function cells(shape) {
  var out = [];
  SHAPES[shape].forEach(function(line, r) { for (var c = 0; c < line.length; c++) if (line[c] === '#') out.push([r, c]); });
  return out;
}
function fit(board, shape) {
  var mask = cells(shape);
  for (var row = 0; row < 9; row++)
    for (var col = 0; col < 9; col++)
      if (mask.every(function(m) { var r = row + m[0], c = col + m[1]; return r < 9 && c < 9 && board[r][c].state === 0; }))
        return [row, col];
  return null;
}
// A drag from the slot's home to where the piece's cell (0, 0) lands on (row, col): a frame a step.
function drag(s, slot, shape, at) {
  var widest = Math.max.apply(null, SHAPES[shape].map(function(l) { return l.split('#').length - 1; }));
  var o = s.game.board_origin, home = css(s, [s.visible_size[0] / 2 + TRAY_SPACING * (slot - 1), TRAY_Y]);
  var to = css(s, [o[0] + at[1] * PITCH + widest / 10 * ANCHOR + 2, o[1] + at[0] * PITCH - LIFT + 2]);
  queue.push(function() { send('touchstart', home); }, function() {}, function() {});
  for (var i = 1; i <= 8; i++)
    (function(f) { queue.push(function() { send('touchmove', [home[0] + (to[0] - home[0]) * f, home[1] + (to[1] - home[1]) * f]); }); })(i / 8);
  queue.push(function() { send('touchend', to); });
}
var before = null;
function frame() {
  if (queue.length) { queue.shift()(); return requestAnimationFrame(frame); }
  var s = state(), now = performance.now();
  if (before !== null) {
    // The drop just made: wait for the score (or the game over) to tell it.
    var score = s.game && s.game.score ? s.game.score.current : 0;
    if (s.scene === 'MainGame' && (score > before.score || s.game.state === 1 || before.games !== games)) {
      placed++;
      before = null;
    } else if (now > waitUntil) {
      refused++;  // a deal still sliding in, or a drop the board refused: tried again
      before = null;
    } else return requestAnimationFrame(frame);
  }
  if (placed >= count) return done({ placed: placed, games: games, refused: refused });
  if (s.scene !== 'MainGame') return requestAnimationFrame(frame);
  var lose = s.game.lose || s.lose;
  if (s.game.state === 1) {
    if (lose && lose.buttons_shown && lose.buttons && lose.buttons.replay && now > waitUntil) {
      var at = css(s, lose.buttons.replay.centre);
      queue.push(function() { send('touchstart', at); }, function() {}, function() { send('touchend', at); });
      games++;
      waitUntil = now + 3000;
    }
    return requestAnimationFrame(frame);
  }
  if (s.game.drag_slot >= 0 && s.game.drag_slot < 3) return requestAnimationFrame(frame);  // 3: none held
  // A new deal slides in from the right before its pieces can be picked up.
  var deal = JSON.stringify(s.game.tray);
  if (deal !== lastDeal) {
    lastDeal = deal;
    if (s.game.tray.every(function(t) { return t.visible; })) notBefore = now + DEAL_SLIDE_MS;
  }
  if (now < notBefore) return requestAnimationFrame(frame);
  for (var slot = 0; slot < 3; slot++) {
    var t = s.game.tray[slot];
    if (!t.visible) continue;
    var spot = fit(s.game.board, t.shape);
    if (!spot) continue;
    drag(s, slot, t.shape, spot);
    before = { score: s.game.score.current, games: games };
    waitUntil = now + 1500;
    break;
  }
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
'''


class Browser:
    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix='ninefold-memory-')
        self.driver = headless_chromium.start(self.profile)
        self.driver.set_script_timeout(max(TIMEOUT, CHUNK * 3))
        self.cdp('Emulation.setDeviceMetricsOverride',
                 {'width': VIEW_W, 'height': VIEW_H, 'deviceScaleFactor': DPR, 'mobile': True})
        self.cdp('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
        self.cdp('Performance.enable', {})

    def cdp(self, command, args):
        return self.driver.execute_cdp_cmd(command, args)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait(self, script, timeout=TIMEOUT):
        deadline = time.time() + timeout
        while time.time() < deadline:
            value = self.js(script)
            if value:
                return value
            time.sleep(0.05)
        raise RuntimeError('timed out: ' + script)

    def figures(self):
        """After a garbage collection: the JS heap, DOM nodes and listeners, the wasm memory,
        the state dump's and the recording's sizes."""
        self.cdp('HeapProfiler.collectGarbage', {})
        heap = self.cdp('Runtime.getHeapUsage', {})
        metrics = {m['name']: m['value'] for m in self.cdp('Performance.getMetrics', {})['metrics']}
        return {
            'js_heap': heap['usedSize'],
            'nodes': metrics.get('Nodes', 0),
            'listeners': metrics.get('JSEventListeners', 0),
            'wasm': self.js('return Module.HEAP8.length'),
            'dump': self.js('return Module.ninefoldState().length'),
            'recording': self.js('return Module.ninefoldRecording().length'),
        }

    def quit(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    server = web_server.serve(sys.argv[1])
    b = Browser()
    try:
        print('machine load average (1, 5, 15 min): %s; %d placements, figures every %d' %
              (' '.join('%.1f' % v for v in os.getloadavg()), PLACEMENTS, CHUNK))
        # A first run: the splash routes to the tutorial, whose SKIP starts a new game.
        b.driver.get(server.url)
        b.wait('return window.Module && Module.ninefoldState && '
               'JSON.parse(Module.ninefoldState()).scene === "TutorialScene"')
        time.sleep(1)
        b.driver.execute_async_script(
            PLAY_SCRIPT.split('var before = null;')[0] +
            'var s = state(), at = css(s, [0.9 * s.visible_size[0], 0.965 * s.visible_size[1]]);'
            'send("touchstart", at); requestAnimationFrame(function() { send("touchend", at); done(); });', 0)
        b.wait('return JSON.parse(Module.ninefoldState()).scene === "MainGame"')
        b.wait('var s = JSON.parse(Module.ninefoldState()); return s.game.tray.every(function(t) { return t.visible; })')
        time.sleep(1)
        rows = [(0, {'placed': 0, 'games': 0, 'refused': 0}, b.figures())]
        print('%10s %6s %8s %12s %7s %10s %12s %10s %12s' %
              ('placements', 'games', 'refused', 'JS heap', 'nodes', 'listeners', 'wasm memory', 'state dump',
               'recording'))

        def show(row):
            n, played, f = row
            print('%10d %6d %8d %9.2f MB %7d %10d %9.2f MB %7.1f kB %9.1f kB' %
                  (n, played['games'], played['refused'], f['js_heap'] / 1e6, f['nodes'], f['listeners'],
                   f['wasm'] / 1e6, f['dump'] / 1e3, f['recording'] / 1e3), flush=True)

        show(rows[0])
        total = {'placed': 0, 'games': 0, 'refused': 0}
        while total['placed'] < PLACEMENTS:
            played = b.driver.execute_async_script(PLAY_SCRIPT, min(CHUNK, PLACEMENTS - total['placed']))
            for key in total:
                total[key] += played[key]
            rows.append((total['placed'], dict(total), b.figures()))
            show(rows[-1])
        # The growth from the first checkpoint after placements began to the last.
        (n0, _, f0), (n1, _, f1) = rows[1], rows[-1]
        if n1 > n0:
            print('growth a placement from %d to %d placements: JS heap %+.1f B, wasm memory %+.1f B, state dump '
                  '%+.2f B, recording %+.1f B, DOM nodes %+.4f' %
                  (n0, n1, (f1['js_heap'] - f0['js_heap']) / (n1 - n0), (f1['wasm'] - f0['wasm']) / (n1 - n0),
                   (f1['dump'] - f0['dump']) / (n1 - n0), (f1['recording'] - f0['recording']) / (n1 - n0),
                   (f1['nodes'] - f0['nodes']) / (n1 - n0)))
    finally:
        b.quit()
        server.shutdown()


if __name__ == '__main__':
    main()
