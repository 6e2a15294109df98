// The browser tests' readers and keys: the page's hooks (web/hooks.js), key
// events as a keyboard sends them, the canvas read back, and waits for what
// the game and the page do (their own signals, or a picture), never for a
// guessed time.
'use strict';

const { serve, launch, tempDir, log } = require('./launcher');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Runs `fn(hooks, ...args)` in the page with its hooks object, and gives back
// what it returns. `fn` runs in the page: it sees only its arguments.
function hooks(page, fn, ...args) {
  return page.evaluate(async (source, args) => {
    const { hooks } = await import(new URL('hooks.js', document.baseURI).href);
    return (0, eval)(`(${source})`)(hooks, ...args);
  }, fn.toString(), args);
}

// Polls `test` until it gives a truthy value, which it returns; fails after
// `timeoutMs`, a bound for a fault, never the wait itself.
async function waitFor(what, timeoutMs, test, stepMs = 50) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(stepMs);
  }
}

const state = (page) => hooks(page, (h) => h.state);
const waitForState = (page, wanted, what = `the page to be ${wanted}`) =>
  waitFor(what, 60000, async () => (await state(page)) === wanted);

// Until the game has taken every key queued and slept `count` more times: what
// the keys did is then on the canvas.
async function settled(page, count = 3) {
  const start = await hooks(page, (h) => h.wakes);
  await waitFor('the game to take its keys', 60000, () =>
    hooks(page, (h, start, count) => !h.input.pending() && h.wakes >= start + count, start, count));
}

// Until the game waits with a picture that stands still: it slept `count`
// times and presented nothing meanwhile.
async function still(page, count = 6) {
  let from = null;
  await waitFor('the picture to stand still', 120000, async () => {
    const now = await hooks(page, (h) => ({ presents: h.presents, wakes: h.wakes }));
    if (!from || now.presents !== from.presents) {
      from = now;
      return false;
    }
    return now.wakes >= from.wakes + count;
  });
}

// Key events as a keyboard sends them (Chromium's input pipeline, so the page
// sees real KeyboardEvents with code and key), also for letters of layouts
// other than the US one. A press holds its key for `holdMs`, as a finger does.
class Keys {
  constructor(page) { this.page = page; }
  async init() { this.cdp = await this.page.createCDPSession(); }
  // `modifiers`: CDP's bit set (1 Alt, 2 Ctrl, 4 Meta, 8 Shift).
  async down(code, key, text, modifiers = 0) {
    await this.cdp.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', code, key, modifiers,
                                                     text: text || undefined, unmodifiedText: text || undefined,
                                                     windowsVirtualKeyCode: VIRTUAL[code] || 0 });
  }
  async up(code, key, modifiers = 0) {
    await this.cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', code, key, modifiers,
                                                     windowsVirtualKeyCode: VIRTUAL[code] || 0 });
  }
  async altEnter() {
    await this.cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', code: 'AltLeft', key: 'Alt', modifiers: 1,
                                                     windowsVirtualKeyCode: 18 });
    await this.down('Enter', 'Enter', '\r', 1);
    await this.up('Enter', 'Enter', 1);
    await this.cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', code: 'AltLeft', key: 'Alt',
                                                     windowsVirtualKeyCode: 18 });
  }
  // Presses and releases one key; `key` is what it types or its name.
  async press(code, key, holdMs = 40) {
    const text = [...key].length === 1 ? key : (code === 'Enter' || code === 'NumpadEnter' ? '\r' : undefined);
    await this.down(code, key, text);
    await sleep(holdMs);
    await this.up(code, key);
  }
  async enter() { await this.press('Enter', 'Enter'); }
  // Types text on a Danish layout: the letters where a Danish keyboard has them.
  async type(text) {
    for (const ch of text) await this.press(CODE_OF[ch] || codeOfLetter(ch), ch);
  }
}

const VIRTUAL = { Enter: 13, NumpadEnter: 13, Backspace: 8, Tab: 9, Escape: 27, Space: 32, ArrowLeft: 37,
                  ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Semicolon: 186, Quote: 222, BracketLeft: 219 };
const CODE_OF = { ' ': 'Space', 'æ': 'Semicolon', 'ø': 'Quote', 'å': 'BracketLeft', 'Æ': 'Semicolon',
                  'Ø': 'Quote', 'Å': 'BracketLeft', '<': 'IntlBackslash', '>': 'IntlBackslash' };
function codeOfLetter(ch) {
  if (/[a-z]/i.test(ch)) return 'Key' + ch.toUpperCase();
  if (/[0-9]/.test(ch)) return 'Digit' + ch;
  return 'Unidentified';
}

// The canvas: its size and the RGBA bytes of a rectangle (canvas pixels).
async function canvasRegion(page, x, y, w, h) {
  return page.evaluate((x, y, w, h) => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(x, y, w, h).data;
    return { width: c.width, height: c.height, bytes: Array.from(d) };
  }, x, y, w, h);
}

// What the whole canvas shows: its size, whether it holds only greys (the text
// screens), its brightest grey, how many pixels are not black, how many colours
// it has, and a hash of its pixels.
async function canvasSummary(page) {
  return page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let grey = true, lit = 0, brightest = 0, hash = 2166136261;
    const colours = new Set();
    for (let i = 0; i < d.length; i += 4) {
      if (d[i] !== d[i + 1] || d[i] !== d[i + 2]) grey = false;
      if (d[i] || d[i + 1] || d[i + 2]) lit++;
      brightest = Math.max(brightest, d[i], d[i + 1], d[i + 2]);
      const rgb = (d[i] << 16) | (d[i + 1] << 8) | d[i + 2];
      colours.add(rgb);
      hash = Math.imul(hash ^ rgb, 16777619) >>> 0;
    }
    return { width: c.width, height: c.height, grey, lit, brightest, colours: colours.size, hash };
  });
}

const cardShown = (page) => page.evaluate(() => { const c = document.getElementById('help-card'); return !!c && !c.hidden; });

// Until the title picture waits for Enter: far more colours than the loading
// texts have, standing still while the game sleeps. The help card of a first
// start is put away by a click.
async function waitForTitle(page) {
  await waitFor('the title picture', 120000, async () => {
    if (await cardShown(page)) {
      await page.click('#help-card').catch(() => {});  // it may have gone meanwhile
      return false;
    }
    const s = await canvasSummary(page);
    return s.width === 320 && !s.grey && s.colours >= 64;
  });
  await still(page);
}

module.exports = {
  serve, launch, tempDir, sleep, hooks, waitFor, state, waitForState, settled, still, Keys, canvasRegion,
  canvasSummary, cardShown, waitForTitle, log,
};
