#!/usr/bin/python3
"""The browser build's figures, in Debian's headless Chromium at 1080x1920 (540x960 CSS pixels at
a device pixel ratio of 2), each a ratio to a baseline page measured in the same run. The game and
the baselines take turns, ROUNDS times, each page in a fresh browser profile:

  game load     a first visit to the game's page: load to its first frame
                (Module.ninefoldFrames.first), to the first frame of the fade to the screen the
                splash routes to (.firstRouted), to its first frame that shows that screen
                (.routedShown) and to the end of the fade (.routedFull); the main thread's long
                tasks after the first frame;
  game play     a saved game one move from a five-unit clear with praise, once the praise page's
                copy for the frame has come (fetched after the routed screen): the move's drag,
                the clear it makes (the page's first drop), then the idle game screen's CPU and
                the wasm heap;
  raw page      bench/programs/atlas_web.cpp: SDL and SDL_image as the game builds them, the
                game's atlas preloaded and decoded, and every browser frame the atlas drawn as
                many textured quads as the game's busiest frame of the clear, in one
                SDL_RenderGeometry call. Load to its first frame; the same drag at the same time
                of its life and a window as long as the game's clear after it; its CPU;
  minimal page  bench/programs/minimal_web.cpp (SDL clearing the canvas): load to first frame;
  blank page    an HTML page with nothing in it: the browser's own idle CPU.

Figures (a ratio per round, printed with its range over the rounds and the raw values):
  - first frame: the game's ÷ the raw page's;
  - routed screen shown, less the splash's designed 0.25 s wait and the fade's first half, and
    the fade over, less the wait and the whole fade, each ÷ the raw page's first frame;
  - the first drop: the window starts at the game's last frame before the finger lifts and ends
    with the clear's last frame (the frame loop stops when nothing moves any more); the longest
    gap between the browser's frames (requestAnimationFrame timestamps) in it ÷ the raw page's
    over a window of the same length after its own release;
  - the drag (one finger move every browser frame, sent from the page): browser frames in which
    the game drew nothing, and the longest gap ÷ the raw page's during the same drag;
  - CPU of every Chromium process with the game screen idle after the praise ÷ the blank page's,
    and ÷ the raw page's;
  - the wasm heap then (Module.HEAP8.length);
  - download sizes, raw and gzip -9, and the praise page's copy fetched after the routed screen.

The quad count is the most triangles any frame of the clear drew (render.triangles of
Module.ninefoldState(), read every frame in a calibration run before the rounds) halved;
NINEFOLD_BENCH_QUADS gives it instead. NINEFOLD_BENCH_ROUNDS (3), _SETTLE (3 s before CPU is
measured) and _SPAN (10 s of CPU) tune the run.

Usage: bench/web/web_bench.py SITE_DIR SAVED_GAME_FILE   (bench/web.sh builds and passes them)
"""
import base64
import functools
import gzip
import http.server
import json
import os
import statistics
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts'))
import devtools_browser  # noqa: E402

