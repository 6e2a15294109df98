#!/usr/bin/env bash
# The size of a recording of real-window play and the time to replay it: the game
# recorded (--record) in a window under Xvfb for SECONDS of play with keys sent all
# the time (turns, shots, Enter for the round's end), then replayed headless.
# Usage: bench/record_round.sh BUILD_DIR [SECONDS]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/window_bench.sh"
run_under_xvfb 1280x1024x24 xdotool -- "$@"
bench_folder "$1"
seconds=${2:-180}

bench_game /dev/null /dev/null --record run.vrec
play_keys "$seconds"
kill -TERM "$game_pid"   # a window close: the recording is written
reap "$game_pid"
echo "recording of $seconds s of play: $(stat -c %s run.vrec) bytes"
start=$(date +%s.%N)
"$build/program/vostek" --replay run.vrec
end=$(date +%s.%N)
awk -v a="$start" -v b="$end" 'BEGIN { printf "replayed in %.3f s\n", b - a }'
