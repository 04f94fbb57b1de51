#!/usr/bin/env bash
# Builds the libFuzzer targets (clang) and runs each for a bounded time on a
# copy of its seed corpus. Fails when a target finds a crash; the input is
# kept in build-fuzz/crashes/ to become a regression test.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
mkdir -p build-fuzz/crashes
status=0
for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  target=build-fuzz/fuzz/fuzz_$name
  [[ -x $target ]] || { echo "fuzz: no target for corpus $name" >&2; status=1; continue; }
  work=$(mktemp -d)
  cp -r "$corpus". "$work/"
  echo "fuzz: $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix=build-fuzz/crashes/"$name"- -print_final_stats=1 "$work" \
       >"build-fuzz/$name.log" 2>&1; then
    echo "fuzz: $name FOUND A PROBLEM; see build-fuzz/$name.log and build-fuzz/crashes/" >&2
    tail -n 30 "build-fuzz/$name.log" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units" "build-fuzz/$name.log" || true
  fi
  rm -rf "$work"
done
exit $status
