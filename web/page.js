// The page: the list of programs, the running one on the canvas, the
// on-screen keys, the window's keys as buttons, the key recording and the
// link (both live), and window.screens for tests and scripts.
'use strict';

// The programs, as the module lists them (its build's list, made from the
// program folders), once the module is ready: [{name, summary, keys,
// screenKeys}, ...]; screenKeys names the on-screen keys a program needs
// besides "any key": "number" (a number prompt), "function" (F2 to F10 and
// the arrows).
let programs = [];

const $ = (id) => document.getElementById(id);
const canvas = $('screen');
const statusLine = $('status');
const titleLine = $('title');
const scriptBox = $('script');
const typedLine = $('typed');
const linkOut = $('link');
let module = null;
let running = null;  // the promise of the run under way
let currentName = null;
let recording = false;  // the run records its keys: the script and the link follow them
const notes = [];  // what this browser lacks, said once in the build line
const errors = [];  // uncaught errors, for tests
addEventListener('error', (event) => moduleFailed(event.error) || errors.push(String(event.message)));
addEventListener('unhandledrejection', (event) => moduleFailed(event.reason) || errors.push(String(event.reason)));

// Threads need shared memory, which a browser gives only to a cross-origin
// isolated page, and not every engine even then; elsewhere the
// single-thread module runs. On a host that sends no isolation headers the
// page's service worker adds them to its own responses, from the next load.
const isolated = self.crossOriginIsolated === true;
const threaded = isolated && typeof SharedArrayBuffer === 'function';
function buildLine() {
  if (threaded) return `threads (${navigator.hardwareConcurrency} workers)`;
  if (isolated) return 'one thread: this browser has no shared memory, so no threads';
  if (!('serviceWorker' in navigator)) return 'one thread: this browser has no service workers to isolate the page';
  return 'one thread: this host sends no isolation headers; from the next load on, threads';
}
const serviceWorker = 'serviceWorker' in navigator ?
  navigator.serviceWorker.register('sw.js').then(() => true, () => false) : Promise.resolve(false);

const moduleScript = new Promise((resolve, reject) => {
  const script = document.createElement('script');
  script.src = threaded ? 'screens-threads.js' : 'screens.js';
  script.onerror = () => reject(new Error('cannot load ' + script.src));
  script.onload = resolve;
  document.head.appendChild(script);
});

// A module that fails (an abort, a trap, its memory run out) ends the run
// under way and is replaced by a fresh one, so the page never stays broken.
let failure = null;  // ends the run under way as failed
function moduleFailed(error) {
  const fault = error instanceof WebAssembly.RuntimeError || typeof error === 'number';
  if (!fault || !failure) return false;
  failure(error);
  return true;
}
function loadModule() {
  return moduleScript.then(() => createScreens({
    print: () => {},
    printErr: (text) => console.warn(text),
    onAbort: (what) => failure && failure(new WebAssembly.RuntimeError(String(what))),
  })).then((m) => {
    module = m;
    const screen = module.screen;
    screen.attach(canvas);
    screen.onKey = (event) => typed(event.key);
    screen.onTitle = (text) => (titleLine.textContent = text);
    screen.onFullscreen = toggleFullscreen;
    screen.onNoSound = () => note('no sound until the first key or tap');
    screen.onKeysSeen = () => recording && showRecording();
    screen.onTurn = textSoon;
  });
}
function replaceModule() {
  const old = module;
  old.screen.detach();
  if (old.PThread) old.PThread.terminateAllThreads();
  loading = loadModule();
  return loading;
}
let loading = loadModule();
const ready = loading.then(() => {
  programs = JSON.parse(module.UTF8ToString(module._screens_programs()));
  showPrograms();
});

function note(text) {
  if (notes.includes(text)) return;
  notes.push(text);
  $('build').textContent = [buildLine(), ...notes].join('; ');
}

