#!/usr/bin/env bash
# Makes a program's desktop entry (for the desktop's menu: Graphics,
# Education) from its --help text: the name from the program's, the comment
# from the first sentence of its description, as the manual page's NAME line.
# Usage: tools/make_desktop.sh PROGRAM_EXECUTABLE OUTPUT.desktop
set -euo pipefail
program=$1
out=$2
name=$(basename "$program")
# The paragraph after the usage line, up to its first sentence's end.
help=$(${EMULATOR:-} "$program" --help)
summary=$(awk 'NR > 1 && /^$/ { exit } NR > 1 { printf "%s%s", sep, $0; sep = " " }' <<<"$help" |
  sed -e "s/^$name: //" -e 's/\. .*//' -e 's/\.$//')
title=$(tr _ ' ' <<<"$name")
cat >"$out" <<END
[Desktop Entry]
Type=Application
Name=${title^}
Comment=${summary^}
Exec=$name
Icon=$name
Terminal=false
Categories=Graphics;Education;
Keywords=fractal;
END
