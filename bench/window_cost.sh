#!/usr/bin/env bash
# What the window costs a drawing program: the same run (the same key script)
# headless and in a window on a virtual X display, best of a few, and the
# ratio. By default the window tests' probe program draws 60 passes of
# 640 x 432 points with a poll per point; any program and key script can be
# given instead.
# Usage: bench/window_cost.sh [build-dir] [repeats] [program key-script]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
repeats=${2:-3}
if (($# >= 4)); then
  program=$build/$3
  keys=$4
else
  program=$build/tests/window/window_probe
  passes=60
  keys="\"$passes\" Enter @$((passes * 432 * 640 + 1)) Esc z z"
fi
[[ -x "$program" ]] || { echo "no program $program (a release build with SDL2 makes it)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
for ((i = 0; i < 100; i++)); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
display=":$(head -1 "$work/display")"

# The runs are interleaved, so that a slow spell of the machine does not
# fall on one kind of run only; the best of each kind counts, for the wall
# time and for the program's own processor time (user + system).
kinds=("--headless" "--scale 1" "--scale 2")
labels=("headless" "window, scale 1" "window, scale 2")
wall=()
cpu=()
TIMEFORMAT='%R %U %S'
for ((i = 0; i < repeats; i++)); do
  for k in "${!kinds[@]}"; do
    # shellcheck disable=SC2086
    { time DISPLAY=$display SDL_AUDIODRIVER=dummy "$program" ${kinds[$k]} --keys "$keys" >/dev/null 2>&1 </dev/null; } \
      2>"$work/time" || true
    read -r real user system <"$work/time"
    processor=$(echo "$user + $system" | bc -l)
    [[ -z "${wall[$k]:-}" ]] || (($(echo "$real < ${wall[$k]}" | bc -l))) && wall[k]=$real
    [[ -z "${cpu[$k]:-}" ]] || (($(echo "$processor < ${cpu[$k]}" | bc -l))) && cpu[k]=$processor
  done
done
printf '%-18s %9s %7s %9s %7s\n' run "wall s" ratio "cpu s" ratio
for k in "${!kinds[@]}"; do
  printf '%-18s %9.3f %7.3f %9.3f %7.3f\n' "${labels[$k]}" "${wall[$k]}" "$(echo "${wall[$k]} / ${wall[0]}" | bc -l)" \
    "${cpu[$k]}" "$(echo "${cpu[$k]} / ${cpu[0]}" | bc -l)"
done
