#!/usr/bin/env node
// Serves the web page (build/web/) on this machine only, with the two
// headers that make it cross-origin isolated, so that the explorer gets its
// worker threads:
//   node tools/serve_web.js [--port N] [--plain] [FOLDER]
// --plain leaves the headers out (the page then runs on one thread, as on a
// plain static host). Port 0 picks a free one; the URL is printed on stdout.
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
root = path.resolve(root);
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

const server = http.createServer((request, response) => {
  let name;
  try {
    name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  } catch (error) {
    name = null;
  }
  const file = name === null ? null : path.join(root, path.normalize(name === '/' ? '/index.html' : name));
  const headers = {'Cache-Control': 'no-store'};
  if (isolated) {
    headers['Cross-Origin-Opener-Policy'] = 'same-origin';
    headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
  }
  // Only files inside the folder, only reading.
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, headers).end();
    return;
  }
  if (!file || !file.startsWith(root + path.sep)) {
    response.writeHead(404, headers).end();
    return;
  }
  fs.readFile(file, (error, data) => {
    if (error) {
      response.writeHead(404, headers).end('not found');
      return;
    }
    headers['Content-Type'] = types[path.extname(file)] || 'application/octet-stream';
    response.writeHead(200, headers).end(request.method === 'HEAD' ? undefined : data);
  });
});
server.listen(port, '127.0.0.1', () => {
  console.log('http://127.0.0.1:' + server.address().port + '/' + (isolated ? '' : ' (not isolated)'));
});
