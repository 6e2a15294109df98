#!/usr/bin/env bash
# Sound on and off in the real binary's window (Xvfb), one case a run:
#   toggle            F2 turns sound off, the choice is kept, and the next run
#                     starts silent; F2 there turns it on again, and that is kept
#   no_sound          --no-sound opens no device and writes no settings; F2 in
#                     such a run still turns sound on, and keeps it
#   quiet_dummy, quiet_no_such_driver, quiet_unopenable
#                     the dummy driver, a driver that does not exist, a disk
#                     file that cannot be made: a round plays, not a word said
#   damaged_settings  a damaged settings file: one line, and it is written anew
#   folder_settings   a folder in its place: one line, and it is left alone
#   device_removed    the device goes away mid-round (the reader of the disk
#                     driver's pipe stops): the game plays on to the round's end,
#                     in silence and without a word
# SDL's disk driver makes its file when the device opens, so whether the file
# exists tells whether sound is on. Every step waits for what it needs.
# Usage: sound_settings.sh VOSTEK_BINARY GAME_DATA_DIR WORK_DIR CASE
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/window_lib.sh"
run_under_xvfb 1024x768x24 xdotool import convert python3 -- "$@"
game_test_args "$@"
case=$4
find_game_data "$data" || skip "no game data in $data"
mkdir -p "$work/game"
cp "${files[@]}" "$work/game/"
seed_scores "$work/game/vut.HIG" 9000  # no help card at the start, no name asked for
export XDG_CONFIG_HOME=$work/config
settings=$work/config/vostek/settings
defaults=$'sound on\nground-targets-shot 0'

# Starts the game with the environment and options given ("VAR=value"... then
# options); its output goes to $work/NAME.out and .err, NAME being $run.
start() {
  local vars=()
  while [[ ${1:-} == *=* ]]; do
    vars+=("$1")
    shift
  done
  (cd "$work/game" && exec env "${vars[@]}" "$binary" "$@" </dev/null >"$work/$run.out" 2>"$work/$run.err") &
  game=$!
  track "$game"
  wid=$(find_window --visible "$game" 30 "$work/$run.err")
  started=$(date +%s)
  wait_title "$wid" "$run.png" 40 "mean > 0.1 and max > 0.9" || fail "$run: no title"
}
# Closes the window; the game must end with exit code 0.
finish() {
  close_window "$wid"
  wait_exit "$game" 10 "of the close"
  [[ $status -eq 0 ]] || fail "$run: exit code $status: $(cat "$work/$run.err")"
}
# What the game said on standard error, less SDL's own notes on its disk driver.
said() {
  grep -v '^CRITICAL:' "$work/$run.err" || true
}
# Waits until the settings file reads $1.
wait_settings() {
  for _ in $(seq 100); do
    [[ -f $settings && $(cat "$settings") == "$1" ]] && return 0
    kill -0 "$game" 2>/dev/null || fail "$run: the game ended: $(cat "$work/$run.err")"
    sleep 0.1
  done
  fail "$run: the settings file does not read '$1': $(cat "$settings" 2>&1)"
}

