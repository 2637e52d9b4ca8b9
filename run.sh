#!/usr/bin/env bash
# Builds the programs (installing missing Debian packages) and runs one:
#   ./run.sh PROGRAM [--headless] [--keys SCRIPT] [--screenshot FILE] ...
set -euo pipefail
cd "$(dirname "$0")"
if [[ $# -eq 0 ]]; then
  echo "usage: ./run.sh PROGRAM [options]; the programs:" >&2
  ls programs >&2
  exit 2
fi
tools/setup.sh build
cmake --preset release >/dev/null
cmake --build build/release -j"$(nproc)" >/dev/null
exec "build/release/$1" "${@:2}"
