#!/usr/bin/env bash
# The code's habits, checked in CI: every C++ file in the clang-format layout,
# every source file opening with a comment on its role, and clang-tidy's checks
# (.clang-tidy) clean over every file the ci build compiles. The last needs the
# ci build's compile commands (scripts/setup.sh ci). ESLint checks the web
# page's modules and the browser tests (tools/eslint; its packages are
# installed from their lockfile when the lock changed).
# Usage: scripts/check_style.sh [format|roles|tidy|eslint]   (all when not named)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
what=${1:-all}

if [[ $what == all || $what == format ]]; then
  echo "clang-format: checking every C++ file"
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
fi

if [[ $what == all || $what == roles ]]; then
  echo "roles: every source file's first comment"
  python3 scripts/check_roles.py
fi

if [[ $what == all || $what == eslint ]]; then
  echo "eslint: the web page and its tests"
  if ! command -v npm >/dev/null 2>&1; then
    echo "No npm: run scripts/setup.sh web first" >&2
    exit 1
  fi
  eslint_dir=tools/eslint
  if ! cmp -s "$eslint_dir/package-lock.json" "$eslint_dir/node_modules/.vostek-lock" 2>/dev/null; then
    (cd "$eslint_dir" && npm ci --no-audit --no-fund --loglevel=error)
    cp "$eslint_dir/package-lock.json" "$eslint_dir/node_modules/.vostek-lock"
  fi
  "$eslint_dir/node_modules/.bin/eslint" -c "$eslint_dir/eslint.config.mjs" web tests/web
fi

if [[ $what == all || $what == tidy ]]; then
  db=build/ci/compile_commands.json
  if [[ ! -f $db ]]; then
    echo "No $db: run scripts/setup.sh ci first" >&2
    exit 1
  fi
  # The sources of this repository that the ci build compiles (the web build's
  # own files are compiled by emscripten only; generated files are not ours).
  mapfile -t sources < <(python3 - "$db" "$root" <<'PY'
import json, os, sys
db, root = sys.argv[1], sys.argv[2]
seen = set()
for entry in json.load(open(db)):
    f = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    rel = os.path.relpath(f, root)
    if rel.startswith("build/") or rel.startswith(".."):
        continue
    if rel not in seen:
        seen.add(rel)
        print(rel)
PY
)
  echo "clang-tidy: checking ${#sources[@]} files"
  jobs=$(nproc 2>/dev/null || echo 2)
  printf '%s\0' "${sources[@]}" | xargs -0 -P "$jobs" -n 4 clang-tidy -p build/ci --quiet 2>/dev/null
fi
