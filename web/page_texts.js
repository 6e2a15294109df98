// The page's own texts (the side panel, the buttons, what the page says), in
// English and Danish after the browser's language, by the same rule as the
// host's texts: "da", "da-DK" and the like are Danish, the rest English. The
// host's texts (the cards, the marks) come from the program and help_texts.js.
// Elements of index.html name their text with data-text (their content) or
// data-title (their title and label); the page never sets a text as HTML.

export const isDanish = (language) => /^da([-_.@]|$)/i.test(language || '');

// The keys in the row of those pressed last, short.
const KEY_SHORT = { Left: '\u25c0', Right: '\u25b6', Space: '\u2423', Enter: '\u21b5', Backspace: '\u232b' };

const EN = {
  intro: 'A shooting gallery from the DOS days. Click the picture (or press a key) to play. ' +
         'The texts of the game are Danish.',
  keyEnter: 'start after the title; go on after a round',
  keyTurn: 'Left / Right', keyTurnWhat: 'turn the gun (hold to keep turning)',
  keySpace: 'Space', keySpaceWhat: 'fire',
  keyName: 'letters, Backspace, Esc, Enter', keyNameWhat: 'type your name for the table',
  keyNWhat: 'at \u201cVil du spille igen ?\u201d: stop playing (any other key plays again)',
  keyHelpWhat: 'help', keySoundWhat: 'sound on and off', keyPictureWhat: 'save the game\'s picture',
  keyFullWhat: 'full screen on and off',
  touch: 'By touch: hold \u25c0 or \u25b6 to turn, tap Fire to shoot, tap the picture or Enter to go on, N to ' +
         'stop. Your phone\'s keyboard comes up for your name.',
  pad: 'A gamepad plays too: d-pad or stick to turn, A fires, Start is Enter, B is N.',
  rules: 'Every shot costs 2 points, a hit earns points by where the gun aims, a target that escapes costs 10, ' +
         'and a rat that reaches the gun ends the round. A round lasts three minutes; it waits while the page is ' +
         'hidden. The table of the ten best results is kept in this browser, also offline.',
  hall: 'The hall', share: 'Share my results in the hall',
  shareWhat: 'When you share, the recording of your game (your keys, the clock\'s answers and the table you ' +
             'started from) is sent to this server when a round\'s result is entered; the hall replays it and ' +
             'enters what it proves. A name in the hall\'s table plays how that place was won.',
  colPlace: 'Place', colName: 'Name', colDate: 'Date', colRate: 'Hit rate', colScore: 'Score',
  fullscreen: 'Full screen', fullscreenTitle: 'Full screen (Alt+Enter)', console: 'Console', consoleLabel: 'Console output',
  fire: 'Fire', fireLabel: 'Fire', turnLeft: 'Turn left', turnRight: 'Turn right', stopLabel: 'N: stop playing',
  helpTitle: 'Help (F1)', soundOn: 'Sound on (F2)', soundOff: 'Sound off (F2)', pictureTitle: 'Save the picture (PrtSc)',
  watchFile: 'Watch a recording', watchFileWhat: 'A recording of a run (vostek --record, or a hall\'s run) played ' +
             'here with the watch player.',
  storageRefused: 'This browser does not let the page keep anything (a private window, or no room): you can ' +
                  'play, but the table of results cannot be kept.',
  soundRefused: 'This browser does not play the page\'s sound: the game plays on in silence.',
  noReason: 'no reason given', storageFull: 'its storage is full',
  storeFailedCopied: (why) => 'The score table could not be stored in this browser (' + why + '). A copy is kept ' +
                              'for now and is stored when the page is opened again.',
  storeFailedLost: (why) => 'The score table cannot be kept in this browser (' + why + '), nor a copy of it: ' +
                            'the names entered now are lost when the page is closed.',
  noQuickCopy: 'This browser lets the page keep no quick copy of the score table (localStorage is not ' +
               'available): a name entered is kept when the game is left with N, but may be lost if the page ' +
               'is closed first.',
  // The hall's answers.
  place: (n) => 'place ' + n, noPlace: 'no place among the ten best',
  late: 'The hall has not answered in time. It may still take the run: look for it in the hall\'s table.',
  unreachable: (why) => 'The hall could not be reached: ' + why + '.',
  refused: (why) => 'The hall did not take the run: ' + why + '.', answer: (status) => 'answer ' + status,
  already: (places) => 'The run is already in the hall' + (places ? ': ' + places : '') + '.',
  noRound: 'The hall took the run; no round of it was entered into the table.',
  took: (places) => 'The hall took the run: ' + places + '.',
  sending: 'Sending the run to the hall...',
  askShare: 'Share this run in the hall?', yes: 'Yes', notNow: 'Not now', always: 'Always',
  watchRow: 'Watch how this place was won',
  // Watching.
  noSuchRun: (id) => 'No such run to watch: ' + id, notLoaded: (why) => 'The run could not be loaded: ' + why,
  hallAnswered: (status) => 'the hall answered ' + status, fileGone: 'the file is no longer there',
  watching: 'Watching a run of the hall at its recorded pace; keys do nothing here.',
  watchingFile: 'Watching a recording from a file; keys do nothing here.',
  notReplayed: (why) => 'The run could not be replayed: ' + why, stopped: 'The replay was stopped.',
  ended: 'The replay has ended.',
  player: 'Watch player', play: 'Play', pause: 'Pause', speed: 'Speed', timeline: 'Time in the run',
  keysPressed: 'The player\'s keys',
  keyNames: { Left: '\u25c0 Left', Right: 'Right \u25b6', Space: 'Space', Enter: 'Enter', Backspace: 'Backspace',
              Esc: 'Esc' },
  keyShort: KEY_SHORT,
};

