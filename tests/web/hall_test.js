// The page served by a real hall (vostek-hall on an SQLite file, the site from
// the same origin), which holds a stored desktop run: the choice to share shows
// and starts off; turned on, rounds are played as a player who wants a place
// plays them until one earns it, the name typed, and N: the run is sent when
// the game ends, the page says the place the hall gave it, that place in the
// hall's table holds the name and score of the page's own table, and the page's
// table is the hall's, the run's row marked and in sight; then its link
// ("?watch=ID") replays that run at its pace to its end while keys do nothing,
// and an unknown run is said to be unknown.
// Usage: node hall_test.js SITE_DIR WORK_DIR HALL_BINARY DATA_DIR REPLAYS_DIR; exits with 77
// (skipped) when the hall binary has not been built (it comes from the ci build).
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { spawn } = require('child_process');
const { launch, tempDir, sleep, canvasSummary, waitFor, waitForTitle } = require('./browser');
const { DESK, openPage, shot, setWork, tableLine } = require('./page_kit');
const { playUntilPlace, watchTyping, typing } = require('./player');

const [site, work, hallBinary, data, replays] = process.argv.slice(2, 7).map((p) => path.resolve(p));
const log = (...a) => console.log(...a);
if (!fs.existsSync(hallBinary)) {
  log(`skipped: no hall at ${hallBinary} (build the ci preset first: scripts/setup.sh ci)`);
  process.exit(77);
}
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });
setWork(work);

