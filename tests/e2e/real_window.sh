#!/usr/bin/env bash
# A whole game in the real binary's window (Xvfb), played with keys as a person
# sends them: the title, Enter, a little play, the round's end (a ground target
# reaches the gun when nobody shoots it), Enter, the name entry, N, the farewell.
# Then the exit code, the farewell on standard output and the score file.
#
# Usage: real_window.sh VOSTEK_BINARY GAME_DATA_DIR WORK_DIR
#
# The game folder starts with a score table whose ten rows hold scores from
# -9001 down to -9010, so that whatever the short round scores it takes row 1.
# The game's standard output is a pipe that the script fills up before N, so
# that the game, which shows the farewell and then writes it to standard output,
# stands still with the farewell in its window until the script has taken its
# screenshot and reads the pipe.
# Screenshots stay in WORK_DIR. Exit 77 (skipped) when a tool or the data is missing.
set -euo pipefail

if [[ ${1:-} != --inside ]]; then
  for tool in xvfb-run xdotool import convert python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inside "$@"
fi
shift
binary=$(realpath "$1")
data=$2
work=$3
rm -rf "$work"
mkdir -p "$work/game"

fail() {
  echo "FAIL: $*" >&2
  [[ -n ${game:-} ]] && kill -9 "$game" 2>/dev/null
  exit 1
}

