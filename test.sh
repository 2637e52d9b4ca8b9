#!/usr/bin/env bash
# Builds everything and runs every test, stage by stage: the release build,
# then the same tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# and with the software extended type in place of the x87 (every picture the
# same); the tests that start threads under ThreadSanitizer; the window test
# with the SDL back end under AddressSanitizer; the key scripts' round trip
# under libFuzzer; the aarch64 cross build, every test run under qemu-user;
# the Windows cross build, every test run under wine (its window test on a
# virtual X display); then in WebAssembly under node and in the web page in
# Chromium, Firefox and WebKit; last, on minimal Debian roots made afresh,
# the README's first command and the package's install and purge. Every
# build treats a warning as an error.
#
# Each stage prints one line (what it ran, its counts, its time); everything
# it printed is in build/logs/STAGE.log, whose tail is shown when it fails.
# A failed stage does not stop the later ones; the closing table lists every
# stage, and the status is 1 when any failed. A stage skipped for a tool that
# tools/setup.sh installs counts as a failure under CI=true.
set -euo pipefail
cd "$(dirname "$0")"
repo=$(pwd)
logs=$repo/build/logs
mkdir -p "$logs"
jobs=$(nproc)
export jobs

# Exit statuses of a stage's command: 77 skipped for a missing tool (one the
# setup installs), 78 skipped because this machine cannot run it (not root,
# no network); anything else but 0 is a failure.
names=() results=() times=() details=()
failed=0

# The stage's account: the CTest summaries in its log, else its last line.
summary() {
  local log=$1 counts
  counts=$({
    grep -E '^[0-9]+% tests passed' "$log" | sed -E 's/^[0-9]+% tests passed, ([0-9]+) tests failed out of ([0-9]+)/\2 tests, \1 failed/'
    grep -E '^page: [0-9]+ passed, [0-9]+ failed' "$log" | sed -E 's/^page: ([0-9]+) passed, ([0-9]+) failed/page: \1 checks passed, \2 failed/'
  } | paste -sd ';' - | sed 's/;/; /g') || true
  if [[ -n $counts ]]; then
    echo "$counts"
  elif [[ ! -s $log ]]; then
    echo "(nothing printed)"
  else
    grep -v '^[[:space:]]*$' "$log" | tail -1 | cut -c1-100 || true
  fi
}

# stage NAME FUNCTION: runs FUNCTION in a shell of its own (so that set -e
# holds inside it) with its output in build/logs/NAME.log.
stage() {
  local name=$1 function=$2 log=$logs/$1.log started=$SECONDS status=0 result detail elapsed skipped
  printf '%-16s ' "$name"
  bash -euo pipefail -c "$function" >"$log" 2>&1 </dev/null || status=$?
  elapsed=$((SECONDS - started))
  case $status in
    0)
      result=passed detail=$(summary "$log")
      # A script test that skipped itself (CTest's "Skipped", exit status
      # 77) lacks a tool. A GoogleTest case's skip (its name has a dot) is
      # the build's own: no window back end in a headless build, no child
      # processes in WebAssembly.
      skipped=$(sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ .]+) .*\*\*\*Skipped.*/\1/p' "$log" | paste -sd ' ' -) || true
      if [[ -n $skipped ]]; then
        detail="$detail; skipped: $skipped"
        [[ ${CI:-} == true ]] && result=FAILED detail="tests skipped under CI: $skipped"
      fi
      ;;
    77 | 78)
      result=skipped
      detail=$(grep -m1 '^SKIP: ' "$log" | cut -c7-) || true
      [[ -n $detail ]] || detail=$(summary "$log")
      if ((status == 77)) && [[ ${CI:-} == true ]]; then
        result=FAILED detail="skipped under CI: $detail"
      fi
      ;;
    *) result=FAILED detail="status $status: $(summary "$log")" ;;
  esac
  printf '%-8s %4d:%02d  %s\n' "$result" $((elapsed / 60)) $((elapsed % 60)) "$detail"
  if [[ $result == FAILED ]]; then
    failed=1
    echo "---- the end of ${log#"$repo"/}:"
    tail -40 "$log" | sed 's/^/  | /'
    echo "----"
  fi
  names+=("$name") results+=("$result") times+=("$elapsed") details+=("$detail")
}

# The usual build: configure, build, run the tests.
build_and_test() {  # PRESET [CONFIGURE-ARGUMENTS...]
  cmake --preset "$1" "${@:2}"
  cmake --build "build/$1" -j"$jobs"
  ctest --preset "$1" -j"$jobs"
}
setup() { tools/setup.sh test; }
format() { tools/check_format.sh; }
release() { build_and_test release -DBUILD_TESTING=ON; }
sanitize() { build_and_test sanitize; }
soft() { build_and_test soft; }
# Only the targets these need: the thread tests, the window probe.
tsan() {
  cmake --preset tsan
  cmake --build --preset tsan -j"$jobs"
  ctest --preset tsan
}
sanitize_window() {
  cmake --preset sanitize-window
  if ! cmake --build build/sanitize-window --target help | grep window_probe >/dev/null; then
    echo "SKIP: no window back end in this build (SDL2 or Xlib missing; tools/setup.sh build installs them)"
    exit 77
  fi
  cmake --build --preset sanitize-window -j"$jobs"
  ctest --preset sanitize-window
}
# Key scripts read, recorded and read again under libFuzzer (clang).
fuzz() {
  if ! command -v clang++ >/dev/null; then
    echo "SKIP: no clang++ for libFuzzer (tools/setup.sh test installs it)"
    exit 77
  fi
  cmake --preset fuzz
  cmake --build --preset fuzz -j"$jobs"
  ctest --preset fuzz
}
aarch64() { build_and_test aarch64; }
windows() {
  local status=0
  cmake --preset windows -DBUILD_TESTING=ON
  cmake --build build/windows -j"$jobs"
  ctest --preset windows -j"$jobs" || status=$?
  # The wine server of the build's prefix would linger a minute.
  tools/wine_run.sh --stop build/windows
  return "$status"
}
web() { tests/web/run.sh build/release; }
fresh_roots() { STAGE_LOG_DIR=$PWD/build/logs/fresh-roots tests/end_to_end/fresh_root_test.sh build/release; }
export -f build_and_test setup format release sanitize soft tsan sanitize_window fuzz aarch64 windows web fresh_roots

started=$SECONDS
stage setup setup
if [[ ${results[0]} == FAILED ]]; then
  echo "test.sh: the packages the tests need are not installed; nothing else was run" >&2
  exit 1
fi
stage format format
stage release release
stage sanitize sanitize
stage soft soft
stage tsan tsan
stage sanitize-window sanitize_window
stage fuzz fuzz
stage aarch64 aarch64
stage windows windows
stage web web
stage fresh-roots fresh_roots

echo
printf '%-16s %-8s %7s  %s\n' stage result time detail
for i in "${!names[@]}"; do
  printf '%-16s %-8s %4d:%02d  %s\n' "${names[$i]}" "${results[$i]}" $((times[i] / 60)) $((times[i] % 60)) "${details[$i]}"
done
total=$((SECONDS - started))
printf 'all stages in %d:%02d; the logs are in %s\n' $((total / 60)) $((total % 60)) "${logs#"$repo"/}"
if ((failed)); then
  echo "test.sh: FAILED" >&2
  exit 1
fi
echo "test.sh: every stage passed"
