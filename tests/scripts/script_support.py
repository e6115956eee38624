"""What the tests of the scripts in scripts/ share: loading one as a module
and writing a small source tree for it to read."""
import importlib.util
import os

SCRIPTS = os.path.join(os.path.dirname(__file__), "..", "..", "scripts")


def load_script(name):
    """scripts/NAME.py as a module."""
    found = importlib.util.spec_from_file_location(name, os.path.join(SCRIPTS, name + ".py"))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def write_tree(root, files):
    """Writes each path -> text of `files` below root."""
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
