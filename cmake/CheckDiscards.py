#!/usr/bin/env python3
"""Fails when library code casts away what a call answers, `(void)call(...)`, without a comment saying why.

A status dropped in silence reads like a forgotten error; one dropped with its reason (the argument was checked just
before, cleanup on a path that already failed, one button to press) tells the next reader it was weighed. A discard
counts as explained when a comment stands on its own line, after the statement's first line, or on the line just
above the statement; above means past the header of the `if`, `for` or `else` that the statement hangs on, and past
the discards of a run of them that one comment explains together. `(void)name;` (an unused parameter) is no discard.

Library code is every folder of the libraries and the module; tests, fuzz targets and benchmarks drop what they like.

Run by CTest: python3 cmake/CheckDiscards.py <clone> [file...]; with files, only those are read (the check's own test
hands it a few).
"""
import os
import re
import subprocess
import sys

LIBRARY_FOLDERS = ("scene/", "shapes/", "kt/", "render/", "host/", "modelio/", "setup/", "bins/", "platform/",
                   "testhost/", "module/", "resources/")

DISCARD = re.compile(r"\(void\)\s*(?!\w+\s*[;,)])[\w:(*&!]")
STATEMENT_END = re.compile(r"[;{}]\s*(//.*)?$")
CONTROL_HEADER = re.compile(r"^\s*(if|for|while|else|case\b|default\b)")


def library_files(root):
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "--cached", "--others", "--exclude-standard"],
                             capture_output=True, text=True, check=True).stdout.split("\n")
    except (OSError, subprocess.CalledProcessError):
        out = []
        for folder, _, names in os.walk(root):
            out += [os.path.relpath(os.path.join(folder, n), root) for n in names]
    return sorted(p for p in out if p.startswith(LIBRARY_FOLDERS) and p.endswith((".cpp", ".h")))


def is_comment(line):
    return line.strip().startswith("//")


def explained(lines, i, at):
    # A comment on the statement's own lines, after the discard.
    j = i
    text = lines[j][at:]
    while True:
        if "//" in text:
            return True
        if STATEMENT_END.search(lines[j]) or j + 1 >= len(lines):
            break
        j += 1
        text = lines[j]
    # A comment above the statement, past the control header it hangs on and the discards of the same run.
    k = i - 1
    while k >= 0:
        line = lines[k]
        if is_comment(line):
            return True
        stripped = line.strip()
        if not stripped:
            return False
        if DISCARD.search(line) or CONTROL_HEADER.match(line) or not STATEMENT_END.search(line):
            if "//" in line and DISCARD.search(line):
                return True
            k -= 1
            continue
        return False
    return False


def main():
    root = sys.argv[1]
    files = sys.argv[2:] or library_files(root)
    total = 0
    silent = []
    for path in files:
        try:
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                lines = f.read().split("\n")
        except OSError as e:
            print(f"{path}: cannot be read: {e}")
            return 1
        in_block_comment = False
        for i, line in enumerate(lines):
            if in_block_comment:
                if "*/" in line:
                    in_block_comment = False
                continue
            if "/*" in line and "*/" not in line:
                in_block_comment = True
            if is_comment(line):
                continue
            for m in DISCARD.finditer(line):
                code_before = line[:m.start()]
                if "//" in code_before or code_before.count('"') % 2 == 1:
                    continue
                total += 1
                if not explained(lines, i, m.end()):
                    silent.append(f"{path}:{i + 1}: a discarded answer without a comment saying why: {line.strip()}")
    for s in silent:
        print(s)
    if silent:
        print(f"{len(silent)} of {total} discards say no reason")
        return 1
    print(f"discards: all {total} say why")
    return 0


if __name__ == "__main__":
    sys.exit(main())
