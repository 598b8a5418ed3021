# The fuzz targets' kept inputs (seed corpus and every finding, tests/fuzz/corpus and
# tests/fuzz/regressions) replayed through the same target functions in the ordinary trees,
# built with their compiler and sanitizers; included by tests/CMakeLists.txt.
set(FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
cinder_test_binary(fuzz_replay_tests
  SOURCES ${FUZZ_DIR}/fuzz_replay_test.cpp ${FUZZ_DIR}/fuzz_check.cpp ${FUZZ_DIR}/fuzz_render_options.cpp
          ${FUZZ_DIR}/fuzz_rc_script.cpp ${FUZZ_DIR}/fuzz_particle_field.cpp ${FUZZ_DIR}/fuzz_icon_image.cpp
  LINKS cinderwick_render_support cinderwick_rc_script cinderwick_app cinderwick_program_module
        cinderwick_platform_internal)
target_compile_definitions(fuzz_replay_tests PRIVATE CINDER_FUZZ_DIR="${FUZZ_DIR}")
