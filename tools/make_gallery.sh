#!/usr/bin/env bash
# Makes the README's gallery from headless runs with key scripts: the
# pictures each program's folder asks for in its gallery.keys (see there).
# The pictures are the programs' own screenshots, pixel for pixel; a test
# makes them again and compares them with docs/gallery/.
# Usage: tools/make_gallery.sh [BUILD_DIR [OUTPUT_DIR]]
#   (defaults: build/release and docs/gallery; build the programs first)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build/release}
out=${2:-$repo/docs/gallery}
mkdir -p "$out"

# Every program of the build's list (made from the program folders).
while IFS= read -r program; do
  keys_file=$repo/programs/$program/gallery.keys
  [[ -f $keys_file ]] || continue
  while IFS= read -r line; do
    [[ -z ${line// /} || $line == \#* ]] && continue
    read -r kind name rest <<<"$line"
    case $kind in
      shot) "$build/$program" --headless --keys "$rest" --screenshot "$out/$name.png" ;;
      animation)
        read -r every keys <<<"$rest"
        "$build/$program" --headless --keys "$keys" --frame-every "$every" --record-frames "$out/$name.gif"
        ;;
      *)
        echo "make_gallery.sh: $keys_file: unknown line: $line" >&2
        exit 2
        ;;
    esac
  done <"$keys_file"
done <"$build/programs.txt"
