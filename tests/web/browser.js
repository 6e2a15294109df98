// Shared by the web page test and the CPU measurement: a static file server on
// a free port of 127.0.0.1, the system's Chromium started headless through
// puppeteer-core, and readers of the page's canvas.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                '.png': 'image/png', '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json' };

// Serves the files of `root` on 127.0.0.1 at a port the system picks; resolves
// to { url, close }.
function serve(root) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end('not found');
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                         'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`,
                close: () => { server.close(); if (server.closeAllConnections) server.closeAllConnections(); } });
    });
  });
}

function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('bash', ['-c', `command -v ${name}`]).toString().trim();
    } catch (e) { /* not this one */ }
  }
  return null;
}

// Chromium, headless, with a fresh profile. On a machine without outside
// network the background services would only flood it with refused
// connections, so they are off.
async function launch(profileDir) {
  const executablePath = findChromium();
  if (!executablePath) throw new Error('chromium is not on PATH');
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                `--user-data-dir=${profileDir}`];
  // Chromium refuses to run as root inside its sandbox.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath, headless: true, args, defaultViewport: { width: 960, height: 720 } });
}

function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Key events as a keyboard sends them (Chromium's input pipeline, so the page
// sees real KeyboardEvents with code and key), also for letters of layouts
// other than the US one.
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
    await sleep(40);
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
    for (const ch of text) {
      await this.press(CODE_OF[ch] || codeOfLetter(ch), ch);
      await sleep(60);
    }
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

// Waits for the title picture: far more colours than the loading texts have,
// and no change for a second.
async function waitForTitle(page) {
  let last = null, since = 0;
  await waitFor('the title picture', 60000, async () => {
    // The first start shows the help card by itself: a click puts it away.
    if (await page.evaluate(() => { const c = document.getElementById('help-card'); return !!c && !c.hidden; })) {
      await page.click('#help-card').catch(() => {});  // it may have gone meanwhile
      return false;
    }
    const s = await canvasSummary(page);
    if (s.width !== 320 || s.grey || s.colours < 64) return false;
    if (!last || last.hash !== s.hash) {
      last = s;
      since = Date.now();
      return false;
    }
    return Date.now() - since >= 1000;
  }, 200);
}

async function waitFor(what, timeoutMs, test, stepMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(stepMs);
  }
}

// A test script's folders from its command line (SITE_DIR WORK_DIR): the site
// as built, and a work folder emptied for its screenshots and files.
function testFolders() {
  const site = path.resolve(process.argv[2]);
  const work = path.resolve(process.argv[3]);
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  return { site, work };
}

const log = (...a) => console.log(...a);

module.exports = {
  serve, launch, tempDir, sleep, Keys, canvasRegion, canvasSummary, waitFor, waitForTitle, testFolders, log,
};
