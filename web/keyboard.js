// The keyboard on the page: key events to the game's keys, except those that
// the page's own controls take, Tab (the focus moves on), Alt+Enter (full
// screen on and off), F2 (sound on and off) and Print Screen (the game's
// picture saved), which the game never sees; the browser's own action of a
// game key (scrolling, going back, F1's help) is kept off. Keys held while the
// page loses the focus are let go, or they would repeat.

// Keys whose browser action the game must not trigger.
const KEEP = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Space', 'Backspace',
                      'Enter', 'NumpadEnter', 'PageUp', 'PageDown', 'Home', 'End', 'F1']);
// The page's own keys, by their KeyboardEvent.code.
const PAGE_KEYS = new Set(['F2', 'PrintScreen']);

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

// `pageKey(code)` does what a page's own key does (PAGE_KEYS).
export function installKeyboard({ window, document, canvas, stage, input, pageKey }) {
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
    if (PAGE_KEYS.has(e.code)) {
      e.preventDefault();
      if (e.code === 'F2' && !e.repeat) pageKey(e.code);
      return;
    }
    if (KEEP.has(e.code) || e.key === ' ' || e.target.id === 'typing') e.preventDefault();
    input.keyboard(true, e.code, keyOf(e), e.repeat);
  });
  window.addEventListener('keyup', (e) => {
    if (swallowed.delete(e.code)) return;
    // Some systems give Print Screen's release alone.
    if (e.code === 'PrintScreen' && !isPageControl(e.target, canvas, document.body)) {
      e.preventDefault();
      pageKey(e.code);
      return;
    }
    if (!input.isHeld('keyboard', e.code)) return;
    if (KEEP.has(e.code) || e.key === ' ') e.preventDefault();
    input.keyboard(false, e.code, keyOf(e), false);
  });
  window.addEventListener('blur', () => input.releaseAll());
}
