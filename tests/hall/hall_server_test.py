#!/usr/bin/env python3
"""The real vostek-hall on 127.0.0.1, on an SQLite file or on a throwaway
PostgreSQL cluster made here (initdb and pg_ctl, as a user of its own when this
runs as root, with fsync on as a server runs it). Runs played on the scripted backend and the stored runs are
submitted: their places and lines must be those the game's own replay writes
into its score file; damaged, foreign and forged runs, garbage and oversized or
endless bodies are refused with a 4xx and leave the server serving; the same
play in other bytes is already in the hall and holds one place; slow heads,
floods of fields, foreign types and impossible dates are refused; the score
file the hall gives shows the same names in the game. On PostgreSQL two hall
processes take submissions at once and agree.
Exit code 77: skipped (no PostgreSQL)."""

import argparse
import concurrent.futures
import datetime
import glob
import gzip
import hashlib
import json
import os
import pwd
import re
import shutil
import signal
import socket
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

failures = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


RUN_TYPE = "application/vnd.vostek.run"


def request(url, body=None, method=None, timeout=30, headers=None):
    if headers is None:
        headers = {"Content-Type": RUN_TYPE} if body is not None else {}
    req = urllib.request.Request(url, data=body, method=method, headers=headers)
    try:
        with urllib.request.urlopen(req, timeout=timeout) as r:
            return r.status, r.read()
    except urllib.error.HTTPError as e:
        return e.code, e.read()


class Hall:
    def __init__(self, binary, db, data, work, name, extra=(), port=0):
        self.log = open(os.path.join(work, name + ".log"), "w+")
        self.proc = subprocess.Popen(
            [binary, "--listen", f"127.0.0.1:{port}", "--db", db, "--data", data, "--rate", "0", "--timeout", "1",
             *extra], stderr=self.log, cwd=work)
        deadline = time.time() + 20
        while time.time() < deadline:
            self.log.seek(0)
            m = re.search(r"serving on (http://127\.0\.0\.1:\d+)/", self.log.read())
            if m:
                self.url = m.group(1)
                return
            if self.proc.poll() is not None:
                break
            time.sleep(0.05)
        self.log.seek(0)
        raise RuntimeError("the hall did not start: " + self.log.read())

    def submit(self, body):
        status, answer = request(self.url + "/api/runs", body, "POST")
        return status, json.loads(answer) if answer.startswith(b"{") else answer

    def table(self):
        return json.loads(request(self.url + "/api/table")[1])["table"]

    def alive(self):
        return self.proc.poll() is None and request(self.url + "/api/table")[0] == 200

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)


def port_of(url):
    return int(url.rsplit(":", 1)[1])


def raw(url, data, source="127.0.0.1", timeout=10):
    """Sends `data` on a connection of its own and gives what comes back until the
    server closes it (or nothing more comes for `timeout` seconds)."""
    with socket.create_connection(("127.0.0.1", port_of(url)), timeout=timeout, source_address=(source, 0)) as s:
        try:
            s.sendall(data)
        except OSError:
            pass
        got = b""
        try:
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                got += chunk
        except OSError:
            pass
        return got


def copy_of(runs, rec, how, work, *extra):
    out = os.path.join(work, os.path.basename(rec).replace(".vrec", f"-{how}.vrec"))
    subprocess.run([runs, "copy", rec, out, how, *extra], check=True)
    with open(out, "rb") as f:
        return out, f.read()


def score_lines(hig):
    """The table lines of a score file: 43 floats per line, each a code-page byte."""
    values = struct.unpack("<430f", hig[:1720].ljust(1720, b"\0"))
    return [bytes(int(v) & 0xFF for v in values[i * 43:(i + 1) * 43]) for i in range(10)]


def game_line(game, data, rec, name, work):
    """The line the game's own replay writes for the round entered as `name`."""
    folder = os.path.join(work, "replay-" + os.path.basename(rec))
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for f in glob.glob(os.path.join(data, "*.PIC")):
        shutil.copy(f, folder)
    subprocess.run([game, "--replay", rec, "--write-scores"], cwd=folder, check=True, capture_output=True)
    with open(os.path.join(folder, "vut.HIG"), "rb") as f:
        lines = [l for l in score_lines(f.read()) if l[:12].rstrip(b" ") == name.encode("cp865")[:12]]
    assert len(lines) == 1, (rec, name, lines)
    return lines[0]


def fold(lines):
    """The game's rule: a line goes above the first one scoring less."""
    table = []
    for line in lines:
        score = int(line[-5:].strip() or 0)
        place = next((i for i, l in enumerate(table) if int(l[-5:].strip() or 0) < score), len(table))
        if score > 0:
            table.insert(place, line)
    return table[:10]


class Postgres:
    """A cluster in `root`, owned by a user that is not root."""

    def __init__(self):
        bins = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"))
        if not bins:
            print("skipped: no PostgreSQL (/usr/lib/postgresql/*/bin/initdb)")
            sys.exit(77)
        self.bin = os.path.dirname(bins[-1])
        # Under the temporary folder, which every user may pass through (a build
        # folder in a home may not be).
        root = self.root = tempfile.mkdtemp(prefix="vostek-pg-")
        self.data = os.path.join(root, "pgdata")
        self.port = free_port()
        self.run_as = []
        if os.geteuid() == 0:
            # PostgreSQL refuses to run as root: the cluster belongs to nobody.
            self.run_as = ["runuser", "-u", "nobody", "--"]
            os.chmod(root, 0o755)
            os.chown(root, pwd.getpwnam("nobody").pw_uid, -1)
        self.sh([os.path.join(self.bin, "initdb"), "-D", self.data, "-U", "hall", "--auth=trust", "-E", "UTF8"])
        self.start()

    def sh(self, argv):
        subprocess.run(self.run_as + argv, check=True, capture_output=True, cwd=self.root)

    def start(self):
        self.sh([os.path.join(self.bin, "pg_ctl"), "-D", self.data, "-w", "-l", os.path.join(self.root, "pg.log"),
                 "-o", f"-h 127.0.0.1 -p {self.port} -k {self.root} -c fsync=on -c synchronous_commit=on", "start"])

    def stop(self):
        subprocess.run(self.run_as + [os.path.join(self.bin, "pg_ctl"), "-D", self.data, "-m", "fast", "stop"],
                       capture_output=True, cwd=self.root)

    def remove(self):
        self.stop()
        shutil.rmtree(self.root, ignore_errors=True)

    def url(self):
        return f"postgresql://hall@127.0.0.1:{self.port}/postgres"


