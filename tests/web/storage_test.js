// The score table in the browser when its storage fails, played in the system's
// headless Chromium as a person plays: a round, a name, N.
//  1. IndexedDB refused altogether: the page says so, keeps a copy in
//     localStorage, and the name is there at the next visit;
//  2. IndexedDB's quota exceeded at the save: said on the page in words, the
//     name kept for the next visit;
//  3. localStorage missing: the page says what that costs, and a game left with
//     N keeps its name in IndexedDB;
//  4. a page closed right after N while IndexedDB is still storing: the copy
//     made as the page goes keeps the name;
//  5. two tabs of the site, each with a name: both names are in the table.
// Each case is served on a port of its own, so it has storage of its own.
// Usage: node storage_test.js SITE_DIR WORK_DIR
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { serve, launch, tempDir, sleep, Keys, canvasSummary, waitFor, waitForTitle, testFolders, log } = require('./browser');

const { site, work } = testFolders();
const RESCUE_KEY = 'vostek-unsynced-vut.HIG';

// A table whose rows score -9001 to -9010, so that any round's result gets a place.
const seedLine = (k) => (`Seed ${k}`.padEnd(14) + '01-01-1990' + '  ' + '  50.0%' + ' ' + String(-9000 - k).padStart(9));
function seededTable() {
  const buf = Buffer.alloc(1720);
  for (let row = 0; row < 10; row++) {
    const line = seedLine(row + 1);
    for (let col = 0; col < 43; col++) buf.writeFloatLE(line.charCodeAt(col), 4 * (43 * row + col));
  }
  return buf;
}
function names(bytes) {
  const buf = Buffer.from(bytes);
  const rows = [];
  for (let r = 0; r < 10 && buf.length >= 1720; r++) {
    let name = '';
    for (let c = 0; c < 14; c++) name += String.fromCharCode(Math.round(buf.readFloatLE(4 * (43 * r + c))));
    rows.push(name.trimEnd());
  }
  return rows;
}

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

async function openPage(browser, url, broken) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => log('page error:', e.message));
  if (broken) await page.evaluateOnNewDocument(broken);
  await page.goto(url);
  const keys = new Keys(page);
  await keys.init();
  await waitFor('the page to start the game', 30000, async () => (await state(page)) === 'running');
  return { page, keys };
}
const state = (page) => page.evaluate(() => window.vostekState);
const notice = (page) => page.evaluate(() => {
  const box = document.getElementById('notice');
  return box && !box.hidden ? box.textContent : '';
});
const scoreFile = (page) => page.evaluate(() => Array.from(Module.FS.readFile('/game/vut.HIG')));

async function seed(browser, url) {
  const { page } = await openPage(browser, url);
  await page.evaluate((bytes) => new Promise((resolve, reject) => {
    Module.FS.writeFile('/game/vut.HIG', new Uint8Array(bytes));
    Module.FS.syncfs(false, (e) => (e ? reject(e) : resolve()));
  }), Array.from(seededTable()));
  await page.close();
}

// The title, a round played to its results, the name, Enter; N unless `stay`.
async function playName(page, keys, name, stay = false) {
  await page.bringToFront();
  await waitForTitle(page);
  await keys.enter();
  await sleep(1500);
  const start = Date.now();
  await waitFor('the results screen', 200000, async () => {
    await keys.enter();
    await sleep(700);
    return (await canvasSummary(page)).grey;
  }, 0);
  await sleep(500);
  await keys.type(name);
  await keys.enter();
  await sleep(1000);
  if (!stay) {
    await keys.press('KeyN', 'n');
    await waitFor('the end of the game', 10000, async () => (await state(page)) === 'ended');
  }
  log(`  ${name}: the round and the name took ${((Date.now() - start) / 1000).toFixed(1)} s`);
}

async function onItsOwnSite(browser, what, work) {
  const server = await serve(site);
  try {
    await work(server.url);
    log(`ok: ${what}`);
  } finally {
    server.close();
  }
}

