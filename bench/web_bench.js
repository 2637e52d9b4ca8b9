// The web page's speed in the three engines (Debian's Chromium, Firefox
// ESR, WebKitGTK; tests/web/engines.js drives them): page load to the first
// pixel, the explorer's default view and deep view (D = 1e-10) on a plain
// host (first load: one thread; second load: the service worker's
// isolation) and on an isolated one; a link of a session that idled 20 s,
// from the load to its last key taken. Native runs and node for comparison;
// the size of the .wasm files, gzipped.
//   node bench/web_bench.js [--out FOLDER] [--deep N] [ENGINE...]
// after tools/build_web.sh [--out FOLDER] and the release and wasm-node
// builds in FOLDER/release and FOLDER/wasm-node (FOLDER: build unless
// given). The deep view runs N times where it is run (1 unless given) and
// its median is shown: on a shared machine one run can be far off.
'use strict';
const path = require('path');
const fs = require('fs');
const zlib = require('zlib');
const {spawn, spawnSync} = require('child_process');
const root = path.join(__dirname, '..');
const engines = require(path.join(root, 'tests', 'web', 'engines.js'));

let out = path.join(root, 'build');
let deepRuns = 1;
const named = [];
for (let i = 2; i < process.argv.length; ++i) {
  const arg = process.argv[i];
  if (arg === '--out' && i + 1 < process.argv.length) {
    out = path.resolve(process.argv[++i]);
  } else if (arg === '--deep' && /^[1-9][0-9]?$/.test(process.argv[i + 1] || '')) {
    deepRuns = Number(process.argv[++i]);
  } else if (engines.engines.includes(arg)) {
    named.push(arg);
  } else {
    console.error(`web_bench.js: unknown argument "${arg}"`);
    console.error('usage: node bench/web_bench.js [--out FOLDER] [--deep N (1 to 99)] ' +
        `[${engines.engines.join(' | ')}]...`);
    process.exit(2);
  }
}
const chosen = named.length > 0 ? named : engines.engines;
const defaultView = 'Enter Enter Enter Enter';
const deepView = '"-0.7436438870" Enter "0.1318259042" Enter "1e-10" Enter Enter';
const sleep = engines.sleep;

