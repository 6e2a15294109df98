#!/usr/bin/env bash
# Whole games in the real binary's window (Xvfb), played with keys as a person
# sends them. First, in a folder without data files and with output redirected,
# the error report stays in the window until a key, then exit code 255. Then two
# runs in one game folder:
#  1. The title, Enter, a little play, the round's end (a ground target reaches
#     the gun when nobody shoots it), Enter, the name entry: ø, Space held for
#     half a second, b. Then N: the farewell stays in the window until a key,
#     then exit code 0, the farewell on standard output; a moment into the
#     wait a hint says that a key closes the window. The score file holds
#     the name with ø as code 155 and as many blanks as the game's own key
#     repeat makes in that half second (250 ms, then 30 a second), although the
#     X server repeats after 200 ms at 10 a second (set for this X server only).
#  2. Another round, a name entered, and the window closed at the play-again
#     question: exit code 0 and the name saved in the table.
#
# Usage: real_window.sh VOSTEK_BINARY GAME_DATA_DIR WORK_DIR
#
# The game folder starts with a score table whose ten rows hold scores from
# -9001 down to -9010, so that whatever a short round scores it takes row 1.
# Screenshots stay in WORK_DIR. Exit 77 (skipped) when a tool or the data is missing.
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/window_lib.sh"
run_under_xvfb 1024x768x24 xdotool xset import convert python3 -- "$@"
game_test_args "$@"
mkdir -p "$work/game"
# Never the player's own game folder, whatever folder the game picks.
export XDG_DATA_HOME="$work/xdg"

# Holds a key in window $1 (keysym $2) for $3 ms: pressed and released through
# XTest, and meanwhile repeated as an X server repeats a held key for a client
# (more KeyPress events, no release), after $4 ms every $5 ms. Xvfb itself sends
# SDL no repeats for a key held through XTest, so the script sends them.
hold_key() {
  python3 - "$@" <<'PY'
import ctypes, sys, time
x = ctypes.cdll.LoadLibrary("libX11.so.6")
xt = ctypes.cdll.LoadLibrary("libXtst.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
xt.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
class KeyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("root", ctypes.c_ulong),
                ("subwindow", ctypes.c_ulong), ("time", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("x_root", ctypes.c_int), ("y_root", ctypes.c_int), ("state", ctypes.c_uint),
                ("keycode", ctypes.c_uint), ("same_screen", ctypes.c_int)]
class Event(ctypes.Union):
    _fields_ = [("xkey", KeyEvent), ("pad", ctypes.c_long * 24)]
window, keysym = int(sys.argv[1]), int(sys.argv[2], 0)
hold, delay, interval = (float(a) / 1000 for a in sys.argv[3:6])
d = x.XOpenDisplay(None)
code = x.XKeysymToKeycode(d, keysym)
xt.XTestFakeKeyEvent(d, code, 1, 0)
x.XFlush(d)
start = time.monotonic()
t, repeats = delay, 0
while t < hold:
    time.sleep(max(0.0, start + t - time.monotonic()))
    e = Event()
    e.xkey.type = 2  # KeyPress
    e.xkey.window = window
    e.xkey.root = x.XDefaultRootWindow(d)
    e.xkey.keycode = code
    e.xkey.same_screen = 1
    x.XSendEvent(d, window, 1, 1, ctypes.byref(e))  # KeyPressMask
    x.XFlush(d)
    repeats += 1
    t += interval
time.sleep(max(0.0, start + hold - time.monotonic()))
xt.XTestFakeKeyEvent(d, code, 0, 0)
x.XFlush(d)
print(f"key held {(time.monotonic() - start) * 1000:.0f} ms with {repeats} X server repeats")
PY
}

find_game_data "$data" || skip "no game data in $data"
cp "${files[@]}" "$work/game/"

# The score table described above: -9001 down to -9010.
seed_scores "$work/game/vut.HIG" -9001
cp "$work/game/vut.HIG" "$work/seeded.HIG"

# The X server's own key repeat, unlike the game's: after 200 ms, 10 a second.
# (Xvfb takes it only through XKB; xset r rate leaves its XKB controls alone.)
xset r rate 200 10
python3 - <<'PY'
import ctypes
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XkbSetAutoRepeatRate.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint, ctypes.c_uint]
x.XkbGetAutoRepeatRate.argtypes = [ctypes.c_void_p, ctypes.c_uint] + [ctypes.POINTER(ctypes.c_uint)] * 2
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
d = x.XOpenDisplay(None)
x.XkbSetAutoRepeatRate(d, 0x100, 200, 100)  # XkbUseCoreKbd; delay and interval in ms
x.XSync(d, 0)
delay, interval = ctypes.c_uint(), ctypes.c_uint()
x.XkbGetAutoRepeatRate(d, 0x100, ctypes.byref(delay), ctypes.byref(interval))
assert (delay.value, interval.value) == (200, 100), (delay.value, interval.value)
print(f"X server key repeat: after {delay.value} ms, every {interval.value} ms")
PY

