// The web page in three browser engines (Debian's Chromium, Firefox ESR and
// WebKitGTK; tests/web/engines.js drives them): every program's picture on
// the canvas equals the native headless screenshot of the same key script,
// colour number for colour number.
//
//   node page_test.js NATIVE_BUILD WEB_FOLDER OUTPUT_FOLDER [ENGINE...]
//
// Keys are typed into the page as real key events (the page records them
// as a key script with the polls that took them); the native program then
// runs that script. Scripted runs go through the page's test hook
// (window.screens.run), on a cross-origin isolated page (threads where the
// engine has shared memory) and on a plain one (one thread). An engine that
// is not installed is skipped with a message; exit status 77: none is.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {spawn, spawnSync} = require('child_process');
const engines = require('./engines');

const [nativeBuild, webFolder, outFolder] = process.argv.slice(2, 5).map((p) => path.resolve(p));
if (!outFolder) {
  console.error('usage: page_test.js NATIVE_BUILD WEB_FOLDER OUTPUT_FOLDER [ENGINE...]');
  process.exit(2);
}
const chosen = process.argv.length > 5 ? process.argv.slice(5) : engines.engines;
for (const name of chosen) {
  if (!engines.engines.includes(name)) {
    console.error(`page_test.js: no engine "${name}" (${engines.engines.join(', ')})`);
    process.exit(2);
  }
}
fs.mkdirSync(outFolder, {recursive: true});
const root = path.join(__dirname, '..', '..');

// ---------------------------------------------------------------------------
// The native side: a headless run and its screenshot's colour numbers.

