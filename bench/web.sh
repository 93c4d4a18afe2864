#!/usr/bin/env bash
# The browser benchmark (bench/web/web_bench.py), in headless Chromium at 1080x1920. The game's
# page and its baselines take turns in one run, NINEFOLD_BENCH_ROUNDS times (3), each in a fresh
# profile, and every figure is a ratio to its baseline in the same round, printed with its range
# over the rounds and the raw values:
#   - load to the first frame, and to the routed screen less the splash's 0.25 s, each divided by
#     the first frame of a raw SDL page (bench/programs/atlas_web.cpp: the same toolchain and
#     libraries, the game's atlas preloaded and decoded, and every frame as many textured quads
#     as the game's busiest frame of the clear in one SDL_RenderGeometry call);
#   - the first drop of the page's life (a saved game one move from a five-unit clear with praise):
#     the longest frame gap from the last frame before the finger lifts to the clear's last frame,
#     divided by the raw page's over a window as long after the same drag;
#   - the drag: browser frames in which the game drew nothing, and its longest gap divided by the
#     raw page's;
#   - the idle game screen's CPU (all Chromium processes) divided by a blank page's and by the raw
#     page's, and the wasm heap then; the download sizes, and the praise page's copy that the page
#     fetched after the routed screen (the play waits for it before the drag).
# The minimal SDL page (bench/programs/minimal_web.cpp, clear and present) is measured beside them.
# Builds what it needs first.
#
# Measured with `NINEFOLD_BENCH_ROUNDS=5 bench/web.sh` (Chromium 156, SwiftShader, load average
# 1.3 on 15 cores): ratio median (range over the rounds); aim. The README has the raw values.
#   first frame / raw atlas page's first frame               1.02x (0.81-1.15x)   <= 1.4x
#   routed screen - 0.25 s / raw page's first frame          1.60x (1.19-1.65x)   <= 1.6x
#   first drop, longest gap / raw page's (34 ms)             1.89x (1.76-1.97x)   <= 3x
#   drag: browser frames the game drew nothing in            0 of 90              none
#   drag, longest gap / raw page's                           0.94x (0.78-1.03x)   <= 1.5x
#   idle game screen CPU / blank page's (0.09-0.10 %)        0.78x (0.70-1.23x)   <= 3x
#   wasm heap, idle game screen after the praise             28.9 MiB (30.3 MB)   < 48 MB
#   download before the routed screen, gzip -9               1.39 MB              < 4 MB
#   the praise page's copy, fetched after it                 1.82 MB
# usage: bench/web.sh   (NINEFOLD_BENCH_ROUNDS, _SETTLE, _SPAN and _QUADS tune it; see web_bench.py)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web.sh build >&2
cmake --build --preset release --target write_five_unit_board >&2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/release/bench/write_five_unit_board "$work/saved_game"
/usr/bin/python3 bench/web/web_bench.py build/web/host/web "$work/saved_game"
