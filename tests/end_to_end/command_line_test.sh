#!/usr/bin/env bash
# The real executables as a shell runs them: exit statuses, stderr lines and
# the files they write. Usage: command_line_test.sh BUILD_DIR OUTPUT_DIR
# [EMULATOR...]; in a cross build the executables run through EMULATOR.
set -u
build=$1
out=$2
shift 2
emulator=("$@")
mkdir -p "$out"
# shellcheck source=../lib.sh
. "$(dirname "$0")/../lib.sh"  # fail, finish, require

# expect STATUS PROGRAM ARGS...: runs the program with standard input closed.
expect() {
  local want=$1 program=$2
  shift 2
  status=0
  "${emulator[@]}" "$build/$program" "$@" >"$out/stdout" 2>"$out/stderr" </dev/null || status=$?
  # Windows ends the lines a program writes to the console with CR LF.
  if [[ -f "$build/$program.exe" ]]; then sed -i 's/\r$//' "$out/stdout" "$out/stderr"; fi
  [[ $status == "$want" ]] || fail "$program $*: exit status $status, expected $want (stderr: $(cat "$out/stderr"))"
}

# A bad option or key script: a usage message on stderr, status 2.
expect 2 mandelbrot_bands --headless --bogus
grep -q '^usage: mandelbrot_bands' "$out/stderr" || fail "bad option: no usage line"
expect 2 life_grid --headless --keys 'F13'
grep -q 'unknown key "F13"' "$out/stderr" || fail "bad key script: the key is not named"
expect 2 julia_bands --headless --screenshot 'shot-%s.png'
expect 2 julia_bands --headless --keys x --screenshot "$out/shot.jpg"
[[ $(cat "$out/stderr") == "julia_bands: --screenshot writes a PNG, so its file name must end in .png (not \"$out/shot.jpg\")" && ! -e "$out/shot.jpg" ]] ||
  fail "screenshot named .jpg: stderr is \"$(cat "$out/stderr")\""

# The exit statuses: the README, docs/running.md and the Windows zip's README
# show the table --help prints (and the manual pages are made from --help),
# line for line.
expect 0 mandelbrot_bands --help
help_statuses=$(awk '/^Exit status:$/ { on = 1; next } on && !/^  / { exit } on { print "  " $0 }' "$out/stdout")
[[ -n $help_statuses ]] || fail "--help: no exit status table"
for doc in README.md docs/running.md packaging/README-windows.txt.in; do
  doc_statuses=$(awk '/^    0  / { on = 1 } on && !/^    / { exit } on' "$(dirname "$0")/../../$doc")
  [[ $doc_statuses == "$help_statuses" ]] || fail "$doc: its exit status table is not the one --help prints"
done

# --help: the usage on stdout, status 0, nothing run.
expect 0 rational_map_plane --help
grep -q -- '--headless' "$out/stdout" || fail "--help: no usage on stdout"
# Each program's own lines: what it draws, what it takes.
grep -q '^rational_map_plane: the parameter plane of z -> c (z^2 + 1/z^2)' "$out/stdout" ||
  fail "--help: rational_map_plane does not say what it draws"
expect 0 julia_filled --help
grep -q '^Input: asks for a view number 1 to 8' "$out/stdout" || fail "--help: julia_filled does not say what it asks"
expect 0 life_grid --version
[[ $(cat "$out/stdout") =~ ^life_grid\ \(fractal\ screens\)\ [0-9]+\.[0-9]+\.[0-9]+$ ]] ||
  fail "--version printed \"$(cat "$out/stdout")\""

# A run-time error: one line on stderr, status 1, the screenshot still written.
rm -f "$out/fault.png"
expect 1 mandelbrot_centred --headless --keys '"0" Enter "0" Enter "1e200" Enter' --screenshot "$out/fault.png"
[[ $(cat "$out/stderr") == "run-time error: overflow" ]] || fail "overflow: stderr is \"$(cat "$out/stderr")\""
[[ -s "$out/fault.png" ]] || fail "overflow: no screenshot"

