// What the page adds to the game, in the system's headless Chromium, played
// with keys as a person sends them. Its cases:
//  sound_round: sound starts with the first key; every cue of a round plays
//    the effect that answers it (by the table below), in order, and it is
//    heard (the audio's output read back); F2 turns it off and on without the
//    game seeing F2, the button too, and the choice is kept over a reload;
//  sound_idle: while nothing sounds the audio is suspended (it costs the
//    browser a wake-up every few milliseconds when on); a shot then resumes
//    it and its effect is heard in its time; the page behind another holds
//    the game and the audio goes quiet again;
//  sound_refused: a browser whose audio cannot start: the round plays on in
//    silence and the page says so once;
//  rat_cue_en, rat_cue_da: a newcomer who does what the rat cue says: the cue
//    at the side a rat comes from, in the browser's language, gone when the
//    rat is shot; after three rats shot no more cue, the count kept;
//  paused_mark: the Pause key's mark stands clear of the status line;
//  picture_saved: Print Screen and the picture button save the game's own
//    picture as a PNG, pixel for pixel the canvas, none of the page's marks;
//  farewell_desk: the farewell's hint after a moment, and a key plays again;
//  language_da: the side panel, the buttons and the card in Danish, and F1
//    kept from the browser.
// Usage: node host_test.js SITE_DIR WORK_DIR CASE (screenshots are left in WORK_DIR).
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { runCase } = require('./launcher');
const { hooks, waitFor, waitForState, waitForTitle, settled, still, canvasSummary, cardShown, log } = require('./browser');
const { DESK, openPage, waitForRound, changed, statusOf, playUntilResults, enterName, seedTable,
        box } = require('./page_kit');
const { readPng } = require('./png');

// The effect that answers each cue, as the game's rules name what happened:
// [cue, kind] -> the effect's name (kinds: 1 a duck, 2 a rabbit, 3 a rat from
// the left, 4 one from the right).
const CUES = { 1: 'shot', 5: 'caught', 6: 'time up', 7: 'bonus step', 8: 'farewell' };
const BY_KIND = {
  2: { 1: 'hit top row', 2: 'hit second row', 3: 'hit ground left', 4: 'hit ground right' },
  3: { 1: 'escape right', 2: 'escape left' },
  4: { 3: 'rat in left', 4: 'rat in right' },
};
const effectOf = (c) => (BY_KIND[c.cue] ? BY_KIND[c.cue][c.kind] : CUES[c.cue]);

const cues = (page) => hooks(page, (h) => h.cues.slice());
const played = (page) => hooks(page, (h) => h.sound.played.map((p) => p.name));

// A tap on the sound's output: the moments (audio clock) of the buffers that
// carry any sound, with their peak.
function tapOutput(page) {
  return hooks(page, (h) => {
    const context = h.sound.context;
    const tap = context.createScriptProcessor(1024, 2, 2);
    window.heard = [];
    tap.onaudioprocess = (e) => {
      let peak = 0;
      for (let c = 0; c < 2; c++) for (const v of e.inputBuffer.getChannelData(c)) peak = Math.max(peak, Math.abs(v));
      if (peak > 0.001) window.heard.push({ at: e.playbackTime, peak });
    };
    h.sound.master.connect(tap);
    tap.connect(context.destination);
    window.tap = tap;
    return context.currentTime;
  });
}

// Shots until `count` more cues have come, each waited for.
async function shoot(page, keys, count) {
  for (let i = 0; i < count; i++) {
    const before = (await cues(page)).length;
    await keys.press('Space', ' ', 30);
    await waitFor('the shot\'s cue', 30000, async () => (await cues(page)).length > before);
  }
}

