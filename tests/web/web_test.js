// The web page in the system's headless Chromium, played with keys as a person
// sends them, the canvas read back:
//  1. a whole game: the title, a round (an arrow turns the gun, Space fires), a
//     ground target reaching the gun, a name with æ, ø and å, N, the farewell;
//     the score table seeded in the browser's storage beforehand, damaged as a
//     cut-off file with values that are not whole numbers;
//  2. a reload: the stored table holds the new line, and the next round's
//     results show it; pages closed during a round keep what a closed desktop
//     window keeps;
//  3. a first visit: the help card before the program has loaded;
//  4. pages whose server lacks a data file, holds a damaged one or lacks the
//     program: the game's report (or the page's own) on the canvas, never a
//     blank page.
// Usage: node web_test.js SITE_DIR WORK_DIR (screenshots are left in WORK_DIR).
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { serve, launch, tempDir, sleep, Keys, canvasRegion, canvasSummary, waitFor, waitForTitle, testFolders, log } = require('./browser');

const { site, work } = testFolders();

// --- The score file: 430 little-endian singles, 43 characters a line, in code
// page 865. ---
const CP865_BYTES = { 'æ': 145, 'ø': 155, 'å': 134 };
function encodeTable(lines, values = {}) {
  const buf = Buffer.alloc(1720);
  lines.forEach((line, row) => {
    for (let col = 0; col < 43; col++) buf.writeFloatLE(line.charCodeAt(col), 4 * (43 * row + col));
  });
  for (const [index, value] of Object.entries(values)) buf.writeFloatLE(value, 4 * Number(index));
  return buf;
}
function decodeTable(bytes) {
  const buf = Buffer.from(bytes);
  const codes = [];
  for (let i = 0; i < 430; i++) {
    const at = 4 * i;
    const part = Buffer.alloc(4);
    buf.copy(part, 0, Math.min(at, buf.length), Math.min(at + 4, buf.length));
    const v = part.readFloatLE(0);
    codes.push(Math.round(v) - (Math.abs(v % 1) === 0.5 && Math.round(v) % 2 ? 1 : 0));
  }
  const rows = [];
  for (let r = 0; r < 10; r++) rows.push(codes.slice(43 * r, 43 * r + 43));
  return rows;
}
const text = (codes) => String.fromCharCode(...codes);
// For the log: the letters of the name in code page 865.
const shown = (codes) => codes.map((c) => ({ 145: 'æ', 155: 'ø', 134: 'å' })[c] || String.fromCharCode(c)).join('');
const seedLine = (k) => (`Seed ${k}`.padEnd(14) + '01-01-1990' + '  ' + '  50.0%' + ' ' + String(-9000 - k).padStart(9));

const SEEDED_LINES = Array.from({ length: 10 }, (_, i) => seedLine(i + 1));

// Puts `bytes` into the browser's storage as the score file of the site at `url`.
async function seedScoreFile(browser, url, bytes) {
  const { page } = await openPage(browser, url);
  await waitFor('the page to start the game', 30000, async () => (await state(page)) === 'running');
  await page.evaluate((bytes) => new Promise((resolve, reject) => {
    Module.FS.writeFile('/game/vut.HIG', new Uint8Array(bytes));
    Module.FS.syncfs(false, (e) => (e ? reject(e) : resolve()));
  }), Array.from(bytes));
  await page.close();
}

async function readGameFile(page, name) {
  return page.evaluate((name) => Array.from(Module.FS.readFile('/game/' + name)), name);
}

async function shot(page, name) {
  const file = path.join(work, name);
  await page.screenshot({ path: file });
  log(`screenshot ${file}`);
}

async function openPage(browser, url) {
  const page = await browser.newPage();
  const consoleLines = [];
  page.on('console', (m) => consoleLines.push(m.text()));
  page.on('pageerror', (e) => log('page error:', e.message));
  await page.goto(url);
  const keys = new Keys(page);
  await keys.init();
  return { page, keys, consoleLines };
}

const state = (page) => page.evaluate(() => window.vostekState);
const consoleBox = (page) => page.evaluate(() => document.getElementById('console').textContent);

// Presses Enter until the text screen of the results shows: Enter is ignored
// during play and ends the wait once a ground target has reached the gun.
async function playUntilResults(page, keys) {
  const start = Date.now();
  await waitFor('the results screen', 200000, async () => {
    await keys.enter();
    await sleep(700);
    return (await canvasSummary(page)).grey;
  }, 0);
  log(`results screen ${((Date.now() - start) / 1000).toFixed(1)} s after the round began`);
}

