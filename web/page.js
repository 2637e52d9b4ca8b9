// The page: the list of programs, the running one on the canvas, the key
// recording, the link, and window.screens for tests and scripts.
'use strict';

// The programs, as the module lists them (its build's list, made from the
// program folders): [{name, summary, keys}, ...], once the module is ready.
let programs = [];

const canvas = document.getElementById('screen');
const statusLine = document.getElementById('status');
const scriptBox = document.getElementById('script');
const typedLine = document.getElementById('typed');
const linkOut = document.getElementById('link');
let module = null;
let running = null;  // the promise of the run under way
let currentName = null;

// Threads need shared memory, which a browser gives only to a cross-origin
// isolated page; elsewhere the single-thread module runs.
const threaded = self.crossOriginIsolated === true;
const ready = new Promise((resolve, reject) => {
  const script = document.createElement('script');
  script.src = threaded ? 'screens-threads.js' : 'screens.js';
  script.onerror = () => reject(new Error('cannot load ' + script.src));
  script.onload = () => createScreens({print: () => {}, printErr: (text) => console.warn(text)}).then((m) => {
    module = m;
    programs = JSON.parse(module.UTF8ToString(module._screens_programs()));
    showPrograms();
    module.screen.attach(canvas);
    module.screen.onKey = (event) => {
      typedLine.textContent = (typedLine.textContent + ' ' + (event.key === ' ' ? 'Space' : event.key)).slice(-200);
    };
    resolve();
  }, reject);
  document.head.appendChild(script);
});

// Whole-number scale factors only, so that every pixel stays square.
function fitCanvas() {
  const room = Math.min((document.getElementById('stage').clientWidth - 4) / 640, (innerHeight - 120) / 480);
  const scale = Math.max(1, Math.floor(room));
  canvas.style.width = 640 * scale + 'px';
  canvas.style.height = 480 * scale + 'px';
}
addEventListener('resize', fitCanvas);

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

function result(status) {
  return {
    status,
    pixels: canvasNumbers(),
    screen: hex(module.HEAPU8.subarray(module._screens_pixels(), module._screens_pixels() + 640 * 480)),
    rows: module.UTF8ToString(module._screens_text()).split('\n').slice(0, -1),
    error: module.UTF8ToString(module._screens_error()),
    polls: module._screens_polls(),
    threaded,
  };
}

// Runs a program; flags as screens_run takes them (1: the keyboard takes
// over after the script, 2: record the keys typed).
async function start(name, keys, flags) {
  await ready;
  await stop();
  currentName = name;
  showProgram(name);
  canvas.focus();
  statusLine.textContent = name + ': running' + (threaded ? ' (threads)' : '');
  typedLine.textContent = '';
  const begun = performance.now();
  running = module.ccall('screens_run', 'number', ['string', 'string', 'number'], [name, keys, flags], {async: true});
  const status = await running;
  running = null;
  const seconds = ((performance.now() - begun) / 1000).toFixed(2);
  const error = module.UTF8ToString(module._screens_error());
  statusLine.textContent = name + ': ended, status ' + status + ' after ' + seconds + ' s' +
      (error ? ' - ' + error.split('\n')[0] : '');
  showRecording();
  return status;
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

function showRecording() {
  const recorded = module.UTF8ToString(module._screens_recorded());
  if (recorded) scriptBox.value = recorded;
  const url = new URL(location.href);
  url.search = '';
  url.searchParams.set('program', currentName);
  if (scriptBox.value.trim()) url.searchParams.set('keys', scriptBox.value.trim());
  linkOut.href = url.href;
  linkOut.textContent = url.href;
}

function showProgram(name) {
  const entry = programs.find((p) => p.name === name);
  document.getElementById('name').textContent = name;
  document.getElementById('keys-help').textContent = entry ? entry.keys : '';
  for (const button of document.querySelectorAll('#programs button'))
    button.setAttribute('aria-current', String(button.dataset.name === name));
}

function interactive(name) {
  scriptBox.value = '';
  start(name, null, 2).catch(showFailure);
}

function showFailure(error) {
  statusLine.textContent = 'error: ' + error.message;
  console.error(error);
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
    button.onclick = () => interactive(name);
    item.append(button);
    document.getElementById('programs').append(item);
  }
}

document.getElementById('restart').onclick = () => currentName && interactive(currentName);
document.getElementById('stop').onclick = () => stop();
document.getElementById('save').onclick = () => {
  canvas.toBlob((blob) => {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = (currentName || 'screen') + '.png';
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 1000);
  }, 'image/png');
};
document.getElementById('copy').onclick = () => navigator.clipboard.writeText(scriptBox.value);
document.getElementById('replay').onclick = () => {
  if (currentName) start(currentName, scriptBox.value, 1 | 2).then(showRecording, showFailure);
};
canvas.addEventListener('click', () => canvas.focus());

// For tests and scripts: whole runs without timing guesses.
window.screens = {
  ready,
  threaded,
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
  // The program with the keyboard (keys typed into the canvas), recorded.
  async start(name) {
    await ready;
    const opened = new Promise((resolve) => (module.screen.onOpen = resolve));
    this.done = start(name, null, 2).then((status) => result(status));
    await opened;
    module.screen.onOpen = null;
  },
  // Keys typed but not yet taken keep a program unsettled.
  settled: () => !running || (module.screen.events.length === 0 && module._screens_settled() === 1),
  polls: () => module._screens_polls(),
  recorded: () => module.UTF8ToString(module._screens_recorded()),
  canvas: () => canvasNumbers(),
  // Milliseconds from the page's start to the first picture on the canvas.
  firstPixel: () => module.screen.firstPresent,
  stop,
  done: null,
};

fitCanvas();
ready.then(() => {
  statusLine.textContent = 'Choose a program' + (threaded ? ' (threads on)' : ' (one thread)');
  const asked = new URLSearchParams(location.search);
  const name = asked.get('program');
  if (name && programs.some((p) => p.name === name)) {
    const keys = asked.get('keys');
    scriptBox.value = keys || '';
    start(name, keys, 1 | 2).then(showRecording, showFailure);
  }
}, showFailure);
