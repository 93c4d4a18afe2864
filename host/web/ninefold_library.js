// The page side of the browser host (linked with --js-library): the data dir in IndexedDB, the
// page's one notice, the store page, and site files fetched after the start. The C++ side calls
// these through host/web/web_page.h.

mergeInto(LibraryManager.library, {
  // The data dir in IndexedDB, kept by one tab at a time. The state is Module.ninefoldStorage:
  // 'waiting' (another tab of the game holds the data), 'loading', then 'ready' or 'unavailable'
  // (private mode, blocked or missing IndexedDB, or one that has not answered in
  // ninefoldStorageWaitMs); the game starts only after that, so no setting is read too early.
  // Later, 'taken' (another tab plays now) and 'removed' (the data was deleted elsewhere) end
  // this tab's writes.
  $ninefoldStorageWaitMs: 5000,
  // How long a tab that asks to play waits for the other one to save and let go before it takes
  // the data anyway (a tab that does not answer: hung, or without BroadcastChannel).
  $ninefoldHandOverWaitMs: 3000,

  // The page's storage, shared by the functions below.
  // Opening IndexedDB again after a failure: how often, and how far apart.
  $ninefoldReopenTries: 5,
  $ninefoldReopenPauseMs: 400,

  $ninefoldStore__deps: ['$FS', '$IDBFS', '$ninefoldStorageWaitMs', '$ninefoldHandOverWaitMs', '$ninefoldReopenTries',
                         '$ninefoldReopenPauseMs', 'malloc', 'free'],
  $ninefoldStore: {
    dir: '',
    dirty: {},
    flushQueued: false,
    // The next write stores every file of the data dir (after a failed one, nothing is lost).
    everything: false,
    reopening: false,
    // What went wrong with the last write, for the notice: 'cleared', 'quota' or 'refused'.
    failure: null,
    channel: null,
    releaseLock: null,
    // The settings as this tab last stored or read them.
    known: null,
    takeAsked: false,
    started: false,

    lockName: function() { return 'ninefold-data:' + ninefoldStore.dir; },
    settingsPath: function() { return ninefoldStore.dir + '/settings.json'; },

    // Every path under the data dir, folders before the files inside them.
    localPaths: function() {
      var out = [], check = [ninefoldStore.dir];
      while (check.length) {
        var folder = check.pop();
        FS.readdir(folder).forEach(function(name) {
          if (name === '.' || name === '..') return;
          var path = folder + '/' + name;
          out.push(path);
          if (FS.isDir(FS.stat(path).mode)) check.push(path);
        });
      }
      return out.sort();
    },

    // The settings about to be stored, merged with the stored ones so that the stored best
    // score never falls (app/settings_merge.h): `stored` and `incoming` are byte arrays.
    mergeSettings: function(stored, incoming) {
      var a = _malloc(stored.length + 1), b = _malloc(incoming.length + 1), size = _malloc(4);
      try {
        HEAPU8.set(stored, a);
        HEAPU8.set(incoming, b);
        var out = Module._ninefold_merge_settings(a, stored.length, b, incoming.length, size);
        return HEAPU8.slice(out, out + HEAP32[size >> 2]);
      } finally {
        _free(a);
        _free(b);
        _free(size);
      }
    },

    // One readwrite transaction for `paths` (null: the whole data dir, and stored entries that
    // are no longer there are removed). Each file is put whole; the settings are put merged with
    // the stored ones, read in the same transaction; anything that fails aborts the whole
    // transaction, so the files of one save land together or not at all. Resolves true once
    // committed.
    write: function(db, paths) {
      var store = ninefoldStore;
      var what = paths ? paths.join(', ') : 'the data dir';
      return new Promise(function(done) {
        var tx;
        try {
          // Strict: complete means on disk, so a browser killed right after keeps the move.
          tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite', { durability: 'strict' });
        } catch (e) {
          store.failed(what, e);
          return done(false);
        }
        tx.oncomplete = function() { done(true); };
        tx.onabort = function() {
          store.failed(what, tx.error || 'transaction aborted');
          done(false);
        };
        var abort = function(e) {
          console.warn('ninefold: cannot store ' + what + ': ' + ((e && e.name) || e));
          try { tx.abort(); } catch (ignored) {}
        };
        // A page on its way out (hidden, or being left) runs no more callbacks: its transaction
        // has every request in it and is committed before this task ends, or it is aborted with
        // the page. Otherwise the settings are put after their read, in the same transaction.
        var leaving = document.visibilityState === 'hidden' || !!Module.ninefoldLeaving;
        var reads = 0;
        var readDone = function() {
          if (--reads === 0 && tx.commit && !leaving) tx.commit();
        };
        try {
          var objects = tx.objectStore(IDBFS.DB_STORE_NAME);
          var local = paths || store.localPaths();
          local.forEach(function(path) {
            var entry = null;
            IDBFS.loadLocalEntry(path, function(err, found) { if (!err) entry = found; });
            if (!entry) return objects.delete(path);
            if (path !== store.settingsPath() || !entry.contents) return objects.put(entry, path);
            var incoming = entry.contents;
            // The read comes first: it answers with what was stored before this transaction.
            reads++;
            objects.get(path).onsuccess = function(e) {
              try {
                var stored = e.target.result && e.target.result.contents;
                if (leaving) {
                  if (stored) store.restoreBest(db, stored, entry.contents);
                } else {
                  entry.contents = stored ? store.mergeSettings(stored, incoming) : incoming;
                  objects.put(entry, path);
                  store.known = entry.contents;
                }
                readDone();
              } catch (err) {
                abort(err);
              }
            };
            if (leaving) {
              // Put now, merged with the settings this tab last knew stored; the read is then a
              // check, and a greater best found there is put back at once in a transaction of
              // its own, if the page is still there to see it.
              entry.contents = store.mergeSettings(store.known || new Uint8Array(0), incoming);
              objects.put(entry, path);
              store.known = entry.contents;
            }
          });
          if (!paths) {
            var kept = {};
            local.forEach(function(path) { kept[path] = true; });
            reads++;
            objects.getAllKeys().onsuccess = function(e) {
              try {
                e.target.result.forEach(function(key) { if (!kept[key]) objects.delete(key); });
                readDone();
              } catch (err) {
                abort(err);
              }
            };
          }
          if ((reads === 0 || leaving) && tx.commit) tx.commit();
        } catch (e) {
          abort(e);
        }
      });
    },

    // The settings `put` were merged with a copy older than `stored`, which holds a greater best:
    // the settings go again, merged with what is stored then.
    restoreBest: function(db, stored, put) {
      var store = ninefoldStore;
      var merged = store.mergeSettings(stored, put);
      if (merged.length === put.length && merged.every(function(byte, i) { return byte === put[i]; })) return;
      var tx;
      try {
        tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite', { durability: 'strict' });
        var objects = tx.objectStore(IDBFS.DB_STORE_NAME), path = store.settingsPath();
        objects.get(path).onsuccess = function(e) {
          var entry = e.target.result;
          if (!entry || !entry.contents) return;
          entry.contents = store.mergeSettings(entry.contents, merged);
          objects.put(entry, path);
          store.known = entry.contents;
        };
      } catch (e) {
        console.warn('ninefold: cannot put the stored best back: ' + ((e && e.name) || e));
      }
    },

    // A write failed: it is told once for each kind of failure, and the page opens IndexedDB
    // again and stores the whole data dir (the game in memory), now or at the next write.
    failed: function(what, err) {
      var store = ninefoldStore;
      var name = (err && err.name) || String(err);
      console.warn('ninefold: cannot keep ' + what + ': ' + name);
      store.everything = true;
      if (Module.ninefoldStorage !== 'ready') return;
      if (!store.failure) {
        store.failure = name === 'QuotaExceededError' ? 'quota'
                      : name === 'InvalidStateError' || store.closedUnderUs ? 'cleared' : 'refused';
      }
      // A cleared store is told once it is stored again; a store opened again that still fails
      // is told as it is.
      if (store.failure !== 'cleared' || store.reopening)
        Module.ninefoldNotice(store.failure === 'quota' ? 'storage-quota' : 'storage');
      store.reopen();
    },

    // Opens IndexedDB again (the connection the browser closed, say when the site's data was
    // cleared) and stores the whole data dir in it.
    reopen: function() {
      var store = ninefoldStore;
      if (store.reopening || Module.ninefoldStorage !== 'ready') return;
      store.reopening = true;
      var old = IDBFS.dbs[store.dir];
      delete IDBFS.dbs[store.dir];
      if (old) try { old.close(); } catch (ignored) {}
      Module.ninefoldPersisted = new Promise(function(done) {
        // The browser may still be clearing the store it closed: a few tries, a moment apart.
        var tries = ninefoldReopenTries;
        var attempt = function() {
          store.open(function(err, db) {
            if (err) {
              if (--tries > 0) return setTimeout(attempt, ninefoldReopenPauseMs);
              store.reopening = false;
              console.warn('ninefold: cannot open the saved data again: ' + ((err && err.name) || err));
              Module.ninefoldNotice('storage');
              return done();
            }
            store.watch(db);
            store.everything = false;
            store.dirty = {};
            store.write(db, null).then(function(ok) {
              store.reopening = false;
              if (ok) {
                Module.ninefoldNotice(store.failure === 'cleared' ? 'storage-cleared' : 'storage-back');
                store.failure = null;
                store.closedUnderUs = false;
              }
              done();
            });
          });
        };
        attempt();
      });
    },

    // Opens the database as IDBFS does (its own opener reports no usable error) and gives it to
    // IDBFS for the files' entries.
    open: function(callback) {
      var req;
      try {
        req = indexedDB.open(ninefoldStore.dir, IDBFS.DB_VERSION);
      } catch (e) {
        return callback(e);
      }
      req.onupgradeneeded = function() {
        var db = req.result, objects;
        if (db.objectStoreNames.contains(IDBFS.DB_STORE_NAME)) objects = req.transaction.objectStore(IDBFS.DB_STORE_NAME);
        else objects = db.createObjectStore(IDBFS.DB_STORE_NAME);
        if (!objects.indexNames.contains('timestamp')) objects.createIndex('timestamp', 'timestamp', { unique: false });
      };
      req.onsuccess = function() {
        IDBFS.dbs[ninefoldStore.dir] = req.result;
        callback(null, req.result);
      };
      req.onerror = function(e) {
        e.preventDefault();
        callback(req.error || 'no answer');
      };
      req.onblocked = function() { console.info('ninefold: opening the saved data waits for another page'); };
    },

    // The connection's own events: closed by the browser (the site's data cleared), or asked to
    // close because another page deletes or upgrades the database.
    watch: function(db) {
      var store = ninefoldStore;
      db.onclose = function() {
        if (IDBFS.dbs[store.dir] !== db) return;
        console.warn('ninefold: the browser closed the saved data');
        store.closedUnderUs = true;
        store.failure = 'cleared';
        store.everything = true;
        store.reopen();
      };
      db.onversionchange = function() {
        if (IDBFS.dbs[store.dir] !== db) return;
        // What this tab has not stored yet goes first; the close then waits for it, and the
        // other page's deletion goes through.
        store.flush();
        store.end('removed');
        Module.ninefoldNotice('storage-removed');
      };
    },

    // This tab writes no more: 'taken' or 'removed'. Its connection is closed (after what it
    // has started), so nothing of this tab blocks the other one.
    end: function(state) {
      var store = ninefoldStore;
      Module.ninefoldStorage = state;
      var db = IDBFS.dbs[store.dir];
      delete IDBFS.dbs[store.dir];
      if (db) db.close();
    },

    // Writes every file replaced since the last call in one transaction, started now.
    flush: function() {
      var store = ninefoldStore;
      store.flushQueued = false;
      var paths = Object.keys(store.dirty);
      store.dirty = {};
      if (Module.ninefoldStorage !== 'ready' || (!paths.length && !store.everything)) return;
      if (store.everything) paths = null;
      var db = IDBFS.dbs[store.dir];
      if (!db || store.reopening) {
        store.everything = true;
        return store.reopen();
      }
      store.everything = false;
      var before = store.failure;
      Module.ninefoldPersisted = store.write(db, paths).then(function(ok) {
        if (ok && before && before === store.failure) {
          store.failure = null;
          Module.ninefoldNotice('storage-back');
        }
      });
    },

    // --- Backup and restore -----------------------------------------------------------------

    // The names of the two files a backup holds, in the data dir.
    savedGamePath: function() { return ninefoldStore.dir + '/\\ada13.p'; },
    // Where a restore keeps the files it replaces.
    keptAsideSuffix: '.before-restore',

    // The settings and the saved game as stored (IndexedDB), or as the game holds them when
    // nothing can be stored here: { settings, savedGame, stored }, each file a Uint8Array or
    // null when there is none.
    storedFiles: function() {
      var store = ninefoldStore;
      var paths = [store.settingsPath(), store.savedGamePath()];
      var db = IDBFS.dbs[store.dir];
      if (Module.ninefoldStorage !== 'ready' || !db) {
        var inMemory = paths.map(function(path) {
          try { return FS.readFile(path); } catch (e) { return null; }
        });
        return Promise.resolve({ settings: inMemory[0], savedGame: inMemory[1], stored: false });
      }
      return new Promise(function(done, fail) {
        var found = {};
        var tx = db.transaction([IDBFS.DB_STORE_NAME], 'readonly');
        var objects = tx.objectStore(IDBFS.DB_STORE_NAME);
        paths.forEach(function(path) {
          objects.get(path).onsuccess = function(e) {
            var entry = e.target.result;
            found[path] = entry && entry.contents ? new Uint8Array(entry.contents) : null;
          };
        });
        tx.oncomplete = function() {
          done({ settings: found[paths[0]], savedGame: found[paths[1]], stored: true });
        };
        tx.onabort = function() { fail(tx.error || new Error('the read was aborted')); };
      });
    },

    // Replaces the settings and the saved game with a backup's (savedGame null: none), in one
    // transaction that first keeps the stored ones aside (NAME.before-restore). The settings are
    // merged with the stored ones like every write, so the stored best never falls. From the
    // start this tab stores nothing more, so that the game in play cannot write over the
    // restored files on its way out; the page then reloads. Resolves once committed; rejects
    // with one line for the player, and then nothing was changed (this tab stores again).
    restore: function(settings, savedGame) {
      var store = ninefoldStore;
      if (Module.ninefoldStorage === 'waiting' || Module.ninefoldStorage === 'taken')
        return Promise.reject(new Error('The game is open in another tab: choose \u201cPlay here\u201d first.'));
      if (Module.ninefoldStorage === 'restoring' || Module.ninefoldStorage === 'restored')
        return Promise.reject(new Error('A backup is already being restored.'));
      var db = IDBFS.dbs[store.dir];
      if (Module.ninefoldStorage !== 'ready' || !db || store.reopening)
        return Promise.reject(new Error('This browser does not let the game keep data, so nothing can be restored here.'));
      Module.ninefoldStorage = 'restoring';
      var before = Module.ninefoldPersisted || Promise.resolve();
      var written = before.then(function() {
        return new Promise(function(done, fail) {
          var tx;
          try {
            tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite', { durability: 'strict' });
          } catch (e) {
            return fail(e);
          }
          tx.oncomplete = function() { done(); };
          tx.onabort = function() { fail(tx.error || new Error('the transaction was aborted')); };
          var objects = tx.objectStore(IDBFS.DB_STORE_NAME);
          var put = function(path, current, contents) {
            if (current) objects.put(current, path + store.keptAsideSuffix);
            if (!contents) return objects.delete(path);
            objects.put({ timestamp: new Date(), mode: current ? current.mode : 33206, contents: contents }, path);
          };
          var settingsPath = store.settingsPath(), savePath = store.savedGamePath();
          objects.get(settingsPath).onsuccess = function(e) {
            try {
              var current = e.target.result;
              var merged = current && current.contents ? store.mergeSettings(current.contents, settings) : settings;
              put(settingsPath, current, merged);
              objects.get(savePath).onsuccess = function(e2) {
                try {
                  put(savePath, e2.target.result, savedGame);
                } catch (err) {
                  tx.abort();
                }
              };
            } catch (err) {
              tx.abort();
            }
          };
        });
      });
      return written.then(function() {
        Module.ninefoldStorage = 'restored';
      }, function(e) {
        console.warn('ninefold: cannot restore the backup: ' + ((e && e.name) || e));
        Module.ninefoldStorage = 'ready';
        store.everything = true;  // moves made meanwhile go with the next write
        throw new Error('The backup could not be stored in this browser (' + ((e && e.name) || e) +
                        ').');
      });
    },

    // --- One tab plays ----------------------------------------------------------------------

    // Holds the lock on the game's data until this tab gives it up or it is taken.
    hold: function(then) {
      var store = ninefoldStore;
      return new Promise(function(release) {
        store.releaseLock = release;
        then();
      });
    },

    // Another tab asks to play: this one stores its game, gives up the data and stops.
    handOver: function() {
      var store = ninefoldStore;
      if (!store.releaseLock) return;
      if (!store.started) {
        store.takeAsked = true;
        return;
      }
      if (Module._ninefold_taken_over) Module._ninefold_taken_over();  // the background path: saved
      Promise.resolve().then(function() {
        return Module.ninefoldPersisted || Promise.resolve();
      }).then(function() {
        store.end('taken');
        var release = store.releaseLock;
        store.releaseLock = null;
        if (release) release();
        Module.ninefoldTabs('taken');
      });
    },

    // The lock was taken from this tab without asking (the asking tab waited in vain): it
    // writes nothing more and stops at once.
    lost: function() {
      var store = ninefoldStore;
      if (!store.releaseLock) return;
      store.releaseLock = null;
      store.end('taken');
      if (Module._ninefold_taken_over) Module._ninefold_taken_over();
      Module.ninefoldTabs('taken');
    },

    // Takes the data from the tab that holds it (or from none), then loads it.
    take: function(load) {
      var store = ninefoldStore;
      Module.ninefoldStorage = 'waiting';
      var granted = false;
      var got = function(lock) {
        if (granted) return;
        granted = true;
        Module.ninefoldTabs(null);
        return store.hold(load);
      };
      var ask = function(options) {
        navigator.locks.request(store.lockName(), options, got).catch(function(e) {
          if (e && e.name === 'AbortError') store.lost();
          else console.warn('ninefold: the lock on the game\u2019s data failed: ' + e);
        });
      };
      ask({});
      if (store.channel) store.channel.postMessage({ take: true });
      setTimeout(function() { if (!granted) ask({ steal: true }); }, store.channel ? ninefoldHandOverWaitMs : 0);
    },
  },

  // Calls the game's backup code: 'write' (settings, savedGame or null: the backup's text) or
  // 'read' (the file's bytes: a JSON answer, see ninefold_backup_read in web_main.cpp).
  $ninefoldBackupCall__deps: ['malloc', 'free'],
  $ninefoldBackupCall: function(what, first, second) {
    var held = [];
    var copy = function(bytes) {
      var at = _malloc(bytes.length + 1);
      held.push(at);
      HEAPU8.set(bytes, at);
      return at;
    };
    try {
      if (what === 'write')
        return UTF8ToString(Module._ninefold_backup_write(copy(first), first.length, second ? copy(second) : 0,
                                                          second ? second.length : -1));
      return UTF8ToString(Module._ninefold_backup_read(copy(first), first.length));
    } finally {
      held.forEach(function(at) { _free(at); });
    }
  },

  // Mounts IndexedDB (IDBFS) at `dir` and copies what it holds into memory, once this tab holds
  // the lock on the game's data (navigator.locks; a browser without it shares the data between
  // tabs, and the stored best still never falls). An answer that comes after the wait is
  // dropped: it must not replace files under a game that has started without them.
  // How long a page waits for the lock before it says that another tab plays.
  $ninefoldLockPatienceMs: 1000,
  ninefold_storage_mount__deps: ['$FS', '$IDBFS', '$ninefoldStore', '$ninefoldStorageWaitMs', '$ninefoldLockPatienceMs',
                                  '$ninefoldBackupCall'],
  ninefold_storage_mount: function(dirPtr) {
    var store = ninefoldStore;
    // A rename over a file leaves the file it replaced in FS's lookup table, with its bytes, for
    // as long as the page runs (this emscripten's FS.rename): every atomic save of the game kept
    // its old copies, and every later lookup of the name walked past them. The replaced file is
    // taken out of the table once the rename is done.
    if (!FS.ninefoldRenameForgets) {
      FS.ninefoldRenameForgets = true;
      var rename = FS.rename;
      FS.rename = function(oldPath, newPath) {
        var replaced = null;
        try {
          replaced = FS.lookupPath(newPath).node;
        } catch (e) {
          // nothing there yet
        }
        rename(oldPath, newPath);
        if (replaced && FS.lookupPath(newPath).node !== replaced) FS.hashRemoveNode(replaced);
      };
    }
    // IDBFS names its database after the mount point, which has no trailing slash.
    var dir = UTF8ToString(dirPtr).replace(/\/+$/, '');
    store.dir = dir;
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
    // A backup of the save, and its restore (index.html offers them: ?backup, ?restore). The
    // backup file itself is made and checked by the game (app/backup_file.h).
    Module.ninefoldBackupText = function() {
      return store.storedFiles().then(function(files) {
        if (!files.settings) throw new Error('There is nothing to back up yet: no game has been stored.');
        return { text: ninefoldBackupCall('write', files.settings, files.savedGame), stored: files.stored };
      });
    };
    // Resolves once the backup in `text` is stored (the page then reloads); rejects with the one
    // line to show, and nothing was changed.
    Module.ninefoldRestore = function(text) {
      var read;
      try {
        read = JSON.parse(ninefoldBackupCall('read', new TextEncoder().encode(text)));
      } catch (e) {
        return Promise.reject(new Error('This file is not a backup of the game.'));
      }
      if (!read.ok) return Promise.reject(new Error(read.why));
      var bytes = function(base64) {
        if (base64 === null) return null;
        var raw = atob(base64), out = new Uint8Array(raw.length);
        for (var i = 0; i < raw.length; i++) out[i] = raw.charCodeAt(i);
        return out;
      };
      return store.restore(bytes(read.settings), bytes(read.saved_game));
    };
    var settled = false;
    var unavailable = function(why) {
      if (settled) return;
      settled = true;
      console.warn('ninefold: saved data unavailable (' + why + ')');
      Module.ninefoldStorage = 'unavailable';
    };
    var load = function() {
      Module.ninefoldStorage = 'loading';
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
            var settings = entries[store.settingsPath()];
            store.known = settings && settings.contents;
            store.watch(db);
            Module.ninefoldStorage = 'ready';
          };
        });
      } catch (e) {
        unavailable(e);
      }
    };

    var locks = navigator.locks;
    if (!locks || !locks.request) {
      console.info('ninefold: this browser cannot keep a second tab from playing the same game');
      return load();
    }
    if (window.BroadcastChannel) {
      store.channel = new BroadcastChannel(store.lockName());
      store.channel.onmessage = function(e) { if (e.data && e.data.take) store.handOver(); };
    }
    // The player chose "Play here" in a tab that had been taken over, and it reloaded to read
    // the data as the other tab left it.
    var playHere = false;
    try {
      playHere = sessionStorage.getItem('ninefoldPlayHere') === '1';
      sessionStorage.removeItem('ninefoldPlayHere');
    } catch (ignored) {}
    Module.ninefoldPlayHere = function() {
      if (Module.ninefoldStorage === 'taken') {
        try { sessionStorage.setItem('ninefoldPlayHere', '1'); } catch (ignored) {}
        return location.reload();
      }
      if (Module.ninefoldStorage === 'waiting') store.take(load);
    };
    if (playHere) return store.take(load);
    // A reload's page may ask before the page it replaces has let go: a moment's wait tells
    // that from another tab that plays.
    var patience = new AbortController();
    var wait = setTimeout(function() { patience.abort(); }, ninefoldLockPatienceMs);
    locks.request(store.lockName(), { signal: patience.signal }, function(lock) {
      clearTimeout(wait);
      return store.hold(load);
    }).catch(function(e) {
      if (patience.signal.aborted && Module.ninefoldStorage === 'loading') {
        // Another tab plays: this one waits until the player asks to play here.
        Module.ninefoldStorage = 'waiting';
        Module.ninefoldTabs('elsewhere');
      } else if (e && e.name === 'AbortError') {
        store.lost();
      } else {
        console.warn('ninefold: the lock on the game\u2019s data failed: ' + e);
      }
    });
  },

  // 0 while loading (or waiting for another tab), 1 when the stored files are in place, 2 when
  // there is no lasting storage.
  ninefold_storage_state: function() {
    var s = Module.ninefoldStorage;
    return s === 'ready' ? 1 : s === 'unavailable' ? 2 : 0;
  },

  // A file of the data dir was replaced. It is written with every other file replaced in the
  // same browser task (a frame, an event handler), at the end of that task: before the browser
  // runs anything else, so also before a page that is being closed goes away.
  ninefold_storage_persist__deps: ['$ninefoldStore'],
  ninefold_storage_persist: function(pathPtr) {
    var store = ninefoldStore;
    if (Module.ninefoldStorage !== 'ready') return;
    store.dirty[UTF8ToString(pathPtr)] = true;
    if (store.flushQueued) return;
    store.flushQueued = true;
    Promise.resolve().then(store.flush);
  },

  // Brings IndexedDB in line with the whole data dir once, after start-up moved files (a
  // settings file that could not be parsed is kept aside under another name).
  ninefold_storage_persist_all__deps: ['$ninefoldStore'],
  ninefold_storage_persist_all: function() {
    var store = ninefoldStore;
    if (Module.ninefoldStorage !== 'ready') return;
    store.everything = true;
    if (store.flushQueued) return;
    store.flushQueued = true;
    Promise.resolve().then(store.flush);
  },

  // The game has started: a hand-over asked for while it was loading is answered now.
  ninefold_storage_started__deps: ['$ninefoldStore'],
  ninefold_storage_started: function() {
    var store = ninefoldStore;
    store.started = true;
    if (store.takeAsked) {
      store.takeAsked = false;
      store.handOver();
    }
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
  ninefold_page_frame_drawn: function(stage) {
    // stage: 0 the splash, 1 the fade to the screen it routed to, 2 that screen showing through
    // the fade, 3 the fade over (web_main.cpp).
    var f = Module.ninefoldFrames ||
            (Module.ninefoldFrames = { count: 0, first: 0, firstRouted: 0, routedShown: 0, routedFull: 0, last: 0 });
    var now = performance.now();
    f.count++;
    f.last = now;
    if (!f.first) f.first = now;
    if (stage >= 1 && !f.firstRouted) f.firstRouted = now;
    if (stage >= 2 && !f.routedShown) f.routedShown = now;
    if (stage >= 3 && !f.routedFull) f.routedFull = now;
  },

  // The game is running: the page hides its loading bar.
  ninefold_page_started: function() {
    if (Module.ninefoldStarted) Module.ninefoldStarted();
  },

  // A touch screen as the main pointer: a phone or a tablet.
  ninefold_page_handheld: function() {
    return window.matchMedia && window.matchMedia('(pointer: coarse)').matches ? 1 : 0;
  },

  // The bar beside the upright frame that asks to turn the device: the program's rule gives its
  // width as a share of the window's, 0 to hide it.
  ninefold_page_turn_hint: function(widthShare) {
    if (Module.ninefoldTurnHint) Module.ninefoldTurnHint(widthShare);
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

  // ?game=CODE: a shared game to replay; its text (the code checks it), or null for none.
  ninefold_page_game_code__deps: ['$stringToNewUTF8'],
  ninefold_page_game_code: function() {
    var text = new URLSearchParams(location.search).get('game');
    if (text === null) return 0;
    return stringToNewUTF8(text.slice(0, 65536));
  },

  // ?daily: today's game.
  ninefold_page_daily: function() {
    return new URLSearchParams(location.search).has('daily') ? 1 : 0;
  },

  ninefold_page_game_line: function(textPtr, buttonPtr, urlPtr) {
    if (Module.ninefoldGameLine) Module.ninefoldGameLine(UTF8ToString(textPtr), UTF8ToString(buttonPtr), UTF8ToString(urlPtr));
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

  ninefold_page_speak: function(jsonPtr) {
    if (Module.ninefoldSpeak) Module.ninefoldSpeak(JSON.parse(UTF8ToString(jsonPtr)));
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
  // A site file fetched into the program's files; done(came) is told whether it came, and
  // Module[record][name] says how it stands ('fetching', 'came', 'failed').
  $ninefoldFetchInto__deps: ['$FS'],
  $ninefoldFetchInto: function(record, name, path, done) {
    var files = Module[record] || (Module[record] = {});
    files[name] = 'fetching';
    // The site publishes its files under names that carry their digests (the page's list).
    var names = Module.ninefoldSiteNames || {};
    var published = Object.prototype.hasOwnProperty.call(names, name) ? names[name] : name;
    var answer = function(came) {
      files[name] = came ? 'came' : 'failed';
      // When each answer came (the load benchmark times the praise page's copy by it).
      (Module.ninefoldSiteFileAt || (Module.ninefoldSiteFileAt = {}))[name] = performance.now();
      if (came && record === 'ninefoldSiteFiles' && window.ninefoldKeepSiteFile) window.ninefoldKeepSiteFile(published);
      done(came);
    };
    fetch(encodeURIComponent(published), { credentials: 'same-origin' }).then(function(response) {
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
  ninefold_fetch_site_file__deps: ['$ninefoldFetchInto'],
  ninefold_fetch_site_file: function(namePtr, pathPtr) {
    ninefoldFetchInto('ninefoldSiteFiles', UTF8ToString(namePtr), UTF8ToString(pathPtr), function(came) {
      if (Module._ninefold_site_file_fetched) Module._ninefold_site_file_fetched(came ? 1 : 0);
    });
  },
  ninefold_fetch_late_asset__deps: ['$ninefoldFetchInto'],
  ninefold_fetch_late_asset: function(namePtr, pathPtr) {
    ninefoldFetchInto('ninefoldLateAssets', UTF8ToString(namePtr), UTF8ToString(pathPtr), function(came) {
      if (Module._ninefold_late_asset_fetched) Module._ninefold_late_asset_fetched(came ? 1 : 0);
    });
  },
});
