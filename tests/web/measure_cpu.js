// Measures the CPU that headless Chromium uses while the web page plays a
// round, against the same drawing without the game. The phases take turns,
// over several short rounds of each, the order turning every round, so that a
// change in the machine's other load weighs on all of them alike:
//  - page: the game's page plays a round; the player swings the gun between
//    its two outer aims, holding the arrow keys (the game's own key repeat
//    turns it) and firing at each end, and reads the round's clock after each
//    swing;
//  - before (when an earlier build's site is given): that build's page, the
//    same way, so that a change is measured beside what it changes; it plays
//    in a second browser of the same kind, where a blank tab is in front
//    between its phases;
//  - canvas: a bare canvas of the game canvas's size, shown as large as it was
//    on its page, replays the game's own changed rectangles at their own
//    times, taken from a recording of the same round made first (unmeasured):
//    the same work drawn without the game; the same keys and reads;
//  - empty: the same keys to an empty page (what sending keys costs).
// Each phase has its tab in front (visible, with the focus); the others are
// behind, where the game's page holds its game. The user and system time of
// the browser's processes is read from /proc at the start and end of each
// phase: the browser, its GPU, audio and network processes and the renderer
// of the tab in front, never the renderers of the tabs behind. A page phase
// whose round ended (or whose clock stopped) is measured again in a new round,
// never refused. Prints each round's figures, the median share of each phase
// with its least and greatest and by kind of process, and the median ratio of
// each game's page to the bare canvas; VOSTEK_CPU_THREADS=1 adds the busiest
// threads of each phase.
// Usage: node tests/web/measure_cpu.js SITE_DIR [SECONDS_PER_PHASE] [ROUNDS] [EARLIER_SITE_DIR]
'use strict';

const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { serve, launch, tempDir } = require('./launcher');
const { hooks, sleep, Keys, canvasRegion, canvasSummary, waitFor, waitForTitle, settled } = require('./browser');
const { waitForRound, typing } = require('./page_kit');

const site = path.resolve(process.argv[2]);
const seconds = Number(process.argv[3] || 10);
const rounds = Number(process.argv[4] || 9);
const beforeSite = process.argv[5] ? path.resolve(process.argv[5]) : null;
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

// What a process of the browser is: its --type (renderer, gpu-process,
// utility with its sub-type), or the browser itself.
function kindOf(pid) {
  try {
    const args = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
    const flag = (name) => (args.find((a) => a.startsWith(`--${name}=`)) || '').slice(name.length + 3);
    const type = flag('type');
    if (!type) return 'browser';
    const sub = flag('utility-sub-type');
    return sub ? `${type}:${sub.replace(/\.mojom\./, '.')}` : type;
  } catch {
    return '?';
  }
}

