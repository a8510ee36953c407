# tx_library(<target> <folder under src/> [DEPS ...])
# A static library made of every .cpp/.h directly inside the folder; new files are picked up on the next build.
function(tx_library target folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp
    ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
  if(NOT srcs)
    # A library whose folder is still empty builds from one empty file, so its users link.
    set(srcs ${CMAKE_BINARY_DIR}/tx_empty.cpp)
    file(WRITE ${srcs} "// Placeholder for a library with no sources yet.\n")
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# The precompiled header shared by the test executables of one kind (core, gui or widgets): made by
# a small object library with the tests' own flags, so that every test target can reuse it.
function(tx_test_pch kind)
  set(target tx_test_pch_${kind})
  if(TARGET ${target})
    return()
  endif()
  set(src ${CMAKE_BINARY_DIR}/${target}.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// Compiles the precompiled header the test executables share.\n")
  endif()
  add_library(${target} OBJECT ${src})
  set(pch <gtest/gtest.h> <gmock/gmock.h> <QByteArray> <QDir> <QFile> <QList> <QObject> <QString>
    <QStringList> <QTemporaryDir> <algorithm> <cmath> <functional> <map> <memory> <optional> <string>
    <vector>)
  if(kind STREQUAL "widgets")
    list(APPEND pch <QWidget> <QApplication>)
    target_link_libraries(${target} PRIVATE Qt6::Widgets)
  elseif(kind STREQUAL "gui")
    list(APPEND pch <QImage>)
    target_link_libraries(${target} PRIVATE Qt6::Gui)
  else()
    target_link_libraries(${target} PRIVATE Qt6::Core)
  endif()
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(${target} PRIVATE ${pch})
  target_compile_options(${target} PRIVATE -O1 -g1)
endfunction()

# tx_tests(<target> <folder under tests/> [GUI | WIDGETS] [DEPS ...])
# One test executable per library, discovered by CTest. GUI tests get a QGuiApplication
# on the offscreen platform, WIDGETS tests a QApplication; the others a QCoreApplication.
function(tx_tests target folder)
  cmake_parse_arguments(ARG "GUI;WIDGETS" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp
    ${PROJECT_SOURCE_DIR}/tests/${folder}/*.h)
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  if(ARG_WIDGETS)
    target_link_libraries(${target} PRIVATE tx_test_main_widgets)
  elseif(ARG_GUI)
    target_link_libraries(${target} PRIVATE tx_test_main_gui)
  else()
    target_link_libraries(${target} PRIVATE tx_test_main_core)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  # Test code is parsed much more than it is run: the test framework and the common Qt and
  # standard headers are precompiled once for each kind of test executable and reused by all of
  # that kind, and the tests themselves are built with light optimisation and line tables only (the
  # code under test keeps the build's own flags).
  if(ARG_WIDGETS)
    set(kind widgets)
  elseif(ARG_GUI)
    set(kind gui)
  else()
    set(kind core)
  endif()
  tx_test_pch(${kind})
  target_precompile_headers(${target} REUSE_FROM tx_test_pch_${kind})
  target_compile_options(${target} PRIVATE -O1 -g1)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TX_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp"
    DISCOVERY_TIMEOUT 30)
endfunction()

# tx_bench(<target> <source> [DEPS ...])
function(tx_bench target source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