// Colour numbers of an 8-bit palette PNG, one hex digit a pixel.
function pngNumbers(file) {
  return pngNumbersOf(fs.readFileSync(file)).numbers;
}
function pngNumbersOf(data) {
  const idat = [];
  let width = 0, height = 0, bits = 0, colours = 0;
  for (let at = 8; at < data.length;) {
    const size = data.readUInt32BE(at), type = data.toString('latin1', at + 4, at + 8);
    if (type === 'IHDR') [width, height, bits] = [data.readUInt32BE(at + 8), data.readUInt32BE(at + 12), data[at + 16]];
    if (type === 'PLTE') colours = size / 3;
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
  return {numbers: Buffer.concat(rows).toString('hex').replace(/0(.)/g, '$1'), bits, colours, width, height};
}

// One native run per program and script, shared by every engine and mode.
const nativeRuns = new Map();
function native(name, script) {
  const key = name + '\n' + script;
  if (!nativeRuns.has(key)) nativeRuns.set(key, nativeRun(name, script));
  return nativeRuns.get(key);
}
function nativeRun(name, script) {
  const shot = path.join(outFolder, `native-${nativeRuns.size + 1}.png`);
  const dump = path.join(outFolder, `native-${nativeRuns.size + 1}.txt`);
  // A run that refuses its script writes nothing: no file of an earlier
  // test run in the same folder may stand in for it.
  for (const file of [shot, dump]) fs.rmSync(file, {force: true});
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
  console.log('FAIL: ' + what + webkitFault(what));
}
// WebKitGTK's WebAssembly now and then computes wrongly in a page just
// loaded, or traps out of bounds: a wrong picture, status or run-time
// error, or "Out of bounds memory access", in one or two of a hundred
// loads on a busy machine (tests/web/webkit_fault/ shows it without the
// page's module; with its compiler on the page's thread it never did).
// Such a failure counts as any other; it is named.
function webkitFault(what) {
  if (!what.startsWith('webkit')) return '';
  if (!/Out of bounds memory access|: (status|error|screen|canvas|text row)\b/.test(what)) return '';
  return '\n  (WebKitGTK: perhaps its known WebAssembly fault, tests/web/webkit_fault/run.js and docs/web.md)';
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

// A page of the engine, its module loaded; what it logs as an error fails.
async function openPage(engine, url, label) {
  const page = await engine.open(url);
  await until(page, () => typeof screens === 'object', null, 'the page script');
  await page.evaluate(() => screens.ready);
  page.label = label;
  return page;
}
async function pageErrors(page) {
  ++checks;
  const uncaught = await page.evaluate(() => screens.errors.splice(0));
  for (const error of [...page.errors, ...uncaught]) fail(`${page.label}: ${error}`);
  page.errors.length = 0;
}

const sleep = engines.sleep;
// Loads the page anew (or another address) once the page shown has loaded
// all its pictures. Leaving a page whose tiles' pictures still load makes
// Firefox report each load it cancels, through the service worker, as an
// uncaught error of the page ("Failed to load ''. A ServiceWorker
// intercepted the request and encountered an unexpected error."; seen on a
// busy machine, where the pictures come in after the module); a user who
// leaves sees nothing of it. The checks that go elsewhere test what comes
// after, so they wait for the pictures first.
async function goto(page, url) {
  await until(page, () => document.readyState === 'complete' && [...document.images].every((image) => image.complete),
      null, "the page's pictures");
  await page.goto(url);
}
// Waits for a state of the page. The limit only ends a test that would
// otherwise hang (a busy machine takes far less); nothing is timed.
async function until(page, condition, arg, what) {
  for (const started = Date.now(); Date.now() - started < 300000; await sleep(5)) {
    try {
      if (await page.evaluate(condition, arg)) return;
    } catch (error) {
      // a document still loading
    }
  }
  throw new Error('timed out waiting for ' + what);
}
const settled = (page) => until(page, () => screens.settled(), null, 'the program to settle');
const pollsBeyond = (page, n) => until(page, (n) => screens.polls() > n, n, `poll ${n}`);

// Real key presses into the canvas (playwright's key names).
const press = (page, ...keys) => page.press(...keys);
const type = (page, text) => page.type(text);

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
    expectSame(`${label}: ${name} "${script}"`, got, want);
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
async function typedChecks(page, label, {full}) {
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
  // The explorer through all its keys, where the page is isolated.
  if (full) {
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
    // The canvas keeps the last graphics picture, as the screenshot has it.
    expectSame(`${label}: explorer F10 (typed "${recorded} Space")`, ended,
        native('mandelbrot_explorer', recorded + ' Space'));
  }

  // The pointer on the canvas: a click moves the explorer's zoom frame to
  // it with arrow keys, the wheel turned away shrinks it (F5), a double click
  // zooms into it (F7); the page records them as keys, and the native run of
  // the recording draws the canvas's picture.
  const at = (p, x, y) => p.evaluate(([x, y]) => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return [r.left + (x + 0.5) * r.width / 640, r.top + (y + 0.5) * r.height / 480];
  }, [x, y]);
  // (Through playwright's mouse, in Chromium; the other engines' drivers
  // have no double click of the same kind.)
  const mouse = page.raw && page.raw.mouse;
  if (mouse && typeof mouse.dblclick === 'function') {
    const pointed = await typedRun(page, 'mandelbrot_explorer', [...explorerStart,
      async (p) => {
        await settled(p);
        const [x, y] = await at(p, 450, 300);
        await p.raw.mouse.click(x, y);
      },
      async (p) => {
        await settled(p);
        await p.raw.mouse.wheel(0, -100);
      },
      async (p) => {
        await settled(p);
        const [x, y] = await at(p, 300, 200);
        await p.raw.mouse.dblclick(x, y);
      },
    ], `${label}: explorer by the pointer`);
    ++checks;
    // (450 - 384) / 8 = 8.25 and (300 - 256) / 7 = 6.3: 8 Right, 6 Down.
    if ((pointed.match(/ Right/g) || []).length !== 8 || (pointed.match(/ Down/g) || []).length !== 6 ||
        !/ F5/.test(pointed) || !/ F7/.test(pointed)) {
      fail(`${label}: pointer: recorded "${pointed}"`);
    }
  }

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

// Links: the link follows the session while it runs, and opening it shows
// the same picture. A key held back to a late poll (a session in which the
// user looked at the finished picture) comes as fast as the polls reach it:
// a replay never idles. (Were it to idle, this run would not end before the
// wait's limit.)
async function linkChecks(page, label) {
  await page.evaluate(() => screens.start('mandelbrot_centred'));
  await settled(page);
  await type(page, '-0.6');
  await press(page, 'Enter');
  await settled(page);
  const early = await page.evaluate(() => ({link: screens.link(), recorded: screens.recorded()}));
  ++checks;
  if (!early.recorded.includes('Enter') || !early.link.includes('#mandelbrot_centred/'))
    fail(`${label}: mid-run the link is "${early.link}" for the keys "${early.recorded}"`);
  await page.evaluate(() => screens.stop());
  await page.evaluate(() => screens.done);
  // The early link opened: it replays, then the keyboard takes over.
  await goto(page, early.link);
  await until(page, () => typeof screens === 'object', null, 'the page script');
  await page.evaluate(() => screens.ready);
  await until(page, () => screens.running(), null, 'the link to start');
  await settled(page);
  await type(page, '0.2');
  await press(page, 'Enter');
  await type(page, '0.3');
  await press(page, 'Enter');
  await settled(page);
  const recorded = await page.evaluate(() => screens.recorded());
  const shown = await page.evaluate(() => screens.canvas());
  ++checks;
  const diff = differing(native('mandelbrot_centred', recorded).screen, shown);
  if (diff || !recorded.startsWith(early.recorded)) fail(`${label}: the link went on as "${recorded}": ${diff}`);
  await page.evaluate(() => screens.stop());

  const late = 'Enter Enter Enter Enter @2000000 F10';
  await page.evaluate((s) => screens.start('mandelbrot_explorer', s), late);
  await until(page, () => screens.settled() && screens.polls() >= 2000000, null, 'the late key');
  await press(page, 'Space');
  const ended = await page.evaluate(() => screens.done);
  expectSame(`${label}: a link whose last key waits for poll 2000000`, ended,
      native('mandelbrot_explorer', late + ' Space'));
}

// The window's keys: Ctrl+P pauses and Ctrl+S saves, and neither reaches
// the program; Save PNG writes the palette PNG of the screen, numbered; the
// keys go to the canvas again after a button.
async function windowKeyChecks(page, label) {
  await page.evaluate(() => screens.start('julia_filled'));
  await settled(page);
  await page.chord('Control', 'p');
  await until(page, () => document.getElementById('title').textContent.includes('paused'), null, 'the pause');
  await page.chord('Control', 'p');
  await page.chord('Control', 's');
  await until(page, () => screens.lastSaved !== null, null, 'the saved PNG');
  const first = await page.evaluate(() => screens.lastSaved);
  await page.evaluate(() => document.getElementById('save').click());
  const second = await page.evaluate(() => screens.lastSaved);
  await page.evaluate(() => document.getElementById('pause').click());
  await page.evaluate(() => document.getElementById('pause').click());
  const focused = await page.evaluate(() => document.activeElement === document.getElementById('screen'));
  await press(page, '4');
  await press(page, 'Enter');
  await settled(page);
  const recorded = await page.evaluate(() => screens.recorded());
  const pixels = await page.evaluate(() => screens.canvas());
  await page.evaluate(() => screens.stop());
  await page.evaluate(() => screens.done);
  ++checks;
  if (recorded !== '4 Enter' && !/^(@\d+ )?4 Enter$/.test(recorded))
    fail(`${label}: with Ctrl+P and Ctrl+S between them the program took "${recorded}"`);
  if (!focused) fail(`${label}: after a button the keys do not go to the canvas`);
  if (first.name !== 'julia_filled-001.png' || second.name !== 'julia_filled-002.png')
    fail(`${label}: saved as ${first.name}, then ${second.name}`);
  // The prompt's screen, as the native screenshot of the keys before it.
  const saved = pngNumbersOf(Buffer.from(first.bytes));
  const prompt = native('julia_filled', '').screen;
  if (saved.bits !== 8 || saved.colours !== 16) fail(`${label}: the saved PNG has ${saved.bits}-bit colour numbers, ` +
      `${saved.colours} colours`);
  const diff = differing(prompt, saved.numbers);
  if (diff) fail(`${label}: the saved PNG: ${diff}`);
  const want = native('julia_filled', recorded);
  const canvasDiff = differing(want.screen, pixels);
  if (canvasDiff) fail(`${label}: julia_filled after the window's keys: ${canvasDiff}`);
}

// Real mouse events on the canvas, at a pixel of the screen, through each
// engine's driver: playwright's mouse (Chromium), puppeteer's (Firefox),
// WebDriver's pointer actions (WebKitGTK).
function mouseOf(page) {
  const at = (x, y) => page.evaluate(([x, y]) => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return [r.left + (x + 0.5) * r.width / 640, r.top + (y + 0.5) * r.height / 480];
  }, [x, y]);
  const raw = page.raw;
  if (raw && raw.mouse && typeof raw.mouse.dblclick === 'function') {
    return {
      click: async (x, y, button = 'left') => raw.mouse.click(...await at(x, y), {button}),
      double: async (x, y) => raw.mouse.dblclick(...await at(x, y)),
      move: async (x, y) => raw.mouse.move(...await at(x, y)),
      button: (selector) => raw.click(selector),
    };
  }
  if (raw && raw.mouse) {
    return {
      click: async (x, y, button = 'left') => raw.mouse.click(...await at(x, y), {button}),
      double: async (x, y) => raw.mouse.click(...await at(x, y), {count: 2}),
      move: async (x, y) => raw.mouse.move(...await at(x, y)),
      button: (selector) => raw.click(selector),
    };
  }
  const pointer = (actions) => page.actions([{type: 'pointer', id: 'mouse', parameters: {pointerType: 'mouse'},
    actions}]);
  const moveTo = async (x, y) => {
    const [left, top] = await at(x, y);
    return {type: 'pointerMove', x: Math.round(left), y: Math.round(top), origin: 'viewport'};
  };
  const press = (button) => [{type: 'pointerDown', button}, {type: 'pointerUp', button}];
  return {
    click: async (x, y, button = 'left') => pointer([await moveTo(x, y), ...press(button === 'right' ? 2 : 0)]),
    double: async (x, y) => pointer([await moveTo(x, y), ...press(0), ...press(0)]),
    move: async (x, y) => pointer([await moveTo(x, y)]),
    button: async (selector) => {
      const [x, y] = await page.evaluate((s) => {
        document.querySelector(s).scrollIntoView({block: 'center'});
        const r = document.querySelector(s).getBoundingClientRect();
        return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
      }, selector);
      await pointer([{type: 'pointerMove', x, y, origin: 'viewport'}, ...press(0)]);
    },
  };
}

// The explorer zoomed in and out by the pointer, then back and forward
// through the pictures: after each step the canvas equals the native run
// of the recording, and after Back or Forward the recording and the link
// are those of the picture gone to. The page's Back runs the program again
// from its start to that picture, so the canvas comes out exactly as the
// recording of the first visit said.
async function historyChecks(page, label) {
  const mouse = mouseOf(page);
  const state = () => page.evaluate(() => ({recorded: screens.recorded(), link: screens.link(), canvas: screens.canvas(),
    title: document.getElementById('title').textContent, status: document.getElementById('status').textContent,
    address: location.href}));
  const shown = async (what) => {
    await settled(page);
    const now = await state();
    ++checks;
    const diff = differing(native('mandelbrot_explorer', now.recorded).screen, now.canvas);
    if (diff) fail(`${label}: ${what} (recorded "${now.recorded}"): canvas: ${diff}`);
    return now;
  };
  // Until the program has been run again to the recording of a picture.
  const goneTo = async (want, what) => {
    await until(page, (w) => screens.recorded() === w && screens.settled() && location.href === screens.link(), want,
        what);
    const now = await shown(what);
    ++checks;
    if (now.link !== now.address) fail(`${label}: ${what}: the address is ${now.address}, the link ${now.link}`);
    return now;
  };
  await page.evaluate(() => screens.start('mandelbrot_explorer'));
  for (let i = 0; i < 3; ++i) {
    await settled(page);
    await press(page, 'Enter');
  }
  // The explorer's first "Press any key": the status line says that a click
  // is that key there, and a click starts the drawing.
  await until(page, () => / \| press a key or click/.test(document.getElementById('status').textContent), null,
      '"press a key or click" at the explorer\'s first prompt');
  await mouse.click(320, 240);
  await until(page, () => / Space$/.test(screens.recorded()), null, 'the click at the first prompt as Space');
  const first = await shown('the first picture');
  // The page's own history begins with the session's first picture.
  const depth0 = await page.evaluate(() => history.length);
  await mouse.double(300, 200);
  await until(page, (r) => screens.recorded() !== r, first.recorded, 'the double click\'s keys');
  // The link taken at once: the keys are in it before the picture is drawn.
  const linkAtOnce = await page.evaluate(() => screens.link());
  const zoomed = await shown('a double click on the first picture (in by two)');
  ++checks;
  if (!/ F5 .*F7$/.test(zoomed.recorded)) fail(`${label}: a double click recorded "${zoomed.recorded}"`);
  if (linkAtOnce !== zoomed.link) fail(`${label}: the link after the double click was ${linkAtOnce}, then ${zoomed.link}`);
  if ((await page.evaluate(() => history.length)) !== depth0 + 1)
    fail(`${label}: the zoom made no entry of the page's history`);
  await mouse.click(200, 300, 'right');
  await until(page, (r) => screens.recorded() !== r, zoomed.recorded, 'the right click\'s keys');
  const out = await shown('a right click (out by two)');
  ++checks;
  if (!out.recorded.startsWith(zoomed.recorded + ' ') || !/ F6 .*F7$/.test(out.recorded))
    fail(`${label}: a right click after "${zoomed.recorded}" recorded "${out.recorded}"`);
  // Where am I: the point under the pointer (signed, as "%+f" writes it),
  // then the half-width.
  await mouse.move(320, 240);
  try {
    await until(page, () => / \| x [-+][0-9.e+-]+, y [-+][0-9.e+-]+, half-width /.test(
        document.getElementById('status').textContent), null, 'the point under the pointer in the status line');
  } catch (error) {
    fail(`${label}: ${error.message}: "${await page.evaluate(() => document.getElementById('status').textContent)}"`);
  }

  await page.chord('Control', 'z');
  await goneTo(zoomed.recorded, 'Ctrl+Z after the right click');
  await mouse.button('#back');
  await goneTo(first.recorded, 'the Back button to the first picture');
  await page.chord('Control', 'z');
  await until(page, () => /nothing to go back to/.test(document.getElementById('title').textContent), null,
      'Back at the first picture to say so');
  const still = await shown('Back at the first picture');
  ++checks;
  if (still.recorded !== first.recorded) fail(`${label}: Back at the first picture went to "${still.recorded}"`);
  await page.evaluate(() => history.forward());
  await goneTo(zoomed.recorded, 'the browser\'s Forward');
  await page.chord('Control', 'Shift', 'z');
  const again = await goneTo(out.recorded, 'Ctrl+Shift+Z');
  ++checks;
  if (again.canvas !== out.canvas) fail(`${label}: Forward to the right click's picture: another canvas`);

  // Ctrl+H: the list of keys in the page's dialog, nothing typed.
  await page.chord('Control', 'h');
  const help = await page.evaluate(() => ({open: document.getElementById('help').open,
    text: document.getElementById('help-keys').textContent}));
  await press(page, 'Escape');
  await settled(page);
  const afterHelp = await state();
  ++checks;
  if (!help.open || !/Ctrl\+Z +back a picture/.test(help.text) || !/right click/.test(help.text))
    fail(`${label}: Ctrl+H: open ${help.open}, "${help.text.slice(0, 80)}"`);
  if (afterHelp.recorded !== out.recorded) fail(`${label}: Ctrl+H reached the program: "${afterHelp.recorded}"`);

  // The link taken after the double click opens the zoomed picture; there
  // the host's own Back (one entry of the page) goes to the first.
  await page.evaluate(() => screens.stop());
  await page.evaluate(() => screens.done);
  await page.goto(zoomed.link);
  await until(page, () => typeof screens === 'object', null, 'the page script');
  // (Its keys held back to late polls come as fast as the polls reach them.)
  await until(page, (r) => screens.running() && screens.recorded() === r && screens.settled() &&
      location.href === screens.link(), zoomed.recorded, 'the link to open');
  const opened = await shown('the link of the double click');
  ++checks;
  if (opened.address !== zoomed.link) fail(`${label}: the link opened as ${zoomed.link} is at ${opened.address}`);
  ++checks;
  if (opened.canvas !== zoomed.canvas) fail(`${label}: the link of the double click opened another picture`);
  await page.chord('Control', 'z');
  await goneTo(first.recorded, 'Ctrl+Z in an opened link');
  // A fragment pasted (as Ctrl+L copies it: the script, then the link)
  // opens as a link. The paste is an event made in the page, where the
  // engine gives such an event its data (not Firefox, whose clipboard data
  // made so reads empty): said, not skipped silently.
  const pasteMade = await page.evaluate((link) => {
    const data = new DataTransfer();
    data.setData('text/plain', 'Enter\n' + link.slice(link.indexOf('#')));
    const event = new ClipboardEvent('paste', {clipboardData: data, bubbles: true});
    if (!event.clipboardData || event.clipboardData.getData('text/plain') === '') return false;
    document.getElementById('screen').dispatchEvent(event);
    return true;
  }, out.link);
  if (pasteMade) {
    await until(page, (r) => screens.recorded() === r && screens.settled(), out.recorded, 'the pasted fragment to open');
    const pasted = await shown('a pasted fragment');
    ++checks;
    if (pasted.canvas !== out.canvas) fail(`${label}: the pasted fragment opened another picture`);
  } else {
    console.log(`${label}: a paste made in the page has no data here; the pasted link is tested in the other engines`);
  }
  await page.evaluate(() => screens.stop());
  await page.evaluate(() => screens.done);
}

// A plain host, loaded again: the service worker makes the page isolated,
// with threads where the engine has shared memory.
async function secondLoadChecks(engine, page, url, label) {
  const registered = await page.evaluate(() => screens.serviceWorker.then((r) => r &&
      navigator.serviceWorker.ready.then(() => true)));
  ++checks;
  if (!registered) {
    console.log(`${label}: no service worker here; the page stays on one thread`);
    return;
  }
  await goto(page, url);
  await until(page, () => typeof screens === 'object', null, 'the page script');
  await page.evaluate(() => screens.ready);
  const again = await page.evaluate(() => ({threaded: screens.threaded, isolated: screens.isolated,
    shared: typeof SharedArrayBuffer === 'function', says: document.getElementById('build').textContent}));
  console.log(`${label}, second load: "${again.says}"`);
  if (!again.isolated) fail(`${label}: the second load is not cross-origin isolated`);
  if (again.threaded !== again.shared) fail(`${label}: second load: threads ${again.threaded}`);
  const script = hookRuns[1][1];
  expectSame(`${label}, second load: explorer "${script}"`,
      await page.evaluate((s) => screens.run('mandelbrot_explorer', s), script), native('mandelbrot_explorer', script));
}

// What the service worker keeps: every file once, under its address
// without the query, and the page once however it was opened (a link of
// the form ?program=&keys=, index.html with a query).
async function cacheChecks(page, url, label) {
  const controlled = await page.evaluate(() => navigator.serviceWorker !== undefined &&
      navigator.serviceWorker.controller !== null);
  if (!controlled) return;
  for (const address of [url + '?program=a&keys=x', url + 'index.html?program=b&keys=y']) {
    await goto(page, address);
    await until(page, () => typeof screens === 'object', null, 'the page script');
    await page.evaluate(() => screens.ready);
  }
  const kept = await page.evaluate(async () =>
    (await (await caches.open('fractal-screens-2')).keys()).map((request) => request.url));
  ++checks;
  const withQuery = kept.filter((address) => address.includes('?'));
  const pages = kept.filter((address) => address === url || address.startsWith(url + 'index.html'));
  if (withQuery.length > 0 || pages.length !== 1)
    fail(`${label}: the service worker keeps ${JSON.stringify(withQuery)} with a query, the page as ${JSON.stringify(pages)}`);
}

// Offline: a host of the page's own, loaded twice (the service worker
// installed, then serving), then gone: the page still loads from what the
// worker kept, and a link still draws its picture.
async function offlineChecks(engine) {
  const label = `${engine.name}, offline`;
  const host = await serve(true);
  let page;
  try {
    page = await openPage(engine, host.url, label);
    const registered = await page.evaluate(() => screens.serviceWorker.then((r) => r &&
        navigator.serviceWorker.ready.then(() => true)));
    if (!registered) {
      console.log(`${label}: no service worker here; not checked`);
      return;
    }
    await goto(page, host.url);
    await until(page, () => typeof screens === 'object', null, 'the page script');
    await page.evaluate(() => screens.ready);
    // A page of its own first: a move to the same address with another
    // fragment would not load the page again.
    await goto(page, 'about:blank');
    const gone = new Promise((resolve) => host.server.once('exit', resolve));
    host.server.kill();
    await gone;
    await page.goto(host.url + '#mandelbrot_bands/x');
    await until(page, () => typeof screens === 'object', null, 'the page script offline');
    await page.evaluate(() => screens.ready);
    await until(page, () => screens.settled() && !screens.running(), null, 'the link offline');
    const pixels = await page.evaluate(() => screens.canvas());
    ++checks;
    const diff = differing(native('mandelbrot_bands', 'x').screen, pixels);
    if (diff) fail(`${label}: ${diff}`);
    console.log(`${label}: the page loaded and drew its link with the host gone`);
    // Offline the fetches fail in the log; they were expected.
    page.errors.length = 0;
  } finally {
    host.server.kill();
    if (page) await page.close();
  }
}

// A phone: 390 x 844 with touch, every program run to its picture by taps
// on the list and on the on-screen keys alone.
async function phoneChecks(engine, url) {
  const label = `${engine.name}, phone`;
  const page = await engine.open(url, {width: 390, height: 844, touch: true});
  page.label = label;
  await until(page, () => typeof screens === 'object', null, 'the page script');
  await page.evaluate(() => screens.ready);
  const layout = await page.evaluate(() => {
    const canvas = document.getElementById('screen').getBoundingClientRect();
    const keys = [...document.querySelectorAll('#pad button')].map((b) => b.getBoundingClientRect());
    return {scroll: document.documentElement.scrollWidth, width: innerWidth, canvas: canvas.right,
      smallest: Math.min(...keys.filter((k) => k.width > 0).map((k) => Math.min(k.width, k.height)))};
  });
  ++checks;
  if (layout.scroll > layout.width) fail(`${label}: the page is ${layout.scroll} px wide in ${layout.width}`);
  if (layout.canvas > layout.width) fail(`${label}: the canvas ends at ${layout.canvas} px`);
  if (layout.smallest < 44) fail(`${label}: an on-screen key is ${layout.smallest} px`);
  const tap = (selector) => page.raw.tap(selector);
  const key = (k) => async () => {
    await settled(page);
    await tap(`#pad button[data-key="${k}"]`);
  };
  const any = async () => {
    await settled(page);
    await tap('#any-key');
  };
  const digits = (text) => [...text].map((c) => key(c === 'e' ? 'E' : c)).concat([key('Enter')]);
  const runs = [
    ['mandelbrot_explorer', [key('Enter'), key('Enter'), key('Enter'), any]],
    ['mandelbrot_bands', []], ['mandelbrot_silhouette', []], ['mandelbrot_edge', []],
    ['mandelbrot_centred', [...digits('-0.5'), ...digits('0.5'), ...digits('0.25')]],
    ['sine_map_plane', []], ['rational_map_plane', []],
    ['julia_bands', digits('2')], ['julia_filled', digits('5')],
    ['attractor_slides', [any, any]], ['recurrence_orbits', [any]], ['life_grid', [any]],
  ];
  for (const [name, steps] of runs) {
    await tap(`#programs button[data-name="${name}"]`);
    await until(page, (n) => screens.running() && document.getElementById('name').textContent === n, name,
        name + ' to start');
    for (const step of steps) await step();
    await settled(page);
    const recorded = await page.evaluate(() => screens.recorded());
    const pixels = await page.evaluate(() => screens.canvas());
    ++checks;
    const diff = differing(native(name, recorded).screen, pixels);
    if (diff) fail(`${label}: ${name} (tapped "${recorded}"): ${diff}`);
  }
  await page.evaluate(() => screens.stop());
  await touchChecks(page, label);
  await pageErrors(page);
  await page.close();
}

// Fingers on the explorer (Chromium's touch events, through its DevTools
// protocol: several fingers at once): two pinched together shrink the frame
// (F5s), a double tap zooms into the frame placed, a long press (held
// three times as long as the half second it takes) and a tap of two
// fingers zoom out by two; after each the canvas equals the native run of
// the recording.
async function touchChecks(page, label) {
  const cdp = await page.raw.context().newCDPSession(page.raw);
  const at = (x, y) => page.evaluate(([x, y]) => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return {x: r.left + (x + 0.5) * r.width / 640, y: r.top + (y + 0.5) * r.height / 480};
  }, [x, y]);
  const touch = async (type, points) => cdp.send('Input.dispatchTouchEvent',
      {type, touchPoints: (await Promise.all(points.map(([x, y]) => at(x, y)))).map((p, id) => ({...p, id}))});
  const tap = async (x, y) => {
    await touch('touchStart', [[x, y]]);
    await touch('touchEnd', []);
  };
  let recorded = '';
  const gesture = async (what, made, want) => {
    await settled(page);
    const before = await page.evaluate(() => screens.recorded());
    await made();
    await until(page, (r) => screens.recorded() !== r && /F[57]$/.test(screens.recorded()), before, what);
    await settled(page);
    recorded = await page.evaluate(() => screens.recorded());
    const pixels = await page.evaluate(() => screens.canvas());
    ++checks;
    const added = recorded.slice(before.length).replace(/@\d+ /g, '').trim();
    if (!recorded.startsWith(before) || !want.test(added)) fail(`${label}: ${what} typed "${added}"`);
    const diff = differing(native('mandelbrot_explorer', recorded).screen, pixels);
    if (diff) fail(`${label}: ${what} (tapped "${recorded}"): ${diff}`);
  };
  await page.evaluate(() => screens.start('mandelbrot_explorer'));
  // The canvas in view (it is under the list of programs on a phone).
  await page.evaluate(() => document.getElementById('screen').scrollIntoView({block: 'center'}));
  for (let i = 0; i < 4; ++i) {
    await settled(page);
    await press(page, 'Enter');
  }
  await gesture('a pinch', async () => {
    await touch('touchStart', [[250, 240], [390, 240]]);
    for (let step = 1; step <= 5; ++step) await touch('touchMove', [[250 + 10 * step, 240], [390 - 10 * step, 240]]);
    await touch('touchEnd', []);
  }, /^(F5 )*F5$/);
  await gesture('a double tap on the frame', async () => {
    await tap(400, 300);
    await tap(400, 300);
  }, /^((Right|Down) )*F7$/);
  await gesture('a long press', async () => {
    await touch('touchStart', [[200, 200]]);
    await sleep(1500);
    await touch('touchEnd', []);
  }, /^(F6 )+((Left|Up|Right|Down) )*F7$/);
  await gesture('a tap of two fingers', async () => {
    await touch('touchStart', [[300, 240], [340, 240]]);
    await touch('touchEnd', []);
  }, /^(F6 )+((Left|Up|Right|Down) )*F7$/);
  await page.evaluate(() => screens.stop());
  await page.evaluate(() => screens.done);
  await cdp.detach();
}

