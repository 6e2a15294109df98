#!/usr/bin/env bash
# The real binary in a real window (Xvfb) among bad surroundings. Data files that
# never give a value or would block (a link to /dev/zero, a FIFO with no writer,
# a sparse file of 4 GiB of zeros, as the palette and as a picture): each ends
# with the numbered report soon after the file is reached, and a window close
# then is heard within a second. No session bus in the environment: no program
# is started (strace sees one execve, the game's). SDL_RENDER_DRIVER naming no
# driver: a line that says so, and the window works.
#
# Usage: bad_surroundings.sh VOSTEK_BINARY GAME_DATA_DIR WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/window_lib.sh"
run_under_xvfb 1024x768x24 xdotool python3 strace -- "$@"
game_test_args "$@"
find_game_data "$data" || skip "no game data in $data"

now_ms() { date +%s%3N; }

# Waits up to $2 ms for file $1 to hold text $3; gives the time it took.
wait_text() {
  local file=$1 limit=$2 text=$3 start
  start=$(now_ms)
  until grep -q "$text" "$file" 2>/dev/null; do
    (($(now_ms) - start < limit)) || return 1
    sleep 0.02
  done
  echo $(($(now_ms) - start))
}

for entry in "VUTTRO0.PIC devzero" "VUTTRO0.PIC fifo" "VUTTRO0.PIC zeros" \
  "VUTTRO1.PIC devzero" "VUTTRO1.PIC fifo" "VUTTRO1.PIC zeros"; do
  read -r name kind <<<"$entry"
  rm -rf "$work/game"
  mkdir -p "$work/game"
  cp "${files[@]}" "$work/game/"
: >"$work/game/vut.HIG"  # as the first start leaves it: no help card
  rm "$work/game/$name"
  case $kind in
    devzero) ln -s /dev/zero "$work/game/$name" ;;
    fifo) mkfifo "$work/game/$name" ;;
    zeros) truncate -s 4G "$work/game/$name" ;;
  esac
  (cd "$work/game" && exec "$binary" </dev/null >"$work/out.txt" 2>"$work/err.txt") &
  game=$!
  track "$game"
  wid=$(find_window "$game" 30 "$work/err.txt")
  # The palette's passes take about a second before a picture is read.
  limit=1000
  [[ $name == VUTTRO0.PIC ]] || limit=3000
  took=$(wait_text "$work/out.txt" "$limit" "in module") || fail "$name as $kind: no report within $limit ms"
  close_window "$wid"
  closed=$(now_ms)
  wait_exit "$game" 5 "of the close ($name as $kind)"
  heard=$(($(now_ms) - closed))
  [[ $status == 255 ]] || fail "$name as $kind: exit code $status, expected 255"
  ((heard < 1000)) || fail "$name as $kind: the close took $heard ms"
  echo "ok: $name as $kind: '$(tr -d '\r\n' <"$work/out.txt" | sed 's/ at address.*//')' after $took ms, the close heard in $heard ms"
done

# No session bus address: SDL's D-Bus library would run dbus-launch.
rm -rf "$work/game"
mkdir -p "$work/game"
cp "${files[@]}" "$work/game/"
: >"$work/game/vut.HIG"  # as the first start leaves it: no help card
(cd "$work/game" && exec env -u DBUS_SESSION_BUS_ADDRESS strace -f -qq -e trace=execve -o "$work/execve.log" \
  "$binary" </dev/null >"$work/out.txt" 2>"$work/err.txt") &
game=$!
track "$game"
wid=$(find_window "$game" 30 "$work/err.txt")
sleep 1
close_window "$wid"
wait_exit "$game" 10 "of the close"
programs=$(grep -c 'execve(' "$work/execve.log")
[[ $programs == 1 ]] || fail "the game started programs: $(grep 'execve(' "$work/execve.log" | cut -c1-120)"
echo "ok: without DBUS_SESSION_BUS_ADDRESS no program is started"

# A render driver that does not exist.
(cd "$work/game" && SDL_RENDER_DRIVER=nonexistent exec "$binary" </dev/null >"$work/out.txt" 2>"$work/err.txt") &
game=$!
track "$game"
wid=$(find_window "$game" 30 "$work/err.txt")
sleep 1
close_window "$wid"
wait_exit "$game" 10 "of the close"
[[ $status == 0 ]] || fail "SDL_RENDER_DRIVER=nonexistent: exit code $status: $(cat "$work/err.txt")"
grep -q "no such render driver" "$work/err.txt" || fail "SDL_RENDER_DRIVER=nonexistent: nothing said: $(cat "$work/err.txt")"
echo "ok: SDL_RENDER_DRIVER=nonexistent: '$(cat "$work/err.txt")', the window worked, exit code 0"
