#!/usr/bin/env bash
# Soak test: a headless run of ten million frames with a fixed seed must end
# normally, and its peak resident memory must stay within a few percent of a
# run of a hundred thousand frames (nothing grows with the run).
# Usage: scripts/soak.sh [FRAMES]   (default 10000000; needs GNU time)
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-10000000}
vimba=$PWD/build/vimba
[[ -x $vimba ]] || { echo "soak: build the program first (cmake --build --preset default)" >&2; exit 2; }

# A run that hangs fails the soak instead of holding it (and CI) up: each is
# stopped after an hour, far more than ten million frames take.
limit=3600

peak_kb() {  # frames -> peak resident set size in kilobytes; fails unless exit 0
  local out status=0
  out=$(cd build && timeout --kill-after=10 "$limit" /usr/bin/time -f '%M %x' \
          ./vimba --display none --seed 4242 --frames "$1" 2>&1 >/dev/null) || status=$?
  if ((status == 124 || status == 137)); then
    echo "soak: the run of $1 frames did not end within ${limit}s" >&2
    return 1
  fi
  out=$(tail -n 1 <<<"$out")
  status=${out#* }
  if [[ $status != 0 ]]; then
    echo "soak: the run of $1 frames ended with status $status" >&2
    return 1
  fi
  echo "${out% *}"
}

short=$(peak_kb 100000)
start=$(date +%s)
long=$(peak_kb "$frames")
seconds=$(( $(date +%s) - start ))
echo "soak: peak memory ${short} kB after 100000 frames, ${long} kB after $frames frames (${seconds}s)"
# Within 5 %, with 256 kB of slack for the allocator's page rounding.
if (( long > short + short / 20 + 256 )); then
  echo "soak: memory grew with the length of the run" >&2
  exit 1
fi
echo "soak: passed"
