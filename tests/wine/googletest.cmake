# googletest.cmake -- GoogleTest for the Windows cross build, compiled from Debian's sources
#
# libgtest-dev holds host libraries only, so the cross build compiles the sources of the
# googletest package and runs each test binary under Wine as one ctest test.
set(CINDER_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
if(NOT EXISTS ${CINDER_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources missing at ${CINDER_GTEST_SOURCE} (tools/install-deps.sh windows)")
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
# Its CMake project names the targets GTest::gtest, GTest::gtest_main, GTest::gmock, ...
# SYSTEM: its headers are system headers to the tests, as the host's installed ones are,
# so that both builds warn about the same things.
add_subdirectory(${CINDER_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# Where the cross build keeps its Wine prefix; created by the first test run.
set(CINDER_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Private Wine prefix of the test run")

# Registers a cross-built test binary: ctest runs it through tools/wine-run.sh (the
# toolchain's emulator) once the prefix exists.
function(cinder_wine_test target)
  add_test(NAME ${target}.exe COMMAND ${target} --gtest_color=no)
  set_tests_properties(${target}.exe PROPERTIES
    FIXTURES_REQUIRED wine_prefix
    ENVIRONMENT "WINEPREFIX=${CINDER_WINEPREFIX}"
    TIMEOUT 600)
endfunction()
