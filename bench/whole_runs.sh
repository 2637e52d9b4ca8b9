#!/usr/bin/env bash
# Times whole headless runs of the programs, start to end, and gives each as
# a ratio to the simplest picture, mandelbrot_bands' (timed first), which
# carries over to another machine better than the seconds do.
# Each program's programs/<program>/bench.txt lists its runs, one a line: a
# label, a tab, and the key script. Usage: bench/whole_runs.sh [build-dir] [repeats]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
repeats=${2:-3}
failed=0
reference=
printf '%-24s %-28s %10s %8s\n' program run "best s" "x bands"
programs=$here/../programs
for list in "$programs"/mandelbrot_bands/bench.txt "$programs"/*/bench.txt; do
  [[ -n $reference && $list == */mandelbrot_bands/bench.txt ]] && continue
  program=$(basename "$(dirname "$list")")
  while IFS=$'\t' read -r label keys; do
    [[ -z "$label" || "$label" == \#* ]] && continue
    best=
    for ((i = 0; i < repeats; i++)); do
      start=$(date +%s%N)
      status=0
      "$build/$program" --headless --keys "$keys" >/dev/null 2>&1 || status=$?
      elapsed=$(( $(date +%s%N) - start ))
      if ((status != 0)); then
        echo "$program ($label) ended with status $status" >&2
        failed=1
      fi
      [[ -z "$best" || $elapsed -lt $best ]] && best=$elapsed
    done
    [[ -z $reference ]] && reference=$best
    printf '%-24s %-28s %10.3f %8.1f\n' "$program" "$label" "$(echo "$best / 1000000000" | bc -l)" \
      "$(echo "$best / $reference" | bc -l)"
  done <"$list"
done
exit "$failed"
