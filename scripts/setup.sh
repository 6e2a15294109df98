#!/usr/bin/env bash
# Shared set-up for ./play.sh and ./test.sh: installs the Debian packages the
# build needs (only those that are missing), then configures and builds one preset:
# everything, or only the targets named after it.
# Usage: scripts/setup.sh [--quiet] PRESET [TARGET...]
#   --quiet  the compiler's output goes to build/PRESET/build.log, shown only on failure
set -euo pipefail

quiet=""
if [[ ${1:-} == --quiet ]]; then
  quiet=yes
  shift
fi
preset=${1:-release}
shift || true
targets=("$@")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libfreetype-dev libpng-dev zlib1g-dev fonts-pc fonts-pc-extra
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
  xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick python3
  zlib1g-dev desktop-file-utils appstream man-db dpkg-dev lintian
)

missing=()
if command -v dpkg-query >/dev/null 2>&1; then
  for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing missing packages: ${missing[*]}"
    if [[ $(id -u) -eq 0 ]]; then
      apt-get update -q
      DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
    elif command -v sudo >/dev/null 2>&1; then
      sudo apt-get update -q
      sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
    else
      echo "Please install these Debian packages as root: ${missing[*]}" >&2
      exit 1
    fi
  fi
else
  echo "This is not a Debian system. Please install the equivalents of:" >&2
  echo "  ${packages[*]}" >&2
  echo "then run this command again." >&2
  exit 1
fi

jobs=$(nproc 2>/dev/null || echo 2)
cd "$root"
cmake --preset "$preset" >/dev/null
build=(cmake --build --preset "$preset" -j "$jobs")
((${#targets[@]})) && build+=(--target "${targets[@]}")
if [[ -n $quiet ]]; then
  log="$root/build/$preset/build.log"
  if ! "${build[@]}" >"$log" 2>&1; then
    cat "$log" >&2
    echo "The build failed; its output is above and in $log" >&2
    exit 1
  fi
else
  "${build[@]}"
fi
