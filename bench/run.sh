#!/usr/bin/env bash
# Runs the benchmark suite and prints the README's performance table: each
# figure next to its yardstick and the ratio between them.
#  - headless: `vimba --display none` against bench/baseline_headless (the
#    same arithmetic as one plain function), alternating runs pinned to one
#    core, medians of CPU time (bench/headless_ratio.py);
#  - window: CPU time per second at 60 fps against a bare SDL loop that only
#    presents a texture, at the same window size (bench/window_bench.sh);
#  - GIF: speed against real time at 60 fps, and sizes against the same
#    frames as whole images (bench/gif_sizes, the recorder's own encoder)
#    and against `gifsicle -O3` of the recorded file;
#  - the rest: Google Benchmark for functions, hyperfine for whole runs, GNU
#    time for memory.
# Usage: bench/run.sh [BUILD_DIR]   (default: build-release, built here)
# Needs hyperfine, GNU time, gifsicle, taskset and xvfb-run
# (scripts/install-deps.sh --tests installs them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-release}
if [[ $build == "$root/build-release" ]]; then
  cmake --preset release -DVIMBA_BUILD_BENCH=ON >/dev/null
  cmake --build --preset release >/dev/null
fi
build=$(cd "$build" && pwd)
cd "$build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

py() { python3 -c "$1"; }
ratio() { py "print(f'{$1/$2:.2f}×')"; }
fps() { py "print(f'{$1/$2:,.0f}')"; }
mb() { py "print(f'{$1/1e6:.1f}')"; }

