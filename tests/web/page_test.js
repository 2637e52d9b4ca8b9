// The web page in Debian's Chromium (headless, driven by playwright-core):
// every program's picture on the canvas equals the native headless
// screenshot of the same key script, colour number for colour number.
//
//   node page_test.js NATIVE_BUILD WEB_FOLDER OUTPUT_FOLDER
//
// Keys are typed into the page as real key events (the page records them
// as a key script with the polls that took them); the native program then
// runs that script. Scripted runs go through the page's test hook
// (window.screens.run), on a cross-origin isolated page (threads) and on a
// plain one (one thread). Exit status 77: Chromium is not installed.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {spawn, spawnSync} = require('child_process');

const [nativeBuild, webFolder, outFolder] = process.argv.slice(2).map((p) => path.resolve(p));
if (!outFolder) {
  console.error('usage: page_test.js NATIVE_BUILD WEB_FOLDER OUTPUT_FOLDER');
  process.exit(2);
}
fs.mkdirSync(outFolder, {recursive: true});
const root = path.join(__dirname, '..', '..');

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(':')) {
    const file = path.join(dir, name);
    try {
      fs.accessSync(file, fs.constants.X_OK);
      return file;
    } catch (error) {
      // not here
    }
  }
  return null;
}
const chromiumPath = onPath('chromium') || onPath('chromium-browser');
if (!chromiumPath) {
  console.log('SKIP: no chromium on PATH (Debian package chromium); the page tests did not run');
  process.exit(77);
}
const {chromium} = require('playwright-core');

// ---------------------------------------------------------------------------
// The native side: a headless run and its screenshot's colour numbers.

// Colour numbers of an 8-bit palette PNG, one hex digit a pixel.
function pngNumbers(file) {
  const data = fs.readFileSync(file);
  const idat = [];
  let width = 0, height = 0;
  for (let at = 8; at < data.length;) {
    const size = data.readUInt32BE(at), type = data.toString('latin1', at + 4, at + 8);
    if (type === 'IHDR') [width, height] = [data.readUInt32BE(at + 8), data.readUInt32BE(at + 12)];
    if (type === 'IDAT') idat.push(data.subarray(at + 8, at + 8 + size));
    at += 12 + size;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const rows = [];
  let previous = Buffer.alloc(width);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    const row = Buffer.from(raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1)));
    for (let x = 0; x < width; ++x) {
      const a = x > 0 ? row[x - 1] : 0, b = previous[x], c = x > 0 ? previous[x - 1] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      row[x] = (row[x] + predictor) & 255;
    }
    rows.push(row);
    previous = row;
  }
  return Buffer.concat(rows).toString('hex').replace(/0(.)/g, '$1');
}

let nativeRuns = 0;
function native(name, script) {
  const shot = path.join(outFolder, `native-${++nativeRuns}.png`);
  const dump = path.join(outFolder, `native-${nativeRuns}.txt`);
  const run = spawnSync(path.join(nativeBuild, name), ['--headless', '--keys', script, '--screenshot', shot,
    '--text-dump', dump], {encoding: 'utf8'});
  return {
    status: run.status,
    error: run.stderr.trim(),
    screen: pngNumbers(shot),
    rows: fs.readFileSync(dump, 'utf8').split('\n').slice(0, -1),
  };
}

// ---------------------------------------------------------------------------
// Checks.

let failures = 0, checks = 0;
function fail(what) {
  ++failures;
  console.log('FAIL: ' + what);
}
function differing(a, b) {
  let count = 0, first = -1;
  for (let i = 0; i < a.length; ++i) {
    if (a[i] !== b[i]) {
      if (first < 0) first = i;
      ++count;
    }
  }
  return count === 0 ? '' : `${count} pixels differ, the first at (${first % 640}, ${Math.floor(first / 640)}): ` +
      `${b[first]} in the page, ${a[first]} natively`;
}
// The page's run against the native run of the same script. `canvas`: the
// canvas shows the graphics screen (the program did not end in text mode).
function expectSame(what, page, want, {canvas = true} = {}) {
  ++checks;
  if (page.status !== want.status) fail(`${what}: status ${page.status}, natively ${want.status}`);
  if (page.error.trim() !== want.error) fail(`${what}: error "${page.error.trim()}", natively "${want.error}"`);
  const screenDiff = differing(want.screen, page.screen);
  if (screenDiff) fail(`${what}: screen: ${screenDiff}`);
  if (canvas) {
    const canvasDiff = differing(want.screen, page.pixels);
    if (canvasDiff) fail(`${what}: canvas: ${canvasDiff}`);
  }
  if (JSON.stringify(page.rows) !== JSON.stringify(want.rows)) {
    const row = page.rows.findIndex((r, i) => r !== want.rows[i]);
    fail(`${what}: text row ${row + 1} is "${page.rows[row]}", natively "${want.rows[row]}"`);
  }
}

