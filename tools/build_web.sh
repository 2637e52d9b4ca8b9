#!/usr/bin/env bash
# Builds the web page with Debian's emscripten into build/web/: the page,
# the single-thread module (any host) and the threaded one (a cross-origin
# isolated host; tools/serve_web.js serves it so). Extra arguments go to
# each CMake configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's emscripten: its own cache (an empty EM_CACHE folder fails), and
# node's modules (acorn) where Debian keeps them.
unset EM_CACHE
NODE_PATH=$(dirname "$(dirname "$(dpkg -L node-acorn | grep -m1 '/acorn/package.json$')")")
export NODE_PATH
jobs=${JOBS:-$(nproc)}
for preset in web-single web-threads; do
  cmake --preset "$preset" "$@" >/dev/null
  cmake --build "build/$preset" -j"$jobs" >/dev/null
done
mkdir -p build/web
cp web/index.html web/page.js web/sw.js web/manifest.webmanifest build/web/
mkdir -p build/web/icons
cp web/icons/*.png build/web/icons/
cp build/web-single/page/screens.js build/web-single/page/screens.wasm build/web/
cp build/web-threads/page/screens-threads.js build/web-threads/page/screens-threads.wasm \
  build/web-threads/page/screens-threads.worker.js build/web/
# The gallery's pictures beside each program's name.
mkdir -p build/web/gallery
cp docs/gallery/*.png build/web/gallery/
echo "build/web/ is ready: node tools/serve_web.js, then open http://127.0.0.1:8080/"
