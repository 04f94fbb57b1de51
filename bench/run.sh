#!/usr/bin/env bash
# Runs the benchmark suite and prints the README's performance tables: each
# figure next to its yardstick, as the median of alternating runs with the
# lowest and highest in brackets, and the machine's load before and after.
#  - headless: `vimba --display none` against bench/baseline_headless (the
#    same arithmetic as one plain function, its integers stored with fistp
#    as the program's are), alternating runs pinned to one processor
#    (bench/pairs.py), CPU time;
#  - window: CPU time per frame at 60 fps against a bare SDL loop that only
#    presents a texture, at the same window size (bench/window_bench.sh);
#  - GIF: speed against real time at 60 fps, and sizes against the same
#    frames as whole images (bench/gif_sizes, the recorder's own encoder)
#    and against `gifsicle -O3` of the recorded file;
#  - MP4: speed against real time, the file's size and its frame count;
#  - the terminal: the pixel images' bytes at frames 1800 and 20,000
#    (bench/terminal_frame_sizes), then frames per second on a
#    pseudo-terminal read by a compiled reader and into xterm
#    (bench/terminal_graphics.py);
#  - the rest: Google Benchmark for functions, hyperfine for start-up, GNU
#    time for memory.
# Runs that use several processors (GIF, video, the window, the terminal)
# are not pinned.
# Usage: bench/run.sh [BUILD_DIR]   (default: build-bench, the bench preset, built here)
# BENCH_QUICK=1 bench/run.sh: one short round of everything, to check that
# the script runs and prints every row (its figures are not for the README).
# Needs hyperfine, GNU time, gifsicle, taskset, ffmpeg and xvfb-run, xterm
# for the sixel row (scripts/install-deps.sh --tests installs them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
if [[ $build == "$root/build-bench" ]]; then
  (cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench >/dev/null)
fi
build=$(cd "$build" && pwd)
cd "$build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
quick=${BENCH_QUICK:-0}
# Rounds of each alternating measurement, and the lengths of the runs.
if [[ $quick == 1 ]]; then
  r_headless=1 r_gif600=1 r_gif5000=1 r_mp4=1 r_pipe=1 win_seconds=2 win_pairs=1 term_args=(--rounds 1 --frames 300)
  frames=20000 gb_time=0.1
else
  r_headless=7 r_gif600=5 r_gif5000=3 r_mp4=3 r_pipe=3 win_seconds=10 win_pairs=5 term_args=(--frames 1800)
  frames=100000 gb_time=1
fi

py() { python3 -c "$1"; }
mb() { py "print(f'{$1/1e6:.1f}')"; }

# Alternating runs: bench/pairs.py's JSON in $work/NAME.json.
pairs() {  # name, pairs.py arguments...
  local name=$1; shift
  python3 "$root/bench/pairs.py" --cwd "$build" "$@" >"$work/$name.json"
}
# A figure of a pairs run: FILE, COMMAND, cpu|wall, then a Python expression
# of v (seconds) and its format: "median (lowest–highest)".
figure() {
  py "import json; d=json.load(open('$work/$1.json'))['$2']['$3']
m, a, b = [$4 for v in d]
print(f'{m:$5} ({min(a, b):$5}–{max(a, b):$5})')"
}

