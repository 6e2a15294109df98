#!/usr/bin/env bash
# Lighthouse's scores for the web build (performance, accessibility, best
# practices; desktop and phone), on the system's Chromium against the site
# served on 127.0.0.1. Builds the web preset first; installs Lighthouse from
# its lockfile (tools/lighthouse) when the lock changed.
# Usage: scripts/lighthouse.sh [MIN_SCORE]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" --quiet web
tools="$root/tools/lighthouse"
if ! cmp -s "$tools/package-lock.json" "$tools/node_modules/.vostek-lock" 2>/dev/null; then
  (cd "$tools" && npm ci --no-audit --no-fund)
  cp "$tools/package-lock.json" "$tools/node_modules/.vostek-lock"
fi
NODE_PATH="$root/tests/web/node_modules" node "$tools/run.js" "$root/build/web/site" "${1:-95}"
