// The hall's own pages in a browser, served by a real vostek-hall with the
// game's site (the ci build's hall, its data files and its hall_runs). Cases:
//  front_page: "/" says what the hall is and how to get in, in Danish for a
//    Danish browser and in English otherwise (q-values honoured), readable
//    without script and under its CSP; this week's table holds a run played
//    today and not one of 8 days ago; a row's name opens its run's page;
//  run_page: a run's page gives its summary as the replay knew it, its watch
//    and download links, OpenGraph and Twitter tags naming its picture, and
//    its copy button puts the page's address on the clipboard, which opens
//    the same page; without script the page reads whole;
//  run_picture: picture.png is a 640x400 PNG equal, pixel for pixel, to the
//    last frame of the round's play as a headless replay presents it
//    (hall_runs last-frame), each pixel 2x2.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { runCase, startHall: launchHall, log } = require('./launcher');

const [hallBinary, data, replays, hallRuns] = process.argv.slice(5, 9).map((p) => path.resolve(p));
for (const [what, file] of [['hall', hallBinary], ['hall_runs', hallRuns]]) {
  if (!fs.existsSync(file)) {
    log(`skipped: no ${what} at ${file} (build the ci preset first: scripts/setup.sh ci)`);
    process.exit(77);
  }
}
const RUN_TYPE = 'application/vnd.vostek.run';
const DESK = { width: 1366, height: 900, deviceScaleFactor: 1 };

const startHall = (t) => launchHall(t, hallBinary, data, t.site);

// Sends a recording; gives the hall's answer and the run's id.
async function submit(hall, file) {
  const r = await fetch(hall.url + '/api/runs', { method: 'POST', body: fs.readFileSync(file),
                                                  headers: { 'Content-Type': RUN_TYPE } });
  const answer = await r.json();
  assert.ok(r.status === 201, `${path.basename(file)}: ${r.status} ${JSON.stringify(answer)}`);
  return answer.run;
}
const stored = (name) => path.join(replays, name + '.vrec');

// A run played today, or `daysAgo` days before, as dd-mm-yyyy of UTC.
function recordOn(t, name, daysAgo, play) {
  const day = new Date(Date.now() - daysAgo * 86400000);
  const text = [day.getUTCDate(), day.getUTCMonth() + 1].map((n) => String(n).padStart(2, '0')).join('-') +
               '-' + day.getUTCFullYear();
  const file = path.join(t.work, `${play}.vrec`);
  execFileSync(hallRuns, ['record-on', data, file, name, text, String(play)]);
  return file;
}

async function openWith(t, url, language, { script = true } = {}) {
  const page = await t.browser.newPage();
  page.on('pageerror', (e) => log('page error:', e.message));
  page.on('console', (m) => { if (m.type() === 'error') log('console:', m.text()); });
  await page.setViewport(DESK);
  await page.setJavaScriptEnabled(script);
  if (language) await page.setExtraHTTPHeaders({ 'Accept-Language': language });
  const response = await page.goto(url);
  return { page, response };
}
const textOf = (page, selector) => page.$eval(selector, (el) => el.innerText);

