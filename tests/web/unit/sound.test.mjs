// The page's sound under Node, with a stand-in for the browser's audio and for
// the program: started by the first key, whether or not the program runs yet.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createSound } from '../../../web/sound.js';

// A window whose audio starts at once, whose timers run when asked, and whose
// key listeners the test calls.
function fakeWindow() {
  const listeners = [], timers = [];
  class AudioContext {
    constructor() { this.state = 'suspended'; this.sampleRate = 48000; this.destination = {}; }
    createGain() { return { connect() {} }; }
    resume() { this.state = 'running'; return Promise.resolve(); }
    suspend() { this.state = 'suspended'; return Promise.resolve(); }
    createBuffer(channels, frames) {
      const data = [new Float32Array(frames), new Float32Array(frames)];
      return { getChannelData: (c) => data[c] };
    }
  }
  return {
    AudioContext, listeners, timers,
    addEventListener(type, fn) { listeners.push({ type, fn }); },
    setTimeout(fn) { timers.push(fn); return timers.length; },
    clearTimeout() {},
    key() { for (const l of listeners) if (l.type === 'keydown') l.fn(); },
    runTimers() { for (let i = 0; i < 100 && timers.length; i++) timers.shift()(); },
  };
}

// The program as emscripten makes it: its exports stand on the module at once,
// and calling one before the module runs fails inside the WebAssembly's glue.
function fakeProgram() {
  const heap = new Uint8Array(1024);
  const running = () => { if (!program.calledRun) throw new TypeError("Cannot read properties of undefined (reading 'lb')"); };
  const program = {
    calledRun: false, HEAPU8: heap, made: 0,
    _malloc: () => { running(); return 16; },
    _free: () => running(),
    _vostek_effect_count: () => 2,
    _vostek_render_effect: (effect, rate, framesAt) => {
      running();
      program.made++;
      new Int32Array(heap.buffer, framesAt, 1)[0] = 4;
      return 64;
    },
  };
  return program;
}

const cases = [
  { what: 'the program already running', runsFirst: true },
  { what: 'the first key before the program runs', runsFirst: false },
];
for (const c of cases) {
  test(`the sound starts with ${c.what}, and its effects are made once it runs`, async () => {
    const window = fakeWindow(), program = fakeProgram();
    const said = [];
    program.calledRun = c.runsFirst;
    const sound = createSound({ window, program, say: (t) => said.push(t), texts: { soundRefused: 'refused' } });
    window.key();
    await new Promise((r) => setImmediate(r));
    assert.equal(sound.state, 'running');
    window.runTimers();
    assert.equal(program.made, c.runsFirst ? 2 : 0);
    program.calledRun = true;
    window.runTimers();
    assert.equal(program.made, 2);
    assert.deepEqual(said, [], 'the page said the sound was refused');
  });
}
