#!/usr/bin/env python3
"""The layering check finds a breach planted in a small tree, and none in a sound one."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402


def plant(root, path, include):
    os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
    with open(os.path.join(root, path), "w", encoding="utf-8") as f:
        f.write(f'#include "{include}"\n')


class CheckLayersTest(unittest.TestCase):
    CASES = [
        # (file, its include, the breach expected or None)
        ("host/webs/web_disk.cpp", "platform/errors.h", None),
        ("host/window/main_window.cpp", "host/webs/web_disk.h", None),
        ("host/webs/web_disk.cpp", "host/window/main_window.h", "host/webs/ includes host/window/"),
        ("host/page/page_text.cpp", "host/preview/page_preview.h", "host/page/ includes host/preview/"),
        ("host/preview/page_preview.cpp", "host/automation/automation.h", "host/preview/ includes host/automation/"),
        ("host/testaddin/testaddin.cpp", "host/window/main_window.h", "host/testaddin/ includes host/window/"),
        ("platform/http.cpp", "host/webs/webdav.h", "platform/ includes host/webs/"),
        ("store/frmSetup_test.cpp", "host/webs/web_disk.h", None),
    ]

    def test_each_include_is_judged_by_the_folders_of_both_ends(self):
        for path, include, expected in self.CASES:
            with self.subTest(path=path, include=include), tempfile.TemporaryDirectory() as root:
                plant(root, path, include)
                found = list(check_layers.breaches(root))
                self.assertEqual(found, [f"{path}:1: {expected}"] if expected else [])

    def test_the_graph_counts_the_includes_between_the_hosts_folders(self):
        with tempfile.TemporaryDirectory() as root:
            plant(root, "host/window/main_window.cpp", "host/webs/web_disk.h")
            plant(root, "host/window/folder_list.cpp", "host/webs/web_disk.h")
            window = next(line for line in check_layers.graph(root) if line.startswith("host/window/"))
            self.assertIn("2 files", window)
            self.assertIn("includes host/webs (2)", window)


if __name__ == "__main__":
    unittest.main()
