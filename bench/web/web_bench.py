#!/usr/bin/python3
"""The browser build's figures, in Debian's headless Chromium at 1080x1920 (540x960 CSS pixels at
a device pixel ratio of 2), each beside the minimal SDL page (bench/programs/minimal_web.cpp) measured
in the same run:

  - page load to the first frame, and to the first frame of the screen the splash routes to
    (median of RUNS fresh profiles), beside the minimal page's first frame;
  - frames drawn per second during a drag, and during the clear with the "wow" praise that the
    drop makes (a saved game one move from a five-unit clear), with the longest gap;
  - the download: wasm, js and data, raw and gzip -9;
  - the browser's CPU (every Chromium process of the run) while the game screen is idle, beside
    the minimal page presenting every frame.

Usage: bench/web/web_bench.py SITE_DIR SAVED_GAME_FILE   (bench/web.sh builds and passes them)
"""
import base64
import functools
import gzip
import http.server
import json
import os
import shutil
import statistics
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

RUNS = int(os.environ.get('NINEFOLD_BENCH_RUNS', '5'))
SETTLE = float(os.environ.get('NINEFOLD_BENCH_SETTLE', '3'))  # seconds before measuring CPU
SPAN = float(os.environ.get('NINEFOLD_BENCH_SPAN', '5'))      # seconds of CPU measured
VIEW_W, VIEW_H, DPR = 540, 960, 2
TICKS = os.sysconf('SC_CLK_TCK')
# The praise move at the 639 x 1136 layout: tray slot 0 onto cell (3, 3), where its square makes
# the five-unit clear (as bench/window.sh computes it).
VW, VH = 639.0, 1136.0
MOVE_FROM = (VW / 2 - 220, VH / 2 - 380 - 10)
MOVE_TO = (VW / 2 - 261 + 3 * 58 + 0.2 * 290 + 2, VH / 2 - 200 + 3 * 58 - 100 + 2)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(site):
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(QuietHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, 'http://127.0.0.1:%d/' % server.server_address[1]


class Browser:
    def __init__(self, before_load=None):
        self.profile = tempfile.mkdtemp(prefix='ninefold-bench-')
        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        for flag in ['--headless=new', '--enable-unsafe-swiftshader', '--user-data-dir=' + self.profile,
                     '--no-first-run', '--disable-background-networking', '--disable-component-update',
                     '--disable-sync']:
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument('--no-sandbox')
        self.driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
        self.driver.set_script_timeout(30)
        self.cdp('Emulation.setDeviceMetricsOverride',
                 {'width': VIEW_W, 'height': VIEW_H, 'deviceScaleFactor': DPR, 'mobile': True})
        self.cdp('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
        if before_load:
            self.cdp('Page.addScriptToEvaluateOnNewDocument', {'source': before_load})

    def cdp(self, command, args):
        return self.driver.execute_cdp_cmd(command, args)

    def quit(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait(self, script, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            value = self.js(script)
            if value:
                return value
            time.sleep(0.02)
        raise RuntimeError('timed out: ' + script)

    def cpu_ticks(self):
        """utime + stime of every process of this browser (they share its profile flag)."""
        total = 0
        flag = ('--user-data-dir=' + self.profile).encode()
        for pid in os.listdir('/proc'):
            if not pid.isdigit():
                continue
            try:
                with open('/proc/%s/cmdline' % pid, 'rb') as f:
                    if flag not in f.read():
                        continue
                with open('/proc/%s/stat' % pid) as f:
                    fields = f.read().rsplit(')', 1)[1].split()
                total += int(fields[11]) + int(fields[12])
            except OSError:
                continue
        return total

    def cpu_percent(self):
        before = self.cpu_ticks()
        time.sleep(SPAN)
        return 100.0 * (self.cpu_ticks() - before) / TICKS / SPAN

    def to_css(self, point):
        scale = min(VIEW_W / VW, VIEW_H / VH)
        left, top = (VIEW_W - VW * scale) / 2, (VIEW_H - VH * scale) / 2
        return left + point[0] * scale, top + (VH - point[1]) * scale

    def touch(self, kind, point):
        x, y = self.to_css(point)
        self.cdp('Input.dispatchTouchEvent',
                 {'type': kind, 'touchPoints': [] if kind == 'touchEnd' else [{'x': x, 'y': y, 'id': 1}]})


DRAG_FRAMES = 90
DRAG_SCRIPT = '''
    var from = arguments[0], to = arguments[1], frames = arguments[2], done = arguments[3];
    var canvas = Module.canvas, i = 0, start = 0;
    function send(type, x, y) {
      var t = new Touch({ identifier: 7, target: canvas, clientX: x, clientY: y, pageX: x, pageY: y,
                          screenX: x, screenY: y });
      canvas.dispatchEvent(new TouchEvent(type, { touches: type === 'touchend' ? [] : [t], targetTouches:
        type === 'touchend' ? [] : [t], changedTouches: [t], bubbles: true, cancelable: true }));
    }
    send('touchstart', from[0], from[1]);
    function step() {
      if (!start) start = performance.now();
      i++;
      var f = i / frames;
      send('touchmove', from[0] + (to[0] - from[0]) * f, from[1] + (to[1] - from[1]) * f);
      if (i < frames) return requestAnimationFrame(step);
      var end = performance.now();
      send('touchend', to[0], to[1]);
      done([start, end]);
    }
    requestAnimationFrame(step);'''


def frames_script():
    """Records, on every browser frame, the time the game's drawn-frame count last grew."""
    return '''
        window.benchDraws = [];
        (function watch() {
          var f = window.Module && Module.ninefoldFrames;
          if (f && (!benchDraws.length || benchDraws[benchDraws.length - 1][0] !== f.count))
            benchDraws.push([f.count, f.last]);
          requestAnimationFrame(watch);
        })();'''


def rate(draws, start, end):
    """Frames drawn per second between two page times, and the longest gap between them."""
    times = [t for _, t in draws if start <= t <= end]
    if len(times) < 2:
        return 0.0, float('nan')
    gaps = [b - a for a, b in zip(times, times[1:])]
    return (len(times) - 1) / ((times[-1] - times[0]) / 1000.0), max(gaps)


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


def load_times(url):
    game_first, game_routed, minimal_first = [], [], []
    for _ in range(RUNS):
        b = Browser()
        try:
            b.driver.get(url + 'index.html')
            b.wait('return window.Module && Module.ninefoldFrames && Module.ninefoldFrames.firstRouted')
            f = b.js('return Module.ninefoldFrames')
            game_first.append(f['first'])
            game_routed.append(f['firstRouted'])
        finally:
            b.quit()
        b = Browser()
        try:
            b.driver.get(url + 'minimal.html')
            minimal_first.append(b.wait('return window.Module && Module.firstFrame'))
        finally:
            b.quit()
    return statistics.median(minimal_first), statistics.median(game_first), statistics.median(game_routed)


def praise_game(url, saved_game):
    """A drag of the praise move, then the clear; the frames drawn in each, and idle CPU after."""
    plant = plant_script(saved_game)
    b = Browser()
    try:
        # Plant first on a page of the same origin that does not start the game.
        b.driver.get(url + 'minimal.html')
        b.js(plant)
        b.wait('return window.benchPlanted')
        b.cdp('Page.addScriptToEvaluateOnNewDocument', {'source': frames_script()})
        b.driver.get(url + 'index.html')
        b.wait('return window.Module && Module.ninefoldState && JSON.parse(Module.ninefoldState()).scene === "MainGame"')
        time.sleep(1.0)  # the resume fade
        # The finger moves once a browser frame, as a real one does; the events are made in the
        # page, since a round trip to the driver per move would set the pace instead.
        a, z = b.to_css(MOVE_FROM), b.to_css(MOVE_TO)
        drag_start, drag_end = b.driver.execute_async_script(DRAG_SCRIPT, a, z, DRAG_FRAMES)
        time.sleep(2.0)
        clear_end = b.js('return performance.now()')
        state = json.loads(b.js('return Module.ninefoldState()'))
        praised = 'wow' in ' '.join(state.get('game', {}).get('praise', []))
        draws = b.js('return benchDraws')
        drag = rate(draws, drag_start, drag_end)
        clear = rate(draws, drag_end, clear_end)
        time.sleep(SETTLE)
        idle = b.cpu_percent()
        return drag, clear, praised, idle
    finally:
        b.quit()


def minimal_loop(url):
    """The minimal page presenting every frame: its frame rate and the browser's CPU."""
    b = Browser()
    try:
        b.driver.get(url + 'minimal.html')
        b.wait('return window.Module && Module.firstFrame')
        time.sleep(SETTLE)
        frames, at = b.js('return [Module.framesDrawn, performance.now()]')
        cpu = b.cpu_percent()
        frames2, at2 = b.js('return [Module.framesDrawn, performance.now()]')
        return (frames2 - frames) / ((at2 - at) / 1000.0), cpu
    finally:
        b.quit()


def sizes(site):
    rows = []
    for name in ('ninefold.wasm', 'ninefold.js', 'ninefold.data', 'minimal_web.wasm', 'minimal_web.js'):
        with open(os.path.join(site, name), 'rb') as f:
            data = f.read()
        rows.append((name, len(data), len(gzip.compress(data, 9))))
    return rows


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    site, save_path = sys.argv[1], sys.argv[2]
    with open(save_path, 'rb') as f:
        saved_game = f.read()
    server, url = serve(site)
    try:
        print('%-44s %s' % ('what', 'figure'))
        print('%-44s %s' % ('machine load average (1, 5, 15 min)', ' '.join('%.1f' % v for v in os.getloadavg())))
        for name, raw, packed in sizes(site):
            print('%-44s %7.2f MB raw, %5.2f MB gzip' % (name, raw / 1e6, packed / 1e6))
        game = sum(p for n, _, p in sizes(site) if n.startswith('ninefold'))
        print('%-44s %5.2f MB gzip' % ('game download (wasm + js + data)', game / 1e6))
        minimal, first, routed = load_times(url)
        print('%-44s %6.0f ms' % ('minimal SDL page: load to first frame', minimal))
        print('%-44s %6.0f ms' % ('game: load to first frame (splash)', first))
        print('%-44s %6.0f ms' % ('game: load to first routed frame', routed))
        (drag_fps, drag_gap), (clear_fps, clear_gap), praised, idle = praise_game(url, saved_game)
        print('%-44s %6.1f fps, longest gap %.0f ms' % ('game: frames drawn during a drag', drag_fps, drag_gap))
        print('%-44s %6.1f fps, longest gap %.0f ms%s' % ('game: frames drawn during the clear with praise',
                                                          clear_fps, clear_gap, '' if praised else ' (NO PRAISE)'))
        loop_fps, loop_cpu = minimal_loop(url)
        print('%-44s %6.1f fps' % ('minimal SDL page presenting every frame', loop_fps))
        print('%-44s %6.1f %%' % ('minimal SDL page presenting every frame: CPU', loop_cpu))
        print('%-44s %6.1f %%' % ('game screen idle: browser CPU', idle))
    finally:
        server.shutdown()


if __name__ == '__main__':
    main()