# Google Benchmark: microseconds per iteration of each function benchmark.
./bench/vimba_bench --benchmark_format=json --benchmark_min_time=1 >"$work/gb.json" 2>/dev/null
gb() {
  py "import json; d=json.load(open('$work/gb.json'));
b=[x for x in d['benchmarks'] if x['name']=='$1'];
print(f\"{b[0]['real_time']/1000:.1f}\" if b else 'n/a')"
}

# hyperfine: mean seconds of a whole command.
hf() {  # runs, command...
  local runs=$1; shift
  hyperfine --runs "$runs" --warmup 1 --export-json "$work/hf.json" -N "$*" >/dev/null 2>&1
  py "import json; print(json.load(open('$work/hf.json'))['results'][0]['mean'])"
}

# Headless against the yardstick.
frames=100000
read -r h_vimba h_base h_ratio < <(python3 "$root/bench/headless_ratio.py" "$build" $frames 7 |
  py "import json,sys; r=json.load(sys.stdin); print(r['vimba_cpu_s'], r['baseline_cpu_s'], r['cpu_ratio'])")

# The window against the bare SDL loop, at two sizes and scaled sharp.
window_rows=()
if [[ -x bench/window_pacing ]] && command -v xvfb-run >/dev/null; then
  while read -r size rest; do
    read -r -a f <<<"$rest"
    yardstick="bare SDL loop, same size"
    if [[ ${f[0]} == sharp ]]; then
      size="$size, sharp" yardstick="bare SDL loop, same size and render target"
      f=("${f[@]:1}")
    fi
    window_rows+=("| Window at 60 fps, $size, CPU per second | ${f[0]} ms | ${f[1]} ms ($yardstick) | ${f[2]}× |")
  done < <(bash "$root/bench/window_bench.sh" "$build" 10 3)
fi

# GIF speed and size, seed 7.
t_gif600=$(hf 5 ./vimba --display none --seed 7 --frames 600 --record "$work/g600.gif")
./vimba --display none --seed 7 --frames 5000 --record "$work/g5000.gif" >/dev/null 2>&1
t_gif5000=$(hf 3 ./vimba --display none --seed 7 --frames 5000 --record "$work/t.gif")
gif_sizes() {  # frames, file -> "ours whole optimised" in bytes
  read -r whole changed < <(./bench/gif_sizes "$1" 7)
  [[ $changed == "$(stat -c %s "$2")" ]] || echo "gif_sizes: $changed bytes counted, $(stat -c %s "$2") recorded" >&2
  gifsicle -O3 "$2" -o "$work/o3.gif"
  echo "$changed $whole $(stat -c %s "$work/o3.gif")"
}
read -r s600 w600 o600 < <(gif_sizes 600 "$work/g600.gif")
read -r s5000 w5000 o5000 < <(gif_sizes 5000 "$work/g5000.gif")

t_first=$(hf 20 ./vimba --display none --seed 1 --frames 1)
t_mp4=n/a
if command -v ffmpeg >/dev/null; then
  t_mp4=$(hf 3 ./vimba --display none --seed 7 --frames 600 --record "$work/b.mp4")
fi
# The program's side of the video pipe alone: an "ffmpeg" that discards its input.
mkdir -p "$work/shim"
printf '#!/bin/sh\nexec cat > /dev/null\n' > "$work/shim/ffmpeg"
chmod +x "$work/shim/ffmpeg"
t_pipe=$(PATH="$work/shim:$PATH" hf 3 ./vimba --display none --seed 1 --frames 5000 --record "$work/p.mp4")
rss=$(/usr/bin/time -v ./vimba --display none --seed 1 --frames $frames 2>&1 >/dev/null |
      awk -F: '/Maximum resident/ {gsub(/ /, "", $2); print $2}')

cpu=$(lscpu | awk -F: '/Model name/ {gsub(/^ +/, "", $2); print $2; exit}')
echo "Measured on: $cpu, $(nproc) cores, $(date -u +%Y-%m-%d)"
echo
echo "| What | Result | Yardstick | Ratio |"
echo "|---|---|---|---|"
echo "| Headless, $frames frames, CPU time (median of 7, one core) | $h_vimba s | $h_base s (the same arithmetic as one plain function) | ${h_ratio}× |"
for row in "${window_rows[@]}"; do echo "$row"; done
echo "| GIF recording, seed 7, 600 frames, wall time | $(py "print(f'{$t_gif600:.2f}')") s | 10 s (real time at 60 fps) | $(py "print(f'{10/$t_gif600:.0f}')")× real time |"
echo "| GIF recording, seed 7, 5000 frames, wall time | $(py "print(f'{$t_gif5000:.2f}')") s | 83.3 s (real time at 60 fps) | $(py "print(f'{5000/60/$t_gif5000:.0f}')")× real time |"
echo "| GIF size, seed 7, 600 frames | $(mb "$s600") MB | $(mb "$w600") MB as whole frames (before); $(mb "$o600") MB after \`gifsicle -O3\` | $(ratio "$s600" "$w600") / $(ratio "$s600" "$o600") |"
echo "| GIF size, seed 7, 5000 frames | $(mb "$s5000") MB | $(mb "$w5000") MB as whole frames (before); $(mb "$o5000") MB after \`gifsicle -O3\` | $(ratio "$s5000" "$w5000") / $(ratio "$s5000" "$o5000") |"
echo "| One frame of the animation (Google Benchmark) | $(gb BM_Frame) µs | | |"
echo "| Start-up to the end of the first frame | $(py "print(f'{$t_first*1000:.1f}')") ms | | |"
echo "| GIF compression of one dense frame, after 3000 frames (Google Benchmark) | $(gb BM_GifCompressFrame) µs | | |"
if [[ $t_mp4 != n/a ]]; then
  echo "| MP4 recording (ffmpeg, x264 veryfast, 1280×960), headless | $(fps 600 "$t_mp4") frames/s | 60 frames/s (real time) | $(py "print(f'{600/60/$t_mp4:.1f}')")× real time |"
fi
echo "| Video pipe, the program's side (to a reader that discards the frames) | $(fps 5000 "$t_pipe") frames/s | | |"
conv=$(gb BM_ConvertFrame); copy=$(gb BM_MemcpyFrameOf32BitColour)
if [[ $conv != n/a ]]; then
  echo "| Convert one frame to 32-bit colour | $conv µs | $copy µs (memcpy of the same bytes) | $(ratio "$conv" "$copy") |"
fi
echo "| Peak memory of a headless run | $((rss / 1024)) MB | | |"

# The terminal's pixel displays (sixel, kitty graphics) next to the blocks,
# on a pseudo-terminal: bytes per frame, frames per second, frame skipping.
echo
python3 "$root/bench/terminal_graphics.py" --frames 1800
