// The page around the game, its entry module: it makes the page's parts (its
// texts, keys, the hold, touch, gamepads, sound, the help, the hall, the watch
// player, the score storage), the game folder (data files from the server, the
// score file kept in IndexedDB), the console box and the offline copy, then
// loads the program (vostek.js) once the card of a first start, if any, is on
// the screen.
import { hooks } from './hooks.js';
import { pageTextsOf, applyPageTexts, isDanish } from './page_texts.js';
import { createInput } from './keys.js';
import { installKeyboard } from './keyboard.js';
import { createPause, installPause } from './pause.js';
import { installTouch } from './touch.js';
import { installGamepads } from './gamepad.js';
import { createSound, installSoundButton } from './sound.js';
import { installHelp } from './help.js';
import { installHall } from './hall.js';
import { installWatch } from './watch.js';
import { installPortrait } from './portrait.js';
import { installPicture } from './picture.js';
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
const danish = isDanish(navigator.language);
const texts = pageTextsOf(navigator.language);
applyPageTexts(document, texts, danish);

function show(text) {
  consoleBox.textContent += text.endsWith('\n') ? text : text + '\n';
  consoleBox.scrollTop = consoleBox.scrollHeight;
}
function consoleOut(text) {
  console.log(text);
  show(text);
}
// Said on the page beside the picture (storage refused, no sound), one line
// for each `about`; '' takes that line away.
const notices = new Map();
function notice(text, about = 'storage') {
  const box = document.getElementById('notice');
  if (text) notices.set(about, text);
  else notices.delete(about);
  box.hidden = notices.size === 0;
  box.textContent = [...notices.values()].join('\n');
  if (text) console.warn('Vostek:', text);
}

const input = createInput();
hooks.input = input;
const pause = createPause({ now: () => performance.now(), releaseAll: () => input.releaseAll() });
hooks.pause = pause;
installPause(pause, { window, document });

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
const sound = createSound({ window, program: config, say: (text) => notice(text, 'sound'), texts });
hooks.sound = sound;
installSoundButton({ button: document.getElementById('sound'), sound, texts, canvas });
const picture = installPicture({ window, document, canvas, button: document.getElementById('picture'), hooks });
installKeyboard({
  window, document, canvas, stage, input,
  pageKey: (code) => (code === 'F2' ? sound.toggle() : picture.save()),
});
const touchTextEntry = installTouch({ window, document, input });
const pads = installGamepads({ window, navigator, input, pause });
hooks.pads = pads;
const hall = installHall({ window, document, hooks, texts });
// The watch player's steering wakes the program at once.
let link = null;
const watch = installWatch({ window, document, config, hooks, texts, now: () => pause.gameNow(),
                             wake: () => link && link.wake() });
// A watched run takes no keys: the keys are the recorded player's.
if (watch.watching) input.close();
// Played again: a new page, once the hall has answered what was sent.
const playAgain = () => {
  hooks.playingAgain = true;
  hall.idle().finally(() => window.location.reload());
};
const help = installHelp({ window, document, input, scoreFileKept: () => scoreFileKept(window),
                           watching: watch.watching, hooks, playAgain });
const portrait = installPortrait({ window, document, canvas, frame: document.getElementById('frame'),
                                   texts: () => hooks.helpTexts || {}, hooks });
const storage = createScoreStorage({
  files: gameFolderFiles(config), storage: localStorageOf(window), locks: navigator.locks, notice, texts,
  merge: (ours, theirs) => mergeScoreFiles(config, ours, theirs),
});
link = createProgramLink({
  window, hooks, input, pause, screen, consoleOut, help, storage, hall, sound, portrait, watch,
  textEntry(on) {
    touchTextEntry(on);
    pads.textEntry(on);
  },
});
config.vostek = link;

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
  notice(texts.storageRefused);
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
