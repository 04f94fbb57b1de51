#!/usr/bin/env python3
"""Measures the terminal display: bytes written per frame and frames per
second, running the program on a pseudo-terminal of a given size that reads
its output as fast as it comes (no terminal emulator in the way), in each
colour mode: 24-bit (COLORTERM=truecolor), the 256-colour palette
(TERM=xterm-256color) and 16 colours (TERM=linux).

    scripts/measure-terminal.py [--columns 80] [--rows 24] [--frames 3000] [--seed 1]
                                [--mode all|24bit|256|16]

Run from the build directory (the program needs SVGA256.BGI there)."""
import argparse
import fcntl
import os
import pty
import struct
import termios
import time


# The environment that asks for each colour mode.
MODES = {
    "24bit": {"TERM": "xterm-256color", "COLORTERM": "truecolor"},
    "256": {"TERM": "xterm-256color", "COLORTERM": None},
    "16": {"TERM": "linux", "COLORTERM": None},
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--columns", type=int, default=80)
    parser.add_argument("--rows", type=int, default=24)
    parser.add_argument("--frames", type=int, default=3000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--program", default="./vimba")
    parser.add_argument("--mode", choices=["all"] + list(MODES), default="all")
    args = parser.parse_args()
    for mode in MODES if args.mode == "all" else [args.mode]:
        measure(args, mode)


def measure(args, mode):
    size = struct.pack("HHHH", args.rows, args.columns, 0, 0)
    pid, master = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, size)  # before the program asks
        for name, value in MODES[mode].items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
        os.execv(args.program, [args.program, "--display", "terminal", "--fps", "0",
                                "--seed", str(args.seed), "--frames", str(args.frames)])
    total = 0
    frames_bytes = 0
    start = time.monotonic()
    first = None
    last = None
    leftover = b""
    while True:
        try:
            data = os.read(master, 1 << 16)
        except OSError:
            break
        if not data:
            break
        total += len(data)
        # Frame bytes: everything inside the synchronized-output markers.
        data = leftover + data
        while True:
            begin = data.find(b"\x1b[?2026h")
            if begin < 0:
                leftover = data[-8:]
                break
            end = data.find(b"\x1b[?2026l", begin)
            if end < 0:
                leftover = data[begin:]
                break
            now = time.monotonic()
            first = first or now
            last = now
            frames_bytes += end + 8 - begin
            data = data[end + 8:]
    _, status = os.waitpid(pid, 0)
    elapsed = time.monotonic() - start
    print(f"{mode:>5} colours, {args.columns}x{args.rows}: {args.frames} frames in {elapsed:.2f} s = "
          f"{args.frames / elapsed:.0f} frames/s; {total} bytes in all, "
          f"{frames_bytes / args.frames:.0f} bytes per frame; exit status {os.waitstatus_to_exitcode(status)}")


if __name__ == "__main__":
    main()
