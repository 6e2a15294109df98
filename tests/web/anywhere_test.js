// The web page away from a desktop keyboard, in the system's headless Chromium.
// Its cases:
//  1. layouts: the layout at 390x844 and 844x390 (touch), 1366x768 and 2560x1440:
//     screenshots, the picture at 4:3, the controls at least 48 px, the
//     how-to-play in view, Tab reaching the page's button;
//  2. touch_game: a game by touch at 390x844: a tap starts it, a held turn button turns the
//     gun step by step, Fire changes the status line, turn and fire at once,
//     the results and the name entry drawn upright no smaller than sideways,
//     the name typed as a phone's keyboard types it (æ, ø, å), N ends it; then
//     the controls go, the farewell says to tap, and a tap plays again;
//  3. pad_game: a game with a gamepad (a stand-in for navigator.getGamepads): the stick
//     turns, south fires, Start goes on, south types nothing in the name, east
//     answers N; unplugged while held, it lets go;
//  4. hidden_page: a hidden page and a window without the focus hold the round; pads are
//     not listened for while the keyboard plays, and are again after it stops;
//  5. phone_card_en, phone_card_da: a first visit on a phone: the card of taps, whole
//     on the 390x844 screen held upright and sideways, covering none of the controls;
// (offline and storage refused: offline_test.js).
// Usage: node anywhere_test.js SITE_DIR WORK_DIR CASE (screenshots are left in WORK_DIR).
'use strict';

const assert = require('assert');
const { runCase } = require('./launcher');
const { sleep, hooks, waitFor, waitForState, waitForTitle, settled, log } = require('./browser');
const { PHONE, DESK, openPage, statusOf, gunOf, hashOf, held, changed, waitForRound, box, Touch, playUntilResults,
        typing, waitForName, seedTable, decodeTable } = require('./page_kit');

const firstName = async (page) => decodeTable(await hooks(page, (h) => Array.from(h.module.FS.readFile('/game/vut.HIG'))))[0].slice(0, 14);
// Until the page has drawn `count` more frames (the pads are read once a frame).
const frames = (page, count = 2) => page.evaluate((count) => new Promise((resolve) => {
  const next = (left) => (left === 0 ? resolve() : requestAnimationFrame(() => next(left - 1)));
  next(count);
}), count);

// --- 1. The layout. ---
async function layouts({ browser, url, shot }) {
  const sizes = [
    ['phone_portrait', { ...PHONE }],
    ['phone_landscape', { ...PHONE, width: 844, height: 390 }],
    ['laptop', DESK],
    ['desktop_2560', { width: 2560, height: 1440, deviceScaleFactor: 1 }],
  ];
  for (const [name, viewport] of sizes) {
    const { page, keys } = await openPage(browser, url, viewport);
    await waitForTitle(page);
    await shot(page, `layout_${name}_${viewport.width}x${viewport.height}.png`);
    const screen = await box(page, '#screen');
    assert.ok(Math.abs(screen.w / screen.h - 4 / 3) < 0.01, `${name}: the picture is ${screen.w}x${screen.h}`);
    assert.ok(screen.x >= 0 && screen.y >= 0 && screen.x + screen.w <= viewport.width + 0.5 &&
              screen.y + screen.h <= viewport.height + 0.5, `${name}: the picture is not all in view`);
    const touch = await page.evaluate(() => document.documentElement.classList.contains('touch'));
    assert.strictEqual(touch, !!viewport.hasTouch, `${name}: touch controls shown: ${touch}`);
    if (touch) {
      for (const key of await page.$$eval('.pad .key', (ks) => ks.map((k) => { const r = k.getBoundingClientRect(); return { w: r.width, h: r.height, x: r.x, y: r.y, b: r.bottom, r: r.right }; }))) {
        assert.ok(key.w >= 48 && key.h >= 48, `${name}: a button is ${key.w}x${key.h}`);
        assert.ok(key.b <= viewport.height && key.r <= viewport.width, `${name}: a button is out of view`);
        const overlaps = key.x < screen.x + screen.w && key.r > screen.x && key.y < screen.y + screen.h && key.b > screen.y;
        assert.ok(!overlaps, `${name}: a button lies on the picture`);
      }
    } else {
      // The how-to-play in view beside the picture, and Tab reaching the button.
      const table = await box(page, '#help table');
      assert.ok(table.y + table.h <= viewport.height && table.x >= screen.x + screen.w, `${name}: the how-to-play is out of view`);
      await page.focus('#screen');
      await keys.press('Tab', 'Tab');
      assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'fullscreen', `${name}: Tab did not reach the button`);
      const ring = await page.$eval('#fullscreen', (el) => getComputedStyle(el).outlineStyle);
      assert.strictEqual(ring, 'solid', `${name}: the focused button has no focus ring`);
    }
    log(`ok: ${name} ${viewport.width}x${viewport.height}: picture ${screen.w}x${screen.h} at ${screen.x},${screen.y}`);
    await page.close();
  }
}

