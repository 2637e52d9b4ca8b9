#!/usr/bin/env node
// Serves the web page (build/web/) on this machine only, with the two
// headers that make it cross-origin isolated, so that the explorer gets its
// worker threads:
//   node tools/serve_web.js [--port N] [--plain] [FOLDER]
// --plain leaves the headers out (the page then runs on one thread, as on a
// plain static host). Port 0 picks a free one; the URL is printed on stdout.
// Only regular files inside FOLDER are served, as they really are (a link
// out of the folder is not followed), and each is streamed, never read whole.
// A client that takes compressed answers (Accept-Encoding) gets a text or
// module file as tools/build_web.sh compressed it, NAME.br or NAME.gz beside
// NAME, with Content-Encoding; any other client gets NAME itself.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

let port = 8080;
let isolated = true;
let root = path.join(__dirname, '..', 'build', 'web');
const args = process.argv.slice(2);
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--port') port = Number(args[++i]);
  else if (args[i] === '--plain') isolated = false;
  else if (args[i].startsWith('-') || !args[i]) {
    console.error('usage: serve_web.js [--port N] [--plain] [FOLDER]');
    process.exit(2);
  } else root = args[i];
}
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error('serve_web.js: bad port');
  process.exit(2);
}
try {
  root = fs.realpathSync(path.resolve(root));
} catch (error) {
  root = path.resolve(root);
}
if (!fs.existsSync(path.join(root, 'index.html'))) {
  console.error('serve_web.js: no index.html in ' + root + ' (build it with tools/build_web.sh)');
  process.exit(2);
}

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
};

const inside = (file) => file.startsWith(root + path.sep);

// The file a request names, or a status: 400 for a path that does not
// decode to a name (a broken escape, a NUL byte), 404 for one outside the
// folder by its spelling, or one that ends in a slash (a folder's name,
// never served; a file's name with a slash after it would give the page
// the wrong folder for its relative addresses).
function requested_file(url) {
  let name;
  try {
    // A path as sent is a path: "//name" is no host here.
    const address = url.startsWith('/') ? new URL('http://localhost' + url) : new URL(url, 'http://localhost');
    name = decodeURIComponent(address.pathname);
  } catch (error) {
    return 400;
  }
  if (name.includes('\0')) return 400;
  if (name === '/') name = '/index.html';
  if (name.endsWith('/')) return 404;
  const file = path.join(root, path.normalize(name));
  return inside(file) ? file : 404;
}

// Answers one request. `turn` is over when the answer is sent or its
// connection is gone; the file it opened is closed then, and an answer
// still opening its file when its turn is over closes it at once.
function answer(request, response, turn) {
  const headers = {'Cache-Control': 'no-store'};
  if (isolated) {
    headers['Cross-Origin-Opener-Policy'] = 'same-origin';
    headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
  }
  const refuse = (status) => {
    if (!response.headersSent) response.writeHead(status, headers);
    response.end();
  };
  // Only reading.
  if (request.method !== 'GET' && request.method !== 'HEAD') return refuse(405);
  const file = requested_file(request.url);
  if (typeof file === 'number') return refuse(file);
  // What the name really is: every link resolved, then still inside, and a
  // regular file before it is opened (opening a FIFO would wait for a
  // writer; a device is no file of the page).
  fs.realpath(file, (error, real) => {
    if (turn.over) return;
    if (error || !inside(real)) return refuse(404);
    fs.lstat(real, (error, named) => {
      if (turn.over) return;
      if (error || !named.isFile()) return refuse(404);
      const type = types[path.extname(real)] || 'application/octet-stream';
      // A page's text and its modules are sent compressed to a client that
      // takes it, from the file the build wrote beside it (NAME.br, NAME.gz)
      // while that is not older than the file itself; a cache keeps one
      // answer for each Accept-Encoding.
      const codings = compressible.has(path.extname(real)) ?
        encodings.filter(([coding]) => accepts(request.headers['accept-encoding'], coding)) : [];
      if (compressible.has(path.extname(real))) headers['Vary'] = 'Accept-Encoding';
      const next = (index) => {
        if (index === codings.length) {
          return open_regular(real, named, turn, (opened) => (opened ? send(opened, type, null) : refuse(404)));
        }
        const [coding, suffix] = codings[index];
        fs.lstat(real + suffix, (error, packed) => {
          if (turn.over) return;
          if (error || !packed.isFile() || packed.mtimeMs < named.mtimeMs) return next(index + 1);
          open_regular(real + suffix, packed, turn, (opened) => (opened ? send(opened, type, coding) : next(index + 1)));
        });
      };
      next(0);
    });
  });

  function send({descriptor, info}, type, coding) {
    headers['Content-Type'] = type;
    if (coding) headers['Content-Encoding'] = coding;
    headers['Content-Length'] = info.size;
    response.writeHead(200, headers);
    if (request.method === 'HEAD' || info.size === 0) return response.end();
    // Streamed: the socket's pace sets how much of the file is read, and no
    // more than the length stated is read, however the file grows
    // meanwhile. A file that shrank has fewer bytes than that: the
    // connection is ended, since the answer cannot be completed and the
    // client would otherwise wait for the rest.
    const stream = fs.createReadStream(null, {fd: descriptor, start: 0, end: info.size - 1});
    turn.release = () => stream.destroy();
    let sent = 0;
    stream.on('data', (chunk) => { sent += chunk.length; });
    stream.on('error', () => response.destroy());
    stream.on('end', () => (sent === info.size ? response.end() : response.destroy()));
    stream.pipe(response, {end: false});
  }
}

