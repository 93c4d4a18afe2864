#!/usr/bin/env bash
# Page load on a throttled phone network (bench/web/web_load.py): the game's site cold, warm
# (HTTP cache) and installed (service worker), each beside a minimal SDL page and the raw atlas
# page, each made into a site, in the same run,
# with the bytes sent. Builds what it needs first.
# usage: bench/web_load.sh   (NINEFOLD_BENCH_ROUNDS sets the rounds, default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web.sh build >&2
exec /usr/bin/python3 bench/web/web_load.py build/web/site build/web/host/web
