// The web page in the system's headless Chromium, played with keys as a person
// sends them, the canvas read back. Its cases:
//  whole_game: the title, a round (an arrow turns the gun, Space fires), a
//    ground target reaching the gun, a name with æ, ø and å, N, the farewell;
//    the score table seeded in the browser's storage beforehand, damaged as a
//    cut-off file with values that are not whole numbers; then a reload: the
//    stored table holds the new line, and the next round's results show it;
//  closed_mid_round, closed_after_name: pages closed during a round keep what
//    a closed desktop window keeps;
//  early_card_en, early_card_da, early_card_put_away: a first visit shows the
//    help card before the program has loaded;
//  missing_data_file, damaged_data_file, missing_program: the game's report
//    (or the page's own) on the canvas, never a blank page.
// Usage: node web_test.js SITE_DIR WORK_DIR CASE (screenshots are left in WORK_DIR).
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { runCase } = require('./launcher');
const { hooks, canvasSummary, cardShown, waitFor, waitForState, waitForTitle, settled, still,
        log } = require('./browser');
const { openPage, statusOf, gunOf, changed, waitForRound, playUntilResults, enterName, SEEDED_LINES, seedLine,
        encodeTable, decodeTable, text, shown, scoreFile, gameFiles, storeScoreFile } = require('./page_kit');

const CP865_BYTES = { 'æ': 145, 'ø': 155, 'å': 134 };
const consoleBox = (page) => page.evaluate(() => document.getElementById('console').textContent);

// Puts `bytes` into the browser's storage as the score file of the site at `url`.
async function seedScoreFile(browser, url, bytes) {
  const { page } = await openPage(browser, url);
  await storeScoreFile(page, bytes);
  await page.close();
}

async function wholeGame(t) {
  const { browser, url } = t;
  // Seeding: the game folder in the browser's storage gets a score table whose
  // rows score -9001 to -9010, so the round's result takes row 1. It is cut
  // 2 bytes short, and its first character is 65.4 and its second 64.5, which
  // load as codes 65 and 64 (halves to even).
  await seedScoreFile(browser, url, encodeTable(SEEDED_LINES, { 0: 65.4, 1: 64.5 }).subarray(0, 1718));
  let { page, keys } = await openPage(browser, url);
  assert.strictEqual(await page.title(), 'Vostek');
  await waitForTitle(page);
  await t.shot(page, 'title.png');

  // Alt+Enter: full screen on and off; the game never sees that Enter.
  const fullscreen = () => page.evaluate(() => (document.fullscreenElement ? document.fullscreenElement.id : ''));
  const titleBefore = (await canvasSummary(page)).hash;
  await keys.altEnter();
  await waitFor('full screen', 10000, async () => (await fullscreen()) === 'stage');
  await keys.altEnter();
  await waitFor('the end of full screen', 10000, async () => (await fullscreen()) === '');
  await settled(page);
  assert.ok((await canvasSummary(page)).hash === titleBefore, 'Alt+Enter reached the game');
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'screen', 'the canvas has no focus');
  log('ok: Alt+Enter switched full screen on and off and left the title alone; the canvas has the focus');

  // The round: the status line (row 1) shows; the gun stands at the bottom centre.
  await keys.enter();
  await waitForRound(page);
  const gunBefore = await gunOf(page);
  await keys.press('ArrowLeft', 'ArrowLeft');  // one aim to the left: an upper aim, so ground targets come on
  await changed('the arrow to turn the gun', () => gunOf(page), gunBefore);
  log('ok: Left turned the gun');
  await keys.press('Space', ' ');
  await changed('Space to change the score on the status line', () => statusOf(page), await statusOf(page));
  log('ok: Space changed the status line');
  // The page is taller than the window: arrows and Space must not scroll it.
  await keys.press('ArrowDown', 'ArrowDown');
  await keys.press('Space', ' ');
  await settled(page);
  assert.strictEqual(await page.evaluate(() => window.scrollY), 0, 'the keys scrolled the page');
  await t.shot(page, 'round.png');

  await playUntilResults(page, () => keys.enter());
  await enterName(page, keys, 'Web æøå');
  await t.shot(page, 'table.png');
  await keys.press('KeyN', 'n');
  await waitForState(page, 'ended', 'the end of the game');
  assert.strictEqual(await hooks(page, (h) => h.exitCode), 0);
  await t.shot(page, 'farewell.png');
  const farewell = await canvasSummary(page);
  assert.ok(farewell.grey && farewell.brightest === 255 && farewell.lit > 1000, 'the farewell is not on the canvas');
  const said = await consoleBox(page);
  assert.ok(said.includes('Thanks for using a program from TZR Products.'), 'no farewell in the console box');
  log('ok: the farewell stays on the canvas and is in the console box');
  await page.close();

  // The reload: the table comes from the browser's storage.
  ({ page, keys } = await openPage(browser, url));
  await waitForState(page, 'running');
  const stored = await scoreFile(page);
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
  await waitForRound(page);
  await playUntilResults(page, () => keys.enter());
  await enterName(page, keys, 'Igen');
  await t.shot(page, 'table_after_reload.png');
  await keys.press('KeyN', 'n');
  await waitForState(page, 'ended', 'the end of the second game');
  const again = decodeTable(await scoreFile(page));
  const names = again.slice(0, 2).map((r) => text(r.slice(0, 4)));
  assert.ok(names.includes('Web ') && names.includes('Igen'), `rows 1 and 2: ${names}`);
  log('ok: the second game kept the first line and added its own');
  await page.close();
}

