// The watch player under Node, on a clock the test sets: its clock runs at the
// speed chosen and stands still while paused, never jumping at a change; the
// program's sleep is that clock's, so a paused replay sleeps until the player
// steers it; the timeline's times.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createWatchClock } from '../../../web/watch_clock.js';
import { formatTime } from '../../../web/watch.js';
import { createPause } from '../../../web/pause.js';
import { createInput } from '../../../web/keys.js';
import { createProgramLink } from '../../../web/program_link.js';

// Steps at page times in ms: a speed, 'pause' or 'play'; the clock read at `at`.
const runs = [
  { what: 'at 1x', steps: [], at: 1000, reads: 1000 },
  { what: 'at 2x from the start', steps: [[0, 2]], at: 1000, reads: 2000 },
  { what: '4x after a second at 1x', steps: [[1000, 4]], at: 1500, reads: 3000 },
  { what: 'paused', steps: [[400, 'pause']], at: 5000, reads: 400 },
  { what: 'paused, then played at 2x', steps: [[400, 'pause'], [1000, 2], [3000, 'play']], at: 3500, reads: 1400 },
  { what: 'back to 1x', steps: [[0, 4], [100, 1]], at: 600, reads: 900 },
];
for (const c of runs) {
  test(`the watch clock: ${c.what}`, () => {
    const page = { t: 0 };
    const clock = createWatchClock({ now: () => page.t });
    for (const [t, what] of c.steps) {
      page.t = t;
      const before = clock.now();
      if (what === 'pause') clock.setPaused(true);
      else if (what === 'play') clock.setPaused(false);
      else clock.setSpeed(what);
      assert.equal(clock.now(), before, 'the clock jumped at a change');
    }
    page.t = c.at;
    assert.equal(clock.now(), c.reads);
  });
}

test('the page\'s wait for a stretch of the watch clock', () => {
  const clock = createWatchClock({ now: () => 0 });
  assert.equal(clock.realWait(100), 100);
  clock.setSpeed(4);
  assert.equal(clock.realWait(100), 25);
  clock.setPaused(true);
  assert.equal(clock.realWait(100), Infinity);
});

// The program's sleep while watching, with timers the test runs by hand.
function watched() {
  const page = { t: 0 };
  const timers = new Map();
  let next = 1;
  const window = {
    setTimeout: (fn, ms) => { timers.set(next, { fn, at: page.t + ms }); return next++; },
    clearTimeout: (id) => timers.delete(id),
    navigator: {},
  };
  const input = createInput();
  const pause = createPause({ now: () => page.t, releaseAll: () => input.releaseAll() });
  const clock = createWatchClock({ now: () => pause.gameNow() });
  const link = createProgramLink({ window, hooks: { wakes: 0 }, input, pause, screen: {}, consoleOut() {}, help: {},
                                   textEntry() {}, storage: {}, hall: {}, watch: { watching: true, clock } });
  const runTimers = (until) => {
    page.t = until;
    for (const [id, timer] of [...timers]) {
      if (timer.at <= until) {
        timers.delete(id);
        timer.fn();
      }
    }
  };
  return { page, clock, link, runTimers, timers };
}
const settle = () => new Promise((resolve) => setImmediate(resolve));

test('watched at 2x the program sleeps half as long, and its clock is the watch clock', () => {
  const { clock, link, runTimers } = watched();
  clock.setSpeed(2);
  let woke = 0;
  link.sleep(100, () => woke++);
  runTimers(49);
  assert.equal(woke, 0);
  runTimers(50);
  assert.equal(woke, 1);
  assert.equal(link.gameNow(), 100);
});

test('paused, the program sleeps without a timer until the player steers it', async () => {
  const { clock, link, runTimers, timers } = watched();
  clock.setPaused(true);
  let woke = 0;
  link.sleep(100, () => woke++);
  assert.equal(timers.size, 0, 'a paused sleep has a timer');
  runTimers(10000);
  await settle();
  assert.equal(woke, 0);
  assert.equal(link.gameNow(), 0);
  link.wake();
  await settle();
  assert.equal(woke, 1);
});

const times = [[0, '0:00'], [999, '0:00'], [60000, '1:00'], [198525, '3:18'], [-5, '0:00'], [3600000, '60:00']];
for (const [ms, text] of times) {
  test(`the timeline's time ${ms} ms: ${text}`, () => assert.equal(formatTime(ms), text));
}
