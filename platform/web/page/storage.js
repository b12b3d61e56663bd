// The saved game in the browser: the files below the data home (the settings file) kept in
// IndexedDB, one entry per path. Every wait on the storage is bounded; a save is reported only when
// its transaction has completed; a stored value the page cannot read is never written over.
import { notice } from './notices.js';

export const kDataHome = '/data';  // XDG_DATA_HOME: the settings file lives below it
const kName = 'bonko', kVersion = 1, kStore = 'files';
export const kStorageBoundMs = 5000;

let db = null;
let readOnly = false;
let askedToKeep = false;
const unreadable = new Set();  // paths whose stored value could not be read: never written over

// `promise`, or `fallback` once `ms` have passed without it settling.
function bounded(promise, ms, fallback) {
  let timer = 0;
  return Promise.race([
    promise.finally(() => clearTimeout(timer)),
    new Promise((resolve) => { timer = setTimeout(() => resolve(fallback), ms); }),
  ]);
}

function reason(error) {
  if (!error) return 'no reason given';
  return error.name && error.message ? error.name + ': ' + error.message : String(error.name || error);
}

const kTimedOut = { timedOut: true };

function open(version) {
  return new Promise((resolve) => {
    let request;
    try {
      request = version ? indexedDB.open(kName, version) : indexedDB.open(kName);
    } catch (e) {
      resolve({ error: e });
      return;
    }
    request.onupgradeneeded = () => {
      try {
        request.result.createObjectStore(kStore);
      } catch (e) { /* the open fails and says why */ }
    };
    request.onsuccess = () => resolve({ db: request.result });
    request.onerror = () => resolve({ error: request.error });
  });
}

function readAll(store) {
  return new Promise((resolve) => {
    const files = [];
    try {
      const cursor = store.transaction(kStore, 'readonly').objectStore(kStore).openCursor();
      cursor.onsuccess = () => {
        try {
          const c = cursor.result;
          if (!c) { resolve({ files }); return; }
          if (typeof c.key === 'string' && c.value instanceof Uint8Array) files.push({ path: c.key, bytes: c.value });
          else unreadable.add(String(c.key));
          c.continue();
        } catch (e) {
          resolve({ files, error: e });
        }
      };
      cursor.onerror = () => resolve({ files, error: cursor.error });
    } catch (e) {
      resolve({ files, error: e });
    }
  });
}

function withoutSaves(text) {
  notice(text + ': this visit\'s best score and switches are not saved.', { once: 'storage', error: true });
}

// Opens the store and reads what it holds: [{path, bytes}], the entries the page could read. Says
// on the page why nothing will be saved when the store cannot be had.
export async function openStorage() {
  if (!window.indexedDB) {
    withoutSaves('This browser keeps no saved game for this page (no IndexedDB)');
    return [];
  }
  let opened = await bounded(open(kVersion), kStorageBoundMs, kTimedOut);
  if (opened.timedOut) {
    withoutSaves('The browser\'s storage did not answer in ' + kStorageBoundMs / 1000 + ' s');
    return [];
  }
  if (opened.error && opened.error.name === 'VersionError') {
    // A later version's store: read what can be read, and write nothing into it.
    opened = await bounded(open(0), kStorageBoundMs, kTimedOut);
    readOnly = true;
    notice('The saved game was made by a later version of BONKO: it is kept as it is, and this visit\'s ' +
           'best score and switches are not saved.', { once: 'storage', error: true });
    if (opened.timedOut || opened.error) return [];
  } else if (opened.error) {
    withoutSaves('The browser\'s storage could not be opened (' + reason(opened.error) + ')');
    return [];
  }
  const connection = opened.db;
  // Another tab's later version wants the store: this one lets it go (and saves no more).
  connection.onversionchange = () => { connection.close(); if (db === connection) db = null; };
  if (!connection.objectStoreNames.contains(kStore)) {
    if (!readOnly) withoutSaves('The browser\'s storage holds no store for the game');
    return [];
  }
  const read = await bounded(readAll(connection), kStorageBoundMs, kTimedOut);
  if (read.timedOut) {
    withoutSaves('The browser\'s storage did not answer in ' + kStorageBoundMs / 1000 + ' s');
    return [];
  }
  db = connection;
  if (read.error) {
    // What was not read may be the settings themselves: nothing is written over them.
    readOnly = true;
    withoutSaves('The saved game could not be read in full (' + reason(read.error) + ')');
  } else if (unreadable.size) {
    saidUnreadable();
  }
  return read.files;
}

function saidUnreadable() {
  notice('The saved game could not be read in full: what could not be read is left as it is, and the game ' +
         'starts with what could.', { once: 'unreadable', error: true });
}

// A stored file that could not be put back into the program's files: left as it is from now on.
export function markUnreadable(path) {
  unreadable.add(path);
  saidUnreadable();
}

// Writes the file's bytes under its path. The transaction is issued before this returns (a page
// that closes may not run another task); the promise is true once it has completed, false when it
// failed, was refused or did not complete in time, the reason said on the page and in the console.
export function persist(path, bytes) {
  if (!path.startsWith(kDataHome + '/')) return Promise.resolve(false);
  if (!db || readOnly) return Promise.resolve(false);  // said when the store was opened
  if (unreadable.has(path)) {
    notice('This visit\'s best score and switches are not saved, so that the saved game that could not be ' +
           'read is not written over.', { once: 'protected', error: true });
    return Promise.resolve(false);
  }
  let transaction;
  const done = new Promise((resolve) => {
    try {
      transaction = db.transaction(kStore, 'readwrite');
      transaction.oncomplete = () => resolve(null);
      transaction.onabort = () => resolve(transaction.error || { name: 'AbortError', message: 'the save was abandoned' });
      transaction.onerror = () => {};  // the abort that follows says it
      transaction.objectStore(kStore).put(new Uint8Array(bytes), path);
      // Sent at once: a page being closed may not finish the task it runs in.
      if (transaction.commit) transaction.commit();
    } catch (e) {
      resolve(e);
    }
  });
  const timedOut = { name: 'TimeoutError', message: 'the browser\'s storage did not answer in ' +
                     kStorageBoundMs / 1000 + ' s' };
  return bounded(done, kStorageBoundMs, timedOut).then((error) => {
    if (!error) {
      keepFromEviction();
      return true;
    }
    const why = reason(error);
    notice('The best score and switches could not be saved (' + why + ').', { once: 'save ' + why, error: true });
    return false;
  });
}

// Once there is something worth keeping, the browser is asked not to evict it; a refusal changes
// nothing and is not said.
function keepFromEviction() {
  if (askedToKeep) return;
  askedToKeep = true;
  try {
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  } catch (e) { /* not offered here */ }
}
