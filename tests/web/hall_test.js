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
//    back at "/" and the earlier caches are gone;
//  share_prompt: with sharing never chosen, a round that takes a place in the
//    player's own table asks, beside the result, whether to share the run:
//    "Not now" sends nothing and is not asked again in that game; in the next
//    game (rounds played for points, so that the hall gives them places too; a
//    round without a place is not asked about) "Yes" sends the run at once,
//    while the game goes on, and its next placed round is sent as its result
//    is entered, the hall adding only that round; "Always" turns the box on
//    and sends, and the game after asks no more;
//  share_prompt_da: the question and the hall's answer in Danish; a question
//    left unanswered goes with the game's next key, and is not asked again in
//    that game;
//  watch_player: a three-minute run of the hall watched with the player: it
//    pauses (nothing moves), plays at 2x (the round's clock on the canvas and
//    the replay's moments run twice as fast as the page's), seeks to 1:00 from
//    before and from after it and shows the picture a headless replay gives of
//    that moment, shows the player's keys as the game takes them, and a seek
//    past the end shows the end.
// Usage: node hall_test.js SITE_DIR WORK_DIR CASE HALL_BINARY DATA_DIR REPLAYS_DIR FRAME_AT;
// skips (77) when the hall binary has not been built (it comes from the ci build),
// as does the watch player without the ci build's replay_frame_at.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { runCase, startHall: launchHall } = require('./launcher');
const { hooks, sleep, canvasSummary, waitFor, waitForState, waitForTitle, log } = require('./browser');
const { DESK, openPage, tableLine, enterName, offlineCopy, seedTable, waitForRound, playUntilResults,
        storeScoreFile, encodeTable } = require('./page_kit');
const { playUntilPlace } = require('./player');

const [hallBinary, data, replays, frameAt] = process.argv.slice(5, 9).map((p) => path.resolve(p));
if (!fs.existsSync(hallBinary)) {
  log(`skipped: no hall at ${hallBinary} (build the ci preset first: scripts/setup.sh ci)`);
  process.exit(77);
}
const RUN_TYPE = 'application/vnd.vostek.run';

const startHall = (t, site) => launchHall(t, hallBinary, data, site);
async function submit(hall, file) {
  return fetch(hall.url + '/api/runs', { method: 'POST', body: fs.readFileSync(path.join(replays, file)),
                                         headers: { 'Content-Type': RUN_TYPE } });
}
const NAME = 'Hal <b>æøå';  // a Danish name, and HTML that must stay text
const hallText = (page) => page.$eval('#hall-said', (el) => (el.hidden ? '' : el.textContent));
const watchText = (page) => page.$eval('#watch-said', (el) => (el.hidden ? '' : el.textContent));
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
    // Turned on as the box's own click: a pointer's press would also start the
    // page's sound, whose notice (where a busy browser refuses it) can move the
    // box between the press and the release.
    await page.$eval('#hall-share', (el) => el.click());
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
    log(`watched: ${await hooks(page, (h) => h.watchResult)}: ${await watchText(page)}`);
    assert.strictEqual(await hooks(page, (h) => h.watchResult), 'ended');
    assert.strictEqual(await watchText(page), 'The replay has ended.');
    assert.ok((await canvasSummary(page)).grey, 'the replay did not end at the farewell');
    await t.shot(page, 'watched.png');
    log(`ok: ?watch= replayed the run to its end in ${((Date.now() - start) / 1000).toFixed(1)} s, keys ignored`);
    await page.close();

    ({ page } = await openPage(t.browser, `${hall.url}/?watch=${'0'.repeat(64)}`, DESK));
    await waitFor('the page to say so', 30000, async () => (await watchText(page)) !== '');
    assert.strictEqual(await watchText(page), 'The run could not be loaded: the hall answered 404');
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

const asked = (page) => page.evaluate(() => {
  const ask = document.getElementById('share-ask');
  if (ask.hidden) return null;
  const r = ask.getBoundingClientRect(), f = document.getElementById('frame').getBoundingClientRect();
  return { text: document.getElementById('share-ask-text').textContent,
           buttons: [...ask.querySelectorAll('button')].filter((b) => b.offsetParent).map((b) => b.textContent),
           overPicture: r.left >= f.left && r.right <= f.right && r.top >= f.top && r.bottom <= f.top + f.height / 6 };
});
const sent = (page) => hooks(page, (h) => ({ sent: h.hallSent, asked: h.shareAsked, answer: h.hallAnswer }));

