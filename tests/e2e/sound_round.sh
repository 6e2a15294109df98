#!/usr/bin/env bash
# A short round played with keys in the real binary's window (Xvfb), with SDL's
# disk audio driver writing what a player would hear into a file: shots at the
# middle and at both sides, until a ground target reaches the gun; the results,
# N, the farewell. The effects read back from the file (sound_trace) must be
# the effects of the run's recorded cues, in their order; the game's --timing
# report gives how long after each cue's frame its effect went to the device.
# Each step waits for what it needs: the title on the screen, a shot heard, the
# catch heard, the results screen, the farewell heard and written out whole.
# Usage: sound_round.sh VOSTEK_BINARY GAME_DATA_DIR WORK_DIR SOUND_TRACE
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/window_lib.sh"
run_under_xvfb 1024x768x24 xdotool import convert python3 -- "$@"
game_test_args "$@"
trace=$(realpath "$4")
find_game_data "$data" || skip "no game data in $data"
mkdir -p "$work/game"
cp "${files[@]}" "$work/game/"
# A table of high scores: the round takes no place, so no name is asked for.
seed_scores "$work/game/vut.HIG" 9000

audio=$work/heard.raw
export XDG_CONFIG_HOME=$work/config SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$audio
(cd "$work/game" && exec "$binary" --timing --record "$work/run.vrec" </dev/null >"$work/out.txt" 2>"$work/err.txt") &
game=$!
track "$game"
wid=$(find_window --visible "$game" 30 "$work/err.txt")
started=$(date +%s)
wait_title "$wid" title.png 40 "mean > 0.1 and max > 0.9" || fail "no title"

# Whether effect $1 has been heard so far.
heard() {
  "$trace" --effects "$audio" | grep -q " $1\$"
}
# Presses the keys $2... once a try until effect $1 is heard, at most 60 tries,
# while the game runs.
press_until_heard() {
  local effect=$1
  shift
  for _ in $(seq 60); do
    heard "$effect" && return 0
    kill -0 "$game" 2>/dev/null || fail "the game ended: $(cat "$work/err.txt")"
    press "$@"
  done
  fail "no $effect heard"
}

press Return
press_until_heard shot space
# Shots at the middle, then all the way left and right where the rats come in.
for _ in 1 2 3; do
  press space Left Left Left space space Right Right Right Right Right Right space space Left Left Left space
done
# Then the gun stands still until a rat reaches it.
for _ in $(seq 120); do
  heard caught && break
  kill -0 "$game" 2>/dev/null || fail "the game ended: $(cat "$work/err.txt")"
  sleep 0.5
done
heard caught || fail "no catch heard"
enter_until_results 60 0.5 "$work/err.txt"
press_until_heard farewell n
# The flourish lasts a second: the key waits until the file holds that much after it.
farewell=$("$trace" --effects "$audio" | awk '/ farewell$/ {print $1; exit}')
for _ in $(seq 100); do
  (($(stat -c %s "$audio") / 8 > farewell + 48000 * 11 / 10)) && break
  sleep 0.1
done
press space
wait_exit "$game" 10 "of the key at the farewell"
[[ $status -eq 0 ]] || fail "exit code $status: $(cat "$work/err.txt")"

echo "--- the effects heard, against the recorded cues:"
"$trace" "$audio" "$work/run.vrec" | tee "$work/trace.txt" || fail "the effects heard are not the recorded cues' (see above)"
grep -q ' rat in \(left\|right\)$' "$work/trace.txt" || fail "no rat heard coming in"
echo "--- the game's report:"
grep -v '^CRITICAL:' "$work/err.txt" | tee "$work/timing.txt"
grep -q '^sound: [0-9]* cues, [0-9]* effects handed to the device' "$work/timing.txt" || fail "no sound timing reported"
read -r median p95 < <(sed -n "s/.*from the frame's present: median \(-\?[0-9.]*\) ms, p95 \(-\?[0-9.]*\) ms.*/\1 \2/p" \
  "$work/timing.txt")
read -r cue_median cue_p95 < <(sed -n 's/.*from the cue: median \(-\?[0-9.]*\) ms, p95 \(-\?[0-9.]*\) ms.*/\1 \2/p' \
  "$work/timing.txt")
python3 -c "import sys; sys.exit(0 if float('$p95') <= 30 and float('$cue_p95') <= 30 else 1)" ||
  fail "the effects came later than 30 ms after their frames (p95 $p95 ms) or cues (p95 $cue_p95 ms)"
echo "ok: every cue's effect heard in order; handed to the device from its frame's present: median $median ms," \
  "p95 $p95 ms; from its cue: median $cue_median ms, p95 $cue_p95 ms"

# The recording watched in the window sounds the same effects in the same
# order, the farewell's flourish rung out; replayed headless it opens no device.
mkdir -p "$work/watch"
cp "${files[@]}" "$work/watch/"
cp "$work/game/vut.HIG" "$work/watch/" 2>/dev/null || true
seed_scores "$work/watch/vut.HIG" 9000
(cd "$work/watch" && SDL_DISKAUDIOFILE=$work/watched.raw exec "$binary" --replay "$work/run.vrec" --watch \
  </dev/null >"$work/watch.out" 2>"$work/watch.err") || fail "the watched replay failed: $(cat "$work/watch.err")"
echo "--- the watched replay's effects:"
"$trace" "$work/watched.raw" "$work/run.vrec" | tail -n 3 || fail "the watched replay's effects are not the recorded cues'"
(cd "$work/watch" && SDL_DISKAUDIOFILE=$work/headless.raw exec "$binary" --replay "$work/run.vrec" \
  </dev/null >"$work/headless.out" 2>"$work/headless.err") || fail "the headless replay failed: $(cat "$work/headless.err")"
[[ -e $work/headless.raw ]] && fail "the headless replay opened an audio device"
echo "ok: the watched replay sounded every cue in order; the headless one opened no device"
