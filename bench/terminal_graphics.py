#!/usr/bin/env python3
"""Measures the terminal's pixel displays next to the blocks: bytes per frame
written and frames per second, with the program on a pseudo-terminal that
reports its size in pixels (cells of 8 x 16) and a reader that takes the
output as fast as it comes (no terminal emulator in the way), at 1x (100 x 40
cells, 800 x 640 pixels) and 2x (170 x 62 cells, 1360 x 992 pixels); then
the frame skipping with a slow reader (a terminal that takes --slow-rate
bytes per second): the animation's pace against --fps, and how many frames
the terminal was sent.

    bench/terminal_graphics.py [--frames 600] [--seed 1] [--slow-rate 2000000]

Run from the build directory (the program needs SVGA256.BGI there)."""
import argparse
import fcntl
import os
import pty
import struct
import termios
import time

SIZES = {"1x": (100, 40), "2x": (170, 62)}
CELL = (8, 16)
BEGIN, END = b"\x1b[?2026h", b"\x1b[?2026l"


def run(program, graphics, columns, rows, frames, seed, fps, rate=None):
    """Runs the demo; returns (seconds from the first frame to the end,
    frames sent, bytes of frames)."""
    size = struct.pack("HHHH", rows, columns, columns * CELL[0], rows * CELL[1])
    pid, master = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, size)
        os.environ["TERM"] = "xterm-256color"
        os.environ["COLORTERM"] = "truecolor"
        os.environ.pop("TMUX", None)
        os.execv(program, [program, "--display", "terminal", "--terminal-graphics", graphics, "--fps", str(fps),
                           "--seed", str(seed), "--frames", str(frames)])
    sent = 0
    frame_bytes = 0
    first = None
    pending = b""
    budget_start = time.monotonic()
    taken = 0
    while True:
        if rate:
            # A slow terminal: no more than `rate` bytes per second.
            ahead = taken / rate - (time.monotonic() - budget_start)
            if ahead > 0:
                time.sleep(ahead)
        try:
            data = os.read(master, 4096 if rate else 1 << 16)
        except OSError:
            break
        if not data:
            break
        taken += len(data)
        pending += data
        while True:
            begin = pending.find(BEGIN)
            if begin < 0:
                pending = pending[-8:]
                break
            end = pending.find(END, begin)
            if end < 0:
                pending = pending[begin:]
                break
            first = first or time.monotonic()
            sent += 1
            frame_bytes += end + len(END) - begin
            pending = pending[end + len(END):]
    os.waitpid(pid, 0)
    return time.monotonic() - (first or time.monotonic()), sent, frame_bytes


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--frames", type=int, default=600)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--slow-rate", type=int, default=2_000_000)
    parser.add_argument("--program", default="./vimba")
    args = parser.parse_args()
    print(f"Fast reader, frames 1-{args.frames} of --seed {args.seed}:")
    print()
    print("| Display | Scale | Bytes per frame sent (--fps 60) | Frames/s sent at --fps 60 | "
          "Frames/s sent, unpaced (computed) |")
    print("|---|---|---|---|---|")
    for graphics in ("blocks", "sixel", "kitty"):
        for scale, (columns, rows) in SIZES.items():
            seconds, sent, frame_bytes = run(args.program, graphics, columns, rows, args.frames, args.seed, 60)
            free_seconds, free_sent, _ = run(args.program, graphics, columns, rows, args.frames, args.seed, 0)
            print(f"| {graphics} | {scale} ({columns} x {rows} cells) | {frame_bytes / max(sent, 1):,.0f} | "
                  f"{sent / seconds:,.1f} | {free_sent / free_seconds:,.0f} ({args.frames / free_seconds:,.0f}) |")
    print()
    print(f"Slow reader ({args.slow_rate:,} bytes/s), --fps 60, {args.frames} frames "
          f"(the pace alone: {args.frames / 60:.2f} s):")
    for graphics in ("sixel", "kitty"):
        columns, rows = SIZES["1x"]
        seconds, sent, frame_bytes = run(args.program, graphics, columns, rows, args.frames, args.seed, 60,
                                         args.slow_rate)
        pace = args.frames / seconds
        print(f"- {graphics} 1x: {seconds:.2f} s for {args.frames} frames = {pace:.2f} frames/s "
              f"({(pace / 60 - 1) * 100:+.1f} % from 60); {sent} frames sent "
              f"({frame_bytes / max(sent, 1):,.0f} bytes each), {args.frames - sent} skipped")


if __name__ == "__main__":
    main()
