#!/usr/bin/env python3
"""scripts/library_includes.py on a small tree of libraries and a program."""
import sys
import tempfile
import unittest

from script_support import load_script, write_tree as write_files

library_includes = load_script("library_includes")

# base <- low <- high <- high/qt; dav (a folder added later) on low; the
# program tools/prog links low itself and cli through a function.
TREE = {
    "cmake/Library.cmake": (
        "# quillet_library(NAME DIR [DEPS ...])\n"
        "function(quillet_library name dir)\n"
        "  target_link_libraries(${name} PUBLIC ${ARGN})\n"
        "endfunction()\n"
        "function(program_help target help)\n"
        "  target_link_libraries(${target} PRIVATE quillet_cli)\n"
        "endfunction()\n"),
    "base/CMakeLists.txt": "quillet_library(quillet_base ${CMAKE_CURRENT_SOURCE_DIR})\n",
    "cli/CMakeLists.txt": "quillet_library(quillet_cli ${CMAKE_CURRENT_SOURCE_DIR} quillet_base)\n",
    "low/CMakeLists.txt": "quillet_library(quillet_low ${CMAKE_CURRENT_SOURCE_DIR}\n  quillet_base)  # below high\n",
    "high/CMakeLists.txt": "quillet_library(quillet_high ${CMAKE_CURRENT_SOURCE_DIR} quillet_low)\n",
    "high/qt/CMakeLists.txt": "quillet_library(quillet_high_qt ${CMAKE_CURRENT_SOURCE_DIR} quillet_high Qt6::Widgets)\n",
    "dav/CMakeLists.txt": "quillet_library(quillet_dav ${CMAKE_CURRENT_SOURCE_DIR} quillet_low)\n",
    "tools/prog/CMakeLists.txt": (
        "add_executable(prog main.cpp)\n"
        "target_link_libraries(prog PRIVATE quillet_low)\n"
        "program_help(prog help.txt)\n"),
    "base/bytes.h": "",
    "cli/options.h": "",
    "low/record.h": "",
    "low/room/page.h": "",
    "high/form.h": "",
    "high/qt/window.h": "",
    "dav/client.h": "",
    "tools/prog/main.cpp": "",
    "tests/support/fixture.h": "",
}

# (file that includes, what it includes, whether that is a fault)
CASES = [
    ("high/form.cpp", '"low/record.h"', False),          # a library it links
    ("high/form.cpp", '"base/bytes.h"', False),          # linked through low
    ("high/form.cpp", '"high/form.h"', False),           # its own
    ("low/room/page.cpp", '"low/record.h"', False),      # a sub-room is its folder's
    ("low/room/page.cpp", '"page.h"', False),            # beside it, by a bare name
    ("high/qt/window.cpp", '"low/record.h"', False),     # linked through high
    ("tools/prog/main.cpp", '"cli/options.h"', False),   # linked by a function
    ("base/bytes.cpp", '"generated/table.h"', False),    # not a file of the tree
    ("base/bytes.cpp", "<vector>", False),
    ("low/record.cpp", '"high/form.h"', True),           # upwards
    ("low/record.cpp", '"low/../high/form.h"', True),
    ("low/room/page.cpp", '"high/form.h"', True),
    ("high/form.cpp", '"high/qt/window.h"', True),       # a sub-library it does not link
    ("high/form.cpp", '"dav/client.h"', True),           # a sibling
    ("dav/client.cpp", '"high/form.h"', True),           # a folder added later
    ("low/record.cpp", '"cli/options.h"', True),
    ("tools/prog/main.cpp", '"high/form.h"', True),      # a program holds to its links too
    ("low/record.cpp", '"tests/support/fixture.h"', True),  # a folder of no library
    ("cli/options.cpp", '"tools/prog/main.cpp"', True),
]


def write_tree(root, extra):
    write_files(root, {**TREE, **extra})


class LibraryIncludesTest(unittest.TestCase):
    def test_each_include_is_judged_by_the_links_of_its_library(self):
        for including, included, fault in CASES:
            with self.subTest(including=including, included=included), tempfile.TemporaryDirectory() as root:
                write_tree(root, {including: f"#include {included}\n"})
                found = [(path, target) for path, target, _ in library_includes.violations(root)]
                self.assertEqual(bool(found), fault, found)
                if fault:
                    self.assertEqual([path for path, _ in found], [including])

    def test_a_fault_names_the_libraries_and_fails_the_run(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {"low/record.cpp": '#include "high/form.h"\n',
                              "low/room/page.cpp": '#include "tests/support/fixture.h"\n'})
            self.assertEqual(library_includes.violations(root), [
                ("low/record.cpp", "high/form.h", "quillet_low does not link quillet_high"),
                ("low/room/page.cpp", "tests/support/fixture.h", "tests/support/ belongs to no library or program"),
            ])
            sys.argv = ["library_includes.py", "--root", root]
            self.assertEqual(library_includes.main(), 1)
            write_tree(root, {"low/record.cpp": "", "low/room/page.cpp": ""})
            self.assertEqual(library_includes.main(), 0)


if __name__ == "__main__":
    unittest.main()
