# Shared settings and helpers for every target of the tree.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS filesystem)
find_package(pugixml REQUIRED)
find_package(ZLIB REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(OGRE 1.12 CONFIG REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Network)
find_package(Qt6 QUIET COMPONENTS WebEngineWidgets)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
find_package(GTest REQUIRED)
include(GoogleTest)

# Where OGRE's plug-ins live; the graphics layer loads them by full path.
set(NESTIVA_OGRE_PLUGIN_DIR "${OGRE_PLUGIN_DIR}" CACHE INTERNAL "")

# Warnings on, for our own code only (foreign headers come in as SYSTEM).
function(nestiva_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
endfunction()

# nestiva_test(NAME name SOURCES ... LIBS ... [LABELS label ...] [PROPERTIES ...])
# One test executable; its cases are discovered so each failure shows by name.
# Tests run with a fresh temporary HOME/XDG folders (see tests/CMakeLists.txt).
# What every test executable is compiled with (the shared precompiled header
# must see the same).
function(nestiva_test_settings target)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE
    NESTIVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    NESTIVA_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    NESTIVA_MEDIA_DIR="${CMAKE_SOURCE_DIR}/media"
    NESTIVA_BINARY_DIR="${CMAKE_BINARY_DIR}"
    NESTIVA_OGRE_PLUGIN_DIR="${NESTIVA_OGRE_PLUGIN_DIR}")
  # Qt asks for position-independent code; every test gets it, so the one
  # precompiled header fits them all.
  target_compile_options(${target} PRIVATE -fPIC)
  nestiva_warnings(${target})
endfunction()

# The one precompiled GoogleTest header the test executables reuse.
function(nestiva_test_pch)
  if(TARGET nestiva_test_pch)
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/nestiva_test_pch.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "int main() { return 0; }\n")
  endif()
  add_executable(nestiva_test_pch EXCLUDE_FROM_ALL ${source})
  target_link_libraries(nestiva_test_pch PRIVATE GTest::gtest GTest::gmock)
  nestiva_test_settings(nestiva_test_pch)
  target_precompile_headers(nestiva_test_pch PRIVATE <gtest/gtest.h> <functional> <map> <memory> <string> <vector>)
endfunction()