// The text on the screen as real text under the canvas (#text-screen, a
// polite live region): each text row, and under a row that holds texts the
// program's glosses know, their English meaning. While a program runs it
// is looked at from the program's turns for the browser, at most once a
// second, so that a screen reader hears the changes without being flooded
// (Life's counter changes at every generation), and the last change of a
// burst is shown all the same. Only rows that changed are touched.
const textEvery = 1000;
const languages = {Dutch: 'nl', English: 'en'};
let textTimer = null, textLooked = -Infinity, textCount = -1, textGlosses = [];
function textSoon() {
  if (textTimer !== null) return;
  textTimer = setTimeout(() => {
    textTimer = null;
    textLooked = performance.now();
    if (!module || !running) return;
    const count = module._screens_text_changes();
    if (count === textCount) return;
    textCount = count;
    showText(module.UTF8ToString(module._screens_text_now()));
  }, Math.max(0, textLooked + textEvery - performance.now()));
}
function beginText(name) {
  const entry = programs.find((p) => p.name === name);
  const box = $('text-screen');
  box.replaceChildren();
  box.lang = (entry && languages[entry.language]) || 'en';
  textGlosses = entry ? [...entry.glosses].sort((a, b) => b[0].length - a[0].length) : [];
  textCount = -1;
}
// The run is over: its last screen's text, as --text-dump writes it.
function endText(text) {
  clearTimeout(textTimer);
  textTimer = null;
  showText(text);
}
// The meanings of the glossed texts in a row, left to right; a text within
// a longer one found there is not glossed again.
function meaningsOf(row) {
  const found = [];
  let rest = row;
  for (const [text, meaning] of textGlosses) {
    const at = rest.indexOf(text);
    if (at < 0) continue;
    found.push([at, meaning]);
    rest = rest.slice(0, at) + '\0'.repeat(text.length) + rest.slice(at + text.length);
  }
  return found.sort((a, b) => a[0] - b[0]).map((f) => f[1]).join('; ');
}
function showText(text) {
  const box = $('text-screen');
  const rows = text.split('\n');
  if (rows[rows.length - 1] === '') rows.pop();
  while (box.children.length > rows.length) box.lastChild.remove();
  rows.forEach((row, i) => {
    let line = box.children[i];
    if (!line) {
      line = document.createElement('div');
      line.innerHTML = '<div class="row"></div><div class="gloss" lang="en"></div>';
      box.append(line);
    }
    const [shown, gloss] = line.children;
    if (shown.textContent !== row) shown.textContent = row;
    const meanings = meaningsOf(row);
    if (gloss.textContent !== meanings) gloss.textContent = meanings;
  });
}

function typed(key) {
  typedLine.textContent = (typedLine.textContent + ' ' + (key === ' ' ? 'Space' : key)).slice(-200);
}

// fitCanvas(), which sizes the screen, is the page's own (index.html), so
// that the screen has its size before the page first shows.
addEventListener('resize', fitCanvas);
document.addEventListener('fullscreenchange', fitCanvas);

function toggleFullscreen() {
  const stage = $('stage');
  const request = document.fullscreenElement ? document.exitFullscreen() :
    (stage.requestFullscreen || stage.webkitRequestFullscreen || (() => Promise.reject(new Error('no fullscreen'))))
        .call(stage);
  Promise.resolve(request).catch(() => note('no fullscreen here'));
}

function hex(bytes) {
  const digits = '0123456789abcdef';
  let out = '';
  for (const b of bytes) out += b < 16 ? digits[b] : '?';
  return out;
}

// The canvas as colour numbers, one hex digit a pixel ('?' for a colour
// that is not in the palette).
function canvasNumbers() {
  const data = canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
  const index = new Map(module.screen.palette.map((rgb, i) => [rgb, i]));
  const numbers = new Uint8Array(640 * 480);
  for (let i = 0; i < numbers.length; ++i) {
    const rgb = (data[4 * i] << 16) | (data[4 * i + 1] << 8) | data[4 * i + 2];
    const n = index.get(rgb);
    numbers[i] = n === undefined ? 255 : n;
  }
  return hex(numbers);
}

const graphicsScreen = () => module.HEAPU8.slice(module._screens_pixels(), module._screens_pixels() + 640 * 480);

function result(status) {
  return {
    status,
    pixels: canvasNumbers(),
    screen: hex(graphicsScreen()),
    rows: module.UTF8ToString(module._screens_text()).split('\n').slice(0, -1),
    error: module.UTF8ToString(module._screens_error()),
    polls: module._screens_polls(),
    threaded,
  };
}

// Runs a program; flags as screens_run takes them (1: the keyboard takes
// over after the script, 2: record the keys typed). The script and the
// link follow the recording while it runs.
async function start(name, keys, flags) {
  await ready;
  await stop();
  await loading;
  currentName = name;
  showProgram(name);
  focusCanvas();
  statusLine.textContent = name + ': running' + (threaded ? ' (threads)' : '');
  titleLine.textContent = '';
  typedLine.textContent = '';
  beginText(name);
  const begun = performance.now();
  recording = (flags & 2) !== 0;
  // The link at once: the script given (a link's, a replay's) or none yet.
  if (recording) showLink();
  let failed = false;
  try {
    // The script goes through a file of the module's (not its stack): any
    // length, every byte, read and checked as --keys-file reads a file.
    const scripted = keys !== null && keys !== undefined;
    const failedRun = new Promise((resolve, reject) => (failure = reject));
    running = Promise.race([failedRun, Promise.resolve().then(() => {
      if (scripted) module.FS.writeFile('/script.keys', keys);
      return module.ccall('screens_run', 'number', ['string', 'number', 'number'], [name, scripted ? 1 : 0, flags],
          {async: true});
    })]);
    let status;
    try {
      status = await running;
    } catch (error) {
      failed = true;
      const what = error instanceof Error ? error.message : 'uncaught exception ' + error;
      statusLine.textContent = name + ': the module failed (' + what + '); a fresh one is loaded';
      await replaceModule();
      throw new Error(name + ': the module failed (' + what + ')');
    }
    endText(module.UTF8ToString(module._screens_text()));
    const seconds = ((performance.now() - begun) / 1000).toFixed(2);
    const error = module.UTF8ToString(module._screens_error());
    statusLine.textContent = name + ': ended, status ' + status + ' after ' + seconds + ' s' +
        (error ? ' - ' + error.split('\n')[0] : '');
    titleLine.textContent = '';
    // The last picture stays: the graphics screen, as a screenshot has it
    // (a run-time error keeps its message on the screen it stopped).
    if (status !== 1 && status !== 2) module.screen.show(graphicsScreen(), 640, 480);
    return status;
  } finally {
    running = null;
    failure = null;
    recording = false;
    if (flags & 2 && !failed) showRecording();
  }
}

