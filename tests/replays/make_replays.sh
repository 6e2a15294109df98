#!/usr/bin/env bash
# Records the stored replays anew on the scripted backend and writes their
# expected summaries: run it after a change to the game that changes its runs.
# Usage: tests/replays/make_replays.sh [BUILD_DIR]   (default build/ci)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(realpath "${1:-$root/build/ci}")
here=$root/tests/replays
cmake --build "$build" --target make_replay vostek -j 6 >/dev/null
for scenario in catch bonus; do
  "$build/tests/e2e/make_replay" "$scenario" "$build/game" "$here/$scenario.vrec"
  (cd "$build/game" && "$build/flow/vostek" --replay "$here/$scenario.vrec" >"$here/$scenario.txt") || true
  echo "$here/$scenario.vrec ($(stat -c %s "$here/$scenario.vrec") bytes):"
  sed 's/^/  /' "$here/$scenario.txt"
done