def protocol_checks(hall, run, table, a):
    """What the server allows a stranger: heads, bodies, types, time."""
    url = hall.url
    # A head sent a line now and then: cut off at the request's deadline (1 s here).
    with socket.create_connection(("127.0.0.1", port_of(url)), timeout=10) as s:
        s.sendall(b"GET /api/table HTTP/1.1\r\nHost: x\r\n")
        started, answer = time.time(), b""
        s.settimeout(0.3)
        try:
            for i in range(40):
                s.sendall(b"X-Slow-%d: y\r\n" % i)
                try:
                    answer = s.recv(4096)
                    break
                except socket.timeout:
                    continue
        except OSError:
            pass
        took = time.time() - started
        check(answer.startswith(b"HTTP/1.1 408 ") and took < 3,
              f"a trickling head is cut off at the deadline ({took:.1f} s): {answer[:30]}")
    for what, count in [("2000 header lines", 2000), ("150 small fields", 150)]:
        head = b"GET /api/table HTTP/1.1\r\nHost: x\r\n" + b"".join(b"X-%d: v\r\n" % i for i in range(count))
        answer = raw(url, head + b"\r\n")
        check(answer.startswith(b"HTTP/1.1 431 "), f"{what}: 431: {answer[:40]}")
    check(raw(url, b"GET /api/table HTTP/1.1\r\nHost: x\r\nX-Long: " + b"v" * 20000 + b"\r\n\r\n")
          .startswith(b"HTTP/1.1 431 "), "one field too long: 431")

    # A run is only taken as its own type: no other site's page can post one
    # with a form or as text, which a browser sends without asking.
    for kind in ["text/plain", "application/x-www-form-urlencoded", "multipart/form-data; boundary=x",
                 "application/octet-stream", None]:
        headers = {"Origin": "http://elsewhere.example"}
        if kind:
            headers["Content-Type"] = kind
        status, body = request(url + "/api/runs", run, "POST", headers=headers)
        check(status == 415 and b"application/vnd.vostek.run" in body, f"a cross-origin POST as {kind}: {status}")
    status, _ = request(url + "/api/runs", run, "POST", headers={"Content-Type": RUN_TYPE + "; charset=x"})
    check(status == 200, f"the run's type with a parameter is the run's type: {status}")
    status, body = request(url + "/api/runs", gzip.compress(run), "POST",
                           headers={"Content-Type": RUN_TYPE, "Content-Encoding": "gzip"})
    check(status == 415, f"a compressed body is refused: {status} {body[:80]}")

    # The body limit: exactly at it is read (and refused as no run), one byte over is not.
    limit = 1024 * 1024
    for size, want in [(limit, 422), (limit + 1, 413)]:
        status, body = request(url + "/api/runs", b"\xa5" * size, "POST")
        check(status == want, f"a body of {size} bytes: {want}: {status} {body[:60]}")
    check(request(url + "/api/nothing")[0] == 404 and request(url + "/api/table", b"", "POST")[0] == 405,
          "an unknown page is 404, a wrong method 405")
    status, body = request(url + "/api/table", method="HEAD")
    check(status == 200 and body == b"", "HEAD: the head alone")

    # A kept connection that goes idle is closed.
    with socket.create_connection(("127.0.0.1", port_of(url)), timeout=10) as s:
        s.sendall(b"GET /api/table HTTP/1.1\r\nHost: x\r\n\r\n")
        got = b""
        while b"\r\n\r\n" not in got:
            got += s.recv(4096)
        head, _, rest = got.partition(b"\r\n\r\n")
        length = int(re.search(rb"Content-Length: (\d+)", head, re.I).group(1))
        while len(rest) < length:
            rest += s.recv(4096)
        started = time.time()
        try:
            closed = s.recv(4096) == b""
        except OSError:
            closed = True
        check(closed and time.time() - started < 5, f"an idle connection is closed ({time.time() - started:.1f} s)")

    # No answer shows a path, a query or a stack.
    shown = [request(url + p)[1] for p in ["/api/runs/..%2f..%2fhall.db", "/../hall.db", "/api/runs/" + "0" * 64]]
    shown += [request(url + "/api/runs", b"junk", "POST")[1], raw(url, b"BROKEN\r\n\r\n")]
    check(all(a.work.encode() not in b and b"SELECT" not in b and b"sqlite" not in b and b"/tmp" not in b
              for b in shown), f"no path, query or stack in the answers: {shown}")
    check(hall.table() == table and hall.alive(), "the hall serves on, its table unchanged")


