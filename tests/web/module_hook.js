// The page's module (screens.js and screens.wasm of a page build) under
// node, through the page's test hook: lists its programs, runs each named
// one with a key script as the hook does (the program ends when the script
// has run out, as headless), and prints one line of JSON a run:
//   {"name": ..., "status": N, "screen": <the graphics screen as hex digits>}
// after a first line {"programs": [...]}.
//
//   node module_hook.js PAGE_DIR [NAME SCRIPT]...
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const [dir, ...runs] = process.argv.slice(2);
if (!dir || runs.length % 2 !== 0) {
  console.error('usage: module_hook.js PAGE_DIR [NAME SCRIPT]...');
  process.exit(2);
}
// The module is made for a page: it looks for a window and its location.
globalThis.window = globalThis;
globalThis.self = globalThis;
globalThis.location = {href: 'file://' + path.resolve(dir) + '/screens.js'};
vm.runInThisContext(fs.readFileSync(path.join(dir, 'screens.js'), 'utf8') + '\n;globalThis.createScreens = createScreens;');

(async () => {
  const module = await createScreens({
    wasmBinary: fs.readFileSync(path.join(dir, 'screens.wasm')),
    print: () => {},
    printErr: (text) => console.error(text),
  });
  const programs = JSON.parse(module.UTF8ToString(module._screens_programs()));
  console.log(JSON.stringify({programs: programs.map((p) => p.name)}));
  for (let i = 0; i < runs.length; i += 2) {
    // The script as the page hands it over: a file of the module's own.
    module.FS.writeFile('/script.keys', runs[i + 1]);
    const status = await module.ccall('screens_run', 'number', ['string', 'number', 'number'], [runs[i], 1, 0],
        {async: true});
    const pixels = module.HEAPU8.subarray(module._screens_pixels(), module._screens_pixels() + 640 * 480);
    console.log(JSON.stringify({name: runs[i], status, screen: Buffer.from(pixels).toString('hex')}));
  }
  process.exit(0);
})().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
