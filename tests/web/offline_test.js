// The web page offline and without storage, in the system's headless Chromium:
//  1. after one visit the page starts with the network gone, with its table; a
//     damaged cache gives the page from the network; a new build waits while a
//     page of the old one is open, then replaces it whole;
//  2. storage refused: the game plays and the page says the table is not kept.
// Usage: node offline_test.js SITE_DIR WORK_DIR (screenshots are left in WORK_DIR).
'use strict';

const assert = require('assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { serve, launch, tempDir, Keys, waitFor, waitForTitle, testFolders, log } = require('./browser');

const { site, work } = testFolders();
const { DESK, openPage, shot, state, waitForRound, setWork } = require('./page_kit');
setWork(work);

// --- 1. Offline. ---
async function offline(browser) {
  const server = await serve(site);
  try {
    let { page } = await openPage(browser, server.url, DESK);
    await waitFor('the page to start the game', 30000, async () => (await state(page)) === 'running');
    await waitFor('the offline copy', 30000, () => page.evaluate(async () =>
      (await navigator.serviceWorker.getRegistration()) && (await caches.keys()).some((k) => k.startsWith('vostek-')) &&
      !!(await navigator.serviceWorker.getRegistration()).active));
    // The table of this visit: a line written now.
    await page.evaluate(() => new Promise((resolve, reject) => {
      const b = new Uint8Array(1720);
      const v = new DataView(b.buffer);
      for (let i = 0; i < 430; i++) v.setFloat32(4 * i, 'Kept offline'.charCodeAt(i % 43) || 32, true);
      Module.FS.writeFile('/game/vut.HIG', b);
      Module.FS.syncfs(false, (e) => (e ? reject(e) : resolve()));
    }));
    await page.close();
    server.close();
    ({ page } = await openPage(browser, 'about:blank', DESK));
    await page.setOfflineMode(true);
    await page.goto(server.url);
    await waitForTitle(page);
    const kept = await page.evaluate(() => String.fromCharCode(...[...Array(12).keys()].map((i) =>
      new DataView(Module.FS.readFile('/game/vut.HIG').buffer).getFloat32(4 * i, true))));
    assert.strictEqual(kept, 'Kept offline', 'the table was not kept offline');
    const keys = new Keys(page);
    await keys.init();
    await keys.enter();
    await waitForRound(page);
    await shot(page, 'offline_round.png');
    log('ok: with the network gone the page started the game from its offline copy, with the table kept');
    await page.close();
  } finally {
    server.close();
  }
}

// A cache with a file gone: the page comes from the network, whole.
async function damagedCache(browser) {
  const server = await serve(site);
  try {
    let { page } = await openPage(browser, server.url, DESK);
    await waitFor('the offline copy', 30000, () => page.evaluate(async () =>
      !!((await navigator.serviceWorker.getRegistration()) || {}).active && (await caches.keys()).length > 0));
    await page.evaluate(async () => {
      const cache = await caches.open((await caches.keys())[0]);
      await cache.delete('vostek.wasm');
    });
    await page.reload();
    await waitForTitle(page);
    assert.strictEqual(await page.evaluate(async () => (await caches.keys()).length), 0, 'the damaged cache was kept');
    log('ok: a damaged cache was dropped and the page came from the network');
    await page.close();
  } finally {
    server.close();
  }
}

// A new build on the server: a page open while it comes keeps the old build
// whole; once no old page is open the new build takes over, and the old
// cache goes.
async function newBuild(browser) {
  const copy = tempDir('vostek-site-');
  fs.cpSync(site, copy, { recursive: true });
  const server = await serve(copy);
  const cacheNames = (page) => page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('vostek-')));
  const styleOf = (page) => page.evaluate(async () => (await (await fetch('page.css')).text()).includes('new build'));
  try {
    let { page } = await openPage(browser, server.url, DESK);
    await waitFor('the offline copy', 30000, () => page.evaluate(async () =>
      !!((await navigator.serviceWorker.getRegistration()) || {}).active && (await caches.keys()).length > 0));
    const [oldCache] = await cacheNames(page);
    // The next build: another style, its list and cache name written as the build writes them.
    fs.appendFileSync(path.join(copy, 'page.css'), '/* new build */\n');
    const files = [...fs.readFileSync(path.join(copy, 'sw.js'), 'utf8').matchAll(/^ {2}'([^']+)': '/gm)].map((m) => m[1]);
    const web = path.join(__dirname, '..', '..', 'web');
    execFileSync('cmake', [`-DSITE=${copy}`, `-DFILES=${files.join(';')}`, '-DVERSION=test',
                           `-DTEMPLATE=${path.join(web, 'sw.js.in')}`, '-P', path.join(web, 'service_worker.cmake')]);
    await page.reload();
    await waitForTitle(page);
    await waitFor('the new build to install', 30000, async () => (await cacheNames(page)).length === 2);
    assert.strictEqual(await styleOf(page), false, 'a page of the old build got a file of the new one');
    await page.close();
    ({ page } = await openPage(browser, server.url, DESK));
    await waitFor('the new build to take over', 30000, async () => {
      const names = await cacheNames(page);
      return names.length === 1 && names[0] !== oldCache;
    });
    await page.reload();
    await waitForTitle(page);
    assert.strictEqual(await styleOf(page), true, 'the new build did not take over');
    log(`ok: a new build waited while a page of the old one was open, then replaced ${oldCache} whole`);
    await page.close();
  } finally {
    server.close();
    fs.rmSync(copy, { recursive: true, force: true });
  }
}

// --- 2. Storage refused. ---
async function storageRefused(browser) {
  const server = await serve(site);
  try {
    const { page, keys } = await openPage(browser, server.url, DESK, () => {
      // A private window that refuses both the database and the quick copy.
      Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('refused', 'SecurityError'); } });
      Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('refused', 'SecurityError'); } });
    });
    await waitForTitle(page);
    const notice = await page.$eval('#notice', (n) => (n.hidden ? '' : n.textContent));
    assert.ok(notice.includes('cannot be kept'), `the page says ${JSON.stringify(notice)}`);
    await keys.enter();
    await waitForRound(page);
    await shot(page, 'storage_refused.png');
    log('ok: with storage refused the game plays and the page says the table cannot be kept');
    await page.close();
  } finally {
    server.close();
  }
}
(async () => {
  const profile = tempDir('vostek-chromium-');
  const browser = await launch(profile);
  let failed = false;
  try {
    await offline(browser);
    await damagedCache(browser);
    await newBuild(browser);
    await storageRefused(browser);
  } catch (e) {
    failed = true;
    console.error('FAIL:', e.stack || e.message);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  process.exit(failed ? 1 : 0);
})();