// CPU ticks of each thread of `pid`, by "kind pid/thread name".
function threadTicks(pid, into) {
  const kind = `${kindOf(pid)} ${pid}`;
  let tasks = [];
  try { tasks = fs.readdirSync(`/proc/${pid}/task`); } catch { return; }
  for (const tid of tasks) {
    try {
      const s = fs.readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
      const name = s.slice(s.indexOf('(') + 1, s.lastIndexOf(')')).replace(/\d+$/, '');
      const f = s.slice(s.lastIndexOf(')') + 2).split(' ');
      const key = `${kind}/${name}`;
      into.set(key, (into.get(key) || 0) + Number(f[11]) + Number(f[12]));
    } catch { /* gone */ }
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

const byThread = !!process.env.VOSTEK_CPU_THREADS;
function threadsOf(pids) {
  const into = new Map();
  for (const pid of pids.keys()) threadTicks(pid, into);
  return into;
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

// The renderer process of `tab`: the one that spends a busy moment that the
// tab spends (the tabs' renderers are told apart by nothing else in /proc).
async function rendererOf(browser, tab) {
  const root = browser.process().pid;
  const renderers = (ticks) => [...ticks].filter(([pid]) => kindOf(pid) === 'renderer');
  for (let attempt = 0; attempt < 5; attempt++) {
    const before = new Map(renderers(treeTicks(root)));
    await tab.page.evaluate(() => { const end = performance.now() + 300; while (performance.now() < end); });
    const spent = renderers(treeTicks(root)).map(([pid, t]) => [pid, t - (before.get(pid) || 0)]);
    spent.sort((a, b) => b[1] - a[1]);
    // Its own 300 ms against what any other renderer spent meanwhile.
    if (spent.length && spent[0][1] >= 0.2 * hz && (spent.length < 2 || spent[1][1] < 0.1 * hz)) return spent[0][0];
  }
  throw new Error('the tab\'s renderer could not be told apart');
}

// Swings for `seconds` on `tab`; the share of one core used by the browser's
// processes, those of the other tabs' renderers left out (the browser, its
// GPU, audio and network processes and the tab's renderer), that share by the
// kind of process, and whether the clock read after each swing moved at least
// every 3 s.
async function measure(browser, tab, readClock) {
  const root = browser.process().pid;
  const own = await rendererOf(browser, tab);
  const visible = await tab.page.evaluate(() => document.visibilityState === 'visible' && document.hasFocus());
  const counted = (ticks) => new Map([...ticks].filter(([pid]) => pid === own || kindOf(pid) !== 'renderer'));
  let lastClock = readClock ? await clockOf(tab.page) : '', lastMove = Date.now(), clockRan = true;
  const before = counted(treeTicks(root));
  const threadsBefore = byThread ? threadsOf(before) : null;
  const t0 = process.hrtime.bigint();
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    await swing(tab.keys);
    if (!readClock) continue;
    const now = await clockOf(tab.page);
    if (now !== lastClock) lastMove = Date.now(), lastClock = now;
    if (Date.now() - lastMove > 3000) clockRan = false;
  }
  const after = counted(treeTicks(root));
  const wall = Number(process.hrtime.bigint() - t0) / 1e9;
  const percent = (ticks) => (100 * ticks) / hz / wall;
  let used = 0;
  const kinds = {};
  for (const [pid, t] of after) {
    const kind = kindOf(pid);
    kinds[kind] = (kinds[kind] || 0) + percent(t - (before.get(pid) || 0));
    used += t - (before.get(pid) || 0);
  }
  const threads = new Map();
  if (byThread) {
    for (const [key, t] of threadsOf(after)) threads.set(key, percent(t - (threadsBefore.get(key) || 0)));
  }
  return { share: percent(used), wall, used, clockRan, visible, kinds, threads };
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
  // The earlier build's page plays in a browser of its own, so that what it
  // leaves running behind (its audio) is never counted in the other phases.
  const beforeProfile = beforeSite ? tempDir('vostek-cpu-before-') : null;
  const beforeBrowser = beforeSite ? await launch(beforeProfile) : null;
  const server = await serve(site);
  const beforeServer = beforeSite ? await serve(beforeSite) : null;
  const otherDir = tempDir('vostek-pages-');
  fs.writeFileSync(path.join(otherDir, 'index.html'), EMPTY_PAGE);
  fs.writeFileSync(path.join(otherDir, 'canvas.html'), CANVAS_PAGE);
  const otherServer = await serve(otherDir);
  try {
    const startGame = async (url, where = browser) => {
      const game = await open(where, url);
      await waitForTitle(game.page);
      await game.keys.enter();  // past the title
      await waitForRound(game.page);
      return game;
    };
    const game = await startGame(server.url);
    const recording = await record(game);
    const shown = await game.page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { width: r.width, height: r.height };
    });
    console.log(`recorded ${recording.puts.length} puts of the game's ${recording.width}x${recording.height} ` +
                `picture over ${(recording.length / 1000).toFixed(1)} s; its canvas shown at ${shown.width}x${shown.height}`);
    const earlier = beforeServer ? await startGame(beforeServer.url, beforeBrowser) : null;
    // In front of the earlier page between its phases: its game is held there.
    const cover = beforeServer ? await open(beforeBrowser, otherServer.url) : null;
    if (cover) await cover.page.bringToFront();
    const canvas = await open(browser, otherServer.url + 'canvas.html');
    const empty = await open(browser, otherServer.url);

    // A game's page in a round that goes on to its end.
    const playing = (tab, where = browser) => async () => {
      for (let attempt = 1; ; attempt++) {
        await intoRound(tab);
        const counts = () => hooks(tab.page, (h) => [h.presents, h.wakes]);
        const [presents, wakes] = await counts();
        const m = await measure(where, tab, true);
        const [presentsAfter, wakesAfter] = await counts();
        m.presents = (presentsAfter - presents) / m.wall;
        m.wakes = (wakesAfter - wakes) / m.wall;
        const ended = (await canvasSummary(tab.page)).grey || (await hooks(tab.page, (h) => h.waitingForEnter));
        if (m.clockRan && !ended) return m;
        console.log(`  (the round ended during a page's phase: measured again in another, try ${attempt + 1})`);
      }
    };
    const phases = {
      page: playing(game),
      ...(earlier ? {
        async before() {
          try {
            return await playing(earlier, beforeBrowser)();
          } finally {
            await cover.page.bringToFront();
          }
        },
      } : {}),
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
    const games = names.filter((n) => n === 'page' || n === 'before');
    const results = [];
    for (let r = 0; r < rounds; r++) {
      const order = names.map((_, i) => names[(i + r) % names.length]);
      const got = {};
      for (const name of order) got[name] = await phases[name]();
      results.push(got);
      const hidden = names.filter((n) => !got[n].visible);
      console.log(`round ${r + 1} (${order.join(', ')}): ` +
                  names.map((n) => `${n} ${got[n].share.toFixed(2)}%`).join(', ') + ' of one core (' +
                  games.map((n) => `${n}: ${got[n].presents.toFixed(1)} presents and ${got[n].wakes.toFixed(1)} sleeps a second`)
                    .join('; ') + '): ' + games.map((n) => `${n}/canvas ${(got[n].share / got.canvas.share).toFixed(2)}x`).join(', ') +
                  (hidden.length ? ` (not in front: ${hidden.join(', ')})` : ''));
    }
    const f = (xs) => `median ${median(xs).toFixed(2)} (min ${Math.min(...xs).toFixed(2)}, max ${Math.max(...xs).toFixed(2)})`;
    const what = { page: "the game's page", before: 'the earlier page', canvas: 'the bare canvas', empty: 'the empty page' };
    for (const n of names) {
      console.log(`${(what[n] + ':').padEnd(18)} ${f(results.map((x) => x[n].share))}% of one core`);
      const kinds = [...new Set(results.flatMap((x) => Object.keys(x[n].kinds)))].sort();
      console.log('  by process: ' + kinds.map((k) => `${k} ${median(results.map((x) => x[n].kinds[k] || 0)).toFixed(2)}`)
        .join(', '));
    }
    if (byThread) {
      for (const name of names) {
        const sum = new Map();
        for (const x of results) for (const [k, v] of x[name].threads) sum.set(k, (sum.get(k) || 0) + v / results.length);
        console.log(`${name}, the busiest threads (% of one core, the mean of the rounds):`);
        for (const [k, v] of [...sum].sort((a, b) => b[1] - a[1]).slice(0, 14)) console.log(`  ${v.toFixed(2)}  ${k}`);
      }
    }
    for (const n of games) {
      console.log(`${what[n]} against the bare canvas, ${rounds} rounds of ${seconds} s: ` +
                  `${f(results.map((x) => x[n].share / x.canvas.share))}x`);
    }
  } finally {
    server.close();
    if (beforeServer) beforeServer.close();
    otherServer.close();
    await browser.close();
    if (beforeBrowser) await beforeBrowser.close();
    fs.rmSync(profile, { recursive: true, force: true });
    if (beforeProfile) fs.rmSync(beforeProfile, { recursive: true, force: true });
    fs.rmSync(otherDir, { recursive: true, force: true });
  }
})();
