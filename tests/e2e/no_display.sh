#!/usr/bin/env bash
# The real binary without a display: DISPLAY unset, and DISPLAY naming a server
# that does not exist. Each time the game must print one line saying it could
# not open its window and end with exit code 1 within a second, instead of
# waiting on a window nobody sees. Run in a folder with the game data, where it
# would otherwise go on to the title.
#
# Usage: no_display.sh VOSTEK_BINARY GAME_DATA_DIR WORK_DIR
set -euo pipefail
binary=$(realpath "$1")
data=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cp "$data"/*.PIC "$work"/ 2>/dev/null || true
cd "$work"

# A display number no server listens on.
free=""
for n in $(seq 7000 7100); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then
    free=:$n
    break
  fi
done
[[ -n $free ]] || { echo "skipped: no free display number"; exit 77; }

check() {
  local what=$1
  shift
  local start end status=0
  start=$(date +%s%N)
  timeout 10 env "$@" "$binary" </dev/null >out.txt 2>err.txt || status=$?
  end=$(date +%s%N)
  local ms=$(((end - start) / 1000000))
  echo "$what: exit code $status after $ms ms; stderr: $(grep vostek: err.txt || true)"
  [[ $status -eq 1 ]] || { echo "FAIL: $what: exit code $status, expected 1"; exit 1; }
  ((ms < 1000)) || { echo "FAIL: $what: took $ms ms"; exit 1; }
  [[ $(grep -c '^vostek: The window could not be opened' err.txt) -eq 1 ]] ||
    { echo "FAIL: $what: no line saying the window could not be opened: $(cat err.txt)"; exit 1; }
  [[ ! -s out.txt ]] || { echo "FAIL: $what: wrote to standard output: $(cat out.txt)"; exit 1; }
}

check "DISPLAY unset" -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER
check "DISPLAY=$free, no server there" -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=$free
echo "ok: without a display the game says so and ends with exit code 1"
