#!/usr/bin/python3
"""The site archive that `scripts/web.sh dist` writes: the site alone, in one folder named for
the version, with its .gz copies, dated as built (a server sends a .gz only when it is not
older than its file), owned by nobody in particular; and, unpacked and served by the project's
server, a page that says its version (Module.ninefoldVersion, the state dump, the manifest).

Usage: tests/web/site_archive_test.py ARCHIVE SITE_DIR   (SITE_DIR: the build's site folder)
"""
import json
import os
import shutil
import sys
import tarfile
import tempfile
import time
import unittest
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts'))
import headless_chromium  # noqa: E402
import web_server  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'host', 'web'))
import make_site  # noqa: E402

ARCHIVE = None
SITE = None
TIMEOUT = 20.0


def archive_version():
    name = os.path.basename(ARCHIVE)
    assert name.startswith('ninefold-web-') and name.endswith('.tar.gz'), name
    return name[len('ninefold-web-'):-len('.tar.gz')]


class SiteArchiveTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix='ninefold-site-archive-')
        self.version = archive_version()
        self.top = 'ninefold-web-' + self.version

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def test_holds_the_site_alone_as_built(self):
        with tarfile.open(ARCHIVE, 'r:gz') as tar:
            members = tar.getmembers()
        names = {m.name for m in members}
        self.assertIn(self.top, names)
        for m in members:
            self.assertTrue(m.name == self.top or m.name.startswith(self.top + '/'), m.name)
            self.assertTrue(m.isfile() or m.isdir(), '%s is neither a file nor a folder' % m.name)
            self.assertEqual((m.uid, m.gid), (0, 0), m.name)
            self.assertEqual(m.mode & 0o777, 0o755 if m.isdir() else 0o644, m.name)
        files = {m.name[len(self.top) + 1:]: m for m in members if m.isfile()}
        self.assertEqual(sorted(files), sorted(os.listdir(SITE)), 'the archive is not the site, file for file')
        for name, m in files.items():
            path = os.path.join(SITE, name)
            self.assertEqual(m.size, os.path.getsize(path), name)
            self.assertEqual(int(m.mtime), int(os.path.getmtime(path)), '%s lost its date' % name)
        for big in ('ninefold.wasm', 'ninefold.js', 'index.html', 'sw.js'):
            self.assertIn(make_site.site_name(SITE, big) + '.gz', files, 'no precompressed copy of ' + big)

    def test_unpacked_and_served_the_page_says_its_version(self):
        with tarfile.open(ARCHIVE, 'r:gz') as tar:
            tar.extractall(self.work)
        site = os.path.join(self.work, self.top)
        server = web_server.serve(site)
        driver = None
        try:
            # The project's server finds the .gz copies still as new as their files.
            wasm = make_site.site_name(site, 'ninefold.wasm')
            self.assertNotEqual(wasm, 'ninefold.wasm', 'the code is published under its digest')
            request = urllib.request.Request(server.url + wasm, headers={'Accept-Encoding': 'gzip'})
            with urllib.request.urlopen(request) as answer:
                self.assertEqual(answer.headers['Content-Type'], 'application/wasm')
                self.assertEqual(answer.headers['Content-Encoding'], 'gzip')
            with urllib.request.urlopen(server.url + 'manifest.webmanifest') as answer:
                self.assertEqual(json.load(answer).get('version'), self.version)
            driver = headless_chromium.start(os.path.join(self.work, 'profile'))
            driver.get(server.url + '?seed=7')
            deadline = time.time() + TIMEOUT
            state = {}
            while time.time() < deadline:
                text = driver.execute_script(
                    'return window.Module && Module.ninefoldState ? Module.ninefoldState() : null')
                state = json.loads(text) if text else {}
                if state.get('scene'):
                    break
                time.sleep(0.05)
            self.assertEqual(state.get('version'), self.version, 'the state dump: %s' % json.dumps(state)[:500])
            self.assertEqual(driver.execute_script('return Module.ninefoldVersion'), self.version)
        finally:
            if driver:
                driver.quit()
            server.shutdown()


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    ARCHIVE, SITE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
