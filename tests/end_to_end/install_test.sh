#!/usr/bin/env bash
# The installed programs: `cmake --install` into a scratch prefix and the
# Debian package unpacked into a scratch root (dpkg -x, no root needed) hold
# every program of the build's list, their manual pages (compressed, found by `apropos
# fractal`), desktop entries and icons, and the README with its pictures; an
# installed program runs headless to the same picture as the built one. The
# package is as Debian expects it: lintian finds no error and no warning, its
# programs have the hardening of Debian's own builds. The manual pages are
# clean for man, groff and lexgrog, within 80 columns, and every example in
# them runs.
# Usage: install_test.sh BUILD_DIR OUTPUT_DIR [EMULATOR...]; in a cross
# build the programs run through EMULATOR.
set -u
build=$1
out=$2
shift 2
emulator=("$@")
rm -rf "$out"
mkdir -p "$out"
# shellcheck source=../lib.sh
. "$(dirname "$0")/../lib.sh"  # fail, finish, require

# The build's list of programs (made from the program folders), and a
# manual page for each of them.
programs=$(cat "$build/programs.txt")
pages=$(find "$build/man" -mindepth 1 -maxdepth 1 -printf '%f\n' 2>/dev/null | sed 's/\.1$//' | sort)
[[ -n $programs && $pages == "$(sort <<<"$programs")" ]] ||
  fail "the manual pages in $build/man (${pages//$'\n'/ }) are not the programs' (${programs//$'\n'/ })"
# Each page reads well: man and groff warn of nothing, lexgrog finds its
# NAME line, no line is wider than 80 columns at MANWIDTH=80, the
# DESCRIPTION starts with a capital, and it has EXAMPLES and a SEE ALSO
# naming every other program.
for name in $programs; do
  page=$build/man/$name.1
  MANWIDTH=80 man --warnings -l "$page" >"$out/$name.man" 2>"$out/$name.man-warnings" ||
    fail "$name.1: man -l failed: $(head -3 "$out/$name.man-warnings")"
  [[ -s $out/$name.man-warnings ]] && fail "$name.1: groff warns: $(head -3 "$out/$name.man-warnings")"
  lexgrog "$page" >/dev/null 2>&1 || fail "$name.1: lexgrog finds no NAME line"
  wide=$(awk '{ gsub(/.\b/, "") } length > 80' "$out/$name.man")
  [[ -z $wide && -s $out/$name.man ]] || fail "$name.1: lines wider than 80 columns: $(head -3 <<<"$wide")"
  grep -A1 -x '\.SH DESCRIPTION' "$page" | tail -1 | grep -q '^[A-Z]' || fail "$name.1: DESCRIPTION starts in lower case"
  grep -qx '\.SH EXAMPLES' "$page" || fail "$name.1: no EXAMPLES"
  for other in $programs; do
    [[ $other == "$name" ]] || grep -q "^\.BR $other (1)" "$page" || fail "$name.1: SEE ALSO lacks $other(1)"
  done
done

# Every example of --help (and so of the manual pages) runs, headless, in a
# scratch folder: status 0, nothing on stderr, the files it names written.
# Those that open a window run with --headless added (without keys they end
# at the first wait for a key).
# A build without giflib (the aarch64 cross build) refuses --record-frames:
# its examples that record an animation are said and left out.
mkdir -p "$out/examples"
built=$(cd "$build" && pwd)
gif=true
first_program=$(head -1 <<<"$programs")
probe=$( (cd "$out/examples" && "${emulator[@]}" "$built/$first_program" --headless --record-frames probe.gif) 2>&1) || true
if [[ $probe == *"no GIF support"* ]]; then
  gif=false
  echo "note: this build has no GIF support: the examples with --record-frames are not run"
