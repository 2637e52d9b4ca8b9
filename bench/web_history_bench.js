// Back after ten zooms in the web page: the explorer zoomed ten times by
// typed keys (F5 F7, each once the picture before is drawn, then after a
// pause of GAP ms looking at it), then Back (Ctrl+Z): the time from the key
// to the program run again to the ninth zoom's picture and handed over (its
// recording that of the ninth zoom, the program waiting for keys). The
// page's threaded module where the engine has shared memory (an isolated
// host, as tools/serve_web.js serves it), else one thread.
//   node bench/web_history_bench.js [ENGINE...]   (after tools/build_web.sh;
//   WEB=FOLDER for a page built elsewhere, GAPS=0,1000 for the pauses)
'use strict';
const path = require('path');
const {spawn} = require('child_process');
const root = path.join(__dirname, '..');
const engines = require(path.join(root, 'tests', 'web', 'engines.js'));

const chosen = process.argv.length > 2 ? process.argv.slice(2) : ['chromium'];
const web = process.env.WEB || path.join(root, 'build', 'web');
const gaps = (process.env.GAPS || '0,1000').split(',').map(Number);
const sleep = engines.sleep;

function serve() {
  const server = spawn(process.execPath, [path.join(root, 'tools', 'serve_web.js'), '--port', '0', web],
      {stdio: ['ignore', 'pipe', 'inherit']});
  return new Promise((resolve) => server.stdout.once('data', (line) =>
    resolve({server, url: String(line).split(' ')[0].trim()})));
}

async function until(page, condition, arg) {
  for (;;) {
    try {
      if (await page.evaluate(condition, arg)) return;
    } catch (error) {
      // a document still loading
    }
    await sleep(5);
  }
}
const settled = (page) => until(page, () => screens.settled());

async function backAfterTenZooms(page, gap) {
  await page.evaluate(() => screens.start('mandelbrot_explorer'));
  for (let i = 0; i < 4; ++i) {
    await settled(page);
    await page.press('Enter');
  }
  let ninth = '';
  for (let zoom = 1; zoom <= 10; ++zoom) {
    await settled(page);
    await sleep(gap);
    await page.press('F5', 'F7');
    await until(page, () => / F7$/.test(screens.recorded()));
    if (zoom === 9) ninth = await page.evaluate(() => screens.recorded());
  }
  await settled(page);
  // Timed in the page: from Ctrl+Z to the ninth zoom's recording, settled.
  const seconds = await page.evaluate((want) => new Promise((resolve) => {
    const canvas = document.getElementById('screen');
    const begun = performance.now();
    canvas.dispatchEvent(new KeyboardEvent('keydown', {code: 'KeyZ', key: 'z', ctrlKey: true, bubbles: true}));
    const look = () => {
      if (screens.recorded() === want && screens.settled()) resolve((performance.now() - begun) / 1000);
      else setTimeout(look, 1);
    };
    look();
  }), ninth);
  const polls = await page.evaluate(() => screens.polls());
  await page.evaluate(() => screens.stop());
  await page.evaluate(() => screens.done);
  return {seconds, polls};
}

(async () => {
  const {server, url} = await serve();
  try {
    for (const name of chosen) {
      const why = engines.missing(name);
      if (why) {
        console.log(`${name}: skipped (${why})`);
        continue;
      }
      const engine = await engines.launch(name);
      try {
        const page = await engine.open(url);
        await until(page, () => typeof screens === 'object');
        await page.evaluate(() => screens.ready);
        const threads = await page.evaluate(() => screens.threaded);
        for (const gap of gaps) {
          const {seconds, polls} = await backAfterTenZooms(page, gap);
          console.log(`${name} (${threads ? 'threads' : 'one thread'}): back after ten zooms ${gap} ms apart: ` +
              `${seconds.toFixed(3)} s (${polls} polls run again)`);
        }
        await page.close();
      } finally {
        await engine.close();
      }
    }
  } finally {
    server.kill();
  }
})();
