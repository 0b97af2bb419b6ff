// The game's offline copy. The build (web/finish_site.py) writes the version and the page's
// files in; a new build is a new version, which the browser finds when the page registers
// sw.js?v=<the server's version>.
//
// The first visit copies every file into a cache named after the version, in one go: a copy
// that misses a file is no copy. A new version's worker copies its files beside the old ones and
// takes over at once; then the old versions' caches go. Nothing mixes versions: the game's
// files carry their content's digest in their names (tiletrio-<digest>.wasm), and a page only
// ever asks for its own.
//
// The page itself is asked of the server first (4 s at most), so a reload after a deploy runs
// the new version at once; offline, or with no answer in time, the copy's page starts. The
// game's files come from the copy when it holds them, else from the server.
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'tiletrio-' + VERSION;
const PAGE_WAIT_MS = 4000;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) =>
    // Revalidated, not fetched blind: the page has just loaded these files.
    cache.addAll(FILES.map((name) => new Request(name, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('tiletrio-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

function fromCopy(request, options) {
  return caches.open(CACHE).then((cache) => cache.match(request, Object.assign({ ignoreVary: true }, options)));
}

function pageFirstFromServer(request) {
  const server = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no answer')), PAGE_WAIT_MS);
    fetch(request, { cache: 'no-cache' }).then((answer) => {
      clearTimeout(timer);
      if (answer.ok) resolve(answer); else reject(new Error('HTTP ' + answer.status));
    }, (e) => { clearTimeout(timer); reject(e); });
  });
  return server.catch(() => fromCopy(request, { ignoreSearch: true }).then((hit) => hit || fetch(request)));
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const name = url.pathname.slice(url.pathname.lastIndexOf('/') + 1);
  // The server's own answers: its version, the cloud's address, the cloud save itself.
  if (name === 'version.txt' || name === 'cloud.json' || url.pathname.includes('/v1/')) return;
  // The page's address carries the game's flags (?scene=Play&data=...): one page serves all.
  if (request.mode === 'navigate' || name === 'tiletrio.html') {
    event.respondWith(pageFirstFromServer(request));
    return;
  }
  event.respondWith(fromCopy(request).then((hit) => hit || fetch(request)));
});
