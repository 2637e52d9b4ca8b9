// The page: the list of programs, the running one on the canvas, the
// on-screen keys, the window's keys as buttons, the key recording and the
// link (both live), the page's address as the session's history (Back and
// Forward), where the picture lies, and window.screens for tests and
// scripts.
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
    screen.onTitle = (text) => (titleLine.textContent = text);
    screen.onFullscreen = toggleFullscreen;
    screen.onNoSound = () => note('no sound until the first key or tap');
    screen.onTurn = () => {
      textSoon();
      followSession();
      whereSoon();
    };
    screen.onPointerAt = (at) => {
      pointerAt = at;
      whereSoon();
    };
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

// The keys the program took, the pointer's included, as the recording has
// them without its gates (@N): the last 200 characters.
function showTyped(recorded) {
  const keys = recorded.split(' ').filter((token) => !/^@\d+$/.test(token)).join(' ');
  const shown = keys.length > 200 ? keys.slice(-200) : keys;
  if (typedLine.textContent !== shown) typedLine.textContent = shown;
}

// Where the picture lies, on the status line after what the page says of
// the run: "press a key or click" where the program waits for any key on a
// screen it has drawn, the point under the pointer (or the centre) and the
// pass being drawn or the half-width, as the window's marks show them; looked at
// from the program's turns and the pointer's moves, at most ten times a
// second.
let statusBase = '', pointerAt = null, whereTimer = null, whereLooked = -Infinity;
function setStatus(text) {
  statusBase = text;
  statusLine.textContent = text;
}
function whereSoon() {
  if (whereTimer !== null) return;
  whereTimer = setTimeout(() => {
    whereTimer = null;
    whereLooked = performance.now();
    if (!module || !running) return;
    const at = pointerAt || {x: 0, y: 0};
    const where = module.UTF8ToString(module._screens_where(at.x, at.y, pointerAt ? 1 : 0));
    const waiting = module._screens_waits_for_key() === 1;
    const text = statusBase + (waiting ? ' | press a key or click' : '') +
        (where ? ' | ' + where.split('\n').join(', ') : '');
    if (statusLine.textContent !== text) statusLine.textContent = text;
  }, Math.max(0, whereLooked + 100 - performance.now()));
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
async function start(name, keys, flags, address = 'push') {
  await ready;
  await stop();
  await loading;
  currentName = name;
  showProgram(name);
  focusCanvas();
  setStatus(name + ': running' + (threaded ? ' (threads)' : ''));
  titleLine.textContent = '';
  typedLine.textContent = '';
  beginText(name);
  const begun = performance.now();
  recording = (flags & 2) !== 0;
  // The link at once: the script given (a link's, a replay's) or none yet;
  // a recorded run is a session of the page's history.
  if (recording) {
    showLink();
    beginSession(name, address);
  } else {
    session = null;
  }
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
      setStatus(name + ': the module failed (' + what + '); a fresh one is loaded');
      await replaceModule();
      throw new Error(name + ': the module failed (' + what + ')');
    }
    endText(module.UTF8ToString(module._screens_text()));
    const seconds = ((performance.now() - begun) / 1000).toFixed(2);
    const error = module.UTF8ToString(module._screens_error());
    setStatus(name + ': ended, status ' + status + ' after ' + seconds + ' s' +
        (error ? ' - ' + error.split('\n')[0] : ''));
    titleLine.textContent = '';
    // The last picture stays: the graphics screen, as a screenshot has it
    // (a run-time error keeps its message on the screen it stopped).
    if (status !== 1 && status !== 2) module.screen.show(graphicsScreen(), 640, 480);
    return status;
  } finally {
    if (flags & 2 && !failed) {
      showRecording();
      if (session) replaceSoon();
    }
    running = null;
    failure = null;
    recording = false;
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
// A fragment NAME/KEYS (without its '#'): the program and its script.
function fragmentAsked(hash) {
  const slash = hash.indexOf('/');
  const name = slash < 0 ? hash : hash.slice(0, slash);
  try {
    return {name, keys: slash < 0 ? null : decodeURIComponent(hash.slice(slash + 1).replace(/\+/g, ' '))};
  } catch (error) {
    // A % without two hex digits after it, or bytes that are no UTF-8.
    return {name, keys: null, unreadable: true};
  }
}
function linkAsked() {
  const hash = location.hash.slice(1);
  if (hash) return fragmentAsked(hash);
  // The links of earlier pages: ?program=NAME&keys=KEYS.
  const asked = new URLSearchParams(location.search);
  return {name: asked.get('program'), keys: asked.get('keys')};
}

function showRecording() {
  if (!module || !currentName) return;
  const recorded = module.UTF8ToString(module._screens_recorded());
  if (document.activeElement !== scriptBox && scriptBox.value !== recorded) scriptBox.value = recorded;
  showTyped(recorded);
  showLink();
}

// The session's history in the page's address. Every picture the user
// begins (a zoom, a restart, the first start: the program's picture keys,
// which the host knows) is an entry of the page's history, its address the
// link to it; the keys after it (moving the frame, say) change that entry's
// address. The browser's Back and Forward, the page's buttons and Ctrl+Z,
// Ctrl+Y and Ctrl+Shift+Z go from entry to entry: the host runs the program
// again from its start with the keys up to that picture, at full speed and
// showing nothing, and hands it over as it was (display/host/history.h);
// the recording, the script and the link follow it. Where the page has no
// entry to go to (a link that opened three zooms at once is one entry) the
// host's own Back and Forward go on through the session's pictures.
// An entry's state: {screens: the session, picture: its number in the
// session (0: the first), depth: the entries of the session before it}.
let session = null;
let followed = location.href;  // the address the page last set or followed
function beginSession(name, address) {
  // opened: the address of a link or a replay, kept while its script is
  // replayed (the recording catching up with it).
  session = {id: Date.now() + '-' + Math.random().toString(36).slice(2), name, picture: 0, depth: 0, deepest: 0,
    taken: -1, going: null, replaced: 0, replaceTimer: null, opened: linkOut.href};
  module.screen.acted = false;
  setAddress(address, linkOut.href);
}
function setAddress(how, href) {
  const state = {screens: session.id, picture: session.picture, depth: session.depth};
  try {
    if (how === 'push') history.pushState(state, '', href);
    else history.replaceState(state, '', href);
    followed = location.href;
  } catch (error) {
    // Too many changes of the address in a short time: the link still shows.
  }
}
// The page's turn in the session: the keys the program took since, the
// picture they are in. A new picture the user began is a new entry; a run
// again to a picture, or keys that begin none, change the entry's address
// (at most five times a second: browsers limit how often a page may).
function followSession() {
  if (!session || !module || !running || !recording || module._screens_running_again() === 1) return;
  const taken = module._screens_keys_taken();
  const picture = module._screens_picture();
  if (session.going) {
    // Until the host has run the program again to the entry's picture.
    if (picture !== session.going.to || taken === session.going.from) return;
    session.going = null;
    session.taken = -1;
    module.screen.acted = false;
  }
  if (taken === session.taken) return;
  // Fewer keys: the program was run again (the host's own Back).
  if (taken < session.taken) session.opened = null;
  session.taken = taken;
  showRecording();
  // (The keys of a gesture come one by one, its picture key last: what the
  // user did counts until a picture begins.)
  if (picture > session.picture && module.screen.acted) {
    session.picture = picture;
    session.depth += 1;
    session.deepest = session.depth;
    clearTimeout(session.replaceTimer);
    session.replaceTimer = null;
    setAddress('push', linkOut.href);
    module.screen.acted = false;
  } else {
    session.picture = picture;
    replaceSoon();
  }
}
function replaceSoon() {
  if (session.replaceTimer !== null) return;
  const own = session;
  own.replaceTimer = setTimeout(() => {
    own.replaceTimer = null;
    if (session !== own) return;
    own.replaced = performance.now();
    const href = linkOut.href;
    if (own.opened && own.opened.startsWith(href + '+')) return;
    own.opened = null;
    if (location.href !== href || !history.state || history.state.picture !== own.picture) setAddress('replace', href);
  }, Math.max(0, own.replaced + 200 - performance.now()));
}
function ourEntry() {
  const state = history.state;
  return session && running && state && state.screens === session.id ? state : null;
}
// Back and Forward: through the page's history where it has an entry of
// the session there, else the host's own (which says when there is none).
function goBack() {
  const entry = ourEntry();
  if (entry && entry.depth > 0) history.back();
  else hostKey('KeyZ', 'z');
}
function goForward() {
  const entry = ourEntry();
  if (entry && entry.depth < session.deepest) history.forward();
  else hostKey('KeyY', 'y');
}
function hostKey(code, key) {
  if (!module || !running) return;
  module.screen.send(code, key, {control: true});
  module.screen.acted = false;
}
// An entry of the page's history: one of the session's pictures is run
// again to; any other address is opened as a link.
function followAddress(state) {
  followed = location.href;
  if (state && session && running && state.screens === session.id) {
    session.depth = state.depth;
    if (state.picture === session.picture && !session.going) return;
    const from = module._screens_keys_taken();
    if (module._screens_go_to_picture(state.picture) === 1) {
      session.going = {to: state.picture, from};
      session.opened = null;
      return;
    }
  }
  const {name, keys, unreadable} = linkAsked();
  if (name && programs.some((p) => p.name === name)) openLink(name, keys, unreadable, 'replace');
}
addEventListener('popstate', (event) => followAddress(event.state));

// Ctrl+L: the session's keys as a key script and as the link, to the
// clipboard, as the window copies them.
function share() {
  if (!currentName) return;
  const text = scriptBox.value.trim() + '\n' + linkOut.href;
  // (A page not served securely has no clipboard to write.)
  const clipboard = navigator.clipboard ? navigator.clipboard.writeText(text) : Promise.reject(new Error('none'));
  clipboard.then(() => (titleLine.textContent = currentName + ' - copied the keys and the link'),
      () => {
        titleLine.textContent = currentName + ' - not copied: no clipboard here (the keys and the link are below)';
        note('no clipboard here');
      });
}

// The list of keys, as the window's Ctrl+H shows it over the screen: the
// program's own keys, what its texts mean, the window's keys, the pointer.
function showHelp() {
  const help = $('help');
  if (help.open) {
    help.close();
    return;
  }
  if (module) $('help-keys').textContent = module.UTF8ToString(module._screens_help(currentName || ''));
  help.showModal();
}

// A script or a link pasted: a link (or its fragment, #NAME/KEYS, as
// Ctrl+L copies it in the window) opens; a script runs the program shown
// with it, as Replay does. Into the script box, a script is only pasted.
function pasted(text, intoScript) {
  const lines = text.split(/\r?\n/).map((line) => line.trim()).filter((line) => line);
  for (const line of lines.slice().reverse()) {
    const at = line.indexOf('#');
    if (at < 0) continue;
    const {name, keys, unreadable} = fragmentAsked(line.slice(at + 1));
    if (!programs.some((p) => p.name === name)) continue;
    openLink(name, keys, unreadable, 'push');
    return true;
  }
  if (intoScript || !currentName || lines.length === 0) return false;
  scriptBox.value = lines.join(' ');
  start(currentName, scriptBox.value, 1 | 2).catch(showFailure);
  return true;
}
document.addEventListener('paste', (event) => {
  const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
  const intoScript = event.target === scriptBox;
  if (!intoScript && event.target.closest && event.target.closest('input, textarea')) return;
  if (text && pasted(text, intoScript)) event.preventDefault();
});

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
  const pads = entry ? entry.screenKeys.split(' ') : [];
  $('numbers').hidden = !pads.includes('number');
  $('fkeys').hidden = $('arrows').hidden = !pads.includes('function');
  for (const button of document.querySelectorAll('#programs button'))
    button.setAttribute('aria-current', String(button.dataset.name === name));
}