def client_checks(a, rec):
    """The game's client against halls that take the connection and never
    answer, that never take it, and that are away: within its limit in all."""
    limit = 5.0
    holding = []
    silent = socket.socket()
    silent.bind(("127.0.0.1", 0))
    silent.listen(8)
    full = socket.socket()
    full.bind(("127.0.0.1", 0))
    full.listen(0)
    # Its queue of connections not yet taken is full: a new one is never taken.
    for _ in range(3):
        c = socket.socket()
        c.setblocking(False)
        c.connect_ex(full.getsockname())
        holding.append(c)
    try:
        cases = [("takes the connection and never answers", f"http://127.0.0.1:{silent.getsockname()[1]}",
                  "gave no answer within 5.0 s; it may still take the run: see its table at"),
                 ("never takes the connection", f"http://127.0.0.1:{full.getsockname()[1]}",
                  "could not be reached: no connection within 5.0 s"),
                 ("is away", f"http://127.0.0.1:{free_port()}", "could not be reached")]
        for what, url, said in cases:
            started = time.time()
            shared = subprocess.run([a.runs, "share", url, rec], capture_output=True, text=True)
            took = time.time() - started
            check(shared.stdout == "" and shared.stderr.count("\n") == 1 and said in shared.stderr
                  and took < limit + 0.5, f"a hall that {what}: one line after {took:.1f} s: {shared.stderr!r}")
    finally:
        for c in holding:
            c.close()
        silent.close()
        full.close()


def head_of(url, headers=None):
    """The status, the fields and the body of a GET."""
    req = urllib.request.Request(url, headers=headers or {})
    try:
        with urllib.request.urlopen(req, timeout=30) as r:
            return r.status, r.headers, r.read()
    except urllib.error.HTTPError as e:
        return e.code, e.headers, e.read()


def png_size(png):
    """The width and height a PNG's header gives."""
    assert png[:8] == b"\x89PNG\r\n\x1a\n" and png[12:16] == b"IHDR", png[:16]
    return struct.unpack(">II", png[16:24])


def pages_checks(a, hall):
    """Each run's page and picture, this week's table, and runs sent as they are cut."""
    url = hall.url
    bonus_id = hashlib.sha256(open(os.path.join(a.replays, "bonus.vrec"), "rb").read()).hexdigest()
    catch_id = hashlib.sha256(open(os.path.join(a.replays, "catch.vrec"), "rb").read()).hexdigest()
    # A run's page: what the replay knew, in the language asked for.
    for run_id, language, shown in [
            (catch_id, "en", ["Fanget", "<td>13 of 13</td>", "Caught: a rat reached the gun after", "Place "]),
            (bonus_id, "en-GB,en;q=0.9", ["Bonus Bo: 2032 points", "<td>384 of 384</td>",
                                          "The time ran out, a bonus of 200 points", "<td>3:00</td>"]),
            (bonus_id, "en;q=0.4, da;q=0.8", ["Bonus Bo: 2032 point", "<td>384 af 384</td>",
                                               "Tiden løb ud, bonus 200 point", "Træfprocent"])]:
        status, fields, body = head_of(f"{url}/runs/{run_id}", {"Accept-Language": language})
        page = body.decode()
        missing = [t for t in shown if t not in page]
        check(status == 200 and not missing and fields["Vary"] == "Accept-Language"
              and f'content="{url}/runs/{run_id}/picture.png"' in page,
              f"the page of {run_id[:8]} in {language}: {status}, missing {missing}")
    status, fields, _ = head_of(f"{url}/runs/{catch_id}")
    again = head_of(f"{url}/runs/{catch_id}", {"If-None-Match": fields["ETag"]})
    check(again[0] == 304 and again[2] == b"", f"a page asked for again by its tag: {again[0]}")
    check(request(f"{url}/runs/{catch_id}", method="HEAD") == (200, b""), "HEAD of a run's page")
    # Its picture: made once by a replay, then kept.
    status, fields, png = head_of(f"{url}/runs/{bonus_id}/picture.png")
    check(status == 200 and fields["Content-Type"] == "image/png" and png_size(png) == (640, 400)
          and "immutable" in fields["Cache-Control"], f"a run's picture: {status} {fields['Content-Type']}")
    check(head_of(f"{url}/runs/{bonus_id}/picture.png")[2] == png, "the same picture again")
    # Unknown and malformed runs on every new route.
    placeless = os.path.join(a.work, "pages-placeless.vrec")
    subprocess.run([a.runs, "record-placeless", a.data, placeless, "17"], check=True)
    placeless_body = open(placeless, "rb").read()
    check(hall.submit(placeless_body)[0] == 201, "a run without a result is taken")
    placeless_id = hashlib.sha256(placeless_body).hexdigest()
    for path in [f"/runs/{'0' * 64}", f"/runs/{'0' * 64}/picture.png", f"/runs/{placeless_id}",
                 f"/runs/{placeless_id}/picture.png", "/runs/", "/runs/abc", f"/runs/{catch_id.upper()}",
                 f"/runs/{catch_id}/", f"/runs/{catch_id}/other", f"/runs/{catch_id}/picture.png/x",
                 f"/runs/{catch_id}x", "/runs/..%2fhall.db"]:
        status, body = request(url + path)
        check(status == 404 and b"hall" not in body.replace(b"the hall", b""), f"{path}: 404: {status} {body[:50]}")

    # This week's table: by the dates of the lines, Monday to Sunday (UTC).
    today = datetime.datetime.now(datetime.timezone.utc).date()
    names = {}
    for name, day, play in [("I dag", today, 61), ("For 8 dage", today - datetime.timedelta(days=8), 62)]:
        rec = os.path.join(a.work, f"week-{play}.vrec")
        subprocess.run([a.runs, "record-on", a.data, rec, name, day.strftime("%d-%m-%Y"), str(play)], check=True)
        body = open(rec, "rb").read()
        status, answer = hall.submit(body)
        check(status == 201, f"a run of {day}: {status} {answer}")
        names[name] = hashlib.sha256(body).hexdigest()
    status, week = request(url + "/api/table?period=week")
    week = json.loads(week)
    monday = today - datetime.timedelta(days=today.weekday())
    runs_of_week = [t["run"] for t in week["table"]]
    check(status == 200 and week["period"] == "week" and week["from"] == monday.strftime("%d-%m-%Y")
          and runs_of_week == [names["I dag"]],
          f"the week holds the run of today, not the one of 8 days ago: {week}")
    status, hig = request(url + "/api/table.hig?period=week")
    check(status == 200 and [l[:5] for l in score_lines(hig) if l[0]] == [b"I dag"], "and so does its score file")
    status, page = request(url + "/", headers={"Accept-Language": "da"})
    page = page.decode()
    week_part = page[page.index("Denne uge"):page.index("Alle tider")]
    check(f'href="/runs/{names["I dag"]}">I dag<' in week_part and "For 8 dage" not in week_part,
          "the page's week table holds the run of today alone")
    for query in ["period=month", "period=", "period=WEEK", "period=week&period=week", "period"]:
        for route in ["/api/table", "/api/table.hig"]:
            status, body = request(f"{url}{route}?{query}")
            check(status == 400 and b"week" in body, f"{route}?{query}: 400: {status}")
    check(request(url + "/api/table?other=1")[0] == 200, "another parameter is no period")

    # A game sent as each round's result is entered, then whole: each play holds one place.
    prefix = os.path.join(a.work, "cut")
    subprocess.run([a.runs, "cuts", a.data, prefix, "Klip", "3", "63"], check=True)
    bodies = {k: open(f"{prefix}-{k}.vrec", "rb").read() for k in ["cut-1", "cut-2", "cut-3", "whole"]}
    ids = {k: hashlib.sha256(b).hexdigest() for k, b in bodies.items()}
    status, first = hall.submit(bodies["cut-1"])
    check(status == 201 and [p["round"] for p in first["places"]] == [1], f"the first round as it is entered: {first}")
    status, second = hall.submit(bodies["cut-2"])
    check(status == 201 and [p["round"] for p in second["places"]] == [1, 2]
          and second["places"][0] == first["places"][0], f"then the second, the first held once: {second}")
    status, whole = hall.submit(bodies["whole"])
    check(status == 201 and [p["round"] for p in whole["places"]] == [1, 2, 3]
          and whole["places"][:2] == second["places"], f"the whole game adds its third round alone: {whole}")
    status, last = hall.submit(bodies["cut-3"])
    check(status == 200 and last.get("message") == "already in the hall" and last["places"] == whole["places"],
          f"a cut of what is in already: {last}")
    rounds = {k: [r for r in re.findall(r"<h2>Round (\d)</h2>", request(f"{url}/runs/{ids[k]}")[1].decode())]
              for k in ["cut-1", "cut-2", "whole"]}
    check(rounds == {"cut-1": ["1"], "cut-2": ["2"], "whole": ["3"]}, f"each run's page holds its new rounds: {rounds}")


