// The page around the game, its entry module: it makes the page's parts (keys,
// the hold, touch, gamepads, the help, the hall, the score storage), the game
// folder (data files from the server, the score file kept in IndexedDB), the
// console box and the offline copy, then loads the program (vostek.js) once
// the card of a first start, if any, is on the screen.
import { hooks } from './hooks.js';
import { createInput } from './keys.js';
import { installKeyboard } from './keyboard.js';
import { createPause, installPause } from './pause.js';
import { installTouch } from './touch.js';
import { installGamepads } from './gamepad.js';
import { installHelp } from './help.js';
import { installHall } from './hall.js';
import { createScoreStorage, gameFolderFiles, localStorageOf, scoreFileKept } from './score_storage.js';
import { mergeScoreFiles } from './table_merge.js';
import { createProgramLink } from './program_link.js';

// The build fills in the data files' names from the game's own list.
const DATA_FILES = '@VOSTEK_GAME_FILES@'.split(';');
const GAME_DIR = '/game';
const canvas = document.getElementById('screen');
const stage = document.getElementById('stage');
const consoleBox = document.getElementById('console');
// The one drawing context of the canvas, made before anything else asks for
// one: opaque, and desynchronized, which lets Chromium show a changed canvas
// with far less work per frame.
const screen = canvas.getContext('2d', { alpha: false, desynchronized: true });
hooks.screen = screen;

function show(text) {
  consoleBox.textContent += text.endsWith('\n') ? text : text + '\n';
  consoleBox.scrollTop = consoleBox.scrollHeight;
}
function consoleOut(text) {
  console.log(text);
  show(text);
}
// Said on the page beside the picture (storage refused, and the like); '' takes it away.
function notice(text) {
  const box = document.getElementById('notice');
  box.hidden = !text;
  box.textContent = text || '';
  if (text) console.warn('Vostek:', text);
}

const input = createInput();
hooks.input = input;
const pause = createPause({ now: () => performance.now(), releaseAll: () => input.releaseAll() });
hooks.pause = pause;
installPause(pause, { window, document });
installKeyboard({ window, document, canvas, stage, input });
const touchTextEntry = installTouch({ window, document, input });
const pads = installGamepads({ window, navigator, input, pause });
hooks.pads = pads;

// The program's module: made by vostek.js from this object.
const config = {
  canvas,
  print: consoleOut,
  printErr(text) {
    console.error(text);
    show(text);
  },
  preRun: [],
  onAbort: (what) => pageFailed(what),
};
hooks.module = config;
const hall = installHall({ window, document, hooks, config });
const help = installHelp({ window, document, input, scoreFileKept: () => scoreFileKept(window),
                           watching: hall.watching });
const storage = createScoreStorage({
  files: gameFolderFiles(config), storage: localStorageOf(window), locks: navigator.locks, notice,
  merge: (ours, theirs) => mergeScoreFiles(config, ours, theirs),
});
config.vostek = createProgramLink({
  window, hooks, input, pause, screen, consoleOut, help, storage, hall,
  textEntry(on) {
    touchTextEntry(on);
    pads.textEntry(on);
  },
});

// Something went wrong before the game could run: say so on the canvas, so
// that the page is never blank.
function pageFailed(why) {
  hooks.state = 'failed';
  help.hideEarlyCard();
  canvas.width = 640;
  canvas.height = 400;
  screen.fillStyle = '#000';
  screen.fillRect(0, 0, canvas.width, canvas.height);
  screen.fillStyle = '#fff';
  screen.font = '16px monospace';
  screen.fillText('Vostek could not start:', 16, 32);
  let line = '', y = 56;
  for (const word of String(why).split(' ')) {
    if (line && (line + ' ' + word).length > 60) {
      screen.fillText(line, 16, y);
      y += 20;
      line = word;
    } else {
      line = line ? line + ' ' + word : word;
    }
  }
  if (line) screen.fillText(line, 16, y);
  console.error('Vostek could not start:', why);
  show('Vostek could not start: ' + why);
}

// --- The game folder. ---
// The score file lives in IndexedDB (IDBFS on the game folder): loaded here
// before the game starts, stored by the game after every write. The data
// files are fetched from the server every time; a copy stored with the score
// file is dropped first, so a file missing on the server is missing here too.
function prepareGameFolder() {
  const FS = config.FS;
  FS.mkdir(GAME_DIR);
  FS.mount(config.IDBFS, {}, GAME_DIR);
  config.addRunDependency('vostek-game-folder');
  function fetchData() {
    for (const name of DATA_FILES) {
      try { FS.unlink(GAME_DIR + '/' + name); } catch { /* not stored */ }
    }
    const loads = DATA_FILES.map((name) => fetch('game/' + name, { cache: 'no-cache' })
      .then((r) => (r.ok ? r.arrayBuffer() : null))
      .catch(() => null));
    Promise.all(loads).then((buffers) => {
      buffers.forEach((buffer, i) => {
        if (buffer) FS.writeFile(GAME_DIR + '/' + DATA_FILES[i], new Uint8Array(buffer));
        else console.error('Vostek: game/' + DATA_FILES[i] + ' could not be loaded');
      });
      // The program starts now, within this task: the card shown early makes
      // way, and the program shows its own at once if it has one at its start.
      help.hideEarlyCard();
      hooks.state = 'running';
      config.removeRunDependency('vostek-game-folder');
    });
  }
  let syncStarted = false;
  try {
    FS.syncfs(true, (error) => {
      if (error) storageRefused(error);
      storage.loaded();
      storage.takeCopy(fetchData);
    });
    syncStarted = true;
  } catch (e) {
    storageRefused(e);
  }
  if (!syncStarted) fetchData();
}
config.preRun.unshift(prepareGameFolder);

// Private windows and full disks refuse the browser's storage: the game plays
// on in memory, and the page says that its table goes with the page. Where a
// quick copy can still be kept (localStorage), the score storage keeps the
// table in it and says so at the save.
function storageRefused(error) {
  console.error('Vostek: the browser refuses its storage:', error);
  if (storage.canKeepCopy()) return;
  storage.refused();
  notice('This browser does not let the page keep anything (a private window, or no room): ' +
         'you can play, but the table of results cannot be kept.');
}

// The whole site is kept by the service worker for playing offline. Its scope
// is this page, index.html, so that it takes nothing else of the server (a
// hall's own pages); a page opened at the folder's empty path takes that name,
// so that a reload finds it offline too.
if (location.pathname.endsWith('/')) history.replaceState(history.state, '', 'index.html' + location.search + location.hash);
if ('serviceWorker' in navigator && window.isSecureContext) {
  window.addEventListener('load', () => {
    hooks.registration = navigator.serviceWorker.register('sw.js', { scope: 'index.html' })
      .catch((e) => console.warn('Vostek: no offline copy:', e.message));
  });
}

// A page that goes away closes the game's window: the game ends at once and,
// as on the desktop, saves a table that got a new line during this run. The
// storage of IndexedDB is asynchronous and may not finish while the page goes;
// the score file is therefore also copied at once, and taken from there at the
// next start.
window.addEventListener('pagehide', () => {
  if (hooks.state === 'running') config.vostek.requestQuit();
  storage.rescue();
});
canvas.focus();

help.beforeProgram
  .then(() => import('./vostek.js').catch(() => { throw new Error('vostek.js could not be loaded'); }))
  .then((program) => program.default(config))
  .catch((e) => { if (hooks.state !== 'failed') pageFailed(e && e.message ? e.message : String(e)); });
