// The program's imports, in place of emscripten's own where it has one: each
// calls the page's side (web/program_link.js), which the page hands to the
// module as its `vostek` field. Those that wait are Asyncify imports.
'use strict';

mergeInto(LibraryManager.library, {
  // fsync. With Asyncify, emscripten's own version stores the whole IndexedDB
  // folder and lets the program sleep until that is done, in the middle of a
  // save. Here it returns at once: the memory file system needs no flushing,
  // and the web host stores the folder after every save (FilesChanged), so a
  // save never stops half way and a page that goes away finds it whole.
  fd_sync: function() {
    return 0;
  },

  // Takes the oldest queued key event: writes its KeyboardEvent.code and .key as
  // UTF-8 and info[0..2] = type (1 down, 2 up), physical key id, repeat flag.
  // Returns 0 when the queue is empty.
  vostek_take_key: function(code, codeSize, key, keySize, info) {
    const e = Module['vostek'].takeKey();
    if (!e) return 0;
    stringToUTF8(e.code, code, codeSize);
    stringToUTF8(e.key, key, keySize);
    HEAP32[info >> 2] = e.down ? 1 : 2;
    HEAP32[(info >> 2) + 1] = e.physical;
    HEAP32[(info >> 2) + 2] = e.repeat ? 1 : 0;
    return 1;
  },

  // Sleeps `ms` milliseconds, or less when a key arrives (the page decides).
  vostek_sleep__deps: ['$Asyncify'],
  vostek_sleep: function(ms) {
    Asyncify.handleSleep(function(wakeUp) {
      Module['vostek'].sleep(ms, wakeUp);
    });
  },

  // The game's clock in milliseconds: it stands still while the page holds the game.
  vostek_game_now: function() {
    return Module['vostek'].gameNow();
  },

  // 1 while the page holds the game: no events are delivered.
  vostek_held: function() {
    return Module['vostek'].held() ? 1 : 0;
  },

  // 1 once the page is going away.
  vostek_quit_requested: function() {
    return Module['vostek'].quitRequested() ? 1 : 0;
  },

  // Whether the game reads a typed line.
  vostek_text_entry: function(on) {
    Module['vostek'].textEntry(on !== 0);
  },

  // Puts the rectangles `rects` (x, y, w, h each) of the RGBA picture on the
  // canvas, which takes the picture's size first. Only the changed parts are
  // sent, so that the browser repaints no more than that. The ImageData over
  // the program's memory is made again only when that memory or the size changes.
  vostek_draw: function(rgba, width, height, rects, count) {
    const link = Module['vostek'];
    const canvas = link.canvas;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    let image = link.image;
    if (!image || image.buffer !== HEAPU8.buffer || image.at !== rgba || image.width !== width ||
        image.height !== height) {
      const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
      image = { buffer: HEAPU8.buffer, at: rgba, width: width, height: height,
                data: new ImageData(bytes, width, height) };
      link.image = image;
    }
    const g = link.screen;
    for (let i = 0; i < count; i++) {
      const r = (rects >> 2) + 4 * i;
      g.putImageData(image.data, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
    }
    link.drawn(count);
  },

  // Console output, UTF-8, without carriage returns.
  vostek_write_console: function(text, length) {
    Module['vostek'].writeConsole(UTF8ToString(text, length).split(String.fromCharCode(13)).join(''));
  },

  // The local date and time: parts[0..2] = year, month, day; returns the
  // milliseconds since local midnight.
  vostek_local_time: function(parts) {
    const d = new Date();
    HEAP32[parts >> 2] = d.getFullYear();
    HEAP32[(parts >> 2) + 1] = d.getMonth() + 1;
    HEAP32[(parts >> 2) + 2] = d.getDate();
    const midnight = new Date(d.getFullYear(), d.getMonth(), d.getDate());
    return d.getTime() - midnight.getTime();
  },

  // Stores the in-memory game folder in IndexedDB through the page's score
  // storage and waits for the outcome.
  vostek_sync_files__deps: ['$Asyncify'],
  vostek_sync_files: function() {
    Asyncify.handleSleep(function(wakeUp) {
      Module['vostek'].syncFiles(wakeUp);
    });
  },

  // What the host shows over the canvas: the help card, the paused mark, the
  // Enter cue, the rat cue of either side and the last screen's hint.
  vostek_overlay: function(card, paused, cue, ratLeft, ratRight, closeHint) {
    Module['vostek'].overlay({ card: card !== 0, paused: paused !== 0, cue: cue !== 0, ratLeft: ratLeft !== 0,
                               ratRight: ratRight !== 0, closeHint: closeHint !== 0 });
  },

  // A cue of the game's and the sound effect that answers it (-1 for none).
  vostek_cue: function(cue, kind, effect) {
    Module['vostek'].cue(cue, kind, effect);
  },

  // The columns of the text screen in use (-1, -1: none, or a graphics screen).
  vostek_text_columns: function(first, last) {
    Module['vostek'].textColumns(first, last);
  },

  // Whether the game waits for Enter (after a catch, after the bonus).
  vostek_waiting_for_enter: function(on) {
    Module['vostek'].waitingForEnter(on !== 0);
  },

  // The browser's language (navigator.language) into `out`.
  vostek_browser_language: function(out, size) {
    stringToUTF8(Module['vostek'].language(), out, size);
  },

  // The host's texts for the page, one JSON object: the cards, the marks, the cues.
  vostek_set_help_texts: function(json) {
    Module['vostek'].helpTexts(JSON.parse(UTF8ToString(json)));
  },

  // The count of ground targets shot that the page keeps for the rat cue.
  vostek_ground_targets_shot: function() {
    return Module['vostek'].groundTargetsShot();
  },
  vostek_keep_ground_targets_shot: function(count) {
    Module['vostek'].keepGroundTargetsShot(count);
  },

  // The recording of the run just played, for the page to send.
  vostek_run_recorded: function(bytes, size) {
    Module['vostek'].runRecorded(HEAPU8.slice(bytes, bytes + size));
  },

  // The watch player: the run's length in ms of its clock.
  vostek_watch_span: function(ms) {
    Module['vostek'].watchSpan(ms);
  },
  // The moment the viewer seeks (ms), once; -1 when none.
  vostek_watch_seek: function() {
    return Module['vostek'].watchSeek();
  },
  // The moment of the picture on view (ms).
  vostek_watch_showing: function(ms) {
    Module['vostek'].watchShowing(ms);
  },
  // A key of the recorded player's: pressed (1) or let go, its label, its
  // physical key (0: every key let go).
  vostek_watch_key: function(down, label, physical) {
    Module['vostek'].watchKey(down !== 0, UTF8ToString(label), physical);
  },

  // The run so far, cut right after a round's result was entered, for the page to send.
  vostek_run_cut: function(bytes, size) {
    Module['vostek'].cutRecorded(HEAPU8.slice(bytes, bytes + size));
  },

  // How a watched run ended: `refusal` empty when it replayed to its end.
  vostek_watch_ended: function(refusal, stopped) {
    Module['vostek'].watchEnded(UTF8ToString(refusal), stopped !== 0);
  },

  // The program has ended with `code`; the canvas keeps its last frame.
  vostek_ended: function(code) {
    Module['vostek'].ended(code);
  },
});
