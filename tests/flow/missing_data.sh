#!/usr/bin/env bash
# Runs the game in an empty folder: the first data file it opens is missing.
# --no-wait: the report is not held in the window until a key.
# Also with standard output going to a pipe that nobody reads.
set -u
game=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
"$game" --no-wait </dev/null >out.txt 2>err.txt
code=$?
if [[ $code -ne 255 ]]; then
  echo "exit code $code, expected 255"; cat err.txt; exit 1
fi
# CR LF, the report line, CR LF; nothing else (no key prompt when redirected).
if ! printf '\r\nFile not found in module VUTS22   at address ' | cmp -s -n 47 - out.txt; then
  echo "unexpected report:"; od -c out.txt | head; exit 1
fi
if ! grep -aqE '^File not found in module VUTS22   at address [0-9A-F]{4}:[0-9A-F]{4}'$'\r''$' out.txt; then
  echo "bad address form:"; od -c out.txt | head; exit 1
fi
if [[ $(wc -c <out.txt) -ne 58 ]] || grep -aq 'Hit any key' out.txt; then
  echo "unexpected extra output:"; od -c out.txt | head; exit 1
fi
echo "report ok"

# Standard output that nobody reads: the report meets a closed pipe. The game
# goes on without it and still ends with 255, never by SIGPIPE (141).
"$game" --no-wait </dev/null 2>err.txt | true
code=${PIPESTATUS[0]}
if [[ $code -ne 255 ]]; then
  echo "piped to true: exit code $code, expected 255"; cat err.txt; exit 1
fi
# The same with the reading end surely closed before the game writes.
code=$(python3 - "$game" <<'PY'
import os, subprocess, sys
r, w = os.pipe()
os.close(r)
p = subprocess.run([sys.argv[1], "--no-wait"], stdin=subprocess.DEVNULL, stdout=w, stderr=subprocess.DEVNULL)
print(p.returncode)
PY
)
if [[ $code != 255 ]]; then
  echo "closed pipe: exit code $code, expected 255 (negative: killed by that signal)"; exit 1
fi
echo "closed standard output ok"
