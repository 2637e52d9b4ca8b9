#!/usr/bin/env bash
# Makes the README's gallery and the program pages' pictures from headless
# runs with key scripts: the pictures each program's folder asks for in its
# gallery.keys, one a line:
#   shot NAME [KEYS]                the README's: the screen at the end of a
#                                   headless run with the key script KEYS,
#                                   as OUTPUT_DIR/NAME.png
#   animation NAME N [KEYS]         the README's: the run as OUTPUT_DIR/NAME.gif,
#                                   a frame every N key polls
#   page-shot NAME [KEYS]           the program page's (programs/PROGRAM/
#                                   README.md): as PAGES_DIR/PROGRAM/pictures/NAME.png
#   page-animation NAME N [KEYS]    the program page's, as .../pictures/NAME.gif
# The pictures are the programs' own screenshots, pixel for pixel; a test
# makes them again and compares them with the committed ones.
# Usage: tools/make_gallery.sh [BUILD_DIR [OUTPUT_DIR [PAGES_DIR]]]
#   (defaults: build/release, docs/gallery, and programs/ when OUTPUT_DIR is
#   not given, OUTPUT_DIR/programs when it is; build the programs first)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build/release}
if (($# >= 2)); then
  out=$2
  pages=${3:-$out/programs}
else
  out=$repo/docs/gallery
  pages=$repo/programs
fi
mkdir -p "$out"
declare -A made=()

# Every program of the build's list (made from the program folders).
while IFS= read -r program; do
  keys_file=$repo/programs/$program/gallery.keys
  [[ -f $keys_file ]] || continue
  while IFS= read -r line; do
    [[ -z ${line// /} || $line == \#* ]] && continue
    read -r kind name rest <<<"$line"
    case $kind in
      shot | animation) dir=$out ;;
      page-shot | page-animation) dir=$pages/$program/pictures ;;
      *)
        echo "make_gallery.sh: $keys_file: unknown line: $line" >&2
        exit 2
        ;;
    esac
    [[ $name =~ ^[A-Za-z0-9_][A-Za-z0-9_.-]*$ ]] || {
      echo "make_gallery.sh: $keys_file: not a picture's name: $name" >&2
      exit 2
    }
    case $kind in *shot) file=$dir/$name.png ;; *) file=$dir/$name.gif ;; esac
    [[ -z ${made[$file]:-} ]] || {
      echo "make_gallery.sh: $keys_file: $name is made twice" >&2
      exit 2
    }
    made[$file]=1
    mkdir -p "$dir"
    case $kind in
      *shot) "$build/$program" --headless --keys "$rest" --screenshot "$file" ;;
      *)
        read -r every keys <<<"$rest"
        "$build/$program" --headless --keys "$keys" --frame-every "$every" --record-frames "$file"
        ;;
    esac
  done <"$keys_file"
done <"$build/programs.txt"
