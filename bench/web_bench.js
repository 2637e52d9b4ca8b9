// The web page's speed in Debian's Chromium (headless): page load to the
// first pixel, the explorer's default view on one thread and with threads,
// the deep view (D = 1e-10) with threads; the same runs natively and under
// node for comparison; the size of the .wasm files, gzipped.
//   node bench/web_bench.js   (after tools/build_web.sh, cmake --preset
//   release and cmake --preset wasm-node builds)
'use strict';
const path = require('path');
const fs = require('fs');
const zlib = require('zlib');
const {spawn, spawnSync} = require('child_process');
const root = path.join(__dirname, '..');
const {chromium} = require(path.join(root, 'tests', 'web', 'node_modules', 'playwright-core'));

const defaultView = 'Enter Enter Enter Enter';
const deepView = '"-0.7436438870" Enter "0.1318259042" Enter "1e-10" Enter Enter';

function serve(plain) {
  const server = spawn(process.execPath, [path.join(root, 'tools', 'serve_web.js'), '--port', '0',
    ...(plain ? ['--plain'] : [])], {stdio: ['ignore', 'pipe', 'inherit']});
  return new Promise((resolve) => server.stdout.once('data', (line) =>
    resolve({server, url: String(line).split(' ')[0].trim()})));
}

function timed(command, args) {
  const best = [];
  for (let i = 0; i < 3; ++i) {
    const start = process.hrtime.bigint();
    spawnSync(command, args);
    best.push(Number(process.hrtime.bigint() - start) / 1e9);
  }
  return Math.min(...best);
}

(async () => {
  const rows = [];
  for (const [label, script] of [['default view', defaultView], ['deep view D=1e-10', deepView]]) {
    const args = ['--headless', '--keys', script];
    rows.push([label, 'native', timed(path.join(root, 'build/release/mandelbrot_explorer'), args)]);
    rows.push([label, 'native, one thread', timed('env',
        ['MANDELBROT_EXPLORER_WORKERS=0', path.join(root, 'build/release/mandelbrot_explorer'), ...args])]);
    rows.push([label, 'node', timed('node', [path.join(root, 'build/wasm-node/mandelbrot_explorer.js'), ...args])]);
  }
  const browser = await chromium.launch({executablePath: spawnSync('sh', ['-c', 'command -v chromium']).stdout.toString().trim(), headless: true,
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
      '--disable-quic']});
  for (const plain of [true, false]) {
    const {server, url} = await serve(plain);
    const page = await browser.newPage();
    const label = plain ? 'Chromium, one thread' : 'Chromium, threads';
    await page.goto(url + '?program=mandelbrot_bands');
    // The module is not there until the page has loaded it.
    await page.waitForFunction(() => {
      try {
        return screens.firstPixel() !== undefined;
      } catch (error) {
        return false;
      }
    });
    rows.push(['page load to the first pixel', label, (await page.evaluate(() => screens.firstPixel())) / 1000]);
    for (const [view, script] of [['default view', defaultView], ['deep view D=1e-10', deepView]]) {
      let best = Infinity;
      for (let i = 0; i < 3; ++i) {
        const seconds = await page.evaluate(async (s) => {
          const start = performance.now();
          await screens.run('mandelbrot_explorer', s);
          return (performance.now() - start) / 1000;
        }, script);
        best = Math.min(best, seconds);
      }
      rows.push([view, label, best]);
    }
    await page.close();
    server.kill();
  }
  await browser.close();
  for (const file of ['screens.wasm', 'screens-threads.wasm']) {
    const data = fs.readFileSync(path.join(root, 'build', 'web', file));
    console.log(`${file}: ${(data.length / 1024).toFixed(0)} KiB, gzip ${(zlib.gzipSync(data, {level: 9}).length /
        1024).toFixed(0)} KiB`);
  }
  console.log('(whole runs to the end, including the end rule\'s 100,000 empty polls; best of 3)');
  for (const [what, where, seconds] of rows) console.log(`${what.padEnd(30)} ${where.padEnd(22)} ${seconds.toFixed(3)} s`);
})();
