#!/usr/bin/env bash
# What an idle window costs: the window tests' probe program in a window on
# a virtual X display, first polling for keys in a loop of its own (nothing
# drawn, no key typed), then waiting for a key; the processor time it takes
# (user + system, from /proc) over SECONDS of each, as a share of one core.
# Usage: bench/window_idle.sh [build-dir] [seconds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
seconds=${2:-10}
probe=$build/tests/window/window_probe
[[ -x $probe ]] || { echo "no $probe (a release build with SDL2 makes it)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }

work=$(mktemp -d)
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
pid=
trap 'kill $pid $xvfb_pid 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
for ((i = 0; i < 100; i++)); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
DISPLAY=":$(head -1 "$work/display")"
export DISPLAY
ticks_per_second=$(getconf CLK_TCK)

# cost LABEL KEYS: runs the probe with KEYS (after which the keyboard takes
# over), lets it settle, and measures.
cost() {
  FRACTAL_SCREENS_IDLE_REPORT=$work/report SDL_AUDIODRIVER=dummy "$probe" --scale 1 --keys "$2" \
    >/dev/null 2>&1 </dev/null &
  pid=$!
  sleep 3 # past the second of quiet after which the polls wait
  local before after
  read -r -a before <"/proc/$pid/stat"
  sleep "$seconds"
  read -r -a after <"/proc/$pid/stat"
  local ticks=$((after[13] + after[14] - before[13] - before[14]))
  printf '%-26s %6.2f%% of a core (%d ticks of 1/%d s in %d s)\n' "$1" \
    "$(echo "100 * $ticks / ($ticks_per_second * $seconds)" | bc -l)" "$ticks" "$ticks_per_second" "$seconds"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
}

# One pass is drawn, then the probe polls for keys until Esc; after Esc it
# waits for a key.
cost "polling for keys" '"1" Enter'
cost "waiting for a key" "\"1\" Enter @$((432 * 640 + 1)) Esc"
