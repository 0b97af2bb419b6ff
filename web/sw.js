// The game's offline copy. The build (web/finish_site.py) writes the version and the page's
// files in; a new build is a new version, which the browser finds when it next checks this file.
//
// The first visit copies every file into a cache named after the version, in one go: a copy
// that misses a file is no copy. Later starts are served from that cache alone, network or not.
// Each start asks the server for version.txt and registers sw.js?v=<that version>: a new version
// is a new script, copied beside the old one while the old one plays; it waits, and the next
// start of the page (web/tiletrio.html) asks it to take over before it loads anything of the
// game, so a start always runs one version's files. Then the old versions' caches go.
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'tiletrio-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) =>
    // Revalidated, not fetched blind: the page has just loaded these files.
    cache.addAll(FILES.map((name) => new Request(name, { cache: 'no-cache' })))));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('tiletrio-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  // The version on the server is asked of the server itself.
  if (url.origin !== self.location.origin || url.pathname.endsWith('/version.txt')) return;
  // The page's address carries the game's flags (?scene=Play&data=...): one cached page serves all.
  const navigation = request.mode === 'navigate';
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: navigation }))
    .then((hit) => hit || fetch(request)));
});
