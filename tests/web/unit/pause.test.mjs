// The hold of a hidden or unfocused page under Node, on a clock the test sets:
// the game's clock stands still for exactly the time held, keys held are let
// go when a hold begins, and a sleeping game wakes only when the hold ends.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createPause } from '../../../web/pause.js';
import { createInput } from '../../../web/keys.js';
import { createProgramLink } from '../../../web/program_link.js';

// Steps at page times in milliseconds: 'hide', 'show', 'blur', 'focus', 'key'
// (a key or touch, which only a focused window gets).
const holds = [
  { what: 'no hold', steps: [], at: 1000, game: 1000, held: false, letGo: 0 },
  { what: 'a hold going on', steps: [[1000, 'hide']], at: 4000, game: 1000, held: true, letGo: 1 },
  { what: 'a hidden page shown again', steps: [[1000, 'hide'], [3500, 'show']], at: 4000, game: 1500, held: false,
    letGo: 1 },
  { what: 'two holds', steps: [[1000, 'blur'], [2000, 'focus'], [3000, 'hide'], [3500, 'show']], at: 4000,
    game: 2500, held: false, letGo: 2 },
  { what: 'hidden, then unfocused: one hold until both end',
    steps: [[1000, 'hide'], [2000, 'blur'], [3000, 'show'], [5000, 'focus']], at: 6000, game: 2000, held: false,
    letGo: 1 },
  { what: 'a key ends an unfocused hold', steps: [[1000, 'blur'], [1200, 'key']], at: 2000, game: 1800,
    held: false, letGo: 1 },
  { what: 'a key does not end a hidden page\'s hold', steps: [[1000, 'hide'], [1200, 'key']], at: 2000,
    game: 1000, held: true, letGo: 1 },
  { what: 'shown twice: the second changes nothing', steps: [[1000, 'hide'], [1500, 'show'], [1800, 'show']],
    at: 2000, game: 1500, held: false, letGo: 1 },
];

function pauseAt() {
  const clock = { t: 0 };
  let letGo = 0;
  const pause = createPause({ now: () => clock.t, releaseAll: () => letGo++ });
  const act = {
    hide: () => pause.setHidden(true), show: () => pause.setHidden(false),
    blur: () => pause.setFocused(false), focus: () => pause.setFocused(true), key: () => pause.input(),
  };
  return { clock, pause, act, letGo: () => letGo };
}

for (const c of holds) {
  test(`the game's clock: ${c.what}`, () => {
    const { clock, pause, act, letGo } = pauseAt();
    for (const [t, what] of c.steps) {
      clock.t = t;
      act[what]();
    }
    clock.t = c.at;
    assert.equal(pause.gameNow(), c.game);
    assert.equal(pause.held, c.held);
    assert.equal(letGo(), c.letGo, 'keys let go');
  });
}

test('the game\'s clock never runs back or jumps over a hold', () => {
  const { clock, pause, act } = pauseAt();
  const seen = [];
  for (const [t, what] of [[100, 'hide'], [900, 'show'], [1000, 'blur'], [1001, 'focus'], [5000, 'hide']]) {
    clock.t = t - 1;
    seen.push(pause.gameNow());
    clock.t = t;
    act[what]();
    seen.push(pause.gameNow());
  }
  for (let i = 1; i < seen.length; i++) assert.ok(seen[i] >= seen[i - 1], `the clock ran back: ${seen}`);
  assert.deepEqual(seen, [99, 100, 100, 100, 199, 200, 200, 200, 4198, 4199]);
});

// The program's sleep, with timers the test runs by hand.
function linked() {
  const clock = { t: 0 };
  const timers = new Map();
  let next = 1;
  const window = {
    setTimeout: (fn, ms) => { timers.set(next, { fn, at: clock.t + ms }); return next++; },
    clearTimeout: (id) => timers.delete(id),
    navigator: {},
  };
  const input = createInput();
  const pause = createPause({ now: () => clock.t, releaseAll: () => input.releaseAll() });
  const hooks = { wakes: 0 };
  const link = createProgramLink({ window, hooks, input, pause, screen: {}, consoleOut() {}, help: {},
                                   textEntry() {}, storage: {}, hall: {} });
  const runTimers = (until) => {
    clock.t = until;
    for (const [id, timer] of [...timers]) {
      if (timer.at <= until) {
        timers.delete(id);
        timer.fn();
      }
    }
  };
  return { clock, input, pause, link, runTimers, timers };
}
const settle = () => new Promise((resolve) => setImmediate(resolve));

test('a sleeping game wakes at its time, or at once for a key', async () => {
  const { input, link, runTimers } = linked();
  let woke = 0;
  link.sleep(50, () => woke++);
  runTimers(49);
  assert.equal(woke, 0);
  runTimers(50);
  assert.equal(woke, 1);
  link.sleep(50, () => woke++);
  input.press(true, 'keyboard', 'Space', ' ');
  await settle();
  assert.equal(woke, 2, 'a key did not wake the game');
  runTimers(200);
  assert.equal(woke, 2, 'the timer of a sleep that a key ended woke the game again');
});

test('a held game sleeps through keys and timers until the hold ends', async () => {
  const { clock, input, pause, link, runTimers, timers } = linked();
  let woke = 0;
  clock.t = 100;
  pause.setHidden(true);
  link.sleep(0, () => woke++);
  assert.equal(timers.size, 0, 'a held game sleeps on a timer');
  input.press(true, 'keyboard', 'Space', ' ');
  runTimers(5000);
  await settle();
  assert.equal(woke, 0, 'the held game woke');
  pause.setHidden(false);
  await settle();
  assert.equal(woke, 1, 'the end of the hold did not wake the game');
  assert.equal(pause.gameNow(), 100);
});

test('a page going away wakes a sleeping game at once', () => {
  const { link } = linked();
  let woke = 0;
  link.sleep(1000, () => woke++);
  link.requestQuit();
  assert.equal(woke, 1);
  assert.equal(link.quitRequested(), true);
});
