#!/usr/bin/env node
// The page's server under attack: paths with NUL bytes and broken escapes,
// dot steps, symbolic links out of the served folder, a folder, a FIFO,
// many slow readers of a large file, connections that close with many
// requests sent ahead or send hundreds, and files that grow or shrink
// while they are sent; after all of them it must still be up, serve a good
// request whole, and hold no more open descriptors than when it started.
//   node tests/end_to_end/serve_web_test.js SCRATCH_FOLDER
'use strict';
const {execFileSync, spawn} = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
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
fs.writeFileSync(path.join(served, 'page.js'), 'page script\n');
// Opening a FIFO for reading waits for a writer.
const fifo = path.join(served, 'fifo.js');
execFileSync('mkfifo', [fifo]);
// Asked for hundreds of times on one connection.
fs.writeFileSync(path.join(served, 'pipelined.wasm'), large.subarray(0, 300 << 10));

let failures = 0;
const fail = (what) => {
  console.error('FAIL: ' + what);
  ++failures;
};

// Resolves once condition() holds, polling; to false if it still does not
// after bound_ms (a bound for a server that is broken, not a timing).
async function until(condition, bound_ms = 30000) {
  const start = Date.now();
  while (!condition()) {
    if (Date.now() - start > bound_ms) return false;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  return true;
}

// One request with the path sent exactly as written (no client-side
// normalising), on a connection of its own that closes after it; resolves
// to {status, body}, status -1 when there was no answer within the bound.
function get(port, rawPath, method = 'GET', headers = {}) {
  return new Promise((resolve) => {
    const request = http.request({host: '127.0.0.1', port, path: rawPath, method, headers, agent: false}, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({status: response.statusCode, body: Buffer.concat(chunks), headers: response.headers}));
      response.on('error', () => resolve({status: -1, body: Buffer.alloc(0)}));
    });
    request.on('error', (error) => resolve({status: -1, body: Buffer.alloc(0), error}));
    request.setTimeout(30000, () => request.destroy());
    request.end();
  });
}

// Compressed answers: a text or module file goes as the build compressed
// it to a client that takes that coding, and decodes to the file itself;
// any other client, and any compressed file that is older than the file,
// not a regular file, or a link, gets the file itself.
async function check_compression(port) {
  const zlib = require('zlib');
  const text = Buffer.from('compressed script\n'.repeat(200));
  const put = (name, data) => fs.writeFileSync(path.join(served, name), data);
  put('packed.js', text);
  put('packed.js.gz', zlib.gzipSync(text));
  put('packed.js.br', zlib.brotliCompressSync(text));
  put('gzip-only.wasm', large.subarray(0, 64 << 10));
  put('gzip-only.wasm.gz', zlib.gzipSync(large.subarray(0, 64 << 10)));
  put('stale.js', text);
  put('stale.js.gz', zlib.gzipSync(Buffer.from('an older build\n')));
  const old = new Date(Date.now() - 3600 * 1000);
  fs.utimesSync(path.join(served, 'stale.js.gz'), old, old);
  put('linked.js', text);
  fs.writeFileSync(path.join(outside, 'secret.js.gz'), zlib.gzipSync(Buffer.from('secret\n')));
  fs.symlinkSync(path.join(outside, 'secret.js.gz'), path.join(served, 'linked.js.gz'));
  put('picture.png', text);
  put('picture.png.gz', zlib.gzipSync(text));
  const decoders = {gzip: zlib.gunzipSync, br: zlib.brotliDecompressSync};
  const cases = [
    // [file, Accept-Encoding (undefined: none sent), coding expected, plain file]
    ['/packed.js', 'gzip, deflate', 'gzip', text],
    ['/packed.js', 'gzip, deflate, br', 'br', text],
    ['/packed.js', 'br;q=0, gzip;q=0.5', 'gzip', text],
    ['/packed.js', '*', 'br', text],
    ['/packed.js', 'gzip;q=0', null, text],
    ['/packed.js', 'identity', null, text],
    ['/packed.js', undefined, null, text],
    ['/gzip-only.wasm', 'br, gzip', 'gzip', large.subarray(0, 64 << 10)],
    ['/gzip-only.wasm', undefined, null, large.subarray(0, 64 << 10)],
    ['/stale.js', 'gzip', null, text],
    ['/linked.js', 'gzip', null, text],
    ['/picture.png', 'gzip', null, text],
  ];
  for (const [file, accept, coding, plain] of cases) {
    const what = `${file} with Accept-Encoding ${accept === undefined ? 'not sent' : JSON.stringify(accept)}`;
    const answer = await get(port, file, 'GET', accept === undefined ? {} : {'Accept-Encoding': accept});
    const sent = answer.headers ? answer.headers['content-encoding'] : 'no answer';
    if (answer.status !== 200 || (sent || null) !== coding) {
      fail(`${what}: status ${answer.status}, Content-Encoding ${sent}, expected ${coding}`);
      continue;
    }
    if (Number(answer.headers['content-length']) !== answer.body.length)
      fail(`${what}: Content-Length ${answer.headers['content-length']}, ${answer.body.length} bytes sent`);
    let body;
    try {
      body = coding ? decoders[coding](answer.body) : answer.body;
    } catch (error) {
      fail(`${what}: the body does not decode (${error.message})`);
      continue;
    }
    if (!body.equals(plain)) fail(`${what}: the body is not the file`);
    const vary = String(answer.headers['vary'] || '');
    if (file !== '/picture.png' && !/accept-encoding/i.test(vary)) fail(`${what}: Vary ${JSON.stringify(vary)}`);
  }
  // HEAD states the compressed length and sends nothing.
  const head = await get(port, '/packed.js', 'HEAD', {'Accept-Encoding': 'gzip'});
  if (head.status !== 200 || head.headers['content-encoding'] !== 'gzip' || head.body.length !== 0 ||
      Number(head.headers['content-length']) !== fs.statSync(path.join(served, 'packed.js.gz')).size)
    fail('HEAD with gzip: status ' + head.status + ', ' + JSON.stringify(head.headers));
}

