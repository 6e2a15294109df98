#!/usr/bin/env bash
# What the sound costs: the CPU of the real program while a recorded round is
# watched in its window at the recorded pace (Xvfb), with sound on (SDL's disk
# audio driver writing to /dev/null, a write for every 256-frame buffer, as a
# device is fed) and with --no-sound, side by side: the runs of both kinds at
# the same time in one X server, so that they share the machine's load alike.
# The default recording is the stored three-minute round with the most cues
# (384 shots and hits and a 200-point bonus count). Per kind: the median, min
# and max of the CPU per cent of one core (user and system time of the process
# over its wall time); then the difference of the medians.
# Usage: bench/sound_cpu.sh BUILD_DIR [RUNS] [RECORDING]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/window_bench.sh"
run_under_xvfb 1280x1024x24 -- "$@"
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
recording=$(realpath "${3:-$root/tests/replays/bonus.vrec}")
bench_folder "$1"
runs=${2:-5}
export XDG_CONFIG_HOME=$dir/config SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null

# Runs the program with arguments $2... and writes "CPU_SECONDS WALL_SECONDS" to file $1.
measure() {
  local into=$1
  shift
  python3 - "$into" "$@" <<'PY'
import os, subprocess, sys, time
into, command = sys.argv[1], sys.argv[2:]
start = time.monotonic()
child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
_, status, usage = os.wait4(child.pid, 0)
wall = time.monotonic() - start
if status != 0:
    sys.exit(f"{command}: exit status {status}")
with open(into, "w") as f:
    f.write(f"{usage.ru_utime + usage.ru_stime} {wall}\n")
PY
}

echo "watching $(basename "$recording") $runs times with sound and $runs times without, all at once"
pids=()
for i in $(seq "$runs"); do
  mkdir -p "on$i" "off$i"
  cp ./*.PIC "on$i/"
  cp ./*.PIC "off$i/"
  (cd "on$i" && measure "$dir/on$i.txt" "$build/program/vostek" --replay "$recording" --watch) &
  pids+=($!)
  (cd "off$i" && measure "$dir/off$i.txt" "$build/program/vostek" --replay "$recording" --watch --no-sound) &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || fail "a run failed"; done

python3 - "$dir" "$runs" <<'PY'
import statistics, sys
folder, runs = sys.argv[1], int(sys.argv[2])
def load(kind):
    rows = [tuple(map(float, open(f"{folder}/{kind}{i}.txt").read().split())) for i in range(1, runs + 1)]
    return [100 * cpu / wall for cpu, wall in rows], statistics.median(w for _, w in rows)
on, wall = load("on")
off, _ = load("off")
for name, p in (("sound on ", on), ("--no-sound", off)):
    print(f"{name}: CPU {statistics.median(p):.3f}% of a core (median of {runs}; min {min(p):.3f}%, max {max(p):.3f}%)")
print(f"sound costs {statistics.median(on) - statistics.median(off):+.3f}% of a core "
      f"(on/off {statistics.median(on) / statistics.median(off):.3f}); each run {wall:.1f} s")
PY
