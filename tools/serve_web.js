#!/usr/bin/env node
// Serves the web page (build/web/) on this machine only, with the two
// headers that make it cross-origin isolated, so that the explorer gets its
// worker threads:
//   node tools/serve_web.js [--port N] [--plain] [FOLDER]
// --plain leaves the headers out (the page then runs on one thread, as on a
// plain static host). Port 0 picks a free one; the URL is printed on stdout.
// Only regular files inside FOLDER are served, as they really are (a link
// out of the folder is not followed), and each is streamed, never read whole.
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
// folder by its spelling.
function requested_file(url) {
  let name;
  try {
    name = decodeURIComponent(new URL(url, 'http://localhost').pathname);
  } catch (error) {
    return 400;
  }
  if (name.includes('\0')) return 400;
  const file = path.join(root, path.normalize(name === '/' ? '/index.html' : name));
  return inside(file) ? file : 404;
}

function answer(request, response) {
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
  // What the name really is: every link resolved, then still inside.
  fs.realpath(file, (error, real) => {
    if (error || !inside(real)) return refuse(404);
    fs.open(real, fs.constants.O_RDONLY | fs.constants.O_NOFOLLOW, (error, descriptor) => {
      if (error) return refuse(404);
      fs.fstat(descriptor, (error, info) => {
        if (error || !info.isFile()) {
          fs.close(descriptor, () => {});
          return refuse(404);
        }
        headers['Content-Type'] = types[path.extname(real)] || 'application/octet-stream';
        headers['Content-Length'] = info.size;
        response.writeHead(200, headers);
        if (request.method === 'HEAD') {
          fs.close(descriptor, () => {});
          return response.end();
        }
        // Streamed: the socket's pace sets how much of the file is read.
        const stream = fs.createReadStream(null, {fd: descriptor});
        stream.on('error', () => response.destroy());
        response.on('close', () => stream.destroy());
        stream.pipe(response);
      });
    });
  });
}

const server = http.createServer((request, response) => {
  try {
    answer(request, response);
  } catch (error) {
    // A request never ends the server.
    console.error('serve_web.js: ' + request.url + ': ' + error.message);
    if (!response.headersSent) response.writeHead(500);
    response.end();
  }
});
// A request that is no HTTP: answered and closed, the server goes on.
server.on('clientError', (error, socket) => {
  if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
  else socket.destroy();
});
server.listen(port, '127.0.0.1', () => {
  console.log('http://127.0.0.1:' + server.address().port + '/' + (isolated ? '' : ' (not isolated)'));
});
