// The game's offline copy. make_site.py writes this file into the site as sw.js, with BUILD
// naming this build's cache and its files with their SHA-256 digests.
//
// Install fetches every file of the build but the later ones (below), revalidated with the
// server (from the HTTP cache only for the files named by their digests, below), checks each
// against its digest and keeps them in a cache of their own; from then on they are served from
// it, cache first. A new build waits: it takes over only when every page of the old one is
// gone (no skipWaiting, no clients.claim), so a running game never has its code replaced under
// it, and the next launch opens the new build. Activating deletes the older builds' caches.
// The saved game lives in IndexedDB, which this worker never touches.
//
// A kept file is checked against its digest each time it is served (a page asks for each file
// once a load), so a copy damaged on the device is never served: the worker fetches the file
// again and keeps the good copy. When no good copy can be had (offline), the page is told in one
// line and nothing else changes; the next load online repairs it.
//
// The files of BUILD.later (the praise page at each size a frame may show it, of which a page
// fetches one) are fetched only when a page first asks for one, checked against its digest the
// same way and kept from then on.
//
// The files of BUILD.names carry the digest of their bytes in their names: a name is one file
// for good, so the server lets browsers keep them without asking again, and install takes them
// from the HTTP cache (still checked) or carries them over from an older build's cache instead
// of fetching them. An update thus fetches only what changed, and the older build's files leave
// with its cache.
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

const published = new Set(Object.values(BUILD.names || {}));

// A file whose name carries its digest: never changed on the server, only replaced by a new name.
function isPublishedByDigest(name) {
  return published.has(name);
}

// The response for a site file that is this build's file, else the last one fetched (not ok, or
// another build's file). `mode` is the HTTP cache's part in the first try; a file named by its
// digest that the HTTP cache holds damaged would be answered from it again (it is never
// revalidated), so it is fetched once more past the cache.
async function fetchOfBuild(name, digest, mode) {
  let response = await fetchSiteFile(urlOf(name), mode);
  if (response.ok && (await isFileOfThisBuild(response, digest))) return response;
  if (isPublishedByDigest(name)) {
    response = await fetchSiteFile(urlOf(name), 'reload');
  }
  return response;
}

async function fetchChecked(cache, name, digest) {
  // Unchanged names are checked with the server (their bytes may have changed); a name that
  // carries its digest may be answered by the HTTP cache.
  const response = await fetchOfBuild(name, digest, isPublishedByDigest(name) ? 'default' : 'no-cache');
  if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
  // A file replaced while this build installs would mix two builds: refuse it and install again
  // at the next launch.
  if (!(await isFileOfThisBuild(response, digest))) throw new Error(name + ' is not the file of this build');
  await cache.put(urlOf(name), response);
}

// The files an older build kept that are this build's too, by name and digest: its later files,
// and every file named by its digest. Returns the names carried over.
async function carryOver(cache) {
  const older = (await caches.keys()).filter((n) => n.startsWith(CACHE_PREFIX) && n !== BUILD.cache);
  const wanted = Object.keys(BUILD.later).map((name) => [name, BUILD.later[name]]);
  for (const name of Object.keys(BUILD.files)) {
    if (isPublishedByDigest(name)) wanted.push([name, BUILD.files[name]]);
  }
  const carried = new Set();
  for (const [name, digest] of wanted) {
    for (const cacheName of older) {
      const kept = await (await caches.open(cacheName)).match(urlOf(name));
      if (kept && (await isFileOfThisBuild(kept, digest))) {
        await cache.put(urlOf(name), kept);
        carried.add(name);
        break;
      }
    }
  }
  return carried;
}

