#!/usr/bin/python3
"""The site's files published under names that carry their digests.

Against the build's site: every file the page (its href and src attributes, its name list), the
worker and the manifest name is in the site, and a name with a digest is the digest of its
bytes; the server keeps those for good and has the page, the worker and the manifest checked;
in Debian's headless Chromium, a first visit asks only for files the site holds, each published
file by its digest. With a small site: a file changed in place is renamed by the site step and
the page and the worker follow it.

Usage: tests/web/site_names_test.py SITE_DIR   (the site folder, build/web/site)
"""
import gzip
import hashlib
import html.parser
import http.client
import json
import os
import shutil
import sys
import tempfile
import time
import unittest
import urllib.parse

import brotli

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, '..', '..')
sys.path.insert(0, os.path.join(ROOT, 'scripts'))
sys.path.insert(0, os.path.join(ROOT, 'host', 'web'))
sys.path.insert(0, HERE)
import make_site  # noqa: E402
import web_server  # noqa: E402
from web_e2e_test import TIMEOUT, Browser  # noqa: E402

SITE = None
KEEP_FOR_GOOD = 'public, max-age=31536000, immutable'
# What the page cannot do without: each is published under its digest.
PUBLISHED = ('ninefold.js', 'ninefold.wasm', 'ninefold.data', 'web_app.js')


