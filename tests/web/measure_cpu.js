// Measures the CPU that headless Chromium uses while the web page plays a
// round, against the same drawing without the game. Three phases take turns,
// over several rounds of each, the order turning every round, so that a change
// in the machine's other load weighs on all three alike:
//  - page: the game's page plays a round; the player swings the gun between
//    its two outer aims, holding the arrow keys (the game's own key repeat
//    turns it) and firing at each end, and reads the round's clock after each
//    swing;
//  - canvas: a bare canvas of the game canvas's size, shown as large as it was
//    on its page, replays the game's own changed rectangles at their own
//    times, taken from a recording of the same round made first (unmeasured):
//    the same work drawn without the game; the same keys and reads;
//  - empty: the same keys to an empty page (what sending keys costs).
// The user and system time of every process of the browser is read from /proc
// at the start and end of each phase. A page phase whose round ended (or whose
// clock stopped) is measured again in a new round, never refused. Between its
// phases the game's page is behind the others, and the page holds its game.
// Prints each round's figures and the median ratio of the page to the bare
// canvas, with its least and greatest.
// Usage: node tests/web/measure_cpu.js SITE_DIR [SECONDS_PER_PHASE] [ROUNDS]
'use strict';

const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { serve, launch, tempDir } = require('./launcher');
const { hooks, sleep, Keys, canvasRegion, canvasSummary, waitFor, waitForTitle, settled } = require('./browser');
const { waitForRound, typing } = require('./page_kit');

const site = path.resolve(process.argv[2]);
const seconds = Number(process.argv[3] || 20);
const rounds = Number(process.argv[4] || 5);
const hz = Number(execFileSync('getconf', ['CLK_TCK']).toString());

const EMPTY_PAGE = '<!DOCTYPE html><title>empty</title><body></body>';
// Replays a recording of the game's puts: each rectangle's pixels go into one
// picture of the canvas's size, which is put with that rectangle, as the
// program puts its picture; at the times they came, over and over.
const CANVAS_PAGE = `<!DOCTYPE html><title>canvas</title><body style="margin:0;background:#000">
<canvas id="screen" style="image-rendering:pixelated"></canvas>
<script>
let timer = 0;
window.replay = (recording, cssWidth, cssHeight) => {
  const screen = document.getElementById('screen');
  screen.width = recording.width;
  screen.height = recording.height;
  screen.style.width = cssWidth + 'px';
  screen.style.height = cssHeight + 'px';
  const g = screen.getContext('2d', { alpha: false, desynchronized: true });
  const picture = g.createImageData(recording.width, recording.height);
  const puts = recording.puts.map((p) => ({ ...p, pixels: Uint8Array.from(atob(p.pixels), (c) => c.charCodeAt(0)) }));
  let start = performance.now(), i = 0;
  const step = () => {
    let now = performance.now() - start;
    if (i >= puts.length) { start += recording.length; i = 0; now = performance.now() - start; }
    while (i < puts.length && puts[i].t <= now) {
      const p = puts[i++];
      for (let row = 0; row < p.h; row++) {
        picture.data.set(p.pixels.subarray(row * p.w * 4, (row + 1) * p.w * 4), ((p.y + row) * recording.width + p.x) * 4);
      }
      g.putImageData(picture, 0, 0, p.x, p.y, p.w, p.h);
    }
    timer = setTimeout(step, i < puts.length ? Math.max(0, puts[i].t - now) : 0);
  };
  step();
};
window.stopReplay = () => clearTimeout(timer);
</script></body>`;

function stat(pid) {
  try {
    const s = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const f = s.slice(s.lastIndexOf(')') + 2).split(' ');
    return { ppid: Number(f[1]), ticks: Number(f[11]) + Number(f[12]) };
  } catch {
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
// until it is at the right end, fire; Enter, which the round ignores.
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

const clockOf = async (page) => (await canvasRegion(page, 200, 0, 120, 8)).bytes.join(',');

// Swings for `seconds` on `tab`; the share of one core the browser used, and
// whether the clock read after each swing moved at least every 3 s.
async function measure(browser, tab, readClock) {
  const root = browser.process().pid;
  let lastClock = readClock ? await clockOf(tab.page) : '', lastMove = Date.now(), clockRan = true;
  const before = treeTicks(root);
  const t0 = process.hrtime.bigint();
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    await swing(tab.keys);
    if (!readClock) continue;
    const now = await clockOf(tab.page);
    if (now !== lastClock) lastMove = Date.now(), lastClock = now;
    if (Date.now() - lastMove > 3000) clockRan = false;
  }
  const after = treeTicks(root);
  const wall = Number(process.hrtime.bigint() - t0) / 1e9;
  let used = 0;
  for (const [pid, t] of after) used += t - (before.get(pid) || 0);
  return { share: (100 * used) / hz / wall, wall, used, clockRan };
}

async function open(browser, url) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.log('page error:', e.message));
  await page.goto(url);
  const keys = new Keys(page);
  await keys.init();
  return { page, keys };
}

