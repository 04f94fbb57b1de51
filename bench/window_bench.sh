#!/usr/bin/env bash
# Measures the window display on a private Xvfb (1280 x 1024, 24 bits) at
# 60 frames per second, at 640 x 480 (--scale 1), at the size the window
# opens at by default on that screen (1280 x 960), and scaled sharp into
# 1024 x 768 (--geometry 1024x768 --scaling sharp: the render target at
# 1280 x 960 drawn down with linear filtering): the CPU time per frame of
# the demo's frames (window_pacing: computing, converting, presenting, the
# pacer's sleep) next to sdl_present_baseline, which only presents a ready
# texture at the same window size (for sharp, through the same render target
# at 1280 x 960). Runs alternate, demo and bare loop, round after round;
# medians are kept with the lowest and highest. The runs are not pinned to
# one processor: the renderer's threads use both.
# Prints one line per size (SIZE is WIDTHxHEIGHT, with "-sharp" for the last):
#   SIZE DEMO_MS DEMO_MIN DEMO_MAX BASELINE_MS BASELINE_MIN BASELINE_MAX RATIO
# Usage, from the repository: bash bench/window_bench.sh [BUILD_DIR] [SECONDS] [PAIRS]
set -euo pipefail
if [[ "${1:-}" != --on-xvfb ]]; then
  build=$(cd "${1:-build}" && pwd)
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$0" --on-xvfb "$build" "${2:-10}" "${3:-5}"
fi
build=$2 seconds=$3 pairs=$4
cd "$build"

per_frame() { awk '/^CPU/ { print $(NF - 3) }'; }  # "CPU ... , 3.210 ms per frame" -> 3.210
stats() {  # median, lowest, highest of the numbers on standard input
  sort -n | awk '{ v[NR] = $1 } END { printf "%s %s %s\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, v[1], v[NR] }'
}

for size in "1 640 480" "2 1280 960" "1024x768 1024 768 sharp"; do
  read -r scale width height scaling <<<"$size"
  demo=() base=()
  for ((i = 0; i < pairs; i++)); do
    demo+=("$(./bench/window_pacing "$seconds" 60 "$scale" $scaling | per_frame)")
    base+=("$(./bench/sdl_present_baseline "$seconds" 60 "$width" "$height" $scaling | per_frame)")
  done
  read -r d dmin dmax < <(printf '%s\n' "${demo[@]}" | stats)
  read -r b bmin bmax < <(printf '%s\n' "${base[@]}" | stats)
  echo "${width}x${height}${scaling:+-$scaling} $d $dmin $dmax $b $bmin $bmax $(awk -v d="$d" -v b="$b" 'BEGIN { printf "%.2f", d / b }')"
done
