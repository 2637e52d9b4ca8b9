#!/usr/bin/env bash
# Headless start-up: the time from starting a program to its end at the
# first wait for input (an empty key script ends it there), for a build with
# the window back end and one without it (-DWITH_SDL=OFF, built here when
# missing), run in alternation. Prints the median and mean of each, in ms.
# Usage: bench/startup.sh [window-build-dir] [no-window-build-dir] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
with=${1:-$here/../build/release}
without=${2:-$here/../build/no-window}
runs=${3:-400}
programs=(julia_bands mandelbrot_explorer life_grid)
if [[ ! -e "$without/CMakeCache.txt" ]]; then
  cmake -S "$here/.." -B "$without" -DCMAKE_BUILD_TYPE=Release -DWITH_SDL=OFF -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$without" -j"$(nproc)" --target "${programs[@]}" >/dev/null
[[ -e "$with/fractal-screens-window.so" ]] || echo "note: $with has no window module" >&2

# Microseconds of one run.
once() {
  local start=$EPOCHREALTIME
  "$1" --headless --keys '' >/dev/null 2>&1 || true
  local end=$EPOCHREALTIME
  echo $((${end/./} - ${start/./}))
}
stats() { sort -n | awk '{ a[NR] = $1; s += $1 } END { printf "%7.3f %7.3f\n", a[int((NR + 1) / 2)] / 1000, s / NR / 1000 }'; }

printf '%-22s %17s %17s %10s\n' program "window: median mean" "none: median mean" "median diff"
for program in "${programs[@]}"; do
  : >"/tmp/startup-with.$$"
  : >"/tmp/startup-without.$$"
  for ((i = 0; i < runs; i++)); do
    once "$with/$program" >>"/tmp/startup-with.$$"
    once "$without/$program" >>"/tmp/startup-without.$$"
  done
  read -r wm wa < <(stats <"/tmp/startup-with.$$")
  read -r nm na < <(stats <"/tmp/startup-without.$$")
  printf '%-22s %8s %8s %8s %8s %10.3f\n' "$program" "$wm" "$wa" "$nm" "$na" "$(echo "$wm - $nm" | bc -l)"
done
rm -f "/tmp/startup-with.$$" "/tmp/startup-without.$$"
