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

. "$(dirname "${BASH_SOURCE[0]}")/window_lib.sh"
run_under_xvfb 1280x1024x24 xdotool import convert identify compare python3 script -- "$@"
game_test_args "$@"
key_delay=80

# --- 1. Missing data: the fatal error report, a key in the window ends it. ---
mkdir -p "$work/empty"
# The game gets a terminal whose input stays open (a sleep holds the pipe), so
# the report waits for a key as it does for a player at a terminal.
mkfifo "$work/terminal_input"
sleep 60 >"$work/terminal_input" &
holder=$!
track "$holder"
(cd "$work/empty" && exec script -qefc "$binary" /dev/null <"$work/terminal_input" >"$work/report_console.txt" 2>&1) &
runner=$!
track "$runner"
wid=$(find_window "$runner" 15)
sleep 1
shot "$wid" report.png
read -r mean max < <(brightness "$work/report.png")
echo "report screenshot brightness: mean $mean, max $max"
python3 -c "import sys; sys.exit(0 if float('$max') > 0.9 else 1)" || fail "the report is not shown in the window"
press space
wait_exit "$runner" 10
kill "$holder" 2>/dev/null || true
grep -q "File not found in module VUTS22   at address " "$work/report_console.txt" ||
  fail "the console shows no report: $(cat "$work/report_console.txt")"
grep -q "Hit any key to return to system" "$work/report_console.txt" || fail "no key prompt on the console"
[[ $status -eq 255 ]] || fail "exit code $status after the fatal report, expected 255"
echo "ok: missing data gives the report, a key ends it, exit code 255"

# --- 2. With the game data: title, round, letterbox, close. ---
if ! find_game_data "$data"; then
  echo "no game data in $data: the run with the data files is left out"
  exit 0
fi
mkdir -p "$work/game"
cp "${files[@]}" "$work/game/"
# An empty score file, as the first start leaves it: no help card at the start.
: >"$work/game/vut.HIG"
cd "$work/game"
"$binary" </dev/null >"$work/game_console.txt" 2>&1 &
game=$!
track "$game"
wid=$(find_window "$game" 15)
sleep 2
# Built with the sanitizers the title may take a few seconds more to show.
wait_title "$wid" title.png 20 "mean > 0.02" || true
shot "$wid" title.png
[[ $(identify -format '%wx%h' "$work/title.png") == 1280x960 ]] || fail "the window is not 1280x960 at the start"
read -r mean max < <(brightness "$work/title.png")
echo "title brightness: mean $mean, max $max"
python3 -c "import sys; sys.exit(0 if float('$mean') > 0.02 else 1)" || fail "the title screen is black"

# A wide window: the 4:3 picture sits between black bars.
xdotool windowsize --sync "$wid" 1200 600 2>/dev/null || xdotool windowsize "$wid" 1200 600
sleep 1
shot "$wid" letterbox.png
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
# A slow machine may take a while to show the window again: up to 10 s.
press alt+Return
sleep 1
press alt+Return
for _ in $(seq 10); do
  sleep 1
  shot "$wid" alt_enter.png
  same=$(compare -metric AE "$work/title.png" "$work/alt_enter.png" null: 2>&1 || true)
  python3 -c "import sys; sys.exit(0 if float('${same%% *}') < 0.01 * 1280 * 960 else 1)" && break
done
echo "pixels changed by Alt+Enter twice: $same"
python3 -c "import sys; sys.exit(0 if float('${same%% *}') < 0.01 * 1280 * 960 else 1)" ||
  fail "Alt+Enter reached the game"

# Enter ends the title; the round starts.
press Return
sleep 2
shot "$wid" round.png
changed=$(compare -metric AE "$work/title.png" "$work/round.png" null: 2>&1 || true)
echo "pixels changed from the title to the round: $changed"
python3 -c "import sys; sys.exit(0 if float('${changed%% *}') > 0.1 * 1280 * 960 else 1)" ||
  fail "Enter did not end the title"
press Left Left space Right Right Right space KP_Enter
sleep 1
shot "$wid" round_keys.png

kill -0 "$game" 2>/dev/null || fail "the game ended during play: $(cat "$work/game_console.txt")"
close_window "$wid"
wait_exit "$game" 5
[[ $status -eq 0 ]] || fail "exit code $status after closing the window, expected 0"
echo "ok: the window closed, the game ended with exit code 0"
