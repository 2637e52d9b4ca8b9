#!/usr/bin/env bash
# A newcomer's machine: a minimal Debian 12 root made with mmdebstrap from
# this machine's own apt sources. In it, through chroot:
#  1. the Debian package built here is installed with apt-get (which fetches
#     what it depends on), a program runs from PATH, and the package is
#     purged: none of its files, and none of what came with it, is left;
#  2. the tree as committed (git archive) runs the README's first command,
#     which installs what the build needs, builds the program and draws its
#     screenshot: the golden frame of the explorer's default view.
# Usage: tests/fresh_root_test.sh BUILD_DIR [--both]   (a release build: its
# cpack configuration and golden_compare). With --both, by hand, the README's
# second command too: the whole test command in the fresh root (long).
# Where it cannot run (not root, no mmdebstrap, no network to the package
# registry) it says so in one line and exits 0.
set -euo pipefail
build=$(cd "$1" && pwd)
both=false
[[ ${2:-} == --both ]] && both=true
repo=$(cd "$(dirname "$0")/.." && pwd)

# The README's first command, word for word (checked below), and the golden
# frame it draws: the default view, three Enters for X, Y and D, then a key
# to start, the screen at the end when the script has run out.
first_command='./run.sh mandelbrot_explorer --headless --keys "Enter Enter Enter Space" --screenshot m.png'
golden=$repo/tests/golden/mandelbrot_explorer/default_view-04.png

skip() {
  echo "fresh root test skipped: $*"
  exit 0
}
[[ $(id -u) == 0 ]] || skip "not root (mmdebstrap and chroot need root)"
command -v mmdebstrap >/dev/null || skip "mmdebstrap is not installed (tools/setup.sh test installs it)"
git -C "$repo" rev-parse --verify -q HEAD >/dev/null || skip "$repo is not a git work tree with a commit"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
grep -qF -- "$first_command" "$repo/README.md" || fail "the README no longer shows the command: $first_command"

# The machine's configured sources, as apt itself finds them.
eval "$(apt-config shell source_list Dir::Etc::sourcelist/f source_parts Dir::Etc::sourceparts/d)"
source_parts=${source_parts%/}
sources=()
[[ -s $source_list ]] && sources+=("$source_list")
for file in "$source_parts"/*.list "$source_parts"/*.sources; do
  [[ -s $file ]] && sources+=("$file")
done
((${#sources[@]} > 0)) || skip "no apt sources configured"
# One index file of the first source, fetched as apt fetches: is there a network?
probe_uri=$(apt-get --print-uris update 2>/dev/null | sed -n "s/^'\([^']*InRelease\)'.*/\1/p" | sed -n 1p) || true
[[ -n $probe_uri ]] || skip "apt names no index file to fetch"

work=$(mktemp -d "${TMPDIR:-/var/tmp}/fresh-root.XXXXXX")
root=$work/root

# Whatever happens, the mounts go before the root does: a root removed while
# /dev is bound into it would take the machine's device nodes with it.
mounts=()
cleanup() {
  local status=$? pid i
  trap - EXIT INT TERM
  for pid in /proc/[0-9]*; do
    [[ $(readlink "$pid/root" 2>/dev/null) == "$root" ]] && kill -9 "${pid#/proc/}" 2>/dev/null
  done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[$i]}" 2>/dev/null || umount -l "${mounts[$i]}" 2>/dev/null || true
  done
  if grep -qF " $root/" /proc/mounts || grep -qF " $root " /proc/mounts; then
    echo "fresh root test: $root is still mounted in places; left as it is" >&2
  else
    rm -rf --one-file-system "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

/usr/lib/apt/apt-helper download-file "$probe_uri" "$work/probe" >/dev/null 2>&1 ||
  skip "no network to the package registry ($probe_uri)"

started=$SECONDS
echo "fresh root: mmdebstrap bookworm from ${sources[*]}"
if ! mmdebstrap --variant=apt --mode=root --quiet bookworm "$root" "${sources[@]}" >"$work/mmdebstrap.log" 2>&1; then
  cat "$work/mmdebstrap.log" >&2
  echo "FAIL: mmdebstrap did not make the root" >&2
  exit 1
fi
echo "fresh root: made in $((SECONDS - started)) s"
[[ -s $root/etc/resolv.conf ]] || cp /etc/resolv.conf "$root/etc/resolv.conf"

