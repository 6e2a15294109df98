#!/usr/bin/env bash
# Records the stored replays anew on the scripted backend and writes their
# expected summaries: run it after a change to the game that changes its runs.
# A run's NAME.without, when there is one, names the data files its folder lacks.
# Usage: tests/replays/make_replays.sh [BUILD_DIR]   (default build/ci)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(realpath "${1:-$root/build/ci}")
here=$root/tests/replays
cmake --build "$build" --target make_replay vostek -j 4 >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for scenario in catch bonus idle_catch two_rounds fatal_round close_name; do
  "$build/tests/e2e/make_replay" "$scenario" "$build/game" "$here/$scenario.vrec"
  rm -rf "$work/game" && mkdir "$work/game" && cp "$build"/game/VUT*.PIC "$work/game/"
  if [[ -f $here/$scenario.without ]]; then
    while read -r name; do rm -f "$work/game/$name"; done <"$here/$scenario.without"
  fi
  (cd "$work/game" && "$build/program/vostek" --replay "$here/$scenario.vrec" >"$here/$scenario.txt") || true
  echo "$here/$scenario.vrec ($(stat -c %s "$here/$scenario.vrec") bytes):"
  sed 's/^/  /' "$here/$scenario.txt"
done
