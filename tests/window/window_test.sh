#!/usr/bin/env bash
# The window as a person uses it: the probe program runs in a real window on
# a virtual X display of its own, gets real key presses from xdotool, and its
# window's pixels must equal the headless screenshot of the same keys.
# Usage: window_test.sh PROBE CLOSE_WINDOW OUTPUT_DIR BANDS
# (BANDS: the mandelbrot_bands program.) Exits 77 (skipped) when a tool is missing.
set -euo pipefail
probe=$1
close_window=$2
out=$3
bands=$4

# The probe draws rows 48..479 with one poll per point, so with P passes the
# first poll after the drawing is number P * 432 * 640 + 1.
polls_per_pass=$((432 * 640))

# shellcheck source=../lib.sh
. "$(dirname "$0")/../lib.sh"  # fail, finish, require

mkdir -p "$out"
rm -rf "${out:?}"/*
unset WAYLAND_DISPLAY SDL_VIDEODRIVER SDL_AUDIODRIVER

# Without a display: one line that names --headless, status 2.
status=0
env -u DISPLAY "$probe" >/dev/null 2>"$out/no_display.err" </dev/null || status=$?
[[ $status == 2 ]] || fail "no display: exit status $status, expected 2"
{ [[ $(wc -l <"$out/no_display.err") == 1 ]] && grep -q -- --headless "$out/no_display.err"; } ||
  fail "no display: expected one line naming --headless, got: $(cat "$out/no_display.err")"

require Xvfb xdotool xwd compare mogrify

xvfb_pid=
pid=
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"  # start_display, start, reached, titled, shows, same
start_display

# start_probe NAME OPTION...: the probe in a window (start); its stdout
# says where it is.
start_probe() { start "$1" window_probe "$probe" "${@:2}"; }

# The probe's last frame is on the screen once its first final wait has
# taken a key: that wait shows the screen before it waits.
shown() {
  reached final && xdotool key z && reached shown
}

headless() {  # NAME KEYS: the headless screenshot of the same keys
  "$probe" --headless --keys "$2" --screenshot "$out/$1.png" >/dev/null 2>&1 || true
}

# 1. A typed number with Backspace, then function, cursor and editing keys
# and characters: at the default scale (2 on this screen) the window shows
# the headless picture of the same keys, pixel for pixel, doubled; made
# larger, it shows it in the middle. Closing the window during the final
# wait ends the program with status 0; the keys recorded meanwhile replay
# headless to the same picture.
headless keys "\"2\" Backspace \"3\" Enter @$((3 * polls_per_pass + 1)) F1 F5 F10 F11 F12 Up Down Left Right \
Home End PgUp PgDn Ins Del Tab Enter Backspace \"xX!@ \\\"\\\\~\" Esc z"
cp "$out/keys.png" "$out/keys-doubled.png"
mogrify -sample 200% "$out/keys-doubled.png"
if start_probe keys --record-keys "$out/keys.rec"; then
  reached number && xdotool type 2 && xdotool key BackSpace && xdotool type 3 && xdotool key Return
  reached keys && xdotool key F1 F5 F10 F11 F12 Up Down Left Right Home End Prior Next Insert Delete \
    Tab Return BackSpace && xdotool type 'xX!@ "\~' && xdotool key Escape
  shown && shot keys
  same "$out/keys.xwd" "$out/keys-doubled.png" "keys: window against headless"
  [[ $(xdotool getwindowgeometry "$wid") == *"Geometry: 1280x960"* ]] ||
    fail "keys: window is not 1280 x 960: $(xdotool getwindowgeometry "$wid")"
  xdotool windowsize "$wid" 1440 1040
  for ((i = 0; i < 100; i++)); do
    shot keys-larger
    [[ $(differing "$out/keys-larger.xwd[1280x960+80+40]" "$out/keys-doubled.png") == 0 ]] && break
    sleep 0.05
  done
  same "$out/keys-larger.xwd[1280x960+80+40]" "$out/keys-doubled.png" "keys: larger window"
  "$close_window" "$wid"
  ended 0 5
  [[ ! -s "$out/keys.err" ]] || fail "keys: stderr not empty: $(cat "$out/keys.err")"
  "$probe" --headless --keys "$(cat "$out/keys.rec")" --screenshot "$out/keys-replay.png" >/dev/null 2>&1 || true
  same "$out/keys-replay.png" "$out/keys.png" "keys: recorded keys replayed headless"
fi

# 2. Keys pressed while the picture is drawn shift its colours from the
# point where the program polled them: the recording gates each key at its
# poll, and the headless replay draws the same picture. Esc ends the drawing.
if start_probe drawing --scale 1 --record-keys "$out/drawing.rec"; then
  reached number && xdotool type 500 && xdotool key Return
  reached drawing && sleep 0.2 && xdotool key Up && sleep 0.1 && xdotool key Right && sleep 0.1 &&
    xdotool type x && sleep 0.1 && xdotool key Escape
  reached keys && xdotool type y && xdotool key Escape
  shown && shot drawing
  xdotool key q
  ended 0 5
  first_gate=$(grep -o '@[0-9]*' "$out/drawing.rec" | head -1 | tr -d @)
  ((${first_gate:-0} > 0 && first_gate <= 500 * polls_per_pass)) ||
    fail "drawing: the first key was not taken while drawing: $(cat "$out/drawing.rec")"
  "$probe" --headless --keys "$(cat "$out/drawing.rec")" --screenshot "$out/drawing-replay.png" >/dev/null 2>&1 || true
  same "$out/drawing.xwd" "$out/drawing-replay.png" "drawing: window against the headless replay"
fi

# 3. Closing the window ends the program at once with status 0: while it
# draws, while a number is typed, while a tone sounds.
if start_probe close-drawing --scale 1; then
  reached number && xdotool type 30000 && xdotool key Return
  reached drawing && sleep 0.3 && "$close_window" "$wid"
  ended 0 3
fi
if start_probe close-number --scale 1; then
  reached number && xdotool type 12 && "$close_window" "$wid"
  ended 0 3
fi
# Twenty tones would take 8.8 s. The sound device is whatever the machine
# has (often none): its libraries' complaints must not reach stderr.
if start_probe close-tone --scale 1; then
  reached number && xdotool type -- -20 && xdotool key Return
  reached beep 2 && "$close_window" "$wid"
  ended 0 2
  [[ ! -s "$out/close-tone.err" ]] || fail "close-tone: stderr not empty: $(cat "$out/close-tone.err")"
fi

# 4. Two tones into SDL's disk audio driver: a square wave of about 800 Hz,
# 0.44 s each.
if SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/tone.raw" start_probe tone --scale 1; then
  reached number && xdotool type -- -2 && xdotool key Return
  shown
  "$close_window" "$wid"
  ended 0 5
  # Samples in the tones, and rising edges: the pitch is edges per second.
  read -r sounding rising < <(od -An -v -t d2 -w2 "$out/tone.raw" |
    awk '$1 != 0 { n++ } last < 0 && $1 > 0 { r++ } { last = $1 } END { print n + 0, r + 0 }')
  ((sounding > 0)) || fail "tone: no sound written"
  if ((sounding > 0)); then
    hz=$((rising * 44100 / sounding))
    ((hz >= 790 && hz <= 810)) || fail "tone: $hz Hz, expected about 800"
    ms=$((sounding * 1000 / 44100))
    ((ms >= 2 * 430 && ms <= 2 * 450)) || fail "tone: $ms ms of sound, expected 2 x 440"
  fi
fi

# 5. Text mode: the 640 x 400 text screen in the middle of the window, on
# black. The probe prints the same two lines on the graphics screen first, so
# the headless picture shows them at the same places.
if start_probe text --scale 1; then
  reached number && xdotool type 0 && xdotool key Return
  shown && shot text
  "$close_window" "$wid"
  ended 0 5
  headless text '"0" Enter'
  same "$out/text.xwd[640x400+0+40]" "$out/text.png[640x400+0+0]" "text: the text screen"
  same "$out/text.xwd[640x40+0+0]" "$out/text.png[640x40+0+440]" "text: black above"
  same "$out/text.xwd[640x40+0+440]" "$out/text.png[640x40+0+440]" "text: black below"
fi

# 6. A run-time error (99999 overflows a 16-bit integer) shows on the last
# text row and waits for a key; then status 1 and the same line on stderr.
if start_probe error --scale 1; then
  reached number && xdotool type 99999 && xdotool key Return
  headless error '"99999" Enter'
  for ((i = 0; i < 100; i++)); do
    shot error
    [[ $(differing "$out/error.xwd[640x16+0+464]" "$out/error.png[640x16+0+464]") != 0 ]] && break
    sleep 0.05
  done
  [[ $(differing "$out/error.xwd[640x16+0+464]" "$out/error.png[640x16+0+464]") != 0 ]] ||
    fail "error: no message on the last row"
  same "$out/error.xwd[640x464+0+0]" "$out/error.png[640x464+0+0]" "error: the screen above the message"
  kill -0 "$pid" 2>/dev/null || fail "error: did not wait for a key"
  xdotool key z
  ended 1 5
  [[ $(cat "$out/error.err") == "run-time error: overflow (16-bit integer)" ]] ||
    fail "error: stderr: $(cat "$out/error.err")"
fi

# 7. With a key script in a window, the keyboard takes over once the script
# has run out: at the polls as at the waits. The recording holds the whole
# session, the script's keys and the typed ones, and replays to it.
headless script "\"1\" Enter @$((polls_per_pass + 1)) F5 Esc z"
if start_probe script --scale 1 --keys '"1" Enter' --record-keys "$out/script.rec"; then
  reached keys && xdotool key F5 Escape
  shown && shot script
  "$close_window" "$wid"
  ended 0 5
  same "$out/script.xwd" "$out/script.png" "script: window against headless"
  [[ $(cat "$out/script.rec") == "1 Enter @"*" F5 @"*" Esc @"*" z" ]] || fail "script: recording is $(cat "$out/script.rec")"
  "$probe" --headless --keys "$(cat "$out/script.rec")" --screenshot "$out/script-replay.png" >/dev/null 2>&1 || true
  same "$out/script.xwd" "$out/script-replay.png" "script: the recording replayed headless"
fi

# 8. A key taken by the wait after a picture drawn with polls is recorded
# behind the gate of the next poll, so that no poll of the replay takes it:
# the replay draws the whole picture too.
if start bands mandelbrot_bands "$bands" --scale 1 --record-keys "$out/bands.rec" \
  --screenshot "$out/bands-window.png"; then
  sleep 1 # the picture takes a few hundredths of a second: then it waits
  xdotool key x
  ended 0 5
  [[ $(cat "$out/bands.rec") =~ ^@[0-9]+\ x$ ]] || fail "bands: recording is $(cat "$out/bands.rec")"
  "$bands" --headless --keys "$(cat "$out/bands.rec")" --screenshot "$out/bands-replay.png" >/dev/null 2>&1 || true
  same "$out/bands-replay.png" "$out/bands-window.png" "bands: the key at the final wait replayed"
fi

# 9. Under --keys too, a run-time error shows on the last row and waits.
if start_probe error-script --scale 1 --keys '"99999" Enter'; then
  for ((i = 0; i < 100; i++)); do
    shot error-script
    [[ $(differing "$out/error-script.xwd[640x16+0+464]" "$out/error.png[640x16+0+464]") != 0 ]] && break
    sleep 0.05
  done
  [[ $(differing "$out/error-script.xwd[640x16+0+464]" "$out/error.png[640x16+0+464]") != 0 ]] ||
    fail "error-script: no message on the last row"
  kill -0 "$pid" 2>/dev/null || fail "error-script: did not wait for a key"
  xdotool key z
  ended 1 5
fi

# 10. A program that only polls lets the window back end wait: once idle,
# each poll waits for the window's next event, a frame (16 ms) at most. The
# back end counts its wake-ups and the idle time (FRACTAL_SCREENS_IDLE_REPORT,
# first written when idling starts): a wait that did not wait would wake far
# more often than once a frame, while a busy machine only makes the waits
# longer. (What idling costs is measured by bench/window_idle.sh.) Keys
# still come at once, and the session still replays.
if FRACTAL_SCREENS_IDLE_REPORT=$out/idle.report start_probe idle --scale 1 --record-keys "$out/idle.rec"; then
  reached number && xdotool type 1 && xdotool key Return
  reached keys
  for ((i = 0; i < 1200; i++)); do
    [[ -s $out/idle.report ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  [[ -s $out/idle.report ]] || fail "idle: the polls never went idle"
  sleep 1
  xdotool key F5 Up Escape
  shown && shot idle
  "$close_window" "$wid"
  ended 0 5
  read -r _ wakes _ idle_ms <"$out/idle.report" || true
  echo "idle: ${wakes:-?} wake-ups in ${idle_ms:-?} ms" >&2
  # A wake-up a frame, and a few more for the events of the three keys.
  ((${wakes:-0} > 0 && ${idle_ms:-0} > 0 && wakes <= idle_ms / 16 + 16)) ||
    fail "idle: ${wakes:-no} wake-ups in ${idle_ms:-no} ms of idling, more than one a frame"
  "$probe" --headless --keys "$(cat "$out/idle.rec")" --screenshot "$out/idle-replay.png" >/dev/null 2>&1 || true
  same "$out/idle.xwd" "$out/idle-replay.png" "idle: the recording replayed headless"
fi

# 11. SIGTERM in a window ends the run as a closing does: files written,
# status 128 + 15.
if start_probe term --scale 1 --screenshot "$out/term.png" --record-keys "$out/term.rec"; then
  reached number && xdotool type 7
  sleep 0.2
  kill -TERM "$pid"
  ended 143 5
  [[ -s "$out/term.png" && $(cat "$out/term.rec") == 7 ]] || fail "term: files not written"
fi

# 12. The X server goes away: the run ends as a closed window's does, with
# its files, and one line naming the display. (A server of its own.)
if start_server lost-xvfb 800x600x24; then
  lost_xvfb=$server_pid
  lost_display=$server_display
  if DISPLAY=$lost_display start_probe lost --scale 1 --screenshot "$out/lost.png" --text-dump "$out/lost.txt" \
    --record-keys "$out/lost.rec"; then
    reached number && DISPLAY=$lost_display xdotool type 12
    sleep 0.2
    kill "$lost_xvfb"
    wait "$lost_xvfb" 2>/dev/null || true
    ended 0 5
    [[ $(cat "$out/lost.err") == "window_probe: lost the connection to the display $lost_display; the window is gone" ]] ||
      fail "lost: stderr: $(cat "$out/lost.err")"
    [[ -s "$out/lost.png" && $(head -1 "$out/lost.txt") == "Passes? 12" && $(cat "$out/lost.rec") == "1 2" ]] ||
      fail "lost: files not written: $(head -1 "$out/lost.txt") / $(cat "$out/lost.rec")"
  else
    kill "$lost_xvfb" 2>/dev/null || true
  fi
else
  kill "$server_pid" 2>/dev/null || true
  fail "lost: the second Xvfb did not start: $(cat "$out/lost-xvfb.log")"
fi

finish "window tests passed"
