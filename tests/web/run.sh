#!/usr/bin/env bash
# WebAssembly: the programs and the unit tests built for node and run there
# (the golden frames and the command-line test too), then the web page built
# and tested in Debian's Chromium, Firefox ESR and WebKitGTK. Skips, with a
# line "SKIP: ..." and exit status 77, what the machine lacks: no emscripten,
# no node, no browser.
#   tests/web/run.sh NATIVE_BUILD   (the native release build, for the
#                                    screenshots the page is compared with)
set -euo pipefail
cd "$(dirname "$0")/../.."
native=$(cd "$1" && pwd)
jobs=$(nproc)
if ! command -v emcc >/dev/null || ! command -v node >/dev/null; then
  echo "SKIP: WebAssembly tests: emscripten or nodejs missing (tools/setup.sh test installs them)"
  exit 77
fi
# Debian's emscripten uses its own cache (an empty EM_CACHE folder fails);
# the toolchain file finds the node modules its tools need.
unset EM_CACHE
echo "== wasm-node build"
cmake --preset wasm-node >/dev/null
cmake --build build/wasm-node -j"$jobs" >/dev/null
ctest --preset wasm-node -j"$jobs"

echo "== web page build"
JOBS=$jobs tools/build_web.sh >/dev/null
echo "== a program added as a folder, in the page's module"
tests/end_to_end/add_program_test.sh . build/add-program-web --web
if ! command -v npm >/dev/null; then
  echo "SKIP: page tests: no npm for the browser drivers (tools/setup.sh test installs it)"
  exit 77
fi
if [[ ! -d tests/web/node_modules/playwright-core || ! -d tests/web/node_modules/puppeteer-core ||
      ! -d tests/web/node_modules/lighthouse || ! -d tests/web/node_modules/axe-core ||
      ! -d tests/web/node_modules/chrome-launcher ]]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
# Each engine that is missing is skipped with a message (exit status 77:
# none is installed). Then the page's audits in Chromium (Lighthouse's four
# scores, axe-core, layout shifts, the phone's list; 77 without Chromium).
# The stage fails when either fails, and is skipped when both are.
page=0
node tests/web/page_test.js "$native" build/web build/web-test-output || page=$?
echo "== page audits"
audit=0
node tests/web/audit_test.js build/web || audit=$?
for status in "$page" "$audit"; do
  if ((status != 0 && status != 77)); then exit "$status"; fi
done
if ((page == 77 && audit == 77)); then exit 77; fi
exit 0
