#!/usr/bin/env python3
"""--write-scores killed at every system call of its save: the real binary
replays a stored run with --write-scores under strace, which sends SIGKILL at
the n-th call of one kind (strace -e inject=NAME:signal=SIGKILL:when=N), for
every call from the save's first touch of the folder's vut.HIG to the end. After
each kill the score file is byte for byte the old one or the new one, never
shorter; the next save that completes removes the hidden files left behind.

Usage: write_scores_kill.py VOSTEK_BINARY GAME_DATA_DIR RECORDING WORK_DIR
"""
import os
import re
import shutil
import subprocess
import sys

binary, data, recording, work = (os.path.abspath(a) for a in sys.argv[1:5])
if shutil.which("strace") is None:
    print("strace is not installed")
    sys.exit(77)
names = ["VUTTRO0.PIC", "VUTTRO1.PIC", "VUTTRO2.PIC", "VUTTRO3.PIC", "VUTTRO4.PIC", "VUTS20.PIC", "VUTS2.PIC"]
if not all(os.path.isfile(os.path.join(data, n)) for n in names):
    print(f"no game data in {data}")
    sys.exit(77)

shutil.rmtree(work, ignore_errors=True)
game = os.path.join(work, "game")
temp = os.path.join(work, "tmp")
os.makedirs(game)
os.makedirs(temp)
for n in names:
    shutil.copy(os.path.join(data, n), game)
# The old table: lines of another table, and a tail that every save keeps.
old = bytes((i * 7) % 251 for i in range(1720)) + b"a tail after the table"
env = dict(os.environ, TMPDIR=temp)
command = [binary, "--replay", recording, "--write-scores"]


def reset():
    for entry in os.listdir(game):
        if entry not in names:
            os.remove(os.path.join(game, entry))
    with open(os.path.join(game, "vut.HIG"), "wb") as f:
        f.write(old)


def run(prefix):
    return subprocess.run(prefix + command, cwd=game, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=60)


reset()
clean = run([])
assert clean.returncode == 0, clean.stderr
new = open(os.path.join(game, "vut.HIG"), "rb").read()
assert new != old and len(new) == len(old), "the replay's save gave no new table with the old tail"

# Every call of the run, in order, with its kind: those from the save's first
# touch of the folder's score file on are the ones to stop at.
reset()
log = os.path.join(work, "strace.log")
traced = run(["strace", "-qq", "-o", log])
assert traced.returncode == 0, traced.stderr
calls = []
for line in open(log):
    m = re.match(r"(?:\d+ +)?(\w+)\(", line)
    if m and "resumed>" not in line:
        calls.append((m.group(1), line))
start = next(i for i, (_, line) in enumerate(calls) if '"./vut.HIG"' in line)
seen = {}
points = []
for i, (name, _) in enumerate(calls):
    seen[name] = seen.get(name, 0) + 1
    if i >= start and name not in ("exit_group", "exit"):
        points.append((name, seen[name]))

failures = 0
outcomes = {"old": 0, "new": 0}
for name, n in points:
    reset()
    run(["strace", "-qq", "-o", "/dev/null", "-e", f"trace={name}", "-e", f"inject={name}:signal=SIGKILL:when={n}"])
    now = open(os.path.join(game, "vut.HIG"), "rb").read()
    if now == old:
        outcomes["old"] += 1
    elif now == new:
        outcomes["new"] += 1
    else:
        failures += 1
        print(f"FAIL: killed at {name} #{n}: vut.HIG is {len(now)} bytes, neither the old nor the new table")

# What the kills left behind is removed by the next save that completes.
stale = os.path.join(game, ".vut.HIG-Ab12Cd")
with open(stale, "wb") as f:
    f.write(b"half a save")
os.utime(stale, (1, 1))
run([])
left = [e for e in os.listdir(game) if e.startswith(".vut.HIG-")]
if left:
    failures += 1
    print(f"FAIL: hidden files left after a completed save: {left}")

print(f"{len(points)} kills in the save: {outcomes['old']} left the old table, {outcomes['new']} the new one")
sys.exit(1 if failures else 0)
