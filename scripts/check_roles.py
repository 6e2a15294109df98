#!/usr/bin/env python3
"""Checks that every source file of the repository opens with a comment saying
its role: after a `#!` line or `#pragma once`, the first line is a comment (or,
in Python, a docstring). Prints the files that do not and exits 1 if any."""
import subprocess
import sys

PATTERNS = ["*.cpp", "*.h", "*.js", "*.sh", "*.py", "*.cmake", "*CMakeLists.txt"]
SKIP = ("#!", "#pragma once", '"use strict";', "'use strict';")


def opens_with_role(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            s = line.strip()
            if not s or s.startswith(SKIP):
                continue
            if path.endswith(".py"):
                return s.startswith("#") or s.startswith('"""')
            if path.endswith((".sh", ".cmake", "CMakeLists.txt")):
                return s.startswith("#")
            return s.startswith("//") or s.startswith("/*")
    return False


def main():
    files = subprocess.run(["git", "ls-files", *PATTERNS], capture_output=True, text=True, check=True).stdout.split()
    missing = [f for f in files if "node_modules/" not in f and not opens_with_role(f)]
    for f in missing:
        print(f"{f}: the first comment, saying the file's role, is missing")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
