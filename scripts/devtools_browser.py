"""The game's page in one headless Chromium, driven through Selenium and the DevTools protocol, as
the browser tests and the browser benchmarks drive it.

A Browser has a profile folder (its own, made and removed with it, or one given that outlives
it and its reloads), a screen (a phone's by default: 540x960 CSS pixels at a device pixel ratio
of 2, with touch), and optionally a script run before every document, a throttled network and
the page's console kept for reading. It reads the game's state dump (Module.ninefoldState()),
waits for the page, plays touches and keys in design units through the letterboxed frame, reads
the stored files and the page's pixels, and measures the CPU of its own processes.
"""
import base64
import json
import os
import shutil
import struct
import tempfile
import time
import zlib

import headless_chromium

# A 1080x1920 phone: 540x960 CSS pixels at a device pixel ratio of 2.
PHONE_VIEW = (540, 960, 2)
# The layout at that frame size (fixed height), in design units.
PHONE_VISIBLE = [639.0, 1136.0]
TIMEOUT = 20.0
# The game's screens fade in (0.5 s at most) with input off.
SCENE_FADE = 0.6


class Browser:
    """One headless Chromium on one profile; see the module's text."""

    def __init__(self, profile=None, url=None, before_load=None, view=PHONE_VIEW, mobile=True, touch=None,
                 console_log=True, timeout=TIMEOUT, network=None):
        self.born = time.monotonic()
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix='ninefold-browser-')
        self.timeout = timeout
        self.driver = headless_chromium.start(self.profile, console_log=console_log)
        self.driver.set_script_timeout(timeout)
        self.visible = list(PHONE_VISIBLE)
        self.logs = []
        self.set_view(*view, mobile=mobile)
        if mobile if touch is None else touch:
            self.cdp('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
        if before_load:
            self.cdp('Page.addScriptToEvaluateOnNewDocument', {'source': before_load})
        if network:
            self.cdp('Network.enable', {})
            self.cdp('Network.emulateNetworkConditions', network)
        if url:
            self.driver.get(url)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.quit()

    def quit(self):
        self.driver.quit()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    # --- the page ---------------------------------------------------------------------------

    def cdp(self, command, args):
        return self.driver.execute_cdp_cmd(command, args)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def set_view(self, width, height, dpr, mobile=True):
        """The window's size in CSS pixels, as a phone (turned by swapping the sides) or a desktop."""
        orientation = {'type': 'portraitPrimary', 'angle': 0} if height >= width else \
            {'type': 'landscapePrimary', 'angle': 90}
        self.cdp('Emulation.setDeviceMetricsOverride',
                 {'width': width, 'height': height, 'deviceScaleFactor': dpr, 'mobile': mobile,
                  'screenOrientation': orientation})

    def console(self):
        self.logs += [entry['message'] for entry in self.driver.get_log('browser')]
        return self.logs

    def wait(self, script, what=None, timeout=None):
        """The first truthy value of a script run in the page every 20 ms."""
        deadline = time.time() + (timeout or self.timeout)
        while time.time() < deadline:
            value = self.js(script)
            if value:
                return value
            time.sleep(0.02)
        raise RuntimeError('timed out waiting for ' + (what or script))

    def wait_service_worker(self):
        """Waits until the page's service worker is active."""
        deadline = time.time() + self.timeout
        while time.time() < deadline:
            if self.driver.execute_async_script('''
                    var done = arguments[0];
                    navigator.serviceWorker.getRegistration().then(function(r) {
                      done(!!(r && r.active && r.active.state === 'activated'));
                    });'''):
                return
            time.sleep(0.1)
        raise RuntimeError('timed out waiting for the service worker')

    def wait_until_page_time(self, ms):
        """Sleeps until the page's clock (performance.now()) reads `ms`."""
        now = self.js('return performance.now()')
        if ms > now:
            time.sleep((ms - now) / 1000.0)

    def frames(self, n=3):
        """Lets the page draw n more frames."""
        self.driver.execute_async_script(
            'var n = arguments[0], done = arguments[1];'
            'function next() { if (n-- <= 0) return done(); requestAnimationFrame(next); } next();', n)

    # --- the game's state -------------------------------------------------------------------

    def state(self):
        text = self.js('return window.Module && Module.ninefoldState ? Module.ninefoldState() : null')
        state = json.loads(text) if text else {}
        if 'visible_size' in state:
            self.visible = state['visible_size']
        return state

    def wait_for(self, what, check):
        """The first state dump that passes `check`."""
        deadline = time.time() + self.timeout
        state = {}
        while time.time() < deadline:
            state = self.state()
            if check(state):
                return state
            time.sleep(0.05)
        raise AssertionError('timed out waiting for %s; last state: %s' % (what, json.dumps(state)[:2000]))

    def wait_for_scene(self, scene):
        """The scene on screen and taking input (its fade in is over)."""
        state = self.wait_for(scene, lambda s: s.get('scene') == scene)
        return self.wait_game_time(state['time'] + SCENE_FADE)

    def wait_game_time(self, time_reached):
        return self.wait_for('game time %.2f' % time_reached, lambda s: s.get('time', 0) >= time_reached)

    def heap_mib(self):
        return self.js('return (Module.HEAP8 ? Module.HEAP8.length : wasmMemory.buffer.byteLength)') / 2.0**20

    # --- input ------------------------------------------------------------------------------

    def to_css(self, point):
        """Design units (y up) to CSS pixels of the page, through the letterboxed frame."""
        rect = self.js('var r = Module.canvas.getBoundingClientRect(); return [r.left, r.top, r.width, r.height];')
        vw, vh = self.visible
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

    # --- what the page keeps and shows ------------------------------------------------------

    def settle_storage(self):
        """Waits until the page's last IndexedDB write has completed."""
        self.driver.execute_async_script(
            'var done = arguments[0];'
            '(Module.ninefoldPersisted || Promise.resolve()).then(function() { done(); });')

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
        return self.js('var n = document.getElementById("notice");'
                       'return n.style.display === "none" ? "" : n.textContent;')

    def pixels(self):
        """The page as the player sees it: (width, height, rows, bytes per pixel)."""
        shot = self.cdp('Page.captureScreenshot', {'format': 'png'})
        return decode_png(base64.b64decode(shot['data']))

    def screenshot(self, path):
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        self.driver.save_screenshot(path)
        return path

    def cpu_seconds(self):
        """CPU time of every thread of every process of this browser (they share its profile
        flag), from the scheduler's nanosecond counts (clock ticks are too coarse for a page
        that does next to nothing)."""
        total = 0
        flag = ('--user-data-dir=' + self.profile).encode()
        for pid in os.listdir('/proc'):
            if not pid.isdigit():
                continue
            try:
                with open('/proc/%s/cmdline' % pid, 'rb') as f:
                    if flag not in f.read():
                        continue
                for task in os.listdir('/proc/%s/task' % pid):
                    with open('/proc/%s/task/%s/schedstat' % (pid, task)) as f:
                        total += int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                continue
        return total / 1e9


def decode_png(data):
    """The pixels of an 8-bit RGB or RGBA PNG without interlacing (as Chromium's screenshots are):
    (width, height, rows of bytes, bytes per pixel)."""
    assert data[:8] == b'\x89PNG\r\n\x1a\n'
    pos, idat, width = 8, b'', 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert depth == 8 and colour in (2, 6) and not interlace
            bpp = 4 if colour == 6 else 3
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw, rows, prev = zlib.decompress(idat), [], bytearray(width * bpp)
    stride = width * bpp + 1
    for y in range(height):
        kind, line = raw[y * stride], bytearray(raw[y * stride + 1:(y + 1) * stride])
        for i in range(len(line)):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, rows, bpp
