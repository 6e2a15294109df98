// The hall (vostek-hall) around the game, when the page is served by one: the
// player's choice to share results (off until turned on, kept in
// localStorage), the run's recording sent when the game ends, what the hall
// said of it, and the hall's table beside the game, the run's own rows marked.
// "?watch=ID" shows the hall's run ID instead of a game: its recording is put
// where the program looks for it (/watch.vrec) before the program starts.
// Names are only ever set as text.

const CHOICE = 'vostek-hall-share';
const RUN_TYPE = 'application/vnd.vostek.run';
// How long the page waits for the hall's answer to a run.
export const ANSWER_WAIT_MS = 15000;
const RUN_ID = /^[0-9a-f]{64}$/;

function placesOf(answer) {
  return (answer.places || []).map((p) => (p.place > 0 ? 'place ' + p.place : 'no place among the ten best'));
}

// What the page says of a run sent: `outcome` is { status, answer } for an
// answer (its JSON, or {} when it had none), { unreachable: why } when the
// hall could not be reached, or { late: true } when no answer came in time.
export function answerText(outcome) {
  if (outcome.late) {
    return 'The hall has not answered in time. It may still take the run: look for it in the hall\'s table.';
  }
  if (outcome.unreachable !== undefined) return 'The hall could not be reached: ' + outcome.unreachable + '.';
  const { status, answer } = outcome;
  if (status < 200 || status > 299) {
    return 'The hall did not take the run: ' + (answer.error || 'answer ' + status) + '.';
  }
  const places = placesOf(answer);
  if (answer.new === false) {
    return places.length > 0 ? 'The run is already in the hall: ' + places.join(', ') + '.'
      : 'The run is already in the hall.';
  }
  if (places.length === 0) return 'The hall took the run; no round of it was entered into the table.';
  return 'The hall took the run: ' + places.join(', ') + '.';
}

// `hooks` gets the hall's answer and the end of a watched run; `config` is the
// program's module, still to be made.
export function installHall({ window, document, hooks, config }) {
  const section = document.getElementById('hall');
  const share = document.getElementById('hall-share');
  const said = document.getElementById('hall-said');
  const rows = document.getElementById('hall-rows');
  let hallThere = false;
  let mine = '';  // the run this page sent last: its rows stand out

  function sharing() {
    try { return window.localStorage.getItem(CHOICE) === 'on'; } catch { return share.checked; }
  }
  share.addEventListener('change', () => {
    try { window.localStorage.setItem(CHOICE, share.checked ? 'on' : 'off'); } catch { /* kept for this page only */ }
  });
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
        a.title = 'Watch how this place was won';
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
  function send(bytes) {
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

  // --- Watching a run of the hall. ---
  const watched = new URLSearchParams(window.location.search).get('watch');
  if (watched !== null) {
    config.preRun.push(() => {
      config.addRunDependency('vostek-watch');
      const ready = () => config.removeRunDependency('vostek-watch');
      if (!RUN_ID.test(watched)) {
        say('No such run to watch: ' + watched);
        hooks.watchResult = 'no such run';
        ready();
        return;
      }
      window.fetch('api/runs/' + watched, { cache: 'no-store' })
        .then((r) => {
          if (!r.ok) throw new Error('the hall answered ' + r.status);
          return r.arrayBuffer();
        })
        .then((buffer) => {
          config.FS.writeFile('/watch.vrec', new Uint8Array(buffer));
          say('Watching a run of the hall at its recorded pace; keys do nothing here.');
        })
        .catch((e) => {
          say('The run could not be loaded: ' + e.message);
          hooks.watchResult = 'not loaded';
        })
        .finally(ready);
    });
  }

  share.checked = sharing();
  loadTable();
  return {
    watching: watched !== null,
    // The run just played, from the program: sent when the player shares. A
    // page that is going away sends it with keepalive, which outlives the page.
    runRecorded(bytes) {
      if (!hallThere || !sharing()) return;
      say('Sending the run to the hall...');
      send(bytes).then((outcome) => {
        hooks.hallAnswer = outcome.answer || outcome;
        say(answerText(outcome));
        if (outcome.answer && outcome.answer.run) mine = outcome.answer.run;
        // After no answer the table may show the run later; it is read again.
        return loadTable().then(showPlace);
      });
    },
    watchEnded(refusal, stopped) {
      hooks.watchResult = refusal || (stopped ? 'stopped' : 'ended');
      if (refusal) say('The run could not be replayed: ' + refusal);
      else say(stopped ? 'The replay was stopped.' : 'The replay has ended.');
    },
  };
}
