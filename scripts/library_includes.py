#!/usr/bin/env python3
"""Lists the includes of headers from folders a library does not link.

Every source folder is one library, declared in its CMakeLists.txt with
quillet_library(NAME DIR DEPS...), or one program (add_executable).  The whole tree is on the include path,
so a header of a folder the library must not depend on compiles (and its
inline code even links); this check closes that gap.  A library's files are
those under DIR, less the subfolders with a CMakeLists.txt of their own (a
library or a program of their own).  A file may include headers of its own
library and of the libraries it links: those it names in quillet_library or
target_link_libraries, and those they link publicly in turn.  Exits 1 when
any file includes another header of the tree.

    scripts/library_includes.py [--root DIR]
"""
import argparse
import collections
import os
import re
import sys

CALL = re.compile(r"\b(quillet_library|add_executable|target_link_libraries)\s*\(([^)]*)\)", re.S)
COMMENT = re.compile(r"#[^\n]*")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
FUNCTION = re.compile(r"\bfunction\s*\(\s*(\w+)\s+(\w+)[^)]*\)(.*?)\bendfunction\b", re.S)
VISIBILITY = {"PUBLIC", "PRIVATE", "INTERFACE"}
SKIPPED_DIRS = {".git", "build"}
SOURCE_EXTENSIONS = (".h", ".cpp")


class Library:
    def __init__(self, name, folder):
        self.name = name
        self.folder = folder  # relative to the root, "/"-separated
        self.links = []  # (name, public)


def cmake_files(root):
    for folder, dirs, names in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("."))
        for name in sorted(names):
            if name == "CMakeLists.txt" or name.endswith(".cmake"):
                yield folder, os.path.join(folder, name)


def linking_functions(texts):
    """The tree's CMake functions that link their first argument: the name of
    each, mapped to the libraries it links (quillet_program_help links the
    command-line library into the program it is given)."""
    links = {}
    for text in texts:
        for name, target, body in FUNCTION.findall(text):
            for command, arguments in CALL.findall(body):
                words = arguments.split()
                if command == "target_link_libraries" and words and words[0] == "${" + target + "}":
                    links.setdefault(name, []).extend(w for w in words[1:] if w not in VISIBILITY)
    return links


def resolve_folder(argument, cmake_folder, root):
    path = argument.replace("${CMAKE_CURRENT_SOURCE_DIR}", cmake_folder).replace("${CMAKE_SOURCE_DIR}", root)
    if not os.path.isabs(path):
        path = os.path.join(cmake_folder, path)
    return os.path.relpath(os.path.normpath(path), root).replace(os.sep, "/")


def read_libraries(root):
    """The libraries declared with quillet_library and what each links."""
    libraries = {}
    extra_links = []
    texts = []
    for folder, path in cmake_files(root):
        with open(path, encoding="utf-8") as f:
            texts.append((folder, COMMENT.sub("", f.read())))
    functions = linking_functions(text for _, text in texts)
    calls = re.compile(r"\b(" + "|".join(functions) + r")\s*\(([^)]*)\)") if functions else None
    for folder, text in texts:
        text = FUNCTION.sub("", text)
        for function, body in calls.findall(text) if calls else ():
            words = body.split()
            if words:
                extra_links.append([words[0]] + functions[function])
        for command, body in CALL.findall(text):
            words = body.split()
            if command == "quillet_library" and len(words) >= 2:
                library = Library(words[0], resolve_folder(words[1], folder, root))
                library.links = [(w, True) for w in words[2:]]
                libraries[library.name] = library
            elif command == "add_executable" and words and "$" not in words[0]:
                # A program is held to the same rule in its own folder.
                program = Library(words[0], resolve_folder(".", folder, root))
                libraries[program.name] = program
            elif command == "target_link_libraries" and words:
                extra_links.append(words)
    for words in extra_links:
        library = libraries.get(words[0])
        if library is None:
            continue
        public = True
        for word in words[1:]:
            if word in VISIBILITY:
                public = word != "PRIVATE"
            else:
                library.links.append((word, public))
    return libraries


def allowed_libraries(libraries):
    """Each library's own name and those whose headers it may include."""
    def public_closure(name, seen):
        for link, public in libraries[name].links:
            if public and link in libraries and link not in seen:
                seen.add(link)
                public_closure(link, seen)
        return seen

    allowed = {}
    for name, library in libraries.items():
        names = {name}
        for link, _ in library.links:
            if link in libraries:
                names.add(link)
                names |= public_closure(link, set())
        allowed[name] = names
    return allowed


def owned_files(root, libraries):
    """Maps each source file (relative to the root) to the library it belongs to."""
    owner = {}
    for library in libraries.values():
        top = os.path.join(root, library.folder)
        for folder, dirs, names in os.walk(top):
            dirs[:] = [d for d in dirs if not os.path.exists(os.path.join(folder, d, "CMakeLists.txt"))]
            for name in names:
                if name.endswith(SOURCE_EXTENSIONS):
                    rel = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                    owner[rel] = library.name
    return owner


def included_file(included, including, root):
    """The tree's file an include names, or None for one outside the tree."""
    for base in (root, os.path.dirname(os.path.join(root, including))):
        path = os.path.normpath(os.path.join(base, included))
        if os.path.isfile(path):
            return os.path.relpath(path, root).replace(os.sep, "/")
    return None


def violations(root):
    libraries = read_libraries(root)
    allowed = allowed_libraries(libraries)
    owner = owned_files(root, libraries)
    found = []
    for path, library in sorted(owner.items()):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            includes = INCLUDE.findall(f.read())
        for included in includes:
            target = included_file(included, path, root)
            if target is None:
                continue
            target_library = owner.get(target)
            if target_library in allowed[library]:
                continue
            if target_library is None:
                why = f"{os.path.dirname(target)}/ belongs to no library or program"
            else:
                why = f"{library} does not link {target_library}"
            found.append((path, target, why))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    found = violations(root)
    per_folder = collections.Counter()
    for path, target, why in found:
        print(f"{path}: includes {target} ({why})")
        per_folder[path.split("/")[0]] += 1
    for folder, count in sorted(per_folder.items()):
        print(f"{folder}: {count} includes of unlinked headers")
    print(f"total: {len(found)} includes of unlinked headers")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
