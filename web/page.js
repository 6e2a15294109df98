// The page around the game: the key events the web host reads, the game folder
// (data files from the server, the score file kept in IndexedDB), full screen,
// the console box and the offline copy. Loaded first; pause.js, touch.js and
// gamepad.js add their parts, and vostek.js, which reads `Module`, comes last:
// loaded from here once the page's own scripts have run and the card of a first
// start, if any, is on the screen (window.vostekBeforeProgram).
'use strict';

(function () {
  // The build fills in the data files' names from the game's own list.
  const DATA_FILES = '@VOSTEK_GAME_FILES@'.split(';');
  const GAME_DIR = '/game';
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const consoleBox = document.getElementById('console');
  // The one drawing context of the canvas, made before anything else asks for
  // one: opaque, and desynchronized, which lets Chromium show a changed canvas
  // with far less work per frame.
  window.vostekScreen = canvas.getContext('2d', { alpha: false, desynchronized: true });

  function show(text) {
    consoleBox.textContent += text.endsWith('\n') ? text : text + '\n';
    consoleBox.scrollTop = consoleBox.scrollHeight;
  }
  window.vostekConsole = function (text) {
    console.log(text);
    show(text);
  };

  // Something went wrong before the game could run: say so on the canvas, so
  // that the page is never blank.
  window.vostekPageFailed = function (why) {
    window.vostekState = 'failed';
    if (window.vostekHideEarlyCard) window.vostekHideEarlyCard();
    const g = window.vostekScreen;
    canvas.width = 640;
    canvas.height = 400;
    g.fillStyle = '#000';
    g.fillRect(0, 0, canvas.width, canvas.height);
    g.fillStyle = '#fff';
    g.font = '16px monospace';
    g.fillText('Vostek could not start:', 16, 32);
    const words = String(why).split(' ');
    let line = '', y = 56;
    for (const word of words) {
      if (line && (line + ' ' + word).length > 60) {
        g.fillText(line, 16, y);
        y += 20;
        line = word;
      } else {
        line = line ? line + ' ' + word : word;
      }
    }
    if (line) g.fillText(line, 16, y);
    console.error('Vostek could not start:', why);
    show('Vostek could not start: ' + why);
  };

  // --- Keys. The web host takes them from this queue; vostekWake ends its idle.
  // Every source of keys (the keyboard, the touch controls, the phone's text
  // field, gamepads) goes through vostekInput.press, under a source name of
  // its own, so that each control is a physical key of its own. ---
  window.vostekKeys = [];
  window.vostekWake = null;
  const physicalIds = new Map();  // source + KeyboardEvent.code -> a small number
  const held = new Map();         // source + code -> { code, key } of keys down now
  const swallowed = new Set();    // Alt+Enter keys whose release is not passed on
  const releaseHooks = [];        // the sources' own state, told when all is let go
  // Keys whose browser action (scrolling, going back) the game must not trigger.
  // Tab is left to the browser: it moves the focus to the page's controls.
  const KEEP = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Space', 'Backspace',
                        'Enter', 'NumpadEnter', 'PageUp', 'PageDown', 'Home', 'End']);

  function physicalOf(id) {
    if (!physicalIds.has(id)) physicalIds.set(id, physicalIds.size + 1);
    return physicalIds.get(id);
  }
  function queue(down, source, code, key, repeat) {
    if (window.vostekState === 'ended') return;
    const id = source + ':' + code;
    if (down) held.set(id, { source: source, code: code, key: key });
    else held.delete(id);
    window.vostekKeys.push({ down: down, code: code, key: key, physical: physicalOf(id), repeat: repeat });
    if (window.vostekWake) window.vostekWake();
  }
  window.vostekInput = {
    // A key of `source` going down or up: `code` names the key's place
    // (KeyboardEvent.code, or '' for typed text), `key` what it types.
    press: function (down, source, code, key) { queue(down, source, code, key, false); },
    isHeld: function (source, code) { return held.has(source + ':' + code); },
    // Lets go of every key held, of every source.
    releaseAll: function () {
      for (const k of [...held.values()]) queue(false, k.source, k.code, k.key, false);
      for (const hook of releaseHooks) hook();
    },
    onReleaseAll: function (hook) { releaseHooks.push(hook); },
    // The page's own controls take their keys: Enter on a button presses it.
    isPageControl: function (el) {
      return !!el && el !== canvas && el !== document.body &&
             /^(BUTTON|A|INPUT|SELECT|TEXTAREA|SUMMARY)$/.test(el.tagName) && el.id !== 'typing';
    },
  };
  // A character typed with Ctrl or the system key is a shortcut, not text.
  function keyOf(e) {
    const single = [...e.key].length === 1;
    if (single && (e.metaKey || (e.ctrlKey && !e.getModifierState('AltGraph')))) return '';
    return e.key;
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(function () {});
    }
    canvas.focus();
  }
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  canvas.addEventListener('click', function () { canvas.focus(); });

  window.addEventListener('keydown', function (e) {
    if (window.vostekInput.isPageControl(e.target) || e.code === 'Tab') return;
    // Keys typed while the text field is in the middle of composing (a
    // phone's keyboard) arrive as the field's text instead.
    if (e.isComposing || e.key === 'Process' || e.key === 'Unidentified') return;
    if (document.activeElement === document.body) canvas.focus();
    if (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      swallowed.add(e.code);
      return;
    }
    if (KEEP.has(e.code) || e.key === ' ' || e.target.id === 'typing') e.preventDefault();
    queue(true, 'keyboard', e.code, keyOf(e), e.repeat);
  });
  window.addEventListener('keyup', function (e) {
    if (swallowed.delete(e.code)) return;
    if (!window.vostekInput.isHeld('keyboard', e.code)) return;
    if (KEEP.has(e.code) || e.key === ' ') e.preventDefault();
    queue(false, 'keyboard', e.code, keyOf(e), false);
  });
  // Keys held while the page loses the focus are released, or they would repeat.
  window.addEventListener('blur', function () { window.vostekInput.releaseAll(); });

  // Said on the page beside the picture (storage refused, and the like).
  window.vostekNotice = function (text) {
    const notice = document.getElementById('notice');
    notice.textContent = text;
    notice.hidden = false;
  };

  // --- The game folder. ---
  // The score file lives in IndexedDB (IDBFS on the game folder): loaded here
  // before the game starts, stored by the game after every write. The data
  // files are fetched from the server every time; a copy stored with the score
  // file is dropped first, so a file missing on the server is missing here too.
  function prepareGameFolder() {
    const FS = Module.FS;
    FS.mkdir(GAME_DIR);
    FS.mount(Module.IDBFS, {}, GAME_DIR);
    Module.addRunDependency('vostek-game-folder');
    let syncStarted = false;
    try {
      FS.syncfs(true, function (error) {
        if (error) storageRefused(error);
        window.vostekScoreStorage.loaded();
        window.vostekScoreStorage.takeCopy(fetchData);
      });
      syncStarted = true;
    } catch (e) {
      storageRefused(e);
    }
    if (!syncStarted) fetchData();
    function fetchData() {
      for (const name of DATA_FILES) {
        try { FS.unlink(GAME_DIR + '/' + name); } catch (e) { /* not stored */ }
      }
      const loads = DATA_FILES.map(function (name) {
        return fetch('game/' + name, { cache: 'no-cache' })
          .then(function (r) { return r.ok ? r.arrayBuffer() : null; })
          .catch(function () { return null; });
      });
      Promise.all(loads).then(function (buffers) {
        buffers.forEach(function (buffer, i) {
          if (buffer) FS.writeFile(GAME_DIR + '/' + DATA_FILES[i], new Uint8Array(buffer));
          else console.error('Vostek: game/' + DATA_FILES[i] + ' could not be loaded');
        });
        // The program starts now, within this task: the card shown early makes
        // way, and the program shows its own at once if it has one at its start.
        if (window.vostekHideEarlyCard) window.vostekHideEarlyCard();
        window.vostekState = 'running';
        Module.removeRunDependency('vostek-game-folder');
      });
    }
  }

  // Private windows and full disks refuse the browser's storage: the game plays
  // on in memory, and the page says that its table goes with the page.
  // Where a quick copy can still be kept (localStorage), score_storage.js keeps
  // the table in it and says so at the save.
  function storageRefused(error) {
    console.error('Vostek: the browser refuses its storage:', error);
    if (window.vostekScoreStorage.canKeepCopy()) return;
    window.vostekScoreStorage.refused();
    window.vostekNotice('This browser does not let the page keep anything (a private window, or no room): ' +
                        'you can play, but the table of results cannot be kept.');
  }

  // The whole site is kept by the service worker for playing offline.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (e) {
        console.warn('Vostek: no offline copy:', e.message);
      });
    });
  }

  // A page that goes away closes the game's window: the game ends at once and,
  // as on the desktop, saves a table that got a new line during this run. The
  // storage of IndexedDB is asynchronous and may not finish while the page
  // goes; the score file is therefore also copied at once (score_storage.js),
  // and taken from there at the next start.
  window.vostekQuit = false;
  window.addEventListener('pagehide', function () {
    if (window.vostekState === 'running') {
      window.vostekQuit = true;
      if (window.vostekWakeNow) window.vostekWakeNow();
    }
    window.vostekScoreStorage.rescue();
  });

  window.vostekState = 'loading';
  window.vostekEnded = function (code) {
    window.vostekState = 'ended';
    window.vostekExitCode = code;
    window.vostekWake = null;
  };
  window.Module = {
    canvas: canvas,
    print: function (text) { window.vostekConsole(text); },
    printErr: function (text) { console.error(text); show(text); },
    preRun: [prepareGameFolder],
    onAbort: function (what) { window.vostekPageFailed(what); },
  };
  canvas.focus();

  document.addEventListener('DOMContentLoaded', function () {
    const load = function () {
      const program = document.createElement('script');
      program.src = 'vostek.js';
      program.onerror = function () { window.vostekPageFailed('vostek.js could not be loaded'); };
      document.body.appendChild(program);
    };
    Promise.resolve(window.vostekBeforeProgram).then(load, load);
  });
})();
