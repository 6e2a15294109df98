#!/usr/bin/env bash
# Measures a round in the real window under Xvfb: the CPU the game uses while
# one round is played (keys sent with xdotool) and how promptly each frame
# followed its timer tick (the game's --timing report).
# Usage: bench/real_window_round.sh BUILD_DIR [SECONDS] [SCREEN] [full]
#   SCREEN  the virtual screen, e.g. 3840x2160 (default 1280x1024; the window
#           then starts at 1280x960)
#   full    full screen (Alt+Enter) under the openbox window manager, as on a
#           desktop; needs Debian's openbox package
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/window_bench.sh"
screen=${3:-1280x1024}
mode=${4:-window}
tools=(xdotool xwininfo)
[[ $mode == full ]] && tools+=(openbox)
run_under_xvfb "${screen}x24" "${tools[@]}" -- "$@"
bench_folder "$1"
seconds=${2:-60}
if [[ $mode == full ]]; then
  openbox >/dev/null 2>&1 &
  track $!
  sleep 1
fi

"$build/program/vostek" --timing >/dev/null 2>timing.txt &
game_pid=$!
track "$game_pid"
win=$(find_window "$game_pid" 10)
sleep 2.5                             # the loading screen, then the title
if [[ $mode == full ]]; then
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key alt+Return
  sleep 1
fi
echo "window: $(xwininfo -id "$win" | awk '/Width/ {w=$2} /Height/ {h=$2} END {print w "x" h}') on a $screen screen ($mode)"
xdotool key --window "$win" Return    # past the title
sleep 2                               # the round's loading screen

ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
hz=$(getconf CLK_TCK)
start_cpu=$(ticks)
start_wall=$(date +%s.%N)
swing_keys "$seconds"
end_cpu=$(ticks)
end_wall=$(date +%s.%N)
kill -TERM "$game_pid"   # SDL turns it into a window close: a clean end
reap "$game_pid"
awk -v c=$((end_cpu - start_cpu)) -v hz="$hz" -v a="$start_wall" -v b="$end_wall" \
  'BEGIN { printf "CPU %.2f%% of one core over %.1f s\n", 100 * c / hz / (b - a), b - a }'
cat timing.txt
