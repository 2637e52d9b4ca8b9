# shellcheck shell=bash
# Sourced by the window tests, after tests/lib.sh: the virtual display, the
# program under test (started in the background as $pid, its name $name, its
# stdout and stderr in $out/$name.out and .err) and its window ($wid), what
# the window shows and says. Those variables are the test's, and the ones set
# here are for it:
# shellcheck disable=SC2154,SC2034

# Every wait below ends as soon as what it waits for is there; its limit
# only keeps a failing test from hanging. One limit for all, in seconds, not
# a count of tries: a try takes longer on a busy machine (a screenshot and a
# comparison, a program started under wine), and a count that sufficed on
# one machine ran out on another.
wait_limit=30

# start_server NAME SIZE: a virtual X server of NAME (its files
# $out/NAME.number and $out/NAME.log) on a free display number, reported by
# the server once it is ready. Sets server_pid and server_display (":N");
# false when it did not start within ten seconds.
# -noreset: the server would start afresh whenever its last client left, and
# refuse the next program meanwhile.
start_server() {
  Xvfb -displayfd 3 -noreset -screen 0 "$2" -nolisten tcp 3>"$out/$1.number" 2>"$out/$1.log" &
  server_pid=$!
  for ((i = 0; i < 100; i++)); do
    [[ -s "$out/$1.number" ]] && break
    sleep 0.1
  done
  [[ -s "$out/$1.number" ]] || return 1
  server_display=":$(head -1 "$out/$1.number")"
}

# start_display: the tests' own server as DISPLAY; its process in xvfb_pid.
start_display() {
  start_server xvfb 1600x1200x24 || { echo "Xvfb did not start: $(cat "$out/xvfb.log")" >&2; exit 1; }
  xvfb_pid=$server_pid
  export DISPLAY=$server_display
}

# ended STATUS SECONDS: the program ends within SECONDS with STATUS.
ended() {
  for ((i = 0; i < $2 * 20; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$name: still running after $2 s"
    kill "$pid"
  fi
  local status=0
  wait "$pid" || status=$?
  pid=
  [[ $status == "$1" ]] || fail "$name: exit status $status, expected $1 (stderr: $(cat "$out/$name.err"))"
}

running() { kill -0 "$pid" 2>/dev/null || fail "$name: ended, expected it to go on ($*)"; }

# shot NAME: the window as $out/NAME.xwd.
shot() { xwd -silent -id "$wid" >"$out/$1.xwd"; }

# shellcheck source=marks.sh
. "$(dirname "${BASH_SOURCE[0]}")/marks.sh"  # unmarked, differing: comparisons leave out the marks' corner
# same A B WHAT: the two are equal.
same() {
  local count
  count=$(differing "$1" "$2")
  [[ "$count" == 0 ]] || fail "$3: $count pixels differ ($1 against $2)"
}

# start NAME TITLE COMMAND...: runs COMMAND in the background in the folder
# $out/NAME (where its saved screens go) and waits for its window, whose
# title begins with TITLE: among the windows of $pid itself, or, with
# any_process_window set (a Windows program under wine, whose window belongs
# to a process of wine's), among all, and then given the keyboard (with no
# window manager the keys go where the focus is). False when no window came.
start() {
  name=$1
  local title=$2 deadline=$((SECONDS + wait_limit))
  mkdir -p "$out/$name"
  (cd "$out/$name" && exec "${@:3}") >"$out/$name.out" 2>"$out/$name.err" </dev/null &
  pid=$!
  wid=
  while ((SECONDS < deadline)); do
    if [[ -n ${any_process_window:-} ]]; then
      wid=$(xdotool search --name "^$title" 2>/dev/null | head -1) || true
      [[ -n "$wid" ]] && xdotool windowfocus --sync "$wid" 2>/dev/null && return 0
    else
      wid=$(xdotool search --all --pid "$pid" --name "^$title" 2>/dev/null | head -1) || true
      [[ -n "$wid" ]] && return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  fail "$name: no window (stderr: $(cat "$out/$name.err"); stdout: $(tr '\r\n' '  ' <"$out/$name.out"))"
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=
  return 1
}

# reached MARKER [COUNT]: waits until the program (the probe) has said MARKER
# on a line of its own COUNT times.
reached() {
  local count=${2:-1} deadline=$((SECONDS + wait_limit))
  while ((SECONDS < deadline)); do
    (($(tr -d '\r' <"$out/$name.out" | grep -c -x "$1") >= count)) && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  fail "$name: never reached \"$1\" (output: $(tr '\r\n' '  ' <"$out/$name.out"))"
  return 1
}

# title_now: the window's title.
title_now() { xdotool getwindowname "$wid" 2>/dev/null || true; }

# titled TEXT: waits until the window's title is TEXT.
titled() {
  local deadline=$((SECONDS + wait_limit))
  while ((SECONDS < deadline)); do
    [[ $(title_now) == "$1" ]] && return 0
    sleep 0.05
  done
  fail "$name: title \"$(title_now)\", expected \"$1\""
  return 1
}

# shows SHOT PICTURE [CROP]: waits until the window (or its part CROP,
# WxH+X+Y) shows PICTURE, its screenshots $out/SHOT.xwd.
shows() {
  local part=${3:+[$3]} deadline=$((SECONDS + wait_limit))
  while ((SECONDS < deadline)); do
    shot "$1"
    [[ $(differing "$out/$1.xwd$part" "$2") == 0 ]] && return 0
    sleep 0.05
  done
  same "$out/$1.xwd$part" "$2" "$name: the window does not show $2"
  return 1
}
