// The game's offline copy. make_site.py writes this file into the site as sw.js, with BUILD
// naming this build's cache and its files with their SHA-256 digests.
//
// Install fetches every file of the build, revalidated with the server (never an unchecked copy
// from the HTTP cache), checks each against its digest and keeps them in a cache of their own;
// from then on they are served from it, cache first. A new build waits: it takes over only when
// every page of the old one is gone (no skipWaiting, no clients.claim), so a running game never
// has its code replaced under it, and the next launch opens the new build. Activating deletes the
// older builds' caches. The saved game lives in IndexedDB, which this worker never touches.
'use strict';

const BUILD = @NINEFOLD_BUILD@;
const CACHE_PREFIX = 'ninefold-';
const PAGE = 'index.html';

const scope = new URL(self.registration.scope);

function urlOf(name) {
  return new URL(name, scope).href;
}

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

async function fetchChecked(cache, name) {
  const response = await fetch(urlOf(name), { cache: 'no-cache', credentials: 'same-origin', redirect: 'error' });
  if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
  // A file replaced while this build installs would mix two builds: refuse it and install again
  // at the next launch.
  const digest = hex(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer()));
  if (digest !== BUILD.files[name]) throw new Error(name + ' is not the file of this build');
  await cache.put(urlOf(name), response);
}

async function precache() {
  const cache = await caches.open(BUILD.cache);
  try {
    await Promise.all(Object.keys(BUILD.files).map((name) => fetchChecked(cache, name)));
  } catch (e) {
    // The cache is this build's own (its name hashes this worker too): no running page uses it.
    await caches.delete(BUILD.cache);
    throw e;
  }
}

async function dropOlderBuilds() {
  const names = await caches.keys();
  await Promise.all(names.filter((n) => n.startsWith(CACHE_PREFIX) && n !== BUILD.cache).map((n) => caches.delete(n)));
}

// The file of this build a request asks for, or null: the scope's root and any query (?seed=N)
// are the page.
function buildFileOf(request) {
  if (request.method !== 'GET') return null;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length) || PAGE;
  return Object.prototype.hasOwnProperty.call(BUILD.files, name) ? name : null;
}

async function fromCache(name, request) {
  const cache = await caches.open(BUILD.cache);
  const hit = await cache.match(urlOf(name));
  // Evicted by the browser: the network, as without a worker.
  return hit || fetch(request);
}

self.addEventListener('install', (event) => {
  event.waitUntil(precache());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(dropOlderBuilds());
});

self.addEventListener('fetch', (event) => {
  const name = buildFileOf(event.request);
  if (name) event.respondWith(fromCache(name, event.request));
});
