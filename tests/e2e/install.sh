#!/usr/bin/env bash
# The game installed like a desktop game: `cmake --install` into a fresh prefix,
# every installed file where desktops and distributions look for it, the
# desktop entry, the AppStream metadata and the manual page checked by their
# own tools, the installed program started from another folder with a fresh
# home (its window shows the title, the data files are in the game folder, a
# close ends it with exit code 0), and the fatal report for a broken
# installation and for a game folder that cannot be made.
#
# Usage: install.sh CMAKE BUILD_DIR WORK_DIR
# Exit 77 (skipped) when a tool is missing. Screenshots stay in WORK_DIR.
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/window_lib.sh"
run_under_xvfb 1280x1024x24 \
  xdotool import convert identify python3 desktop-file-validate appstreamcli man -- "$@"
cmake=$1
build=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

# --- The install. ---
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$work/install_log.txt" || fail "cmake --install failed"
share=$prefix/share
program=$prefix/bin/vostek
[[ -x $program ]] || fail "no bin/vostek"
data_files=(VUTTRO0.PIC VUTTRO1.PIC VUTTRO2.PIC VUTTRO3.PIC VUTTRO4.PIC VUTS20.PIC VUTS2.PIC)
for f in "${data_files[@]}"; do
  [[ -s $share/vostek/$f ]] || fail "no share/vostek/$f"
done
# The program's modules, where it looks for them (the window's is proven below,
# when the installed program opens its window).
for m in vostek-window.so vostek-hall-client.so; do
  [[ -f $prefix/lib/games/vostek/$m ]] || fail "no lib/games/vostek/$m"