async function precache() {
  const cache = await caches.open(BUILD.cache);
  try {
    // Only a saving: what is not carried over is fetched (a later file, when a page asks for it).
    const carried = await carryOver(cache).catch(() => new Set());
    const names = Object.keys(BUILD.files).filter((name) => !carried.has(name));
    await Promise.all(names.map((name) => fetchChecked(cache, name, BUILD.files[name])));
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

// The line a page shows when a file it needs is damaged here and no good copy can be fetched;
// index.html has the same line, and the worker answers with it alone when the page itself is the
// damaged file.
const UNREPAIRED =
  'A file of the game kept on this device is damaged, and a good copy cannot be fetched now. ' +
  'Your game is kept: connect to the internet and reload the page.';

function unrepairedPage() {
  const html =
    '<!doctype html><html lang="en"><head><meta charset="utf-8">' +
    '<meta name="viewport" content="width=device-width, initial-scale=1"><title>Ninefold</title></head>' +
    '<body style="margin:0;background:#000;color:#eee;font:16px sans-serif;text-align:center">' +
    '<div id="error" role="alert" data-kind="unrepaired" style="margin:40vh auto 0;width:80%;max-width:420px">' +
    UNREPAIRED + '</div></body></html>';
  return new Response(html, { status: 503, headers: { 'Content-Type': 'text/html; charset=utf-8' } });
}

// The body of a response when it is the file with this digest; null when it is not (a copy
// damaged on the device, or another build's file) or cannot be read.
async function checkedBody(response, digest) {
  try {
    const body = await response.arrayBuffer();
    return hex(await crypto.subtle.digest('SHA-256', body)) === digest ? body : null;
  } catch (e) {
    return null;
  }
}

// A response with the checked body and the headers of the one it was read from; the body is
// whole and decoded, so its length is its own.
function served(from, body) {
  const headers = new Headers(from.headers);
  headers.delete('Content-Encoding');
  headers.set('Content-Length', String(body.byteLength));
  return new Response(body, { status: from.status, statusText: from.statusText, headers });
}

function fetchSiteFile(url, mode) {
  return fetch(url, { cache: mode, credentials: 'same-origin', redirect: 'error' });
}


// The kept copy of a site file, when it is still this build's file. A damaged copy is dropped,
// so that it is never served.
async function keptCopy(cache, name, digest) {
  const url = urlOf(name);
  const kept = cache && (await cache.match(url).catch(() => null));
  if (!kept) return null;
  const body = await checkedBody(kept, digest);
  if (body) return served(kept, body);
  console.warn('ninefold: the kept ' + name + ' is damaged; fetching it again');
  await cache.delete(url).catch(() => {});
  return null;
}

async function tellUnrepaired(clientId, name) {
  const client = clientId && (await self.clients.get(clientId).catch(() => null));
  if (client) client.postMessage({ ninefold: 'unrepaired', file: name });
}

// A file of the build: the kept copy, checked. One that is damaged or was evicted by the browser
// is fetched again; this build's file is kept again and served. Another build's file (a newer
// build on the server) is served as the network gives it, as without a worker, and not kept.
// With no answer at all (offline), the page is told that the file cannot be repaired.
async function fromCache(name, event) {
  const digest = BUILD.files[name];
  const cache = await caches.open(BUILD.cache).catch(() => null);
  const kept = await keptCopy(cache, name, digest);
  if (kept) return kept;
  let response = null;
  try {
    response = await fetchOfBuild(name, digest, 'no-cache');
  } catch (e) {
    console.warn('ninefold: cannot fetch ' + name + ' again: ' + e);
  }
  if (response && response.ok) {
    const body = await checkedBody(response.clone(), digest);
    if (!body) return response;
    if (cache) await cache.put(urlOf(name), response.clone()).catch(() => {});
    return served(response, body);
  }
  if (event.request.mode === 'navigate') return unrepairedPage();
  await tellUnrepaired(event.clientId, name);
  return response || Response.error();
}

// A later file: kept once fetched. A copy that is not this build's file is never kept or served
// (the page then tries the next best one); one that cannot be kept (no room) is served anyway.
async function laterFromCache(name) {
  const url = urlOf(name);
  const cache = await caches.open(BUILD.cache).catch(() => null);
  const kept = await keptCopy(cache, name, BUILD.later[name]);
  if (kept) return kept;
  let response;
  try {
    response = await fetchOfBuild(name, BUILD.later[name], 'no-cache');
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
  if (has(BUILD.files, name)) event.respondWith(fromCache(name, event));
  else if (has(BUILD.later, name)) event.respondWith(laterFromCache(name));
});
