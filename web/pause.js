// Holds the game while the page is hidden or the window has lost the focus, as
// a machine is suspended: the clock the game sees stands still, no events
// reach it, and keys still held are let go. On return everything goes on
// where it stood. The game's own code knows nothing of it, so a recorded run
// stays exact.

// The hold's accounting: `now` is the page's clock in milliseconds
// (performance.now), `releaseAll` lets go of the keys held.
export function createPause({ now, releaseAll }) {
  let held = false;
  let since = 0;      // when the hold going on began
  let total = 0;      // milliseconds of the holds that ended
  let hidden = false;
  let focused = true;  // until the window says otherwise
  let resume = null;   // told once when the hold ends

  function update() {
    const hold = hidden || !focused;
    if (hold === held) return;
    if (hold) {
      since = now();
      held = true;
      releaseAll();
    } else {
      total += now() - since;
      held = false;
      const told = resume;
      resume = null;
      if (told) told();
    }
  }
  return {
    get held() { return held; },
    // The game's clock: the page's, less every hold so far.
    gameNow() {
      const t = now();
      return t - total - (held ? t - since : 0);
    },
    setHidden(on) {
      hidden = on;
      update();
    },
    setFocused(on) {
      focused = on;
      update();
    },
    // A key or a touch comes only to a window that has the focus.
    input() {
      if (!focused) this.setFocused(true);
    },
    onResume(hook) { resume = hook; },
  };
}

export function installPause(pause, { window, document }) {
  document.addEventListener('visibilitychange', () => pause.setHidden(document.hidden));
  window.addEventListener('blur', () => pause.setFocused(false));
  window.addEventListener('focus', () => pause.setFocused(true));
  for (const type of ['keydown', 'pointerdown']) window.addEventListener(type, () => pause.input(), true);
}
