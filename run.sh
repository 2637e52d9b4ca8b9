#!/usr/bin/env bash
# Builds one program (installing missing Debian packages first) and runs it
# in the caller's directory, so relative file names land where they are typed:
#   ./run.sh PROGRAM [--headless] [--keys SCRIPT] [--screenshot FILE] ...
set -euo pipefail
repo=$(cd "$(dirname "$0")" && pwd)
build=$repo/build/release

# A program is a folder programs/NAME/ holding NAME.h, as the build finds them.
programs() {
  local dir
  for dir in "$repo"/programs/*/; do
    [[ -f $dir/$(basename "$dir").h ]] && basename "$dir"
  done
}

# A program's summary, as its About in programs/NAME/NAME.cpp gives it (a
# one-line string, read from the source: no build is needed to list them).
summary() {
  sed -n 's/^ *\.summary = "\(.*\)",$/\1/p' "$repo/programs/$1/$1.cpp" 2>/dev/null | head -1 | sed 's/\\\(.\)/\1/g'
}

usage() {
  echo "usage: ./run.sh PROGRAM [options]   (./run.sh PROGRAM --help for the program's own)"
  echo "The programs:"
  local name
  for name in $(programs); do
    printf '  %-22s %s\n' "$name" "$(summary "$name")"
  done
}

name=${1:-}
case $name in
  -h | --help)
    usage
    exit 0
    ;;
  '')
    usage >&2
    exit 2
    ;;
esac
if [[ $name == */* || $name == .* || ! -f $repo/programs/$name/$name.h ]]; then
  echo "run.sh: no program \"$name\"" >&2
  usage >&2
  exit 2
fi

"$repo/tools/setup.sh" build
log=$(mktemp)
trap 'rm -f "$log"' EXIT
echo "run.sh: building $name in build/release ..." >&2
if ! { [[ -f $build/CMakeCache.txt ]] || (cd "$repo" && cmake --preset release -DWERROR=OFF); } >"$log" 2>&1 ||
  ! cmake --build "$build" --target "$name" -j"$(nproc)" >>"$log" 2>&1; then
  cat "$log" >&2
  echo "run.sh: the build failed" >&2
  exit 1
fi
rm -f "$log"
trap - EXIT
exec "$build/$name" "${@:2}"
