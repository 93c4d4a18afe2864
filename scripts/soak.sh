#!/usr/bin/env bash
# Soaks the game: N placements (default 100000) of seeded games through the real game screen,
# every invariant checked after every release, split over JOBS processes in parallel (default 6)
# with seeds 1..JOBS, on the phone, tall and tablet layouts by turns. Writes build/soak/report.md with build/soak/histograms.png (final scores
# and game lengths). Usage: scripts/soak.sh [N] [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
total="${1:-100000}"
jobs="${2:-6}"
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "${NINEFOLD_JOBS:-6}" --target ninefold_soak soak_report

out="$PWD/build/soak"
soak="$PWD/build/release/tools/soak/ninefold_soak"
rm -rf "$out"
mkdir -p "$out"
share=$(( (total + jobs - 1) / jobs ))
start=$(date +%s%N)
pids=()
# Phone, tall and tablet layouts by turns.
screens=(540x960 1080x2340 1536x2048)
for seed in $(seq 1 "$jobs"); do
  # A failing process leaves soak-failure-SEED.json (the states before and after) in $out.
  (cd "$out" && exec "$soak" --placements "$share" --seed "$seed" --screen "${screens[$(( (seed - 1) % 3 ))]}" \
    --results "seed-$seed.csv" --summary "seed-$seed.json" >"seed-$seed.log" 2>&1) &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    status=1
    echo "soak: seed $((i + 1)) failed:"
    cat "$out/seed-$((i + 1)).log"
  fi
done
ms=$(( ($(date +%s%N) - start) / 1000000 ))
wall="$((ms / 1000)).$(printf %03d $((ms % 1000)))"
cat "$out"/seed-*.log | grep '^soak:' || true
build/release/tools/soak/soak_report "$out" "scripts/soak.sh $total $jobs" "$wall" || status=1
exit $status