# Google Benchmark: microseconds per iteration of each function benchmark.
./bench/vimba_bench --benchmark_format=json --benchmark_min_time=$gb_time >"$work/gb.json" 2>/dev/null
gb() {
  py "import json; d=json.load(open('$work/gb.json'));
b=[x for x in d['benchmarks'] if x['name']=='$1'];
print(f\"{b[0]['cpu_time']/1000:.1f}\" if b else 'n/a')"
}

# Headless against the yardstick, pinned; the ratio of each pair too.
pairs headless --pin --rounds $r_headless "vimba=./vimba --display none --seed 1 --frames $frames" \
  "baseline=./bench/baseline_headless $frames 1"
headless_ratio=$(py "import json, statistics as s; d=json.load(open('$work/headless.json'))
r=[a/b for a, b in zip(d['vimba']['cpu_runs'], d['baseline']['cpu_runs'])]
print(f'{d[\"vimba\"][\"cpu\"][0]/d[\"baseline\"][\"cpu\"][0]:.2f}× (pairs {min(r):.2f}–{max(r):.2f})')")

# The window against the bare SDL loop, at two sizes and scaled sharp.
window_rows=()
if [[ -x bench/window_pacing ]] && command -v xvfb-run >/dev/null; then
  while read -r size d dmin dmax b bmin bmax r; do
    yardstick="bare SDL loop, same size"
    if [[ $size == *-sharp ]]; then
      size="${size%-sharp}, sharp" yardstick="bare SDL loop, same size and render target"
    fi
    window_rows+=("| Window at 60 fps, $size, CPU per frame | $d ms ($dmin–$dmax) | $b ms ($bmin–$bmax) ($yardstick) | ${r}× |")
  done < <(bash "$root/bench/window_bench.sh" "$build" "$win_seconds" "$win_pairs")
fi

# GIF speed and size, seed 7.
pairs gif600 --rounds $r_gif600 "gif=./vimba --display none --seed 7 --frames 600 --record $work/g600.gif"
pairs gif5000 --rounds $r_gif5000 "gif=./vimba --display none --seed 7 --frames 5000 --record $work/g5000.gif"
gif_sizes() {  # frames, file -> "ours whole optimised" in bytes
  read -r whole changed < <(./bench/gif_sizes "$1" 7)
  [[ $changed == "$(stat -c %s "$2")" ]] || echo "gif_sizes: $changed bytes counted, $(stat -c %s "$2") recorded" >&2
  gifsicle -O3 "$2" -o "$work/o3.gif"
  echo "$changed $whole $(stat -c %s "$work/o3.gif")"
}
read -r s600 w600 o600 < <(gif_sizes 600 "$work/g600.gif")
read -r s5000 w5000 o5000 < <(gif_sizes 5000 "$work/g5000.gif")

t_first=$(hyperfine --runs 20 --warmup 1 --export-json "$work/hf.json" -N "./vimba --display none --seed 1 --frames 1" \
            >/dev/null 2>&1 && py "import json; print(json.load(open('$work/hf.json'))['results'][0]['median'])")

# Video: 600 frames of MP4, seed 7; every frame in the file.
mp4_row=""
if command -v ffmpeg >/dev/null; then
  pairs mp4 --rounds $r_mp4 "mp4=./vimba --display none --seed 7 --frames 600 --record $work/b.mp4"
  mp4_frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
                 -of csv=p=0 "$work/b.mp4")
  mp4_row="| MP4 recording (ffmpeg, x264 veryfast, 1280×960), seed 7, 600 frames, headless | $(figure mp4 mp4 wall "600/v" ',.0f') frames/s, $(mb "$(stat -c %s "$work/b.mp4")") MB, $mp4_frames frames | 60 frames/s (real time) | $(figure mp4 mp4 wall "10/v" '.2f')× real time |"
fi
# The program's side of the video pipe alone: an "ffmpeg" that discards its input.
mkdir -p "$work/shim"
printf '#!/bin/sh\nexec cat > /dev/null\n' > "$work/shim/ffmpeg"
chmod +x "$work/shim/ffmpeg"
PATH="$work/shim:$PATH" pairs pipe --rounds $r_pipe "pipe=./vimba --display none --seed 1 --frames 5000 --record $work/p.mp4"
rss=$(/usr/bin/time -v ./vimba --display none --seed 1 --frames $frames 2>&1 >/dev/null |
      awk -F: '/Maximum resident/ {gsub(/ /, "", $2); print $2}')

# The terminal's pixel images, in bytes, at frames 1800 and 20,000 of seed 1.
./bench/terminal_frame_sizes 1 1800 20000 >"$work/sizes.txt"

cpu=$(lscpu | awk -F: '/Model name/ {gsub(/^ +/, "", $2); print $2; exit}')
echo "Measured on: $cpu, $(nproc) cores, $(date -u +%Y-%m-%d); load average (1, 5, 15 min) $load_before before the"
echo "headless to MP4 rows, $(cut -d' ' -f1-3 /proc/loadavg) after them"
echo
echo "| What | Result | Yardstick | Ratio |"
echo "|---|---|---|---|"
echo "| Headless, $frames frames, CPU time ($r_headless alternating pairs on one processor) | $(figure headless vimba cpu v '.3f') s | $(figure headless baseline cpu v '.3f') s (the same arithmetic as one plain function) | $headless_ratio |"
for row in "${window_rows[@]}"; do echo "$row"; done
echo "| GIF recording, seed 7, 600 frames, wall time | $(figure gif600 gif wall v '.2f') s | 10 s (real time at 60 fps) | $(figure gif600 gif wall "10/v" '.0f')× real time |"
echo "| GIF recording, seed 7, 5000 frames, wall time | $(figure gif5000 gif wall v '.2f') s | 83.3 s (real time at 60 fps) | $(figure gif5000 gif wall "5000/60/v" '.0f')× real time |"
echo "| GIF size, seed 7, 600 frames | $(mb "$s600") MB | $(mb "$w600") MB as whole frames; $(mb "$o600") MB after \`gifsicle -O3\` | $(py "print(f'{$s600/$w600:.2f}× / {$s600/$o600:.2f}×')") |"
echo "| GIF size, seed 7, 5000 frames | $(mb "$s5000") MB | $(mb "$w5000") MB as whole frames; $(mb "$o5000") MB after \`gifsicle -O3\` | $(py "print(f'{$s5000/$w5000:.2f}× / {$s5000/$o5000:.2f}×')") |"
if [[ -n $mp4_row ]]; then echo "$mp4_row"; fi
echo "| Video pipe, the program's side (to a reader that discards the frames) | $(figure pipe pipe wall "5000/v" ',.0f') frames/s | | |"
echo "| One frame of the animation (Google Benchmark, CPU) | $(gb BM_Frame) µs | | |"
echo "| Start-up to the end of the first frame (hyperfine, median) | $(py "print(f'{$t_first*1000:.1f}')") ms | | |"
echo "| One GIF frame after 3000 frames: its change and compression (Google Benchmark, CPU) | $(gb BM_GifFrame) µs | | |"
echo "| One sixel frame after 1800 frames, 1x / 2x (Google Benchmark, CPU) | $(gb BM_SixelFrame/1) / $(gb BM_SixelFrame/2) µs | | |"
conv=$(gb BM_ConvertFrame); copy=$(gb BM_MemcpyFrameOf32BitColour)
if [[ $conv != n/a ]]; then
  echo "| Convert one frame to 32-bit colour (Google Benchmark, CPU) | $conv µs | $copy µs (memcpy of the same bytes) | $(py "print(f'{$conv/$copy:.2f}×')") |"
fi
echo "| Peak memory of a headless run | $((rss / 1024)) MB | | |"

echo
echo "The terminal's pixel images, bytes per frame (seed 1; each image as the display encodes it):"
echo
echo "| Frame | sixel 1x | sixel 2x | kitty 1x | kitty 2x |"
echo "|---|---|---|---|---|"
grep -v '^sixel1x' "$work/sizes.txt" | while read -r f s1 s2 k1 k2; do
  printf '| %s | %s | %s | %s | %s |\n' "$(py "print(f'{$f:,}')")" "$(py "print(f'{$s1:,}')")" \
    "$(py "print(f'{$s2:,}')")" "$(py "print(f'{$k1:,}')")" "$(py "print(f'{$k2:,}')")"
done
read -r _ mean largest at < <(grep '^sixel1x' "$work/sizes.txt")
echo
echo "Sixel at 1x over frames 1–20,000: $(py "print(f'{$mean:,.0f}')") bytes per frame on average, $(py "print(f'{$largest:,}')") at most (frame $at)."

# Frames per second on a pseudo-terminal and into xterm.
echo
python3 "$root/bench/terminal_graphics.py" "${term_args[@]}"
echo
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
