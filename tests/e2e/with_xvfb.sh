#!/usr/bin/env bash
# Runs a command in an X server of its own, then ends the server; the command's
# exit code is this script's. The server picks a free display itself and says
# which once it is ready (-displayfd), so tests running side by side never race
# for a display number and nothing waits for a guessed time.
# -noreset: by default the server resets whenever its last client leaves, and a
# client that connects during the reset (the game, right after an xdotool call)
# is refused, most often on a busy machine.
# The command also gets a config folder of its own, made fresh (the game keeps
# its settings there: sound on or off, the rats shot so far), and plays its sound
# to SDL's dummy audio driver unless SDL_AUDIODRIVER names another.
# Usage: with_xvfb.sh WIDTHxHEIGHTxDEPTH COMMAND [ARG...]
# Exit 77 (skipped) without Xvfb.
set -euo pipefail
screen=$1
shift
command -v Xvfb >/dev/null 2>&1 || { echo "skipped: Xvfb is not installed"; exit 77; }
here=$(mktemp -d)
fifo=$here/display
log=$here/xvfb.log
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "$screen" -noreset -nolisten tcp 3>"$fifo" 2>"$log" &
server=$!
cleanup() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$here"
}
trap cleanup EXIT
# The read ends when the server writes its display, or when it ends without one.
number=""
read -r number <"$fifo" || true
if [[ -z $number ]]; then
  echo "FAIL: Xvfb did not start: $(cat "$log")" >&2
  exit 1
fi
mkdir "$here/config"
status=0
DISPLAY=":$number" XAUTHORITY=/dev/null XDG_CONFIG_HOME="$here/config" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" "$@" ||
  status=$?
exit "$status"