// The glyphs of display/core/font8x16.inc, 16 bytes per character 32..126.
const font = fs.readFileSync(path.join(root, 'display', 'core', 'font8x16.inc'), 'utf8').split('\n')
    .filter((line) => line.startsWith('{')).map((line) => line.match(/0x[0-9A-Fa-f]{2}/g).map(Number));
// Text row `row` (1..30) as the library prints `text` there: colour 15 on 0.
function textRowPixels(text, columns) {
  let out = '';
  for (let y = 0; y < 16; ++y) {
    for (let column = 0; column < columns; ++column) {
      const glyph = font[text.charCodeAt(column) - 32];
      for (let x = 0; x < 8; ++x) out += glyph[y] & (0x80 >> x) ? 'f' : '0';
    }
  }
  return out;
}
function canvasRow(pixels, row, columns) {
  let out = '';
  for (let y = (row - 1) * 16; y < row * 16; ++y) out += pixels.slice(y * 640, y * 640 + columns * 8);
  return out;
}

// ---------------------------------------------------------------------------
// The page.

function serve(plain) {
  const server = spawn(process.execPath, [path.join(root, 'tools', 'serve_web.js'), '--port', '0',
    ...(plain ? ['--plain'] : []), webFolder], {stdio: ['ignore', 'pipe', 'inherit']});
  return new Promise((resolve, reject) => {
    server.stdout.once('data', (line) => resolve({server, url: String(line).split(' ')[0].trim()}));
    server.once('exit', () => reject(new Error('the page server did not start')));
  });
}

async function openPage(browser, url) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => fail('page error: ' + error.message));
  await page.goto(url);
  await page.evaluate(() => screens.ready);
  return page;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function until(page, condition, arg, what) {
  for (const started = Date.now(); Date.now() - started < 60000; await sleep(5)) {
    if (await page.evaluate(condition, arg)) return;
  }
  throw new Error('timed out waiting for ' + what);
}
const settled = (page) => until(page, () => screens.settled(), null, 'the program to settle');
const pollsBeyond = (page, n) => until(page, (n) => screens.polls() > n, n, `poll ${n}`);

// Real key presses into the canvas (playwright's key names).
async function press(page, ...keys) {
  for (const key of keys) await page.keyboard.press(key);
}
async function type(page, text) {
  await page.keyboard.type(text);
}

// Keys typed into a running program, step by step; then the canvas against
// the native run of the key script the page recorded.
async function typedRun(page, name, steps, what) {
  await page.evaluate((name) => screens.start(name), name);
  for (const step of steps) await step(page);
  await settled(page);
  const running = await page.evaluate(() => screens.settled() && screens.polls() >= 0);
  const pixels = await page.evaluate(() => screens.canvas());
  const recorded = await page.evaluate(() => screens.recorded());
  await page.evaluate(() => screens.stop());
  const page_ = await page.evaluate(() => screens.done);
  const want = native(name, recorded);
  ++checks;
  const diff = differing(want.screen, pixels);
  if (diff || !running) fail(`${what} (typed "${recorded}"): canvas: ${diff}`);
  if (page_.status !== 0) fail(`${what}: status ${page_.status}`);
  return recorded;
}

// Scripts for the test hook; gates (@N) hold keys back to a poll, so the
// explorer's keys land mid-pass (pass 2 starts at poll 1122, pass 3 at 4706).
const defaults = 'Enter Enter Enter Enter';
const hookRuns = [
  ['mandelbrot_explorer', defaults],
  ['mandelbrot_explorer', defaults + ' @1500 F5 @1600 Left Up @2000 F7'],
  ['mandelbrot_explorer', defaults + ' @3000 F3 @5000 F4 @6000 F3'],
  ['mandelbrot_explorer', defaults + ' @2500 F9 "-1.25" Enter "0.02" Enter "0.1" Enter @2600 x'],
  ['mandelbrot_explorer', defaults + ' @4000 F10'],
  ['mandelbrot_bands', 'x'],
  ['mandelbrot_silhouette', 'x'],
  ['mandelbrot_edge', 'x'],
  ['mandelbrot_centred', '"-0.75" Enter "0.1" Enter "0.05" Enter x'],
  ['sine_map_plane', 'x'],
  ['rational_map_plane', 'x'],
  ['julia_bands', '3'],
  ['julia_filled', '7'],
  ['attractor_slides', 'x x x x x x x'],
  ['recurrence_orbits', 'x x x'],
  ['life_grid', 'x @400 x'],
];