mount_in() {  # mount_in TARGET MOUNT-ARGUMENTS...
  mount "${@:2}" "$1"
  mounts+=("$1")
}
mount_in "$root/proc" -t proc proc
mount_in "$root/dev" --bind /dev
mount_in "$root/dev/shm" -t tmpfs tmpfs
mount_in "$root/sys" -t sysfs sysfs

# in_root COMMAND: runs a shell command in the root with a plain environment
# (no display: nothing may try a window), the proxies of this one kept, and
# the certificates it adds for node's downloads (npm), where it has some.
extra_ca=
if [[ -f ${NODE_EXTRA_CA_CERTS:-} ]]; then
  cp "$NODE_EXTRA_CA_CERTS" "$root/etc/extra-ca-certificates.crt"
  extra_ca=/etc/extra-ca-certificates.crt
fi
in_root() {
  local keep=()
  for variable in http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
    [[ -n ${!variable:-} ]] && keep+=("$variable=${!variable}")
  done
  [[ -n $extra_ca ]] && keep+=("NODE_EXTRA_CA_CERTS=$extra_ca")
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "${keep[@]}" /bin/bash -c "$1"
}

# 1. The package. The files of the root before, and after the purge (the
# package's own and its dependencies', which autoremove takes away again),
# leaving out apt's and dpkg's own records and logs, and the backups of the
# user and group files (/etc/shadow- and the like) that a dependency's adding
# and removing a system user leaves.
cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -3 "$work/cpack.log")"
debs=("$work"/package/*.deb)
deb=${debs[0]}
if [[ -f $deb ]]; then
  cp "$deb" "$root/tmp/"
  package=$(dpkg-deb -f "$deb" Package)
  list_files='find / -xdev \( -path /proc -o -path /dev -o -path /sys -o -path /tmp -o -path /run -o -path /root \
    -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/cache -o -path /var/log -o -path /etc/ld.so.cache \) \
    -prune -o -print | grep -v "^/etc/[a-z]*-\$" | sort'
  in_root "$list_files" >"$work/before"
  started=$SECONDS
  if in_root "apt-get update -qq && apt-get install -y -qq /tmp/$(basename "$deb")" >"$work/install.log" 2>&1; then
    echo "fresh root: the package installed in $((SECONDS - started)) s"
    in_root 'cd /tmp && life_grid --headless --keys Enter --screenshot life.png && test -s life.png' ||
      fail "life_grid from PATH did not run in the fresh root"
    in_root "dpkg -L $package" >"$work/package-files"
    in_root "apt-get purge -y -qq $package && apt-get autoremove --purge -y -qq" >"$work/purge.log" 2>&1 ||
      fail "apt-get purge failed: $(tail -3 "$work/purge.log")"
    in_root "dpkg-query -W -f='\${Status}' $package 2>/dev/null | grep -q installed" &&
      fail "$package is still known to dpkg after the purge"
    in_root "$list_files" >"$work/after"
    if ! diff "$work/before" "$work/after" >"$work/left"; then
      fail "the purge left the root changed: $(head -20 "$work/left")"
    fi
  else
    fail "apt-get install of the package failed: $(tail -5 "$work/install.log")"
  fi
else
  fail "cpack made no .deb"
fi

# 2. The README's first command on the tree as committed.
mkdir "$root/root/proj"
git -C "$repo" archive HEAD | tar -x -C "$root/root/proj"
started=$SECONDS
if in_root "cd /root/proj && $first_command" >"$work/run.log" 2>&1; then
  echo "fresh root: the README's first command took $((SECONDS - started)) s"
  "$build/tests/golden/golden_compare" "$golden" "$root/root/proj/m.png" "$work/diff.png" ||
    fail "the screenshot in the fresh root differs from $golden"
else
  fail "the README's first command failed in the fresh root: $(tail -20 "$work/run.log")"
fi
if $both; then
  started=$SECONDS
  if in_root "cd /root/proj && ./test.sh" >"$work/test.log" 2>&1; then
    echo "fresh root: ./test.sh passed in $((SECONDS - started)) s"
  else
    cp "$work/test.log" "${TMPDIR:-/var/tmp}/fresh-root-test.log"
    fail "./test.sh failed in the fresh root (its output: ${TMPDIR:-/var/tmp}/fresh-root-test.log): $(tail -20 "$work/test.log")"
  fi
fi

((failures == 0)) || exit 1
echo "fresh root: all checks passed"
