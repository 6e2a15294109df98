// The web page offline and without storage, in the system's headless Chromium,
// the site served as ./play.sh --web serves it. Its cases:
//  offline_round: after one visit at the folder's address the server goes
//    away and the network with it: a reload starts the game from its offline
//    copy, with its table, and a round is played there;
//  damaged_cache: a cache with a file gone gives the page from the network;
//  new_build: a new build waits while a page of the old one is open, then
//    replaces it whole;
//  storage_refused: the game plays and the page says the table is not kept.
// Usage: node offline_test.js SITE_DIR WORK_DIR CASE (screenshots are left in WORK_DIR).
'use strict';

const assert = require('assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { runCase } = require('./launcher');
const { hooks, waitFor, waitForTitle, log } = require('./browser');
const { DESK, openPage, waitForRound, playUntilResults, offlineCopy, storeScoreFile, scoreFile, names,
        encodeTable } = require('./page_kit');

async function offlineRound(t) {
  const server = await t.serve(t.site);
  const { page, keys } = await openPage(t.browser, server.url, DESK);
  await offlineCopy(page);
  // The table of this visit: a line written now.
  await storeScoreFile(page, encodeTable(['Kept offline'.padEnd(14) + '01-01-1990    50.0%        42']));
  server.close();
  await page.setOfflineMode(true);
  assert.ok(page.url().endsWith('/index.html'), `the page's address is ${page.url()}`);
  await page.reload();
  await waitForTitle(page);
  assert.strictEqual(await page.evaluate(() => !!navigator.serviceWorker.controller), true, 'not from the offline copy');
  assert.strictEqual(names(await scoreFile(page))[0], 'Kept offline', 'the table was not kept offline');
  await keys.enter();
  await waitForRound(page);
  await t.shot(page, 'offline_round.png');
  await playUntilResults(page, () => keys.enter());
  await t.shot(page, 'offline_results.png');
  log('ok: with the server and the network gone the reload started the game from its offline copy, with the ' +
      'table kept, and a round was played to its results');
}

// A cache with a file gone: the page comes from the network, whole.
async function damagedCache(t) {
  const { page } = await openPage(t.browser, t.url, DESK);
  const [cache] = await offlineCopy(page);
  await page.evaluate(async (name) => (await caches.open(name)).delete('vostek.wasm'), cache);
  await page.reload();
  await waitForTitle(page);
  assert.deepStrictEqual(await page.evaluate(async () => caches.keys()), [], 'the damaged cache was kept');
  log('ok: a damaged cache was dropped and the page came from the network');
}

// A new build on the server: a page open while it comes keeps the old build
// whole; once no old page is open the new build takes over, and the old
// cache goes.
async function newBuild(t) {
  const copy = await t.copySite();
  const cacheNames = (page) => page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('vostek-')));
  const styleOf = (page) => page.evaluate(async () => (await (await fetch('page.css')).text()).includes('new build'));
  let { page } = await openPage(t.browser, copy.url, DESK);
  const [oldCache] = await offlineCopy(page);
  // The next build: another style, its list and cache name written as the build writes them.
  fs.appendFileSync(path.join(copy.folder, 'page.css'), '/* new build */\n');
  const sw = fs.readFileSync(path.join(copy.folder, 'sw.js'), 'utf8');
  const files = Object.keys(JSON.parse(sw.match(/JSON\.parse\('([^']*)'\)/)[1]));
  const web = path.join(__dirname, '..', '..', 'web');
  execFileSync('cmake', [`-DSITE=${copy.folder}`, `-DFILES=${files.join(';')}`, '-DVERSION=test',
                         `-DTEMPLATE=${path.join(web, 'sw.js.in')}`, '-P', path.join(web, 'service_worker.cmake')]);
  await page.reload();
  await waitForTitle(page);
  await waitFor('the new build to install', 60000, async () => (await cacheNames(page)).length === 2);
  assert.strictEqual(await styleOf(page), false, 'a page of the old build got a file of the new one');
  // A page of the server outside the game's page: it sees the new build's
  // worker take over once the old page is closed.
  const { page: observer } = await openPage(t.browser, copy.url + 'no-such-page', DESK);
  const activated = observer.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration('index.html');
    const worker = registration.installing || registration.waiting;
    if (!worker) throw new Error('no new build waits');
    await new Promise((resolve) => worker.addEventListener('statechange', () => {
      if (worker.state === 'activated') resolve();
    }));
    return (await caches.keys()).filter((k) => k.startsWith('vostek-'));
  });
  await page.close();
  const after = await activated;
  assert.strictEqual(after.length, 1, `caches ${after}`);
  assert.notStrictEqual(after[0], oldCache, 'the old cache stayed');
  ({ page } = await openPage(t.browser, copy.url + 'index.html', DESK));
  await waitForTitle(page);
  assert.strictEqual(await styleOf(page), true, 'the new build did not take over');
  log(`ok: a new build waited while a page of the old one was open, then replaced ${oldCache} whole`);
}

// Storage refused: the game plays, and the page says the table is not kept.
async function storageRefused(t) {
  const { page, keys } = await openPage(t.browser, t.url, DESK, () => {
    // A private window that refuses both the database and the quick copy.
    Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('refused', 'SecurityError'); } });
    Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('refused', 'SecurityError'); } });
  });
  await waitForTitle(page);
  const notice = await page.$eval('#notice', (n) => (n.hidden ? '' : n.textContent));
  assert.ok(notice.includes('cannot be kept'), `the page says ${JSON.stringify(notice)}`);
  await keys.enter();
  await waitForRound(page);
  assert.strictEqual(await hooks(page, (h) => h.state), 'running');
  await t.shot(page, 'storage_refused.png');
  log('ok: with storage refused the game plays and the page says the table cannot be kept');
}

runCase({ offline_round: offlineRound, damaged_cache: damagedCache, new_build: newBuild,
          storage_refused: storageRefused });
