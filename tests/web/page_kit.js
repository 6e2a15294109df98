// Helpers for the page's browser tests: the phone's and the desk's viewports,
// pages opened with their keys, the canvas read back (status line, gun, the
// round's scene), touches sent through Chromium's input pipeline, rounds
// played to their results, and score files seeded and read as the game writes
// them (ten lines of 43 characters, each a little-endian single).
'use strict';

const { hooks, Keys, canvasRegion, canvasSummary, waitFor, settled, log } = require('./browser');

const PHONE = { width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 1 };
const DESK = { width: 1366, height: 768, deviceScaleFactor: 1 };

// A page at `url` with its keys; `before` runs in it before its own scripts.
async function openPage(browser, url, viewport = DESK, before) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => log('page error:', e.message));
  // The page's own warnings (the sound refused, storage refused) go into the test's log.
  page.on('console', (m) => { if (m.type() === 'warn' && m.text().startsWith('Vostek')) log('page:', m.text()); });
  await page.setViewport(viewport);
  if (before) await page.evaluateOnNewDocument(before);
  await page.goto(url);
  const keys = new Keys(page);
  await keys.init();
  return { page, keys };
}
const statusOf = async (page) => (await canvasRegion(page, 40, 0, 128, 8)).bytes.join(',');
const gunOf = async (page) => (await canvasRegion(page, 120, 150, 80, 50)).bytes.join(',');
const hashOf = async (page) => (await canvasSummary(page)).hash;
const held = (page, source, code) => hooks(page, (h, source, code) => h.input.isHeld(source, code), source, code);

// The share of the pixels of a rectangle of the canvas that are not black:
// the ground under the gun is drawn once the round's scene is up.
async function litShare(page, x, y, w, h) {
  const b = (await canvasRegion(page, x, y, w, h)).bytes;
  let lit = 0;
  for (let i = 0; i < b.length; i += 4) if (b[i] || b[i + 1] || b[i + 2]) lit++;
  return lit / (w * h);
}
// Until the round's scene is up (the status line's bright letters, the ground)
// and its frames run: the scene seen after three more presents. The title's
// picture alone may look like it, but it presents nothing while it waits, and
// the loading screen between them does not.
async function waitForRound(page) {
  const scene = async () => (await canvasSummary(page)).colours >= 32 &&
    (await canvasRegion(page, 40, 0, 128, 8)).bytes.some((b, i) => i % 4 !== 3 && b > 150) &&
    (await litShare(page, 0, 180, 320, 20)) > 0.5;
  let since = null;
  await waitFor('the round', 60000, async () => {
    const presents = await hooks(page, (h) => h.presents);
    if (!(await scene())) {
      since = null;
      return false;
    }
    if (since === null) since = presents;
    return presents >= since + 3;
  });
}
// Until what `read` gives differs from `before`; gives the new value.
async function changed(what, read, before) {
  return waitFor(what, 60000, async () => {
    const now = await read();
    return now !== before ? now : null;
  });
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
  async tap(selector) {
    const p = await this.centre(selector);
    await this.send('touchStart', [p]);
    await this.send('touchEnd', [p]);
  }
}

// Plays the round on to its results screen (a text screen): the gun stays
// where it is until a ground target reaches it, and `press` (Enter) goes on
// whenever the game waits for it.
async function playUntilResults(page, press) {
  const start = Date.now();
  await waitFor('the results screen', 240000, async () => {
    if ((await canvasSummary(page)).grey) return true;
    if (await hooks(page, (h) => h.waitingForEnter)) {
      await press();
      await waitFor('the game to go on', 60000, async () => !(await hooks(page, (h) => h.waitingForEnter)));
    }
    return false;
  }, 100);
  log(`results screen ${((Date.now() - start) / 1000).toFixed(1)} s after the round began`);
}
const typing = (page) => hooks(page, (h) => h.typing);
// Until the game reads the name for the table; `press` goes on past the bonus
// (Enter) where a round's time ran out.
const waitForName = (page, press) => waitFor('the name prompt', 60000, async () => {
  if (await hooks(page, (h) => h.waitingForEnter)) await press();
  return typing(page);
}, 100);
// The name typed and Enter, until the game has taken it.
async function enterName(page, keys, name) {
  await waitForName(page, () => keys.enter());
  await keys.type(name);
  await keys.enter();
  await waitFor('the name to be taken', 60000, async () => !(await typing(page)));
  await settled(page);
}