// The gallery's key scripts of a program (the shot lines of its folder's
// gallery.keys): every program of the list gets a run through the hook.
function galleryScripts(name) {
  const file = path.join(root, 'programs', name, 'gallery.keys');
  if (!fs.existsSync(file)) return [];
  return fs.readFileSync(file, 'utf8').split('\n').map((line) => line.match(/^shot\s+\S+\s*(.*)$/))
      .filter((m) => m).map((m) => m[1].trim());
}

// The page lists the programs of the native build's list, in its order,
// each with a button.
async function listChecks(page, label) {
  const want = fs.readFileSync(path.join(nativeBuild, 'programs.txt'), 'utf8').split('\n').filter((n) => n);
  const listed = await page.evaluate(() => screens.programs);
  const buttons = await page.evaluate(() => [...document.querySelectorAll('#programs button')].map((b) => b.dataset.name));
  ++checks;
  if (JSON.stringify(listed) !== JSON.stringify(want)) fail(`${label}: the page lists ${listed}, the build ${want}`);
  ++checks;
  if (JSON.stringify(buttons) !== JSON.stringify(want)) fail(`${label}: the page's buttons are ${buttons}`);
  for (const name of want) {
    for (const script of galleryScripts(name)) {
      const got = await page.evaluate(([n, s]) => screens.run(n, s), [name, script]);
      expectSame(`${label}: ${name} (gallery) "${script}"`, got, native(name, script), {canvas: true});
    }
  }
}

async function hookChecks(page, label) {
  for (const [name, script] of hookRuns) {
    const got = await page.evaluate(([n, s]) => screens.run(n, s), [name, script]);
    const want = native(name, script);
    expectSame(`${label}: ${name} "${script}"`, got, want, {canvas: !script.includes('F10')});
  }
}

// A run-time error: the message on the last text row of the canvas, status 1,
// the screen as the program left it (as natively, where nothing shows it).
async function errorChecks(page, label) {
  const script = '"1e999" Enter';
  const got = await page.evaluate((s) => screens.run('mandelbrot_centred', s), script);
  const want = native('mandelbrot_centred', script);
  expectSame(`${label}: run-time error`, got, want, {canvas: false});
  const message = 'run-time error: overflow';
  ++checks;
  if (canvasRow(got.pixels, 30, 79) !== textRowPixels(message.padEnd(79), 79))
    fail(`${label}: the canvas's last text row does not show "${message}"`);
  const above = differing(want.screen.slice(0, 464 * 640), got.pixels.slice(0, 464 * 640));
  if (above) fail(`${label}: run-time error: the canvas above the last row: ${above}`);
}

