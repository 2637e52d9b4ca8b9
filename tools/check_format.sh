#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from what clang-format makes
# of it (the settings are in .clang-format), or when shellcheck finds anything
# in a shell script of the repository (a *.sh file or a file starting with a
# shell's #! line; the settings are in .shellcheckrc). A missing tool is a skip:
# the checks of the tools present are made, then one line "SKIP: ..." and exit
# status 77, unless one of them failed (status 1).
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
failed=0
# One version of clang-format, the same on Debian 12 and 13: versions differ
# in how they break lines and place braces, so a tree formatted by one fails
# the check of another.
clang_format=${CLANG_FORMAT:-clang-format-19}

# The repository's files: git's list in a clone; in a tree without git's
# records (an archive of it, as the fresh roots test) every file but the
# builds' and the installed node modules.
repository_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files
  else
    find . \( -path ./build -o -path ./.git -o -name node_modules \) -prune -o -type f -print | sed 's|^\./||' | sort
  fi
}

if command -v "$clang_format" >/dev/null; then
  bad=()
  while IFS= read -r file; do
    "$clang_format" --dry-run -Werror "$file" 2>/dev/null || bad+=("$file")
  done < <(repository_files | grep -E '\.(cpp|h|inc)$' | grep -v 'font8x16.inc')
  if ((${#bad[@]})); then
    echo "check_format: not formatted (run $clang_format -i on them):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    failed=1
  else
    echo "check_format: all C++ files formatted"
  fi
else
  missing+=("$clang_format")
fi

if command -v shellcheck >/dev/null; then
  scripts=()
  while IFS= read -r file; do
    [[ -f $file ]] || continue
    if [[ $file == *.sh ]] || head -1 "$file" | grep -qE '^#!.*[/ ](ba|da|k)?sh\b'; then
      scripts+=("$file")
    fi
  done < <(repository_files)
  if ((${#scripts[@]} == 0)); then
    echo "check_format: no shell script found" >&2
    failed=1
  elif shellcheck "${scripts[@]}" >&2; then
    echo "check_format: ${#scripts[@]} shell scripts clean of shellcheck's findings"
  else
    echo "check_format: shellcheck's findings above (in ${#scripts[@]} shell scripts)" >&2
    failed=1
  fi
else
  missing+=(shellcheck)
fi

((failed == 0)) || exit 1
if ((${#missing[@]})); then
  what=${missing[0]}
  ((${#missing[@]} == 1)) || what="${missing[0]} and ${missing[1]}"
  echo "SKIP: check_format: $what not installed, not checked (tools/setup.sh test installs them)"
  exit 77
fi
