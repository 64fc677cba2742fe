# The project's own targets: the warnings every target is built with, and the functions that
# make a folder's library, its tests and the programs.

add_library(talviren_warnings INTERFACE)
target_compile_options(talviren_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                       -Wno-sign-conversion)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports impossible overlaps in std::string's inlined copies ("literal" + string) at
  # -O2; the warning says nothing about this code.
  target_compile_options(talviren_warnings INTERFACE -Wno-restrict)
endif()
if(TALVIREN_WERROR)
  target_compile_options(talviren_warnings INTERFACE -Werror)
endif()

# Includes name files from the top of the tree ("dos/file.h"); generated headers
# (talviren_version.h) come from the build tree. Every folder library passes both on.
configure_file(${PROJECT_SOURCE_DIR}/cmake/talviren_version.h.in
               ${PROJECT_BINARY_DIR}/generated/talviren_version.h @ONLY)

# talviren_add_folder(NAME DEPS library...): the static library NAME of the current folder's
# *.cc files, and the test program NAME_tests of its *_test.cc files. Files ending in main.cc
# belong to programs of the folder.
function(talviren_add_folder name)
  cmake_parse_arguments(F "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  list(FILTER sources EXCLUDE REGEX "(_test|main)\\.cc$")
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc)
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${F_DEPS} PRIVATE talviren_warnings)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  if(tests)
    talviren_add_tests(${name}_tests SOURCES ${tests} LIBS ${name} LABELS unit)
  endif()
endfunction()

# talviren_add_program(NAME SOURCES file... LIBS library...)
# The programs carry the C++ runtime inside them: a run is short, and resolving the shared
# runtime's symbols at every start is a tenth of a small board's run. The sanitizer builds
# keep the shared runtime, which their own libraries expect.
function(talviren_add_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS} talviren_warnings)
  if(NOT TALVIREN_SANITIZE AND NOT TALVIREN_FUZZ)
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

# talviren_add_tests(NAME SOURCES file... LIBS library... LABELS label...): a GoogleTest program
# whose tests ctest runs with the given labels. A test suite whose name ends in "AsRoot" needs
# root and also gets the label "root".
function(talviren_add_tests name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT TALVIREN_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  # Every test program may stand in for the terminal with the console's test back end.
  target_link_libraries(${name} PRIVATE ${T_LIBS} console_testing talviren_warnings GTest::gtest
                        GTest::gmock GTest::gtest_main)
  # Tests that run the built programs find the trees through these (testutil/run_program.h).
  target_compile_definitions(${name} PRIVATE TALVIREN_TEST_BUILD_DIR="${CMAKE_BINARY_DIR}"
                             TALVIREN_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(environment "TALVIREN_BUILD_DIR=${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 TEST_FILTER "-*AsRoot.*"
    PROPERTIES ENVIRONMENT "${environment}" LABELS "${T_LABELS}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 TEST_FILTER "*AsRoot.*"
    TEST_LIST ${name}_root_tests PROPERTIES ENVIRONMENT "${environment}")
  # The tests' PROPERTIES lose a list's separators on the way to ctest: the labels of the root
  # tests are set by a file ctest reads after the list of them.
  set(root_labels ${CMAKE_CURRENT_BINARY_DIR}/${name}_root_labels.cmake)
  file(WRITE ${root_labels} "if(${name}_root_tests)\n  set_tests_properties(\${${name}_root_tests} "
       "PROPERTIES LABELS \"${T_LABELS};root\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${root_labels})
endfunction()
