// A player for the browser tests who earns a place in a table: the gun turned
// to its left upper aim, where a duck of the top row is worth the most and a
// rabbit of the second row is shot before it escapes; every target is found on
// the canvas as it walks into that aim's reach, and the round is left to end
// when a ground target reaches the gun. Whether the round earned a place is
// what the game says: it asks for a name.
'use strict';

const { sleep, hooks, waitFor, log } = require('./browser');
const { waitForRound, typing } = require('./page_kit');

// The rows of the upper targets on the canvas (their sprites' top rows and
// heights), and the reach of the left upper aim (the second gun position):
// targets whose left edge is at most 50. A duck is shot while its left edge is
// at most 44 and a rabbit while it is at least 7, so that a shot that reaches
// the game a frame or two later (3 pixels a frame) still finds it in reach.
const ROWS = [{ name: 'duck', y: 10, h: 22, from: 4, to: 44 }, { name: 'rabbit', y: 33, h: 23, from: 7, to: 50 }];
// A hit target stands still for five frames where it was shot; a target that a
// shot missed walks on. A shot's place is left alone for that long.
const HIT_MS = 450;

// What the canvas shows now: whether it is a text screen, a hash of it, and the
// stretches of columns in each upper row that differ from the sky's colour.
function look(page) {
  return page.evaluate((rows) => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let grey = true, hash = 2166136261;
    for (let i = 0; i < d.length; i += 4) {
      if (d[i] !== d[i + 1] || d[i] !== d[i + 2]) grey = false;
      hash = Math.imul(hash ^ ((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]), 16777619) >>> 0;
    }
    const at = (x, y) => { const i = 4 * (c.width * y + x); return (d[i] << 16) | (d[i + 1] << 8) | d[i + 2]; };
    const sky = at(0, 100);  // the left edge beside the tents
    const runs = rows.map((row) => {
      const out = [];
      let start = -1;
      for (let x = 0; x <= 320; x++) {
        let lit = false;
        for (let y = row.y; x < 320 && y < row.y + row.h && !lit; y++) lit = at(x, y) !== sky;
        if (lit && start < 0) start = x;
        if (!lit && start >= 0) {
          out.push(start);
          start = -1;
        }
      }
      return out;
    });
    return { grey, hash, runs };
  }, ROWS);
}

// Plays one round from its first frame to its results screen; returns what it
// did (shots, and how long the round took).
async function playRound(page, keys) {
  const start = Date.now();
  for (let i = 0; i < 2; i++) {
    await keys.press('ArrowLeft', 'ArrowLeft', 30);
    await sleep(80);
  }
  const shots = [];  // { row, left, at }
  await waitFor('the round to end', 240000, async () => {
    const now = Date.now();
    const seen = await look(page);
    if (seen.grey) return true;
    // A ground target has reached the gun: the round waits for Enter.
    if (await hooks(page, (h) => h.waitingForEnter)) {
      await keys.enter();
      await waitFor('the round to go on', 60000, async () => !(await hooks(page, (h) => h.waitingForEnter)));
      return false;
    }
    const target = ROWS.findIndex((row, r) => seen.runs[r].some((left) =>
      left >= row.from && left <= row.to &&
      !shots.some((s) => s.row === r && now - s.at < HIT_MS && Math.abs(s.left - left) <= 4)));
    if (target >= 0) {
      const left = seen.runs[target].find((l) => l >= ROWS[target].from && l <= ROWS[target].to);
      shots.push({ row: target, left, at: now });
      await keys.press('Space', ' ', 30);
    }
    return false;
  }, 15);
  return { shots: shots.length, seconds: (Date.now() - start) / 1000 };
}

// Plays rounds until one earns a place, at most `rounds` of them: a round that
// earns none is answered with J, another round. Waits at the name prompt of the
// round that earned it; returns the number of rounds played.
async function playUntilPlace(page, keys, rounds) {
  for (let round = 1; round <= rounds; round++) {
    await waitForRound(page);
    const played = await playRound(page, keys);
    // The results screen asks for a name, or straight away whether to play
    // again: the picture then stands still.
    let from = null;
    const asked = await waitFor('the results', 60000, async () => {
      if (await typing(page)) return 'name';
      if (await hooks(page, (h) => h.waitingForEnter)) {  // after the bonus
        await keys.enter();
        from = null;
        return null;
      }
      const now = await hooks(page, (h) => ({ presents: h.presents, wakes: h.wakes }));
      if (!from || from.presents !== now.presents) {
        from = now;
        return null;
      }
      return now.wakes >= from.wakes + 6 ? 'none' : null;
    });
    log(`round ${round}: ${played.shots} shots, ${played.seconds.toFixed(1)} s, ` +
        (asked === 'name' ? 'a place: the game asks for a name' : 'no place'));
    if (asked === 'name') return round;
    await keys.press('KeyJ', 'j');
  }
  throw new Error(`no round of ${rounds} earned a place in the table`);
}

module.exports = { playUntilPlace };
