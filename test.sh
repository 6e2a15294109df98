#!/usr/bin/env bash
# Builds everything (warnings as errors) and runs the whole test suite: the
# native build's tests, then the web page's in headless Chromium.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/scripts/setup.sh" ci
"$root/scripts/setup.sh" web
cd "$root"
ctest --preset ci "$@"
ctest --preset web "$@"
