#!/usr/bin/env python3
"""Checks the include rules of src/ that docs/ARCHITECTURE.md states.

1. Each folder includes only the folders its layer may use (the table below).
2. No include cycle anywhere in src/, counting a header and its source file
   (same folder, same name) as one module.

Prints every broken rule and exits 1; prints a summary and exits 0 otherwise.
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SRC = os.path.join(ROOT, "src")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

# The headers the program's own folders may include from the platform: the
# services it calls and the graphics library's program side.
PROGRAM_FACING = {
    "platform/numbers/numbers.h",
    "platform/services/random.h",
    "platform/services/heap.h",
    "platform/services/keyboard.h",
    "platform/services/console.h",
    "platform/services/code_page.h",
    "platform/process/termination.h",
    "platform/graph/graph.h",
}
PROGRAM = ["main/", "seeds/", "svgapal/"]

# The platform's layers, each above the ones it lists: a folder includes its
# own headers and those of the folders below it.
PROCESS = ["platform/process/"]
NUMBERS = PROCESS + ["platform/numbers/"]
SERVICES = NUMBERS + ["platform/services/"]
KEYS = ["platform/keys/"]
GRAPH = SERVICES + ["platform/graph/"]
RECORD = GRAPH + ["platform/record/"]
PRESENT = RECORD + ["platform/present/"]
BELOW_BACK_ENDS = PRESENT + KEYS
LAYERS = set(BELOW_BACK_ENDS) | {
    "platform/options/", "platform/screensaver/", "platform/host/"}
# The display back-ends: the folders the display table opens displays from.
DISPLAY_TABLE = "platform/options/display_table.cpp"


def back_end_folders():
    text = open(os.path.join(SRC, DISPLAY_TABLE), encoding="utf-8").read()
    folders = {"/".join(target.split("/")[:2]) + "/" for target in INCLUDE.findall(text)
               if target.startswith("platform/")}
    return sorted(folders - LAYERS)


BACK_ENDS = back_end_folders()

# Folder -> (allowed prefixes, allowed single headers).
RULES = {
    "main/": (PROGRAM, PROGRAM_FACING),
    "seeds/": (PROGRAM, PROGRAM_FACING),
    "svgapal/": (PROGRAM, PROGRAM_FACING),
    "platform/process/": (PROCESS, set()),
    "platform/numbers/": (NUMBERS, set()),
    "platform/services/": (SERVICES, set()),
    "platform/keys/": (KEYS, set()),
    "platform/graph/": (GRAPH, set()),
    "platform/record/": (RECORD, set()),
    "platform/present/": (PRESENT, set()),
    # A back-end never includes another back-end.
    **{folder: (BELOW_BACK_ENDS + [folder], set()) for folder in BACK_ENDS},
    # The options name what the back-ends offer (their kinds of picture).
    "platform/options/": (BELOW_BACK_ENDS + BACK_ENDS + ["platform/options/"], set()),
    "platform/screensaver/": (RECORD + ["platform/screensaver/"], set()),
    # The wiring of a run: every platform folder, never the program.
    "platform/host/": (["platform/"], set()),
}


# The thin main starts the run-time and then runs the program.
EXCEPTIONS = {("main/vimba_main.cpp", "platform/host/start.h")}


def folder_of(rel):
    for folder in sorted(RULES, key=len, reverse=True):
        if rel.startswith(folder):
            return folder
    return None


def main():
    files = []
    for dirpath, _, names in os.walk(SRC):
        for name in names:
            if name.endswith((".h", ".cpp")):
                files.append(os.path.relpath(os.path.join(dirpath, name), SRC))
    problems = []
    edges = {}
    known = set(files)
    for rel in sorted(files):
        text = open(os.path.join(SRC, rel), encoding="utf-8").read()
        module = os.path.splitext(rel)[0]
        folder = folder_of(rel)
        if folder is None:
            problems.append(f"src/{rel}: in no folder of the layout")
            continue
        prefixes, singles = RULES[folder]
        for target in INCLUDE.findall(text):
            if target not in known:
                continue  # generated headers, system headers in quotes
            allowed = target in singles or any(target.startswith(p) for p in prefixes)
            if not allowed and (rel, target) not in EXCEPTIONS:
                problems.append(f"src/{rel}: includes {target}, which {folder} may not use")
            other = os.path.splitext(target)[0]
            if other != module:
                edges.setdefault(module, set()).add(other)
    # Cycles between modules: depth-first search, reporting each cycle once.
    state, stack, cycles = {}, [], set()

    def visit(m):
        state[m] = 1
        stack.append(m)
        for n in sorted(edges.get(m, ())):
            if state.get(n) == 1:
                cycle = stack[stack.index(n):]
                start = cycle.index(min(cycle))
                cycles.add(tuple(cycle[start:] + cycle[:start]))
            elif n not in state:
                visit(n)
        stack.pop()
        state[m] = 2

    for m in sorted(edges):
        if m not in state:
            visit(m)
    for cycle in sorted(cycles):
        problems.append("include cycle: " + " -> ".join(cycle + (cycle[0],)))
    if problems:
        print("\n".join(problems), flush=True)
        print(f"include rules: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    print(f"include rules: {len(files)} files, {len(edges)} modules with includes, no problems")
    return 0


if __name__ == "__main__":
    sys.exit(main())