function(nestiva_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
  # The sanitizer build runs without a display: display tests are neither
  # built nor registered there.
  set(skip FALSE)
  if(NESTIVA_SANITIZE AND "gl" IN_LIST T_LABELS)
    set(skip TRUE)
  endif()
  if(skip)
    add_executable(${T_NAME} EXCLUDE_FROM_ALL ${T_SOURCES})
  else()
    add_executable(${T_NAME} ${T_SOURCES})
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} nestiva::test_support GTest::gtest GTest::gtest_main GTest::gmock)
  nestiva_test_settings(${T_NAME})
  # GoogleTest's header is the heavy part of a test file: precompiled once
  # for every test executable.
  nestiva_test_pch()
  target_precompile_headers(${T_NAME} REUSE_FROM nestiva_test_pch)
  if(skip)
    return()
  endif()
  set(labels ${T_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  # Display tests run each on an X display of its own under the window
  # manager users have (scripts/own-display): focus, stacking and the pointer
  # are never another test's. CTest and test discovery prefix the emulator
  # as long as policy CMP0158 is OLD (minimum version below 3.29); with it
  # NEW, TEST_LAUNCHER takes its place.
  if("gl" IN_LIST labels)
    set_target_properties(${T_NAME} PROPERTIES
      CROSSCOMPILING_EMULATOR "bash;${CMAKE_SOURCE_DIR}/scripts/own-display")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    TEST_LIST ${T_NAME}_TESTS
    PROPERTIES TIMEOUT 300 ${T_PROPERTIES})
  # Labels are set after discovery: a list of several does not pass through
  # the discovery's property list.
  set(label_script ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_labels.cmake)
  file(WRITE ${label_script}
       "set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES LABELS \"${labels}\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_script})
endfunction()

# nestiva_add_folders(dir ...): adds each folder (relative to the calling
# CMakeLists.txt). A listed folder without a CMakeLists.txt is an error, never
# a silent skip.
function(nestiva_add_folders)
  foreach(dir IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "The folder list names ${dir}, which has no CMakeLists.txt")
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()

# nestiva_check_unlisted_folders(excluded folder ...): stops with an error
# when a folder below the calling CMakeLists.txt has a CMakeLists.txt but is
# not in the folder list (a new folder is listed, not forgotten). Folders
# under `excluded` (top-level names) and build folders are not looked at.
function(nestiva_check_unlisted_folders excluded)
  file(GLOB_RECURSE lists LIST_DIRECTORIES false RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(file IN LISTS lists)
    get_filename_component(dir ${file} DIRECTORY)
    string(REGEX MATCH "^[^/]+" top "${dir}")
    if(top IN_LIST excluded OR top MATCHES "^(build|\\.)")
      continue()
    endif()
    if(NOT dir IN_LIST ARGN)
      message(FATAL_ERROR "${dir} has a CMakeLists.txt but is not in the folder list")
    endif()
  endforeach()
endfunction()

# Precompiled headers for the heavy targets: the Qt widget libraries, the
# OGRE upload and the test executables (GoogleTest). A compiler cache needs
# sloppiness pch_defines,time_macros to cache such files (scripts/build sets it).
function(nestiva_precompile_qt target)
  target_precompile_headers(${target} PRIVATE
    <QString> <QWidget> <QDialog> <QPainter> <QImage> <QPixmap> <QLabel> <QPushButton> <QLineEdit>
    <QVBoxLayout> <QHBoxLayout> <QGridLayout>
    <functional> <map> <memory> <string> <vector>)
endfunction()

function(nestiva_precompile_ogre target)
  target_precompile_headers(${target} PRIVATE
    <OgreRoot.h> <OgreMesh.h> <OgreMeshManager.h> <OgreSubMesh.h> <OgreMaterialManager.h>
    <OgrePass.h> <OgreTechnique.h> <OgreTextureManager.h> <OgreHardwareBufferManager.h>
    <map> <memory> <string> <vector>)
endfunction()

# nestiva_header_check(folder ...): the target nestiva_headers compiles every
# header of the listed folders on its own (twice, so a missing include guard
# shows too). Not part of the default build: scripts/test builds it.
function(nestiva_header_check)
  set(sources)
  foreach(dir IN LISTS ARGN)
    # Every header of the folder, by design: a new header is checked without listing it.
    file(GLOB headers RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    foreach(header IN LISTS headers)
      string(MAKE_C_IDENTIFIER ${header} name)
      set(source ${CMAKE_BINARY_DIR}/header_check/${name}.cpp)
      set(text "#include \"${header}\"\n#include \"${header}\"\n")
      if(EXISTS ${source})
        file(READ ${source} old)
      else()
        set(old "")
      endif()
      if(NOT old STREQUAL text)
        file(WRITE ${source} "${text}")
      endif()
      list(APPEND sources ${source})
    endforeach()
  endforeach()
  add_library(nestiva_headers OBJECT EXCLUDE_FROM_ALL ${sources})
  target_include_directories(nestiva_headers PRIVATE ${CMAKE_SOURCE_DIR})
  nestiva_warnings(nestiva_headers)
endfunction()

# nestiva_exit_test(NAME name EXIT code [STDERR regex] [LABELS ...] COMMAND ...)
# A command-line test on the exit status itself: a crash or a hang (60 s)
# fails it, whatever the output says.
function(nestiva_exit_test)
  cmake_parse_arguments(T "" "NAME;EXIT;STDERR" "LABELS;COMMAND" ${ARGN})
  set(labels ${T_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  set(cmd "")
  foreach(part IN LISTS T_COMMAND)
    if(TARGET ${part})
      list(APPEND cmd "$<TARGET_FILE:${part}>")
    else()
      list(APPEND cmd "${part}")
    endif()
  endforeach()
  string(REPLACE ";" "|" cmd_arg "${cmd}")
  add_test(NAME ${T_NAME}
    COMMAND ${CMAKE_COMMAND} "-DCOMMAND=${cmd_arg}" -DEXIT=${T_EXIT} "-DSTDERR=${T_STDERR}"
            -P ${CMAKE_SOURCE_DIR}/cmake/ExpectExit.cmake)
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${labels}" TIMEOUT 90)
endfunction()