async function soundRound(t) {
  let { page, keys } = await openPage(t.browser, t.url, DESK);
  await waitFor('the program to present', 60000, () => hooks(page, (h) => h.presents > 0));
  assert.strictEqual(await hooks(page, (h) => h.sound.state), 'waiting', 'sound started before a key or a tap');
  // The card of a first start goes with a click, which starts the sound.
  await waitForTitle(page);
  await waitFor('the sound to start', 30000, async () => (await hooks(page, (h) => h.sound.state)) === 'running');
  await keys.enter();
  await waitForRound(page);
  const tappedAt = await tapOutput(page);
  await keys.press('ArrowLeft', 'ArrowLeft');

  // F2: off, with the game not seeing F2; the button says so; shots are silent.
  await hooks(page, (h) => {
    window.codes = [];
    const keyboard = h.input.keyboard;
    h.input.keyboard = (down, code, ...rest) => {
      window.codes.push(code);
      return keyboard(down, code, ...rest);
    };
  });
  await keys.press('F2', 'F2');
  assert.strictEqual(await hooks(page, (h) => h.sound.on), false, 'F2 did not turn sound off');
  assert.strictEqual(await page.$eval('#sound', (b) => b.getAttribute('aria-pressed')), 'false');
  const silentFrom = (await played(page)).length, offFrom = (await cues(page)).length;
  await shoot(page, keys, 3);
  const offTo = (await cues(page)).length;
  assert.strictEqual((await played(page)).length, silentFrom, 'a shot sounded with sound off');
  assert.ok(!(await page.evaluate(() => window.codes.includes('F2'))), 'the game saw F2');
  assert.strictEqual(await page.evaluate(() => localStorage.getItem('vostek-sound')), 'off');
  await page.click('#sound');
  await page.focus('#screen');
  assert.strictEqual(await hooks(page, (h) => h.sound.on), true, 'the button did not turn sound on');
  log('ok: F2 and the button turn sound off and on; the game never saw F2');

  // Shots until the round has given cues of five kinds (shots, hits, rats
  // coming in, escapes, a catch...).
  await waitFor('cues of five kinds', 240000, async () => {
    if (await hooks(page, (h) => h.waitingForEnter)) return true;
    await shoot(page, keys, 1);
    return new Set((await cues(page)).map(effectOf)).size >= 5;
  }, 150);
  // Every cue played its effect, in order, but those while sound was off, and
  // nothing else played.
  await waitFor('the effects of the cues', 30000, async () =>
    (await played(page)).length >= (await cues(page)).length - (offTo - offFrom));
  const given = await cues(page);
  const heardCues = given.filter((c, i) => i < offFrom || i >= offTo);
  assert.deepStrictEqual(await played(page), heardCues.map(effectOf), `cues ${JSON.stringify(given)}`);
  assert.ok(given.every((c) => effectOf(c)), `a cue without its effect: ${JSON.stringify(given)}`);
  // Heard: each effect played after the tap went on has sound in its time
  // (once the audio's clock is half a second past the last, or the audio is
  // suspended, which it is only once every effect has ended).
  const sounded = await waitFor('the effects to be heard', 30000, async () => {
    const h = await hooks(page, (h) => ({ played: h.sound.played.slice(), heard: window.heard.slice(),
                                          now: h.sound.context.currentTime, idle: h.sound.context.state === 'suspended' }));
    const after = h.played.filter((p) => p.at > tappedAt + 0.1);
    if (after.length === 0 || (h.now < after.at(-1).at + 0.5 && !h.idle)) return null;
    return { after, heard: h.heard };
  });
  for (const p of sounded.after) {
    assert.ok(sounded.heard.some((b) => b.at >= p.at - 0.05 && b.at <= p.at + 0.3),
              `${p.name} at ${p.at.toFixed(3)} s was not heard`);
  }
  assert.ok(!sounded.heard.some((b) => b.at < tappedAt - 0.05), 'sound before the tap');
  log(`ok: ${given.length} cues played their effects in order (${[...new Set(given.map(effectOf))].join(', ')}), ` +
      `${sounded.after.length} heard on the output`);
  await keys.press('F2', 'F2');
  await page.close();

  ({ page, keys } = await openPage(t.browser, t.url, DESK));
  await waitForTitle(page);
  assert.strictEqual(await hooks(page, (h) => h.sound.on), false, 'the choice was not kept');
  assert.strictEqual(await page.$eval('#sound', (b) => b.getAttribute('aria-pressed')), 'false');
  await t.shot(page, 'sound_off_kept.png');
  log('ok: the choice "off" is kept over a reload');
}

const audioState = (page) => hooks(page, (h) => h.sound.context.state);

