#!/bin/sh
# Which headers a source and its own folder's headers include themselves, as
# the compiler finds them (its -H tree): each must lie in the source's
# folder, in one of the folders given (or be a file given there: a header
# the build includes into every source), or be the C++ standard library's.
# Prints every one that does not, and fails.
#
#   direct_includes.sh COMPILER "FLAGS" "FOLDER..." SOURCE...
set -u
compiler=$1
flags=$2
folders=$3
shift 3

# The -H tree of a source, as lines "INCLUDER HEADER" in the file $2: the
# includer of a header n dots deep is the last header n - 1 deep (the
# source at 1). Fails with the compiler's messages if the source does not
# compile.
tree() {
  # shellcheck disable=SC2086 # the flags are words
  if ! "$compiler" $flags -x c++ -H -fsyntax-only "$1" 2>"$2.raw"; then
    cat "$2.raw"
    rm -f "$2.raw"
    return 1
  fi
  awk -v source="$1" '
    BEGIN { at[0] = source }
    /^\.+ / { depth = index($0, " ") - 1; at[depth] = $2; print at[depth - 1], $2 }' "$2.raw" >"$2"
  rm -f "$2.raw"
}

scratch=${TMPDIR:-/tmp}/direct_includes_$$
trap 'rm -f "$scratch".*' EXIT

# The standard library's folder: where the compiler finds <vector>.
echo '#include <vector>' >"$scratch.cpp"
tree "$scratch.cpp" "$scratch.tree" || exit 2
vector=$(awk 'NR == 1 { print $2 }' "$scratch.tree")
if [ -z "$vector" ]; then
  echo "the compiler's -H tree names no <vector>: $compiler $flags"
  exit 2
fi
library=$(dirname "$(realpath "$vector")")

inside() {  # PATH FOLDER...
  path=$1
  shift
  for folder in "$@"; do
    case $path in "$(realpath "$folder")" | "$(realpath "$folder")"/*) return 0 ;; esac
  done
  return 1
}

status=0
for source in "$@"; do
  own=$(dirname "$(realpath "$source")")
  if ! tree "$source" "$scratch.tree"; then
    echo "$source does not compile"
    exit 2
  fi
  while read -r includer header; do
    inside "$(realpath "$includer")" "$own" || continue
    place=$(realpath "$header")
    # shellcheck disable=SC2086 # the folders are words
    if ! inside "$place" "$own" $folders "$library"; then
      echo "$source: $(realpath "$includer") includes a header outside its reach: $place"
      status=1
    fi
  done <"$scratch.tree"
done
exit $status
