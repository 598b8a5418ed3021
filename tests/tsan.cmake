# The ThreadSanitizer tree (CINDER_TSAN): only the tests that start threads, which are all
# in sim_tests (the worker pool, the threaded particles, the banded burn). Included by
# tests/CMakeLists.txt in place of its own list of binaries.
#
# The core's layers are instrumented (top-level CMakeLists.txt) and so are the tests; the
# platform layer and the build's tools are not: they start no threads, and the tools run
# during the build, where an instrumented program might not start (below).

add_compile_options(${CINDER_TSAN_OPTIONS})
add_link_options(-fsanitize=thread)

# GCC 12's ThreadSanitizer runtime expects the program's mappings where the kernel puts
# them with little randomisation; with more bits of mmap randomisation (vm.mmap_rnd_bits
# above 28) it stops at start with "FATAL: ThreadSanitizer: unexpected memory mapping".
# The tests, and their listing at build time, are therefore started with randomisation
# off (personality ADDR_NO_RANDOMIZE, as `setarch -R` sets it), which any user may ask for.
# Where that is refused (a seccomp filter, as container runtimes have by default) or
# setarch is missing, the program is started as it is.
set(CINDER_TSAN_RUN ${CMAKE_CURRENT_BINARY_DIR}/tsan-run.sh)
file(WRITE ${CINDER_TSAN_RUN} [=[#!/bin/sh
# Starts a ThreadSanitizer program with address-space randomisation off where allowed.
arch=$(uname -m)
if command -v setarch >/dev/null 2>&1 && setarch "$arch" -R true 2>/dev/null; then
  exec setarch "$arch" -R "$@"
fi
exec "$@"
]=])
file(CHMOD ${CINDER_TSAN_RUN} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
# Prefixed to the command of every test of the binaries made below, and to their listing.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CINDER_TSAN_RUN})

set(CINDER_TSAN_TEST_BINARIES sim_tests)
cinder_test_binary(sim_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sim/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/sim/*/*.cpp LINKS ${CINDER_SIM_TEST_LINKS})

# A report fails its test at once. The options are given to each test found in the
# binaries (ENVIRONMENT_MODIFICATION, on top of the ENVIRONMENT cinder_test_binary sets),
# from a file that ctest reads after the lists of tests.
set(CINDER_TSAN_ENV "halt_on_error=1:exitcode=66:second_deadlock_stack=1")
set(tsan_properties ${CMAKE_CURRENT_BINARY_DIR}/tsan_properties.cmake)
set(body "")
foreach(binary IN LISTS CINDER_TSAN_TEST_BINARIES)
  string(APPEND body "foreach(test IN LISTS ${binary}_TESTS)\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT_MODIFICATION \"TSAN_OPTIONS=set:${CINDER_TSAN_ENV}\")\n"
    "endforeach()\n")
endforeach()
file(WRITE ${tsan_properties} "${body}")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${tsan_properties})

# Only the test binaries and what they link are built: every other target of the tree
# (the program, the renderer, the other tools) is left out of `all`.
function(cinder_tsan_leave_out dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    if(NOT target IN_LIST CINDER_TSAN_TEST_BINARIES)
      set_property(TARGET ${target} PROPERTY EXCLUDE_FROM_ALL ON)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    cinder_tsan_leave_out(${subdir})
  endforeach()
endfunction()
cinder_tsan_leave_out(${CMAKE_SOURCE_DIR})