// The files sent compressed when the client takes it, and the codings in
// the order they are preferred, with the suffix of the file that holds each.
const compressible = new Set(['.html', '.js', '.wasm', '.css', '.webmanifest']);
const encodings = [['br', '.br'], ['gzip', '.gz']];

// Whether an Accept-Encoding header takes `coding`: named with a weight
// above 0, or not named and "*" with one (no header takes none).
function accepts(header, coding) {
  let any = false;
  for (const part of String(header || '').split(',')) {
    const [name, ...parameters] = part.trim().toLowerCase().split(';');
    let weight = 1;
    for (const parameter of parameters) {
      const match = /^\s*q\s*=\s*([0-9.]+)\s*$/.exec(parameter);
      if (match) weight = Number(match[1]);
    }
    if (name.trim() === coding) return weight > 0;
    if (name.trim() === '*') any = weight > 0;
  }
  return any;
}

// Opens `file`, which lstat showed as `named` (a regular file), without
// following a link and without waiting; done({descriptor, info}) once it
// is open and still that file, done(null) when it is not (the answer's
// turn then holds nothing of it). Nothing is called once the turn is over.
function open_regular(file, named, turn, done) {
  const flags = fs.constants.O_RDONLY | fs.constants.O_NOFOLLOW | fs.constants.O_NONBLOCK;
  fs.open(file, flags, (error, descriptor) => {
    if (error) return turn.over ? undefined : done(null);
    turn.release = () => fs.close(descriptor, () => {});
    if (turn.over) return turn.release();
    fs.fstat(descriptor, (error, info) => {
      if (turn.over) return;
      // Still the file that was looked at (not one put in its place).
      if (error || !info.isFile() || info.ino !== named.ino || info.dev !== named.dev) {
        turn.release();
        turn.release = () => {};
        return done(null);
      }
      done({descriptor, info});
    });
  });
}

// The requests of one connection are answered one after the other, in the
// order they came, each file opened when its answer's turn comes: a
// connection holds at most one open file, and when it goes (however many
// requests it had sent ahead) that file is closed and the rest are dropped.
// A connection with more requests waiting than most_waiting is ended: a
// client that sends them faster than it takes the answers would otherwise
// have the server hold every one (browsers send one at a time).
const lines = new WeakMap();
const most_waiting = 64;

function next_turn(line) {
  const next = line.waiting.shift();
  line.current = null;
  if (!next) return;
  const {request, response} = next;
  const turn = {
    over: false,
    release: () => {},
    end() {
      if (turn.over) return;
      turn.over = true;
      turn.release();
      if (line.current === turn) next_turn(line);
    },
  };
  line.current = turn;
  response.once('finish', () => turn.end());
  response.once('close', () => turn.end());
  try {
    answer(request, response, turn);
  } catch (error) {
    // A request never ends the server.
    console.error('serve_web.js: ' + request.url + ': ' + error.message);
    if (!response.headersSent) response.writeHead(500);
    response.end();
    turn.end();
  }
}

function end_line(line) {
  line.gone = true;
  line.waiting.length = 0;
  if (line.current) line.current.end();
}

function in_turn(request, response) {
  const socket = request.socket;
  let line = lines.get(socket);
  if (!line) {
    line = {waiting: [], current: null, gone: false};
    lines.set(socket, line);
    socket.once('close', () => end_line(line));
  }
  if (line.gone) return response.destroy();
  if (line.waiting.length >= most_waiting) {
    end_line(line);
    return socket.destroy();
  }
  line.waiting.push({request, response});
  if (!line.current) next_turn(line);
}

const server = http.createServer(in_turn);
// A request that is no HTTP: answered and closed, the server goes on.
server.on('clientError', (error, socket) => {
  if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
  else socket.destroy();
});
server.listen(port, '127.0.0.1', () => {
  console.log('http://127.0.0.1:' + server.address().port + '/' + (isolated ? '' : ' (not isolated)'));
});
