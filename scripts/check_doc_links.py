#!/usr/bin/env python3
"""Checks the relative links of README.md and docs/*.md: every linked file
exists, and every #anchor names a heading of the page it points to (as
GitHub makes anchors of headings). Links to other sites are not followed.

Prints every broken link and exits 1; prints a summary and exits 0 otherwise.
Usage: scripts/check_doc_links.py [FILE.md]...   (default: README.md docs/*.md)
"""
import glob
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^\s*(```|~~~)")


def prose_lines(text):
    """The lines outside fenced code blocks, with inline code removed."""
    fenced = False
    for line in text.splitlines():
        if FENCE.match(line):
            fenced = not fenced
            continue
        if not fenced:
            yield line


def slug(heading):
    """GitHub's anchor for a heading's text."""
    text = re.sub(r"`([^`]*)`", r"\1", heading)
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)  # a link: its text
    text = text.strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path, cache={}):
    if path not in cache:
        found = set()
        counts = {}
        with open(path, encoding="utf-8") as f:
            for line in prose_lines(f.read()):
                m = HEADING.match(line)
                if not m:
                    continue
                base = slug(m.group(2))
                n = counts.get(base, 0)
                counts[base] = n + 1
                found.add(base if n == 0 else f"{base}-{n}")
        cache[path] = found
    return cache[path]


def check(path):
    broken = []
    count = 0
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for number, line in enumerate(prose_lines(text), 1):
        line = re.sub(r"`[^`]*`", "", line)
        for m in LINK.finditer(line):
            target = m.group(1)
            if re.match(r"^[a-z][a-z0-9+.-]*:", target):  # http:, https:, mailto:
                continue
            count += 1
            file_part, _, anchor = target.partition("#")
            dest = path if not file_part else os.path.normpath(
                os.path.join(os.path.dirname(path), file_part))
            shown = os.path.relpath(path, ROOT)
            if not os.path.exists(dest):
                broken.append(f"{shown}: {target}: no such file")
            elif anchor:
                if not dest.endswith(".md"):
                    broken.append(f"{shown}: {target}: an anchor in a file that is not Markdown")
                elif anchor not in anchors(dest):
                    broken.append(f"{shown}: {target}: no heading with that anchor")
    return count, broken


def main(argv):
    files = argv or [os.path.join(ROOT, "README.md")] + sorted(glob.glob(os.path.join(ROOT, "docs", "*.md")))
    total = 0
    broken = []
    for path in files:
        count, bad = check(os.path.abspath(path))
        total += count
        broken += bad
    for line in broken:
        print(line)
    if broken:
        print(f"{len(broken)} of {total} relative links are broken")
        return 1
    print(f"{total} relative links in {len(files)} files resolve")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
