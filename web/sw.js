// The page's service worker. It serves the page's own files with the two
// headers that make a page cross-origin isolated, so that a host that
// cannot send them (most static hosts) still gets the threaded build from
// the page's next load on; and it keeps every file it served, so that the
// page works offline once loaded. Files come from the network while there
// is one (a new build shows at once), else from what was kept.
'use strict';
// Named anew whenever what is kept changes form: a worker that activates
// deletes what was kept under any other name.
const keep = 'fractal-screens-2';
const files = ['./', 'page.js', 'screens.js', 'screens.wasm', 'screens-threads.js',
  'screens-threads.wasm', 'screens-threads.worker.js', 'manifest.webmanifest', 'icons/favicon-32.png',
  'icons/icon-192.png', 'icons/icon-512.png'];

// The address a file is kept under: its own without the query, which names
// no other file (a link's ?program=NAME&keys=SCRIPT opens the page), and
// the page's folder for index.html, so that the page is kept once however
// it was opened.
const page = new URL('./', self.location).href;
function kept_as(url) {
  const address = new URL(url, self.location);
  address.search = '';
  address.hash = '';
  return address.href === new URL('index.html', page).href ? page : address.href;
}

async function keep_response(cache, url, response) {
  if (response.ok) await cache.put(kept_as(url), response);
}

// A copy kept beside the answer, not before it: the page gets the file as
// it comes (the module compiles while it streams), and a copy that cannot
// be kept (no room) costs nothing but a fetch next time.
async function keep_copy(url, response) {
  try {
    await keep_response(await caches.open(keep), url, response);
  } catch (error) {
    // not kept
  }
}

self.addEventListener('install', (event) => {
  self.skipWaiting();
  // What cannot be fetched now is kept when the page first asks for it.
  event.waitUntil(caches.open(keep).then((cache) => Promise.all(files.map((file) =>
    fetch(file).then((response) => keep_response(cache, file, response)).catch(() => {})))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) if (name !== keep) await caches.delete(name);
    await self.clients.claim();
  })());
});

function isolated(response) {
  // Opaque and error responses cannot be copied with new headers.
  if (response.type === 'opaque' || response.type === 'error' || response.status === 0) return response;
  const headers = new Headers(response.headers);
  // The body is what the file holds: fetch has undone a compressed
  // answer's coding, so its coding and length no longer describe it.
  headers.delete('Content-Encoding');
  headers.delete('Content-Length');
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  return new Response(response.body, {status: response.status, statusText: response.statusText, headers});
}

async function served(event) {
  const request = event.request;
  let response;
  try {
    response = await fetch(request);
  } catch (error) {
    // Offline: what was kept; a link (its own address) opens the page.
    try {
      const cache = await caches.open(keep);
      const kept = await cache.match(kept_as(request.url)) ||
          (request.mode === 'navigate' ? await cache.match(page) : undefined);
      if (kept) return isolated(kept);
    } catch (error) {
      // nothing kept can be read
    }
    return new Response('offline, and not kept: ' + new URL(request.url).pathname, {status: 503});
  }
  if (response.ok) event.waitUntil(keep_copy(request.url, response.clone()));
  return isolated(response);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(served(event));
});