async function stop() {
  if (!running) return;
  module.screen.stop();
  try {
    await running;
  } catch (error) {
    // A run that failed has ended all the same.
  }
}

// Links name the program and its key script in the fragment, which never
// goes to the host: NAME/KEYS with spaces as '+'.
function linkFor(name, keys) {
  const url = new URL(location.href);
  url.search = '';
  url.hash = name + (keys ? '/' + encodeURIComponent(keys).replace(/%20/g, '+').replace(/%40/g, '@') : '');
  return url.href;
}
function linkAsked() {
  const hash = location.hash.slice(1);
  if (hash) {
    const slash = hash.indexOf('/');
    const name = slash < 0 ? hash : hash.slice(0, slash);
    try {
      return {name, keys: slash < 0 ? null : decodeURIComponent(hash.slice(slash + 1).replace(/\+/g, ' '))};
    } catch (error) {
      // A % without two hex digits after it, or bytes that are no UTF-8.
      return {name, keys: null, unreadable: true};
    }
  }
  // The links of earlier pages: ?program=NAME&keys=KEYS.
  const asked = new URLSearchParams(location.search);
  return {name: asked.get('program'), keys: asked.get('keys')};
}

function showRecording() {
  if (!module || !currentName) return;
  const recorded = module.UTF8ToString(module._screens_recorded());
  if (recorded && document.activeElement !== scriptBox) scriptBox.value = recorded;
  showLink();
}

function showLink() {
  const href = linkFor(currentName, scriptBox.value.trim());
  if (linkOut.href !== href) {
    linkOut.href = href;
    linkOut.textContent = href;
  }
}

function showProgram(name) {
  const entry = programs.find((p) => p.name === name);
  $('name').textContent = name;
  $('keys-help').textContent = entry ? entry.keys : '';
  $('help-name').textContent = name + ': keys';
  $('help-program').textContent = entry ? entry.keys : '';
  const pads = entry ? entry.screenKeys.split(' ') : [];
  $('numbers').hidden = !pads.includes('number');
  $('fkeys').hidden = $('arrows').hidden = !pads.includes('function');
  for (const button of document.querySelectorAll('#programs button'))
    button.setAttribute('aria-current', String(button.dataset.name === name));
}

function interactive(name) {
  scriptBox.value = '';
  start(name, null, 2).catch(showFailure);
}

function showFailure(error) {
  statusLine.textContent = 'error: ' + error.message;
  console.warn(error);
}

function focusCanvas() {
  canvas.focus({preventScroll: true});
}

// Save PNG: the frame on the canvas as the window saves it (a 16-colour
// palette PNG, the text screen at its own 640 x 400), named PROGRAM-NNN.png
// with the next number.
const saved = new Map();
function savePng() {
  const frame = module && module.screen.frame;
  if (!frame) return;
  module.HEAPU8.set(frame.numbers, module._screens_frame_buffer());
  const size = module._screens_encode_png(frame.width, frame.height);
  if (size === 0) {
    note('cannot make the PNG');
    return;
  }
  const at = module._screens_encoded();
  const bytes = module.HEAPU8.slice(at, at + size);
  const name = currentName || 'screen';
  const number = (saved.get(name) || 0) + 1;
  saved.set(name, number);
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([bytes], {type: 'image/png'}));
  a.download = `${name}-${String(number).padStart(3, '0')}.png`;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  titleLine.textContent = 'saved ' + a.download;
  window.screens.lastSaved = {name: a.download, bytes: Array.from(bytes)};
}

