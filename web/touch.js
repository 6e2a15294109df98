// Touch controls, drawn by the page outside the game's picture: shown on a
// touch screen (a coarse pointer, or from the first touch on). A held button is
// a held key, so the game's own key repeat turns the gun; each button is a key
// of its own, so several are held at once (turn and fire). A tap on the picture
// is Enter. While the game reads a typed line, a hidden text field takes the
// focus and brings up the phone's own keyboard; what it types goes to the game
// as typed characters (æ, ø, å through the game's code page as from the
// desktop keyboard), a shorter text as Backspace.

// The keys that turn the field's text `was` into `now`: a Backspace for every
// character after the part they share, then the characters that came.
export function typedKeys(was, now) {
  const before = [...was], after = [...now];
  let same = 0;
  while (same < before.length && same < after.length && before[same] === after[same]) same++;
  const keys = [];
  for (let i = same; i < before.length; i++) keys.push({ code: 'Backspace', key: 'Backspace' });
  for (const ch of after.slice(same)) keys.push({ code: '', key: ch });
  return keys;
}

// A pointer down on `button` holds its key; up, cancel or a lost capture lets
// it go (also for a finger that slid off the button) once no pointer holds it.
export function holdButton(button, input, code, key) {
  const pointers = new Set();
  const release = (e) => {
    if (!pointers.delete(e.pointerId) || pointers.size > 0) return;
    button.classList.remove('down');
    if (input.isHeld('touch', code)) input.press(false, 'touch', code, key);
  };
  button.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    try { button.setPointerCapture(e.pointerId); } catch { /* already gone */ }
    pointers.add(e.pointerId);
    if (pointers.size > 1) return;
    button.classList.add('down');
    input.press(true, 'touch', code, key);
  });
  button.addEventListener('pointerup', release);
  button.addEventListener('pointercancel', release);
  button.addEventListener('lostpointercapture', release);
  button.addEventListener('contextmenu', (e) => e.preventDefault());
  // A click from the keyboard or a mouse without a pointer down (assistive
  // tools) presses the key once.
  button.addEventListener('click', (e) => {
    if (e.detail !== 0) return;
    input.press(true, 'touch', code, key);
    input.press(false, 'touch', code, key);
  });
  input.onReleaseAll(() => {
    pointers.clear();
    button.classList.remove('down');
  });
}

function tap(input, source, code, key) {
  input.press(true, source, code, key);
  input.press(false, source, code, key);
}

// Returns the page's answer to the game's typed line starting and ending.
export function installTouch({ window, document, input }) {
  const root = document.documentElement;
  const canvas = document.getElementById('screen');
  const field = document.getElementById('typing');
  let typing = false;  // the game reads a typed line
  let typed = '';      // what the game was given of the field's text

  const useTouch = () => root.classList.add('touch');
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) useTouch();
  window.addEventListener('touchstart', useTouch, { passive: true, capture: true });
  window.addEventListener('pointerdown', (e) => { if (e.pointerType === 'touch') useTouch(); }, true);

  for (const button of document.querySelectorAll('.pad .key')) {
    holdButton(button, input, button.dataset.code, button.dataset.key);
  }

  // A tap on the picture: Enter, or the phone's keyboard back while a line is read.
  canvas.addEventListener('pointerup', (e) => {
    if (e.pointerType !== 'touch') return;
    if (typing) field.focus();
    else tap(input, 'tap', 'Enter', 'Enter');
  });

  field.addEventListener('input', () => {
    if (typing) for (const k of typedKeys(typed, field.value)) tap(input, 'text', k.code, k.key);
    typed = field.value;
  });
  // The keyboard's Enter (or Go, Done) ends the line.
  field.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter' || e.isComposing) return;
    e.preventDefault();
    e.stopPropagation();
    tap(input, 'text', 'Enter', 'Enter');
  });

  return function textEntry(on) {
    typing = on;
    typed = '';
    field.value = '';
    if (on && root.classList.contains('touch')) {
      field.focus({ preventScroll: true });
    } else if (!on && document.activeElement === field) {
      canvas.focus({ preventScroll: true });
    }
  };
}
