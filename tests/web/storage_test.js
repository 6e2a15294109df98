// The score table in the browser when its storage fails, played in the system's
// headless Chromium as a person plays: a round, a name, N. Its cases:
//  indexeddb_refused: the page says so, keeps a copy in localStorage, and the
//    name is there at the next visit;
//  quota_exceeded: IndexedDB's quota exceeded at the save: said on the page in
//    words, the name kept for the next visit;
//  no_local_storage: the page says what that costs, and a game left with N
//    keeps its name in IndexedDB;
//  closed_while_storing: a page closed right after N while IndexedDB is still
//    storing: the copy made as the page goes keeps the name;
//  two_tabs: two tabs of the site, each with a name: both names are in the table.
// Usage: node storage_test.js SITE_DIR WORK_DIR CASE
'use strict';

const assert = require('assert');
const { runCase } = require('./launcher');
const { hooks, waitForState, waitForTitle, waitFor, still, log } = require('./browser');
const { openPage, waitForRound, playUntilResults, enterName, SEEDED_LINES, encodeTable, names, scoreFile,
        storeScoreFile } = require('./page_kit');

const RESCUE_KEY = 'vostek-unsynced-vut.HIG';

// Scripts that break the page's storage before any of its own scripts run.
const BREAK = {
  indexedDb: () => {
    IDBFactory.prototype.open = function () { throw new DOMException('IndexedDB is switched off', 'UnknownError'); };
  },
  quota: () => {
    IDBObjectStore.prototype.put = function () {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    };
  },
  localStorage: () => {
    Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('denied', 'SecurityError'); } });
  },
};

// A page of the site whose program has started.
async function started(browser, url, broken) {
  const opened = await openPage(browser, url, undefined, broken);
  await waitForState(opened.page, 'running');
  return opened;
}
const notice = (page) => page.evaluate(() => {
  const box = document.getElementById('notice');
  return box && !box.hidden ? box.textContent : '';
});

async function seed(browser, url) {
  const { page } = await openPage(browser, url);
  await storeScoreFile(page, encodeTable(SEEDED_LINES));
  await page.close();
}

// The title, a round played to its results, the name, Enter; N unless `stay`.
async function playName(page, keys, name, stay = false) {
  await page.bringToFront();
  await waitForTitle(page);
  await keys.enter();
  await waitForRound(page);
  const start = Date.now();
  await playUntilResults(page, () => keys.enter());
  await enterName(page, keys, name);
  await still(page);  // "play again?"
  if (!stay) {
    await keys.press('KeyN', 'n');
    await waitForState(page, 'ended', 'the end of the game');
  }
  log(`  ${name}: the round and the name took ${((Date.now() - start) / 1000).toFixed(1)} s`);
}
// The quick copy of the score table that a store makes first.
const copyOf = (page) => page.evaluate((k) => localStorage.getItem(k), RESCUE_KEY);

runCase({
  async indexeddb_refused({ browser, url }) {
    await seed(browser, url);
    let { page, keys } = await started(browser, url, BREAK.indexedDb);
    await playName(page, keys, 'Idb');
    const said = await waitFor('the page to say so', 30000, () => notice(page));
    assert.ok(/could not be stored in this browser.*A copy is kept/.test(said), `the page says ${JSON.stringify(said)}`);
    log(`  the page says: ${said}`);
    await page.close();
    ({ page } = await started(browser, url, BREAK.indexedDb));
    assert.strictEqual(names(await scoreFile(page))[0], 'Idb', 'the name is not in the next visit\'s table');
  },

  async quota_exceeded({ browser, url }) {
    await seed(browser, url);
    let { page, keys } = await started(browser, url, BREAK.quota);
    await playName(page, keys, 'Fuld');
    const said = await waitFor('the page to say so', 30000, () => notice(page));
    assert.ok(said.includes('its storage is full'), `the page says ${JSON.stringify(said)}`);
    log(`  the page says: ${said}`);
    await page.close();
    ({ page } = await started(browser, url));
    assert.strictEqual(names(await scoreFile(page))[0], 'Fuld');
    await waitFor('the copy to be dropped once IndexedDB holds the table', 30000, async () => (await copyOf(page)) === null);
  },

  async no_local_storage({ browser, url }) {
    await seed(browser, url);
    let { page, keys } = await started(browser, url, BREAK.localStorage);
    const said = await notice(page);
    assert.ok(said.includes('localStorage is not available'), `the page says ${JSON.stringify(said)}`);
    log(`  the page says: ${said}`);
    await playName(page, keys, 'Uden');
    await page.close();
    ({ page } = await started(browser, url));
    assert.strictEqual(names(await scoreFile(page))[0], 'Uden');
  },

  async closed_while_storing({ browser, url }) {
    await seed(browser, url);
    let { page, keys } = await started(browser, url);
    await playName(page, keys, 'Efter', true);
    // From now on a store of the game folder never finishes.
    await hooks(page, (h) => { h.module.IDBFS.reconcile = function () {}; });
    await keys.press('KeyN', 'n');
    // The farewell's save has begun: its quick copy is made, and the store
    // into IndexedDB hangs.
    await waitFor('the save to begin', 30000, async () => (await copyOf(page)) !== null);
    assert.strictEqual(await hooks(page, (h) => h.state), 'running', 'the store did not hang');
    await page.close();
    ({ page } = await started(browser, url));
    assert.strictEqual(names(await scoreFile(page))[0], 'Efter');
  },

  async two_tabs({ browser, url }) {
    await seed(browser, url);
    const first = await started(browser, url);
    const second = await started(browser, url);  // loads the table before the first tab saves
    await playName(first.page, first.keys, 'Forste');
    await playName(second.page, second.keys, 'Anden');
    await first.page.close();
    await second.page.close();
    const { page } = await started(browser, url);
    const rows = names(await scoreFile(page));
    // Each round scored above the seeded lines: the later name goes below an
    // equal score, and two seeded lines are pushed out.
    assert.ok(rows.includes('Forste') && rows.includes('Anden'), `the table: ${JSON.stringify(rows)}`);
    assert.deepStrictEqual(rows.slice(2), ['Seed 1', 'Seed 2', 'Seed 3', 'Seed 4', 'Seed 5', 'Seed 6', 'Seed 7', 'Seed 8'],
                           'the seeded rows below the two names');
    log(`  the table: ${rows.join(' | ')}`);
  },
});