// A key script of any length the command line takes, and every byte of
// it: the page hands it over as the command line's --keys-file reads it.
// The native run reads the same bytes from a file.
function nativeFromFile(name, script) {
  const key = 'file\n' + name + '\n' + script;
  if (nativeRuns.has(key)) return nativeRuns.get(key);
  const file = path.join(outFolder, `native-${nativeRuns.size + 1}.keys`);
  fs.writeFileSync(file, script);
  const shot = path.join(outFolder, `native-${nativeRuns.size + 1}.png`);
  const dump = path.join(outFolder, `native-${nativeRuns.size + 1}.txt`);
  for (const made of [shot, dump]) fs.rmSync(made, {force: true});
  const run = spawnSync(path.join(nativeBuild, name), ['--headless', '--keys-file', file, '--screenshot', shot,
    '--text-dump', dump], {encoding: 'utf8'});
  const got = {status: run.status, error: run.stderr.trim(), file};
  if (fs.existsSync(shot)) {
    got.screen = pngNumbers(shot);
    got.rows = fs.readFileSync(dump, 'utf8').split('\n').slice(0, -1);
  }
  nativeRuns.set(key, got);
  return got;
}
// A run through the test hook that may fail: the failure's message.
const runOrFailure = (page, name, script) => page.evaluate(([n, s]) => screens.run(n, s).then(
    (result) => result, (error) => ({failed: String(error && error.message)})), [name, script]);
