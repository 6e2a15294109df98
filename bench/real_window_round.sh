#!/usr/bin/env bash
# Measures a round in the real window under Xvfb: the CPU the game uses while a
# round is played (keys sent with xdotool) and how promptly each frame followed
# its timer tick (the game's --timing report).
# Usage: bench/real_window_round.sh BUILD_DIR [SECONDS]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/window_bench.sh"
run_under_xvfb 1280x1024x24 xvfb-run xdotool -- "$@"
bench_folder "$1"
seconds=${2:-60}

bench_game /dev/null timing.txt --timing
sleep 2                               # the round's loading screen

ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
hz=$(getconf CLK_TCK)
start_cpu=$(ticks)
start_wall=$(date +%s.%N)
play_keys "$seconds"
end_cpu=$(ticks)
end_wall=$(date +%s.%N)
kill -TERM "$game_pid"   # SDL turns it into a window close: a clean end
reap "$game_pid"
awk -v c=$((end_cpu - start_cpu)) -v hz="$hz" -v a="$start_wall" -v b="$end_wall" \
  'BEGIN { printf "CPU %.2f%% of one core over %.1f s\n", 100 * c / hz / (b - a), b - a }'
cat timing.txt
