#!/usr/bin/env bash
# Headless start-up: the time from starting a program to its end at the
# first wait for input (an empty key script ends it there), against a plain
# C++ program that links the same libraries and ends at once
# (bench/yardstick_startup.cpp, built by the bench preset), run in
# alternation. Prints the median and mean of each, in ms, and the
# difference of the medians.
# Usage: bench/startup.sh [OURS_BUILD [BENCH_BUILD [RUNS]]]
#   OURS_BUILD: a release build (build/release); BENCH_BUILD: a bench build
#   (build/bench, `cmake --preset bench`); RUNS: runs of each (400).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
ours=${1:-$here/../build/release}
plain=${2:-$here/../build/bench}/bench/yardstick/plain_startup
runs=${3:-400}
programs=(julia_bands mandelbrot_explorer life_grid)
for binary in "$plain" "${programs[@]/#/$ours/}"; do
  [[ -x $binary ]] || {
    echo "startup.sh: no $binary (build it first)" >&2
    exit 2
  }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Microseconds of one run.
once() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || true
  local end=$EPOCHREALTIME
  echo $((${end/./} - ${start/./}))
}
stats() { sort -n | awk '{ a[NR] = $1; s += $1 } END { printf "%7.3f %7.3f\n", a[int((NR + 1) / 2)] / 1000, s / NR / 1000 }'; }

printf '%-22s %17s %17s %10s\n' program "ours: median mean" "plain: median mean" "median diff"
for program in "${programs[@]}"; do
  : >"$work/ours"
  : >"$work/plain"
  for ((i = 0; i < runs; i++)); do
    once "$ours/$program" --headless --keys '' >>"$work/ours"
    once "$plain" --headless --keys '' >>"$work/plain"
  done
  read -r om oa < <(stats <"$work/ours")
  read -r pm pa < <(stats <"$work/plain")
  printf '%-22s %8s %8s %8s %8s %10.3f\n' "$program" "$om" "$oa" "$pm" "$pa" "$(echo "$om - $pm" | bc -l)"
done
