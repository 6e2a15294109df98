#!/usr/bin/env bash
# Builds everything (warnings as errors) and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/scripts/setup.sh" ci
cd "$root"
ctest --preset ci "$@"
