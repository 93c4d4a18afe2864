// The page's side of the installed web app: registers the service worker (sw.js) that keeps the
// game's files for offline play and picks up a new build at the next launch.
(function() {
  'use strict';
  // Service workers need a secure context: https, or http on localhost.
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  var kPollMs = 250;
  // A page that never draws (a load that failed) still gets its offline copy after this long.
  var kGiveUpMs = 30000;

  function register() {
    // The worker script is always fetched from the server, never from the HTTP cache.
    navigator.serviceWorker.register('sw.js', { scope: './', updateViaCache: 'none' }).catch(function(e) {
      console.warn('ninefold: no offline copy: ' + e);
    });
  }

  // On a first visit the worker's downloads would compete with the game's own: it registers once
  // the game has drawn its first frame, when the files are in and the HTTP cache can answer them.
  var since = Date.now();
  function registerWhenStarted() {
    var frames = window.Module && window.Module.ninefoldFrames;
    if (navigator.serviceWorker.controller || (frames && frames.first) || Date.now() - since > kGiveUpMs) {
      return register();
    }
    setTimeout(registerWhenStarted, kPollMs);
  }
  window.addEventListener('load', registerWhenStarted);

  // A site file the game fetched after its start (the praise page) is kept by the worker too, so
  // that it is there offline: on a first visit the fetch did not pass through the worker.
  window.ninefoldKeepSiteFile = function(name) {
    navigator.serviceWorker.ready.then(function(registration) {
      if (registration.active) registration.active.postMessage({ keep: name });
    });
  };
})();
