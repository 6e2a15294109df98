#!/usr/bin/env bash
# The hall's efficiency, two builds side by side in one run: verified
# three-minute rounds a second under bench/hall_load.sh, times the in-process
# replay CPU of a run (bench/replay_runs.cpp, the same runs, pinned to one of the
# cores), over the cores; next to it the replay-bound limit (the cores over that
# CPU). Each build is measured ROUNDS times, the two taking turns (the first
# build first in odd rounds), so that the machine's other work falls on both;
# then the median, min and max of each figure. Both builds replay the same runs,
# made once by BUILD's hall_runs (for a build that reads no newer recordings
# than OTHER_BUILD's, give the older one first).
# Usage: bench/hall_efficiency.sh BUILD [OTHER_BUILD] [COUNT] [CORES] [ROUNDS]
#   BUILD build/release; OTHER_BUILD none (one build only); COUNT 1000; CORES 0-3; ROUNDS 5
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
builds=("$(realpath "${1:-$root/build/release}")")
[[ -n ${2:-} && ${2:-} != none ]] && builds+=("$(realpath "$2")")
count=${3:-1000}
cores=${4:-0-3}
rounds=${5:-5}
ncores=$(taskset -c "$cores" nproc)
first_core=${cores%%[-,]*}
sample=$((count < 200 ? count : 200))

runs=${builds[0]}/bench/hall-plays-$count-full
for b in "${builds[@]}"; do
  cmake --build "$b" --target vostek-hall hall_runs replay_runs -j 4 >/dev/null
done
if [[ ! -f $runs/run-$((count - 1)).vrec ]]; then
  echo "Playing $count three-minute rounds on the scripted backend (once)..."
  rm -rf "$runs" && mkdir -p "$runs"
  "${builds[0]}/tests/hall/hall_runs" many "${builds[0]}/game" "$runs" "$count" full
fi
for b in "${builds[@]:1}"; do
  mkdir -p "$b/bench"
  # hall_load.sh's name for the runs in either build; runs of that build's own
  # are moved aside (to NAME.own), not removed.
  for name in hall-plays hall-runs; do
    link=$b/bench/$name-$count-full
    [[ $(readlink -f "$link" 2>/dev/null) == "$(readlink -f "$runs")" ]] && continue
    if [[ -e $link && ! -L $link ]]; then
      [[ -e $link.own ]] && { echo "both $link and $link.own are there" >&2; exit 1; }
      mv "$link" "$link.own"
    fi
    ln -sfn "$(readlink -f "$runs")" "$link"
  done
done

results=$(mktemp)
trap 'rm -f "$results"' EXIT
for ((round = 1; round <= rounds; round++)); do
  order=("${!builds[@]}")
  ((round % 2 == 0)) && order=($(printf '%s\n' "${order[@]}" | sort -rn))
  for i in "${order[@]}"; do
    b=${builds[$i]}
    cpu=$(taskset -c "$first_core" "$b/bench/replay_runs" "$b/game" "$runs" "$sample" |
      sed -n 's/.*replay: \([0-9.]*\) ms.*/\1/p')
    rate=$(bash "$root/bench/hall_load.sh" "$b" "$count" "$cores" sqlite full |
      sed -n 's/^submissions .*: \([0-9]*\) a second over.*/\1/p')
    line=$(awk -v r="$rate" -v c="$cpu" -v n="$ncores" \
      'BEGIN { printf "%d %.2f %.0f %.3f", r, c, n * 1000 / c, r * c / 1000 / n }')
    echo "$i $line" >>"$results"
    read -r r c limit e <<<"$line"
    echo "round $round, $b: $r verified a second; replay $c ms of CPU in-process, replay-bound limit $limit a second; efficiency $e"
  done
done

echo "--- $rounds rounds each, $count three-minute rounds on cores $cores ($ncores), median (min-max):"
for i in "${!builds[@]}"; do
  awk -v i="$i" -v b="${builds[$i]}" '
    $1 == i { n++; r[n] = $2; c[n] = $3; l[n] = $4; e[n] = $5 }
    function sorted(a, k, t, x, y) { for (x = 1; x <= n; x++) for (y = x + 1; y <= n; y++) if (a[y] < a[x]) { t = a[x]; a[x] = a[y]; a[y] = t } }
    function med(a) { sorted(a); return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
    function span(a, f) { sorted(a); return sprintf(f, med(a)) " (" sprintf(f, a[1]) "-" sprintf(f, a[n]) ")" }
    END {
      printf "%s:\n", b
      printf "  verified a second     %s\n", span(r, "%.0f")
      printf "  in-process replay     %s ms of CPU a run\n", span(c, "%.2f")
      printf "  replay-bound limit    %s a second\n", span(l, "%.0f")
      printf "  hall efficiency       %s\n", span(e, "%.3f")
    }' "$results"
done
