#!/usr/bin/env python3
"""Cases of scripts/check-unity on a small tree made here: what two batched files may not share,
and what they may."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-unity")

FILES = {
    "src/CMakeLists.txt": """
        tx_library(tx_demo demo DEPS Qt6::Core)
        # Compiled alone: options of its own.
        set_source_files_properties(demo/alone.cpp PROPERTIES COMPILE_OPTIONS "-O3")
        """,
    "tests/CMakeLists.txt": "tx_tests(tx_demo_tests demo DEPS tx_demo)\n",
    "cmake/floors.cmake": "tx_floor(1 tx_demo QT Core)\n",
    "src/demo/a.cpp": """
        #include "demo/a.h"
        namespace tx {
        namespace {
        int helper(int x) { return x; }
        constexpr int kLimit = 3;
        struct Row { int a; };
        using Samples = std::vector<float>;
        using Count = int;
        } // namespace
        static void shared() {}
        void Widget::paint() { static int helper = 0; }
        } // namespace tx
        """,
    "src/demo/b.cpp": """
        namespace tx {
        namespace {
        double helper(double x) { return x; } // an overload is still another file's helper
        class Row {
            void helper();
        };
        using Samples = std::vector<double>;
        using Count = int;
        void PrintTo(const Row&, std::ostream*) {}
        } // namespace
        const std::array<int, 2> kLimit {1, 2};
        static void shared() {}
        void publicEntry() {}
        #pragma GCC diagnostic ignored "-Wpsabi"
        } // namespace tx
        """,
    "src/demo/c.cpp": """
        // A using-directive at file scope: compiled alone, so its names are its own.
        #include <string>
        using namespace tx;
        namespace { int helper() { return 1; } }
        """,
    "src/demo/alone.cpp": "namespace tx { namespace { int helper() { return 2; } } }\n",
    "src/demo/d.cpp": """
        #pragma GCC diagnostic push
        #pragma GCC diagnostic ignored "-Wconversion"
        namespace tx::other {
        namespace { int helper() { return 3; } } // another namespace
        void PrintTo(const int&, std::ostream*) {}
        }
        #pragma GCC diagnostic pop
        const char* text = R"(namespace { int helper; })";
        """,
    "tests/demo/x_test.cpp": """
        #include <gtest/gtest.h>
        using namespace tx;
        namespace { int helper() { return 4; } }
        TEST(Demo, Works) { EXPECT_EQ(helper(), 4); }
        """,
    "tests/demo/y_test.cpp": """
        namespace tx {
        namespace { int probe() { using namespace std::chrono_literals; return 5; } }
        TEST(Demo, Probes) { EXPECT_EQ(probe(), 5); }
        }
        """,
}


class CheckUnity(unittest.TestCase):
    def run_on(self, files):
        with tempfile.TemporaryDirectory() as root:
            for rel, text in files.items():
                path = os.path.join(root, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(textwrap.dedent(text).lstrip("\n"))
            done = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)
            return done.returncode, done.stdout.splitlines()

    def test_reports_each_clash_pragma_and_directive_naming_both_files(self):
        code, lines = self.run_on(FILES)
        self.assertEqual(code, 1)
        found = sorted(lines)
        expected = sorted([
            "src/demo/b.cpp:14: #pragma GCC diagnostic ignored \"-Wpsabi\" leaks into the files compiled "
            "after it in tx_demo; push and pop it, or move it into a header",
            "tests/demo/x_test.cpp:2: using namespace tx at namespace scope is handed to the files compiled "
            "after it in tx_demo_tests; open the namespace instead",
            "tx_demo: `tx::Row` is file-local in more than one of its files: src/demo/a.cpp:6 (type), "
            "src/demo/b.cpp:4 (type); give each its own name",
            "tx_demo: `tx::Samples` is file-local in more than one of its files: src/demo/a.cpp:7 (alias), "
            "src/demo/b.cpp:7 (alias); give each its own name",
            "tx_demo: `tx::helper` is file-local in more than one of its files: src/demo/a.cpp:4 (function), "
            "src/demo/b.cpp:3 (function); give each its own name",
            "tx_demo: `tx::kLimit` is file-local in more than one of its files: src/demo/a.cpp:5 (variable), "
            "src/demo/b.cpp:11 (variable); give each its own name",
            "tx_demo: `tx::shared` is file-local in more than one of its files: src/demo/a.cpp:10 (function), "
            "src/demo/b.cpp:12 (function); give each its own name",
        ])
        self.assertEqual(found, expected)

    def test_passes_once_the_names_differ(self):
        files = dict(FILES)
        files["src/demo/b.cpp"] = FILES["src/demo/b.cpp"].replace("helper(double", "halve(double").replace(
            "class Row", "class Line").replace("kLimit", "kLimits").replace("shared()", "sharedToo()").replace(
            "#pragma GCC diagnostic ignored \"-Wpsabi\"", "").replace("std::vector<double>", "std::vector<float>")
        files["tests/demo/x_test.cpp"] = FILES["tests/demo/x_test.cpp"].replace(
            "using namespace tx;", "namespace tx {") + "}\n"
        code, lines = self.run_on(files)
        self.assertEqual(lines, [])
        self.assertEqual(code, 0)


# Two floors: tx_low and tx_dsp (without Qt) on the first, tx_high and then tx_side on the second,
# which may use tx_high before it; the architecture page's Floors table says the same.
FLOORS = {
    "cmake/floors.cmake": """
        tx_outside(FFTW LINK "^PkgConfig::TX_FFTW3F$")
        tx_floor(1 tx_low QT Core)
        tx_floor(1 tx_dsp OUTSIDE FFTW)
        tx_floor(2 tx_high QT Core Gui)
        tx_floor(2 tx_side USES EARLIER QT Core Gui)
        """,
    "docs/architecture.md": """
        # How it is built

        ## Floors

        | floor | library (folder) | uses on its own floor | Qt | outside libraries |
        |---|---|---|---|---|
        | 1 bottom | `tx_low` (low) | | Core | |
        | | `tx_dsp` (dsp) | | none | FFTW |
        | 2 top | `tx_high` (high) | | Core, Gui | |
        | | `tx_side` (side) | those before it | Core, Gui | |

        Below the table.

        ## House shapes
        """,
    "src/CMakeLists.txt": """
        tx_library(tx_low low DEPS Qt6::Core)
        tx_library(tx_dsp dsp)
        tx_library(tx_high high DEPS tx_low Qt6::Gui)
        tx_library(tx_side side DEPS tx_high)
        """,
    "tests/CMakeLists.txt": """
        tx_tests(tx_low_tests low DEPS tx_low)
        tx_tests(tx_high_tests high GUI DEPS tx_high)
        """,
    "src/low/base.h": """
        #pragma once
        #pragma GCC diagnostic push
        #pragma GCC diagnostic ignored "-Wconversion"
        inline int base() { return 1; }
        #pragma GCC diagnostic pop
        """,
    "src/low/base.cpp": '#include "low/base.h"\n#include <QString>\n',
    "src/dsp/fft.h": "#pragma once\n#include <cmath>\n",
    "src/dsp/fft.cpp": '#include "dsp/fft.h"\n#include <vector>\n',
    "src/high/top.h": '#pragma once\n#include "low/base.h"\n#include <QImage>\n',
    "src/high/top.cpp": '#include "high/top.h"\n#include "top.h"\n',
    "src/side/side.h": '#pragma once\n#include "high/top.h"\n#include <QtGui/QImage>\n',
    "tests/low/base_test.cpp": '#include "low/base.h"\n#include "support/test_support.h"\n',
    "tests/high/top_test.cpp": '#include "high/top.h"\n#include "low/base.h"\n#include <QImage>\n',
}


class CheckFloors(unittest.TestCase):
    run_on = CheckUnity.run_on

    def test_the_floors_as_declared_pass(self):
        code, lines = self.run_on(FLOORS)
        self.assertEqual(lines, [])
        self.assertEqual(code, 0)

    def test_reports_an_upward_include_and_a_header_pragma(self):
        files = dict(FLOORS)
        files["src/low/base.cpp"] += '#include "high/top.h"\n'
        files["tests/low/base_test.cpp"] += '#include "high/top.h"\n'
        files["src/low/base.h"] += '#pragma GCC diagnostic ignored "-Wpsabi"\n'
        files["src/low/gui.cpp"] = "#include <QImage>\n"
        code, lines = self.run_on(files)
        self.assertEqual(code, 1)
        self.assertEqual(sorted(lines), sorted([
            "src/low/base.cpp:3: includes high/top.h of tx_high (floor 2), which tx_low (floor 1) may not "
            "use: an arrow up the floors",
            "tests/low/base_test.cpp:3: includes high/top.h of tx_high, which tx_low_tests is not built on "
            "(its DEPS): an arrow up the floors",
            "src/low/base.h:6: #pragma GCC diagnostic ignored \"-Wpsabi\" in a header reaches every file "
            "that includes it; push and pop it",
            "src/low/gui.cpp:1: includes <QImage> of Qt Gui, but the floor table gives tx_low Qt Core",
        ]))

    def test_what_a_library_may_include_comes_from_the_floor_table_not_its_deps(self):
        upward = "src/low/base.cpp:3: includes high/top.h of tx_high (floor 2), which tx_low (floor 1) may " \
            "not use: an arrow up the floors"
        cases = [
            ("an upward DEPS line does not make the include right",
                {"src/CMakeLists.txt": FLOORS["src/CMakeLists.txt"].replace(
                    "tx_library(tx_low low DEPS Qt6::Core)", "tx_library(tx_low low DEPS Qt6::Core tx_high)"),
                 "src/low/base.cpp": FLOORS["src/low/base.cpp"] + '#include "high/top.h"\n'},
                [upward]),
            ("Qt in the library without Qt, whose DEPS name no Qt module",
                {"src/dsp/fft.cpp": FLOORS["src/dsp/fft.cpp"] + "#include <QtCore/QString>\n"},
                ["src/dsp/fft.cpp:3: includes <QtCore/QString> of Qt Core, but the floor table gives tx_dsp "
                 "no Qt"]),
            ("Qt in the library without Qt, its DEPS naming a Qt module",
                {"src/CMakeLists.txt": FLOORS["src/CMakeLists.txt"].replace(
                    "tx_library(tx_dsp dsp)", "tx_library(tx_dsp dsp DEPS Qt6::Gui)"),
                 "src/dsp/fft.h": FLOORS["src/dsp/fft.h"] + "#include <QtGui/QColor>\n"},
                ["src/dsp/fft.h:3: includes <QtGui/QColor> of Qt Gui, but the floor table gives tx_dsp no Qt"]),
            ("sideways, where the row names no use on its own floor",
                {"src/high/top.cpp": FLOORS["src/high/top.cpp"] + '#include "side/side.h"\n'},
                ["src/high/top.cpp:3: includes side/side.h of tx_side (floor 2), which tx_high (floor 2) may "
                 "not use: its row does not name it"]),
            ("sideways on the first floor",
                {"src/low/base.cpp": FLOORS["src/low/base.cpp"] + '#include "dsp/fft.h"\n'},
                ["src/low/base.cpp:3: includes dsp/fft.h of tx_dsp (floor 1), which tx_low (floor 1) may not "
                 "use: its row does not name it"]),
            ("a library the table does not know",
                {"src/CMakeLists.txt": FLOORS["src/CMakeLists.txt"] + "tx_library(tx_new new DEPS tx_low)\n",
                 "src/new/new.cpp": '#include "low/base.h"\n'},
                ["src/new: tx_new is not in the floor table (cmake/floors.cmake): give it a floor there"]),
        ]
        for name, changes, expected in cases:
            with self.subTest(name):
                code, lines = self.run_on({**FLOORS, **changes})
                self.assertEqual(sorted(lines), sorted(expected))
                self.assertEqual(code, 1)

    def test_the_architecture_page_says_what_the_floor_table_says(self):
        doc = FLOORS["docs/architecture.md"]
        table = "docs/architecture.md:8: "
        cases = [
            ("a Qt module", doc.replace("| none | FFTW |", "| Core | FFTW |"),
                [table + "tx_dsp compiles against Qt: Core here, none in cmake/floors.cmake"]),
            ("an outside library", doc.replace("| none | FFTW |", "| none | FFTW, OpenCV |"),
                [table + "tx_dsp links outside libraries: FFTW, OpenCV here, FFTW in cmake/floors.cmake"]),
            ("a use on its own floor", doc.replace("| those before it |", "| |"),
                ["docs/architecture.md:10: tx_side uses on its own floor: none here, tx_high in "
                 "cmake/floors.cmake"]),
            ("the order of a floor", doc.replace("| 2 top | `tx_high` (high) | | Core, Gui | |\n", "").replace(
                "| those before it | Core, Gui | |\n", "| those before it | Core, Gui | |\n| | `tx_high` (high) | | "
                "Core, Gui | |\n").replace("| | `tx_side`", "| 2 top | `tx_side`"),
                ["docs/architecture.md:9: tx_side uses on its own floor: none here, tx_high in "
                 "cmake/floors.cmake"]),
            ("a floor", doc.replace("| 2 top | `tx_high`", "| 1 top | `tx_high`"),
                ["docs/architecture.md:9: tx_high is on floor 1 here and on floor 2 in cmake/floors.cmake",
                 "docs/architecture.md:10: tx_side is on floor 1 here and on floor 2 in cmake/floors.cmake"]),
            ("a row left out", doc.replace("| | `tx_dsp` (dsp) | | none | FFTW |\n", ""),
                ["docs/architecture.md:5: the Floors table has no row for tx_dsp, which cmake/floors.cmake "
                 "puts on floor 1"]),
            ("a library the floor table does not know", doc.replace(
                "`tx_dsp` (dsp)", "`tx_dsp` (dsp), `tx_fft` (fft)"),
                [table + "the Floors table names tx_fft, which cmake/floors.cmake does not"]),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                code, lines = self.run_on({**FLOORS, "docs/architecture.md": text})
                self.assertEqual(sorted(lines), sorted(expected))
                self.assertEqual(code, 1)


# Hand-written vector halves and the level test that runs them: one named by a case, one run inside
# another (named too), a helper inlined into its half, and the compiler's builds of a picked body.
HALVES = {
    **FLOORS,
    "src/low/fast.cpp": """
        #include "low/base.h"
        namespace tx {
        [[gnu::target("arch=x86-64-v3"), gnu::always_inline]] inline int widen(int v) { return v; }
        [[gnu::target("arch=x86-64-v3")]] int rowV3(const float* s, int n)
        {
            return widen(n);
        }
        template <class F>
        [[gnu::target("arch=x86-64-v3,no-fma")]] void blendRunV3(const F& f, float* d, int n) { f(d, n); }
        } // namespace tx
        """,
    "src/low/fast.h": """
        #pragma once
        // rowV3's caller.
        namespace tx {
        [[gnu::target("arch=x86-64-v3")]] inline void stepV3(float* o) { o[0] = 1; }
        template <auto Body, typename... Args> [[gnu::target("arch=x86-64-v3")]] void onV3(Args&&... args)
        {
            Body(args...);
        }
        } // namespace tx
        """,
    "tests/low/kernel_levels_test.cpp": """
        #include "low/fast.h"
        namespace tx::test {
        // stepV3 runs in every row.
        const Case cases[] = {
            {"row", "rowV3 stepV3", [] {}},
            {"blend modes", "blendRunV3 onV3", [] {}},
        };
        }
        """,
}


class CheckVectorHalves(unittest.TestCase):
    run_on = CheckUnity.run_on

    def test_every_half_named_by_a_case_passes(self):
        code, lines = self.run_on(HALVES)
        self.assertEqual(lines, [])
        self.assertEqual(code, 0)

    def test_reports_a_half_no_case_names(self):
        where = "add a case that runs it beside its plain form, naming it in the case's halves " \
            "(tests/low/kernel_levels_test.cpp)"
        level_test = HALVES["tests/low/kernel_levels_test.cpp"]
        cases = [
            ("a half left out of the cases",
                {"tests/low/kernel_levels_test.cpp": level_test.replace('"rowV3 stepV3"', '"rowV3"')},
                ["src/low/fast.h:4: stepV3 is built with [[gnu::target]] and no level test runs it: " + where]),
            ("a half named only in a comment",
                {"tests/low/kernel_levels_test.cpp": level_test.replace('"blendRunV3 onV3"', '"onV3"')
                    + "// blendRunV3 is run through the blend filters.\n"},
                ["src/low/fast.cpp:9: blendRunV3 is built with [[gnu::target]] and no level test runs it: "
                 + where]),
            ("a new half in another file",
                {"src/high/fast.cpp": '[[gnu::target("arch=x86-64-v4")]] void topV4(float* o, int n) {}\n'},
                ["src/high/fast.cpp:1: topV4 is built with [[gnu::target]] and no level test runs it: " + where]),
        ]
        for name, changes, expected in cases:
            with self.subTest(name):
                code, lines = self.run_on({**HALVES, **changes})
                self.assertEqual(sorted(lines), sorted(expected))
                self.assertEqual(code, 1)


if __name__ == "__main__":
    unittest.main()
