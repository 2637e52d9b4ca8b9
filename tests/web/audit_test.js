#!/usr/bin/env node
// The page's audits, in Debian's Chromium, against the built page as
// tools/serve_web.js serves it (compressed, cross-origin isolated):
//   node tests/web/audit_test.js WEB_FOLDER
// Lighthouse with its mobile profile: each of its four categories at 100,
// but performance, whose timings depend on the machine's load (at least 95,
// and each of its audits about the page itself at 100); axe-core with no
// violation in each state of the page (the first load, a program running,
// the help open, a phone upright and turned); no layout shift while it
// loads; on a phone, the list of programs, and the screen on its side.
// Exit status 0 when all pass, 1 when one fails, 77 (with a line
// "SKIP: ...") when there is no Chromium.
'use strict';
const {spawn} = require('child_process');
const path = require('path');
const engines = require('./engines.js');

const folder = process.argv[2];
if (!folder) {
  console.error('usage: audit_test.js WEB_FOLDER');
  process.exit(2);
}
// The least score of each category. Performance is the one below 100: its
// timings (total blocking time, largest paint) are simulated from how long
// the page's tasks took on this machine, times four for a phone, so a busy
// machine lowers them whatever the page does (measured: 100 on an idle
// machine, 99 with a load of 23, from the module's start, whose thread pool
// is as large as the machine has cores). The performance audits about the
// page itself are required in full instead (pageAudits).
const required = {performance: 0.95, accessibility: 1, 'best-practices': 1, seo: 1};
// Each at its full score: nothing moves, nothing blocks the first paint,
// text and modules go compressed, the payload is moderate, every picture
// has its size.
const pageAudits = ['cumulative-layout-shift', 'cls-culprits-insight', 'render-blocking-insight',
  'render-blocking-resources', 'uses-text-compression', 'document-latency-insight', 'total-byte-weight',
  'unsized-images'];
const failures = [];
const fail = (text) => {
  failures.push(text);
  console.log('FAIL: ' + text);
};

// The server, on a free port; its address is its first line.
function serve() {
  const server = spawn(process.execPath, [path.join(__dirname, '..', '..', 'tools', 'serve_web.js'), '--port', '0',
    folder], {stdio: ['ignore', 'pipe', 'inherit']});
  return new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const line = /^(http:\S+)/m.exec(out);
      if (line) resolve({server, url: line[1]});
    });
    server.once('exit', (status) => reject(new Error('the server ended, status ' + status)));
  });
}

function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    for (const dir of (process.env.PATH || '').split(':')) {
      const file = path.join(dir, name);
      try {
        require('fs').accessSync(file, require('fs').constants.X_OK);
        return file;
      } catch (error) {
        // not here
      }
    }
  }
  return null;
}

async function lighthouseAudit(url) {
  const {default: lighthouse} = await import('lighthouse');
  const chromeLauncher = await import('chrome-launcher');
  // The page test's flags; the sandbox needs an unprivileged user.
  const flags = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  const chrome = await chromeLauncher.launch({chromePath: chromiumPath(), chromeFlags: flags, logLevel: 'silent'});
  try {
    // Lighthouse's defaults: the mobile profile (a mid-range phone, a slow
    // network and processor simulated).
    const result = await lighthouse(url, {port: chrome.port, output: 'json', logLevel: 'error'});
    const report = result.lhr;
    if (report.runtimeError) fail('Lighthouse: ' + report.runtimeError.code + ': ' + report.runtimeError.message);
    for (const [id, least] of Object.entries(required)) {
      const category = report.categories[id];
      const score = category ? category.score : null;
      console.log(`Lighthouse ${id}: ${score === null ? 'no score' : Math.round(score * 100)}`);
      if (score === null || score < least) {
        const missed = category ? category.auditRefs.filter((ref) => ref.weight > 0 &&
            report.audits[ref.id].score !== null && report.audits[ref.id].score < 1) : [];
        fail(`Lighthouse ${id} below ${least * 100}: ` +
            missed.map((ref) => `${ref.id} (${report.audits[ref.id].displayValue || report.audits[ref.id].score})`)
                .join(', '));
      }
    }
    for (const id of pageAudits) {
      const audit = report.audits[id];
      if (!audit) fail(`Lighthouse: no audit ${id}`);
      else if (audit.score !== 1) fail(`Lighthouse ${id}: ${audit.displayValue || audit.score}`);
    }
    console.log(`Lighthouse's audits of the page itself: ${pageAudits.length} checked`);
  } finally {
    await chrome.kill();
  }
}

