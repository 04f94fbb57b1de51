#!/usr/bin/env python3
"""Measures the terminal's displays: bytes per frame written and frames per
second, with the program on a pseudo-terminal that reports its size in
pixels (cells of 8 x 16) and bench/terminal_reader taking the output as
fast as it comes (a compiled reader: one in Python caps the figure at some
30 frames a second), at 1x (100 x 40 cells, 800 x 640 pixels) and 2x
(170 x 62 cells, 1360 x 992 pixels); the frame skipping with a slow reader
(a terminal that takes --slow-rate bytes per second); and, where xterm and
xvfb-run are installed, sixel into xterm as a VT340 on a private X server,
counting the frames fully written into xterm's pseudo-terminal, at 1x, 2x
and scaled sharp. The runs
alternate, round after round, and each figure is the median of the rounds
with the lowest and highest in brackets.

    bench/terminal_graphics.py [--frames 1800] [--seed 1] [--rounds 3] [--slow-rate 2000000]

Run from the build directory (the program needs SVGA256.BGI there)."""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile

SIZES = {"1x": (100, 40), "2x": (170, 62)}
CELL = (8, 16)
# xterm -fn 6x13: 120 x 40 cells hold 640 x 480, 216 x 76 cells 1280 x 960;
# 165 x 55 cells (990 x 715 pixels) hold 640 x 480 at 1x, two thirds of the
# height, so the picture is scaled sharp to 952 x 714.
XTERM_SIZES = {"1x": "120x40", "2x": "216x76", "sharp": "165x55"}
READER = "./bench/terminal_reader"


def parse(line):
    """terminal_reader's line: frames, frame bytes, seconds."""
    words = line.split()
    values = dict(zip(words[0::2], words[1::2]))
    return int(values["frames"]), int(values["bytes"]), float(values["seconds"])


def demo(program, graphics, fps, frames, seed):
    return [program, "--display", "terminal", "--terminal-graphics", graphics, "--fps", str(fps),
            "--seed", str(seed), "--frames", str(frames)]


def on_pty(program, graphics, scale, fps, frames, seed, rate=None):
    columns, rows = SIZES[scale]
    command = [READER, "--size", f"{columns}x{rows}", "--cell", f"{CELL[0]}x{CELL[1]}"]
    if rate:
        command += ["--rate", str(rate)]
    # Whole multiples, as the sizes say: 1x would fill only 75 % of 800 x 640
    # pixels, and be scaled sharp by default.
    out = subprocess.run(command + ["--"] + demo(program, graphics, fps, frames, seed) + ["--scaling", "integer"],
                         check=True, stdout=subprocess.PIPE, text=True).stdout
    return parse(out)


def in_xterm(program, scale, frames, seed):
    with tempfile.TemporaryDirectory() as work:
        result = os.path.join(work, "result")
        subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1600x1200x24 -nolisten tcp", "xterm", "-ti", "vt340",
                        "-geometry", XTERM_SIZES[scale], "-fn", "6x13", "-xrm", "XTerm*maxGraphicSize: 2000x2000",
                        "-e", READER, "--relay", "--result", result, "--"] +
                       demo(program, "sixel", 60, frames, seed), check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=frames / 60 * 4 + 60)
        with open(result) as f:
            return parse(f.read())


def spread(values, form):
    return f"{form(statistics.median(values))} ({form(min(values))}–{form(max(values))})"


def rate(values):
    """Frames per second: the intervals between the first frame and the last."""
    return spread([(sent - 1) / seconds if seconds > 0 else 0 for sent, _, seconds in values],
                  lambda v: f"{v:,.1f}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--frames", type=int, default=1800)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--slow-rate", type=int, default=2_000_000)
    parser.add_argument("--program", default="./vimba")
    args = parser.parse_args()

    configs = [(graphics, scale) for graphics in ("blocks", "sixel", "kitty") for scale in SIZES]
    paced = {c: [] for c in configs}
    free = {c: [] for c in configs}
    xterm = {scale: [] for scale in XTERM_SIZES}
    has_xterm = shutil.which("xterm") and shutil.which("xvfb-run")
    for _ in range(args.rounds):
        for graphics, scale in configs:
            paced[(graphics, scale)].append(on_pty(args.program, graphics, scale, 60, args.frames, args.seed))
            free[(graphics, scale)].append(on_pty(args.program, graphics, scale, 0, args.frames, args.seed))
        for scale in XTERM_SIZES if has_xterm else ():
            xterm[scale].append(in_xterm(args.program, scale, args.frames, args.seed))

    print(f"Fast reader (bench/terminal_reader), frames 1–{args.frames} of --seed {args.seed}, "
          f"median of {args.rounds} (lowest–highest):")
    print()
    print("| Display | Scale | Bytes per frame sent (--fps 60) | Frames/s sent at --fps 60 | "
          "Frames/s sent, unpaced |")
    print("|---|---|---|---|---|")
    for graphics, scale in configs:
        runs = paced[(graphics, scale)]
        columns, rows = SIZES[scale]
        per_frame = statistics.median(size / max(sent, 1) for sent, size, _ in runs)
        print(f"| {graphics} | {scale} ({columns} x {rows} cells) | {per_frame:,.0f} | {rate(runs)} | "
              f"{rate(free[(graphics, scale)])} |")
    if has_xterm:
        print()
        print(f"Sixel into xterm -ti vt340 on Xvfb (cells of 6 x 13), --fps 60, frames counted once fully "
              f"written into xterm's pseudo-terminal, median of {args.rounds} (lowest–highest):")
        print()
        print("| Scale | Frames/s into xterm | Bytes per frame |")
        print("|---|---|---|")
        for scale, runs in xterm.items():
            per_frame = statistics.median(size / max(sent, 1) for sent, size, _ in runs)
            print(f"| {scale} ({XTERM_SIZES[scale]} cells) | {rate(runs)} | {per_frame:,.0f} |")
    print()
    print(f"Slow reader ({args.slow_rate:,} bytes/s), --fps 60, {args.frames} frames "
          f"(the pace alone: {args.frames / 60:.2f} s):")
    for graphics in ("sixel", "kitty"):
        sent, size, seconds = on_pty(args.program, graphics, "1x", 60, args.frames, args.seed, args.slow_rate)
        # The animation's own time: from the first frame to the last one the
        # program made, which the slow reader sees last.
        pace = args.frames / seconds if seconds > 0 else 0
        print(f"- {graphics} 1x: {seconds:.2f} s for {args.frames} frames = {pace:.2f} frames/s "
              f"({(pace / 60 - 1) * 100:+.1f} % from 60); {sent} frames sent "
              f"({size / max(sent, 1):,.0f} bytes each), {args.frames - sent} skipped")


if __name__ == "__main__":
    main()
