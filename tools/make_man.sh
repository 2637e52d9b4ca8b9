#!/usr/bin/env bash
# Makes a program's manual page from its --help text, so that the two say
# the same. Usage:
#   tools/make_man.sh PROGRAM_EXECUTABLE OUTPUT.1 [VERSION [PROGRAM_LIST]]
# PROGRAM_LIST is the build's list of programs (programs.txt), one a line:
# the others are the page's SEE ALSO.
#
# The --help text is read as: a "usage:" line, a paragraph about the program
# (its first sentence is the page's NAME line, where `apropos fractal` finds
# it; the paragraph is the DESCRIPTION), then blocks after blank lines. A
# block whose first line stands at the left margin and ends in ":" (or
# "):") is a section, named by that line; one whose lines at the margin end
# in ":" after more than one line is a section named by its first words
# (up to " (") that keeps those lines as its first paragraph. In a section:
#   "  TAG   text", text continued at a deeper indent   a tagged paragraph
#   "  TAG" alone, its text on the lines at 6 or more   the same
#   other lines at 2 (or at the margin)                 a filled paragraph
#   lines at 3 to 5 after a paragraph                   shown as they stand
# and in the section "Examples:" each command at 2 (continued at 4 after a
# backslash) is shown as it stands, its text (at 6) filled below it,
# so that the page fills its lines to the reader's width (at 80 columns no
# line is wider).
set -euo pipefail
program=$1
out=$2
version=${3:-}
list=${4:-}
name=$(basename "$program")
help=$(${EMULATOR:-} "$program" --help)

# roff: a backslash is \e, a minus \- (the awk below keeps a line from
# starting with . or ')
escape() { sed -e 's/\\/\\e/g' -e 's/-/\\-/g'; }

upper=$(tr '[:lower:]' '[:upper:]' <<<"$name")
{
  echo ".TH $upper 1 \"\" \"fractal screens $version\" \"User Commands\""
  # Left-aligned, no hyphenation: option names and commands stay whole.
  echo ".ad l"
  echo ".nh"
} >"$out"
escape <<<"$help" | awk -v name="$(escape <<<"$name")" '
  function emit(s) {
    if (s ~ /^[.\047]/) s = "\\&" s
    print s
  }
  function indent_of(s) { match(s, /^ */); return RLENGTH }
  function stripped(s) { sub(/^ +/, "", s); return s }
  function heading(s) {
    s = toupper(s)
    sub(/:$/, "", s)
    sub(/ \(.*$/, "", s)
    return s
  }
  { line[++n] = $0 }
  END {
    usage = line[1]
    sub(/^usage: /, "", usage)
    i = 2
    about = ""
    while (i <= n && line[i] != "") about = about (about == "" ? "" : " ") line[i++]
    sub("^" name ": ", "", about)
    summary = about
    if (match(summary, /\. /)) summary = substr(summary, 1, RSTART)
    sub(/\.$/, "", summary)
    print ".SH NAME"
    print name " \\- " summary " (fractal screens)"
    print ".SH SYNOPSIS"
    print ".B " usage
    print ".SH DESCRIPTION"
    emit(toupper(substr(about, 1, 1)) substr(about, 2))
    while (i <= n) {
      if (line[i] == "") { i++; continue }
      # A block: a section when its first line stands at the margin.
      if (indent_of(line[i]) == 0) {
        if (line[i] ~ /:$/) {
          section = heading(line[i])
          print ".SH " section
          i++
        } else {
          last = i
          while (last + 1 <= n && line[last + 1] != "" && indent_of(line[last + 1]) == 0 && line[last] !~ /:$/) last++
          if (last > i && line[last] ~ /:$/) {
            section = heading(line[i])
            print ".SH " section
            print ".PP"
            for (; i <= last; i++) emit(line[i])
          }
        }
      }
      mode = ""
      for (; i <= n && line[i] != ""; i++) {
        s = line[i]
        d = indent_of(s)
        if (section == "EXAMPLES" && d == 2) {
          # A command as typed (continued after a backslash), then its text.
          print ".PP\n.nf"
          emit(substr(s, 3))
          while (s ~ /\\e$/ && i < n) emit(substr(s = line[++i], 3))
          print ".fi\n.RS 4"
          mode = "example"
        } else if (d == 0 || (d == 2 && mode == "text" && s !~ /^  [^ ].*[^ ]   *[^ ]/)) {
          if (mode != "text") print ".PP"
          mode = "text"
          emit(stripped(s))
        } else if (d == 2 && match(s, /^  [^ ]([^ ]| [^ ])*   */)) {
          tag = substr(s, 3, RLENGTH - 2)
          sub(/ +$/, "", tag)
          print ".TP"
          emit(tag)
          emit(substr(s, RLENGTH + 1))
          mode = "tagged"
        } else if (d == 2 && i < n && indent_of(line[i + 1]) >= 6) {
          print ".TP"
          emit(stripped(s))
          mode = "tagged"
        } else if (d == 2) {
          print ".PP"
          mode = "text"
          emit(stripped(s))
        } else if (d <= 5 && (mode == "text" || mode == "code")) {
          if (mode != "code") print ".RS\n.nf"
          mode = "code"
          emit(substr(s, 5))
        } else if (mode == "code") {
          emit(substr(s, 5))
        } else {
          emit(stripped(s))
        }
        if (mode == "example" && (i == n || indent_of(line[i + 1]) <= 2)) {
          print ".RE"
          mode = ""
        }
        if (mode == "code" && (i == n || line[i + 1] == "" || indent_of(line[i + 1]) <= 2)) {
          print ".fi\n.RE"
          mode = "text"
        }
      }
    }
  }' >>"$out"

# The other programs, and where the documentation is installed.
if [[ -n $list ]]; then
  others=$(grep -vx -- "$name" "$list" | sed 's/$/ (1),/')
  {
    echo ".SH SEE ALSO"
    sed '$ s/,$//; s/^/.BR /' <<<"$others" | escape
    echo ".PP"
    escape <<<"README.md and the pages in docs/, installed in share/doc/fractal-screens under the programs' prefix (/usr/share/doc/fractal-screens from the Debian package)."
  } >>"$out"
fi