# Starts the game in its folder; its standard output goes to $work/$1.
start_game() {
  (cd "$work/game" && exec "$binary" </dev/null >"$work/$1" 2>"$work/stderr.txt") &
  game=$!
  track "$game"
  wid=$(find_window "$game" 30 "$work/stderr.txt")
  started=$(date +%s)
}

# Enter at the title, a little play, then Enter until the results screen shows.
play_round() {
  sleep 2
  press Return
  sleep 1.5
  press Left space Right Right space Left
  sleep 0.5
  shot "$wid" "round$1.png"
  is_text_screen "$work/round$1.png" && fail "the round shows no colour"
  enter_until_results 120 0.7 "$work/stderr.txt"
  sleep 0.5
}

# === Run 0: no data files, output redirected: the report stays until a key. ===
mkdir -p "$work/empty"
(cd "$work/empty" && exec "$binary" </dev/null >"$work/report.txt" 2>"$work/stderr.txt") &
game=$!
track "$game"
wid=$(find_window "$game" 30 "$work/stderr.txt")
sleep 2
kill -0 "$game" 2>/dev/null || fail "the report did not stay in the window"
shot "$wid" report.png
press space
wait_exit "$game" 10
[[ $status -eq 255 ]] || fail "exit code $status after the report, expected 255"
# CR LF, the report line with its address, CR LF: 58 bytes, nothing more.
printf '\r\nFile not found in module VUTS22   at address ' | cmp -s -n 47 - "$work/report.txt" &&
  [[ $(wc -c <"$work/report.txt") -eq 58 ]] || fail "standard output is not the report alone: $(od -c "$work/report.txt")"
echo "ok: run 0: the report stayed in the window until a key, exit code 255, standard output the 58 bytes of the report"

# === Run 1: the title, a round, ø and a held Space in the name, N, the farewell. ===
start_game console.txt
wait_title "$wid" title.png 20 "mean > 0.02" || true
shot "$wid" title.png
read -r mean _ < <(brightness "$work/title.png")
echo "title: mean brightness $mean"
python3 -c "import sys; sys.exit(0 if float('$mean') > 0.02 else 1)" || fail "the title screen is black"
is_text_screen "$work/title.png" && fail "the title shows no colour"
# (play_round presses the title's Enter after its own pause.)
play_round 1

type_text "ø"
hold_key "$wid" 0x20 400 200 100  # Space
type_text "b"
sleep 0.3
shot "$wid" name_entry.png
press Return
sleep 1
shot "$wid" results_table.png
press n
sleep 1.5
kill -0 "$game" 2>/dev/null || fail "the game ended before its farewell could be seen"
shot "$wid" farewell.png
is_text_screen "$work/farewell.png" || fail "the farewell is not on the text screen"
read -r _ bright < <(brightness "$work/farewell.png")
python3 -c "import sys; sys.exit(0 if float('$bright') > 0.9 else 1)" || fail "the farewell is not bright white"
# The farewell stays: still there seconds later, until a key; a moment into the
# wait the hint that a key closes the window shows below it.
hinted=""
for _ in $(seq 20); do
  sleep 0.5
  kill -0 "$game" 2>/dev/null || fail "the farewell did not stay in the window"
  shot "$wid" farewell_later.png >/dev/null
  read -r _ hint < <(brightness "$work/farewell_later.png" "40%x6%+30%+93%")
  if python3 -c "import sys; sys.exit(0 if float('$hint') > 0.5 else 1)"; then
    hinted=yes
    break
  fi
