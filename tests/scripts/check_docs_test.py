#!/usr/bin/env python3
"""Cases of scripts/check-docs on a small tree made here: a page that names what the tree has
passes, and each kind of stale name is reported with its line."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-docs")

TREE = {
    "CMakeLists.txt": "option(TX_DEMO_OPTION \"x\" ON)\n",
    "src/demo/sheet_parts.h": """
        namespace tx {
        class SheetKeys { public: void attach(); };
        namespace SheetMenuKeys { void install(); }
        EditResult lookAUpdate(Project& p);
        }
        """,
    "scripts/check-demo": "#!/bin/sh\n",
}

PAGE = """
    # Demo
    The kit's `SheetKeys` (`sheet_parts.h`, in src/demo/sheet_parts.h) and `SheetMenuKeys::install`;
    `lookAUpdate(project)` and the option `TX_DEMO_OPTION`; scripts/check-demo and src/demo/.
    Placeholders are left alone: src/tools/<tool>/, `wire_<tool>.cpp`; plain words too: `Key`, `done`.
    **SheetKeys** — a glossary entry.
    """


class CheckDocs(unittest.TestCase):
    def run_on(self, page):
        with tempfile.TemporaryDirectory() as root:
            for rel, text in TREE.items():
                path = os.path.join(root, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(textwrap.dedent(text).lstrip("\n"))
            os.makedirs(os.path.join(root, "docs"))
            with open(os.path.join(root, "docs", "page.md"), "w", encoding="utf-8") as f:
                f.write(textwrap.dedent(page).lstrip("\n"))
            with open(os.path.join(root, "README.md"), "w", encoding="utf-8") as f:
                f.write("# Readme\n")
            done = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)
            return done.returncode, done.stdout.splitlines()

    def test_a_page_naming_what_the_tree_has_passes(self):
        self.assertEqual(self.run_on(PAGE), (0, []))

    def test_each_stale_name_is_reported_with_its_line(self):
        page = (PAGE.replace("`SheetMenuKeys::install`", "`SheetKeys::install`")
                .replace("src/demo/sheet_parts.h", "src/demo/sheet_keys.h")
                .replace("`lookAUpdate(project)`", "`lookBUpdate(project)`")
                .replace("`sheet_parts.h`", "`sheet_part.h`")
                .replace("**SheetKeys**", "**SheetKeyz**"))
        code, lines = self.run_on(page)
        self.assertEqual(code, 1)
        self.assertEqual(sorted(lines), sorted([
            "docs/page.md:2: no file or folder src/demo/sheet_keys.h",
            "docs/page.md:2: no file named sheet_part.h in the tree",
            "docs/page.md:2: `SheetKeys::install`: no install in SheetKeys",
            "docs/page.md:3: `lookBUpdate` is named nowhere in the tree",
            "docs/page.md:5: `SheetKeyz` is named nowhere in the tree",
        ]))


if __name__ == "__main__":
    unittest.main()