done
desktop=$(ls "$share"/applications/*.desktop)
metainfo=$(ls "$share"/metainfo/*.metainfo.xml)
id=$(basename "$desktop" .desktop)
[[ $(basename "$metainfo" .metainfo.xml) == "$id" ]] || fail "the metainfo is not named after the desktop id $id"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry does not name the icon $id"
for size in 16 22 24 32 48 64 128 256; do
  icon=$share/icons/hicolor/${size}x${size}/apps/$id.png
  [[ -f $icon ]] || fail "no icon at ${size}x${size}"
  [[ $(identify -format '%wx%h' "$icon") == "${size}x${size}" ]] || fail "the ${size}x${size} icon has another size"
done
grep -q '<svg' "$share/icons/hicolor/scalable/apps/$id.svg" || fail "no scalable icon"
for f in copyright changelog CREDITS; do
  [[ -s $share/doc/vostek/$f ]] || fail "no share/doc/vostek/$f"
done
grep -q "VileR" "$share/doc/vostek/copyright" || fail "the copyright file does not credit the fonts"
echo "ok: $(find "$prefix" -type f | wc -l) files installed under $prefix"

# --- Their own tools' checks. ---
desktop-file-validate "$desktop" || fail "desktop-file-validate"
# No address in the metadata, so the full validation (which visits every one it
# finds) passes without the network, and without a warning.
! grep -q "://" "$metainfo" || fail "the metadata names an address: $(grep "://" "$metainfo")"
validation=$(appstreamcli validate "$metainfo" 2>&1) || fail "appstreamcli validate: $validation"
[[ $validation != *"W: "* && $validation != *"E: "* ]] || fail "appstreamcli validate: $validation"
grep -q "<control>gamepad</control>" "$metainfo" || fail "the metadata does not name the gamepad"
id=$(basename "$desktop" .desktop)
grep -qx "StartupWMClass=$id" "$desktop" || fail "the desktop entry has no StartupWMClass=$id"
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$share/man/man6/vostek.6" 2>&1 >/dev/null)
[[ -z $man_warnings ]] || fail "man --warnings: $man_warnings"
for section in NAME SYNOPSIS KEYS FILES "EXIT STATUS"; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$share/man/man6/vostek.6" 2>/dev/null | grep -q "^$section" ||
    fail "the manual page has no $section"
done
echo "ok: desktop-file-validate, appstreamcli validate and man --warnings pass"

# --- The version in one place: the program says what the metadata's newest
# release (the first listed) carries. ---
version=$("$program" --version)
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
[[ $version == "vostek $release" ]] || fail "--version says '$version', the metadata $release"
"$program" --help | grep -q -- "--timing" || fail "--help does not list --timing"
echo "ok: $version"

# --- A broken installation or a game folder that cannot be made: the report, 255. ---
# Without a window (SDL's dummy video), with redirected output and --no-wait: no key wait.
expect_report() {
  local what=$1 message=$2 prefix_used=$3 status=0
  shift 3
  mkdir -p "$work/elsewhere"
  (cd "$work/elsewhere" && env SDL_VIDEODRIVER=dummy "$@" "$prefix_used/bin/vostek" --no-wait </dev/null >"$work/report.txt" 2>&1) || status=$?
  [[ $status -eq 255 ]] || fail "$what: exit code $status, expected 255: $(cat "$work/report.txt")"
  grep -aq "^$message in module VUTS22   at address [0-9A-F]\{4\}:[0-9A-F]\{4\}"$'\r'"\$" "$work/report.txt" ||
    fail "$what: no '$message' report: $(cat "$work/report.txt")"
  echo "ok: $what: '$message', exit code 255"
}
printf 'not a folder' >"$work/a_file"
expect_report "a file where the game folder's parent should be" "Path/File access error" "$prefix" \
  HOME="$work/nohome" XDG_DATA_HOME="$work/a_file/data"
expect_report "a name too long for the game folder" "Bad file name" "$prefix" \
  HOME="$work/nohome" XDG_DATA_HOME="$work/$(printf 'x%.0s' {1..300})"
[[ ! -e $work/nohome ]] || fail "a home was made although the game folder failed"
broken=$work/broken
cp -a "$prefix" "$broken"
rm "$broken/share/vostek/VUTTRO2.PIC"
expect_report "an installed data file missing" "File not found" "$broken" \
  HOME="$work/home_missing" XDG_DATA_HOME="$work/data_missing"
[[ ! -e $work/data_missing ]] || fail "the game folder was made for a broken installation"
cp -a "$prefix/share/vostek/VUTTRO2.PIC" "$broken/share/vostek/"
printf '\xFD\x00' >"$broken/share/vostek/VUTTRO1.PIC"  # a damaged (short) picture, newer than any copy
expect_report "an installed data file damaged" "Bad file mode" "$broken" \
  HOME="$work/home_damaged" XDG_DATA_HOME="$work/data_damaged"

# --- The installed game from another folder, in a fresh home: the title. ---
home=$work/home
game_folder=$home/.local/share/vostek
mkdir -p "$game_folder" "$work/elsewhere"
# A score table already there is never touched by the copying of the data files.
head -c 1720 /dev/urandom >"$game_folder/vut.HIG"
cp "$game_folder/vut.HIG" "$work/vut.HIG.before"
touch -d '2001-01-01' "$game_folder/vut.HIG"
(cd "$work/elsewhere" && exec env -u XDG_DATA_HOME HOME="$home" "$program" </dev/null >"$work/game_console.txt" 2>&1) &
game=$!
track "$game"
wid=$(find_window --visible "$game" 30 "$work/game_console.txt")
# The title's palette loads in about a second.
shown=no
wait_title "$wid" title.png 30 "mean > 0.1 and max > 0.9" && shown=yes
echo "title screenshot $work/title.png: $(identify -format '%wx%h' "$work/title.png"), brightness mean $mean, max $max"
[[ $shown == yes ]] || fail "the title is not shown"
for f in "${data_files[@]}"; do
  cmp -s "$share/vostek/$f" "$game_folder/$f" || fail "$f is not in the game folder"
done
[[ -z $(ls -A "$work/elsewhere") ]] || fail "the game wrote into the folder it was started in: $(ls -A "$work/elsewhere")"
echo "ok: the data files are in the game folder $game_folder"

close_window "$wid"
wait_exit "$game" 5 "of the close"
[[ $status -eq 0 ]] || fail "exit code $status after the close, expected 0: $(cat "$work/game_console.txt")"
cmp -s "$game_folder/vut.HIG" "$work/vut.HIG.before" || fail "vut.HIG was changed"
[[ $(stat -c %Y "$game_folder/vut.HIG") == $(date -d 2001-01-01 +%s) ]] || fail "vut.HIG was rewritten"
echo "ok: the window closed, exit code 0, vut.HIG untouched"
