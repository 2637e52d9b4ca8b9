# shellcheck shell=bash
# Sourced by the shell tests: each failed check is said on stderr and
# counted, the test goes on to its other checks, and its exit status comes
# from the count. A tool the test cannot do without is a skip (status 77),
# never a pass.

failures=0

# fail MESSAGE: one failed check.
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# passed: whether no check has failed so far.
passed() { ((failures == 0)); }

# finish [MESSAGE]: the test's last command. When no check failed it says
# MESSAGE and returns 0, the test's status; else it says how many failed and
# exits with status 1 at once (so that a test may also finish early, after a
# failure that leaves nothing more to check).
finish() {
  if passed; then
    [[ -z ${1:-} ]] || echo "$1"
    return 0
  fi
  echo "$failures check(s) failed" >&2
  exit 1
}

# require TOOL...: ends the test as skipped (status 77, "SKIP: TOOL is not
# installed") at the first TOOL that is not on the PATH; a check that failed
# before that still fails the test.
require() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed" >&2
      passed || exit 1
      exit 77
    fi
  done
}
