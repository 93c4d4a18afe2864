// The page side of the browser host (linked with --js-library): the data dir in IndexedDB, the
// page's one notice, the store page, and site files fetched after the start. The C++ side calls
// these through host/web/web_page.h.

mergeInto(LibraryManager.library, {
  // Mounts IndexedDB (IDBFS) at `dir` and copies what it holds into memory. The state goes to
  // Module.ninefoldStorage: 'loading', then 'ready' or 'unavailable' (private mode, blocked or
  // missing IndexedDB, or one that has not answered in ninefoldStorageWaitMs); the game starts
  // only after that, so no setting is read too early. An answer that comes after the wait is
  // dropped: it must not replace files under a game that has started without them.
  $ninefoldStorageWaitMs: 5000,
  ninefold_storage_mount__deps: ['$FS', '$IDBFS', '$ninefoldStorageWaitMs'],
  ninefold_storage_mount: function(dirPtr) {
    // IDBFS names its database after the mount point, which has no trailing slash.
    var dir = UTF8ToString(dirPtr).replace(/\/+$/, '');
    Module.ninefoldStorageDir = dir;
    Module.ninefoldStorage = 'loading';
    // The data dir's files and their sizes, as the game has them in memory (tests, bug reports).
    Module.ninefoldDataFiles = function() {
      var out = {};
      FS.readdir(dir).forEach(function(name) {
        if (name !== '.' && name !== '..') out[name] = FS.stat(dir + '/' + name).size;
      });
      return out;
    };
    var settled = false;
    var unavailable = function(why) {
      if (settled) return;
      settled = true;
      console.warn('ninefold: saved data unavailable (' + why + ')');
      Module.ninefoldStorage = 'unavailable';
    };
    // Missing in some private modes; IDBFS would abort the program on it.
    var idb;
    try { idb = window.indexedDB; } catch (e) { return unavailable(e); }
    if (!idb) return unavailable('no IndexedDB');
    try {
      FS.mkdirTree(dir);
      FS.mount(IDBFS, {}, dir);
    } catch (e) {
      return unavailable(e);
    }
    setTimeout(function() { unavailable('no answer from IndexedDB in ' + ninefoldStorageWaitMs / 1000 + ' s'); },
               ninefoldStorageWaitMs);
    // The stored entries are read in one transaction and written into memory only if the game
    // has not started without them (IDBFS's own syncfs would write them whenever they came).
    try {
      IDBFS.getDB(dir, function(err, db) {
        if (err) return unavailable(err);
        if (settled) return;
        var entries = {};
        var tx;
        try {
          tx = db.transaction([IDBFS.DB_STORE_NAME], 'readonly');
          tx.objectStore(IDBFS.DB_STORE_NAME).openCursor().onsuccess = function(e) {
            var cursor = e.target.result;
            if (!cursor) return;
            entries[cursor.key] = cursor.value;
            cursor.continue();
          };
        } catch (e) {
          return unavailable(e);
        }
        tx.onabort = function() { unavailable(tx.error || 'read aborted'); };
        tx.oncomplete = function() {
          if (settled) return;
          // Folders before the files inside them.
          var failed = null;
          Object.keys(entries).sort().forEach(function(path) {
            if (failed) return;
            IDBFS.storeLocalEntry(path, entries[path], function(err) { if (err) failed = err; });
          });
          if (failed) return unavailable(failed);
          settled = true;
          Module.ninefoldStorage = 'ready';
        };
      });
    } catch (e) {
      unavailable(e);
    }
  },

  // 0 while loading, 1 when the stored files are in place, 2 when there is no lasting storage.
  ninefold_storage_state: function() {
    var s = Module.ninefoldStorage;
    return s === 'ready' ? 1 : s === 'unavailable' ? 2 : 0;
  },

  // A write to IndexedDB failed (a quota exceeded, the store taken away): the game goes on with
  // what it has in memory, and the page says once that progress will not be kept.
  $ninefoldStorageFailed: function(what, err) {
    console.warn('ninefold: cannot keep ' + what + ': ' + ((err && err.name) || err));
    if (Module.ninefoldStorageLost) return;
    Module.ninefoldStorageLost = true;
    if (Module.ninefoldNotice) Module.ninefoldNotice('storage');
  },

  // Writes every file replaced since the last call to IndexedDB in one transaction, started
  // now: the files of one save (the settings and the saved game) land together, and a page that
  // is closed right after still commits what it had started. Each file is put whole, so two tabs
  // never mix their files: each stored file is one tab's whole last write. A file that no longer
  // exists is removed there too. Module.ninefoldPersisted is a promise of the last transaction.
  $ninefoldStorageFlush__deps: ['$FS', '$IDBFS', '$ninefoldStorageFailed'],
  $ninefoldStorageFlush: function() {
    Module.ninefoldFlushQueued = false;
    var paths = Object.keys(Module.ninefoldDirty || {});
    Module.ninefoldDirty = {};
    if (!paths.length || Module.ninefoldStorage !== 'ready') return;
    var what = paths.join(', ');
    var db = IDBFS.dbs[Module.ninefoldStorageDir];
    if (!db) return ninefoldStorageFailed(what, 'the database is closed');
    Module.ninefoldPersisted = new Promise(function(done) {
      var tx;
      try {
        // Strict: complete means on disk, so a browser killed right after keeps the move.
        tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite', { durability: 'strict' });
      } catch (e) {
        ninefoldStorageFailed(what, e);
        return done();
      }
      tx.oncomplete = function() { done(); };
      tx.onabort = function() {
        ninefoldStorageFailed(what, tx.error || 'transaction aborted');
        done();
      };
      var objects = tx.objectStore(IDBFS.DB_STORE_NAME);
      var reported = function(err) { if (err) ninefoldStorageFailed(what, err); };
      try {
        paths.forEach(function(path) {
          // Both calls answer at once: the file is read from memory, the put is queued on tx.
          IDBFS.loadLocalEntry(path, function(err, entry) {
            if (err) return IDBFS.removeRemoteEntry(objects, path, reported);
            IDBFS.storeRemoteEntry(objects, path, entry, reported);
          });
        });
        if (tx.commit) tx.commit();
      } catch (e) {
        ninefoldStorageFailed(what, e);
        try { tx.abort(); } catch (ignored) {}
      }
    });
  },

  // A file of the data dir was replaced. It is written with every other file replaced in the
  // same browser task (a frame, an event handler), at the end of that task: before the browser
  // runs anything else, so also before a page that is being closed goes away.
  ninefold_storage_persist__deps: ['$ninefoldStorageFlush'],
  ninefold_storage_persist: function(pathPtr) {
    if (Module.ninefoldStorage !== 'ready') return;
    (Module.ninefoldDirty || (Module.ninefoldDirty = {}))[UTF8ToString(pathPtr)] = true;
    if (Module.ninefoldFlushQueued) return;
    Module.ninefoldFlushQueued = true;
    Promise.resolve().then(ninefoldStorageFlush);
  },

  // Brings IndexedDB in line with the whole data dir once, after start-up moved files (a
  // settings file that could not be parsed is kept aside under another name).
  ninefold_storage_persist_all__deps: ['$FS', '$IDBFS', '$ninefoldStorageFailed'],
  ninefold_storage_persist_all: function() {
    if (Module.ninefoldStorage !== 'ready') return;
    Module.ninefoldPersisted = new Promise(function(done) {
      FS.syncfs(false, function(err) {
        if (err) ninefoldStorageFailed('the data dir', err);
        done();
      });
    });
  },

  // Shows the page's notice of that kind once (see index.html).
  ninefold_page_notice: function(kindPtr) {
    if (Module.ninefoldNotice) Module.ninefoldNotice(UTF8ToString(kindPtr));
  },

  // The store page in a new tab; the game page stays as it is.
  ninefold_open_page: function(urlPtr) {
    var url = UTF8ToString(urlPtr);
    var tab = window.open(url, '_blank', 'noopener');
    if (!tab) console.info('ninefold: the browser kept the store page from opening: ' + url);
  },

  // Analytics events: a real deployment sends them to its analytics service from here.
  ninefold_analytics_event: function(namePtr) {
    console.info('ninefold analytics: ' + UTF8ToString(namePtr));
  },

  // Each drawn frame, for the page's figures (Module.ninefoldFrames): how many, and when the
  // first one and the first one of the screen the splash routed to were drawn.
  ninefold_page_frame_drawn: function(routed) {
    var f = Module.ninefoldFrames || (Module.ninefoldFrames = { count: 0, first: 0, firstRouted: 0, last: 0 });
    var now = performance.now();
    f.count++;
    f.last = now;
    if (!f.first) f.first = now;
    if (routed && !f.firstRouted) f.firstRouted = now;
  },

  // The game is running: the page hides its loading bar.
  ninefold_page_started: function() {
    if (Module.ninefoldStarted) Module.ninefoldStarted();
  },

  // A touch screen as the main pointer: a phone or a tablet.
  ninefold_page_handheld: function() {
    return window.matchMedia && window.matchMedia('(pointer: coarse)').matches ? 1 : 0;
  },

  // Whether the system asks for more contrast (prefers-contrast: more); from then on the program
  // is told of every change of the ask (ninefold_contrast_changed).
  ninefold_page_more_contrast: function() {
    if (!window.matchMedia) return 0;
    var query = window.matchMedia('(prefers-contrast: more)');
    var changed = function() {
      if (Module._ninefold_contrast_changed) Module._ninefold_contrast_changed(query.matches ? 1 : 0);
    };
    if (query.addEventListener) query.addEventListener('change', changed);
    else if (query.addListener) query.addListener(changed);
    return query.matches ? 1 : 0;
  },

  // ?seed=N: a whole number from 0 to 4294967295; anything else is reported and ignored.
  ninefold_page_seed: function() {
    var text = new URLSearchParams(location.search).get('seed');
    if (text === null) return -1;
    if (/^[0-9]{1,10}$/.test(text) && Number(text) <= 4294967295) return Number(text);
    console.warn('ninefold: ignoring ?seed=' + text + ': not a whole number from 0 to 4294967295');
    return -1;
  },

  // A deployment wires a web leaderboard by setting window.ninefoldLeaderboard before the game
  // loads (see the README): an object with signIn(), submitScore(id, score) and show(id).
  ninefold_page_leaderboard_wired: function() {
    var board = window.ninefoldLeaderboard;
    return board && typeof board.signIn === 'function' ? 1 : 0;
  },

  ninefold_leaderboard_call: function(methodPtr, firstPtr, secondPtr) {
    var board = window.ninefoldLeaderboard;
    if (!board) return;
    var method = UTF8ToString(methodPtr), first = UTF8ToString(firstPtr), second = UTF8ToString(secondPtr);
    try {
      if (method === 'gameServicesSignIn' && board.signIn) board.signIn();
      else if (method === 'submitScore' && board.submitScore) board.submitScore(first, Number(second));
      else if (method === 'showLeaderboard' && board.show) board.show(first);
    } catch (e) {
      console.warn('ninefold: the leaderboard failed: ' + e);
    }
  },

  ninefold_page_screen: function(screenPtr, night) {
    if (Module.ninefoldScreen) Module.ninefoldScreen(UTF8ToString(screenPtr), !!night);
  },

  ninefold_page_leave: function() {
    if (Module.ninefoldLeave) Module.ninefoldLeave();
  },

  ninefold_page_looping: function(looping) {
    Module.ninefoldLooping = !!looping;
  },

  // Fetches the site file `name` (beside the page; through the service worker, which keeps it,
  // web_app.js) into `path` in the program's files, then tells the program whether it came. What became of
  // each is in Module.ninefoldSiteFiles (name: 'fetching', 'came' or 'failed').
  ninefold_fetch_site_file__deps: ['$FS'],
  ninefold_fetch_site_file: function(namePtr, pathPtr) {
    var name = UTF8ToString(namePtr), path = UTF8ToString(pathPtr);
    var files = Module.ninefoldSiteFiles || (Module.ninefoldSiteFiles = {});
    files[name] = 'fetching';
    var answer = function(came) {
      files[name] = came ? 'came' : 'failed';
      if (came && window.ninefoldKeepSiteFile) window.ninefoldKeepSiteFile(name);
      if (Module._ninefold_site_file_fetched) Module._ninefold_site_file_fetched(came ? 1 : 0);
    };
    fetch(encodeURIComponent(name), { credentials: 'same-origin' }).then(function(response) {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      return response.arrayBuffer();
    }).then(function(bytes) {
      FS.writeFile(path, new Uint8Array(bytes));
      answer(true);
    }).catch(function(e) {
      console.warn('ninefold: cannot fetch ' + name + ' (' + e + ')');
      answer(false);
    });
  },
});
