// The three browser engines behind one small interface for the page tests
// and the benchmark: Debian's Chromium (playwright-core), Firefox ESR
// (puppeteer-core over WebDriver BiDi) and WebKitGTK (its WebKitWebDriver,
// spoken to in plain WebDriver HTTP requests, under a private Xvfb).
//
//   const engine = await launch('chromium' | 'firefox' | 'webkit');
//   const page = await engine.open(url);
//   await page.evaluate(fn, arg); await page.press('F5', 'ArrowLeft');
//   await page.type('-0.5'); await page.chord('Control', 's');
//   page.errors; await page.close();
//   await engine.close();
//
// Key names are the DOM's key values ('Enter', 'F5', 'ArrowLeft', 'Space',
// a character). launch() returns null, with the reason in `missing(name)`,
// where the browser is not installed.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {spawn} = require('child_process');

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

function firstFile(...files) {
  return files.find((file) => file && fs.existsSync(file)) || null;
}

const webkitBrowser = () => firstFile(
    '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
    '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser', '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.0/MiniBrowser');

const requirements = {
  chromium: () => (onPath('chromium') || onPath('chromium-browser') ? '' : 'no chromium on PATH (Debian package chromium)'),
  firefox: () => (onPath('firefox-esr') ? '' : 'no firefox-esr on PATH (Debian package firefox-esr)'),
  webkit: () => (!onPath('WebKitWebDriver') ? 'no WebKitWebDriver (Debian package webkit2gtk-driver)' :
    !webkitBrowser() ? 'no MiniBrowser (Debian package libwebkit2gtk-4.1-0)' :
    !onPath('Xvfb') ? 'no Xvfb (Debian package xvfb)' : ''),
};
const missing = (name) => requirements[name]();

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const children = new Set();
process.on('exit', () => {
  for (const child of children) child.kill('SIGKILL');
});
function child(command, args, options) {
  const started = spawn(command, args, options);
  children.add(started);
  started.once('exit', () => children.delete(started));
  return started;
}

// Console errors and uncaught exceptions of a page, as text.
function watchErrors(page, errors) {
  page.on('pageerror', (error) => errors.push('uncaught: ' + (error.message || error)));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push('console: ' + message.text());
  });
}

// ---------------------------------------------------------------------------
// Chromium and Firefox: the drivers' own pages.

