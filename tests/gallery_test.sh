#!/usr/bin/env bash
# The README's gallery is what tools/make_gallery.sh makes now, pixel for
# pixel: the script runs into a scratch folder and every picture is compared
# with the committed one. Usage: gallery_test.sh COMPARE_PICTURES BUILD_DIR OUTPUT_DIR
set -u
compare=$1
build=$2
out=$3
source_dir=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$out"
mkdir -p "$out"
"$source_dir/tools/make_gallery.sh" "$build" "$out" || {
  echo "FAIL: make_gallery.sh failed" >&2
  exit 1
}
failures=0
for committed in "$source_dir"/docs/gallery/*; do
  name=$(basename "$committed")
  if [[ ! -f $out/$name ]]; then
    echo "FAIL: make_gallery.sh no longer makes $name" >&2
    failures=$((failures + 1))
  elif ! "$compare" "$out/$name" "$committed"; then
    echo "FAIL: docs/gallery/$name is stale (run tools/make_gallery.sh; new picture in $out/$name)" >&2
    failures=$((failures + 1))
  fi
done
for made in "$out"/*; do
  [[ -f $source_dir/docs/gallery/$(basename "$made") ]] || {
    echo "FAIL: $(basename "$made") is not in docs/gallery" >&2
    failures=$((failures + 1))
  }
done
((failures == 0)) && echo "gallery: $(find "$out" -mindepth 1 -maxdepth 1 | wc -l) pictures as committed"
exit $((failures > 0))
