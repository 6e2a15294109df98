// The page served by a real hall (vostek-hall on an SQLite file, the site from
// the same origin). Its cases:
//  shared_and_watched: the hall holds a stored desktop run; the choice to share
//    shows and starts off; turned on, rounds are played as a player who wants
//    a place plays them until one earns it, the name typed, and N: the run is
//    sent when the game ends, the page says the place the hall gave it, that
//    place in the hall's table holds the name and score of the page's own
//    table, and the page's table is the hall's, the run's row marked and in
//    sight; then its link ("?watch=ID") replays that run at its pace to its
//    end while keys do nothing, and an unknown run is said to be unknown;
//  hall_pages_offline: with the game's offline copy installed, "/" is still the
//    hall's table, its pages are never the worker's, /api/table is fresh, and
//    the game still opens with the hall gone;
//  earlier_worker: the worker of an earlier build, registered at the folder,
//    shows the game at "/"; once the site is this build, the hall's table is
//    back at "/" and the earlier caches are gone.
// Usage: node hall_test.js SITE_DIR WORK_DIR CASE HALL_BINARY DATA_DIR REPLAYS_DIR;
// skips (77) when the hall binary has not been built (it comes from the ci build).
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { execFileSync, spawn } = require('child_process');
const { runCase, lineOf } = require('./launcher');
const { hooks, sleep, canvasSummary, waitFor, waitForState, waitForTitle, log } = require('./browser');
const { DESK, openPage, tableLine, enterName, offlineCopy } = require('./page_kit');
const { playUntilPlace } = require('./player');

const [hallBinary, data, replays] = process.argv.slice(5, 8).map((p) => path.resolve(p));
if (!fs.existsSync(hallBinary)) {
  log(`skipped: no hall at ${hallBinary} (build the ci preset first: scripts/setup.sh ci)`);
  process.exit(77);
}
const RUN_TYPE = 'application/vnd.vostek.run';

