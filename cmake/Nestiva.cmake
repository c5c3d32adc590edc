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
function(nestiva_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} nestiva::test_support GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${T_NAME} PRIVATE
    NESTIVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    NESTIVA_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    NESTIVA_MEDIA_DIR="${CMAKE_SOURCE_DIR}/media"
    NESTIVA_BINARY_DIR="${CMAKE_BINARY_DIR}"
    NESTIVA_OGRE_PLUGIN_DIR="${NESTIVA_OGRE_PLUGIN_DIR}")
  nestiva_warnings(${T_NAME})
  set(labels ${T_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    TEST_LIST ${T_NAME}_TESTS
    PROPERTIES TIMEOUT 300 ${T_PROPERTIES})
  # Labels are set after discovery: a list of several does not pass through
  # the discovery's property list.
  set(label_script ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_labels.cmake)
  file(WRITE ${label_script} "set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES LABELS \"${labels}\")\n")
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
