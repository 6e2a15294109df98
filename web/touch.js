// Touch controls, drawn by the page outside the game's picture: shown on a
// touch screen (a coarse pointer, or from the first touch on). A held button is
// a held key, so the game's own key repeat turns the gun; each button is a key
// of its own, so several are held at once (turn and fire). A tap on the picture
// is Enter. While the game reads a typed line, a hidden text field takes the
// focus and brings up the phone's own keyboard; what it types goes to the game
// as typed characters (æ, ø, å through the game's code page as from the
// desktop keyboard), a shorter text as Backspace.
'use strict';

(function () {
  const root = document.documentElement;
  const canvas = document.getElementById('screen');
  const field = document.getElementById('typing');
  const input = window.vostekInput;
  let typing = false;  // the game reads a typed line
  let typed = '';      // what the game was given of the field's text

  function useTouch() {
    if (!root.classList.contains('touch')) root.classList.add('touch');
  }
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) useTouch();
  window.addEventListener('touchstart', useTouch, { passive: true, capture: true });
  window.addEventListener('pointerdown', function (e) { if (e.pointerType === 'touch') useTouch(); }, true);

  // --- The buttons: a pointer down holds the key, up, cancel or a lost
  // capture lets it go (also for a finger that slid off the button). ---
  for (const button of document.querySelectorAll('.pad .key')) {
    const code = button.dataset.code, key = button.dataset.key;
    const pointers = new Set();
    const release = function (e) {
      if (!pointers.delete(e.pointerId) || pointers.size > 0) return;
      button.classList.remove('down');
      if (input.isHeld('touch', code)) input.press(false, 'touch', code, key);
    };
    button.addEventListener('pointerdown', function (e) {
      e.preventDefault();
      try { button.setPointerCapture(e.pointerId); } catch (err) { /* already gone */ }
      pointers.add(e.pointerId);
      if (pointers.size > 1) return;
      button.classList.add('down');
      input.press(true, 'touch', code, key);
    });
    button.addEventListener('pointerup', release);
    button.addEventListener('pointercancel', release);
    button.addEventListener('lostpointercapture', release);
    button.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    // A click from the keyboard or a mouse without a pointer down (assistive
    // tools) presses the key once.
    button.addEventListener('click', function (e) {
      if (e.detail !== 0) return;
      input.press(true, 'touch', code, key);
      input.press(false, 'touch', code, key);
    });
    input.onReleaseAll(function () {
      pointers.clear();
      button.classList.remove('down');
    });
  }

  // --- A tap on the picture: Enter, or the phone's keyboard back while a
  // line is read. ---
  canvas.addEventListener('pointerup', function (e) {
    if (e.pointerType !== 'touch') return;
    if (typing) {
      field.focus();
      return;
    }
    input.press(true, 'tap', 'Enter', 'Enter');
    input.press(false, 'tap', 'Enter', 'Enter');
  });

  // --- The phone's keyboard. ---
  window.vostekTextEntry = function (on) {
    typing = on;
    typed = '';
    field.value = '';
    if (on && root.classList.contains('touch')) {
      field.focus({ preventScroll: true });
    } else if (!on && document.activeElement === field) {
      canvas.focus({ preventScroll: true });
    }
  };
  // The field's text against what the game was given: Backspace for what went,
  // the characters that came.
  field.addEventListener('input', function () {
    const now = field.value;
    const was = [...typed], is = [...now];
    let same = 0;
    while (same < was.length && same < is.length && was[same] === is[same]) same++;
    if (typing) {
      for (let i = same; i < was.length; i++) {
        input.press(true, 'text', 'Backspace', 'Backspace');
        input.press(false, 'text', 'Backspace', 'Backspace');
      }
      for (const ch of is.slice(same)) {
        input.press(true, 'text', '', ch);
        input.press(false, 'text', '', ch);
      }
    }
    typed = now;
  });
  // The keyboard's Enter (or Go, Done) ends the line.
  field.addEventListener('keydown', function (e) {
    if (e.key !== 'Enter' || e.isComposing) return;
    e.preventDefault();
    e.stopPropagation();
    input.press(true, 'text', 'Enter', 'Enter');
    input.press(false, 'text', 'Enter', 'Enter');
  });
})();
