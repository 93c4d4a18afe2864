#!/usr/bin/python3
"""Page load on a throttled phone network, in Debian's headless Chromium, beside a minimal SDL page
and the raw atlas page (bench/web/atlas.html: the game's atlas drawn in quads), each made into a
site, measured in the same run.

Each round opens, on a fresh profile and a network emulated at 1.6 Mbit/s down, 750 kbit/s up and
150 ms latency (CDP Network.emulateNetworkConditions), the game, the minimal page and the atlas
page (in a turned order each round), each three times:
  - cold: the first visit (empty HTTP cache, no service worker);
  - warm: the next visit with the HTTP cache and the service worker bypassed
    (Network.setBypassServiceWorker), so every file is revalidated with the server;
  - installed: the next visit through the service worker, which serves the build from its cache.
It times the navigation to the game's first frame of the screen the splash routes to
(Module.ninefoldFrames.firstRouted) and, on the game's cold visit, on to the arrival of the praise
page's copy it fetches after that screen (Module.ninefoldSiteFileAt), to the minimal page's first presented frame
(Module.firstFrame) and to the atlas page's (Module.benchFrames.first), and counts the bytes the server sent (headers and bodies) up to that frame
and in the whole visit (until 2 s after it; a first visit until its service worker is active, so
the worker's precache counts).
Both sites are made by the build's site step (host/web/make_site.py: service worker, .gz copies)
and served by scripts/web_server.py; the baseline pages get the same worker, registered by the
benchmark after their first frame, as the game's page registers its own.

Usage: bench/web/web_load.py SITE_DIR BENCH_DIR   (bench/web_load.sh builds and passes them;
BENCH_DIR holds minimal.html, minimal_web.js and minimal_web.wasm, and atlas.html, atlas_web.js,
atlas_web.wasm and atlas_web.data). NINEFOLD_BENCH_ROUNDS sets
the rounds (default 3).
"""
import os
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'scripts'))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'host', 'web'))
import make_site  # noqa: E402
import web_server  # noqa: E402
import devtools_browser  # noqa: E402

ROUNDS = int(os.environ.get('NINEFOLD_BENCH_ROUNDS', '3'))
VIEW_W, VIEW_H, DPR = devtools_browser.PHONE_VIEW
# A phone on a slow mobile network.
NETWORK = {'offline': False, 'latency': 150, 'downloadThroughput': 1.6e6 / 8, 'uploadThroughput': 750e3 / 8}
TIMEOUT = 120
QUIET = 2.0  # seconds after the frame that still count as the visit

GAME_DONE = 'return window.Module && Module.ninefoldFrames && Module.ninefoldFrames.firstRouted'
MINIMAL_DONE = 'return window.Module && Module.firstFrame'
ATLAS_DONE = 'return window.Module && Module.benchFrames && Module.benchFrames.first'
# When the praise page's copy came, once it has (the page's clock, as firstRouted's).
PRAISE_CAME = '''
    var files = window.Module && Module.ninefoldSiteFiles || {}, at = Module.ninefoldSiteFileAt || {};
    for (var name in files) if (/^effect/.test(name) && files[name] === 'came') return at[name];
    return 0;'''
SCENE = ('return window.Module && Module.ninefoldState ? JSON.parse(Module.ninefoldState()).scene : ""')
REGISTER = "navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' });"
CONTROLLED = 'return !!navigator.serviceWorker.controller'


def open_browser():
    """A fresh profile on a phone's screen (no touch: nothing is played) and the slow network."""
    return devtools_browser.Browser(view=(VIEW_W, VIEW_H, DPR), touch=False, console_log=False, timeout=TIMEOUT,
                                    network=NETWORK)


def visit(b, server, url, done, what, register=False, install=False, praise=False):
    """Navigates to url from a blank page: (ms to `done`, bytes the server sent until then, bytes
    of the whole visit, and with `praise` ms from `done` to the praise copy's arrival). The visit
    ends QUIET s after the frame (and the praise copy), or once a first visit's service worker is
    active (its precache counts)."""
    b.driver.get('about:blank')
    time.sleep(0.3)  # late requests of the page before
    server.take_counts()
    b.driver.get(url)
    ms = b.wait(done, what)
    to_frame, _ = server.take_counts()
    praise_ms = b.wait(PRAISE_CAME, 'the praise copy') - ms if praise else None
    if register:
        b.js(REGISTER)
    if install:
        b.wait_service_worker()
    time.sleep(QUIET)
    rest, _ = server.take_counts()
    return (ms, to_frame, to_frame + rest) + ((praise_ms,) if praise else ())


