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

if [[ ${1:-} != --inside ]]; then
  for tool in xvfb-run xdotool import convert python3 chattr; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
  exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1024x768x24" bash "$0" --inside "$@"
fi
shift
binary=$(realpath "$1")
data=$2
work=$3
rm -rf "$work"
mkdir -p "$work/game"
score="$work/game/vut.HIG"

game=""
cleanup() {
  [[ -n $game ]] && kill -9 "$game" 2>/dev/null || true
  chattr -i "$score" 2>/dev/null || true
  chmod 644 "$score" 2>/dev/null || true
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

shopt -s nullglob
files=("$data"/*.PIC)
if ((${#files[@]} < 7)); then
  echo "skipped: no game data in $data"
  exit 77
fi
cp "${files[@]}" "$work/game/"

# A table of high scores, so that the short round's result takes no row.
python3 - "$score" <<'PY'
import struct, sys
with open(sys.argv[1], "wb") as f:
    for k in range(1, 11):
        line = f"Seed {k}".ljust(14) + "01-01-1990" + "  " + "  50.0%" + " " + str(9100 - k).rjust(9)
        for ch in line.encode("cp437"):
            f.write(struct.pack("<f", float(ch)))
PY
cp "$score" "$work/before.HIG"
chattr +i "$score" 2>/dev/null || chmod 444 "$score"
if python3 -c "import os, sys; os.close(os.open(sys.argv[1], os.O_RDWR))" "$score" 2>/dev/null; then
  echo "skipped: no way to refuse writing here"
  exit 77
fi

find_window() {
  local id=""
  for _ in $(seq 150); do
    id=$(xdotool search --name '^Vostek$' 2>/dev/null | head -n 1 || true)
    [[ -n $id ]] && break
    kill -0 "$game" 2>/dev/null || fail "the game ended before its window appeared: $(cat "$work/stderr.txt")"
    sleep 0.1
  done
  [[ -n $id ]] || fail "no window named Vostek"
  echo "$id"
}
press() {
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  xdotool key --delay 60 "$@"
}
# The text screens show only greys; the title and the round are in colour.
is_text_screen() {
  import -window "$wid" "$work/screen.png"
  python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) == 0 else 1)" \
    "$(convert "$work/screen.png" -colorspace HSL -channel G -separate +channel -format '%[fx:maxima]' info:)"
}

cd "$work/game"
"$binary" </dev/null >"$work/stdout.txt" 2>"$work/stderr.txt" &
game=$!
wid=$(find_window)
sleep 2
press Return
# Enter until the round has ended and the results (a text screen) ask their question.
results=""
for _ in $(seq 150); do
  sleep 1
  kill -0 "$game" 2>/dev/null || fail "the game ended during the round: $(cat "$work/stdout.txt" "$work/stderr.txt")"
  if is_text_screen; then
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
status=0
wait "$game" || status=$?
game=""
[[ $status -eq 255 ]] || fail "exit code $status, expected 255: $(cat "$work/stderr.txt")"
python3 - "$work/stdout.txt" <<'PY' || fail "unexpected report: $(od -c "$work/stdout.txt" | head)"
import re, sys
out = open(sys.argv[1], "rb").read()
sys.exit(0 if re.fullmatch(rb"\r\nPath/File access error in module VUTS22   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n", out) else 1)
PY
cmp -s "$score" "$work/before.HIG" || fail "the score file changed"
echo "ok: Path/File access error, exit code 255, the score file unchanged"
