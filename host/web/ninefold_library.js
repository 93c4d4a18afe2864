// The page side of the browser host (linked with --js-library): the data dir in IndexedDB, the
// page's one notice, and the store page. The C++ side calls these through host/web/web_page.h.

mergeInto(LibraryManager.library, {
  // Mounts IndexedDB (IDBFS) at `dir` and copies what it holds into memory. The state goes to
  // Module.ninefoldStorage: 'loading', then 'ready' or 'unavailable' (private mode, blocked or
  // missing IndexedDB); the game starts only after that, so no setting is read too early.
  ninefold_storage_mount__deps: ['$FS', '$IDBFS'],
  ninefold_storage_mount: function(dirPtr) {
    // IDBFS names its database after the mount point, which has no trailing slash.
    var dir = UTF8ToString(dirPtr).replace(/\/+$/, '');
    Module.ninefoldStorageDir = dir;
    Module.ninefoldStorage = 'loading';
    var unavailable = function(why) {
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
    try {
      FS.syncfs(true, function(err) {
        if (err) return unavailable(err);
        Module.ninefoldStorage = 'ready';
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

  // Persists one file of the data dir after it was replaced, in a transaction of its own, so two
  // tabs never mix their files: each file in IndexedDB is one tab's whole last write. A file that
  // no longer exists is removed there too. Writes are queued, so they land in order.
  ninefold_storage_persist__deps: ['$FS', '$IDBFS', '$ninefoldStorageFailed'],
  ninefold_storage_persist: function(pathPtr) {
    var path = UTF8ToString(pathPtr);
    if (Module.ninefoldStorage !== 'ready') return;
    var failed = function(err) { ninefoldStorageFailed(path, err); };
    var reported = function(err) { if (err) failed(err); };
    var store = function(done) {
      IDBFS.getDB(Module.ninefoldStorageDir, function(err, db) {
        if (err) { failed(err); return done(); }
        var tx;
        try {
          tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        } catch (e) { failed(e); return done(); }
        tx.oncomplete = function() { done(); };
        tx.onabort = function() {
          failed(tx.error || 'transaction aborted');
          done();
        };
        var objects = tx.objectStore(IDBFS.DB_STORE_NAME);
        IDBFS.loadLocalEntry(path, function(err, entry) {
          if (err) {
            // Gone from memory: drop it from IndexedDB as well.
            IDBFS.removeRemoteEntry(objects, path, reported);
            return;
          }
          IDBFS.storeRemoteEntry(objects, path, entry, reported);
        });
      });
    };
    var queue = Module.ninefoldPersistQueue || (Module.ninefoldPersistQueue = Promise.resolve());
    Module.ninefoldPersistQueue = queue.then(function() { return new Promise(store); });
  },

  // Brings IndexedDB in line with the whole data dir once, after start-up moved files (a
  // settings file that could not be parsed is kept aside under another name).
  ninefold_storage_persist_all__deps: ['$FS', '$IDBFS', '$ninefoldStorageFailed'],
  ninefold_storage_persist_all: function() {
    if (Module.ninefoldStorage !== 'ready') return;
    var queue = Module.ninefoldPersistQueue || Promise.resolve();
    Module.ninefoldPersistQueue = queue.then(function() {
      return new Promise(function(done) {
        FS.syncfs(false, function(err) {
          if (err) ninefoldStorageFailed('the data dir', err);
          done();
        });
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
});
