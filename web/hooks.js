// What the page's parts make known beyond themselves, in one object: the
// program's state and module, counts of its presents and sleeps, whether it
// reads a typed line, the cues and the sound, what the hall answered, the
// watch player's state. The browser tests read it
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
  cues: [],           // the game's cues as the page got them: { cue, kind, effect }
  sound: null,        // the sound (sound.js): on, state, played, context, master
  overlay: null,      // what the program shows over the picture now (its HostOverlay)
  playAgainHint: '',  // the last screen's hint, once shown
  playingAgain: false, // a key or a tap asked to play again
  pictures: [],       // the names of the pictures saved
  hallSent: 0,        // runs sent to the hall
  shareAsked: 0,      // times the page asked whether to share
  watch: null,        // the watch player: span, at, shown, seeks, held, trail, paused, speed, ended
  portrait: null,     // a text screen upright: the columns shown { from, count }, or { sign: true }
};
