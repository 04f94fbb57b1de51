#!/usr/bin/env python3
"""Runs clang-tidy on the project's files, in parallel, with a cache of clean results.

Usage: scripts/tidy_files.py [--changed] [--jobs N] [FILE...]

Every file of the project that the default build compiles is checked (the
web page's browser-only files are not in the native compile database).
With --changed, only the files that differ from main (committed on this
branch, staged or not, or new) and are in the compile database; with
FILE..., only those.

A file found clean is remembered in the cache, under a key made of
everything its findings depend on: clang-tidy's version, .clang-tidy, the
file's compile command and its preprocessed text (every header it includes,
comments kept, so NOLINT markers count), with the source folder's path
taken out so that another clone of the same commit shares the results. The
cache lives outside the source tree ($VIMBA_TIDY_CACHE, else
$XDG_CACHE_HOME/vimba-tidy or ~/.cache/vimba-tidy); a file whose key is
there is not checked again. Files with findings are never cached.

Prints the findings and exits 1 when there are any.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import shlex
import subprocess
import sys

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
BUILD = os.path.join(ROOT, "build")


def cache_folder():
    if os.environ.get("VIMBA_TIDY_CACHE"):
        return os.environ["VIMBA_TIDY_CACHE"]
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "vimba-tidy")


def tool_version():
    out = subprocess.run(["clang-tidy", "--version"], capture_output=True, text=True, check=True)
    return out.stdout


def project_files():
    """(relative path, compile entry) of every project file in the compile database."""
    seen = {}
    for entry in json.load(open(os.path.join(BUILD, "compile_commands.json"))):
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        rel = os.path.relpath(path, ROOT)
        if not rel.startswith("..") and not rel.startswith("build") and rel not in seen:
            seen[rel] = entry
    return seen


def changed_files():
    """Files that differ from main: committed here, staged, unstaged or untracked."""
    def git(*args):
        return subprocess.run(["git", *args], cwd=ROOT, capture_output=True, text=True).stdout

    base = git("merge-base", "HEAD", "main").strip() or "HEAD"
    names = set(git("diff", "--name-only", base).split())
    names |= set(git("ls-files", "--others", "--exclude-standard").split())
    return names


def arguments(entry):
    args = entry.get("arguments") or shlex.split(entry["command"])
    return args


def preprocess_command(entry):
    """The file's compile command, turned into one that writes its preprocessed
    text with comments on standard output (clang's view, as clang-tidy's)."""
    args = arguments(entry)
    out = ["clang++"]
    skip = False
    for arg in args[1:]:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-c", "-MD", "-MMD") or arg.startswith("-flto") or arg == "-ffat-lto-objects":
            continue
        out.append(arg)
    return out + ["-E", "-P", "-C", "-Wno-everything", "-o", "-"]


def cache_key(rel, entry, salt):
    """The key of a file's clean result, or None when its text cannot be made."""
    result = subprocess.run(preprocess_command(entry), cwd=entry["directory"],
                            capture_output=True)
    if result.returncode != 0:
        return None
    digest = hashlib.sha256(salt)
    command = " ".join(arguments(entry)).replace(ROOT, "@ROOT@")
    digest.update(rel.encode() + b"\0" + command.encode() + b"\0")
    digest.update(result.stdout.replace(ROOT.encode(), b"@ROOT@"))
    return digest.hexdigest()


def check(rel, entry, salt, cache):
    """(rel, findings text, whether it came from the cache)."""
    key = cache_key(rel, entry, salt)
    if key and os.path.exists(os.path.join(cache, key)):
        return rel, "", True
    result = subprocess.run(["clang-tidy", "-p", BUILD, "--quiet", rel], cwd=ROOT,
                            capture_output=True, text=True)
    findings = "\n".join(line for line in result.stdout.splitlines()
                         if "warning:" in line or "error:" in line)
    if result.returncode != 0 and not findings:
        findings = f"{rel}: clang-tidy failed (status {result.returncode})\n{result.stderr}"
    if not findings and key:
        os.makedirs(cache, exist_ok=True)
        marker = os.path.join(cache, key)
        with open(marker + ".tmp", "w") as f:
            f.write(rel + "\n")
        os.replace(marker + ".tmp", marker)
    return rel, findings, False


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--changed", action="store_true", help="only the files that differ from main")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("files", nargs="*", help="only these files (relative to the source folder)")
    options = parser.parse_args()

    files = project_files()
    if options.changed:
        wanted = changed_files()
        files = {rel: e for rel, e in files.items() if rel in wanted}
    if options.files:
        wanted = {os.path.relpath(os.path.realpath(f), ROOT) for f in options.files}
        missing = wanted - files.keys()
        if missing:
            print("tidy: not in the compile database: " + ", ".join(sorted(missing)), file=sys.stderr)
            return 2
        files = {rel: e for rel, e in files.items() if rel in wanted}
    cache = cache_folder()
    salt = hashlib.sha256()
    salt.update(tool_version().encode())
    salt.update(open(os.path.join(ROOT, ".clang-tidy"), "rb").read())
    salt = salt.digest()

    problems = []
    cached = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
        jobs = [pool.submit(check, rel, entry, salt, cache) for rel, entry in sorted(files.items())]
        for job in concurrent.futures.as_completed(jobs):
            rel, findings, hit = job.result()
            cached += hit
            if findings:
                problems.append(findings)
    if problems:
        print("\n".join(sorted(set("\n".join(problems).splitlines()))))
        print("clang-tidy: findings above", file=sys.stderr)
        return 1
    print(f"clang-tidy: {len(files)} files, no findings ({cached} unchanged since a clean check)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
