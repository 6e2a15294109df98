#!/usr/bin/env bash
# The real binary in a window (Xvfb) with --hall, played with keys: a hall on an
# SQLite file of its own, the title, a round, a name, N, the farewell ended with
# a key. Then exit code 0, the hall's answer on standard output ("Hallen: plads
# 1 af alle" when the round scored above nothing, the hall's table being empty)
# and the run in the hall's database. Then the hall stopped and a game closed
# at its title: exit code 0 within seconds, one line on standard error.
#
# Usage: real_window_hall.sh VOSTEK_BINARY GAME_DATA_DIR WORK_DIR VOSTEK_HALL
# Exit 77 (skipped) when a tool or the data is missing.
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/../e2e/window_lib.sh"
run_under_xvfb 1024x768x24 xdotool import convert python3 sqlite3 -- "$@"
game_test_args "$@"
hall_binary=$(realpath "$4")
mkdir -p "$work/game"
export XDG_DATA_HOME="$work/xdg"
find_game_data "$data" || skip "no game data in $data"
cp "${files[@]}" "$work/game/"
# Whatever the short round scores, it takes row 1 of the run's own table.
seed_scores "$work/game/vut.HIG" -9001

"$hall_binary" --listen 127.0.0.1:0 --db "sqlite:$work/hall.db" --data "$data" 2>"$work/hall.log" &
hall=$!
track "$hall"
url=""
for _ in $(seq 100); do
  url=$(sed -n 's|.*serving on \(http://127\.0\.0\.1:[0-9]*\)/.*|\1|p' "$work/hall.log")
  [[ -n $url ]] && break
  sleep 0.05
done
[[ -n $url ]] || fail "the hall did not start: $(cat "$work/hall.log")"

# --- A whole game sent to the hall. ---
(cd "$work/game" && exec "$binary" --hall "$url/" </dev/null >"$work/stdout.txt" 2>"$work/stderr.txt") &
game=$!
track "$game"
wid=$(find_window "$game" 30 "$work/stderr.txt")
started=$(date +%s)
sleep 2
press Return
sleep 1.5
press Left space Right Right space Left
enter_until_results 120 0.7 "$work/stderr.txt"
sleep 0.5
type_text "Hallgaest"
press Return
sleep 1
press n
sleep 1.5
shot "$wid" farewell.png
press space
wait_exit "$game" 15
[[ $status -eq 0 ]] || fail "exit code $status, expected 0: $(cat "$work/stderr.txt")"
python3 - "$work/game/vut.HIG" "$work/stdout.txt" <<'PY' || fail "the hall's answer on standard output"
import struct, sys
values = struct.unpack("<430f", open(sys.argv[1], "rb").read()[:1720])
row1 = bytes(int(v) for v in values[:43])
assert row1.startswith(b"Hallgaest "), row1
score = int(row1[-5:])
want = "Hallen: plads 1 af alle\n" if score > 0 else "Hallen: ingen plads blandt de ti bedste\n"
out = open(sys.argv[2], "rb").read().decode("latin-1")
assert out.endswith(want), (score, out[-120:])
print(f"ok: the round scored {score}; standard output ends with {want.strip()!r}")
PY
[[ ! -s $work/stderr.txt ]] || fail "standard error is not empty: $(cat "$work/stderr.txt")"
stored=$(sqlite3 "$work/hall.db" "SELECT count(*) FROM runs; SELECT count(*) FROM results WHERE substr(line, 1, 9) = CAST('Hallgaest' AS BLOB);")
[[ $stored == $'1\n1' ]] || fail "the hall holds not the one run with its result: $stored"
echo "ok: the hall replayed the run and holds its result"

# --- The hall away: the game ends as ever, one line on standard error. ---
kill "$hall"
reap "$hall"
(cd "$work/game" && exec "$binary" --hall "$url/" </dev/null >"$work/stdout2.txt" 2>"$work/stderr2.txt") &
game=$!
track "$game"
wid=$(find_window "$game" 30 "$work/stderr2.txt")
sleep 1
closed_at=$(date +%s.%N)
close_window "$wid"
wait_exit "$game" 15
took=$(python3 -c "print(f'{$(date +%s.%N) - $closed_at:.2f}')")
[[ $status -eq 0 ]] || fail "exit code $status with the hall away, expected 0"
[[ $(wc -l <"$work/stderr2.txt") -eq 1 ]] && grep -q "could not be reached" "$work/stderr2.txt" ||
  fail "not one line on standard error: $(cat "$work/stderr2.txt")"
echo "ok: the hall away: exit code 0 $took s after the close, standard error: $(cat "$work/stderr2.txt")"
