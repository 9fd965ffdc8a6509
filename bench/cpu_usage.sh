#!/usr/bin/env bash
# Share of one core that Undalis takes while it animates, at scale 1 and at scale 2: for each,
# starts its own Xvfb (a larger one for scale 2), starts the program (with QT_SCALE_FACTOR=2 for
# scale 2), presses Alt+S, waits for the animation to run, then reads the process's CPU time from
# /proc over a measuring window. Prints both shares and their ratio. Everything it starts, it
# stops.
#
#   bench/cpu_usage.sh [program] [seconds]      (default: build/src/undalis, 10)
set -euo pipefail
program=${1:-build/src/undalis}
seconds=${2:-10}
hz=$(getconf CLK_TCK)

tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# measure SCALE SCREEN: prints the share in per cent of one core.
measure() {
  local scale=$1 screen=$2
  exec 3>"$tmp/display"
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp >/dev/null 2>&1 &
  local server=$!
  pids+=("$server")
  for _ in $(seq 100); do [[ -s $tmp/display ]] && break; sleep 0.1; done
  exec 3>&-
  local display=:$(head -n1 "$tmp/display")
  : >"$tmp/display"

  DISPLAY=$display QT_SCALE_FACTOR=$scale "$program" >/dev/null 2>&1 &
  local app=$!
  pids+=("$app")
  DISPLAY=$display xdotool search --sync --name '^Undalis$' >/dev/null
  sleep 0.5
  DISPLAY=$display xdotool key alt+s
  sleep 2 # past the first tick, into the 30 ms rhythm

  local start end t0 t1
  start=$(awk '{print $14 + $15}' "/proc/$app/stat")
  t0=$(date +%s.%N)
  sleep "$seconds"
  end=$(awk '{print $14 + $15}' "/proc/$app/stat")
  t1=$(date +%s.%N)
  kill "$app" "$server" 2>/dev/null || true
  wait "$app" "$server" 2>/dev/null || true
  awk -v a="$start" -v b="$end" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.2f", 100 * (b - a) / hz / (t1 - t0) }'
}

one=$(measure 1 1280x1024)
echo "CPU while animating at scale 1: $one % of one core over $seconds s"
two=$(measure 2 2560x1600)
echo "CPU while animating at scale 2: $two % of one core over $seconds s"
awk -v a="$one" -v b="$two" 'BEGIN { printf "scale 2 / scale 1: %.2f\n", (a > 0 ? b / a : 0) }'
