#!/usr/bin/env bash
# The size of a recording of real-window play and the time to replay it: the game
# recorded (--record) in a window under Xvfb for SECONDS of play with keys sent all
# the time (turns, shots, Enter for the round's end), then replayed headless.
# Usage: bench/record_round.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-180}
dir=$(mktemp -d)
trap 'kill $game_pid 2>/dev/null || true; kill $xvfb_pid 2>/dev/null || true; rm -rf "$dir"' EXIT
cp "$build"/game/*.PIC "$dir"/

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

cd "$dir"
"$build/flow/vostek" --record run.vrec >/dev/null 2>&1 &
game_pid=$!
win=""
for _ in $(seq 100); do
  win=$(xdotool search --name '^Vostek$' 2>/dev/null | head -1 || true)
  [[ -n "$win" ]] && break
  sleep 0.1
done
[[ -n "$win" ]] || { echo "no window"; exit 1; }
sleep 1
xdotool key --window "$win" Return   # past the title
end=$((SECONDS + seconds))
while ((SECONDS < end)); do
  xdotool key --window "$win" --delay 120 Left space Right space Right space Left space Return
done
kill -TERM "$game_pid"   # a window close: the recording is written
wait "$game_pid" || true
echo "recording of $seconds s of play: $(stat -c %s run.vrec) bytes"
start=$(date +%s.%N)
"$build/flow/vostek" --replay run.vrec
end=$(date +%s.%N)
awk -v a="$start" -v b="$end" 'BEGIN { printf "replayed in %.3f s\n", b - a }'
