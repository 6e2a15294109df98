// The page around the game: the key events the web host reads, the game folder
// (data files from the server, the score file kept in IndexedDB), full screen,
// and the console box. Loaded before vostek.js, which reads `Module`.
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

  // --- Keys. The web host takes them from this queue; vostekWake ends its idle. ---
  window.vostekKeys = [];
  window.vostekWake = null;
  const physicalIds = new Map();  // KeyboardEvent.code -> a small number
  const held = new Map();         // code -> key, of keys down now
  const swallowed = new Set();    // Alt+Enter keys whose release is not passed on
  // Keys whose browser action (scrolling, going back, moving the focus) the game
  // must not trigger.
  const KEEP = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Space', 'Backspace', 'Tab',
                        'Enter', 'NumpadEnter', 'PageUp', 'PageDown', 'Home', 'End']);

  function physicalOf(code) {
    if (!physicalIds.has(code)) physicalIds.set(code, physicalIds.size + 1);
    return physicalIds.get(code);
  }
  function queue(down, code, key, repeat) {
    if (window.vostekState === 'ended') return;
    window.vostekKeys.push({ down: down, code: code, key: key, physical: physicalOf(code), repeat: repeat });
    if (window.vostekWake) window.vostekWake();
  }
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
    if (document.activeElement !== canvas) canvas.focus();
    if (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      swallowed.add(e.code);
      return;
    }
    if (KEEP.has(e.code) || e.key === ' ') e.preventDefault();
    const key = keyOf(e);
    held.set(e.code, key);
    queue(true, e.code, key, e.repeat);
  });
  window.addEventListener('keyup', function (e) {
    if (swallowed.delete(e.code)) return;
    if (KEEP.has(e.code) || e.key === ' ') e.preventDefault();
    held.delete(e.code);
    queue(false, e.code, keyOf(e), false);
  });
  // Keys held while the page loses the focus are released, or they would repeat.
  window.addEventListener('blur', function () {
    for (const [code, key] of held) queue(false, code, key, false);
    held.clear();
  });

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
    FS.syncfs(true, function (error) {
      if (error) console.error('Vostek: the stored score file could not be read:', error);
      takeRescued(fetchData);
    });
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
        window.vostekState = 'running';
        Module.removeRunDependency('vostek-game-folder');
      });
    }
  }

  // A page that goes away closes the game's window: the game ends at once and,
  // as on the desktop, saves a table that got a new line during this run. The
  // storage of IndexedDB is asynchronous and may not finish while the page
  // goes; the score file is therefore also left in localStorage, which is
  // written at once, and taken from there at the next start.
  const RESCUE_KEY = 'vostek-unsynced-vut.HIG';
  window.vostekQuit = false;
  window.addEventListener('pagehide', function () {
    if (window.vostekState !== 'running') return;
    window.vostekQuit = true;
    if (window.vostekWakeNow) window.vostekWakeNow();
    try {
      const bytes = Module.FS.readFile(GAME_DIR + '/vut.HIG');
      let text = '';
      for (const b of bytes) text += String.fromCharCode(b);
      localStorage.setItem(RESCUE_KEY, btoa(text));
    } catch (e) { /* no score file yet, or no storage */ }
  });
  // The file left by a page that went away, into the game folder and on into
  // IndexedDB; `done` follows.
  function takeRescued(done) {
    let saved = null;
    try { saved = localStorage.getItem(RESCUE_KEY); } catch (e) { /* no storage */ }
    if (saved === null) { done(); return; }
    const text = atob(saved);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    Module.FS.writeFile(GAME_DIR + '/vut.HIG', bytes);
    Module.FS.syncfs(false, function (error) {
      if (!error) localStorage.removeItem(RESCUE_KEY);
      done();
    });
  }

  window.vostekState = 'loading';
  window.vostekEnded = function (code) {
    window.vostekState = 'ended';
    window.vostekExitCode = code;
    window.vostekWake = null;
  };
  window.Module = {
    canvas: canvas,
    print: function (text) { window.vostekConsole(text); },
    printErr: function (text) { console.error(text); },
    preRun: [prepareGameFolder],
    onAbort: function (what) { window.vostekPageFailed(what); },
  };
  canvas.focus();
})();