async function launchChromium() {
  const {chromium} = require('playwright-core');
  const root = process.getuid?.() === 0;
  const browser = await chromium.launch({
    executablePath: onPath('chromium') || onPath('chromium-browser'),
    headless: true,
    // The sandbox needs an unprivileged user.
    chromiumSandbox: !root,
    // This machine's network is closed: nothing to fetch in the background.
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  return {
    name: 'chromium',
    browser,
    async open(url, {width = 1280, height = 900, touch = false} = {}) {
      const context = await browser.newContext({viewport: {width, height}, hasTouch: touch, isMobile: touch});
      const page = await context.newPage();
      const errors = [];
      watchErrors(page, errors);
      await page.goto(url);
      return wrap(page, errors, async () => context.close(), 'Space');
    },
    close: () => browser.close(),
  };
}

async function launchFirefox() {
  const puppeteer = require('puppeteer-core');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'page-test-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: onPath('firefox-esr'),
    headless: true,
    userDataDir: profile,
    extraPrefsFirefox: {
      // Nothing from the network in the background.
      'app.update.enabled': false,
      'browser.safebrowsing.malware.enabled': false,
      'browser.safebrowsing.phishing.enabled': false,
      'network.captive-portal-service.enabled': false,
      'network.connectivity-service.enabled': false,
    },
  });
  return {
    name: 'firefox',
    browser,
    async open(url, {width = 1280, height = 900} = {}) {
      const page = await browser.newPage();
      await page.setViewport({width, height});
      const errors = [];
      watchErrors(page, errors);
      await page.goto(url);
      return wrap(page, errors, () => page.close(), ' ');
    },
    async close() {
      await browser.close();
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

// PAGE_TEST_TRACE=1: each call into a page on stderr, with the seconds
// since the start, to find a hang.
const traceStart = Date.now();
const trace = process.env.PAGE_TEST_TRACE ?
  (what) => console.error(`page: ${((Date.now() - traceStart) / 1000).toFixed(3)} ${String(what).slice(0, 100)}`) :
  () => {};

// playwright's and puppeteer's pages share the calls used here, but for the
// name of the space bar.
function wrap(page, errors, close, space) {
  return {
    errors,
    evaluate: (fn, arg) => {
      trace(fn);
      return page.evaluate(fn, arg);
    },
    async press(...keys) {
      for (const key of keys) await page.keyboard.press(key === ' ' || key === 'Space' ? space : key);
    },
    type: (text) => page.keyboard.type(text),
    // Keys held down in order, then let go in reverse.
    async chord(...keys) {
      for (const key of keys) await page.keyboard.down(key);
      for (const key of keys.reverse()) await page.keyboard.up(key);
    },
    async goto(url) {
      await page.goto(url);
    },
    close,
    raw: page,
  };
}

// ---------------------------------------------------------------------------
// WebKit: WebDriver HTTP to WebKitWebDriver, which runs MiniBrowser.

// WebDriver's code points for the keys that type no character.
const webDriverKeys = {
  Backspace: '\uE003', Tab: '\uE004', Enter: '\uE007', Escape: '\uE00C', Space: ' ', PageUp: '\uE00E',
  PageDown: '\uE00F', End: '\uE010', Home: '\uE011', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014',
  ArrowDown: '\uE015', Insert: '\uE016', Delete: '\uE017', Control: '\uE009', Alt: '\uE00A', Shift: '\uE008',
};
for (let n = 1; n <= 12; ++n) webDriverKeys['F' + n] = String.fromCharCode(0xe030 + n);

function freePort() {
  return new Promise((resolve, reject) => {
    const server = require('net').createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function launchWebKit() {
  // A private X display: WebKitGTK's browser needs one even to run unseen.
  const xvfb = child('Xvfb', ['-displayfd', '1', '-screen', '0', '1920x1200x24', '-nolisten', 'tcp'],
      {stdio: ['ignore', 'pipe', 'ignore']});
  const display = await new Promise((resolve, reject) => {
    xvfb.stdout.once('data', (data) => resolve(':' + String(data).trim()));
    xvfb.once('exit', () => reject(new Error('Xvfb did not start')));
  });
  const port = await freePort();
  const driver = child('WebKitWebDriver', ['--port=' + port], {
    // Drawn by the processor: a virtual display has no graphics card.
    env: {...process.env, DISPLAY: display, WEBKIT_SKIA_ENABLE_CPU_RENDERING: '1', WEBKIT_DISABLE_DMABUF_RENDERER: '1',
      LIBGL_ALWAYS_SOFTWARE: '1'},
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  // Its processes' warnings, but for the missing session bus (nothing here
  // needs one).
  require('readline').createInterface({input: driver.stderr}).on('line', (line) => {
    if (line.trim() && !/D-Bus|dbus-launch/.test(line)) console.error('webkit: ' + line);
  });
  const base = `http://127.0.0.1:${port}`;
  // Every request has an end: a script may run for up to five minutes (the
  // session's script timeout), and a request not answered a little after
  // that is taken as a driver that no longer answers (its page's process
  // gone, say): from then on every call fails at once, so that the pass
  // ends with a failure instead of waiting for ever.
  const unansweredAfterMs = 310000;
  let broken = null;
  async function call(method, where, body, {patient = false} = {}) {
    if (broken) throw new Error(`WebDriver no longer answers (${broken})`);
    trace(`${method} ${where} ${body === undefined ? '' : JSON.stringify(body).replace(/\s+/g, ' ')}`);
    let response;
    try {
      response = await fetch(base + where, {
        method,
        headers: {'content-type': 'application/json'},
        body: body === undefined ? undefined : JSON.stringify(body),
        signal: AbortSignal.timeout(unansweredAfterMs),
      });
    } catch (error) {
      // node's own limit on waiting for an answer is five minutes.
      if (error.name === 'TimeoutError' || error.cause?.code === 'UND_ERR_HEADERS_TIMEOUT') {
        const unanswered = new Error(`WebDriver ${method} ${where}: not answered in five minutes`);
        unanswered.unanswered = true;
        if (!patient) broken = unanswered.message;
        throw unanswered;
      }
      throw error;
    }
    const answer = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${where}: ${answer.value.error}: ${answer.value.message}`);
    return answer.value;
  }
  let session = null;
  for (let tries = 0; !session; ++tries) {
    try {
      session = await call('POST', '/session', {
        capabilities: {
          alwaysMatch: {
            // A page that asks for its own browsing context group (the
            // isolation headers) never reports a finished load to the
            // driver: open() waits for the page itself.
            pageLoadStrategy: 'none',
            'webkitgtk:browserOptions': {binary: webkitBrowser(), args: ['--automation']},
          },
        },
      });
    } catch (error) {
      if (tries > 100) throw error;
      await sleep(100);
    }
  }
  const at = '/session/' + session.sessionId;
  await call('POST', at + '/timeouts', {script: 300000});
  const execute = (fn, arg, options) => call('POST', at + '/execute/sync', {
    script: `return (${fn}).call(null, arguments[0]);`,
    args: [arg === undefined ? null : arg],
  }, options);
  const keys = (values) => call('POST', at + '/actions', {
    actions: [{type: 'key', id: 'keyboard', actions: values.flatMap((value) => [{type: 'keyDown', value},
      {type: 'keyUp', value}])}],
  });
  async function goto(url) {
    await call('POST', at + '/url', {url});
    // Until the new document is the one answering. A script sent while the
    // window changes documents is now and then not answered until node's
    // request gives up (five minutes); the next look is answered. The
    // limit (some five minutes of looks) only ends a test that would
    // otherwise hang; what the window last said is told.
    // A second unanswered look is no longer that quirk: the driver is taken
    // as gone.
    let last = '';
    let unanswered = 0;
    for (let looks = 0; looks < 30000; ++looks, await sleep(10)) {
      try {
        const state = await execute(() => ({href: location.href, readyState: document.readyState}), null,
            {patient: true});
        if (state.href === url && state.readyState !== 'loading') return;
        last = `the window is at ${state.href}, ${state.readyState}`;
      } catch (error) {
        // the old document went away under the script, or the script was
        // not answered
        last = String(error.message || error);
        if (error.unanswered && ++unanswered >= 2) break;
      }
    }
    broken = `the page did not load: ${url}`;
    throw new Error(`WebKit: the page did not load: ${url} (${last})`);
  }
  return {
    name: 'webkit',
    // One session, one window: a page is that window at another address.
    async open(url, {width = 1280, height = 900} = {}) {
      await call('POST', at + '/window/rect', {width, height});
      await goto(url);
      return {
        errors: [],
        evaluate: execute,
        press: (...names) => keys(names.map((name) => webDriverKeys[name] || name)),
        type: (text) => keys([...text]),
        chord: (...names) => call('POST', at + '/actions', {
          actions: [{type: 'key', id: 'keyboard', actions: [
            ...names.map((name) => ({type: 'keyDown', value: webDriverKeys[name] || name})),
            ...names.reverse().map((name) => ({type: 'keyUp', value: webDriverKeys[name] || name}))]}],
        }),
        // WebDriver's input sources as given (a mouse's pointer actions).
        actions: (actions) => call('POST', at + '/actions', {actions}),
        goto,
        close: () => goto('about:blank'),
      };
    },
    async close() {
      try {
        await call('DELETE', at);
      } finally {
        driver.kill();
        xvfb.kill();
      }
    },
  };
}

async function launch(name) {
  if (missing(name)) return null;
  return {chromium: launchChromium, firefox: launchFirefox, webkit: launchWebKit}[name]();
}

module.exports = {launch, missing, engines: ['chromium', 'firefox', 'webkit'], sleep};
