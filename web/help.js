// The host's help on the page: a "?" button over the picture that shows the
// help card (as F1 does), and the card, the paused mark and the Enter cue that
// the game's host asks for, drawn in the page over the canvas. The texts come
// from the program, in the browser's language. On a first start the program
// shows the card by itself; the page shows that card at once, from the texts
// the build wrote (help_texts.js), so that a first visit reads it while the
// program loads.
import { helpTextsOf } from './help_texts.js';

// Its looks, kept here beside it: the card over a dimmed picture, the marks
// at the picture's top and bottom right.
const STYLE = [
  '#help-show { position: absolute; right: 0.5em; top: 0.5em; opacity: 0.6; background: #222; color: #ccc;',
  '  border: 1px solid #555; border-radius: 50%; width: 2em; height: 2em; font-weight: bold; }',
  '#help-show:hover, #help-show:focus { opacity: 1; }',
  '#help-card { position: absolute; inset: 0; z-index: 2; display: flex; align-items: center; justify-content: center;',
  '  background: rgba(0, 0, 0, 0.75); }',
  '#help-card pre { background: #101a40; color: #e0e0e0; border: 2px solid #8090d0; padding: 1em 1.5em;',
  '  font: 15px/1.35 monospace; margin: 0; max-width: 96vw; max-height: 100%; box-sizing: border-box;',
  '  overflow: auto; }',
  // A phone held sideways is some 390 px high: the whole card in sight there,
  // at the smallest legible size. Held upright, the card scrolls sideways.
  '@media (max-height: 560px), (max-width: 480px) { #help-card pre { font-size: 12px; padding: 0.5em 0.8em; } }',
  '#help-card pre::first-line { color: #ffe060; }',
  '#paused-mark, #enter-cue { position: absolute; background: #000; border: 2px solid #c0c0c0;',
  '  font: bold 15px monospace; padding: 0.2em 0.8em; }',
  '#paused-mark { top: 1em; left: 50%; transform: translateX(-50%); color: #fff; }',
  '#enter-cue { bottom: 3em; right: 1em; color: #ffe060; }',
  '[hidden] { display: none !important; }',
].join('\n');

// The program's rule for the card's language: "da", "da-DK" and the like are
// Danish, the rest English.
export const isDanish = (language) => /^da([-_.@]|$)/i.test(language || '');

// `scoreFileKept` resolves to whether the browser keeps a score file already;
// `watching`: the page shows a run of the hall, never a first start.
export function installHelp({ window, document, input, scoreFileKept, watching }) {
  const canvas = document.getElementById('screen');
  const stage = canvas.parentElement;  // over the picture: the canvas's own box
  const style = document.createElement('style');
  style.textContent = STYLE;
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

  // A key press of its own, through the page's keys.
  function press(code) {
    input.press(true, 'help', code, code);
    input.press(false, 'help', code, code);
  }
  if (window.getComputedStyle(stage).position === 'static') stage.style.position = 'relative';
  // "?" asks for the card; a click on the card puts it away, as a key does.
  button.addEventListener('click', () => { press('F1'); canvas.focus(); });
  let texts = { card: [], paused: '', cue: '' };  // the program's
  let programShown = false;  // the program has shown what it shows over the picture
  // A card shown early and put away is kept away once the program shows its
  // own: the program has the key queued, and takes the card away itself.
  let putAwayEarly = false;
  card.addEventListener('click', () => {
    if (!programShown) {
      if (putAwayEarly) return;
      putAwayEarly = true;
      card.hidden = true;
    }
    press('Escape');
    canvas.focus();
  });

  // The card's text is set only when it changes: the same text painted again
  // would count as a new paint.
  function setCardText(lines) {
    const text = lines.join('\n');
    if (cardText.textContent !== text) cardText.textContent = text;
  }

  const help = {
    setTexts(given) { texts = given; },
    overlay(showCard, showPaused, showCue) {
      programShown = true;
      setCardText(texts.card);
      paused.textContent = texts.paused;
      cue.textContent = texts.cue + ' \u21b5';
      if (!showCard) putAwayEarly = false;
      card.hidden = !showCard || putAwayEarly;
      paused.hidden = !showPaused;
      cue.hidden = !showCue || showCard;
    },
    // At the program's start, within the task that starts it, the early card
    // makes way: the program then shows its own card of a first start at once,
    // or has none, and a card put away early is no longer kept away.
    hideEarlyCard() {
      if (programShown) return;
      card.hidden = true;
      window.setTimeout(() => { if (!programShown) putAwayEarly = false; }, 0);
    },
    // Settles once the program may load: at once, or once the card of a first
    // start (no score file kept yet, no run to watch) is on the screen, so that
    // the program's download does not hold the card back.
    beforeProgram: Promise.resolve(),
  };
  if (!watching) {
    help.beforeProgram = scoreFileKept().then((kept) => {
      if (programShown || kept) return undefined;
      setCardText((isDanish(window.navigator.language) ? helpTextsOf.da : helpTextsOf.en).card);
      card.hidden = false;
      // Once the frame with the card is out (the next frame has begun); a page
      // in the background draws no frames.
      return new Promise((painted) => {
        window.requestAnimationFrame(() => window.requestAnimationFrame(() => window.setTimeout(painted, 0)));
        window.setTimeout(painted, 250);
      });
    }).catch(() => { /* storage refused: the program decides */ });
  }
  return help;
}
