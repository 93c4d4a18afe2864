#!/usr/bin/python3
"""What the service worker's check of a kept file costs a load, in Debian's headless Chromium.

The worker checks each kept file against its SHA-256 digest whenever it serves it; a load asks
for the page, its two scripts, the wasm and the data pack once each. With the site installed
(the worker active and its cache filled), each round reads those five files from the worker's
cache in the page, as the worker reads them to serve them, once alone (the baseline: what
serving them costs without a check) and once with the SHA-256 of each (WebCrypto, as the worker
computes it), alternating which goes first. It prints the median (min-max) of each and of the
difference, over NINEFOLD_BENCH_ROUNDS rounds (default 15).

Usage: bench/web/worker_check.py SITE_DIR   (the site folder, build/web/site)
"""
import os
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'scripts'))
import headless_chromium  # noqa: E402
import web_server  # noqa: E402

sys.path.insert(0, os.path.join(HERE, '..', '..', 'host', 'web'))
import make_site  # noqa: E402

ROUNDS = int(os.environ.get('NINEFOLD_BENCH_ROUNDS', '15'))
FILES = ['index.html', 'web_app.js', 'ninefold.js', 'ninefold.wasm', 'ninefold.data']
TIMEOUT = 60

INSTALLED = '''
    var done = arguments[0];
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' });
    navigator.serviceWorker.ready.then(function(r) {
      if (r.active.state === 'activated') return done(true);
      r.active.addEventListener('statechange', function() { if (r.active.state === 'activated') done(true); });
    });'''

# Milliseconds to read the files from the cache, with (arguments[1]) or without their digests.
READ = '''
    var files = arguments[0], hash = arguments[1], done = arguments[2];
    var start = performance.now(), bytes = 0;
    files.reduce(function(chain, name) {
      return chain.then(function() { return caches.match(new URL(name, location.href).href); })
        .then(function(kept) { return kept.arrayBuffer(); })
        .then(function(body) {
          bytes += body.byteLength;
          return hash ? crypto.subtle.digest('SHA-256', body) : null;
        });
    }, Promise.resolve()).then(function() { done([performance.now() - start, bytes]); });'''


def span(values):
    return '%.1f ms (%.1f-%.1f)' % (statistics.median(values), min(values), max(values))


def main():
    if len(sys.argv) != 2 or not os.path.isfile(os.path.join(sys.argv[1], 'sw.js')):
        sys.exit(__doc__)
    profile = tempfile.mkdtemp(prefix='ninefold-check-')
    server = web_server.serve(sys.argv[1])
    files = [make_site.site_name(sys.argv[1], name) for name in FILES]
    driver = headless_chromium.start(profile)
    try:
        driver.set_script_timeout(TIMEOUT)
        driver.get(server.url + 'blank-for-bench')  # any page of the origin; the game need not run
        driver.execute_async_script(INSTALLED)
        plain, checked = [], []
        driver.execute_async_script(READ, files, True)  # warms the cache's files
        for i in range(ROUNDS):
            order = [False, True] if i % 2 == 0 else [True, False]
            for hash_them in order:
                ms, size = driver.execute_async_script(READ, files, hash_them)
                (checked if hash_them else plain).append(ms)
            time.sleep(0.05)
        cost = [c - p for c, p in zip(checked, plain)]
        print('files read per load: %s, %.2f MB' % (', '.join(files), size / 1e6))
        print('read from the cache (baseline): %s' % span(plain))
        print('read and SHA-256 (the check):   %s' % span(checked))
        print('the check costs a load:         %s' % span(cost))
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == '__main__':
    main()
