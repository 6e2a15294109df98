// The score storage of the page under Node: two tabs of one browser, each with
// its own game folder, storing into one IndexedDB with one localStorage, merged
// by the game's own C++ (the program's export). Every case holds to the game's
// rule for a new line: above the first lower score, an equal score below.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createScoreStorage, RESCUE_KEY } from '../../../web/score_storage.js';
import { mergeScoreFiles } from '../../../web/table_merge.js';
import { names, scoreFile, seeds, tableProgram } from './score_files.mjs';

const program = await tableProgram();

// One browser: its IndexedDB's score file, its localStorage, its locks (one
// holder at a time, in turn). `failing`: stores into IndexedDB fail so.
function browser() {
  let chain = Promise.resolve();
  const items = new Map();
  return {
    db: null,
    failing: null,
    localStorage: {
      getItem: (k) => (items.has(k) ? items.get(k) : null),
      setItem: (k, v) => items.set(k, String(v)),
      removeItem: (k) => items.delete(k),
    },
    locks: {
      request(name, work) {
        const turn = chain.then(() => work());
        chain = turn.catch(() => {});
        return turn;
      },
    },
  };
}

// A tab: its game folder in memory (the score file), stored whole into the
// browser's IndexedDB, as IDBFS does.
function tab(b) {
  const said = [];
  const folder = { file: b.db ? b.db.slice() : null };
  const files = {
    read: () => (folder.file ? folder.file.slice() : null),
    write: (bytes) => { folder.file = bytes.slice(); },
    syncOut(done) {
      // Another tab's store may run meanwhile: the answer comes later.
      setImmediate(() => {
        if (b.failing) { done(b.failing); return; }
        b.db = folder.file ? folder.file.slice() : null;
        done(null);
      });
    },
    stored: (done) => setImmediate(() => done(b.db ? b.db.slice() : null)),
  };
  const storage = createScoreStorage({
    files, storage: () => b.localStorage, locks: b.locks, notice: (text) => said.push(text),
    merge: (ours, theirs) => mergeScoreFiles(program, ours, theirs),
  });
  storage.loaded();
  return {
    folder, said, storage,
    // The game saves `entries` as its table, and the host stores the folder.
    save(entries) {
      folder.file = scoreFile(entries);
      return new Promise((resolve) => storage.store(resolve));
    },
  };
}

const cases = [
  {
    what: 'each tab a new line: both kept, in the order of their scores',
    saves: [['A', [['Anna', 50], ...seeds(9)]], ['B', [['Bo', 40], ...seeds(9)]]],
    table: ['Anna', 'Bo', 'Seed 1', 'Seed 2', 'Seed 3', 'Seed 4', 'Seed 5', 'Seed 6', 'Seed 7', 'Seed 8'],
  },
  {
    what: 'the second tab\'s higher line goes above',
    saves: [['A', [['Anna', 50], ...seeds(9)]], ['B', [['Bo', 60], ...seeds(9)]]],
    table: ['Bo', 'Anna', 'Seed 1', 'Seed 2', 'Seed 3', 'Seed 4', 'Seed 5', 'Seed 6', 'Seed 7', 'Seed 8'],
  },
  {
    what: 'an equal score merged in goes below the line there',
    saves: [['A', [['Anna', 50], ...seeds(9)]], ['B', [['Bo', 50], ...seeds(9)]]],
    table: ['Bo', 'Anna', 'Seed 1', 'Seed 2', 'Seed 3', 'Seed 4', 'Seed 5', 'Seed 6', 'Seed 7', 'Seed 8'],
  },
  {
    what: 'a line that the other tab pushed out stays out',
    saves: [['A', [['Anna', 50], ...seeds(9)]], ['B', seeds(10)]],
    table: ['Anna', 'Seed 1', 'Seed 2', 'Seed 3', 'Seed 4', 'Seed 5', 'Seed 6', 'Seed 7', 'Seed 8', 'Seed 9'],
  },
  {
    what: 'a tab that saves again keeps what the other stored between',
    saves: [['A', [['Anna', 50], ...seeds(9)]], ['B', [['Bo', 40], ...seeds(9)]],
            ['A', [['Anna', 50], ['Alma', 45], ...seeds(8)]]],
    table: ['Anna', 'Alma', 'Bo', 'Seed 1', 'Seed 2', 'Seed 3', 'Seed 4', 'Seed 5', 'Seed 6', 'Seed 7'],
  },
  {
    what: 'a new file\'s empty lines give way to a line above 0',
    stored: null,
    saves: [['A', [['Eva', 3]]], ['B', []]],
    table: ['Eva', '', '', '', '', '', '', '', '', ''],
  },
];

