#!/usr/bin/env bash
# The window benchmark, under Xvfb with SDL's default renderer (OpenGL on Mesa's llvmpipe):
#   - CPU of an idle game screen and of the menu (its play button pulses), read from
#     /proc/PID/stat for the program and for the X server (Xvfb, which composes and shows what
#     the program presents: its share is the player's too) over whole cycles of the menu's
#     pulse (7.85 s each, NINEFOLD_BENCH_CYCLES of them, default 1: any 7.85 s holds one whole
#     squeeze and both rests), beside two baselines in the same run: a loop that
#     only clears the window and presents at 60 Hz, and a bare 60 Hz loop that also draws the
#     atlas over the whole back buffer (bench/programs/bare_loop.cpp). The four run in turn,
#     ROUNDS times (default 3); each figure is printed with its range over the rounds, and the
#     game's figures as ratios to the clear-and-present loop of the same round;
#   - the longest gap between two frames drawn one after the other over a game in which the
#     first move makes the "wow" praise (the host logs it when the window closes), beside the
#     same over the menu's start and pulse (what the machine shows without any heavy frame).
# usage: bench/window.sh [BUILD_DIR] [WxH ...]   (defaults: build/release, 540x960 1080x1920)
# The baseline programs come from NINEFOLD_BENCH_PROGRAMS (default BUILD_DIR/bench), so an
# older build's game can be measured beside this build's baselines.
# It installs Xvfb, xdotool and Mesa's drivers when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(540x960 1080x1920)
settle=${NINEFOLD_BENCH_SETTLE:-3}   # seconds after start before measuring
cycles=${NINEFOLD_BENCH_CYCLES:-1}  # whole pulse cycles of the menu (7.85 s each) measured
span=$(awk -v c="$cycles" 'BEGIN { printf "%.2f", 7.85 * c }')  # seconds of CPU measured
rounds=${NINEFOLD_BENCH_ROUNDS:-3}   # turns of the four CPU measures

need=()
for p in xvfb xdotool libgl1-mesa-dri; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

game="$build/host/ninefold"
programs=${NINEFOLD_BENCH_PROGRAMS:-$build/bench}
bare="$programs/bare_loop"
assets="$build/assets"
for f in "$game" "$bare" "$programs/write_five_unit_board"; do [ -x "$f" ] || { echo "window.sh: build $f first" >&2; exit 2; }; done

