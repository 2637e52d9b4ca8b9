#!/usr/bin/env bash
# Makes each program's desktop icon from its gallery picture: a 448 x 448
# square of the 640 x 480 screen below its top text row and above its last
# (in the middle; the explorer's right of its panel), scaled down to 48, 128
# and 256 pixels (ImageMagick), as packaging/icons/SIZE/PROGRAM.png. The icons are
# committed; run this again when a gallery picture changes.
# Usage: tools/make_icons.sh
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
for dir in "$repo"/programs/*/; do
  [[ -f $dir/main.cpp ]] || continue
  name=$(basename "$dir")
  left=96
  [[ $name == mandelbrot_explorer ]] && left=192
  for size in 48 128 256; do
    mkdir -p "$repo/packaging/icons/$size"
    convert "$repo/docs/gallery/$name.png" -crop "448x448+$left+16" +repage -filter Box -resize "${size}x$size" \
      -strip -define png:exclude-chunks=date,time "$repo/packaging/icons/$size/$name.png"
  done
done
