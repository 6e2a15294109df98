// The page's side of the program's imports (web/library.js calls them through
// the module's `vostek` field): keys and sleeps, the game's clock, the canvas,
// the console, storage, and what the program tells the page (a typed line, the
// help's overlay, a cue and its sound, the text screen's columns, a run
// recorded, a watched run's moments and keys, its end).

const RATS_SHOT = 'vostek-ground-targets-shot';

export function createProgramLink({ window, hooks, input, pause, screen, consoleOut, help, textEntry, storage, hall,
                                    sound, portrait, watch = { watching: false } }) {
  let wakeNow = null;  // ends the sleep going on at once, before the call returns
  let quit = false;    // the page goes away: a closed window to the game
  let typing = false;
  // Watched, the replay keeps its pace by the watch player's clock.
  const clock = watch.watching ? watch.clock : null;
  const local = (() => { try { return window.localStorage; } catch { return null; } })();
  return {
    canvas: screen.canvas,
    screen,
    // A key pressed for the game puts away what the hall's part shows over the picture.
    takeKey() {
      const e = input.take();
      if (e && e.down && !e.repeat) hall.keyTaken();
      return e;
    },
    // Sleeps `ms` milliseconds of the game's clock on a timer, or less when a
    // key event arrives. While the page holds the game, or the watch player is
    // paused, there is no timer and keys wake nothing: only the end of the
    // hold, the watch player or a page going away end the sleep.
    sleep(ms, wakeUp) {
      const wait = clock ? clock.realWait(ms) : ms;
      const held = pause.held || wait === Infinity;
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
        timer = window.setTimeout(wake, wait);
        input.setWake(() => Promise.resolve().then(wake));
      }
      wakeNow = wake;
    },
    gameNow: () => (clock ? clock.now() : pause.gameNow()),
    held: () => pause.held,
    quitRequested: () => quit,
    // A page that goes away closes the game's window: the game ends at once and
    // saves what a closed window saves.
    requestQuit() {
      quit = true;
      if (wakeNow) wakeNow();
    },
    // The program goes on at once (the watch player was steered).
    wake() {
      if (wakeNow) Promise.resolve().then(() => { if (wakeNow) wakeNow(); });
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
      // A name entered: the round's result took its place in the table.
      if (typing && !on) hall.placed();
      typing = on;
    },
    waitingForEnter(on) { hooks.waitingForEnter = on; },
    language: () => String(window.navigator.language || ''),
    helpTexts(texts) {
      hooks.helpTexts = texts;
      help.setTexts(texts);
    },
    overlay: (o) => help.overlay(o),
    cue(cue, kind, effect) {
      hooks.cues.push({ cue, kind, effect });
      sound.cue(effect);
    },
    textColumns: (first, last) => portrait.textColumns(first, last),
    // The first rounds' rat cue: the count of rats shot, kept in this browser.
    groundTargetsShot() {
      const n = local ? Number.parseInt(local.getItem(RATS_SHOT) || '0', 10) : 0;
      return Number.isFinite(n) && n > 0 ? Math.min(n, 1000) : 0;
    },
    keepGroundTargetsShot(count) {
      try { local.setItem(RATS_SHOT, String(count)); } catch { /* kept for this page only */ }
    },
    runRecorded: (bytes) => hall.runRecorded(bytes),
    cutRecorded: (bytes) => hall.cutRecorded(bytes),
    watchSpan: (ms) => watch.span(ms),
    watchSeek: () => watch.seek(),
    watchShowing: (ms) => watch.showing(ms),
    watchKey: (down, label, physical) => watch.key(down, label, physical),
    watchEnded: (refusal, stopped) => watch.ended(refusal, stopped),
    ended(code) {
      hooks.state = 'ended';
      hooks.exitCode = code;
      input.close();
    },
  };
}
