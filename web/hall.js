// The hall (vostek-hall) around the game, when the page is served by one: the
// player's choice to share results (off until turned on, kept in
// localStorage), the run's recording sent when the game ends, the places it
// took, and the hall's table beside the game, the run's own rows marked.
// "?watch=ID" shows the hall's run ID instead of a game: its recording is put
// where the program looks for it (/watch.vrec) before the program starts.
// Names are only ever set as text.
'use strict';

(function () {
  const CHOICE = 'vostek-hall-share';
  const section = document.getElementById('hall');
  const share = document.getElementById('hall-share');
  const said = document.getElementById('hall-said');
  const rows = document.getElementById('hall-rows');
  let hallThere = false;
  let mine = '';  // the run this page sent last: its rows stand out

  function sharing() {
    try { return window.localStorage.getItem(CHOICE) === 'on'; } catch (e) { return share.checked; }
  }
  share.addEventListener('change', function () {
    try { window.localStorage.setItem(CHOICE, share.checked ? 'on' : 'off'); } catch (e) { /* kept for this page only */ }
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
      if (/^[0-9a-f]{64}$/.test(line.run)) {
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
    return fetch('api/table', { cache: 'no-store' })
      .then(function (r) { return r.ok ? r.json() : null; })
      .then(function (answer) {
        if (!answer || !Array.isArray(answer.table)) return;
        hallThere = true;
        section.hidden = false;
        showTable(answer.table);
      })
      .catch(function () { /* no hall here: a plain web server, or offline */ });
  }

  // What the hall said of the run, and the run's own rows of its table, are
  // brought into sight in the help beside the game, which may have scrolled.
  function showPlace() {
    const row = rows.querySelector('tr.mine');
    if (row) row.scrollIntoView({ block: 'nearest' });
    said.scrollIntoView({ block: 'nearest' });
  }

  function placesText(answer) {
    const places = (answer.places || []).map(function (p) {
      return p.place > 0 ? 'place ' + p.place : 'no place among the ten best';
    });
    if (places.length === 0) return 'The hall took the run; no round of it was entered into the table.';
    return 'The hall took the run: ' + places.join(', ') + '.';
  }

  // The run just played, from the program: sent when the player shares. A page
  // that is going away sends it with keepalive, which outlives the page.
  window.vostekRunRecorded = function (bytes) {
    window.vostekRecording = bytes;
    if (!hallThere || !sharing()) return;
    const leaving = document.visibilityState === 'hidden';
    say('Sending the run to the hall...');
    fetch('api/runs', { method: 'POST', body: bytes, keepalive: leaving && bytes.length < 65536,
                        headers: { 'Content-Type': 'application/vnd.vostek.run' } })
      .then(function (r) {
        return r.json().catch(function () { return {}; }).then(function (answer) {
          if (!r.ok) throw new Error(answer.error || ('answer ' + r.status));
          return answer;
        });
      })
      .then(function (answer) {
        window.vostekHallAnswer = answer;
        mine = answer.run;
        say(placesText(answer));
        return loadTable().then(showPlace);
      })
      .catch(function (e) {
        window.vostekHallAnswer = { error: e.message };
        say('The hall did not take the run: ' + e.message);
      });
  };

  // --- Watching a run of the hall. ---
  const watched = new URLSearchParams(window.location.search).get('watch');
  window.vostekWatchEnded = function (refusal, stopped) {
    window.vostekWatchResult = refusal || (stopped ? 'stopped' : 'ended');
    if (refusal) say('The run could not be replayed: ' + refusal);
    else say(stopped ? 'The replay was stopped.' : 'The replay has ended.');
  };
  if (watched !== null) {
    Module.preRun.push(function () {
      Module.addRunDependency('vostek-watch');
      const ready = function () { Module.removeRunDependency('vostek-watch'); };
      if (!/^[0-9a-f]{64}$/.test(watched)) {
        say('No such run to watch: ' + watched);
        window.vostekWatchResult = 'no such run';
        ready();
        return;
      }
      fetch('api/runs/' + watched, { cache: 'no-store' })
        .then(function (r) {
          if (!r.ok) throw new Error('the hall answered ' + r.status);
          return r.arrayBuffer();
        })
        .then(function (buffer) {
          Module.FS.writeFile('/watch.vrec', new Uint8Array(buffer));
          say('Watching a run of the hall at its recorded pace; keys do nothing here.');
        })
        .catch(function (e) {
          say('The run could not be loaded: ' + e.message);
          window.vostekWatchResult = 'not loaded';
        })
        .finally(ready);
    });
  }

  share.checked = sharing();
  loadTable();
})();
