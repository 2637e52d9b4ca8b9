# Sourced by the window tests, after their fail(): the virtual display, the
# end of the program under test (started in the background as $pid, its name
# $name, its stderr in $out/$name.err) and the window's screenshots ($wid).

# start_display: a virtual X server on a free display number, reported by
# the server once it is ready, as DISPLAY; its process in xvfb_pid.
# -noreset: the server would start afresh whenever its last client left, and
# refuse the next program meanwhile.
start_display() {
  Xvfb -displayfd 3 -noreset -screen 0 1600x1200x24 -nolisten tcp 3>"$out/display_number" 2>"$out/xvfb.log" &
  xvfb_pid=$!
  for ((i = 0; i < 100; i++)); do
    [[ -s "$out/display_number" ]] && break
    sleep 0.1
  done
  [[ -s "$out/display_number" ]] || { echo "Xvfb did not start: $(cat "$out/xvfb.log")" >&2; exit 1; }
  export DISPLAY=":$(head -1 "$out/display_number")"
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

. "$(dirname "${BASH_SOURCE[0]}")/marks.sh"  # unmarked, differing: comparisons leave out the marks' corner
# same A B WHAT: the two are equal.
same() {
  local count
  count=$(differing "$1" "$2")
  [[ "$count" == 0 ]] || fail "$3: $count pixels differ ($1 against $2)"
}
