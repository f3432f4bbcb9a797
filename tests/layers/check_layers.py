#!/usr/bin/env python3
"""Fails when a source file includes a folder that its own folder may not include.

The table below is the layer graph: each folder and the folders it may include directly;
what those may include, it may include too. A folder with C++ sources that the table does
not name is an error as well, so that a new layer or room gets its row (and its place in
CONTRIBUTING.md) when it is made.

Usage: check_layers.py [REPOSITORY]   (default: the repository this script is in)
"""

import os
import re
import sys

# folder: the folders it may include directly (besides itself).
LAYERS = {
    "math": [],
    "win32": ["math"],
    "sdk": ["win32", "math"],
    "d3dx": ["math"],
    "format": ["sdk", "win32", "d3dx"],
    # The physics records reuse the record helpers; model/ stands on both: the table of the
    # record types and the whole-file reader, which makes records of either.
    "records": ["format"],
    "havok": ["format", "records"],
    "model": ["records", "havok"],
    "export": ["model"],
    "plugin": ["export"],
    # The stand-in host implements sdk/ over the platform; it never sees the system's code.
    "host": ["sdk", "win32"],
    # The preview pictures: model files read back (model/), drawn; below the commands.
    "render": ["model"],
    "tools": ["plugin", "host", "render"],
    # Hosts of everything: the tests, the fuzz targets, the benchmarks.
    "tests": ["tools"],
    "fuzz": ["tools"],
    "bench": ["tools"],
    # C sources the set-up compiles into the Windows build's Assimp (scripts/mingw_assimp/libm/:
    # glibc's sine and cosine): none of the project's own.
    "scripts": [],
}

SOURCE = re.compile(r"\.(c|cc|cpp|cxx|h|hh|hpp)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/')


def allowed(folder):
    """The folders `folder` may include: itself and everything below it."""
    seen, todo = {folder}, list(LAYERS[folder])
    while todo:
        below = todo.pop()
        if below not in seen:
            seen.add(below)
            todo.extend(LAYERS.get(below, []))
    return seen


def sources(root):
    for top in sorted(os.listdir(root)):
        path = os.path.join(root, top)
        if top.startswith(".") or top.startswith("build") or not os.path.isdir(path):
            continue
        for folder, dirs, files in os.walk(path):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for name in sorted(files):
                if SOURCE.search(name):
                    yield top, os.path.join(folder, name)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), "..", ".."))
    tops = {top for top in os.listdir(root) if os.path.isdir(os.path.join(root, top))}
    problems, unknown = [], set()
    for top, path in sources(root):
        if top not in LAYERS:
            unknown.add(top)
            continue
        may = allowed(top)
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if m and m.group(1) in tops and m.group(1) not in may:
                    rel = os.path.relpath(path, root)
                    problems.append(f"{rel}:{number}: {top}/ includes {m.group(1)}/, a layer above it "
                                    f"(or beside it): {line.strip()}")
    for top in sorted(unknown):
        problems.append(f"{top}/: a folder of C++ sources that the layer table does not name: give it a "
                        f"row in tests/layers/check_layers.py (the folders it may include) and its place "
                        f"in CONTRIBUTING.md")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} layer problem(s)")
        return 1
    print("every include stays within its layer's reach")
    return 0


if __name__ == "__main__":
    sys.exit(main())
