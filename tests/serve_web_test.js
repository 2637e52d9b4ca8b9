#!/usr/bin/env node
// The page's server under attack: paths with NUL bytes and broken escapes,
// dot steps, symbolic links out of the served folder, a folder, and many
// slow readers of a large file; after all of them it must still be up and
// serve a good request whole.
//   node tests/serve_web_test.js SCRATCH_FOLDER
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');

const scratch = path.resolve(process.argv[2] || fs.mkdtempSync('/tmp/serve-web-'));
fs.rmSync(scratch, {recursive: true, force: true});
const served = path.join(scratch, 'served');
const outside = path.join(scratch, 'outside');
fs.mkdirSync(path.join(served, 'folder'), {recursive: true});
fs.mkdirSync(outside, {recursive: true});
const page = '<!doctype html><title>page</title>\n';
fs.writeFileSync(path.join(served, 'index.html'), page);
fs.writeFileSync(path.join(outside, 'secret.txt'), 'secret\n');
fs.symlinkSync(path.join(outside, 'secret.txt'), path.join(served, 'link-to-file.png'));
fs.symlinkSync(outside, path.join(served, 'link-to-folder'));
fs.symlinkSync('index.html', path.join(served, 'inside-link.html'));
// 8 MiB: many readers that do not read would hold a copy each if the server
// read the whole file for every request.
const large = Buffer.alloc(8 << 20);
for (let i = 0; i < large.length; i += 4096) large.writeUInt32LE(i, i);
fs.writeFileSync(path.join(served, 'large.wasm'), large);

let failures = 0;
const fail = (what) => {
  console.error('FAIL: ' + what);
  ++failures;
};

// One request with the path sent exactly as written (no client-side
// normalising); resolves to {status, body}.
function get(port, rawPath, method = 'GET') {
  return new Promise((resolve) => {
    const request = http.request({host: '127.0.0.1', port, path: rawPath, method}, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({status: response.statusCode, body: Buffer.concat(chunks), headers: response.headers}));
      response.on('error', () => resolve({status: -1, body: Buffer.alloc(0)}));
    });
    request.on('error', (error) => resolve({status: -1, body: Buffer.alloc(0), error}));
    request.end();
  });
}

function resident_kib(pid) {
  const status = fs.readFileSync('/proc/' + pid + '/status', 'utf8');
  const match = /VmRSS:\s+(\d+) kB/.exec(status);
  return match ? Number(match[1]) : 0;
}

async function main() {
  const server = spawn(process.execPath, [path.join(__dirname, '..', 'tools', 'serve_web.js'), '--port', '0', served],
                       {stdio: ['ignore', 'pipe', 'inherit']});
  let exited = null;
  server.on('exit', (code, signal) => { exited = signal || code; });
  const port = await new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const match = /127\.0\.0\.1:(\d+)\//.exec(out);
      if (match) resolve(Number(match[1]));
    });
    server.on('exit', () => reject(new Error('the server ended before it listened: ' + out)));
  });

  // The status each attack must get: 400 for a path that is no path, 404 for
  // one outside the folder or not a file.
  const attacks = [
    ['/%00', 400],
    ['/index.html%00.png', 400],
    ['/index.html%00', 400],
    ['/%', 400],
    ['/%zz', 400],
    ['/%E0%A4%A', 400],
    ['/%C0%AF', 400],
    ['/../../../../etc/hostname', 404],
    ['/%2e%2e/%2e%2e/%2e%2e/etc/hostname', 404],
    ['/..%2f..%2f..%2fetc%2fhostname', 404],
    ['/link-to-file.png', 404],
    ['/link-to-folder/secret.txt', 404],
    ['/folder', 404],
    ['/folder/', 404],
    ['/no-such-file.js', 404],
  ];
  for (const [attack, want] of attacks) {
    const answer = await get(port, attack);
    if (answer.status !== want) fail(attack + ': status ' + answer.status + ', expected ' + want);
    if (answer.body.includes('secret')) fail(attack + ': served a file outside the folder');
  }
  if (exited !== null) {
    fail('the server ended on an attack (' + exited + ')');
    process.exit(1);
  }

  // A link that stays inside the folder is served like its target.
  const inside = await get(port, '/inside-link.html');
  if (inside.status !== 200 || inside.body.toString() !== page) fail('a link inside the folder: status ' + inside.status);

  // Many readers that take nothing: a streamed file keeps a bounded part of
  // it in memory; a whole-file read per request holds 40 x 8 MiB.
  const before = resident_kib(server.pid);
  const readers = [];
  const paused = [];
  for (let i = 0; i < 40; ++i)
    readers.push(new Promise((resolve) => {
      const request = http.get({host: '127.0.0.1', port, path: '/large.wasm', agent: false}, (response) => {
        response.pause();
        paused.push(response);
        resolve();
      });
      request.on('error', () => resolve());
    }));
  await Promise.all(readers);
  await new Promise((resolve) => setTimeout(resolve, 500));
  const grown_mib = (resident_kib(server.pid) - before) / 1024;
  if (grown_mib > 160) fail('40 readers of an 8 MiB file grew the server by ' + grown_mib.toFixed(0) + ' MiB');
  await Promise.all(paused.map((response) => new Promise((resolve) => {
    let length = 0;
    response.on('data', (chunk) => { length += chunk.length; });
    response.on('end', () => {
      if (length !== large.length) fail('a large file arrived with ' + length + ' bytes');
      resolve();
    });
    response.on('error', () => { fail('a large file broke off'); resolve(); });
    response.resume();
  })));

  // Still up: the page and the large file, whole and with their types.
  const good = await get(port, '/');
  if (good.status !== 200 || good.body.toString() !== page) fail('the page after the attacks: status ' + good.status);
  if (!String(good.headers['content-type']).startsWith('text/html')) fail('the page\'s type: ' + good.headers['content-type']);
  const whole = await get(port, '/large.wasm');
  if (whole.status !== 200 || !whole.body.equals(large)) fail('the large file after the attacks: status ' + whole.status);
  if (whole.headers['content-type'] !== 'application/wasm') fail('the wasm type: ' + whole.headers['content-type']);
  const head = await get(port, '/index.html', 'HEAD');
  if (head.status !== 200 || head.body.length !== 0) fail('HEAD: status ' + head.status);
  if ((await get(port, '/index.html', 'POST')).status !== 405) fail('POST is not refused');
  if (exited !== null) fail('the server ended (' + exited + ')');

  server.kill();
  fs.rmSync(scratch, {recursive: true, force: true});
  if (failures === 0) console.log('serve_web: all checks passed');
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
