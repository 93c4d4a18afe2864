#!/usr/bin/python3
"""The browser build as an installed web app, and the server it is served by.

In Debian's headless Chromium (Selenium, a phone's screen and touch): the page is installable
and, after a reload, controlled by its service worker, which serves the build from its cache;
with the server stopped the page opens and continues the saved game, and plays on; a new build
is picked up at a later launch, never under a running game, with the saved game intact; a build
whose files do not match its worker is not kept. Without a browser: the server's content types,
compression, validators, cache headers and refusals, and the site builder's worker.

Usage: tests/web/web_app_test.py SITE_DIR   (the site folder, build/web/site)
"""
import email.utils
import brotli
import gzip
import http.client
import json
import os
import shutil
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, '..', '..')
sys.path.insert(0, os.path.join(ROOT, 'scripts'))
sys.path.insert(0, os.path.join(ROOT, 'host', 'web'))
sys.path.insert(0, HERE)
import make_site  # noqa: E402
import web_server  # noqa: E402
import web_e2e_test  # noqa: E402
from web_e2e_test import TIMEOUT, VISIBLE, Browser, filled  # noqa: E402

SITE = None
SKIP_BUTTON = (0.9 * VISIBLE[0], 0.965 * VISIBLE[1])  # the tutorial's SKIP: a new game

WORKER_STATE = '''
    var done = arguments[0];
    if (!navigator.serviceWorker) return done(null);
    navigator.serviceWorker.getRegistration().then(function(r) {
      var c = navigator.serviceWorker.controller;
      done(r ? { active: r.active && r.active.state, waiting: r.waiting && r.waiting.state,
                 installing: r.installing && r.installing.state,
                 controller: c ? c.scriptURL : null } : { controller: c ? c.scriptURL : null });
    });'''

CACHES = '''
    var done = arguments[0];
    caches.keys().then(function(names) {
      return Promise.all(names.map(function(n) {
        return caches.open(n).then(function(c) { return c.keys(); }).then(function(keys) {
          return [n, keys.map(function(k) { return new URL(k.url).pathname.slice(1); }).sort()];
        });
      }));
    }).then(done);'''

# How the worker's install ends: 'activated' or 'redundant' (it failed).
INSTALL_OUTCOME = '''
    var done = arguments[0];
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).then(function(r) {
      var w = r.installing || r.waiting || r.active;
      var settled = function() { return w.state === 'redundant' || w.state === 'activated'; };
      if (settled()) return done(w.state);
      w.addEventListener('statechange', function() { if (settled()) done(w.state); });
    }, function(e) { done('refused: ' + e); });'''


# Replaces the kept copy of a site file in the worker's cache with its first `keep` bytes, one
# byte flipped at `flip` if that is not null, as a damaged disk or an interrupted write leaves it.
DAMAGE = '''
    var name = arguments[0], keep = arguments[1], flip = arguments[2], done = arguments[3];
    caches.keys().then(function(names) {
      if (names.length !== 1) throw new Error('caches: ' + names);
      return caches.open(names[0]);
    }).then(function(cache) {
      var url = new URL(name, location.href).href;
      return cache.match(url).then(function(kept) {
        return kept.arrayBuffer().then(function(body) {
          var bytes = new Uint8Array(body).slice(0, keep === null ? body.byteLength : keep);
          if (flip !== null) bytes[flip] ^= 0x01;
          return cache.put(url, new Response(bytes, { headers: kept.headers }));
        });
      });
    }).then(function() { done(true); }, function(e) { done(String(e)); });'''

# The SHA-256 of the kept copy of a site file (null when none is kept).
KEPT_DIGEST = '''
    var name = arguments[0], done = arguments[1];
    caches.match(new URL(name, location.href).href).then(function(kept) {
      if (!kept) return done(null);
      return kept.arrayBuffer().then(function(body) { return crypto.subtle.digest('SHA-256', body); })
        .then(function(d) {
          done(Array.from(new Uint8Array(d), function(b) { return b.toString(16).padStart(2, '0'); }).join(''));
        });
    }, function(e) { done(String(e)); });'''

# The SHA-256 of a site file as a page's fetch gets it.
FETCHED_DIGEST = '''
    var name = arguments[0], done = arguments[1];
    fetch(name).then(function(r) { return r.arrayBuffer(); })
      .then(function(body) { return crypto.subtle.digest('SHA-256', body); })
      .then(function(d) {
        done(Array.from(new Uint8Array(d), function(b) { return b.toString(16).padStart(2, '0'); }).join(''));
      }, function(e) { done(String(e)); });'''