// A page closed in the middle of a round: the desktop game keeps nothing of an
// unfinished round, only the empty score file that start-up creates; the
// storage holds that 0-byte file and nothing else.
async function closedMidRound(t) {
  let { page, keys } = await openPage(t.browser, t.url);
  await waitForTitle(page);
  await keys.enter();
  await waitForRound(page);
  await keys.press('Space', ' ');
  await changed('the shot on the status line', () => statusOf(page), await statusOf(page));
  assert.strictEqual(await hooks(page, (h) => h.state), 'running');
  await page.close();
  ({ page } = await openPage(t.browser, t.url));
  await waitForState(page, 'running');
  assert.deepStrictEqual(await gameFiles(page), ['VUTS2.PIC', 'VUTS20.PIC', 'VUTTRO0.PIC', 'VUTTRO1.PIC',
                                                 'VUTTRO2.PIC', 'VUTTRO3.PIC', 'VUTTRO4.PIC', 'vut.HIG']);
  assert.strictEqual((await scoreFile(page)).length, 0, 'the stored score file is not empty');
  log('ok: a page closed mid-round left the empty score file that start-up made, and nothing else');
  await page.close();
}

// A page closed in the second round, after a name went into the table in the
// first: as a closed desktop window, the table with the name is kept.
async function closedAfterName(t) {
  await seedScoreFile(t.browser, t.url, encodeTable(SEEDED_LINES));
  let { page, keys } = await openPage(t.browser, t.url);
  await waitForTitle(page);
  await keys.enter();
  await waitForRound(page);
  await playUntilResults(page, () => keys.enter());
  await enterName(page, keys, 'Luk');
  await still(page);  // "play again?"
  await keys.press('KeyJ', 'j');  // any key but N plays again
  await waitForRound(page);
  assert.strictEqual(await hooks(page, (h) => h.state), 'running');
  await page.close();
  ({ page } = await openPage(t.browser, t.url));
  await waitForState(page, 'running');
  const rows = decodeTable(await scoreFile(page));
  assert.strictEqual(text(rows[0].slice(0, 14)), 'Luk'.padEnd(14), `row 1: ${JSON.stringify(text(rows[0]))}`);
  for (let r = 1; r < 10; r++) assert.strictEqual(text(rows[r]), seedLine(r), `row ${r + 1}`);
  log('ok: a page closed in the next round kept the name entered before, as a closed window does');
  await page.close();
}

