#!/usr/bin/env bash
# Runs clang-tidy (the project's .clang-tidy) on every source file of the program,
# its tools, tests and benchmarks, using the default build's
# compile_commands.json (scripts/tidy_files.py: in parallel, and a file that
# is unchanged since a clean check is not checked again). Exits non-zero on
# any finding.
# Usage: scripts/tidy.sh [--changed]   (--changed: only the files that differ from main)
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -f build/compile_commands.json ]] || cmake --preset default >/dev/null
cmake --build --preset default >/dev/null  # generated headers must exist
exec python3 scripts/tidy_files.py "$@"