(async () => {
  const profile = tempDir('vostek-chromium-');
  const browser = await launch(profile);
  let failed = false;
  try {
    await onItsOwnSite(browser, 'IndexedDB refused: said on the page, the name kept in localStorage', async (url) => {
      await seed(browser, url);
      let { page, keys } = await openPage(browser, url, BREAK.indexedDb);
      await playName(page, keys, 'Idb');
      const said = await notice(page);
      assert.ok(/could not be stored in this browser.*A copy is kept/.test(said), `the page says ${JSON.stringify(said)}`);
      log(`  the page says: ${said}`);
      await page.close();
      ({ page } = await openPage(browser, url, BREAK.indexedDb));
      assert.strictEqual(names(await scoreFile(page))[0], 'Idb', 'the name is not in the next visit\'s table');
      await page.close();
    });

    await onItsOwnSite(browser, 'quota exceeded at the save: said on the page, the name kept', async (url) => {
      await seed(browser, url);
      let { page, keys } = await openPage(browser, url, BREAK.quota);
      await playName(page, keys, 'Fuld');
      const said = await notice(page);
      assert.ok(said.includes('its storage is full'), `the page says ${JSON.stringify(said)}`);
      log(`  the page says: ${said}`);
      await page.close();
      ({ page } = await openPage(browser, url));
      assert.strictEqual(names(await scoreFile(page))[0], 'Fuld');
      assert.strictEqual(await page.evaluate((k) => localStorage.getItem(k), RESCUE_KEY), null,
                         'the copy was not dropped once IndexedDB held the table');
      await page.close();
    });

    await onItsOwnSite(browser, 'localStorage missing: said on the page, a game left with N keeps its name',
                       async (url) => {
      await seed(browser, url);
      let { page, keys } = await openPage(browser, url, BREAK.localStorage);
      const said = await notice(page);
      assert.ok(said.includes('localStorage is not available'), `the page says ${JSON.stringify(said)}`);
      log(`  the page says: ${said}`);
      await playName(page, keys, 'Uden');
      await sleep(500);
      await page.close();
      ({ page } = await openPage(browser, url));
      assert.strictEqual(names(await scoreFile(page))[0], 'Uden');
      await page.close();
    });

    await onItsOwnSite(browser, 'a page closed after N while IndexedDB still stores keeps the name', async (url) => {
      await seed(browser, url);
      let { page, keys } = await openPage(browser, url);
      await playName(page, keys, 'Efter', true);
      // From now on a store of the game folder never finishes.
      await page.evaluate(() => { Module.IDBFS.reconcile = function () {}; });
      await keys.press('KeyN', 'n');
      await sleep(1000);
      await page.close();
      ({ page } = await openPage(browser, url));
      assert.strictEqual(names(await scoreFile(page))[0], 'Efter');
      await page.close();
    });

    await onItsOwnSite(browser, 'two tabs of the site both keep their names', async (url) => {
      await seed(browser, url);
      const first = await openPage(browser, url);
      const second = await openPage(browser, url);  // loads the table before the first tab saves
      await playName(first.page, first.keys, 'Forste');
      await playName(second.page, second.keys, 'Anden');
      await first.page.close();
      await second.page.close();
      const { page } = await openPage(browser, url);
      const rows = names(await scoreFile(page));
      assert.ok(rows.includes('Forste') && rows.includes('Anden'), `the table: ${JSON.stringify(rows)}`);
      assert.deepStrictEqual(rows.filter((n) => n.startsWith('Seed')), rows.slice(2).length === 8
        ? ['Seed 1', 'Seed 2', 'Seed 3', 'Seed 4', 'Seed 5', 'Seed 6', 'Seed 7', 'Seed 8'] : [],
      'the seeded rows below the two names');
      log(`  the table: ${rows.join(' | ')}`);
      await page.close();
    });
  } catch (e) {
    failed = true;
    console.error('FAIL:', e.message);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  process.exit(failed ? 1 : 0);
})();