// A round played to its result, which takes a place, and the name entered:
// without `scoring` one round, placed as the table is seeded; with it rounds
// played for points until one takes a place (the table empty: a score above
// 0). A round after the first follows a J for "again", unless `answered`
// (pressed already). Gives the number of rounds played.
async function placedRound(page, keys, name, first, scoring = false, answered = false) {
  if (first) {
    await waitForTitle(page);
    await keys.enter();
  } else if (!answered) {
    await keys.press('KeyJ', 'j');  // "Vil du spille igen ?": again
  }
  let rounds = 1;
  if (scoring) {
    rounds = await playUntilPlace(page, keys, 5);
  } else {
    await waitForRound(page);
    await keys.press('ArrowLeft', 'ArrowLeft');
    await playUntilResults(page, () => keys.enter());
  }
  await enterName(page, keys, name);
  return rounds;
}

async function sharePrompt(t) {
  const hall = await startHall(t, t.site);
  try {
    let { page, keys } = await openPage(t.browser, hall.url + '/index.html', DESK);
    await waitFor('the hall part of the page', 30000, () => page.$eval('#hall', (el) => !el.hidden));
    await seedTable(page);
    await waitFor('the hall part of the page', 30000, () => page.$eval('#hall', (el) => !el.hidden));
    // A first game: asked, "Not now"; its next placed round is not asked about.
    await placedRound(page, keys, 'Ikke nu', true);
    const question = await waitFor('the question', 10000, () => asked(page));
    assert.deepStrictEqual(question, { text: 'Share this run in the hall?', buttons: ['Yes', 'Not now', 'Always'],
                                       overPicture: true });
    await t.shot(page, 'share_asked.png');
    await page.click('#share-not-now');
    assert.strictEqual(await asked(page), null);
    await placedRound(page, keys, 'Igen', false);
    assert.deepStrictEqual(await sent(page), { sent: 0, asked: 1, answer: null });
    await keys.press('KeyN', 'n');
    await waitForState(page, 'ended', 'the end of the first game');
    assert.deepStrictEqual(await sent(page), { sent: 0, asked: 1, answer: null });
    assert.strictEqual(await page.evaluate(() => localStorage.getItem('vostek-hall-share')), null);
    log('ok: "Not now" sent nothing, and the game did not ask again');

    // The next game: "Yes" sends the run at once, the game going on. Its
    // rounds are played for points into an empty table, whose places the
    // hall's table (empty too) gives them as well.
    await page.reload();
    await storeScoreFile(page, encodeTable([]));
    await page.reload();
    const firstRounds = await placedRound(page, keys, 'Ja tak', true, true);
    await waitFor('the question', 10000, () => asked(page));
    assert.strictEqual((await sent(page)).asked, 1, 'asked after a round without a place');
    await page.click('#share-yes');
    const first = await waitFor('the hall\'s answer', 60000, async () => (await sent(page)).answer);
    assert.strictEqual(await hooks(page, (h) => h.state), 'running', 'the run was sent only at the end');
    assert.strictEqual(first.new, true, JSON.stringify(first));
    assert.deepStrictEqual(first.places.map((p) => p.round), [firstRounds], JSON.stringify(first));
    assert.ok(first.places[0].place > 0, JSON.stringify(first));
    await waitFor('the answer beside the result', 10000, async () =>
      ((await asked(page)) || {}).text === `The hall took the run: place ${first.places[0].place}.`);
    await t.shot(page, 'share_sent.png');
    assert.strictEqual(await page.$eval('#hall-share', (b) => b.checked), false, 'Yes turned the box on');
    log(`ok: "Yes" sent the run at once, the game going on: place ${first.places[0].place}`);
    // Its next placed round is sent when its result is entered: only that round is new.
    const secondRounds = await placedRound(page, keys, 'Ja igen', false, true);
    const second = await waitFor('the second answer', 60000, async () => {
      const s = await sent(page);
      return s.sent === 2 && s.answer && s.answer.run !== first.run ? s.answer : null;
    });
    // The hall answers the round it holds already with the place it holds, and
    // adds the new one.
    assert.deepStrictEqual(second.places.map((p) => p.round), [firstRounds, firstRounds + secondRounds],
                           JSON.stringify(second));
    assert.ok(second.places.every((p) => p.place > 0), JSON.stringify(second));
    assert.strictEqual((await sent(page)).asked, 1, 'asked again after "Yes"');
    await keys.press('KeyN', 'n');
    await waitForState(page, 'ended', 'the end of the second game');
    assert.strictEqual((await sent(page)).sent, 2, 'the whole run was sent again at the end');
    // Each round once in the hall's table, however many runs held it.
    const table = (await (await fetch(hall.url + '/api/table')).json()).table;
    assert.deepStrictEqual(table.map((l) => l.name).sort(), ['Ja igen', 'Ja tak'], JSON.stringify(table));
    log(`ok: the next placed round went to the hall as its result was entered (place ${second.places[1].place})`);

    // "Always": the box on, sent; the game after asks no more and sends.
    await page.reload();
    await seedTable(page);
    await placedRound(page, keys, 'Altid', true);
    await waitFor('the question', 10000, () => asked(page));
    await page.click('#share-always');
    await waitFor('the hall\'s answer', 60000, async () => (await sent(page)).answer);
    assert.strictEqual(await page.$eval('#hall-share', (b) => b.checked), true);
    assert.strictEqual(await page.evaluate(() => localStorage.getItem('vostek-hall-share')), 'on');
    await page.close();
    ({ page, keys } = await openPage(t.browser, hall.url + '/index.html', DESK));
    await waitFor('the hall part of the page', 30000, () => page.$eval('#hall', (el) => !el.hidden));
    await placedRound(page, keys, 'Altid igen', true);
    await waitFor('the run sent by itself', 60000, async () => (await sent(page)).answer);
    assert.strictEqual((await sent(page)).asked, 0, 'asked with the box on');
    log('ok: "Always" turned the box on and sent; the next game sent without asking');
  } finally {
    await hall.stop();
  }
}

