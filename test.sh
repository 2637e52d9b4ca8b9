#!/usr/bin/env bash
# Builds everything and runs every test: the release build, then the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, and with the
# software extended type in place of the x87 (every picture the same).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh test
tools/check_format.sh
jobs=$(nproc)
for preset in release sanitize soft; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build "build/$preset" -j"$jobs" >/dev/null
  ctest --preset "$preset" -j"$jobs"
done
