#!/usr/bin/env bash
# Builds everything (warnings as errors) and runs the whole test suite: the
# native build's tests, then the web page's in headless Chromium. Tests run one
# per core (CTEST_PARALLEL_LEVEL, unless set already); arguments go to ctest,
# e.g. ./test.sh -R window_smoke, or ./test.sh --rerun-failed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/scripts/setup.sh" ci
"$root/scripts/setup.sh" web
cd "$root"
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
ctest --preset ci "$@"
ctest --preset web "$@"
