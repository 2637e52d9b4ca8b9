#!/usr/bin/env bash
# Runs one golden-frame case and compares what the program wrote with the
# committed references beside the case's key script.
#
#   run_case.sh SCRIPT PROGRAM COMPARE OUTPUT_DIR [EMULATOR...]
#
# SCRIPT is programs/<program>/golden/NAME.keys (the screen at the end: NAME.png)
# or NAME.shots.keys (a screenshot at every wait too: NAME-01.png, NAME-02.png,
# ..., the last one the end); NAME.txt is the text dump at the end. PROGRAM and
# COMPARE (golden_compare) run through EMULATOR when it is given.
#
# A reference that is missing is written from this run into the source folder,
# and the case fails: look at it, check it, commit it. A picture or text that
# differs is left as NAME-ACTUAL.png / NAME-ACTUAL.txt in OUTPUT_DIR, with
# NAME-DIFF.png showing the differing pixels in white, and the case fails.
# Nothing is ever replaced.
set -u
script=$1 program=$2 compare=$3 out=$4
shift 4
emulator=("$@")

golden=$(dirname "$script")
file=$(basename "$script")
if [[ $file == *.shots.keys ]]; then
  name=${file%.shots.keys}
  screenshot=$name-%02d.png
else
  name=${file%.keys}
  screenshot=$name.png
fi

mkdir -p "$out"
run=$out/$name.run
rm -rf "$run" "$out/$name"-ACTUAL.* "$out/$name"-DIFF.png "$out/$name"-[0-9][0-9]-ACTUAL.png \
  "$out/$name"-[0-9][0-9]-DIFF.png
mkdir -p "$run"

# shellcheck source=../../lib.sh
. "$(dirname "$0")/../../lib.sh"  # fail, finish, require

status=0
"${emulator[@]}" "$program" --headless --keys "$(<"$script")" --screenshot "$run/$screenshot" \
  --text-dump "$run/$name.txt" >"$run/stdout" 2>"$run/stderr" </dev/null || status=$?
[[ $status == 0 ]] || fail "$name: exit status $status (stderr: $(head -c 300 "$run/stderr"))"
[[ -s $run/stderr ]] && fail "$name: stderr is not empty: $(head -c 300 "$run/stderr")"

# Every file the run wrote against its reference.
shopt -s nullglob
written=("$run/$name".png "$run/$name"-[0-9][0-9].png "$run/$name.txt")
for actual in "${written[@]}"; do
  [[ -e $actual ]] || continue
  base=$(basename "$actual")
  stem=${base%.*}
  extension=${base##*.}
  reference=$golden/$base
  if [[ ! -e $reference ]]; then
    cp "$actual" "$reference"
    fail "$base: no reference; written from this run to $reference (check it, then commit it)"
  elif [[ $extension == png ]]; then
    compared=0
    for attempt in 1 2; do
      compared=0
      "${emulator[@]}" "$compare" "$reference" "$actual" "$out/$stem-DIFF.png" || compared=$?
      # 0: the same; 1 with a DIFF.png: they differ. Anything else is the
      # comparison not having run (an emulator that failed to start it, on a
      # busy machine): once more.
      ((compared == 0)) || [[ $compared == 1 && -e $out/$stem-DIFF.png ]] && break
      ((attempt == 1)) && echo "$base: the comparison did not run (status $compared); once more" >&2
    done
    if ((compared == 1)) && [[ -e $out/$stem-DIFF.png ]]; then
      cp "$actual" "$out/$stem-ACTUAL.png"
      fail "$base differs from the reference: $out/$stem-ACTUAL.png, differing pixels in $out/$stem-DIFF.png"
    elif ((compared != 0)); then
      cp "$actual" "$out/$stem-ACTUAL.png"
      fail "$base: the comparison with the reference did not run (status $compared): $out/$stem-ACTUAL.png"
    fi
  elif ! cmp -s "$reference" "$actual"; then
    cp "$actual" "$out/$stem-ACTUAL.txt"
    diff "$reference" "$actual" | head -20 >&2
    fail "$base differs from the reference: $out/$stem-ACTUAL.txt"
  fi
done

# Every reference of the case must have been written by the run.
for reference in "$golden/$name".png "$golden/$name"-[0-9][0-9].png "$golden/$name.txt"; do
  [[ -e $reference && ! -e $run/$(basename "$reference") ]] && fail "$(basename "$reference"): the run wrote no such file"
done

passed && rm -rf "$run"
finish "$name: every file as its reference"
