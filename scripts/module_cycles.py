#!/usr/bin/env python3
"""Lists the pairs of modules that include each other.

A module is a .h/.cpp pair named alike (storage/cache/page_cache.h and
.cpp); a .cpp without a header of its own is a module too.  Module A
includes module B when A's header or source names B's header in an
#include.  Prints each mutual pair and a count per top folder; with
--check FOLDER... exits 1 when any of those folders has a mutual pair,
with --check alone when any folder has one.

    scripts/module_cycles.py [--root DIR] [--check [FOLDER...]]
"""
import argparse
import collections
import os
import re
import sys

# Top folders that hold no program code of their own.
NOT_SOURCE_DIRS = {"build", "cmake", "scripts", "tests"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def source_dirs(root):
    """The top folders of program code: every folder but the tests and the build's."""
    return sorted(name for name in os.listdir(root)
                  if os.path.isdir(os.path.join(root, name))
                  and not name.startswith(".") and name not in NOT_SOURCE_DIRS)


def modules(root):
    """Maps each module (path without extension, relative to root) to its files."""
    found = collections.defaultdict(list)
    for top in source_dirs(root):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                stem, ext = os.path.splitext(name)
                if ext in (".h", ".cpp"):
                    rel = os.path.relpath(os.path.join(folder, stem), root)
                    found[rel].append(os.path.join(folder, name))
    return found


def include_graph(root):
    found = modules(root)
    graph = {}
    for module, files in found.items():
        targets = set()
        for path in files:
            with open(path, encoding="utf-8", errors="replace") as f:
                for included in INCLUDE.findall(f.read()):
                    stem = os.path.splitext(included)[0]
                    if stem in found and stem != module:
                        targets.add(stem)
        graph[module] = targets
    return graph


def mutual_pairs(graph):
    pairs = set()
    for a, targets in graph.items():
        for b in targets:
            if a in graph.get(b, ()):
                pairs.add(tuple(sorted((a, b))))
    return sorted(pairs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--check", nargs="*", metavar="FOLDER",
                        help="fail when these top folders hold a mutual pair")
    args = parser.parse_args()
    pairs = mutual_pairs(include_graph(args.root))
    per_folder = collections.Counter()
    for a, b in pairs:
        print(f"{a} <-> {b}")
        per_folder[a.split("/")[0]] += 1
    for folder in source_dirs(args.root):
        if per_folder[folder]:
            print(f"{folder}: {per_folder[folder]} mutual pairs")
    print(f"total: {len(pairs)} mutual pairs")
    if args.check is not None:
        checked = args.check or source_dirs(args.root)
        bad = [f for f in checked if per_folder[f]]
        if bad:
            print("mutual includes in: " + ", ".join(bad), file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
