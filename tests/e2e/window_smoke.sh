#!/usr/bin/env bash
# The real game binary in a real X window (Xvfb): started in a fresh folder, its
# window found, screenshots taken, keys sent as a player sends them, the window
# closed as a window manager closes it, and the exit checked.
#
# Usage: window_smoke.sh VOSTEK_BINARY GAME_DATA_DIR WORK_DIR
#
# Two runs:
#  1. A folder without data files: the title's palette file is missing, so the
#     game shows the fatal error report (in the window and on the terminal) and
#     waits for a key; a key pressed in the window ends it with exit code 255.
#     The game gets a terminal (script) so that it waits as it does for a player.
#  2. When GAME_DATA_DIR holds the seven .PIC files: the title at the default
#     1280x960, letterboxed between black bars in a wide window, Alt+Enter
#     twice (full screen and back, the title stays), Enter, a few
#     moments of the round with keys, then the window is closed: exit code 0,
#     promptly.
# Exit 77 (skipped) when a tool is missing. Screenshots stay in WORK_DIR.
set -euo pipefail

if [[ ${1:-} != --inside ]]; then
  for tool in xvfb-run xdotool import convert identify compare python3 script; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
  # A random first server number keeps parallel runs from racing for the same one.
  exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" bash "$0" --inside "$@"
fi
shift
binary=$(realpath "$1")
data=$2
work=$3
rm -rf "$work"
mkdir -p "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Whatever this script started ends with it (by process id).
started=()
cleanup() {
  for pid in "${started[@]}"; do
    kill -9 "$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT

# Sends WM_DELETE_WINDOW, which is what a window manager's close button does.
close_window() {
  python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
d = x.XOpenDisplay(None)
window = int(sys.argv[1])
e = Event()
e.xclient.type = 33  # ClientMessage
e.xclient.window = window
e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, window, 0, 0, ctypes.byref(e))
x.XFlush(d)
x.XCloseDisplay(d)
PY
}

# The id of the game's window, waiting up to 15 s while process $1 lives.
find_window() {
  local pid=$1 id=""
  for _ in $(seq 150); do
    id=$(xdotool search --name '^Vostek$' 2>/dev/null | head -n 1 || true)
    [[ -n $id ]] && break
    kill -0 "$pid" 2>/dev/null || fail "the game ended before its window appeared"
    sleep 0.1
  done
  [[ -n $id ]] || fail "no window named Vostek"
  echo "$id"
}

