#!/usr/bin/python3
"""How long a lost WebGL context takes to show the game again, in Debian's headless Chromium at
1080x1920 (as bench/web/web_bench.py runs it), on the game screen of a new game: from the
context's restoreContext() to the first frame drawn, and the part of it spent in the restore
event making the renderer and the textures again (their pixels follow in the next frame). Beside
it, in the same page: load to the first frame of the routed screen, the whole start that the
restore repeats a part of. Median of NINEFOLD_BENCH_RUNS (5) fresh profiles.

Usage: bench/web/restore_bench.py SITE_DIR   (after scripts/web.sh build: build/web/host/web)
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_bench  # noqa: E402  (the server and the browser)

RUNS = int(os.environ.get('NINEFOLD_BENCH_RUNS', '5'))
SKIP = (0.9 * web_bench.VW, 0.965 * web_bench.VH)  # the tutorial's skip: a new game


def one_restore(url):
    b = web_bench.Browser()
    try:
        b.driver.get(url + 'index.html')
        b.wait('return window.Module && Module.ninefoldState && JSON.parse(Module.ninefoldState()).scene === '
               '"TutorialScene"')
        time.sleep(1.0)  # the fade in
        b.touch('touchStart', SKIP)
        time.sleep(0.1)
        b.touch('touchEnd', SKIP)
        b.wait('return JSON.parse(Module.ninefoldState()).scene === "MainGame"')
        time.sleep(1.5)  # the fade and the tray sliding in
        routed = b.js('return Module.ninefoldFrames.firstRouted')
        if not b.js('var gl = Module.ctx; window.benchLose = gl && gl.getExtension("WEBGL_lose_context");'
                    'if (benchLose) benchLose.loseContext(); return !!benchLose;'):
            raise RuntimeError('the page is not on WebGL')
        b.wait('return Module.ninefoldGraphics.losses > 0')
        time.sleep(0.3)
        b.js('window.benchRestoredAt = performance.now(); benchLose.restoreContext();')
        drawn = b.wait('var f = Module.ninefoldFrames;'
                       'return f.last > benchRestoredAt ? f.last - benchRestoredAt : 0;')
        return drawn, b.js('return Module.ninefoldGraphics.rendererMs'), routed
    finally:
        b.quit()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    server, url = web_bench.serve(sys.argv[1])
    try:
        runs = [one_restore(url) for _ in range(RUNS)]
        print('%-52s %s' % ('what (median of %d fresh profiles)' % len(runs), 'figure'))
        print('%-52s %s' % ('machine load average (1, 5, 15 min)', ' '.join('%.1f' % v for v in os.getloadavg())))
        print('%-52s %6.0f ms' % ('game: load to first routed frame', statistics.median(r[2] for r in runs)))
        print('%-52s %6.0f ms (%s)' % ('context given back to the first frame drawn', statistics.median(
            r[0] for r in runs), ', '.join('%.0f' % r[0] for r in runs)))
        print('%-52s %6.0f ms' % ('  of which renderer and textures made again', statistics.median(r[1] for r in runs)))
    finally:
        server.shutdown()


if __name__ == '__main__':
    main()