// A first visit shows the help card while the program still loads (its download
// held back here), in the browser's language and with the program's own texts,
// which then keep it up until a click puts it away; put away before the program
// has loaded (`clickEarly`), it stays away and the program goes on past it.
function earlyCard(language, heading, clickEarly) {
  return async (t) => {
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    try {
      const page = await t.browser.newPage();
      await page.evaluateOnNewDocument((l) => Object.defineProperty(navigator, 'language', { get: () => l }), language);
      await page.setRequestInterception(true);
      page.on('request', (r) => (r.url().endsWith('/vostek.wasm') ? held.then(() => r.continue()) : r.continue()));
      await page.goto(t.url);
      const card = () => page.evaluate(async () => {
        const { hooks } = await import(new URL('hooks.js', document.baseURI).href);
        const c = document.getElementById('help-card');
        return { shown: !!c && !c.hidden, text: c ? c.textContent : '', state: hooks.state, presents: hooks.presents,
                 program: (hooks.helpTexts || { card: [] }).card.join('\n') };
      });
      await waitFor(`the card of a first start (${language}) before the program`, 30000, async () => (await card()).shown);
      const early = await card();
      assert.strictEqual(early.state, 'loading', 'the program had not loaded');
      assert.strictEqual(early.presents, 0);
      assert.strictEqual(early.text.split('\n')[0], heading);
      if (clickEarly) {
        await page.click('#help-card');
        assert.ok(!(await card()).shown, 'a click puts the early card away at once');
        release();
        await waitFor('the program to present', 60000, async () => (await card()).presents > 0);
        assert.ok(!(await card()).shown, 'the card put away early stays away');
        await waitForTitle(page);
        log(`ok: a first visit (${language}) shows the card "${heading}" early; put away then, the title follows`);
        return;
      }
      release();
      await waitFor('the program to present', 60000, async () => (await card()).presents > 0);
      const later = await card();
      assert.ok(later.shown, 'the program keeps the card of its first start up');
      assert.strictEqual(later.text, later.program, 'the page showed the program\'s own texts');
      await page.click('#help-card');
      await waitFor('the card to go', 10000, async () => !(await card()).shown);
      log(`ok: a first visit (${language}) shows the card "${heading}" before the program has loaded, the program keeps it`);
    } finally {
      release();
    }
  };
}

// A page whose server folder was changed by `damage`: the canvas must show a report.
function badSite(what, damage, expectText, expectState, expectCode) {
  return async (t) => {
    const copy = await t.copySite(damage);
    const { page } = await openPage(t.browser, copy.url);
    await waitFor(`the page (${what}) to finish`, 60000, async () => {
      // A first start shows the help card; a click puts it away.
      if (await cardShown(page)) await page.click('#help-card').catch(() => {});  // it may have gone meanwhile
      return (await hooks(page, (h) => h.state)) === expectState;
    });
    if (expectCode !== undefined) assert.strictEqual(await hooks(page, (h) => h.exitCode), expectCode);
    assert.ok(!(await cardShown(page)), `${what}: no card over the report`);
    await waitFor(`${what}: the report in the console box`, 10000, async () => (await consoleBox(page)).includes(expectText));
    const s = await canvasSummary(page);
    assert.ok(s.lit > 200 && s.brightest >= 250, `${what}: the canvas shows no report`);
    await t.shot(page, `report_${what.replace(/\W+/g, '_')}.png`);
    log(`ok: ${what}: ${JSON.stringify((await consoleBox(page)).trim().split('\n')[0])} on the canvas`);
  };
}

runCase({
  whole_game: wholeGame,
  closed_mid_round: closedMidRound,
  closed_after_name: closedAfterName,
  early_card_en: earlyCard('en-US', 'VOSTEK - HOW TO PLAY'),
  early_card_da: earlyCard('da-DK', 'VOSTEK - S\u00c5DAN SPILLER DU'),
  early_card_put_away: earlyCard('en-GB', 'VOSTEK - HOW TO PLAY', true),
  missing_data_file: badSite('missing data file', (d) => fs.rmSync(path.join(d, 'game', 'VUTTRO2.PIC')),
                             'File not found in module VUTS22   at address ', 'ended', 255),
  damaged_data_file: badSite('damaged data file', (d) => fs.truncateSync(path.join(d, 'game', 'VUTTRO0.PIC'), 100),
                             'Input past end of file in module VUTS22   at address ', 'ended', 255),
  missing_program: badSite('missing program', (d) => fs.rmSync(path.join(d, 'vostek.wasm')),
                           'Vostek could not start', 'failed'),
});
