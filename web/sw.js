// Keeps the page's files, so that after one visit the game starts with no network at all. Each build keeps
// its files in a store of its own, named by a digest of them, and each file is taken into it only when its
// own digest is the build's: a store never holds a file of another build. A new build's files are all
// fetched before it takes over, which it does when the page asks (at the start after the build came, or when
// the player takes up the offer); the old store goes then. A page never gets files of two builds.
'use strict';
const STORE = 'zmarlo-@ZM_VERSION@';
const FILES = [@ZM_FILES@];  // [name, SHA-256 in hex]

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');

async function keep(store, [name, digest]) {
  // Past the browser's HTTP cache, which may still hold the last build's files.
  const response = await fetch(new Request(name, {cache: 'reload'}));
  if (!response.ok) throw new Error(`${name}: ${response.status}`);
  const bytes = await response.arrayBuffer();
  if (hex(await crypto.subtle.digest('SHA-256', bytes)) !== digest) throw new Error(`${name} is not this build's`);
  await store.put(name, new Response(bytes, {headers: response.headers}));
}

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(STORE).then((store) => Promise.all(FILES.map((f) => keep(store, f))))
      .catch((why) => caches.delete(STORE).then(() => { throw why; })));
});

self.addEventListener('message', (e) => {
  if (e.data === 'take over') self.skipWaiting();
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('zmarlo-') && n !== STORE)
                                        .map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== 'GET' || url.origin !== location.origin) return;
  // The folder's own address is the page.
  const wanted = e.request.mode === 'navigate' && url.pathname.endsWith('/') ? 'index.html' : e.request;
  e.respondWith(caches.open(STORE)
      .then((store) => store.match(wanted, {ignoreSearch: true}))
      .then((kept) => kept || fetch(e.request)));
});