const largestScript = 64 << 20;

async function scriptChecks(page, url, label) {
  // Longer than the module's stack once held (about 1.2 million
  // characters broke the module for good), then a short script.
  const long = 'Enter Enter Enter Space ' + ' '.repeat(1500000);
  const longRun = await page.evaluate((n) => screens.run('mandelbrot_explorer',
      'Enter Enter Enter Space ' + ' '.repeat(n)).then((r) => r, (e) => ({failed: String(e && e.message)})), 1500000);
  ++checks;
  if (longRun.failed) fail(`${label}: a script of ${long.length} characters: ${longRun.failed}`);
  else expectSame(`${label}: a script of ${long.length} characters`, longRun, nativeFromFile('mandelbrot_explorer', long));
  const after = await runOrFailure(page, 'mandelbrot_bands', 'x');
  ++checks;
  if (after.failed) fail(`${label}: the run after the long script: ${after.failed}`);
  else expectSame(`${label}: the run after the long script`, after, native('mandelbrot_bands', 'x'));

  // One byte over the command line's limit: refused with its message (its
  // file named as the page names its own), and the page goes on.
  const over = await page.evaluate((n) => screens.run('mandelbrot_bands', ' '.repeat(n)).then(
      (r) => ({status: r.status, error: r.error}), (e) => ({failed: String(e && e.message)})), largestScript + 1);
  const overNative = nativeFromFile('mandelbrot_bands', ' '.repeat(largestScript + 1));
  const overWant = overNative.error.replace(overNative.file, '/script.keys');
  ++checks;
  if (over.failed || over.status !== 2 || over.error !== overWant) {
    fail(`${label}: a script of ${largestScript + 1} bytes: ${over.failed || `status ${over.status}, "${over.error}"`}` +
        `, natively status ${overNative.status}, "${overWant}"`);
  }

  // NUL and other bytes reach the key-script parser as they reach it from
  // a file: refused or typed as natively.
  const bytes = [
    ['mandelbrot_bands', 'x\u0000y'],
    ['mandelbrot_bands', '"-1\u0000" Enter'],
    ['mandelbrot_bands', '\u0000'],
    ['mandelbrot_bands', 'x \u0001'],
    ['mandelbrot_centred', '"-0.5\u00e9" Enter'],
    ['mandelbrot_bands', '"\u007f\u00e9\u{1f600}" x'],
  ];
  for (const [name, script] of bytes) {
    const got = await runOrFailure(page, name, script);
    const want = nativeFromFile(name, script);
    const what = `${label}: ${name} ${JSON.stringify(script)}`;
    ++checks;
    if (got.failed) fail(`${what}: ${got.failed}`);
    else if (!want.screen) expectSame(what, {...got, screen: '', pixels: '', rows: []}, {...want, screen: '', rows: []});
    else expectSame(what, got, want, {canvas: got.status !== 1 && got.status !== 2});
  }

  // A module that fails (here a trap forced in its picture's way out) is
  // replaced: the next run draws as natively, without a reload.
  const forced = await page.evaluate(() => {
    module.screen.present = () => {
      throw new WebAssembly.RuntimeError('forced failure');
    };
    return screens.run('mandelbrot_bands', 'x').then(() => 'ran', (error) => String(error && error.message));
  });
  const says = await page.evaluate(() => document.getElementById('status').textContent);
  ++checks;
  if (!forced.includes('forced failure') || !says.includes('the module failed'))
    fail(`${label}: a failing module: the run gave "${forced}", the page says "${says}"`);
  for (const [name, script] of [['mandelbrot_bands', 'x'], hookRuns[1]]) {
    const again = await runOrFailure(page, name, script);
    ++checks;
    if (again.failed) fail(`${label}: ${name} after the module failed: ${again.failed}`);
    else expectSame(`${label}: ${name} "${script}" after the module failed`, again, native(name, script));
  }

  // A link whose script cannot be decoded says so and runs nothing, opened
  // anew and followed from the page.
  for (const [how, link] of [['opened', 'mandelbrot_bands/%zz'], ['opened', 'mandelbrot_explorer/Enter+%ff'],
    ['followed', 'mandelbrot_bands/x%2']]) {
    if (how === 'opened') {
      await goto(page, 'about:blank');
      await page.goto(url + '#' + link);
      await until(page, () => typeof screens === 'object', null, 'the page script');
      await page.evaluate(() => screens.ready);
    } else {
      await page.evaluate((l) => (location.hash = l), link);
    }
    await until(page, () => screens.running() || / cannot be read /.test(document.getElementById('status').textContent),
        null, 'the link');
    const state = await page.evaluate(() => ({running: screens.running(), polls: screens.polls(),
      says: document.getElementById('status').textContent}));
    ++checks;
    if (state.running || state.polls !== 0 || !state.says.startsWith(link.split('/')[0] + ': ') ||
        !state.says.includes(' cannot be read '))
      fail(`${label}: the link #${link} (${how}): running ${state.running}, ${state.polls} polls, "${state.says}"`);
  }
}

