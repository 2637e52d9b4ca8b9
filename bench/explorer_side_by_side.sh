#!/usr/bin/env bash
# The explorer's deep view (D = 1e-10, as bench/web_bench.js runs it) on one
# thread in several builds side by side: the builds take turns, ROUNDS times
# (default 5), and each build's median processor time (user and system) is
# printed, with whether its screenshot and text dump are byte for byte those
# of the first build. A build is a folder holding mandelbrot_explorer.js
# (WebAssembly, run under node) or mandelbrot_explorer (native); compare
# builds of one kind, since the two write the same picture into different
# PNG bytes.
# Processor time, not the clock: on a machine shared with other builds it
# varies less.
# Usage: bench/explorer_side_by_side.sh [--rounds N] BUILD...
set -euo pipefail
rounds=5
if [[ ${1-} == --rounds ]]; then
  rounds=${2-}
  shift 2 || true
fi
if ! [[ $rounds =~ ^[1-9][0-9]*$ ]] || (($# == 0)); then
  echo "usage: bench/explorer_side_by_side.sh [--rounds N] BUILD..." >&2
  exit 2
fi
if ! [[ -x /usr/bin/time ]]; then
  echo "explorer_side_by_side.sh: needs /usr/bin/time (Debian package time)" >&2
  exit 2
fi
# Each build's program, and for WebAssembly the script node runs.
programs=()
scripts=()
for build in "$@"; do
  if [[ -f $build/mandelbrot_explorer.js ]]; then
    programs+=(node)
    scripts+=("$build/mandelbrot_explorer.js")
  elif [[ -x $build/mandelbrot_explorer && ! -d $build/mandelbrot_explorer ]]; then
    programs+=("$build/mandelbrot_explorer")
    scripts+=("")
  else
    echo "explorer_side_by_side.sh: $build holds neither mandelbrot_explorer nor mandelbrot_explorer.js" >&2
    exit 2
  fi
done
keys='"-0.7436438870" Enter "0.1318259042" Enter "1e-10" Enter Enter'
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for ((round = 0; round < rounds; round++)); do
  for b in "${!programs[@]}"; do
    command=("${programs[$b]}")
    [[ -n ${scripts[$b]} ]] && command+=("${scripts[$b]}")
    if ! MANDELBROT_EXPLORER_WORKERS=0 /usr/bin/time -f '%U %S' -o "$out/time" "${command[@]}" --headless \
      --keys "$keys" --screenshot "$out/$b.png" --text-dump "$out/$b.txt" >/dev/null 2>"$out/errors"; then
      echo "explorer_side_by_side.sh: ${command[*]} failed:" >&2
      cat "$out/errors" >&2
      exit 1
    fi
    awk '{print $1 + $2}' "$out/time" >>"$out/seconds-$b"
  done
done
printf '%-10s %-10s %s\n' seconds pictures build
for b in "${!programs[@]}"; do
  median=$(sort -n "$out/seconds-$b" |
    awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}')
  same=same
  if ! cmp -s "$out/0.png" "$out/$b.png" || ! cmp -s "$out/0.txt" "$out/$b.txt"; then same=DIFFERENT; fi
  printf '%-10.2f %-10s %s\n' "$median" "$same" "${programs[$b]} ${scripts[$b]}"
done
