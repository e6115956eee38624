#!/usr/bin/env python3
"""Lists the pairs of modules that include each other.

A module is a .h/.cpp pair named alike (storage/cache/page_cache.h and
.cpp); a .cpp without a header of its own is a module too.  Module A
includes module B when A's header or source names B's header in an
#include.  Prints each mutual pair and a count per top folder; with
--check FOLDER... exits 1 when any of those folders has a mutual pair,
with --check alone when any folder has one.

--layers lists every include in storage/ that points up the rooms' layer
order (STORAGE_LAYERS, bottom up; LAYER_EXCEPTIONS names the one admitted)
and exits 1 when there is one.

--whole-file lists the functions defined in storage/ that take the whole
StorageFile: every definition in a .cpp (free function, overload or
constructor) with a `StorageFile&` or `const StorageFile&` parameter,
comments left out, counted once per definition.

    scripts/module_cycles.py [--root DIR] [--check [FOLDER...]]
                             [--layers] [--whole-file]
"""
import argparse
import collections
import os
import re
import sys

# Top folders that hold no program code of their own.
NOT_SOURCE_DIRS = {"build", "cmake", "scripts", "tests"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

# The storage engine's layers, bottom up, each with the path prefixes of its
# modules (storage/FORMAT.md has the same table).  The composed StorageFile
# sits with commit, whose steps (flush, transaction commit) act on every
# part at once.
STORAGE_LAYERS = (
    ("base", ("storage/endian", "storage/internal_error", "storage/file_damage")),
    ("os", ("storage/os/",)),
    ("page", ("storage/page/", "storage/format")),
    ("cache", ("storage/cache/",)),
    ("tree", ("storage/tree/",)),
    ("commit", ("storage/commit/", "storage/storage_file")),
    ("file", ("storage/file_lifecycle", "storage/id_counter")),
)
# Includes up the order that the layering admits, by included module: the
# page cache reads a page through the file's disk, header, log redirects and
# open mode at once, and every step of the record tree goes through it, so
# both take the composed file.  storage_file.h declares the parts only.
LAYER_EXCEPTIONS = {
    "storage/storage_file": ("cache", "tree"),
}
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
DEFINITION = re.compile(
    r"(?:^|\n)[ \t]*(?:(?:static|inline|\[\[nodiscard\]\])\s+)*[\w:<>,*& ]*?\b(\w+)\s*"
    r"\(([^;{}]*?)\)\s*(?:const\s*)?(?::[^;{}]*)?\{")
NOT_FUNCTIONS = {"if", "for", "while", "switch", "catch", "return"}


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


def layer_of(module):
    for rank, (_, prefixes) in enumerate(STORAGE_LAYERS):
        if any(module.startswith(p) for p in prefixes):
            return rank
    return None


def upward_includes(graph):
    """(module, included, their layer names) for each include up the order."""
    found = []
    for module, targets in sorted(graph.items()):
        rank = layer_of(module)
        if rank is None:
            continue
        for target in sorted(targets):
            up = layer_of(target)
            if STORAGE_LAYERS[rank][0] in LAYER_EXCEPTIONS.get(target, ()):
                continue
            if up is not None and up > rank:
                found.append((module, target, STORAGE_LAYERS[rank][0], STORAGE_LAYERS[up][0]))
    return found


def whole_file_functions(root):
    found = []
    for folder, _, names in os.walk(os.path.join(root, "storage")):
        for name in sorted(names):
            if not name.endswith(".cpp"):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                source = COMMENT.sub("", f.read())
            for m in DEFINITION.finditer(source):
                if m.group(1) not in NOT_FUNCTIONS and re.search(r"\bStorageFile\s*&", m.group(2)):
                    found.append((os.path.relpath(path, root), m.group(1)))
    return sorted(found)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--check", nargs="*", metavar="FOLDER",
                        help="fail when these top folders hold a mutual pair")
    parser.add_argument("--layers", action="store_true",
                        help="fail when a storage module includes one of a higher layer")
    parser.add_argument("--whole-file", action="store_true",
                        help="list the storage functions that take the whole StorageFile")
    args = parser.parse_args()
    if args.whole_file:
        functions = whole_file_functions(args.root)
        for path, name in functions:
            print(f"{path}: {name}")
        print(f"total: {len(functions)} functions take the whole StorageFile")
        return 0
    graph = include_graph(args.root)
    if args.layers:
        upward = upward_includes(graph)
        for module, target, low, high in upward:
            print(f"{module} ({low}) includes {target} ({high})")
        print("layers, bottom up: " + " < ".join(name for name, _ in STORAGE_LAYERS))
        print(f"total: {len(upward)} includes up the layers")
        return 1 if upward else 0
    pairs = mutual_pairs(graph)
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
