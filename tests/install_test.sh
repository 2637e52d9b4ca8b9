#!/usr/bin/env bash
# The installed programs: `cmake --install` into a scratch prefix and the
# Debian package unpacked into a scratch root (dpkg -x, no root needed) hold
# every program of the build's list and its manual page, and an installed
# program runs headless to the same picture as the built one.
# Usage: install_test.sh BUILD_DIR OUTPUT_DIR [EMULATOR...]; in a cross
# build the programs run through EMULATOR.
set -u
build=$1
out=$2
shift 2
emulator=("$@")
rm -rf "$out"
mkdir -p "$out"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The build's list of programs (made from the program folders), and a
# manual page for each of them.
programs=$(cat "$build/programs.txt")
pages=$(ls "$build"/man 2>/dev/null | sed 's/\.1$//')
[[ -n $programs && $pages == "$(sort <<<"$programs")" ]] ||
  fail "the manual pages in $build/man ($(echo $pages)) are not the programs' ($(echo $programs))"
# One of them runs, installed, to the picture the built one draws (with an
# empty key script each ends at its first wait for a key).
sample=$(head -1 <<<"$programs")

# check_tree ROOT PREFIX: the files of an installed tree, and a run from it.
check_tree() {
  local root=$1 prefix=$2 name
  for name in $programs; do
    [[ -x $root$prefix/bin/$name ]] || fail "$root: no $prefix/bin/$name"
    grep -q '^\.SH NAME' "$root$prefix/share/man/man1/$name.1" 2>/dev/null || fail "$root: no manual page $name.1"
  done
  grep -q -- 'headless' "$root$prefix/share/man/man1/$sample.1" || fail "$root: $sample.1 lacks the options of --help"
  "${emulator[@]}" "$root$prefix/bin/$sample" --headless --keys '' --screenshot "$root/sample.png" ||
    fail "$root: $sample ended with status $?"
  cmp -s "$root/sample.png" "$out/built-sample.png" || fail "$root: $sample's picture differs from the built one's"
  # The window back end, where the build makes one, is found from the
  # installed program: without a display it says so, not that it is missing.
  if [[ -f $build/fractal-screens-window.so ]]; then
    env -u DISPLAY -u WAYLAND_DISPLAY "$root$prefix/bin/$sample" >/dev/null 2>"$root/window.err" </dev/null
    grep -q 'no display' "$root/window.err" || fail "$root: the window back end: $(cat "$root/window.err")"
  fi
}

"${emulator[@]}" "$build/$sample" --headless --keys '' --screenshot "$out/built-sample.png" || fail "built $sample failed"

cmake --install "$build" --prefix "$out/prefix" >"$out/install.log" 2>&1 || fail "cmake --install failed: $(tail -3 "$out/install.log")"
check_tree "$out/prefix" ""

if command -v dpkg-deb >/dev/null && command -v cpack >/dev/null; then
  cpack --config "$build/CPackConfig.cmake" -B "$out/package" >"$out/cpack.log" 2>&1 || fail "cpack failed: $(tail -3 "$out/cpack.log")"
  deb=$(ls "$out"/package/*.deb 2>/dev/null | head -1)
  if [[ -n $deb ]]; then
    dpkg-deb -x "$deb" "$out/root" || fail "dpkg-deb -x $deb failed"
    check_tree "$out/root" /usr
    depends=$(dpkg-deb -f "$deb" Depends)
    [[ $depends == *libpng16-16* && $depends == *libstdc++6* ]] || fail "package Depends lacks libpng or libstdc++: $depends"
  else
    fail "cpack made no .deb"
  fi
else
  echo "install test: dpkg-deb or cpack missing, package not checked"
fi

((failures == 0)) && echo "install: all checks passed"
exit $((failures > 0))
