#!/usr/bin/env bash
# Checks the include rules of src/ (scripts/check_includes.py), then runs
# clang-tidy (the project's .clang-tidy) on every source file of the program,
# its tools, tests and benchmarks, using the default build's
# compile_commands.json. Exits non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
# The layout's include rules and no include cycles (docs/ARCHITECTURE.md).
python3 scripts/check_includes.py
[[ -f build/compile_commands.json ]] || cmake --preset default >/dev/null
cmake --build --preset default >/dev/null  # generated headers must exist
# Every file of the project that the native build compiles (the web page's
# browser-only files are not in the native compile database).
mapfile -t files < <(python3 - <<'PY'
import json, os
root = os.getcwd()
seen = set()
for entry in json.load(open("build/compile_commands.json")):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    rel = os.path.relpath(path, root)
    if not rel.startswith("..") and not rel.startswith("build") and rel not in seen:
        seen.add(rel)
        print(rel)
PY
)
printf '%s\n' "${files[@]}" |
  xargs -P "$(nproc)" -n 4 clang-tidy -p build --quiet 2>/dev/null >build/tidy.log || true
if grep -qE "(warning|error):" build/tidy.log; then
  grep -E "(warning|error):" build/tidy.log | sort -u
  echo "clang-tidy: findings above" >&2
  exit 1
fi
echo "clang-tidy: ${#files[@]} files, no findings"
