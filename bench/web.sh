#!/usr/bin/env bash
# The browser benchmark (bench/web/web_bench.py), in headless Chromium at 1080x1920. The game's
# page and its baselines take turns in one run, NINEFOLD_BENCH_ROUNDS times (3), each in a fresh
# profile, and every figure is a ratio to its baseline in the same round, printed with its range
# over the rounds and the raw values:
#   - load to the first frame, and to the routed screen (its first frame that shows it, less the
#     splash's 0.25 s wait and the fade's first half; the end of its fade, less the wait and the
#     fade), each divided by the first frame of a raw SDL page (bench/programs/atlas_web.cpp: the
#     same toolchain and libraries, the game's atlas preloaded and decoded, and every frame as
#     many textured quads as the game's busiest frame of the clear in one SDL_RenderGeometry call);
#   - the main thread's long tasks (over 50 ms) after the first frame of a first visit;
#   - the first drop of the page's life (a saved game one move from a five-unit clear with praise):
#     the longest gap between the browser's own frames from the last frame before the finger
#     lifts to the clear's last frame, divided by the raw page's over a window as long;
#   - the drag: browser frames in which the game drew nothing, and its longest gap divided by the
#     raw page's;
#   - the idle game screen's CPU (all Chromium processes) divided by a blank page's and by the raw
#     page's, and the wasm heap then; the download sizes, and the praise page's copy that the page
#     fetched after the routed screen (the play waits for it before the drag).
# The minimal SDL page (bench/programs/minimal_web.cpp, clear and present) is measured beside them.
# Builds what it needs first.
#
# Measured with `NINEFOLD_BENCH_ROUNDS=3 bench/web.sh` (Chromium 156, SwiftShader, load average
# 13-20 on 15 cores): ratio median (range over the rounds); aim. docs/web.md has the raw values.
#   first frame / raw atlas page's first frame               1.11x (1.06-1.13x)   <= 1.4x
#   routed screen shown - 0.375 s / raw page's first frame   1.88x (1.70-1.90x)   <= 1.3x
#   routed screen's fade over - 0.5 s / the same             1.81x (1.64-1.83x)
#   long tasks after the first frame, first visit            none                 none
#   first drop, longest browser frame gap / raw page's       1.00x (1.00-1.99x)   <= 3x
#   drag: browser frames the game drew nothing in            0 of 90              none
#   drag, longest gap / raw page's                           0.97x (0.95-1.15x)   <= 1.5x
#   idle game screen CPU / blank page's                      10.2x (7.7-19.3x)    <= 3x
#   wasm heap, idle game screen after the praise             23.1 MiB (24.2 MB)   < 48 MB
#   the praise page's copy, fetched after it                 0.37 MB
# usage: bench/web.sh   (NINEFOLD_BENCH_ROUNDS, _SETTLE, _SPAN and _QUADS tune it; see web_bench.py)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web.sh build >&2
cmake --build --preset release --target write_five_unit_board >&2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/release/bench/write_five_unit_board "$work/saved_game"
/usr/bin/python3 bench/web/web_bench.py build/web/host/web "$work/saved_game"