async function wholeGame(browser, url) {
  // Seeding: the game folder in the browser's storage gets a score table whose
  // rows score -9001 to -9010, so the round's result takes row 1. It is cut
  // 2 bytes short, and its first character is 65.4 and its second 64.5, which
  // load as codes 65 and 64 (halves to even).
  await seedScoreFile(browser, url,
                      encodeTable(SEEDED_LINES, { 0: 65.4, 1: 64.5 }).subarray(0, 1718));
  let { page, keys } = await openPage(browser, url);
  assert.strictEqual(await page.title(), 'Vostek');
  await waitForTitle(page);
  await shot(page, 'title.png');

  // Alt+Enter: full screen on and off; the game never sees that Enter.
  const fullscreen = () => page.evaluate(() => (document.fullscreenElement ? document.fullscreenElement.id : ''));
  const titleBefore = (await canvasSummary(page)).hash;
  await keys.altEnter();
  await waitFor('full screen', 5000, async () => (await fullscreen()) === 'stage');
  await keys.altEnter();
  await waitFor('the end of full screen', 5000, async () => (await fullscreen()) === '');
  await sleep(500);
  assert.ok((await canvasSummary(page)).hash === titleBefore, 'Alt+Enter reached the game');
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'screen', 'the canvas has no focus');
  log('ok: Alt+Enter switched full screen on and off and left the title alone; the canvas has the focus');

  // The round: the status line (row 1) shows; the gun stands at the bottom centre.
  await keys.enter();
  const statusOf = async () => (await canvasRegion(page, 40, 0, 128, 8)).bytes.join(',');   // "Point : ..."
  const gunOf = async () => (await canvasRegion(page, 120, 150, 80, 50)).bytes.join(',');
  // The round is up when the status line's bright letters and the scene show.
  await waitFor('the round', 15000, async () =>
    (await canvasSummary(page)).colours >= 32 &&
    (await canvasRegion(page, 40, 0, 128, 8)).bytes.some((b, i) => i % 4 !== 3 && b > 150));
  await sleep(300);
  const gunBefore = await gunOf();
  await keys.press('ArrowLeft', 'ArrowLeft');  // one aim to the left: an upper aim, so ground targets come on
  await sleep(300);
  assert.ok((await gunOf()) !== gunBefore, 'the arrow did not turn the gun');
  log('ok: Left turned the gun');
  const statusBefore = await statusOf();
  await keys.press('Space', ' ');
  await sleep(300);
  assert.ok((await statusOf()) !== statusBefore, 'Space did not change the score on the status line');
  log('ok: Space changed the status line');
  // The page is taller than the window: arrows and Space must not scroll it.
  await keys.press('ArrowDown', 'ArrowDown');
  await keys.press('Space', ' ');
  await sleep(200);
  assert.strictEqual(await page.evaluate(() => window.scrollY), 0, 'the keys scrolled the page');
  await shot(page, 'round.png');

  await playUntilResults(page, keys);
  await sleep(500);
  await keys.type('Web æøå');
  await keys.enter();
  await sleep(1000);
  await shot(page, 'table.png');
  await keys.press('KeyN', 'n');
  await waitFor('the end of the game', 10000, async () => (await state(page)) === 'ended');
  assert.strictEqual(await page.evaluate(() => window.vostekExitCode), 0);
  await sleep(300);
  await shot(page, 'farewell.png');
  const farewell = await canvasSummary(page);
  assert.ok(farewell.grey && farewell.brightest === 255 && farewell.lit > 1000, 'the farewell is not on the canvas');
  const said = await consoleBox(page);
  assert.ok(said.includes('Thanks for using a program from TZR Products.'), 'no farewell in the console box');
  log('ok: the farewell stays on the canvas and is in the console box');
  await page.close();

  // The reload: the table comes from the browser's storage.
  ({ page, keys } = await openPage(browser, url));
  await waitFor('the page to start the game', 30000, async () => (await state(page)) === 'running');
  const stored = await readGameFile(page, 'vut.HIG');
  assert.strictEqual(stored.length, 1720, 'the stored score file is not 1720 bytes');
  const rows = decodeTable(stored);
  const name = rows[0].slice(0, 14);
  const expected = [...'Web '].map((c) => c.charCodeAt(0)).concat([CP865_BYTES['æ'], CP865_BYTES['ø'], CP865_BYTES['å']]);
  assert.deepStrictEqual(name, expected.concat(Array(14 - expected.length).fill(32)), `row 1 name ${name}`);
  const today = new Date();
  const dd = String(today.getDate()).padStart(2, '0'), mm = String(today.getMonth() + 1).padStart(2, '0');
  assert.strictEqual(text(rows[0].slice(14, 24)), `${dd}-${mm}-${today.getFullYear()}`);
  assert.strictEqual(text(rows[1]), 'A@' + seedLine(1).slice(2), 'row 2 is not the seeded row 1 as loaded');
  for (let r = 2; r < 10; r++) assert.strictEqual(text(rows[r]), seedLine(r), `row ${r + 1}`);
  log(`ok: after a reload the stored table holds ${JSON.stringify(shown(rows[0]))} in row 1 and the seeded rows below`);

  // The next round's results show the stored line on the canvas.
  await waitForTitle(page);
  await keys.enter();
  await sleep(1500);
  await playUntilResults(page, keys);
  await sleep(500);
  await keys.type('Igen');
  await keys.enter();
  await sleep(1000);
  await shot(page, 'table_after_reload.png');
  await keys.press('KeyN', 'n');
  await waitFor('the end of the second game', 10000, async () => (await state(page)) === 'ended');
  const again = decodeTable(await readGameFile(page, 'vut.HIG'));
  const names = again.slice(0, 2).map((r) => text(r.slice(0, 4)));
  assert.ok(names.includes('Web ') && names.includes('Igen'), `rows 1 and 2: ${names}`);
  log('ok: the second game kept the first line and added its own');
  await page.close();
}