// The game's page in front, in a round whose clock runs: whatever the round
// has come to (a catch, its results, a name, "play again?") is answered.
async function intoRound(game) {
  const { page, keys } = game;
  await page.bringToFront();
  await waitFor('the game to go on in front', 60000, async () => !(await hooks(page, (h) => h.pause.held)));
  for (;;) {
    const s = await canvasSummary(page);
    const waiting = await hooks(page, (h) => h.waitingForEnter);
    if (!s.grey && !waiting) return;
    if (waiting) await keys.enter();
    else if (await typing(page)) await keys.type('Cpu'), await keys.enter();
    else await keys.press('KeyJ', 'j');  // any key but N plays again
    await settled(page);
    if (!(await canvasSummary(page)).grey && !(await hooks(page, (h) => h.waitingForEnter))) await waitForRound(page);
  }
}

// The game's own puts during `seconds` of its round, for the bare canvas.
async function record(game) {
  await hooks(game.page, (h) => {
    const g = h.screen;
    const put = g.putImageData.bind(g);
    window.recorded = { start: performance.now(), puts: [], width: g.canvas.width, height: g.canvas.height };
    g.putImageData = (image, dx, dy, x, y, w, h2) => {
      put(image, dx, dy, x, y, w, h2);
      const rows = [];
      for (let row = 0; row < h2; row++) {
        const from = ((y + row) * image.width + x) * 4;
        rows.push(String.fromCharCode(...image.data.subarray(from, from + w * 4)));
      }
      window.recorded.puts.push({ t: performance.now() - window.recorded.start, x, y, w, h: h2, pixels: btoa(rows.join('')) });
    };
    window.stopRecording = () => { g.putImageData = put; };
  });
  const run = await measure(game.page.browser(), game, true);
  return game.page.evaluate((length) => {
    window.stopRecording();
    return { ...window.recorded, length };
  }, run.wall * 1000);
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

(async () => {
  const profile = tempDir('vostek-cpu-');
  const browser = await launch(profile);
  const server = await serve(site);
  const otherDir = tempDir('vostek-pages-');
  fs.writeFileSync(path.join(otherDir, 'index.html'), EMPTY_PAGE);
  fs.writeFileSync(path.join(otherDir, 'canvas.html'), CANVAS_PAGE);
  const otherServer = await serve(otherDir);
  try {
    const game = await open(browser, server.url);
    await waitForTitle(game.page);
    await game.keys.enter();  // past the title
    await waitForRound(game.page);
    const recording = await record(game);
    const shown = await game.page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { width: r.width, height: r.height };
    });
    console.log(`recorded ${recording.puts.length} puts of the game's ${recording.width}x${recording.height} ` +
                `picture over ${(recording.length / 1000).toFixed(1)} s; its canvas shown at ${shown.width}x${shown.height}`);
    const canvas = await open(browser, otherServer.url + 'canvas.html');
    const empty = await open(browser, otherServer.url);

    const phases = {
      async page() {
        for (let attempt = 1; ; attempt++) {
          await intoRound(game);
          const counts = () => hooks(game.page, (h) => [h.presents, h.wakes]);
          const [presents, wakes] = await counts();
          const m = await measure(browser, game, true);
          const [presentsAfter, wakesAfter] = await counts();
          m.presents = (presentsAfter - presents) / m.wall;
          m.wakes = (wakesAfter - wakes) / m.wall;
          const ended = (await canvasSummary(game.page)).grey || (await hooks(game.page, (h) => h.waitingForEnter));
          if (m.clockRan && !ended) return m;
          console.log(`  (the round ended during the page's phase: measured again in another, try ${attempt + 1})`);
        }
      },
      async canvas() {
        await canvas.page.bringToFront();
        await canvas.page.evaluate((r, w, h) => window.replay(r, w, h), recording, shown.width, shown.height);
        try {
          return await measure(browser, canvas, true);
        } finally {
          await canvas.page.evaluate(() => window.stopReplay());
        }
      },
      async empty() {
        await empty.page.bringToFront();
        return measure(browser, empty, false);
      },
    };
    const names = Object.keys(phases);
    const results = [];
    for (let r = 0; r < rounds; r++) {
      const order = names.map((_, i) => names[(i + r) % names.length]);
      const got = {};
      for (const name of order) got[name] = await phases[name]();
      results.push(got);
      console.log(`round ${r + 1} (${order.join(', ')}): page ${got.page.share.toFixed(2)}%, canvas ` +
                  `${got.canvas.share.toFixed(2)}%, empty ${got.empty.share.toFixed(2)}% of one core (the game ` +
                  `${got.page.presents.toFixed(1)} presents and ${got.page.wakes.toFixed(1)} sleeps a second): page/canvas ` +
                  `${(got.page.share / got.canvas.share).toFixed(2)}x`);
    }
    const ratios = results.map((x) => x.page.share / x.canvas.share);
    const f = (xs) => `median ${median(xs).toFixed(2)} (min ${Math.min(...xs).toFixed(2)}, max ${Math.max(...xs).toFixed(2)})`;
    console.log(`the game's page:   ${f(results.map((x) => x.page.share))}% of one core`);
    console.log(`the bare canvas:   ${f(results.map((x) => x.canvas.share))}% of one core`);
    console.log(`the empty page:    ${f(results.map((x) => x.empty.share))}% of one core`);
    console.log(`the game's page against the bare canvas, ${rounds} rounds of ${seconds} s: ${f(ratios)}x`);
  } finally {
    server.close();
    otherServer.close();
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(otherDir, { recursive: true, force: true });
  }
})();
