#!/usr/bin/env bash
# The README's gallery and the program pages' pictures are what
# tools/make_gallery.sh makes now, pixel for pixel: the script runs into a
# scratch folder and every picture is compared with the committed one. Each
# program page (programs/NAME/README.md) shows only pictures the script
# makes, runs only key scripts its gallery.keys runs (so that each is run
# here), links the web page with those scripts, quotes only code its
# sources have, and is linked from the
# README's table of programs and its "Read more".
# Usage: gallery_test.sh COMPARE_PICTURES BUILD_DIR OUTPUT_DIR
set -u
compare=$1
build=$2
out=$3
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../lib.sh
. "$(dirname "$0")/../lib.sh"  # fail, finish, require
rm -rf "$out"
mkdir -p "$out/gallery" "$out/programs"
"$source_dir/tools/make_gallery.sh" "$build" "$out/gallery" "$out/programs" || {
  fail "make_gallery.sh failed"
  finish
}

# compare_folder COMMITTED MADE: the same pictures in both, pixel for pixel.
compare_folder() {
  local committed=$1 made=$2 file name
  for file in "$committed"/*; do
    [[ -f $file ]] || continue
    name=$(basename "$file")
    if [[ ! -f $made/$name ]]; then
      fail "make_gallery.sh no longer makes ${committed#"$source_dir"/}/$name"
    elif ! "$compare" "$made/$name" "$file"; then
      fail "${committed#"$source_dir"/}/$name is stale (run tools/make_gallery.sh; new picture in $made/$name)"
    fi
  done
  for file in "$made"/*; do
    [[ -f $file ]] || continue
    [[ -f $committed/$(basename "$file") ]] || fail "$(basename "$file") is not in ${committed#"$source_dir"/}"
  done
}

# web_fragment KEYS: the key script as the web page writes it in a link's
# fragment (encodeURIComponent, then + for a space and @ kept).
web_fragment() {
  local keys=$1 i c encoded=
  for ((i = 0; i < ${#keys}; i++)); do
    c=${keys:i:1}
    case $c in
      [A-Za-z0-9_.!~*\'\(\)@-]) encoded+=$c ;;
      ' ') encoded+=+ ;;
      *) encoded+=$(printf '%%%02X' "'$c") ;;
    esac
  done
  printf '%s' "$encoded"
}

compare_folder "$source_dir/docs/gallery" "$out/gallery"
pictures=$(find "$out/gallery" -type f | wc -l)
fence='```'
read_more=$(sed -n '/^## Read more/,/^## /p' "$source_dir/README.md")
for folder in "$source_dir"/programs/*/; do
  folder=${folder%/}
  program=$(basename "$folder")
  compare_folder "$folder/pictures" "$out/programs/$program/pictures"
  pictures=$((pictures + $(find "$out/programs/$program" -type f 2>/dev/null | wc -l)))
  page=$folder/README.md
  [[ -f $page ]] || continue
  # The pictures it shows.
  while read -r picture; do
    [[ -f $folder/$picture && -f $out/programs/$program/$picture ]] ||
      fail "programs/$program/README.md shows $picture, which make_gallery.sh does not make"
  done < <(grep -oE '\(pictures/[^)]*\)|src="pictures/[^"]*"' "$page" | sed -E 's/^\(|^src="|[)"]$//g' | sort -u)
  # The key scripts it runs, and the web page's links to them (each key
  # with a space before it: a script may be empty).
  declare -A scripts=() fragments=()
  while read -r kind name rest; do
    case $kind in
      page-shot) keys=$rest ;;
      page-animation) read -r _ keys <<<"$rest" ;;
      *) continue ;;
    esac
    scripts[" $keys"]=1
    fragments[" $(web_fragment "$keys")"]=1
  done < <(grep -v '^#' "$folder/gallery.keys")
  while IFS= read -r keys; do
    [[ -n ${scripts[" $keys"]:-} ]] ||
      fail "programs/$program/README.md runs --keys '$keys', which is no page-shot or page-animation line of its gallery.keys"
  done < <(grep -oE -- "--keys '[^']*'" "$page" | sed -E "s/^--keys '(.*)'$/\1/")
  while IFS= read -r fragment; do
    [[ -n ${fragments[" $fragment"]:-} ]] ||
      fail "programs/$program/README.md links #$program/$fragment, which is no script of its gallery.keys as the web page writes it"
  done < <(grep -oE "127\.0\.0\.1:8080/#$program/[^ )>\`]*" "$page" | sed "s|^[^#]*#$program/||")
  unset scripts fragments
  # The code it quotes (each line of a cpp block but "...") is in the
  # program's sources as it stands.
  while IFS= read -r quoted; do
    grep -qxF -- "$quoted" <(sed -E 's/^[[:space:]]+|[[:space:]]+$//g' "$folder"/*.cpp "$folder"/*.h) ||
      fail "programs/$program/README.md quotes a line its sources no longer have: $quoted"
  done < <(sed -n "/^${fence}cpp\$/,/^${fence}\$/p" "$page" | sed -E "/^${fence}/d; s/^[[:space:]]+|[[:space:]]+\$//g; /^\$/d; /^\.\.\.\$/d")
  # The links to it.
  grep -E "^\| \`$program\` \|" "$source_dir/README.md" | grep -qF "(programs/$program/README.md)" ||
    fail "the README's table of programs does not link programs/$program/README.md"
  grep -qF "(programs/$program/README.md)" <<<"$read_more" ||
    fail "the README's \"Read more\" does not link programs/$program/README.md"
done
finish "gallery: $pictures pictures as committed"