// A page closed in the middle of a round, in storage of its own: the desktop
// game keeps nothing of an unfinished round, only the empty score file that
// start-up creates; the storage holds that 0-byte file and nothing else.
async function closedMidRound(browser) {
  const server = await serve(site);
  try {
    let { page, keys } = await openPage(browser, server.url);
    await waitForTitle(page);
    await keys.enter();
    await sleep(2000);
    await keys.press('Space', ' ');
    await sleep(300);
    assert.strictEqual(await state(page), 'running');
    await page.close();
    ({ page } = await openPage(browser, server.url));
    await waitFor('the page to start the game', 30000, async () => (await state(page)) === 'running');
    const files = await page.evaluate(() => Module.FS.readdir('/game').filter((n) => !n.startsWith('.')).sort());
    assert.deepStrictEqual(files, ['VUTS2.PIC', 'VUTS20.PIC', 'VUTTRO0.PIC', 'VUTTRO1.PIC', 'VUTTRO2.PIC',
                                   'VUTTRO3.PIC', 'VUTTRO4.PIC', 'vut.HIG']);
    assert.strictEqual((await readGameFile(page, 'vut.HIG')).length, 0, 'the stored score file is not empty');
    log('ok: a page closed mid-round left the empty score file that start-up made, and nothing else');
    await page.close();
  } finally {
    server.close();
  }
}

// A page closed in the second round, after a name went into the table in the
// first: as a closed desktop window, the table with the name is kept.
async function closedAfterName(browser) {
  const server = await serve(site);
  try {
    await seedScoreFile(browser, server.url, encodeTable(SEEDED_LINES));
    let { page, keys } = await openPage(browser, server.url);
    await waitForTitle(page);
    await keys.enter();
    await sleep(2000);
    await playUntilResults(page, keys);
    await sleep(500);
    await keys.type('Luk');
    await keys.enter();
    await sleep(1000);
    await keys.press('KeyJ', 'j');  // any key but N plays again
    await waitFor('the second round', 15000, async () => (await canvasSummary(page)).colours >= 32);
    await sleep(1000);
    assert.strictEqual(await state(page), 'running');
    await page.close();
    ({ page } = await openPage(browser, server.url));
    await waitFor('the page to start the game', 30000, async () => (await state(page)) === 'running');
    const rows = decodeTable(await readGameFile(page, 'vut.HIG'));
    assert.strictEqual(text(rows[0].slice(0, 14)), 'Luk'.padEnd(14), `row 1: ${JSON.stringify(text(rows[0]))}`);
    for (let r = 1; r < 10; r++) assert.strictEqual(text(rows[r]), seedLine(r), `row ${r + 1}`);
    log('ok: a page closed in the next round kept the name entered before, as a closed window does');
    await page.close();
  } finally {
    server.close();
  }
}

