#!/usr/bin/env bash
# A window destroyed by another X client (as some window managers close
# one, and as `xdotool windowclose` does) ends the program as a closed
# window does: status 0 and every file it was asked for written, whether
# the program is drawing or waiting for a key at the time.
# Usage: destroyed_window_test.sh BUILD_DIR OUTPUT_DIR
# Exits 77 (skipped) when a tool is missing.
set -euo pipefail
build=$(cd "$1" && pwd)
out=$2

# shellcheck source=../lib.sh
. "$(dirname "$0")/../lib.sh"  # fail, finish, require

require Xvfb xdotool

mkdir -p "$out"
rm -rf "${out:?}"/*
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy

xvfb_pid=
pid=
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"  # start_display, ended
start_display

# destroyed NAME PROGRAM TITLE OPTION...: the program in a window, its window
# destroyed by xdotool once its title matches TITLE, then the outputs checked.
destroyed() {
  name=$1
  local program=$2 title=$3 dir="$out/$1"
  mkdir -p "$dir"
  "$build/$program" "${@:4}" --screenshot "$dir/shot.png" --text-dump "$dir/text.txt" \
    --record-frames "$dir/run.gif" --record-keys "$dir/keys.txt" >"$out/$name.out" 2>"$out/$name.err" </dev/null &
  pid=$!
  local wid=
  for ((i = 0; i < 400; i++)); do
    wid=$(xdotool search --all --pid "$pid" --name "^$program" 2>/dev/null | head -1) || true
    [[ -n "$wid" ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if [[ -z "$wid" ]]; then
    fail "$name: no window (stderr: $(cat "$out/$name.err"))"
    return
  fi
  for ((i = 0; i < 1200; i++)); do
    [[ $(xdotool getwindowname "$wid" 2>/dev/null) =~ $title ]] && break
    sleep 0.05
  done
  xdotool windowclose "$wid"
  ended 0 60
  for file in shot.png text.txt run.gif keys.txt; do
    [[ -s "$dir/$file" ]] || fail "$name: $file not written"
  done
  [[ -z $(find "$dir" -name '.fractal-screens-*') ]] || fail "$name: a temporary file was left"
}

# Drawing: Life's generations go on, slowly, until the window goes.
destroyed drawing life_grid 'calls/s' --pace 10000 --keys 'Enter'
# Waiting: the picture drawn, the window waits for a key.
destroyed waiting mandelbrot_bands 'ended'

finish "destroyed window: all passed"
