#!/usr/bin/env bash
# The arrows between the layers, as the code draws them and as
# docs/architecture.md states them: every #include "display/..." (or
# "programs/...") line of a source in a layer's folder, from the folder the
# file is in to the folder of the header it finds (in the layers' include
# folders), against the lines "FROM -> TO" of the document's fenced block
# marked `arrows`. Prints each arrow the code has and the document does not
# state, and each it states that no include makes, and fails.
#
#   architecture_arrows.sh ROOT [DOCUMENT]     (DOCUMENT: ROOT/docs/architecture.md)
set -u
root=${1:?usage: architecture_arrows.sh ROOT [DOCUMENT]}
document=${2:-$root/docs/architecture.md}
[[ $document == /* ]] || document=$PWD/$document
cd "$root" || exit 2

# Where the layers keep the headers they let others include.
include_folders=(display/numbers/include display/core/include display/core/host_include display/core/port_include
  display/ports/include display/host/include)

# The layer of a file: the folder that is one (empty: none).
layer_of() {
  case $1 in
    display/ports/include/*) echo display/ports/include ;;
    display/ports/*/*)
      local rest=${1#display/ports/}
      echo "display/ports/${rest%%/*}"
      ;;
    display/numbers/* | display/core/* | display/host/*)
      local rest=${1#display/}
      echo "display/${rest%%/*}"
      ;;
    programs/*/tests/*) echo "" ;; # a program's tests: tests include anything public
    programs/*) echo programs ;;
    web/*) echo web ;;
    *) echo "" ;;
  esac
}

layer_folders=()
for folder in display programs web; do
  if [[ -d $folder ]]; then layer_folders+=("$folder"); fi
done
if [[ ${#layer_folders[@]} -eq 0 ]]; then
  echo "$root holds none of display/, programs/, web/"
  exit 2
fi

status=0
code_arrows=$(mktemp)
trap 'rm -f "$code_arrows"' EXIT
while IFS= read -r -d '' file; do
  from=$(layer_of "$file")
  [[ -z $from ]] && continue
  while IFS= read -r header; do
    to=""
    if [[ $header == programs/* ]]; then
      to=programs
    else
      for folder in "${include_folders[@]}"; do
        if [[ -f $folder/$header ]]; then
          to=$(layer_of "$folder/$header")
          break
        fi
      done
    fi
    if [[ -z $to ]]; then
      echo "$file includes $header, which no layer's include folder holds"
      status=1
    elif [[ $to != "$from" ]]; then
      echo "$from -> $to	$file includes $header" >>"$code_arrows"
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\(\(display\|programs\)\/[^"]*\)".*/\1/p' "$file")
done < <(find "${layer_folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) -print0 | sort -z)

if [[ ! -f $document ]]; then
  echo "no document $document"
  exit 2
fi
stated=$(awk '/^```arrows[[:space:]]*$/ { inside = 1; next } inside && /^```/ { inside = 0 } inside' "$document" |
  sed 's/#.*//; s/^[[:space:]]*//; s/[[:space:]]*$//; s/[[:space:]]*->[[:space:]]*/ -> /' | grep -v '^$' | sort -u)
if [[ -z $stated ]]; then
  echo "$document states no arrows (a fenced block marked arrows, a line FROM -> TO each)"
  exit 1
fi
drawn=$(cut -f1 "$code_arrows" | sort -u)
while IFS= read -r arrow; do
  [[ -z $arrow ]] && continue
  if ! grep -qxF -- "$arrow" <<<"$stated"; then
    echo "$document has no arrow $arrow, which the code draws: $(grep -F -- "$arrow	" "$code_arrows" | head -1 | cut -f2)"
    status=1
  fi
done <<<"$drawn"
while IFS= read -r arrow; do
  if ! grep -qxF -- "$arrow" <<<"$drawn"; then
    echo "$document has the arrow $arrow, which no include in the code draws"
    status=1
  fi
done <<<"$stated"
exit $status