// A first visit shows the help card while the program still loads (its download
// held back here), in the browser's language and with the program's own texts,
// which then keep it up until a click puts it away; put away before the program
// has loaded (`clickEarly`), it stays away and the program goes on past it.
async function earlyCard(browser, language, heading, clickEarly) {
  const server = await serve(site);  // a port of its own: nothing kept yet
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument((l) => Object.defineProperty(navigator, 'language', { get: () => l }), language);
    await page.setRequestInterception(true);
    page.on('request', (r) => (r.url().endsWith('/vostek.wasm') ? held.then(() => r.continue()) : r.continue()));
    await page.goto(server.url);
    const card = () => page.evaluate(() => {
      const c = document.getElementById('help-card');
      return { shown: !!c && !c.hidden, text: c ? c.textContent : '', state: window.vostekState,
               presents: window.vostekPresents || 0, program: (window.vostekHelpTexts || { card: [] }).card.join('\n') };
    });
    await waitFor(`the card of a first start (${language}) before the program`, 10000, async () => (await card()).shown);
    const early = await card();
    assert.strictEqual(early.state, 'loading', 'the program had not loaded');
    assert.strictEqual(early.presents, 0);
    assert.strictEqual(early.text.split('\n')[0], heading);
    if (clickEarly) {
      await page.click('#help-card');
      assert.ok(!(await card()).shown, 'a click puts the early card away at once');
      release();
      await waitFor('the program to present', 30000, async () => (await card()).presents > 0);
      assert.ok(!(await card()).shown, 'the card put away early stays away');
      await waitForTitle(page);
      log(`ok: a first visit (${language}) shows the card "${heading}" early; put away then, the title follows`);
      await page.close();
      return;
    }
    release();
    await waitFor('the program to present', 30000, async () => (await card()).presents > 0);
    const later = await card();
    assert.ok(later.shown, 'the program keeps the card of its first start up');
    assert.strictEqual(later.text, later.program, 'the page showed the program\'s own texts');
    await page.click('#help-card');
    await waitFor('the card to go', 5000, async () => !(await card()).shown);
    log(`ok: a first visit (${language}) shows the card "${heading}" before the program has loaded, the program keeps it`);
    await page.close();
  } finally {
    release();
    server.close();
  }
}

// A page whose server folder was changed by `damage`: the canvas must show a report.
async function badSite(browser, what, damage, expectText, expectState, expectCode) {
  const copy = tempDir('vostek-site-');
  fs.cpSync(site, copy, { recursive: true });
  damage(copy);
  const server = await serve(copy);
  try {
    const { page } = await openPage(browser, server.url);
    await waitFor(`the page (${what}) to finish`, 30000, async () => {
      // A first start shows the help card; a click puts it away.
      if (await page.evaluate(() => { const c = document.getElementById('help-card'); return !!c && !c.hidden; })) {
        await page.click('#help-card').catch(() => {});  // it may have gone meanwhile
      }
      return (await state(page)) === expectState;
    });
    if (expectCode !== undefined) assert.strictEqual(await page.evaluate(() => window.vostekExitCode), expectCode);
    assert.ok(await page.evaluate(() => document.getElementById('help-card').hidden), `${what}: no card over the report`);
    await sleep(300);
    const said = await consoleBox(page);
    assert.ok(said.includes(expectText), `${what}: the console box says ${JSON.stringify(said)}`);
    const s = await canvasSummary(page);
    assert.ok(s.lit > 200 && s.brightest >= 250, `${what}: the canvas shows no report`);
    const file = `report_${what.replace(/\W+/g, '_')}.png`;
    await shot(page, file);
    log(`ok: ${what}: ${JSON.stringify(said.trim().split('\n')[0])} on the canvas`);
    await page.close();
  } finally {
    server.close();
    fs.rmSync(copy, { recursive: true, force: true });
  }
}

(async () => {
  const profile = tempDir('vostek-chromium-');
  const browser = await launch(profile);
  const server = await serve(site);
  let failed = false;
  try {
    await wholeGame(browser, server.url);
    await closedMidRound(browser);
    await closedAfterName(browser);
    await earlyCard(browser, 'en-US', 'VOSTEK - HOW TO PLAY');
    await earlyCard(browser, 'da-DK', 'VOSTEK - S\u00c5DAN SPILLER DU');
    await earlyCard(browser, 'en-GB', 'VOSTEK - HOW TO PLAY', true);
    // Each damaged site is served on its own port, so it has its own storage.
    await badSite(browser, 'missing data file', (d) => fs.rmSync(path.join(d, 'game', 'VUTTRO2.PIC')),
                  'File not found in module VUTS22   at address ', 'ended', 255);
    await badSite(browser, 'damaged data file',
                  (d) => fs.truncateSync(path.join(d, 'game', 'VUTTRO0.PIC'), 100),
                  'Input past end of file in module VUTS22   at address ', 'ended', 255);
    await badSite(browser, 'missing program', (d) => fs.rmSync(path.join(d, 'vostek.wasm')),
                  'Vostek could not start', 'failed');
  } catch (e) {
    failed = true;
    console.error('FAIL:', e.message);
  } finally {
    server.close();
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  process.exit(failed ? 1 : 0);
})();
