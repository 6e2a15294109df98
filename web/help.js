// The host's help on the page: a "?" button over the picture that shows the
// help card (as F1 does), and the card, the paused mark and the Enter cue that
// the game's host asks for (window.vostekOverlay), drawn in the page over the
// canvas. The texts come from the program (window.vostekHelpTexts), in the
// browser's language.
(function () {
  'use strict';
  const canvas = document.getElementById('screen');
  // Over the picture: the canvas's own box.
  const stage = canvas.parentElement;

  // Its looks, kept here beside it: the card over a dimmed picture, the marks
  // at the picture's top and bottom right.
  const style = document.createElement('style');
  style.textContent = [
    '#help-show { position: absolute; right: 0.5em; top: 0.5em; opacity: 0.6; background: #222; color: #ccc;',
    '  border: 1px solid #555; border-radius: 50%; width: 2em; height: 2em; font-weight: bold; }',
    '#help-show:hover, #help-show:focus { opacity: 1; }',
    '#help-card { position: absolute; inset: 0; z-index: 2; display: flex; align-items: center; justify-content: center;',
    '  background: rgba(0, 0, 0, 0.75); }',
    '#help-card pre { background: #101a40; color: #e0e0e0; border: 2px solid #8090d0; padding: 1em 1.5em;',
    '  font: 15px/1.35 monospace; margin: 0; max-width: 96vw; overflow: auto; }',
    '#help-card pre::first-line { color: #ffe060; }',
    '#paused-mark, #enter-cue { position: absolute; background: #000; border: 2px solid #c0c0c0;',
    '  font: bold 15px monospace; padding: 0.2em 0.8em; }',
    '#paused-mark { top: 1em; left: 50%; transform: translateX(-50%); color: #fff; }',
    '#enter-cue { bottom: 3em; right: 1em; color: #ffe060; }',
    '[hidden] { display: none !important; }',
  ].join('\n');
  document.head.appendChild(style);

  function element(tag, id, text) {
    const e = document.createElement(tag);
    e.id = id;
    if (text) e.textContent = text;
    stage.appendChild(e);
    return e;
  }
  const card = element('div', 'help-card');
  const cardText = document.createElement('pre');
  card.appendChild(cardText);
  card.hidden = true;
  const paused = element('div', 'paused-mark');
  paused.hidden = true;
  const cue = element('div', 'enter-cue');
  cue.hidden = true;
  const button = element('button', 'help-show', '?');
  button.type = 'button';
  button.title = 'Help (F1)';
  button.setAttribute('aria-label', 'Help (F1)');
  // Out of the Tab order: on a keyboard F1 does the same.
  button.tabIndex = -1;

  // A key press of its own, through the page's keys (web/page.js).
  function press(code) {
    if (!window.vostekInput) return;
    window.vostekInput.press(true, 'help', code, code);
    window.vostekInput.press(false, 'help', code, code);
  }
  if (getComputedStyle(stage).position === 'static') stage.style.position = 'relative';
  // "?" asks for the card; a click on the card puts it away, as a key does.
  button.addEventListener('click', function () { press('F1'); canvas.focus(); });
  card.addEventListener('click', function () { press('Escape'); canvas.focus(); });

  window.vostekOverlay = function (showCard, showPaused, showCue) {
    const texts = window.vostekHelpTexts || { card: [], paused: '', cue: '' };
    cardText.textContent = texts.card.join('\n');
    paused.textContent = texts.paused;
    cue.textContent = texts.cue + ' \u21b5';
    card.hidden = !showCard;
    paused.hidden = !showPaused;
    cue.hidden = !showCue || showCard;
  };
})();
