// Gamepads (the Gamepad API) as the desktop game has them: the d-pad and the
// left stick turn the gun (Left and Right held down and let go, so the game's
// own key repeat applies), the south button fires (Space), Start is Enter and
// the east button is N. While the game reads a typed line the south and east
// buttons type nothing. The pads are read once a frame, and only while one is
// connected; a pad unplugged lets go of what it held.
// A page that listens for pads has the browser read its devices every few
// milliseconds, all the time. So while the keyboard plays and no pad is
// connected the page does not listen: it listens again once the keyboard has
// been quiet for a few seconds, and a pad picked up then is seen at its first
// press.

const STICK_PRESS = 16000 / 32767;
const STICK_RELEASE = 10000 / 32767;
// The standard layout's buttons.
const SOUTH = 0, EAST = 1, START = 9, DPAD_LEFT = 14, DPAD_RIGHT = 15;
const KEYBOARD_QUIET_MS = 3000;

// Where the stick turns (-1 left, 0 none, 1 right) at `x`, having turned
// `was`: it counts once pushed past about half way and stops only back inside
// about a third, so a stick near the edge does not flicker.
export function stickDirection(was, x) {
  let now = was;
  if (now < 0 && x > -STICK_RELEASE) now = 0;
  if (now > 0 && x < STICK_RELEASE) now = 0;
  if (now === 0 && x <= -STICK_PRESS) now = -1;
  if (now === 0 && x >= STICK_PRESS) now = 1;
  return now;
}

export function installGamepads({ window, navigator, input, pause }) {
  const pads = new Map();  // gamepad index -> what it holds
  let typing = false;
  let polling = 0;

  const source = (index) => 'pad' + index;
  function set(index, code, key, down) {
    if (input.isHeld(source(index), code) !== down) input.press(down, source(index), code, key);
  }
  function letGo(index) {
    set(index, 'ArrowLeft', 'ArrowLeft', false);
    set(index, 'ArrowRight', 'ArrowRight', false);
    set(index, 'Space', ' ', false);
    set(index, 'KeyN', 'n', false);
    set(index, 'Enter', 'Enter', false);
  }
  const pressed = (pad, i) => !!(pad.buttons[i] && pad.buttons[i].pressed);

  function read(pad) {
    const state = pads.get(pad.index);
    state.stick = stickDirection(state.stick, pad.axes.length > 0 ? pad.axes[0] : 0);
    set(pad.index, 'ArrowLeft', 'ArrowLeft', pressed(pad, DPAD_LEFT) || state.stick < 0);
    set(pad.index, 'ArrowRight', 'ArrowRight', pressed(pad, DPAD_RIGHT) || state.stick > 0);
    set(pad.index, 'Enter', 'Enter', pressed(pad, START));
    // A press while typing gives nothing, and so does its release; a button
    // held from before the typing began is let go as usual.
    for (const [button, code, key] of [[SOUTH, 'Space', ' '], [EAST, 'KeyN', 'n']]) {
      const down = pressed(pad, button);
      const was = state.buttons[button];
      state.buttons[button] = down;
      if (down && !was && !typing) set(pad.index, code, key, true);
      if (!down) set(pad.index, code, key, false);
    }
  }

  function poll() {
    polling = 0;
    if (pads.size === 0) return;
    if (!pause.held) {
      const list = navigator.getGamepads ? navigator.getGamepads() : [];
      for (const pad of list) if (pad && pads.has(pad.index)) read(pad);
    }
    polling = window.requestAnimationFrame(poll);
  }

  function connected(e) {
    pads.set(e.gamepad.index, { stick: 0, buttons: {} });
    if (!polling) polling = window.requestAnimationFrame(poll);
  }
  function disconnected(e) {
    if (!pads.has(e.gamepad.index)) return;
    pads.delete(e.gamepad.index);
    letGo(e.gamepad.index);
    if (pads.size === 0 && polling) {
      window.cancelAnimationFrame(polling);
      polling = 0;
    }
  }

  let listening = false;
  let lastKey = 0;
  let quietCheck = 0;
  function listen(on) {
    if (on === listening) return;
    listening = on;
    const change = on ? window.addEventListener : window.removeEventListener;
    change.call(window, 'gamepadconnected', connected);
    change.call(window, 'gamepaddisconnected', disconnected);
  }
  function checkQuiet() {
    const left = lastKey + KEYBOARD_QUIET_MS - window.performance.now();
    quietCheck = left > 0 ? window.setTimeout(checkQuiet, left) : 0;
    if (!quietCheck) listen(true);
  }
  window.addEventListener('keydown', () => {
    lastKey = window.performance.now();
    if (pads.size > 0) return;  // a pad's unplugging must still be heard
    listen(false);
    if (!quietCheck) quietCheck = window.setTimeout(checkQuiet, KEYBOARD_QUIET_MS);
  });
  listen(true);
  // Everything let go (the page hidden): read afresh on return.
  input.onReleaseAll(() => {
    for (const state of pads.values()) {
      state.stick = 0;
      state.buttons = {};
    }
  });
  return {
    textEntry(on) { typing = on; },
    polled: () => polling !== 0,
    listened: () => listening,
  };
}
