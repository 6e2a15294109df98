// What the page's parts make known beyond themselves, in one object: the
// program's state and module, counts of its presents and sleeps, whether it
// reads a typed line, what the hall answered. The browser tests read it
// (import('./hooks.js')); nothing in the page reads it back to decide.
export const hooks = {
  state: 'loading',   // then 'running', and 'ended' or 'failed'
  exitCode: null,     // the program's, once ended
  module: null,       // the program's module (its FS), made before the program runs
  presents: 0,        // presents that drew
  puts: 0,            // rectangles put on the canvas
  wakes: 0,           // sleeps that waited
  typing: false,      // the game reads a typed line
  waitingForEnter: false,  // the game waits for Enter (after a catch, after the bonus)
  helpTexts: null,    // the program's texts of the help card, the paused mark, the cue
  hallAnswer: null,   // the hall's answer to the run sent, or what came instead
  watchResult: null,  // 'ended', 'stopped', or why a watched run did not replay
  input: null,        // the keys (keys.js)
  pause: null,        // the hold (pause.js)
  pads: null,         // { polled(), listened() } (gamepad.js)
  screen: null,       // the canvas's one 2D context
  registration: null, // the promise of the offline copy's worker registration, once asked for
};