done
[[ -n $hinted ]] || fail "no hint that a key closes the window"
echo "the close hint shows below the farewell: $work/farewell_later.png"
above="100%x90%+0+0"
cmp -s <(convert "$work/farewell.png" -crop "$above" +repage rgb:-) \
  <(convert "$work/farewell_later.png" -crop "$above" +repage rgb:-) || fail "the farewell changed while it waited"
held_at=$(date +%s.%N)
press space
wait_exit "$game" 10
echo "the farewell stayed until the key; the game ended $(python3 -c "print(f'{$(date +%s.%N) - $held_at:.2f}')") s after it"
[[ $status -eq 0 ]] || fail "exit code $status, expected 0: $(cat "$work/stderr.txt")"
python3 - "$work/console.txt" <<'PY' || fail "standard output is not the farewell alone"
import sys
data = open(sys.argv[1], "rb").read()
lines = data.split(b"\n")
assert data.startswith(b" " * 17 + b"Thanks for using a program from TZR Products.\n"), data[:80]
assert len(lines) == 11 and lines[-1] == b"" and lines[9] == b"", lines
assert b"Alternate E-mail: " in lines[8], lines[8]
print("standard output: the ten farewell lines,", len(data), "bytes")
PY

# --- The score file: the new line in row 1, the seeded rows 1 to 9 below it. ---
python3 - "$work/game/vut.HIG" "$work/seeded.HIG" <<'PY' || fail "the score file after run 1"
import datetime, re, struct, sys
def lines(path):
    data = open(path, "rb").read()
    assert len(data) == 1720, f"{path}: {len(data)} bytes"
    codes = [round(v) for (v,) in struct.iter_unpack("<f", data)]
    return [bytes(codes[43 * i:43 * i + 43]) for i in range(10)]
new, seeded = lines(sys.argv[1]), lines(sys.argv[2])
line = new[0]
today = datetime.date.today()
days = {d.strftime("%d-%m-%Y").encode() for d in (today, today - datetime.timedelta(days=1))}
print("score file: new row 1 is", repr(line))
assert line[0] == 155, f"ø should be code 155, not {line[0]}"
name = line[:14]
blanks = len(name[1:]) - len(name[1:].lstrip(b" "))
# Held 400 ms: the game's own repeat gives a blank at the press and after 250,
# 283, 317, 350 and 383 ms, 6 of them (7 if the release comes late); taking
# the X server's repeats would give 3 (at 0, 200 and 300 ms), both together 8.
print("blanks typed by the held Space:", blanks)
assert 5 <= blanks <= 7, f"{blanks} blanks: not the game's own repeat"
assert name[1 + blanks:2 + blanks] == b"b", repr(name)
assert line[14:24] in days, repr(line)
assert re.fullmatch(rb" *\d+\.\d%", line[26:33]), repr(line)
assert re.fullmatch(rb" *[ -]\d+", line[34:43]), repr(line)
assert new[1:] == seeded[:9], "the old rows did not move down by one"
open(sys.argv[1] + ".run1", "wb").write(line)
PY
echo "ok: run 1: the farewell held until a key, exit code 0, ø stored as 155, the game's own key repeat"

# === Run 2: a round, a name, then the window is closed at the question. ===
start_game console2.txt
play_round 2
type_text "Closer"
press Return
sleep 1
shot "$wid" before_close.png
close_window "$wid"
wait_exit "$game" 5
[[ $status -eq 0 ]] || fail "exit code $status after the close, expected 0"
[[ ! -s $work/console2.txt ]] || fail "a close writes nothing to standard output"
python3 - "$work/game/vut.HIG" <<'PY' || fail "the name entered before the close was not saved"
import struct, sys
data = open(sys.argv[1], "rb").read()
assert len(data) == 1720
codes = [round(v) for (v,) in struct.iter_unpack("<f", data)]
rows = [bytes(codes[43 * i:43 * i + 43]) for i in range(10)]
closer = [i for i, r in enumerate(rows) if r[:14] == b"Closer        "]
assert len(closer) == 1, rows
assert open(sys.argv[1] + ".run1", "rb").read() in rows, "run 1's line is lost"
print(f"score file after the close: row {closer[0] + 1}", repr(rows[closer[0]]))
PY
echo "ok: run 2: the window closed after the name entry, exit code 0, the name saved"
