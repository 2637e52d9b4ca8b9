#!/usr/bin/env bash
# The real programs in a window on a virtual X display, as a person uses
# them, driven by xdotool: the final screen stays up, the pace keys change
# when a picture is drawn and never what, Alt+Enter toggles fullscreen
# without reaching the program, the save key writes what the window shows,
# the help list leaves the program's screen alone, and a scale too large for
# the desktop is cut down. Usage: window_programs_test.sh BUILD_DIR CLOSE_WINDOW OUTPUT_DIR
# Exits 77 (skipped) when a tool is missing.
set -euo pipefail
build=$(cd "$1" && pwd)
close_window=$2
out=$3

# shellcheck source=../lib.sh
. "$(dirname "$0")/../lib.sh"  # fail, finish, require

require Xvfb xdotool xwd compare

mkdir -p "$out"
rm -rf "${out:?}"/*
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy

xvfb_pid=
wm_pid=
pid=
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"  # start_display, start, reached, titled, shows, same
start_display

headless() { # NAME PROGRAM KEYS: the headless screenshot of the same keys
  "$build/$2" --headless --keys "$3" --screenshot "$out/$1.png" >/dev/null 2>&1 || true
}

ended_title="- ended: press a key or click, or close the window"

# 1. A program that ends by itself after drawing keeps its last screen up,
# the title saying so, until a key (julia_bands), a click
# (recurrence_orbits) or the close button (attractor_slides, at full speed
# through its seven pictures); one that ends at a wait for a key ends at that
# one key (mandelbrot_bands).
headless julia julia_bands '"1" Enter'
if start julia julia_bands "$build/julia_bands" --scale 1; then
  xdotool type 1 && xdotool key Return
  titled "julia_bands $ended_title" && shows julia "$out/julia.png"
  sleep 0.3
  running "julia_bands at its final screen"
  xdotool key space
  ended 0 3
fi
headless orbits recurrence_orbits 'Space Space'
if start orbits recurrence_orbits "$build/recurrence_orbits" --scale 1; then
  xdotool key space && sleep 0.2 && xdotool key space
  titled "recurrence_orbits $ended_title" && shows orbits "$out/orbits.png"
  xdotool mousemove --window "$wid" 100 100 click 1
  ended 0 3
fi
if start slides attractor_slides "$build/attractor_slides" --scale 1; then
  for ((k = 1; k < 7; k++)); do
    sleep 0.6
    xdotool key space
  done
  titled "attractor_slides $ended_title"
  "$close_window" "$wid"
  ended 0 3
fi
# With a key script the window ends as headless runs do, at once.
name=julia-keys
"$build/julia_bands" --scale 1 --keys '"1" Enter' >"$out/$name.out" 2>"$out/$name.err" </dev/null &
pid=$!
ended 0 10
headless bands mandelbrot_bands ''
convert "$out/bands.png" -sample 200% "$out/bands-doubled.png"
if start bands mandelbrot_bands "$build/mandelbrot_bands" --scale 1; then
  shows bands "$out/bands.png"
  [[ $(title_now) == mandelbrot_bands ]] || fail "bands: title \"$(title_now)\" at the final wait"
  # It waits for a key after drawing: the window's corner says so.
  shot bands-hint
  [[ $(compare -metric AE "$out/bands-hint.xwd[232x64+408+416]" "$out/bands.png[232x64+408+416]" null: 2>&1) != 0 ]] ||
    fail "bands: no hint in the corner at the final wait"
  xdotool key space
  ended 0 3
fi

# At a number prompt the window blinks a text cursor under the cell where the
# next character goes (the explorer's "X=" ends in column 53, row 3: the
# cell at pixels 424..431 x 32..47, the cursor its last two lines); the
# screenshot at that wait is the program's screen, without it.
if start cursor mandelbrot_explorer "$build/mandelbrot_explorer" --scale 1 --screenshot "$out/cursor/shot-%d.png"; then
  seen=
  for ((i = 0; i < 100; i++)); do
    shot cursor
    [[ $(compare -metric AE "$out/cursor.xwd[8x2+424+46]" xc:black null: 2>&1) != 0 ]] && { seen=1; break; }
    sleep 0.05
  done
  [[ -n "$seen" ]] || fail "cursor: no text cursor after \"X=\""
  "$close_window" "$wid"
  ended 0 3
  [[ $(compare -metric AE "$out/cursor/shot-1.png[8x2+424+46]" xc:black null: 2>&1) == 0 ]] ||
    fail "cursor: the text cursor is in the screenshot"
fi

# 2. Pace: life_grid from a slow start (shown in the title), slower, faster,
# paused (the window stands still), full speed again: its final screen is
# the headless one of the same keys.
headless life life_grid 'Enter'
if start life life_grid "$build/life_grid" --scale 1 --pace 3000 --screenshot "$out/life-paced.png"; then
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
  [[ $(differing "$out/paused-1.xwd" "$out/life.png") != 0 ]] || fail "life: at 3000 calls/s, 999 generations in 1 s"
  xdotool key ctrl+p && titled "life_grid - 30000 calls/s"
  xdotool key ctrl+0 && titled "life_grid"
  shows life "$out/life.png"
  running "life_grid at its final wait"
  xdotool key space
  ended 0 3
  same "$out/life-paced.png" "$out/life.png" "life: the paced run's own screenshot against headless"
fi

# The explorer stays usable when slowed: a key pressed while it draws at
# 10000 calls a second acts at the poll that takes it, and the keys recorded
# replay headless to the picture the window shows.
if start explorer-paced mandelbrot_explorer "$build/mandelbrot_explorer" --scale 1 --pace 10000 --record-keys "$out/explorer-paced.rec"; then
  xdotool key Return Return Return Return
  titled "mandelbrot_explorer - 10000 calls/s"
  sleep 0.5
  xdotool key F2
  sleep 0.3
  xdotool key ctrl+0 && titled mandelbrot_explorer
  # At full speed the rest of the picture takes a fraction of a second.
  sleep 1.5
  shot explorer-paced
  "$close_window" "$wid"
  ended 0 3
  grep -q '@[0-9]* F2' "$out/explorer-paced.rec" || fail "explorer-paced: F2 not taken at a poll: $(cat "$out/explorer-paced.rec")"
  "$build/mandelbrot_explorer" --headless --keys "$(cat "$out/explorer-paced.rec")" \
    --screenshot "$out/explorer-paced.png" >/dev/null 2>&1 || true
  same "$out/explorer-paced.xwd" "$out/explorer-paced.png" "explorer-paced: the window against the headless replay"
fi

# Back and forward: after two zooms Ctrl+Z runs the explorer again to the
# first zoom's picture, which the window then shows as the headless run of
# the keys up to it draws it; Ctrl+Shift+Z brings the second back; the
# recording follows what the window shows.
explorer_keys='Enter Enter Enter Space'
for zooms in 0 1 2; do
  headless "explorer-zoom-$zooms" mandelbrot_explorer "$explorer_keys"
  explorer_keys+=' F5 F7'
done
if start explorer-back mandelbrot_explorer "$build/mandelbrot_explorer" --scale 1 --record-keys "$out/explorer-back.rec"; then
  xdotool key Return Return Return space
  shows explorer-back-0 "$out/explorer-zoom-0.png"
  xdotool key F5 F7
  shows explorer-back-1 "$out/explorer-zoom-1.png"
  xdotool key F5 F7
  shows explorer-back-2 "$out/explorer-zoom-2.png"
  xdotool key ctrl+z
  shows explorer-back "$out/explorer-zoom-1.png"
  xdotool key ctrl+shift+z
  shows explorer-forward "$out/explorer-zoom-2.png"
  xdotool key ctrl+z
  shows explorer-back-again "$out/explorer-zoom-1.png"
  "$close_window" "$wid"
  ended 0 3
  [[ $(grep -o F7 "$out/explorer-back.rec" | wc -l) == 1 ]] ||
    fail "explorer-back: the recording holds other keys than the first zoom's: $(cat "$out/explorer-back.rec")"
  "$build/mandelbrot_explorer" --headless --keys "$(cat "$out/explorer-back.rec")" \
    --screenshot "$out/explorer-back-replay.png" >/dev/null 2>&1 || true
  same "$out/explorer-back-replay.png" "$out/explorer-zoom-1.png" "explorer-back: the recording's replay"
fi

# 3. Alt+Enter toggles fullscreen (a window manager makes it so) and the
# "any key" program goes on; again, and the window is as it was.
if command -v openbox >/dev/null; then
  openbox --sm-disable >"$out/openbox.log" 2>&1 &
  wm_pid=$!
  sleep 0.5
  if start fullscreen mandelbrot_bands "$build/mandelbrot_bands" --scale 1; then
    shows fullscreen "$out/bands.png"
    xdotool key alt+Return
    for ((i = 0; i < 100; i++)); do
      [[ $(xdotool getwindowgeometry "$wid") == *"Geometry: 1600x1200"* ]] && break
      sleep 0.05
    done
    [[ $(xdotool getwindowgeometry "$wid") == *"Geometry: 1600x1200"* ]] ||
      fail "fullscreen: not 1600 x 1200 after Alt+Enter: $(xdotool getwindowgeometry "$wid")"
    running "mandelbrot_bands after Alt+Enter"
    # Fullscreen shows the picture at scale 2 in the middle.
    shows fullscreen-big "$out/bands-doubled.png" 1280x960+160+120
    # The window's messages stay on the screen in fullscreen: the hint that
    # the program waits for a key stands in the corner of the doubled screen.
    [[ $(compare -metric AE "$out/fullscreen-big.xwd[464x128+976+952]" "$out/bands-doubled.png[464x128+816+832]" \
      null: 2>&1) != 0 ]] || fail "fullscreen: no message in the corner"
    xdotool key alt+Return
    for ((i = 0; i < 100; i++)); do
      [[ $(xdotool getwindowgeometry "$wid") == *"Geometry: 640x480"* ]] && break
      sleep 0.05
    done
    [[ $(xdotool getwindowgeometry "$wid") == *"Geometry: 640x480"* ]] ||
      fail "fullscreen: not 640 x 480 after Alt+Enter again: $(xdotool getwindowgeometry "$wid")"
    shows fullscreen "$out/bands.png"
    running "mandelbrot_bands after Alt+Enter twice"
    xdotool key space
    ended 0 3
  fi
  kill "$wm_pid"
  wait "$wm_pid" 2>/dev/null || true
  wm_pid=
else
  echo "note: openbox is not installed, fullscreen not checked" >&2
fi

# 4. The save key writes what the window shows to a numbered PNG in the
# current folder and names it on stderr: the explorer's picture, then after
# F10 the 80 x 25 text screen. The help list shows over the screen and goes
# again, and is in no saved picture.
headless explorer mandelbrot_explorer 'Enter Enter Enter Enter'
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
  titled "mandelbrot_explorer - saved $out/save/mandelbrot_explorer-001.png"
  # The message stands over the screen too (here over the list of keys):
  # the window differs from the picture beyond the corner of the marks.
  xdotool key ctrl+h
  shot saved
  [[ $(compare -metric AE "$out/saved.xwd[640x80+0+400]" "$out/explorer.png[640x80+0+400]" null: 2>&1) != 0 ]] ||
    fail "save: no message over the screen"
  shows save "$out/explorer.png"
  same "$out/save/mandelbrot_explorer-001.png" "$out/explorer.png" "save: the saved picture"
  xdotool key F10
  sleep 0.5
  shot text
  xdotool key ctrl+s
  for ((i = 0; i < 100; i++)); do
    [[ -f $out/save/mandelbrot_explorer-002.png ]] && break
    sleep 0.05
  done
  sleep 0.2
  same "$out/save/mandelbrot_explorer-002.png" "$out/text.xwd[640x400+0+40]" "save: the saved text screen"
  [[ $(identify -format '%wx%h' "$out/save/mandelbrot_explorer-002.png" 2>/dev/null) == 640x400 ]] ||
    fail "save: the text screen is not saved as 640 x 400"
  running "the explorer after F10 and the save key"
  xdotool key space
  ended 0 3
  [[ $(cat "$out/save.err") == "mandelbrot_explorer: saved the screen as $out/save/mandelbrot_explorer-001.png
mandelbrot_explorer: saved the screen as $out/save/mandelbrot_explorer-002.png" ]] ||
    fail "save: stderr: $(cat "$out/save.err")"
fi

# 6. The pointer, with real pointer events: in the explorer a click moves
# the zoom frame's centre to the pointer with arrow keys, a double click
# then zooms into it (F7); both are in the recording as ordinary keys, and
# the window's picture is the headless replay of the recording. In the
# first seconds the window shows "Ctrl+H: keys" in its corner, which
# --screenshot never shows.
if start pointer mandelbrot_explorer "$build/mandelbrot_explorer" --scale 1 --record-keys "$out/pointer.rec" --screenshot "$out/pointer-end.png"; then
  shot pointer-marks
  xdotool key Return Return Return Return
  # A click at (450, 300): 8 steps right ((450 - 384) / 8), 6 down ((300 - 256) / 7).
  xdotool mousemove --window "$wid" 450 300 click 1
  for ((i = 0; i < 200; i++)); do
    [[ $(grep -o Right "$out/pointer.rec" | wc -l) == 8 && $(grep -o Down "$out/pointer.rec" | wc -l) == 6 ]] && break
    sleep 0.05
  done
  [[ $(grep -o Right "$out/pointer.rec" | wc -l) == 8 && $(grep -o Down "$out/pointer.rec" | wc -l) == 6 ]] ||
    fail "pointer: a click at (450, 300) recorded $(cat "$out/pointer.rec")"
  xdotool mousemove --window "$wid" 300 200 click --repeat 2 --delay 60 1
  for ((i = 0; i < 200; i++)); do
    grep -q F7 "$out/pointer.rec" && break
    sleep 0.05
  done
  grep -q '@[0-9]* F7' "$out/pointer.rec" || fail "pointer: a double click gave no F7: $(cat "$out/pointer.rec")"
  "$build/mandelbrot_explorer" --headless --keys "$(cat "$out/pointer.rec")" \
    --screenshot "$out/pointer-replay.png" >/dev/null 2>&1 || true
  shows pointer "$out/pointer-replay.png"
  xdotool key F10 space
  ended 0 3
  # The marks were in the window's corner, never in the program's screen.
  [[ $(compare -metric AE "$out/pointer-marks.xwd[232x64+408+416]" xc:black null: 2>&1) != 0 ]] ||
    fail "pointer: no \"Ctrl+H: keys\" in the window at the start"
  "$build/mandelbrot_explorer" --headless --keys "$(cat "$out/pointer.rec")" \
    --screenshot "$out/pointer-replay-end.png" >/dev/null 2>&1 || true
  [[ $(compare -metric AE "$out/pointer-end.png" "$out/pointer-replay-end.png" null: 2>&1) == 0 ]] ||
    fail "pointer: --screenshot differs from the headless replay (corner included)"
fi

# 6b. Zooming at the pointer: a double click on the explorer's first picture
# (its frame as wide as the picture) is 16 F5 to half the width, the arrows
# to the pointer and F7; a right click on the next is 32 F6 to twice the
# width, the arrows and F7. Each time the window shows the headless replay
# of the recording.
if start zoom mandelbrot_explorer "$build/mandelbrot_explorer" --scale 1 --record-keys "$out/zoom.rec"; then
  xdotool key Return Return Return Return
  xdotool mousemove --window "$wid" 500 150 click --repeat 2 --delay 60 1
  for ((i = 0; i < 200; i++)); do
    grep -q F7 "$out/zoom.rec" && break
    sleep 0.05
  done
  [[ $(grep -o F5 "$out/zoom.rec" | wc -l) == 16 && $(grep -o F7 "$out/zoom.rec" | wc -l) == 1 ]] ||
    fail "zoom: a double click on the first picture recorded $(cat "$out/zoom.rec")"
  headless zoom-in mandelbrot_explorer "$(cat "$out/zoom.rec")"
  shows zoom-in "$out/zoom-in.png"
  xdotool mousemove --window "$wid" 300 400 click 3
  for ((i = 0; i < 200; i++)); do
    [[ $(grep -o F7 "$out/zoom.rec" | wc -l) == 2 ]] && break
    sleep 0.05
  done
  [[ $(grep -o F6 "$out/zoom.rec" | wc -l) == 32 && $(grep -o F7 "$out/zoom.rec" | wc -l) == 2 ]] ||
    fail "zoom: a right click recorded $(cat "$out/zoom.rec")"
  headless zoom-out mandelbrot_explorer "$(cat "$out/zoom.rec")"
  shows zoom-out "$out/zoom-out.png"
  xdotool key F10 space
  ended 0 3
fi

# 7. A paused program takes no keys: a key typed while mandelbrot_bands is
# paused does not end it; the key is kept and ends it once it goes on.
if start paused-keys mandelbrot_bands "$build/mandelbrot_bands" --scale 1; then
  xdotool key Pause && titled "mandelbrot_bands - paused (Pause or Ctrl+P goes on)"
  xdotool key space
  xdotool mousemove --window "$wid" 100 100 click 1
  sleep 0.5
  running "mandelbrot_bands paused, after a key and a click"
  xdotool key Pause
  ended 0 3
fi

# The save key in a folder that is gone says so, with the system's reason.
if start gone mandelbrot_bands "$build/mandelbrot_bands" --scale 1; then
  rmdir "$out/gone"
  xdotool key ctrl+s
  titled "mandelbrot_bands - not saved: the current folder is gone (No such file or directory)"
  xdotool key space
  ended 0 3
  [[ $(cat "$out/gone.err") == "mandelbrot_bands: cannot save the screen: the current folder is gone (No such file or directory)" ]] ||
    fail "gone: stderr: $(cat "$out/gone.err")"
fi

# 5. A scale too large for the 1600 x 1200 desktop is cut to what fits, with
# a note on stderr.
if start scale mandelbrot_bands "$build/mandelbrot_bands" --scale 3; then
  [[ $(xdotool getwindowgeometry "$wid") == *"Geometry: 1280x960"* ]] ||
    fail "scale: --scale 3 is not cut to 2: $(xdotool getwindowgeometry "$wid")"
  "$close_window" "$wid"
  ended 0 3
  [[ $(cat "$out/scale.err") == "mandelbrot_bands: --scale 3 is too large for the desktop (1600 x 1200): using 2" ]] ||
    fail "scale: stderr: $(cat "$out/scale.err")"
fi

# 6. Standard input, output and error closed: the X connection must not take
# descriptor 2, or the scale note would be written into it and the program
# hang. The run takes its key, writes its screenshot and ends.
name=closed-streams
pid=
(exec "$build/mandelbrot_bands" --scale 3 --keys x --screenshot "$out/closed-streams.png" </dev/null >/dev/null 2>&-) &
pid=$!
ended 0 20
[[ -s "$out/closed-streams.png" ]] || fail "closed streams: no screenshot"

# 7. A display that takes the connection but never answers (an X server
# stopped): SIGTERM ends the program waiting for it, at once, with its status.
if start_server xvfb-stopped 800x600x24; then
  stopped_pid=$server_pid
  kill -STOP "$stopped_pid"
  name=stopped-display
  DISPLAY=$server_display env --default-signal "$build/mandelbrot_bands" --keys x \
    </dev/null >/dev/null 2>"$out/stopped-display.err" &
  pid=$!
  sleep 1
  kill -TERM "$pid"
  ended 143 20
  kill -CONT "$stopped_pid"
  kill "$stopped_pid"
  wait "$stopped_pid" 2>/dev/null || true
else
  kill "$server_pid" 2>/dev/null || true
  fail "the second Xvfb did not start: $(cat "$out/xvfb-stopped.log")"
fi

finish "window program tests passed"
