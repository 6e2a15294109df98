#!/usr/bin/env python3
"""The hall's fault runs, on 127.0.0.1 (not part of the suite; a few minutes):
  kill     the hall killed with SIGKILL in the middle of 1000 submissions: after
           the restart every run answered 201 is stored with its place, none twice
  pg       PostgreSQL restarted under load: requests fail with 503 meanwhile, the
           hall reconnects, nothing is lost or doubled
  full     the disk full under SQLite (a 1 MiB tmpfs in a mount namespace of its
           own; needs root): answers 503, the table stays readable and intact
Usage: bench/hall_faults.py BUILD_DIR [kill|pg|full ...]   (all three by default)"""

import concurrent.futures
import http.client
import os
import signal
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "hall"))
from hall_server_test import Hall, Postgres, request  # noqa: E402

build = os.path.abspath(sys.argv[1])
which = sys.argv[2:] or ["kill", "pg", "full"]
hall_bin = os.path.join(build, "hall", "vostek-hall")
data = os.path.join(build, "game")
count = 1000
runs_dir = os.path.join(build, "bench", f"hall-plays-{count}")
if not os.path.exists(os.path.join(runs_dir, f"run-{count - 1}.vrec")):
    os.makedirs(runs_dir, exist_ok=True)
    subprocess.run([os.path.join(build, "tests", "hall", "hall_runs"), "many", data, runs_dir, str(count)], check=True)
bodies = [open(os.path.join(runs_dir, f"run-{i}.vrec"), "rb").read() for i in range(count)]
problems = []


def say(ok, what):
    print(("ok: " if ok else "FAIL: ") + what, flush=True)
    if not ok:
        problems.append(what)


def post(url, body):
    host, port = url.split("//")[1].split(":")
    try:
        c = http.client.HTTPConnection(host, int(port), timeout=30)
        c.request("POST", "/api/runs", body, {"Content-Type": "application/vnd.vostek.run"})
        r = c.getresponse()
        answer = r.read()
        c.close()
        return r.status, answer
    except OSError as e:
        return type(e).__name__, b""


def submit_all(url, indexes, during=None, at=None):
    """Posts the runs over 8 connections; calls `during` once `at` answers are in."""
    answers, done = {}, [0]
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        futures = {pool.submit(post, url, bodies[i]): i for i in indexes}
        for f in concurrent.futures.as_completed(futures):
            answers[futures[f]] = f.result()
            done[0] += 1
            if during and done[0] == at:
                during()
    return answers


def stored(url, i):
    import hashlib
    return request(url + "/api/runs/" + hashlib.sha256(bodies[i]).hexdigest())[0] == 200


def sqlite_counts(db):
    out = subprocess.run(["sqlite3", db, "SELECT count(*) FROM runs; SELECT count(*) FROM results;"
                          "SELECT count(*) FROM (SELECT run_id FROM results GROUP BY run_id, round HAVING count(*) > 1);"
                          "PRAGMA integrity_check;"], capture_output=True, text=True, check=True).stdout.split()
    return int(out[0]), int(out[1]), int(out[2]), out[3]


def kill_run(work):
    db = os.path.join(work, "kill.db")
    hall = Hall(hall_bin, "sqlite:" + db, data, work, "kill")
    answers = submit_all(hall.url, range(count), during=lambda: hall.proc.send_signal(signal.SIGKILL), at=400)
    hall.proc.wait()
    created = [i for i, (s, _) in answers.items() if s == 201]
    failed = [i for i, (s, _) in answers.items() if s not in (200, 201)]
    print(f"  before the kill: {len(created)} answered 201, {len(failed)} without an answer", flush=True)
    hall = Hall(hall_bin, "sqlite:" + db, data, work, "kill-again")
    try:
        say(all(stored(hall.url, i) for i in created), f"all {len(created)} runs answered 201 are stored")
        runs, results, doubled, integrity = sqlite_counts(db)
        say(runs == results and doubled == 0 and integrity == "ok",
            f"each stored run has its place once ({runs} runs, {results} places, {doubled} doubled, {integrity})")
        again = submit_all(hall.url, range(count))
        say(all(again[i][0] == 200 for i in created) and all(again[i][0] in (200, 201) for i in range(count)),
            "sent again: the stored runs are known, the rest are taken")
        runs, results, doubled, _ = sqlite_counts(db)
        say(runs == count and results == count and doubled == 0, f"then all {count} are stored once")
    finally:
        hall.stop()