def sha256(path):
    with open(path, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()


def worker_build(site):
    with open(os.path.join(site, make_site.WORKER), encoding='utf-8') as f:
        text = f.read()
    start = text.index('const BUILD = ') + len('const BUILD = ')
    return json.JSONDecoder().raw_decode(text[start:])[0]


class PageReferences(html.parser.HTMLParser):
    """The href and src attributes of a page, and its ninefold-site-names list."""

    def __init__(self):
        super().__init__()
        self.refs = []
        self.names = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        for key in ('href', 'src'):
            if attrs.get(key):
                self.refs.append(attrs[key])
        if tag == 'meta' and attrs.get('name') == 'ninefold-site-names':
            self.names = json.loads(attrs.get('content') or '{}')


def page_references(site):
    parser = PageReferences()
    with open(os.path.join(site, 'index.html'), encoding='utf-8') as f:
        parser.feed(f.read())
    return parser


def get(server, path):
    conn = http.client.HTTPConnection('127.0.0.1', server.port, timeout=10)
    try:
        conn.request('GET', path, headers={'Accept-Encoding': 'gzip, br'})
        r = conn.getresponse()
        return r.status, {k.lower(): v for k, v in r.getheaders()}, r.read()
    finally:
        conn.close()


class PublishedSiteTest(unittest.TestCase):
    def assert_named_by_its_bytes(self, site, name, why):
        path = os.path.join(site, name)
        self.assertTrue(os.path.isfile(path), '%s names %s, which the site does not hold' % (why, name))
        found = make_site.HASHED_NAME.match(name)
        if found:
            self.assertEqual(found.group('digest'), sha256(path)[:make_site.DIGEST_CHARS],
                             '%s: its name is not the digest of its bytes' % name)

    def test_every_file_named_is_in_the_site_under_the_digest_of_its_bytes(self):
        page = page_references(SITE)
        self.assertIsNotNone(page.names, 'the page has no list of published names')
        for plain in PUBLISHED:
            self.assertIn(plain, page.names)
            self.assertTrue(make_site.is_hashed(page.names[plain]), page.names[plain])
        build = worker_build(SITE)
        self.assertEqual(build['names'], page.names, 'the page and the worker name the files alike')
        self.assertEqual(page.names, make_site.site_names(SITE), 'every published file is in the list')
        named = {}
        for ref in page.refs:
            if urllib.parse.urlsplit(ref).scheme or ref.startswith(('/', '#')):
                continue
            named[ref] = 'the page'
        for plain, published in page.names.items():
            named[published] = 'the page\'s list'
            # No plain name for a published file is left behind (a request for it would fail).
            self.assertFalse(os.path.exists(os.path.join(SITE, plain)), plain)
            self.assertNotIn(plain, page.refs)
        for name in list(build['files']) + list(build['later']):
            named[name] = 'the worker'
        with open(os.path.join(SITE, 'manifest.webmanifest'), encoding='utf-8') as f:
            manifest = json.load(f)
        for icon in manifest.get('icons', []):
            named[icon['src']] = 'the manifest'
        for name, why in sorted(named.items()):
            with self.subTest(name=name):
                self.assert_named_by_its_bytes(SITE, name, why)
        # The worker's digests are of the files as published, and their packed copies are them.
        for name, digest in list(build['files'].items()) + list(build['later'].items()):
            with self.subTest(name=name):
                self.assertEqual(sha256(os.path.join(SITE, name)), digest)
                with open(os.path.join(SITE, name), 'rb') as f:
                    raw = f.read()
                for suffix, unpack in (('.gz', gzip.decompress), ('.br', brotli.decompress)):
                    if os.path.exists(os.path.join(SITE, name + suffix)):
                        with open(os.path.join(SITE, name + suffix), 'rb') as g:
                            self.assertEqual(unpack(g.read()), raw, name + suffix)

    def test_the_server_keeps_published_files_for_good_and_checks_the_rest(self):
        server = web_server.serve(SITE)
        try:
            names = make_site.site_names(SITE)
            cases = [(names[n], KEEP_FOR_GOOD) for n in PUBLISHED]
            cases += [(names['effect.png'], KEEP_FOR_GOOD), (names['sfx_003.mp3'], KEEP_FOR_GOOD),
                      ('', 'no-cache'), ('index.html', 'no-cache'), ('sw.js', 'no-cache'),
                      ('manifest.webmanifest', 'no-cache'), ('icon-192.png', 'public, max-age=86400')]
            for name, cache in cases:
                with self.subTest(name=name):
                    status, headers, _ = get(server, '/' + name)
                    self.assertEqual(status, 200)
                    self.assertEqual(headers['cache-control'], cache)
            # A 304 says the same.
            _, headers, _ = get(server, '/' + names['ninefold.wasm'])
            conn = http.client.HTTPConnection('127.0.0.1', server.port, timeout=10)
            conn.request('GET', '/' + names['ninefold.wasm'],
                         headers={'Accept-Encoding': 'gzip, br', 'If-None-Match': headers['etag']})
            answer = conn.getresponse()
            answer.read()
            conn.close()
            self.assertEqual((answer.status, answer.getheader('Cache-Control')), (304, KEEP_FOR_GOOD))
        finally:
            server.shutdown()

    def test_a_first_visit_asks_only_for_files_the_site_holds(self):
        work = tempfile.mkdtemp(prefix='ninefold-names-')
        server = web_server.serve(SITE)
        b = None
        try:
            b = Browser(os.path.join(work, 'profile'), server.url)
            b.wait_for_scene('TutorialScene')
            # Once the praise page and the late files have come, every file a first visit asks for.
            deadline = time.time() + TIMEOUT
            while time.time() < deadline:
                late = b.driver.execute_script('return Module.ninefoldLateAssets || {}')
                praise = b.driver.execute_script('return Module.ninefoldSiteFiles || {}')
                if late and praise and 'fetching' not in list(late.values()) + list(praise.values()):
                    break
                time.sleep(0.05)
            self.assertEqual(set(late.values()), {'came'}, late)
            self.assertIn('came', praise.values())
            time.sleep(0.5)  # the worker's install, registered after the first frame
            _, requests = server.take_counts()
            asked = {urllib.parse.urlsplit(r[1]).path.lstrip('/') for r in requests}
            self.assertEqual([r for r in requests if r[2] not in (200, 304)], [])
            names = make_site.site_names(SITE)
            for plain in list(PUBLISHED) + list(late) + list(praise):
                self.assertIn(names[plain], asked, plain + ' was not asked for by its published name')
            for name in sorted(asked - {''}):
                with self.subTest(name=name):
                    self.assert_named_by_its_bytes(SITE, name, 'the page\'s request')
        finally:
            if b:
                b.quit()
            server.shutdown()
            shutil.rmtree(work, ignore_errors=True)


class RenamedSiteTest(unittest.TestCase):
    """A small site made by the build's own site step."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix='ninefold-renamed-')
        src = os.path.join(self.work, 'src')
        os.mkdir(src)
        page = ('<!doctype html><meta name="ninefold-sizes" content="">'
                '<meta name="ninefold-site-names" content="">'
                '<link rel="preload" href="ninefold.wasm" as="fetch" crossorigin>'
                '<script src="ninefold.js"></script><img src="effect.png" alt="">'
                '<script>var keep = {"ninefold.js": 0};</script>')
        self.files = {'index.html': page.encode(), 'ninefold.js': b'var x = 1;\n' * 50,
                      'ninefold.wasm': b'\0asm\1\0\0\0' + bytes(400), 'effect.png': b'\x89PNG\r\n\x1a\n' + bytes(90)}
        for name, data in self.files.items():
            with open(os.path.join(src, name), 'wb') as f:
                f.write(data)
        self.site = os.path.join(self.work, 'site')
        self.cache = make_site.make(self.site, [os.path.join(src, 'index.html')],
                                    [os.path.join(src, 'effect.png')],
                                    [os.path.join(src, 'ninefold.js'), os.path.join(src, 'ninefold.wasm')])

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def page(self):
        with open(os.path.join(self.site, 'index.html'), encoding='utf-8') as f:
            return f.read()

    def test_the_page_names_the_published_files_and_keeps_its_own_text(self):
        names = make_site.site_names(self.site)
        for plain in ('ninefold.js', 'ninefold.wasm', 'effect.png'):
            self.assertEqual(names[plain], make_site.hashed_name(plain, hashlib.sha256(self.files[plain]).hexdigest()))
        refs = page_references(self.site)
        self.assertEqual(refs.refs, [names['ninefold.wasm'], names['ninefold.js'], names['effect.png']])
        self.assertEqual(refs.names, names)
        self.assertIn('var keep = {"ninefold.js": 0};', self.page(), 'only attributes are renamed')
        build = worker_build(self.site)
        self.assertEqual(sorted(build['files']), sorted(['index.html', names['ninefold.js'], names['ninefold.wasm']]))
        self.assertEqual(list(build['later']), [names['effect.png']])
        self.assertEqual(make_site.refresh(self.site), self.cache, 'an unchanged site keeps its names and cache')

    def test_a_file_changed_in_place_gets_a_new_name_that_the_page_and_worker_follow(self):
        old = make_site.site_names(self.site)
        for plain in ('ninefold.wasm', 'effect.png'):
            with open(os.path.join(self.site, old[plain]), 'ab') as f:
                f.write(b'build 2')
        cache = make_site.refresh(self.site)
        self.assertNotEqual(cache, self.cache)
        new = make_site.site_names(self.site)
        self.assertEqual(new['ninefold.js'], old['ninefold.js'])
        for plain in ('ninefold.wasm', 'effect.png'):
            with self.subTest(plain=plain):
                self.assertNotEqual(new[plain], old[plain])
                self.assertFalse(os.path.exists(os.path.join(self.site, old[plain])))
                self.assertFalse([n for n in os.listdir(self.site) if n.startswith(old[plain])], 'no packed copy left')
                self.assertNotIn(old[plain], self.page())
                with open(os.path.join(self.site, new[plain]), 'rb') as f:
                    self.assertTrue(f.read().endswith(b'build 2'))
        refs = page_references(self.site)
        self.assertEqual(refs.refs, [new['ninefold.wasm'], new['ninefold.js'], new['effect.png']])
        build = worker_build(self.site)
        self.assertIn(new['ninefold.wasm'], build['files'])
        self.assertEqual(list(build['later']), [new['effect.png']], 'a later file stays a later file')

    def test_a_file_whose_own_name_looks_published_is_refused(self):
        odd = os.path.join(self.work, 'src', 'data.0123456789abcdef.bin')
        with open(odd, 'wb') as f:
            f.write(b'x')
        with self.assertRaises(ValueError):
            make_site.make(self.site, [os.path.join(self.work, 'src', 'index.html'), odd])


if __name__ == '__main__':
    if len(sys.argv) < 2 or not os.path.isfile(os.path.join(sys.argv[1], 'sw.js')):
        sys.exit(__doc__)
    SITE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