# Waits up to $2 seconds for process $1 to end; its exit code is in $status.
wait_exit() {
  local pid=$1 limit=$2
  for _ in $(seq $((limit * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid" 2>/dev/null || true
    fail "the game did not end within $limit s"
  fi
  status=0
  wait "$pid" || status=$?
}

# Mean and maximum brightness (0-1) of a screenshot region (ImageMagick geometry).
brightness() {
  convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean] %[fx:maxima]\n' info:
}

screenshot() {
  import -window "$1" "$work/$2"
  echo "screenshot $work/$2: $(identify -format '%wx%h' "$work/$2")"
}

press() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool key --delay 80 "${@:2}"
}

# --- 1. Missing data: the fatal error report, a key in the window ends it. ---
mkdir -p "$work/empty"
# The game gets a terminal whose input stays open (a sleep holds the pipe), so
# the report waits for a key as it does for a player at a terminal.
mkfifo "$work/terminal_input"
sleep 60 >"$work/terminal_input" &
holder=$!
started+=("$holder")
(cd "$work/empty" && exec script -qefc "$binary" /dev/null <"$work/terminal_input" >"$work/report_console.txt" 2>&1) &
runner=$!
started+=("$runner")
wid=$(find_window "$runner")
sleep 1
screenshot "$wid" report.png
read -r mean max < <(brightness "$work/report.png" 100%x100%+0+0)
echo "report screenshot brightness: mean $mean, max $max"
python3 -c "import sys; sys.exit(0 if float('$max') > 0.9 else 1)" || fail "the report is not shown in the window"
press "$wid" space
wait_exit "$runner" 10
kill "$holder" 2>/dev/null || true
grep -q "File not found in module VUTS22   at address " "$work/report_console.txt" ||
  fail "the console shows no report: $(cat "$work/report_console.txt")"
grep -q "Hit any key to return to system" "$work/report_console.txt" || fail "no key prompt on the console"
[[ $status -eq 255 ]] || fail "exit code $status after the fatal report, expected 255"
echo "ok: missing data gives the report, a key ends it, exit code 255"

# --- 2. With the game data: title, round, letterbox, close. ---
shopt -s nullglob
files=("$data"/*.PIC)
if ((${#files[@]} < 7)); then
  echo "no game data in $data: the run with the data files is left out"
  exit 0
fi
mkdir -p "$work/game"
cp "${files[@]}" "$work/game/"
cd "$work/game"
"$binary" </dev/null >"$work/game_console.txt" 2>&1 &
game=$!
started+=("$game")
wid=$(find_window "$game")
# The title follows the loading screen: about a second, longer under the
# sanitizers on a busy machine.
for _ in $(seq 40); do
  sleep 0.5
  screenshot "$wid" title.png >/dev/null
  read -r mean max < <(brightness "$work/title.png" 100%x100%+0+0)
  python3 -c "import sys; sys.exit(0 if float('$mean') > 0.02 else 1)" && break
done
sleep 1
screenshot "$wid" title.png
[[ $(identify -format '%wx%h' "$work/title.png") == 1280x960 ]] || fail "the window is not 1280x960 at the start"
read -r mean max < <(brightness "$work/title.png" 100%x100%+0+0)
echo "title brightness: mean $mean, max $max"
python3 -c "import sys; sys.exit(0 if float('$mean') > 0.02 else 1)" || fail "the title screen is black"

# A wide window: the 4:3 picture sits between black bars.
xdotool windowsize --sync "$wid" 1200 600 2>/dev/null || xdotool windowsize "$wid" 1200 600
sleep 1
screenshot "$wid" letterbox.png
geometry=$(identify -format '%wx%h' "$work/letterbox.png")
if [[ $geometry == 1200x600 ]]; then
  read -r _ barMax < <(brightness "$work/letterbox.png" 195x600+0+0)
  read -r _ barMax2 < <(brightness "$work/letterbox.png" 195x600+1005+0)
  read -r picMean _ < <(brightness "$work/letterbox.png" 800x600+200+0)
  echo "letterbox: bars max $barMax/$barMax2, picture mean $picMean"
  python3 -c "import sys; sys.exit(0 if float('$barMax') == 0 and float('$barMax2') == 0 and float('$picMean') > 0.02 else 1)" ||
    fail "the picture is not letterboxed at 4:3"
else
  echo "the window was not resized ($geometry): letterbox check left out"
fi
xdotool windowsize --sync "$wid" 1280 960 2>/dev/null || xdotool windowsize "$wid" 1280 960
sleep 0.5

# Alt+Enter toggles full screen and is kept from the game: the title stays.
press "$wid" alt+Return
sleep 1
press "$wid" alt+Return
sleep 1
screenshot "$wid" alt_enter.png
same=$(compare -metric AE "$work/title.png" "$work/alt_enter.png" null: 2>&1 || true)
echo "pixels changed by Alt+Enter twice: $same"
python3 -c "import sys; sys.exit(0 if float('${same%% *}') < 0.01 * 1280 * 960 else 1)" ||
  fail "Alt+Enter reached the game"

# Enter ends the title; the round starts.
press "$wid" Return
sleep 2
screenshot "$wid" round.png
changed=$(compare -metric AE "$work/title.png" "$work/round.png" null: 2>&1 || true)
echo "pixels changed from the title to the round: $changed"
python3 -c "import sys; sys.exit(0 if float('${changed%% *}') > 0.1 * 1280 * 960 else 1)" ||
  fail "Enter did not end the title"
press "$wid" Left Left space Right Right Right space KP_Enter
sleep 1
screenshot "$wid" round_keys.png

kill -0 "$game" 2>/dev/null || fail "the game ended during play: $(cat "$work/game_console.txt")"
close_window "$wid"
wait_exit "$game" 5
[[ $status -eq 0 ]] || fail "exit code $status after closing the window, expected 0"
echo "ok: the window closed, the game ended with exit code 0"