# A file that cannot be written: one line on stderr, before the run-time
# error; the status says a file is missing.
expect 3 mandelbrot_centred --headless --keys '"0" Enter "0" Enter "1e200" Enter' --screenshot /dev/full
[[ $(cat "$out/stderr") == "mandelbrot_centred: cannot write screenshot /dev/full: No space left on device"$'\n'"run-time error: overflow" ]] ||
  fail "unwritable screenshot: stderr is \"$(cat "$out/stderr")\""

# A whole run to its end: the final wait ends the run when the script runs out.
rm -f "$out/bands.png" "$out/bands.txt"
expect 0 mandelbrot_bands --headless --keys "" --screenshot "$out/bands.png" --text-dump "$out/bands.txt"
[[ -s "$out/bands.png" ]] || fail "bands: no screenshot"
[[ $(wc -l <"$out/bands.txt") == 30 ]] || fail "bands: the text dump has not 30 lines"

# The explorer's F10 ends in text mode with "Press any key" in the dump.
expect 0 mandelbrot_explorer --headless --keys 'Enter Enter Enter Enter @5 F10' --text-dump "$out/explorer.txt"
[[ $(head -1 "$out/explorer.txt") == "Press any key" && $(wc -l <"$out/explorer.txt") == 25 ]] ||
  fail "explorer F10: text dump is $(head -c 80 "$out/explorer.txt")"

# run.sh answers a name that is no program with the list of programs.
status=0
"$(dirname "$0")/../../run.sh" mandelbrot_explore >"$out/stdout" 2>"$out/stderr" </dev/null || status=$?
[[ $status == 2 ]] || fail "run.sh with an unknown name: status $status, expected 2"
grep -q '^  mandelbrot_explorer  *The Mandelbrot set' "$out/stderr" || fail "run.sh with an unknown name: no list of programs"

# The explorer's worker threads: a bad count is refused like a bad option; any
# count, and a process narrowed to one processor, draws the same picture.
MANDELBROT_EXPLORER_WORKERS=some expect 2 mandelbrot_explorer --headless --keys 'Enter'
grep -q '^mandelbrot_explorer: bad MANDELBROT_EXPLORER_WORKERS "some"' "$out/stderr" ||
  fail "bad worker count: stderr is \"$(cat "$out/stderr")\""
MANDELBROT_EXPLORER_WORKERS=-1 expect 2 mandelbrot_explorer --headless --keys 'Enter'
whole='Enter Enter Enter Enter @305762 F10'
expect 0 mandelbrot_explorer --headless --keys "$whole" --screenshot "$out/explorer-default.png"
for workers in 0 3; do
  MANDELBROT_EXPLORER_WORKERS=$workers expect 0 mandelbrot_explorer --headless --keys "$whole" \
    --screenshot "$out/explorer-$workers.png"
  cmp -s "$out/explorer-default.png" "$out/explorer-$workers.png" || fail "explorer with $workers workers: other picture"
done
if command -v taskset >/dev/null; then
  status=0
  taskset -c 0 "${emulator[@]}" "$build/mandelbrot_explorer" --headless --keys "$whole" \
    --screenshot "$out/explorer-one-cpu.png" </dev/null >/dev/null 2>&1 || status=$?
  { [[ $status == 0 ]] && cmp -s "$out/explorer-default.png" "$out/explorer-one-cpu.png"; } ||
    fail "explorer on one processor: status $status or other picture"
fi

