#!/usr/bin/env python3
"""The headless run against its yardstick: `vimba --display none` and
bench/baseline_headless for the same frames, run alternately, each pinned to
one core, and the medians of their CPU times (user + system) and wall times.

Usage: bench/headless_ratio.py BUILD_DIR [FRAMES] [PAIRS]
Prints: frames, the two median CPU times, the two median wall times and the
ratios, as one line of JSON.
"""
import json
import os
import resource
import statistics
import subprocess
import sys
import time


def measure(command, cwd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, wall


def main():
    build = os.path.abspath(sys.argv[1])
    frames = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    pairs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    core = str(os.cpu_count() - 1)
    program = ["taskset", "-c", core, os.path.join(build, "vimba"), "--display", "none",
               "--seed", "1", "--frames", str(frames)]
    baseline = ["taskset", "-c", core, os.path.join(build, "bench", "baseline_headless"),
                str(frames), "1"]
    runs = {"vimba": [], "baseline": []}
    measure(program, build)  # warm the caches once
    for _ in range(pairs):
        runs["vimba"].append(measure(program, build))
        runs["baseline"].append(measure(baseline, build))
    result = {"frames": frames, "pairs": pairs}
    for name, values in runs.items():
        result[name + "_cpu_s"] = round(statistics.median(v[0] for v in values), 3)
        result[name + "_wall_s"] = round(statistics.median(v[1] for v in values), 3)
    result["cpu_ratio"] = round(result["vimba_cpu_s"] / result["baseline_cpu_s"], 3)
    result["wall_ratio"] = round(result["vimba_wall_s"] / result["baseline_wall_s"], 3)
    print(json.dumps(result))


if __name__ == "__main__":
    main()
