// Helpers for the page's browser tests away from a desktop keyboard: the
// phone's and the desk's viewports, pages opened with their keys, screenshots,
// the canvas read back (status line, gun, the round's scene), touches sent
// through Chromium's input pipeline, and the score table seeded and read.
'use strict';

const path = require('path');
const { sleep, Keys, canvasRegion, canvasSummary, waitFor, log } = require('./browser');
let work = '.';
// Screenshots go into `folder`.
function setWork(folder) { work = folder; }

const PHONE = { width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 1 };
const DESK = { width: 1366, height: 768, deviceScaleFactor: 1 };

async function openPage(browser, url, viewport, before) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => log('page error:', e.message));
  await page.setViewport(viewport);
  if (before) await page.evaluateOnNewDocument(before);
  await page.goto(url);
  const keys = new Keys(page);
  await keys.init();
  return { page, keys };
}
async function shot(page, name) {
  const file = path.join(work, name);
  await page.screenshot({ path: file });
  log(`screenshot ${file}`);
}
const state = (page) => page.evaluate(() => window.vostekState);
const statusOf = async (page) => (await canvasRegion(page, 40, 0, 128, 8)).bytes.join(',');
const gunOf = async (page) => (await canvasRegion(page, 120, 150, 80, 50)).bytes.join(',');
const hashOf = async (page) => (await canvasSummary(page)).hash;
async function waitForRound(page) {
  await waitFor('the round', 15000, async () =>
    (await canvasSummary(page)).colours >= 32 &&
    (await canvasRegion(page, 40, 0, 128, 8)).bytes.some((b, i) => i % 4 !== 3 && b > 150) &&
    (await litShare(page, 0, 180, 320, 20)) > 0.5);
  await sleep(300);
}
// The share of the pixels of a rectangle of the canvas that are not black:
// the ground under the gun is drawn once the round's scene is up.
async function litShare(page, x, y, w, h) {
  const b = (await canvasRegion(page, x, y, w, h)).bytes;
  let lit = 0;
  for (let i = 0; i < b.length; i += 4) if (b[i] || b[i + 1] || b[i + 2]) lit++;
  return lit / (w * h);
}
async function box(page, selector) {
  return page.$eval(selector, (el) => { const r = el.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; });
}

// Touches through Chromium's input pipeline: `points` are the fingers down now.
class Touch {
  constructor(page) { this.page = page; }
  async init() { this.cdp = await this.page.createCDPSession(); }
  async send(type, points) {
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: p.id ?? i })) });
  }
  async centre(selector) { const b = await box(this.page, selector); return { x: b.x + b.w / 2, y: b.y + b.h / 2 }; }
  async tap(selector, holdMs = 60) {
    const p = await this.centre(selector);
    await this.send('touchStart', [p]);
    await sleep(holdMs);
    await this.send('touchEnd', [p]);
  }
}

// Presses Enter (by `press`) until the results screen (a text screen) shows.
async function playUntilResults(page, press) {
  const start = Date.now();
  await waitFor('the results screen', 200000, async () => {
    await press();
    await sleep(700);
    return (await canvasSummary(page)).grey;
  }, 0);
  log(`results screen ${((Date.now() - start) / 1000).toFixed(1)} s after the round began`);
}

// Row `row` (1 to 10) of the score file as its 43 character codes.
async function tableCodes(page, row) {
  return page.evaluate((row) => {
    const b = Module.FS.readFile('/game/vut.HIG');
    const v = new DataView(b.buffer, b.byteOffset, b.byteLength);
    const out = [];
    for (let c = 0; c < 43; c++) out.push(Math.round(v.getFloat32(4 * (43 * (row - 1) + c), true)));
    return out;
  }, row);
}

// The score file's first row's name as codes.
async function firstName(page) {
  return (await tableCodes(page, 1)).slice(0, 14);
}

// Row `row` (1 to 10) of the score file as text: its 43 characters, the
// letters of code page 865 that a Danish name may hold as themselves.
async function tableLine(page, row) {
  const DANISH = { 145: 'æ', 155: 'ø', 134: 'å', 146: 'Æ', 157: 'Ø', 143: 'Å' };
  return (await tableCodes(page, row)).map((c) => DANISH[c] || String.fromCharCode(c)).join('');
}

// Stores a score table whose ten rows score -9001 to -9010 (so that any
// round's result takes row 1) and loads the page again.
async function seedTable(page) {
  await waitFor('the page to start the game', 30000, async () => (await state(page)) === 'running');
  await page.evaluate(() => new Promise((resolve, reject) => {
    const b = new Uint8Array(1720);
    const v = new DataView(b.buffer);
    for (let r = 0; r < 10; r++) {
      const line = `Seed ${r + 1}`.padEnd(14) + '01-01-1990' + '  ' + '  50.0%' + ' ' + String(-9001 - r).padStart(9);
      for (let c = 0; c < 43; c++) v.setFloat32(4 * (43 * r + c), line.charCodeAt(c), true);
    }
    Module.FS.writeFile('/game/vut.HIG', b);
    Module.FS.syncfs(false, (e) => (e ? reject(e) : resolve()));
  }));
  await page.reload();
}

module.exports = {
  PHONE, DESK, openPage, shot, state, statusOf, gunOf, hashOf, waitForRound, litShare, box, Touch,
  playUntilResults, firstName, tableLine, seedTable, setWork,
};
