#!/usr/bin/env bash
# What a start costs the runs that need no window: `vostek --version` beside
# /bin/true, and `vostek --replay RECORDING` (headless) as a process beside the
# same replay's own work in one process. That work is taken from replay_work
# (bench/replay_work.cpp) run with 1 and with 11 repeats: a tenth of the
# difference is one replay without a process's start. Everything is timed
# with hyperfine (no shell, warm-up runs first) in one run of it per round, so
# that load on a busy machine falls on all commands alike; each round gives
# each command's median, and the ratios are printed as the median of the
# rounds with their minimum and maximum.
# Usage: bench/load_cost.sh [ROUNDS] BUILD_DIR [BUILD_DIR...]
#   ROUNDS (default 5); the recording is RECORDING (default
#   tests/replays/bonus.vrec), replayed with the first build's game data; the
#   replay's work is measured with the first build that has bench/replay_work.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rounds=5
[[ ${1:-} =~ ^[0-9]+$ ]] && { rounds=$1; shift; }
(($# > 0)) || { echo "usage: bench/load_cost.sh [ROUNDS] BUILD_DIR..." >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "hyperfine is not installed (Debian's hyperfine)" >&2; exit 1; }
recording=$(realpath "${RECORDING:-$here/../tests/replays/bonus.vrec}")
builds=()
for b in "$@"; do builds+=("$(cd "$b" && pwd)"); done
work_program=""
for b in "${builds[@]}"; do
  [[ -x $b/bench/replay_work ]] && { work_program=$b/bench/replay_work; break; }
done
[[ -n $work_program ]] || { echo "no bench/replay_work in the builds given" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "${builds[0]}"/game/*.PIC "$dir"/
cd "$dir"

commands=(/bin/true)
for b in "${builds[@]}"; do commands+=("$b/program/vostek --version"); done
for b in "${builds[@]}"; do commands+=("$b/program/vostek --replay $recording"); done
commands+=("$work_program $recording 1" "$work_program $recording 11")
for round in $(seq "$rounds"); do
  hyperfine -N --style none --warmup 5 --runs 40 --export-json "round$round.json" "${commands[@]}" >/dev/null
done

python3 - "$rounds" "${builds[@]}" <<'PY'
import json, statistics, sys
rounds, builds = int(sys.argv[1]), sys.argv[2:]
n = len(builds)
per_round = []
for r in range(1, rounds + 1):
    results = json.load(open(f"round{r}.json"))["results"]
    per_round.append([x["median"] * 1000 for x in results])  # ms
def figure(values, unit=""):
    return f"{statistics.median(values):8.3f}{unit} (min {min(values):.3f}, max {max(values):.3f})"
true = [m[0] for m in per_round]
work = [(m[2 * n + 2] - m[2 * n + 1]) / 10 for m in per_round]
print(f"median of {rounds} rounds (each the median of 40 runs), min and max")
print(f"/bin/true                       {figure(true, ' ms')}")
print(f"replay's work in one process    {figure(work, ' ms')}")
for i, b in enumerate(builds):
    version = [m[1 + i] for m in per_round]
    replay = [m[1 + n + i] for m in per_round]
    print(b)
    print(f"  --version                     {figure(version, ' ms')}")
    print(f"  --version / /bin/true         {figure([v / t for v, t in zip(version, true)])}")
    print(f"  --replay as a process         {figure(replay, ' ms')}")
    print(f"  --replay / its work           {figure([p / w for p, w in zip(replay, work)])}")
PY
