#!/usr/bin/env node
// The page's audits, in Debian's Chromium, against the built page as
// tools/serve_web.js serves it (compressed, cross-origin isolated):
//   node tests/web/audit_test.js WEB_FOLDER
// Lighthouse with its mobile profile, each of its four categories required
// at 100; axe-core with no violation in each state of the page: the first
// load, a program running, the help open, and on a phone (390 x 844, upright
// and turned). Exit status 0 when all pass, 1 when one fails, 77 (with a
// line "SKIP: ...") when there is no Chromium.
'use strict';
const {spawn} = require('child_process');
const path = require('path');
const engines = require('./engines.js');

const folder = process.argv[2];
if (!folder) {
  console.error('usage: audit_test.js WEB_FOLDER');
  process.exit(2);
}
const required = {performance: 1, accessibility: 1, 'best-practices': 1, seo: 1};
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
  } finally {
    await chrome.kill();
  }
}

async function axeAudit(engine, url) {
  const axeSource = require.resolve('axe-core/axe.min.js');
  const states = [
    {name: 'first load', width: 1280, height: 900},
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
      const page = await context.newPage();
      await page.goto(url);
      await page.evaluate(() => screens.ready);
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
