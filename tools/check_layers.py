#!/usr/bin/env python3
"""Checks the layering of the source folders: each folder includes only the folders below it,
and the platform and the host name no add-in. Prints each breach and fails when there is one.
With --graph it prints instead each of the host's folders with its size and the folders its
code includes.

Usage: check_layers.py [--graph] SOURCE_DIR"""
import collections
import os
import re
import sys

# The host's parts, each above the ones it may include.
HOST_PARTS = {
    "host/webs": {"platform"},
    "host/page": {"platform", "host/webs"},
    "host/search": {"platform", "host/webs", "host/page"},
    "host/preview": {"platform", "host/page"},
    "host/check": {"platform", "host/webs", "host/page"},
    "host/publish": {"platform", "host/webs", "host/page"},
    "host/addins": {"platform", "host/webs", "host/page"},
    "host/window": {"platform", "host/webs", "host/page", "host/check", "host/search", "host/preview",
                    "host/addins", "host/publish"},
    "host/automation": {"platform", "host/webs", "host/page", "host/check", "host/search", "host/preview",
                        "host/addins", "host/publish", "host/window"},
}
# Each folder and the folders its code may include besides itself. Unit tests may also
# include the host's parts: they run the forms against its real webs.
ALLOWED = {
    "platform": set(),
    **HOST_PARTS,
    "host": {"platform", *HOST_PARTS},
    "host/testaddin": {"platform"},
    "addin_runtime": {"platform"},
    "store": {"platform", "addin_runtime"},
    "catalogue": {"platform", "addin_runtime", "store"},
    "snippets": {"platform", "addin_runtime", "store", "catalogue"},
    "picker": {"platform", "addin_runtime"},
    "addin": {"platform", "addin_runtime", "store", "catalogue", "snippets", "picker"},
}
# The folders that must not know the add-in, apart from the host's test add-in.
ADDIN_FREE = ("platform", "host", *HOST_PARTS)
ADDIN_NAME = re.compile(r"Tolvari|TOLVARI")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+(?:/[a-z_]+)*)/[^/"]+"')


def sources(root, folder):
    """The folder's own sources, not those of a folder below it that is judged on its own."""
    for directory, subfolders, files in os.walk(os.path.join(root, folder)):
        subfolders[:] = [s for s in subfolders
                         if os.path.relpath(os.path.join(directory, s), root) not in ALLOWED]
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                yield os.path.join(directory, name)


def lines(root, folder):
    """(file, line number, line, the known folder it includes or None) for each line."""
    for path in sources(root, folder):
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                included = INCLUDE.match(line)
                known = included.group(1) if included and included.group(1) in ALLOWED else None
                yield path, number, line, known


def breaches(root):
    for folder, allowed in ALLOWED.items():
        for path, number, line, included in lines(root, folder):
            relative = os.path.relpath(path, root)
            may = allowed | {folder} | ({"host", *HOST_PARTS} if path.endswith("_test.cpp") else set())
            if included and included not in may:
                yield f"{relative}:{number}: {folder}/ includes {included}/"
            if folder in ADDIN_FREE and ADDIN_NAME.search(line):
                yield f"{relative}:{number}: {folder}/ names the add-in"


def graph(root):
    """Each of the host's folders: its files, its lines, and its includes of the host's other
    folders (those of its unit tests apart: tests may include any of the host's parts)."""
    for folder in (f for f in ALLOWED if f == "host" or f.startswith("host/")):
        count, edges, test_edges = 0, collections.Counter(), collections.Counter()
        for path, _, _, included in lines(root, folder):
            count += 1
            if included and included != folder and included.startswith("host"):
                (test_edges if path.endswith("_test.cpp") else edges)[included] += 1
        files = sum(1 for _ in sources(root, folder))
        line = f"{folder + '/':18} {files:3} files {count:6} lines  includes {listed(edges)}"
        yield line + (f"; its tests also {listed(test_edges)}" if test_edges else "")


def listed(edges):
    return ", ".join(f"{target} ({n})" for target, n in sorted(edges.items())) or "-"


def main():
    if sys.argv[1] == "--graph":
        for line in graph(sys.argv[2]):
            print(line)
        return 0
    found = list(breaches(sys.argv[1]))
    for breach in found:
        print(breach)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
