#!/usr/bin/env python3
"""Which top-level folders include headers of which: one line per folder with the
folders whose headers its files include (quoted includes, resolved the way the build
resolves them: beside the file first, then anywhere in the tree by path suffix).

    scripts/include-graph.py [TREE]        # TREE defaults to this checkout
    git archive REV | tar -x -C /tmp/rev && scripts/include-graph.py /tmp/rev
"""
import os
import re
import sys
from collections import defaultdict

FOLDERS = ["engine/include", "engine/src", "engine/backend", "engine/nosdl", "Classes", "jni", "desktop",
           "harness", "web", "tools", "tests", "bench", "fuzz"]
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def folder_of(rel):
    for f in FOLDERS:
        if rel == f or rel.startswith(f + "/"):
            return f
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    files = []
    for f in FOLDERS:
        for dirpath, _, names in os.walk(os.path.join(root, f)):
            for n in names:
                if n.endswith(SOURCES):
                    files.append(os.path.relpath(os.path.join(dirpath, n), root))
    by_suffix = defaultdict(set)
    for rel in files:
        parts = rel.split("/")
        for i in range(len(parts)):
            by_suffix["/".join(parts[i:])].add(rel)
    graph = defaultdict(lambda: defaultdict(int))
    unresolved = defaultdict(int)
    for rel in files:
        src = folder_of(rel)
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as fh:
            text = fh.read()
        for name in INCLUDE.findall(text):
            beside = os.path.normpath(os.path.join(os.path.dirname(rel), name))
            if beside in files:
                target = beside
            else:
                key = os.path.normpath(name).lstrip("./")
                hits = sorted(by_suffix.get(key, ()))
                if not hits:
                    unresolved[src] += 1
                    continue
                # Prefer a match in the including file's own folder, then the first.
                same = [h for h in hits if folder_of(h) == src]
                target = (same or hits)[0]
            dst = folder_of(target)
            if dst and dst != src:
                graph[src][dst] += 1
    for f in FOLDERS:
        if f in graph:
            edges = ", ".join(f"{d} ({n})" for d, n in sorted(graph[f].items(), key=lambda e: FOLDERS.index(e[0])))
            print(f"{f:15} -> {edges}")
        elif any(folder_of(r) == f for r in files):
            print(f"{f:15} -> (none)")
    for f, n in sorted(unresolved.items()):
        print(f"{f}: {n} include(s) not found in the tree (generated or system headers)", file=sys.stderr)


if __name__ == "__main__":
    main()
