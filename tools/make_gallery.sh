#!/usr/bin/env bash
# Makes the README's gallery from headless runs with key scripts: one picture
# of every program (the explorer twice: its default view and a typed zoom)
# and two animations. The pictures are the programs' own screenshots, pixel
# for pixel; a test makes them again and compares them with docs/gallery/.
# Usage: tools/make_gallery.sh [BUILD_DIR [OUTPUT_DIR]]
#   (defaults: build/release and docs/gallery; build the programs first)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build/release}
out=${2:-$repo/docs/gallery}
mkdir -p "$out"

# shot NAME PROGRAM KEYS: the screen at the end of a run as NAME.png.
shot() {
  "$build/$2" --headless --keys "$3" --screenshot "$out/$1.png"
}
# animation NAME PROGRAM FRAME_EVERY KEYS: the run as NAME.gif.
animation() {
  "$build/$2" --headless --keys "$4" --frame-every "$3" --record-frames "$out/$1.gif"
}

shot mandelbrot_explorer mandelbrot_explorer 'Enter Enter Enter Enter'
shot mandelbrot_explorer-zoomed mandelbrot_explorer '"-0.7453" Enter "0.1127" Enter "0.0065" Enter Enter'
shot mandelbrot_bands mandelbrot_bands ''
shot mandelbrot_silhouette mandelbrot_silhouette ''
shot mandelbrot_edge mandelbrot_edge ''
shot mandelbrot_centred mandelbrot_centred '"-0.1" Enter "0.9" Enter "0.1" Enter'
shot sine_map_plane sine_map_plane ''
shot rational_map_plane rational_map_plane ''
shot julia_bands julia_bands '"1" Enter'
shot julia_filled julia_filled '"5" Enter'
shot attractor_slides attractor_slides ''            # the first slide, at its wait
shot recurrence_orbits recurrence_orbits 'Space Space' # the third picture
shot life_grid life_grid 'Enter'                       # after 999 generations

# The explorer's six passes, a frame every 2000 key polls (one per block);
# Life's first 100 generations, a frame every second one (one poll each).
animation mandelbrot_explorer mandelbrot_explorer 2000 'Enter Enter Enter Enter'
animation life_grid life_grid 2 'Enter @101 x'