// The hall on a free port of 127.0.0.1; resolves to { url, stop }.
function startHall() {
  const hallLog = fs.openSync(path.join(work, 'hall.log'), 'w+');
  const proc = spawn(hallBinary, ['--listen', '127.0.0.1:0', '--db', 'sqlite:' + path.join(work, 'hall.db'),
                                  '--data', data, '--site', site, '--rate', '0'],
                     { cwd: work, stdio: ['ignore', 'ignore', hallLog] });
  return new Promise((resolve, reject) => {
    const deadline = Date.now() + 20000;
    const look = () => {
      const said = fs.readFileSync(path.join(work, 'hall.log'), 'utf8');
      const m = said.match(/serving on (http:\/\/127\.0\.0\.1:\d+)\//);
      if (m) return resolve({ url: m[1], stop: () => proc.kill('SIGTERM') });
      if (proc.exitCode !== null || Date.now() > deadline) return reject(new Error('the hall did not start: ' + said));
      setTimeout(look, 50);
    };
    look();
  });
}
const NAME = 'Hal <b>æøå';  // a Danish name, and HTML that must stay text
const hallText = (page) => page.$eval('#hall-said', (el) => (el.hidden ? '' : el.textContent));
const pageRows = (page) => page.$$eval('#hall-rows tr', (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));

async function main() {
  const hall = await startHall();
  const browser = await launch(tempDir('vostek-hall-profile-'));
  try {
    // The page knows its hall, and sharing starts off.
    // A desktop run that scored 91 (the stored run "catch", named Fanget) is in the hall first.
    const stored = await fetch(hall.url + '/api/runs', {
      method: 'POST',
      headers: { 'Content-Type': 'application/vnd.vostek.run' },
      body: fs.readFileSync(path.join(replays, 'catch.vrec')),
    });
    assert.strictEqual(stored.status, 201, await stored.text());
    let { page, keys } = await openPage(browser, hall.url + '/index.html', DESK);
    await watchTyping(page);
    await waitFor('the hall part of the page', 10000, () => page.$eval('#hall', (el) => !el.hidden));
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
    // shows it long enough to be seen as the title (still for a second).
    await sleep(1500);
    await keys.enter();
    const rounds = await playUntilPlace(page, keys, 5);
    await keys.type(NAME);
    await keys.enter();
    await waitFor('the name to be taken', 5000, async () => !(await typing(page)));
    await sleep(300);
    await keys.press('KeyN', 'n');
    await waitFor('the end of the game', 10000, async () => (await page.evaluate(() => window.vostekState)) === 'ended');
    await waitFor('the hall to answer', 30000, async () => !!(await page.evaluate(() => window.vostekHallAnswer)));
    const answer = await page.evaluate(() => window.vostekHallAnswer);
    assert.ok(!answer.error, `the hall refused the run: ${answer.error}`);
    assert.strictEqual(answer.new, true);
    assert.strictEqual(answer.places.length, 1, `places ${JSON.stringify(answer.places)}`);
    assert.strictEqual(answer.places[0].round, rounds, `places ${JSON.stringify(answer.places)}`);
    const place = answer.places[0].place;
    assert.ok(place > 0, `the hall gave the round no place: ${JSON.stringify(answer)}`);
    await waitFor('the place on the page', 5000, async () => (await hallText(page)).startsWith('The hall took'));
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
    await waitFor('the table on the page', 5000, async () => (await pageRows(page)).length === table.length);
    const rows = await pageRows(page);
    table.forEach((line, i) => {
      assert.deepStrictEqual(rows[i].slice(0, 5), [String(line.place), line.name, line.date, line.rate, String(line.score)]);
    });
    assert.ok(rows.some((r) => r[1].trimEnd() === 'Fanget' && r[4] === '91'), `rows ${JSON.stringify(rows)}`);
    assert.deepStrictEqual(rows[place - 1].slice(0, 5), [String(place), NAME, line.date, line.rate, String(line.score)]);
    assert.strictEqual(await page.$$eval('#hall-rows b', (b) => b.length), 0, 'a name was read as HTML');
    // The run's row stands out, and it and the place said are in sight beside
    // the game, the row's whole width too; its name is the link that watches it.
    assert.deepStrictEqual(await page.$$eval('#hall-rows tr', (r) => r.map((row) => row.className === 'mine')),
                           rows.map((r, i) => i === place - 1));
    const inSight = await page.evaluate(() => ['#hall-said', '#hall-rows tr.mine'].map((what) => {
      const el = document.querySelector(what), r = el.getBoundingClientRect();
      const help = document.getElementById('help').getBoundingClientRect();
      return r.height > 0 && r.top >= help.top && r.bottom <= Math.min(help.bottom, window.innerHeight) &&
             r.left >= help.left && r.right <= help.right;
    }));
    assert.deepStrictEqual(inSight, [true, true], 'the place and its row are not in sight');
    const watchLink = await page.$eval('#hall-rows tr.mine a', (a) => a.href);
    assert.strictEqual(watchLink, `${hall.url}/index.html?watch=${answer.run}`);
    await shot(page, 'shared.png');
    log(`ok: the run was sent when the game ended and the page says its place (${place}); its table is the hall's`);
    await page.close();

    // Watching it: the same run at its recorded pace, to its end; keys do nothing.
    ({ page, keys } = await openPage(browser, watchLink, DESK));
    const start = Date.now();
    await waitForTitle(page);
    await keys.press('KeyN', 'n');  // nothing to the replay
    await keys.press('Enter', 'Enter');
    await waitFor('the replay to end', 300000, async () => !!(await page.evaluate(() => window.vostekWatchResult)), 500);
    log(`watched: ${await page.evaluate(() => window.vostekWatchResult)}: ${await hallText(page)}`);
    assert.strictEqual(await page.evaluate(() => window.vostekWatchResult), 'ended');
    assert.strictEqual(await hallText(page), 'The replay has ended.');
    assert.ok((await canvasSummary(page)).grey, 'the replay did not end at the farewell');
    await shot(page, 'watched.png');
    log(`ok: ?watch= replayed the run to its end in ${((Date.now() - start) / 1000).toFixed(1)} s, keys ignored`);
    await page.close();

    ({ page } = await openPage(browser, `${hall.url}/?watch=${'0'.repeat(64)}`, DESK));
    await waitFor('the page to say so', 10000, async () => (await hallText(page)) !== '');
    assert.strictEqual(await hallText(page), 'The run could not be loaded: the hall answered 404');
    log('ok: an unknown run is said to be unknown');
    await page.close();
  } finally {
    await browser.close();
    hall.stop();
  }
}

main().then(() => log('all hall page tests passed'), (e) => {
  console.error(e);
  process.exit(1);
});
