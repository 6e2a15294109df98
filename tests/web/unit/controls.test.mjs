// The gamepad's stick and the hall's answers under Node: where the stick turns
// as it moves, what the page says of a run sent to the hall (in English and
// Danish), and when it sends a run or asks first.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { stickDirection } from '../../../web/gamepad.js';
import { answerText, shareDecision } from '../../../web/hall.js';
import { pageTextsOf } from '../../../web/page_texts.js';

// Positions in turn, from the middle; the direction after each.
const sticks = [
  { what: 'inside the dead zone', xs: [-0.4, 0.4, -0.48], turns: [0, 0, 0] },
  { what: 'past half way', xs: [-0.9, 0.9], turns: [-1, 1] },
  { what: 'back near the edge: still turning', xs: [-0.9, -0.4, -0.32], turns: [-1, -1, -1] },
  { what: 'back inside a third: stops', xs: [-0.9, -0.3, -0.4], turns: [-1, 0, 0] },
  { what: 'right, then hard left', xs: [0.6, -0.6], turns: [1, -1] },
  { what: 'exactly at the thresholds', xs: [16000 / 32767, 10000 / 32767, 10000 / 32767 - 0.001],
    turns: [1, 1, 0] },
];
for (const c of sticks) {
  test(`the stick: ${c.what}`, () => {
    let turn = 0;
    const seen = c.xs.map((x) => (turn = stickDirection(turn, x)));
    assert.deepEqual(seen, c.turns);
  });
}

const answers = [
  { what: 'a new place', outcome: { status: 201, answer: { run: 'a', new: true, places: [{ round: 1, place: 3 }] } },
    text: 'The hall took the run: place 3.' },
  { what: 'no place', outcome: { status: 201, answer: { run: 'a', new: true, places: [{ round: 1, place: 0 }] } },
    text: 'The hall took the run: no place among the ten best.' },
  { what: 'two rounds', outcome: { status: 201, answer: { new: true, places: [{ round: 1, place: 0 }, { round: 2, place: 1 }] } },
    text: 'The hall took the run: no place among the ten best, place 1.' },
  { what: 'no round entered', outcome: { status: 201, answer: { new: true, places: [] } },
    text: 'The hall took the run; no round of it was entered into the table.' },
  { what: 'already in the hall', outcome: { status: 200, answer: { run: 'a', new: false, places: [{ round: 1, place: 2 }] } },
    text: 'The run is already in the hall: place 2.' },
  { what: 'refused', outcome: { status: 422, answer: { error: 'the replay does not match' } },
    text: 'The hall did not take the run: the replay does not match.' },
  { what: 'refused without words', outcome: { status: 503, answer: {} },
    text: 'The hall did not take the run: answer 503.' },
  { what: 'not reached', outcome: { unreachable: 'Failed to fetch' },
    text: 'The hall could not be reached: Failed to fetch.' },
  { what: 'no answer in time', outcome: { late: true },
    text: 'The hall has not answered in time. It may still take the run: look for it in the hall\'s table.' },
];
for (const c of answers) {
  test(`the hall's answer: ${c.what}`, () => {
    assert.equal(answerText(c.outcome, pageTextsOf('en-GB')), c.text);
  });
}

const danishAnswers = [
  { outcome: { status: 201, answer: { new: true, places: [{ round: 1, place: 0 }, { round: 2, place: 4 }] } },
    text: 'Hallen tog runden: ingen plads blandt de ti bedste, plads 4.' },
  { outcome: { status: 200, answer: { new: false, places: [] } }, text: 'Runden er allerede i hallen.' },
  { outcome: { status: 413, answer: {} }, text: 'Hallen tog ikke runden: svar 413.' },
  { outcome: { unreachable: 'Failed to fetch' }, text: 'Hallen kunne ikke n\u00e5s: Failed to fetch.' },
];
for (const c of danishAnswers) {
  test(`the hall's answer in Danish: ${c.text}`, () => {
    assert.equal(answerText(c.outcome, pageTextsOf('da-DK')), c.text);
  });
}

// The box kept ('on', 'off' or never set) and this game's answer to the
// question (null until asked and answered).
const decisions = [
  { kept: null, game: null, then: 'ask' },
  { kept: 'off', game: null, then: 'ask' },
  { kept: 'on', game: null, then: 'send' },
  { kept: 'off', game: 'yes', then: 'send' },
  { kept: null, game: 'no', then: 'keep' },
  { kept: 'off', game: 'no', then: 'keep' },
  { kept: 'on', game: 'no', then: 'send' },
];
for (const c of decisions) {
  test(`sharing with the box ${c.kept} and the answer ${c.game}: ${c.then}`, () => {
    assert.equal(shareDecision(c.kept, c.game), c.then);
  });
}