// Leaving the page, or closing it, in the middle of a drawing leaves no
// worker behind (Chromium can list a page's workers).
async function leaveChecks(engine, url, label) {
  const cdp = await engine.browser.newBrowserCDPSession();
  const workers = async () => (await cdp.send('Target.getTargets')).targetInfos
      .filter((t) => (t.type === 'worker' || t.type === 'shared_worker') && t.url.startsWith(url)).length;
  for (const leave of ['goto', 'close']) {
    const page = await openPage(engine, url, label);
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

// The screen's text as text under the canvas: after a run, each row as
// the native --text-dump of the same keys has it, in the program's
// language, and under each row with a Dutch text its English meaning;
// while a program waits, the rows it printed (no run's end needed); the
// box keeps its height, whatever it holds, and its text is of a normal size.
const textRuns = [
  ['julia_filled', '', ['make a choice with a number from 1, 2, ..., 8', 'number'], 'nl'],
  ['mandelbrot_centred', '"0" Enter "0" Enter',
    ['x coordinate of the centre', 'y coordinate of the centre', 'half-width'], 'nl'],
  ['attractor_slides', '', ['press a key to continue'], 'nl'],
  ['life_grid', 'x @400 x', [], 'nl'],
  ['mandelbrot_explorer', defaults + ' @4000 F10', [], 'en'],
];
const shownText = (page) => page.evaluate(() => {
  const box = document.getElementById('text-screen');
  const style = getComputedStyle(box);
  return {
    lang: box.lang, live: box.getAttribute('aria-live'), height: box.getBoundingClientRect().height,
    size: parseFloat(style.fontSize), scrolls: style.overflowY,
    lines: [...box.children].map((line) => [line.children[0].textContent, line.children[1].textContent]),
  };
});
async function textChecks(page, label) {
  const before = await shownText(page);
  for (const [name, script, meanings, lang] of textRuns) {
    await page.evaluate(([n, s]) => screens.run(n, s), [name, script]);
    const shown = await shownText(page);
    const want = native(name, script).rows;
    const what = `${label}: the text of ${name} "${script}"`;
    ++checks;
    const rows = shown.lines.map((line) => line[0]);
    if (JSON.stringify(rows) !== JSON.stringify(want)) {
      const row = rows.findIndex((r, i) => r !== want[i]);
      fail(`${what}: row ${row + 1} is "${rows[row]}", natively "${want[row]}"`);
    }
    const glossed = shown.lines.filter((line) => line[1] !== '').map((line) => line[1]).join('; ');
    if (glossed !== meanings.join('; ')) fail(`${what}: glossed "${glossed}", not "${meanings.join('; ')}"`);
    if (shown.lang !== lang || shown.live !== 'polite') fail(`${what}: lang "${shown.lang}", aria-live "${shown.live}"`);
    if (shown.height !== before.height) fail(`${what}: the box is ${shown.height} px high, before ${before.height} px`);
    if (shown.size < 15 || shown.scrolls !== 'auto') fail(`${what}: ${shown.size} px text, overflow ${shown.scrolls}`);
  }
  // A prompt shown while the program waits for its answer.
  await page.evaluate(() => screens.start('julia_filled'));
  await settled(page);
  await until(page, () => [...document.querySelectorAll('#text-screen .row')].some((r) => r.textContent === 'getal =') &&
      [...document.querySelectorAll('#text-screen .gloss')].some((g) => g.textContent === 'number'), null,
      'the prompt in the text under the canvas');
  await page.evaluate(() => screens.stop());
  await page.evaluate(() => screens.done);
}

// One engine, on an isolated page and on a plain one.
async function engineChecks(engine, urls) {
  for (const plain of [false, true]) {
    const url = plain ? urls.plain : urls.isolated;
    const label = `${engine.name}, ${plain ? 'plain' : 'isolated'}`;
    const page = await openPage(engine, url, label);
    // Threads wherever the page is isolated and the engine has shared
    // memory; the page says which build it runs.
    const build = await page.evaluate(() => ({threaded: screens.threaded, shared: typeof SharedArrayBuffer === 'function',
      isolated: self.crossOriginIsolated === true, says: document.getElementById('build').textContent}));
    ++checks;
    if (build.isolated === plain) fail(`${label}: the page is ${build.isolated ? '' : 'not '}cross-origin isolated`);
    if (build.threaded !== (build.isolated && build.shared))
      fail(`${label}: threads ${build.threaded}, isolated ${build.isolated}, shared memory ${build.shared}`);
    if (!build.says.includes(build.threaded ? 'threads' : 'one thread')) fail(`${label}: the page says "${build.says}"`);
    if (!plain) console.log(`${label}: "${build.says}"`);
    await listChecks(page, label);
    await hookChecks(page, label);
    await textChecks(page, label);
    await errorChecks(page, label);
    await typedChecks(page, label, {full: !plain});
    await linkChecks(page, label);
    await windowKeyChecks(page, label);
    if (!plain) await historyChecks(page, label);
    await scriptChecks(page, url, label);
    await pageErrors(page);
    if (plain) await secondLoadChecks(engine, page, url, label);
    if (plain) await cacheChecks(page, url, label);
    await page.close();
    if (engine.name === 'chromium') await leaveChecks(engine, url, label);
  }
  await offlineChecks(engine);
  if (engine.name === 'chromium') await phoneChecks(engine, urls.plain);
}

(async () => {
  const started = Date.now();
  const servers = [];
  let tested = 0;
  try {
    const isolated = await serve(false), plain = await serve(true);
    servers.push(isolated.server, plain.server);
    const urls = {isolated: isolated.url, plain: plain.url};
    for (const name of chosen) {
      const why = engines.missing(name);
      if (why) {
        console.log(`SKIP: ${name}: ${why}; the page tests did not run there`);
        continue;
      }
      const begun = Date.now();
      const engine = await engines.launch(name);
      try {
        await engineChecks(engine, urls);
      } catch (error) {
        fail(`${name}: ${error.stack}`);
      } finally {
        await engine.close();
      }
      ++tested;
      console.log(`page: ${name} in ${((Date.now() - begun) / 1000).toFixed(1)} s`);
    }
  } catch (error) {
    fail(error.stack);
  } finally {
    for (const server of servers) server.kill();
  }
  if (tested === 0) {
    console.log('SKIP: no browser engine installed; the page tests did not run');
    process.exit(77);
  }
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  console.log(`page: ${checks} checks in ${seconds} s`);
  console.log(`page: ${Math.max(checks - failures, 0)} passed, ${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
})();
