// The touch controls under Node: the phone keyboard's text as the game's keys,
// and a held button as a held key, finger by finger, through the page's own
// key queue.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { holdButton, typedKeys } from '../../../web/touch.js';
import { createInput } from '../../../web/keys.js';

const B = { code: 'Backspace', key: 'Backspace' };
const ch = (key) => ({ code: '', key });

const typing = [
  { what: 'letters typed', was: '', now: 'Tå', keys: [ch('T'), ch('å')] },
  { what: 'more typed after them', was: 'Tå', now: 'Tå æ', keys: [ch(' '), ch('æ')] },
  { what: 'a correction: the last letter replaced', was: 'Tå æx', now: 'Tå æø', keys: [B, ch('ø')] },
  { what: 'a word replaced in the middle', was: 'abc def', now: 'abX def', keys: [B, B, B, B, B, ch('X'), ch(' '), ch('d'), ch('e'), ch('f')] },
  { what: 'everything taken away', was: 'abc', now: '', keys: [B, B, B] },
  { what: 'a character outside the basic plane is one character', was: 'a\u{1F600}', now: 'a', keys: [B] },
  { what: 'nothing changed', was: 'Ole', now: 'Ole', keys: [] },
];
for (const c of typing) {
  test(`the phone's keyboard: ${c.what}`, () => {
    assert.deepEqual(typedKeys(c.was, c.now), c.keys);
  });
}

// A button as the page has it: events, a class list, pointer capture.
function fakeButton() {
  const button = new EventTarget();
  const classes = new Set();
  button.classList = { add: (c) => classes.add(c), remove: (c) => classes.delete(c), has: (c) => classes.has(c) };
  button.setPointerCapture = () => {};
  return button;
}
const pointer = (type, pointerId) => Object.assign(new Event(type, { cancelable: true }), { pointerId });
const click = (detail) => Object.assign(new Event('click'), { detail });

function drained(input) {
  const keys = [];
  for (let k = input.take(); k; k = input.take()) keys.push(`${k.down ? 'down' : 'up'} ${k.code}`);
  return keys;
}

const fingers = [
  { what: 'a tap', events: [['pointerdown', 1], ['pointerup', 1]], keys: ['down ArrowLeft', 'up ArrowLeft'], held: false },
  { what: 'held', events: [['pointerdown', 1]], keys: ['down ArrowLeft'], held: true },
  { what: 'a second finger on it lifts: still held', events: [['pointerdown', 1], ['pointerdown', 2], ['pointerup', 2]],
    keys: ['down ArrowLeft'], held: true },
  { what: 'both fingers lift', events: [['pointerdown', 1], ['pointerdown', 2], ['pointerup', 2], ['pointerup', 1]],
    keys: ['down ArrowLeft', 'up ArrowLeft'], held: false },
  { what: 'the finger slid off (capture lost)', events: [['pointerdown', 1], ['lostpointercapture', 1]],
    keys: ['down ArrowLeft', 'up ArrowLeft'], held: false },
  { what: 'the touch cancelled', events: [['pointerdown', 1], ['pointercancel', 1]],
    keys: ['down ArrowLeft', 'up ArrowLeft'], held: false },
  { what: 'a lift of a finger that never pressed it', events: [['pointerup', 3]], keys: [], held: false },
  { what: 'an up, then its capture lost', events: [['pointerdown', 1], ['pointerup', 1], ['lostpointercapture', 1]],
    keys: ['down ArrowLeft', 'up ArrowLeft'], held: false },
  { what: 'a click from the keyboard (no pointer)', events: [['click', 0]], keys: ['down ArrowLeft', 'up ArrowLeft'],
    held: false },
  { what: 'the click that follows a tap', events: [['pointerdown', 1], ['pointerup', 1], ['click', 1]],
    keys: ['down ArrowLeft', 'up ArrowLeft'], held: false },
];
for (const c of fingers) {
  test(`a touch button: ${c.what}`, () => {
    const input = createInput();
    const button = fakeButton();
    holdButton(button, input, 'ArrowLeft', 'ArrowLeft');
    for (const [type, id] of c.events) button.dispatchEvent(type === 'click' ? click(id) : pointer(type, id));
    assert.deepEqual(drained(input), c.keys);
    assert.equal(input.isHeld('touch', 'ArrowLeft'), c.held);
    assert.equal(button.classList.has('down'), c.held, 'the button is shown as it is held');
  });
}

test('a button held while the page lets go of everything is not let go twice', () => {
  const input = createInput();
  const button = fakeButton();
  holdButton(button, input, 'Space', ' ');
  button.dispatchEvent(pointer('pointerdown', 1));
  input.releaseAll();
  button.dispatchEvent(pointer('pointerup', 1));
  assert.deepEqual(drained(input), ['down Space', 'up Space']);
  assert.equal(button.classList.has('down'), false);
  // Pressed again afterwards, it holds again.
  button.dispatchEvent(pointer('pointerdown', 2));
  assert.deepEqual(drained(input), ['down Space']);
});

test('two buttons are two keys, held at once', () => {
  const input = createInput();
  const turn = fakeButton(), fire = fakeButton();
  holdButton(turn, input, 'ArrowRight', 'ArrowRight');
  holdButton(fire, input, 'Space', ' ');
  turn.dispatchEvent(pointer('pointerdown', 1));
  fire.dispatchEvent(pointer('pointerdown', 2));
  fire.dispatchEvent(pointer('pointerup', 2));
  assert.deepEqual(drained(input), ['down ArrowRight', 'down Space', 'up Space']);
  assert.equal(input.isHeld('touch', 'ArrowRight'), true);
});
