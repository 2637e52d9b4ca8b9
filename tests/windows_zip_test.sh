#!/usr/bin/env bash
# The Windows zip: `cpack` makes it with the twelve .exe files, the README and
# the licences; each .exe needs no DLL beyond Windows's own (it is linked
# statically), and a program unpacked from the zip runs under wine to the
# picture of the built one.
# Usage: windows_zip_test.sh BUILD_DIR OUTPUT_DIR
set -u
build=$(cd "$1" && pwd)
out=$2
rm -rf "$out"
mkdir -p "$out"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
wine_run=$(dirname "$0")/../tools/wine_run.sh

(cd "$build" && cpack -G ZIP -B "$out/package" >"$out/cpack.log" 2>&1) || fail "cpack: $(tail -5 "$out/cpack.log")"
zip=$(ls "$out"/package/fractal-screens-*-windows-x86_64.zip 2>/dev/null | head -1)
[[ -n "$zip" ]] || { fail "no zip in $out/package"; exit 1; }
mkdir -p "$out/unpacked"
(cd "$out/unpacked" && cmake -E tar xf "$zip") || fail "the zip does not unpack"
top=$(ls -d "$out"/unpacked/*/ | head -1)

programs=$(cd "$build" && ls ./*.exe | sed 's|^\./||; s|\.exe$||')
[[ $(wc -w <<<"$programs") == 12 ]] || fail "expected 12 programs in $build, found: $programs"
for name in $programs; do
  [[ -f "$top/$name.exe" ]] || fail "the zip has no $name.exe"
done
for doc in README.md LICENSE font8x16.LICENSE; do
  [[ -s "$top/$doc" ]] || fail "the zip has no $doc"
done
# Only the system's own libraries (Windows names them in any case).
if command -v x86_64-w64-mingw32-objdump >/dev/null; then
  for exe in "$top"/*.exe; do
    others=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' |
      grep -v -x -E 'kernel32.dll|user32.dll|gdi32.dll|winmm.dll|msvcrt.dll|advapi32.dll|ws2_32.dll|shell32.dll' || true)
    [[ -z "$others" ]] || fail "$(basename "$exe") needs $others"
  done
fi
# A program from the zip, in a folder of its own: the same picture.
"$wine_run" "$top/julia_filled.exe" --headless --keys '"5" Enter' --screenshot "$out/from-zip.png" </dev/null \
  >/dev/null 2>&1 || fail "julia_filled from the zip: exit status $?"
"$build/julia_filled" --headless --keys '"5" Enter' --screenshot "$out/built.png" </dev/null >/dev/null 2>&1
cmp -s "$out/from-zip.png" "$out/built.png" || fail "julia_filled from the zip: another picture"

((failures == 0)) && echo "windows zip: all checks passed"
exit $((failures > 0))
