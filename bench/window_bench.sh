# Shared pieces of the bench scripts that play a round in the real window under
# Xvfb. Sourced (never run); brings in tests/e2e/window_lib.sh as well.
. "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/window_lib.sh"

# A fresh folder (removed at the end) with the game data of build folder $1,
# made the current folder; sets build and dir.
bench_folder() {
  build=$(cd "$1" && pwd)
  dir=$(mktemp -d)
  trap 'kill_tracked; rm -rf "$dir"' EXIT
  cp "$build"/game/*.PIC "$dir"/
  # An empty score file, as the first start leaves it: no help card at the start.
  : >"$dir/vut.HIG"
  cd "$dir"
}

# Starts the game with arguments $3... (standard output to file $1, errors to
# file $2), finds its window and presses Enter past the title; sets game_pid
# and win.
bench_game() {
  local out=$1 err=$2
  shift 2
  "$build/program/vostek" "$@" >"$out" 2>"$err" &
  game_pid=$!
  track "$game_pid"
  win=$(find_window "$game_pid" 10)
  sleep 2.5                            # the loading screen, then the title
  xdotool key --window "$win" Return   # past the title
}

# Keys for $1 seconds: turn, fire, turn back, fire; Enter releases a round
# that a ground target ended.
play_keys() {
  local end=$((SECONDS + $1))
  while ((SECONDS < end)); do
    xdotool key --window "$win" --delay 120 Left space Right space Right space Left space Return
  done
}

# Keys for $1 seconds that keep one round going: the gun swings between its two
# outer aims, each arrow held until the game's own repeat has turned it all the
# way, and fires there; the outer aims shoot the ground, so the walkers never
# reach the gun. Enter releases a round that one reached all the same.
swing_keys() {
  local end=$((SECONDS + $1)) arrow
  while ((SECONDS < end)); do
    for arrow in Left Right; do
      xdotool keydown --window "$win" "$arrow"
      sleep 0.55
      xdotool keyup --window "$win" "$arrow"
      xdotool key --window "$win" space
      sleep 0.1
    done
    xdotool key --window "$win" Return
  done
}
