#!/usr/bin/env bash
# Adding a program is adding its folder: a scratch copy of the tree gets a
# copy of a small program's folder under a new name (its code, its tests and
# golden frames, its files and names renamed, nothing else edited), is
# built, and the new program is then in `./run.sh --help`, in the build's
# list, runs (drawing what the program it was copied from draws), has its
# --help and manual page, is installed, is in the fuzz driver's list and in
# the gallery, and its unit tests and golden frames are found and pass; with
# --web, also in the web page's module (run under node through the page's
# test hook).
#
#   add_program_test.sh SOURCE_DIR OUTPUT_DIR [--web]
#
# The native build is a release build of the programs, the manual pages, the
# fuzz driver and the unit tests only (no window port).
set -u
source_dir=$(cd "$1" && pwd)
out=$2
web=${3:-}
from=mandelbrot_bands
new=added_program
# The names of their test suites.
camel() { sed -E 's/(^|_)([a-z])/\U\2/g' <<<"$1"; }
from_suite=$(camel "$from")
new_suite=$(camel "$new")
jobs=$(nproc)
((jobs > 8)) && jobs=8
# shellcheck source=../lib.sh
. "$(dirname "$0")/../lib.sh"  # fail, finish, require

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
tree=$out/tree
mkdir -p "$tree"
# The tree as it stands, without build folders and downloaded modules.
tar -C "$source_dir" --exclude=./build --exclude=./.git --exclude=node_modules --exclude=./fuzz-output -cf - . |
  tar -C "$tree" -xf -
before=$(cd "$tree" && find . -type f -exec md5sum {} + | sort)

# Step 1-3 of "Adding a program" (docs/architecture.md): the folder copied,
# its files and names renamed (in every text file of it, its tests in
# tests/ and golden frames in golden/ too; the pictures stay as they are).
cp -r "$tree/programs/$from" "$tree/programs/$new"
while IFS= read -r file; do
  grep -Iq . "$file" && sed -i "s/$from/$new/g; s/$from_suite/$new_suite/g" "$file"
  base=$(basename "$file")
  [[ $base == $from* ]] && mv "$file" "$(dirname "$file")/${new}${base#"$from"}"
done < <(find "$tree/programs/$new" -type f)
after=$(cd "$tree" && find . -type f ! -path "./programs/$new/*" -exec md5sum {} + | sort)
[[ $before == "$after" ]] || fail "a file outside programs/$new/ changed"
[[ -f $tree/programs/$new/tests/${new}_test.cpp && -f $tree/programs/$new/golden/whole.keys ]] ||
  fail "the copy lacks its tests or its golden frame: $(cd "$tree/programs/$new" && find . -type f | sort | tr '\n' ' ')"

# Listed with the summary of its About, the one of the program it copies.
listed=$("$tree/run.sh" --help)
summary=$(sed -n "s/^  $from  *//p" <<<"$listed")
if [[ -z $summary ]] || ! grep -qxF "  $(printf '%-22s' "$new") $summary" <<<"$listed"; then
  fail "./run.sh --help does not list $new with its summary \"$summary\""
fi

