#!/usr/bin/env bash
# The runs of programs/*/bench.txt with the hardware extended type and with the
# software type: screenshots and text dumps compared byte for byte (every
# picture must be the same), and the time of each (best of REPEATS).
# Usage: bench/soft_runs.sh [hardware-build] [software-build] [repeats]
# (defaults build/release, build/soft, 1).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
hardware=${1:-$here/../build/release}
software=${2:-$here/../build/soft}
repeats=${3:-1}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
best_run() {  # build program keys tag -> prints seconds
  local best="" start elapsed
  for ((i = 0; i < repeats; i++)); do
    start=$(date +%s%N)
    "$1/$2" --headless --keys "$3" --screenshot "$out/$4.png" --text-dump "$out/$4.txt" >/dev/null 2>&1 || true
    elapsed=$(($(date +%s%N) - start))
    [[ -z "$best" || $elapsed -lt $best ]] && best=$elapsed
  done
  echo "$best / 1000000000" | bc -l
}
printf '%-24s %-28s %9s %9s %7s  %s\n' program run "x87 s" "soft s" ratio pictures
for list in "$here"/../programs/*/bench.txt; do
  program=$(basename "$(dirname "$list")")
  n=0
  while IFS=$'\t' read -r label keys; do
    [[ -z "$label" || "$label" == \#* ]] && continue
    n=$((n + 1))
    h=$(best_run "$hardware" "$program" "$keys" "h$n")
    s=$(best_run "$software" "$program" "$keys" "s$n")
    same=same
    if ! cmp -s "$out/h$n.png" "$out/s$n.png" || ! cmp -s "$out/h$n.txt" "$out/s$n.txt"; then
      same=DIFFERENT
      failed=1
    fi
    printf '%-24s %-28s %9.3f %9.3f %7.1f  %s\n' "$program" "$label" "$h" "$s" "$(echo "$s / $h" | bc -l)" "$same"
  done <"$list"
done
exit "$failed"
