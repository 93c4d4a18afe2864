#!/usr/bin/env bash
# The browser benchmark (bench/web/web_bench.py): load time, frame rate during a drag and a clear
# with praise, download sizes and idle CPU, in headless Chromium at 1080x1920, each beside a
# minimal SDL page in the same run. Builds what it needs first.
# usage: bench/web.sh   (NINEFOLD_BENCH_RUNS, _SETTLE, _SPAN tune it)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web.sh build >&2
cmake --build --preset release --target write_five_unit_board >&2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/release/bench/write_five_unit_board "$work/saved_game"
exec /usr/bin/python3 bench/web/web_bench.py build/web/host/web "$work/saved_game"