async function soundIdle(t) {
  const { page, keys } = await openPage(t.browser, t.url, DESK);
  await waitForTitle(page);
  await waitFor('the sound to start', 30000, async () => (await hooks(page, (h) => h.sound.state)) === 'running');
  await keys.enter();
  await waitForRound(page);
  const tappedAt = await tapOutput(page);
  await waitFor('the audio to be suspended while nothing sounds', 30000,
                async () => (await audioState(page)) === 'suspended');
  // A shot from the quiet: its cue resumes the audio and the shot is heard.
  const before = (await played(page)).length;
  await keys.press('Space', ' ', 30);
  await waitFor('the shot to play', 30000, async () => (await played(page)).length > before);
  const shot = (await hooks(page, (h) => h.sound.played.slice()))[before];
  assert.strictEqual(shot.name, 'shot', `the shot played ${shot.name}`);
  const heard = await waitFor('the shot to be heard', 30000, () => page.evaluate(
    (at) => window.heard.find((b) => b.at >= at - 0.05 && b.at <= at + 0.3), shot.at));
  assert.ok(shot.at >= tappedAt, 'the shot played before the tap went on');
  // Quiet again once the effects have ended, and so when the game is held.
  await waitFor('the audio to be suspended after the shot', 30000, async () => (await audioState(page)) === 'suspended');
  const other = await t.browser.newPage();
  await other.bringToFront();
  await waitFor('the game to be held', 30000, () => hooks(page, (h) => h.pause.held));
  assert.strictEqual(await audioState(page), 'suspended', 'the audio runs while the game is held');
  log(`ok: the audio is suspended while nothing sounds; a shot resumed it and was heard ` +
      `${((heard.at - shot.at) * 1000).toFixed(0)} ms after its cue's audio time; quiet again after it and while held`);
}

async function soundRefused(t) {
  const refuse = () => {
    window.AudioContext = class { constructor() { throw new Error('audio refused'); } };
  };
  const { page, keys } = await openPage(t.browser, t.url, DESK, refuse);
  await waitForTitle(page);
  await keys.enter();
  await waitForRound(page);
  await keys.press('ArrowLeft', 'ArrowLeft');
  await shoot(page, keys, 4);
  await changed('the round to go on', () => statusOf(page), await statusOf(page));
  assert.strictEqual(await hooks(page, (h) => h.sound.state), 'refused');
  assert.strictEqual((await played(page)).length, 0);
  const said = await page.$eval('#notice', (n) => (n.hidden ? '' : n.textContent));
  const words = 'This browser does not play the page\'s sound: the game plays on in silence.';
  assert.strictEqual(said, words, `the page says ${JSON.stringify(said)}`);
  await t.shot(page, 'sound_refused.png');
  log(`ok: with audio refused the round plays on in silence, and the page says once: ${said}`);
}

// Where the rat cue for `side` stands on the page, and its text.
const ratCue = (page, side) => page.$eval(`#rat-${side}`, (el) => {
  const r = el.getBoundingClientRect();
  return { shown: !el.hidden, text: el.textContent, x: r.x, y: r.y, w: r.width, h: r.height };
});

// A newcomer who does what the cue says: turns all the way to the rat's side
// and fires. Rats come from either side at random, so a game whose three
// rats shot came from one side only is played again with the count set back,
// until both sides have shown their cue; then rats are shot until three.
function ratCueCase(language, words) {
  return async (t) => {
    const setLanguage = (l) => Object.defineProperty(navigator, 'language', { get: () => l });
    const { page, keys } = await openPage(t.browser, t.url, DESK);
    await page.evaluateOnNewDocument(setLanguage, language);
    await seedTable(page);
    const shotSoFar = async () => Number(await page.evaluate(() => localStorage.getItem('vostek-ground-targets-shot')));
    let aim = 0;  // from the middle aim: -3 all the way left, 3 all the way right
    const seen = new Set();
    // Plays on to the next rat cue and does what it says.
    async function followCue(frame) {
      const side = await waitFor('a rat cue', 240000, () => hooks(page, (h) => (h.waitingForEnter ? 'enter'
        : h.overlay && h.overlay.ratLeft ? 'left' : h.overlay && h.overlay.ratRight ? 'right' : null)), 20);
      if (side === 'enter') {  // a rat got through: the next round, the gun in the middle
        await keys.enter();
        await waitFor('the game to go on', 60000, async () => !(await hooks(page, (h) => h.waitingForEnter)));
        aim = 0;
        return;
      }
      const cue = await ratCue(page, side);
      assert.strictEqual(cue.text, words[side]);
      // At its edge, just above the ground the rats walk on.
      assert.ok(side === 'left' ? cue.x - frame.x < 20 : frame.x + frame.w - (cue.x + cue.w) < 20,
                `${side}: ${JSON.stringify(cue)}`);
      assert.ok(cue.y + cue.h < frame.y + frame.h * 169 / 200 && cue.y > frame.y + frame.h / 2,
                `${side}: ${JSON.stringify(cue)}`);
      if (!seen.has(side)) {
        seen.add(side);
        await t.shot(page, `rat_cue_${side}_${language}.png`);
      }
      const want = side === 'left' ? -3 : 3;
      while (aim !== want) {
        const key = want < aim ? 'ArrowLeft' : 'ArrowRight';
        await keys.press(key, key, 30);
        aim += want < aim ? -1 : 1;
        await settled(page, 1);
      }
      await keys.press('Space', ' ', 30);
      await settled(page, 2);
    }
    for (let game = 1; seen.size < 2; game++) {
      assert.ok(game <= 8, 'eight games without a rat from both sides');
      if (game > 1) {
        await page.evaluate(() => localStorage.setItem('vostek-ground-targets-shot', '0'));
        await page.reload();
      }
      await waitForTitle(page);
      await keys.enter();
      await waitForRound(page);
      aim = 0;
      const frame = await box(page, '#frame');
      while (seen.size < 2 && (await shotSoFar()) < 3) await followCue(frame);
    }
    const frame = await box(page, '#frame');
    while ((await shotSoFar()) < 3) await followCue(frame);
    log(`ok: the rat cue (${language}) showed on both sides with the program's words and went when its rat was shot`);
    // Three shot: the next rat comes in with no cue.
    const before = (await cues(page)).length;
    const ratIn = await waitFor('the next rat', 240000, async () => {
      if (await hooks(page, (h) => h.waitingForEnter)) await keys.enter();
      const given = await cues(page);
      return given.slice(before).find((c) => c.cue === 4);
    }, 50);
    await settled(page, 2);
    assert.deepStrictEqual(await hooks(page, (h) => [h.overlay.ratLeft, h.overlay.ratRight]), [false, false],
                           `a cue for ${JSON.stringify(ratIn)} after three rats shot`);
    assert.strictEqual(await shotSoFar(), 3);
    log('ok: after three rats shot a rat comes in without a cue; the count 3 is kept');
  };
}

