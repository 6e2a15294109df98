// The page served by a real hall (vostek-hall on an SQLite file, the site from
// the same origin), which holds a stored desktop run: the choice to share shows
// and starts off; turned on, a round played to its results with a name sends
// the run when the game ends, the page says the place the hall gave it, and
// its table is the hall's; then "?watch=ID" replays that run at its pace to
// its end while keys do nothing, and an unknown run is said to be unknown.
// Usage: node hall_test.js SITE_DIR WORK_DIR HALL_BINARY DATA_DIR REPLAYS_DIR; exits with 77
// (skipped) when the hall binary has not been built (it comes from the ci build).
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { spawn } = require('child_process');
const { launch, tempDir, sleep, canvasSummary, waitFor, waitForTitle } = require('./browser');
const { DESK, openPage, shot, setWork, waitForRound, playUntilResults, seedTable } = require('./page_kit');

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
const hallText = (page) => page.$eval('#hall-said', (el) => (el.hidden ? '' : el.textContent));
const pageRows = (page) => page.$$eval('#hall-rows tr', (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));

async function main() {
  const hall = await startHall();
  const browser = await launch(tempDir('vostek-hall-profile-'));
  try {
    // The page knows its hall, and sharing starts off.
    // A desktop run that scored 91 (the stored run "catch", named Fanget) is in the hall first.
    const stored = await fetch(hall.url + '/api/runs', { method: 'POST', body: fs.readFileSync(path.join(replays, 'catch.vrec')) });
    assert.strictEqual(stored.status, 201, await stored.text());
    let { page, keys } = await openPage(browser, hall.url + '/index.html', DESK);
    await seedTable(page);  // rows that any round's result beats, so that it asks for a name
    await waitFor('the hall part of the page', 10000, () => page.$eval('#hall', (el) => !el.hidden));
    assert.strictEqual(await page.$eval('#hall-share', (el) => el.checked), false, 'sharing was on from the start');
    await page.click('#hall-share');
    await page.focus('#screen');  // the keys go to the game again
    assert.strictEqual(await page.evaluate(() => localStorage.getItem('vostek-hall-share')), 'on');
    log('ok: the page served by a hall offers sharing, off until turned on, and keeps the choice');

    // A round played to its results, a name, N: the run goes to the hall when
    // the game ends, and the page says what the hall made of it.
    await waitForTitle(page);
    await keys.enter();
    await waitForRound(page);
    // The gun swung between its outer aims, which shoot the ground targets;
    // then an upper aim, where the next ground target ends the round.
    for (const end = Date.now() + 6000; Date.now() < end;) {
      for (const arrow of ['ArrowLeft', 'ArrowRight']) {
        await keys.down(arrow, arrow);
        await sleep(550);
        await keys.up(arrow, arrow);
        await keys.press('Space', ' ');
        await sleep(100);
      }
    }
    await keys.press('ArrowLeft', 'ArrowLeft');
    await playUntilResults(page, () => keys.enter());
    await sleep(500);
    await keys.type('Hal <b>');
    await keys.enter();
    await sleep(1000);
    await keys.press('KeyN', 'n');
    await waitFor('the end of the game', 10000, async () => (await page.evaluate(() => window.vostekState)) === 'ended');
    await waitFor('the hall to answer', 30000, async () => !!(await page.evaluate(() => window.vostekHallAnswer)));
    const answer = await page.evaluate(() => window.vostekHallAnswer);
    assert.ok(!answer.error, `the hall refused the run: ${answer.error}`);
    assert.strictEqual(answer.new, true);
    assert.strictEqual(answer.places.length, 1, `places ${JSON.stringify(answer.places)}`);
    const place = answer.places[0].place;
    assert.strictEqual(await hallText(page),
                       `The hall took the run: ${place > 0 ? 'place ' + place : 'no place among the ten best'}.`);
    // The page's table is the hall's, the names as text.
    const table = (await (await fetch(hall.url + '/api/table')).json()).table;
    await waitFor('the table on the page', 5000, async () => (await pageRows(page)).length === table.length);
    const rows = await pageRows(page);
    table.forEach((line, i) => {
      assert.deepStrictEqual(rows[i].slice(0, 5), [String(line.place), line.name, line.date, line.rate, String(line.score)]);
    });
    assert.ok(rows.some((r) => r[1].trimEnd() === 'Fanget' && r[4] === '91'), `rows ${JSON.stringify(rows)}`);
    assert.strictEqual(place > 0, table.some((line) => line.run === answer.run), 'the table and the place disagree');
    assert.strictEqual(await page.$$eval('#hall-rows b', (b) => b.length), 0, 'a name was read as HTML');
    await shot(page, 'shared.png');
    log(`ok: the run was sent when the game ended and the page says its place (${place}); its table is the hall's`);
    await page.close();

    // Watching it: the same run at its recorded pace, to its end; keys do nothing.
    ({ page, keys } = await openPage(browser, `${hall.url}/?watch=${answer.run}`, DESK));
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
