#!/usr/bin/env python3
"""Checks that the program computes with its extended type only.

The program's folders (src/main, src/seeds, src/svgapal) name `Extended`
(numbers/numbers.h) and write decimal constants with the `_ext` suffix. A
`long double` or a constant with the L suffix would be the machine's own
long double: the x87 format on x86, but a 128-bit one elsewhere, which
gives other results. Prints every such place and exits 1; exits 0 otherwise.
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
PROGRAM = ["main", "seeds", "svgapal"]
# A floating or integer literal with the L suffix (not inside a name), or the type itself.
FORBIDDEN = re.compile(r"long\s+double|(?<![\w.])(\d+\.\d*|\.\d+|\d+)([eE][+-]?\d+)?[lL]\b")
COMMENT = re.compile(r"//.*$")


def main():
    problems = []
    for folder in PROGRAM:
        for dirpath, _, files in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8") as f:
                    for number, line in enumerate(f, 1):
                        code = COMMENT.sub("", line)
                        if FORBIDDEN.search(code):
                            rel = os.path.relpath(path, os.path.join(ROOT, ".."))
                            problems.append(f"{rel}:{number}: the machine's long double: {line.strip()}")
    for p in problems:
        print(p)
    if problems:
        print("check_numbers: use Extended and _ext constants (numbers/numbers.h)", file=sys.stderr)
        return 1
    print("check_numbers: the program computes with Extended only")
    return 0


if __name__ == "__main__":
    sys.exit(main())
