#!/usr/bin/env python3
"""The score file's save, as the real binary makes it, traced with strace: the
new table goes into a new file beside the old one, is flushed to the disk, and
only then renamed over the old one, after which the folder is flushed too; the
old file is never written. A stored run with a name entry is replayed (its save
lands in the replay's own folder) so that no window is needed.
Usage: save_order.py VOSTEK_BINARY GAME_DATA_DIR RECORDING WORK_DIR
Exit code 77: skipped (no strace)."""

import os
import re
import shutil
import subprocess
import sys

binary, data, recording, work = (os.path.abspath(a) for a in sys.argv[1:5])
if shutil.which("strace") is None:
    print("skipped: strace is not installed")
    sys.exit(77)
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
for name in os.listdir(data):
    if name.endswith(".PIC"):
        shutil.copy(os.path.join(data, name), work)
trace = os.path.join(work, "trace.txt")
calls = "openat,write,pwrite64,writev,fsync,fdatasync,close,rename,renameat,renameat2"
# A sanitizer build's leak check cannot run under a tracer: it is left out here.
env = dict(os.environ, ASAN_OPTIONS=(os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":"))
run = subprocess.run(["strace", "-f", "-qq", "-e", "trace=" + calls, "-o", trace, binary, "--replay", recording],
                     cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=120, env=env)
if run.returncode != 0:
    sys.exit(f"FAIL: the replay ended with {run.returncode}: {run.stderr}")

line_form = re.compile(r'^\d+ +(\w+)\((.*)\) += (-?\d+)')
events = []  # (call, args, result)
for line in open(trace, encoding="utf-8", errors="replace"):
    m = line_form.match(line)
    if m:
        events.append((m[1], m[2], int(m[3])))


def first(pred, start=0):
    for i in range(start, len(events)):
        if pred(*events[i]):
            return i
    return None


def fd_of(args):
    return int(args.split(",", 1)[0])


new_name = re.compile(r'"([^"]*/)\.vut\.HIG-[A-Za-z0-9]{6}"')
opened = first(lambda c, a, r: c == "openat" and new_name.search(a) and "O_CREAT" in a and "O_EXCL" in a and r >= 0)
if opened is None:
    sys.exit("FAIL: the save made no new file beside the score file")
new_fd = events[opened][2]
folder = new_name.search(events[opened][1])[1]
new_path = re.search(r'"([^"]*)"', events[opened][1])[1]
target = folder + "vut.HIG"


def on(fd, *names):
    return lambda c, a, r: c in names and a and a.split(",", 1)[0].strip().isdigit() and fd_of(a) == fd


closed = first(on(new_fd, "close"), opened + 1)
written = [i for i in range(opened + 1, closed) if events[i][0] in ("write", "pwrite64", "writev") and
           fd_of(events[i][1]) == new_fd]
flushed = first(on(new_fd, "fsync", "fdatasync"), opened + 1)
renamed = first(lambda c, a, r: c.startswith("rename") and f'"{new_path}"' in a and f'"{target}"' in a and r == 0,
                opened + 1)
folder_opened = first(lambda c, a, r: c == "openat" and f'"{folder.rstrip("/")}"' in a and "O_DIRECTORY" in a and
                      r >= 0, renamed + 1 if renamed is not None else len(events))
folder_flushed = None if folder_opened is None else first(on(events[folder_opened][2], "fsync"), folder_opened + 1)

steps = [("the new file is written", bool(written) and sum(events[i][2] for i in written) >= 1720),
         ("then flushed to the disk", flushed is not None and written and flushed > max(written) and flushed < closed),
         ("then renamed over the score file", renamed is not None and flushed is not None and renamed > flushed),
         ("then the folder is flushed", folder_flushed is not None)]
for what, ok in steps:
    print(("ok: " if ok else "FAIL: ") + what)
# The old file's descriptors are never written during the save.
old_fds = {r for c, a, r in events[:opened] if c == "openat" and f'"{target}"' in a and "O_RDWR" in a and r >= 0}
stray = [e for e in events[opened:renamed or len(events)] if e[0] in ("write", "pwrite64", "writev") and
         fd_of(e[1]) in old_fds and fd_of(e[1]) != new_fd]
print(("ok: " if not stray else "FAIL: ") + "the old score file is not written in place")
sys.exit(0 if all(ok for _, ok in steps) and not stray else 1)
