// The hall (vostek-hall) around the game, when the page is served by one: the
// player's choice to share results (kept in localStorage, "on" once chosen),
// the question after a round that took a place in the player's own table
// ("Share this run in the hall?" Yes / Not now / Always, asked once a game,
// beside the result, put away by the game's next key), the run's recording
// sent when a round's result is entered (the program cuts it there) and when
// the game ends, what the hall said of it, and the hall's table beside the
// game, the run's own rows marked.
// Names are only ever set as text.

const CHOICE = 'vostek-hall-share';
const RUN_TYPE = 'application/vnd.vostek.run';
// How long the page waits for the hall's answer to a run.
export const ANSWER_WAIT_MS = 15000;
const RUN_ID = /^[0-9a-f]{64}$/;

function placesOf(answer, texts) {
  return (answer.places || []).map((p) => (p.place > 0 ? texts.place(p.place) : texts.noPlace));
}

// What the page says of a run sent: `outcome` is { status, answer } for an
// answer (its JSON, or {} when it had none), { unreachable: why } when the
// hall could not be reached, or { late: true } when no answer came in time.
export function answerText(outcome, texts) {
  if (outcome.late) return texts.late;
  if (outcome.unreachable !== undefined) return texts.unreachable(outcome.unreachable);
  const { status, answer } = outcome;
  if (status < 200 || status > 299) return texts.refused(answer.error || texts.answer(status));
  const places = placesOf(answer, texts);
  if (answer.new === false) return texts.already(places.join(', '));
  if (places.length === 0) return texts.noRound;
  return texts.took(places.join(', '));
}

// Whether a run goes to the hall now: the box is on, or the player said Yes
// for this game; asked when neither, once a game.
export function shareDecision(kept, thisGame) {
  if (kept === 'on' || thisGame === 'yes') return 'send';
  return thisGame === null ? 'ask' : 'keep';
}