async function frontPage(t) {
  const hall = await startHall(t);
  try {
    await submit(hall, stored('bonus'));
    await submit(hall, stored('catch'));
    const today = await submit(hall, recordOn(t, 'I dag', 0, 71));
    const before = await submit(hall, recordOn(t, 'For 8 dage', 8, 72));

    const cases = [
      { language: 'da', lang: 'da', said: 'Hver plads her er bevist', week: 'Denne uge', all: 'Alle tider',
        join: 'her på siden', shot: 'front_da.png' },
      { language: 'en-US,en;q=0.9', lang: 'en', said: 'Every place here is proven', week: 'This week',
        all: 'All time', join: 'on this site', shot: 'front_en.png' },
      { language: 'en;q=0.3, da-DK;q=0.7', lang: 'da', said: 'Hver plads her er bevist', week: 'Denne uge',
        all: 'Alle tider', join: 'her på siden' },
      { language: 'da;q=0, de', lang: 'en', said: 'Every place here is proven', week: 'This week', all: 'All time',
        join: 'on this site' },
    ];
    for (const c of cases) {
      // Without script: the page is plain HTML.
      const { page, response } = await openWith(t, hall.url + '/', c.language, { script: false });
      assert.strictEqual(response.status(), 200);
      assert.strictEqual(response.headers()['content-security-policy'], "default-src 'none'; style-src 'unsafe-inline'");
      assert.strictEqual(response.headers().vary, 'Accept-Language');
      assert.strictEqual(await page.$eval('html', (h) => h.lang), c.lang, c.language);
      const intro = await page.$$eval('body > p', (ps) => ps.map((p) => p.innerText).join('\n'));
      assert.ok(intro.includes(c.said), `${c.language}: ${intro}`);
      assert.ok(intro.includes(`vostek --hall ${hall.url}/`), `${c.language}: ${intro}`);
      assert.strictEqual(await page.$eval('body > p a', (a) => [a.textContent, a.getAttribute('href')].join(' ')),
                         `${c.join} /index.html`);
      // The week's table and all time's, each row's name leading to its run's page.
      const tables = await page.$$eval('section', (ss) => ss.map((s) => ({
        heading: s.querySelector('h2').innerText,
        rows: [...s.querySelectorAll('tr')].slice(1).map((r) => ({
          name: r.cells[1].innerText, page: r.cells[1].querySelector('a')?.getAttribute('href'),
          watch: r.cells[5]?.querySelector('a')?.getAttribute('href') })),
      })));
      assert.ok(tables[0].heading.startsWith(c.week) && tables[1].heading === c.all, JSON.stringify(tables));
      assert.deepStrictEqual(tables[0].rows.map((r) => r.name), ['I dag'], 'the week holds today\'s run alone');
      assert.strictEqual(tables[0].rows[0].page, `/runs/${today}`);
      const names = tables[1].rows.map((r) => r.name);
      assert.ok(names.includes('For 8 dage') && names.includes('I dag') && names[0] === 'Bonus Bo', names.join());
      for (const r of tables[1].rows) {
        assert.match(r.page, /^\/runs\/[0-9a-f]{64}$/);
        assert.strictEqual(r.watch, `/?watch=${r.page.slice(6)}`);
      }
      assert.ok(tables[1].rows.some((r) => r.page === `/runs/${before}`));
      if (c.shot) await t.shot(page, c.shot);
      log(`ok: "/" for ${c.language} is in ${c.lang}, says "${c.said}", its week holds today's run alone`);
      await page.close();
    }
    // A row's name opens its run's page.
    const { page } = await openWith(t, hall.url + '/', 'da');
    await Promise.all([page.waitForNavigation(), page.click(`section a[href="/runs/${today}"]`)]);
    assert.strictEqual(page.url(), `${hall.url}/runs/${today}`);
    assert.strictEqual(await textOf(page, 'h1'), 'I dag: ' + (await (await fetch(hall.url + '/api/table?period=week')).json()).table[0].score + ' point');
    log('ok: a row\'s name opens its run\'s page');
  } finally {
    await hall.stop();
  }
}

// The page's rows of facts, by their headings.
const factsOf = (page) => page.$$eval('table tr', (rows) =>
  Object.fromEntries(rows.map((r) => [r.querySelector('th').innerText, r.querySelector('td').innerText])));
const metaOf = (page) => page.$$eval('meta[property], meta[name]', (ms) =>
  Object.fromEntries(ms.map((m) => [m.getAttribute('property') || m.getAttribute('name'), m.content])));

