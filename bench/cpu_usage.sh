#!/usr/bin/env bash
# Share of one core that Undalis takes while it animates: starts its own Xvfb, starts the
# program, presses Alt+S, waits for the animation to run, then reads the process's CPU time from
# /proc over a measuring window. Everything it starts, it stops.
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

exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $tmp/display ]] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$tmp/display")

"$program" >/dev/null 2>&1 &
app=$!
pids+=("$app")
xdotool search --sync --name '^Undalis$' >/dev/null
sleep 0.5
xdotool key alt+s
sleep 2 # past the first tick, into the 30 ms rhythm

ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
start=$(ticks)
t0=$(date +%s.%N)
sleep "$seconds"
end=$(ticks)
t1=$(date +%s.%N)
awk -v a="$start" -v b="$end" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
  'BEGIN { printf "CPU while animating: %.2f %% of one core over %.1f s\n", 100 * (b - a) / hz / (t1 - t0), t1 - t0 }'