# The page's error line as [kind, text], or null while none is shown.
ERROR_LINE = '''
    var e = document.getElementById('error');
    return e && getComputedStyle(e).display !== 'none' ? [e.dataset.kind || '', e.textContent] : null;'''


def board_of(state):
    return [[c['state'] for c in row] for row in state['game']['board']]


SAVED_GAME = '/data/\\ada13.p'
SETTINGS = '/data/settings.json'


def scores_of(files):
    """The stored scores of a data dir as stored_files() gives it."""
    settings = json.loads(bytes(files[SETTINGS]).decode('utf-8'))
    return settings.get('key_score_current_encrypt'), settings.get('key_score_best_encrypt')


def copy_site(into):
    """A site of its own for a test that stops or rewrites it."""
    site = os.path.join(into, 'site')
    shutil.copytree(SITE, site)
    return site


class WebAppTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix='ninefold-app-')
        self.profile = os.path.join(self.work, 'profile')
        self.browsers = []
        self.servers = []

    def tearDown(self):
        for b in self.browsers:
            try:
                b.quit()
            except Exception:
                pass
        for s in self.servers:
            s.shutdown()
        shutil.rmtree(self.work, ignore_errors=True)

    def serve(self, site, port=0):
        server = web_server.serve(site, port)
        self.servers.append(server)
        return server

    def stop(self, server):
        server.shutdown()
        self.servers.remove(server)

    def launch(self, url):
        """The app opened on this test's profile (a launch); quit() ends it."""
        b = Browser(self.profile, url)
        self.browsers.append(b)
        return b

    def end(self, b):
        b.quit()
        self.browsers.remove(b)

    def worker(self, b):
        return b.driver.execute_async_script(WORKER_STATE)

    def wait_worker(self, b, what, check):
        deadline = time.time() + TIMEOUT
        state = None
        while time.time() < deadline:
            state = self.worker(b)
            if state and check(state):
                return state
            time.sleep(0.1)
        self.fail('timed out waiting for %s; worker: %s' % (what, state))

    place_a_piece = web_e2e_test.WebBuildTest.place_a_piece

    def move_and_pause(self, b, state):
        """One placement, then the back key's pause, which saves; the paused state."""
        self.place_a_piece(b, state)
        b.back_key()
        paused = b.wait_for('the pause', lambda s: s.get('game', {}).get('paused'))
        b.settle_storage()
        return paused

    def new_game(self, b):
        b.wait_for_scene('TutorialScene')
        b.tap(SKIP_BUTTON)
        return b.wait_for_scene('MainGame')

    def praise_page(self, b):
        """The praise page's file this page fetched once it had come (or failed), by its published
        name, and whether."""
        deadline = time.time() + TIMEOUT
        while time.time() < deadline:
            files = b.driver.execute_script('return Module.ninefoldSiteFiles || {}')
            settled = [(n, v) for n, v in files.items() if v != 'fetching']
            if settled:
                name, came = settled[-1]
                return b.driver.execute_script('return Module.ninefoldSiteNames')[name], came
            time.sleep(0.05)
        self.fail('the praise page was never fetched')

    def late_assets(self, b):
        """The screens' images and the sounds fetched after the first data pack, once none is
        still on its way: {name: 'came' or 'failed'}."""
        deadline = time.time() + TIMEOUT
        while time.time() < deadline:
            files = b.driver.execute_script('return Module.ninefoldLateAssets || {}')
            if files and 'fetching' not in files.values():
                return files
            time.sleep(0.05)
        self.fail('the late assets never settled')

    def wait_kept(self, b, name):
        """Waits until the worker keeps the site file `name`."""
        deadline = time.time() + TIMEOUT
        while time.time() < deadline:
            if any(name in files for _, files in b.driver.execute_async_script(CACHES)):
                return
            time.sleep(0.1)
        self.fail('the worker never kept ' + name)

    def routed(self, b):
        return b.wait_for('the splash to route', lambda s: s.get('scene') in ('TutorialScene', 'MenuScene', 'MainGame'))

    def continued(self, b):
        b.wait_for_scene('MainGame')
        return b.wait_for('the saved game', lambda s: 'game' in s and filled(s['game']['board']) > 0)

    def test_installable_and_served_by_its_worker_after_a_reload(self):
        server = self.serve(SITE)
        b = self.launch(server.url)
        b.wait_for_scene('TutorialScene')
        self.wait_worker(b, 'the worker to activate', lambda w: w.get('active') == 'activated')
        self.assertEqual(b.cdp('Page.getInstallabilityErrors', {})['installabilityErrors'], [])
        self.assertIsNone(self.worker(b)['controller'], 'a first visit runs without the worker')
        # The praise page came after the first screen, past the worker: the page has it kept.
        praise, came = self.praise_page(b)
        self.assertEqual(came, 'came')
        self.wait_kept(b, praise)

        server.take_counts()
        b.driver.refresh()
        self.routed(b)
        self.assertTrue(self.worker(b)['controller'].endswith('/sw.js'))
        self.assertEqual(b.cdp('Page.getInstallabilityErrors', {})['installabilityErrors'], [])
        # The build came from the worker's cache: the server saw none of its files asked for
        # (the browser may ask whether sw.js changed).
        _, requests = server.take_counts()
        self.assertEqual([r for r in requests if r[1] != '/sw.js'], [])
        self.assertEqual(self.praise_page(b), (praise, 'came'))
        # One cache, named for this build, holding every file of the site but the praise page's,
        # of which it holds the one the page fetched.
        build = make_site.build_manifest(SITE)
        self.assertIn(praise, build['later'])
        self.assertEqual(b.driver.execute_async_script(CACHES),
                         [[build['cache'], sorted(list(build['files']) + [praise])]])
        self.assertIn('manifest.webmanifest', build['files'])
        self.assertIn('icon-maskable-512.png', build['files'])
        self.assertFalse([l for l in b.console() if 'no offline copy' in l])

    def test_offline_the_page_opens_continues_the_saved_game_and_plays(self):
        server = self.serve(copy_site(self.work))
        b = self.launch(server.url)
        paused = self.move_and_pause(b, self.new_game(b))
        self.wait_worker(b, 'the worker to activate', lambda w: w.get('active') == 'activated')
        praise, _ = self.praise_page(b)
        self.wait_kept(b, praise)
        self.stop(server)

        # A reload without the server: the same board and score, the praise page, and the game
        # plays on.
        b.driver.refresh()
        resumed = self.continued(b)
        self.assertEqual(self.praise_page(b), (praise, 'came'))
        # The screens' images and the sounds left out of the first pack were kept at install.
        late = self.late_assets(b)
        self.assertIn('btn_play.png', late)
        self.assertIn('sfx_003.mp3', late)
        self.assertEqual({n for n, v in late.items() if v != 'came'}, set())
        self.assertEqual(board_of(resumed), board_of(paused))
        self.assertEqual(resumed['game']['score']['current'], paused['game']['score']['current'])
        b.frames(40)
        offline = self.move_and_pause(b, b.state())
        self.assertGreater(filled(offline['game']['board']), filled(paused['game']['board']))

        # The browser closed and opened again, still offline: the move made offline is there.
        self.end(b)
        b = self.launch(server.url)
        relaunched = self.continued(b)
        self.assertEqual(board_of(relaunched), board_of(offline))
        self.assertEqual(relaunched['game']['score']['current'], offline['game']['score']['current'])

    def test_a_new_build_is_picked_up_at_a_later_launch_never_under_a_running_game(self):
        site = copy_site(self.work)
        server = self.serve(site)
        port = server.port
        b = self.launch(server.url)
        first = self.move_and_pause(b, self.new_game(b))
        self.wait_worker(b, 'the worker to activate', lambda w: w.get('active') == 'activated')
        self.wait_kept(b, self.praise_page(b)[0])
        old_cache = make_site.build_manifest(site)['cache']
        self.end(b)

        # The new build: one byte more in the page, the worker written again the way the build
        # writes it, served where the old one was.
        self.stop(server)
        page = os.path.join(site, 'index.html')
        with open(page, encoding='utf-8') as f:
            text = f.read()
        with open(page, 'w', encoding='utf-8') as f:
            f.write(text.replace('<head>', '<head>\n<meta name="ninefold-build" content="2">', 1))
        new_cache = make_site.refresh(site)
        self.assertNotEqual(new_cache, old_cache)
        server = self.serve(site, port)
        is_new_build = 'return !!document.querySelector("meta[name=ninefold-build]")'

        # The next launch runs the old build from its cache while the new one installs beside it;
        # the new one waits and never takes over the running game.
        b = self.launch(server.url)
        b.driver.execute_script('window.controllerChanges = 0; navigator.serviceWorker.addEventListener('
                                '"controllerchange", function() { window.controllerChanges++; });')
        second = self.continued(b)
        self.assertEqual(board_of(second), board_of(first))
        self.assertFalse(b.driver.execute_script(is_new_build))
        self.wait_worker(b, 'the new build to wait', lambda w: w.get('waiting') == 'installed')
        b.frames(60)
        self.assertEqual(b.driver.execute_script('return window.controllerChanges'), 0)
        self.assertEqual(self.worker(b)['waiting'], 'installed')
        second = self.move_and_pause(b, b.state())
        self.assertFalse(b.driver.execute_script(is_new_build))
        self.end(b)

        # The launch after: the new build, the old cache gone, the last move there, and the
        # praise page the old build kept carried over, not fetched again.
        server.take_counts()
        b = self.launch(server.url)
        third = self.continued(b)
        praise, came = self.praise_page(b)
        self.assertEqual(came, 'came')
        self.assertNotIn('/' + praise, [r[1] for r in server.take_counts()[1]])
        self.assertTrue(b.driver.execute_script(is_new_build))
        self.assertEqual(board_of(third), board_of(second))
        self.assertEqual(third['game']['score']['current'], second['game']['score']['current'])
        self.assertEqual([c[0] for c in b.driver.execute_async_script(CACHES)], [new_cache])

    def test_a_file_that_is_not_the_workers_build_is_not_kept(self):
        # A file changed after the worker was written (a half-copied deployment): installing
        # fails, and no cache of a mixed build is left behind.
        site = copy_site(self.work)
        with open(os.path.join(site, make_site.site_name(site, 'web_app.js')), 'a', encoding='utf-8') as f:
            f.write('\n// changed after the worker was written\n')
        for packed in [n for n in os.listdir(site) if n.endswith(('.gz', '.br'))]:
            os.remove(os.path.join(site, packed))
        server = self.serve(site)
        b = self.launch(server.url)
        b.wait_for_scene('TutorialScene')
        # The page's own registration and this one are the same job: its worker ends redundant.
        self.assertEqual(b.driver.execute_async_script(INSTALL_OUTCOME), 'redundant')
        self.assertEqual(b.driver.execute_async_script(CACHES), [])
        b.driver.refresh()
        self.routed(b)
        self.assertIsNone(self.worker(b)['controller'])


    def installed(self, site):
        """A game with one move, saved, on a page the worker controls; (server, browser, paused)."""
        server = self.serve(site)
        b = self.launch(server.url)
        paused = self.move_and_pause(b, self.new_game(b))
        self.wait_worker(b, 'the worker to activate', lambda w: w.get('active') == 'activated')
        self.wait_kept(b, self.praise_page(b)[0])
        b.driver.refresh()
        self.continued(b)
        self.assertIsNotNone(self.worker(b)['controller'])
        return server, b, paused

    def damage(self, b, name, keep, flip):
        self.assertEqual(b.driver.execute_async_script(DAMAGE, name, keep, flip), True)
        self.assertNotEqual(b.driver.execute_async_script(KEPT_DIGEST, name), make_site.build_manifest(SITE)['files'][name])
        # The browser's own cache keeps a file named by its digest for good and answers before the
        # worker does (with the good copy): without it, every file a load asks for is the
        # worker's to serve, as once the browser has let its copy go.
        b.cdp('Network.enable', {})
        b.cdp('Network.setCacheDisabled', {'cacheDisabled': True})

    def error_line(self, b):
        deadline = time.time() + TIMEOUT
        while time.time() < deadline:
            line = b.driver.execute_script(ERROR_LINE)
            if line:
                return line
            time.sleep(0.05)
        self.fail('no error line; console: %s' % b.console()[-5:])

    # A kept file damaged on the device: how much of it is left, and the byte flipped.
    DAMAGED_FILES = [
        ('ninefold.wasm', 'half', None),
        ('ninefold.wasm', None, 5000),
        ('ninefold.data', 'half', None),
        ('ninefold.js', 'half', None),
        ('index.html', 64, None),
    ]

    def damaged_cases(self):
        for name, keep, flip in self.DAMAGED_FILES:
            name = make_site.site_name(SITE, name)
            if keep == 'half':
                keep = os.path.getsize(os.path.join(SITE, name)) // 2
            yield name, keep, flip

    def test_a_damaged_kept_file_is_fetched_again_and_kept_whole(self):
        site = copy_site(self.work)
        server, b, paused = self.installed(site)
        digests = make_site.build_manifest(site)['files']
        for name, keep, flip in self.damaged_cases():
            with self.subTest(name=name, keep=keep, flip=flip):
                self.damage(b, name, keep, flip)
                server.take_counts()
                b.driver.refresh()
                resumed = self.continued(b)
                self.assertEqual(board_of(resumed), board_of(paused))
                self.assertEqual(resumed['game']['score']['current'], paused['game']['score']['current'])
                self.assertIn('/' + name, [r[1] for r in server.take_counts()[1]], 'fetched again')
                self.assertEqual(b.driver.execute_async_script(KEPT_DIGEST, name), digests[name])
                self.assertIsNone(b.driver.execute_script(ERROR_LINE))
        # Every repair kept the files whole: offline, the game opens from the cache.
        self.stop(server)
        b.driver.refresh()
        self.assertEqual(board_of(self.continued(b)), board_of(paused))

    def test_a_damaged_kept_file_offline_is_told_and_the_save_is_kept(self):
        site = copy_site(self.work)
        server, b, paused = self.installed(site)
        port = server.port
        b.settle_storage()
        saved = b.stored_files()
        self.assertTrue(saved)
        lines = set()
        for name, keep, flip in self.damaged_cases():
            with self.subTest(name=name, keep=keep, flip=flip):
                if server not in self.servers:  # a case before failed offline
                    server = self.serve(site, port)
                    b.driver.refresh()
                    self.continued(b)
                self.damage(b, name, keep, flip)
                self.stop(server)
                b.driver.refresh()
                kind, text = self.error_line(b)
                self.assertEqual(kind, 'unrepaired')
                self.assertIn('cannot be fetched now', text)
                lines.add(text)
                # What the page that was left stored on its way out stays as it is.
                left = b.stored_files()
                b.frames(20)
                self.assertEqual(b.driver.execute_script(ERROR_LINE)[0], 'unrepaired', 'no other error over it')
                self.assertEqual(b.stored_files(), left, 'the damaged page writes nothing')
                self.assertEqual(left.get(SAVED_GAME), saved.get(SAVED_GAME), 'the saved game is untouched')
                self.assertEqual(scores_of(left), scores_of(saved), 'the scores are untouched')
                # Back online, the next load repairs it and continues the game.
                server = self.serve(site, port)
                b.driver.refresh()
                resumed = self.continued(b)
                self.assertEqual(board_of(resumed), board_of(paused))
                b.settle_storage()
                saved = b.stored_files()
        self.assertEqual(len(lines), 1, 'the page and the worker say the same line: %s' % lines)

    def test_an_update_that_changes_the_praise_page_gets_its_new_bytes(self):
        site = copy_site(self.work)
        server = self.serve(site)
        port = server.port
        b = self.launch(server.url)
        self.new_game(b)
        self.wait_worker(b, 'the worker to activate', lambda w: w.get('active') == 'activated')
        praise, _ = self.praise_page(b)
        self.wait_kept(b, praise)
        old = make_site.build_manifest(site)['later'][praise]
        self.end(b)

        # The new build's praise pages differ in their bytes (after the image's end, which
        # decoders ignore), and so in their names.
        self.stop(server)
        for name in make_site.build_manifest(site)['later']:
            with open(os.path.join(site, name), 'ab') as f:
                f.write(b'ninefold build 2')
        make_site.refresh(site)
        old_praise, praise = praise, make_site.site_name(site, make_site.plain_name(praise))
        self.assertNotEqual(praise, old_praise)
        self.assertFalse(os.path.exists(os.path.join(site, old_praise)))
        new = make_site.build_manifest(site)['later'][praise]
        self.assertNotEqual(new, old)
        server = self.serve(site, port)
        b = self.launch(server.url)
        self.routed(b)
        self.wait_worker(b, 'the new build to wait', lambda w: w.get('waiting') == 'installed')
        self.end(b)

        server.take_counts()
        b = self.launch(server.url)
        self.routed(b)
        self.assertEqual(self.praise_page(b), (praise, 'came'))
        self.assertIn('/' + praise, [r[1] for r in server.take_counts()[1]], 'the old copy is not carried over')
        self.assertEqual(b.driver.execute_async_script(FETCHED_DIGEST, praise), new)
        self.assertEqual(b.driver.execute_async_script(KEPT_DIGEST, praise), new)

    def test_back_in_the_tutorial_leaves_the_page(self):
        backs = {
            'the back key': lambda b: b.back_key(),
            'the browser\'s back': lambda b: b.driver.back(),
        }
        server = self.serve(SITE)
        for i, (how, back) in enumerate(backs.items()):
            with self.subTest(how=how):
                self.profile = os.path.join(self.work, 'profile-%d' % i)  # a first visit each
                b = self.launch(server.url)
                b.wait_for_scene('TutorialScene')
                back(b)
                deadline = time.time() + TIMEOUT
                while time.time() < deadline and b.driver.current_url.startswith(server.url):
                    time.sleep(0.1)
                self.assertFalse(b.driver.current_url.startswith(server.url), 'the page was left')
                # Coming back opens the menu the page was left with, and it plays.
                b.driver.get(server.url)
                b.wait_for_scene('MenuScene')
                self.end(b)

