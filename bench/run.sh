#!/usr/bin/env bash
# Runs the benchmark suite and prints a Markdown table of the results.
# Usage: bench/run.sh [BUILD_DIR]   (default: build-release, built here)
# Needs hyperfine and GNU time (scripts/install-deps.sh --tests installs them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-release}
if [[ $build == "$root/build-release" ]]; then
  cmake --preset release -DVIMBA_BUILD_BENCH=ON >/dev/null
  cmake --build --preset release >/dev/null
fi
cd "$build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Google Benchmark: nanoseconds per iteration of each function benchmark.
./bench/vimba_bench --benchmark_format=json --benchmark_min_time=1 >"$work/gb.json" 2>/dev/null
gb() {  # name -> real time in microseconds
  python3 -c "import json,sys; d=json.load(open('$work/gb.json'));
b=[x for x in d['benchmarks'] if x['name']=='$1'];
print(f\"{b[0]['real_time']/1000:.1f}\" if b else 'n/a')"
}

# hyperfine: mean seconds of a whole command.
hf() {  # runs, command...
  local runs=$1; shift
  hyperfine --runs "$runs" --warmup 1 --export-json "$work/hf.json" -N "$*" >/dev/null 2>&1
  python3 -c "import json; print(json.load(open('$work/hf.json'))['results'][0]['mean'])"
}

frames=100000
t_run=$(hf 5 ./vimba --display none --seed 1 --frames $frames)
t_first=$(hf 20 ./vimba --display none --seed 1 --frames 1)
t_gif_early=$(hf 3 ./vimba --display none --seed 1 --frames 600 --record "$work/b.gif")
t_gif=$(hf 3 ./vimba --display none --seed 1 --frames 5000 --record "$work/b.gif")
t_mp4=n/a
if command -v ffmpeg >/dev/null; then
  t_mp4=$(hf 3 ./vimba --display none --seed 1 --frames 600 --record "$work/b.mp4")
fi
# The program's side of the video pipe alone: an "ffmpeg" that discards its input.
mkdir -p "$work/shim"
printf '#!/bin/sh\nexec cat > /dev/null\n' > "$work/shim/ffmpeg"
chmod +x "$work/shim/ffmpeg"
t_pipe=$(PATH="$work/shim:$PATH" hf 3 ./vimba --display none --seed 1 --frames 5000 --record "$work/p.mp4")
rss=$(/usr/bin/time -v ./vimba --display none --seed 1 --frames $frames 2>&1 >/dev/null |
      awk -F: '/Maximum resident/ {gsub(/ /, "", $2); print $2}')

fps() { python3 -c "print(f'{$1/$2:,.0f}')"; }
cpu=$(lscpu | awk -F: '/Model name/ {gsub(/^ +/, "", $2); print $2; exit}')
echo "Measured on: $cpu, $(nproc) cores, $(date -u +%Y-%m-%d)"
echo
echo "| What | Result |"
echo "|---|---|"
echo "| One frame of the animation (Google Benchmark) | $(gb BM_Frame) µs |"
echo "| Whole headless run, $frames frames | $(fps $frames "$t_run") frames/s |"
echo "| Start-up to the end of the first frame | $(python3 -c "print(f'{$t_first*1000:.1f}')") ms |"
echo "| GIF compression of one dense frame, after 3000 frames (Google Benchmark) | $(gb BM_GifCompressFrame) µs |"
echo "| GIF recording, headless, frames 1–600 (sparse pictures) | $(fps 600 "$t_gif_early") frames/s |"
echo "| GIF recording, headless, frames 1–5000 (dense pictures) | $(fps 5000 "$t_gif") frames/s |"
if [[ $t_mp4 != n/a ]]; then
  echo "| MP4 recording (ffmpeg, x264 veryfast, 1280×960), headless | $(fps 600 "$t_mp4") frames/s |"
fi
echo "| Video pipe, the program's side (to a reader that discards the frames) | $(fps 5000 "$t_pipe") frames/s |"
conv=$(gb BM_ConvertFrame); copy=$(gb BM_MemcpyFrameOf32BitColour)
if [[ $conv != n/a ]]; then
  echo "| Convert one frame to 32-bit colour / memcpy of the same bytes | $conv µs / $copy µs |"
fi
echo "| Peak memory of a headless run | $((rss / 1024)) MB |"
