#!/usr/bin/env bash
# Every program's whole headless runs against its serial yardstick: a plain
# program of the same formulas, constants, loop order and number widths
# (bench/yardstick/NAME.cpp: one thread, x87 long double, no display
# library, -O2), run with the same key script. The cases are the pictures of
# each program's gallery.keys (its shot and page-shot lines). Each case is
# run in pairs, ours then the yardstick's, and the table gives the median of
# each (ms, start to end of the process) and their ratio, ours over the
# yardstick's.
#
# With --check, each case is run once by each, and the yardstick's screen is
# compared with our screenshot (bench/yardstick_compare.py: the picture,
# leaving out the text our program printed, which no yardstick draws, and the
# explorer's side panel); a yardstick that drew anything else would make the
# times meaningless.
#
# Usage: bench/yardstick.sh [--check] [OURS_BUILD [YARDSTICK_BUILD [PAIRS]]]
#   OURS_BUILD: a release build's directory (build/release); YARDSTICK_BUILD:
#   a bench build's (build/bench, `cmake --preset bench`, the yardstick
#   targets); PAIRS: runs of each a case (21). PROGRAMS=... limits the
#   programs (their names, blank-separated).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
check=0
if [[ ${1:-} == --check ]]; then
  check=1
  shift
fi
ours=${1:-$repo/build/release}
yard=${2:-$repo/build/bench}/bench/yardstick
pairs=${3:-21}
programs=${PROGRAMS:-$(cd "$repo/programs" && ls)}
for program in $programs; do
  for binary in "$ours/$program" "$yard/$program"; do
    [[ -x $binary ]] || {
      echo "yardstick.sh: no $binary (build it first)" >&2
      exit 2
    }
  done
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The picture area the check compares, by program: its left column and top row.
region() {
  case $1 in
    mandelbrot_explorer) echo 112 16 ;; # right of the side panel, below its top row
    *) echo 0 0 ;;
  esac
}

# Microseconds of one run of a program with a key script.
once() {
  local start=$EPOCHREALTIME status=0
  "$1" "${@:2}" >/dev/null 2>&1 || status=$?
  local end=$EPOCHREALTIME
  ((status <= 1)) || echo "yardstick.sh: $1 ended with status $status" >&2
  echo $((${end/./} - ${start/./}))
}
median() { sort -n | awk '{ a[NR] = $1 } END { printf "%.2f\n", a[int((NR + 1) / 2)] / 1000 }'; }

failed=0
if ((check)); then
  printf '%-22s %-20s %s\n' program case "pixels that differ"
else
  printf '%-22s %-20s %9s %9s %6s\n' program case "ours ms" "plain ms" ratio
fi
for program in $programs; do
  while IFS= read -r line; do
    [[ -z ${line// /} || $line == \#* ]] && continue
    read -r kind name keys <<<"$line"
    [[ $kind == shot || $kind == page-shot ]] || continue
    if ((check)); then
      "$ours/$program" --headless --keys "$keys" --screenshot "$work/ours.png" --text-dump "$work/text" \
        >/dev/null 2>&1 || true
      "$yard/$program" --dump "$work/plain" "$keys" >/dev/null 2>&1 || true
      read -r left top < <(region "$program")
      differ=$(python3 "$here/yardstick_compare.py" "$work/ours.png" "$work/plain" "$work/text" "$left" "$top") ||
        failed=1
      printf '%-22s %-20s %s\n' "$program" "$name" "$differ"
      continue
    fi
    : >"$work/ours"
    : >"$work/plain"
    for ((i = 0; i < pairs; i++)); do
      once "$ours/$program" --headless --keys "$keys" >>"$work/ours"
      once "$yard/$program" "$keys" >>"$work/plain"
    done
    o=$(median <"$work/ours")
    p=$(median <"$work/plain")
    printf '%-22s %-20s %9s %9s %6.2f\n' "$program" "$name" "$o" "$p" "$(echo "$o / $p" | bc -l)"
  done <"$repo/programs/$program/gallery.keys"
done
exit "$failed"