// The hall on a free port of 127.0.0.1, serving `site`; resolves to { url,
// stop } once it says where it listens.
async function startHall(t, site) {
  const hallLog = fs.createWriteStream(path.join(t.work, 'hall.log'));
  const proc = spawn(hallBinary, ['--listen', '127.0.0.1:0', '--db', 'sqlite:' + path.join(t.work, 'hall.db'),
                                  '--data', data, '--site', site, '--rate', '0'],
                     { cwd: t.work, stdio: ['ignore', 'ignore', 'pipe'] });
  proc.stderr.setEncoding('utf8');
  proc.stderr.pipe(hallLog);
  const [, url] = await lineOf(proc, proc.stderr, /serving on (http:\/\/127\.0\.0\.1:\d+)\//, 'the hall');
  const stop = () => new Promise((resolve) => {
    if (proc.exitCode !== null) { resolve(); return; }
    proc.once('exit', resolve);
    proc.kill('SIGTERM');
  });
  return { url, stop };
}
async function submit(hall, file) {
  return fetch(hall.url + '/api/runs', { method: 'POST', body: fs.readFileSync(path.join(replays, file)),
                                         headers: { 'Content-Type': RUN_TYPE } });
}
const NAME = 'Hal <b>æøå';  // a Danish name, and HTML that must stay text
const hallText = (page) => page.$eval('#hall-said', (el) => (el.hidden ? '' : el.textContent));
const pageRows = (page) => page.$$eval('#hall-rows tr', (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));
const controlled = (page) => page.evaluate(() => !!navigator.serviceWorker.controller);
const HALL_TITLE = 'Vostek - Hallen';

async function sharedAndWatched(t) {
  const hall = await startHall(t, t.site);
  try {
    // A desktop run that scored 91 (the stored run "catch", named Fanget) is in the hall first.
    const stored = await submit(hall, 'catch.vrec');
    assert.strictEqual(stored.status, 201, await stored.text());
    // The page knows its hall, and sharing starts off.
    let { page, keys } = await openPage(t.browser, hall.url + '/index.html', DESK);
    await waitFor('the hall part of the page', 30000, () => page.$eval('#hall', (el) => !el.hidden));
    assert.strictEqual(await page.$eval('#hall-share', (el) => el.checked), false, 'sharing was on from the start');
    await page.click('#hall-share');
    await page.focus('#screen');  // the keys go to the game again
    assert.strictEqual(await page.evaluate(() => localStorage.getItem('vostek-hall-share')), 'on');
    log('ok: the page served by a hall offers sharing, off until turned on, and keeps the choice');

    // Rounds until one earns a place in the page's own table (empty: a score
    // above 0), its name typed, then N: the run goes to the hall when the game
    // ends, and the page says the place the hall gave it.
    await waitForTitle(page);
    // The title stands a while longer, so that the watched replay of this run
    // shows it long enough to be seen as the title.
    await sleep(1500);
    await keys.enter();
    const rounds = await playUntilPlace(page, keys, 5);
    await enterName(page, keys, NAME);
    await keys.press('KeyN', 'n');
    await waitForState(page, 'ended', 'the end of the game');
    const answer = await waitFor('the hall to answer', 60000, () => hooks(page, (h) => h.hallAnswer));
    assert.ok(!answer.error && !answer.late && answer.unreachable === undefined, `the hall refused the run: ${JSON.stringify(answer)}`);
    assert.strictEqual(answer.new, true);
    assert.strictEqual(answer.places.length, 1, `places ${JSON.stringify(answer.places)}`);
    assert.strictEqual(answer.places[0].round, rounds, `places ${JSON.stringify(answer.places)}`);
    const place = answer.places[0].place;
    assert.ok(place > 0, `the hall gave the round no place: ${JSON.stringify(answer)}`);
    await waitFor('the place on the page', 10000, async () => (await hallText(page)).startsWith('The hall took'));
    assert.strictEqual(await hallText(page), `The hall took the run: place ${place}.`);
    // That place of the hall is the round the page's own table got, in row 1.
    const mine = await tableLine(page, 1);
    const table = (await (await fetch(hall.url + '/api/table')).json()).table;
    const line = table.find((l) => l.place === place);
    assert.ok(line, `place ${place} is not in the hall's table ${JSON.stringify(table)}`);
    assert.deepStrictEqual([line.name, line.date, line.rate, line.score, line.run],
                           [mine.slice(0, 14).trimEnd(), mine.slice(14, 24), mine.slice(26, 33).trim(),
                            Number(mine.slice(34)), answer.run]);
    assert.strictEqual(line.name, NAME);
    assert.ok(line.score > 0, `score ${line.score}`);
    log(`ok: round ${rounds} earned place ${place} of the hall: ${JSON.stringify(line.name)}, ${line.score} points, ` +
        `${line.rate}, as in the page's own table`);
    // The page's table is the hall's, the names as text.
    await waitFor('the table on the page', 10000, async () => (await pageRows(page)).length === table.length);
    const rows = await pageRows(page);
    table.forEach((l, i) => {
      assert.deepStrictEqual(rows[i].slice(0, 5), [String(l.place), l.name, l.date, l.rate, String(l.score)]);
    });
    assert.ok(rows.some((r) => r[1].trimEnd() === 'Fanget' && r[4] === '91'), `rows ${JSON.stringify(rows)}`);
    assert.deepStrictEqual(rows[place - 1].slice(0, 5), [String(place), NAME, line.date, line.rate, String(line.score)]);
    assert.strictEqual(await page.$$eval('#hall-rows b', (b) => b.length), 0, 'a name was read as HTML');
    // The run's row stands out, and it and the place said are in sight beside
    // the game, the row's whole width too; its name is the link that watches it.
    await waitFor('the run\'s row to stand out', 10000, async () =>
      JSON.stringify(await page.$$eval('#hall-rows tr', (r) => r.map((row) => row.className === 'mine'))) ===
      JSON.stringify(rows.map((r, i) => i === place - 1)));
    const inSight = await page.evaluate(() => ['#hall-said', '#hall-rows tr.mine'].map((what) => {
      const el = document.querySelector(what), r = el.getBoundingClientRect();
      const help = document.getElementById('help').getBoundingClientRect();
      return r.height > 0 && r.top >= help.top && r.bottom <= Math.min(help.bottom, window.innerHeight) &&
             r.left >= help.left && r.right <= help.right;
    }));
    assert.deepStrictEqual(inSight, [true, true], 'the place and its row are not in sight');
    const watchLink = await page.$eval('#hall-rows tr.mine a', (a) => a.href);
    assert.strictEqual(watchLink, `${hall.url}/index.html?watch=${answer.run}`);
    await t.shot(page, 'shared.png');
    log(`ok: the run was sent when the game ended and the page says its place (${place}); its table is the hall's`);
    await page.close();

    // Watching it: the same run at its recorded pace, to its end; keys do nothing.
    ({ page, keys } = await openPage(t.browser, watchLink, DESK));
    const start = Date.now();
    await waitForTitle(page);
    await keys.press('KeyN', 'n');  // nothing to the replay
    await keys.press('Enter', 'Enter');
    await waitFor('the replay to end', 300000, () => hooks(page, (h) => h.watchResult), 500);
    log(`watched: ${await hooks(page, (h) => h.watchResult)}: ${await hallText(page)}`);
    assert.strictEqual(await hooks(page, (h) => h.watchResult), 'ended');
    assert.strictEqual(await hallText(page), 'The replay has ended.');
    assert.ok((await canvasSummary(page)).grey, 'the replay did not end at the farewell');
    await t.shot(page, 'watched.png');
    log(`ok: ?watch= replayed the run to its end in ${((Date.now() - start) / 1000).toFixed(1)} s, keys ignored`);
    await page.close();

    ({ page } = await openPage(t.browser, `${hall.url}/?watch=${'0'.repeat(64)}`, DESK));
    await waitFor('the page to say so', 30000, async () => (await hallText(page)) !== '');
    assert.strictEqual(await hallText(page), 'The run could not be loaded: the hall answered 404');
    log('ok: an unknown run is said to be unknown');
  } finally {
    await hall.stop();
  }
}

async function hallPagesOffline(t) {
  const hall = await startHall(t, t.site);
  try {
    const { page } = await openPage(t.browser, hall.url + '/index.html', DESK);
    await offlineCopy(page);
    await page.reload();
    await waitForTitle(page);
    assert.ok(await controlled(page), 'the game\'s page is not from its offline copy');
    const tableOf = () => page.evaluate(async () => (await (await fetch('api/table')).json()).table.map((l) => l.name));
    const before = await tableOf();
    // The hall's pages, from the hall: its table at "/", taken by no worker.
    const { page: table } = await openPage(t.browser, hall.url + '/', DESK);
    assert.strictEqual(await table.title(), HALL_TITLE);
    assert.strictEqual(await controlled(table), false, 'a worker took the hall\'s table');
    // A run entered now is in the table that the game's page reads at once.
    const stored = await submit(hall, 'catch.vrec');
    assert.strictEqual(stored.status, 201, await stored.text());
    assert.deepStrictEqual(await tableOf(), [...before, 'Fanget'], 'the game\'s page read an old table');
    await table.reload();
    assert.ok((await table.content()).includes('Fanget'), 'the hall\'s table page is old');
    await t.shot(table, 'hall_table.png');
    log('ok: with the offline copy installed "/" is the hall\'s own table, no worker\'s, and /api/table is fresh');
    // The hall gone: the game still opens, from its offline copy.
    await table.close();
    await hall.stop();
    await page.bringToFront();  // a page behind another has no focus, and its game is held
    await page.setOfflineMode(true);
    await page.reload();
    await waitForTitle(page);
    assert.ok(await controlled(page), 'the game did not open from its offline copy');
    await t.shot(page, 'hall_gone_game.png');
    log('ok: with the hall gone the game opens from its offline copy');
  } finally {
    await hall.stop();
  }
}

// The site as an earlier build left it in `folder`: its page registers its
// worker at the folder, and that worker maps the empty path to index.html.
function earlierSite(t, folder) {
  fs.cpSync(t.site, folder, { recursive: true });
  fs.copyFileSync(path.join(__dirname, 'fixtures', 'earlier_index.html'), path.join(folder, 'index.html'));
  const sw = fs.readFileSync(path.join(t.site, 'sw.js'), 'utf8');
  const files = Object.keys(JSON.parse(sw.match(/JSON\.parse\('([^']*)'\)/)[1]));
  execFileSync('cmake', [`-DSITE=${folder}`, `-DFILES=${files.join(';')}`, '-DVERSION=1.1.0',
                         `-DTEMPLATE=${path.join(__dirname, 'fixtures', 'earlier_sw.js.in')}`, '-P',
                         path.join(__dirname, '..', '..', 'web', 'service_worker.cmake')]);
}

async function earlierWorker(t) {
  const site = path.join(t.work, 'site');
  earlierSite(t, site);
  const hall = await startHall(t, site);
  try {
    // A visit to the game's page of the earlier build installs its worker.
    const { page } = await openPage(t.browser, hall.url + '/index.html', DESK);
    // ready: once the page's worker is active.
    await page.evaluate(async () => { await navigator.serviceWorker.ready; });
    await page.goto(hall.url + '/');
    assert.strictEqual(await page.title(), 'Vostek', 'the earlier worker does not show the game at "/"');
    log('ok: the earlier build\'s worker shows the game at "/" in place of the hall\'s table');
    // This build on the hall: at the next visit to "/" the earlier page asks
    // for its worker again and gets this build's, which removes itself from the
    // folder and brings the hall's own page back.
    fs.cpSync(t.site, site, { recursive: true });
    await page.reload();
    await waitFor('the hall\'s table at "/"', 60000, async () => (await page.title().catch(() => '')) === HALL_TITLE);
    await page.goto(hall.url + '/');
    assert.strictEqual(await page.title(), HALL_TITLE);
    assert.strictEqual(await controlled(page), false, 'a worker still takes "/"');
    const left = await page.evaluate(async () => ({
      registrations: (await navigator.serviceWorker.getRegistrations()).map((r) => new URL(r.scope).pathname),
      caches: await caches.keys(),
    }));
    assert.deepStrictEqual(left, { registrations: [], caches: [] }, 'the earlier worker left something');
    await t.shot(page, 'earlier_worker_gone.png');
    log('ok: after the update "/" is the hall\'s table again, and the earlier worker and its cache are gone');
  } finally {
    await hall.stop();
  }
}

runCase({ shared_and_watched: sharedAndWatched, hall_pages_offline: hallPagesOffline, earlier_worker: earlierWorker });