def pg_run(work):
    pg = Postgres()
    hall = None
    try:
        hall = Hall(hall_bin, pg.url(), data, work, "pg")

        def restart():
            pg.stop()
            time.sleep(0.5)
            pg.start()

        answers = submit_all(hall.url, range(600), during=restart, at=200)
        statuses = {}
        for s, _ in answers.values():
            statuses[s] = statuses.get(s, 0) + 1
        print(f"  answers during the restart: {statuses}", flush=True)
        say(set(statuses) <= {201, 503}, "only 201 or 503 while PostgreSQL restarts")
        created = [i for i, (s, _) in answers.items() if s == 201]
        say(all(stored(hall.url, i) for i in created), f"all {len(created)} runs answered 201 are stored")
        again = submit_all(hall.url, range(600))
        say(all(again[i][0] == 200 for i in created) and all(s in (200, 201) for s, _ in again.values()),
            "after it: the hall reconnected, the stored runs are known, the rest taken")
    finally:
        if hall:
            hall.stop()
        pg.remove()


def full_run(work):
    if os.geteuid() != 0:
        print("skipped: the full disk needs root (a tmpfs in a mount namespace of its own)")
        return
    disk = os.path.join(work, "disk")
    os.makedirs(disk)
    log = os.path.join(work, "full.log")
    # The tmpfs exists only in the namespace of this shell: gone when it ends.
    script = f"""
mount -t tmpfs -o size=1m tmpfs {disk} || exit 1
{hall_bin} --listen 127.0.0.1:0 --db sqlite:{disk}/hall.db --data {data} --rate 0 2>{log} &
echo $! >{work}/full.pid
wait
sqlite3 {disk}/hall.db 'PRAGMA integrity_check; SELECT count(*) FROM runs;' >{work}/full.check
"""
    shell = subprocess.Popen(["unshare", "-m", "--propagation", "private", "bash", "-c", script])
    import re
    url = None
    for _ in range(100):
        if os.path.exists(log):
            m = re.search(r"serving on (http://127\.0\.0\.1:\d+)/", open(log).read())
            if m:
                url = m.group(1)
                break
        time.sleep(0.05)
    try:
        statuses, table_before = {}, None
        for i in range(count):
            s, _ = post(url, bodies[i])
            statuses[s] = statuses.get(s, 0) + 1
            if s == 503:
                if table_before is None:
                    table_before = request(url + "/api/table")[1]
                if statuses[503] >= 20:
                    break
        print(f"  answers until the disk was full: {statuses}", flush=True)
        say(statuses.get(503, 0) > 0 and set(statuses) <= {201, 503}, "a full disk: 503, nothing else")
        status, table = request(url + "/api/table")
        say(status == 200 and table == table_before, "the table is still read, unchanged")
    finally:
        os.kill(int(open(os.path.join(work, "full.pid")).read()), signal.SIGTERM)
        shell.wait(20)
    check = open(os.path.join(work, "full.check")).read().split()
    say(check[:1] == ["ok"] and int(check[1]) == statuses.get(201, 0),
        f"the file is intact and holds the {statuses.get(201, 0)} runs answered 201: {check}")


with tempfile.TemporaryDirectory() as work:
    os.chmod(work, 0o755)
    for name in which:
        print(f"--- {name}", flush=True)
        {"kill": kill_run, "pg": pg_run, "full": full_run}[name](work)
print(f"{len(problems)} problems" if problems else "all fault runs as they should be")
sys.exit(1 if problems else 0)
