#!/bin/sh
# Runs a Windows executable under wine64: quiet, never reading a terminal (a
# program that waited on it would hang a test), in the wine prefix
# of the build tree it belongs to. The first start makes that prefix (some
# seconds); concurrent starts wait for it under a lock.
#   tools/wine_run.sh PROGRAM.exe [ARGUMENT]...
#   tools/wine_run.sh --stop BUILD_DIR     (ends the build's wine server)
# WINEPREFIX, when set, is used as it is; otherwise the prefix is the folder
# `wine-prefix` at the top of the build tree that holds PROGRAM (the nearest
# folder above it with a CMakeCache.txt), or beside PROGRAM.
set -eu
if [ "${1:-}" = --stop ]; then
  server=/usr/lib/wine/wineserver64
  [ -x "$server" ] || server=wineserver
  WINEPREFIX=$(cd "$2" && pwd)/wine-prefix "$server" -k 2>/dev/null || true
  exit 0
fi
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
# Debian's wine64 alone (no wine package) has no wineserver in the path.
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
if [ -z "${WINEPREFIX:-}" ]; then
  dir=$(cd "$(dirname "$1")" && pwd)
  top=$dir
  while [ "$top" != / ] && [ ! -f "$top/CMakeCache.txt" ]; do top=$(dirname "$top"); done
  [ "$top" = / ] && top=$dir
  WINEPREFIX=$top/wine-prefix
fi
export WINEPREFIX WINEDEBUG="${WINEDEBUG:--all}"
# No desktop integration, no menus, no Mono or Gecko installers.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml,winemenubuilder.exe=d}"
# Under a lock: the prefix made if it is not there yet, and a wine server
# kept a minute after its last program, whose own processes (services, the
# desktop) are started here with no file of the caller's open: started by a
# program, they would hold its output open (a test's pipe) as long as they
# live, and a program started just as a server of wine's own (three seconds)
# shuts down finds no server to talk to.
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine" wineboot --init </dev/null >/dev/null 2>&1 9>&- || true
    "$wineserver" -w 9>&-
  fi
  if "$wineserver" -p60 </dev/null >/dev/null 2>&1 9>&-; then
    "$wine" wineboot </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$WINEPREFIX.lock"
# A terminal is never read (a program that waited on it would hang a test);
# a pipe or a file is the program's standard input as it stands.
[ -t 0 ] && exec </dev/null
exec "$wine" "$@"
