// The stored settings in the browser: one copy in IndexedDB for every tab of this copy of
// the site. The game writes its settings file in memory (the folder /data); each completed
// write is published here, under the browser's lock of the site's store (Web Locks): the
// copy in IndexedDB is read again, this tab's changes since its last publication are
// applied on it by the game's store (the same operations its writes apply: a won level
// raised, never lowered), and the result is put back. So a win in one tab is kept when
// another tab, opened before it, wins too.
//
// The database is named after the site's path, so two copies of the site on one host keep
// their own progress. The settings of builds that kept them in the folder's own database
// ("/data") are read once, when the site's database has none.
(function () {
  "use strict";

  var kFolder = "/data";
  var kFile = "settings.dat";
  var kObjects = "files";
  var kOldDatabase = "/data";               // the folder database of earlier builds
  var kOldStore = "FILE_DATA";
  var kOldKey = kFolder + "/" + kFile;

  var where = (typeof location !== "undefined" && location.pathname) || "/";
  var site = where.slice(0, where.lastIndexOf("/") + 1) || "/";
  var databaseName = "sugar-swap-settings:" + site;

  var store = {
    databaseName: databaseName,
    lockName: databaseName,
    db: null,
    published: null,      // the bytes this tab last read from or put into IndexedDB
    busy: false,
    again: false,
    publications: 0,      // for tests: publications done, and merges with another tab's copy
    merges: 0
  };
  Module.gameStore = store;

  function warn(text) { console.warn("game: " + text); }

  function request(r) {
    return new Promise(function (resolve, reject) {
      r.onsuccess = function () { resolve(r.result); };
      r.onerror = function () { reject(r.error); };
    });
  }

  function openDatabase() {
    var r = indexedDB.open(databaseName, 1);
    r.onupgradeneeded = function () { r.result.createObjectStore(kObjects); };
    return request(r);
  }

  function readShared(db) {
    return request(db.transaction(kObjects, "readonly").objectStore(kObjects).get(kFile)).then(function (v) {
      return v ? new Uint8Array(v) : null;
    });
  }

  function writeShared(db, bytes) {
    return new Promise(function (resolve, reject) {
      var t = db.transaction(kObjects, "readwrite");
      t.objectStore(kObjects).put(bytes, kFile);
      t.oncomplete = function () { resolve(); };
      t.onerror = t.onabort = function () { reject(t.error); };
    });
  }

  // An earlier build's copy, when there is one; never makes that database.
  function readOld() {
    return new Promise(function (resolve) {
      var r;
      try {
        r = indexedDB.open(kOldDatabase);
      } catch (e) {
        resolve(null);
        return;
      }
      r.onupgradeneeded = function (e) { if (e.oldVersion === 0) r.transaction.abort(); };
      r.onerror = function (e) { e.preventDefault(); resolve(null); };
      r.onsuccess = function () {
        var db = r.result;
        if (!db.objectStoreNames.contains(kOldStore)) {
          db.close();
          resolve(null);
          return;
        }
        request(db.transaction(kOldStore, "readonly").objectStore(kOldStore).get(kOldKey)).then(function (v) {
          db.close();
          resolve(v && v.contents ? new Uint8Array(v.contents) : null);
        }, function () {
          db.close();
          resolve(null);
        });
      };
    });
  }

  // The site's lock over every tab; without the Web Locks API (an old browser, a page
  // that is not a secure context) the read-merge-put still runs, only unguarded.
  function underLock(work) {
    if (typeof navigator !== "undefined" && navigator.locks && navigator.locks.request)
      return navigator.locks.request(store.lockName, work);
    return work();
  }

  function same(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (var i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  function fileBytes() {
    try {
      return FS.readFile(kFolder + "/" + kFile);
    } catch (e) {
      return null;
    }
  }

  // Before the game starts: the shared copy (or an earlier build's) becomes the file.
  function load() {
    try {
      FS.mkdir(kFolder);
    } catch (e) { /* there already */ }
    if (typeof indexedDB === "undefined") {
      warn("no IndexedDB here; stored settings last until the page closes");
      return;
    }
    addRunDependency("stored-settings");
    openDatabase().then(function (db) {
      store.db = db;
      return underLock(function () {
        return readShared(db).then(function (bytes) {
          return bytes || readOld().then(function (old) {
            // Kept in the site's database at once, so the old one is never read again.
            return old ? writeShared(db, old).then(function () { return old; }) : null;
          });
        });
      });
    }).then(function (bytes) {
      if (bytes) {
        FS.writeFile(kFolder + "/" + kFile, bytes);
        store.published = bytes;
      }
    }).catch(function (e) {
      store.db = null;
      warn("the stored settings could not be read from IndexedDB (" + e + "); they last until the page closes");
    }).then(function () {
      removeRunDependency("stored-settings");
    });
  }

  function publishOnce() {
    var db = store.db;
    return underLock(function () {
      return readShared(db).then(function (shared) {
        var count;
        if (shared && !same(shared, store.published)) {
          // Another tab published since: its copy becomes the file, and this tab's
          // changes are applied on it.
          FS.writeFile(kFolder + "/" + kFile, shared);
          count = Module._web_store_rebase();
          store.merges++;
          if (count < 0) {
            // Not merged: the file holds the other tab's copy only. Merged at the next try.
            store.published = null;
            throw new Error("the merged settings could not be written");
          }
        } else {
          count = Module._web_store_unpublished();
        }
        var bytes = fileBytes();
        if (!bytes || same(bytes, shared)) {
          store.published = shared;
          Module._web_store_published(count);
          return;
        }
        return writeShared(db, bytes).then(function () {
          store.published = bytes;
          store.publications++;
          Module._web_store_published(count);
        });
      });
    });
  }

  // Called after every completed write of the game's store, and when the page is hidden.
  // One publication at a time; a write during one is published right after it.
  store.publish = function () {
    if (!store.db) return;
    if (store.busy) {
      store.again = true;
      return;
    }
    store.busy = true;
    store.again = false;
    publishOnce().catch(function (e) {
      warn("the stored settings could not be written to IndexedDB (" + e + "); tried again at the next change");
    }).then(function () {
      store.busy = false;
      if (store.again) store.publish();
      else settle();
    });
  };

  // Calls `done` once every change so far is in IndexedDB (or could not be put there).
  store.publishThen = function (done) {
    var waiters = store.waiters || (store.waiters = []);
    waiters.push(done);
    store.publish();
    if (!store.busy) settle();
  };
  function settle() {
    var waiters = store.waiters || [];
    store.waiters = [];
    waiters.forEach(function (done) { done(); });
  }

  Module.preRun = [].concat(Module.preRun || []);
  Module.preRun.push(load);
})();
