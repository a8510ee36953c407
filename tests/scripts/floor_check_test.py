#!/usr/bin/env python3
"""The floors checked on CMake's own graph (cmake/floor_check.cmake): a tiny project made here with a
few of our libraries under their own names, declared with tx_library as src/CMakeLists.txt declares
them, and checked against the real floor table. Each planted link stops its configure step with a
message that names the library, the link and both floors; the floors as they stand, and a test
program or a benchmark linking anything, configure.

Usage: floor_check_test.py [CMAKE [SOURCE_DIR]]"""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

CMAKE = "cmake"
SOURCE = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

TOP = """
    cmake_minimum_required(VERSION 3.25)
    project(FloorFixture LANGUAGES CXX)
    include({source}/cmake/Tavrix.cmake)
    include({source}/cmake/floor_check.cmake)
    # Stand-ins for the outside targets the libraries link.
    foreach(outside Qt6::Core Qt6::Gui Qt6::Widgets nlohmann_json::nlohmann_json PkgConfig::TX_FFMPEG
        PkgConfig::TX_FFTW3F)
      add_library(${{outside}} INTERFACE IMPORTED)
    endforeach()
    add_subdirectory(src)
    add_subdirectory(tests)
    tx_check_floors()
    """

# The libraries as src/CMakeLists.txt declares them (a slice of each floor).
LIBRARIES = """
    tx_library(tx_platform_sys platform/sys DEPS Qt6::Core nlohmann_json::nlohmann_json)
    tx_library(tx_platform_image platform/image DEPS Qt6::Core Qt6::Gui tx_platform_sys)
    tx_library(tx_platform_dsp platform/dsp)
    tx_library(tx_model model DEPS Qt6::Core nlohmann_json::nlohmann_json tx_platform_sys)
    tx_library(tx_editor editor DEPS tx_model Qt6::Core)
    tx_library(tx_effects effects DEPS tx_model tx_platform_image Qt6::Core)
    tx_library(tx_media media DEPS tx_editor Qt6::Gui)
    tx_library(tx_ui_theme ui/theme DEPS Qt6::Gui tx_platform_sys tx_model)
    tx_library(tx_ui_kit ui/kit DEPS Qt6::Widgets tx_ui_theme tx_model)
    tx_library(tx_ui_timeline ui/timeline DEPS Qt6::Widgets tx_ui_kit tx_ui_theme tx_editor)
    tx_library(tx_ui_window ui/window DEPS Qt6::Widgets tx_ui_timeline tx_ui_kit tx_editor)
    add_subdirectory(platform)
    """

PLATFORM = "target_link_libraries(tx_platform_dsp PRIVATE PkgConfig::TX_FFTW3F)\n"

# A test program and a benchmark may link anything.
TESTS = """
    file(WRITE ${CMAKE_BINARY_DIR}/test_main.cpp "int main() { return 0; }\\n")
    add_executable(tx_model_tests ${CMAKE_BINARY_DIR}/test_main.cpp)
    target_link_libraries(tx_model_tests PRIVATE tx_model tx_ui_window PkgConfig::TX_FFMPEG)
    add_executable(tx_model_bench ${CMAKE_BINARY_DIR}/test_main.cpp)
    target_link_libraries(tx_model_bench PRIVATE tx_ui_window Qt6::Widgets)
    """


class FloorCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.root = os.path.join(cls.folder.name, "fixture")
        cls.build = os.path.join(cls.folder.name, "build")

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def configure(self, libraries=LIBRARIES, platform=PLATFORM):
        """Writes the fixture with these CMake lines and configures it; the exit code and the output."""
        files = {
            "CMakeLists.txt": TOP.format(source=SOURCE),
            "src/CMakeLists.txt": libraries,
            "src/platform/CMakeLists.txt": platform,
            "tests/CMakeLists.txt": TESTS,
        }
        for rel, text in files.items():
            path = os.path.join(self.root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(textwrap.dedent(text).lstrip("\n"))
        done = subprocess.run([CMAKE, "-S", self.root, "-B", self.build, "-Wno-dev"],
                              capture_output=True, text=True)
        # CMake wraps a long message's lines; join them back.
        return done.returncode, " ".join((done.stdout + done.stderr).split())

    def test_the_floors_as_they_stand_configure(self):
        code, output = self.configure()
        self.assertEqual(code, 0, output)
        self.assertNotIn("floor", output)

    def test_each_planted_link_stops_the_configure_step_naming_it(self):
        model = "tx_library(tx_model model DEPS Qt6::Core nlohmann_json::nlohmann_json tx_platform_sys)"
        cases = [
            ("a model to editor DEPS line",
                LIBRARIES.replace(model, model[:-1] + " tx_editor)"), PLATFORM,
                "tx_model (floor 2) links tx_editor (floor 3): an arrow up the floors"),
            ("a target_link_libraries up the floors, in another folder",
                LIBRARIES, PLATFORM + "target_link_libraries(tx_platform_image PRIVATE tx_media)\n",
                "tx_platform_image (floor 1) links tx_media (floor 4): an arrow up the floors"),
            ("Qt in the Qt-free DSP library",
                LIBRARIES, PLATFORM + "target_link_libraries(tx_platform_dsp PRIVATE Qt6::Core)\n",
                "tx_platform_dsp (floor 1) links Qt Core, but its row gives it no Qt"),
            ("Qt Gui reached through a library below",
                LIBRARIES.replace(model, model[:-1] + " tx_platform_image)"), PLATFORM,
                "tx_model (floor 2) compiles against Qt Gui through tx_platform_image, but its row gives "
                "it Qt Core"),
            ("sideways on a floor whose row names no such use",
                LIBRARIES.replace("DEPS tx_editor Qt6::Gui", "DEPS tx_editor tx_effects Qt6::Gui"), PLATFORM,
                "tx_media (floor 4) links tx_effects (floor 4), which its row does not let it use on its "
                "own floor"),
            ("a view using one listed after it",
                LIBRARIES, PLATFORM + "target_link_libraries(tx_ui_timeline PUBLIC tx_ui_window)\n",
                "tx_ui_timeline (floor 7) links tx_ui_window (floor 7), which its row does not let it use "
                "on its own floor"),
            ("an outside library its row does not give it",
                LIBRARIES, PLATFORM + "target_link_libraries(tx_editor PRIVATE PkgConfig::TX_FFMPEG)\n",
                "tx_editor (floor 3) links PkgConfig::TX_FFMPEG (FFmpeg), an outside library its row does "
                "not give it"),
            ("an outside library the table does not name",
                LIBRARIES, PLATFORM + "target_link_libraries(tx_editor PRIVATE /usr/lib/libunknown.so)\n",
                "tx_editor (floor 3) links /usr/lib/libunknown.so, an outside library the floor table does "
                "not name"),
            ("a library the table does not know",
                LIBRARIES + "tx_library(tx_gadgets gadgets DEPS tx_model)\n", PLATFORM,
                "tx_gadgets is not in the floor table"),
        ]
        for name, libraries, platform, expected in cases:
            with self.subTest(name):
                code, output = self.configure(libraries, platform)
                self.assertNotEqual(code, 0, output)
                self.assertIn(expected, output)
        # The view order allows the other way round.
        code, output = self.configure(LIBRARIES, PLATFORM + "target_link_libraries(tx_ui_window PUBLIC tx_ui_kit)\n")
        self.assertEqual(code, 0, output)


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        CMAKE = sys.argv.pop(1)
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        SOURCE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
