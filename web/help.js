// The host's help on the page: a "?" button over the picture that shows the
// help card (as F1 does), and what the game's host asks for, drawn in the page
// over the canvas, never on it: the card, the paused mark, the Enter cue, the
// first rounds' rat cue at the edge a rat comes from, and the last screen's
// hint that a key (or a tap) plays again. The texts come from the program, in
// the browser's language; a touch screen gets the card of taps, placed where
// it covers none of the controls. On a first start the program shows the card
// by itself; the page shows that card at once, from the texts the build wrote
// (help_texts.js), so that a first visit reads it while the program loads.
import { helpTextsOf } from './help_texts.js';
import { isDanish } from './page_texts.js';

export { isDanish };

// How long the last screen stands before its hint, as on the desktop.
export const HINT_DELAY_MS = 2000;

// Its looks, kept here beside it: the card over a dimmed picture, the marks
// over the picture where the desktop draws them.
const STYLE = [
  '#help-card { position: absolute; inset: 0; z-index: 2; display: flex; align-items: center; justify-content: center;',
  '  background: rgba(0, 0, 0, 0.75); box-sizing: border-box; }',
  '#help-card pre { background: #101a40; color: #e0e0e0; border: 2px solid #8090d0; padding: 1em 1.5em;',
  '  font: 15px/1.35 monospace; margin: 0; max-width: 100%; max-height: 100%; box-sizing: border-box;',
  '  overflow: auto; }',
  // A phone held sideways is some 390 px high: the whole card in sight there,
  // at the smallest legible size.
  '@media (max-height: 560px), (max-width: 480px) { #help-card pre { font-size: 12px; padding: 0.5em 0.8em; } }',
  '.touch #help-card pre { font-size: 13px; line-height: 1.3; padding: 0.5em 0.7em; }',
  '@media (orientation: landscape) { .touch #help-card pre { font-size: 11px; line-height: 1.25; } }',
  '#help-card pre::first-line { color: #ffe060; }',
  '#over { position: absolute; pointer-events: none; container-type: size; z-index: 1; }',
  '#over > div { position: absolute; background: #000; border: 2px solid #c0c0c0; white-space: nowrap;',
  '  font: bold clamp(10px, 2.6cqw, 16px) monospace; padding: 0.2em 0.6em; }',
  '#paused-mark { top: 50%; left: 50%; transform: translate(-50%, -50%); color: #fff; }',
  '#enter-cue { bottom: 0.5em; right: 0.5em; color: #ffe060; }',
  '#rat-left, #rat-right { border-color: #ff6040 !important; color: #fff; }',
  '#rat-left { left: 0.4em; bottom: calc(15.5% + 0.8em); }',
  '#rat-right { right: 0.4em; bottom: calc(15.5% + 3.2em); }',
  '#rat-left b, #rat-right b { color: #ff6040; }',
  '#last-hint { bottom: 0.5em; left: 50%; transform: translateX(-50%); color: #c0c0c0; }',
  '[hidden] { display: none !important; }',
].join('\n');