class SiteFixture(unittest.TestCase):
    """A small site made by the build's own site step."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix='ninefold-site-')
        src = os.path.join(self.work, 'src')
        os.mkdir(src)
        self.files = {
            'index.html': b'<!doctype html><title>t</title>' + b'<p>ninefold</p>' * 200,
            'ninefold.js': b'var x = 1;\n' * 500,
            'ninefold.wasm': b'\0asm\1\0\0\0' + bytes(4000),
            'ninefold.data': bytes(range(256)) * 40,
            'manifest.webmanifest': b'{"name": "Ninefold", "icons": []}' + b' ' * 200,
            'icon-192.png': b'\x89PNG\r\n\x1a\n' + os.urandom(300),
        }
        for name, data in self.files.items():
            with open(os.path.join(src, name), 'wb') as f:
                f.write(data)
        self.site = os.path.join(self.work, 'site')
        self.cache = make_site.make(self.site, [os.path.join(src, n) for n in sorted(self.files)])
        self.server = web_server.serve(self.site)

    def tearDown(self):
        self.server.shutdown()
        shutil.rmtree(self.work, ignore_errors=True)

    def get(self, path, headers=None, method='GET'):
        conn = http.client.HTTPConnection('127.0.0.1', self.server.port, timeout=10)
        try:
            conn.request(method, path, headers=headers or {})
            r = conn.getresponse()
            return r.status, {k.lower(): v for k, v in r.getheaders()}, r.read()
        finally:
            conn.close()


class WebServerTest(SiteFixture):
    def test_binds_the_loopback_address_only(self):
        self.assertEqual(self.server.server_address[0], '127.0.0.1')

    def test_content_types_and_cache_headers(self):
        cases = [
            ('/', 'text/html; charset=utf-8', 'no-cache'),
            ('/index.html', 'text/html; charset=utf-8', 'no-cache'),
            ('/sw.js', 'text/javascript; charset=utf-8', 'no-cache'),
            ('/ninefold.js', 'text/javascript; charset=utf-8', 'no-cache'),
            ('/ninefold.wasm', 'application/wasm', 'no-cache'),
            ('/ninefold.data', 'application/octet-stream', 'no-cache'),
            ('/manifest.webmanifest', 'application/manifest+json', 'no-cache'),
            ('/icon-192.png', 'image/png', 'public, max-age=86400'),
        ]
        for path, kind, cache in cases:
            with self.subTest(path=path):
                status, headers, _ = self.get(path)
                self.assertEqual(status, 200)
                self.assertEqual(headers['content-type'], kind)
                self.assertEqual(headers['cache-control'], cache)
                self.assertEqual(headers['x-content-type-options'], 'nosniff')
                self.assertIn('etag', headers)
                self.assertIn('last-modified', headers)

    def test_a_packed_copy_is_sent_only_to_a_client_that_accepts_its_encoding(self):
        raw = self.files['ninefold.wasm']
        unpack = {'gzip': gzip.decompress, 'br': brotli.decompress, None: lambda body: body}
        cases = [('gzip, deflate, br', 'br'), ('br;q=1.0, gzip;q=0.5', 'br'), ('gzip, br;q=0', 'gzip'),
                 ('gzip', 'gzip'), ('br', 'br'), ('*', 'br'), ('*, br;q=0', 'gzip'), (None, None),
                 ('identity', None), ('gzip;q=0', None), ('*;q=0', None), ('deflate', None)]
        for accept, encoding in cases:
            with self.subTest(accept=accept):
                status, headers, body = self.get('/ninefold.wasm', {'Accept-Encoding': accept} if accept else {})
                self.assertEqual(status, 200)
                self.assertEqual(headers['vary'], 'Accept-Encoding')
                self.assertEqual(headers.get('content-encoding'), encoding)
                self.assertEqual(int(headers['content-length']), len(body))
                self.assertEqual(unpack[encoding](body), raw)
        # The brotli copy is the smaller one, or it would not be sent first.
        self.assertLess(os.path.getsize(os.path.join(self.site, 'ninefold.wasm.br')),
                        os.path.getsize(os.path.join(self.site, 'ninefold.wasm.gz')))
        # Files that do not compress have no .gz and say nothing of encodings.
        status, headers, body = self.get('/icon-192.png', {'Accept-Encoding': 'gzip'})
        self.assertNotIn('content-encoding', headers)
        self.assertNotIn('vary', headers)
        self.assertEqual(body, self.files['icon-192.png'])

    def test_a_gz_older_than_its_file_is_not_sent(self):
        path = os.path.join(self.site, 'ninefold.js')
        with open(path, 'ab') as f:
            f.write(b'// rebuilt\n')
        st = os.stat(path + '.gz')
        os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns + 10**9))
        _, headers, body = self.get('/ninefold.js', {'Accept-Encoding': 'gzip'})
        self.assertNotIn('content-encoding', headers)
        self.assertTrue(body.endswith(b'// rebuilt\n'))

    def test_validators_answer_304_and_change_with_the_file(self):
        gz = {'Accept-Encoding': 'gzip'}
        _, plain, _ = self.get('/ninefold.data')
        _, packed, _ = self.get('/ninefold.data', gz)
        self.assertNotEqual(plain['etag'], packed['etag'], 'each encoding has its own tag')
        for headers in [dict(gz, **{'If-None-Match': packed['etag']}),
                        {'If-None-Match': 'W/' + plain['etag']},
                        {'If-None-Match': '"other", ' + plain['etag']},
                        {'If-Modified-Since': plain['last-modified']}]:
            with self.subTest(headers=headers):
                status, answer, body = self.get('/ninefold.data', headers)
                self.assertEqual(status, 304)
                self.assertEqual(body, b'')
                self.assertIn('etag', answer)
                self.assertEqual(answer['cache-control'], 'no-cache')
        # An old tag of the other encoding, or a tag that does not match, gets the file; so does
        # If-Modified-Since beside a tag that does not match (the tag decides).
        for headers in [dict(gz, **{'If-None-Match': plain['etag']}),
                        {'If-None-Match': '"other"', 'If-Modified-Since': plain['last-modified']}]:
            with self.subTest(headers=headers):
                self.assertEqual(self.get('/ninefold.data', headers)[0], 200)
        # A new build's file: a new tag, and the old one no longer answers 304.
        path = os.path.join(self.site, 'ninefold.data')
        with open(path, 'r+b') as f:
            f.write(b'X')
        st = os.stat(path)
        os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns + 2 * 10**9))
        status, changed, _ = self.get('/ninefold.data', {'If-None-Match': plain['etag'],
                                                         'If-Modified-Since': plain['last-modified']})
        self.assertEqual(status, 200)
        self.assertNotEqual(changed['etag'], plain['etag'])
        later = email.utils.parsedate_to_datetime(changed['last-modified'])
        self.assertGreater(later, email.utils.parsedate_to_datetime(plain['last-modified']))

    def test_paths_outside_the_site_hidden_files_and_other_methods_are_refused(self):
        outside = os.path.join(self.work, 'secret.txt')
        with open(outside, 'w') as f:
            f.write('secret')
        os.symlink(outside, os.path.join(self.site, 'link.txt'))
        with open(os.path.join(self.site, '.hidden'), 'w') as f:
            f.write('hidden')
        cases = [('/../secret.txt', 403), ('/%2e%2e/secret.txt', 403), ('/a/..%2f..%2fsecret.txt', 403),
                 ('/..%5csecret.txt', 403), ('/ninefold.js%00.png', 403), ('/link.txt', 403),
                 ('/.hidden', 404), ('/missing.js', 404), ('/%ff', 400), ('//etc/passwd', 404),
                 ('http://example.com/../secret.txt', 403), ('*', 400)]
        for path, status in cases:
            with self.subTest(path=path):
                got, _, body = self.get(path)
                self.assertEqual(got, status)
                self.assertNotIn(b'secret', body)
        for method in ('POST', 'PUT', 'DELETE'):
            with self.subTest(method=method):
                status, headers, _ = self.get('/index.html', method=method)
                self.assertEqual(status, 405)
                self.assertEqual(headers['allow'], 'GET, HEAD')
        status, headers, body = self.get('/ninefold.js', method='HEAD')
        self.assertEqual((status, body), (200, b''))
        self.assertEqual(int(headers['content-length']), len(self.files['ninefold.js']))

    def test_counts_the_bytes_it_sends(self):
        self.server.take_counts()
        _, _, body = self.get('/ninefold.data', {'Accept-Encoding': 'gzip'})
        # The server's thread counts once it has written the response, which the client may
        # have read before that.
        sent, requests = 0, []
        deadline = time.time() + 5
        while not requests and time.time() < deadline:
            time.sleep(0.01)
            sent, requests = self.server.take_counts()
        self.assertEqual([(r[0], r[1], r[2]) for r in requests], [('GET', '/ninefold.data', 200)])
        self.assertGreater(sent, len(body))
        self.assertLess(sent, len(body) + 1000)


class MakeSiteTest(SiteFixture):
    def worker_build(self):
        with open(os.path.join(self.site, 'sw.js'), encoding='utf-8') as f:
            text = f.read()
        start = text.index('const BUILD = ') + len('const BUILD = ')
        return json.JSONDecoder().raw_decode(text[start:])[0]

    def test_the_worker_names_every_file_with_its_digest(self):
        build = self.worker_build()
        self.assertEqual(build['cache'], self.cache)
        self.assertEqual(sorted(build['files']), sorted(self.files))
        import hashlib
        for name, data in self.files.items():
            self.assertEqual(build['files'][name], hashlib.sha256(data).hexdigest())
        self.assertEqual(build, make_site.build_manifest(self.site))
        # The packed copies are the files, for the ones that compress, and the worker's.
        for name in ('index.html', 'ninefold.js', 'ninefold.wasm', 'manifest.webmanifest', 'sw.js'):
            with open(os.path.join(self.site, name), 'rb') as f:
                raw = f.read()
            for suffix, unpack in (('.gz', gzip.decompress), ('.br', brotli.decompress)):
                with self.subTest(name=name, suffix=suffix):
                    with open(os.path.join(self.site, name + suffix), 'rb') as g:
                        self.assertEqual(unpack(g.read()), raw)
        self.assertFalse(os.path.exists(os.path.join(self.site, 'icon-192.png.gz')))
        self.assertFalse(os.path.exists(os.path.join(self.site, 'icon-192.png.br')))

    def test_the_page_is_told_the_packed_sizes_of_what_its_loading_bar_counts(self):
        src = os.path.join(self.work, 'src')
        with open(os.path.join(src, 'index.html'), 'wb') as f:
            f.write(b'<!doctype html><meta name="ninefold-sizes" content=""><p>ninefold</p>')
        make_site.make(self.site, [os.path.join(src, n) for n in sorted(self.files)])
        with open(os.path.join(self.site, 'index.html'), encoding='utf-8') as f:
            page = f.read()
        content = page.split('content="', 1)[1].split('"', 1)[0].replace('&quot;', '"')
        expected = {n: [len(gzip.compress(self.files[n], 9, mtime=0)), len(self.files[n])]
                    for n in ('ninefold.js', 'ninefold.wasm', 'ninefold.data')}
        self.assertEqual(json.loads(content), expected)
        # The worker's digest is the filled page's, and filling again changes nothing.
        import hashlib
        with open(os.path.join(self.site, 'index.html'), 'rb') as f:
            self.assertEqual(self.worker_build()['files']['index.html'], hashlib.sha256(f.read()).hexdigest())
        cache = self.worker_build()['cache']
        self.assertEqual(make_site.refresh(self.site), cache)

    def test_a_changed_file_names_a_new_cache_and_an_unchanged_site_the_same(self):
        self.assertEqual(make_site.refresh(self.site), self.cache)
        with open(os.path.join(self.site, 'ninefold.data'), 'r+b') as f:
            f.write(b'\xff')
        changed = make_site.refresh(self.site)
        self.assertNotEqual(changed, self.cache)
        self.assertEqual(self.worker_build()['cache'], changed)
        with open(os.path.join(self.site, 'ninefold.data.gz'), 'rb') as g:
            self.assertEqual(gzip.decompress(g.read())[:1], b'\xff')

    def test_later_files_are_named_apart_and_stay_so_when_the_site_is_refreshed(self):
        src = os.path.join(self.work, 'src')
        later = os.path.join(src, 'effect-100.png')
        with open(later, 'wb') as f:
            f.write(b'\x89PNG\r\n\x1a\n' + bytes(100))
        files = [os.path.join(src, n) for n in sorted(self.files)]
        cache = make_site.make(self.site, files, [later])
        build = self.worker_build()
        self.assertEqual(sorted(build['files']), sorted(self.files))
        self.assertEqual([make_site.plain_name(n) for n in build['later']], ['effect-100.png'])
        self.assertNotEqual(cache, self.cache, 'a later file is part of the build')
        self.assertEqual(make_site.refresh(self.site), cache)
        self.assertEqual(self.worker_build()['later'], build['later'])
        with self.assertRaises(ValueError):
            make_site.build_manifest(self.site, ['not-there.png'])

    def test_making_a_site_again_leaves_only_the_files_it_is_given(self):
        with open(os.path.join(self.site, 'CMakeFiles'), 'w') as f:
            f.write('left over')
        src = os.path.join(self.work, 'src')
        make_site.make(self.site, [os.path.join(src, 'index.html'), os.path.join(src, 'ninefold.js')])
        self.assertEqual(sorted(os.listdir(self.site)),
                         ['index.html', 'index.html.br', 'index.html.gz', 'ninefold.js', 'ninefold.js.br',
                          'ninefold.js.gz', 'sw.js', 'sw.js.br', 'sw.js.gz'])
        self.assertEqual(sorted(self.worker_build()['files']), ['index.html', 'ninefold.js'])


if __name__ == '__main__':
    if len(sys.argv) < 2 or not os.path.isfile(os.path.join(sys.argv[1], 'sw.js')):
        sys.exit(__doc__)
    SITE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