function showPrograms() {
  for (const {name, summary} of programs) {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.dataset.name = name;
    const picture = document.createElement('img');
    picture.src = 'gallery/' + name + '.png';
    picture.alt = '';
    picture.onerror = () => picture.remove();
    const text = document.createElement('div');
    text.innerHTML = '<b></b><span></span>';
    text.firstChild.textContent = name;
    text.lastChild.textContent = summary;
    button.append(picture, text);
    button.onclick = () => {
      interactive(name);
      // One column: the screen is under the list, and comes into view.
      const shown = canvas.getBoundingClientRect();
      if (shown.top < 0 || shown.top > innerHeight / 2) $('stage').scrollIntoView({block: 'start'});
    };
    item.append(button);
    $('programs').append(item);
  }
}

// The window's keys, sent as the keyboard would.
const windowKey = (code, key, control) => () => module && module.screen.send(code, key, {control});
$('restart').onclick = () => currentName && interactive(currentName);
$('stop').onclick = () => stop();
$('pause').onclick = windowKey('Pause', 'Pause', false);
$('slower').onclick = windowKey('Minus', '-', true);
$('faster').onclick = windowKey('Equal', '=', true);
$('fullscreen').onclick = toggleFullscreen;
$('save').onclick = savePng;
$('help-button').onclick = () => $('help').showModal();
$('help').addEventListener('close', focusCanvas);
$('copy').onclick = () => navigator.clipboard.writeText(scriptBox.value).catch(() => note('no clipboard here'));
$('replay').onclick = () => {
  if (currentName) start(currentName, scriptBox.value, 1 | 2).catch(showFailure);
};
// The on-screen keys type into the program as the keyboard does.
for (const button of document.querySelectorAll('#pad button')) {
  button.onclick = () => {
    if (!module) return;
    if (module.screen.audio && module.screen.audio.state === 'suspended') module.screen.audio.resume().catch(() => {});
    module.screen.send(button.dataset.code, button.dataset.key);
    typed(button.dataset.key);
  };
}
// After any button the keys go to the program again.
document.addEventListener('click', (event) => {
  if (event.target.closest('button') && !$('help').open) focusCanvas();
});
canvas.addEventListener('click', focusCanvas);
// Ctrl+S is the page's: the browser's download, not a file in the module.
canvas.addEventListener('keydown', (event) => {
  if ((event.ctrlKey || event.metaKey) && !event.altKey && event.code === 'KeyS') {
    event.preventDefault();
    event.stopImmediatePropagation();
    savePng();
  }
}, true);
addEventListener('hashchange', () => {
  const {name, keys, unreadable} = linkAsked();
  if (name && programs.some((p) => p.name === name)) openLink(name, keys, unreadable);
});

// A link whose script cannot be decoded runs nothing and says so.
function openLink(name, keys, unreadable) {
  if (unreadable) {
    stop().then(() => (statusLine.textContent = name + ': the link\'s key script cannot be read ' +
        '(a % without two hex digits after it, or bytes that are no UTF-8); nothing was run'));
    return;
  }
  scriptBox.value = keys || '';
  start(name, keys, 1 | 2).catch(showFailure);
}

// For tests and scripts: whole runs without timing guesses.
window.screens = {
  ready,
  threaded,
  isolated,
  serviceWorker,
  errors,
  // The programs' names, once ready.
  get programs() {
    return programs.map((p) => p.name);
  },
  // The program with a key script, ending as it would headless when the
  // script runs out: {status, pixels, screen, rows, error, polls}; pixels
  // are the canvas's colour numbers, screen the graphics screen's.
  async run(name, script) {
    const status = await start(name, script, 0);
    return result(status);
  },
  // The program with the keyboard (keys typed into the canvas), recorded;
  // with a script, as a link runs it (the keyboard takes over after it).
  async start(name, script = null) {
    await ready;
    await loading;
    const opened = new Promise((resolve) => (module.screen.onOpen = resolve));
    this.done = start(name, script, script === null ? 2 : 1 | 2).then((status) => result(status));
    await opened;
    module.screen.onOpen = null;
  },
  // Keys typed but not yet taken keep a program unsettled.
  settled: () => !running ||
      (module.screen.events.length === 0 && module.screen.pointerEvents.length === 0 &&
       module._screens_settled() === 1),
  running: () => running !== null,
  polls: () => module._screens_polls(),
  recorded: () => module.UTF8ToString(module._screens_recorded()),
  link: () => linkOut.href,
  canvas: () => canvasNumbers(),
  // Milliseconds from the page's start to the first picture on the canvas.
  firstPixel: () => module.screen.firstPresent,
  stop,
  done: null,
  lastSaved: null,
};

fitCanvas();
$('build').textContent = buildLine();
ready.then(() => {
  statusLine.textContent = 'Choose a program';
  new ResizeObserver(fitCanvas).observe($('screen-box'));
  const {name, keys, unreadable} = linkAsked();
  if (name && programs.some((p) => p.name === name)) openLink(name, keys, unreadable);
}, showFailure);