// `scoreFileKept` resolves to whether the browser keeps a score file already;
// `watching`: the page shows a run of the hall, never a first start;
// `playAgain()` is called by a key or a tap once the last screen waits.
export function installHelp({ window, document, input, scoreFileKept, watching, hooks, playAgain }) {
  const root = document.documentElement;
  const canvas = document.getElementById('screen');
  const play = document.getElementById('play');
  const frame = document.getElementById('frame');
  const style = document.createElement('style');
  style.textContent = STYLE;
  document.head.appendChild(style);

  function element(tag, id, parent) {
    const e = document.createElement(tag);
    e.id = id;
    e.hidden = true;
    parent.appendChild(e);
    return e;
  }
  const card = element('div', 'help-card', play);
  const cardText = document.createElement('pre');
  card.appendChild(cardText);
  const over = element('div', 'over', play);
  over.hidden = false;
  const paused = element('div', 'paused-mark', over);
  const cue = element('div', 'enter-cue', over);
  const ratLeft = element('div', 'rat-left', over);
  const ratRight = element('div', 'rat-right', over);
  const hint = element('div', 'last-hint', over);
  const button = document.getElementById('help-show');

  // A key press of its own, through the page's keys.
  function press(code) {
    input.press(true, 'help', code, code);
    input.press(false, 'help', code, code);
  }
  if (window.getComputedStyle(play).position === 'static') play.style.position = 'relative';
  const touch = () => root.classList.contains('touch');

  // The marks lie over the picture's own box; the card over the picture and
  // the room beside it, but never over the touch controls.
  function box(el) {
    const r = el.getBoundingClientRect(), p = play.getBoundingClientRect();
    return { x: r.left - p.left, y: r.top - p.top, w: r.width, h: r.height };
  }
  function setBox(el, b) {
    el.style.inset = 'auto';
    Object.assign(el.style, { left: b.x + 'px', top: b.y + 'px', width: b.w + 'px', height: b.h + 'px' });
  }
  function place() {
    setBox(over, box(frame));
    if (!touch()) {
      card.style.cssText = '';
      return;
    }
    const keys = [...document.querySelectorAll('.pad .key')].map(box).filter((k) => k.w > 0);
    const picture = box(frame);
    const all = box(play);
    if (keys.length > 0 && Math.min(...keys.map((k) => k.y)) >= picture.y + picture.h - 1) {
      // Upright: the controls under the picture; the card above them and
      // above the host's buttons, which stand just over the controls.
      const tools = [...document.querySelectorAll('#tools .tool')].map(box).filter((k) => k.w > 0);
      setBox(card, { x: 0, y: 0, w: all.w, h: Math.min(...keys.concat(tools).map((k) => k.y)) - 8 });
    } else {
      setBox(card, picture);
    }
  }
  window.addEventListener('resize', place);
  if (window.ResizeObserver) new window.ResizeObserver(place).observe(play);

  // "?" asks for the card; a click on the card puts it away, as a key does.
  button.addEventListener('click', () => { press('F1'); canvas.focus(); });
  let texts = { card: [], touchCard: [], paused: '', cue: '', ratLeft: '', ratRight: '', playAgain: '',
                playAgainTouch: '', sideways: '' };  // the program's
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
  function setText(el, text) {
    if (el.textContent !== text) el.textContent = text;
  }
  function cardLines(of) { return touch() && of.touchCard ? of.touchCard : of.card; }
  function showCard(of) {
    setText(cardText, cardLines(of).join('\n'));
    place();
    card.hidden = false;
  }

  // The last screen waits: the touch controls go, a key or a tap (a new one,
  // not the one that answered the game) plays again, and after a moment the
  // hint says so.
  let lastScreen = false;
  function waitForPlayAgain() {
    if (lastScreen) return;
    lastScreen = true;
    root.classList.add('ended');
    place();
    window.setTimeout(() => {
      setText(hint, touch() ? texts.playAgainTouch : texts.playAgain);
      hint.hidden = false;
      hooks.playAgainHint = hint.textContent;
    }, HINT_DELAY_MS);
    let pressed = false;
    const down = (e) => {
      if (e.type === 'keydown' && (e.repeat || ['Shift', 'Control', 'Alt', 'Meta'].includes(e.key))) return;
      pressed = true;
    };
    const up = () => {
      if (!pressed) return;
      window.removeEventListener('keydown', down, true);
      window.removeEventListener('pointerdown', down, true);
      window.removeEventListener('keyup', up, true);
      window.removeEventListener('pointerup', up, true);
      playAgain();
    };
    window.addEventListener('keydown', down, true);
    window.addEventListener('pointerdown', down, true);
    window.addEventListener('keyup', up, true);
    window.addEventListener('pointerup', up, true);
  }

  function arrowed(el, text, left) {
    const arrow = document.createElement('b');
    arrow.textContent = left ? '\u25c4\u25c4 ' : ' \u25ba\u25ba';
    const words = document.createTextNode(text);
    if (left) el.replaceChildren(arrow, words);
    else el.replaceChildren(words, arrow);
  }

  const help = {
    setTexts(given) {
      texts = given;
      arrowed(ratLeft, texts.ratLeft, true);
      arrowed(ratRight, texts.ratRight, false);
    },
    overlay(o) {
      programShown = true;
      hooks.overlay = o;
      setText(paused, texts.paused);
      setText(cue, texts.cue + ' \u21b5');
      if (!o.card) putAwayEarly = false;
      if (o.card && !putAwayEarly) showCard(texts);
      else card.hidden = true;
      paused.hidden = !o.paused;
      cue.hidden = !o.cue || o.card;
      ratLeft.hidden = !o.ratLeft || o.card;
      ratRight.hidden = !o.ratRight || o.card;
      if (o.closeHint) waitForPlayAgain();
    },
    // At the program's start, within the task that starts it, the early card
    // makes way: the program then shows its own card of a first start at once,
    // or has none, and a card put away early is no longer kept away.
    hideEarlyCard() {
      if (programShown) return;
      card.hidden = true;
      window.setTimeout(() => { if (!programShown) putAwayEarly = false; }, 0);
    },
    place,
    // Settles once the program may load: at once, or once the card of a first
    // start (no score file kept yet, no run to watch) is on the screen, so that
    // the program's download does not hold the card back.
    beforeProgram: Promise.resolve(),
  };
  place();
  if (!watching) {
    help.beforeProgram = scoreFileKept().then((kept) => {
      if (programShown || kept) return undefined;
      showCard(isDanish(window.navigator.language) ? helpTextsOf.da : helpTextsOf.en);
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
