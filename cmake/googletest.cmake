# GoogleTest for the tests: the installed one (libgtest-dev, libgmock-dev), else built from the
# sources in GOOGLETEST_SOURCE_DIR (Debian's googletest package puts them in /usr/src/googletest).
# Sets TALVIREN_BUILD_TESTS. With TALVIREN_TESTS=ON a missing GoogleTest stops the configure;
# left empty, the tests are left out with a note.

set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources to build when no installed GoogleTest is found")

set(TALVIREN_BUILD_TESTS OFF)
if(TALVIREN_TESTS STREQUAL "" OR TALVIREN_TESTS)
  find_package(GTest QUIET)
  if(GTest_FOUND AND TARGET GTest::gmock)
    set(TALVIREN_BUILD_TESTS ON)
    message(STATUS "Tests: GoogleTest ${GTest_VERSION} installed")
  elseif(EXISTS ${GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
    # GoogleTest's options take these (policy CMP0077); its files are no part of the install.
    set(BUILD_GMOCK ON)
    set(INSTALL_GTEST OFF)
    add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    foreach(library gtest gtest_main gmock gmock_main)
      # Not this project's code: its warnings are not ours to mend.
      target_compile_options(${library} PRIVATE -w)
    endforeach()
    foreach(library gtest gmock gtest_main)
      # Its headers are included like system headers, so this project's warnings skip them.
      get_target_property(includes ${library} INTERFACE_INCLUDE_DIRECTORIES)
      set_target_properties(${library} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES
                            "${includes}")
      if(NOT TARGET GTest::${library})
        add_library(GTest::${library} ALIAS ${library})
      endif()
    endforeach()
    set(TALVIREN_BUILD_TESTS ON)
    message(STATUS "Tests: GoogleTest built from ${GOOGLETEST_SOURCE_DIR}")
  elseif(TALVIREN_TESTS)
    message(FATAL_ERROR "The tests need GoogleTest: install libgtest-dev and libgmock-dev, or "
            "the googletest sources (GOOGLETEST_SOURCE_DIR), or configure with -DTALVIREN_TESTS=OFF")
  else()
    message(STATUS "Tests: left out (no GoogleTest found)")
  endif()
endif()

if(TALVIREN_BUILD_TESTS)
  enable_testing()
  include(GoogleTest)
endif()
