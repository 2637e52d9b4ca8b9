#!/usr/bin/env bash
# Newcomers' machines: minimal Debian roots made with mmdebstrap, three at a
# time: a bare Debian 12, a bare Debian 13 (with its init), and a developer's
# Debian 12 that already has GoogleTest, g++, CMake and make. In each, through
# chroot:
#  1. the Debian package built here is installed with apt-get (which fetches
#     what it depends on), a program runs from PATH, and the package is
#     purged: none of its files, and none of what came with it, is left;
#  2. the tree as committed (git archive) runs the README's first command,
#     which installs what the build needs, builds the program and draws its
#     screenshot: the golden frame of the explorer's default view.
# Usage: tests/end_to_end/fresh_root_test.sh BUILD_DIR [--both]   (a release build with
# its tests: its cpack configuration and golden_compare). With --both, the
# README's second command too, the whole test command, in the Debian 13 root
# once its checks are done (long).
# Prints a line a root and step; the logs go to $STAGE_LOG_DIR, else to a
# folder it names. Where it cannot run it prints one line `SKIP: REASON` and
# exits with 77 (mmdebstrap missing, which tools/setup.sh test installs) or
# 78 (not root, no network to the package registry, or already inside one of
# these roots); any failure exits with 1.
set -euo pipefail
if [[ $# -lt 1 || ! -d $1 || ($# -eq 2 && $2 != --both) || $# -gt 2 ]]; then
  echo "usage: tests/end_to_end/fresh_root_test.sh BUILD_DIR [--both]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
both=false
[[ ${2:-} == --both ]] && both=true
repo=$(cd "$(dirname "$0")/../.." && pwd)

# The README's first command, word for word (checked below), and the golden
# frame it draws: the default view, three Enters for X, Y and D, then a key
# to start, the screen at the end when the script has run out.
first_command='./run.sh mandelbrot_explorer --headless --keys "Enter Enter Enter Space" --screenshot m.png'
golden=$repo/programs/mandelbrot_explorer/golden/default_view-04.png

skip() {  # skip STATUS REASON
  echo "SKIP: $2"
  exit "$1"
}
# The test command run by --both in a root runs this test too: roots within
# a root would only take long.
[[ -z ${FRESH_ROOT_INSIDE:-} ]] || skip 78 "inside a fresh root of this test already"
[[ $(id -u) == 0 ]] || skip 78 "not root (mmdebstrap and chroot need root)"
command -v mmdebstrap >/dev/null || skip 77 "mmdebstrap is not installed (tools/setup.sh test installs it)"
git -C "$repo" rev-parse --verify -q HEAD >/dev/null || skip 78 "$repo is not a git work tree with a commit"
if [[ ! -f $build/CPackConfig.cmake || ! -x $build/tests/golden/golden_compare ]]; then
  echo "FAIL: $build is not a release build with its tests (cmake --preset release -DBUILD_TESTING=ON)" >&2
  exit 1
fi
if ! grep -qF -- "$first_command" "$repo/README.md"; then
  echo "FAIL: the README no longer shows the command: $first_command" >&2
  exit 1
fi

# The machine's configured sources, as apt itself finds them, make the
# Debian 12 roots; the Debian 13 root takes mmdebstrap's own for its suite.
source_list='' source_parts=''
eval "$(apt-config shell source_list Dir::Etc::sourcelist/f source_parts Dir::Etc::sourceparts/d)"
source_parts=${source_parts%/}
sources=()
[[ -s $source_list ]] && sources+=("$source_list")
for file in "$source_parts"/*.list "$source_parts"/*.sources; do
  [[ -s $file ]] && sources+=("$file")
done
((${#sources[@]} > 0)) || skip 78 "no apt sources configured"
# One index file of the first source, fetched as apt fetches: is there a network?
probe_uri=$(apt-get --print-uris update 2>/dev/null | sed -n "s/^'\([^']*InRelease\)'.*/\1/p" | sed -n 1p) || true
[[ -n $probe_uri ]] || skip 78 "apt names no index file to fetch"

work=$(mktemp -d "${TMPDIR:-/var/tmp}/fresh-root.XXXXXX")
logs=

# The roots' mounts live in mount namespaces of their own (see in_root): they
# end with the last process in them, and are never seen here, so removing a
# root cannot reach the machine's /dev. What is still running in a root is
# ended first; a root that anything is still mounted in is left alone.
children=()
cleanup() {
  local status=$? pid
  trap - EXIT INT TERM
  for pid in "${children[@]}"; do
    kill_tree "$pid"
  done
  wait 2>/dev/null || true
  for pid in /proc/[0-9]*; do
    [[ $(readlink "$pid/root" 2>/dev/null) == "$work"/* ]] && kill -9 "${pid#/proc/}" 2>/dev/null
  done
  if grep -qF " $work/" /proc/mounts; then
    echo "fresh roots: something is still mounted under $work; left as it is" >&2
  else
    find "$work" -mindepth 1 -maxdepth 1 ! -path "$work/logs" -exec rm -rf --one-file-system {} +
    [[ $logs == "$work/logs" ]] || rm -rf --one-file-system "$work"
  fi
  exit "$status"
}
kill_tree() {  # kill_tree PID: the process and all it started, the children first
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
    kill_tree "$child"
  done
  kill -TERM "$1" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

/usr/lib/apt/apt-helper download-file "$probe_uri" "$work/probe" >/dev/null 2>&1 ||
  skip 78 "no network to the package registry ($probe_uri)"
logs=${STAGE_LOG_DIR:-$work/logs}
mkdir -p "$logs"

# in_root ROOT COMMAND [NAME=VALUE...]: runs a shell command in the root with
# a plain environment (no display: nothing may try a window) and the given
# variables, the proxies of this one kept, and the certificates it adds for
# node's downloads (npm), where it has some. The mounts are made in a mount
# namespace of the command's own.
in_root() {
  local root=$1 keep=() variable
  for variable in http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
    [[ -n ${!variable:-} ]] && keep+=("$variable=${!variable}")
  done
  [[ -f $root/etc/extra-ca-certificates.crt ]] && keep+=("NODE_EXTRA_CA_CERTS=/etc/extra-ca-certificates.crt")
  # shellcheck disable=SC2016 # expanded by the inner shell
  unshare --mount --propagation private /bin/sh -ec '
    root=$1
    shift
    mount -t proc proc "$root/proc"
    mount --bind /dev "$root/dev"
    mount --bind /dev/pts "$root/dev/pts"
    mount -t tmpfs tmpfs "$root/dev/shm"
    mount -t sysfs sysfs "$root/sys"
    exec chroot "$root" "$@"' sh "$root" /usr/bin/env -i HOME=/root \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
    "${keep[@]}" "${@:3}" /bin/bash -c "$2"
}

# What every root gets: the package, and the tree as committed.
if ! cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$logs/cpack.log" 2>&1; then
  echo "FAIL: cpack failed: $(tail -3 "$logs/cpack.log")" >&2
  exit 1
fi
debs=("$work"/package/*.deb)
deb=${debs[0]}
[[ -f $deb ]] || {
  echo "FAIL: cpack made no .deb" >&2
  exit 1
}
package=$(dpkg-deb -f "$deb" Package)
git -C "$repo" archive -o "$work/tree.tar" HEAD

# The files of a root (for the purge's check), leaving out apt's and dpkg's
# own records and logs, and the backups of the user and group files
# (/etc/shadow- and the like) that a dependency's adding and removing a
# system user leaves.
list_files='find / -xdev \( -path /proc -o -path /dev -o -path /sys -o -path /tmp -o -path /run -o -path /root \
  -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/cache -o -path /var/log -o -path /etc/ld.so.cache \) \
  -prune -o -print | grep -v "^/etc/[a-z]*-\$" | sort'

# check_root NAME SUITE [PACKAGE,...]: makes the root and checks it; a line
# for each step, the details in $logs/NAME-*.
check_root() {
  local name=$1 suite=$2 include=${3:-} root=$work/$1 log=$logs/$1 started failures=0
  local options=(--variant=apt --mode=root --quiet) mirrors=()
  [[ -n $include ]] && options+=("--include=$include")
  [[ $suite == trixie ]] && options+=(--aptopt='APT::Install-Recommends "true"')
  [[ $suite == bookworm ]] && mirrors=("${sources[@]}")
  say() { echo "$name: $*"; }
  fail() {
    say "FAIL: $*"
    failures=$((failures + 1))
  }
  started=$SECONDS
  if ! mmdebstrap "${options[@]}" "$suite" "$root" "${mirrors[@]}" >"$log-mmdebstrap.log" 2>&1; then
    say "FAIL: mmdebstrap did not make the root: $(tail -3 "$log-mmdebstrap.log")"
    return 1
  fi
  say "made ($suite${include:+ with $include}) in $((SECONDS - started)) s"
  [[ -s $root/etc/resolv.conf ]] || cp /etc/resolv.conf "$root/etc/resolv.conf"
  [[ -f ${NODE_EXTRA_CA_CERTS:-} ]] && cp "$NODE_EXTRA_CA_CERTS" "$root/etc/extra-ca-certificates.crt"

  # 1. The package: installed, run from PATH, purged with what came with it.
  # The autoremove leaves out apt's rule that keeps what an installed package
  # suggests: on Debian 13 it would keep three libraries systemd suggests
  # (libelf, libffi, p11-kit) that the package's dependencies brought.
  cp "$deb" "$root/tmp/"
  in_root "$root" "$list_files" >"$log-before"
  started=$SECONDS
  if in_root "$root" "apt-get update -qq && apt-get install -y -qq /tmp/$(basename "$deb")" >"$log-install.log" 2>&1; then
    in_root "$root" 'cd /tmp && life_grid --headless --keys Enter --screenshot life.png && test -s life.png' \
      >"$log-run.log" 2>&1 || fail "life_grid from PATH did not run: $(tail -3 "$log-run.log")"
    in_root "$root" "apt-get purge -y -qq $package && apt-get autoremove --purge -y -qq -o APT::AutoRemove::SuggestsImportant=false" >"$log-purge.log" 2>&1 ||
      fail "apt-get purge failed: $(tail -3 "$log-purge.log")"
    in_root "$root" "dpkg-query -W -f='\${Status}' $package 2>/dev/null | grep -q installed" &&
      fail "$package is still known to dpkg after the purge"
    in_root "$root" "$list_files" >"$log-after"
    if ! diff "$log-before" "$log-after" >"$log-left"; then
      fail "the purge left the root changed: $(head -5 "$log-left")"
    fi
    ((failures > 0)) || say "the package installed, ran from PATH and was purged leaving nothing in $((SECONDS - started)) s"
  else
    fail "apt-get install of the package failed: $(tail -5 "$log-install.log")"
  fi

  # 2. The README's first command on the tree as committed.
  mkdir "$root/root/proj"
  tar -x -C "$root/root/proj" -f "$work/tree.tar"
  started=$SECONDS
  if in_root "$root" "cd /root/proj && $first_command" >"$log-first-command.log" 2>&1; then
    if "$build/tests/golden/golden_compare" "$golden" "$root/root/proj/m.png" "$log-diff.png" >"$log-compare.log" 2>&1; then
      say "the README's first command drew the golden frame in $((SECONDS - started)) s"
    else
      cp "$root/root/proj/m.png" "$log-m.png"
      fail "the screenshot differs from $golden (${log#"$logs"/}-m.png, -diff.png)"
    fi
  else
    fail "the README's first command failed: $(tail -5 "$log-first-command.log")"
  fi

  # 3. With --both, in the Debian 13 root: the README's second command.
  if $both && [[ $suite == trixie ]]; then
    started=$SECONDS
    local status=0
    in_root "$root" "cd /root/proj && ./test.sh" FRESH_ROOT_INSIDE=1 >"$log-test.log" 2>&1 || status=$?
    [[ -d $root/root/proj/build/logs ]] && cp -r "$root/root/proj/build/logs" "$log-test-logs"
    if ((status == 0)); then
      say "./test.sh passed in $((SECONDS - started)) s"
    else
      fail "./test.sh failed (status $status) in $((SECONDS - started)) s: ${log#"$logs"/}-test.log"
    fi
  fi
  ((failures == 0))
}

echo "fresh roots: details in $logs"
check_root bookworm bookworm &
children+=($!)
# Debian 13's init (systemd-sysv) is a protected package, which no autoremove
# takes away again: a bare root would keep it, and all it recommends, once
# the package's recommendations (SDL's, through GTK and D-Bus) had pulled it
# in. Every real Debian 13 machine has it already, with its recommendations.
check_root trixie trixie systemd-sysv &
children+=($!)
check_root bookworm-developer bookworm libgtest-dev,g++,cmake,make &
children+=($!)
failed=0
for pid in "${children[@]}"; do
  wait "$pid" || failed=1
done
children=()
((failed == 0)) || exit 1
echo "fresh roots: all checks passed"