shopt -s nullglob
files=("$data"/*.PIC)
if ((${#files[@]} < 7)); then
  echo "skipped: no game data in $data"
  exit 77
fi
cp "${files[@]}" "$work/game/"

# The seeded score table: 43 characters a line, each a little-endian single.
python3 - "$work/game/vut.HIG" <<'PY'
import struct, sys
lines = []
for k in range(1, 11):
    name = f"Seed {k}".ljust(14)
    lines.append(name + "01-01-1990" + "  " + "  50.0%" + " " + str(-9000 - k).rjust(9))
assert all(len(l) == 43 for l in lines)
with open(sys.argv[1], "wb") as f:
    for l in lines:
        for ch in l.encode("cp437"):
            f.write(struct.pack("<f", float(ch)))
PY
cp "$work/game/vut.HIG" "$work/seeded.HIG"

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

screenshot() {
  import -window "$wid" "$work/$1"
  echo "screenshot $work/$1: $(identify -format '%wx%h' "$work/$1")"
}

# Mean brightness and greatest saturation (0-1) of a screenshot.
mean_of() { convert "$1" -colorspace Gray -format '%[fx:mean]' info:; }
saturation_of() { convert "$1" -colorspace HSL -channel G -separate +channel -format '%[fx:maxima]' info:; }
# The text screens show only greys; the title and the round are in colour.
is_text_screen() { python3 -c "import sys; sys.exit(0 if float('$(saturation_of "$1")') == 0 else 1)"; }

press() {
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  xdotool key --delay 60 "$@"
}

cd "$work/game"
mkfifo "$work/stdout.fifo"
exec 3<>"$work/stdout.fifo"  # keeps the pipe open for the game's writes
"$binary" </dev/null >"$work/stdout.fifo" 2>"$work/stderr.txt" &
game=$!
wid=$(find_window)
started=$(date +%s)

# --- The title. ---
sleep 2
screenshot title.png
mean=$(mean_of "$work/title.png")
echo "title: mean brightness $mean"
python3 -c "import sys; sys.exit(0 if float('$mean') > 0.02 else 1)" || fail "the title screen is black"
is_text_screen "$work/title.png" && fail "the title shows no colour"

# --- A round: a few turns and shots, then nobody shoots the ground targets. ---
press Return
sleep 1.5
press Left space Right Right space Left
sleep 0.5
screenshot round.png
is_text_screen "$work/round.png" && fail "the round shows no colour"
kill -0 "$game" 2>/dev/null || fail "the game ended during the round: $(cat "$work/stderr.txt")"

# The round waits for Enter once it has ended; Enter during play is ignored. So
# Enter goes in every moment until the results screen (text, greys only) shows.
results=""
for _ in $(seq 120); do
  press Return
  sleep 0.8
  screenshot results_prompt.png >/dev/null
  if is_text_screen "$work/results_prompt.png"; then
    results=yes
    break
  fi
  kill -0 "$game" 2>/dev/null || fail "the game ended during the round: $(cat "$work/stderr.txt")"
  (($(date +%s) - started < 230)) || break
  sleep 0.7
done
[[ -n $results ]] || fail "the round did not end"
echo "results screen after $(($(date +%s) - started)) s"

# --- The name entry, the table with the new line, N. ---
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool type --delay 80 "Xvfb Player"
press Return
sleep 1
screenshot results_table.png

# Fill the pipe to the brim, so that the farewell's write waits.
python3 - "$work/stdout.fifo" <<'PY'
import os, sys
fd = os.open(sys.argv[1], os.O_WRONLY | os.O_NONBLOCK)
for size in (4096, 1):
    try:
        while True:
            os.write(fd, b"\0" * size)
    except BlockingIOError:
        pass
os.close(fd)
PY
press n
sleep 1.5
kill -0 "$game" 2>/dev/null || fail "the game ended before its farewell could be seen"
screenshot farewell.png
mean=$(mean_of "$work/farewell.png")
echo "farewell: mean brightness $mean"
is_text_screen "$work/farewell.png" || fail "the farewell is not on the text screen"
bright=$(convert "$work/farewell.png" -colorspace Gray -format "%[fx:maxima]" info:)
python3 -c "import sys; sys.exit(0 if float('$bright') > 0.9 else 1)" || fail "the farewell is not bright white"

# Read the pipe (dropping the filler) until the game has ended.
python3 - "$work/stdout.fifo" "$game" "$work/console.txt" <<'PY'
import os, select, sys, time
fifo, pid, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
def running():
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False
fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
data = bytearray()
deadline = time.time() + 20
while time.time() < deadline:
    ready, _, _ = select.select([fd], [], [], 0.2)
    if ready:
        try:
            data += os.read(fd, 65536)
            continue
        except BlockingIOError:
            pass
    if not running():
        break
open(out, "wb").write(bytes(data).replace(b"\0", b""))
PY
for _ in $(seq 100); do
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
exec 3>&-
status=0
wait "$game" || status=$?
game=""
[[ $status -eq 0 ]] || fail "exit code $status, expected 0: $(cat "$work/stderr.txt")"
grep -q "Thanks for using a program from TZR Products." "$work/console.txt" || fail "no farewell on standard output"
grep -q "Alternate E-mail: " "$work/console.txt" || fail "the farewell is not whole"
echo "ok: exit code 0 and the farewell on standard output"

# --- The score file: the new line in row 1, the seeded rows 1 to 9 below it. ---
python3 - "$work/game/vut.HIG" "$work/seeded.HIG" <<'PY'
import datetime, re, struct, sys
def lines(path):
    data = open(path, "rb").read()
    assert len(data) == 1720, f"{path}: {len(data)} bytes"
    codes = [round(v) for (v,) in struct.iter_unpack("<f", data)]
    text = bytes(codes).decode("cp437")
    return [text[43 * i:43 * i + 43] for i in range(10)]
new, seeded = lines(sys.argv[1]), lines(sys.argv[2])
line = new[0]
today = datetime.date.today()
days = {d.strftime("%d-%m-%Y") for d in (today, today - datetime.timedelta(days=1))}
assert line[:14] == "Xvfb Player   ", repr(line)
assert line[14:24] in days, repr(line)
assert line[24:26] == "  ", repr(line)
assert re.fullmatch(r" *\d+\.\d%", line[26:33]) and len(line[26:33]) == 7, repr(line)
assert line[33] == " ", repr(line)
assert re.fullmatch(r" *[ -]\d+", line[34:43]), repr(line)
assert new[1:] == seeded[:9], "the old rows did not move down by one"
print("score file: new row 1 is", repr(line))
PY
echo "ok: the score file holds the new line in row 1 and the old rows 1 to 9 below it"
