// The game's sound on the page, through WebAudio: the program tells each cue
// with the effect that answers it, and the page plays that effect's buffer.
// The effects are made by the program's own code (its export
// vostek_render_effect, the desktop's synthesis) at the audio's rate, once
// each, and kept as AudioBuffers; the browser mixes them. Panning is in each
// effect's two channels, as on the desktop. At most 16 sound at once, the
// oldest giving way, as the desktop's mixer has it.
//
// Browsers start audio only from a key or a tap: the first one on the page
// starts it. While nothing has sounded for a moment (a title, a held game) the
// context is suspended, as a running one costs the browser a wake-up every few
// milliseconds; the next cue resumes it, and its effect starts as it does.
// The player's choice (the sound button, F2) is kept in localStorage; a
// browser that refuses audio leaves the game silent, and the page says so once.

const CHOICE = 'vostek-sound';
const VOICES = 16;
// How long the audio stays on after the last effect has ended: longer than
// the gaps between a player's shots, as stopping the output and starting it
// again costs more than keeping it running.
export const IDLE_MS = 2000;

// The choice kept: on unless turned off.
export function soundChosen(storage) {
  try { return storage.getItem(CHOICE) !== 'off'; } catch { return true; }
}

// `program` is the program's module (its exports, once loaded); `say(text)`
// says something beside the picture; `texts` the page's texts.
export function createSound({ window, program, say, texts }) {
  const storage = (() => { try { return window.localStorage; } catch { return null; } })();
  let on = storage ? soundChosen(storage) : true;
  let context = null;
  let master = null;
  let state = 'waiting';  // then 'running', or 'refused'
  const buffers = [];     // AudioBuffer of each effect, made when first needed
  const voices = [];      // the sources sounding, oldest first
  const listeners = [];
  const log = [];         // what was played: { effect, name, at } (the tests read it)
  let idleTimer = 0;

  // Suspended once nothing has sounded for IDLE_MS; a cue cancels that.
  function idleLater() {
    window.clearTimeout(idleTimer);
    idleTimer = window.setTimeout(() => {
      idleTimer = 0;
      if (voices.length > 0 || context.state !== 'running') return;
      // A cue while it was being suspended has its effect waiting: on again.
      context.suspend().then(() => { if (voices.length > 0) return context.resume(); return undefined; })
        .catch(() => {});
    }, IDLE_MS);
  }

  function refuse(why) {
    if (state === 'refused') return;
    state = 'refused';
    console.warn('Vostek: no sound:', why);
    say(texts.soundRefused);
  }
  // The program's exports stand on the module before its WebAssembly is
  // running; they may be called only once it runs (`calledRun`), which on a
  // slow machine is well after the first tap on the card of a first start.
  function ready() { return program.calledRun === true && typeof program._vostek_render_effect === 'function'; }

  // The effect made by the program, as an AudioBuffer of the context's rate.
  function bufferOf(effect) {
    if (buffers[effect]) return buffers[effect];
    if (!context || !ready()) return null;
    const framesAt = program._malloc(4);
    try {
      const at = program._vostek_render_effect(effect, context.sampleRate, framesAt);
      const frames = new Int32Array(program.HEAPU8.buffer, framesAt, 1)[0];
      if (!at || frames <= 0) return null;
      try {
        const samples = new Float32Array(program.HEAPU8.buffer, at, 2 * frames);
        const buffer = context.createBuffer(2, frames, context.sampleRate);
        const left = buffer.getChannelData(0), right = buffer.getChannelData(1);
        for (let i = 0; i < frames; i++) {
          left[i] = samples[2 * i];
          right[i] = samples[2 * i + 1];
        }
        buffers[effect] = buffer;
        return buffer;
      } finally {
        program._free(at);
      }
    } finally {
      program._free(framesAt);
    }
  }
  // Every effect made ahead of its first cue, one a task, so that none waits.
  function prepare(effect = 0) {
    if (!ready()) { window.setTimeout(() => prepare(effect), 200); return; }
    if (effect >= program._vostek_effect_count()) return;
    bufferOf(effect);
    window.setTimeout(() => prepare(effect + 1), 0);
  }

  // Started by the first key or tap, as browsers ask.
  function start() {
    if (context || state === 'refused') return;
    const Context = window.AudioContext || window.webkitAudioContext;
    try {
      if (!Context) throw new Error('the browser has no Web Audio');
      context = new Context({ latencyHint: 'interactive' });
    } catch (e) {
      refuse(e.message);
      return;
    }
    master = context.createGain();
    master.connect(context.destination);
    Promise.resolve(context.resume()).then(() => {
      if (context.state !== 'running') throw new Error('the audio is ' + context.state);
      state = 'running';
      prepare();
      idleLater();
    }).catch((e) => refuse(e && e.message ? e.message : String(e)));
  }

  function play(effect) {
    if (!on || state !== 'running' || effect < 0) return;
    const buffer = bufferOf(effect);
    if (!buffer) return;
    window.clearTimeout(idleTimer);
    idleTimer = 0;
    if (context.state === 'suspended') context.resume().catch(() => {});
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(master);
    source.onended = () => {
      const i = voices.indexOf(source);
      if (i >= 0) voices.splice(i, 1);
      if (voices.length === 0) idleLater();
    };
    if (voices.length >= VOICES) voices.shift().stop();
    voices.push(source);
    source.start();
    log.push({ effect, name: nameOf(effect), at: context.currentTime });
  }
  const names = [];
  function nameOf(effect) {
    if (names[effect] === undefined) {
      const at = program._vostek_effect_name(effect);
      let end = at;
      while (program.HEAPU8[end] !== 0) end++;
      names[effect] = new TextDecoder().decode(program.HEAPU8.slice(at, end));
    }
    return names[effect];
  }

  function set(value) {
    on = value;
    try { storage.setItem(CHOICE, on ? 'on' : 'off'); } catch { /* kept for this page only */ }
    if (!on) for (const source of voices.splice(0)) source.stop();
    for (const listener of listeners) listener(on);
  }

  for (const type of ['keydown', 'pointerdown']) window.addEventListener(type, start, true);
  return {
    get on() { return on; },
    get state() { return state; },
    // The program's cue: its effect, or -1 for none.
    cue: (effect) => play(effect),
    toggle: () => set(!on),
    onChange(listener) { listeners.push(listener); },
    // For the tests: what was played, the context, and its output node.
    played: log,
    get context() { return context; },
    get master() { return master; },
    nameOf,
  };
}

// The sound button over the picture: pressed while sound is on.
export function installSoundButton({ button, sound, texts, canvas }) {
  const show = (on) => {
    button.setAttribute('aria-pressed', on ? 'true' : 'false');
    button.classList.toggle('off', !on);
    const label = on ? texts.soundOn : texts.soundOff;
    button.title = label;
    button.setAttribute('aria-label', label);
  };
  show(sound.on);
  sound.onChange(show);
  button.addEventListener('click', () => {
    sound.toggle();
    canvas.focus();
  });
}
