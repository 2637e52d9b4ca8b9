#!/usr/bin/env bash
# Builds everything and runs every test: the release build, then the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, and with the
# software extended type in place of the x87 (every picture the same); the
# tests that start threads under ThreadSanitizer; the window test with the SDL
# back end under AddressSanitizer; then the aarch64 cross build, every test
# run under qemu-user; the Windows cross build, every test run under wine
# (its window test on a virtual X display); then in WebAssembly under node
# and in the web page in Chromium, Firefox and WebKit; last, on a minimal
# Debian 12 root made afresh, the README's first command and the package's
# install and purge. Every build treats a warning as an error.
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
# Only the targets these two need: the thread tests, and the window probe.
echo "== tsan build (the tests that start threads)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j"$jobs" >/dev/null
ctest --preset tsan
echo "== sanitize-window build (the window test with SDL)"
cmake --preset sanitize-window >/dev/null
if cmake --build build/sanitize-window --target help | grep window_probe >/dev/null; then
  cmake --build --preset sanitize-window -j"$jobs" >/dev/null
  ctest --preset sanitize-window
else
  echo "no window back end in this build (SDL2 or Xlib missing): the window test is skipped"
fi
# Key scripts read, recorded and read again under libFuzzer (clang).
if command -v clang++ >/dev/null; then
  echo "== fuzz build (key scripts' round trip, libFuzzer)"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j"$jobs" >/dev/null
  ctest --preset fuzz
else
  echo "no clang++: the key scripts' round trip under libFuzzer is skipped"
fi
echo "== aarch64 build (cross-compiled, the tests under qemu-user)"
cmake --preset aarch64 >/dev/null
cmake --build build/aarch64 -j"$jobs" >/dev/null
ctest --preset aarch64 -j"$jobs"
echo "== windows build (cross-compiled with MinGW-w64, the tests under wine)"
cmake --preset windows >/dev/null
cmake --build build/windows -j"$jobs" >/dev/null
status=0
ctest --preset windows -j"$jobs" || status=$?
# The wine server of the build's prefix would linger a minute.
tools/wine_run.sh --stop build/windows
((status == 0))
tests/web/run.sh build/release
echo "== a fresh Debian 12 root (the README's first command; the package installed, run and purged)"
tests/fresh_root_test.sh build/release