if [[ $web != --web ]]; then
  build=$tree/build/release
  {
    cmake -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DWERROR=ON -DWITH_SDL=OFF &&
      mapfile -t names <"$build/programs.txt" &&
      cmake --build "$build" -j"$jobs" --target "${names[@]}" manual_pages fuzz_key_scripts unit_tests golden_compare
  } >"$out/build.log" 2>&1 || {
    fail "the build failed: $(tail -20 "$out/build.log")"
    finish
  }
  grep -qx "$new" "$build/programs.txt" || fail "$new is not in the build's list"
  # The same code as the program it was copied from: the same picture.
  "$build/$new" --headless --keys x --screenshot "$out/new.png" || fail "$new ended with status $?"
  "$build/$from" --headless --keys x --screenshot "$out/from.png" || fail "$from ended with status $?"
  cmp -s "$out/new.png" "$out/from.png" || fail "$new does not draw what $from draws"
  "$build/$new" --help | grep -q "^$new: " || fail "$new --help does not name it"
  grep -q '^\.SH NAME' "$build/man/$new.1" 2>/dev/null || fail "no manual page $new.1"
  DESTDIR=$out/root cmake --install "$build" --prefix /usr >"$out/install.log" 2>&1 ||
    fail "cmake --install failed: $(tail -3 "$out/install.log")"
  [[ -x $out/root/usr/bin/$new ]] || fail "the install has no bin/$new"
  [[ -f $out/root/usr/share/man/man1/$new.1.gz ]] || fail "the install has no manual page $new.1.gz"
  [[ -f $out/root/usr/share/applications/$new.desktop && -f $out/root/usr/share/icons/hicolor/48x48/apps/$new.png ]] ||
    fail "the install has no desktop entry or icon for $new"
  "$build/tests/fuzz_key_scripts" "$build" --list | grep -qx "$new" || fail "the fuzz driver does not list $new"
  "$build/tests/fuzz_key_scripts" "$build" --program "$new" --runs 3 --seconds 120 --out "$out/fuzz" \
    >"$out/fuzz.log" 2>&1 || fail "the fuzz driver does not take $new: $(tail -3 "$out/fuzz.log")"
  "$tree/tools/make_gallery.sh" "$build" "$out/gallery" >"$out/gallery.log" 2>&1 ||
    fail "make_gallery.sh failed: $(tail -3 "$out/gallery.log")"
  cmp -s "$out/gallery/$new.png" "$out/gallery/$from.png" || fail "the gallery lacks $new's picture"
  # Its unit tests, from its folder, are in the unit tests (as many as the
  # program it copies has) and pass.
  unit_tests=$build/tests/unit_tests
  listed() { "$unit_tests" --gtest_list_tests --gtest_filter="$1.*" | grep -c '^  ' || true; }
  new_cases=$(listed "$new_suite")
  from_cases=$(listed "$from_suite")
  ((new_cases > 0 && new_cases == from_cases)) ||
    fail "the unit tests hold $new_cases cases of $new_suite, $from_cases of $from_suite"
  "$unit_tests" --gtest_filter="$new_suite.*" >"$out/unit_tests.log" 2>&1 ||
    fail "$new's unit tests failed: $(grep -m5 FAILED "$out/unit_tests.log")"
  # Its golden frames, from its folder, are tests of their own and pass.
  golden=$(ctest --test-dir "$build" -N -R "^golden/$new/" | grep -c 'Test *#' || true)
  ((golden > 0)) || fail "no golden frame test of $new"
  ctest --test-dir "$build" -R "^golden/$new/" >"$out/golden.log" 2>&1 ||
    fail "$new's golden frames failed: $(tail -5 "$out/golden.log")"
else
  # The web page's module, under node through the page's test hook.
  (cd "$tree" && cmake --preset web-single >"$out/web.log" 2>&1 &&
    cmake --build build/web-single -j"$jobs" >>"$out/web.log" 2>&1) || {
    fail "the web module's build failed: $(tail -20 "$out/web.log")"
    finish
  }
  node "$source_dir/tests/web/module_hook.js" "$tree/build/web-single/page" "$new" x "$from" x >"$out/hook.txt" \
    2>"$out/hook.err" || fail "the page's module under node failed: $(tail -5 "$out/hook.err")"
  grep -q "^{\"programs\":\[.*\"$new\"" "$out/hook.txt" || fail "the page's module does not list $new"
  new_run=$(grep "^{\"name\":\"$new\"" "$out/hook.txt")
  from_run=$(grep "^{\"name\":\"$from\"" "$out/hook.txt")
  [[ $new_run == *'"status":0,'* ]] || fail "the page's module: $new did not end with status 0"
  [[ -n $new_run && ${new_run#*\"screen\"} == "${from_run#*\"screen\"}" ]] ||
    fail "the page's module: $new does not draw what $from draws"
fi
finish "add a program: all checks passed"
