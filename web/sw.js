// Keeps every file of the page in a cache named after the build, so the game starts and
// plays offline after the first visit. The build fills in the version and the file list;
// all files but the page, its manifest and this worker carry their content hash in their
// names, so the page of one build only ever asks for that build's files.
const VERSION = "@VERSION@";
const FILES = @FILES@;
const CACHE = "lamplight-" + VERSION;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

// A new build takes over only when no page of the old one is open (the browser waits for
// that before it activates a new worker): a running page never sees files of two builds.
// The old build's cache goes then.
self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith("lamplight-") && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// Cache first; what is not cached yet comes from the network and is kept.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(request, { ignoreSearch: true }).then((hit) => hit || fetch(request).then((response) => {
        if (response.ok) cache.put(request, response.clone());
        return response;
      }))));
});