// --- 2. A game by touch. ---
async function touchGame({ browser, url, shot }) {
  const { page } = await openPage(browser, url, PHONE);
  await seedTable(page);
  const touch = new Touch(page);
  await touch.init();
  await waitForTitle(page);
  await touch.tap('#screen');
  await waitForRound(page);
  await shot(page, 'touch_round.png');

  // A held turn button: the gun goes on turning at the game's repeat, from the
  // middle aim towards the end: a step at once, more after the repeat's delay.
  // The page notes when the gun's place changes on the canvas.
  await hooks(page, (h) => {
    const g = h.screen;
    const put = g.putImageData.bind(g);
    const gun = () => g.getImageData(120, 150, 80, 50).data.join(',');  // where the gun turns
    let last = gun();
    window.gunSteps = [];
    g.putImageData = (...args) => {
      put(...args);
      const now = gun();
      if (now !== last) window.gunSteps.push(performance.now());
      last = now;
    };
  });
  const left = await touch.centre('.key[data-code=ArrowLeft]');
  const pressedAt = await page.evaluate(() => performance.now());
  await touch.send('touchStart', [{ ...left, id: 0 }]);
  await waitFor('the touch to hold Left', 10000, () => held(page, 'touch', 'ArrowLeft'));
  await waitFor('the gun to turn on while held', 30000, () => page.evaluate(() => window.gunSteps.length >= 2));
  assert.ok(await held(page, 'touch', 'ArrowLeft'), 'the touch let go of Left by itself');
  await touch.send('touchEnd', [{ ...left, id: 0 }]);
  await waitFor('the touch to let go', 10000, async () => !(await held(page, 'touch', 'ArrowLeft')));
  const steps = (await page.evaluate(() => window.gunSteps)).map((t) => Math.round(t - pressedAt));
  log(`ok: a held turn button turned the gun step after step at the game's repeat (${steps} ms after the press)`);

  await touch.tap('.key.fire');
  await changed('Fire to change the status line', () => statusOf(page), await statusOf(page));
  log('ok: Fire changed the status line');

  // Turn and fire together: two fingers, the turn held while Fire is tapped.
  const right = await touch.centre('.key[data-code=ArrowRight]');
  const fire = await touch.centre('.key.fire');
  const status = await statusOf(page);
  const gun = await gunOf(page);
  await touch.send('touchStart', [{ ...right, id: 1 }]);
  await waitFor('the touch to hold Right', 10000, () => held(page, 'touch', 'ArrowRight'));
  await touch.send('touchStart', [{ ...right, id: 1 }, { ...fire, id: 2 }]);
  await touch.send('touchEnd', [{ ...fire, id: 2 }]);  // the second finger lifts
  await settled(page);
  assert.ok(await held(page, 'touch', 'ArrowRight'), 'the turn was let go by the second finger');
  assert.ok(!(await held(page, 'touch', 'Space')), 'Fire is still held');
  // A finger that slides off its button lets go when it lifts.
  await touch.send('touchMove', [{ x: 195, y: 100, id: 1 }]);
  await touch.send('touchEnd', [{ x: 195, y: 100, id: 1 }]);
  await waitFor('the slid-off turn to let go', 10000, async () => !(await held(page, 'touch', 'ArrowRight')));
  await changed('Fire with a turn held to fire', () => statusOf(page), status);
  await changed('the turn held while firing to turn', () => gunOf(page), gun);
  log('ok: turn and fire at once; a finger slid off its button let go');
  assert.strictEqual(await page.evaluate(() => window.scrollY), 0, 'the touches scrolled the page');

  // Back to an upper aim so that ground targets come on, then Enter taps.
  await touch.tap('.key[data-code=ArrowLeft]');
  await playUntilResults(page, () => touch.tap('.key[data-code=Enter]'));
  // The game reads the name: the hidden field has the focus, as a phone's
  // keyboard needs; text comes in as the keyboard commits it.
  try {
    await waitForName(page, () => touch.tap('.key[data-code=Enter]'));
    await waitFor('the text field to take the focus', 10000, async () =>
      (await page.evaluate(() => document.activeElement.id)) === 'typing');
  } finally {
    await shot(page, 'touch_results.png');
  }
  // Upright, the text screen's columns in use are drawn no smaller than the
  // whole screen held sideways (520x390 for its 80 columns and 25 rows), and
  // whole: the picture's frame shows them all, in view, above the controls.
  const upright = await hooks(page, (h) => h.portrait);
  const frame = await box(page, '#frame');
  const shownColumns = await page.evaluate(() => {
    const f = document.getElementById('frame').getBoundingClientRect();
    const c = document.getElementById('screen').getBoundingClientRect();
    return { from: Math.round((f.left - c.left) / (c.width / 80)), count: Math.round(f.width / (c.width / 80)) };
  });
  assert.deepStrictEqual(shownColumns, { from: upright.from, count: upright.count }, 'the frame shows other columns');
  assert.ok(frame.w / upright.count >= 520 / 80 && frame.h / 25 >= 390 / 25,
            `upright a column is ${frame.w / upright.count} px wide and a row ${frame.h / 25} px high`);
  assert.ok(frame.y + frame.h <= Math.min(...(await page.$$eval('.pad .key', (ks) => ks.map((k) => k.getBoundingClientRect().top)))),
            'the text screen reaches the controls');
  log(`ok: upright the results show columns ${upright.from}-${upright.from + upright.count - 1}, ` +
      `${(frame.w / upright.count).toFixed(1)} px a column (sideways 6.5)`);
  const cdp = await page.createCDPSession();
  for (const part of ['Tå', ' æ', 'x']) {
    await cdp.send('Input.insertText', { text: part });
    await settled(page);
  }
  // A keyboard's correction takes the x back and puts ø.
  await page.evaluate(() => {
    const f = document.getElementById('typing');
    f.value = f.value.slice(0, -1) + 'ø';
    f.dispatchEvent(new InputEvent('input', { inputType: 'insertReplacementText' }));
  });
  await settled(page);
  await page.keyboard.press('Enter');
  await waitFor('the name to be taken', 30000, async () => !(await typing(page)));
  await settled(page);
  await shot(page, 'touch_table.png');
  // The phone turned: the text screen fills the height, the controls beside it.
  await page.setViewport({ ...PHONE, width: 844, height: 390 });
  const turned = await waitFor('the turned layout', 10000, async () => {
    const b = await box(page, '#screen');
    return b.h === 390 && b.w === 520 ? b : null;
  });
  await shot(page, 'touch_table_landscape.png');
  log(`ok: the turned phone shows the picture at ${turned.w}x${turned.h}`);
  await page.setViewport(PHONE);
  await waitFor('the upright layout', 10000, async () => (await box(page, '#frame')).w === 390);
  assert.notStrictEqual(await page.evaluate(() => document.activeElement.id), 'typing', 'the field kept the focus');
  await touch.tap('.key[data-code=KeyN]');
  await waitForState(page, 'ended', 'the end of the game');
  log('ok: N by touch ended the game');
  // The farewell: the controls go, after a moment it says to tap, and a tap
  // (a new one: not the N's own) plays again.
  await waitFor('the controls to go', 10000, () => page.$$eval('.pad', (pads) => pads.every((p) => p.offsetParent === null)));
  await waitFor('the hint', 30000, () => hooks(page, (h) => h.playAgainHint));
  assert.strictEqual(await hooks(page, (h) => h.playAgainHint), 'Tap to play again');
  await shot(page, 'touch_farewell.png');
  const name = await firstName(page);
  assert.deepStrictEqual(name, [84, 134, 32, 145, 155].concat(Array(9).fill(32)), `the name is ${name}`);
  log('ok: the name "Tå æø" typed by the phone\'s keyboard is in the stored table in code page 865');
  const again = page.waitForNavigation();
  await touch.tap('#frame');
  await again;
  await touch.init();
  await waitForTitle(page);
  assert.ok(await page.$eval('.pad .key', (k) => k.offsetParent !== null), 'the controls did not come back');
  log('ok: after the farewell the controls went, it said "Tap to play again", and a tap played again');
}

