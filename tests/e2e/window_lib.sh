# Shared pieces of the scripts that run the real binary, most of them in a real
# X window under Xvfb. Sourced (never run) by the scripts of tests/e2e, by
# tests/replays/check_replays.sh and by the bench scripts.
#
# Sourcing defines functions and a few variables only, plus an EXIT trap that
# ends the processes registered with track (a script that needs more cleanup
# sets its own trap and calls kill_tracked from it). Some functions read the
# script's own variables: work (the folder for screenshots), wid (the game's
# window), game (its process id) and started (when it started, date +%s).

window_lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Exit 77 (skipped) with a reason.
skip() {
  echo "skipped: $*"
  exit 77
}

# Skips unless every tool named is installed.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
  done
}

# Runs the calling script again, with the same arguments, inside an X server of
# its own with screen $1 (WIDTHxHEIGHTxDEPTH), once the tools named before "--"
# are found (else skipped); returns at once when it already runs there.
#   run_under_xvfb 1024x768x24 xdotool ... -- "$@"
# The server is with_xvfb.sh's: a display of its own, found without a race, so
# window tests run side by side.
run_under_xvfb() {
  if [[ -n ${VOSTEK_UNDER_XVFB:-} ]]; then
    unset VOSTEK_UNDER_XVFB
    return 0
  fi
  local screen=$1 tools=()
  shift
  while [[ $1 != -- ]]; do
    tools+=("$1")
    shift
  done
  shift
  need_tools Xvfb "${tools[@]}"
  local status=0
  VOSTEK_UNDER_XVFB=1 bash "$window_lib_dir/with_xvfb.sh" "$screen" bash "$0" "$@" || status=$?
  exit "$status"
}

# The arguments VOSTEK_BINARY GAME_DATA_DIR WORK_DIR into binary, data and
# work; WORK_DIR is made afresh.
game_test_args() {
  binary=$(realpath "$1")
  data=$2
  work=$3
  rm -rf "$work"
  mkdir -p "$work"
}

# Whatever the script started ends with it (by process id).
tracked=()
track() {
  tracked+=("$@")
}
kill_tracked() {
  local pid
  for pid in "${tracked[@]}"; do
    kill -9 "$pid" 2>/dev/null || true
  done
}
trap kill_tracked EXIT

# Waits for process $1, which has ended or is ending; its exit code is in $status.
reap() {
  local pid=$1 kept=() p
  status=0
  wait "$pid" || status=$?
  for p in "${tracked[@]}"; do
    [[ $p == "$pid" ]] || kept+=("$p")
  done
  tracked=("${kept[@]}")
}

# Waits up to $2 seconds for process $1 to end; its exit code is in $status.
# $3, when given, ends the failure message ("within 5 s of the close").
wait_exit() {
  local pid=$1 limit=$2 after=${3:-}
  for _ in $(seq $((limit * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid" 2>/dev/null || true
    fail "the game did not end within $limit s${after:+ $after}"
  fi
  reap "$pid"
}

# The data files (*.PIC) of GAME_DATA_DIR $1 into the array files; returns 1
# when fewer than the game's seven are there.
find_game_data() {
  shopt -s nullglob
  files=("$1"/*.PIC)
  ((${#files[@]} >= 7))
}

# A score table of ten rows in file $1, scores $2 (row 1) down by one a row: 43
# characters a line in the game's code page (865), each a little-endian single.
seed_scores() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
first = int(sys.argv[2])
lines = []
for k in range(1, 11):
    name = f"Seed {k}".ljust(14)
    lines.append(name + "01-01-1990" + "  " + "  50.0%" + " " + str(first + 1 - k).rjust(9))
assert all(len(l) == 43 for l in lines)
with open(sys.argv[1], "wb") as f:
    for l in lines:
        for ch in l.encode("cp865"):
            f.write(struct.pack("<f", float(ch)))
PY
}

# The id of the game's window, waiting up to $2 seconds while process $1 lives.
# $3, when given, is a file of the game's output, shown on a failure. With
# --visible first only a mapped window counts: a screenshot of one not yet
# shown could wait for ever.
find_window() {
  local only=()
  if [[ $1 == --visible ]]; then
    only=(--onlyvisible)
    shift
  fi
  local pid=$1 limit=$2 log=${3:-} id=""
  for _ in $(seq $((limit * 10))); do
    id=$(xdotool search "${only[@]}" --name '^Vostek$' 2>/dev/null | head -n 1 || true)
    [[ -n $id ]] && break
    kill -0 "$pid" 2>/dev/null || fail "the game ended before its window appeared${log:+: $(cat "$log")}"
    sleep 0.1
  done
  [[ -n $id ]] || fail "no window named Vostek${log:+ (game process state: $(ps -o stat= -p "$pid" || echo gone)): $(cat "$log")}"
  echo "$id"
}

# Sends WM_DELETE_WINDOW to window $1, which is what a window manager's close
# button does.
close_window() {
  python3 "$window_lib_dir/close_window.py" "$1"
}

# Keys to window $wid as a player presses them, $key_delay ms apart.
key_delay=60
press() {
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  xdotool key --delay "$key_delay" "$@"
}

# Text typed into window $wid.
type_text() {
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  xdotool type --delay 80 "$1"
}

# A screenshot of window $1 into $work/$2; says its size.
shot() {
  timeout 30 import -window "$1" "$work/$2" || fail "no screenshot of the window"
  echo "screenshot $work/$2: $(identify -format '%wx%h' "$work/$2")"
}

# Mean and maximum brightness (0-1) of a picture, or of its region $2
# (ImageMagick geometry).
brightness() {
  convert "$1" -crop "${2:-100%x100%+0+0}" +repage -colorspace Gray -format '%[fx:mean] %[fx:maxima]\n' info:
}

# Whether picture $1 is a text screen: those show only greys (the greatest
# saturation is 0); the title and the round are in colour.
is_text_screen() {
  python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) == 0 else 1)" \
    "$(convert "$1" -colorspace HSL -channel G -separate +channel -format '%[fx:maxima]' info:)"
}

# Enter in window $wid until the results screen (a text screen) shows: the
# round waits for Enter once it has ended, and Enter during play is ignored. At
# most $1 tries, each 0.8 s and then $2 s more, while process $game runs (its
# errors in file $3) and until 230 s after $started (date +%s).
enter_until_results() {
  local tries=$1 pause=$2 log=$3 results=""
  for _ in $(seq "$tries"); do
    press Return
    sleep 0.8
    shot "$wid" results_prompt.png >/dev/null
    if is_text_screen "$work/results_prompt.png"; then
      results=yes
      break
    fi
    kill -0 "$game" 2>/dev/null || fail "the game ended during the round: $(cat "$log")"
    (($(date +%s) - started < 230)) || break
    sleep "$pause"
  done
  [[ -n $results ]] || fail "the round did not end"
  echo "results screen after $(($(date +%s) - started)) s"
}

# The title follows the paced loading screen, so it may take a while on a busy
# machine: screenshots of window $1 into $work/$2 every half second, up to $3
# of them, until the Python condition $4 on their brightness (mean, max) holds.
# Returns 1 when it never does; the last one's brightness is in $mean and $max.
wait_title() {
  local window=$1 name=$2 tries=$3 condition=$4
  for _ in $(seq "$tries"); do
    sleep 0.5
    shot "$window" "$name" >/dev/null
    read -r mean max < <(brightness "$work/$name")
    python3 -c "import sys; mean, max = map(float, sys.argv[1:3]); sys.exit(0 if $condition else 1)" "$mean" "$max" &&
      return 0
  done
  return 1
}
