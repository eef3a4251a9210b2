// The site's service worker: the game opens and plays with no network once it has been
// opened. It keeps exactly the files of one release (the list below, written by
// web/release.mjs: names carry a hash of their content), each checked against its size and
// hash before it is kept. A new release is fetched whole in the background; only once all
// of it is kept does it become the one a start of the game gets. A page already running
// keeps its own release's files (every name is unique to its content), so no page ever
// mixes the files of two releases.
"use strict";

const RELEASE = @@release@@;
const PREFIX = "game-release-";
const CACHE = PREFIX + RELEASE.id;
const META = PREFIX + "latest";
const scope = new URL(self.registration.scope);
const at = (name) => new URL(name, scope).href;
const INDEX = at("index.html");
const LATEST = at("latest-release");

function hexOf(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");
}

// One file of the release, from a cache that has it already (a name is its content) or from
// the network, checked before it is kept.
async function fetchChecked(url, file, fresh) {
  const kept = fresh ? null : await caches.match(url);
  const response = kept ?? await fetch(url, { cache: fresh ? "no-cache" : "default" });
  if (!response.ok) throw new Error(`${url}: ${response.status}`);
  const body = await response.clone().arrayBuffer();
  if (body.byteLength !== file.bytes || hexOf(await crypto.subtle.digest("SHA-256", body)) !== file.sha256)
    throw new Error(`${url} is not the file of release ${RELEASE.id}`);
  return new Response(body, { headers: { "Content-Type": response.headers.get("Content-Type") ?? "" } });
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // index.html first and fresh: a host that has moved on to a newer release fails this
    // install (that release's own worker comes with it).
    if (!(await cache.match(INDEX))) await cache.put(INDEX, await fetchChecked(INDEX, RELEASE.index, true));
    for (const file of RELEASE.files) {
      const url = at(file.name);
      if (!(await cache.match(url))) await cache.put(url, await fetchChecked(url, file, false));
    }
    // Whole: from now on a start of the game gets this release.
    await (await caches.open(META)).put(LATEST, new Response(RELEASE.id));
    // On the first visit there is no older release to wait for.
    if (!self.registration.active) await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    // The releases before go; no page runs them any more (this worker waited for that).
    for (const name of await caches.keys())
      if (name.startsWith(PREFIX) && name !== CACHE && name !== META) await caches.delete(name);
    await self.clients.claim();
  })());
});

// The release a start of the game gets: the newest one kept whole.
async function latestCache() {
  const marker = await (await caches.open(META)).match(LATEST);
  const id = marker ? await marker.text() : RELEASE.id;
  return caches.open(PREFIX + id);
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const path = url.pathname.slice(scope.pathname.length);
  if (path === "" || path === "index.html") {
    // The game's page, whatever its options: the newest release kept whole, else the network.
    event.respondWith((async () => {
      const kept = await (await latestCache()).match(INDEX);
      if (kept) return kept;
      return fetch(request);
    })());
    return;
  }
  if (path === "latest-release") {
    event.respondWith((async () => {
      const marker = await (await caches.open(META)).match(LATEST);
      return marker ?? new Response(RELEASE.id);
    })());
    return;
  }
  // A release's file: from whichever release keeps it (its name is its content).
  event.respondWith((async () => {
    const kept = await caches.match(request, { ignoreSearch: true });
    return kept ?? fetch(request);
  })());
});
