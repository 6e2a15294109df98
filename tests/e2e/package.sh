#!/usr/bin/env bash
# The Debian package: made with CPack from this build, named and described as
# Debian expects (version, Depends worked out from the program and its modules,
# the game in /usr/games and its modules in /usr/lib/games/vostek, compressed
# manual page and changelog, the copyright file), and lintian reports no error.
#
# Usage: package.sh BUILD_DIR VERSION WORK_DIR
# Exit 77 (skipped) when cpack, dpkg-deb, dpkg-shlibdeps or lintian is missing.
set -euo pipefail
build=$1
version=$2
work=$3
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
rm -rf "$work"
mkdir -p "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack_log.txt" 2>&1 || fail "cpack: $(cat "$work/cpack_log.txt")"
deb=$work/vostek_${version}_amd64.deb
[[ -f $deb ]] || fail "no $deb: $(ls "$work")"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "the package version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libsdl2-2.0-0 libc6 libstdc++6; do
  [[ $depends == *"$lib "* ]] || fail "Depends lacks $lib"
done
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents.txt"
for path in ./usr/games/vostek ./usr/lib/games/vostek/vostek-window.so ./usr/lib/games/vostek/vostek-hall-client.so \
  ./usr/share/vostek/VUTS2.PIC ./usr/share/man/man6/vostek.6.gz \
  ./usr/share/doc/vostek/copyright ./usr/share/doc/vostek/changelog.gz; do
  grep -qx -- "$path" "$work/contents.txt" || fail "the package has no $path"
done
! grep -q '^./usr/bin/' "$work/contents.txt" || fail "the package still has /usr/bin"
status=0
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || status=$?
# lintian would rather not run as root; it works the same.
grep -v 'running with root privileges' "$work/lintian.txt" || true
[[ $status -eq 0 ]] || fail "lintian reports errors"
echo "ok: $(basename "$deb") made; lintian reports no error"
