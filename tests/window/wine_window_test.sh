#!/usr/bin/env bash
# The Windows programs in their Win32 windows, under wine on a virtual X
# display of their own, with real key presses from xdotool: the window shows
# the headless picture pixel for pixel at a whole scale; keys arrive as the
# programs' keys and replay; the window's own keys (pace, pause, save, the
# list of keys, fullscreen) act as in the SDL window; the final screen is
# held, and a key or a click ends it; the mouse's click, wheel, drag and
# double click act in the explorer as in the SDL window, and so do Back,
# Forward and Ctrl+L's copy of the session; Alt+F4 (the
# system's close) ends a program at once with status 0.
# Usage: wine_window_test.sh BUILD_DIR PROBE OUTPUT_DIR (BUILD_DIR holds
# PROGRAM, which runs PROGRAM.exe under wine). Exits 77 when a tool is missing.
set -euo pipefail
build=$(cd "$1" && pwd)
probe=$2
out=$3
# shellcheck source=../lib.sh
. "$(dirname "$0")/../lib.sh"  # fail, finish, require

require Xvfb xdotool xwd compare convert mogrify
wine_run=$(dirname "$0")/../../tools/wine_run.sh

# The probe draws rows 48..479 with one poll per point.
polls_per_pass=$((432 * 640))

