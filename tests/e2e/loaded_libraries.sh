#!/usr/bin/env bash
# What the real binary loads, as the dynamic loader reports it (LD_DEBUG=files):
# --version, --help, a headless replay and one with --write-scores load no
# window system, sound, TLS or HTTP library, nor the program's modules; a game
# in a window loads the window's module and SDL, and with --hall the hall
# client's module too (so the check sees them where they belong). Then a
# module that is missing, or a library it needs that cannot be loaded, ends
# the program with one plain line naming it and exit code 1.
#
# Usage: loaded_libraries.sh VOSTEK_BINARY GAME_DATA_DIR WORK_DIR REPLAYS_DIR
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/window_lib.sh"
run_under_xvfb 1280x1024x24 xdotool python3 readelf -- "$@"
game_test_args "$@"
replays=$(realpath "$4")
find_game_data "$data" || skip "no game data in $data"
mkdir -p "$work/game"
cp "${files[@]}" "$work/game/"
cd "$work/game"

# What no run that needs neither window nor hall may load.
unwanted='libSDL2|libX11|libxcb|libXext|libwayland|libdecor|libpulse|libasound|libsndfile|libGL|libdbus|libssl|libcrypto|libcpp-httplib|libboost|libbrotli|vostek-window|vostek-hall-client'

# The files the loader opened for the command $2... into file $1, one a line.
loaded() {
  local list=$1 status=0
  shift
  rm -f "$work"/ld.*
  LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" "$@" >"$work/out.txt" 2>"$work/err.txt" || status=$?
  sed -n 's/^ *[0-9]*:[[:space:]]*file=\([^ ]*\) .*/\1/p' "$work"/ld.* | sort -u >"$list"
  return "$status"
}

headless=(
  "--version|--version"
  "--help|--help"
  "a headless replay|--replay $replays/bonus.vrec"
  "a replay keeping its scores|--replay $replays/bonus.vrec --write-scores"
)
for row in "${headless[@]}"; do
  what=${row%%|*}
  read -ra arguments <<<"${row#*|}"
  loaded "$work/list.txt" "$binary" "${arguments[@]}" || fail "$what: exit code $?: $(cat "$work/err.txt")"
  ! grep -E "$unwanted" "$work/list.txt" || fail "$what loads the libraries above"
  echo "ok: $what loads $(wc -l <"$work/list.txt") files, none for a window, sound, TLS or HTTP"
done

# A game in the window, with a hall at an address nobody answers at: both
# modules and SDL are loaded; the window is closed as a player closes it.
loaded "$work/window.txt" "$binary" --hall http://127.0.0.1:9/ &
game=$!
track "$game"
wid=$(find_window "$game" 30 "$work/err.txt")
close_window "$wid"
wait_exit "$game" 10 "of the close"
for wanted in vostek-window.so vostek-hall-client.so libSDL2 libssl; do
  grep -q "$wanted" "$work/window.txt" || fail "a game in the window with a hall did not load $wanted"
done
echo "ok: a game in the window with a hall loads both modules, SDL and TLS"

# --- A library that cannot be loaded: one plain line naming it, exit code 1. ---
expect_line() {
  local what=$1 names=$2 status=0
  shift 2
  "$@" >"$work/out.txt" 2>"$work/err.txt" </dev/null || status=$?
  [[ $status -eq 1 ]] || fail "$what: exit code $status, expected 1: $(cat "$work/err.txt")"
  [[ $(wc -l <"$work/err.txt") -eq 1 ]] || fail "$what: not one line: $(cat "$work/err.txt")"
  grep -q -- "$names" "$work/err.txt" || fail "$what: the line does not name $names: $(cat "$work/err.txt")"
  [[ ! -s $work/out.txt ]] || fail "$what: standard output: $(cat "$work/out.txt")"
  echo "ok: $what: $(cat "$work/err.txt")"
}
mkdir -p "$work/alone" "$work/broken"
cp "$binary" "$work/alone/vostek"
expect_line "the window's module missing" "vostek-window.so" "$work/alone/vostek" --no-wait
: >"$work/broken/libSDL2-2.0.so.0"
expect_line "SDL broken" "libSDL2-2.0.so.0" env LD_LIBRARY_PATH="$work/broken" "$binary" --no-wait
# The hall's client is loaded before the window: without a display the line
# is still the library's.
tls=$(readelf -d "$(dirname "$binary")/vostek-hall-client.so" | sed -n 's/.*Shared library: \[\(libssl[^]]*\)\].*/\1/p')
[[ -n $tls ]] || fail "the hall client's module needs no libssl"
: >"$work/broken/$tls"
expect_line "TLS broken" "$tls" env -u DISPLAY LD_LIBRARY_PATH="$work/broken" "$binary" --no-wait \
  --hall http://127.0.0.1:9/
