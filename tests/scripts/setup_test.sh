#!/usr/bin/env bash
# scripts/setup.sh with stand-ins for apt-get and dpkg-query (nothing is
# installed): each purpose asks for its own packages only, and a package
# system held by another program is waited for, up to the limit, not failed on.
# Usage: setup_test.sh WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
setup="$here/../../scripts/setup.sh"
work=$1
rm -rf "$work"
mkdir -p "$work/bin"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# --- The lists: playing needs no test tool, the page no browser and no npm. ---
play=$("$setup" --packages play)
web=$("$setup" --packages web)
all=$("$setup" --packages test)
for p in libgtest-dev libbenchmark-dev xvfb xdotool imagemagick clang lintian chromium npm nodejs emscripten; do
  grep -qx "$p" <<<"$play" && fail "playing installs $p"
done
for p in chromium npm nodejs libgtest-dev xvfb; do
  grep -qx "$p" <<<"$web" && fail "the web page installs $p"
done
grep -qx libsdl2-dev <<<"$play" || fail "playing does not install SDL2"
grep -qx emscripten <<<"$web" || fail "the web page does not install emscripten"
for p in $play $web chromium npm libgtest-dev xvfb icewm; do
  grep -qx "$p" <<<"$all" || fail "the tests do not install $p"
done
echo "ok: $(wc -l <<<"$play") packages to play, $(wc -l <<<"$web") for the web page, $(wc -l <<<"$all") for the tests"

# --- Stand-ins: nothing is installed; apt-get finds the lock held $held times. ---
cat >"$work/bin/dpkg-query" <<'SH'
#!/bin/sh
exit 1
SH
cat >"$work/bin/id" <<'SH'
#!/bin/sh
echo 0
SH
cat >"$work/bin/apt-get" <<'SH'
#!/bin/sh
echo "$*" >>"$APT_LOG"
n=$(wc -l <"$APT_LOG")
if [ "$n" -le "$APT_HELD" ]; then
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
exit 0
SH
chmod +x "$work/bin"/*
export PATH="$work/bin:$PATH" APT_LOG="$work/apt.log" VOSTEK_APT_RETRY=0

# Held for the first two tries: waited for, then installed.
: >"$APT_LOG"
APT_HELD=2 "$setup" --for play --install-only play >"$work/wait.out" 2>&1 || fail "setup failed while waiting: $(cat "$work/wait.out")"
grep -q "waiting for it" "$work/wait.out" || fail "no word of the wait: $(cat "$work/wait.out")"
[[ $(grep -c " update" "$APT_LOG") -eq 3 ]] || fail "apt-get update was not tried again: $(cat "$APT_LOG")"
install=$(grep " install " "$APT_LOG") || fail "nothing installed: $(cat "$APT_LOG")"
[[ $install == *"-o DPkg::Lock::Timeout="* ]] || fail "apt-get does not wait for dpkg's lock: $install"
[[ $install == *"--no-install-recommends"* ]] || fail "playing installs the packages' recommendations: $install"
for p in $play; do
  [[ " $install " == *" $p "* ]] || fail "$p was not installed: $install"
done
[[ $install != *libgtest-dev* ]] || fail "playing installed the tests' packages: $install"
echo "ok: waited for the lock twice, then installed: $install"

# Held for ever: given up after the limit, with apt-get's own failure.
: >"$APT_LOG"
status=0
APT_HELD=1000 VOSTEK_APT_WAIT=0 "$setup" --for web --install-only web >"$work/held.out" 2>&1 || status=$?
[[ $status -eq 100 ]] || fail "exit code $status with the lock held for ever, expected apt-get's 100"
echo "ok: with the lock held past the limit, setup ends with apt-get's exit code 100"
