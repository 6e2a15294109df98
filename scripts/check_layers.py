#!/usr/bin/env python3
"""Checks that the source folders include each other in one direction only:
no folder includes a folder that includes it (directly or through others),
only backends/sdl includes SDL's headers, and the game's folders (flow,
round, results) include only each other and platform/: never a backend, nor
the program around the game. Tests and benchmarks may include anything. Prints the offending includes and exits 1 when there are any.
Usage: scripts/check_layers.py [ROOT]"""

import os
import re
import subprocess
import sys
from collections import defaultdict

root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
files = subprocess.run(["git", "-C", root, "ls-files", "*.cpp", "*.h"], check=True,
                       capture_output=True, text=True).stdout.split()
include = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
game_folders = ("flow", "round", "results")
game_may_include = game_folders + ("platform",)
edges = defaultdict(dict)  # folder -> included folder -> one example "file:line"
problems = []
for f in files:
    if f.startswith(("tests/", "bench/")):
        continue
    folder = os.path.dirname(f)
    with open(os.path.join(root, f), encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            m = include.match(line)
            if not m:
                continue
            kind, name = m.groups()
            if kind == "<" and name.startswith("SDL") and folder != "backends/sdl":
                problems.append(f"{f}:{number}: includes SDL outside backends/sdl")
            if kind == '"':
                target = os.path.dirname(name)
                if folder in game_folders and target and target.split("/")[0] not in game_may_include:
                    problems.append(f"{f}:{number}: the game's folder {folder} includes {target}")
                if target and target != folder:
                    edges[folder].setdefault(target, f"{f}:{number}")


def reaches(start, goal):
    seen, todo = set(), [start]
    while todo:
        here = todo.pop()
        if here == goal:
            return True
        if here not in seen:
            seen.add(here)
            todo.extend(edges.get(here, {}))
    return False


for folder, targets in sorted(edges.items()):
    for target, where in sorted(targets.items()):
        if reaches(target, folder):
            problems.append(f"{where}: {folder} includes {target}, which includes {folder}")

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
