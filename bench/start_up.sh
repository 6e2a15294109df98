#!/usr/bin/env bash
# Start-up and memory of the real binary in a real window under Xvfb: the time
# from exec to the window on the screen and to its first frame that is not
# black (the loading screen; the title follows it after the one-second loading
# display), then a whole game played with keys (the title, a round until it
# ends, a name, N) and, while the farewell waits for its key, the peak memory
# (VmHWM), the threads and whether OpenGL was loaded. RUNS games in a row.
# Usage: bench/start_up.sh BUILD_DIR [RUNS]
# Extra environment for the game (e.g. SDL_RENDER_DRIVER=opengl) is passed on.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
runs=${2:-5}
dir=$(mktemp -d)
xvfb_pid=""
game=""
trap '[[ -n $game ]] && kill $game 2>/dev/null; [[ -n $xvfb_pid ]] && kill $xvfb_pid 2>/dev/null; rm -rf "$dir"' EXIT
cp "$build"/game/*.PIC "$dir"/
# A score table of low scores (-9001 to -9010), so that every game enters a name.
seed_scores() {
  python3 - "$dir/vut.HIG" <<'PY'
import struct, sys
with open(sys.argv[1], "wb") as f:
    for k in range(1, 11):
        line = f"Seed {k}".ljust(14) + "01-01-1990" + "  " + "  50.0%" + " " + str(-9000 - k).rjust(9)
        for ch in line.encode("cp437"):
            f.write(struct.pack("<f", float(ch)))
PY
}

display=:$((300 + RANDOM % 300))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done


screenshot() { import -window "$1" "$dir/shot.png"; }
# The text screens show only greys; the title and the round are in colour.
is_text_screen() {
  python3 -c "import sys; sys.exit(0 if float('$(convert "$dir/shot.png" -colorspace HSL -channel G -separate +channel -format '%[fx:maxima]' info:)') == 0 else 1)"
}
press() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool key --delay 60 "${@:2}"
}

echo "run  window_ms  first_frame_ms  VmHWM_kB  threads  OpenGL_loaded  ended_by_key"
for run in $(seq "$runs"); do
  seed_scores
  read -r game win shown drawn < <(cd "$dir" && python3 "$here/first_frame.py" "$build/program/vostek")
  sleep 2.5
  press "$win" Return                       # past the title
  sleep 1.5
  press "$win" Left space Right Right space Left
  for _ in $(seq 150); do                   # Enter until the results screen (a round ends by itself)
    press "$win" Return
    sleep 1
    screenshot "$win"
    is_text_screen && break
  done
  sleep 0.5
  xdotool type --delay 60 "Bench"
  press "$win" Return
  sleep 1
  press "$win" n
  sleep 1.5                                 # the farewell waits for a key
  hwm=$(awk '/VmHWM/ {print $2}' "/proc/$game/status")
  threads=$(awk '/Threads/ {print $2}' "/proc/$game/status")
  gl=$(grep -c -E 'libGL|libLLVM|dri' "/proc/$game/maps" || true)
  press "$win" space
  ended=no
  for _ in $(seq 50); do
    kill -0 "$game" 2>/dev/null || { ended=yes; break; }
    sleep 0.1
  done
  kill "$game" 2>/dev/null || true
  game=""
  printf '%3d  %9s  %14s  %8s  %7s  %-13s  %s\n' "$run" "$shown" "$drawn" "$hwm" "$threads" \
    "$([[ $gl -gt 0 ]] && echo yes || echo no)" "$ended"
done
