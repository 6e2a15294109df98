// Keeping the score table in the browser. The game folder lives in memory and is
// stored in IndexedDB (IDBFS) after every save; here that store is made safe:
//  - a quick copy goes to localStorage first (written at once, so a page that
//    closes during the store keeps it), removed when IndexedDB has the table;
//  - a store that fails (IndexedDB refused, its quota exceeded) keeps that copy
//    and says so on the page, in words; where no copy can be kept either, the
//    page says that the new lines will be lost;
//  - the table stored meanwhile by another tab of the site, and a quick copy
//    that another tab left, are merged in first, by the game's own rule for a
//    new line (the program's merge), so two tabs never drop each other's lines.

import { pageTextsOf } from './page_texts.js';

const storageTexts = pageTextsOf('en');
const GAME_DB = '/game';  // IDBFS's database of the game folder, and its store
const FILE_STORE = 'FILE_DATA';
export const SCORE_FILE = GAME_DB + '/vut.HIG';
export const RESCUE_KEY = 'vostek-unsynced-vut.HIG';

function describe(error, texts) {
  if (!error) return texts.noReason;
  if (error.name === 'QuotaExceededError') return texts.storageFull;
  return String(error.message || error.name || error);
}

// `files`: the score file in the game folder (read() gives its bytes or null,
// write(bytes)), syncOut(done) stores the folder in IndexedDB and calls
// done(error), stored(done) gives done(bytes or null) of the score file as
// IndexedDB holds it now. `storage()`: localStorage, or null where refused.
// `locks`: navigator.locks where the browser has them. `notice(text)` says
// text on the page ('' takes it away). `merge(ours, theirs)`: the game's merge
// of two score files, `ours` itself when nothing of `theirs` goes in.
export function createScoreStorage({ files, storage, locks, notice, merge, texts = storageTexts }) {
  // --- The quick copy in localStorage. ---
  // False when no copy could be kept.
  function keepCopy(bytes) {
    const s = storage();
    if (!s) return false;
    try {
      let text = '';
      for (const b of bytes) text += String.fromCharCode(b);
      s.setItem(RESCUE_KEY, btoa(text));
      return true;
    } catch {
      return false;  // its quota, or refused
    }
  }
  function copyKept() {
    const s = storage();
    if (!s) return null;
    try {
      const saved = s.getItem(RESCUE_KEY);
      if (saved === null) return null;
      const text = atob(saved);
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
      return bytes;
    } catch {
      return null;
    }
  }
  function dropCopy() {
    const s = storage();
    try { if (s) s.removeItem(RESCUE_KEY); } catch { /* nothing kept */ }
  }

  // One tab at a time reads, merges and stores, where the browser has locks.
  function exclusively(work) {
    if (locks && locks.request) {
      locks.request('vostek-score-table', () => new Promise(work)).catch(() => { /* the work has reported itself */ });
    } else {
      work(() => {});
    }
  }

  // Stores the game folder; `done` follows, whatever the outcome.
  function store(done) {
    exclusively((release) => {
      const finish = () => { release(); done(); };
      files.stored((theirs) => {
        // The quick copy may be another tab's, left as it went away or when its
        // store failed: it goes in too, before the store drops it.
        const ours = files.read();
        const kept = copyKept();
        let merged = ours;
        if (merged && theirs) merged = merge(merged, theirs);
        if (merged && kept) merged = merge(merged, kept);
        if (merged && merged !== ours) files.write(merged);
        const copied = merged ? keepCopy(merged) : true;
        files.syncOut((error) => {
          if (!error) {
            dropCopy();
            if (!copied) notice('');
            finish();
            return;
          }
          console.error('Vostek: the score file could not be stored in the browser:', error);
          notice(copied ? texts.storeFailedCopied(describe(error, texts)) : texts.storeFailedLost(describe(error, texts)));
          finish();
        });
      });
    });
  }

  // At the start: a copy left by a page that went away (or whose store failed)
  // is merged into the table loaded from IndexedDB and stored; kept until that
  // succeeds. Without localStorage the page says what that costs.
  let allRefused = false;  // the page has said that nothing can be kept
  function takeCopy(done) {
    if (!storage()) {
      if (!allRefused) {
        notice(texts.noQuickCopy);
      }
      done();
      return;
    }
    const kept = copyKept();
    if (!kept) { done(); return; }
    const loaded = files.read();
    files.write(loaded ? merge(kept, loaded) : kept);
    store(done);
  }

  let lastStored = null;
  function unchanged(bytes) {
    return lastStored !== null && lastStored.length === bytes.length && lastStored.every((b, i) => b === bytes[i]);
  }
  const noteStored = () => { lastStored = files.read(); };

  return {
    store(done) {
      store(() => {
        if (!storage() || copyKept() === null) noteStored();
        done();
      });
    },
    takeCopy,
    loaded: noteStored,
    // The page goes away: the table as the game left it is copied at once, when
    // it changed since it was last stored (also after the game ended with N).
    rescue() {
      const bytes = files.read();
      if (bytes && !unchanged(bytes)) keepCopy(bytes);
    },
    canKeepCopy: () => storage() !== null,
    refused() { allRefused = true; },
  };
}

// localStorage, or null where the browser's settings refuse it.
export function localStorageOf(window) {
  return () => {
    try {
      return window.localStorage || null;
    } catch {
      return null;
    }
  };
}

// The score file of the program's game folder, and as IndexedDB holds it.
export function gameFolderFiles(module) {
  return {
    read() {
      try { return module.FS.readFile(SCORE_FILE); } catch { return null; }
    },
    write(bytes) { module.FS.writeFile(SCORE_FILE, bytes); },
    // A browser without IndexedDB fails here at once: a failed store.
    syncOut(done) {
      try {
        module.FS.syncfs(false, done);
      } catch (e) {
        done(e);
      }
    },
    stored(done) {
      try {
        module.IDBFS.getDB(GAME_DB, (error, db) => {
          if (error) { done(null); return; }
          try {
            const request = db.transaction([FILE_STORE], 'readonly').objectStore(FILE_STORE).get(SCORE_FILE);
            request.onsuccess = () => {
              const entry = request.result;
              done(entry && entry.contents ? new Uint8Array(entry.contents) : null);
            };
            request.onerror = () => done(null);
          } catch { done(null); }
        });
      } catch { done(null); }
    },
  };
}

// Before the program has loaded: whether the game will find a score file, kept
// in IndexedDB or as a quick copy. The database is opened only where it
// exists, at the version it has, so that nothing is made here. Rejects where
// the browser refuses its storage (however it refuses) or cannot list its
// databases.
export async function scoreFileKept(window) {
  const storage = localStorageOf(window)();
  try {
    const saved = storage ? storage.getItem(RESCUE_KEY) : null;
    if (saved !== null && atob(saved) !== null) return true;
  } catch { /* no copy readable */ }
  const idb = window.indexedDB;
  if (!idb || !idb.databases) throw new Error('no database list');
  const databases = await idb.databases();
  if (!databases.some((d) => d.name === GAME_DB)) return false;
  return new Promise((resolve, reject) => {
    const open = idb.open(GAME_DB);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      try {
        const count = db.transaction([FILE_STORE], 'readonly').objectStore(FILE_STORE).count(SCORE_FILE);
        count.onsuccess = () => { db.close(); resolve(count.result > 0); };
        count.onerror = () => { db.close(); reject(count.error); };
      } catch {
        db.close();
        resolve(false);  // no store yet: nothing kept
      }
    };
  });
}