def worker_of(hall):
    """The process id of the hall's replay worker."""
    for task in glob.glob(f"/proc/{hall.proc.pid}/task/*/children"):
        for pid in open(task).read().split():
            if open(f"/proc/{pid}/comm").read().startswith("vostek-replay"):
                return int(pid)
    raise RuntimeError("no replay worker")


def picture_queue_checks(a, halls):
    """A picture is made by a replay: kept once made, and refused when the replays' queue is full."""
    busy = Hall(a.hall, "sqlite:" + os.path.join(a.work, "pictures.db"), a.data, a.work, "pictures",
                ["--replays", "1", "--queue", "1", "--timeout", "30"])
    halls.append(busy)
    ids = {}
    for name in ["catch", "bonus"]:
        body = open(os.path.join(a.replays, name + ".vrec"), "rb").read()
        check(busy.submit(body)[0] == 201, f"{name} is in")
        ids[name] = hashlib.sha256(body).hexdigest()
    made = head_of(f"{busy.url}/runs/{ids['catch']}/picture.png")
    check(made[0] == 200, "the catch's picture is made")
    worker = worker_of(busy)
    os.kill(worker, signal.SIGSTOP)
    try:
        kept = head_of(f"{busy.url}/runs/{ids['catch']}/picture.png")
        check(kept[0] == 200 and kept[2] == made[2], "with the replays stopped, a picture made once is still given")
        # Three pictures to make at once: one in the stopped worker, one
        # waiting, and the third finds the queue full.
        with concurrent.futures.ThreadPoolExecutor(3) as pool:
            asked = [pool.submit(head_of, f"{busy.url}/runs/{ids['bonus']}/picture.png") for _ in range(3)]
            done, waiting = concurrent.futures.wait(asked, return_when=concurrent.futures.FIRST_COMPLETED)
            first = next(iter(done)).result()
            check(first[0] == 503 and first[1]["Retry-After"], f"a picture when the replays' queue is full: {first[0]}")
            os.kill(worker, signal.SIGCONT)
            rest = sorted(f.result()[0] for f in asked)
        check(rest.count(200) == 2 and rest.count(503) == 1, f"the two taken are made once the replays go on: {rest}")
    finally:
        os.kill(worker, signal.SIGCONT)


