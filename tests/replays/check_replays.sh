#!/usr/bin/env bash
# The stored recordings replayed by the real binary: each summary (rounds, exit
# code, score file hash, final screen hash) must equal its .txt, and every frame
# presented must hash as the recorded run's did; the folder's own score file is
# never touched unless --write-scores asks. A run's NAME.without names data files
# its folder lacks (NAME_1.1 is a run recorded by Vostek 1.1, before the cues).
# Then damaged copies of a recording: cut at 128 places,
# another format version, a recording made before the frame hashes, a changed
# byte, a changed frame hash, random bytes, other game data: each refused with
# exit code 2 and its message.
#
# Usage: check_replays.sh VOSTEK_BINARY GAME_DATA_DIR WORK_DIR
set -euo pipefail
binary=$(realpath "$1")
data=$2
work=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../e2e/window_lib.sh"

find_game_data "$data" || skip "no game data in $data"
rm -rf "$work"
mkdir -p "$work/game" "$work/damaged"
cp "${files[@]}" "$work/game/"
cd "$work/game"
printf 'the folder'"'"'s own table' >vut.HIG
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# --- The stored runs. ---
recordings=("$here"/*.vrec)
((${#recordings[@]} > 0)) || fail "no recordings in $here"
for rec in "${recordings[@]}"; do
  name=$(basename "$rec" .vrec)
  status=0
  folder=$work/game
  if [[ -f $here/$name.without ]]; then
    folder=$work/$name.game
    mkdir -p "$folder"
    cp "${files[@]}" "$folder/"
    while read -r missing; do rm -f "$folder/$missing"; done <"$here/$name.without"
  fi
  # A frame that differs is written as PNGs (recorded and replayed) into NAME.frames/.
  (cd "$folder" && "$binary" --replay "$rec" --mismatch-pictures "$work/$name.frames" >"$work/$name.out" \
    2>"$work/$name.err") || status=$?
  expected=$(sed -n 's/^exit code //p' "$here/$name.txt")
  [[ $status == "$expected" ]] || fail "$name: exit code $status, expected $expected: $(cat "$work/$name.err")"
  if diff -u "$here/$name.txt" "$work/$name.out"; then
    echo "ok: $name replays to its summary"
  else
    fail "$name: the summary differs"
  fi
done
[[ $(cat vut.HIG) == "the folder's own table" ]] || fail "a replay changed the folder's score file"

# --write-scores leaves the score file of the replay's summary.
rec=${recordings[0]}
name=$(basename "$rec" .vrec)
"$binary" --replay "$rec" --write-scores >"$work/write.out"
want=$(sed -n 's/^score file: [0-9]* bytes, fnv1a64 \([0-9a-f]*\).*/\1/p' "$here/$name.txt")
got=$(python3 -c "
import sys
h = 0xcbf29ce484222325
for b in open('vut.HIG', 'rb').read():
    h = ((h ^ b) * 0x100000001b3) & 0xffffffffffffffff
print(f'{h:016x}')")
[[ $want == "$got" ]] && echo "ok: --write-scores wrote the replay's score file" ||
  fail "--write-scores: the score file hashes $got, the summary says $want"

# --write-scores with vut.HIG a link that leads nowhere: refused, nothing made
# where it points.
mkdir -p "$work/elsewhere"
mv vut.HIG "$work/kept.HIG"
ln -s "$work/elsewhere/planted.HIG" vut.HIG
"$binary" --replay "$rec" --write-scores >"$work/dangling.out"
grep -q "could not be written to .*Path/File access error" "$work/dangling.out" &&
  [[ -z $(ls -A "$work/elsewhere") ]] && echo "ok: --write-scores refused a dangling vut.HIG link, nothing made" ||
  fail "--write-scores through a dangling link: $(tail -1 "$work/dangling.out"); elsewhere: $(ls -A "$work/elsewhere")"
rm vut.HIG
mv "$work/kept.HIG" vut.HIG

# --- Damaged recordings. ---
python3 - "$rec" "$work/damaged" <<'PY'
import os, random, sys
src, out = sys.argv[1], sys.argv[2]
data = open(src, "rb").read()
def put(name, b):
    open(os.path.join(out, name), "wb").write(b)
# Every 64th byte of the head, then 64 places spread over the rest.
cuts = set(range(0, min(len(data), 4096), 64))
cuts |= {4096 + (len(data) - 4096) * k // 64 for k in range(64)} if len(data) > 4096 else set()
for cut in sorted(cuts):
    put(f"cut_{cut:07d}.vrec", data[:cut])
put("version.vrec", data[:4] + bytes([4, 0]) + data[6:])
put("flipped.vrec", data[:40] + bytes([data[40] ^ 0x10]) + data[41:])
put("longer.vrec", data + b"\0")
rng = random.Random(14)
for n in (1, 7, 100, 5000):
    put(f"random_{n}.vrec", bytes(rng.randrange(256) for _ in range(n)))
PY
expect_refusal() {
  local file=$1 message=$2 status=0
  "$binary" --replay "$file" >"$work/refused.out" 2>"$work/refused.err" || status=$?
  if [[ $status != 2 ]]; then
    fail "$(basename "$file"): exit code $status, expected 2"
  elif ! grep -q -- "$message" "$work/refused.err"; then
    fail "$(basename "$file"): message '$(cat "$work/refused.err")', expected '$message'"
  elif [[ -s $work/refused.out ]]; then
    fail "$(basename "$file"): a summary was printed for a refused recording"
  fi
}
cuts=0
for f in "$work"/damaged/cut_*.vrec; do
  if [[ $(stat -c %s "$f") -lt 4 ]]; then
    expect_refusal "$f" "not a Vostek recording"
  else
    expect_refusal "$f" "the recording is cut short"
  fi
  cuts=$((cuts + 1))
done
echo "checked $cuts cut recordings"
expect_refusal "$work/damaged/version.vrec" "the recording is of format version 4; this game plays versions 2 to 3"
expect_refusal "$here/refused/catch_version1.vrec" "the recording is of format version 1; this game plays versions 2 to 3"
expect_refusal "$work/damaged/flipped.vrec" "the recording is damaged (its checksum does not match)"
expect_refusal "$work/damaged/longer.vrec" "the recording is damaged (bytes after its end)"
for f in "$work"/damaged/random_*.vrec; do expect_refusal "$f" "not a Vostek recording"; done
expect_refusal "$work/damaged/no such file.vrec" "cannot read the recording"

# Other game data in the folder.
mkdir -p "$work/other"
cp "${files[@]}" "$work/other/"
printf 'x' >>"$work/other/VUTS2.PIC"
(cd "$work/other" && status=0 && "$binary" --replay "$rec" >/dev/null 2>"$work/other.err" || status=$?
 [[ $status == 2 ]] && grep -q "are not those of the recorded run" "$work/other.err") ||
  fail "other game data: not refused: $(cat "$work/other.err")"

# One frame hash changed (the checksum made right again): the replay names that frame.
python3 - "$rec" "$work/damaged/frame.vrec" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
at = 12
has, size = data[at], struct.unpack_from("<I", data, at + 1)[0]
at += 5 + size + 8 + 4 + 8 + 8 + 8
calls, packed = struct.unpack_from("<II", data, at)
at += 8 + packed
frames = struct.unpack_from("<I", data, at)[0]
assert frames > 100
data[at + 4 + 8 * 99] ^= 1  # the 100th frame
h = 0xcbf29ce484222325
for b in data[:-8]:
    h = ((h ^ b) * 0x100000001b3) & 0xffffffffffffffff
data[-8:] = struct.pack("<Q", h)
open(sys.argv[2], "wb").write(data)
PY
status=0
"$binary" --replay "$work/damaged/frame.vrec" --mismatch-pictures "$work/pictures" >"$work/frame.out" \
  2>"$work/frame.err" || status=$?
if [[ $status != 2 ]] || ! grep -q "frame 100 (.*, tick [0-9]*) differs from the recorded run's" "$work/frame.err" ||
  [[ -s $work/frame.out ]] || [[ ! -s $work/pictures/frame_100_expected.png ]] ||
  [[ ! -s $work/pictures/frame_100_actual.png ]]; then
  fail "a changed frame hash: exit code $status, '$(cat "$work/frame.err")', pictures: $(ls "$work/pictures" 2>&1)"
else
  echo "ok: a changed frame hash is named: $(cat "$work/frame.err")"
fi

((failures == 0)) || exit 1
echo "ok: every damaged recording refused with exit code 2 and its message"
