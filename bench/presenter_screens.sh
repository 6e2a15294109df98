#!/usr/bin/env bash
# Every presenter's pictures in the real window, one build against another:
# tests/e2e/window_smoke.sh run with each build's program on each way frames
# reach the window (the window surface; SDL's OpenGL and OpenGL ES renderers,
# which prescale in textures; OpenGL without target textures, where the CPU
# scales into a texture), and the screenshots of the screens that hold still
# (the fatal report, the title, the title letterboxed in a wide window, the
# title after Alt+Enter twice) compared pixel by pixel (ImageMagick's compare).
# The round's screenshots move with the game's clock and are not compared.
# Usage: bench/presenter_screens.sh BUILD_A BUILD_B [WORK_DIR]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
a=$(cd "$1" && pwd)
b=$(cd "$2" && pwd)
work=${3:-$(mktemp -d)}
mkdir -p "$work"
paths=("surface|" "opengl|SDL_RENDER_DRIVER=opengl" "opengles2|SDL_RENDER_DRIVER=opengles2"
  "opengl_cpu_scaled|SDL_RENDER_DRIVER=opengl GL_EXT_framebuffer_object=0")
differ=0
for row in "${paths[@]}"; do
  name=${row%%|*}
  read -ra environment <<<"${row#*|}"
  for side in a b; do
    build=$a
    [[ $side == b ]] && build=$b
    env "${environment[@]}" bash "$here/../tests/e2e/window_smoke.sh" "$build/program/vostek" "$build/game" \
      "$work/$name.$side" >"$work/$name.$side.log" 2>&1 || { echo "window_smoke failed: $work/$name.$side.log" >&2; exit 1; }
  done
  for picture in report.png title.png letterbox.png alt_enter.png; do
    pixels=$(compare -metric AE "$work/$name.a/$picture" "$work/$name.b/$picture" null: 2>&1 || true)
    echo "$name $picture: ${pixels%% *} pixels differ"
    [[ ${pixels%% *} == 0 ]] || differ=1
  done
done
echo "screenshots in $work"
exit "$differ"