const descriptors = (pid) => fs.readdirSync('/proc/' + pid + '/fd').length;

// The bytes a raw connection receives for `requests` (sent at once) until
// it closes; change() runs once the first answer's header has arrived,
// with the connection not read from meanwhile, so that the server is still
// sending the first file. Resolves to the bytes, or null without a close
// within the bound.
function raw_exchange(port, requests, change) {
  return new Promise((resolve) => {
    const chunks = [];
    let changed = !change;
    const socket = net.connect(port, '127.0.0.1', () => socket.write(requests));
    const bound = setTimeout(() => { socket.destroy(); resolve(null); }, 60000);
    socket.on('data', (chunk) => {
      chunks.push(chunk);
      if (!changed && Buffer.concat(chunks).includes('\r\n\r\n')) {
        changed = true;
        socket.pause();
        change();
        socket.resume();
      }
    });
    socket.on('error', () => {});
    socket.on('close', () => { clearTimeout(bound); resolve(Buffer.concat(chunks)); });
  });
}

// The first answer of a raw exchange: {length (its Content-Length), body
// (at most that much), rest (what follows)}.
function first_answer(bytes) {
  const end = bytes.indexOf('\r\n\r\n') + 4;
  const match = /content-length: (\d+)/i.exec(bytes.subarray(0, end).toString());
  const length = match ? Number(match[1]) : -1;
  return {length, body: bytes.subarray(end, end + length), rest: bytes.subarray(end + length)};
}

function resident_kib(pid) {
  const status = fs.readFileSync('/proc/' + pid + '/status', 'utf8');
  const match = /VmRSS:\s+(\d+) kB/.exec(status);
  return match ? Number(match[1]) : 0;
}

