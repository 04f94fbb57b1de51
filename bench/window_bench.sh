#!/usr/bin/env bash
# Measures the window display on a private Xvfb (1280 x 1024, 24 bits) at
# 60 frames per second, at 640 x 480 (--scale 1), at the size the window
# opens at by default on that screen (1280 x 960), and scaled sharp into
# 1024 x 768 (--geometry 1024x768 --scaling sharp: the render target at
# 1280 x 960 drawn down with linear filtering): the CPU time per second of
# the demo's frames (window_pacing: computing, converting, presenting, the
# pacer's sleep) next to sdl_present_baseline, which only presents a ready
# texture at the same window size (for sharp, through the same render target
# at 1280 x 960). Runs alternate; medians are kept.
# Prints one line per size:  WIDTHxHEIGHT [sharp] DEMO_MS BASELINE_MS RATIO
# Usage, from the repository: bash bench/window_bench.sh [BUILD_DIR] [SECONDS] [PAIRS]
set -euo pipefail
if [[ "${1:-}" != --on-xvfb ]]; then
  build=$(cd "${1:-build}" && pwd)
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$0" --on-xvfb "$build" "${2:-10}" "${3:-3}"
fi
build=$2 seconds=$3 pairs=$4
cd "$build"

cpu_ms() { awk '/^CPU/ { print $2 }'; }  # "CPU 12.3 ms per second ..." -> 12.3
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for size in "1 640 480" "2 1280 960" "1024x768 1024 768 sharp"; do
  read -r scale width height scaling <<<"$size"
  demo=() base=()
  for ((i = 0; i < pairs; i++)); do
    demo+=("$(./bench/window_pacing "$seconds" 60 "$scale" $scaling | cpu_ms)")
    base+=("$(./bench/sdl_present_baseline "$seconds" 60 "$width" "$height" $scaling | cpu_ms)")
  done
  d=$(printf '%s\n' "${demo[@]}" | median)
  b=$(printf '%s\n' "${base[@]}" | median)
  echo "${width}x${height}${scaling:+ $scaling} $d $b $(awk -v d="$d" -v b="$b" 'BEGIN { printf "%.2f", d / b }')"
done
