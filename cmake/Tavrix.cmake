# tx_library(<target> <folder under src/> [DEPS ...])
# A static library made of every .cpp/.h directly inside the folder; new files are picked up on the next build.
# Its files are compiled eight to a translation unit (see tx_unity_build).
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
  tx_share_precompiled_headers(${target})
  tx_unity_build(${target})
  tx_moc_where_needed(${target})
endfunction()

# tx_moc_where_needed(<target>): the meta-object compiler's pass runs only for a target with a
# QObject (or gadget or namespace) of its own; the others would compile an empty file of its output.
function(tx_moc_where_needed target)
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    if(EXISTS ${source})
      file(STRINGS ${source} objects REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
      if(objects)
        return()
      endif()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# tx_unity_build(<target>): the target's files are compiled eight to a translation unit. Most of a
# file's compile time is the project headers it includes (the editor model's, the image and media
# types'), parsed once for the eight instead of once each. Names at file scope (the anonymous
# namespace's too) must therefore differ between the files of one library, so that no helper of one
# file is taken for another's. A file with a using-directive at file scope would hand it to the
# files after it and is compiled on its own, as is one with compile options of its own. GCC takes the
# files of a batch for headers and warns (-Wsubobject-linkage) of a class with external linkage that
# holds or derives from a type of a file's anonymous namespace: a type an Impl holds lives in a named
# namespace of its file (`movie_writer_detail`), and a test file's tests sit in the anonymous
# namespace with their fixture.
# scripts/check-unity reads the same rules and fails on a file-local name two files of one library
# define, and on a #pragma or using-directive that a batched file would hand on. With
# -DTX_UNITY_BUILD=OFF every file is compiled on its own (and has a compile command of its own).
function(tx_unity_build target)
  if(NOT TX_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    if(source MATCHES "\\.cpp$" AND EXISTS ${source} AND NOT source MATCHES "^${CMAKE_BINARY_DIR}/")
      file(STRINGS ${source} directives REGEX "^using namespace ")
      if(directives)
        set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()

# The libraries under src/ precompile the Qt and standard headers that most of their files include,
# once for each kind (core, gui or widgets: the Qt modules a library compiles against) and reused by
# every library of that kind. GCC takes a precompiled header only when it was built with the same
# options, and -Winvalid-pch (which CMake passes with it) turns a mismatch into a warning, an error
# with TX_WERROR. -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them, which shows a file that
# leans on a header it does not include.
set(tx_pch_core <QByteArray> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap> <QObject> <QPointer>
  <QSet> <QString> <QStringList> <QUrl> <QUuid> <algorithm> <array> <atomic> <cmath> <cstdint>
  <cstring> <functional> <map> <memory> <mutex> <numbers> <optional> <string> <utility> <vector>)
set(tx_pch_gui ${tx_pch_core} <QColor> <QImage> <QPainter> <QPainterPath>)
set(tx_pch_widgets ${tx_pch_gui} <QWidget> <QLabel> <QBoxLayout> <QPushButton>)

# tx_share_precompiled_headers(<target>): a library under src/ takes its kind's precompiled header;
# the kind is settled by tx_src_precompiled_headers() once every library it links is known.
function(tx_share_precompiled_headers target)
  set_property(GLOBAL APPEND PROPERTY TX_SRC_PCH_LIBRARIES ${target})
endfunction()

# The strongest Qt module (Widgets, Gui or Core) whose headers <target> compiles against: its own
# link libraries and, through the libraries it uses, their public ones. Empty when it uses no Qt.
function(tx_qt_kind out target)
  get_target_property(pending ${target} LINK_LIBRARIES)
  set(seen "")
  set(kind "")
  while(pending)
    list(POP_FRONT pending lib)
    if(NOT lib OR lib IN_LIST seen OR lib MATCHES "^\\$<")
      continue()
    endif()
    list(APPEND seen ${lib})
    if(lib STREQUAL "Qt6::Widgets")
      set(kind widgets)
    elseif(lib STREQUAL "Qt6::Gui" AND NOT kind STREQUAL "widgets")
      set(kind gui)
    elseif(lib STREQUAL "Qt6::Core" AND NOT kind)
      set(kind core)
    elseif(TARGET ${lib} AND lib MATCHES "^tx_")
      get_target_property(more ${lib} INTERFACE_LINK_LIBRARIES)
      if(more)
        list(APPEND pending ${more})
      endif()
    endif()
  endwhile()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

# The object library that builds the precompiled header of one kind with the libraries' own flags.
function(tx_src_pch kind)
  set(target tx_src_pch_${kind})
  if(TARGET ${target})
    return()
  endif()
  set(src ${CMAKE_BINARY_DIR}/${target}.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// Compiles the precompiled header the libraries share.\n")
  endif()
  add_library(${target} OBJECT ${src})
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  if(kind STREQUAL "widgets")
    target_link_libraries(${target} PRIVATE Qt6::Widgets)
  elseif(kind STREQUAL "gui")
    target_link_libraries(${target} PRIVATE Qt6::Gui)
  else()
    target_link_libraries(${target} PRIVATE Qt6::Core)
  endif()
  target_precompile_headers(${target} PRIVATE ${tx_pch_${kind}})
endfunction()

# Gives every library registered by tx_share_precompiled_headers() its precompiled header. A library
# without Qt keeps none; one with options of its own (another optimisation level, other math flags)
# builds its own from the same list; a file with options of its own is compiled without one.
function(tx_src_precompiled_headers)
  get_property(libraries GLOBAL PROPERTY TX_SRC_PCH_LIBRARIES)
  foreach(target ${libraries})
    tx_qt_kind(kind ${target})
    if(NOT kind)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    foreach(source ${sources})
      get_source_file_property(options ${source} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
      if(options)
        set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
    # Every target starts with the options of the folder it is made in; one that added its own
    # differs from the shared header's.
    tx_src_pch(${kind})
    get_target_property(options ${target} COMPILE_OPTIONS)
    get_target_property(shared_options tx_src_pch_${kind} COMPILE_OPTIONS)
    if(options STREQUAL shared_options)
      target_precompile_headers(${target} REUSE_FROM tx_src_pch_${kind})
    else()
      target_precompile_headers(${target} PRIVATE ${tx_pch_${kind}})
    endif()
  endforeach()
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
  target_compile_options(${target} PRIVATE -O0 -g1)
endfunction()

# tx_tests(<target> <folder under tests/> [GUI | WIDGETS] [SHARDS n] [DEPS ...])
# One test executable per library. GUI tests get a QGuiApplication on the offscreen platform,
# WIDGETS tests a QApplication; the others a QCoreApplication. CTest runs the executable as `n`
# shards (one by default), each a process running every n-th test: a process per test would start
# Qt, the media fixtures and the test framework thousands of times, and the longest executables
# are split so that two cores share them evenly.
#
# The test files are compiled eight to a translation unit: most of a test file's compile time is
# the test framework's and Qt's templates, instantiated once for the eight instead of once each.
# Names at file scope (in the anonymous namespace too) must therefore differ between the files of
# one folder: a constant several files share goes into the folder's test header. A test file opens
# the namespace it needs (`namespace tx { ... }` after its includes) rather than using it, which
# would hand the directive to the files after it; scripts/check-unity fails on either.
function(tx_tests target folder)
  cmake_parse_arguments(ARG "GUI;WIDGETS" "SHARDS" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp
    ${PROJECT_SOURCE_DIR}/tests/${folder}/*.h)
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  tx_moc_where_needed(${target})
  if(TX_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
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
  # that kind, and the tests themselves are built without optimisation and with line tables only
  # (the code under test keeps the build's own flags; the tests run as fast as with -O1, and
  # compile a quarter faster).
  if(ARG_WIDGETS)
    set(kind widgets)
  elseif(ARG_GUI)
    set(kind gui)
  else()
    set(kind core)
  endif()
  tx_test_pch(${kind})
  target_precompile_headers(${target} REUSE_FROM tx_test_pch_${kind})
  target_compile_options(${target} PRIVATE -O0 -g1)
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    set(name ${target})
    if(ARG_SHARDS GREATER 1)
      set(name ${target}.${shard})
    endif()
    add_test(NAME ${name} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}"
      ENVIRONMENT_MODIFICATION "TX_TEST_TMP=set:${CMAKE_BINARY_DIR}/test-tmp")
  endforeach()
endfunction()

# tx_bench(<target> <source> [DEPS ...])
function(tx_bench target source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
