// Shows a fault of WebKitGTK's WebAssembly without the page's module:
// plane_sum.wasm (built by `cmake --build BUILD --target
// webkit_fault_plane_sum` in a web-single build) computes one checksum,
// always the same; this loads its page LOADS times in an engine, six calls
// a load, and prints every answer that is not node's. Exit status 1 when
// one differs. On a busy machine of this kind WebKitGTK gave a wrong sum on
// one load in some hundreds (docs/web.md); Chromium, Firefox and node none.
// Its outcome is a matter of chance: no test runs it.
//
//   node tests/web/webkit_fault/run.js BUILD/webkit_fault [LOADS] [ENGINE]
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const {spawn} = require('child_process');
const engines = require('../engines');

const [folderArg, loadsArg = '200', name = 'webkit'] = process.argv.slice(2);
if (!folderArg || !engines.engines.includes(name)) {
  console.error('usage: run.js BUILD/webkit_fault [LOADS] [chromium|firefox|webkit]');
  process.exit(2);
}
const folder = path.resolve(folderArg);
const loads = Number(loadsArg);

// node's answer: the module is made for a page, so node's `process` is
// hidden from it.
async function nodeSum() {
  globalThis.window = globalThis;
  const source = fs.readFileSync(path.join(folder, 'plane_sum.js'), 'utf8');
  vm.runInThisContext(`(function (process) {${source}\n;globalThis.createPlaneSum = createPlaneSum;})(undefined)`);
  const module = await globalThis.createPlaneSum({wasmBinary: fs.readFileSync(path.join(folder, 'plane_sum.wasm'))});
  return module._plane_sum() >>> 0;
}

(async () => {
  const why = engines.missing(name);
  if (why) {
    console.log(`SKIP: ${name}: ${why}`);
    process.exit(77);
  }
  const want = await nodeSum();
  const server = spawn(process.execPath, [path.join(__dirname, '..', '..', '..', 'tools', 'serve_web.js'), '--port', '0',
    '--plain', folder], {stdio: ['ignore', 'pipe', 'inherit']});
  const url = await new Promise((resolve) => server.stdout.once('data', (line) => resolve(String(line).split(' ')[0].trim())));
  let engine = await engines.launch(name);
  let wrong = 0, calls = 0;
  try {
    for (let load = 0; load < loads; ++load) {
      // A new browser now and then, as the page test starts one.
      if (load > 0 && load % 20 === 0) {
        await engine.close();
        engine = await engines.launch(name);
      }
      const page = await engine.open(`${url}?load=${load}`);
      while (!(await page.evaluate(() => typeof window.sums === 'object'))) await engines.sleep(10);
      const sums = await page.evaluate(() => window.sums);
      sums.forEach((sum, call) => {
        ++calls;
        if (sum !== want) {
          ++wrong;
          console.log(`load ${load}, call ${call + 1}: ${sum}, node ${want}`);
        }
      });
      await page.close();
    }
  } finally {
    await engine.close();
    server.kill();
  }
  console.log(`${name}: ${loads} loads, ${calls} calls, ${wrong} wrong (node: ${want})`);
  process.exit(wrong === 0 ? 0 : 1);
})();