async function pausedMark(t) {
  const { page, keys } = await openPage(t.browser, t.url, DESK);
  await waitForTitle(page);
  await keys.enter();
  await waitForRound(page);
  await keys.press('Pause', 'Pause');
  await waitFor('the paused mark', 30000, () => hooks(page, (h) => h.overlay && h.overlay.paused));
  await still(page);
  const frame = await box(page, '#frame');
  const mark = await box(page, '#paused-mark');
  await t.shot(page, 'paused_mark.png');
  // The status line is the picture's top 8 rows of 200.
  assert.ok(mark.y > frame.y + frame.h * 8 / 200, `the mark ${JSON.stringify(mark)} covers the status line`);
  assert.ok(mark.x > frame.x && mark.x + mark.w < frame.x + frame.w, 'the mark is not over the picture');
  assert.strictEqual(await page.$eval('#paused-mark', (m) => m.textContent), 'PAUSED');
  await keys.press('KeyX', 'x');
  await waitFor('the pause to end', 30000, () => hooks(page, (h) => !h.overlay.paused));
  log(`ok: the paused mark at ${JSON.stringify(mark)} stands clear of the status line`);
}

// Until the browser has saved a download into `folder`; gives its file.
async function downloaded(folder, count) {
  return waitFor('the picture to be saved', 30000, () => {
    const files = fs.readdirSync(folder).filter((f) => f.endsWith('.png'));
    return files.length >= count ? files.sort() : null;
  });
}

async function pictureSaved(t) {
  const { page, keys } = await openPage(t.browser, t.url, DESK);
  const folder = path.join(t.work, 'pictures');
  fs.mkdirSync(folder);
  const cdp = await t.browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder, eventsEnabled: true });
  const completed = [];
  cdp.on('Browser.downloadProgress', (e) => { if (e.state === 'completed') completed.push(e.guid); });
  await waitForTitle(page);
  // The help card over the picture, which the saved picture must not hold.
  await keys.press('F1', 'F1');
  await waitFor('the card', 10000, () => cardShown(page));
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return { width: c.width, height: c.height, rgba: Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data) };
  });
  await keys.press('PrintScreen', 'PrintScreen');
  await waitFor('the first download', 30000, () => completed.length >= 1);
  await page.click('#picture');
  await waitFor('the second download', 30000, () => completed.length >= 2);
  const files = await downloaded(folder, 2);
  for (const file of files) {
    assert.match(file, /^vostek-\d{4}-\d\d-\d\d-\d{6}( \(\d\))?\.png$/);
    const png = readPng(fs.readFileSync(path.join(folder, file)));
    assert.deepStrictEqual([png.width, png.height], [320, 200], file);
    assert.ok(Buffer.from(canvas.rgba).equals(png.rgba), `${file} is not the game's picture`);
  }
  assert.ok(await cardShown(page), 'the card went away');
  assert.strictEqual((await hooks(page, (h) => h.pictures)).length, 2);
  log(`ok: Print Screen and the button saved ${files.join(', ')}: the game's 320x200 picture, without the card`);
}