// --- 5. The card on a phone. ---
function phoneCard(language, heading, tap) {
  return async ({ browser, url, shot }) => {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument((l) => Object.defineProperty(navigator, 'language', { get: () => l }), language);
    await page.setViewport(PHONE);
    await page.goto(url);
    await waitFor('the program\'s card of a first start', 60000, async () =>
      (await hooks(page, (h) => h.presents > 0)) && (await page.$eval('#help-card', (c) => !c.hidden)));
    for (const [name, viewport] of [['upright', PHONE], ['sideways', { ...PHONE, width: 844, height: 390 }]]) {
      await page.setViewport(viewport);
      await frames(page, 2);  // the page has laid itself out for the new size
      const seen = await waitFor('the card in its place', 10000, () => page.evaluate(() => {
        const pre = document.querySelector('#help-card pre');
        const r = pre.getBoundingClientRect();
        // The touch controls and the host's buttons (help, sound, picture).
        const keys = [...document.querySelectorAll('.pad .key, #tools .tool')].map((k) => k.getBoundingClientRect())
          .filter((k) => k.width > 0);
        const covered = keys.filter((k) => k.left < r.right && k.right > r.left && k.top < r.bottom && k.bottom > r.top);
        const back = document.getElementById('help-card').getBoundingClientRect();
        const under = keys.filter((k) => k.left < back.right && k.right > back.left && k.top < back.bottom && k.bottom > back.top);
        return r.width > 0 ? { box: [r.left, r.top, r.right, r.bottom], whole: pre.scrollWidth <= pre.clientWidth &&
                               pre.scrollHeight <= pre.clientHeight, covered: covered.length + under.length,
                               lines: pre.textContent.split('\n') } : null;
      }));
      await shot(page, `phone_card_${name}_${language}.png`);
      assert.ok(seen.whole, `${name}: the card scrolls`);
      assert.strictEqual(seen.covered, 0, `${name}: the card covers a control`);
      const [left, top, right, bottom] = seen.box;
      assert.ok(left >= 0 && top >= 0 && right <= viewport.width && bottom <= viewport.height, `${name}: ${seen.box}`);
      assert.strictEqual(seen.lines[0], heading);
      const all = seen.lines.join('\n');
      assert.ok(all.includes(tap), `${name}: the card does not speak of taps`);
      for (const keyboard of ['F1', 'Alt+Enter', 'Press any key', 'arrow', 'piletast', 'Space', 'Mellemrum']) {
        assert.ok(!all.includes(keyboard), `${name}: the card speaks of ${keyboard}`);
      }
      log(`ok: ${language} ${name}: the touch card, whole at ${seen.box.map(Math.round)}, covers no control`);
    }
  };
}

