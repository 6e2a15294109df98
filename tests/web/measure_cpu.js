// Measures the CPU that headless Chromium uses while the web page plays a
// round: the player swings the gun between its two outer aims, holding the
// arrow keys (the game's own key repeat turns it) and firing at each end, which
// shoots the ground targets before they reach the gun, so one round goes on for
// the whole measurement. The user and system time of every process of the
// browser (browser, renderer, GPU and utility processes) is read from /proc at
// the start and at the end. For comparison the same keys then go for as long to
// an empty page (what sending keys costs the browser), and to a bare canvas
// that a timer redraws with putImageData as often as the game's page presented
// (counted during its minute), shown at the size the game's canvas had on its
// page, which is what showing the round's frames costs the browser without the
// game. Each swing also presses Enter, which the round ignores except after a
// catch, where it goes on; the round's clock on the status line must move
// during the whole minute, or the figure is refused. The same corner of the
// bare canvas is read after each swing too, so both pages bear the same reads.
// Usage: node tests/web/measure_cpu.js SITE_DIR [SECONDS]
'use strict';

const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { serve, launch, tempDir, sleep, Keys, canvasRegion, canvasSummary, waitFor, waitForTitle } = require('./browser');

const site = path.resolve(process.argv[2]);
const seconds = Number(process.argv[3] || 60);
const hz = Number(execFileSync('getconf', ['CLK_TCK']).toString());

const EMPTY_PAGE = '<!DOCTYPE html><title>empty</title><body></body>';
const CANVAS_PAGE = `<!DOCTYPE html><title>canvas</title><body style="margin:0;background:#000">
<canvas id="screen" width="320" height="200" style="image-rendering:pixelated"></canvas>
<script>
const query = new URLSearchParams(location.search);
const screen = document.getElementById('screen');
screen.style.width = (query.get('width') || 960) + 'px';
screen.style.height = (query.get('height') || 720) + 'px';
const g = screen.getContext('2d', { alpha: false, desynchronized: true });
const image = g.createImageData(320, 200);
let n = 0;
setInterval(() => {
  n++;
  for (let i = 0; i < image.data.length; i += 4) { image.data[i] = (i + n) & 255; image.data[i + 3] = 255; }
  g.putImageData(image, 0, 0);
}, 1000 / Number(query.get('rate') || 18.2));
</script></body>`;

function stat(pid) {
  try {
    const s = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const f = s.slice(s.lastIndexOf(')') + 2).split(' ');
    return { ppid: Number(f[1]), ticks: Number(f[11]) + Number(f[12]) };
  } catch (e) {
    return null;
  }
}

// CPU ticks of `root` and all its descendants, by pid.
function treeTicks(root) {
  const children = new Map();
  const ticks = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const s = stat(name);
    if (!s) continue;
    ticks.set(Number(name), s.ticks);
    if (!children.has(s.ppid)) children.set(s.ppid, []);
    children.get(s.ppid).push(Number(name));
  }
  const out = new Map();
  const todo = [root];
  while (todo.length) {
    const pid = todo.pop();
    if (ticks.has(pid)) out.set(pid, ticks.get(pid));
    for (const c of children.get(pid) || []) todo.push(c);
  }
  return out;
}

// One swing: hold Left until the gun is at the left end, fire, hold Right
// until it is at the right end, fire.
async function swing(keys) {
  await keys.down('ArrowLeft', 'ArrowLeft');
  await sleep(550);
  await keys.up('ArrowLeft', 'ArrowLeft');
  await keys.press('Space', ' ');
  await sleep(100);
  await keys.down('ArrowRight', 'ArrowRight');
  await sleep(550);
  await keys.up('ArrowRight', 'ArrowRight');
  await keys.press('Space', ' ');
  await keys.press('Enter', 'Enter');
  await sleep(60);
}

// Swings for `seconds` on the page; the share of one core the browser used.
// `readClock` reads the corner of the canvas where the game's clock is after
// every swing; `watchClock` also refuses a clock that stops.
async function measure(browser, keys, page, readClock, watchClock) {
  const root = browser.process().pid;
  const clock = async () => (await canvasRegion(page, 200, 0, 120, 8)).bytes.join(',');
  let lastClock = readClock ? await clock() : '', lastMove = Date.now();
  const counts = () => page.evaluate(() => [window.vostekPresents || 0, window.vostekWakes || 0]);
  const [presents0, wakes0] = await counts();
  const before = treeTicks(root);
  const t0 = process.hrtime.bigint();
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    await swing(keys);
    if (!readClock) continue;
    const now = await clock();
    if (!watchClock) continue;
    if (now !== lastClock) lastMove = Date.now(), lastClock = now;
    if (Date.now() - lastMove > 3000) throw new Error('the round\'s clock stopped during the measurement');
  }
  const after = treeTicks(root);
  const wall = Number(process.hrtime.bigint() - t0) / 1e9;
  let used = 0;
  for (const [pid, t] of after) used += t - (before.get(pid) || 0);
  const [presents1, wakes1] = await counts();
  return { share: (100 * used) / hz / wall, wall, used, processes: after.size, rate: (presents1 - presents0) / wall,
           wakes: (wakes1 - wakes0) / wall };
}

async function openWithKeys(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  const keys = new Keys(page);
  await keys.init();
  return { page, keys };
}

(async () => {
  const profile = tempDir('vostek-cpu-');
  const browser = await launch(profile);
  const server = await serve(site);
  const otherDir = tempDir('vostek-pages-');
  fs.writeFileSync(path.join(otherDir, 'index.html'), EMPTY_PAGE);
  fs.writeFileSync(path.join(otherDir, 'canvas.html'), CANVAS_PAGE);
  const otherServer = await serve(otherDir);
  try {
    const { page, keys } = await openWithKeys(browser, server.url);
    await waitForTitle(page);
    await keys.enter();  // past the title
    await sleep(2000);
    const game = await measure(browser, keys, page, true, true);
    // Still in the round: a colour picture, not the text screen of the results.
    if ((await canvasSummary(page)).grey) throw new Error('the round ended during the measurement');
    const shown = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { width: r.width, height: r.height };
    });
    await page.close();

    const empty = await openWithKeys(browser, otherServer.url);
    await sleep(2000);
    const keysOnly = await measure(browser, empty.keys, empty.page, false, false);
    await empty.page.close();
    const canvas = await openWithKeys(browser, otherServer.url + 'canvas.html?rate=' + game.rate.toFixed(2) +
                                      `&width=${shown.width}&height=${shown.height}`);
    await sleep(2000);
    const canvasOnly = await measure(browser, canvas.keys, canvas.page, true, false);
    await canvas.page.close();

    const f = (m) => `${m.share.toFixed(2)}% of one core (${m.used} ticks at ${hz} Hz over ${m.wall.toFixed(1)} s, ` +
                     `${m.processes} processes)`;
    console.log(`a round on the game's page:        ${f(game)}`);
    console.log(`the same keys to an empty page:    ${f(keysOnly)}`);
    console.log(`the game's presents:               ${game.rate.toFixed(1)} a second ` +
                `(its sleeps that waited: ${game.wakes.toFixed(1)} a second)`);
    console.log(`its canvas shown at:               ${shown.width}x${shown.height} CSS pixels`);
    console.log(`the same keys, bare canvas at that rate and size: ${f(canvasOnly)}`);
    console.log(`the game's page against the bare canvas: ${(game.share / canvasOnly.share).toFixed(2)}x`);
  } finally {
    server.close();
    otherServer.close();
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(otherDir, { recursive: true, force: true });
  }
})();