function serve(plain) {
  const server = spawn(process.execPath, [path.join(root, 'tools', 'serve_web.js'), '--port', '0',
    ...(plain ? ['--plain'] : []), path.join(out, 'web')], {stdio: ['ignore', 'pipe', 'inherit']});
  return new Promise((resolve) => server.stdout.once('data', (line) =>
    resolve({server, url: String(line).split(' ')[0].trim()})));
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// Best of `times` runs of a command (a failed one ends the benchmark), or
// their median.
function timed(command, args, times, pick) {
  const seconds = [];
  for (let i = 0; i < times; ++i) {
    const start = process.hrtime.bigint();
    const run = spawnSync(command, args);
    if (run.status !== 0) {
      console.error(`web_bench.js: ${command} ${args.join(' ')} failed (${run.error || `status ${run.status}`})`);
      process.exit(1);
    }
    seconds.push(Number(process.hrtime.bigint() - start) / 1e9);
  }
  return pick(seconds);
}

async function until(page, condition, arg) {
  for (;;) {
    try {
      if (await page.evaluate(condition, arg)) return;
    } catch (error) {
      // still loading
    }
    await sleep(10);
  }
}

async function loaded(page) {
  await until(page, () => typeof screens === 'object');
  await page.evaluate(() => screens.ready);
}

// Whole runs through the test hook, in seconds: the best of `times`, or
// their median.
async function runs(page, script, times, pick) {
  const seconds = [];
  for (let i = 0; i < times; ++i) {
    seconds.push(await page.evaluate(async (s) => {
      const start = performance.now();
      await screens.run('mandelbrot_explorer', s);
      return (performance.now() - start) / 1000;
    }, script));
  }
  return pick(seconds);
}
const best = (seconds) => Math.min(...seconds);

(async () => {
  const rows = [];
  const native = path.join(out, 'release', 'mandelbrot_explorer');
  const node = path.join(out, 'wasm-node', 'mandelbrot_explorer.js');
  for (const [label, script, times, pick] of [['default view', defaultView, 3, best],
    ['deep view D=1e-10', deepView, Math.max(deepRuns, 3), median]]) {
    const args = ['--headless', '--keys', script];
    rows.push([label, 'native', timed(native, args, times, pick)]);
    rows.push([label, 'native, one thread', timed('env', ['MANDELBROT_EXPLORER_WORKERS=0', native, ...args], times,
        pick)]);
    rows.push([label, 'node', timed('node', [node, ...args], times, pick)]);
    rows.push([label, 'node, one thread', timed('env', ['MANDELBROT_EXPLORER_WORKERS=0', 'node', node, ...args],
        times, pick)]);
  }
  const plain = await serve(true), isolated = await serve(false);
  for (const name of chosen) {
    if (engines.missing(name)) {
      console.log(`${name}: ${engines.missing(name)}`);
      continue;
    }
    const engine = await engines.launch(name);
    try {
      for (const [where, url, second] of [['plain', plain.url, false], ['plain, second load', plain.url, true],
        ['isolated', isolated.url, false]]) {
        let page = await engine.open(url + '#mandelbrot_bands');
        await loaded(page);
        if (second) {
          await page.evaluate(() => screens.serviceWorker.then((r) => r && navigator.serviceWorker.ready));
          // A load, not a move within the page.
          await page.goto(url + '?again#mandelbrot_bands');
          await loaded(page);
        }
        await until(page, () => screens.firstPixel() !== undefined);
        const build = await page.evaluate(() => document.getElementById('build').textContent);
        const label = `${name}, ${where}`;
        console.log(`${label}: ${build}`);
        rows.push(['page load to the first pixel', label, (await page.evaluate(() => screens.firstPixel())) / 1000]);
        rows.push(['default view', label, await runs(page, defaultView, 3, best)]);
        rows.push(['deep view D=1e-10', label, await runs(page, deepView, deepRuns, median)]);
        if (!second && where === 'plain') {
          // A session that looked at the picture for 20 s, then ended it.
          await page.evaluate(() => screens.start('mandelbrot_explorer'));
          for (let i = 0; i < 4; ++i) {
            await until(page, () => screens.settled());
            await page.press('Enter');
          }
          await sleep(20000);
          await page.press('F10');
          await until(page, () => screens.settled());
          const recorded = await page.evaluate(() => screens.recorded());
          const link = await page.evaluate(() => screens.link());
          await page.evaluate(() => screens.stop());
          await page.close();
          page = await engine.open(link);
          await loaded(page);
          await until(page, (r) => screens.settled() && screens.recorded() === r, recorded);
          const seconds = (await page.evaluate(() => performance.now())) / 1000;
          rows.push([`link of a 20 s idle session (${recorded.match(/@\d+/g).pop()})`, label, seconds]);
        }
        await page.close();
      }
    } finally {
      await engine.close();
    }
  }
  plain.server.kill();
  isolated.server.kill();
  for (const file of ['screens.wasm', 'screens-threads.wasm']) {
    const data = fs.readFileSync(path.join(out, 'web', file));
    console.log(`${file}: ${(data.length / 1024).toFixed(0)} KiB, gzip ${(zlib.gzipSync(data, {level: 9}).length /
        1024).toFixed(0)} KiB`);
  }
  console.log('(whole runs to the end, including the end rule\'s 100,000 empty polls; default view best of 3; ' +
      `deep view: native and node the median of ${Math.max(deepRuns, 3)}, the page's the median of ${deepRuns}; ` +
      'the link: from the start of the load to its last key taken, within 10 ms)');
  for (const [what, where, seconds] of rows) console.log(`${what.padEnd(36)} ${where.padEnd(30)} ${seconds.toFixed(3)} s`);
  process.exit(0);
})();
