#!/usr/bin/env bash
# Makes a program's manual page from its --help text, so that the two say
# the same. Usage: tools/make_man.sh PROGRAM_EXECUTABLE OUTPUT.1 [VERSION]
#
# The --help text is read as: a "usage:" line, a paragraph about the program
# (its first sentence is the page's NAME line, where `apropos fractal` finds
# it), then sections that start
# with a heading at the left margin ending in ":" (or "):"), shown as they
# stand, blank for blank.
set -euo pipefail
program=$1
out=$2
version=${3:-}
name=$(basename "$program")
help=$(${EMULATOR:-} "$program" --help)

# roff: a backslash is \e, a line may not start with . or '
escape() { sed -e 's/\\/\\e/g' -e "s/^\([.']\)/\\\\\&\1/" -e 's/-/\\-/g'; }

upper=$(tr '[:lower:]' '[:upper:]' <<<"$name")
echo ".TH $upper 1 \"\" \"fractal screens $version\" \"User Commands\"" >"$out"
escape <<<"$help" | awk -v name="$(escape <<<"$name")" '
  NR == 1 { usage = $0; sub(/^usage: /, "", usage); next }
  !sections && /^[^ ].*:$/ { sections = 1 }
  !sections { intro = intro (intro == "" ? "" : " ") $0; next }
  /^[^ ].*:$/ {
    if (open) print ".fi"
    heading = toupper($0)
    sub(/:$/, "", heading)
    sub(/ \(.*\)$/, "", heading)
    if (!started) head()
    print ".SH " heading
    print ".nf"
    open = started = 1
    next
  }
  /^$/ { next }
  { print }
  function head(  about, summary) {
    about = intro
    sub("^" name ": ", "", about)
    summary = about
    if (match(summary, /\. /)) summary = substr(summary, 1, RSTART)
    sub(/\.$/, "", summary)
    print ".SH NAME"
    print name " \\- " summary " (fractal screens)"
    print ".SH SYNOPSIS"
    print ".B " usage
    print ".SH DESCRIPTION"
    print about
  }
  END { if (!started) head(); if (open) print ".fi" }' >>"$out"