# The schema of the hall before the facts were kept (version 2).
SCHEMA_2 = """
CREATE TABLE hall_schema (version INTEGER NOT NULL); INSERT INTO hall_schema VALUES (1), (2);
CREATE TABLE runs (id TEXT PRIMARY KEY, recording BLOB NOT NULL,
  received TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')), hidden INTEGER NOT NULL DEFAULT 0,
  kept INTEGER NOT NULL DEFAULT 0, size INTEGER NOT NULL DEFAULT 0);
CREATE TABLE results (seq INTEGER PRIMARY KEY AUTOINCREMENT, run_id TEXT NOT NULL REFERENCES runs (id),
  round INTEGER NOT NULL, line BLOB NOT NULL, score INTEGER NOT NULL, hidden INTEGER NOT NULL DEFAULT 0,
  play TEXT, UNIQUE (run_id, round));
CREATE INDEX results_best ON results (score DESC, seq) WHERE hidden = 0;
CREATE TABLE plays (play TEXT PRIMARY KEY, run_id TEXT NOT NULL REFERENCES runs (id), round INTEGER NOT NULL);
CREATE INDEX runs_unkept ON runs (received) WHERE kept = 0 AND size > 0;
CREATE INDEX results_unplayed ON results (seq) WHERE play IS NULL;
"""


def old_facts_checks(a, halls):
    """A hall of the schema before finds the facts of its runs by replaying each once."""
    path = os.path.join(a.work, "schema2.db")
    body = open(os.path.join(a.replays, "catch.vrec"), "rb").read()
    run_id = hashlib.sha256(body).hexdigest()
    line = game_line(a.game, a.data, os.path.join(a.replays, "catch.vrec"), "Fanget", a.work)
    db = sqlite3.connect(path)
    db.executescript(SCHEMA_2)
    db.execute("INSERT INTO runs (id, recording, kept, size) VALUES (?, ?, 1, ?)", (run_id, body, len(body)))
    db.execute("INSERT INTO results (run_id, round, line, score, play) VALUES (?, 1, ?, 91, ?)",
               (run_id, line, "f" * 64))
    db.execute("INSERT INTO plays VALUES (?, ?, 1)", ("f" * 64, run_id))
    db.commit()
    db.close()
    old = Hall(a.hall, "sqlite:" + path, a.data, a.work, "schema2")
    halls.append(old)
    said = "the plays and facts of 1 runs stored before are known"
    deadline = time.time() + 60
    while said not in open(old.log.name).read() and time.time() < deadline and old.proc.poll() is None:
        time.sleep(0.05)
    page = request(f"{old.url}/runs/{run_id}")[1].decode()
    check(said in open(old.log.name).read() and "<td>13 of 13</td>" in page and "Caught:" in page,
          "a run stored before has its facts from one replay")