# The window back end is loaded only for a window: a headless run maps no
# SDL library; a window asked for loads it (and here, without a display, says
# so and ends with status 2).
if [[ -e "$build/fractal-screens-window.so" ]]; then
  LD_DEBUG=libs "$build/julia_bands" --headless --keys '1' >/dev/null 2>"$out/libs-headless" </dev/null || true
  grep -q 'libSDL2' "$out/libs-headless" && fail "headless run loaded SDL"
  (unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
   LD_DEBUG=libs "$build/julia_bands" >/dev/null 2>"$out/libs-window" </dev/null) && fail "window without a display: status 0"
  grep -q 'libSDL2' "$out/libs-window" || fail "window asked for: SDL not loaded"
  grep -q '^julia_bands: no display to open a window on' "$out/libs-window" || fail "window without a display: no message"

  # Moved away from its back end (out of the build tree, whose top it would
  # look in), a program says where it looked; with no /proc (a mount
  # namespace of its own hides it) it finds its folder from the name it was
  # started by, and says so. The back end is looked for before the display.
  moved=$(mktemp -d)
  mkdir -p "$moved/bin" && cp "$build/julia_bands" "$moved/bin/"
  looked="looked in $moved/bin, $moved/bin/../lib/"
  status=0
  (unset DISPLAY WAYLAND_DISPLAY; exec "$moved/bin/julia_bands") >/dev/null 2>"$out/stderr" </dev/null || status=$?
  [[ $status == 2 && $(cat "$out/stderr") == "julia_bands: the window back end fractal-screens-window.so is not installed ($looked"*"); use --headless to run without a window" ]] ||
    fail "moved executable: status $status, stderr \"$(cat "$out/stderr")\""
  if unshare -rm true 2>/dev/null; then
    status=0
    (cd "$moved" && unset DISPLAY WAYLAND_DISPLAY && unshare -rm sh -c 'mount -t tmpfs none /proc && exec bin/julia_bands') \
      >/dev/null 2>"$out/stderr" </dev/null || status=$?
    [[ $status == 2 && $(cat "$out/stderr") == *"($looked"*"; /proc/self/exe cannot be read: No such file or directory; the folder is taken from the start name bin/julia_bands)"* ]] ||
      fail "no /proc: status $status, stderr \"$(cat "$out/stderr")\""
  else
    echo "note: unshare -rm is not allowed here, the run without /proc not checked" >&2
  fi
  rm -rf "$moved"
fi

# A run refused at the start (here: no display for its window) leaves older
# files of its outputs as they were and creates none.
for name in anim.gif keep.rec keep.png; do printf 'older' >"$out/$name"; done
mkdir -p "$out/refused"
(unset DISPLAY WAYLAND_DISPLAY
 expect 2 mandelbrot_bands --record-frames "$out/anim.gif" --record-keys "$out/keep.rec" --screenshot "$out/keep.png" \
   --text-dump "$out/refused/new.txt"
 exit $failures) || failures=$((failures + 1))
for name in anim.gif keep.rec keep.png; do
  [[ $(cat "$out/$name") == older ]] || fail "refused at the start: $name was changed"
done
[[ -z $(ls -A "$out/refused") ]] || fail "refused at the start: files created: $(ls -A "$out/refused")"

# Output files. A path that cannot be created is found before the program
# starts (status 2); a write that fails is reported with the system's reason
# (status 3) and leaves no part of a file under the final name.
expect 2 mandelbrot_bands --headless --keys "" --screenshot "$out/no-such-folder/x.png"
[[ $(cat "$out/stderr") == "mandelbrot_bands: cannot write screenshot $out/no-such-folder/x.png: No such file or directory" ]] ||
  fail "missing folder: stderr is \"$(cat "$out/stderr")\""
expect 3 mandelbrot_bands --headless --keys "" --text-dump /dev/full
[[ $(cat "$out/stderr") == "mandelbrot_bands: cannot write text dump /dev/full: No space left on device" ]] ||
  fail "/dev/full: stderr is \"$(cat "$out/stderr")\""
