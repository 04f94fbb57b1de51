#!/usr/bin/env python3
"""Runs commands alternately, round after round (A B A B ...), so that a
change in the machine's load between rounds reaches every command alike,
and reports each one's CPU time (user + system, the command and its
children) and wall time: median, minimum and maximum. With --pin every run
is pinned to the machine's last processor (taskset), so two commands never
share a round's processors differently.

Usage: bench/pairs.py [--pin] [--rounds N] [--cwd DIR] NAME=COMMAND ...
Prints one line of JSON: {"NAME": {"cpu": [median, min, max], "wall": [...],
"cpu_runs": [each round's], "wall_runs": [...]}, ..., "rounds": N, "pinned":
bool}. A first, unmeasured run of each command warms the caches.
"""
import argparse
import json
import os
import resource
import shlex
import statistics
import subprocess
import time


def measure(command, cwd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, wall


def spread(values):
    return [round(statistics.median(values), 4), round(min(values), 4), round(max(values), 4)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pin", action="store_true")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--cwd", default=".")
    parser.add_argument("commands", nargs="+", metavar="NAME=COMMAND")
    args = parser.parse_args()
    prefix = ["taskset", "-c", str(os.cpu_count() - 1)] if args.pin else []
    commands = []
    for item in args.commands:
        name, _, command = item.partition("=")
        commands.append((name, prefix + shlex.split(command)))
    runs = {name: [] for name, _ in commands}
    for _, command in commands:
        measure(command, args.cwd)
    for _ in range(args.rounds):
        for name, command in commands:
            runs[name].append(measure(command, args.cwd))
    result = {name: {"cpu": spread([v[0] for v in values]), "wall": spread([v[1] for v in values]),
                     "cpu_runs": [round(v[0], 4) for v in values], "wall_runs": [round(v[1], 4) for v in values]}
              for name, values in runs.items()}
    result["rounds"] = args.rounds
    result["pinned"] = args.pin
    print(json.dumps(result))


if __name__ == "__main__":
    main()
