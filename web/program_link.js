// The page's side of the program's imports (web/library.js calls them through
// the module's `vostek` field): keys and sleeps, the game's clock, the canvas,
// the console, storage, and what the program tells the page (a typed line, the
// help's overlay, a run recorded, its end).

export function createProgramLink({ window, hooks, input, pause, screen, consoleOut, help, textEntry, storage, hall }) {
  let wakeNow = null;  // ends the sleep going on at once, before the call returns
  let quit = false;    // the page goes away: a closed window to the game
  return {
    canvas: screen.canvas,
    screen,
    takeKey: () => input.take(),
    // Sleeps `ms` milliseconds on a timer, or less when a key event arrives.
    // While the page holds the game there is no timer and keys wake nothing:
    // only the end of the hold or a page going away end the sleep.
    sleep(ms, wakeUp) {
      const held = pause.held;
      if (!held && input.pending()) {
        window.setTimeout(wakeUp, 0);
        return;
      }
      hooks.wakes++;
      let done = false;
      let timer = 0;
      const wake = () => {
        if (done) return;
        done = true;
        window.clearTimeout(timer);
        input.setWake(null);
        pause.onResume(null);
        wakeNow = null;
        wakeUp();
      };
      if (held) {
        pause.onResume(() => Promise.resolve().then(wake));
      } else {
        timer = window.setTimeout(wake, ms);
        input.setWake(() => Promise.resolve().then(wake));
      }
      wakeNow = wake;
    },
    gameNow: () => pause.gameNow(),
    held: () => pause.held,
    quitRequested: () => quit,
    // A page that goes away closes the game's window: the game ends at once and
    // saves what a closed window saves.
    requestQuit() {
      quit = true;
      if (wakeNow) wakeNow();
    },
    drawn(rects) {
      hooks.presents++;
      hooks.puts += rects;
    },
    writeConsole: consoleOut,
    syncFiles: (done) => storage.store(done),
    textEntry(on) {
      hooks.typing = on;
      textEntry(on);
    },
    waitingForEnter(on) { hooks.waitingForEnter = on; },
    language: () => String(window.navigator.language || ''),
    helpTexts(texts) {
      hooks.helpTexts = texts;
      help.setTexts(texts);
    },
    overlay: (card, paused, cue) => help.overlay(card, paused, cue),
    runRecorded: (bytes) => hall.runRecorded(bytes),
    watchEnded: (refusal, stopped) => hall.watchEnded(refusal, stopped),
    ended(code) {
      hooks.state = 'ended';
      hooks.exitCode = code;
      input.close();
    },
  };
}