// A stand-in for navigator.getGamepads: one standard pad that the test moves.
function fakePad() {
  const pad = { index: 0, id: 'test pad', connected: true, mapping: 'standard', timestamp: 0,
                axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
  window.testPad = {
    plug() { pad.connected = true; window.dispatchEvent(Object.assign(new Event('gamepadconnected'), { gamepad: pad })); },
    unplug() { pad.connected = false; window.dispatchEvent(Object.assign(new Event('gamepaddisconnected'), { gamepad: pad })); },
    button(i, down) { pad.buttons[i] = { pressed: down, value: down ? 1 : 0 }; pad.timestamp++; },
    stick(x) { pad.axes[0] = x; pad.timestamp++; },
  };
  navigator.getGamepads = () => [pad.connected ? pad : null, null, null, null];
}

// --- 3. A game with a gamepad. ---
async function padGame({ browser, url, shot }) {
  const { page, keys } = await openPage(browser, url, DESK, fakePad);
  await seedTable(page);
  const pad = (what, ...args) => page.evaluate((what, args) => window.testPad[what](...args), what, args);
  const polled = () => hooks(page, (h) => h.pads.polled());
  // A button pressed for two of the page's frames, in which the pad is read.
  const press = async (i) => {
    await pad('button', i, true);
    await frames(page);
    await pad('button', i, false);
    await frames(page);
  };
  await waitForTitle(page);
  assert.strictEqual(await polled(), false, 'polled without a pad');
  await pad('plug');
  assert.strictEqual(await polled(), true, 'a pad is not polled');
  await press(9);  // Start
  await waitForRound(page);
  // The stick: inside the dead zone nothing, past it a turn, held near the
  // edge (between release and press) the turn stays held.
  const gun = await gunOf(page);
  await pad('stick', -0.4);
  await frames(page);
  await settled(page);
  assert.strictEqual(await gunOf(page), gun, 'the stick turned inside the dead zone');
  assert.ok(!(await held(page, 'pad0', 'ArrowLeft')), 'the stick inside the dead zone holds Left');
  await pad('stick', -0.9);
  await waitFor('the stick to hold Left', 10000, () => held(page, 'pad0', 'ArrowLeft'));
  await pad('stick', -0.4);
  await frames(page);
  assert.ok(await held(page, 'pad0', 'ArrowLeft'), 'the stick near the edge let go');
  await pad('stick', 0);
  await frames(page);
  assert.ok(!(await held(page, 'pad0', 'ArrowLeft')), 'the centred stick still holds');
  await changed('the stick to turn the gun', () => gunOf(page), gun);
  await press(0);
  await changed('south to fire', () => statusOf(page), await statusOf(page));
  log('ok: the stick turned (with its dead zone and hysteresis), south fired');
  // Unplugged while the d-pad holds Right: it lets go.
  await pad('button', 15, true);
  await waitFor('the d-pad to hold Right', 10000, () => held(page, 'pad0', 'ArrowRight'));
  await pad('unplug');
  assert.ok(!(await held(page, 'pad0', 'ArrowRight')), 'an unplugged pad still holds Right');
  assert.strictEqual(await polled(), false, 'polled after the pad went');
  await settled(page);
  const stopped = await gunOf(page);
  await settled(page, 12);
  assert.strictEqual(await gunOf(page), stopped, 'the gun turns on after the pad went');
  log('ok: the pad unplugged while holding Right let go, and polling stopped');
  await pad('button', 15, false);
  await pad('plug');
  await press(14);  // the d-pad: one step left, an upper aim
  await playUntilResults(page, () => press(9));
  await waitForName(page, () => press(9));
  await press(0);  // types nothing
  await press(1);  // nor this
  await keys.type('Pad');
  await press(9);  // Start: Enter
  await waitFor('the name to be taken', 30000, async () => !(await typing(page)));
  await settled(page);
  await shot(page, 'pad_table.png');
  await press(1);  // east: N
  await waitForState(page, 'ended', 'the end of the game');
  log('ok: east answered N and ended the game');
  const name = await firstName(page);
  assert.deepStrictEqual(name, [80, 97, 100].concat(Array(11).fill(32)), `the name is ${name}`);
  log('ok: the pad typed nothing in the name; Start ended it');
}

// --- 4. A hidden page, a window without the focus. ---
async function hiddenPage({ browser, url }) {
  const { page, keys } = await openPage(browser, url, DESK);
  await waitForTitle(page);
  await keys.enter();
  await waitForRound(page);
  // Each hold is begun and ended in the page in the same task as the game's
  // clock is read, so that the readings span exactly the hold.
  const hide = (hidden) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  };
  const blur = (lost) => window.dispatchEvent(new Event(lost ? 'blur' : 'focus'));
  const around = (change, on) => hooks(page, (h, change, on) => {
    const before = h.pause.gameNow();
    (0, eval)(`(${change})`)(on);
    return { before, after: h.pause.gameNow(), held: h.pause.held };
  }, change.toString(), on);
  for (const [what, change] of [['hidden page', hide], ['window without the focus', blur]]) {
    await keys.down('ArrowLeft', 'ArrowLeft');  // held into the hold: let go then
    await waitFor('the key to be held', 10000, () => held(page, 'keyboard', 'ArrowLeft'));
    const start = await around(change, true);
    assert.ok(start.held, `${what}: no hold`);
    assert.ok(!(await held(page, 'keyboard', 'ArrowLeft')), `${what}: the key held into the hold was not let go`);
    const still = await hashOf(page);
    const clockAt = await hooks(page, (h) => h.pause.gameNow());
    await sleep(2500);  // the hold itself
    assert.strictEqual(await hashOf(page), still, `${what}: the round went on`);
    const end = await around(change, false);
    assert.ok(!end.held, `${what}: the hold did not end`);
    assert.strictEqual(end.before, clockAt, `${what}: the game's clock moved during the hold`);
    assert.ok(end.after - end.before < 50, `${what}: the game's clock jumped on by ${end.after - end.before} ms at the end`);
    await changed(`${what}: the round to go on`, () => hashOf(page), still);
    const gun = await gunOf(page);
    await settled(page, 12);
    assert.strictEqual(await gunOf(page), gun, `${what}: the key held into the hold turned the gun on`);
    await keys.up('ArrowLeft', 'ArrowLeft');
    log(`ok: a ${what} held the round for 2.5 s, its clock still; it went on where it stood, the held key let go`);
  }
  // While the keyboard plays and no pad is connected the page does not listen
  // for pads; a few seconds after the last key it does again, and a pad that
  // comes then is read.
  const listened = () => hooks(page, (h) => h.pads.listened());
  await keys.press('Space', ' ');
  const pressed = Date.now();
  assert.strictEqual(await listened(), false, 'pads listened for while the keyboard plays');
  await waitFor('the page to listen for pads again', 30000, listened);
  assert.ok(Date.now() - pressed >= 2500, 'pads listened for again too soon after a key');
  const padEvent = (type) => page.evaluate((type) => window.dispatchEvent(
    Object.assign(new Event(type), { gamepad: { index: 0, connected: true, axes: [], buttons: [] } })), type);
  await padEvent('gamepadconnected');
  assert.strictEqual(await hooks(page, (h) => h.pads.polled()), true, 'a pad after the keyboard is not polled');
  await keys.press('Space', ' ');
  assert.strictEqual(await listened(), true, 'a connected pad no longer listened for after a key');
  await padEvent('gamepaddisconnected');
  log('ok: no listening for pads while the keyboard plays; again after 3 s without keys, and a pad then is read');
}

runCase({
  layouts, hidden_page: hiddenPage, touch_game: touchGame, pad_game: padGame,
  phone_card_en: phoneCard('en-US', 'VOSTEK - HOW TO PLAY', 'tap Fire'),
  phone_card_da: phoneCard('da-DK', 'VOSTEK - S\u00c5DAN SPILLER DU', 'tryk p\u00e5 Skyd'),
});
