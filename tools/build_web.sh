#!/usr/bin/env bash
# Builds the web page with emscripten: the page, the single-thread module
# (any host) and the threaded one (a cross-origin isolated host;
# tools/serve_web.js serves it so).
#   tools/build_web.sh [--out FOLDER] [CMAKE_ARGUMENT...]
# The modules are built in FOLDER/web-single and FOLDER/web-threads and the
# page put together in FOLDER/web (FOLDER: build unless given). The other
# arguments go to each CMake configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build
if [[ ${1-} == --out ]]; then
  out=${2:?"--out needs a folder"}
  shift 2
fi
# Debian's emscripten uses its own cache (an empty EM_CACHE folder fails);
# the toolchain file (cmake/emscripten.cmake) finds the node modules its
# tools need.
unset EM_CACHE
jobs=${JOBS:-$(nproc)}
for preset in web-single web-threads; do
  cmake --preset "$preset" -B "$out/$preset" "$@" >/dev/null
  cmake --build "$out/$preset" -j"$jobs" >/dev/null
done
page=$out/web
mkdir -p "$page/icons" "$page/gallery"
cp web/index.html web/page.js web/sw.js web/manifest.webmanifest "$page/"
cp web/icons/*.png "$page/icons/"
cp "$out/web-single/page/screens.js" "$out/web-single/page/screens.wasm" "$page/"
cp "$out/web-threads/page/screens-threads.js" "$out/web-threads/page/screens-threads.wasm" "$page/"
# Emscripten up to 3.1.67 writes a script of the threads' own (from 3.1.58
# an empty one, no longer loaded); later versions write none.
rm -f "$page/screens-threads.worker.js"
if [[ -f $out/web-threads/page/screens-threads.worker.js ]]; then
  cp "$out/web-threads/page/screens-threads.worker.js" "$page/"
fi
# The gallery's pictures beside each program's name.
cp docs/gallery/*.png "$page/gallery/"
# Each text and module file compressed beside it (NAME.gz, NAME.br), for a
# server that sends them to the clients that take them (tools/serve_web.js
# does); none of an earlier build is left behind.
find "$page" -maxdepth 1 \( -name '*.gz' -o -name '*.br' \) -delete
node -e '
const fs = require("fs");
const zlib = require("zlib");
for (const file of process.argv.slice(1)) {
  const data = fs.readFileSync(file);
  fs.writeFileSync(file + ".gz", zlib.gzipSync(data, {level: 9}));
  fs.writeFileSync(file + ".br", zlib.brotliCompressSync(data, {params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length}}));
}' "$page"/*.html "$page"/*.js "$page"/*.wasm "$page"/*.webmanifest
echo "$page/ is ready: node tools/serve_web.js $page, then open http://127.0.0.1:8080/"