// Typed for real: every program once, the explorer through all its keys.
async function typedChecks(page, label) {
  const enter = (p) => press(p, 'Enter');
  const waitThen = (...keys) => async (p) => {
    await settled(p);
    await press(p, ...keys);
  };
  const typeThen = (text) => async (p) => {
    await settled(p);
    await type(p, text);
    await press(p, 'Enter');
  };
  const explorerStart = [waitThen('Enter'), waitThen('Enter'), waitThen('Enter'), waitThen('Enter')];
  await typedRun(page, 'mandelbrot_explorer', explorerStart, `${label}: explorer default view`);
  await typedRun(page, 'mandelbrot_explorer', [...explorerStart,
    async (p) => {
      await pollsBeyond(p, 1500);
      await press(p, 'F5', 'ArrowLeft', 'F7');
    },
    async (p) => {
      await pollsBeyond(p, 8000);
      await press(p, 'F3', 'F3');
    },
    async (p) => {
      await pollsBeyond(p, 12000);
      await press(p, 'F4');
    },
    async (p) => {
      await pollsBeyond(p, 16000);
      await press(p, 'F9');
    },
    typeThen('-0.1'), typeThen('0.9'), typeThen('0.2'), waitThen('x'),
  ], `${label}: explorer F5 F7 mid-pass, F3/F4, F9`);
  // F10 ends the rendering; the text screen says "Press any key".
  await page.evaluate(() => screens.start('mandelbrot_explorer'));
  for (const step of explorerStart) await step(page);
  await pollsBeyond(page, 3000);
  await press(page, 'F10');
  await settled(page);
  const recorded = await page.evaluate(() => screens.recorded());
  await press(page, 'Space');
  const ended = await page.evaluate(() => screens.done);
  expectSame(`${label}: explorer F10 (typed "${recorded} Space")`, ended,
      native('mandelbrot_explorer', recorded + ' Space'), {canvas: false});

  for (const name of ['mandelbrot_bands', 'mandelbrot_silhouette', 'mandelbrot_edge', 'sine_map_plane',
    'rational_map_plane']) {
    await typedRun(page, name, [], `${label}: ${name}`);
  }
  await typedRun(page, 'mandelbrot_centred', [typeThen('0.3'), typeThen('-0.5'), typeThen('0.4')],
      `${label}: mandelbrot_centred`);
  await typedRun(page, 'julia_bands', [waitThen('5')], `${label}: julia_bands`);
  await typedRun(page, 'julia_filled', [waitThen('2')], `${label}: julia_filled`);
  await typedRun(page, 'attractor_slides', [waitThen('x'), waitThen('Space')], `${label}: attractor_slides`);
  await typedRun(page, 'recurrence_orbits', [waitThen('x')], `${label}: recurrence_orbits`);
  await typedRun(page, 'life_grid', [waitThen('x'), async (p) => {
    await pollsBeyond(p, 300);
    await press(p, 'x');
  }], `${label}: life_grid`);

  // A typed run-time error waits on the canvas for a key, then ends with 1.
  await page.evaluate(() => screens.start('mandelbrot_centred'));
  await typeThen('1e999')(page);
  await settled(page);
  const shown = await page.evaluate(() => screens.canvas());
  ++checks;
  if (canvasRow(shown, 30, 79) !== textRowPixels('run-time error: overflow'.padEnd(79), 79))
    fail(`${label}: typed run-time error: not on the last text row`);
  await press(page, 'x');
  const after = await page.evaluate(() => screens.done);
  if (after.status !== 1) fail(`${label}: typed run-time error: status ${after.status}`);
}

// Leaving the page, or closing it, in the middle of a drawing leaves no
// worker behind.
async function leaveChecks(browser, url, label) {
  const cdp = await browser.newBrowserCDPSession();
  const workers = async () => (await cdp.send('Target.getTargets')).targetInfos
      .filter((t) => t.type !== 'page' && t.type !== 'browser' && t.url.startsWith(url)).length;
  for (const leave of ['goto', 'close']) {
    const page = await openPage(browser, url);
    await page.evaluate((s) => { screens.run('mandelbrot_explorer', s); }, '"-0.7436" Enter "0.1318" Enter "1e-5" Enter Enter');
    await pollsBeyond(page, 20000);
    if (leave === 'goto') await page.goto('about:blank');
    else await page.close();
    let left = await workers();
    for (let i = 0; i < 200 && left > 0; ++i, await sleep(10)) left = await workers();
    ++checks;
    if (left > 0) fail(`${label}: ${left} workers still run after the page was left (${leave})`);
    if (leave === 'goto') await page.close();
  }
  await cdp.detach();
}

(async () => {
  const started = Date.now();
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    // This machine's network is closed: nothing to fetch in the background.
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
      '--disable-quic'],
  });
  const servers = [];
  try {
    for (const plain of [false, true]) {
      const {server, url} = await serve(plain);
      servers.push(server);
      const label = plain ? 'one thread' : 'threads';
      const page = await openPage(browser, url);
      const threaded = await page.evaluate(() => screens.threaded);
      ++checks;
      if (threaded === plain) fail(`${label}: the page ${threaded ? 'has' : 'lacks'} threads`);
      await listChecks(page, label);
      await hookChecks(page, label);
      await errorChecks(page, label);
      if (!plain) await typedChecks(page, label);
      await page.close();
      await leaveChecks(browser, url, label);
    }
  } catch (error) {
    fail(error.stack);
  } finally {
    await browser.close();
    for (const server of servers) server.kill();
  }
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  console.log(`page: ${checks} checks in ${seconds} s`);
  console.log(`page: ${Math.max(checks - failures, 0)} passed, ${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
})();
