#!/usr/bin/env bash
# Builds the game and its data (not the tests and benchmarks) and starts it in its
# game folder; installs only the Debian packages that this needs. Arguments go
# to the game.
#   ./play.sh --web   builds the web page instead and serves it on
#                     http://127.0.0.1:8000/ (this computer only) until Ctrl+C;
#                     installs only what building and serving the page needs.
#   ./play.sh --hall  builds the web page and the hall (vostek-hall) and serves
#                     both on http://127.0.0.1:8000/ until Ctrl+C, the hall's
#                     table in hall.db in the game folder.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [[ ${1:-} == --web ]]; then
  echo "Building the web page in build/web (the first time takes a minute or two)..."
  "$root/scripts/setup.sh" --quiet --for web web vostek_site
  echo "Vostek is served on http://127.0.0.1:8000/ - open it in a web browser; Ctrl+C stops the server."
  exec python3 "$root/web/serve_site.py" --port 8000 "$root/build/web/site"
fi

if [[ ${1:-} == --hall ]]; then
  echo "Building the web page in build/web and the hall in build/release (the first time takes a few minutes)..."
  "$root/scripts/setup.sh" --quiet --for web web vostek_site
  "$root/scripts/setup.sh" --quiet release vostek-hall vostek_game_data
  game_dir="${XDG_DATA_HOME:-$HOME/.local/share}/vostek"
  mkdir -p "$game_dir"
  echo "The hall and the game are served on http://127.0.0.1:8000/ (the table) - Ctrl+C stops it."
  exec "$root/build/release/hall/vostek-hall" --listen 127.0.0.1:8000 --db "sqlite:$game_dir/hall.db" \
    --data "$root/build/release/game" --site "$root/build/web/site"
fi

echo "Building Vostek and its data files in build/play (the first time takes a minute or two)..."
"$root/scripts/setup.sh" --quiet --for play play vostek vostek_game_data

game_dir="${XDG_DATA_HOME:-$HOME/.local/share}/vostek"
mkdir -p "$game_dir"
# Fresh data files every time; the score file vut.HIG is never touched here.
cp -f "$root"/build/play/game/*.PIC "$game_dir"/
cd "$game_dir"
echo "Starting Vostek in $game_dir"
exec "$root/build/play/program/vostek" "$@"