async function axeAudit(engine, url) {
  const axeSource = require.resolve('axe-core/axe.min.js');
  const states = [
    {name: 'first load', width: 1280, height: 900},
    {name: 'first load, a large window', width: 1920, height: 1080},
    {name: 'a program running', width: 1280, height: 900, async act(page) {
      await page.evaluate(() => screens.start(screens.programs[0]));
    }},
    {name: 'the help open', width: 1280, height: 900, async act(page) {
      await page.click('#help-button');
      await page.waitForFunction(() => document.getElementById('help').open);
    }},
    {name: 'a phone, upright', width: 390, height: 844, touch: true},
    {name: 'a phone, upright, a program running', width: 390, height: 844, touch: true, async act(page) {
      await page.tap('#programs button');
      await page.waitForFunction(() => screens.running());
    }},
    {name: 'a phone, turned', width: 844, height: 390, touch: true},
  ];
  for (const state of states) {
    const context = await engine.browser.newContext({viewport: {width: state.width, height: state.height},
      hasTouch: !!state.touch, isMobile: !!state.touch});
    try {
      // Every layout shift from the page's start on.
      await context.addInitScript(() => {
        window.auditShifts = [];
        window.auditShiftObserver = new PerformanceObserver((list) => window.auditShifts.push(...list.getEntries()));
        window.auditShiftObserver.observe({type: 'layout-shift', buffered: true});
      });
      const page = await context.newPage();
      await page.goto(url);
      await page.evaluate(() => screens.ready);
      if (!state.act) {
        // Nothing moved while the page loaded (its script, the module and
        // the list of programs, their pictures): every layout shift since
        // the start, once the pictures are in and two frames drawn.
        const shifts = await page.evaluate(async () => {
          await Promise.all([...document.images].map((image) => image.decode().catch(() => {})));
          await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
          return window.auditShifts.concat(window.auditShiftObserver.takeRecords())
              .filter((entry) => !entry.hadRecentInput).map((entry) => ({value: entry.value,
                moved: entry.sources.map((source) => source.node ? source.node.id || source.node.nodeName : '?')}));
        });
        console.log(`layout shifts, ${state.name}: ${shifts.length}`);
        for (const shift of shifts) fail(`${state.name}: a layout shift of ${shift.value.toFixed(4)} (${shift.moved.join(', ')})`);
      }
      if (state.act) await state.act(page);
      await page.addScriptTag({path: axeSource});
      const found = await page.evaluate(() => axe.run(document, {resultTypes: ['violations']}).then((result) =>
        result.violations.map((v) => ({id: v.id, impact: v.impact, help: v.help,
          nodes: v.nodes.map((node) => node.target.join(' ')).slice(0, 5)}))));
      console.log(`axe, ${state.name}: ${found.length} violation(s)`);
      for (const v of found) fail(`axe, ${state.name}: ${v.id} (${v.impact}): ${v.help}: ${v.nodes.join(', ')}`);
    } finally {
      await context.close();
    }
  }
}

// A phone: upright, every program's row in the width, a thumb's height,
// with its description shown (not cut to nothing); on its side, the screen
// takes the whole width.
async function phoneLayout(engine, url) {
  for (const [width, height] of [[390, 844], [844, 390]]) {
    const what = `a phone ${width} x ${height}`;
    const context = await engine.browser.newContext({viewport: {width, height}, hasTouch: true, isMobile: true});
    try {
      const page = await context.newPage();
      await page.goto(url);
      await page.evaluate(() => screens.ready);
      const layout = await page.evaluate(() => ({
        scroll: document.documentElement.scrollWidth,
        box: document.getElementById('screen-box').clientWidth,
        canvas: document.getElementById('screen').getBoundingClientRect().width,
        rows: [...document.querySelectorAll('#programs button')].map((button) => {
          const row = button.getBoundingClientRect();
          const text = button.querySelector('span');
          const shown = text.getBoundingClientRect();
          return {name: button.dataset.name, left: row.left, right: row.right, height: row.height,
            described: text.textContent.length > 0 && shown.height >= 12 && shown.right <= row.right + 0.5 &&
                getComputedStyle(text).visibility === 'visible'};
        }),
      }));
      console.log(`${what}: ${layout.rows.length} programs listed, the screen ${layout.canvas} px wide in ` +
          `${layout.box}`);
      if (layout.rows.length !== 12) fail(`${what}: ${layout.rows.length} programs listed`);
      if (layout.scroll > width) fail(`${what}: the page is ${layout.scroll} px wide`);
      for (const row of layout.rows) {
        if (row.left < 0 || row.right > width) fail(`${what}: ${row.name} spans ${row.left}..${row.right} px`);
        if (row.height < 44) fail(`${what}: ${row.name} is ${row.height} px high`);
        if (!row.described) fail(`${what}: ${row.name} without its description`);
      }
      if (width > height && layout.canvas < layout.box - 2)
        fail(`${what}: the screen is ${layout.canvas} px wide in ${layout.box}`);
    } finally {
      await context.close();
    }
  }
}

async function main() {
  const why = engines.missing('chromium');
  if (why) {
    console.log('SKIP: page audits: ' + why);
    return 77;
  }
  const {server, url} = await serve();
  let engine = null;
  try {
    await lighthouseAudit(url);
    engine = await engines.launch('chromium');
    await axeAudit(engine, url);
    await phoneLayout(engine, url);
  } finally {
    if (engine) await engine.close();
    server.kill();
  }
  console.log(failures.length ? `audits: ${failures.length} failed` : 'audits: all passed');
  return failures.length ? 1 : 0;
}

main().then((status) => process.exit(status), (error) => {
  console.error('audit_test.js: ' + (error.stack || error));
  process.exit(1);
});