// The question and the hall's answer beside the result in Danish, for a
// Danish browser (the rounds, placed in the seeded table, score too little for
// the hall's). A question the player leaves unanswered, playing on, goes away
// with the game's next key and is not asked again in that game.
async function sharePromptDa(t) {
  const hall = await startHall(t, t.site);
  try {
    const danish = () => Object.defineProperty(navigator, 'language', { get: () => 'da-DK' });
    const { page, keys } = await openPage(t.browser, hall.url + '/index.html', DESK, danish);
    await waitFor('the hall part of the page', 30000, () => page.$eval('#hall', (el) => !el.hidden));
    await seedTable(page);
    await waitFor('the hall part of the page', 30000, () => page.$eval('#hall', (el) => !el.hidden));
    const question = { text: 'Del denne runde i hallen?', buttons: ['Ja', 'Ikke nu', 'Altid'], overPicture: true };
    await placedRound(page, keys, 'Spiller videre', true);
    assert.deepStrictEqual(await waitFor('the question', 10000, () => asked(page)), question);
    await keys.press('KeyJ', 'j');  // played on, unanswered
    await waitFor('the question to go', 10000, async () => (await asked(page)) === null);
    await placedRound(page, keys, 'Igen', false, false, true);
    assert.deepStrictEqual(await sent(page), { sent: 0, asked: 1, answer: null });
    await keys.press('KeyN', 'n');
    await waitForState(page, 'ended', 'the end of the game');
    assert.deepStrictEqual(await sent(page), { sent: 0, asked: 1, answer: null });
    log('ok: a question left unanswered went with the next key, was not asked again, and nothing was sent');

    await page.reload();
    await placedRound(page, keys, 'På dansk', true);
    assert.deepStrictEqual(await waitFor('the question', 10000, () => asked(page)), question);
    await t.shot(page, 'share_asked_da.png');
    await page.click('#share-yes');
    const answer = await waitFor('the hall\'s answer', 60000, async () => (await sent(page)).answer);
    assert.deepStrictEqual(answer.places, [{ round: 1, place: 0 }], JSON.stringify(answer));
    await waitFor('the answer beside the result', 10000, async () =>
      ((await asked(page)) || {}).text === 'Hallen tog runden: ingen plads blandt de ti bedste.');
    await t.shot(page, 'share_sent_da.png');
    log('ok: asked and answered in Danish');
  } finally {
    await hall.stop();
  }
}

