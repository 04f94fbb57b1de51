#!/usr/bin/env bash
# The developer's check before a commit, in a few minutes on an idle
# machine: the default build, the unit tests (the include rules and the
# number type among them), the end-to-end tests without the web page, and
# clang-tidy on the files that differ from main. CI (.ci/run) runs all of
# this and much more.
# Usage: scripts/quick-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."

step() { printf '\n== %s ==\n' "$*"; }

step "build"
[[ -f build/build.ninja ]] || cmake --preset default >/dev/null
cmake --build --preset default

step "unit and end-to-end tests (the include rules among them), without the web page"
# Most end-to-end tests wait on a terminal, an X server or a timer, so more
# of them run side by side than there are processors.
ctest --preset default --label-exclude web --parallel "$(( $(nproc) * 2 ))"

step "clang-tidy on the files that differ from main"
python3 scripts/tidy_files.py --changed
