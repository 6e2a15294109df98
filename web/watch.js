// The watch player: "?watch=ID" shows the hall's run ID, "?watch=file" a
// recording the player chose from a file; either is put where the program
// looks for it (/watch.vrec) before the program starts, and the program
// replays it, steered from here. Pause and play, speeds 1x, 2x and 4x (the
// clock the replay keeps its pace by, watch_clock.js), a timeline of the run's
// time to drag, and the keys the player pressed as the game takes them. A
// seek replays unseen from the start (or on from where the replay stands) to
// the moment chosen, so the picture is always the game's own.
import { createWatchClock } from './watch_clock.js';

const RUN_ID = /^[0-9a-f]{64}$/;
const FILE_KEY = 'vostek-watch-file';
const RUN_TYPE = 'application/vnd.vostek.run';
// The most a chosen file may hold: the tab's storage carries it to the player.
const MOST_FILE_BYTES = 3 << 20;
const TRAIL = 16;  // the last keys pressed, shown in a row
// A key pressed stays lit at least this long (page ms): a quick tap is seen too.
const FLASH_MS = 180;

export const watchedOf = (search) => new URLSearchParams(search).get('watch');

export function formatTime(ms) {
  const s = Math.max(0, Math.floor(ms / 1000));
  return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
}

function toBase64(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
}
function fromBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// A recording file chosen on the page is watched in this tab.
function installFileChoice({ window, document, say, texts }) {
  const input = document.getElementById('watch-file');
  input.addEventListener('change', () => {
    const file = input.files && input.files[0];
    if (!file) return;
    if (file.size > MOST_FILE_BYTES) {
      say(texts.notLoaded(file.size + ' bytes'));
      return;
    }
    file.arrayBuffer().then((buffer) => {
      window.sessionStorage.setItem(FILE_KEY, toBase64(new Uint8Array(buffer)));
      window.location.assign('index.html?watch=file');
    }).catch((e) => say(texts.notLoaded(e.message)));
  });
}

