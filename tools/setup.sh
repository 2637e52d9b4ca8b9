#!/usr/bin/env bash
# Installs the Debian packages the project needs: `tools/setup.sh build` for
# building and running the programs, `tools/setup.sh test` for the tests too
# (the aarch64 cross build under qemu-user among them, with the arm64
# multiarch libraries, and the Windows build under wine). Installs with apt-get when it can (root, or sudo
# without a password); otherwise prints the exact commands and fails.
set -euo pipefail
# No name carries a version, so that the lists hold on Debian 12 and 13 alike.
# dpkg-dev: dpkg-buildflags, for the hardening of Debian's own builds.
build_packages=(cmake g++ make pkg-config libpng-dev libsdl2-dev libgif-dev dpkg-dev)
# libclang-rt-dev: the runtime libraries (-fsanitize=fuzzer links their
# libFuzzer) of Debian's default clang, the one the clang package installs:
# 14 on Debian 12, 19 on 13.
test_packages=(clang-format-19 googletest libgtest-dev libbenchmark-dev xvfb xdotool x11-apps imagemagick libx11-dev openbox bc file libmpfr-dev lintian man-db mmdebstrap
               emscripten node-acorn nodejs npm chromium firefox-esr webkit2gtk-driver clang libclang-rt-dev shellcheck)
cross_packages=(g++-aarch64-linux-gnu qemu-user libpng-dev:arm64 libgtest-dev:arm64 libstdc++6:arm64 libmpfr-dev:arm64)
# The Windows build: MinGW-w64's compiler (with std::thread) and wine to run it.
windows_packages=(g++-mingw-w64-x86-64-posix wine64)

wanted=("${build_packages[@]}")
if [[ "${1:-build}" == test ]]; then
  wanted+=("${test_packages[@]}" "${cross_packages[@]}" "${windows_packages[@]}")
  # A clang++ already there may be another version than the default: the
  # fuzz build links the runtime libraries of the one it runs.
  if command -v clang++ >/dev/null; then
    clang_major=$(clang++ -dumpversion | cut -d. -f1)
    [[ $clang_major =~ ^[0-9]+$ ]] && wanted+=("libclang-rt-$clang_major-dev")
  fi
fi

missing=()
for package in "${wanted[@]}"; do
  # node and npm may come from elsewhere than Debian (npm ships with other
  # builds of node): the commands are what counts.
  [[ $package == nodejs || $package == npm ]] && command -v "${package%js}" >/dev/null && continue
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
((${#missing[@]} == 0)) && exit 0

# The arm64 libraries install beside the native ones once dpkg knows the
# architecture; apt-get update then fetches its package lists.
add_arm64=false
if [[ " ${missing[*]} " == *:arm64\ * ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  add_arm64=true
fi

line="apt-get install -y --no-install-recommends ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  sudo=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  sudo=(sudo)
else
  echo "Missing Debian packages. Please run:" >&2
  if $add_arm64; then echo "  sudo dpkg --add-architecture arm64" >&2; fi
  echo "  sudo apt-get update && sudo $line" >&2
  exit 1
fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
if $add_arm64; then "${sudo[@]}" dpkg --add-architecture arm64; fi
"${sudo[@]}" apt-get update -qq >/dev/null
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
