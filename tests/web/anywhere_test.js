// The web page away from a desktop keyboard, in the system's headless Chromium:
//  1. the layout at 390x844 and 844x390 (touch), 1366x768 and 2560x1440:
//     screenshots, the picture at 4:3, the controls at least 48 px, the
//     how-to-play in view, Tab reaching the page's button;
//  2. a game by touch at 390x844: a tap starts it, a held turn button turns the
//     gun step by step, Fire changes the status line, turn and fire at once,
//     the name typed as a phone's keyboard types it (æ, ø, å), N ends it;
//  3. a game with a gamepad (a stand-in for navigator.getGamepads): the stick
//     turns, south fires, Start goes on, south types nothing in the name, east
//     answers N; unplugged while held, it lets go;
//  4. a hidden page and a window without the focus hold the round; pads are
//     not listened for while the keyboard plays, and are again after it stops;
// (offline and storage refused: offline_test.js).
// Usage: node anywhere_test.js SITE_DIR WORK_DIR (screenshots are left in WORK_DIR).
'use strict';

const assert = require('assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { serve, launch, tempDir, sleep, waitFor, waitForTitle, testFolders, log } = require('./browser');

const { site, work } = testFolders();
const { PHONE, DESK, openPage, shot, state, statusOf, gunOf, hashOf, waitForRound, box, Touch, playUntilResults, firstName, seedTable, setWork } = require('./page_kit');
setWork(work);

// --- 1. The layout. ---
async function layouts(browser, url) {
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
async function touchGame(browser, url) {
  const { page } = await openPage(browser, url, PHONE);
  await seedTable(page);
  const touch = new Touch(page);
  await touch.init();
  await waitForTitle(page);
  await touch.tap('#screen');
  await waitForRound(page);
  await sleep(1500);
  await shot(page, 'touch_round.png');

  // A held turn button: the gun goes on turning at the game's repeat, from the
  // middle aim to the end: the first step at once, the others after the
  // repeat's delay. The page notes when the gun's place changes on the canvas.
  await page.evaluate(() => {
    const g = window.vostekScreen;
    const put = g.putImageData.bind(g);
    const gun = () => g.getImageData(130, 160, 40, 40).data.join(',');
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
  await sleep(100);
  assert.ok(await page.evaluate(() => window.vostekInput.isHeld('touch', 'ArrowLeft')), 'the touch did not hold Left');
  await sleep(700);
  await touch.send('touchEnd', [{ ...left, id: 0 }]);
  await sleep(400);
  const steps = (await page.evaluate(() => window.gunSteps)).map((t) => Math.round(t - pressedAt));
  assert.ok(steps.length >= 2 && steps[0] < 150 && steps[steps.length - 1] - steps[0] >= 150 &&
            steps[steps.length - 1] < 800, `the gun changed ${steps} ms after the press`);
  log(`ok: a held turn button turned the gun at once and on after the repeat's delay (${steps} ms)`);

  let status = await statusOf(page);
  await touch.tap('.key.fire');
  await sleep(300);
  assert.notStrictEqual(await statusOf(page), status, 'Fire did not change the status line');
  log('ok: Fire changed the status line');

  // Turn and fire together: two fingers, the turn held while Fire is tapped.
  const right = await touch.centre('.key[data-code=ArrowRight]');
  const fire = await touch.centre('.key.fire');
  status = await statusOf(page);
  const gun = await gunOf(page);
  await touch.send('touchStart', [{ ...right, id: 1 }]);
  await sleep(100);
  await touch.send('touchStart', [{ ...fire, id: 2 }]);
  await sleep(80);
  await touch.send('touchEnd', [{ ...fire, id: 2 }]);  // the second finger lifts
  await sleep(300);
  assert.ok(await page.evaluate(() => window.vostekInput.isHeld('touch', 'ArrowRight')), 'the turn was let go by the second finger');
  assert.ok(!(await page.evaluate(() => window.vostekInput.isHeld('touch', 'Space'))), 'Fire is still held');
  // A finger that slides off its button lets go when it lifts.
  await touch.send('touchMove', [{ x: 195, y: 100, id: 1 }]);
  await touch.send('touchEnd', [{ x: 195, y: 100, id: 1 }]);
  await sleep(300);
  assert.ok(!(await page.evaluate(() => window.vostekInput.isHeld('touch', 'ArrowRight'))), 'the slid-off turn is still held');
  assert.notStrictEqual(await statusOf(page), status, 'Fire with a turn held did not fire');
  assert.notStrictEqual(await gunOf(page), gun, 'the turn held while firing did not turn');
  log('ok: turn and fire at once; a finger slid off its button let go');
  assert.strictEqual(await page.evaluate(() => window.scrollY), 0, 'the touches scrolled the page');

  // Back to an upper aim so that ground targets come on, then Enter taps.
  await touch.tap('.key[data-code=ArrowLeft]', 50);
  await playUntilResults(page, () => touch.tap('.key[data-code=Enter]'));
  await sleep(500);
  // The game reads the name: the hidden field has the focus, as a phone's
  // keyboard needs; text comes in as the keyboard commits it.
  try {
    await waitFor('the text field to take the focus', 10000, async () =>
      (await page.evaluate(() => document.activeElement.id)) === 'typing');
  } finally {
    await shot(page, 'touch_results.png');
  }
  const cdp = await page.createCDPSession();
  for (const part of ['Tå', ' æ', 'x']) {
    await cdp.send('Input.insertText', { text: part });
    await sleep(150);
  }
  // A keyboard's correction takes the x back and puts ø.
  await page.evaluate(() => {
    const f = document.getElementById('typing');
    f.value = f.value.slice(0, -1) + 'ø';
    f.dispatchEvent(new InputEvent('input', { inputType: 'insertReplacementText' }));
  });
  await sleep(200);
  await page.keyboard.press('Enter');
  await sleep(1000);
  await shot(page, 'touch_table.png');
  // The phone turned: the text screen fills the height, the controls beside it.
  await page.setViewport({ ...PHONE, width: 844, height: 390 });
  await sleep(500);
  await shot(page, 'touch_table_landscape.png');
  const turned = await box(page, '#screen');
  assert.ok(turned.h === 390 && turned.w === 520, `the turned phone shows the picture at ${turned.w}x${turned.h}`);
  await page.setViewport(PHONE);
  await sleep(300);
  assert.notStrictEqual(await page.evaluate(() => document.activeElement.id), 'typing', 'the field kept the focus');
  await touch.tap('.key[data-code=KeyN]');
  await waitFor('the end of the game', 10000, async () => (await state(page)) === 'ended');
  log('ok: N by touch ended the game');
  const name = await firstName(page);
  assert.deepStrictEqual(name, [84, 134, 32, 145, 155].concat(Array(9).fill(32)), `the name is ${name}`);
  log('ok: the name "Tå æø" typed by the phone\'s keyboard is in the stored table in code page 865');
  await page.close();
}

// A stand-in for navigator.getGamepads: one standard pad that the test moves.
function fakePad() {
  const pad = { index: 0, id: 'test pad', connected: true, mapping: 'standard', timestamp: 0,
                axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
  window.testPad = {
    plug() { window.dispatchEvent(Object.assign(new Event('gamepadconnected'), { gamepad: pad })); },
    unplug() { pad.connected = false; window.dispatchEvent(Object.assign(new Event('gamepaddisconnected'), { gamepad: pad })); },
    button(i, down) { pad.buttons[i] = { pressed: down, value: down ? 1 : 0 }; pad.timestamp++; },
    stick(x) { pad.axes[0] = x; pad.timestamp++; },
  };
  navigator.getGamepads = () => [pad.connected ? pad : null, null, null, null];
}

// --- 3. A game with a gamepad. ---
async function padGame(browser, url) {
  const { page, keys } = await openPage(browser, url, DESK, fakePad);
  await seedTable(page);
  const pad = (what, ...args) => page.evaluate((what, args) => window.testPad[what](...args), what, args);
  const press = async (i) => { await pad('button', i, true); await sleep(80); await pad('button', i, false); await sleep(80); };
  await waitForTitle(page);
  assert.strictEqual(await page.evaluate(() => window.vostekPadsPolled()), false, 'polled without a pad');
  await pad('plug');
  assert.strictEqual(await page.evaluate(() => window.vostekPadsPolled()), true, 'a pad is not polled');
  await press(9);  // Start
  await waitForRound(page);
  // The stick: inside the dead zone nothing, past it a turn, held near the
  // edge (between release and press) the turn stays held.
  let gun = await gunOf(page);
  await pad('stick', -0.4);
  await sleep(300);
  assert.strictEqual(await gunOf(page), gun, 'the stick turned inside the dead zone');
  await pad('stick', -0.9);
  await sleep(100);
  await pad('stick', -0.4);
  await sleep(200);
  assert.ok(await page.evaluate(() => window.vostekInput.isHeld('pad0', 'ArrowLeft')), 'the stick near the edge let go');
  await pad('stick', 0);
  await sleep(200);
  assert.ok(!(await page.evaluate(() => window.vostekInput.isHeld('pad0', 'ArrowLeft'))), 'the centred stick still holds');
  assert.notStrictEqual(await gunOf(page), gun, 'the stick did not turn the gun');
  const status = await statusOf(page);
  await press(0);
  await sleep(300);
  assert.notStrictEqual(await statusOf(page), status, 'south did not fire');
  log('ok: the stick turned (with its dead zone and hysteresis), south fired');
  // Unplugged while the d-pad holds Right: it lets go.
  await pad('button', 15, true);
  await sleep(200);
  await pad('unplug');
  await sleep(200);
  assert.ok(!(await page.evaluate(() => window.vostekInput.isHeld('pad0', 'ArrowRight'))), 'an unplugged pad still holds Right');
  assert.strictEqual(await page.evaluate(() => window.vostekPadsPolled()), false, 'polled after the pad went');
  gun = await gunOf(page);
  await sleep(400);
  assert.strictEqual(await gunOf(page), gun, 'the gun turns on after the pad went');
  log('ok: the pad unplugged while holding Right let go, and polling stopped');
  await page.evaluate(() => { navigator.getGamepads()[0]; });
  await page.evaluate(() => { const p = window.testPad; p.button(15, false); });
  await page.evaluate(() => { navigator.getGamepads = navigator.getGamepads; });
  await page.evaluate(fakePad);
  await pad('plug');
  await press(14);  // the d-pad: one step left, an upper aim
  await playUntilResults(page, () => press(9));
  await sleep(500);
  await press(0);  // types nothing
  await press(1);  // nor this
  await keys.type('Pad');
  await press(9);  // Start: Enter
  await sleep(1000);
  await shot(page, 'pad_table.png');
  await press(1);  // east: N
  await waitFor('the end of the game', 10000, async () => (await state(page)) === 'ended');
  log('ok: east answered N and ended the game');
  const name = await firstName(page);
  assert.deepStrictEqual(name, [80, 97, 100].concat(Array(11).fill(32)), `the name is ${name}`);
  log('ok: the pad typed nothing in the name; Start ended it');
  await page.close();
}

// --- 4. A hidden page, a window without the focus. ---
async function hiddenPage(browser, url) {
  const { page, keys } = await openPage(browser, url, DESK);
  await waitForTitle(page);
  await keys.enter();
  await waitForRound(page);
  const hide = (hidden) => page.evaluate((hidden) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  const blur = (lost) => page.evaluate((lost) => window.dispatchEvent(new Event(lost ? 'blur' : 'focus')), lost);
  for (const [what, hold, free] of [['hidden page', () => hide(true), () => hide(false)],
                                    ['window without the focus', () => blur(true), () => blur(false)]]) {
    await keys.down('ArrowLeft', 'ArrowLeft');  // held into the hold: let go then
    await sleep(100);
    await hold();
    await sleep(300);
    const still = await hashOf(page);
    const clock = await statusOf(page);
    await sleep(2500);
    assert.strictEqual(await hashOf(page), still, `${what}: the round went on`);
    await free();
    await sleep(100);
    assert.strictEqual(await statusOf(page), clock, `${what}: the status line moved on at once`);
    await sleep(1500);
    assert.notStrictEqual(await hashOf(page), still, `${what}: the round did not go on`);
    const gun = await gunOf(page);
    await sleep(400);
    assert.strictEqual(await gunOf(page), gun, `${what}: the key held into the hold was not let go`);
    await keys.up('ArrowLeft', 'ArrowLeft');
    log(`ok: a ${what} held the round for 2.5 s; it went on where it stood, the held key let go`);
  }
  // While the keyboard plays and no pad is connected the page does not listen
  // for pads; a few seconds after the last key it does again, and a pad that
  // comes then is read.
  const listened = () => page.evaluate(() => window.vostekPadsListened());
  await keys.press('Space', ' ');
  const pressed = Date.now();
  assert.strictEqual(await listened(), false, 'pads listened for while the keyboard plays');
  await waitFor('the page to listen for pads again', 8000, listened);
  assert.ok(Date.now() - pressed >= 2500, 'pads listened for again too soon after a key');
  const pad = (type) => page.evaluate((type) => window.dispatchEvent(
    Object.assign(new Event(type), { gamepad: { index: 0, connected: true, axes: [], buttons: [] } })), type);
  await pad('gamepadconnected');
  assert.strictEqual(await page.evaluate(() => window.vostekPadsPolled()), true, 'a pad after the keyboard is not polled');
  await keys.press('Space', ' ');
  assert.strictEqual(await listened(), true, 'a connected pad no longer listened for after a key');
  await pad('gamepaddisconnected');
  log('ok: no listening for pads while the keyboard plays; again after 3 s without keys, and a pad then is read');
  await page.close();
}

(async () => {
  const profile = tempDir('vostek-chromium-');
  const browser = await launch(profile);
  const server = await serve(site);
  let failed = false;
  try {
    await layouts(browser, server.url);
    await hiddenPage(browser, server.url);
    await touchGame(browser, server.url);
    await padGame(browser, server.url);
  } catch (e) {
    failed = true;
    console.error('FAIL:', e.stack || e.message);
  } finally {
    server.close();
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  process.exit(failed ? 1 : 0);
})();