const DA = {
  intro: 'Et skydetelt fra DOS-tiden. Klik p\u00e5 billedet (eller tryk p\u00e5 en tast) for at spille.',
  keyEnter: 'start efter titlen; videre efter en runde',
  keyTurn: 'Venstre/h\u00f8jre piletast', keyTurnWhat: 'drej gev\u00e6ret (hold for at blive ved)',
  keySpace: 'Mellemrumstasten', keySpaceWhat: 'skyd',
  keyName: 'bogstaver, Backspace, Esc, Enter', keyNameWhat: 'skriv dit navn til listen',
  keyNWhat: 'ved \u201eVil du spille igen ?\u201c: stop (enhver anden tast spiller igen)',
  keyHelpWhat: 'hj\u00e6lp', keySoundWhat: 'lyd til og fra', keyPictureWhat: 'gem sk\u00e6rmbillede',
  keyFullWhat: 'fuldsk\u00e6rm til og fra',
  touch: 'Med touch: hold \u25c0 eller \u25b6 for at dreje, tryk p\u00e5 Skyd for at skyde, p\u00e5 billedet eller ' +
         'Enter for at g\u00e5 videre, N for at stoppe. Telefonens tastatur kommer frem til dit navn.',
  pad: 'En gamepad kan ogs\u00e5 bruges: pilekors eller styrepind drejer, A skyder, Start er Enter, B er N.',
  rules: 'Hvert skud koster 2 point, et tr\u00e6f giver point efter, hvor gev\u00e6ret sigter, et m\u00e5l, der slipper ' +
         'v\u00e6k, koster 10, og en rotte, der n\u00e5r frem til gev\u00e6ret, slutter runden. En runde varer tre ' +
         'minutter; den venter, mens siden er skjult. Listen over de ti bedste resultater gemmes i denne browser, ' +
         'ogs\u00e5 offline.',
  hall: 'Hallen', share: 'Del mine resultater i hallen',
  shareWhat: 'N\u00e5r du deler, sendes optagelsen af dit spil (dine tastetryk, urets svar og listen, du startede ' +
             'med) til denne server, n\u00e5r en rundes resultat er skrevet ind; hallen afspiller den og skriver ' +
             'det ind, den kan bevise. Et navn i hallens liste viser, hvordan pladsen blev vundet.',
  colPlace: 'Plads', colName: 'Navn', colDate: 'Dato', colRate: 'Tr\u00e6fprocent', colScore: 'Point',
  fullscreen: 'Fuldsk\u00e6rm', fullscreenTitle: 'Fuldsk\u00e6rm (Alt+Enter)', console: 'Konsol',
  consoleLabel: 'Konsollens uddata',
  fire: 'Skyd', fireLabel: 'Skyd', turnLeft: 'Drej til venstre', turnRight: 'Drej til h\u00f8jre',
  stopLabel: 'N: stop med at spille',
  helpTitle: 'Hj\u00e6lp (F1)', soundOn: 'Lyd til (F2)', soundOff: 'Lyd fra (F2)',
  pictureTitle: 'Gem sk\u00e6rmbillede (PrtSc)',
  watchFile: 'Se en optagelse', watchFileWhat: 'En optagelse af en runde (vostek --record, eller hallens) ' +
             'afspillet her med afspilleren.',
  storageRefused: 'Denne browser lader ikke siden gemme noget (et privat vindue, eller ingen plads): du kan ' +
                  'spille, men listen over resultater kan ikke gemmes.',
  soundRefused: 'Denne browser afspiller ikke sidens lyd: spillet forts\u00e6tter uden lyd.',
  noReason: 'ingen grund givet', storageFull: 'dens lager er fuldt',
  storeFailedCopied: (why) => 'Listen over resultater kunne ikke gemmes i denne browser (' + why + '). En kopi ' +
                              'gemmes indtil videre og kommer ind, n\u00e5r siden \u00e5bnes igen.',
  storeFailedLost: (why) => 'Listen over resultater kan ikke gemmes i denne browser (' + why + '), og heller ' +
                            'ikke en kopi: de navne, der skrives ind nu, g\u00e5r tabt, n\u00e5r siden lukkes.',
  noQuickCopy: 'Denne browser lader ikke siden gemme en hurtig kopi af listen (localStorage findes ikke): et ' +
               'navn, der skrives ind, gemmes, n\u00e5r spillet forlades med N, men kan g\u00e5 tabt, hvis siden ' +
               'lukkes f\u00f8rst.',
  place: (n) => 'plads ' + n, noPlace: 'ingen plads blandt de ti bedste',
  late: 'Hallen har ikke svaret i tide. Den kan stadig tage runden: se efter den i hallens liste.',
  unreachable: (why) => 'Hallen kunne ikke n\u00e5s: ' + why + '.',
  refused: (why) => 'Hallen tog ikke runden: ' + why + '.', answer: (status) => 'svar ' + status,
  already: (places) => 'Runden er allerede i hallen' + (places ? ': ' + places : '') + '.',
  noRound: 'Hallen tog runden; intet resultat fra den kom ind i listen.',
  took: (places) => 'Hallen tog runden: ' + places + '.',
  sending: 'Sender runden til hallen...',
  askShare: 'Del denne runde i hallen?', yes: 'Ja', notNow: 'Ikke nu', always: 'Altid',
  watchRow: 'Se, hvordan pladsen blev vundet',
  noSuchRun: (id) => 'Ingen s\u00e5dan runde at se: ' + id, notLoaded: (why) => 'Runden kunne ikke hentes: ' + why,
  hallAnswered: (status) => 'hallen svarede ' + status, fileGone: 'filen er der ikke l\u00e6ngere',
  watching: 'Du ser en runde fra hallen i dens eget tempo; tasterne g\u00f8r intet her.',
  watchingFile: 'Du ser en optagelse fra en fil; tasterne g\u00f8r intet her.',
  notReplayed: (why) => 'Runden kunne ikke afspilles: ' + why, stopped: 'Afspilningen blev stoppet.',
  ended: 'Afspilningen er slut.',
  player: 'Afspiller', play: 'Afspil', pause: 'Pause', speed: 'Fart', timeline: 'Tid i runden',
  keysPressed: 'Spillerens taster',
  keyNames: { Left: '\u25c0 Venstre', Right: 'H\u00f8jre \u25b6', Space: 'Mellemrum', Enter: 'Enter',
              Backspace: 'Backspace', Esc: 'Esc' },
  keyShort: KEY_SHORT,
};

export function pageTextsOf(language) {
  return isDanish(language) ? DA : EN;
}

// Sets the texts of the elements that name one, and the document's language.
export function applyPageTexts(document, texts, danish) {
  document.documentElement.lang = danish ? 'da' : 'en';
  for (const el of document.querySelectorAll('[data-text]')) {
    const text = texts[el.dataset.text];
    if (typeof text === 'string' && el.textContent !== text) el.textContent = text;
  }
  for (const el of document.querySelectorAll('[data-title]')) {
    const text = texts[el.dataset.title];
    if (typeof text !== 'string') continue;
    el.title = text;
    el.setAttribute('aria-label', text);
  }
}
