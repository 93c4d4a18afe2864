#!/usr/bin/env bash
# Builds the libFuzzer targets (the `fuzz` preset, clang) and runs each for SECONDS (default 60)
# from its seed corpus in fuzz/corpus/<target>/. New inputs that libFuzzer finds go to
# build/fuzz/corpus/<target>/ (the seeds in the tree are never written to); a crash stops the
# run with its input saved as build/fuzz/crashes/<target>/crash-*. Prints each target's
# executions per second. Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
scripts/setup.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${NINEFOLD_JOBS:-6}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(saved_game protected_score store app_config frame_list skeleton_atlas skeleton png_stripes script script_header options backup)
fi
out=build/fuzz
status=0
for t in "${targets[@]}"; do
  mkdir -p "$out/corpus/$t" "$out/crashes/$t"
  log="$out/$t.log"
  if build/fuzz/fuzz/fuzz_"$t" "$out/corpus/$t" "fuzz/corpus/$t" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 -artifact_prefix="$out/crashes/$t/" >"$log" 2>&1; then
    # libFuzzer's closing line: "Done N runs in S second(s)".
    read -r runs took < <(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 \2/p' "$log" | tail -1)
    printf 'fuzz: %-16s ok  %10s runs in %4s s  %8s exec/s\n' "$t" "${runs:-?}" "${took:-?}" \
      "$(( ${runs:-0} / (${took:-0} > 0 ? ${took:-1} : 1) ))"
  else
    printf 'fuzz: %-16s FAILED, see %s\n' "$t" "$log"
    grep -E "invariant broken|ERROR: |SUMMARY" "$log" | head -5 || true
    status=1
  fi
done
exit $status
