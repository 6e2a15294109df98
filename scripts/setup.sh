#!/usr/bin/env bash
# Shared set-up for ./play.sh and ./test.sh: installs the Debian packages the
# build needs (only those that are missing), then configures and builds one preset:
# everything, or only the targets named after it.
# Usage: scripts/setup.sh [--quiet] PRESET [TARGET...]
#   --quiet  the compiler's output goes to build/PRESET/build.log, shown only on failure
# The web preset also needs emscripten, Chromium and Node.js, and the browser
# test's npm packages (tests/web, installed from its lockfile with npm ci).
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
  clang libclang-rt-dev clang-format clang-tidy
  xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick python3
  zlib1g-dev desktop-file-utils appstream man-db dpkg-dev lintian
  libcpp-httplib-dev libsqlite3-dev libpqxx-dev libssl-dev postgresql sqlite3 wrk
)
# Installed without their recommendations: Chromium's desktop extras are not
# needed headless.
web_packages=()
if [[ $preset == web ]]; then
  web_packages=(emscripten node-acorn chromium)
  # Any Node.js and npm will do (Debian's, or one installed from elsewhere).
  command -v node >/dev/null 2>&1 || web_packages+=(nodejs)
  command -v npm >/dev/null 2>&1 || web_packages+=(npm)
fi

missing=()
if command -v dpkg-query >/dev/null 2>&1; then
  for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
  done
  web_missing=()
  for p in "${web_packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || web_missing+=("$p")
  done
  if ((${#missing[@]} + ${#web_missing[@]})); then
    echo "Installing missing packages: ${missing[*]} ${web_missing[*]}"
    run=()
    if [[ $(id -u) -ne 0 ]]; then
      if ! command -v sudo >/dev/null 2>&1; then
        echo "Please install these Debian packages as root: ${missing[*]} ${web_missing[*]}" >&2
        exit 1
      fi
      run=(sudo)
    fi
    "${run[@]}" apt-get update -q
    if ((${#missing[@]})); then
      "${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
    fi
    if ((${#web_missing[@]})); then
      "${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${web_missing[@]}"
    fi
  fi
else
  echo "This is not a Debian system. Please install the equivalents of:" >&2
  echo "  ${packages[*]} ${web_packages[*]}" >&2
  echo "then run this command again." >&2
  exit 1
fi

if [[ $preset == web ]]; then
  # The browser test's packages, exactly as locked; again only when the lock changed.
  web_test="$root/tests/web"
  if ! cmp -s "$web_test/package-lock.json" "$web_test/node_modules/.vostek-lock" 2>/dev/null; then
    (cd "$web_test" && npm ci --no-audit --no-fund)
    cp "$web_test/package-lock.json" "$web_test/node_modules/.vostek-lock"
  fi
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