ROUNDS = int(os.environ.get('NINEFOLD_BENCH_ROUNDS', '3'))
SETTLE = float(os.environ.get('NINEFOLD_BENCH_SETTLE', '3'))  # seconds before measuring CPU
SPAN = float(os.environ.get('NINEFOLD_BENCH_SPAN', '10'))     # seconds of CPU measured
QUADS = int(os.environ.get('NINEFOLD_BENCH_QUADS', '0'))      # 0: calibrate on the game
VIEW_W, VIEW_H, DPR = devtools_browser.PHONE_VIEW
SPLASH_WAIT_MS = 250.0  # the splash's designed wait after the atlas, before it routes
FADE_MS = 250.0  # its designed fade to the routed screen, which shows from the fade's half way
# The praise move at the 639 x 1136 layout: tray slot 0 onto cell (3, 3), where its square makes
# the five-unit clear (as bench/window.sh computes it).
VW, VH = devtools_browser.PHONE_VISIBLE
MOVE_FROM = (VW / 2 - 220, VH / 2 - 380 - 10)
MOVE_TO = (VW / 2 - 261 + 3 * 58 + 0.2 * 290 + 2, VH / 2 - 200 + 3 * 58 - 100 + 2)
# The raw page's quads are board cells (58 units of that layout) in canvas pixels.
QUAD_SIDE = round(58 * min(VIEW_W * DPR / VW, VIEW_H * DPR / VH))
DRAG_FRAMES = 90
# The clear is over once the game's frame loop has stopped and drawn nothing for this long.
CLEAR_QUIET_MS = 1000
CLEAR_TIMEOUT_MS = 20000
GAME_FRAMES, RAW_FRAMES = 'ninefoldFrames', 'benchFrames'


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(site):
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(QuietHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, 'http://127.0.0.1:%d/' % server.server_address[1]


def frames_script(counter):
    """Records every frame the page's program drew ([count, time], from Module[counter], which
    it updates after each present), the timestamp of every browser frame (benchTicks: what the
    browser itself managed, whether or not the program had anything to draw), and every browser
    frame in which its loop was stopped, until
    window.benchWatching is set false (a callback every frame keeps the browser drawing)."""
    return '''
        window.benchDraws = [];
        window.benchStopped = [];
        window.benchTicks = [];
        window.benchWatching = true;
        (function watch(stamp) {
          if (!benchWatching) return;
          if (stamp !== undefined) benchTicks.push(stamp);
          var f = window.Module && Module['%s'];
          if (f && (!benchDraws.length || benchDraws[benchDraws.length - 1][0] !== f.count))
            benchDraws.push([f.count, f.last]);
          if (window.Module && Module.ninefoldLooping === false) benchStopped.push(performance.now());
          requestAnimationFrame(watch);
        })();''' % counter


def to_css(point):
    """Design units of the 639 x 1136 layout to CSS pixels of the phone's page, where the game's
    letterboxed frame and the raw page's canvas lie alike."""
    scale = min(VIEW_W / VW, VIEW_H / VH)
    left, top = (VIEW_W - VW * scale) / 2, (VIEW_H - VH * scale) / 2
    return left + point[0] * scale, top + (VH - point[1]) * scale


class Browser(devtools_browser.Browser):
    """One headless Chromium with a fresh profile, a phone's screen and touch, and what the
    figures read from it."""

    def __init__(self, counter=None):
        super().__init__(view=(VIEW_W, VIEW_H, DPR), console_log=False, timeout=60,
                         before_load=frames_script(counter) if counter else None)

    def cpu_percent(self, age=0):
        """The browser's CPU over SPAN seconds, in percent of one core: from SETTLE seconds on,
        or once the browser is `age` seconds old if that is later (a browser does work of its
        own for a while after it starts, so pages compared are measured at the same age)."""
        time.sleep(max(SETTLE, age - (time.monotonic() - self.born)))
        self.cpu_age = time.monotonic() - self.born
        before, at = self.cpu_seconds(), time.monotonic()
        time.sleep(SPAN)
        return 100.0 * (self.cpu_seconds() - before) / (time.monotonic() - at)

    def draws(self):
        return [t for _, t in self.js('return benchDraws')]

    def ticks(self):
        return self.js('return benchTicks')

    def stop_watching(self):
        self.js('window.benchWatching = false')

    def drag(self, counter):
        """The praise move as a finger moving once every browser frame; the events are made in
        the page, since a round trip to the driver per move would set the pace instead. Returns,
        for each of the drag's browser frames, [time, frames drawn so far]; the last entry's
        frame lifts the finger."""
        return self.driver.execute_async_script(DRAG_SCRIPT, to_css(MOVE_FROM), to_css(MOVE_TO), DRAG_FRAMES, counter)

    def wait_for_clear(self):
        """Waits in the page until the game's loop has stopped and drawn nothing for
        CLEAR_QUIET_MS (or CLEAR_TIMEOUT_MS passed); whether it stopped."""
        return self.driver.execute_async_script(CLEAR_SCRIPT, CLEAR_QUIET_MS, CLEAR_TIMEOUT_MS)


DRAG_SCRIPT = '''
    var from = arguments[0], to = arguments[1], frames = arguments[2], counter = arguments[3];
    var done = arguments[4];
    var canvas = Module.canvas, i = 0, steps = [];
    function send(type, x, y) {
      var t = new Touch({ identifier: 7, target: canvas, clientX: x, clientY: y, pageX: x, pageY: y,
                          screenX: x, screenY: y });
      canvas.dispatchEvent(new TouchEvent(type, { touches: type === 'touchend' ? [] : [t], targetTouches:
        type === 'touchend' ? [] : [t], changedTouches: [t], bubbles: true, cancelable: true }));
    }
    function drawn() { var f = Module[counter]; return f ? f.count : 0; }
    send('touchstart', from[0], from[1]);
    function step() {
      steps.push([performance.now(), drawn()]);
      i++;
      var f = i / frames;
      if (i <= frames) {
        send('touchmove', from[0] + (to[0] - from[0]) * f, from[1] + (to[1] - from[1]) * f);
        return requestAnimationFrame(step);
      }
      send('touchend', to[0], to[1]);
      done(steps);
    }
    requestAnimationFrame(step);'''

CLEAR_SCRIPT = '''
    var quiet = arguments[0], timeout = arguments[1], done = arguments[2], start = performance.now();
    (function check() {
      var now = performance.now(), f = Module.ninefoldFrames;
      if (!Module.ninefoldLooping && now - f.last >= quiet) return done(true);
      if (now - start >= timeout) return done(false);
      requestAnimationFrame(check);
    })();'''

# Calibration: the most triangles a frame of the drag and of the clear drew.
CALIBRATE_SCRIPT = '''
    var quiet = arguments[0], timeout = arguments[1], done = arguments[2], start = performance.now();
    var most = 0, seen = -1;
    (function check() {
      var now = performance.now(), f = Module.ninefoldFrames;
      if (f.count !== seen) {
        seen = f.count;
        most = Math.max(most, JSON.parse(Module.ninefoldState()).render.triangles);
      }
      if ((!Module.ninefoldLooping && now - f.last >= quiet) || now - start >= timeout) return done(most);
      requestAnimationFrame(check);
    })();'''


def plant_script(saved_game):
    """Puts the saved game and its settings into the page's IndexedDB before the game reads it."""
    settings = json.dumps({'isOldFormatData': False, 'iscontinue': True, 'completedTutorial': True}).encode()
    return '''
        (function() {
          var files = { '/data/settings.json': '%s', '/data/\\\\ada13.p': '%s' };
          var bytes = function(b64) { return Uint8Array.from(atob(b64), function(c) { return c.charCodeAt(0); }); };
          var req = indexedDB.open('/data', 21);
          req.onupgradeneeded = function() {
            req.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', { unique: false });
          };
          req.onsuccess = function() {
            var tx = req.result.transaction(['FILE_DATA'], 'readwrite'), store = tx.objectStore('FILE_DATA');
            for (var path in files)
              store.put({ timestamp: new Date(), mode: 33188, contents: bytes(files[path]) }, path);
            tx.oncomplete = function() { req.result.close(); window.benchPlanted = true; };
          };
        })();''' % (base64.b64encode(settings).decode(), base64.b64encode(saved_game).decode())


def longest_gap(times, start, end, stopped=()):
    """The longest time between two frames drawn one after the other within [start, end], and
    when it began; a gap in which the program's loop was seen stopped (nothing to draw) is no
    stall and is left out."""
    inside = [t for t in times if start <= t <= end]
    gaps = [(b - a, a) for a, b in zip(inside, inside[1:]) if not any(a < s < b for s in stopped)]
    return max(gaps) if gaps else (float('nan'), start)


def drag_figures(steps, draws):
    """From the drag's browser frames: how many of them drew nothing, out of how many, the
    longest gap between frames drawn, and the time the finger lifted."""
    skipped = sum(1 for a, b in zip(steps, steps[1:]) if b[1] == a[1])
    return skipped, len(steps) - 1, longest_gap(draws, steps[0][0], steps[-1][0])[0], steps[-1][0]


def open_game(b, url, saved_game):
    """The game page with the saved game planted, on its game screen with nothing moving."""
    # Plant first on a page of the same origin that does not start the game.
    b.driver.get(url + 'blank.html')
    b.js(plant_script(saved_game))
    b.wait('return window.benchPlanted')
    b.driver.get(url + 'index.html')
    b.wait('return window.Module && Module.ninefoldState && JSON.parse(Module.ninefoldState()).scene === "MainGame"')
    # The praise page's copy for this frame, fetched once the routed screen is up.
    b.wait('var f = Module.ninefoldSiteFiles || {}, n = Object.keys(f);'
           'return n.length && n.every(function(k) { return f[k] !== "fetching"; })')
    # The resume fade, and the images decoded ahead in frames with nothing else to do.
    b.wait('return Module.ninefoldLooping === false')
    time.sleep(0.5)


def calibrate(url, saved_game):
    """The most triangles any frame of the praise move's drag and clear drew."""
    with Browser(GAME_FRAMES) as b:
        open_game(b, url, saved_game)
        b.drag(GAME_FRAMES)
        return b.driver.execute_async_script(CALIBRATE_SCRIPT, CLEAR_QUIET_MS, CLEAR_TIMEOUT_MS)


LONG_TASKS_SCRIPT = '''
    window.benchLongTasks = [];
    new PerformanceObserver(function(list) {
      list.getEntries().forEach(function(e) { benchLongTasks.push([e.startTime, e.duration]); });
    }).observe({ type: 'longtask', buffered: true });'''
# After the fade's end, the page keeps fetching and decoding ahead (the praise page's copy, its
# skeleton, the sounds): long tasks are looked for until this long after it.
LONG_TASK_LOOK_MS = 4000


def game_load(url):
    """A first visit (the splash routes to the tutorial): its frames' times, and the main
    thread's long tasks (over 50 ms) after the first frame."""
    with Browser() as b:
        b.cdp('Page.addScriptToEvaluateOnNewDocument', {'source': LONG_TASKS_SCRIPT})
        b.driver.get(url + 'index.html')
        b.wait('return window.Module && Module.ninefoldFrames && Module.ninefoldFrames.routedFull')
        f = b.js('return Module.ninefoldFrames')
        b.wait_until_page_time(f['routedFull'] + LONG_TASK_LOOK_MS)
        late = [d for at, d in b.js('return benchLongTasks') if at >= f['first']]
        return {'first': f['first'], 'routed': f['firstRouted'], 'shown': f['routedShown'], 'full': f['routedFull'],
                'long_tasks': late}


def game_play(url, saved_game):
    """The praise move on a fresh page: its drag, the clear (the page's first drop), and then the
    idle game screen's CPU and heap."""
    with Browser(GAME_FRAMES) as b:
        open_game(b, url, saved_game)
        score_before = json.loads(b.js('return Module.ninefoldState()'))['game']['score']['current']
        cpu_from = b.cpu_seconds()
        steps = b.drag(GAME_FRAMES)
        stopped = b.wait_for_clear()
        busy_cpu = b.cpu_seconds() - cpu_from
        draws, ticks = b.draws(), b.ticks()
        skipped, browser_frames, drag_gap, lift = drag_figures(steps, draws)
        before = [t for t in draws if t <= lift]
        start = before[-1] if before else lift
        end = draws[-1]
        # The browser's own frames over the clear: a frame the game chose not to draw (nothing
        # changed) is still a frame the player saw on time.
        drop_gap, gap_from = longest_gap(ticks, start, end)
        drawn_gap = longest_gap(draws, start, end, b.js('return benchStopped'))[0]
        game = json.loads(b.js('return Module.ninefoldState()')).get('game', {})
        b.stop_watching()
        idle_from = b.js('return Module.ninefoldFrames.count')
        cpu = b.cpu_percent()
        return {
            'drag_start': steps[0][0], 'skipped': skipped, 'browser_frames': browser_frames, 'drag_gap': drag_gap,
            'window': end - start, 'drop_gap': drop_gap, 'gap_at': gap_from - lift, 'drawn_gap': drawn_gap,
            'clear_frames': sum(1 for t in draws if start < t <= end), 'clear_over': stopped,
            'frame_cpu': 1000.0 * busy_cpu / max(1, len([t for t in draws if t >= steps[0][0]])),
            'praised': any('wow' in p for p in game.get('praise', [])),
            'placed': game.get('score', {}).get('current', 0) > score_before,
            'cpu': cpu, 'cpu_age': b.cpu_age, 'idle_frames': b.js('return Module.ninefoldFrames.count') - idle_from,
            'heap': b.heap_mib(),
            'praise_page': [n for n, v in b.js('return Module.ninefoldSiteFiles').items() if v == 'came'],
        }


def raw_page(url, quads, drag_at, window, cpu_age):
    """The raw page: first frame; the drag at the page time the game's started; a window as long
    as the game's clear after its release; then its CPU and heap."""
    with Browser(RAW_FRAMES) as b:
        b.driver.get(url + 'atlas.html?quads=%d&side=%d' % (quads, QUAD_SIDE))
        first = b.wait('return window.Module && Module.benchFrames && Module.benchFrames.first')
        drawing = b.js('return Module.benchQuads')
        if drawing != quads:
            raise RuntimeError('the raw page draws %s quads, not %d' % (drawing, quads))
        b.wait_until_page_time(drag_at)
        cpu_from = b.cpu_seconds()
        steps = b.drag(RAW_FRAMES)
        _, browser_frames, drag_gap, lift = drag_figures(steps, b.draws())
        b.wait_until_page_time(lift + window + 100)
        busy_cpu = b.cpu_seconds() - cpu_from
        draws = b.draws()
        start = max(t for t in draws if t <= lift)
        drop_gap = longest_gap(b.ticks(), start, start + window)[0]
        frames = sum(1 for t in draws if start < t <= start + window)
        b.stop_watching()
        cpu = b.cpu_percent(cpu_age)
        busy_frames = len([t for t in draws if t >= steps[0][0]])
        return {'first': first, 'drag_gap': drag_gap, 'drop_gap': drop_gap, 'fps': frames / (window / 1000.0),
                'frame_cpu': 1000.0 * busy_cpu / max(1, busy_frames),
                'cpu': cpu, 'heap': b.heap_mib()}


def minimal_load(url):
    with Browser() as b:
        b.driver.get(url + 'minimal.html')
        return b.wait('return window.Module && Module.firstFrame')


def blank_cpu(url, age):
    with Browser() as b:
        b.driver.get(url + 'blank.html')
        return b.cpu_percent(age)


def sizes(site):
    rows = []
    for name in ('ninefold.wasm', 'ninefold.js', 'ninefold.data', 'atlas_web.wasm', 'atlas_web.js', 'atlas_web.data',
                 'minimal_web.wasm', 'minimal_web.js'):
        with open(os.path.join(site, name), 'rb') as f:
            data = f.read()
        rows.append((name, len(data), len(gzip.compress(data, 9))))
    return rows


def span(values, form, unit=''):
    """The values' range as 'low–high unit' (one value when they print the same)."""
    values = [v for v in values if v == v]  # without NaN
    if not values:
        return 'n/a'
    low, high = form % min(values), form % max(values)
    return (low if low == high else low + '–' + high) + (' ' + unit if unit else '')


def ratio_text(value):
    return '%.2f' % value if value >= 0.1 or value != value else '%.4f' % value


def ratio_row(what, games, bases, form, unit):
    ratios = [g / b if b else float('nan') for g, b in zip(games, bases)]
    median = statistics.median([r for r in ratios if r == r] or [float('nan')])
    low, high = min(ratios), max(ratios)
    band = ratio_text(low) if ratio_text(low) == ratio_text(high) else ratio_text(low) + '–' + ratio_text(high)
    print('%-58s %-22s %s  ÷  %s' % (what, '%s× (%s×)' % (ratio_text(median), band), span(games, form, unit),
                                     span(bases, form, unit)))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    site, save_path = sys.argv[1], sys.argv[2]
    with open(save_path, 'rb') as f:
        saved_game = f.read()
    server, url = serve(site)
    try:
        print('machine load average (1, 5, 15 min): %s; %d rounds' %
              (' '.join('%.1f' % v for v in os.getloadavg()), ROUNDS))
        for name, raw, packed in sizes(site):
            print('%-20s %7.2f MB raw, %5.2f MB gzip' % (name, raw / 1e6, packed / 1e6))
        for prefix, label in (('ninefold', 'game'), ('atlas_web', 'raw atlas page'), ('minimal_web', 'minimal page')):
            rows = [r for r in sizes(site) if r[0].startswith(prefix + '.')]
            print('%-20s %7.2f MB raw, %5.2f MB gzip (%s)' %
                  (label, sum(r[1] for r in rows) / 1e6, sum(r[2] for r in rows) / 1e6,
                   ' + '.join(r[0].split('.')[1] for r in rows)))
        quads = QUADS
        if not quads:
            triangles = calibrate(url, saved_game)
            quads = max(1, triangles // 2)
            print('calibration: the busiest frame of the praise move drew %d triangles' % triangles)
        print('raw page: %d quads of %d px a frame' % (quads, QUAD_SIDE))

        rounds = []
        for r in range(ROUNDS):
            g = game_load(url)
            play = game_play(url, saved_game)
            raw = raw_page(url, quads, play['drag_start'], play['window'], play['cpu_age'])
            m = minimal_load(url)
            blank = blank_cpu(url, play['cpu_age'])
            rounds.append((g, play, raw, m, blank))
            print('round %d: game first %.0f ms, routed: fade from %.0f ms, screen shown %.0f ms, fade over %.0f ms; '
                  'raw page first %.0f ms, minimal page %.0f ms' %
                  (r + 1, g['first'], g['routed'], g['shown'], g['full'], raw['first'], m))
            print('  long tasks after the first frame, to %d ms after the fade: %s' %
                  (LONG_TASK_LOOK_MS, ', '.join('%.0f ms' % d for d in g['long_tasks']) or 'none'))
            print('  drag: %d of %d browser frames drew nothing, longest gap %.0f ms (raw page %.0f ms)' %
                  (play['skipped'], play['browser_frames'], play['drag_gap'], raw['drag_gap']))
            print('  first drop: window %.0f ms, %d frames drawn, longest browser frame gap %.0f ms from %+.0f ms after '
                  'the lift (between frames the game drew: %.0f ms; raw page %.0f ms, %.0f fps)%s%s%s' %
                  (play['window'], play['clear_frames'], play['drop_gap'], play['gap_at'], play['drawn_gap'],
                   raw['drop_gap'], raw['fps'],
                   '' if play['praised'] else ' NO PRAISE', '' if play['placed'] else ' NOT PLACED',
                   '' if play['clear_over'] else ' (the loop never stopped)'))
            print('  browser CPU a frame drawn, over the drag and the clear: game %.1f ms, raw page %.1f ms' %
                  (play['frame_cpu'], raw['frame_cpu']))
            print('  idle CPU: game %.2f %% (%d frames drawn meanwhile), blank page %.2f %%, raw page %.1f %%; '
                  'heap: game %.1f MiB, raw page %.1f MiB' %
                  (play['cpu'], play['idle_frames'], blank, raw['cpu'], play['heap'], raw['heap']))
            sys.stdout.flush()

        games = [x[0] for x in rounds]
        plays = [x[1] for x in rounds]
        raws = [x[2] for x in rounds]
        print()
        print('%-58s %-22s %s  ÷  %s' % ('figure (%d rounds)' % ROUNDS, 'ratio: median (range)', 'game', 'baseline'))
        raw_first = [x['first'] for x in raws]
        ratio_row('load to first frame ÷ raw atlas page\'s', [x['first'] for x in games], raw_first, '%.0f', 'ms')
        ratio_row('load to first frame ÷ minimal SDL page\'s', [x['first'] for x in games], [x[3] for x in rounds],
                  '%.0f', 'ms')
        ratio_row('routed screen shown − 0.25 s wait − half fade ÷ raw first',
                  [x['shown'] - SPLASH_WAIT_MS - FADE_MS / 2 for x in games], raw_first, '%.0f', 'ms')
        ratio_row('routed screen\'s fade over − 0.25 s wait − fade ÷ raw first',
                  [x['full'] - SPLASH_WAIT_MS - FADE_MS for x in games], raw_first, '%.0f', 'ms')
        ratio_row('(the fade\'s first frame − 0.25 s ÷ raw first, as before)',
                  [x['routed'] - SPLASH_WAIT_MS for x in games], raw_first, '%.0f', 'ms')
        ratio_row('first drop, longest browser frame gap ÷ raw page\'s', [x['drop_gap'] for x in plays],
                  [x['drop_gap'] for x in raws], '%.0f', 'ms')
        ratio_row('drag, longest gap ÷ raw page\'s (same drag)', [x['drag_gap'] for x in plays],
                  [x['drag_gap'] for x in raws], '%.0f', 'ms')
        print('%-58s %s' % ('first visit: long tasks (> 50 ms) after the first frame',
                            span([len(x['long_tasks']) for x in games], '%d')))
        print('%-58s %s of %s' % ('drag, browser frames in which the game drew nothing',
                                  span([x['skipped'] for x in plays], '%d'),
                                  span([x['browser_frames'] for x in plays], '%d')))
        ratio_row('idle game screen CPU ÷ blank page\'s', [x['cpu'] for x in plays], [x[4] for x in rounds],
                  '%.2f', '%')
        ratio_row('idle game screen CPU ÷ raw page\'s', [x['cpu'] for x in plays], [x['cpu'] for x in raws],
                  '%.2f', '%')
        ratio_row('wasm heap, game screen idle after the praise ÷ raw page\'s', [x['heap'] for x in plays],
                  [x['heap'] for x in raws], '%.1f', 'MiB')
        print('%-58s %s' % ('wasm heap, the same in MB of 10^6 bytes',
                            span([x['heap'] * 2**20 / 1e6 for x in plays], '%.1f', 'MB')))
        fetched = sorted({n for x in plays for n in x['praise_page']})
        for name in fetched:
            with open(os.path.join(site, name), 'rb') as f:
                data = f.read()
            print('%-58s %s: %.2f MB raw, %.2f MB gzip' % ('fetched after the routed screen, the praise page\'s copy',
                                                          name, len(data) / 1e6, len(gzip.compress(data, 9)) / 1e6))
        checks = [not x['praised'] or not x['placed'] or not x['clear_over'] or x['idle_frames'] or
                  len(x['praise_page']) != 1 for x in plays]
        if any(checks):
            print('WARNING: in %d rounds the move missed, the clear never ended, the idle screen drew frames or the '
                  'praise page did not come' % sum(1 for c in checks if c))
    finally:
        server.shutdown()


if __name__ == '__main__':
    main()
