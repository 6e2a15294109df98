#!/usr/bin/env bash
# What the host adds to the real window (Xvfb, a 1366x768 screen): on the first
# start the help card by itself, in English or in Danish after the locale; F1
# over the dimmed title; the paused mark on Pause, clear of the top of the
# picture; the first rounds' rat cue at the edge a rat comes in from (English and
# Danish); the Enter cue while a caught round waits; the window inside the work area that a window manager with a
# panel leaves (icewm, when installed); its icon and its window class.
# Usage: window_help.sh VOSTEK_BINARY GAME_DATA_DIR WORK_DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/window_lib.sh"
run_under_xvfb 1366x768x24 xdotool import convert compare xprop xwininfo python3 -- "$@"
game_test_args "$@"
find_game_data "$data" || skip "no game data in $data"

if command -v icewm >/dev/null 2>&1; then
  icewm >/dev/null 2>&1 &
  track $!
  for _ in $(seq 50); do
    xprop -root _NET_WORKAREA 2>/dev/null | grep -q ' = ' && break
    sleep 0.1
  done
else
  echo "icewm is not installed: the work area is set by hand, as a panel of 32 pixels would leave it"
  xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, 1366, 736"
fi
read -r ax ay aw ah < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | cut -d' ' -f1-4)
echo "work area: ${aw}x${ah} at $ax,$ay"

# The mean red, green and blue (0-1) of picture $1 in the region of per cents
# $2 (left) $3 (top) $4 (width) $5 (height) of the window's size.
colour() {
  local geometry="$(($4 * w / 100))x$(($5 * h / 100))+$(($2 * w / 100))+$(($3 * h / 100))"
  convert "$1" -crop "$geometry" +repage -format '%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]\n' info:
}
check() {
  python3 -c "import sys; sys.exit(0 if $1 else 1)" || fail "$2"
}

# A first start in folder $1 with locale $2: the window, and the help card.
start() {
  mkdir -p "$work/$1"
  cp "${files[@]}" "$work/$1/"
  (cd "$work/$1" && exec env LANG="$2" LC_ALL= LC_MESSAGES= "$binary" </dev/null >"$work/$1.out" 2>&1) &
  game=$!
  track "$game"
  wid=$(find_window --visible "$game" 20 "$work/$1.out")
  sleep 1.5
}

start english en_GB.UTF-8
read -r x y w h < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
echo "window: ${w}x${h} at $x,$y"
check "$x >= $ax and $y >= $ay and $x + $w <= $ax + $aw and $y + $h <= $ay + $ah" "the window is not inside the work area"
check "$w * 3 == $h * 4 and $w % 320 == 0" "the window is not a whole multiple of 320x240"
class=$(xprop -id "$wid" WM_CLASS)
echo "$class"
[[ $class == *'"org.example.vostek", "org.example.vostek"'* ]] || fail "the window class is not the desktop entry's id"
xprop -id "$wid" _NET_WM_ICON >"$work/icon.txt"
grep -q "Icon (64 x 64)" "$work/icon.txt" || fail "the window has no 64x64 icon"
echo "_NET_WM_ICON: 64 x 64 ($work/icon.txt)"

shot "$wid" help_english.png
read -r r g b < <(colour "$work/help_english.png" 25 25 50 50)
echo "help card middle: $r $g $b"
check "$b > $r + 0.05 and $b > 0.15" "no help card on the first start"

# Any key puts it away; the title loads.
press x
wait_title "$wid" title.png 30 "mean > 0.1 and max > 0.9" || fail "the title did not follow the help card"
sleep 1
shot "$wid" title.png
press F1
sleep 0.5
shot "$wid" help_title.png
read -r tr tg tb < <(colour "$work/title.png" 1 45 5 5)
read -r hr hg hb < <(colour "$work/help_title.png" 1 45 5 5)
echo "title's left edge: $tr $tg $tb; dimmed under the card: $hr $hg $hb"
check "$hr + $hg + $hb < 0.5 * ($tr + $tg + $tb)" "the picture is not dimmed under the help card"
press Escape
sleep 0.5
shot "$wid" title_again.png
changed=$(compare -metric AE "$work/title.png" "$work/title_again.png" null: 2>&1 || true)
echo "pixels changed after the card: $changed"
check "float('${changed%% *}') < 0.01 * $w * $h" "the title is not as it was after the help card"

press Pause
sleep 0.5
shot "$wid" paused.png
# While the host draws over it the picture is scaled from twice its size, which
# blends the edges of its pixels a little otherwise: the fuzz leaves that out.
changed=$(compare -fuzz 10% -metric AE "$work/title.png" "$work/paused.png" null: 2>&1 || true)
echo "pixels changed by the paused mark: $changed"
check "float('${changed%% *}') > 500 and float('${changed%% *}') < 0.02 * $w * $h" "no small paused mark"
top=$(compare -fuzz 10% -metric AE "$work/title.png" "$work/paused.png" -crop "${w}x$((h / 12))+0+0" null: 2>&1 || true)
check "float('${top%% *}') == 0" "the paused mark covers the top of the picture, where a round's status line is"
press space

# The first rounds' rat cue, on the side the rat comes in from: red-edged boxes
# just above the ground, at the left edge or (a row higher) the right. Waits (up
# to $1 s) while a round runs for either; the screenshot is rat_$2.png, and the
# side it was found on is in $side.
rat_cue() {
  local limit=$1 name=$2 r g b
  for _ in $(seq $((limit * 2))); do
    sleep 0.5
    shot "$wid" "rat_$name.png" >/dev/null
    for side in left right; do
      [[ $side == left ]] && set -- 1 76 45 5 || set -- 50 69 48 4
      read -r r g b < <(colour "$work/rat_$name.png" "$@")
      python3 -c "import sys; sys.exit(0 if $r > $b + 0.02 and $r > 0.1 else 1)" && return 0
    done
  done
  return 1
}

# Enter ends the title; nobody turns the gun, so a ground target reaches it
# within a minute; the cue follows a moment later. Meanwhile the rat cue shows.
press Return
rat_cue 60 english || fail "no rat cue while rats come in"
echo "the rat cue in English, on the $side: $work/rat_english.png"
cue=""
for _ in $(seq 60); do
  sleep 1
  shot "$wid" cue.png >/dev/null
  read -r r g b < <(colour "$work/cue.png" 80 93 19 6)
  # Yellow on black: as much green as red, little blue (the ground there is red and white).
  if python3 -c "import sys; sys.exit(0 if $g > 0.12 and abs($r - $g) < 0.05 and $b < $r - 0.04 else 1)"; then
    cue=yes
    break
  fi
done
[[ -n $cue ]] || fail "no Enter cue while the caught round waits"
echo "the Enter cue at the bottom right: $r $g $b ($work/cue.png)"
close_window "$wid"
wait_exit "$game" 5 "of the close"

start danish da_DK.UTF-8
shot "$wid" help_danish.png
changed=$(compare -metric AE "$work/help_english.png" "$work/help_danish.png" null: 2>&1 || true)
echo "pixels that differ between the English and the Danish card: $changed"
check "float('${changed%% *}') > 2000" "the Danish locale shows the English card"
press x
wait_title "$wid" title_danish.png 30 "mean > 0.1 and max > 0.9" || fail "the title did not follow the Danish card"
sleep 1
press Return
rat_cue 60 danish || fail "no rat cue in Danish while rats come in"
echo "the rat cue in Danish, on the $side: $work/rat_danish.png"
close_window "$wid"
wait_exit "$game" 5 "of the close"
echo "ok: help card (English, Danish), dimmed title, paused mark, rat cues, Enter cue, work area, class and icon"
