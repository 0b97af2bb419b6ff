// The player's data in the browser: /data is kept in IndexedDB (emscripten's IDBFS), read back
// before main runs; after each save the game asks for a copy (tiletrioPersist), which goes to
// IndexedDB at once in one transaction: the files changed since the last copy that reached it,
// no more. The page knows what the storage holds (it read it at start and saw every copy land),
// so a copy neither reads the storage first nor waits for the copy before it: IndexedDB runs
// transactions on one store in the order they were made.
//
// A copy that cannot reach the storage (a full quota, an aborted transaction, IndexedDB refused
// or missing) is never dropped: it is tried again, later and later, until one gets through, and
// the player is told once that progress is not being kept in this browser. Without IndexedDB at
// all the game still starts, on a memory folder.
//
// IDBFS's own transaction code (emscripten 3.1.6) reports neither an aborted transaction (it
// listens for error and complete only) nor the error of a failed one (it reads `this.error` in
// an arrow function), so a failed copy never called back and no later copy was sent. The three
// functions that talk to IndexedDB are replaced here with ones that call back exactly once,
// with the failure's name.

Module['tiletrioStorageNotice'] = Module['tiletrioStorageNotice'] || function () {};

(function () {
  var kStore = 'FILE_DATA';
  var kRetrySeconds = [1, 2, 5, 10, 30];  // then every 30 s
  var kCopyTimeoutMs = 15000;             // a copy with no answer at all counts as failed

  function errorName(e) {
    if (!e) return 'UnknownError';
    if (typeof e === 'string') return e;
    return String(e.name || e.message || e);
  }

  function hasIndexedDB() {
    try { return typeof indexedDB !== 'undefined' && !!indexedDB; } catch (e) { return false; }
  }

  // Calls back once: later answers of the same request are dropped.
  function once(callback) {
    var called = false;
    return function (err, value) {
      if (called) return;
      called = true;
      callback(err, value);
    };
  }

  function patchIdbfs() {
    IDBFS.getDB = function (name, callback) {
      callback = once(callback);
      var db = IDBFS.dbs[name];
      if (db) return callback(null, db);
      var req;
      try {
        req = indexedDB.open(name, IDBFS.DB_VERSION);
      } catch (e) {
        return callback(e);
      }
      req.onupgradeneeded = function (e) {
        var opened = e.target.result, store;
        if (opened.objectStoreNames.contains(kStore)) store = e.target.transaction.objectStore(kStore);
        else store = opened.createObjectStore(kStore);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      req.onsuccess = function () {
        var opened = req.result;
        // Another tab's newer version, or the browser clearing the storage: open anew next time.
        opened.onversionchange = function () { opened.close(); delete IDBFS.dbs[name]; };
        opened.onclose = function () { delete IDBFS.dbs[name]; };
        IDBFS.dbs[name] = opened;
        callback(null, opened);
      };
      req.onerror = function (e) { callback(req.error || 'OpenError'); e.preventDefault(); };
      req.onblocked = function () { callback('BlockedError'); };
    };

    IDBFS.getRemoteSet = function (mount, callback) {
      callback = once(callback);
      IDBFS.getDB(mount.mountpoint, function (err, db) {
        if (err) return callback(err);
        var entries = {};
        try {
          var transaction = db.transaction([kStore], 'readonly');
          transaction.onerror = function (e) { callback(transaction.error || e.target.error || 'TransactionError'); e.preventDefault(); };
          transaction.onabort = function () { callback(transaction.error || 'AbortError'); };
          transaction.objectStore(kStore).index('timestamp').openKeyCursor().onsuccess = function (event) {
            var cursor = event.target.result;
            if (!cursor) return callback(null, { type: 'remote', db: db, entries: entries });
            entries[cursor.primaryKey] = { 'timestamp': cursor.key };
            cursor.continue();
          };
        } catch (e) {
          delete IDBFS.dbs[mount.mountpoint];
          callback(e);
        }
      });
    };

    IDBFS.reconcile = function (src, dst, callback) {
      callback = once(callback);
      var create = [], remove = [];
      Object.keys(src.entries).forEach(function (key) {
        var e = src.entries[key], e2 = dst.entries[key];
        if (!e2 || e['timestamp'].getTime() != e2['timestamp'].getTime()) create.push(key);
      });
      Object.keys(dst.entries).forEach(function (key) {
        if (!src.entries[key]) remove.push(key);
      });
      if (!create.length && !remove.length) return callback(null);
      var db = src.type === 'remote' ? src.db : dst.db;
      var transaction;
      try {
        transaction = db.transaction([kStore], 'readwrite');
      } catch (e) {
        delete IDBFS.dbs[Object.keys(IDBFS.dbs).find(function (k) { return IDBFS.dbs[k] === db; })];
        return callback(e);
      }
      var store = transaction.objectStore(kStore);
      var failure = null;
      // A step that fails in the page's memory aborts the transaction: nothing half-written.
      function step(err) {
        if (!err || failure) return;
        failure = err;
        try { transaction.abort(); } catch (e) { /* already finished */ }
      }
      transaction.onerror = function (e) { e.preventDefault(); };
      transaction.onabort = function () { callback(failure || transaction.error || 'AbortError'); };
      transaction.oncomplete = function () { callback(failure); };
      create.sort().forEach(function (path) {
        if (dst.type === 'local') {
          var req = store.get(path);
          req.onsuccess = function () { IDBFS.storeLocalEntry(path, req.result, step); };
        } else {
          IDBFS.loadLocalEntry(path, function (err, entry) {
            if (err) return step(err);
            try { store.put(entry, path); } catch (e) { step(e); }
          });
        }
      });
      remove.sort().reverse().forEach(function (path) {
        if (dst.type === 'local') IDBFS.removeLocalEntry(path, step);
        else {
          try { store.delete(path); } catch (e) { step(e); }
        }
      });
    };
  }

  var state = {
    available: hasIndexedDB(),  // false: the saves live in the page's memory only
    running: 0, lastStamp: 0, lastError: '', copies: 0, failures: 0, lastCopyMs: 0,
    retryTimer: 0, noticeShown: false, waiters: [],
    known: null,  // path -> time stamp (ms) of each entry IndexedDB holds; null until read
  };

  function tellPlayer() {
    if (state.noticeShown) return;
    state.noticeShown = true;
    Module['tiletrioStorageNotice']();
  }

  function entriesStamps(entries) {
    var stamps = {};
    Object.keys(entries).forEach(function (path) { stamps[path] = entries[path]['timestamp'].getTime(); });
    return stamps;
  }

  function mountData() {
    FS.mkdir('/data');
    if (!state.available) {
      // Private modes and some embedded browsers have no IndexedDB: the game plays on a memory
      // folder, and the player knows the progress ends with the tab.
      console.error('Tile Trio: this browser offers no IndexedDB; progress lives in this tab only');
      state.lastError = 'NoIndexedDB';
      tellPlayer();
      removeRunDependency('tiletrio-data');
      return;
    }
    patchIdbfs();
    FS.mount(IDBFS, {}, '/data');
    FS.syncfs(true, function (err) {
      if (err) {
        console.error('Tile Trio: cannot read the saved data from the browser storage (' + errorName(err) + '); starting without it');
        state.lastError = errorName(err);
      } else {
        // What was read is what the storage holds.
        IDBFS.getLocalSet(dataMount(), function (e, local) { if (!e) state.known = entriesStamps(local.entries); });
      }
      removeRunDependency('tiletrio-data');
    });
    // Ask the browser to keep the game's storage when space runs low (granted quietly or not).
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().then(function (granted) { state.persisted = granted; }, function () {});
    }
  }

  function dataMount() { return FS.lookupPath('/data').node.mount; }

  // The folder is read only once this tab owns it (web/tab.js): another tab may be saving it.
  Module['preRun'] = (Module['preRun'] || []).concat(function () {
    addRunDependency('tiletrio-data');
    if (Module['tiletrioWhenOwner']) Module['tiletrioWhenOwner'](mountData);
    else mountData();
  });

  // What the storage holds, asked of it when the start could not read it.
  function withKnown(callback) {
    if (state.known) return callback(null);
    IDBFS.getRemoteSet(dataMount(), function (err, remote) {
      if (err) return callback(err);
      state.known = entriesStamps(remote.entries);
      callback(null);
    });
  }

  // One copy: the entries that differ from what the storage holds, put (or deleted) in one
  // transaction. Calls back once, with the failure's name or nothing.
  function writeChanges(callback) {
    callback = once(callback);
    var mount = dataMount();
    withKnown(function (err) {
      if (err) return callback(err);
      IDBFS.getLocalSet(mount, function (err, local) {
        if (err) return callback(err);
        var stamps = entriesStamps(local.entries), known = state.known;
        var puts = Object.keys(stamps).filter(function (p) { return known[p] !== stamps[p]; }).sort();
        var removes = Object.keys(known).filter(function (p) { return !(p in stamps); }).sort().reverse();
        if (!puts.length && !removes.length) return callback(null);
        IDBFS.getDB(mount.mountpoint, function (err, db) {
          if (err) return callback(err);
          var transaction;
          try {
            // Committed once the browser has written it (a killed browser or tab keeps it), not
            // once the disk has flushed it: a flush waited for took 110 to 200 ms here, a kill
            // in that time lost the save; without the wait a copy lands in about 15 ms.
            transaction = db.transaction([kStore], 'readwrite', { durability: 'relaxed' });
          } catch (e) {
            delete IDBFS.dbs[mount.mountpoint];
            return callback(e);
          }
          var store = transaction.objectStore(kStore), failure = null, wrote = {};
          // A step that fails in the page's memory aborts the transaction: nothing half-written.
          var fail = function (e) {
            if (failure) return;
            failure = e;
            try { transaction.abort(); } catch (x) { /* already finished */ }
          };
          transaction.onerror = function (e) { e.preventDefault(); };
          transaction.onabort = function () { callback(failure || transaction.error || 'AbortError'); };
          transaction.oncomplete = function () {
            if (failure) return callback(failure);
            Object.keys(wrote).forEach(function (p) { state.known[p] = wrote[p]; });
            removes.forEach(function (p) { delete state.known[p]; });
            callback(null);
          };
          puts.forEach(function (path) {
            if (failure) return;
            IDBFS.loadLocalEntry(path, function (err, entry) {
              if (err) return fail(err);
              try {
                store.put(entry, path);  // the entry is copied here: later writes do not touch it
                wrote[path] = stamps[path];
              } catch (e) { fail(e); }
            });
          });
          removes.forEach(function (path) {
            if (failure) return;
            try { store.delete(path); } catch (e) { fail(e); }
          });
          // Nothing more comes: the commit starts now, not when the game's frame ends.
          if (!failure && transaction.commit) {
            try { transaction.commit(); } catch (e) { /* finished already */ }
          }
        });
      });
    });
  }

  // The data folder this page plays (--data-dir): the only one it writes, so the only one whose
  // files a copy stamps and sends. The others in /data are other players' (other addresses').
  function ownFolder() {
    var args = Module['arguments'] || [], at = args.indexOf('--data-dir');
    return at >= 0 && /^\/data\/[A-Za-z0-9_-]+$/.test(args[at + 1] || '') ? args[at + 1] : '/data';
  }

  // IDBFS copies a file only when its time stamp differs from the stored copy's; two saves in one
  // millisecond would share a stamp, so every copy first gives the files a stamp of its own.
  function stampFiles(path, stamp) {
    var names;
    try { names = FS.readdir(path); } catch (e) { return; }
    names.forEach(function (name) {
      if (name === '.' || name === '..') return;
      var full = path + '/' + name;
      var mode = FS.stat(full).mode;
      if (FS.isDir(mode)) stampFiles(full, stamp);
      else if (FS.isFile(mode)) FS.utime(full, stamp, stamp);
    });
  }

  function settle(ok) {
    state.waiters.splice(0).forEach(function (resolve) { resolve(ok); });
  }

  function copied(err, startedAt) {
    state.running--;
    if (err) {
      var text = errorName(err);
      if (text !== state.lastError) console.error('Tile Trio: saving to the browser storage failed (' + text + '); retrying');
      state.lastError = text;
      state.failures++;
      // Told on the second failure in a row: a lone hiccup that the retry mends is not news.
      if (state.failures >= 2) tellPlayer();
      if (!state.retryTimer && !state.stopped) {
        var wait = kRetrySeconds[Math.min(state.failures - 1, kRetrySeconds.length - 1)];
        state.retryTimer = setTimeout(function () { state.retryTimer = 0; persist(); }, wait * 1000);
      }
    } else {
      if (state.failures) console.info('Tile Trio: saving to the browser storage works again');
      state.lastError = '';
      state.failures = 0;
      state.lastCopyMs = Math.round(performance.now() - startedAt);
    }
    if (!state.running) settle(!err && !state.retryTimer);
  }

  function persist() {
    if (state.stopped) return;
    if (!state.available) { settle(false); return; }
    if (state.retryTimer) { clearTimeout(state.retryTimer); state.retryTimer = 0; }
    state.running++;
    state.copies++;
    state.lastStamp = Math.max(Date.now(), state.lastStamp + 1);
    stampFiles(ownFolder(), state.lastStamp);
    var startedAt = performance.now();
    var answered = false;
    var timer = setTimeout(function () {
      if (answered) return;
      answered = true;
      copied('TimeoutError', startedAt);
    }, kCopyTimeoutMs);
    var done = function (err) {
      if (answered) return;
      answered = true;
      clearTimeout(timer);
      copied(err, startedAt);
    };
    try {
      writeChanges(done);
    } catch (e) {
      done(e);
    }
  }

  Module['tiletrioPersist'] = persist;
  // After a hand-over to another tab this one writes nothing more.
  Module['tiletrioStopWriting'] = function () {
    state.stopped = true;
    if (state.retryTimer) { clearTimeout(state.retryTimer); state.retryTimer = 0; }
  };
  Module['tiletrioStorage'] = function () {
    return { available: state.available, copies: state.copies, copying: state.running > 0, lastError: state.lastError,
             failures: state.failures, retrying: !!state.retryTimer, noticeShown: state.noticeShown,
             persisted: !!state.persisted, lastCopyMs: state.lastCopyMs };
  };
  // Resolves true once every save so far is in the storage, false when the latest copy failed.
  Module['tiletrioStored'] = function () {
    if (!state.available) return Promise.resolve(false);
    if (!state.running) return Promise.resolve(state.lastError === '' && !state.retryTimer);
    return new Promise(function (resolve) { state.waiters.push(resolve); });
  };
})();
