#!/usr/bin/env bash
# A run recorded in the real binary's window (Xvfb, keys sent with xdotool): the
# title, a round with turns and shots that ends when a ground target reaches the
# gun, the name entry, N. Its recording is then replayed headless with
# --write-scores in a second folder that starts from the same score table: the
# replay must accept the run (same calls, exit code, output, score file and final
# screen) and leave the same score file bytes as the window did. Then the
# recording is watched in the window at the recorded pace, to the same summary.
# During the round Print Screen saves a picture (WORK_DIR/Pictures/), which the
# game never sees: the replay is exact all the same.
#
# Usage: real_window_replay.sh VOSTEK_BINARY GAME_DATA_DIR WORK_DIR
# Exit 77 (skipped) when a tool or the data is missing.
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/window_lib.sh"
run_under_xvfb 1024x768x24 xdotool import python3 -- "$@"
game_test_args "$@"
mkdir -p "$work/window" "$work/replay" "$work/watch"

find_game_data "$data" || skip "no game data in $data"

# A table of ten low scores, so that the round's result takes a place.
seed_scores "$work/seeded.HIG" -9001
for dir in window replay watch; do
  cp "${files[@]}" "$work/$dir/"
  cp "$work/seeded.HIG" "$work/$dir/vut.HIG"
done

cd "$work/window"
XDG_PICTURES_DIR="$work/Pictures" "$binary" --record "$work/run.vrec" </dev/null >"$work/window.out" 2>"$work/window.err" &
game=$!
track "$game"
wid=$(find_window "$game" 15 "$work/window.err")
started=$(date +%s)
sleep 2
press Return
sleep 1.5
press Left space Right Right space space Left Left Left space Right
sleep 0.3
press Print
enter_until_results 150 0 "$work/window.err"
type_text "Xvfb Replay"
press Return
sleep 1
press n
# The farewell stays in the window until a key.
sleep 1.5
press space
reap "$game"
[[ $status -eq 0 ]] || fail "the recorded run: exit code $status: $(cat "$work/window.err")"
[[ -s $work/run.vrec ]] || fail "no recording was written"
echo "recorded: $(stat -c %s "$work/run.vrec") bytes for $(($(date +%s) - started)) s of play"
cmp -s "$work/seeded.HIG" "$work/window/vut.HIG" && fail "the recorded run did not save its result"

shots=("$work"/Pictures/vostek-*.png)
((${#shots[@]} == 1)) || fail "Print Screen saved ${#shots[@]} pictures"
grep -q "^Screenshot saved: ${shots[0]}$" "$work/window.out" || fail "Print Screen did not say where: $(cat "$work/window.out")"
identify -format '%wx%h %[type]\n' "${shots[0]}" | grep -q '^320x200 Palette' ||
  fail "the screenshot is not a 320x200 indexed picture: $(identify "${shots[0]}")"
echo "screenshot: ${shots[0]}"

cd "$work/replay"
status=0
"$binary" --replay "$work/run.vrec" --write-scores >"$work/replay.out" 2>"$work/replay.err" || status=$?
cat "$work/replay.out"
[[ $status -eq 0 ]] || fail "the replay: exit code $status: $(cat "$work/replay.err")"
cmp "$work/window/vut.HIG" "$work/replay/vut.HIG" || fail "the replay's score file differs from the window's"
echo "ok: the replay accepted the run and wrote the same score file bytes"

cd "$work/watch"
status=0
watch_started=$(date +%s)
"$binary" --replay "$work/run.vrec" --watch >"$work/watch.out" 2>"$work/watch.err" || status=$?
[[ $status -eq 0 ]] || fail "the watched replay: exit code $status: $(cat "$work/watch.err")"
grep -v '^score file written' "$work/replay.out" >"$work/replay.summary"
diff -u "$work/replay.summary" "$work/watch.out" || fail "the watched replay's summary differs"
cmp -s "$work/seeded.HIG" "$work/watch/vut.HIG" || fail "the watched replay changed the score file"
echo "ok: watched in the window in $(($(date +%s) - watch_started)) s, the same summary"