async function farewellDesk(t) {
  const { page, keys } = await openPage(t.browser, t.url, DESK);
  await seedTable(page);
  await waitForTitle(page);
  await keys.enter();
  await waitForRound(page);
  await keys.press('ArrowLeft', 'ArrowLeft');
  await playUntilResults(page, () => keys.enter());
  await enterName(page, keys, 'Igen');
  await keys.press('KeyN', 'n');
  await waitForState(page, 'ended', 'the farewell');
  assert.strictEqual(await page.$eval('#last-hint', (h) => h.hidden), true, 'the hint came at once');
  await waitFor('the hint', 30000, () => hooks(page, (h) => h.playAgainHint));
  assert.strictEqual(await hooks(page, (h) => h.playAgainHint), 'Press any key to play again');
  assert.ok((await canvasSummary(page)).grey, 'the farewell is not on view');
  await t.shot(page, 'farewell_hint_desk.png');
  // A key plays again: a new page, the title, the table kept.
  const reloaded = page.waitForNavigation();
  await keys.press('Space', ' ');
  await reloaded;
  await keys.init();
  await waitForTitle(page);
  assert.strictEqual(await hooks(page, (h) => h.state), 'running');
  log('ok: the farewell says "Press any key to play again" after a moment, and a key plays again');
}

async function languageDa(t) {
  const page = await t.browser.newPage();
  await page.setViewport(DESK);
  await page.evaluateOnNewDocument(() => Object.defineProperty(navigator, 'language', { get: () => 'da-DK' }));
  await page.goto(t.url);
  await waitFor('the card of a first start', 60000, () => cardShown(page));
  const texts = await page.evaluate(() => ({
    lang: document.documentElement.lang,
    intro: document.querySelector('[data-text=intro]').textContent,
    turn: document.querySelector('[data-text=keyTurn]').textContent,
    space: document.querySelector('[data-text=keySpace]').textContent,
    full: document.getElementById('fullscreen').textContent,
    rate: document.querySelector('[data-text=colRate]').textContent,
    sound: document.getElementById('sound').title,
    picture: document.getElementById('picture').title,
    card: document.querySelector('#help-card pre').textContent.split('\n')[0],
  }));
  assert.deepStrictEqual(texts, {
    lang: 'da',
    intro: 'Et skydetelt fra DOS-tiden. Klik p\u00e5 billedet (eller tryk p\u00e5 en tast) for at spille.',
    turn: 'Venstre/h\u00f8jre piletast', space: 'Mellemrumstasten', full: 'Fuldsk\u00e6rm', rate: 'Tr\u00e6fprocent',
    sound: 'Lyd til (F2)', picture: 'Gem sk\u00e6rmbillede (PrtSc)', card: 'VOSTEK - S\u00c5DAN SPILLER DU',
  });
  await t.shot(page, 'side_panel_da.png');
  await page.click('#help-card');
  await waitForTitle(page);
  await page.focus('#screen');
  // After the page's own listener: whether it kept F1's own action off.
  await page.evaluate(() => {
    window.keysSeen = [];
    window.addEventListener('keydown', (e) => window.keysSeen.push({ code: e.code, kept: e.defaultPrevented }));
  });
  const { Keys } = require('./browser');
  const keys = new Keys(page);
  await keys.init();
  await keys.press('F1', 'F1');
  await waitFor('the card by F1', 10000, () => cardShown(page));
  const f1 = await page.evaluate(() => window.keysSeen.filter((k) => k.code === 'F1'));
  assert.ok(f1.length > 0 && f1.every((k) => k.kept), `F1 reached the browser: ${JSON.stringify(f1)}`);
  log(`ok: the side panel, the buttons and the card are Danish; F1 is kept from the browser and shows the card`);
}

runCase({
  sound_round: soundRound,
  sound_idle: soundIdle,
  sound_refused: soundRefused,
  rat_cue_en: ratCueCase('en-US', { left: '\u25c4\u25c4 Rat! Turn all the way left and fire',
                                     right: 'Rat! Turn all the way right and fire \u25ba\u25ba' }),
  rat_cue_da: ratCueCase('da-DK', { left: '\u25c4\u25c4 Rotte! Drej helt til venstre og skyd',
                                     right: 'Rotte! Drej helt til h\u00f8jre og skyd \u25ba\u25ba' }),
  paused_mark: pausedMark,
  picture_saved: pictureSaved,
  farewell_desk: farewellDesk,
  language_da: languageDa,
});