function interactive(name) {
  scriptBox.value = '';
  start(name, null, 2, 'push').catch(showFailure);
}

function showFailure(error) {
  setStatus('error: ' + error.message);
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
$('help-button').onclick = showHelp;
$('back').onclick = goBack;
$('forward').onclick = goForward;
$('help').addEventListener('close', focusCanvas);
$('copy').onclick = () => navigator.clipboard.writeText(scriptBox.value).catch(() => note('no clipboard here'));
$('replay').onclick = () => {
  if (currentName) start(currentName, scriptBox.value, 1 | 2, 'push').catch(showFailure);
};
// The on-screen keys type into the program as the keyboard does.
for (const button of document.querySelectorAll('#pad button')) {
  button.onclick = () => {
    if (!module) return;
    if (module.screen.audio && module.screen.audio.state === 'suspended') module.screen.audio.resume().catch(() => {});
    module.screen.send(button.dataset.code, button.dataset.key);
  };
}
// After any button the keys go to the program again.
document.addEventListener('click', (event) => {
  if (event.target.closest('button') && !$('help').open) focusCanvas();
});
canvas.addEventListener('click', focusCanvas);
// The page's own window keys: Ctrl+S (the browser's download, not a file
// in the module), Ctrl+H (the list of keys as the page's dialog), Ctrl+L
// (the page's clipboard), and Back and Forward (through the page's
// history); none reaches the program.
const pageKeys = {
  KeyS: savePng,
  KeyH: showHelp,
  KeyL: share,
  KeyZ: (event) => (event.shiftKey ? goForward() : goBack()),
  KeyY: goForward,
};
canvas.addEventListener('keydown', (event) => {
  const action = pageKeys[event.code];
  if ((event.ctrlKey || event.metaKey) && !event.altKey && action) {
    event.preventDefault();
    event.stopImmediatePropagation();
    action(event);
  }
}, true);
// An address typed or opened (not one of the session's own entries).
addEventListener('hashchange', () => {
  if (location.href !== followed) followAddress(null);
});

// A link whose script cannot be decoded runs nothing and says so.
function openLink(name, keys, unreadable, address) {
  if (unreadable) {
    stop().then(() => setStatus(name + ': the link\'s key script cannot be read ' +
        '(a % without two hex digits after it, or bytes that are no UTF-8); nothing was run'));
    return;
  }
  scriptBox.value = keys || '';
  start(name, keys, 1 | 2, address).catch(showFailure);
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
  setStatus('Choose a program');
  new ResizeObserver(fitCanvas).observe($('screen-box'));
  const {name, keys, unreadable} = linkAsked();
  if (name && programs.some((p) => p.name === name)) openLink(name, keys, unreadable, 'replace');
}, showFailure);
