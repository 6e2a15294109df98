#!/usr/bin/env bash
# Shared set-up for ./play.sh and ./test.sh: installs the Debian packages that a
# purpose needs (only those that are missing), then configures and builds one
# preset: everything, or only the targets named after it.
# Usage: scripts/setup.sh [--quiet] [--for PURPOSE] [--install-only] PRESET [TARGET...]
#        scripts/setup.sh --packages PURPOSE   (lists the packages, one a line)
#   --quiet         the compiler's output goes to build/PRESET/build.log, shown only on failure
#   --for PURPOSE   play: build and run the game; web: build and serve the web page;
#                   test (the default): everything the tests, the checks and the
#                   benchmarks need, the browser test's npm packages too (PRESET web)
#   --install-only  install the packages, then stop
# apt waits for another apt or dpkg that holds the package system's lock, up to
# VOSTEK_APT_WAIT seconds (600 by default), instead of failing at once.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What each purpose needs. The game: a compiler, CMake, SDL2 and the X server's
# shared memory (xcb-shm) for the window, the libraries of the data generator
# and the PC fonts its glyphs come from, and the hall's client and server
# (Boost.Beast; OpenSSL for https).
play_packages=(build-essential cmake pkg-config libsdl2-dev libxcb-shm0-dev libfreetype-dev libpng-dev zlib1g-dev fonts-pc
  fonts-pc-extra libboost1.81-dev libssl-dev)
# The web page: emscripten (which brings Node.js) and the native tools' libraries;
# Python serves the page.
web_packages=(build-essential cmake libfreetype-dev libpng-dev zlib1g-dev fonts-pc fonts-pc-extra emscripten python3)
# The tests: GoogleTest and Google Benchmark, clang for the sanitizers and the
# fuzzers, an X server with a window manager, tools to send keys and read
# pictures (and the DAMAGE extension's library, to know when a window was
# drawn), the packaging checks, perf and hyperfine for the benchmarks, the
# hall's databases and its replays' system-call filter (libseccomp); for the
# browser test Chromium and npm.
test_packages=("${play_packages[@]}" pkg-config git libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev clang-format clang-tidy xvfb xauth xdotool x11-utils x11-xserver-utils icewm imagemagick python3
  libxdamage-dev linux-perf hyperfine
  desktop-file-utils appstream man-db dpkg-dev lintian strace
  libboost1.81-dev libsqlite3-dev libpqxx-dev libssl-dev libseccomp-dev postgresql sqlite3 wrk)
browser_test_packages=(emscripten node-acorn chromium)

quiet="" purpose=test install_only=""
while (($#)); do
  case $1 in
    --quiet) quiet=yes ;;
    --for) purpose=${2:?--for needs play, web or test}; shift ;;
    --install-only) install_only=yes ;;
    --packages)
      case ${2:-} in
        play) printf '%s\n' "${play_packages[@]}" ;;
        web) printf '%s\n' "${web_packages[@]}" ;;
        test) printf '%s\n' "${test_packages[@]}" "${browser_test_packages[@]}" nodejs npm | sort -u ;;
        *) echo "--packages needs play, web or test" >&2; exit 2 ;;
      esac
      exit 0 ;;
    *) break ;;
  esac
  shift
done
preset=${1:-release}
shift || true
targets=("$@")

# Installed without their recommendations: building needs none of them, and
# Chromium's desktop extras are not needed headless.
packages=() lean_packages=()
case $purpose in
  play) lean_packages=("${play_packages[@]}") ;;
  web) lean_packages=("${web_packages[@]}") ;;
  test)
    packages=("${test_packages[@]}")
    if [[ $preset == web ]]; then
      lean_packages=("${browser_test_packages[@]}")
      # Any Node.js and npm will do (Debian's, or one installed from elsewhere).
      command -v node >/dev/null 2>&1 || lean_packages+=(nodejs)
      command -v npm >/dev/null 2>&1 || lean_packages+=(npm)
    fi ;;
  *) echo "--for needs play, web or test, not $purpose" >&2; exit 2 ;;
esac

# The packages of the list $@ that are not installed, into the array missing.
find_missing() {
  missing=()
  local p status
  for p in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
  done
}

# apt-get with its arguments, as root; while another program holds the package
# system's lock it waits (apt-get itself waits for dpkg's lock; the package
# lists' lock it does not wait for) and tries again, up to VOSTEK_APT_WAIT seconds.
apt_wait=${VOSTEK_APT_WAIT:-600}
apt_get() {
  local deadline=$((SECONDS + apt_wait)) log status
  log=$(mktemp)
  for (( ; ; )); do
    status=0
    "${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$apt_wait" "$@" 2>"$log" ||
      status=$?
    cat "$log" >&2
    if ((status != 0)) && grep -qiE "could not get lock|unable to (acquire|lock)|held by process" "$log" &&
      ((SECONDS < deadline)); then
      echo "Another program is installing packages; waiting for it to finish..." >&2
      sleep "${VOSTEK_APT_RETRY:-5}"
      continue
    fi
    rm -f "$log"
    return "$status"
  done
}

if command -v dpkg-query >/dev/null 2>&1; then
  find_missing "${packages[@]}"
  plain_missing=("${missing[@]}")
  find_missing "${lean_packages[@]}"
  lean_missing=("${missing[@]}")
  if ((${#plain_missing[@]} + ${#lean_missing[@]})); then
    echo "Installing missing packages: ${plain_missing[*]} ${lean_missing[*]}"
    run=()
    if [[ $(id -u) -ne 0 ]]; then
      if ! command -v sudo >/dev/null 2>&1; then
        echo "Please install these Debian packages as root: ${plain_missing[*]} ${lean_missing[*]}" >&2
        exit 1
      fi
      run=(sudo)
    fi
    apt_get update -q
    if ((${#plain_missing[@]})); then
      apt_get install -y -q "${plain_missing[@]}"
    fi
    if ((${#lean_missing[@]})); then
      apt_get install -y -q --no-install-recommends "${lean_missing[@]}"
    fi
  fi
else
  echo "This is not a Debian system. Please install the equivalents of:" >&2
  echo "  ${packages[*]} ${lean_packages[*]}" >&2
  echo "then run this command again." >&2
  exit 1
fi
[[ -z $install_only ]] || exit 0

if [[ $preset == web && $purpose == test ]]; then
  # The browser test's packages and ESLint (scripts/check_style.sh), exactly as
  # locked; again only when a lock changed.
  for npm_dir in "$root/tests/web" "$root/tools/eslint"; do
    if ! cmp -s "$npm_dir/package-lock.json" "$npm_dir/node_modules/.vostek-lock" 2>/dev/null; then
      (cd "$npm_dir" && npm ci --no-audit --no-fund)
      cp "$npm_dir/package-lock.json" "$npm_dir/node_modules/.vostek-lock"
    fi
  done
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