// --- Score files. ---
const seedLine = (k) => (`Seed ${k}`.padEnd(14) + '01-01-1990' + '  ' + '  50.0%' + ' ' + String(-9000 - k).padStart(9));
// Ten lines scoring -9001 to -9010, so that any round's result takes line 1.
const SEEDED_LINES = Array.from({ length: 10 }, (_, i) => seedLine(i + 1));
function encodeTable(lines, values = {}) {
  const buf = Buffer.alloc(1720);
  lines.forEach((line, row) => {
    for (let col = 0; col < 43; col++) buf.writeFloatLE(line.charCodeAt(col), 4 * (43 * row + col));
  });
  for (const [index, value] of Object.entries(values)) buf.writeFloatLE(value, 4 * Number(index));
  return buf;
}
// The ten lines' character codes, each value rounded as the game rounds it.
function decodeTable(bytes) {
  const buf = Buffer.from(bytes);
  const codes = [];
  for (let i = 0; i < 430; i++) {
    const part = Buffer.alloc(4);
    buf.copy(part, 0, Math.min(4 * i, buf.length), Math.min(4 * i + 4, buf.length));
    const v = part.readFloatLE(0);
    codes.push(Math.round(v) - (Math.abs(v % 1) === 0.5 && Math.round(v) % 2 ? 1 : 0));
  }
  return Array.from({ length: 10 }, (_, r) => codes.slice(43 * r, 43 * r + 43));
}
const text = (codes) => String.fromCharCode(...codes);
const names = (bytes) => (Buffer.from(bytes).length >= 1720 ? decodeTable(bytes).map((r) => text(r.slice(0, 14)).trimEnd()) : []);
// The letters of code page 865 that a Danish name may hold, as themselves.
const DANISH = { 145: 'æ', 155: 'ø', 134: 'å', 146: 'Æ', 157: 'Ø', 143: 'Å' };
const shown = (codes) => codes.map((c) => DANISH[c] || String.fromCharCode(c)).join('');

const scoreFile = (page) => hooks(page, (h) => Array.from(h.module.FS.readFile('/game/vut.HIG')));
const gameFiles = (page) => hooks(page, (h) => h.module.FS.readdir('/game').filter((n) => !n.startsWith('.')).sort());
// Stores `bytes` as the score file of the page's site (the page's program
// running), for the pages opened after it.
async function storeScoreFile(page, bytes) {
  await waitFor('the page to start the game', 60000, async () => (await hooks(page, (h) => h.state)) === 'running');
  await hooks(page, (h, bytes) => new Promise((resolve, reject) => {
    h.module.FS.writeFile('/game/vut.HIG', new Uint8Array(bytes));
    h.module.FS.syncfs(false, (e) => (e ? reject(e) : resolve()));
  }), Array.from(bytes));
}
// The seeded table stored, and the page loaded again with it.
async function seedTable(page) {
  await storeScoreFile(page, encodeTable(SEEDED_LINES));
  await page.reload();
}
// Row `row` (1 to 10) of the page's score file as text.
async function tableLine(page, row) {
  return shown(decodeTable(await scoreFile(page))[row - 1]);
}

module.exports = {
  PHONE, DESK, openPage, statusOf, gunOf, hashOf, held, waitForRound, changed, litShare, box, Touch,
  playUntilResults, typing, waitForName, enterName, seedLine, SEEDED_LINES, encodeTable, decodeTable, text, names,
  shown, scoreFile, gameFiles, storeScoreFile, seedTable, tableLine,
};

// Until the offline copy's worker of the page is active (its statechange), the
// whole site in its cache; gives the site's cache names.
async function offlineCopy(page) {
  await waitFor('the page to ask for its offline copy', 60000, () => hooks(page, (h) => !!h.registration));
  return hooks(page, async (h) => {
    const registration = await h.registration;
    if (!registration) throw new Error('no offline copy was registered');
    const worker = registration.installing || registration.waiting;
    if (!registration.active || worker) {
      await new Promise((resolve, reject) => worker.addEventListener('statechange', () => {
        if (worker.state === 'activated') resolve();
        if (worker.state === 'redundant') reject(new Error('the offline copy could not be made'));
      }));
    }
    return (await caches.keys()).filter((k) => k.startsWith('vostek-'));
  });
}
module.exports.offlineCopy = offlineCopy;
