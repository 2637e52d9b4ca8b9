# shellcheck shell=bash
# shellcheck disable=SC2154  # $out is the sourcing test's
# Sourced by the window tests (needs $out and ImageMagick).
# The window draws its own marks (messages, hints) in a box at the bottom
# right of the screen, never into the program's screen: comparisons of the
# window with a screenshot leave that corner out (232 x 64 screen pixels at
# the image's scale); the marks themselves are checked on their own.
unmarked() {  # IMAGE[CROP] OUT: the image without that corner, as a PNG
  local w h s
  read -r w h <<<"$(convert "$1" -format '%w %h' info: 2>/dev/null)" || true
  [[ -n "$w" ]] || { cp /dev/null "$2"; return; }
  s=$((w / 640))
  ((s >= 1)) || s=1
  convert "$1" -fill black -stroke none \
    -draw "rectangle $((w - 232 * s)),$((h - 64 * s)) $((w - 1)),$((h - 1))" "png:$2" 2>/dev/null || cp /dev/null "$2"
}
# differing A B: how many pixels of the two images (or crops, IMAGE[WxH+X+Y]) differ.
differing() {
  unmarked "$1" "$out/.unmarked-a.png"
  unmarked "$2" "$out/.unmarked-b.png"
  compare -metric AE "$out/.unmarked-a.png" "$out/.unmarked-b.png" null: 2>&1 || true
}
