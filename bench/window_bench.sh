#!/usr/bin/env bash
# Measures the window display on a private Xvfb (1280 x 1024, 24 bits):
#  - CPU time per second of the demo at the default 60 frames per second
#    (window_pacing, frames only; and the whole program with `time`), next
#    to sdl_present_baseline, which only presents a texture at 60;
#  - the distribution of frame intervals over ten seconds (window_pacing).
# Usage, from the repository: bash bench/window_bench.sh [BUILD_DIR]
set -euo pipefail
if [[ "${1:-}" != --on-xvfb ]]; then
build=$(cd "${1:-build}" && pwd)
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$0" --on-xvfb "$build"
fi
build=$2
seconds=10

cd "$build"
TIMEFORMAT='%R %U %S'
cpu_per_second() {  # command...: prints CPU seconds per wall second
  local t
  t=$( { time "$@" >/dev/null 2>&1; } 2>&1 | tail -1)
  awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%.1f ms CPU per second (user %.2f s + sys %.2f s over %.2f s)\n", 1000 * (a[2] + a[3]) / a[1], a[2], a[3], a[1] }'
}
echo "== the demo as a user runs it, --fps 60, $((seconds * 60)) frames (start-up and credits included):"
cpu_per_second ./vimba --display window --seed 1 --frames $((seconds * 60))
echo "== sdl_present_baseline, 60 fps, $seconds s:"
./bench/sdl_present_baseline "$seconds" 60
echo "== the demo's frames, --fps 60, $seconds s:"
./bench/window_pacing "$seconds" 60
