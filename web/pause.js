// Holds the game while the page is hidden or the window has lost the focus, as
// a machine is suspended: the clock the web host gives the game stands still
// (window.vostekPause: `total` milliseconds of holds that ended, `since` the
// start of the one going on), no events reach it, and keys still held are let
// go. On return everything goes on where it stood. The game's own code knows
// nothing of it, so a recorded run stays exact.
'use strict';

(function () {
  const pause = { held: false, since: 0, total: 0, resume: null };
  window.vostekPause = pause;
  let focused = true;  // until the window says otherwise

  function update() {
    const hold = document.hidden || !focused;
    if (hold === pause.held) return;
    if (hold) {
      pause.since = performance.now();
      pause.held = true;
      window.vostekInput.releaseAll();
    } else {
      pause.total += performance.now() - pause.since;
      pause.held = false;
      if (pause.resume) pause.resume();
    }
  }
  document.addEventListener('visibilitychange', update);
  window.addEventListener('blur', function () { focused = false; update(); });
  window.addEventListener('focus', function () { focused = true; update(); });
  // A key or a touch comes only to a window that has the focus.
  for (const type of ['keydown', 'pointerdown']) {
    window.addEventListener(type, function () { if (!focused) { focused = true; update(); } }, true);
  }
})();