// The picture a headless replay of `file` gives of the moment `ms` (replay_frame_at), as RGB.
function headlessFrame(t, file, ms) {
  const out = path.join(t.work, `frame_${ms}.ppm`);
  execFileSync(frameAt, [path.join(replays, file), data, String(ms), out]);
  const bytes = fs.readFileSync(out);
  const head = bytes.toString('latin1', 0, 20).match(/^P6\n(\d+) (\d+)\n255\n/);
  return { width: Number(head[1]), height: Number(head[2]), rgb: bytes.subarray(head[0].length) };
}
const canvasRgb = (page) => page.evaluate(() => {
  const c = document.getElementById('screen');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const rgb = [];
  for (let i = 0; i < d.length; i += 4) rgb.push(d[i], d[i + 1], d[i + 2]);
  return { width: c.width, height: c.height, rgb };
});
const watchState = (page) => hooks(page, (h) => ({ ...h.watch, result: h.watchResult }));
// Until `count` more animation frames of the page have passed.
const frames = (page, count) => page.evaluate((count) => new Promise((resolve) => {
  const next = (left) => (left === 0 ? resolve() : requestAnimationFrame(() => next(left - 1)));
  next(count);
}), count);
// The round's clock on the canvas: the status line's "Tid:" digits.
const roundClock = (page) => page.evaluate(() => {
  const c = document.getElementById('screen');
  return Array.from(c.getContext('2d').getImageData(200, 0, 60, 8).data).join(',');
});
// Sets the timeline as a keyboard or an assistive tool does: to a value.
const seekTo = (page, ms) => page.$eval('#watch-line', (el, ms) => {
  el.value = String(ms);
  el.dispatchEvent(new Event('input', { bubbles: true }));
  el.dispatchEvent(new Event('change', { bubbles: true }));
}, ms);
// Until the moment sought is on view: the replay shows a new moment at or past it.
async function sought(page, ms) {
  const before = (await watchState(page)).shown;
  await seekTo(page, ms);
  return waitFor(`the replay at ${ms} ms`, 60000, async () => {
    const w = await watchState(page);
    return w.shown > before && w.at >= Math.min(ms, w.span) ? w : null;
  });
}