fi
rm -f "$out/examples/probe.gif"
for name in $programs; do
  while IFS= read -r command; do
    eval "words=($command)"
    [[ ${words[0]} == "$name" ]] || fail "$name --help: an example that runs ${words[0]}: $command"
    [[ $gif == false && " ${words[*]} " == *" --record-frames "* ]] && continue
    [[ " ${words[*]} " == *" --headless "* ]] || words=("${words[0]}" --headless "${words[@]:1}")
    (cd "$out/examples" && "${emulator[@]}" "$built/$name" "${words[@]:1}") 2>"$out/examples.err"
    status=$?
    [[ $status == 0 && ! -s $out/examples.err ]] ||
      fail "the example $command: status $status, $(head -3 "$out/examples.err")"
    for ((i = 1; i + 1 < ${#words[@]}; i++)); do
      case ${words[i]} in --screenshot | --record-frames | --record-keys | --text-dump)
        file=${words[i + 1]//%d/1}
        [[ -f $out/examples/$file ]] || fail "the example $command wrote no $file"
        ;;
      esac
    done
  done < <("${emulator[@]}" "$build/$name" --help | awk '
    /^Examples:$/ { on = 1; next }
    on && /^  [^ ]/ {
      command = substr($0, 3)
      while (command ~ /\\$/ && (getline next_line) > 0) command = substr(command, 1, length(command) - 1) substr(next_line, 5)
      print command
    }')
  grep -q "^Examples:$" < <("${emulator[@]}" "$build/$name" --help) || fail "$name --help: no examples"
done

# One of them runs, installed, to the picture the built one draws (with an
# empty key script each ends at its first wait for a key).
sample=$(head -1 <<<"$programs")

# check_tree ROOT PREFIX: the files of an installed tree, and a run from it.
check_tree() {
  local root=$1 prefix=$2 name
  for name in $programs; do
    [[ -x $root$prefix/bin/$name ]] || fail "$root: no $prefix/bin/$name"
    zcat "$root$prefix/share/man/man1/$name.1.gz" 2>/dev/null | grep -A1 '^\.SH NAME' | grep -q "^$name .*fractal" ||
      fail "$root: no manual page $name.1.gz with the word fractal in its NAME line"
    { grep -qx "Exec=$name" "$root$prefix/share/applications/$name.desktop" 2>/dev/null &&
      grep -qx "Icon=$name" "$root$prefix/share/applications/$name.desktop" &&
      grep -qx "Categories=Graphics;Education;" "$root$prefix/share/applications/$name.desktop"; } ||
      fail "$root: no desktop entry $name.desktop running $name with its icon, in Graphics and Education"
    for size in 48 128 256; do
      # A PNG's width and height are the big-endian words at bytes 16 and 20.
      [[ $(od -An -tx1 -j16 -N8 "$root$prefix/share/icons/hicolor/${size}x$size/apps/$name.png" 2>/dev/null | tr -d ' \n') == \
        "$(printf '%08x%08x' "$size" "$size")" ]] || fail "$root: no $size x $size icon $name.png"
    done
  done
  zcat "$root$prefix/share/man/man1/$sample.1.gz" | grep -q -- 'headless' || fail "$root: $sample.1 lacks the options of --help"
  # The pictures the installed README shows are beside it.
  local picture doc=$root$prefix/share/doc/fractal-screens
  while read -r picture; do
    [[ -s $doc/$picture ]] || fail "$root: the README's $picture is not installed"
  done < <(grep -o 'docs/gallery/[A-Za-z0-9_.-]*\.\(png\|gif\)' "$doc/README.md" | sort -u)
  # So are the program pages it links, and the pictures they show.
  local page
  while read -r page; do
    [[ -s $doc/$page ]] || fail "$root: the README's $page is not installed"
    while read -r picture; do
      [[ -s $(dirname "$doc/$page")/$picture ]] || fail "$root: $page's $picture is not installed"
    done < <(grep -o 'pictures/[A-Za-z0-9_.-]*\.\(png\|gif\)' "$doc/$page" | sort -u)
  done < <(grep -o 'programs/[A-Za-z0-9_]*/README\.md' "$doc/README.md" | sort -u)
  # man-db's apropos, on an index of the installed pages alone.
  if command -v mandb >/dev/null && command -v apropos >/dev/null; then
    mandb -q -c "$root$prefix/share/man" >/dev/null 2>&1
    local found
    found=$(apropos -M "$root$prefix/share/man" fractal 2>/dev/null | wc -l)
    [[ $found == $(wc -w <<<"$programs") ]] || fail "$root: apropos fractal finds $found pages, not $(wc -w <<<"$programs")"
  fi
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
  deb=$(find "$out/package" -maxdepth 1 -name '*.deb' 2>/dev/null | head -1)
  if [[ -n $deb ]]; then
    dpkg-deb -x "$deb" "$out/root" || fail "dpkg-deb -x $deb failed"
    check_tree "$out/root" /usr
    depends=$(dpkg-deb -f "$deb" Depends)
    [[ $depends == *libpng16-16* ]] || fail "package Depends lacks libpng: $depends"
    # The programs carry their own C++ library; the window module, where the
    # build has one, takes the shared one.
    if [[ -n $(find "$out/root" -name 'fractal-screens-window.so' -print -quit) ]]; then
      [[ $depends == *libstdc++6* ]] || fail "package Depends lacks libstdc++ for the window module: $depends"
    fi
    { grep -q '^License: OFL-1.1' "$out/root/usr/share/doc/fractal-screens/copyright" &&
      grep -q '^License: Expat' "$out/root/usr/share/doc/fractal-screens/copyright"; } ||
      fail "the copyright file does not name the glyphs' licence and the code's"
    if command -v lintian >/dev/null; then
      # As root lintian says it would rather not be; that line is no finding.
      lintian "$deb" 2>&1 | grep -v '^running with root privileges' >"$out/lintian.log" || true
      grep -q '^[EW]: ' "$out/lintian.log" && fail "lintian: $(grep '^[EW]: ' "$out/lintian.log" | head -10)"
    else
      echo "install test: lintian missing, the package not linted"
    fi
    # Hardening, where this build has it (dpkg-buildflags): read-only
    # relocations bound at start in every program, the stack protector
    # and the fortified calls somewhere among them.
    if grep -q '^HARDENING_APPLIED:INTERNAL=ON' "$build/CMakeCache.txt" && command -v readelf >/dev/null; then
      symbols=
      for name in $programs; do
        binary=$out/root/usr/bin/$name
        { readelf -lW "$binary" | grep -q GNU_RELRO && readelf -dW "$binary" | grep -q 'BIND_NOW\|FLAGS.*NOW'; } ||
          fail "$name: not linked with -z relro -z now"
        symbols+=$(readelf --dyn-syms -W "$binary" | awk '{ print $8 }')$'\n'
      done
      grep -q '^__stack_chk_fail' <<<"$symbols" || fail "no program has the stack protector"
      grep -q '^__[a-z]*_chk' <<<"${symbols//__stack_chk_fail/}" || fail "no program calls a fortified function"
    fi
  else
    fail "cpack made no .deb"
  fi
else
  echo "install test: dpkg-deb or cpack missing, package not checked"
fi

finish "install: all checks passed"
