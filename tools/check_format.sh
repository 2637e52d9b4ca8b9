#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from what clang-format makes
# of it (the settings are in .clang-format). Skips when clang-format is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "check_format: clang-format not installed, format not checked"
  exit 0
fi
bad=()
while IFS= read -r file; do
  clang-format --dry-run -Werror "$file" 2>/dev/null || bad+=("$file")
done < <(git ls-files '*.cpp' '*.h' '*.inc' | grep -v 'font8x16.inc')
if ((${#bad[@]})); then
  echo "check_format: not formatted (run clang-format -i on them):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "check_format: all files formatted"
