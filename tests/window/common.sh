# shellcheck shell=bash
# Sourced by the window tests, after their fail(): the virtual display, the
# end of the program under test (started in the background as $pid, its name
# $name, its stderr in $out/$name.err) and the window's screenshots ($wid).
# Those variables are the test's, and the ones set here are for it:
# shellcheck disable=SC2154,SC2034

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
