// SPDX-License-Identifier: Zlib
// tarvik-store.js: the player's data folder kept in the browser's lasting
// store (IndexedDB), so that nothing a tab keeps is lost to another tab, to a
// full disk or to a store that went away.
//
// - The folder lives in memory while the page runs; it is read back once
//   before the game starts, and written after every write the game makes.
// - One tab writes at a time (a Web Lock). Inside the lock the tab reads
//   what the store holds now; when another tab wrote since this tab last
//   looked, the game merges that copy of its file into its own (the higher
//   best, every game of both) before this tab writes. So the last writer
//   never wipes out another tab's games.
// - Every call to the store has a time limit: a request that never answers
//   fails like one that errs. A failure (a full disk, a store that refuses
//   to open) is told on the page, and the write is tried again later; the
//   folder in memory still holds everything meanwhile.
// - The records keep the layout of emscripten's IDBFS (database named by the
//   folder, object store FILE_DATA, a record per path with timestamp, mode
//   and contents), so a folder kept by an earlier build reads back.
'use strict';

var TarvikStore = (function () {
  var VERSION = 21;
  var FILES = 'FILE_DATA';
  var LOCK = 'tarvik-store';
  var TIMEOUT_MS = 10000;
  var LOCK_WAIT_MS = 30000;
  var RETRY_MS = [2000, 5000, 15000, 30000, 60000];
  var MERGE_PATH = '/tmp/tarvik-stored.Db';
  // Each tab marks what it writes, so that it can tell its own last write
  // from another tab's.
  var tabId = Date.now().toString(36) + '-' + Math.random().toString(36).slice(2);
  var writes = 0;

  var home = null, dbPath = null, Module = null;
  var lastTag = null;       // the tag of the game's file as this tab last read or wrote it
  var everStored = false;   // the store held this tab's folder at least once
  var busy = false, again = false, retryTimer = null, failures = 0, merging = false;
  var unsaved = false, noteTimer = null;

  // ---- the note on the page ----
  function noteElement() {
    var el = document.getElementById('storenote');
    if (el) return el;
    el = document.createElement('div');
    el.id = 'storenote';
    el.setAttribute('role', 'alert');
    el.style.cssText = 'position:fixed;left:0;right:0;top:8px;margin:0 auto;max-width:36em;padding:6px 10px;' +
      'background:#5a1e1e;color:#fff;border-radius:4px;text-align:center;font:14px sans-serif;z-index:10';
    el.hidden = true;
    document.body.appendChild(el);
    return el;
  }
  function note(text, forMs) {
    var el = noteElement();
    clearTimeout(noteTimer);
    el.textContent = text || '';
    el.hidden = !text;
    if (text && forMs) noteTimer = setTimeout(function () { el.hidden = true; }, forMs);
  }
  function notKept(reason) {
    var retry = RETRY_MS[Math.min(failures - 1, RETRY_MS.length - 1)] / 1000;
    var text = 'Scores are not kept in this browser: ' + reason + '. Trying again in ' + retry + ' s.';
    note(text);
    console.error('store: ' + text);
    if (Module) Module.storeError = reason;
  }

  // ---- IndexedDB, every call with a time limit ----
  function limited(promise, what) {
    return new Promise(function (resolve, reject) {
      var timer = setTimeout(function () {
        reject(new Error('IndexedDB did not answer ' + what + ' within ' + TIMEOUT_MS / 1000 + ' s'));
      }, TIMEOUT_MS);
      promise.then(function (v) { clearTimeout(timer); resolve(v); },
        function (e) { clearTimeout(timer); reject(e); });
    });
  }
  function reason(e) {
    if (!e) return 'an unknown error';
    if (e.name === 'QuotaExceededError') return 'the browser\'s storage for this site is full (' + e.name + ')';
    if (e.name && e.name !== 'Error' && e.message) return e.name + ': ' + e.message;
    return String(e.message || e);
  }
  function open() {
    return limited(new Promise(function (resolve, reject) {
      var idb = window.indexedDB;
      if (!idb) throw new Error('IndexedDB is not available');
      var req;
      try { req = idb.open(home, VERSION); } catch (e) { reject(e); return; }
      req.onupgradeneeded = function () {
        var db = req.result;
        if (!db.objectStoreNames.contains(FILES))
          db.createObjectStore(FILES).createIndex('timestamp', 'timestamp', { unique: false });
      };
      req.onsuccess = function () {
        var db = req.result;
        // Another tab that upgrades or deletes the database is not held up.
        db.onversionchange = function () { db.close(); };
        resolve(db);
      };
      req.onerror = function () { reject(req.error || new Error('IndexedDB refused to open')); };
    }), 'when opened').catch(function (e) {
      var r = reason(e);
      throw new Error(/IndexedDB/.test(r) ? r : 'IndexedDB refused to open (' + r + ')');
    });
  }
  // All records, as [path, record] pairs.
  function readAll(db) {
    return limited(new Promise(function (resolve, reject) {
      var out = [];
      var tx = db.transaction([FILES], 'readonly');
      var cursor = tx.objectStore(FILES).openCursor();
      cursor.onsuccess = function () {
        var c = cursor.result;
        if (c) { out.push([c.key, c.value]); c.continue(); }
      };
      tx.oncomplete = function () { resolve(out); };
      tx.onabort = tx.onerror = function () { reject(tx.error || new Error('the read was stopped')); };
    }), 'a read');
  }
  function readOne(db, key) {
    return limited(new Promise(function (resolve, reject) {
      var tx = db.transaction([FILES], 'readonly');
      var req = tx.objectStore(FILES).get(key);
      tx.oncomplete = function () { resolve(req.result); };
      tx.onabort = tx.onerror = function () { reject(tx.error || new Error('the read was stopped')); };
    }), 'a read');
  }
  // Writes the records in one transaction: all of them or none.
  function writeAll(db, records) {
    return limited(new Promise(function (resolve, reject) {
      var tx = db.transaction([FILES], 'readwrite');
      var files = tx.objectStore(FILES);
      records.forEach(function (r) { files.put(r[1], r[0]); });
      tx.oncomplete = function () { resolve(); };
      tx.onabort = tx.onerror = function (e) {
        if (e && e.preventDefault) e.preventDefault();
        reject(tx.error || new Error('the write was stopped'));
      };
    }), 'a write');
  }

  // ---- the folder in memory ----
  function folderRecords() {
    var out = [];
    (function walk(path) {
      var st = FS.stat(path);
      if (FS.isDir(st.mode)) {
        out.push([path, { timestamp: st.mtime, mode: st.mode }]);
        FS.readdir(path).forEach(function (n) { if (n !== '.' && n !== '..') walk(path + '/' + n); });
      } else if (FS.isFile(st.mode)) {
        out.push([path, { timestamp: st.mtime, mode: st.mode, contents: FS.readFile(path) }]);
      }
    })(home);
    return out;
  }
  function placeRecord(path, rec) {
    if (FS.isDir(rec.mode)) {
      FS.mkdirTree(path);
    } else if (rec.contents) {
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      FS.writeFile(path, rec.contents);
    } else {
      return;
    }
    try {
      FS.chmod(path, rec.mode);
      var t = new Date(rec.timestamp).getTime();
      FS.utime(path, t, t);
    } catch (e) { }
  }

  // One writer at a time across the tabs of this origin. A tab that cannot
  // get the lock in time fails this write (and tries again later) rather
  // than waiting for ever.
  function locked(fn) {
    if (!navigator.locks || !navigator.locks.request) return fn();
    var ctl = window.AbortController ? new AbortController() : null;
    var timer = ctl && setTimeout(function () { ctl.abort(); }, LOCK_WAIT_MS);
    return navigator.locks.request(LOCK, ctl ? { signal: ctl.signal } : {}, function () {
      clearTimeout(timer);
      return fn();
    }).catch(function (e) {
      if (e && e.name === 'AbortError') throw new Error('another tab held the store for over ' + LOCK_WAIT_MS / 1000 + ' s');
      throw e;
    });
  }

  // The write itself, inside the lock: merge what another tab stored, then
  // store this tab's folder.
  function store() {
    return open().then(function (db) {
      var emptied = false;
      return readOne(db, dbPath).then(function (stored) {
        emptied = !stored && everStored;
        if (stored && stored.contents && stored.tag !== lastTag) {
          if (FS.analyzePath(dbPath).exists) {
            FS.writeFile(MERGE_PATH, stored.contents);
            merging = true;
            var rc;
            try { rc = Module._tarvik_merge_stored(); } finally { merging = false; FS.unlink(MERGE_PATH); }
            if (rc !== 0) throw new Error('what another tab kept cannot be merged with this tab\'s games');
          } else {
            placeRecord(dbPath, stored);
          }
        }
        var records = folderRecords();
        var tag = tabId + ':' + (++writes);
        records.forEach(function (r) { if (r[0] === dbPath) r[1].tag = tag; });
        return writeAll(db, records).then(function () {
          lastTag = tag;
          everStored = true;
          return emptied;
        });
      }).finally(function () { db.close(); });
    });
  }

  function save() {
    if (merging) return;  // the merge's own write is stored by the write that asked for it
    if (busy) { again = true; return; }
    busy = true;
    unsaved = true;
    clearTimeout(retryTimer);
    retryTimer = null;
    locked(store).then(function (emptied) {
      busy = false;
      if (failures || emptied) {
        note(emptied ? 'The browser\'s store was emptied while this page was open; this tab\'s scores were kept again.'
          : 'Scores are kept in this browser again.', 8000);
      }
      failures = 0;
      if (Module) { Module.storeSyncs++; Module.storeError = null; }
      if (again) { again = false; save(); } else unsaved = false;
    }, function (e) {
      busy = false;
      again = false;
      failures++;
      notKept(reason(e));
      retryTimer = setTimeout(save, RETRY_MS[Math.min(failures - 1, RETRY_MS.length - 1)]);
    });
  }

  // Reads the folder back before the game starts; done() is called whatever
  // happens (the game plays either way, and the first write merges what the
  // store held).
  function load(done) {
    var finished = false;
    function finish() { if (!finished) { finished = true; done(); } }
    open().then(function (db) {
      return readAll(db).then(function (records) {
        records.sort(function (a, b) { return a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0; });
        records.forEach(function (r) {
          if (r[0] === home || r[0].indexOf(home + '/') === 0) placeRecord(r[0], r[1]);
          if (r[0] === dbPath) { lastTag = r[1].tag || null; everStored = true; }
        });
      }).finally(function () { db.close(); });
    }).then(finish, function (e) {
      failures++;
      notKept(reason(e));
      // Nothing could be read: the next try (or the game's first write)
      // takes or merges whatever the store holds once it answers.
      lastTag = null;
      retryTimer = setTimeout(save, RETRY_MS[0]);
      finish();
    });
  }

  // A reload or close while a write is pending or failing asks first.
  window.addEventListener('beforeunload', function (e) {
    if (!unsaved) return;
    e.preventDefault();
    e.returnValue = '';
  });

  return {
    // folder: the data folder's path in the game's file system; module: the
    // emscripten Module (storeSyncs counts the writes done).
    setUp: function (folder, module) {
      home = folder;
      dbPath = folder + '/Tarvik.Db';
      Module = module;
      Module.storeSyncs = 0;
      Module.storeError = null;
    },
    load: load,
    written: save,
    idle: function () { return !busy && !again && !unsaved; },
  };
})();