def measure(server, page, done, register):
    """The three visits of one fresh profile: {mode: (ms, bytes to the frame, bytes of the visit)},
    and the game's routed scenes."""
    b = open_browser()
    figures, scenes = {}, {}
    try:
        url = server.url + page
        figures['cold'] = visit(b, server, url, done, 'the cold load', register=register, install=True,
                                praise=not register)
        scenes['cold'] = b.js(SCENE)
        b.cdp('Network.setBypassServiceWorker', {'bypass': True})
        figures['warm'] = visit(b, server, url, done, 'the warm load')
        scenes['warm'] = b.js(SCENE)
        if b.js(CONTROLLED):
            raise RuntimeError('the warm load went through the service worker')
        b.cdp('Network.setBypassServiceWorker', {'bypass': False})
        figures['installed'] = visit(b, server, url, done, 'the installed load')
        scenes['installed'] = b.js(SCENE)
        if not b.js(CONTROLLED):
            raise RuntimeError('the installed load did not go through the service worker')
    finally:
        b.quit()
    return figures, scenes


def baseline_site(bench_dir, work, name, files):
    """A baseline page (NAME.html and its files) as a site of its own, made by the same step as
    the game's."""
    src = os.path.join(work, name + '-src')
    os.makedirs(src)
    shutil.copyfile(os.path.join(bench_dir, name + '.html'), os.path.join(src, 'index.html'))
    site = os.path.join(work, name + '-site')
    make_site.make(site, [os.path.join(src, 'index.html')] + [os.path.join(bench_dir, n) for n in files])
    return site


def spread(values, unit):
    return '%s (%s–%s)' % (unit(statistics.median(values)), unit(min(values)), unit(max(values)))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    site, bench_dir = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix='ninefold-load-sites-')
    servers = {
        'game': web_server.serve(site),
        'minimal': web_server.serve(baseline_site(bench_dir, work, 'minimal', ('minimal_web.js', 'minimal_web.wasm'))),
        'atlas': web_server.serve(baseline_site(bench_dir, work, 'atlas',
                                                ('atlas_web.js', 'atlas_web.wasm', 'atlas_web.data'))),
    }
    done = {'game': GAME_DONE, 'minimal': MINIMAL_DONE, 'atlas': ATLAS_DONE}
    results = {which: [] for which in servers}
    routed = set()
    try:
        print('machine load average (1, 5, 15 min) at the start: %s' % ' '.join('%.1f' % v for v in os.getloadavg()))
        pages = list(servers)
        for r in range(ROUNDS):
            order = pages[r % len(pages):] + pages[:r % len(pages)]
            for which in order:
                figures, scenes = measure(servers[which], '', done[which], register=which != 'game')
                if which == 'game':
                    routed.update('%s: %s' % kv for kv in scenes.items())
                results[which].append(figures)
                print('round %d %-8s %s' % (r + 1, which, '  '.join(
                    '%s %.0f ms %.1f/%.1f kB' % (m, f[0], f[1] / 1e3, f[2] / 1e3) + (
                        ' praise +%.0f ms' % f[3] if len(f) > 3 else '')
                    for m, f in figures.items())), flush=True)
        print('machine load average (1, 5, 15 min) at the end: %s' % ' '.join('%.1f' % v for v in os.getloadavg()))
        print('game routed to: %s' % ', '.join(sorted(routed)))
        print()
        print('%d rounds; median (min–max)' % ROUNDS)
        print('%-40s %-22s %-26s %s' % ('what', 'load to frame, ms', 'kB sent to the frame', 'kB sent in the visit'))
        for which, label in (('game', 'game, to the routed screen'), ('minimal', 'minimal SDL page, first frame'),
                             ('atlas', 'raw atlas page, first frame')):
            for mode in ('cold', 'warm', 'installed'):
                ms = [f[mode][0] for f in results[which]]
                to_frame = [f[mode][1] / 1e3 for f in results[which]]
                whole = [f[mode][2] / 1e3 for f in results[which]]
                kb = lambda v: '%.1f' % v  # noqa: E731
                print('%-40s %-22s %-26s %s' % ('%s: %s' % (label, mode), spread(ms, lambda v: '%.0f' % v),
                                                spread(to_frame, kb), spread(whole, kb)))
        praise = [f['cold'][3] for f in results['game']]
        print('%-40s %s' % ('game, cold: praise copy after routed, ms', spread(praise, lambda v: '%.0f' % v)))
        print()
        for base in ('minimal', 'atlas'):
            ratios = [g['cold'][0] / b['cold'][0] for g, b in zip(results['game'], results[base])]
            print('cold load, game / %s page, round by round: %s' % (base, spread(ratios, lambda v: '%.2f×' % v)))
    finally:
        for server in servers.values():
            server.shutdown()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