async function watchPlayer(t) {
  if (!fs.existsSync(frameAt)) t.skip(`no ${frameAt} (build the ci preset first: scripts/setup.sh ci)`);
  const hall = await startHall(t, t.site);
  try {
    // The stored three-minute round that counts its bonus.
    const stored = await submit(hall, 'bonus.vrec');
    const answer = await stored.text();
    assert.strictEqual(stored.status, 201, answer);
    const run = JSON.parse(answer).run;
    const { page } = await openPage(t.browser, `${hall.url}/?watch=${run}`, DESK);
    const start = await waitFor('the run to play', 60000, async () => {
      const w = await watchState(page);
      return w && w.span > 0 && w.shown > 20 ? w : null;
    });
    assert.ok(start.span > 180000 && start.span < 210000, `the run's length ${start.span}`);
    assert.strictEqual(await page.$eval('#watch-time', (o) => o.textContent.split(' / ')[1]), '3:18');

    // Paused, nothing moves: neither the replay's moment nor the picture.
    await page.click('#watch-play');
    assert.strictEqual(await page.$eval('#watch-play', (b) => b.textContent), 'Play');
    await frames(page, 3);
    const paused = await watchState(page);
    const picture = await canvasSummary(page);
    await frames(page, 60);
    assert.deepStrictEqual([(await watchState(page)).at, (await canvasSummary(page)).hash], [paused.at, picture.hash],
                           'the replay went on while paused');
    log(`ok: paused at ${paused.at.toFixed(0)} ms, nothing moved for 60 of the page's frames`);

    // At 2x: from a moment in the round, its clock on the canvas and the
    // replay's moments against the page's own clock.
    await sought(page, 20000);
    await page.click('.speed[data-speed="2"]');
    await page.click('#watch-play');
    const clockChanges = [];
    let last = await roundClock(page);
    const from = { at: (await watchState(page)).at, page: await page.evaluate(() => performance.now()) };
    let to = null;
    await waitFor('ten seconds of the round at 2x', 60000, async () => {
      const now = await roundClock(page);
      const w = await watchState(page);
      const pageNow = await page.evaluate(() => performance.now());
      if (now !== last) clockChanges.push(pageNow);
      last = now;
      to = { at: w.at, page: pageNow };
      return w.at - from.at >= 10000;
    }, 20);
    const rate = (to.at - from.at) / (to.page - from.page);
    // The status line's seconds, one per second of the round: at 2x about two a second of the page's.
    const ticks = (clockChanges.at(-1) - clockChanges[0]) / 1000;
    const clockRate = (clockChanges.length - 1) / ticks;
    log(`2x: the replay ran ${((to.at - from.at) / 1000).toFixed(1)} s of the round in ` +
        `${((to.page - from.page) / 1000).toFixed(1)} s (${rate.toFixed(2)}x); the round's clock on the canvas ` +
        `changed ${clockChanges.length} times, ${clockRate.toFixed(2)} a second`);
    assert.ok(rate > 1.8 && rate < 2.2, `the replay ran at ${rate}x`);
    assert.ok(clockRate > 1.7 && clockRate < 2.3, `the round's clock changed ${clockRate} times a second`);
    assert.strictEqual(await page.$eval('.speed[data-speed="2"]', (b) => b.getAttribute('aria-pressed')), 'true');

    // 1:00, sought from before it (on from there) while playing at 4x, then
    // from after it (from the start) while paused: the picture a headless
    // replay gives of that moment, both times.
    await page.click('.speed[data-speed="4"]');
    const expected = headlessFrame(t, 'bonus.vrec', 60000);
    await page.click('#watch-play');  // paused, to seek
    const behind = await sought(page, 60000);
    const shown = await canvasRgb(page);
    await page.click('#watch-play');  // played on at 4x past it, and back
    await sought(page, 150000);
    await page.click('#watch-play');
    const ahead = await sought(page, 60000);
    const again = await canvasRgb(page);
    for (const [what, picture] of [['from before', shown], ['from after, having played at 4x', again]]) {
      assert.deepStrictEqual([picture.width, picture.height], [expected.width, expected.height], what);
      assert.ok(Buffer.from(picture.rgb).equals(expected.rgb), `${what}: not the picture of 1:00`);
    }
    assert.strictEqual(await page.$eval('#watch-time', (o) => o.textContent), '1:00 / 3:18');
    await t.shot(page, 'watch_at_1_00.png');
    log(`ok: sought to 1:00 from ${behind.at.toFixed(0)} ms and back from 150 s (${ahead.at.toFixed(0)} ms on view): ` +
        'the headless replay\'s picture of 1:00, pixel for pixel');

    // The keys: as the game takes them, held ones lit, the last ones in a row.
    // The page notes every key it lights.
    await page.evaluate(() => {
      window.litKeys = new Set();
      new MutationObserver(() => {
        for (const c of document.querySelectorAll('#watch-keys .chip.down')) window.litKeys.add(c.textContent);
      }).observe(document.getElementById('watch-keys'), { childList: true, subtree: true });
    });
    const trailBefore = (await watchState(page)).trail.join();
    await page.click('.speed[data-speed="1"]');
    await page.click('#watch-play');
    const keysSeen = await waitFor('keys pressed as the run plays', 60000, async () => {
      const w = await watchState(page);
      const lit = await page.evaluate(() => [...window.litKeys]);
      const trail = await page.$$eval('#watch-typed .chip', (cs) => cs.map((c) => c.textContent));
      return lit.length >= 2 && w.trail.join() !== trailBefore ? { w, lit, trail } : null;
    });
    const names = { Left: '\u25c0 Left', Right: 'Right \u25b6', Space: 'Space', Enter: 'Enter' };
    assert.ok(keysSeen.lit.every((l) => Object.values(names).includes(l)), keysSeen.lit.join());
    assert.ok(keysSeen.w.trail.every((l) => ['Left', 'Right', 'Space', 'Enter'].includes(l)), keysSeen.w.trail.join());
    await t.shot(page, 'watch_keys.png');
    log(`ok: the player's keys shown as they happen: lit ${keysSeen.lit.join(', ')}; last ${keysSeen.trail.join(' ')}`);

    // Mid-seek: the timeline dragged with the mouse, the picture following.
    const line = await page.$eval('#watch-line', (el) => { const r = el.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; });
    const xOf = (ms) => line.x + 8 + (line.w - 16) * ms / start.span;
    await page.mouse.move(xOf((await watchState(page)).at), line.y + line.h / 2);
    await page.mouse.down();
    await page.mouse.move(xOf(100000), line.y + line.h / 2, { steps: 8 });
    await waitFor('the drag to be shown', 30000, async () => (await watchState(page)).at > 95000);
    await t.shot(page, 'watch_mid_seek.png');
    await page.mouse.up();
    log(`ok: dragging the timeline shows the run at ${(await watchState(page)).at.toFixed(0)} ms`);

    // Past the end: the end.
    const end = await sought(page, start.span + 60000);
    await waitFor('the replay to end', 60000, async () => (await watchState(page)).result === 'ended');
    const theEnd = headlessFrame(t, 'bonus.vrec', start.span + 60000);
    assert.ok(Buffer.from((await canvasRgb(page)).rgb).equals(theEnd.rgb), 'past the end: not the run\'s last picture');
    assert.strictEqual(await watchText(page), 'The replay has ended.');
    assert.strictEqual(end.at, start.span);
    await t.shot(page, 'watch_end.png');
    log('ok: a seek past the end shows the end');
  } finally {
    await hall.stop();
  }
}

runCase({ shared_and_watched: sharedAndWatched, hall_pages_offline: hallPagesOffline, earlier_worker: earlierWorker,
          share_prompt: sharePrompt, share_prompt_da: sharePromptDa,
          watch_player: watchPlayer });
