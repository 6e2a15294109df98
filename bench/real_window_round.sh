#!/usr/bin/env bash
# Measures a round in the real window under Xvfb: the CPU the game uses while a
# round is played (keys sent with xdotool) and how promptly each frame followed
# its timer tick (the game's --timing report).
# Usage: bench/real_window_round.sh BUILD_DIR [SECONDS] [SCREEN] [full]
#   SCREEN  the virtual screen, e.g. 3840x2160 (default 1280x1024; the window
#           then starts at 1280x960)
#   full    full screen (Alt+Enter) under the openbox window manager, as on a
#           desktop; needs Debian's openbox package
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-60}
screen=${3:-1280x1024}
mode=${4:-window}
dir=$(mktemp -d)
game_pid="" xvfb_pid="" wm_pid=""
trap 'for p in $game_pid $wm_pid $xvfb_pid; do kill $p 2>/dev/null || true; done; rm -rf "$dir"' EXIT
cp "$build"/game/*.PIC "$dir"/

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 "${screen}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
if [[ $mode == full ]]; then
  command -v openbox >/dev/null || { echo "full screen needs openbox (apt-get install openbox)"; exit 1; }
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  sleep 1
fi

cd "$dir"
"$build/flow/vostek" --timing >/dev/null 2>timing.txt &
game_pid=$!
win=""
for _ in $(seq 100); do
  win=$(xdotool search --name '^Vostek$' 2>/dev/null | head -1 || true)
  [[ -n "$win" ]] && break
  sleep 0.1
done
[[ -n "$win" ]] || { echo "no window"; exit 1; }
sleep 2.5                             # the loading screen, then the title
if [[ $mode == full ]]; then
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key alt+Return
  sleep 1
fi
echo "window: $(xwininfo -id "$win" | awk '/Width/ {w=$2} /Height/ {h=$2} END {print w "x" h}') on a $screen screen ($mode)"
xdotool key --window "$win" Return   # past the title
sleep 2                               # the round's loading screen

ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
hz=$(getconf CLK_TCK)
start_cpu=$(ticks)
start_wall=$(date +%s.%N)
end=$((SECONDS + seconds))
while ((SECONDS < end)); do
  # Swing the gun between its two outer aims, holding each arrow until the
  # game's own repeat has turned it all the way, and fire there: the outer aims
  # shoot the ground, so the walkers are stopped and the round goes on (no new
  # loading screen inside the measurement). Enter releases a round that a
  # ground target ended all the same.
  for arrow in Left Right; do
    xdotool keydown --window "$win" "$arrow"
    sleep 0.55
    xdotool keyup --window "$win" "$arrow"
    xdotool key --window "$win" space
    sleep 0.1
  done
  xdotool key --window "$win" Return
done
end_cpu=$(ticks)
end_wall=$(date +%s.%N)
kill -TERM "$game_pid"   # SDL turns it into a window close: a clean end
wait "$game_pid" || true
game_pid=""
awk -v c=$((end_cpu - start_cpu)) -v hz="$hz" -v a="$start_wall" -v b="$end_wall" \
  'BEGIN { printf "CPU %.2f%% of one core over %.1f s\n", 100 * c / hz / (b - a), b - a }'
cat timing.txt
