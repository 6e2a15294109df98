// The keyboard on the page: key events to the game's keys, except those that
// the page's own controls take, Tab (the focus moves on) and Alt+Enter (full
// screen on and off, never seen by the game); the browser's own action of a
// game key (scrolling, going back) is kept off. Keys held while the page
// loses the focus are let go, or they would repeat.

// Keys whose browser action the game must not trigger.
const KEEP = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Space', 'Backspace',
                      'Enter', 'NumpadEnter', 'PageUp', 'PageDown', 'Home', 'End']);

// A character typed with Ctrl or the system key is a shortcut, not text.
function keyOf(e) {
  const single = [...e.key].length === 1;
  if (single && (e.metaKey || (e.ctrlKey && !e.getModifierState('AltGraph')))) return '';
  return e.key;
}

// The page's own controls take their keys: Enter on a button presses it.
export function isPageControl(el, canvas, body) {
  return !!el && el !== canvas && el !== body &&
         /^(BUTTON|A|INPUT|SELECT|TEXTAREA|SUMMARY)$/.test(el.tagName) && el.id !== 'typing';
}

export function installKeyboard({ window, document, canvas, stage, input }) {
  const swallowed = new Set();  // Alt+Enter keys whose release is not passed on

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
    canvas.focus();
  }
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  canvas.addEventListener('click', () => canvas.focus());

  window.addEventListener('keydown', (e) => {
    if (isPageControl(e.target, canvas, document.body) || e.code === 'Tab') return;
    // Keys typed while the text field is in the middle of composing (a
    // phone's keyboard) arrive as the field's text instead.
    if (e.isComposing || e.key === 'Process' || e.key === 'Unidentified') return;
    if (document.activeElement === document.body) canvas.focus();
    if (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      swallowed.add(e.code);
      return;
    }
    if (KEEP.has(e.code) || e.key === ' ' || e.target.id === 'typing') e.preventDefault();
    input.keyboard(true, e.code, keyOf(e), e.repeat);
  });
  window.addEventListener('keyup', (e) => {
    if (swallowed.delete(e.code)) return;
    if (!input.isHeld('keyboard', e.code)) return;
    if (KEEP.has(e.code) || e.key === ' ') e.preventDefault();
    input.keyboard(false, e.code, keyOf(e), false);
  });
  window.addEventListener('blur', () => input.releaseAll());
}
