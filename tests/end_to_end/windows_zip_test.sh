#!/usr/bin/env bash
# The Windows zip: `cpack` makes it with the twelve .exe files, a README for
# Windows whose links name files of the zip, and the licences; each .exe needs no DLL beyond Windows's own (it is linked
# statically), and a program unpacked from the zip runs under wine to the
# picture of the built one.
# Usage: windows_zip_test.sh BUILD_DIR OUTPUT_DIR
set -u
build=$(cd "$1" && pwd)
out=$2
rm -rf "$out"
mkdir -p "$out"
# shellcheck source=../lib.sh
. "$(dirname "$0")/../lib.sh"  # fail, finish, require
wine_run=$(dirname "$0")/../../tools/wine_run.sh

(cd "$build" && cpack -G ZIP -B "$out/package" >"$out/cpack.log" 2>&1) || fail "cpack: $(tail -5 "$out/cpack.log")"
zip=$(find "$out/package" -maxdepth 1 -name 'fractal-screens-*-windows-x86_64.zip' 2>/dev/null | head -1)
[[ -n "$zip" ]] || { fail "no zip in $out/package"; exit 1; }
mkdir -p "$out/unpacked"
(cd "$out/unpacked" && cmake -E tar xf "$zip") || fail "the zip does not unpack"
top=$(find "$out/unpacked" -mindepth 1 -maxdepth 1 -type d | head -1)

programs=$(find "$build" -maxdepth 1 -name '*.exe' -printf '%f\n' | sed 's/\.exe$//' | sort)
[[ $(wc -w <<<"$programs") == 12 ]] || fail "expected 12 programs in $build, found: $programs"
for name in $programs; do
  [[ -f "$top/$name.exe" ]] || fail "the zip has no $name.exe"
done
for doc in README.txt LICENSE font8x16.LICENSE; do
  [[ -s "$top/$doc" ]] || fail "the zip has no $doc"
done
# The README is Windows's own, plain text for Notepad (CR LF line ends); the
# source tree's README.md, with its links into docs/, stays out.
[[ ! -e "$top/README.md" ]] || fail "the zip has the source tree's README.md"
readme=$top/README.txt
if [[ -s $readme ]]; then
  [[ $(grep -c $'\r$' "$readme") == $(wc -l <"$readme") ]] || fail "README.txt: lines that do not end in CR LF"
  grep -q '@[A-Z_]*@' "$readme" && fail "README.txt: a configure variable left in it: $(grep -o '@[A-Z_]*@' "$readme" | head -1)"
  # Every relative link names a file of the zip: a Markdown link or picture,
  # an HTML src or href, a path with a slash (not an address), a document's
  # name (*.txt, *.md, *.html, LICENSE) and a program's (lower-case *.exe).
  text=$(tr -d '\r' <"$readme")
  links() {
    grep -oE '\]\([^)]+\)|(src|href)="[^"]+"' <<<"$text" | sed -E 's/^\]\(//; s/\)$//; s/^(src|href)="//; s/"$//'
    grep -oE '[^[:space:]]+' <<<"$text" | grep -vE '^[("]*[a-z]+://' | sed -E "s/^.*\]\(//; s/^[(\"'<]+//; s/[).,;:\"'>]+\$//" |
      grep -E '^[A-Za-z0-9_.-]*/[A-Za-z0-9_./-]*$|\.(txt|md|html)$|^([A-Za-z0-9_.-]+\.)?LICENSE$|^[a-z0-9_]+\.exe$'
  }
  while IFS= read -r link; do
    [[ -e "$top/$link" ]] || fail "README.txt names $link, which the zip does not hold"
  done < <(links | sed -E 's|^\./||; s|#.*||' | grep -v '^$' | sort -u)
fi
# Only the system's own libraries (Windows names them in any case).
if command -v x86_64-w64-mingw32-objdump >/dev/null; then
  for exe in "$top"/*.exe; do
    others=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr '[:upper:]' '[:lower:]' |
      grep -v -x -E 'kernel32.dll|user32.dll|gdi32.dll|winmm.dll|msvcrt.dll|advapi32.dll|ws2_32.dll|shell32.dll' || true)
    [[ -z "$others" ]] || fail "$(basename "$exe") needs $others"
  done
fi
# A program from the zip, in a folder of its own: the same picture.
"$wine_run" "$top/julia_filled.exe" --headless --keys '"5" Enter' --screenshot "$out/from-zip.png" </dev/null \
  >/dev/null 2>&1 || fail "julia_filled from the zip: exit status $?"
"$build/julia_filled" --headless --keys '"5" Enter' --screenshot "$out/built.png" </dev/null >/dev/null 2>&1
cmp -s "$out/from-zip.png" "$out/built.png" || fail "julia_filled from the zip: another picture"

finish "windows zip: all checks passed"
