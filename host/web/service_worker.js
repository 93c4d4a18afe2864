// The game's offline copy. make_site.py writes this file into the site as sw.js, with BUILD
// naming this build's cache and its files with their SHA-256 digests.
//
// Install fetches every file of the build but the later ones (below), revalidated with the
// server (never an unchecked copy from the HTTP cache), checks each against its digest and keeps
// them in a cache of their own; from then on they are served from it, cache first. A new build
// waits: it takes over only when every page of the old one is gone (no skipWaiting, no
// clients.claim), so a running game never has its code replaced under it, and the next launch
// opens the new build. Activating deletes the older builds' caches. The saved game lives in IndexedDB, which this worker never touches.
//
// The files of BUILD.later (the praise page at each size a frame may show it, of which a page
// fetches one) are fetched only when a page first asks for one, checked against its digest the
// same way and kept from then on; install carries over those an older build kept, when they are
// the same file, so that an update does not fetch them again.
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

async function isFileOfThisBuild(response, digest) {
  return hex(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer())) === digest;
}

async function fetchChecked(cache, name, digest) {
  const response = await fetch(urlOf(name), { cache: 'no-cache', credentials: 'same-origin', redirect: 'error' });
  if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
  // A file replaced while this build installs would mix two builds: refuse it and install again
  // at the next launch.
  if (!(await isFileOfThisBuild(response, digest))) throw new Error(name + ' is not the file of this build');
  await cache.put(urlOf(name), response);
}

// The later files an older build kept that are this build's too.
async function carryOverLaterFiles(cache) {
  const older = (await caches.keys()).filter((n) => n.startsWith(CACHE_PREFIX) && n !== BUILD.cache);
  for (const name of Object.keys(BUILD.later)) {
    for (const cacheName of older) {
      const kept = await (await caches.open(cacheName)).match(urlOf(name));
      if (kept && (await isFileOfThisBuild(kept, BUILD.later[name]))) {
        await cache.put(urlOf(name), kept);
        break;
      }
    }
  }
}

async function precache() {
  const cache = await caches.open(BUILD.cache);
  try {
    await Promise.all(Object.keys(BUILD.files).map((name) => fetchChecked(cache, name, BUILD.files[name])));
    // Only a saving: a later file not carried over is fetched when a page asks for it.
    await carryOverLaterFiles(cache).catch(() => {});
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

// The name of the site file a request asks for, or null: the scope's root and any query
// (?seed=N) are the page.
function siteFileOf(request) {
  if (request.method !== 'GET') return null;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  return url.pathname.slice(scope.pathname.length) || PAGE;
}

function has(list, name) {
  return name !== null && Object.prototype.hasOwnProperty.call(list, name);
}

async function fromCache(name, request) {
  const cache = await caches.open(BUILD.cache);
  const hit = await cache.match(urlOf(name));
  // Evicted by the browser: the network, as without a worker.
  return hit || fetch(request);
}

// A later file: kept once fetched. A copy that is not this build's file is never kept or served
// (the page then tries the next best one); one that cannot be kept (no room) is served anyway.
async function laterFromCache(name) {
  const url = urlOf(name);
  const cache = await caches.open(BUILD.cache).catch(() => null);
  const hit = cache && (await cache.match(url).catch(() => null));
  if (hit) return hit;
  let response;
  try {
    response = await fetch(url, { cache: 'no-cache', credentials: 'same-origin', redirect: 'error' });
    if (!response.ok || !(await isFileOfThisBuild(response, BUILD.later[name]))) return Response.error();
  } catch (e) {
    return Response.error();
  }
  if (cache) await cache.put(url, response.clone()).catch(() => {});
  return response;
}

self.addEventListener('install', (event) => {
  event.waitUntil(precache());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(dropOlderBuilds());
});

// A page asks for a later file it fetched before this worker served it (a first visit) to be
// kept.
self.addEventListener('message', (event) => {
  const name = event.data && typeof event.data.keep === 'string' ? event.data.keep : null;
  if (has(BUILD.later, name)) event.waitUntil(laterFromCache(name));
});

self.addEventListener('fetch', (event) => {
  const name = siteFileOf(event.request);
  if (has(BUILD.files, name)) event.respondWith(fromCache(name, event.request));
  else if (has(BUILD.later, name)) event.respondWith(laterFromCache(name));
});
