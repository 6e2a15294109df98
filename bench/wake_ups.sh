#!/usr/bin/env bash
# What the game's window costs in wake-ups and CPU, side by side with a minimal
# SDL program (bench/minimal_present.cpp) that changes one pixel and presents
# it at the game's own present rate. For each build given, in every round:
#   round   a live round at the window's first size (1280x960 on the 1280x1024
#           screen), keys sent all the time (bench/window_bench.sh swing_keys);
#   minimal the minimal program at the rate the game just presented at;
#   watch   a --watch replay of a round recorded once at the start.
# Each is measured over SECONDS in its middle:
#   wake-ups  voluntary + nonvoluntary context switches (/proc/PID/task/*/status):
#             every return from a blocking wait, and every preemption; of the
#             game's own thread (which idles, pumps and presents), and of all
#             its threads (the sound's device thread wakes for every buffer);
#   CPU       time on a CPU of all threads (/proc/PID/task/*/schedstat), as %
#             of one core;
#   presents  calls of SdlHost::Present, the frames the game presents, counted
#             by a uprobe (perf probe; needs root or perf rights), or the
#             minimal program's own count.
# Then the median of the rounds, with the minimum and the maximum, of wake-ups
# per present and of the game's CPU over the minimal program's. Builds are
# taken in turn within each round, so drift on a busy machine hits all alike.
# Usage: bench/wake_ups.sh [ROUNDS] [SECONDS] BUILD_DIR [BUILD_DIR...]
#   ROUNDS (default 5) and SECONDS (default 15) are numbers; each BUILD_DIR is
#   a release build; the minimal program is the first one found among them
#   (bench/minimal_present), so older builds can be measured too. BENCH_CPU=N
#   pins every measured process to CPU N (taskset); BENCH_GAME_ARGS are given
#   to every game (e.g. --no-sound, for the window's own cost).
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/window_bench.sh"
run_under_xvfb 1280x1024x24 xdotool perf python3 -- "$@"
rounds=5 seconds=15
[[ ${1:-} =~ ^[0-9]+$ ]] && { rounds=$1; shift; }
[[ ${1:-} =~ ^[0-9]+$ ]] && { seconds=$1; shift; }
(($# > 0)) || { echo "usage: bench/wake_ups.sh [ROUNDS] [SECONDS] BUILD_DIR..." >&2; exit 2; }
builds=()
for b in "$@"; do builds+=("$(cd "$b" && pwd)"); done
bench_folder "${builds[0]}"
minimal_program=""
for b in "${builds[@]}"; do
  [[ -x $b/bench/minimal_present ]] && { minimal_program=$b/bench/minimal_present; break; }
done
[[ -n $minimal_program ]] || { echo "no bench/minimal_present in the builds given" >&2; exit 1; }
pin=()
[[ -n ${BENCH_CPU:-} ]] && pin=(taskset -c "$BENCH_CPU")
read -ra game_args <<<"${BENCH_GAME_ARGS:-}"

# --- The uprobe on SdlHost::Present of each build, removed at the end. ---
present_symbol=_ZN6vostek7SdlHost7PresentERKNS_9FrameViewE
probes=()
remove_probes() {
  local p
  for p in "${probes[@]}"; do perf probe -q -d "$p" 2>/dev/null || true; done
}
trap 'remove_probes; kill_tracked; rm -rf "$dir"' EXIT
for i in "${!builds[@]}"; do
  file=""
  for f in "${builds[$i]}"/program/vostek "${builds[$i]}"/program/*.so; do
    [[ -f $f && $(nm "$f" 2>/dev/null) =~ \ [Tt]\ $present_symbol ]] && { file=$f; break; }
  done
  [[ -n $file ]] || { echo "no SdlHost::Present in ${builds[$i]}/program" >&2; exit 1; }
  event=vostek_bench:present_$$_$i
  perf probe -q -x "$file" --no-demangle -a "$event=$present_symbol" ||
    { echo "perf probe could not set a uprobe on $file (root or perf rights needed)" >&2; exit 1; }
  probes+=("$event")
done

# Wake-ups of process $1's own thread and of all its threads, and the CPU
# nanoseconds of all, now.
costs() {
  awk '/^voluntary_ctxt/ {w += $2} /^nonvoluntary_ctxt/ {w += $2} END {printf "%d ", w}' /proc/"$1"/task/"$1"/status
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt/ {w += $2} /^nonvoluntary_ctxt/ {w += $2} END {printf "%d ", w}'
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ns += $1} END {printf "%d\n", ns}'
}
# Measures process $1 for $seconds, counting uprobe $2 (none for "-"); prints
# "own_wakeups all_wakeups cpu_percent presents", each a second (presents
# empty without a probe).
measure() {
  local pid=$1 event=$2 m0 w0 c0 m1 w1 c1 presents="" t0 t1
  read -r m0 w0 c0 < <(costs "$pid")
  t0=$(date +%s%N)
  if [[ $event != - ]]; then
    presents=$(perf stat -x, -e "$event" -p "$pid" -- sleep "$seconds" 2>&1 >/dev/null | awk -F, '/present_/ {print $1}')
  else
    sleep "$seconds"
  fi
  t1=$(date +%s%N)
  read -r m1 w1 c1 < <(costs "$pid")
  awk -v m=$((m1 - m0)) -v w=$((w1 - w0)) -v c=$((c1 - c0)) -v t=$((t1 - t0)) -v p="$presents" \
    'BEGIN { printf "%.2f %.2f %.4f %s\n", m / (t / 1e9), w / (t / 1e9), 100 * c / t, (p == "" ? "" : p / (t / 1e9)) }'
}

# --- One round recorded for the watched replays. ---
bench_game /dev/null /dev/null "${game_args[@]}" --record "$dir/watch.vrec"
sleep 2
swing_keys $((seconds + 12))
kill -TERM "$game_pid"   # a window close: the recording is written
reap "$game_pid"
[[ -s $dir/watch.vrec ]] || { echo "no recording made" >&2; exit 1; }

results=$dir/results.txt
: >"$results"
for round in $(seq "$rounds"); do
  for i in "${!builds[@]}"; do
    build=${builds[$i]}
    # A live round.
    "${pin[@]}" "$build/program/vostek" "${game_args[@]}" >/dev/null 2>&1 &
    game_pid=$!
    track "$game_pid"
    win=$(find_window "$game_pid" 10)
    sleep 2.5
    xdotool key --window "$win" Return
    sleep 2
    swing_keys $((seconds + 2)) &
    keys=$!
    sleep 1
    read -r own wakes cpu presents < <(measure "$game_pid" "${probes[$i]}")
    wait "$keys"
    kill -TERM "$game_pid"
    reap "$game_pid"
    echo "$round $i round $own $wakes $cpu $presents" >>"$results"
    # The minimal program at the rate the game presented at.
    "${pin[@]}" "$minimal_program" "$presents" $((seconds + 3)) >/dev/null &
    minimal=$!
    track "$minimal"
    sleep 1.5
    read -r own wakes cpu _ < <(measure "$minimal" -)
    echo "$round $i minimal $own $wakes $cpu $presents" >>"$results"
    reap "$minimal"
    # The watched replay, measured in its round.
    "${pin[@]}" "$build/program/vostek" "${game_args[@]}" --replay "$dir/watch.vrec" --watch >/dev/null 2>&1 &
    game_pid=$!
    track "$game_pid"
    sleep 6.5
    read -r own wakes cpu presents < <(measure "$game_pid" "${probes[$i]}")
    kill -TERM "$game_pid"
    reap "$game_pid"
    echo "$round $i watch $own $wakes $cpu $presents" >>"$results"
  done
done

python3 - "$results" "${builds[@]}" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
builds = sys.argv[2:]
def figure(values):
    return f"{statistics.median(values):7.3f} (min {min(values):.3f}, max {max(values):.3f})"
data = {}
for r in rows:
    data.setdefault((int(r[1]), r[2]), {})[int(r[0])] = [float(x) for x in r[3:]]
print(f"median of {len(set(int(r[0]) for r in rows))} rounds, min and max")
for i, b in enumerate(builds):
    print(b)
    for kind in ("round", "minimal", "watch"):
        d = data[(i, kind)].values()
        print(f"  {kind:8s} per second: wake-ups of its own thread {figure([v[0] for v in d])}, of all threads"
              f" {figure([v[1] for v in d])}; CPU % {figure([v[2] for v in d])}; presents {figure([v[3] for v in d])}")
    for kind in ("round", "watch", "minimal"):
        d = data[(i, kind)].values()
        print(f"  {kind:8s} wake-ups per present: own thread {figure([v[0] / v[3] for v in d])},"
              f" all threads {figure([v[1] / v[3] for v in d])}")
    game, minimal = data[(i, "round")], data[(i, "minimal")]
    print(f"  round CPU / minimal CPU {figure([game[k][2] / minimal[k][2] for k in game])}")
PY
