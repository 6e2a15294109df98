#!/usr/bin/env bash
# The real binary under Xvfb with a score file that may be read but not written:
# the table loads, a round is played (nobody shoots, so a ground target reaches
# the gun), N at the question, and the save at the farewell ends the game with
#   Path/File access error in module VUTS22   at address XXXX:XXXX
# on standard output and exit code 255; the file is left byte for byte.
#
# Usage: read_only_save.sh VOSTEK_BINARY GAME_DATA_DIR WORK_DIR
# Exit 77 (skipped) when a tool or the data is missing, or when nothing here can
# refuse writing (root on a file system without the immutable attribute).
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/window_lib.sh"
run_under_xvfb 1024x768x24 xdotool import convert python3 chattr -- "$@"
game_test_args "$@"
mkdir -p "$work/game"
score="$work/game/vut.HIG"

cleanup() {
  kill_tracked
  chattr -i "$score" 2>/dev/null || true
  chmod 644 "$score" 2>/dev/null || true
}
trap cleanup EXIT

find_game_data "$data" || skip "no game data in $data"
cp "${files[@]}" "$work/game/"

# A table of high scores, so that the short round's result takes no row.
seed_scores "$score" 9099
cp "$score" "$work/before.HIG"
chattr +i "$score" 2>/dev/null || chmod 444 "$score"
if python3 -c "import os, sys; os.close(os.open(sys.argv[1], os.O_RDWR))" "$score" 2>/dev/null; then
  skip "no way to refuse writing here"
fi

cd "$work/game"
"$binary" </dev/null >"$work/stdout.txt" 2>"$work/stderr.txt" &
game=$!
track "$game"
wid=$(find_window "$game" 15 "$work/stderr.txt")
sleep 2
press Return
# Enter until the round has ended and the results (a text screen) ask their question.
results=""
for _ in $(seq 150); do
  sleep 1
  kill -0 "$game" 2>/dev/null || fail "the game ended during the round: $(cat "$work/stdout.txt" "$work/stderr.txt")"
  shot "$wid" screen.png >/dev/null
  if is_text_screen "$work/screen.png"; then
    results=yes
    break
  fi
  press Return
done
[[ -n $results ]] || fail "the round did not end"
sleep 1
press n
# The game ends by itself; should the report wait in the window, a key ends it.
for i in $(seq 100); do
  kill -0 "$game" 2>/dev/null || break
  ((i % 20 == 0)) && press Return
  sleep 0.1
done
reap "$game"
[[ $status -eq 255 ]] || fail "exit code $status, expected 255: $(cat "$work/stderr.txt")"
python3 - "$work/stdout.txt" <<'PY' || fail "unexpected report: $(od -c "$work/stdout.txt" | head)"
import re, sys
out = open(sys.argv[1], "rb").read()
sys.exit(0 if re.fullmatch(rb"\r\nPath/File access error in module VUTS22   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n", out) else 1)
PY
cmp -s "$score" "$work/before.HIG" || fail "the score file changed"
echo "ok: Path/File access error, exit code 255, the score file unchanged"