def other_checks(a, halls):
    """Dates, what is kept, connections per address, a restart on the same port."""
    # A run's date is a real day from 1980 to tomorrow.
    dates = Hall(a.hall, "sqlite:" + os.path.join(a.work, "dates.db"), a.data, a.work, "dates")
    halls.append(dates)
    for date, want in [("30-02-2030", 422), ("01-01-1979", 422), ("31-12-2099", 422), ("29-02-1996", 201)]:
        rec = os.path.join(a.work, f"date-{date}.vrec")
        subprocess.run([a.runs, "record-on", a.data, rec, "Datoen", date], check=True)
        status, answer = dates.submit(open(rec, "rb").read())
        said = answer.get("error", "") if isinstance(answer, dict) else ""
        check(status == want and (want == 201 or (date in said and "not a real day" in said)),
              f"a run of {date}: {want}: {status} {answer}")

    # The recording of a run that never held a place goes after a while (at
    # once here); one that holds a place stays.
    db = "sqlite:" + os.path.join(a.work, "kept.db")
    kept = Hall(a.hall, db, a.data, a.work, "kept", ["--keep-unplaced", "0"])
    placeless, placing = os.path.join(a.work, "placeless.vrec"), os.path.join(a.work, "placing.vrec")
    subprocess.run([a.runs, "record-placeless", a.data, placeless, "7"], check=True)
    subprocess.run([a.runs, "record", a.data, placing, "Holder", "8"], check=True)
    ids = {}
    for rec, places in [(placeless, []), (placing, [{"round": 1, "place": 1}])]:
        body = open(rec, "rb").read()
        ids[rec] = hashlib.sha256(body).hexdigest()
        status, answer = kept.submit(body)
        check(status == 201 and answer["places"] == places, f"{os.path.basename(rec)}: {status} {answer}")
    kept.stop()
    kept = Hall(a.hall, db, a.data, a.work, "kept-again", ["--keep-unplaced", "0"])
    halls.append(kept)
    check(request(kept.url + "/api/runs/" + ids[placeless])[0] == 404
          and request(kept.url + "/api/runs/" + ids[placing])[0] == 200,
          "after a while the run without a place is gone, the one with a place kept")
    status, answer = kept.submit(open(placeless, "rb").read())
    check(status == 200 and answer.get("message") == "already in the hall", f"and it is still known: {answer}")

    # Connections per address: a fifth from one address is closed at once,
    # another address is served.
    port = free_port()
    few = Hall(a.hall, "sqlite:" + os.path.join(a.work, "few.db"), a.data, a.work, "few",
               ["--per-address", "4", "--timeout", "30"], port=port)
    idle = [socket.create_connection(("127.0.0.1", port), timeout=10) for _ in range(4)]
    try:
        answer = raw(few.url, b"GET /api/table HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
        check(answer == b"", f"a fifth connection from one address is closed: {answer[:30]}")
        answer = raw(few.url, b"GET /api/table HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "127.0.0.2")
        check(answer.startswith(b"HTTP/1.1 200 "), f"another address is served: {answer[:30]}")
    finally:
        for c in idle:
            c.close()
    served = False
    for _ in range(200):
        served = raw(few.url, b"GET /api/table HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
        if served.startswith(b"HTTP/1.1 200 "):
            break
    check(served.startswith(b"HTTP/1.1 200 "), "once those close, the address is served again")
    # Bodies held at once are bounded per address (8 MiB): eight of 1 MiB
    # announced and waiting, the ninth is told to come back.
    bodies = Hall(a.hall, "sqlite:" + os.path.join(a.work, "bodies.db"), a.data, a.work, "bodies",
                  ["--timeout", "30"])
    halls.append(bodies)
    head = (b"POST /api/runs HTTP/1.1\r\nHost: x\r\nContent-Type: application/vnd.vostek.run\r\n"
            b"Content-Length: 1048576\r\nExpect: 100-continue\r\n\r\n")
    waiting = []
    try:
        for _ in range(8):
            c = socket.create_connection(("127.0.0.1", port_of(bodies.url)), timeout=10,
                                         source_address=("127.0.0.5", 0))
            waiting.append(c)
            c.sendall(head)
            check(c.recv(4096).startswith(b"HTTP/1.1 100 "), "a body within the bound may come")
        answer = raw(bodies.url, head, "127.0.0.5")
        check(answer.startswith(b"HTTP/1.1 503 ") and b"Retry-After" in answer,
              f"a ninth body of 1 MiB from one address: 503: {answer[:40]}")
        answer = raw(bodies.url, head.replace(b"Expect: 100-continue\r\n", b"Connection: close\r\n") + b"x" * 1048576,
                     "127.0.0.6")
        check(answer.startswith(b"HTTP/1.1 422 "), f"another address's body is taken: {answer[:40]}")
    finally:
        for c in waiting:
            c.close()

    # The hall closed those connections itself (they wait in TIME_WAIT on its
    # port): a new hall listens there at once.
    few.stop()
    again = Hall(a.hall, "sqlite:" + os.path.join(a.work, "few.db"), a.data, a.work, "few-again", port=port)
    halls.append(again)
    check(again.alive(), "a restarted hall listens on its port at once")


def main():
    p = argparse.ArgumentParser()
    for a in ("--db", "--hall", "--runs", "--game", "--data", "--replays", "--work"):
        p.add_argument(a, required=True)
    a = p.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    pg = Postgres() if a.db == "postgresql" else None
    db = pg.url() if pg else "sqlite:" + os.path.join(a.work, "hall.db")
    halls = []
    try:
        hall = Hall(a.hall, db, a.data, a.work, "hall")
        halls.append(hall)

        # --- Runs and their places. ---
        named = {"bonus": "Bonus Bo", "catch": "Fanget"}
        runs = [(os.path.join(a.replays, n + ".vrec"), name) for n, name in named.items()]
        for i, name in enumerate(["'; DROP TABL", "<b>&amp;\"x\"", "Trettenbogst"]):
            rec = os.path.join(a.work, f"named-{i}.vrec")
            subprocess.run([a.runs, "record", a.data, rec, name, str(i + 1)], check=True)
            runs.append((rec, name))
        lines = []
        for rec, name in runs:
            with open(rec, "rb") as f:
                body = f.read()
            lines.append(game_line(a.game, a.data, rec, name, a.work))
            status, answer = hall.submit(body)
            expected = fold(lines)
            place = expected.index(lines[-1]) + 1
            check(status == 201 and answer["places"] == [{"round": 1, "place": place}],
                  f"{os.path.basename(rec)} takes place {place}: {status} {answer}")
        table = hall.table()
        shown = [(t["place"], t["name"].encode("cp865"), t["score"]) for t in table]
        want = [(i + 1, l[:12].rstrip(b" "), int(l[-5:])) for i, l in enumerate(fold(lines))]
        check(shown == want, f"the table holds the game's lines in the game's order: {shown}")

        # A run of two rounds, each entered: two places.
        rec = os.path.join(a.work, "two-rounds.vrec")
        subprocess.run([a.runs, "record", a.data, rec, "To runder", "41", "2"], check=True)
        lines += [game_line(a.game, a.data, rec, "To runder", a.work), game_line(a.game, a.data, rec, "Igen", a.work)]
        status, answer = hall.submit(open(rec, "rb").read())
        expected = fold(lines)
        places = [{"round": r, "place": expected.index(lines[r - 3]) + 1} for r in (1, 2)]
        check(status == 201 and answer["places"] == places, f"a run of two rounds takes two places: {answer}")
        runs += [(rec, "To runder"), (rec, "Igen")]
        table = hall.table()

        with open(runs[1][0], "rb") as f:
            catch = f.read()
        status, answer = hall.submit(catch)
        check(status == 200 and answer["new"] is False and hall.table() == table, "the same run twice counts once")

        # --- One play, one place: the same play in other bytes is the same run. ---
        catch_id = hashlib.sha256(catch).hexdigest()
        held = [{"round": 1, "place": t["place"]} for t in table if t["run"] == catch_id]
        for how, extra in [("recompress", []), ("frameless", []), ("rename", ["Tyvens", a.data])]:
            rec, body = copy_of(a.runs, runs[1][0], how, a.work, *extra)
            if how == "rename":
                game_line(a.game, a.data, rec, "Tyvens", a.work)  # it replays, under its new name
            status, answer = hall.submit(body)
            check(body != catch and status == 200 and answer.get("message") == "already in the hall"
                  and answer.get("run") == catch_id and answer.get("places") == held and hall.table() == table,
                  f"the stored run {how}: already in the hall, held once: {status} {answer}")

        run_id = table[0]["run"]
        status, body = request(hall.url + "/api/runs/" + run_id)
        with open(runs[0][0], "rb") as f:
            check(status == 200 and body == f.read(), "a run's recording is given back as it came")
        check(request(hall.url + "/api/runs/" + "0" * 64)[0] == 404, "an unknown run is not found")
        check(request(hall.url + "/api/runs/..%2f..%2fhall.db")[0] == 404, "a path is no run id")

        status, page = request(hall.url + "/")
        page = page.decode()
        check(status == 200 and "&lt;b&gt;&amp;amp;&quot;x&quot;" in page and "<b>" not in page
              and "&#39;; DROP TABL" in page and f'href="/?watch={run_id}"' in page,
              "the page shows the names escaped and links each run to the game")

        status, hig = request(hall.url + "/api/table.hig")
        check(status == 200 and len(hig) == 1720, "table.hig is a score file of 1720 bytes")
        check(score_lines(hig)[:len(lines)] == fold(lines), "table.hig holds the table's lines byte for byte")
        hig_file = os.path.join(a.work, "hall.HIG")
        with open(hig_file, "wb") as f:
            f.write(hig)
        screen = subprocess.run([a.runs, "show", a.data, hig_file], check=True, capture_output=True).stdout
        rows = [r for r in screen.split(b"\n") if re.match(rb"\s+\d+ ", r)]
        check(all(any(name.encode("cp865") in r for r in rows) for _, name in runs),
              "the game shows the hall's names in its table")

        # --- The game's own client: the places on standard output. ---
        rec = os.path.join(a.work, "shared.vrec")
        subprocess.run([a.runs, "record", a.data, rec, "Deler", "40"], check=True)
        shared = subprocess.run([a.runs, "share", hall.url + "/", rec], capture_output=True, text=True)
        lines.append(game_line(a.game, a.data, rec, "Deler", a.work))
        place = fold(lines).index(lines[-1]) + 1
        check(shared.stdout == f"Hallen: plads {place} af alle\n" and shared.stderr == "",
              f"the game says its place: {shared.stdout!r} {shared.stderr!r}")
        runs.append((rec, "Deler"))
        table = hall.table()
        client_checks(a, rec)

        # --- Refused. ---
        cut = os.path.join(a.work, "cut.vrec")
        with open(cut, "wb") as f:
            f.write(catch[:-7])
        cli = subprocess.run([a.game, "--replay", cut], capture_output=True, cwd=a.data).stderr.decode()
        refused = {"cut short": catch[:-7], "a changed byte": catch[:200] + bytes([catch[200] ^ 1]) + catch[201:],
                   "garbage": os.urandom(3000), "another format": b"VOSTEKREC\x00\x63\x00" + catch[12:]}
        forged = os.path.join(a.work, "forged.vrec")
        subprocess.run([a.runs, "forge", os.path.join(a.work, "named-0.vrec"), forged], check=True)
        with open(forged, "rb") as f:
            refused["a forged score file"] = f.read()
        for what, body in refused.items():
            status, answer = hall.submit(body)
            check(status == 422 and answer.get("error"), f"{what}: refused with 422 and a message: {status} {answer}")
        status, answer = hall.submit(catch[:-7])
        check(answer.get("error", "?") in cli, f"the message is the replay's own: {answer} / {cli.strip()}")
        check(hall.submit(b"")[0] == 400, "an empty body is refused")
        # Too large by its length: refused before its body is read.
        with socket.create_connection(("127.0.0.1", int(hall.url.rsplit(":", 1)[1])), timeout=10) as s:
            s.sendall(b"POST /api/runs HTTP/1.1\r\nHost: x\r\nContent-Type: application/vnd.vostek.run\r\nContent-Length: %d\r\n\r\n" % (1100 * 1024))
            s.sendall(os.urandom(64 * 1024))
            check(s.recv(4096).startswith(b"HTTP/1.1 413 "), "an oversized body is refused")
        check(hall.table() == table and hall.alive(), "the refusals changed nothing and the hall serves on")

        # A body that never ends: cut off by the read timeout (1 s here).
        with socket.create_connection(("127.0.0.1", int(hall.url.rsplit(":", 1)[1])), timeout=10) as s:
            s.sendall(b"POST /api/runs HTTP/1.1\r\nHost: x\r\nContent-Type: application/vnd.vostek.run\r\nContent-Length: 100000\r\n\r\n" + b"x" * 10)
            started = time.time()
            try:
                while s.recv(4096):
                    pass
            except OSError:
                pass
            check(time.time() - started < 5, f"a stalled body is cut off ({time.time() - started:.1f} s)")
        with socket.create_connection(("127.0.0.1", int(hall.url.rsplit(":", 1)[1])), timeout=10) as s:
            s.sendall(b"POST /api/runs HTTP/1.1\r\nHost: x\r\nContent-Type: application/vnd.vostek.run\r\nTransfer-Encoding: chunked\r\n\r\n")
            answer = b""
            try:
                for _ in range(4000):
                    s.sendall(b"4000\r\n" + b"z" * 0x4000 + b"\r\n")
            except OSError:
                pass
            try:
                answer = s.recv(4096)
            except OSError:
                pass
            check(answer == b"" or re.match(rb"HTTP/1.1 4\d\d ", answer) is not None,
                  f"an endless body is cut at the bound: {answer[:40]}")
        # A body sent a byte now and then: each read is in time, the whole is not.
        with socket.create_connection(("127.0.0.1", int(hall.url.rsplit(":", 1)[1])), timeout=10) as s:
            s.sendall(b"POST /api/runs HTTP/1.1\r\nHost: x\r\nContent-Type: application/vnd.vostek.run\r\nContent-Length: 1000\r\n\r\n")
            started, answer = time.time(), b""
            try:
                for _ in range(40):
                    s.sendall(b"x")
                    time.sleep(0.4)
                    s.setblocking(False)
                    try:
                        answer = s.recv(4096)
                    except BlockingIOError:
                        pass
                    s.setblocking(True)
                    if answer:
                        break
            except OSError:
                pass
            check(answer.startswith(b"HTTP/1.1 408 ") and time.time() - started < 5,
                  f"a trickling body is cut off as a whole ({time.time() - started:.1f} s): {answer[:30]}")
        check(hall.alive(), "the hall serves on")
        protocol_checks(hall, catch, table, a)
        pages_checks(a, hall)

        if pg:
            # --- Two halls on one database, taking submissions at once. ---
            # (Its address holds a password, which the trusting cluster ignores: never shown.)
            other = Hall(a.hall, db.replace("hall@", "hall:sekret@"), a.data, a.work, "hall2")
            halls.append(other)
            other.log.seek(0)
            check("sekret" not in other.log.read(), "the database's password is not shown")
            many = os.path.join(a.work, "many")
            os.makedirs(many)
            subprocess.run([a.runs, "many", a.data, many, "24"], check=True)
            bodies = [open(os.path.join(many, f"run-{i}.vrec"), "rb").read() for i in range(24)]
            with concurrent.futures.ThreadPoolExecutor(8) as pool:
                answers = list(pool.map(lambda i: (halls[i % 2].submit(bodies[i // 2])), range(48)))
            statuses = sorted(s for s, _ in answers)
            odd = [b for s, b in answers if s not in (200, 201)]
            check(statuses == [200] * 24 + [201] * 24, f"each run once new, once known: {statuses} {odd}")
            check(hall.table() == other.table(), "both halls give the same table")
            check(request(hall.url + "/api/table.hig")[1] == request(other.url + "/api/table.hig")[1],
                  "and the same score file")
            # The database away: requests fail cleanly, then the hall reconnects.
            pg.stop()
            status, _ = hall.submit(bodies[0])
            check(status == 503 and request(hall.url + "/api/table")[0] == 503, "the database away: 503")
            pg.start()
            status = 0
            for _ in range(20):
                status = request(hall.url + "/api/table")[0]
                if status == 200:
                    break
                time.sleep(0.2)
            check(status == 200 and hall.table() == other.table(), "the hall reconnects when the database is back")
        else:
            # --- Other data files: the stored run does not replay. ---
            other_data = os.path.join(a.work, "other-data")
            shutil.copytree(a.data, other_data)
            with open(os.path.join(other_data, "VUTS2.PIC"), "r+b") as f:
                f.seek(100)
                b = f.read(1)
                f.seek(100)
                f.write(bytes([b[0] ^ 0x10]))
            other = Hall(a.hall, "sqlite:" + os.path.join(a.work, "other.db"), other_data, a.work, "other")
            halls.append(other)
            status, answer = other.submit(catch)
            check(status == 422 and "not those of the recorded run" in answer.get("error", ""),
                  f"a run made with other data files is refused: {status} {answer}")
            # The site beside the hall: "/" the table, "/?watch=ID" the game's page.
            site = os.path.join(a.work, "site")
            os.makedirs(os.path.join(site, "game"))
            with open(os.path.join(site, "index.html"), "w") as f:
                f.write("the game's page")
            with open(os.path.join(site, "game", "vostek.wasm"), "wb") as f:
                f.write(b"\0asm")
            with open(os.path.join(a.work, "secret.txt"), "w") as f:
                f.write("not the site's")
            os.symlink(os.path.join(a.work, "secret.txt"), os.path.join(site, "out.txt"))
            with_site = Hall(a.hall, db, a.data, a.work, "site", ["--site", site])
            halls.append(with_site)
            check(b"Hallen" in request(with_site.url + "/")[1]
                  and request(with_site.url + "/?watch=" + run_id)[1] == b"the game's page"
                  and request(with_site.url + "/?play")[1] == b"the game's page",
                  "with --site: the table at /, the game at /?watch=ID and /?play")
            with urllib.request.urlopen(with_site.url + "/game/vostek.wasm") as r:
                check(r.headers["Content-Type"] == "application/wasm" and r.read() == b"\0asm",
                      "a site file with its type")
            for path in ["/out.txt", "/../secret.txt", "/game/..%2f..%2fsecret.txt", "/%2e%2e/secret.txt"]:
                status, body = request(with_site.url + path)
                check(status == 404 and b"not the site's" not in body, f"nothing outside the site: {path} {status}")
            # The operator hides a run; the table closes up.
            hidden = subprocess.run([a.hall, "hide", run_id, "--db", db], capture_output=True, text=True)
            check(hidden.returncode == 0 and run_id not in [t["run"] for t in hall.table()]
                  and request(hall.url + "/api/runs/" + run_id)[0] == 404, "vostek-hall hide takes a run out")
            # ... and no copy brings it back.
            table = hall.table()
            with open(runs[0][0], "rb") as f:
                hidden_run = f.read()
            for what, body in [("as it was", hidden_run),
                               ("packed otherwise", copy_of(a.runs, runs[0][0], "recompress", a.work)[1])]:
                status, answer = hall.submit(body)
                check(status == 200 and answer.get("message") == "already in the hall"
                      and all(p["place"] == 0 for p in answer["places"]) and hall.table() == table,
                      f"a hidden run sent again {what} stays hidden: {status} {answer}")
            # A rate limit per address.
            limited = Hall(a.hall, "sqlite:" + os.path.join(a.work, "limited.db"), a.data, a.work, "limited",
                           ["--rate", "0.1", "--burst", "3"])
            halls.append(limited)
            statuses = [limited.submit(b"junk")[0] for _ in range(5)]
            check(statuses == [422, 422, 422, 429, 429], f"a fourth submission at once is too many: {statuses}")
            other_checks(a, halls)
            picture_queue_checks(a, halls)
            old_facts_checks(a, halls)
    finally:
        for h in halls:
            h.stop()
        if pg:
            pg.remove()
    if failures:
        print(f"{len(failures)} failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