// `hooks` gets the hall's answer; `texts` are the page's.
export function installHall({ window, document, hooks, texts }) {
  const section = document.getElementById('hall');
  const share = document.getElementById('hall-share');
  const said = document.getElementById('hall-said');
  const rows = document.getElementById('hall-rows');
  const ask = document.getElementById('share-ask');
  const askText = document.getElementById('share-ask-text');
  const askButtons = document.getElementById('share-buttons');
  let hallThere = false;
  let mine = '';          // the run this page sent last: its rows stand out
  let thisGame = null;    // 'yes' or 'no' once the player answered the question
  let placed = 0;         // rounds of this game whose result took a place
  let sentUpTo = 0;       // of them, those in a run sent
  let cut = null;         // the run cut after the last result entered: { bytes, places }
  let sending = Promise.resolve();

  function kept() {
    try { return window.localStorage.getItem(CHOICE); } catch { return share.checked ? 'on' : null; }
  }
  function keep(on) {
    share.checked = on;
    try { window.localStorage.setItem(CHOICE, on ? 'on' : 'off'); } catch { /* kept for this page only */ }
  }
  share.addEventListener('change', () => keep(share.checked));
  function say(text) {
    said.textContent = text;
    said.hidden = false;
  }

  function cell(row, text, numeric) {
    const td = document.createElement('td');
    td.textContent = String(text);
    if (numeric) td.className = 'n';
    row.appendChild(td);
    return td;
  }
  // A row's name is the link that watches how its place was won; the table
  // thus fits the narrowest help beside the game.
  function showTable(table) {
    rows.replaceChildren();
    for (const line of table) {
      const row = document.createElement('tr');
      if (mine && line.run === mine) row.className = 'mine';
      cell(row, line.place, true);
      const name = cell(row, '', false);
      if (RUN_ID.test(line.run)) {
        const a = document.createElement('a');
        a.href = '?watch=' + line.run;
        a.title = texts.watchRow;
        a.textContent = line.name;
        name.appendChild(a);
      } else {
        name.textContent = line.name;
      }
      cell(row, line.date, false);
      cell(row, line.rate, true);
      cell(row, line.score, true);
      rows.appendChild(row);
    }
  }
  // The hall's table, when the page's server is a hall.
  function loadTable() {
    return window.fetch('api/table', { cache: 'no-store' })
      .then((r) => (r.ok ? r.json() : null))
      .then((answer) => {
        if (!answer || !Array.isArray(answer.table)) return;
        hallThere = true;
        section.hidden = false;
        showTable(answer.table);
      })
      .catch(() => { /* no hall here: a plain web server, or offline */ });
  }

  // What the hall said of the run, and the run's own rows of its table, are
  // brought into sight in the help beside the game, which may have scrolled.
  function showPlace() {
    const row = rows.querySelector('tr.mine');
    if (row) row.scrollIntoView({ block: 'nearest' });
    said.scrollIntoView({ block: 'nearest' });
  }

  // Sends the run; resolves to what came of it (see answerText).
  function post(bytes) {
    const leaving = document.visibilityState === 'hidden';
    const stop = new AbortController();
    const late = window.setTimeout(() => stop.abort(), ANSWER_WAIT_MS);
    return window.fetch('api/runs', { method: 'POST', body: bytes, signal: stop.signal,
                                      keepalive: leaving && bytes.length < 65536,
                                      headers: { 'Content-Type': RUN_TYPE } })
      .then((r) => r.json().catch(() => ({})).then((answer) => ({ status: r.status, answer })))
      .catch((e) => (stop.signal.aborted ? { late: true } : { unreachable: e.message }))
      .finally(() => window.clearTimeout(late));
  }
  // A run holding the first `places` placed rounds, sent after those before it.
  function send(bytes, places) {
    sentUpTo = Math.max(sentUpTo, places);
    hooks.hallSent++;
    sending = sending.then(() => {
      say(texts.sending);
      return post(bytes).then((outcome) => {
        hooks.hallAnswer = outcome.answer || outcome;
        const text = answerText(outcome, texts);
        say(text);
        if (!ask.hidden && thisGame !== null) askText.textContent = text;
        if (outcome.answer && outcome.answer.run) mine = outcome.answer.run;
        // After no answer the table may show the run later; it is read again.
        return loadTable().then(showPlace);
      });
    });
    return sending;
  }

  // The question, beside the result; the game's next key puts it away.
  function question() {
    askText.textContent = texts.askShare;
    askButtons.hidden = false;
    ask.hidden = false;
    hooks.shareAsked++;
  }
  function answer(choice) {
    thisGame = choice === 'no' ? 'no' : 'yes';
    if (choice === 'always') keep(true);
    askButtons.hidden = true;
    if (thisGame === 'no') ask.hidden = true;
    else askText.textContent = texts.sending;
    sendWanted();
    document.getElementById('screen').focus();
  }
  document.getElementById('share-yes').addEventListener('click', () => answer('yes'));
  document.getElementById('share-not-now').addEventListener('click', () => answer('no'));
  document.getElementById('share-always').addEventListener('click', () => answer('always'));

  function sendWanted() {
    if (!hallThere || shareDecision(kept(), thisGame) !== 'send') return;
    if (cut && cut.places > sentUpTo) send(cut.bytes, cut.places);
  }

  share.checked = kept() === 'on';
  loadTable();
  return {
    // A round's result took a place in the player's own table and is entered.
    placed() {
      placed++;
      if (hallThere && shareDecision(kept(), thisGame) === 'ask') question();
      sendWanted();
    },
    // A key reached the game (from the keyboard, a touch or a gamepad): the
    // game goes on past the result, and the question or the answer beside it
    // is put away. A question put away unanswered is not asked again in this
    // game, and nothing is sent, as after "Not now".
    keyTaken() {
      if (ask.hidden) return;
      ask.hidden = true;
      if (!askButtons.hidden) thisGame = 'no';
    },
    // The run so far, cut right after a round's result was entered.
    cutRecorded(bytes) {
      cut = { bytes, places: placed };
      sendWanted();
    },
    // The whole run, when the game ends: sent when it holds a placed round not
    // sent yet. A page that is going away sends it with keepalive, which
    // outlives the page.
    runRecorded(bytes) {
      if (!hallThere || shareDecision(kept(), thisGame) !== 'send') return;
      // With the box on, a game without a place is sent too: the hall says so.
      if (placed > sentUpTo || (placed === 0 && kept() === 'on')) send(bytes, placed);
    },
    // Settles once every run sent has had its answer.
    idle: () => sending,
  };
}