case $case in
  toggle)
    run=first
    start SDL_AUDIODRIVER=disk "SDL_DISKAUDIOFILE=$work/first.raw"
    [[ -f $work/first.raw ]] || fail "sound is not on by default"
    [[ -e $settings ]] && fail "the settings were written without a change"
    press F2
    wait_settings $'sound off\nground-targets-shot 0'
    finish
    [[ -z $(said) ]] || fail "F2 said: $(said)"
    echo "ok: F2 turned sound off, and the choice is kept: $(tr '\n' ' ' <"$settings")"
    run=second
    start SDL_AUDIODRIVER=disk "SDL_DISKAUDIOFILE=$work/second.raw"
    [[ -e $work/second.raw ]] && fail "the next run opened the device although sound is off"
    press F2
    wait_settings "$defaults"
    for _ in $(seq 50); do
      [[ -f $work/second.raw ]] && break
      sleep 0.1
    done
    [[ -f $work/second.raw ]] || fail "F2 did not open the device again"
    finish
    echo "ok: the next run started silent; F2 turned sound on and kept that"
    ;;
  no_sound)
    run=no_sound
    start SDL_AUDIODRIVER=disk "SDL_DISKAUDIOFILE=$work/no_sound.raw" --no-sound
    [[ -e $work/no_sound.raw ]] && fail "--no-sound opened the device"
    press Return
    enter_until_results 150 0.5 "$work/$run.err"
    [[ -e $work/no_sound.raw ]] && fail "--no-sound opened the device during the round"
    [[ -e $settings ]] && fail "--no-sound wrote the settings"
    press F2
    wait_settings "$defaults"
    [[ -f $work/no_sound.raw ]] || fail "F2 did not turn sound on"
    finish
    [[ -z $(said) ]] || fail "said: $(said)"
    echo "ok: --no-sound opened no device and kept nothing; F2 turned sound on"
    ;;
  quiet_dummy | quiet_no_such_driver | quiet_unopenable)
    # A round to its end (no key turns the gun: a rat reaches it), every cue
    # going to a device that plays nowhere, or to none.
    driver=${case#quiet_}
    [[ $driver == unopenable ]] && driver=disk
    run=$case
    start "SDL_AUDIODRIVER=$driver" "SDL_DISKAUDIOFILE=$work/no/such/folder/audio.raw" --record "$work/$run.vrec"
    press Return
    enter_until_results 150 0.5 "$work/$run.err"
    finish
    [[ -z $(said) ]] || fail "the game said: $(said)"
    trace=$(dirname "$binary")/../tests/e2e/sound_trace
    "$trace" --cues "$work/$run.vrec" | grep -q ' caught$' || fail "the round did not end with its cues"
    echo "ok: SDL_AUDIODRIVER=$driver: a round of $("$trace" --cues "$work/$run.vrec" | wc -l) cues played silently, not a word, exit code 0"
    ;;
  damaged_settings)
    mkdir -p "$(dirname "$settings")"
    printf 'sound loud\nvolume 11' >"$settings"
    run=damaged
    start SDL_AUDIODRIVER=disk "SDL_DISKAUDIOFILE=$work/damaged.raw"
    [[ -f $work/damaged.raw ]] || fail "a damaged settings file turned sound off"
    finish
    [[ $(said | wc -l) -eq 1 ]] || fail "not one line: $(said)"
    said | grep -q "settings file $settings is damaged" || fail "the line does not say so: $(said)"
    [[ $(cat "$settings") == "$defaults" ]] || fail "not written anew: $(cat "$settings")"
    echo "ok: one line ($(said)), written anew with the defaults"
    ;;
  folder_settings)
    mkdir -p "$settings"
    echo "kept" >"$settings/inside"
    run=folder
    start SDL_AUDIODRIVER=disk "SDL_DISKAUDIOFILE=$work/folder.raw"
    [[ -f $work/folder.raw ]] || fail "the defaults (sound on) were not used"
    finish
    [[ $(said | wc -l) -eq 1 ]] || fail "not one line: $(said)"
    said | grep -q "settings file $settings is a folder" || fail "the line does not say so: $(said)"
    [[ -d $settings && $(cat "$settings/inside") == kept ]] || fail "the folder was not left alone"
    echo "ok: one line ($(said)), the folder left alone, the defaults used"
    ;;
  device_removed)
    # The disk driver writes into a pipe; its reader keeps what it reads and
    # stops reading, and closes the pipe, once told to: the driver's next write
    # fails, and SDL reports the device removed.
    mkfifo "$work/pipe"
    python3 - "$work/pipe" "$work/heard.raw" "$work/stop" <<'PY' &
import os, struct, sys
pipe, keep, stop = sys.argv[1:4]
with open(pipe, "rb") as source, open(keep, "wb") as out:
    while not os.path.exists(stop):
        block = source.read(2048)
        if not block:
            break
        out.write(block)
        out.flush()
PY
    reader=$!
    track "$reader"
    run=removed
    start SDL_AUDIODRIVER=disk "SDL_DISKAUDIOFILE=$work/pipe" --record "$work/removed.vrec"
    trace=$(dirname "$binary")/../tests/e2e/sound_trace
    press Return
    for _ in $(seq 60); do
      "$trace" --effects "$work/heard.raw" | grep -q ' shot$' && break
      press space
    done
    "$trace" --effects "$work/heard.raw" | grep -q ' shot$' || fail "no shot heard before the device went"
    touch "$work/stop"
    reap "$reader"
    echo "the device went away after $("$trace" --effects "$work/heard.raw" | wc -l) effects"
    # The game plays on: the round ends with a rat at the gun, the results show.
    enter_until_results 150 0.5 "$work/$run.err"
    finish
    [[ -z $(said) ]] || fail "said: $(said)"
    "$trace" --cues "$work/removed.vrec" | grep -q ' caught$' || fail "the recorded run has no catch"
    "$trace" --effects "$work/heard.raw" | grep -q ' caught$' && fail "the catch was heard after the device went"
    echo "ok: the game played on to the round's end, silent and without a word"
    ;;
  *) fail "no case $case" ;;
esac
