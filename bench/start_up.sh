#!/usr/bin/env bash
# Start-up and memory of the real binary in a real window under Xvfb: the time
# from exec to the window on the screen and to its first frame that is not
# black (the loading screen; the title follows it after the one-second loading
# display), then a whole game played with keys (the title, a round until it
# ends, a name, N) and, while the farewell waits for its key, the peak memory
# (VmHWM), the threads and whether OpenGL was loaded. RUNS games in a row. The
# window, the keys and the score table are the tests' own (tests/e2e/window_lib.sh).
# Usage: bench/start_up.sh BUILD_DIR [RUNS]
# Extra environment for the game (e.g. SDL_RENDER_DRIVER=opengl) is passed on.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/window_bench.sh"
run_under_xvfb 1280x1024x24 xdotool import convert python3 -- "$@"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bench_folder "$1"
runs=${2:-5}
work=$dir  # where window_lib.sh's shot puts its screenshots

echo "run  window_ms  first_frame_ms  VmHWM_kB  threads  OpenGL_loaded  ended_by_key"
for run in $(seq "$runs"); do
  # Low scores (-9001 to -9010), so that every game enters a name.
  seed_scores "$dir/vut.HIG" -9001
  read -r game wid shown drawn < <(python3 "$here/first_frame.py" "$build/program/vostek")
  track "$game"
  sleep 2.5
  press Return                              # past the title
  sleep 1.5
  press Left space Right Right space Left
  for _ in $(seq 150); do                   # Enter until the results screen (a round ends by itself)
    press Return
    sleep 1
    shot "$wid" shot.png >/dev/null
    is_text_screen "$work/shot.png" && break
  done
  sleep 0.5
  type_text "Bench"
  press Return
  sleep 1
  press n
  sleep 1.5                                 # the farewell waits for a key
  hwm=$(awk '/VmHWM/ {print $2}' "/proc/$game/status")
  threads=$(awk '/Threads/ {print $2}' "/proc/$game/status")
  gl=$(grep -c -E 'libGL|libLLVM|dri' "/proc/$game/maps" || true)
  press space
  ended=no
  for _ in $(seq 50); do                    # the game is python's child, not this shell's
    kill -0 "$game" 2>/dev/null || { ended=yes; break; }
    sleep 0.1
  done
  kill "$game" 2>/dev/null || true
  printf '%3d  %9s  %14s  %8s  %7s  %-13s  %s\n' "$run" "$shown" "$drawn" "$hwm" "$threads" \
    "$([[ $gl -gt 0 ]] && echo yes || echo no)" "$ended"
done