# A disk that fills up: a tmpfs of 20 KB holds the small older picture (one
# 4 KB page) but not the new one (24 KB): the older one stays as it was.
full="$out/full"
mkdir -p "$full"
if mount -t tmpfs -o size=20k tmpfs "$full" 2>/dev/null; then
  expect 0 mandelbrot_bands --headless --keys x --screenshot "$full/shot.png"
  cp "$full/shot.png" "$out/older.png"
  expect 3 sine_map_plane --headless --keys "" --screenshot "$full/shot.png"
  [[ $(cat "$out/stderr") == "sine_map_plane: cannot write screenshot $full/shot.png: No space left on device" ]] ||
    fail "full disk: stderr is \"$(cat "$out/stderr")\""
  cmp -s "$full/shot.png" "$out/older.png" || fail "full disk: the older screenshot was not kept"
  [[ $(ls -A "$full") == shot.png ]] || fail "full disk: files left behind: $(ls -A "$full")"
  umount "$full"
  # An animation that fills the disk gives its space back at once: the
  # screenshot and the text dump written after it still find room. (A build
  # without GIF support refuses --record-frames, as checked further on.)
  mount -t tmpfs -o size=300k tmpfs "$full"
  if "${emulator[@]}" "$build/mandelbrot_bands" --headless --keys x --record-frames "$full/probe.gif" \
    >/dev/null 2>&1 </dev/null; then
    rm "$full/probe.gif"
    expect 3 life_grid --headless --keys Enter --record-frames "$full/a.gif" --screenshot "$full/s.png" \
      --text-dump "$full/t.txt"
    [[ $(cat "$out/stderr") == "life_grid: cannot write animation $full/a.gif: No space left on device" ]] ||
      fail "full disk, animation: stderr is \"$(cat "$out/stderr")\""
    [[ $(ls -A "$full") == $'s.png\nt.txt' && -s "$full/s.png" && -s "$full/t.txt" ]] ||
      fail "full disk, animation: the other files not written, or files left behind: $(ls -A "$full")"
  fi
  umount "$full"
else
  echo "SKIP: no tmpfs could be mounted for the full-disk case" >&2
fi

