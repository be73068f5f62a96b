// Keeps the page's files, so that after one visit the game starts with no network at all. Each build keeps
// its files in a store of its own, named by a digest of them: a new build's files are all fetched before it
// takes over, which it does once no page of the old build is open, and the old store goes then. A page
// never gets files of two builds.
'use strict';
const STORE = 'zmarlo-@ZM_VERSION@';
const FILES = [@ZM_FILES@];

self.addEventListener('install', (e) => {
  // Past the browser's HTTP cache, which may still hold the last build's files.
  e.waitUntil(caches.open(STORE).then((store) => store.addAll(FILES.map((f) => new Request(f, {cache: 'reload'})))));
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
