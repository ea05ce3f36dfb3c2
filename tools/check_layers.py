#!/usr/bin/env python3
"""Checks the layering of the source folders: each folder includes only the folders below it,
and the platform and the host name no add-in. Prints each breach and fails when there is one.

Usage: check_layers.py SOURCE_DIR"""
import os
import re
import sys

# Each folder and the folders its code may include besides itself. Unit tests may also
# include the host: they run the forms against its real webs.
ALLOWED = {
    "platform": set(),
    "host": {"platform"},
    "addin_runtime": {"platform"},
    "store": {"platform", "addin_runtime"},
    "catalogue": {"platform", "addin_runtime", "store"},
    "snippets": {"platform", "addin_runtime", "store", "catalogue"},
    "picker": {"platform", "addin_runtime"},
    "addin": {"platform", "addin_runtime", "store", "catalogue", "snippets", "picker"},
}
# The folders that must not know the add-in, apart from the host's test add-in.
ADDIN_FREE = ("platform", "host")
ADDIN_FREE_EXCEPT = os.path.join("host", "testaddin")
ADDIN_NAME = re.compile(r"Tolvari|TOLVARI")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/')


def sources(root, folder):
    for base, _, files in os.walk(os.path.join(root, folder)):
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                yield os.path.join(base, name)


def breaches(root):
    for folder, allowed in ALLOWED.items():
        for path in sources(root, folder):
            relative = os.path.relpath(path, root)
            may = allowed | {folder} | ({"host"} if path.endswith("_test.cpp") else set())
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    included = INCLUDE.match(line)
                    if included and included.group(1) in ALLOWED and included.group(1) not in may:
                        yield f"{relative}:{number}: {folder}/ includes {included.group(1)}/"
                    if (folder in ADDIN_FREE and not relative.startswith(ADDIN_FREE_EXCEPT)
                            and ADDIN_NAME.search(line)):
                        yield f"{relative}:{number}: {folder}/ names the add-in"


def main():
    found = list(breaches(sys.argv[1]))
    for breach in found:
        print(breach)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