mkdir -p "$out"
rm -rf "${out:?}"/*
xvfb_pid=
pid=
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null
  "$wine_run" --stop "$out"
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
# A wine prefix of the test's own: the build's, shared with the tests that run
# beside this one, may have its server and desktop started by one of them,
# with no display, and then no window opens on ours.
export WINEPREFIX=$out/wine-prefix

# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"  # start_display, start, reached, titled, shows, same
start_display

# The probe as build/PROGRAM runs a program.
probe_run() { "$wine_run" "$probe" "$@"; }

# The programs' windows belong to wine's processes, not to the one started.
any_process_window=1

# titled_like PATTERN: as titled, the title matched as a shell pattern.
titled_like() {
  local deadline=$((SECONDS + wait_limit))
  while ((SECONDS < deadline)); do
    # shellcheck disable=SC2053
    [[ $(title_now) == $1 ]] && return 0
    sleep 0.05
  done
  fail "$name: title \"$(title_now)\", expected one like \"$1\""
  return 1
}
geometry() { xdotool getwindowgeometry "$wid" 2>/dev/null | grep -o 'Geometry: [0-9x]*' || true; }
sized() {
  local deadline=$((SECONDS + wait_limit))
  while ((SECONDS < deadline)); do
    [[ $(geometry) == "Geometry: $1" ]] && return 0
    sleep 0.05
  done
  fail "$name: window is $(geometry), expected $1"
}

# 1. A typed number with Backspace, then function, cursor and editing keys
# and characters: at the default scale (2 on this desktop) the window shows
# the headless picture of the same keys, doubled. Alt+F4 at the final wait
# ends the program with status 0; the recorded keys replay headless to the
# same picture.
probe_run --headless --keys "\"2\" Backspace \"3\" Enter @$((3 * polls_per_pass + 1)) F1 F5 F10 F11 F12 Up Down \
Left Right Home End PgUp PgDn Ins Del Tab Enter Backspace \"xX!@ \\\"\\\\~\" Esc z" --screenshot "$out/keys.png" \
  >/dev/null 2>&1 || true
cp "$out/keys.png" "$out/keys-doubled.png"
mogrify -sample 200% "$out/keys-doubled.png"
if start keys window_probe "$wine_run" "$probe" --record-keys "$out/keys.rec"; then
  reached number && xdotool type 2 && xdotool key BackSpace && xdotool type 3 && xdotool key Return
  reached keys && xdotool key F1 F5 F10 F11 F12 Up Down Left Right Home End Prior Next Insert Delete \
    Tab Return BackSpace && xdotool type 'xX!@ "\~' && xdotool key Escape
  reached final && xdotool key z && reached shown
  sized 1280x960
  shows keys "$out/keys-doubled.png"
  xdotool key alt+F4
  ended 0 5
  probe_run --headless --keys "$(cat "$out/keys.rec")" --screenshot "$out/keys-replay.png" >/dev/null 2>&1 || true
  same "$out/keys-replay.png" "$out/keys.png" "keys: recorded keys replayed headless"
fi

# 2. The system's close ends the program at once with status 0: while it
# draws, while a number is typed, while a tone sounds.
if start close-drawing window_probe "$wine_run" "$probe" --scale 1; then
  reached number && xdotool type 30000 && xdotool key Return
  reached drawing && sleep 0.3 && xdotool key alt+F4
  ended 0 5
fi
if start close-tone window_probe "$wine_run" "$probe" --scale 1; then
  reached number && xdotool type -- -20 && xdotool key Return
  reached beep 2 && xdotool key alt+F4
  ended 0 5
fi

# 3. The pace keys, pause and full speed on life_grid, in the title; the
# final screen is the headless one.
"$build/life_grid" --headless --keys 'Enter' --screenshot "$out/life.png" >/dev/null 2>&1 || true
if start life life_grid "$build/life_grid" --scale 1 --pace 3000; then
  titled "life_grid - 3000 calls/s"
  xdotool key Return
  sleep 0.5
  xdotool key ctrl+minus && titled "life_grid - 1000 calls/s"
  xdotool key ctrl+equal ctrl+equal && titled "life_grid - 10000 calls/s"
  xdotool key ctrl+KP_Add && titled "life_grid - 30000 calls/s"
  xdotool key Pause && titled "life_grid - paused (Pause or Ctrl+P goes on)"
  shot paused-1
  sleep 0.5
  shot paused-2
  same "$out/paused-1.xwd" "$out/paused-2.xwd" "life: paused, the window stood still"
  xdotool key ctrl+p && titled "life_grid - 30000 calls/s"
  xdotool key ctrl+0 && titled "life_grid"
  shows life "$out/life.png"
  running "life_grid at its final wait"
  xdotool key space
  ended 0 5
fi

# 4. Ctrl+H shows the list of keys over the screen, Ctrl+S saves what the
# window shows without it; Alt+Enter fills the desktop with the picture at
# the largest whole factor in its middle, and back.
"$build/mandelbrot_explorer" --headless --keys 'Enter Enter Enter Enter' --screenshot "$out/explorer.png" \
  >/dev/null 2>&1 || true
cp "$out/explorer.png" "$out/explorer-doubled.png"
mogrify -sample 200% "$out/explorer-doubled.png"
if start save mandelbrot_explorer "$build/mandelbrot_explorer" --scale 1; then
  xdotool key Return Return Return Return
  shows save "$out/explorer.png"
  xdotool key ctrl+h
  for ((i = 0; i < 100; i++)); do
    shot help
    [[ $(differing "$out/help.xwd" "$out/explorer.png") != 0 ]] && break
    sleep 0.05
  done
  [[ $(differing "$out/help.xwd" "$out/explorer.png") != 0 ]] || fail "save: Ctrl+H showed nothing"
  xdotool key ctrl+s
  # The message names the saved file by its full path, in the system's spelling.
  titled_like "mandelbrot_explorer - saved *[/\\\\]save[/\\\\]mandelbrot_explorer-001.png"
  xdotool key ctrl+h
  shows save "$out/explorer.png"
  same "$out/save/mandelbrot_explorer-001.png" "$out/explorer.png" "save: the saved picture"
  xdotool key alt+Return
  sized 1600x1200
  shows fullscreen "$out/explorer-doubled.png" 1280x960+160+120
  running "the explorer after Alt+Enter"
  xdotool key alt+Return
  sized 640x480
  shows save "$out/explorer.png"
  xdotool key F10
  sleep 0.5
  xdotool key space
  ended 0 5
  [[ $(tr -d '\r' <"$out/save.err") == "mandelbrot_explorer: saved the screen as "*[/\\]save[/\\]mandelbrot_explorer-001.png ]] ||
    fail "save: stderr: $(cat "$out/save.err")"
fi

# 5. A program that ends by itself after drawing keeps its final screen,
# the title saying so, until a key.
if start held julia_bands "$build/julia_bands" --scale 1; then
  xdotool type 1 && xdotool key Return
  titled "julia_bands - ended: press a key or click, or close the window"
  running "julia_bands with its final screen held"
  xdotool key space
  ended 0 5
fi

# 6. A click ends a program whose final screen is held.
"$build/recurrence_orbits" --headless --keys 'Space Space' --screenshot "$out/orbits.png" >/dev/null 2>&1 || true
if start orbits recurrence_orbits "$build/recurrence_orbits" --scale 1; then
  xdotool key space && sleep 0.2 && xdotool key space
  titled "recurrence_orbits - ended: press a key or click, or close the window"
  shows orbits "$out/orbits.png"
  xdotool mousemove --window "$wid" 100 100 click 1
  ended 0 5
fi

# 7. The pointer in the explorer, with real pointer events as in the SDL
# window: a click moves the frame's centre to the pointer with arrows, the
# wheel shrinks (F5, away) and grows (F6, towards) it, a drag sizes it to
# the box, a double click zooms into it (F7), a right click zooms out by two
# round the pointer (F6 to twice the picture's width, the arrows, F7); all
# are in the recording as ordinary keys, and the window shows the headless
# replay of the recording. Then Ctrl+Z goes back to the double click's
# picture (the recording written again up to its keys, the window showing
# their headless replay), Ctrl+Shift+Z forward to the right click's, and
# Ctrl+L copies the keys and the link onto the clipboard and prints them on
# standard error.
recorded() { tr -d '\r' <"$out/pointer.rec" 2>/dev/null || true; }
# keys_recorded KEY: how many times the recording holds KEY.
keys_recorded() { recorded | tr ' ' '\n' | grep -c -x "$1" || true; }
# awaits WHAT TEST...: waits until the test holds.
awaits() {
  for ((i = 0; i < 200; i++)); do
    "${@:2}" && return 0
    sleep 0.05
  done
  fail "pointer: $1 (recording: $(recorded))"
  return 1
}
moved_to_click() { (($(keys_recorded Right) == 8 && $(keys_recorded Down) == 6)); }
wheeled() { (($(keys_recorded F5) == 2 && $(keys_recorded F6) == 1)); }
longer_than() { (($(recorded | wc -w) > $1)); }
zoomed() { (($(keys_recorded F7) == 1)); }
zoomed_out() { (($(keys_recorded F7) == 2 && $(keys_recorded F6) > 1)); }
if start pointer mandelbrot_explorer "$build/mandelbrot_explorer" --scale 1 --record-keys "$out/pointer.rec"; then
  xdotool key Return Return Return Return
  shows pointer "$out/explorer.png"
  # A click at (450, 300): 8 steps right ((450 - 384) / 8), 6 down ((300 - 256) / 7).
  xdotool mousemove --window "$wid" 450 300 click 1
  awaits "a click at (450, 300) gave no 8 Right and 6 Down" moved_to_click
  xdotool click 4 click 4 click 5
  awaits "two notches away and one towards gave no 2 F5 and 1 F6" wheeled
  words=$(recorded | wc -w)
  xdotool mousemove --window "$wid" 200 150 mousedown 1 mousemove --window "$wid" 260 200 \
    mousemove --window "$wid" 330 250 mouseup 1
  awaits "a drag gave no keys" longer_than "$words"
  xdotool mousemove --window "$wid" 300 200 click --repeat 2 --delay 60 1
  awaits "a double click gave no F7" zoomed
  zoom_keys=$(recorded)
  xdotool mousemove --window "$wid" 500 350 click 3
  awaits "a right click gave no F6 and F7" zoomed_out
  out_keys=$(recorded)
  "$build/mandelbrot_explorer" --headless --keys "$out_keys" --screenshot "$out/pointer-replay.png" \
    >/dev/null 2>&1 || true
  shows pointer "$out/pointer-replay.png"
  "$build/mandelbrot_explorer" --headless --keys "$zoom_keys" --screenshot "$out/pointer-back.png" \
    >/dev/null 2>&1 || true
  recorded_is() { [[ $(recorded) == "$1" ]]; }
  xdotool key ctrl+z
  awaits "Ctrl+Z did not go back to the double click's keys" recorded_is "$zoom_keys"
  shows pointer "$out/pointer-back.png"
  xdotool key ctrl+shift+z
  awaits "Ctrl+Shift+Z did not go forward to the right click's keys" recorded_is "$out_keys"
  shows pointer "$out/pointer-replay.png"
  xdotool key ctrl+l
  titled "mandelbrot_explorer - copied the keys and the link"
  xdotool key F10 space
  ended 0 5
  shared=$(tr -d '\r' <"$out/pointer.err")
  [[ $shared == *"mandelbrot_explorer: keys: $out_keys"* && $shared == *"mandelbrot_explorer: link: #mandelbrot_explorer/"* ]] ||
    fail "pointer: Ctrl+L printed: $shared"
fi

finish "window tests under wine passed"