async function main() {
  const server = spawn(process.execPath, [path.join(__dirname, '..', '..', 'tools', 'serve_web.js'), '--port', '0', served],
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
  const baseline = descriptors(server.pid);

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
    // A file's name with a slash after it is no folder: the page there
    // would look for its files in /index.html/.
    ['/index.html/', 404],
    ['/index.html/.', 404],
    ['/index.html%2f', 404],
    ['/page.js/', 404],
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

  // A doubled slash is part of the path, not a host: "//page.js" is the
  // file page.js (a page at //index.html finds its own files).
  const doubled = await get(port, '//page.js');
  if (doubled.status !== 200 || doubled.body.toString() !== 'page script\n') fail('//page.js: status ' + doubled.status + ', ' + JSON.stringify(doubled.body.toString()));

  // A FIFO is no file to serve, and asking for it blocks nothing: more
  // requests than the server has threads for files, then the page.
  const fifo_answers = await Promise.all([1, 2, 3, 4, 5, 6].map(() => get(port, '/fifo.js')));
  for (const answer of fifo_answers) if (answer.status !== 404) fail('/fifo.js: status ' + answer.status + ', expected 404');
  const after_fifo = await get(port, '/index.html');
  if (after_fifo.status !== 200) fail('the page after requests for a FIFO: status ' + after_fifo.status);
  // Whatever waits on the FIFO is let go, so that the checks below still
  // say something about a server that waited.
  try {
    fs.closeSync(fs.openSync(fifo, fs.constants.O_WRONLY | fs.constants.O_NONBLOCK));
  } catch (error) {
    // ENXIO: no reader waits, as it should be.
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

  // Connections that close with many requests sent ahead, after the first
  // answer has begun: nothing of them stays open in the server.
  const pipelined = (count) => 'GET /pipelined.wasm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n'.repeat(count);
  await Promise.all([1, 2].map(() => new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1', () => socket.write(pipelined(50)));
    socket.once('data', () => socket.destroy());
    socket.on('error', () => {});
    socket.on('close', resolve);
  })));
  // A connection that sends hundreds of requests ahead of their answers:
  // the server ends it rather than hold them all, long before the last
  // answer (600 of 300 KiB).
  const flooded = await new Promise((resolve) => {
    let received = 0;
    const socket = net.connect(port, '127.0.0.1', () => socket.write(pipelined(600)));
    const bound = setTimeout(() => { socket.destroy(); resolve(-1); }, 60000);
    socket.on('data', (chunk) => { received += chunk.length; });
    socket.on('error', () => {});
    socket.on('close', () => { clearTimeout(bound); resolve(received); });
  });
  if (flooded < 0 || flooded >= 600 * (300 << 10))
    fail('a connection with 600 requests sent ahead: ' + (flooded < 0 ? 'still open' : 'every answer sent (' + flooded + ' bytes)'));

  // A file that grows while it is sent: the answer is the length it
  // states, and the next answer on the connection follows it.
  const page_request = 'GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n';
  // Larger than the sockets' buffers hold, so that the server is still
  // reading it when it is changed.
  const changing = Buffer.alloc(32 << 20);
  for (let i = 0; i < changing.length; i += 4096) changing.writeUInt32LE(i, i);
  fs.writeFileSync(path.join(served, 'growing.wasm'), changing);
  const grown = await raw_exchange(port, 'GET /growing.wasm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n' + page_request,
                                   () => fs.appendFileSync(path.join(served, 'growing.wasm'), Buffer.alloc(1 << 20, 'HTTP')));
  if (grown === null) {
    fail('a file that grew while sent: the connection never closed');
  } else {
    const {length, body, rest} = first_answer(grown);
    if (length !== changing.length) fail('a file that grew while sent: Content-Length ' + length);
    if (!body.equals(changing)) fail('a file that grew while sent: the body is not the file as it was');
    if (!rest.toString().startsWith('HTTP/1.1 200') || !rest.toString().endsWith(page))
      fail('a file that grew while sent: the next answer does not follow its length (' + rest.length + ' bytes after it: ' + JSON.stringify(rest.subarray(0, 16).toString()) + ')');
  }
  // A file that shrinks while it is sent: the connection ends short of the
  // length stated (the answer cannot be completed), and nothing on it is
  // taken for another answer.
  fs.writeFileSync(path.join(served, 'shrinking.wasm'), changing);
  const shrunk = await raw_exchange(port, 'GET /shrinking.wasm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n' + page_request,
                                    () => fs.truncateSync(path.join(served, 'shrinking.wasm'), 1 << 20));
  if (shrunk === null) {
    fail('a file that shrank while sent: the connection hangs');
  } else {
    const {length, body, rest} = first_answer(shrunk);
    if (length !== changing.length) fail('a file that shrank while sent: Content-Length ' + length);
    if (body.length >= length || rest.length !== 0 || body.includes('HTTP/1.1'))
      fail('a file that shrank while sent: ' + body.length + ' bytes of ' + length + ', then ' + rest.length + (body.includes('HTTP/1.1') ? ', another answer inside it' : ''));
  }

  await check_compression(port);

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

  // Every file and connection of the attacks closed: the server holds the
  // descriptors it started with.
  if (!await until(() => descriptors(server.pid) <= baseline))
    fail('the server holds ' + descriptors(server.pid) + ' descriptors, ' + baseline + ' when it started');

  server.kill();
  fs.rmSync(scratch, {recursive: true, force: true});
  if (failures === 0) console.log('serve_web: all checks passed');
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