// `config` is the program's module, still to be made; `now` the page's game
// clock; `wake()` ends the program's sleep at once.
export function installWatch({ window, document, config, hooks, texts, now, wake }) {
  const section = document.getElementById('watch');
  const said = document.getElementById('watch-said');
  const say = (text) => {
    said.textContent = text;
    said.hidden = false;
  };
  installFileChoice({ window, document, say, texts });
  const watched = watchedOf(window.location.search);
  if (watched === null) return { watching: false };

  section.hidden = false;
  // Help is for playing: here keys do nothing.
  document.getElementById('help-show').hidden = true;
  const clock = createWatchClock({ now });
  const state = { span: 0, at: 0, shown: 0, seeks: 0, held: [], trail: [], ended: false };
  hooks.watch = state;
  Object.defineProperties(state, {
    paused: { get: () => clock.paused, enumerable: true },
    speed: { get: () => clock.speed, enumerable: true },
  });

  // --- Loading the run before the program starts. ---
  function load() {
    if (watched === 'file') {
      const kept = window.sessionStorage.getItem(FILE_KEY);
      if (!kept) throw new Error(texts.fileGone);
      return Promise.resolve(fromBase64(kept)).then((bytes) => ({ bytes, said: texts.watchingFile }));
    }
    if (!RUN_ID.test(watched)) return Promise.reject(Object.assign(new Error(texts.noSuchRun(watched)), { noSuch: true }));
    return window.fetch('api/runs/' + watched, { cache: 'no-store', headers: { Accept: RUN_TYPE } })
      .then((r) => {
        if (!r.ok) throw new Error(texts.hallAnswered(r.status));
        return r.arrayBuffer();
      })
      .then((buffer) => ({ bytes: new Uint8Array(buffer), said: texts.watching }));
  }
  config.preRun.push(() => {
    config.addRunDependency('vostek-watch');
    Promise.resolve().then(load)
      .then(({ bytes, said: text }) => {
        config.FS.writeFile('/watch.vrec', bytes);
        say(text);
      })
      .catch((e) => {
        say(e.noSuch ? e.message : texts.notLoaded(e.message));
        hooks.watchResult = e.noSuch ? 'no such run' : 'not loaded';
      })
      .finally(() => config.removeRunDependency('vostek-watch'));
  });

  // --- The controls. ---
  const playButton = document.getElementById('watch-play');
  const speeds = [...document.querySelectorAll('#watch-speeds .speed')];
  const line = document.getElementById('watch-line');
  const time = document.getElementById('watch-time');
  const keysBox = document.getElementById('watch-keys');
  const trailBox = document.getElementById('watch-typed');
  let pending = -1;    // the moment sought, not yet taken by the replay
  let seeking = false; // the replay runs unseen to a moment sought
  let dragging = false;
  const held = new Map();  // physical key -> label
  const flashes = new Map();  // label -> page time until which it stays lit

  function showTime(ms) { time.textContent = formatTime(ms) + ' / ' + formatTime(state.span); }
  function showPlay() {
    const playing = !clock.paused;
    playButton.setAttribute('aria-pressed', playing ? 'true' : 'false');
    playButton.textContent = playing ? texts.pause : texts.play;
  }
  function seek(ms) {
    pending = Math.max(0, ms);
    state.seeks++;
    showTime(pending);
    wake();
  }
  playButton.addEventListener('click', () => {
    if (state.ended) {
      // At the end, play shows the run again from its start.
      clock.setPaused(false);
      seek(0);
    } else {
      clock.setPaused(!clock.paused);
    }
    showPlay();
    wake();
  });
  for (const button of speeds) {
    button.addEventListener('click', () => {
      clock.setSpeed(Number(button.dataset.speed));
      for (const b of speeds) b.setAttribute('aria-pressed', b === button ? 'true' : 'false');
      wake();
    });
  }
  line.addEventListener('pointerdown', () => { dragging = true; });
  line.addEventListener('input', () => {
    dragging = true;
    seek(Number(line.value));
  });
  line.addEventListener('change', () => { dragging = false; });
  line.addEventListener('pointerup', () => { dragging = false; });

  let drawing = false;
  function drawKeys() {
    if (drawing) return;
    drawing = true;
    window.requestAnimationFrame(() => {
      drawing = false;
      const chip = (label, down) => {
        const span = document.createElement('span');
        span.className = down ? 'chip down' : 'chip';
        span.textContent = texts.keyNames[label] || label;
        return span;
      };
      const nowMs = window.performance.now();
      for (const [label, until] of flashes) if (until <= nowMs) flashes.delete(label);
      const labels = [...new Set([...held.values(), ...flashes.keys()])];
      const always = ['Left', 'Space', 'Right', 'Enter'];
      keysBox.replaceChildren(...always.map((l) => chip(l, labels.includes(l))),
                              ...labels.filter((l) => !always.includes(l)).map((l) => chip(l, true)));
      if (flashes.size > 0) window.setTimeout(drawKeys, FLASH_MS);
      const short = (l) => { const c = chip(l, false); c.textContent = texts.keyShort[l] || l; return c; };
      trailBox.replaceChildren(...state.trail.map(short));
    });
  }
  showPlay();
  showTime(0);
  drawKeys();

  return {
    watching: true,
    clock,
    span(ms) {
      state.span = ms;
      line.max = String(Math.ceil(ms));
      showTime(state.at);
    },
    // The moment sought, once; -1 when none.
    seek() {
      const taken = pending;
      pending = -1;
      if (taken >= 0) {
        state.ended = false;
        seeking = true;
      }
      return taken;
    },
    showing(ms) {
      seeking = false;
      state.at = ms;
      state.shown++;
      if (!dragging && pending < 0) {
        line.value = String(Math.round(ms));
        showTime(ms);
      }
    },
    key(down, label, physical) {
      if (physical === 0) {
        held.clear();
        flashes.clear();
        state.trail = [];
      } else if (down) {
        held.set(physical, label);
        // Keys the replay runs through unseen are not lit.
        if (!seeking) flashes.set(label, window.performance.now() + FLASH_MS);
        state.trail = [...state.trail, label].slice(-TRAIL);
      } else {
        held.delete(physical);
      }
      state.held = [...held.values()];
      drawKeys();
    },
    ended(refusal, stopped) {
      hooks.watchResult = refusal || (stopped ? 'stopped' : 'ended');
      state.ended = !refusal && !stopped;
      if (refusal) say(texts.notReplayed(refusal));
      else say(stopped ? texts.stopped : texts.ended);
      if (state.ended) {
        line.value = line.max;
        showTime(state.span);
      }
    },
  };
}