work=$(mktemp -d)
display=":$((90 + RANDOM % 400))"
Xvfb "$display" -screen 0 1600x2400x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
cleanup() { kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

ticks=$(getconf CLK_TCK)
# CPU of process $1 over $span seconds, and of it with the X server over the same span, in
# percent of one core: "PROGRAM WITH_X".
cpu_of() {
  local pid=$1 a b xa xb
  a=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  xa=$(awk '{print $14 + $15}' "/proc/$xvfb/stat")
  sleep "$span"
  b=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  xb=$(awk '{print $14 + $15}' "/proc/$xvfb/stat")
  awk -v d=$((b - a)) -v x=$((xb - xa)) -v t="$ticks" -v s="$span" \
    'BEGIN { printf "%.1f %.1f", 100 * d / t / s, 100 * (d + x) / t / s }'
}

# A data dir whose settings route to the menu, or to a saved game one move from a five-unit clear.
plant() {
  local dir=$1 route=$2
  rm -rf "$dir"; mkdir -p "$dir"
  if [ "$route" = menu ]; then
    echo '{"isOldFormatData": false, "completedTutorial": true}' >"$dir/settings.json"
  else
    echo '{"isOldFormatData": false, "iscontinue": true, "completedTutorial": true}' >"$dir/settings.json"
    "$programs/write_five_unit_board" "$dir/\\ada13.p"
  fi
}

stop() { kill -TERM "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

# "min–max" of the numbers on standard input.
range_of() { sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s–%s", lo, hi }'; }

printf '%-10s %-40s %s\n' size what figure
for size in "${sizes[@]}"; do
  w=${size%x*}; h=${size#*x}
  : >"$work/cpu.txt"
  for round in $(seq "$rounds"); do
    "$bare" "$assets/img4x/atlas.png" "$w" "$h" clear >/dev/null 2>&1 &
    pid=$!; sleep "$settle"; clear=$(cpu_of $pid); stop $pid
    "$bare" "$assets/img4x/atlas.png" "$w" "$h" >/dev/null 2>&1 &
    pid=$!; sleep "$settle"; bare_cpu=$(cpu_of $pid); stop $pid
    line="$round $clear $bare_cpu"
    for route in game menu; do
      plant "$work/data" $route
      "$game" --screen "$size" --assets "$assets" --data-dir "$work/data/" --mute >"$work/$route.log" 2>&1 &
      pid=$!; sleep "$settle"; line="$line $(cpu_of $pid)"; stop $pid
    done
    echo "$line" >>"$work/cpu.txt"
  done
  # Columns: round, then program and program-with-X for the clear loop, the bare loop, the idle
  # game screen and the menu.
  col() { awk -v c="$1" '{ print $c }' "$work/cpu.txt" | range_of; }
  ratio() { awk -v c="$1" -v b="$2" '{ printf "%.3f\n", ($b > 0 ? $c / $b : 0) }' "$work/cpu.txt" | range_of; }
  echo "CPU over $span s ($cycles pulse cycles), program alone / with the X server:"
  printf '%-10s %-40s %s %% / %s %%\n' "$size" "clear-and-present 60 Hz loop CPU" "$(col 2)" "$(col 3)"
  printf '%-10s %-40s %s %% / %s %%\n' "$size" "bare 60 Hz loop CPU (draws the atlas)" "$(col 4)" "$(col 5)"
  printf '%-10s %-40s %s %% / %s %% (%s× / %s× the clear loop)\n' "$size" "idle game screen CPU" "$(col 6)" \
    "$(col 7)" "$(ratio 6 2)" "$(ratio 7 3)"
  printf '%-10s %-40s %s %% / %s %% (%s× / %s× the clear loop)\n' "$size" "menu CPU (the play button pulses)" \
    "$(col 8)" "$(col 9)" "$(ratio 8 2)" "$(ratio 9 3)"
  # The menu's start and pulse, with nothing heavy: the frame gaps this machine shows anyway.
  printf '%-10s %-40s %s ms\n' "$size" "longest frame gap, menu" \
    "$(sed -n 's/.*longest gap between frames \([0-9.]*\) ms.*/\1/p' "$work/menu.log" | tail -1)"

  # The praise game: where the move starts and ends, in window pixels, from a headless probe.
  plant "$work/data" game
  printf 'wait 1\ndump %s\nquit\n' "$work/probe.json" >"$work/probe.script"
  "$game" --headless --screen "$size" --assets "$assets" --data-dir "$work/data/" --script "$work/probe.script" >/dev/null 2>&1
  read -r vw vh < <({ tr -d ' \n' <"$work/probe.json"; echo; } | sed -n 's/.*"visible_size":\[\([0-9.]*\),\([0-9.]*\)\].*/\1 \2/p')
  read -r fx fy tx ty < <(awk -v vw="$vw" -v vh="$vh" -v fw="$w" -v fh="$h" 'BEGIN {
    s = fw / vw < fh / vh ? fw / vw : fh / vh; ox = (fw - vw * s) / 2; oy = (fh - vh * s) / 2
    x1 = vw / 2 - 220; y1 = vh / 2 - 380 - 10                      # tray slot 0 (phone)
    x2 = vw / 2 - 261 + 3 * 58 + 0.2 * 290 + 2; y2 = vh / 2 - 200 + 3 * 58 - 100 + 2   # square on (3, 3)
    printf "%d %d %d %d\n", ox + x1 * s, oy + (vh - y1) * s, ox + x2 * s, oy + (vh - y2) * s }')
  plant "$work/data" game
  "$game" --screen "$size" --assets "$assets" --data-dir "$work/data/" --mute --dump-state "$work/praise.json" \
    >"$work/praise.log" 2>&1 &
  pid=$!; sleep "$settle"
  win=$(xdotool search --sync --onlyvisible --name '^Ninefold$' | head -1)
  xdotool mousemove --window "$win" "$fx" "$fy" mousedown 1
  for i in $(seq 1 12); do
    xdotool mousemove --window "$win" $((fx + (tx - fx) * i / 12)) $((fy + (ty - fy) * i / 12)); sleep 0.03
  done
  xdotool mouseup 1
  sleep 3
  stop $pid
  gap=$(sed -n 's/.*longest gap between frames \([0-9.]*\) ms.*/\1/p' "$work/praise.log" | tail -1)
  if tr -d ' \n' <"$work/praise.json" | grep -q '"praise":\["wow'; then
    printf '%-10s %-40s %s ms\n' "$size" "longest frame gap, praise" "${gap:-?}"
  else
    printf '%-10s %-40s %s\n' "$size" "longest frame gap, praise" "no praise: the move missed"
  fi
done
