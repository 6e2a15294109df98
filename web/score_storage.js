// Keeping the score table in the browser. The game folder lives in memory and is
// stored in IndexedDB (IDBFS) after every save; here that store is made safe:
//  - a quick copy goes to localStorage first (written at once, so a page that
//    closes during the store keeps it), removed when IndexedDB has the table;
//  - a store that fails (IndexedDB refused, its quota exceeded) keeps that copy
//    and says so on the page, in words; where no copy can be kept either, the
//    page says that the new lines will be lost;
//  - the table stored meanwhile by another tab of the site is merged in first,
//    by the game's own rule for a new line, so two tabs never drop each
//    other's lines.
// Loaded before page.js, which calls window.vostekScoreStorage.
'use strict';

(function () {
  const GAME_DB = '/game';  // IDBFS's database of the game folder, and its store
  const FILE_STORE = 'FILE_DATA';
  const SCORE_FILE = GAME_DB + '/vut.HIG';
  const RESCUE_KEY = 'vostek-unsynced-vut.HIG';
  const LINES = 10, COLUMNS = 43, LINE_BYTES = COLUMNS * 4, TABLE_BYTES = LINES * LINE_BYTES;

  // --- Words on the page, below the picture. ---
  function notice(text) {
    let box = document.getElementById('notice');
    if (!box) {
      box = document.createElement('p');
      box.id = 'notice';
      box.setAttribute('role', 'status');
      box.style.cssText = 'background:#402000;color:#fc6;padding:0.5em;';
      const below = document.getElementById('below') || document.body;
      below.insertBefore(box, document.getElementById('console'));
    }
    box.hidden = !text;
    box.textContent = text || '';
    if (text) console.warn('Vostek:', text);
  }

  // --- The quick copy in localStorage. ---
  function storage() {
    try {
      return window.localStorage || null;
    } catch (e) {
      return null;  // refused by the browser's settings
    }
  }
  // False when no copy could be kept.
  function keepCopy(bytes) {
    const s = storage();
    if (!s) return false;
    try {
      let text = '';
      for (const b of bytes) text += String.fromCharCode(b);
      s.setItem(RESCUE_KEY, btoa(text));
      return true;
    } catch (e) {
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
    } catch (e) {
      return null;
    }
  }
  function dropCopy() {
    const s = storage();
    try { if (s) s.removeItem(RESCUE_KEY); } catch (e) { /* nothing kept */ }
  }
  function readScoreFile() {
    try { return Module.FS.readFile(SCORE_FILE); } catch (e) { return null; }
  }

  // --- The table's lines and the game's order. ---
  // The character code of a stored single, rounded as the game rounds it.
  function codeOf(view, at) {
    const v = view.getFloat32(at, true);
    if (!(v > -0.5 && v < 255.5)) return 0;
    const below = Math.floor(v), fraction = v - below;
    return fraction > 0.5 || (fraction === 0.5 && below % 2 !== 0) ? below + 1 : below;
  }
  // The score in a line's last five characters, as the game reads it.
  function lineScore(bytes, row) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    let tail = '';
    for (let c = COLUMNS - 5; c < COLUMNS; c++) tail += String.fromCharCode(codeOf(view, row * LINE_BYTES + c * 4));
    tail = tail.replace(/^ +/, '');
    let negative = false;
    if (tail[0] === '-') { negative = true; tail = tail.slice(1); }
    let value = 0;
    for (const ch of tail) {
      if (ch < '0' || ch > '9') break;
      value = value * 10 + (ch.charCodeAt(0) - 48);
    }
    if (negative) value = -value;
    return Math.min(value, 32767);
  }
  function rowsOf(bytes) {
    const rows = [];
    for (let r = 0; r < LINES; r++) {
      const line = bytes.slice(r * LINE_BYTES, (r + 1) * LINE_BYTES);
      rows.push({ key: Array.from(line).join(','), line: line, score: lineScore(bytes, r) });
    }
    return rows;
  }
  // Our table with the lines of `theirs` that ours lacks, each put where the game
  // puts a new line (above the first lower score; nowhere when none is lower).
  // A line ours pushed out scores no higher than any of ours, so it stays out.
  // The bytes after the table are ours.
  function mergeTables(ours, theirs) {
    if (!theirs || theirs.length < TABLE_BYTES) return ours;
    if (!ours || ours.length < TABLE_BYTES) return theirs;
    const merged = rowsOf(ours);
    const count = new Map();
    for (const r of merged) count.set(r.key, (count.get(r.key) || 0) + 1);
    let changed = false;
    for (const r of rowsOf(theirs)) {
      const n = count.get(r.key) || 0;
      if (n > 0) { count.set(r.key, n - 1); continue; }
      const place = merged.findIndex((m) => m.score < r.score);
      if (place < 0) continue;
      merged.splice(place, 0, r);
      merged.length = LINES;
      changed = true;
    }
    if (!changed) return ours;
    const out = new Uint8Array(ours.length);
    out.set(ours);
    merged.forEach((r, i) => out.set(r.line, i * LINE_BYTES));
    return out;
  }

  // The score file as IndexedDB holds it now (another tab may have stored it);
  // null when there is none or it cannot be read.
  function storedScoreFile(done) {
    try {
      Module.IDBFS.getDB(GAME_DB, function (error, db) {
        if (error) { done(null); return; }
        try {
          const request = db.transaction([FILE_STORE], 'readonly').objectStore(FILE_STORE).get(SCORE_FILE);
          request.onsuccess = function () {
            const entry = request.result;
            done(entry && entry.contents ? new Uint8Array(entry.contents) : null);
          };
          request.onerror = function () { done(null); };
        } catch (e) { done(null); }
      });
    } catch (e) { done(null); }
  }

  // Before the program has loaded: whether the game will find a score file, kept
  // in IndexedDB or as a quick copy. The database is opened only where it
  // exists, at the version it has, so that nothing is made here. Rejects where
  // the browser refuses its storage or cannot list its databases.
  function scoreFileKept() {
    if (copyKept() !== null) return Promise.resolve(true);
    if (!window.indexedDB || !indexedDB.databases) return Promise.reject(new Error('no database list'));
    return indexedDB.databases().then(function (databases) {
      if (!databases.some(function (d) { return d.name === GAME_DB; })) return false;
      return new Promise(function (resolve, reject) {
        const open = indexedDB.open(GAME_DB);
        open.onerror = function () { reject(open.error); };
        open.onsuccess = function () {
          const db = open.result;
          try {
            const count = db.transaction([FILE_STORE], 'readonly').objectStore(FILE_STORE).count(SCORE_FILE);
            count.onsuccess = function () { db.close(); resolve(count.result > 0); };
            count.onerror = function () { db.close(); reject(count.error); };
          } catch (e) {
            db.close();
            resolve(false);  // no store yet: nothing kept
          }
        };
      });
    });
  }

  // One tab at a time reads, merges and stores, where the browser has locks.
  function exclusively(work) {
    if (navigator.locks && navigator.locks.request) {
      navigator.locks.request('vostek-score-table', function () { return new Promise(work); })
        .catch(function () { /* the work has reported itself */ });
    } else {
      work(function () {});
    }
  }

  // Stores the game folder; `done` follows, whatever the outcome.
  function store(done) {
    const FS = Module.FS;
    exclusively(function (release) {
      const finish = function () { release(); done(); };
      storedScoreFile(function (theirs) {
        const ours = readScoreFile();
        const merged = ours ? mergeTables(ours, theirs) : null;
        if (merged && merged !== ours) FS.writeFile(SCORE_FILE, merged);
        const copied = merged ? keepCopy(merged) : true;
        syncOut(function (error) {
          if (!error) {
            dropCopy();
            if (!copied) notice('');
            finish();
            return;
          }
          console.error('Vostek: the score file could not be stored in the browser:', error);
          notice(copied
            ? 'The score table could not be stored in this browser (' + describe(error) + '). A copy is kept ' +
              'for now and is stored when the page is opened again.'
            : 'The score table cannot be kept in this browser (' + describe(error) + '), nor a copy of it: ' +
              'the names entered now are lost when the page is closed.');
          finish();
        });
      });
    });
  }

  // Stores the game folder into IndexedDB; a browser without it fails here at
  // once, which is reported as a failed store.
  function syncOut(done) {
    try {
      Module.FS.syncfs(false, done);
    } catch (e) {
      done(e);
    }
  }

  function describe(error) {
    if (!error) return 'no reason given';
    if (error.name === 'QuotaExceededError') return 'its storage is full';
    return String(error.message || error.name || error);
  }

  // At the start: a copy left by a page that went away (or whose store failed)
  // is merged into the table loaded from IndexedDB and stored; kept until that
  // succeeds. Without localStorage the page says what that costs.
  let allRefused = false;  // the page has said that nothing can be kept
  function takeCopy(done) {
    if (!storage()) {
      if (!allRefused) notice('This browser lets the page keep no quick copy of the score table (localStorage is not ' +
             'available): a name entered is kept when the game is left with N, but may be lost if the page ' +
             'is closed first.');
      done();
      return;
    }
    const kept = copyKept();
    if (!kept) { done(); return; }
    Module.FS.writeFile(SCORE_FILE, mergeTables(kept, readScoreFile()));
    store(done);
  }

  // The page goes away: the table as the game left it is copied at once, when it
  // changed since it was last stored (also after the game ended with N).
  function rescue() {
    const bytes = readScoreFile();
    if (bytes && !unchanged(bytes)) keepCopy(bytes);
  }
  let lastStored = null;
  function unchanged(bytes) {
    return lastStored !== null && lastStored.length === bytes.length && lastStored.every((b, i) => b === bytes[i]);
  }
  function noteStored() { lastStored = readScoreFile(); }

  window.vostekScoreStorage = {
    store: function (done) { store(function () { if (!storage() || copyKept() === null) noteStored(); done(); }); },
    takeCopy: takeCopy,
    loaded: noteStored,
    rescue: rescue,
    canKeepCopy: function () { return storage() !== null; },
    scoreFileKept: scoreFileKept,
    refused: function () { allRefused = true; },
    mergeTables: mergeTables,
  };
})();
