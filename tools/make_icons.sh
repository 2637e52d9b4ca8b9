#!/usr/bin/env bash
# Makes each program's desktop icon from its gallery picture: a 448 x 448
# square of the 640 x 480 screen below its top text row and above its last
# (in the middle; the explorer's right of its panel), scaled down to 48, 128
# and 256 pixels (ImageMagick), as programs/PROGRAM/icons/SIZE.png. The icons
# are committed; run this again when a gallery picture changes (or a program
# is added: its copied folder brings the icons of the one it was copied from).
# Usage: tools/make_icons.sh
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
for dir in "$repo"/programs/*/; do
  name=$(basename "$dir")
  [[ -f $dir/$name.h ]] || continue
  left=96
  [[ $name == mandelbrot_explorer ]] && left=192
  for size in 48 128 256; do
    mkdir -p "$dir/icons"
    convert "$repo/docs/gallery/$name.png" -crop "448x448+$left+16" +repage -filter Box -resize "${size}x$size" \
      -strip -define png:exclude-chunks=date,time "$dir/icons/$size.png"
  done
done