async function runPage(t) {
  const hall = await startHall(t);
  try {
    const id = await submit(hall, stored('bonus'));
    const pageUrl = `${hall.url}/runs/${id}`;
    await t.browser.defaultBrowserContext().overridePermissions(hall.url, ['clipboard-read', 'clipboard-write',
                                                                           'clipboard-sanitized-write']);
    const { page, response } = await openWith(t, pageUrl, 'en');
    assert.strictEqual(response.status(), 200);
    assert.ok(response.headers().etag, 'the page has its tag');
    // The summary, as the replay of the run knew it (tests/replays/bonus.txt:
    // 1832 points before the bonus, 384 hits of 384 shots, its time ran out).
    assert.strictEqual(await textOf(page, 'h1'), 'Bonus Bo: 2032 points');
    assert.deepStrictEqual(await factsOf(page), {
      Name: 'Bonus Bo', Date: '24-12-1997', Points: '2032', 'Hits and shots': '384 of 384', 'Hit rate': '100.0%',
      'How it ended': 'The time ran out, a bonus of 200 points', Length: '3:00', Place: 'Place 1 now',
    });
    const links = await page.$$eval('a', (as) => as.map((a) => a.getAttribute('href')));
    assert.ok(links.includes(`/?watch=${id}`) && links.includes(`/api/runs/${id}`), links.join());
    assert.ok((await page.$eval('body', (b) => b.innerText)).includes(`vostek --replay ${id}.vrec --watch`));
    // The tags a chat reads: the name and the score, and the hall's own picture.
    const meta = await metaOf(page);
    assert.strictEqual(meta['og:title'], 'Bonus Bo: 2032 points');
    assert.strictEqual(meta['og:url'], pageUrl);
    assert.strictEqual(meta['og:image'], `${pageUrl}/picture.png`);
    assert.strictEqual(meta['twitter:card'], 'summary_large_image');
    assert.strictEqual(meta['twitter:image'], meta['og:image']);
    assert.match(meta['og:description'], /^Place 1 now\. 384 hits of 384 shots \(100\.0%\)\. The time ran out/);
    const image = await fetch(meta['og:image']);
    assert.strictEqual(image.headers.get('content-type'), 'image/png');
    await page.waitForFunction(() => document.querySelector('img').complete);
    assert.strictEqual(await page.$eval('img', (i) => `${i.naturalWidth}x${i.naturalHeight}`), '640x400');
    log(`ok: the run's page gives its summary and its tags: ${meta['og:title']}; ${meta['og:description']}`);

    // The copy button (the page's one script, from the hall itself).
    await page.waitForSelector('#copy:not([hidden])');
    await page.click('#copy');
    await page.waitForFunction(() => document.getElementById('copied').textContent !== '');
    assert.strictEqual(await textOf(page, '#copied'), 'The link is copied.');
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.strictEqual(copied, pageUrl);
    await t.shot(page, 'run_page.png');
    const { page: opened } = await openWith(t, copied, 'en');
    assert.strictEqual(await opened.title(), await page.title());
    assert.deepStrictEqual(await factsOf(opened), await factsOf(page));
    log(`ok: the copy link ${copied} opens the same page`);

    // Without script the page reads whole; only the button stays away.
    const { page: plain } = await openWith(t, pageUrl, 'da', { script: false });
    const facts = await factsOf(plain);
    assert.strictEqual(facts['Træf og skud'], '384 af 384');
    assert.strictEqual(facts.Slutning, 'Tiden løb ud, bonus 200 point');
    assert.strictEqual(await plain.$eval('#link', (i) => i.value), pageUrl);
    assert.strictEqual(await plain.$eval('#copy', (b) => b.hidden), true);
    await t.shot(plain, 'run_page_da_no_script.png');
    log('ok: without script the page reads whole, in Danish, its address there to copy');
  } finally {
    await hall.stop();
  }
}

// The pixels of a PNG as RGBA, read by the browser from its bytes.
async function pixelsOf(page, png) {
  return page.evaluate(async (base64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + base64;
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const g = canvas.getContext('2d');
    g.drawImage(img, 0, 0);
    return { width: img.naturalWidth, height: img.naturalHeight,
             rgba: Array.from(g.getImageData(0, 0, img.naturalWidth, img.naturalHeight).data) };
  }, Buffer.from(png).toString('base64'));
}

async function runPicture(t) {
  const hall = await startHall(t);
  try {
    const page = await t.browser.newPage();
    for (const name of ['bonus', 'catch']) {
      const id = await submit(hall, stored(name));
      const r = await fetch(`${hall.url}/runs/${id}/picture.png`);
      assert.strictEqual(r.status, 200);
      assert.strictEqual(r.headers.get('content-type'), 'image/png');
      const picture = Buffer.from(await r.arrayBuffer());
      const frameFile = path.join(t.work, `${name}_frame.png`);
      execFileSync(hallRuns, ['last-frame', stored(name), data, '1', frameFile]);
      const big = await pixelsOf(page, picture);
      const small = await pixelsOf(page, fs.readFileSync(frameFile));
      assert.deepStrictEqual([big.width, big.height, small.width, small.height], [640, 400, 320, 200]);
      let differing = 0;
      for (let y = 0; y < 400; y++) {
        for (let x = 0; x < 640; x++) {
          const b = 4 * (y * 640 + x), s = 4 * ((y >> 1) * 320 + (x >> 1));
          for (let k = 0; k < 4; k++) if (big.rgba[b + k] !== small.rgba[s + k]) { differing++; break; }
        }
      }
      assert.strictEqual(differing, 0, `${differing} pixels of ${name}'s picture differ from the replay's frame`);
      const colours = new Set();
      for (let i = 0; i < small.rgba.length; i += 4) colours.add(small.rgba.slice(i, i + 3).join());
      assert.ok(colours.size > 16, `the frame has ${colours.size} colours: a round's scene`);
      fs.writeFileSync(path.join(t.work, `${name}_picture.png`), picture);
      // As a person sees it, opened by itself.
      const shown = await t.browser.newPage();
      await shown.setViewport({ width: 640, height: 400 });
      await shown.goto(`${hall.url}/runs/${id}/picture.png`);
      await t.shot(shown, `picture_${name}.png`);
      await shown.close();
      log(`ok: ${name}'s picture is the round's last frame as the replay presents it, each pixel 2x2 ` +
          `(${colours.size} colours)`);
    }
  } finally {
    await hall.stop();
  }
}

runCase({ front_page: frontPage, run_page: runPage, run_picture: runPicture });
