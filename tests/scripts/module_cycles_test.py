#!/usr/bin/env python3
"""scripts/module_cycles.py's layer check and whole-file count on small trees."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

from script_support import load_script, write_tree as write_files

module_cycles = load_script("module_cycles")

# One module in each storage layer, and one outside storage.
TREE = {
    "storage/endian.h": "",
    "storage/format.h": "",
    "storage/os/disk.h": "",
    "storage/page/image.h": "",
    "storage/cache/pages.h": "",
    "storage/tree/records.h": "",
    "storage/commit/flush.h": "",
    "storage/storage_file.h": "",
    "storage/file_lifecycle.cpp": "",
    "tables/table.h": "",
}

# (file that includes, what it includes, whether that is a fault)
LAYER_CASES = [
    ("storage/tree/records.cpp", "storage/cache/pages.h", False),   # one layer down
    ("storage/commit/flush.cpp", "storage/os/disk.h", False),       # several down
    ("storage/os/disk.cpp", "storage/endian.h", False),             # the base
    ("storage/format.h", "storage/page/image.h", False),            # a top file in its layer
    ("storage/page/image.cpp", "storage/format.h", False),
    ("storage/file_lifecycle.cpp", "storage/commit/flush.h", False),
    ("storage/commit/flush.cpp", "storage/storage_file.h", False),  # the composition's own layer
    ("storage/cache/pages.cpp", "storage/storage_file.h", False),   # the one admitted up
    ("storage/tree/records.cpp", "storage/storage_file.h", False),
    ("storage/tree/records.cpp", "tables/table.h", False),          # outside storage: not judged here
    ("storage/cache/pages.cpp", "storage/tree/records.h", True),    # one layer up
    ("storage/os/disk.cpp", "storage/commit/flush.h", True),
    ("storage/endian.h", "storage/os/disk.h", True),                # the base includes nothing above
    ("storage/page/image.h", "storage/storage_file.h", True),       # admitted to cache and tree only
    ("storage/os/disk.h", "storage/storage_file.h", True),
    ("storage/commit/flush.cpp", "storage/file_lifecycle.cpp", True),   # a source counts as its module
]

# (source, the functions counted as taking the whole file)
WHOLE_FILE_CASES = [
    ("void flush(StorageFile& file) {}\n", ["flush"]),
    ("static bool held(const StorageFile& a, int b) { return b; }\n", ["held"]),
    ("PageBuffer& getPage(StorageFile& file,\n                    std::int32_t n) {\n}\n", ["getPage"]),
    ("Walk(StorageFile& file, Stats& s) : file_(file), s_(s) {}\n", ["Walk"]),
    ("[[nodiscard]] int sync(StorageFile &file) {\n}\n", ["sync"]),
    ("void a(StorageFile& f) {}\nvoid b(DiskFile& d) {}\nvoid c(StorageFile& f) {}\n", ["a", "c"]),
    ("void declared(StorageFile& file);\n", []),
    ("// void commented(StorageFile& file) {}\n/* void too(StorageFile& f) {} */\n", []),
    ("void narrow(DiskFile& disk, const FileHeader& header) {}\n", []),
    ("void pointer(StorageFile* file) {}\n", []),
    ("auto f = [&](StorageFile& file) { return 0; };\n", []),
    ("void g() {\n  if (ready(file)) {\n  }\n}\n", []),
]


def write_tree(root, extra):
    write_files(root, {**TREE, **extra})


def run_main(*args):
    sys.argv = ["module_cycles.py", *args]
    with contextlib.redirect_stdout(io.StringIO()) as out:
        code = module_cycles.main()
    return code, out.getvalue()


class LayerCheckTest(unittest.TestCase):
    def test_each_include_is_judged_by_the_layers_of_both_modules(self):
        for including, included, fault in LAYER_CASES:
            with self.subTest(including=including, included=included), tempfile.TemporaryDirectory() as root:
                write_tree(root, {including: f'#include "{included}"\n'})
                found = module_cycles.upward_includes(module_cycles.include_graph(root))
                self.assertEqual(bool(found), fault, found)
                if fault:
                    self.assertEqual([(m, t) for m, t, _, _ in found],
                                     [(os.path.splitext(including)[0], os.path.splitext(included)[0])])

    def test_an_upward_include_names_both_layers_and_fails_the_run(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {"storage/os/disk.cpp": '#include "storage/commit/flush.h"\n'})
            code, out = run_main("--root", root, "--layers")
            self.assertEqual(code, 1)
            self.assertIn("storage/os/disk (os) includes storage/commit/flush (commit)", out)
            write_tree(root, {"storage/os/disk.cpp": '#include "storage/endian.h"\n'})
            self.assertEqual(run_main("--root", root, "--layers")[0], 0)


class WholeFileCountTest(unittest.TestCase):
    def test_definitions_taking_the_whole_file_are_counted(self):
        for source, names in WHOLE_FILE_CASES:
            with self.subTest(source=source), tempfile.TemporaryDirectory() as root:
                write_tree(root, {"storage/commit/steps.cpp": source})
                found = module_cycles.whole_file_functions(root)
                self.assertEqual(found, [("storage/commit/steps.cpp", n) for n in sorted(names)])

    def test_the_count_covers_every_room_and_is_printed(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {"storage/os/lock.cpp": "int take(StorageFile& f) { return 0; }\n",
                              "storage/tree/walk.cpp": "void step(StorageFile& f) {}\n",
                              "tables/use.cpp": "void outside(StorageFile& f) {}\n"})
            code, out = run_main("--root", root, "--whole-file")
            self.assertEqual(code, 0)
            self.assertEqual(out.splitlines(), ["storage/os/lock.cpp: take", "storage/tree/walk.cpp: step",
                                                "total: 2 functions take the whole StorageFile"])


if __name__ == "__main__":
    unittest.main()
