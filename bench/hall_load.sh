#!/usr/bin/env bash
# The hall under load, on 127.0.0.1: COUNT distinct runs (played on the scripted
# backend, made once and kept in the build folder) submitted over 16 connections
# at once (bench/hall_submit.py) to a hall pinned to CORES cores (its replay
# children with it), then the table and the page read with wrk for 10 s each.
# Prints submissions verified a second with their p50/p99 latency, and reads a
# second with theirs. The replays' folders go on /dev/shm (a memory file
# system, as /run is for the service) when there is one.
# Usage: bench/hall_load.sh [BUILD_DIR] [COUNT] [CORES] [DB] [full]
#   BUILD_DIR  build/release; COUNT 3000; CORES 0-3; DB sqlite (or a postgresql:// URL);
#   full: each run a round of the whole three minutes (else a short round ended
#   by a ground target at the gun)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath "${1:-$root/build/release}")
count=${2:-3000}
cores=${3:-0-3}
db=${4:-sqlite}
full=${5:-}
cmake --build "$build" --target vostek-hall hall_runs -j 4 >/dev/null
runs=$build/bench/hall-plays-$count${full:+-full}
if [[ ! -f $runs/run-$((count - 1)).vrec ]]; then
  echo "Playing $count runs on the scripted backend (once)..."
  rm -rf "$runs" && mkdir -p "$runs"
  "$build/tests/hall/hall_runs" many "$build/game" "$runs" "$count" $full
fi
echo "runs: $count, $(du -sk "$runs" | cut -f1) KiB in all"
work=$(mktemp -d)
hall=""
[[ $db == sqlite ]] && db=sqlite:$work/hall.db
# The replays' folders on a memory file system, as the service has them (/run).
scratch=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap '[[ -n $hall ]] && kill $hall 2>/dev/null; wait 2>/dev/null; rm -rf "$work" "$scratch"' EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
taskset -c "$cores" "$build/hall/vostek-hall" --listen "127.0.0.1:$port" --db "$db" --data "$build/game" \
  --scratch "$scratch" --rate 0 --replays "$(taskset -c "$cores" nproc)" 2>"$work/hall.log" &
hall=$!
for _ in $(seq 100); do grep -qs "serving on" "$work/hall.log" && break; sleep 0.05; done
echo "vostek-hall on cores $cores, $db"
echo "--- $count submissions, each replayed (bench/hall_submit.py, 16 connections):"
python3 "$root/bench/hall_submit.py" "http://127.0.0.1:$port" "$runs" "$count" 16
echo "--- table reads for 10 s (wrk -t4 -c32 /api/table):"
wrk -t4 -c32 -d10s --latency "http://127.0.0.1:$port/api/table" | grep -E "Requests/sec|^ +(50|99)%"
echo "--- the page for 10 s (wrk -t4 -c32 /):"
wrk -t4 -c32 -d10s --latency "http://127.0.0.1:$port/" | grep -E "Requests/sec|^ +(50|99)%"