for (const c of cases) {
  test(`two tabs: ${c.what}`, async () => {
    const b = browser();
    b.db = c.stored === null ? null : scoreFile(seeds(10));
    // Both tabs are open before either saves: each loaded the seeded table.
    const tabs = { A: tab(b), B: tab(b) };
    for (const [who, entries] of c.saves) await tabs[who].save(entries);
    assert.deepEqual(names(b.db), c.table);
    assert.equal(b.localStorage.getItem(RESCUE_KEY), null, 'the quick copy stayed after IndexedDB took the table');
  });
}

test('two tabs storing at once take turns: both lines are kept', async () => {
  const b = browser();
  b.db = scoreFile(seeds(10));
  const first = tab(b), second = tab(b);
  await Promise.all([first.save([['Anna', 50], ...seeds(9)]), second.save([['Bo', 40], ...seeds(9)])]);
  assert.deepEqual(names(b.db).slice(0, 3), ['Anna', 'Bo', 'Seed 1']);
});

test('the bytes after the table are the tab\'s own', async () => {
  const b = browser();
  b.db = scoreFile(seeds(10), [7, 7]);
  const a = tab(b);
  a.folder.file = scoreFile([['Anna', 50], ...seeds(9)], [1, 2, 3]);
  const other = tab(b);
  await other.save([['Bo', 40], ...seeds(9)]);
  await new Promise((resolve) => a.storage.store(resolve));
  assert.deepEqual([...b.db.slice(1720)], [1, 2, 3]);
  assert.deepEqual(names(b.db).slice(0, 2), ['Anna', 'Bo']);
});

const failures = [
  { what: 'a full storage', error: Object.assign(new Error('quota'), { name: 'QuotaExceededError' }),
    says: /could not be stored in this browser \(its storage is full\)\. A copy is kept/ },
  { what: 'a refused database', error: new Error('IndexedDB is switched off'),
    says: /could not be stored in this browser \(IndexedDB is switched off\)\. A copy is kept/ },
];
for (const f of failures) {
  test(`a store that fails (${f.what}) is said, its copy kept, and the next visit merges it in`, async () => {
    const b = browser();
    b.db = scoreFile(seeds(10));
    const other = tab(b);
    b.failing = f.error;
    const failed = tab(b);
    await failed.save([['Fuld', 30], ...seeds(9)]);
    assert.match(failed.said.at(-1), f.says);
    assert.notEqual(b.localStorage.getItem(RESCUE_KEY), null, 'no copy kept');
    b.failing = null;
    await other.save([['Bo', 40], ...seeds(9)]);
    // The next visit: the copy goes into the table loaded, and is stored.
    const next = tab(b);
    await new Promise((resolve) => next.storage.takeCopy(resolve));
    assert.deepEqual(names(b.db).slice(0, 3), ['Bo', 'Fuld', 'Seed 1']);
    assert.equal(b.localStorage.getItem(RESCUE_KEY), null, 'the copy stayed after it was stored');
  });
}

test('a table copied by a tab that went away mid-store is kept by the other tab\'s next store', async () => {
  const b = browser();
  b.db = scoreFile(seeds(10));
  const leaving = tab(b), staying = tab(b);
  // The game in the tab that goes away saved; its store never finished.
  leaving.folder.file = scoreFile([['Luk', 20], ...seeds(9)]);
  leaving.storage.rescue();
  await staying.save([['Bo', 40], ...seeds(9)]);
  assert.deepEqual(names(b.db).slice(0, 3), ['Bo', 'Luk', 'Seed 1']);
  assert.equal(b.localStorage.getItem(RESCUE_KEY), null, 'the copy stayed after it was stored');
});

test('a page that goes away copies the table it changed, and only then', () => {
  const b = browser();
  b.db = scoreFile(seeds(10));
  const t = tab(b);
  t.storage.rescue();
  assert.equal(b.localStorage.getItem(RESCUE_KEY), null, 'an unchanged table was copied');
  t.folder.file = scoreFile([['Luk', 20], ...seeds(9)]);
  t.storage.rescue();
  const copy = Uint8Array.from(atob(b.localStorage.getItem(RESCUE_KEY)), (ch) => ch.charCodeAt(0));
  assert.deepEqual(names(copy)[0], 'Luk');
});