# Signals end a run as a closed window does: the files are written and the
# status is 128 + N. The explorer is held after its picture by a gate it
# reaches only after about an hour of polls. (A shell starts a background
# job with SIGINT ignored, and a program leaves an ignored signal ignored:
# env gives the programs here the default handling back.)
held='Enter Enter Enter @3 s @999999999999 F10'
# Time for a program to start before it is sent a signal: longer when it runs
# under an emulator, which starts slower.
settle=0.5
((${#emulator[@]} == 0)) || settle=3
windows=false
[[ -f "$build/mandelbrot_explorer.exe" ]] && windows=true settle=3
signal_number() { kill -l "$1"; }
# (A WebAssembly build under node never sees the process's signals: node
# itself ends at once.)
signals=(INT TERM HUP)
if [[ -f "$build/mandelbrot_explorer.js" ]]; then
  echo "SKIP: signals: a WebAssembly program under node does not receive them" >&2
  signals=()
fi
# A Windows program under wine: wine hands SIGINT over as the console's
# Ctrl+C, and the others end the process as wine itself decides.
if $windows; then
  echo "SKIP: signals: under wine only SIGINT reaches a Windows program (as Ctrl+C)" >&2
  signals=(INT)
fi
for signal in "${signals[@]}"; do
  rm -f "$out/signal".*
  env --default-signal "${emulator[@]}" "$build/mandelbrot_explorer" --headless --keys "$held" \
    --screenshot "$out/signal.png" --text-dump "$out/signal.txt" --record-keys "$out/signal.rec" </dev/null 2>"$out/stderr" &
  pid=$!
  sleep "$settle"
  kill -s "$signal" $pid
  status=0
  wait $pid || status=$?
  [[ $status == $((128 + $(signal_number "$signal"))) ]] || fail "SIG$signal: exit status $status"
  [[ -s "$out/signal.png" && $(wc -l <"$out/signal.txt") == 30 ]] || fail "SIG$signal: files not written"
  [[ $(cat "$out/signal.rec") == "Enter Enter Enter @3 s" ]] || fail "SIG$signal: recording is \"$(cat "$out/signal.rec")\""
done
# Two runs recording into one file: the second is refused at the start, and
# the first one's recording is kept whole.
if ((${#signals[@]})); then
  rm -f "$out/shared.rec"
  env --default-signal "${emulator[@]}" "$build/mandelbrot_explorer" --headless --keys "$held" \
    --record-keys "$out/shared.rec" </dev/null 2>/dev/null &
  pid=$!
  for ((i = 0; i < 600; i++)); do
    [[ $(cat "$out/shared.rec" 2>/dev/null) == "Enter Enter Enter @3 s" ]] && break
    sleep 0.1
  done
  expect 2 mandelbrot_bands --headless --keys x --record-keys "$out/shared.rec"
  [[ $(cat "$out/stderr") == "mandelbrot_bands: cannot write key recording $out/shared.rec: another run is recording into it" ]] ||
    fail "a second run recording into one file: stderr is \"$(cat "$out/stderr")\""
  kill -TERM $pid
  wait $pid
  [[ $(cat "$out/shared.rec") == "Enter Enter Enter @3 s" ]] || fail "a second run recording: the first's recording is \"$(cat "$out/shared.rec")\""
fi
# A second signal while the files are written ends at once: the text dump
# goes to a pipe that no one reads, so its writing never ends by itself.
# (A named pipe of the file system is no Windows thing.)
if ((${#signals[@]})) && ! $windows; then
rm -f "$out/pipe"
mkfifo "$out/pipe"
env --default-signal "${emulator[@]}" "$build/mandelbrot_explorer" --headless --keys "$held" \
  --screenshot "$out/signal.png" --text-dump "$out/pipe" </dev/null 2>"$out/stderr" &
pid=$!
sleep "$settle"
kill -INT $pid
sleep 0.5
kill -0 $pid 2>/dev/null || fail "second signal: the program ended before writing the text dump"
kill -TERM $pid
for ((i = 0; i < 20; i++)); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
if kill -0 $pid 2>/dev/null; then
  fail "second signal: the program is still running"
  kill -KILL $pid
fi
status=0
wait $pid || status=$?
((status == 128 + 2 || status == 128 + 15)) || fail "second signal: exit status $status"
rm -f "$out/pipe"
fi

# --record-frames: an animated GIF, or where the build has no GIF encoder
# (giflib missing: aarch64, Windows, WebAssembly) a message and status 2
# before anything runs.
rm -f "$out/frames.gif"
status=0
"${emulator[@]}" "$build/mandelbrot_bands" --headless --keys x --record-frames "$out/frames.gif" \
  >"$out/stdout" 2>"$out/stderr" </dev/null || status=$?
if [[ $status == 0 ]]; then
  [[ $(head -c 6 "$out/frames.gif") == GIF89a ]] || fail "--record-frames: no GIF written"
else
  [[ $status == 2 && $(tr -d '\r' <"$out/stderr") == "mandelbrot_bands: this build has no GIF support (giflib), so --record-frames is not available" ]] ||
    fail "--record-frames: status $status, stderr \"$(cat "$out/stderr")\""
  [[ ! -e "$out/frames.gif" ]] || fail "--record-frames: a file written though the build has no GIF support"
fi

# A file name beyond ASCII, as the command line gives it, is the file's name
# (on Windows the arguments are taken from the wide command line).
rm -rf "$out/utf8"
mkdir -p "$out/utf8"
LC_ALL=C.UTF-8 expect 0 mandelbrot_bands --headless --keys x --text-dump "$out/utf8/été-日.txt"
[[ $(ls "$out/utf8") == "été-日.txt" ]] || fail "UTF-8 name: the folder holds \"$(ls "$out/utf8")\""

# Key scripts: a gate beyond its bound, a long unknown token with control
# bytes, and --keys with no script after it.
expect 2 life_grid --headless --keys '@99999999999999999999'
grep -q 'N from 1 to 999999999999' "$out/stderr" || fail "long gate: $(head -1 "$out/stderr")"
expect 2 life_grid --headless --keys "$(printf '\033[31m%0100d' 0)"
line=$(head -1 "$out/stderr")
((${#line} < 200)) || fail "unknown token: a line of ${#line} characters"
[[ $line != *$'\033'* && $line == *'\x1b[31m'* ]] || fail "unknown token: control bytes not escaped: $line"
expect 2 life_grid --keys --headless
[[ $(head -1 "$out/stderr") == "life_grid: option --keys needs a key script"* ]] ||
  fail "--keys --headless: $(head -1 "$out/stderr")"

# --help and --version to a full device: a write that fails, status 3 with
# the reason on stderr. The explorer's worker variable does not stand in
# the way of its help.
for option in --help --version; do
  status=0
  "${emulator[@]}" "$build/life_grid" "$option" >/dev/full 2>"$out/stderr" </dev/null || status=$?
  if [[ -f "$build/life_grid.exe" ]]; then sed -i 's/\r$//' "$out/stderr"; fi
  [[ $status == 3 ]] || fail "$option >/dev/full: exit status $status"
  [[ $(cat "$out/stderr") == "life_grid: cannot write to standard output: No space left on device" ]] ||
    fail "$option >/dev/full: stderr is \"$(cat "$out/stderr")\""
done
MANDELBROT_EXPLORER_WORKERS=abc expect 0 mandelbrot_explorer --help
grep -q -- '^usage: mandelbrot_explorer' "$out/stdout" || fail "--help with a bad worker count: no help"

# A key script from a file, of any length: one past the system's limit for
# a single argument (128 KiB) is typed and erased at julia_bands' prompt, its
# recording replayed from a file and from standard input.
long="$out/long.keys"
{
  printf '"5" '
  for ((i = 0; i < 12000; i++)); do printf 'Backspace "123456789" Esc '; done
  printf '"2" Enter\n'
} >"$long"
(($(wc -c <"$long") > 131072)) || fail "long script: only $(wc -c <"$long") bytes"
rm -f "$out/long.png" "$out/long.rec"
expect 0 julia_bands --headless --keys-file "$long" --screenshot "$out/long.png" --record-keys "$out/long.rec"
expect 0 julia_bands --headless --keys '"2" Enter' --screenshot "$out/short.png"
cmp -s "$out/long.png" "$out/short.png" || fail "--keys-file: the long script did not end on view 2"
expect 0 julia_bands --headless --keys-file "$out/long.rec" --screenshot "$out/replay.png" --record-keys "$out/replay.rec"
{ cmp -s "$out/long.png" "$out/replay.png" && cmp -s "$out/long.rec" "$out/replay.rec"; } ||
  fail "--keys-file: the long recording does not replay to the same picture and recording"
status=0
"${emulator[@]}" "$build/julia_bands" --headless --keys-file - --screenshot "$out/stdin.png" <"$out/long.rec" \
  >/dev/null 2>"$out/stderr" || status=$?
{ [[ $status == 0 ]] && cmp -s "$out/long.png" "$out/stdin.png"; } || fail "--keys-file -: status $status or another picture"
expect 2 julia_bands --headless --keys-file "$out/no-such.keys"
[[ $(head -1 "$out/stderr") == "julia_bands: cannot read key script $out/no-such.keys: No such file or directory" ]] ||
  fail "--keys-file missing: $(head -1 "$out/stderr")"
expect 2 julia_bands --headless --keys 1 --keys-file "$long"
grep -q -- '--keys and --keys-file' "$out/stderr" || fail "--keys with --keys-file: $(head -1 "$out/stderr")"
printf '"1" F13' >"$out/bad.keys"
expect 2 julia_bands --headless --keys-file "$out/bad.keys"
grep -q 'unknown key "F13"' "$out/stderr" || fail "--keys-file with a bad key: $(head -1 "$out/stderr")"

finish "command line: all checks passed"
